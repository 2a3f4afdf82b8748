/*
 * Hands the command line to the window program where windows are built in, otherwise prints an
 * error and returns 1.
 */
#include "fsm/gant/Program.h"

#ifdef GANT_HAVE_WINDOWS
#include "fsm/gant/MainWindow.h"
#else
#include <cstdio>
#endif

namespace gant {

int RunGantProgram(int argc, char** argv) {
#ifdef GANT_HAVE_WINDOWS
  return ui::RunGantWindows(argc, argv);
#else
  (void)argc;
  (void)argv;
  std::fputs("gant: this build has no windows (the suite services are not part of it)\n", stderr);
  return 1;
#endif
}

}  // namespace gant
