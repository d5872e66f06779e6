#pragma once

// Failure as a value for the database layer. A db::Error carries SQLite's
// primary result code (db::Status) and a message for the log: SQLite's own
// text for its failures, or a plain sentence for the layer's refusals. A
// db::Result<T> holds either a T or an Error; Result<void> holds nothing or an
// Error. Results must be looked at ([[nodiscard]]).

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace db {

// SQLite's primary result codes, with the same numbers.
enum class Status : int {
    Ok = 0,
    Error = 1,
    Internal = 2,
    Perm = 3,
    Abort = 4,
    Busy = 5,
    Locked = 6,
    NoMem = 7,
    ReadOnly = 8,
    Interrupt = 9,
    IoErr = 10,
    Corrupt = 11,
    NotFound = 12,
    Full = 13,
    CantOpen = 14,
    Protocol = 15,
    Empty = 16,
    Schema = 17,
    TooBig = 18,
    Constraint = 19,
    Mismatch = 20,
    Misuse = 21,
    NoLfs = 22,
    Auth = 23,
    Format = 24,
    Range = 25,
    NotADatabase = 26,
};

class Error {
public:
    Error(Status status, std::string message) : status_(status), message_(std::move(message)) {}

    Status status() const { return status_; }
    // The status as SQLite's number.
    int code() const { return static_cast<int>(status_); }
    const std::string& message() const { return message_; }
    // True when another connection holds the lock that was needed.
    bool isBusy() const { return status_ == Status::Busy || status_ == Status::Locked; }

private:
    Status status_;
    std::string message_;
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // REQUIRES: ok().
    T& value() & {
        assert(ok());
        return *std::get_if<0>(&v_);
    }
    const T& value() const& {
        assert(ok());
        return *std::get_if<0>(&v_);
    }
    T&& value() && {
        assert(ok());
        return std::move(*std::get_if<0>(&v_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // REQUIRES: !ok().
    const Error& error() const {
        assert(!ok());
        return *std::get_if<1>(&v_);
    }

private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }
    // REQUIRES: !ok().
    const Error& error() const {
        assert(error_);
        return *error_;
    }

private:
    std::optional<Error> error_;
};

}  // namespace db
