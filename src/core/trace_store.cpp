// The sample memory's column access and the quantity table.
#include "core/trace_store.h"

#include <algorithm>

namespace px {

namespace {

// Thirteen 7-character label fields in code order, and the 33-character unit string.
constexpr char kLabels[] =
    "|V|    "
    " \xED     "
    " V     "
    "freq.  "
    "X1     "
    "X2     "
    "X3     "
    "X4     "
    "X5     "
    "X6     "
    "       "
    "Temp1  "
    "Temp2  ";
constexpr int kLabelLengths[14] = {0, 3, 3, 3, 5, 2, 2, 2, 2, 2, 2, 7, 5, 5};
constexpr char kUnits[] = "V  degV  Hz V  V  V  V  V  V  sec";

int clampCode(int q) {
  return std::clamp(q, 1, 13);
}

}  // namespace

ColumnRef TraceStore::column(int n) {
  if (n <= 0) return ColumnRef(&sampleTicks, nullptr);
  return ColumnRef(nullptr, &trace[static_cast<size_t>(std::min(n, 3))]);
}

void TraceStore::clearColumn(int n) {
  if (n <= 0) {
    sampleTicks.clear();
  } else {
    trace[static_cast<size_t>(std::min(n, 3))].clear();
  }
}

void TraceStore::takeTempCopy(const TraceStore& source, int from, int to, int count) {
  const size_t s = static_cast<size_t>(from), d = static_cast<size_t>(to);
  bool temp1There = false;
  for (size_t k = 1; k <= 3; ++k) temp1There = temp1There || quantity[k] == kTemp1;
  quantity[d] = temp1There ? kTemp2 : kTemp1;
  shown[d] = 0;
  yOrigin[d] = source.yOrigin[s];
  ySpan[d] = source.ySpan[s];
  count = std::clamp(count, 0, kCapacity);
  for (int i = 1; i <= count; ++i) trace[d][i] = source.trace[s][i];
  for (int i = count + 1; i <= kCapacity; ++i) trace[d][i] = 0;
}

std::string_view labelOf(int q) {
  return std::string_view(kLabels + 7 * (clampCode(q) - 1), 7);
}

int labelLength(int q) {
  return kLabelLengths[clampCode(q)];
}

// Codes 12 and 13 have no unit entry of their own; the caller draws blanks for codes above
// 10 on a Y axis, and the "sec" field (code 11) is the time axis unit.
std::string_view unitOf(int q) {
  int c = std::min(clampCode(q), 11);
  return std::string_view(kUnits + 3 * (c - 1), 3);
}

}  // namespace px
