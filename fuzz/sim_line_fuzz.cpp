// The simulated LA320's handling of the command lines it receives, whatever comes over the
// line (any bytes, cut anywhere, at any pace, with any input signal la320sim takes): every
// reply it gives is one PX730 can read. Each answer is at most the 14 characters a serial
// reply holds and reads with PX730's real conversion as the number it shows (strtof's
// value); an answer that is a whole number reads the same with the integer conversion. A
// line of several queries ("g;t1") is answered with the answers joined by ","; PX730 never
// sends one, and each answer in it is held to the same.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "fuzz_support.h"
#include "link/lockin_link.h"
#include "sim/la320_model.h"
#include "sim/line_server.h"

namespace {

double finite(px::fuzz::Bytes& in) {
  const double v = in.take<double>();
  return std::isfinite(v) ? v : 0.0;
}

bool isWholeNumber(std::string_view s) {
  size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

void checkAnswer(std::string_view answer, std::string_view reply) {
  const std::string where = " in the reply " + px::fuzz::shown(reply);
  FUZZ_REQUIRE(!answer.empty() && answer.size() <= 14,
               "an answer of " + std::to_string(answer.size()) + " characters" + where);
  std::string buffer(answer);
  buffer.resize(14, ' ');  // the serial transport's blanks up to the 14th character
  float value = 0;
  FUZZ_REQUIRE(px::realOfReplyText(buffer, value), "an answer PX730 cannot read" + where);
  const std::string text(answer);
  const float shownValue = std::strtof(text.c_str(), nullptr);
  FUZZ_REQUIRE(px::fuzz::sameBits(value, shownValue),
               "an answer PX730 reads as another number" + where);
  if (isWholeNumber(answer)) {
    int16_t n = 0;
    FUZZ_REQUIRE(answer.size() <= 2 && px::integerOfReplyText(buffer, n) &&
                     n == std::strtol(text.c_str(), nullptr, 10),
                 "a whole-number answer the integer conversion misreads" + where);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  px::fuzz::Bytes in(data, size);
  px::sim::SignalSettings signal;
  signal.amplitudeV = finite(in);
  signal.phaseDeg = finite(in);
  signal.frequencyHz = finite(in);
  signal.noiseV = std::fabs(finite(in));
  for (int k = 1; k <= 4; ++k) signal.portsV[static_cast<size_t>(k)] = finite(in);
  const uint8_t mode = in.byte();
  px::sim::ServeOptions options;
  options.pace = (mode & 1) != 0;
  // The faults that keep replies as the instrument writes them (garble, no-cr and
  // long-reply spoil them on purpose).
  if ((mode & 6) == 2) options.fault.kind = px::sim::Fault::kLate, options.fault.lateMs = mode;
  if ((mode & 6) == 4)
    options.fault.kind = px::sim::Fault::kSilentAfter, options.fault.count = mode >> 3;

  px::sim::La320Model model(signal, 1);
  px::sim::LineServer server(model, options);
  double now = 0;
  std::string out;
  while (!in.empty()) {
    const size_t length = 1 + in.byte() % 32;
    now += in.byte() * 0.01;
    server.received(in.text(length), now);
    out += server.takeDue(now);
  }
  out += server.takeDue(std::numeric_limits<double>::infinity());

  px::fuzz::Bytes replies(out);
  while (!replies.empty()) {
    const std::string_view reply = replies.until('\r');
    px::fuzz::Bytes answers(reply);
    do {
      checkAnswer(answers.until(','), reply);
    } while (!answers.empty());
  }
  return 0;
}
