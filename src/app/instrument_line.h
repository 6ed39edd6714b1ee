// The line to the lock-in as the configuration names it, owned for the program's life: the
// serial transport on its device, the demonstration instrument, or for the GPIB selectors
// what PX730_GPIB chooses: a GPIB transport on its card with the simulated LA320 on the
// emulated bus behind the card (the default), a linux-gpib board, or a "++" controller.
#pragma once

#include <memory>
#include <string>

#include "core/link_config.h"
#include "link/transport.h"

namespace px {

struct Program;

// What the GPIB selectors (2, 3 and 5) drive, from PX730_GPIB: "emulated" (or nothing), the
// cards' models on the simulated bus; "linux-gpib" or "linux-gpib:BOARD" (0..15), a board
// of the linux-gpib library; "plus:DEVICE" or "plus:tcp:HOST:PORT", a "++" controller on a
// serial device or a TCP port.
struct GpibChoice {
  enum class Kind { kEmulated, kLinuxGpib, kPlus } kind = Kind::kEmulated;
  int board = 0;       // kLinuxGpib
  std::string device;  // kPlus
};
// False with a message that quotes the setting and says what it may be.
bool parseGpibChoice(const char* text, GpibChoice& choice, std::string& error);

// The line to open, settled before it is opened: from the configuration's selector and the
// settings (lineFromSettings), or from la320term's options; and where each part came from,
// for the messages that name what was tried.
struct LineChoice {
  TransportKind kind = TransportKind::kCom1;
  std::string device;    // serial: the device or tcp:HOST:PORT
  std::string deviceBy;  // what named it: "PX730_COM1", "--device", or "" for the default
  GpibChoice gpib;
  std::string gpibBy;  // "PX730_GPIB", "--gpib", or "" (the default: emulated)
  int timeoutMs = kDefaultReplyTimeoutMs;
};

// The line of the configuration's selector, with the devices and the time bound that the
// settings (PX730_COM1, PX730_COM2, PX730_GPIB, PX730_REPLY_TIMEOUT_MS) give. False with a
// message when PX730_GPIB cannot be read.
bool lineFromSettings(const LinkConfig& link, LineChoice& choice, std::string& error);

// What was tried, in words: "/dev/ttyS0 (COM1, set by PX730_COM1)", "GPIB address 8 through
// plus:/dev/ttyUSB0 (set by PX730_GPIB)". link: the lock-in's GPIB address.
std::string describeLine(const LineChoice& choice, const LinkConfig& link);
// The console line after the lost-link text: " No answer on /dev/ttyS0 (COM1, set by
// PX730_COM1)", " No answer from GPIB address 8 through ...", with the tool that checks the
// line; empty for the demonstration instrument, which is never lost.
std::string noAnswerLine(const LineChoice& choice, const LinkConfig& link);

class InstrumentLine {
 public:
  InstrumentLine();
  ~InstrumentLine();
  InstrumentLine(const InstrumentLine&) = delete;
  InstrumentLine& operator=(const InstrumentLine&) = delete;

  // Builds the transport of the configuration's selector, opens it and makes it the
  // program's. False with a reason naming the device when it cannot be opened.
  bool start(Program& p, std::string& error);
  // The same for a line chosen otherwise.
  bool start(Program& p, const LineChoice& choice, std::string& error);
  Transport* transport() { return transport_.get(); }
  // The line started (or tried) last.
  const LineChoice& choice() const { return choice_; }

  // The emulated instrument's processing time: it answers a line this long after the
  // line's CR reached it, then its bytes go as fast as the bus takes them.
  static constexpr double kEmulatedAnswerSeconds = 0.002;

 private:
  struct GpibEmulation;
  std::unique_ptr<GpibEmulation> gpib_;
  std::unique_ptr<Transport> transport_;
  LineChoice choice_;
};

}  // namespace px
