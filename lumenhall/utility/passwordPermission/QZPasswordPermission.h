#pragma once

// Whether the user may change the password in the portal: an account kept in
// the company's directory (AD or LDAP) is changed there. The holder asks the
// server ("requestGetAdldapStatus") and keeps the answer in memory for the
// settings screens, which observe it.
//
// permissionType: 0 the password may be changed; 1 it may not (a directory
// account, or the server answered another code); 2 unknown (the start value,
// an unreadable reply, a failed request).
//
// Threads: requestGetAdLdapStatus may be called from any thread; replies
// arrive on the main thread, so the value changes and observers are told
// there. Observers are told of every assignment, also of an unchanged value.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QZRequest;

// What a reply of "requestGetAdldapStatus" says of the account, as every
// reader of that reply takes it.
enum class QZAdLdapAnswer {
    Unreadable,    // no status model could be read from the reply
    NoCode,        // a model, but no integer "code": never read as success
    NotDirectory,  // "code" 10 and "adStatus" 0, not a number or missing: the password is changed here
    Directory,     // "code" 10 with any other "adStatus", or any other code: not here
};

class QZPasswordPermission : public std::enable_shared_from_this<QZPasswordPermission> {
public:
    static constexpr std::int32_t kMayChange = 0;
    static constexpr std::int32_t kMayNotChange = 1;
    static constexpr std::int32_t kUnknown = 2;

    // Observer of "permissionType": called with the new value after each assignment.
    using Observer = std::function<void(std::int32_t permissionType)>;

    static QZPasswordPermission& sharedInstance();
    static std::shared_ptr<QZPasswordPermission> sharedPointer();

    // Sends the request (empty body). Several may be outstanding; each reply sets the value.
    void requestGetAdLdapStatus();
    std::int32_t permission() const { return permissionType(); }

    std::int32_t permissionType() const;
    void setPermissionType(std::int32_t permissionType);

    // Adds an observer for the life of `owner` (held weakly); removeObserver drops it earlier.
    void addObserver(const std::shared_ptr<void>& owner, Observer observer);
    void removeObserver(const std::shared_ptr<void>& owner);

    // Reads the reply (`result`) of a finished status request.
    static QZAdLdapAnswer readStatusReply(const QZRequest& request);

    // The request's callbacks.
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

private:
    struct Entry {
        std::weak_ptr<void> owner;
        Observer observer;
    };
    mutable std::mutex mutex_;
    std::int32_t permissionType_ = kUnknown;  // guarded by mutex_
    std::vector<Entry> observers_;            // guarded by mutex_
};
