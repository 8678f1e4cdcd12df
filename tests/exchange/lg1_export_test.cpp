// The ".LG1" export of a job or drawing: what other programs and the
// plain-file loader read back.
#include "paths/path_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/record_bytes.h"
#include "tests/exchange/vector_file_fixture.h"
#include "tests/ui/ui_screen.h"

namespace lg1_export_test {

namespace {

namespace fs = std::filesystem;
using torvtest::Rec;
using torvtest::Records;

class Lg1Export : public exchangetest::VectorFileTest {
 protected:
  // The export answered by the save dialog with the name TEIL in "out\";
  // the records of the one file written.
  std::vector<TVectorRecord> Export(const std::string& source) {
    fs::create_directories(screen_.Dir() / "out");
    WriteParamNameBlock(kExportFolderParamBlock, plat::DosPathOf((screen_.Dir() / "out").string()) + "\\");
    uitest::Script(screen_, "text TEIL\nkey Enter\n");
    ExportPathsAsVectorFile(source);
    std::string written;
    for (const auto& e : fs::directory_iterator(screen_.Dir() / "out")) written = e.path().filename().string();
    if (written.empty()) return {};
    return torvtest::RecordsOfFileBytes(Text("out/" + written));
  }
};

// A circle in record form (20, 21) and an arc about its centre (19) reach
// the file as the points they are drawn along: the plain-file loader and
// other programs know starts and line points, and would drop or misread
// the curve records.
TEST_F(Lg1Export, ArcsAndCirclesAreWrittenAsThePointsAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  Put("JOB.TMP", Records({Rec(11, 30, 20, 0), Rec(20, 10, 10, -1), Rec(21, 0, 360, 0), Rec(10, 30, 20),
                          Rec(11, 50, 0, 0), Rec(19, 55, 0, 1), Rec(10, 60, 0)}));
  const std::vector<TVectorRecord> out = Export("JOB.TMP");
  ASSERT_FALSE(out.empty());
  struct TCircle {
    float cx, cy, r;
  };
  const TCircle circles[] = {{20, 20, 10}, {55, 0, 5}};
  int contour = -1;
  std::vector<int> points(2, 0);
  for (const TVectorRecord& r : out) {
    ASSERT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint) << "type " << int(r.type);
    if (r.type == kRecContourStart) ++contour;
    ASSERT_GE(contour, 0);
    ASSERT_LT(contour, 2);
    const TCircle& c = circles[contour];
    EXPECT_NEAR(std::hypot(double(r.x) - c.cx, double(r.y) - c.cy), c.r, 0.01) << "contour " << contour;
    ++points[size_t(contour)];
  }
  EXPECT_GT(points[0], 16) << "the whole circle, not a chord";
  EXPECT_GT(points[1], 8) << "the half circle, not a chord";
  // The half circle turns counter-clockwise: through the bottom.
  bool below = false;
  for (const TVectorRecord& r : out) below = below || (r.x > 54 && r.x < 56 && r.y < -4.9f);
  EXPECT_TRUE(below);
}

}  // namespace

}  // namespace lg1_export_test
