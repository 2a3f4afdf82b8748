#pragma once
// What the designer's main window holds of a machine, without the window:
// the signal lists, the chart and the table model, with the table build, the
// file load and save steps and the conversion of an image to VHDL that the
// conversion service runs headless.

#include <cstdint>
#include <span>
#include <string>

#include "fsm/TableModel.h"
#include "fsm/ChartObjects.h"
#include "fsm/ChartModel.h"
#include "platform/HostServices.h"

namespace gant {

class TMachineModel {
 public:
  TMachineModel();
  TMachineModel(const TMachineModel&) = delete;
  TMachineModel& operator=(const TMachineModel&) = delete;

  TSignalLists Signals;
  TChartModel Chart{Signals};
  TTableModel Table{Chart, Signals};

  // Builds the whole state table from the chart and the signal lists.  On a
  // failure the message (with its call path) goes to the host's exception
  // dialog, the rows are cleared and the answer is false.
  bool PrepareTable(platform::THostServices& host);
  const std::string& LastError() const { return lastError_; }

  // Empties the chart and the signal lists, reads the file and, when it was
  // read (results 0 to 2), updates the ID counter and analyses the chart.
  TLoadResult LoadFromFile(const std::string& fileName);
  TLoadResult LoadFromImage(std::span<const uint8_t> image, const std::string& name);

  // Checks the chart, builds the table when the chart is sound, keeps the old
  // file under the backup name (".fsm" -> ".~fsm") and writes the file.
  // ResetAssigned tells that the check made a state the reset state.
  // File system failures raise.
  bool WriteFile(const std::string& fileName, platform::THostServices& host, bool* resetAssigned = nullptr);

  // The conversion the VHDL service runs on an image: the reply word (the
  // byte count of Text, -1 chart wrong or unfinished, -3 not converted, -5
  // image not read).  Text gets the VHDL lines, each ended by CR LF.
  int32_t ConvertImageToVHDL(std::span<const uint8_t> image, const std::string& entityName, std::string& text,
                             platform::THostServices& host);

 private:
  std::string lastError_;
};

// For a failed check a message box with Prefix and the check's message, of
// the given type, with an OK button; nothing for Ok and ResetAssigned.
void ShowChartError(platform::THostServices& host, TChartCheck check, const std::string& prefix, unsigned boxType,
                    const std::string& caption);

// The backup name of a file: "~" right after the dot of its extension.
std::string BackupFileName(const std::string& fileName);

}  // namespace gant
