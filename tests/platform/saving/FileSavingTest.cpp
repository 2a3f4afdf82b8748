// Every writer of the suite against every fault a save meets, each writer
// driven through its own save code (the model's save where there is one,
// else the window's): a file-size limit (as a full disk), a read-only file,
// a read-only folder, a name that is a chain of symbolic links, links
// planted where temporary files go, two saves racing, and saves killed
// part way.  Afterwards every file is its old or its new contents whole,
// the user was told of a failure, modes and links are kept and no
// temporary file is left.
//
// The tests run as root in CI, and root may write whatever the mode bits
// say: the save routine counts the owner's write bit itself, so a file or
// folder without it is read-only for root too, and these rows mean the
// same for every user.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPrinter>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "tests/platform/ProcessTestKit.h"
#include "circuit/vhdl/FPGAAssign.h"
#include "circuit/vhdl/FPGABoards.h"
#include "tests/fsm/FsmTestKit.h"
#include "fsm/ui/VHDLCodeWindow.h"
#include "tests/common/RecordingHost.h"
#include "platform/SafeFile.h"
#include "circuit/vhdl/VHDLExport.h"
#include "micro/SourceFile.h"
#include "tests/circuit/vhdl/ExportProbeTestKit.h"
#include "tests/circuit/vhdl/VhdlTestKit.h"
#include "circuit/editor/MainWindow.h"
#include "circuit/editor/PictureExport.h"
#include "circuit/settings/Settings.h"
#include "fsm/StateMachineInterpreter.h"

namespace {

namespace fs = std::filesystem;

// A folder for the saves: in memory (/dev/shm) where there is room, so that
// the thousands of fsyncs of the race and kill rows cost nothing; the rows
// mean the same there (a kill, a size limit, modes and links behave alike).
class TSaveFolder {
 public:
  TSaveFolder() {
    struct statvfs room {};
    const bool memory = ::statvfs("/dev/shm", &room) == 0 &&
                        static_cast<uint64_t>(room.f_bavail) * room.f_frsize >= (uint64_t{512} << 20) &&
                        ::access("/dev/shm", W_OK) == 0;
    std::string pattern =
        ((memory ? fs::path("/dev/shm") : fs::temp_directory_path()) / "suite-saving-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TSaveFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TSaveFolder(const TSaveFolder&) = delete;
  TSaveFolder& operator=(const TSaveFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

QApplication& App() {
  static int argc = 1;
  static char name[] = "file_saving_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What a save answered: whether it saved, and what the user was told.
struct TSaveResult {
  bool Saved = false;
  std::string Told;
};

// Versions of the contents every writer can save: 0 the old file, 1 and 2
// two small new ones, 3 and 4 two large ones (half a megabyte to a few,
// where the writer's files can be that large), made before any save so a
// save does only the writer's own work.
constexpr int kOld = 0, kSmallA = 1, kSmallB = 2, kLargeA = 3, kLargeB = 4, kVersions = 5;

class TWriter {
 public:
  virtual ~TWriter() = default;
  virtual const char* Name() const = 0;
  // The files a save writes, relative to its folder, in the order it writes them.
  virtual std::vector<std::string> Files() const = 0;
  // Files it may write besides them: the backups, one for each file in the
  // order of Files, where it keeps any.
  virtual std::vector<std::string> Extra() const { return {}; }
  virtual TSaveResult Save(const fs::path& folder, int version) = 0;
  // Whether what it tells names the file (a window's message does; a model
  // whose window adds the name tells only the reason).
  virtual bool NamesTheFile() const { return true; }
  // The bytes a file is compared by (a printout without its creation time).
  virtual std::string Comparable(std::string bytes) const { return bytes; }
  bool Same(const std::string& bytes, int version, size_t file) {
    return Comparable(bytes) == Comparable(Expected(version)[file]);
  }

  // The bytes of every file after a save of each version (made once).
  const std::vector<std::string>& Expected(int version) {
    if (expected_.empty()) {
      for (int v = 0; v < kVersions; ++v) {
        TSaveFolder scratch;
        const TSaveResult r = Save(scratch.path(), v);
        EXPECT_TRUE(r.Saved) << Name() << " version " << v << ": " << r.Told;
        std::vector<std::string> bytes;
        for (const std::string& f : Files()) bytes.push_back(ReadBytes(scratch.path() / f));
        expected_.push_back(std::move(bytes));
      }
    }
    return expected_[static_cast<size_t>(version)];
  }

 private:
  std::vector<std::vector<std::string>> expected_;
};

std::string Filler(int version, size_t length) {
  std::string s;
  for (size_t i = 0; s.size() < length; ++i) s += static_cast<char>('a' + (i * 7 + static_cast<size_t>(version)) % 26);
  s.resize(length);
  return s;
}

bool Large(int version) { return version >= kLargeA; }

// --- The writers ------------------------------------------------------------------------------

class TCircuitWriter : public TWriter {
 public:
  TCircuitWriter() {
    for (int v = 0; v < kVersions; ++v) {
      auto c = std::make_unique<vhdltest::TCircuitBuilder>();
      const int count = Large(v) ? 8000 : v + 1;
      for (int i = 0; i < count; ++i) c->Add(zelk::kindNot, "N" + std::to_string(v) + "_" + std::to_string(i));
      circuits_.push_back(std::move(c));
    }
  }
  const char* Name() const override { return "ZelkCircuit"; }
  std::vector<std::string> Files() const override { return {"circuit.pbs"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    try {
      return {circuits_[static_cast<size_t>(version)]->Db.SaveToFile((folder / "circuit.pbs").string()), {}};
    } catch (const std::exception& e) {
      return {false, e.what()};
    }
  }

 private:
  std::vector<std::unique_ptr<vhdltest::TCircuitBuilder>> circuits_;
};

class TPictureWriter : public TWriter {
 public:
  TPictureWriter() {
    dialog_.LoadSettings();
    dialog_.OnBox = [this](const std::string& text, unsigned) {
      told_ += text;
      return platform::IDOK;
    };
    for (int v = 0; v < kVersions; ++v) {
      QImage image(Large(v) ? 800 : 40, Large(v) ? 600 : 30, QImage::Format_RGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * v, y + v, x ^ y));
      pictures_.push_back(image);
    }
  }
  const char* Name() const override { return "ZelkPicture"; }
  std::vector<std::string> Files() const override { return {"picture.bmp"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    const QImage& picture = pictures_[static_cast<size_t>(version)];
    dialog_.OnExtent = [&picture](zelk::TGridRect&, int32_t, zelk::TPixelRect& p) {
      p = {0, 0, picture.width(), picture.height()};
    };
    dialog_.OnRender = [&picture](QImage& image, bool, const zelk::TPixelRect&, int32_t) { image = picture; };
    dialog_.UpdateSizes();
    told_.clear();
    const bool saved = dialog_.SaveImageWithName((folder / "picture.bmp").string());
    return {saved, told_};
  }

 private:
  zelk::ui::TSettings settings_;
  zelk::ui::TSaveImageDialog dialog_{settings_};
  std::vector<QImage> pictures_;
  std::string told_;
};

class TVHDLExportWriter : public TWriter {
 public:
  TVHDLExportWriter() {
    for (int v = 0; v < kVersions; ++v) {
      exporters_.push_back(std::make_unique<zelk::TVHDLExport>(host_));
      const size_t lines = Large(v) ? 20000 : 20;
      std::string top, components;
      for (size_t i = 0; i < lines; ++i) {
        top += "-- top " + std::to_string(v) + " line " + std::to_string(i) + "\r\n";
        components += "-- components " + std::to_string(v) + " line " + std::to_string(i) + "\r\n";
      }
      exporters_.back()->AddFileTabFromText(top, "adder.vhd");
      exporters_.back()->AddFileTabFromText(components, "Components.vhd");
    }
  }
  const char* Name() const override { return "VhdlExport"; }
  std::vector<std::string> Files() const override { return {"adder_VHDL/adder.vhd", "adder_VHDL/Components.vhd"}; }
  std::vector<std::string> Extra() const override { return {"adder_VHDL/adder.~vhd", "adder_VHDL/Components.~vhd"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    host_.exceptions.clear();
    host_.boxes.clear();
    zelk::TVHDLExport& exporter = *exporters_[static_cast<size_t>(version)];
    zelk::TVHDLExportProbe::SetVHDLFolder(exporter, (folder / "adder_VHDL").string());
    int backups = 0;
    std::vector<std::string> saved;
    const bool ok = exporter.SaveVHDLFiles(backups, saved);
    std::string told;
    for (const std::string& e : host_.exceptions) told += e;
    for (const auto& b : host_.boxes) told += b.text;
    return {ok, told};
  }

 private:
  testing_support::TRecordingHost host_;
  std::vector<std::unique_ptr<zelk::TVHDLExport>> exporters_;
};

class TFPGAProjectWriter : public TWriter {
 public:
  TFPGAProjectWriter() {
    for (int v = 0; v < kVersions; ++v) {
      pins_.emplace_back();
      const int count = Large(v) ? 12000 : 3;
      for (int i = 0; i < count; ++i)
        pins_.back().push_back({"port_" + std::to_string(v) + "_" + std::to_string(i), "PIN_" + std::to_string(i)});
    }
  }
  const char* Name() const override { return "FpgaProject"; }
  std::vector<std::string> Files() const override { return {"p.qpf", "p.qsf"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    std::vector<std::string> log;
    std::tm date{};
    date.tm_year = 120;
    date.tm_mday = 1 + version;
    date.tm_hour = 12;
    const zelk::TProjectFilesResult r = zelk::BuildProjectFiles(*zelk::BoardTablesOf(3),
                                                                {.Folder = folder.string(),
                                                                 .ProjectName = "p",
                                                                 .TopEntity = "p",
                                                                 .VhdlFiles = {" Components.vhd", " p.vhd"},
                                                                 .Pins = pins_[static_cast<size_t>(version)],
                                                                 .Now = [date] { return date; }},
                                                                log);
    return {r.Ok, r.Error};
  }

 private:
  std::vector<std::vector<zelk::TPinLocationItem>> pins_;
};

class TVORPSourceWriter : public TWriter {
 public:
  TVORPSourceWriter() {
    for (int v = 0; v < kVersions; ++v) {
      lines_.emplace_back();
      const int count = Large(v) ? 60000 : 5;
      for (int i = 0; i < count; ++i)
        lines_.back().push_back("  LD A," + std::to_string(i % 200) + " ; " + std::to_string(v));
    }
  }
  const char* Name() const override { return "VorpSource"; }
  std::vector<std::string> Files() const override { return {"program.vx8"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    std::string error;
    const bool ok =
        vex8::WriteSourceFile((folder / "program.vx8").string(), lines_[static_cast<size_t>(version)], &error);
    return {ok, error};
  }
  // The window puts the name in front (see VorpSaving in vorp_tests).
  bool NamesTheFile() const override { return false; }

 private:
  std::vector<std::vector<std::string>> lines_;
};

// A toggle machine of the version; the large ones carry many loose boxes
// with long texts (such a chart fails the check and is still saved).
std::unique_ptr<gant::TMachineModel> MachineOfVersion(int version) {
  auto m = std::make_unique<gant::TMachineModel>();
  fsmtest::BuildCheckedChart(*m, {"A"}, {"Y"}, 1, fsmtest::ToggleChart("s" + std::to_string(version)));
  if (Large(version)) {
    for (int i = 0; i < 300; ++i) {
      gant::TObjRecord& box =
          fsmtest::AddBox(m->Chart, 2000 + 50 * (i % 40), 2000 + 30 * (i / 40), Filler(version + i, 200), 0);
      for (std::string& slot : box.Outputs) slot = Filler(version * 3 + i, 200);
    }
  }
  return m;
}

class TChartWriter : public TWriter {
 public:
  TChartWriter() {
    for (int v = 0; v < kVersions; ++v) machines_.push_back(MachineOfVersion(v));
  }
  const char* Name() const override { return "GantChart"; }
  std::vector<std::string> Files() const override { return {"machine.fsm"}; }
  std::vector<std::string> Extra() const override { return {"machine.~fsm"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    testing_support::TRecordingHost host;
    try {
      machines_[static_cast<size_t>(version)]->WriteFile((folder / "machine.fsm").string(), host);
      return {true, {}};
    } catch (const std::exception& e) {
      return {false, e.what()};
    }
  }

 private:
  std::vector<std::unique_ptr<gant::TMachineModel>> machines_;
};

class TInterpreterWriter : public TWriter {
 public:
  TInterpreterWriter() {
    for (int v = 0; v < kVersions; ++v) {
      machines_.push_back(MachineOfVersion(v));
      testing_support::TRecordingHost host;
      machines_.back()->PrepareTable(host);
    }
  }
  const char* Name() const override { return "MachineImage"; }
  std::vector<std::string> Files() const override { return {"image.fsm"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    try {
      machines_[static_cast<size_t>(version)]->Table.SaveToFile((folder / "image.fsm").string());
      return {true, {}};
    } catch (const std::exception& e) {
      return {false, e.what()};
    }
  }

 private:
  std::vector<std::unique_ptr<gant::TMachineModel>> machines_;
};

class TVHDLWindowWriter : public TWriter {
 public:
  TVHDLWindowWriter() {
    for (int v = 0; v < kVersions; ++v) {
      machines_.push_back(MachineOfVersion(v < kLargeA ? v : v - 2));
      testing_support::TRecordingHost host;
      machines_.back()->PrepareTable(host);
      gant::ui::TVHDLWindowHooks hooks;
      hooks.Box = [this](const std::string& text, unsigned) {
        told_ += text;
        return platform::IDOK;
      };
      hooks.SaveDialog = [this](const std::string&, const std::string&, const std::string&) { return target_; };
      hooks.DateTimeText = [] { return std::string("01/01/2020 12:00:00"); };
      windows_.push_back(std::make_unique<gant::ui::TVHDLCodeWindow>(machines_.back()->Chart, hooks));
      windows_.back()->ShowVHDL("machine.fsm", "", "machine" + std::to_string(v), machines_.back()->Signals, false);
    }
  }
  const char* Name() const override { return "GantVhdlWindow"; }
  std::vector<std::string> Files() const override { return {"machine.vhd"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    target_ = (folder / "machine.vhd").string();
    told_.clear();
    const bool saved = windows_[static_cast<size_t>(version)]->SaveClick();
    return {saved, told_};
  }

 private:
  std::vector<std::unique_ptr<gant::TMachineModel>> machines_;
  std::vector<std::unique_ptr<gant::ui::TVHDLCodeWindow>> windows_;
  std::string target_, told_;
};

// A PDF without what differs between two prints of the same pages: its
// creation times and document identifiers (the same length, so the
// offsets of the rest stay).
std::string WithoutPrintTimes(std::string pdf) {
  const auto blank = [&pdf](const std::string& from, const std::string& to) {
    for (size_t at = pdf.find(from); at != std::string::npos; at = pdf.find(from, at + 1)) {
      const size_t end = pdf.find(to, at + from.size());
      if (end == std::string::npos) return;
      for (size_t i = at + from.size(); i < end; ++i) pdf[i] = '0';
    }
  };
  blank("/CreationDate (", ")");
  blank("/ModDate (", ")");
  blank("Date>", "<");
  blank("uuid:", "<");
  blank("/ID [", "]");
  return pdf;
}

// ZELK's File > Print with the print dialog answered by a PDF file.
class TCircuitPrintWriter : public TWriter {
 public:
  TCircuitPrintWriter() {
    for (int v = 0; v < kVersions; ++v) {
      zelk::ui::TStartOptions options;
      options.ConnectSuite = false;
      options.UseSettingsStore = false;
      options.MessageBox = [this](const std::string& text, const std::string&, unsigned) {
        told_ += text;
        return platform::IDOK;
      };
      options.PrintDialog = [this](QPrinter& printer, bool, bool& selection) {
        selection = false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(target_));
        printer.setResolution(300);
        return true;
      };
      forms_.push_back(std::make_unique<zelk::ui::TMainWindow>(options));
      zelk::TCircuitDatabase& db = forms_.back()->Database();
      const int count = Large(v) ? 600 : v + 1;
      for (int i = 0; i < count; ++i)
        db.AddItem(testing_support::NewAnyRecord(db, i % 3 ? zelk::kindNot : zelk::kindAnd2,
                                                 {4 + 12 * (i % 25), 4 + 10 * (i / 25)}));
    }
  }
  const char* Name() const override { return "ZelkPrint"; }
  std::vector<std::string> Files() const override { return {"circuit.pdf"}; }
  TSaveResult Save(const fs::path& folder, int version) override {
    target_ = (folder / "circuit.pdf").string();
    told_.clear();
    zelk::ui::TMainWindow& form = *forms_[static_cast<size_t>(version)];
    const bool printed = form.PrintNow();
    if (printed != (form.StatusMessage() == "Printing completed")) told_ += "printing completed told wrongly";
    return {printed, told_};
  }
  std::string Comparable(std::string bytes) const override { return WithoutPrintTimes(std::move(bytes)); }

 private:
  std::vector<std::unique_ptr<zelk::ui::TMainWindow>> forms_;
  std::string target_, told_;
};

enum class TFault { SizeLimit, ReadOnlyFile, ReadOnlyFolder, LinkedName, PlantedLinks, Race, Kill, KillAtRename };

const char* FaultName(TFault f) {
  switch (f) {
    case TFault::SizeLimit:
      return "FileSizeLimit";
    case TFault::ReadOnlyFile:
      return "ReadOnlyFile";
    case TFault::ReadOnlyFolder:
      return "ReadOnlyFolder";
    case TFault::LinkedName:
      return "SymbolicLinkName";
    case TFault::PlantedLinks:
      return "LinkAtTheTemporaryName";
    case TFault::Race:
      return "TwoSavesRacing";
    case TFault::Kill:
      return "KilledDuringALargeSave";
    case TFault::KillAtRename:
      return "KilledAtEveryRename";
  }
  return "";
}

// A save's renames in a child that kills itself just before or just after
// rename number KillAt: a kill at every step between the renames.
int killAtRename = 0;
bool killAfterRename = false;
int renamesDone = 0;

int KillingRename(const char* from, const char* to) {
  const bool here = ++renamesDone == killAtRename;
  if (here && !killAfterRename) ::raise(SIGKILL);
  const int result = ::rename(from, to);
  const int error = errno;
  if (here && killAfterRename) ::raise(SIGKILL);
  errno = error;
  return result;
}

constexpr int kWriterCount = 9;
const char* const kWriterNames[kWriterCount] = {"ZelkCircuit",  "ZelkPicture",    "VhdlExport",
                                                "FpgaProject",  "VorpSource",     "GantChart",
                                                "MachineImage", "GantVhdlWindow", "ZelkPrint"};

TWriter& WriterAt(int index) {
  static std::vector<std::unique_ptr<TWriter>> writers;
  if (writers.empty()) {
    App();
    platform::IgnoreFileSizeSignal();
    writers.push_back(std::make_unique<TCircuitWriter>());
    writers.push_back(std::make_unique<TPictureWriter>());
    writers.push_back(std::make_unique<TVHDLExportWriter>());
    writers.push_back(std::make_unique<TFPGAProjectWriter>());
    writers.push_back(std::make_unique<TVORPSourceWriter>());
    writers.push_back(std::make_unique<TChartWriter>());
    writers.push_back(std::make_unique<TInterpreterWriter>());
    writers.push_back(std::make_unique<TVHDLWindowWriter>());
    writers.push_back(std::make_unique<TCircuitPrintWriter>());
  }
  return *writers.at(static_cast<size_t>(index));
}

// Every entry under Folder, as paths relative to it (links not followed).
std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    names.insert(fs::relative(it->path(), folder).string());
  return names;
}

class FileSaving : public ::testing::TestWithParam<std::tuple<int, TFault>> {
 protected:
  void SetUp() override {
    writer_ = &WriterAt(std::get<0>(GetParam()));
    ASSERT_STREQ(writer_->Name(), kWriterNames[std::get<0>(GetParam())]);
    files_ = writer_->Files();
    for (int v = 0; v < kVersions; ++v) writer_->Expected(v);
  }

  fs::path Path(const std::string& file) const { return dir_.path() / file; }

  // The old files, saved by the writer itself, private to their owner.
  void SaveOld() {
    const TSaveResult r = writer_->Save(dir_.path(), kOld);
    ASSERT_TRUE(r.Saved) << r.Told;
    for (const std::string& f : files_) ASSERT_EQ(::chmod(Path(f).c_str(), 0600), 0);
    before_ = Entries(dir_.path());
  }

  // Which version each file holds whole (-1: none of them).
  std::vector<int> VersionsFound(const std::vector<int>& candidates) {
    std::vector<int> found;
    for (size_t i = 0; i < files_.size(); ++i) {
      const std::string bytes = ReadBytes(Path(files_[i]));
      int which = -1;
      for (int v : candidates)
        if (writer_->Same(bytes, v, i)) which = v;
      found.push_back(which);
    }
    return found;
  }

  void ExpectAll(int version, const std::string& when) {
    const std::vector<int> found = VersionsFound({version});
    for (size_t i = 0; i < files_.size(); ++i)
      EXPECT_EQ(found[i], version) << files_[i] << " is not version " << version << " whole " << when;
  }

  // Nothing but the writer's own files appeared: no temporary file is left.
  void ExpectNoLeftovers(const std::string& when) {
    std::set<std::string> allowed = before_;
    for (const std::string& f : files_) allowed.insert(f);
    for (const std::string& f : writer_->Extra()) allowed.insert(f);
    for (const std::string& e : Entries(dir_.path()))
      EXPECT_TRUE(allowed.count(e)) << "left behind: " << e << " " << when;
  }

  void ExpectModes(mode_t mode) {
    for (const std::string& f : files_) EXPECT_EQ(ModeOf(Path(f)), mode) << f;
  }

  // A failure the user must hear of, naming the file and the reason.
  void ExpectTold(const TSaveResult& r, const std::string& reason) {
    EXPECT_FALSE(r.Saved);
    bool named = false;
    for (const std::string& f : files_)
      named = named || r.Told.find(fs::path(f).filename().string()) != std::string::npos;
    if (writer_->NamesTheFile()) {
      EXPECT_TRUE(named) << "the message names no file: " << r.Told;
    }
    EXPECT_NE(r.Told.find(reason), std::string::npos) << "the message gives no reason: " << r.Told;
  }

  void SizeLimit();
  void ReadOnlyFile();
  void ReadOnlyFolder();
  void LinkedName();
  void PlantedLinks();
  void Race();
  void Kill();
  void KillAtRename();
  // After a save was killed: each file whole, and where the writer keeps
  // backups, the contents a file held before (Current) under its own name
  // or its backup's.  Current becomes what each file holds.
  void ExpectOldKeptAfterKill(std::vector<int>& current, int version, const std::string& when);

  TWriter* writer_ = nullptr;
  std::vector<std::string> files_;
  TSaveFolder dir_;
  std::set<std::string> before_;
};

void FileSaving::SizeLimit() {
  SaveOld();
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  const TSaveResult r = writer_->Save(dir_.path(), kLargeA);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ExpectTold(r, std::strerror(EFBIG));
  ExpectAll(kOld, "after a save beyond the size limit");
  ExpectModes(0600);
  ExpectNoLeftovers("after a save beyond the size limit");
}

void FileSaving::ReadOnlyFile() {
  SaveOld();
  // The last file of an operation: the ones before it must not change either.
  const fs::path last = Path(files_.back());
  ASSERT_EQ(::chmod(last.c_str(), 0444), 0);
  const TSaveResult r = writer_->Save(dir_.path(), kSmallA);
  ExpectTold(r, "read-only");
  ExpectAll(kOld, "after a save over a read-only file");
  EXPECT_EQ(ModeOf(last), 0444u);
  ExpectNoLeftovers("after a save over a read-only file");
}

void FileSaving::ReadOnlyFolder() {
  SaveOld();
  const fs::path folder = Path(files_.front()).parent_path();
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const TSaveResult r = writer_->Save(dir_.path(), kSmallA);
  ::chmod(folder.c_str(), 0755);
  ExpectTold(r, "read-only");
  ExpectAll(kOld, "after a save into a read-only folder");
  ExpectNoLeftovers("after a save into a read-only folder");
}

void FileSaving::LinkedName() {
  SaveOld();
  // Each file moves to real/ and its name becomes a relative link; the first
  // one's is a chain of two links.
  std::vector<std::string> linkTexts;
  for (size_t i = 0; i < files_.size(); ++i) {
    const fs::path name = Path(files_[i]);
    const fs::path real = dir_.path() / "real" / files_[i];
    fs::create_directories(real.parent_path());
    fs::rename(name, real);
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::path to = fs::relative(real, name.parent_path());
    if (i == 0) {
      const fs::path hop = dir_.path() / "hop" / fs::path(files_[i]).filename();
      fs::create_directories(hop.parent_path());
      fs::create_symlink(fs::relative(real, hop.parent_path()), hop);
      to = fs::relative(hop, name.parent_path());
    }
    fs::create_symlink(to, name);
    linkTexts.push_back(fs::read_symlink(name).string());
  }
  before_ = Entries(dir_.path());
  const TSaveResult r = writer_->Save(dir_.path(), kSmallA);
  ASSERT_TRUE(r.Saved) << r.Told;
  for (size_t i = 0; i < files_.size(); ++i) {
    const fs::path name = Path(files_[i]);
    ASSERT_TRUE(fs::is_symlink(name)) << files_[i] << ": the link was replaced by a file";
    EXPECT_EQ(fs::read_symlink(name).string(), linkTexts[i]);
    EXPECT_TRUE(writer_->Same(ReadBytes(dir_.path() / "real" / files_[i]), kSmallA, i)) << files_[i];
    EXPECT_EQ(ModeOf(dir_.path() / "real" / files_[i]), 0640u) << files_[i];
  }
  ExpectNoLeftovers("after a save through links");
}

void FileSaving::PlantedLinks() {
  SaveOld();
  const fs::path victim = dir_.path() / "victim.txt";
  { std::ofstream(victim) << "not yours"; }
  // A process that has ended: its id names temporary files nobody writes.
  const pid_t ended = testing_support::ForkChild([] { return 0; });
  testing_support::WaitChild(ended);
  for (const std::string& name : files_) {
    const fs::path p = Path(name);
    const std::string base = p.filename().string();
    for (const std::string& planted :
         {base + ".~tmp", base + ".tmp~", base + ".~tmp~", "." + base + ".~" + std::to_string(ended) + ".AbCdE1",
          "." + base + ".~" + std::to_string(::getpid()) + ".AbCdE2"})
      fs::create_symlink(victim, p.parent_path() / planted);
  }
  for (const std::string& f : writer_->Extra()) fs::create_symlink(victim, Path(f + ".~tmp"));
  before_ = Entries(dir_.path());
  const TSaveResult r = writer_->Save(dir_.path(), kSmallA);
  ASSERT_TRUE(r.Saved) << r.Told;
  EXPECT_EQ(ReadBytes(victim), "not yours");
  ExpectAll(kSmallA, "after a save beside planted links");
  ExpectModes(0600);
  ExpectNoLeftovers("after a save beside planted links");
}

void FileSaving::Race() {
  SaveOld();
  // Two processes save at once, 50 times: each waits for the go of a round,
  // saves its own version and answers whether it saved.
  testing_support::TPipe goA, goB, doneA, doneB;
  const auto racer = [this](testing_support::TPipe& go, testing_support::TPipe& done, int version) {
    return testing_support::ForkChild([this, &go, &done, version] {
      while (go.Receive(60000) == 'G') done.Send(writer_->Save(dir_.path(), version).Saved ? 'S' : 'F');
      return 0;
    });
  };
  const pid_t a = racer(goA, doneA, kSmallA), b = racer(goB, doneB, kSmallB);
  for (int round = 0; round < 50; ++round) {
    goA.Send('G');
    goB.Send('G');
    EXPECT_EQ(doneA.Receive(), 'S') << "round " << round;
    EXPECT_EQ(doneB.Receive(), 'S') << "round " << round;
    const std::vector<int> found = VersionsFound({kSmallA, kSmallB});
    bool whole = true;
    for (size_t i = 0; i < files_.size(); ++i) {
      EXPECT_NE(found[i], -1) << files_[i] << " mixed from both saves in round " << round;
      EXPECT_EQ(found[i], found[0]) << "the files of one operation come from both saves in round " << round;
      whole = whole && found[i] != -1 && found[i] == found[0];
    }
    ExpectModes(0600);
    if (!whole) break;
  }
  goA.Send('E');
  goB.Send('E');
  EXPECT_EQ(testing_support::WaitChild(a), 0);
  EXPECT_EQ(testing_support::WaitChild(b), 0);
  ExpectNoLeftovers("after racing saves");
}

void FileSaving::ExpectOldKeptAfterKill(std::vector<int>& current, int version, const std::string& when) {
  const std::vector<std::string> backups = writer_->Extra();
  for (size_t i = 0; i < files_.size(); ++i) {
    const std::vector<int> own = VersionsFound({current[i], version});
    ASSERT_NE(own[i], -1) << files_[i] << " is cut " << when;
    if (own[i] != current[i] && !backups.empty()) {
      EXPECT_TRUE(writer_->Same(ReadBytes(Path(backups[i])), current[i], i))
          << files_[i] << " is new and its old contents are under neither its name nor " << backups[i] << " " << when;
    }
    current[i] = own[i];
  }
}

void FileSaving::KillAtRename() {
  SaveOld();
  std::vector<int> current(files_.size(), kOld);
  int round = 0;
  for (int at = 1;; ++at) {
    bool survived = false;
    for (const bool after : {false, true}) {
      const int version = round++ % 2 ? kSmallB : kSmallA;
      const pid_t child = testing_support::ForkChild([&] {
        killAtRename = at;
        killAfterRename = after;
        renamesDone = 0;
        platform::SetRenameFunctionForTests(KillingRename);
        return writer_->Save(dir_.path(), version).Saved ? 0 : 1;
      });
      const int status = testing_support::WaitChild(child);
      survived = status != -1;
      if (survived) {
        EXPECT_EQ(status, 0) << "the save failed without a kill";
      }
      ExpectOldKeptAfterKill(
          current, version,
          "after a kill " + std::string(after ? "after" : "before") + " rename " + std::to_string(at));
      if (HasFatalFailure()) return;
    }
    if (survived) break;
    ASSERT_LT(at, 100) << "a save that never ends its renames";
  }
  // The next save clears what the killed ones left and keeps the old files
  // as its backups.
  const std::vector<int> before = current;
  const TSaveResult r = writer_->Save(dir_.path(), kSmallB == current[0] ? kSmallA : kSmallB);
  ASSERT_TRUE(r.Saved) << r.Told;
  const std::vector<std::string> backups = writer_->Extra();
  for (size_t i = 0; i < backups.size(); ++i)
    EXPECT_TRUE(writer_->Same(ReadBytes(Path(backups[i])), before[i], i)) << backups[i];
  ExpectNoLeftovers("after the saves that were killed at their renames");
}

void FileSaving::Kill() {
  SaveOld();
  // How long a large save takes here: the kills fall anywhere in it.
  TSaveFolder scratch;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(writer_->Save(scratch.path(), kLargeA).Saved);
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  std::mt19937 random(54);
  std::uniform_int_distribution<int64_t> delay(0, std::max<int64_t>(took.count(), 1000));
  std::vector<int> current(files_.size(), kOld);
  for (int round = 0; round < 50; ++round) {
    const int version = round % 2 ? kLargeB : kLargeA;
    testing_support::TPipe ready;
    const pid_t child = testing_support::ForkChild([&] {
      ready.Send('R');
      return writer_->Save(dir_.path(), version).Saved ? 0 : 1;
    });
    ASSERT_EQ(ready.Receive(), 'R');
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    testing_support::KillChild(child);
    ExpectOldKeptAfterKill(current, version, "after the kill of round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
  // The next save of the same files clears what the killed ones left.
  const TSaveResult r = writer_->Save(dir_.path(), kSmallB);
  ASSERT_TRUE(r.Saved) << r.Told;
  ExpectAll(kSmallB, "after the saves that were killed");
  ExpectModes(0600);
  ExpectNoLeftovers("after the saves that were killed");
}

TEST_P(FileSaving, OldOrNewFileWholeAndTheUserTold) {
  switch (std::get<1>(GetParam())) {
    case TFault::SizeLimit:
      SizeLimit();
      break;
    case TFault::ReadOnlyFile:
      ReadOnlyFile();
      break;
    case TFault::ReadOnlyFolder:
      ReadOnlyFolder();
      break;
    case TFault::LinkedName:
      LinkedName();
      break;
    case TFault::PlantedLinks:
      PlantedLinks();
      break;
    case TFault::Race:
      Race();
      break;
    case TFault::Kill:
      Kill();
      break;
    case TFault::KillAtRename:
      KillAtRename();
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FileSaving,
                         ::testing::Combine(::testing::Range(0, kWriterCount),
                                            ::testing::Values(TFault::SizeLimit, TFault::ReadOnlyFile,
                                                              TFault::ReadOnlyFolder, TFault::LinkedName,
                                                              TFault::PlantedLinks, TFault::Race, TFault::Kill,
                                                              TFault::KillAtRename)),
                         [](const ::testing::TestParamInfo<std::tuple<int, TFault>>& info) {
                           return std::string(kWriterNames[std::get<0>(info.param)]) + "_" +
                                  FaultName(std::get<1>(info.param));
                         });

}  // namespace
