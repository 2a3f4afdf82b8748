#pragma once
// A shown main window with its schematic editor for the editor's tests: the
// mouse is given in grid units and sent as the paint box would send it, the
// settings are put back after each test, and the hover check (which reads
// the real pointer) is kept out of the way.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"
#include "suite/ui/ScreenPlace.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace editortest {

using namespace zelk;
using namespace zelk::ui;

// The first pin of an object that has a place on the grid, from slot First on.
inline TGridPoint PinFrom(const TDigitComp& o, size_t first) {
  for (size_t i = first; i < o.PinCoords.size(); ++i)
    if (o.PinCoords[i].X != kMaxInt) return o.PinCoords[i];
  return {};
}

// Two switches into an AND gate, the gate's output to a one-bit display, a
// second gate with a free wire, an 8-bit bus with a name: 4 components
// with a gate, 8 or so wires, 1 bus.
inline void BuildSmallCircuit(TCircuitDatabase& db) {
  using zelktest::Insert;
  using zelktest::Wire;
  TDigitComp* a = Insert(db, kindSwitch, {20, 30}, 0, "A");
  TDigitComp* b = Insert(db, kindSwitch, {20, 70}, 0, "B");
  TDigitComp* g = Insert(db, kindAnd2, {70, 54});
  TDigitComp* y = Insert(db, kindBitDisplay, {120, 60}, 0, "Y");
  TDigitComp* h = Insert(db, 14, {70, 110});
  ASSERT_TRUE(a && b && g && y && h);
  const TGridPoint pa = PinFrom(*a, 0), pb = PinFrom(*b, 0);
  const TGridPoint in1 = zelktest::PinAt(*g, 2), in2 = zelktest::PinAt(*g, 3), out = zelktest::PinAt(*g, 0);
  Wire(db, {pa, {50, pa.Y}, {50, in1.Y}, in1});
  Wire(db, {pb, {44, pb.Y}, {44, in2.Y}, in2});
  const TGridPoint py = PinFrom(*y, 0);
  if (py.Y == out.Y) {
    Wire(db, {out, py});
  } else {
    Wire(db, {out, {96, out.Y}, {96, py.Y}, py});
  }
  Wire(db, {{40, 150}, {100, 150}});
  zelktest::Bus(db, {40, 180}, {160, 180}, 8, "DATA");
}

// The middle of an object's bounds.
inline TGridPoint Centre(const TDigitComp* o) {
  return {(o->Bounds.Left + o->Bounds.Right) / 2, (o->Bounds.Top + o->Bounds.Bottom) / 2};
}

// A grid point of a VEX8 board inside the given region.
inline TGridPoint RegionPoint(const TDigitComp& board, TVEX8Region region) {
  for (int y = board.Bounds.Top; y <= board.Bounds.Bottom; ++y)
    for (int x = board.Bounds.Left; x <= board.Bounds.Right; ++x)
      if (zelk::VEX8RegionAt(board, {x, y}) == region) return {x, y};
  return {-1, -1};
}

class TEditorFixture : public ::testing::Test {
 protected:
  // A program file in the test's folder, lines ended as the program writes them.
  std::string Source(const std::string& name, const std::vector<std::string>& lines) {
    if (!sourceDir_) sourceDir_ = std::make_unique<testing_support::TTempDir>();
    const std::filesystem::path path = sourceDir_->path() / name;
    std::ofstream out(path, std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
    return path.string();
  }
  void SetUp() override {
    std::function<uint32_t()> clock;
    if (injectClock_) {
      auto now = now_;
      clock = [now] { return *now; };
    }
    // Quiet and quick: no beeps, no error boxes, short highlights.
    window_ = std::make_unique<zelktest::TTestWindow>(false, clock, true, [](ui::TStartOptions& o) {
      o.Settings.UseAcousticMessage = false;
      o.Settings.ErrorDialog = false;
      o.Settings.ShowCoord = true;
      o.Settings.DoubleClickEnabled = true;
      o.Settings.HighlightShortTime = 40;
      o.Settings.HighlightLongTime = 40;
    });
    Form().resize(900, 700);
    Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form()));
    // Once its frame is known the window is pulled onto the screen, and that
    // resize cancels what the editor does: let it happen before the test acts.
    for (int i = 0; i < 600 && suite::PlacementPending(&Form()); ++i) QTest::qWait(10);
    // The hover check reads the real pointer: here it never comes round.
    if (auto* hover = Form().findChild<QTimer*>(QStringLiteral("TimerMouseOnEditor")))
      hover->setInterval(std::numeric_limits<int>::max());
    editor_ = TEditor::Of(Form());
    ASSERT_NE(editor_, nullptr);
    Form().SetZoomLevel(5);
    Pump();
  }
  void TearDown() override { window_.reset(); }

  // Fixtures that pace the animation set InjectClock in their constructor;
  // the window's tick count is then Now.
  void InjectClock() { injectClock_ = true; }
  uint32_t& Now() { return *now_; }

  TMainWindow& Form() { return window_->Form(); }
  // The window's settings.
  ui::TSettings& Settings() { return window_->Form().Settings(); }
  TCircuitDatabase& Db() { return window_->Db(); }
  TEditor& Ed() { return *editor_; }
  zelktest::TBoxRecorder& Boxes() { return *window_->Boxes; }
  // Names the next file dialogs answer.
  std::vector<std::string>& FileAnswers() { return *window_->FileAnswers; }
  static void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // The paint-box pixel of a grid point.
  QPoint Px(TGridPoint g) {
    const TPixelPoint p = Form().GridToPixel(g);
    return QPoint(p.X, p.Y);
  }
  void Press(TGridPoint g, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = Qt::NoModifier) {
    const QPoint p = Px(g);
    Ed().MouseDown(b, k, p.x(), p.y());
  }
  void Move(TGridPoint g, Qt::KeyboardModifiers k = Qt::NoModifier) {
    const QPoint p = Px(g);
    Ed().MouseMove(k, p.x(), p.y());
  }
  void Release(TGridPoint g, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = Qt::NoModifier) {
    const QPoint p = Px(g);
    Ed().MouseUp(b, k, p.x(), p.y());
  }
  void Click(TGridPoint g, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers k = Qt::NoModifier) {
    Move(g, k);
    Press(g, b, k);
    Release(g, b, k);
  }
  // A drag from A to B through the midpoint.
  void Drag(TGridPoint a, TGridPoint b) {
    Move(a);
    Press(a);
    Move({(a.X + b.X) / 2, (a.Y + b.Y) / 2});
    Move(b);
    Release(b);
  }
  // Mouse events as Qt delivers them to the paint box.
  void SendMouse(QEvent::Type type, TGridPoint g, Qt::MouseButton b = Qt::LeftButton) {
    QWidget* canvas = Form().Canvas();
    const QPointF local(Px(g));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, local, canvas->mapToGlobal(local), b, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &e);
  }
  // A click as Qt delivers it to the paint box.
  void MouseClick(TGridPoint g, Qt::MouseButton b = Qt::LeftButton) {
    SendMouse(QEvent::MouseMove, g, Qt::NoButton);
    SendMouse(QEvent::MouseButtonPress, g, b);
    SendMouse(QEvent::MouseButtonRelease, g, b);
  }
  // A component placed by its action and a click; the right click ends the tool.
  TDigitComp* Place(const char* action, TGridPoint at) {
    const int before = Db().ItemCount();
    Form().Action(action)->trigger();
    MouseClick(at);
    EXPECT_EQ(Db().ItemCount(), before + 1) << action << ": " << Form().StatusMessage();
    MouseClick(at, Qt::RightButton);
    return Db().ItemCount() > before ? Db().ItemAt(Db().ItemCount() - 1) : nullptr;
  }
  // A wire through the points, drawn with the wire tool.
  void DrawWire(std::initializer_list<TGridPoint> points) {
    Form().Action("CmpWire")->trigger();
    for (TGridPoint p : points) MouseClick(p);
    MouseClick(*points.begin(), Qt::RightButton);
    Form().Action("ToolPointer")->trigger();
  }
  // The paint box as it is on the screen now.
  QImage Screen() {
    Pump();
    return Form().Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  // Waits for the highlight timer to run out.
  void WaitHighlights() {
    for (int i = 0; i < 50 && Form().HighlightTimerActive(); ++i) QTest::qWait(10);
    Pump();
  }
  int CountKind(int kind) {
    int n = 0;
    for (int i = 0; i < Db().ItemCount(); ++i)
      if (Db().ItemAt(i)->Kind == kind) ++n;
    return n;
  }
  TDigitComp* FirstOfKind(int kind) {
    for (int i = 0; i < Db().ItemCount(); ++i)
      if (Db().ItemAt(i)->Kind == kind) return Db().ItemAt(i);
    return nullptr;
  }

 private:
  bool injectClock_ = false;
  std::shared_ptr<uint32_t> now_ = std::make_shared<uint32_t>(1000);
  std::unique_ptr<zelktest::TTestWindow> window_;
  TEditor* editor_ = nullptr;
  std::unique_ptr<testing_support::TTempDir> sourceDir_;
};

}  // namespace editortest
