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
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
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

#include "circuit/vhdl/VHDLBoardExport.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/vhdl/ui/FPGABoardFrame.h"
#include "circuit/vhdl/ui/FPGADialogs.h"
#include <QTableWidget>
#include "circuit/vhdl/ui/FPGAExpert.h"
#include "circuit/settings/Settings.h"
#include "tests/circuit/editor/ZelkCircuits.h"
#include "tests/circuit/editor/ZelkTestKit.h"
#include "tests/common/OtherScreen.h"
#include "suite/ui/ScreenPlace.h"

namespace {

using namespace zelk;
using namespace zelktest;
namespace fs = std::filesystem;

void KeepScreen(QWidget& w, const QString& name) {
  const QByteArray folder = qgetenv("VHDL_SCREENS");
  if (folder.isEmpty()) return;
  w.grab().save(QString::fromUtf8(folder) + "/" + name);
}

// Window plus a popup lying over it, as the screen shows them.
void KeepScreenWithPopup(QWidget& w, QWidget* popup, const QString& name) {
  const QByteArray folder = qgetenv("VHDL_SCREENS");
  if (folder.isEmpty()) return;
  QPixmap picture = w.grab();
  if (popup && popup->isVisible()) {
    QPainter p(&picture);
    p.drawPixmap(w.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
  }
  picture.save(QString::fromUtf8(folder) + "/" + name);
}

int RowOf(QListWidget* list, const QString& text) {
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == text) return i;
  return -1;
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
  fs::path SaveAndOpen(TTestWindow& w) {
    const fs::path folder = temp.path() / "my project";
    fs::create_directories(folder);
    TCircuitDatabase db;
    BuildDemoCircuit(db);
    Insert(db, kindHex1, {60, 100}, 0, "H");
    const fs::path file = folder / "blink.pbs";
    EXPECT_TRUE(db.SaveToFile(file.string()));
    EXPECT_TRUE(w.Form().ShowDocumentOutcome(w.Form().Documents().Load(file.string(), {})));
    return file;
  }

  // Triggers "Test on FPGA"; Script runs once on the expert, Launch on each launch dialog.
  void Run(TTestWindow& w, const std::function<void(ui::TFPGAExpertDialog&)>& script,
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
      if (auto* e = dynamic_cast<ui::TFPGAExpertDialog*>(QApplication::activeModalWidget()); e && !ran) {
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

  // The demo circuit's expert on the DE2; Script runs there, then Close (the board is not kept).
  void OnDE2(const std::function<void(TTestWindow&, ui::TFPGAExpertDialog&)>& script) {
    TTempSettings settings;
    TTestWindow w;
    SaveAndOpen(w);
    w.Boxes->Answers = {platform::IDNO};
    Run(w, [&](ui::TFPGAExpertDialog& e) {
      Step(e.ComboBoxFPGABoard(), 2);
      ASSERT_NE(e.BoardFrame()->Board(), nullptr);
      script(w, e);
      QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
    });
  }

  testing_support::TTempDir temp;
  std::vector<std::string> opened;
};

TEST_F(Expert, BindRefuseUndoRedoGenerateAndLaunch) {
  TTempSettings settings;
  TTestWindow w;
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
      [&](ui::TFPGAExpertDialog& e) {
        EXPECT_EQ(e.windowTitle(), "Test On FPGA (Project: \"blink.pbs\")");
        EXPECT_EQ(e.BoardFrame()->objectName(), "FrameFPGA_Void");
        EXPECT_FALSE(e.ButtonGenerate()->isEnabled());
        KeepScreen(e, "fpga-expert-none.png");
        // Each board in turn, DE2 last; the folder is not made before Generate.
        for (int item : {1, 3, 2}) {
          Step(e.ComboBoxFPGABoard(), item - e.ComboBoxFPGABoard()->currentIndex());
          ASSERT_EQ(e.ComboBoxFPGABoard()->currentIndex(), item);
          ASSERT_NE(e.BoardFrame()->Board(), nullptr);
          KeepScreen(e,
                     QStringLiteral("fpga-expert-%1.png").arg(QString::fromStdString(e.BoardFrame()->Board()->Name)));
        }
        EXPECT_FALSE(fs::exists(e.Model().GetVHDLFolder()));
        EXPECT_FALSE(e.BtnOpenFolder()->isEnabled());
        ui::TFPGABoardFrame* f = e.BoardFrame();
        QListWidget* list = e.ListBoxInputOutput();
        ASSERT_GE(list->count(), 4);
        // A on Sw[00] by its list.
        ClickRow(list, 0);
        QComboBox* switches = f->Combo(TDeviceGroup::SlideSwitch);
        ASSERT_TRUE(switches->isEnabled());
        Step(switches, 1);
        EXPECT_EQ(e.Editor()->CurrentBinding().Index, 1);
        // B may not take it: refused, the combo shows none again.
        ClickRow(list, 1);
        Step(switches, 1);
        EXPECT_EQ(switches->currentIndex(), 0);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, TDeviceGroup::None);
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
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, TDeviceGroup::None);
        QTest::mouseClick(f->UndoButton(), Qt::LeftButton);
        EXPECT_EQ(e.Editor()->CurrentBinding().Index, 1);
        EXPECT_EQ(switches->currentIndex(), 1);
        QTest::mouseClick(f->RedoButton(), Qt::LeftButton);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, TDeviceGroup::None);
        QTest::mouseClick(f->UndoButton(), Qt::LeftButton);
        // Y on a red LED, from the outputs tab.
        QTabBar* tabs = e.TabControlInOuts();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_EQ(e.Editor()->Selection().Tab, TIoSide::Outputs);
        int y = -1;
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text() == "Y") y = i;
        ASSERT_GE(y, 0);
        ClickRow(list, y);
        EXPECT_FALSE(switches->isEnabled());
        Step(f->Combo(TDeviceGroup::RedLed), 1);
        EXPECT_EQ(e.Editor()->CurrentBinding().Group, TDeviceGroup::RedLed);
        // The hex display offers only the hex list.
        for (int i = 0; i < list->count(); ++i)
          if (list->item(i)->text() == "H") ClickRow(list, i);
        EXPECT_TRUE(f->Combo(TDeviceGroup::HexDecoded)->isEnabled());
        EXPECT_FALSE(f->Combo(TDeviceGroup::RedLed)->isEnabled());
        Step(f->Combo(TDeviceGroup::HexDecoded), 1);
        KeepScreen(e, "fpga-expert-bound.png");
        // The summary from both sides.
        QTest::mouseClick(e.ButtonSummary(), Qt::LeftButton);
        ui::TFPGASummaryDialog* summary = e.SummaryForm();
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(summary->Grid()->item(1, 0)->text(), "A");
        EXPECT_EQ(summary->Grid()->item(1, 2)->text(), "Switch: Sw[00]");
        KeepScreen(*summary, "fpga-summary-molvo-view.png");
        QTabBar* views = summary->TabControlView();
        QTest::mouseClick(views, Qt::LeftButton, {}, views->tabRect(1).center());
        EXPECT_EQ(summary->View(), ui::TSummaryView::Board);
        EXPECT_EQ(summary->Grid()->item(1, 0)->text(), " Sw[00]");
        EXPECT_EQ(summary->Grid()->item(1, 2)->text(), "A");
        KeepScreen(*summary, "fpga-summary-board-view.png");
        // The project page stays closed until generated.
        EXPECT_FALSE(e.PageControl()->isTabEnabled(1));
        QTest::mouseClick(e.ButtonGenerate(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return e.Generated(); })) << "no launch";
        EXPECT_TRUE(fs::exists(fs::path(e.Model().GetVHDLFolder()) / "blink.qsf"));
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
  EXPECT_TRUE(
      w.Boxes->Saw("\"blink\": FPGA Board Choice and FPGA Board Connections modified!\r\n"
                   "     Would you maintain the changes?"));
  EXPECT_EQ(w.Db().FPGABoard, 3);
  size_t stored = 0;
  TObjectIterator it;
  w.Db().FirstObject(it, TIterCategory::Components, TIterFilter::All);
  TDigitComp* o = nullptr;
  while (w.Db().NextObject(it, o))
    if (o) stored += o->PinAssignments.size();
  EXPECT_EQ(stored, 4u);
}

TEST_F(Expert, ClosingQuestionsAndTheOpenFolderTarget) {
  TTempSettings settings;
  TTestWindow w;
  SaveAndOpen(w);
  // Only the board: "FPGA Board Choice"; Cancel keeps the window, No drops the choice.
  w.Boxes->Answers = {platform::IDCANCEL, platform::IDNO};
  Run(w, [&](ui::TFPGAExpertDialog& e) {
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
    ui::TLaunchCadDialog dialog(host, w.Form().Settings());
    dialog.Setup({false, "DE2", folder + "/blink.qpf", "Launch Quartus\u00AE II Software", folder, "blink.qpf",
                  (temp.path() / "my project").string(), "blink"});
    QTest::mouseClick(openFolder ? dialog.BitBtnOpenFolder() : dialog.ButtonClose(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), openFolder ? QDialog::Accepted : QDialog::Rejected);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{folder}));
  EXPECT_EQ(launches, 0);
  ui::TLaunchCadDialog::Launcher() = [](const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
  };
}

// Devices held by other inputs are struck out, the one on show is grey, and
// the device under the mouse in a dropped list is marked yellow on the board
// picture until the list closes.
TEST_F(Expert, TakenDevicesStruckOutAndTheHoverMarker) {
  OnDE2([&](TTestWindow&, ui::TFPGAExpertDialog& e) {
    ui::TFPGABoardFrame* f = e.BoardFrame();
    QListWidget* list = e.ListBoxInputOutput();
    QComboBox* switches = f->Combo(TDeviceGroup::SlideSwitch);
    ClickRow(list, RowOf(list, "A"));
    Step(switches, 1);
    // B chooses Sw[01] in the dropped list, past A's switch.
    ClickRow(list, RowOf(list, "B"));
    switches->showPopup();
    for (int i = 0; i < 2; ++i) QTest::keyClick(switches->view(), Qt::Key_Down);
    QTest::keyClick(switches->view(), Qt::Key_Return);
    ASSERT_EQ(e.Editor()->CurrentBinding().Index, 2);
    // Sw[00] is A's: struck out; Sw[01] is B's own: grey; Sw[02] free.
    EXPECT_EQ(f->ItemState(TBoardControl::Device, TDeviceGroup::SlideSwitch, 1), ui::TItemState::Taken);
    EXPECT_EQ(f->ItemState(TBoardControl::Device, TDeviceGroup::SlideSwitch, 2), ui::TItemState::Current);
    EXPECT_EQ(f->ItemState(TBoardControl::Device, TDeviceGroup::SlideSwitch, 3), ui::TItemState::Free);
    // The clock's slow-mode switch list knows A's switch too.
    EXPECT_EQ(f->ItemState(TBoardControl::ClockSwitch, TDeviceGroup::Clock, 1), ui::TItemState::Taken);
    // Drawn so: the held item on grey, the taken one in grey text on white.
    QAbstractItemView* view = switches->view();
    const auto drawn = [&](int row) {
      QImage image(200, 16, QImage::Format_RGB32);
      image.fill(Qt::magenta);
      QPainter p(&image);
      QStyleOptionViewItem option;
      option.initFrom(view);
      option.rect = QRect(0, 0, 200, 16);
      view->itemDelegate()->paint(&p, option, switches->model()->index(row, 0));
      return image;
    };
    EXPECT_EQ(drawn(2).pixelColor(1, 1), QColor(128, 128, 128));
    EXPECT_EQ(drawn(1).pixelColor(1, 1), view->palette().color(QPalette::Base));
    QImage taken = drawn(1), free = drawn(3);
    // The struck-out text has a line through its middle that free text lacks.
    const auto longestRun = [](const QImage& im) {
      int best = 0;
      for (int y = 0; y < im.height(); ++y) {
        int run = 0;
        for (int x = 0; x < im.width(); ++x) {
          run = im.pixelColor(x, y) != im.pixelColor(199, y) ? run + 1 : 0;
          best = std::max(best, run);
        }
      }
      return best;
    };
    EXPECT_GT(longestRun(taken), longestRun(free) + 10);

    // The list dropped down: the highlighted device is marked yellow.
    ui::TFPGABoardPicture* picture = f->Picture();
    EXPECT_TRUE(picture->Confirmed());
    EXPECT_EQ(picture->Markers(), (std::vector<TDeviceRect>{f->Board()->SwitchRects[1]}));
    switches->showPopup();
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_FALSE(picture->Confirmed());
    EXPECT_EQ(picture->Markers(), (std::vector<TDeviceRect>{f->Board()->SwitchRects[3]}));
    KeepScreenWithPopup(e, view->window(), "fpga-expert-taken-and-hover.png");
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(picture->Confirmed());
    EXPECT_EQ(picture->Markers(), (std::vector<TDeviceRect>{f->Board()->SwitchRects[1]}));
  });
}

// A keyboard user moves through the lists with the keys alone: the row
// made current is the one the binding panel and the board picture show,
// and the one a device chosen next binds (inputs, outputs and bits alike).
TEST_F(Expert, KeysMoveTheBindingPanelAndThePictureWithTheCurrentRow) {
  OnDE2([&](TTestWindow&, ui::TFPGAExpertDialog& e) {
    ui::TFPGABoardFrame* f = e.BoardFrame();
    QListWidget* list = e.ListBoxInputOutput();
    QComboBox* switches = f->Combo(TDeviceGroup::SlideSwitch);
    const std::vector<TDeviceRect>& switchRects = f->Board()->SwitchRects;
    // The inputs in order A, B, C, ...; A on Sw[02], B on Sw[00], by clicks.
    ASSERT_EQ(RowOf(list, "A"), 0);
    ASSERT_EQ(RowOf(list, "B"), 1);
    ASSERT_EQ(RowOf(list, "C"), 2);
    ClickRow(list, RowOf(list, "A"));
    Step(switches, 3);
    ClickRow(list, RowOf(list, "B"));
    Step(switches, 1);
    ASSERT_EQ(e.Editor()->CurrentBinding().Index, 1);
    // What the expert shows must be the row drawn current.
    const auto follows = [&](const char* name, int device) {
      SCOPED_TRACE(name);
      ASSERT_GE(list->currentRow(), 0);
      EXPECT_EQ(list->currentItem()->text().toStdString(), name);
      EXPECT_EQ(e.Editor()->Selection().Item, list->currentRow());
      ASSERT_NE(e.Editor()->CurrentItem(), nullptr);
      EXPECT_EQ(e.Editor()->CurrentItem()->Name, name);
      if (device < 0) return;
      EXPECT_EQ(switches->currentIndex(), device);
      EXPECT_EQ(f->Picture()->Markers(), device > 0
                                             ? std::vector<TDeviceRect>{switchRects[static_cast<size_t>(device - 1)]}
                                             : std::vector<TDeviceRect>{});
    };
    struct TKeyCase {
      Qt::Key key;
      const char* name;
      int device;  // the switch list's item on show, -1 not a switch
    };
    const TKeyCase keys[] = {{Qt::Key_Up, "A", 3},   {Qt::Key_Down, "B", 1}, {Qt::Key_End, nullptr, -1},
                             {Qt::Key_Home, "A", 3}, {Qt::Key_Down, "B", 1}, {Qt::Key_Down, "C", 0}};
    list->setFocus();
    for (const TKeyCase& k : keys) {
      QTest::keyClick(list, k.key);
      follows(k.name ? k.name : list->item(list->count() - 1)->text().toStdString().c_str(), k.device);
    }
    // The device chosen now binds C, the row the user sees; A and B keep theirs.
    switches->showPopup();
    for (int i = 0; i < 5; ++i) QTest::keyClick(switches->view(), Qt::Key_Down);
    QTest::keyClick(switches->view(), Qt::Key_Return);
    EXPECT_EQ(e.Editor()->CurrentItem()->Name, "C");
    EXPECT_EQ(e.Editor()->CurrentBinding().Index, 5);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    follows("B", 1);
    QTest::keyClick(list, Qt::Key_Up);
    follows("A", 3);

    // The bits of a bus input: the pin list's keys choose the bit on show.
    QTest::keyClick(list, Qt::Key_End);
    const int data = RowOf(list, "Data");
    ASSERT_GE(data, 0);
    list->setCurrentRow(data);
    ClickRow(list, data);
    QListWidget* pins = e.ListBoxPinNum();
    ASSERT_TRUE(pins->isVisible());
    ClickRow(pins, 0);
    pins->setFocus();
    QTest::keyClick(pins, Qt::Key_Down);
    QTest::keyClick(pins, Qt::Key_Down);
    EXPECT_EQ(pins->currentRow(), 2);
    EXPECT_EQ(e.Editor()->Selection().Bit, 2);
    switches->showPopup();
    for (int i = 0; i < 7; ++i) QTest::keyClick(switches->view(), Qt::Key_Down);
    QTest::keyClick(switches->view(), Qt::Key_Return);
    EXPECT_EQ(e.Editor()->CurrentBinding().Bit, 2);
    EXPECT_EQ(e.Editor()->CurrentBinding().Index, 7);
    EXPECT_EQ(f->Picture()->Markers(), std::vector<TDeviceRect>{switchRects[6]});

    // The outputs by the tab bar's keys, then their list's.
    QTabBar* tabs = e.TabControlInOuts();
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(e.Editor()->Selection().Tab, TIoSide::Outputs);
    list->setFocus();
    const int h = RowOf(list, "H");
    ASSERT_GE(h, 1);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < h; ++i) QTest::keyClick(list, Qt::Key_Down);
    follows("H", -1);
    EXPECT_TRUE(f->Combo(TDeviceGroup::HexDecoded)->isEnabled());
    EXPECT_FALSE(f->Combo(TDeviceGroup::RedLed)->isEnabled());
    QTest::keyClick(list, Qt::Key_Home);
    follows(list->item(0)->text().toStdString().c_str(), -1);
    EXPECT_FALSE(f->Combo(TDeviceGroup::HexDecoded)->isEnabled());
  });
}

// At its smallest the expert still reads " Select an Input/Output
// Element..." whole: the line wraps on the narrow list side.
TEST_F(Expert, SelectLineReadsWholeAtTheMinimumSize) {
  OnDE2([](TTestWindow&, ui::TFPGAExpertDialog& e) {
    e.resize(e.minimumSize());
    QApplication::processEvents();
    ASSERT_EQ(e.size(), QSize(700, 550));
    auto* label = e.findChild<QLabel*>(QStringLiteral("LabelSelectElement"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->isVisible());
    const QRect room = label->contentsRect();
    const QFontMetrics m(label->font());
    const QRect needed = m.boundingRect(room, Qt::TextWordWrap | int(label->alignment()), label->text());
    EXPECT_LE(needed.width(), room.width()) << label->text().toStdString();
    EXPECT_LE(needed.height(), room.height()) << "cut at the bottom";
    if (!label->wordWrap()) {
      EXPECT_LE(m.horizontalAdvance(label->text()), room.width()) << "cut on the right";
    }
    KeepScreen(e, "fpga-expert-minimum.png");
  });
}

// The board picture: a double click zooms in at the point, a drag pans
// (not below 3 pixels), the right button's menu offers only the other size.
TEST(BoardPicture, DoubleClickZoomDragAndItsMenu) {
  App();
  const TBoardTables& de2 = *BoardTablesOf(3);
  ui::TFPGABoardFrame frame(&de2);
  frame.resize(560, 640);
  frame.show();
  frame.SetBoardImageHeight(300);
  QApplication::processEvents();
  ui::TFPGABoardPicture* picture = frame.Picture();
  auto* area = frame.findChild<QScrollArea*>("ScrollBoxBoardImage");
  ASSERT_NE(area, nullptr);
  EXPECT_NEAR(frame.BoardImageHeight(), 300, 2);
  ASSERT_FALSE(picture->Enlarged());
  const QPoint at(150, 120);
  QTest::mouseDClick(picture, Qt::LeftButton, {}, at);
  ASSERT_TRUE(picture->Enlarged());
  // The clicked point of the small picture is in the middle of the large one's view.
  const int x = de2.MapLeft + at.x() * (de2.MapRight - de2.MapLeft) / de2.SmallWidth;
  const int y = de2.MapTop + at.y() * (de2.MapBottom - de2.MapTop) / de2.SmallHeight;
  QScrollBar* h = area->horizontalScrollBar();
  QScrollBar* v = area->verticalScrollBar();
  EXPECT_EQ(h->value(), std::clamp(x - area->viewport()->width() / 2, 0, h->maximum()));
  EXPECT_EQ(v->value(), std::clamp(y - area->viewport()->height() / 2, 0, v->maximum()));
  ASSERT_GT(h->value(), 40);
  ASSERT_GT(v->value(), 30);
  EXPECT_FALSE(frame.findChild<QToolButton*>("SButEnlargeView")->isEnabled());
  EXPECT_TRUE(frame.findChild<QToolButton*>("SButReduceView")->isEnabled());

  // A drag: two pixels do nothing, more and the picture follows the mouse.
  const int h0 = h->value(), v0 = v->value();
  QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(h0 + 100, v0 + 100));
  QTest::mouseMove(picture, QPoint(h0 + 102, v0 + 98));
  EXPECT_EQ(h->value(), h0);
  EXPECT_EQ(v->value(), v0);
  QTest::mouseMove(picture, QPoint(h0 + 140, v0 + 130));
  EXPECT_EQ(h->value(), h0 - 40);
  EXPECT_EQ(v->value(), v0 - 30);
  // Released where the mouse stayed: the anchor is under it again.
  QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(h0 + 100, v0 + 100));
  EXPECT_EQ(h->value(), h0 - 40);

  // The right button: the menu with only "Reduce View", which zooms out at the point.
  QTest::mouseClick(picture, Qt::RightButton, {}, QPoint(h->value() + 50, v->value() + 50));
  QMenu* menu = picture->PopupMenuImage();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_EQ(h->value(), h0 - 40);
  EXPECT_TRUE(picture->ReduceViewAction()->isVisible());
  EXPECT_FALSE(picture->EnlargeViewAction()->isVisible());
  picture->ReduceViewAction()->trigger();
  menu->hide();
  EXPECT_FALSE(picture->Enlarged());
  EXPECT_TRUE(picture->EnlargeViewAction()->isVisible());
  EXPECT_FALSE(picture->ReduceViewAction()->isVisible());
  // The enlarge button shows the large picture from its corner.
  QTest::mouseClick(frame.findChild<QToolButton*>("SButEnlargeView"), Qt::LeftButton);
  EXPECT_TRUE(picture->Enlarged());
  EXPECT_EQ(h->value(), 0);
  EXPECT_EQ(v->value(), 0);
}

// Choosing a circuit item brings its marker to the middle of the schematic,
// at every zoom; zooming keeps the marker there.
TEST_F(Expert, ChoosingAnItemCentresTheSchematicOnIt) {
  OnDE2([&](TTestWindow& w, ui::TFPGAExpertDialog& e) {
    QListWidget* list = e.ListBoxInputOutput();
    QScrollArea* area = e.ScrollBoxSchematic();
    for (int i = 0; i < 2; ++i) QTest::mouseClick(e.ZoomInButton(), Qt::LeftButton);
    ASSERT_EQ(e.SchematicZoom(), 5);
    const auto centred = [&](const char* name) {
      TInOutInfoItem* item = e.Editor()->CurrentItem();
      ASSERT_NE(item, nullptr);
      const TGridRect b = item->Component->Bounds;
      TGridRect u;
      TPixelRect pixels;
      w.Form().GetDrawingBounds(1, u, pixels, 0);
      const int z = e.SchematicZoom();
      const int cx = ((b.Left - 2) * z - std::max(0, (u.Left - 5) * z)) + (b.Right - b.Left + 4) * z / 2;
      const int cy = ((b.Top - 2) * z - std::max(0, (u.Top - 5) * z)) + (b.Bottom - b.Top + 4) * z / 2;
      QScrollBar* h = area->horizontalScrollBar();
      QScrollBar* v = area->verticalScrollBar();
      EXPECT_NEAR(h->value(), std::clamp(cx - area->viewport()->width() / 2, 0, h->maximum()), 1) << name << " z" << z;
      EXPECT_NEAR(v->value(), std::clamp(cy - area->viewport()->height() / 2, 0, v->maximum()), 1) << name << " z" << z;
    };
    ClickRow(list, RowOf(list, "Data"));
    centred("Data");
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);
    ClickRow(list, RowOf(list, "A"));
    centred("A");
    QTest::mouseClick(e.ZoomOutButton(), Qt::LeftButton);
    centred("A");
    QTest::mouseClick(e.TabControlInOuts(), Qt::LeftButton, {}, e.TabControlInOuts()->tabRect(1).center());
    ClickRow(list, RowOf(list, "H"));
    centred("H");
  });
}

// The summary's menu: "Show by Board View" in Molvo View (enabled on a
// bound entry), "Show by Molvo View" in Board View; each jumps to the
// matching row of the other view.
TEST_F(Expert, SummaryMenuJumpsBetweenTheViews) {
  OnDE2([&](TTestWindow&, ui::TFPGAExpertDialog& e) {
    ui::TFPGABoardFrame* f = e.BoardFrame();
    QListWidget* list = e.ListBoxInputOutput();
    ClickRow(list, RowOf(list, "B"));
    Step(f->Combo(TDeviceGroup::SlideSwitch), 4);
    QTest::mouseClick(e.ButtonSummary(), Qt::LeftButton);
    ui::TFPGASummaryDialog* summary = e.SummaryForm();
    ASSERT_NE(summary, nullptr);
    QTableWidget* grid = summary->Grid();
    const auto rightClick = [&](int row) {
      const QPoint p = grid->visualRect(grid->model()->index(row, 1)).center();
      QTest::mousePress(grid->viewport(), Qt::RightButton, {}, p);
      QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, p);
    };
    ASSERT_EQ(summary->View(), ui::TSummaryView::Circuit);
    ASSERT_EQ(grid->item(1, 0)->text(), "A");
    ASSERT_EQ(grid->item(2, 0)->text(), "B");
    // A is not bound: no jump, but it can be edited.
    rightClick(1);
    QMenu* menu = summary->PopupMenuGrid();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_TRUE(summary->ShowbyBoardView()->isVisible());
    EXPECT_FALSE(summary->ShowbyMolvoView()->isVisible());
    EXPECT_FALSE(summary->ShowbyBoardView()->isEnabled());
    EXPECT_TRUE(summary->EditSelectedItem()->isEnabled());
    menu->hide();
    // B on Sw[03]: to its row in Board View.
    rightClick(2);
    EXPECT_TRUE(summary->ShowbyBoardView()->isEnabled());
    KeepScreenWithPopup(*summary, menu, "fpga-summary-menu.png");
    summary->ShowbyBoardView()->trigger();
    menu->hide();
    ASSERT_EQ(summary->View(), ui::TSummaryView::Board);
    EXPECT_EQ(summary->TabControlView()->currentIndex(), 1);
    const int row = grid->currentRow();
    EXPECT_EQ(grid->item(row, 0)->text(), " Sw[03]");
    EXPECT_EQ(grid->item(row, 2)->text(), "B");
    EXPECT_EQ(grid->verticalScrollBar()->value(), std::min(std::max(0, row - 5), grid->verticalScrollBar()->maximum()));
    // And back by "Show by Molvo View"; "Edit Selected" brings B to the expert.
    rightClick(row);
    EXPECT_TRUE(summary->ShowbyMolvoView()->isVisible());
    EXPECT_FALSE(summary->ShowbyBoardView()->isVisible());
    summary->ShowbyMolvoView()->trigger();
    menu->hide();
    EXPECT_EQ(summary->View(), ui::TSummaryView::Circuit);
    EXPECT_EQ(grid->currentRow(), 2);
    ClickRow(list, RowOf(list, "A"));
    rightClick(2);
    summary->EditSelectedItem()->trigger();
    menu->hide();
    EXPECT_EQ(list->item(list->currentRow())->text(), "B");
    // A binding change refreshes the rows without leaving the view.
    QTest::mouseClick(summary->TabControlView(), Qt::LeftButton, {}, summary->TabControlView()->tabRect(1).center());
    Step(f->Combo(TDeviceGroup::SlideSwitch), 1);
    EXPECT_EQ(summary->View(), ui::TSummaryView::Board);
  });
}

// The three windows come back where the user left them, inside the screen;
// the summary keeps its column widths, view and identify box; the launch
// dialog lays out its rows by its width.
// The slow-clock frame: dashes while no clock holds the binding, its
// title and captions once a scaled clock does.
TEST_F(Expert, SlowClockFrameShowsDashesUntilAClockIsChosen) {
  OnDE2([](TTestWindow&, ui::TFPGAExpertDialog& e) {
    ui::TFPGABoardFrame* f = e.BoardFrame();
    auto captions = [f] {
      std::string t = f->SlowClockTitle()->text().toStdString();
      using enum ui::TSlowClockCaption;
      for (ui::TSlowClockCaption c : {EnabledBy, Pulses, Led}) t += "|" + f->SlowClockLabel(c)->text().toStdString();
      return t;
    };
    const std::string dashes = "----------------------|------------  |--------------  |----  ";
    EXPECT_EQ(captions(), dashes);
    EXPECT_TRUE(f->SlowClockTitle()->isVisible());
    QListWidget* list = e.ListBoxInputOutput();
    ClickRow(list, RowOf(list, "A"));
    EXPECT_EQ(captions(), dashes);
    // A on a scaled clock.
    const TBoardTables& de2 = *f->Board();
    int scaled = -1;
    for (size_t i = 1; i < de2.ClockTypes.size() && scaled < 0; ++i)
      if (de2.ClockTypes[i].Kind == TClockKind::Scaled) scaled = static_cast<int>(i);
    ASSERT_GT(scaled, 0);
    Step(f->Combo(TDeviceGroup::Clock), scaled);
    ASSERT_EQ(e.Editor()->CurrentBinding().Group, TDeviceGroup::Clock);
    EXPECT_EQ(captions(), "Slow Clock Mode|Enabled by:|Clock Pulses:|Led:");
    EXPECT_TRUE(f->SlowClockLabel(ui::TSlowClockCaption::EnabledBy)->isEnabled());
    // Back on another input without a clock: dashes again.
    ClickRow(list, RowOf(list, "B"));
    EXPECT_EQ(captions(), dashes);
  });
}

// Every caption of the board page reads whole in the expert as it opens
// (here fitted to the test's screen), with the summary's headings.
TEST_F(Expert, EveryPanelReadsWholeAtTheOpeningSize) {
  OnDE2([](TTestWindow&, ui::TFPGAExpertDialog& e) {
    QApplication::processEvents();
    EXPECT_GE(e.width(), e.minimumWidth());
    ui::TFPGABoardFrame* f = e.BoardFrame();
    QScrollArea* devices = f->DeviceScroll();
    ASSERT_NE(devices, nullptr);
    EXPECT_FALSE(devices->horizontalScrollBar()->isVisible()) << "panels wider than their box";
    const QRect page = e.ListBoxInputOutput()->window()->rect();
    for (QLabel* l : e.findChildren<QLabel*>()) {
      if (!l->isVisible() || l->text().isEmpty() || l->wordWrap()) continue;
      const QFontMetrics m(l->font());
      EXPECT_LE(m.horizontalAdvance(l->text()), l->contentsRect().width()) << l->text().toStdString();
      (void)page;
    }
    for (QGroupBox* b : f->findChildren<QGroupBox*>()) {
      if (!b->isVisible()) continue;
      EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->title()) + 8, b->width()) << b->title().toStdString();
      // Inside the visible part of the device box, left to right.
      const QPoint at = b->mapTo(devices->viewport(), QPoint(0, 0));
      EXPECT_GE(at.x(), 0) << b->title().toStdString();
      EXPECT_LE(at.x() + b->width(), devices->viewport()->width()) << b->title().toStdString();
    }
    // The board picture gets more than a strip.
    KeepScreen(e, "fpga-expert-opening.png");
    QTest::mouseClick(e.ButtonSummary(), Qt::LeftButton);
    ui::TFPGASummaryDialog* summary = e.SummaryForm();
    ASSERT_NE(summary, nullptr);
    QApplication::processEvents();
    QHeaderView* header = summary->Grid()->horizontalHeader();
    for (int c = 0; c < summary->Grid()->columnCount(); ++c)
      EXPECT_GE(summary->Grid()->columnWidth(c), header->sectionSizeHint(c))
          << summary->Grid()->horizontalHeaderItem(c)->text().toStdString();
    summary->close();
  });
}

TEST_F(Expert, WindowsKeepTheirPlacesAndTheLaunchDialogItsLayout) {
  TTempSettings settings;
  TTestWindow w;
  SaveAndOpen(w);
  w.Boxes->Answers = {platform::IDNO, platform::IDNO};
  Run(w, [&](ui::TFPGAExpertDialog& e) {
    Step(e.ComboBoxFPGABoard(), 2);
    e.setGeometry(20, 30, 760, 560);
    QApplication::processEvents();
    e.BoardFrame()->SetBoardImageHeight(200);
    QApplication::processEvents();
    QTest::mouseClick(e.ButtonSummary(), Qt::LeftButton);
    ui::TFPGASummaryDialog* summary = e.SummaryForm();
    summary->setGeometry(100, 120, 520, 340);
    summary->Grid()->setColumnWidth(0, 91);
    QTest::mouseClick(summary->TabControlView(), Qt::LeftButton, {}, summary->TabControlView()->tabRect(1).center());
    summary->Grid()->setColumnWidth(3, 77);
    summary->CheckBoxIdentify()->setChecked(false);
    summary->close();
    QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
  });
  EXPECT_EQ(w.Form().Settings().ExpFPGADlg_Width, 760);
  EXPECT_EQ(w.Form().Settings().ExpFPGADlg_Height, 560);
  EXPECT_NEAR(w.Form().Settings().ExpFPGADlg_VertSplit, 200, 2);
  EXPECT_EQ(w.Form().Settings().FPGASummDlg_Width, 520);
  EXPECT_EQ(w.Form().Settings().FPGASummDlg_ByMolvo_C0, 91);
  EXPECT_EQ(w.Form().Settings().FPGASummDlg_ByBoard_C3, 77);
  EXPECT_EQ(w.Form().Settings().FPGASummDlg_PageTab, 1);
  EXPECT_FALSE(w.Form().Settings().FPGASummDlg_Identify);
  // A place off the screen is pulled back onto it.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  w.Form().Settings().ExpFPGADlg_Left = screen.right() + 500;
  Run(w, [&](ui::TFPGAExpertDialog& e) {
    EXPECT_EQ(e.size(), QSize(760, 560));
    EXPECT_TRUE(screen.contains(e.geometry().topLeft())) << e.geometry().x();
    EXPECT_LE(e.geometry().right(), screen.right() + 1);
    Step(e.ComboBoxFPGABoard(), 2);
    QApplication::processEvents();
    EXPECT_NEAR(e.BoardFrame()->BoardImageHeight(), 200, 2);
    QTest::mouseClick(e.ButtonSummary(), Qt::LeftButton);
    ui::TFPGASummaryDialog* summary = e.SummaryForm();
    EXPECT_EQ(summary->size(), QSize(520, 340));
    // The view and the box as left, each view with its widths.
    EXPECT_EQ(summary->View(), ui::TSummaryView::Board);
    EXPECT_FALSE(summary->CheckBoxIdentify()->isChecked());
    EXPECT_EQ(summary->Grid()->columnWidth(3), 77);
    QTest::mouseClick(summary->TabControlView(), Qt::LeftButton, {}, summary->TabControlView()->tabRect(0).center());
    EXPECT_EQ(summary->Grid()->columnWidth(0), 91);
    QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
  });

  // The launch dialog: the name edits share a quarter of the free width (at
  // least their designed width), the folders take the rest, the buttons
  // share the free width in three.
  platform::THostServices host;
  using TLaunch = ui::TLaunchCadDialog;
  for (int width : {600, 700, 780}) {
    TLaunch dialog(host, w.Form().Settings());
    dialog.Setup({true, "DE2", "/p/x.qpf", "Launch", "/p", "x.qpf", "/c", "x"});
    dialog.show();
    dialog.resize(width, 385);
    QApplication::processEvents();
    const int W = dialog.PanelProject()->width();
    const int n = std::max((W - (TLaunch::kEditLeft + 2 * TLaunch::kGap + TLaunch::kInWidth + TLaunch::kInfoLeft)) / 4,
                           TLaunch::kNameWidth);
    EXPECT_EQ(dialog.EditMolvoProject()->geometry(), QRect(TLaunch::kEditLeft, 40, n, 22)) << width;
    EXPECT_EQ(dialog.EditFPGAProject()->x(), TLaunch::kEditLeft);
    EXPECT_EQ(dialog.EditFPGAProject()->width(), n);
    EXPECT_EQ(dialog.LabelInFolderMolvo()->x(), TLaunch::kEditLeft + n + TLaunch::kGap);
    const int folder = TLaunch::kEditLeft + n + TLaunch::kGap + TLaunch::kInWidth + TLaunch::kGap;
    EXPECT_EQ(dialog.EditProjectPath()->x(), folder);
    EXPECT_EQ(dialog.EditFPGASubFolder()->x() + dialog.EditFPGASubFolder()->width(), W - TLaunch::kInfoLeft);
    EXPECT_EQ(dialog.EditBoardNameBrand()->width(), W - TLaunch::kEditLeft - TLaunch::kInfoLeft);
    const int s = (W - 2 * 214) / 3;
    EXPECT_EQ(dialog.BitBtnLaunchCad()->x(), s);
    EXPECT_EQ(dialog.BitBtnOpenFolder()->x(), s + 214 + s);
    dialog.move(30, 40);
    dialog.hide();
    EXPECT_EQ(w.Form().Settings().LaunchCad_Width, width);
  }
  TLaunch again(host, w.Form().Settings());
  EXPECT_EQ(again.width(), 780);
}

// The summary's view is kept in the settings as its tab index: each view
// goes out and comes back as itself, and a number no tab has reads as the
// circuit's side.
TEST(SummaryViews, SettingRoundTrip) {
  using ui::TSummaryView;
  const struct {
    int32_t Code;
    TSummaryView View;
  } rows[] = {{0, TSummaryView::Circuit}, {1, TSummaryView::Board}};
  for (const auto& row : rows) {
    EXPECT_EQ(ui::SummaryViewFromCode(row.Code), row.View) << row.Code;
    EXPECT_EQ(ui::SummaryViewCode(row.View), row.Code) << row.Code;
  }
  for (int32_t stray : {-1, 2, 7}) EXPECT_EQ(ui::SummaryViewFromCode(stray), TSummaryView::Circuit) << stray;
}

}  // namespace

// Runs only in the processes of the test below, whose screens are 1024 x
// 768 and 960 x 540 (1920 x 1080 at twice the scale): on a first start
// (nothing saved) the expert opens centred with its frame on the screen,
// then fitted; its centre button shows its whole text.
TEST_F(Expert, DISABLED_FirstOpeningOnASmallScreen) {
  ASSERT_LE(QGuiApplication::primaryScreen()->geometry().width(), 1024);
  TTempSettings settings;
  TTestWindow w;
  SaveAndOpen(w);
  w.Form().show();
  w.Boxes->Answers = {platform::IDNO};
  Run(w, [&](ui::TFPGAExpertDialog& e) {
    QApplication::processEvents();
    const QRect frame = e.geometry().marginsAdded(suite::FrameMarginsOf(&e));
    EXPECT_TRUE(suite::FrameOnScreen(&e))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(frame.center().x() - area.center().x()), 1) << frame.center().x();
    EXPECT_GE(e.width(), e.minimumWidth());
    EXPECT_LE(e.minimumHeight() + frame.height() - e.height(), area.height()) << "its least height leaves the screen";
    // No board chosen yet: the button in the centre reads whole.
    auto* select = e.findChild<QPushButton*>(QStringLiteral("BitBtnPresentation"));
    ASSERT_NE(select, nullptr);
    EXPECT_GE(select->width(), select->sizeHint().width()) << select->text().toStdString();
    EXPECT_GE(select->height(), select->sizeHint().height());
    KeepScreen(e, QStringLiteral("fpga-expert-first-%1x%2.png").arg(area.width()).arg(area.height()));
    QTest::mouseClick(e.ButtonClose(), Qt::LeftButton);
  });
}

TEST(ExpertPlacement, FirstOpeningOnSmallScreensKeepsTheFrameOnTheScreen) {
  App();
  for (const QSize screen : {QSize(1024, 768), QSize(960, 540)}) {
    const testing_support::TOtherScreenRun run = testing_support::RunOnScreenOfSize(
        QStringLiteral("Expert.DISABLED_FirstOpeningOnASmallScreen"), screen.width(), screen.height());
    EXPECT_TRUE(run.Passed) << screen.width() << "x" << screen.height() << "\n" << run.Output.toStdString();
  }
}
