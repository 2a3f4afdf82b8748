#pragma once
// The export in board mode: every bit of every circuit input and output is
// a top-level port bound to a pin of the chosen DE board, board clocks are
// shared or scaled, hex displays are decoded, unused LEDs and segments are
// switched off, and after the save the CAD project is written.

#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "circuit/vhdl/FPGAAssign.h"
#include "circuit/vhdl/FPGABindings.h"
#include "circuit/vhdl/VHDLExchange.h"

namespace zelk {

class TVHDLBoardExport : public TVHDLExchangeExport {
 public:
  using TOnBoardConversionEnded = std::function<void(TVHDLBoardExport& sender, bool backupsMade)>;

  explicit TVHDLBoardExport(platform::THostServices& host);

  // The board the bindings are for (none: no board ports at all).
  void SetBoard(const TBoardTables* board) { board_ = board; }
  const TBoardTables* Board() const { return board_; }

  // InitConversion for a new conversion from a fresh netlist whose inputs
  // and outputs keep the bindings the last netlist had for their components.
  void InitConversionKeepingBindings(TCircuitDatabase& db, const TConversionRequest& request);
  // A binding editor over the inputs and outputs of this export's netlist
  // (the same netlist across later conversions).
  std::unique_ptr<TFPGABindingEditor> EditBindings(const TBoardTables* board);
  // Writes each item's pin item copies back into its component.
  void StorePinAssignments();

  // The project files of the last conversion.
  const TProjectFilesResult& GetProject() const { return Project; }

  // Local time for the project files.
  void SetNow(std::function<std::tm()> now) { Now = std::move(now); }
  void SetOnBoardConversionEnded(TOnBoardConversionEnded listener) { OnBoardConversionEnded = std::move(listener); }

  // The port name of bit Bit of an item ("iD_03", "oQ_12").
  static std::string BitName(const TInOutInfoItem& item, int32_t bit);

 protected:
  void BuildBoardPorts() override;
  bool BuildProjectFiles() override;
  void ConversionEnded(bool backupsMade) override;

 private:
  struct TBitBinding {
    TAssignmentInfo Info;
    const TBoardPinItem* PinItem = nullptr;
  };
  TBitBinding BindingOf(const TInOutInfoItem& item, int32_t bit, TIoSide side, const std::string& what);
  std::string UniquePort(const std::string& base);
  bool ClaimPin(const std::string& pin, const std::string& port, const std::string& what);
  void UseSupportTemplate(TSupportTemplate code, const std::string& name);
  TSharedInputItem* FindSharedInput(const std::string& pin, TSharedRole role);
  void MarkUsed(TDeviceGroup group, int32_t index, int32_t extra);
  void AddInput(TInOutInfoItem& item, int32_t bit);
  void AddClockInput(const TInOutInfoItem& item, const std::string& bitName, const TBitBinding& b);
  void AddOutputUnit(const TInOutInfoItem& item);
  void AddOutputBit(const TInOutInfoItem& item, int32_t bit);
  void LeaveInside(const std::string& name, TIoSide side);
  std::string MicroName(const TInOutInfoItem& item) const;

  // What the last conversion produced.
  std::vector<TPinLocationItem> PinAssignments;
  std::vector<TOutputDeviceItem> OutputDevices;
  TSharedInputArray SharedInputs;
  TVHDLAddedCompTypes SupportEntities{};
  std::vector<std::string> DeferredWarnings;
  TProjectFilesResult Project;

  std::function<std::tm()> Now;
  TOnBoardConversionEnded OnBoardConversionEnded;

  const TBoardTables* board_ = nullptr;
  std::set<std::string> portNames_;  // lower case
  std::vector<std::string> addedOutputs_;
  std::vector<std::string> defaultOutputs_;
  std::set<std::string> debuggedMicros_;
};

}  // namespace zelk
