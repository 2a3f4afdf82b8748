/*
 * Answers the circuit model's requests with Qt. A message goes to the injected handler when there
 * is one and otherwise to a Qt box parented on the current window; exception reports take the same
 * road, so a test's handler sees them too. The settings view is refilled from the global record on
 * each request, and the busy cursor keeps its own count so that its restores match its sets.
 */
#include "ZELKHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <chrono>

#include "ZELKRegistry.h"

namespace zelk::ui {

uint32_t SteadyTickCount() {
  using namespace std::chrono;
  // The cast wraps the count to 0 after 2^32 ms, about 49.7 days; an unsigned difference of two
  // readings still gives the elapsed time across one wrap.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// An empty clock is replaced here because TickCount calls it without a test; an empty box handler
// stays empty and means the Qt box.
TZELKHost::TZELKHost(TTickClock clock, TMessageBoxHandler boxes)
    : clock_(clock ? std::move(clock) : TTickClock(SteadyTickCount)), boxes_(std::move(boxes)) {}

void TZELKHost::Beep() { QApplication::beep(); }

int TZELKHost::ShowQtMessageBox(QWidget* parent, const std::string& text, const std::string& caption,
                                unsigned flags) {
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdString(caption.empty() ? std::string("Digital Circuit Simulator") : caption));
  // Message texts break lines with CR (or CR LF).
  QString body = QString::fromStdString(text);
  // CR LF goes first: the lone-CR step would otherwise turn each pair into two line breaks.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(body);
  // Bits 4 to 7 choose the icon, bits 0 to 3 the buttons: with the Windows values, 0x24 splits
  // into 0x20 (question) and 0x04 (yes and no).
  switch (flags & 0xF0) {
    case platform::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case platform::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case platform::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case platform::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (flags & 0x0F) {
    case platform::MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case platform::MB_YESNOCANCEL:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case platform::MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return platform::IDYES;
    case QMessageBox::No: return platform::IDNO;
    case QMessageBox::Cancel: return platform::IDCANCEL;
    case QMessageBox::Ok: return platform::IDOK;
    default: return (flags & 0x0F) == platform::MB_OK ? platform::IDOK : platform::IDCANCEL;
  }
}

int TZELKHost::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (boxes_) return boxes_(text, caption, flags);
  return ShowQtMessageBox(window_, text, caption, flags);
}

void TZELKHost::ShowException(const std::string& message) {
  MessageBox(message, "Digital Circuit Simulator", platform::MB_OK | platform::MB_ICONERROR);
}

void TZELKHost::SetBusyCursor(bool busy) {
  if (!QGuiApplication::instance()) return;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors; the count lets a surplus false pass without popping a cursor set
    // elsewhere.
    ++busyCursors_;
  } else if (busyCursors_ > 0) {
    QGuiApplication::restoreOverrideCursor();
    --busyCursors_;
  }
}

void TZELKHost::ProcessMessages() {
  // Event handlers run inside this call, so the caller's state may have changed when it returns.
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

uint32_t TZELKHost::TickCount() { return clock_(); }

// The reference is to one member, so a later call rewrites what an earlier caller still holds.
const zelk::TOpzioniDelProgramma& TZELKHost::Options() const {
  const TOpzioniDelProgramma& o = Opzioni;
  zelk::TOpzioniDelProgramma& d = databaseView_;
  d.UseAcousticMessage = o.UseAcousticMessage;
  d.UndoAfterSave = o.UndoAfterSave;
  d.DefaultClockTableIndex = o.DefaultClockTableIndex;
  d.DefaultZoomLevel = o.DefaultZoomLevel;
  d.DefBoxText = o.DefBoxText;
  d.DefBordered = o.DefBordered;
  d.DefOpaque = o.DefOpaque;
  d.DefShadowed = o.DefShadowed;
  d.DefBackGndColor = static_cast<uint32_t>(o.DefBackGndColor);
  d.DefBorderColor = static_cast<uint32_t>(o.DefBorderColor);
  d.DefShadowColor = static_cast<uint32_t>(o.DefShadowColor);
  d.DefFontNameIndex = o.DefFontNameIndex;
  d.DefFontHeightIndex = o.DefFontHeightIndex;
  d.DefFontColor = static_cast<uint32_t>(o.DefFontColor);
  d.DefFontBold = o.DefFontBold;
  d.DefFontItalic = o.DefFontItalic;
  d.DefTextMargin = o.DefTextMargin;
  d.DefTextAlign = o.DefTextAlign;
  d.DefArrowProperties = o.DefArrowProperties;
  d.DefaultIntTimerRow = o.DefaultIntTimerIndex;
  d.MessageLimit = o.MaxAnimationMessages;
  return d;
}

}  // namespace zelk::ui
