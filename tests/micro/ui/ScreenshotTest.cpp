// Pictures of the debugger page and of each floating window, written when
// MICRO_SCREENSHOT_DIR names a folder (run under xvfb-run to see real fonts).

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>

#include "tests/micro/ui/DebuggerTestKit.h"

namespace {

using namespace debuggertest;

// Skips before any window is built when no folder is named. Otherwise one stand-alone debugger is
// pictured and destroyed at the end of its block before the hosted one opens its floating windows.
TEST(Screenshot, DebuggerPageAndFloatingWindows) {
  const QByteArray dir = qgetenv("MICRO_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "MICRO_SCREENSHOT_DIR not set";
  QDir().mkpath(QString::fromLocal8Bit(dir));
  auto save = [&](QWidget* w, const char* name) {
    // Runs the event loop briefly so that pending layout and paint events are handled before the
    // widget is grabbed.
    QTest::qWait(50);
    EXPECT_TRUE(w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name)));
  };
  {
    TDebugger d;
    d.E().show();
    ASSERT_TRUE(d.Load(CallProgram()));
    // Fourteen steps are three loads, three passes of the three-instruction loop, CALL and the
    // subroutine's INC A.
    for (int i = 0; i < 14; ++i) {
      d.E().Action("Step")->trigger();
      ASSERT_TRUE(d.WaitStopped());
    }
    d.E().GoToMemoryAddress(0x8000);
    save(&d.E(), "vorp-debugger.png");
  }
  TDebugger hosted(true);
  ASSERT_TRUE(hosted.Load(CallProgram()));
  hosted.E().SetSourceText(QStringLiteral("START: LD SP,0A000H ; stack\n  LD A,5\nTEXT: DB \"say db\"\nK EQU 10"));
  hosted.E().LoadSource(4, "/home/student/prog.vx8", false, 68, QDateTime(QDate(2026, 12, 14), QTime(20, 50, 0)));
  hosted.E().LoadSymbolTable(12, 12, 4);
  hosted.E().ShowCodeNotAssembled(true);
  const char* const names[6] = {"vorp-float-registers.png", "vorp-float-memory.png",  "vorp-float-code.png",
                                "vorp-float-ports.png",     "vorp-float-symbols.png", "vorp-float-source.png"};
  using TKind = vex8::TBoardWindowKind;
  const TKind kinds[6] = {TKind::Registers, TKind::MemoryAtRam, TKind::ObjectCode,
                          TKind::Ports,     TKind::Symbols,     TKind::Source};
  // The position i picks the kind to show, the window to grab and the file name, so both arrays
  // must keep the order of FloatingWindow's indexes.
  for (int i = 0; i < 6; ++i) {
    hosted.E().ShowFloatingWindow(kinds[i]);
    save(hosted.E().FloatingWindow(i), names[i]);
  }
}

}  // namespace
