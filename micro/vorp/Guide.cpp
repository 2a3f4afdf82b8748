/*
 * Makes the pages of the short guide and shows them in a window with wrapping tabs. The tab number
 * ties everything together: it indexes kTabs for the caption and the page name, and GuidePageHtml
 * uses it to pick a compiled-in board page, a table of instructions or the character table.
 * TGuideWindow prefers a page found in the guide folder and falls back to the generated one. It
 * reads its place and tab from the program options when it opens and writes them back when it
 * closes, so the owner must save the options after that.
 */
#include "micro/vorp/Guide.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <cctype>

#include "platform/SafeFile.h"
#include "suite/ui/ScreenPlace.h"
#include "micro/InstructionTable.h"

// The board pages compiled into vorp_ui (a static library: registered by hand).
static void InitBoardGuideResource() { Q_INIT_RESOURCE(vex8guide); }

namespace vex8::vorp {

// The static local runs the registration on the first call and skips it on later ones, so callers
// may call this as often as they like.
void InitBoardGuideResources() {
  static const bool done = [] {
    // The helper stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
    InitBoardGuideResource();
    return true;
  }();
  (void)done;
}

namespace {

struct TTab {
  const char* Caption;
  const char* Page;
};

// The position in this table is the tab number, and other code relies on it: 0 to 3 are the board
// pages, 4 to 13 the groups that GroupOf returns, 14 and 15 list the whole instruction set, and 16
// is the character table. Moving a row means changing those numbers too.
constexpr TTab kTabs[kGuideTabCount] = {
    {"VEX8 Microcomputer Architecture", "SystemArchit.htm"},
    {"VEX8 Processor Architecture", "VEX8Architecture.htm"},
    {"VEX8 Input Port", "InputPort.htm"},
    {"VEX8 Output Port", "OutputPort.htm"},
    {"Load (8 bits)", "Instr_01_Load8.htm"},
    {"Load (16 bits)", "Instr_02_Load16.htm"},
    {"Arithmetic/Logic (8 bits)", "Instr_03_Arith8.htm"},
    {"Arithmetic (16 bits)", "Instr_04_Arith16.htm"},
    {"CPU Control", "Instr_05_CPUControl.htm"},
    {"Jump", "Instr_06_Jump.htm"},
    {"Subprogram Call and Return", "Instr_07_CallRet.htm"},
    {"Shift and Rotate", "Instr_08_ShiftRot.htm"},
    {"Bit", "Instr_09_Bit.htm"},
    {"Input/Output", "Instr_10_IO.htm"},
    {"Alfabetical Order", "MnemonicOrder.htm"},
    {"Numerical Order", "OpCodeOrder.htm"},
    {"ASCII code", "ASCIICode.htm"},
};

// Works character by character, so the "&" of an inserted entity is not escaped again. Quotes pass
// unchanged, which makes the result fit for element text but not for attribute values.
std::string Escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else
      out += c;
  }
  return out;
}

// True when one operand is a bare register pair (not "(HL)").
bool SixteenBit(std::string_view operands) {
  size_t start = 0;
  // The comparison with "<=" gives an empty operand string one pass with an empty part; after the
  // last part start becomes size + 1 and the loop ends. "HL,nn" matches on its first part, while
  // "A,(HL)" splits into "A" and "(HL)" and matches nothing.
  while (start <= operands.size()) {
    size_t end = operands.find(',', start);
    if (end == std::string_view::npos) end = operands.size();
    std::string part(operands.substr(start, end - start));
    // The operand is compared in upper case, so the table may spell its registers either way.
    for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* pair : {"BC", "DE", "HL", "SP", "IX", "IY", "AF", "AF'"})
      if (part == pair) return true;
    start = end + 1;
  }
  return false;
}

// The guide tab (4..13) of a table row.
int GroupOf(const TInstructionDescr& row) {
  // The mnemonics that exist in both widths are decided by their operands: ADD with "HL,BC" goes
  // to tab 7, with "A,B" to tab 6. A mnemonic not named here lands in the default group, so a new
  // one of another kind needs its own case.
  switch (row.MnemonicIndex) {
    case mLD:
      return SixteenBit(row.Operands) ? 5 : 4;
    case mPUSH:
    case mPOP:
      return 5;
    case mADD:
    case mADC:
    case mSBC:
    case mINC:
    case mDEC:
      return SixteenBit(row.Operands) ? 7 : 6;
    case mSUB:
    case mAND:
    case mOR:
    case mXOR:
    case mCP:
    case mCPL:
    case mNEG:
      return 6;
    case mNOP:
    case mHALT:
    case mDI:
    case mEI:
    case mCCF:
    case mSCF:
      return 8;
    case mJP:
      return 9;
    case mCALL:
    case mRET:
    case mRST:
      return 10;
    case mBIT:
    case mSET:
    case mRES:
      return 12;
    case mIN:
    case mOUT:
      return 13;
    default:
      return 11;  // shifts and rotations
  }
}

// Two characters per byte with a blank between them, such as "3E xx" for 3EH followed by a value
// outside 0 to 255. GuidePageHtml sorts by this text: the fixed width makes text order equal byte
// order, and "xx" comes after every hexadecimal digit.
std::string Codes(const TInstructionDescr& row) {
  std::string out;
  const int count = TableByteCount(row);
  for (int i = 0; i < count; ++i) {
    const int32_t c = row.Codes[static_cast<size_t>(i)];
    char buf[8];
    if (c >= 0 && c <= 255)
      std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(c));
    else
      std::snprintf(buf, sizeof buf, "xx");
    if (i) out += ' ';
    out += buf;
  }
  return out;
}

// The title is escaped here, but the body goes in as it is, so the caller has to pass finished
// HTML.
std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><meta charset=\"utf-8\"><title>" + Escape(title) +
         "</title></head><body style=\"font-family:sans-serif\"><h2>" + Escape(title) + "</h2>" + body +
         "</body></html>";
}

// Takes indexes into InstructionTable and keeps their order, so the caller decides how the page is
// sorted.
std::string RowsTable(const std::vector<int>& rows) {
  std::string html =
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Instruction</th><th>Op code</th>"
      "<th>Bytes</th><th>T-states</th></tr>";
  for (int i : rows) {
    const TInstructionDescr& r = InstructionTable[static_cast<size_t>(i)];
    std::string t = std::to_string(r.TStates);
    // A second figure is added only when TStatesTaken is not zero: 7 and 12 give "7 / 12", 7 and 0
    // give "7".
    if (r.TStatesTaken) t += " / " + std::to_string(r.TStatesTaken);
    html += "<tr><td><tt>" + Escape(r.Mnemonic) + " " + Escape(r.Operands) + "</tt></td><td><tt>" + Codes(r) +
            "</tt></td><td>" + std::to_string(TableByteCount(r)) + "</td><td>" + t + "</td></tr>";
  }
  return html + "</table><p>xx: a byte of the operand (n, d or one half of nn, low byte first).</p>";
}

// The first four pages are documents of their own, shared with the circuit
// simulator's board guide.
std::string BoardPage(int tab) {
  InitBoardGuideResources();
  QFile file(QStringLiteral(":/vex8guide/") + QLatin1String(kTabs[tab].Page));
  // A page that cannot be opened gives an empty string, not an error.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

std::string AsciiPage() {
  std::string html =
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>Hex</th><th>Dec</th><th>Char</th></tr>";
  // Codes 32 to 126, the printable ASCII characters.
  for (int c = 32; c < 127; ++c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<tr><td>%02XH</td><td>%d</td><td><tt>", c, c);
    // The character is added apart from the formatted part because it may need escaping: code 38
    // gives 26H, 38 and "&amp;".
    html += buf + Escape(std::string(1, static_cast<char>(c))) + "</tt></td></tr>";
  }
  return html + "</table>";
}

}  // namespace

// A tab out of range gives an empty string, so the result is not null and can be used without a
// check.
const char* GuideTabCaption(int tab) { return tab >= 0 && tab < kGuideTabCount ? kTabs[tab].Caption : ""; }
const char* GuidePageName(int tab) { return tab >= 0 && tab < kGuideTabCount ? kTabs[tab].Page : ""; }

std::string GuidePageHtml(int tab) {
  if (tab < 0 || tab >= kGuideTabCount) return {};
  const std::string title = kTabs[tab].Caption;
  // The board pages are complete documents, so they skip the frame that Page puts around the
  // generated ones.
  if (tab < kBoardPageCount) return BoardPage(tab);
  if (tab == 16) return Page(title, AsciiPage());
  // Tabs 14 and 15 take every row, tabs 4 to 13 the rows of their own group. Tab 14 and the group
  // pages keep the order of the instruction table.
  std::vector<int> rows;
  for (int i = 0; i < kInstructionCount; ++i)
    if (tab == 14 || tab == 15 || GroupOf(InstructionTable[static_cast<size_t>(i)]) == tab) rows.push_back(i);
  if (tab == 15) {
    // Orders by the printed op code; the stable sort leaves rows with equal codes in table order.
    std::stable_sort(rows.begin(), rows.end(), [](int a, int b) {
      return Codes(InstructionTable[static_cast<size_t>(a)]) < Codes(InstructionTable[static_cast<size_t>(b)]);
    });
  }
  return Page(title, RowsTable(rows));
}

bool WriteGuidePages(const std::string& folder) {
  bool ok = true;
  // The write stands before "&& ok", so the remaining pages are still written after one has
  // failed, and the failure is kept in the result.
  for (int tab = 0; tab < kGuideTabCount; ++tab)
    ok = platform::ReplaceFileAtomically(folder + "/" + kTabs[tab].Page, GuidePageHtml(tab)) && ok;
  return ok;
}

TMultiLineTabs::TMultiLineTabs(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Lets a layout ask heightForWidth for the height, which grows as a narrower window wraps the
  // tabs onto more rows.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void TMultiLineTabs::AddTab(const QString& caption) {
  auto* tab = new QToolButton(this);
  tab->setText(caption);
  tab->setCheckable(true);
  tab->setAutoRaise(false);
  tab->setFocusPolicy(Qt::TabFocus);
  // Taken before the button is stored, so it is the button's own position in tabs_.
  const int index = count();
  connect(tab, &QToolButton::clicked, this, [this, index] { setCurrentIndex(index); });
  tabs_.push_back(tab);
  updateGeometry();
}

QString TMultiLineTabs::tabText(int index) const {
  return index >= 0 && index < count() ? tabs_[static_cast<size_t>(index)]->text() : QString();
}

QRect TMultiLineTabs::tabRect(int index) const {
  return index >= 0 && index < count() ? tabs_[static_cast<size_t>(index)]->geometry() : QRect();
}

void TMultiLineTabs::setCurrentIndex(int index) {
  if (index < 0 || index >= count()) return;
  // The check marks are set before the test for an unchanged index: a click on the current tab has
  // just unchecked its button, and this puts the mark back.
  for (int i = 0; i < count(); ++i) tabs_[static_cast<size_t>(i)]->setChecked(i == index);
  if (index == current_) return;
  // Stored before the callback runs, so a handler that asks for currentIndex gets the new tab.
  current_ = index;
  if (OnCurrentChanged) OnCurrentChanged(index);
}

// Places the tabs from left to right and returns the total height; places may be null when only
// the height is wanted. At width 100, tabs 60, 50 and 30 wide and 20 high go to (0,0), (0,20) and
// (50,20), and the result is 40.
int TMultiLineTabs::Arrange(int width, std::vector<QRect>* places) const {
  int x = 0, y = 0, rows = tabs_.empty() ? 0 : 1, rowHeight = 0;
  for (QToolButton* tab : tabs_) {
    const QSize size = tab->sizeHint();
    // The test for x > 0 lets a tab wider than the whole width have a row of its own instead of
    // leaving an empty row before it.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
      ++rows;
    }
    if (places) places->emplace_back(QPoint(x, y), size);
    x += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
  return y + rowHeight;
}

// Repeats the layout at the present width and counts the changes of y; -1 is no possible y, so the
// first tab counts as a row.
int TMultiLineTabs::RowCount() const {
  std::vector<QRect> places;
  Arrange(width(), &places);
  int rows = 0, lastY = -1;
  for (const QRect& r : places)
    if (r.y() != lastY) ++rows, lastY = r.y();
  return rows;
}

int TMultiLineTabs::heightForWidth(int width) const { return Arrange(width, nullptr); }

QSize TMultiLineTabs::sizeHint() const {
  int width = 0;
  for (QToolButton* tab : tabs_) width += tab->sizeHint().width();
  // All tabs in one row, but no wider than 760; beyond that they wrap and the height follows.
  const int w = std::min(width, 760);
  return {w, heightForWidth(w)};
}

QSize TMultiLineTabs::minimumSizeHint() const {
  int widest = 0;
  for (QToolButton* tab : tabs_) widest = std::max(widest, tab->sizeHint().width());
  // The narrowest useful width is that of the widest tab.
  return {widest, heightForWidth(widest)};
}

void TMultiLineTabs::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  std::vector<QRect> places;
  Arrange(width(), &places);
  // Each row is spread over the whole width, as a multi-line tab control does.
  size_t first = 0;
  while (first < places.size()) {
    size_t last = first;
    while (last + 1 < places.size() && places[last + 1].y() == places[first].y()) ++last;
    const int used = places[last].right() + 1;
    // The last row keeps its natural widths; every row before it shares out what is left of the
    // width.
    const int spare = last + 1 < places.size() ? width() - used : 0;
    const int n = static_cast<int>(last - first + 1);
    int shift = 0;
    for (size_t i = first; i <= last; ++i) {
      // The remainder goes to the first tabs, one pixel each, so the row ends exactly at the edge:
      // 9 spare pixels over 4 tabs give 3, 2, 2 and 2. A single tab that is too wide gets a
      // negative share and is cut to the width.
      const int extra = spare / n + (static_cast<int>(i - first) < spare % n ? 1 : 0);
      // Each tab moves right by what the tabs before it in the row have gained.
      places[i].translate(shift, 0);
      places[i].setWidth(places[i].width() + extra);
      shift += extra;
    }
    first = last + 1;
  }
  for (size_t i = 0; i < places.size(); ++i) tabs_[i]->setGeometry(places[i]);
}

TGuideWindow::TGuideWindow(TVEX8Options& options, QWidget* owner) : QWidget(owner, Qt::Window), options_(options) {
  // Closing the window deletes it, so an owner must hold it through a pointer that notices the
  // deletion.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("VEX8 Short Guide"));
  setMinimumSize(600, 300);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new TMultiLineTabs(this);
  tabs_->setObjectName(QStringLiteral("GuideTabs"));
  for (const TTab& t : kTabs) tabs_->AddTab(QLatin1String(t.Caption));
  browser_ = new QTextBrowser(this);
  // A click on a link does not make the browser leave the page; pages change through the tabs.
  browser_->setOpenLinks(false);
  layout->addWidget(tabs_);
  layout->addWidget(browser_);
  setUpdatesEnabled(false);
  QRect place;
  if (options_.AsmGuide_Left == -1 && options_.AsmGuide_Top == -1 && options_.AsmGuide_Width == -1 &&
      options_.AsmGuide_Height == -1) {
    // No saved place: centred on the main window.
    place = QRect(0, 0, 800, 600);
    if (owner) place.moveCenter(owner->geometry().center());
  } else {
    place = QRect(options_.AsmGuide_Left, options_.AsmGuide_Top, std::max(600, options_.AsmGuide_Width),
                  std::max(300, options_.AsmGuide_Height));
  }
  suite::PlaceOnScreen(this, place);
  if (options_.AsmGuide_Maximized) setWindowState(Qt::WindowMaximized);
  setUpdatesEnabled(true);
  // The stored tab is checked before use.
  const int tab =
      options_.AsmGuide_TabIndex >= 0 && options_.AsmGuide_TabIndex < kGuideTabCount ? options_.AsmGuide_TabIndex : 0;
  // OnCurrentChanged is not set yet, so this only marks the tab and the first page is loaded once,
  // by the ShowTab call that follows.
  tabs_->setCurrentIndex(tab);
  ShowTab(tab);
  tabs_->OnCurrentChanged = [this](int t) { ShowTab(t); };
}

void TGuideWindow::ShowTab(int tab) {
  if (tab < 0 || tab >= kGuideTabCount) return;
  // The folder and the page name are joined without a separator, so AsmGuide_Path has to end with
  // "/"; the main window sees to that.
  const QString path = QString::fromStdString(options_.AsmGuide_Path) + QLatin1String(kTabs[tab].Page);
  address_ = path.isEmpty() ? QStringLiteral("About:blank") : path;
  if (QFile::exists(path))
    browser_->setSource(QUrl::fromLocalFile(path));
  else
    browser_->setHtml(QString::fromStdString(GuidePageHtml(tab)));
}

void TGuideWindow::closeEvent(QCloseEvent* event) {
  // The normal geometry is the place the window returns to after being maximized, so a maximized
  // window does not overwrite its ordinary size.
  const QRect place = normalGeometry();
  options_.AsmGuide_Left = place.left();
  options_.AsmGuide_Top = place.top();
  options_.AsmGuide_Width = place.width();
  options_.AsmGuide_Height = place.height();
  options_.AsmGuide_Maximized = isMaximized();
  options_.AsmGuide_TabIndex = tabs_->currentIndex();
  QWidget::closeEvent(event);
}

}  // namespace vex8::vorp
