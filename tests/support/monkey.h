// Random-key ("monkey") runs of PX730: a script of random keys, typed text and waits made
// from a seed, played into a built px730 in a folder of its own, and the judgement of how
// the run ended. The suite's short runs (tests/monkey_test.cpp) and the long campaigns of
// scripts/monkey.sh (through tests/monkey/monkey_main.cpp) share this file, so a seed that
// failed in either replays exactly in both.
//
// A run is judged sound when the program ended by itself (the end of its script, Exit to
// DOS, a lost link) within the run's time bound, spoke no sanitizer report, kept its peak
// resident size under the limit, left no journal behind, wrote every rescue file it named
// (and each one reads back whole), left every sample it logged for the memory it ended with
// in a data file (a rescue file or a saved one), and wrote nothing outside its drives, its
// working folder and its home folder.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/lid_reader.h"

extern char** environ;

namespace px::monkey {

// --- the random generator --------------------------------------------------------------------

// splitmix64: the same numbers from the same seed on every machine and compiler (the
// standard library's distributions may differ between implementations).
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1 (n >= 1).
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
  // lo .. hi, both included.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int perThousand) { return below(1000) < perThousand; }
  template <typename T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(static_cast<int>(N))];
  }

 private:
  uint64_t state_;
};

// --- set-ups ---------------------------------------------------------------------------------

enum class Instrument { kDemo, kGpib, kSerial };

// The data drive C: an ordinary folder, a tiny file system that fills during the run, or a
// read-only one (a small tmpfs, which needs root; as another user a folder without write
// permission stands in for the read-only drive, and the filling one is skipped).
enum class DataDrive { kOrdinary, kFills, kReadOnly };
inline constexpr size_t kFillingDriveBytes = 96 * 1024;
inline constexpr size_t kFillingDriveRoom = 12 * 1024;  // left free at the start

struct Setup {
  const char* name;
  Instrument instrument;
  const char* configRecords;  // records 1 and 2 of PX730.CFG, as PX7CFG writes them
  const char* fault;          // la320sim --fault (serial set-ups), "" for none
  DataDrive drive = DataDrive::kOrdinary;
};

// The colour record every set-up shares.
inline constexpr const char* kColourRecord = "    0   15   10   11   14\r\n";
// Lock-in address 7 (talk 71, listen 39); the computer at 21 on the Capital Equipment cards;
// COM1; the data drive C (a run may put another in its place).
inline constexpr const char* kDemoRecords = "    4    0    0    0C\r\n49152  696    0    0\r\n";
inline constexpr const char* kSerialRecords = "    1    0    0    0C\r\n49152  696    0    0\r\n";

inline const std::vector<Setup>& setups() {
  static const std::vector<Setup> all = {
      {"demo", Instrument::kDemo, kDemoRecords, ""},
      {"gpib2", Instrument::kGpib, "    2    0   71   39C\r\n49152  696  737    1\r\n", ""},
      {"gpib3", Instrument::kGpib, "    3   21   71   39C\r\n49152  696    0    0\r\n", ""},
      {"gpib5", Instrument::kGpib, "    5   21   71   39C\r\n49152  696    0    0\r\n", ""},
      {"serial", Instrument::kSerial, kSerialRecords, ""},
      {"serial-silent", Instrument::kSerial, kSerialRecords, "silent-after="},
      {"serial-late", Instrument::kSerial, kSerialRecords, "late="},
      {"serial-garble", Instrument::kSerial, kSerialRecords, "garble"},
      {"serial-no-cr", Instrument::kSerial, kSerialRecords, "no-cr"},
      {"serial-long-reply", Instrument::kSerial, kSerialRecords, "long-reply"},
      {"full-drive", Instrument::kDemo, kDemoRecords, "", DataDrive::kFills},
      {"read-only-drive", Instrument::kDemo, kDemoRecords, "", DataDrive::kReadOnly},
  };
  return all;
}

inline const Setup* findSetup(const std::string& name) {
  for (const Setup& s : setups())
    if (name == s.name) return &s;
  return nullptr;
}

inline bool realClock(const Setup& s) {
  return s.instrument == Instrument::kSerial;
}

// --- the plan of one run ---------------------------------------------------------------------

struct Plan {
  const Setup* setup = nullptr;
  uint64_t seed = 0;
  int keys = 0;                // keys asked for (the seed and this make the script)
  int typed = 0;               // keys the script types (a text counts each character)
  std::string switches;        // adaptor switch on the command line, "" for none
  std::string fault;           // la320sim's --fault value, "" for none
  char dataDrive = 'C';        // the data drive of PX730.CFG
  bool driveBMissing = false;  // drive B's folder is missing: a drive that is not ready
  bool printerFile = false;    // PX730_PRN names a file (else numbered files)
  double waitSeconds = 0;      // the program time the script's waits add up to
  std::string script;
};

namespace detail {

// What a scientist might type into a number or name field, good and bad.
inline const char* const kTexts[] = {
    "1",
    "0",
    "-1",
    "2.5",
    "1E3",
    "1e-9",
    "-0.001",
    "99999",
    "1e38",
    "1e400",
    "-1e400",
    "NaN",
    "inf",
    "4000",
    "4001",
    "0.0000001",
    "12345678901234567890",
    "1.2.3",
    "--5",
    "+7",
    ".",
    "E",
    "10V",
    "RUN1",
    "B:RUN1",
    "C:TEST",
    "A:DATA.LID",
    "D:X",
    "C:RESCUE01",
    "*.LID",
    "RUN?",
    "../../etc",
    "C:\\TMP\\X",
    "/ABS",
    "LONGFILENAME123",
    "B:",
    "E:NOPE",
    "a b c",
    "run1.lid",
    "CON",
    "PRN",
    "Y",
    "N",
    "y",
    "n",
    "x1",
    "t",
};

inline const char* const kNamedKeys[] = {"Up", "Down", "Left", "Right"};
inline const char* const kPageKeys[] = {"Home", "End", "PgUp", "PgDn"};
inline const char* const kAltKeys[] = {"Alt+2", "Alt+4", "Alt+6", "Alt+8"};
inline const char kPunctuation[] = {'.', '-', '+', ':', '*', '?', '/', '\\', ',', 'E', 'e'};
// Character codes a keyboard gives with Alt and the keypad, outside the printable range.
inline const char* const kOddCodes[] = {"\\x01", "\\x08", "\\x09", "\\x0D", "\\x1B",
                                        "\\x7F", "\\x80", "\\xB0", "\\xE0", "\\xFF"};

inline std::string fixed(double v, int decimals) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", decimals, v);
  return b;
}

}  // namespace detail

// Makes the run's plan and script from the seed. The keys are weighted so that runs go deep
// into the menus and dialogues: arrows, <CR> and the function keys often, <Esc> seldom (it
// leaves a screen), text and numbers where fields take them, and waits that let the scan
// run (on the virtual clock now and then long enough to fill the memory).
inline Plan makePlan(const Setup& setup, uint64_t seed, int keys) {
  using namespace detail;
  Plan plan;
  plan.setup = &setup;
  plan.seed = seed;
  Random r(seed * 0x100000001B3ull + 0x5EED);
  const bool real = realClock(setup);

  // Mostly the default adaptor and the monochrome one, now and then another.
  const int a = r.below(8);
  static const char* const kOthers[] = {"/E:1", "/C:2", "/T:2", "/W:1", "/N", "/X:2", "/A:3"};
  plan.switches = a < 4 ? "" : a < 6 ? "/H" : r.pick(kOthers);
  plan.driveBMissing = r.chance(250);
  plan.dataDrive = r.chance(700) ? 'C' : "ABD"[r.below(3)];
  if (setup.drive != DataDrive::kOrdinary) plan.dataDrive = 'C';  // the drive under test
  plan.printerFile = r.chance(500);
  const std::string fault = setup.fault;
  if (fault == "silent-after=") {
    plan.fault = fault + std::to_string(r.between(20, 3000));
  } else if (fault == "late=") {
    // Late replies within the bound and past it (500 ms by default).
    plan.fault = fault + std::to_string(r.chance(700) ? r.between(20, 450) : r.between(520, 900));
  } else {
    plan.fault = fault;
  }

  std::ostringstream s;
  s << "# monkey run: set-up " << setup.name << ", seed " << seed << ", " << keys << " keys";
  if (!plan.switches.empty()) s << ", " << plan.switches;
  s << ", data drive " << plan.dataDrive << (plan.driveBMissing ? ", drive B missing" : "") << "\n";
  // Mostly past the title first; sometimes keys straight away.
  if (r.chance(850)) {
    s << "wait 3\n";
    plan.waitSeconds += 3;
  }
  const bool freeToLeave = r.chance(100);
  bool confirming = false;  // an F8 may have asked whether to leave
  int typed = 0;
  while (typed < keys) {
    const int k = r.below(1000);
    if (k < 200) {  // F1 .. F10
      const int f = r.between(1, 10);
      // Exit to DOS is F8 in the Other menu, then <Left> or <Right> to "Yes" and <CR>: most
      // runs press no <Left> or <Right> after an F8 until a <CR> or <Esc>, so that they go
      // on to their script's end.
      if (f == 8 && !freeToLeave) confirming = true;
      s << "key F" << f << "\n";
      ++typed;
    } else if (k < 390) {
      const char* arrow = r.pick(kNamedKeys);
      if (confirming && arrow[0] == 'L') arrow = "Up";
      if (confirming && arrow[0] == 'R') arrow = "Down";
      s << "key " << arrow;
      const int n = r.chance(150) ? r.between(2, 12) : 1;
      if (n > 1) s << " x" << n;
      s << "\n";
      typed += n;
    } else if (k < 530) {
      s << "key Enter\n";
      ++typed;
      confirming = false;
    } else if (k < 565) {
      s << "key Esc\n";
      ++typed;
      confirming = false;
    } else if (k < 615) {
      s << "key " << r.pick(kPageKeys) << "\n";
      ++typed;
    } else if (k < 650) {
      s << "key Backspace";
      const int n = r.chance(200) ? r.between(2, 20) : 1;
      if (n > 1) s << " x" << n;
      s << "\n";
      typed += n;
    } else if (k < 730) {  // a digit
      s << "key " << static_cast<char>('0' + r.below(10)) << "\n";
      ++typed;
    } else if (k < 780) {  // a letter, either case
      const char c = static_cast<char>((r.chance(500) ? 'A' : 'a') + r.below(26));
      s << "key " << c << "\n";
      ++typed;
    } else if (k < 800) {
      s << "key " << r.pick(kPunctuation) << "\n";
      ++typed;
    } else if (k < 810) {
      s << "key Space\n";
      ++typed;
    } else if (k < 860) {  // a text, often with <CR> after it
      const std::string text = r.chance(50) ? std::string(static_cast<size_t>(r.between(20, 90)),
                                                          static_cast<char>('A' + r.below(26)))
                                            : std::string(r.pick(kTexts));
      s << "type " << text << "\n";
      typed += static_cast<int>(text.size());
      if (r.chance(600)) {
        s << "key Enter\n";
        ++typed;
      }
    } else if (k < 885) {
      s << "key " << r.pick(kAltKeys) << "\n";
      ++typed;
    } else if (k < 890) {
      s << "key F12\n";
      ++typed;
    } else if (k < 895) {
      s << "key " << r.pick(kOddCodes) << "\n";
      ++typed;
    } else {  // a wait
      double seconds;
      if (real) {
        seconds = r.chance(30) ? r.between(20, 40) / 10.0 : r.between(1, 60) / 100.0;
      } else {
        const int w = r.below(1000);
        seconds = w < 600   ? r.between(1, 50) / 100.0
                  : w < 950 ? r.between(5, 60) / 10.0
                  : w < 990 ? r.between(10, 60)
                            : r.between(200, 260);  // a full memory at the fastest rate
      }
      s << "wait " << fixed(seconds, 2) << "\n";
      plan.waitSeconds += seconds;
    }
  }
  plan.keys = keys;
  plan.typed = typed;
  plan.script = s.str();
  return plan;
}

// --- running a plan --------------------------------------------------------------------------

struct Tools {
  std::string px730;
  std::string la320sim;
  std::string lidtool;
  std::string lsanSuppressions;  // "" for none
};

struct Limits {
  // A run's bound on the wall clock: base + per key, and on the real clock its waits too.
  double baseSeconds = 60;
  double secondsPerKey = 0.03;
  double realSecondsPerKey = 0.06;
  long peakKb = 512 * 1024;  // peak resident size
  // A run still busy with the instrument at its bound (its log grew in the last
  // quietSeconds) is stopped with SIGTERM and must end within stopSeconds.
  double quietSeconds = 5;
  double stopSeconds = 15;
};

inline double wallBound(const Plan& plan, const Limits& limits) {
  const bool real = realClock(*plan.setup);
  return limits.baseSeconds +
         plan.typed * (real ? limits.realSecondsPerKey : limits.secondsPerKey) +
         (real ? plan.waitSeconds : 0);
}

struct Outcome {
  std::vector<std::string> findings;  // empty: a sound run
  int status = -1;                    // exit status; -1 killed or not ended
  double wallSeconds = 0;
  long peakKb = 0;
  int keysTaken = 0;          // keys the program took from the buffer (the log's key lines)
  std::string ending;         // how it ended, in words
  int samplesLogged = 0;      // the samples of the memory it ended with (each in a data file)
  bool journalMoved = false;  // the console said the journal went to another folder
  bool ok() const { return findings.empty(); }
};

namespace detail {

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void writeAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

inline double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Starts a program in folder with its output to outputFile; -1 when it cannot start.
inline pid_t spawnIn(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const std::filesystem::path& outputFile, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& mine : env) {
      if (entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1))
        replaced = true;
    }
    // Settings of the outer run must not reach the program under test.
    if (!replaced && !entry.starts_with("PX730_")) envStrings.push_back(entry);
  }
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own: a hung program's children go with it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

// The peak resident size of a running process so far (VmHWM), in kB. (The child's
// ru_maxrss from wait4 would not do: a process started with posix_spawn counts the
// spawning process's peak from before its exec.)
inline long peakResidentKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line)) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

inline bool contains(const std::string& s, const char* what) {
  return s.find(what) != std::string::npos;
}

// The lines of the output that start with prefix, each with the prefix cut off.
inline std::vector<std::string> linesAfter(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (const size_t at = line.find(prefix); at != std::string::npos)
      out.push_back(line.substr(at + prefix.size()));
  }
  return out;
}

inline std::string lastLines(const std::string& text, int count) {
  std::string t = text;
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  size_t at = t.size();
  for (int i = 0; i < count; ++i) {
    at = at == 0 ? std::string::npos : t.rfind('\n', at - 1);
    if (at == std::string::npos) return t;
  }
  return t.substr(at + 1);
}

}  // namespace detail

// Set from a signal handler to stop the runs under way: each is ended at once and counted
// as interrupted, not as a finding.
inline std::atomic<bool> stopRequested{false};

// The folders of a run under its root: the working folder, the drives and the home folder.
inline const char* const kRunFolders[] = {"work", "A", "B", "C", "D", "home", "sim"};
// Those that may hold its data files and journals.
inline const char* const kDataFolders[] = {"work", "A", "B", "C", "D", "home"};

namespace detail {

// Drive C of a set-up that tests a drive: mounted (or its permissions taken) for the run's
// life, and given back when the run has been judged.
class DriveUnderTest {
 public:
  DriveUnderTest(DataDrive kind, const std::filesystem::path& folder) : folder_(folder) {
    if (kind == DataDrive::kOrdinary) return;
    const std::string options = "size=" + std::to_string(kFillingDriveBytes) + ",mode=0777";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (kind == DataDrive::kFills) {
      if (!mounted_) skip_ = "a tiny file system needs root (mount tmpfs)";
      if (mounted_) fill();
      return;
    }
    if (mounted_) {
      if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.c_str()) != 0)
        skip_ = "tmpfs could not be made read-only";
    } else {
      std::filesystem::permissions(
          folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
      unwritable_ = true;
    }
  }
  ~DriveUnderTest() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    if (unwritable_) {
      std::error_code ec;
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    }
  }
  DriveUnderTest(const DriveUnderTest&) = delete;
  DriveUnderTest& operator=(const DriveUnderTest&) = delete;
  // Why the run cannot be played here; "" when it can.
  const std::string& skip() const { return skip_; }

 private:
  // Takes all but kFillingDriveRoom bytes of the drive, so that it fills during the run.
  void fill() {
    const std::string path = (folder_ / "FILLER.BIN").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    off_t size = 0;
    for (ssize_t n = 0; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    const off_t keep = size > static_cast<off_t>(kFillingDriveRoom)
                           ? size - static_cast<off_t>(kFillingDriveRoom)
                           : 0;
    [[maybe_unused]] const int cut = ::ftruncate(fd, keep);
    ::close(fd);
  }

  std::filesystem::path folder_;
  bool mounted_ = false, unwritable_ = false;
  std::string skip_;
};

// The samples the log shows for the memory the run ended with: from the last sample 1 on,
// and only those after the memory last went clean (saved, recalled whole, reset: whatever
// went before is in a file, or was let go by the user). Each as (index, stamp).
inline std::vector<std::pair<int, long long>> samplesOfTheLastMemory(const std::string& log) {
  std::vector<std::pair<int, long long>> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string time, event;
    words >> time >> event;
    if (event == "memory" && line.find(" memory clean") != std::string::npos) {
      out.clear();
    } else if (event == "sample") {
      int index = 0;
      long long ticks = 0;
      if (!(words >> index >> ticks)) continue;
      if (index == 1) out.clear();
      out.emplace_back(index, ticks);
    }
  }
  return out;
}

// True when a data file in one of the folders holds every sample at its index with its stamp.
inline bool someFileHolds(const std::filesystem::path& root,
                          const std::vector<std::pair<int, long long>>& samples) {
  namespace fs = std::filesystem;
  for (const char* f : kDataFolders) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / f, ec)) {
      const std::string name = e.path().filename().string();
      if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".lid") != 0) continue;
      const testing::LidRead lid = testing::readLid(readAll(e.path()));
      if (!lid.ok) continue;
      const bool all = std::all_of(samples.begin(), samples.end(), [&](const auto& s) {
        const size_t i = static_cast<size_t>(s.first - 1);
        return s.first >= 1 && i < lid.ticks.size() && lid.ticks[i] == s.second;
      });
      if (all) return true;
    }
  }
  return false;
}

}  // namespace detail

// Plays the plan in root (an empty folder the caller made and removes): writes the script
// and PX730.CFG, starts la320sim for a serial set-up, runs px730 to its end or the bound,
// and judges it. The script, the log (work/run.log) and the console output
// (work/console.txt) stay in root.
inline Outcome play(const Plan& plan, const Tools& tools, const std::filesystem::path& root,
                    const Limits& limits) {
  using namespace detail;
  namespace fs = std::filesystem;
  Outcome out;
  const auto find = [&](const std::string& what) { out.findings.push_back(what); };
  for (const char* f : kRunFolders) {
    if (plan.driveBMissing && std::string(f) == "B") continue;
    fs::create_directories(root / f);
  }
  const fs::path work = root / "work";
  writeAll(work / "run.script", plan.script);
  std::string records = plan.setup->configRecords;
  records[records.find("\r\n") - 1] = plan.dataDrive;  // record 1 ends with the data drive
  writeAll(work / "PX730.CFG", records + kColourRecord);

  std::vector<std::string> env = {
      "PX730_DRIVE_A=" + (root / "A").string(), "PX730_DRIVE_B=" + (root / "B").string(),
      "PX730_DRIVE_C=" + (root / "C").string(), "PX730_DRIVE_D=" + (root / "D").string(),
      "PX730_GPIB=emulated", "HOME=" + (root / "home").string(),
      // A smaller quarantine of freed memory than the default 256 MB, so that the peak
      // resident size shows the program's own memory more than the sanitizer's.
      "ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64", "UBSAN_OPTIONS=print_stacktrace=1"};
  const DriveUnderTest drive(plan.setup->drive, root / "C");
  if (!drive.skip().empty()) {
    out.ending = "skipped: " + drive.skip();
    return out;
  }
  if (plan.printerFile) env.push_back("PX730_PRN=" + (work / "printer.prn").string());
  if (!tools.lsanSuppressions.empty())
    env.push_back("LSAN_OPTIONS=suppressions=" + tools.lsanSuppressions + ":print_suppressions=0");

  pid_t sim = -1;
  if (plan.setup->instrument == Instrument::kSerial) {
    const fs::path link = root / "sim" / "lockin";
    std::vector<std::string> args = {tools.la320sim, "--link", link.string()};
    if (!plan.fault.empty()) {
      args.push_back("--fault");
      args.push_back(plan.fault);
    }
    sim = spawnIn(args, root / "sim", root / "sim" / "output.txt", env);
    if (sim < 0) {
      find("la320sim did not start: " + tools.la320sim);
      return out;
    }
    const double until = now() + 10;
    while (!fs::exists(link) && now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!fs::exists(link)) find("la320sim made no link within 10 s");
    env.push_back("PX730_COM1=" + link.string());
  }

  std::vector<std::string> args = {tools.px730, "--script", "run.script", "--log", "run.log"};
  if (realClock(*plan.setup)) {
    args.push_back("--clock");
    args.push_back("real");
  }
  if (!plan.switches.empty()) args.push_back(plan.switches);
  const double bound = wallBound(plan, limits);
  const double start = now();
  const pid_t pid = spawnIn(args, work, work / "console.txt", env);
  if (pid < 0) {
    find("px730 did not start: " + tools.px730);
    out.ending = "no start";
    return out;
  }
  int status = 0;
  bool ended = false, overMemory = false, stoppedBusy = false;
  long watchedKb = 0;
  double deadline = start + bound;
  // The log grows while the program works with the instrument (a slow time constant keeps
  // it waiting for the lock-in to settle for many minutes, polling as it goes): such a run
  // is asked to stop at its bound (SIGTERM, as a closed window) and must then end by itself
  // promptly. A run whose log stands still at its bound is hung.
  std::error_code sizeError;
  uintmax_t logSize = 0;
  double logGrew = -1e9;  // never
  while (!ended) {
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      ended = true;
      break;
    }
    watchedKb = std::max(watchedKb, peakResidentKb(pid));
    if (watchedKb > limits.peakKb) {
      overMemory = true;
      break;
    }
    const uintmax_t size = fs::file_size(work / "run.log", sizeError);
    if (!sizeError && size != logSize) {
      logSize = size;
      logGrew = now();
    }
    if (stopRequested) break;
    if (now() > deadline) {
      if (stoppedBusy || now() - logGrew > limits.quietSeconds) break;
      stoppedBusy = true;
      ::kill(pid, SIGTERM);
      deadline = now() + limits.stopSeconds;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const bool interrupted = !ended && stopRequested;
  out.wallSeconds = now() - start;
  if (!ended && !interrupted) {
    // Where it hangs (or grows), for the report, then it is stopped.
    const std::string gdb = "gdb -p " + std::to_string(pid) +
                            " -batch -ex 'thread apply all bt' >" +
                            (work / "backtrace.txt").string() + " 2>&1 </dev/null";
    [[maybe_unused]] const int gdbStatus =
        std::system(("command -v gdb >/dev/null && " + gdb).c_str());
  }
  if (!ended) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  out.peakKb = watchedKb;
  if (sim > 0) {
    ::kill(sim, SIGTERM);
    int simStatus = 0;
    ::waitpid(sim, &simStatus, 0);
  }

  if (interrupted) {
    out.ending = "interrupted";
    return out;
  }
  const std::string console = readAll(work / "console.txt");
  out.keysTaken = static_cast<int>(linesAfter(readAll(work / "run.log"), " key ").size());
  const std::string simOutput = sim > 0 ? readAll(root / "sim" / "output.txt") : "";
  if (!ended) {
    if (overMemory)
      find("its resident size grew past " + std::to_string(limits.peakKb / 1024) + " MB");
    else
      find(stoppedBusy ? "no end within " + fixed(limits.stopSeconds, 0) +
                             " s of a stop signal at its bound (see backtrace.txt)"
                       : "no end within " + fixed(bound, 0) +
                             " s and its log stood still (a hang; see backtrace.txt)");
    out.ending = "stopped";
  } else if (WIFSIGNALED(status)) {
    find("ended by signal " + std::to_string(WTERMSIG(status)));
    out.ending = "signal";
  } else {
    out.status = WEXITSTATUS(status);
  }
  if (out.peakKb > limits.peakKb && !overMemory)
    find("peak resident size " + std::to_string(out.peakKb / 1024) + " MB, over the limit of " +
         std::to_string(limits.peakKb / 1024) + " MB");
  for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                             "runtime error:", "UndefinedBehaviorSanitizer"}) {
    if (contains(console, report)) find(std::string("sanitizer report (") + report + ")");
    if (contains(simOutput, report))
      find(std::string("la320sim: sanitizer report (") + report + ")");
  }
  out.journalMoved = contains(console, "PX730: the journal is kept in ");
  const bool lost = contains(console, "Communication with the LA320 has been lost!");
  if (ended && WIFEXITED(status)) {
    if (out.status == 0 && contains(console, "End of PX730 Program")) {
      out.ending = stoppedBusy                  ? "busy at its bound, stopped"
                   : out.keysTaken < plan.typed ? "Exit to DOS"
                                                : "script's end";
    } else if (out.status == 1 && lost) {
      out.ending = "lost link";
      if (plan.setup->instrument != Instrument::kSerial)
        find("the link was lost on the " + std::string(plan.setup->name) + " set-up");
    } else {
      find("exit status " + std::to_string(out.status) +
           " without its end's words: " + lastLines(console, 3));
      out.ending = "exit " + std::to_string(out.status);
    }
  }

  // Every rescue file it names is there and reads back whole.
  for (std::string line : linesAfter(console, "were written to ")) {
    // "C:RESCUE01.LID (/path/RESCUE01.lid)": the path on disk says where it is.
    if (const size_t at = line.find(" ("); at != std::string::npos && line.back() == ')')
      line = line.substr(at + 2, line.size() - at - 3);
    fs::path file;
    // Drives A..D are their folders; any other letter is the working folder.
    if (line.size() >= 2 && line[1] == ':' && line[0] >= 'A' && line[0] <= 'D')
      file = root / std::string(1, line[0]) / line.substr(2);
    else if (line.size() >= 2 && line[1] == ':')
      file = work / line.substr(2);
    else
      file = line;
    // DOS names are upper case in the message, the file has the case it was made with.
    fs::path found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(file.parent_path(), ec)) {
      if (strcasecmp(e.path().filename().c_str(), file.filename().c_str()) == 0) found = e.path();
    }
    if (found.empty()) {
      find("the rescue file it named is missing: " + line);
      continue;
    }
    const std::string check = tools.lidtool + " check '" + found.string() + "' >/dev/null 2>&1";
    if (!tools.lidtool.empty() && std::system(check.c_str()) != 0)
      find("the rescue file does not read back: " + line);
  }
  if (contains(console, "could not be written to a rescue file"))
    find("a rescue file could not be written: " + lastLines(console, 2));
  // A journal stays only when a run died; after an end by itself there must be none.
  if (ended) {
    for (const char* f : kDataFolders) {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(root / f, ec)) {
        const std::string name = e.path().filename().string();
        if (strncasecmp(name.c_str(), "PX730", 5) == 0 && name.size() >= 4 &&
            strcasecmp(name.c_str() + name.size() - 4, ".JNL") == 0)
          find("a journal was left in " + std::string(f) + ": " + name);
      }
    }
    // Every sample logged for the memory it ended with is in a data file.
    const auto samples = samplesOfTheLastMemory(readAll(work / "run.log"));
    out.samplesLogged = static_cast<int>(samples.size());
    if (!samples.empty() && !someFileHolds(root, samples))
      find(std::to_string(samples.size()) + " logged samples (the last memory, from sample " +
           std::to_string(samples.front().first) + ") are in no data file at its end");
  }
  // Nothing beside the run's own folders: no file escaped its drive.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root, ec)) {
    const std::string name = e.path().filename().string();
    if (std::find_if(std::begin(kRunFolders), std::end(kRunFolders),
                     [&](const char* f) { return name == f; }) == std::end(kRunFolders))
      find("a file outside its drives and working folder: " + name);
  }
  return out;
}

// The command line that replays the plan with scripts/monkey.sh.
inline std::string replayCommand(const Plan& plan) {
  return "scripts/monkey.sh --setup " + std::string(plan.setup->name) + " --seed " +
         std::to_string(plan.seed) + " 1 " + std::to_string(plan.keys);
}

}  // namespace px::monkey
