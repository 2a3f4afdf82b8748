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
  } catch (const TracedError& e) {
    EXPECT_STREQ(e.what(), "TOuter.Save\r\nTInner.Write\r\ndisk full");
  }
}
