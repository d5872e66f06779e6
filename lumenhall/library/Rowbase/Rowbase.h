#pragma once

// Rowbase: the model-to-table layer over the application database
// ("zid.sqlite" in the documents folder). It creates a table whose columns
// follow a model class's own declared properties (or a dictionary of column
// types), writes models or dictionaries as rows, reads rows back as
// dictionaries or new model objects, and runs blocks on its serial database
// queue, optionally inside an exclusive transaction.
//
// Every table has "pkid" INTEGER PRIMARY KEY first; the layer writes it only
// where a caller gives the keys (SQLite gives the others one past the largest).
// Column types of model properties (ModelProperty.h):
//   Text -> TEXT; Data -> BLOB; Int, UnsignedInt, Short, UnsignedShort, Number,
//   Bool, Int64, UnsignedInt64 -> INTEGER; Float, Double -> REAL;
//   anything else (dates, arrays, dictionaries, nested models) has no column.
// Only the properties a class declares itself are columns; inherited ones are not.
//
// Safety. Values are always bound as statement arguments. A where clause is
// code-written text that includes its keyword and uses "?" for each value,
// the values given in `arguments` ("WHERE pkgName = ?", {pkgName}). Table
// names must be identifiers ([A-Za-z0-9_]+), column names too, and column
// types of a dictionary letters, digits, blanks, "_", "(", ")", ",", ".",
// "+" or "-"; anything else is refused with a log line and the operation
// fails.
//
// Threads. One connection (db::Connection), opened read-write (the file made
// with mode 0600 when missing), used only through the instance's serial
// synchronous database queue (db::Queue): every
// operation runs as a block of that queue (on the calling thread, one block
// at a time), so a call from any thread waits for a transaction of another
// thread to end instead of slipping into it. Operations called from a block
// of vt_inDatabase or vt_inTransaction run inline and take part in that
// transaction; vt_inDatabase and vt_inTransaction may themselves be called
// from such a block (a nested transaction becomes a savepoint).
//
// Failures are answers: NO (false), an empty list or 0, with the SQLite
// error in the log. A file that is no database opens, and then every
// statement on it fails that way.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/reflection/ModelClass.h"
#include "model/reflection/ReflectiveObject.h"
#include "platform/foundation/Value.h"

namespace db {
class Connection;
class Queue;
}  // namespace db

// A model class given as its registered name, as its description, or as an
// instance whose class is meant. A name that no class is registered under
// names no class (get() answers null).
class ModelClassRef {
public:
    ModelClassRef(const ModelClass& cls) : cls_(&cls) {}
    ModelClassRef(const ReflectiveObject& instance) : cls_(&instance.modelClass()) {}
    // A class name: text of any string type (a braced list is never taken for one).
    template <class S, class = std::enable_if_t<std::is_convertible_v<const S&, std::string_view>>>
    ModelClassRef(const S& className) : cls_(lookup(std::string_view(className))) {}

    const ModelClass* get() const { return cls_; }

private:
    static const ModelClass* lookup(std::string_view className);

    const ModelClass* cls_ = nullptr;
};

class Rowbase {
public:
    using Dictionary = foundation::Value::Dictionary;
    using Arguments = foundation::Value::Array;
    using Models = std::vector<std::shared_ptr<ReflectiveObject>>;
    // Column name and type, in the order the columns are declared.
    using ColumnTypes = std::vector<std::pair<std::string, std::string>>;

    // ---- creation and connection --------------------------------------

    // The shared instance on "zid.sqlite" in the documents folder; the same as
    // shareDatabase(nullopt, nullopt).
    static std::shared_ptr<Rowbase> shareDatabase();
    static std::shared_ptr<Rowbase> shareDatabase(const std::string& name);
    // The shared instance. The first successful call fixes its file (`name`
    // in `folder`, defaults "zid.sqlite" and the documents folder); later
    // calls ignore both and reopen the connection when it was closed. Null,
    // with the log line "database can not open !", when the database cannot
    // be opened (a later call tries again). A name that is not one path
    // component cannot be opened. Safe from any thread.
    static std::shared_ptr<Rowbase> shareDatabase(const std::optional<std::string>& name,
                                                  const std::optional<std::filesystem::path>& folder);
    // A separate instance of its own on that file (same defaults); null when
    // the file cannot be opened.
    static std::shared_ptr<Rowbase> initWithDBName(const std::string& name);
    static std::shared_ptr<Rowbase> initWithDBName(const std::optional<std::string>& name,
                                                   const std::optional<std::filesystem::path>& folder);

    ~Rowbase();
    Rowbase(const Rowbase&) = delete;
    Rowbase& operator=(const Rowbase&) = delete;

    // Opens the connection (at once true when open) or closes it. While it is
    // closed every operation fails.
    bool open();
    bool close();

    const std::filesystem::path& dbPath() const { return dbPath_; }
    // The serial database queue that owns the connection.
    const std::shared_ptr<db::Queue>& dbQueue() const { return queue_; }
    // The connection; use it only from blocks of vt_inDatabase/vt_inTransaction.
    db::Connection& db();

    // ---- table operations ---------------------------------------------

    // Creates `table` with "pkid" and one column per entry (name -> type text)
    // or per property with a column type, leaving out "pkid" and the names in
    // `excludeName`. The statement is "CREATE TABLE <t> (pkid  INTEGER PRIMARY
    // KEY, <name> <type>, ...)". NO when no column is left, the class is
    // unknown, or the statement fails (for example when the table exists).
    bool vt_createTable(std::string_view table, const Dictionary& columnTypes,
                        const std::vector<std::string>& excludeName = {});
    bool vt_createTable(std::string_view table, ModelClassRef model, const std::vector<std::string>& excludeName = {});
    // The create statement text only, not run; empty when nothing could be
    // created. The model form begins "CREATE TABLE <t> (pkid INTEGER PRIMARY KEY,".
    static std::string createTable(std::string_view table, const Dictionary& dictionary,
                                   const std::vector<std::string>& excludeName = {});
    static std::string createTable(std::string_view table, ModelClassRef model,
                                   const std::vector<std::string>& excludeName = {});

    // Inserts one row: the entries (or the model's own properties whose value
    // is not none) whose names are columns of the table, "pkid" excepted;
    // other names are ignored. "INSERT INTO <t> (<a>,<b>) values (?,?)". NO
    // when no name is left or the statement fails (a missing table included).
    bool vt_insertTable(std::string_view table, const Dictionary& values);
    bool vt_insertTable(std::string_view table, const ReflectiveObject& model);
    // Inserts item by item; a failure does not stop the rest. Answers the
    // zero-based positions of the items that failed (empty when all went
    // in). An item of `items` that is no dictionary, or a null model, fails.
    std::vector<int> vt_insertTable(std::string_view table, const std::vector<foundation::Value>& items);
    std::vector<int> vt_insertTable(std::string_view table, const Models& models);
    template <class T, class = std::enable_if_t<std::is_base_of_v<ReflectiveObject, T> &&
                                                !std::is_same_v<T, ReflectiveObject>>>
    std::vector<int> vt_insertTable(std::string_view table, const std::vector<std::shared_ptr<T>>& models) {
        return vt_insertTable(table, Models(models.begin(), models.end()));
    }
    // As above, each row taking the key of its model in `keys` (one per model)
    // as its "pkid": for a caller that orders rows by keys of its own. A key
    // the table holds already fails that row.
    std::vector<int> vt_insertTable(std::string_view table, const Models& models,
                                    const std::vector<std::int64_t>& keys);

    // "update <t> set <a> = ?,<b> = ? <where>" with the values written as for
    // insert, then `arguments`. A model property that is none is not written,
    // so its column keeps its value. Without a where clause every row changes.
    bool vt_updateTable(std::string_view table, const Dictionary& values, std::string_view whereFormat = {},
                        const Arguments& arguments = {});
    bool vt_updateTable(std::string_view table, const ReflectiveObject& model, std::string_view whereFormat = {},
                        const Arguments& arguments = {});

    // Deletes the rows that `whereFormat` selects: "delete from <t>  <where>".
    // An empty where clause is refused (NO): vt_deleteAllDataFromTable empties a table.
    bool vt_deleteTable(std::string_view table, std::string_view whereFormat, const Arguments& arguments = {});

    // "select * from <t> <where>". Dictionary form: `columnTypes` maps column
    // name to "TEXT", "INTEGER", "REAL" or "BLOB"; each row becomes a
    // dictionary: TEXT and BLOB left out when NULL, INTEGER (int64) and REAL
    // always set (NULL, or a column the row lacks, reads 0). Other type names
    // are skipped.
    foundation::Value::Array vt_lookupTable(std::string_view table, const Dictionary& columnTypes,
                                            std::string_view whereFormat = {}, const Arguments& arguments = {});
    // Model form: each row becomes a new instance of the class, each column
    // (in schema order) that names one of the class's own properties with a
    // column type setting it as above (converted to the property's type).
    // Empty, with a log line, when the class is unknown or cannot be made.
    Models vt_lookupTable(std::string_view table, ModelClassRef model, std::string_view whereFormat = {},
                          const Arguments& arguments = {});

    bool vt_deleteTable(std::string_view table);             // "DROP TABLE <t>"
    bool vt_deleteAllDataFromTable(std::string_view table);  // "DELETE FROM <t>"
    bool vt_isExistTable(std::string_view table);
    // Column names in schema order; empty when the table does not exist.
    std::vector<std::string> vt_columnNameArray(std::string_view table);
    // Number of rows; 0 when the query yields nothing.
    int vt_tableItemCount(std::string_view table);
    // The largest "pkid"; 0 when the table is empty or missing.
    std::int64_t lastInsertPrimaryKeyId(std::string_view table);

    // Adds columns inside one transaction: every entry not excluded ("ALTER
    // TABLE <t> ADD COLUMN <name> <type>", also for names that are already
    // columns, which fails), or every property of the class that is not yet a
    // column. The first failure rolls the whole alter back and answers NO.
    // YES when there was nothing to add.
    bool vt_alterTable(std::string_view table, const Dictionary& columnTypes,
                       const std::vector<std::string>& excludeName = {});
    bool vt_alterTable(std::string_view table, ModelClassRef model, const std::vector<std::string>& excludeName = {});

    // Runs `block` on the database queue and returns when it has run.
    void vt_inDatabase(const std::function<void()>& block);
    // Runs `block` on the database queue inside "begin exclusive transaction"
    // and "commit transaction", or "rollback transaction" when the block set
    // the flag. True when the block's work was committed.
    bool vt_inTransaction(const std::function<void(bool& rollback)>& block);

    // ---- the shared steps ---------------------------------------------

    // Property name -> column type of every property the class itself
    // declares that has a column type and is not excluded, in declaration order.
    static ColumnTypes modelToDictionary(ModelClassRef model, const std::vector<std::string>& excludePropertyName = {});
    // Property name -> value of every own property whose name is in `columns`
    // and whose value is not none.
    static Dictionary getModelPropertyKeyValue(const ReflectiveObject& model, const std::vector<std::string>& columns);
    // The column type of a property kind; nullopt when it has no column.
    static std::optional<std::string_view> propertTypeConvert(PropertyType type);
    // The table's column names from "pragma table_info('<t>')".
    static std::vector<std::string> getColumnArr(std::string_view table, db::Connection& db);
    // True for a usable table or column name: [A-Za-z0-9_]+.
    static bool isSafeIdentifier(std::string_view name);

private:
    Rowbase(std::filesystem::path path, std::shared_ptr<db::Queue> queue);
    static std::shared_ptr<Rowbase> makeInstance(const std::optional<std::string>& name,
                                                 const std::optional<std::filesystem::path>& folder);

    void perform(const std::function<void(db::Connection&)>& work);
    // The models' inserts, each with its key of `keys` when given.
    std::vector<int> insertModels(std::string_view table, const Models& models, const std::vector<std::int64_t>* keys);
    // Runs "<statement><table>" once the table name is checked.
    bool runOnTable(std::string_view statement, std::string_view table);
    bool alterColumns(std::string_view table, const std::function<ColumnTypes(db::Connection&)>& columnsToAdd);

    const std::filesystem::path dbPath_;
    const std::shared_ptr<db::Queue> queue_;
};
