// The input sequence dialog and the window's sequence commands: the empty
// list, the name filter (typed and pasted), the override and delete
// questions, Store without a name, and deleting the loaded sequence.

#include <QClipboard>
#include <QLabel>

#include "tests/circuit/timing/ui/window/TimingWindowKit.h"

namespace timingwindow {
namespace {

using SequenceDialog = TTimingWindowFixture;

TEST_F(SequenceDialog, NoSequencesShowsNoneWithOkDisabled) {
  OpenTiming();
  TInputVectorDialog dialog(Store(), [](const std::string&, unsigned) { return platform::IDYES; });
  for (TSequenceCommand command : {TSequenceCommand::Load, TSequenceCommand::Delete}) {
    const int mode = static_cast<int>(command);
    dialog.Setup(command, {});
    ASSERT_EQ(dialog.TestSequencesListBox()->count(), 1) << mode;
    EXPECT_EQ(dialog.TestSequencesListBox()->item(0)->text(), QStringLiteral("-- None --"));
    EXPECT_FALSE(dialog.ButtonOK()->isEnabled()) << mode;
    EXPECT_TRUE(dialog.EditPanel()->isHidden()) << mode;
    // A click on the placeholder names nothing.
    dialog.TestSequencesListBox()->setCurrentRow(0);
    EXPECT_TRUE(dialog.SequenceNameEdit()->text().isEmpty()) << mode << dialog.SequenceNameEdit()->text().toStdString();
    EXPECT_FALSE(dialog.ButtonOK()->isEnabled());
  }
  dialog.Setup(TSequenceCommand::StoreAs, {});
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral(" Store Input Test Sequence as"));
  EXPECT_EQ(dialog.SequenceNameEdit()->text(), QStringLiteral("Default"));
  EXPECT_TRUE(dialog.ButtonOK()->isEnabled());
  // The load and delete commands are off without sequences; Cancel stores nothing.
  EXPECT_FALSE(W().Action("VectorsLoad")->isEnabled());
  EXPECT_FALSE(W().Action("VectorsDelete")->isEnabled());
  AnswerDialog([](TInputVectorDialog& d) { d.reject(); });
  Trigger("VectorsStoreAs");
  EXPECT_FALSE(Store().HasInputSequences());
}

TEST_F(SequenceDialog, NamesAcceptOnlyLettersDigitsAndUnderscoreTypedOrPasted) {
  OpenTiming();
  TInputVectorDialog dialog(Store(), [](const std::string&, unsigned) { return platform::IDYES; });
  dialog.Setup(TSequenceCommand::StoreAs, {});
  QLineEdit* edit = dialog.SequenceNameEdit();
  edit->clear();
  QTest::keyClicks(edit, "a b-c_9");
  EXPECT_EQ(edit->text(), QStringLiteral("abc_9"));
  // The 21st character is refused.
  edit->clear();
  QTest::keyClicks(edit, "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(edit->text().size(), 20);
  // Pasted text goes through the same check as a whole.
  struct TCaseType {
    const char* Pasted;
    bool Taken;
  };
  for (const TCaseType& c : {TCaseType{"Seq 1", false}, TCaseType{"Seq-1", false}, TCaseType{"Seq_1", true}}) {
    edit->clear();
    QApplication::clipboard()->setText(QString::fromLatin1(c.Pasted));
    edit->paste();
    EXPECT_EQ(edit->text() == QString::fromLatin1(c.Pasted), c.Taken) << c.Pasted;
    EXPECT_EQ(dialog.ButtonOK()->isEnabled(), c.Taken) << c.Pasted;
  }
  // OK with an empty name stores nothing and keeps the dialog.
  edit->clear();
  EXPECT_FALSE(dialog.ButtonOK()->isEnabled());
  dialog.show();
  dialog.accept();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(TInputVectorDialog::IsValidNameText(QStringLiteral("a b")));
  EXPECT_TRUE(TInputVectorDialog::IsValidNameText(QStringLiteral("A_1")));
}

TEST_F(SequenceDialog, StoringOverAnotherCaseAsksToOverrideAndDeleteAsks) {
  OpenTiming();
  AnswerDialog([](TInputVectorDialog& d) { Name(d, "Test_1"); });
  Trigger("VectorsStoreAs");
  ASSERT_TRUE(Store().HasInputSequences());
  EXPECT_TRUE(W().Action("VectorsLoad")->isEnabled());
  // "test_1" over "Test_1": No keeps the dialog open, Yes stores.
  std::vector<std::string> asked;
  AnswerDialog([&asked, this](TInputVectorDialog& d) {
    Boxes().Answers = {platform::IDNO, platform::IDYES};
    Name(d, "test_1");
    asked.push_back(d.isVisible() ? "open" : "closed");
    QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
  });
  Trigger("VectorsStoreAs");
  EXPECT_EQ(asked, (std::vector<std::string>{"open"}));
  EXPECT_TRUE(Boxes().Saw("Input sequence name already in use!\r\rWould you override the input sequence \"test_1\"?"));
  EXPECT_EQ(Store().SequenceName(), "test_1");
  // Delete asks by name; a name not listed keeps the dialog.
  AnswerDialog([this](TInputVectorDialog& d) {
    EXPECT_FALSE(d.ButtonOK()->isEnabled());
    d.TestSequencesListBox()->setCurrentRow(0);
    Boxes().Answers = {platform::IDYES};
    QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
  });
  Trigger("VectorsDelete");
  EXPECT_TRUE(Boxes().Saw("Would you delete the input sequence \""));
  EXPECT_FALSE(Store().HasInputSequences());
  EXPECT_TRUE(W().SequenceLabel()->text().isEmpty());
}

// Deleting the loaded sequence asks New's questions first: with edits
// pending a Cancel keeps every edit.
TEST_F(SequenceDialog, DeletingTheLoadedSequenceAsksBeforeDroppingEdits) {
  OpenTiming();
  const int64_t P = Period();
  Show(6 * P);
  Trigger("TimeEditEdge");
  Click(At("CLR", 2 * P));
  AnswerDialog([](TInputVectorDialog& d) { Name(d, "A"); });
  Trigger("VectorsStoreAs");
  Click(At("CLR", 4 * P));
  ASSERT_TRUE(W().SequencesModified());
  const auto edges = SwitchEdges();
  // Store: under the current name, no dialog.
  Trigger("VectorsStore");
  EXPECT_FALSE(W().SequencesModified());
  EXPECT_FALSE(W().Action("VectorsStore")->isEnabled());
  Click(At("CLR", 5 * P));
  ASSERT_TRUE(W().SequencesModified());
  const auto edited = SwitchEdges();
  AnswerDialog([this](TInputVectorDialog& d) {
    d.TestSequencesListBox()->setCurrentRow(0);
    Boxes().Answers = {platform::IDYES, platform::IDCANCEL};
    QTest::mouseClick(d.ButtonOK(), Qt::LeftButton);
  });
  Trigger("VectorsDelete");
  EXPECT_TRUE(Boxes().Saw("Would you save them, before you clear the diagram?"));
  EXPECT_TRUE(Store().HasInputSequences());
  EXPECT_EQ(SwitchEdges(), edited);
  EXPECT_TRUE(W().SequencesModified());
  EXPECT_NE(edges, edited);
}

}  // namespace
}  // namespace timingwindow
