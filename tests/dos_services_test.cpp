// DOS services over folders: drive letters, the data drive probe, case-insensitive names,
// the catalogue search, line reading, atomic replacement and the printer sink.
#include "platform/dos_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "support/temp_folder.h"

namespace px {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs and NUL bytes as they are on disk, so the tests can compare exact
// bytes. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The parent folder must exist, since a failed open is not
// reported here.
void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

// A fresh folder per test, the environment as a map, and the working folder moved into
// the folder for the test's length.
class DosServicesTest : public ::testing::Test {
 protected:
  // Declared first because root is taken from its path, and so also destroyed last, after the
  // destructor has moved the working folder back out.
  testing::TempFolder folder_{"dos_services"};
  DosServicesTest()
      : root(folder_.path()),
        clock(makeVirtualClock({2026, 12, 30, 9, 0, 0, 0})),
        dos(*clock, [this](const char* name) -> const char* {
          // The map is searched at each call, so a test can set a drive or printer variable after
          // dos has been built. The pointer returned is good only until that entry is changed.
          auto it = env.find(name);
          return it == env.end() ? nullptr : it->second.c_str();
        }) {
    fs::create_directories(root / "work");
    fs::create_directories(root / "b");
    // The working folder belongs to the whole process, so it is noted before the move and put back
    // by the destructor; otherwise later tests would start inside this one's folder.
    saved = fs::current_path();
    fs::current_path(root / "work");
    env["PX730_DRIVE_B"] = (root / "b").string();
  }
  ~DosServicesTest() override { fs::current_path(saved); }
  // findFirst already delivers the first name, so the loop stores it before asking findNext for
  // another; a search without a match gives an empty list.
  std::vector<std::string> catalogue(const std::string& pattern) {
    std::vector<std::string> names;
    FindEntry e;
    for (bool more = dos.findFirst(pattern, e); more; more = dos.findNext(e)) {
      names.push_back(e.name);
    }
    return names;
  }
  fs::path root, saved;
  std::map<std::string, std::string> env;
  std::unique_ptr<Clock> clock;
  DosServices dos;
};

TEST_F(DosServicesTest, DriveLettersNameTheirFoldersOrTheWorkingFolder) {
  EXPECT_EQ(dos.driveFolder('B'), root / "b");
  EXPECT_EQ(dos.driveFolder('b'), root / "b");
  EXPECT_EQ(dos.driveFolder('C'), root / "work");  // not set
  EXPECT_EQ(dos.driveFolder('E'), root / "work");  // not a drive of ours
  env["PX730_DRIVE_C"] = "";
  EXPECT_EQ(dos.driveFolder('C'), root / "work");
}

TEST_F(DosServicesTest, DataDriveProbe) {
  EXPECT_EQ(dos.CheckDataDrive('B'), 0);  // ready, no data files: still 0
  EXPECT_EQ(dos.CheckDataDrive('C'), 0);
  env["PX730_DRIVE_A"] = (root / "missing").string();
  EXPECT_EQ(dos.CheckDataDrive('A'), 1);
  writeFile(root / "plain", "x");
  env["PX730_DRIVE_D"] = (root / "plain" / "below").string();  // parent is a file
  EXPECT_EQ(dos.CheckDataDrive('D'), 1);
  env["PX730_DRIVE_D"] = (root / "plain").string();  // a file, not a folder
  EXPECT_EQ(dos.CheckDataDrive('D'), 1);
}

TEST_F(DosServicesTest, UnreadableFolderIsNotReady) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can list any folder";
  fs::create_directories(root / "locked");
  fs::permissions(root / "locked", fs::perms::none);
  env["PX730_DRIVE_A"] = (root / "locked").string();
  EXPECT_EQ(dos.CheckDataDrive('A'), 1);
  // The checks above do not end the test on failure, so this line is reached either way and the
  // folder can be listed again by whatever walks the tree later.
  fs::permissions(root / "locked", fs::perms::owner_all);
}

TEST_F(DosServicesTest, NamesMatchExistingFilesWithoutRegardToCase) {
  writeFile(root / "b" / "run1.lid", "data");
  // The path comes back with the spelling found on disk, not the one asked for, because the host's
  // file system may tell RUN1.LID from run1.lid.
  EXPECT_EQ(dos.resolve("B:RUN1.LID"), root / "b" / "run1.lid");
  EXPECT_EQ(dos.resolve("b:Run1.Lid"), root / "b" / "run1.lid");
  EXPECT_TRUE(dos.fileExists("B:RUN1.LID"));
  EXPECT_FALSE(dos.fileExists("RUN1.LID"));  // the working folder is another folder
  EXPECT_EQ(dos.resolve("B:NEW.LID"), root / "b" / "NEW.LID");  // the name as given
  EXPECT_EQ(dos.resolve("PX730.CFG"), root / "work" / "PX730.CFG");
  fs::create_directories(root / "b" / "DIR.LID");
  EXPECT_FALSE(dos.fileExists("B:DIR.LID"));
}

TEST_F(DosServicesTest, ReadFileTakesAWholeFileUpToItsLimitAndTellsWhyNot) {
  using R = DosServices::ReadResult;
  writeFile(root / "b" / "run1.lid", "0123456789");
  std::string bytes;
  EXPECT_EQ(dos.readFile("B:RUN1.LID", 100, bytes), R::kRead);
  EXPECT_EQ(bytes, "0123456789");
  // A limit of four on a ten-byte file still gives kRead, so the result code alone does not tell
  // that the file was cut short.
  EXPECT_EQ(dos.readFile("B:run1.lid", 4, bytes), R::kRead);  // no more than the limit
  EXPECT_EQ(bytes, "0123");
  EXPECT_EQ(dos.readFile("B:NONE.LID", 100, bytes), R::kNotFound);
  fs::create_directories(root / "b" / "DIR.LID");
  EXPECT_EQ(dos.readFile("B:DIR.LID", 100, bytes), R::kNotFound);  // a folder is no file
  if (::geteuid() != 0) {                                          // root reads any file
    fs::permissions(root / "b" / "run1.lid", fs::perms::none);
    EXPECT_EQ(dos.readFile("B:RUN1.LID", 100, bytes), R::kCannotOpen);
    fs::permissions(root / "b" / "run1.lid", fs::perms::owner_all);
  }
}

TEST(DosPatternTest, WildcardsMatchWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A star may run across dots, as in a.b.lid, and may have to give characters back: in R*1.LID it
  // takes UNX of RUNX1. A question mark takes exactly one character, so RUN?.LID refuses both RUN
  // and RUN12. As in DOS, *.* also matches a name without a dot.
  const Case cases[] = {
      {"*.LID", "run1.lid", true},
      {"*.LID", "RUN1.LIA", false},
      {"*.LID", "RUN1", false},
      {"*.LID", "a.b.lid", true},
      {"RUN?.LID", "RUN7.LID", true},
      {"RUN?.LID", "RUN.LID", false},
      {"RUN?.LID", "RUN12.LID", false},
      {"*", "anything.x", true},
      {"*.*", "NOEXT", true},
      {"RUN*.*", "RUN1", true},
      {"RUN*.*", "RAN1", false},
      {"*.*", "a.b", true},
      {"R*1.LID", "RUNX1.LID", true},
      {"R*1.LID", "RUNX2.LID", false},
      {"PX730.CFG", "px730.cfg", true},
      {"**.?ID", "X.LID", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosPatternMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

TEST_F(DosServicesTest, CatalogueListsMatchingRegularFilesSortedByName) {
  // Written out of order and in mixed case. D.LIA and notes.txt drop out by their extension, and
  // SUB.LID below by being a folder.
  for (const char* name : {"c.lid", "A.LID", "B.lid", "notes.txt", "D.LIA"}) {
    writeFile(root / "b" / name, "12345");
  }
  fs::create_directories(root / "b" / "SUB.LID");
  EXPECT_EQ(catalogue("B:*.LID"), (std::vector<std::string>{"A.LID", "B.lid", "c.lid"}));
  EXPECT_TRUE(catalogue("*.LID").empty());  // the working folder
  EXPECT_TRUE(catalogue("B:*.XYZ").empty());

  FindEntry e;
  ASSERT_TRUE(dos.findFirst("b:notes.*", e));
  EXPECT_EQ(e.size, 5u);
  // The file's time is set by the host's real clock, not the virtual one, so only a lower bound
  // can be checked.
  EXPECT_GE(e.modified.year, 2024);
  EXPECT_FALSE(dos.findNext(e));

  env["PX730_DRIVE_A"] = (root / "missing").string();
  EXPECT_FALSE(dos.findFirst("A:*.LID", e));
}

TEST_F(DosServicesTest, ReaderTakesLinesEndedByCrLfOrLfAndCountedBytes) {
  // The NUL is added on its own because a string built from a plain literal would end at it.
  writeFile(root / "f.txt", std::string("one\r\ntwo\nthree\r\n\nlast") + '\0' + "AB");
  DosReader r;
  std::string error, line;
  ASSERT_TRUE(r.open(root / "f.txt", error)) << error;
  std::vector<std::string> lines;
  // The count is tested before the read, so the loop stops after the empty fourth line without
  // consuming "last", which the counted read below needs.
  for (int i = 0; i < 4 && r.readLine(line); ++i) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", ""}));
  char bytes[8] = {};
  ASSERT_TRUE(r.readBytes(bytes, 5));
  EXPECT_EQ(std::string(bytes, 5), std::string("last") + '\0');
  // Too few bytes is a failure rather than a short read, and the two bytes left are not offered as
  // a line afterwards.
  EXPECT_FALSE(r.readBytes(bytes, 3));  // only "AB" is left
  EXPECT_FALSE(r.readLine(line));

  DosReader missing;
  EXPECT_FALSE(missing.open(root / "nope", error));
  EXPECT_NE(error.find("nope"), std::string::npos);
}

TEST_F(DosServicesTest, ReplaceWritesTheNewFileAndLeavesNoTemporaryFile) {
  const fs::path target = root / "b" / "RUN1.LID";
  writeFile(target, "old");
  std::string error;
  ASSERT_TRUE(atomicReplace(target, "new contents", error)) << error;
  EXPECT_EQ(readFile(target), "new contents");
  // A single entry means only the target is there; a temporary file left beside it would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "b"), fs::directory_iterator()), 1);
}

TEST_F(DosServicesTest, WriterWithoutCommitLeavesTheOldFile) {
  const fs::path target = root / "b" / "RUN1.LID";
  writeFile(target, "old");
  {
    // The inner block destroys the writer before the checks, so they see what is left after it is
    // abandoned uncommitted.
    DosWriter w;
    std::string error;
    ASSERT_TRUE(w.open(target, error)) << error;
    ASSERT_TRUE(w.write("half a fi"));
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "b"), fs::directory_iterator()), 1);
}

TEST_F(DosServicesTest, FailedWriteLeavesTheOldFile) {
  const fs::path target = root / "b" / "RUN1.LID";
  writeFile(target, "old");
  // A file size limit makes the write fail even for root (the disk-full case).
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Passing the size limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write returns an error instead, which is the case under test.
  auto* savedHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again without privileges. The
  // 100000 bytes written below go far past 1024.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  const bool ok = atomicReplace(target, std::string(100000, 'x'), error);
  // The limit and the handler are put back before any check, so that a failure report written to a
  // file is not itself cut off by the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, savedHandler);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("RUN1.LID"), std::string::npos) << error;
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "b"), fs::directory_iterator()), 1);
}

TEST_F(DosServicesTest, ReplaceIntoAMissingFolderFails) {
  std::string error;
  EXPECT_FALSE(atomicReplace(root / "missing" / "X.LID", "x", error));
  EXPECT_FALSE(error.empty());
}

TEST_F(DosServicesTest, PrintsGoToNumberedFilesByDefault) {
  std::string error;
  // With number 2 taken, the first print gets 0001 and the second must pass over 0002 to 0003
  // without touching it.
  writeFile(root / "work" / "PRN0002.prn", "taken");
  ASSERT_TRUE(dos.print("first", error)) << error;
  ASSERT_TRUE(dos.print("second", error)) << error;
  EXPECT_EQ(readFile(root / "work" / "PRN0001.prn"), "first");
  EXPECT_EQ(readFile(root / "work" / "PRN0002.prn"), "taken");
  EXPECT_EQ(readFile(root / "work" / "PRN0003.prn"), "second");
}

TEST_F(DosServicesTest, PrintsAppendToTheNamedSink) {
  env["PX730_PRN"] = (root / "printer.bin").string();
  std::string error;
  // The length is given because the last of the four bytes is a NUL. The second print adds CR LF
  // unchanged, which makes the six bytes compared below.
  ASSERT_TRUE(dos.print(std::string("\x1b"
                                    "K\x02\x00",
                                    4),
                        error))
      << error;
  ASSERT_TRUE(dos.print("\r\n", error)) << error;
  EXPECT_EQ(readFile(root / "printer.bin"), std::string("\x1b"
                                                        "K\x02\x00\r\n",
                                                        6));
  env["PX730_PRN"] = (root / "missing" / "lp0").string();
  EXPECT_FALSE(dos.print("x", error));
  EXPECT_NE(error.find("lp0"), std::string::npos);
}

// A waiter that counts its waits: the print waits through it, never in the kernel.
class CountingWaiter : public DeviceWaiter {
 public:
  double realNow() const override { return monotonicSeconds(); }
  // Waits for room to write, whatever direction is asked for. True means only that the deadline
  // has not passed or the device has reported something, so the caller must try its write again
  // and be ready to wait once more.
  bool waitForDevice(int fd, Direction, double deadline) override {
    ++waits;
    pollfd watch{fd, POLLOUT, 0};
    // Each wait lasts about 50 ms at most, so a stall is made of many waits. The added millisecond
    // makes up for truncation: 0.4 ms left would otherwise become a timeout of 0 and spin.
    const double left = std::min(deadline - realNow(), 0.05);
    const int n = ::poll(&watch, 1, left > 0 ? static_cast<int>(left * 1000) + 1 : 0);
    return n > 0 || realNow() < deadline;
  }
  double now() const override { return realNow(); }
  void sleepFor(double) override {}
  int waits = 0;
};

// A printer sink that is a FIFO.
struct FifoSink {
  const char* name;
  // Without a reader, a non-blocking open of a FIFO for writing fails; with one that never reads,
  // the open succeeds but the pipe fills up. The two stalls thus arise at different steps and must
  // end in the same message.
  enum { kNoReader, kReaderThatNeverReads, kReaderThatReadsAll } reader;
};

class PrinterFifo : public DosServicesTest, public ::testing::WithParamInterface<FifoSink> {};

TEST_P(PrinterFifo, IsWrittenWithoutBlockingAndAStalledOneEndsThePrint) {
  const fs::path fifo = root / "lp0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  env["PX730_PRN"] = fifo.string();
  // More than a pipe holds, so that a reader that never reads stalls the print.
  std::string page(300 * 1024, '\0');
  // The pattern repeats every 251 bytes, which does not divide the usual block sizes. Losing a
  // 4096-byte block would shift it by 80 places, so lost or swapped blocks show in the comparison.
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>(i * 7 % 251);
  int readerFd = -1;
  std::string received;
  std::thread reader;
  if (GetParam().reader == FifoSink::kReaderThatNeverReads) {
    // Without O_NONBLOCK this open would wait for a writer, which appears only when print is
    // called later on this same thread.
    readerFd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readerFd, 0);
  } else if (GetParam().reader == FifoSink::kReaderThatReadsAll) {
    // This open does block until print opens the other end, so it needs its own thread. Print may
    // come first and find no reader yet, and has to keep trying.
    reader = std::thread([&] {
      const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      char buffer[4096];
      // The read returns 0 once the writing end is closed, which ends the loop; a failed open
      // skips it entirely.
      for (ssize_t n = 0; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<size_t>(n));
      }
      if (fd >= 0) ::close(fd);
    });
  }
  CountingWaiter waiter;
  std::string error;
  const double started = monotonicSeconds();
  const bool printed = dos.print(page, error, &waiter, 0.5);
  const double took = monotonicSeconds() - started;
  // The thread appends to received, so it must have finished before the string is compared.
  if (reader.joinable()) reader.join();
  if (readerFd >= 0) ::close(readerFd);
  if (GetParam().reader == FifoSink::kReaderThatReadsAll) {
    EXPECT_TRUE(printed) << error;
    EXPECT_EQ(received, page);
  } else {
    EXPECT_FALSE(printed);
    EXPECT_NE(error.find(fifo.string() + ": took no bytes for 0.5 s"), std::string::npos) << error;
    EXPECT_GE(took, 0.5);
    EXPECT_LT(took, 5.0);
    // At about 50 ms a wait, half a second of stall takes around ten, so more than three leaves
    // room for a slow machine.
    EXPECT_GT(waiter.waits, 3) << "the print waited through the program's wait";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sinks, PrinterFifo,
    ::testing::Values(FifoSink{"NoReader", FifoSink::kNoReader},
                      FifoSink{"ReaderThatNeverReads", FifoSink::kReaderThatNeverReads},
                      FifoSink{"ReaderThatReadsAll", FifoSink::kReaderThatReadsAll}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillTest, FillsExactlyCountBytes) {
  char b[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
  FillBlanks(b + 1, 3);
  // The blanks start at the second byte, so an x on either side shows a fill that strays. The
  // zeros then cover the first x and one blank, leaving two blanks.
  EXPECT_EQ(std::string(b, 6), "x   xx");
  FillZeros(b, 2);
  EXPECT_EQ(std::string(b, 6), std::string("\0\0  xx", 6));
}

}  // namespace
}  // namespace px
