/*
 * Compares only the week-of-year numbers that the platform calendar gives for the two dates.
 */
#include "utility/date/NSCalendarQZExtension.h"

#include "platform/foundation/Calendar.h"

bool NSCalendarQZExtension::isDate(foundation::Date date, foundation::Date otherDate) {
    return foundation::calendar::weekOfYear(date) == foundation::calendar::weekOfYear(otherDate);
}
