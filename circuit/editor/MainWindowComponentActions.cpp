// The component actions: each prepares the database's new-object template
// for one catalogue kind (or a bus width, or a state-machine file) and puts
// the editor into the mode that places it.  They live in the Circuit menu
// and in the drop-down buttons of the "Component Library" tool bar; the
// launch of the other design tools and the suite switch commands are here
// too.

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "suite/Channel.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/drawing/DrawingEngine.h"
#include "circuit/editor/PaperSetupDialog.h"
#include "circuit/editor/Editor.h"
#include "circuit/editor/MainWindow.h"

namespace zelk::ui {

namespace {

using TOp = TComponentActionInfo::TOperation;

// Lists the rows from which the actions, menus, tool bar buttons and icons are made. The meaning
// of Value depends on Operation: a catalogue kind, a bus width or a TLaunchedTool. Group names the
// menu that holds the row, or the parent for a Group row; it may be empty but not null, since
// readers dereference it. Many kinds come from running counters, so a new size or entry inside a
// loop shifts the numbers of those behind it.
std::vector<TComponentActionInfo> BuildTable() {
  std::vector<TComponentActionInfo> t;
  // Strings of generated captions live as long as the table.
  static std::vector<std::unique_ptr<std::string>> texts;
  // The rows hold plain character pointers. Each string has its own heap block, so its text stays
  // put when the vector grows; strings stored directly in the vector could move and leave earlier
  // rows dangling.
  auto keep = [](std::string s) {
    texts.push_back(std::make_unique<std::string>(std::move(s)));
    return texts.back()->c_str();
  };
  // Name and caption are copied through keep, but group is stored as passed, so it must be a
  // literal or live as long.
  auto kind = [&](std::string name, int k, const char* group, std::string caption) {
    t.push_back({keep(std::move(name)), TOp::InsertKind, k, group, keep(std::move(caption))});
  };
  kind("CmpBUF", 0, "CmpNOTs", "&Buffer");
  kind("CmpNOT", 1, "CmpNOTs", "&Not (Inverter)");
  const int sizes[] = {2, 3, 4, 5, 6, 8};
  // Serves both libraries: the first gate loop takes Group, the later CmpPo loop takes
  // LegacyGroup. The order of the entries therefore fixes the numbering of both ranges.
  struct TGateEntry {
    const char* Key;
    const char* Caption;
    const char* Group;
    const char* LegacyGroup;
  };
  const TGateEntry gates[] = {{"AND", "And", "CmpANDs", "CmpPoANDs"},
                              {"NAND", "Nand", "CmpNANDs", "CmpPoNANDs"},
                              {"OR", "Or", "CmpORs", "CmpPoORs"},
                              {"NOR", "Nor", "CmpNORs", "CmpPoNORs"},
                              {"EXOR", "Exor", "CmpEXORs", "CmpPoEXORs"}};
  // Five gates of six sizes fill kinds 2 to 31. CmpNOR3, for example, is 2 + 3 * 6 + 1 = 21.
  int k = 2;
  for (const TGateEntry& g : gates)
    for (int n : sizes)
      kind(std::string("Cmp") + g.Key + std::to_string(n), k++, g.Group,
           std::string(g.Caption) + " (&" + std::to_string(n) + " inputs)");
  // Multiplexers take 32 to 35 and demultiplexers 36 to 39, up against the decoders at 40.
  k = 32;
  for (int n : {2, 4, 8, 16})
    kind("CmpMux" + std::to_string(n), k++, "CmpMuxes", "Multiplexer &" + std::to_string(n) + " to 1");
  for (int n : {2, 4, 8, 16})
    kind("CmpDemux" + std::to_string(n), k++, "CmpDeMuxes", "Demultiplexer 1 to &" + std::to_string(n));
  kind("CmpDecoder4", 40, "CmpDecoderEncoders", "Decoder &2 to 4");
  kind("CmpDecoder8", 41, "CmpDecoderEncoders", "Decoder &3 to 8");
  kind("CmpDecoder16", 42, "CmpDecoderEncoders", "Decoder &4 to 16");
  kind("CmpDecoder138", 43, "CmpDecoderEncoders", "Decoder '&138");
  kind("CmpEncoder147", 44, "CmpDecoderEncoders", "Priority &Encoder '147");
  const char* flipFlops[][2] = {{"CmpFlipFlopD", "Flip-Flop &D (positive edge)"},
                                {"CmpFlipFlopDN", "Flip-Flop D (&negative edge)"},
                                {"CmpFlipFlopE", "Flip-Flop &E (positive edge)"},
                                {"CmpFlipFlopEN", "Flip-Flop E (negative edge)"},
                                {"CmpFlipFlopJK", "Flip-Flop &JK (positive edge)"},
                                {"CmpFlipFlopJKN", "Flip-Flop JK (negative edge)"},
                                {"CmpFlipFlopRS", "Flip-Flop &RS"},
                                {"CmpFlipFlopRSlatch", "RS &Latch"},
                                {"CmpFlipFlopDlatch", "D L&atch"}};
  // Nine entries, 45 to 53; the counters follow at 54.
  k = 45;
  for (const auto& f : flipFlops) kind(f[0], k++, "CmpFlipFlops", f[1]);
  // Adds eight consecutive kinds, the four plain widths before the four bus ones. With first = 54,
  // CmpCounter4 is 54, CmpCounter32 is 57 and CmpCounter4bus is 58, so the next family starts at
  // 62. Only the plain captions mark their number with &, which leaves each menu one shortcut per
  // width.
  auto sized = [&](const std::string& prefix, const char* caption, const char* group, int first) {
    int kk = first;
    for (int n : {4, 8, 16, 32})
      kind(prefix + std::to_string(n), kk++, group, std::string(caption) + " &" + std::to_string(n) + " bits");
    for (int n : {4, 8, 16, 32})
      kind(prefix + std::to_string(n) + "bus", kk++, group,
           std::string(caption) + " " + std::to_string(n) + " bits (bus)");
  };
  sized("CmpCounter", "Counter", "CmpCounters", 54);
  sized("CmpPIPO", "PIPO Register", "CmpAllPIPOs", 62);
  sized("CmpPISO", "PISO Register", "CmpAllPISOs", 70);
  sized("CmpSIPO", "SIPO Register", "CmpAllSIPOs", 78);
  sized("CmpUNIV", "Universal Register", "CmpAllUNIVs", 86);
  // With an empty group the action is created but put in none of the group menus.
  kind("CmpWire", 94, "", "&Wire");
  kind("CmpTap", 98, "CmpBusses", "Bus &Tap");
  kind("CmpBusSplit", 99, "CmpBusses", "Bus &Splitter");
  const char* inputs[] = {"CmpInputVcc",    "CmpInputGnd",       "CmpClockGen",    "CmpInputSwitch",   "CmpInputPulse",
                          "CmpInputArray4", "CmpInputArray4bus", "CmpInputArray8", "CmpInputArray8bus"};
  const char* inputCaptions[] = {"&High (Vcc)",
                                 "&Low (Gnd)",
                                 "&Clock Generator",
                                 "&Switch",
                                 "&Push Button",
                                 "Dip Switch &4 bits",
                                 "Dip Switch 4 bits (bus)",
                                 "Dip Switch &8 bits",
                                 "Dip Switch 8 bits (bus)"};
  // Names and captions are paired by index, and the index also gives the kind, 100 to 108. A new
  // input needs an entry at the same place in both arrays and a larger loop bound.
  for (int i = 0; i < 9; ++i) kind(inputs[i], 100 + i, "CmpInputs", inputCaptions[i]);
  const char* outputs[] = {"CmpOutputBit",    "CmpOutputLed",       "CmpOutputArray4", "CmpOutputArray4bus",
                           "CmpOutputArray8", "CmpOutputArray8bus", "CmpDisplay1Hex",  "CmpDisplay1HexBus",
                           "CmpDisplay2Hex",  "CmpDisplay2HexBus"};
  const char* outputCaptions[] = {"&Led",
                                  "Led (&round)",
                                  "Led Array &4",
                                  "Led Array 4 (bus)",
                                  "Led Array &8",
                                  "Led Array 8 (bus)",
                                  "&Hex Display",
                                  "Hex Display (bus)",
                                  "&Dual Hex Display",
                                  "Dual Hex Display (bus)"};
  // Kinds 109 to 118, paired by index like the inputs; 119 is the FSM component's.
  for (int i = 0; i < 10; ++i) kind(outputs[i], 109 + i, "CmpOutputs", outputCaptions[i]);
  kind("CmpCPUBoard", 120, "CmpCPU", "VEX8 &Microcomputer Board");
  kind("CmpTimerVEX8", 121, "CmpCPU", "VEX8 Interrupt &Timer");
  kind("CmpTextBox", 122, "", "&Text Box");
  kind("CmpPoNot", 123, "CmpPoNOTs", "&Not (Inverter)");
  // The same walk as for the first gates, from 124 to 153: CmpPoNAND4 is 124 + 6 + 2 = 132.
  k = 124;
  for (const TGateEntry& g : gates)
    for (int n : sizes)
      kind(std::string("CmpPo") + g.Key + std::to_string(n), k++, g.LegacyGroup,
           std::string(g.Caption) + " (&" + std::to_string(n) + " inputs)");
  // These kinds are not consecutive: 155 and 157 have no row here, so a running counter would not
  // do.
  kind("CmpPoFlipFlopD", 154, "CmpPoFlipFlops", "Flip-Flop &D");
  kind("CmpPoFlipFlopJK", 156, "CmpPoFlipFlops", "Flip-Flop &JK");
  kind("CmpPoFlipFlopRSLatch", 158, "CmpPoFlipFlops", "RS &Latch");
  k = 159;
  for (int n : {2, 4, 8})
    kind("CmpPoMux" + std::to_string(n), k++, "CmpPoMuxes", "Multiplexer &" + std::to_string(n) + " to 1");
  for (int n : {2, 4, 8})
    kind("CmpPoDemux" + std::to_string(n), k++, "CmpPoDeMuxes", "Demultiplexer 1 to &" + std::to_string(n));
  kind("CmpPoDecoder4", 165, "CmpPoDecoderEncoders", "Decoder &2 to 4");
  kind("CmpPoDecoder8", 166, "CmpPoDecoderEncoders", "Decoder &3 to 8");
  kind("CmpPoDecoder138", 167, "CmpPoDecoderEncoders", "Decoder '&138");
  kind("CmpPoEncoder147", 168, "CmpPoDecoderEncoders", "Priority &Encoder '147");
  // The nesting decides the numbers. Here the width is the outer loop, giving SISO2 169, PISO2
  // 170, SIPO2 171, SISO4 172, up to 177. The next loop has the family outside, giving UNIV2,
  // UNIV4 and UNIV8 178 to 180 and the PIPO registers 181 to 183.
  k = 169;
  for (int n : {2, 4, 8})
    for (const char* f : {"SISO", "PISO", "SIPO"})
      kind(std::string("CmpPo") + f + std::to_string(n), k++, "CmpPoRegisters",
           std::string(f) + " Register " + std::to_string(n) + " bits");
  for (const char* f : {"UNIV", "PIPO"})
    for (int n : {2, 4, 8})
      kind(std::string("CmpPo") + f + std::to_string(n), k++, "CmpPoRegisters",
           std::string(f) + " Register " + std::to_string(n) + " bits");
  for (int n : {2, 4, 8})
    kind("CmpPoCounter" + std::to_string(n), k++, "CmpPoCounters", "Counter &" + std::to_string(n) + " bits");
  // The group, not the name, decides the library: this one counts as legacy through CmpPoOutputs,
  // while the adder below counts as current through CmpArithmetic.
  kind("CmpOutputDisplay", 187, "CmpPoOutputs", "&Hex Display");
  kind("CmpPoAdder4__", 188, "CmpArithmetic", "4 bits &Adder");
  // Unlike kind, this stores name and caption as passed, so both must be literals.
  auto bus = [&](const char* name, int width, const char* caption) {
    t.push_back({name, TOp::BusWidth, width, "CmpBusses", caption});
  };
  bus("CmpBus04Bits", 4, "Bus &4 bits");
  bus("CmpBus08Bits", 8, "Bus &8 bits");
  bus("CmpBus16Bits", 16, "Bus &16 bits");
  bus("CmpBus24Bits", 24, "Bus &24 bits");
  bus("CmpBus32Bits", 32, "Bus &32 bits");
  bus("CmpBus64Bits", 64, "Bus &64 bits");
  // The 0 here and the -1 below are codes rather than widths; ChooseBusWidth receives them
  // unchanged.
  bus("CmpBusAutoSize", 0, "&Automatic Size Bus");
  bus("CmpBusCustomlSize", -1, "&Custom Bus...");
  // The trigger handler does not read this 119; ChooseFSMComponent passes the same number itself
  // once a file has been accepted.
  t.push_back({"CmpFSMOpen", TOp::FSMFile, 119, "CmpFSM", "&Load FSM Component..."});
  t.push_back(
      {"CmpLaunchVORP", TOp::Launch, static_cast<int>(TLaunchedTool::VORP), "CmpCPU", "Launch &VORP (VEX8 Emulator)"});
  t.push_back(
      {"CmpFSMExpert", TOp::Launch, static_cast<int>(TLaunchedTool::FSMExpert), "CmpFSM", "FSM &Expert Center"});
  t.push_back({"CmpFSMSimulator", TOp::Launch, static_cast<int>(TLaunchedTool::GANT), "CmpFSM", "&New FSM (GANT)"});
  // Rows are appended in this order, which is thus the order of the menu entries and tool bar
  // buttons. Each group name used by a component above needs an entry here, or there will be no
  // menu to put it in.
  const char* groups[][2] = {
      {"CmpBusses", "Busses"},
      {"CmpInputs", "Inputs"},
      {"CmpOutputs", "Outputs"},
      {"CmpPoOutputs", "Outputs"},
      {"CmpNOTs", "Not/Buffer"},
      {"CmpPoNOTs", "Not"},
      {"CmpANDs", "And"},
      {"CmpPoANDs", "And"},
      {"CmpNANDs", "Nand"},
      {"CmpPoNANDs", "Nand"},
      {"CmpORs", "Or"},
      {"CmpPoORs", "Or"},
      {"CmpNORs", "Nor"},
      {"CmpPoNORs", "Nor"},
      {"CmpEXORs", "Exor"},
      {"CmpPoEXORs", "Exor"},
      {"CmpDecoderEncoders", "Decoders"},
      {"CmpPoDecoderEncoders", "Decoders"},
      {"CmpPoMuxes", "Mux"},
      {"CmpMuxes", "Mux"},
      {"CmpPoDeMuxes", "DeMux"},
      {"CmpDeMuxes", "DeMux"},
      {"CmpArithmetic", "Arithmetic"},
      {"CmpFlipFlops", "Flip-Flops"},
      {"CmpPoFlipFlops", "Flip-Flops"},
      {"CmpRegisters", "Registers"},
      {"CmpAllPIPOs", "PIPO"},
      {"CmpAllPISOs", "PISO"},
      {"CmpAllSIPOs", "SIPO"},
      {"CmpAllUNIVs", "Universal"},
      {"CmpPoRegisters", "Registers"},
      {"CmpCounters", "Counters"},
      {"CmpPoCounters", "Counters"},
      {"CmpFSM", "FSM"},
      {"CmpCPU", "VEX8"},
  };
  for (const auto& g : groups) {
    // The four register families hang below "Registers".
    const std::string name = g[0];
    // With position 0, rfind can match only at the start, so this is a prefix test: CmpAllPIPOs
    // gets the parent CmpRegisters, and CmpRegisters itself gets none.
    const char* parent = name.rfind("CmpAll", 0) == 0 ? "CmpRegisters" : "";
    t.push_back({g[0], TOp::Group, 0, parent, g[1]});
  }
  return t;
}

// Expects a group name. A component's own name can mislead, as CmpPoAdder4__ sits in a group of
// the current library.
TComponentLibrary LibraryOf(const std::string& group) {
  return group.rfind("CmpPo", 0) == 0 ? TComponentLibrary::Legacy : TComponentLibrary::Current;
}

std::string Hex8(uint32_t v) {
  // Eight digits and the closing zero; 32 bits never need more. 255 gives 000000FF.
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%08X", v);
  return buffer;
}

}  // namespace

// Built at the first call and kept to the end of the program, so rows and their text pointers may
// be held on to.
const std::vector<TComponentActionInfo>& ComponentActionTable() {
  static const std::vector<TComponentActionInfo> table = BuildTable();
  return table;
}

// Goes over the table twice, because the Group rows stand at its end while their members need the
// menus to exist. All actions made here, groups included, are gathered in componentActions_, which
// UpdateComponentActions later switches together.
void TMainWindow::BuildComponentActions() {
  std::map<std::string, QMenu*, std::less<>> groupMenus;
  // Groups first: their menus collect the members.
  for (const TComponentActionInfo& info : ComponentActionTable()) {
    if (info.Operation != TOp::Group) continue;
    QAction* a = AddAction(info.Name, QString::fromLatin1(info.Caption));
    a->setToolTip(QString::fromLatin1(info.Caption));
    auto* menu = new QMenu(QString::fromLatin1(info.Caption), this);
    menu->setObjectName(QString::fromLatin1(info.Name));
    a->setMenu(menu);
    // A drop-down cancels what the editor was doing before it opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { ResetEditorState(); });
    groupMenus.emplace(info.Name, menu);
    actions_.AddMenu(info.Name, menu);
    componentActions_.push_back(a);
  }
  for (const TComponentActionInfo& info : ComponentActionTable()) {
    if (info.Operation == TOp::Group) {
      // The child group's action carries its own menu, so adding it to the parent shows it as a
      // submenu.
      if (*info.Group) groupMenus[info.Group]->addAction(Action(info.Name));
      continue;
    }
    QAction* a = AddAction(info.Name, QString::fromLatin1(info.Caption));
    // The & marks a shortcut letter in menus but would show in a tip: "And (&2 inputs)" becomes
    // "And (2 inputs)".
    QString plain = QString::fromLatin1(info.Caption).remove(QLatin1Char('&'));
    a->setToolTip(plain);
    a->setStatusTip(plain);
    // For a name without a Group row, operator[] would insert a null menu and this call would go
    // through it.
    if (*info.Group) groupMenus[info.Group]->addAction(a);
    componentActions_.push_back(a);
    // The handler runs long after the loop, so it owns a copy of the row; the pointers inside stay
    // valid because the texts outlive the window's actions.
    const TComponentActionInfo item = info;
    connect(a, &QAction::triggered, this, [this, item] {
      // A run locks the circuit: nothing is prepared until it stops.
      if (!EditingAllowed()) return;
      // Looked up at each trigger, not when the action is built, and may be null; the two cases
      // that use it check.
      TEditor* editor = TEditor::Of(*this);
      switch (item.Operation) {
        case TOp::InsertKind:
          if (editor) editor->ChooseInsertKind(item.Value);
          break;
        case TOp::BusWidth:
          if (editor) editor->ChooseBusWidth(item.Value);
          break;
        case TOp::FSMFile:
          ChooseFSMComponent();
          break;
        case TOp::Launch:
          // ShowFSMExpert takes the busy mark itself, as does ChooseFSMComponent, so both are
          // called outside a bracket. LaunchTool does not and needs one around it.
          if (static_cast<TLaunchedTool>(item.Value) == TLaunchedTool::FSMExpert) {
            ShowFSMExpert();
          } else {
            if (BeginBusy()) return;
            LaunchTool(static_cast<TLaunchedTool>(item.Value));
            EndBusy();
          }
          break;
        case TOp::Group:
          break;
      }
    });
  }
}

// Adds only groups without a parent; the register families come along inside the menu of
// CmpRegisters.
void TMainWindow::AddComponentGroups(QMenu* menu, TComponentLibrary library) {
  for (const TComponentActionInfo& info : ComponentActionTable())
    if (info.Operation == TOp::Group && !*info.Group && LibraryOf(info.Name) == library)
      menu->addAction(Action(info.Name));
}

// Even the groups that start hidden get a button, and both the button and its tool bar action are
// recorded by group name, so that either can be found later.
void TMainWindow::AddComponentGroupButtons(QToolBar* bar) {
  // A button per group whose press opens its drop-down.
  for (const TComponentActionInfo& info : ComponentActionTable()) {
    if (info.Operation != TOp::Group) continue;
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(info.Name) + QStringLiteral("_ToolButton"));
    button->setDefaultAction(Action(info.Name));
    button->setPopupMode(QToolButton::InstantPopup);
    // A widget in a tool bar is shown or hidden through the action that addWidget returns, not
    // through the widget, so that action is the one to keep.
    QAction* placed = bar->addWidget(button);
    // Legacy groups and the register families are reached through menus.
    if (LibraryOf(info.Name) == TComponentLibrary::Legacy || *info.Group) placed->setVisible(false);
    groupButtonActions_.emplace(info.Name, placed);
    groupButtons_.emplace(info.Name, button);
  }
}

// Must run after BuildComponentActions, as it sets icons on the actions without checking that they
// exist. It borrows the database's new-object template as scratch space, so whatever was prepared
// for insertion is lost.
void TMainWindow::RenderComponentIcons() {
  // Each symbol drawn by an engine of its own into squares of the sizes a
  // tool bar or a menu asks for (twice those on dense screens), each at the
  // largest pitch that fits; a group shows the symbol of its first member.
  TDrawingEngine engine;
  TCircuitDatabase& db = Database();
  std::map<std::string, QIcon, std::less<>> groupIcons;
  for (const TComponentActionInfo& info : ComponentActionTable()) {
    // Bus, launch, file and group rows carry no kind to draw, and the three kinds named here are
    // left out as well.
    if (info.Operation != TOp::InsertKind || info.Value == kindWire || info.Value == kindFSM || info.Value == kindVEX8)
      continue;
    try {
      db.SetupNewObjectDefault(info.Value);
      db.PlaceNewObjectAt({0, 0});
      TDigitComp& t = db.PlacementRecord();
      const TGridRect b = t.Bounds;
      // At least 1 each way, since both divide the room below.
      const int32_t w = std::max(1, b.Right - b.Left), h = std::max(1, b.Bottom - b.Top);
      QIcon icon;
      for (int size : {16, 22, 24, 32, 44, 48}) {
        const int room = size - 2;
        // A symbol 4 by 3 cells in a 24 pixel square has 22 pixels of room: min(22 / 4, 22 / 3) =
        // 5 pixels a cell. The floor of 1 means that a symbol with more cells than pixels is cut
        // off rather than vanishing.
        const int32_t pitch = std::max(1, std::min(room / w, room / h));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // Centres the symbol. In the same example it covers 20 by 15 pixels, so the margins are
        // (24 - 20) / 2 = 2 on the left and (24 - 15) / 2 = 4 at the top.
        const TPixelPoint origin{b.Left * pitch - (size - w * pitch) / 2, b.Top * pitch - (size - h * pitch) / 2};
        engine.SetupPaint(painter, {pitch, origin}, colourSet_, {}, {.FlatStyle = !settings_.OldLibStyle});
        engine.DrawComponent(t);
        // The engine outlives this painter, so its pen is reset while the painter is still active;
        // the painter is then ended before the image is read.
        engine.ResetPen();
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
      }
      Action(info.Name)->setIcon(icon);
      // Reached only after a successful drawing, so if a group's first member throws, the next one
      // that can be drawn lends its symbol.
      if (*info.Group && !groupIcons.count(info.Group)) groupIcons.emplace(info.Group, icon);
    } catch (const std::exception&) {
      // A symbol that cannot be drawn alone gets a picture of the tool bar's.
    }
  }
  for (const auto& [group, icon] : groupIcons) Action(group)->setIcon(icon);
  // CmpRegisters holds only groups and collects no icon in the loop, so it borrows that of its
  // PIPO family.
  if (groupIcons.count("CmpAllPIPOs")) Action("CmpRegisters")->setIcon(groupIcons["CmpAllPIPOs"]);
  // The loop leaves the template on the last kind it set up; this puts it back to a definite one.
  db.SetupNewObjectDefault(kindAnd2);
}

// Takes the action out of the menus and bars that show it while leaving the action itself alive,
// so it can still be triggered by name. Tool buttons are skipped here, since a group's button is
// hidden as a whole through its tool bar action. An unknown name does nothing.
void TMainWindow::HideActionEntries(const std::string& name) {
  QAction* a = Action(name);
  if (!a) return;
  // Hiding the action itself would disable it for good in Qt.
  for (QObject* o : a->associatedObjects())
    if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QToolButton*>(w)) w->removeAction(a);
  if (auto it = groupButtonActions_.find(name); it != groupButtonActions_.end()) it->second->setVisible(false);
}

// Returns null for a name that is not a group; hidden buttons are found too.
QToolButton* TMainWindow::ComponentGroupButton(std::string_view group) const {
  auto it = groupButtons_.find(group);
  return it == groupButtons_.end() ? nullptr : it->second;
}

// Covers the launch entries and the group drop-downs as well as the insertions, since all of them
// are in componentActions_.
void TMainWindow::UpdateComponentActions(bool editable) {
  for (QAction* a : componentActions_) a->setEnabled(editable);
  // Loading a board's program edits the circuit.
  if (QAction* a = Action("SimVEX8LoadFlashROM")) a->setEnabled(editable);
}

// --- State machines --------------------------------------------------------------------------

bool TMainWindow::ChooseFSMFile(std::string& fileName) {
  // An injected file dialog answers alone; the program's own shows the
  // symbol of the selected file beside the list.
  if (options_.FileDialog)
    return RunFileDialog(fileName, settings_.LastPathUsed, "Finite State Machine (*.fsm)", TFileDialogKind::Open);
  NotifyDialogPending();
  TOpenPreviewDialog dialog(this);
  return dialog.Execute(fileName, settings_.LastPathUsed);
}

// Resets the editor before asking, so a cancelled dialog or a rejected file leaves it with no tool
// chosen. Only a Ready file leads on to insert mode.
void TMainWindow::ChooseFSMComponent() {
  if (BeginBusy()) return;
  try {
    ResetEditorState();
    TEditor* editor = TEditor::Of(*this);
    if (editor) {
      editor->ClearSelectionFrame();
      editor->MarkEditorTool(TEditorTool::None);
    }
    std::string name;
    if (ChooseFSMFile(name) && !name.empty()) {
      const TFSMFileCode r = Database().PrepareFSMFile(name);
      const unsigned warn = platform::MB_OK | platform::MB_ICONWARNING;
      switch (r) {
        case TFSMFileCode::Ready:
          // The order matters: PrepareFSMFile has to accept the file before the template is set to
          // the FSM kind, and the template has to be set before the editor enters insert mode.
          Database().SetupNewObjectDefault(119);
          if (editor) {
            editor->SetEditorMode(TEditorMode::Insert);
            editor->UpdateRotateActions(true);
          }
          break;
        case TFSMFileCode::NoValidTable:
          Box("The FSM component \"" + name +
                  "\" can't be loaded!\rIts algorithm is wrong or un-finished. \rPlease open and complete it in the "
                  "FSM "
                  "editor!",
              programTitle_, warn);
          break;
        case TFSMFileCode::NotFound:
          Box("FSM file \"" + name + "\" do not exists, or disk error", programTitle_, warn);
          break;
        case TFSMFileCode::Conflict:
          break;  // the conflict has been shown
        default:
          Box("Error during FSM loading (file \"" + name + "\")", programTitle_, warn);
          break;
      }
    }
  } catch (const std::exception& e) {
    ReportFailure("ChooseFSMComponent", e);
  }
  // Stands after the catch so that a reported exception also releases the busy mark.
  EndBusy();
}

namespace {

// Gives either the time or the date part. 25569 is the number of days from that starting day to 1
// January 1970, and a day has 86400000 ms: 25570.5 leaves 1.5 days, that is 02/01/1970 and
// 12:00:00. UTC on both sides keeps the local zone from shifting the hour.
std::string DateText(double date, bool time) {
  // The file dates are days since 30 December 1899.
  const qint64 ms = static_cast<qint64>((date - 25569.0) * 86400000.0);
  const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  return (time ? dt.time().toString(QStringLiteral("HH:mm:ss")) : dt.date().toString(QStringLiteral("dd/MM/yyyy")))
      .toStdString();
}

}  // namespace

// The New values describe the component being brought in, the Old ones that already in the
// circuit. This is the message that lets ChooseFSMComponent stay silent on Conflict.
void TMainWindow::OnFSMNameConflict(const TFSMConflict& conflict) {
  const bool pasting = conflict.Pasting;
  const std::string& name = conflict.Name;
  const double date1 = conflict.NewDate, date2 = conflict.OldDate;
  const int32_t size1 = conflict.NewSize, size2 = conflict.OldSize;
  // The user sees the bare file name, without its folder.
  const std::string file = std::filesystem::path(name).filename().string();
  const std::string head = pasting ? "Components Paste Aborted!" : "Component Insertion Aborted!";
  const std::string being = pasting ? "beeing pasted" : "beeing inserted";
  const std::string tail = pasting ? "before pasting the new one!" : "before inserting the new one!";
  Box(head + "\r\rThe FSM component \"" + file +
          "\" has the same name of another one, already loaded in the circuit, but the original disk files had "
          "different size and/or time stamp:\r -> The component " +
          being + ": Size= " + std::to_string(size1) + ", Date= " + DateText(date1, false) +
          ", Time= " + DateText(date1, true) + "\r -> The component in the circuit: Size= " + std::to_string(size2) +
          ", Date= " + DateText(date2, false) + ", Time= " + DateText(date2, true) +
          "\r\rPlease, if you wish to continue, you should delete all the existing entries of the component, " + tail,
      programTitle_, platform::MB_OK | platform::MB_ICONWARNING);
}

// Tells apart two cases that ChooseFSMComponent leaves to its general message, NotFSM and
// NotInCircuit. Codes without a case of their own get the general text here too.
void TMainWindow::OnFSMLoadError(TFSMFileCode code, const std::string& name) {
  host_.Beep();
  std::string text;
  switch (code) {
    case TFSMFileCode::NoValidTable:
      text = "The FSM component \"" + name +
             "\" can't be loaded!\rIts algorithm is wrong or un-finished. \rPlease open and complete it in the FSM "
             "editor!";
      break;
    case TFSMFileCode::NotFSM:
      text = "Error: \"" + name + "\" is not a valid FSM file!";
      break;
    case TFSMFileCode::NotFound:
      text = "FSM file \"" + name + "\" do not exists, or disk error";
      break;
    case TFSMFileCode::NotInCircuit:
      text = "The file do not contain the \"" + name + "\" FSM component!";
      break;
    default:
      text = "Error during FSM loading (file \"" + name + "\")";
      break;
  }
  Box(text, programTitle_, platform::MB_OK | platform::MB_ICONWARNING);
}

// Holds the busy mark for as long as the dialog is open, since exec returns only when it is
// closed.
void TMainWindow::ShowFSMExpert() {
  if (BeginBusy()) return;
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("FSMExpertDlg"));
  dialog.setWindowTitle(QStringLiteral("Finite State Machine Expert Center"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* tree = new QTreeWidget(&dialog);
  tree->setHeaderHidden(true);
  auto* root = new QTreeWidgetItem(tree, QStringList(QStringLiteral("Finite State Machines")));
  // The pointer is not kept because root owns the item, and the tree frees both when the dialog
  // goes.
  new QTreeWidgetItem(root, QStringList(QStringLiteral("Load FSM Component")));
  new QTreeWidgetItem(root, QStringList(QStringLiteral("New FSM (GANT)")));
  tree->expandAll();
  layout->addWidget(tree);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  // Close has the reject role in a QDialogButtonBox, so it arrives as rejected and ends exec
  // through this connection.
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.exec();
  EndBusy();
}

// --- Other design tools --------------------------------------------------------------------------

std::string TMainWindow::ToolInstanceName(const std::string& key) {
  // Two launches within one tick must not share a name: the stamp only
  // ever grows.
  uint32_t stamp = host_.TickCount();
  // The signed difference keeps working when the 32 bit tick count wraps: after FFFFFFFF a stamp
  // of 5 is 6 ahead and is taken. Two calls at tick 1000 give 1000 and 1001, and a third one 1002.
  if (instanceStampUsed_ && static_cast<int32_t>(stamp - lastInstanceStamp_) <= 0) stamp = lastInstanceStamp_ + 1;
  lastInstanceStamp_ = stamp;
  // Until this is set there is no earlier stamp, and the first tick count is taken as it is.
  instanceStampUsed_ = true;
  // No suite connection counts as running alone, and testing it first keeps the call off a null
  // pointer.
  const bool alone = !ipcTool_ || ipcTool_->RunsAlone();
  const std::string own = ipcTool_ ? ipcTool_->InstanceName() : std::string("zelk.Alone");
  // At tick 1000 without a suite connection, the key "vorp." gives vorp.Alone_000003E8_zelk.Alone.
  return key + (alone ? "Alone_" : "User_") + Hex8(stamp) + "_" + own;
}

bool TMainWindow::LaunchTool(TLaunchedTool tool) {
  // Every other value starts gant, so the caller has to sort out FSMExpert first, as the trigger
  // handler does.
  const bool vorp = tool == TLaunchedTool::VORP;
  const std::string key = vorp ? "vorp." : "gant.";
  const QString folder = options_.ToolsFolder.empty() ? QCoreApplication::applicationDirPath()
                                                      : QString::fromStdString(options_.ToolsFolder);
  const QString program = QDir(folder).filePath(vorp ? QStringLiteral("vorp") : QStringLiteral("gant"));
  QString work = QString::fromStdString(options_.UserFolder);
  // The suite's folder is asked for only if the option is empty. An option naming a folder that
  // does not exist goes straight on to the documents folder, and from there to the home folder if
  // need be.
  if (work.isEmpty() && ipcTool_) work = QString::fromStdString(ipcTool_->GetUserFolder());
  if (work.isEmpty() || !QFileInfo(work).isDir())
    work = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (work.isEmpty() || !QFileInfo(work).isDir()) work = QDir::homePath();
  // An argument list, never a command line: nothing in it is read by a shell.
  const QStringList args{QString::fromStdString("::::Inst=" + ToolInstanceName(key))};
  // The tool runs on its own and survives this program. True says only that it was started, not
  // that it is ready.
  if (!QProcess::startDetached(program, args, work)) {
    Box("The program \"" + program.toStdString() + "\" could not be started.", programTitle_,
        platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  return true;
}

void TMainWindow::SwitchTool(TToolSwitch target) {
  // BeginBusy stands last so that the mark is not taken when one of the earlier tests already
  // gives up, as this return passes no EndBusy.
  if (!ipcTool_ || ipcTool_->RunsAlone() || BeginBusy()) return;
  try {
    switch (target) {
      case TToolSwitch::Molvo:
        ipcTool_->ActivateWindow(ipcTool_->GetMolvoID());
        break;
      case TToolSwitch::LastTool:
        ipcTool_->ActivateWindow(ipcTool_->GetLastToolID());
        break;
      case TToolSwitch::NextTool:
        // The next tool is counted from this program's own ID, which makes repeated switching go
        // on from the tool in use.
        ipcTool_->ActivateWindow(ipcTool_->GetNextToolID(ipcTool_->ProgramID()));
        break;
    }
  } catch (const std::exception& e) {
    ReportFailure("SwitchTool", e);
  }
  // Reached after a normal switch and after a reported exception alike.
  EndBusy();
}

}  // namespace zelk::ui
