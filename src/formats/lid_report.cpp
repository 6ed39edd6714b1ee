// The header of a data file in words, and its samples as CSV text.
#include "formats/lid_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/units.h"

namespace px {

namespace {

// Words for the codes whose labels are symbols.
constexpr const char* kQuantityWords[] = {"", "magnitude", "phase", "output", "frequency"};

// The longest names used, such as "dyn. reserve" and "poll divider", have 12 characters, which
// leaves one blank before the value.
constexpr int kFieldWidth = 13;  // the names of the info lines, padded

// The pattern must take exactly one double. Text beyond 63 characters is cut, not written past the
// buffer.
std::string format(const char* pattern, double v) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, v);
  return text;
}

std::string seconds(double ticks) {
  return format("%.6g", ticks / kTicksPerSecond) + " s";
}

}  // namespace

// The fewest significant digits (up to 9, which always suffice) that read back as the very
// float, with ".0" added when the text has neither a point nor an exponent, so that a reader
// takes a column of whole numbers as floats too.
std::string csvFloatText(float v) {
  // Has to be answered before the loop: a NaN equals nothing, itself included, so no number of
  // digits would ever match.
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(v));
    // Stops at the first text that reads back equal. 12 gives "1e+01" with one digit, which is 10,
    // then "12" with two, which matches and becomes "12.0". 100 matches at once as "1e+02" and
    // gets no ".0".
    if (std::strtof(text, nullptr) == v) break;
  }
  return withPointOrExponent(text);
}

std::string withPointOrExponent(std::string text) {
  // The letters n and N are in the set so that words such as "NaN" and "Inf" stay as they are.
  if (text.find_first_of(".eEnN") == std::string::npos) text += ".0";
  return text;
}

namespace {

// The label as drawn, its blanks trimmed, with the PC character set's phi (EDh) in UTF-8.
std::string drawnLabel(int q) {
  const std::string_view label = labelOf(q).substr(0, static_cast<size_t>(labelLength(q)));
  std::string out;
  for (char c : label) {
    // The cast is needed where char is signed: there the byte EDh is negative and would never
    // equal 0xED.
    if (static_cast<unsigned char>(c) == 0xED) {
      out += "\xCF\x86";  // U+03C6
    } else {
      out += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
  }
  const size_t first = out.find_first_not_of(' ');
  // A label of blanks alone ends here; npos as the start of substr would throw.
  if (first == std::string::npos) return "";
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::string trimmedUnit(int q) {
  if (q >= kEmpty) return "";  // derived traces have none; 11's "sec" is the time axis
  std::string u(unitOf(q));
  while (!u.empty() && u.back() == ' ') u.pop_back();
  return u;
}

// A voltage of counts of 2.5 mV, exactly: "1.0000 V", "-10.2375 V".
std::string volts(int counts) {
  // Whole numbers in tenths of a millivolt, 25 to a count, so nothing is rounded: 4095 counts are
  // 102375, printed "10.2375 V". The sign is printed apart because the volts part of a small
  // negative value is 0 and would lose it: -1 count gives "-0.0025 V".
  const int tenthsOfMillivolts = std::abs(counts) * 25;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%04d V", counts < 0 ? "-" : "", tenthsOfMillivolts / 10000,
                tenthsOfMillivolts % 10000);
  return text;
}

std::string rampLine(const RampBlock& r, size_t channel) {
  // Off is asked first and hides the active flag: a channel with both set reads "off".
  std::string state = r.rampOff[channel] == 1      ? "off"
                      : r.rampActive[channel] == 1 ? "active"
                                                   : "stopped";
  return state + ", " + volts(r.rampStart[channel]) + " to " + volts(r.rampStop[channel]) +
         " over " + std::to_string(r.rampTicks[channel]) + " ticks (" +
         seconds(r.rampTicks[channel]) + "), " +
         (r.rampRepeat[channel] == 1 ? "repeat" : "single") + ", " +
         (r.rampLog[channel] == 1 ? "log" : "linear");
}

std::string slotText(const TraceStore& t, size_t slot) {
  const int k = t.slotTrace[slot];
  // Only 1..3 name a trace with data; a slot holding 4, which the file check also takes, reads
  // "empty".
  return std::to_string(slot) + ": " + (k >= 1 && k <= 3 ? "trace " + std::to_string(k) : "empty");
}

}  // namespace

// Each byte outside printable ASCII becomes one '?', so stray control bytes cannot upset the
// output. Only blanks at the end are cut; a field of blanks gives an empty text.
std::string printableField(std::string_view field) {
  std::string out;
  for (char c : field) out += (c >= 0x20 && c < 0x7F) ? c : '?';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string infoLine(const std::string& name, const std::string& value) {
  std::string out = name;
  // The resize only ever lengthens: a name of 13 characters or more still gets one blank, and
  // nothing of it is cut.
  out.resize(std::max<size_t>(kFieldWidth, name.size() + 1), ' ');
  return out + value;
}

std::string lidColumnName(int q) {
  // Counts on the six port codes being consecutive: kPortX1 + 2 gives "X3_V".
  if (q >= kPortX1 && q <= kPortX6) return "X" + std::to_string(q - kPortX1 + 1) + "_V";
  switch (q) {
    case kMagnitude:
      return "magnitude_V";
    case kPhase:
      return "phase_deg";
    case kOutput:
      return "output_V";
    case kFrequency:
      return "frequency_Hz";
    case kTemp1:
      return "Temp1";
    case kTemp2:
      return "Temp2";
    default:
      return "";
  }
}

std::string lidQuantityText(int q) {
  if (q == kEmpty) return "empty";
  std::string text = drawnLabel(q);
  // The table of words is indexed by the code itself and ends at frequency, so the range test also
  // guards the access.
  if (q >= kMagnitude && q <= kFrequency) text += std::string(" ") + kQuantityWords[q];
  const std::string unit = trimmedUnit(q);
  if (!unit.empty()) text += ", " + unit;
  return text;
}

std::vector<std::string> lidInfoLines(const LidContents& c) {
  const TraceStore& t = c.store;
  std::vector<std::string> lines;
  lines.push_back(infoLine("saved", printableField(c.date) + " " + printableField(c.time)));
  lines.push_back(infoLine("samples", std::to_string(t.pointCount()) + " of " +
                                          std::to_string(TraceStore::kCapacity) +
                                          (t.memoryFull == 1 ? ", memory full" : "")));
  for (size_t k = 1; k <= 3; ++k) {
    lines.push_back(infoLine("trace " + std::to_string(k),
                             lidQuantityText(t.quantity[k]) + (t.shown[k] == 1 ? "; shown" : "")));
  }
  lines.push_back(infoLine("slots", slotText(t, 1) + ", " + slotText(t, 2) + " (" +
                                        std::to_string(t.shownCount) + " shown)"));
  lines.push_back(infoLine("sampling", "every " + std::to_string(t.ticksPerSample) + " ticks (" +
                                           seconds(t.ticksPerSample) + "), rate choice " +
                                           std::to_string(t.rateIndex)));
  lines.push_back(infoLine(
      "window", "ticks " + std::to_string(t.windowStart) + " to " + std::to_string(t.windowEnd) +
                    " (" + std::to_string(t.windowLength) + " long, " + seconds(t.windowLength) +
                    "), window choice " + std::to_string(t.windowIndex)));
  lines.push_back(infoLine("scan clock", std::to_string(t.elapsedTicks) + " ticks (" +
                                             seconds(t.elapsedTicks) + ")" +
                                             (t.freshClock == 1 ? ", reset" : "")));
  lines.push_back(infoLine("X5 ramp", rampLine(t.rampBlock, 1)));
  lines.push_back(infoLine("X6 ramp", rampLine(t.rampBlock, 2)));
  lines.push_back(infoLine("poll divider", std::to_string(c.pollDivider)));
  return lines;
}

namespace {

// The traces that have a column: those that are not empty, in order.
std::vector<size_t> csvTraces(const TraceStore& t) {
  std::vector<size_t> traces;
  for (size_t k = 1; k <= 3; ++k) {
    if (!t.isEmpty(static_cast<int>(k))) traces.push_back(k);
  }
  return traces;
}

}  // namespace

std::string lidCsvHeader(const TraceStore& t) {
  std::string out = "index,ticks,time_s";
  std::vector<std::string> names;
  for (size_t k : csvTraces(t)) {
    std::string name = lidColumnName(t.quantity[k]);
    // Two traces may record the same quantity. The first keeps the plain name and a later one gets
    // its trace number: with magnitude in traces 1 and 2 the columns are "magnitude_V" and
    // "magnitude_V_trace2".
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      name += "_trace" + std::to_string(k);
    }
    names.push_back(name);
    out += "," + name;
  }
  return out + "\n";
}

// i counts from 1 and is used on the columns without a test, so the caller must keep it within the
// stored samples.
std::string lidCsvRow(const TraceStore& t, int i) {
  std::string out = std::to_string(i) + "," + std::to_string(t.sampleTicks[i]) + "," +
                    withPointOrExponent(format("%.9g", t.sampleTicks[i] / kTicksPerSecond));
  for (size_t k : csvTraces(t)) out += "," + csvFloatText(t.trace[k][i]);
  return out + "\n";
}

// Rows follow in memory order, which need not be time order; lidOrderFaults tells when it is not.
// With no points the result is the header line alone.
std::string lidCsv(const LidContents& c) {
  std::string out = lidCsvHeader(c.store);
  const int n = c.store.pointCount();
  for (int i = 1; i <= n; ++i) out += lidCsvRow(c.store, i);
  return out;
}

}  // namespace px
