/*
 * Holds a fully read query result and a cursor, next_, counting rows consumed: 0 before the first
 * next(), k while row k-1 is current, and rows_.size()+1 once next() has returned false. Every
 * value accessor goes through objectForColumnIndex(), which returns the shared nothing value
 * whenever the cursor or the index is out of range; the typed getters convert from that value.
 */
#include "veskit/database/QZResultSet.h"

#include <algorithm>
#include <cctype>

namespace veskit {

using foundation::Value;

QZResultSet::QZResultSet(std::vector<std::string> columns, std::vector<std::vector<Value>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

bool QZResultSet::next() {
    if (next_ >= rows_.size()) {
        // Parks the cursor past the end so objectForColumnIndex() sees no current row; e.g. with 2
        // rows the third call sets next_ to 3.
        next_ = rows_.size() + 1;
        return false;
    }
    ++next_;
    return true;
}

const std::string& QZResultSet::columnNameForIndex(int index) const {
    // A static empty string lets an out-of-range index still return a reference.
    static const std::string kNone;
    return index >= 0 && index < columnCount() ? columns_[static_cast<std::size_t>(index)] : kNone;
}

int QZResultSet::columnIndexForName(std::string_view name) const {
    // Each byte is folded with std::tolower before comparing, and the first matching column wins
    // when names repeat.
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (std::equal(columns_[i].begin(), columns_[i].end(), name.begin(), name.end(), same))
            return static_cast<int>(i);
    return -1;
}

const Value& QZResultSet::objectForColumnIndex(int index) const {
    // next_ == 0 means before the first row; next_ greater than the row count means past the end.
    if (next_ == 0 || next_ > rows_.size() || index < 0 || index >= columnCount()) return foundation::nothing();
    return rows_[next_ - 1][static_cast<std::size_t>(index)];
}

const Value& QZResultSet::objectForColumn(std::string_view name) const {
    return objectForColumnIndex(columnIndexForName(name));
}

QZResultSet::StorageClass QZResultSet::typeOfColumnIndex(int index) const {
    switch (objectForColumnIndex(index).type()) {
        case Value::Type::Integer:
            return StorageClass::Integer;
        case Value::Type::Real:
            return StorageClass::Float;
        case Value::Type::String:
            return StorageClass::Text;
        case Value::Type::Data:
            return StorageClass::Blob;
        default:
            // Nothing, Null and any other kind all report Null.
            return StorageClass::Null;
    }
}

bool QZResultSet::columnIsNull(std::string_view name) const { return objectForColumn(name).isNil(); }

std::int32_t QZResultSet::intForColumn(std::string_view name) const {
    // Reads through the 64-bit getter and narrows with static_cast.
    return static_cast<std::int32_t>(longLongIntForColumn(name));
}

std::int64_t QZResultSet::longLongIntForColumn(std::string_view name) const {
    const Value& value = objectForColumn(name);
    // A blob is first turned into a text Value so its bytes convert the way stored text would.
    if (const auto* data = value.asData()) return Value(std::string(data->begin(), data->end())).intValue();
    return value.intValue();
}

double QZResultSet::doubleForColumn(std::string_view name) const {
    const Value& value = objectForColumn(name);
    if (const auto* data = value.asData()) return Value(std::string(data->begin(), data->end())).doubleValue();
    return value.doubleValue();
}

std::optional<std::string> QZResultSet::stringForColumn(std::string_view name) const {
    const Value& value = objectForColumn(name);
    // Checked first so null gives nothing rather than whatever stringValue() would produce.
    if (value.isNil()) return std::nullopt;
    if (const auto* data = value.asData()) return std::string(data->begin(), data->end());
    return value.stringValue();
}

}  // namespace veskit
