/*
 * Draws and runs the about box, which doubles as the splash screen, the scrolling credits window
 * and a viewer for the HTML documents compiled in as resources. The two animated windows take
 * their time from a clock handed to their constructors and work out the opacity from the time
 * elapsed, so late timer ticks make a fade coarser but not longer by more than the delay. The
 * about box opens the credits through a callable member and closes itself once they return. The
 * viewer goes through ShowDocument, which names the document, loads it and only then shows the
 * dialog.
 */
#include "suite/ui/AboutBox.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <chrono>
#include <stdexcept>

#include "suite/Services.h"

// The documents compiled into suite_ui (licence, version notes).
static void InitSuiteDocumentsResource() { Q_INIT_RESOURCE(documents); }

namespace suite {

// The static initialiser runs once, even when several threads arrive together. The macro itself
// sits in a function outside the namespace, because Q_INIT_RESOURCE can't be used inside one.
void InitDocumentResources() {
  static const bool done = [] {
    InitSuiteDocumentsResource();
    return true;
  }();
  (void)done;
}

// A steady clock doesn't jump when the system time is changed. Its starting point is arbitrary, so
// only differences between two readings mean anything.
int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {

void CentreOnScreen(QWidget* widget) {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
  }
}

// A text drawn twice: a black copy under a coloured one.
void DrawShadowedText(QPainter& painter, const QRect& rect, int flags, const QString& text, const QColor& colour,
                      int offset) {
  painter.setPen(Qt::black);
  painter.drawText(rect.translated(offset, offset), flags, text);
  painter.setPen(colour);
  painter.drawText(rect, flags, text);
}

}  // namespace

// ---------------------------------------------------------------------------
// About box

TAboutBox::TAboutBox(const TAboutInfo& info, TMode mode, TMillisecondClock clock, QWidget* parent)
    : QDialog(parent), info_(info), mode_(mode), clock_(std::move(clock)) {
  // Qt::Widget has the value 0, so the modal box gets no extra flag from the last term.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | (mode == Splash ? Qt::WindowStaysOnTopHint : Qt::Widget));
  setFixedSize(590, 365);
  setWindowTitle(info_.Title);
  layered_ = IsLayeredWindowSupported();
  auto* layout = new QVBoxLayout(this);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  creditsButton_ = new QPushButton(QStringLiteral("Credits"), this);
  creditsButton_->setToolTip(QStringLiteral("Show Credits, than close this window"));
  closeButton_ = new QPushButton(QStringLiteral("Close"), this);
  closeButton_->setToolTip(QStringLiteral("Close this window"));
  closeButton_->setDefault(true);
  buttons->addWidget(creditsButton_);
  buttons->addWidget(closeButton_);
  layout->addLayout(buttons);
  setToolTip(VersionHintText());
  connect(closeButton_, &QPushButton::clicked, this, [this] {
    if (layered_) {
      StartFadeOut();
    } else {
      Finish();
    }
  });
  connect(creditsButton_, &QPushButton::clicked, this, &TAboutBox::CreditsClick);
  // The interval sets only how smooth a fade looks; its length comes from the clock in
  // FadeTimerTimer.
  fadeTimer_.setInterval(20);
  connect(&fadeTimer_, &QTimer::timeout, this, &TAboutBox::FadeTimerTimer);
  closeTimer_.setSingleShot(true);
  connect(&closeTimer_, &QTimer::timeout, this, &TAboutBox::CloseTimerTimer);
  // The default way to show the credits, with the built-in text standing in for an empty one.
  // CreditsClick skips the call if this member is empty.
  ShowCreditsWindow = [this](QWidget* owner) {
    ShowCredits(owner, info_.Suite, info_.Credits.isEmpty() ? DefaultCreditsText() : info_.Credits);
  };
  if (mode_ == Splash) {
    // Only the splash frees itself; the modal box belongs to its caller.
    setAttribute(Qt::WA_DeleteOnClose, true);
    creditsButton_->hide();
    closeButton_->hide();
    setToolTip(QString());
    closeTimer_.setInterval(2000);
  } else {
    // Both modes only set the interval here; ShowAboutBox and ShowSplashScreen start the timer.
    closeTimer_.setInterval(15000);
  }
  CentreOnScreen(this);
}

QString TAboutBox::VersionText() const { return QStringLiteral("Version ") + info_.Version; }
// The hint text is a pattern: its lowest-numbered place marker takes the version and the next one
// the date.
QString TAboutBox::VersionHintText() const { return info_.VersionHint.arg(info_.Version, info_.Date); }

// Opacity drops to 0 before the caller shows the box, so it doesn't flash up at full strength
// first. Without layering no timer runs and the box is opaque at once.
void TAboutBox::StartFadeIn() {
  if (!layered_) {
    setWindowOpacity(1.0);
    return;
  }
  fadingIn_ = true;
  setWindowOpacity(0.0);
  fadeStart_ = clock_();
  fadeTimer_.start();
}

// The buttons are disabled so that a second click can't start the fade again. Starting from the
// present opacity lets a box closed halfway through its fade-in go down from there without a jump.
void TAboutBox::StartFadeOut() {
  closeButton_->setEnabled(false);
  creditsButton_->setEnabled(false);
  fadingIn_ = false;
  fadeStart_ = clock_();
  startOpacity_ = windowOpacity();
  fadeTimer_.start();
}

void TAboutBox::FadeTimerTimer() {
  // 900 ms cover the 255 opacity steps: after 450 ms v is 127, about half. The fade-in ends when v
  // reaches 256, at 904 ms.
  const int64_t v = (clock_() - fadeStart_) * 255 / 900;
  if (fadingIn_) {
    if (v >= 256) {
      fadeTimer_.stop();
      setWindowOpacity(1.0);
      fadingIn_ = false;
    } else {
      setWindowOpacity(static_cast<double>(v) / 255.0);
    }
    return;
  }
  // The starting opacity is rounded to the same 255 steps: 0.5 becomes 128, which v uses up after
  // 452 ms, while a fully opaque box takes the whole 900 ms.
  const int64_t w = static_cast<int64_t>(startOpacity_ * 255.0 + 0.5) - v;
  if (w <= 0) {
    fadeTimer_.stop();
    Finish();
  } else {
    setWindowOpacity(static_cast<double>(w) / 255.0);
  }
}

// The two modes must end differently. close() lets WA_DeleteOnClose free the splash, which was
// made with new, while reject() ends the exec() in ShowAboutBox, where the box is a local
// variable.
void TAboutBox::Finish() {
  if (mode_ == Splash) {
    close();
  } else {
    reject();
  }
}

void TAboutBox::CloseTimerTimer() {
  closeTimer_.stop();
  if (layered_) {
    StartFadeOut();
  } else {
    Finish();
  }
}

// The close timer has to stop first: the credits run their own event loop, in which it would still
// fire and close this box beneath them. When they return, the box goes the same way as after
// Close.
void TAboutBox::CreditsClick() {
  closeTimer_.stop();
  if (ShowCreditsWindow) ShowCreditsWindow(this);
  if (layered_) {
    StartFadeOut();
  } else {
    Finish();
  }
}

void TAboutBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, width(), height());
  background.setColorAt(0.0, QColor(12, 40, 84));
  background.setColorAt(0.55, QColor(30, 96, 150));
  background.setColorAt(1.0, QColor(8, 22, 48));
  painter.fillRect(rect(), background);
  // A few traces of a circuit board as the picture.
  painter.setPen(QPen(QColor(90, 170, 220, 90), 3));
  // Seven traces, 38 pixels apart: the last starts at y 288 and ends at 308, inside the fixed
  // height of 365.
  for (int i = 0; i < 7; ++i) {
    const int y = 60 + i * 38;
    painter.drawLine(330, y, 470, y);
    painter.drawLine(470, y, 500, y + 20);
    painter.drawLine(500, y + 20, 580, y + 20);
    painter.drawEllipse(QPoint(580, y + 20), 4, 4);
  }
  QFont big(QStringLiteral("Liberation Sans"), 48, QFont::Bold);
  painter.setFont(big);
  DrawShadowedText(painter, QRect(28, 30, 540, 80), Qt::AlignLeft | Qt::AlignVCenter, info_.ShortTitle,
                   QColor(255, 210, 70), 3);
  QFont title(QStringLiteral("Liberation Sans"), 18, QFont::Bold);
  painter.setFont(title);
  DrawShadowedText(painter, QRect(30, 115, 540, 34), Qt::AlignLeft | Qt::AlignVCenter, info_.Title,
                   QColor(240, 240, 255), 2);
  QFont small(QStringLiteral("Liberation Sans"), 11);
  painter.setFont(small);
  DrawShadowedText(painter, QRect(30, 160, 540, 24), Qt::AlignLeft | Qt::AlignVCenter, info_.Suite,
                   QColor(170, 220, 255), 1);
  DrawShadowedText(painter, QRect(30, 190, 540, 24), Qt::AlignLeft | Qt::AlignVCenter, VersionText(),
                   QColor(170, 220, 255), 1);
  // The program icon: a small gate symbol.
  painter.setPen(QPen(QColor(255, 210, 70), 3));
  painter.setBrush(Qt::NoBrush);
  QPainterPath gate;
  gate.moveTo(40, 250);
  gate.lineTo(70, 250);
  // The arc starts at the top of its rectangle, (70, 250), just where the line before it ended,
  // and the negative sweep takes it clockwise through the right side to (70, 300).
  gate.arcTo(QRectF(40, 250, 60, 50), 90, -180);
  gate.lineTo(40, 300);
  gate.closeSubpath();
  painter.drawPath(gate);
  painter.drawLine(100, 275, 120, 275);
  painter.drawLine(25, 262, 40, 262);
  painter.drawLine(25, 288, 40, 288);
}

// Blocks until the box is closed. The timer and the fade are started beforehand, since exec()
// returns only at the end; their ticks are delivered by its event loop.
void ShowAboutBox(const TAboutInfo& info, QWidget* parent, TMillisecondClock clock) {
  TAboutBox box(info, TAboutBox::Modal, std::move(clock), parent);
  box.CloseTimer().start();
  box.StartFadeIn();
  box.exec();
}

// Returns at once, with no fade-in. The box deletes itself on closing, and the QPointer then turns
// null, so a caller must test it before use.
QPointer<TAboutBox> ShowSplashScreen(const TAboutInfo& info, TMillisecondClock clock) {
  auto* box = new TAboutBox(info, TAboutBox::Splash, std::move(clock));
  box->CloseTimer().start();
  box->setWindowOpacity(1.0);
  box->show();
  // Paints right away, without waiting for the event loop, which may not run while the program is
  // still starting.
  box->repaint();
  // The program's main window is shown after the splash; without a window
  // manager that keeps stay-on-top windows on top, raise it once more when
  // the event loop runs.
  QTimer::singleShot(0, box, [box] { box->raise(); });
  return box;
}

// ---------------------------------------------------------------------------
// Credits

QString DefaultCreditsText() {
  // The columns line up only in a fixed-width font, which TCreditsDialog sets for its label.
  return QStringLiteral(
      "==============================================\n"
      "       Molvo Digital Electronics Suite\n"
      "==============================================\n"
      "\n"
      "ZELK   - digital circuit simulator\n"
      "VORP   - VEX8 microcomputer board emulator\n"
      "GANT   - finite state machine designer\n"
      "Molvo  - lesson browser and suite host\n"
      "WENO   - assistant browser\n"
      "\n"
      "Written by the Molvo suite team, with the\n"
      "help of the teachers and students who tried\n"
      "every lesson and reported what went wrong.\n"
      "\n"
      "Built with C++20 and Qt 6.\n"
      "\n"
      "Contact: the suite's project pages.\n"
      "==============================================\n");
}

TCreditsDialog::TCreditsDialog(const QString& suiteName, const QString& text, TMillisecondClock clock, QWidget* parent)
    : QDialog(parent), clock_(std::move(clock)) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(466, 257);
  setWindowOpacity(0.0);
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(suiteName, this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  layout->addWidget(name);
  scroll_ = new QScrollArea(this);
  auto* label = new QLabel(text, scroll_);
  label->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
  label->setWordWrap(true);
  label->setMargin(6);
  scroll_->setWidget(label);
  scroll_->setWidgetResizable(true);
  // The bar is hidden but still holds the scroll position, which TimerTick moves.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The label covers the scroll area, so mouse presses on the text are caught there and passed to
  // TextClick.
  label->installEventFilter(this);
  layout->addWidget(scroll_, 1);
  auto* row = new QHBoxLayout;
  auto* cancel = new QPushButton(QStringLiteral("C"), this);
  cancel->setFixedWidth(24);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setToolTip(QStringLiteral("Close the Credits Window"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TCreditsDialog::OkClick);
  row->addWidget(cancel);
  row->addStretch(1);
  row->addWidget(ok);
  layout->addLayout(row);
  translucent_ = IsLayeredWindowSupported();
  connect(&timer_, &QTimer::timeout, this, &TCreditsDialog::TimerTick);
  if (translucent_) {
    timer_.setInterval(20);
    start_ = clock_();
    timer_.start();
  } else {
    setWindowOpacity(1.0);
  }
  if (parent) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

// One timer serves three phases: fading in, scrolling and fading out. An opacity below 0.999 means
// a fade is under way, and fadingOut_ tells which; at full opacity each tick scrolls the text.
void TCreditsDialog::TimerTick() {
  const double opacity = windowOpacity();
  if (translucent_ && opacity < 0.999) {
    const int64_t a = (clock_() - start_) * 255 / 900;
    if (fadingOut_) {
      const int64_t v = static_cast<int64_t>(startOpacity_ * 255.0 + 0.5) - a;
      if (v < 0) {
        timer_.stop();
        reject();
      } else {
        setWindowOpacity(static_cast<double>(v) / 255.0);
      }
    } else if (a > 254) {
      // Reached after 900 ms, when a is 255. From here the ticks come every 40 ms, and the next
      // one finds full opacity and begins to scroll.
      timer_.setInterval(40);
      setWindowOpacity(1.0);
    } else {
      setWindowOpacity(static_cast<double>(a) / 255.0);
    }
    return;
  }
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int before = bar->value();
  bar->setValue(before + step_);
  // setValue keeps to the bar's range, so a value that didn't move means an end was reached and
  // the direction turns. Text that fits entirely just flips the sign without moving.
  if (bar->value() == before) step_ = -step_;
}

void TCreditsDialog::TextClick() {
  if (timer_.isActive()) {
    timer_.stop();
  } else {
    timer_.start();
  }
}

void TCreditsDialog::OkClick() {
  if (!translucent_) {
    accept();
    return;
  }
  timer_.setInterval(20);
  // A click on the text may have stopped the timer, and the fade-out needs it.
  timer_.start();
  // At full opacity TimerTick would go on scrolling. 254/255 is about 0.996, just below its limit
  // of 0.999, so the next tick takes the fade branch. The starting opacity must be read after
  // this.
  if (windowOpacity() >= 0.999) setWindowOpacity(254.0 / 255.0);
  startOpacity_ = windowOpacity();
  fadingOut_ = true;
  start_ = clock_();
}

// Handing the event on to the base class leaves the label's normal mouse handling in place.
bool TCreditsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) TextClick();
  return QDialog::eventFilter(watched, event);
}

void ShowCredits(QWidget* owner, const QString& suiteName, const QString& text) {
  TCreditsDialog credits(suiteName, text, SteadyMilliseconds, owner);
  credits.exec();
}

// ---------------------------------------------------------------------------
// Document viewer

QString LoadDocumentResource(const QString& resourceName) {
  // Registers the documents itself, so callers needn't do it first. A name without a resource
  // throws, and ShowDocument turns that into a report.
  InitDocumentResources();
  QFile file(QStringLiteral(":/documents/") + resourceName + QStringLiteral(".htm"));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("Resource " + resourceName.toStdString() + " not found");
  }
  return QString::fromUtf8(file.readAll());
}

TDocumentViewerDialog::TDocumentViewerDialog(QWidget* parent) : QDialog(parent) {
  setMinimumSize(500, 400);
  resize(640, 520);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  viewer_ = new QTextBrowser(this);
  viewer_->setReadOnly(true);
  // A click on a link must not replace the document shown; by default QTextBrowser would load the
  // target.
  viewer_->setOpenLinks(false);
  viewer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(viewer_, 1);
  panel_ = new QWidget(this);
  panel_->setFixedHeight(40);
  layout->addWidget(panel_);
  ok_ = new QPushButton(QStringLiteral("OK"), panel_);
  ok_->setToolTip(QStringLiteral("Close this Window"));
  connect(ok_, &QPushButton::clicked, this, &QDialog::reject);
  if (parent) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
}

// Only remembers the name; the viewer stays as it is until Load is called.
void TDocumentViewerDialog::SetDocument(const QString& resourceName, const QString& caption) {
  resource_ = resourceName;
  setWindowTitle(caption);
}

void TDocumentViewerDialog::Load() {
  viewer_->setHtml(LoadDocumentResource(resource_));
  // Not reached when the resource is missing, because the line above throws.
  loaded_ = true;
}

void TDocumentViewerDialog::showEvent(QShowEvent* event) {
  viewer_->setFocus();
  QDialog::showEvent(event);
  PlaceButton();
}

void TDocumentViewerDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  PlaceButton();
}

// The panel has no layout, so the button is placed by hand on showing and on each resize. The gap
// above it is also used on the right: a button 24 pixels high in the 40-pixel panel sits 8 from
// the top and 8 from the right edge.
void TDocumentViewerDialog::PlaceButton() {
  const int top = (panel_->height() - ok_->height()) / 2;
  ok_->move(panel_->width() - ok_->width() - top, top);
}

}  // namespace suite

namespace suite {

// Loading comes before exec(), so a missing document opens no window: the message goes to
// reportError, if one is given, and the result is false. True means the dialog was shown and has
// been closed again, however the user closed it.
bool ShowDocument(QWidget* parent, const QString& resourceName, const QString& caption,
                  const std::function<void(const QString&)>& reportError) {
  TDocumentViewerDialog dialog(parent);
  dialog.SetDocument(resourceName, caption);
  try {
    dialog.Load();
  } catch (const std::exception& e) {
    if (reportError) reportError(QString::fromStdString(e.what()));
    return false;
  }
  dialog.exec();
  return true;
}

}  // namespace suite
