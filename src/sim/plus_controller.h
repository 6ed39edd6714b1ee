// A GPIB controller that speaks the "++" command set, with the simulated LA320 behind it on
// its bus at one primary address, as la320sim --plus serves it. Lines from the host end at
// an unescaped CR or LF (a CR LF pair is one end); ESC makes the next byte data. A line that
// starts with "++" is a command for the controller, any other is data: in controller mode
// it goes to the addressed device with the end-of-string bytes ++eos names (0 CR LF, 1 CR,
// 2 LF, 3 none). The instrument's GPIB interface ends each reply line with CR and LF,
// asserting EOI with the LF.
//
// The controller works through the host's lines in order. "++read" (until EOI), "++read N"
// (until the byte N) and "++read" without argument (until the time-out) pass the addressed
// device's bytes to the host as they come, and end there or once no byte has come for
// ++read_tmo_ms; lines that arrive meanwhile wait. Bytes not read stay with the instrument.
// With ++auto 1, every data line is followed by a read until EOI. Commands understood:
// ++ver, ++mode, ++addr, ++auto, ++eos, ++eoi, ++eot_enable, ++eot_char, ++read,
// ++read_tmo_ms (each setting without argument answers its value); ++ifc, ++clr, ++loc,
// ++rst and ++savecfg are taken and do nothing; others are ignored. Defaults: controller
// mode, address 0, auto 1, eos 0, eoi 1, eot off, read time-out 500 ms.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "sim/line_server.h"

namespace px::sim {

class PlusController : public LineEndpoint {
 public:
  static constexpr const char* kVersion = "la320sim \"++\" GPIB controller 1.0";
  using Log = std::function<void(double timeSeconds, const std::string& event)>;

  // instrument: the LA320's line, at instrumentAddress on the bus. log: one event per line
  // from the host, `controller "++addr 8"` for a command, `no listener at 5 for "q"` for
  // data nobody takes (the instrument logs what it receives itself).
  PlusController(LineServer& instrument, int instrumentAddress, Log log = {});

  void received(std::string_view bytes, double now) override;
  std::string takeDue(double now) override;
  double nextDue() const override;
  size_t queuedBytes() const override;
  void reset() override;

  int address() const { return address_; }
  bool autoRead() const { return auto_; }

 private:
  struct Line {
    bool command;
    std::string text;
  };
  struct Read {
    enum Until { kEoi, kByte, kTimeout } until = kEoi;
    char byte = 0;
    double last = 0;  // the read's start, or its last byte
  };
  void advance(double now);
  void runCommand(const std::string& line, double now);
  void sendData(const std::string& data, double now);
  void startRead(Read::Until until, char byte, double now);
  // Moves the instrument's bytes to the host while the read lasts; false while it waits.
  bool continueRead(double now);
  void answer(const std::string& text) { hostOut_ += text + "\r\n"; }
  bool listenerThere() const { return address_ == instrumentAddress_; }

  LineServer& instrument_;
  int instrumentAddress_;
  Log log_;
  // Settings.
  bool controller_ = true;
  int address_ = 0;
  bool auto_ = true;
  int eos_ = 0;
  bool eoi_ = true;
  bool eotEnable_ = false;
  char eotChar_ = '\n';
  int readTimeoutMs_ = 500;
  // The host's side.
  std::string partial_;
  bool escaped_ = false;
  bool afterCr_ = false;   // the last end of line was a CR: an LF right after it is its pair
  int leadingPluses_ = 0;  // unescaped '+' at the start of the partial line
  bool startsOtherwise_ = false;
  std::deque<Line> inbox_;
  std::string hostOut_;
  // The read under way, if any; lfDue_ when the interface owes the LF after a CR.
  bool reading_ = false;
  Read read_;
  bool lfDue_ = false;
};

}  // namespace px::sim
