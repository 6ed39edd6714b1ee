// The driver of random-key campaigns (scripts/monkey.sh runs it): plays RUNS random-key
// runs of PX730 spread over the set-ups, a few at a time, each in a temporary folder of its
// own, prints one line per run with its seed, keeps each failing run's folder (script, log,
// console output, files) and ends with the figures of the campaign.
//
//   monkey --bin DIR [--runs N] [--keys K] [--real-keys K] [--setup NAME,...] [--seed N]
//          [--jobs J] [--keep DIR] [--peak-mb MB] [--suppressions FILE]
#include <stdlib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/monkey.h"

namespace {

namespace fs = std::filesystem;
using px::monkey::Outcome;
using px::monkey::Plan;
using px::monkey::Setup;

// Also the default for --jobs. A larger request is lowered to this without an error, and the
// opening line of output shows the lowered figure.
constexpr int kMostJobs = 6;  // the machine is shared

// Runs as a signal handler, so it does no more than raise the flag. Each worker looks at the flag
// before it starts a run.
void onStop(int) {
  px::monkey::stopRequested = true;
}

// Returns 2 so that main can write return usage(...) on a bad argument. That keeps 2 for campaigns
// that never began, apart from 1 for campaigns with failures.
int usage(const char* why) {
  std::fprintf(
      stderr,
      "monkey: %s\n"
      "usage: monkey --bin DIR [--runs N] [--keys K] [--real-keys K] [--setup NAME,...]\n"
      "              [--seed N] [--jobs J] [--keep DIR] [--peak-mb MB] [--suppressions FILE]\n"
      "set-ups:",
      why);
  for (const Setup& s : px::monkey::setups()) std::fprintf(stderr, " %s", s.name);
  std::fprintf(stderr, "\n");
  return 2;
}

// Takes the text only if all of it is a decimal number of zero or more: "12x" fails on the
// character left at end, an empty text on end == text, "-5" on the sign. Because no negative
// number gets through, main can use -1 to mean "not given". out is written even when the result is
// false.
bool number(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && out >= 0;
}

// One of these gathers the runs of each set-up, and one more adds them up for the last row of the
// table. The workers share them, so they are changed only under the lock in main.
struct Figures {
  int runs = 0, failed = 0;
  long long keys = 0;
  long long samples = 0;  // of the memories the runs ended with, each found in a data file
  int moved = 0;          // runs whose journal went to another folder (a drive that refused)
  double wallSeconds = 0, longestSeconds = 0;
  long peakKb = 0;
  std::map<std::string, int> endings;
};

}  // namespace

// Reads the arguments, plans every run up front, lets a few threads work through the plans, then
// prints a table by set-up. Exits with 0 if no run failed, 1 if one did, and 2 if the arguments or
// the programs were not usable.
int main(int argc, char** argv) {
  std::string bin, keep = "monkey-failures", suppressions;
  long long runs = 10, keys = 2000, realKeys = -1, jobs = kMostJobs, peakMb = 512;
  long long seed = -1;
  std::vector<const Setup*> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i on to the value, so the loop does not take it for an option next time round. Null
    // means the option was the last argument.
    const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const auto count = [&](long long& out) {
      const char* v = value();
      return v != nullptr && number(v, out);
    };
    if (a == "--bin") {
      const char* v = value();
      if (!v) return usage("--bin needs a folder");
      bin = v;
    } else if (a == "--keep") {
      const char* v = value();
      if (!v) return usage("--keep needs a folder");
      keep = v;
    } else if (a == "--suppressions") {
      const char* v = value();
      if (!v) return usage("--suppressions needs a file");
      suppressions = v;
    } else if (a == "--runs") {
      if (!count(runs) || runs < 1) return usage("--runs needs a count of at least 1");
    } else if (a == "--keys") {
      if (!count(keys) || keys < 1) return usage("--keys needs a count of at least 1");
    } else if (a == "--real-keys") {
      if (!count(realKeys) || realKeys < 1) return usage("--real-keys needs a count of at least 1");
    } else if (a == "--jobs") {
      if (!count(jobs) || jobs < 1) return usage("--jobs needs a count of at least 1");
    } else if (a == "--peak-mb") {
      if (!count(peakMb) || peakMb < 1) return usage("--peak-mb needs a size in MB");
    } else if (a == "--seed") {
      if (!count(seed)) return usage("--seed needs a number");
    } else if (a == "--setup") {
      const char* v = value();
      if (!v) return usage("--setup needs names");
      std::string names = v;
      size_t start = 0;
      // A name that ends the list sets comma to the list's size, so start becomes size + 1 and the
      // loop ends. With "a,b", start goes 0, 2, 4. A name given twice is added twice and gets
      // twice the share of the runs.
      while (start <= names.size()) {
        size_t comma = names.find(',', start);
        if (comma == std::string::npos) comma = names.size();
        const std::string name = names.substr(start, comma - start);
        if (name == "all") {
          // The pointers are used until the campaign ends, so setups() has to return a table that
          // lasts, not a temporary one.
          for (const Setup& s : px::monkey::setups()) chosen.push_back(&s);
        } else if (const Setup* s = px::monkey::findSetup(name)) {
          chosen.push_back(s);
        } else {
          return usage(("unknown set-up \"" + name + "\"").c_str());
        }
        start = comma + 1;
      }
    } else {
      return usage(("unknown argument \"" + a + "\"").c_str());
    }
  }
  if (bin.empty()) return usage("--bin names the build folder with px730, la320sim and lidtool");
  if (chosen.empty())
    for (const Setup& s : px::monkey::setups()) chosen.push_back(&s);
  // Absolute, so that the paths still hold for a program started in another working folder.
  bin = fs::absolute(bin).string();
  if (!suppressions.empty()) suppressions = fs::absolute(suppressions).string();
  // Settled only after all arguments are read, so --real-keys follows --keys in whichever order
  // they come.
  if (realKeys < 0) realKeys = keys;
  if (jobs > kMostJobs) jobs = kMostJobs;
  // The clock's last six digits times 1000: 1234567 seconds give 234567000. Campaigns started a
  // second apart are thus 1000 seeds apart and share none while they have up to 1000 runs.
  if (seed < 0) seed = static_cast<long long>(std::time(nullptr)) % 1000000 * 1000;

  const px::monkey::Tools tools{bin + "/px730", bin + "/la320sim", bin + "/lidtool", suppressions};
  // Checked once here, so a wrong --bin ends the campaign at once and not as a failure of each
  // run.
  for (const std::string& program : {tools.px730, tools.la320sim, tools.lidtool}) {
    if (::access(program.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "monkey: no program at %s\n", program.c_str());
      return 2;
    }
  }
  px::monkey::Limits limits;
  limits.peakKb = static_cast<long>(peakMb) * 1024;

  // Run i has the set-up i mod the set-ups and the seed seed + i.
  std::vector<Plan> plans;
  // With three set-ups and seed 5000, run 4 gets the second set-up and seed 5004. The plans are
  // complete before a thread starts and are only read afterwards, so they need no lock.
  for (long long i = 0; i < runs; ++i) {
    const Setup& s = *chosen[static_cast<size_t>(i) % chosen.size()];
    const int k = static_cast<int>(px::monkey::realClock(s) ? realKeys : keys);
    plans.push_back(px::monkey::makePlan(s, static_cast<uint64_t>(seed + i), k));
  }
  std::printf(
      "monkey: %lld runs, %lld keys each (%lld on the real clock), seeds %lld..%lld, "
      "%lld at a time; peak resident size limit %lld MB\n",
      runs, keys, realKeys, seed, seed + runs - 1, jobs, peakMb);
  std::fflush(stdout);

  // <Ctrl+C> or SIGTERM end the runs under way and start no more.
  std::signal(SIGINT, onStop);
  std::signal(SIGTERM, onStop);
  std::mutex lock;
  std::atomic<size_t> next{0};
  std::map<std::string, Figures> figures;
  int done = 0;
  // The lock covers the figures, the done count and the printing, so the lines of one run stay
  // together. play is called without it, or the runs would go one after another.
  const auto worker = [&] {
    for (;;) {
      // The atomic step gives each worker a different plan. next may end up past the last plan,
      // hence the check below.
      const size_t i = next++;
      if (i >= plans.size() || px::monkey::stopRequested) return;
      const Plan& plan = plans[i];
      std::string pattern = (fs::temp_directory_path() / "px730-monkey-XXXXXX").string();
      // mkdtemp writes the folder's real name over the X's, so pattern has to be a writable string
      // and root is taken from it only afterwards.
      if (::mkdtemp(pattern.data()) == nullptr) {
        std::lock_guard<std::mutex> g(lock);
        std::fprintf(stderr, "monkey: cannot make a temporary folder\n");
        ++figures[plan.setup->name].failed;
        continue;
      }
      const fs::path root = pattern;
      const Outcome o = px::monkey::play(plan, tools, root, limits);
      std::error_code ec;
      // A run cut short by a stop is neither passed nor failed: its folder goes and it enters no
      // figure, so the table can show fewer runs than were asked for.
      if (o.ending == "interrupted") {
        fs::remove_all(root, ec);
        continue;
      }
      std::string kept;
      if (!o.ok()) {
        const fs::path to =
            fs::path(keep) / (std::string(plan.setup->name) + "-seed" + std::to_string(plan.seed));
        // The copy has to come before root is removed below. A folder kept earlier for the same
        // set-up and seed is replaced. The calls take ec because an exception leaving a thread
        // would end the whole program.
        fs::create_directories(to.parent_path(), ec);
        fs::remove_all(to, ec);
        fs::copy(root, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        kept = fs::absolute(to).string();
      }
      fs::remove_all(root, ec);

      std::lock_guard<std::mutex> g(lock);
      Figures& f = figures[plan.setup->name];
      ++f.runs;
      f.keys += o.keysTaken;
      f.samples += o.samplesLogged;
      f.moved += o.journalMoved;
      // Added up over runs that overlap, so the sum can be well above the time the campaign took.
      f.wallSeconds += o.wallSeconds;
      f.longestSeconds = std::max(f.longestSeconds, o.wallSeconds);
      f.peakKb = std::max(f.peakKb, o.peakKb);
      ++f.endings[o.ending];
      ++done;
      std::printf(
          "[%d/%zu] %-17s seed %-10llu %5d of %5d keys %-5s %s: %6.1f s, peak %4ld MB, %s\n", done,
          plans.size(), plan.setup->name, static_cast<unsigned long long>(plan.seed), o.keysTaken,
          plan.typed, plan.switches.empty() ? "-" : plan.switches.c_str(), o.ok() ? "ok  " : "FAIL",
          o.wallSeconds, o.peakKb / 1024, o.ending.c_str());
      if (!o.ok()) {
        ++f.failed;
        for (const std::string& what : o.findings) std::printf("    %s\n", what.c_str());
        std::printf("    kept in %s\n    replay: %s\n", kept.c_str(),
                    px::monkey::replayCommand(plan).c_str());
      }
      // Output to a pipe or file is buffered, so without this the line of a finished run could
      // show up much later.
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> pool;
  // No more threads than runs: 3 runs with 6 jobs start 3.
  for (long long j = 0; j < std::min<long long>(jobs, runs); ++j) pool.emplace_back(worker);
  // After the joins no worker is left, so the figures are read below without the lock.
  for (auto& t : pool) t.join();

  std::printf("\n%-17s %5s %10s %9s %6s %10s %9s %8s %6s  endings\n", "set-up", "runs",
              "keys taken", "samples", "moved", "wall s", "longest", "peak MB", "failed");
  Figures total;
  for (const auto& [name, f] : figures) {
    std::string endings;
    for (const auto& [how, n] : f.endings)
      endings += (endings.empty() ? "" : ", ") + how + " " + std::to_string(n);
    std::printf("%-17s %5d %10lld %9lld %6d %10.1f %9.1f %8ld %6d  %s\n", name.c_str(), f.runs,
                f.keys, f.samples, f.moved, f.wallSeconds, f.longestSeconds, f.peakKb / 1024,
                f.failed, endings.c_str());
    total.runs += f.runs;
    total.failed += f.failed;
    total.keys += f.keys;
    total.samples += f.samples;
    total.moved += f.moved;
    total.wallSeconds += f.wallSeconds;
    // The longest run and the peak are maxima over the set-ups, while the other totals are sums.
    total.longestSeconds = std::max(total.longestSeconds, f.longestSeconds);
    total.peakKb = std::max(total.peakKb, f.peakKb);
  }
  std::printf("%-17s %5d %10lld %9lld %6d %10.1f %9.1f %8ld %6d\n", "all", total.runs, total.keys,
              total.samples, total.moved, total.wallSeconds, total.longestSeconds,
              total.peakKb / 1024, total.failed);
  if (total.failed > 0) std::printf("failing runs are kept in %s\n", fs::absolute(keep).c_str());
  return total.failed > 0 ? 1 : 0;
}
