// la320sim as px730 meets it: a link in a folder that opens as a raw serial line and
// answers, keeps answering when the line is closed and opened again, paces its characters,
// writes its log, sleeps while nobody is connected, stops taking commands while its replies
// go unread, ends on SIGTERM and SIGINT removing the link, and refuses a bad command line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/la320sim_process.h"
#include "support/run_program.h"

namespace px {
namespace {

using px::testing::RunResult;
using px::testing::TempFolder;
using Clock = std::chrono::steady_clock;

const std::string kSim = std::string(PX730_BIN_DIR) + "/la320sim";

// A running la320sim on a link in its own folder; killed (SIGKILL) if the test leaves it.
class Simulator {
 public:
  // On a link "com1" in the folder, or (device = true) on the device the arguments name.
  Simulator(const TempFolder& folder, std::vector<std::string> extra, bool device = false)
      : folder_(folder) {
    link_ = (folder / "com1").string();
    std::vector<std::string> args = {kSim};
    if (!device) args.insert(args.end(), {"--link", link_});
    args.insert(args.end(), extra.begin(), extra.end());
    const std::string out = (folder / "sim.out").string();
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kSim.c_str(), argv.data());
      _exit(127);
    }
    // It says so once it serves (and the link is there).
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (output().find("serving on") == std::string::npos && Clock::now() < limit) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Simulator() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Sends the signal and waits for the exit status (-1 when it did not exit normally).
  int stop(int signal) {
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // User and system CPU time the process has used, in seconds.
  double cpuSeconds() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string field;
    long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; ++i) {
      if (i == 14 || i == 15) ticks += std::stol(field);
    }
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  // Its resident memory (VmRSS) in KiB; -1 when it cannot be read.
  long residentKiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    long kib = -1;
    while (status >> key) {
      if (key == "VmRSS:" && status >> kib) return kib;
      status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return -1;
  }
  const std::string& link() const { return link_; }
  std::string output() const { return folder_.read("sim.out"); }

 private:
  const TempFolder& folder_;
  std::string link_;
  pid_t pid_ = -1;
};

// The other end of the link, opened as px730 opens a serial line: raw, 19200 8N2.
class SerialEnd {
 public:
  explicit SerialEnd(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B19200);
    t.c_cflag |= CSTOPB | CLOCAL | CREAD;
    tcsetattr(fd_, TCSANOW, &t);
    tcflush(fd_, TCIFLUSH);  // as px730 does: what came before it opened is not for it
  }
  ~SerialEnd() {
    if (fd_ >= 0) close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  // Writes the line and its CR, reads up to the reply's CR; "<timeout>" after a second.
  std::string exchange(const std::string& line, double* seconds = nullptr) {
    const std::string bytes = line + "\r";
    const auto start = Clock::now();
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      return "<write failed>";
    }
    std::string reply;
    while (true) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) return "<timeout>";
      char c;
      if (read(fd_, &c, 1) != 1) continue;
      if (c == '\r') break;
      reply += c;
    }
    if (seconds) seconds[0] = std::chrono::duration<double>(Clock::now() - start).count();
    return reply;
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

TEST(La320Sim, GivenALinkWhenOpenedAsASerialLineThenTheInstrumentAnswers) {
  TempFolder folder("la320sim");
  Simulator sim(folder, {"--frequency", "1250", "--amplitude", "2e-3", "--phase", "0", "--x3",
                         "1.5", "--log", (folder / "sim.log").string()});
  ASSERT_TRUE(std::filesystem::is_symlink(sim.link())) << sim.output();
  {
    SerialEnd line(sim.link());
    ASSERT_TRUE(line.isOpen());
    EXPECT_EQ(line.exchange("f"), "1.2500E3");
    EXPECT_EQ(line.exchange("q"), "2.000E-03");
    EXPECT_EQ(line.exchange("x3"), "1.500");
    EXPECT_EQ(line.exchange("g9;g"), "9");
  }
  // px730 restarts: the line is closed and opened again, and the instrument kept its state.
  SerialEnd again(sim.link());
  ASSERT_TRUE(again.isOpen());
  EXPECT_EQ(again.exchange("g"), "9");
  EXPECT_EQ(sim.stop(SIGTERM), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "com1"));
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "com1"));

  const std::string log = folder.read("sim.log");
  EXPECT_NE(log.find(" received \"f\"\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" reply \"1.2500E3\"\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" reply \"9\"\n"), std::string::npos) << log;
}

TEST(La320Sim, GivenAStopSignalThenItEndsCleanlyAndRemovesItsLink) {
  for (int signal : {SIGTERM, SIGINT}) {
    TempFolder folder("la320sim_stop");
    Simulator sim(folder, {});
    ASSERT_TRUE(std::filesystem::is_symlink(sim.link())) << sim.output();
    // connected or not, it stops
    std::optional<SerialEnd> line;
    if (signal == SIGTERM) line.emplace(sim.link());
    EXPECT_EQ(sim.stop(signal), 0) << signal;
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "com1")) << signal;
  }
}

TEST(La320Sim, GivenPaceThenAnExchangeTakesAtLeastItsWireTime) {
  TempFolder folder("la320sim_pace");
  Simulator sim(folder, {"--pace"});
  SerialEnd line(sim.link());
  ASSERT_TRUE(line.isOpen()) << sim.output();
  line.exchange("f");  // the first exchange also finds the line open
  double seconds = 0;
  EXPECT_EQ(line.exchange("q", &seconds), "8.660E-04");
  // "q" CR out, "8.660E-04" CR back: 12 characters of 11 bits at 19200 baud.
  EXPECT_GE(seconds, 12 * 11.0 / 19200.0 - 1e-4);
}

TEST(La320Sim, GivenNobodyOnTheLineThenItSleeps) {
  TempFolder folder("la320sim_idle");
  Simulator sim(folder, {});
  {
    SerialEnd line(sim.link());  // connect and leave: the pseudo-terminal hangs up
    ASSERT_EQ(line.exchange("b"), "0") << sim.output();
  }
  const double before = sim.cpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_LT(sim.cpuSeconds() - before, 0.25) << "waiting for the line must not spin";
  SerialEnd back(sim.link());
  EXPECT_EQ(back.exchange("b"), "0");
}

// Writes "q" CR over and over for the time given, never reading a reply, and calls
// during() between writes. The bytes written.
size_t writeWithoutReading(
    SerialEnd& line, std::chrono::milliseconds time, const std::function<void()>& during = [] {}) {
  std::string burst;
  for (int i = 0; i < 1024; ++i) burst += "q\r";
  size_t written = 0;
  const auto end = Clock::now() + time;
  while (Clock::now() < end) {
    pollfd p{line.fd(), POLLOUT, 0};
    if (poll(&p, 1, 50) > 0) {
      const size_t from = written % 2;  // keep the stream "q\rq\r..." after a short write
      const ssize_t n = write(line.fd(), burst.data() + from, burst.size() - from);
      if (n > 0) written += static_cast<size_t>(n);
    }
    during();
  }
  return written;
}

TEST(La320Sim, GivenAClientThatNeverReadsThenItStopsTakingCommandsAndStaysSmall) {
  TempFolder folder("la320sim_stuck");
  Simulator sim(folder, {});
  SerialEnd line(sim.link());
  ASSERT_TRUE(line.isOpen()) << sim.output();
  const std::string reply = "8.660E-04";
  ASSERT_EQ(line.exchange("q"), reply) << sim.output();
  const long before = sim.residentKiB();
  ASSERT_GT(before, 0);

  long peak = before;
  const size_t written = writeWithoutReading(line, std::chrono::milliseconds(2500),
                                             [&] { peak = std::max(peak, sim.residentKiB()); });
  EXPECT_LT(peak, 50 * 1024) << "KiB resident after " << written << " bytes of commands";
  EXPECT_LT(peak - before, 20 * 1024) << "KiB more than before the commands";

  // Now the client reads: every command it got in is answered, in order and intact.
  bool crOwed = written % 2 == 1;  // the last "q" still wants its CR
  const size_t expected = (written + 1) / 2 * (reply.size() + 1);
  std::string replies;
  while (replies.size() < expected) {
    pollfd p{line.fd(), static_cast<short>(POLLIN | (crOwed ? POLLOUT : 0)), 0};
    if (poll(&p, 1, 2000) <= 0) break;
    if ((p.revents & POLLOUT) && write(line.fd(), "\r", 1) == 1) crOwed = false;
    char buffer[4096];
    const ssize_t n = read(line.fd(), buffer, sizeof buffer);
    if (n > 0) replies.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_EQ(replies.size(), expected) << "after " << written << " bytes of commands";
  std::string answers;
  for (size_t i = 0; i < expected / (reply.size() + 1); ++i) answers += reply + "\r";
  EXPECT_TRUE(replies == answers) << "the replies were changed";
  // And it serves on as before.
  EXPECT_EQ(line.exchange("f"), "1.0000E3");
  EXPECT_EQ(sim.stop(SIGTERM), 0);
}

TEST(La320Sim, GivenAStuckClientThatLeavesThenTheNextOneMeetsNoneOfItsTraffic) {
  TempFolder folder("la320sim_stuck_leaves");
  Simulator sim(folder, {});
  {
    SerialEnd stuck(sim.link());
    ASSERT_TRUE(stuck.isOpen()) << sim.output();
    writeWithoutReading(stuck, std::chrono::milliseconds(300));
  }
  // px730 restarting: the line is opened again a moment later. (One that opens it again
  // before la320sim has seen it closed cannot be told from the first one.)
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  SerialEnd next(sim.link());
  EXPECT_EQ(next.exchange("f"), "1.0000E3");
  EXPECT_EQ(next.exchange("b"), "0");
}

TEST(La320Sim, GivenADeviceThenItServesThatLine) {
  // A pseudo-terminal's other side stands in for a serial device; the test holds the master.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string device = ptsname(master);
  TempFolder folder("la320sim_device");
  Simulator sim(folder, {"--device", device, "--x1", "-10.003"}, true);
  ASSERT_NE(sim.output().find("serving on " + device), std::string::npos) << sim.output();
  ASSERT_EQ(write(master, "x1\r", 3), 3);
  std::string reply;
  pollfd p{master, POLLIN, 0};
  while (reply.find('\r') == std::string::npos && poll(&p, 1, 2000) > 0) {
    char buffer[64];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
  }
  EXPECT_EQ(reply, "-10.003\r");
  EXPECT_EQ(sim.stop(SIGTERM), 0);
  close(master);
}

// A TCP client of la320sim --listen on 127.0.0.1.
class TcpClient {
 public:
  explicit TcpClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~TcpClient() {
    if (fd_ >= 0) close(fd_);
  }
  bool connected() const { return fd_ >= 0; }
  // Writes the line and its CR, reads up to the reply's CR; "<closed>" when the server
  // closed the connection, "<timeout>" after a second of nothing.
  std::string exchange(const std::string& line) {
    const std::string bytes = line + "\r";
    if (send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      return "<closed>";
    std::string reply;
    while (reply.find('\r') == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 1000) <= 0) return "<timeout>";
      char buffer[64];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return "<closed>";
      reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
  }

 private:
  int fd_ = -1;
};

TEST(La320Sim, GivenListenThenItServesOneTcpClientAtATimeAndTheNextOneAfterIt) {
  TempFolder folder("la320sim_listen");
  px::testing::La320simProcess sim(PX730_BIN_DIR, px::testing::La320simProcess::Listen{},
                                   folder.path(),
                                   {"--x2", "4.5", "--log", (folder / "sim.log").string()});
  ASSERT_TRUE(sim.ready()) << folder.read("la320sim.out");
  {
    TcpClient first(sim.port());
    ASSERT_TRUE(first.connected());
    EXPECT_EQ(first.exchange("x2"), "4.500\r");
    // A second client is disconnected at once, and the first is served on.
    TcpClient second(sim.port());
    ASSERT_TRUE(second.connected());
    EXPECT_EQ(second.exchange("x2"), "<closed>");
    EXPECT_EQ(first.exchange("x2"), "4.500\r");
  }
  // Once the first has gone (and la320sim has seen it go), the next one is served.
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (folder.read("la320sim.out").find(" left\n") == std::string::npos && Clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  TcpClient next(sim.port());
  ASSERT_TRUE(next.connected());
  EXPECT_EQ(next.exchange("x2"), "4.500\r");
  const std::string log = folder.read("sim.log");
  EXPECT_NE(log.find("received \"x2\""), std::string::npos) << log;
}

TEST(La320Sim, GivenABadCommandLineThenItSaysWhyAndFails) {
  TempFolder folder("la320sim_bad");
  struct Case {
    std::vector<std::string> args;
    const char* says;
    int status;  // 2 for a bad command line, 1 when serving failed
    bool usage;  // the usage follows
  };
  const Case cases[] = {
      {{}, "--link PATH, --device DEV or --listen [HOST:]PORT", 2, true},
      {{"--link", "a", "--device", "b"}, "--link PATH, --device DEV or --listen", 2, true},
      {{"--link", "a", "--listen", "4001"}, "--link PATH, --device DEV or --listen", 2, true},
      {{"--listen", "lab:x"}, "--listen lab:x: the port \"x\" is not a number from 0", 2, false},
      {{"--listen", "65536"}, "the port \"65536\" is not a number", 2, false},
      {{"--listen", "[::1"}, "lacks its \"]\"", 2, false},
      {{"--link", "a", "--plus", "--address", "31"}, "a GPIB address from 0 to 30", 2, false},
      {{"--link", "a", "--address", "5"},
       "--address is the LA320's address behind --plus",
       2,
       false},
      {{"--link", "a", "--bogus", "1"}, "unknown option --bogus", 2, true},
      {{"--link", "a", "extra"}, "unknown option extra", 2, true},
      {{"--link", "a", "extra", "1"}, "unknown option extra", 2, true},
      {{"--link", "a", "--pace", "--bogus"}, "unknown option --bogus", 2, true},
      {{"--link", "a", "--x5", "1"}, "unknown option --x5", 2, true},
      {{"--link", "a", "--fault", "sometimes"}, "unknown fault", 2, true},
      {{"--link", "a", "--amplitude", "big"}, "wants a number", 2, false},
      {{"--link"}, "--link needs a value", 2, true},
      {{"--link", "a", "--x4"}, "--x4 needs a value", 2, true},
      {{"--device", "/nonexistent/ttyS9"}, "cannot open /nonexistent/ttyS9", 1, false},
      {{"--device", "/dev/null"}, "/dev/null is not a serial line", 1, false},
      {{"--link", "/nonexistent/dir/com1"}, "cannot make the link", 1, false},
  };
  for (const auto& c : cases) {
    const RunResult r = px::testing::runProgram("la320sim", c.args, folder.path(), "", 10);
    EXPECT_EQ(r.status, c.status) << c.says;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("usage: la320sim") != std::string::npos, c.usage) << r.output;
  }
  folder.write("plain", "x");
  const RunResult r = px::testing::runProgram("la320sim", {"--link", "plain"}, folder.path());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(folder.read("plain"), "x") << "a file in the way is left alone";

  const RunResult help = px::testing::runProgram("la320sim", {"--help"}, folder.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--fault KIND"), std::string::npos);
}

}  // namespace
}  // namespace px
