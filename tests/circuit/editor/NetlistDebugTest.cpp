// "Netlist Debug": the database grid and its counts, clicks that select in
// the editor, rows that name objects an edit has freed since, the outline
// of a shared point, the event list of the timing diagram and the saved
// layout.

#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <set>

#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/editor/NetlistDebugWindow.h"
#include "circuit/timing/ui/TimingWindow.h"

namespace {

using namespace editortest;
using zelktest::Insert;

class NetlistDebug : public TEditorFixture {
 protected:
  int RowOf(TNetlistDebugWindow& v, int64_t id) {
    const QString text = QString::fromStdString(TNetlistDebugWindow::FullID(id));
    for (int r = 0; r < v.DatabaseGrid->rowCount(); ++r)
      if (v.DatabaseGrid->item(r, 0) && v.DatabaseGrid->item(r, 0)->text() == text) return r;
    return -1;
  }
  TNetlistDebugWindow* OpenViewer() {
    Form().Action("CircuitNetListDebug")->trigger();
    Pump();
    return TNetlistDebugWindow::Of(Form());
  }
  // A real click on a cell of a grid.
  static void ClickCell(QTableWidget* grid, int row, int column) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    Pump();
  }
  // The colour of the outline pixels of a cell: its left edge and one
  // pixel inside it.
  static std::pair<QRgb, QRgb> Outline(QTableWidget* grid, const QImage& image, int row, int column) {
    const QRect r = grid->visualRect(grid->model()->index(row, column));
    const int y = r.center().y();
    return {image.pixel(r.left(), y) & 0xFFFFFF, image.pixel(r.left() + 1, y) & 0xFFFFFF};
  }
  static std::vector<std::string> Texts(QTableWidget* grid, int row) {
    std::vector<std::string> texts;
    for (int c = 0; c < grid->columnCount(); ++c)
      texts.push_back(grid->item(row, c) ? grid->item(row, c)->text().toStdString() : std::string());
    return texts;
  }
};

TEST_F(NetlistDebug, IdentifierTexts) {
  // Serial 0x12, kind 0x5E (a wire), pin member 3, input pin 7.
  const int64_t id = (int64_t{0x12} << 36) | (int64_t{0x5E} << 20) | (int64_t{3} << 12) | 0x400 | 7;
  EXPECT_EQ(TNetlistDebugWindow::FullID(id), "012005E03407");
  EXPECT_EQ(TNetlistDebugWindow::ShortID(id), "0012-5E");
  EXPECT_EQ(TNetlistDebugWindow::MemberID(id), "0012-5E-03");
}

TEST_F(NetlistDebug, CountsClicksAndStaleRows) {
  Settings().NetListMenuItem = true;
  TDigitComp* a = Insert(Db(), kindAnd2, {70, 54});
  TDigitComp* b = Insert(Db(), kindAnd2, {70, 110});
  TDigitComp* sw = Insert(Db(), kindSwitch, {20, 30}, 0, "A");
  ASSERT_TRUE(a && b && sw);
  zelktest::Wire(Db(), {{40, 150}, {100, 150}});
  Form().Action("CircuitNetListDebug")->trigger();
  Pump();
  TNetlistDebugWindow* v = TNetlistDebugWindow::Of(Form());
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->isVisible());
  EXPECT_EQ(v->Summary(),
            "DataBase:  Wires(1),  Wire-Nodes(0),  Busses(0),  Bus-Nodes(0),  Taps(0),  Splits(0),  Gates(2),  "
            "FlipFlops(0),  Others(1),  Total(4)");
  EXPECT_EQ(v->SummaryLabel->text().toStdString(), v->Summary());
  EXPECT_EQ(v->DatabaseGrid->rowCount(), 4);
  EXPECT_EQ(v->DatabaseGrid->columnCount(), 21);
  EXPECT_EQ(v->DatabaseGrid->item(RowOf(*v, a->ID), 5)->text().isEmpty(), false);

  // A click on a data cell selects the object alone in the editor.
  const int rowB = RowOf(*v, b->ID);
  ASSERT_GE(rowB, 0);
  v->DatabaseCellPressed(rowB, 2);
  EXPECT_EQ(Db().GetSingleSelected(), b);
  v->DatabaseCellPressed(rowB, 0);  // the identifier column selects nothing new
  EXPECT_EQ(Db().GetSingleSelected(), b);

  // The editor's selection is followed.
  Ed().SelectSingleObject(sw);
  Pump();
  const int rowSw = RowOf(*v, sw->ID);
  EXPECT_EQ(v->DatabaseGrid->currentRow(), rowSw);
  EXPECT_TRUE(v->DatabaseGrid->item(rowSw, 1)->text().endsWith(QStringLiteral(" S")));

  // Undo (a suite command) takes the wire away while the viewer is open; a
  // later click on its row selects nothing.
  Db().ClearSelection();
  v->FillDatabaseGrid();
  TDigitComp* wire = FirstOfKind(kindWire);
  ASSERT_NE(wire, nullptr);
  const int64_t wireID = wire->ID;
  const int rowWire = RowOf(*v, wireID);
  ASSERT_GE(rowWire, 0);
  suite::TCommandResult result = suite::TCommandResult::Done;
  Form().OnMolvoExecCommand("Undo", result);
  Pump();
  ASSERT_EQ(Db().FindObjectByID(wireID), nullptr);
  if (RowOf(*v, wireID) == rowWire) {
    v->DatabaseCellPressed(rowWire, 3);
    EXPECT_EQ(Db().SelectionCount(), 0);
  }
  v->FillDatabaseGrid();
  EXPECT_EQ(RowOf(*v, wireID), -1);

  // Netlist pages list and their clicks resolve identifiers too.
  v->Tabs->setCurrentIndex(0);
  EXPECT_GT(v->LowerGrid->rowCount(), 0);
  v->LowerCellClicked(0, 2);
  v->Tabs->setCurrentIndex(3);
  EXPECT_EQ(v->LowerGrid->rowCount(), 0);  // no timing run
  v->close();
  Pump();
  EXPECT_EQ(TNetlistDebugWindow::Of(Form()), nullptr);
}

TEST_F(NetlistDebug, AClickedPointOutlinesEveryObjectOnIt) {
  // Three wires meeting at (100, 150) and one that does not touch them.
  zelktest::Wire(Db(), {{40, 150}, {100, 150}});
  zelktest::Wire(Db(), {{100, 150}, {100, 200}});
  zelktest::Wire(Db(), {{100, 150}, {160, 150}});
  zelktest::Wire(Db(), {{40, 220}, {100, 220}});
  TNetlistDebugWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  v->resize(1400, 700);
  Pump();
  QTableWidget* grid = v->DatabaseGrid;
  const TGridPoint shared{100, 150};
  std::set<int> onPoint;
  int firstWire = -1, other = -1;
  for (int i = 0; i < Db().ItemCount(); ++i) {
    const TDigitComp* o = Db().ItemAt(i);
    const bool on = o->P1 == shared || o->P2 == shared;
    if (on) onPoint.insert(RowOf(*v, o->ID));
    if (on && o->Kind == kindWire && o->P1 == shared && firstWire < 0) firstWire = RowOf(*v, o->ID);
    if (!on) other = RowOf(*v, o->ID);
  }
  ASSERT_GE(onPoint.size(), 2u);
  ASSERT_GE(firstWire, 0);
  ASSERT_GE(other, 0);

  ClickCell(grid, firstWire, 3);
  EXPECT_EQ(v->ChosenColumn(), 3);
  EXPECT_EQ(v->ChosenText(), grid->item(firstWire, 3)->text());
  const QImage image = grid->viewport()->grab().toImage();
  const QRgb blue = 0x0000FF, red = 0xFF0000;
  for (int row = 0; row < grid->rowCount(); ++row) {
    EXPECT_EQ(v->RowOutlined(row), onPoint.count(row) == 1) << row;
    for (int column : {1, 3, 4}) {
      const auto [edge, inside] = Outline(grid, image, row, column);
      if (onPoint.count(row) == 0) {
        EXPECT_NE(edge, blue) << row << "," << column;
        continue;
      }
      // Every cell of the row in blue; the cell holding the point in red inside.
      EXPECT_EQ(edge, blue) << row << "," << column;
      const QString text = grid->item(row, column) ? grid->item(row, column)->text() : QString();
      EXPECT_EQ(inside == red, (column == 3 || column == 4) && text == v->ChosenText()) << row << "," << column;
    }
  }
  // A click in another column clears the choice, and so does a new listing.
  ClickCell(grid, other, 2);
  EXPECT_EQ(v->ChosenColumn(), -1);
  EXPECT_NE(Outline(grid, grid->viewport()->grab().toImage(), firstWire, 1).first, blue);
  EXPECT_FALSE(v->RowOutlined(firstWire));
  ClickCell(grid, firstWire, 4);
  EXPECT_EQ(v->ChosenColumn(), 4);
  EXPECT_TRUE(v->RowOutlined(firstWire));
  v->FillDatabaseGrid();
  EXPECT_EQ(v->ChosenColumn(), -1);
  if (const char* dir = std::getenv("ZELK_SCREENSHOT_DIR")) {
    ClickCell(grid, firstWire, 3);
    v->grab().save(QString::fromLocal8Bit(dir) + "/zelk-netlist-debug-outline.png");
  }
  v->close();
  Pump();
}

TEST_F(NetlistDebug, EventListShowsTheTimingDiagramsEventsInEitherOrder) {
  Insert(Db(), kindSwitch, {20, 30}, 0, "S");
  Insert(Db(), kindLed4, {120, 30}, 0, "L");
  Insert(Db(), kindClock, {20, 100}, 0, "CK");
  Db().SetModified(false);
  Settings().DebugForm_TabIndex = 3;
  Settings().DebugForm_EVOrder = true;
  TNetlistDebugWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Tabs->currentIndex(), 3);
  EXPECT_TRUE(v->EventOrdering->isVisible());
  EXPECT_EQ(v->windowTitle(), QStringLiteral("Circuit Database (only for debug purpose)"));
  // The animation records no events.
  ASSERT_NE(Form().Simulation().Kind(), TRunMode::Timing);
  EXPECT_EQ(v->LowerGrid->rowCount(), 0);
  EXPECT_EQ(v->LowerGrid->columnCount(), 16);

  Form().ShowRunView(Form().Simulation().ChooseKind(TRunMode::Timing));
  Pump();
  ASSERT_NE(Form().TimingWindow(), nullptr) << Form().StatusMessage();
  ASSERT_EQ(Form().Simulation().Kind(), TRunMode::Timing);
  TTransitions& store = Form().CircuitDocument().Transitions();
  auto listing = [&store](bool merged) {
    std::vector<std::vector<std::string>> rows;
    store.ClearAllSignals();
    TDebugRow row;
    while (store.GetDebugText(row, merged)) rows.emplace_back(row.begin(), row.end());
    return rows;
  };
  auto shown = [v] {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < v->LowerGrid->rowCount(); ++r) rows.push_back(Texts(v->LowerGrid, r));
    return rows;
  };
  struct TCaseType {
    QPushButton* Button;
    bool ByTime;
  };
  for (const TCaseType& c : {TCaseType{v->OrderByComp, false}, TCaseType{v->OrderByTime, true}}) {
    QTest::mouseClick(c.Button, Qt::LeftButton);
    Pump();
    EXPECT_TRUE(c.Button->isChecked());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Signal Event List (only for debug purpose)"));
    const auto want = listing(c.ByTime);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(shown(), want) << c.ByTime;
    // By component each component ends with a row of asterisks.
    bool closing = false;
    for (const auto& row : shown()) closing |= row[4] == "************************";
    EXPECT_EQ(closing, !c.ByTime);
  }
  // The order chosen is kept for the next viewer; the buttons belong to the
  // event list only.
  QTest::mouseClick(v->OrderByComp, Qt::LeftButton);
  v->Tabs->setCurrentIndex(0);
  EXPECT_FALSE(v->EventOrdering->isVisible());
  v->close();
  Pump();
  EXPECT_FALSE(Settings().DebugForm_EVOrder);
  EXPECT_EQ(Settings().DebugForm_TabIndex, 0);
  v = OpenViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->OrderByComp->isChecked());
  EXPECT_FALSE(v->OrderByTime->isChecked());
  v->close();
  Pump();
  Boxes().Answers.assign(8, platform::IDNO);
  Form().CloseTimingWindow();
  Pump();
}

TEST_F(NetlistDebug, SavedSplitAndPlaceAreAppliedAndKept) {
  struct TCaseType {
    int Split;
    bool Applied;
  };
  for (const TCaseType& c : {TCaseType{180, true}, TCaseType{-1, false}}) {
    Settings().DebugForm_Left = 40;
    Settings().DebugForm_Top = 30;
    // A place that fits the test's screen with its frame (a larger one is fitted).
    Settings().DebugForm_Width = 700;
    Settings().DebugForm_Height = 500;
    Settings().DebugForm_VSplit = c.Split;
    TNetlistDebugWindow* v = OpenViewer();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->size(), QSize(700, 500)) << c.Split;
    const int height = v->DatabaseGrid->height();
    if (c.Applied) {
      EXPECT_EQ(height, c.Split);
    }
    v->close();
    Pump();
    // Closing stores the grid's height as it was.
    EXPECT_EQ(Settings().DebugForm_VSplit, height) << c.Split;
    EXPECT_EQ(Settings().DebugForm_Width, 700);
  }
  // A split taller than the window leaves the lower grid its place.
  Settings().DebugForm_VSplit = 5000;
  TNetlistDebugWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_LT(v->DatabaseGrid->height(), 500);
  EXPECT_GT(v->LowerGrid->height(), 0);
  v->close();
  Pump();
}

TEST_F(NetlistDebug, LowerListsOfNetsAndSegmentSets) {
  // Wires alone: their nets hold only the wires themselves.
  zelktest::Wire(Db(), {{40, 150}, {100, 150}});
  TDigitComp* bus = zelktest::Bus(Db(), {40, 180}, {160, 180}, 8, "DATA");
  ASSERT_NE(bus, nullptr);
  TNetlistDebugWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  struct TCaseType {
    int Tab;
    bool Rows;
    const char* Title;
  };
  // The logical netlist leaves out members that name an object itself.
  for (const TCaseType& c : {TCaseType{1, false, "Circuit Netlist (only for debug purpose)"},
                             TCaseType{0, true, "Circuit Netlist (only for debug purpose)"},
                             TCaseType{2, true, "Segment Sets Lists (only for debug purpose)"}}) {
    v->Tabs->setCurrentIndex(c.Tab);
    EXPECT_EQ(v->LowerGrid->rowCount() > 0, c.Rows) << c.Tab;
    EXPECT_EQ(v->windowTitle().toStdString(), c.Title);
  }
  // The bus's set: header, names, segments, and the sets joined with it.
  int setRow = -1;
  bool named = false;
  for (int r = 0; r < v->LowerGrid->rowCount(); ++r) {
    const std::vector<std::string> t = Texts(v->LowerGrid, r);
    if (t[1] == "*" && t[2] == "DATA") named = true;
    if (t[2] == "  Set ID =" && setRow < 0) setRow = r;
  }
  EXPECT_TRUE(named);
  ASSERT_GE(setRow, 0);
  EXPECT_EQ(Texts(v->LowerGrid, setRow - 1)[1], "-- SuperSet");
  // A click on it selects the bus's net in the editor.
  Db().ClearSelection();
  ClickCell(v->LowerGrid, setRow, 2);
  EXPECT_TRUE(bus->Selected);
  v->close();
  Pump();
}

TEST_F(NetlistDebug, ActivationListsTheCircuitAsItIsNow) {
  Insert(Db(), kindAnd2, {70, 54});
  TNetlistDebugWindow* v = OpenViewer();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->DatabaseGrid->rowCount(), 1);
  // Changed while another window was active: no selection told the viewer.
  TDigitComp* added = Insert(Db(), kindSwitch, {20, 30}, 0, "A");
  EXPECT_EQ(v->DatabaseGrid->rowCount(), 1);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(v, &activate);
  EXPECT_EQ(v->DatabaseGrid->rowCount(), 2);
  EXPECT_GE(RowOf(*v, added->ID), 0);
  EXPECT_EQ(v->DatabaseGrid->currentRow(), 0);
  v->close();
  Pump();
}

}  // namespace
