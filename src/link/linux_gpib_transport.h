// GPIB through the linux-gpib library (PX730_GPIB=linux-gpib[:BOARD]) for selectors 2, 3
// and 5: the lock-in is a device at its primary address on the board; each command goes out
// with ibwrt (its CR, EOI on the last byte), each reply comes in with ibrd, read to its CR
// and the byte after it, into the reply buffer as on the cards. The library waits on its own
// inside each call, so every call is bounded by a short time-out of its own and repeated
// until the reply bound runs out, and the ticks due go out between two calls.
#pragma once

#include <string>
#include <string_view>

#include "link/transport.h"
#include "platform/device_waiter.h"
#include "platform/devices/gpib_library.h"

namespace px {

struct ReplyBuffer;

class LinuxGpibTransport : public Transport {
 public:
  // Each library call waits at most this long (the library's T30ms) before the program gets
  // a turn again.
  static constexpr int kCallTimeout = gpib488::kT30ms;
  static constexpr long kReadBlock = 128;

  // libraryPath: the library to load; board: the board index; address: the lock-in's
  // primary address.
  LinuxGpibTransport(std::string libraryPath, int board, int address, int timeoutMs,
                     DeviceWaiter& waiter, ReplyBuffer& reply);
  ~LinuxGpibTransport() override;

  // Loads the library, opens the device and checks that it listens. False with a reason:
  // "GPIB through linux-gpib: cannot load libgpib.so.0: ...", "... board 1 does not answer:
  // ibsta ERR, iberr ENEB (no such GPIB board)", "... no instrument listens at address 8 on
  // board 0".
  bool open(std::string& error) override;
  LinkOutcome sendLine(std::string_view command, std::string& sent) override;
  LinkOutcome readLine(std::string& received) override;

 private:
  std::string failure(const std::string& what) const;

  std::string libraryPath_;
  int board_;
  int address_;
  int timeoutMs_;
  DeviceWaiter& waiter_;
  ReplyBuffer& reply_;
  GpibLibrary library_;
  int ud_ = -1;
};

}  // namespace px
