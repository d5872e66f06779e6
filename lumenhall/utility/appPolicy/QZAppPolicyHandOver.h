#pragma once

// Handing an application's policy document to the framework, the one way for
// every caller (the changes sync, the home screen's policy reply, install
// requests of other applications, the application detail and the install
// flow).
//
// A policy text is handed as it is when it decodes as JSON; only when it does
// not are its backslashes removed (the server may send it escaped). An empty
// result is not handed. Main thread or the caller's queue: the framework
// serialises its own writes.

#include <optional>
#include <string>

class QZModelAppCommonInfo;

namespace qzpolicy {

// The text as the framework is to get it: unchanged when it is JSON, else
// without backslashes.
std::string policyForFramework(const std::string& text);

// Hands `text` (through policyForFramework) to the framework. True when the
// framework wrote it or there was nothing to hand; false (logged) when the
// framework refused it.
bool handPolicyToFramework(const std::string& text);

// The record's policy text as the policy operation builds it from its
// "appPolicyConfig" and "global" for a common user or not; nothing when the
// record has none (absent or null).
std::optional<std::string> policyTextOfRecord(const QZModelAppCommonInfo& record, bool isCommonUser);

// What an application detail's reply did for an application shown as
// installed or updatable.
enum class UnchangedHandOver {
    NotDue,     // no row of the package in the installed table, or another version there
    Handed,     // same version: the policy went to the framework, the row was rewritten
    NoPolicy,   // same version, but the record has no policy text: nothing done
};

// The reply's record of an installed application: when the first row of its
// package in the user's installed table has the record's version code and
// engine version (both present), the record's policy goes to the framework
// again and that row is rewritten with the record (its package bound).
UnchangedHandOver handPolicyOfUnchangedInstalled(const QZModelAppCommonInfo& record, bool isCommonUser);

}  // namespace qzpolicy
