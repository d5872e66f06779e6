#pragma once

// db::SqlValue: one value as SQLite stores it: null, a 64-bit integer, a real,
// UTF-8 text or a blob. Statement parameters are bound from these, and a
// column of the current row reads back as one. Each caller decides how its own
// values map onto these five; bool is not taken, so no caller gets an implicit
// 0/1 by accident.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Value.h"

namespace db {

class SqlValue {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    SqlValue() = default;  // null
    SqlValue(std::nullptr_t) {}
    SqlValue(int v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(long v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(long long v) : v_(static_cast<std::int64_t>(v)) {}
    SqlValue(double v) : v_(v) {}
    SqlValue(std::string v) : v_(std::move(v)) {}
    SqlValue(std::string_view v) : v_(std::string(v)) {}
    SqlValue(const char* v) : v_(std::string(v ? v : "")) {}
    SqlValue(foundation::Data v) : v_(std::move(v)) {}
    SqlValue(bool) = delete;

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    // The value when it is of that type, else null.
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&v_); }
    const double* real() const { return std::get_if<double>(&v_); }
    const std::string* text() const { return std::get_if<std::string>(&v_); }
    const foundation::Data* blob() const { return std::get_if<foundation::Data>(&v_); }

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, foundation::Data> v_;
};

using SqlValues = std::vector<SqlValue>;

}  // namespace db
