// gant: the state-machine designer. The conversion service is decided first,
// before settings or any window, so ZELK can use it headless.
#include "fsm/ConversionService.h"
#include "fsm/gant/Program.h"
#include "platform/SafeFile.h"

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  if (gant::ConversionRequested(argc, argv)) return gant::RunConversionService(argc, argv);
  return gant::RunGantProgram(argc, argv);
}
