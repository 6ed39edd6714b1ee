// The one Program object: every shared record of PX730 for the life of the process. The
// subsystems are plain functions that take the Program (or the records they need) by
// reference; there are no hidden globals, so a test builds a fresh Program.
#pragma once

#include <array>

#include "core/analysis_state.h"
#include "core/dac_choices.h"
#include "core/hooks.h"
#include "core/link_config.h"
#include "core/lockin_state.h"
#include "core/memory_state.h"
#include "core/plot_state.h"
#include "core/scan_state.h"
#include "core/screen_state.h"
#include "core/trace_store.h"
#include "core/window_title.h"

namespace px {

class Platform;
class Transport;

// The last reply from the lock-in, left-aligned and blank-filled.
struct ReplyBuffer {
  static constexpr int kSize = 127;
  std::array<char, kSize> text;
  ReplyBuffer() { text.fill(' '); }
};

struct Program {
  explicit Program(Platform& p) : platform(p) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Platform& platform;
  LinkConfig link;
  ScreenState screen;
  TraceStore store;
  ScanState scan;
  PlotState plot;
  LockinState lockin;
  ReplyBuffer replyBuffer;
  MemoryState memory;
  AnalysisState analysis;
  DacChoices dac;  // Program D/A's remembered choices
  // The line to the lock-in, chosen at start-up; owned by whoever started the program.
  Transport* transport = nullptr;
  // Set once the link is lost: from then on nothing is sent and every reply reads blank.
  bool linkGone = false;
  TitleNotices titleNotices;  // what the window's title says beside the program's name
  ProgramHooks hooks;
};

}  // namespace px
