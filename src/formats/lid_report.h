// What lidtool makes of a data file that decodeLid has read: the header in words and the
// samples as CSV text that pandas, numpy, R or a spreadsheet read directly.
//
// CSV columns: index (1..n), ticks (the sample's scan-clock stamp), time_s (ticks /
// 18.2065), then one column per non-empty trace 1, 2, 3 named by its quantity and unit:
//
//   code | column        code | column
//   1    | magnitude_V   5-10 | X1_V .. X6_V
//   2    | phase_deg     12   | Temp1
//   3    | output_V      13   | Temp2
//   4    | frequency_Hz
//
// A name that two traces share gets the trace number ("Temp1_trace3") from its second use
// on. Each value has the fewest digits that read back as the very float stored (9 at most),
// and always a decimal point or an exponent ("0.0", "2.0", "2.39e-06"), so that a column of
// whole numbers still reads as floats; a value that is not a number is written NaN, Inf or
// -Inf. The live CSV of a scan writes its rows with the same functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/lid_file.h"

namespace px {

// One line of an info listing: the name padded to 13 characters (and one blank at least),
// then the value.
std::string infoLine(const std::string& name, const std::string& value);

// A text field of a file (a date, a time) as printable ASCII ("?" for anything else),
// without its trailing blanks.
std::string printableField(std::string_view field);

// The CSV column name of quantity code q (ASCII letters, digits and "_"); "" for an empty
// trace.
std::string lidColumnName(int q);

// The quantity as the header listing shows it: its label as drawn (the phase's PC character
// as the Greek phi in UTF-8), a word for the first four codes and its unit: "|V| magnitude,
// V", "φ phase, deg", "X1, V", "Temp1"; "empty" for code 11.
std::string lidQuantityText(int q);

// The header in words, one line each, UTF-8: saved date and time, samples, each trace's
// quantity, the display slots, the sampling interval, the window, the scan clock, the ramps
// of X5 and X6 and the poll divider.
std::vector<std::string> lidInfoLines(const LidContents& contents);

// The whole CSV text: the column line, then one row per stored sample (none when nextIndex
// is 1). Lines end in "\n".
std::string lidCsv(const LidContents& contents);
// The column line of the memory's non-empty traces, and the row of sample i (1-based); each
// ends in "\n".
std::string lidCsvHeader(const TraceStore& t);
std::string lidCsvRow(const TraceStore& t, int i);

// A float as the CSV writes it (see above).
std::string csvFloatText(float v);
// The text with ".0" added when it has neither a decimal point nor an exponent (nor is a
// NaN or an Inf).
std::string withPointOrExponent(std::string text);

}  // namespace px
