#pragma once
// Docking and floating of a main window's tool bars (up to four) and its
// status bar, kept in the window's settings through pointers into them, so
// the window only stores its settings when it closes.

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <functional>

namespace suite {

struct TBarRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The settings keep a floating bar's rectangle as four numbers.
inline void CopyBarRect(bool fromSettings, TBarRect& rect, int32_t& left, int32_t& top, int32_t& right,
                        int32_t& bottom) {
  if (fromSettings) {
    rect = {left, top, right, bottom};
  } else {
    left = rect.Left;
    top = rect.Top;
    right = rect.Right;
    bottom = rect.Bottom;
  }
}

// Where one bar's saved state lives.
struct TToolBarSettings {
  bool* Visible = nullptr;
  bool* Floating = nullptr;
  int32_t* Side = nullptr;  // 0 top, 1 left, 2 bottom, 3 right
  TBarRect* FloatRect = nullptr;
};

// What a handler looks after: the window, its bars and where each one's
// state is saved, its status bar and the settings of the window as a whole.
struct TToolBarSetup {
  QMainWindow* Window = nullptr;
  std::array<QToolBar*, 4> Bars{};
  std::array<TToolBarSettings, 4> Settings{};
  QStatusBar* StatusBar = nullptr;
  bool* StatusVisible = nullptr;
  // The status bar's message panel (kept, not acted on).
  QWidget* MessagePanel = nullptr;
  // Opens on a bar's context menu (optional).
  QMenu* PopupMenu = nullptr;
  bool* DockingEnabled = nullptr;
  bool* HideFloating = nullptr;
};

class TToolBarHandler : public QObject {
 public:
  explicit TToolBarHandler(QObject* parent = nullptr) : QObject(parent) {}

  // Docks or floats each given bar as saved, shown or hidden as saved: a bar
  // saved floating with its rectangle floats there again once the window
  // shows (kept on screen); any other bar starts docked on its saved side.
  void Initialize(const TToolBarSetup& setup);

  void Changed();
  void RedockBar(int index);
  void DockAll();
  void SaveState();
  void ToggleToolBar(QToolBar* bar);
  void ToggleStatusBar();
  void ToggleDocking();
  void AppDeactivate();
  void AppActivate();

  bool IsFloating(QToolBar* bar) const;
  // Floats the bar of place Index at the screen rectangle Rect (its top left;
  // the bar keeps its own size).
  void FloatBar(int index, const QRect& rect);
  // The side a docked bar is on (0 top, 1 left, 2 bottom, 3 right).
  int32_t SideOf(QToolBar* bar) const;
  bool FloatingHidden() const { return floatingHidden_; }

  std::function<void(TToolBarHandler&)> OnChange;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  int IndexOf(QToolBar* bar) const;
  void ApplyDocking();
  QRect SavedFloatRect(int index) const;
  void FloatPendingBars();

  QPointer<QMainWindow> window_;
  std::array<QPointer<QToolBar>, 4> bars_{};
  std::array<TToolBarSettings, 4> settings_{};
  QPointer<QStatusBar> statusBar_;
  bool* statusVisible_ = nullptr;
  QPointer<QWidget> messagePanel_;
  bool* dockingEnabled_ = nullptr;
  bool* hideFloating_ = nullptr;
  bool floatingHidden_ = false;
  int lastPlace_ = -1;
  std::array<bool, 4> pendingFloat_{};
};

Qt::ToolBarArea ToolBarAreaOfSide(int32_t side);
int32_t SideOfToolBarArea(Qt::ToolBarArea area);

}  // namespace suite
