// An instrument behind a network serial port, served from a thread of the test: it listens
// on a free port of 127.0.0.1, takes one client and serves it whatever far end the test puts
// behind it (the same far ends as the pseudo-terminal's), until the test closes it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/pty_instrument.h"

namespace px::testing {

// Runs the far end on a single server thread, started by the constructor once the listening socket
// has its port. That thread accepts one client, then loops: wait for bytes or for the next due
// reply, hand what came to the far end, send what has fallen due. The test's thread shares with it
// only the received bytes, under the mutex, and the stop flag; after construction the far end is
// touched by the server thread alone.
class TcpInstrument {
 public:
  explicit TcpInstrument(std::unique_ptr<FarEnd> farEnd) : farEnd_(std::move(farEnd)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    // The port in the address is still 0, so the kernel picks a free one and getsockname reads it
    // back. On failure port_ stays 0, ok() is false and no thread starts.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
      return;
    }
    port_ = ntohs(a.sin_port);
    // Set before the thread starts, because serve() reads it through now().
    start_ = std::chrono::steady_clock::now();
    thread_ = std::thread([this] { serve(); });
  }
  ~TcpInstrument() {
    // The thread is joined before the listener closes, since serve() may still be polling it.
    hangUp();
    if (listener_ >= 0) ::close(listener_);
  }
  TcpInstrument(const TcpInstrument&) = delete;
  TcpInstrument& operator=(const TcpInstrument&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  std::string setting() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
  std::string received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Counts all bytes since the start, not those since the last call.
  bool waitReceived(size_t n, double limitSeconds = 5) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    while (std::chrono::steady_clock::now() < end) {
      if (received().size() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // The server closes the connection, as a device server whose port is taken away does.
  void hangUp() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  double now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  void serve() {
    int client = -1;
    while (!stop_ && client < 0) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) client = ::accept(listener_, nullptr, nullptr);
    }
    std::string out;
    while (!stop_) {
      // At most 10 ms, so that stop_ is noticed soon: a reply due in 3 ms waits 3 ms, an overdue
      // one 0.
      const double wait = std::min(0.01, std::max(0.0, farEnd_->nextDue() - now()));
      pollfd p{client, POLLIN, 0};
      poll(&p, 1, static_cast<int>(std::ceil(wait * 1000)));
      char buffer[4096];
      const ssize_t n = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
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
        const ssize_t w = ::send(client, out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // What the socket did not take stays in out for the next round.
        if (w <= 0) break;
        out.erase(0, static_cast<size_t>(w));
      }
    }
    if (client >= 0) ::close(client);
  }

  std::unique_ptr<FarEnd> farEnd_;
  int listener_ = -1;
  int port_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string received_;
};

}  // namespace px::testing
