// The demonstration instrument (selector 4): no line at all. A send leaves the command in
// the reply buffer; the read that follows answers by the command's first character with a
// fixed value, and "q" with a slow sine of the scan clock. Nothing waits: every answer is
// there at once.
#pragma once

#include <string>
#include <string_view>

#include "link/transport.h"

namespace px {

struct ReplyBuffer;
struct ScanState;
struct TraceStore;

class DemoInstrument : public Transport {
 public:
  // Characters of the reply buffer the instrument uses to remember the command, and blanks
  // before it answers.
  static constexpr int kCommandLength = 20;

  // The scan clock comes from the store; the number conversion of "q" holds the scan's
  // foreground-busy flag, since the tick handler shares it.
  DemoInstrument(ReplyBuffer& reply, const TraceStore& store, ScanState& scan)
      : reply_(reply), store_(store), scan_(scan) {}

  bool open(std::string& error) override;
  LinkOutcome sendLine(std::string_view command, std::string& sent) override;
  LinkOutcome readLine(std::string& received) override;

  // The answer to a command beginning with c; "q" is 4e-6 * sin(0.16 * scan clock) written
  // with "(e10.3)". Empty for a character the instrument does not know (upper case
  // included).
  std::string answer(char c);

 private:
  ReplyBuffer& reply_;
  const TraceStore& store_;
  ScanState& scan_;
};

}  // namespace px
