/*
 * Asks what a save should do about a file changed on disk and turns the reply into one of three
 * answers. A supplied handler is asked with Yes, No and Cancel; without one, a modal Qt box offers
 * buttons named after the choices. Both show the same question text.
 */
#include "suite/ui/ChangedFileQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace suite {

std::string ChangedFileQuestion(const std::string& fileName) {
  return "The file \"" + fileName +
         "\" has been changed on disk since it was opened or last saved, by another window or program.\r"
         "Overwrite it with this version, save this version under another name, or cancel?";
}

TChangedFileAnswer AskAboutChangedFile(QWidget* parent, const std::string& fileName, const std::string& caption,
                                       const platform::TMessageBoxHandler& boxes) {
  const std::string text = ChangedFileQuestion(fileName);
  if (boxes) {
    switch (boxes(text, caption, platform::MB_YESNOCANCEL | platform::MB_ICONWARNING)) {
      case platform::IDYES:
        return TChangedFileAnswer::Overwrite;
      case platform::IDNO:
        return TChangedFileAnswer::SaveAs;
      default:
        return TChangedFileAnswer::Cancel;
    }
  }
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Warning);
  box.setWindowTitle(QString::fromStdString(caption));
  // The question breaks its line with a carriage return, which the handler receives unchanged; the
  // Qt box gets a newline instead.
  box.setText(QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
  QPushButton* saveAs = box.addButton(QStringLiteral("Save &As..."), QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(saveAs);
  box.setEscapeButton(cancel);
  box.exec();
  // Compares button pointers, since the return value of exec is opaque for custom buttons;
  // anything unmatched ends as Cancel.
  if (box.clickedButton() == overwrite) return TChangedFileAnswer::Overwrite;
  if (box.clickedButton() == saveAs) return TChangedFileAnswer::SaveAs;
  return TChangedFileAnswer::Cancel;
}

}  // namespace suite
