// The serial device behind COM1 / COM2, through termios. What the original did to the 8250
// (BIOS initialisation, divisor 6 for 19200 baud, line control 8N2, modem control DTR, RTS,
// then one read of the line status and the data register to clear what was pending) is
// done here with the terminal settings, the modem-control ioctl and an input flush.
#include "platform/devices/serial_port.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace px {

std::string comDevicePath(int port) {
  const char* name = port == 1 ? "PX730_COM1" : "PX730_COM2";
  const char* value = std::getenv(name);
  if (value != nullptr && *value != '\0') return value;
  return port == 1 ? "/dev/ttyS0" : "/dev/ttyS1";
}

bool applyLineSettings(int fd, LineInput input) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  if (input == LineInput::kReplyLines) {
    // The line discipline gathers each reply up to its CR (or an LF) and wakes the reader
    // once for it, not once for each character, while nothing else of the bytes changes:
    // no echo, no signals, no editing characters (each is disabled), no CR translation.
    t.c_lflag |= ICANON;
    for (int c : {VEOF, VEOL2, VERASE, VKILL, VWERASE, VREPRINT, VLNEXT, VDISCARD, VINTR, VQUIT,
                  VSUSP, VSTART, VSTOP}) {
      t.c_cc[c] = _POSIX_VDISABLE;
    }
    t.c_cc[VEOL] = '\r';
  }
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  t.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, B19200);
  cfsetospeed(&t, B19200);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

void dropLineBytes(int fd) {
  tcflush(fd, TCIOFLUSH);
}

int openPseudoTerminal(std::string& slavePath, std::string& error) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    return -1;
  }
  char name[PATH_MAX];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name)) {
    error = std::string("cannot set up the pseudo-terminal: ") + std::strerror(errno);
    ::close(master);
    return -1;
  }
  slavePath = name;
  // The other side is set raw here, so the line is raw even before its user sets it up.
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0 || !applyLineSettings(slave)) {
    error = "cannot set up " + slavePath + ": " + std::strerror(errno);
    if (slave >= 0) ::close(slave);
    ::close(master);
    return -1;
  }
  ::close(slave);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

int openLineDevice(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  if (!isatty(fd) || !applyLineSettings(fd)) {
    error = path + " is not a serial line";
    ::close(fd);
    return -1;
  }
  tcflush(fd, TCIOFLUSH);
  return fd;
}

bool SerialPort::open(const std::string& path, std::string& error) {
  close();
  path_ = path;
  failure_ = OpenFailure::kNone;
  auto fail = [&](OpenFailure why, const std::string& reason) {
    failure_ = why;
    error = reason;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  };

  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const int e = errno;
    const std::string head = "cannot open " + path + ": ";
    switch (e) {
      case ENOENT:
      case ENODEV:
      case ENXIO:
        return fail(OpenFailure::kMissing, head + std::strerror(e));
      case EACCES:
      case EPERM:
        return fail(OpenFailure::kPermission,
                    head + std::strerror(e) +
                        "; add the user to the dialout group (sudo usermod -aG dialout $USER)"
                        " and log in again");
      case EBUSY:
        return fail(OpenFailure::kBusy, head + "the device is busy (another program is using it)");
      default:
        return fail(OpenFailure::kOther, head + std::strerror(e));
    }
  }
  if (!isatty(fd_)) {
    return fail(OpenFailure::kNotSerial, "cannot use " + path + ": it is not a serial device");
  }
  // Another program that holds the device (a terminal program, a second PX730) shows up as
  // a lock we cannot take; exclusive mode then keeps later opens away from it.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return fail(OpenFailure::kBusy,
                  "cannot open " + path + ": the device is busy (another program is using it)");
    }
  }
  ioctl(fd_, TIOCEXCL);
  if (!applyLineSettings(fd_, LineInput::kReplyLines)) {
    const int e = errno;
    ioctl(fd_, TIOCNXCL);
    return fail(OpenFailure::kOther,
                "cannot set up " + path + " for 19200 baud 8N2: " + std::strerror(e));
  }
  // DTR and RTS on. A pseudo-terminal has no modem lines and refuses this; that is harmless.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ioctl(fd_, TIOCMBIS, &lines);
  // Whatever arrived before we took the line is not a reply to us.
  tcflush(fd_, TCIFLUSH);
  return true;
}

void SerialPort::adopt(int fd, const std::string& name) {
  close();
  fd_ = fd;
  path_ = name;
  failure_ = OpenFailure::kNone;
  dropHeldBytes();
}

void SerialPort::close() {
  if (fd_ < 0) return;
  ioctl(fd_, TIOCNXCL);  // the device stays open elsewhere (la320sim's terminal, say)
  ::close(fd_);
  fd_ = -1;
  dropHeldBytes();
}

ssize_t SerialPort::receiveSome(char* into, size_t size) {
  return ::read(fd_, into, size);
}

ssize_t SerialPort::sendSome(const char* bytes, size_t size) {
  return ::write(fd_, bytes, size);
}

}  // namespace px
