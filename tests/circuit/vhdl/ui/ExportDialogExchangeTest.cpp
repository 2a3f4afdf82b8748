// The export dialog's timer drives the state-machine exchange: a converter
// that never answers ends in the time-out box after 10,000 ms of the
// program's injected clock, and closing the dialog during an exchange ends
// the converter and removes its block.  The converter is fakegant.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

// The state machine model first: Qt's keywords would rename its parameters.
#include "tests/circuit/vhdl/MachineFilesTestKit.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/common/TestPaths.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/vhdl/VHDLExchange.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/editor/Host.h"
#include "circuit/settings/Settings.h"

namespace zelktest {
QApplication& App();
}

namespace {

using namespace zelk;
namespace fs = std::filesystem;

class ExportDialogExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    zelktest::App();
    fake = testing_support::ToolsDir() / "fakegant";
    if (!fs::exists(fake)) GTEST_SKIP() << "fakegant not built";
    runtime = vhdltest::UsePrivateRuntimeFolder(temp.path());
    setenv("FAKEGANT_ANSWER", "never", 1);
    // A circuit file with one state-machine block (its machine is a stand-in).
    const fs::path machine = vhdltest::WriteMachineFile(temp.path(), "toggle", {"A"}, {"Y"}, 1, fsmtest::ToggleChart());
    ASSERT_EQ(db.PrepareFSMFile(machine.string()), TFSMFileCode::Ready);
    db.SetupNewObject(kindFSM, -1, -1, "");
    db.PlacementRecord().P1 = {100, 100};
    ASSERT_EQ(db.InsertActiveComponent({0, 0, 100000, 100000}).Code, TPlacementCode::Done);
    db.PendingFSM().Free();
    circuit = (temp.path() / "stuck.pbs").string();
  }
  void TearDown() override { unsetenv("FAKEGANT_ANSWER"); }

  bool RuntimeEmpty() const {
    for (const auto& e : fs::directory_iterator(runtime))
      if (e.path().filename() != ".presence") return false;
    return true;
  }
  // Runs the event loop until Done or a real minute passed.
  static void WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < until) QTest::qWait(5);
  }

  testing_support::TTempDir temp;
  fs::path fake, runtime;
  std::string circuit;
  TCircuitDatabase db;
  uint32_t now = 1000;
  std::vector<std::string> boxes;
  ui::TSettings settings;
};

TEST_F(ExportDialogExchange, SilentConverterEndsInTheTimeOutBox) {
  ui::THost host(
      settings, [this] { return now; },
      [this](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return platform::IDOK;
      });
  ui::TExportDialog dialog(host, settings);
  ASSERT_TRUE(dialog.InitializeConversion(db, circuit, fake.string()));
  dialog.show();
  TVHDLExchangeExport& model = dialog.ExportVHDLFrame()->Model();
  ASSERT_EQ(model.GetState(), TConversionState::WaitFSM);
  const pid_t converter = model.ConverterProcess();
  // The timer keeps polling while the clock stands at the limit.
  now += 10000;
  QTest::qWait(50);
  EXPECT_EQ(model.GetState(), TConversionState::WaitFSM);
  EXPECT_TRUE(boxes.empty());
  now += 1;
  WaitFor([&] { return dialog.ExportVHDLFrame()->Finished(); });
  EXPECT_EQ(boxes, (std::vector<std::string>{"VHDL Conversion Time Out Error: m-Gnt does not respond!"}));
  const QString log = dialog.ExportVHDLFrame()->InfoLogger()->toPlainText();
  EXPECT_TRUE(log.endsWith("(Error) Time Out Error: m-Gnt does not respond!\n(Error) VHDL conversion aborted!"))
      << log.toStdString();
  EXPECT_EQ(dialog.ButtonClose()->text(), "Cancel");
  EXPECT_FALSE(dialog.ButtonOpenFolder()->isEnabled());
  EXPECT_NE(kill(converter, 0), 0);
  EXPECT_TRUE(RuntimeEmpty());
}

TEST_F(ExportDialogExchange, ClosingDuringTheExchangeEndsTheConverter) {
  ui::THost host(
      settings, [this] { return now; },
      [this](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return platform::IDOK;
      });
  pid_t converter = 0;
  {
    auto dialog = std::make_unique<ui::TExportDialog>(host, settings);
    ASSERT_TRUE(dialog->InitializeConversion(db, circuit, fake.string()));
    dialog->show();
    QTest::qWait(20);
    converter = dialog->ExportVHDLFrame()->Model().ConverterProcess();
    ASSERT_GT(converter, 0);
    EXPECT_FALSE(RuntimeEmpty());
    QTest::mouseClick(dialog->ButtonClose(), Qt::LeftButton);
  }
  EXPECT_NE(kill(converter, 0), 0);
  EXPECT_TRUE(RuntimeEmpty());
  EXPECT_TRUE(boxes.empty());
}

}  // namespace
