// Loading the linux-gpib library at run time: a file that is not there and one that is not the
// library are refused with their reason; the stand-in library loads and its entry points
// answer; status bits and error codes are named in words.
#include "platform/devices/gpib_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace px {
namespace {

TEST(GpibLibrary, AFileThatIsNotThereOrIsNotTheLibraryIsRefusedWithItsReason) {
  GpibLibrary missing;
  std::string error;
  EXPECT_FALSE(missing.load("/nonexistent/libgpib.so.0", error));
  EXPECT_EQ(error,
            "cannot load /nonexistent/libgpib.so.0: cannot open shared object file: No such "
            "file or directory");
  EXPECT_FALSE(missing.loaded());

  GpibLibrary other;
  EXPECT_FALSE(other.load("libz.so.1", error));
  EXPECT_EQ(error,
            "libz.so.1 is not the linux-gpib library: it has no ibdev, ibwrt, ibrd, ibonl, "
            "ThreadIbsta, ThreadIberr, ThreadIbcnt");
}

TEST(GpibLibrary, TheStandInLoadsAndItsCallsReportThroughTheThreadAccessors) {
  GpibLibrary library;
  std::string error;
  ASSERT_TRUE(library.load(PX730_STAND_IN_GPIB, error)) << error;
  EXPECT_TRUE(library.hasIbln());
  // Board 3 is not there.
  EXPECT_EQ(library.ibdev(3, 8, 0, gpib488::kT30ms, 1, 0), -1);
  EXPECT_EQ(library.status(), gpib488::kErr);
  EXPECT_EQ(library.error(), gpib488::kEneb);
}

TEST(GpibLibrary, StatusAndErrorsAreNamedInWords) {
  using namespace gpib488;
  EXPECT_EQ(GpibLibrary::statusText(kErr | kTimo | kCmpl), "ERR TIMO CMPL");
  EXPECT_EQ(GpibLibrary::statusText(kEnd | kCmpl | kCic | kLacs), "END CMPL CIC LACS");
  EXPECT_EQ(GpibLibrary::statusText(0), "0");
  EXPECT_EQ(GpibLibrary::errorText(kEnol, 0), "ENOL (no listener on the bus)");
  EXPECT_EQ(GpibLibrary::errorText(kEabo, 3), "EABO (the transfer was aborted or timed out)");
  EXPECT_EQ(GpibLibrary::errorText(kEdvr, 13), "EDVR (a system error: Permission denied)");
  EXPECT_EQ(GpibLibrary::errorText(kEneb, 0), "ENEB (no such GPIB board)");
  EXPECT_EQ(GpibLibrary::errorText(99, 0), "error 99");
}

TEST(GpibLibrary, ThePathIsTheSettingOrTheLibrarysSoname) {
  ::unsetenv("PX730_GPIB_LIBRARY");
  EXPECT_EQ(gpibLibraryPath(), "libgpib.so.0");
  ::setenv("PX730_GPIB_LIBRARY", "/opt/gpib/lib/libgpib.so.0", 1);
  EXPECT_EQ(gpibLibraryPath(), "/opt/gpib/lib/libgpib.so.0");
  ::unsetenv("PX730_GPIB_LIBRARY");
}

}  // namespace
}  // namespace px
