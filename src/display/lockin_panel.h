// The lock-in panel of the main screen (lower left): frequency, sensitivity, phase, the
// time constants, the filters and the reference and overload status words, redrawn field by
// field as the status poll reports changes.
#pragma once

#include <string_view>

#include "core/lockin_state.h"

namespace px {

struct Program;

// The whole panel, from LockinState. Whoever shows it also reads the offset while Rel is on
// and checks the sampling interval against the time constants drawn.
void DrawLockinPanel(Program& p);
// What a refresh step drew that asks the caller for more: a time constant (check the
// sampling interval), Rel (read the offset while it is on, then DrawOffset).
enum class PanelChange { kNone, kTimeConstant, kRel };
// One refresh step; called from the idle step and from the settling waits, in the kit's
// normal drawing state, handing the kit back as it found it.
PanelChange RefreshLockinPanel(Program& p);
// The phase value (the first 6 characters of its "(f7.2)" field) at its place on the panel.
void DrawPhaseValue(Program& p, std::string_view field);
// The offset line of the setup screen: "Offset =" and the value while Rel is on, else blanks.
void DrawOffset(Program& p);
// One setting at its place as LockinState holds its code, the poll's texts left alone: the
// entry of sensitivity, TC1, TC2, dynamic reserve, expand or Rel, or a filter's label in the
// style of its state (the normal style after). Frequency and phase draw nothing here.
void DrawLockinValue(Program& p, LockinField field);

// The display tables: sensitivity (6 characters, codes 1..24), TC1 (5, 1..11), TC2 (5, 1..3),
// dynamic reserve (4, 1..3), Off/On (3, 1..2), reference status (8, 0..1), overload (8, 0..1).
std::string_view sensitivityText(int code);
std::string_view tc1Text(int code);
std::string_view tc2Text(int code);
std::string_view reserveText(int code);
std::string_view offOnText(int code);
std::string_view referenceStatusText(int unlocked);
std::string_view overloadStatusText(int overload);

}  // namespace px
