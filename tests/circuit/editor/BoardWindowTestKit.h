#pragma once
// The fixture of the board tests: a VEX8 board and an LED in a circuit of
// the editor.  Its tests live in two files; GoogleTest wants one fixture
// type for them, so it lives here and not in either file.

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/common/LayoutFaults.h"
#include "suite/ui/ScreenPlace.h"
#include <QToolBar>
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/database/AuxData.h"
#include "circuit/simulation/Simulator.h"
#include "micro/vorp/Guide.h"
#include "circuit/editor/BoardGuide.h"
#include "circuit/editor/BoardWindow.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/PropertiesDialog.h"

namespace boardtest {

using namespace editortest;
using TKind = vex8::TBoardWindowKind;

class Board : public TEditorFixture {
 protected:
  Board() { InjectClock(); }

  void SetUp() override {
    TEditorFixture::SetUp();
    Settings().ClockAnimated = false;
  }
  static TBoardWindow* WindowOf(const TDigitComp& board) { return dynamic_cast<TBoardWindow*>(BoardWindowOf(board)); }
  // A board at the left and a one-bit LED on its OA line 0.
  void BuildBoardAndLed() {
    board_ = Place("CmpCPUBoard", {100, 80});
    ASSERT_TRUE(board_);
    ASSERT_EQ(board_->Kind, kindVEX8);
    const TGridPoint oa0 = zelktest::PinAt(*board_, 44);
    // The output ports' pins point down from the board's lower edge: the
    // wire leaves downwards, clear of the other lines.
    led_ = Place("CmpOutputBit", {board_->Bounds.Right + 40, oa0.Y + 16});
    ASSERT_TRUE(led_);
    const TGridPoint in = PinFrom(*led_, 0);
    DrawWire({oa0, {oa0.X, in.Y}, in});
  }
  // Opens the context menu with a right click on the board's body.
  QMenu* RightClickBoard() {
    MouseClick(RegionPoint(*board_, zelk::TVEX8Region::Processor), Qt::RightButton);
    Pump();
    return TContextMenu::Of(Form())->Popup();
  }
  QAction* Entry(const char* name) { return TContextMenu::Of(Form())->Entry(name); }
  // The visible entries of a menu, by caption.
  static QStringList Visible(const QMenu& menu) {
    QStringList entries;
    for (QAction* a : menu.actions())
      if (a->isVisible() && !a->isSeparator()) entries << a->text();
    return entries;
  }
  // Loads a program file into the board through the main window's action
  // (the board selected by a click first).
  void LoadProgram(const std::string& path) {
    Click(RegionPoint(*board_, zelk::TVEX8Region::Processor));
    FileAnswers().push_back(path);
    Form().Action("SimVEX8LoadFlashROM")->trigger();
    Pump();
  }
  // !Reset and !Int wired high.
  void WireResetAndIntHigh() {
    const TGridPoint reset = zelktest::PinAt(*board_, 1), intLine = zelktest::PinAt(*board_, 2);
    TDigitComp* vcc = Place("CmpInputVcc", {reset.X - 30, reset.Y - 10});
    ASSERT_TRUE(vcc);
    const TGridPoint v = PinFrom(*vcc, 0);
    DrawWire({v, {reset.X - 6, v.Y}, {reset.X - 6, reset.Y}, reset});
    DrawWire({{reset.X - 6, reset.Y}, {reset.X - 6, intLine.Y}, intLine});
  }
  std::pair<std::string, std::string> State() {
    std::pair<std::string, std::string> s;
    WindowOf(*board_)->GetStateTexts(s.first, s.second);
    return s;
  }

  TDigitComp* board_ = nullptr;
  TDigitComp* led_ = nullptr;
};

}  // namespace boardtest
