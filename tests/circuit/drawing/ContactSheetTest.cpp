// The contact sheet of all kinds against its golden pictures.

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "tests/circuit/drawing/DrawingTestKit.h"
#include "tests/common/TestPaths.h"

namespace drawtest {
namespace {

// Both test parameters go into the name, so pitch 5 with orientation 2 gives
// contact-sheet-p5-o2.png.
std::filesystem::path GoldenPath(int pitch, int orientation) {
  return testing_support::DataDir() / "drawing" /
         ("contact-sheet-p" + std::to_string(pitch) + "-o" + std::to_string(orientation) + ".png");
}

class ContactSheetTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

// One sheet per pitch and orientation keeps each picture small enough to
// look at.
TEST_P(ContactSheetTest, MatchesGoldenImage) {
  const auto [pitch, orientation] = GetParam();
  // The parameter is an orientation number but the renderer takes a bit mask: orientation 2
  // becomes 1 << 2 = 4, which selects that turn alone.
  const QImage sheet = RenderContactSheet(pitch, 1 << orientation);
  const auto path = GoldenPath(pitch, orientation);
  // Only the presence of the variable counts, not its value. A writing run ends as skipped, so it
  // can't be mistaken for a passed comparison.
  if (std::getenv("SUITE_UPDATE_GOLDEN")) {
    ASSERT_TRUE(sheet.save(QString::fromStdString(path.string()), "PNG"));
    GTEST_SKIP() << "golden image written: " << path;
  }
  QImage golden(QString::fromStdString(path.string()));
  ASSERT_FALSE(golden.isNull()) << "missing golden image " << path << " (run with SUITE_UPDATE_GOLDEN=1)";
  // CountDifferentPixels reads scan lines as 32-bit pixels, and a loaded PNG may have another
  // format.
  golden = golden.convertToFormat(QImage::Format_RGB32);
  // Sizes must match first, since CountDifferentPixels returns -1 for unequal ones.
  ASSERT_EQ(golden.size(), sheet.size());
  const int different = CountDifferentPixels(golden, sheet);
  if (different != 0) {
    const auto actual = std::filesystem::temp_directory_path() / path.filename();
    sheet.save(QString::fromStdString(actual.string()), "PNG");
    FAIL() << different << " pixels differ from " << path << "; the new picture is " << actual;
  }
}

// Two pitches times four orientations make eight tests, with names such as Pitch10Orientation3.
INSTANTIATE_TEST_SUITE_P(Pitches, ContactSheetTest,
                         ::testing::Combine(::testing::Values(5, 10), ::testing::Range(0, 4)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return "Pitch" + std::to_string(std::get<0>(info.param)) + "Orientation" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace drawtest
