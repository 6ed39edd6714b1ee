// A line endpoint of the simulator (the LA320's line server, a "++" controller in front of
// it) served at the far end of a pseudo-terminal or a TCP port of a test.
#pragma once

#include <string>

#include "sim/line_server.h"
#include "support/pty_instrument.h"

namespace px::testing {

class ServedEndpoint : public FarEnd {
 public:
  explicit ServedEndpoint(sim::LineEndpoint& endpoint) : endpoint_(endpoint) {}
  void received(const std::string& bytes, double now) override { endpoint_.received(bytes, now); }
  std::string takeDue(double now) override { return endpoint_.takeDue(now); }
  double nextDue() const override { return endpoint_.nextDue(); }

 private:
  sim::LineEndpoint& endpoint_;
};

}  // namespace px::testing
