// DOS services over Linux folders: drive letters, case-insensitive names, the catalogue
// search, sequential files with atomic replacement, the data drive probe and the printer.
#include "platform/dos_services.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

namespace px {

namespace fs = std::filesystem;

namespace {

// Maps DOS names and drive letters onto Linux paths, and moves bytes to and from files and a
// printer sink. Names go through splitDrive() and driveFolder(), and resolve() then looks for the
// file on disk; the readers and writers take the finished path. A search collects its matches in
// findFirst() and hands them out through findNext(), so the two share state in the object.
// DosWriter needs the order open(), write(), commit(), and its target stays as it was until the
// rename in commit(). Failures come back as return values with a reason built from errno.
char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// Splits "C:NAME" into the drive letter (0 when none) and the name.
std::string_view splitDrive(std::string_view dosName, char& drive) {
  drive = 0;
  // Only a letter before the colon counts as a drive, so "1:X" stays a whole name. "C:" alone
  // gives the drive 'C' and an empty name.
  if (dosName.size() >= 2 && dosName[1] == ':' &&
      std::isalpha(static_cast<unsigned char>(dosName[0]))) {
    drive = dosName[0];
    return dosName.substr(2);
  }
  return dosName;
}

// Falls back to "." when the folder cannot be told, so callers get a usable path and no exception.
fs::path workingFolder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? fs::path(".") : p;
}

// Matches in one pass, going back only to the last star. "R*1" against "RUN11": the star first
// stands for nothing, then grows over "U" and "UN"; the first '1' matches but a character is left
// over, so the star grows to "UN1" and the last '1' completes the match.
bool globMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  // The place of the last star in the pattern, and where in the name the text after that star was
  // last tried.
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // A mismatch after a star: let the star swallow one more character and try the rest of the
      // pattern again from there.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. The last field is 0
// because time_t holds whole seconds here.
CivilTime civilOf(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return CivilTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   0};
}

// Reads errno when called, so it must come before any other call that could change it.
std::string errnoText(const fs::path& path) {
  return path.string() + ": " + std::strerror(errno);
}

// Makes a new name in the folder of path durable.
void syncFolderOf(const fs::path& path) {
  // A bare file name has an empty parent path, which open() would refuse; "." names the same
  // folder.
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace

bool dosPatternMatch(std::string_view pattern, std::string_view name) {
  if (globMatch(pattern, name)) return true;
  // "*.*" against "README" fails above for want of a dot, then matches here as "*". A name that
  // has a dot gets no second try.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    return globMatch(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

// The clock is kept by reference and must outlive this object.
DosServices::DosServices(const Clock& clock, EnvLookup env) : clock_(clock), env_(std::move(env)) {
  if (!env_) env_ = [](const char* name) -> const char* { return std::getenv(name); };
}

fs::path DosServices::driveFolder(char drive) const {
  const char d = upper(drive);
  // The variable is looked up at each call, 'c' and 'C' both giving PX730_DRIVE_C. An empty value
  // counts as unset.
  if (d >= 'A' && d <= 'D') {
    const std::string variable = std::string("PX730_DRIVE_") + d;
    const char* folder = env_(variable.c_str());
    if (folder != nullptr && *folder != '\0') return fs::path(folder);
  }
  return workingFolder();
}

fs::path DosServices::homeFolder() const {
  const char* home = env_("HOME");
  return home != nullptr && *home != '\0' ? fs::path(home) : fs::path();
}

int DosServices::CheckDataDrive(char dataDrive) const {
  // The drive is ready when its folder can be listed; whether it holds data files does not
  // matter.
  std::error_code ec;
  // Opening the iterator is the whole test; the error_code form reports a missing or unreadable
  // folder without throwing.
  fs::directory_iterator it(driveFolder(dataDrive), ec);
  return ec ? 1 : 0;
}

fs::path DosServices::resolve(std::string_view dosName) const {
  char drive = 0;
  const std::string_view name = splitDrive(dosName, drive);
  const fs::path folder = drive != 0 ? driveFolder(drive) : workingFolder();
  fs::path exact = folder / std::string(name);
  std::error_code ec;
  // The exact spelling wins over names that differ in case. An empty name, as from "C:", yields
  // the folder's own path without a search.
  if (name.empty() || fs::exists(exact, ec)) return exact;
  // If several names differ only in case, the first one the listing yields is taken, and that
  // order is not defined. A listing error ends the loop and falls through to the name as given.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (sameIgnoringCase(it->path().filename().string(), name)) return it->path();
  }
  return exact;
}

bool DosServices::fileExists(std::string_view dosName) const {
  std::error_code ec;
  return fs::is_regular_file(resolve(dosName), ec);
}

DosServices::ReadResult DosServices::readFile(std::string_view dosName, size_t limit,
                                              std::string& bytes) const {
  const fs::path path = resolve(dosName);
  std::error_code ec;
  // This check has to come before the open: fopen() can open a folder for reading, and would block
  // on a FIFO without a writer. In this case and the next, bytes is left untouched.
  if (!fs::is_regular_file(path, ec)) return ReadResult::kNotFound;
  DosReader reader;
  std::string error;
  if (!reader.open(path, error)) return ReadResult::kCannotOpen;
  return reader.readUpTo(bytes, limit) ? ReadResult::kRead : ReadResult::kReadError;
}

// Takes the whole listing at once, so files made or removed between findNext() calls do not
// disturb the search. A second findFirst() discards the first one's remaining matches.
bool DosServices::findFirst(std::string_view pattern, FindEntry& entry) {
  found_.clear();
  foundNext_ = 0;
  char drive = 0;
  const std::string_view namePattern = splitDrive(pattern, drive);
  const fs::path folder = drive != 0 ? driveFolder(drive) : workingFolder();
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!dosPatternMatch(namePattern, name)) continue;
    struct stat st {};
    // stat() follows links, so a link to a regular file is listed with the size and time of that
    // file. Folders, and entries that vanished since the listing, are skipped.
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found_.push_back(FindEntry{name, static_cast<uint64_t>(st.st_size), civilOf(st.st_mtime)});
  }
  // Folder order is arbitrary; sorting makes the catalogue repeatable. The comparison is by bytes,
  // so "Z" comes before "a".
  std::sort(found_.begin(), found_.end(),
            [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
  return findNext(entry);
}

// Leaves entry unchanged when it returns false, as it does before any findFirst().
bool DosServices::findNext(FindEntry& entry) {
  if (foundNext_ >= found_.size()) return false;
  entry = found_[foundNext_++];
  return true;
}

namespace {

// Waits, yielding through the waiter when there is one, until fd can be written (fd < 0:
// until the deadline alone). False when the deadline came first.
bool waitToWrite(DeviceWaiter* waiter, int fd, double deadline) {
  if (waiter != nullptr)
    return waiter->waitForDevice(fd, DeviceWaiter::Direction::kWrite, deadline);
  // poll() ignores a negative descriptor, which turns this call into a plain timed sleep.
  pollfd watch{fd, POLLOUT, 0};
  const double left = deadline - monotonicSeconds();
  // Rounding up keeps a remainder such as 0.0004 s at 1 ms; rounded down it would be 0 and the
  // caller would spin until the deadline.
  const int n = ::poll(&watch, 1, left > 0 ? static_cast<int>(std::ceil(left * 1000)) : 0);
  // Only a timeout gives false. An interrupted or failed poll (-1) counts as ready, and the
  // caller's next write shows what is the matter.
  return n != 0;
}

// Deadlines must be computed with this clock, the one the wait itself goes by: the waiter's when
// there is one, else the monotonic clock.
double nowSeconds(DeviceWaiter* waiter) {
  return waiter != nullptr ? waiter->realNow() : monotonicSeconds();
}

std::string stallText(const fs::path& path, double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return path.string() + ": took no bytes for " + text + " s";
}

}  // namespace

bool DosServices::print(std::string_view bytes, std::string& error, DeviceWaiter* waiter,
                        double stallSeconds) {
  const char* sink = env_("PX730_PRN");
  int fd = -1;
  fs::path path;
  // This first deadline bounds the wait for a FIFO's reader; writing gets a fresh one below.
  double deadline = nowSeconds(waiter) + stallSeconds;
  if (sink != nullptr && *sink != '\0') {
    path = sink;
    for (;;) {
      // O_NONBLOCK makes a FIFO without a reader fail at once with ENXIO, where a blocking open
      // would hang beyond the reach of the waiter.
      fd = ::open(sink, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
      if (fd >= 0) break;
      // ENXIO: a FIFO that nobody reads yet; the reader may still come.
      if (errno == EINTR) continue;
      if (errno != ENXIO) {
        error = errnoText(path);
        return false;
      }
      if (nowSeconds(waiter) >= deadline) {
        error = stallText(path, stallSeconds) + " (no reader)";
        return false;
      }
      // There is no descriptor to watch yet, so the open is tried again every 0.1 s, or sooner if
      // the deadline is nearer.
      waitToWrite(waiter, -1, std::min(deadline, nowSeconds(waiter) + 0.1));
    }
  } else {
    // The first free number; O_EXCL keeps two prints from sharing a file.
    const fs::path folder = workingFolder();
    for (int n = 1; n <= 9999 && fd < 0; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "PRN%04d.prn", n);
      path = folder / name;
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      // EEXIST just moves on to the next number; any other error would meet the following numbers
      // as well.
      if (fd < 0 && errno != EEXIST) {
        error = errnoText(path);
        return false;
      }
    }
    if (fd < 0) {
      error = folder.string() + ": no free printer file name";
      return false;
    }
  }
  const char* p = bytes.data();
  size_t left = bytes.size();
  // Waiting for a reader may have used up most of the first deadline, so the count starts again
  // here.
  deadline = nowSeconds(waiter) + stallSeconds;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      deadline = nowSeconds(waiter) + stallSeconds;  // it takes bytes: a slow printer is fine
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Gives up only when the wait failed and the clock agrees that the time is over; otherwise
      // the write is tried again.
      if (!waitToWrite(waiter, fd, deadline) && nowSeconds(waiter) >= deadline) {
        error = stallText(path, stallSeconds);
        ::close(fd);
        return false;
      }
      continue;
    }
    // The text is built before close(), which could overwrite errno.
    error = n == 0 ? path.string() + ": took no bytes" : errnoText(path);
    ::close(fd);
    return false;
  }
  // Some file systems report a failed write only at close, so its result decides whether the print
  // succeeded.
  if (::close(fd) != 0) {
    error = errnoText(path);
    return false;
  }
  return true;
}

// --- sequential reading ------------------------------------------------------------------

DosReader::~DosReader() {
  close();
}

// Closes any file still open, so one reader can serve several files in turn.
bool DosReader::open(const fs::path& path, std::string& error) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) {
    error = errnoText(path);
    return false;
  }
  return true;
}

bool DosReader::readLine(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  int c = 0;
  // Tells an empty line from the end of the file: "A\n\nB" gives "A", "" and "B", the last without
  // a line end, and then false.
  bool any = false;
  while ((c = std::fgetc(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// On false the buffer may be partly filled, and the reader has moved past what it read.
bool DosReader::readBytes(void* buffer, size_t count) {
  if (file_ == nullptr) return false;
  return std::fread(buffer, 1, count, file_) == count;
}

bool DosReader::readUpTo(std::string& bytes, size_t limit) {
  bytes.clear();
  if (file_ == nullptr) return false;
  // The full limit is allocated before reading, so limit also sets the memory used, however short
  // the file.
  bytes.resize(limit);
  const size_t n = std::fread(bytes.data(), 1, limit, file_);
  bytes.resize(n);
  // A short count alone is no failure, since the file may just have ended; only the stream's error
  // flag tells the two apart.
  return std::ferror(file_) == 0;
}

void DosReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// --- atomic writing ----------------------------------------------------------------------

DosWriter::~DosWriter() {
  // commit() clears file_, so a file still open here was never put in place and its temporary
  // goes.
  if (file_ != nullptr) {
    std::fclose(file_);
    ::unlink(temp_.c_str());
  }
}

bool DosWriter::open(const fs::path& target, std::string& error) {
  if (file_ != nullptr) {
    std::fclose(file_);
    ::unlink(temp_.c_str());
    file_ = nullptr;
  }
  failed_ = false;
  writeErrno_ = 0;
  target_ = target;
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // The temporary must lie in the target's folder because rename() cannot cross file systems.
  // mkostemp() replaces the X's in this string, so "RUN1.LID" may be written as
  // ".RUN1.LID.a8Kq2Z".
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errnoText(target);
    return false;
  }
  temp_ = pattern;
  // mkostemp makes the file private; give it the mode the target has, or a new file's.
  struct stat st {};
  mode_t mode = 0;
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so it is set to 0 and put straight back. With a
    // mask of 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  // From here the stream owns the descriptor; only if fdopen() fails must the descriptor be closed
  // by hand.
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    error = errnoText(target);
    ::close(fd);
    ::unlink(temp_.c_str());
    return false;
  }
  return true;
}

// The first failure sticks: later writes are refused, and commit() reports the errno saved here,
// however many calls came between.
bool DosWriter::write(std::string_view bytes) {
  if (file_ == nullptr || failed_) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failed_ = true;
    writeErrno_ = errno != 0 ? errno : EIO;
  }
  return !failed_;
}

bool DosWriter::commit(std::string& error) {
  if (file_ == nullptr) {
    error = target_.string() + ": not open";
    return false;
  }
  int savedErrno = failed_ ? writeErrno_ : 0;
  // fflush() hands the buffered bytes to the system and fsync() puts them on the disk. Both must
  // precede the rename, or a crash could leave the target's name on incomplete data.
  if (savedErrno == 0 && (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0)) {
    savedErrno = errno != 0 ? errno : EIO;
  }
  // The stream is closed even after a failure, and the first error found is the one reported. The
  // writer then needs a new open() before further use.
  if (std::fclose(file_) != 0 && savedErrno == 0) savedErrno = errno;
  file_ = nullptr;
  if (savedErrno == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) savedErrno = errno;
  if (savedErrno != 0) {
    ::unlink(temp_.c_str());
    error = target_.string() + ": " + std::strerror(savedErrno);
    return false;
  }
  syncFolderOf(target_);  // the rename itself durable
  return true;
}

bool atomicReplace(const fs::path& target, std::string_view bytes, std::string& error) {
  DosWriter writer;
  if (!writer.open(target, error)) return false;
  writer.write(bytes);  // a failed write is reported by commit(), which removes the temp file
  return writer.commit(error);
}

bool atomicCreate(const fs::path& target, std::string_view bytes, std::string& error,
                  bool& existed) {
  // O_EXCL fails when the name is there, whoever made it meanwhile: nothing is replaced.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Taken before errnoText() runs, while errno still belongs to the open.
  existed = fd < 0 && errno == EEXIST;
  if (fd < 0) {
    error = errnoText(target);
    return false;
  }
  int savedErrno = 0;
  // write() may take fewer bytes than offered, so the loop goes on from what was done.
  for (size_t done = 0; done < bytes.size() && savedErrno == 0;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing yet reports no error is treated as a full disk; otherwise the
    // loop would never end.
    if (n <= 0) savedErrno = n < 0 ? errno : ENOSPC;
    if (n > 0) done += static_cast<size_t>(n);
  }
  if (savedErrno == 0 && ::fsync(fd) != 0) savedErrno = errno;
  if (::close(fd) != 0 && savedErrno == 0) savedErrno = errno;
  if (savedErrno != 0) {
    ::unlink(target.c_str());  // ours, and not whole
    error = target.string() + ": " + std::strerror(savedErrno);
    return false;
  }
  syncFolderOf(target);
  return true;
}

// A zero or negative count writes nothing, and no terminating NUL is added.
void FillBlanks(char* buffer, int count) {
  if (count > 0) std::memset(buffer, ' ', static_cast<size_t>(count));
}

void FillZeros(void* buffer, int count) {
  if (count > 0) std::memset(buffer, 0, static_cast<size_t>(count));
}

}  // namespace px
