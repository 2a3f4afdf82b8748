#pragma once
// What the tests of the circuit simulator program share: the Qt
// application, a main window that needs no suite and keeps its settings in
// a file of the test, and circuits built through the database's own editing
// operations.

#include <QApplication>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/TestPaths.h"
#include "circuit/database/CircuitDatabase.h"
#include "circuit/editor/MainWindow.h"
#include "tests/circuit/editor/ZelkCircuits.h"

namespace zelktest {

using namespace zelk;

// The application (offscreen unless a platform is set), created once.
QApplication& App();

// Points the settings store at a fresh INI file for as long as it lives.
class TTempSettings {
 public:
  TTempSettings();
  ~TTempSettings();
  TTempSettings(const TTempSettings&) = delete;
  TTempSettings& operator=(const TTempSettings&) = delete;
  const std::filesystem::path& File() const { return file_; }
  const std::filesystem::path& Folder() const { return dir_.path(); }

 private:
  testing_support::TTempDir dir_;
  std::filesystem::path file_;
};

// Message boxes answered by the test and recorded.
struct TBoxRecorder {
  struct TBoxType {
    std::string Text;
    unsigned Flags;
  };
  std::vector<TBoxType> Boxes;
  std::vector<int> Answers;  // taken in order; IDOK / IDNO after they run out
  // Called with each text as its box is shown (the window as it is then).
  std::function<void(const std::string&)> OnBox;
  int operator()(const std::string& text, const std::string& caption, unsigned flags);
  bool Saw(const std::string& part) const;
};

// A main window for tests: no suite connection, no settings store unless
// asked, boxes answered by Boxes, file dialogs answered by FileAnswers.  It
// runs the registered schematic editor unless RealEditor is false (then the
// controller that does nothing stands in).
class TTestWindow {
 public:
  // Adjust, when given, changes the start options last.
  explicit TTestWindow(bool useSettings = false, std::function<uint32_t()> clock = {}, bool realEditor = true,
                       const std::function<void(ui::TStartOptions&)>& adjust = {});
  ~TTestWindow();
  ui::TMainWindow& Form() { return *form_; }
  TCircuitDatabase& Db() { return form_->Database(); }
  void Destroy() { form_.reset(); }

  std::shared_ptr<TBoxRecorder> Boxes = std::make_shared<TBoxRecorder>();
  // Names returned by the next file dialogs (empty: cancelled).
  std::shared_ptr<std::vector<std::string>> FileAnswers = std::make_shared<std::vector<std::string>>();
  // The suite documents asked for (resource names); no viewer opens.
  std::shared_ptr<std::vector<std::string>> Documents = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<Qt::KeyboardModifiers> Keys = std::make_shared<Qt::KeyboardModifiers>(Qt::NoModifier);

 private:
  std::unique_ptr<ui::TMainWindow> form_;
};

}  // namespace zelktest
