// The simulated GPIB bus: addressing by command bytes under ATN, IFC, the data handshakes
// with the instrument, the checks of the traffic and its record.
#include "platform/gpib/gpib_bus.h"

#include <cstdio>
#include <limits>

namespace px::gpib {

namespace {

// Stands between a controller and one attached device, carrying single bytes both ways. Bytes
// given to offer() are commands while ATN is on and otherwise gather in a line that goes to the
// device at its CR; take() hands back the device's due replies from a queue filled by refill().
// The listen and talk states set by command bytes decide whether data may pass. Breaches of the
// protocol are kept as faults, and the traffic is recorded when recording is on.
constexpr int kMaxAddress = 30;
constexpr char kCr = '\r';
constexpr char kLf = '\n';

std::string hexByte(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", b);
  return text;
}

std::string commandName(uint8_t b) {
  if (b == kUnlisten) return "UNL";
  if (b == kUntalk) return "UNT";
  // The range stops short of kUnlisten, which was tested above. The byte kListenAddressBase + 9
  // gives "LAD 9".
  if (b >= kListenAddressBase && b < kUnlisten)
    return "LAD " + std::to_string(b - kListenAddressBase);
  if (b >= kTalkAddressBase && b < kUntalk) return "TAD " + std::to_string(b - kTalkAddressBase);
  return "CMD " + hexByte(b);
}

}  // namespace

// Makes control bytes visible: "b" with a CR becomes "b<CR>", and a zero byte "<x00>".
std::string describeBytes(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (c == kCr) {
      out += "<CR>";
    } else if (c == kLf) {
      out += "<LF>";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      char text[8];
      std::snprintf(text, sizeof text, "<x%02X>", b);
      out += text;
    }
  }
  return out;
}

// A null device or an address outside 0 to 30 detaches. Either way the device starts unaddressed.
void GpibBus::attach(BusDevice* device, int address) {
  const bool valid = device != nullptr && address >= 0 && address <= kMaxAddress;
  device_ = valid ? device : nullptr;
  address_ = valid ? address : -1;
  listens_ = talks_ = false;
}

void GpibBus::checkExchangeEnded() {
  // A new exchange begins: what the last one left behind is a fault of the traffic.
  if (lineFeedDue_) fault("the byte after the reply's CR was not read");
  lineFeedDue_ = false;
  // The unfinished line is kept, and later data bytes add to it. partialNoted_ limits it to one
  // fault until a CR completes it.
  if (!line_.empty() && !partialNoted_) {
    fault("a line to the instrument went without its CR: \"" + describeBytes(line_) + "\"");
    partialNoted_ = true;
  }
}

void GpibBus::setAtn(bool on) {
  // Only the change from off to on starts a new exchange; setting ATN again while it is on checks
  // nothing.
  if (on && !atn_) checkExchangeEnded();
  atn_ = on;
}

void GpibBus::setIfc(bool on) {
  // Like ATN, this acts on the change only, so holding IFC on leaves one event in the record.
  if (on && !ifc_) {
    checkExchangeEnded();
    record(BusEvent::kIfc, 0);
    listens_ = talks_ = false;
  }
  ifc_ = on;
}

// Reports a run of refused bytes once, so a caller that keeps offering the same byte does not
// flood the faults. A byte that is accepted arms it again.
void GpibBus::noteRefused(const std::string& what) {
  if (refusalNoted_) return;
  fault(what);
  refusalNoted_ = true;
}

bool GpibBus::offer(uint8_t byte) {
  if (ifc_) return false;
  if (device_ == nullptr) {
    noteRefused("no device on the bus takes the byte " + hexByte(byte));
    return false;
  }
  if (atn_) {
    refusalNoted_ = false;
    record(BusEvent::kCommand, byte);
    if (byte == kUnlisten) {
      listens_ = false;
    } else if (byte == kUntalk) {
      talks_ = false;
    } else if (byte >= kListenAddressBase && byte < kUnlisten) {
      // Another device's listen address leaves this one listening, as a bus may have several
      // listeners.
      if (byte - kListenAddressBase == address_) listens_ = true;
    } else if (byte >= kTalkAddressBase && byte < kUntalk) {
      talks_ = byte - kTalkAddressBase == address_;  // another talker unaddresses this one
    } else {
      fault("unexpected command byte " + hexByte(byte));
    }
    return true;
  }
  if (!listens_) {
    noteRefused("the data byte " + hexByte(byte) + " has no listener");
    return false;
  }
  refusalNoted_ = false;
  record(BusEvent::kToDevice, byte);
  line_ += static_cast<char>(byte);
  if (byte == kCr) {
    // The device gets the line with its CR, stamped with the present time.
    device_->received(line_, now());
    line_.clear();
    partialNoted_ = false;
  }
  return true;
}

// A reply "5" ending in CR or in CR LF is queued the same way, with one LF after the CR.
void GpibBus::refill() {
  if (device_ == nullptr) return;
  for (char c : device_->takeDue(now())) {
    if (c == kLf) continue;  // the interface writes its own LF behind each CR
    out_ += c;
    if (c == kCr) out_ += kLf;
  }
}

bool GpibBus::take(uint8_t& byte) {
  // False means that no byte is to be had now; it is not recorded as a fault.
  if (atn_ || ifc_ || device_ == nullptr || !talks_) return false;
  refill();
  if (out_.empty()) return false;
  byte = static_cast<uint8_t>(out_.front());
  out_.erase(0, 1);
  record(BusEvent::kFromDevice, byte);
  if (byte == kCr) {
    // Holds until the LF behind this CR is read. If a new exchange starts first,
    // checkExchangeEnded() reports the unread byte.
    lineFeedDue_ = true;
  } else if (byte == kLf) {
    lineFeedDue_ = false;
  }
  return true;
}

double GpibBus::nextEventTime() {
  if (device_ == nullptr) return std::numeric_limits<double>::infinity();
  refill();
  // A queued byte is due at once, but only if the device is addressed to talk; otherwise the
  // device's own next time counts.
  if (talks_ && !out_.empty()) return now();
  return device_->nextDue();
}

void GpibBus::record(BusEvent::Kind kind, uint8_t byte) {
  if (recording_) events_.push_back({kind, byte});
}

void GpibBus::fault(std::string text) {
  // Past kKeptFaults texts only the number grows, so a long faulty run cannot fill the memory.
  if (faults_.size() < kKeptFaults) {
    faults_.push_back(std::move(text));
  } else {
    ++faultsNotKept_;
  }
}

std::vector<std::string> GpibBus::transcript() const {
  std::vector<std::string> lines;
  BusEvent::Kind lastKind = BusEvent::kIfc;
  for (const BusEvent& e : events_) {
    const bool data = e.kind == BusEvent::kToDevice || e.kind == BusEvent::kFromDevice;
    // Successive data bytes in one direction share a line: 'b' and CR to the device give ">
    // b<CR>". A command or IFC between them starts a new line.
    if (data && !lines.empty() && lastKind == e.kind) {
      lines.back() += describeBytes(std::string(1, static_cast<char>(e.byte)));
    } else if (data) {
      lines.push_back((e.kind == BusEvent::kToDevice ? "> " : "< ") +
                      describeBytes(std::string(1, static_cast<char>(e.byte))));
    } else if (e.kind == BusEvent::kIfc) {
      lines.push_back("IFC");
    } else {
      lines.push_back(commandName(e.byte));
    }
    lastKind = e.kind;
  }
  return lines;
}

// Empties the record only; addressing, the unfinished line and queued replies stay as they are.
void GpibBus::clearRecord() {
  events_.clear();
  faults_.clear();
  faultsNotKept_ = 0;
}

}  // namespace px::gpib
