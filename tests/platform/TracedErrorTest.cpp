/*
 * Checks that rethrowing from nested catch blocks builds one message with the outermost trace
 * first, and that chosen exception types survive this while others become ETracedError.
 */
#include <gtest/gtest.h>

#include "platform/TracedError.h"

using namespace platform;

TEST(TracedError, EachLevelPutsItsTraceInFront) {
  auto inner = [] {
    try {
      throw std::runtime_error("disk full");
    } catch (...) {
      // Called inside the handler, where the current exception is still available. The text grows
      // from "disk full" to "TInner.Write\r\ndisk full", and the outer handler then puts its own
      // line before that.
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
struct EFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct EListError : std::runtime_error {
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
      RethrowWithTraceKeeping<EFileError, EListError>("TDoc.Load");
    }
  };
  EXPECT_THROW(traced([] { throw EFileError("bad header"); }), EFileError);
  EXPECT_THROW(traced([] { throw EListError("full"); }), EListError);
  EXPECT_THROW(traced([] { throw std::logic_error("other"); }), ETracedError);
  // A thrown int carries no text and is no std::exception, yet it must still arrive as
  // ETracedError.
  EXPECT_THROW(traced([] { throw 7; }), ETracedError);
  try {
    traced([] { throw EListError("full"); });
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "TDoc.Load\r\nfull");
  }
}
