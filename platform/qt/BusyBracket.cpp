/*
 * Rejecting the dialogs first lets a command waiting in one return and reach End, which queues the
 * stored close; a second CloseWhenIdle replaces the first callback.
 */
#include "platform/qt/BusyBracket.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace platform {

void TBusyBracket::CloseWhenIdle(QObject* context, std::function<void()> close) {
  EndOpenModalDialogs();
  context_ = context;
  close_ = std::move(close);
}

bool TBusyBracket::EndOpenModalDialogs() {
  bool ended = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(w);
    if (dialog && dialog->isVisible() && dialog->isModal()) {
      dialog->reject();
      ended = true;
    }
  }
  return ended;
}

}  // namespace platform
