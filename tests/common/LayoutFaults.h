#pragma once
// What a user sees wrong in a laid-out window, found from the widgets'
// geometry: a control that lies partly outside its parent, two sibling
// controls that overlap, or a text wider (or a line taller) than the room
// its control gives it.  Each fault is one line naming the widgets.
// Widgets inside a scroll area's viewport scroll with their content and
// are not looked at.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace testing_support {

inline QString WidgetName(const QWidget* w) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) name += QLatin1Char('#') + w->objectName();
  if (const auto* l = qobject_cast<const QLabel*>(w)) name += QStringLiteral(" \"%1\"").arg(l->text());
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) name += QStringLiteral(" \"%1\"").arg(b->text());
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) name += QStringLiteral(" [%1]").arg(e->text());
  if (const QWidget* p = w->parentWidget())
    name += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
  return name;
}

inline QString RectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The widest line of Text in Metrics.
inline int WidestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// The room a control gives its text, and the text it shows; false when it
// shows none this check knows.
inline bool TextAndRoom(const QWidget* w, QString& text, QRect& room) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || l->wordWrap()) return false;
    text = l->text();
    room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    if (l->indent() > 0) room.setLeft(room.left() + l->indent());
    return true;
  }
  if (const auto* b = qobject_cast<const QToolButton*>(w)) {
    const bool textShown = b->toolButtonStyle() != Qt::ToolButtonIconOnly || b->icon().isNull();
    if (!textShown || b->text().isEmpty()) return false;
    text = QString(b->text()).remove(QLatin1Char('&'));
    room = b->rect();
    if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !b->icon().isNull())
      room.setLeft(room.left() + b->iconSize().width());
    return true;
  }
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
    text = e->text().isEmpty() ? e->placeholderText() : e->text();
    if (text.isEmpty()) return false;
    // The frame and the line edit's own margin of two pixels on each side.
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    room = e->rect().adjusted(frame + 2 + m.left(), frame + m.top(), -(frame + 2 + m.right()), -(frame + m.bottom()));
    return true;
  }
  if (const auto* c = qobject_cast<const QComboBox*>(w)) {
    text = c->currentIndex() < 0 ? c->placeholderText() : c->currentText();
    if (text.isEmpty()) return false;
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = c->isEditable();
    o.frame = c->hasFrame();
    o.currentText = text;
    room = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    return true;
  }
  return false;
}

inline void CollectLayoutFaults(const QWidget* root, const QWidget* parent, QStringList& faults) {
  std::vector<const QWidget*> shown;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisibleTo(root)) continue;
    shown.push_back(w);
  }
  for (const QWidget* w : shown) {
    const QRect g = w->geometry();
    if (g.isEmpty()) {
      faults << WidgetName(w) + QStringLiteral(" has no room: ") + RectText(g);
      continue;
    }
    if (!parent->rect().contains(g))
      faults << WidgetName(w) + QStringLiteral(" at ") + RectText(g) + QStringLiteral(" is cut by its parent of ") +
                    RectText(parent->rect());
    QString text;
    QRect room;
    if (TextAndRoom(w, text, room)) {
      const QFontMetrics metrics(w->font());
      const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
      if (WidestLine(metrics, text) > room.width())
        faults << WidgetName(w) +
                      QStringLiteral(": text %1 px wide in %2 px").arg(WidestLine(metrics, text)).arg(room.width());
      if (metrics.ascent() + metrics.descent() + (lines - 1) * metrics.lineSpacing() > room.height() + 1)
        faults << WidgetName(w) + QStringLiteral(": text %1 px high in %2 px")
                                      .arg(metrics.ascent() + metrics.descent() + (lines - 1) * metrics.lineSpacing())
                                      .arg(room.height());
    }
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j)
      if (!shown[i]->geometry().isEmpty() && shown[i]->geometry().intersects(shown[j]->geometry()))
        faults << WidgetName(shown[i]) + QStringLiteral(" at ") + RectText(shown[i]->geometry()) +
                      QStringLiteral(" overlaps ") + WidgetName(shown[j]) + QStringLiteral(" at ") +
                      RectText(shown[j]->geometry());
  const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
  for (const QWidget* w : shown)
    if (!area || w != area->viewport()) CollectLayoutFaults(root, w, faults);
}

// Every fault of the visible widgets under Root.
inline QStringList LayoutFaults(const QWidget* root) {
  QStringList faults;
  CollectLayoutFaults(root, root, faults);
  return faults;
}

}  // namespace testing_support
