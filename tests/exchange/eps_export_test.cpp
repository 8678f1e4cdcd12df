// The EPS export: the whole file of a closed square, the path ends of both
// flavours, a lone contour start, line widths, paths split after 1000
// segments, the clamps, arcs written as curves in either form, ghostscript
// rendering the file inside its header's box, an empty source, a full disk,
// a source read that fails or comes short, a stop by Esc and the options
// form.
#include "exchange/eps_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_copy.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "model/curve_conversions.h"
#include "model/drawing_file.h"
#include "model/record_files.h"
#include "paths/vector_cleanup.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/eps_boxes.h"
#include "support/param_image.h"
#include "support/read_stops.h"
#include "tests/ui/ui_screen.h"
#include "ui/common_dialogs.h"
#include "tests/view/view_screen.h"

namespace eps_export_test {

namespace {

namespace fs = std::filesystem;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

std::string CheckScript() { return (fs::path(TORV_SOURCE_DIR) / "tests/exchange/eps_check.py").string(); }

std::vector<TVectorRecord> Square(bool closed) {
  return {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(10, 0, 10), Rec(10, 0, closed ? 0.0f : 0.5f)};
}

constexpr const char* kHeaderBeforeBox =
    "%!PS-Adobe-2.0\r\n"
    "%%Creator: Adobe Illustrator compatible\r\n"
    "%%Title:         Mar-vek  EPS-Export aus LG1\r\n"
    "%%BoundingBox:   ";

// The lines after "%%EndSetup".
std::vector<std::string> Body(const std::string& text) {
  std::vector<std::string> lines;
  const size_t at = text.find("%%EndSetup\r\n");
  if (at == std::string::npos) return lines;
  std::istringstream in(text.substr(at + 12));
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "CR LF ends every line";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The fixed conversion of a length in mm as points (mm times the points of
// a mm, one rounding): clamped to the format's range, 3 decimals, a value
// that rounds to zero "0.000".
std::string FixedPointsText(double millimetres) {
  double points = std::clamp(millimetres * kEpsPointsPerMm, -32768.0, 32767.0);
  if (std::fabs(points) < 0.0005) points = 0.0;
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, points, std::chars_format::fixed, 3).ptr);
}

class EpsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    paramImage_.Install();
    CurrentLayer = 0;
  }
  void TearDown() override {
    ErrorCode = 0;
    plat::gDiskBytesLeft = -1;
    plat::gReadBytesLeft = -1;
    plat::gReadLimitErrno = EIO;
    EpsWholeSourceBytesMax = kEpsWholeSourceBytesMaxAtStart;
    paramImage_.Restore();
  }
  std::string Text(const std::string& name) const { return screen_.ReadFile(name); }
  uint8_t* Block0() { return reinterpret_cast<uint8_t*>(&paramImage_.Image()) + GetParamBlockOffset(0); }
  void SetSettings(int form, int flavour, float tolerance) {
    Block0()[kEpsFormOffset] = uint8_t(form);
    Block0()[kEpsFlavourOffset] = uint8_t(flavour);
    std::memcpy(Block0() + kEpsToleranceOffset, &tolerance, 4);
  }
  std::vector<std::string> Boxes() const { return uitest::TranscriptBoxes(Text("transcript.txt")); }
  // The records written to "JOB.TMP" and exported over an old "OUT.EPS" to a
  // disk with bytesLeft free: the export fails, the old file stays whole
  // and one box names it.
  void ExpectAFullDiskKeepsTheOldFile(const std::vector<TVectorRecord>& records, int64_t bytesLeft) {
    WriteRecordFile("JOB.TMP", records);
    std::ofstream(screen_.Dir() / "OUT.EPS") << "old picture";
    plat::gDiskBytesLeft = bytesLeft;
    EXPECT_FALSE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(Text("OUT.EPS"), "old picture");
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("OUT.EPS"), std::string::npos) << boxes[0];
  }

  uitest::TScreen screen_;
  torvtest::TZeroedParamImage paramImage_;
};

// The closed 10 mm square in the Corel8 flavour: the whole file.
TEST_F(EpsExport, AClosedSquareInCorel8IsTheWholeFile) {
  WriteRecordFile("JOB.TMP", Square(true));
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
  EXPECT_EQ(Text("OUT.EPS"), std::string(kHeaderBeforeBox) +
                                 "0.000 0.000 28.346 28.346\r\n"
                                 "%%CreationDate:  0\r\n"
                                 "%%DocumentFonts: 0\r\n"
                                 "%%ColorUsage:    0\r\n"
                                 "%%TileBox:       0.000 0.000 28.346 28.346\r\n"
                                 "%%EndComments\r\n"
                                 "%%BeginProcSets:\r\n"
                                 "/Adobe_Streamline_1.0\r\n"
                                 "end\r\n"
                                 "%%EndProcSet\r\n"
                                 "%%EndProlog\r\n"
                                 "%%BeginSetup\r\n"
                                 "%%EndSetup\r\n"
                                 "u\r\n"
                                 "0.000 0.000 0.000 1.000 K\r\n"
                                 "0.215 w\r\n"
                                 "0.000 0.000 m\r\n"
                                 "28.346 0.000 L\r\n"
                                 "28.346 28.346 L\r\n"
                                 "0.000 28.346 L\r\n"
                                 "0.000 0.000 L\r\n"
                                 "b\r\n"
                                 "U\r\n"
                                 "%%Trailer\r\n"
                                 "_E end\r\n");
}

// The path ends by flavour and closure, a lone start, the widths and the
// clamps, each as the lines after the setup.
TEST_F(EpsExport, PathEndsWidthsAndClampsByCase) {
  using Lines = std::vector<std::string>;
  const Lines head = {"u", "0.000 0.000 0.000 1.000 K", "0.215 w"};
  const Lines tail = {"U", "%%Trailer", "_E end"};
  const Lines openSquare = {"0.000 0.000 m", "28.346 0.000 L", "28.346 28.346 L", "0.000 28.346 L", "0.000 1.417 L"};
  const Lines closedSquare = {"0.000 0.000 m", "28.346 0.000 L", "28.346 28.346 L", "0.000 28.346 L", "0.000 0.000 L"};
  auto with = [](Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    const char* name;
    std::vector<TVectorRecord> records;
    int flavour;
    Lines body;
  } cases[] = {
      {"open square, Corel8", Square(false), kEpsCorel8, with(with(head, openSquare), with({"B"}, tail))},
      {"closed square, Corel5", Square(true), kEpsCorel5, with(with(head, closedSquare), with({"s"}, tail))},
      {"open square, Corel5", Square(false), kEpsCorel5, with(with(head, openSquare), with({"S"}, tail))},
      {"another flavour", Square(true), 3, with(with(head, closedSquare), tail)},
      {"a lone contour start", {Rec(11, 5, 5)}, kEpsCorel8, with(head, tail)},
      {"two contours: the first ends when the second draws",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 0, 0), Rec(11, 20, 0), Rec(10, 30, 0)},
       kEpsCorel8,
       with(head, {"0.000 0.000 m", "28.346 0.000 L", "0.000 0.000 L", "b", "56.693 0.000 m", "85.039 0.000 L",
                   "B", "U", "%%Trailer", "_E end"})},
      {"a tool's tip radius 0.5 and 0",
       {Rec(150, 3, 0.5f, 90), Rec(11, 0, 0), Rec(10, 1, 0), Rec(150, 3, 0, 90)},
       kEpsCorel8,
       with(head, {"2.835 w", "0.000 0.000 m", "2.835 0.000 L", "0.215 w", "B", "U", "%%Trailer", "_E end"})},
      {"the clamps",
       {Rec(11, 11559.48f, -11559.83f), Rec(10, -20000, 20000), Rec(10, 11559.4f, 0)},
       kEpsCorel8,
       with(head, {"32767.000 -32768.000 m", "-32768.000 32767.000 L", "32766.804 0.000 L", "B", "U", "%%Trailer",
                   "_E end"})},
      {"a damaged point among line points is left out",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, std::nanf(""), 0), Rec(12, 0, 10, -1), Rec(10, 0, std::nanf(""))},
       kEpsCorel8,
       with(head, {"0.000 0.000 m", "28.346 0.000 L", "0.000 28.346 L", "B", "U", "%%Trailer", "_E end"})},
      {"curves, a 3D start and a 3D point",
       {Rec(27, 0, 0, -1), Rec(14, 1, 0), Rec(15, 2, 1), Rec(16, 2, 2), Rec(12, 0, 2, -3), Rec(13, 1, 0, 3)},
       kEpsCorel8,
       with(head, {"0.000 0.000 m", "2.835 0.000 5.669 2.835 5.669 5.669 c", "0.000 5.669 L", "B", "U", "%%Trailer",
                   "_E end"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRecordFile("JOB.TMP", c.records);
    ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", c.flavour));
    EXPECT_EQ(Body(Text("OUT.EPS")), c.body);
  }
}

// A contour of 2500 points: three paths, each starting at the last point
// of the one before; 1001 segments in the first two.
TEST_F(EpsExport, ALongContourIsSplitIntoPathsThatContinue) {
  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  for (int i = 1; i <= 2500; ++i) records.push_back(Rec(10, float(i % 100), float(i / 100)));
  WriteRecordFile("JOB.TMP", records);
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
  const std::vector<std::string> body = Body(Text("OUT.EPS"));
  std::vector<size_t> starts;
  std::vector<int> segments;
  std::string last;
  for (size_t i = 0; i < body.size(); ++i) {
    const std::string& line = body[i];
    if (line.size() > 2 && line.compare(line.size() - 2, 2, " m") == 0) {
      if (!starts.empty()) {
        EXPECT_EQ(line.substr(0, line.size() - 2), last) << "goes on from the last point";
      }
      starts.push_back(i);
      segments.push_back(0);
    } else if (line.size() > 2 && line.compare(line.size() - 2, 2, " L") == 0) {
      last = line.substr(0, line.size() - 2);
      ++segments.back();
    }
  }
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(segments, (std::vector<int>{1001, 1001, 498}));
  EXPECT_EQ(body[starts[1] - 1], "B") << "a split path ends open";
}

// A drawing larger than the writer's blocks, its points often repeating a
// coordinate of the point before (kept texts), with signed zeros, values
// that round to zero, halves and clamped values: every "x y L" line and
// the header's box as the fixed conversion of the points (3 decimals, a
// value that rounds to zero "0.000").
TEST_F(EpsExport, EveryCoordinateOfALargeDrawingIsItsFixedText) {
  auto expected = [](double millimetres) { return FixedPointsText(millimetres); };
  const float specials[] = {0.0f, -0.0f, -0.0001f, 0.0001f, 0.000176f, -0.000177f, 25.4f / 72.0f * 0.5f, 1e6f, -1e6f};
  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  // Neighbouring floats on either side of a change of the text: a kept
  // text must follow every bit of its coordinate.
  float before = 1000.0f;
  while (expected(before) == expected(std::nextafter(before, 2000.0f))) before = std::nextafter(before, 2000.0f);
  for (const float v : {before, std::nextafter(before, 2000.0f), before}) records.push_back(Rec(10, v, v));
  std::vector<std::string> want;
  for (size_t i = 1; i < records.size(); ++i) want.push_back(expected(records[i].x) + " " + expected(records[i].y) + " L");
  float x = 0, y = 0;
  for (int i = 1; i < 250000; ++i) {  // some 4.5 MB: blocks of records and parts of the text many times
    if (i % 7 == 0) x = specials[size_t(i / 7) % std::size(specials)];
    else if (i % 3 != 0) x = float(i % 4000) * 0.125f - 250.0f;  // y stays
    else y = float(i % 977) * 0.37f - 100.0f;                     // x stays
    records.push_back(Rec(10, x, y));
    want.push_back(expected(x) + " " + expected(y) + " L");
  }
  WriteRecordFile("JOB.TMP", records);
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
  const std::string text = Text("OUT.EPS");
  std::vector<std::string> lines;
  for (const std::string& line : Body(text))
    if (line.size() > 2 && line.compare(line.size() - 2, 2, " L") == 0) lines.push_back(line);
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(lines[i], want[i]) << "line point " << i + 1;
  float low[2] = {0, 0}, high[2] = {0, 0};
  for (const TVectorRecord& r : records) {
    low[0] = std::min(low[0], r.x), low[1] = std::min(low[1], r.y);
    high[0] = std::max(high[0], r.x), high[1] = std::max(high[1], r.y);
  }
  const std::string box = expected(low[0]) + " " + expected(low[1]) + " " + expected(high[0]) + " " + expected(high[1]);
  EXPECT_NE(text.find("%%BoundingBox:   " + box + "\r\n"), std::string::npos) << box;
}

// Coordinates at the edges of the common road, each as x and as y of line
// points, 3D points, a path's start and a curve, beside plain ones and
// after a value off the road (the kept texts must follow): products of
// thousandths of a point exactly on a half (a tie to even), five digits
// before the point, the last values below the range's end and the first
// clamped, values that round to zero with either sign.
TEST_F(EpsExport, CoordinatesAtTheEdgesOfTheNumberRoadsAreTheirFixedText) {
  const float edges[] = {
      2.9765625f,   -2.9765625f,  22.8203125f,  96.2421875f, -183.5546875f,  // 8.4375, 64.6875, 272.8125, 520.3125 points
      3527.7f,      -3527.8f,     -3600.25f,    11559.4f,    -11559.4f,
      std::nextafter(11559.48f, 0.0f), 11559.48f, -11559.83f, -11559.84f, 11560.0f,
      0.000176f,    -0.000177f,   -0.0f,        1e-30f,      -1e-30f};
  std::vector<TVectorRecord> records;
  std::vector<std::string> want;
  auto text = [](float v) { return FixedPointsText(v); };
  for (const float v : edges) {
    records.push_back(Rec(11, v, 1.5f));
    records.push_back(Rec(10, 1.5f, v));
    records.push_back(Rec(10, v, v));
    records.push_back(Rec(12, v, -7.25f, -1));
    records.push_back(Rec(10, v, -7.25f));  // x and y as the point before
    records.push_back(Rec(10, 1e6f, v));    // x off the road
    records.push_back(Rec(10, v, v));
    records.push_back(Rec(14, v, 2));
    records.push_back(Rec(15, 3, v));
    records.push_back(Rec(16, v, v));
    records.push_back(Rec(10, -v, 0.25f));
    want.push_back("B");  // the path before
    want.push_back(text(v) + " 4.252 m");
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{{1.5f, v}, {v, v}, {v, -7.25f}, {v, -7.25f}, {1e6f, v}, {v, v}})
      want.push_back(text(x) + " " + text(y) + " L");
    want.push_back(text(v) + " 5.669 8.504 " + text(v) + " " + text(v) + " " + text(v) + " c");
    want.push_back(text(-v) + " 0.709 L");
  }
  WriteRecordFile("JOB.TMP", records);
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
  std::vector<std::string> body = Body(Text("OUT.EPS"));
  ASSERT_GT(body.size(), 4u + 3u);
  body.erase(body.begin(), body.begin() + 3);  // u, colour, width
  want.erase(want.begin());                      // no path before the first
  want.push_back("B");
  for (const char* line : {"U", "%%Trailer", "_E end"}) want.push_back(line);
  ASSERT_EQ(body.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(body[i], want[i]) << "line " << i;
  // The ties are exact and go to the even neighbour, up and down.
  EXPECT_EQ(text(2.9765625f), "8.438");
  EXPECT_EQ(text(96.2421875f), "272.812");
}

// Floats of every size the common road takes, a sweep of their bit
// patterns from far below a thousandth of a point to the range's end, with
// either sign, as x and as y: each "x y L" line is the fixed conversion.
TEST_F(EpsExport, ASweepOfFloatsAcrossTheRangeIsTheirFixedText) {
  const uint32_t low = std::bit_cast<uint32_t>(1e-7f), high = std::bit_cast<uint32_t>(11560.0f);
  std::vector<float> values;
  for (uint32_t bits = low; bits < high; bits += 1543) {
    const float v = std::bit_cast<float>(bits);
    values.push_back(values.size() % 2 == 0 ? v : -v);
  }
  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  std::vector<std::string> want;
  for (size_t i = 0; i < values.size(); ++i) {
    const float x = values[i], y = values[values.size() - 1 - i];
    records.push_back(Rec(10, x, y));
    want.push_back(FixedPointsText(x) + " " + FixedPointsText(y) + " L");
  }
  WriteRecordFile("JOB.TMP", records);
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
  std::vector<std::string> lines;
  for (const std::string& line : Body(Text("OUT.EPS")))
    if (line.size() > 2 && line.compare(line.size() - 2, 2, " L") == 0) lines.push_back(line);
  ASSERT_EQ(lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(lines[i], want[i]) << "line point " << i + 1;
}

// The header's box by case, beside the extents the drawing's own reader
// finds: a wide stored head taken as it is, a narrow one scanned again, a
// lone record, the point types that count and those that do not, a point
// that is no number, the extremes at odd and even places of a long file
// and in its last record, a trailing piece of a record.
TEST_F(EpsExport, TheHeadersBoxIsTheDrawingsExtentsByCase) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<TVectorRecord> longFile = {Rec(11, 0, 0)};
  for (int i = 1; i < 25001; ++i) longFile.push_back(Rec(10, float(i % 300) * 0.1f, float(i % 170) * 0.2f));
  longFile[777] = Rec(10, -41.5f, 3);     // odd place: the least x
  longFile[12046] = Rec(12, 5, -17.25f);  // even place, some 150 kB on: the least y
  std::vector<TVectorRecord> lastFar = longFile;
  lastFar.back() = Rec(10, 123.5f, 456.75f);
  struct TCase {
    const char* what;
    std::vector<TVectorRecord> records;
    std::string trailing;  // bytes after the records
    std::string box;       // "" when only compared with the reader
  };
  const TCase cases[] = {
      {"wide stored head", {Rec(1, -5, -5), Rec(5, 5, 5), Rec(11, 0, 0), Rec(10, 100, 100)}, "",
       "-14.173 -14.173 14.173 14.173"},
      {"narrow stored head", {Rec(1, 0, 0), Rec(5, 0.05f, 9), Rec(11, 1, 2), Rec(10, 3, 4)}, "", "2.835 5.669 8.504 11.339"},
      {"lone contour start", {Rec(11, 10, 10)}, "", "0.000 0.000 0.000 0.000"},
      {"types that count and not",
       {Rec(11, 1, 1), Rec(18, -2, 1), Rec(12, 1, 7), Rec(128, 900, 900), Rec(150, -900, 2), Rec(19, 50, -50),
        Rec(10, 3, 1)},
       "", "-5.669 2.835 8.504 19.843"},
      {"a point that is no number", {Rec(11, 1, 1), Rec(10, nan, 2), Rec(10, 3, nan), Rec(10, 2, 3)}, "",
       "2.835 2.835 8.504 8.504"},
      {"extremes at odd and even places", longFile, "", ""},
      {"extreme in the last record", lastFar, "", ""},
      {"a trailing piece of a record", {Rec(11, 1, 1), Rec(10, 2, 2)}, std::string("\x0a\x00\x00\x80\xc4", 5),
       "2.835 2.835 5.669 5.669"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecordFile("JOB.TMP", c.records);
    std::ofstream(screen_.Dir() / "JOB.TMP", std::ios::binary | std::ios::app) << c.trailing;
    TVectorExtentsPair extents{};
    ReadFileExtents("JOB.TMP", extents);
    const std::string reader = FormatEpsPoints(extents.minCorner.x) + " " + FormatEpsPoints(extents.minCorner.y) + " " +
                               FormatEpsPoints(extents.maxCorner.x) + " " + FormatEpsPoints(extents.maxCorner.y);
    if (!c.box.empty()) {
      EXPECT_EQ(reader, c.box);
    }
    ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
    const std::string text = Text("OUT.EPS");
    EXPECT_NE(text.find("%%BoundingBox:   " + reader + "\r\n"), std::string::npos) << reader;
    EXPECT_NE(text.find("%%TileBox:       " + reader + "\r\n"), std::string::npos) << reader;
  }
}

// Exports one after another in one run: a small source after a larger one
// and the larger one again are each the file they were alone.
TEST_F(EpsExport, ExportsOneAfterAnotherAreEachTheirOwnFile) {
  std::vector<TVectorRecord> large = {Rec(11, 0, 0)};
  for (int i = 1; i < 60000; ++i) large.push_back(Rec(i % 500 == 0 ? 11 : 10, float(i % 911) * 0.3f, float(i % 613) * 0.7f));
  const std::vector<TVectorRecord> small = {Rec(11, 1, 1), Rec(10, 4, 1), Rec(10, 4, 3)};
  WriteRecordFile("SMALL.TMP", small);
  WriteRecordFile("LARGE.TMP", large);
  std::string alone[2];
  const char* names[2] = {"SMALL.TMP", "LARGE.TMP"};
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(WriteEpsFile(names[k], "OUT.EPS", kEpsCorel8));
    alone[k] = Text("OUT.EPS");
  }
  ASSERT_GT(alone[1].size(), size_t(1) << 20);  // more than the parts of text written at a time
  for (const int k : {1, 0, 1, 0}) {
    SCOPED_TRACE(names[k]);
    ASSERT_TRUE(WriteEpsFile(names[k], "OUT.EPS", kEpsCorel8));
    EXPECT_EQ(Text("OUT.EPS"), alone[k]);
  }
  EXPECT_EQ(Body(alone[0]).size(), 3u + 4u + 3u);  // u, colour, width; m, L, L, B; U, trailer, end
}

// Ghostscript renders the file after a prolog of the Illustrator operators
// and finds its marks inside the header's box, within one point.
TEST_F(EpsExport, GhostscriptRendersItInsideTheHeadersBox) {
  std::vector<TVectorRecord> records = Square(true);
  records.push_back(Rec(11, 20, 5));
  records.push_back(Rec(14, 25, 15));
  records.push_back(Rec(15, 35, 15));
  records.push_back(Rec(16, 40, 5));
  records.push_back(Rec(10, 20, 5));
  records.push_back(Rec(11, -5, -3));
  records.push_back(Rec(10, 42, 20));
  WriteRecordFile("JOB.TMP", records);
  for (int flavour : {kEpsCorel5, kEpsCorel8}) {
    ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", flavour));
    const torvtest::TContourCheck run =
        torvtest::RunPythonScript(CheckScript(), {"bbox", (screen_.Dir() / "OUT.EPS").string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const torvtest::TEpsBoxes boxes = torvtest::EpsBoxesOf(run);
    const std::vector<double>& header = boxes.header;
    const std::vector<double>& ink = boxes.ink;
    EXPECT_EQ(boxes.rc, 0) << run.out;
    ASSERT_EQ(header.size(), 4u) << run.out;
    ASSERT_EQ(ink.size(), 4u) << run.out;
    // The box of the records: x -5 .. 42, y -3 .. 20 mm.
    EXPECT_NEAR(header[0], -5 * kEpsPointsPerMm, 0.001);
    EXPECT_NEAR(header[3], 20 * kEpsPointsPerMm, 0.001);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(ink[i], header[i], 1.0) << "corner value " << i << "\n" << run.out;
  }
}

// The header's box holds the curves as they are drawn, not their end points
// alone: a Bezier bulging past its ends (its top at three quarters of the
// control points' height), and circles and arcs held as arc records, which
// the command writes as Bezier segments. Boxes in mm.
TEST_F(EpsExport, TheHeadersBoxHoldsTheCurvesByCase) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  struct TCase {
    const char* what;
    bool command;  // through the command, else the writer of the file as it is
    std::vector<TVectorRecord> records;
    double box[4];
  };
  const TCase cases[] = {
      {"a Bezier bulging up", false, {Rec(11, 0, 0), Rec(14, 0, 10), Rec(15, 10, 10), Rec(16, 10, 0)}, {0, 0, 10, 7.5}},
      {"a Bezier after a line", false,
       {Rec(11, 5, 5), Rec(10, 20, 5), Rec(14, 30, 5), Rec(15, 30, -15), Rec(16, 20, -15)}, {5, -15, 27.5, 5}},
      {"a circle as one arc", true, {Rec(11, 10, 0), Rec(13, 10, 0, 2 * pi)}, {-10, -10, 10, 10}},
      {"a half circle closed by a line", true,
       {Rec(11, 30, 20), Rec(13, 5, 0, pi), Rec(10, 20, 20), Rec(10, 30, 20)}, {20, 20, 30, 25}},
  };
  for (const TCase& c : cases) {
    for (int form : {kEpsPointsAsTheyAre, kEpsArcsAsCurves}) {
      if (!c.command && form == kEpsArcsAsCurves) continue;
      SCOPED_TRACE(std::string(c.what) + ", form " + std::to_string(form));
      WriteRecordFile("JOB.TMP", c.records);
      if (c.command) {
        SetSettings(form, kEpsCorel8, 0.01f);
        RunEpsExport("JOB.TMP", "OUT.EPS");
      } else {
        ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
      }
      const std::string text = Text("OUT.EPS");
      const size_t at = text.find("%%BoundingBox:   ");
      ASSERT_NE(at, std::string::npos);
      std::istringstream line(text.substr(at + 17, text.find('\r', at) - at - 17));
      for (int k = 0; k < 4; ++k) {
        double points = 0;
        ASSERT_TRUE(line >> points) << k;
        EXPECT_NEAR(points / kEpsPointsPerMm, c.box[k], 0.01) << "corner value " << k;
      }
    }
  }
}

// Arcs go out as curves in form 1 (converted in a copy) and in form 2
// (fitted first); the source stays as it was.
TEST_F(EpsExport, ArcsAreWrittenAsCurvesInEitherForm) {
  const std::vector<TVectorRecord> records = {Rec(11, 10, 0), Rec(13, 10, 0, float(M_PI)), Rec(10, -10, -5)};
  WriteRecordFile("JOB.TMP", records);
  for (int form : {kEpsPointsAsTheyAre, kEpsArcsAsCurves}) {
    SCOPED_TRACE(form);
    SetSettings(form, kEpsCorel8, 0.01f);
    RunEpsExport("JOB.TMP", "OUT.EPS");
    const std::vector<std::string> body = Body(Text("OUT.EPS"));
    int curves = 0;
    for (const std::string& line : body) curves += line.size() > 2 && line.compare(line.size() - 2, 2, " c") == 0;
    EXPECT_GE(curves, 6) << "a half turn in pieces of at most 35 degrees";
    EXPECT_EQ(body.back(), "_E end");
    EXPECT_EQ(ReadRecordFile("JOB.TMP").size(), records.size());
  }
}

// Arcs about a centre and elliptic arcs have no EPS form: they go out as
// the points along them (or the curves fitted to those), never as the
// chord between their ends. The highest end point of a path line reaches
// the top of the arc.
TEST_F(EpsExport, ArcsAboutACentreAndEllipsesGoOutAlongTheirCurves) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const struct {
    const char* name;
    std::vector<TVectorRecord> records;
    double top;  // mm
  } drawings[] = {
      {"half disk about a centre",
       {Rec(11, 30, 10), Rec(19, 25, 10, 1), Rec(10, 20, 10), Rec(10, 30, 10)}, 15},
      {"square with an elliptic top",
       {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 10), Rec(20, 5, 2), Rec(21, 0, float(M_PI)), Rec(10, 0, 0)}, 12},
  };
  for (const auto& d : drawings) {
    WriteRecordFile("JOB.TMP", d.records);
    for (int form : {kEpsPointsAsTheyAre, kEpsArcsAsCurves}) {
      SCOPED_TRACE(std::string(d.name) + ", form " + std::to_string(form));
      SetSettings(form, kEpsCorel8, 0.01f);
      ErrorCode = 0;
      RunEpsExport("JOB.TMP", "OUT.EPS");
      EXPECT_EQ(ErrorCode, 0);
      double top = -1e9;
      size_t pathLines = 0;
      for (const std::string& line : Body(Text("OUT.EPS"))) {
        std::istringstream in(line);
        std::vector<double> v;
        for (double x; in >> x;) v.push_back(x);
        if (line.ends_with(" L") || line.ends_with(" m") || line.ends_with(" c")) {
          ASSERT_GE(v.size(), 2u) << line;
          top = std::max(top, v[v.size() - 1]);
          ++pathLines;
        }
      }
      EXPECT_GT(pathLines, 6u) << "the curve is more than its chord";
      EXPECT_NEAR(top, d.top * kEpsPointsPerMm, 0.5);
      EXPECT_EQ(Text("JOB.TMP").size(), d.records.size() * sizeof(TVectorRecord)) << "the source stays";
      EXPECT_EQ(Text(kEpsLinesFile), "");
    }
  }
}

// The command hands the converted records to the writer in memory: its
// file is byte for byte the one the writer makes from the converted file,
// in either form and flavour, for drawings with arcs (one followed by the
// line point that ends it, a tiny one), empty records, curves, widths, 3D
// points, a damaged point, a stored box or none; a drawing whose
// conversion leaves no record writes nothing and keeps the old file.
TEST_F(EpsExport, TheCommandWritesWhatTheConvertedFileGivesByCase) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<TVectorRecord> records;
  } drawings[] = {
      {"arcs, empties and curves",
       {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, float(M_PI / 2)), Rec(kRecLinePoint, 0.0002f, 10),
        Rec(kRecEmpty, 0, 0), Rec(kRecArc, 0.1f, 0, 0.5f), Rec(kRecLinePoint, 20, 20),
        Rec(kRecTool1, 1, 0.4f, 30), Rec(kRecContourStart, -5, -5), Rec(kRecArc, 3, 1, -4),
        Rec(kRecBezierControl1, 1, 2), Rec(kRecBezierControl2, 3, 4), Rec(kRecBezierEnd, 5, 6),
        Rec(kRec3DPoint, 7, -8, -1), Rec(kRecLinePoint, nan, 3), Rec(kRecLinePoint, -5, -5)}},
      {"a stored box before arcs",
       {Rec(kRecMinCorner, -50, -40), Rec(kRecMaxCorner, 60, 70), Rec(kRecContourStart, 0, 0),
        Rec(kRecArc, 5, 0, float(2 * M_PI)), Rec(kRecLinePoint, 0, 0)}},
      {"points only, a stored box too narrow",
       {Rec(kRecMinCorner, 1, 1), Rec(kRecMaxCorner, 1.05f, 9), Rec(kRecContourStart, 0, 0),
        Rec(kRecLinePoint, -12.5f, 3.25f), Rec(kRecLinePoint, 1000, -0.0001f), Rec(kRecLinePoint, 0, 0)}},
      {"only empty records", {Rec(kRecEmpty, 0, 0), Rec(kRecEmpty, 0, 0)}},
  };
  const std::string old = "old picture";
  for (const auto& drawing : drawings) {
    WriteRecordFile("JOB.TMP", drawing.records);
    const std::string job = Text("JOB.TMP");
    for (int form : {kEpsPointsAsTheyAre, kEpsArcsAsCurves}) {
      for (int flavour : {kEpsCorel5, kEpsCorel8}) {
        SCOPED_TRACE(std::string(drawing.name) + ", form " + std::to_string(form) + ", flavour " +
                     std::to_string(flavour));
        // The road through the converted file.
        std::ofstream(screen_.Dir() / "REF.EPS", std::ios::binary) << old;
        ASSERT_TRUE(form == kEpsArcsAsCurves
                        ? FitArcsToCopyOfVectorFile("JOB.TMP", "REFCOPY.TMP", "REF.TMP", 0, 0.6108652, 0.01, 10000.0)
                        : CopyFileBlocks("JOB.TMP", "REF.TMP", false));
        ASSERT_TRUE(ConvertArcsToBeziers("REF.TMP"));
        const bool written = WriteEpsFile("REF.TMP", "REF.EPS", flavour);
        EXPECT_EQ(written, std::string(drawing.name) != "only empty records");
        // The command.
        std::ofstream(screen_.Dir() / "OUT.EPS", std::ios::binary) << old;
        SetSettings(form, flavour, 0.01f);
        ErrorCode = 0;
        RunEpsExport("JOB.TMP", "OUT.EPS");
        EXPECT_EQ(ErrorCode, 0);
        EXPECT_EQ(Text("OUT.EPS"), Text("REF.EPS"));
        EXPECT_EQ(Text("JOB.TMP"), job) << "the source stays as it is";
        EXPECT_EQ(Text(kEpsCurveFile), "");
      }
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

// An empty source writes nothing; a full disk keeps the old file and names it.
TEST_F(EpsExport, AnEmptySourceWritesNothingAndAFullDiskKeepsTheOldFile) {
  WriteRecordFile("EMPTY.TMP", {});
  EXPECT_FALSE(WriteEpsFile("EMPTY.TMP", "NONE.EPS", kEpsCorel8));
  EXPECT_FALSE(fs::exists(screen_.Dir() / "NONE.EPS"));

  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  for (int i = 0; i < 3000; ++i) records.push_back(Rec(10, float(i), float(i % 7)));
  ASSERT_NO_FATAL_FAILURE(ExpectAFullDiskKeepsTheOldFile(records, 20000));
}

// A disk that fills while a long run of line points is written: the old
// file stays whole, one box names it.
TEST_F(EpsExport, ADiskFullInTheMiddleOfALongContourKeepsTheOldFile) {
  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  for (int i = 0; i < 120000; ++i) records.push_back(Rec(10, float(i % 5000) * 0.01f, float(i / 5000)));
  ASSERT_NO_FATAL_FAILURE(ExpectAFullDiskKeepsTheOldFile(records, 700000));
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8)) << "room again: the whole file";
  const std::string text = Text("OUT.EPS");
  EXPECT_GT(text.size(), size_t(2) * 700000) << "the room ran out past the first write";
  EXPECT_TRUE(text.ends_with("B\r\nU\r\n%%Trailer\r\n_E end\r\n"));
}

// A read of the source that fails (a failing disk) or comes short (a file
// cut short while it is read) in the first block, midway or in the very
// last record, on either road (read once into memory, or in blocks): no
// partial file replaces the old one, no temporary is left, and false comes
// back with the read's failure for the command's box.
TEST_F(EpsExport, ASourceReadThatFailsOrComesShortKeepsTheOldFile) {
  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  for (int i = 0; i < 99999; ++i) records.push_back(Rec(10, float(i % 5000) * 0.01f, float(i / 5000)));
  WriteRecordFile("JOB.TMP", records);
  const int64_t sourceBytes = int64_t(records.size()) * kVectorRecordSize;
  const std::string old("old picture\0\r\n\xff", 15);
  constexpr int64_t kPlenty = int64_t(1) << 40;
  for (const bool blockRoad : {false, true}) {
    EpsWholeSourceBytesMax = blockRoad ? 1000 : kEpsWholeSourceBytesMaxAtStart;
    // The bytes the export reads with nothing failing; the source's records
    // are the last of them (the block road reads the box's points first).
    plat::gReadBytesLeft = kPlenty;
    ASSERT_TRUE(WriteEpsFile("JOB.TMP", "WHOLE.EPS", kEpsCorel8));
    const int64_t readBytes = kPlenty - plat::gReadBytesLeft;
    ASSERT_EQ(readBytes, blockRoad ? 2 * sourceBytes + 2 * kVectorRecordSize : sourceBytes);
    const int64_t pathsFrom = readBytes - sourceBytes;
    const struct {
      const char* where;
      int64_t readable;  // of the source's bytes
    } points[] = {{"in the first block", 100 * kVectorRecordSize + 5},
                  {"midway", sourceBytes / 2},
                  {"in the last record", sourceBytes - 1}};
    for (const auto& point : points) {
      for (const int err : {EIO, 0}) {
        SCOPED_TRACE(std::string(blockRoad ? "block road, " : "memory road, ") + point.where +
                     (err == 0 ? ", cut short" : ", failing disk"));
        std::ofstream(screen_.Dir() / "OUT.EPS", std::ios::binary) << old;
        ErrorCode = 0;
        plat::gReadLimitErrno = err;
        plat::gReadBytesLeft = pathsFrom + point.readable;
        EXPECT_FALSE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
        plat::gReadBytesLeft = -1;
        EXPECT_EQ(Text("OUT.EPS"), old);
        EXPECT_FALSE(fs::exists(screen_.Dir() / WholeFileTempName("OUT.EPS")));
        EXPECT_EQ(ErrorCode, 1011);
        EXPECT_EQ(LastIoFailureFile, "JOB.TMP");
        EXPECT_EQ(LastIoFailure, err == 0 ? 100 : 5);
      }
    }
  }
  EXPECT_TRUE(Boxes().empty()) << "the command's loop tells the failure";
  ErrorCode = 0;
  ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8)) << "read whole again";
  EXPECT_EQ(Text("OUT.EPS"), Text("WHOLE.EPS"));
}

// Before the file is written the source is read and its arcs converted in
// memory (form 1), or goes through a copy, the grid snap and the arc fit
// (form 2) before the fitted copy is read and converted: a
// read that fails or comes short anywhere along that road leaves the old
// file whole, tells the read's failure with the file it read, and leaves no
// scratch file holding a part of the drawing.
TEST_F(EpsExport, AFailedReadBeforeTheExportKeepsTheOldFile) {
  std::vector<TVectorRecord> records = {Rec(11, 10, 0)};
  for (int i = 1; i <= 2000; ++i) {
    const double a = 2 * M_PI * i / 500;
    records.push_back(Rec(10, float((10 + i / 500) * std::cos(a)), float((10 + i / 500) * std::sin(a))));
  }
  WriteRecordFile("JOB.TMP", records);
  const std::string job = Text("JOB.TMP");
  const std::string old("old picture\0\r\n\xff", 15);
  const struct {
    int form;
    std::set<std::string> files;  // every file the road reads
  } roads[] = {{kEpsPointsAsTheyAre, {"JOB.TMP"}},
               {kEpsArcsAsCurves, {"JOB.TMP", kEpsCopyFile, kEpsCurveFile}}};
  for (const auto& road : roads) {
    SetSettings(road.form, kEpsCorel8, 0.01f);
    const int64_t readBytes = torvtest::BytesReadBy([&] { RunEpsExport("JOB.TMP", "WHOLE.EPS"); });
    ASSERT_EQ(ErrorCode, 0);
    ASSERT_FALSE(Text("WHOLE.EPS").empty());
    std::set<std::string> named;
    for (const torvtest::TReadStop& stop : torvtest::ReadStops(readBytes)) {
      SCOPED_TRACE("form " + std::to_string(road.form) + ", " + stop.Text());
      std::ofstream(screen_.Dir() / "OUT.EPS", std::ios::binary) << old;
      ErrorCode = 0;
      torvtest::RunWithReadStop(stop, [&] { RunEpsExport("JOB.TMP", "OUT.EPS"); });
      EXPECT_EQ(Text("OUT.EPS"), old);
      EXPECT_FALSE(fs::exists(screen_.Dir() / WholeFileTempName("OUT.EPS")));
      EXPECT_EQ(ErrorCode, 1011);
      EXPECT_EQ(LastIoFailure, stop.err == 0 ? 100 : 5);
      EXPECT_EQ(road.files.count(LastIoFailureFile), 1u) << LastIoFailureFile;
      named.insert(LastIoFailureFile);
      EXPECT_EQ(Text("JOB.TMP"), job);
      EXPECT_EQ(Text(kEpsCurveFile), "");
    }
    EXPECT_EQ(named, road.files) << "a failure in every step of the road";
    ErrorCode = 0;
    RunEpsExport("JOB.TMP", "OUT.EPS");
    EXPECT_EQ(Text("OUT.EPS"), Text("WHOLE.EPS")) << "read whole again";
  }
  EXPECT_TRUE(Boxes().empty()) << "the command's loop tells the failure";
}

// Esc between blocks is no failed read: the paths end where they stopped,
// and the file is saved with its end.
TEST_F(EpsExport, AStopByEscSavesThePathsUpToWhereTheyStopped) {
  std::vector<TVectorRecord> records = {Rec(11, 0, 0)};
  for (int i = 0; i < 99999; ++i) records.push_back(Rec(10, float(i % 5000) * 0.01f, float(i / 5000)));
  WriteRecordFile("JOB.TMP", records);
  for (const bool blockRoad : {false, true}) {
    SCOPED_TRACE(blockRoad ? "block road" : "memory road");
    EpsWholeSourceBytesMax = blockRoad ? 1000 : kEpsWholeSourceBytesMaxAtStart;
    std::ofstream(screen_.Dir() / "OUT.EPS") << "old picture";
    ErrorCode = 0;
    uitest::Script(screen_, "answer y\n");  // yes to the question whether to stop
    PushKeyCode(27);
    ASSERT_TRUE(WriteEpsFile("JOB.TMP", "OUT.EPS", kEpsCorel8));
    AbortFlag = 0;
    const std::vector<std::string> body = Body(Text("OUT.EPS"));
    size_t lines = 0;
    for (const std::string& line : body) lines += line.ends_with(" L") ? 1 : 0;
    EXPECT_EQ(lines, 39999u) << "the first block of 40000 records";
    ASSERT_GE(body.size(), 4u);
    EXPECT_EQ(body[body.size() - 3], "U");
  }
}

// The command: a cancelled form stores nothing and asks no file; OK stores
// both choices (brought into their ranges) and the file is written where
// the dialog said.
TEST_F(EpsExport, TheCommandAsksOptionsThenTheFile) {
  WriteRecordFile("JOB.TMP", Square(true));
  SetSettings(0, 9, 0.0f);
  uitest::Script(screen_, "key Esc\n");
  ExportEpsFile("JOB.TMP");
  EXPECT_EQ(Block0()[kEpsFormOffset], 0);
  EXPECT_EQ(Block0()[kEpsFlavourOffset], 9);
  uitest::Script(screen_, "key F1\ntext BILD.EPS\nkey Enter\n");
  ExportEpsFile("JOB.TMP");
  EXPECT_EQ(Block0()[kEpsFormOffset], kEpsPointsAsTheyAre);
  EXPECT_EQ(Block0()[kEpsFlavourOffset], kEpsCorel8);
  const std::vector<std::string> body = Body(Text("BILD.EPS"));
  ASSERT_GE(body.size(), 2u);
  EXPECT_EQ(body[body.size() - 4], "b");
}

}  // namespace

}  // namespace eps_export_test
