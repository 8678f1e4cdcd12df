// The DIN/ISO import on the programs the NC writer writes (the goldens of
// tests/fixtures/nc, dialects 0 and 58, and the arc job of dialect 0 with
// its full circles): every point and every arc end and centre read lies on
// gcode-toolpath's motions of the same file, in their order, within 0.001 mm.
#include "exchange/din_iso_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "program/milling_session.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace din_iso_programs_test {

namespace {

namespace fs = std::filesystem;

constexpr double kNear = 0.001;

struct TProgramCase {
  const char* file;  // under tests/fixtures/nc
  int tools;         // tool headers the import writes
};

TEST(DinIsoPrograms, WrittenProgramsComeBackOnGcodeToolpathsMotions) {
  const std::vector<TProgramCase> cases = {
      {"dialect_0.nc", 2}, {"dialect_58.nc", 2}, {"dialects/dialect_00_arcs_nostart.nc", 1}};
  for (const TProgramCase& c : cases) {
    SCOPED_TRACE(c.file);
    uitest::TScreen screen;
    const fs::path program = fs::path(TORV_FIXTURES_DIR) / "nc" / c.file;
    fs::copy_file(program, screen.Dir() / "PROG.NC");
    ReadDinIsoProgram("PROG.NC", "OUT.TMP", kDinIsoNoForm | kDinIsoNoZShift);
    ASSERT_EQ(LastDinIsoRead.stop, kDinIsoRunning);
    const std::vector<TVectorRecord> records = viewtest::ReadRecordFile(kDinIsoWorkFile);
    const std::vector<millingrun::TToolMove> moves = millingrun::ReadToolMoves(program);
    ASSERT_GT(moves.size(), 10u);

    size_t next = 0, points = 0, arcs = 0;
    int headers = 0;
    double px = 0, py = 0, pz = 0;
    auto find = [&](auto&& matches) {
      for (size_t m = next; m < moves.size(); ++m) {
        if (matches(moves[m])) {
          next = m + 1;
          return true;
        }
      }
      return false;
    };
    for (const TVectorRecord& r : records) {
      if (r.type == 27 || r.type == 12) {
        px = r.x, py = r.y, pz = r.z;
        EXPECT_TRUE(find([&](const millingrun::TToolMove& m) {
          return std::fabs(m.x - px) <= kNear && std::fabs(m.y - py) <= kNear && std::fabs(-m.z - pz) <= kNear;
        })) << "point " << points << " at " << px << " " << py << " " << pz;
        ++points;
      } else if (r.type == 13) {
        const double cx = px - r.x * std::cos(double(r.y)), cy = py - r.x * std::sin(double(r.y));
        const double ex = cx + r.x * std::cos(double(r.y) + r.z), ey = cy + r.x * std::sin(double(r.y) + r.z);
        EXPECT_TRUE(find([&](const millingrun::TToolMove& m) {
          return m.arc && (m.motion == (r.z < 0 ? "G2" : "G3")) && std::fabs(m.x - ex) <= kNear &&
                 std::fabs(m.y - ey) <= kNear && std::fabs(m.cx - cx) <= kNear && std::fabs(m.cy - cy) <= kNear &&
                 std::fabs(-m.z - pz) <= kNear;
        })) << "arc " << arcs << " to " << ex << " " << ey << " about " << cx << " " << cy;
        px = ex, py = ey;
        ++arcs;
      } else if (r.type == 1) {
        ++headers;
      }
    }
    EXPECT_GT(points, 10u);
    EXPECT_GE(arcs, 2u);
    EXPECT_EQ(headers, c.tools);
  }
}

}  // namespace

}  // namespace din_iso_programs_test
