#pragma once
// GANT as a desktop program: settings, main window and the suite tool.

namespace gant {

int RunGantProgram(int argc, char** argv);

}  // namespace gant
