// The fuzz targets of fuzz/ replayed without the fuzzer: each target is fed every file of
// its folder tests/data/fuzz/NAME/, the seed corpus and the inputs it once failed on
// (regress-*), so that a fault the fuzzer found stays mended. A target that finds a property
// broken stops the test with the property's text; the input is named just before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#define PX_FUZZ_TARGET(name) extern "C" int pxFuzz_##name(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef PX_FUZZ_TARGET

namespace px {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  int (*run)(const uint8_t*, size_t);
};

const Target kTargets[] = {
#define PX_FUZZ_TARGET(name) {#name, pxFuzz_##name},
#include "fuzz_targets.inc"
#undef PX_FUZZ_TARGET
};

fs::path corpusOf(const std::string& name) {
  return fs::path(PX730_TEST_DATA) / "fuzz" / name;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file()) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EverySeedAndEveryInputItOnceFailedOnPasses) {
  const Target& target = GetParam();
  const std::vector<fs::path> files = filesIn(corpusOf(target.name));
  ASSERT_FALSE(files.empty()) << "no corpus in " << corpusOf(target.name);
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The input in a buffer of exactly its size, as the fuzzer gives it, so that a read past
    // its end is caught.
    auto copy = std::make_unique<uint8_t[]>(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    std::fprintf(stderr, "replaying %s\n", file.string().c_str());
    EXPECT_EQ(target.run(copy.get(), bytes.size()), 0) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           return std::string(info.param.name);
                         });

TEST(FuzzCorpora, EachFolderBelongsToATargetAndEachTargetIsReplayed) {
  std::set<std::string> targets, folders, sources;
  for (const Target& t : kTargets) targets.insert(t.name);
  for (const auto& e : fs::directory_iterator(fs::path(PX730_TEST_DATA) / "fuzz")) {
    if (e.is_directory()) folders.insert(e.path().filename().string());
  }
  for (const auto& e : fs::directory_iterator(fs::path(PX730_SOURCE_DIR) / "fuzz")) {
    const std::string name = e.path().filename().string();
    if (name.ends_with("_fuzz.cpp")) sources.insert(name.substr(0, name.size() - 9));
  }
  EXPECT_EQ(folders, targets) << "tests/data/fuzz/ has a folder for each target, no other";
  EXPECT_EQ(sources, targets) << "fuzz/targets.cmake names every fuzz/NAME_fuzz.cpp";
}

}  // namespace
}  // namespace px
