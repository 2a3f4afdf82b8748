#pragma once
// Saving and restoring the place of Qt windows with the suite's rules.

#include <QPointer>
#include <QWidget>

#include "suite/Services.h"

namespace suite {

// A QWidget seen as a window the suite can place.
class TQtForm : public TFormRef {
 public:
  explicit TQtForm(QWidget* widget) : widget_(widget) {}
  QWidget* Widget() const { return widget_; }

  bool IsVisible() const override;
  int32_t MinWidth() const override;
  int32_t MinHeight() const override;
  void SetMaximized(bool maximized) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  // ScreenCenter and DesktopCenter centre on the screen, MainFormCenter
  // and OwnerFormCenter on the parent window.
  void ApplyPosition(TFormPosition position) override;

 private:
  QPointer<QWidget> widget_;
};

// The normal-state place of Form (also while it is minimised or maximised).
void GetFormPlacement(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height, bool& maximized);
void GetFormBounds(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height);

// The suite's placement rule (SetFormPlacement of Services.h) for a QWidget;
// the others below are its usual cases, writing the fitted place back into
// the settings' fields.
TWindowPlace SetFormPlacement(QWidget* form, const TWindowPlace& place, TFormPosition position, bool keepSize);
void RestoreFormPlacement(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height, bool maximized);
void RestoreFormBoundsPos(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height,
                          TFormPosition position);
void RestoreFormBounds(QWidget* form, int32_t& left, int32_t& top, int32_t& width, int32_t& height);

}  // namespace suite
