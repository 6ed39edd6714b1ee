// A file system without hard links, as FAT sticks and network shares are, for a program
// run with LD_PRELOAD naming this library: every link() and linkat() fails with EPERM.
#include <cerrno>

extern "C" int link(const char*, const char*) {
  errno = EPERM;
  return -1;
}

extern "C" int linkat(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}
