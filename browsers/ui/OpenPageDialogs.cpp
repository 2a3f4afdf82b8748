/*
 * Lets the user pick or type an address from a combo box that shows fixed entries first and the
 * stored recent addresses after them. Edits, Delete included, touch only the box until the dialog
 * is accepted; done() then rebuilds the caller's recent list, and GetURL() turns the chosen text
 * into an address. The code relies on one layout throughout: positions below fixed_.size() are
 * fixed entries, and the positions from there on are recent ones.
 */
#include "browsers/ui/OpenPageDialogs.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "browsers/Links.h"

namespace browsers {

// The recent list is held by reference and written on acceptance, so the options that own it must
// outlive the dialog.
TRecentURLDialog::TRecentURLDialog(const QString& caption, std::vector<TFixedEntry> fixed, const QString& homeText,
                                   TRecentList& urls, QWidget* parent, TChooseFile chooseFile)
    : QDialog(parent), fixed_(std::move(fixed)), urls_(urls), chooseFile_(std::move(chooseFile)) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Open:"), this));
  list_ = new QComboBox(this);
  list_->setEditable(true);
  list_->setMaxVisibleItems(6);
  list_->setMinimumWidth(420);
  // Keeps the box from adding typed text by itself on Enter; done() decides what is recorded and
  // where.
  list_->setInsertPolicy(QComboBox::NoInsert);
  for (const TFixedEntry& entry : fixed_) list_->addItem(entry.Label);
  for (const std::string& url : urls_) {
    // Unused slots of the stored list are empty strings and would show up as blank rows.
    if (!url.empty()) list_->addItem(QString::fromStdString(url));
  }
  list_->setCurrentIndex(0);
  row->addWidget(list_, 1);
  layout->addLayout(row);
  home_ = new QCheckBox(homeText, this);
  layout->addWidget(home_);
  auto* group = new QGroupBox(QStringLiteral(" Page "), this);
  auto* groupRow = new QHBoxLayout(group);
  add_ = new QCheckBox(QStringLiteral("Add"), group);
  add_->setChecked(true);
  delete_ = new QPushButton(QStringLiteral("Delete"), group);
  groupRow->addWidget(add_);
  groupRow->addWidget(delete_);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  buttons->addStretch(1);
  for (QPushButton* b : {ok, browse, cancel, help}) buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(delete_, &QPushButton::clicked, this, &TRecentURLDialog::DeleteClick);
  connect(browse, &QPushButton::clicked, this, [this] {
    QString filter = QStringLiteral(
        "All documents (*.htm *.html *.xml *.asp *.php *.php3 *.php4 *.txt);;HTML documents (*.htm *.html);;"
        "XML files (*.xml);;Active server pages (*.asp);;PHP files (*.php *.php3 *.php4);;Text Files (*.txt);;"
        "All Files (*)");
    QString file;
    if (chooseFile_) {
      file = chooseFile_(this, windowTitle(), filter);
    } else {
      QString selected = QStringLiteral("HTML documents (*.htm *.html)");
      file = QFileDialog::getOpenFileName(this, windowTitle(), QString(), filter, &selected);
    }
    // An empty path means the file choice was cancelled, so the text already in the box stays.
    if (!file.isEmpty()) list_->setEditText(file);
  });
  connect(list_, &QComboBox::currentIndexChanged, this, [this] { UpdateDelete(); });
  // The signal is connected only after the box is filled, so the button's first state has to be
  // set here.
  UpdateDelete();
}

bool TRecentURLDialog::IsFixed(const QString& text) const {
  for (const TFixedEntry& entry : fixed_) {
    if (EqualsNoCase(entry.Label.toStdString(), text.toStdString())) return true;
  }
  return false;
}

// With two fixed entries, index 1 disables Delete and index 2 enables it; -1, no selection,
// disables it too.
void TRecentURLDialog::UpdateDelete() { delete_->setEnabled(list_->currentIndex() >= static_cast<int>(fixed_.size())); }

// Removes the recent entry that matches the text in the box. The search starts behind the fixed
// entries, and the stored list changes only if the dialog is accepted later.
void TRecentURLDialog::DeleteClick() {
  const QString text = list_->currentText();
  const int first = static_cast<int>(fixed_.size());
  if (list_->count() <= first || text.isEmpty() || IsFixed(text)) return;
  int at = first;
  for (; at < list_->count(); ++at) {
    if (EqualsNoCase(list_->itemText(at).toStdString(), text.toStdString())) {
      list_->removeItem(at);
      break;
    }
  }
  list_->setEditText(QString());
  // Selects the entry that moved up into the gap, or the last one left. With two fixed entries and
  // a single recent one, at is 2 and the count drops to 2, so index 1 is selected.
  list_->setCurrentIndex(std::min(at, list_->count() - 1));
  // setCurrentIndex emits nothing when the index stays the same, so the button is refreshed
  // directly.
  UpdateDelete();
}

// Both accept() and reject() end here. On cancel the recent list is left alone and chosen_ stays
// empty.
void TRecentURLDialog::done(int result) {
  chosen_.clear();
  if (result == QDialog::Accepted) {
    chosen_ = list_->currentText();
    std::vector<std::string> entries;
    for (int i = static_cast<int>(fixed_.size()); i < list_->count(); ++i) {
      entries.push_back(list_->itemText(i).toStdString());
    }
    const std::string address = chosen_.toStdString();
    if (add_->isChecked() && !address.empty() && !IsFixed(chosen_)) {
      // An address already listed is taken out first, so it moves to the front instead of
      // appearing twice: A, B, C with B chosen becomes B, A, C.
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (EqualsNoCase(*it, address)) {
          entries.erase(it);
          break;
        }
      }
      // Makes room before the insertion; a full list loses its last, oldest entry.
      if (entries.size() >= static_cast<size_t>(kRecentCount)) entries.pop_back();
      entries.insert(entries.begin(), address);
    }
    // Writes every slot, so that slots freed by Delete become empty instead of keeping their old
    // address.
    for (size_t i = 0; i < urls_.size(); ++i) urls_[i] = i < entries.size() ? entries[i] : std::string();
  }
  QDialog::done(result);
}

// Reads the text saved by done(), so call it after the dialog has closed.
std::string TRecentURLDialog::GetURL() const {
  for (const TFixedEntry& entry : fixed_) {
    if (entry.Label == chosen_) return entry.Address;
  }
  return chosen_.toStdString();
}

std::unique_ptr<TRecentURLDialog> MakeGoToURLDialog(TMolvoOptions& options, QWidget* parent, TChooseFile chooseFile) {
  return std::make_unique<TRecentURLDialog>(
      QStringLiteral("Molvo: Open a Courseware, Page or Document"),
      std::vector<TFixedEntry>{{QStringLiteral("Molvo Official Web Site!"), options.MolvoWebSite},
                               {QStringLiteral("Local Molvo Home Page!"), options.DefaultHomePage}},
      QStringLiteral("Register as Home Page"), options.URLs, parent, std::move(chooseFile));
}

std::unique_ptr<TRecentURLDialog> MakeOpenTopicDialog(TAssistOptions& options, QWidget* parent,
                                                      TChooseFile chooseFile) {
  return std::make_unique<TRecentURLDialog>(
      QStringLiteral("m-Wno: Open a page"),
      std::vector<TFixedEntry>{{QStringLiteral("Local Assistant Home Page!"), options.DefaultHomePage}},
      QStringLiteral("Register it as current topic Home Page"), options.URLs, parent, std::move(chooseFile));
}

}  // namespace browsers
