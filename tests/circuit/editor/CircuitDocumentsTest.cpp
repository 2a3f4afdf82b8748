// The circuit file's life cycle driven without a main window: a recording
// host answers the dialogs and boxes and notes what the window was asked.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/document/CircuitDocument.h"
#include "circuit/editor/CircuitDocuments.h"
#include "circuit/editor/Host.h"
#include "circuit/editor/PageGeometry.h"
#include "circuit/settings/Settings.h"
#include "tests/circuit/editor/ZelkTestKit.h"

namespace {

using namespace zelk;
using namespace zelk::ui;

// Answers the questions and shows each outcome as the window would, in
// the fields the tests read.
class TRecordingHost : public TDocumentQuestions {
 public:
  std::vector<std::string> FileAnswers;  // taken in order; none left: cancelled
  std::vector<int> BoxAnswers;           // taken in order; none left: IDCANCEL
  std::vector<std::string> BoxTexts;     // the questions and the messages
  std::vector<std::string> Exceptions;
  std::vector<std::string> Statuses;
  std::string Caption = "-";
  int DialogsAsked = 0;
  int RunsEnded = 0;
  int ViewsReset = 0;
  bool CompileNeeded = false;
  bool TimingWindowCloses = true;
  std::string DownloadedCopy;  // set: every name fetches to this copy, as from an address

  bool CloseTimingWindow() override { return TimingWindowCloses; }
  void EndRunForSave() override { ++RunsEnded; }
  bool AskFileName(std::string& name, const std::string&, const std::string&, TFileDialogKind) override {
    ++DialogsAsked;
    if (FileAnswers.empty()) return false;
    name = FileAnswers.front();
    FileAnswers.erase(FileAnswers.begin());
    return true;
  }
  int Ask(const std::string& text, const std::string&, unsigned) override {
    BoxTexts.push_back(text);
    if (BoxAnswers.empty()) return platform::IDCANCEL;
    const int answer = BoxAnswers.front();
    BoxAnswers.erase(BoxAnswers.begin());
    return answer;
  }
  void NotifyDialogPending() override {}
  bool FetchFile(const std::string& name, std::string& localPath, bool& downloaded, bool& isTemporary) override {
    localPath = DownloadedCopy.empty() ? name : DownloadedCopy;
    if (!DownloadedCopy.empty()) downloaded = true;
    isTemporary = false;
    return true;
  }

  // Whether the command was done.
  bool Show(const TDocumentOutcome& outcome) {
    for (const TDocumentOutcome& first : outcome.SavedFirst) Show(first);
    if (outcome.Circuit != TDocumentOutcome::TCircuit::Kept) {
      CompileNeeded = true;
      ++ViewsReset;
    }
    if (!outcome.FailedOperation.empty()) Exceptions.push_back(outcome.FailedOperation + ": " + outcome.FailureText);
    if (outcome.Caption) Caption = outcome.Caption->Name;
    if (!outcome.Status.empty()) Statuses.push_back(outcome.Status);
    if (!outcome.Exception.empty()) Exceptions.push_back(outcome.Exception);
    if (!outcome.Message.empty()) BoxTexts.push_back(outcome.Message);
    return outcome.Done;
  }
};

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CircuitDocuments : public ::testing::Test {
 protected:
  CircuitDocuments() { zelktest::App(); }

  TCircuitDatabase& Db() { return document.Database(); }
  std::filesystem::path In(const std::string& name) const { return files.path() / name; }

  testing_support::TTempDir files;
  ui::TSettings settings;
  // What the model itself tells the user (a file it cannot read).
  std::vector<std::string> modelBoxes;
  THost zelkHost{settings, {}, [this](const std::string& text, const std::string&, unsigned) {
                   modelBoxes.push_back(text);
                   return platform::IDOK;
                 }};
  TCircuitDocument document{zelkHost};
  TRecordingHost host;
  TCircuitDocuments documents{document, settings, host};
};

TEST_F(CircuitDocuments, SaveAsReplacesTheFileWholeAndNamesTheCircuit) {
  zelktest::BuildDemoCircuit(Db());
  const int objects = Db().ItemCount();
  // A second name for the old file keeps the old bytes: the new circuit
  // comes in as a new file renamed over the old one, never written into it.
  const std::filesystem::path target = In("demo.pbs");
  std::ofstream(target) << "the old circuit";
  std::filesystem::create_hard_link(target, In("old-link"));

  host.FileAnswers = {In("demo").string()};
  ASSERT_TRUE(host.Show(documents.Save(TSaveKind::SaveAs)));
  EXPECT_EQ(Contents(In("old-link")), "the old circuit");
  EXPECT_NE(Contents(target), "the old circuit");
  EXPECT_FALSE(Db().Modified());
  EXPECT_EQ(host.Caption, "demo.pbs");
  EXPECT_EQ(documents.RecentFiles()[1], target.string());
  EXPECT_EQ(settings.LastPathUsed, files.path().string());
  EXPECT_EQ(host.Statuses.back(), "Circuit \"demo.pbs\" saved");
  EXPECT_TRUE(host.Exceptions.empty());

  // What was written loads back.
  TRecordingHost otherHost;
  TCircuitDocument other{zelkHost};
  TCircuitDocuments reader{other, settings, otherHost};
  ASSERT_TRUE(otherHost.Show(reader.Load(target.string(), {.Notice = suite::TTitleNotice::TellBrowser})));
  EXPECT_EQ(other.Database().ItemCount(), objects);
  EXPECT_EQ(otherHost.Caption, "demo.pbs");

  // Save writes to the same file without asking; Save As asks again.
  Db().SetModified(true);
  ASSERT_TRUE(host.Show(documents.Save(TSaveKind::Save)));
  EXPECT_EQ(host.DialogsAsked, 1);
  Db().SetModified(true);
  EXPECT_FALSE(host.Show(documents.Save(TSaveKind::SaveAs)));
  EXPECT_EQ(host.DialogsAsked, 2);
  EXPECT_TRUE(Db().Modified());
}

TEST_F(CircuitDocuments, ARefusedSaveKeepsTheCircuitModifiedAndSaysWhy) {
  struct TCase {
    const char* What;
    std::string Answer;  // empty: the dialog is cancelled
    bool ReadOnly;
    const char* Told;  // in a box or an exception; empty: nothing is said
  };
  const TCase cases[] = {
      {"cancelled dialog", "", false, ""},
      {"read-only file", "locked.pbs", true, "is read-only: it has not been replaced."},
      {"missing folder", "no such folder/lost.pbs", false, "Cannot save the file"},
  };
  zelktest::BuildDemoCircuit(Db());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    host = TRecordingHost();
    host.Caption = "unchanged";
    if (!c.Answer.empty()) host.FileAnswers = {In(c.Answer).string()};
    if (c.ReadOnly) {
      std::ofstream(In(c.Answer)) << "keep me";
      std::filesystem::permissions(In(c.Answer), std::filesystem::perms::owner_read);
    }
    EXPECT_FALSE(host.Show(documents.Save(TSaveKind::SaveAs)));
    EXPECT_TRUE(Db().Modified());
    EXPECT_EQ(host.Caption, "unchanged");
    EXPECT_TRUE(documents.RecentFiles()[1].empty());
    std::string said;
    for (const std::string& text : host.BoxTexts) said += text + "\n";
    for (const std::string& text : host.Exceptions) said += text + "\n";
    if (*c.Told == 0) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.Told), std::string::npos) << said;
    }
    if (c.ReadOnly) {
      EXPECT_EQ(Contents(In(c.Answer)), "keep me");
    }
  }
}

TEST_F(CircuitDocuments, NewAsksAboutUnsavedChangesAndCancelKeepsEverything) {
  zelktest::BuildDemoCircuit(Db());
  const int objects = Db().ItemCount();
  settings.DefaultZoomLevel = 6;
  document.SetZoom(9);

  host.BoxAnswers = {platform::IDCANCEL};
  host.Show(documents.New());
  ASSERT_EQ(host.BoxTexts.size(), 1u);
  EXPECT_EQ(host.BoxTexts[0], "Current file \"Unnamed\" has been modified!\rWould you save it, before to continue?");
  EXPECT_EQ(Db().ItemCount(), objects);
  EXPECT_TRUE(Db().Modified());
  EXPECT_EQ(document.GetZoom(), 9);
  EXPECT_EQ(host.Caption, "-");
  EXPECT_EQ(host.ViewsReset, 0);

  // A timing window that refuses to close keeps the circuit too, unasked.
  host.TimingWindowCloses = false;
  host.Show(documents.New());
  EXPECT_EQ(host.BoxTexts.size(), 1u);
  EXPECT_EQ(Db().ItemCount(), objects);
  host.TimingWindowCloses = true;

  // Yes saves first, then the circuit goes.
  host.BoxAnswers = {platform::IDYES};
  host.FileAnswers = {In("kept.pbs").string()};
  host.Show(documents.New());
  EXPECT_TRUE(std::filesystem::exists(In("kept.pbs")));
  EXPECT_TRUE(Db().IsEmpty());
  EXPECT_FALSE(Db().Modified());
  EXPECT_EQ(host.Caption, "");
  EXPECT_EQ(document.GetZoom(), 6);
  EXPECT_EQ(Db().GetPaperFormat(), PaperIndexOfSetting(settings.PaperFormat));
  EXPECT_TRUE(host.CompileNeeded);
  EXPECT_EQ(host.Statuses.back(), "New circuit");

  // An unmodified circuit goes without a question.
  zelktest::BuildDemoCircuit(Db());
  Db().SetModified(false);
  host.Show(documents.New());
  EXPECT_EQ(host.BoxTexts.size(), 2u);
  EXPECT_TRUE(Db().IsEmpty());
}

TEST_F(CircuitDocuments, OpenListsLoadedFilesAndADownloadIsSavedUnderANewName) {
  zelktest::BuildDemoCircuit(Db());
  host.FileAnswers = {In("a.pbs").string()};
  ASSERT_TRUE(host.Show(documents.Save(TSaveKind::SaveAs)));
  const int objects = Db().ItemCount();

  // A file that is not a circuit leaves an empty unnamed one, unlisted.
  std::ofstream(In("broken.pbs")) << "this is not a circuit file";
  host.Show(documents.Open(In("broken.pbs").string(), {.NotifyTitle = true}));
  EXPECT_TRUE(Db().IsEmpty());
  EXPECT_EQ(host.Caption, "");
  ASSERT_FALSE(host.BoxTexts.empty());
  EXPECT_EQ(host.BoxTexts.back(), "Error loading the circuit file: \r\n\"broken.pbs\"");
  EXPECT_EQ(documents.RecentFiles()[2], "");

  // Opened as a download: listed with its mark, and a plain save asks.
  host.Show(documents.Open(In("a.pbs").string(), {.Downloaded = true, .NotifyTitle = true}));
  EXPECT_EQ(Db().ItemCount(), objects);
  EXPECT_TRUE(documents.Downloaded());
  bool marked = false;
  std::string name;
  documents.GetRecentFile(1, marked, name);
  EXPECT_TRUE(marked);
  EXPECT_EQ(name, In("a.pbs").string());
  Db().SetModified(true);
  const int asked = host.DialogsAsked;
  host.FileAnswers = {In("b.pbs").string()};
  ASSERT_TRUE(host.Show(documents.Save(TSaveKind::Save)));
  EXPECT_EQ(host.DialogsAsked, asked + 1);
  EXPECT_FALSE(documents.Downloaded());
  EXPECT_TRUE(std::filesystem::exists(In("b.pbs")));

  // The Open dialog cancelled: nothing changes.
  host.Show(documents.Open("", {.AskName = true, .NotifyTitle = true}));
  EXPECT_EQ(Db().ItemCount(), objects);
  EXPECT_EQ(host.Caption, "b.pbs");
}

TEST_F(CircuitDocuments, AnAddressFetchedToACopyIsADownloadThoughNotAskedAsOne) {
  zelktest::BuildDemoCircuit(Db());
  host.FileAnswers = {In("copy.pbs").string()};
  ASSERT_TRUE(host.Show(documents.Save(TSaveKind::SaveAs)));
  const std::string fetched = Contents(In("copy.pbs"));

  // The fetch tells it came from an address; a save must not write into the
  // copy (a temporary one is gone once loaded) but ask for a name.
  host.DownloadedCopy = In("copy.pbs").string();
  host.Show(documents.Open("http://lessons.example/adder.pbs", {.NotifyTitle = true}));
  EXPECT_TRUE(documents.Downloaded());
  bool marked = false;
  std::string name;
  documents.GetRecentFile(1, marked, name);
  EXPECT_TRUE(marked);
  EXPECT_EQ(name, "http://lessons.example/adder.pbs");
  Db().SetModified(true);
  const int asked = host.DialogsAsked;
  EXPECT_FALSE(host.Show(documents.Save(TSaveKind::Save)));
  EXPECT_EQ(host.DialogsAsked, asked + 1);
  EXPECT_EQ(Contents(In("copy.pbs")), fetched);
}

TEST_F(CircuitDocuments, EachCommandSaysWhatBecameOfTheCircuit) {
  using TCircuit = TDocumentOutcome::TCircuit;
  // A new circuit after the save question said yes: the save is shown
  // first, then the fresh circuit.
  zelktest::BuildDemoCircuit(Db());
  host.BoxAnswers = {platform::IDYES};
  host.FileAnswers = {In("first.pbs").string()};
  const TDocumentOutcome fresh = documents.New();
  EXPECT_TRUE(fresh.Done);
  EXPECT_EQ(fresh.Circuit, TCircuit::Fresh);
  ASSERT_EQ(fresh.SavedFirst.size(), 1u);
  EXPECT_TRUE(fresh.SavedFirst[0].Written);
  ASSERT_TRUE(fresh.SavedFirst[0].Caption);
  EXPECT_EQ(fresh.SavedFirst[0].Caption->Name, "first.pbs");
  EXPECT_TRUE(fresh.SavedFirst[0].RecentFilesChanged);
  ASSERT_TRUE(fresh.Caption);
  EXPECT_EQ(fresh.Caption->Name, "");
  EXPECT_EQ(fresh.Caption->Notice, suite::TTitleNotice::TellBrowser);
  EXPECT_FALSE(fresh.Written);

  // Opened: loaded under the notice asked for, and listed.
  const TDocumentOutcome loaded = documents.Open(In("first.pbs").string(), {});
  EXPECT_TRUE(loaded.Done);
  EXPECT_EQ(loaded.Circuit, TCircuit::Loaded);
  ASSERT_TRUE(loaded.Caption);
  EXPECT_EQ(loaded.Caption->Notice, suite::TTitleNotice::Quiet);
  EXPECT_EQ(loaded.Status, "Circuit \"first.pbs\" loaded");
  EXPECT_TRUE(loaded.RecentFilesChanged);
  EXPECT_TRUE(loaded.Message.empty());

  // A failed load empties the circuit, names it so and tells in a box.
  std::ofstream(In("bad.pbs")) << "no circuit";
  const TDocumentOutcome failed = documents.Open(In("bad.pbs").string(), {});
  EXPECT_FALSE(failed.Done);
  EXPECT_EQ(failed.Circuit, TCircuit::Emptied);
  ASSERT_TRUE(failed.Caption);
  EXPECT_EQ(failed.Caption->Name, "");
  EXPECT_EQ(failed.Caption->Notice, suite::TTitleNotice::TellBrowser);
  EXPECT_EQ(failed.MessageFlags, platform::MB_OK | platform::MB_ICONERROR);
  EXPECT_FALSE(failed.RecentFilesChanged);

  // A cancelled save dialog did nothing to show.
  zelktest::BuildDemoCircuit(Db());
  const TDocumentOutcome cancelled = documents.Save(TSaveKind::SaveAs);
  EXPECT_FALSE(cancelled.Done);
  EXPECT_EQ(cancelled.Circuit, TCircuit::Kept);
  EXPECT_FALSE(cancelled.Caption);
  EXPECT_TRUE(cancelled.Status.empty());
  EXPECT_TRUE(cancelled.Message.empty());
}

}  // namespace
