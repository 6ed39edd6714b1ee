// An instrument at the far end of a pseudo-terminal, served from a thread of the test: the
// serial tests open the terminal's device as their port and talk to whatever the test puts
// behind it (a few canned answers, a flood, the simulated LA320's line server).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace px::testing {

// The far end's behaviour: bytes in, bytes out when they are due. Times are seconds on
// the steady clock since the instrument started.
class FarEnd {
 public:
  virtual ~FarEnd() = default;
  virtual void received(const std::string& bytes, double now) = 0;
  virtual std::string takeDue(double now) = 0;
  virtual double nextDue() const = 0;  // infinity when nothing waits
};

// Answers each line (ended by CR) with what answer() returns for it, all at once or with a
// delay before the reply and between its characters.
class CannedAnswers : public FarEnd {
 public:
  explicit CannedAnswers(std::function<std::string(const std::string& line)> answer,
                         double delaySeconds = 0, double perCharSeconds = 0)
      : answer_(std::move(answer)), delay_(delaySeconds), perChar_(perCharSeconds) {}
  void received(const std::string& bytes, double now) override {
    for (char c : bytes) {
      if (c != '\r') {
        line_ += c;
        continue;
      }
      const std::string reply = answer_(line_);
      line_.clear();
      double due = std::max(now + delay_, lastDue_);
      for (char r : reply) {
        pending_ += r;
        dues_.push_back(due);
        due += perChar_;
      }
      lastDue_ = due;
    }
  }
  std::string takeDue(double now) override {
    std::string out;
    size_t n = 0;
    while (n < dues_.size() && dues_[n] <= now) ++n;
    out = pending_.substr(0, n);
    pending_.erase(0, n);
    dues_.erase(dues_.begin(), dues_.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
  }
  double nextDue() const override {
    return dues_.empty() ? std::numeric_limits<double>::infinity() : dues_.front();
  }

 private:
  std::function<std::string(const std::string&)> answer_;
  double delay_, perChar_;
  std::string line_, pending_;
  std::vector<double> dues_;
  double lastDue_ = 0;
};

// A pseudo-terminal whose device the test opens; the far end is served on the master side.
class PtyInstrument {
 public:
  explicit PtyInstrument(std::unique_ptr<FarEnd> farEnd) : farEnd_(std::move(farEnd)) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
    path_ = name;
    // The master side passes bytes as they are (no echo, no CR translation on our side).
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { serve(); });
  }
  ~PtyInstrument() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    closeMaster();
    if (slave_ >= 0) ::close(slave_);
  }
  PtyInstrument(const PtyInstrument&) = delete;
  PtyInstrument& operator=(const PtyInstrument&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }  // the device, e.g. /dev/pts/3
  int slaveFd() const { return slave_; }             // the test's own descriptor of the device
  // Lets go of the test's own descriptor, which would otherwise keep the line up.
  void closeSlave() {
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
  }
  // Every byte the instrument received so far.
  std::string received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // The line goes away: the master side closes, as when the instrument's program dies.
  void hangUp() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    closeMaster();
  }
  // Waits (up to the limit) until the instrument has received at least n bytes.
  bool waitReceived(size_t n, double limitSeconds = 5) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < end) {
      if (received().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  double now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  void closeMaster() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  void serve() {
    std::string out;
    while (!stop_) {
      const double wait = std::min(0.01, std::max(0.0, farEnd_->nextDue() - now()));
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::ceil(wait * 1000)));
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) {
        const std::string bytes(buffer, static_cast<size_t>(n));
        {
          std::lock_guard<std::mutex> lock(mutex_);
          received_ += bytes;
        }
        farEnd_->received(bytes, now());
      }
      out += farEnd_->takeDue(now());
      while (!out.empty()) {
        const ssize_t w = ::write(master_, out.data(), out.size());
        if (w <= 0) break;  // the terminal is full: the rest goes on the next pass
        out.erase(0, static_cast<size_t>(w));
      }
    }
  }

  std::unique_ptr<FarEnd> farEnd_;
  int master_ = -1, slave_ = -1;
  std::string path_;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string received_;
};

}  // namespace px::testing
