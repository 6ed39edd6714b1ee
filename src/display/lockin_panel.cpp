// The lock-in panel of the main screen: the whole panel drawn from LockinState, the field by
// field refresh that follows the status poll's changed-flags, one setting drawn at its place
// (for the setup screen's changes too), the offset line, and the display tables.
#include "display/lockin_panel.h"

#include <algorithm>
#include <string>

#include "core/program.h"
#include "core/scan_flags.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/kit_state_saver.h"
#include "ui/screen_helpers.h"

namespace px {

namespace {

// TC1 (11 x 5 characters), TC2 (3 x 5) and sensitivity (24 x 6) lie back to back; the
// character E6h is the micro sign of the PC character set.
constexpr std::string_view kTimeAndSensitivity =
    "1 ms 3 ms 10 ms30 ms.1 s .3 s 1 s  3 s  10 s 30 s 100 s"
    "none .1 s 1 s  "
    "10 nV 20 nV 50 nV 100 nV200 nV500 nV"
    "1 \xE6V  2 \xE6V  5 \xE6V  10 \xE6V 20 \xE6V 50 \xE6V 100 \xE6V200 \xE6V500 \xE6V"
    "1 mV  2 mV  5 mV  10 mV 20 mV 50 mV 100 mV200 mV500 mV";
constexpr int kTc1Offset = 0, kTc2Offset = 55, kSensitivityOffset = 70;

// Dynamic reserve (3 x 4) and Off/On (2 x 3).
constexpr std::string_view kReserveAndOffOn = "Low NormHighOffOn ";
constexpr int kOffOnOffset = 12;

constexpr std::string_view kReferenceStatus = " Locked UNLOCKED";
constexpr std::string_view kOverloadStatus = "No Ovld OVERLOAD";

// Entry `code` (1..count) of a table of fixed-width texts. A code outside the table (blank
// poll texts read as 0, a garbled reply digit) shows the nearest end of the table.
std::string_view entry(std::string_view table, int offset, int width, int count, int code) {
  code = std::clamp(code, 1, count);
  return table.substr(static_cast<size_t>(offset + (code - 1) * width), static_cast<size_t>(width));
}

// --- positions (text baselines in the 720 x 348 drawing space) ---------------------------
struct Place {
  int x, y, count;
};
constexpr Place kFrequencyLine{150, 272, 22}, kFrequencyValue{249, 272, 7};
constexpr Place kSensitivityLabel{10, 294, 6}, kSensitivityValue{72, 294, 6};
constexpr Place kPhaseLine{150, 294, 15}, kPhaseValue{222, 294, 6};
constexpr Place kTc1Label{10, 316, 6}, kTc1Value{73, 316, 5};
constexpr Place kTc2Label{150, 316, 6}, kTc2Value{203, 316, 5};
constexpr Place kFilterLabels[3] = {{10, 338, 8}, {150, 338, 4}, {280, 338, 7}};
constexpr std::string_view kFilterNames[3] = {"Bandpass", "Line", "Line x2"};
constexpr Place kReferenceWord{320, 13, 8}, kOverloadWord{440, 13, 8};
constexpr Place kReserveValue{455, 272, 4}, kExpandValue{585, 272, 3}, kRelValue{450, 294, 3};
constexpr Place kOffsetLine{515, 294, 18};

// The field's place within its line: "Frequency =" and "Phase = " come before the values.
constexpr size_t kFrequencyValueAt = 11, kPhaseValueAt = 8;

constexpr int kMainFields = 10, kSetupFields = 13;

void draw(Program& p, const Place& at, std::string_view text) {
  DrawText(p, at.x, at.y, at.count, text);
}

// The conversions share the run time's number machinery with the tick handler, so they run
// with the foreground-busy flag set; a caller that holds the bracket itself keeps it.
template <typename Work>
void converting(Program& p, Work work) {
  ForegroundWork busy(p);
  work();
}

// A poll text read as a number; a text the reader refuses leaves the value as it was.
float realOf(std::string_view text, float old) {
  float v = old;
  readReal("(bn,f14.0)", text, v);
  return v;
}

int16_t codeOf(std::string_view text, int16_t old, int low, int high) {
  int32_t n = old;
  readInteger("(bn,i2)", text, n);
  // Blank texts (before the first poll) read as 0: held at the table's first code so that
  // everything indexing by this code stays inside its table.
  return static_cast<int16_t>(std::clamp<int32_t>(n, low, high));
}

std::string_view textOf(const auto& chars) {
  return std::string_view(chars.data(), chars.size());
}

std::string fitted(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// frequency <- frequencyText; the kilohertz field of the panel.
std::string frequencyField(Program& p) {
  LockinState& s = p.lockin;
  std::string field;
  converting(p, [&] {
    s.frequency = realOf(textOf(s.frequencyText), s.frequency);
    field = formatItems("(f7.3)", {s.frequency / 1000.0f});
  });
  return fitted(field, 7);
}

// phase <- phaseText, written with the given format.
std::string phaseField(Program& p, std::string_view format, size_t width) {
  LockinState& s = p.lockin;
  std::string field;
  converting(p, [&] {
    s.phase = realOf(textOf(s.phaseText), s.phase);
    field = formatItems(format, {s.phase});
  });
  return fitted(field, width);
}

void convertSensitivity(Program& p) {
  LockinState& s = p.lockin;
  converting(p, [&] { s.sensitivity = codeOf(textOf(s.sensitivityText), s.sensitivity, 1, 24); });
}

void convertTc1(Program& p) {
  LockinState& s = p.lockin;
  converting(p, [&] { s.tc1 = codeOf(textOf(s.tc1Text), s.tc1, 1, 11); });
}

bool isOne(int v) {
  return std::clamp(v, 0, 1) == 1;
}

// A status word: on background colour 13 when abnormal. A one-colour display would show
// the word as a solid bar that way, so there it is drawn in inverse instead.
void drawStatusWord(Program& p, const Place& at, std::string_view word, bool abnormal) {
  GraphicsKit& kit = p.platform.kit();
  SetTextStyle(p, kStyleNormal);
  if (abnormal) {
    if (kit.QueryColors() > 1) {
      kit.SetBackColor(kHighlightColor);
    } else {
      kit.SetTextMode(kTextHighlight);
    }
  }
  draw(p, at, word);
  kit.SetBackColor(p.screen.colorTable[1]);
  SetTextStyle(p, kStyleNormal);
}

void drawReferenceStatus(Program& p) {
  LockinState& s = p.lockin;
  const bool unlocked = isOne(s.unlocked);
  drawStatusWord(p, kReferenceWord, referenceStatusText(s.unlocked), unlocked);
  s.shownUnlocked = unlocked ? 1 : 0;
}

void drawOverloadStatus(Program& p) {
  LockinState& s = p.lockin;
  const bool overload = isOne(s.overload);
  drawStatusWord(p, kOverloadWord, overloadStatusText(s.overload), overload);
  s.shownOverload = overload ? 1 : 0;
}

// Filter 0 band-pass, 1 line, 2 twice line: highlighted while it is in.
void drawFilterLabel(Program& p, int filter) {
  const LockinState& s = p.lockin;
  const int16_t states[3] = {s.bandpass, s.lineFilter, s.lineFilter2};
  const size_t f = static_cast<size_t>(filter);
  SetTextStyle(p, states[f] == 1 ? kStyleHighlight : kStyleNormal);
  draw(p, kFilterLabels[f], kFilterNames[f]);
  SetTextStyle(p, kStyleNormal);
}

// Takes the flag of a field; cleared before the field is drawn, so that a change the poll
// reports while it is being drawn is drawn on the next round.
bool takeFlag(LockinState& s, LockinField f) {
  int16_t& flag = s.changed[static_cast<size_t>(f)];
  if (flag == 0) return false;
  flag = 0;
  return true;
}

// Redraws the field when the poll changed it; says which of the changes that ask for more
// it drew.
PanelChange refreshField(Program& p, int field) {
  LockinState& s = p.lockin;
  switch (field) {
    case 1:
      if (takeFlag(s, kFieldFrequency)) draw(p, kFrequencyValue, frequencyField(p));
      break;
    case 2:
      if (takeFlag(s, kFieldPhase)) draw(p, kPhaseValue, phaseField(p, "(f7.2)", 7));
      break;
    case 3:
      if (takeFlag(s, kFieldTc1)) {
        convertTc1(p);
        DrawLockinValue(p, kFieldTc1);
        return PanelChange::kTimeConstant;
      }
      break;
    case 4:
      if (takeFlag(s, kFieldTc2)) {
        DrawLockinValue(p, kFieldTc2);
        return PanelChange::kTimeConstant;
      }
      break;
    case 5:
      if (takeFlag(s, kFieldSensitivity)) {
        convertSensitivity(p);
        DrawLockinValue(p, kFieldSensitivity);
      }
      break;
    case 6:
    case 7:
    case 8: {
      const auto filter = static_cast<LockinField>(kFieldBandpass + field - 6);
      if (takeFlag(s, filter)) DrawLockinValue(p, filter);
      break;
    }
    case 9:
      if ((isOne(s.unlocked) ? 1 : 0) != s.shownUnlocked) drawReferenceStatus(p);
      break;
    case 10:
      if ((isOne(s.overload) ? 1 : 0) != s.shownOverload) drawOverloadStatus(p);
      break;
    case 11:
      if (takeFlag(s, kFieldDynamicReserve)) DrawLockinValue(p, kFieldDynamicReserve);
      break;
    case 12:
      if (takeFlag(s, kFieldExpand)) DrawLockinValue(p, kFieldExpand);
      break;
    case 13:
      if (takeFlag(s, kFieldRel)) {
        DrawLockinValue(p, kFieldRel);
        return PanelChange::kRel;
      }
      break;
    default:
      break;
  }
  return PanelChange::kNone;
}

}  // namespace

std::string_view tc1Text(int code) {
  return entry(kTimeAndSensitivity, kTc1Offset, 5, 11, code);
}
std::string_view tc2Text(int code) {
  return entry(kTimeAndSensitivity, kTc2Offset, 5, 3, code);
}
std::string_view sensitivityText(int code) {
  return entry(kTimeAndSensitivity, kSensitivityOffset, 6, 24, code);
}
std::string_view reserveText(int code) {
  return entry(kReserveAndOffOn, 0, 4, 3, code);
}
std::string_view offOnText(int code) {
  return entry(kReserveAndOffOn, kOffOnOffset, 3, 2, code);
}
std::string_view referenceStatusText(int unlocked) {
  return entry(kReferenceStatus, 0, 8, 2, unlocked + 1);
}
std::string_view overloadStatusText(int overload) {
  return entry(kOverloadStatus, 0, 8, 2, overload + 1);
}

void DrawLockinPanel(Program& p) {
  LockinState& s = p.lockin;
  GraphicsKit& kit = p.platform.kit();

  drawReferenceStatus(p);
  drawOverloadStatus(p);

  std::string line = "Frequency =        kHz";
  line.replace(kFrequencyValueAt, 7, frequencyField(p));
  draw(p, kFrequencyLine, line);

  convertSensitivity(p);
  draw(p, kSensitivityLabel, "Sens.=");
  DrawLockinValue(p, kFieldSensitivity);

  line = "Phase =        ";
  line.replace(kPhaseValueAt, 6, phaseField(p, "(f6.1)", 6));
  draw(p, kPhaseLine, line);

  convertTc1(p);
  draw(p, kTc1Label, "TC1 = ");
  DrawLockinValue(p, kFieldTc1);
  draw(p, kTc2Label, "TC2 = ");
  DrawLockinValue(p, kFieldTc2);

  for (int f = kFieldBandpass; f <= kFieldLineFilter2; ++f) {
    DrawLockinValue(p, static_cast<LockinField>(f));
  }

  SetTextStyle(p, kStyleNormal);
  kit.MoveTo(132, 250);
  kit.LineTo(132, 320);
  for (int y : {276, 298, 320}) {
    kit.MoveTo(0, y);
    kit.LineTo(360, y);
  }

  // Once the main screen shows the panel, it follows the instrument: the poll's changes are
  // drawn by the refresh. The demonstration instrument's answers never change, and there
  // the panel stays as drawn.
  if (s.panelMode == 0 && p.link.transportSelector != selector::kDemonstration) {
    s.panelMode = 1;
  }
}

PanelChange RefreshLockinPanel(Program& p) {
  LockinState& s = p.lockin;
  if (s.panelMode == 0) return PanelChange::kNone;
  const int last = s.panelMode == 2 ? kSetupFields : kMainFields;
  // Coming back from the setup screen the index may lie past the main screen's fields.
  if (s.refreshIndex < 1 || s.refreshIndex > last) s.refreshIndex = 1;
  const int field = s.refreshIndex;
  // Moved on first, so that a refresh reached again from inside this one (a wait in the
  // interval check) goes on to the next field.
  s.refreshIndex = static_cast<int16_t>(field == last ? 1 : field + 1);

  // The refresh also runs inside the tick handler's settling waits: it draws in its own
  // state and gives the foreground back the kit as it left it.
  KitStateSaver saved(p);
  UseNormalDrawing(p);
  return refreshField(p, field);
}

void DrawPhaseValue(Program& p, std::string_view field) {
  draw(p, kPhaseValue, field);
}

void DrawLockinValue(Program& p, LockinField field) {
  const LockinState& s = p.lockin;
  switch (field) {
    case kFieldSensitivity:
      draw(p, kSensitivityValue, sensitivityText(s.sensitivity));
      break;
    case kFieldTc1:
      draw(p, kTc1Value, tc1Text(s.tc1));
      break;
    case kFieldTc2:
      draw(p, kTc2Value, tc2Text(s.tc2));
      break;
    case kFieldBandpass:
    case kFieldLineFilter:
    case kFieldLineFilter2:
      drawFilterLabel(p, field - kFieldBandpass);
      break;
    case kFieldDynamicReserve:
      draw(p, kReserveValue, reserveText(s.dynamicReserve));
      break;
    case kFieldExpand:
      draw(p, kExpandValue, offOnText(s.expand));
      break;
    case kFieldRel:
      draw(p, kRelValue, offOnText(s.rel));
      break;
    default:
      break;
  }
}

void DrawOffset(Program& p) {
  std::string text(18, ' ');
  if (p.lockin.rel == 2) {
    converting(p, [&] { text = formatItems("(1p,'Offset =',g10.3)", {p.lockin.offset}); });
    text = fitted(text, 18);
  }
  draw(p, kOffsetLine, text);
}

}  // namespace px
