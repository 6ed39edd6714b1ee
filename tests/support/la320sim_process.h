// A la320sim of the build running beside a test (or the benchmark): started with --link in
// a folder, ready once its link appears, or with --listen on a free loopback port, ready
// once it says which; stopped (or killed) by the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace px::testing {

class La320simProcess {
 public:
  // binDir: the build folder holding la320sim; link: the link it makes.
  La320simProcess(const std::string& binDir, const std::filesystem::path& link,
                  const std::vector<std::string>& extra = {})
      : link_(link), setting_(link.string()) {
    std::vector<std::string> args = {"--link", link.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::filesystem::remove(link);
    // Its "serving on ..." line would only clutter the test's output.
    if (!spawn(binDir, args, "/dev/null")) return;
    ready_ = waitFor([&] {
      std::error_code ec;
      return std::filesystem::exists(link, ec);
    });
  }

  // Serving as a network serial port on a free port of 127.0.0.1; what it says goes to
  // folder/la320sim.out.
  struct Listen {};
  La320simProcess(const std::string& binDir, Listen, const std::filesystem::path& folder,
                  const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    const std::filesystem::path out = folder / "la320sim.out";
    if (!spawn(binDir, args, out.string())) return;
    ready_ = waitFor([&] {
      std::ifstream in(out);
      std::stringstream text;
      text << in.rdbuf();
      const std::string said = text.str();
      const std::string head = "listening on 127.0.0.1:";
      const size_t at = said.find(head);
      if (at == std::string::npos || said.find('\n', at) == std::string::npos) return false;
      port_ = std::atoi(said.c_str() + at + head.size());
      setting_ = "tcp:127.0.0.1:" + std::to_string(port_);
      return port_ > 0;
    });
  }
  ~La320simProcess() { stop(SIGTERM); }
  La320simProcess(const La320simProcess&) = delete;
  La320simProcess& operator=(const La320simProcess&) = delete;

  bool ready() const { return ready_; }
  const std::filesystem::path& link() const { return link_; }
  // What px730's device setting names to reach it: the link, or "tcp:127.0.0.1:PORT".
  const std::string& setting() const { return setting_; }
  int port() const { return port_; }
  // Ends it with the signal (SIGKILL: no clean-up at all) and waits for it.
  void stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  bool spawn(const std::string& binDir, std::vector<std::string> args, const std::string& out) {
    const std::string program = binDir + "/la320sim";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid_ > 0;
  }
  template <typename Ready>
  bool waitFor(Ready ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  std::filesystem::path link_;
  std::string setting_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace px::testing
