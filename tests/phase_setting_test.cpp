// The phase setting: "p" and the phase's field cut to six characters, sent in the busy
// bracket; when shown, the same six characters at the panel's phase value first.
#include "lockin/phase_setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scan_flags.h"
#include "support/fake_transport.h"
#include "support/screen_fixture.h"
#include "ui/screen_helpers.h"

namespace px {
namespace {

using testing::TestScreen;

// The pixels of the panel's phase value, six cells at (222, 294).
std::vector<uint8_t> phaseValue(const TestScreen& s) {
  return testing::region(s, s.textRow(222, 222 + 6 * 9 - 1, 294));
}

TEST(SendPhase, ShownDrawsTheFirstSixCharactersAtThePhaseValueAndSendsThem) {
  TestScreen s;
  testing::FakeTransport line(s.p);
  const std::vector<uint8_t> before = s.pixels();
  SendPhase(s.p, 12.5f, false);
  EXPECT_EQ(s.pixels(), before) << "nothing drawn when not shown";
  EXPECT_EQ(line.commands(), std::vector<std::string>{"p12.5"});

  SendPhase(s.p, -179.95f, true);
  EXPECT_EQ(line.commands(), (std::vector<std::string>{"p12.5", "p-179.9"}));
  EXPECT_EQ(line.sent.back().busy, 1) << "sent inside the busy bracket";
  EXPECT_EQ(s.p.scan.foregroundBusy, 0);

  // The same text drawn by hand on a screen of its own.
  TestScreen reference;
  SetTextStyle(reference.p, kStyleNormal);
  DrawText(reference.p, 222, 294, 6, "-179.9");
  EXPECT_EQ(phaseValue(s), phaseValue(reference));
}

}  // namespace
}  // namespace px
