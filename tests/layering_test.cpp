// The layers only look down: every #include "folder/..." in src/ goes to the file's own
// folder or to one that src/layers.txt allows it, and the device headers (SDL, termios,
// sockets, the dynamic loader) stay inside the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace px {
namespace {

namespace fs = std::filesystem;

using LayerTable = std::map<std::string, std::set<std::string>>;

// "folder: used used ..." lines; '#' starts a comment.
LayerTable readLayerTable(const fs::path& file) {
  LayerTable table;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream uses(line.substr(colon + 1));
    std::set<std::string>& allowed = table[line.substr(0, colon)];
    for (std::string u; uses >> u;) allowed.insert(u);
  }
  return table;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "nothing" : out;
}

// Every include of the tree under root that breaks the table, one line each:
// "link/lockin_link.cpp:12: #include "app/main_menu.h": link may use core, platform, runtime
// (and itself), not app".
std::vector<std::string> layerViolations(const fs::path& root, const LayerTable& table) {
  static const std::regex kQuoted(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*")");
  static const std::regex kDevice(
      R"(^\s*#\s*include\s*<(SDL2?/|SDL[._]|termios\.h|sys/ioctl\.h|linux/|sys/socket\.h|netdb\.h|netinet/|arpa/inet\.h|dlfcn\.h))");
  std::vector<std::string> found;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path relative = fs::relative(file, root);
    const std::string folder = relative.begin()->string();
    const auto layer = table.find(folder);
    if (layer == table.end() || relative.begin() == std::prev(relative.end())) {
      found.push_back(relative.string() + ": " + folder + "/ is not a layer of the table");
      continue;
    }
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const std::string where = relative.string() + ":" + std::to_string(number) + ": ";
      std::smatch m;
      if (std::regex_search(line, m, kQuoted)) {
        const std::string used = m[1];
        if (used != folder && !layer->second.contains(used)) {
          found.push_back(where + line.substr(line.find('#')) + ": " + folder + " may use " +
                          joined(layer->second) + " (and itself), not " + used);
        }
      }
      if (folder != "platform" && std::regex_search(line, m, kDevice)) {
        found.push_back(where + line.substr(line.find('#')) +
                        ": only src/platform/ talks to devices and the window");
      }
    }
  }
  return found;
}

std::string lines(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

TEST(Layering, EveryIncludeOfTheSourcesLooksDownTheLayerTable) {
  const fs::path src = fs::path(PX730_SOURCE_DIR) / "src";
  const LayerTable table = readLayerTable(src / "layers.txt");
  ASSERT_TRUE(table.contains("core") && table.contains("app")) << "the table was not read";
  const auto violations = layerViolations(src, table);
  EXPECT_TRUE(violations.empty()) << lines(violations);
}

TEST(Layering, ALayerThatReachesUpOrIntoADeviceIsNamedWithTheFileAndTheLine) {
  // Given a small tree: link may use core only, app may use link and core.
  testing::TempFolder tree("layering");
  fs::create_directories(tree.path() / "core");
  fs::create_directories(tree.path() / "link");
  fs::create_directories(tree.path() / "app");
  tree.write("core/records.h", "#pragma once\n#include <array>\n");
  tree.write(
      "link/line.cpp",
      "#include \"link/line.h\"\n#include \"core/records.h\"\n\n#include \"app/main_menu.h\"\n"
      "#include <termios.h>\n");
  tree.write("app/main_menu.cpp", "#include \"link/line.h\"\n#include \"core/records.h\"\n");
  tree.write("layers.txt", "# a comment\ncore:\nlink: core\napp: core link\n");

  // When the tree is checked, then exactly the two lines that break the rules are named.
  const auto violations = layerViolations(tree.path(), readLayerTable(tree.path() / "layers.txt"));
  EXPECT_EQ(violations,
            (std::vector<std::string>{
                "link/line.cpp:4: #include \"app/main_menu.h\": link may use core (and itself), "
                "not app",
                "link/line.cpp:5: #include <termios.h>: only src/platform/ talks to devices and "
                "the window"}))
      << lines(violations);
}

TEST(Layering, AFolderOutsideTheTableIsNamed) {
  testing::TempFolder tree("layering");
  fs::create_directories(tree.path() / "extra");
  tree.write("extra/thing.cpp", "int x;\n");
  tree.write("layers.txt", "core:\n");
  EXPECT_EQ(layerViolations(tree.path(), readLayerTable(tree.path() / "layers.txt")),
            (std::vector<std::string>{"extra/thing.cpp: extra/ is not a layer of the table"}));
}

}  // namespace
}  // namespace px
