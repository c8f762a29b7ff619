#pragma once

#include <cstdint>

extern "C" {

// ISO 8601 week of a date given as eight characters "ddmmyyyy" (years 1 to 9999): the week-year and
// the week run together as the number YYYYWW (4 January 2007 gives 200701). 0 when the text is not a
// date of the calendar. Week 1 is the week that holds 4 January; weeks run from Monday to Sunday.
std::int32_t no_semaine(const char* ddmmyyyy);
}
