// The backend of scripted runs: no window, no sound; waiting is plain sleeping (only used
// when a script runs on the real clock).
#include "platform/headless/headless_backend.h"

#include <ctime>

namespace px {

namespace {

class HeadlessBackend final : public Backend {
 public:
  bool open(const std::string&, int, int, std::string&) override { return true; }
  void present(const Framebuffer&, const std::vector<PixelRect>&) override {}
  void pumpEvents(KeyBuffer&, bool&) override {}
  bool takesInput() const override { return false; }
  void waitEvents(double seconds) override {
    if (!(seconds > 0)) return;
    if (seconds > 1) seconds = 1;  // the caller loops; keep a stray huge wait short
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    nanosleep(&t, nullptr);
  }
  void tone(double, double) override {}
  void setTitle(const std::string&) override {}
  void close() override {}
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() {
  return std::make_unique<HeadlessBackend>();
}

}  // namespace px
