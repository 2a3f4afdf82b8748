// The "Export VHDL" command of the circuit simulator as a user runs it: the
// export dialog converts and saves the circuit, the results dialog follows
// and opens the folder; a second export keeps backups; a folder that cannot
// be written is reported.  Modal dialogs are answered by a polling timer;
// boxes by the window's recorder.  VHDL_SCREENS=<folder> keeps pictures of
// both dialogs (tests/data/screens holds them, taken under xvfb-run with
// QT_QPA_PLATFORM=xcb).

#include <gtest/gtest.h>
#include <stdlib.h>

// The state machine model first: Qt's keywords would rename its parameters.
#include "tests/circuit/vhdl/MachineFilesTestKit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "circuit/vhdl/ui/ExportDialog.h"
#include "tests/circuit/editor/ZelkCircuits.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelktest;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void KeepScreen(QWidget& w, const char* name) {
  const QByteArray folder = qgetenv("VHDL_SCREENS");
  if (folder.isEmpty()) return;
  w.grab().save(QString::fromUtf8(folder) + "/" + name);
}

// What the test saw of the dialogs of one export.
struct TSeenType {
  QString caption;
  QStringList tabs;
  QString log;
  QString closeText;
  bool resultsEnabled = false;
  bool results = false;
  bool backupLine = false;
  QString topFile, subFolder;
  bool finishedWithoutResults = false;
};

class ExportDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    vhdltest::UsePrivateRuntimeFolder(temp.path());
    ui::TOpenVHDLFolderDialog::FolderOpener() = [this](const QString& folder) {
      opened.push_back(folder.toStdString());
      return true;
    };
  }
  void TearDown() override {
    ui::TOpenVHDLFolderDialog::FolderOpener() = [](const QString&) { return false; };
  }

  // Triggers "Export VHDL" and answers the dialogs: the results dialog by
  // its open button, the export dialog by its close button once finished.
  TSeenType Export(TTestWindow& w, const char* screens = nullptr) {
    TSeenType seen;
    QTimer poll;
    poll.setInterval(10);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* top = QApplication::activeModalWidget();
      if (auto* results = dynamic_cast<ui::TOpenVHDLFolderDialog*>(top)) {
        seen.results = true;
        seen.backupLine = results->LabelBackupMessage()->isVisibleTo(results);
        seen.topFile = results->EditVHDLTopFile()->text();
        seen.subFolder = results->EditVHDLSubFolder()->text();
        if (screens) KeepScreen(*results, "vhdl-results-dialog.png");
        QTest::mouseClick(results->BitBtnOpenFolder(), Qt::LeftButton);
      } else if (auto* dialog = dynamic_cast<ui::TExportDialog*>(top)) {
        const bool finished = dialog->ExportVHDLFrame()->Finished();
        if (!finished && std::chrono::steady_clock::now() < until) return;
        seen.caption = dialog->windowTitle();
        QTabWidget* tabs = dialog->ExportVHDLFrame()->VHDLTabControl();
        for (int i = 0; i < tabs->count(); ++i) seen.tabs << tabs->tabText(i);
        seen.log = dialog->ExportVHDLFrame()->InfoLogger()->toPlainText();
        seen.closeText = dialog->ButtonClose()->text();
        seen.resultsEnabled = dialog->ButtonOpenFolder()->isEnabled();
        seen.finishedWithoutResults = !seen.results;
        if (screens) {
          tabs->setCurrentIndex(0);
          KeepScreen(*dialog, screens);
        }
        QTest::mouseClick(dialog->ButtonClose(), Qt::LeftButton);
      }
    });
    poll.start();
    w.Form().Action("FileExportVHDLDlg")->trigger();
    poll.stop();
    return seen;
  }

  // Saves the circuit as Name.pbs and opens it in the window.
  fs::path SaveAndOpen(TTestWindow& w, TCircuitDatabase& db, const std::string& name) {
    const fs::path file = temp.path() / (name + ".pbs");
    EXPECT_TRUE(db.SaveToFile(file.string()));
    EXPECT_TRUE(w.Form().ShowDocumentOutcome(w.Form().Documents().Load(file.string(), {})));
    return file;
  }

  testing_support::TTempDir temp;
  std::vector<std::string> opened;
};

TEST_F(ExportDialog, AdderGivesItsFolderAndBackupsOnTheSecondExport) {
  TTempSettings settings;
  TTestWindow w;
  TCircuitDatabase db;
  BuildDemoCircuit(db);
  SaveAndOpen(w, db, "adder");
  const fs::path folder = temp.path() / "adder_VHDL";

  const TSeenType first = Export(w, "vhdl-export-dialog.png");
  EXPECT_EQ(first.caption, "Export VHDL (from \"adder.pbs\")");
  EXPECT_EQ(first.tabs, (QStringList{"Components.vhd", "adder.vhd"}));
  EXPECT_TRUE(first.log.startsWith("(Info) " + QString(92, '*')));
  EXPECT_TRUE(first.log.contains("(Info) All files saved! VHDL conversion ended ("));
  EXPECT_EQ(first.closeText, "Close");
  EXPECT_TRUE(first.resultsEnabled);
  ASSERT_TRUE(first.results);
  EXPECT_FALSE(first.backupLine);
  EXPECT_EQ(first.topFile, " adder.vhd");
  EXPECT_EQ(first.subFolder.toStdString(), " " + folder.string());
  for (const char* f : {"adder.vhd", "Components.vhd", "ReportMessages.txt"}) EXPECT_TRUE(fs::exists(folder / f)) << f;
  EXPECT_EQ(opened, (std::vector<std::string>{folder.string()}));
  const std::string firstTop = ReadFile(folder / "adder.vhd");

  const TSeenType second = Export(w);
  ASSERT_TRUE(second.results);
  EXPECT_TRUE(second.backupLine);
  EXPECT_EQ(ReadFile(folder / "adder.~vhd"), firstTop);
  EXPECT_TRUE(fs::exists(folder / "Components.~vhd"));
  EXPECT_TRUE(second.log.contains("(Info)   |--- \"adder.vhd\" file saved (a backup copy has been created)."));
  EXPECT_TRUE(w.Boxes->Boxes.empty());
}

TEST_F(ExportDialog, FolderThatCannotBeWrittenIsReported) {
  TTempSettings settings;
  TTestWindow w;
  TCircuitDatabase db;
  BuildDemoCircuit(db);
  SaveAndOpen(w, db, "adder");
  // A file takes the folder's name.
  std::ofstream(temp.path() / "adder_VHDL") << "in the way";
  const TSeenType seen = Export(w);
  EXPECT_TRUE(seen.finishedWithoutResults);
  EXPECT_FALSE(seen.resultsEnabled);
  EXPECT_EQ(seen.closeText, "Cancel");
  EXPECT_TRUE(w.Boxes->Saw("Unable to write VHDL files!\r\nVHDL files not saved!"));
  EXPECT_TRUE(seen.log.endsWith("(Error) VHDL files not saved!\n(Info) " + QString(92, '*')));
  EXPECT_TRUE(opened.empty());
}

// A circuit with a state-machine block: gant converts its file, which gets
// a tab of its own before the components and the top level.
TEST_F(ExportDialog, StateMachineFileGetsItsTab) {
  TTempSettings settings;
  TTestWindow w;
  const fs::path fsm = vhdltest::WriteMachineFile(temp.path(), "toggle", {"A"}, {"Y"}, 1, fsmtest::ToggleChart());
  TCircuitDatabase db;
  BuildDemoCircuit(db);
  ASSERT_EQ(db.PrepareFSMFile(fsm.string()), TFSMFileCode::Ready);
  Insert(db, kindFSM, {60, 140});
  db.PendingFSM().Free();
  SaveAndOpen(w, db, "machine");
  const TSeenType seen = Export(w, "vhdl-export-dialog-fsm.png");
  ASSERT_TRUE(seen.results) << seen.log.toStdString();
  EXPECT_EQ(seen.tabs, (QStringList{"toggle.vhd", "Components.vhd", "machine.vhd"}));
  EXPECT_TRUE(seen.log.contains("(Info) Finite State Machine: \"toggle.fsm\" ("));
  EXPECT_TRUE(fs::exists(temp.path() / "machine_VHDL" / "toggle.vhd"));
}

}  // namespace
