// Program time and the civil date and time that follow from it: the real clock reads the
// monotonic clock (and the local date and time once, at the start); the virtual clock of
// scripted runs stands still until the platform moves it forward.
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace px {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // The year is counted from 1 March here, so January and February belong to the year before and a
  // leap day is the last day of its year.
  y -= m <= 2;
  // Integer division truncates toward zero, so a negative year is shifted by 399 first to round
  // down to its 400-year era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The 153-day run of five months gives the days before a month counted from March: 1 April gives
  // (153 * 1 + 2) / 5 = 31.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the count from 1 March of year 0 to 1970-01-01, which therefore comes out as day 0.
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out leap days, so that the last day of a cycle stays in its own year: day
  // 146096 gives 145999 / 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The month indexes the table unchecked, so it must be 1 to 12.
int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Both clocks are read once, one right after the other, so that now() starts near 0 at the moment
// start_ describes.
class RealClock final : public Clock {
 public:
  RealClock() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &origin_);
    std::tm local{};
    const std::time_t secs = wall.tv_sec;
    localtime_r(&secs, &local);
    start_ = CivilTime{local.tm_year + 1900,
                       local.tm_mon + 1,
                       local.tm_mday,
                       local.tm_hour,
                       local.tm_min,
                       local.tm_sec,
                       static_cast<int>(wall.tv_nsec / 10000000)};
    if (start_.second > 59) start_.second = 59;  // a leap second reads as :59
  }
  double now() const override {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The nanosecond difference may be negative and then borrows from the seconds: from 5.9 to 7.1
    // is 2 - 0.8 = 1.2.
    return static_cast<double>(t.tv_sec - origin_.tv_sec) +
           static_cast<double>(t.tv_nsec - origin_.tv_nsec) * 1e-9;
  }
  bool isVirtual() const override { return false; }
  void advanceTo(double) override {}  // real time moves by itself
  CivilTime startTime() const override { return start_; }

 private:
  timespec origin_{};
  CivilTime start_{};
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(const CivilTime& start) : start_(start) {}
  double now() const override { return now_; }
  bool isVirtual() const override { return true; }
  void advanceTo(double t) override {
    // An earlier time is ignored, so now() never runs back.
    if (t > now_) now_ = t;
  }
  CivilTime startTime() const override { return start_; }

 private:
  CivilTime start_;
  double now_ = 0;
};

}  // namespace

// Adds the elapsed hundredths to the start's time of day and carries whole days into the date:
// 23:59:59.50 plus 0.75 s is 8639950 + 75 = 8640025, one day and 25 hundredths. A negative t reads
// as the start. The sum is plain arithmetic, so a daylight-saving change during the run does not
// show.
CivilTime Clock::civilAt(double t) const {
  const CivilTime s = startTime();
  constexpr int64_t kHundredthsPerDay = 8640000;
  // The small allowance keeps a time such as 0.29 s from reading as 28 hundredths.
  const int64_t elapsed = t > 0 ? static_cast<int64_t>(std::floor(t * 100.0 + 1e-6)) : 0;
  const int64_t ofDay =
      ((static_cast<int64_t>(s.hour) * 60 + s.minute) * 60 + s.second) * 100 + s.hundredths;
  const int64_t total = ofDay + elapsed;
  const int64_t days = daysFromCivil(s.year, s.month, s.day) + total / kHundredthsPerDay;
  int64_t rest = total % kHundredthsPerDay;
  CivilTime c{};
  civilFromDays(days, c.year, c.month, c.day);
  c.hundredths = static_cast<int>(rest % 100);
  rest /= 100;
  c.second = static_cast<int>(rest % 60);
  rest /= 60;
  c.minute = static_cast<int>(rest % 60);
  c.hour = static_cast<int>(rest / 60);
  return c;
}

// The clock's zero point is arbitrary, so only differences between two readings mean anything.
double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Clock> makeRealClock() {
  return std::make_unique<RealClock>();
}

std::unique_ptr<Clock> makeVirtualClock(const CivilTime& start) {
  return std::make_unique<VirtualClock>(start);
}

// out is written only once the whole text has passed, so a failed parse leaves it as it was.
bool parseCivilTime(const char* text, CivilTime& out) {
  if (text == nullptr) return false;
  // Fixed form "YYYY-MM-DDTHH:MM:SS", optionally ".h" or ".hh" hundredths.
  const char* p = text;
  auto number = [&p](int digits, int& value) {
    value = 0;
    // The terminating zero is not a digit, so a short text stops the loop before p passes its end.
    for (int i = 0; i < digits; ++i, ++p) {
      if (*p < '0' || *p > '9') return false;
      value = value * 10 + (*p - '0');
    }
    return true;
  };
  // p moves on even after a mismatch, but the || chain below then stops and p is not used again.
  auto literal = [&p](char c) { return *p++ == c; };
  CivilTime c{};
  if (!number(4, c.year) || !literal('-') || !number(2, c.month) || !literal('-') ||
      !number(2, c.day) || !literal('T') || !number(2, c.hour) || !literal(':') ||
      !number(2, c.minute) || !literal(':') || !number(2, c.second)) {
    return false;
  }
  if (*p == '.') {
    ++p;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
      // Digits past the second are read but dropped, so ".129" gives 12 hundredths.
      if (digits < 2) c.hundredths = c.hundredths * 10 + (*p - '0');
    }
    if (digits == 0) return false;
    // A single digit means tenths: ".5" becomes 50.
    if (digits == 1) c.hundredths *= 10;
  }
  if (*p != '\0') return false;
  // The month is tested before daysInMonth() uses it as an index, so the order matters. Hour,
  // minute and second need no lower bound, as number() takes no sign.
  if (c.year < 1980 || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > daysInMonth(c.year, c.month) || c.hour > 23 || c.minute > 59 || c.second > 59) {
    return false;
  }
  out = c;
  return true;
}

}  // namespace px
