#pragma once
// The per-component track widgets beside the diagram: the caption of the
// track (kind prefix and name, with the active-low overline) at the rows the
// model laid out.  A widget names its track by index into the model's track
// list and checks it on every use, so a rebuilt network never leaves it
// pointing at a freed entry; the panel detaches all of them from the model
// before the window goes.

#include <QWidget>
#include <vector>

#include "UDiagrammaTemporale.h"

namespace zelk {

class TTrackWidget : public QWidget {
 public:
  TTrackWidget(TODiagramma* model, int index, QWidget* parent = nullptr);
  int Index() const { return index_; }
  // The track this widget shows, or none when the list changed under it.
  const TTrackInfo* Info() const;
  void Detach() { model_ = nullptr; }
  void Layout();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TODiagramma* model_;
  int index_;
};

class TTrackPanel : public QWidget {
 public:
  explicit TTrackPanel(TODiagramma* model, QWidget* parent = nullptr);
  ~TTrackPanel() override;
  // One widget per track of the model, laid out at its rows.
  void Rebuild();
  // Forgets the model (the window is going).
  void Detach();
  const std::vector<TTrackWidget*>& Widgets() const { return widgets_; }

 private:
  TODiagramma* model_;
  std::vector<TTrackWidget*> widgets_;
};

}  // namespace zelk
