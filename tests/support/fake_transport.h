// A stand-in for the line to the lock-in: it remembers every command with the program's state
// when it went out, answers from scripted replies, a function or a table, can take ticks to
// answer (yielding, as a wait on a real line does), and can lose the link at a chosen command.
// The reply fills the reply buffer as a GPIB line does: the reply, then blanks.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/program.h"
#include "link/transport.h"
#include "platform/platform.h"

namespace px::testing {

class FakeTransport : public Transport {
 public:
  struct Sent {
    std::string command;
    int busy;           // foregroundBusy as it went out
    int32_t elapsed;    // the scan clock
    int16_t nextIndex;  // the sample being taken (or the next one, for a poll)
    uint32_t bios;      // the BIOS tick count
  };

  explicit FakeTransport(Program& p) : p_(p) { p.transport = this; }
  ~FakeTransport() override {
    if (p_.transport == this) p_.transport = nullptr;
  }

  // --- how it answers ------------------------------------------------------------------------
  std::deque<std::string> replies;  // taken first, one per read
  // Then answer(the last command), when set; then the table; then defaultReply.
  std::function<std::string(const std::string& command)> answer;
  std::map<std::string, std::string> answers;
  std::string defaultReply = "0";
  bool failOnUnscriptedRead = false;      // a read with no scripted reply fails the test
  std::map<std::string, int> replyTicks;  // ticks the reply to a command takes
  std::function<void(const std::string&)> onSend;
  // The link is lost at the send of this command (or, with loseAtRead, at the read of its
  // reply); from then on every exchange fails.
  std::string loseAt;
  bool loseAtRead = false;

  // --- what happened -------------------------------------------------------------------------
  std::vector<Sent> sent;
  std::vector<int> busyAtRead;
  bool lost = false;

  std::vector<std::string> commands() const {
    std::vector<std::string> out;
    for (const Sent& s : sent) out.push_back(s.command);
    return out;
  }
  const std::string& lastCommand() const { return last_; }

  bool open(std::string&) override { return true; }

  LinkOutcome sendLine(std::string_view command, std::string& out) override {
    out = framedCommand(command);
    if (lost || (!loseAtRead && !loseAt.empty() && out == loseAt)) {
      lost = true;
      return LinkOutcome::kTimedOut;
    }
    sent.push_back({out, p_.scan.foregroundBusy, p_.store.elapsedTicks, p_.store.nextIndex,
                    p_.platform.biosTicks()});
    last_ = out;
    if (onSend) onSend(out);
    return LinkOutcome::kDone;
  }

  LinkOutcome readLine(std::string& received) override {
    if (lost || (loseAtRead && last_ == loseAt)) {
      lost = true;
      return LinkOutcome::kTimedOut;
    }
    busyAtRead.push_back(p_.scan.foregroundBusy);
    const auto ticks = replyTicks.find(last_);
    for (int n = ticks == replyTicks.end() ? 0 : ticks->second; n > 0; --n) p_.platform.idle();
    if (!replies.empty()) {
      received = replies.front();
      replies.pop_front();
    } else if (failOnUnscriptedRead) {
      ADD_FAILURE() << "a reply was read that the test did not script (after \"" << last_ << "\")";
      received.clear();
    } else if (answer) {
      received = answer(last_);
    } else {
      const auto it = answers.find(last_);
      received = it == answers.end() ? defaultReply : it->second;
    }
    auto& text = p_.replyBuffer.text;
    text.fill(' ');
    received.copy(text.data(), std::min(received.size(), text.size()));
    return LinkOutcome::kDone;
  }

 private:
  Program& p_;
  std::string last_;
};

}  // namespace px::testing
