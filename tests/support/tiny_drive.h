// A drive that fills or cannot be written: a small tmpfs mounted on a fresh folder of the
// test's own, unmounted and removed when the object goes. Mounting needs root: mounted() is
// false otherwise, and the test says so and skips.
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace px::testing {

class TinyDrive {
 public:
  explicit TinyDrive(const std::string& name, size_t bytes = 256 * 1024)
      : folder_(name), options_("size=" + std::to_string(bytes) + ",mode=0777") {
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", 0, options_.c_str()) == 0) {
      mounted_ = true;
    } else {
      why_ = std::strerror(errno);
    }
  }
  ~TinyDrive() {
    if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
  }
  TinyDrive(const TinyDrive&) = delete;
  TinyDrive& operator=(const TinyDrive&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted, for the skip message.
  std::string skipReason() const {
    return "a small tmpfs cannot be mounted here (" + why_ +
           "); run as root to test a full or "
           "read-only drive";
  }
  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }
  bool exists(const std::string& name) const { return folder_.exists(name); }
  std::string read(const std::string& name) const { return folder_.read(name); }

  // The drive read-only from now on, as a write-protected stick.
  bool makeReadOnly() {
    return ::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                   options_.c_str()) == 0;
  }
  // Fills the drive with a file FILLER.BIN until no byte more fits, then gives back
  // `leave` bytes of it.
  void fill(size_t leave) {
    const std::string path = (folder_ / "FILLER.BIN").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    off_t size = 0;
    for (ssize_t n = 0; (n = ::write(fd, block.data(), block.size())) > 0;) size += n;
    if (::ftruncate(fd, size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0)) {
    }
    ::close(fd);
  }
  // Gives the whole filler back.
  void makeRoom() { std::filesystem::remove(folder_ / "FILLER.BIN"); }

 private:
  TempFolder folder_;
  std::string options_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace px::testing
