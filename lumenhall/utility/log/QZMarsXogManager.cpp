/*
 * Configures the logging kit and manages its directory. computeLogPath works out the directory
 * path once, gLogPath caches it under gPathMutex, and a shared-instance reset hook clears it
 * again. The appender setup, the newest-file lookup and the size cleanup all read the path through
 * logPathInGroup. The newest file is the largest entry under compareNames, which decodes names to
 * code points, folds width and case, and compares digit runs by numeric value.
 */
#include "utility/log/QZMarsXogManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/Xlog.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/log/LogHelper.h"

namespace {

// 5 × 1024 × 1024 = 5242880 bytes; the cleanup removes the directory only when the total is
// strictly larger.
constexpr std::uintmax_t kMaxLogBytes = 5u * 1024u * 1024u;

std::mutex gPathMutex;
std::optional<std::string> gLogPath;  // guarded by gPathMutex

// Code points of UTF-8 text; a byte that starts no valid sequence stands for itself.
std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte fixes the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx
        // three, 11110xxx four; any other byte gives 0. Example: C3 A9 gives 0x03 << 6 | 0x29 =
        // 0xE9.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // A truncated sequence, or a byte that lacks the 10xxxxxx continuation pattern, emits only
        // its lead byte and resumes at the next byte.
        if (!ok) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

// Width- and case-insensitive form of one character: full-width forms become
// their ASCII counterparts, ASCII letters lower case.
char32_t fold(char32_t c) {
    // Width folding comes first, so full-width capitals also reach the lowercase step: U+FF21
    // becomes 'A' (0x41), then 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    else if (c == 0x3000) c = U' ';
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    return c;
}

bool isDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Names compared as the log listing orders them: runs of digits by their value,
// everything else case- and width-insensitively; names that still tie are
// ordered by their bytes, so two different names never compare equal.
int compareNames(std::string_view a, std::string_view b) {
    std::vector<char32_t> x = codePoints(a), y = codePoints(b);
    for (auto& c : x) c = fold(c);
    for (auto& c : y) c = fold(c);
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            std::size_t ei = i, ej = j;
            while (ei < x.size() && isDigit(x[ei])) ++ei;
            while (ej < y.size() && isDigit(y[ej])) ++ej;
            std::size_t si = i, sj = j;  // skip leading zeros
            while (si + 1 < ei && x[si] == U'0') ++si;
            while (sj + 1 < ej && y[sj] == U'0') ++sj;
            // With leading zeros dropped but one digit kept, so "000" stays "0", a longer run is
            // the larger number: "log9" sorts before "log10" because the run lengths 1 and 2
            // differ.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj)
                if (x[si] != y[sj]) return x[si] < y[sj] ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (x[i] != y[j]) return x[i] < y[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one folded name is a prefix of the other, the shorter sorts first.
    if (i < x.size() || j < y.size()) return i < x.size() ? 1 : -1;
    // Names equal after folding, such as "007" and "7" or "A" and "a", fall back to a byte
    // comparison.
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

std::string computeLogPath() {
    auto group = QZAppGroupUtil::appGroupIdentifier();
    if (group && !group->empty()) {
        auto container = foundation::sandbox::appGroupContainer(*group);
        if (!container.empty())
            return (container / "group/dir" / foundation::bundle::bundleIdentifier() / "log/xLog").string();
        // Reached only when an app group identifier exists but yields no container.
        QZLOG("the app group gives no container; logging to the documents folder");
    }
    return foundation::sandbox::documents().string() + "/xLog";
}

}  // namespace

QZMarsXogManager& QZMarsXogManager::shareInstance() { return foundation::SharedInstances::get<QZMarsXogManager>(); }

std::string QZMarsXogManager::logPathInGroup() {
    static std::once_flag hookOnce;
    // The reset hook is registered on the first call only, so later calls don't add it again.
    std::call_once(hookOnce, [] {
        foundation::SharedInstances::addResetHook([] {
            std::lock_guard lock(gPathMutex);
            gLogPath.reset();
        });
    });
    std::lock_guard lock(gPathMutex);
    // Computing under the lock keeps concurrent first callers from each building and storing the
    // path.
    if (!gLogPath) gLogPath = computeLogPath();
    return *gLogPath;
}

void QZMarsXogManager::initXlogerFilePath() {
    sys::xlog::setLevel(sys::xlog::kInfo);
    sys::xlog::setConsoleLogOpen(false);
    if (!sys::xlog::appenderOpen(logPathInGroup(), "QZLOG")) QZLOG("the log appender could not be opened");
}

void QZMarsXogManager::appenderclose() { sys::xlog::appenderClose(); }

void QZMarsXogManager::writeLogWithModule(std::string_view, std::string_view, int, const foundation::Value&) {}

std::optional<std::string> QZMarsXogManager::filteLastestLogFilePath() { return lastEntryByName(logPathInGroup()); }

std::optional<std::string> QZMarsXogManager::lastEntryByName(const std::string& dir) {
    if (!foundation::files::isDirectory(dir)) return std::nullopt;
    std::vector<std::string> names = foundation::files::listDirectory(dir);
    if (names.empty()) return std::nullopt;
    // compareNames never ties two distinct names, so the chosen entry does not depend on the order
    // listDirectory returns.
    auto newest = std::max_element(names.begin(), names.end(),
                                   [](const std::string& a, const std::string& b) { return compareNames(a, b) < 0; });
    return dir + "/" + *newest;
}

void QZMarsXogManager::whetherDeleteLogFileBySize() {
    std::string dir = logPathInGroup();
    if (!foundation::files::isDirectory(dir)) return;
    std::uintmax_t total = 0;
    // Only direct entries of the directory are summed; an entry without a size adds 0.
    for (const auto& name : foundation::files::listDirectory(dir))
        total += foundation::files::fileSize(dir + "/" + name).value_or(0);  // folders have no file size
    // The whole directory is removed, not only the oldest files, and a failed removal is not
    // reported.
    if (total > kMaxLogBytes) {
        QZLOGF("log directory holds %ju bytes, removing it", total);
        (void)foundation::files::removeAll(dir);
    }
}
