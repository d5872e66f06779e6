// Helpers of the application-change service that no other code calls.

#include "utility/getAppChanges/QZGetAppChangesRequest.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZUserNotice.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

using foundation::Value;

// The argument is not used; the dialog joins the conversion-failure and log-in-again strings with
// a full-width comma and exclamation mark.
void QZGetAppChangesRequest::responseDataTransformToModelError(const Value&) {
    QZUserNotice::shared().showDialog(QZLocalizedString("alertView_remind_top_title"),
                                      QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                          QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！");
}

void QZGetAppChangesRequest::synchronousInstalledTableAndUserClickedTable(Rowbase& db) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto userTable = store.clientUserFileName();
    const auto clickedTable = store.userClickedAppListName();
    // Both table names must be present and non-empty; otherwise nothing is read or written.
    if (!userTable || userTable->empty() || !clickedTable || clickedTable->empty()) {
        QZLOG("logInfo:no user or clicked table named; nothing copied");
        return;
    }
    // Rows that are not QZModelAppCommonInfo are dropped.
    auto rowsOf = [&](const std::string& table) {
        Records rows;
        for (const auto& row : db.vt_lookupTable(table, QZModelAppCommonInfo::reflection()))
            if (auto info = std::dynamic_pointer_cast<QZModelAppCommonInfo>(row)) rows.push_back(std::move(info));
        return rows;
    };
    const Records installed = rowsOf(*userTable);
    const float version = QZDatabaseOperation::systemVersionFloat();
    // From 11.0 up to, but not including, 12.0 the clicked table is replaced by a full copy of the
    // installed rows, and left empty when there are none; on other versions only missing rows are
    // appended. The results of the delete and insert calls are ignored.
    if (version >= 11.0f && version < 12.0f) {
        (void)db.vt_deleteAllDataFromTable(*clickedTable);
        if (!installed.empty()) (void)db.vt_insertTable(*clickedTable, installed);
        return;
    }
    const Records missing = getTheDataFromArray(installed, rowsOf(*clickedTable));
    if (!missing.empty()) (void)db.vt_insertTable(*clickedTable, missing);
}

QZGetAppChangesRequest::Records QZGetAppChangesRequest::getTheDataFromArray(const Records& records,
                                                                            const Records& others) {
    Records result;
    // Walks the records from last to first, so the result is in reverse order; installed [A, B, C]
    // with B already held gives [C, A].
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const auto& record = *it;
        if (!record) continue;
        const bool held = std::any_of(others.begin(), others.end(), [&](const auto& other) {
            // A match needs the same pkgName and versionName, so a new version of a held app
            // counts as missing; a null entry in others never matches.
            return other && other->pkgName == record->pkgName && other->versionName == record->versionName;
        });
        if (!held) result.push_back(record);
    }
    return result;
}

Value::Array QZGetAppChangesRequest::checkDifElementArray1(const Value::Array& first, const Value::Array& second) {
    Value::Array result;
    // Keeps the elements of second that are not in first, in second's order and with its
    // duplicates; first [1, 2] and second [2, 3, 3] give [3, 3].
    for (const auto& element : second)
        if (std::find(first.begin(), first.end(), element) == first.end()) result.push_back(element);
    return result;
}

void QZGetAppChangesRequest::recordButtonClickedTime(const std::string& name) {
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime(name);
}
