// The circuit of the demo lesson, resources/lessons/demo/ex1.pbs: what its
// first page says it holds (switches at the inputs of a few gates, lamps at
// their outputs), made by BuildLessonCircuit and nothing else, and whole in
// view when ZELK opens it in the half-screen window the lesson asks for.
// ZELK_LESSON_CIRCUIT=<file> writes the circuit the builder makes there.

#include <gtest/gtest.h>

#include <QImage>
#include <QScrollArea>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ErrorCheck.h"
#include "tests/common/TestPaths.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/settings/Settings.h"
#include "tests/circuit/editor/ZelkCircuits.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelktest;
namespace fs = std::filesystem;

fs::path LessonFile() { return testing_support::SourceDir() / "resources" / "lessons" / "demo" / "ex1.pbs"; }

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool IsGate(uint8_t kind) { return kind <= 31; }

// The net at a pin: that of the wire linked to it.
const TNetRecord* NetAt(const TCircuitDatabase& db, const TDigitComp& o, size_t slot) {
  if (slot >= o.Links.size() || o.Links[slot] == 0) return nullptr;
  const TDigitComp* wire = db.FindObjectByID(o.Links[slot] | 0xFFF);
  return wire && !wire->Nets.empty() ? wire->Nets[0] : nullptr;
}

TEST(LessonCircuit, FileIsWhatTheBuilderMakes) {
  TCircuitDatabase db;
  BuildLessonCircuit(db);
  testing_support::TTempDir temp;
  const fs::path built = temp.path() / "ex1.pbs";
  ASSERT_TRUE(db.SaveToFile(built.string()));
  if (const char* target = std::getenv("ZELK_LESSON_CIRCUIT")) {
    ASSERT_TRUE(db.SaveToFile(target));
    GTEST_SKIP() << "lesson circuit written to " << target;
  }
  EXPECT_TRUE(Bytes(LessonFile()) == Bytes(built)) << "rebuild it: ZELK_LESSON_CIRCUIT=" << LessonFile().string();
}

// Every gate input comes from a switch, every gate output goes to a lamp,
// and the check finds nothing to say.
TEST(LessonCircuit, SwitchesFeedTheGatesAndLampsShowWhatTheyGive) {
  TCircuitDatabase db;
  ASSERT_TRUE(db.LoadFromFile(LessonFile().string()));
  std::map<const TNetRecord*, std::string> switchOf;
  std::multimap<const TNetRecord*, std::string> lampsOn;
  std::vector<const TDigitComp*> gates;
  std::set<int> kinds;
  for (int i = 0; i < db.ItemCount(); ++i) {
    const TDigitComp& o = *db.ItemAt(i);
    kinds.insert(o.Kind);
    if (o.Kind == kindSwitch) switchOf[NetAt(db, o, 0)] = o.Name;
    if (o.Kind == kindBitDisplay) lampsOn.emplace(NetAt(db, o, 1), o.Name);
    if (IsGate(o.Kind)) gates.push_back(&o);
  }
  for (const int kind : kinds)
    EXPECT_TRUE(kind == kindSwitch || kind == kindBitDisplay || IsGate(static_cast<uint8_t>(kind)) ||
                kind == kindWire || kind == kindWireNode)
        << "kind " << kind << " has no place in the lesson's circuit";
  EXPECT_EQ(switchOf.count(nullptr), 0u) << "a switch drives nothing";
  EXPECT_EQ(lampsOn.count(nullptr), 0u) << "a lamp shows nothing";
  EXPECT_GE(switchOf.size(), 2u);
  EXPECT_GE(gates.size(), 3u);
  EXPECT_EQ(lampsOn.size(), gates.size());
  std::set<std::string> used;
  for (const TDigitComp* g : gates) {
    SCOPED_TRACE("gate of kind " + std::to_string(g->Kind));
    const TCompPinArray& pins = *g->PinTable;
    for (size_t slot = 0; slot < pins.size(); ++slot) {
      const TNetRecord* net = NetAt(db, *g, slot);
      if (pins[slot].Direction == TPinDirection::Input) {
        ASSERT_NE(net, nullptr) << "open input in slot " << slot;
        ASSERT_EQ(switchOf.count(net), 1u) << "input in slot " << slot << " is not a switch's";
        used.insert(switchOf[net]);
      } else if (pins[slot].Direction == TPinDirection::Output) {
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(lampsOn.count(net), 1u) << "no lamp at the output";
      }
    }
  }
  EXPECT_EQ(used.size(), switchOf.size()) << "a switch feeds no gate";
  int32_t errors = -1, warnings = -1;
  std::vector<std::string> said;
  db.Events().OnCheckMessage = [&said](TCircuitDatabase&, const std::string& text, int32_t) { said.push_back(text); };
  GlobalErrorCheck(db, errors, warnings, -1);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(warnings, 0) << (said.empty() ? std::string() : said.front());
}

// Opened in a window of half the width and 60 % of the height of the
// screen (what the lesson's "top left" link asks for; here of 1280 x 800
// and of 1024 x 768), every object of the circuit shows in the paint box's
// visible part: its pixels differ there from those of an empty page.
TEST(LessonCircuit, ShowsWholeWhenOpenedInTheLessonsWindow) {
  for (const QSize screen : {QSize(1280, 800), QSize(1024, 768)}) {
    const QSize size(screen.width() / 2, screen.height() * 60 / 100);
    SCOPED_TRACE("window " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
    TTempSettings settings;
    TTestWindow w;
    w.Form().resize(size);
    w.Form().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.Form()));
    ASSERT_TRUE(w.Form().ShowDocumentOutcome(w.Form().Documents().Load(LessonFile().string(), {.Downloaded = true})));
    QApplication::processEvents();
    QWidget* viewport = w.Form().ScrollBox()->viewport();
    const QImage shown = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<TGridRect> bounds;
    for (int i = 0; i < w.Db().ItemCount(); ++i) bounds.push_back(w.Db().ItemAt(i)->Bounds);
    if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR"))
      w.Form().grab().save(
          QStringLiteral("%1/zelk-lesson-circuit-%2.png").arg(QString::fromLocal8Bit(dir)).arg(screen.width()));
    w.Form().Action("FileNew")->trigger();
    QApplication::processEvents();
    const QImage empty = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), empty.size());
    const QPoint canvasAt = w.Form().Canvas()->mapTo(viewport, QPoint(0, 0));
    for (const TGridRect& b : bounds) {
      const TPixelPoint a = w.Form().GridToPixel({b.Left, b.Top}), z = w.Form().GridToPixel({b.Right, b.Bottom});
      const QRect r = QRect(QPoint(a.X, a.Y), QPoint(z.X, z.Y)).normalized().translated(canvasAt);
      SCOPED_TRACE("object at " + std::to_string(b.Left) + "," + std::to_string(b.Top));
      EXPECT_TRUE(shown.rect().contains(r))
          << "outside the visible page: " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
      int drawn = 0;
      const QRect seen = r.intersected(shown.rect());
      for (int y = seen.top(); y <= seen.bottom(); ++y)
        for (int x = seen.left(); x <= seen.right(); ++x) drawn += shown.pixel(x, y) != empty.pixel(x, y);
      EXPECT_GT(drawn, 0) << "nothing of it drawn";
    }
  }
}

}  // namespace
