// The "++" controller in front of the simulated LA320: the host's lines, the controller's
// settings and answers, and the reads that pass the instrument's bytes on.
#include "sim/plus_controller.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/event_log.h"

namespace px::sim {

namespace {

constexpr char kEscape = 0x1B;

// Unlike from_chars alone, this writes value only when the whole text is a number in range, so a
// failed parse keeps the old setting.
bool parseNumber(std::string_view text, int low, int high, int& value) {
  int v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

PlusController::PlusController(LineServer& instrument, int instrumentAddress, Log log)
    : instrument_(instrument), instrumentAddress_(instrumentAddress), log_(std::move(log)) {}

// The parsing state lives in members, so a line, an escape or a CR LF pair may be split between
// two calls. Lines are only queued here; advance runs them once all the bytes are in.
void PlusController::received(std::string_view bytes, double now) {
  auto endLine = [&] {
    // An empty line is queued as well, as data: it still sends the end-of-string bytes and can
    // start an automatic read.
    inbox_.push_back(Line{leadingPluses_ == 2, partial_});
    partial_.clear();
    leadingPluses_ = 0;
    startsOtherwise_ = false;
  };
  auto keep = [&](char c, bool wasEscaped) {
    // Only the first two characters decide whether the line is a command. An escaped plus sets
    // startsOtherwise_, so ESC + + stays data although its text also begins with "++".
    if (partial_.size() < 2) {
      if (!wasEscaped && c == '+' && !startsOtherwise_) {
        ++leadingPluses_;
      } else {
        startsOtherwise_ = true;
      }
    }
    if (partial_.size() < LineServer::kMaxLineLength) partial_ += c;
  };
  for (char c : bytes) {
    if (escaped_) {
      escaped_ = false;
      afterCr_ = false;
      keep(c, true);
    } else if (c == kEscape) {
      escaped_ = true;
    } else if (c == '\n' && afterCr_) {
      afterCr_ = false;  // the LF of a CR LF pair
    } else if (c == '\r' || c == '\n') {
      endLine();
      // Only a CR arms the pairing, so LF LF ends two lines while CR LF ends one.
      afterCr_ = c == '\r';
    } else {
      afterCr_ = false;
      keep(c, false);
    }
  }
  advance(now);
}

// Runs until it has to wait for a read or the inbox is empty. The read comes first in each round
// because the line just run may have started one, and the next line must not overtake it.
void PlusController::advance(double now) {
  for (;;) {
    if (reading_ && !continueRead(now)) return;
    if (inbox_.empty()) return;
    const Line line = inbox_.front();
    inbox_.pop_front();
    if (line.command) {
      runCommand(line.text, now);
    } else {
      sendData(line.text, now);
    }
  }
}

void PlusController::runCommand(const std::string& line, double now) {
  if (log_) log_(now, "controller " + EventLog::quoted(line));
  // Safe to cut two characters, as a line is marked as a command only after two leading pluses.
  std::string_view rest = std::string_view(line).substr(2);
  const size_t blank = rest.find(' ');
  std::string name(rest.substr(0, blank));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string_view arg = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
  while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
  while (!arg.empty() && arg.back() == ' ') arg.remove_suffix(1);

  // A setting: with a value in range, it is set; without one, its value is the answer.
  auto setting = [&](int& value, int low, int high) {
    if (arg.empty()) {
      answer(std::to_string(value));
    } else {
      // The result is ignored on purpose: "++addr 31" leaves the address as it was and sends no
      // answer.
      parseNumber(arg, low, high, value);
    }
  };
  auto flag = [&](bool& value) {
    int v = value ? 1 : 0;
    setting(v, 0, 1);
    value = v != 0;
  };
  if (name == "ver") {
    answer(kVersion);
  } else if (name == "mode") {
    flag(controller_);
  } else if (name == "addr") {
    setting(address_, 0, 30);
  } else if (name == "auto") {
    flag(auto_);
  } else if (name == "eos") {
    setting(eos_, 0, 3);
  } else if (name == "eoi") {
    flag(eoi_);
  } else if (name == "eot_enable") {
    flag(eotEnable_);
  } else if (name == "eot_char") {
    // Going through unsigned char makes a character such as 200 read back as 200, not as a
    // negative number.
    int c = static_cast<unsigned char>(eotChar_);
    setting(c, 0, 255);
    eotChar_ = static_cast<char>(c);
  } else if (name == "read_tmo_ms") {
    setting(readTimeoutMs_, 1, 3000);
  } else if (name == "read") {
    int byte = 0;
    if (arg == "eoi") {
      startRead(Read::kEoi, 0, now);
    } else if (!arg.empty() && parseNumber(arg, 0, 255, byte)) {
      // An argument that is neither "eoi" nor a number from 0 to 255, such as 300, falls through
      // to a read until the time-out.
      startRead(Read::kByte, static_cast<char>(byte), now);
    } else {
      startRead(Read::kTimeout, 0, now);
    }
  }
  // ++ifc, ++clr, ++loc, ++rst, ++savecfg and anything else: nothing to do here.
}

void PlusController::sendData(const std::string& data, double now) {
  if (!controller_) {
    if (log_) log_(now, "not the controller: dropped " + EventLog::quoted(data));
    return;
  }
  static const char* const kEnds[] = {"\r\n", "\r", "\n", ""};
  // The index stays within the table because ++eos accepts only 0 to 3.
  const std::string bytes = data + kEnds[eos_];
  if (listenerThere()) {
    instrument_.received(bytes, now);
  } else if (log_) {
    log_(now, "no listener at " + std::to_string(address_) + " for " + EventLog::quoted(bytes));
  }
  // Starts even when no device is at the address; that read then simply runs into its time-out.
  if (auto_) startRead(Read::kEoi, 0, now);
}

void PlusController::startRead(Read::Until until, char byte, double now) {
  reading_ = true;
  read_ = Read{until, byte, now};
}

bool PlusController::continueRead(double now) {
  for (;;) {
    const double giveUp = read_.last + readTimeoutMs_ / 1000.0;
    double next = std::numeric_limits<double>::infinity();
    if (listenerThere()) next = lfDue_ ? read_.last : instrument_.nextDue();
    // The byte's due time is compared with giveUp, not the time of the call, so a late call gives
    // the same result as a prompt one: a byte due after the time-out stays with the instrument.
    if (next <= now && next <= giveUp) {
      // Bytes left over from before may have been due before this read began; the max keeps
      // read_.last from moving backwards.
      const double at = std::max(next, read_.last);
      char b = '\n';
      bool eoi = false;
      if (lfDue_) {
        lfDue_ = false;
        eoi = true;
      } else {
        const std::string one = instrument_.takeDue(next, 1);
        if (one.empty()) return false;
        b = one[0];
        // The LF is owed across reads: "++read 13" ends on the CR, and the next read begins with
        // the LF.
        lfDue_ = b == '\r';
      }
      hostOut_ += b;
      read_.last = at;
      if (eoi && eotEnable_) hostOut_ += eotChar_;
      if ((read_.until == Read::kEoi && eoi) || (read_.until == Read::kByte && b == read_.byte)) {
        reading_ = false;
        return true;
      }
      continue;
    }
    if (giveUp <= now) {
      reading_ = false;  // no byte for the read's time-out: it ends with what it had
      return true;
    }
    return false;
  }
}

std::string PlusController::takeDue(double now) {
  advance(now);
  std::string out;
  out.swap(hostOut_);
  return out;
}

double PlusController::nextDue() const {
  // Zero stands for "already due", so the caller does not sleep while output or lines are ready.
  if (!hostOut_.empty()) return 0;
  if (reading_) {
    // The time-out counts as an event even though it brings no byte: the caller must wake then, so
    // that the read ends and the waiting lines run.
    const double giveUp = read_.last + readTimeoutMs_ / 1000.0;
    if (!listenerThere()) return giveUp;
    return std::min(giveUp, lfDue_ ? read_.last : instrument_.nextDue());
  }
  return inbox_.empty() ? std::numeric_limits<double>::infinity() : 0;
}

size_t PlusController::queuedBytes() const {
  return hostOut_.size() + instrument_.queuedBytes();
}

// Clears the traffic under way, here and in the instrument, but not the settings: address, mode
// and the rest carry over to the next host.
void PlusController::reset() {
  partial_.clear();
  escaped_ = afterCr_ = startsOtherwise_ = false;
  leadingPluses_ = 0;
  inbox_.clear();
  hostOut_.clear();
  reading_ = lfDue_ = false;
  instrument_.reset();
}

}  // namespace px::sim
