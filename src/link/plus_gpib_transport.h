// GPIB through a controller that speaks the "++" command set (PX730_GPIB=plus:DEVICE or
// plus:tcp:HOST:PORT) for selectors 2, 3 and 5, on a USB serial device or a TCP port. The
// controller is asked for its version and set up once: controller mode, the lock-in's
// address, no read after write, CR as the end of each command sent to the instrument, EOI
// with its last byte, no end-of-transmission character, and a read time-out of its own as
// long as the reply bound allows (at most the 3 s it takes). After that the program sends
// only the commands (their reserved bytes escaped) and "++read eoi" for each reply.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "link/transport.h"
#include "platform/device_waiter.h"
#include "platform/devices/byte_line.h"

namespace px {

struct ReplyBuffer;

// The data bytes of a command as the controller must be given them: CR, LF, ESC and '+'
// each preceded by an ESC.
std::string escapedForPlusController(std::string_view data);

class PlusGpibTransport : public Transport {
 public:
  // How long the controller has to answer "++ver" when the line is opened.
  static constexpr double kVersionAnswerSeconds = 2.0;
  // The longest read time-out a controller takes.
  static constexpr int kLongestControllerReadMs = 3000;
  // Past the controller's own read time-out, this much more without a byte means that its
  // read has ended: a reply bound longer than that read asks again.
  static constexpr double kControllerSlackSeconds = 0.1;

  // device: a serial device or "tcp:HOST:PORT"; address: the lock-in's primary address.
  PlusGpibTransport(std::string device, int address, int timeoutMs, DeviceWaiter& waiter,
                    ReplyBuffer& reply);

  // Opens the line, asks for the version and sets the controller up. False with a reason
  // naming the device: "GPIB through the \"++\" controller on /dev/ttyUSB0: cannot open ...",
  // "... does not answer ++ver within 2 s".
  bool open(std::string& error) override;
  LinkOutcome sendLine(std::string_view command, std::string& sent) override;
  LinkOutcome readLine(std::string& received) override;

  // The controller's read time-out that open set, in ms.
  int controllerReadMs() const { return controllerReadMs_; }
  const std::string& version() const { return version_; }

 private:
  std::string name() const;

  std::string device_;
  int address_;
  int timeoutMs_;
  int controllerReadMs_;
  DeviceWaiter& waiter_;
  ReplyBuffer& reply_;
  std::unique_ptr<ByteLine> line_;
  std::string version_;
};

}  // namespace px
