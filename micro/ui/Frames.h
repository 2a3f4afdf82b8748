#pragma once
// The register view and the I/O ports view of the VEX8 debugger, and the
// port-address dialog.  The frames keep only what they last showed; values
// come from the controller and edits go back to it through callbacks.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "micro/Vex8Cpu.h"

namespace vex8::ui {

// What a frame redraws: the values that changed since it last showed them,
// or all of them.
enum class TFrameRedraw : uint8_t { Changed, All };

// What of a register or a port is shown again: its bit buttons (its value
// was typed), its value text (a bit was clicked), both (a refresh), or both
// as undefined.
enum class TValueRedraw : uint8_t { Bits, Text, Both, Undefined };

// --- Registers ---------------------------------------------------------------------------

class TVEX8RegisterFrame : public QWidget {
 public:
  explicit TVEX8RegisterFrame(QWidget* parent = nullptr);

  std::function<int32_t(int32_t rowIndex)> OnGetRowAddress;
  // Answers whether the model took the value.
  std::function<bool(int index, int32_t value)> OnRegisterEdited;
  std::function<bool()> OnGetHexView;

  void UpdateRegisters(const std::array<int32_t, kRegisterCount>& values, TFrameRedraw redraw);
  void SetUndefined();
  void FillPCList(int32_t count);
  void SetEditLengths(bool hex);
  void SetPCEnabled(bool enabled);

  void RefreshRegister(int index, int32_t value, TValueRedraw what);

  QLineEdit* Edit(int index) const { return edits_[static_cast<size_t>(index)]; }
  QToolButton* BitButton(int index, int bit) const;
  QComboBox* PCBox() const { return pcBox_; }
  QLabel* HaltedLabel() const { return halted_; }
  int32_t Shown(int index) const { return shown_[static_cast<size_t>(index)]; }

 private:
  bool Hex() const { return OnGetHexView ? OnGetHexView() : true; }
  void ApplyEdit(int index);
  void ToggleBit(int index, int bit);
  void ApplyPCSelection();
  bool eventFilter(QObject* object, QEvent* event) override;
  QString Format(int index, int32_t value) const;

  std::array<int32_t, kRegisterCount> shown_{};
  int32_t chosenPC_ = -1;
  std::array<QLineEdit*, kRegisterCount> edits_{};
  // Bit buttons by register index and bit (none where a register has no such bit).
  std::array<std::array<QToolButton*, 16>, kRegisterCount> bits_{};
  QComboBox* pcBox_ = nullptr;
  QLabel* halted_ = nullptr;
  bool filling_ = false;
};

// --- Ports -------------------------------------------------------------------------------

class TVEX8InOutPortsFrame : public QWidget {
 public:
  explicit TVEX8InOutPortsFrame(QWidget* parent = nullptr);

  std::function<bool()> OnGetHexView;
  std::function<void(int port, const TPortLevels& levels)> OnPortChanged;

  void UpdatePorts(const TVEX8Ports& ports, TFrameRedraw redraw, bool hexAddresses);
  void ShowPortsUndefined(const TVEX8Ports& ports, bool hexAddresses);
  void ShowPortAddresses(const TVEX8Ports& ports, bool hex);
  void SetHexView(bool hex);
  void SetReadOnly(bool readOnly);

  QLineEdit* PortEdit(int port) const { return edits_[static_cast<size_t>(port)]; }
  QToolButton* LineButton(int port, int line) const {
    return buttons_[static_cast<size_t>(port)][static_cast<size_t>(line)];
  }
  QLabel* AddressLabel(int port) const { return addresses_[static_cast<size_t>(port)]; }
  const TPortLevels& Levels(int port) const { return copy_[static_cast<size_t>(port)].Levels; }

 private:
  bool Hex() const { return OnGetHexView ? OnGetHexView() : true; }
  void ShowPort(int port, TValueRedraw what);
  void ClickLine(int port, int line);
  void Commit(int port);
  bool eventFilter(QObject* object, QEvent* event) override;

  TVEX8Ports copy_{};
  bool readOnly_ = false;
  bool filling_ = false;
  std::array<std::array<QToolButton*, 8>, kPortCount> buttons_{};
  std::array<QLineEdit*, kPortCount> edits_{};
  std::array<QLabel*, kPortCount> addresses_{};
};

// --- Port addresses ----------------------------------------------------------------------

class TPortsAddress : public QDialog {
 public:
  // Ports and Hex are the controller's; Apply stores the accepted addresses
  // and the hexadecimal choice and answers whether the addresses changed.
  TPortsAddress(const TVEX8Ports& ports, bool hex, std::function<bool(const TVEX8Ports&, bool hex)> apply,
                std::function<void(const std::string&)> warn, QWidget* parent = nullptr);

  bool AddressesChanged() const { return changed_; }
  QLineEdit* AddressEdit(int port) const { return edits_[static_cast<size_t>(port)]; }
  QRadioButton* HexButton() const { return hexButton_; }
  QRadioButton* DecButton() const { return decButton_; }
  const TVEX8Ports& Ports() const { return ports_; }

  void accept() override;

  static const char* const kDuplicateWarning;

 private:
  void Fill();
  void TextChanged(int port);
  bool eventFilter(QObject* object, QEvent* event) override;

  TVEX8Ports ports_;
  bool hex_;
  bool changed_ = false;
  bool filling_ = false;
  std::function<bool(const TVEX8Ports&, bool)> apply_;
  std::function<void(const std::string&)> warn_;
  std::array<QLineEdit*, kPortCount> edits_{};
  QRadioButton* hexButton_ = nullptr;
  QRadioButton* decButton_ = nullptr;
};

}  // namespace vex8::ui
