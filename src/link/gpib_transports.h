// The GPIB transports: selector 2 (a National Instruments card), 3 (a Capital Equipment
// card with a TMS 9914A) and 5 (a Capital Equipment card with a uPD7210). Each drives its
// card's controller chip register by register, as the original drove the hardware, and
// polls the chip's status for every byte. Where the original counted status polls, each
// wait here has a time bound (the reply time-out): while the chip is not ready the wait
// yields to the platform, sleeping until the bus may change, so ticks go on and the CPU
// rests; when the time runs out the link is lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "link/transport.h"
#include "platform/gpib/gpib_card.h"

namespace px {

struct LinkConfig;

// The card a configuration names for a GPIB transport: National Instruments type 0 (PC2),
// 1 (PC2A) or any other type (PC3) at niPortBase; the Capital Equipment 7210 card at
// cecPortBase with its ROM at cardSegment; the 9914 card at cardSegment.
gpib::CardPlacement cardPlacementFor(TransportKind kind, const LinkConfig& link);
// The lock-in's GPIB address from the configuration's listen address (20h + address), or
// -1 when that is no GPIB listen address.
int lockinAddressOf(const LinkConfig& link);

class GpibTransport : public Transport {
 public:
  // kTimedOut: a wait for the chip ran out, or the talker sent kMaxReplyBytes without a CR.
  enum class Outcome { kDone, kTimedOut };
  static constexpr size_t kBlanksBehindReply = 10;
  // A talker that sends this many bytes without a CR has lost the line.
  static constexpr size_t kMaxReplyBytes = 4096;

  // The uPD7210 register set in use: register n at port base + n * stride.
  struct RegisterSet {
    int32_t base;
    int32_t stride;
  };

  // kind: kNiGpib, kCec9914 or kCec7210. card: the card to drive, which the caller owns;
  // null, and the open installs the card the configuration names, with the simulated LA320
  // on its bus at the configured address.
  GpibTransport(TransportKind kind, int timeoutMs, gpib::GpibCard* card = nullptr);
  ~GpibTransport() override;

  bool open(Program& p, std::string& error) override;
  // Both call LinkLost when a wait runs out.
  std::string sendLine(Program& p, std::string_view command) override;
  std::string readLine(Program& p) override;

  // The steps themselves, with their outcome. sent: the characters that went out (no CR);
  // received: the reply as received (no CR), of which the buffer holds what fits.
  Outcome send(Program& p, std::string_view command, std::string& sent);
  Outcome read(Program& p, std::string& received);

  TransportKind kind() const { return kind_; }
  int timeoutMs() const { return timeoutMs_; }
  RegisterSet registerSet() const { return registers_; }
  gpib::GpibCard& card() { return *card_; }

 private:
  struct Emulation;

  // Polls ready() until it holds; false when the time bound passed first.
  bool waitFor(Program& p, const std::function<bool()>& ready);
  // Receives bytes up to the CR into replyBuffer, then the byte after it, and blanks behind.
  Outcome receiveReply(Program& p, const std::function<bool(uint8_t&)>& receiveByte,
                       std::string& received);

  // uPD7210 cards (selectors 2 and 5).
  void openNationalInstruments(Program& p);
  void openCec7210(Program& p);
  void outUpd(int reg, uint8_t value);
  uint8_t inUpd(int reg);
  Outcome sendUpd7210(Program& p, std::string_view chars);
  Outcome readUpd7210(Program& p, std::string& received);

  // The TMS 9914A card (selector 3).
  void openCec9914(Program& p);
  void writeTms(int reg, uint8_t value);
  uint8_t readTms(int reg);
  bool sendByteTms(Program& p, uint8_t byte);
  Outcome sendTms9914(Program& p, std::string_view chars);
  Outcome readTms9914(Program& p, std::string& received);

  TransportKind kind_;
  int timeoutMs_;
  gpib::GpibCard* card_;
  std::unique_ptr<Emulation> emulation_;
  // Before any open the set is the PC2A layout; the Capital Equipment 7210 card starts
  // from its own default.
  RegisterSet registers_;
  uint32_t cardSegment_ = 0;
};

// The GPIB transport for the kind, with the reply time-out from the environment.
std::unique_ptr<Transport> makeGpibTransport(TransportKind kind);

}  // namespace px
