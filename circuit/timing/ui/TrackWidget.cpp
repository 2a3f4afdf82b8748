/*
 * Builds and lays out the panel that names the diagram's tracks, with one TTrackControl for each
 * track and its buttons, frames and sub-track labels. Rebuild makes the controls, BuildSubTracks
 * sets columns and widths, and Layout with PositionRows then sets rows and visibility from the
 * diagram. A click is first offered to the owner through Clicked; if it is not taken, the control
 * changes the diagram itself and calls Changed, which lays out the whole panel. A control knows
 * its track only by index, so a new track order needs a Rebuild.
 */
#include "circuit/timing/ui/TrackWidget.h"

#include <algorithm>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStyleOptionButton>

namespace zelk {

TTrackWidget::TTrackWidget(TTimingDiagram* model, int index, QWidget* parent)
    : QWidget(parent), model_(model), index_(index) {
  // Inside this constructor the call reaches TTrackWidget's own Layout even when a TTrackControl
  // is being made, whose buttons do not exist yet.
  Layout();
}

const TTrackInfo* TTrackWidget::Info() const { return model_ ? model_->Track(index_) : nullptr; }

void TTrackWidget::Layout() {
  const TTrackInfo* info = Info();
  if (!info || !info->Visible) {
    hide();
    return;
  }
  // The widget starts 12 pixels above the row position and covers the sub-track rows too. At row
  // position 40 with three rows of 25 it goes from 28 over a height of 75. Without a parent a
  // width of 200 is used.
  setGeometry(0, info->RowPosition - 12, parentWidget() ? parentWidget()->width() : 200,
              info->RowCount() * info->RowPitch());
  show();
}

void TTrackWidget::paintEvent(QPaintEvent*) {
  const TTrackInfo* info = Info();
  if (!info) return;
  QPainter painter(this);
  const QFontMetrics metrics(font());
  painter.setPen(info->InputFont ? QColor(0, 0, 0x80) : QColor(0, 0, 0));
  const QString prefix = QString::fromStdString(TTimingDiagram::TrackCaptionPrefix(info->Kind));
  const QString name = QString::fromStdString(info->Name);
  const int y = 2 + metrics.ascent();
  painter.drawText(2, y, prefix + name);
  // The overline starts at a character of the name, counted in characters.
  if (info->OverlinePosition > 0 && info->OverlinePosition <= name.size()) {
    // OverlinePosition counts from 1, and 0 means no bar. At position 3 the width of the prefix
    // and two characters is skipped, so the bar begins at the third.
    const int from = 2 + metrics.horizontalAdvance(prefix + name.left(info->OverlinePosition - 1));
    const int to = 2 + metrics.horizontalAdvance(prefix + name);
    painter.drawLine(from, 2, to - 1, 2);
  }
}

namespace {

// A small glyph: arrows, a grid, a plus or minus, drawn in the button text colour.
QIcon Glyph(char shape, int size) {
  QPixmap pixmap(size, size);
  // A new pixmap has undefined contents, so it must be cleared before drawing; transparent lets
  // the button's own background show.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  const int m = size / 2;
  switch (shape) {
    case '^':
      p.drawPolygon(QPolygon({QPoint(1, size - 3), QPoint(size - 2, size - 3), QPoint(m, 2)}));
      break;
    case 'v':
      p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(size - 2, 2), QPoint(m, size - 3)}));
      break;
    case '#':
      // Lines are 3 pixels apart and stay inside the border: at size 9 they lie at 2 and 5 in both
      // directions.
      for (int i = 2; i < size - 1; i += 3) {
        p.drawLine(i, 1, i, size - 2);
        p.drawLine(1, i, size - 2, i);
      }
      break;
    case '+':
      p.drawLine(m, 2, m, size - 3);
      [[fallthrough]];
    case '-':
      p.drawLine(2, m, size - 3, m);
      break;
    case '>':
      p.drawPolygon(QPolygon({QPoint(2, 2), QPoint(2, size - 3), QPoint(size - 3, m)}));
      break;
    default:
      p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(shape)));
      break;
  }
  return QIcon(pixmap);
}

// Width in pixels of the first N characters of Text.
int Advance(const QFontMetrics& metrics, const QString& text, int n) {
  // A negative count is raised to 0 because QString::left returns the whole text for negative
  // numbers, which would give the full width instead of none.
  return metrics.horizontalAdvance(text.left(std::max(0, n)));
}

QFont SmallFont() {
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  return font;
}

QToolButton* SmallButton(QWidget* panel, const QIcon& icon, const QString& hint, int size) {
  // The button belongs to the panel, not to the track widget. The track therefore has to move,
  // hide and delete it itself. It starts hidden and appears once PositionRows has given it a row.
  auto* button = new QToolButton(panel);
  button->setAutoRaise(true);
  button->setIcon(icon);
  button->setIconSize(QSize(size, size));
  button->setToolTip(hint);
  button->setFocusPolicy(Qt::NoFocus);
  button->hide();
  return button;
}

}  // namespace

TTrackButtonLooks TTrackButtonLooks::Defaults() {
  TTrackButtonLooks looks;
  // Icons and Hints are parallel lists in the order of TButton, so an entry must be added to both
  // at the same place. The glyphs are pixmaps, which Qt can only make once the application object
  // exists.
  looks.Icons = {Glyph('+', 9), Glyph('-', 9),  Glyph('^', 9), Glyph('v', 9),
                 Glyph('#', 9), Glyph('P', 14), Glyph('>', 14)};
  looks.Hints = {"Show the signals",  "Hide the signals", "Taller trace",  "Lower trace",
                 "Grid lines on/off", "Properties",       "Time reference"};
  // These two lists run in step by step kind. The first entry repeats the plain Properties picture
  // and hint.
  const char shapes[kStepKindCount] = {'P', 'S', 'R', 'F', 'N', 'C'};
  const char* hints[kStepKindCount] = {"Properties",      "Step: L->H",   "Step: H->L",
                                       "Step: next edge", "Step: change", "Step: fetch"};
  for (size_t i = 0; i < kStepKindCount; ++i) {
    looks.StepIcons[i] = Glyph(shapes[i], 14);
    looks.StepHints[i] = hints[i];
  }
  return looks;
}

TSubTrackControl::TSubTrackControl(QWidget* panel, const std::string& name, const QString& hint) : QLabel(panel) {
  QString text = QString::fromStdString(name);
  const int bang = static_cast<int>(text.indexOf('!'));
  if (bang >= 0) {
    // The position is stored counting from 1, so 0 can mean no bar. "A!RD" becomes "ARD" with
    // overline_ 2, and the bar covers "RD".
    overline_ = bang + 1;
    text.remove(bang, 1);
  }
  setText(text);
  setToolTip(hint);
  setFont(SmallFont());
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
  setPalette(palette);
  labelHeight_ = QFontMetrics(font()).height();
  // The connector lines lie to the left of the label, outside its rectangle, where a child of the
  // label would be clipped. They are the panel's children instead, and the destructor has to
  // delete them.
  vertical_ = new QFrame(panel);
  vertical_->setFrameStyle(QFrame::VLine | QFrame::Raised);
  vertical_->setLineWidth(1);
  horizontal_ = new QFrame(panel);
  horizontal_->setFrameStyle(QFrame::HLine | QFrame::Raised);
  horizontal_->setLineWidth(1);
  hide();
  vertical_->hide();
  horizontal_->hide();
}

TSubTrackControl::~TSubTrackControl() {
  delete vertical_;
  delete horizontal_;
}

// In a panel 200 wide the label is at least 101 wide; a longer text makes it wider, so a name is
// not cut by the label itself.
int TSubTrackControl::LabelWidth(int panelWidth) const {
  // One more for the last column of the active-low bar.
  return std::max(panelWidth - 99, QFontMetrics(font()).horizontalAdvance(text()) + 1);
}

void TSubTrackControl::Unplace() {
  shown_ = false;
  hide();
  vertical_->hide();
  horizontal_->hide();
}

// Takes Y as the start of this row and moves it on to the next. That happens for a row scrolled
// out of sight too, or the rows after it would be drawn too high.
void TSubTrackControl::Place(int& y, const TSubTrackRow& row) {
  shown_ = true;
  const int pitch = row.Pitch;
  const int parentWidth = parentWidget() ? parentWidget()->width() : 200;
  const int top = y + 8;
  const int half = labelHeight_ / 2;
  setGeometry(57, top, LabelWidth(parentWidth), labelHeight_);
  // The horizontal connector's line is its bottom edge, at the label's middle.
  horizontal_->setGeometry(46, top + half - 1, 9, 2);
  int vTop = 0, vHeight = 0;
  if (y > 29 - pitch) {
    if (y >= 30) {
      // The upright line ends at this label's middle. The first label's line starts just below the
      // name widget, the others' at the middle of the label above. With y 100, pitch 25 and label
      // height 13, the middle is 114 and the line runs from 89 over 25 pixels.
      vTop = row.FirstShown ? row.WidgetBottom + 1 : top + half - pitch;
      vHeight = row.FirstShown ? top + half - vTop : pitch;
    } else {
      // A row close under the ruler has no full pitch above it, so its line starts at the fixed
      // height 20.
      vTop = 20;
      vHeight = top + half - 20;
    }
  }
  vertical_->setGeometry(45, vTop, 2, std::max(0, vHeight));
  // PositionRows uses the same limits for the name's row; change both together, so names and
  // sub-tracks vanish at the same edges.
  const bool visible = y > 28 && y <= row.PanelHeight - 7;
  setVisible(visible);
  horizontal_->setVisible(visible);
  vertical_->setVisible(visible && vHeight > 0);
  y += pitch;
}

void TSubTrackControl::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (overline_ <= 0) return;
  // The active-low bar over the characters from the "!" on.
  QPainter painter(this);
  const QFontMetrics metrics(font());
  // The bar begins after the characters before the "!". If that is already the end of the text, x1
  // equals x2 and nothing is drawn.
  const int x1 = Advance(metrics, text(), overline_ - 1);
  const int x2 = metrics.horizontalAdvance(text());
  if (x1 < x2) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(x1, 0, x2, 0);
  }
}

TTrackControl::TTrackControl(TTimingDiagram* model, int index, QWidget* panel, const TTrackButtonLooks* looks)
    : TTrackWidget(model, index, panel), modelRef_(model), looks_(looks ? *looks : TTrackButtonLooks::Defaults()) {
  setFont(SmallFont());
  using TButton = TTrackButtonLooks::TButton;
  timeReference_ = SmallButton(panel, looks_.Icon(TButton::TimeReference), looks_.Hint(TButton::TimeReference), 14);
  // A checkable button flips itself when clicked, before the diagram has changed. Its state must
  // therefore be set again from the diagram afterwards, for this button with SetTimeReferenceDown
  // and for the grid button in PositionRows.
  timeReference_->setCheckable(true);
  expand_ = SmallButton(panel, looks_.Icon(TButton::Expand), looks_.Hint(TButton::Expand), 9);
  taller_ = SmallButton(panel, looks_.Icon(TButton::Taller), looks_.Hint(TButton::Taller), 9);
  shorter_ = SmallButton(panel, looks_.Icon(TButton::Shorter), looks_.Hint(TButton::Shorter), 9);
  grid_ = SmallButton(panel, looks_.Icon(TButton::Grid), looks_.Hint(TButton::Grid), 9);
  grid_->setCheckable(true);
  properties_ = SmallButton(panel, looks_.Icon(TButton::Properties), looks_.Hint(TButton::Properties), 14);
  box_ = new QFrame(panel);
  box_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  box_->hide();
  frame_ = new QFrame(panel);
  frame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame_->hide();
  auto after = [this] {
    if (Changed) Changed();
  };
  // The owner may take a click over; a widget of a rebuilt list offers nothing.
  auto offered = [this](TTrackButton button) { return Info() && Clicked && Clicked(Index(), button); };
  // The click is offered to the owner first. If it returns true, neither the diagram is changed
  // here nor Changed called, so the owner must do the layout as well. The other size, grid and
  // expand buttons work the same way.
  QObject::connect(taller_, &QToolButton::clicked, this, [this, after, offered] {
    if (offered(TTrackButton::Taller)) return;
    Grow();
    after();
  });
  QObject::connect(shorter_, &QToolButton::clicked, this, [this, after, offered] {
    if (offered(TTrackButton::Shorter)) return;
    Shrink();
    after();
  });
  QObject::connect(grid_, &QToolButton::clicked, this, [this, after, offered] {
    if (offered(TTrackButton::Grid)) return;
    ToggleGrid();
    after();
  });
  QObject::connect(expand_, &QToolButton::clicked, this, [this, after, offered] {
    if (offered(TTrackButton::Expand)) return;
    SetExpanded(!IsExpanded());
    after();
  });
  // This button is reported as Step and the next one as Icon. Neither has a change of its own to
  // make; a click not taken goes on to the matching callback, and only while the track still
  // exists.
  QObject::connect(properties_, &QToolButton::clicked, this, [this, offered] {
    if (offered(TTrackButton::Step)) return;
    if (PropertiesClicked && Info()) PropertiesClicked(Index());
  });
  QObject::connect(timeReference_, &QToolButton::clicked, this, [this, offered] {
    if (offered(TTrackButton::Icon)) return;
    if (TimeReferenceClicked && Info()) TimeReferenceClicked(Index());
  });
}

TTrackControl::~TTrackControl() {
  // The panel lives on when Rebuild deletes its controls, so all that a control has put into the
  // panel must be deleted here, or old buttons would stay behind.
  FreeSubTracks();
  delete timeReference_;
  delete expand_;
  delete taller_;
  delete shorter_;
  delete grid_;
  delete properties_;
  delete box_;
  delete frame_;
}

void TTrackControl::FreeSubTracks() {
  for (TSubTrackControl* label : subTracks_) delete label;
  subTracks_.clear();
}

TTrackInfo* TTrackControl::MutableInfo() const { return modelRef_ ? modelRef_->Track(Index()) : nullptr; }

// Zoom runs from 1 to 16, and each size button disappears at its limit. Grow and Shrink test
// again, so a call at the limit does nothing.
bool TTrackControl::CanGrow() const { return Info() && Info()->Zoom < 16; }
bool TTrackControl::CanShrink() const { return Info() && Info()->Zoom > 1; }
// The grid button needs a taller trace: it appears from Zoom 4 on.
bool TTrackControl::ShowsGridButton() const { return Info() && Info()->Zoom > 3; }

void TTrackControl::Grow() {
  if (modelRef_ && CanGrow()) modelRef_->GrowTrack(Index());
}

void TTrackControl::Shrink() {
  if (modelRef_ && CanShrink()) modelRef_->ShrinkTrack(Index());
}

void TTrackControl::ToggleGrid() {
  if (modelRef_ && Info()) modelRef_->ToggleTrackGrid(Index());
}

void TTrackControl::SetExpanded(bool expanded) {
  if (modelRef_ && Info()) modelRef_->SetTrackExpanded(Index(), expanded);
}

bool TTrackControl::IsExpanded() const { return Info() && Info()->Expanded; }

TSubTrackControl* TTrackControl::GetSubTrack(int n) const {
  return n >= 0 && n < SubTrackCount() ? subTracks_[static_cast<size_t>(n)] : nullptr;
}

void TTrackControl::SetTimeReferenceDown(bool down) { timeReference_->setChecked(down); }

// Sets columns and widths from the panel's width and makes the labels anew. The heights given here
// are provisional, and Layout must follow to place the rows.
void TTrackControl::BuildSubTracks(int y, bool timeReferenceDown) {
  const TTrackInfo* info = Info();
  QWidget* panel = parentWidget();
  if (!info || !panel) return;
  const int w = panel->width();
  // In a panel 200 wide the name goes from 39 over 119 pixels and meets the properties button at
  // 158; the small buttons follow at 187.
  setGeometry(39, y, std::max(1, w - 81), 22);
  taller_->setGeometry(w - 13, y, 11, 11);
  shorter_->setGeometry(w - 13, y + 11, 11, 11);
  grid_->setGeometry(w - 13, y + 22, 11, 11);
  // The frame is wider than the space left, so the panel clips its right side away.
  frame_->setGeometry(w - 8, y, 30, info->TrackHeight());
  expand_->setGeometry(26, y, 22, 13);
  // The box ends where the name widget ends, so the name must have its new geometry first. At a
  // panel width of 200 the box is 132 wide.
  box_->setGeometry(26, y, geometry().right() + 1 - 26, 22);
  timeReference_->setGeometry(4, y, 22, 22);
  timeReference_->setChecked(timeReferenceDown);
  properties_->setGeometry(w - 42, y, 29, 22);
  // Some of these overlap: the expand button covers 26 to 48 and the name starts at 39. The
  // buttons are raised to stay clickable, and the frame goes to the back.
  timeReference_->raise();
  properties_->raise();
  taller_->raise();
  shorter_->raise();
  grid_->raise();
  expand_->raise();
  frame_->lower();
  setToolTip(QString::fromStdString(info->Caption));
  timeReference_->setToolTip("Set Time References to: " + QString::fromStdString(info->Name));
  // The method runs again at each resize, so the old labels must go first or a second set would
  // pile up on them.
  FreeSubTracks();
  const std::vector<std::string> names = modelRef_->SubTrackNames(Index());
  const int inputs = modelRef_->MachineInputsOf(Index());
  for (size_t n = 0; n < names.size(); ++n) {
    const QString hint =
        "[" + QString::fromStdString(info->Name) + "] " +
        QString::fromStdString(TTimingDiagram::SubTrackDescription(info->Kind, static_cast<int>(n), inputs) + names[n]);
    auto* label = new TSubTrackControl(panel, names[n], hint);
    label->setGeometry(57, y, label->LabelWidth(w), label->LabelHeight());
    label->VerticalConnector()->setGeometry(45, y, 2, 1);
    label->HorizontalConnector()->setGeometry(46, y, 9, 1);
    subTracks_.push_back(label);
  }
}

// Y comes in as the track's row and, for an existing track, goes out past its last shown row.
// Places and visibility are set even for a row out of sight, so no button stays at its old place.
void TTrackControl::PositionRows(int& y, int panelHeight) {
  const TTrackInfo* info = Info();
  if (!info) {
    Layout();
    return;
  }
  using TButton = TTrackButtonLooks::TButton;
  // In a panel 300 high a row is shown from y 29 to y 293. This keeps rows off the ruler and the
  // last few pixels.
  const bool visible = y > 28 && y <= panelHeight - 7;
  const uint8_t kind = info->Kind;
  const bool hasProperties = kind == kKindClock || kind == kKindSwitch || kind == kKindPushButton ||
                             kind == kKindDip4 || kind == kKindDip4Bus || kind == kKindDip8 || kind == kKindDip8Bus ||
                             kind == kKindMicro;
  timeReference_->setVisible(visible);
  setVisible(visible);
  frame_->setVisible(visible);
  properties_->setVisible(visible && hasProperties);
  taller_->setVisible(visible && CanGrow());
  shorter_->setVisible(visible && CanShrink());
  grid_->setVisible(visible && ShowsGridButton());
  expand_->setVisible(visible && SubTrackCount() > 0);
  rowPosition_ = y;
  const int widgetTop = y + 3;
  move(x(), widgetTop);
  timeReference_->move(timeReference_->x(), widgetTop);
  properties_->move(properties_->x(), widgetTop);
  expand_->move(expand_->x(), widgetTop);
  box_->move(box_->x(), widgetTop);
  // A track of one unit's height needs no box, unless it is expanded; that case turns the box on
  // further down.
  box_->setVisible(visible && info->Zoom > 1);
  // The small buttons are 11 high, and the offsets 6, 17 and 28 stack them without a gap.
  taller_->move(taller_->x(), widgetTop + 6);
  shorter_->move(shorter_->x(), widgetTop + 17);
  grid_->move(grid_->x(), widgetTop + 28);
  // Takes the state from the diagram, which also corrects the button's own toggle after a click.
  grid_->setChecked(info->GridShown);
  frame_->setGeometry(frame_->x(), y + 5, frame_->width(), info->TrackHeight() + 5);
  // The step-until target shows its step kind on the properties button.
  const TStepKind step = modelRef_->GetStepModeKind();
  // The target is found by component ID rather than by index, so the step picture stays with its
  // component when the tracks are reordered.
  const bool stepTarget = step != TStepKind::Off && modelRef_->GetStepReferenceID() == info->ComponentID;
  properties_->setIcon(stepTarget ? looks_.StepIcon(step) : looks_.Icon(TButton::Properties));
  properties_->setToolTip(stepTarget ? looks_.StepHint(step) : looks_.Hint(TButton::Properties));
  const int pitch = info->RowPitch();
  y += pitch;
  if (info->Expanded && SubTrackCount() > 0) {
    // An expanded track gets its box even at Zoom 1, so this has to come after the Zoom test
    // above.
    box_->setVisible(visible);
    expand_->setIcon(looks_.Icon(TButton::Collapse));
    expand_->setToolTip(looks_.Hint(TButton::Collapse));
    TSubTrackControl* lastShown = nullptr;
    bool first = true;
    for (size_t n = 0; n < subTracks_.size(); ++n) {
      // SubTrackShown may be shorter than the list of labels; those beyond its end count as not
      // shown.
      const bool shown = n < info->SubTrackShown.size() && info->SubTrackShown[n] != 0;
      if (!shown) {
        // A label not shown leaves y alone, so the ones after it close the gap.
        subTracks_[n]->Unplace();
      } else {
        // FirstShown goes to the first label actually shown, not to label 0, so the line from the
        // name widget is drawn even when the leading labels are left out.
        subTracks_[n]->Place(
            y, {.Pitch = pitch, .PanelHeight = panelHeight, .FirstShown = first, .WidgetBottom = widgetTop + height()});
        first = false;
        lastShown = subTracks_[n];
      }
    }
    // A list running on below the panel: its line goes on to the bottom.
    if (lastShown && !lastShown->isVisible()) {
      QFrame* line = lastShown->VerticalConnector();
      const int top = std::clamp(line->y(), 0, panelHeight);
      // The line is stretched from its own start to the panel's bottom. If it would start at 290
      // in a panel 300 high, 10 pixels remain; a start below the panel is clamped to 300, leaves
      // none, and the line is hidden.
      line->setGeometry(45, top, 2, std::max(0, panelHeight - top));
      line->setVisible(panelHeight > top);
    }
  } else {
    expand_->setIcon(looks_.Icon(TButton::Expand));
    expand_->setToolTip(looks_.Hint(TButton::Expand));
    for (TSubTrackControl* label : subTracks_) label->Unplace();
  }
}

void TTrackControl::Layout() {
  const TTrackInfo* info = Info();
  QWidget* panel = parentWidget();
  if (!info || !panel) {
    hide();
    // These are the panel's children, so hiding the control does not hide them; each needs its own
    // call.
    for (QWidget* w :
         std::initializer_list<QWidget*>{timeReference_, expand_, taller_, shorter_, grid_, properties_, box_, frame_})
      w->hide();
    for (TSubTrackControl* label : subTracks_) label->Unplace();
    return;
  }
  int y = info->Visible ? info->RowPosition : -1000000;
  // PositionRows advances y, so it is given a local copy and the diagram's row position stays as
  // it is.
  PositionRows(y, panel->height());
}

void TTrackControl::Detach() {
  TTrackWidget::Detach();
  modelRef_ = nullptr;
  // Layout has to be the last step: with no track information left it takes its hiding branch and
  // the buttons disappear along with the name.
  Layout();
}

QWidget* TTrackControl::ButtonWidget(TTrackButton button) {
  switch (button) {
    case TTrackButton::Icon:
      return timeReference_;
    case TTrackButton::Expand:
      return expand_;
    case TTrackButton::Taller:
      return taller_;
    case TTrackButton::Shorter:
      return shorter_;
    case TTrackButton::Grid:
      return grid_;
    case TTrackButton::Step:
      return properties_;
    default:
      // The name has no button of its own; the control itself serves as one, so menus can be
      // placed on it like on the others.
      return this;
  }
}

// The widget is the name button: a left click (press and release on it).
void TTrackControl::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  // Other buttons go on to the panel.
  if (pressed_)
    event->accept();
  else
    event->ignore();
}

void TTrackControl::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs both halves on the widget: dragging off before letting go cancels it. It is
  // worked out before pressed_ is cleared in the next step.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!click) {
    event->ignore();
    return;
  }
  event->accept();
  if (Info() && Clicked) Clicked(Index(), TTrackButton::Name);
}

void TTrackControl::paintEvent(QPaintEvent*) {
  const TTrackInfo* info = Info();
  if (!info) return;
  QPainter painter(this);
  // A flat button: a light raised edge, the caption at the left margin.
  painter.fillRect(rect(), palette().button());
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(palette().color(QPalette::Dark));
  // The dark edges come after the light ones and take over the corners they share.
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  const QFontMetrics metrics(font());
  const QColor text = info->InputFont ? QColor(0, 0, 0x80) : QColor(0, 0, 0);
  painter.setPen(text);
  // The name alone; the kind prefix only for a component without a name
  // (the hint always has both).
  const QString caption = QString::fromStdString(info->Unnamed ? info->Caption : info->Name);
  constexpr int margin = 1;
  // Centres the text in the height: 22 with a font height of 13 gives top 5. The baseline lies an
  // ascent below that.
  const int top = (height() - metrics.height() + 1) / 2;
  painter.drawText(margin + 1, top + metrics.ascent(), caption);
  // The active-low bar starts at the "!" position of the name, in characters.
  if (info->OverlinePosition > 0 && !info->Unnamed) {
    // The position counts characters of the name from 1, which fits only because the caption is
    // the name alone here. Position 1 skips no characters and starts the bar at x = 2, where the
    // text starts.
    const int x1 = Advance(metrics, caption, info->OverlinePosition - 1) + margin + 1;
    const int x2 = metrics.horizontalAdvance(caption) + margin + 1;
    if (x1 < x2) painter.drawLine(x1, top, x2, top);
  }
}

TTrackPanel::TTrackPanel(TTimingDiagram* model, QWidget* parent) : QWidget(parent), model_(model) {}

// Null is returned for an index out of range and for a widget that is not a TTrackControl, so
// callers must test the result.
TTrackControl* TTrackPanel::Control(int i) const {
  return i >= 0 && i < static_cast<int>(widgets_.size())
             ? dynamic_cast<TTrackControl*>(widgets_[static_cast<size_t>(i)])
             : nullptr;
}

void TTrackPanel::LayoutControls() {
  if (!model_) return;
  for (TTrackWidget* widget : widgets_) widget->Layout();
}

void TTrackPanel::resizeEvent(QResizeEvent*) {
  if (!model_) return;
  for (size_t i = 0; i < widgets_.size(); ++i)
    if (TTrackControl* control = Control(static_cast<int>(i))) {
      const TTrackInfo* info = control->Info();
      // Widths depend on the panel's width, so all columns are set again. The pressed state of the
      // icon is read and passed back in, because BuildSubTracks sets it anew.
      control->BuildSubTracks(info ? info->RowPosition : 0, control->TimeReferenceButton()->isChecked());
    }
  LayoutControls();
}

TTrackPanel::~TTrackPanel() {
  // The controls give up the diagram while they are still whole; only then are they deleted.
  Detach();
  // Each widget frees its buttons and labels, which are the panel's children
  // too: before the panel frees its children in their own order.
  for (TTrackWidget* widget : widgets_) delete widget;
  widgets_.clear();
}

// Old controls are deleted even when there is no diagram, which leaves an empty panel.
void TTrackPanel::Rebuild() {
  for (TTrackWidget* widget : widgets_) delete widget;
  widgets_.clear();
  if (!model_) return;
  for (int i = 0; i < model_->TrackCount(); ++i) {
    auto* control = new TTrackControl(model_, i, this, &Looks);
    // One track's new height moves the tracks below it, so a change in one control lays out all of
    // them.
    control->Changed = [this] { LayoutControls(); };
    // Without a ButtonClicked handler the answer is false, and the control carries out the click
    // itself.
    control->Clicked = [this](int track, TTrackButton button) { return ButtonClicked && ButtonClicked(track, button); };
    control->PropertiesClicked = [this](int track) {
      if (PropertiesClicked) PropertiesClicked(track);
    };
    // One time reference in the diagram.
    control->TimeReferenceClicked = [this](int track) {
      if (!model_) return;
      // Only the track changes; the edges shown stay in the mode they had. The loop then releases
      // the icons of the other tracks and presses this one.
      model_->SetReference(track, model_->GetReferenceMode());
      for (size_t k = 0; k < widgets_.size(); ++k)
        if (TTrackControl* other = Control(static_cast<int>(k)))
          other->SetTimeReferenceDown(static_cast<int>(k) == track);
    };
    widgets_.push_back(control);
    control->BuildSubTracks(model_->Track(i)->RowPosition, model_->GetReferenceTrack() == i);
  }
  // The controls have their columns by now; this last pass gives them rows and decides what is
  // visible.
  LayoutControls();
}

void TTrackPanel::Detach() {
  for (TTrackWidget* widget : widgets_) widget->Detach();
  // The diagram is told only once, as model_ is cleared right after. A later Detach, such as the
  // destructor's, then leaves the diagram alone, so the panel may outlive it.
  if (model_) model_->DetachView();
  model_ = nullptr;
}

}  // namespace zelk
