// The layers only look down: every #include "folder/..." in src/ goes to the file's own
// folder or to one that src/layers.txt allows it, SDL stays inside the window's folder and
// the device headers (termios, sockets, the dynamic loader) inside the devices' folder. The
// README's Layout section has a line for each folder of the table and for no other folder.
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

// The system headers that belong to one folder only: SDL to the window, the serial, socket
// and dynamic loader headers to the devices.
struct HeaderOwner {
  std::regex header;
  std::string folder;
  std::string what;
};

const std::vector<HeaderOwner>& headerOwners() {
  static const std::vector<HeaderOwner> owners = {
      {std::regex(R"(^\s*#\s*include\s*<(SDL2?/|SDL[._]))"), "platform/sdl", "includes SDL"},
      {std::regex(
           R"(^\s*#\s*include\s*<(termios\.h|sys/ioctl\.h|linux/|sys/socket\.h|netdb\.h|netinet/|arpa/inet\.h|dlfcn\.h))"),
       "platform/devices", "talks to devices (terminals, sockets, the dynamic loader)"},
  };
  return owners;
}

// Every include of the tree under root that breaks the table, one line each:
// "link/lockin_link.cpp:12: #include "app/main_menu.h": link may use core, platform, numeric_io
// (and itself), not app". A file's layer is its folder ("platform/kit" for
// platform/kit/font.h), an include's the folder of the file it names.
std::vector<std::string> layerViolations(const fs::path& root, const LayerTable& table) {
  static const std::regex kQuoted(R"(^\s*#\s*include\s*"([A-Za-z0-9_/]+)/[^"/]*")");
  std::vector<std::string> found;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path relative = fs::relative(file, root);
    const std::string folder = relative.parent_path().generic_string();
    const auto layer = table.find(folder);
    if (layer == table.end()) {
      found.push_back(relative.generic_string() + ": " + folder + "/ is not a layer of the table");
      continue;
    }
    std::ifstream in(file);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      const std::string where = relative.generic_string() + ":" + std::to_string(number) + ": ";
      std::smatch m;
      if (std::regex_search(line, m, kQuoted)) {
        const std::string used = m[1];
        if (used != folder && !layer->second.contains(used)) {
          found.push_back(where + line.substr(line.find('#')) + ": " + folder + " may use " +
                          joined(layer->second) + " (and itself), not " + used);
        }
      }
      for (const HeaderOwner& owner : headerOwners()) {
        if (folder != owner.folder && std::regex_search(line, m, owner.header)) {
          found.push_back(where + line.substr(line.find('#')) + ": only src/" + owner.folder +
                          "/ " + owner.what);
        }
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
  // Given a small tree: link may use core and the platform's services and devices; app may
  // use them all; the window and the devices own their system headers.
  testing::TempFolder tree("layering");
  for (const char* folder :
       {"core", "link", "app", "platform", "platform/kit", "platform/devices", "platform/sdl"}) {
    fs::create_directories(tree.path() / folder);
  }
  tree.write("core/records.h", "#pragma once\n#include <array>\n");
  tree.write(
      "link/line.cpp",
      "#include \"link/line.h\"\n#include \"core/records.h\"\n\n#include \"app/main_menu.h\"\n"
      "#include <termios.h>\n#include \"platform/devices/serial_port.h\"\n"
      "#include \"platform/sdl/sdl_keys.h\"\n");
  tree.write("app/main_menu.cpp", "#include \"link/line.h\"\n#include \"core/records.h\"\n");
  tree.write("platform/kit/font.h", "#include \"platform/clock.h\"\n#include <cstdint>\n");
  tree.write("platform/clock.cpp",
             "#include \"platform/kit/font.h\"\n#include <dlfcn.h>\n#include <SDL.h>\n");
  tree.write("platform/devices/serial_port.cpp",
             "#include <termios.h>\n#include <sys/socket.h>\n#include <dlfcn.h>\n"
             "#include \"platform/clock.h\"\n#include <SDL2/SDL.h>\n");
  tree.write("platform/sdl/sdl_keys.cpp", "#include <SDL.h>\n#include \"platform/kit/font.h\"\n");
  tree.write("layers.txt",
             "# a comment\nplatform/kit:\nplatform: platform/kit\nplatform/devices: platform\n"
             "platform/sdl: platform platform/kit\ncore:\n"
             "link: core platform platform/devices\n"
             "app: core link platform platform/kit platform/devices platform/sdl\n");

  // When the tree is checked, then exactly the lines that break the rules are named.
  const auto violations = layerViolations(tree.path(), readLayerTable(tree.path() / "layers.txt"));
  EXPECT_EQ(violations,
            (std::vector<std::string>{
                "link/line.cpp:4: #include \"app/main_menu.h\": link may use core, platform, "
                "platform/devices (and itself), not app",
                "link/line.cpp:5: #include <termios.h>: only src/platform/devices/ talks to "
                "devices (terminals, sockets, the dynamic loader)",
                "link/line.cpp:7: #include \"platform/sdl/sdl_keys.h\": link may use core, "
                "platform, platform/devices (and itself), not platform/sdl",
                "platform/clock.cpp:2: #include <dlfcn.h>: only src/platform/devices/ talks to "
                "devices (terminals, sockets, the dynamic loader)",
                "platform/clock.cpp:3: #include <SDL.h>: only src/platform/sdl/ includes SDL",
                "platform/devices/serial_port.cpp:5: #include <SDL2/SDL.h>: only src/platform/sdl/ "
                "includes SDL",
                "platform/kit/font.h:1: #include \"platform/clock.h\": platform/kit may use "
                "nothing (and itself), not platform"}))
      << lines(violations);
}

TEST(Layering, AFolderOutsideTheTableIsNamed) {
  // A folder of its own, and a subfolder of a layer that is no layer itself (its files do
  // not fall back to the layer above them).
  testing::TempFolder tree("layering");
  fs::create_directories(tree.path() / "extra");
  fs::create_directories(tree.path() / "platform" / "tools");
  tree.write("extra/thing.cpp", "int x;\n");
  tree.write("platform/clock.cpp", "int y;\n");
  tree.write("platform/tools/font_embed.cpp", "#include \"platform/clock.h\"\n");
  tree.write("layers.txt", "core:\nplatform:\n");
  EXPECT_EQ(layerViolations(tree.path(), readLayerTable(tree.path() / "layers.txt")),
            (std::vector<std::string>{
                "extra/thing.cpp: extra/ is not a layer of the table",
                "platform/tools/font_embed.cpp: platform/tools/ is not a layer of the table"}));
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
