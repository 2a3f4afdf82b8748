// The Netlist Debug viewer.

#include "circuit/editor/NetlistDebugWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/database/SegmentSets.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"
#include "suite/ui/ScreenPlace.h"
#include "circuit/settings/Settings.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace {

// Shows the circuit database, its nets, segment sets and timing events as text tables in a tool
// window, and selects in the editor what is clicked here. The menu action set up by
// InstallNetlistDebug calls Open, which reuses a window found by this object name. The tables are
// rebuilt from scratch rather than updated, and their rows hold IDs instead of pointers, so a
// click looks the object up anew. Two fields tie the parts together: lastSelected_ finds the
// chosen row again after a refill, and ownSelection_ keeps a selection made here from coming back
// through ShowSelected.
constexpr const char* kDebugWindowName = "FrmDebug";
// AddRow stores the row's ID under this role in each cell it makes; click handlers read it from
// column 0.
constexpr int kIDRole = Qt::UserRole + 1;
// Also a marker: LowerCellClicked recognises a super-set row by comparing this text, so both
// places must use the same constant.
constexpr const char* kSetIDText = "  Set ID =";

using platform::Q;

// The digit count is a minimum: longer values are written in full, not cut.
std::string Hex(uint64_t v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

std::string Dec2(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

std::string PointText(TGridPoint p) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "x=%3d, y=%3d", p.X, p.Y);
  return buf;
}

// These ranges are fixed kind numbers from the catalogue. If kinds are renumbered, the summary
// counts change without any error; a kind in neither range is counted under Others.
bool IsGate(int kind) { return (kind >= 0 && kind <= 31) || (kind >= 123 && kind <= 153); }
bool IsFlipFlop(int kind) { return (kind >= 45 && kind <= 53) || (kind >= 154 && kind <= 158); }
// Bits 10 and 11 of a member ID carry the direction, and the ten bits below them the pin. The
// value 0xFFF, which marks the object itself, passes this test too, so callers must check for it
// first.
bool IsInputID(int64_t id) { return (id & 0xC00) != 0; }

// Empties the grid and sets its columns. It must run before AddRow, which drops cells beyond the
// column count. The widths given here are the least widths for FitColumns, so each refill starts
// from them again.
void SetHeaders(QTableWidget* grid, const std::vector<std::pair<const char*, int>>& columns) {
  grid->clear();
  grid->setColumnCount(static_cast<int>(columns.size()));
  grid->setRowCount(0);
  QStringList labels;
  for (const auto& c : columns) labels << QString::fromLatin1(c.first);
  grid->setHorizontalHeaderLabels(labels);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i)
    grid->setColumnWidth(i, columns[static_cast<size_t>(i)].second);
}

// Appends one row. When a row has fewer cells than the grid has columns, the rest get no item, so
// readers must expect a null from item().
int AddRow(QTableWidget* grid, const std::vector<std::string>& cells, int64_t id) {
  const int row = grid->rowCount();
  grid->insertRow(row);
  for (int c = 0; c < static_cast<int>(cells.size()) && c < grid->columnCount(); ++c) {
    auto* item = new QTableWidgetItem(Q(cells[static_cast<size_t>(c)]));
    item->setData(kIDRole, QVariant::fromValue<qlonglong>(id));
    grid->setItem(row, c, item);
  }
  return row;
}

// Courier New, or the system's fixed font where no fixed-pitch face stands in for it.
QFont GridFont() {
  QFont font(QStringLiteral("Courier New"), 9);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // QFontInfo describes the font really chosen, not the one asked for, so it shows whether a
  // fixed-pitch face was found.
  if (QFontInfo(font).fixedPitch()) return font;
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(9);
  return fixed;
}

// Widens the columns to their texts (never below the widths they were
// given); the event list is measured on its first rows only.
void FitColumns(QTableWidget* grid) {
  const QFontMetrics m(grid->font());
  const QFontMetrics header(grid->horizontalHeader()->font());
  constexpr int kPadding = 10;
  const int rows = std::min(grid->rowCount(), 2000);
  for (int c = 0; c < grid->columnCount(); ++c) {
    // Starts from the present width, so a column can only grow here.
    int width = grid->columnWidth(c);
    if (const QTableWidgetItem* h = grid->horizontalHeaderItem(c))
      width = std::max(width, header.horizontalAdvance(h->text()) + 2 * kPadding);
    for (int r = 0; r < rows; ++r)
      if (const QTableWidgetItem* item = grid->item(r, c))
        width = std::max(width, m.horizontalAdvance(item->text()) + kPadding);
    grid->setColumnWidth(c, width);
  }
}

// The grid is made without a parent; the splitter or layout it is added to takes ownership.
QTableWidget* NewGrid(const char* name) {
  auto* grid = new QTableWidget;
  grid->setObjectName(QString::fromLatin1(name));
  grid->setFont(GridFont());
  // Rows as tall as the text needs, so the grids show many objects at once.
  const int rowHeight = QFontMetrics(grid->font()).height() + 4;
  grid->verticalHeader()->setMinimumSectionSize(rowHeight);
  grid->verticalHeader()->setDefaultSectionSize(rowHeight);
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setWordWrap(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setVisible(false);
  return grid;
}

// Outlines the rows that share the chosen point: blue around every cell of
// such a row, red one pixel inside around the cell holding the point.
class TPointOutline : public QStyledItemDelegate {
 public:
  TPointOutline(const TNetlistDebugWindow& viewer, QObject* parent) : QStyledItemDelegate(parent), viewer_(viewer) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The normal cell first, so that the outlines lie on top of its text and selection colour.
    QStyledItemDelegate::paint(painter, option, index);
    if (!viewer_.RowOutlined(index.row())) return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    // One pixel less on the right and bottom, as drawRect would otherwise draw into the
    // neighbouring cells.
    const QRect r = option.rect.adjusted(0, 0, -1, -1);
    painter->setPen(QPen(QColor(0, 0, 255), 1));
    painter->drawRect(r);
    if (viewer_.CellMatches(index.row(), index.column())) {
      painter->setPen(QPen(QColor(255, 0, 0), 1));
      painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
    painter->restore();
  }

 private:
  // The delegate is a child of the viewer's own grid, so it goes when the viewer does.
  const TNetlistDebugWindow& viewer_;
};

}  // namespace

// Only the low 48 bits are kept, which makes the text exactly 12 digits long.
std::string TNetlistDebugWindow::FullID(int64_t id) { return Hex(static_cast<uint64_t>(id) & 0xFFFFFFFFFFFFull, 12); }

// Joins the field from bit 36 up and the 16-bit field from bit 20 up, both in hex. The ID
// 0x12002D00000 gives "0012-2D".
std::string TNetlistDebugWindow::ShortID(int64_t id) {
  const uint64_t u = static_cast<uint64_t>(id);
  return Hex((u >> 36) & 0xFFFFFF, 4) + "-" + Hex((u >> 20) & 0xFFFF, 2);
}

// Adds the 8-bit member index from bit 12 up. The ID 0x12002D03000 gives "0012-2D-03".
std::string TNetlistDebugWindow::MemberID(int64_t id) {
  return ShortID(id) + "-" + Hex((static_cast<uint64_t>(id) >> 12) & 0xFF, 2);
}

// Builds the widgets, connects them, then applies the saved settings and fills both grids. The
// window is a child of the main window, which is how Of finds it.
TNetlistDebugWindow::TNetlistDebugWindow(TMainWindow& form)
    : QWidget(&form, Qt::Tool | Qt::WindowStaysOnTopHint), form_(form) {
  setObjectName(QString::fromLatin1(kDebugWindowName));
  // The window deletes itself after closing, so it must live on the heap and nobody may keep a
  // pointer past that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Netlist Debug"));
  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  SummaryLabel = new QLabel(QStringLiteral(" Database"));
  OrderNone = new QPushButton(QStringLiteral("None"));
  OrderByType = new QPushButton(QStringLiteral("By Type"));
  for (QPushButton* b : {OrderNone, OrderByType}) b->setCheckable(true);
  // The counts are long: they wrap on a row of their own rather than set
  // the window's least width or lose their end.
  SummaryLabel->setWordWrap(true);
  SummaryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  column->addWidget(SummaryLabel);
  top->addStretch(1);
  top->addWidget(new QLabel(QStringLiteral("Ordering:")));
  top->addWidget(OrderNone);
  top->addWidget(OrderByType);
  column->addLayout(top);
  auto* splitter = new QSplitter(Qt::Vertical);
  DatabaseGrid = NewGrid("DatabaseGrid");
  splitter->addWidget(DatabaseGrid);
  auto* lower = new QWidget;
  auto* lowerBox = new QVBoxLayout(lower);
  lowerBox->setContentsMargins(0, 0, 0, 0);
  auto* tabRow = new QHBoxLayout;
  Tabs = new QTabBar;
  for (const char* t : {"&Internal Netlist", "&Logical Netlist", "&SegmentSet List", "&Event List"})
    Tabs->addTab(QString::fromLatin1(t));
  tabRow->addWidget(Tabs);
  tabRow->addStretch(1);
  // Wraps the event ordering controls in one widget, so FillLowerGrid can show or hide them
  // together.
  EventOrdering = new QWidget;
  auto* eventBox = new QHBoxLayout(EventOrdering);
  eventBox->setContentsMargins(0, 0, 0, 0);
  OrderByTime = new QPushButton(QStringLiteral("By Time"));
  OrderByComp = new QPushButton(QStringLiteral("By Comp"));
  for (QPushButton* b : {OrderByTime, OrderByComp}) b->setCheckable(true);
  eventBox->addWidget(new QLabel(QStringLiteral("Ordering:")));
  eventBox->addWidget(OrderByTime);
  eventBox->addWidget(OrderByComp);
  tabRow->addWidget(EventOrdering);
  lowerBox->addLayout(tabRow);
  LowerGrid = NewGrid("LowerGrid");
  lowerBox->addWidget(LowerGrid);
  splitter->addWidget(lower);
  splitter->setChildrenCollapsible(false);
  Splitter = splitter;
  column->addWidget(splitter, 1);
  DatabaseGrid->setItemDelegate(new TPointOutline(*this, DatabaseGrid));
  // Mouse events of a table go to its viewport, not to the table. The filter is needed because the
  // table's click signal does not fire when the button is let go over another cell or none.
  DatabaseGrid->viewport()->installEventFilter(this);

  connect(OrderNone, &QPushButton::clicked, this, [this] { SetDatabaseOrder(TDatabaseOrder::None); });
  connect(OrderByType, &QPushButton::clicked, this, [this] { SetDatabaseOrder(TDatabaseOrder::ByType); });
  connect(OrderByTime, &QPushButton::clicked, this, [this] { SetEventOrder(TEventOrder::ByTime); });
  connect(OrderByComp, &QPushButton::clicked, this, [this] { SetEventOrder(TEventOrder::ByComponent); });
  connect(Tabs, &QTabBar::currentChanged, this, [this] { FillLowerGrid(); });
  // The database grid selects on the press, while its outlines follow on the release through the
  // event filter.
  connect(DatabaseGrid, &QTableWidget::cellPressed, this, [this](int r, int c) { DatabaseCellPressed(r, c); });
  connect(LowerGrid, &QTableWidget::cellClicked, this, [this](int r, int c) { LowerCellClicked(r, c); });

  // Placement: the lower left quarter of the screen, then the saved bounds.
  const QRect screen =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // On a screen of 1920 x 1080 at (0, 0) this gives a window at (5, 540) sized 960 x 535.
  QRect place(screen.x() + 5, screen.y() + screen.height() / 2, screen.width() / 2, screen.height() / 2 - 5);
  // A saved width or height of zero or less means no usable bounds, and the default place stands.
  if (form_.Settings().DebugForm_Width > 0 && form_.Settings().DebugForm_Height > 0)
    place = QRect(form_.Settings().DebugForm_Left, form_.Settings().DebugForm_Top, form_.Settings().DebugForm_Width,
                  form_.Settings().DebugForm_Height);
  suite::PlaceOnScreen(this, place);
  // A change of tab fires currentChanged and fills the lower grid at once, before the saved event
  // order is read. The fill at the end of the constructor replaces that content and also serves
  // the case where the tab did not change.
  if (form_.Settings().DebugForm_TabIndex >= 0 && form_.Settings().DebugForm_TabIndex < 4)
    Tabs->setCurrentIndex(form_.Settings().DebugForm_TabIndex);
  // The settings keep each order as a flag: set for None and for ByTime.
  databaseOrder_ = form_.Settings().DebugForm_DBOrder ? TDatabaseOrder::None : TDatabaseOrder::ByType;
  OrderNone->setChecked(databaseOrder_ == TDatabaseOrder::None);
  OrderByType->setChecked(databaseOrder_ == TDatabaseOrder::ByType);
  eventOrder_ = form_.Settings().DebugForm_EVOrder ? TEventOrder::ByTime : TEventOrder::ByComponent;
  OrderByTime->setChecked(eventOrder_ == TEventOrder::ByTime);
  OrderByComp->setChecked(eventOrder_ == TEventOrder::ByComponent);
  // Each fill sets the window title, so the order decides which one stays: the database title,
  // filled last.
  FillLowerGrid();
  FillDatabaseGrid();
}

TNetlistDebugWindow::~TNetlistDebugWindow() = default;

// Finds the open viewer among the main window's direct children, or null. closeEvent clears the
// name because a closed window stays a child until its delayed deletion, and would otherwise be
// found and shown again.
TNetlistDebugWindow* TNetlistDebugWindow::Of(const TMainWindow& form) {
  return form.findChild<TNetlistDebugWindow*>(QString::fromLatin1(kDebugWindowName), Qt::FindDirectChildrenOnly);
}

TNetlistDebugWindow* TNetlistDebugWindow::Open(TMainWindow& form) {
  TNetlistDebugWindow* viewer = Of(form);
  if (!viewer) viewer = new TNetlistDebugWindow(form);
  form.ResetEditorState();
  viewer->show();
  viewer->raise();
  return viewer;
}

// Stores place, split, tab and orders for the next viewer. The two order flags must match how the
// constructor reads them: true for None and for ByTime.
void TNetlistDebugWindow::closeEvent(QCloseEvent* event) {
  const QRect g = geometry();
  form_.Settings().DebugForm_Left = g.x();
  form_.Settings().DebugForm_Top = g.y();
  form_.Settings().DebugForm_Width = g.width();
  form_.Settings().DebugForm_Height = g.height();
  form_.Settings().DebugForm_VSplit = DatabaseGrid->height();
  form_.Settings().DebugForm_TabIndex = Tabs->currentIndex();
  form_.Settings().DebugForm_DBOrder = databaseOrder_ == TDatabaseOrder::None;
  form_.Settings().DebugForm_EVOrder = eventOrder_ == TEventOrder::ByTime;
  // Closed windows are found no more.
  setObjectName(QString());
  QWidget::closeEvent(event);
}

void TNetlistDebugWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The saved height of the database grid, once the splitter has its size.
  if (splitApplied_) return;
  // Done once per window, so hiding and showing it again keeps the split the user has set.
  splitApplied_ = true;
  const QList<int> sizes = Splitter->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  // Both parts keep at least one pixel. With a total of 400, a saved height of 150 gives 150 and
  // 250, and a saved 500 gives 399 and 1.
  if (form_.Settings().DebugForm_VSplit > 0 && total > 1)
    Splitter->setSizes({std::min(form_.Settings().DebugForm_VSplit, total - 1),
                        std::max(total - form_.Settings().DebugForm_VSplit, 1)});
}

bool TNetlistDebugWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) Activated();
  return QWidget::event(event);
}

// Refills both grids each time the window becomes active, so rows do not go on describing an older
// state of the circuit.
void TNetlistDebugWindow::Activated() {
  // The circuit may have changed while another window was active.
  form_.ResetEditorState();
  FillLowerGrid();
  FillDatabaseGrid();
}

bool TNetlistDebugWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DatabaseGrid->viewport() && event->type() == QEvent::MouseButtonRelease) {
    const QModelIndex index = DatabaseGrid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // A release outside all cells is passed on as -1, which clears the chosen point. The event
    // itself goes on to the grid as usual.
    DatabaseCellReleased(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
  }
  return QWidget::eventFilter(watched, event);
}

// Takes the point shown in column 3 or 4 as the one to outline; a release on any other column or
// on an empty cell clears the choice.
void TNetlistDebugWindow::DatabaseCellReleased(int row, int column) {
  const QTableWidgetItem* item = (column == 3 || column == 4) && row >= 0 ? DatabaseGrid->item(row, column) : nullptr;
  // An empty cell names no point.
  if (item && !item->text().isEmpty()) {
    chosenColumn_ = column;
    chosenText_ = item->text();
  } else {
    chosenColumn_ = -1;
    chosenText_.clear();
  }
  // The outlines are drawn by the delegate, so a repaint is enough and no cell changes.
  DatabaseGrid->viewport()->update();
}

// Compares the formatted text, so a point in either column matches whichever column it was chosen
// from. An object whose first point equals another's second is thus found. The chosen column
// serves here only as the sign that there is a choice.
bool TNetlistDebugWindow::CellMatches(int row, int column) const {
  if (chosenColumn_ < 0 || (column != 3 && column != 4)) return false;
  const QTableWidgetItem* item = DatabaseGrid->item(row, column);
  return item && item->text().compare(chosenText_, Qt::CaseInsensitive) == 0;
}

bool TNetlistDebugWindow::RowOutlined(int row) const { return CellMatches(row, 3) || CellMatches(row, 4); }

void TNetlistDebugWindow::SetEventOrder(TEventOrder order) {
  eventOrder_ = order;
  OrderByTime->setChecked(order == TEventOrder::ByTime);
  OrderByComp->setChecked(order == TEventOrder::ByComponent);
  // The other tabs do not depend on this order, so they are left alone.
  if (Tabs->currentIndex() == 3) FillLowerGrid();
}

// Sets both buttons explicitly: they are checkable and a click toggles just the one clicked, so
// clicking the active order would otherwise leave neither checked.
void TNetlistDebugWindow::SetDatabaseOrder(TDatabaseOrder order) {
  databaseOrder_ = order;
  OrderNone->setChecked(order == TDatabaseOrder::None);
  OrderByType->setChecked(order == TDatabaseOrder::ByType);
  FillDatabaseGrid();
}

// Writes one object as a row of 21 cells: six about the object, eleven for pins and four blank
// ones. This layout must stay in step with the columns in FillDatabaseGrid.
void TNetlistDebugWindow::AddObjectRow(const TDigitComp& o) {
  TCircuitDatabase& db = form_.Database();
  std::vector<std::string> cells(21);
  cells[0] = FullID(o.ID);
  cells[1] = ShortID(o.ID) + (o.Selected ? " S" : "");
  std::string name = db.PinTables().GetKindName(o.Kind);
  if (o.Kind == kindBus) {
    // A bus of width 8 with lowest index 0 reads "[08:00..07]". In the flags a letter marks a bit
    // that is clear and a dot one that is set: LabelFlags 5 gives "[N.I.]".
    const TBusFormat& f = o.BusFormat;
    name += "[" + Dec2(f.Width) + ":" + Dec2(f.LowestIndex) + ".." + Dec2(f.LowestIndex + f.Width - 1) + "]";
    std::string flags = "[....]";
    if (!(f.LabelFlags & 8)) flags[1] = 'N';
    if (!(f.LabelFlags & 4)) flags[2] = 'P';
    if (!(f.LabelFlags & 2)) flags[3] = 'I';
    if (!(f.LabelFlags & 1)) flags[4] = 'S';
    name += flags;
    if (o.SegmentSet && !o.SegmentSet->GetBusName().empty()) name += "\"" + o.SegmentSet->GetBusName() + "\"";
  } else if (o.Kind == kindBusTap) {
    name += " (" + std::to_string(o.BusFormat.LowestIndex) + " --^)";
  }
  cells[2] = name;
  cells[3] = PointText(o.P1);
  // (-1, -1) means there is no second point. The cell stays empty, so releasing on it chooses
  // nothing.
  cells[4] = o.P2.X == -1 && o.P2.Y == -1 ? std::string() : PointText(o.P2);
  if (o.Nets.empty()) {
    // A segment is expected to have a net, so its absence is shown as an error; for other objects
    // it is normal.
    cells[5] = o.IsSegment() ? "ERR!" : "n/a";
  } else {
    std::string nets;
    // At most four net numbers are listed, with dots if there are more; a null entry shows as "?".
    for (size_t i = 0; i < o.Nets.size() && i < 4; ++i) {
      if (i) nets += ", ";
      nets += o.Nets[i] ? std::to_string(o.Nets[i]->Number) : "?";
    }
    if (o.Nets.size() > 4) nets += "...";
    cells[5] = nets;
  }
  // Links past the eleventh have no column and are not shown. A link of 0 is an open pin;
  // otherwise the text names the other end, such as "0012-2D-I-3" for its input pin 3.
  for (size_t k = 0; k < 11 && k < o.Links.size(); ++k) {
    const int64_t link = o.Links[k];
    cells[6 + k] = link == 0 ? std::string("n.c.")
                             : ShortID(link) + "-" + (IsInputID(link) ? "I" : "O") + "-" +
                                   std::to_string(static_cast<int>(link & 0x3FF));
  }
  const int row = AddRow(DatabaseGrid, cells, o.ID);
  // Finds the selected object again by ID, since the refill threw away the old rows and the
  // current cell.
  if (o.ID == lastSelected_) DatabaseGrid->setCurrentCell(row, 0);
}

void TNetlistDebugWindow::FillDatabaseGrid() {
  std::vector<std::pair<const char*, int>> columns = {{"ID Hex", 95}, {"Num-Comp", 70}, {"Comp", 225},
                                                      {"PRif1", 90},  {"PRif2", 90},    {"NList IDs", 120}};
  static const char* const kPins[] = {"ID@Pin0", "ID@Pin1", "ID@Pin2", "ID@Pin3", "ID@Pin4", "ID@Pin5",
                                      "ID@Pin6", "ID@Pin7", "ID@Pin8", "ID@Pin9", "ID@Pin10"};
  for (const char* p : kPins) columns.push_back({p, 85});
  for (int i = 0; i < 4; ++i) columns.push_back({"", 40});
  // Releasing on a point has to start afresh, as the rows it referred to are replaced.
  chosenColumn_ = -1;
  chosenText_.clear();
  SetHeaders(DatabaseGrid, columns);
  setWindowTitle(QStringLiteral("Circuit Database (only for debug purpose)"));
  TCircuitDatabase& db = form_.Database();
  // Unordered rows follow the database's own sequence; by type, the categories come one after
  // another with buses first and components last. Null entries are skipped either way.
  if (databaseOrder_ == TDatabaseOrder::None) {
    for (int i = 0; i < db.ItemCount(); ++i)
      if (const TDigitComp* o = db.ItemAt(i)) AddObjectRow(*o);
  } else {
    for (TIterCategory cat : {TIterCategory::BusSegments, TIterCategory::BusNodes, TIterCategory::WireSegments,
                              TIterCategory::WireNodes, TIterCategory::Components})
      for (const TDigitComp* o : db.CategoryObjects(cat))
        if (o) AddObjectRow(*o);
  }
  // If the selected object gave no row, the first row becomes current.
  if (DatabaseGrid->currentRow() < 0 && DatabaseGrid->rowCount() > 0) DatabaseGrid->setCurrentCell(0, 1);
  FitColumns(DatabaseGrid);
  SummaryLabel->setText(Q(Summary()));
}

// Puts each object into exactly one count. The total is the sum of those counts, so null entries
// of the database are left out of it.
std::string TNetlistDebugWindow::Summary() const {
  int wires = 0, wireNodes = 0, buses = 0, busNodes = 0, taps = 0, splits = 0, gates = 0, flipFlops = 0, others = 0;
  TCircuitDatabase& db = form_.Database();
  for (int i = 0; i < db.ItemCount(); ++i) {
    const TDigitComp* o = db.ItemAt(i);
    if (!o) continue;
    switch (o->Kind) {
      case kindWire:
        ++wires;
        break;
      case kindWireNode:
        ++wireNodes;
        break;
      case kindBus:
        ++buses;
        break;
      case kindBusNode:
        ++busNodes;
        break;
      case kindBusTap:
        ++taps;
        break;
      case kindBusSplit:
        ++splits;
        break;
      default:
        if (IsGate(o->Kind)) {
          ++gates;
        } else if (IsFlipFlop(o->Kind)) {
          ++flipFlops;
        } else {
          ++others;
        }
    }
  }
  const int total = wires + wireNodes + buses + busNodes + taps + splits + gates + flipFlops + others;
  auto n = [](int v) { return std::to_string(v); };
  return "DataBase:  Wires(" + n(wires) + "),  Wire-Nodes(" + n(wireNodes) + "),  Busses(" + n(buses) +
         "),  Bus-Nodes(" + n(busNodes) + "),  Taps(" + n(taps) + "),  Splits(" + n(splits) + "),  Gates(" + n(gates) +
         "),  FlipFlops(" + n(flipFlops) + "),  Others(" + n(others) + "),  Total(" + n(total) + ")";
}

// Refills the grid for the current tab. The default branch serves the event list, the fourth tab.
void TNetlistDebugWindow::FillLowerGrid() {
  switch (Tabs->currentIndex()) {
    case 0:
      FillNetlist(TNetlistView::Internal);
      break;
    case 1:
      FillNetlist(TNetlistView::Logical);
      break;
    case 2:
      FillSegmentSets();
      break;
    default:
      FillEvents();
      break;
  }
  FitColumns(LowerGrid);
  EventOrdering->setVisible(Tabs->currentIndex() == 3);
  TCircuitDatabase& db = form_.Database();
  // These counts are the lengths of the lists, so null and empty entries are included.
  Tabs->setTabText(0, Q("&Internal Netlist (" + std::to_string(db.Netlist().Nets().size()) + ")"));
  Tabs->setTabText(2, Q("&Segment Sets List (" + std::to_string(db.Netlist().SegmentSets().size()) + ")"));
}

void TNetlistDebugWindow::FillEvents() {
  SetHeaders(LowerGrid, {{" ID (Hex)", 80},
                         {" IO", 30},
                         {" kID", 40},
                         {"kN", 20},
                         {" Type", 120},
                         {" Label", 80},
                         {" Line", 60},
                         {" Tnom (nS)", 120},
                         {" Val(Nom)", 70},
                         {" i", 25},
                         {" Val", 60},
                         {" Time (nS)", 120},
                         {" A (P)", 60},
                         {" B", 60},
                         {" fA", 100},
                         {" fB", 100}});
  setWindowTitle(QStringLiteral("Signal Event List (only for debug purpose)"));
  // Only the timing diagram records events.
  if (form_.Simulation().Kind() != TRunMode::Timing) return;
  TTransitions& store = form_.CircuitDocument().Transitions();
  store.ClearAllSignals();
  std::vector<TDebugRow> rows;
  TDebugRow row;
  bool cut = false;
  // Each call fills the row with the next event until there are none. The limit is tested after a
  // fetch, so a list of exactly kMaxEventRows events does not count as cut.
  while (store.GetDebugText(row, eventOrder_ == TEventOrder::ByTime)) {
    // A long run would make millions of grid items: the list stops short.
    if (rows.size() == static_cast<size_t>(kMaxEventRows)) {
      cut = true;
      break;
    }
    rows.push_back(row);
  }
  // The rows are made in one go, with one more for the closing dots when the list was cut. These
  // items carry no ID, so LowerCellClicked reads 0 and ignores clicks on them.
  LowerGrid->setRowCount(static_cast<int>(rows.size()) + (cut ? 1 : 0));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      LowerGrid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(rows[r][c])));
  if (cut) LowerGrid->setItem(kMaxEventRows, 0, new QTableWidgetItem(QStringLiteral("...")));
}

// Lists the members of each net, one per row. The Logical view leaves out the entries that stand
// for an object as a whole and keeps the pins.
void TNetlistDebugWindow::FillNetlist(TNetlistView view) {
  SetHeaders(LowerGrid, {{"Nid", 70},
                         {"Ind", 28},
                         {"ID", 95},
                         {"=(Nm-Cp-Wi-IO-Pn)", 120},
                         {"Num", 50},
                         {"Comp", 160},
                         {"In/Out", 50},
                         {"Pin", 50}});
  setWindowTitle(QStringLiteral("Circuit Netlist (only for debug purpose)"));
  TCircuitDatabase& db = form_.Database();
  for (const auto& net : db.Netlist().Nets()) {
    if (!net) {
      // Null and empty nets still get a row, with ID 0 so that a click on it does nothing.
      AddRow(LowerGrid, {" ???", "", "  <Nil>", "?", "?", "?", "?", "?"}, 0);
      continue;
    }
    if (net->Members.empty()) {
      AddRow(LowerGrid, {" ???", "", "  0 Items", "?", "?", "?", "?", "?"}, 0);
      continue;
    }
    // A flag rather than a test for index 0: the Logical view may skip the first member, and the
    // net number must stand on the first row really shown.
    bool first = true;
    for (size_t i = 0; i < net->Members.size(); ++i) {
      const TNetMember* m = &net->Members[i];
      const int64_t id = m->MemberID;
      // All twelve low bits set means the object itself, not one of its pins, so direction and pin
      // number have no meaning.
      const bool objectItself = (id & 0xFFF) == 0xFFF;
      if (view == TNetlistView::Logical && objectItself) continue;
      std::string form = MemberID(id);
      if (!objectItself) form += std::string(IsInputID(id) ? "-In" : "-Out") + "-" + std::to_string(id & 0x3FF);
      const TDigitComp* o = db.FindObjectByID(id);
      std::string comp = o ? db.PinTables().GetKindName(o->Kind) : std::string("Err");
      const int memberPin = static_cast<int>((static_cast<uint64_t>(id) >> 12) & 0xFF);
      if (o && o->Kind == kindBus) {
        // The member index counts from the bus's lowest index. For lowest index 4, width 8 and
        // member 2 the text reads "[i=6][4..11]".
        const TBusFormat& f = o->BusFormat;
        comp += " [i=" + std::to_string(f.LowestIndex + memberPin) + "][" + std::to_string(f.LowestIndex) + ".." +
                std::to_string(f.LowestIndex + f.Width - 1) + "] '" +
                (o->SegmentSet ? o->SegmentSet->GetBusName() : std::string()) + "'";
      } else if (o && o->Kind == kindWire && memberPin != 0) {
        comp += ", Err Index=" + std::to_string(o->BusFormat.Width);
      }
      AddRow(LowerGrid,
             {first ? Hex(static_cast<uint32_t>(net->Number), 8) : std::string(), Hex(i, 2), FullID(id), form,
              std::to_string((static_cast<uint64_t>(id) >> 36) & 0xFFFFFF), comp,
              objectItself ? std::string() : (IsInputID(id) ? "In" : "Out"),
              std::to_string(id & 0x3FF) + " (" + std::to_string(memberPin) + ")"},
             id);
      first = false;
    }
  }
}

void TNetlistDebugWindow::FillSegmentSets() {
  std::vector<std::pair<const char*, int>> columns = {{"n.", 30}, {"Ind", 30}, {"", 80}, {"", 80}, {"", 70}};
  for (int i = 5; i < 16; ++i) columns.push_back({"", 60});
  SetHeaders(LowerGrid, columns);
  setWindowTitle(QStringLiteral("Segment Sets Lists (only for debug purpose)"));
  TCircuitDatabase& db = form_.Database();
  int k = 0;
  for (const auto& set : db.Netlist().SegmentSets()) {
    // Counted before any set is skipped, so the number shown is the set's position in the whole
    // list.
    const std::string n = std::to_string(k++);
    if (!set) {
      AddRow(LowerGrid, {n, " ? ", "Nil"}, 0);
      continue;
    }
    if (set->Members.empty()) {
      std::vector<std::string> cells = {n, " ? ", " ? ", "  0 Items"};
      while (cells.size() < 16) cells.push_back("----------------");
      AddRow(LowerGrid, cells, 0);
      continue;
    }
    const TDigitComp* first = set->Members.front();
    // The first member decides: sets of plain wires are not listed. A set whose first member is
    // null is still shown.
    if (first && first->Kind == kindWire) continue;
    const int64_t firstID = first ? first->ID : 0;
    std::vector<std::string> header = {n, "*--------", "Bus Name:----", "Short:-------", "Aliases:-------"};
    while (header.size() < 16) header.push_back("-----------");
    // The second cell starts with "*" in this row and in the names row below. Together with the
    // first segment's ID, that is how LowerCellClicked knows to select the whole set.
    AddRow(LowerGrid, header, firstID);
    std::vector<std::string> names = {"", "*", set->GetBusName().empty() ? "<noname>" : set->GetBusName(),
                                      set->GetBusShortName().empty() ? "<no>" : set->GetBusShortName()};
    const TBusAliasesArray aliases = set->GetBusAliases();
    // Empty aliases are skipped, so each one shown keeps its index: "D2" at index 2 becomes
    // "2:D2". Names that do not fit into 16 columns are dropped.
    for (size_t a = 0; a < aliases.size() && names.size() < 16; ++a)
      if (!aliases[a].empty()) names.push_back(std::to_string(a) + ":" + aliases[a]);
    while (names.size() < 16) names.push_back("''");
    AddRow(LowerGrid, names, firstID);
    // A caption row; its ID of 0 makes clicks on it do nothing.
    AddRow(LowerGrid, {" ", "Ind:-----", "Segments:--------", "-Num-Cp-Wi ", "------------------"}, 0);
    // Compared by pointer below to mark the one segment that holds the set's name.
    const TDigitComp* holder = set->GetNamingSegment();
    for (size_t i = 0; i < set->Members.size(); ++i) {
      const TDigitComp* s = set->Members[i];
      if (!s) {
        AddRow(LowerGrid, {"", std::to_string(i), " <Nil> Item"}, 0);
        continue;
      }
      AddRow(LowerGrid,
             {"", std::to_string(i), db.PinTables().GetKindName(s->Kind), MemberID(s->ID),
              s == holder ? "NameHolder" : ""},
             s->ID);
    }
    // The sets joined with this one.
    AddRow(LowerGrid, {"--------------", "-- SuperSet", "of Segment", "Set:------------"}, 0);
    if (const TSuperSet* super = set->SuperSet()) {
      for (size_t i = 0; i < super->Sets.size(); ++i) {
        const TSegmentSet* other = super->Sets[i];
        const TDigitComp* firstOfOther = other && !other->Members.empty() ? other->Members.front() : nullptr;
        // The low 32 bits of the set's address, shown only to tell sets apart; nothing reads it
        // back.
        char handle[16];
        std::snprintf(handle, sizeof handle, "%08X",
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(other) & 0xFFFFFFFFu));
        AddRow(LowerGrid,
               {"", std::to_string(i), kSetIDText, other ? std::to_string(other->Number()) : std::string("??"), handle},
               firstOfOther ? firstOfOther->ID : 0);
      }
    }
  }
}

// Selects one object in the editor and remembers it for the next refill. An unknown ID, or no
// editor, leaves both the selection and lastSelected_ as they were.
void TNetlistDebugWindow::SelectByID(int64_t id) {
  // Looked up now: the row may name an object an edit has freed since.
  TDigitComp* object = id != 0 ? form_.Database().FindObjectByID(id) : nullptr;
  TEditor* editor = TEditor::Of(form_);
  if (!object || !editor) return;
  // While this is set, ShowSelected returns at once, so the grid is not rebuilt in the middle of
  // handling a click on it.
  ownSelection_ = true;
  editor->SelectSingleObject(object);
  ownSelection_ = false;
  lastSelected_ = object->ID;
}

void TNetlistDebugWindow::DatabaseCellPressed(int row, int column) {
  // A press on the first column selects nothing in the editor.
  if (column <= 0 || row < 0 || row >= DatabaseGrid->rowCount()) return;
  const QTableWidgetItem* item = DatabaseGrid->item(row, 0);
  if (item) SelectByID(item->data(kIDRole).toLongLong());
}

void TNetlistDebugWindow::LowerCellClicked(int row, int) {
  const QTableWidgetItem* item = row >= 0 ? LowerGrid->item(row, 0) : nullptr;
  if (!item) return;
  const int64_t id = item->data(kIDRole).toLongLong();
  // Caption rows, placeholders and events carry no object.
  if (id == 0) return;
  if (Tabs->currentIndex() == 2) {
    // A set's header, names or super-set row selects the set's net.
    const QTableWidgetItem* c1 = LowerGrid->item(row, 1);
    TDigitComp* segment = form_.Database().FindObjectByID(id);
    const QTableWidgetItem* c2 = LowerGrid->item(row, 2);
    const bool wholeSet =
        (c1 && c1->text().startsWith(QLatin1Char('*'))) || (c2 && c2->text() == QLatin1String(kSetIDText));
    if (wholeSet && segment) {
      // Any segment of the set will do as the starting point; the row holds the ID of the set's
      // first one.
      if (form_.Database().SelectSegmentSet(segment->P1, segment, true)) {
        if (TEditor* editor = TEditor::Of(form_)) {
          ownSelection_ = true;
          editor->FrameSelection();
          editor->InvalidateHighlight();
          ownSelection_ = false;
        }
      }
      lastSelected_ = id;
    } else {
      SelectByID(id);
    }
  } else {
    // Netlist rows hold a member's ID with its wire, direction and pin bits; this gives the ID of
    // the object it belongs to.
    SelectByID(TBasicObject::ObjectIDOf(id));
  }
  // Moves the database grid to the object now selected. The lower grid is not refilled, so the
  // clicked row stays where it is.
  FillDatabaseGrid();
}

// Follows a selection made elsewhere in the program. When nothing is selected it only forgets the
// last object and leaves the grids standing.
void TNetlistDebugWindow::ShowSelected(TDigitComp* component) {
  if (ownSelection_) return;
  lastSelected_ = component ? component->ID : 0;
  if (component) {
    FillLowerGrid();
    FillDatabaseGrid();
  }
}

void InstallNetlistDebug(TMainWindow& form) {
  QAction* a = form.Action("CircuitNetListDebug");
  if (!a) return;
  a->setEnabled(true);
  QObject::connect(a, &QAction::triggered, &form, [&form] {
    // True means the program is busy already; the action then does nothing and must not call
    // EndBusy.
    if (form.BeginBusy()) return;
    // Caught here because an exception must not pass through Qt's event handling. It also lets
    // EndBusy run whether or not opening succeeded.
    try {
      TNetlistDebugWindow::Open(form);
    } catch (const std::exception& e) {
      form.ReportFailure("NetListDebug", e);
    }
    form.EndBusy();
  });
}

}  // namespace zelk::ui
