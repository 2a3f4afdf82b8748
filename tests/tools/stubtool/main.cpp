// A minimal tool of the suite for tests: it registers in the tool directory,
// answers commands like any tool and logs every command it runs.
//
// Environment: STUBTOOL_LOG (log file, appended; standard output without),
// STUBTOOL_PREFIX (instance prefix, "stub."), STUBTOOL_TITLE ("Stub Tool"),
// STUBTOOL_BOX_ANSWER (modal result given to remote message boxes instead of
// showing them).  Commands: "Exit", "Busy(ms)", "Title(text)", "Fail",
// "Unknown..."; anything else is only logged.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "suite/ui/WindowPlaces.h"
#include "suite/ui/ChannelHost.h"

// Font configuration keeps caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A variable that is set but empty counts as unset and gives the fallback, which must not be null.
std::string Env(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Opens, appends and closes for each line, so a test can read the log while the tool runs. Without
// a path the line goes to descriptor 1, which stays open. A line that cannot be opened or written
// for is dropped and the tool carries on.
void Log(const std::string& line) {
  const std::string path = Env("STUBTOOL_LOG", "");
  const std::string text = line + "\n";
  const int fd = path.empty() ? 1 : open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (write(fd, text.data(), text.size()) < 0) {
  }
  if (fd != 1) close(fd);
}

class TStubHost : public suite::TChannelHost {
 public:
  using suite::TChannelHost::TChannelHost;
  void SetToolVisible(bool visible) override {
    suite::TChannelHost::SetToolVisible(visible);
    Log(visible ? "show" : "hide");
  }
  // With STUBTOOL_BOX_ANSWER set no dialog appears and its number is the result; text that is no
  // number gives 0. Button values are logged without separators, so 1 and 2 read as "12".
  int32_t ShowMessageDialog(const suite::TRemoteMessageBox& box) override {
    std::string buttons;
    for (auto button : box.Buttons) buttons += std::to_string(static_cast<int>(button));
    const std::string answer = Env("STUBTOOL_BOX_ANSWER", "");
    const int32_t result = answer.empty() ? suite::TChannelHost::ShowMessageDialog(box) : std::atoi(answer.c_str());
    Log("box " + std::to_string(box.Type) + " " + buttons + " " + std::to_string(box.HelpContext) + " " + box.Text +
        " -> " + std::to_string(result));
    return result;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Must precede the QApplication constructor, which picks the platform plugin; a test can still
  // choose another one through the variable.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Stub Tool"));
  const std::string title = Env("STUBTOOL_TITLE", "Stub Tool");
  QWidget window;
  window.setWindowTitle(QString::fromStdString(title));
  window.setMinimumSize(200, 150);
  window.resize(400, 300);
  // Declared before the tool, which is given a reference to it, so it also outlives the tool.
  TStubHost host(&window);

  std::vector<std::string> args(argv + 1, argv + argc);
  std::unique_ptr<suite::TIPCTool> tool;
  // Without a tool there is nothing to run: the reason is logged and the process ends with status
  // 2.
  try {
    tool = std::make_unique<suite::TIPCTool>(Env("STUBTOOL_PREFIX", "stub."), host, args);
  } catch (const std::exception& e) {
    Log(std::string("failed ") + e.what());
    return 2;
  }
  std::string file;
  tool->GetFileParam("", file);
  Log("start instance=" + tool->InstanceName() + " alone=" + (tool->RunsAlone() ? "1" : "0") +
      " sub=" + tool->SubCommand() + " file=" + file);

  suite::TQtForm mainForm(&window);
  tool->OnGetPlaceForm = [&](suite::TIPCTool&, const std::string& name, suite::TFormRef*& form,
                             suite::TWindowPlace& place) {
    Log("place " + name + " " + std::to_string(place.Left) + " " + std::to_string(place.Top) + " " +
        std::to_string(place.Width) + " " + std::to_string(place.Height) + " " + (place.Maximized ? "1" : "0"));
    // Prefix and length together make a comparison without case: "MAIN" matches, "Main2" does not
    // and leaves the form as it was passed in.
    if (suite::StartsWithNoCase(name, "Main") && name.size() == 4) form = &mainForm;
  };
  tool->OnExecCommand = [&](suite::TIPCTool& sender, const std::string& text, suite::TCommandResult& result) {
    // A command can arrive here with a failed result already; it is logged as an error and not
    // run.
    if (suite::Failed(result)) {
      Log("error " + std::to_string(static_cast<int32_t>(result)) + " " + text);
      return;
    }
    Log("exec " + text);
    suite::TLessonCommandParser parser(text);
    std::string param;
    if (parser.CheckCommand("Exit")) {
      // Quitting waits for the next turn of the event loop, so this handler returns first.
      QTimer::singleShot(0, &app, &QCoreApplication::quit);
    } else if (parser.CheckCommand("Busy")) {
      if (parser.GetParameter(param) != 0) {
        result = suite::TCommandResult::SyntaxError;
        return;
      }
      // Like a modal dialog: events go on, commands are answered busy.
      const bool wasBusy = sender.BeginBusy();
      // "Busy(200)" keeps this inner loop running for about 200 ms. Other handlers can run
      // meanwhile, even this one again.
      QEventLoop loop;
      QTimer::singleShot(std::atoi(param.c_str()), &loop, &QEventLoop::quit);
      loop.exec();
      // Only the call that started the busy state ends it; a nested one finishing earlier must not
      // clear it for the outer one.
      if (!wasBusy) sender.EndBusy();
      Log("busy end");
    } else if (parser.CheckCommand("Title")) {
      if (parser.GetParameter(param) != 0) {
        result = suite::TCommandResult::SyntaxError;
        return;
      }
      window.setWindowTitle(QString::fromStdString(param));
      sender.SetTitle(param, suite::TTitleNotice::TellBrowser);
    } else if (parser.CheckCommand("Fail")) {
      result = suite::TCommandResult::SyntaxError;
    } else if (parser.CheckCommand("Unknown")) {
      // Sets the result as if the command were not known, so a test can provoke that reply at
      // will. Texts matching no branch keep the result they came with.
      result = suite::TCommandResult::UnknownCommand;
    }
  };

  const suite::TStartPlacement start = tool->GetStartPlacement(mainForm, "StubToolWindow", title, {});
  // Done before the window is shown, so it opens in its place. When nothing is found, the 400 by
  // 300 size set above stays and no "start place" line is logged.
  if (start.Found) {
    int32_t left = start.Place.Left, top = start.Place.Top, width = start.Place.Width, height = start.Place.Height;
    const bool maximized = start.Place.Maximized;
    suite::RestoreFormPlacement(&window, left, top, width, height, maximized);
    Log("start place " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) + " " +
        std::to_string(height) + " " + (maximized ? "1" : "0"));
  }
  window.show();
  try {
    // Comes after both handlers are set, so a request that arrives on activation finds them in
    // place.
    tool->Activate(title);
  } catch (const std::exception& e) {
    // Runs on without the suite, as the tools do.
    Log(std::string("activate failed ") + e.what());
    tool.reset();
  }
  // Logged whether or not activation worked; only an earlier "activate failed" line tells the two
  // apart.
  Log("ready");
  const int rc = app.exec();
  // The tool must go while mainForm, which its handler refers to, still exists: mainForm was
  // declared later and would otherwise be destroyed first. After a failed activation the pointer
  // is already empty and this does nothing.
  tool.reset();
  Log("exit");
  return rc;
}
