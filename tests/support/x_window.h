// Windows of the programs on an X display, as a person at the screen meets them: found by
// their process and title, typed into with xdotool, asked to close, their pixels read. The X
// client library is loaded at run time (the tests include no X headers).
#pragma once

#include <dlfcn.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace px::testing {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Runs a shell command; its standard output, or "" when it failed.
inline std::string shellOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  return pclose(pipe) == 0 ? out : std::string();
}

// The X window of process pid titled title, waiting for it up to timeoutSeconds; "" if none.
// The search is repeated rather than left to xdotool's own waiting: a search fails when
// another window goes away while it looks.
inline std::string findWindow(pid_t pid, const std::string& title, double timeoutSeconds) {
  const std::string command = "timeout 5 xdotool search --onlyvisible --all --pid " +
                              std::to_string(pid) + " --name " + shellQuote("^" + title + "$") +
                              " 2>/dev/null";
  const auto start = Clock::now();
  while (secondsSince(start) < timeoutSeconds) {
    const std::string out = shellOutput(command);
    if (!out.empty()) return out.substr(0, out.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return "";
}

// Types keys (xdotool key names) into the window: real X key events sent to that window.
inline bool sendKeys(const std::string& window, const std::string& keys) {
  return std::system(("timeout 10 xdotool key --window " + window + " " + keys).c_str()) == 0;
}

// A few calls of the X client library, loaded at run time (the tests include no X headers),
// with the client-message event laid out here as the 64-bit X ABI has it.
class XClient {
 public:
  XClient() {
    lib_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (lib_ == nullptr) return;
    openDisplay_ = reinterpret_cast<OpenDisplay>(dlsym(lib_, "XOpenDisplay"));
    internAtom_ = reinterpret_cast<InternAtom>(dlsym(lib_, "XInternAtom"));
    sendEvent_ = reinterpret_cast<SendEvent>(dlsym(lib_, "XSendEvent"));
    setInputFocus_ = reinterpret_cast<SetInputFocus>(dlsym(lib_, "XSetInputFocus"));
    sync_ = reinterpret_cast<Sync>(dlsym(lib_, "XSync"));
    closeDisplay_ = reinterpret_cast<CloseDisplay>(dlsym(lib_, "XCloseDisplay"));
    getImage_ = reinterpret_cast<GetImage>(dlsym(lib_, "XGetImage"));
    getPixel_ = reinterpret_cast<GetPixel>(dlsym(lib_, "XGetPixel"));
    destroyImage_ = reinterpret_cast<DestroyImage>(dlsym(lib_, "XDestroyImage"));
    setErrorHandler_ = reinterpret_cast<SetErrorHandler>(dlsym(lib_, "XSetErrorHandler"));
    if (openDisplay_ && internAtom_ && sendEvent_ && setInputFocus_ && sync_ && closeDisplay_ &&
        getImage_ && getPixel_ && destroyImage_ && setErrorHandler_) {
      display_ = openDisplay_(nullptr);
    }
  }
  ~XClient() {
    if (display_ != nullptr) closeDisplay_(display_);
    if (lib_ != nullptr) dlclose(lib_);
  }
  bool ready() const { return display_ != nullptr; }

  // Asks the window to close as a window manager's close button does: the client message
  // WM_PROTOCOLS / WM_DELETE_WINDOW.
  bool requestClose(const std::string& window) {
    if (!ready()) return false;
    Event e{};
    e.message.type = kClientMessage;
    e.message.display = display_;
    e.message.window = std::stoul(window);
    e.message.messageType = internAtom_(display_, "WM_PROTOCOLS", 0);
    e.message.format = 32;
    e.message.data[0] = static_cast<long>(internAtom_(display_, "WM_DELETE_WINDOW", 0));
    e.message.data[1] = 0;  // CurrentTime
    const bool sent = sendEvent_(display_, e.message.window, 0, 0, &e) != 0;
    sync_(display_, 0);
    return sent;
  }

  // Gives the keyboard focus back to the pointer's window. Without a window manager every
  // new window takes the focus, and xdotool types into the window with the focus through
  // the server's keyboard, where a window that another test opens meanwhile would catch
  // the key; into any other window it sends the key to that window itself.
  bool releaseFocus() {
    if (!ready()) return false;
    constexpr unsigned long kPointerRoot = 1;
    constexpr int kRevertToPointerRoot = 1;
    setInputFocus_(display_, kPointerRoot, kRevertToPointerRoot, 0);
    sync_(display_, 0);
    return true;
  }

  // The window's pixels (0xRRGGBB on the 24-bit display) from its top-left corner, w x h;
  // empty when they cannot be read (the window is not on screen).
  std::vector<uint32_t> windowPixels(const std::string& window, int w, int h) {
    std::vector<uint32_t> out;
    if (!ready()) return out;
    // A failed read is reported through the result, not by ending the process; the handler
    // that was there (SDL's) comes back after the read.
    const ErrorHandler previous = setErrorHandler_([](void*, void*) { return 0; });
    constexpr int kZPixmap = 2;
    void* image = getImage_(display_, std::stoul(window), 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), ~0ul, kZPixmap);
    setErrorHandler_(previous);
    if (image == nullptr) return out;
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        out[static_cast<size_t>(y) * w + x] =
            static_cast<uint32_t>(getPixel_(image, x, y)) & 0xFFFFFF;
      }
    }
    destroyImage_(image);
    return out;
  }

 private:
  struct ClientMessage {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    unsigned long messageType;
    int format;
    long data[5];
  };
  union Event {
    ClientMessage message;
    long pad[24];
  };
  static constexpr int kClientMessage = 33;
  using OpenDisplay = void* (*)(const char*);
  using InternAtom = unsigned long (*)(void*, const char*, int);
  using SendEvent = int (*)(void*, unsigned long, int, long, Event*);
  using SetInputFocus = int (*)(void*, unsigned long, int, unsigned long);
  using Sync = int (*)(void*, int);
  using CloseDisplay = int (*)(void*);
  using GetImage = void* (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long,
                             int);
  using GetPixel = unsigned long (*)(void*, int, int);
  using DestroyImage = int (*)(void*);
  using ErrorHandler = int (*)(void*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

  void* lib_ = nullptr;
  void* display_ = nullptr;
  OpenDisplay openDisplay_ = nullptr;
  InternAtom internAtom_ = nullptr;
  SendEvent sendEvent_ = nullptr;
  SetInputFocus setInputFocus_ = nullptr;
  Sync sync_ = nullptr;
  CloseDisplay closeDisplay_ = nullptr;
  GetImage getImage_ = nullptr;
  GetPixel getPixel_ = nullptr;
  DestroyImage destroyImage_ = nullptr;
  SetErrorHandler setErrorHandler_ = nullptr;
};

inline bool requestClose(const std::string& window) {
  return XClient().requestClose(window);
}

// The window's client size as the X server has it; false when xdotool cannot tell.
inline bool windowSize(const std::string& window, int& w, int& h) {
  const std::string out =
      shellOutput("timeout 5 xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
  const size_t wAt = out.find("WIDTH="), hAt = out.find("HEIGHT=");
  if (wAt == std::string::npos || hAt == std::string::npos) return false;
  w = std::atoi(out.c_str() + wAt + 6);
  h = std::atoi(out.c_str() + hAt + 7);
  return w > 0 && h > 0;
}

}  // namespace px::testing
