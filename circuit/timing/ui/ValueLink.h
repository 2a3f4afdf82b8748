#pragma once
// The link column beside the timing window's value grid.

#include <QPainter>
#include <QWidget>

#include "circuit/timing/ui/TimingWindow.h"

namespace zelk::ui {

// The link column beside the value grid, painted by the diagram's painter.
class TValueLink : public QWidget {
 public:
  TValueLink(TTimingWindow& form, QWidget* parent) : QWidget(parent), form_(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    form_.PaintValueLink(p);
  }

 private:
  TTimingWindow& form_;
};

}  // namespace zelk::ui
