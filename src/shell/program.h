// The one Program object: every shared record of PX730 for the life of the process. The
// subsystems are plain functions that take the Program (or the records they need) by
// reference; there are no hidden globals, so a test builds a fresh Program.
#pragma once

#include <array>
#include <memory>

#include "acquisition/plot_state.h"
#include "acquisition/scan_state.h"
#include "acquisition/trace_store.h"
#include "link/link_config.h"
#include "link/lockin_state.h"
#include "link/transport.h"
#include "shell/screen_state.h"

namespace px {

class Platform;

struct ReplyBuffer {
  static constexpr int kSize = 127;
  std::array<char, kSize> text;
  ReplyBuffer() { text.fill(' '); }
};

struct Program {
  explicit Program(Platform& p) : platform(p) {}
  Platform& platform;
  LinkConfig link;
  ScreenState screen;
  TraceStore store;
  ScanState scan;
  PlotState plot;
  LockinState lockin;
  ReplyBuffer replyBuffer;
  std::unique_ptr<Transport> transport;
};

}  // namespace px
