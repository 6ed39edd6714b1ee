// The sort behind X-Y format: the points first..last of the sample memory put in the order
// of one column (the key), other columns moved along, by a distribution into 101 buckets
// (followed in place, cycle by cycle) and a straight insertion. Sorting by an array moves
// the time stamps with it, so that sorting by the time stamps afterwards brings every moved
// column back into time order.
#pragma once

#include <initializer_list>

namespace px {

struct Program;

// Puts points first..last in the order of column key (0 = the time stamps, 1..3 a trace),
// moving the columns named in moved (duplicates and the key itself are skipped). keyMin and
// keyMax are the key's extremes over the range: bucket b = trunc((v - min) / w) + 1 with
// w = (max - min) / 100, and 101 for max. With w = 0 (or NaN) nothing is done. With
// progress, a bar of block characters at (390, 330) grows as points are distributed and its
// last block blinks during the insertion.
void sortRegion(Program& p, int first, int last, int key, double keyMin, double keyMax,
                std::initializer_list<int> moved, bool progress);

}  // namespace px
