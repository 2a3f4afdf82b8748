#pragma once
// The editor's "Test on FPGA" command: the expert over the saved circuit.
// Kept apart from the expert's header so that the main window need not see
// the board model.

#include <QtGlobal>
#include <cstdint>
#include <functional>

#include "circuit/database/BasicObject.h"

class QPainter;
class QWidget;

namespace platform {
class THostServices;
}

namespace zelk {
struct TPixelRect;
class TCircuitDatabase;
}  // namespace zelk

namespace zelk::ui {
struct TSettings;
void RunTestOnFPGADialog(QWidget* parent, TCircuitDatabase& db, platform::THostServices& host, TSettings& settings,
                         std::function<void(QPainter&, int32_t, const TPixelRect&)> paint,
                         std::function<TGridRect()> bounds);
}  // namespace zelk::ui
