#pragma once
// The export states a test sets directly: a netlist damaged as only a broken
// database leaves it, and a folder to save into without a conversion.

#include <string>
#include <utility>

#include "circuit/vhdl/VHDLExport.h"

namespace zelk {

struct TVHDLExportProbe {
  static TVHDLNetlist& Net(TVHDLExport& exporter) { return exporter.Net; }
  static void SetVHDLFolder(TVHDLExport& exporter, std::string folder) { exporter.VHDLFolder = std::move(folder); }
};

}  // namespace zelk
