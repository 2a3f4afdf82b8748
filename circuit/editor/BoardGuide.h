#pragma once
// "VEX8 Microcomputer System Short Guide": four pages about the board, its
// processor and its ports, shared with the emulator's guide.  A page is read
// from the guide folder when it is there, else the copy compiled into the
// emulator's library is shown.

#include <QTabBar>
#include <QTextBrowser>
#include <QWidget>

namespace zelk::ui {

struct TSettings;

class TBoardGuide : public QWidget {
 public:
  // Settings: the program's, where the guide's place, page and folder are kept.
  TBoardGuide(TSettings& settings, QWidget* owner);
  QTabBar* Tabs() const { return tabs_; }
  QTextBrowser* Browser() const { return browser_; }
  // The address of the page shown ("About:blank" for none).
  const QString& Address() const { return address_; }
  QAction* StayOnTopAction() const { return stayOnTop_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowTab(int tab);

  TSettings& settings_;
  QTabBar* tabs_;
  QTextBrowser* browser_;
  QAction* stayOnTop_;
  QString address_;
};

}  // namespace zelk::ui
