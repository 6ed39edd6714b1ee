// Loading the linux-gpib library with the dynamic loader, and its status and errors in words.
#include "platform/devices/gpib_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace px {

// Binds a C library's functions to member pointers at run time and turns its status and error
// numbers into text. load() has to succeed before the forwarding methods are used, since they call
// through their pointers unchecked, apart from ibln(). After a bus call the same thread reads
// status(), error() and count(), and statusText() and errorText() put those values in words.
std::string gpibLibraryPath() {
  const char* value = std::getenv("PX730_GPIB_LIBRARY");
  if (value != nullptr && *value != '\0') return value;
  return "libgpib.so.0";
}

GpibLibrary::~GpibLibrary() {
  if (handle_) dlclose(handle_);
}

bool GpibLibrary::load(const std::string& path, std::string& error) {
  // A second load keeps the library already held, whatever path it is given.
  if (handle_) return true;
  // RTLD_NOW resolves the library's symbols here, so an unmet dependency fails the load and not a
  // later call.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // The loader's reason starts with the file's name, which is said already.
    const char* reason = dlerror();
    std::string why = reason ? reason : "";
    // For libgpib.so.0 the prefix is 12 characters plus the colon and space, so 14 are erased.
    if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
    error = "cannot load " + path + ": " + (why.empty() ? "unknown reason" : why);
    return false;
  }
  bool missing = false;
  std::string lacks;
  // Goes on past a missing name, so that the error lists each required one that is absent, as in
  // "ibrd, ibonl".
  auto find = [&](const char* name, bool needed) {
    void* symbol = dlsym(handle, name);
    if (!symbol && needed) {
      missing = true;
      lacks += lacks.empty() ? name : std::string(", ") + name;
    }
    return symbol;
  };
  ibdev_ = reinterpret_cast<Ibdev>(find("ibdev", true));
  ibwrt_ = reinterpret_cast<Ibwrt>(find("ibwrt", true));
  ibrd_ = reinterpret_cast<Ibrd>(find("ibrd", true));
  ibonl_ = reinterpret_cast<Ibonl>(find("ibonl", true));
  ibln_ = reinterpret_cast<Ibln>(find("ibln", false));
  status_ = reinterpret_cast<Accessor>(find("ThreadIbsta", true));
  error_ = reinterpret_cast<Accessor>(find("ThreadIberr", true));
  countLong_ = reinterpret_cast<LongAccessor>(find("ThreadIbcntl", false));
  // Looked up after countLong_, because the int counter is required only when the long one is
  // absent.
  count_ = reinterpret_cast<Accessor>(find("ThreadIbcnt", countLong_ == nullptr));
  if (missing) {
    dlclose(handle);
    error = path + " is not the linux-gpib library: it has no " + lacks;
    return false;
  }
  // Set last, so that loaded() turns true only once the required entry points are found.
  handle_ = handle;
  return true;
}

int GpibLibrary::ibdev(int board, int pad, int sad, int timo, int sendEoi, int eos) const {
  return ibdev_(board, pad, sad, timo, sendEoi, eos);
}
int GpibLibrary::ibwrt(int ud, const void* data, long count) const {
  return ibwrt_(ud, data, count);
}
int GpibLibrary::ibrd(int ud, void* data, long count) const {
  return ibrd_(ud, data, count);
}
int GpibLibrary::ibonl(int ud, int online) const {
  return ibonl_(ud, online);
}
// Without the entry point this returns 0 and leaves found untouched, so a caller has to ask
// hasIbln() to tell that from an answer.
int GpibLibrary::ibln(int ud, int pad, int sad, short* found) const {
  return ibln_ ? ibln_(ud, pad, sad, found) : 0;
}
int GpibLibrary::status() const {
  return status_();
}
int GpibLibrary::error() const {
  return error_();
}
long GpibLibrary::count() const {
  return countLong_ ? countLong_() : count_();
}

std::string GpibLibrary::statusText(int ibsta) {
  using namespace gpib488;
  static const struct {
    int bit;
    const char* name;
  } kBits[] = {{kErr, "ERR"},   {kTimo, "TIMO"}, {kEnd, "END"},   {kSrqi, "SRQI"}, {kRqs, "RQS"},
               {kCmpl, "CMPL"}, {kLok, "LOK"},   {kRem, "REM"},   {kCic, "CIC"},   {kAtn, "ATN"},
               {kTacs, "TACS"}, {kLacs, "LACS"}, {kDtas, "DTAS"}, {kDcas, "DCAS"}};
  std::string text;
  for (const auto& b : kBits) {
    // 0xC100 is 0x8000, 0x4000 and 0x0100, which gives "ERR TIMO CMPL". Bits outside the table are
    // left out.
    if (ibsta & b.bit) text += (text.empty() ? "" : " ") + std::string(b.name);
  }
  return text.empty() ? "0" : text;
}

std::string GpibLibrary::errorText(int iberr, long ibcntl) {
  using namespace gpib488;
  static const struct {
    int code;
    const char* name;
    const char* meaning;
  } kErrors[] = {
      {kEdvr, "EDVR", "a system error"},
      {kEcic, "ECIC", "the board is not the controller in charge"},
      {kEnol, "ENOL", "no listener on the bus"},
      {kEadr, "EADR", "the board is not addressed correctly"},
      {kEarg, "EARG", "an invalid argument"},
      {kEsac, "ESAC", "the board is not the system controller"},
      {kEabo, "EABO", "the transfer was aborted or timed out"},
      {kEneb, "ENEB", "no such GPIB board"},
      {kEdma, "EDMA", "a DMA error"},
      {kEoip, "EOIP", "an asynchronous transfer is in progress"},
      {kEcap, "ECAP", "the board cannot do that"},
      {kEfso, "EFSO", "a file system error"},
      {kEbus, "EBUS", "a bus error"},
      {kEstb, "ESTB", "the serial poll queue overflowed"},
      {kEsrq, "ESRQ", "the service request line is stuck"},
      {kEtab, "ETAB", "a table problem"},
  };
  for (const auto& e : kErrors) {
    if (e.code != iberr) continue;
    std::string text = std::string(e.name) + " (" + e.meaning;
    // Only EDVR takes the count as an errno: errorText(0, 2) puts strerror(2) after "a system
    // error: ".
    if (iberr == kEdvr && ibcntl > 0)
      text += ": " + std::string(std::strerror(static_cast<int>(ibcntl)));
    return text + ")";
  }
  // A code outside the table, such as 9, is given as its number: "error 9".
  return "error " + std::to_string(iberr);
}

}  // namespace px
