// The laser-driver project export: a two-block path file against the bytes
// python3's struct lays out from the format's table (tests/exchange/
// ldp_layout.py), the handed-in file left as it was, and the 100-tool limit.
#include "exchange/ldp_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/param_image.h"
#include "support/record_folder.h"
#include "tests/ui/ui_screen.h"

namespace ldp_export_test {

namespace {

using torvtest::WriteHostFile;

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

TVectorRecord NameRecord(uint8_t type, const std::string& text) {
  TVectorRecord r{};
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&r);
  bytes[0] = type;
  bytes[1] = uint8_t(text.size());
  std::memcpy(bytes + 2, text.data(), std::min<size_t>(text.size(), 11));
  return r;
}

TVectorRecord IntZ(uint8_t type, float x, float y, int32_t z) {
  TVectorRecord r{type, x, y, 0.0f};
  SetRecordZInt(r, z);
  return r;
}

struct TTool {
  float shank, tip, angle, ball, feedZ, feedXY, plunge, clearance, speed, life, station;
  int32_t colour;
  std::string name1, name2;
};

void AppendBlock(std::vector<TVectorRecord>& file, const TTool& t, const std::vector<TVectorRecord>& points) {
  file.push_back(IntZ(kRecMinCorner, 0, 0, 1));
  file.push_back(Rec(kRecMaxCorner, 0, 0, 0));
  file.push_back(Rec(kRecPathFactor, 1, 0, 0));
  file.push_back(IntZ(kRecPathLayer, 1, 0, 1));
  file.push_back(Rec(kRecTool1, t.shank, t.tip, t.angle));
  file.push_back(IntZ(kRecToolColour, t.ball, 0, t.colour));
  file.push_back(NameRecord(kRecToolName1, t.name1));
  file.push_back(NameRecord(kRecToolName2, t.name2));
  file.push_back(Rec(kRecTool5, 0, 0, 0));
  file.push_back(Rec(kRecTool6, 0, 0, t.feedZ));
  file.push_back(Rec(kRecToolFeed, t.feedXY, t.plunge, t.clearance));
  file.push_back(Rec(kRecTool8, t.speed, t.life, t.station));
  file.insert(file.end(), points.begin(), points.end());
  file.push_back(Rec(kRecPathEnd, 0, 0, 0));
}

std::string Script() { return (std::filesystem::path(TORV_SOURCE_DIR) / "tests/exchange/ldp_layout.py").string(); }

std::string Json(double v) {
  std::ostringstream s;
  s.precision(17);
  s << v;
  return s.str();
}

std::string JsonName(const std::string& name) {
  std::string s = "\"";
  for (char c : name) s += c == '\0' ? std::string("\\u0000") : std::string(1, c);
  return s + "\"";
}

class LdpExportTest : public torvtest::RecordFolderTest {
 protected:
  void SetUp() override {
    RecordFolderTest::SetUp();
    keptArea_ = LayoutArea;
    LayoutArea.minCorner = TPointRecord{1, 0.0f, -10.0f};
    LayoutArea.maxCorner = TPointRecord{5, 200.0f, 100.5f};
  }
  void TearDown() override {
    LayoutArea = keptArea_;
    RecordFolderTest::TearDown();
  }
  TExtentsPair keptArea_{};
};

TEST_F(LdpExportTest, TwoBlocksGiveTheLayoutBytes) {
  const TTool engraver{1.5f, 0.5f, 0.0f, 0.0f, 0.25f, 12.5f, 2.0f, 5.0f, 18000.0f, 3.0f, 4.0f, 0x00112233,
                       "ENGRAVER", ""};
  const TTool vee{3.0f, 0.1f, 30.4f, 0.0f, 0.0125f, 8.0f, 1.0f, 2.0f, 24000.0f, 0.0f, 7.0f, 0x00445566,
                  "ABCDEFGHIJ", "KLMNOPQRST  "};
  std::vector<TVectorRecord> file;
  AppendBlock(file, engraver, {Rec(11, 1, 1, 0), Rec(10, 5, 1, 0), Rec(10, 5, 4, 0)});
  AppendBlock(file, vee, {Rec(11, 10, 10, 0), Rec(10, 13, 14, 0)});
  Write("PATHS.TMP", file);
  const std::string before = Bytes("PATHS.TMP");
  ASSERT_TRUE(WriteLdpFile("PATHS.TMP", "LONGPROJECTNAME.LDP"));
  EXPECT_EQ(Bytes("PATHS.TMP"), before) << "the handed-in file stays as it was";

  // The description, from the fixture and the format's rules alone.
  const double veeRadius = 0.1f + std::tan(double(30.4f) * M_PI / 180.0) * 1.0;
  std::ostringstream d;
  d << "{\"name\": \"LONGPROJECTNA\", \"T\": 2, \"layout\": [0, -10, 200, 100.5],\n"
    << "\"points\": [[11, 1, 1, 0], [10, 5, 1, 0], [10, 5, 4, 0], [11, 10, 10, 0], [10, 13, 14, 0]],\n"
    << "\"tools\": [\n"
    << "{\"shank\": 1.5, \"tip\": 0.5, \"ball\": 0, \"feedXY\": 12.5, \"plunge\": 2, \"clearance\": 5, \"radius\": 0.5,"
    << " \"speed\": 18000, \"life\": 3, \"angle\": 0, \"station\": 4, \"first\": 0, \"count\": 3, \"name\": "
    << JsonName(std::string("ENGRAVER") + '\0') << ", \"length\": 7, \"colour\": " << 0x00112233
    << ", \"feedZ\": 250},\n"
    << "{\"shank\": 3, \"tip\": " << Json(0.1f) << ", \"ball\": 0, \"feedXY\": 8, \"plunge\": 1, \"clearance\": 2,"
    << " \"radius\": " << Json(veeRadius) << ", \"speed\": 24000, \"life\": 0, \"angle\": 30, \"station\": 7,"
    << " \"first\": 3, \"count\": 2, \"name\": " << JsonName(std::string("ABCDEFGHIJKLMNOPQRST") + '\0')
    << ", \"length\": 5, \"colour\": " << 0x00445566 << ", \"feedZ\": 13}]}\n";
  WriteHostFile(Host("expected.json"), d.str());
  const torvtest::TContourCheck run = torvtest::RunPythonScript(Script(), {Host("expected.json"), Host("EXPECTED.LDP")});
  ASSERT_EQ(run.exitCode, 0) << run.out;
  const std::string expected = Bytes("EXPECTED.LDP");
  const std::string got = Bytes("LONGPROJECTNAME.LDP");
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(uint8_t(got[i]), uint8_t(expected[i])) << "byte " << i;
}

TEST_F(LdpExportTest, AHundredToolsAreWrittenAndMoreRefused) {
  const TTool tool{1, 0.5f, 0, 0, 0, 1, 1, 1, 1000, 0, 1, 0, "T", ""};
  std::vector<TVectorRecord> file;
  for (int i = 0; i < 100; ++i) AppendBlock(file, tool, {Rec(11, float(i), 0, 0), Rec(10, float(i), 1, 0)});
  Write("P100.TMP", file);
  ASSERT_TRUE(WriteLdpFile("P100.TMP", "P100.LDP"));
  const std::string written = Bytes("P100.LDP");
  ASSERT_GE(written.size(), 40u);
  EXPECT_EQ(uint8_t(written[36]) | uint8_t(written[37]) << 8, 100);
  EXPECT_EQ(written.size(), 58u + 13u * 200u + 32u + 128u * 100u + 2u * 101u);
  // A hundred and one tools, or a hundred tools closed a hundred and one times: refused, nothing written.
  std::vector<TVectorRecord> more = file;
  AppendBlock(more, tool, {Rec(11, 0, 0, 0), Rec(10, 1, 1, 0)});
  Write("P101.TMP", more);
  EXPECT_FALSE(WriteLdpFile("P101.TMP", "P101.LDP"));
  EXPECT_FALSE(std::filesystem::exists(Host("P101.LDP")));
  std::vector<TVectorRecord> closed = file;
  closed.push_back(Rec(kRecPathEnd, 0, 0, 0));
  Write("C101.TMP", closed);
  EXPECT_FALSE(WriteLdpFile("C101.TMP", "C101.LDP"));
  EXPECT_FALSE(std::filesystem::exists(Host("C101.LDP")));
  // Nothing for an empty source or an empty target.
  Write("EMPTY.TMP", {});
  EXPECT_FALSE(WriteLdpFile("EMPTY.TMP", "E.LDP"));
  EXPECT_FALSE(WriteLdpFile("P100.TMP", ""));
  EXPECT_FALSE(std::filesystem::exists(Host("E.LDP")));
}

TEST_F(LdpExportTest, ThreeDPathsLoseTheirLifts) {
  // After the preparation the contour starts are lift records, which are
  // not written: the point list holds the block's 3D points only.
  const TTool tool{1, 0.5f, 0, 0, 0, 1, 1, 1, 1000, 0, 1, 0, "T", ""};
  std::vector<TVectorRecord> file;
  AppendBlock(file, tool, {Rec(11, 0, 0, 0), Rec(12, 0, 0, 1), Rec(12, 3, 4, 1), Rec(11, 9, 9, 0), Rec(12, 9, 9, 2)});
  Write("P3D.TMP", file);
  const std::string before = Bytes("P3D.TMP");
  ASSERT_TRUE(WriteLdpFile("P3D.TMP", "P3D.LDP"));
  EXPECT_EQ(Bytes("P3D.TMP"), before);
  const std::string written = Bytes("P3D.LDP");
  ASSERT_GE(written.size(), 58u);
  uint32_t points = 0;
  std::memcpy(&points, written.data() + 54, 4);
  ASSERT_EQ(points, 3u);
  for (uint32_t i = 0; i < points; ++i) EXPECT_EQ(uint8_t(written[58 + 13 * i]), kRec3DPoint);
  float length = 0;
  std::memcpy(&length, written.data() + 58 + 13 * 3 + 32 + 94, 4);
  EXPECT_NEAR(length, 5.0 + std::hypot(6.0, 5.0), 1e-4) << "XY distances between the written points";
}

// A block's arcs and Bezier curves reach the laser as line points on the
// curve (the project file holds points only): a circle drawn as one arc is
// cut round, not left out.
TEST_F(LdpExportTest, ArcsAndCurvesGoOutAsPointsOnThem) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const TTool tool{1, 0.5f, 0, 0, 0, 1, 1, 1, 1000, 0, 1, 0, "T", ""};
  std::vector<TVectorRecord> file;
  // A circle of radius 10 about (20, 20) from its rightmost point, then a
  // Bezier curve from (0, 0) to (30, 0) dipping to y = -7.5.
  AppendBlock(file, tool, {Rec(11, 30, 20, 0), Rec(kRecArc, 10, 0, float(2 * M_PI)), Rec(11, 0, 0, 0),
                           Rec(14, 10, -10, 0), Rec(15, 20, -10, 0), Rec(16, 30, 0, 0)});
  Write("ARCS.TMP", file);
  ASSERT_TRUE(WriteLdpFile("ARCS.TMP", "ARCS.LDP"));
  const std::string written = Bytes("ARCS.LDP");
  ASSERT_GE(written.size(), 58u);
  uint32_t points = 0;
  std::memcpy(&points, written.data() + 54, 4);
  ASSERT_GE(points, 16u);
  int onCircle = 0, onCurve = 0;
  double lowest = 0;
  for (uint32_t i = 0; i < points; ++i) {
    TVectorRecord r;
    std::memcpy(&r, written.data() + 58 + 13 * i, 13);
    ASSERT_TRUE(r.type == kRecContourStart || r.type == kRecLinePoint) << +r.type;
    if (std::fabs(std::hypot(r.x - 20.0, r.y - 20.0) - 10.0) < 1e-3) ++onCircle;
    else ++onCurve, lowest = std::min(lowest, double(r.y));
  }
  EXPECT_GE(onCircle, 8) << "the circle";
  EXPECT_GE(onCurve, 4) << "the curve";
  EXPECT_NEAR(lowest, -7.5, 0.1) << "the curve's lowest point";
  float length = 0;
  std::memcpy(&length, written.data() + 58 + 13 * points + 32 + 94, 4);
  EXPECT_NEAR(length, 2 * M_PI * 10 + 35.0, 4.0) << "the circle's and the curve's length";
}

// The configured project file: one that exists is replaced only on Yes, and
// the question speaks of the driver's project file (and of what No does).
TEST(LdpConfiguredFile, AnExistingFileIsReplacedOnlyOnYes) {
  const TTool tool{1, 0.5f, 0, 0, 0, 1, 1, 1, 1000, 0, 1, 0, "T", ""};
  std::vector<TVectorRecord> file;
  AppendBlock(file, tool, {Rec(11, 0, 0, 0), Rec(10, 1, 1, 0)});
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    uitest::TScreen screen(yes ? "key y\n" : "key n\n");
    torvtest::TZeroedParamImage params;
    params.Install();
    torvtest::WriteVectorFile((screen.Dir() / "PATHS.TMP").string(), file);
    WriteHostFile((screen.Dir() / "PROJ.LDP").string(), "old");
    WriteParamNameBlock(kLdpConfiguredFileBlock, "PROJ.LDP");
    ExportLdpToConfiguredFile("PATHS.TMP");
    const std::string written = screen.ReadFile("PROJ.LDP");
    if (yes) {
      EXPECT_EQ(written.substr(0, 22), "\x15LDRIVER-Projekt-Datei");
    } else {
      EXPECT_EQ(written, "old");
    }
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgLdpExists)), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(uitest::TranscriptMessage(kMsgLdpNoWrites)), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("Profilkurve"), std::string::npos) << boxes[0];
    params.Restore();
  }
}

// The menu's third line: the configured path, or the call to choose one.
TEST(LdpConfiguredFile, TheMenuLineNamesThePathOrAsksForIt) {
  uitest::TScreen screen;
  const std::string folder = plat::DosPathOf(screen.Dir().string());
  const std::string longName = folder + "\\" + std::string(60, 'P') + ".LDP";
  EXPECT_EQ(LdpConfiguredFileCaption(folder + "\\PROJ.LDP"), (folder + "\\PROJ.LDP").substr(0, 49));
  EXPECT_EQ(LdpConfiguredFileCaption(longName), longName.substr(0, 49));
  for (const std::string& missing : {std::string(), folder + "\\NOFOLDER\\PROJ.LDP"}) {
    const std::string caption = LdpConfiguredFileCaption(missing);
    EXPECT_EQ(caption, "LDP " + GetMessageText(kMsgLdpChooseFile, -39)) << missing;
    EXPECT_EQ(caption.find("Scanner"), std::string::npos) << caption;
  }
}

}  // namespace

}  // namespace ldp_export_test
