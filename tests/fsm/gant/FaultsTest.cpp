// Faults the windows guard against: failed saves, settings out of range,
// strange objects from files, oversized pictures, closing, loading damaged
// files, dropped files, recent files, paper dialog and printing.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <fstream>

#include "fsm/ui/PaperSetup.h"
#include "tests/common/WriteFaults.h"
#include "tests/fsm/gant/GantTestKit.h"

using namespace ganttest;

TEST(GantFaults, AFailedSaveKeepsTheChartAndRefusesTheClose) {
  TTestWindow w;
  testing_support::TTempDir dir;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  w.Trigger("ToolState");
  Click(w.View(), Px(120, 110));
  const auto bad = dir.path() / "missing" / "m.fsm";
  w.Rec->FileAnswers = {bad.string()};
  w.Trigger("FileSave");
  EXPECT_TRUE(w.Rec->Saw("Error writing file \"" + bad.string() + "\""));
  EXPECT_TRUE(w.Form().Modified());
  // Close: "Yes, save" fails again, so the chart stays.
  w.Rec->Answers = {platform::IDYES};
  w.Rec->FileAnswers = {bad.string()};
  w.Trigger("FileClose");
  EXPECT_NE(w.Form().ChartWindow(), nullptr);
  EXPECT_TRUE(w.Form().Modified());
  // "No" lets it go; the window is gone at once, without waiting for events.
  w.Rec->Answers = {platform::IDNO};
  w.Trigger("FileClose");
  EXPECT_EQ(w.Form().ChartWindow(), nullptr);
  EXPECT_EQ(w.Form().windowTitle().toStdString(), "Finite State Machine Simulator - [Unnamed]");
  EXPECT_FALSE(w.Form().Action("FileSaveAs")->isEnabled());
}

TEST(GantFaults, SettingsOutOfRangeAreClamped) {
  App();
  struct TCaseType {
    const char* zoom;
    const char* margin;
    const char* tab;
    int zoomWanted, marginWanted, tabWanted;
  };
  const TCaseType cases[] = {
      {"0", "-5", "-1", 1, 0, 0},
      {"40", "1000", "7", 9, 50, 2},
      {"abc", "6", "1", 4, 6, 1},  // a string keeps the default
  };
  for (const TCaseType& c : cases) {
    TTempSettings settings;
    {
      QSettings s(QString::fromStdString(settings.File().string()), QSettings::IniFormat);
      s.setValue("DefaultUser/m-Gnt/Setting/ZoomRatio", c.zoom);
      s.setValue("DefaultUser/m-Gnt/Setting/Margin", c.margin);
      s.setValue("DefaultUser/m-Gnt/Setting/InOut_TabIndex", c.tab);
    }
    TSettings o;
    ReadOptions("DefaultUser", o, {});
    EXPECT_EQ(o.ZoomRatio, c.zoomWanted) << c.zoom;
    EXPECT_EQ(o.Margin, c.marginWanted) << c.margin;
    EXPECT_EQ(o.InOut_TabIndex, c.tabWanted) << c.tab;
  }
  // A fresh user: the defaults.
  TTempSettings fresh;
  TSettings o;
  ReadOptions("DefaultUser", o, {});
  EXPECT_TRUE(o.ShowDrawGrid);
  EXPECT_EQ(o.PaperFormat, 1);
  EXPECT_EQ(o.Margin, 6);
  EXPECT_EQ(o.ZoomRatio, 4);
  EXPECT_TRUE(o.PageAsFoil);
  EXPECT_TRUE(o.Prop_Visible);
}

TEST(GantFaults, SettingsAndRecentFilesSurviveARestart) {
  App();
  TTempSettings settings;
  TSettings o;
  o.ZoomRatio = 7;
  o.ShowDrawGrid = false;
  o.LastPathUsed = "/tmp/x";
  SaveOptions("DefaultUser", o, {});
  TRecentFiles recent{};
  for (int k = 1; k <= 8; ++k) AddRecentFile(recent, "/f" + std::to_string(k) + ".fsm", false);
  AddRecentFile(recent, "/f4.fsm", false);  // entry 5 moves to the top
  EXPECT_EQ(recent[0], "/f4.fsm");
  EXPECT_EQ(recent[1], "/f8.fsm");
  EXPECT_EQ(recent[4], "/f5.fsm");
  EXPECT_EQ(recent[5], "/f3.fsm");
  AddRecentFile(recent, "/f4.fsm", true);  // the same file without own name is another entry
  EXPECT_EQ(recent[0], "+/f4.fsm");
  EXPECT_EQ(recent[1], "/f4.fsm");
  EXPECT_EQ(recent[7], "/f2.fsm");  // /f1 dropped
  SaveRecentFiles("DefaultUser", recent, {});
  TSettings back;
  ReadOptions("DefaultUser", back, {});
  EXPECT_EQ(back.ZoomRatio, 7);
  EXPECT_FALSE(back.ShowDrawGrid);
  EXPECT_EQ(back.LastPathUsed, "/tmp/x");
  TRecentFiles read{};
  ReadRecentFiles("DefaultUser", read, {});
  EXPECT_EQ(read, recent);
  bool noOwn = false;
  EXPECT_EQ(GetRecentFile(read, 0, noOwn), "/f4.fsm");
  EXPECT_TRUE(noOwn);
}

TEST(GantFaults, UnknownKindsAndFarCoordinatesAreSkipped) {
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  TChartModel& chart = w.Chart();
  TObjRecord& odd = chart.NewObject(200);  // a kind no version writes
  odd.X1 = odd.Y1 = 10;
  odd.X2 = odd.Y2 = 50;
  TObjRecord& far = chart.NewObject(BoxKind);
  far.X1 = INT32_MAX - 10;
  far.Y1 = INT32_MAX - 10;
  far.X2 = INT32_MAX;
  far.Y2 = INT32_MAX;
  TObjRecord& near = chart.NewObject(BoxKind);
  near.X1 = 100;
  near.Y1 = 100;
  near.X2 = 140;
  near.Y2 = 120;
  w.View().RenderBuffer();
  w.View().SelectAll();
  EXPECT_EQ(chart.Selection.size(), 2u);  // the two boxes, never the unknown kind
  w.Trigger("ToolSelection");
  Click(w.View(), Px(20, 20));  // over the odd object: nothing there
  EXPECT_TRUE(chart.Selection.empty());
  // The clipboard picture of everything would be enormous: refused with a message.
  w.Rec->Boxes.clear();
  w.Trigger("EditCopyBitMap");
  EXPECT_TRUE(w.Rec->Saw("TMSFDesigner.CopySelectionBitmapOnClipBoard"));
  // The near box alone is copied, 20 units around it.
  Click(w.View(), Px(120, 110));
  ASSERT_EQ(chart.Selection.size(), 1u);
  w.Rec->Boxes.clear();
  w.Trigger("EditCopyBitMap");
  EXPECT_TRUE(w.Rec->Boxes.empty());
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(81, 61));
}

TEST(GantFaults, DamagedFilesAndDrops) {
  TTestWindow w;
  testing_support::TTempDir dir;
  const auto damaged = dir.path() / "bad.FSM";
  std::ofstream(damaged, std::ios::binary) << "not a state machine";
  w.Form().DropFile(damaged.string());
  EXPECT_EQ(w.Form().ChartView(), nullptr);
  EXPECT_EQ(w.Form().windowTitle().toStdString(), "Finite State Machine Simulator - [Unnamed]");
  ASSERT_EQ(w.Rec->Boxes.size(), 1u);
  EXPECT_TRUE(w.Rec->Boxes[0].rfind("Error", 0) == 0) << w.Rec->Boxes[0];
  w.Rec->Boxes.clear();
  w.Form().DropFile((dir.path() / "notes.txt").string());  // other extensions do nothing
  EXPECT_TRUE(w.Rec->Boxes.empty());
}

TEST(GantFaults, PaperDialogAndPrintingToPdf) {
  TTestWindow w;
  testing_support::TTempDir dir;
  TPaperSetupDialog d(&w.Form());
  d.Initialise(3);
  EXPECT_EQ(d.Sizes->currentIndex(), 1);
  EXPECT_TRUE(d.Horizontal->isChecked());
  EXPECT_EQ(d.Result(), 3);
  d.Vertical->click();
  d.Sizes->setCurrentIndex(2);
  EXPECT_EQ(d.Result(), 4);
  d.Initialise(17);
  EXPECT_EQ(d.Result(), 2);

  NewChart(w, {"A"}, {"Z"}, {"X"});
  w.Trigger("ToolState");
  Click(w.View(), Px(120, 110));
  OnModal<TPaperSetupDialog>([](TPaperSetupDialog& p) {
    p.Sizes->setCurrentIndex(1);
    p.Horizontal->click();
    p.OkButton->click();
  });
  w.Trigger("FilePaperSetup");
  EXPECT_EQ(w.Chart().PaperCode, 129);

  const auto pdf = dir.path() / "chart.pdf";
  bool asked = false;
  w.Rec->PrintDialog = [&](QPrinter& p) {
    asked = true;
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  };
  w.Trigger("FilePrint");
  EXPECT_TRUE(asked);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::ifstream in(pdf, std::ios::binary);
  std::string head(4, '\0');
  in.read(head.data(), 4);
  EXPECT_EQ(head, "%PDF");
  // A grey-scale printer prints black on white; the window keeps its colours.
  const QColor lines = w.View().Colours()[6];
  w.Rec->PrintDialog = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setColorMode(QPrinter::GrayScale);
    p.setOutputFileName(QString::fromStdString((dir.path() / "grey.pdf").string()));
    return true;
  };
  w.Trigger("FilePrint");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "grey.pdf"));
  EXPECT_EQ(w.View().Colours()[6], lines);
  // A cancelled print dialog prints nothing.
  w.Rec->PrintDialog = nullptr;
  w.Trigger("FilePrint");
  EXPECT_TRUE(w.Rec->Boxes.empty());
}

// File > Print to a PDF over an older one: a fault on the way leaves the
// older file byte for byte and the user hears why; nothing else stays in
// the folder.  Without a fault the file is replaced.
TEST(GantFaults, PrintingToAFileKeepsTheOldFileUnderEveryFault) {
  using namespace testing_support;
  TTestWindow w;
  NewChart(w, {"A"}, {"Z"}, {"X"});
  w.Trigger("ToolState");
  Click(w.View(), Px(120, 110));
  TTempDir dir;
  const auto pdf = dir.path() / "chart.pdf";
  w.Rec->PrintDialog = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf.string()));
    return true;
  };
  const std::string old = "%PDF-1.4\n% the printout of last week\n%%EOF\n";
  for (const TWriteFault fault : kEveryWriteFault) {
    SCOPED_TRACE(WriteFaultName(fault));
    { std::ofstream(pdf, std::ios::binary) << old; }
    const auto entries = FolderEntries(dir.path());
    w.Rec->Boxes.clear();
    {
      TWriteFaultScope scope(fault, pdf);
      w.Trigger("FilePrint");
    }
    EXPECT_EQ(FileBytes(pdf), old);
    EXPECT_EQ(FolderEntries(dir.path()), entries);
    ASSERT_EQ(w.Rec->Boxes.size(), 1u);
    EXPECT_NE(w.Rec->Boxes[0].find(pdf.string()), std::string::npos) << w.Rec->Boxes[0];
    EXPECT_NE(w.Rec->Boxes[0].find(WriteFaultReason(fault)), std::string::npos) << w.Rec->Boxes[0];
  }
  w.Rec->Boxes.clear();
  w.Trigger("FilePrint");
  EXPECT_TRUE(w.Rec->Boxes.empty());
  const std::string printed = FileBytes(pdf);
  EXPECT_EQ(printed.rfind("%PDF", 0), 0u);
  EXPECT_GT(printed.size(), 4096u) << "the size limit must cut the printout";
}

TEST(GantFaults, ABusyProgramClosesOnlyWhenForced) {
  TTestWindow w;
  ASSERT_FALSE(w.Form().BeginBusy());  // a modal dialog holds the program
  EXPECT_FALSE(w.Form().close());
  // Busy commands do nothing meanwhile.
  w.Rec->FileDialogs = 0;
  w.Trigger("FileOpen");
  EXPECT_EQ(w.Rec->FileDialogs, 0);
  w.Rec->CtrlShift = true;
  EXPECT_TRUE(w.Form().close());
  EXPECT_FALSE(w.Form().BeginBusy());  // the close ended the busy state
  w.Form().EndBusy();
}

TEST(GantFaults, AnUncheckedChartOpensQuietlyAndReopensFromRecentFiles) {
  testing_support::TTempDir dir;
  const auto file = dir.path() / "codes.fsm";
  {
    // A lone box: the chart fails its check and is still saved.
    TMachineModel m;
    m.Signals.Inputs = {{"A"}};
    m.Signals.Outputs = {{"Z"}};
    m.Signals.StateVars = {{"X"}};
    TObjRecord& box = m.Chart.NewObject(BoxKind);
    box.X1 = 100;
    box.Y1 = 100;
    box.X2 = 140;
    box.Y2 = 120;
    box.Name = "a";
    m.Chart.AnalyzeChart();
    platform::THostServices& host = platform::NullHost();
    ASSERT_TRUE(m.WriteFile(file.string(), host));
  }
  TTestWindow w;
  w.Rec->FileAnswers = {file.string()};
  w.Trigger("FileOpen");
  ASSERT_NE(w.Form().ChartView(), nullptr);
  // The chart fails its check, so its table was stored invalid: it opens without a message.
  EXPECT_TRUE(w.Rec->Boxes.empty());
  EXPECT_FALSE(w.Form().Modified());
  EXPECT_EQ(w.Form().RecentFiles()[0], file.string());
  EXPECT_TRUE(w.Form().Action("FileMostRecent1")->isVisible());
  EXPECT_EQ(w.Form().Action("FileMostRecent1")->text().toStdString(), "&1  codes.fsm");
  EXPECT_FALSE(w.Form().Action("FileMostRecent2")->isVisible());
  // Reopening from the list: the save question first, then the same file.
  w.Rec->Answers = {platform::IDNO};
  w.Trigger("FileMostRecent1");
  ASSERT_NE(w.Form().ChartView(), nullptr);
  EXPECT_EQ(w.Form().CurrentFileName(), file.string());
  EXPECT_EQ(w.Chart().StateCount(), 1);
}
