// The paper setup and configuration dialogs and the state-machine preview.

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/circuit/editor/DialogTestKit.h"
#include "tests/circuit/editor/EditorTestKit.h"
#include "circuit/editor/PaperSetupDialog.h"

namespace {

using namespace editortest;
using dialogtest::Answer;

// Drives the paper dialogs and the state-machine file dialog as a user would, then checks what the
// document, the settings panel or the editor holds afterwards. Tests that go through a menu action
// first register a handler with Answer and then trigger the action; the handler works inside the
// open dialog and has to close it. What it sees is stored in locals of the test and checked once
// the dialog is gone, with a shared counter proving that the handler ran. The preview frame is
// also tested alone, where a grab makes it paint so that its last text can be read.
class PaperDialogs : public TEditorFixture {};

// The wire's 300 units exceed the 273 that A5 vertical leaves, so the first OK must be refused and
// the second, on A3, accepted.
TEST_F(PaperDialogs, PaperTooSmallForTheDrawingIsRefused) {
  // A wire 300 units long: A5 vertical holds 297 - 24 units.
  zelktest::Wire(Db(), {{0, 10}, {300, 10}});
  // Kept to show that format 5 at the end came from the dialog and was not the starting value.
  const int before = Db().GetPaperFormat();
  auto seen = std::make_shared<int>(0);
  bool stayedOpen = false;
  Answer<TPaperSetupDialog>(
      [&stayedOpen](TPaperSetupDialog& d) {
        d.SetPaper(0);  // A5 vertical
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        // Read between the two clicks: a refusal shows as the dialog still being open after OK,
        // which also lets the same handler go on to choose a larger paper.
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
  // The accepted size must be the newest undo entry, so that the change of paper can be undone
  // like an edit.
  EXPECT_EQ(Db().UndoJournal().LastKind(), TUndoKind::PaperFormat);
}

TEST_F(PaperDialogs, PanelIndexesAndConfiguration) {
  TPaperSetupDialog d;
  for (int i = 0; i < 6; ++i) {
    d.SetPaper(i);
    EXPECT_EQ(d.GetPaper(), i);
  }
  // An index outside 0 to 5 clears the size list, yet GetPaper still gives a usable answer:
  // vertical with no size chosen reads as 2.
  d.SetPaper(9);
  EXPECT_EQ(d.Panel->SizeList->currentIndex(), -1);
  EXPECT_TRUE(d.Panel->Vertical->isChecked());
  EXPECT_EQ(d.GetPaper(), 2);
  // The empty rectangle is tried on index 0, the same A5 that is too small for a 300-unit wire.
  d.SetDrawing({0, 0, 0, 0}, 12, 12);  // an empty drawing fits every paper
  d.SetPaper(0);
  EXPECT_TRUE(d.DrawingFits());

  TConfigSetupDialog c;
  c.LoadSetting(99);  // unknown code: A4 vertical
  EXPECT_EQ(c.Panel->GetPaper(), 2);
  // Setting codes and panel indexes are different numbers: code 12 is shown as index 4 and must
  // come back as 12, not as 4.
  c.LoadSetting(12);
  EXPECT_EQ(c.Panel->GetPaper(), 4);
  EXPECT_EQ(c.ChosenCode(), 12);
}

TEST_F(PaperDialogs, StateMachinePreview) {
  zelktest::TTempSettings dir;
  const std::string bad = (dir.Folder() / "bad.fsm").string();
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // frame reads the file.
  std::ofstream(bad) << "not a state machine";
  const std::string good = (testing_support::DataDir() / "fsm" / "toggle.fsm").string();
  TPreviewFrame frame;
  frame.resize(200, 200);
  frame.SetFilename(bad);
  EXPECT_FALSE(frame.HasInterpreter());
  // The frame is not shown on screen; grab renders it, which runs the painting that sets
  // LastPaintText. Without it the text would be that of an earlier paint.
  frame.grab();
  EXPECT_EQ(frame.LastPaintText(), "Preview");
  frame.SetFilename(good);
  ASSERT_TRUE(frame.HasInterpreter());
  EXPECT_EQ(frame.ComponentName(), "toggle");
  frame.grab();
  EXPECT_NE(frame.LastPaintText(), "Preview");
  // The same file in another case changes nothing.
  QString upper = QString::fromStdString(good).toUpper();
  // Where file names are case-sensitive the upper-case path names no file, so keeping the
  // interpreter and the old spelling in ShownFile shows that the names are compared without case
  // before anything is loaded.
  frame.SetFilename(upper.toStdString());
  EXPECT_TRUE(frame.HasInterpreter());
  EXPECT_EQ(frame.ShownFile(), good);
  // Going from a good file to a bad one must drop the interpreter, not keep the last symbol that
  // worked.
  frame.SetFilename(bad);
  EXPECT_FALSE(frame.HasInterpreter());
}

// --- The state-machine open dialog of the Load FSM entry ------------------------------------

// A main window whose file dialogs are the program's own.
class StateMachineOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ =
        std::make_unique<zelktest::TTestWindow>(false, std::function<uint32_t()>{}, true, [](ui::TStartOptions& o) {
          // Clears the file dialog hook in the start options, so that the handlers meet a real
          // QFileDialog.
          o.FileDialog = nullptr;
          o.Settings.UseAcousticMessage = false;
        });
    window_->Form().resize(900, 700);
    window_->Form().show();
    // Clicks, focus and visibility checks in the dialogs need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_->Form()));
  }
  void TearDown() override { window_.reset(); }
  ui::TMainWindow& Form() { return window_->Form(); }
  zelktest::TTestWindow& Window() { return *window_; }

  // The dialog's folder with a state machine and a file that is none.
  struct TFolder {
    // The order matters: FillFolder fills the members by position and the tests unpack them as
    // bad, good.
    std::string Bad, Good;
  };
  TFolder FillFolder(const zelktest::TTempSettings& dir) {
    TFolder f{(dir.Folder() / "bad.fsm").string(), (dir.Folder() / "toggle.fsm").string()};
    std::ofstream(f.Bad) << "not a state machine";
    std::filesystem::copy_file(testing_support::DataDir() / "fsm" / "toggle.fsm", f.Good);
    // Makes the dialog start in the temporary folder, so this must be set before the action is
    // triggered.
    Form().Settings().LastPathUsed = dir.Folder().string();
    return f;
  }

 private:
  std::unique_ptr<zelktest::TTestWindow> window_;
};

// The visible file view of an open dialog (list or details).
QAbstractItemView* FileView(QFileDialog& d) {
  // QFileDialog owns both views under these names and shows one at a time; a click on the hidden
  // one would select nothing.
  for (const char* name : {"listView", "treeView"})
    if (auto* v = d.findChild<QAbstractItemView*>(QString::fromLatin1(name)); v && v->isVisible()) return v;
  return nullptr;
}

// Clicks a file's entry once the dialog has listed it; false when it never shows.
bool ClickFile(QFileDialog& d, const std::string& path) {
  auto* model = d.findChild<QFileSystemModel*>();
  QAbstractItemView* view = FileView(d);
  if (!model || !view) return false;
  QModelIndex index;
  // QFileSystemModel reads folders in the background, so the entry may appear late. Waiting runs
  // the event loop that delivers the listing, for at most 300 x 10 ms, about 3 seconds.
  for (int i = 0; i < 300; ++i) {
    index = model->index(QString::fromStdString(path));
    if (index.isValid() && !view->visualRect(index).isEmpty()) break;
    QTest::qWait(10);
  }
  if (!index.isValid()) return false;
  view->scrollTo(index);
  const QRect r = view->visualRect(index);
  // The loop can also end by timeout with a valid index that has no place in the view, so the
  // rectangle is checked again after scrolling.
  if (r.isEmpty()) return false;
  // Aims 8 pixels from the left edge, since the middle of a wide row can lie beyond the icon and
  // name. Item views take mouse events on their viewport.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 8, r.center().y()));
  return true;
}

TEST_F(StateMachineOpen, LoadFSMShowsTheSymbolOfTheSelectedFile) {
  zelktest::TTempSettings dir;
  const auto [bad, good] = FillFolder(dir);

  struct TSeenType {
    // The two loaded flags start opposite to the results expected, so a handler that skips the
    // checks cannot pass.
    bool ClickedBad = false, ClickedGood = false, BadLoaded = true, GoodLoaded = false;
    std::string BadPaint, GoodPaint;
  } seen;
  auto answered = std::make_shared<int>(0);
  Answer<QFileDialog>(
      [&seen, bad, good](QFileDialog& d) {
        auto* frame = d.findChild<TPreviewFrame*>(QStringLiteral("PreviewFrame"));
        if (frame) {
          // The bad file goes first: the good one then has to replace a "Preview" already shown.
          seen.ClickedBad = ClickFile(d, bad);
          frame->grab();
          seen.BadPaint = frame->LastPaintText();
          seen.BadLoaded = frame->HasInterpreter();
          seen.ClickedGood = ClickFile(d, good);
          frame->grab();
          seen.GoodPaint = frame->LastPaintText();
          seen.GoodLoaded = frame->HasInterpreter();
          if (const QByteArray folder = qgetenv("ZELK_DIALOG_SCREENS"); !folder.isEmpty())
            d.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/zelk-fsm-open.png"));
        }
        auto* buttons = d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        // Open is pressed only with the good file clicked. Otherwise the dialog is rejected, so
        // that it closes and the checks after it report the failure instead of the test hanging.
        if (seen.ClickedGood && buttons && buttons->button(QDialogButtonBox::Open)) {
          QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
        } else {
          d.reject();
        }
      },
      answered);
  Form().Action("CmpFSMOpen")->trigger();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(*answered, 1);
  ASSERT_TRUE(seen.ClickedBad);
  ASSERT_TRUE(seen.ClickedGood);
  EXPECT_EQ(seen.BadPaint, "Preview");
  EXPECT_FALSE(seen.BadLoaded);
  EXPECT_TRUE(seen.GoodLoaded);
  // rfind with position 0 is a prefix test: the painted text must begin with the component's name
  // and may go on after it.
  EXPECT_EQ(seen.GoodPaint.rfind("toggle", 0), 0u) << seen.GoodPaint;
  // The chosen block is ready to be placed.
  auto* editor = TEditor::Of(Form());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Mode(), TEditorMode::Insert);
  EXPECT_EQ(Window().Db().PlacementRecord().Kind, kindFSM);
  EXPECT_TRUE(Window().Boxes->Boxes.empty());
}

// A user types the name instead of clicking it: the symbol follows the
// text, whether a bare name in the shown folder, one without its
// extension, or a whole path; a name of no file shows "Preview".
TEST_F(StateMachineOpen, TypedNameShowsTheSymbolOfThatFile) {
  zelktest::TTempSettings dir;
  const auto [bad, good] = FillFolder(dir);

  struct TTyped {
    std::string Text;
    bool Loaded;
  };
  // Each result differs from the one before it, so a preview left over from the previous name
  // fails the next case.
  const std::vector<TTyped> cases = {
      {"toggle.fsm", true}, {"nothing.fsm", false}, {"toggle", true}, {"bad.fsm", false}, {good, true},
  };
  struct TSeenType {
    bool HasField = false;
    std::vector<std::string> Paints;
    std::vector<bool> Loaded;
  } seen;
  auto answered = std::make_shared<int>(0);
  Answer<QFileDialog>(
      [&seen, &cases](QFileDialog& d) {
        auto* frame = d.findChild<TPreviewFrame*>(QStringLiteral("PreviewFrame"));
        auto* field = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The dialog holds the keyboard as it does for a user, who types
        // into the focused field (the list then leaves the text alone).
        QApplication::setActiveWindow(&d);
        if (field) field->setFocus();
        // Focus is part of the condition because typing into an unfocused field would not test
        // what a user does; without it no case runs and the assert on HasField stops the test.
        seen.HasField = frame && field && field->isVisible() && field->hasFocus();
        if (seen.HasField) {
          for (const TTyped& c : cases) {
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            // The keys arrive one by one, so the frame also passes through partial names such as
            // "tog"; only the state after the full text is recorded.
            QTest::keyClicks(field, QString::fromStdString(c.Text));
            QTest::qWait(20);
            frame->grab();
            seen.Paints.push_back(frame->LastPaintText());
            seen.Loaded.push_back(frame->HasInterpreter());
          }
        }
        d.reject();
      },
      answered);
  Form().Action("CmpFSMOpen")->trigger();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(*answered, 1);
  ASSERT_TRUE(seen.HasField);
  // Guards the indexing below, which pairs results with cases by position.
  ASSERT_EQ(seen.Paints.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Text);
    EXPECT_EQ(seen.Loaded[i], cases[i].Loaded);
    if (cases[i].Loaded) {
      EXPECT_EQ(seen.Paints[i].rfind("toggle", 0), 0u) << seen.Paints[i];
    } else {
      EXPECT_EQ(seen.Paints[i], "Preview");
    }
  }
}

// The "Files of type" caption and list look like any enabled label and
// combo box of the same window from the first show, not only after a click.
TEST_F(StateMachineOpen, FilesOfTypeLooksNormalFromTheStart) {
  // Palettes and pictures are copied here while the dialog lives, because its widgets are gone
  // when the comparisons run.
  struct TLook {
    bool Found = false, ComboEnabled = false, LabelEnabled = false;
    QPalette Combo, Label, FreshCombo, FreshLabel;
    QImage ComboPicture, FreshComboPicture, LabelPicture, FreshLabelPicture;
  } look;
  auto answered = std::make_shared<int>(0);
  Answer<QFileDialog>(
      [&look](QFileDialog& d) {
        QApplication::setActiveWindow(&d);
        auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* label = d.findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
        look.Found = combo && label && combo->isVisible() && label->isVisible();
        if (!look.Found) {
          d.reject();
          return;
        }
        look.ComboEnabled = combo->isEnabled();
        look.LabelEnabled = label->isEnabled();
        look.Combo = combo->palette();
        look.Label = label->palette();
        look.ComboPicture = combo->grab().toImage();
        look.LabelPicture = label->grab().toImage();
        // The same two made afresh in the same window.
        auto* freshCombo = new QComboBox(&d);
        // The fresh box shows this first item, so the pictures can match only while the dialog's
        // box has its first file type current.
        freshCombo->addItem(combo->itemText(0));
        // The pictures are compared pixel by pixel, so both widgets need the same size.
        freshCombo->setGeometry(QRect(QPoint(0, 0), combo->size()));
        auto* freshLabel = new QLabel(label->text(), &d);
        freshLabel->setGeometry(QRect(QPoint(0, 0), label->size()));
        freshLabel->setAlignment(label->alignment());
        freshCombo->show();
        freshLabel->show();
        look.FreshCombo = freshCombo->palette();
        look.FreshLabel = freshLabel->palette();
        look.FreshComboPicture = freshCombo->grab().toImage();
        look.FreshLabelPicture = freshLabel->grab().toImage();
        delete freshCombo;
        delete freshLabel;
        d.reject();
      },
      answered);
  Form().Action("CmpFSMOpen")->trigger();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(*answered, 1);
  ASSERT_TRUE(look.Found);
  EXPECT_TRUE(look.ComboEnabled);
  EXPECT_TRUE(look.LabelEnabled);
  for (QPalette::ColorRole role : {QPalette::Button, QPalette::ButtonText, QPalette::Window, QPalette::WindowText,
                                   QPalette::Base, QPalette::Text}) {
    SCOPED_TRACE(static_cast<int>(role));
    EXPECT_EQ(look.Combo.color(QPalette::Active, role), look.FreshCombo.color(QPalette::Active, role));
    EXPECT_EQ(look.Label.color(QPalette::Active, role), look.FreshLabel.color(QPalette::Active, role));
  }
  // Equal palettes are not enough: a widget drawn as disabled or in another colour group can still
  // hold the same active colours, and the pictures catch that.
  EXPECT_EQ(look.ComboPicture, look.FreshComboPicture);
  EXPECT_EQ(look.LabelPicture, look.FreshLabelPicture);
}

// The counterpart of opening a file, which puts the editor in Insert mode: after Escape it must
// still be in Select mode, with no message box shown.
TEST_F(StateMachineOpen, CancelledOpenPreparesNothing) {
  auto answered = std::make_shared<int>(0);
  Answer<QFileDialog>([](QFileDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, answered);
  Form().Action("CmpFSMOpen")->trigger();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(*answered, 1);
  EXPECT_EQ(TEditor::Of(Form())->Mode(), TEditorMode::Select);
  EXPECT_TRUE(Window().Boxes->Boxes.empty());
}

}  // namespace
