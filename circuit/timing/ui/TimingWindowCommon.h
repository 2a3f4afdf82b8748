#pragma once
// What the timing window's source files share and nobody else needs: the
// sizes of its fixed parts, the value grid's item roles, the common
// questions and a few small helpers.

#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <string>

#include "circuit/timing/TimingDiagram.h"
#include "platform/HostServices.h"
#include "platform/qt/QtText.h"

namespace zelk::ui::timingwindow {

inline constexpr int kMinSignalsWidth = 110;
inline constexpr int kRulerHeight = 17;
inline constexpr int kValueLinkWidth = 27;
inline constexpr QSize kToolBarIcons(16, 16);
// Item data of the value grid's cells.
inline constexpr int kCellTexts = Qt::UserRole + 1, kCellColumns = Qt::UserRole + 2, kCellCursor = Qt::UserRole + 3;
inline constexpr unsigned kQuestion = platform::MB_YESNOCANCEL | platform::MB_ICONWARNING;

inline constexpr char kResultsCleared[] = "Simulation results will be cleared!\r     Continue anyway?";
inline constexpr char kStopQuestion[] = "Timing simulation is active!\r\r     Would you stop it?";

// The view actions in the model's order.
inline constexpr const char* kViewActionNames[kViewActionCount] = {"ViewPanZero",
                                                                   "ViewPanLeftLarge",
                                                                   "ViewPanLeftMiddle",
                                                                   "ViewPanLeftSmall",
                                                                   "ViewPanRightSmall",
                                                                   "ViewPanRightMiddle",
                                                                   "ViewPanRightLarge",
                                                                   "ViewPanHome",
                                                                   "ViewPanStart",
                                                                   "ViewZoomIn",
                                                                   "ViewZoomOut",
                                                                   "ViewMagnifierZoomIn",
                                                                   "ViewMagnifierZoomOut",
                                                                   "ViewHistoryBack",
                                                                   "ViewHistoryForward",
                                                                   "ViewMagnifierPanLeftSmall",
                                                                   "ViewMagnifierPanRightSmall",
                                                                   "ViewMagnifierMagnifyAll"};

using platform::Q;

inline bool EditableRow(uint8_t kind, int rowK, bool expanded) {
  if (kind == kKindSwitch || kind == kKindPushButton) return rowK == 0;
  if (kind >= kKindDip4 && kind <= kKindDip8Bus) return expanded && rowK > 0;
  return false;
}

// The diagram, Before pixels wide, is about to be Width wide: a cursor at
// time T that was in sight stays so, with its sign, clear of the new edge
// (the view moves left); one out of sight stays where it was.
inline void KeepTimeInView(TTimingDiagram& d, int64_t t, int width, int before) {
  if (t < 0 || width <= 0) return;
  const int64_t limit = width - std::min(40, width / 4);
  const int64_t x = d.TimeToDiagramX(t);
  if (x <= limit || x < 0 || x > before) return;
  d.SetViewStart(d.GetView().ViewStart + TTimingDiagram::PixelsToDuration(d.GetView().Scale, x - limit));
  d.ComputePanes();
  d.SyncScrollBar();
}

}  // namespace zelk::ui::timingwindow
