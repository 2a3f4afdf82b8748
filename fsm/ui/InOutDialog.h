#pragma once
// The IN-OUT dialog: the machine's inputs, outputs and state variables.
// All editing happens in the dialog's own lists; only OK writes them into
// the signal lists and brings the chart in line (codes cut to the state
// variables, renames carried into the objects, vanished names dropped).

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "fsm/ui/Settings.h"

class QTabWidget;
class QLineEdit;
class QListWidget;
class QToolButton;
class QLabel;

namespace gant {
struct TSignalLists;
class TChartModel;
}  // namespace gant

namespace gant::ui {

class TInOutDialog : public QDialog {
 public:
  // Box(text, flags) shows a message box (tests record it).
  using TBox = std::function<int(const std::string& text, unsigned flags)>;

  TInOutDialog(TSettings& options, TBox box, QWidget* parent);

  // Fills the lists from the signal lists (Define In / Out); a new chart
  // keeps the defaults "IN", "OUT" and "X".
  void LoadFrom(const TSignalLists& signals, const std::string& fileName);
  // OK writes here; Chart may be null (a new chart).
  void SetTargets(TSignalLists* signals, TChartModel* chart) {
    signals_ = signals;
    chart_ = chart;
  }

  // One page: 0 inputs, 1 outputs, 2 state variables.
  struct TPage {
    QLineEdit* Edit = nullptr;
    QToolButton* Add = nullptr;
    QListWidget* List = nullptr;
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
    QToolButton* Rename = nullptr;
    QToolButton* Delete = nullptr;
    QLabel* Picture = nullptr;
    int RenamePosition = -1;  // -1: the add button adds
    std::vector<std::string> Names;
    std::vector<std::string> Original;  // the name each entry had when the dialog opened ("" for new)
  };
  std::array<TPage, 3> Pages;
  QTabWidget* PageControl = nullptr;
  QToolButton* OkButton = nullptr;
  QToolButton* CancelButton = nullptr;

  void AddOrRename(int page);
  void StartRename(int page);
  void DeleteSelected(int page);
  void MoveSelected(int page, int delta);
  void Accept();

  // The block symbol of the machine (250 x 194).
  QImage BlockSymbol() const;

 private:
  void Sync(int page);
  void Redraw();

  TSettings& options_;
  TBox box_;
  std::string fileName_;
  TSignalLists* signals_ = nullptr;
  TChartModel* chart_ = nullptr;
  QWidget* registerBox_ = nullptr;
  std::array<QLabel*, 6> registerImages_{};
};

}  // namespace gant::ui
