// The RS-232 transport over whatever bytes the line brings: a command goes out as its
// characters before the "$", blanks left out, and a CR; each reply is read to its CR into the
// reply buffer, cut at the buffer's 127 characters with the rest of it up to the CR dropped,
// blanks written from its end up to the 14th character and nothing behind that touched; the
// bytes after the last CR, when the line ends, are a lost line, never a reply. The line is
// one end of a socket pair that the transport takes in place of the device.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/program.h"
#include "fuzz_support.h"
#include "link/serial_transport.h"
#include "platform/device_waiter.h"

namespace {

using px::LinkOutcome;

// Waits that never sleep: every byte of the line is there before the transport reads, so a
// line is ready now or never (its far end closed: ready, for the read to find the end).
class NoWait : public px::DeviceWaiter {
 public:
  double realNow() const override { return 0; }
  bool waitForDevice(int fd, Direction direction, double) override {
    pollfd watch{fd, static_cast<short>(direction == Direction::kRead ? POLLIN : POLLOUT), 0};
    return ::poll(&watch, 1, 0) > 0;
  }
  double now() const override { return 0; }
  void sleepFor(double) override {}
};

std::string framed(std::string_view command) {
  std::string out;
  for (char c : command.substr(0, command.find('$'))) {
    if (c != ' ') out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  px::fuzz::Bytes in(data, size);
  const std::string_view command = in.text(in.byte() % 48);
  const std::string_view line = in.rest();
  if (line.size() > 60000) return 0;  // more than the socket holds before anyone reads

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) px::fuzz::fail("socketpair");
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  const int far = ends[1];
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = write(far, line.data() + done, line.size() - done);
    if (n <= 0) px::fuzz::fail("cannot fill the line");
    done += static_cast<size_t>(n);
  }

  NoWait waiter;
  px::ReplyBuffer reply;
  std::array<char, px::ReplyBuffer::kSize> expected;
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('A' + i % 26);
  reply.text = expected;
  px::SerialTransport transport(1, "/dev/fuzz", 500, waiter, reply);
  transport.adoptLine(ends[0]);

  // The command on the wire.
  std::string sent;
  FUZZ_REQUIRE(transport.sendLine(command, sent) == LinkOutcome::kDone, "the command was not sent");
  FUZZ_REQUIRE(sent == framed(command), "the log shows " + px::fuzz::shown(sent) +
                                            " for the command " + px::fuzz::shown(command));
  shutdown(far, SHUT_WR);  // the line brings nothing more
  fcntl(far, F_SETFL, fcntl(far, F_GETFL) | O_NONBLOCK);
  std::string wire;
  char chunk[256];
  for (ssize_t n; (n = read(far, chunk, sizeof chunk)) > 0;)
    wire.append(chunk, static_cast<size_t>(n));
  FUZZ_REQUIRE(wire == sent + "\r", "the wire carries " + px::fuzz::shown(wire) +
                                        " for the command " + px::fuzz::shown(command));

  // The replies, one to each CR.
  size_t at = 0;
  for (;;) {
    std::string received;
    const LinkOutcome outcome = transport.readLine(received);
    const size_t cr = line.find('\r', at);
    if (cr == std::string_view::npos) {
      FUZZ_REQUIRE(
          outcome == LinkOutcome::kLineGone,
          "the bytes after the last CR were taken for a reply " + px::fuzz::shown(received));
      break;
    }
    FUZZ_REQUIRE(outcome == LinkOutcome::kDone, "a reply ended by its CR was not read");
    const std::string_view whole = line.substr(at, cr - at);
    const size_t stored = std::min(whole.size(), expected.size());
    FUZZ_REQUIRE(
        received == whole.substr(0, stored),
        "the reply " + px::fuzz::shown(whole) + " was received as " + px::fuzz::shown(received));
    std::copy_n(whole.begin(), stored, expected.begin());
    std::fill(expected.begin() + static_cast<std::ptrdiff_t>(stored),
              expected.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(stored, 14)), ' ');
    FUZZ_REQUIRE(reply.text == expected,
                 "the reply " + px::fuzz::shown(whole) + " left the buffer as " +
                     px::fuzz::shown(std::string_view(reply.text.data(), reply.text.size())));
    at = cr + 1;
  }
  close(far);
  return 0;
}
