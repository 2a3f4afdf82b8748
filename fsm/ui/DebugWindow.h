#pragma once
// TDebugWindow, "m-GNT Debug Window": a developer's snapshot of the chart
// model's lists (objects, selection, the analysis lists) as text.

#include <QWidget>
#include <string>

class QPlainTextEdit;
class QLabel;

namespace gant {
class TChartModel;
struct TObjRecord;
}  // namespace gant

namespace gant::ui {

class TDebugWindow : public QWidget {
 public:
  explicit TDebugWindow(const TChartModel& chart, QWidget* parent = nullptr);
  QPlainTextEdit* Memo(int n) const { return memos_[n - 1]; }
  QLabel* CountLabel(int n) const { return counts_[n - 1]; }

  // The name of a kind (a box is a state or a conditional output); kinds
  // outside the table are named as unknown.
  static std::string KindName(unsigned kind, bool condOutput = false);
  static std::string DirectionName(unsigned direction);
  // One line of the object list (Gap " ") or of the selection (Gap "  ").
  static std::string ObjectLine(const TObjRecord& o, const char* gap = " ");
  static std::string ConnectionLine(const TObjRecord& o);
  static std::string LineListLine(const TObjRecord& o);

 private:
  QPlainTextEdit* memos_[11] = {};
  QLabel* counts_[10] = {};
};

}  // namespace gant::ui
