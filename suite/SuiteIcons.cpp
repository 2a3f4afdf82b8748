#include "SuiteIcons.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

static void InitSuiteIconsResource() { Q_INIT_RESOURCE(suite_icons); }

namespace suite {

namespace {

constexpr const char* kFallbackTheme = "suite-fallback";
constexpr const char* kSuiteTheme = "breeze";

bool SystemHasTheme(const QString& name) {
  for (const QString& path : QIcon::themeSearchPaths()) {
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
  if (!paths.contains(QStringLiteral(":/icons"))) paths << QStringLiteral(":/icons");
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackTheme));
  // "hicolor" is what Qt reports when the desktop chose nothing: it holds
  // no action pictures.
  const QString current = QIcon::themeName();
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
    const QString copy = QStringLiteral(":/icons/%1/actions/22/%2.svg").arg(QLatin1String(kFallbackTheme), iconName);
    if (QFile::exists(copy)) icon = QIcon(copy);
  }
  return icon;
}

QIcon DrawnIcon(const std::function<void(QPainter& painter, const QRectF& box)>& draw) {
  QIcon icon;
  for (int size : {16, 22, 24, 32, 48}) {
    for (qreal ratio : {1.0, 2.0}) {
      QPixmap pixmap(QSize(size, size) * ratio);
      pixmap.setDevicePixelRatio(ratio);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      painter.setRenderHint(QPainter::Antialiasing);
      draw(painter, QRectF(0, 0, size, size));
      painter.end();
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

namespace {

void TipsFromText(QAction* action) {
  // Qt's own tool tip is the text without its '&': left alone it follows a
  // caption that changes.
  QString text = action->toolTip();
  if (text.isEmpty()) text = action->text();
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
    if (!bar->isVisibleTo(bar->window()) && !bar->isVisible()) continue;
    for (QAction* action : bar->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      visit(bar, action);
    }
  }
}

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
    QWidget* widget = bar->widgetForAction(action);
    // The bar's layout hides what does not fit and shows it in the menu of
    // its extension button.
    if (!widget || !widget->isVisibleTo(bar) || !bar->rect().contains(widget->geometry()))
      names << NameOf(action);
  });
  return names;
}

}  // namespace suite
