#pragma once
// The paper dialogs and the state-machine open dialog: TPaperSetupDialog
// ("Paper Setup") chooses the circuit's paper and refuses one too small for
// the drawing; TConfigSetupDialog ("Configuration") chooses the paper of new
// circuits; TOpenPreviewDialog opens a .fsm file and TPreviewFrame shows the
// symbol of the block that file would give.

#include <QDialog>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "circuit/database/BasicObject.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QRadioButton;
class QString;

namespace gant {
class TStateMachineInterpreter;
}

namespace zelk::ui {

// The size list, the two orientations and the sheet picture of both paper dialogs.
class TPaperPanel : public QWidget {
 public:
  explicit TPaperPanel(QWidget* parent = nullptr);
  // Index 0..5 (2 x size + orientation); another value: no size, Vertical.
  void SetPaper(int index);
  // 2 when no size is chosen.
  int GetPaper() const;
  QComboBox* SizeList = nullptr;
  QRadioButton* Vertical = nullptr;
  QRadioButton* Horizontal = nullptr;
  QLabel* Sheet = nullptr;

 private:
  void UpdateSheet();
};

class TPaperSetupDialog : public QDialog {
 public:
  explicit TPaperSetupDialog(QWidget* parent = nullptr);
  // The drawing's bounds (all 0: empty) and the margins, in grid units.
  void SetDrawing(const TGridRect& bounds, int32_t horizontalMargin, int32_t verticalMargin);
  void SetPaper(int index) { Panel->SetPaper(index); }
  int GetPaper() const { return Panel->GetPaper(); }
  // True when the drawing fits the chosen paper.
  bool DrawingFits() const;
  // Shows the refusal (the main window's message box).
  std::function<void(const std::string& text)> OnRefused;
  void done(int result) override;
  TPaperPanel* Panel = nullptr;

 private:
  TGridRect bounds_{};
  int32_t marginX_ = 0;
  int32_t marginY_ = 0;
};

class TConfigSetupDialog : public QDialog {
 public:
  explicit TConfigSetupDialog(QWidget* parent = nullptr);
  // Shows the setting's code (A4 vertical when no format has it); OK writes it back.
  void LoadSetting(int32_t code);
  int32_t ChosenCode() const;
  TPaperPanel* Panel = nullptr;
};

// The symbol of the state-machine block a file would give.
class TPreviewFrame : public QWidget {
 public:
  explicit TPreviewFrame(QWidget* parent = nullptr);
  ~TPreviewFrame() override;
  void SetFilename(const std::string& name);
  bool HasInterpreter() const { return interpreter_ != nullptr; }
  const std::string& ShownFile() const { return shown_; }
  std::string ComponentName() const { return componentName_; }
  // What the last paint showed: the symbol, or the word "Preview".
  std::string LastPaintText() const { return lastPaint_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string shown_;
  std::string componentName_;
  std::unique_ptr<gant::TStateMachineInterpreter> interpreter_;
  std::string lastPaint_;
};

// A file-open dialog for .fsm files with the preview beside the list.
class TOpenPreviewDialog {
 public:
  explicit TOpenPreviewDialog(QWidget* parent);
  ~TOpenPreviewDialog();
  bool Execute(std::string& fileName, const std::string& folder);
  QFileDialog* Dialog() const { return dialog_; }
  TPreviewFrame* Frame() const { return frame_; }

 private:
  // The preview of the file a typed name stands for in the shown folder.
  void ShowTyped(const QString& text);
  QFileDialog* dialog_ = nullptr;
  TPreviewFrame* frame_ = nullptr;
};

}  // namespace zelk::ui
