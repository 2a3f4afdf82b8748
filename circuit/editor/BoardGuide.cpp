/*
 * Shows four guide pages in a tool window, with a tab bar above a text browser. The constructor
 * restores the saved place and tab, ShowTab loads a page and records its index, and closing the
 * window stores its geometry. All of this is kept in the settings object, held by reference, which
 * must outlive the window. One index ties together the tab, the entry in kPages and the built-in
 * page, so their orders must agree.
 */
#include "circuit/editor/BoardGuide.h"

#include "suite/ui/ScreenPlace.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "micro/vorp/Guide.h"
#include "circuit/editor/BoardWindow.h"
#include "circuit/settings/Settings.h"

namespace zelk::ui {

namespace {

struct TGuidePage {
  const char* Caption;
  const char* Page;
};
// The first four pages of the emulator's guide, under the board's captions.
constexpr TGuidePage kPages[4] = {{"VEX8 Microcomputer Board Architecture", "SystemArchit.htm"},
                                  {"VEX8 Processor Architecture", "VEX8Architecture.htm"},
                                  {"VEX8 Input Port", "InputPort.htm"},
                                  {"VEX8 Output Port", "OutputPort.htm"}};

}  // namespace

TBoardGuide::TBoardGuide(TSettings& settings, QWidget* owner) : QWidget(owner, Qt::Tool), settings_(settings) {
  // Closing the window deletes it, so it must be created with new, and a pointer kept elsewhere
  // dangles afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("VEX8 Microcomputer System Short Guide"));
  setMinimumSize(600, 300);
  setUpdatesEnabled(false);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabBar(this);
  tabs_->setExpanding(false);
  for (const TGuidePage& p : kPages) tabs_->addTab(QLatin1String(p.Caption));
  browser_ = new QTextBrowser(this);
  // A click on a link does not navigate; pages change through the tabs.
  browser_->setOpenLinks(false);
  layout->addWidget(tabs_);
  layout->addWidget(browser_);
  stayOnTop_ = new QAction(QStringLiteral("&Stay on Top"), this);
  stayOnTop_->setCheckable(true);
  connect(stayOnTop_, &QAction::triggered, this, [this](bool on) {
    // Changing a window flag hides the window, so it has to be shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    show();
  });
  setContextMenuPolicy(Qt::ActionsContextMenu);
  addAction(stayOnTop_);

  // Only all four values at -1 mean nothing was saved; a window at Left -1 and Top 40 still has a
  // place.
  if (settings_.VEX8BoardGuide_Left == -1 && settings_.VEX8BoardGuide_Top == -1 &&
      settings_.VEX8BoardGuide_Width == -1 && settings_.VEX8BoardGuide_Height == -1) {
    // No saved place: centred on the main window.
    QRect place(0, 0, 800, 600);
    if (owner) place.moveCenter(owner->geometry().center());
    suite::PlaceOnScreen(this, place);
  } else {
    // The board window's hook is asked first, then the primary screen, and a fixed size serves
    // when there is neither.
    const QRect area = TBoardWindow::ScreenArea           ? TBoardWindow::ScreenArea()
                       : QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    const TVEX8WindowPlace place{settings_.VEX8BoardGuide_Left, settings_.VEX8BoardGuide_Top,
                                 std::max(600, settings_.VEX8BoardGuide_Width),
                                 std::max(300, settings_.VEX8BoardGuide_Height), true};
    // FitWindow pulls the place inside the area: on a screen 1920 wide starting at 0, Left 1500
    // with width 800 moves to 1119.
    suite::PlaceOnScreen(this, TBoardWindow::FitWindow(geometry(), place, area));
  }
  setUpdatesEnabled(true);
  // An index out of range is brought to the nearest tab: 7 opens the last one.
  const int tab = std::clamp(settings_.VEX8BoardGuide_TabIndex, 0, 3);
  tabs_->setCurrentIndex(tab);
  // Called directly because selecting the tab that is already current emits no signal. Connecting
  // only afterwards keeps the first page from loading twice.
  ShowTab(tab);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int t) { ShowTab(t); });
}

void TBoardGuide::ShowTab(int tab) {
  if (tab < 0 || tab > 3) return;
  settings_.VEX8BoardGuide_TabIndex = tab;
  // The two parts are joined as they are, so the folder must end with its separator.
  const QString path = QString::fromStdString(settings_.VEX8BoardGuide_Path) + QLatin1String(kPages[tab].Page);
  address_ = settings_.VEX8BoardGuide_Path.empty() ? QStringLiteral("About:blank") : path;
  if (!settings_.VEX8BoardGuide_Path.empty() && QFile::exists(path))
    browser_->setSource(QUrl::fromLocalFile(path));
  else
    browser_->setHtml(QString::fromStdString(vex8::vorp::GuidePageHtml(tab)));
}

void TBoardGuide::closeEvent(QCloseEvent* event) {
  // For a maximised window this is the size it returns to, so the full-screen size is not saved as
  // its normal place.
  const QRect place = normalGeometry();
  settings_.VEX8BoardGuide_Left = place.left();
  settings_.VEX8BoardGuide_Top = place.top();
  settings_.VEX8BoardGuide_Width = place.width();
  settings_.VEX8BoardGuide_Height = place.height();
  QWidget::closeEvent(event);
}

}  // namespace zelk::ui
