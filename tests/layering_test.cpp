// The layers only look down: every #include "folder/..." in src/ goes to the file's own
// folder or to one that src/layers.txt allows it, and the device headers (SDL, termios,
// sockets, the dynamic loader) stay inside the platform. The README's Layout section has a
// line for each folder of the table and for no other folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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
// "link/lockin_link.cpp:12: #include "app/main_menu.h": link may use core, platform, numeric_io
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

// The folders the README's Layout section gives a line of their own, "- `src/NAME/`: ...",
// NAME as the table writes it (it may hold a "/"). Without the section: none.
std::set<std::string> layoutFolders(const std::string& readme, bool& found) {
  static const std::regex kHead(R"(^- `src/([^`]+)/`)");
  std::set<std::string> folders;
  std::istringstream in(readme);
  found = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("## ")) {
      if (found) break;
      found = line == "## Layout";
      continue;
    }
    std::smatch m;
    if (found && std::regex_search(line, m, kHead)) folders.insert(m[1]);
  }
  return folders;
}

// What keeps the README's Layout from being the table's map, one line each.
std::vector<std::string> layoutMismatches(const std::string& readme, const LayerTable& table) {
  bool found = false;
  const std::set<std::string> described = layoutFolders(readme, found);
  if (!found) return {"README.md has no \"## Layout\" section"};
  std::vector<std::string> out;
  for (const auto& [folder, uses] : table) {
    if (!described.contains(folder)) {
      out.push_back("src/layers.txt has " + folder +
                    "/, but the README's Layout has no line \"- `src/" + folder +
                    "/`: ...\" for it");
    }
  }
  for (const std::string& folder : described) {
    if (!table.contains(folder)) {
      out.push_back("the README's Layout has a line for src/" + folder +
                    "/, which is not a folder of src/layers.txt");
    }
  }
  return out;
}

std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The places docs/WHERE.md names that are not there, one line each: a row names a file
// (`src/...`) and, in its last cell, the functions or tables in it (`name`).
std::vector<std::string> missingPlaces(const std::string& table, const fs::path& top) {
  static const std::regex kFile(R"(`((src|tools)/[^`]+)`)");
  static const std::regex kName(R"(`([A-Za-z_][A-Za-z0-9_]*)`)");
  std::vector<std::string> out;
  std::istringstream in(table);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::smatch file;
    if (!line.starts_with("|") || !std::regex_search(line, file, kFile)) continue;
    const std::string where = "docs/WHERE.md:" + std::to_string(number) + ": ";
    const std::string text = readText(top / file[1].str());
    if (text.empty()) {
      out.push_back(where + file[1].str() + " is not there");
      continue;
    }
    const std::string last = line.substr(line.rfind('|', line.size() - 2));
    for (auto it = std::sregex_iterator(last.begin(), last.end(), kName);
         it != std::sregex_iterator(); ++it) {
      const std::string name = (*it)[1];
      if (!std::regex_search(text, std::regex("\\b" + name + "\\b"))) {
        out.push_back(where + file[1].str() + " has no " + name);
      }
    }
  }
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

TEST(Layering, TheReadmesLayoutHasALineForEveryFolderOfTheTableAndNoOther) {
  const LayerTable table = readLayerTable(fs::path(PX730_SOURCE_DIR) / "src" / "layers.txt");
  ASSERT_TRUE(table.contains("core") && table.contains("app")) << "the table was not read";
  const std::string readme = readText(fs::path(PX730_SOURCE_DIR) / "README.md");
  ASSERT_FALSE(readme.empty()) << "README.md was not read";
  const auto mismatches = layoutMismatches(readme, table);
  EXPECT_TRUE(mismatches.empty()) << lines(mismatches);
}

TEST(Layering, ALayoutThatMissesAFolderOrNamesAnOtherIsToldWhich) {
  const LayerTable table = {{"core", {}}, {"platform/kit", {}}, {"link", {"core"}}};
  struct Case {
    const char* what;
    std::string readme;
    std::vector<std::string> said;
  };
  const std::string intro = "# X\n\n## Layout\n\nEach folder:\n\n";
  const std::string core = "- `src/core/`: the records, and `src/link/` below\n";
  const std::string kit = "- `src/platform/kit/`: the graphics kit\n";
  const std::string link = "- `src/link/`: the transports\n";
  const Case cases[] = {
      {"all there, in any order", intro + link + kit + core + "  (`sdl/` the window)\n", {}},
      {"one missing; a folder named inside a line is no line of its own",
       intro + core + kit,
       {"src/layers.txt has link/, but the README's Layout has no line \"- `src/link/`: ...\" "
        "for it"}},
      {"one too many",
       intro + core + kit + link + "- `src/runtime/`: numbers\n",
       {"the README's Layout has a line for src/runtime/, which is not a folder of "
        "src/layers.txt"}},
      {"a line after the section does not count",
       intro + core + kit + "\n## Other\n\n" + link,
       {"src/layers.txt has link/, but the README's Layout has no line \"- `src/link/`: ...\" "
        "for it"}},
      {"no section", "# X\n\n" + core + kit + link, {"README.md has no \"## Layout\" section"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(layoutMismatches(c.readme, table), c.said) << c.what;
  }
}

TEST(Layering, EveryPlaceOfTheWhereToFindTableIsInItsFile) {
  const fs::path top = PX730_SOURCE_DIR;
  const std::string table = readText(top / "docs" / "WHERE.md");
  ASSERT_NE(table.find("| F1 Run/Stop"), std::string::npos) << "docs/WHERE.md was not read";
  const auto missing = missingPlaces(table, top);
  EXPECT_TRUE(missing.empty()) << lines(missing);
}

TEST(Layering, APlaceThatMovedIsNamedWithItsLine) {
  testing::TempFolder tree("where");
  fs::create_directories(tree.path() / "src" / "link");
  tree.write("src/link/line.cpp", "void sendLine() {}\nconstexpr int kTable = 1;\n");
  const std::string table =
      "| what | file | function |\n|---|---|---|\n"
      "| a line, and `notAName` before the last cell | `src/link/line.cpp` | `sendLine`, `kTable` "
      "|\n"
      "| moved | `src/link/line.cpp` | `send`, `readLine` |\n"
      "| gone | `src/link/gone.cpp` | `sendLine` |\n"
      "text with `src/link/gone.cpp` outside the table\n";
  EXPECT_EQ(missingPlaces(table, tree.path()),
            (std::vector<std::string>{"docs/WHERE.md:4: src/link/line.cpp has no send",
                                      "docs/WHERE.md:4: src/link/line.cpp has no readLine",
                                      "docs/WHERE.md:5: src/link/gone.cpp is not there"}));
}

}  // namespace
}  // namespace px
