#pragma once
// Time of day and date as the desktop's regional settings write them.

#include <QString>
#include <string>

namespace quorvane {

// The current local time of day as the system writes it, which may hold letters of any script
// (the day-half marks of Greek or Korean, say).
QString LocalTimeOfDay();

// The current local time: hours, minutes and seconds in the system's time format (for example
// 14:03:27 under a 24-hour setting), without a time zone, in the system's 8-bit encoding.
std::string TimeOfDayText();

// The current local date in the system's short date format.
std::string ShortDateText();

}  // namespace quorvane
