// The append-only file: open, lock, write, flush, remove.
#include "platform/append_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace px {

bool AppendFile::create(const std::filesystem::path& path, std::string& error, bool& taken) {
  close();
  taken = false;
  // A file of that name is never emptied: it may be the journal of a run that died, whose
  // samples are in no other file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    lastErrno_ = errno;
    taken = errno == EEXIST;
    error = path.string() + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    lastErrno_ = errno;
    error = path.string() + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  fd_ = fd;
  path_ = path;
  size_ = 0;
  lastErrno_ = 0;
  whole_ = true;
  return true;
}

bool AppendFile::append(std::string_view bytes) {
  if (fd_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      lastErrno_ = n < 0 ? errno : ENOSPC;
      // A torn record would hide every record after it: the file goes back to its last
      // whole append.
      whole_ = ::ftruncate(fd_, static_cast<off_t>(size_)) == 0 &&
               ::lseek(fd_, static_cast<off_t>(size_), SEEK_SET) >= 0;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  size_ += bytes.size();
  return true;
}

AppendFile::~AppendFile() {
  close();
  if (flusher_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    flusher_.join();
  }
}

bool AppendFile::syncData() {
  return fd_ >= 0 && ::fdatasync(fd_) == 0;
}

void AppendFile::syncDataSoon() {
  if (fd_ < 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  if (pendingFd_ >= 0) return;  // the last one is still under way
  pendingFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (pendingFd_ < 0) return;
  if (!flusher_.joinable()) flusher_ = std::thread([this] { flusher(); });
  wake_.notify_one();
}

void AppendFile::flusher() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pendingFd_ >= 0; });
    if (pendingFd_ >= 0) {
      const int fd = pendingFd_;
      lock.unlock();
      ::fdatasync(fd);
      ::close(fd);
      lock.lock();
      pendingFd_ = -1;
    }
    if (stopping_) return;
  }
}

void AppendFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void AppendFile::remove() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  close();
}

bool heldByAnotherProgram(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

}  // namespace px
