#pragma once
// The Open Page dialogs of both browsers: a list of fixed entries and the
// user's most-recent-first addresses, with "Add", "Delete" and the home page
// choice.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browsers/ui/Options.h"

namespace browsers {

// Asks for a file to open (Browse...); empty when the user cancelled.
using TChooseFile = std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>;

struct TFixedEntry {
  QString Label;
  std::string Address;
};

class TRecentURLDialog : public QDialog {
 public:
  TRecentURLDialog(const QString& caption, std::vector<TFixedEntry> fixed, const QString& homeText, TRecentList& urls,
                   QWidget* parent = nullptr, TChooseFile chooseFile = {});

  // The chosen address: a fixed entry's address, or the text itself.
  std::string GetURL() const;
  bool RegisterAsHome() const { return home_->isChecked(); }

  QComboBox* List() const { return list_; }
  QCheckBox* AddBox() const { return add_; }
  QCheckBox* HomeBox() const { return home_; }
  QPushButton* DeleteButton() const { return delete_; }
  void DeleteClick();

  void done(int result) override;

 private:
  bool IsFixed(const QString& text) const;
  void UpdateDelete();

  std::vector<TFixedEntry> fixed_;
  TRecentList& urls_;
  TChooseFile chooseFile_;
  QComboBox* list_ = nullptr;
  QCheckBox* home_ = nullptr;
  QCheckBox* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QString chosen_;
};

// The main browser's dialog.
std::unique_ptr<TRecentURLDialog> MakeGoToURLDialog(TMolvoOptions& options, QWidget* parent,
                                                    TChooseFile chooseFile = {});
// The assistant's dialog.
std::unique_ptr<TRecentURLDialog> MakeOpenTopicDialog(TAssistOptions& options, QWidget* parent,
                                                      TChooseFile chooseFile = {});

}  // namespace browsers
