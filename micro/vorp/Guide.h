#pragma once
// The VEX8 short guide: one page per tab about the micro computer, its
// processor, its ports and its instruction groups.  A page is read from the
// guide folder when it is there, else made here (the instruction pages from
// the instruction table).

#include <QToolButton>
#include <QTextBrowser>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "micro/vorp/Settings.h"

namespace vex8::vorp {

constexpr int kGuideTabCount = 17;
// Tabs 0..3 are the board pages (resources/guide), which the circuit
// simulator's board guide shows too.
constexpr int kBoardPageCount = 4;
void InitBoardGuideResources();
const char* GuideTabCaption(int tab);
const char* GuidePageName(int tab);
// The page of a tab as HTML; empty for a tab outside 0..16.
std::string GuidePageHtml(int tab);
// Writes the 17 pages into Folder; false when one cannot be written.
bool WriteGuidePages(const std::string& folder);

// A tab control whose tabs wrap onto as many rows as the width needs, so
// every tab's caption shows at once.
class TMultiLineTabs : public QWidget {
 public:
  explicit TMultiLineTabs(QWidget* parent = nullptr);
  void AddTab(const QString& caption);
  int count() const { return static_cast<int>(tabs_.size()); }
  QString tabText(int index) const;
  QRect tabRect(int index) const;
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  // The rows the tabs take at the present width.
  int RowCount() const;
  std::function<void(int index)> OnCurrentChanged;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The tabs' places at Width, and the rows they take.
  int Arrange(int width, std::vector<QRect>* places) const;

  std::vector<QToolButton*> tabs_;
  int current_ = -1;
};

class TGuideWindow : public QWidget {
 public:
  TGuideWindow(TVEX8Options& options, QWidget* owner);
  TMultiLineTabs* Tabs() const { return tabs_; }
  QTextBrowser* Browser() const { return browser_; }
  // The address shown last ("About:blank" for none).
  const QString& Address() const { return address_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTab(int tab);

  TVEX8Options& options_;
  TMultiLineTabs* tabs_;
  QTextBrowser* browser_;
  QString address_;
};

}  // namespace vex8::vorp
