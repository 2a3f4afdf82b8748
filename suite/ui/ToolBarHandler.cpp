/*
 * Moves tool bars between docked and floating and writes each result through the settings pointers
 * that Initialize copies, so what they point to must stay alive while the handler is in use.
 * Initialize docks the given bars first and only marks those that are to float; the window's Show
 * event then queues FloatPendingBars, which hands them to FloatBar. SaveState reads the live
 * layout back, because a user's drag changes a bar's side and rectangle without passing through
 * these methods. AppDeactivate and AppActivate share floatingHidden_, which keeps a temporary
 * hiding out of the saved visibility.
 */
#include "suite/ui/ToolBarHandler.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWindow>

#include "suite/ui/ScreenPlace.h"

namespace suite {

// An unknown number falls back to the top: 2 gives the bottom area, 7 the top.
Qt::ToolBarArea ToolBarAreaOfSide(int32_t side) {
  switch (side) {
    case 1:
      return Qt::LeftToolBarArea;
    case 2:
      return Qt::BottomToolBarArea;
    case 3:
      return Qt::RightToolBarArea;
    default:
      return Qt::TopToolBarArea;
  }
}

int32_t SideOfToolBarArea(Qt::ToolBarArea area) {
  switch (area) {
    case Qt::LeftToolBarArea:
      return 1;
    case Qt::BottomToolBarArea:
      return 2;
    case Qt::RightToolBarArea:
      return 3;
    default:
      return 0;
  }
}

void TToolBarHandler::Initialize(const TToolBarSetup& setup) {
  floatingHidden_ = false;
  window_ = setup.Window;
  settings_ = setup.Settings;
  statusBar_ = setup.StatusBar;
  statusVisible_ = setup.StatusVisible;
  messagePanel_ = setup.MessagePanel;
  dockingEnabled_ = setup.DockingEnabled;
  hideFloating_ = setup.HideFloating;
  QMenu* const popupMenu = setup.PopupMenu;
  if (statusBar_ && statusVisible_) statusBar_->setVisible(*statusVisible_);
  for (int i = 0; i < 4; ++i) {
    QToolBar* bar = setup.Bars[static_cast<size_t>(i)];
    // Stored even when null, so a bar's slot keeps matching the settings of the same index.
    bars_[static_cast<size_t>(i)] = bar;
    if (!bar || !window_) continue;
    lastPlace_ = i;
    const TToolBarSettings& saved = settings_[static_cast<size_t>(i)];
    bar->setProperty("suiteBarPlace", i);
    if (popupMenu) {
      bar->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(bar, &QToolBar::customContextMenuRequested, popupMenu,
              [bar, popupMenu](const QPoint& at) { popupMenu->popup(bar->mapToGlobal(at)); });
    }
    // A bar starts on its saved side; one saved floating with its
    // rectangle floats there again once the window shows (one saved
    // floating without a rectangle stays docked).
    const bool floatAgain = saved.Floating && *saved.Floating && saved.FloatRect && SavedFloatRect(i).isValid();
    // The bar starts out docked, so the saved flag must say so until FloatBar sets it again;
    // floatAgain has to be worked out before this line.
    if (saved.Floating) *saved.Floating = false;
    window_->addToolBar(ToolBarAreaOfSide(saved.Side ? *saved.Side : 0), bar);
    bar->setVisible(saved.Visible ? *saved.Visible : true);
    if (floatAgain) pendingFloat_[static_cast<size_t>(i)] = true;
    connect(bar, &QToolBar::topLevelChanged, this, [this, i](bool floating) {
      const TToolBarSettings& s = settings_[static_cast<size_t>(i)];
      if (s.Floating) *s.Floating = floating;
      Changed();
    });
  }
  ApplyDocking();
  if (window_) {
    window_->removeEventFilter(this);
    window_->installEventFilter(this);
    // A window that is already showing need not send another Show event, so its bars float now.
    if (window_->isVisible()) FloatPendingBars();
  }
  Changed();
}

// Right and Bottom lie one past the last pixel, while QRect's corner points are inclusive: 10, 20,
// 110, 50 becomes the points (10, 20) and (109, 49), which is 100 by 30. A missing or empty
// rectangle gives an invalid QRect, which FloatBar refuses.
QRect TToolBarHandler::SavedFloatRect(int index) const {
  const TBarRect* r = settings_[static_cast<size_t>(index)].FloatRect;
  if (!r || r->Right <= r->Left || r->Bottom <= r->Top) return {};
  return QRect(QPoint(r->Left, r->Top), QPoint(r->Right - 1, r->Bottom - 1));
}

bool TToolBarHandler::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    // After the window's own show, so the bar's window comes above it.
    QTimer::singleShot(0, this, [this] { FloatPendingBars(); });
  }
  return QObject::eventFilter(watched, event);
}

void TToolBarHandler::FloatPendingBars() {
  for (int i = 0; i < 4; ++i) {
    if (!pendingFloat_[static_cast<size_t>(i)]) continue;
    // Cleared before floating, so a later Show of the window does not float a bar again that the
    // user has docked since.
    pendingFloat_[static_cast<size_t>(i)] = false;
    FloatBar(i, SavedFloatRect(i));
  }
}

void TToolBarHandler::FloatBar(int index, const QRect& rect) {
  QToolBar* bar = bars_[static_cast<size_t>(index)];
  if (!bar || !window_ || !rect.isValid() || bar->isFloating()) return;
  // Read before hide(), which would make the answer false.
  const bool visible = bar->isVisibleTo(window_);
  // What Qt makes of a bar the user drags off: a frameless tool window of
  // the main window, laid out along its longer side.
  bar->hide();
  // Set before sizeHint() is asked, since the hint depends on the orientation. A rectangle of 100
  // by 30 gives a horizontal bar, 30 by 100 a vertical one, a square a horizontal one.
  bar->setOrientation(rect.width() >= rect.height() ? Qt::Horizontal : Qt::Vertical);
  bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  PlaceOnScreen(bar, QRect(rect.topLeft(), bar->sizeHint().expandedTo(QSize(1, 1))));
  if (window_->layout()) window_->layout()->invalidate();
  const TToolBarSettings& s = settings_[static_cast<size_t>(index)];
  if (s.Floating) *s.Floating = true;
  // While the floating bars are hidden for an inactive program, showing this one is left to
  // AppActivate.
  if (visible && !floatingHidden_) {
    // The bar must not take the focus from the window in use; the attribute is dropped again after
    // this one show.
    bar->setAttribute(Qt::WA_ShowWithoutActivating, true);
    bar->show();
    bar->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  Changed();
}

int TToolBarHandler::IndexOf(QToolBar* bar) const {
  // The null test matters: without it a null bar would match an empty slot instead of giving -1.
  for (int i = 0; i < 4; ++i) {
    if (bar && bars_[static_cast<size_t>(i)] == bar) return i;
  }
  return -1;
}

void TToolBarHandler::ApplyDocking() {
  // With no setting to read, docking counts as enabled.
  const bool enabled = !dockingEnabled_ || *dockingEnabled_;
  for (const auto& bar : bars_) {
    if (!bar) continue;
    bar->setMovable(enabled);
    bar->setFloatable(enabled);
  }
}

void TToolBarHandler::Changed() {
  if (OnChange) OnChange(*this);
}

bool TToolBarHandler::IsFloating(QToolBar* bar) const { return bar && bar->isFloating(); }

int32_t TToolBarHandler::SideOf(QToolBar* bar) const {
  return window_ && bar ? SideOfToolBarArea(window_->toolBarArea(bar)) : 0;
}

// A floating bar goes to the top area, whatever its saved side; a docked one keeps its side and is
// only made visible. DockAll calls Changed itself after the last bar.
void TToolBarHandler::RedockBar(int index) {
  if (index < 0 || index > 3) return;
  QToolBar* bar = bars_[static_cast<size_t>(index)];
  if (!bar || !window_) return;
  if (bar->isFloating()) {
    bar->hide();
    window_->addToolBar(Qt::TopToolBarArea, bar);
  }
  bar->show();
  const TToolBarSettings& s = settings_[static_cast<size_t>(index)];
  if (s.Visible) *s.Visible = true;
  if (s.Floating) *s.Floating = bar->isFloating();
}

void TToolBarHandler::DockAll() {
  for (int i = 3; i >= 0; --i) RedockBar(i);
  Changed();
}

void TToolBarHandler::SaveState() {
  for (int i = 0; i < 4; ++i) {
    QToolBar* bar = bars_[static_cast<size_t>(i)];
    if (!bar || !window_) continue;
    const TToolBarSettings& s = settings_[static_cast<size_t>(i)];
    // A floating bar hidden by AppDeactivate keeps its saved flag, so storing the state while the
    // program is inactive does not record it as switched off.
    if (s.Visible) *s.Visible = floatingHidden_ && bar->isFloating() ? *s.Visible : bar->isVisibleTo(window_);
    if (s.Floating) *s.Floating = bar->isFloating();
    if (bar->isFloating()) {
      if (s.FloatRect) {
        // right() and bottom() name the last pixel, so one is added: left 10 and width 100 give
        // right() 109, stored as 110, which SavedFloatRect turns back into 109.
        const QRect r = bar->frameGeometry();
        *s.FloatRect = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
      }
    } else if (s.Side) {
      *s.Side = SideOfToolBarArea(window_->toolBarArea(bar));
    }
  }
  if (statusBar_ && statusVisible_ && window_) *statusVisible_ = statusBar_->isVisibleTo(window_);
}

void TToolBarHandler::ToggleToolBar(QToolBar* bar) {
  const int index = IndexOf(bar);
  if (index < 0 || !window_) return;
  // isVisibleTo ignores whether the main window itself is showing, so the toggle works from the
  // bar's own state.
  const bool visible = !bar->isVisibleTo(window_);
  bar->setVisible(visible);
  const TToolBarSettings& s = settings_[static_cast<size_t>(index)];
  if (s.Visible) *s.Visible = visible;
  Changed();
}

void TToolBarHandler::ToggleStatusBar() {
  if (!statusBar_ || !window_) return;
  const bool visible = !statusBar_->isVisibleTo(window_);
  statusBar_->setVisible(visible);
  if (statusVisible_) *statusVisible_ = visible;
  Changed();
}

void TToolBarHandler::ToggleDocking() {
  // Without a setting there is nothing to flip, and ApplyDocking leaves docking enabled.
  if (dockingEnabled_) *dockingEnabled_ = !*dockingEnabled_;
  ApplyDocking();
  Changed();
}

void TToolBarHandler::AppDeactivate() {
  // A second deactivation changes nothing. The saved Visible flags are left alone, because
  // AppActivate uses them to pick the bars to show again.
  if (!hideFloating_ || !*hideFloating_ || floatingHidden_) return;
  floatingHidden_ = true;
  for (const auto& bar : bars_) {
    if (bar && bar->isFloating()) bar->hide();
  }
}

void TToolBarHandler::AppActivate() {
  // For a minimised window floatingHidden_ stays set, so a later activation can still bring the
  // bars back.
  if (!floatingHidden_ || (window_ && window_->isMinimized())) return;
  for (int i = 3; i >= 0; --i) {
    QToolBar* bar = bars_[static_cast<size_t>(i)];
    const TToolBarSettings& s = settings_[static_cast<size_t>(i)];
    if (!bar || !bar->isFloating() || !s.Visible || !*s.Visible) continue;
    bar->setAttribute(Qt::WA_ShowWithoutActivating, true);
    bar->show();
    bar->setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  floatingHidden_ = false;
}

}  // namespace suite
