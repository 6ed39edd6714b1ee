// One of the built programs running beside a test: started in a folder of its own with its
// output going to a file there and its input from /dev/null, so that the test can watch its
// log and its memory while it runs, signal it, and wait for its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace px::testing {

class BackgroundProgram {
 public:
  // Runs PX730_BIN_DIR/program with the arguments in folder; its standard output and error
  // go to folder/output.txt. env holds "NAME=value" settings added to the environment.
  BackgroundProgram(const std::string& program, const std::vector<std::string>& args,
                    const std::filesystem::path& folder, const std::vector<std::string>& env = {})
      : output_(folder / "output.txt") {
    const std::string path = std::string(PX730_BIN_DIR) + "/" + program;
    pid_ = ::fork();
    if (pid_ != 0) return;
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int out = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // No terminal on either side, as in a start from the desktop.
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  ~BackgroundProgram() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }

  // Waits (up to the time) until done() holds or the program has ended; true when it held.
  bool waitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      if (hasEnded()) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  void signal(int sig) { ::kill(pid_, sig); }
  // Waits for the end, up to the time; the exit status, -1 when it did not exit by itself
  // in time (it is killed then), -2 when a signal ended it.
  int waitForExit(double seconds) {
    waitUntil([this] { return hasEnded(); }, seconds);
    if (!hasEnded()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      ended_ = true;
      return -1;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -2;
  }
  std::string output() const {
    std::ifstream f(output_);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  // A line of /proc/PID/status in kB ("VmHWM", "VmRSS"); -1 when it cannot be read.
  long statusKb(const std::string& field) const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(f, line);) {
      if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
  }

  // True once the program has ended (it is then reaped).
  bool hasEnded() {
    if (ended_) return true;
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }

 private:
  std::filesystem::path output_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace px::testing
