/*
 * Builds the find dialog and passes each request on through OnFind; the search itself is the
 * owner's. The dialog is shown without blocking, so the editor stays usable between two searches.
 */
#include "micro/vorp/Find.h"

#include <QGridLayout>
#include <QLabel>

namespace vex8::vorp {

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Find"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Fi&nd what:")), 0, 0);
  text_ = new QLineEdit(this);
  grid->addWidget(text_, 0, 1);
  find_ = new QPushButton(QStringLiteral("&Find Next"), this);
  // Enter in the text field presses this button.
  find_->setDefault(true);
  grid->addWidget(find_, 0, 2);
  wholeWord_ = new QCheckBox(QStringLiteral("Match &whole word only"), this);
  matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
  grid->addWidget(wholeWord_, 1, 0, 1, 2);
  grid->addWidget(matchCase_, 2, 0, 1, 2);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  grid->addWidget(cancel, 1, 2);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
  connect(find_, &QPushButton::clicked, this, [this] {
    // Without a handler, or with nothing typed, the click does nothing.
    if (OnFind && !text_->text().isEmpty())
      OnFind(text_->text(), {.MatchCase = matchCase_->isChecked(), .WholeWord = wholeWord_->isChecked()});
  });
}

void TFindDialog::Start(const QString& text) {
  // An empty text leaves the previous search text in place, so a search can be repeated after the
  // dialog was closed.
  if (!text.isEmpty()) text_->setText(text);
  show();
  raise();
  text_->setFocus();
}

}  // namespace vex8::vorp
