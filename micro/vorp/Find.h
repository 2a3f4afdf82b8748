#pragma once
// The editor's find dialog: the text, match case and whole word; each
// "Find Next" asks the owner to search.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace vex8::vorp {

// How the text is matched.
struct TFindOptions {
  bool MatchCase = false;
  bool WholeWord = false;
};

class TFindDialog : public QDialog {
 public:
  explicit TFindDialog(QWidget* parent = nullptr);
  std::function<void(const QString& text, TFindOptions options)> OnFind;
  // Shows the dialog with Text to find.
  void Start(const QString& text);
  QLineEdit* TextEdit() const { return text_; }
  QCheckBox* MatchCase() const { return matchCase_; }
  QCheckBox* WholeWord() const { return wholeWord_; }
  QPushButton* FindButton() const { return find_; }

 private:
  QLineEdit* text_;
  QCheckBox* matchCase_;
  QCheckBox* wholeWord_;
  QPushButton* find_;
};

}  // namespace vex8::vorp
