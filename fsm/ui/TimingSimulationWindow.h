#pragma once
// TTimingSimulationWindow, the "Timing Diagram" window: the user runs the machine of the
// chart by hand (input buttons, CLOCK, the automatic clock, restart) and
// watches the waveforms; the chart highlights the current state.  The state
// logic is TTimingSimulation; this window draws it and drives it.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fsm/TimingSimulation.h"
#include "fsm/ui/TimingPainter.h"

class QLabel;
class QMdiArea;
#include <QMdiSubWindow>
class QScrollBar;
class QSlider;
class QTimer;
class QToolButton;

namespace gant {
class TAsmGridModel;
}

namespace gant::ui {

class TChartView;
class TAsmGridView;

// The automatic clock's timer; tests put a hand-driven one in its place.
class TTickSource {
 public:
  virtual ~TTickSource() = default;
  virtual void Start(int periodMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  virtual bool Active() const = 0;
  virtual int Period() const = 0;
  virtual void SetPeriod(int periodMs) = 0;
};

std::unique_ptr<TTickSource> MakeQtTickSource();

struct TSimTempEnv {
  // A message box (text, flags): the answer.
  std::function<int(const std::string&, unsigned)> Box;
  std::unique_ptr<TTickSource> Ticks;  // default: a Qt timer
  QMdiArea* Area = nullptr;            // where the ASM table window goes
  std::function<void()> PromptShown;   // the suite browser is told
  std::function<void()> CloseRefused;
  // The ASM table window's place: restored when it opens, kept when it closes.
  std::function<void(QWidget& frame)> RestoreTablePlace;
  std::function<void(const QWidget& frame)> KeepTablePlace;
};

class TSimTempPaintBox;

class TTimingSimulationWindow : public QWidget {
 public:
  TTimingSimulationWindow(std::unique_ptr<TTimingSimulation> model, std::shared_ptr<const TAsmGridModel> table,
                          TChartView* chart, TSimTempEnv env, QWidget* parent = nullptr);
  ~TTimingSimulationWindow() override;

  TTimingSimulation& Model() { return *model_; }
  TTimingChartPainter& Painter() { return painter_; }
  TTickSource& Ticks() { return *env_.Ticks; }
  bool Touched() const { return touched_; }
  int VisibleColumns() const { return visibleColumns_; }
  int FirstColumnShown() const;

  // Controls, named as on the form.
  QToolButton* ClockButton() const { return clock_; }
  QToolButton* InputButton(int k) const { return inputs_[static_cast<size_t>(k)]; }
  QLabel* OutputPanel(int k) const { return outputs_[static_cast<size_t>(k)]; }
  QLabel* StatePanel() const { return statePanel_; }
  QToolButton* AutoClockButton() const { return autoClock_; }
  QToolButton* RestartButton() const { return restart_; }
  QToolButton* TableButton() const { return table_; }
  QSlider* SpeedBar() const { return speed_; }
  QScrollBar* HScroll() const { return hscroll_; }
  QScrollBar* VScroll() const { return vscroll_; }
  QWidget* PaintBox() const;
  QMdiSubWindow* TableWindow() const { return tableWindow_; }
  TAsmGridView* Table() const;

  void ClockClick();
  void InputToggle(int k);
  void AutoClockClick();
  void SpeedChange(int position);
  void RestartClick();
  void ShowTableClick();

  // The diagram as a picture (what Copy Image puts on the clipboard).
  QImage TimingPicture();
  bool CopyTimingBitmapOnClipBoard();

  // The close question: true when the window may close.  Stops the
  // automatic clock first when it does.
  bool CloseQuery();
  // Stops the clock and closes the table window; the owner deletes the form.
  void Shutdown();

  // Draws the diagram into Target as the paint box shows it.
  void RenderDiagram(QImage& target);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  friend class TSimTempPaintBox;
  void BuildControls();
  void UpdateOutputsShown();
  void Redraw();
  void PaintDiagram(QPainter& p, int width);
  void Probe(int x);
  void VScrolled(int value);

  std::unique_ptr<TTimingSimulation> model_;
  std::shared_ptr<const TAsmGridModel> tableModel_;
  QPointer<TChartView> chart_;
  TSimTempEnv env_;
  TTimingChartPainter painter_;
  bool touched_ = false;
  bool closeConfirmed_ = false;
  int visibleColumns_ = 1;
  int probeColumn_ = -1;
  int firstRowShown_ = 0;

  QWidget* top_ = nullptr;
  QWidget* left_ = nullptr;
  TSimTempPaintBox* box_ = nullptr;
  QToolButton* clock_ = nullptr;
  std::vector<QToolButton*> inputs_;
  std::vector<QLabel*> outputs_;
  QLabel* statePanel_ = nullptr;
  QToolButton* autoClock_ = nullptr;
  QToolButton* restart_ = nullptr;
  QToolButton* table_ = nullptr;
  QSlider* speed_ = nullptr;
  QScrollBar* hscroll_ = nullptr;
  QScrollBar* vscroll_ = nullptr;
  QPointer<QMdiSubWindow> tableWindow_;
  QPointer<QWidget> tableTop_;
};

}  // namespace gant::ui
