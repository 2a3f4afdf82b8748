// The help documents and the about box, the splash, the popup menus of the
// debugger's views, the lock-key panels, the window the suite can place, and
// a program opened from a URL through the download dialog.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "suite/ui/AboutBox.h"
#include "micro/ui/EmulatorWindow.h"
#include "suite/Channel.h"
#include "tests/micro/vorp/VorpTestKit.h"

namespace {

using namespace vorptest;
using vex8::vorp::TMainWindow;
namespace fs = std::filesystem;

// Closes the modal window that opens next, after recording its title and,
// for the document viewer, its text.
struct TModalCloser {
  // These fields keep their last values until another window is closed. Text is filled in for the
  // document viewer alone.
  QString Title;
  QString Text;
  QString ClassName;
  // Has to be called before the command that opens the window: the command blocks, and the timer
  // fires inside the modal loop. It works once, so it is set again for the next window. The object
  // must live until the timer has fired.
  void Arm() {
    QTimer::singleShot(0, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      Title = modal->windowTitle();
      ClassName = QString::fromLatin1(modal->metaObject()->className());
      if (auto* viewer = dynamic_cast<suite::TDocumentViewerDialog*>(modal)) Text = viewer->Viewer()->toPlainText();
      // Closing ends the modal loop, and the command that opened the window can return to the
      // test.
      modal->close();
    });
  }
};

TEST(VorpHelp, LicenceVersionNotesAndAboutBoxShow) {
  TVorp v;
  v.F().show();
  struct TCase {
    const char* Action;
    const char* Title;
  };
  for (const TCase c : {TCase{"HelpLicense", "License Agreement"}, TCase{"HelpVersionNotes", "Version Notes"}}) {
    ASSERT_TRUE(v.F().Action(c.Action)->isEnabled()) << c.Action;
    TModalCloser closer;
    closer.Arm();
    v.Trigger(c.Action);
    EXPECT_EQ(closer.Title, QLatin1String(c.Title));
    // The size check shows that a document was loaded into the viewer, and not just an empty
    // window with the right title.
    EXPECT_GT(closer.Text.size(), 100) << c.Action;
  }
  TModalCloser closer;
  closer.Arm();
  v.Trigger("HelpAbout");
  EXPECT_EQ(closer.Title, QStringLiteral("VORP Micro Computer Emulator"));
  // None of the three commands may have raised a message box, for instance over a document that
  // was not found.
  EXPECT_TRUE(v.Boxes.empty());
  // The bracket was released: another command runs.
  closer.Arm();
  v.Trigger("HelpAbout");
  EXPECT_FALSE(closer.Title.isEmpty());
}

TEST(VorpHelp, SplashForTheFirstInstanceOnly) {
  TVorp v;
  EXPECT_EQ(v.Splashes, 1);
}

// Right clicks on the views open their popups; the items act on the views.
TEST(VorpPopups, ObjectCodeMemoryRegistersPortsAndMessages) {
  TVorp v;
  v.F().show();
  v.F().Editor()->setPlainText(
      QStringLiteral("START: LD SP,0A000H\n  LD A,5\n  CALL SUBR\n  LD (10H),A\nSUBR: INC A\n  RET"));
  v.Trigger("ProjectAssemble");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  v.Trigger("ProjectDebug");
  ASSERT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kDebuggerPage);
  vex8::ui::TEmulatorWindow* emu = v.F().Debugger();

  // The context menu event is made by hand and sent to the viewport, the part of a scroll area
  // that receives the mouse. The global position is where the popup opens.
  auto rightClick = [](QAbstractScrollArea* view, QPoint at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
  };
  // The same for a plain widget, which has no viewport; a fixed point near its corner will do.
  auto rightClickWidget = [](QWidget* w) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &event);
  };

  // Object code: select the CALL row (index 2) with the mouse.
  QTableView* code = emu->CodeView();
  const QRect row = code->visualRect(code->model()->index(2, 3));
  QTest::mouseClick(code->viewport(), Qt::LeftButton, {}, row.center());
  // The stack pointer load takes three bytes and LD A two, so the CALL begins at address 5.
  ASSERT_EQ(emu->CodeView()->Selection().Address, 0x0005);
  QMenu* codePopup = v.F().Popup("Code");
  rightClick(code, row.center());
  ASSERT_TRUE(codePopup->isVisible());
  QAction* breakpoint = v.F().Action("PopupBreakpoint");
  QAction* forcePC = v.F().Action("PopupForcePC");
  EXPECT_TRUE(breakpoint->isVisible());
  // The address in the text is that of the selected row, so the item must be written anew when the
  // popup opens.
  EXPECT_EQ(breakpoint->text(), QStringLiteral("&Toggle Break Point at \"0005h\""));
  EXPECT_EQ(forcePC->text(), QStringLiteral("&Force Program Counter to \"0005h\""));
  breakpoint->trigger();
  // Triggering an action from code does not close the popup it belongs to, so the test closes it.
  codePopup->close();
  EXPECT_EQ(v.F().Editor()->BreakpointLines(), std::set<int32_t>{2});
  EXPECT_EQ(v.F().Editor()->textCursor().blockNumber(), 2);
  forcePC->trigger();
  EXPECT_EQ(emu->Cpu().GetRegister(vex8::rPC), 0x0005);
  // The layout items and their checks.
  v.F().Action("PopupExtended")->trigger();
  // The popup item, the stored option and the check in the View menu stand for one setting and
  // have to change together.
  EXPECT_TRUE(v.F().Options().ViewCodeExtended);
  EXPECT_TRUE(v.F().Action("ViewExtended")->isChecked());
  EXPECT_EQ(code->model()->rowCount(), 0x10000);
  v.F().Action("PopupCompact")->trigger();
  EXPECT_FALSE(v.F().Options().ViewCodeExtended);
  EXPECT_TRUE(v.F().Action("ViewCompact")->isChecked());
  // While the emulation runs the two row items are hidden.
  QTest::mouseClick(code->viewport(), Qt::LeftButton, {}, code->visualRect(code->model()->index(1, 3)).center());
  v.F().Editor()->SetBreakpointLines({});
  emu->ToggleBreakpointAtLine(2);
  emu->Cpu().SetRegister(vex8::rPC, 0);
  emu->Run();
  ASSERT_FALSE(emu->IsStopped());
  rightClick(code, QPoint(10, 30));
  EXPECT_FALSE(breakpoint->isVisible());
  EXPECT_FALSE(forcePC->isVisible());
  codePopup->close();
  emu->Pause();
  // Registers are set again further down, so the run has to be over first.
  ASSERT_TRUE(v.WaitStopped());

  // Memory: a jump into RAM and the stack.
  QTableView* memory = emu->MemoryView();
  rightClick(memory, QPoint(20, 40));
  ASSERT_TRUE(v.F().Popup("Memory")->isVisible());
  v.F().Action("PopupRamC000H")->trigger();
  v.F().Popup("Memory")->close();
  // A row covers 16 addresses, so C000h is in row C00h, which is 3072.
  EXPECT_EQ(memory->currentIndex().row(), 0xC000 / 16);
  v.F().Action("PopupRom0100H")->trigger();
  EXPECT_EQ(memory->currentIndex().row(), 0x0100 / 16);
  // The stack item goes by the register at the time it is used: 9F20h leads to row 9F2h, which is
  // 2546.
  emu->Cpu().SetRegister(vex8::rSP, 0x9F20);
  v.F().Action("PopupStack")->trigger();
  EXPECT_EQ(memory->currentIndex().row(), 0x9F20 / 16);

  // Registers and ports: the number base, with the six checks.
  rightClickWidget(emu->Registers());
  ASSERT_TRUE(v.F().Popup("Registers")->isVisible());
  v.F().Action("PopupRegistersDec")->trigger();
  v.F().Popup("Registers")->close();
  EXPECT_FALSE(v.F().Options().ViewRegisterHex);
  // The base was changed from the registers popup, yet the item of the View menu and that of the
  // ports popup must show it as well.
  for (const char* name : {"ViewDec", "PopupRegistersDec", "PopupPortsDec"})
    EXPECT_TRUE(v.F().Action(name)->isChecked()) << name;
  // 9F20h is 40736 in decimal.
  EXPECT_EQ(emu->Registers()->Edit(vex8::rSP)->text(), QString::number(0x9F20));
  rightClickWidget(emu->PortsView());
  ASSERT_TRUE(v.F().Popup("Ports")->isVisible());
  // The way back starts from the other popup, which shows that either one can change the common
  // setting.
  v.F().Action("PopupPortsHex")->trigger();
  v.F().Popup("Ports")->close();
  EXPECT_TRUE(v.F().Options().ViewRegisterHex);
  for (const char* name : {"ViewHex", "PopupRegistersHex", "PopupPortsHex"})
    EXPECT_TRUE(v.F().Action(name)->isChecked()) << name;
  // The list is searched for the action itself, so the ports popup has to hold the same object as
  // the Project menu and not a copy with equal text.
  EXPECT_TRUE(v.F().Popup("Ports")->actions().contains(v.F().Action("ProjectPorts")));

  // Messages: Copy and Clear only while there are lines.
  QListWidget* info = emu->InfoList();
  rightClick(info, QPoint(5, 5));
  // Whether the earlier run left messages depends on how far it came before the pause, so the item
  // is compared with HasInfo and not with a fixed answer.
  EXPECT_EQ(v.F().Action("PopupInfoCopy")->isEnabled(), emu->HasInfo());
  v.F().Popup("Info")->close();
  emu->ClearInfo();
  rightClick(info, QPoint(5, 5));
  EXPECT_FALSE(v.F().Action("PopupInfoCopy")->isEnabled());
  EXPECT_FALSE(v.F().Action("PopupInfoClear")->isEnabled());
  v.F().Popup("Info")->close();
  emu->Cpu().SetRegister(vex8::rPC, 0x0009);  // LD (10H),A writes ROM
  emu->Run();
  ASSERT_TRUE(v.WaitStopped());
  ASSERT_TRUE(emu->HasInfo());
  rightClick(info, QPoint(5, 5));
  ASSERT_TRUE(v.F().Action("PopupInfoClear")->isEnabled());
  v.F().Action("PopupInfoCopy")->trigger();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("\r\n")));
  v.F().Action("PopupInfoClear")->trigger();
  v.F().Popup("Info")->close();
  EXPECT_FALSE(emu->HasInfo());
}

TEST(VorpStatusBar, CapsInsAndNumPanels) {
  TVorp v;
  v.F().show();
  // The whole style sheet is compared, so a panel's sheet must hold the text colour and nothing
  // more.
  auto colour = [&v](int panel) { return v.F().StatusPanel(panel)->styleSheet(); };
  const QString black = QStringLiteral("color:#000000");
  const QString grey = QStringLiteral("color:#808080");
  struct TCase {
    unsigned Locks;
    bool Caps;
    bool Num;
  };
  // Locks is a bit mask: 1 is Caps Lock, 2 is Num Lock, and 3 is both.
  for (const TCase c : {TCase{0, false, false}, TCase{1, true, false}, TCase{2, false, true}, TCase{3, true, true}}) {
    v.Locks = c.Locks;
    // The panels are brought up to date by hand here, so the loop need not wait for the window to
    // look at the keys.
    v.F().UpdateLockPanels();
    EXPECT_EQ(colour(2), c.Caps ? black : grey) << c.Locks;
    EXPECT_EQ(colour(4), c.Num ? black : grey) << c.Locks;
  }
  // Insert mode is black; the Insert key switches to overwriting.
  v.F().Editor()->setFocus();
  EXPECT_EQ(colour(3), black);
  QTest::keyClick(v.F().Editor(), Qt::Key_Insert);
  EXPECT_TRUE(v.F().Editor()->overwriteMode());
  EXPECT_EQ(colour(3), grey);
  QTest::keyClicks(v.F().Editor(), QStringLiteral("AB"));
  QTest::keyClick(v.F().Editor(), Qt::Key_Home);
  QTest::keyClicks(v.F().Editor(), QStringLiteral("X"));
  // Overwriting puts the X in the place of the A. In insert mode the text would be XAB.
  EXPECT_EQ(v.F().Editor()->toPlainText(), QStringLiteral("XB"));
  QTest::keyClick(v.F().Editor(), Qt::Key_Insert);
  EXPECT_EQ(colour(3), black);
  // The lock keys are looked at while the window stays idle too.
  v.Locks = 1;
  QTest::qWait(400);
  EXPECT_EQ(colour(2), black);
}

TEST(VorpSuite, TheMainWindowIsTheOnlyPlaceableWindow) {
  TVorp v({}, true);
  ASSERT_NE(v.F().IpcTool(), nullptr);
  // Calling an empty std::function throws, so the handler is checked before its first use.
  ASSERT_TRUE(v.F().IpcTool()->OnGetPlaceForm);
  for (const char* name : {"Main", "MAIN", "main"}) {
    // The pointer is cleared on each pass, so that a hit from the name before cannot count for
    // this one. The three spellings show that the case does not matter.
    suite::TFormRef* form = nullptr;
    suite::TWindowPlace place{0, 0, 0, 0, false};
    v.F().IpcTool()->OnGetPlaceForm(*v.F().IpcTool(), name, form, place);
    EXPECT_NE(form, nullptr) << name;
  }
  suite::TFormRef* form = nullptr;
  suite::TWindowPlace place{0, 0, 0, 0, false};
  v.F().IpcTool()->OnGetPlaceForm(*v.F().IpcTool(), "Guide", form, place);
  // An unknown name leaves the pointer as it was passed in, at nullptr.
  EXPECT_EQ(form, nullptr);
}

// On the debugger page the keys of the Emulation menu act once: F8 steps,
// F2 flips the interrupt request, Ctrl+F2 resets the board.
TEST(VorpKeys, EmulationKeysOnTheDebuggerPage) {
  TVorp v;
  v.F().show();
  v.F().activateWindow();
  // Qt gives shortcuts to the active window, and activation takes a while to arrive, so the test
  // waits for it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v.F()));
  v.F().Editor()->setPlainText(QStringLiteral("START: LD A,1\n  INC A\n  INC A\nEND: JP END"));
  // No assemble command comes before this one: going to the debugger assembles the text by itself,
  // as the page check below confirms.
  v.Trigger("ProjectDebug");
  ASSERT_EQ(v.F().Pages()->currentIndex(), TMainWindow::kDebuggerPage);
  vex8::ui::TEmulatorWindow* emu = v.F().Debugger();
  // The assembler's progress window took the activation with it.
  v.F().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&v.F()));
  QWidget* focus = emu->CodeView();
  focus->setFocus();
  QTest::keyClick(focus, Qt::Key_F8);
  ASSERT_TRUE(v.WaitStopped());
  QTest::keyClick(focus, Qt::Key_F8);
  ASSERT_TRUE(v.WaitStopped());
  // LD A,1 takes two bytes and INC A one, so two steps end at address 3. If both the menu and the
  // debugger acted on F8, the counter would already be at 4.
  EXPECT_EQ(emu->Cpu().GetRegister(vex8::rPC), 0x0003);
  QTest::keyClick(focus, Qt::Key_F2);
  // A key that acted twice would flip the request and flip it back, and the button would be up.
  EXPECT_TRUE(emu->IntButton()->isChecked());
  QTest::keyClick(focus, Qt::Key_F2);
  EXPECT_FALSE(emu->IntButton()->isChecked());
  QTest::keyClick(focus, Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(emu->Cpu().GetRegister(vex8::rPC), 0);
}

// The "Place" sub-command of the command line gives the start place; the
// window then shows there.
TEST(VorpSuite, StartPlaceFromThePlaceSubCommand) {
  {
    // The first window stands in a block of its own, so it is gone before the second is made. Its
    // width of -1 means that no place has been set.
    TVorp v;
    EXPECT_EQ(v.F().Options().MainForm_Width, -1);
  }
  TVorp v({"::::Inst=vorp.x::::SubCom=Place(Main, C50, C50)"}, true);
  ASSERT_NE(v.F().IpcTool(), nullptr);
  // The sizes are read before the window is shown, so the place must have been worked out while it
  // was being built.
  const int32_t width = v.F().Options().MainForm_Width;
  const int32_t height = v.F().Options().MainForm_Height;
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_EQ(v.Splashes, 1);  // still the first instance
  v.F().show();
  QTest::qWait(20);
  // A window cannot become narrower than its minimum, so the greater of the two widths is
  // expected.
  EXPECT_EQ(v.F().normalGeometry().width(), std::max(width, v.F().minimumWidth()));
}

// A small HTTP server on the loopback: every request gets Body, or 404.
struct THttpServer {
  QTcpServer Server;
  // Sent for whatever path is asked for, as long as Status is 200.
  QByteArray Body;
  // A value other than 200 makes the server answer 404 with a short body of its own.
  int Status = 200;
  int Requests = 0;
  THttpServer() {
    // No port is named, so the system picks a free one and Url asks for it later; two runs at the
    // same time do not collide.
    EXPECT_TRUE(Server.listen(QHostAddress::LocalHost));
    // The server lives in the test's own thread and answers while an event loop runs, so the code
    // that downloads has to process events as it waits.
    QObject::connect(&Server, &QTcpServer::newConnection, [this] {
      // One signal can stand for several waiting connections, so they are taken until none is
      // left.
      while (QTcpSocket* socket = Server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          // The blank line ends the header of a request, and nothing is answered or counted before
          // it has come.
          if (!socket->readAll().contains("\r\n\r\n")) return;
          ++Requests;
          QByteArray answer =
              Status == 200 ? QByteArray("HTTP/1.1 200 OK\r\n") : QByteArray("HTTP/1.1 404 Not Found\r\n");
          const QByteArray body = Status == 200 ? Body : QByteArray("missing");
          answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
          socket->write(answer);
          // The socket sends what is still in its buffer before it closes, so the answer is not
          // cut off.
          socket->disconnectFromHost();
        });
        // The socket is deleted later and not at once, because it is still in the middle of
        // sending its own signal.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(Server.serverPort()) + "/" + name;
  }
};

TEST(VorpDocuments, AProgramOpenedFromAUrlIsADownloadedCopyThatIsThenDeleted) {
  TVorp v;
  const fs::path temp = v.Dir.path() / "tmp";
  fs::create_directories(temp);
  // An empty text stands for a variable that was not set. The end of the test uses this to choose
  // between removing TMPDIR and putting the old value back.
  const std::string oldTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", temp.c_str(), 1);
  v.F().show();
  THttpServer http;
  std::vector<std::string> lines = {"LOOP: INC A", "  JP LOOP"};
  vex8::TVEX8Ports ports{};
  // The remainder gives 0 to 3 twice, once for the inputs and once for the outputs, so no address
  // repeats within a group. The 7 set next is what proves that the settings were read from the
  // file.
  for (int i = 0; i < 8; ++i) ports[static_cast<size_t>(i)].Address = i % 4;
  ports[0].Address = 7;
  // The settings are written into the program's own lines, so this has to come before the body is
  // put together.
  vex8::WriteIOSettingBlock(ports, lines);
  for (const std::string& l : lines) http.Body += QByteArray::fromStdString(l) + "\r\n";

  const std::string url = http.Url("prog.vx8");
  v.F().OpenDownLoadFile(url, {.NotifyTitle = true});
  EXPECT_EQ(http.Requests, 1);
  // The text is the two program lines alone: the settings block has been taken out, and its
  // contents went to the ports.
  EXPECT_EQ(v.F().Editor()->toPlainText(), QStringLiteral("LOOP: INC A\n  JP LOOP"));
  EXPECT_EQ(v.F().Debugger()->Cpu().GetPorts()[0].Address, 7);
  EXPECT_TRUE(v.F().Downloaded());
  // The list of recent files keeps the address the program came from, with a plus sign in front,
  // and not the path of the temporary copy.
  EXPECT_EQ(v.F().RecentFiles()[1], "+" + url);
  // The temporary copy and its folder are gone.
  EXPECT_TRUE(fs::is_empty(temp));
  // Save asks for a name.
  v.F().Editor()->appendPlainText(QStringLiteral("; mine"));
  // The downloaded copy no longer exists, so saving needs a new name; this is the answer given to
  // the file dialog.
  v.FileAnswers = {v.Path("mine.vx8")};
  v.Trigger("FileSave");
  EXPECT_TRUE(fs::exists(v.Path("mine.vx8")));
  EXPECT_FALSE(v.F().Downloaded());

  // A failed download opens nothing and leaves nothing behind.
  http.Status = 404;
  // Older messages are removed, so that a box found afterwards comes from the failed download.
  v.Boxes.clear();
  v.F().OpenDownLoadFile(http.Url("gone.vx8"), {.NotifyTitle = true});
  // The document that was open before keeps its place and its name.
  EXPECT_EQ(v.F().FileName(), v.Path("mine.vx8"));
  EXPECT_FALSE(v.Boxes.empty());
  EXPECT_TRUE(fs::is_empty(temp));
  if (oldTemp.empty()) {
    ::unsetenv("TMPDIR");
  } else {
    ::setenv("TMPDIR", oldTemp.c_str(), 1);
  }
}

// "&Information" shows the counts of the assembled program, "None" before.
TEST(VorpProject, SourceInfoDialog) {
  TVorp v;
  v.F().show();
  // The timer is set before the command, because the dialog blocks until it is rejected. For the
  // same reason the list of texts, captured by reference, is still alive when it is filled.
  auto values = [&v] {
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
      auto* dialog = dynamic_cast<vex8::ui::TSourceInfo*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Source Info"));
      for (int i = 0; i < 3; ++i) texts << dialog->Value(i)->text();
      dialog->reject();
    });
    v.Trigger("ProjectInformation");
    return texts;
  };
  EXPECT_EQ(values(), QStringList({QStringLiteral("None"), QStringLiteral("None"), QStringLiteral("None")}));
  v.F().Editor()->setPlainText(QStringLiteral("K EQU 5\nSTART: LD A,K\n  INC A\nEND: JP END"));
  v.Trigger("ProjectAssemble");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  // Four source lines give three instructions, since EQU produces no code, and three symbols: K,
  // START and END.
  EXPECT_EQ(values(), QStringList({QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("3")}));
}

// The symbol window (F12) shows its four columns whole at its first size and
// at any other: the columns follow the window's width.
TEST(VorpView, SymbolGridColumnsFitTheWindow) {
  TVorp v;
  v.F().show();
  v.WriteFile("symbols.vx8", {"START: LD A,21", "COUNT EQU 4660", "NEXT:  JP START"});
  v.FileAnswers = {v.Path("symbols.vx8")};
  v.Trigger("FileOpen");
  v.Trigger("ProjectAssemble");
  ASSERT_TRUE(v.F().Debugger()->Assembled());
  v.Trigger("ViewSymbolTable");  // F12
  // The test has no accessor for this window, so it is looked up by title among the visible
  // top-level windows, and the grid is then found inside it.
  vex8::ui::TSymbolGrid* grid = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowTitle() == QStringLiteral("Simbol Table") && top->isVisible())
      grid = top->findChild<vex8::ui::TSymbolGrid*>();
  ASSERT_NE(grid, nullptr);
  QWidget* window = grid->window();
  for (const QSize size : {window->size(), QSize(355, 200), QSize(720, 300)}) {
    window->resize(size);
    // The resize has to be delivered and the columns laid out before their widths are measured.
    QCoreApplication::processEvents();
    int total = 0;
    for (int c = 0; c < 4; ++c) total += grid->columnWidth(c);
    // The columns together may not exceed the visible width, which would bring up sideways
    // scrolling, and may fall short of it by four pixels at most.
    EXPECT_LE(total, grid->viewport()->width()) << size.width();
    EXPECT_GE(total, grid->viewport()->width() - 4) << size.width();
    const QFontMetrics m(grid->font());
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      for (int c = 0; c < 4; ++c) {
        const QString text = grid->model()->index(r, c).data().toString();
        // The text needs five pixels more than its own width, so that no value is cut short, not
        // even in the narrowest window.
        EXPECT_LE(m.horizontalAdvance(text) + 5, grid->columnWidth(c)) << text.toStdString() << " at " << size.width();
      }
    // 4660 is 1234h, and each hex digit makes one group of four bits. COUNT is in the first row
    // although START is defined before it.
    EXPECT_EQ(grid->model()->index(0, 3).data().toString(), QStringLiteral("0001.0010.0011.0100"));
  }
}

// The symbol window keeps its place across closing, in the settings record.
TEST(VorpView, SymbolTableWindowKeepsItsPlace) {
  TVorp v;
  v.F().show();
  v.Trigger("ViewSymbolTable");
  ASSERT_TRUE(v.F().Action("ViewSymbolTable")->isChecked());
  // The pointer starts at some top-level window so that it is not left unset. If the loop finds no
  // match, the title check below ends the test.
  QWidget* w = QApplication::topLevelWidgets().last();
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->windowTitle() == QStringLiteral("Simbol Table") && top->isVisible()) w = top;
  ASSERT_EQ(w->windowTitle(), QStringLiteral("Simbol Table"));
  EXPECT_GE(w->width(), 355);
  w->setGeometry(40, 50, 400, 300);
  w->close();
  // Closing may leave deletions waiting in the queue; they are carried out here, so that the
  // menu's check and the stored size are read after the window is finished. The pointer w is not
  // used from here on.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(v.F().Action("ViewSymbolTable")->isChecked());
  EXPECT_EQ(v.F().Options().SymbolTable_Width, 400);
  EXPECT_EQ(v.F().Options().SymbolTable_Height, 300);
}

}  // namespace
