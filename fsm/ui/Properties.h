#pragma once
// The block property window: a small tool window that edits the one
// selected object of the chart (state box, decision or conditional-output
// oval).  Every change goes straight into the object, marks the chart
// modified and repaints it.

#include <QWidget>
#include <array>
#include <functional>

#include "fsm/ui/Settings.h"

class QGroupBox;
class QLineEdit;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QLabel;
class QFrame;

namespace gant {
struct TSignalLists;
struct TObjRecord;
}  // namespace gant

namespace gant::ui {

class TChartView;

class TPropertiesWindow : public QWidget {
 public:
  TPropertiesWindow(TSettings& options, QWidget* parent);

  void SetChart(TChartView* view, TSignalLists* lists);
  std::function<void()> Modified;
  std::function<void()> Closed;  // the Property ToolBox action comes back

  void Reload();
  void Refresh();
  void HideBySystem();
  bool ShownByUser() const { return shownByUser_; }

  // Controls, named as the user sees them (tests reach them here).
  QGroupBox* StateGroup = nullptr;
  QGroupBox* ConditionGroup = nullptr;
  QGroupBox* CondOutputGroup = nullptr;
  QGroupBox* NothingGroup = nullptr;
  QLineEdit* EditStateName = nullptr;
  QCheckBox* ResetCheckBox = nullptr;
  QListWidget* StateOutputCheckListBox = nullptr;
  QListWidget* CondOutputsCheckListBox = nullptr;
  QListWidget* InputCheckListBox = nullptr;
  std::array<QToolButton*, 8> CodeButtons{};
  std::array<QToolButton*, 6> KindButtons{};  // kinds 1..6

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  TObjRecord* Selected() const;
  void ShowGroup(QGroupBox* group);
  // An edit of the selected object's properties: the chart is drawn again,
  // and analysed again first when its connections changed (a decision's kind).
  enum class TEditScope : uint8_t { Properties, Connections };
  void Changed(TEditScope scope);
  void CodeClicked(int n);
  void OutputsChecked(QListWidget* list);
  void InputChecked(QListWidgetItem* item);

  TSettings& options_;
  TChartView* view_ = nullptr;
  TSignalLists* signals_ = nullptr;
  QFrame* codePanel_ = nullptr;
  std::array<int, 8> bits_{};
  bool updating_ = false;
  bool shownByUser_ = false;
};

}  // namespace gant::ui
