// Version tests: whether a managed application or the portal itself needs an update.

#include "common/DatabaseOperation/QZDatabaseOperation.h"

#include <cstdlib>

#include "platform/foundation/Text.h"
#include "utility/log/LogHelper.h"
#include "utility/version/QZVersionTool.h"

using foundation::Value;

namespace {

// The separator between the application part and the engine part of a version text.
constexpr std::string_view kQze = "#qze";

// The engine part of a version text: the second piece at "#qze", when there is one.
std::optional<std::string> enginePart(const std::vector<std::string>& pieces) {
    // Pieces after a second "#qze" are ignored: "a#qzeb#qzec" gives "b".
    if (pieces.size() < 2) return std::nullopt;
    return pieces[1];
}

// The integer value of a component (a number or a decimal text); 0 otherwise.
long long componentValue(const Value& component) {
    // strtoll reads leading digits only: "12b" gives 12 and "x" gives 0. Non-text values go
    // through intValue.
    if (const std::string* text = component.asString()) return std::strtoll(text->c_str(), nullptr, 10);
    return component.intValue();
}

}  // namespace

// Answers whether the new version should replace the old, deciding by the application part, then
// the engine part, then isSort.
bool QZDatabaseOperation::checkTheUpdate(const std::optional<std::string>& newVersion,
                                         const std::optional<std::string>& oldVersion, bool isSort) {
    const std::string n = newVersion.value_or(""), o = oldVersion.value_or("");
    const auto newPieces = foundation::text::split(n, kQze), oldPieces = foundation::text::split(o, kQze);
    const auto newEngine = enginePart(newPieces), oldEngine = enginePart(oldPieces);
    bool answer;
    // This test is skipped for an absent old version. Example: old "2.0#qze9" and new "2.1#qze1"
    // give true whatever the engines, since 2.0 is lower.
    if (oldVersion && QZVersionTool::numericCompare(oldPieces.front(), newPieces.front()) < 0) {
        answer = true;
    } else if (oldEngine && !oldEngine->empty() && *oldEngine != "(null)") {
        // Decides also when the old application part is higher: then only the engines count.
        answer = newEngine && QZVersionTool::engineVersion(*newEngine, *oldEngine) > 0;
    } else {
        // With no usable old engine part the caller's isSort decides; the two-argument form passes
        // true.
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
    // An absent old version never asks for an update, and an absent new one compares as empty
    // text.
    if (!oldVersion) return false;
    return QZVersionTool::numericCompare(*oldVersion, newVersion.value_or("")) < 0;
}

// True when server is newer than local, compared component by component.
bool QZDatabaseOperation::compareLocalAndServerEditionLocalArr(const Array& local, const Array& server) {
    const std::size_t common = std::min(local.size(), server.size());
    for (std::size_t i = 0; i < common; ++i) {
        const long long l = componentValue(local[i]), s = componentValue(server[i]);
        // The first differing component decides: local [1,2] against server [1,3] gives true.
        if (l != s) return l < s;
    }
    for (std::size_t i = common; i < server.size(); ++i)
        if (componentValue(server[i]) >= 0) return server.size() > local.size();
    return false;
}

bool QZDatabaseOperation::checkTheUpdateNewVersionStr(const std::string& newVersion, const std::string& oldVersion) {
    // "#qze" counts as one more dot.
    auto dotted = [](const std::string& text) {
        std::vector<std::string> pieces;
        for (auto& part : foundation::text::split(text, kQze))
            for (auto& piece : foundation::text::split(part, ".")) pieces.push_back(std::move(piece));
        return pieces;
    };
    // Example: "1.2#qze3" becomes the pieces 1, 2 and 3.
    auto n = dotted(newVersion), o = dotted(oldVersion);
    const std::size_t length = std::max(n.size(), o.size());
    // The shorter list is padded with "0", so "1.2" equals "1.2.0" and the answer is false.
    n.resize(length, "0");
    o.resize(length, "0");
    for (std::size_t i = 0; i < length; ++i) {
        const long long nv = std::strtoll(n[i].c_str(), nullptr, 10), ov = std::strtoll(o[i].c_str(), nullptr, 10);
        // True only when the new piece is strictly greater at the first difference. Pieces without
        // leading digits read as 0.
        if (nv != ov) return ov < nv;
    }
    return false;
}
