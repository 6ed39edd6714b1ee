// Installing the programs: every program answers --version and --help; cmake --install puts
// the programs, manual pages, desktop entries, icon and texts in place, the manual pages
// render without warnings, the desktop entries validate, and the desktop's starter makes the
// user's data folder and runs PX730 there; the Debian package declares its dependencies and
// its programs run from where it is unpacked.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace px {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::shellQuote;
using testing::TempFolder;

const std::vector<std::string> kPrograms = {"px730",   "px7cfg",  "la320sim",
                                            "lidtool", "prn2png", "la320term"};
const std::vector<std::string> kManPages = {"px730.1",   "px7cfg.1",   "lidtool.1",
                                            "prn2png.1", "la320sim.1", "la320term.1"};

RunResult shell(const std::string& command, const fs::path& folder) {
  return testing::runProgram("/bin/sh", {"-c", command}, folder, "", 120);
}

bool haveCommand(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A short scripted run of the demonstration instrument: the notice, a scan of a second, the
// end.
constexpr const char* kShortScript = "key Enter\nkey F1\nwait 1\nkey F1\nquit\n";

// Every program of the folder (the programs above and whatever else is installed beside
// them) answers --version with its name and the project's version.
void expectVersions(const fs::path& bin, const fs::path& folder) {
  std::vector<std::string> names = kPrograms;
  if (fs::exists(bin / "px730-desktop")) {
    names.clear();
    for (const auto& entry : fs::directory_iterator(bin)) {
      names.push_back(entry.path().filename().string());
    }
    for (const std::string& program : kPrograms) {
      EXPECT_TRUE(fs::exists(bin / program)) << program;
    }
  }
  for (const std::string& program : names) {
    SCOPED_TRACE(program);
    const RunResult version = testing::runProgram((bin / program).string(), {"--version"}, folder);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, program + " " + PX730_VERSION + "\n");
  }
}

void expectShortRun(const fs::path& px730, const TempFolder& folder) {
  folder.write("PX730.CFG", testing::demoConfig());
  folder.write("short.script", kShortScript);
  const RunResult run =
      testing::runProgram(px730.string(), {"--script", "short.script"}, folder.path());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("End of PX730 Program"), std::string::npos) << run.output;
}

TEST(Install, EveryProgramAnswersVersionAndHelp) {
  TempFolder folder("install_cli");
  expectVersions(PX730_BIN_DIR, folder.path());
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    const RunResult help = testing::runProgram(program, {"--help"}, folder.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("usage: ", 0), 0u) << help.output;
    EXPECT_NE(help.output.find("--version"), std::string::npos) << help.output;
  }
  // PX730 takes --csv out of its arguments itself; its usage says so too.
  const RunResult help = testing::runProgram(kPrograms[0], {"--help"}, folder.path());
  EXPECT_NE(help.output.find("--csv FILE"), std::string::npos) << help.output;
}

TEST(Install, PutsEveryPartInPlaceAndTheDesktopStartRunsInTheDataFolder) {
  TempFolder folder("install_prefix");
  const fs::path prefix = folder / "usr";
  const RunResult install = shell(
      "cmake --install " + shellQuote(PX730_BIN_DIR) + " --prefix " + shellQuote(prefix.string()),
      folder.path());
  ASSERT_EQ(install.status, 0) << install.output;

  for (const std::string& program : kPrograms) EXPECT_TRUE(fs::exists(prefix / "bin" / program));
  for (const char* file : {"share/applications/px730.desktop", "share/applications/px7cfg.desktop",
                           "share/icons/hicolor/scalable/apps/px730.svg",
                           "share/doc/px730/README.md", "share/doc/px730/LICENSE"}) {
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }
  expectVersions(prefix / "bin", folder.path());

  // Each manual page renders, without a warning from the formatter.
  for (const std::string& page : kManPages) {
    EXPECT_TRUE(fs::exists(prefix / "share/man/man1" / page)) << page;
  }
  for (const auto& entry : fs::directory_iterator(prefix / "share/man/man1")) {
    const fs::path path = entry.path();
    SCOPED_TRACE(path.filename().string());
    const RunResult man = shell(
        "MANWIDTH=80 man --warnings -E UTF-8 -l " + shellQuote(path.string()) + " 2>&1 >/dev/null",
        folder.path());
    EXPECT_EQ(man.status, 0);
    EXPECT_EQ(man.output, "") << "warnings";
    const RunResult text =
        shell("MANWIDTH=80 man -E UTF-8 -l " + shellQuote(path.string()), folder.path());
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLE"}) {
      EXPECT_NE(text.output.find(section), std::string::npos) << section;
    }
  }

  if (haveCommand("desktop-file-validate")) {
    const RunResult valid =
        shell("desktop-file-validate " +
                  shellQuote((prefix / "share/applications/px730.desktop").string()) + " " +
                  shellQuote((prefix / "share/applications/px7cfg.desktop").string()),
              folder.path());
    EXPECT_EQ(valid.status, 0) << valid.output;
    EXPECT_EQ(valid.output, "");
  } else {
    std::printf("desktop-file-validate is not installed: the desktop entries are not checked\n");
  }

  // The desktop's start: the first one makes ~/PX730 with the demonstration's configuration
  // and a note on PX7CFG, and PX730 runs there.
  const fs::path home = folder / "home";
  fs::create_directories(home);
  folder.write("short.script", kShortScript);
  const std::string starter = (prefix / "bin/px730-desktop").string();
  const std::string script = (folder / "short.script").string();
  const RunResult first = testing::runProgram(starter, {"px730", "--script", script}, folder.path(),
                                              "HOME=" + shellQuote(home.string()));
  EXPECT_EQ(first.status, 0) << first.output;
  const fs::path data = home / "PX730";
  EXPECT_EQ(testing::readFile(data / "PX730.CFG"), testing::demoConfig());
  EXPECT_NE(testing::readFile(data / "PX730-README.txt").find("run px7cfg in " + data.string()),
            std::string::npos);
  EXPECT_NE(first.output.find("End of PX730 Program"), std::string::npos) << first.output;
  EXPECT_FALSE(fs::exists(folder / "PX730.CFG")) << "nothing lands where it was started";

  // A later start keeps what the user made of the folder.
  testing::writeFile(data / "PX730.CFG", "");
  const RunResult later = testing::runProgram(starter, {"px730", "--script", script}, folder.path(),
                                              "HOME=" + shellQuote(home.string()));
  EXPECT_EQ(later.status, 1) << later.output;
  EXPECT_EQ(testing::readFile(data / "PX730.CFG"), "");
}

TEST(Install, TheDebianPackageDeclaresItsDependenciesAndRunsWhereItIsUnpacked) {
  if (!haveCommand("dpkg-deb") || !haveCommand("cpack")) {
    GTEST_SKIP() << "dpkg-deb or cpack is not installed: no Debian package is made";
  }
  TempFolder folder("install_deb");
  const RunResult pack = shell("cd " + shellQuote(PX730_BIN_DIR) + " && cpack -G DEB -B " +
                                   shellQuote((folder / "out").string()),
                               folder.path());
  ASSERT_EQ(pack.status, 0) << pack.output;
  std::string found;
  for (const auto& entry : fs::directory_iterator(folder / "out")) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("px730_") && name.ends_with(".deb")) found = entry.path().string();
  }
  ASSERT_FALSE(found.empty()) << pack.output;

  const RunResult depends = shell("dpkg-deb -f " + shellQuote(found) + " Depends", folder.path());
  EXPECT_NE(depends.output.find("libsdl2"), std::string::npos) << depends.output;
  EXPECT_NE(depends.output.find("zlib1g"), std::string::npos) << depends.output;

  const fs::path root = folder / "root";
  const RunResult unpack =
      shell("dpkg-deb -x " + shellQuote(found) + " " + shellQuote(root.string()), folder.path());
  ASSERT_EQ(unpack.status, 0) << unpack.output;
  expectVersions(root / "usr/bin", folder.path());
  for (const std::string& page : kManPages) {
    EXPECT_TRUE(fs::exists(root / "usr/share/man/man1" / page)) << page;
  }
  TempFolder run("install_deb_run");
  expectShortRun(root / "usr/bin/px730", run);
}

}  // namespace
}  // namespace px
