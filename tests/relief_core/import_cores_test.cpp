// The relief import cores: point lists (prefixes, NEWROW, the break rules,
// the errors and their counts), the row point lists, path files drawn into
// reliefs and triangle files rasterised against numpy references, the
// refusals of boxes and grids without extent, and grey BMPs into float
// reliefs with their unfit heads; the measured point files (WinPC-NC MES,
// Kuhlmann IBL and MF, Gauss-Krueger).
#include "relief/core/relief_import_cores.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "frame/window_draw.h"
#include "relief_core/relief_test_support.h"
#include "view/view_transform.h"
#include "support/record_bytes.h"

namespace import_cores_test {

namespace {

using Records = std::vector<TVectorRecord>;

std::string VectorBytes(const Records& r) {
  return torvtest::RecordFileBytes(r);
}

// Runs the importers on small files in the test folder and reads their output back from disk,
// either as records compared here or through a Python script that works out the expected relief
// independently.
class ImportCoresTest : public relieftest::ReliefFolderTest {
 protected:
  // A record is packed into 13 bytes, one for the type and four for each of the three floats, so
  // the bytes can be copied straight over the vector. The division drops a trailing part record.
  Records ReadRecords(const std::string& name) const {
    const std::string b = Get(name);
    Records r(b.size() / 13);
    std::memcpy(r.data(), b.data(), r.size() * 13);
    return r;
  }
  ::testing::AssertionResult Numpy(std::vector<std::string> args) const {
    const std::string script =
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_core" / "check_import_cores.py").string();
    // Entries 1 and 2 are file names and become full paths here; entry 0 is the mode and the later
    // ones are plain numbers. A caller must therefore pass at least three arguments.
    for (size_t i = 1; i <= 2; ++i) args[i] = (dir_ / args[i]).string();
    const auto run = torvtest::RunPythonScript(script, args);
    // Exit code 0 means agreement; on a mismatch the script's own output goes into the failure
    // message.
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "check_import_cores.py exit " << run.exitCode << ": " << run.out;
  }
};

// --- point lists -------------------------------------------------------------------------------
std::string Shape(const Records& r) {
  // Each record becomes "type(x,y,z) " with a space behind it, so expected strings end in a space
  // too. %g prints a negated zero as "-0", which one of the MF cases relies on.
  std::string s;
  for (const auto& v : r) {
    char b[64];
    std::snprintf(b, sizeof b, "%d(%g,%g,%g) ", v.type, double(v.x), double(v.y), double(v.z));
    s += b;
  }
  return s;
}

// Each case writes its text as P.TXT, imports it and compares every record written. Factors stay
// at 1 in the table, so its numbers can be read straight across from text to shape.
TEST_F(ImportCoresTest, PointListsReadTheirLinesByTheRules) {
  struct TCase {
    const char* what;
    std::string text;
    // Rule 1 breaks only at NEWROW or an M line; rules 2 and 3 also break where x falls or rises,
    // 4 and 5 where y does. With x running 1, 2, 1.5, rule 2 breaks before 1.5 and rule 3 before
    // 2.
    int rule;
    // A contour opens with an 11 at its first point with depth 0, then a 12 at the same place with
    // the real depth. So n points in k contours give n + k records: the NEWROW case has 3 points
    // in 2 contours, hence 5.
    std::string shape;
  } cases[] = {
      {"prefixes", "X10 Y20 Z-1.5\r\nX11 Y20 Z-1\r\n", 1, "11(10,20,0) 12(10,20,-1.5) 12(11,20,-1) "},
      {"lower-case e ends a number", "1e5 2 3\n", 1, "11(1,5,0) 12(1,5,2) "},
      {"NEWROW second", "1 1 1\nNEWROW\n2 2 2\n3 3 3\n", 1,
       "11(1,1,0) 12(1,1,1) 11(2,2,0) 12(2,2,2) 12(3,3,3) "},
      {"M starts a contour", "1 1 1\nM1 5 5 5\n6 6 6\n", 1, "11(1,1,0) 12(1,1,1) 11(5,5,0) 12(5,5,5) 12(6,6,6) "},
      {"rule 2: x falls", "1 0 0\n2 0 0\n1.5 0 0\n", 2, "11(1,0,0) 12(1,0,0) 12(2,0,0) 11(1.5,0,0) 12(1.5,0,0) "},
      {"rule 3: x rises", "1 0 0\n2 0 0\n1.5 0 0\n", 3, "11(1,0,0) 12(1,0,0) 11(2,0,0) 12(2,0,0) 12(1.5,0,0) "},
      {"rule 4: y falls", "0 2 0\n0 1 0\n", 4, "11(0,2,0) 12(0,2,0) 11(0,1,0) 12(0,1,0) "},
      {"rule 5: y rises", "0 1 0\n0 2 0\n", 5, "11(0,1,0) 12(0,1,0) 11(0,2,0) 12(0,2,0) "},
      {"the same point once", "1 1 1\n1.0005 1 7\n", 1, "11(1,1,0) 12(1,1,1) "},
      {"blank lines skipped", "1 1 1\n\n   \n2 2 2\n", 1, "11(1,1,0) 12(1,1,1) 12(2,2,2) "},
      {"other rules write only the start", "1 1 1\n2 2 2\n", 7, "11(1,1,0) 12(1,1,1) "},
      {"past 255 characters a line goes on as the next", "1 2 3" + std::string(252, ' ') + "4 5 6\n", 1,
       "11(1,2,0) 12(1,2,3) 12(4,5,6) "},
      {"a CR inside a line is dropped", "1 2\r 3\r\n", 1, "11(1,2,0) 12(1,2,3) "},
  };
  for (const TCase& c : cases) {
    Put("P.TXT", c.text);
    // Starts at -1, which no record count can equal, so an import that leaves it untouched fails.
    int32_t count = -1;
    ImportPointListText("P.TXT", "V.TMP", c.rule, 1, 1, 1, count);
    EXPECT_EQ(QuietFileError, 0) << c.what;
    const Records r = ReadRecords("V.TMP");
    // The count covers records, contour starts included, not the points read.
    EXPECT_EQ(count, int32_t(r.size())) << c.what;
    EXPECT_EQ(Shape(r), c.shape) << c.what;
  }
  // The factors scale each axis.
  Put("P.TXT", "1 2 3\n");
  // The point 1 2 3 with factors 2, 10 and -1 becomes 2, 20, -3. The start record keeps its depth
  // of 0.
  int32_t count = 0;
  ImportPointListText("P.TXT", "V.TMP", 1, 2, 10, -1, count);
  EXPECT_EQ(Shape(ReadRecords("V.TMP")), "11(2,20,0) 12(2,20,-3) ");
  // One factor serves all three axes here: 1 2 3 times 0.5 gives 0.5, 1 and 1.5.
  ImportPointListTextUniform("P.TXT", "V.TMP", 0.5f, 1, count);
  EXPECT_EQ(Shape(ReadRecords("V.TMP")), "11(0.5,1,0) 12(0.5,1,1.5) ");
}

// A failed import reports a count of 0 even though the records converted before the bad line stay
// in the output file, so a caller must go by the count and the error, not by the file.
TEST_F(ImportCoresTest, PointListErrorsReportZeroAndKeepWhatWasConverted) {
  struct TCase {
    const char* what;
    std::string text;
    int16_t error;
    // Records left in the file after the failure. In the "abc" case these are the start and two
    // points, 3 in all; the good line behind the bad one is no longer read.
    size_t records;
  } cases[] = {
      {"too small", "1", kCoreErrorTooSmall, 0},
      {"an unreadable line", "1 1 1\n2 2 2\nabc\n3 3 3\n", kCoreErrorUnreadable, 3},
      {"two numbers", "1 1 1\n2 2\n", kCoreErrorUnreadable, 2},
      {"a run that is no number", "1 1 1\n1.2.3 4 5\n", kCoreErrorUnreadable, 2},
  };
  for (const TCase& c : cases) {
    Put("P.TXT", c.text);
    // Without this, records from the case before could pass for this one's output.
    std::filesystem::remove(dir_ / "V.TMP");
    int32_t count = -1;
    ImportPointListText("P.TXT", "V.TMP", 1, 1, 1, 1, count);
    EXPECT_EQ(QuietFileError, c.error) << c.what;
    EXPECT_EQ(count, 0) << c.what;
    // Cases expecting no records leave the output alone, since it was removed above and need not
    // exist again.
    if (c.records > 0) {
      EXPECT_EQ(ReadRecords("V.TMP").size(), c.records) << c.what;
    }
  }
  // A missing file is reported just like one that is too short to hold a point.
  int32_t count = -1;
  ImportPointListText("MISSING.TXT", "V.TMP", 1, 1, 1, 1, count);
  EXPECT_EQ(QuietFileError, kCoreErrorTooSmall);
  EXPECT_EQ(count, 0);
}

TEST_F(ImportCoresTest, RowPointListsCountTheirContours) {
  // Under rule 1 a contour ends where y changes, and also at NEWROW. The six points lie on y = 0,
  // 1 and 2, which makes three contours and 6 + 3 = 9 records.
  Put("P.TXT", "0 0 1\n1 0 2\n2 0 3\n0 1 4\n1 1 5\nNEWROW\n0 2 6\n");
  int32_t count = 0, contours = 0;
  ImportRowPointListText("P.TXT", "V.TMP", 1, 1, count, contours);
  EXPECT_EQ(QuietFileError, 0);
  EXPECT_EQ(contours, 3);
  // A contour opened by a change of y carries the point's depth in its start, 11(0,1,4), while the
  // first one and the one after NEWROW start at depth 0.
  EXPECT_EQ(Shape(ReadRecords("V.TMP")),
            "11(0,0,0) 12(0,0,1) 12(1,0,2) 12(2,0,3) 11(0,1,4) 12(0,1,4) 12(1,1,5) 11(0,2,0) 12(0,2,6) ");
  EXPECT_EQ(count, 9);
  // Rule 2 breaks where x changes.
  ImportRowPointListText("P.TXT", "V.TMP", 2, 1, count, contours);
  // x runs 0, 1, 2, 0, 1 and then 0 after NEWROW, so each of the six points opens a contour of its
  // own.
  EXPECT_EQ(contours, 6);
}

// --- measured point files ----------------------------------------------------------------------
// The header: counts, area, X and Y spacing 1 mm, reference 10 mm.
constexpr const char* kMesHead = "0 0 0 0 0 0 1000 1000 10000\n";

// Three formats end up as the same record layout, but each has its own way to begin a new line of
// points: a gap wider than the spacing in MES, a text line in IBL, an m line in MF.
TEST_F(ImportCoresTest, MeasuredPointFilesBecomeLinesOfDepths) {
  enum { kMes, kIbl, kMf };
  struct TCase {
    const char* what;
    int reader;
    std::string text;
    // MES values are thousandths of a millimetre and depth is the reference minus z: 10 - 0.5 =
    // 9.5. IBL and MF just negate z. A repeated x and y is dropped even when z differs, and an MF
    // file that begins with a d line gets no start record ahead of it.
    std::string shape;
  } cases[] = {
      {"MES words: z below the reference", kMes, std::string(kMesHead) + "X1000 Y2000 Z500\n",
       "11(1,2,0) 12(1,2,9.5) "},
      {"MES words not given keep their value, one spacing continues the line", kMes,
       std::string(kMesHead) + "X0 Y0 Z0\nX1000\nZ-1000\n", "11(0,0,0) 12(0,0,10) 12(1,0,10) "},
      {"MES two spacings start a new line, the same point is dropped", kMes,
       std::string(kMesHead) + "X0 Y0 Z0\nX2000\r\nX2000 Y0 Z3000\n", "11(0,0,0) 12(0,0,10) 11(2,0,0) 12(2,0,10) "},
      {"MES other characters are skipped alone", kMes, std::string(kMesHead) + "N5 ;X1000*Y1000 Z0\n",
       "11(1,1,0) 12(1,1,10) "},
      {"IBL: a text line ends the line of points", kIbl, "1 2 0.5\n3 2 0.5\nnext\n5 2 1\n",
       "11(1,2,0) 12(1,2,-0.5) 12(3,2,-0.5) 11(5,2,0) 12(5,2,-1) "},
      {"IBL: the same point once", kIbl, "1 2 0.5\n1.0004 2 4\n", "11(1,2,0) 12(1,2,-0.5) "},
      {"MF: one line per m, other lines ignored", kMf, "d 0 0 1\nm 1 1 1\nx 9 9 9\nd 2 1 2\nm 3 3 0\n",
       "12(0,0,-1) 11(1,1,0) 12(1,1,-1) 12(2,1,-2) 11(3,3,0) 12(3,3,-0) "},
  };
  for (const TCase& c : cases) {
    Put("P.TXT", c.text);
    int32_t count = -1;
    // Seeded with an impossible spacing, so the 1.0 expected below has to come from the header's
    // 1000.
    float sx = -1, sy = -1;
    if (c.reader == kMes) ReadWinPcNcMesFile("P.TXT", "V.TMP", sx, sy, count);
    else if (c.reader == kIbl) ReadKuhlmannIblFile("P.TXT", "V.TMP", count);
    else ReadKuhlmannMfFile("P.TXT", "V.TMP", count);
    EXPECT_EQ(QuietFileError, 0) << c.what;
    const Records r = ReadRecords("V.TMP");
    EXPECT_EQ(Shape(r), c.shape) << c.what;
    EXPECT_EQ(count, int32_t(r.size())) << c.what;
    // The other two readers hand back no spacing, so there is nothing to compare for them.
    if (c.reader == kMes) {
      EXPECT_TRUE(sx == 1.0f && sy == 1.0f) << c.what;
    }
  }
}

// The nine numbers of the first MES line are required before any point is read; a bad head or a
// bad word gives an error and a count of 0.
TEST_F(ImportCoresTest, UnreadableMeasuredFilesFailWithoutPoints) {
  struct TCase {
    const char* what;
    std::string text;
    int16_t error;
  } cases[] = {
      {"one byte", "X", kCoreErrorTooSmall},
      {"empty first line", "\nX1 Y1 Z1\n", kCoreErrorUnreadable},
      {"short header", "1 2 3\nX1 Y1 Z1\n", kCoreErrorUnreadable},
      {"a sign alone", std::string(kMesHead) + "X- Y1\n", kCoreErrorUnreadable},
      {"beyond any relief", std::string(kMesHead) + "X99999999999999 Y1\n", kCoreErrorUnreadable},
  };
  for (const TCase& c : cases) {
    Put("P.TXT", c.text);
    int32_t count = -1;
    float sx = 0, sy = 0;
    ReadWinPcNcMesFile("P.TXT", "V.TMP", sx, sy, count);
    EXPECT_EQ(QuietFileError, c.error) << c.what;
    EXPECT_EQ(count, 0) << c.what;
  }
  Put("P.TXT", "1 2 x\n");
  int32_t count = -1;
  ReadKuhlmannIblFile("P.TXT", "V.TMP", count);
  EXPECT_EQ(QuietFileError, kCoreErrorUnreadable);
  ReadKuhlmannIblFile("MISSING.IBL", "V.TMP", count);
  EXPECT_EQ(QuietFileError, kCoreErrorTooSmall);
}

TEST_F(ImportCoresTest, GaussKruegerCoordinatesKeepTheirCentimetres) {
  // Eastings of millions of metres: a float would round them to 0.25 m.
  Put("P.TXT", "3500000.12 5600000.00 100.5\n3500000.35 5600000.00 101.0\n3500000.12 5600000.50 100.0\n");
  // The smallest value of each axis is subtracted, and with a factor of 1 the result is in
  // millimetres: 3500000.35 - 3500000.12 = 0.23 m becomes 230, and 100.5 - 100.0 becomes 500.
  int32_t lines = 0, count = 0;
  ReadGaussKruegerPoints("P.TXT", "V.TMP", 1, 1.0f, lines, count);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_EQ(lines, 2);  // the northing changes once
  const Records r = ReadRecords("V.TMP");
  // Three points in two lines: records 0 and 3 are the moves, 1, 2 and 4 the points.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].type, kVectorMove);
  EXPECT_NEAR(r[1].x, 0, 0.5);
  EXPECT_NEAR(r[1].z, 500, 0.5);
  EXPECT_NEAR(r[2].x, 230, 0.5);  // 0.23 m
  EXPECT_NEAR(r[2].z, 1000, 0.5);
  EXPECT_EQ(r[3].type, kVectorMove);
  EXPECT_NEAR(r[4].y, 500, 0.5);
  EXPECT_NEAR(r[4].z, 0, 0.5);
  // Choice 2 follows the easting: three lines; no point at all is nothing.
  ReadGaussKruegerPoints("P.TXT", "V.TMP", 2, 0.001f, lines, count);
  // The easting goes .12, .35, .12 and so changes twice. Every line is then a move and one point,
  // which puts the second point at index 3, and the factor 0.001 turns its 230 into 0.23.
  EXPECT_EQ(lines, 3);
  EXPECT_NEAR(ReadRecords("V.TMP")[3].x, 0.23, 1e-4);
  Put("P.TXT", "Kopfzeile ohne Punkte\n");
  ReadGaussKruegerPoints("P.TXT", "V.TMP", 1, 1.0f, lines, count);
  EXPECT_EQ(lines, 0);
  // No particular error number is demanded, only that one is set.
  EXPECT_NE(QuietFileError, 0);
}

// --- paths into reliefs ------------------------------------------------------------------------
TEST_F(ImportCoresTest, APathFileDrawnIntoAReliefEqualsNumpy) {
  // 21 x 31 cells over the box 0..30 x 0..20, heights from 5 mm down.
  const TVectorRecord boxMin{10, 0, 0, -1}, boxMax{10, 30, 20, 5};
  const Records path = {
      {11, 1, 1, 0},    {10, 28, 1, 0},  {10, 28.4f, 17, 0},  // a depth 0 outline
      {156, 0, 2.5f, 0}, {10, 6, 17, 0},  {10, 2, 9.6f, 0},    // depth 2.5 from here
      {11, 12, 6, 1.5f}, {12, 18, 12, 3}, {27, 22, 8, -1},      // moves draw nothing: pen up
      {99, 3, 3, 3},     {12, 14.5f, 3.5f, 0.25f},
  };
  Put("V.TMP", VectorBytes(path));
  // The relief has to exist beforehand because the conversion draws into its grid: 31 columns span
  // 30 mm and 21 rows span 20 mm, so cells lie 1 mm apart both ways.
  Put("R.TMR", relieftest::Bytes(relieftest::Header16(21, 31, 0.01f, 0, 0, 0, 0, 0.5f),
                                 std::vector<int16_t>(21 * 31, 7)));
  ConvertVectorFileToRelief("V.TMP", boxMin, boxMax, "R.TMR", "PFAD", float(kNoHeightCell), 0, 0, 1);
  ASSERT_EQ(QuietFileError, 0);
  EXPECT_TRUE(Numpy({"path", "V.TMP", "R.TMR", "0", "0", "30", "20", "5", "-1"}));
  TReliefHeader h{};
  const std::string b = Get("R.TMR");
  // The relief head takes the first 128 bytes of the file; the cells follow it.
  std::memcpy(&h, b.data(), 128);
  EXPECT_EQ(ReliefComment(h), "PFAD");
}

TEST_F(ImportCoresTest, BoxesAndGridsWithoutExtentAreRefusedAndNothingIsWritten) {
  const std::string fine = relieftest::Bytes(relieftest::Header16(3, 3), std::vector<int16_t>(9, 7));
  struct TCase {
    const char* what;
    std::string relief;
    // The upper corner of the box, with the lower one at 0, 0, 0. An x or y of 0 here leaves the
    // box without extent.
    TVectorRecord high;
  } cases[] = {
      {"box without width", fine, {10, 0, 10, 5}},
      {"box without height", fine, {10, 10, 0, 5}},
      {"one column", relieftest::Bytes(relieftest::Header16(3, 1), std::vector<int16_t>(3, 7)), {10, 10, 10, 5}},
      {"one row", relieftest::Bytes(relieftest::Header16(1, 3), std::vector<int16_t>(3, 7)), {10, 10, 10, 5}},
      {"float relief", relieftest::Bytes(relieftest::HeaderFloat(3, 3), std::vector<float>(9, 1)), {10, 10, 10, 5}},
  };
  // The path itself is sound and shared by all cases, so a refusal can only come from the box or
  // the relief.
  Put("V.TMP", VectorBytes({{11, 1, 1, 0}, {10, 5, 5, 0}}));
  for (const TCase& c : cases) {
    Put("R.TMR", c.relief);
    ConvertVectorFileToRelief("V.TMP", TVectorRecord{10, 0, 0, 0}, c.high, "R.TMR", "X", 0, 0, 0, 1);
    EXPECT_EQ(QuietFileError, kCoreErrorUnreadable) << c.what;
    // The relief must stay the same byte for byte, its head included.
    EXPECT_EQ(Get("R.TMR"), c.relief) << c.what;
  }
}

// --- triangles ---------------------------------------------------------------------------------
TEST_F(ImportCoresTest, OverlappingTrianglesKeepTheHigherHeightAsNumpySays) {
  // Two sloped triangles overlapping in plan, and a seeded random few.
  std::vector<TTriangleRecord> tris = {
      {{{10, 2, 2, 1}, {10, 30, 4, 3}, {10, 12, 25, 2}}},
      {{{10, 8, 1, 2.5f}, {10, 26, 22, 0.5f}, {10, 4, 20, 4}}},
  };
  // A fixed seed repeats the same triangles on every run.
  std::mt19937 rng(114);
  std::uniform_real_distribution<float> xy(0, 32), z(0, 4);
  // x reaches up to 32 and y up to 32 * 0.8 = 25.6, which keeps the triangles inside the grid of
  // 33 columns and 27 rows at 1 mm.
  for (int i = 0; i < 4; ++i)
    tris.push_back({{{10, xy(rng), xy(rng) * 0.8f, z(rng)}, {10, xy(rng), xy(rng) * 0.8f, z(rng)},
                     {10, xy(rng), xy(rng) * 0.8f, z(rng)}}});
  Put("T.TMP", std::string(reinterpret_cast<const char*>(tris.data()), tris.size() * sizeof(TTriangleRecord)));
  TReliefGrid g;
  BuildReliefHeader(g.header, 27, 33, 0, 0, 1, 1, 0.01f, 0, 0, 0, "MESH");
  ASSERT_TRUE(AllocateReliefRows(g));
  // Marks every cell as having no height first, so cells outside all triangles can be told from
  // covered ones.
  FillReliefCells(g, float(kNoHeightCell));
  RasterizeTriangleFile("T.TMP", g, TVectorRecord{10, 0, 0, 0}, 0, 0, 0, false);
  EXPECT_EQ(QuietFileError, 0);
  SaveReliefFile(g, "M.TMR", true);
  FreeReliefRows(g);
  EXPECT_TRUE(Numpy({"mesh", "T.TMP", "M.TMR", "1.0"}));
  // The covered cells in the overlap hold the higher of the two planes.
  const std::string b = Get("M.TMR");
  int16_t cell = 0;
  // The file stores the top row first, so y = 12 is row 26 - 12 = 14 of the 27.
  const int fileRow = 26 - 12, column = 14;  // (14, 12) lies inside both
  std::memcpy(&cell, b.data() + 128 + (fileRow * 33 + column) * 2, 2);
  // In steps of 0.01 mm, 150 stands for 1.5 mm. The two sloped planes are at about 1.97 and 2.01
  // mm here, and a further triangle could only raise the cell.
  EXPECT_GT(cell, 150);
}

// With the progress shown, every span laid is drawn on its screen row: a
// flat triangle over the left half of the view leaves its rows drawn there,
// and nothing right of it or above its top.
TEST_F(ImportCoresTest, ShownProgressDrawsEachSpanOnItsScreenRow) {
  const std::vector<TTriangleRecord> tris = {{{{10, 1, 1, 2}, {10, 9, 1, 2}, {10, 1, 9, 2}}}};
  Put("T.TMP", std::string(reinterpret_cast<const char*>(tris.data()), tris.size() * sizeof(TTriangleRecord)));
  // Has to be set before the window is created, so that drawing goes to a frame buffer in memory
  // that the test can read.
  setenv("TORV_VIDEO", "headless", 1);
  CreateMainWindow(kWindowStyleMaximize, 0);
  SetUpWindowDC();
  // A white ground lets any other colour count as drawn.
  FillColorRect(0, 0, 400, 400, plat::Rgb(255, 255, 255));
  // The view settings are globals of the program; they are kept here and put back at the end so
  // that later tests find them unchanged.
  const float keptXMin = WorldXMin, keptYMin = WorldYMin, keptSx = ViewScaleX, keptSy = ViewScaleY;
  const int16_t keptLeft = DrawingArea.x1, keptBottom = DrawingArea.y2;
  WorldXMin = 0;
  WorldYMin = 0;
  // Pixel x is 20 + 10 * x and the screen row is 300 - 10 * y, so y = 1.2 falls on row 288.
  ViewScaleX = ViewScaleY = 10;  // 1 mm = 10 pixels; world y 0 at screen row 300
  DrawingArea.x1 = 20;
  DrawingArea.y2 = 300;
  auto drawn = [](int x, int y) {
    // The mask compares only the 24 colour bits and ignores the top byte of the pixel.
    const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
    return (fb.pixels[size_t(y) * size_t(fb.width) + size_t(x)] & 0xFFFFFF) != 0xFFFFFF;
  };
  TReliefGrid g;
  BuildReliefHeader(g.header, 11, 11, 0, 0, 1, 1, 0.01f, 0, 0, 0, "MESH");
  ASSERT_TRUE(AllocateReliefRows(g));
  FillReliefCells(g, float(kNoHeightCell));
  RasterizeTriangleFile("T.TMP", g, TVectorRecord{10, 0, 0, 0}, 0, 0, 0, true);
  EXPECT_EQ(QuietFileError, 0);
  // The scan lines lie 0.2 mm above the cell rows: y = 1.2 .. 8.2 at screen
  // rows 288 .. 218, each from the left edge x = 1 (pixel 30) on.
  for (int row = 218; row <= 288; row += 10) EXPECT_TRUE(drawn(33, row)) << "row " << row;
  // The slanted side runs along x + y = 10. At y = 1.2 it is at x = 8.8, pixel 108, so 90 is still
  // inside the span.
  EXPECT_TRUE(drawn(90, 288));
  // One scan line up, at y = 2.2, the span ends at x = 7.8, pixel 98.
  EXPECT_FALSE(drawn(105, 278)) << "right of the triangle";
  // Column 33 lies even in the shortest span, pixels 30 to 38 at row 218. Row 200 is y = 10, above
  // the triangle's top at 9.
  EXPECT_FALSE(drawn(33, 200)) << "above the triangle";
  FreeReliefRows(g);
  ClearProgressBox();
  WorldXMin = keptXMin;
  WorldYMin = keptYMin;
  ViewScaleX = keptSx;
  ViewScaleY = keptSy;
  DrawingArea.x1 = keptLeft;
  DrawingArea.y2 = keptBottom;
  ReleaseWindowDc();
}

// --- grey BMPs into float reliefs --------------------------------------------------------------
std::string GreyBmp(int width, int height) {
  // BMP rows are padded to a multiple of four bytes: a width of 10 takes 12, a width of 4 takes 4.
  const int rowBytes = (width + 3) / 4 * 4;
  // The pixels begin after 14 bytes of file header, 40 of info header and 256 palette entries of 4
  // bytes, 1078 in all.
  std::string b(1078, '\0');
  // Writes a number in the little-endian byte order of the BMP format.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 255);
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(10, 1078);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  b[26] = 1;
  b[28] = 8;
  // 4000 pixels per metre make a step of 0.25 mm. The vertical resolution stays 0 on purpose, to
  // reach the rule that treats it as 1 and gives a step of 1000 mm.
  put32(38, 4000);
  put32(42, 0);
  // The grey value is 10 * r + i with r counted from the top, so each cell tells where it came
  // from. Padding is 0xEE, 238, which would stand out against the 29 at most of a 10 by 3 picture.
  for (int r = height - 1; r >= 0; --r)  // stored bottom-up: file row 0 is the bottom
    for (int i = 0; i < rowBytes; ++i) b += char(i < width ? 10 * r + i : 0xEE);
  return b;
}

TEST_F(ImportCoresTest, AGreyBmpBecomesFloatHeightsTopRowFirst) {
  Put("G.BMP", GreyBmp(10, 3));  // rows of 12 bytes, 2 of them padding
  ConvertBmpToFloatRelief("G.BMP", "F.TMR");
  ASSERT_EQ(QuietFileError, 0);
  const std::string b = Get("F.TMR");
  // 30 cells of 4 bytes behind the head; padding carried over would make the file longer.
  ASSERT_EQ(b.size(), 128u + 3 * 10 * 4);
  TReliefHeader h{};
  std::memcpy(&h, b.data(), 128);
  EXPECT_EQ(h.kind, 10);
  EXPECT_EQ(h.cellFormat, 10);
  EXPECT_EQ(h.rows, 3);
  EXPECT_EQ(h.cellsPerRow, 10);
  EXPECT_FLOAT_EQ(h.stepX, 0.25f);
  EXPECT_FLOAT_EQ(h.stepY, 1000.0f) << "a resolution of 0 counts as 1";
  EXPECT_EQ(h.lowestCell, 0);
  // The extremes are kept as grey values although the cells are floats; at 0.01 mm per grey step
  // 29 gives the height 0.29.
  EXPECT_EQ(h.highestCell, 29);
  EXPECT_FLOAT_EQ(h.highestHeight, 0.29f);
  std::vector<float> cells(30);
  std::memcpy(cells.data(), b.data() + 128, 120);
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(cells[size_t(r * 10 + i)], float(10 * r + i) * 0.01f);
}

TEST_F(ImportCoresTest, UnfitBmpsSetErrorThreeAndWriteNoRelief) {
  const std::string good = GreyBmp(4, 2);
  // Replaces four bytes of a good picture, so each case has a single defect. Setting the bit depth
  // also overwrites the low half of the compression field, which is 0 already.
  auto with = [&](size_t at, uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 255);
    return b;
  };
  // A claimed height of 9 needs 36 bytes of pixels where the file has 8, and 500 bytes end inside
  // the palette.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"4 bits", with(28, 4)},          {"compressed", with(30, 1)},
      {"8192 wide", with(18, 8192)},    {"negative height", with(22, uint32_t(-2))},
      {"rows past the end", with(22, 9)}, {"short head", good.substr(0, 500)},
  };
  for (const auto& [what, bytes] : cases) {
    Put("G.BMP", bytes);
    // A relief from an earlier case would otherwise make the check for no output fail.
    std::filesystem::remove(dir_ / "F.TMR");
    ConvertBmpToFloatRelief("G.BMP", "F.TMR");
    EXPECT_EQ(QuietFileError, kCoreErrorUnreadable) << what;
    EXPECT_FALSE(Exists("F.TMR")) << what;
  }
}

}  // namespace

}  // namespace import_cores_test
