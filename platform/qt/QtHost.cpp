/*
 * Provides the default tick source and message box of TQtHost; the box turns Windows flags into a
 * Qt icon and buttons, and the button pressed back into an ID code.
 */
#include "platform/qt/QtHost.h"

#include <QMessageBox>
#include <chrono>

namespace platform {

uint32_t SteadyTickCount() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; compare ticks by
  // unsigned difference.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int ShowQtMessageBox(QWidget* parent, const std::string& text, const std::string& caption, unsigned flags,
                     const std::string& defaultCaption) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdString(caption.empty() ? defaultCaption : caption));
  // Message texts break lines with CR (or CR LF).
  QString body = QString::fromStdString(text);
  // CR LF goes first; replacing CR alone first would turn each CR LF into two line breaks.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(body);
  // Icon and buttons share one number: MB_YESNO | MB_ICONQUESTION is 0x24, which gives 0x20 here
  // and 0x04 below.
  switch (flags & 0xF0) {
    case MB_ICONERROR:
      box.setIcon(QMessageBox::Critical);
      break;
    case MB_ICONQUESTION:
      box.setIcon(QMessageBox::Question);
      break;
    case MB_ICONWARNING:
      box.setIcon(QMessageBox::Warning);
      break;
    case MB_ICONINFORMATION:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      break;
  }
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      break;
    case MB_YESNOCANCEL:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Ok:
      return IDOK;
    default:
      return (flags & 0x0F) == MB_OK ? IDOK : IDCANCEL;
  }
}

}  // namespace platform
