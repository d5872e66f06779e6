#pragma once

// The home screen's two tables in tests: a stored arrangement and row counts.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "controllers/home/QZHomeViewController.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"

namespace test::home {

// One page icon and a two-icon dock, as the home screen saves them after an edit.
inline bool storeArrangement() {
    auto db = Rowbase::shareDatabase();
    if (!db) return false;
    auto record = [](const char* pkg) {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = pkg;
        r->appName = pkg;
        return r;
    };
    for (const char* table : {QZHomeViewController::kPagesTable, QZHomeViewController::kDockTable})
        if (!db->vt_isExistTable(table) && !db->vt_createTable(table, QZModelAppCommonInfo::reflection())) return false;
    return db->vt_deleteAllDataFromTable(QZHomeViewController::kPagesTable) &&
           db->vt_deleteAllDataFromTable(QZHomeViewController::kDockTable) &&
           db->vt_insertTable(QZHomeViewController::kPagesTable, *record("com.acme.mail")) &&
           db->vt_insertTable(QZHomeViewController::kDockTable, *record(QZHomeViewController::kAppStorePkg)) &&
           db->vt_insertTable(QZHomeViewController::kDockTable, *record("com.acme.docs"));
}

// The number of rows of the table; nothing when the table is missing.
inline std::optional<std::size_t> rows(const std::string& table) {
    auto db = Rowbase::shareDatabase();
    if (!db || !db->vt_isExistTable(table)) return std::nullopt;
    return db->vt_lookupTable(table, QZModelAppCommonInfo::reflection()).size();
}

}  // namespace test::home
