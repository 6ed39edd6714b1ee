// Store/Recall (F4): saving the memory to a data file, recalling a file whole or one of its
// traces, and the catalogue of the data drive's files. The scan is stopped before it opens.
#pragma once

namespace px {

struct Program;

void storeRecall(Program& p);

}  // namespace px
