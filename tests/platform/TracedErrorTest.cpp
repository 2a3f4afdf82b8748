#include <gtest/gtest.h>

#include "TracedError.h"

using namespace platform;

TEST(TracedError, EachLevelPutsItsTraceInFront) {
  auto inner = [] {
    try {
      throw std::runtime_error("disk full");
    } catch (...) {
      RethrowWithTrace("TInner.Write");
    }
  };
  try {
    try {
      inner();
    } catch (...) {
      RethrowWithTrace("TOuter.Save");
    }
    FAIL() << "no exception";
  } catch (const ETracedError& e) {
    EXPECT_STREQ(e.what(), "TOuter.Save\r\nTInner.Write\r\ndisk full");
  }
}

namespace {
struct FileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct ListError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace

// Callers tell the kept kinds apart after the trace went in front; every
// other failure still arrives as a ETracedError.
TEST(TracedError, KeepingRaisesTheKeptTypesAgain) {
  auto traced = [](auto raise) {
    try {
      raise();
    } catch (...) {
      RethrowWithTraceKeeping<FileError, ListError>("TDoc.Load");
    }
  };
  EXPECT_THROW(traced([] { throw FileError("bad header"); }), FileError);
  EXPECT_THROW(traced([] { throw ListError("full"); }), ListError);
  EXPECT_THROW(traced([] { throw std::logic_error("other"); }), ETracedError);
  EXPECT_THROW(traced([] { throw 7; }), ETracedError);
  try {
    traced([] { throw ListError("full"); });
  } catch (const ListError& e) {
    EXPECT_STREQ(e.what(), "TDoc.Load\r\nfull");
  }
}
