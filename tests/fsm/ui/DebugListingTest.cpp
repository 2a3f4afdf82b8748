// The developer's listing (Ctrl+Alt+D) of the scenario chart: every list in
// its own line format, numbers in decimal, parts joined without other
// separators.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

#include "fsm/ui/DebugWindow.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

namespace {

QStringList Lines(TDebugWindow& d, int memo) {
  return d.Memo(memo)->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

TEST(GantDebugWindow, EveryListUsesItsLineFormat) {
  TTestWindow w;
  DrawScenarioChart(w);
  w.Form().show();
  w.Form().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Form()));
  w.Trigger("ToolSelection");
  Click(w.View(), Px(120, 50));  // s0 selected
  ASSERT_EQ(w.Chart().Selection.size(), 1u);
  QTest::keyClick(&w.Form(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  TDebugWindow* d = w.Form().DebugWindow();
  ASSERT_NE(d, nullptr);

  // Objects: s0, the decision, the oval, then the first line.
  const QStringList objects = Lines(*d, 1);
  ASSERT_EQ(objects.size(), 19);
  EXPECT_EQ(objects[0], "ID0 rettangolo   [100  40]  [140  60]");
  EXPECT_EQ(objects[1], "ID1 romboD01   [120  100]  [140  140]");
  EXPECT_EQ(objects[2], "ID2 UscitaCond   [180  160]  [220  180]");
  EXPECT_EQ(objects[5], "ID5 linea lineaYD  [120  60]  [120  100]");
  EXPECT_EQ(objects[6], "ID6 linea lineaXR  [140  120]  [200  120]");
  // The selection: two blanks after the ID.
  EXPECT_EQ(Lines(*d, 2), QStringList{"ID0  rettangolo   [100  40]  [140  60]"});
  // Connection points: entry and exit 0, a decision also exit 1.
  const QStringList connections = Lines(*d, 3);
  EXPECT_TRUE(connections.contains("ID0  rettangolo   [120  40]  [120  60]")) << connections.join('\n').toStdString();
  EXPECT_TRUE(connections.contains("ID1  romboD01   [120  100]  [120  140]  [140  120]"))
      << connections.join('\n').toStdString();
  // Lines with their directions.
  EXPECT_TRUE(Lines(*d, 4).contains("ID=5, lineaYD, [(120,60),(120,100)]")) << Lines(*d, 4).join('\n').toStdString();
  // Links: source and target with their flags, decisions with the branch.
  EXPECT_TRUE(Lines(*d, 6).contains("ID5  SI0NonCond  RF1NonCond")) << Lines(*d, 6).join('\n').toStdString();
  const struct {
    int memo;
    const char* pattern;
  } links[] = {
      {5, "^ID\\d+  SI\\d+(Non)?Cond  SF\\d+(Non)?Cond$"},
      {6, "^ID\\d+  SI\\d+(Non)?Cond  RF\\d+(Non)?Cond$"},
      {7, "^ID\\d+  RI\\d+(Non)?Cond  SF\\d+(Non)?Cond Nodo[12]$"},
      {8, "^ID\\d+  RI\\d+(Non)?Cond  RF\\d+(Non)?Cond Nodo[12]$"},
  };
  for (const auto& l : links) {
    const QRegularExpression re(QString::fromLatin1(l.pattern));
    for (const QString& line : Lines(*d, l.memo)) EXPECT_TRUE(re.match(line).hasMatch()) << line.toStdString();
  }
  EXPECT_FALSE(Lines(*d, 7).isEmpty());
  delete d;

  // A loose line and a box without its lines: the two unconnected lists.
  w.Trigger("ToolLine");
  Drag(w.View(), Px(300, 300), Px(300, 340));
  w.Trigger("ToolState");
  Click(w.View(), Px(400, 50));
  QTest::keyClick(&w.Form(), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  d = w.Form().DebugWindow();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(Lines(*d, 9).contains("ID19    [300  300]  [300  340]")) << Lines(*d, 9).join('\n').toStdString();
  const QRegularExpression unconnected(QStringLiteral("^ID20    \\[400  40\\]  \\[\\d+  \\d+\\]nodo\\(\\d\\)$"));
  bool found = false;
  for (const QString& line : Lines(*d, 10)) found = found || unconnected.match(line).hasMatch();
  EXPECT_TRUE(found) << Lines(*d, 10).join('\n').toStdString();
}
