// "Test on FPGA" as a user runs it from the circuit simulator's menu: the
// expert on each board, binding by list, by the board picture and by the
// schematic; a device already taken is refused; "none" deletes a binding,
// undo brings it back, redo deletes it again; Generate writes the VHDL and
// the CAD project and the launch dialog starts a fake CAD program, which
// records exactly one argument: the project path with its blanks; the
// closing questions.  Modal windows are answered by a polling timer, boxes
// by the window's recorder.  VHDL_SCREENS=<folder> keeps pictures (under
// xvfb-run with QT_QPA_PLATFORM=xcb).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "UVHDLBoardExport.h"
#include "VhdlTestKit.h"
#include "ZELKExportVHDLDialog.h"
#include "ZELKFPGABoardFrame.h"
#include "ZELKFPGADialogs.h"
#include <QTableWidget>
#include "ZELKFPGAExpert.h"
#include "ZelkCircuits.h"
#include "ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelktest;
namespace fs = std::filesystem;

void KeepScreen(QWidget& w, const QString& name) {
  const QByteArray folder = qgetenv("VHDL_SCREENS");
  if (folder.isEmpty()) return;
  w.grab().save(QString::fromUtf8(folder) + "/" + name);
}

void ClickRow(QListWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Moves a closed combo by Steps items with the keys, as a user does.
void Step(QComboBox* combo, int steps) {
  combo->setFocus();
  for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
}

bool WaitFor(const std::function<bool()>& done, int seconds = 120) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < until) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

class Expert : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ui::TOpenVHDLFolderDialog::FolderOpener() = [this](const QString& folder) {
      opened.push_back(folder.toStdString());
      return true;
    };
  }
  void TearDown() override {
    ui::TOpenVHDLFolderDialog::FolderOpener() = [](const QString&) { return false; };
    ui::TLaunchCadDialog::CadProgram() = QStringLiteral("quartus");
  }

  // Saves the demo circuit (with a hex display) in a folder with a blank and opens it.
  fs::path SaveAndOpen(TestWindow& w) {
    const fs::path folder = temp.path() / "my project";
    fs::create_directories(folder);
    TOComponenti db;
    BuildDemoCircuit(db);
    Insert(db, kindHex1, {60, 100}, 0, "H");
    const fs::path file = folder / "blink.pbs";
    EXPECT_TRUE(db.SaveToFile(file.string()));
    EXPECT_TRUE(w.Form().LoadCircuitFile(file.string(), false, false));
    return file;
  }

  // Triggers "Test on FPGA"; Script runs once on the expert, Launch on each launch dialog.
  void Run(TestWindow& w, const std::function<void(ui::TTestOnFPGAExpertDlg&)>& script,
           const std::function<void(ui::TLaunchCadDialog&)>& launch = {}) {
    // Two timers: a timer does not fire again while its own handler runs,
    // and the launch dialog opens while the script runs.
    QTimer poll, launchPoll;
    poll.setInterval(10);
    launchPoll.setInterval(10);
    bool ran = false;
    QObject::connect(&launchPoll, &QTimer::timeout, [&] {
      if (auto* l = dynamic_cast<ui::TLaunchCadDialog*>(QApplication::activeModalWidget())) {
        if (launch) launch(*l);
        if (l->isVisible()) l->reject();
      }
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (auto* e = dynamic_cast<ui::TTestOnFPGAExpertDlg*>(QApplication::activeModalWidget()); e && !ran) {
        ran = true;
        script(*e);
      }
    });
    poll.start();
    launchPoll.start();
    w.Form().Action("FileTestOnFpga")->trigger();
    poll.stop();
    launchPoll.stop();
    EXPECT_TRUE(ran);
  }

  testing_support::TempDir temp;
  std::vector<std::string> opened;
};

TEST_F(Expert, BindRefuseUndoRedoGenerateAndLaunch) {
  TempSettings settings;
  TestWindow w;
  SaveAndOpen(w);
  // The fake CAD program writes its argument count and arguments.
  const fs::path record = temp.path() / "arguments.txt";
  const fs::path fake = temp.path() / "fake cad";
  std::ofstream(fake) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record.string() << "'\n";
  fs::permissions(fake, fs::perms::owner_all);
  ui::TLaunchCadDialog::CadProgram() = QString::fromStdString(fake.string());
  w.Boxes->Answers = {platform::IDYES};

  bool launched = false;
  Run(
      w,
      [&](ui::TTestOnFPGAExpertDlg& e) {
        EXPECT_EQ(e.windowTitle(), "Test On FPGA (Project: \"blink.pbs\")");
        EXPECT_EQ(e.BoardFrame()->objectName(), "FrameFPGA_Void");
        EXPECT_FALSE(e.ButtonGenerate()->isEnabled());
        KeepScreen(e, "fpga-expert-none.png");
        // Each board in turn, DE2 last; the folder is not made before Generate.
        for (int item : {1, 3, 2}) {
          Step(e.ComboBoxFPGABoard(), item - e.ComboBoxFPGABoard()->currentIndex());
          ASSERT_EQ(e.ComboBoxFPGABoard()->currentIndex(), item);
          ASSERT_NE(e.BoardFrame()->Board(), nullptr);
          KeepScreen(e, QStringLiteral("fpga-expert-%1.png").arg(QString::fromStdString(e.BoardFrame()->Board()->Name)));
        }
        EXPECT_FALSE(fs::exists(e.Model().VHDLFolder));
        EXPECT_FALSE(e.BtnOpenFolder()->isEnabled());
        ui::TFPGABoardFrame* f = e.BoardFrame();
        QListWidget* list = e.ListBoxInputOutput();
        ASSERT_GE(list->count(), 4);
        // A on Sw[00] by its list.
        ClickRow(list, 0);
        QComboBox* switches = f->Combo(dgSlideSwitch);
        ASSERT_TRUE(switches->isEnabled());
        Step(switches, 1);
        EXPECT_EQ(e.Editor()->CurrentBinding().Index, 1);
        // B may not take it: refused, the combo shows none again.
        ClickRow(list, 1);
        Step(switches, 1);
        EXPECT_EQ(switches->currentIndex(), 0);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, dgNone);
        // B on Sw[01] by clicking the switch on the board picture.
        QTest::mouseClick(f->findChild<QToolButton*>("SButEnlargeView"), Qt::LeftButton);
        ui::TFPGABoardPicture* picture = f->Picture();
        ASSERT_TRUE(picture->Enlarged());
        const TDeviceRect sw1 = f->Board()->SwitchRects[1];
        QTest::mouseClick(picture, Qt::LeftButton, {},
                          picture->ToWidget(sw1.Left + sw1.Width / 2, sw1.Top + sw1.Height / 2));
        EXPECT_EQ(e.Editor()->CurrentBinding().Index, 2);
        EXPECT_EQ(switches->currentIndex(), 2);
        // "none" for A deletes its binding; undo puts it back, redo deletes it again.
        ClickRow(list, 0);
        Step(switches, -1);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, dgNone);
        QTest::mouseClick(f->UndoButton(), Qt::LeftButton);
        EXPECT_EQ(e.Editor()->CurrentBinding().Index, 1);
        EXPECT_EQ(switches->currentIndex(), 1);
        QTest::mouseClick(f->RedoButton(), Qt::LeftButton);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, dgNone);
        QTest::mouseClick(f->UndoButton(), Qt::LeftButton);
        // Y on a red LED, from the outputs tab.
        QTabBar* tabs = e.TabControlInOuts();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(e.Editor()->Selection().Tab, 1);
        int y = -1;
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text() == "Y") y = i;
        ASSERT_GE(y, 0);
        ClickRow(list, y);
        EXPECT_FALSE(switches->isEnabled());
        Step(f->Combo(dgRedLed), 1);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, dgRedLed);
        // The hex display offers only the hex list.
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text() == "H") ClickRow(list, i);
        EXPECT_TRUE(f->Combo(dgHexDecoded)->isEnabled());
        EXPECT_FALSE(f->Combo(dgRedLed)->isEnabled());
        Step(f->Combo(dgHexDecoded), 1);
        KeepScreen(e, "fpga-expert-bound.png");
        // The summary from both sides.
        QTest::mouseClick(e.ButtonSummary(), Qt::LeftButton);
        ui::TFPGASummaryForm* summary = e.SummaryForm();
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->Grid()->item(1, 0)->text(), "A");
        EXPECT_EQ(summary->Grid()->item(1, 2)->text(), "Switch: Sw[00]");
        KeepScreen(*summary, "fpga-summary-molvo-view.png");
        QTabBar* views = summary->TabControlView();
        QTest::mouseClick(views, Qt::LeftButton, {}, views->tabRect(1).center());
        EXPECT_EQ(summary->View(), 1);
        EXPECT_EQ(summary->Grid()->item(1, 0)->text(), " Sw[00]");
        EXPECT_EQ(summary->Grid()->item(1, 2)->text(), "A");
        KeepScreen(*summary, "fpga-summary-board-view.png");
        // The project page stays closed until generated.
        EXPECT_FALSE(e.PageControl()->isTabEnabled(1));
        QTest::mouseClick(e.ButtonGenerate(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return e.Generated(); })) << "no launch";
        EXPECT_TRUE(fs::exists(fs::path(e.Model().VHDLFolder) / "blink.qsf"));
        EXPECT_EQ(e.ButtonGenerate()->text(), "Modify Assignment");
        EXPECT_TRUE(e.ButtonTestOnFPGA()->isEnabled());
        KeepScreen(e, "fpga-expert-project.png");
        QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
      },
      [&](ui::TLaunchCadDialog& l) {
        launched = true;
        EXPECT_EQ(l.windowTitle(), "Ready to Test on FPGA! (Project \"blink\")");
        EXPECT_FALSE(l.LabelBackupMessage()->isVisible());
        EXPECT_EQ(l.BitBtnLaunchCad()->text(), "Launch Quartus\u00AE II Software");
        KeepScreen(l, "fpga-launch-dialog.png");
        QTest::mouseClick(l.BitBtnLaunchCad(), Qt::LeftButton);
      });
  ASSERT_TRUE(launched);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(record) && fs::file_size(record) > 0; }, 20));
  std::ifstream in(record);
  std::string count, argument;
  std::getline(in, count);
  std::getline(in, argument);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, (temp.path() / "my project" / "blink_AlteraDE2" / "blink.qpf").string());
  // Kept on closing: the board and the bindings are the circuit's now.
  EXPECT_TRUE(w.Boxes->Saw("\"blink\": FPGA Board Choice and FPGA Board Connections modified!\r\n"
                           "     Would you maintain the changes?"));
  EXPECT_EQ(w.Db().FPGABoard, 3);
  size_t stored = 0;
  TObjectIterator it;
  w.Db().FirstObject(it, icComponents, ifAll);
  TDigitComp* o = nullptr;
  while (w.Db().NextObject(it, o))
    if (o) stored += o->PinAssignments.size();
  EXPECT_EQ(stored, 4u);
}

TEST_F(Expert, ClosingQuestionsAndTheOpenFolderTarget) {
  TempSettings settings;
  TestWindow w;
  SaveAndOpen(w);
  // Only the board: "FPGA Board Choice"; Cancel keeps the window, No drops the choice.
  w.Boxes->Answers = {platform::IDCANCEL, platform::IDNO};
  Run(w, [&](ui::TTestOnFPGAExpertDlg& e) {
    Step(e.ComboBoxFPGABoard(), 1);
    QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
    EXPECT_TRUE(e.isVisible());
    QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
  });
  EXPECT_TRUE(w.Boxes->Saw("\"blink\": FPGA Board Choice modified!"));
  EXPECT_EQ(w.Boxes->Boxes.size(), 2u);
  EXPECT_EQ(w.Db().FPGABoard, 0);

  // The launch dialog's folder button opens the plain folder, no quotes; Close launches nothing.
  platform::THostServices host;
  int launches = 0;
  ui::TLaunchCadDialog::Launcher() = [&launches](const QString&, const QStringList&) { return ++launches > 0; };
  const std::string folder = (temp.path() / "my project" / "blink_AlteraDE2").string();
  for (bool openFolder : {true, false}) {
    ui::TLaunchCadDialog dialog(host);
    dialog.Setup(false, "DE2", folder + "/blink.qpf", "Launch Quartus\u00AE II Software", folder, "blink.qpf",
                 (temp.path() / "my project").string(), "blink");
    QTest::mouseClick(openFolder ? dialog.BitBtnOpenFolder() : dialog.ButtonClose(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), openFolder ? QDialog::Accepted : QDialog::Rejected);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{folder}));
  EXPECT_EQ(launches, 0);
  ui::TLaunchCadDialog::Launcher() = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
}

}  // namespace
