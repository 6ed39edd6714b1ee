// The line to the lock-in as the configuration names it, owned for the program's life: the
// serial transport on its device, the demonstration instrument, or for the GPIB selectors
// what PX730_GPIB chooses: a GPIB transport on its card with the simulated LA320 on the
// emulated bus behind the card (the default), a linux-gpib board, or a "++" controller.
#pragma once

#include <memory>
#include <string>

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

class InstrumentLine {
 public:
  InstrumentLine();
  ~InstrumentLine();
  InstrumentLine(const InstrumentLine&) = delete;
  InstrumentLine& operator=(const InstrumentLine&) = delete;

  // Builds the transport of the configuration's selector, opens it and makes it the
  // program's. False with a reason naming the device when it cannot be opened.
  bool start(Program& p, std::string& error);
  Transport* transport() { return transport_.get(); }

  // The emulated instrument's processing time: it answers a line this long after the
  // line's CR reached it, then its bytes go as fast as the bus takes them.
  static constexpr double kEmulatedAnswerSeconds = 0.002;

 private:
  struct GpibEmulation;
  std::unique_ptr<GpibEmulation> gpib_;
  std::unique_ptr<Transport> transport_;
};

}  // namespace px
