// The GPIB bus between the PC's controller chip and the instrument: the ATN and IFC lines,
// the instrument's listen and talk addressing, the data bytes each way, and the checks of
// the traffic (addressing bytes, interface clear, CR-framed lines, the byte that follows a
// reply's CR). The faults found are always kept, the first kKeptFaults of them; a record of
// every byte is kept only while recording is on (tests switch it on to assert on what went
// over the bus), since a program that runs for hours must not grow with its traffic.
//
// The controller pulls and pushes bytes through the handshakes (offer, take); the
// instrument is a BusDevice at one primary address. Its GPIB interface ends every reply
// line with CR and then LF, whatever line ending the device itself uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace px::gpib {

// The instrument behind its bus interface: lines in, reply bytes out when they are due.
class BusDevice {
 public:
  virtual ~BusDevice() = default;
  // One complete line addressed to the instrument, ending in CR, arriving at time now.
  virtual void received(std::string_view line, double now) = 0;
  // The reply bytes ready by now (they leave the device).
  virtual std::string takeDue(double now) = 0;
  // When the next reply byte is ready; infinity when nothing is queued.
  virtual double nextDue() const = 0;
};

struct BusEvent {
  enum Kind { kIfc, kCommand, kToDevice, kFromDevice };
  Kind kind;
  uint8_t byte = 0;  // the command or data byte (kIfc: 0)
};

// Interface messages sent as command bytes while ATN is asserted.
constexpr uint8_t kListenAddressBase = 0x20;  // 20h + address: listen
constexpr uint8_t kUnlisten = 0x3F;
constexpr uint8_t kTalkAddressBase = 0x40;  // 40h + address: talk
constexpr uint8_t kUntalk = 0x5F;

class GpibBus {
 public:
  using TimeSource = std::function<double()>;
  explicit GpibBus(TimeSource now) : now_(std::move(now)) {}
  GpibBus(const GpibBus&) = delete;
  GpibBus& operator=(const GpibBus&) = delete;

  // Puts the instrument at a primary address 0..30; a null device (or an address outside
  // 0..30) leaves the bus without an instrument.
  void attach(BusDevice* device, int address);
  double now() const { return now_(); }

  // --- the controller's lines and handshakes --------------------------------------------
  void setAtn(bool on);
  bool atn() const { return atn_; }
  // IFC asserted: every device's addressing is cleared.
  void setIfc(bool on);
  // The controller's source handshake for one byte: a command while ATN is asserted, a data
  // byte otherwise. True when it was accepted; a data byte is accepted only by a listener.
  bool offer(uint8_t byte);
  // The controller's acceptor handshake: one byte from the talking instrument, when ATN is
  // released and a byte is ready. False when none is ready.
  bool take(uint8_t& byte);
  // When something may change on the bus without the controller doing anything (the
  // instrument's next reply byte); infinity when nothing will.
  double nextEventTime();

  bool instrumentListens() const { return listens_; }
  bool instrumentTalks() const { return talks_; }

  // --- the record -------------------------------------------------------------------
  // Off at the start: events() and transcript() stay empty until it is switched on.
  void setRecording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  // The chips and the card's windows report what they could not make sense of here too.
  // The first kKeptFaults faults are kept, recording or not; later ones are only counted.
  void fault(std::string text);
  static constexpr size_t kKeptFaults = 100;
  const std::vector<BusEvent>& events() const { return events_; }
  const std::vector<std::string>& faults() const { return faults_; }
  size_t faultsNotKept() const { return faultsNotKept_; }
  // The traffic in words: "IFC", "LAD 7", "TAD 7", "UNL", "UNT", "CMD 14h", and runs of
  // data as "> w0;j13<CR>" (to the instrument) or "< 1.25E3<CR><LF>" (from it).
  std::vector<std::string> transcript() const;
  // Empties the events and the faults (and their count); recording stays as it is.
  void clearRecord();

 private:
  void refill();
  void checkExchangeEnded();
  void noteRefused(const std::string& what);
  void record(BusEvent::Kind kind, uint8_t byte);

  TimeSource now_;
  BusDevice* device_ = nullptr;
  int address_ = -1;
  bool atn_ = false;
  bool ifc_ = false;
  bool listens_ = false;
  bool talks_ = false;
  std::string line_;           // data bytes to the instrument since its last CR
  std::string out_;            // the instrument's bytes ready to go on the bus
  bool lineFeedDue_ = false;   // the instrument sent a CR; its LF has not been taken yet
  bool partialNoted_ = false;  // the fault of a line without CR is recorded
  bool refusalNoted_ = false;  // a byte nobody takes is recorded once, not at every retry
  bool recording_ = false;
  std::vector<BusEvent> events_;
  std::vector<std::string> faults_;
  size_t faultsNotKept_ = 0;
};

// "<CR>", "<LF>", the printable characters as they are, others as "<xNN>".
std::string describeBytes(std::string_view bytes);

}  // namespace px::gpib
