// The probe: greeting, the status poll's queries, their answers in words.
#include "app/lockin_probe.h"

#include <cmath>
#include <cstdio>

#include "core/lockin_state.h"
#include "core/program.h"
#include "link/lockin_link.h"

namespace px {

namespace {

// What a query's answer is and how it reads in words.
enum class Answer {
  kFrequency,
  kPhase,
  kTc1,
  kTc2,
  kSensitivity,
  kInOut,
  kReserve,
  kExpand,
  kOnOff,
  kUnlock,
  kOverload
};

struct Query {
  const char* command;  // as the status poll sends it
  const char* name;
  Answer answer;
};

// The status poll's thirteen queries, in the order the poll sends them.
constexpr Query kQueries[] = {
    {"f$", "frequency", Answer::kFrequency},
    {"p$", "phase", Answer::kPhase},
    {"t1$", "time constant", Answer::kTc1},
    {"t2$", "post filter", Answer::kTc2},
    {"g$", "sensitivity", Answer::kSensitivity},
    {"b$", "band-pass filter", Answer::kInOut},
    {"l1$", "line filter", Answer::kInOut},
    {"l2$", "2x line filter", Answer::kInOut},
    {"d$", "dynamic reserve", Answer::kReserve},
    {"e$", "expand", Answer::kExpand},
    {"a$", "Rel", Answer::kOnOff},
    {"y2$", "reference", Answer::kUnlock},
    {"y4$", "overload", Answer::kOverload},
};

// Two more than the longest name, "band-pass filter" with 16 characters; padded() would cut a name
// longer than this.
constexpr int kNameWidth = 18;

std::string replyOf(const Program& p) {
  std::string text(p.replyBuffer.text.data(), p.replyBuffer.text.size());
  // Trailing spaces of the buffer are dropped; a buffer of nothing but spaces gives an empty
  // string, which no query accepts as an answer.
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string quoted(const std::string& text) {
  return "\"" + shownReply(text) + "\"";
}

// The words for an answer, or "" when it is not one the instrument gives.
std::string inWords(Answer kind, const std::string& reply) {
  float real = 0;
  int16_t code = 0;
  // The reply must also hold a digit, so text without one is refused whatever realOfReplyText
  // makes of it.
  const bool isReal = realOfReplyText(reply, real) && std::isfinite(real) &&
                      reply.find_first_of("0123456789") != std::string::npos;
  const bool isCode = reply.size() <= 2 && integerOfReplyText(reply, code) &&
                      reply.find_first_of("0123456789") != std::string::npos;
  // The code is the index into the words: for {"low", "normal", "high"} a reply of 2 gives "high",
  // and 3 gives "", which marks the answer as refused.
  const auto choice = [&](std::initializer_list<const char*> words) -> std::string {
    if (!isCode || code < 0 || code >= static_cast<int>(words.size())) return "";
    return *(words.begin() + code);
  };
  char text[64];
  switch (kind) {
    case Answer::kFrequency:
      if (!isReal || !(real > 0)) return "";
      return withPrefix(real, "Hz");
    case Answer::kPhase:
      if (!isReal || std::fabs(real) > 360) return "";
      std::snprintf(text, sizeof text, "%.1f deg", static_cast<double>(real));
      return text;
    case Answer::kTc1:
      if (!isCode || code < 1 || code > 11) return "";
      return withPrefix(tc1Seconds[static_cast<size_t>(code)], "s");
    case Answer::kTc2:
      if (!isCode || code < 0 || code > 2) return "";
      // Code 0 has no time constant to show; codes 1 and 2 read elements 2 and 3 of tc2Seconds,
      // one place further on than the code.
      return code == 0 ? "none" : withPrefix(tc2Seconds[static_cast<size_t>(code + 1)], "s");
    case Answer::kSensitivity:
      if (!isCode || code < 1 || code > 24) return "";
      return withPrefix(sensitivityVolts[static_cast<size_t>(code)], "V") + " full scale";
    case Answer::kInOut:
      return choice({"out", "in"});
    case Answer::kReserve:
      return choice({"low", "normal", "high"});
    case Answer::kExpand:
      return choice({"x1", "x10"});
    case Answer::kOnOff:
      return choice({"off", "on"});
    case Answer::kUnlock:
      return choice({"locked", "unlocked"});
    case Answer::kOverload:
      return choice({"none", "overloaded"});
  }
  return "";
}

std::string padded(std::string name) {
  name.resize(kNameWidth, ' ');
  return name;
}

}  // namespace

std::string withPrefix(double value, const std::string& unit) {
  struct Prefix {
    double scale;
    const char* name;
  };
  // The scales have to stay in falling order, since the search takes the first one that fits:
  // 0.0005 is below 1e-3 and stops at 1e-6, giving 500 of that prefix.
  constexpr Prefix kPrefixes[] = {{1e9, "G"},  {1e6, "M"},         {1e3, "k"},  {1, ""},
                                  {1e-3, "m"}, {1e-6, "\xC2\xB5"}, {1e-9, "n"}, {1e-12, "p"}};
  const double size = std::fabs(value);
  // Zero skips the search and keeps this entry, the one with no prefix, so kPrefixes[3] has to
  // remain the entry of scale 1.
  const Prefix* chosen = &kPrefixes[3];
  if (size > 0) {
    for (const Prefix& prefix : kPrefixes) {
      // A value that rounds to 1000 of one prefix reads as 1 of the next.
      if (size >= prefix.scale * (1 - 1e-6)) {
        chosen = &prefix;
        break;
      }
      // Remembers the last prefix tried, so a value too small for them all ends with "p": 1e-14
      // reads as 0.01 p.
      chosen = &prefix;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.4g %s%s", value / chosen->scale, chosen->name, unit.c_str());
  return text;
}

// Stops at the first query that fails, with reason set and answered still false; the lines
// gathered up to then stay in the result.
ProbeResult probeLockin(Program& p) {
  ProbeResult r;
  greetLockin(p);
  if (p.linkGone) {
    // Nothing came, or nothing that begins with "0" or "1" before the time bound.
    r.reason = "no answer to the greeting";
    return r;
  }
  r.lines.push_back(padded("greeting") + "answered " + quoted(replyOf(p)));
  for (const Query& q : kQueries) {
    // The command without its closing "$", for the messages: "t1$" is named as t1.
    const std::string command(q.command, std::char_traits<char>::length(q.command) - 1);
    SendCommand(p, q.command);
    ReadReply(p);
    // Tested before the reply buffer is read, so a lost link is reported as no answer and not as a
    // wrong one.
    if (p.linkGone) {
      r.reason = "no answer to \"" + command + "\" (" + q.name + ")";
      return r;
    }
    const std::string reply = replyOf(p);
    const std::string words = inWords(q.answer, reply);
    if (words.empty()) {
      r.reason = "\"" + command + "\" (" + q.name + ") answered " + quoted(reply) +
                 ", which is not an answer of the lock-in";
      return r;
    }
    r.lines.push_back(padded(q.name) + words);
  }
  r.answered = true;
  return r;
}

std::string shownReply(const std::string& text) {
  std::string out;
  // Unsigned, because a byte such as 0xE9 held in a signed char would turn negative and print as
  // more than two hex digits.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace px
