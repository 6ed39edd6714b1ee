// A data file (.lid) from anywhere: the reader takes the whole file or nothing, and what it
// takes is what the file says. The bytes go through the codec (a refused file leaves the
// contents as they were; an accepted one encodes back to the very same bytes, the saving
// date and time aside), and through PX730's recall from a drive into a memory that holds a
// scan: a refused file leaves the memory as it was; an accepted one is plotted, recalled as
// a single trace, and saved again, and the saved file reads back as the memory it came from.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "files/data_files.h"
#include "formats/file_name.h"
#include "formats/lid_file.h"
#include "fuzz_support.h"

namespace {

using px::LidContents;
using px::TraceStore;

constexpr size_t kDateAt = 82, kTimeEnd = 102;  // the saving date and time

// A memory that holds a scan of 40 samples of two traces, trace 3 empty.
void fillScan(TraceStore& t) {
  t.quantity = {0, px::kOutput, px::kPortX1, px::kEmpty, px::kEmpty};
  t.shown = {0, 1, 1, 0, 0};
  t.nextIndex = 41;
  t.recordedCount = 2;
  t.freshClock = 0;
  t.elapsedTicks = 80;
  for (int i = 1; i <= 40; ++i) {
    t.sampleTicks[i] = 2 * i;
    t.trace[1][i] = 0.001f * static_cast<float>(i);
    t.trace[2][i] = std::sin(0.1f * static_cast<float>(i));
  }
  t.scanStopped = 1;
}

void checkCodec(std::string_view bytes) {
  auto contents = std::make_unique<LidContents>();
  fillScan(contents->store);
  contents->pollDivider = 7;
  contents->date = "sentinel  ";
  contents->time = "untouched ";
  auto before = std::make_unique<LidContents>(*contents);
  std::vector<std::string> faults;
  if (!px::decodeLid(bytes, *contents, faults)) {
    std::string field;
    FUZZ_REQUIRE(px::fuzz::sameStore(contents->store, before->store, field) &&
                     contents->pollDivider == before->pollDivider &&
                     contents->date == before->date && contents->time == before->time,
                 "a refused file changed the contents (" + field + ")");
    FUZZ_REQUIRE(!faults.empty(), "a refused file without a fault");
    return;
  }
  FUZZ_REQUIRE(faults.empty(), "an accepted file with faults");
  const std::string again = px::encodeLid(contents->store, contents->pollDivider,
                                          px::CivilTime{2026, 12, 30, 9, 0, 0, 0});
  FUZZ_REQUIRE(again.size() == bytes.size(), "an accepted file encodes back to " +
                                                 std::to_string(again.size()) + " bytes, not " +
                                                 std::to_string(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= kDateAt && i < kTimeEnd) continue;
    FUZZ_REQUIRE(again[i] == bytes[i],
                 "an accepted file encodes back differently at byte " + std::to_string(i));
  }
  FUZZ_REQUIRE(
      contents->date == bytes.substr(kDateAt, 10) && contents->time == bytes.substr(92, 10),
      "the saving date or time is not the file's");

  // The header alone reads as the whole file's header did.
  TraceStore header;
  int16_t divider = 0;
  FUZZ_REQUIRE(px::decodeLidHeader(bytes.substr(0, px::kLidHeaderBytes), header, divider, faults),
               "the header of an accepted file is refused alone");
  FUZZ_REQUIRE(divider == contents->pollDivider && header.nextIndex == contents->store.nextIndex,
               "the header alone reads differently");
}

void checkRecall(std::string_view bytes) {
  static const bool driveSet = [] {
    setenv("PX730_DRIVE_C", px::fuzz::ScratchFolder::path().c_str(), 1);
    return true;
  }();
  (void)driveSet;
  px::fuzz::writeFile(px::fuzz::ScratchFolder::path() / "FUZZ.lid", bytes);

  auto platform = px::fuzz::headlessPlatform();
  auto p = std::make_unique<px::Program>(*platform);
  p->link.dataDrive = 'C';
  px::fuzz::startScreen(*p);
  fillScan(p->store);
  p->scan.pollDivider = 3;
  auto before = std::make_unique<TraceStore>(p->store);

  const px::FileName name = px::buildFileName("FUZZ", px::FileKind::kData, 'C');
  auto contents = std::make_unique<LidContents>();
  const px::ReadOutcome read = px::readDataFile(*p, name, *contents);
  std::string field;
  if (read != px::ReadOutcome::kRead) {
    FUZZ_REQUIRE(read == px::ReadOutcome::kRefused, "a file on the drive is not found");
    FUZZ_REQUIRE(px::fuzz::sameStore(p->store, *before, field) && p->scan.pollDivider == 3,
                 "a refused recall changed the memory (" + field + ")");
    return;
  }

  // One of the file's traces into the memory's empty trace 3: the others stay as they were.
  for (int source = 1; source <= 3; ++source) {
    if (contents->store.isEmpty(source)) continue;
    FUZZ_REQUIRE(px::emptyTraceForRecall(*p) == 3, "trace 3 is not the empty one");
    px::takeSingleTrace(*p, *contents, source, 3);
    FUZZ_REQUIRE(px::fuzz::sameColumn(p->store.trace[1], before->trace[1]) &&
                     px::fuzz::sameColumn(p->store.trace[2], before->trace[2]) &&
                     px::fuzz::sameColumn(p->store.sampleTicks, before->sampleTicks),
                 "a single trace recalled changed another trace");
    break;
  }

  px::takeWholeFile(*p, *contents);
  auto recalled = std::make_unique<TraceStore>(p->store);
  const px::FileName saved = px::buildFileName("SAVED", px::FileKind::kData, 'C');
  FUZZ_REQUIRE(px::saveDataFile(*p, saved) == px::SaveOutcome::kSaved,
               "the recalled memory is not saved");
  auto back = std::make_unique<LidContents>();
  std::vector<std::string> faults;
  const std::string file = px::fuzz::readFile(px::fuzz::ScratchFolder::path() / "SAVED.lid");
  FUZZ_REQUIRE(px::decodeLid(file, *back, faults),
               "the recalled memory, saved, is refused: " + (faults.empty() ? "" : faults.front()));
  back->store.scanStopped = recalled->scanStopped;  // not part of a file
  FUZZ_REQUIRE(px::fuzz::sameStore(back->store, *recalled, field),
               "the recalled memory, saved, reads back changed (" + field + ")");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkCodec(bytes);
  checkRecall(bytes);
  return 0;
}
