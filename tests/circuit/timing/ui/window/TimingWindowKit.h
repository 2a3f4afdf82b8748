#pragma once
// A ZELK main window holding the counter circuit (a clock, a 4-bit counter
// whose clear comes from a switch, a 4-LED array and a carry output), saved
// in a file of the test and opened, plus the helpers that drive the timing
// window as a user does: keys, actions, mouse clicks at a time on a track,
// and modal dialogs answered by a zero-timer.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "tests/circuit/timing/TimingTestSupport.h"
#include "circuit/timing/ui/DiagramCanvas.h"
#include "tests/circuit/simulation/SimCircuitTestKit.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/timing/ui/InputVectorDialog.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindow.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace timingwindow {

using namespace zelk;
using namespace zelktest;
using ui::TInputVectorDialog;
using ui::TSequenceCommand;
using ui::TSettings;
using ui::TTimingWindow;

struct TCounterCircuit {
  TDigitComp* Clock = nullptr;
  TDigitComp* Clear = nullptr;
  TDigitComp* Counter = nullptr;
  TDigitComp* Leds = nullptr;
  TDigitComp* Carry = nullptr;
};

// Counter slots: 1 U/!D, 2 Ck, 3 !Ld, 4 !CL, 5 En, 6..9 P3..P0, 10 Tc, 11..14 Q3..Q0.
inline TCounterCircuit BuildCounterCircuit(TCircuitDatabase& db) {
  simbuild::TCircuitBuilder b(db);
  TCounterCircuit c;
  c.Clock = b.Place(kindClock, "CK");
  c.Clear = b.Place(kindSwitch, "CLR");
  TDigitComp* high = b.Place(kindHighLevel, "H");
  c.Counter = b.Place(kindCounter4, "CNT");
  c.Leds = b.Place(kindLed4, "LEDS");
  c.Carry = b.Place(kindBitDisplay, "TC");
  b.Join(1, c.Clock, 0);
  b.Join(1, c.Counter, 2);
  b.Join(2, c.Clear, 0);
  b.Join(2, c.Counter, 4);
  for (int slot : {1, 3, 5}) b.Join(3, c.Counter, slot);
  b.Join(3, high, 0);
  for (int k = 0; k < 4; ++k) {
    b.Join(4 + k, c.Counter, 14 - k);
    b.Join(4 + k, c.Leds, k + 1);
  }
  b.Join(8, c.Counter, 10);
  b.Join(8, c.Carry, 1);
  b.Wire();
  // The counter starts unknown: the switch holds it cleared until the
  // first edge of its input sequence.
  c.Clear->InitialValue = 0;
  return c;
}

class TTimingWindowFixture : public ::testing::Test {
 protected:
  TTimingWindowFixture() : TTimingWindowFixture("counter.pbs", [](TCircuitDatabase& db) { BuildCounterCircuit(db); }) {}
  // ZELK on the circuit Build draws, saved as Name; BeforeShow settles what
  // the window must know before it shows.
  TTimingWindowFixture(const char* name, const std::function<void(TCircuitDatabase&)>& build,
                       const std::function<void(ui::TMainWindow&)>& beforeShow = {}) {
    file_ = settings_.Folder() / name;
    {
      TTestWindow builder;
      build(builder.Db());
      EXPECT_TRUE(builder.Db().SaveToFile(file_.string()));
    }
    window_ = std::make_unique<TTestWindow>(true);
    if (beforeShow) beforeShow(Form());
    Form().show();
    EXPECT_TRUE(Form().ShowDocumentOutcome(Form().Documents().Load(file_.string(), {})));
  }
  ~TTimingWindowFixture() override {
    if (Form().TimingWindow()) Boxes().Answers.assign(8, platform::IDNO);
    window_.reset();
  }

  ui::TMainWindow& Form() { return window_->Form(); }
  TBoxRecorder& Boxes() { return *window_->Boxes; }
  TTimingWindow& W() { return *Form().TimingWindow(); }
  TTimingDiagram& D() { return Form().CircuitDocument().Diagram(); }
  TSimulator& Sim() { return Form().Simulator(); }
  TTransitions& Store() { return Sim().TransitionStore(); }

  // F8 as the student presses it.
  void OpenTiming() {
    Form().activateWindow();
    QApplication::processEvents();
    QTest::keyClick(Form().ScrollBox(), Qt::Key_F8);
    ASSERT_NE(Form().TimingWindow(), nullptr) << Form().StatusMessage();
    W().activateWindow();
    QApplication::processEvents();
  }
  void Trigger(const char* name) {
    QAction* a = W().Action(name);
    ASSERT_NE(a, nullptr) << name;
    a->trigger();
    QApplication::processEvents();
  }
  TDigitComp* Component(const std::string& name) {
    for (int i = 0; i < Form().Database().ItemCount(); ++i)
      if (TDigitComp* c = Form().Database().ItemAt(i); c->Name == name) return c;
    return nullptr;
  }
  int TrackOf(const std::string& name) {
    TDigitComp* c = Component(name);
    return c ? D().TrackOfComponent(c->ObservedIndex) : -1;
  }
  // One clock period in picoseconds.
  int64_t Period() {
    TDigitComp* ck = Component("CK");
    TSignalList* list = ck ? Store().Track(ck->ObservedIndex, 0) : nullptr;
    return list ? 2 * list->HalfPeriod() : 0;
  }
  // Makes the paint box paint (the model learns its rows from the paint).
  void Paint() {
    QApplication::processEvents();
    (void)W().Canvas()->grab();
  }
  // Pixel of time T on the main row of a track, inside the paint box.
  QPoint At(const std::string& track, int64_t t) {
    const TTrackInfo* info = D().Track(TrackOf(track));
    EXPECT_NE(info, nullptr) << track;
    if (!info) return {};
    const int x = static_cast<int>(D().TimeToDiagramX(t));
    const int y = info->RowPosition - 12 + info->TrackHeight() / 2 + 1;
    EXPECT_GT(x, 0);
    EXPECT_LT(x, W().Canvas()->width());
    return {x, y};
  }
  void Click(QPoint p) {
    Paint();
    QTest::mouseMove(W().Canvas(), p);
    QTest::mousePress(W().Canvas(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseRelease(W().Canvas(), Qt::LeftButton, Qt::NoModifier, p);
    QApplication::processEvents();
  }
  // The view shows [0, T] at least.
  void Show(int64_t t) {
    D().ViewAll(t);
    W().RepaintDiagram();
    Paint();
  }
  void RunTo(int64_t end) {
    Sim().EndTime = end;
    Trigger("SimStartAction");
  }
  // Answers the next modal dialog from a zero-timer.
  void AnswerDialog(std::function<void(TInputVectorDialog&)> answer) {
    QTimer::singleShot(0, [answer] {
      auto* dialog = dynamic_cast<TInputVectorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      answer(*dialog);
    });
  }
  static void Name(TInputVectorDialog& d, const char* name, bool ok = true) {
    d.SequenceNameEdit()->setText(QString::fromLatin1(name));
    if (ok) QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
  }
  testing_timing::TValueList LedValues() {
    return testing_timing::Values(*Store().Track(Component("LEDS")->ObservedIndex, 0));
  }
  testing_timing::TEdgeList SwitchEdges() {
    return testing_timing::Edges(*Store().Track(Component("CLR")->ObservedIndex, 0));
  }

  TTempSettings settings_;
  std::filesystem::path file_;
  std::unique_ptr<TTestWindow> window_;
};

}  // namespace timingwindow
