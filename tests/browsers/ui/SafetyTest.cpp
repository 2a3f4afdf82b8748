// Pages are content from elsewhere: what a hostile page can and cannot make
// Molvo do, through the real web engine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QProcess>
#include <atomic>
#include <thread>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "suite/ui/ChannelHost.h"

using namespace browsertest;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

// Thirty failing links in a burst: one box at a time, every other error of
// the burst counted in it.
TEST(MessageBoxes, ABurstOfFailingLinksShowsOneBoxAtATime) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  TBrowserHooks hooks = recorder.Hooks();
  hooks.ManualTick = false;  // the queue runs on its own timer, also inside a box
  int depth = 0, deepest = 0, shown = 0, counted = 0;
  browsers::TMolvoWindow* window = nullptr;
  hooks.ShowBox = [&](const suite::TRemoteMessageBox&) {
    ++shown;
    deepest = std::max(deepest, ++depth);
    Pump(6000);  // the box stays open while the burst goes on
    counted += window->IPCHost()->BoxesHeld();
    --depth;
    return static_cast<int32_t>(suite::mrOk);
  };
  auto form = std::make_unique<browsers::TMolvoWindow>(std::vector<std::string>{}, hooks);
  window = form.get();
  ASSERT_TRUE(form->Created());
  // The start page first: its load ending later would end the test's load.
  QSignalSpy startPage(form->Browser(), &QWebEngineView::loadFinished);
  form->resize(900, 700);
  form->show();
  form->activateWindow();
  WaitUntil([&] { return startPage.count() > 0; }, 20000);
  Pump(300);
  testing_support::TTempDir lesson;
  std::string links;
  for (int i = 0; i < 30; ++i)
    links += "<a id='l" + std::to_string(i) + "' href='molvokey.htm#nosuch" + std::to_string(i) + "'>x</a>";
  WriteFile(lesson.path() / "burst.htm", "<html><body>" + links + "</body></html>");
  ASSERT_TRUE(Load(form->Browser(), "file://" + (lesson.path() / "burst.htm").string()));
  // The user clicks the links one after the other, also while a box is open.
  int clicked = 0;
  QTimer clicks;
  clicks.setInterval(100);
  QObject::connect(&clicks, &QTimer::timeout, [&] {
    form->Page()->RunAsUser(QStringLiteral("document.getElementById('l%1').click();").arg(clicked));
    if (++clicked == 30) clicks.stop();
  });
  clicks.start();
  ASSERT_TRUE(WaitUntil([&] { return shown > 0; }, 10000));
  WaitUntil([&] { return depth == 0; }, 20000);
  EXPECT_EQ(deepest, 1) << "boxes were stacked";
  EXPECT_LE(shown, 2) << "a burst of 30 errors showed " << shown << " boxes";
  EXPECT_EQ(shown + counted, 30) << "errors of the burst vanished: " << shown << " shown, " << counted << " counted";
  form->Queue().StopSequence();
  form.reset();
}

// Commands a link left behind after one of them failed never run on a
// later click; the other links clicked meanwhile run, and their errors show.
TEST_F(MolvoWindowTest, AFailedClickLeavesNothingForTheNextOne) {
  testing_support::TTempDir lesson;
  WriteFile(lesson.path() / "stale.htm",
            "<html><body><a id='bad' href='molvokey.htm#nosuch1'>a</a><a id='bad2' href='molvokey.htm#nosuch2'>b</a>"
            "<a id='bad3' href='molvokey.htm#nosuch3'>c</a><a id='good' href='molvokey.htm#molvo.Focus'>d</a>"
            "</body></html>");
  ASSERT_TRUE(Load(form->Browser(), "file://" + (lesson.path() / "stale.htm").string()));
  RunScript(form->Browser(),
            "['bad', 'bad2', 'bad3'].forEach(function (id) { document.getElementById(id).click(); });");
  ASSERT_EQ(form->Queue().Queue().size(), 3u);
  for (int i = 0; i < 10; ++i) form->Queue().Tick();
  Pump(300);
  ASSERT_EQ(recorder.boxes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(recorder.boxes[i].find("nosuch" + std::to_string(i + 1)), std::string::npos) << recorder.boxes[i];
  }
  EXPECT_TRUE(form->Queue().Queue().empty());
  // A later click runs its own command and nothing else.
  RunScript(form->Browser(), "document.getElementById('good').click();");
  for (int i = 0; i < 10; ++i) form->Queue().Tick();
  Pump(300);
  EXPECT_EQ(recorder.boxes.size(), 3u) << "a stale command ran: " << recorder.boxes.back();
  EXPECT_TRUE(form->Queue().Queue().empty());
}

// Two remote boxes in a row hide a tool twice before it is shown again: it
// must come back.
TEST(MessageBoxes, TwoHidesInARowAreUndoneByOneShow) {
  App();
  QWidget window;
  window.resize(300, 200);
  window.show();
  QWidget second;
  second.show();
  Pump(100);
  suite::TChannelHost host(&window);
  host.SetToolVisible(false);
  EXPECT_FALSE(window.isVisible());
  host.SetToolVisible(false);
  host.SetToolVisible(true);
  EXPECT_TRUE(window.isVisible()) << "the second hide forgot the window the first one hid";
  EXPECT_TRUE(second.isVisible());
  EXPECT_TRUE(window.isEnabled());
}

// Another user made the suite's runtime folder first: the program tells the
// user what is wrong and what to do, in a box, and ends.
TEST(RuntimeFolder, AFolderOfAnotherUserIsExplainedInABox) {
  App();
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder of another user";
  testing_support::TTempDir parent;
  const auto foreign = parent.path() / "molvo-foreign";
  std::filesystem::create_directory(foreign);
  chmod(foreign.c_str(), 0700);
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  const char* old = std::getenv("MOLVO_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("MOLVO_RUNTIME_DIR", foreign.c_str(), 1);

  QString title, text;
  QTimer::singleShot(300, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      text = box->text();
      box->accept();
    }
  });
  const QString oldName = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(QStringLiteral("Molvo"));
  EXPECT_FALSE(suite::RuntimeFolderUsable());
  QCoreApplication::setApplicationName(oldName);
  EXPECT_EQ(title, QStringLiteral("Molvo"));
  EXPECT_TRUE(text.contains(QString::fromStdString(foreign.string()))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("belongs to another user"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << text.toStdString();

  // Every program of the suite shows it (a box waits for the user: the
  // program is still there, and says why on its error output).
  const auto bin = testing_support::BinaryDir();
  const std::vector<std::filesystem::path> programs = {bin / "browsers" / "molvo", bin / "browsers" / "weno",
                                                       bin / "circuit" / "editor" / "zelk", bin / "fsm" / "gant",
                                                       bin / "micro" / "vorp" / "vorp"};
  for (const auto& program : programs) {
    if (!std::filesystem::exists(program)) continue;
    SCOPED_TRACE(program.filename().string());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOLVO_RUNTIME_DIR"), QString::fromStdString(foreign.string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QString::fromStdString(program.string()), {});
    ASSERT_TRUE(process.waitForStarted(10000));
    EXPECT_FALSE(process.waitForFinished(4000))
        << "ended without a box: " << process.readAllStandardError().toStdString();
    EXPECT_TRUE(process.readAllStandardError().contains("belongs to another user"));
    process.kill();
    process.waitForFinished(5000);
  }
  if (old) {
    setenv("MOLVO_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    unsetenv("MOLVO_RUNTIME_DIR");
  }
}

// A device, a FIFO nobody writes to, or a page that is one: each command is
// refused at once with a box that says why, or handed to the tool
// untouched, and the window goes on answering all the while (its events
// never wait a second).
TEST_F(MolvoWindowTest, DevicesAndFIFOsNeverHoldTheWindow) {
  if (!std::filesystem::exists(StubTool())) GTEST_SKIP() << "stubtool not built";
  testing_support::TTempDir lesson, logs;
  const auto fifo = lesson.path() / "fifo.txt";
  const auto fifoPage = lesson.path() / "fifo.mhp";
  const auto zeroPage = lesson.path() / "zero.mhp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(fifoPage.c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", zeroPage);
  const auto log = logs.path() / "zelk.log";
  setenv("STUBTOOL_LOG", log.c_str(), 1);
  struct TCaseType {
    std::string command, box;
  };
  const std::vector<TCaseType> cases = {
      {"play(/dev/zero)", "1 Molvo: \"/dev/zero\" is not a script file (only plain files are played)!"},
      {"play(fifo.txt)", "1 Molvo: \"" + fifo.string() + "\" is not a script file (only plain files are played)!"},
      {"molvo.Open(fifo.mhp)", "1 Molvo: \"" + fifoPage.string() + "\" is not a page (only plain files are shown)!"},
      {"molvo.Open(zero.mhp)", "1 Molvo: \"" + zeroPage.string() + "\" is not a page (only plain files are shown)!"},
      {"zelk(Default).Open(/dev/zero)", ""},  // the tool gets the name and says why it opens nothing
  };
  std::string links;
  for (size_t i = 0; i < cases.size(); ++i) {
    links += "<a id='c" + std::to_string(i) + "' href='molvokey.htm#" + cases[i].command + "'>x</a>";
  }
  WriteFile(lesson.path() / "devices.htm", "<html><body>" + links + "</body></html>");
  ASSERT_TRUE(Load(form->Browser(), "file://" + (lesson.path() / "devices.htm").string()));

  // Should a reader wait for a writer of the FIFO page, one comes after 3 s
  // and the test goes on (to fail on the time it waited).
  std::atomic<bool> done{false};
  std::thread writer([&] {
    const auto start = std::chrono::steady_clock::now();
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
      // Opens only while a reader waits in its open.
      const int fd = open(fifoPage.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        (void)!write(fd, "<html></html>", 13);
        close(fd);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0, worst = 0;
  QTimer beat;
  beat.setInterval(10);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    worst = std::max(worst, clock.elapsed() - last);
    last = clock.elapsed();
  });
  beat.start();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].command);
    recorder.boxes.clear();
    Pump(50);
    worst = 0;
    RunScript(form->Browser(), "document.getElementById('c" + std::to_string(i) + "').click();", 100);
    for (int tick = 0; tick < 10; ++tick) {
      form->Queue().Tick();
      Pump(20);
    }
    Pump(300);
    EXPECT_LT(worst, 1000) << "the window stopped answering for " << worst << " ms";
    if (cases[i].box.empty()) {
      EXPECT_TRUE(recorder.boxes.empty()) << recorder.boxes.front();
    } else {
      EXPECT_EQ(recorder.boxes, std::vector<std::string>{cases[i].box});
    }
  }
  done = true;
  writer.join();
  // The tool was started with the name as it stands, and is told to end.
  EXPECT_TRUE(WaitForLine(log, "start instance=zelk. alone=0 sub= file=/dev/zero"));
  int32_t zelk = 0;
  EXPECT_TRUE(WaitUntil([&] { return form->IPC()->FindTool("zelk.", zelk); }, 20000));
  form->Queue().StopSequence();
  if (zelk != 0) form->IPC()->SendToTool_Command(zelk, "Exit");
  EXPECT_TRUE(WaitUntil([&] { return form->IPC()->GetToolList(browsers::TAloneTools::Include).empty(); }, 20000));
  unsetenv("STUBTOOL_LOG");
}
