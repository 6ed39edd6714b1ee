// PX7CFG's entry: the shared command line and run, around the configuration dialogue.
#include "config_tool/px7cfg.h"
#include "platform/runner/runner.h"

int main(int argc, char** argv) {
  return px::runProgram(argc, argv, "PX7CFG", px::runConfigProgram);
}
