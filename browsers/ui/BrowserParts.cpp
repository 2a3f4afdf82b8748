/*
 * Draws the animation and the picture strip of a browser window, and opens the source, options and
 * find dialogs for its page. The animation runs on its own timer: a tick advances the frame
 * counter and asks for a repaint, and painting just reads that state. The page functions keep no
 * state; the source and options dialogs come back already visible and delete themselves on
 * closing, so a caller must not hold the pointer beyond that. The last two functions react to
 * outside events: a command arriving in a changed address, and the application gaining or losing
 * activation.
 */
#include "browsers/ui/BrowserParts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "browsers/LessonFolders.h"
#include "browsers/ui/LessonScheme.h"
#include "browsers/Links.h"

namespace browsers {

// ---------------------------------------------------------------------------
// Tool-bar animation

TToolBarAnimate::TToolBarAnimate(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ToolBarAnimate"));
  // The size is fixed at 34 by 26 because paintEvent uses absolute coordinates; its pins reach out
  // to x = 31.
  setFixedSize(sizeHint());
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, &TToolBarAnimate::NextFrame);
}

void TToolBarAnimate::SetResource(const QString& name) {
  resource_ = name;
  update();
}

// A start during a run begins again at frame 0, as Stop clears the counter first. The loop flag is
// overwritten too, so a start with Once also ends an earlier loop after this one run.
void TToolBarAnimate::StartAnimation(TAnimationRuns runs) {
  Stop();
  loop_ = runs == TAnimationRuns::Loop;
  active_ = true;
  frame_ = 0;
  timer_.start();
  update();
}

// Leaves loop_ as it was: NextFrame calls this at the end of a run and then reads the flag to
// decide whether another begins.
void TToolBarAnimate::Stop() {
  timer_.stop();
  active_ = false;
  frame_ = 0;
  update();
}

// A run starts at frame 0; eleven ticks show frames 1 to 11 and the twelfth ends it, so at 60 ms a
// tick it lasts about 720 ms. StopAnimationLoop takes effect here and not at once, which lets the
// current run play to its end.
void TToolBarAnimate::NextFrame() {
  if (!active_) return;
  if (++frame_ < kFrameCount) {
    update();
    return;
  }
  // One run ended: the end event starts the next while the loop flag holds.
  ++runs_;
  Stop();
  if (loop_) StartAnimation(TAnimationRuns::Loop);
}

void TToolBarAnimate::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A name that begins with "Weno" in any case gives the green chip; other names, and the empty
  // one before SetResource, give the blue chip with the yellow glow.
  const bool assistant = resource_.startsWith(QStringLiteral("Weno"), Qt::CaseInsensitive);
  const QColor body = assistant ? QColor(40, 110, 60) : QColor(30, 60, 120);
  const QColor glow = assistant ? QColor(140, 255, 120) : QColor(255, 210, 70);
  const QRectF chip(9, 5, 16, 16);
  // Pins on both sides.
  p.setPen(QPen(QColor(150, 150, 150), 1.5));
  // The chip's top is 5, so the three pins lie at y = 8, 13 and 18.
  for (int i = 0; i < 3; ++i) {
    const double y = chip.top() + 3 + i * 5;
    p.drawLine(QPointF(3, y), QPointF(chip.left(), y));
    p.drawLine(QPointF(chip.right(), y), QPointF(31, y));
  }
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(body);
  p.drawRoundedRect(chip, 2, 2);
  // A pulse runs along the pins, in on the left and out on the right.
  if (active_) {
    // Dividing by kFrameCount - 1 makes t exactly 1 on the last frame, 11, so x runs from 3 to 31,
    // the outer ends of the left and right pins.
    const double t = static_cast<double>(frame_) / (kFrameCount - 1);
    const double x = 3 + t * 28;
    // The pulse changes pin with each frame: frame 4 is on pin 1, at y = 13 and x of about 13.2.
    const int pin = frame_ % 3;
    const double y = chip.top() + 3 + pin * 5;
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(x, y), 2.6, 2.6);
    QColor halo = glow;
    halo.setAlpha(90);
    p.setBrush(halo);
    // The sine covers half a period, so the halo grows from radius 3 to nearly 5 in mid-run and
    // shrinks back to 3.
    p.drawEllipse(chip.center(), 3.0 + 2.0 * std::sin(t * 3.14159), 3.0 + 2.0 * std::sin(t * 3.14159));
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(glow.darker(180));
    p.drawEllipse(chip.center(), 2.5, 2.5);
  }
}

// ---------------------------------------------------------------------------
// Picture strip

TPictureStrip::TPictureStrip(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  setObjectName(QStringLiteral("PictureStrip"));
  // The height is left to the layout, which is why the painting spreads its background and traces
  // over height().
  setFixedWidth(sizeHint().width());
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Home Page"));
}

void TPictureStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0.0, QColor(12, 40, 84));
  background.setColorAt(0.6, QColor(30, 96, 150));
  background.setColorAt(1.0, QColor(8, 22, 48));
  p.fillRect(rect(), background);
  // Traces of a board running down the strip.
  p.setPen(QPen(QColor(90, 170, 220, 110), 2));
  // A trace goes down 30 pixels and the next starts 46 below its top, at y = 20, 66, 112 and so
  // on. One begun near the lower edge is cut off by the widget.
  for (int y = 20; y < height(); y += 46) {
    p.drawLine(6, y, 6, y + 18);
    p.drawLine(6, y + 18, 22, y + 30);
    p.drawEllipse(QPointF(22, y + 30), 2.5, 2.5);
  }
  // The program's name, read bottom to top.
  p.save();
  // After the turn the text runs upwards from this point and its letters rise to the left, so the
  // baseline is set 6 pixels right of the middle.
  p.translate(width() / 2 + 6, height() - 12);
  p.rotate(-90);
  QFont font(QStringLiteral("Liberation Sans"), 13, QFont::Bold);
  p.setFont(font);
  p.setPen(Qt::black);
  // The black copy goes first, one unit off, and becomes the shadow of the yellow text painted
  // over it.
  p.drawText(QPointF(1, 1), title_);
  p.setPen(QColor(255, 210, 70));
  p.drawText(QPointF(0, 0), title_);
  p.restore();
}

void TPictureStrip::mousePressEvent(QMouseEvent* event) {
  // OnClick may be unset. The base class gets the event for the other buttons too.
  if (event->button() == Qt::LeftButton && OnClick) OnClick();
  QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------------------
// Page services

QDialog* ShowPageSource(QWidget* parent, QWebEnginePage* page) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("PageSourceDlg"));
  dialog->setAttribute(Qt::WA_DeleteOnClose, true);
  // A lesson address has a random host, so the title shows the local file address it stands for.
  dialog->setWindowTitle(QStringLiteral("Source - ") + LocalAddress(page->url()).toString());
  dialog->resize(720, 520);
  auto* layout = new QVBoxLayout(dialog);
  auto* text = new QPlainTextEdit(dialog);
  text->setObjectName(QStringLiteral("SourceText"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
  layout->addWidget(text);
  // The page hands its source back later; the window may be gone by then.
  QPointer<QPlainTextEdit> target(text);
  page->toHtml([target](const QString& html) {
    if (target) target->setPlainText(html);
  });
  dialog->show();
  return dialog;
}

QDialog* ShowInternetOptions(QWidget* parent, QWebEnginePage* page) {
  auto* dialog = new QDialog(parent);
  dialog->setObjectName(QStringLiteral("InternetOptionsDlg"));
  dialog->setAttribute(Qt::WA_DeleteOnClose, true);
  dialog->setWindowTitle(QStringLiteral("Internet Options"));
  auto* layout = new QVBoxLayout(dialog);
  QWebEngineProfile* profile = page->profile();
  QWebEngineSettings* settings = profile->settings();
  auto yesNo = [](bool on) { return on ? QStringLiteral("yes") : QStringLiteral("no"); };
  // Empty for an address that is no lesson's or whose token is not known; the text in brackets
  // then takes its place.
  const QString folder = LessonFolder(page->url());
  QString shown =
      folder.isEmpty() ? QStringLiteral("(the page shown is no lesson page)") : QDir::toNativeSeparators(folder);
  if (IsLonePage(page->url())) shown += QStringLiteral(" (this page alone reads only itself and its saved parts)");
  // The five values go into one arg() call, which fills the places in a single pass: a folder name
  // holding "%1" stays as it is, where chained calls would replace it. The line about disk storage
  // inverts isOffTheRecord, as such a profile keeps its data in memory.
  const QString text = QStringLiteral(
                           "Lessons are shown with the browser's own private settings:\n\n"
                           "Scripts of pages run: %1\n"
                           "Scripts of pages may read local files: no\n"
                           "Local pages may read web addresses: %2\n"
                           "Pages kept on disk (cache, cookies): %3\n"
                           "Web proxy: taken from the environment (http_proxy, https_proxy)\n\n"
                           "What a lesson page may reach:\n"
                           "- the files of its own lesson folder: the top folder of its lesson set (a folder holding "
                           "a file named %4), else the folder of the page opened when that is a folder of its own; a "
                           "page lying in the home folder, a standard user folder such as Downloads, the temporary "
                           "folder or the root reads only itself and the folder of its saved parts (<name>_files); "
                           "links leading out of it are not followed, and no other lesson's files;\n"
                           "- no peer connection (WebRTC) at all;\n"
                           "- the network only when the student clicks a link to a web address, which then opens in "
                           "place of the lesson;\n"
                           "- windows and lesson commands only while the student's click is being handled, never "
                           "from the page's script or timers on their own.\n\n"
                           "Lesson folder of this page: %5\n\n"
                           "These settings protect the student's files from lesson pages; they are not changed here.")
                           .arg(yesNo(settings->testAttribute(QWebEngineSettings::JavascriptEnabled)),
                                yesNo(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls)),
                                yesNo(!profile->isOffTheRecord()), QString::fromLatin1(kLessonSetMarker), shown);
  auto* label = new QLabel(text, dialog);
  label->setObjectName(QStringLiteral("InternetOptionsText"));
  label->setWordWrap(true);
  label->setMinimumWidth(480);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog->show();
  return dialog;
}

void FindInPage(QWidget* parent, QWebEnginePage* page) {
  bool ok = false;
  const QString text =
      QInputDialog::getText(parent, QStringLiteral("Find"), QStringLiteral("Find:"), QLineEdit::Normal, QString(), &ok);
  // The flag tells Cancel from an accepted empty text. The empty text is passed on, and the engine
  // then clears the highlight of the last search.
  if (ok) page->findText(text);
}

void HandleSameDocumentCommand(TWebPage* page, const QUrl& url, const std::function<void()>& refused) {
  const std::string text = UrlText(url);
  if (FindNoCase(text, kCommandMarker) == std::string::npos) return;
  if (refused) refused();
  // replaceState changes the current history entry in place, so no entry is added, and the page's
  // own state object is handed back to it. The split keeps what stands before the first '#'.
  page->runJavaScript(QStringLiteral("history.replaceState(history.state, '', location.href.split('#')[0]);"));
}

// The handler is held by reference for later calls, so it must stay valid while state changes can
// still arrive. The connection ends with context.
void FollowApplicationState(QObject* context, suite::TToolBarHandler& toolBars) {
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, context, [&toolBars](Qt::ApplicationState state) {
    // The inactive, hidden and suspended states all count as deactivation.
    if (state == Qt::ApplicationActive) {
      toolBars.AppActivate();
    } else {
      toolBars.AppDeactivate();
    }
  });
}

}  // namespace browsers
