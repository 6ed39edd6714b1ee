// The DOS date and time as the records that carry them see them (the saved date of a data or
// settings file, the printer's header): the platform clock's civil time, named here so that
// the byte codecs, which sit above core only, can use it.
#pragma once

#include <string>

#include "platform/clock.h"

namespace px {

// The date "MM-DD-YY  " (the year modulo 100) and the time "HH:MM:SS  ", 10 characters
// each, as data and settings files save them and the printer heads its page.
std::string dateField(const CivilTime& t);
std::string timeField(const CivilTime& t);

}  // namespace px
