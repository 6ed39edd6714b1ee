// PX730.CFG as it may come off a disk: whatever the bytes, the reader either takes the whole
// file or leaves the configuration as it was; what it takes reads back the same once written
// again; and every configuration PX7CFG can write reads back equal.
#include <cstdint>
#include <string>

#include "formats/config_file.h"
#include "fuzz_support.h"

namespace {

using px::LinkConfig;

// A configuration unlike the default in every field, to tell an untouched one.
LinkConfig sentinel() {
  LinkConfig c;
  c.transportSelector = 77;
  c.computerAddress = 17;
  c.lockinTalkAddress = 71;
  c.lockinListenAddress = 39;
  c.dataDrive = 'Q';
  c.cardSegment = 1234;
  c.cecPortBase = 4321;
  c.niPortBase = 999;
  c.niCardType = 9;
  c.colorTable = {1, 2, 3, 4, 5};
  return c;
}

// What PX7CFG's dialogue can end with: a connection, the addresses it accepts, a drive A-D,
// any National card type the file holds, and the colour table of the display.
LinkConfig px7cfgConfig(px::fuzz::Bytes& in) {
  static constexpr int16_t kSelectors[] = {1, 6, 2, 3, 5, 4};
  LinkConfig c;
  c.transportSelector = kSelectors[in.byte() % 6];
  c.computerAddress = static_cast<int16_t>(in.byte() % 31);
  const int lockin = 1 + in.byte() % 30;
  c.lockinListenAddress = static_cast<int16_t>(32 + lockin);
  c.lockinTalkAddress = static_cast<int16_t>(64 + lockin);
  c.dataDrive = static_cast<char>('A' + in.byte() % 4);
  c.niCardType = static_cast<int16_t>(-9999 + in.take<uint16_t>() % (32767 + 9999 + 1));
  c.niPortBase = px::niPortBaseFor(c.niCardType);
  c.colorTable = px::configColorTable(in.byte() % 2 == 0 ? 1 : 15);
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The bytes as the file.
  LinkConfig config = sentinel();
  std::string error;
  if (!px::parseConfigFile(bytes, config, error)) {
    FUZZ_REQUIRE(px::fuzz::sameConfig(config, sentinel()),
                 "a refused file changed the configuration");
    FUZZ_REQUIRE(!error.empty(), "a refused file without a message");
  } else {
    const std::string again = px::formatConfigRecords(config);
    LinkConfig back = sentinel();
    FUZZ_REQUIRE(px::parseConfigFile(again, back, error),
                 "an accepted configuration, written again, is refused: " + error + " in " +
                     px::fuzz::shown(again));
    FUZZ_REQUIRE(px::fuzz::sameConfig(back, config),
                 "an accepted configuration reads back changed");
  }

  // The bytes as the answers of a PX7CFG dialogue.
  px::fuzz::Bytes in(data, size);
  const LinkConfig written = px7cfgConfig(in);
  const std::string file = px::formatConfigRecords(written);
  LinkConfig read = sentinel();
  FUZZ_REQUIRE(px::parseConfigFile(file, read, error),
               "PX7CFG's file is refused: " + error + " in " + px::fuzz::shown(file));
  FUZZ_REQUIRE(px::fuzz::sameConfig(read, written), "PX7CFG's file reads back changed");
  return 0;
}
