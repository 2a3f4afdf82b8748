// The ways a circuit reaches the window (command line, drop), the paper
// setup, the checks before a VHDL export, and the window connected to the
// suite.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <QUrl>
#include <cstdlib>
#include <fstream>

#include "suite/Channel.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/PageGeometry.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelk::ui;
using zelktest::TTestWindow;

// Fixture shared by these tests. GoogleTest builds a new one for each test, so the files folder
// and demoObjects do not carry over from one test to the next. As fixture members, the settings
// and the folder outlive the windows the test bodies create.
class MainEntries : public ::testing::Test {
 protected:
  void SetUp() override { zelktest::App(); }

  // A saved demo circuit in the test's folder.
  std::string SavedDemo(const std::string& stem) {
    // This window is local and gone when the function returns. What remains for the caller is the
    // file on disk and the object count, so a later window must load the circuit from the file.
    TTestWindow w;
    zelktest::BuildDemoCircuit(w.Db());
    demoObjects = w.Db().ItemCount();
    const std::string path = (files.path() / stem).string();
    // Queued before the Save As, which takes its file name from here instead of from a dialog. The
    // name has no extension while the returned path does: stem "lesson" is saved as lesson.pbs.
    w.FileAnswers->push_back(path);
    EXPECT_TRUE(w.Form().ShowDocumentOutcome(w.Form().Documents().Save(TMainWindow::TSaveKind::SaveAs)));
    return path + ".pbs";
  }

  // Calls the window's drop handler directly, so no drag has to be simulated.
  static void Drop(TMainWindow& form, const QList<QUrl>& urls) { form.FilesDropped(urls); }

  zelktest::TTempSettings settings;
  testing_support::TTempDir files;
  // Zero until SavedDemo has run; a test that compares with it must call that first.
  int demoObjects = 0;
};

TEST_F(MainEntries, TheCommandLineFileOpensOnceTheEventLoopRuns) {
  const std::string path = SavedDemo("lesson");
  ui::TStartOptions options;
  options.ConnectSuite = false;
  options.UseSettingsStore = false;
  options.MessageBox = [](const std::string&, const std::string&, unsigned) { return platform::IDOK; };
  // Cutting the last four characters removes ".pbs", so the window gets ".../lesson" and must
  // still find lesson.pbs. The argument in front of it is no file name and must not keep the
  // circuit from opening.
  options.Arguments = {"::::Inst=nobody", path.substr(0, path.size() - 4)};  // the extension is added
  TMainWindow form(options);
  EXPECT_TRUE(form.Database().IsEmpty()) << "not during creation";
  // Loading waits for the event loop: the database is empty up to here and holds the circuit once
  // the pending events have run.
  QCoreApplication::processEvents();
  EXPECT_EQ(form.Database().ItemCount(), demoObjects);
  EXPECT_EQ(form.windowTitle().toStdString(), "Digital Circuit Simulator - [lesson.pbs]");
  EXPECT_FALSE(form.Documents().Downloaded()) << "a program running alone";
}

TEST_F(MainEntries, ADroppedCircuitFileOpensOtherFilesDoNot) {
  const std::string path = SavedDemo("dropped");
  const std::filesystem::path text = files.path() / "notes.txt";
  std::ofstream(text) << "hello";
  TTestWindow w;
  Drop(w.Form(), {QUrl::fromLocalFile(QString::fromStdString(text.string()))});
  EXPECT_TRUE(w.Db().IsEmpty());
  // Only the first of several files counts.
  Drop(w.Form(),
       {QUrl::fromLocalFile(QString::fromStdString(text.string())), QUrl::fromLocalFile(QString::fromStdString(path))});
  EXPECT_TRUE(w.Db().IsEmpty());
  Drop(w.Form(), {QUrl::fromLocalFile(QString::fromStdString(path))});
  EXPECT_EQ(w.Db().ItemCount(), demoObjects);
  // The file just opened is expected at index 1 of the list, not at 0.
  EXPECT_EQ(w.Form().Documents().RecentFiles()[1], path);
}

TEST_F(MainEntries, PaperSetupChangesTheFormatAsOneUndoableStep) {
  int offered = -1;
  // The dialog lambda captures answer and confirm by reference, so changing them later steers the
  // next call without a new window.
  int answer = 5;
  bool confirm = true;
  ui::TStartOptions options;
  options.ConnectSuite = false;
  options.UseSettingsStore = false;
  // The index goes both ways: it arrives holding the current format and leaves holding the chosen
  // one. The return value tells whether the choice was confirmed.
  options.PaperDialog = [&](int& index) {
    offered = index;
    index = answer;
    return confirm;
  };
  TMainWindow form(options);
  zelktest::BuildDemoCircuit(form.Database());
  // Taken after the demo circuit is built, so that steps recorded while building it do not count
  // as paper changes.
  const size_t journal = form.Database().UndoJournal().size();
  form.Action("FilePaperSetup")->trigger();
  EXPECT_EQ(offered, 2);
  EXPECT_EQ(form.Database().GetPaperFormat(), 5);
  EXPECT_EQ(form.PaperSize(), PaperSizeUnits(5));
  // Format 5 is 840 units wide and format 2 is 420. A unit takes Pitch() pixels and the canvas
  // adds 2, so at pitch 5 the widths would be 4202 and 2102.
  EXPECT_EQ(form.Canvas()->width(), 840 * form.Pitch() + 2);
  EXPECT_EQ(form.Database().UndoJournal().size(), journal + 1);
  form.Database().Undo();
  EXPECT_EQ(form.Database().GetPaperFormat(), 2);
  EXPECT_EQ(form.Canvas()->width(), 420 * form.Pitch() + 2) << "the undo tells the window";
  // Cancelled, or the same format: nothing happens.
  confirm = false;
  form.PaperSetup();
  answer = 2;
  confirm = true;
  form.PaperSetup();
  // The undo above took its step off the journal again, so an unchanged size here shows that
  // neither the cancelled dialog nor the unchanged format recorded anything.
  EXPECT_EQ(form.Database().UndoJournal().size(), journal);
}

TEST_F(MainEntries, VHDLExportChecksComeFirst) {
  TTestWindow w;
  TMainWindow& form = w.Form();
  form.ExportToVHDL();
  EXPECT_EQ(form.StatusMessage(), "Circuit database is void!");
  zelktest::BuildDemoCircuit(form.Database());
  // Modified: the save question comes first; Cancel stops the export.
  w.Boxes->Answers = {platform::IDCANCEL};
  form.TestOnFPGA();
  EXPECT_TRUE(w.Boxes->Saw("has been modified!"));
  // This message would mean the command had gone on past the question in spite of Cancel.
  EXPECT_NE(form.StatusMessage(), "The FPGA test dialog is not available in this version");
  // No declines the save but lets the export go on, so the next check is reached with a circuit
  // that still has no file.
  w.Boxes->Answers = {platform::IDNO};
  form.ExportToVHDL();
#if defined(ZELK_HAVE_VHDL)
  // Never saved: the files would have no folder to go beside.
  EXPECT_TRUE(w.Boxes->Saw("The circuit must be saved in a file before its VHDL export!"));
#else
  EXPECT_EQ(form.StatusMessage(), "The VHDL export dialog is not available in this version");
#endif
#if defined(ZELK_HAVE_VHDL)
  // An obsolete adder cannot be converted.
  zelktest::Insert(form.Database(), kindLegacyAdder, {300, 300});
  form.ExportToVHDL();
  ASSERT_FALSE(w.Boxes->Boxes.empty());
  const std::string& warning = w.Boxes->Boxes.back().Text;
  // With start position 0, rfind can match only at the beginning, so this tests how the warning
  // starts, not merely what it contains.
  EXPECT_EQ(warning.rfind("Sorry, VHDL Conversion Not Supported for the following components:\r\n   \"", 0), 0u);
  EXPECT_NE(warning.find(std::string(70, '-') + "\r\nPlease check the web site for a new updated version of Molvo!"),
            std::string::npos);
#endif
}

// A controller that records what reaches it and uses the keys it is told.
class TRecordingController : public TEditorController {
 public:
  // True means the key is used up. Only Page Up is, which leaves Page Down to the scroll box, and
  // both are recorded either way.
  bool KeyDown(int key, Qt::KeyboardModifiers) override {
    Keys.push_back(key);
    return key == Qt::Key_PageUp;
  }
  bool MouseWheel(int delta, Qt::KeyboardModifiers, QPoint) override {
    Wheels.push_back(delta);
    return true;
  }
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) override {
    Presses.push_back({button, QPoint(x, y)});
  }
  void PaintFeedback(QPainter&, const QRect& exposed) override { Painted.push_back(exposed); }
  std::vector<int> Keys;
  std::vector<int> Wheels;
  std::vector<std::pair<Qt::MouseButton, QPoint>> Presses;
  std::vector<QRect> Painted;
};

TEST_F(MainEntries, TheEditorGetsTheMouseTheKeysAndTheWheelBeforeTheScrollBox) {
  TRecordingController* editor = nullptr;
  ui::TStartOptions options;
  options.ConnectSuite = false;
  options.UseSettingsStore = false;
  options.EditorFactory = [&editor](TMainWindow&) {
    auto controller = std::make_unique<TRecordingController>();
    // The window takes ownership of the controller. This plain pointer lets the test read the
    // records and is valid only while the form lives.
    editor = controller.get();
    return controller;
  };
  TMainWindow form(options);
  ASSERT_NE(editor, nullptr);
  form.resize(800, 600);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Starting away from the top gives Page Up room to scroll. At position 0 the check below would
  // hold even if the scroll box had handled the key.
  form.SetVertScrollPosition(200);
  QTest::keyClick(form.ScrollBox(), Qt::Key_PageUp);
  EXPECT_EQ(form.VertScrollPosition(), 200) << "the editor used the key";
  QTest::keyClick(form.ScrollBox(), Qt::Key_PageDown);
  EXPECT_GT(form.VertScrollPosition(), 200) << "the scroll box has the keys the editor leaves";
  EXPECT_EQ(editor->Keys, (std::vector<int>{Qt::Key_PageUp, Qt::Key_PageDown}));
  const int before = form.VertScrollPosition();
  const QPoint at = form.ScrollBox()->viewport()->rect().center();
  QWheelEvent wheel(QPointF(at), QPointF(form.ScrollBox()->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(form.ScrollBox()->viewport(), &wheel);
  EXPECT_EQ(editor->Wheels, std::vector<int>{-120});
  // The controller returned true for the wheel, so the scroll box must not move as well.
  EXPECT_EQ(form.VertScrollPosition(), before);
  // Presses in paint-box pixels; the feedback is painted on every paint.
  QTest::mouseClick(form.Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(130, 140));
  QTest::mouseClick(form.Canvas(), Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
  // Two clicks were made but one press is expected: the middle button does not reach MouseDown.
  ASSERT_EQ(editor->Presses.size(), 1u);
  EXPECT_EQ(editor->Presses[0].second, QPoint(130, 140));
  // Updates still pending would be painted together with the repaint.
  QCoreApplication::processEvents();
  editor->Painted.clear();
  // Measured from the corner of the visible region because the canvas is scrolled by now. A
  // rectangle near the canvas origin could be out of view, and the repaint would be clipped.
  const QRect part(form.Canvas()->visibleRegion().boundingRect().topLeft() + QPoint(20, 20), QSize(50, 40));
  form.Canvas()->repaint(part);
  ASSERT_FALSE(editor->Painted.empty());
  EXPECT_EQ(editor->Painted.back(), part);
}

// The suite's named objects in a folder of the test.
class TPrivateRuntime {
 public:
  TPrivateRuntime() {
    const char* old = std::getenv("MOLVO_RUNTIME_DIR");
    // Copied at once, since the setenv below may invalidate the pointer getenv returned.
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv("MOLVO_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  // Runs before dir_ is destroyed, so the variable stops naming the folder first. had_ tells a
  // variable that was unset from one set to an empty string, and the two are restored differently.
  ~TPrivateRuntime() {
    if (had_) {
      setenv("MOLVO_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      unsetenv("MOLVO_RUNTIME_DIR");
    }
  }

 private:
  testing_support::TTempDir dir_;
  std::string old_;
  bool had_ = false;
};

TEST_F(MainEntries, ConnectedToTheSuiteTheBracketIsTheToolsBusyFlag) {
  // Must be declared before the form: the variable has to be set when the window connects, and
  // destruction in reverse order keeps it set until the window is gone.
  TPrivateRuntime runtime;
  ui::TStartOptions options;
  options.UseSettingsStore = false;
  options.MessageBox = [](const std::string&, const std::string&, unsigned) { return platform::IDOK; };
  TMainWindow form(options);
  suite::TIPCTool* tool = form.IpcTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_TRUE(tool->RunsAlone());
  EXPECT_EQ(tool->GetUserName(), "\\DefaultUser");
  EXPECT_FALSE(form.Menu("MolvoMenuItems")->menuAction()->isVisible());
  // BeginBusy returns whether the flag was set already: false the first time, true the second. The
  // flag does not count, so a single EndBusy clears it after two calls.
  EXPECT_FALSE(form.BeginBusy());
  EXPECT_TRUE(tool->Busy());
  EXPECT_TRUE(form.BeginBusy());
  form.EndBusy();
  EXPECT_FALSE(tool->Busy());
  // A command reaches the window through the tool, sub-command first.
  tool->RunCommand("Zoom3||Zoom8");
  // Pitch 3 shows that Zoom8 did not take effect after Zoom3; otherwise the pitch would be 8.
  // ZoomOut then goes one level down from 3 to 2.
  EXPECT_EQ(form.Pitch(), 3);
  tool->RunCommand("ZoomOut");
  EXPECT_EQ(form.Pitch(), 2);
}

}  // namespace
