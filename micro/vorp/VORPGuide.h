#pragma once
// The VEX8 short guide: one page per tab about the micro computer, its
// processor, its ports and its instruction groups.  A page is read from the
// guide folder when it is there, else made here (the instruction pages from
// the instruction table).

#include <QTabBar>
#include <QTextBrowser>
#include <QWidget>
#include <string>

#include "VORPRegistry.h"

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

class TVEX8GuideForm : public QWidget {
 public:
  TVEX8GuideForm(TVEX8Options& options, QWidget* owner);
  QTabBar* Tabs() const { return tabs_; }
  QTextBrowser* Browser() const { return browser_; }
  // The address shown last ("About:blank" for none).
  const QString& Address() const { return address_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTab(int tab);

  TVEX8Options& options_;
  QTabBar* tabs_;
  QTextBrowser* browser_;
  QString address_;
};

}  // namespace vex8::vorp
