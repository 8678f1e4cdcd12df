// The WMF import: polylines, polygons and polypolygons as contours, the
// placeable and the plain header (a disk metafile too), the unit, records
// passed over, and the bad records: a size below the head, counts reaching
// past their record, polygons of 0 points, a file ending inside a record,
// parameters beyond the work buffer; the file appended to the layer.
#include "exchange/wmf_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/drawing_file.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "model/layer_files.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace wmf_import_test {

namespace {

namespace fs = std::filesystem;
using viewtest::ReadRecordFile;
using viewtest::Rec;
using viewtest::WriteRecordFile;

// A metafile written word by word.
struct TWmf {
  std::string bytes;
  TWmf& Word(int v) {
    bytes.push_back(char(v & 0xFF));
    bytes.push_back(char((v >> 8) & 0xFF));
    return *this;
  }
  TWmf& Long(uint32_t v) { return Word(int(v & 0xFFFF)).Word(int(v >> 16)); }
  // The standard header: type, 9 words, version, size, objects, largest record, 0.
  TWmf& Header(int type = 1, int words = 9) {
    Word(type).Word(words).Word(0x0300).Long(0).Word(0).Long(0).Word(0);
    for (int i = 9; i < words; ++i) Word(0x7777);  // a longer header's rest
    return *this;
  }
  TWmf& Placeable() {
    Long(kWmfPlaceableKey).Word(0).Word(0).Word(0).Word(1000).Word(1000).Word(600).Long(0).Word(0);
    return *this;
  }
  TWmf& Record(int function, const std::vector<int>& words) {
    Long(uint32_t(3 + words.size())).Word(function);
    for (int w : words) Word(w);
    return *this;
  }
  TWmf& Poly(int function, const std::vector<std::pair<int, int>>& points) {
    std::vector<int> words = {int(points.size())};
    for (const auto& [x, y] : points) words.insert(words.end(), {x, y});
    return Record(function, words);
  }
  TWmf& End() { return Record(kWmfEnd, {}); }
};

std::vector<TVectorRecord> Read(const TWmf& wmf, TWmfReadResult* result = nullptr) {
  std::vector<TVectorRecord> out;
  const TWmfReadResult r =
      ReadWmfBytes(reinterpret_cast<const uint8_t*>(wmf.bytes.data()), wmf.bytes.size(), out);
  if (result != nullptr) *result = r;
  return out;
}

// Type and the point in units (x 600 / 25.4), one per record.
std::vector<std::vector<int>> Units(const std::vector<TVectorRecord>& records) {
  std::vector<std::vector<int>> out;
  for (const TVectorRecord& r : records)
    out.push_back({r.type, int(std::lround(r.x / kWmfMmPerUnit)), int(std::lround(r.y / kWmfMmPerUnit))});
  return out;
}

using TUnits = std::vector<std::vector<int>>;

// Records by case: what each kind gives and what bad records leave.
TEST(WmfReader, RecordsByCase) {
  const struct {
    const char* name;
    TWmf wmf;
    TWmfStop stop;
    TUnits records;
  } cases[] = {
      {"a polyline of 3 points", TWmf().Header().Poly(kWmfPolyline, {{0, 0}, {100, 0}, {100, -50}}).End(),
       kWmfStopEndRecord, {{11, 0, 0}, {10, 100, 0}, {10, 100, -50}}},
      {"a polygon is not closed by an extra point", TWmf().Header().Poly(kWmfPolygon, {{1, 2}, {3, 4}, {5, 6}}).End(),
       kWmfStopEndRecord, {{11, 1, 2}, {10, 3, 4}, {10, 5, 6}}},
      {"a polypolygon of 4 and 3 points",
       TWmf().Header().Record(kWmfPolyPolygon, {2, 4, 3, 0, 0, 10, 0, 10, 10, 0, 10, 20, 20, 30, 20, 30, 30}).End(),
       kWmfStopEndRecord,
       {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 10}, {11, 20, 20}, {10, 30, 20}, {10, 30, 30}}},
      {"a polypolygon's polygon of 0 points is left out",
       TWmf().Header().Record(kWmfPolyPolygon, {3, 2, 0, 1, 5, 5, 6, 6, 7, 7}).End(), kWmfStopEndRecord,
       {{11, 5, 5}, {10, 6, 6}, {11, 7, 7}}},
      {"text, rectangles and other records are passed over",
       TWmf()
           .Header()
           .Poly(kWmfPolyline, {{1, 1}, {2, 2}})
           .Record(0x0521, {4, 0x4241, 0x4443, 10, 20})
           .Record(0x041B, {0, 0, 100, 100})
           .Record(0x0A32, {10, 20, 3, 0, 0x4241, 0x43})
           .Record(0x0201, {0xFF, 0})
           .Poly(kWmfPolygon, {{3, 3}, {4, 4}})
           .End(),
       kWmfStopEndRecord, {{11, 1, 1}, {10, 2, 2}, {11, 3, 3}, {10, 4, 4}}},
      {"a disk metafile (type 2) is no placeable one",
       TWmf().Header(2).Poly(kWmfPolyline, {{7, 8}, {9, 10}}).End(), kWmfStopEndRecord, {{11, 7, 8}, {10, 9, 10}}},
      {"a longer header: the records follow it",
       TWmf().Header(1, 12).Poly(kWmfPolyline, {{7, 8}, {9, 10}}).End(), kWmfStopEndRecord,
       {{11, 7, 8}, {10, 9, 10}}},
      {"a record size of 0 ends the reading",
       TWmf().Header().Poly(kWmfPolyline, {{1, 1}, {2, 2}}).Long(0).Word(0x0325).Poly(kWmfPolyline, {{3, 3}, {4, 4}}),
       kWmfStopBadSize, {{11, 1, 1}, {10, 2, 2}}},
      {"a point count past its record skips the record",
       TWmf().Header().Record(kWmfPolyline, {5, 1, 1, 2, 2}).Poly(kWmfPolyline, {{3, 3}, {4, 4}}).End(),
       kWmfStopEndRecord, {{11, 3, 3}, {10, 4, 4}}},
      {"a count of 0 or below skips the record",
       TWmf().Header().Record(kWmfPolygon, {0}).Record(kWmfPolyline, {-2, 1, 1}).Poly(kWmfPolygon, {{3, 3}}).End(),
       kWmfStopEndRecord, {{11, 3, 3}}},
      {"polypolygon counts past the record skip it",
       TWmf()
           .Header()
           .Record(kWmfPolyPolygon, {9, 2, 2})
           .Record(kWmfPolyPolygon, {1, 5, 0, 0, 1, 1})
           .Record(kWmfPolyPolygon, {2, -1, 1, 0, 0})
           .Poly(kWmfPolygon, {{3, 3}})
           .End(),
       kWmfStopEndRecord, {{11, 3, 3}}},
      {"a file ending inside a record keeps what came before",
       TWmf().Header().Poly(kWmfPolyline, {{1, 1}, {2, 2}}).Long(40).Word(kWmfPolyline).Word(3).Word(9),
       kWmfStopFileEnd, {{11, 1, 1}, {10, 2, 2}}},
      {"a file without an end record", TWmf().Header().Poly(kWmfPolyline, {{1, 1}, {2, 2}}), kWmfStopFileEnd,
       {{11, 1, 1}, {10, 2, 2}}},
      {"a file too short for its header", TWmf().Word(1), kWmfStopNoHeader, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWmfReadResult result;
    EXPECT_EQ(Units(Read(c.wmf, &result)), c.records);
    EXPECT_EQ(result.stop, c.stop);
  }
}

// The placeable header is skipped only for its key, and a placeable file
// reads as the plain one; 600 units are 25.4 mm, y is not mirrored.
TEST(WmfReader, PlaceableAndPlainReadAlikeInSixHundredthsOfAnInch) {
  TWmf plain = TWmf().Header().Poly(kWmfPolyline, {{600, 1200}, {-300, 0}}).End();
  TWmf placeable = TWmf().Placeable();
  placeable.bytes += plain.bytes;
  TWmfReadResult a, b;
  const std::vector<TVectorRecord> fromPlain = Read(plain, &a);
  const std::vector<TVectorRecord> fromPlaceable = Read(placeable, &b);
  EXPECT_FALSE(a.placeable);
  EXPECT_TRUE(b.placeable);
  ASSERT_EQ(fromPlain.size(), 2u);
  EXPECT_EQ(std::memcmp(fromPlain.data(), fromPlaceable.data(), 2 * sizeof(TVectorRecord)), 0);
  EXPECT_FLOAT_EQ(fromPlain[0].x, 25.4f);
  EXPECT_FLOAT_EQ(fromPlain[0].y, 50.8f);
  EXPECT_FLOAT_EQ(fromPlain[1].x, -12.7f);
  EXPECT_EQ(fromPlain[1].z, 0.0f);
}

// Parameters beyond the 65534-byte work buffer skip the record; the next is
// read.
TEST(WmfReader, ParametersBeyondTheWorkBufferSkipTheRecord) {
  std::vector<std::pair<int, int>> points(16400, {5, 5});
  TWmf wmf = TWmf().Header().Poly(kWmfPolyline, points).Poly(kWmfPolyline, {{1, 2}, {3, 4}}).End();
  TWmfReadResult result;
  EXPECT_EQ(Units(Read(wmf, &result)), (TUnits{{11, 1, 2}, {10, 3, 4}}));
  EXPECT_EQ(result.skipped, 1);
}

class WmfImport : public ::testing::Test {
 protected:
  void TearDown() override {
    CurrentLayer = 0;
    ErrorCode = 0;
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(screen_.Dir() / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> Boxes() const { return uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt")); }
  uitest::TScreen screen_;
};

// Through the dialog: the contours are appended to the layer file; a file
// that is not there is told and changes nothing.
TEST_F(WmfImport, TheCommandAppendsToTheLayerFile) {
  WriteRecordFile(BuildLayerFileName(0), {Rec(11, -1, -1), Rec(10, -2, -2)});
  Put("BILD.WMF", TWmf().Placeable().Header().Poly(kWmfPolygon, {{600, 0}, {600, 600}}).End().bytes);
  uitest::Script(screen_, "text BILD.WMF\nkey Enter\n");
  RunWmfImport(BuildLayerFileName(0));
  const std::vector<TVectorRecord> records = ReadRecordFile(BuildLayerFileName(0));
  EXPECT_EQ(Units(records), (TUnits{{11, -24, -24}, {10, -47, -47}, {11, 600, 0}, {10, 600, 600}}));
  EXPECT_TRUE(Boxes().empty());
  uitest::Script(screen_, "key Enter\n");
  ReadWmfFile("FEHLT.WMF", BuildLayerFileName(0));
  EXPECT_EQ(ReadRecordFile(BuildLayerFileName(0)).size(), 4u);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(2042)), std::string::npos) << boxes[0];
}

// The fixtures of two drawing programs, placeable and plain: wmf2svg
// (libwmf-bin) reads each; its polylines and polygons, mapped onto metafile
// units (per axis the scale and offset that fit all points), are the
// import's contours point for point within one unit.
TEST(WmfFixtures, AgreeWithWmf2svg) {
  const std::string script = (fs::path(TORV_SOURCE_DIR) / "tests/exchange/wmf_check.py").string();
  for (const char* name : {"inkscape.wmf", "inkscape_plain.wmf", "libreoffice.wmf", "libreoffice_disk.wmf"}) {
    SCOPED_TRACE(name);
    const fs::path file = fs::path(TORV_FIXTURES_DIR) / "wmf" / name;
    const std::string bytes = torvtest::ReadHostFile(file);
    std::vector<TVectorRecord> records;
    const TWmfReadResult result =
        ReadWmfBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), records);
    EXPECT_EQ(result.stop, kWmfStopEndRecord);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_EQ(result.placeable, std::string(name).find('_') == std::string::npos);
    std::vector<std::vector<std::pair<double, double>>> ours;
    for (const TVectorRecord& r : records) {
      if (r.type == kRecContourStart) ours.emplace_back();
      ASSERT_FALSE(ours.empty());
      ours.back().push_back({r.x / kWmfMmPerUnit, r.y / kWmfMmPerUnit});
    }
    const torvtest::TContourCheck run = torvtest::RunPythonScript(script, {file.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::vector<std::pair<double, double>>> theirs;
    for (const std::string& line : run.Lines()) {
      if (line == "PATH") {
        theirs.emplace_back();
        continue;
      }
      std::istringstream in(line);
      double x = 0, y = 0;
      ASSERT_TRUE(in >> x >> y) << line;
      ASSERT_FALSE(theirs.empty());
      theirs.back().push_back({x, y});
    }
    ASSERT_GE(ours.size(), 5u);
    ASSERT_EQ(ours.size(), theirs.size());
    // The map of each axis: least squares over all points, in order.
    double n = 0, su[2] = {0, 0}, sv[2] = {0, 0}, suu[2] = {0, 0}, suv[2] = {0, 0};
    for (size_t c = 0; c < ours.size(); ++c) {
      ASSERT_EQ(ours[c].size(), theirs[c].size()) << "contour " << c;
      for (size_t i = 0; i < ours[c].size(); ++i) {
        const double u[2] = {ours[c][i].first, ours[c][i].second};
        const double v[2] = {theirs[c][i].first, theirs[c][i].second};
        n += 1;
        for (int a = 0; a < 2; ++a) {
          su[a] += u[a];
          sv[a] += v[a];
          suu[a] += u[a] * u[a];
          suv[a] += u[a] * v[a];
        }
      }
    }
    double scale[2], offset[2];
    for (int a = 0; a < 2; ++a) {
      scale[a] = (n * suv[a] - su[a] * sv[a]) / (n * suu[a] - su[a] * su[a]);
      offset[a] = (sv[a] - scale[a] * su[a]) / n;
      ASSERT_TRUE(std::isfinite(scale[a]) && scale[a] != 0) << a;
    }
    for (size_t c = 0; c < ours.size(); ++c) {
      for (size_t i = 0; i < ours[c].size(); ++i) {
        const double x = (theirs[c][i].first - offset[0]) / scale[0];
        const double y = (theirs[c][i].second - offset[1]) / scale[1];
        EXPECT_NEAR(x, ours[c][i].first, 1.0) << "contour " << c << " point " << i;
        EXPECT_NEAR(y, ours[c][i].second, 1.0) << "contour " << c << " point " << i;
      }
    }
  }
}

}  // namespace

}  // namespace wmf_import_test
