#pragma once
// What the tests of GANT's windows share: the Qt application, a private
// settings file, a main window without the suite whose boxes and file
// dialogs the test answers, and helpers that click on the chart at zoom 4.

#include <QApplication>
#include <QPoint>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fsm/gant/MainWindow.h"
#include "fsm/ui/TimingSimulationWindow.h"
#include "tests/common/TestPaths.h"

class QPrinter;
class QSettings;

namespace ganttest {

using namespace gant;
using namespace gant::ui;

QApplication& App();

// Points the settings store at a fresh INI file for as long as it lives.
class TTempSettings {
 public:
  TTempSettings();
  ~TTempSettings();
  const std::filesystem::path& File() const { return file_; }
  const std::filesystem::path& Folder() const { return dir_.path(); }

 private:
  testing_support::TTempDir dir_;
  std::filesystem::path file_;
};

struct TRecorderType {
  std::vector<std::string> Boxes;
  std::vector<int> Answers;              // taken in order; IDOK afterwards
  std::vector<std::string> FileAnswers;  // taken in order; empty = cancel
  int FileDialogs = 0;
  std::function<bool(QPrinter&)> PrintDialog;  // unset: cancelled
  bool CtrlShift = false;                      // Ctrl and Shift held
  bool Saw(const std::string& part) const;
};

// The automatic clock by hand: Fire runs one tick while it is started.
struct TFakeClock {
  bool Active = false;
  int Period = 0;
  int Starts = 0;
  std::function<void()> Tick;
  void Fire() {
    if (Active && Tick) Tick();
  }
};

class TFakeTicks : public TTickSource {
 public:
  explicit TFakeTicks(std::shared_ptr<TFakeClock> clock) : clock_(std::move(clock)) {}
  void Start(int periodMs, std::function<void()> tick) override {
    clock_->Active = true;
    clock_->Period = periodMs;
    clock_->Tick = std::move(tick);
    ++clock_->Starts;
  }
  void Stop() override {
    clock_->Active = false;
    clock_->Tick = nullptr;
  }
  bool Active() const override { return clock_->Active; }
  int Period() const override { return clock_->Period; }
  void SetPeriod(int periodMs) override { clock_->Period = periodMs; }

 private:
  std::shared_ptr<TFakeClock> clock_;
};

// A main window for tests: no suite, private settings, fixed VHDL date, the
// automatic clock driven by hand.
class TTestWindow {
 public:
  TTestWindow();
  // Prepare writes settings (a previous session's) before the window reads them.
  explicit TTestWindow(const std::function<void(QSettings&)>& prepare);
  ~TTestWindow();
  TMainWindow& Form() { return *form_; }
  TChartView& View() { return *form_->ChartView(); }
  TChartModel& Chart() { return form_->Model().Chart; }
  void Trigger(const char* action);
  void Destroy() { form_.reset(); }

  std::shared_ptr<TRecorderType> Rec = std::make_shared<TRecorderType>();
  std::shared_ptr<TFakeClock> Clock = std::make_shared<TFakeClock>();
  TTempSettings Settings;

 private:
  std::unique_ptr<TMainWindow> form_;
};

constexpr const char* kFixedDate = "14/12/2026, 12:00:00";

// The pixel of a chart point at zoom 4 with the default margin (6 mm).
inline QPoint Px(int x, int y) { return QPoint(x + 24, y + 24); }

// Mouse on the paint box: press at A, move to B, release at B.
void Drag(TChartView& view, QPoint a, QPoint b);
void Click(TChartView& view, QPoint a);

// Runs Work on the next modal dialog of type D once it is shown.
template <class D, class F>
void OnModal(F work);

// Opens a new chart through the IN-OUT dialog with the given names.
void NewChart(TTestWindow& w, const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
              const std::vector<std::string>& stateVars);

std::vector<uint8_t> Image(TMainWindow& form);

// The whole content of a file.
std::string ReadFile(const std::filesystem::path& file);
// What the VHDL conversion service answers for the .fsm file (entity
// "machine"); empty when it fails.
std::string ServiceVHDL(const std::filesystem::path& fsmFile);
// VHDL text without its date line.
std::string WithoutDateLine(const std::string& text);

// The chart of the scenario test, drawn with the tools (ScenarioTest.cpp);
// inputs and outputs beyond A, Z and W are declared and left unused.
void DrawScenarioChart(TTestWindow& w, const std::vector<std::string>& moreInputs = {},
                       const std::vector<std::string>& moreOutputs = {});

}  // namespace ganttest

#include <QTimer>
#include <gtest/gtest.h>

template <class D, class F>
void ganttest::OnModal(F work) {
  QTimer::singleShot(0, [work]() mutable {
    for (int tries = 0; tries < 50; ++tries) {
      if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
        work(*d);
        return;
      }
      QApplication::processEvents();
    }
    ADD_FAILURE() << "no modal dialog";
  });
}
