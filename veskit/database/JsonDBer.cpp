#include "veskit/database/JsonDBer.h"

#include "veskit/QZConsoleLog.h"
#include "veskit/database/QZSqlIdentifier.h"

namespace veskit {

namespace {

using foundation::Value;

constexpr const char* kCreatePrefix = "create table if not exists ";
constexpr const char* kIdColumn = " (id integer primary key autoincrement";

// The text a value had between the quotes of the statement: numbers as
// decimal text, text as is; null stays null.
Value textForm(const Value& value) {
    if (value.isNil()) return Value::null();
    if (value.isData()) return value;
    return Value(value.stringValue());
}

std::string failureLine(const std::string& table) { return "create table " + table + " errmessage: "; }

}  // namespace

JsonDBer::JsonDBer(const std::filesystem::path& databasePath) { (void)createDatabase(databasePath); }

std::shared_ptr<JsonDBer> JsonDBer::initWithDatabase(const std::filesystem::path& databasePath) {
    return std::make_shared<JsonDBer>(databasePath);
}

int JsonDBer::createDatabase(const std::filesystem::path& databasePath) {
    auto queue = QZDatabaseQueue::databaseQueueWithPath(databasePath);
    if (!queue) return -1;
    setQueue(std::move(queue));
    return 0;
}

std::shared_ptr<QZDatabaseQueue> JsonDBer::queue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void JsonDBer::setQueue(std::shared_ptr<QZDatabaseQueue> queue) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(queue);
}

bool JsonDBer::refuseName(const std::string& name, const char* what) const {
    if (qzIsSafeSqlIdentifier(name)) return false;
    VESKIT_LOG(foundation::LogLevel::Warning, std::string("refused ") + what + " name of length " + std::to_string(name.size()));
    return true;
}

bool JsonDBer::update(const std::string& sql, const QZDatabase::Arguments& arguments, const std::string& line) {
    auto queue = this->queue();
    if (!queue) {
        VESKIT_LOG(foundation::LogLevel::Warning, line + "no database");
        return false;
    }
    bool ok = false;
    queue->inDatabase([&](QZDatabase& db) {
        ok = db.executeUpdate(sql, arguments);
        if (!ok) VESKIT_LOG(foundation::LogLevel::Warning, line + db.lastErrorMessage());
    });
    return ok;
}

bool JsonDBer::createTable(const std::string& table, const std::string& sqlString) {
    if (refuseName(table, "table")) return false;
    auto columns = qzParseColumnList(sqlString);
    if (!columns) {
        VESKIT_LOG(foundation::LogLevel::Warning, "refused the column list of table " + table);
        return false;
    }
    return update(kCreatePrefix + table + kIdColumn + "," + qzColumnListText(*columns) + ")", {}, failureLine(table));
}

std::optional<std::string> JsonDBer::createStatement(const std::string& table, const Value& keyField) const {
    if (refuseName(table, "table")) return std::nullopt;
    std::string sql = kCreatePrefix + table + kIdColumn;
    if (const auto* fields = keyField.asDict()) {
        for (const auto& [name, type] : *fields) {
            const std::string* typeText = type.asString();
            if (refuseName(name, "column")) return std::nullopt;
            if (!typeText || !qzIsAllowedColumnType(*typeText)) {
                VESKIT_LOG(foundation::LogLevel::Warning, "refused the type of column " + name);
                return std::nullopt;
            }
            sql += "," + name + " " + *typeText;
        }
    }
    return sql + ")";
}

bool JsonDBer::createTableName(const std::string& table, const Value& keyField) {
    auto sql = createStatement(table, keyField);
    return sql && update(*sql, {}, "创建表格失败:");
}

bool JsonDBer::createTableName(const std::string& table, const Value& keyField, const std::string&) {
    auto sql = createStatement(table, keyField);
    return sql && update(*sql, {}, failureLine(table));
}

bool JsonDBer::insertIntoTableName(const std::string& table, const Value& values) {
    if (refuseName(table, "table")) return false;
    const auto* pairs = values.asDict();
    if (!pairs || pairs->empty()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "insert into " + table + ": no values");
        return false;
    }
    std::string names, marks;
    QZDatabase::Arguments arguments;
    for (const auto& [name, value] : *pairs) {
        if (refuseName(name, "column")) return false;
        names += name + ",";
        marks += "?,";
        arguments.push_back(textForm(value));
    }
    names.pop_back();
    marks.pop_back();
    return update("insert into " + table + " (" + names + ") values (" + marks + ")", arguments, failureLine(table));
}

bool JsonDBer::updateTableName(const std::string& table, const Value& aOldDict, const Value& aNewDict) {
    if (refuseName(table, "table")) return false;
    const auto* oldPairs = aOldDict.asDict();
    const auto* newPairs = aNewDict.asDict();
    if (!oldPairs || oldPairs->empty() || !newPairs || newPairs->empty()) {
        VESKIT_LOG(foundation::LogLevel::Warning, "update " + table + ": no pair to select or to set");
        return false;
    }
    const auto& [oldKey, oldValue] = *oldPairs->rbegin();
    const auto& [newKey, newValue] = *newPairs->rbegin();
    if (refuseName(oldKey, "column") || refuseName(newKey, "column")) return false;
    return update("update " + table + " set " + newKey + " = ? where " + oldKey + " = ?",
                  {textForm(newValue), textForm(oldValue)}, failureLine(table));
}

bool JsonDBer::updateWithSql(const std::string& sql, const QZDatabase::Arguments& arguments) {
    return update(sql, arguments, "update sql failed:");
}

std::optional<QZResultSet> JsonDBer::selectAllFromTableName(const std::string& table) {
    if (refuseName(table, "table")) return std::nullopt;
    auto queue = this->queue();
    if (!queue) {
        VESKIT_LOG(foundation::LogLevel::Warning, failureLine(table) + "no database");
        return std::nullopt;
    }
    std::optional<QZResultSet> rows;
    queue->inDatabase([&](QZDatabase& db) {
        rows = db.executeQuery("select * from " + table);
        if (!rows) VESKIT_LOG(foundation::LogLevel::Warning, failureLine(table) + db.lastErrorMessage());
    });
    return rows;
}

bool JsonDBer::dropTable(const std::string& table) {
    if (refuseName(table, "table")) return false;
    return update("drop table if exists " + table, {}, failureLine(table));
}

bool JsonDBer::deleAllDatasFromTable(const std::string& table) {
    if (refuseName(table, "table")) return false;
    return update("delete from " + table, {}, "delete data from " + table + " errmessage: ");
}

bool JsonDBer::inTransaction(const std::function<bool()>& body) {
    auto queue = this->queue();
    if (!queue) return false;
    return queue->inTransaction([&](QZDatabase&) { return body(); });
}

}  // namespace veskit
