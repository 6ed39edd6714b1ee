// PX730: the acquisition program beside the LA320 lock-in amplifier.
#include "app/startup.h"
#include "core/program.h"
#include "platform/runner/runner.h"

int main(int argc, char** argv) {
  return px::runProgram(argc, argv, "PX730", [](px::Platform& platform) {
    px::Program program(platform);
    return px::runPx730(program);
  });
}
