#pragma once
// TVHDLCodeWindow, the "VHDL Code" window: the chart's behavioural VHDL in a
// read-only memo, with Copy (the whole text to the clipboard) and Save (a
// .vhd file with exactly the bytes the conversion service answers).

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "fsm/ChartObjects.h"

class QPlainTextEdit;
#include <QPushButton>

namespace gant {
class TChartModel;
}

namespace gant::ui {

struct TVHDLWindowHooks {
  std::function<int(const std::string&, unsigned)> Box;
  // A save dialog (filter, folder, name): the chosen file, empty when cancelled.
  std::function<std::string(const std::string&, const std::string&, const std::string&)> SaveDialog;
  std::function<std::string()> DateTimeText;
};

class TVHDLCodeWindow : public QDialog {
 public:
  TVHDLCodeWindow(const TChartModel& chart, TVHDLWindowHooks hooks, QWidget* parent = nullptr);

  // Builds the text into the memo (a failure's message goes there and to the
  // message box); Show runs the window modally.
  void ShowVHDL(const std::string& fileName, const std::string& folder, const std::string& entity,
                const TSignalLists& lists, bool show = true);

  QPlainTextEdit* Memo() const { return memo_; }
  QPushButton* CopyButton() const { return copy_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CloseButton() const { return close_; }
  // The bytes Save writes (lines ended by CR LF, Windows-1252).
  const std::string& Text() const { return text_; }

  void CopyClick();
  bool SaveClick();

 private:
  const TChartModel& chart_;
  TVHDLWindowHooks hooks_;
  std::string folder_, entity_, text_;
  QPlainTextEdit* memo_ = nullptr;
  QPushButton *copy_ = nullptr, *save_ = nullptr, *print_ = nullptr, *help_ = nullptr, *close_ = nullptr;
};

}  // namespace gant::ui
