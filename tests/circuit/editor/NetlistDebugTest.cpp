// "Netlist Debug": the database grid and its counts, clicks that select in
// the editor, and rows that name objects an edit has freed since.

#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include "EditorTestKit.h"
#include "ZELKNetlistDebug.h"

namespace {

using namespace editortest;
using zelktest::Insert;

class NetlistDebug : public EditorFixture {
 protected:
  int RowOf(TFrmDebug& v, int64_t id) {
    const QString text = QString::fromStdString(TFrmDebug::FullID(id));
    for (int r = 0; r < v.DatabaseGrid->rowCount(); ++r)
      if (v.DatabaseGrid->item(r, 0) && v.DatabaseGrid->item(r, 0)->text() == text) return r;
    return -1;
  }
};

TEST_F(NetlistDebug, IdentifierTexts) {
  // Serial 0x12, kind 0x5E (a wire), pin member 3, input pin 7.
  const int64_t id = (int64_t{0x12} << 36) | (int64_t{0x5E} << 20) | (int64_t{3} << 12) | 0x400 | 7;
  EXPECT_EQ(TFrmDebug::FullID(id), "012005E03407");
  EXPECT_EQ(TFrmDebug::ShortID(id), "0012-5E");
  EXPECT_EQ(TFrmDebug::MemberID(id), "0012-5E-03");
}

TEST_F(NetlistDebug, CountsClicksAndStaleRows) {
  Opzioni.NetListMenuItem = true;
  TDigitComp* a = Insert(Db(), kindAnd2, {70, 54});
  TDigitComp* b = Insert(Db(), kindAnd2, {70, 110});
  TDigitComp* sw = Insert(Db(), kindSwitch, {20, 30}, 0, "A");
  ASSERT_TRUE(a && b && sw);
  zelktest::Wire(Db(), {{40, 150}, {100, 150}});
  Form().Action("CircuitNetListDebug")->trigger();
  Pump();
  TFrmDebug* v = TFrmDebug::Of(Form());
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
  int32_t result = 0;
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
  EXPECT_EQ(TFrmDebug::Of(Form()), nullptr);
}

}  // namespace
