// The printer plot as a byte stream for an 8-pin printer, sent to the platform's printer sink
// in one piece when the page is complete.
//
// The stream (decimal bytes):
//   27 64, 12                        reset, form feed
//   date "mm-dd-yy" in 10, 13 10     the year modulo 100
//   time "hh:mm:ss" in 10, 13 10
//   "Time Axis = ...sec/div" (29), 13 10 10 10
//   slot 1's trace header            10 10, 27 108 40, "x/div" (14), 13 10,
//                                    "Y min = y" (19), 13 10 10, 27 108 0
//   27 65 8                          line spacing 8/72 inch: the graphics lines abut
//   top border line, data lines, the pending line, bottom border line
//   10, slot 2's trace header, 12
// A graphics line is 27 75 224 1 (480 single-density columns), then
//   99 margin columns   (94..99 carry the time tick's pin when a tick falls in the line)
//    1 frame column     (1 on the top border, 128 on the bottom one, 255 between)
//  370 plot columns     (a value maps to column 1 + trunc(369 f), f clamped to 0..1)
//    1 frame column
//    9 margin columns   (the first 9 of the left margin)
// and ends with 13 10. Pin p (0 bottom, 7 top) has weight 2^p; time runs down the page, so
// the earliest dot row of a line is pin 7.
//
// Time scale: the display window's length S (ticks) spans 63 lines, so a sample's line
// position is sampleTicks / (S / 63); its line is the whole part and its pin row the eighths.
// The time per division D is the time axis's per-division rule applied to the time from the
// first sample to the last one to print; ticks fall every D seconds, counted in dot rows from
// dot 0, at most one per line.
//
// Values from a file are not trusted: a NaN or infinite value or scale prints in column 1 or
// 370, a negative time stamp on line 0, and the plot stops at line 32767, the most a 16-bit
// line count holds, as if <Esc> had been pressed there.
#include "print/printer_plot.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "core/units.h"
#include "display/axes.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"

namespace px {

namespace {

constexpr int kMarginColumns = 99;
constexpr int kRightMarginColumns = 9;
constexpr int kPlotColumns = 370;
constexpr int kTickFirstColumn = 94;  // margin columns 94..99 (1-based) carry a tick
constexpr int kLinesPerWindow = 63;
constexpr int kDotRowsPerLine = 8;
constexpr int kDivisionMarks = 20;  // marks at j x division, j = 0..20
constexpr int kLastLine = 32767;

constexpr char kEscape = 27;
constexpr char kCr = 13, kLf = 10, kFormFeed = 12;

constexpr uint8_t kTopFrame = 1;       // bottom pin
constexpr uint8_t kBottomFrame = 128;  // top pin
constexpr uint8_t kFullColumn = 255;

constexpr int kNoTick = -1;

// The column (1..370) of f = (v - origin) / span, f clamped to 0..1 (a NaN counts as 0).
int valueColumn(float v, float origin, float span) {
  float f = (v - origin) / span;
  if (!(f > 0.0f)) f = 0.0f;
  if (f > 1.0f) f = 1.0f;
  return 1 + static_cast<int>(369.0f * f);
}

// The trace in a display slot (1 or 2), or 0 when the slot is empty.
int slotArray(const TraceStore& t, int slot) {
  const int k = t.slotTrace[static_cast<size_t>(slot)];
  if (k < 1 || k > 3 || t.isEmpty(k)) return 0;
  return k;
}

// The formatted text cut or blank-padded to the format's width.
std::string formatted(Program& p, std::string_view format, float v, size_t width) {
  std::string text;
  {
    ForegroundWork converting(p);
    text = formatItems(format, {v});
  }
  text.resize(width, ' ');
  return text;
}

class PageStream {
 public:
  void put(std::initializer_list<char> bytes) { out_.append(bytes.begin(), bytes.end()); }
  void put(std::string_view text) { out_ += text; }

  std::array<uint8_t, kPlotColumns>& plot() { return plot_; }

  // The division marks of an array's span: a full column at every j x division up to the
  // span, at column 1 + trunc(369 x value / span).
  void markDivisions(float span) {
    const float division = static_cast<float>(niceDivision(span));
    for (int j = 0; j <= kDivisionMarks; ++j) {
      const float value = static_cast<float>(j) * division;
      if (!(value <= span)) continue;
      float c = 369.0f * value / span;
      if (!(c > 0.0f)) c = 0.0f;
      if (c > 369.0f) c = 369.0f;
      plot_[static_cast<size_t>(static_cast<int>(c))] = kFullColumn;
    }
  }

  // One graphics line; the plot buffer and the tick columns are cleared after it.
  void line(uint8_t frame, int tickPin) {
    put({kEscape, 'K', static_cast<char>(224), 1});
    std::array<uint8_t, kMarginColumns> margin{};
    if (tickPin != kNoTick) {
      for (int c = kTickFirstColumn; c <= kMarginColumns; ++c) {
        margin[static_cast<size_t>(c - 1)] = static_cast<uint8_t>(1 << tickPin);
      }
    }
    append(margin.data(), kMarginColumns);
    append(&frame, 1);
    append(plot_.data(), kPlotColumns);
    append(&frame, 1);
    append(margin.data(), kRightMarginColumns);
    put({kCr, kLf});
    plot_.fill(0);
  }

  std::string& bytes() { return out_; }

 private:
  void append(const uint8_t* b, int n) { out_.append(reinterpret_cast<const char*>(b), n); }

  std::string out_;
  std::array<uint8_t, kPlotColumns> plot_{};
};

// The header of the array in a slot: its value per division and its Y minimum, printed from
// character column 40.
void arrayHeader(Program& p, PageStream& page, int k) {
  const TraceStore& t = p.store;
  const float span = t.ySpan[static_cast<size_t>(k)];
  page.put({kLf, kLf, kEscape, 'l', 40});
  page.put(formatted(p, "(1p,g10.2,'/div')", static_cast<float>(niceDivision(span)), 14));
  page.put({kCr, kLf});
  page.put(formatted(p, "(1p,'Y min = ',g11.3)", t.yOrigin[static_cast<size_t>(k)], 19));
  page.put({kCr, kLf, kLf, kEscape, 'l', 0});
}

// A key that waits is taken without waiting for one: true for <Esc>.
bool escapePressed(Program& p) {
  Platform& pc = p.platform;
  pc.yield();
  if (pc.keyBuffer().empty()) return false;
  return pc.PollKey() == key::kEsc;
}

// The dot rows per division of D seconds at ticksPerLine: 8 per whole line and the eighths
// of the rest. A division longer than the longest printout is held there.
int64_t dotsPerDivision(float divisionSeconds, float ticksPerLine) {
  float lines = divisionSeconds * kTicksPerSecondF / ticksPerLine;
  if (!(lines > 0.0f)) return 0;
  if (lines > static_cast<float>(kLastLine + 1)) lines = static_cast<float>(kLastLine + 1);
  const float whole = std::trunc(lines);
  return kDotRowsPerLine * static_cast<int64_t>(whole) +
         static_cast<int64_t>(static_cast<float>(kDotRowsPerLine) * (lines - whole));
}

std::string buildPage(Program& p, int first, int last) {
  const TraceStore& t = p.store;
  PageStream page;
  const float ticksPerLine =
      static_cast<float>(t.windowLength) / static_cast<float>(kLinesPerWindow);
  const double elapsedTicks =
      static_cast<double>(t.sampleTicks[last]) - static_cast<double>(t.sampleTicks[1]);
  const float elapsed = static_cast<float>(elapsedTicks) / kTicksPerSecondF;
  const float division = static_cast<float>(niceDivision(elapsed));
  const int64_t dotsPerDiv = dotsPerDivision(division, ticksPerLine);
  int64_t tickDot = 0;

  // Header.
  const CivilTime now = p.platform.dos().dateTime();
  const std::string date = dateField(now), time = timeField(now);
  page.put({kEscape, '@', kFormFeed});
  page.put(date);
  page.put({kCr, kLf});
  page.put(time);
  page.put({kCr, kLf});
  page.put(formatted(p, "('Time Axis = ',g10.2,'sec/div')", division, 29));
  page.put({kCr, kLf, kLf, kLf});
  const int top = slotArray(t, 1), bottom = slotArray(t, 2);
  if (top != 0) arrayHeader(p, page, top);
  page.put({kEscape, 'A', 8});

  // Top border.
  page.plot().fill(kTopFrame);
  if (top != 0) page.markDivisions(t.ySpan[static_cast<size_t>(top)]);
  page.line(kTopFrame, kNoTick);

  // The points, line by line; data lines count from 0.
  int printed = 0;
  for (int i = first; i <= last; ++i) {
    float position = static_cast<float>(t.sampleTicks[i]) / ticksPerLine;
    if (!(position > 0.0f)) position = 0.0f;
    if (position >= static_cast<float>(kLastLine + 1)) break;
    const int n = static_cast<int>(position);
    const int pin = 7 - static_cast<int>(8.0f * (position - static_cast<float>(n)));
    if (escapePressed(p)) break;
    while (printed < n) {
      int tickPin = kNoTick;
      if (tickDot / kDotRowsPerLine == printed) {
        tickPin = 7 - static_cast<int>(tickDot % kDotRowsPerLine);
        tickDot += dotsPerDiv;
      }
      page.line(kFullColumn, tickPin);
      ++printed;
    }
    for (int k : {top, bottom}) {
      if (k == 0) continue;
      const size_t kk = static_cast<size_t>(k);
      const int column = valueColumn(t.trace[kk][i], t.yOrigin[kk], t.ySpan[kk]);
      page.plot()[static_cast<size_t>(column - 1)] |= static_cast<uint8_t>(1 << pin);
    }
  }
  page.line(kFullColumn, kNoTick);

  // Bottom border and the second slot's header.
  page.plot().fill(kBottomFrame);
  if (bottom != 0) page.markDivisions(t.ySpan[static_cast<size_t>(bottom)]);
  page.line(kBottomFrame, kNoTick);
  page.put({kLf});
  if (bottom != 0) arrayHeader(p, page, bottom);
  page.put({kFormFeed});
  return std::move(page.bytes());
}

}  // namespace

void printerPlot(Program& p, int first, int last) {
  Platform& pc = p.platform;
  if (last > p.store.pointCount()) last = p.store.pointCount();
  if (first < 1) first = 1;
  if (last < first) {
    pc.log().write("printer: no samples to print");
    pc.Beep();
    return;
  }
  removeTimerHooks(p);
  const std::string page = buildPage(p, first, last);
  std::string error;
  // Written through the platform's wait: a printer that takes nothing does not hold up the
  // stop signals.
  if (!pc.dos().print(page, error, &pc)) {
    pc.log().write("printer cannot be reached: " + error);
    pc.Beep();
  }
  installTimerHooks(p);
}

}  // namespace px
