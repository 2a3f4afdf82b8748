// The paper setup and configuration dialogs and the state-machine preview.

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>

#include "DialogTestKit.h"
#include "EditorTestKit.h"
#include "ZELKDialogPaper.h"

namespace {

using namespace editortest;
using dialogtest::Answer;

class PaperDialogs : public EditorFixture {};

TEST_F(PaperDialogs, PaperTooSmallForTheDrawingIsRefused) {
  // A wire 300 units long: A5 vertical holds 297 - 24 units.
  zelktest::Wire(Db(), {{0, 10}, {300, 10}});
  const int before = Db().GetPaperFormat();
  auto seen = std::make_shared<int>(0);
  bool stayedOpen = false;
  Answer<TPaperSetupDlg>(
      [&stayedOpen](TPaperSetupDlg& d) {
        d.SetPaper(0);  // A5 vertical
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        stayedOpen = d.isVisible();
        d.SetPaper(5);  // A3 horizontal
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
      },
      seen);
  Form().Action("FilePaperSetup")->trigger();
  Pump();
  EXPECT_EQ(*seen, 1);
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(Boxes().Saw("Paper size too little to contain all the drawing!"));
  EXPECT_NE(before, 5);
  EXPECT_EQ(Db().GetPaperFormat(), 5);
  EXPECT_EQ(Db().GetLastUndoKind(Db().UndoJournal()), ukPaperFormat);
}

TEST_F(PaperDialogs, PanelIndexesAndConfiguration) {
  TPaperSetupDlg d;
  for (int i = 0; i < 6; ++i) {
    d.SetPaper(i);
    EXPECT_EQ(d.GetPaper(), i);
  }
  d.SetPaper(9);
  EXPECT_EQ(d.Panel->SizeList->currentIndex(), -1);
  EXPECT_TRUE(d.Panel->Vertical->isChecked());
  EXPECT_EQ(d.GetPaper(), 2);
  d.SetDrawing({0, 0, 0, 0}, 12, 12);  // an empty drawing fits every paper
  d.SetPaper(0);
  EXPECT_TRUE(d.DrawingFits());

  TConfigSetupDlg c;
  c.LoadSetting(99);  // unknown code: A4 vertical
  EXPECT_EQ(c.Panel->GetPaper(), 2);
  c.LoadSetting(12);
  EXPECT_EQ(c.Panel->GetPaper(), 4);
  EXPECT_EQ(c.ChosenCode(), 12);
}

TEST_F(PaperDialogs, StateMachinePreview) {
  zelktest::TempSettings dir;
  const std::string bad = (dir.Folder() / "bad.fsm").string();
  std::ofstream(bad) << "not a state machine";
  const std::string good = (testing_support::DataDir() / "fsm" / "toggle.fsm").string();
  TPreviewFrame frame;
  frame.resize(200, 200);
  frame.SetFilename(bad);
  EXPECT_FALSE(frame.HasInterpreter());
  frame.grab();
  EXPECT_EQ(frame.LastPaintText(), "Preview");
  frame.SetFilename(good);
  ASSERT_TRUE(frame.HasInterpreter());
  EXPECT_EQ(frame.ComponentName(), "toggle");
  frame.grab();
  EXPECT_NE(frame.LastPaintText(), "Preview");
  // The same file in another case changes nothing.
  QString upper = QString::fromStdString(good).toUpper();
  frame.SetFilename(upper.toStdString());
  EXPECT_TRUE(frame.HasInterpreter());
  EXPECT_EQ(frame.ShownFile(), good);
  frame.SetFilename(bad);
  EXPECT_FALSE(frame.HasInterpreter());
}

}  // namespace
