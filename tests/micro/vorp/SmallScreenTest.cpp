// VORP on a 1024 x 768 screen, at the size it takes there by itself: the
// debugger page shows every control whole, none over another, in hex and
// in decimal, with the object code's columns up to the instruction in sight
// and every control of its tool bar on the bar;
// and the status bar's memory address as the window's own text.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

#include "tests/common/LayoutFaults.h"
#include "tests/common/OtherScreen.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "tests/micro/vorp/VorpTestKit.h"

namespace {

using namespace vorptest;
using vex8::vorp::TMainWindow;

// Named ports, a long label and the longest op codes.
std::vector<std::string> WideProgram() {
  return {"SEGMENTS EQU 9",         "START:  LD   SP,0FFFFH",    "        LD   IX,1234H",
          "LONGLOOP: IN A,(5)",     "        OUT  (SEGMENTS),A", "        LD   (IX+7FH),0FFH",
          "        LD   (8000H),A", "        JP   LONGLOOP"};
}

// Every register and port at its widest value.
void ShowWidestValues(TVorp& v) {
  vex8::TVEX8Cpu& cpu = v.F().Debugger()->Cpu();
  for (int r : {vex8::rA, vex8::rF, vex8::rB, vex8::rC, vex8::rD, vex8::rE, vex8::rH, vex8::rL})
    cpu.SetRegister(r, 0xFF);
  for (int r : {vex8::rSP, vex8::rIX, vex8::rIY}) cpu.SetRegister(r, 0xFFFF);
  for (int p = 0; p < vex8::kFirstOutputPort; ++p) {
    vex8::TPortLevels levels{};
    vex8::TVEX8Cpu::PortBitsToLevels(0xFF, levels);
    cpu.SetPortLevels(p, levels);
  }
  v.F().Debugger()->RefreshViews(vex8::TViewRefresh::Full);
  v.F().Debugger()->RefreshPortsAndRegisters();
  QCoreApplication::processEvents();
}

// Runs only in the process of the test below, whose screen is 1024 x 768.
TEST(VorpOn1024x768, DISABLED_DebuggerPageReadsAtTheDefaultSize) {
  TVorp v;
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  // The kit gives its windows a size: this one takes its own.
  v.Form->setAttribute(Qt::WA_Resized, false);
  v.F().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.F()));
  EXPECT_EQ(v.F().size(), QSize(682, 576));
  EXPECT_TRUE(suite::FrameOnScreen(&v.F()));
  v.WriteFile("wide.vx8", WideProgram());
  v.FileAnswers = {v.Path("wide.vx8")};
  v.Trigger("FileOpen");
  v.Trigger("ProjectDebug");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  ASSERT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kDebuggerPage);
  QCoreApplication::processEvents();
  EXPECT_EQ(v.F().size(), QSize(682, 576));
  vex8::ui::TEmulatorWindow* d = v.F().Debugger();
  // Values and port addresses in hex, then in decimal.
  for (const char* base : {"ViewHex", "ViewDec"}) {
    v.Trigger(base);
    d->SetIOAddressHex(base == std::string("ViewHex"));
    vex8::TVEX8Ports ports = d->GetPorts();
    for (int p = 0; p < vex8::kPortCount; ++p) ports[static_cast<size_t>(p)].Address = 250 + p % 4;
    d->ApplyPortAddresses(ports);
    ShowWidestValues(v);
    EXPECT_EQ(testing_support::LayoutFaults(d).join(QLatin1Char('\n')).toStdString(), "") << base;
    EXPECT_EQ(testing_support::LayoutFaults(v.F().statusBar()).join(QLatin1Char('\n')).toStdString(), "") << base;
  }
  // Address, op code, label and instruction in sight; the memory's address
  // and sixteen bytes, and more than a handful of its rows.
  vex8::ui::TObjCodeView* code = d->CodeView();
  EXPECT_LE(code->columnViewportPosition(3) + code->columnWidth(3), code->viewport()->width());
  vex8::ui::TMemoryView* memory = d->MemoryView();
  EXPECT_LE(memory->columnViewportPosition(16) + memory->columnWidth(16), memory->viewport()->width());
  EXPECT_GE(memory->viewport()->height() / 16, 6);
  EXPECT_GE(code->viewport()->height() / 16, 6);
  // Every control of the tool bar in sight, none left to its "»" menu,
  // none over another, and the counters whole at their longest values;
  // "Partial:" shows its word beside its picture.
  EXPECT_TRUE(d->ToolBar()->isVisible());
  EXPECT_EQ(suite::ToolBarActionsInOverflow(&v.F()).join(QStringLiteral(", ")).toStdString(), "");
  ShowLongestCounters(d);
  EXPECT_EQ(suite::ToolBarActionsInOverflow(&v.F()).join(QStringLiteral(", ")).toStdString(), "");
  EXPECT_EQ(DebuggerBarFaults(d).join(QLatin1Char('\n')).toStdString(), "");
  QToolButton* partial = nullptr;
  for (QToolButton* b : d->ToolBar()->findChildren<QToolButton*>())
    if (b->text() == QStringLiteral("Partial:")) partial = b;
  ASSERT_NE(partial, nullptr);
  EXPECT_TRUE(partial->isVisible());
  EXPECT_FALSE(partial->icon().isNull());
  EXPECT_EQ(partial->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  // The views keep their rows below the bar.
  EXPECT_GE(memory->viewport()->height() / 16, 6);
}

TEST(VorpSmallScreen, DebuggerPageReadsAtTheDefaultSizeOn1024x768) {
  App();
  const testing_support::TOtherScreenRun run =
      testing_support::RunOnScreenOfSize(QStringLiteral("VorpOn1024x768.*"), 1024, 768);
  EXPECT_TRUE(run.Passed) << run.Output.toStdString();
}

// The memory address under the mouse, in the status bar's own words.
TEST(VorpStatusBar, MemoryAddressUnderTheMouse) {
  TVorp v;
  v.F().show();
  v.F().Pages()->setCurrentIndex(TMainWindow::kDebuggerPage);
  QCoreApplication::processEvents();
  vex8::ui::TMemoryView* memory = v.F().Debugger()->MemoryView();
  const struct {
    int32_t Address;
    bool Character;
    const char* Text;
  } cases[] = {
      {0x0038, false, " Address = 0038h"}, {0x00AF, true, " Address = 00AFh"}, {0x0000, false, " Address = 0000h"}};
  for (const auto& c : cases) {
    const QModelIndex cell = memory->model()->index(c.Address / 16, (c.Character ? 18 : 1) + c.Address % 16);
    memory->scrollTo(cell);
    QTest::mouseMove(memory->viewport(), memory->visualRect(cell).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(v.F().StatusPanel(0)->text().toStdString(), c.Text);
  }
  // Off the bytes: the panel is emptied.
  QTest::mouseMove(memory->viewport(), memory->visualRect(memory->model()->index(0, 0)).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(v.F().StatusPanel(0)->text().toStdString(), "");
}

}  // namespace
