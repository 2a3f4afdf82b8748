// zelkvhdl: the VHDL export of a circuit file from the command line, in
// plain mode, as the export dialog does it.
//   zelkvhdl FILE.pbs OUTDIR [--gant PATH]
// writes the state machines' files (converted by gant, the one at PATH, else
// the one of this build), the components file, the top level and
// "ReportMessages.txt" into
// OUTDIR (created when missing, one level), keeping backups of files that
// were there.  The log goes to standard output, message boxes and
// exceptions to standard error.  SOURCE_DATE_EPOCH, when set, fixes the
// date and time written into the files (UTC).

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "circuit/database/CircuitDatabase.h"
#include "platform/SafeFile.h"
#include "circuit/vhdl/VHDLExport.h"
#include "circuit/vhdl/VHDLMicro.h"
#include "circuit/vhdl/VHDLExchange.h"
#include "circuit/vhdl/VHDLNetlist.h"

using namespace zelk;

namespace {

constexpr int kOk = 0;
constexpr int kExportFailed = 1;
constexpr int kUsage = 2;
constexpr int kUnreadable = 3;
constexpr int kUnsupported = 4;

std::string Flat(std::string text) {
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
  return text;
}

class TStderrHost : public TCircuitHost {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    (void)flags;
    std::cerr << caption << ": " << Flat(text) << "\n";
    ++messages;
    return platform::IDOK;
  }
  void ShowException(const std::string& message) override {
    std::cerr << Flat(message) << "\n";
    ++messages;
  }
  // Boards get a window without user interface, which assembles their
  // program so that the export can read it.
  std::unique_ptr<TVEX8Computer> CreateBoardWindow() override { return std::make_unique<TVEX8HeadlessBoard>(); }
  int messages = 0;
};

std::string Stamp(const char* format) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  if (epoch && *epoch) {
    t = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  char buffer[64];
  return std::strftime(buffer, sizeof buffer, format, &tm) ? buffer : "";
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  std::string gantPath;
  if (argc == 5 && std::string(argv[3]) == "--gant") {
    gantPath = argv[4];
  } else if (argc != 3) {
    std::cerr << "usage: zelkvhdl FILE.pbs OUTDIR [--gant PATH]\n";
    return kUsage;
  }
  namespace fs = std::filesystem;
  const fs::path file = fs::absolute(argv[1]);
  TStderrHost host;
  TCircuitDatabase db(host);
  if (!db.LoadFromFile(file.string())) {
    std::cerr << "zelkvhdl: \"" << file.string() << "\" not read\n";
    return kUnreadable;
  }
  std::vector<std::string> unsupported;
  if (GetUnsupportedVHDLComponents(db, unsupported)) {
    std::cerr << Flat(UnsupportedVHDLMessage(unsupported)) << "\n";
    return kUnsupported;
  }
  TVHDLExchangeExport exporter(host);
  exporter.SetConverterPath(
      gantPath.empty() ? TVHDLExchangeExport::DefaultConverterPath(fs::absolute(argv[0]).parent_path().string())
                       : gantPath);
  exporter.SetStampTexts([] { return Stamp("%d/%m/%Y"); }, [] { return Stamp("%H:%M:%S"); });
  bool ended = false;
  exporter.SetOnConversionEnded([&ended](TVHDLExport&, bool, const std::string&, const std::string&, const std::string&,
                                         const std::string&) { ended = true; });
  try {
    const std::string project = file.parent_path().string() + "/";
    exporter.InitConversion(db, {.ProjectFolder = project,
                                 .CircuitFileName = file.filename().string(),
                                 .CircuitName = file.stem().string(),
                                 .VHDLFolder = fs::absolute(argv[2]).string()});
  } catch (const std::exception& e) {
    std::cerr << Flat(e.what()) << "\n";
    return kExportFailed;
  }
  exporter.StartConversion();
  exporter.RunPolling();
  for (const std::string& line : exporter.LogLines()) std::cout << line << "\n";
  return ended ? kOk : kExportFailed;
}
