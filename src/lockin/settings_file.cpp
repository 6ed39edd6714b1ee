// The settings files' menu under the setup screen's frame (x 361..718, y 299..346): the
// choice of recall or save, the name entry, the file work with the timer hooks out (after a
// failure until the setup screen is left), and the messages of every way it can fail. The
// record's bytes are formats/lia_file.cpp's.
#include "lockin/settings_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/hooks.h"
#include "core/key_codes.h"
#include "core/message_table.h"
#include "core/program.h"
#include "core/scan_flags.h"
#include "formats/file_name.h"
#include "formats/lia_file.h"
#include "link/lockin_link.h"
#include "lockin/phase_setting.h"
#include "numeric_io/formatted_io.h"
#include "platform/platform.h"
#include "ui/screen_helpers.h"
#include "ui/text_entry.h"
#include "ui/widgets.h"

namespace px {

namespace {

enum class Next { kMenu, kRedraw, kLeave };

constexpr char kRightArrow = '\x1A';
constexpr int kNoMessage = 0;

void clearChoiceArea(Program& p) {
  EraseBox(p, 361, 299, 718, 346);
}

template <size_t N>
std::string_view textOf(const std::array<char, N>& chars) {
  return std::string_view(chars.data(), N);
}

template <size_t N>
void setText(std::array<char, N>& field, std::string_view text) {
  field.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// The name typed after the arrow, built into a settings file name; a typed drive becomes
// the data drive. False when the user leaves with <Esc>.
bool enterName(Program& p, FileName& name) {
  GraphicsKit& kit = p.platform.kit();
  SetTextStyle(p, kStyleNormal);
  DrawText(p, 510, 322, 1, std::string_view(&kRightArrow, 1));
  DrawText(p, 640, 315, "Enter");
  DrawText(p, 640, 330, "Filename");
  kit.MoveTo(635, 298);
  kit.LineTo(635, 347);
  std::array<char, 20> field;
  bool escaped = false;
  EditLine(p, 522, 322, field, escaped);
  if (escaped) return false;
  name = buildFileName(textOf(field), FileKind::kSettings, p.link.dataDrive);
  if (name.driveTyped && name.driveValid) p.link.dataDrive = name.drive;
  return true;
}

// --- recall ----------------------------------------------------------------------------------

// Reads and checks the named file: the message to show when that fails, else kNoMessage.
int readRecord(Program& p, const FileName& name, LiaRecord& record) {
  DosServices& dos = p.platform.dos();
  if (dos.CheckDataDrive(name.drive) != 0) return msg::kDriveNotReady;
  if (!name.usable()) return msg::kCannotFindFile;
  std::string bytes;
  // One byte more than a record tells a file that is too long.
  switch (dos.readFile(name.dosName, kLiaBytes + 1, bytes)) {
    case DosServices::ReadResult::kRead:
      break;
    case DosServices::ReadResult::kNotFound:
      return msg::kCannotFindFile;
    case DosServices::ReadResult::kCannotOpen:
    case DosServices::ReadResult::kReadError:
      return msg::kCannotOpenFile;
  }
  std::vector<std::string> faults;
  return decodeLia(bytes, record, faults) ? kNoMessage : msg::kCannotOpenFile;
}

// The poll's texts of the settings the panel converts, as the record has them, so that the
// refresh that follows draws the recalled settings, not the ones polled before.
void setPolledTexts(Program& p, const LiaRecord& r) {
  LockinState& s = p.lockin;
  ForegroundWork busy(p);
  setText(s.sensitivityText, formatItems("(i2)", {static_cast<int32_t>(r.sensitivity)}));
  setText(s.tc1Text, formatItems("(i2)", {static_cast<int32_t>(r.tc1)}));
  setText(s.phaseText, formatItems("(f10.2)", {r.phase}));
}

// The record into LockinState, and every setting to the instrument in its order; the
// offset text last, since switching Rel on takes the present output as the offset.
void sendRecord(Program& p, const LiaRecord& r) {
  LockinState& s = p.lockin;
  s.sensitivity = r.sensitivity;
  s.phase = r.phase;
  s.tc1 = r.tc1;
  s.tc2 = r.tc2;
  s.bandpass = r.bandpass;
  s.lineFilter = r.lineFilter;
  s.lineFilter2 = r.lineFilter2;
  s.dynamicReserve = r.dynamicReserve;
  s.expand = r.expand;
  s.rel = r.rel;
  s.offset = r.offset;
  s.offsetText = r.offsetText;
  setPolledTexts(p, r);

  SendSetting(p, "  g", r.sensitivity);
  SendPhase(p, r.phase, true);
  SendSetting(p, "t1,", r.tc1);
  SendSetting(p, "t2,", r.tc2 - 1);
  SendSetting(p, "  b", r.bandpass);
  SendSetting(p, "l1,", r.lineFilter);
  SendSetting(p, "l2,", r.lineFilter2);
  SendSetting(p, "  d", r.dynamicReserve - 1);
  SendSetting(p, "  e", r.expand - 1);
  SendSetting(p, "  a", r.rel - 1);
  SendSetting(p, "  n", r.sValue);
  SendSetting(p, "  m", r.mValue);
  SendSetting(p, "  r", r.rValue);
  if (r.oValue == 1) {
    ForegroundWork busy(p);
    SendCommand(p, "O1," + std::string(textOf(r.offsetText)) + "$");
  }
}

// The timer hooks go out for the file work: no sample and no poll while the file is read or
// written and the settings go out or come in. They go back in when the work is done; after a
// failure they stay out, through the message and the menu, until the setup screen is left
// (which puts them back).
void hooksOutForFileWork(Program& p) {
  if (p.scan.hooksInstalled) removeTimerHooks(p);
}
void fileWorkDone(Program& p) {
  if (!p.scan.hooksInstalled) installTimerHooks(p);
}

Next recall(Program& p, const FileName& name) {
  LiaRecord record;
  hooksOutForFileWork(p);
  const int message = readRecord(p, name, record);
  if (message != kNoMessage) {
    ShowMessage(p, message);
    return Next::kMenu;
  }
  clearChoiceArea(p);
  DrawText(p, 380, 315, "File               Saved on:");
  DrawText(p, 425, 315, 14, name.field());
  DrawText(p, 380, 330, 10, textOf(record.saveDate));
  DrawText(p, 500, 330, 10, textOf(record.saveTime));
  sendRecord(p, record);
  fileWorkDone(p);
  // The panel draws every field again from the recalled settings.
  p.lockin.changed.fill(1);
  TimedPause(p, 3.0f);
  return Next::kRedraw;
}

// --- save ------------------------------------------------------------------------------------

LiaRecord recordOf(const LockinState& s) {
  LiaRecord r;
  r.sensitivity = s.sensitivity;
  r.phase = s.phase;
  r.tc1 = s.tc1;
  r.tc2 = s.tc2;
  r.bandpass = s.bandpass;
  r.lineFilter = s.lineFilter;
  r.lineFilter2 = s.lineFilter2;
  r.dynamicReserve = s.dynamicReserve;
  r.expand = s.expand;
  r.rel = s.rel;
  r.offset = s.offset;
  return r;
}

// Asks the instrument for what LockinState does not hold and writes the record: the
// message to show when that fails, else kNoMessage.
int writeRecord(Program& p, const FileName& name) {
  DosServices& dos = p.platform.dos();
  if (dos.CheckDataDrive(name.drive) != 0) return msg::kDriveNotReady;
  if (!name.usable()) return msg::kCannotOpenFile;
  LiaRecord r = recordOf(p.lockin);
  stampLia(r, dos.dateTime());
  QueryInteger(p, "S$", r.sValue);
  QueryInteger(p, "O$", r.oValue);
  if (r.oValue == 1) {
    // The offset in use, as the instrument writes it: the first 10 characters of the reply.
    ForegroundWork busy(p);
    SendCommand(p, "S1;q;S0$");
    ReadReply(p);
    std::copy_n(p.replyBuffer.text.begin(), p.lockin.offsetText.size(),
                p.lockin.offsetText.begin());
  }
  r.offsetText = p.lockin.offsetText;
  QueryInteger(p, "M$", r.mValue);
  QueryInteger(p, "R$", r.rValue);
  // Written beside the file and renamed over it (an existing file of that name in another
  // case is the one replaced): a save that fails leaves an earlier file as it was.
  std::string error;
  if (!atomicReplace(dos.resolve(name.dosName), encodeLia(r), error)) return msg::kCannotOpenFile;
  return kNoMessage;
}

Next save(Program& p, const FileName& name) {
  hooksOutForFileWork(p);
  const int message = writeRecord(p, name);
  if (message != kNoMessage) {
    ShowMessage(p, message);
    return Next::kMenu;
  }
  fileWorkDone(p);
  clearChoiceArea(p);
  DrawText(p, 380, 317, "Saved File");
  SetTextStyle(p, kStyleHighlight);
  DrawText(p, 485, 317, 14, name.field());
  SetTextStyle(p, kStyleNormal);
  TimedPause(p, 2.0f);
  return Next::kLeave;
}

}  // namespace

SettingsFileOutcome SettingsFileMenu(Program& p) {
  for (;;) {
    clearChoiceArea(p);
    DrawText(p, 370, 315, "F1  Recall File");
    DrawText(p, 370, 330, "F2  Save File  ");
    int key = 0;
    const int which =
        WaitForKeys(p, key::kF1, key::kF2, key::kEsc, key::kEsc, key::kEsc, key::kEsc, key);
    if (which >= 3) return SettingsFileOutcome::kLeaveSetup;
    const bool recalling = which == 1;
    SetTextStyle(p, kStyleHighlight);
    DrawText(p, 370, recalling ? 315 : 330, recalling ? "F1" : "F2");
    SetTextStyle(p, kStyleNormal);
    FileName name;
    if (!enterName(p, name)) return SettingsFileOutcome::kLeaveSetup;
    const Next next = recalling ? recall(p, name) : save(p, name);
    if (next == Next::kRedraw) return SettingsFileOutcome::kRedrawSetup;
    if (next == Next::kLeave) return SettingsFileOutcome::kLeaveSetup;
  }
}

}  // namespace px
