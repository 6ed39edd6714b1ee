// The line to the simulated LA320 without a wire, for in-process tests: each command goes to
// the line server at the program's time, and its reply (due at once) is read back into
// replyBuffer.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "core/program.h"
#include "link/transport.h"
#include "platform/platform.h"
#include "sim/la320_model.h"
#include "sim/line_server.h"

namespace px::testing {

class SimulatedLine : public Transport {
 public:
  SimulatedLine(Program& p, sim::La320Model& model) : p_(p), server_(model, sim::ServeOptions{}) {
    p.transport = this;
  }
  ~SimulatedLine() override {
    if (p_.transport == this) p_.transport = nullptr;
  }
  bool open(std::string&) override { return true; }
  LinkOutcome sendLine(std::string_view command, std::string& line) override {
    line = framedCommand(command);
    server_.received(line + kCarriageReturn, p_.platform.clock().now());
    return LinkOutcome::kDone;
  }
  LinkOutcome readLine(std::string& reply) override {
    pending_ += server_.takeDue(p_.platform.clock().now());
    const size_t cr = pending_.find(kCarriageReturn);
    reply = pending_.substr(0, cr);
    pending_.erase(0, cr == std::string::npos ? pending_.size() : cr + 1);
    p_.replyBuffer.text.fill(' ');
    reply.copy(p_.replyBuffer.text.data(), std::min(reply.size(), p_.replyBuffer.text.size()));
    return LinkOutcome::kDone;
  }

 private:
  Program& p_;
  sim::LineServer server_;
  std::string pending_;
};

}  // namespace px::testing
