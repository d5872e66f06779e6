// Version tests: whether a managed application or the portal itself needs an update.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <cstdlib>

#include "utility/log/LogHelper.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

constexpr std::string_view kQze = "#qze";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// String comparison with numeric search: runs of digits compare by value,
// other characters one by one; -1, 0 or 1.
int numericCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
            while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
            if (int c = na.compare(nb); c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::vector<std::string> splitAt(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

// The engine part of a version text: the second piece at "#qze", when there is one.
std::optional<std::string> enginePart(const std::vector<std::string>& pieces) {
    if (pieces.size() < 2) return std::nullopt;
    return pieces[1];
}

// The integer value of a component (a number or a decimal text); 0 otherwise.
long long componentValue(const Value& component) {
    if (const std::string* text = component.asString()) return std::strtoll(text->c_str(), nullptr, 10);
    return component.intValue();
}

}  // namespace

bool QZDatabaseOperation::checkTheUpdate(const std::optional<std::string>& newVersion,
                                         const std::optional<std::string>& oldVersion, bool isSort) {
    const std::string n = newVersion.value_or(""), o = oldVersion.value_or("");
    const auto newPieces = splitAt(n, kQze), oldPieces = splitAt(o, kQze);
    const auto newEngine = enginePart(newPieces), oldEngine = enginePart(oldPieces);
    bool answer;
    if (oldVersion && numericCompare(oldPieces.front(), newPieces.front()) < 0) {
        answer = true;
    } else if (oldEngine && !oldEngine->empty() && *oldEngine != "(null)") {
        // Decides also when the old application part is higher: then only the engines count.
        answer = newEngine && QZVersionTool::engineVersion(*newEngine, *oldEngine) > 0;
    } else {
        answer = isSort;
    }
    QZLOGF("nV = %s %s oV = %s", n.c_str(), answer ? ">" : "<=", o.c_str());
    return answer;
}

bool QZDatabaseOperation::checkTheUpdate(const std::optional<std::string>& newVersion,
                                         const std::optional<std::string>& oldVersion) {
    return checkTheUpdate(newVersion, oldVersion, true);
}

bool QZDatabaseOperation::checkSelfUpdate(const std::optional<std::string>& newVersion,
                                          const std::optional<std::string>& oldVersion) {
    if (!oldVersion) return false;
    return numericCompare(*oldVersion, newVersion.value_or("")) < 0;
}

bool QZDatabaseOperation::compareLocalAndServerEditionLocalArr(const Array& local, const Array& server) {
    const std::size_t common = std::min(local.size(), server.size());
    for (std::size_t i = 0; i < common; ++i) {
        const long long l = componentValue(local[i]), s = componentValue(server[i]);
        if (l != s) return l < s;
    }
    for (std::size_t i = common; i < server.size(); ++i)
        if (componentValue(server[i]) >= 0) return server.size() > local.size();
    return false;
}

bool QZDatabaseOperation::checkTheUpdateNewVersionStr(const std::string& newVersion, const std::string& oldVersion) {
    auto dotted = [](std::string text) {
        for (std::size_t at; (at = text.find(kQze)) != std::string::npos;) text.replace(at, kQze.size(), ".");
        return splitAt(text, ".");
    };
    auto n = dotted(newVersion), o = dotted(oldVersion);
    const std::size_t length = std::max(n.size(), o.size());
    n.resize(length, "0");
    o.resize(length, "0");
    for (std::size_t i = 0; i < length; ++i) {
        const long long nv = std::strtoll(n[i].c_str(), nullptr, 10), ov = std::strtoll(o[i].c_str(), nullptr, 10);
        if (nv != ov) return ov < nv;
    }
    return false;
}
