/*
 * Ties the signal lists, the chart and the state table together for loading, saving and conversion
 * to VHDL. A load fills the model and analyses the chart; PrepareTable then derives the table rows
 * by walking the chart once per row. WriteFile and ConvertImageToVHDL both check the chart before
 * they build the table. They differ in strictness: a save goes ahead with a faulty chart and marks
 * the table invalid, while a conversion stops with a negative code.
 */
#include "fsm/MachineModel.h"

#include <filesystem>
#include <stdexcept>

#include "fsm/ByteStream.h"
#include "fsm/VHDLGenerator.h"
#include "fsm/ChartReader.h"
#include "platform/SafeFile.h"
#include "platform/TracedError.h"

namespace gant {

TMachineModel::TMachineModel() {
  // The callback holds this object's address, so the model must stay where it was built; the
  // deleted copy operations keep to that.
  Chart.OnSetResetCode = [this](int32_t code) { Table.SetResetCode(code); };
}

bool TMachineModel::PrepareTable(platform::THostServices& host) {
  lastError_.clear();
  try {
    Table.ClearRows();
    const auto s = static_cast<int32_t>(Signals.StateVars.size());
    const auto i = static_cast<int32_t>(Signals.Inputs.size());
    const auto o = static_cast<int32_t>(Signals.Outputs.size());
    // The per-list limits are tested first, then SetSizes tests the combined bit counts. A list
    // without state variables is refused too, since S must be at least 1.
    if (i > kMaxInputs || o > kMaxOutputs || !Table.SetSizes(s, i, o))
      throw std::runtime_error("The numbers of inputs, outputs and state variables are out of range");
    TChartReader chartReader(Chart, Table, Signals);
    chartReader.FindResetCode();
    // The reset code follows the sizes just set, so a reset state whose code
    // needs more bits than the previous table had is kept whole.
    Table.SetResetCode(chartReader.ResetCode);
    Table.FillDefaultRows(chartReader.ResetCode);
    for (int r = 0; r < Table.TableRowCount(); ++r) {
      chartReader.Row = r;
      bool found;
      try {
        found = chartReader.RecoverNextState();
      } catch (...) {
        // Adds the inner call path here, before the outer handler adds its own and reports the
        // message.
        platform::RethrowWithTrace("TPrendi.RecuperaStato_Succ");
      }
      // A row whose present-state code belongs to no state keeps what FillDefaultRows gave it.
      if (found) {
        // The sum packs both parts into one word because outputs lie above the state bits: with S
        // = 2, next state 2 and output bits 4 give 6.
        Table.ValueB = static_cast<uint16_t>(chartReader.NextState + chartReader.OutputBits);
        Table.Row = r;
        Table.StoreRow();
      }
    }
    Table.ClearNames();
    for (size_t k = 0; k < Signals.Inputs.size() && k < Table.InputNames.size(); ++k)
      Table.InputNames[k] = CutToShortString(Signals.Inputs[k].Name);
    for (size_t k = 0; k < Signals.Outputs.size() && k < Table.OutputNames.size(); ++k)
      Table.OutputNames[k] = CutToShortString(Signals.Outputs[k].Name);
    Table.StateNames.fill(TStateNameEntry{});
    // Entries follow the order of the states in the chart, not their codes; states beyond the
    // array's size get no entry.
    size_t entry = 0;
    for (const auto& obj : Chart.Objects()) {
      if (!obj->IsState()) continue;
      if (entry >= Table.StateNames.size()) break;
      Table.StateNames[entry].Name = CutToShortString(obj->Name);
      Table.StateNames[entry].CodeText = std::to_string(obj->Code);
      ++entry;
    }
    return true;
  } catch (const std::exception& e) {
    lastError_ = platform::WithTrace("TSimMSF.PreparaTabella", e.what());
    // Drops the rows built so far, so that a failure does not leave half a table behind.
    Table.ClearRows();
    host.ShowException(lastError_);
    return false;
  }
}

TLoadResult TMachineModel::LoadFromFile(const std::string& fileName) {
  Chart.ClearChart();
  Signals.Clear();
  const TLoadResult r = Table.LoadFromFile(fileName);
  // Relies on the order of the enum: results 0 to 2 mean the image was read. A chart without a
  // valid table is therefore analysed as well.
  if (r <= TLoadResult::CodesCut) {
    Chart.UpdateIDCounter();
    Chart.AnalyzeChart();
  }
  return r;
}

TLoadResult TMachineModel::LoadFromImage(std::span<const uint8_t> image, const std::string& name) {
  Chart.ClearChart();
  Signals.Clear();
  const TLoadResult r = Table.LoadFromStream(image, name, TLoadScope::Whole);
  if (r <= TLoadResult::CodesCut) {
    Chart.UpdateIDCounter();
    Chart.AnalyzeChart();
  }
  return r;
}

void ShowChartError(platform::THostServices& host, TChartCheck check, const std::string& prefix, unsigned boxType,
                    const std::string& caption) {
  if (ChartCheckPassed(check)) return;
  host.MessageBox(prefix + ChartErrorMessage(check), caption, boxType | platform::MB_OK);
}

std::string BackupFileName(const std::string& fileName) {
  std::filesystem::path path(fileName);
  const std::string ext = path.extension().string();
  // "a.fsm" becomes "a.~fsm", while a name without an extension, such as "a", becomes "a.~".
  if (ext.empty()) return fileName + ".~";
  std::string backupExt = ".~";
  backupExt.append(ext, 1, std::string::npos);
  path.replace_extension(backupExt);
  return path.string();
}

bool TMachineModel::WriteFile(const std::string& fileName, platform::THostServices& host, bool* resetAssigned) {
  TChartCheck c = Chart.CheckChart();
  if (resetAssigned) *resetAssigned = c == TChartCheck::ResetAssigned;
  // A reset state assigned by the check counts as success here; the caller learns of it through
  // resetAssigned.
  if (c == TChartCheck::ResetAssigned) c = TChartCheck::Ok;
  // The table is built only for a sound chart. Otherwise the file is still written, with
  // TableValid 0, so unfinished work can be saved.
  const bool valid = c == TChartCheck::Ok && PrepareTable(host);
  // Both header fields must be set before SaveToBytes, which puts them into the image.
  Table.TableValid = valid ? 1 : 0;
  Table.FormatMarker = 1;
  std::vector<uint8_t> image;
  const bool hasRows = Table.SaveToBytes(image);
  // The old file becomes the backup only once the new one is in place; a
  // failed save leaves the file and the older backup as they were.
  platform::TFileTransaction save;
  save.Add(fileName, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()),
           BackupFileName(fileName));
  platform::TSaveFailure failure;
  if (save.Commit(&failure) != platform::TFileTransaction::TResult::Replaced) {
    if (std::string(failure.Step) == "backup")
      throw std::runtime_error("Cannot make the backup file \"" + BackupFileName(fileName) +
                               "\": " + platform::SaveFailureReason(failure));
    throw std::runtime_error("Cannot write file \"" + fileName + "\": " + platform::SaveFailureReason(failure));
  }
  if (hasRows) Table.FileName = fileName;
  return true;
}

int32_t TMachineModel::ConvertImageToVHDL(std::span<const uint8_t> image, const std::string& entityName,
                                          std::string& text, platform::THostServices& host) {
  text.clear();
  const TLoadResult r = LoadFromImage(image, entityName);
  // This read is outside the try block, so an exception from it reaches the caller, which then
  // leaves the reply pending.
  if (r >= TLoadResult::NotFsm) return -5;
  if (r == TLoadResult::NoValidTable) return -1;
  // Stricter than WriteFile: even ResetAssigned is refused, so the image must already name its
  // reset state.
  if (Chart.CheckChart() != TChartCheck::Ok) return -1;
  try {
    if (!PrepareTable(host)) return -3;
    TVHDLGenerator generator(Chart);
    if (!generator.BuildSaveVHDLFile(entityName, Signals, &text, host)) return -3;
  } catch (const std::exception& e) {
    host.ShowException(platform::WithTrace("TSimMSF.ConvertMemoryStreamToVHDL", e.what()));
    return -3;
  }
  // The byte count becomes a 32-bit reply word, where 0 would mean pending, so empty and oversized
  // texts count as not converted.
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return -3;
  return static_cast<int32_t>(text.size());
}

}  // namespace gant
