// The timing window itself: creation, the widgets' layout, showing and
// initialising, painting and status, the model's view, keys, closing, the
// tool bars' settings and the suite's place command.
#include "circuit/timing/ui/TimingWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <memory>

#include "circuit/timing/ui/DiagramCanvas.h"
#include "circuit/values/TraceSites.h"
#include "platform/HostServices.h"
#include "suite/ui/WindowPlaces.h"
#include "suite/Services.h"
#include "suite/ui/ScreenPlace.h"
#include "suite/ui/Icons.h"
#include "circuit/timing/ui/TimingOverlay.h"
#include "circuit/timing/ui/TimingPainter.h"
#include "platform/TracedError.h"
#include "circuit/timing/ui/TrackWidget.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/timing/TimingDiagram.h"
#include "circuit/timing/ObservedSignal.h"
#include "circuit/simulation/Simulator.h"
#include "circuit/timing/TransitionStore.h"
#include "circuit/document/CircuitDocument.h"
#include "fsm/StateMachineInterpreter.h"
#include "circuit/timing/ui/InputVectorDialog.h"
#include "circuit/timing/ui/TimingWindowHost.h"
#include "circuit/settings/Settings.h"
#include "circuit/timing/ui/TimingWindowCommon.h"
#include "circuit/timing/ui/TimingRuler.h"
#include "circuit/timing/ui/ValueCellDelegate.h"
#include "circuit/timing/ui/ValueLink.h"

namespace zelk::ui {

using namespace timingwindow;

namespace {

// Puts the action table's rows named by Ids on a menu or tool bar, in that
// order; nullptr stands for a separator.
template <class TBar>
void AddRows(TBar* bar, const TTimingWindow& window, std::initializer_list<const char*> ids) {
  // Each name must already be in the window's action table when this runs: Action answers nullptr
  // for an unknown name, and that would go to addAction untested. The same action object may sit
  // on several bars and menus, so one setEnabled or setChecked reaches every place that shows it.
  for (const char* id : ids) {
    if (id)
      bar->addAction(window.Action(id));
    else
      bar->addSeparator();
  }
}

}  // namespace

// --- Creation ----------------------------------------------------------------------------------

TTimingWindow::TTimingWindow(std::unique_ptr<TTimingWindowHost> host, TSettings& options)
    : QMainWindow(&host->MainWindow(), Qt::Tool),
      host_(std::move(host)),
      options_(options),
      circuitDocument_(host_->CircuitDocument()) {
  // The base class is built from the parameter host before that pointer is moved into host_; from
  // then on only host_ may be used. circuitDocument_ is fetched through host_, so host_ must stay
  // declared before it in the class.
  setObjectName(QStringLiteral("TimingDiagramForm"));
  setWindowTitle(QString::fromLatin1(kTimingCaption));
  // ApplySettingsAtShow raises saved sizes to the same 600 by 146, so change both places together.
  setMinimumSize(600, 146);
  resize(653, 407);
  // One single-shot timer serves the message panel: ShowStatusMessage starts it again with each
  // new text, so a message is cleared its own full time after it appeared.
  messageTimer_ = new QTimer(this);
  messageTimer_->setSingleShot(true);
  connect(messageTimer_, &QTimer::timeout, this, [this] { statusPanels_[0]->clear(); });
  // The order of these steps matters. The menus and bars made by BuildLayout look their actions up
  // by name, and InitializeToolBars hands the bars, the message grid and the status bar made by
  // BuildLayout to the tool-bar handler.
  BuildActions();
  BuildLayout();
  SetWarningsEnabled(false);
  InitializeToolBars();
  // From here the model can call back into this window. It comes after BuildLayout, so the canvas,
  // the scroll bars and the value header those calls use exist.
  Diagram().AttachView(this);
  // A filter on the application object sees the events of the program's other windows and widgets
  // too. The track panel and the canvas also carry this filter directly, so an event of theirs
  // that the first call lets pass arrives here a second time.
  qApp->installEventFilter(this);
}

TTimingWindow::~TTimingWindow() {
  // A window closed already let go of the document (which may be gone by
  // now); otherwise the widgets that name the model let go of it here.
  if (!closed_) {
    // FormClose takes the same three steps and sets closed_, so they run once, whether the window
    // is closed or deleted without a close.
    trackPanel_->Detach();
    // The listeners hold this window's pointer; left in the simulator, they would be called on a
    // deleted object.
    UnbindSimulatorEvents();
    host_->TimingWindowClosed(*this);
  }
}

TTimingDiagram& TTimingWindow::Diagram() const { return circuitDocument_.Diagram(); }

TSimulator& TTimingWindow::Simulator() const { return host_->Simulator(); }

// Answers nullptr for a name that is not in the table. SetViewAction and the set helper in
// UpdateActions test for that; most other callers use the result at once and rely on the name
// being there.
QAction* TTimingWindow::Action(const std::string& name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : it->second;
}

// Stacks the central column: the client row with tracks, diagram and values from left to right,
// then the message grid. The tool bars and the status bar belong to the main window's own frame,
// outside this column.
void TTimingWindow::BuildLayout() {
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("PanelCentral"));
  auto* outer = new QVBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  setCentralWidget(central);
  BuildToolBars();
  // The three builders below use panelClient_ as the parent of their widgets, so it has to exist
  // before they are called. The order of the calls is the order on screen.
  panelClient_ = new QWidget(central);
  panelClient_->setObjectName(QStringLiteral("PanelClient"));
  auto* client = new QHBoxLayout(panelClient_);
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(2);
  BuildTrackPanel(*client);
  BuildDiagramArea(*client);
  BuildValuePanel(*client);
  // The stretch of 1 gives spare height to the client row; the message grid below is added without
  // a stretch.
  outer->addWidget(panelClient_, 1);
  BuildMessagesAndStatus(*central, *outer);
}

// The two tool bars, their menu buttons and the menus they open.
void TTimingWindow::BuildToolBars() {
  // addMenuButton copies an action's icon once, so the pictures must be set before the buttons are
  // made.
  SetToolBarPictures();
  // The tool-bar handler docks the two bars (one row each) at creation.
  toolBarTiming_ = new QToolBar(QStringLiteral("Timing Diagram Simulation ToolBar"), this);
  toolBarTiming_->setObjectName(QStringLiteral("ToolBarTiming"));
  toolBarView_ = new QToolBar(QStringLiteral("Timing Diagram View Manager ToolBar"), this);
  toolBarView_->setObjectName(QStringLiteral("ToolBarView"));
  vectorMenu_ = new QMenu(this);
  vectorMenu_->setObjectName(QStringLiteral("VectorPopupMenu"));
  AddRows(vectorMenu_, *this,
          {"VectorsNew", nullptr, "VectorsLoad", "VectorsStore", "VectorsStoreAs", nullptr, "VectorsDelete", nullptr,
           "CloseTimingWindow"});
  // With a default action the button takes its picture, text and enabled state from VectorRoot, so
  // UpdateActions greys the button by way of the action. InstantPopup opens the menu on the press
  // and does not trigger the action itself.
  vectorButton_ = new QToolButton(toolBarTiming_);
  vectorButton_->setDefaultAction(Action("VectorRoot"));
  vectorButton_->setMenu(vectorMenu_);
  vectorButton_->setPopupMode(QToolButton::InstantPopup);
  // The menu buttons stand for their actions on the bar (picture and name).
  auto addMenuButton = [this](QToolButton* button, const char* name) {
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(kToolBarIcons);
    button->setAutoRaise(true);
    // addWidget hands the button to the bar and answers a separate action standing for it there.
    // Its picture and text are copied now and do not follow later changes of the named action,
    // while the button does.
    QAction* holder = toolBarTiming_->addWidget(button);
    holder->setIcon(Action(name)->icon());
    holder->setText(Action(name)->text());
  };
  addMenuButton(vectorButton_, "VectorRoot");
  AddRows(toolBarTiming_, *this, {"VectorsClearSimResult", nullptr, "EditUndo", "EditReDo", "EditCopyImage"});
  // One menu has several users: the options button, the right click on the track column and on the
  // status bar, and the tool-bar handler, which gets it as its popup menu. An entry added here
  // shows up in all those places.
  timingMenu_ = new QMenu(this);
  timingMenu_->setObjectName(QStringLiteral("TimingPopupMenu"));
  AddRows(timingMenu_, *this, {"OptionStatusBar", "OptionDockToolBar", nullptr, "OptionEnableDocking"});
  QMenu* options = timingMenu_;
  auto* optionsButton = new QToolButton(toolBarTiming_);
  optionsButton->setDefaultAction(Action("OptionsTimingForm"));
  optionsButton->setMenu(options);
  optionsButton->setPopupMode(QToolButton::InstantPopup);
  addMenuButton(optionsButton, "OptionsTimingForm");
  AddRows(toolBarTiming_, *this,
          {nullptr, "TimeEditEdge", "TimeDeleteEdge", nullptr, "TimeTimeCursors", "TimeMoveEndCursor",
           "TimeActivateValueCursor", nullptr, "SimStartAction", "SimStopAction"});
  AddRows(toolBarView_, *this,
          {"TimeActivateHomeCursor",
           "ViewPanHome",
           nullptr,
           "ViewHistoryBack",
           "ViewHistoryForward",
           nullptr,
           "ViewPanZero",
           "ViewPanLeftLarge",
           "ViewPanLeftMiddle",
           "ViewPanLeftSmall",
           "ViewPanRightSmall",
           "ViewPanRightMiddle",
           "ViewPanRightLarge",
           "ViewPanStart",
           nullptr,
           "ViewZoomIn",
           "ViewZoomOut",
           "ViewZoomAll",
           nullptr,
           "ViewMagnifierToggle",
           "ViewMagnifierZoomIn",
           "ViewMagnifierZoomOut",
           "ViewMagnifierPanLeftSmall",
           "ViewMagnifierPanRightSmall"});
  // Pictures only, small enough that both bars show everything at the
  // window's designed width.
  suite::ShowPicturesOnly(toolBarTiming_, kToolBarIcons);
  suite::ShowPicturesOnly(toolBarView_, kToolBarIcons);
  // The toggle in this menu is the same action as the one on the view bar, so its check mark and
  // its caption, which changes between Show and Hide, are right in both.
  magnifierMenu_ = new QMenu(this);
  magnifierMenu_->setObjectName(QStringLiteral("MagnifierPopupMenu"));
  AddRows(magnifierMenu_, *this, {"ViewMagnifierMagnifyAll", nullptr, "ViewMagnifierToggle"});
}

// The track names on the left, with the menus of a name, its edge picture
// and the step button.
void TTimingWindow::BuildTrackPanel(QHBoxLayout& client) {
  panelSignals_ = new QWidget(panelClient_);
  panelSignals_->setObjectName(QStringLiteral("PanelSignals"));
  panelSignals_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The signal gives the point in the panel's own coordinates, while a popup menu is placed in
  // screen coordinates, hence the mapping.
  connect(panelSignals_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Popup(timingMenu_, panelSignals_->mapToGlobal(at)); });
  // This width holds until ApplySettingsAtShow puts a stored one in its place, which is raised to
  // at least the same minimum.
  panelSignals_->setFixedWidth(kMinSignalsWidth);
  auto* signalsLayout = new QVBoxLayout(panelSignals_);
  signalsLayout->setContentsMargins(0, 0, 0, 0);
  signalsLayout->setSpacing(0);
  // The panel starts level with the ruler: the model lays the widgets out
  // from the top of the ruler (first row at 29) and the diagram rows from
  // the top of the paint box below it, so both meet.  The sequence name sits
  // in the panel's top strip, beside the ruler, where no row goes.
  trackPanel_ = new TTrackPanel(&Diagram(), panelSignals_);
  // The label is a child of the track panel placed by hand at its top left corner, not a member of
  // the layout, so it lies over the strip and does not push the track widgets down.
  labelSequence_ = new QLabel(trackPanel_);
  labelSequence_->setObjectName(QStringLiteral("Label_TestSequence"));
  labelSequence_->setGeometry(0, 0, kMinSignalsWidth, kRulerHeight);
  trackPanel_->setObjectName(QStringLiteral("TrackPanel"));
  // Without mouse tracking the panel would get move events only while a button is held.
  trackPanel_->setMouseTracking(true);
  // Its right click opens the name menu (the release): not the options menu too.
  trackPanel_->setContextMenuPolicy(Qt::PreventContextMenu);
  trackPanel_->installEventFilter(this);
  signalsLayout->addWidget(trackPanel_, 1);
  // The panel reports which button of which track was clicked and hands the answer of
  // TrackButtonClicked back to its caller.
  trackPanel_->ButtonClicked = [this](int track, TTrackButton button) { return TrackButtonClicked(track, button); };
  auto addBoardItems = [this](QMenu* menu) {
    // The board's windows: a second group of the menu.
    AddRows(menu, *this,
            {nullptr, "SignalVEX8ShowObjectCode", "SignalVEX8ShowRegisters", "SignalVEX8ShowMemory",
             "SignalVEX8ShowPorts", nullptr, "SignalVEX8SourceCode", "SignalVEX8ShowSymTable"});
  };
  trackMenu_ = new QMenu(this);
  trackMenu_->setObjectName(QStringLiteral("SignalNamePopupMenu"));
  AddRows(trackMenu_, *this,
          {"SignalMoveSignalTop", "SignalMoveSignalUp", "SignalMoveSignalDown", "SignalMoveSignalBottom", nullptr});
  QMenu* scale = trackMenu_->addMenu(QStringLiteral("Vertical Scale"));
  scale->setObjectName(QStringLiteral("SignalVertZoomDeZoom"));
  scale->setToolTip(QStringLiteral("Vertical Scale properties"));
  AddRows(scale, *this, {"SignalVertZoomTrack", "SignalVertDeZoomTrack", nullptr, "SignalVertAxesToggleTrack"});
  AddRows(
      trackMenu_, *this,
      {nullptr, "SignalExpandSubTracks", "SignalCollapseSubTracks", nullptr, "SignalEditObserved", "SignalViewObserved",
       nullptr, "SignalEditClock", "SignalViewClock", "SignalViewInitValue", "SignalEditInitValue"});
  addBoardItems(trackMenu_);
  iconMenu_ = new QMenu(this);
  iconMenu_->setObjectName(QStringLiteral("SignalIconPopupMenu"));
  // The menu names the first entry by what it does.
  QAction* noLines = iconMenu_->addAction(QStringLiteral("No Line on Edges"));
  noLines->setObjectName(QStringLiteral("SignalNoTimeEdgeItem"));
  // The entry needs a caption of its own, so it cannot be the shared action itself. A click is
  // passed on to that action, which keeps the command in one place.
  connect(noLines, &QAction::triggered, Action("SignalNoTimeEdge"), &QAction::trigger);
  // The entry's enabled and visible states are copied each time the shared action reports a
  // change. The entry is the connection's context object, so the link goes when the entry does.
  connect(Action("SignalNoTimeEdge"), &QAction::changed, noLines, [this, noLines] {
    noLines->setEnabled(Action("SignalNoTimeEdge")->isEnabled());
    noLines->setVisible(Action("SignalNoTimeEdge")->isVisible());
  });
  AddRows(iconMenu_, *this, {nullptr, "SignalUpTimeEdge", "SignalDownTimeEdge", "SignalBothTimeEdges"});
  stepMenu_ = new QMenu(this);
  stepMenu_->setObjectName(QStringLiteral("OneStepPopupMenu"));
  AddRows(stepMenu_, *this,
          {"OneStepUntilNext", "OneStepUntilPositive", "OneStepUntilNegative", "OneStepUntilChange",
           "OneStepUntilFetch", nullptr, "OneStepExit"});
  // The same board entries follow the step commands here as in the name menu; their leading
  // nullptr gives the separator between the groups.
  addBoardItems(stepMenu_);
  client.addWidget(panelSignals_);
}

// The ruler, the diagram and its scroll bars.
void TTimingWindow::BuildDiagramArea(QHBoxLayout& client) {
  auto* container = new QWidget(panelClient_);
  container->setObjectName(QStringLiteral("PanelContainer"));
  auto* grid = new QGridLayout(container);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // The canvas comes before the ruler, since the ruler keeps a reference to it and draws with its
  // painter, sharing one set of colours and fonts.
  canvas_ = new TDiagramCanvas(Diagram(), container);
  canvas_->setObjectName(QStringLiteral("PaintBoxTiming"));
  canvas_->installEventFilter(this);
  // A finished drag (a marker, the lens, the value cursor) shows its result
  // everywhere: the value grid and header follow the cursor's new track.
  canvas_->DragDone = [this] { RepaintDiagram(); };
  ruler_ = new TTimingRuler(*canvas_, container);
  ruler_->setObjectName(QStringLiteral("PaintBoxRuler"));
  scrollBarVert_ = new QScrollBar(Qt::Vertical, container);
  scrollBarVert_->setObjectName(QStringLiteral("ScrollBarVert"));
  // One unit of this bar is one step of the model's ScrollTracksTo. The wheel moves it by 1 and a
  // page click by 5; UpdateScrollBars sets the range from the model.
  scrollBarVert_->setPageStep(5);
  scrollBarVert_->setToolTip(QStringLiteral("Scroll Tracks Vertically"));
  scrollBarHorz_ = new QScrollBar(Qt::Horizontal, container);
  scrollBarHorz_->setObjectName(QStringLiteral("ScrollBarOriz"));
  // The range is fixed and stands for the whole reach in time. Zooming and panning change the
  // position alone, so UpdateScrollBars sets no range for this bar.
  scrollBarHorz_->setRange(0, kScrollBarMax);
  // An arrow click pans by 31/32000 of the range, a page click by 1000.
  scrollBarHorz_->setSingleStep(31);
  scrollBarHorz_->setPageStep(1000);
  scrollBarHorz_->setToolTip(QStringLiteral("Pan everywhere on time (coarse) "));
  // Ruler and canvas share column 0, so they get the same width and a time falls on the same x in
  // both. The vertical bar stands beside the canvas row alone.
  grid->addWidget(ruler_, 0, 0);
  grid->addWidget(canvas_, 1, 0);
  grid->addWidget(scrollBarVert_, 1, 1);
  grid->addWidget(scrollBarHorz_, 2, 0);
  client.addWidget(container, 1);
  // RepaintDiagram ends up setting this bar again from the model. That is harmless because
  // UpdateScrollBars blocks the bar's signals while it writes.
  connect(scrollBarVert_, &QScrollBar::valueChanged, this, [this](int v) {
    Diagram().ScrollTracksTo(v);
    RepaintDiagram();
  });
  connect(scrollBarHorz_, &QScrollBar::valueChanged, this, [this](int v) {
    // A position the model already holds needs no work. Otherwise the model is told first, and the
    // repaint follows only when it answers that something changed.
    if (Diagram().ScrollPosition() == v) return;
    if (Diagram().ScrollBarChanged(v)) RepaintDiagram();
  });
}

// The value cursor's panel on the right: the link column, the header and the
// grid of values, hidden until the cursor is placed.
void TTimingWindow::BuildValuePanel(QHBoxLayout& client) {
  valuePanel_ = new QWidget(panelClient_);
  valuePanel_->setObjectName(QStringLiteral("ValuePanel"));
  auto* valueRow = new QHBoxLayout(valuePanel_);
  valueRow->setContentsMargins(0, 0, 0, 0);
  valueRow->setSpacing(0);
  // The link column: from the cursor's row in the diagram to its grid row,
  // under a blank as high as the ruler, so both start level with the rows.
  auto* linkColumn = new QVBoxLayout;
  linkColumn->setContentsMargins(0, 0, 0, 0);
  linkColumn->setSpacing(0);
  // Without this blank the link column would start beside the header instead of beside the first
  // row, and the link would be drawn one ruler height too high.
  auto* arrowTop = new QWidget(valuePanel_);
  arrowTop->setObjectName(QStringLiteral("PanelArrowTop"));
  arrowTop->setFixedSize(kValueLinkWidth, kRulerHeight);
  valueLink_ = new TValueLink(*this, valuePanel_);
  valueLink_->setObjectName(QStringLiteral("PaintBoxValue"));
  valueLink_->setFixedWidth(kValueLinkWidth);
  linkColumn->addWidget(arrowTop);
  linkColumn->addWidget(valueLink_, 1);
  valueRow->addLayout(linkColumn);
  auto* valueLayout = new QVBoxLayout;
  valueLayout->setContentsMargins(0, 0, 0, 0);
  valueLayout->setSpacing(0);
  valueRow->addLayout(valueLayout, 1);
  valueHeader_ = new QLabel(valuePanel_);
  valueHeader_->setObjectName(QStringLiteral("ValueHeaderPanel"));
  // The header is as high as the ruler, so the first grid row starts level with the top of the
  // diagram.
  valueHeader_->setFixedHeight(kRulerHeight);
  valueGrid_ = new QTableWidget(0, 1, valuePanel_);
  valueGrid_->setObjectName(QStringLiteral("ValueDrawGrid"));
  valueGrid_->horizontalHeader()->hide();
  valueGrid_->verticalHeader()->hide();
  valueGrid_->horizontalHeader()->setStretchLastSection(true);
  valueGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  valueGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  valueGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  valueGrid_->setStatusTip(QStringLiteral("View and analyse the Values on the selected trace"));
  // A view does not own its delegate; giving the grid as parent is what frees it.
  valueGrid_->setItemDelegate(new TValueCellDelegate(valueGrid_));
  valueGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  valueGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  valueGrid_->setShowGrid(false);
  // Rows start right under the header, level with the link column's.
  valueGrid_->setFrameShape(QFrame::NoFrame);
  valueMenu_ = new QMenu(this);
  valueMenu_->setObjectName(QStringLiteral("ValueGridPopupMenu"));
  AddRows(valueMenu_, *this,
          {"ViewValueSetHome", "ViewValueObjectCode", "ViewValueGotoValue", "ViewValueFollowSim", "ViewHideValueWin"});
  valueGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling view the signal's point is in viewport coordinates, which is what rowAt
  // expects and why the viewport does the mapping. rowAt answers -1 below the last row, and that
  // value is passed on.
  connect(valueGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    ValueGridRightClick(valueGrid_->rowAt(at.y()), valueGrid_->viewport()->mapToGlobal(at));
  });
  connect(valueGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    // While the value cursor is being placed a double click is ignored, so it cannot move the home
    // cursor in the middle of that.
    if (modes_ & PointerModeBit(TPointerMode::ValuePlacing)) return;
    // Ctrl with the double click: the instruction in the board's object code.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
      valueGrid_->selectRow(row);
      ShowValueInObjectCode();
      return;
    }
    // The home cursor moves only if the model knows a time for the row and that time is not
    // negative; the -1 keeps the test false should the call leave t alone.
    int64_t t = -1;
    if (Diagram().GetValueTimeAt(row, t) && t >= 0) {
      SetHomeCursorAt(std::string(), t);
      valueGrid_->selectRow(row);
    }
  });
  valueLayout->addWidget(valueHeader_);
  valueLayout->addWidget(valueGrid_, 1);
  // Hidden widgets take no room in the row, so the diagram has the full width until the value
  // cursor is used.
  valuePanel_->hide();
  client.addWidget(valuePanel_);
}

// The simulation's messages under the diagram and the status bar.
void TTimingWindow::BuildMessagesAndStatus(QWidget& central, QVBoxLayout& outer) {
  // The grid starts with three columns and no rows. It is also given to the tool-bar handler as
  // its message panel, so it must exist before InitializeToolBars.
  timingMessages_ = new QTableWidget(0, 3, &central);
  timingMessages_->setObjectName(QStringLiteral("TimingMessages"));
  timingMessages_->horizontalHeader()->hide();
  timingMessages_->verticalHeader()->hide();
  timingMessages_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  timingMessages_->setSelectionBehavior(QAbstractItemView::SelectRows);
  timingMessages_->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(timingMessages_, &QTableWidget::cellClicked, this, [this](int row, int) { TimingMessagesClick(row); });
  outer.addWidget(timingMessages_);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QStringLiteral("TimingStatusBar"));
  statusBar_->setSizeGripEnabled(false);
  // Panel 0 holds the passing message, panel 1 is emptied by each RepaintDiagram, and panel 2
  // shows the diagram's scale. StatusText reads them by these same numbers.
  for (int i = 0; i < 3; ++i) {
    statusPanels_[i] = new QLabel(statusBar_);
    statusPanels_[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
  }
  // A widget added this way can be covered for a moment by a status tip, while the permanent ones
  // at the right stay visible. The stretch gives the message the spare width.
  statusBar_->addWidget(statusPanels_[0], 1);
  statusBar_->addPermanentWidget(statusPanels_[1]);
  statusBar_->addPermanentWidget(statusPanels_[2]);
  statusPanels_[1]->setMinimumWidth(230);
  statusBar_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(statusBar_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Popup(timingMenu_, statusBar_->mapToGlobal(at)); });
  setStatusBar(statusBar_);
}

// --- Showing and initialising -------------------------------------------------------------------------

void TTimingWindow::ApplySettingsAtShow() {
  TSettings& o = options_;
  // Saved bounds, or the designed size beside the schematic at the main
  // window's right edge; either way fitted, frame and all, to the screen.
  // The saved place is the inner area, as every window's (SavedPlaceOf).
  // Where the screen has no room beside it, the main window's title bar,
  // buttons and menu stay uncovered, and so do floated tool bars; a saved
  // place that no longer fits the screen (it shrank) follows the same rule.
  const std::vector<const QWidget*> others = suite::OtherWindowsOf(this);
  // Left and top both at -1 mean that no place was saved; a single -1 is taken as a real
  // coordinate. Left -1 with top 40 is used as saved, for example, while -1 and -1 go to the other
  // branch, which still honours a saved size.
  if (o.TimingForm_Width > 0 && o.TimingForm_Height > 0 && (o.TimingForm_Left != -1 || o.TimingForm_Top != -1)) {
    suite::PlaceOnScreenClearOf(this,
                                QRect(o.TimingForm_Left, o.TimingForm_Top, std::max(600, o.TimingForm_Width),
                                      std::max(146, o.TimingForm_Height)),
                                others);
  } else {
    QSize inner = size();
    if (o.TimingForm_Width > 0 && o.TimingForm_Height > 0)
      inner = QSize(std::max(600, o.TimingForm_Width), std::max(146, o.TimingForm_Height));
    // PlaceFrameClearOf takes a rectangle that includes the frame, unlike PlaceOnScreenClearOf
    // above, which gets the inner area. The inner size is therefore grown by the frame's margins
    // first.
    const QMargins frame = suite::FrameMarginsOf(this);
    // QRect's right() is the last column inside the rectangle. A main window with its frame at 0
    // and 1200 wide has right() 1199, so the added 1 puts this window at 1200, directly beside it.
    const QRect mainFrame = host_->MainWindow().frameGeometry();
    suite::PlaceFrameClearOf(
        this, QRect(QPoint(std::max(0, mainFrame.right() + 1), std::max(0, mainFrame.top())), inner.grownBy(frame)),
        others);
  }
  // A stored width below the minimum is raised, and written back.
  if (o.TimingForm_PSWidth != -1) {
    // The value -1 means that no width was stored and leaves the one from BuildTrackPanel in
    // place. The upper bound of 1000 limits what a stored number can claim.
    o.TimingForm_PSWidth = std::clamp(o.TimingForm_PSWidth, kMinSignalsWidth, 1000);
    panelSignals_->setFixedWidth(o.TimingForm_PSWidth);
  }
  TTimingDiagram& d = Diagram();
  d.PutMagnifierShown(false);
  // The layout has not settled yet, so the diagram's width is estimated: the window less the track
  // column and 20 pixels for the rest. With a window of 653 and a column of 133 this gives 500,
  // and the lens would start at 166 and be 125 wide.
  const int containerWidth = std::max(1, width() - panelSignals_->width() - 20);
  // Position and width are replaced together: if one of them is unset or below 8 pixels, the other
  // is not used either.
  if (o.TimingMagnifierLeft == -1 || o.TimingMagnifierLeft < 8 || o.TimingMagnifierWidth < 8) {
    d.PutMagnifierLeft(containerWidth / 3);
    d.PutMagnifierWidth(containerWidth / 4);
  } else {
    d.PutMagnifierLeft(o.TimingMagnifierLeft);
    d.PutMagnifierWidth(o.TimingMagnifierWidth);
  }
  // A stored factor is checked (0 or a non-power of two gives the default).
  if (o.TimingMagnifyStored) d.PutMagnifierFactor(o.TimingMagnifyFactor);
  d.SetMagnifierKeepsWidth(o.TimingMagnTrackWidth);
  canvas_->Painter().MagnifierLabelOnLeft = o.TimingMagnTextOnLeft;
  d.SetValueCursorActive(false);
  // The width is clamped for display alone; the setting keeps its value until SaveSettings writes
  // the panel's width back.
  valuePanel_->setFixedWidth(std::clamp(o.TimingValueGridWidth, kMinSignalsWidth, 1000));
  UpdateOptionActions();
}

// Settings go in with painting off, so the window does not show each step. Then it is shown, and
// the model is initialised last, because that step turns pixel positions into times and needs the
// width the canvas gets from the shown layout.
void TTimingWindow::FormShow() {
  setUpdatesEnabled(false);
  ApplySettingsAtShow();
  setUpdatesEnabled(true);
  // resizeEvent returns early while loading_ is set. Clearing it before show lets the resize that
  // comes with showing lay out the status panels and the tracks.
  loading_ = false;
  valuePanel_->hide();
  show();
  InitTimingDiagram(TDiagramInit::Shown);
}

// Shown reloads the stored track order and rebuilds network and tracks; ResultsOnly keeps both and
// clears the simulated results; any other value rebuilds but keeps the track order as it stands,
// with its modified flag.
void TTimingWindow::InitTimingDiagram(TDiagramInit init) {
  try {
    // The flag is cleared at the start and set in the handler below. It outlives the exception, so
    // FormClose can still tell the user that the diagram could not be created.
    creationFailed_ = false;
    circuitDocument_.SetRunState(TRunState::Stopped);
    EndTimeMeterPlacement();
    host_->SetCompileNeeded(true);
    // The listeners are set as a whole set that replaces the earlier one, so initialising again
    // does not make them run twice.
    BindSimulatorEvents();
    TTimingDiagram& d = Diagram();
    d.ClearEditLists();
    TSimulator& sim = Simulator();
    // The start time is kept here because it is set to 0 further down, before the end marker's
    // place is chosen from it.
    const int64_t start = sim.StartTime;
    if (init != TDiagramInit::ResultsOnly) {
      labelSequence_->clear();
      sequencesModified_ = false;
      if (init == TDiagramInit::Shown) trackOrderModified_ = false;
      d.PutMagnifierShown(false);
      d.SetTimeMeterActive(false);
      d.SetHomeCursorEnabled(false);
      d.ClearStepMode();
      // The stored order has to be loaded before BuildTracks, which makes the track list.
      if (init == TDiagramInit::Shown) d.LoadTrackOrder();
      BuildTracks();
    } else {
      // Without a rebuild the old results must go first. After that come the same steps as in
      // BuildTracks: reset the devices, apply the initial values, then start the tracks, here with
      // AfterClear instead of New.
      sim.ClearSimulationResults();
      sim.ResetDevices(TRunMode::Timing, TSimulator::TRunPhase::Starting);
      sim.ApplyInitialValues(TSimulator::TInitialValues::All);
      for (const TTrackInfo& info : d.GetTracks())
        Simulator().TransitionStore().InitTracks(info.EntryIndex, TTrackInit::AfterClear);
      d.ForgetEditTarget();
    }
    ResetPointerState();
    sim.PrevStartTime = 0;
    sim.StartTime = 0;
    const int32_t w = DiagramWidth();
    const bool resultsOnly = init == TDiagramInit::ResultsOnly;
    // After a clear the end marker goes to where the run had stopped, if that is inside the view
    // by more than 2 pixels at both edges. With a canvas 500 wide, a start time between the times
    // at x 2 and x 498 is kept; otherwise the marker goes to x 170, half the width less 80. After
    // a rebuild it goes to x 60.
    if (resultsOnly && start > d.DiagramXToTime(2) && start < d.DiagramXToTime(w - 2)) {
      sim.EndTime = start;
    } else {
      sim.EndTime = resultsOnly ? d.DiagramXToTime(w / 2 - 80) : d.DiagramXToTime(60);
    }
    UpdateActions();
  } catch (...) {
    creationFailed_ = true;
    platform::RethrowWithTraceKeeping<std::runtime_error>(TraceText(TTraceSite::TimingDiagramFormInitTimingDiagram));
  }
}

void TTimingWindow::BuildTracks() {
  TTimingDiagram& d = Diagram();
  TSimulator& sim = Simulator();
  // The widgets let go of the old list before the network is rebuilt.
  for (TTrackWidget* w : trackPanel_->Widgets()) w->Detach();
  // The order is fixed by what each step uses: the track list is made from the new network, the
  // devices get their reset and initial values, and then each track is started through its
  // EntryIndex. The widgets are rebuilt last, from the finished list.
  sim.BuildNetwork();
  d.BuildTrackList();
  sim.ResetDevices(TRunMode::Timing, TSimulator::TRunPhase::Starting);
  sim.ApplyInitialValues(TSimulator::TInitialValues::All);
  for (const TTrackInfo& info : d.GetTracks()) sim.TransitionStore().InitTracks(info.EntryIndex, TTrackInit::New);
  d.ForgetEditTarget();
  d.ResetZoom();
  trackPanel_->Rebuild();
  // The edge pictures and the layout refer to the widgets that Rebuild has just made, so both
  // steps follow it.
  SyncIconButtons();
  Relayout();
}

// Drops every pointer mode at once by clearing the bit set and leaves edit mode. Initialising uses
// it so that no drag or placement begun on the old diagram goes on in the new one.
void TTimingWindow::ResetPointerState() {
  statusPanels_[2]->setText(Q(Diagram().ScaleText()));
  statusPanels_[1]->clear();
  modes_ = 0;
  SetEditMode(TEditMode::Off);
}

void TTimingWindow::BindSimulatorEvents() {
  TSimulator::TTimingListeners listeners;
  // The same percentage may be reported many times; ShowStatusMessage returns early when the text
  // has not changed.
  listeners.OnProgress = [this](TSimulator&, int32_t percent) {
    ShowStatusMessage("Simulating... " + std::to_string(percent) + "%");
  };
  // During a run the canvas alone is invalidated. RepaintDiagram would also refill the value grid
  // and update all actions at each pulse.
  listeners.OnRunPulse = [this](TSimulator&) { canvas_->Invalidate(); };
  listeners.OnEndTime = [this](TSimulator&, bool reached, int64_t& endTime, int64_t newStart) {
    Diagram().EnsureStartVisible(reached, newStart, endTime);
  };
  // At the end of a run a value cursor that follows the simulation is moved near the new start.
  // The simulator gets its time only if the model could place it and the time is not negative.
  listeners.OnRunEnd = [this](TSimulator&, int64_t& marker, int64_t newStart) {
    if (Diagram().GetValueCursorFollows()) {
      int64_t t = -1;
      if (Diagram().MoveValueCursorToTime(t, newStart) && t >= 0) Simulator().ValueCursorTime = t;
    }
    (void)marker;
  };
  // The step button of a board's window: its track becomes the step
  // reference for one instruction, and a run starts (never inside one).
  listeners.OnMicroInstruction = [this](TSimulator&, int64_t componentID) {
    // The step starts a run of its own, so a request that arrives during a run is dropped, not
    // queued.
    if (circuitDocument_.IsRunning()) return;
    EndTimeMeterPlacement();
    // The track must be the step reference before the run starts, and LayoutControls shows the
    // changed step button first.
    Diagram().SelectFetchStep(componentID);
    trackPanel_->LayoutControls();
    Start_Simulation();
  };
  Simulator().SetTimingListeners(std::move(listeners));
}

// An empty set replaces the listeners, which drops the lambdas that hold this window's pointer.
// After this the simulator can run without the window.
void TTimingWindow::UnbindSimulatorEvents() { Simulator().SetTimingListeners({}); }

// Sets layoutReady_, without which moveEvent does not repaint.
void TTimingWindow::AdjustLayout() {
  Relayout();
  layoutReady_ = true;
}

void TTimingWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Resizes that arrive during construction or while the settings are applied come before the
  // first initialisation, so there is nothing to lay out yet.
  if (loading_) return;
  // The message panel gets the window's width less 346 pixels, which are left to the two panels at
  // the right: at 653 wide it is at least 307.
  statusPanels_[0]->setMinimumWidth(std::max(0, width() - 346));
  LayoutWarningGrid(false);
  Relayout();
}

// The steps build on one another: the lens is fitted into the view, the panes are computed around
// it, and then the scroll bars and the track widgets take their places from the model.
void TTimingWindow::Relayout() {
  TTimingDiagram& d = Diagram();
  if (d.GetMagnifierShown()) d.FitMagnifierInView();
  d.ComputePanes();
  UpdateScrollBars();
  trackPanel_->setMinimumHeight(0);
  for (TTrackWidget* w : trackPanel_->Widgets()) w->Layout();
}

void TTimingWindow::UpdateScrollBars() {
  TTimingDiagram& d = Diagram();
  {
    // Setting range or value would emit valueChanged, and its handler repaints, which leads back
    // here. The blocker breaks that circle and keeps the model's position from being overwritten
    // by a value clamped to the new range.
    const QSignalBlocker quiet(scrollBarVert_);
    scrollBarVert_->setRange(0, d.GetVerticalScrollMax());
    scrollBarVert_->setValue(d.GetVerticalScrollPosition());
  }
  const QSignalBlocker quiet(scrollBarHorz_);
  scrollBarHorz_->setValue(d.ScrollPosition());
}

// --- Painting and status -------------------------------------------------------------------------

void TTimingWindow::RepaintDiagram() {
  // This is the full refresh after a change of view, cursor or mode. Canvas and ruler are only
  // marked for painting here; the scale text, the value grid, the scroll bars and the actions are
  // brought up to date at once.
  canvas_->Invalidate();
  ruler_->update();
  if (trackPanel_) trackPanel_->update();
  // The text is compared first, so that an unchanged scale does not make the status bar lay itself
  // out again.
  if (const std::string scale = Diagram().ScaleText(); statusPanels_[2]->text() != Q(scale))
    statusPanels_[2]->setText(Q(scale));
  statusPanels_[1]->clear();
  // Reading the values costs work on each repaint, so the grid is filled only while the value
  // cursor is on.
  if (Diagram().IsValueCursorEnabled()) FillValueGrid();
  UpdateScrollBars();
  UpdateActions();
}

void TTimingWindow::ShowStatusMessage(const std::string& text) {
  const QString t = Q(text);
  // A repeated text returns without restarting the timer, so it disappears at the time set when it
  // first appeared.
  if (statusPanels_[0]->text() == t) return;
  statusPanels_[0]->setText(t);
  // Starting a running timer begins its time anew. The wait is at least 500 ms: a setting of 200
  // gives 500, one of 3000 stays 3000.
  messageTimer_->start(std::max(500, options_.MessageWaitTime));
}

std::string TTimingWindow::StatusText(int panel) const {
  return panel >= 0 && panel < 3 ? statusPanels_[panel]->text().toStdString() : std::string();
}

// Derives the state of the window's commands anew from the run state, the pointer modes and the
// model. Nothing is remembered between calls, so code that changes one of these must call it,
// directly or through RepaintDiagram.
void TTimingWindow::UpdateActions() {
  const bool running = circuitDocument_.IsRunning();
  // Each flag stands for a pointer action in progress: moving the end marker or the home cursor,
  // placing the value cursor, and below them either of the two meter cursors and either edge of
  // the lens.
  const bool E = modes_ & PointerModeBit(TPointerMode::EndMoving),
             H = modes_ & PointerModeBit(TPointerMode::HomeMoving),
             V = modes_ & PointerModeBit(TPointerMode::ValuePlacing);
  const bool M = modes_ & (PointerModeBit(TPointerMode::MeterI) | PointerModeBit(TPointerMode::MeterII)),
             G = modes_ & (PointerModeBit(TPointerMode::MagLeft) | PointerModeBit(TPointerMode::MagRight));
  TTimingDiagram& d = Diagram();
  // True when none of the pointer actions above is going on. It says nothing about a run, which is
  // why some commands below test running as well.
  const bool quiet = !G && !E && !H && !V && !M;
  auto set = [this](const char* name, bool enabled) {
    // A name missing from the table is passed over here, unlike in the direct calls below.
    if (QAction* a = Action(name)) a->setEnabled(enabled);
  };
  set("OptionsTimingForm", quiet);
  auto undoText = [](const std::string& text, QAction* a) {
    // A caption may carry two parts: "Undo|Undo the last edit" gives the text "Undo" and the tool
    // tip "Undo the last edit". Without a bar the whole text serves as both.
    const auto bar = text.find('|');
    a->setText(Q(bar == std::string::npos ? text : text.substr(0, bar)));
    a->setToolTip(Q(bar == std::string::npos ? text : text.substr(bar + 1)));
  };
  // An empty list gives the generic caption: a cleared list names no edit.
  set("EditUndo", !G && CanEditInputs() && !d.IsEditUndoListEmpty());
  undoText(d.GetUndoCaption(), Action("EditUndo"));
  set("EditReDo", !G && CanEditInputs() && !d.IsEditRedoListEmpty());
  undoText(d.GetRedoCaption(), Action("EditReDo"));
  set("TimeEditEdge", CanEditInputs());
  set("TimeDeleteEdge", CanEditInputs());
  Action("TimeEditEdge")->setChecked(editMode_ == TEditMode::EditEdges);
  Action("TimeDeleteEdge")->setChecked(editMode_ == TEditMode::DeleteEdges);
  set("EditCopyImage", quiet);
  set("TimeMoveEndCursor", !running && !H && !V && !M && !G);
  // The condition above leaves E out on purpose: the command stays enabled while its own mode is
  // on, so a second click can end it. The home, value and meter commands follow the same pattern,
  // each leaving out its own flag.
  Action("TimeMoveEndCursor")->setChecked(E);
  set("TimeActivateHomeCursor", !running && !E && !V && !M && !G);
  QAction* home = Action("TimeActivateHomeCursor");
  home->setChecked(d.IsHomeCursorEnabled());
  home->setText(d.IsHomeCursorEnabled() ? QStringLiteral("Hide Home Cursor") : QStringLiteral("Activate Home Cursor"));
  set("TimeActivateValueCursor", !running && !E && !H && !M && !G);
  QAction* value = Action("TimeActivateValueCursor");
  value->setChecked(d.IsValueCursorEnabled());
  value->setText(d.IsValueCursorEnabled() ? QStringLiteral("Hide Value Cursor")
                                          : QStringLiteral("Activate Value Cursor"));
  set("TimeTimeCursors", !running && !E && !H && !V && !G);
  Action("TimeTimeCursors")->setChecked(d.IsTimeMeterOn());
  Action("TimeTimeCursors")
      ->setStatusTip(!d.IsTimeMeterOn() ? QStringLiteral("Activate the Time Meter cursors")
                     : d.IsTimeMeterIncomplete()
                         ? QStringLiteral("Now you can place the Time Meter cursors to the desired time positions")
                         : QStringLiteral("Hide the Time Meter cursors"));
  // While an edge of the lens is being moved the command is hidden, not just greyed.
  Action("ViewZoomAll")->setVisible(!G);
  set("ViewMagnifierToggle", !running && quiet);
  QAction* mag = Action("ViewMagnifierToggle");
  mag->setChecked(d.GetMagnifierShown());
  mag->setText(d.GetMagnifierShown() ? QStringLiteral("Hide Magnifier") : QStringLiteral("Show Magnifier"));
  d.UpdateViewActions(G);
  set("SimStartAction", !running && quiet);
  set("SimStopAction", running);
  // The step buttons start a run, so they follow the same rule as the start command. A track
  // without a control is passed over.
  if (trackPanel_)
    for (int i = 0; i < d.TrackCount(); ++i)
      if (TTrackControl* c = trackPanel_->Control(i))
        c->ButtonWidget(TTrackButton::Step)->setEnabled(!running && quiet);
  set("VectorsClearSimResult", HasSimulationResults() && quiet);
  // Sequence commands rebuild the network: never under a running loop.
  set("VectorsNew", !running && !IsDiagramBlank());
  set("VectorRoot", quiet);
  set("VectorsLoad", !running && Simulator().TransitionStore().HasInputSequences());
  set("VectorsDelete", !running && Simulator().TransitionStore().HasInputSequences());
  set("VectorsStore", !running && sequencesModified_);
  set("VectorsStoreAs", !running);
  set("CloseTimingWindow", !running);
  setWindowTitle(QString::fromLatin1(kTimingCaption));
}

// --- TDiagramView ---------------------------------------------------------------------------------------

int32_t TTimingWindow::DiagramWidth() const { return canvas_ ? std::max(1, canvas_->width()) : 1000; }

void TTimingWindow::ScrollBarMoved(int32_t position) {
  // The model already holds this position. Without the blocker, setting the bar would send the
  // change back to the model and repaint.
  const QSignalBlocker quiet(scrollBarHorz_);
  scrollBarHorz_->setValue(position);
}

void TTimingWindow::ShowInformation(const std::string& text) {
  host_->Services().MessageBox(text, "m-Zlk", platform::MB_OK | platform::MB_ICONINFORMATION);
}

void TTimingWindow::ShowException(const std::string& text) { host_->Services().ShowException(text); }

// Lets the model set the state of a view command without knowing any Qt action. The number indexes
// kViewActionNames, so enum and name list must keep the same order; a number past the end or a
// name without an action is ignored.
void TTimingWindow::SetViewAction(TViewAction action, bool visible, bool enabled, const std::string& hint) {
  const auto index = static_cast<size_t>(action);
  if (index >= kViewActionCount) return;
  QAction* a = Action(kViewActionNames[index]);
  if (!a) return;
  a->setVisible(visible);
  a->setEnabled(enabled);
  if (!hint.empty()) {
    // The part before the bar is the tool tip and the part after it the status tip, whereas undo
    // captions are split into text and tool tip. An empty hint leaves the present tips alone.
    const auto bar = hint.find('|');
    a->setToolTip(Q(bar == std::string::npos ? hint : hint.substr(0, bar)));
    a->setStatusTip(Q(bar == std::string::npos ? hint : hint.substr(bar + 1)));
  }
}

void TTimingWindow::ValuePanelChanged(const std::string& caption, int32_t) { valueHeader_->setText(Q(caption)); }

void TTimingWindow::TracksChanged() {
  // The panel is tested because the model may report tracks before the layout has been built.
  if (!trackPanel_) return;
  for (TTrackWidget* w : trackPanel_->Widgets()) w->Layout();
}

// --- Keys and closing -------------------------------------------------------------------------------------

void TTimingWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Escape has two meanings: during a run it triggers the stop action, if that is enabled, and
      // otherwise it ends the current pointer mode. In both cases the key goes no further.
      if (circuitDocument_.IsRunning()) {
        if (Action("SimStopAction")->isEnabled()) Action("SimStopAction")->trigger();
      } else {
        CancelPointerMode();
      }
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      // A key that moved no track, or came with a modifier, goes on to the base class for its
      // usual handling.
      if (TrackKey(event)) return;
      break;
    case Qt::Key_Space:
      // Space repeats the step chosen last, as a click on that track's step button would. During a
      // run or without a step mode it does nothing, but the key is still consumed.
      if (!circuitDocument_.IsRunning() && Diagram().GetStepModeKind() != TStepKind::Off) {
        int track = -1;
        // The run starts only if the model still has a step track and accepts the click on it.
        if (Diagram().GetStepTrack(track) && Diagram().StepButtonClick(track)) {
          EndTimeMeterPlacement();
          Start_Simulation();
        }
      }
      return;
    default:
      break;
  }
  QMainWindow::keyPressEvent(event);
}

bool TTimingWindow::TrackKey(QKeyEvent* event) {
  // With a modifier held, the arrow keys are not track moves and stay free for other uses.
  if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      return MoveTrackUnderPointer(-1);
    case Qt::Key_Right:
    case Qt::Key_Down:
      return MoveTrackUnderPointer(1);
    case Qt::Key_Home:
      // Home and End ask for a far larger step than the arrows' single one and leave it to
      // MoveTrackUnderPointer to limit it to the list.
      return MoveTrackUnderPointer(-100000);
    case Qt::Key_End:
      return MoveTrackUnderPointer(100000);
    default:
      return false;
  }
}

void TTimingWindow::wheelEvent(QWheelEvent* event) {
  // Only the wheel's direction counts: deltas of -120 and -240 both move one step down. The bar
  // clamps the value at its ends, and its valueChanged signal does the scrolling and the repaint.
  scrollBarVert_->setValue(scrollBarVert_->value() + (event->angleDelta().y() < 0 ? 1 : -1));
  event->accept();
}

// Answers whether the window may close. The tests go from what blocks a close to what may be lost:
// a run in progress, then the changed track order, then the changed input sequences, whose answer
// decides.
bool TTimingWindow::FormCloseQuery() {
  CancelPointerMode();
  if (circuitDocument_.IsRunning()) {
    // During a run this close is refused whatever the user answers.
    AskStopSimulation();
    return false;
  }
  // Yes stores the order and clears the flag. No leaves the flag set, so the question comes again
  // if the close is then called off at the input sequences. Any other answer keeps the window
  // open.
  if (trackOrderModified_) {
    raise();
    host_->NotifyDialogPending();
    switch (
        Ask("Vertical ordering and/or visual properties modified!\r     Would you maintain the changes?", kQuestion)) {
      case platform::IDYES:
        Diagram().StoreTrackOrder();
        trackOrderModified_ = false;
        MarkModified();
        break;
      case platform::IDNO:
        break;
      default:
        return false;
    }
  }
  return AskSaveSequences(
      "Current input sequences modified!\r\r     Would you save them, before you close the window?");
}

// The counterpart of ApplySettingsAtShow. It reads the model, the canvas and the widgets' widths,
// so FormClose calls it before anything is taken apart.
void TTimingWindow::SaveSettings() {
  TSettings& o = options_;
  suite::GetFormBounds(this, o.TimingForm_Left, o.TimingForm_Top, o.TimingForm_Width, o.TimingForm_Height);
  o.TimingForm_PSWidth = panelSignals_->width();
  TTimingDiagram& d = Diagram();
  o.TimingMagnifierLeft = d.GetMagnifierLeft();
  o.TimingMagnifierWidth = d.GetMagnifierWidth();
  o.TimingMagnifyFactor = static_cast<int32_t>(d.GetMagnifierFactor());
  o.TimingMagnTrackWidth = d.GetMagnifierKeepsWidth();
  o.TimingMagnTextOnLeft = canvas_->Painter().MagnifierLabelOnLeft;
  // A hidden value panel has no width worth keeping, so the stored width stays as it was.
  o.TimingValueGridWidth =
      valuePanel_->width() > 0 && valuePanel_->isVisible() ? valuePanel_->width() : o.TimingValueGridWidth;
  // The handler was given the addresses of the two bar rectangles, so its state is saved first and
  // the rectangles are copied into the settings after that.
  toolBarHandler_.SaveState();
  CopyToolBarRects(false);
}

// --- Tool bars ----------------------------------------------------------------------------------------

void TTimingWindow::InitializeToolBars() {
  TSettings& o = options_;
  // The rectangles must be filled from the settings before Initialize, which gets pointers to
  // them.
  CopyToolBarRects(true);
  toolBarHandler_.OnChange = [this](suite::TToolBarHandler&) { UpdateOptionActions(); };
  // The simulation bar is never lost: it comes back shown with every window.
  o.ToolBarTiming_Visible = true;
  // The settings and rectangles go in by address, so both must live as long as the handler uses
  // them. The two empty entries at the end fill the places of bars this window does not have.
  toolBarHandler_.Initialize({.Window = this,
                              .Bars = {toolBarTiming_, toolBarView_, nullptr, nullptr},
                              .Settings = {suite::TToolBarSettings{&o.ToolBarTiming_Visible, &o.ToolBarTiming_Floating,
                                                                   &o.ToolBarTiming_Align, &timingBarRect_},
                                           suite::TToolBarSettings{&o.ToolBarView_Visible, &o.ToolBarView_Floating,
                                                                   &o.ToolBarView_Align, &viewBarRect_},
                                           suite::TToolBarSettings{}, suite::TToolBarSettings{}},
                              .StatusBar = statusBar_,
                              .StatusVisible = &o.TimingStatusBar_Visible,
                              .MessagePanel = timingMessages_,
                              .PopupMenu = timingMenu_,
                              .DockingEnabled = &o.TimingDockingEnabled,
                              .HideFloating = &o.HideToolBar_OnDeactivate});
  // Two bars on one side keep a row each.
  if (toolBarArea(toolBarTiming_) == toolBarArea(toolBarView_) && !toolBarBreak(toolBarView_))
    insertToolBarBreak(toolBarView_);
  // The window is the connection's context object, so the link ends with it and no change of state
  // reaches a deleted window.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
      toolBarHandler_.AppActivate();
    } else {
      toolBarHandler_.AppDeactivate();
      // Leaving the program ends what the pointer was doing.
      if (!loading_ && !closed_) {
        CancelPointerMode();
        EndTimeMeterPlacement();
        SetEditMode(TEditMode::Off);
        RepaintDiagram();
      }
    }
  });
}

void TTimingWindow::UpdateOptionActions() {
  // isVisibleTo tells whether the widget would be visible if this window were, so the check marks
  // are right even before the window is first shown.
  Action("OptionStatusBar")->setChecked(statusBar_->isVisibleTo(this));
  QAction* docking = Action("OptionEnableDocking");
  docking->setChecked(options_.TimingDockingEnabled);
  docking->setEnabled(toolBarTiming_->isVisibleTo(this));
  // Docking is offered only for a simulation bar that floats or is hidden; for a docked, visible
  // one the entry would have nothing to do.
  Action("OptionDockToolBar")->setVisible(toolBarTiming_->isFloating() || !toolBarTiming_->isVisibleTo(this));
}

// Copies both bars' rectangles in the direction the flag names: from the settings at start-up,
// back to them in SaveSettings.
void TTimingWindow::CopyToolBarRects(bool fromSettings) {
  TSettings& o = options_;
  suite::CopyBarRect(fromSettings, timingBarRect_, o.ToolBarTiming_Left, o.ToolBarTiming_Top, o.ToolBarTiming_Right,
                     o.ToolBarTiming_Bottom);
  suite::CopyBarRect(fromSettings, viewBarRect_, o.ToolBarView_Left, o.ToolBarView_Top, o.ToolBarView_Right,
                     o.ToolBarView_Bottom);
}

void TTimingWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // A move before AdjustLayout has run, or after the close, must not repaint, since RepaintDiagram
  // reads the model.
  if (layoutReady_ && !closed_) RepaintDiagram();
}

void TTimingWindow::FormClose() {
  if (closed_) return;
  // Set before the message box, whose event loop can bring further events: a second close, a move
  // or a change of program then finds the window closed and leaves the model alone.
  closed_ = true;
  // The box comes while everything it names still exists.
  if (creationFailed_)
    Ask("Timing Diagram Creation Error! The circuit can't be simulated!", platform::MB_OK | platform::MB_ICONERROR);
  // The settings are read from the model and the widgets, so they are saved before both are let
  // go.
  SaveSettings();
  // Widgets first, then the network they refer to.
  Diagram().ClearEditLists();
  ClearWarningMessages();
  // From here the simulator can no longer reach the window; the widgets let go of their tracks
  // next, and only then does the host learn that the window is closed.
  UnbindSimulatorEvents();
  trackPanel_->Detach();
  sequencesModified_ = false;
  trackOrderModified_ = false;
  host_->TimingWindowClosed(*this);
  // The host goes back to its ordinary work: the run is stopped before the kind changes to
  // animation, the circuit is marked for a new compile, and the main canvas is drawn again.
  host_->StopSimulation();
  host_->SetSimulationKind(TRunMode::Animation);
  host_->SetCompileNeeded(true);
  host_->RepaintCanvas();
}

void TTimingWindow::closeEvent(QCloseEvent* event) {
  // A window that FormClose has already closed is not asked again, and FormClose itself returns at
  // once on a second call.
  if (!closed_ && !FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  // The object is still handling its own event, so it is deleted later from the event loop, not
  // here.
  deleteLater();
}

// --- Opening -------------------------------------------------------------------------------------------

suite::TFormRef* TimingPlaceForm(TTimingWindow* window, const std::string& name) {
  // One place form at a time: the suite applies it at once.
  static std::unique_ptr<suite::TQtForm> form;
  // The length test together with the prefix test makes this an exact match that ignores case:
  // "TIMING" is accepted, "TimingX" and "Time" are not.
  if (!window || name.size() != 6 || !suite::StartsWithNoCase(name, "Timing")) return nullptr;
  // Making a new form destroys the one before it, so the answered pointer is good until the next
  // successful call and must not be deleted by the caller.
  form = std::make_unique<suite::TQtForm>(window);
  return form.get();
}

}  // namespace zelk::ui
