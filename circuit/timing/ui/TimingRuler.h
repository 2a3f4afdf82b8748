#pragma once
// The timing window's ruler: the strip of time labels above the diagram.

#include <QPainter>
#include <QWidget>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "circuit/timing/ui/TimingWindowCommon.h"

namespace zelk::ui {

// The ruler above the diagram, painted by the diagram's painter.
class TTimingRuler : public QWidget {
 public:
  TTimingRuler(TDiagramCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    setFixedHeight(timingwindow::kRulerHeight);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    canvas_.Painter().PaintRuler(p, width(), height());
  }

 private:
  TDiagramCanvas& canvas_;
};

}  // namespace zelk::ui
