// The linux-gpib library, loaded at run time so that PX730 builds and runs without it: the
// few entry points of its documented C interface that the program uses, the status bits and
// error codes it reports, and their names in words for messages. Nothing of the library's own
// headers is used; the declarations here are written from the interface's documentation.
#pragma once

#include <string>

namespace px {

// The interface's constants (NI-488 style).
namespace gpib488 {
// ibsta bits.
constexpr int kErr = 0x8000, kTimo = 0x4000, kEnd = 0x2000, kSrqi = 0x1000, kRqs = 0x0800,
              kCmpl = 0x0100, kLok = 0x0080, kRem = 0x0040, kCic = 0x0020, kAtn = 0x0010,
              kTacs = 0x0008, kLacs = 0x0004, kDtas = 0x0002, kDcas = 0x0001;
// iberr codes.
constexpr int kEdvr = 0, kEcic = 1, kEnol = 2, kEadr = 3, kEarg = 4, kEsac = 5, kEabo = 6,
              kEneb = 7, kEdma = 8, kEoip = 10, kEcap = 11, kEfso = 12, kEbus = 14, kEstb = 15,
              kEsrq = 16, kEtab = 20;
// Time-out codes (ibdev's timo): T10us = 1 ... T1000s = 17.
constexpr int kT10ms = 7, kT30ms = 8, kT100ms = 9, kT300ms = 10, kT1s = 11;
constexpr int kNoSecondaryAddress = 0;
}  // namespace gpib488

// The library to load: PX730_GPIB_LIBRARY, else libgpib.so.0 (found as the loader finds
// libraries).
std::string gpibLibraryPath();

class GpibLibrary {
 public:
  GpibLibrary() = default;
  ~GpibLibrary();
  GpibLibrary(const GpibLibrary&) = delete;
  GpibLibrary& operator=(const GpibLibrary&) = delete;

  // Loads the library and finds its entry points. False with a reason naming the file:
  // "cannot load libgpib.so.0: libgpib.so.0: cannot open shared object file: ...", or
  // "... has no ibdev".
  bool load(const std::string& path, std::string& error);
  bool loaded() const { return handle_ != nullptr; }

  // The entry points, as documented. Each call's status, error and count are read right
  // after it through the thread's accessors (status(), error(), count()).
  int ibdev(int board, int pad, int sad, int timo, int sendEoi, int eos) const;
  int ibwrt(int ud, const void* data, long count) const;
  int ibrd(int ud, void* data, long count) const;
  int ibonl(int ud, int online) const;
  // Whether a listener answers at pad on the descriptor's board; false when the library has
  // no ibln (then nobody can tell, and the first exchange will).
  bool hasIbln() const { return ibln_ != nullptr; }
  int ibln(int ud, int pad, int sad, short* found) const;
  int status() const;  // ThreadIbsta
  int error() const;   // ThreadIberr
  long count() const;  // ThreadIbcntl (ThreadIbcnt where the library lacks it)

  // "ERR TIMO CMPL": the set bits of a status, by their names.
  static std::string statusText(int ibsta);
  // "ENOL (no listener on the bus)"; EDVR adds the system error that ibcntl holds.
  static std::string errorText(int iberr, long ibcntl);

 private:
  using Ibdev = int (*)(int, int, int, int, int, int);
  using Ibwrt = int (*)(int, const void*, long);
  using Ibrd = int (*)(int, void*, long);
  using Ibonl = int (*)(int, int);
  using Ibln = int (*)(int, int, int, short*);
  using Accessor = int (*)();
  using LongAccessor = long (*)();

  void* handle_ = nullptr;
  Ibdev ibdev_ = nullptr;
  Ibwrt ibwrt_ = nullptr;
  Ibrd ibrd_ = nullptr;
  Ibonl ibonl_ = nullptr;
  Ibln ibln_ = nullptr;
  Accessor status_ = nullptr, error_ = nullptr, count_ = nullptr;
  LongAccessor countLong_ = nullptr;
};

}  // namespace px
