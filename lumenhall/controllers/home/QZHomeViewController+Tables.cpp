// The home tables: "sortedArrDBName" (the page order) and
// "bottomModelArrTable" (the dock), the first dock of a user, the rebuild
// of the page list, the reconciliation of the dock and the save after an edit.
#include <algorithm>
#include <functional>
#include <set>

#include "controllers/home/QZHomeViewController.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reflection/ModelProperty.h"
#include "platform/db/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Application.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace qzhome {

std::string pkgOf(const QZHomeViewController::Record& record) {
    return record && record->pkgName ? *record->pkgName : std::string();
}

bool isFixed(const QZModelAppCommonInfo& record) {
    return record.pkgName &&
           (*record.pkgName == QZHomeViewController::kAppStorePkg || *record.pkgName == QZHomeViewController::kSettingsPkg);
}

bool isRecommended(const QZModelAppCommonInfo& record) { return record.isRecommend && *record.isRecommend == "YES"; }

bool schemeOpens(const std::optional<std::string>& scheme) {
    return scheme && !scheme->empty() && ui::Application::shared().canOpenURL(*scheme + "://");
}

QZHomeViewController::Records readTable(const std::string& table) { return QZModelAppCommonInfo::rowsOfTable(table); }

namespace {

// The table's mark in `db` now.
TableMark markOf(Rowbase& db, const std::string& table) {
    return {db.dbPath().string(), table, db.dbQueue()->connection().writeCount(table)};
}

}  // namespace

QZHomeViewController::Records readTableKept(const std::string& table, KeptRows& kept) {
    auto db = Rowbase::shareDatabase();
    if (!db) return {};
    const TableMark now = markOf(*db, table);
    if (!kept.read || kept.at != now) {
        kept.positions.clear();
        kept.positioned = false;
        kept.rows = readTable(table);
        kept.at = now;
        kept.read = true;
    }
    // Copies, so that a caller changing a record leaves the kept rows as the
    // table has them. A copy handed out before that still holds what its row
    // holds is handed out again: it is what a new copy would be.
    kept.handed.resize(kept.rows.size());
    for (std::size_t i = 0; i < kept.rows.size(); ++i) {
        const auto& row = kept.rows[i];
        auto& copy = kept.handed[i];
        if (!row)
            copy = nullptr;
        else if (!copy || !copy->sameFields(*row))
            copy = std::make_shared<QZModelAppCommonInfo>(*row);
    }
    return kept.handed;
}

std::uint64_t tableWrites(const std::string& table) {
    auto db = Rowbase::shareDatabase();
    return db ? markOf(*db, table).writes : 0;
}

namespace {

// Beyond this many packages a write is read back whole.
constexpr std::size_t kPackagesReadAgain = 500;

// The kept rows brought up to the table after a write that only updated the
// rows of `packages` in place and added rows after the others: those
// packages' rows are read again (in row order); a package the kept rows hold
// takes its new rows in its old places, the others' rows come after all.
// False (the kept rows left as they were) when the rows read do not fit.
bool patchKeptRows(Rowbase& db, const std::string& table, KeptRows& kept, const std::vector<std::string>& packages) {
    if (packages.empty() || packages.size() > kPackagesReadAgain || !Rowbase::isSafeIdentifier(table)) return false;
    if (!kept.positioned) {
        for (std::size_t i = 0; i < kept.rows.size(); ++i)
            if (kept.rows[i] && kept.rows[i]->pkgName) kept.positions[*kept.rows[i]->pkgName].push_back(i);
        kept.positioned = true;
    }
    std::string where = "WHERE pkgName IN (";
    Rowbase::Arguments arguments;
    for (const auto& pkg : std::set<std::string>(packages.begin(), packages.end())) {
        where.append(arguments.empty() ? "?" : ", ?");
        arguments.emplace_back(pkg);
    }
    where.append(") ORDER BY pkid");
    QZHomeViewController::Records read;
    for (auto& row : db.vt_lookupTable(table, QZModelAppCommonInfo::reflection(), where, arguments))
        if (auto record = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) read.push_back(std::move(record));
    // Each held package's rows in their old places, the count unchanged.
    std::unordered_map<std::string, std::size_t> taken;
    QZHomeViewController::Records added;
    for (const auto& row : read) {
        const std::string& pkg = *row->pkgName;
        const auto at = kept.positions.find(pkg);
        if (at == kept.positions.end()) {
            added.push_back(row);
            continue;
        }
        if (taken[pkg] >= at->second.size()) return false;
        kept.rows[at->second[taken[pkg]++]] = row;
    }
    for (const auto& [pkg, count] : taken)
        if (count != kept.positions[pkg].size()) return false;
    for (auto& row : added) {
        kept.positions[*row->pkgName].push_back(kept.rows.size());
        kept.rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace

QZHomeViewController::Records readTableKeptAfterWrite(const std::string& table, KeptRows& kept,
                                                      std::uint64_t writesBefore,
                                                      const std::vector<std::string>& packages) {
    auto db = Rowbase::shareDatabase();
    if (!db) return {};
    TableMark before = markOf(*db, table);
    before.writes = writesBefore;
    if (kept.read && kept.at == before) {
        if (patchKeptRows(*db, table, kept, packages))
            kept.at = markOf(*db, table);
        else
            kept.read = false;
    }
    return readTableKept(table, kept);
}

namespace {

// Whether the record has at least one field with a column set.
bool hasAnyField(const QZModelAppCommonInfo& record) {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names;
        for (const auto& [name, type] : Rowbase::modelToDictionary(QZModelAppCommonInfo::reflection()))
            names.push_back(name);
        return names;
    }();
    // The record class's column properties, read through their cells (no value made).
    static const std::vector<const ModelProperty*> columnProperties = [] {
        std::vector<const ModelProperty*> found;
        for (const auto& property : QZModelAppCommonInfo::reflection().ownProperties())
            if (std::find(columns.begin(), columns.end(), property.name) != columns.end()) found.push_back(&property);
        return found;
    }();
    if (&record.modelClass() != &QZModelAppCommonInfo::reflection())
        return !Rowbase::getModelPropertyKeyValue(record, columns).empty();
    return std::any_of(columnProperties.begin(), columnProperties.end(), [&](const ModelProperty* property) {
        return property->getCell ? property->getCell(record).kind != ModelCell::Kind::None
                                 : !property->get(record).isNothing();
    });
}

bool isRecordClass(const QZHomeViewController::Record& row) {
    return !row || &row->modelClass() == &QZModelAppCommonInfo::reflection();
}

// The records that have a field, with the count of those left out.
QZHomeViewController::Records withAnyField(const QZHomeViewController::Records& rows, std::size_t from,
                                           std::size_t& leftOut) {
    QZHomeViewController::Records saved;
    saved.reserve(rows.size() - from);
    for (std::size_t i = from; i < rows.size(); ++i)
        if (rows[i] && hasAnyField(*rows[i])) saved.push_back(rows[i]);
    leftOut = rows.size() - from - saved.size();
    return saved;
}

void logLeftOut(std::size_t leftOut, const std::string& table) {
    if (leftOut)
        QZLOGF("home tables: %zu record(s) without any field left out of %s", leftOut, table.c_str());
}

}  // namespace

namespace {

// Empties the table, or creates it when missing.
bool clearOrCreate(Rowbase& db, const std::string& table) {
    return db.vt_isExistTable(table) ? db.vt_deleteAllDataFromTable(table)
                                     : db.vt_createTable(table, QZModelAppCommonInfo::reflection());
}

// In one transaction: `clear`, then `saved` inserted (each row with its key of
// `keys` when given); any step that fails rolls it back, with a log line.
// `writes`, when given, gets the table's write count as the transaction ends.
bool writeRows(Rowbase& db, const std::string& table, const std::function<bool()>& clear,
               const QZHomeViewController::Records& saved, const std::vector<std::int64_t>* keys = nullptr,
               std::uint64_t* writes = nullptr) {
    std::string failed;
    const bool committed = db.vt_inTransaction([&](bool& rollback) {
        if (!clear()) {
            failed = "its rows could not be cleared";
        } else if (!saved.empty()) {
            const Rowbase::Models models(saved.begin(), saved.end());
            const auto refused = keys ? db.vt_insertTable(table, models, *keys) : db.vt_insertTable(table, models);
            if (!refused.empty())
                failed = std::to_string(refused.size()) + " of " + std::to_string(saved.size()) +
                         " row(s) could not be inserted, the first at " + std::to_string(refused.front());
        }
        rollback = !failed.empty();
        if (writes) *writes = db.dbQueue()->connection().writeCount(table);
    });
    if (committed && failed.empty()) return true;
    QZLOGF("home tables: %s not saved, its old rows stay (%s)", table.c_str(),
           failed.empty() ? "the transaction failed" : failed.c_str());
    return false;
}

}  // namespace

bool replaceTable(const std::string& table, const QZHomeViewController::Records& rows) {
    auto db = Rowbase::shareDatabase();
    if (!db) return false;
    std::size_t leftOut = 0;
    const QZHomeViewController::Records saved = withAnyField(rows, 0, leftOut);
    logLeftOut(leftOut, table);
    return writeRows(*db, table, [&] { return clearOrCreate(*db, table); }, saved);
}

namespace {

using Record = QZHomeViewController::Record;

// Row keys of a kept save stand this far apart, so that records put in
// between later find free keys between their neighbours'.
constexpr std::int64_t kKeyStep = std::int64_t{1} << 20;
// A save that would go past this key saves the table whole, from the first key again.
constexpr std::int64_t kLastKey = std::int64_t{1} << 60;

bool sameRecord(const Record& was, const Record& is) { return was && is ? was->sameFields(*is) : !was && !is; }

// Adds to `copies` the records of rows[from, to) as `kept` holds them, and
// to `keys` 1 for each that makes a row, 0 for the others (counted in
// `leftOut`). Answers the records that make rows, in order.
QZHomeViewController::Records copyRange(const QZHomeViewController::Records& rows, std::size_t from, std::size_t to,
                                        std::vector<Record>& copies, std::vector<std::int64_t>& keys,
                                        std::size_t& leftOut) {
    QZHomeViewController::Records saved;
    for (std::size_t i = from; i < to; ++i) {
        const auto& row = rows[i];
        const bool makesRow = row && hasAnyField(*row);
        copies.push_back(row ? std::make_shared<QZModelAppCommonInfo>(*row) : nullptr);
        keys.push_back(makesRow ? 1 : 0);
        if (makesRow)
            saved.push_back(row);
        else
            ++leftOut;
    }
    return saved;
}

// The keys of the rows made become low + step, low + 2 step, ...; answers them.
std::vector<std::int64_t> numberKeys(std::vector<std::int64_t>& keys, std::int64_t low, std::int64_t step) {
    std::vector<std::int64_t> made;
    for (auto& key : keys)
        if (key) made.push_back(key = low + step * static_cast<std::int64_t>(made.size() + 1));
    return made;
}

bool replaceTableKeptWhole(Rowbase& db, const std::string& table, const QZHomeViewController::Records& rows,
                           KeptWrite& kept, bool keepable) {
    kept = KeptWrite{};
    if (!keepable) return replaceTable(table, rows);
    KeptWrite made;
    const auto saved = copyRange(rows, 0, rows.size(), made.records, made.keys, made.leftOut);
    const auto keys = numberKeys(made.keys, 0, kKeyStep);
    logLeftOut(made.leftOut, table);
    std::uint64_t writes = 0;
    if (!writeRows(db, table, [&] { return clearOrCreate(db, table); }, saved, &keys, &writes)) return false;
    made.at = markOf(db, table);
    made.at.writes = writes;
    made.saved = true;
    kept = std::move(made);
    return true;
}

}  // namespace

bool replaceTableKept(const std::string& table, const QZHomeViewController::Records& rows, KeptWrite& kept) {
    auto db = Rowbase::shareDatabase();
    if (!db) return false;
    const bool keepable = std::all_of(rows.begin(), rows.end(), isRecordClass);
    if (!keepable || !kept.saved || kept.at != markOf(*db, table))
        return replaceTableKeptWhole(*db, table, rows, kept, keepable);
    // The records still as they were saved at the start and at the end keep
    // their rows; those in between replace the rows between.
    const std::size_t was = kept.records.size();
    std::size_t head = 0, tail = 0;
    while (head < was && head < rows.size() && sameRecord(kept.records[head], rows[head])) ++head;
    while (head + tail < was && head + tail < rows.size() &&
           sameRecord(kept.records[was - 1 - tail], rows[rows.size() - 1 - tail]))
        ++tail;
    if (head == was && head == rows.size()) {
        logLeftOut(kept.leftOut, table);
        return true;
    }
    std::int64_t low = 0, high = 0;
    for (std::size_t i = head; i-- > 0;)
        if (kept.keys[i]) {
            low = kept.keys[i];
            break;
        }
    for (std::size_t i = was - tail; i < was && !high; ++i) high = kept.keys[i];
    std::vector<Record> copies;
    std::vector<std::int64_t> copyKeys;
    std::size_t leftOut = 0;
    auto saved = copyRange(rows, head, rows.size() - tail, copies, copyKeys, leftOut);
    if (high && static_cast<std::uint64_t>(high - low - 1) < saved.size()) {
        // No room between: the rows after go again too.
        const auto after = copyRange(rows, rows.size() - tail, rows.size(), copies, copyKeys, leftOut);
        saved.insert(saved.end(), after.begin(), after.end());
        tail = 0;
        high = 0;
    }
    const std::int64_t step = high ? (high - low) / static_cast<std::int64_t>(saved.size() + 1) : kKeyStep;
    if (!high && (low >= kLastKey || static_cast<std::size_t>((kLastKey - low) / kKeyStep) <= saved.size()))
        return replaceTableKeptWhole(*db, table, rows, kept, keepable);
    const auto keys = numberKeys(copyKeys, low, step);
    std::uint64_t writes = 0;
    const auto clear = [&] {
        return high ? db->vt_deleteTable(table, "WHERE pkid > ? AND pkid < ?",
                                         {foundation::Value(low), foundation::Value(high)})
                    : db->vt_deleteTable(table, "WHERE pkid > ?", {foundation::Value(low)});
    };
    if (!writeRows(*db, table, clear, saved, &keys, &writes))
        return replaceTableKeptWhole(*db, table, rows, kept, keepable);
    const auto from = static_cast<std::ptrdiff_t>(head), to = static_cast<std::ptrdiff_t>(was - tail);
    kept.leftOut -= static_cast<std::size_t>(std::count(kept.keys.begin() + from, kept.keys.begin() + to, 0));
    kept.leftOut += leftOut;
    kept.records.erase(kept.records.begin() + from, kept.records.begin() + to);
    kept.records.insert(kept.records.begin() + from, std::make_move_iterator(copies.begin()),
                        std::make_move_iterator(copies.end()));
    kept.keys.erase(kept.keys.begin() + from, kept.keys.begin() + to);
    kept.keys.insert(kept.keys.begin() + from, copyKeys.begin(), copyKeys.end());
    kept.at.writes = writes;
    logLeftOut(kept.leftOut, table);
    return true;
}

void replacePolicyRow(const QZModelAppCommonInfo& record) {
    const auto table = QZLocalPersistenceUtil::sharedInstance().userInstalledWithPolicyName();
    auto db = Rowbase::shareDatabase();
    if (!table || table->empty() || !db || !record.pkgName) return;
    db->vt_inTransaction([&](bool&) {
        if (db->vt_isExistTable(*table))
            db->vt_deleteTable(*table, "WHERE pkgName = ?", {foundation::Value(*record.pkgName)});
        else
            db->vt_createTable(*table, QZModelAppCommonInfo::reflection());
        db->vt_insertTable(*table, record);
    });
}

void emptyTable(const std::string& table) {
    auto db = Rowbase::shareDatabase();
    if (db && db->vt_isExistTable(table)) db->vt_deleteAllDataFromTable(table);
}

long lastIndexOf(const QZHomeViewController::Records& list, const std::string& pkg) {
    if (pkg.empty()) return -1;
    for (long i = static_cast<long>(list.size()) - 1; i >= 0; --i)
        if (pkgOf(list[static_cast<std::size_t>(i)]) == pkg) return i;
    return -1;
}

}  // namespace qzhome

using namespace qzhome;

QZHomeViewController::Records QZHomeViewController::dockRows() { return readTable(kDockTable); }

void QZHomeViewController::bottomViewModelDataBaseInitialize() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (store.isNotFirstShowSpringBoard()) return;
    auto center = std::make_shared<QZModelAppCommonInfo>();
    center->appName = kAppStoreName;
    center->pkgName = kAppStorePkg;
    auto settings = std::make_shared<QZModelAppCommonInfo>();
    settings->appName = kSettingsName;
    settings->pkgName = kSettingsPkg;
    // The flag only once the dock is stored: a failed save is tried again at the next load.
    if (replaceTable(kDockTable, {center, settings})) store.setIsNotFirstShowSpringBoard(true);
}

void QZHomeViewController::getMainScreenDataSource() {
    allDataArray_.clear();
    const Records stored = readTable(kPagesTable);
    Records detected = installedArray_;
    detected.insert(detected.end(), installingArray_.begin(), installingArray_.end());
    for (const auto& s : stored) {
        if (!s) continue;
        const long at = lastIndexOf(detected, pkgOf(s));
        if (isFixed(*s) || isRecommended(*s)) {
            allDataArray_.push_back(s);
            if (at >= 0) {
                detected.erase(detected.begin() + at);
                s->isRecommend = "NO";
            }
        } else if (at >= 0) {
            s->isRecommend = "NO";
            allDataArray_.push_back(s);
            detected.erase(detected.begin() + at);
        }
    }
    for (const auto& b : bottomInstalledArray()) {
        if (!b) continue;
        const long at = lastIndexOf(detected, pkgOf(b));
        if (at >= 0) {
            detected.erase(detected.begin() + at);
            b->isRecommend = "NO";
        }
    }
    allDataArray_.insert(allDataArray_.end(), detected.begin(), detected.end());
}

void QZHomeViewController::dealWithTheBottomArray(Records& bottom) {
    Records detected = installedArray_;
    detected.insert(detected.end(), installingArray_.begin(), installingArray_.end());
    bool changed = false;
    for (long i = static_cast<long>(bottom.size()) - 1; i >= 0; --i) {
        auto b = bottom[static_cast<std::size_t>(i)];
        if (!b) continue;
        const long at = lastIndexOf(detected, pkgOf(b));
        if (at >= 0) {
            auto d = detected[static_cast<std::size_t>(at)];
            detected.erase(detected.begin() + at);
            if (isRecommended(*b)) {
                b->isRecommend = "NO";
                changed = true;
            }
            if (d && b->urlScheme != d->urlScheme && !schemeOpens(b->urlScheme) && schemeOpens(d->urlScheme)) {
                if (isRecommended(*d)) d->isRecommend = "NO";
                bottom[static_cast<std::size_t>(i)] = d;
                b = d;
                changed = true;
            }
        }
        if (isRecommended(*b) && b->appName && (*b->appName == kSettingsName || *b->appName == kAppStoreName)) {
            b->isRecommend = "NO";
            changed = true;
        }
    }
    if (!changed) return;
    if (bottom.empty())
        emptyTable(kDockTable);
    else
        replaceTable(kDockTable, bottom);
}

void QZHomeViewController::writeAppDataModelToDataBaseSpringBoardDelegate(const Records& pageModels,
                                                                         const Records& bottomModels) {
    allDataArray_.assign(pageModels.begin(), pageModels.end());
    bottomInstalledArray().assign(bottomModels.begin(), bottomModels.end());
    if (bottomModels.empty())
        emptyTable(kDockTable);
    else
        replaceTable(kDockTable, bottomModels);
    replaceTable(kPagesTable, allDataArray_);
    if (!rebuildDeferred_) return;
    // A tick came during the drag: rebuild from the stored arrangement once edit mode has ended.
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    dispatch::mainloop::post([weak] {
        if (auto self = weak.lock(); self && self->rebuildDeferred_) self->rebuildSpringBoard();
    });
}

void QZHomeViewController::rebuildSpringBoard() {
    // Rebuilding under a finger would replace the icons being moved and hand the
    // drop a stale arrangement: the rebuild waits until the drag and edit mode end.
    if (springBoardView_ && (springBoardView_->isDraw() || springBoardView_->isEdit())) {
        if (!rebuildDeferred_) QZLOG("home: icons are being moved; the rebuild waits for the drop");
        rebuildDeferred_ = true;
        return;
    }
    rebuildDeferred_ = false;
    getMainScreenDataSource();
    Records dock = dockRows();
    dealWithTheBottomArray(dock);
    // An icon stands in one place: a page record that the dock also holds is left off the pages.
    std::set<std::string> docked;
    for (const auto& d : dock)
        if (!pkgOf(d).empty()) docked.insert(pkgOf(d));
    std::erase_if(allDataArray_, [&](const Record& r) { return docked.count(pkgOf(r)) > 0; });
    auto& pages = basicModelDataInstallingAndInstalledProcess(allDataArray_);
    bottomBasicModelDataInstallingAndInstalledProcess(dock);
    if (springBoardView_) springBoardView_->setModels(pages, dock);
}
