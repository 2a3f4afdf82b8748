/*
 * Collects a sequence name and lets the dialog close as accepted only when the name suits the
 * command. Setup must run before each use: it fills the list from the store and sets texts and
 * fields for the command. From then on edit_ holds the answer in all three modes, even while its
 * panel is hidden, and ListClick copies the chosen row into it. UpdateOK enables the button by the
 * same rules that done() checks again, and done() also asks before a sequence is overwritten or
 * deleted.
 */
#include "circuit/timing/ui/InputVectorDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/HostServices.h"
#include "circuit/timing/TransitionStore.h"

namespace zelk::ui {

namespace {
// Shown as the only row of an empty list. Its spaces and hyphens fail IsValidNameText, so it
// cannot be confused with a valid name.
const char kNone[] = "-- None --";
}

// An empty text passes here, so callers that need a name test for emptiness themselves.
bool TInputVectorDialog::IsValidNameText(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9A-Za-z_]{0,20}$"));
  return pattern.match(text).hasMatch();
}

// The store is kept by reference and must outlive the dialog.
TInputVectorDialog::TInputVectorDialog(TTransitions& store, std::function<int(const std::string&, unsigned)> ask,
                                       QWidget* parent)
    : QDialog(parent), store_(store), ask_(std::move(ask)) {
  setWindowFlag(Qt::Tool);
  setModal(true);
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  editPanel_ = new QWidget(this);
  auto* editLayout = new QVBoxLayout(editPanel_);
  editLayout->setContentsMargins(0, 0, 0, 0);
  editLabel_ = new QLabel(editPanel_);
  edit_ = new QLineEdit(editPanel_);
  edit_->setObjectName(QStringLiteral("SequenceNameEdit"));
  edit_->setMaxLength(20);
  // A validator checks the whole text after every change, typed or pasted.
  edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z_]{0,20}")), edit_));
  editLayout->addWidget(editLabel_);
  editLayout->addWidget(edit_);
  left->addWidget(editPanel_);
  listLabel_ = new QLabel(this);
  left->addWidget(listLabel_);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("TestSequencesListBox"));
  list_->setSortingEnabled(false);
  left->addWidget(list_);
  outer->addLayout(left);
  auto* buttons = new QVBoxLayout;
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  help_->setEnabled(false);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  buttons->addWidget(help_);
  buttons->addStretch();
  outer->addLayout(buttons);
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  // A click on the row that is already current does not change the current row, so both signals
  // are needed to copy its name again after the user has edited the text.
  connect(list_, &QListWidget::itemClicked, this, [this] { ListClick(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { ListClick(); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
    // Only Load takes a double click as OK; the other commands need the button or the Enter key.
    if (command_ == TSequenceCommand::Load && ok_->isEnabled()) accept();
  });
  connect(edit_, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
}

void TInputVectorDialog::Setup(TSequenceCommand command, const std::string& name) {
  command_ = command;
  std::vector<TSequenceNameItem> items;
  int selected = -1;
  store_.FillSequenceNames(items, TNoneEntry::WhenEmpty, name, selected);
  // Blocked until Setup returns, so filling the list does not run ListClick. For the same reason
  // Load has to copy the text of row 0 into edit_ itself.
  const QSignalBlocker quiet(list_);
  list_->clear();
  // The store's own placeholder (tag 1) is not a name.
  for (const TSequenceNameItem& item : items)
    if (item.Tag != 1) list_->addItem(QString::fromStdString(item.Text));
  // Sorted by hand because automatic sorting is off, and before the placeholder is added.
  list_->sortItems();
  const bool none = list_->count() == 0;
  if (none) list_->addItem(QString::fromLatin1(kNone));
  edit_->clear();
  switch (command) {
    case TSequenceCommand::Load:
      setWindowTitle(QStringLiteral(" Load Input Test Sequence"));
      listLabel_->setText(QStringLiteral("Available Input Test Sequences:"));
      editLabel_->setText(QStringLiteral("Sequence selected:"));
      edit_->setReadOnly(true);
      editPanel_->hide();
      if (!none) {
        list_->setCurrentRow(0);
        edit_->setText(list_->item(0)->text());
      }
      break;
    case TSequenceCommand::StoreAs:
      setWindowTitle(QStringLiteral(" Store Input Test Sequence as"));
      listLabel_->setText(QStringLiteral("Existing Input Test Sequences:"));
      editLabel_->setText(QStringLiteral("Store Current Sequence As:"));
      edit_->setReadOnly(false);
      editPanel_->show();
      // The store's current name is offered only when it is not empty and the list has names;
      // otherwise the suggestion is "Default".
      edit_->setText(none || store_.SequenceName().empty() ? QStringLiteral("Default")
                                                           : QString::fromStdString(store_.SequenceName()));
      edit_->setFocus();
      break;
    // No row is chosen and edit_ stays empty, so OK is disabled until the user picks a sequence.
    case TSequenceCommand::Delete:
      setWindowTitle(QStringLiteral(" Delete an Input Test Sequence"));
      listLabel_->setText(QStringLiteral("Select a Test Sequence to Delete:"));
      editLabel_->setText(QStringLiteral("Sequence to Delete:"));
      edit_->setReadOnly(true);
      editPanel_->hide();
      break;
  }
  // Needed even if the text did not change, because the command decides whether the name must be
  // in the list.
  UpdateOK();
}

std::string TInputVectorDialog::SequenceName() const { return edit_->text().toStdString(); }

void TInputVectorDialog::ListClick() {
  const bool stored = list_->count() > 1 || (list_->count() == 1 && list_->item(0)->text() != QLatin1String(kNone));
  if (stored && list_->currentItem()) edit_->setText(list_->currentItem()->text());
  UpdateOK();
}

void TInputVectorDialog::UpdateOK() {
  const QString text = edit_->text();
  ok_->setEnabled(!text.isEmpty() && IsValidNameText(text) && (command_ == TSequenceCommand::StoreAs || Listed(text)));
}

// Case is ignored: with "Test" in the list, storing as "test" counts as in use and brings up the
// question.
bool TInputVectorDialog::Listed(const QString& name) const {
  if (list_->count() == 1 && list_->item(0)->text() == QLatin1String(kNone)) return false;
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->text().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// Accepting by button, key or double click ends up here. Returning without the base call keeps the
// dialog open, so No and Cancel in the question both lead back to the name; a rejected dialog
// closes unchecked.
void TInputVectorDialog::done(int result) {
  if (result == QDialog::Accepted) {
    const QString name = edit_->text();
    // No command without a valid name.
    if (name.isEmpty() || !IsValidNameText(name)) return;
    const std::string quoted = name.toStdString();
    const unsigned question = platform::MB_YESNOCANCEL | platform::MB_ICONWARNING;
    switch (command_) {
      case TSequenceCommand::Load:
        if (!Listed(name)) return;
        break;
      case TSequenceCommand::StoreAs:
        if (Listed(name) &&
            ask_("Input sequence name already in use!\r\rWould you override the input sequence \"" + quoted + "\"?",
                 question) != platform::IDYES)
          return;
        break;
      case TSequenceCommand::Delete:
        if (!Listed(name)) return;
        if (ask_("Would you delete the input sequence \"" + quoted + "\"?", question) != platform::IDYES) return;
        break;
    }
  }
  QDialog::done(result);
}

}  // namespace zelk::ui
