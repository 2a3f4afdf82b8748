// Only in builds that carry the VHDL export.
#ifdef ZELK_HAVE_VHDL

#include "circuit/vhdl/ui/FPGABoardFrame.h"

#include <algorithm>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "circuit/database/ComponentCatalogue.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace {

using platform::Q;

// Shows an FPGA board as lists of its devices above a drawn picture, and lets the user bind the
// current signal to a device through either. The frame owns no binding: list choices go through
// Notify, and picture clicks go straight to OnAssignmentChange. ShowBinding then writes the
// editor's state back into the lists and markers. While a list is open, the entry pointed at is
// marked in yellow, and closing the list brings back the red markers of the binding. Device
// indices count from 1 throughout, with 0 for no device, while the rectangle tables count from 0.
void Fill(QComboBox* combo, const TArrayOfString& texts) {
  combo->clear();
  for (const std::string& t : texts) combo->addItem(Q(t));
}

// Grey marks a list that can't be used; otherwise the tint tells whether the signal on show is an
// input (pale cyan) or an output (pale yellow).
QColor ComboColour(bool enabled, bool input) {
  if (!enabled) return QColor(0xF0, 0xF0, 0xF0);
  return input ? QColor(230, 255, 255) : QColor(255, 255, 230);
}

void Colour(QComboBox* combo, bool enabled, bool input) {
  combo->setEnabled(enabled);
  QPalette p = combo->palette();
  // Both roles are set because a style may paint a closed list with either the Base or the Button
  // colour.
  p.setColor(QPalette::Base, ComboColour(enabled, input));
  p.setColor(QPalette::Button, ComboColour(enabled, input));
  combo->setPalette(p);
}

// The map window arithmetic; every board has a positive window and size.
QPoint SmallOf(const TBoardTables& b, int x, int y) {
  // Maps a point of the enlarged picture to the small one, which shows the window from MapLeft,
  // MapTop to MapRight, MapBottom. With a window of 100 to 900 and a SmallWidth of 400, x = 500
  // gives (500 - 100) * 400 / 800 = 200. The product comes before the division, as dividing first
  // would lose nearly all precision.
  const int w = std::max(1, b.MapRight - b.MapLeft), h = std::max(1, b.MapBottom - b.MapTop);
  return {(x - b.MapLeft) * b.SmallWidth / w, (y - b.MapTop) * b.SmallHeight / h};
}

QPoint LargeOf(const TBoardTables& b, int x, int y) {
  // The inverse of SmallOf, up to integer rounding. In a window of 100 to 900 shown 400 wide,
  // small x = 200 gives 100 + 200 * 800 / 400 = 500, yet a large x of 501 also shrinks to 200 and
  // so comes back as 500.
  const int w = std::max(1, b.SmallWidth), h = std::max(1, b.SmallHeight);
  return {b.MapLeft + x * (b.MapRight - b.MapLeft) / w, b.MapTop + y * (b.MapBottom - b.MapTop) / h};
}

// An index outside the list falls back to entry 0, the one that stands for no choice. Setting it
// from code doesn't raise the activated signal, so nothing is reported as a user's choice.
void SetIndex(QComboBox* combo, int index) { combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0); }

// The items of a device list: the one the binding on show holds on grey,
// the ones other inputs and outputs hold struck out in grey italics.
class TDeviceItemDelegate : public QStyledItemDelegate {
 public:
  using TQuery = std::function<TItemState(int item)>;
  // The query is asked at paint time, so an open list reflects the bindings as they stand then and
  // no state is kept per row.
  TDeviceItemDelegate(QObject* parent, TQuery query) : QStyledItemDelegate(parent), query_(std::move(query)) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (index.row() < 0) return;
    // Row 0 stands for no device and can't be held by a signal, so the query isn't asked about it.
    const TItemState state = index.row() > 0 && query_ ? query_(index.row()) : TItemState::Free;
    const QPalette& pal = option.palette;
    QString text = index.data(Qt::DisplayRole).toString();
    QColor background =
        option.state & QStyle::State_Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
    QColor pen =
        option.state & QStyle::State_Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    QFont font = option.font;
    if (state == TItemState::Current) {
      background = QColor(128, 128, 128);
      pen = pal.color(QPalette::Window);
    } else if (state == TItemState::Taken) {
      text += ' ';
      // A taken entry drops the selection colours set above, so it stays struck out on the plain
      // background even under the mouse.
      background = pal.color(QPalette::Base);
      pen = pal.color(QPalette::Disabled, QPalette::Text);
      font.setItalic(true);
      font.setStrikeOut(true);
    }
    p->save();
    p->fillRect(option.rect, background);
    p->setFont(font);
    p->setPen(pen);
    p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Keeps rows at least 13 pixels high when the style's own hint is smaller; the width is left
    // to the base class.
    return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, 13));
  }

 private:
  TQuery query_;
};

}  // namespace

// Runs when the list closes after a choice and also when it is dismissed, which makes it the place
// to take back the yellow markers. The base class goes first, so the list is already closed when
// the callback runs.
void TDeviceCombo::hidePopup() {
  QComboBox::hidePopup();
  if (OnPopupHidden) OnPopupHidden();
}

// --- Picture ------------------------------------------------------------------------------

TFPGABoardPicture::TFPGABoardPicture(const TBoardTables& board, QScrollArea* area)
    : QWidget(area), board_(board), area_(area) {
  setObjectName(QStringLiteral("PaintBoxBoardImage"));
  setCursor(Qt::PointingHandCursor);
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenuImage"));
  enlargeView_ = menu_->addAction(QStringLiteral("Enlarge View"));
  reduceView_ = menu_->addAction(QStringLiteral("Reduce View"));
  // The lambda reads lastClick_ when the entry is chosen, so the zoom centres on the right click
  // that opened the menu.
  connect(enlargeView_, &QAction::triggered, this, [this] { Zoom(true, lastClick_); });
  connect(reduceView_, &QAction::triggered, this, [this] { Zoom(false, lastClick_); });
  // Has to follow the creation of both menu entries, because SetEnlarged changes their visibility.
  SetEnlarged(false);
}

// Switches the view without moving the scroll bars; Zoom is the caller that also keeps a point in
// sight. The fixed size is what gives the scroll area its range.
void TFPGABoardPicture::SetEnlarged(bool enlarged) {
  enlarged_ = enlarged;
  setFixedSize(enlarged ? QSize(board_.BigWidth, board_.BigHeight) : QSize(board_.SmallWidth, board_.SmallHeight));
  // Only the entry that applies stays in the menu.
  enlargeView_->setVisible(!enlarged);
  reduceView_->setVisible(enlarged);
  update();
}

// Changes the view and centres it on the point given in coordinates of the present view. The point
// is first held inside the widget, then converted if the view really changes; asking for the view
// already shown just recentres. The toolbar buttons pass (0, 0), which on enlarging becomes
// (MapLeft, MapTop).
void TFPGABoardPicture::Zoom(bool enlarged, QPoint at) {
  const int x = std::clamp(at.x(), 0, std::max(0, width() - 1));
  const int y = std::clamp(at.y(), 0, std::max(0, height() - 1));
  QPoint target(x, y);
  if (enlarged && !enlarged_) target = LargeOf(board_, x, y);
  if (!enlarged && enlarged_) target = SmallOf(board_, x, y);
  // The target must be computed before this line, while the old scale is known, and the scroll
  // bars set after it, since they clamp their values to the range of the new size.
  SetEnlarged(enlarged);
  if (area_) {
    area_->horizontalScrollBar()->setValue(target.x() - area_->viewport()->width() / 2);
    area_->verticalScrollBar()->setValue(target.y() - area_->viewport()->height() / 2);
  }
  if (OnZoomed) OnZoomed();
}

// Replaces the former markers as a whole; an empty vector removes them. The rectangles stay in
// enlarged coordinates, so a later zoom needs no new call. The flag picks red for the binding on
// show or yellow for a device pointed at.
void TFPGABoardPicture::SetMarkers(const std::vector<TDeviceRect>& rects, bool confirmed) {
  markers_ = rects;
  confirmed_ = confirmed;
  update();
}

// The board tables are in coordinates of the enlarged picture, so that view needs no conversion.
QPoint TFPGABoardPicture::ToWidget(int x, int y) const { return enlarged_ ? QPoint(x, y) : SmallOf(board_, x, y); }

QPoint TFPGABoardPicture::FromWidget(QPoint p) const { return enlarged_ ? p : LargeOf(board_, p.x(), p.y()); }

// Brings the first marker that has a place on the picture into view. Markers with a negative Left
// stand for devices that aren't drawn and are passed over.
void TFPGABoardPicture::ScrollToMarker() {
  if (!area_ || markers_.empty()) return;
  const TDeviceRect* first = nullptr;
  for (const TDeviceRect& r : markers_)
    if (r.Left >= 0 && !first) first = &r;
  if (!first) return;
  const QPoint centre = Scaled(*first).center();
  const auto follow = [](QScrollBar* bar, int centre, int visible) {
    const int target = centre - visible / 2;
    // Scrolls only if the marker is more than 3/8 of the viewport off centre, so that walking
    // through neighbouring devices doesn't make the picture jump. With 400 pixels visible the
    // limit is 150: for a centre at 500 the target is 300, so a bar at 160 stays and one at 100
    // moves to 300.
    if (std::abs(bar->value() - target) > visible * 6 / 16) bar->setValue(target);
  };
  follow(area_->horizontalScrollBar(), centre.x(), area_->viewport()->width());
  follow(area_->verticalScrollBar(), centre.y(), area_->viewport()->height());
}

void TFPGABoardPicture::ScrollBy(QPoint delta) {
  if (!area_) return;
  // The bar moves against the mouse: dragging 10 pixels to the right lowers the value by 10, and
  // the picture moves right with the hand.
  area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() - delta.x());
  area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() - delta.y());
}

QRect TFPGABoardPicture::Scaled(const TDeviceRect& r) const {
  // Both corners are converted, rather than the width, so rectangles that share an edge still meet
  // after rounding. QRect built from two points includes the second one: in the enlarged view Left
  // 20 and Width 10 span pixels 20 to 30, 11 in all.
  return QRect(ToWidget(r.Left, r.Top), ToWidget(r.Left + r.Width, r.Top + r.Height));
}

// Finds the device under a widget point in either view, since Scaled follows the current zoom.
// Returns None with index 0 when nothing is hit. The Segment group isn't searched, so a click on a
// digit selects it as HexDecoded.
std::pair<TDeviceGroup, int32_t> TFPGABoardPicture::DeviceAt(QPoint p) const {
  // Small devices first, so a digit wins over its pair.
  for (TDeviceGroup group :
       {TDeviceGroup::SlideSwitch, TDeviceGroup::PushButton, TDeviceGroup::RedLed, TDeviceGroup::GreenLed,
        TDeviceGroup::HexDecoded, TDeviceGroup::Clock, TDeviceGroup::DualHexDecoded}) {
    const TArrayOfDeviceRect* rects = board_.RectsOf(group);
    if (!rects) continue;
    for (size_t i = 0; i < rects->size(); ++i) {
      const TDeviceRect& r = (*rects)[i];
      // Table positions count from 0, list entries from 1 because entry 0 means none: the third
      // rectangle is returned as index 3.
      if (r.Left >= 0 && Scaled(r).contains(p)) return {group, static_cast<int32_t>(i) + 1};
    }
  }
  // A header's pins have no rectangles of their own here, so a click anywhere on a connector
  // yields its first pin. The connector itself is told by the group.
  for (size_t i = 0; i < board_.HeaderRects.size(); ++i)
    if (Scaled(board_.HeaderRects[i]).contains(p)) return {i == 0 ? TDeviceGroup::Header0 : TDeviceGroup::Header1, 1};
  return {TDeviceGroup::None, 0};
}

// Draws the whole board from the tables in enlarged coordinates, converted by ToWidget and Scaled,
// so one routine serves both views. Later shapes cover earlier ones, which is why the markers come
// last.
void TFPGABoardPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(rect(), QColor(0x20, 0x40, 0x80));
  // The board itself: a blue printed circuit with its name.
  p.fillRect(QRect(ToWidget(4, 4), ToWidget(board_.BigWidth - 4, board_.BigHeight - 4)), QColor(0x1E, 0x5A, 0x9C));
  QFont f = font();
  f.setBold(true);
  f.setPixelSize(enlarged_ ? 22 : 9);
  p.setFont(f);
  p.setPen(Qt::white);
  const QPoint title = ToWidget(board_.BigWidth / 2 - 60, 60);
  p.drawText(title, Q(board_.Name + " board"));
  const auto box = [&](const TDeviceRect& r, QColor fill, QColor pen) {
    // A negative Left marks a device without a place on the picture.
    if (r.Left < 0) return;
    p.setPen(pen);
    p.setBrush(fill);
    // Takes back the extra pixel that Scaled includes on the right and at the bottom.
    p.drawRect(Scaled(r).adjusted(0, 0, -1, -1));
  };
  box(board_.ChipRect, QColor(0x30, 0x30, 0x30), QColor(0xA0, 0xA0, 0xA0));
  p.setPen(Qt::white);
  f.setPixelSize(enlarged_ ? 12 : 6);
  p.setFont(f);
  p.drawText(Scaled(board_.ChipRect), Qt::AlignCenter | Qt::TextWordWrap, Q(board_.Device));
  for (const TDeviceRect& r : board_.HeaderRects) box(r, QColor(0x20, 0x20, 0x20), QColor(0xC0, 0xC0, 0x40));
  for (const TDeviceRect& r : board_.LcdRects) box(r, QColor(0x60, 0x90, 0x30), QColor(0x20, 0x20, 0x20));
  for (const TDeviceRect& r : board_.SwitchRects) {
    box(r, QColor(0x40, 0x40, 0x40), Qt::black);
    box({r.Left + r.Width / 4, r.Top + 4, r.Width / 2, r.Height / 3}, QColor(0xE0, 0xE0, 0xE0), Qt::black);
  }
  for (const TDeviceRect& r : board_.KeyRects) {
    box(r, QColor(0x50, 0x50, 0x50), Qt::black);
    box({r.Left + r.Width / 4, r.Top + r.Height / 4, r.Width / 2, r.Height / 2}, QColor(0x20, 0x20, 0x20), Qt::gray);
  }
  for (const TDeviceRect& r : board_.RedLedRects) box(r, QColor(0xD0, 0x20, 0x20), Qt::black);
  for (const TDeviceRect& r : board_.GreenLedRects) box(r, QColor(0x20, 0xC0, 0x40), Qt::black);
  for (const TDeviceRect& r : board_.DigitRects) {
    box(r, QColor(0x10, 0x10, 0x10), Qt::black);
    const QRect s = Scaled(r);
    p.setPen(QPen(QColor(0xFF, 0x30, 0x30), enlarged_ ? 3 : 1));
    // An eight is drawn with three bars and two uprights, inset by a quarter of the width and a
    // sixth of the height. For a digit from 100 to 139, 40 wide, the uprights stand at 110 and
    // 129.
    const int x0 = s.left() + s.width() / 4, x1 = s.right() - s.width() / 4;
    const int y0 = s.top() + s.height() / 6, y1 = s.center().y(), y2 = s.bottom() - s.height() / 6;
    p.drawLine(x0, y0, x1, y0);
    p.drawLine(x0, y1, x1, y1);
    p.drawLine(x0, y2, x1, y2);
    p.drawLine(x0, y0, x0, y2);
    p.drawLine(x1, y0, x1, y2);
  }
  for (size_t i = 1; i < board_.ClockRects.size(); ++i) {
    // ClockTypes is indexed like the clock list, where entry 0 means none, so type i belongs to
    // rectangle i - 1. Scaled clocks are derived from another source and get no body of their own.
    if (board_.ClockTypes[i].Kind != TClockKind::Native) continue;
    box(board_.ClockRects[i - 1], QColor(0xC0, 0xC0, 0xC8), Qt::black);
  }
  // Markers: red for the binding on show, yellow for a device pointed at.
  p.setBrush(Qt::NoBrush);
  p.setPen(confirmed_ ? Qt::red : Qt::yellow);
  // The markers are nested frames, 2 pixels apart, growing outwards from the device. Enlarged, a
  // binding gets offsets 0 to 8, five frames, and a device pointed at 4 to 10, four frames; in the
  // small view these shrink to 0 to 4 and 2 to 6, three frames for either.
  const int from = enlarged_ ? (confirmed_ ? 0 : 4) : (confirmed_ ? 0 : 2);
  const int to = enlarged_ ? (confirmed_ ? 8 : 10) : (confirmed_ ? 4 : 6);
  for (const TDeviceRect& r : markers_) {
    if (r.Left < 0) continue;
    const QRect s = Scaled(r);
    for (int j = from; j <= to; j += 2) p.drawRect(s.adjusted(-j, -j, j, j));
  }
}

// Serves as both the start of a drag and the second half of a double click, told apart by
// zoomPending_, which mouseDoubleClickEvent sets just before it calls here.
void TFPGABoardPicture::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (zoomPending_) {
    // The press of a double click zooms; a right press only disarms.
    zoomPending_ = false;
    if (e->button() == Qt::LeftButton) {
      lastClick_ = p;
      Zoom(!enlarged_, p);
    }
    return;
  }
  // Whether this press becomes a click or a drag is decided later: mouseMoveEvent sets dragMoved_
  // once the mouse has gone far enough, and the release looks at it.
  dragAnchor_ = p;
  dragging_ = true;
  dragMoved_ = false;
}

void TFPGABoardPicture::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  // Positions are relative to the picture, which moves as it scrolls, so the anchor isn't updated.
  // From an anchor at x = 100, a move to 110 scrolls by 10; the picture shifts right by 10 and the
  // mouse reads 100 again.
  const QPoint delta = e->position().toPoint() - dragAnchor_;
  // Up to 2 pixels in both directions still count as a click, so a slightly unsteady hand doesn't
  // turn a selection into a drag.
  if (std::abs(delta.x()) <= 2 && std::abs(delta.y()) <= 2) return;
  // The picture follows the mouse, so the anchor stays under it.
  ScrollBy(delta);
  dragMoved_ = true;
}

// Ends a press in one of three ways: a right button opens the menu, a left button after a drag
// finishes the scrolling, and a left button without one selects the device underneath.
void TFPGABoardPicture::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  const bool wasDragging = dragging_;
  dragging_ = false;
  if (e->button() == Qt::RightButton) {
    dragMoved_ = false;
    // Kept for the menu entries, which zoom around this point after the menu has closed.
    lastClick_ = p;
    menu_->popup(mapToGlobal(p));
    return;
  }
  // After a double click dragging_ is already false, so its final release ends here and doesn't
  // select a device. The release of the first click has passed before that and does select.
  if (e->button() != Qt::LeftButton || !wasDragging) return;
  if (dragMoved_) {
    dragMoved_ = false;
    const QPoint delta = p - dragAnchor_;
    if (std::abs(delta.x()) > 2 || std::abs(delta.y()) > 2) ScrollBy(delta);
    return;
  }
  const auto [group, index] = DeviceAt(p);
  if (group != TDeviceGroup::None && OnDeviceClicked) OnDeviceClicked(group, index);
}

void TFPGABoardPicture::mouseDoubleClickEvent(QMouseEvent* e) {
  if (dragMoved_) return;
  // Without this the release that follows would be taken for a click, at a position that belongs
  // to the view before the zoom.
  dragging_ = false;
  // The double click's own press arrives as this event: zoom at once.
  zoomPending_ = true;
  mousePressEvent(e);
}

// --- Frame --------------------------------------------------------------------------------

TFPGABoardFrame::TFPGABoardFrame(const TBoardTables* board, QWidget* parent) : QWidget(parent), board_(board) {
  // Without a board the frame is a placeholder with one button. With a board, the pointer is kept
  // and read by the later methods, so the tables must outlive the frame.
  setObjectName(board ? QStringLiteral("FrameFPGA_DE") : QStringLiteral("FrameFPGA_Void"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout();
  auto* name = new QLabel(board ? Q(board->Caption) : QStringLiteral(" ...No FPGA Board Selected!"), this);
  name->setObjectName(QStringLiteral("PanelBoardName"));
  QFont f(QStringLiteral("Arial"), 11);
  f.setBold(true);
  f.setItalic(true);
  name->setFont(f);
  name->setStyleSheet(QStringLiteral("color: #0066CC;"));
  header->addWidget(name, 1);
  const auto tool = [this, header](const QString& objectName, QStyle::StandardPixmap icon, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(objectName);
    b->setIcon(style()->standardIcon(icon));
    // A hint may hold two texts parted by a bar: the first becomes the tool tip, the last the
    // status tip. Without a bar both are the same text.
    b->setToolTip(hint.section('|', 0, 0));
    b->setStatusTip(hint.section('|', -1));
    header->addWidget(b);
    return b;
  };
  // Gets no hint here because its texts depend on the lock; SetLockState supplies them.
  lock_ = tool(QStringLiteral("SButLockAssignments"), QStyle::SP_DialogApplyButton, QString());
  undo_ = tool(QStringLiteral("SButConnectionUndo"), QStyle::SP_ArrowBack, QStringLiteral("Undo Button..."));
  redo_ = tool(QStringLiteral("SButConnectionRedo"), QStyle::SP_ArrowForward, QStringLiteral("Redo Button..."));
  enlarge_ = tool(QStringLiteral("SButEnlargeView"), QStyle::SP_TitleBarMaxButton,
                  QStringLiteral("Enlarge Board View|Enlarge FPGA Board View"));
  reduce_ = tool(QStringLiteral("SButReduceView"), QStyle::SP_TitleBarNormalButton,
                 QStringLiteral("Reduce Board View|Reduce FPGA Board View"));
  layout->addLayout(header);
  connect(lock_, &QToolButton::clicked, this, [this] {
    if (OnCommand) OnCommand(TFrameCommand::ToggleLock);
  });
  connect(undo_, &QToolButton::clicked, this, [this] {
    if (OnCommand) OnCommand(TFrameCommand::Undo);
  });
  connect(redo_, &QToolButton::clicked, this, [this] {
    if (OnCommand) OnCommand(TFrameCommand::Redo);
  });

  // The placeholder ends with the return below, before the splitter, lists and picture are made.
  // ShowBinding, ArrangePanels and SetBoardImageHeight test for that and do nothing on such a
  // frame.
  if (!board) {
    for (QToolButton* b : {lock_, undo_, redo_, enlarge_, reduce_}) b->hide();
    selectBoard_ = new QPushButton(QStringLiteral("Select a FPGA Board"), this);
    selectBoard_->setObjectName(QStringLiteral("BitBtnPresentation"));
    selectBoard_->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    selectBoard_->setIconSize(QSize(48, 48));
    // Its picture and its whole text, at least the designed size.
    selectBoard_->setFixedSize(selectBoard_->sizeHint().expandedTo(QSize(160, 113)));
    layout->addStretch(1);
    layout->addWidget(selectBoard_, 0, Qt::AlignCenter);
    layout->addStretch(1);
    connect(selectBoard_, &QPushButton::clicked, this, [this] {
      if (OnSelectBoard) OnSelectBoard();
    });
    return;
  }

  auto* split = new QSplitter(Qt::Vertical, this);
  split_ = split;
  split->setObjectName(QStringLiteral("SplitterVert"));
  split->setChildrenCollapsible(false);
  // The splitter is watched for the resize that lets a waiting picture height be applied; see
  // eventFilter.
  split->installEventFilter(this);
  layout->addWidget(split, 1);
  // The device panels scroll when the picture takes the height.
  auto* deviceScroll = new QScrollArea(split);
  deviceScroll->setObjectName(QStringLiteral("ScrollBoxFPGABoard"));
  deviceScroll->setWidgetResizable(true);
  deviceScroll->setFrameShape(QFrame::NoFrame);
  deviceScroll->setMinimumSize(150, 80);
  deviceArea_ = new QWidget(deviceScroll);
  deviceArea_->setObjectName(QStringLiteral("DeviceArea"));
  deviceArea_->setStatusTip(QStringLiteral("Choose the Board Resource to be associated"));
  auto* grid = new QGridLayout(deviceArea_);
  panelGrid_ = grid;
  deviceScroll_ = deviceScroll;
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(2);
  const auto panel = [this, grid](const QString& title, int row, int column) {
    auto* box = new QGroupBox(title, deviceArea_);
    // Panels are stored column by column: inputs 0, clocks 1, outputs 2, connectors 3.
    // ArrangePanels relies on this order when it lays them out again.
    panels_[static_cast<size_t>(row + 2 * column)] = box;
    grid->addWidget(box, row, column);
    auto* g = new QGridLayout(box);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(1);
    return g;
  };
  const auto combo = [this](QGridLayout* g, int row, const QString& label, TDeviceGroup group,
                            const TArrayOfString& texts, int span = 1) {
    auto* l = new QLabel(label, deviceArea_);
    auto* c = new TDeviceCombo(deviceArea_);
    c->setMaxVisibleItems(22);
    Fill(c, texts);
    g->addWidget(l, row, 0);
    g->addWidget(c, row, 1, 1, span);
    // Lists made with None are options of a device rather than devices, so they stay out of
    // combos_ and labels_, and the caller keeps the returned pointer instead.
    if (group != TDeviceGroup::None) {
      combos_[group] = c;
      labels_[group] = l;
      c->setObjectName(QStringLiteral("CB%1").arg(DeviceGroupCode(group)));
    }
    return c;
  };
  QGridLayout* inputs = panel(QStringLiteral(" On Board Input Devices:"), 0, 0);
  combo(inputs, 0, QStringLiteral("Switch:"), TDeviceGroup::SlideSwitch, board->SwitchTexts);
  combo(inputs, 1, QStringLiteral("Push Button:"), TDeviceGroup::PushButton, board->KeyTexts);
  level_ = new TDeviceCombo(deviceArea_);
  level_->setObjectName(QStringLiteral("CBPushButLevel"));
  Fill(level_, board->KeyLevelTexts);
  inputs->addWidget(level_, 1, 2);
  QGridLayout* clocks = panel(QStringLiteral(" On Board Clock Resources:"), 1, 0);
  combo(clocks, 0, QStringLiteral("Clock Generator Frequency:"), TDeviceGroup::Clock, board->ClockTexts);
  // The slow clock's options in a frame of their own, under a title that
  // names the mode (or dashes while no clock is chosen).
  slowTitle_ = new QLabel(deviceArea_);
  slowTitle_->setObjectName(QStringLiteral("LabelSlowClockTitle"));
  // Needed for the background colour that ShowSlowClockCaptions sets to be painted, as a label is
  // transparent by default.
  slowTitle_->setAutoFillBackground(true);
  clocks->addWidget(slowTitle_, 1, 0, 1, 2);
  auto* slowFrame = new QFrame(deviceArea_);
  slowFrame->setObjectName(QStringLiteral("FrameSlowClock"));
  slowFrame->setFrameShape(QFrame::StyledPanel);
  auto* slow = new QGridLayout(slowFrame);
  slow->setContentsMargins(4, 2, 4, 2);
  slow->setVerticalSpacing(1);
  clocks->addWidget(slowFrame, 2, 0, 1, 2);
  clockSwitch_ = combo(slow, 0, QString(), TDeviceGroup::None, board->SwitchTexts);
  clockSwitch_->setObjectName(QStringLiteral("CBClockSwitch"));
  slowClock_ = combo(slow, 1, QString(), TDeviceGroup::None, board->SlowClockTexts);
  slowClock_->setObjectName(QStringLiteral("CBSlowClocks"));
  clockLed_ = combo(slow, 2, QString(), TDeviceGroup::None, board->SlowLedTexts);
  clockLed_->setObjectName(QStringLiteral("CBClockLED"));
  for (int row = 0; row < 3; ++row) {
    // The combo lambda returns just the list, so its caption is fetched back from the grid. These
    // three change with the clock mode and are therefore kept.
    slowLabels_[static_cast<size_t>(row)] = qobject_cast<QLabel*>(slow->itemAtPosition(row, 0)->widget());
    slowLabels_[static_cast<size_t>(row)]->setObjectName(QStringLiteral("LabelSlowClock%1").arg(row));
  }
  ShowSlowClockCaptions(TSlowClockMode::None);
  QGridLayout* outputs = panel(QStringLiteral(" On Board Output Devices:"), 0, 1);
  combo(outputs, 0, QStringLiteral("LED (Red):"), TDeviceGroup::RedLed, board->RedLedTexts);
  combo(outputs, 1, QStringLiteral("LED (Green):"), TDeviceGroup::GreenLed, board->GreenLedTexts);
  combo(outputs, 2, QStringLiteral("Display Hex:"), TDeviceGroup::HexDecoded, board->DigitTexts);
  combo(outputs, 3, QStringLiteral("Display (Dual Hex): "), TDeviceGroup::DualHexDecoded, board->DualTexts);
  // Offers the same digits as the Hex list above, but here one segment of the digit is bound,
  // chosen in the list below.
  combo(outputs, 4, QStringLiteral("Display (7-Segm.):"), TDeviceGroup::Segment, board->DigitTexts);
  segment_ = combo(outputs, 5, QStringLiteral("Segment:"), TDeviceGroup::None, board->SegmentTexts);
  segment_->setObjectName(QStringLiteral("CBSegment"));
  QGridLayout* headers = panel(QStringLiteral(" On Board In/Out Connectors:"), 1, 1);
  combo(headers, 0, QStringLiteral("Exp. Header 0:"), TDeviceGroup::Header0, board->Header0Texts);
  combo(headers, 1, QStringLiteral("Exp. Header 1:"), TDeviceGroup::Header1, board->Header1Texts);
  // The second header's list is hidden rather than left out, so the loops over DeviceGroups find a
  // valid pointer for it.
  if (!board->HasHeader1) {
    labels_[TDeviceGroup::Header1]->hide();
    combos_[TDeviceGroup::Header1]->hide();
  }
  deviceScroll->setWidget(deviceArea_);
  split->addWidget(deviceScroll);
  // A change in the viewport's width decides between one and two columns of panels.
  deviceScroll->viewport()->installEventFilter(this);
  panelColumns_ = 2;

  pictureArea_ = new QScrollArea(split);
  pictureArea_->setObjectName(QStringLiteral("ScrollBoxBoardImage"));
  pictureArea_->setMinimumHeight(80);
  picture_ = new TFPGABoardPicture(*board, pictureArea_);
  // Zooming also happens through the menu and by double click, so the picture reports it and the
  // toolbar buttons follow.
  picture_->OnZoomed = [this] { UpdateZoomControls(); };
  pictureArea_->setWidget(picture_);
  pictureArea_->setAlignment(Qt::AlignCenter);
  split->addWidget(pictureArea_);
  // Height gained by the window goes to the picture; the device panels keep theirs.
  split->setStretchFactor(1, 1);
  connect(enlarge_, &QToolButton::clicked, this, [this] { picture_->Zoom(true, {0, 0}); });
  connect(reduce_, &QToolButton::clicked, this, [this] { picture_->Zoom(false, {0, 0}); });
  UpdateZoomControls();
  picture_->OnDeviceClicked = [this](TDeviceGroup group, int32_t index) {
    // A click counts only where the list of that group could be used too, so the picture offers no
    // way round a group that is disabled for the current signal.
    if (!combos_[group] || !combos_[group]->isEnabled()) return;
    if (OnAssignmentChange)
      OnAssignmentChange(TBoardControl::Device, group == TDeviceGroup::PushButton ? 1 : 0, index, group);
  };

  for (TDeviceGroup group : DeviceGroups) {
    // The activated signal comes from a user's choice, even of the entry already shown, and not
    // from code that sets an index. Filling the lists in ShowBinding therefore doesn't echo back
    // as a change.
    QComboBox* c = combos_[group];
    connect(c, &QComboBox::activated, this, [this, group] { Notify(TBoardControl::Device, group); });
  }
  connect(level_, &QComboBox::activated, this,
          [this] { Notify(TBoardControl::ButtonLevel, TDeviceGroup::PushButton); });
  connect(clockSwitch_, &QComboBox::activated, this,
          [this] { Notify(TBoardControl::ClockSwitch, TDeviceGroup::Clock); });
  connect(slowClock_, &QComboBox::activated, this, [this] { Notify(TBoardControl::SlowClock, TDeviceGroup::Clock); });
  connect(clockLed_, &QComboBox::activated, this, [this] { Notify(TBoardControl::ClockLed, TDeviceGroup::Clock); });
  connect(segment_, &QComboBox::activated, this, [this] { Notify(TBoardControl::Segment, TDeviceGroup::Segment); });

  // Owner drawing and the yellow marker of the device under the mouse.
  const auto owner = [this](QComboBox* combo, TBoardControl control, TDeviceGroup group) {
    // The combo is the delegate's parent and deletes it, while the lambda reaches back into the
    // frame.
    combo->setItemDelegate(
        new TDeviceItemDelegate(combo, [this, control, group](int item) { return ItemState(control, group, item); }));
    connect(combo, &QComboBox::highlighted, this,
            [this, control, group](int item) { Highlighted(control, group, item); });
    // The cast holds because the lists passed here were made as TDeviceCombo above; a plain
    // QComboBox must not be handed to this lambda. Closing the list replaces the yellow markers
    // with those of the binding.
    static_cast<TDeviceCombo*>(combo)->OnPopupHidden = [this] { picture_->SetMarkers(bindingMarkers_, true); };
  };
  for (TDeviceGroup group : DeviceGroups) owner(combos_[group], TBoardControl::Device, group);
  owner(clockSwitch_, TBoardControl::ClockSwitch, TDeviceGroup::Clock);
  owner(slowClock_, TBoardControl::SlowClock, TDeviceGroup::Clock);
  owner(clockLed_, TBoardControl::ClockLed, TDeviceGroup::Clock);
  owner(level_, TBoardControl::ButtonLevel, TDeviceGroup::PushButton);
  owner(segment_, TBoardControl::Segment, TDeviceGroup::Segment);
}

// Asks the owner, through OnQueryResource, who holds an entry. Button level 2 while button 3 is
// shown is asked as index 3, option 2; button 3 itself as index 3, option 0.
TItemState TFPGABoardFrame::ItemState(TBoardControl control, TDeviceGroup group, int item) const {
  if (!OnQueryResource || item <= 0) return TItemState::Free;
  bool isCurrent = false;
  // The device list asks about the device itself, the others about an option of the device shown.
  const bool free = control == TBoardControl::Device
                        ? OnQueryResource({control, group, item, 0}, isCurrent)
                        : OnQueryResource({control, group, MainIndexOf(control, group), item}, isCurrent);
  // Being held by the signal on show outranks the answer about being free, so the signal's own
  // device isn't struck out.
  return isCurrent ? TItemState::Current : free ? TItemState::Free : TItemState::Taken;
}

int32_t TFPGABoardFrame::MainIndexOf(TBoardControl control, TDeviceGroup group) const {
  if (control == TBoardControl::Device) return 0;
  QComboBox* main = combos_[group];
  return main ? main->currentIndex() : 0;
}

// Turns the entry under the mouse into a device to mark. The packing order is switch, LED, slow
// clock, as in PackedOptions; swapping two of them would mark the wrong device.
void TFPGABoardFrame::Highlighted(TBoardControl control, TDeviceGroup group, int item) {
  if (item < 0) return;
  switch (control) {
    case TBoardControl::Device:
      ShowDevice(group, item, -1);
      break;
    case TBoardControl::ClockSwitch:
      // Index -1 leaves the clock itself unmarked: MarkersOf accepts it for the Clock group and
      // its mark lambda skips it, so just the switch pointed at lights up.
      ShowDevice(TDeviceGroup::Clock, -1, PackClockOptions(item, 0, 0));
      break;
    case TBoardControl::SlowClock:
      ShowDevice(TDeviceGroup::Clock, -1, PackClockOptions(0, 0, item));
      break;
    case TBoardControl::ClockLed:
      ShowDevice(TDeviceGroup::Clock, -1, PackClockOptions(0, item, 0));
      break;
    default:
      // A button level or a segment has no rectangle of its own, so the button or digit it belongs
      // to is marked.
      ShowDevice(group, MainIndexOf(control, group), item);
      break;
  }
}

void TFPGABoardFrame::ShowBindingMarkers() {
  if (picture_) picture_->SetMarkers(bindingMarkers_, true);
}

// Shows a device as pointed at, in yellow, without touching bindingMarkers_, so closing the list
// can restore the binding. It uses micro_ as left by the last ShowBinding.
void TFPGABoardFrame::ShowDevice(TDeviceGroup group, int32_t index, int32_t extra) {
  if (!picture_) return;
  picture_->SetMarkers(MarkersOf({BoardIndex(), 0, true, group, index, extra}, micro_), false);
  if (group != TDeviceGroup::None) picture_->ScrollToMarker();
}

void TFPGABoardFrame::UpdateZoomControls() {
  if (!picture_) return;
  enlarge_->setEnabled(!picture_->Enlarged());
  reduce_->setEnabled(picture_->Enlarged());
}

// Returns -1 on a frame without a picture, which SetBoardImageHeight ignores if it is handed back.
int TFPGABoardFrame::BoardImageHeight() const { return pictureArea_ ? pictureArea_->height() : -1; }

// Asks for a picture height in pixels; 0 or less is ignored. The wish is noted first, so that if
// the splitter isn't visible or has no height yet, eventFilter can try again when it is resized.
void TFPGABoardFrame::SetBoardImageHeight(int height) {
  if (!split_ || height <= 0) return;
  // Until the splitter has its height the wish waits for it.
  pendingImageHeight_ = height;
  const QList<int> sizes = split_->sizes();
  const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
  if (!split_->isVisible() || total <= 80) return;
  pendingImageHeight_ = 0;
  // Leaves 80 pixels for the device panels, their minimum height. Of 500 in total, a wish for 300
  // gives 200 and 300, while a wish for 470 gives 80 and 420.
  if (height != BoardImageHeight()) split_->setSizes({std::max(80, total - height), std::min(height, total - 80)});
}

void TFPGABoardFrame::ArrangePanels() {
  if (!panelGrid_ || !deviceScroll_) return;
  // Two columns only when both panels of a row read whole side by side.
  const QMargins m = panelGrid_->contentsMargins();
  int left = 0, right = 0;
  // Panels 0 and 1 share the left column and 2 and 3 the right, so the wider one sets the width of
  // its column. Columns of 300 and 280 with a spacing of 6 and margins of 4 and 4 need 594 pixels.
  for (int i : {0, 1}) left = std::max(left, panels_[static_cast<size_t>(i)]->sizeHint().width());
  for (int i : {2, 3}) right = std::max(right, panels_[static_cast<size_t>(i)]->sizeHint().width());
  const int twoColumns = left + right + panelGrid_->horizontalSpacing() + m.left() + m.right();
  const int columns = deviceScroll_->viewport()->width() >= twoColumns ? 2 : 1;
  // Runs on each resize of the viewport, so the grid is rebuilt just when the number of columns
  // changes.
  if (columns == panelColumns_) return;
  panelColumns_ = columns;
  // Takes the panels out of the layout but not out of the widget tree; they are placed again right
  // below.
  for (QWidget* p : panels_) panelGrid_->removeWidget(p);
  for (int i = 0; i < 4; ++i) {
    // Inputs, clocks, outputs, connectors: in reading order either way.
    const int row = columns == 2 ? i % 2 : i, column = columns == 2 ? i / 2 : 0;
    panelGrid_->addWidget(panels_[static_cast<size_t>(i)], row, column);
  }
}

// Watches two children for resizing and passes the event on to the base class, so neither loses
// it.
bool TFPGABoardFrame::eventFilter(QObject* watched, QEvent* e) {
  if (deviceScroll_ && watched == deviceScroll_->viewport() && e->type() == QEvent::Resize) ArrangePanels();
  if (watched == split_ && e->type() == QEvent::Resize && pendingImageHeight_ > 0)
    SetBoardImageHeight(pendingImageHeight_);
  return QWidget::eventFilter(watched, e);
}

TFPGABoardFrame::~TFPGABoardFrame() {
  // Hiding the lists while the frame goes must not reach back into it.
  if (split_) split_->removeEventFilter(this);
  if (deviceScroll_) deviceScroll_->viewport()->removeEventFilter(this);
  for (QComboBox* c : findChildren<QComboBox*>())
    if (auto* d = dynamic_cast<TDeviceCombo*>(c)) d->OnPopupHidden = nullptr;
}

QComboBox* TFPGABoardFrame::Combo(TDeviceGroup group) const { return IsDeviceGroup(group) ? combos_[group] : nullptr; }

int32_t TFPGABoardFrame::PackedOptions() const {
  // Each option depends on the one before it: without a switch there is no slow clock, and without
  // a slow clock no LED. A switch of 0 with slow clock 3 and LED 2 packs as all zeros; switch 2
  // with slow clock 0 and LED 5 keeps just the switch.
  int32_t sw = clockSwitch_->currentIndex(), slow = slowClock_->currentIndex(), led = clockLed_->currentIndex();
  if (sw <= 0) sw = slow = led = 0;
  if (slow <= 0) led = 0;
  return PackClockOptions(sw, led, slow);
}

// Reports a choice made in a list together with the option that goes with it. Nothing is sent
// while ShowBinding is filling the lists, which updating_ tells.
void TFPGABoardFrame::Notify(TBoardControl control, TDeviceGroup group) {
  if (updating_ > 0 || !OnAssignmentChange) return;
  QComboBox* main = combos_[group];
  int32_t extra = 0;
  switch (group) {
    case TDeviceGroup::PushButton:
      // A button needs a level, so choosing one while the level list stands at 0 reports level 1;
      // choosing no button reports 0.
      extra = main->currentIndex() > 0 ? std::max(1, level_->currentIndex()) : 0;
      break;
    case TDeviceGroup::Clock:
      extra = PackedOptions();
      break;
    case TDeviceGroup::Segment:
      // Choosing another digit starts without a segment. The segment's index is sent only when the
      // segment list itself was used.
      extra = control == TBoardControl::Segment ? segment_->currentIndex() : 0;
      break;
    default:
      break;
  }
  OnAssignmentChange(control, extra, main->currentIndex(), group);
}

// Gathers the rectangles that stand for a binding, in enlarged coordinates: the device and
// whatever else takes part, such as a clock's switch and LED. The result is empty for no board or
// no device.
std::vector<TDeviceRect> TFPGABoardFrame::MarkersOf(const TBoardPinItem& item, bool micro) const {
  std::vector<TDeviceRect> marks;
  // A clock's options are marked even without the clock (a list item pointed at).
  if (!board_ || (item.Index <= 0 && item.Group != TDeviceGroup::Clock)) return marks;
  const auto mark = [&marks](const TArrayOfDeviceRect& rects, int32_t index) {
    // Takes indices from 1 and ignores 0, negative ones, those past the table and devices whose
    // Left is -1. Callers below rely on this and pass indices without testing them.
    if (index > 0 && index <= static_cast<int32_t>(rects.size()) && rects[static_cast<size_t>(index - 1)].Left != -1)
      marks.push_back(rects[static_cast<size_t>(index - 1)]);
  };
  switch (item.Group) {
    case TDeviceGroup::Header0:
    case TDeviceGroup::Header1:
      // The whole connector is marked, whichever pin the index names.
      mark(board_->HeaderRects, item.Group == TDeviceGroup::Header0 ? 1 : 2);
      break;
    case TDeviceGroup::Clock: {
      mark(board_->ClockRects, item.Index);
      const int32_t sw = ClockSwitchOf(item.Extra), led = ClockLedOf(item.Extra), slow = SlowClockOf(item.Extra);
      mark(board_->SwitchRects, sw);
      mark(board_->RedLedRects, led);
      if (slow > 0) {
        mark(board_->ScalerMarkRects, 1);
        // Entries of the slow clock list above KeyBase stand for push buttons. With a KeyBase of
        // 5, entry 7 marks button 2, while entry 4 gives -1 and is ignored by mark.
        mark(board_->KeyRects, slow - board_->KeyBase);
        if (micro) mark(board_->LcdRects, 1);
      }
      break;
    }
    case TDeviceGroup::HexDecoded:
      mark(board_->DigitRects, item.Index);
      mark(board_->DecoderMarkRects, 1);
      break;
    case TDeviceGroup::DualHexDecoded:
      mark(board_->DualDigitRects, item.Index);
      mark(board_->DecoderMarkRects, 2);
      break;
    default:
      if (const TArrayOfDeviceRect* rects = board_->RectsOf(item.Group)) mark(*rects, item.Index);
      break;
  }
  return marks;
}

// Brings the lists, captions and markers in line with the editor's current signal. It reads the
// editor and doesn't change it. updating_ is a counter raised for the whole run, so Notify stays
// silent until the last line.
void TFPGABoardFrame::ShowBinding(TFPGABindingEditor& editor) {
  if (!board_) return;
  ++updating_;
  TInOutInfoItem* item = editor.CurrentItem();
  const TBoardPinItem b = editor.CurrentBinding();
  const auto groups = editor.EnabledGroups();
  const bool input = editor.Selection().Tab == TIoSide::Inputs;
  for (TDeviceGroup g : DeviceGroups) {
    QComboBox* c = combos_[g];
    const bool enabled = item && groups[g];
    Colour(c, enabled, input);
    labels_[g]->setEnabled(enabled);
    // Only the list of the bound group shows an entry and the others go back to 0, so a signal
    // appears on one device at a time.
    SetIndex(c, enabled && b.Group == g ? b.Index : 0);
  }
  const bool button = item && b.Group == TDeviceGroup::PushButton && b.Index > 0;
  // A level below 2 shows as entry 1, so a button bound with an option of 0 still reads as having
  // a level.
  SetIndex(level_, button ? (b.Extra < 2 ? 1 : 2) : 0);
  Colour(level_, button, input);
  const bool clock = item && b.Group == TDeviceGroup::Clock;
  const bool micro = item && item->Component && item->Component->Kind == kindVEX8;
  // The slow clock options apply to scaled clocks alone. The index is checked against ClockTypes
  // before it is used to look up the kind.
  const bool scalable = clock && b.Index > 0 && static_cast<size_t>(b.Index) < board_->ClockTypes.size() &&
                        board_->ClockTypes[static_cast<size_t>(b.Index)].Kind == TClockKind::Scaled;
  const int32_t sw = clock ? ClockSwitchOf(b.Extra) : 0, slow = clock ? SlowClockOf(b.Extra) : 0,
                led = clock ? ClockLedOf(b.Extra) : 0;
  // Must come before the index is set, because refilling clears the list and loses its selection.
  // The texts depend on the component the signal belongs to.
  Fill(slowClock_, micro ? board_->StepModeTexts : board_->SlowClockTexts);
  SetIndex(clockSwitch_, scalable ? sw : 0);
  // Follows the same chain as PackedOptions: the slow clock opens once a switch is set, the LED
  // once a slow clock is. The colours and captions below use the same conditions, so they must
  // change together.
  SetIndex(slowClock_, scalable && sw > 0 ? slow : 0);
  SetIndex(clockLed_, scalable && sw > 0 && slow > 0 ? led : 0);
  Colour(clockSwitch_, scalable, input);
  Colour(slowClock_, scalable && sw > 0, input);
  Colour(clockLed_, scalable && sw > 0 && slow > 0, input);
  ShowSlowClockCaptions(!clock ? TSlowClockMode::None : micro ? TSlowClockMode::StepByStep : TSlowClockMode::SlowClock);
  SlowClockLabel(TSlowClockCaption::EnabledBy)->setEnabled(scalable);
  SlowClockLabel(TSlowClockCaption::Pulses)->setEnabled(scalable && sw > 0);
  SlowClockLabel(TSlowClockCaption::Led)->setEnabled(scalable && sw > 0 && slow > 0);
  const bool segment = item && b.Group == TDeviceGroup::Segment && b.Index > 0 && groups[TDeviceGroup::Segment];
  SetIndex(segment_, segment ? b.Extra : 0);
  Colour(segment_, segment, input);
  // Kept for ShowDevice, which has no component at hand when an entry is pointed at.
  micro_ = micro;
  bindingMarkers_ = MarkersOf(b, micro);
  picture_->SetMarkers(bindingMarkers_, true);
  if (b.Group != TDeviceGroup::None) picture_->ScrollToMarker();
  deviceArea_->update();
  --updating_;
}

void TFPGABoardFrame::ShowSlowClockCaptions(TSlowClockMode mode) {
  if (!slowTitle_) return;
  const bool clock = mode != TSlowClockMode::None, micro = mode == TSlowClockMode::StepByStep;
  // Dashes say there is no slow clock to set, rather than greyed captions.
  slowTitle_->setText(!clock  ? QStringLiteral("----------------------")
                      : micro ? QStringLiteral("Step by Step Mode")
                              : QStringLiteral("Slow Clock Mode"));
  QPalette palette = slowTitle_->palette();
  // The colours are read from roles this method doesn't write, so switching back and forth between
  // the modes gives the same result each time.
  palette.setColor(QPalette::Window, micro ? palette.color(QPalette::ToolTipBase) : palette.color(QPalette::Button));
  palette.setColor(QPalette::WindowText, !clock  ? palette.color(QPalette::Text)
                                         : micro ? QColor(128, 0, 0)
                                                 : palette.color(QPalette::Highlight));
  slowTitle_->setPalette(palette);
  SlowClockLabel(TSlowClockCaption::EnabledBy)
      ->setText(clock ? QStringLiteral("Enabled by:") : QStringLiteral("------------  "));
  SlowClockLabel(TSlowClockCaption::Pulses)
      ->setText(!clock  ? QStringLiteral("--------------  ")
                : micro ? QStringLiteral("Instruction Step:")
                        : QStringLiteral("Clock Pulses:"));
  SlowClockLabel(TSlowClockCaption::Led)->setText(clock ? QStringLiteral("Led:") : QStringLiteral("----  "));
}

// Changes just the look of the button: the texts name what the next click will do, so a locked
// board offers to unlock. Disabling the lists and the picture is left to EnableBoardArea.
void TFPGABoardFrame::SetLockState(bool locked) {
  lock_->setIcon(style()->standardIcon(locked ? QStyle::SP_DialogNoButton : QStyle::SP_DialogApplyButton));
  lock_->setToolTip(locked ? QStringLiteral("Unlock Assignment Editing") : QStringLiteral("Lock Assignment Editing"));
  lock_->setStatusTip(locked ? QStringLiteral("Unlock Signal Assignment Editing (for the current FPGA Board)")
                             : QStringLiteral("Lock Signal Assignment Editing (for the current FPGA Board)"));
}

void TFPGABoardFrame::SetUndoRedoEnabled(bool undo, bool redo) {
  undo_->setEnabled(undo);
  redo_->setEnabled(redo);
}

// Disabling the parent blocks its lists but keeps the state ShowBinding gave each of them, which
// returns on enabling. A disabled picture gets no mouse events, so clicks, drags and its menu stop
// too, while the toolbar buttons still work.
void TFPGABoardFrame::EnableBoardArea(bool enabled) {
  if (deviceArea_) deviceArea_->setEnabled(enabled);
  if (picture_) picture_->setEnabled(enabled);
}

}  // namespace zelk::ui

#endif  // ZELK_HAVE_VHDL
