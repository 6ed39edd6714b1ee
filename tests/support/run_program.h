// Runs one of the built programs in a folder of its own, for the scripted end-to-end tests:
// its standard output and exit status, and the files it leaves; the demonstration
// configuration those runs start from; and the check that no sanitizer spoke.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace px::testing {

struct RunResult {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;  // standard output and standard error
};

inline std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Runs PX730_BIN_DIR/program (or program itself, when it is an absolute path) with the
// arguments in folder, with a time limit. env is put in front of the command
// ("PX730_COM1=/dev/x ").
inline RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::filesystem::path& folder, const std::string& env = "",
                            int timeoutSeconds = 60) {
  std::string cmd =
      "cd " + shellQuote(folder.string()) + " && " + env + " timeout " +
      std::to_string(timeoutSeconds) + " " +
      shellQuote(program.starts_with('/') ? program : std::string(PX730_BIN_DIR) + "/" + program);
  for (const auto& a : args) cmd += " " + shellQuote(a);
  cmd += " 2>&1";
  RunResult r;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
  int status = pclose(pipe);
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

// The PX730.CFG of the demonstration instrument, data drive C (the file the run command
// writes too).
inline std::string demoConfig() {
  return readFile(std::filesystem::path(PX730_TEST_DATA) / "px730" / "demo.cfg");
}

inline void expectNoSanitizerReport(const RunResult& r) {
  EXPECT_EQ(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("LeakSanitizer"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
}

}  // namespace px::testing
