#pragma once

// A list's records as the background half of its tick reads them: copies, so
// that the list may change meanwhile on the main thread, kept from tick to
// tick while the list holds the same records (a list's record is not changed
// in place: a new reply brings new records), and what the host queries keep
// of them, so that a tick after a further page looks only at that page.

#include <memory>
#include <mutex>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"

class QZModelAppCommonInfo;

class QZTickRecords {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;

    // The copies of the records of `list` (none for a null one), in list
    // order: the ones made before for the same records, and new ones for the
    // rest. Main thread.
    Records copiesOf(const Records& list);

    // The plug-in hosts among `copies` (made here), and the extension scan's
    // answers of them (an empty array for none), with what the host queries
    // keep of the copies; the background halves of ticks in flight take
    // turns. Any thread.
    Records hostsAmong(const Records& copies);
    std::shared_ptr<const foundation::Value::Array> scanOf(const Records& copies);

private:
    Records sources_;  // by list position, held so that their addresses name them
    Records copies_;   // by list position; null where the list has none
    std::mutex hostsMutex_;
    QZHostRecordsKept hosts_;
};
