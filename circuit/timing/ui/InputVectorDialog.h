#pragma once
// The small modal dialog that picks or names an input sequence for the
// timing window's Load, Store As and Delete commands.  It only collects and
// checks the name; the window carries out the command.

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelk {
class TTransitions;
}

namespace zelk::ui {

// The sequence command the dialog asks a name for.
enum class TSequenceCommand : uint8_t { Load, StoreAs, Delete };

class TInputVectorDialog : public QDialog {
 public:
  // Ask shows a question box (text, Windows flags) and answers IDYES ...
  TInputVectorDialog(TTransitions& store, std::function<int(const std::string&, unsigned)> ask,
                     QWidget* parent = nullptr);
  void Setup(TSequenceCommand command, const std::string& name);
  TSequenceCommand Command() const { return command_; }
  std::string SequenceName() const;
  QLineEdit* SequenceNameEdit() const { return edit_; }
  QListWidget* TestSequencesListBox() const { return list_; }
  QPushButton* ButtonOK() const { return ok_; }
  QWidget* EditPanel() const { return editPanel_; }
  // Only these characters make a name (the whole text is checked, so a
  // pasted text cannot slip anything else in).
  static bool IsValidNameText(const QString& text);

 protected:
  void done(int result) override;

 private:
  void ListClick();
  void UpdateOK();
  bool Listed(const QString& name) const;

  TTransitions& store_;
  std::function<int(const std::string&, unsigned)> ask_;
  TSequenceCommand command_ = TSequenceCommand::Load;
  QWidget* editPanel_ = nullptr;
  QLabel* editLabel_ = nullptr;
  QLabel* listLabel_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* help_ = nullptr;
};

}  // namespace zelk::ui
