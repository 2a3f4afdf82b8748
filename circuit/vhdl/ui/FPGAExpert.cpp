// Only in builds that carry the VHDL export.
#ifdef ZELK_HAVE_VHDL

#include "circuit/vhdl/ui/FPGAExpert.h"
#include "circuit/values/TraceSites.h"
#include "circuit/vhdl/ui/FPGAExpertCommand.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/TracedError.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ComponentCatalogue.h"
#include "circuit/drawing/DrawingGeometry.h"
#include "circuit/vhdl/VHDLBoardExport.h"
#include "circuit/vhdl/ui/ExportDialog.h"
#include "circuit/vhdl/ui/FPGABoardFrame.h"
#include "circuit/vhdl/ui/FPGADialogs.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/WindowPlaces.h"
#include "circuit/settings/Settings.h"
#include "platform/qt/QtText.h"

namespace zelk::ui {

namespace fs = std::filesystem;

namespace {

using platform::Q;

// While the expert refills its lists, their current rows move with no user behind it.
struct TRefreshing {
  // Counts depth instead of setting a flag, so when one guard lives inside another the list
  // handlers stay quiet until the outermost is gone. The currentChanged and currentRowChanged
  // handlers test refreshing_ and skip SelectIo while it is above zero.
  explicit TRefreshing(int& depth) : depth_(depth) { ++depth_; }
  ~TRefreshing() { --depth_; }
  // A copy would count down twice for a single count up, so the guard can't be copied.
  TRefreshing(const TRefreshing&) = delete;
  TRefreshing& operator=(const TRefreshing&) = delete;
  int& depth_;
};

// The circuit picture: painted by the main window, clicked in grid units.
class TSchematicView : public QWidget {
 public:
  explicit TSchematicView(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("PaintBoxSchematic")); }
  // May stay unset: the widget then shows just its background, and clicks go nowhere.
  std::function<void(QPainter&)> Paint;
  std::function<void(QPoint)> Clicked;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xFF, 0xFB, 0xF0));
    if (Paint) Paint(p);
  }
  // Hands on the widget's own pixel position. The handler set in BuildWindow adds the picture's
  // origin and divides by the zoom to get grid units.
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && Clicked) Clicked(e->position().toPoint());
  }
};

// The I/O pictures are squares of this size, drawn here.
constexpr int kPictureSize = 22;

// The knob fills about half the body, at the top for on and at the bottom for off. For the single
// switch (a body 17 pixels high starting at y = 2) h is 8, so the knob is 7 high and starts at y =
// 3 when on and at y = 10 when off.
void DrawSwitchLever(QPainter& p, QRect r, bool on, QColor body) {
  p.setBrush(body);
  p.drawRect(r);
  p.setBrush(on ? QColor(0xF0, 0xF0, 0xF0) : QColor(0x90, 0x90, 0x90));
  const int h = r.height() / 2;
  p.drawRect(QRect(r.left() + 1, on ? r.top() + 1 : r.bottom() - h, r.width() - 2, h - 1));
}

// Draws the same figure eight whatever value the display has; lit changes just the segment colour.
// Leaves the pen black for the caller.
void DrawDigit(QPainter& p, QRect r, bool lit) {
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.setPen(Qt::black);
  p.drawRect(r);
  p.setPen(QPen(lit ? QColor(0xFF, 0x30, 0x30) : QColor(0x80, 0x20, 0x20), 2));
  const int x0 = r.left() + 3, x1 = r.right() - 3, y0 = r.top() + 3, y1 = r.center().y(), y2 = r.bottom() - 3;
  p.drawLine(x0, y0, x1, y0);
  p.drawLine(x0, y1, x1, y1);
  p.drawLine(x0, y2, x1, y2);
  p.drawLine(x0, y0, x0, y2);
  p.drawLine(x1, y0, x1, y2);
  p.setPen(Qt::black);
}

}  // namespace

// Gives the even number of the unlit picture; adding 1 gives the lit one. A result of -1 means the
// kind has no picture. The bus variants take the even numbers 20 to 30, a range DrawIoPicture
// tests for, so a new picture without a bus must stay outside it, as the push button does with 32.
int IoPictureIndex(uint8_t kind) {
  switch (kind) {
    case kindClock:
      return 0;
    case kindSwitch:
      return 2;
    case kindPushButton:
      return 32;
    case kindDip4:
      return 4;
    case kindDip4Bus:
      return 20;
    case kindDip8:
      return 6;
    case kindDip8Bus:
      return 22;
    case kindBitDisplay:
    case kindTestPoint:
      return 8;
    case kindLed4:
      return 10;
    case kindLed4Bus:
      return 24;
    case kindLed8:
      return 12;
    case kindLed8Bus:
      return 26;
    case kindHex1:
    case kindLegacyHexDisplay:
      return 14;
    case kindHex1Bus:
      return 28;
    case kindHex2:
      return 16;
    case kindHex2Bus:
      return 30;
    case kindVEX8:
      return 18;
    default:
      return -1;
  }
}

// Splits the number into a lit flag (odd) and an even base that picks the shape. Picture 21 is lit
// with base 20: four levers above a bus line. A negative number draws nothing, and the painter's
// state is restored at the end, so the caller's pen and brush survive.
void DrawIoPicture(QPainter& p, QRect r, int picture) {
  if (picture < 0) return;
  const bool lit = picture % 2 == 1;
  const int base = picture - (lit ? 1 : 0);
  // Bus pictures get shorter bodies in the cases below, which leaves the bottom rows of the square
  // free for the bus line drawn last.
  const bool bus = base >= 20 && base <= 30;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(Qt::black);
  const QColor on = lit ? QColor(0xFF, 0x30, 0x30) : QColor(0x70, 0x10, 0x10);
  switch (base) {
    case 0: {  // clock generator: a square wave in a box
      p.setBrush(lit ? QColor(0xFF, 0xFF, 0xC0) : QColor(0xE0, 0xE0, 0xE0));
      p.drawRect(r.adjusted(1, 3, -2, -4));
      p.setPen(QPen(lit ? Qt::blue : Qt::darkBlue, 2));
      const int y0 = r.top() + 7, y1 = r.bottom() - 7, x = r.left() + 4, w = 4;
      QPolygon wave;
      // Each pass adds one pulse of four points: up at the left edge, across, and down at the
      // right. The polyline itself joins one pulse to the next along the low level.
      for (int i = 0; i < 3; ++i)
        wave << QPoint(x + 2 * i * w, y1) << QPoint(x + 2 * i * w, y0) << QPoint(x + (2 * i + 1) * w, y0)
             << QPoint(x + (2 * i + 1) * w, y1);
      p.drawPolyline(wave);
      break;
    }
    case 2:  // switch
      DrawSwitchLever(p, r.adjusted(6, 2, -7, -3), lit, QColor(0x40, 0x40, 0x40));
      break;
    case 32:  // push button
      p.setBrush(QColor(0x50, 0x50, 0x50));
      p.drawRect(r.adjusted(2, 2, -3, -3));
      p.setBrush(lit ? QColor(0x30, 0x90, 0xFF) : QColor(0x20, 0x20, 0x20));
      p.drawEllipse(r.adjusted(6, 6, -7, -7));
      break;
    case 4:
    case 20:
    case 6:
    case 22: {  // dip switches: a row of levers
      const int n = base == 4 || base == 20 ? 4 : 8;
      // In a 22-pixel square, four levers get a pitch of 5 and a width of 4. Eight levers get a
      // pitch of 2, and std::max holds their width at 2 instead of letting it drop to 1.
      const int w = (r.width() - 2) / n;
      p.setBrush(QColor(0xC0, 0x20, 0x20));
      p.drawRect(r.adjusted(0, 3, -1, bus ? -8 : -4));
      // When lit, every second lever is up, so the picture shows a mixed setting and not one
      // block.
      for (int i = 0; i < n; ++i)
        DrawSwitchLever(p, QRect(r.left() + 1 + i * w, r.top() + 5, std::max(2, w - 1), bus ? 8 : 12),
                        lit && i % 2 == 0, QColor(0x30, 0x30, 0x30));
      break;
    }
    case 8:  // one-bit display: a lamp
      p.setBrush(on);
      p.drawEllipse(r.adjusted(4, 4, -5, -5));
      break;
    case 10:
    case 24:
    case 12:
    case 26: {  // LED arrays
      const int n = base == 10 || base == 24 ? 4 : 8;
      const int w = (r.width() - 2) / n;
      // The even lamps follow the lit state and the odd ones stay dark, so a lit array still reads
      // as separate lamps.
      for (int i = 0; i < n; ++i) {
        p.setBrush(i % 2 == 0 ? on : QColor(0x70, 0x10, 0x10));
        p.drawRect(QRect(r.left() + 1 + i * w, r.top() + 6, std::max(2, w - 1), bus ? 6 : 9));
      }
      break;
    }
    case 14:
    case 28:  // one hex digit
      DrawDigit(p, r.adjusted(5, 1, -6, bus ? -6 : -2), lit);
      break;
    case 16:
    case 30:  // two hex digits
      // Two digits, each 10 pixels wide, side by side from offsets 1 and 11; the bus form gives up
      // 4 more pixels of height for its line.
      DrawDigit(p, QRect(r.left() + 1, r.top() + 1, 10, r.height() - (bus ? 7 : 3)), lit);
      DrawDigit(p, QRect(r.left() + 11, r.top() + 1, 10, r.height() - (bus ? 7 : 3)), lit);
      break;
    case 18: {  // micro computer: a chip with pins
      p.setPen(QPen(Qt::darkGray, 1));
      for (int y = r.top() + 4; y < r.bottom() - 2; y += 3) {
        p.drawLine(r.left() + 1, y, r.left() + 4, y);
        p.drawLine(r.right() - 4, y, r.right() - 1, y);
      }
      p.setPen(Qt::black);
      p.setBrush(lit ? QColor(0x30, 0x60, 0xC0) : QColor(0x30, 0x30, 0x30));
      p.drawRect(r.adjusted(4, 2, -5, -3));
      break;
    }
    default:
      break;
  }
  if (bus) {
    // A bus symbol: a thick line with a stroke.
    p.setPen(QPen(lit ? Qt::blue : Qt::darkBlue, 3));
    p.drawLine(r.left() + 2, r.bottom() - 2, r.right() - 2, r.bottom() - 2);
  }
  p.restore();
}

namespace {

// The lists of the board page: the I/O list with the kinds' pictures and
// the pin list, both in the direction's colour when selected.
class TIoListDelegate : public QStyledItemDelegate {
 public:
  // The direction is asked for through a function at each paint, so the colour follows the
  // editor's current tab without the delegate being told of a change. The pins flag chooses
  // between the pin list and the I/O list.
  TIoListDelegate(QObject* parent, std::function<TIoSide()> tab, bool pins)
      : QStyledItemDelegate(parent), tab_(std::move(tab)), pins_(pins) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    const bool disabled = !(option.state & QStyle::State_Enabled);
    const QColor direction = tab_() == TIoSide::Inputs ? QColor(230, 255, 255) : QColor(255, 255, 230);
    const QRect r = option.rect;
    p->save();
    // ShowCurrentBinding disables the pin list when no single bit is selected. Its rows are then
    // drawn bold and in the direction's colour, which shows the signal as a whole being selected.
    const bool strong = selected || (pins_ && disabled);
    p->fillRect(r, strong ? direction : option.palette.color(QPalette::Button));
    // FillIoList stores the picture number, or -1, under Qt::UserRole. The pin list has no such
    // data, so it isn't asked.
    const int picture = pins_ ? -1 : index.data(Qt::UserRole).toInt();
    if (!pins_ && picture < 0) {
      // A kind without picture is only filled.
      p->restore();
      return;
    }
    if (!pins_)
      DrawIoPicture(*p, QRect(r.left() + 1, r.top() + 1, kPictureSize, kPictureSize), picture + (selected ? 1 : 0));
    QFont f = option.font;
    f.setBold(strong);
    p->setFont(f);
    p->setPen(option.palette.color(QPalette::Text));
    // In the I/O list the text starts after a square as wide as the row is high, which is where
    // the picture sits.
    const int left = pins_ ? 2 : 2 + r.height();
    p->drawText(r.adjusted(left, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                index.data(Qt::DisplayRole).toString());
    p->setPen(option.palette.color(QPalette::Shadow));
    p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p->restore();
  }
  // An I/O row is 25 pixels high: one pixel of space above, the 22-pixel picture, and room below
  // for the separator line that paint draws on the bottom row.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize s = QStyledItemDelegate::sizeHint(option, index);
    return pins_ ? s : QSize(s.width() + kPictureSize + 4, kPictureSize + 3);
  }

 private:
  std::function<TIoSide()> tab_;
  bool pins_;
};

}  // namespace

// Builds the window and restores its layout; it has no circuit yet. PaintCircuit and CircuitBounds
// have to be set and InitializeExpert has to succeed before the dialog is of use.
TFPGAExpertDialog::TFPGAExpertDialog(platform::THostServices& host, TSettings& settings, QWidget* parent)
    : QDialog(parent), host_(host), settings_(settings) {
  setObjectName(QStringLiteral("TestOnFPGAExpertDlg"));
  setWindowTitle(QStringLiteral(" *Test On FPGA *"));
  setWindowFlag(Qt::Tool);
  // Never more than the screen holds with the frame (a small or scaled
  // screen): the panels and the board picture give up room instead.
  setMinimumSize(QSize(700, 550).boundedTo(
      suite::AvailableAreaFor(QRect()).size().shrunkBy(suite::FrameMarginsOf(this)).expandedTo(QSize(1, 1))));
  // Opened first with room for the device panels side by side and the
  // board below them; a smaller screen fits it (to the minimum at least).
  resize(980, 720);
  // Has to come before the settings are applied, because the splitters used below are created in
  // it.
  BuildWindow();
  // Where the user left it, inside the screen.
  suite::RestoreFormBoundsPos(this, settings_.ExpFPGADlg_Left, settings_.ExpFPGADlg_Top, settings_.ExpFPGADlg_Width,
                              settings_.ExpFPGADlg_Height, suite::TFormPosition::Designed);
  KeepInsideScreen(this);
  QSplitter* messages = export_->SplitterMessage();
  // A saved message height counts only above 80; otherwise 130 is taken. With a window 720 high
  // and no usable saved value, the upper pane gets 720 - 120 - 130 = 470.
  const int messageHeight = settings_.ExpFPGADlg_MessHeight > 80 ? settings_.ExpFPGADlg_MessHeight : 130;
  messages->setSizes({std::max(height() - 120 - messageHeight, 100), messageHeight});
  // The list side takes what its captions need (its "Select..." line whole).
  const int ioNeeded = std::max(150, split_->widget(0)->sizeHint().width());
  // A setting of -1 means no width was saved. In a window 980 wide the choice is then min(300,
  // 326) = 300, or more if the captions need it. The floor of 150 matches the minimum width
  // BuildWindow gives the list side.
  const int ioWidth = settings_.ExpFPGADlg_HorzSplit != -1 ? std::max(150, settings_.ExpFPGADlg_HorzSplit)
                                                           : std::max(ioNeeded, std::min(300, width() / 3));
  split_->setSizes({ioWidth, std::max(200, width() - ioWidth)});
  // No saved height: the panels take what they need and the board the rest.
  boardImageHeight_ = settings_.ExpFPGADlg_VertSplit > 0 ? settings_.ExpFPGADlg_VertSplit : -1;
}

// Writes the layout back to the settings whenever the window is hidden, whichever way it was
// closed. A pane of size zero is not stored, so the earlier value stays.
void TFPGAExpertDialog::hideEvent(QHideEvent* e) {
  suite::GetFormBounds(this, settings_.ExpFPGADlg_Left, settings_.ExpFPGADlg_Top, settings_.ExpFPGADlg_Width,
                       settings_.ExpFPGADlg_Height);
  const QList<int> messages = export_->SplitterMessage()->sizes();
  if (messages.size() == 2 && messages[1] > 0) settings_.ExpFPGADlg_MessHeight = messages[1];
  const QList<int> sides = split_->sizes();
  if (sides.size() == 2 && sides[0] > 0) settings_.ExpFPGADlg_HorzSplit = sides[0];
  // Only a frame with a board has a picture height worth keeping; without one, the last known
  // height, or -1 for none, is written.
  if (frame_ && frame_->Board() && frame_->BoardImageHeight() > 0) boardImageHeight_ = frame_->BoardImageHeight();
  settings_.ExpFPGADlg_VertSplit = boardImageHeight_;
  QDialog::hideEvent(e);
}

TFPGAExpertDialog::~TFPGAExpertDialog() = default;

// The cast holds because BuildWindow gives export_ a TVHDLBoardExport. Building the frame with
// another model would make each use of this reference undefined.
TVHDLBoardExport& TFPGAExpertDialog::Model() const { return static_cast<TVHDLBoardExport&>(export_->Model()); }

// Creates the widgets of both pages and connects them. The handlers look up the editor, frame and
// database when they run, since these come later and the editor and frame change with the board.
void TFPGAExpertDialog::BuildWindow() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout();
  top->addWidget(new QLabel(QStringLiteral("FPGA Board / Brand:"), this), 0, 0);
  boardCombo_ = new QComboBox(this);
  boardCombo_->setObjectName(QStringLiteral("ComboBoxFPGABoard"));
  boardCombo_->setToolTip(QStringLiteral("Select a FPGA Board"));
  // The rows follow the order of FPGABoardChoices and not the board index, so a row must be mapped
  // through that array to get a board. Row 0 counts as no board in UpdateControls.
  for (uint8_t index : FPGABoardChoices) boardCombo_->addItem(Q(std::string(FPGABoards[index].Title)), index);
  top->addWidget(boardCombo_, 0, 1, 1, 2);
  top->addWidget(new QLabel(QStringLiteral("Molvo Project Folder:"), this), 1, 0);
  projectPath_ = new QLineEdit(this);
  projectPath_->setReadOnly(true);
  top->addWidget(projectPath_, 1, 1);
  top->addWidget(new QLabel(QStringLiteral("FPGA Project Subfolder:"), this), 2, 0);
  subFolder_ = new QLineEdit(this);
  subFolder_->setObjectName(QStringLiteral("Edit_FPGASubFolder"));
  subFolder_->setReadOnly(true);
  top->addWidget(subFolder_, 2, 1);
  openFolder_ = new QToolButton(this);
  openFolder_->setObjectName(QStringLiteral("BtnOpenFolder"));
  openFolder_->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  top->addWidget(openFolder_, 1, 2, 2, 1);
  for (QLineEdit* e : {projectPath_, subFolder_})
    e->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; }"));
  layout->addLayout(top);

  // The page order matters: index 0 is the assignment page and index 1 the project files, and
  // these numbers are used directly by SelectBoardItem, UpdateControls and ButtonGenerateClick.
  pages_ = new QTabWidget(this);
  pages_->setObjectName(QStringLiteral("PageControl"));
  pages_->setTabPosition(QTabWidget::South);
  boardPage_ = new QWidget(pages_);
  auto* boardLayout = new QHBoxLayout(boardPage_);
  boardLayout->setContentsMargins(2, 2, 2, 2);
  auto* split = new QSplitter(Qt::Horizontal, boardPage_);
  split_ = split;
  split->setChildrenCollapsible(false);
  boardLayout->addWidget(split);
  auto* left = new QWidget(split);
  left->setMinimumWidth(150);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  ioTabs_ = new QTabBar(left);
  ioTabs_->setObjectName(QStringLiteral("TabControlInOuts"));
  ioTabs_->addTab(QStringLiteral("Inputs"));
  ioTabs_->addTab(QStringLiteral("Outputs"));
  leftLayout->addWidget(ioTabs_);
  auto* lists = new QHBoxLayout();
  ioList_ = new QListWidget(left);
  ioList_->setObjectName(QStringLiteral("ListBoxInputOutput"));
  // Until an editor exists the lists are drawn in the colour of the inputs.
  const auto tab = [this] { return editor_ ? editor_->Selection().Tab : TIoSide::Inputs; };
  ioList_->setItemDelegate(new TIoListDelegate(ioList_, tab, false));
  ioList_->setUniformItemSizes(true);
  lists->addWidget(ioList_, 3);
  pinPanel_ = new QWidget(left);
  auto* pinLayout = new QVBoxLayout(pinPanel_);
  pinLayout->setContentsMargins(0, 0, 0, 0);
  pinLayout->addWidget(new QLabel(QStringLiteral(" Pin:"), pinPanel_));
  pinList_ = new QListWidget(pinPanel_);
  pinList_->setObjectName(QStringLiteral("ListBoxPinNum"));
  pinList_->setItemDelegate(new TIoListDelegate(pinList_, tab, true));
  pinList_->setMaximumWidth(48);
  pinLayout->addWidget(pinList_);
  lists->addWidget(pinPanel_);
  leftLayout->addLayout(lists, 2);
  schematicArea_ = new QScrollArea(left);
  schematicArea_->setObjectName(QStringLiteral("ScrollBoxSchematic"));
  auto* view = new TSchematicView(schematicArea_);
  schematic_ = view;
  schematicArea_->setWidget(schematic_);
  leftLayout->addWidget(schematicArea_, 3);
  auto* zoom = new QHBoxLayout();
  auto* selectHint = new QLabel(QStringLiteral(" Select an Input/Output Element..."), left);
  selectHint->setObjectName(QStringLiteral("LabelSelectElement"));
  // A narrow list side (the window at its smallest) wraps it rather than cutting it.
  selectHint->setWordWrap(true);
  zoom->addWidget(selectHint, 1);
  zoomIn_ = new QToolButton(left);
  zoomIn_->setText(QStringLiteral("+"));
  zoomIn_->setToolTip(QStringLiteral("Zoom IN"));
  zoomOut_ = new QToolButton(left);
  zoomOut_->setText(QStringLiteral("-"));
  zoomOut_->setToolTip(QStringLiteral("Zoom Out"));
  zoom->addWidget(zoomIn_);
  zoom->addWidget(zoomOut_);
  leftLayout->addLayout(zoom);
  frameHost_ = new QWidget(split);
  // A layout constructed with a widget installs itself there, so no pointer is kept.
  // SelectBoardItem puts each new board frame into it.
  new QVBoxLayout(frameHost_);
  frameHost_->layout()->setContentsMargins(0, 0, 0, 0);
  // The list side must be pane 0: the constructor asks widget(0) for its needed width, and
  // hideEvent saves the first size as its width.
  split->addWidget(left);
  split->addWidget(frameHost_);
  split->setStretchFactor(1, 2);
  pages_->addTab(boardPage_, QStringLiteral("Board Assignments"));
  // The frame takes ownership of the export model; from here on Model() reaches it through
  // export_.
  export_ = new TExportVHDLFrame(std::make_unique<TVHDLBoardExport>(host_), pages_);
  pages_->addTab(export_, QStringLiteral("Project Files"));
  layout->addWidget(pages_, 1);

  auto* bottom = new QHBoxLayout();
  summaryButton_ = new QPushButton(QStringLiteral("Assignment Summary"), this);
  generate_ = new QPushButton(QStringLiteral("Generate Project"), this);
  generate_->setDefault(true);
  test_ = new QPushButton(QStringLiteral("Test On FPGA"), this);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  help->setEnabled(false);
  bottom->addWidget(summaryButton_);
  bottom->addStretch(1);
  for (QPushButton* b : {generate_, test_, close_, help}) bottom->addWidget(b);
  layout->addLayout(bottom);
  auto* status = new QStatusBar(this);
  layout->addWidget(status);

  // The activated signal comes only from the user's choice, not from setCurrentIndex, so code that
  // moves the combo box doesn't start a second board change.
  connect(boardCombo_, &QComboBox::activated, this, [this](int item) { SelectBoardItem(item); });
  connect(openFolder_, &QToolButton::clicked, this, [this] { BtnOpenFolderClick(); });
  // A click beside the tabs reports -1, hence the range test. The comparison with the editor's tab
  // lets only the first of tabBarClicked and currentChanged do the work, whichever arrives first.
  connect(ioTabs_, &QTabBar::tabBarClicked, this, [this](int tab) {
    if (editor_ && tab >= 0 && IoSideFromTab(tab) != editor_->Selection().Tab)
      SelectIo(IoSideFromTab(tab), TFPGABindingEditor::kRemembered, TFPGABindingEditor::kRemembered);
  });
  // Clicking the row that is already current changes no row, so currentRowChanged stays silent;
  // this handler still selects it and scrolls the picture back to its marker.
  connect(ioList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    SelectIo(IoSideFromTab(ioTabs_->currentIndex()), ioList_->row(item), TFPGABindingEditor::kRemembered);
  });
  connect(pinList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (editor_) SelectIo(editor_->Selection().Tab, editor_->Selection().Item, pinList_->row(item));
  });
  // The keys move the current row (and the tab) without a click: the
  // binding panel and the board picture follow it all the same.
  connect(ioTabs_, &QTabBar::currentChanged, this, [this](int tab) {
    if (!refreshing_ && editor_ && tab >= 0 && IoSideFromTab(tab) != editor_->Selection().Tab)
      SelectIo(IoSideFromTab(tab), TFPGABindingEditor::kRemembered, TFPGABindingEditor::kRemembered);
  });
  // The row is -1 while the list is being emptied, and refreshing_ is above zero while the expert
  // itself moves the row. Without these tests a refill would call SelectIo in its own middle.
  connect(ioList_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!refreshing_ && editor_ && row >= 0 && row != editor_->Selection().Item)
      SelectIo(editor_->Selection().Tab, row, TFPGABindingEditor::kRemembered);
  });
  connect(pinList_, &QListWidget::currentRowChanged, this, [this](int bit) {
    if (!refreshing_ && editor_ && bit >= 0 && bit != editor_->Selection().Bit)
      SelectIo(editor_->Selection().Tab, editor_->Selection().Item, bit);
  });
  connect(zoomIn_, &QToolButton::clicked, this, [this] { SetZoom(zoom_ + 1); });
  connect(zoomOut_, &QToolButton::clicked, this, [this] { SetZoom(zoom_ - 1); });
  connect(summaryButton_, &QPushButton::clicked, this, [this] { ButtonSummaryClick(); });
  connect(generate_, &QPushButton::clicked, this, [this] { ButtonGenerateClick(); });
  connect(test_, &QPushButton::clicked, this, [this] { ButtonTestOnFPGAClick(); });
  // Goes through reject, as closing the window does, so the question about modified bindings is
  // asked here too.
  connect(close_, &QPushButton::clicked, this, [this] { reject(); });
  // Turning a page changes what the generate button means and which controls work, and
  // UpdateControls reads the current page to decide that.
  connect(pages_, &QTabWidget::currentChanged, this, [this] { UpdateControls(); });

  // Shows the circuit's bounds with 5 grid units around them, cut off at zero. At zoom 2 a left
  // bound of 20 gives the pixel 30, and a left bound of 3 gives 0. ExtentOrigin and
  // LayoutSchematic use the same margin, and the three must agree or the marker and the clicks
  // shift against the picture.
  view->Paint = [this](QPainter& p) {
    if (!db_ || !CircuitBounds || !PaintCircuit) return;
    const TGridRect u = CircuitBounds();
    const TPixelRect r{std::max(0, (u.Left - 5) * zoom_), std::max(0, (u.Top - 5) * zoom_), (u.Right + 5) * zoom_,
                       (u.Bottom + 5) * zoom_};
    PaintCircuit(p, zoom_, r);
    const QRect marker = MarkerPixels();
    if (!marker.isNull()) {
      p.setPen(Qt::red);
      p.setBrush(Qt::NoBrush);
      // Draws rectangles growing outward and inward from the marker, which makes a frame that
      // thickens with the zoom: at zoom 2, j runs from 0 to 4 and the band is 9 pixels wide.
      for (int j = 0; j < 2 * zoom_ + 1; ++j) p.drawRect(marker.adjusted(-j, -j, j, j));
    }
  };
  // Reverses the mapping used for painting. At zoom 2 with a left bound of 20 the origin is 30, so
  // a click at x = 10 becomes (10 + 30) / 2 = 20, the left edge of the circuit.
  view->Clicked = [this](QPoint p) {
    if (!CircuitBounds) return;
    const TGridRect u = CircuitBounds();
    const int left = std::max(0, (u.Left - 5) * zoom_), top = std::max(0, (u.Top - 5) * zoom_);
    ClickSchematic({(p.x() + left) / zoom_, (p.y() + top) / zoom_});
  };
}

// Ties the dialog to a circuit and shows its stored board. The database is kept by pointer and
// must outlive the dialog. On an exception the message is shown and false returned, and the dialog
// should then not be run.
bool TFPGAExpertDialog::InitializeExpert(TCircuitDatabase& db, const std::string& path,
                                         const std::string& converterPath) {
  try {
    db_ = &db;
    const fs::path file(path);
    // For "/lab/adder.cir" the folder is "/lab", the file "adder.cir" and the name "adder".
    circuitFolder_ = file.parent_path().string();
    circuitFile_ = file.filename().string();
    circuitName_ = file.stem().string();
    setWindowTitle(QStringLiteral("Test On FPGA (Project: \"%1\")").arg(Q(circuitFile_)));
    projectPath_->setText(Q(" " + circuitFolder_));
    projectPath_->setToolTip(projectPath_->text());
    subFolder_->clear();
    openFolder_->setEnabled(false);
    TVHDLBoardExport& model = Model();
    model.SetConverterPath(converterPath.empty() ? TVHDLExchangeExport::DefaultConverterPath(
                                                       QCoreApplication::applicationDirPath().toStdString())
                                                 : converterPath);
    // Must come before SelectBoardItem, which reads the model's net and opens the binding editor
    // on it.
    model.InitConversion(db, {.CopyPinItems = true,
                              .BoardMode = true,
                              .ProjectFolder = circuitFolder_ + "/",
                              .CircuitFileName = circuitFile_,
                              .CircuitName = circuitName_,
                              .VHDLFolder = ""});
    // A stored board that isn't among the choices falls back to row 0.
    int item = 0;
    for (size_t i = 0; i < FPGABoardChoices.size(); ++i)
      if (FPGABoardChoices[i] == db.FPGABoard) item = static_cast<int>(i);
    boardCombo_->setCurrentIndex(item);
    // Setting the index doesn't emit activated, so the board has to be selected by an explicit
    // call.
    SelectBoardItem(item);
    LayoutSchematic();
    return true;
  } catch (const std::exception& e) {
    host_.ShowException(platform::WithTrace(TraceText(TTraceSite::TestOnFPGAExpertDlgInitializeExpert), e.what()));
    return false;
  }
}

// Replaces the board frame and the binding editor together, then fills the lists from the new
// pair. Choosing the row already shown only returns to the assignment page and leaves bindings,
// lock and generated state alone.
void TFPGAExpertDialog::SelectBoardItem(int item) {
  pages_->setCurrentIndex(0);
  if (item < 0 || item >= static_cast<int>(FPGABoardChoices.size())) return;
  if (boardCombo_->currentIndex() != item) boardCombo_->setCurrentIndex(item);
  if (item == shownItem_) return;
  shownItem_ = item;
  // editor_ is reassigned below, so the fact that the old one was modified is kept in a flag that
  // AskToKeepChanges reads later.
  if (editor_ && editor_->Modified()) bindingsModified_ = true;
  // The picture height has to be read before the old frame is deleted; the new frame gets it
  // further down, so the user's split survives a change of board.
  if (frame_ && frame_->Board() && frame_->BoardImageHeight() > 0) boardImageHeight_ = frame_->BoardImageHeight();
  // Null on the first call, which delete accepts. Later, deleting the widget also takes it out of
  // the host's layout.
  delete frame_;
  const uint8_t boardIndex = FPGABoardChoices[static_cast<size_t>(item)];
  const TBoardTables* tables = BoardTablesOf(boardIndex);
  frame_ = new TFPGABoardFrame(tables, frameHost_);
  frameHost_->layout()->addWidget(frame_);
  frame_->show();
  // The folder is named now but made only when the project is generated.
  const std::string folder = Model().SetVHDLSubFolder(std::string(FPGABoards[boardIndex].Identifier));
  if (!folder.empty()) {
    subFolder_->setText(Q(" " + folder));
    subFolder_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; }"));
    // The error code form reports a failed lookup as "not a directory" instead of throwing.
    std::error_code ec;
    openFolder_->setEnabled(fs::is_directory(folder, ec));
    openFolder_->setToolTip(QStringLiteral("Open FPGA Project subfolder \"%1\"").arg(Q(folder)));
  } else {
    subFolder_->setText(QStringLiteral("---> No valid path! Please select a board!"));
    subFolder_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; color: red; }"));
    openFolder_->setEnabled(false);
    openFolder_->setToolTip(QString());
  }
  subFolder_->setStatusTip(subFolder_->text());
  // The callbacks belong to the frame object, so each new frame needs them set again.
  frame_->OnAssignmentChange = [this](TBoardControl control, int32_t extra, int32_t index, TDeviceGroup group) {
    AssignmentChanged(control, extra, index, group);
  };
  frame_->OnCommand = [this](TFrameCommand command) { Command(command); };
  frame_->OnQueryResource = [this](const TResourceQuery& query, bool& isCurrent) {
    return editor_ && editor_->IsFree(query, &isCurrent);
  };
  frame_->SetBoardImageHeight(boardImageHeight_);
  // When the frame asks for a board, the choice list above is opened for the user.
  frame_->OnSelectBoard = [this] {
    boardCombo_->setFocus();
    boardCombo_->showPopup();
  };
  editor_ = Model().EditBindings(tables);
  ioTabs_->setCurrentIndex(0);
  // A circuit without inputs starts with no item selected (-1).
  editor_->Select(TIoSide::Inputs, Model().GetNet().Inputs.empty() ? -1 : 0, TFPGABindingEditor::kRemembered,
                  TSelectionOrigin::Expert);
  // A new board starts unlocked, and a project generated for the previous one no longer counts, so
  // Test On FPGA stays off until the next generation.
  locked_ = false;
  generated_ = false;
  frame_->EnableBoardArea(true);
  // The list must be filled before ShowCurrentBinding, which sets the current row in it.
  FillIoList();
  ShowCurrentBinding();
  UpdateControls();
  // An open summary still shows lists built from the previous editor; this rebuilds them if the
  // new frame has a board.
  if (summary_) ButtonSummaryClick();
}

// Rebuilds the I/O list from the editor's current tab, moving the tab bar to match. It sets no
// current row; ShowCurrentBinding does that afterwards.
void TFPGAExpertDialog::FillIoList() {
  const TRefreshing quiet(refreshing_);
  ioList_->clear();
  if (!editor_) return;
  const TIoSide tab = editor_->Selection().Tab;
  if (ioTabs_->currentIndex() != IoSideTab(tab)) ioTabs_->setCurrentIndex(IoSideTab(tab));
  for (const auto& item : editor_->Items(tab)) {
    // For this kind the entry stands for the component's clock, so the caption says so instead of
    // giving the bare name.
    const bool micro = item->Component && item->Component->Kind == kindVEX8;
    auto* entry = new QListWidgetItem(micro ? QStringLiteral("Clock of (\"%1\")").arg(Q(item->Name)) : Q(item->Name));
    // An entry without a component gets -1, which the delegate paints as an empty filled row.
    entry->setData(Qt::UserRole, item->Component ? IoPictureIndex(item->Component->Kind) : -1);
    ioList_->addItem(entry);
  }
}

// User selections from the lists, the tabs, the schematic and the summary all come through here. A
// locked board ignores them. The editor decides on the final selection, and the widgets are then
// brought in line with what it holds, not with the arguments.
void TFPGAExpertDialog::SelectIo(TIoSide tab, int item, int bit) {
  if (!editor_ || locked_) return;
  // Has to be copied before Select, because Selection() reports the new tab afterwards. The list
  // is refilled only when the tab or the number of items differs; otherwise moving its row is
  // enough.
  const TIoSide oldTab = editor_->Selection().Tab;
  editor_->Select(tab, item, bit, TSelectionOrigin::User);
  if (editor_->Selection().Tab != oldTab || ioList_->count() != static_cast<int>(editor_->Items(tab).size()))
    FillIoList();
  CentreMarker();
  ShowCurrentBinding();
  AfterBindingChange();
  UpdateControls();
}

// Looks for an I/O component at grid point g, edges included. Inputs are searched before outputs
// and the first hit wins. A click that hits none passes item -1 and keeps the tab.
void TFPGAExpertDialog::ClickSchematic(QPoint g) {
  if (!editor_ || locked_) return;
  for (TIoSide tab : {TIoSide::Inputs, TIoSide::Outputs}) {
    const auto& items = editor_->Items(tab);
    for (size_t i = 0; i < items.size(); ++i) {
      const TDigitComp* c = items[i]->Component;
      if (c && g.x() >= c->Bounds.Left && g.x() <= c->Bounds.Right && g.y() >= c->Bounds.Top &&
          g.y() <= c->Bounds.Bottom) {
        SelectIo(tab, static_cast<int>(i), TFPGABindingEditor::kRemembered);
        return;
      }
    }
  }
  SelectIo(editor_->Selection().Tab, -1, TFPGABindingEditor::kRemembered);
}

// Brings the list row, pin list, board frame and marker in line with the editor's selection. It
// changes no binding, so it can be called after a refused change to undo what the controls show.
void TFPGAExpertDialog::ShowCurrentBinding() {
  if (!editor_) return;
  const TRefreshing quiet(refreshing_);
  const TIoSelection& s = editor_->Selection();
  if (ioList_->currentRow() != s.Item) ioList_->setCurrentRow(s.Item);
  TInOutInfoItem* item = editor_->CurrentItem();
  pinList_->clear();
  // Pins are offered only for signals of two or more bits. For a width of 4 the rows read 0 to 3,
  // so a row number is the bit number.
  pinPanel_->setVisible(item && item->Width >= 2);
  if (item && item->Width >= 2) {
    for (int b = 0; b < item->Width; ++b) pinList_->addItem(QStringLiteral(" %1").arg(b));
    pinList_->setCurrentRow(s.Bit);
    // With no single bit selected (-1) the pin list is disabled, which the delegate draws as the
    // whole signal selected.
    pinList_->setEnabled(s.Bit >= 0);
  }
  if (frame_) frame_->ShowBinding(*editor_);
  schematic_->update();
}

// Takes a choice made in the board frame to the editor. Only an accepted change makes the
// generated project out of date and refreshes the summary.
void TFPGAExpertDialog::AssignmentChanged(TBoardControl control, int32_t extra, int32_t index, TDeviceGroup group) {
  if (!editor_ || locked_) return;
  if (editor_->Change(control, extra, index, group)) {
    generated_ = false;
    AfterBindingChange();
  }
  // A refused choice shows the binding as it is again.
  ShowCurrentBinding();
  UpdateControls();
}

// Handles the frame's lock, undo and redo. The lock can be switched at any time an editor exists,
// while undo and redo do nothing when locked.
void TFPGAExpertDialog::Command(TFrameCommand command) {
  if (!editor_) return;
  switch (command) {
    case TFrameCommand::ToggleLock:
      locked_ = !locked_;
      frame_->EnableBoardArea(!locked_);
      break;
    case TFrameCommand::Undo:
    case TFrameCommand::Redo:
      if (locked_) return;
      command == TFrameCommand::Undo ? editor_->Undo() : editor_->Redo();
      generated_ = false;
      // Refilling puts the tab bar and the list on whatever tab the editor holds after the step,
      // before the binding is shown.
      FillIoList();
      ShowCurrentBinding();
      AfterBindingChange();
      break;
  }
  UpdateControls();
}

// The summary keeps pointers to these two vectors, so it must be refreshed as soon as they are
// rebuilt. The callers have already checked editor_.
void TFPGAExpertDialog::AfterBindingChange() {
  if (summary_) {
    editor_->BuildReportLists(reportCircuit_, reportBoard_);
    summary_->RefreshLists(&reportCircuit_, &reportBoard_);
  }
}

// Works out which controls are usable from the page, the board, and the locked, generating and
// generated flags. It must be called after any of these changes, since the controls don't follow
// the flags by themselves.
void TFPGAExpertDialog::UpdateControls() {
  const bool board = boardCombo_->currentIndex() > 0 && frame_ && frame_->Board();
  const bool boardPage = pages_->currentIndex() == 0;
  if (boardPage) {
    boardCombo_->setEnabled(!generating_);
    zoomIn_->setEnabled(zoom_ < 5);
    zoomOut_->setEnabled(zoom_ > 1);
    if (frame_ && frame_->Board())
      frame_->SetUndoRedoEnabled(editor_ && editor_->CanUndo() && !locked_, editor_ && editor_->CanRedo() && !locked_);
    summaryButton_->setEnabled(board);
    ioList_->setEnabled(board && !locked_);
    ioTabs_->setEnabled(board && !locked_);
    schematic_->setEnabled(board && !locked_);
    generate_->setText(QStringLiteral("Generate Project"));
    generate_->setStatusTip(QStringLiteral("Generate All VHDL Code and CAD-Specific Project Files"));
    // Once a project is generated the button stays off until a binding or the board changes,
    // because both clear generated_.
    generate_->setEnabled(board && !generating_ && !generated_);
  } else {
    // The summary belongs to the assignment page, so turning to the project files closes it.
    if (summary_) summary_->close();
    boardCombo_->setEnabled(false);
    zoomIn_->setEnabled(false);
    zoomOut_->setEnabled(false);
    if (frame_ && frame_->Board()) frame_->SetUndoRedoEnabled(false, false);
    summaryButton_->setEnabled(false);
    ioList_->setEnabled(false);
    schematic_->setEnabled(false);
    generate_->setText(QStringLiteral("Modify Assignment"));
    generate_->setStatusTip(QStringLiteral("Return to the Input/Output Board Assignment Page"));
    // On this page the button leads back to the assignments, so it stays off while a conversion is
    // running.
    generate_->setEnabled(board && !generating_);
  }
  // Needs a finished project for the bindings as they are now, and no conversion under way.
  test_->setEnabled(board && generated_ && !generating_);
  // The project page opens by its tab only once the project exists.
  pages_->setTabEnabled(1, (board && !generating_ && generated_) || !boardPage);
  if (frame_ && frame_->Board()) frame_->SetLockState(locked_);
}

// Limits the zoom to 1 to 5 and does nothing when it stays the same.
void TFPGAExpertDialog::SetZoom(int zoom) {
  zoom = std::clamp(zoom, 1, 5);
  if (zoom == zoom_) return;
  // The circuit point in the middle stays there, or the marker comes to it.
  const QPoint middle(schematicArea_->horizontalScrollBar()->value() + schematicArea_->viewport()->width() / 2,
                      schematicArea_->verticalScrollBar()->value() + schematicArea_->viewport()->height() / 2);
  // Origin and grid point have to be worked out with the old zoom, before zoom_ changes. With a
  // left bound of 20 and the middle at pixel 90, zoom 2 gives (90 + 30) / 2 = 60; at zoom 3 the
  // origin is 45, so the view is centred on 60 * 3 - 45 = 135.
  const QPoint origin = ExtentOrigin();
  const QPoint grid((middle.x() + origin.x()) / zoom_, (middle.y() + origin.y()) / zoom_);
  zoom_ = zoom;
  // The picture must get its new size before scrolling, or the scroll bars would cut the target
  // off at the old range.
  LayoutSchematic();
  if (!CentreMarker()) {
    const QPoint o = ExtentOrigin();
    ScrollSchematicTo({grid.x() * zoom_ - o.x(), grid.y() * zoom_ - o.y()});
  }
  UpdateControls();
}

// The pixel of the zoomed circuit that lies at the widget's top left corner. Subtract it to go
// from circuit to widget pixels and add it to go back.
QPoint TFPGAExpertDialog::ExtentOrigin() const {
  if (!CircuitBounds) return {0, 0};
  const TGridRect u = CircuitBounds();
  return {std::max(0, (u.Left - 5) * zoom_), std::max(0, (u.Top - 5) * zoom_)};
}

// The selected component's frame in widget pixels, 2 grid units wider on each side. At zoom 2,
// with bounds from 20 to 26 and origin 30, x is 18 * 2 - 30 = 6 and the width (6 + 4) * 2 = 20. A
// null rectangle means there is nothing to mark, and callers test for that.
QRect TFPGAExpertDialog::MarkerPixels() const {
  TInOutInfoItem* item = editor_ ? editor_->CurrentItem() : nullptr;
  if (!item || !item->Component) return {};
  const TGridRect& b = item->Component->Bounds;
  const QPoint o = ExtentOrigin();
  return {(b.Left - 2) * zoom_ - o.x(), (b.Top - 2) * zoom_ - o.y(), (b.Right - b.Left + 4) * zoom_,
          (b.Bottom - b.Top + 4) * zoom_};
}

void TFPGAExpertDialog::ScrollSchematicTo(QPoint centre) {
  // QScrollBar keeps the value inside its range.
  schematicArea_->horizontalScrollBar()->setValue(centre.x() - schematicArea_->viewport()->width() / 2);
  schematicArea_->verticalScrollBar()->setValue(centre.y() - schematicArea_->viewport()->height() / 2);
}

// Returns false when nothing is marked, which lets SetZoom keep the middle of the view instead.
bool TFPGAExpertDialog::CentreMarker() {
  const QRect marker = MarkerPixels();
  if (marker.isNull()) return false;
  ScrollSchematicTo(marker.center());
  return true;
}

// Sizes the picture to the bounds plus margins, so it must run again after each change of zoom. At
// zoom 2, bounds from 20 to 40 give (40 - 15 + 5) * 2 = 60 pixels, while bounds from 3 to 40 give
// 90 because the left margin stops at zero. At least 10 pixels remain for a tiny circuit.
void TFPGAExpertDialog::LayoutSchematic() {
  if (!CircuitBounds) return;
  const TGridRect u = CircuitBounds();
  schematic_->resize(std::max(10, (u.Right - std::max(0, u.Left - 5) + 5) * zoom_),
                     std::max(10, (u.Bottom - std::max(0, u.Top - 5) + 5) * zoom_));
  schematic_->update();
}

// One button with two tasks, chosen by the page: on the project files it returns to the
// assignments and unlocks them, on the assignment page it starts the conversion. The conversion
// then goes on after this method returns.
void TFPGAExpertDialog::ButtonGenerateClick() {
  if (pages_->currentIndex() == 1) {
    // Modify Assignment.
    pages_->setCurrentIndex(0);
    // The page change has already run UpdateControls, but with the lock still on; hence the second
    // call after unlocking. generated_ is untouched, so the project can still be launched until a
    // binding changes.
    locked_ = false;
    if (frame_) frame_->EnableBoardArea(true);
    UpdateControls();
    return;
  }
  if (!frame_ || !frame_->Board() || generating_) return;
  try {
    TVHDLBoardExport& model = Model();
    // The first run uses the netlist that InitializeExpert prepared; later runs need a new one.
    if (conversionStarted_) {
      // A new conversion starts from a fresh netlist that keeps the bindings being edited.
      model.InitConversionKeepingBindings(*db_, {.CopyPinItems = true,
                                                 .BoardMode = true,
                                                 .ProjectFolder = circuitFolder_ + "/",
                                                 .CircuitFileName = circuitFile_,
                                                 .CircuitName = circuitName_,
                                                 .VHDLFolder = ""});
    }
    conversionStarted_ = true;
    model.SetBoard(frame_->Board());
    const auto header = GetHeaderComment(*frame_->Board());
    model.SetBoardHeaderLines(header[0], header[1], header[2]);
    const std::string folder = model.SetVHDLSubFolder(std::string(FPGABoards[frame_->BoardIndex()].Identifier));
    std::error_code ec;
    // Success is judged by the folder being there and not by the return value, since
    // create_directories also returns false for a folder that already exists. A failure returns
    // before generating_ is set, so the user can go on working.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
      host_.MessageBox("Unable to create the FPGA project folder\r\n\"" + folder + "\"!", "Error",
                       platform::MB_OK | platform::MB_ICONERROR);
      return;
    }
    openFolder_->setEnabled(true);
    // These flags are set before the page is turned, because the page change runs UpdateControls
    // at once and that reads them.
    generating_ = true;
    locked_ = true;
    frame_->EnableBoardArea(false);
    // UpdateControls keeps this tab off until a project is generated, so it is enabled here by
    // hand; afterwards it stays on because the page is showing.
    pages_->setTabEnabled(1, true);
    pages_->setCurrentIndex(1);
    UpdateControls();
    // The conversion runs on the frame's timer; the launch dialog follows its end.
    model.SetOnBoardConversionEnded([this](TVHDLBoardExport&, bool b) {
      launch_.BackupsMade = b;
      // ConversionEnded opens the launch dialog, which can run an event loop of its own. Posting
      // it to the event loop lets the model's callback return first.
      QTimer::singleShot(0, this, [this] { ConversionEnded(launch_.BackupsMade); });
    });
    export_->StartConversion();
    // This timer looks after a failed run: it ends the generating state so the controls work
    // again. After a success it only stops, and ConversionEnded does the rest.
    auto* poll = new QTimer(this);
    poll->setInterval(20);
    connect(poll, &QTimer::timeout, this, [this, poll] {
      if (!Model().IsFinished()) return;
      poll->stop();
      // The timer is still emitting its signal here, so it may only be deleted later.
      poll->deleteLater();
      if (!Model().HasSucceeded()) {
        // The user may change the bindings and try again.
        generating_ = false;
        UpdateControls();
      }
    });
    poll->start();
  } catch (const std::exception& e) {
    host_.ShowException(platform::WithTrace(TraceText(TTraceSite::TestOnFPGAExpertDlgButtonGenerateClick), e.what()));
  }
}

// Collects what the launch dialog needs, marks the project as generated and opens that dialog.
void TFPGAExpertDialog::ConversionEnded(bool backupsMade) {
  // When the generating state has already ended there is nothing to finish, so a repeated call
  // doesn't open the dialog again.
  if (!generating_) return;
  generating_ = false;
  const TVHDLBoardExport& model = Model();
  launch_.BackupsMade = backupsMade;
  launch_.BoardTitle = boardCombo_->currentText().toStdString();
  launch_.ProjectFile = model.GetProject().ProjectPath;
  launch_.LaunchCaption = model.GetProject().LaunchCaption;
  launch_.FPGAFolder = model.GetVHDLFolder();
  launch_.ProjectFileName = model.GetProject().QpfName;
  // Must be set before the two calls below: UpdateControls enables the test button by it, and
  // ButtonTestOnFPGAClick returns without it.
  generated_ = true;
  UpdateControls();
  ButtonTestOnFPGAClick();
}

// Runs at the end of a conversion and again on each press of the button, using the launch data
// kept from the last successful run.
void TFPGAExpertDialog::ButtonTestOnFPGAClick() {
  if (!generated_) return;
  TLaunchCadDialog dialog(host_, settings_, this);
  TLaunchCadProject project = launch_;
  project.CircuitFolder = circuitFolder_;
  project.CircuitName = circuitName_;
  dialog.Setup(project);
  // The hook takes the place of the modal run. The dialog lives on this stack frame, so the hook
  // must not hold on to it after returning.
  if (ShowLaunchDialog)
    ShowLaunchDialog(dialog);
  else
    dialog.exec();
}

void TFPGAExpertDialog::BtnOpenFolderClick() {
  const std::string folder = Model().GetVHDLFolder();
  if (!folder.empty()) TOpenVHDLFolderDialog::FolderOpener()(Q(folder));
}

// Opens the summary, or refills and raises the one already open; there is one at a time. It is
// shown without blocking, so bindings can be edited beside it.
void TFPGAExpertDialog::ButtonSummaryClick() {
  if (!editor_ || !frame_ || !frame_->Board()) return;
  pages_->setCurrentIndex(0);
  editor_->BuildReportLists(reportCircuit_, reportBoard_);
  if (!summary_) {
    summary_ = new TFPGASummaryDialog(settings_, this);
    summary_->Callback = [this](TSummaryRequest request) { SummaryCallback(request); };
  }
  summary_->SetLists(&reportCircuit_, &reportBoard_);
  summary_->show();
  summary_->raise();
}

void TFPGAExpertDialog::SummaryCallback(TSummaryRequest request) {
  if (!summary_) return;
  switch (request) {
    case TSummaryRequest::EditSelected: {
      // Taken as a copy, because SelectIo refreshes the summary and the summary's own selection
      // may move while it does so.
      const auto s = summary_->SelectedSignal();
      raise();
      // A negative bit names no single pin, so the editor is asked for its remembered one.
      SelectIo(s.Tab, s.Item, s.Bit < 0 ? TFPGABindingEditor::kRemembered : s.Bit);
      break;
    }
    case TSummaryRequest::IdentifyDevice: {
      // Without a device in the selected row, the board goes back to the markers of the current
      // binding.
      const auto d = summary_->SelectedDevice();
      if (frame_ && d)
        frame_->ShowDevice(d->Group, d->Index, d->Extra);
      else if (frame_)
        frame_->ShowBindingMarkers();
      break;
    }
    case TSummaryRequest::StopIdentifying:
      if (frame_) frame_->ShowBindingMarkers();
      break;
    case TSummaryRequest::Closing:
      // The summary is itself making this call, so it can't be deleted at once. Clearing the
      // pointer here makes the other methods treat it as gone from now on, and ShowCurrentBinding
      // puts back the markers an identified device may have replaced.
      summary_->deleteLater();
      summary_ = nullptr;
      reportCircuit_.clear();
      reportBoard_.clear();
      ShowCurrentBinding();
      break;
  }
}

// Tells whether the dialog may close. It refuses during a conversion and on Cancel. Yes stores the
// pin assignments and the board index in the circuit; No goes on without storing them.
bool TFPGAExpertDialog::AskToKeepChanges() {
  if (generating_) return false;
  // Compared with the board stored in the circuit, so changing the board and then going back to it
  // is no board change. bindingsModified_ still remembers edits made before a change of board.
  const bool boardChanged = frame_ && db_ && frame_->BoardIndex() != db_->FPGABoard;
  const bool bindings = bindingsModified_ || (editor_ && editor_->Modified());
  if (boardChanged || bindings) {
    const std::string what = boardChanged && bindings ? "FPGA Board Choice and FPGA Board Connections"
                             : bindings               ? "FPGA Board Connections"
                                                      : "FPGA Board Choice";
    const int answer =
        host_.MessageBox("\"" + circuitName_ + "\": " + what + " modified!\r\n     Would you maintain the changes?",
                         "Test On FPGA", platform::MB_YESNOCANCEL | platform::MB_ICONWARNING);
    if (answer == platform::IDCANCEL) return false;
    if (answer == platform::IDYES) {
      Model().StorePinAssignments();
      db_->FPGABoard = frame_ ? frame_->BoardIndex() : 0;
    }
  }
  if (summary_) summary_->close();
  return true;
}

// The flag stops a second close request from asking again while the question is still open.
void TFPGAExpertDialog::reject() {
  if (closing_) return;
  closing_ = true;
  const bool close = AskToKeepChanges();
  closing_ = false;
  if (close) QDialog::reject();
}

// The event is ignored first so that Qt doesn't close the window by itself; reject hides it only
// if AskToKeepChanges agrees.
void TFPGAExpertDialog::closeEvent(QCloseEvent* e) {
  e->ignore();
  reject();
}

// Runs the expert modally for one circuit. The file must have a path because the project folder is
// derived from it, so an unsaved circuit gets a message instead.
void RunTestOnFPGADialog(QWidget* parent, TCircuitDatabase& db, platform::THostServices& host, TSettings& settings,
                         std::function<void(QPainter&, int32_t, const TPixelRect&)> paint,
                         std::function<TGridRect()> bounds) {
  const std::string path = db.FullFileName();
  if (path.empty()) {
    host.MessageBox("The circuit must be saved in a file before the test on FPGA!", "Digital Circuit Simulator",
                    platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  TFPGAExpertDialog dialog(host, settings, parent);
  // Both callbacks must be in place before InitializeExpert, which sizes the schematic from
  // CircuitBounds.
  dialog.PaintCircuit = std::move(paint);
  dialog.CircuitBounds = std::move(bounds);
  if (dialog.InitializeExpert(db, path)) dialog.exec();
}

}  // namespace zelk::ui

#endif  // ZELK_HAVE_VHDL
