#pragma once
// The Open Page dialogs of both browsers: a list of fixed entries and the
// user's most-recent-first addresses, with "Add", "Delete" and the home page
// choice.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <string>
#include <utility>
#include <vector>

#include "MolvoOptions.h"

namespace browsers {

struct TFixedEntry {
  QString Label;
  std::string Address;
};

class TRecentURLDialog : public QDialog {
 public:
  TRecentURLDialog(const QString& caption, std::vector<TFixedEntry> fixed, const QString& homeText,
                   TRecentList& urls, QWidget* parent = nullptr);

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
  QComboBox* list_ = nullptr;
  QCheckBox* home_ = nullptr;
  QCheckBox* add_ = nullptr;
  QPushButton* delete_ = nullptr;
  QString chosen_;
};

// The main browser's dialog.
std::unique_ptr<TRecentURLDialog> MakeGoToURLDialog(TMolvoOptions& options, QWidget* parent);
// The assistant's dialog.
std::unique_ptr<TRecentURLDialog> MakeOpenTopicDialog(TAssistOptions& options, QWidget* parent);

}  // namespace browsers
