#include "utility/version/QZVersionTool.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kQzeSeparator = "#qze";
constexpr std::string_view kSeparator = "#";
constexpr std::string_view kEngineMarker = "qze";
constexpr std::string_view kBareBuildPrefix = "2.1.2.";
constexpr std::string_view kOlderFormPrefix = "1.4.0.";
constexpr std::string_view kIos13Threshold = "74666";

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The piece after the last separator (the whole text when there is none).
std::string_view afterLast(std::string_view text, std::string_view separator) {
    std::size_t at = text.rfind(separator);
    return at == std::string_view::npos ? text : text.substr(at + separator.size());
}

std::string joinStandard(std::string_view app, std::string_view engine) {
    return std::string(app).append(kQzeSeparator).append(engine);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int QZVersionTool::numericCompare(std::string_view a, std::string_view b) {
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


bool QZVersionTool::isEngineVersion(std::string_view version) {
    return contains(version, kQzeSeparator) || contains(version, kSeparator);
}

std::string QZVersionTool::engineVersionFromVersion(std::string_view version) {
    if (contains(version, kQzeSeparator)) return engineVersionFromQzeVersion(version);
    if (contains(version, kSeparator)) return engineVersionFromSepVersion(version);
    return {};
}

std::string QZVersionTool::engineVersionFromQzeVersion(std::string_view version) {
    return engineVersionFromVersion(version, kEngineMarker);
}

std::string QZVersionTool::engineVersionFromSepVersion(std::string_view version) {
    return engineVersionFromVersion(version, kSeparator);
}

std::string QZVersionTool::engineVersionFromVersion(std::string_view version, std::string_view seperateString) {
    if (seperateString.empty() || !contains(version, seperateString)) return {};
    return std::string(afterLast(version, seperateString));
}

std::string QZVersionTool::appVersionFromVersion(std::string_view version) {
    return std::string(split(version, kSeparator).front());
}

std::string QZVersionTool::standVersionFromVersion(std::string_view version) {
    std::string app = appVersionFromVersion(version);
    std::string engine = engineVersionFromVersion(version);
    return engine.empty() ? app : joinStandard(app, engine);
}

std::string QZVersionTool::qzeVersionHandle(std::string_view version) {
    if (version.empty()) return {};
    std::string engine = engineVersionFromVersion(version);
    if (engine.empty()) return std::string(version);
    if (contains(engine, ".") || engine.size() <= 2) return engine;
    return std::string(kBareBuildPrefix).append(engine);
}

std::string QZVersionTool::preQzeVersionHandle(std::string_view version) {
    if (version.empty()) return {};
    std::string_view piece = afterLast(version, ".");
    if (contains(piece, kQzeSeparator)) return std::string(afterLast(piece, kQzeSeparator));
    if (contains(piece, kSeparator)) return std::string(afterLast(piece, kSeparator));
    return std::string(piece);
}

std::string QZVersionTool::standEngineVersionoFromVersion(std::string_view version) {
    if (!contains(version, kSeparator)) return std::string(version);
    return engineVersionFromVersion(version);
}

std::string QZVersionTool::standEngineVersionFromQzeVersion(std::string_view version) {
    return engineVersionFromQzeVersion(version);
}

std::string QZVersionTool::standEngineVersionFromSepVersion(std::string_view version) {
    return engineVersionFromSepVersion(version);
}

std::string QZVersionTool::standEngineVersionFromQZeVersion(std::string_view version, std::string_view seperateString) {
    return engineVersionFromVersion(version, seperateString);
}

std::optional<std::string> QZVersionTool::standVersionFromLMApp(const foundation::Value& shortVersionString,
                                                                const foundation::Value& qzeVersion) {
    if (!shortVersionString.isString() || shortVersionString.stringValue().empty()) return std::nullopt;
    std::string shortVersion = shortVersionString.stringValue();
    if (contains(shortVersion, kQzeSeparator)) return shortVersion;
    if (!qzeVersion.isString() || qzeVersion.stringValue().empty()) return shortVersion;
    return joinStandard(shortVersion, qzeVersionHandle(qzeVersion.stringValue()));
}

std::string QZVersionTool::standVersionFromOtherVersionFormat(std::string_view version) {
    if (!contains(version, kSeparator) || contains(version, kQzeSeparator)) return std::string(version);
    auto pieces = split(version, kSeparator);
    if (pieces.size() != 2 || pieces[1].empty()) return std::string(version);
    if (contains(pieces[1], ".")) return joinStandard(pieces[0], pieces[1]);
    return joinStandard(pieces[0], std::string(kOlderFormPrefix).append(pieces[1]));
}

std::string QZVersionTool::standVersionFromVersion(std::string_view version, std::string_view enginVersion) {
    if (contains(version, kSeparator)) return std::string(version);
    return joinStandard(version, enginVersion);
}

bool QZVersionTool::isSafeAppFromVersion(std::string_view version) { return contains(version, kQzeSeparator); }

int QZVersionTool::engineVersion(std::string_view a, std::string_view b) {
    if (a.empty() && b.empty()) return 0;
    if (a.empty()) return -1;
    if (b.empty()) return 1;
    auto pa = split(a, "."), pb = split(b, ".");
    const std::size_t na = pa.size(), nb = pb.size(), m = std::min(na, nb);
    if (na == nb) return numericCompare(a, b);
    if (m == 1) {
        if (pa.back().size() < 5 || pb.back().size() < 5) return numericCompare(a, b);
        return numericCompare(pa.back(), pb.back());
    }
    for (std::size_t i = 0; i + 1 < m; ++i) {
        if (int c = numericCompare(pa[i], pb[i]); c != 0) return c;
    }
    if (int c = numericCompare(pa.back(), pb.back()); c != 0) return c;
    return na > nb ? 1 : -1;
}

bool QZVersionTool::isEngineVersionLowerIos13(std::string_view version) {
    if (version.empty()) return false;
    std::string_view piece = afterLast(version, ".");
    if (contains(piece, kEngineMarker)) {
        piece = afterLast(piece, kEngineMarker);
    } else if (contains(piece, kSeparator)) {
        piece = afterLast(piece, kSeparator);
    }
    return numericCompare(piece, kIos13Threshold) < 0;
}
