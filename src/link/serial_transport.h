// The RS-232 transport (COM1 for selector 1, COM2 for 6 and every selector outside 1..6):
// the command goes out framed and ended by a CR, the reply is read up to its CR into
// replyBuffer and blanked up to the 14th character. Each send and each whole reply has one
// time bound; when it runs out, or the line goes away, the link is lost.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "link/transport.h"
#include "platform/serial_port.h"

namespace px {

class Platform;
struct ReplyBuffer;

constexpr int kDefaultReplyTimeoutMs = 500;
// The time bound for a reply (and for a send) in ms: a whole number above 0, else the
// default. text is PX730_REPLY_TIMEOUT_MS's value, or null when it is not set.
int replyTimeoutMsFrom(const char* text);
int replyTimeoutMs();  // from the environment

class SerialTransport : public Transport {
 public:
  // A reply shorter than this is followed by blanks up to here; characters behind it are
  // left as they were.
  static constexpr size_t kReplyField = 14;
  enum class Outcome { kDone, kTimedOut, kLineGone };

  // port 1 (COM1) or 2 (COM2).
  SerialTransport(int port, std::string devicePath, int timeoutMs);

  int port() const { return port_; }
  const std::string& devicePath() const { return devicePath_; }
  int timeoutMs() const { return timeoutMs_; }

  // False with "RS-232 on COM1: cannot open ..." when the device cannot be had.
  bool open(Program& p, std::string& error) override;
  // Both call LinkLost when their step does not complete.
  std::string sendLine(Program& p, std::string_view command) override;
  std::string readLine(Program& p) override;

  // The steps themselves, with their outcome. sent: the characters that went out (no CR);
  // received: the reply as stored (no CR, at most the buffer's size).
  bool openDevice(std::string& error);
  Outcome send(Platform& platform, std::string_view command, std::string& sent);
  Outcome read(Platform& platform, ReplyBuffer& reply, std::string& received);

 private:
  int port_;
  std::string devicePath_;
  int timeoutMs_;
  SerialPort line_;
};

// The serial transport for port 1 or 2, with its device (comDevicePath) and time bound
// (replyTimeoutMs) from the environment.
std::unique_ptr<Transport> makeSerialTransport(int port);

}  // namespace px
