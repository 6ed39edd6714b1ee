// prn2png's reading of a printer stream from anywhere: any bytes give either the paper (whole
// 11-inch pages, 480 dots across, at most 400 pages) or a refusal that names an offset inside
// the stream, with the page left empty. A reset at the very start changes nothing (the printer
// starts in that state), and a carriage return at the end prints nothing.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "print/printer_stream.h"

namespace {

using px::PrinterPage;

void checkPaper(const PrinterPage& page) {
  FUZZ_REQUIRE(page.height > 0 && page.height % PrinterPage::kPageRows == 0 &&
                   page.height <= PrinterPage::kMaxPages * PrinterPage::kPageRows,
               "paper of " + std::to_string(page.height) + " rows");
  FUZZ_REQUIRE(page.rows.size() == static_cast<size_t>(page.height) * PrinterPage::kRowBytes,
               "paper whose rows do not fill its pages");
  FUZZ_REQUIRE(page.firstPage >= 0 && page.firstPage < PrinterPage::kMaxPages,
               "paper starting at page " + std::to_string(page.firstPage));
}

bool samePaper(const PrinterPage& a, const PrinterPage& b) {
  return a.height == b.height && a.firstPage == b.firstPage && a.rows == b.rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  PrinterPage page;
  px::PrinterStreamError error;
  const bool printed = px::decodePrinterStream(bytes, page, error);
  if (!printed) {
    FUZZ_REQUIRE(error.offset < bytes.size() && !error.what.empty(),
                 "a refusal at offset " + std::to_string(error.offset) + " of " +
                     std::to_string(bytes.size()) + ": " + error.what);
    FUZZ_REQUIRE(page.height == 0 && page.rows.empty(), "a refused stream left paper");
  } else {
    checkPaper(page);
  }

  PrinterPage reset;
  px::PrinterStreamError resetError;
  const bool resetPrinted = px::decodePrinterStream("\x1b@" + bytes, reset, resetError);
  FUZZ_REQUIRE(resetPrinted == printed, "a reset at the start changes whether the stream prints");
  if (printed) {
    FUZZ_REQUIRE(samePaper(reset, page), "a reset at the start changes the paper");
    PrinterPage returned;
    FUZZ_REQUIRE(
        px::decodePrinterStream(bytes + "\r", returned, resetError) && samePaper(returned, page),
        "a carriage return at the end changes the paper");
  } else {
    FUZZ_REQUIRE(resetError.offset == error.offset + 2 && resetError.what == error.what,
                 "a reset at the start moves the refusal elsewhere");
  }
  return 0;
}
