#include "micro/vorp/LockKeys.h"

#include <QGuiApplication>

// The X headers come last: their macros (None, Status, Bool) clash with Qt's.
#if defined(VORP_HAS_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif

namespace vex8::vorp {

unsigned WindowSystemLockKeys() {
#if defined(VORP_HAS_X11) && QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (Display* display = x11 ? x11->display() : nullptr) {
    unsigned state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) == Success) return state & 3u;
  }
#endif
  return 0;
}

}  // namespace vex8::vorp
