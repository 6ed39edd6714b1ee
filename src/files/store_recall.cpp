// Store/Recall.
#include "files/store_recall.h"

namespace px {

void storeRecall(Program&) {}

}  // namespace px
