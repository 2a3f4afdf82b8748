/*
 * Supplies the default clock and one shared host, made on the first call to NullHost.
 */
#include "platform/HostServices.h"

#include <chrono>

namespace platform {

uint32_t THostServices::TickCount() {
  using namespace std::chrono;
  // The cast keeps 32 bits, so the count wraps to 0 about every 49.7 days.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

THostServices& NullHost() {
  static THostServices host;
  return host;
}

}  // namespace platform
