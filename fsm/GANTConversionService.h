#pragma once
// GANT's headless conversion service: ZELK starts gant in this mode to turn
// a state-machine image into VHDL text. It runs without settings or windows.

namespace gant {

// True when the command line asks for the conversion service.
bool ConversionRequested(int argc, char** argv);

// Runs the service and answers ZELK; the result is the process exit code.
int RunConversionService(int argc, char** argv);

} // namespace gant
