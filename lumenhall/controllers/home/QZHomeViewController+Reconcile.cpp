// Keeping the page list, the dock and the server's recommendations in step.
#include <algorithm>
#include <map>
#include <set>

#include "controllers/home/QZHomeViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "utility/log/LogHelper.h"

using namespace qzhome;
using foundation::Value;

namespace {

// Only a non-empty package name can match, so a record without a package name is never treated as
// installed or being installed.
bool inAny(const std::string& pkg, const QZHomeViewController::Records& a, const QZHomeViewController::Records& b) {
    if (pkg.empty()) return false;
    auto has = [&](const QZHomeViewController::Records& list) {
        return std::any_of(list.begin(), list.end(), [&](const auto& r) { return pkgOf(r) == pkg; });
    };
    return has(a) || has(b);
}

}  // namespace

// Only a reply with result code 10 changes anything. The pages and dock tables are read, merged
// with the server's list, written back whole, and then the screen is reloaded. updateRecommend_ is
// set so that the next refreshTimerMethond does not return early even when the installed lists are
// unchanged.
void QZHomeViewController::recommandAppDataProcess(QZRequest& request) {
    if (request.resultCode() != 10) return;
    const Value& apps = request.result()["apps"];
    // The mismatch is only logged. The pass below still runs with no recommended names, so every
    // recommended page entry counts as stale.
    if (!apps.isArray()) {
        QZLOG("logInfo:recommended applications: \"apps\" is no list");
    }
    Records pages = readTable(kPagesTable);
    Records dock = readTable(kDockTable);
    Records fresh;
    std::set<std::string> recommendedNames;
    if (apps.isArray()) {
        for (const auto& entry : *apps.asArray()) {
            std::string error;
            auto r = QZModel::modelWithDictionary<QZModelAppCommonInfo>(entry, &error);
            // An entry that cannot be read, or has no package name, is not added to
            // recommendedNames, so a page copy of it can also turn stale below.
            if (!r || !r->pkgName || r->pkgName->empty()) {
                QZLOGF("logInfo:recommended application skipped: %s", error.empty() ? "no pkgName" : error.c_str());
                continue;
            }
            recommendedNames.insert(*r->pkgName);
            r->isRecommend = "YES";
            // A negative index means the package is on no page. Only the last matching page entry
            // is updated.
            const long p = lastIndexOf(pages, *r->pkgName);
            if (p >= 0) {
                auto& entryOnPage = pages[static_cast<std::size_t>(p)];
                // A page entry that is itself a recommendation is replaced by the fresh record but
                // keeps its page number. A copy the user placed there keeps its own data and only
                // takes the flag and the server's icon and app file ids.
                if (isRecommended(*entryOnPage)) {
                    r->pageNum = entryOnPage->pageNum;
                    entryOnPage = r;
                } else {
                    entryOnPage->isRecommend = "YES";
                    entryOnPage->iconFid = r->iconFid;
                    entryOnPage->appFid = r->appFid;
                }
                continue;
            }
            // A dock entry is only flagged. It takes no new file ids and no page number.
            const long q = lastIndexOf(dock, *r->pkgName);
            if (q >= 0) {
                auto& inDock = dock[static_cast<std::size_t>(q)];
                if (!isRecommended(*inDock)) inDock->isRecommend = "YES";
                continue;
            }
            fresh.push_back(r);
        }
    }
    // Each record is inserted at the front in turn, so the order is reversed. For example, fresh
    // A, B, C makes the pages start C, B, A.
    for (const auto& r : fresh) pages.insert(pages.begin(), r);

    // Stale names are those of recommended page entries whose package the server no longer lists.
    auto recommendedNow = [&](const Record& r) { return recommendedNames.count(pkgOf(r)) > 0; };
    std::set<std::string> stale;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (*it && isRecommended(**it) && !recommendedNow(*it)) stale.insert(pkgOf(*it));

    // A recommended dock entry keeps its package off the stale set, so page copies of that package
    // are left alone.
    if (!stale.empty()) {
        for (const auto& q : dock)
            if (q && isRecommended(*q)) stale.erase(pkgOf(q));
        // The loop runs backwards so that erasing does not shift entries it has yet to visit.
        // Every page entry with a stale package name is handled, including non-recommended copies.
        // Installed or installing packages only lose the flag; the rest are removed.
        for (long i = static_cast<long>(pages.size()) - 1; i >= 0; --i) {
            auto& p = pages[static_cast<std::size_t>(i)];
            if (!p || !stale.count(pkgOf(p))) continue;
            if (inAny(pkgOf(p), installedArray_, installingArray_))
                p->isRecommend = "NO";
            else
                pages.erase(pages.begin() + i);
        }
    } else {
        // The dock is cleaned only when no page entry was stale. The app store and settings
        // entries are always kept.
        for (long i = static_cast<long>(dock.size()) - 1; i >= 0; --i) {
            auto& q = dock[static_cast<std::size_t>(i)];
            if (!q || (q->appName && (*q->appName == kAppStoreName || *q->appName == kSettingsName))) continue;
            if (!isRecommended(*q) || recommendedNow(q)) continue;
            if (inAny(pkgOf(q), installedArray_, installingArray_)) {
                q->isRecommend = "NO";
            } else {
                QZLOGF("logInfo:removeObjectAtIndex idx = %lu  ; model = %s", static_cast<unsigned long>(i),
                       pkgOf(q).c_str());
                dock.erase(dock.begin() + i);
            }
        }
    }
    // Both tables are replaced whole, so any entry erased above is gone from storage too.
    replaceTable(kPagesTable, pages);
    replaceTable(kDockTable, dock);
    updateRecommend_ = true;
    refreshHomeVC();
}

// Merges the installing and installed lists into base in place and returns it. Fixed and
// recommended records in those lists are ignored. A new package is appended, and an existing one
// is replaced only when its scheme does not open but the new one's does. Afterwards, base keeps
// only fixed entries, recommended entries, and packages named in the merged lists.
QZHomeViewController::Records& QZHomeViewController::operationTheArray(Records& base, const Records& first,
                                                                        const Records& second, const Records& dock) {
    Records merged = first;
    merged.insert(merged.end(), second.begin(), second.end());
    // The dock is appended first so that dock packages count as present, and a merged record with
    // the same package is not added again. The dock records are removed again at the end by
    // pointer, unless a merged record took their slot.
    base.insert(base.end(), dock.begin(), dock.end());
    // The last entry of base for each package name, kept up to date as base grows.
    std::map<std::string, std::size_t, std::less<>> last;
    for (std::size_t i = 0; i < base.size(); ++i)
        if (!pkgOf(base[i]).empty()) last[pkgOf(base[i])] = i;
    for (const auto& x : merged) {
        if (!x || isFixed(*x) || isRecommended(*x)) continue;
        const std::string pkg = pkgOf(x);
        auto found = last.find(pkg);
        if (found == last.end()) {
            // A merged record with an empty package name is dropped, since it could never be
            // matched.
            if (!pkg.empty()) {
                last[pkg] = base.size();
                base.push_back(x);
            }
            continue;
        }
        auto& y = base[found->second];
        // When the schemes match, the existing record is kept.
        if (y->urlScheme == x->urlScheme) continue;
        if (!schemeOpens(y->urlScheme) && schemeOpens(x->urlScheme)) y = x;
    }
    std::set<std::string> mergedNames;
    for (const auto& x : merged)
        if (!pkgOf(x).empty()) mergedNames.insert(pkgOf(x));
    // Records are matched by identity rather than by package name, so only these exact objects are
    // removed.
    std::set<const QZModelAppCommonInfo*> gone;
    for (const auto& r : base)
        if (r && !isFixed(*r) && !isRecommended(*r) && !mergedNames.count(pkgOf(r))) gone.insert(r.get());
    for (const auto& d : dock) gone.insert(d.get());
    std::erase_if(base, [&](const Record& r) { return !r || gone.count(r.get()); });
    return base;
}
