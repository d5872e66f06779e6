#pragma once

// Helpers of the group records that the database-operation object hands to
// the framework (shared by the group-record step and the install states).

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZModelAppCommonInfo;

namespace grouprecord {

// True when the package name is one path component; otherwise logs and
// answers false, and the caller skips the package.
bool acceptedPackage(const std::optional<std::string>& pkg);
// {"CFBundleIdentifier", "CFBundleShortVersionString" (code "#qze" engine,
// absent when either is missing or empty), "CFBundleDisplayName",
// "CFBundleURLSchemes" (the scheme, or empty)}.
foundation::Value::Dictionary groupRecord(const QZModelAppCommonInfo& record);
// The group record without the schemes, with "scheme" when there is one.
foundation::Value::Dictionary backupRecord(const QZModelAppCommonInfo& record);
// Whether `stored` is identical to backupRecord(record) (none is built).
bool holdsBackupOf(const foundation::Value::Dictionary& stored, const QZModelAppCommonInfo& record);
// A record made once and handed on as it is.
using Shared = std::shared_ptr<const foundation::Value>;

// On a global queue: the record, in container form, as the package's group
// record in the framework (needing update). Nothing for an empty record.
void storeInFramework(Shared record, const std::string& pkg);
void storeInFramework(foundation::Value::Dictionary record, const std::string& pkg);
// On a global queue: the framework drops the package's group record.
void removeFromFramework(const std::string& pkg);

// While one is open on a thread, that thread's framework calls above are
// gathered and queued a few dozen to a job (the last ones when the outermost
// scope ends, a few to a job, so the queue's workers share them), each job
// making its calls in order: a pass over many packages wakes the global queue
// a few times, not once for each package. One thread; not movable.
class FrameworkCalls {
public:
    FrameworkCalls();
    ~FrameworkCalls();
    FrameworkCalls(const FrameworkCalls&) = delete;
    FrameworkCalls& operator=(const FrameworkCalls&) = delete;
};

}  // namespace grouprecord
