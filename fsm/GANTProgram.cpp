/*
 * Prints a notice to standard error and returns exit code 1, ignoring its arguments.
 */
#include "GANTProgram.h"

#include <cstdio>

namespace gant {

int RunGantProgram(int, char**)
{
    std::fputs("gant: the designer's windows are not part of this build\n", stderr);
    return 1;
}

} // namespace gant
