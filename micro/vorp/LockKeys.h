#pragma once
// The state of the lock keys, as the status bar shows it.

namespace vex8::vorp {

// Bit 0 Caps Lock, bit 1 Num Lock, from the X server's keyboard indicators;
// 0 on other window systems (offscreen, Wayland without X).
unsigned WindowSystemLockKeys();

}  // namespace vex8::vorp
