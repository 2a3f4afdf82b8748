// The block property window: groups by selection, code buttons, name
// filter, the one reset state, the one tested input, orientation; and the
// save question of the main window's close.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include "fsm/ui/Properties.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

TEST(GantProperties, EditsGoStraightIntoTheSelectedObject) {
  TTestWindow w;
  NewChart(w, {"A", "B"}, {"Z"}, {"X", "Y", "V"});
  TChartView& v = w.View();
  w.Trigger("ToolState");
  Click(v, Px(120, 110));
  w.Trigger("ToolState");
  Click(v, Px(220, 110));
  w.Trigger("ToolDecision");
  Click(v, Px(320, 120));
  w.Trigger("ToolLine");
  Drag(v, Px(400, 400), Px(400, 460));
  TChartModel& chart = w.Chart();
  TObjRecord* s0 = chart.Objects()[0].get();
  TObjRecord* s1 = chart.Objects()[1].get();
  TObjRecord* d = chart.Objects()[2].get();
  TPropertiesWindow* p = w.Form().Properties();
  ASSERT_NE(p, nullptr);
  w.Trigger("ToolSelection");

  // A line, nothing, or two objects: nothing to edit.
  Click(v, Px(400, 430));
  EXPECT_TRUE(p->NothingGroup->isVisible());
  Click(v, Px(600, 600));
  EXPECT_TRUE(p->NothingGroup->isVisible());
  Drag(v, Px(80, 80), Px(260, 140));
  EXPECT_TRUE(p->NothingGroup->isVisible());

  // Code 5 with three variables shows 1 0 1; the second button makes it 7.
  Click(v, Px(600, 600));
  Click(v, Px(120, 110));
  s0->Code = 5;
  p->Refresh();
  ASSERT_TRUE(p->StateGroup->isVisible());
  EXPECT_EQ(p->CodeButtons[0]->text(), "1");
  EXPECT_EQ(p->CodeButtons[1]->text(), "0");
  EXPECT_EQ(p->CodeButtons[2]->text(), "1");
  EXPECT_FALSE(p->CodeButtons[3]->isVisible());
  w.Form().SetModified(false);
  QTest::mouseClick(p->CodeButtons[1], Qt::LeftButton);
  EXPECT_EQ(s0->Code, 7);
  EXPECT_TRUE(w.Form().Modified());
  // Two characters at most, letters and digits, lower case.
  p->EditStateName->clear();
  QTest::keyClicks(p->EditStateName, "S!9x");
  EXPECT_EQ(s0->Name, "s9");
  p->ResetCheckBox->click();
  EXPECT_EQ(s0->IsReset, 1);
  // Another state takes the reset: the first loses it.
  Click(v, Px(600, 600));
  Click(v, Px(220, 110));
  p->ResetCheckBox->click();
  EXPECT_EQ(s1->IsReset, 1);
  EXPECT_EQ(s0->IsReset, 0);

  // A decision tests exactly one input; its orientation buttons set the kind.
  Click(v, Px(600, 600));
  Click(v, Px(320, 120));
  ASSERT_TRUE(p->ConditionGroup->isVisible());
  p->InputCheckListBox->item(1)->setCheckState(Qt::Checked);
  EXPECT_EQ(d->InputName, "B");
  p->InputCheckListBox->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(d->InputName, "A");
  EXPECT_EQ(p->InputCheckListBox->item(1)->checkState(), Qt::Unchecked);
  p->InputCheckListBox->item(0)->setCheckState(Qt::Unchecked);  // unchecking the only one checks it again
  EXPECT_EQ(p->InputCheckListBox->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(d->InputName, "A");
  QTest::mouseClick(p->KindButtons[5], Qt::LeftButton);
  EXPECT_EQ(d->Kind, DiamondC10);
}

TEST(GantProperties, ClosingAskedToSaveCanBeCancelled) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  ASSERT_TRUE(w.Form().Modified());
  w.Rec->Answers = {platform::IDCANCEL};
  EXPECT_FALSE(w.Form().close());
  EXPECT_TRUE(w.Rec->Saw("Current file has been modified: would you save it?"));
  EXPECT_NE(w.Form().ChartView(), nullptr);
  w.Rec->Answers = {platform::IDNO};
  EXPECT_TRUE(w.Form().close());
  // The settings were written on the way out.
  TSettings back;
  ReadOptions("DefaultUser", back, {});
  EXPECT_EQ(back.Main_Width, w.Form().width());
}

TEST(GantProperties, ClosedByTheUserStaysClosedForTheNextChart) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  TPropertiesWindow* p = w.Form().Properties();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->isVisible());
  p->close();
  EXPECT_FALSE(w.Form().Options().Prop_Visible);
  w.Rec->Answers = {platform::IDNO};
  NewChart(w, {"A"}, {"Z"}, {"X"});
  EXPECT_FALSE(w.Form().Properties()->isVisible());
  w.Trigger("ViewProperties");  // the user asks for it again
  EXPECT_TRUE(w.Form().Properties()->isVisible());
  EXPECT_TRUE(w.Form().Options().Prop_Visible);
  // Hidden by the program when the chart closes: the setting stays.
  w.Rec->Answers = {platform::IDNO};
  w.Trigger("FileClose");
  EXPECT_FALSE(w.Form().Properties()->isVisible());
  EXPECT_TRUE(w.Form().Options().Prop_Visible);
}
