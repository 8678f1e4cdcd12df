// Arrays and mirrors through the real "Ändern" page, headless: a 10 mm
// square drawn with typed points and marked, "Reihe" with count 3, dx 30,
// dy 0 must leave three squares 30 mm apart in the layer; a square mirrored
// about a typed line, answered "no" (keep the original), must leave the
// original and its mirror image, which an outside reader (python3 with
// shapely) finds congruent and turning the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/contour_checker.h"
#include "support/program_runner.h"

namespace selection_array_run_test {

namespace {

using namespace torvtest;
using script::Key;
using script::SideLine;
using script::Typed;

const std::string kSelectAll = Click(64, 8) + Click(100, 44);  // "Markieren > Alles markieren"
const std::string kChangeMenu = Click(254, 8);                  // "Ändern"
// Lines of the "Ändern" dropdown (17 pixels from y 27).
std::string ChangeLine(int k) { return kChangeMenu + Click(300, 27 + 17 * (k - 1)); }
constexpr int kMirrorLine = 6, kRowLine = 7;
constexpr int kRectangleDxDy = 23;  // of the "Zeichnen" page

// The square (0, 0) .. (10, 10) drawn by its corner and dx dy typed, then
// everything marked.
std::string DrawSquare() {
  std::string s = Click(115, 8) + Key("Esc");  // "Zeichnen": its page stays as the side menu
  s += SideLine(kRectangleDxDy) + Typed("0 0") + Typed("10 10");
  return s + kSelectAll;
}

std::vector<std::vector<TFileRecord>> SplitContours(const std::vector<TFileRecord>& records) {
  std::vector<std::vector<TFileRecord>> out;
  for (const TFileRecord& r : records) {
    if (r.type != 10 && r.type != 11) continue;
    if (r.type == 11 || out.empty()) out.emplace_back();
    out.back().push_back(r);
  }
  return out;
}

// The records of one contour as a file of 13-byte records.
void WriteContour(const fs::path& file, const std::vector<TFileRecord>& contour) {
  std::string bytes;
  for (const TFileRecord& r : contour) {
    char record[13];
    record[0] = char(r.type);
    std::memcpy(record + 1, &r.x, 4);
    std::memcpy(record + 5, &r.y, 4);
    std::memcpy(record + 9, &r.z, 4);
    bytes.append(record, sizeof record);
  }
  WriteFile(file, bytes);
}

using TContours = std::vector<std::vector<TFileRecord>>;

// A session in the shipped files that draws the square, changes it by the
// script change and closes; contours: those of layer 15 after it.
void RunSquareSession(const TempFolder& home, const std::string& change, TContours& contours) {
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, StartScript() + "wait 10\n" + DrawSquare() + change + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  contours = SplitContours(ParseRecords(ReadFile(home.Path() / "Layer15.TMP"), 0, SIZE_MAX));
}

TEST(SelectionArrayRun, ARowOfThreeLeavesThreeSquares30mmApart) {
  TempFolder home;
  TContours contours;
  ASSERT_NO_FATAL_FAILURE(RunSquareSession(home, ChangeLine(kRowLine) + Typed("3") + Typed("30") + Typed("0"), contours));
  ASSERT_EQ(contours.size(), 3u) << ReadFile(home.Path() / "MENUREC.TXT");
  // Each copy is the square moved by 30 k: the same points in the same order.
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_EQ(contours[k].size(), contours[0].size());
    for (size_t i = 0; i < contours[k].size(); ++i) {
      EXPECT_NEAR(contours[k][i].x, contours[0][i].x + 30.0 * double(k), 1e-4);
      EXPECT_NEAR(contours[k][i].y, contours[0][i].y, 1e-4);
    }
  }
  // The first is the square itself.
  for (const TFileRecord& r : contours[0]) {
    EXPECT_TRUE(r.x == 0 || r.x == 10) << r.x;
    EXPECT_TRUE(r.y == 0 || r.y == 10) << r.y;
  }
}

TEST(SelectionArrayRun, AMirrorAboutATypedLineKeepsTheOriginal) {
  TempFolder home;
  // "Spiegeln" opens the mirror popup 32 pixels above the mouse; its seventh
  // entry mirrors about a line: (20, 0) to (20, 10) typed, "n" keeps the original.
  // The original stays in the layer; the mirror image, still selected at
  // the end, follows it there when the program ends.
  TContours contours;
  ASSERT_NO_FATAL_FAILURE(RunSquareSession(
      home, ChangeLine(kMirrorLine) + Click(370, 243) + Typed("20 0") + Typed("20 10") + Key("n"), contours));
  ASSERT_EQ(contours.size(), 2u) << ReadFile(home.Path() / "MENUREC.TXT");
  for (const TFileRecord& r : contours[0]) EXPECT_TRUE((r.x == 0 || r.x == 10) && (r.y == 0 || r.y == 10));
  for (const TFileRecord& r : contours[1]) EXPECT_TRUE(std::fabs(r.x - 30) < 1e-4 || std::fabs(r.x - 40) < 1e-4);
  WriteContour(home.Path() / "original.tmp", contours[0]);
  WriteContour(home.Path() / "mirrored.tmp", contours[1]);
  const TContourCheck check = RunPythonScript(
      (fs::path(TORV_SOURCE_DIR) / "tests/support/check_congruent.py").string(),
      {(home.Path() / "original.tmp").string(), (home.Path() / "mirrored.tmp").string(), "--mirror-line", "20", "0",
       "20", "10"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

}  // namespace

}  // namespace selection_array_run_test
