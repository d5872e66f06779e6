#pragma once

// Week tests on the device's current calendar. Stateless; safe from any thread.

#include "platform/foundation/Value.h"

class NSCalendarQZExtension {
public:
    // True when both dates fall in the same week of the same week-based year
    // (the same week number of two different years is not the same week).
    static bool isDate(foundation::Date date, foundation::Date otherDate);
};
