#pragma once
// The bus dialogs: the label dialog TBusLabelsDialog (which sections of a
// segment's label show), the index dialog TBusIndexesDialog (moves the index
// range of an existing bus), the description editor TBusDescriptionDialog
// (prefix and the 64 line aliases) and the new-bus wizard TBusNewExpertDialog.
//
// Names, prefixes and aliases take letters and "_" (names also the space):
// the whole text is checked, so typing, pasting and dropping are refused
// alike, and the encoded bus name text is checked again.

#include <QDialog>
#include <QValidator>
#include <array>
#include <cstdint>
#include <string>

#include "circuit/database/BasicObject.h"
#include "circuit/values/BusAliases.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTextEdit;

namespace zelk::ui {

// Label-flag hide bits.
inline constexpr int16_t kHideBusName = 8;
inline constexpr int16_t kHidePrefix = 4;
inline constexpr int16_t kHideIndexes = 2;
inline constexpr int16_t kHideSize = 1;

// The texts of a bus: a name may hold blanks, a prefix and an alias may
// not; an alias is upper case.
enum class TBusText : uint8_t { Name, Prefix, Alias };

// True when every character of Text is a letter, "_" or (a name) a blank.
bool IsValidBusText(const std::string& text, TBusText part);
// The bus name text of a name, prefix and aliases, or empty with Ok false
// when a part holds a character that would corrupt the encoding.
std::string BuildBusNameText(const std::string& name, const std::string& prefix, const TBusAliasesArray& aliases,
                             bool& ok);
// Two-digit index text ("05", "63").
std::string IndexText(int n);

// Whole-text check of a bus name, prefix or alias (an alias turns upper
// case as it is typed); a refusal beeps when Beep is set (the user's
// acoustic messages).
class TBusTextValidator : public QValidator {
 public:
  TBusTextValidator(TBusText part, bool beep, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  TBusText part_;
  bool beep_;
};

class TBusLabelsDialog : public QDialog {
 public:
  explicit TBusLabelsDialog(QWidget* parent = nullptr);
  void SetData(const TBusFormat& format, const std::string& name, const std::string& prefix);
  void GetResult(TBusFormat& format) const;
  QCheckBox* NameBox = nullptr;
  QCheckBox* PrefixBox = nullptr;
  QCheckBox* IndexesBox = nullptr;
  QCheckBox* SizeBox = nullptr;
  QLabel* NameText = nullptr;
  QLabel* PrefixText = nullptr;
  QLabel* IndexText = nullptr;
  QLabel* SizeText = nullptr;

 private:
  TBusFormat format_{};
};

class TBusIndexesDialog : public QDialog {
 public:
  explicit TBusIndexesDialog(QWidget* parent = nullptr);
  // False (nothing to offer) for a bus without a width.
  bool SetData(const TBusFormat& format, const std::string& name, const std::string& prefix);
  // True when the lowest index changed; Format then carries it.
  bool GetResult(TBusFormat& format) const;
  QListWidget* RangeList = nullptr;
  QLabel* SizeText = nullptr;
  QLabel* NameText = nullptr;

 private:
  TBusFormat format_{};
};

// Whose description the editor shows: a bus being made or one that exists
// (only the title differs).
enum class TBusDescriptionOf : uint8_t { NewBus, ExistingBus };

class TBusDescriptionDialog : public QDialog {
 public:
  // Beep: a refused character beeps (the user's acoustic messages).
  explicit TBusDescriptionDialog(QWidget* parent = nullptr, bool beep = true);
  void SetData(const std::string& name, const std::string& prefix, TBusDescriptionOf bus,
               const TBusAliasesArray& aliases);
  void GetData(std::string& prefix, TBusAliasesArray& aliases) const;
  QLineEdit* PrefixEdit = nullptr;
  QTableWidget* Grid = nullptr;
  QLabel* TitleText = nullptr;

 private:
  void RebuildDefaults();
};

class TBusNewExpertDialog : public QDialog {
 public:
  explicit TBusNewExpertDialog(QWidget* parent = nullptr, bool beep = true);
  void Start(const TBusFormat& format, bool showTips);
  // False when the parts could not make a clean bus name text (then Text is empty).
  bool GetResult(TBusFormat& format, std::string& text, bool& showTips) const;
  int Step() const { return step_; }
  void Next();
  void Previous();
  // The description editor: Prepare fills it, the caller runs it.
  void EditDescription();

  QListWidget* SizeList = nullptr;
  QListWidget* RangeList = nullptr;
  QLineEdit* NameEdit = nullptr;
  QPushButton* DescriptionButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* PreviousButton = nullptr;
  QPushButton* OKButton = nullptr;
  QPushButton* TipsButton = nullptr;
  QCheckBox* NameBox = nullptr;
  QCheckBox* PrefixBox = nullptr;
  QCheckBox* IndexesBox = nullptr;
  QCheckBox* SizeBox = nullptr;
  QLabel* StepLabel = nullptr;
  QTextEdit* Tips = nullptr;
  // Prefix and aliases as the description editor left them.
  std::string Prefix;
  TBusAliasesArray Aliases = TBusAliasesArray(kBusAliasCount);

 private:
  void ShowStep();
  void FillRanges();
  void FillLabelsPage();
  void RecomputeFlags();

  QStackedWidget* pages_ = nullptr;
  TBusFormat format_{};
  std::string name_;
  int step_ = 0;
  bool showTips_ = true;
  bool beep_ = true;
};

}  // namespace zelk::ui
