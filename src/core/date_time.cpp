/*
 * Builds the date and time fields from two-digit parts joined by separators.
 */
#include "core/date_time.h"

#include <cstdio>

namespace px {

namespace {

std::string twoDigits(int v) {
  char text[8];
  // The second modulo lifts a negative remainder: -1 gives 99, while 2024 gives 24.
  std::snprintf(text, sizeof text, "%02d", ((v % 100) + 100) % 100);
  return text;
}

}  // namespace

std::string dateField(const CivilTime& t) {
  return twoDigits(t.month) + "-" + twoDigits(t.day) + "-" + twoDigits(t.year) + "  ";
}

std::string timeField(const CivilTime& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second) + "  ";
}

}  // namespace px
