// A la320sim of the build running beside a test (or the benchmark): started with --link in
// a folder, ready once its link appears, stopped (or killed) by the test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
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
      : link_(link) {
    const std::string program = binDir + "/la320sim";
    std::vector<std::string> args = {program, "--link", link.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::filesystem::remove(link);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its "serving on ..." line would only clutter the test's output.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      std::error_code ec;
      if (std::filesystem::exists(link, ec)) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~La320simProcess() { stop(SIGTERM); }
  La320simProcess(const La320simProcess&) = delete;
  La320simProcess& operator=(const La320simProcess&) = delete;

  bool ready() const { return ready_; }
  const std::filesystem::path& link() const { return link_; }
  // Ends it with the signal (SIGKILL: no clean-up at all) and waits for it.
  void stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path link_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace px::testing
