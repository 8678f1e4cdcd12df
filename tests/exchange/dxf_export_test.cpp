// The DXF export read back by an outside reader (python3-ezdxf): the
// entities, layers and coordinates of a fixture path file in both modes,
// the number forms, the layer without layer records, the arc-fitted copy,
// a full disk, a source read that fails or comes short, and the export
// command's dialog and form.
#include "exchange/dxf_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "paths/vector_cleanup.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/param_image.h"
#include "support/record_bytes.h"
#include "tests/exchange/vector_file_fixture.h"
#include "tests/ui/ui_screen.h"
#include "ui/common_dialogs.h"
#include "support/transcript_checks.h"

namespace dxf_export_test {

namespace {

namespace fs = std::filesystem;
using torvtest::Rec;
using torvtest::Records;

constexpr float kPi = float(std::numbers::pi);

std::string ReadbackScript() { return (fs::path(TORV_SOURCE_DIR) / "tests/exchange/dxf_readback.py").string(); }

// A path header's layer record: x 1, the layer as a whole number in z.
TVectorRecord LayerRecord(int32_t layer) {
  TVectorRecord r = Rec(kRecPathLayer, 1, 0);
  SetRecordZInt(r, layer);
  return r;
}

// The fixture: layer 3 from a record 128, a line, a counter-clockwise
// quarter arc, a point within 0.001 of its end, a line, a clockwise half
// arc, a path header that names layer 7 in its layer record (its tool's
// change station 15 in record 157 names none), a full clockwise
// circle, and 3D points; records that are neither (tool block frame, a curve
// segment) are left out.
std::string Fixture() {
  return Records({
      Rec(128, 3, 0),
      Rec(11, 0, 0),
      Rec(10, 10, 0),
      Rec(13, 5, -kPi / 2, kPi / 2),
      Rec(10, 15.0004f, 5),
      Rec(10, 15, 12.5f),
      Rec(13, 2.5f, 0, -kPi),
      Rec(10, 10, 12.5f),
      Rec(1, 0, 0, 12),
      LayerRecord(7),
      Rec(157, 12000, 0, 15),
      Rec(9, 0, 0),
      Rec(11, 30, 30),
      Rec(13, 4, 0, -2 * kPi),
      Rec(10, 30, 30),
      Rec(11, 40, 0, 0),
      Rec(12, 41.25f, 2.5f, -1.5f),
      Rec(14, 42, 2, 0),
      Rec(12, 43.125f, 2.5f, -3),
      Rec(10, 43.125f, 6, 0),
  });
}

// One entity as the reader prints it: its kind, layer and numbers.
struct TEntity {
  std::string kind;
  std::string layer;
  std::vector<double> values;
};

class DxfExport : public exchangetest::VectorFileTest {
 protected:
  // The file read back: audit errors and fixes, then the entities.
  std::vector<TEntity> ReadBack(const std::string& name, int& errors, int& fixes) {
    const torvtest::TContourCheck run = torvtest::RunPythonScript(ReadbackScript(), {(screen_.Dir() / name).string()});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    std::vector<TEntity> out;
    errors = fixes = -1;
    for (const std::string& line : run.Lines()) {
      std::istringstream in(line);
      TEntity e;
      in >> e.kind;
      if (e.kind == "AUDIT") {
        in >> errors >> fixes;
        continue;
      }
      in >> e.layer;
      double v = 0;
      while (in >> v) e.values.push_back(v);
      out.push_back(e);
    }
    return out;
  }
  void ExpectEntities(const std::string& name, const std::vector<TEntity>& expected) {
    int errors = 0, fixes = 0;
    const std::vector<TEntity> got = ReadBack(name, errors, fixes);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(fixes, 0);
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(name + " entity " + std::to_string(i) + " " + expected[i].kind);
      EXPECT_EQ(got[i].kind, expected[i].kind);
      EXPECT_EQ(got[i].layer, expected[i].layer);
      ASSERT_EQ(got[i].values.size(), expected[i].values.size());
      for (size_t k = 0; k < got[i].values.size(); ++k) {
        // Angles are degrees of float radians: 1e-5 there, 1e-6 for lengths.
        const double tolerance = got[i].kind == "ARC" && k >= 4 ? 1e-5 : 1e-6;
        EXPECT_NEAR(got[i].values[k], expected[i].values[k], tolerance) << "value " << k;
      }
    }
  }
};

// Mode 1: lines and arcs. The clockwise arcs are written counter-clockwise
// over the same points; the full circle spans 360 degrees; the point that
// repeats the arc's end draws nothing; the 3D points draw lines.
TEST_F(DxfExport, LinesAndArcsReadBackAsRecorded) {
  Put("JOB.TMP", Fixture());
  WriteDxfFile("JOB.TMP", "OUT.DXF", 8, kDxfLinesAndArcs, 1.0);
  ExpectEntities("OUT.DXF", {
                                {"LINE", "3", {0, 0, 10, 0}},
                                {"ARC", "3", {10, 5, 0, 5, -90, 0, 90}},
                                {"LINE", "3", {15, 5, 15, 12.5}},
                                {"ARC", "3", {12.5, 12.5, 0, 2.5, -180, 0, 180}},
                                {"ARC", "7", {26, 30, 0, 4, -360, 0, 360}},
                                {"LINE", "7", {40, 0, 41.25, 2.5}},
                                {"LINE", "7", {41.25, 2.5, 43.125, 2.5}},
                                {"LINE", "7", {43.125, 2.5, 43.125, 6}},
                            });
}

// Mode 2: one polyline per contour with a first vertex at the start (z 0),
// the arcs left out, the vertices carrying their z.
TEST_F(DxfExport, PolylinesLeaveArcsOutAndKeepDepth) {
  Put("JOB.TMP", Fixture());
  WriteDxfFile("JOB.TMP", "OUT.DXF", 8, kDxfPolylines, 1.0);
  ExpectEntities("OUT.DXF", {
                                {"POLYLINE", "3", {0, 0, 0}},
                                {"VERTEX", "3", {0, 0, 0}},
                                {"VERTEX", "3", {10, 0, 0}},
                                {"VERTEX", "3", {15.0004, 5, 0}},
                                {"VERTEX", "3", {15, 12.5, 0}},
                                {"VERTEX", "3", {10, 12.5, 0}},
                                {"SEQEND", "3", {}},  // the reader files it under its polyline
                                {"POLYLINE", "7", {0, 0, 0}},
                                {"VERTEX", "7", {30, 30, 0}},
                                {"VERTEX", "7", {30, 30, 0}},
                                {"SEQEND", "7", {}},
                                {"POLYLINE", "7", {0, 0, 0}},
                                {"VERTEX", "7", {40, 0, 0}},
                                {"VERTEX", "7", {41.25, 2.5, -1.5}},
                                {"VERTEX", "7", {43.125, 2.5, -3}},
                                {"VERTEX", "7", {43.125, 6, 0}},
                                {"SEQEND", "7", {}},
                            });
}

// Curves that have no entity (a Bezier, an ellipse in record form, an arc
// about its centre, a curve through points) go out from the command as
// lines along them: the file read back draws them, it does not lose them.
// The drawing stays as it was, and no scratch file keeps a copy. (Alone, an
// arc from the current point stays an ARC: the fixture's lone control point
// draws nothing and changes nothing.)
TEST_F(DxfExport, CurvesWithoutAnEntityGoOutAsLinesAlongThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  fs::create_directories(screen_.Dir() / "out");
  WriteParamNameBlock(11, plat::DosPathOf((screen_.Dir() / "out").string()) + "\\");
  struct TCase {
    const char* what;
    std::string drawing;
    double onX, onY;  // a point on the curve away from its ends
  } cases[] = {
      {"Bezier from (0, 0) to (30, 0) over (0, 20) and (30, 20)",
       Records({Rec(11, 0, 0), Rec(14, 0, 20), Rec(15, 30, 20), Rec(16, 30, 0)}), 15, 15},
      {"ellipse in record form about (10, 0)", Records({Rec(11, 20, 0), Rec(20, 10, 5, -1), Rec(21, 0, 6.2831855f, 0)}),
       10, 5},
      {"arc about its centre (5, -20)", Records({Rec(11, 0, -20), Rec(19, 5, -20, -3.1415927f), Rec(10, 10, -20)}), 5,
       -15},
      {"curve through points", Records({Rec(11, 0, 0), Rec(17, 0, 0), Rec(18, 10, 10), Rec(18, 20, 0), Rec(17, 30, 10)}),
       10, 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Put("JOB.TMP", c.drawing);
    fs::remove(screen_.Dir() / "out" / "KURVE.DXF");
    uitest::Script(screen_, "text KURVE\nkey Enter\nkey F1\n");
    ExportDxf("JOB.TMP");
    EXPECT_EQ(Text("JOB.TMP"), c.drawing) << "the drawing stays";
    EXPECT_EQ(Text("VekAR2.TMP"), "");
    int errors = 0, fixes = 0, count = 0;
    double nearest = 1e9;
    for (const TEntity& e : ReadBack("out/KURVE.DXF", errors, fixes)) {
      EXPECT_EQ(e.kind, "LINE");
      if (e.kind != "LINE") continue;
      ++count;
      for (size_t k = 0; k + 1 < e.values.size(); k += 2)
        nearest = std::min(nearest, std::hypot(e.values[k] - c.onX, e.values[k + 1] - c.onY));
    }
    EXPECT_EQ(errors, 0);
    EXPECT_GT(count, 8);
    EXPECT_LT(nearest, 0.3);
  }
}

// The command in polyline mode: a polyline has no arcs, so the fixture's
// arcs go out as the points along them; the polyline runs along each arc,
// not straight across it, and the full circle is a ring of vertices, not
// one point twice. Every vertex lies on the drawn path.
TEST_F(DxfExport, ThePolylineCommandRunsAlongArcs) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  fs::create_directories(screen_.Dir() / "out");
  WriteParamNameBlock(11, plat::DosPathOf((screen_.Dir() / "out").string()) + "\\");
  uint8_t block[kDxfSettingsBlockSize] = {};
  GetParamBlock(kDxfSettingsBlock, block, kDxfSettingsBlockSize);
  block[kDxfDecimalsOffset] = 6;
  block[kDxfModeOffset] = uint8_t(kDxfPolylines);
  PutParamBlock(kDxfSettingsBlock, block, kDxfSettingsBlockSize);
  Put("JOB.TMP", Fixture());
  uitest::Script(screen_, "text BOGEN\nkey Enter\nkey F1\n");
  ExportDxf("JOB.TMP");
  EXPECT_EQ(Text("JOB.TMP"), Fixture()) << "the drawing stays";
  EXPECT_EQ(Text("VekAR2.TMP"), "");
  int errors = 0, fixes = 0;
  std::vector<std::vector<TEntity>> polylines;
  for (const TEntity& e : ReadBack("out/BOGEN.DXF", errors, fixes)) {
    if (e.kind == "POLYLINE") polylines.emplace_back();
    if (e.kind == "VERTEX" && !polylines.empty()) polylines.back().push_back(e);
  }
  EXPECT_EQ(errors, 0);
  ASSERT_EQ(polylines.size(), 3u);
  // The vertices on a circle about (cx, cy) of radius r, and the least x and
  // y they reach.
  struct TOnCircle {
    double cx, cy, r;
    int count = 0;
    double leastX = 1e9, leastY = 1e9;
    bool Take(const TEntity& v) {
      if (std::fabs(std::hypot(v.values[0] - cx, v.values[1] - cy) - r) > 1e-3) return false;
      ++count;
      leastX = std::min(leastX, v.values[0]);
      leastY = std::min(leastY, v.values[1]);
      return true;
    }
  };
  const auto at = [](const TEntity& v, double x, double y) {
    return std::fabs(v.values[0] - x) < 1e-4 && std::fabs(v.values[1] - y) < 1e-4;
  };
  // (0, 0), (10, 0), the quarter about (10, 5), (15.0004, 5), (15, 12.5),
  // the clockwise half about (12.5, 12.5) through (12.5, 10), (10, 12.5).
  const std::vector<TEntity>& first = polylines[0];
  ASSERT_GE(first.size(), 2u);
  EXPECT_TRUE(at(first[0], 0, 0) && at(first[1], 10, 0));
  EXPECT_TRUE(at(first.back(), 10, 12.5));
  TOnCircle quarter{10, 5, 5}, half{12.5, 12.5, 2.5};
  for (const TEntity& v : first) {
    SCOPED_TRACE(testing::Message() << v.values[0] << " " << v.values[1]);
    EXPECT_TRUE(at(v, 0, 0) || at(v, 15.0004, 5) || at(v, 15, 12.5) || quarter.Take(v) || half.Take(v));
  }
  EXPECT_GE(quarter.count, 4);
  EXPECT_GE(half.count, 4);
  EXPECT_LT(half.leastY, 10.05) << "the half arc runs through its lowest point";
  TOnCircle ring{26, 30, 4};
  for (const TEntity& v : polylines[1]) EXPECT_TRUE(ring.Take(v));
  EXPECT_GE(ring.count, 8);
  EXPECT_LT(ring.leastX, 22.05) << "the ring reaches the far side";
  // The 3D contour keeps its depths.
  const std::vector<std::vector<double>> third = {{40, 0, 0}, {41.25, 2.5, -1.5}, {43.125, 2.5, -3}, {43.125, 6, 0}};
  ASSERT_EQ(polylines[2].size(), third.size());
  for (size_t i = 0; i < third.size(); ++i)
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(polylines[2][i].values[k], third[i][k], 1e-6) << i;
}

// Pens 1 and 2 of a plot became layers 0 and 1; their paths, each after a
// path header whose tool has change station 15, go out on layers "0" and
// "1", never on the station's number. A damaged layer record (a float where
// the whole number belongs) keeps the layer before it.
TEST_F(DxfExport, EachPathBlockGoesOutOnItsOwnLayerNotOnItsChangeStation) {
  CurrentLayer = 4;
  TVectorRecord damaged = Rec(kRecPathLayer, 1, 0, 3.0f);
  Put("JOB.TMP", Records({Rec(1, 0, 0, 12), LayerRecord(0), Rec(150, 1, 0, 0), Rec(157, 20000, 0, 15),
                          Rec(11, 0, 0), Rec(10, 10, 0), Rec(9, 0, 0),
                          Rec(1, 0, 0, 12), LayerRecord(1), Rec(150, 1, 0, 0), Rec(157, 20000, 0, 15),
                          Rec(11, 0, 5), Rec(10, 10, 5), Rec(9, 0, 0), damaged, Rec(11, 0, 7), Rec(10, 10, 7)}));
  for (const int mode : {kDxfLinesAndArcs, kDxfPolylines}) {
    WriteDxfFile("JOB.TMP", "OUT.DXF", 3, mode, 1.0);
    int errors = 0, fixes = 0;
    std::vector<std::string> layers;
    for (const TEntity& e : ReadBack("OUT.DXF", errors, fixes))
      if (e.kind == "LINE" || e.kind == "POLYLINE") layers.push_back(e.layer);
    EXPECT_EQ(layers, (std::vector<std::string>{"0", "1", "1"})) << "mode " << mode;
  }
}

// The bytes: CR LF everywhere, group codes in three characters, LINE values
// with the decimals, ARC values with at least 4, the closing pairs.
TEST_F(DxfExport, NumbersTakeTheDecimalsAndArcsAtLeastFour) {
  Put("JOB.TMP", Records({Rec(11, 0, 0), Rec(10, 12.5f, -0.25f), Rec(13, 5, 0, kPi / 2)}));
  WriteDxfFile("JOB.TMP", "OUT.DXF", 3, kDxfLinesAndArcs, 1.0);
  EXPECT_EQ(Text("OUT.DXF"),
            "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"
            "  0\r\nLINE\r\n  8\r\n0\r\n 10\r\n0.000\r\n 20\r\n0.000\r\n 11\r\n12.500\r\n 21\r\n-0.250\r\n"
            "  0\r\nARC\r\n  8\r\n0\r\n 10\r\n7.5000\r\n 20\r\n-0.2500\r\n 30\r\n0.0\r\n 40\r\n5.0000\r\n"
            " 50\r\n0.0000\r\n 51\r\n90.0000\r\n"
            "  0\r\nENDSEC\r\n  0\r\nEOF\r\n");
}

TEST_F(DxfExport, NumberFormsAreFixedWithoutBlanks) {
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {{12.5, 3, "12.500"}, {5, 4, "5.0000"}, {-0.25, 3, "-0.250"}, {123456.789, 8, "123456.78900000"},
               {0, 8, "0.00000000"}, {-1e-9, 3, "-0.000"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDxfNumber(c.value, c.decimals), c.text) << c.value;
}

// The writer's own conversion gives exactly what std::to_chars gives in
// fixed form: floats and doubles of every size the files hold, values that
// lie exactly halfway between two outputs (a tie goes to the even digit),
// tiny and negative ones, and those outside its fast road.
TEST_F(DxfExport, NumbersMatchTheFixedConversionExactly) {
  std::vector<double> values = {0.0,     -0.0,   0.0625,   0.1875, 2.5e-4, -2.5e-4, 1.0005, 0.00015,
                                1e-300,  -1e-30, 9999999999.5, 1e10, 1.5e12, -3e15, 4.9e-324, 123456.125,
                                // just below a half, their products in double land on it
                                0.15, -0.35, 1.05, 1.15, 0.0015, 2.675};
  uint64_t seed = 88172645463325252ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int i = 0; i < 20000; ++i) {
    const double unit = double(next() % 1000000007) / 1000000007.0;
    const double scale = std::pow(10.0, double(int(next() % 16) - 6));
    const double v = (next() & 1 ? -1 : 1) * unit * scale;
    values.push_back(v);
    values.push_back(double(float(v)));
    values.push_back(double(int64_t(next() % 2000001) - 1000000) / double(1 << (next() % 20)));  // ties
  }
  int differences = 0;
  for (const double v : values) {
    for (int d = 0; d <= 9; ++d) {
      char want[400];
      const std::to_chars_result r = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, d);
      ASSERT_EQ(r.ec, std::errc());
      const std::string expected(want, r.ptr);
      if (FormatDxfNumber(v, d) != expected && ++differences < 10)
        ADD_FAILURE() << std::hexfloat << v << " with " << d << ": " << FormatDxfNumber(v, d) << " not " << expected;
    }
  }
  EXPECT_EQ(differences, 0);
}

// A random path file (every record kind, lengths from 1e-4 to 1e5, halfway
// values, full turns, arcs ending on the next point, records that are no
// numbers) gives byte for byte the files the export wrote before its fast
// number road: in both modes, with a scale and with few and many decimals.
std::string RandomPathFile() {
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  auto length = [&next] {
    const float unit = float(next() % 1000003) / 1000003.0f;
    const float value = unit * std::pow(10.0f, float(int(next() % 10) - 4));
    return next() % 4 == 0 ? -value : value;
  };
  auto tie = [&next] { return float(int64_t(next() % 200001) - 100000) / float(1 << (next() % 12)); };
  std::string bytes;
  auto add = [&bytes](const TVectorRecord& r) { bytes.append(reinterpret_cast<const char*>(&r), sizeof r); };
  for (int i = 0; i < 400; ++i) {
    const uint64_t pick = next() % 20;
    if (pick < 2) {
      add(Rec(11, length(), tie()));
    } else if (pick < 9) {
      add(Rec(uint8_t(next() % 2 ? 10 : 12), tie(), length(), length()));
    } else if (pick < 12) {
      const float sweep = next() % 5 == 0 ? 2 * kPi : float(int(next() % 2001) - 1000) / 150.0f;
      add(Rec(13, std::fabs(length()) + 0.5f, float(int(next() % 629) - 314) / 100.0f, next() % 2 ? sweep : -sweep));
      if (next() % 2) add(Rec(10, tie(), tie()));
    } else if (pick == 12) {
      add(Rec(128, float(next() % 300), 0));
    } else if (pick == 13) {
      // A path header's layer (the whole number the files once took from a
      // halfway value, rounded to even), then its tool's change station.
      add(LayerRecord(int32_t(std::nearbyint(float(next() % 1000) + 0.5f))));
      add(Rec(157, 0, 0, 15));
    } else if (pick == 14) {
      add(Rec(uint8_t(next() % 2 ? 1 : 14), length(), length(), length()));
    } else if (pick == 15) {
      add(Rec(10, std::numeric_limits<float>::quiet_NaN(), 1, 1));
    } else {
      add(Rec(10, length(), tie(), tie()));
    }
  }
  return bytes;
}

TEST_F(DxfExport, ARandomPathFileGivesTheSameBytesAsBefore) {
  CurrentLayer = 5;
  Put("JOB.TMP", RandomPathFile());
  const struct {
    int mode;
    int decimals;
    double scale;
    const char* golden;
  } cases[] = {{kDxfLinesAndArcs, 3, 1.0, "random_lines_3.dxf"},
               {kDxfLinesAndArcs, 8, 2.54, "random_lines_8.dxf"},
               {kDxfPolylines, 5, 1.0, "random_polylines_5.dxf"},
               {kDxfPolylines, 8, 0.1, "random_polylines_8.dxf"}};
  for (const auto& c : cases) {
    WriteDxfFile("JOB.TMP", "OUT.DXF", c.decimals, c.mode, c.scale);
    std::ifstream in(fs::path(TORV_SOURCE_DIR) / "tests/exchange/dxf_export_golden" / c.golden, std::ios::binary);
    ASSERT_TRUE(in) << c.golden;
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string got = Text("OUT.DXF");
    ASSERT_EQ(got.size(), expected.size()) << c.golden;
    const size_t at = size_t(std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin());
    EXPECT_EQ(at, got.size()) << c.golden << " differs at byte " << at << ": "
                              << got.substr(at > 40 ? at - 40 : 0, 80) << " not "
                              << expected.substr(at > 40 ? at - 40 : 0, 80);
  }
}

// Around the edge of the writer's own road: ten integral digits, values that
// round up to the next power of ten, and the first ones left to the general
// conversion.
TEST_F(DxfExport, NumbersAtTheEdgeOfTheFastRoadMatchTheFixedConversion) {
  for (const double v : {8999999999.5, 8999999999.999999, -8999999999.4999995, 9e9, 9999999999.5, 999999999.9999999,
                         99999.99999, 9.9999999995, 0.99999999995, 1e9, 1234567890.0625}) {
    for (int d = 0; d <= 9; ++d) {
      char want[400];
      const std::to_chars_result r = std::to_chars(want, want + sizeof want, v, std::chars_format::fixed, d);
      ASSERT_EQ(r.ec, std::errc());
      EXPECT_EQ(FormatDxfNumber(v, d), std::string(want, r.ptr)) << std::hexfloat << v << " with " << d;
    }
  }
}

// Without layer records every entity goes on the current layer's number.
TEST_F(DxfExport, WithoutLayerRecordsTheCurrentLayerNamesEveryEntity) {
  CurrentLayer = 12;
  Put("JOB.TMP", Records({Rec(11, 0, 0), Rec(10, 1, 1), Rec(13, 1, 0, kPi)}));
  for (int mode : {kDxfLinesAndArcs, kDxfPolylines}) {
    WriteDxfFile("JOB.TMP", "OUT.DXF", 4, mode, 1.0);
    int errors = 0, fixes = 0;
    const std::vector<TEntity> got = ReadBack("OUT.DXF", errors, fixes);
    ASSERT_FALSE(got.empty());
    for (const TEntity& e : got) EXPECT_EQ(e.layer, "12") << mode << " " << e.kind;
  }
}

// A path far longer than the output buffer: every LINE and VERTEX reads
// back, each LINE starting at the previous one's end, across the writes.
TEST_F(DxfExport, APathOfSeveralBuffersReadsBackWhole) {
  constexpr int kPoints = 30000;
  std::string job = Records({Rec(11, 0, 0)});
  std::vector<TEntity> lines;
  std::vector<TEntity> polyline = {{"POLYLINE", "0", {0, 0, 0}}, {"VERTEX", "0", {0, 0, 0}}};
  float x = 0, y = 0;
  for (int i = 1; i <= kPoints; ++i) {
    const float nx = float(i % 997) * 0.37f - 150.0f, ny = float(i % 641) * 1.9f, z = -float(i % 5);
    job += Records({Rec(uint8_t(i % 2 != 0 ? 10 : 12), nx, ny, z)});
    lines.push_back({"LINE", "0", {x, y, nx, ny}});
    polyline.push_back({"VERTEX", "0", {nx, ny, z}});
    x = nx;
    y = ny;
  }
  polyline.push_back({"SEQEND", "0", {}});
  Put("JOB.TMP", job);
  WriteDxfFile("JOB.TMP", "LINES.DXF", 8, kDxfLinesAndArcs, 1.0);
  WriteDxfFile("JOB.TMP", "POLY.DXF", 8, kDxfPolylines, 1.0);
  EXPECT_GT(fs::file_size(screen_.Dir() / "LINES.DXF"), 2 * kDxfOutputBufferBytes);
  EXPECT_GT(fs::file_size(screen_.Dir() / "POLY.DXF"), 2 * kDxfOutputBufferBytes);
  ExpectEntities("LINES.DXF", lines);
  ExpectEntities("POLY.DXF", polyline);
}

// The text std::to_chars gives in fixed form.
std::string Fixed(double value, int decimals) {
  char text[400];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, r.ptr);
}

// The LINE and VERTEX values of a DXF text, one string per entity: the
// values of group codes 10, 20 and 11, 21 (LINE) or 30 (VERTEX), blank
// between them.
std::vector<std::string> PointValues(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::vector<std::string> entities;
  bool point = false;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string& code = lines[i];
    const std::string& value = lines[i + 1];
    if (code == "  0") {
      point = value == "LINE" || value == "VERTEX";
      if (point) entities.emplace_back();
    } else if (point && (code == " 10" || code == " 20" || code == " 30" || code == " 11" || code == " 21")) {
      entities.back() += (entities.back().empty() ? "" : " ") + value;
    }
  }
  return entities;
}

// Every LINE and VERTEX value reads as the fixed conversion of its record,
// also where a value repeats the one before on its axis: a LINE's start, an
// axis-parallel step, one depth; 0 after -0, values too long for the short
// road or written by the fixed conversion, a move, a layer change between.
TEST_F(DxfExport, RepeatedValuesAreWrittenAsTheirRecords) {
  const float big = 3e38f;
  const struct {
    uint8_t type;
    float x, y, z;
  } path[] = {{11, 0.5f, -0.0f, 0},
              {10, -0.0f, 2.5e-5f, -1},
              {10, 0.0f, 2.5e-5f, -1},
              {10, 0.0f, 7, -1},
              {10, 1.5e12f, -7.125f, -1},
              {128, 4, 0, 0},
              {10, 1.5e12f, -7.125f, -1},
              {10, big, -big, -1},
              {10, 12345.678f, 1.5e-4f, -1},
              {12, 12345.678f, 99999.99f, -2.5f},
              {11, -1, -1, 0},
              {10, -2, -1, -0.0f},
              {12, -2, -3, -0.0f}};
  std::string job;
  for (const auto& p : path) job += Records({Rec(p.type, p.x, p.y, p.z)});
  Put("JOB.TMP", job);
  for (const int decimals : {3, 4, 8}) {
    SCOPED_TRACE(decimals);
    std::vector<std::string> lines, vertices;
    float x = 0, y = 0;
    for (const auto& p : path) {
      const std::string to = Fixed(p.x, decimals) + " " + Fixed(p.y, decimals);
      if (p.type == 11) vertices.push_back(to + " 0.0");
      if (p.type == 10 || p.type == 12) {
        lines.push_back(Fixed(x, decimals) + " " + Fixed(y, decimals) + " " + to);
        vertices.push_back(to + " " + Fixed(p.z, decimals));
      }
      if (p.type != 128) {
        x = p.x;
        y = p.y;
      }
    }
    WriteDxfFile("JOB.TMP", "LINES.DXF", decimals, kDxfLinesAndArcs, 1.0);
    WriteDxfFile("JOB.TMP", "POLY.DXF", decimals, kDxfPolylines, 1.0);
    EXPECT_EQ(PointValues(Text("LINES.DXF")), lines);
    EXPECT_EQ(PointValues(Text("POLY.DXF")), vertices);
  }
}

// The ARC entities of a DXF text, each from its "  0" to the next.
std::vector<std::string> ArcTexts(const std::string& text) {
  std::vector<std::string> arcs;
  for (size_t at = text.find("  0\r\nARC\r\n"); at != std::string::npos; at = text.find("  0\r\nARC\r\n", at + 1))
    arcs.push_back(text.substr(at, text.find("  0\r\n", at + 1) - at));
  return arcs;
}

// Each mode and number of decimals has its own record loop: each one writes
// its LINE and VERTEX values with its decimals and its ARC values with at
// least four; a number outside 3-8 takes the nearest.
TEST_F(DxfExport, EveryModeAndNumberOfDecimalsWritesItsOwnDigits) {
  Put("JOB.TMP", Records({Rec(11, 1.0625f, -2.5f), Rec(10, 3.1f, 4.75f, -0.5f), Rec(13, 2.5f, 0, kPi / 2)}));
  for (int asked = 2; asked <= 9; ++asked) {
    const int decimals = std::clamp(asked, 3, 8), arc = std::max(decimals, 4);
    SCOPED_TRACE(asked);
    WriteDxfFile("JOB.TMP", "LINES.DXF", asked, kDxfLinesAndArcs, 1.0);
    WriteDxfFile("JOB.TMP", "POLY.DXF", asked, kDxfPolylines, 1.0);
    const std::string from = Fixed(1.0625f, decimals) + " " + Fixed(-2.5f, decimals);
    const std::string to = Fixed(3.1f, decimals) + " " + Fixed(4.75f, decimals);
    EXPECT_EQ(PointValues(Text("LINES.DXF")), std::vector<std::string>{from + " " + to});
    EXPECT_EQ(PointValues(Text("POLY.DXF")),
              (std::vector<std::string>{from + " 0.0", to + " " + Fixed(-0.5f, decimals)}));
    const std::vector<std::string> arcs = ArcTexts(Text("LINES.DXF"));
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_NE(arcs[0].find(" 40\r\n" + Fixed(2.5, arc) + "\r\n 50\r\n" + Fixed(0, arc) + "\r\n 51\r\n" +
                           Fixed(double(kPi / 2) * 180.0 / std::numbers::pi, arc) + "\r\n"),
              std::string::npos)
        << arcs[0];
  }
}

// An ARC reads the same after others as alone: repeated radii, angles and
// centre coordinates, an angle of -0 after 0, a full circle.
TEST_F(DxfExport, ArcsAfterOthersReadAsAlone) {
  const struct {
    float x, y, radius, start, sweep;
  } arcs[] = {{0, 0, 5, 0, kPi / 2},     {10, 0, 5, 0, kPi / 2},     {10, 0, 2.5f, 0, kPi / 2},
              {20, 5, 5, -0.0f, kPi / 2}, {20, 5, 5, kPi / 2, -kPi},  {30, 30, 4, 0, -2 * kPi},
              {30, 30, 4, 0, -2 * kPi}};
  for (const int decimals : {3, 8}) {
    SCOPED_TRACE(decimals);
    std::string all;
    std::vector<std::string> alone;
    for (const auto& a : arcs) {
      const std::string job = Records({Rec(11, a.x, a.y), Rec(13, a.radius, a.start, a.sweep)});
      all += job;
      Put("JOB.TMP", job);
      WriteDxfFile("JOB.TMP", "ONE.DXF", decimals, kDxfLinesAndArcs, 1.0);
      const std::vector<std::string> one = ArcTexts(Text("ONE.DXF"));
      ASSERT_EQ(one.size(), 1u);
      alone.push_back(one[0]);
    }
    Put("JOB.TMP", all);
    WriteDxfFile("JOB.TMP", "ALL.DXF", decimals, kDxfLinesAndArcs, 1.0);
    EXPECT_EQ(ArcTexts(Text("ALL.DXF")), alone);
  }
}

// With an arc tolerance, mode 1 writes a fitted copy: the points of a circle
// become arcs through them; the input file stays as it was, and the scratch
// copy is emptied afterwards. Mode 2 writes the points.
TEST_F(DxfExport, AnArcToleranceWritesTheFittedCopyAndLeavesTheInput) {
  std::string job = Records({Rec(11, 10, 0)});
  for (int i = 1; i <= 72; ++i) {
    const double a = 2 * std::numbers::pi * i / 72;
    job += Records({Rec(10, float(10 * std::cos(a)), float(10 * std::sin(a)))});
  }
  Put("JOB.TMP", job);
  SetArcFitTolerance(0.01f);
  WriteDxfFile("JOB.TMP", "OUT.DXF", 6, kDxfLinesAndArcs, 1.0);
  EXPECT_EQ(Text("JOB.TMP"), job);
  EXPECT_EQ(Text("VekAR2.TMP"), "");
  EXPECT_EQ(Text("VekAR3.TMP"), "");
  int errors = 0, fixes = 0;
  const std::vector<TEntity> got = ReadBack("OUT.DXF", errors, fixes);
  EXPECT_EQ(errors, 0);
  int arcs = 0;
  for (const TEntity& e : got) {
    if (e.kind != "ARC") continue;
    ++arcs;
    EXPECT_NEAR(std::hypot(e.values[0], e.values[1]), 0.0, 0.05) << "centre";
    EXPECT_NEAR(e.values[3], 10.0, 0.05) << "radius";
  }
  EXPECT_GT(arcs, 0);
  EXPECT_LT(got.size(), 72u / 4) << "the 72 chords are fitted";
  WriteDxfFile("JOB.TMP", "POLY.DXF", 6, kDxfPolylines, 1.0);
  EXPECT_EQ(ReadBack("POLY.DXF", errors, fixes).size(), 1u + 1 + 72 + 1);
}

// A full disk: one message naming the file, and the file there before stays
// whole (no cut DXF under its name).
TEST_F(DxfExport, AFullDiskIsToldOnceAndKeepsTheOldFile) {
  Put("OUT.DXF", "old drawing");
  std::string job = Records({Rec(11, 0, 0)});
  for (int i = 0; i < 2000; ++i) job += Records({Rec(10, float(i), float(i % 7))});
  Put("JOB.TMP", job);
  plat::gDiskBytesLeft = 15000;
  WriteDxfFile("JOB.TMP", "OUT.DXF", 8, kDxfLinesAndArcs, 1.0);
  plat::gDiskBytesLeft = -1;
  const std::string transcript = Text("transcript.txt");
  EXPECT_EQ(torvtest::MessageBoxCount(transcript), 1) << transcript;
  EXPECT_NE(transcript.find("OUT.DXF"), std::string::npos) << transcript;
  EXPECT_EQ(Text("OUT.DXF"), "old drawing");
  EXPECT_FALSE(std::filesystem::exists(screen_.Dir() / "OUT.DXF.$$$"));
  // With room again the export is whole.
  WriteDxfFile("JOB.TMP", "OUT.DXF", 8, kDxfLinesAndArcs, 1.0);
  EXPECT_NE(Text("OUT.DXF").find("  0\r\nEOF\r\n"), std::string::npos);
}

// A read of the source that fails (a failing disk) or comes short (a file
// cut short while it is read) in the first block, midway or in the last
// record: the old file stays whole, no temporary is left, and the read's
// failure is kept for the command's box.
TEST_F(DxfExport, ASourceReadThatFailsOrComesShortKeepsTheOldFile) {
  std::string job = Records({Rec(11, 0, 0)});
  for (int i = 0; i < 19999; ++i) job += Records({Rec(10, float(i % 500), float(i / 500))});
  Put("JOB.TMP", job);
  const int64_t sourceBytes = int64_t(job.size());
  const std::string old("old drawing\0\xff", 13);
  for (const int mode : {kDxfLinesAndArcs, kDxfPolylines}) {
    for (const int64_t readable : {int64_t(100 * kVectorRecordSize + 5), sourceBytes / 2, sourceBytes - 1}) {
      for (const int err : {EIO, 0}) {
        SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(readable) + " bytes readable" +
                     (err == 0 ? ", cut short" : ", failing disk"));
        Put("OUT.DXF", old);
        Put("MENUREC.TXT", "");
        ErrorCode = 0;
        plat::gReadLimitErrno = err;
        plat::gReadBytesLeft = readable;
        EXPECT_FALSE(WriteDxfFile("JOB.TMP", "OUT.DXF", 4, mode, 1.0));
        plat::gReadBytesLeft = -1;
        EXPECT_EQ(Text("OUT.DXF"), old);
        EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.DXF.$$$"));
        EXPECT_EQ(ErrorCode, 1011);
        EXPECT_EQ(LastIoFailureFile, "JOB.TMP");
        EXPECT_EQ(LastIoFailure, err == 0 ? 100 : 5);
        // The journal holds the read's failure, and no word of a write of
        // the temporary (none failed; its removal is no news).
        const std::string journal = Text("MENUREC.TXT");
        EXPECT_NE(journal.find("\" -> BlockRead()"), std::string::npos) << journal;
        EXPECT_EQ(journal.find("$$$"), std::string::npos) << journal;
      }
    }
  }
  EXPECT_EQ(Text("transcript.txt").find("msgbox|"), std::string::npos) << "the command's loop tells the failure";
  ErrorCode = 0;
  plat::gReadBytesLeft = sourceBytes;
  EXPECT_TRUE(WriteDxfFile("JOB.TMP", "OUT.DXF", 4, kDxfLinesAndArcs, 1.0)) << "every byte readable";
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_NE(Text("OUT.DXF").find("  0\r\nEOF\r\n"), std::string::npos);
}

// With an arc tolerance the source goes through a copy, the grid snap and
// the fit before the export reads it: a read that fails or comes short in
// any of these steps leaves the old file whole and tells the read's failure
// with the file it read, and no scratch file holds a part of the drawing.
TEST_F(DxfExport, AFailedReadInTheCopyOrTheFitKeepsTheOldFile) {
  std::string job = Records({Rec(11, 10, 0)});
  for (int i = 1; i <= 7200; ++i) {
    const double a = 2 * std::numbers::pi * i / 720;
    job += Records({Rec(10, float((10 + i / 720) * std::cos(a)), float((10 + i / 720) * std::sin(a)))});
  }
  Put("JOB.TMP", job);
  SetArcFitTolerance(0.01f);
  // The fitted drawing's size: the same fit on a copy of its own.
  Put("CHECK.TMP", job);
  ASSERT_TRUE(FitArcsToVectorFile("CHECK.TMP", "FITTED.TMP", 0, 6.2831855, 0.01f, 10000.0));
  const int64_t n = int64_t(job.size());
  const int64_t fitted = int64_t(Text("FITTED.TMP").size());
  ASSERT_GT(fitted, 4 * kVectorRecordSize);
  const std::string old("old drawing\0\xff", 13);
  const struct {
    const char* step;
    int64_t readable;
    const char* file;
  } cases[] = {
      {"the copy's first piece", 100, "JOB.TMP"},
      {"the copy's last bytes", n - 1, "JOB.TMP"},
      {"the snap's read", n + n / 2, "VekAR3.TMP"},
      {"the fit's read", 2 * n + n / 2, "VekAR3.TMP"},
      {"the export's read", 3 * n + fitted / 2, "VekAR2.TMP"},
  };
  for (const auto& c : cases) {
    for (const int err : {EIO, 0}) {
      SCOPED_TRACE(std::string(c.step) + (err == 0 ? ", cut short" : ", failing disk"));
      Put("OUT.DXF", old);
      Put("MENUREC.TXT", "");
      ErrorCode = 0;
      plat::gReadLimitErrno = err;
      plat::gReadBytesLeft = c.readable;
      EXPECT_FALSE(WriteDxfFile("JOB.TMP", "OUT.DXF", 4, kDxfLinesAndArcs, 1.0));
      plat::gReadBytesLeft = -1;
      EXPECT_EQ(Text("OUT.DXF"), old);
      EXPECT_FALSE(fs::exists(screen_.Dir() / "OUT.DXF.$$$"));
      EXPECT_EQ(ErrorCode, 1011);
      EXPECT_EQ(LastIoFailureFile, c.file);
      EXPECT_EQ(LastIoFailure, err == 0 ? 100 : 5);
      EXPECT_EQ(Text("JOB.TMP"), job);
      EXPECT_EQ(Text("VekAR2.TMP"), "");
      EXPECT_EQ(Text("VekAR3.TMP"), "");
      EXPECT_EQ(Text("MENUREC.TXT").find("$$$"), std::string::npos) << Text("MENUREC.TXT");
    }
  }
  EXPECT_EQ(Text("transcript.txt").find("msgbox|"), std::string::npos) << "the command's loop tells the failure";
  ErrorCode = 0;
  plat::gReadBytesLeft = 3 * n + fitted;
  EXPECT_TRUE(WriteDxfFile("JOB.TMP", "OUT.DXF", 4, kDxfLinesAndArcs, 1.0)) << "every byte readable";
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_NE(Text("OUT.DXF").find("ARC\r\n"), std::string::npos);
}

// Esc between blocks is no failed read: the file ends where it stopped,
// with its closing lines, and is saved.
TEST_F(DxfExport, AStopByEscSavesTheEntitiesUpToWhereTheyStopped) {
  std::string job = Records({Rec(11, 0, 0)});
  for (int i = 0; i < 19999; ++i) job += Records({Rec(10, float(i % 500), float(i / 500))});
  Put("JOB.TMP", job);
  Put("OUT.DXF", "old drawing");
  uitest::Script(screen_, "answer y\n");  // yes to the question whether to stop
  PushKeyCode(27);
  EXPECT_TRUE(WriteDxfFile("JOB.TMP", "OUT.DXF", 4, kDxfLinesAndArcs, 1.0));
  AbortFlag = 0;
  const std::string text = Text("OUT.DXF");
  size_t lines = 0;
  for (size_t at = text.find("LINE\r\n"); at != std::string::npos; at = text.find("LINE\r\n", at + 1)) ++lines;
  EXPECT_EQ(lines, 4999u) << "the first block of 5000 records";
  EXPECT_TRUE(text.ends_with("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
}

// Bad records (not a number) put nothing into the file; the rest is written.
TEST_F(DxfExport, RecordsThatAreNoNumbersAreLeftOut) {
  const float nan = std::nanf("");
  Put("JOB.TMP", Records({Rec(11, 0, 0), Rec(10, nan, 1), Rec(10, 2, 2), Rec(128, nan, 0), Rec(10, 3, 3)}));
  WriteDxfFile("JOB.TMP", "OUT.DXF", 3, kDxfLinesAndArcs, 1.0);
  EXPECT_EQ(Text("OUT.DXF").find("nan"), std::string::npos);
  ExpectEntities("OUT.DXF", {{"LINE", "0", {0, 0, 2, 2}}, {"LINE", "0", {2, 2, 3, 3}}});
}

// The command: the save dialog, then the form; a cancelled form writes
// nothing and keeps block 21; a confirmed one stores its values there.
TEST_F(DxfExport, TheCommandAsksNameAndSettingsAndACancelWritesNothing) {
  Put("JOB.TMP", Fixture());
  fs::create_directories(screen_.Dir() / "out");
  WriteParamNameBlock(11, plat::DosPathOf((screen_.Dir() / "out").string()) + "\\");
  uitest::Script(screen_, "text TEIL\nkey Enter\nkey Esc\n");
  ExportDxf("JOB.TMP");
  EXPECT_TRUE(fs::is_empty(screen_.Dir() / "out"));
  int decimals = 0, mode = 0;
  GetDxfSettings(decimals, mode);
  EXPECT_EQ(decimals, 3);
  EXPECT_EQ(mode, kDxfLinesAndArcs);

  uitest::Script(screen_, "text TEIL\nkey Enter\ntext 5\nkey Enter\nkey F1\n");
  ExportDxf("JOB.TMP");
  GetDxfSettings(decimals, mode);
  EXPECT_EQ(decimals, 5);
  std::string written;
  for (const auto& e : fs::directory_iterator(screen_.Dir() / "out")) written = e.path().filename().string();
  ASSERT_FALSE(written.empty());
  EXPECT_NE(Text("out/" + written).find("\r\n12.50000\r\n"), std::string::npos) << "five decimals";
}

}  // namespace

}  // namespace dxf_export_test
