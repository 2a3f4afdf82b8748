// The shared Qt layer: the recent-files list (exact names, whole long paths),
// the guarded settings readers, the busy bracket's forced close, the
// host's injected clock and message boxes, and printing to a file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLockFile>
#include <QPainter>
#include <QPrinter>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <random>
#include <sys/resource.h>

#include "platform/qt/BusyBracket.h"
#include "platform/qt/PrintFile.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtSettings.h"
#include "platform/qt/RecentFiles.h"
#include "platform/SafeFile.h"
#include "tests/common/TestPaths.h"

namespace {

using namespace platform;

// Creates the one QApplication a process may have, on the first call, and never deletes it. The
// arguments are static because QApplication keeps using argc and argv for as long as it lives.
QApplication& App() {
  static int argc = 1;
  static char name[] = "platform_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Returns a path of exactly the given length, which must be at least 4. For 300 the loop stops at
// 301 characters, the cut leaves 296, and ".pbs" brings it back to 300.
std::string LongPath(size_t length) {
  std::string path = "/";
  while (path.size() < length) path += "d/";
  path.resize(length - 4);
  return path + ".pbs";
}

TEST(RecentFiles, NamesAreComparedExactlyAndKeptWhole) {
  struct TCaseType {
    std::string First, Second;
    bool SameEntry;
  };
  const std::string longName = LongPath(300);
  const TCaseType cases[] = {
      {"/c/lesson.pbs", "/c/lesson.pbs", true},   {"/c/lesson.pbs", "/c/Lesson.pbs", false},
      {"/c/lesson.pbs", "/C/LESSON.PBS", false},  {longName, longName, true},
      {longName, longName.substr(0, 260), false},
  };
  for (const TCaseType& c : cases) {
    SCOPED_TRACE(c.Second.substr(0, 40));
    TRecentFileList recent;
    EXPECT_TRUE(AddRecentFile(recent, c.First, false));
    EXPECT_TRUE(AddRecentFile(recent, c.Second, false));
    // Entry 1 is the newest. Adding the same name again must not push the first copy down to entry
    // 2, while a name that differs only in case, or is cut at 260, counts as another file.
    EXPECT_EQ(recent[1], c.Second);
    EXPECT_EQ(recent[2], c.SameEntry ? std::string() : c.First);
  }
}

TEST(RecentFiles, LongPathsUpToThePlatformLimitSurviveTheRoundTrip) {
  testing_support::TTempDir dir;
  const std::string long300 = LongPath(300);
  // The limit is inclusive: PATH_MAX characters are accepted and one more is refused.
  const std::string longest = LongPath(PATH_MAX);
  TRecentFileList recent;
  EXPECT_TRUE(AddRecentFile(recent, long300, true));
  EXPECT_TRUE(AddRecentFile(recent, longest, false));
  EXPECT_FALSE(AddRecentFile(recent, LongPath(PATH_MAX + 1), false));  // no file has such a name
  EXPECT_FALSE(AddRecentFile(recent, "", false));
  bool marked = false;
  std::string name;
  // The first path moved to place 2 when the longest was added, and its mark moved with it. The
  // two refused names took no place.
  GetRecentFile(recent, 2, marked, name);
  EXPECT_TRUE(marked);
  EXPECT_EQ(name, long300);  // whole, not cut at 260
  GetRecentFile(recent, 1, marked, name);
  EXPECT_FALSE(marked);
  EXPECT_EQ(name, longest);
  // A place without an entry must clear the name, which still holds the longest path from the call
  // before.
  GetRecentFile(recent, 9, marked, name);
  EXPECT_TRUE(name.empty());

  const QString file = QString::fromStdString((dir.path() / "s.ini").string());
  {
    QSettings store(file, QSettings::IniFormat);
    store.beginGroup(QStringLiteral("DefaultUser/m-Vrp/RecentsFiles"));
    WriteRecentFiles(store, recent);
    store.endGroup();
    CheckWritten(store);
  }
  QSettings store(file, QSettings::IniFormat);
  store.beginGroup(QStringLiteral("DefaultUser/m-Vrp/RecentsFiles"));
  TRecentFileList back;
  // Place 3 is empty in the saved list, so reading must clear it; a leftover value would make the
  // two lists differ.
  back[3] = "stale";
  ReadRecentFiles(store, back);
  EXPECT_EQ(back, recent);
}

TEST(QtSettings, GuardedReadersKeepTheFieldOnBadValues) {
  testing_support::TTempDir dir;
  QSettings store(QString::fromStdString((dir.path() / "g.ini").string()), QSettings::IniFormat);
  store.setValue("Int", "42");
  store.setValue("BadInt", "4x");
  // Well-formed, but above the int32_t maximum of 2147483647, so it must be refused and not cut
  // down to fit.
  store.setValue("HugeInt", "99999999999");
  store.setValue("Flag", "0");
  store.setValue("FlagWord", "true");
  store.setValue("BadFlag", "maybe");
  store.setValue("Text", "hello");
  int32_t i = 7, bad = 7, huge = 7, missing = 7;
  // The start values differ from what a wrong reader would leave: flag and word must both change,
  // while badFlag must stay true and not fall back to false.
  bool flag = true, word = false, badFlag = true;
  std::string text, missingText = "x";
  ReadGuarded(store, "Int", i);
  ReadGuarded(store, "BadInt", bad);
  ReadGuarded(store, "HugeInt", huge);
  ReadGuarded(store, "NoSuchInt", missing);
  ReadGuarded(store, "Flag", flag);
  ReadGuarded(store, "FlagWord", word);
  ReadGuarded(store, "BadFlag", badFlag);
  ReadGuarded(store, "Text", text);
  ReadGuarded(store, "NoSuchText", missingText);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(bad, 7);
  EXPECT_EQ(huge, 7);
  EXPECT_EQ(missing, 7);
  EXPECT_FALSE(flag);
  EXPECT_TRUE(word);
  EXPECT_TRUE(badFlag);
  EXPECT_EQ(text, "hello");
  // A missing text becomes empty, unlike a missing number, which keeps the value the field had.
  EXPECT_EQ(missingText, "");
  // The leading backslash is dropped and the others become slashes, the separator of QSettings
  // groups. An empty user falls back to DefaultUser.
  EXPECT_EQ(SettingsGroup("\\Users\\Ann", "m-Vrp", "Setting").toStdString(), "Users/Ann/m-Vrp/Setting");
  EXPECT_EQ(SettingsGroup("", "m-Vrp", "Setting").toStdString(), "DefaultUser/m-Vrp/Setting");
}

// Reads the whole file unchanged, white space and line ends included; a file that cannot be opened
// gives an empty string.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(QtSettings, WritesKilledPartWayLeaveNoTemporaryFileBehind) {
  struct TCase {
    const char* Name;
    bool IsLeftover;
  };
  // What a writer killed inside a write leaves: the file's name, a dot and
  // six letters or digits.
  const TCase cases[] = {
      {"Molvo.ini.Ab12Cd", true},  {"Molvo.ini.x9Y8z7", true},   {"Molvo.ini.backup.1", false},
      {"Molvo.ini.Ab1-Cd", false}, {"Molvo.ini.Ab12C", false},   {"Other.ini.Ab12Cd", false},
      {"Molvo.ini", false},        {"Molvo.ini.Ab12Cd7", false},
  };
  // The same files are tried twice. While another writer holds the lock, a file that looks like a
  // leftover may be the one it is writing, so nothing may be removed.
  for (const bool writerAlive : {false, true}) {
    SCOPED_TRACE(writerAlive ? "while another writer holds the lock" : "the writers are gone");
    testing_support::TTempDir dir;
    const std::filesystem::path file = dir.path() / "Molvo.ini";
    for (const TCase& c : cases) std::ofstream(dir.path() / c.Name) << "[x]\nA=1\n";
    // A link by a leftover's name is not the settings' own: it and its target stay.
    std::ofstream(dir.path() / "victim") << "not yours";
    // The name fits the leftover pattern, so only the check for a link can save it. The relative
    // target leads to "victim" in the same folder.
    std::filesystem::create_symlink("victim", dir.path() / "Molvo.ini.Zz9Zz9");
    std::unique_ptr<QLockFile> writer;
    if (writerAlive) {
      // QSettings itself locks an INI file through this ".lock" name when it writes, so holding it
      // stands in for a second program in the middle of a write.
      writer = std::make_unique<QLockFile>(QString::fromStdString(file.string()) + QStringLiteral(".lock"));
      ASSERT_TRUE(writer->tryLock(0));
    }
    if (writerAlive) {
      // The sweep is called directly here, because a write through QSettings would need the very
      // lock held above.
      RemoveSettingsLeftovers(QString::fromStdString(file.string()));
    } else {
      QSettings store(QString::fromStdString(file.string()), QSettings::IniFormat);
      store.setValue("Key", 5);
      // RemoveSettingsLeftovers is not called in this branch, so the ordinary path of a checked
      // write has to do the sweep.
      ASSERT_NO_THROW(CheckWritten(store));
    }
    for (const TCase& c : cases) {
      // symlink_status looks at the directory entry itself and reports a missing one without
      // throwing.
      const bool removed = !std::filesystem::exists(std::filesystem::symlink_status(dir.path() / c.Name));
      EXPECT_EQ(removed, c.IsLeftover && !writerAlive) << c.Name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "Molvo.ini.Zz9Zz9"));
    EXPECT_EQ(ReadText(dir.path() / "victim"), "not yours");
  }
}

TEST(QtSettings, AFileOfRandomBytesIsWrittenOverWithoutAFalseAlarm) {
  testing_support::TTempDir dir;
  const std::filesystem::path file = dir.path() / "Molvo.ini";
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (char& c : garbage) c = static_cast<char>(random() & 0xFF);
  struct TCase {
    const char* Name;
    bool SizeLimited;  // the write fails: the new file cannot be written whole
    bool Written;
  };
  // (A failed write over such a file is not tried here: the process keeps
  // the store's contents cached, so a second store of the file sees the first's.)
  const TCase cases[] = {{"written", false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage;
    QSettings store(QString::fromStdString(file.string()), QSettings::IniFormat);
    (void)store.allKeys();
    // status() reports the first error met, so this FormatError from loading remains after a good
    // write. CheckWritten must not take it for a failed write.
    ASSERT_EQ(store.status(), QSettings::FormatError) << "the fixture is no settings file";
    store.setValue("Group/Key", QString(2000, QLatin1Char('v')));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    if (c.SizeLimited) {
      IgnoreFileSizeSignal();
      rlimit limit = saved;
      limit.rlim_cur = 1024;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    bool told = false;
    try {
      CheckWritten(store);
    } catch (const std::exception& e) {
      told = true;
      EXPECT_STREQ(e.what(), "The settings file cannot be written.");
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(told, !c.Written);
    const QSettings back(QString::fromStdString(file.string()), QSettings::IniFormat);
    EXPECT_EQ(back.value("Group/Key").toString().size(), c.Written ? 2000 : 0);
  }
}

struct TFakeShared {
  bool busy = false;
  // Returns the state before the call, the same sense as the bracket's Begin: false means the
  // caller now holds it, true means it was already taken.
  bool BeginBusy() { return std::exchange(busy, true); }
  void EndBusy() { busy = false; }
};

TEST(BusyBracket, ForcedCloseEndsTheCommandsDialogAndClosesWhenLetGo) {
  App();
  TBusyBracket bracket;
  QObject context;
  int closes = 0;
  bool dialogWasOpen = false;
  ASSERT_FALSE(bracket.Begin());
  EXPECT_TRUE(bracket.Begin());  // a second command does not run
  // The command shows a modal dialog; a forced close comes while it is open.
  QDialog dialog;
  // The timer can fire only once an event loop runs, which here is the one inside dialog.exec(),
  // so the close arrives while the dialog is open.
  QTimer::singleShot(0, [&] {
    dialogWasOpen = dialog.isVisible();
    bracket.CloseWhenIdle(&context, [&] { ++closes; });
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);  // ended by the close
  EXPECT_TRUE(dialogWasOpen);
  // Gives a close that was queued too early the chance to run; without this, the count of 0 below
  // would prove nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(closes, 0);  // the command still holds the bracket
  EXPECT_TRUE(bracket.CloseWaiting());
  bracket.End();
  EXPECT_FALSE(bracket.Held());
  // The count is read only after pending events have run, so the close may be delivered through
  // the event loop and need not happen inside End.
  QCoreApplication::processEvents();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(bracket.CloseWaiting());

  // The bracket can be used again after the close. Given a shared flag, Begin takes that too, and
  // End needs the same object to let it go.
  TFakeShared shared;
  EXPECT_FALSE(bracket.Begin(&shared));
  EXPECT_TRUE(shared.busy);
  EXPECT_TRUE(bracket.Begin(&shared));
  bracket.End(&shared);
  EXPECT_FALSE(shared.busy);
}

TEST(QtHost, TheInjectedClockAndBoxesAnswer) {
  App();
  uint32_t now = 5;
  std::vector<std::string> seen;
  // Each call moves the clock on by 10, from 5 to 15 and then 25, so the host must ask it exactly
  // once per TickCount and must not cache the answer. The box handler replies IDNO, which
  // MessageBox has to pass back.
  TQtHost<> host([&] { return now += 10; },
                 [&](const std::string& text, const std::string& caption, unsigned) {
                   seen.push_back(caption + "|" + text);
                   return static_cast<int>(IDNO);
                 },
                 "VEX8 Emulator");
  EXPECT_EQ(host.TickCount(), 15u);
  EXPECT_EQ(host.TickCount(), 25u);
  EXPECT_EQ(host.MessageBox("Sure?", "Ask", MB_YESNO), IDNO);
  // No caption is given here, so the host uses the title it was built with.
  host.ShowException("Broken");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "Ask|Sure?");
  EXPECT_EQ(seen[1], "VEX8 Emulator|Broken");
  const uint32_t a = SteadyTickCount();
  EXPECT_GE(SteadyTickCount() - a, 0u);
}

}  // namespace

namespace {

// The drawing operators of a PDF's pages, their streams inflated.
std::string PageOperators(const std::string& pdf) {
  std::string all;
  for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
    // The search text also matches the tail of "endstream\n", which opens no stream and is
    // skipped.
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
    const size_t begin = at + 7;
    const size_t end = pdf.find("endstream", begin);
    if (end == std::string::npos) break;
    // qUncompress expects the unpacked length as four big-endian bytes before the zlib data, and a
    // PDF stream has no such prefix. The figure given is 4 MiB, stored as 00 40 00 00.
    QByteArray packed(4, '\0');
    const quint32 room = 1u << 22;
    packed[0] = char(room >> 24), packed[1] = char(room >> 16), packed[2] = char(room >> 8), packed[3] = char(room);
    packed.append(pdf.data() + begin, static_cast<qsizetype>(end - begin));
    // A stream that is not valid zlib data inflates to nothing and so adds nothing to the result.
    all += qUncompress(packed).toStdString();
  }
  return all;
}

}  // namespace

// A printer pointed at a file keeps what it was set to: a grey-scale printer
// writes grey, a colour one colour; the file gets the pages whole and the
// printer its file name back.
TEST(PrintFile, ThePrinterKeepsItsColourModeAndTheFileGetsThePages) {
  App();
  testing_support::TTempDir dir;
  struct TCase {
    QPrinter::ColorMode Mode;
    bool Colour;
  };
  for (const TCase c : {TCase{QPrinter::Color, true}, TCase{QPrinter::GrayScale, false}}) {
    SCOPED_TRACE(c.Colour ? "colour" : "grey");
    const QString name = QString::fromStdString((dir.path() / (c.Colour ? "colour.pdf" : "grey.pdf")).string());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(name);
    printer.setColorMode(c.Mode);
    TPrintout printout(printer);
    ASSERT_TRUE(printout.ToFile());
    QPainter painter;
    ASSERT_TRUE(painter.begin(&printout.Device()));
    // The red part differs from green and blue, so a colour page must show unequal numbers, while
    // a grey page has to reduce them to one level.
    painter.fillRect(QRect(100, 100, 400, 300), QColor(200, 30, 30));
    // painter.end() runs before Finish, as it is its argument, so the page is complete and its
    // success is known when the file is finished.
    ASSERT_TRUE(printout.Finish(painter.end())) << printout.Failure();
    EXPECT_EQ(printer.outputFileName(), name);
    std::ifstream in(name.toStdString(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    const std::string operators = PageOperators(pdf);
    ASSERT_FALSE(operators.empty());
    // Fill colours are "r g b scn": grey has three equal parts.
    bool filled = false, coloured = false;
    std::istringstream lines(operators);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
      if (w.size() < 4 || w.back() != "scn") continue;
      const auto n = w.size();
      filled = true;
      // Compares the three numbers before "scn". About 0.78 0.12 0.12 counts as coloured, 0 0 0
      // does not; one coloured fill is enough to settle the page.
      coloured = coloured || w[n - 4] != w[n - 3] || w[n - 3] != w[n - 2];
    }
    // Without this check a page on which no fill was found would pass as grey.
    EXPECT_TRUE(filled) << operators;
    EXPECT_EQ(coloured, c.Colour) << operators;
  }
}
