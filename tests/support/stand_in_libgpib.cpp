// A stand-in for the linux-gpib library, built for the tests as libgpib.so.0: the entry
// points px730 loads, with the library's documented behaviour, and one instrument on board 0
// whose bytes go to and come from a serial line (la320sim --link, or a test's terminal).
// Its GPIB interface sends an LF after each CR of a reply, with END on the LF.
//
//   STAND_IN_GPIB_LINE      the instrument's line (required for ibdev on board 0 to work)
//   STAND_IN_GPIB_ADDRESS   its primary address (default 8)
//   STAND_IN_GPIB_BOARDS    how many boards there are (default 1)
//   STAND_IN_GPIB_LOG       a file that gets one line per call
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

namespace {

// The interface's constants, as documented.
constexpr int ERR = 0x8000, TIMO = 0x4000, END = 0x2000, CMPL = 0x100;
constexpr int EDVR = 0, ENOL = 2, EARG = 4, EABO = 6, ENEB = 7, EBUS = 14;

thread_local int ibstaNow = 0, iberrNow = 0;
thread_local long ibcntNow = 0;

struct Device {
  bool open = false;
  int pad = 0;
  double timeoutSeconds = 0;
  bool eoi = false;
  int line = -1;
  std::deque<std::pair<char, bool>> pending;  // bytes from the instrument, END on the LF
};
Device device;

int envNumber(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

void log(const std::string& text) {
  const char* path = std::getenv("STAND_IN_GPIB_LOG");
  if (!path || !*path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
  }
}

std::string quoted(const char* data, long count) {
  std::string out = "\"";
  for (long i = 0; i < count; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

int finish(int sta, int err, long count) {
  ibstaNow = sta;
  iberrNow = err;
  ibcntNow = count;
  return sta;
}

double seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double timeoutSeconds(int code) {
  static const double kSeconds[] = {1e9, 10e-6, 30e-6, 100e-6, 300e-6, 1e-3, 3e-3, 10e-3, 30e-3,
                                    0.1, 0.3,   1,     3,      10,     30,   100,  300,   1000};
  return code >= 0 && code <= 17 ? kSeconds[code] : -1;
}

bool listenerAt(int pad) {
  return device.line >= 0 && pad == envNumber("STAND_IN_GPIB_ADDRESS", 8);
}

}  // namespace

extern "C" {

int ThreadIbsta() {
  return ibstaNow;
}
int ThreadIberr() {
  return iberrNow;
}
int ThreadIbcnt() {
  return static_cast<int>(ibcntNow);
}
long ThreadIbcntl() {
  return ibcntNow;
}

int ibdev(int board, int pad, int sad, int timo, int eot, int eos) {
  log("ibdev board=" + std::to_string(board) + " pad=" + std::to_string(pad) +
      " sad=" + std::to_string(sad) + " tmo=" + std::to_string(timo) +
      " eot=" + std::to_string(eot) + " eos=" + std::to_string(eos));
  if (board < 0 || board >= envNumber("STAND_IN_GPIB_BOARDS", 1)) {
    finish(ERR, ENEB, 0);
    return -1;
  }
  if (pad < 0 || pad > 30 || timeoutSeconds(timo) < 0) {
    finish(ERR, EARG, 0);
    return -1;
  }
  const char* path = std::getenv("STAND_IN_GPIB_LINE");
  const int line = path ? ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (line < 0) {
    finish(ERR, EDVR, path ? errno : ENODEV);
    return -1;
  }
  device = Device{true, pad, timeoutSeconds(timo), eot != 0, line, {}};
  finish(CMPL, 0, 0);
  return 1;
}

int ibonl(int ud, int online) {
  log("ibonl " + std::to_string(online));
  if (ud != 1 || !device.open) return finish(ERR, EARG, 0);
  if (!online) {
    if (device.line >= 0) ::close(device.line);
    device = Device{};
  }
  return finish(CMPL, 0, 0);
}

int ibln(int ud, int pad, int, short* found) {
  if (ud != 1 || !device.open) return finish(ERR, EARG, 0);
  *found = listenerAt(pad) ? 1 : 0;
  log("ibln pad=" + std::to_string(pad) + " found=" + std::to_string(*found));
  return finish(CMPL, 0, 0);
}

int ibwrt(int ud, const void* data, long count) {
  if (ud != 1 || !device.open) return finish(ERR, EARG, 0);
  const char* bytes = static_cast<const char*>(data);
  log("ibwrt " + quoted(bytes, count) + (device.eoi ? " eoi" : ""));
  if (!listenerAt(device.pad)) return finish(ERR, ENOL, 0);
  long done = 0;
  const double end = seconds() + device.timeoutSeconds;
  while (done < count) {
    const ssize_t n = ::write(device.line, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return finish(ERR, EBUS, done);
    const double left = end - seconds();
    if (left <= 0) return finish(ERR | TIMO, EABO, done);
    pollfd p{device.line, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(left * 1000) + 1);
  }
  return finish(CMPL, 0, done);
}

int ibrd(int ud, void* data, long count) {
  if (ud != 1 || !device.open) return finish(ERR, EARG, 0);
  char* into = static_cast<char*>(data);
  long got = 0;
  const double end = seconds() + device.timeoutSeconds;
  bool ended = false;
  while (got < count && !ended) {
    if (!device.pending.empty()) {
      const auto [b, endHere] = device.pending.front();
      device.pending.pop_front();
      into[got++] = b;
      ended = endHere;
      continue;
    }
    if (!listenerAt(device.pad)) {
      // Nobody talks at that address: the read runs into its time-out.
    } else {
      char buffer[256];
      const ssize_t n = ::read(device.line, buffer, sizeof buffer);
      if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) {
          device.pending.emplace_back(buffer[i], false);
          if (buffer[i] == '\r') device.pending.emplace_back('\n', true);
        }
        continue;
      }
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        log("ibrd: the instrument's line is gone");
        return finish(ERR, EBUS, got);
      }
    }
    const double left = end - seconds();
    if (left <= 0) {
      if (got > 0) log("ibrd " + quoted(into, got) + " TIMO");
      return finish(ERR | TIMO | CMPL, EABO, got);
    }
    pollfd p{device.line, POLLIN, 0};
    poll(&p, 1, static_cast<int>(left * 1000) + 1);
  }
  log("ibrd " + quoted(into, got) + (ended ? " END" : ""));
  return finish(CMPL | (ended ? END : 0), 0, got);
}

}  // extern "C"
