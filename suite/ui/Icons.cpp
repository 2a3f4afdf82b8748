/*
 * Supplies icons from the desktop theme, from compiled-in copies or from drawing code, and checks
 * that windows and tool bars show them. ThemeIcon sets up the theme search on first use and falls
 * back to the copies. ProgramIcon draws through DrawnIcon, and the same picture serves
 * UseProgramIcon as the application's icon and WindowsWithoutProgramIcon as the expected image.
 * The tool bar checks share one walk over visible bars and actions and return the names of those
 * that fail. The widget functions need a running QApplication.
 */
#include "suite/ui/Icons.h"

#include <QAction>
#include <QApplication>
#include <QPainterPath>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

// Stands outside the namespace because Q_INIT_RESOURCE declares the resource's function where it
// is used; inside suite the linker would look for a name that does not exist.
static void InitSuiteIconsResource() { Q_INIT_RESOURCE(suite_icons); }

namespace suite {

namespace {

// Also a folder name under ":/icons", from which ThemeIcon builds its paths.
constexpr const char* kFallbackTheme = "suite-fallback";
constexpr const char* kSuiteTheme = "breeze";

bool SystemHasTheme(const QString& name) {
  for (const QString& path : QIcon::themeSearchPaths()) {
    // Paths starting with ':' are compiled-in resources; only a theme installed on disk counts
    // here.
    if (!path.startsWith(QLatin1Char(':')) && QFile::exists(path + QLatin1Char('/') + name + "/index.theme"))
      return true;
  }
  return false;
}

}  // namespace

void InitIconTheme() {
  static bool done = false;
  if (done) return;
  done = true;
  InitSuiteIconsResource();
  QStringList paths = QIcon::themeSearchPaths();
  // Appended last, so themes on disk are searched before the compiled-in one.
  if (!paths.contains(QStringLiteral(":/icons"))) paths << QStringLiteral(":/icons");
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackTheme));
  // "hicolor" is what Qt reports when the desktop chose nothing: it holds
  // no action pictures.
  const QString current = QIcon::themeName();
  // A theme the desktop did choose is left as it is.
  if (current.isEmpty() || current == QStringLiteral("hicolor")) {
    QIcon::setThemeName(SystemHasTheme(QString::fromLatin1(kSuiteTheme)) ? QString::fromLatin1(kSuiteTheme)
                                                                         : QString::fromLatin1(kFallbackTheme));
  }
}

QIcon ThemeIcon(const char* name) {
  InitIconTheme();
  const QString iconName = QString::fromLatin1(name);
  QIcon icon = QIcon::fromTheme(iconName);
  if (icon.isNull()) {
    // "document-open" becomes ":/icons/suite-fallback/actions/22/document-open.svg". A name found
    // nowhere gives a null icon, which ToolBarActionsWithoutIcon can report.
    const QString copy = QStringLiteral(":/icons/%1/actions/22/%2.svg").arg(QLatin1String(kFallbackTheme), iconName);
    if (QFile::exists(copy)) icon = QIcon(copy);
  }
  return icon;
}

QIcon DrawnIcon(const std::function<void(QPainter& painter, const QRectF& box)>& draw) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48}) {
    for (qreal ratio : {1.0, 2.0}) {
      // The pixmap has size times ratio pixels, but the painter works in logical units: for size
      // 22 at ratio 2 it is 44 pixels wide while draw still gets a 22 by 22 box. The drawing code
      // therefore need not know the ratio.
      QPixmap pixmap(QSize(size, size) * ratio);
      pixmap.setDevicePixelRatio(ratio);
      // A new pixmap's contents are undefined until filled.
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      draw(painter, QRectF(0, 0, size, size));
      // The painter must let go of the pixmap before the icon takes a copy.
      painter.end();
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

QIcon ProgramIcon(TProgram program) {
  return DrawnIcon([program](QPainter& p, const QRectF& box) {
    // The pictures are laid out on a grid of 32 units. At 16 pixels u is 0.5, so the 2.2 unit pen
    // is 1.1 pixels wide.
    const qreal u = box.width() / 32.0;
    // Every program's picture stands on a rounded tile of its own colour.
    static const QColor kTiles[] = {QColor(30, 60, 130), QColor(20, 100, 60), QColor(120, 40, 110), QColor(170, 90, 20),
                                    QColor(20, 110, 140)};
    // Indexed by the enum's order: a new program needs a colour at its position as well as a case
    // below, or this reads past the array.
    const QColor tile = kTiles[static_cast<int>(program)];
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1 * u, 1 * u, 30 * u, 30 * u), 5 * u, 5 * u);
    const QColor ink(255, 215, 80);
    p.setPen(QPen(ink, 2.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (program) {
      case TProgram::Zelk: {  // an AND gate
        QPainterPath gate;
        gate.moveTo(9 * u, 8 * u);
        gate.lineTo(16 * u, 8 * u);
        // The ellipse spans 9 to 23 across, so its top is at (16, 8), where the line ended.
        // Sweeping -180 degrees runs clockwise through (23, 16), where the output line starts, to
        // (16, 24).
        gate.arcTo(QRectF(9 * u, 8 * u, 14 * u, 16 * u), 90, -180);
        gate.lineTo(9 * u, 24 * u);
        gate.closeSubpath();
        p.drawPath(gate);
        p.drawLine(QPointF(4 * u, 12 * u), QPointF(9 * u, 12 * u));
        p.drawLine(QPointF(4 * u, 20 * u), QPointF(9 * u, 20 * u));
        p.drawLine(QPointF(23 * u, 16 * u), QPointF(28 * u, 16 * u));
        break;
      }
      case TProgram::Vorp: {  // a processor with its pins
        p.drawRect(QRectF(9 * u, 9 * u, 14 * u, 14 * u));
        for (int k = 0; k < 3; ++k) {
          // The pins sit at 12, 16 and 20, evenly about the centre of the square.
          const qreal at = (12 + 4 * k) * u;
          p.drawLine(QPointF(at, 4 * u), QPointF(at, 9 * u));
          p.drawLine(QPointF(at, 23 * u), QPointF(at, 28 * u));
          p.drawLine(QPointF(4 * u, at), QPointF(9 * u, at));
          p.drawLine(QPointF(23 * u, at), QPointF(28 * u, at));
        }
        break;
      }
      case TProgram::Gant: {  // a state, a decision and the arrow between
        p.drawEllipse(QRectF(4 * u, 5 * u, 12 * u, 10 * u));
        p.drawPolygon(QPolygonF(
            {QPointF(22 * u, 15 * u), QPointF(28 * u, 21 * u), QPointF(22 * u, 27 * u), QPointF(16 * u, 21 * u)}));
        // Ends at (19, 18), the middle of the diamond's upper left edge.
        p.drawLine(QPointF(13 * u, 14 * u), QPointF(19 * u, 18 * u));
        break;
      }
      case TProgram::Molvo: {  // an open book
        p.drawLine(QPointF(16 * u, 9 * u), QPointF(16 * u, 25 * u));
        p.drawPolyline(
            QPolygonF({QPointF(16 * u, 9 * u), QPointF(5 * u, 7 * u), QPointF(5 * u, 23 * u), QPointF(16 * u, 25 * u),
                       QPointF(27 * u, 23 * u), QPointF(27 * u, 7 * u), QPointF(16 * u, 9 * u)}));
        break;
      }
      case TProgram::Weno: {  // a question in a speech bubble
        p.drawRoundedRect(QRectF(5 * u, 5 * u, 22 * u, 17 * u), 4 * u, 4 * u);
        p.drawLine(QPointF(10 * u, 22 * u), QPointF(8 * u, 28 * u));
        p.drawLine(QPointF(8 * u, 28 * u), QPointF(15 * u, 22 * u));
        QPainterPath mark;
        mark.moveTo(13 * u, 11 * u);
        // Starts at the left, (13, 11), and turns 270 degrees clockwise over the top to the
        // bottom, (16, 14), from where the stem goes down.
        mark.arcTo(QRectF(13 * u, 8 * u, 6 * u, 6 * u), 180, -270);
        mark.lineTo(16 * u, 16 * u);
        p.drawPath(mark);
        // The round pen cap makes this single point a dot as wide as the pen.
        p.drawPoint(QPointF(16 * u, 19 * u));
        break;
      }
    }
  });
}

void UseProgramIcon(TProgram program) {
  // The cast gives null without an application or with a plain QCoreApplication, which has no
  // windows to give an icon.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setWindowIcon(ProgramIcon(program));
}

QStringList WindowsWithoutProgramIcon(TProgram program) {
  // Icons are compared as rendered 32 by 32 images, pixel for pixel, because two QIcon objects
  // with the same picture are not otherwise comparable. A window without an icon of its own
  // returns the application's and so passes.
  const QImage expected = ProgramIcon(program).pixmap(QSize(32, 32), 1.0).toImage();
  QStringList without;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    const Qt::WindowType type = w->windowType();
    if (!w->isWindow() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || w->inherits("QMenu"))
      continue;
    const QIcon icon = w->windowIcon();
    if (!icon.isNull() && icon.pixmap(QSize(32, 32), 1.0).toImage() == expected) continue;
    without << (w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle());
  }
  return without;
}

namespace {

void TipsFromText(QAction* action) {
  // Qt's own tool tip is the text without its '&': left alone it follows a
  // caption that changes.
  QString text = action->toolTip();
  if (text.isEmpty()) text = action->text();
  // remove() changes text itself, so the status tip below gets the caption without '&' too.
  if (text.contains(QLatin1Char('&'))) action->setToolTip(text.remove(QLatin1Char('&')));
  if (action->statusTip().isEmpty()) action->setStatusTip(text);
}

}  // namespace

void ShowPicturesOnly(QToolBar* bar, const QSize& iconSize) {
  if (!bar) return;
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->setIconSize(iconSize);
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    TipsFromText(action);
    // A button the program put on the bar itself (a drop-down) does not
    // follow the bar's style.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
    if (!button) continue;
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(iconSize);
    button->setAutoRaise(true);
    // A button with a default action takes its tip from that action, so the tip is prepared there
    // and not on the button.
    if (QAction* own = button->defaultAction()) {
      TipsFromText(own);
    } else if (button->toolTip().isEmpty()) {
      button->setToolTip(button->text().remove(QLatin1Char('&')));
    }
  }
}

namespace {

template <typename Visit>
void ForEachToolBarAction(const QWidget* window, Visit visit) {
  if (!window) return;
  for (QToolBar* bar : window->findChildren<QToolBar*>()) {
    // isVisibleTo ignores whether the window itself is shown, so bars can be checked before that;
    // bars hidden on purpose are skipped.
    if (!bar->isVisibleTo(bar->window()) && !bar->isVisible()) continue;
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      visit(bar, action);
    }
  }
}

// Falls back from the text to the tool tip and then the object name; the result is empty if all
// three are.
QString NameOf(const QAction* action) {
  QString text = action->text();
  if (text.isEmpty()) text = action->toolTip();
  if (text.isEmpty()) text = action->objectName();
  return text.remove(QLatin1Char('&'));
}

}  // namespace

QStringList ToolBarActionsWithoutIcon(const QWidget* window) {
  QStringList names;
  ForEachToolBarAction(window, [&](QToolBar* bar, QAction* action) {
    // An action shown by a widget of its own (a combo box, a label) needs
    // no picture.
    QWidget* widget = bar->widgetForAction(action);
    if (widget && !qobject_cast<QToolButton*>(widget)) return;
    // A button shows its action's picture, or its own when the program put
    // it there.
    if (auto* button = qobject_cast<QToolButton*>(widget)) {
      // The button is asked, not the action: a drop-down placed on the bar can carry a picture its
      // action lacks.
      if (button->icon().isNull()) {
        QString name = button->defaultAction() ? NameOf(button->defaultAction()) : button->text();
        if (name.isEmpty()) name = button->toolTip();
        if (name.isEmpty()) name = button->objectName();
        names << name.remove(QLatin1Char('&'));
      }
      return;
    }
    if (action->icon().isNull()) names << NameOf(action);
  });
  return names;
}

QStringList ToolBarActionsInOverflow(const QWidget* window) {
  QStringList names;
  ForEachToolBarAction(window, [&](QToolBar* bar, QAction* action) {
    // Relies on the geometry the layout gave, so the bar must have been laid out first. On a bar
    // 300 pixels wide, a button from 290 to 311 is not contained and is named, as is an action
    // without a widget.
    QWidget* widget = bar->widgetForAction(action);
    // The bar's layout hides what does not fit and shows it in the menu of
    // its extension button.
    if (!widget || !widget->isVisibleTo(bar) || !bar->rect().contains(widget->geometry())) names << NameOf(action);
  });
  return names;
}

}  // namespace suite
