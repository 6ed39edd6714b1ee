// The serial port on a pseudo-terminal: the line settings it leaves, the input it drops at
// open, the opens it refuses (and how it says why), its hold on the device, and a line that
// goes away under it.
#include "platform/devices/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace px {
namespace {

// A bare pseudo-terminal pair; the port opens the device by its name.
struct Pty {
  int master = -1, slave = -1;
  std::string path;
  Pty() {
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  void closeMaster() {
    ::close(master);
    master = -1;
  }
};

TEST(SerialPort, SetsTheLineTo19200Baud8DataBitsNoParity2StopBitsAndRepliesByTheLine) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  SerialPort port;
  std::string error;
  ASSERT_TRUE(port.open(pty.path, error)) << error;

  termios t{};
  ASSERT_EQ(tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(t.c_cflag & CSTOPB) << "2 stop bits";
  EXPECT_FALSE(t.c_cflag & PARENB) << "no parity";
  EXPECT_FALSE(t.c_cflag & CRTSCTS) << "no hardware flow control";
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF)) << "no software flow control";
  EXPECT_TRUE(t.c_cflag & CLOCAL);
  EXPECT_TRUE(t.c_cflag & CREAD);
  // A CR arrives as a CR, nothing is echoed or turned into a signal; the line discipline
  // hands received bytes over a line (up to a CR or an LF) at a time, with no editing
  // character left.
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_EQ(t.c_cc[VEOL], '\r');
  for (int c : {VEOF, VEOL2, VERASE, VKILL, VWERASE, VREPRINT, VLNEXT, VINTR, VQUIT, VSUSP})
    EXPECT_EQ(t.c_cc[c], _POSIX_VDISABLE) << "control character " << c;
  EXPECT_FALSE(t.c_lflag & (ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(t.c_iflag & (ICRNL | IGNCR | INLCR | ISTRIP));
  EXPECT_FALSE(t.c_oflag & OPOST);
  EXPECT_TRUE(fcntl(port.fd(), F_GETFL) & O_NONBLOCK);
}

TEST(SerialPort, DropsWhatArrivedBeforeTheOpenAndPassesBytesUnchangedAfterIt) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  termios raw{};
  tcgetattr(pty.slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(pty.slave, TCSANOW, &raw);
  ASSERT_EQ(::write(pty.master, "5.503\r", 6), 6);
  usleep(20000);

  SerialPort port;
  std::string error;
  ASSERT_TRUE(port.open(pty.path, error)) << error;
  char c = 0;
  EXPECT_EQ(port.readByte(c), SerialPort::Io::kWouldBlock) << "the stale reply is gone";

  // Every byte comes through unchanged, the terminal's editing and signal characters too,
  // a line at a time: what follows the last line end waits for its own.
  const std::string lines = std::string("1.2\r\n", 5) + '\0' + "\xff\x7f\x15\x04\x03\x1a\x11\r";
  const std::string tail = "9.8";
  const std::string bytes = lines + tail;
  ASSERT_EQ(::write(pty.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  usleep(20000);
  std::string got;
  while (port.readByte(c) == SerialPort::Io::kDone) got += c;
  EXPECT_EQ(got, lines);
  ASSERT_EQ(::write(pty.master, "\r", 1), 1);
  usleep(20000);
  got.clear();
  while (port.readByte(c) == SerialPort::Io::kDone) got += c;
  EXPECT_EQ(got, tail + "\r");

  size_t written = 0;
  EXPECT_EQ(port.write("w0;j13\r", written), SerialPort::Io::kDone);
  EXPECT_EQ(written, 7u);
  usleep(20000);
  char out[16] = {};
  EXPECT_EQ(::read(pty.master, out, sizeof out), 7);
  EXPECT_EQ(std::string(out, 7), "w0;j13\r");
}

// Given a device that cannot be had, When the port opens it, Then it fails with a reason
// that names the device.
struct RefusedOpen {
  const char* what;
  SerialPort::OpenFailure failure;
  const char* reason;
};

class SerialPortRefuses : public ::testing::TestWithParam<RefusedOpen> {};

TEST_P(SerialPortRefuses, WithAReasonNamingTheDevice) {
  testing::TempFolder folder("serial_port");
  const std::string what = GetParam().what;
  std::string path;
  if (what == "missing") {
    path = (folder / "ttyUSB9").string();
  } else if (what == "plain file") {
    path = (folder / "not-a-tty").string();
    folder.write("not-a-tty", "x");
  } else {
    path = folder.path().string();  // a folder
  }
  SerialPort port;
  std::string error;
  EXPECT_FALSE(port.open(path, error));
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.lastFailure(), GetParam().failure);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SerialPortRefuses,
    ::testing::Values(
        RefusedOpen{"missing", SerialPort::OpenFailure::kMissing, "No such file or directory"},
        RefusedOpen{"plain file", SerialPort::OpenFailure::kNotSerial, "not a serial device"},
        RefusedOpen{"folder", SerialPort::OpenFailure::kOther, "cannot open"}));

TEST(SerialPort, ADeviceAnotherProgramHoldsIsBusyAndAnOpenPortHoldsItsDevice) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  std::string error;
  {
    // A terminal program that locked the device.
    ASSERT_EQ(flock(pty.slave, LOCK_EX | LOCK_NB), 0);
    SerialPort port;
    EXPECT_FALSE(port.open(pty.path, error));
    EXPECT_EQ(port.lastFailure(), SerialPort::OpenFailure::kBusy);
    EXPECT_NE(error.find(pty.path + ": the device is busy"), std::string::npos) << error;
    flock(pty.slave, LOCK_UN);
  }
  SerialPort first;
  ASSERT_TRUE(first.open(pty.path, error)) << error;
  SerialPort second;
  EXPECT_FALSE(second.open(pty.path, error)) << "a second PX730 on the same line";
  EXPECT_EQ(second.lastFailure(), SerialPort::OpenFailure::kBusy);
  // Closed, the device is free again.
  first.close();
  EXPECT_TRUE(second.open(pty.path, error)) << error;
}

TEST(SerialPort, ALineThatGoesAwayIsGoneForReadingAndWriting) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty());
  SerialPort port;
  std::string error;
  ASSERT_TRUE(port.open(pty.path, error)) << error;
  // The test's own descriptor of the device would keep the line up.
  ::close(pty.slave);
  pty.slave = -1;
  pty.closeMaster();
  char c = 0;
  EXPECT_EQ(port.readByte(c), SerialPort::Io::kGone);
  size_t written = 0;
  EXPECT_EQ(port.write("q\r", written), SerialPort::Io::kGone);
}

struct DeviceChoice {
  int port;
  const char* setting;  // null: the variable is not set
  const char* path;
};

class ComDevicePath : public ::testing::TestWithParam<DeviceChoice> {};

TEST_P(ComDevicePath, ComesFromTheEnvironmentOrTheDefault) {
  const DeviceChoice& c = GetParam();
  const char* name = c.port == 1 ? "PX730_COM1" : "PX730_COM2";
  if (c.setting) {
    setenv(name, c.setting, 1);
  } else {
    unsetenv(name);
  }
  EXPECT_EQ(comDevicePath(c.port), c.path);
  unsetenv(name);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComDevicePath,
                         ::testing::Values(DeviceChoice{1, nullptr, "/dev/ttyS0"},
                                           DeviceChoice{2, nullptr, "/dev/ttyS1"},
                                           DeviceChoice{1, "", "/dev/ttyS0"},
                                           DeviceChoice{1, "/dev/ttyUSB0", "/dev/ttyUSB0"},
                                           DeviceChoice{2, "/tmp/lockin", "/tmp/lockin"}));

}  // namespace
}  // namespace px
