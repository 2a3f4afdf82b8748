// The main window's commands as tables: one row per hand-written action
// (object name, caption, shortcut, picture, state, what it does and whether
// it runs inside the busy bracket), by concern; then the menus and the tool
// bars as lists of the rows' names.  The component actions are made from
// the catalogue (MainWindowComponentActions.cpp) and take their places
// through the families named in the lists.

#include <QAction>
#include <QKeyCombination>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/ContextMenu.h"
#include "circuit/editor/DialogCommands.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/NetlistDebugWindow.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/editor/ToolIcons.h"
#include "suite/ui/Icons.h"

namespace zelk::ui {

namespace {

using TW = TMainWindow;
using TF = TActionFlag;

// Orientation actions by the template's orientation (0 right, 1 up, 2 left, 3 down).
const char* const kOrientationActions[] = {"ToolOrientRight", "ToolOrientUp", "ToolOrientLeft", "ToolOrientDown"};

// Both ends are included: Numbered("FileMostRecent", 1, 8) gives FileMostRecent1 to
// FileMostRecent8, and a first above last gives an empty list. The names must come out as the row
// builders spell them, since the menus find their actions by name.
std::vector<TEntry> Numbered(const char* prefix, int first, int last) {
  std::vector<TEntry> ids;
  for (int n = first; n <= last; ++n) ids.emplace_back(prefix + std::to_string(n));
  return ids;
}

// Takes the first list by value, so a braced list or a named one can be passed and the caller's
// own copy stays as it was. BuildMenus counts on this when it joins its debugger list and then
// uses it again.
std::vector<TEntry> Joined(std::vector<TEntry> a, const std::vector<TEntry>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The next multiplier, then the speed bar's frequency with it.
void CycleClockMultiplier(TW& f) {
  // The multiplier has to change first. The bar itself has not moved, so its present value is sent
  // through SpeedChanged again to bring the frequency in line, and the view is shown after each
  // step.
  f.ShowRunView(f.Simulation().CycleClockMultiplier());
  f.ShowRunView(f.Simulation().SpeedChanged(f.ClockAnimBar()->value()));
}

}  // namespace

// The tables; a friend of the window, so that the rows reach what they run.
struct TMainActionTable {
  // The row builders take no window: a handler receives it as an argument when it runs. Building a
  // table therefore changes nothing, and the actions come into being when MakeActions gets the
  // rows.
  static std::vector<TActionRow> FileRows();
  static std::vector<TActionRow> EditViewRows();
  static std::vector<TActionRow> ToolRows();
  static std::vector<TActionRow> SimulationRows();
  static std::vector<TActionRow> OptionRows();
  static std::vector<TActionRow> BoardRows();
  // Expects 0 to 3. Another value is still stored in the placement record, but it matches none of
  // the four orientation actions, so all four are set unchecked.
  static void SetOrientation(TW& f, uint8_t orientation);
  // Turns rows into actions and connects their handlers, inside or outside the busy bracket by the
  // Plain flag.
  static void MakeActions(TW& f, const std::vector<TActionRow>& rows);
  static void FillMenu(TW& f, QMenu* menu, const std::vector<TEntry>& entries);
  // Looks actions up by name, so it has to run after the rows and the component actions are made.
  static void BuildMenus(TW& f);
  static void BuildToolBars(TW& f);
};

// The fixed rows come first, then rows made in a loop for the recent files, then the two that
// close the list. The order here does not set the menu's order; BuildMenus lists the names itself.
std::vector<TActionRow> TMainActionTable::FileRows() {
  // A row may stop early, and the fields left out keep their defaults. Rows without a handler are
  // given their work elsewhere or serve as a name to look up.
  std::vector<TActionRow> rows = {
      {"FileNew", "&New", Qt::CTRL | Qt::Key_N, "document-new", TF::None, [](TW& f) { f.NewCircuit(); }},
      {"FileOpen", "&Open...", Qt::CTRL | Qt::Key_O, "document-open", TF::None,
       [](TW& f) { f.OpenDownLoadFile("", {.AskName = true, .NotifyTitle = true}); }},
      {"FileSave", "&Save", Qt::CTRL | Qt::Key_S, "document-save", TF::None,
       [](TW& f) { f.ShowDocumentOutcome(f.Documents().Save(TW::TSaveKind::Save)); }},
      {"FileSaveAs", "Save &As...", kNoKey, "document-save-as", TF::None,
       [](TW& f) { f.ShowDocumentOutcome(f.Documents().Save(TW::TSaveKind::SaveAs)); }},
      {"FileSaveImage",
       "Save Image...",
       Qt::CTRL | Qt::SHIFT | Qt::Key_S,
       {},
       TF::None,
       [](TW& f) { f.SaveImage(TImageSave::Dialog); }},
      {"Short_DebugGraphics",
       "Debug Graphics",
       Qt::SHIFT | Qt::Key_S,
       {},
       TF::None,
       [](TW& f) { f.SaveImage(TImageSave::PreviewAtOnce); }},
      {"FileExportVHDLDlg", "Export in &VHDL...", Qt::CTRL | Qt::Key_E, {}, TF::None, [](TW& f) { f.ExportToVHDL(); }},
      {"FileTestOnFpga", "&Test on FPGA...", Qt::CTRL | Qt::Key_P, {}, TF::None, [](TW& f) { f.TestOnFPGA(); }},
      {"FilePrint", "&Print...", kNoKey, "document-print", TF::None, [](TW& f) { f.PrintNow(); }},
      {"FilePaperSetup", "Pap&er Setup...", kNoKey, {}, TF::None, [](TW& f) { f.PaperSetup(); }},
      {"FilePrinterSetup", "P&rinter Setup...", kNoKey, {}, TF::Hidden | TF::Disabled},
      // Reached by the suite's commands.
      {"FileClose", "&Close"},
      {"FileCommand", "Command", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, {}, TF::Hidden},
  };
  // The recent files: an empty place opens nothing, and does not touch the
  // busy bracket either.
  for (int n = 1; n <= 8; ++n) {
    // The place number is captured by value because the loop variable is gone when the action
    // runs. For n = 1 the row is FileMostRecent1 with the caption "&1", so the digit is also the
    // menu's access key. The file name is not stored here but asked for at each click, so the row
    // stays right when the list changes.
    rows.push_back({"FileMostRecent" + std::to_string(n), "&" + std::to_string(n), kNoKey, {}, TF::Plain, [n](TW& f) {
                      // Both are set beforehand, so a lookup that leaves them alone reads as an
                      // empty, unmarked place.
                      bool marked = false;
                      std::string name;
                      f.Documents().GetRecentFile(n, marked, name);
                      // The order of the two tests matters: an empty name returns before BeginBusy
                      // is called, so no bracket is left open. A true result from BeginBusy also
                      // ends the handler, and then without EndBusy. The row is Plain because it
                      // handles the bracket itself; without that flag MakeActions would put a
                      // second one around it.
                      if (name.empty() || f.BeginBusy()) return;
                      // The mark read with the name goes on as Downloaded, unlike FileOpen, which
                      // passes an empty name and asks for one.
                      f.OpenDownLoadFile(name, {.Downloaded = marked, .NotifyTitle = true});
                      f.EndBusy();
                    }});
  }
  // A disabled line with no handler; the File menu places it straight after the eight recent
  // places.
  rows.push_back({"NoRecentFile", "None", kNoKey, {}, TF::Disabled});
  // Plain, so the window is not closed from within a busy bracket. QWidget::close sends a close
  // event, which the window may still refuse.
  rows.push_back({"FileExit", "E&xit", Qt::ALT | Qt::Key_X, "application-exit", TF::Plain, [](TW& f) { f.close(); }});
  return rows;
}

// Rows without a handler here are bound by the editor; the view commands and the switches carry
// their own. The zoom levels are made in a loop over the same limits that BuildMenus uses for its
// submenu.
std::vector<TActionRow> TMainActionTable::EditViewRows() {
  // The editor binds the editing commands and the pointer tools.
  std::vector<TActionRow> rows = {
      {"EditUndo", "&Undo", Qt::ALT | Qt::Key_Backspace, "edit-undo"},
      {"EditReDo", "&ReDo", kNoKey, {}, TF::Hidden | TF::Disabled},
      {"EditCut", "Cu&t", Qt::CTRL | Qt::Key_X, "edit-cut"},
      {"EditCopy", "&Copy", Qt::CTRL | Qt::Key_C, "edit-copy"},
      {"EditPaste", "&Paste", Qt::CTRL | Qt::Key_V, "edit-paste"},
      {"EditCopyImageAll", "Copy &Image", Qt::CTRL | Qt::SHIFT | Qt::Key_C},
      {"EditSelectAll", "Select &All", Qt::CTRL | Qt::Key_A},
      {"EditDelete", "&Delete", Qt::Key_Delete, "edit-delete"},
      {"EditDuplicate", "Duplicat&e", Qt::CTRL | Qt::SHIFT | Qt::Key_V},
      {"ViewPointAndZoomIN", "Zoom &IN", kNoKey, {}, TF::Checkable},
      {"ViewPointAndZoomOUT", "Zoom &OUT", kNoKey, {}, TF::Checkable},
      {"ViewPointAndPan", "&Pan", kNoKey, {}, TF::Checkable},
      {"ViewViewAll", "View All (Home)", kNoKey, "zoom-fit-best", TF::None, [](TW& f) { f.SetViewAll(); }},
      {"ViewZoomIn", "Speedy Zoom IN (PgUp)", kNoKey, "zoom-in", TF::None, [](TW& f) { f.ZoomIn(); }},
      {"ViewZoomOut", "Speedy Zoom OUT (PgDn)", kNoKey, "zoom-out", TF::None, [](TW& f) { f.ZoomOut(); }},
  };
  // Changing either limit changes the rows and the Zoom submenu together, since both run from
  // kMinZoom to kMaxZoom inclusive.
  for (int n = kMinZoom; n <= kMaxZoom; ++n) {
    // Qt's digit keys have consecutive codes, so n = 3 gives Qt::Key_3 and the shortcut Ctrl+3.
    // This holds for levels 0 to 9; 10 would land on the colon key.
    const QKeyCombination key = Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + n);
    rows.push_back({"ViewZoom" + std::to_string(n), "Zoom &" + std::to_string(n), key, {}, TF::Checkable, [n](TW& f) {
                      f.SetZoomLevel(n);
                    }});
  }
  // The captions of the switches follow the settings.
  rows.push_back({"ViewEditorGrid", "*Show/Hide Editor Grid*", Qt::CTRL | Qt::Key_G, {}, TF::None, [](TW& f) {
                    // The setting is flipped first because the message, the caption and the
                    // repaint below all go by the new value.
                    f.settings_.DrawingGrid = !f.settings_.DrawingGrid;
                    f.ShowStatusMessage(f.settings_.DrawingGrid ? "Drawing Grid: Visible" : "Drawing Grid: Hidden");
                    // The caption in the row, between asterisks, is a placeholder; this call puts
                    // in the text that fits the setting.
                    f.ApplyCaptionsFromSettings();
                    f.RepaintCanvas();
                  }});
  rows.push_back({"ViewOldStyleLib", "*3D/Flat Style*", Qt::SHIFT | Qt::Key_G, {}, TF::None, [](TW& f) {
                    // Same order as the grid switch: flip, report, renew the captions, repaint.
                    // The repaint makes symbols already on the canvas take the new style at once.
                    f.settings_.OldLibStyle = !f.settings_.OldLibStyle;
                    // The setting set draws the shaded 3D symbols; the texts say what is drawn.
                    f.ShowStatusMessage(f.settings_.OldLibStyle ? "'3D' Component Graphics Style"
                                                                : "'Flat' Component Graphics Style");
                    f.ApplyCaptionsFromSettings();
                    f.RepaintCanvas();
                  }});
  // Plain, since it changes the window's state and leaves the circuit alone.
  rows.push_back({"Short_Maximize", "*Max*", Qt::ALT | Qt::Key_F7, {}, TF::Plain, [](TW& f) {
                    // The window is asked for its state at each call, so the toggle stays right
                    // when the user maximizes or restores it by the title bar.
                    if (f.isMaximized()) {
                      f.showNormal();
                    } else {
                      f.showMaximized();
                    }
                  }});
  return rows;
}

// The common path of the four orientation actions and of ToolRotateToggle, so that the stored
// orientation, the check marks and the feedback on the canvas change together.
void TMainActionTable::SetOrientation(TW& f, uint8_t orientation) {
  // The erase runs while the record still holds the old orientation, and the redraw at the end
  // runs with the new one. Keep the change between the two calls.
  f.editor_->EraseFeedback();
  // The placement record is the one place the orientation is kept; ToolRotateToggle reads it back
  // from here.
  f.Database().PlacementRecord().Orientation = orientation;
  // The index is the orientation value itself, so the array must keep its order: 3 checks
  // ToolOrientDown and unchecks the other three. Qt flips a checkable action on a click before
  // triggering it, and this loop sets all four whatever that flip did. setChecked does not emit
  // triggered, so it does not start the handlers again.
  for (uint8_t i = 0; i < 4; ++i) f.Action(kOrientationActions[i])->setChecked(i == orientation);
  f.editor_->DrawFeedback();
}

std::vector<TActionRow> TMainActionTable::ToolRows() {
  return {
      // The editor binds the pointer tools.
      {"ToolPointer", "&Select", kNoKey, TToolPicture::Pointer, TF::Checkable},
      {"ToolBusWirePointAndSelect", "Select a Net", kNoKey, {}, TF::Checkable},
      {"ToolRubberDelete", "Select and &Delete", kNoKey, {}, TF::Checkable},
      {"ToolPropertiesSel", "&Properties", kNoKey, {}, TF::Checkable},
      {"HelpDataSheets", "&Component Info", kNoKey, "help-contextual", TF::Checkable},
      {"ToolRotater", "&Rotate", kNoKey, "object-rotate-right"},
      {"ToolOrientRight", "Right", kNoKey, {}, TF::Checkable, [](TW& f) { SetOrientation(f, 0); }},
      {"ToolOrientLeft", "Left", kNoKey, {}, TF::Checkable, [](TW& f) { SetOrientation(f, 2); }},
      {"ToolOrientUp", "Up", kNoKey, {}, TF::Checkable, [](TW& f) { SetOrientation(f, 1); }},
      {"ToolOrientDown", "Down", kNoKey, {}, TF::Checkable, [](TW& f) { SetOrientation(f, 3); }},
      // A quarter turn clockwise: right, down, left, up.
      {"ToolRotateToggle",
       "Ro&tate",
       Qt::Key_R,
       {},
       TF::None,
       [](TW& f) {
         // Indexed by the present orientation: from 0 (right) comes 3 (down), from 3 comes 2
         // (left), from 2 comes 1 (up), and from 1 comes 0 again.
         static const uint8_t next[] = {3, 0, 1, 2};
         const uint8_t o = f.Database().PlacementRecord().Orientation;
         // A value outside the table is not used as an index; it is passed on unchanged.
         SetOrientation(f, o < 4 ? next[o] : o);
       }},
      // The property commands of the context menu (DialogCommands.cpp binds them).
      {"ToolProperties", "&Properties"},
      {"ToolInterruptTimerProperties", "ToolInterruptTimerProperties"},
      {"ToolBusNameAndAliases", "ToolBusNameAndAliases"},
      {"ToolBusIndexes", "ToolBusIndexes"},
      {"ToolBusLabelFlags", "ToolBusLabelFlags"},
      {"ToolTapProperties", "ToolTapProperties"},
      {"ToolSplitProperties", "ToolSplitProperties"},
      {"ToolTextBoxProperties", "ToolTextBoxProperties"},
      {"ToolTapMultiSelection", "Tap Wire Index(es)"},
      {"ToolDefineTextBoxArrow", "Set &Arrow"},
      {"ToolClearTextBoxArrow", "&Cancel Arrow"},
      {"ToolTextBoxArrowEnable",
       "Enable TextBox Arrows",
       kNoKey,
       {},
       TF::None,
       [](TW& f) {
         f.settings_.TextBoxArrowsEnabled = !f.settings_.TextBoxArrowsEnabled;
         f.ShowStatusMessage(f.settings_.TextBoxArrowsEnabled ? "Text Box arrows Enabled" : "Text Box arrows Disabled");
         f.ApplyCaptionsFromSettings();
         // Text boxes already on the canvas have to be drawn again under the new setting.
         f.RepaintCanvas();
       }},
      {"ToolDoubleClickEnable",
       "Enable Mouse Double Click",
       kNoKey,
       {},
       TF::None,
       [](TW& f) {
         f.settings_.DoubleClickEnabled = !f.settings_.DoubleClickEnabled;
         f.ShowStatusMessage(f.settings_.DoubleClickEnabled ? "Mouse Double Click Enabled"
                                                            : "Mouse Double Click Disabled");
         // The captions are renewed but the canvas is not repainted, as this switch concerns mouse
         // input and not what is drawn.
         f.ApplyCaptionsFromSettings();
       }},
  };
}

// Most handlers follow one pattern: a call on Simulation() does the work and returns a result, and
// ShowRunView brings the window in line with it. A new command of this kind should pass its result
// on in the same way, or the controls may show an earlier state.
std::vector<TActionRow> TMainActionTable::SimulationRows() {
  return {
      {"CircuitCompile", "&Compile", kNoKey, {}, TF::None, [](TW& f) { f.ShowRunView(f.Simulation().Compile()); }},
      {"CircuitErrorCheck", "&Error Check", kNoKey, TToolPicture::ErrorCheck, TF::Checkable,
       [](TW& f) { f.DoCircuitErrorCheck(); }},
      {"CircuitErrorCheckClose", "&Hide Error Check List", kNoKey, {}, TF::None, [](TW& f) { f.HideCheckList(); }},
      // The netlist window binds it.
      {"CircuitNetListDebug", "Netlist &Debug", Qt::CTRL | Qt::Key_D},
      {"SimAnimationMode", "Interactive &Animation", Qt::CTRL | Qt::Key_F8, TToolPicture::AnimationMode, TF::Checkable,
       [](TW& f) { f.ShowRunView(f.Simulation().ChooseKind(TRunMode::Animation)); }},
      {"SimTimingMode", "&Timing Diagram Simulation", Qt::Key_F8, TToolPicture::TimingMode, TF::Checkable,
       [](TW& f) { f.ShowRunView(f.Simulation().ChooseKind(TRunMode::Timing)); }},
      {"SimStartAnimation", "&Start Animation", Qt::Key_F9, "media-playback-start", TF::Checkable,
       [](TW& f) { f.ShowRunView(f.Simulation().Start()); }},
      {"SimStopAnimation", "St&op Animation  (Esc)", kNoKey, "media-playback-stop", TF::Checkable,
       [](TW& f) { f.ShowRunView(f.Simulation().Stop()); }},
      // Reached by the suite's commands.
      {"SimPauseAnimation_inutile", "&Pause Animation"},
      {"Sim_AnimateClocks", "Animate Clocks", kNoKey, TToolPicture::AnimateClocks, TF::Checkable,
       [](TW& f) { f.ShowRunView(f.Simulation().ToggleClockAnimation()); }},
      // Its picture follows the multiplier (UpdateClockMultiplierPicture).
      {"SimClockMultiplier", "Clock Multiplier", kNoKey, {}, TF::None, CycleClockMultiplier},
  };
}

// The tool bar and status bar rows hand their work to toolBarHandler_ and are Plain, so they run
// without the busy bracket. The document and About rows are not Plain and run inside it.
std::vector<TActionRow> TMainActionTable::OptionRows() {
  return {
      {"OptionToolBarBase",
       "&Standard ToolBar",
       kNoKey,
       {},
       TF::Checkable | TF::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleToolBar(f.toolBarBase_); }},
      {"OptionToolBarComp",
       "&Component ToolBar",
       kNoKey,
       {},
       TF::Checkable | TF::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleToolBar(f.toolBarComponents_); }},
      {"OptionStatusBar",
       "&Status Bar",
       kNoKey,
       {},
       TF::Checkable | TF::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleStatusBar(); }},
      {"OptionDockToolBars",
       "Show and Dock &All ToolBars",
       kNoKey,
       {},
       TF::Plain,
       [](TW& f) { f.toolBarHandler_.DockAll(); }},
      {"OptionEnableDocking",
       "&Dockable ToolBar",
       kNoKey,
       {},
       TF::Checkable | TF::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleDocking(); }},
      {"OptionConfig", "&Configuration...", kNoKey, {}, TF::Disabled},
      // The switches bring their own bracket.
      {"Molvo_SwitchToMolvo",
       "Switch to Molvo",
       Qt::CTRL | Qt::Key_F7,
       {},
       TF::Plain,
       [](TW& f) { f.SwitchTool(TToolSwitch::Molvo); }},
      {"Molvo_SwitchToLast",
       "Switch to Last Tool",
       Qt::Key_F7,
       {},
       TF::Plain,
       [](TW& f) { f.SwitchTool(TToolSwitch::LastTool); }},
      {"Molvo_SwitchAllTools",
       "Switch All Tools",
       Qt::SHIFT | Qt::Key_F7,
       {},
       TF::Plain,
       [](TW& f) { f.SwitchTool(TToolSwitch::NextTool); }},
      {"HelpIndex", "&Index", kNoKey, {}, TF::Disabled},
      {"HelpVersionNotes",
       "&Version Notes",
       kNoKey,
       {},
       TF::None,
       [](TW& f) { f.ShowSuiteDocument(QStringLiteral("NoteVersione"), QStringLiteral("Version Notes")); }},
      {"HelpLicense",
       "&License Agreement",
       kNoKey,
       {},
       TF::None,
       [](TW& f) { f.ShowSuiteDocument(QStringLiteral("License"), QStringLiteral("License Agreement")); }},
      {"HelpAbout", "&About...", kNoKey, {}, TF::None, [](TW& f) { f.ShowAboutBox(); }},
  };
}

std::vector<TActionRow> TMainActionTable::BoardRows() {
  // The debugger windows of the board clicked last, by window kind.
  using TKind = vex8::TBoardWindowKind;
  // Makes a handler for one window kind. The kind is captured by value, since the parameter is
  // gone once the handler is returned. The board is not fixed here; it is found when the action
  // runs.
  const auto show = [](TKind kind) { return [kind](TW& f) { f.ShowVEX8WindowAtClick(kind); }; };
  return {
      {"SimVEX8ShowRegisters", "Registers", kNoKey, {}, TF::None, show(TKind::Registers)},
      {"SimVEX8ShowMemory", "Memory", kNoKey, {}, TF::None, show(TKind::Memory)},
      {"SimVEX8ShowObjectCode", "Object Code", kNoKey, {}, TF::None, show(TKind::ObjectCode)},
      {"SimVEX8ShowPorts", "Input/Output Ports", kNoKey, {}, TF::None, show(TKind::Ports)},
      {"SimVEX8ShowSymTable", "Symbol Table", kNoKey, {}, TF::None, show(TKind::Symbols)},
      {"SimVEX8SourceCode", "Source Code", kNoKey, {}, TF::None, show(TKind::Source)},
      {"SimVEX8LoadFlashROM", "Load VEX8 Flash ROM", kNoKey, {}, TF::None, [](TW& f) { f.LoadVEX8FlashRom(); }},
      {"SimVEX8HelpWindow", "VEX8 Microcomputer", kNoKey, {}, TF::Plain, [](TW& f) { f.ShowVEX8BoardGuide(); }},
      // Its menu holds the six windows (the context menu offers it on a board).
      {"SimShowVEX8DebuggerTools", "VEX8 Debugger"},
  };
}

// The rows are needed only during this call, so callers may pass a temporary table.
void TMainActionTable::MakeActions(TW& f, const std::vector<TActionRow>& rows) {
  f.actions_.Make(rows, [&f](QAction* a, const TActionRow& row) {
    // The handler is copied into the closure because the row may be destroyed soon after this
    // call, while the action lives on. The window is held by reference and must outlive the
    // connection.
    auto work = [&f, handler = row.Handler] { handler(f); };
    if (HasFlag(row.Flags, TF::Plain)) {
      // With the window as context object, Qt drops the connection when the window is destroyed,
      // so the reference to it is not used afterwards.
      QObject::connect(a, &QAction::triggered, &f, work);
    } else {
      // Rows without Plain come here: ViewZoomIn runs inside the bracket, while Short_Maximize is
      // connected directly above.
      f.BindInBracket(a, work);
    }
  });
}

// The window's own families: the component groups, current and legacy.
void TMainActionTable::FillMenu(TW& f, QMenu* menu, const std::vector<TEntry>& entries) {
  // The callback is given the family's name without the star: "*ComponentGroups" in a list arrives
  // as "ComponentGroups". A name that neither branch knows adds nothing to the menu.
  f.actions_.FillMenu(menu, entries, [&f](const std::string& family, QMenu* into) {
    if (family == "ComponentGroups") {
      f.AddComponentGroups(into, TComponentLibrary::Current);
    } else if (family == "LegacyLibrary") {
      // Parented by the window, as the drop-downs of the groups are.
      auto* legacy = new QMenu(QStringLiteral("&Legacy Library"), &f);
      f.AddComponentGroups(legacy, TComponentLibrary::Legacy);
      // QMenu::addMenu does not take ownership of a menu passed to it, so the parent given at
      // creation is what frees it.
      into->addMenu(legacy);
    }
  });
}

void TMainActionTable::BuildMenus(TW& f) {
  // Used twice: with two more entries as a submenu of Simulation, and alone as the menu of
  // SimShowVEX8DebuggerTools. A window added here appears in both.
  const std::vector<TEntry> debugger = {"SimVEX8ShowRegisters", "SimVEX8ShowMemory",   "SimVEX8ShowObjectCode",
                                        "SimVEX8ShowPorts",     "SimVEX8ShowSymTable", "SimVEX8SourceCode"};
  // Each entry is a menu's name, title and contents. In the contents "-" separates groups, a star
  // marks a family filled by the callback in FillMenu, and a nested entry with a title is a
  // submenu. Names starting with Cmp have no row in this table; they belong to the component
  // actions.
  const TEntry menus[] = {
      {"FileMenu", "&File",
       Joined({"FileNew", "FileOpen", "FileSave", "FileSaveAs", "-", "FileSaveImage", "FileExportVHDLDlg",
               "FileTestOnFpga", "-", "FilePrint", "FilePaperSetup", "-"},
              Joined(Numbered("FileMostRecent", 1, 8), {"NoRecentFile", "-", "FileExit"}))},
      {"EditMenu",
       "&Edit",
       {"EditUndo", "-", "EditCut", "EditCopy", "EditPaste", "EditCopyImageAll", "EditSelectAll", "EditDelete",
        "EditDuplicate"}},
      {"ViewMenu",
       "&View",
       {"ViewPointAndZoomIN", "ViewPointAndZoomOUT", "ViewPointAndPan", "-", "ViewViewAll", "ViewZoomIn", "ViewZoomOut",
        TEntry("", "&Zoom", Numbered("ViewZoom", kMinZoom, kMaxZoom)), "-", "ViewEditorGrid", "ViewOldStyleLib"}},
      {"ToolMenu",
       "&Tools",
       {"ToolPointer", "ToolBusWirePointAndSelect", "ToolRubberDelete", "ToolPropertiesSel", "HelpDataSheets", "-",
        "ToolRotater", "ToolOrientRight", "ToolOrientLeft", "ToolOrientUp", "ToolOrientDown", "ToolRotateToggle", "-",
        "ToolTextBoxArrowEnable", "ToolDoubleClickEnable"}},
      // The component groups of the current library, then the legacy ones.
      {"CircuitMenu",
       "&Circuit",
       {"CircuitCompile", "CircuitErrorCheck", "CircuitErrorCheckClose", "CircuitNetListDebug", "-", "CmpWire",
        "*ComponentGroups", "CmpTextBox", "*LegacyLibrary"}},
      {"SimulationMenu",
       "&Simulation",
       {"SimAnimationMode", "SimTimingMode", "-", "SimStartAnimation", "SimStopAnimation", "Sim_AnimateClocks",
        "SimClockMultiplier",
        TEntry("", "VEX8 Debugger", Joined(debugger, {"SimVEX8LoadFlashROM", "SimVEX8HelpWindow"}))}},
      {"OptionsMenu",
       "&Options",
       {TEntry("OptionToolBarsMenu", "&ToolBars",
               {"OptionToolBarBase", "OptionToolBarComp", "OptionStatusBar", "-", "OptionDockToolBars",
                "OptionEnableDocking"}),
        "OptionConfig"}},
      {"MolvoMenuItems", "&Molvo", {"Molvo_SwitchToMolvo", "Molvo_SwitchToLast", "Molvo_SwitchAllTools"}},
      {"HelpMenu", "&Help", {"HelpIndex", "HelpVersionNotes", "HelpLicense", "HelpAbout"}},
  };
  for (const TEntry& m : menus) {
    QMenu* menu = f.menuBar()->addMenu(QString::fromUtf8(m.Title));
    menu->setObjectName(QString::fromStdString(m.Id));
    // Registered under its name, so that the menu can be found later by that name, as its object
    // name also allows.
    f.actions_.AddMenu(m.Id, menu);
    FillMenu(f, menu, m.Entries);
  }
  // This submenu is made while the Options menu is filled, so the lookup has to follow the loop.
  // That is why its entry has a name, while those of Zoom and the debugger submenu are empty.
  f.toolBarsMenu_ = f.Menu("OptionToolBarsMenu");
  // The six debugger windows as one submenu, offered by the context menu on
  // a board.
  auto* windows = new QMenu(QStringLiteral("VEX8 Debugger"), &f);
  FillMenu(f, windows, debugger);
  // Gives the action a submenu to open in place of a command. The action comes from BoardRows,
  // which must have been made by now.
  f.Action("SimShowVEX8DebuggerTools")->setMenu(windows);
}

void TMainActionTable::BuildToolBars(TW& f) {
  // One callback serves both bars; each list names just the family it needs.
  auto family = [&f](const std::string& name, QToolBar* bar) {
    if (name == "ClockSpeed") {
      // A widget, not an action: the bar takes over the panel itself, so the family can stand in
      // one bar only.
      bar->addWidget(f.panelClockSpeed_);
    } else if (name == "ComponentGroupButtons") {
      f.AddComponentGroupButtons(bar);
    }
  };
  // The bars use the same actions as the menus, so check marks, pictures and enabled states agree
  // in both without further work.
  f.actions_.FillToolBar(f.toolBarBase_,
                         {"FileNew", "FileOpen", "FileSave", "FilePrint", "ViewViewAll", "ViewZoomIn", "ViewZoomOut",
                          "-", "SimAnimationMode", "SimTimingMode", "SimStartAnimation", "SimStopAnimation",
                          "Sim_AnimateClocks", "SimClockMultiplier", "*ClockSpeed"},
                         family);
  // The component groups are drop-down buttons.
  f.actions_.FillToolBar(f.toolBarComponents_,
                         {"ToolPointer", "CmpWire", "*ComponentGroupButtons", "CmpTextBox", "-", "ToolRotater",
                          "HelpDataSheets", "CircuitErrorCheck"},
                         family);
}

// The order is the contract here: first all actions, then the menus and tool bars that look them
// up by name, and last the installers that work with the finished actions.
void TMainWindow::BuildActions() {
  using TTable = TMainActionTable;
  // The braced list keeps the five tables alive until the loop ends. Each is handed on by
  // reference, and MakeActions copies the handlers it needs.
  for (const auto& rows :
       {TTable::FileRows(), TTable::EditViewRows(), TTable::ToolRows(), TTable::SimulationRows(), TTable::OptionRows()})
    TTable::MakeActions(*this, rows);
  // Must come before the menus and tool bars, whose lists name CmpWire and CmpTextBox.
  BuildComponentActions();
  TTable::MakeActions(*this, TTable::BoardRows());
  BuildSimulationControls();
  TTable::BuildMenus(*this);
  TTable::BuildToolBars(*this);
  // The context menu and the property commands with their dialogs.
  InstallContextMenu(*this);
  // Runs late because it binds rows made above without a handler, such as ToolProperties.
  InstallDialogCommands(*this);
  // Likewise for CircuitNetListDebug, whose row has a caption and a shortcut but no handler.
  InstallNetlistDebug(*this);
}

}  // namespace zelk::ui
