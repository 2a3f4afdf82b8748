// The pending state-machine file on its own, against a library of its own:
// prepared, refused for a conflicting embedded file without losing what was
// prepared, and freed without touching what the library shares.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/circuit/database/AuxTestKit.h"
#include "tests/common/TestPaths.h"
#include "circuit/database/PendingFSMFile.h"

namespace {

using namespace zelk;
using namespace auxtest;
namespace fs = std::filesystem;

TEST(PendingFSMFile, PreparedConflictingAndFreed) {
  testing_support::TTempDir dir;
  const fs::path path = dir.path() / "Ctrl.fsm";
  WriteBytes(path, FsmImage(3, 4, 5));
  TStateMachineLibrary library;
  std::vector<TFSMConflict> conflicts;
  const auto note = [&](const TFSMConflict& c) { conflicts.push_back(c); };

  TPendingFSMFile pending;
  ASSERT_EQ(pending.Prepare(path.string(), library, note), TFSMFileCode::Ready);
  ASSERT_NE(pending.Interpreter(), nullptr);
  EXPECT_EQ(pending.Interpreter()->InputCount, 4);
  const std::shared_ptr<std::vector<uint8_t>> prepared = pending.Record().Contents;
  ASSERT_NE(prepared, nullptr);
  EXPECT_TRUE(conflicts.empty());

  // An embedded file of that name (any case) with another size: told, and
  // the file prepared before stays pending.
  auto embedded = std::make_unique<TFSMstream>(pending.Record());
  embedded->Name = "CTRL";
  embedded->Size += 1;
  library.Store(std::move(embedded));
  EXPECT_EQ(pending.Prepare(path.string(), library, note), TFSMFileCode::Conflict);
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_FALSE(conflicts[0].Pasting);
  EXPECT_EQ(conflicts[0].Name, path.string());
  EXPECT_EQ(conflicts[0].NewSize, static_cast<int32_t>(fs::file_size(path)));
  EXPECT_EQ(conflicts[0].OldSize, conflicts[0].NewSize + 1);
  EXPECT_EQ(pending.Record().Contents, prepared);
  EXPECT_NE(pending.Interpreter(), nullptr);
  // Without anyone to tell, a conflict is refused all the same.
  EXPECT_EQ(pending.Prepare(path.string(), library, nullptr), TFSMFileCode::Conflict);

  // An embedded file of the same date and size is the same file: its
  // contents and count are shared, and freeing the pending file leaves them
  // to the library.
  TStateMachineLibrary same;
  auto entry = std::make_unique<TFSMstream>(pending.Record());
  entry->RefCount = 2;
  entry->Contents = std::make_shared<std::vector<uint8_t>>(*prepared);
  const std::weak_ptr<std::vector<uint8_t>> sharedContents = entry->Contents;
  same.Store(std::move(entry));
  ASSERT_EQ(pending.Prepare(path.string(), same, note), TFSMFileCode::Ready);
  EXPECT_EQ(pending.Record().Contents, sharedContents.lock());
  EXPECT_EQ(pending.Record().RefCount, 2);
  EXPECT_EQ(conflicts.size(), 1u);

  pending.Free();
  EXPECT_EQ(pending.Interpreter(), nullptr);
  EXPECT_EQ(pending.Record().Contents, nullptr);
  EXPECT_EQ(pending.Record().Name, "");
  ASSERT_FALSE(sharedContents.expired());
  EXPECT_EQ(*same.Lookup("ctrl")->Contents, FsmImage(3, 4, 5));
}

}  // namespace
