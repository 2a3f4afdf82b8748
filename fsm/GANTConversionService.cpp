/*
 * Stubs for the service entry points: the request check answers false, and a run returns exit code
 * 1.
 */
#include "GANTConversionService.h"

namespace gant {

bool ConversionRequested(int, char**)
{
    return false;
}

int RunConversionService(int, char**)
{
    return 1;
}

} // namespace gant
