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

using TW = TZELKMainForm;

// In a namespace of its own, so that its operators are found by argument and
// do not hide the key operators of Qt in the rows below.
namespace action_flags {

enum class TActionFlag : unsigned {
  None = 0,
  Checkable = 1,
  Disabled = 2,
  Hidden = 4,
  // Runs outside the busy bracket: the handler brings its own, or needs none.
  Plain = 8,
};

constexpr TActionFlag operator|(TActionFlag a, TActionFlag b) {
  return static_cast<TActionFlag>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr TActionFlag operator&(TActionFlag a, TActionFlag b) {
  return static_cast<TActionFlag>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool Has(TActionFlag flags, TActionFlag flag) { return (flags & flag) != TActionFlag::None; }

}  // namespace action_flags
using action_flags::TActionFlag;

// A freedesktop name, or one of the simulator's own drawn pictures.
struct TPicture {
  TPicture() = default;
  TPicture(const char* theme) : Theme(theme) {}  // rows name pictures plainly
  TPicture(TToolPicture own) : Own(own) {}
  const char* Theme = nullptr;
  std::optional<TToolPicture> Own;
};

using THandler = std::function<void(TW&)>;

constexpr QKeyCombination kNoKey{};

struct TActionRow {
  std::string Id;  // the action's object name
  std::string Caption;
  QKeyCombination Shortcut = kNoKey;
  TPicture Picture{};
  TActionFlag Flags = TActionFlag::None;
  THandler Handler{};  // none: another part of the program binds it
};

// An entry of a menu or a tool bar: a row's name, a separator ("-"), a
// family the window makes itself ("*Name"), or a submenu (Title set; Id its
// object name, may be empty).
struct TEntry {
  TEntry(const char* id) : Id(id) {}  // lists name their rows plainly
  TEntry(std::string id) : Id(std::move(id)) {}
  TEntry(const char* id, const char* title, std::vector<TEntry> entries)
      : Id(id), Title(title), Entries(std::move(entries)) {}
  std::string Id;
  const char* Title = nullptr;
  std::vector<TEntry> Entries;
};

// Orientation actions by the template's orientation (0 right, 1 up, 2 left, 3 down).
const char* const kOrientationActions[] = {"ToolOrientRight", "ToolOrientUp", "ToolOrientLeft", "ToolOrientDown"};

std::vector<TEntry> Numbered(const char* prefix, int first, int last) {
  std::vector<TEntry> ids;
  for (int n = first; n <= last; ++n) ids.emplace_back(prefix + std::to_string(n));
  return ids;
}

std::vector<TEntry> Joined(std::vector<TEntry> a, const std::vector<TEntry>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// The tables; a friend of the window, so that the rows reach what they run.
struct TMainActionTable {
  static std::vector<TActionRow> FileRows();
  static std::vector<TActionRow> EditViewRows();
  static std::vector<TActionRow> ToolRows();
  static std::vector<TActionRow> SimulationRows();
  static std::vector<TActionRow> OptionRows();
  static std::vector<TActionRow> BoardRows();
  static void SetOrientation(TW& f, uint8_t orientation);
  static void MakeActions(TW& f, const std::vector<TActionRow>& rows);
  static void FillMenu(TW& f, QMenu* menu, const std::vector<TEntry>& entries);
  static void FillToolBar(TW& f, QToolBar* bar, const std::vector<TEntry>& entries);
  static void BuildMenus(TW& f);
  static void BuildToolBars(TW& f);
};

std::vector<TActionRow> TMainActionTable::FileRows() {
  std::vector<TActionRow> rows = {
      {"FileNew", "&New", Qt::CTRL | Qt::Key_N, "document-new", TActionFlag::None, [](TW& f) { f.NewCircuit(); }},
      {"FileOpen", "&Open...", Qt::CTRL | Qt::Key_O, "document-open", TActionFlag::None,
       [](TW& f) { f.OpenDownLoadFile("", false, true, true); }},
      {"FileSave", "&Save", Qt::CTRL | Qt::Key_S, "document-save", TActionFlag::None,
       [](TW& f) { f.SaveCircuit(TW::TSaveKind::Save); }},
      {"FileSaveAs", "Save &As...", kNoKey, "document-save-as", TActionFlag::None,
       [](TW& f) { f.SaveCircuit(TW::TSaveKind::SaveAs); }},
      {"FileSaveImage",
       "Save Image...",
       Qt::CTRL | Qt::SHIFT | Qt::Key_S,
       {},
       TActionFlag::None,
       [](TW& f) { f.SaveImage(false); }},
      {"Short_DebugGraphics",
       "Debug Graphics",
       Qt::SHIFT | Qt::Key_S,
       {},
       TActionFlag::None,
       [](TW& f) { f.SaveImage(true); }},
      {"FileExportVHDLDlg",
       "Export in &VHDL...",
       Qt::CTRL | Qt::Key_E,
       {},
       TActionFlag::None,
       [](TW& f) { f.ExportToVHDL(); }},
      {"FileTestOnFpga",
       "&Test on FPGA...",
       Qt::CTRL | Qt::Key_P,
       {},
       TActionFlag::None,
       [](TW& f) { f.TestOnFPGA(); }},
      {"FilePrint", "&Print...", kNoKey, "document-print", TActionFlag::None, [](TW& f) { f.PrintNow(); }},
      {"FilePaperSetup", "Pap&er Setup...", kNoKey, {}, TActionFlag::None, [](TW& f) { f.PaperSetup(); }},
      {"FilePrinterSetup", "P&rinter Setup...", kNoKey, {}, TActionFlag::Hidden | TActionFlag::Disabled},
      // Reached by the suite's commands.
      {"FileClose", "&Close"},
      {"FileCommand", "Command", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, {}, TActionFlag::Hidden},
  };
  // The recent files: an empty place opens nothing, and does not touch the
  // busy bracket either.
  for (int n = 1; n <= 8; ++n) {
    rows.push_back(
        {"FileMostRecent" + std::to_string(n), "&" + std::to_string(n), kNoKey, {}, TActionFlag::Plain, [n](TW& f) {
           bool marked = false;
           std::string name;
           f.GetRecentFile(n, marked, name);
           if (name.empty() || f.BeginBusy()) return;
           f.OpenDownLoadFile(name, marked, false, true);
           f.EndBusy();
         }});
  }
  rows.push_back({"NoRecentFile", "None", kNoKey, {}, TActionFlag::Disabled});
  rows.push_back(
      {"FileExit", "E&xit", Qt::ALT | Qt::Key_X, "application-exit", TActionFlag::Plain, [](TW& f) { f.close(); }});
  return rows;
}

std::vector<TActionRow> TMainActionTable::EditViewRows() {
  // The editor binds the editing commands and the pointer tools.
  std::vector<TActionRow> rows = {
      {"EditUndo", "&Undo", Qt::ALT | Qt::Key_Backspace, "edit-undo"},
      {"EditReDo", "&ReDo", kNoKey, {}, TActionFlag::Hidden | TActionFlag::Disabled},
      {"EditCut", "Cu&t", Qt::CTRL | Qt::Key_X, "edit-cut"},
      {"EditCopy", "&Copy", Qt::CTRL | Qt::Key_C, "edit-copy"},
      {"EditPaste", "&Paste", Qt::CTRL | Qt::Key_V, "edit-paste"},
      {"EditCopyImageAll", "Copy &Image", Qt::CTRL | Qt::SHIFT | Qt::Key_C},
      {"EditSelectAll", "Select &All", Qt::CTRL | Qt::Key_A},
      {"EditDelete", "&Delete", Qt::Key_Delete, "edit-delete"},
      {"EditDuplicate", "Duplicat&e", Qt::CTRL | Qt::SHIFT | Qt::Key_V},
      {"ViewPointAndZoomIN", "Zoom &IN", kNoKey, {}, TActionFlag::Checkable},
      {"ViewPointAndZoomOUT", "Zoom &OUT", kNoKey, {}, TActionFlag::Checkable},
      {"ViewPointAndPan", "&Pan", kNoKey, {}, TActionFlag::Checkable},
      {"ViewViewAll", "View All (Home)", kNoKey, "zoom-fit-best", TActionFlag::None, [](TW& f) { f.SetViewAll(); }},
      {"ViewZoomIn", "Speedy Zoom IN (PgUp)", kNoKey, "zoom-in", TActionFlag::None, [](TW& f) { f.CambiaScala(-1); }},
      {"ViewZoomOut", "Speedy Zoom OUT (PgDn)", kNoKey, "zoom-out", TActionFlag::None,
       [](TW& f) { f.CambiaScala(-2); }},
  };
  for (int n = kMinZoom; n <= kMaxZoom; ++n) {
    const QKeyCombination key = Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + n);
    rows.push_back(
        {"ViewZoom" + std::to_string(n), "Zoom &" + std::to_string(n), key, {}, TActionFlag::Checkable, [n](TW& f) {
           f.CambiaScala(n);
         }});
  }
  // The captions of the switches follow the settings.
  rows.push_back({"ViewEditorGrid", "*Show/Hide Editor Grid*", Qt::CTRL | Qt::Key_G, {}, TActionFlag::None, [](TW& f) {
                    f.settings_.DrawingGrid = !f.settings_.DrawingGrid;
                    f.ShowStatusMessage(f.settings_.DrawingGrid ? "Drawing Grid: Visible" : "Drawing Grid: Hidden");
                    f.ApplyCaptionsFromSettings();
                    f.RepaintCanvas();
                  }});
  rows.push_back({"ViewOldStyleLib", "*3D/Flat Style*", Qt::SHIFT | Qt::Key_G, {}, TActionFlag::None, [](TW& f) {
                    f.settings_.OldLibStyle = !f.settings_.OldLibStyle;
                    // The setting set draws the shaded 3D symbols; the texts say what is drawn.
                    f.ShowStatusMessage(f.settings_.OldLibStyle ? "'3D' Component Graphics Style"
                                                                : "'Flat' Component Graphics Style");
                    f.ApplyCaptionsFromSettings();
                    f.RepaintCanvas();
                  }});
  rows.push_back({"Short_Maximize", "*Max*", Qt::ALT | Qt::Key_F7, {}, TActionFlag::Plain, [](TW& f) {
                    if (f.isMaximized()) {
                      f.showNormal();
                    } else {
                      f.showMaximized();
                    }
                  }});
  return rows;
}

void TMainActionTable::SetOrientation(TW& f, uint8_t orientation) {
  f.editor_->EraseFeedback();
  f.Database().PlacementRecord().Orientation = orientation;
  for (uint8_t i = 0; i < 4; ++i) f.Action(kOrientationActions[i])->setChecked(i == orientation);
  f.editor_->DrawFeedback();
}

std::vector<TActionRow> TMainActionTable::ToolRows() {
  return {
      // The editor binds the pointer tools.
      {"ToolPointer", "&Select", kNoKey, TToolPicture::Pointer, TActionFlag::Checkable},
      {"ToolBusWirePointAndSelect", "Select a Net", kNoKey, {}, TActionFlag::Checkable},
      {"ToolRubberDelete", "Select and &Delete", kNoKey, {}, TActionFlag::Checkable},
      {"ToolPropertiesSel", "&Properties", kNoKey, {}, TActionFlag::Checkable},
      {"HelpDataSheets", "&Component Info", kNoKey, "help-contextual", TActionFlag::Checkable},
      {"ToolRotater", "&Rotate", kNoKey, "object-rotate-right"},
      {"ToolOrientRight", "Right", kNoKey, {}, TActionFlag::Checkable, [](TW& f) { SetOrientation(f, 0); }},
      {"ToolOrientLeft", "Left", kNoKey, {}, TActionFlag::Checkable, [](TW& f) { SetOrientation(f, 2); }},
      {"ToolOrientUp", "Up", kNoKey, {}, TActionFlag::Checkable, [](TW& f) { SetOrientation(f, 1); }},
      {"ToolOrientDown", "Down", kNoKey, {}, TActionFlag::Checkable, [](TW& f) { SetOrientation(f, 3); }},
      // A quarter turn clockwise: right, down, left, up.
      {"ToolRotateToggle",
       "Ro&tate",
       Qt::Key_R,
       {},
       TActionFlag::None,
       [](TW& f) {
         static const uint8_t next[] = {3, 0, 1, 2};
         const uint8_t o = f.Database().PlacementRecord().Orientation;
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
       TActionFlag::None,
       [](TW& f) {
         f.settings_.TextBoxArrowsEnabled = !f.settings_.TextBoxArrowsEnabled;
         f.ShowStatusMessage(f.settings_.TextBoxArrowsEnabled ? "Text Box arrows Enabled" : "Text Box arrows Disabled");
         f.ApplyCaptionsFromSettings();
         f.RepaintCanvas();
       }},
      {"ToolDoubleClickEnable",
       "Enable Mouse Double Click",
       kNoKey,
       {},
       TActionFlag::None,
       [](TW& f) {
         f.settings_.DoubleClickEnabled = !f.settings_.DoubleClickEnabled;
         f.ShowStatusMessage(f.settings_.DoubleClickEnabled ? "Mouse Double Click Enabled"
                                                            : "Mouse Double Click Disabled");
         f.ApplyCaptionsFromSettings();
       }},
  };
}

std::vector<TActionRow> TMainActionTable::SimulationRows() {
  return {
      {"CircuitCompile", "&Compile", kNoKey, {}, TActionFlag::None, [](TW& f) { f.CompileCircuit(); }},
      {"CircuitErrorCheck", "&Error Check", kNoKey, TToolPicture::ErrorCheck, TActionFlag::Checkable,
       [](TW& f) { f.DoCircuitErrorCheck(); }},
      {"CircuitErrorCheckClose",
       "&Hide Error Check List",
       kNoKey,
       {},
       TActionFlag::None,
       [](TW& f) { f.HideCheckList(); }},
      // The netlist window binds it.
      {"CircuitNetListDebug", "Netlist &Debug", Qt::CTRL | Qt::Key_D},
      {"SimAnimationMode", "Interactive &Animation", Qt::CTRL | Qt::Key_F8, TToolPicture::AnimationMode,
       TActionFlag::Checkable, [](TW& f) { f.SetuUpSimulationKind(0); }},
      {"SimTimingMode", "&Timing Diagram Simulation", Qt::Key_F8, TToolPicture::TimingMode, TActionFlag::Checkable,
       [](TW& f) { f.SetuUpSimulationKind(1); }},
      {"SimStartAnimation", "&Start Animation", Qt::Key_F9, "media-playback-start", TActionFlag::Checkable,
       [](TW& f) { f.StartSimulation(); }},
      {"SimStopAnimation", "St&op Animation  (Esc)", kNoKey, "media-playback-stop", TActionFlag::Checkable,
       [](TW& f) { f.StopSimulation(); }},
      // Reached by the suite's commands.
      {"SimPauseAnimation_inutile", "&Pause Animation"},
      {"Sim_AnimateClocks", "Animate Clocks", kNoKey, TToolPicture::AnimateClocks, TActionFlag::Checkable,
       [](TW& f) { f.ToggleClockAnimation(); }},
      // Its picture follows the multiplier (UpdateClockMultiplierPicture).
      {"SimClockMultiplier",
       "Clock Multiplier",
       kNoKey,
       {},
       TActionFlag::None,
       [](TW& f) { f.CycleClockMultiplier(); }},
  };
}

std::vector<TActionRow> TMainActionTable::OptionRows() {
  return {
      {"OptionToolBarBase",
       "&Standard ToolBar",
       kNoKey,
       {},
       TActionFlag::Checkable | TActionFlag::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleToolBar(f.toolBarBase_); }},
      {"OptionToolBarComp",
       "&Component ToolBar",
       kNoKey,
       {},
       TActionFlag::Checkable | TActionFlag::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleToolBar(f.toolBarComponents_); }},
      {"OptionStatusBar",
       "&Status Bar",
       kNoKey,
       {},
       TActionFlag::Checkable | TActionFlag::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleStatusBar(); }},
      {"OptionDockToolBars",
       "Show and Dock &All ToolBars",
       kNoKey,
       {},
       TActionFlag::Plain,
       [](TW& f) { f.toolBarHandler_.DockAll(); }},
      {"OptionEnableDocking",
       "&Dockable ToolBar",
       kNoKey,
       {},
       TActionFlag::Checkable | TActionFlag::Plain,
       [](TW& f) { f.toolBarHandler_.ToggleDocking(); }},
      {"OptionConfig", "&Configuration...", kNoKey, {}, TActionFlag::Disabled},
      // The switches bring their own bracket.
      {"Molvo_SwitchToMolvo",
       "Switch to Molvo",
       Qt::CTRL | Qt::Key_F7,
       {},
       TActionFlag::Plain,
       [](TW& f) { f.SwitchTool(TToolSwitch::Molvo); }},
      {"Molvo_SwitchToLast",
       "Switch to Last Tool",
       Qt::Key_F7,
       {},
       TActionFlag::Plain,
       [](TW& f) { f.SwitchTool(TToolSwitch::LastTool); }},
      {"Molvo_SwitchAllTools",
       "Switch All Tools",
       Qt::SHIFT | Qt::Key_F7,
       {},
       TActionFlag::Plain,
       [](TW& f) { f.SwitchTool(TToolSwitch::NextTool); }},
      {"HelpIndex", "&Index", kNoKey, {}, TActionFlag::Disabled},
      {"HelpVersionNotes",
       "&Version Notes",
       kNoKey,
       {},
       TActionFlag::None,
       [](TW& f) { f.ShowSuiteDocument(QStringLiteral("NoteVersione"), QStringLiteral("Version Notes")); }},
      {"HelpLicense",
       "&License Agreement",
       kNoKey,
       {},
       TActionFlag::None,
       [](TW& f) { f.ShowSuiteDocument(QStringLiteral("License"), QStringLiteral("License Agreement")); }},
      {"HelpAbout", "&About...", kNoKey, {}, TActionFlag::None, [](TW& f) { f.ShowAboutBox(); }},
  };
}

std::vector<TActionRow> TMainActionTable::BoardRows() {
  // The debugger windows of the board clicked last, by window kind.
  const auto show = [](int kind) { return [kind](TW& f) { f.ShowVEX8WindowAtClick(kind); }; };
  return {
      {"SimVEX8ShowRegisters", "Registers", kNoKey, {}, TActionFlag::None, show(0)},
      {"SimVEX8ShowMemory", "Memory", kNoKey, {}, TActionFlag::None, show(1)},
      {"SimVEX8ShowObjectCode", "Object Code", kNoKey, {}, TActionFlag::None, show(5)},
      {"SimVEX8ShowPorts", "Input/Output Ports", kNoKey, {}, TActionFlag::None, show(4)},
      {"SimVEX8ShowSymTable", "Symbol Table", kNoKey, {}, TActionFlag::None, show(6)},
      {"SimVEX8SourceCode", "Source Code", kNoKey, {}, TActionFlag::None, show(7)},
      {"SimVEX8LoadFlashROM",
       "Load VEX8 Flash ROM",
       kNoKey,
       {},
       TActionFlag::None,
       [](TW& f) { f.LoadVEX8FlashRom(); }},
      {"SimVEX8HelpWindow",
       "VEX8 Microcomputer",
       kNoKey,
       {},
       TActionFlag::Plain,
       [](TW& f) { f.ShowVEX8BoardGuide(); }},
      // Its menu holds the six windows (the context menu offers it on a board).
      {"SimShowVEX8DebuggerTools", "VEX8 Debugger"},
  };
}

void TMainActionTable::MakeActions(TW& f, const std::vector<TActionRow>& rows) {
  for (const TActionRow& row : rows) {
    QAction* a = f.AddAction(row.Id, QString::fromStdString(row.Caption),
                             row.Shortcut == kNoKey ? QKeySequence() : QKeySequence(row.Shortcut));
    if (Has(row.Flags, TActionFlag::Checkable)) a->setCheckable(true);
    if (Has(row.Flags, TActionFlag::Hidden)) a->setVisible(false);
    if (Has(row.Flags, TActionFlag::Disabled)) a->setEnabled(false);
    if (row.Picture.Theme) a->setIcon(suite::ThemeIcon(row.Picture.Theme));
    if (row.Picture.Own) a->setIcon(ToolPicture(*row.Picture.Own));
    if (!row.Handler) continue;
    auto work = [&f, handler = row.Handler] { handler(f); };
    if (Has(row.Flags, TActionFlag::Plain)) {
      QObject::connect(a, &QAction::triggered, &f, work);
    } else {
      f.BindInBracket(a, work);
    }
  }
}

void TMainActionTable::FillMenu(TW& f, QMenu* menu, const std::vector<TEntry>& entries) {
  for (const TEntry& e : entries) {
    if (e.Title) {
      QMenu* sub = menu->addMenu(QString::fromUtf8(e.Title));
      if (!e.Id.empty()) {
        sub->setObjectName(QString::fromStdString(e.Id));
        f.menus_.emplace(e.Id, sub);
      }
      FillMenu(f, sub, e.Entries);
    } else if (e.Id == "-") {
      menu->addSeparator();
    } else if (e.Id == "*ComponentGroups") {
      f.AddComponentGroups(menu, false);
    } else if (e.Id == "*LegacyLibrary") {
      // Parented by the window, as the drop-downs of the groups are.
      auto* legacy = new QMenu(QStringLiteral("&Legacy Library"), &f);
      f.AddComponentGroups(legacy, true);
      menu->addMenu(legacy);
    } else {
      menu->addAction(f.Action(e.Id));
    }
  }
}

void TMainActionTable::FillToolBar(TW& f, QToolBar* bar, const std::vector<TEntry>& entries) {
  for (const TEntry& e : entries) {
    if (e.Id == "-") {
      bar->addSeparator();
    } else if (e.Id == "*ClockSpeed") {
      bar->addWidget(f.panelClockSpeed_);
    } else if (e.Id == "*ComponentGroupButtons") {
      f.AddComponentGroupButtons(bar);
    } else {
      bar->addAction(f.Action(e.Id));
    }
  }
}

void TMainActionTable::BuildMenus(TW& f) {
  const std::vector<TEntry> debugger = {"SimVEX8ShowRegisters", "SimVEX8ShowMemory", "SimVEX8ShowObjectCode",
                                        "SimVEX8ShowPorts",     "SimVEX8ShowSymTable", "SimVEX8SourceCode"};
  const TEntry menus[] = {
      {"FileMenu", "&File",
       Joined({"FileNew", "FileOpen", "FileSave", "FileSaveAs", "-", "FileSaveImage", "FileExportVHDLDlg",
               "FileTestOnFpga", "-", "FilePrint", "FilePaperSetup", "-"},
              Joined(Numbered("FileMostRecent", 1, 8), {"NoRecentFile", "-", "FileExit"}))},
      {"EditMenu", "&Edit",
       {"EditUndo", "-", "EditCut", "EditCopy", "EditPaste", "EditCopyImageAll", "EditSelectAll", "EditDelete",
        "EditDuplicate"}},
      {"ViewMenu", "&View",
       {"ViewPointAndZoomIN", "ViewPointAndZoomOUT", "ViewPointAndPan", "-", "ViewViewAll", "ViewZoomIn",
        "ViewZoomOut", TEntry("", "&Zoom", Numbered("ViewZoom", kMinZoom, kMaxZoom)), "-", "ViewEditorGrid",
        "ViewOldStyleLib"}},
      {"ToolMenu", "&Tools",
       {"ToolPointer", "ToolBusWirePointAndSelect", "ToolRubberDelete", "ToolPropertiesSel", "HelpDataSheets", "-",
        "ToolRotater", "ToolOrientRight", "ToolOrientLeft", "ToolOrientUp", "ToolOrientDown", "ToolRotateToggle", "-",
        "ToolTextBoxArrowEnable", "ToolDoubleClickEnable"}},
      // The component groups of the current library, then the legacy ones.
      {"CircuitMenu", "&Circuit",
       {"CircuitCompile", "CircuitErrorCheck", "CircuitErrorCheckClose", "CircuitNetListDebug", "-", "CmpWire",
        "*ComponentGroups", "CmpTextBox", "*LegacyLibrary"}},
      {"SimulationMenu", "&Simulation",
       {"SimAnimationMode", "SimTimingMode", "-", "SimStartAnimation", "SimStopAnimation", "Sim_AnimateClocks",
        "SimClockMultiplier",
        TEntry("", "VEX8 Debugger", Joined(debugger, {"SimVEX8LoadFlashROM", "SimVEX8HelpWindow"}))}},
      {"OptionsMenu", "&Options",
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
    f.menus_.emplace(m.Id, menu);
    FillMenu(f, menu, m.Entries);
  }
  f.toolBarsMenu_ = f.Menu("OptionToolBarsMenu");
  // The six debugger windows as one submenu, offered by the context menu on
  // a board.
  auto* windows = new QMenu(QStringLiteral("VEX8 Debugger"), &f);
  FillMenu(f, windows, debugger);
  f.Action("SimShowVEX8DebuggerTools")->setMenu(windows);
}

void TMainActionTable::BuildToolBars(TW& f) {
  FillToolBar(f, f.toolBarBase_,
              {"FileNew", "FileOpen", "FileSave", "FilePrint", "ViewViewAll", "ViewZoomIn", "ViewZoomOut", "-",
               "SimAnimationMode", "SimTimingMode", "SimStartAnimation", "SimStopAnimation", "Sim_AnimateClocks",
               "SimClockMultiplier", "*ClockSpeed"});
  // The component groups are drop-down buttons.
  FillToolBar(f, f.toolBarComponents_,
              {"ToolPointer", "CmpWire", "*ComponentGroupButtons", "CmpTextBox", "-", "ToolRotater",
               "HelpDataSheets", "CircuitErrorCheck"});
}

void TZELKMainForm::BuildActions() {
  using TTable = TMainActionTable;
  for (const auto& rows :
       {TTable::FileRows(), TTable::EditViewRows(), TTable::ToolRows(), TTable::SimulationRows(), TTable::OptionRows()})
    TTable::MakeActions(*this, rows);
  BuildComponentActions();
  TTable::MakeActions(*this, TTable::BoardRows());
  BuildSimulationControls();
  TTable::BuildMenus(*this);
  TTable::BuildToolBars(*this);
  // The context menu and the property commands with their dialogs.
  InstallContextMenu(*this);
  InstallDialogCommands(*this);
  InstallNetlistDebug(*this);
}

}  // namespace zelk::ui
