// The IN-OUT dialog: limits, duplicate names, renames carried into the
// chart, Cancel leaving the chart as it was.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "fsm/ui/InOutDialog.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

namespace {

void Type(TInOutDialog& d, int page, const char* text) {
  d.PageControl->setCurrentIndex(page);
  d.Pages[page].Edit->clear();
  QTest::keyClicks(d.Pages[page].Edit, QString::fromLatin1(text));
  QTest::mouseClick(d.Pages[page].Add, Qt::LeftButton);
}

void Rename(TInOutDialog& d, int page, int row, const char* text) {
  d.PageControl->setCurrentIndex(page);
  d.Pages[page].List->setCurrentRow(row);
  QTest::mouseClick(d.Pages[page].Rename, Qt::LeftButton);
  d.Pages[page].Edit->clear();
  QTest::keyClicks(d.Pages[page].Edit, QString::fromLatin1(text));
  QTest::mouseClick(d.Pages[page].Add, Qt::LeftButton);
}

}  // namespace

TEST(GantInOut, LimitsAndNames) {
  TTestWindow w;
  struct TSeenType {
    std::vector<std::string> inputs;
    std::string editAfterNinth;
  };
  auto seen = std::make_shared<TSeenType>();
  OnModal<TInOutDialog>([seen](TInOutDialog& d) {
    EXPECT_EQ(d.Pages[0].Names, std::vector<std::string>{"IN"});
    EXPECT_EQ(d.Pages[1].Names, std::vector<std::string>{"OUT"});
    EXPECT_EQ(d.Pages[2].Names, std::vector<std::string>{"X"});
    Type(d, 0, "a");  // typed in lower case, kept in upper case
    Type(d, 0, "A");  // a duplicate
    for (const char* n : {"B", "C", "D", "E", "F", "G"}) Type(d, 0, n);
    Type(d, 0, "H");  // the ninth
    seen->editAfterNinth = d.Pages[0].Edit->text().toStdString();
    Rename(d, 0, 2, "IN");  // onto another entry's name: refused, still renaming
    Type(d, 0, "x!y");      // the rename goes on; punctuation never arrives
    seen->inputs = d.Pages[0].Names;
    for (const char* n : {"Y", "Z", "W", "V", "U"}) Type(d, 2, n);
    Type(d, 2, "T");  // the seventh state variable
    d.PageControl->setCurrentIndex(1);
    d.Pages[1].List->setCurrentRow(0);
    QTest::mouseClick(d.Pages[1].Delete, Qt::LeftButton);
    QTest::mouseClick(d.OkButton, Qt::LeftButton);  // no output: refused
    EXPECT_TRUE(d.isVisible());
    d.reject();
  });
  w.Trigger("FileNew");
  EXPECT_EQ(w.Rec->Boxes, (std::vector<std::string>{
                              "This Input signal name is already used!",
                              "The maximum number of Inputs is 8 !",
                              "This Input signal name is already used!",
                              "The maximum number of state variables is 6 !",
                              "The minimum number of Outputs is 1 !",
                          }));
  EXPECT_EQ(seen->editAfterNinth, "");
  EXPECT_EQ(seen->inputs, (std::vector<std::string>{"IN", "A", "XY", "C", "D", "E", "F", "G"}));
  EXPECT_EQ(w.Form().ChartView(), nullptr);  // cancelled: no chart
}

TEST(GantInOut, RenamesReachTheChartAndCancelChangesNothing) {
  TTestWindow w;
  NewChart(w, {"A", "B"}, {"Z", "W"}, {"X", "Y", "V"});
  TChartModel& chart = w.Chart();
  w.Trigger("ToolState");
  Click(w.View(), Px(120, 110));
  w.Trigger("ToolDecision");
  Click(w.View(), Px(220, 120));
  TObjRecord* box = chart.Objects()[0].get();
  TObjRecord* decision = chart.Objects()[1].get();
  box->Outputs[0] = "Z";
  box->Outputs[1] = "W";
  box->Code = 6;
  decision->InputName = "B";
  const auto image = Image(w.Form());

  // Cancel after edits: byte for byte the same chart and lists.
  OnModal<TInOutDialog>([](TInOutDialog& d) {
    Rename(d, 1, 0, "Q");
    Type(d, 0, "C");
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
  });
  w.Trigger("EditInOutState");
  EXPECT_EQ(Image(w.Form()), image);

  // OK: the renamed output and input follow into the objects; a deleted
  // state variable cuts the codes; a deleted output vanishes.
  OnModal<TInOutDialog>([](TInOutDialog& d) {
    Rename(d, 1, 0, "Q");
    Rename(d, 0, 1, "K");
    d.PageControl->setCurrentIndex(2);
    d.Pages[2].List->setCurrentRow(0);
    QTest::mouseClick(d.Pages[2].Delete, Qt::LeftButton);
    d.Pages[1].List->setCurrentRow(1);
    QTest::mouseClick(d.Pages[1].Delete, Qt::LeftButton);
    QTest::mouseClick(d.OkButton, Qt::LeftButton);
  });
  w.Trigger("EditInOutState");
  EXPECT_EQ(box->Outputs[0], "Q");
  EXPECT_EQ(box->Outputs[1], "");
  EXPECT_EQ(decision->InputName, "K");
  EXPECT_EQ(box->Code, 2);
  ASSERT_EQ(w.Form().Model().Signals.Outputs.size(), 1u);
  EXPECT_EQ(w.Form().Model().Signals.Outputs[0].Name, "Q");
  EXPECT_TRUE(w.Form().Modified());

  // Deleting every input clears the tested input of every decision.
  OnModal<TInOutDialog>([](TInOutDialog& d) {
    for (int k = 0; k < 2; ++k) {
      d.Pages[0].List->setCurrentRow(0);
      QTest::mouseClick(d.Pages[0].Delete, Qt::LeftButton);
    }
    QTest::mouseClick(d.OkButton, Qt::LeftButton);
  });
  w.Trigger("EditInOutState");
  EXPECT_EQ(decision->InputName, "");
}
