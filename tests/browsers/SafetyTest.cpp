// Pages are content from elsewhere: what a hostile page can and cannot make
// Molvo do, through the real web engine.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMessageBox>
#include <QProcess>

#include "BrowserTestKit.h"
#include "MolvoIPCQt.h"

using namespace browsertest;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

// Thirty failing links in a burst: one box at a time, the rest counted.
TEST(MessageBoxes, ABurstOfFailingLinksShowsOneBoxAtATime) {
  App();
  TPrivateSuite suite;
  TRecorderType recorder;
  TBrowserHooks hooks = recorder.Hooks();
  hooks.ManualTick = false;  // the queue runs on its own timer, also inside a box
  int depth = 0, deepest = 0, shown = 0;
  hooks.ShowBox = [&](const suite::TRemoteMessageBox&) {
    ++shown;
    deepest = std::max(deepest, ++depth);
    Pump(4000);  // the box stays open while the burst goes on
    --depth;
    return static_cast<int32_t>(suite::mrOk);
  };
  auto form = std::make_unique<browsers::TMolvoMainForm>(std::vector<std::string>{}, hooks);
  ASSERT_TRUE(form->Created());
  form->resize(900, 700);
  form->show();
  form->activateWindow();
  Pump(300);
  testing_support::TTempDir lesson;
  std::string links;
  for (int i = 0; i < 30; ++i) links += "<a id='l" + std::to_string(i) + "' href='molvokey.htm#nosuch" + std::to_string(i) + "'>x</a>";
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
  form->Queue().StopSequence();
  form.reset();
}

// Commands a click left behind after one of them failed never run on a
// later click.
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
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_NE(recorder.boxes[0].find("nosuch1"), std::string::npos) << recorder.boxes[0];
  RunScript(form->Browser(), "document.getElementById('good').click();");
  std::vector<std::string> dispatched;
  for (int i = 0; i < 10; ++i) {
    form->Queue().Tick();
    if (!form->Queue().CurrentCommand().empty()) dispatched.push_back(form->Queue().CurrentCommand());
  }
  Pump(300);
  EXPECT_EQ(recorder.boxes.size(), 1u) << "a stale command ran: " << recorder.boxes.back();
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
  suite::TQtIPCHost host(&window);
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
    EXPECT_FALSE(process.waitForFinished(4000)) << "ended without a box: " << process.readAllStandardError().toStdString();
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
