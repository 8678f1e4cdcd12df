// The HP-GL import: pen moves, pens as layers, arcs, circles and rectangles
// as line points, skipped instructions listed, escape sequences, chunk
// borders, and damaged files that stop the reading.
#include "exchange/hpgl_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "machine/plotter_settings.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "tests/ui/ui_screen.h"
#include "tests/view/view_screen.h"

namespace hpgl_import_test {

namespace {

using uitest::TScreen;
using viewtest::ReadRecordFile;

constexpr int kTargetLayer = 3;  // the current layer the dispatcher names

struct TPoint {
  int type;
  double x, y;
};

// Reads text as "SRC.PLT" into the target layer with 50 as the highest layer
// and 26 segments per radian; the layer files afterwards, by layer number
// (only those that gained records).
std::map<int, std::vector<TVectorRecord>> Import(const std::string& text) {
  HighestLayer = 50;
  ArcResolution = 26;
  for (int n = 0; n <= 50; ++n) plat::DeleteFileByName(BuildLayerFileName(n));
  std::ofstream(plat::HostPathOf("SRC.PLT"), std::ios::binary) << text;
  ErrorCode = 0;
  ReadHpglFile(BuildLayerFileName(kTargetLayer), "SRC.PLT");
  std::map<int, std::vector<TVectorRecord>> layers;
  for (int n = 0; n <= 50; ++n) {
    std::vector<TVectorRecord> records = ReadRecordFile(BuildLayerFileName(n));
    if (!records.empty()) layers[n] = std::move(records);
  }
  return layers;
}

struct TCase {
  const char* name;
  std::string text;
  int layer;                    // where the points go
  std::vector<TPoint> expected;  // all records of that layer (mm)
  std::string ignored;
};

// The cases whose every record is known: points within 1e-4 mm.
TEST(HpglImport, InstructionsGiveTheirRecords) {
  TScreen screen;
  const std::vector<TCase> cases = {
      {"pen up and down in plotter units", "IN;SP1;PU0,0;PD400,0,400,400;", 0, {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}}, ""},
      {"relative moves from the start", "PR;PD40,0,0,40;", kTargetLayer, {{11, 0, 0}, {10, 1, 0}, {10, 1, 1}}, ""},
      {"small letters and \"A \" / \"D \"", "sp1;pu0,0;pd40,0;A D 80,0;", 0, {{11, 0, 0}, {10, 1, 0}, {10, 2, 0}}, ""},
      {"SP2 draws into layer 1", "SP2;PD40,0;", 1, {{11, 0, 0}, {10, 1, 0}}, ""},
      {"the points of pens beyond the 50 layers are dropped", "SP51;PD40,0;SP52;PD40,40;SP1;PD80,0;", 0,
       {{11, 1, 1}, {10, 2, 0}}, ""},
      {"a point beyond every work area is dropped, the next starts a contour", "PU0,0;PD400000000,0;PD40,0;PD80,0;",
       kTargetLayer, {{11, 0, 0}, {11, 1, 0}, {10, 2, 0}}, ""},
      {"SP0 and SP; change nothing", "SP0;SP;PD40,0;", kTargetLayer, {{11, 0, 0}, {10, 1, 0}}, ""},
      {"EA with the pen up draws nothing", "PU0,0;EA400,400;", kTargetLayer, {{11, 0, 0}}, ""},
      {"EA with the pen down: four sides",
       "PU0,0;PD;EA400,400;",
       kTargetLayer,
       {{11, 0, 0}, {10, 10, 0}, {10, 10, 10}, {10, 0, 10}, {10, 0, 0}},
       ""},
      {"ER relative to the pen, in relative mode", "PU40,40;PR;PD;ER40,80;PD40,0;", kTargetLayer,
       {{11, 1, 1}, {10, 2, 1}, {10, 2, 3}, {10, 1, 3}, {10, 1, 1}, {10, 2, 1}}, ""},
      {"collinear AT draws nothing, the pen stays", "PU0,0;PD;AT40,40,80,80;PD0,40;", kTargetLayer,
       {{11, 0, 0}, {10, 0, 1}}, ""},
      {"level collinear AT draws nothing", "PU0,0;PD;AT40,0,80,0;PD0,40;", kTargetLayer, {{11, 0, 0}, {10, 0, 1}}, ""},
      {"AA with the pen on the centre draws nothing", "PU40,40;PD;AA40,40,90;PD0,0;", kTargetLayer,
       {{11, 1, 1}, {10, 0, 0}}, ""},
      {"LT and SC are listed and change nothing", "LT2;SC0,100,0,100;PU0,0;PD40,0;", kTargetLayer,
       {{11, 0, 0}, {10, 1, 0}}, "LT;SC;"},
      {"unknown pairs, PE and UP listed", "XX12 PU0,0;UP1,2,3;PD40,0;", kTargetLayer, {{11, 0, 0}, {10, 1, 0}},
       "XX;UP;"},
      {"IN, VS, DF, IP and IR are skipped silently", "IN;VS10;DF;IP0,0,4000,4000;IR;PU0,0;PD40,0;", kTargetLayer,
       {{11, 0, 0}, {10, 1, 0}}, ""},
      {"a label's text draws nothing", "PU0,0;LB+1,2 -3.5 PD9\x03PD40,0;", kTargetLayer, {{11, 0, 0}, {10, 1, 0}},
       "LB;"},
      {"DT names the label terminator", "DT#;PU0,0;LB12,34#PD40,0;", kTargetLayer, {{11, 0, 0}, {10, 1, 0}},
       "DT;LB;"},
      {"a comment is skipped", "CO \"1st, 2nd\";PU0,0;PD40,0;", kTargetLayer, {{11, 0, 0}, {10, 1, 0}}, ""},
      {"the parameters of FP, UL and PE are no points", "PU0,0;FP1;UL1,2,2;PE<=#@;PD40,0;", kTargetLayer,
       {{11, 0, 0}, {10, 1, 0}}, "FP;UL;PE;"},
      {"escape sequences are skipped whole",
       "\x1b.@;0:\x1b.N;19:\x1b%0B\x1b.(\x1b" "EPU0,0;PD40,0;",
       kTargetLayer,
       {{11, 0, 0}, {10, 1, 0}},
       ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layers = Import(c.text);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_FALSE(LastHpglRead.stopped);
    EXPECT_EQ(LastHpglRead.ignored, c.ignored);
    ASSERT_EQ(layers.size(), 1u) << "one layer gains records";
    ASSERT_EQ(layers.begin()->first, c.layer);
    const std::vector<TVectorRecord>& got = layers.begin()->second;
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(int(got[i].type), c.expected[i].type) << "record " << i;
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-4) << "record " << i;
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-4) << "record " << i;
      EXPECT_EQ(got[i].z, 0.0f);
    }
    EXPECT_EQ(LastHpglRead.records, int64_t(got.size()));
  }
}

// An arc as line points: the count, every point on the circle, the turning
// direction, and the end point.
// A three-point arc through a level chord is found with its start raised by
// 0.001 mm; the others are exact to float precision.
constexpr double kArcTolerance = 2e-3;

struct TArcCase {
  const char* name;
  std::string text;
  size_t points;             // records after the contour start
  double cx, cy, radius;     // mm
  double endX, endY;
  bool counterClockwise;
};

TEST(HpglImport, ArcsAndCirclesBecomeLinePointsOnTheirCircle) {
  TScreen screen;
  const std::vector<TArcCase> cases = {
      // round(pi/2 x 26) - 1 = 40 intermediate points and the end.
      {"AA quarter, 26 per radian", "PU40,0;PD;AA0,0,90;", 41, 0, 0, 1, 0, 1, true},
      {"AA chord angle 5: 10 per radian", "PU40,0;PD;AA0,0,90,5;", 16, 0, 0, 1, 0, 1, true},
      {"AA chord angle 0.5: 80 per radian", "PU40,0;PD;AA0,0,90,0.5;", 126, 0, 0, 1, 0, 1, true},
      {"AA chord angle 0: 80 per radian", "PU40,0;PD;AA0,0,90,0;", 126, 0, 0, 1, 0, 1, true},
      {"AA chord angle 100: at least 12/pi per radian", "PU40,0;PD;AA0,0,90,100;", 6, 0, 0, 1, 0, 1, true},
      {"TA: hundredths of a degree", "TA;PU40,0;PD;AA0,0,9000;", 41, 0, 0, 1, 0, 1, true},
      {"AA negative sweep turns clockwise", "PU40,0;PD;AA0,0,-90;", 41, 0, 0, 1, 0, -1, false},
      {"AR centre relative to the pen", "PU80,40;PD;AR-40,0,180;", 82, 1, 1, 1, 0, 1, true},
      {"AT through three points", "PU0,0;PD;AT40,40,80,0;", 82, 1, 0, 1, 2, 0, false},
      {"RT relative points", "PU0,0;PD;RT40,-40,80,0;", 82, 1, 0, 1, 2, 0, true},
      // The pen position, the circle's start (1, 0) and round(2 pi x 26) = 163 points.
      {"CI40 about the pen", "PU0,0;CI40;", 164, 0, 0, 1, 1, 0, true},
  };
  for (const TArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layers = Import(c.text);
    EXPECT_EQ(ErrorCode, 0);
    ASSERT_EQ(layers.count(kTargetLayer), 1u);
    const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
    ASSERT_EQ(got.size(), c.points + 1);
    EXPECT_EQ(int(got[0].type), 11);
    double turned = 0;
    for (size_t i = 1; i < got.size(); ++i) {
      EXPECT_NEAR(std::hypot(got[i].x - c.cx, got[i].y - c.cy), c.radius, kArcTolerance) << "point " << i;
      const double a = std::atan2(got[i].y - c.cy, got[i].x - c.cx);
      const double b = std::atan2(got[i - 1].y - c.cy, got[i - 1].x - c.cx);
      if (i > 1 || std::hypot(got[0].x - c.cx, got[0].y - c.cy) > 1e-3) {
        turned += std::remainder(a - b, 2 * std::numbers::pi);
      }
    }
    if (c.counterClockwise) EXPECT_GT(turned, 0); else EXPECT_LT(turned, 0);
    EXPECT_NEAR(got.back().x, c.endX, kArcTolerance);
    EXPECT_NEAR(got.back().y, c.endY, kArcTolerance);
    EXPECT_EQ(int(got.back().type), 10);
  }
}

// After CI the pen is at the centre again: a relative move counts from there,
// while the record stream goes on from the circle's end.
TEST(HpglImport, AfterACircleRelativeMovesCountFromTheCentre) {
  TScreen screen;
  const auto layers = Import("PU0,0;PR;CI40;PD0,40;");
  const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
  ASSERT_GE(got.size(), 3u);
  EXPECT_NEAR(got[got.size() - 2].x, 1, 1e-4);
  EXPECT_NEAR(got[got.size() - 2].y, 0, 1e-4);
  EXPECT_EQ(int(got.back().type), 10);
  EXPECT_NEAR(got.back().x, 0, 1e-4);
  EXPECT_NEAR(got.back().y, 1, 1e-4);
}

// Far from the origin a level chord still gives its arc (the start is raised
// in double precision a bounded number of times), and a sweep of very many
// turns draws one turn and the rest.
TEST(HpglImport, FarArcsAndHugeSweepsEndBounded) {
  TScreen screen;
  auto layers = Import("PU390000,0;PD;AT390040,40,390080,0;");
  ASSERT_EQ(layers.count(kTargetLayer), 1u);
  for (const TVectorRecord& r : layers.at(kTargetLayer))
    EXPECT_NEAR(std::hypot(r.x - 9751.0, r.y), 1.0, 0.01);
  EXPECT_NEAR(layers.at(kTargetLayer).back().x, 9752, 0.01);

  layers = Import("PU40,0;PD;AA0,0,3600000000000000000090;");
  ASSERT_EQ(layers.count(kTargetLayer), 1u);
  const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
  EXPECT_LE(got.size(), size_t(2 + 2 * 2 * std::numbers::pi * 26));
  for (const TVectorRecord& r : got) EXPECT_NEAR(std::hypot(r.x, r.y), 1.0, 1e-4);
}

// Scanning of a chunk stops 80 bytes before its end: a number across the
// border of the first two chunks is read whole, and a parameter run that
// reaches the end of a full chunk goes on after the refill.
TEST(HpglImport, ChunkBordersCutNothing) {
  TScreen screen;
  for (int start = kHpglChunkBytes - kHpglChunkMargin - 10; start <= kHpglChunkBytes + 5; ++start) {
    SCOPED_TRACE(start);
    const std::string text = std::string(size_t(start), ' ') + "PD123456,7890;" + std::string(100, ' ');
    const auto layers = Import(text);
    EXPECT_EQ(ErrorCode, 0);
    ASSERT_EQ(layers.count(kTargetLayer), 1u);
    const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[1].x, 3086.4, 1e-3);
    EXPECT_NEAR(got[1].y, 197.25, 1e-3);
  }
  // LT's parameters run over two chunk ends.
  auto layers = Import("LT" + std::string(7000, ' ') + "PD40,0;");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_FALSE(LastHpglRead.stopped);
  EXPECT_EQ(LastHpglRead.ignored, "LT;");
  ASSERT_EQ(layers.count(kTargetLayer), 1u);
  EXPECT_EQ(layers.at(kTargetLayer).size(), 2u);
  // A file of exactly one full chunk keeps its last bytes.
  std::string full = std::string(size_t(kHpglChunkBytes - 7), ' ') + "PD40,0;";
  layers = Import(full);
  EXPECT_EQ(ErrorCode, 0);
  ASSERT_EQ(layers.count(kTargetLayer), 1u);
  EXPECT_EQ(layers.at(kTargetLayer).size(), 2u);
}

// More records than one block: every point arrives, in order.
TEST(HpglImport, ManyPointsAreWrittenInBlocks) {
  TScreen screen;
  std::string text = "PU0,0;PD";
  for (int i = 1; i <= 12000; ++i) text += std::to_string(i) + "," + std::to_string(i % 7) + ",";
  text += ";";
  const auto layers = Import(text);
  EXPECT_EQ(ErrorCode, 0);
  const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
  ASSERT_EQ(got.size(), 12001u);
  for (int i = 1; i <= 12000; ++i) {
    ASSERT_EQ(int(got[size_t(i)].type), 10);
    ASSERT_NEAR(got[size_t(i)].x, i * 0.025, 1e-3) << i;
    ASSERT_NEAR(got[size_t(i)].y, (i % 7) * 0.025, 1e-4) << i;
  }
}

// Pens chosen back and forth many times, each run longer than a block of
// records: every pen's layer holds its points in the order of the plot,
// and the layer the import began in those before the first pen.
TEST(HpglImport, PensChosenBackAndForthKeepEachLayersOrder) {
  TScreen screen;
  std::string text = "PU0,0;PD1,1;";
  std::map<int, std::vector<double>> xs;  // per pen layer, the x of each point in order
  int x = 0;
  for (int run = 0; run < 12; ++run) {
    const int pen = 1 + run % 3;
    text += "SP" + std::to_string(pen) + ";PU" + std::to_string(x) + ",0;PD";
    xs[pen - 1].push_back(x * 0.025);
    const int points = run == 5 ? 6000 : 40 + run;
    for (int i = 0; i < points; ++i) {
      ++x;
      text += std::to_string(x) + ",5" + (i + 1 < points ? "," : ";");
      xs[pen - 1].push_back(x * 0.025);
    }
  }
  const auto layers = Import(text);
  EXPECT_EQ(ErrorCode, 0);
  ASSERT_EQ(layers.count(kTargetLayer), 1u);
  EXPECT_EQ(layers.at(kTargetLayer).size(), 2u) << "the start and one point before the first pen";
  for (const auto& [layer, want] : xs) {
    SCOPED_TRACE(layer);
    ASSERT_EQ(layers.count(layer), 1u);
    const std::vector<TVectorRecord>& got = layers.at(layer);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i].x, want[i], 1e-3) << i;
  }
}

// Damaged instructions stop the reading with error 1 and the message; what
// was read before stays.
TEST(HpglImport, DamagedInstructionsStopTheReading) {
  TScreen screen;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a point without its y", "PU0,0;PD40,0;PD40,"},
      {"a number that does not convert", "PU0,0;PD40,0;PD4-0,40;"},
      {"an escape instruction without its colon", "PU0,0;PD40,0;\x1b.@;0"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto layers = Import(text);
    EXPECT_EQ(ErrorCode, 1);
    EXPECT_TRUE(LastHpglRead.stopped);
    ASSERT_EQ(layers.count(kTargetLayer), 1u);
    const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
    ASSERT_GE(got.size(), 2u);
    EXPECT_NEAR(got[1].x, 1, 1e-4);
  }
  // An empty source name reads nothing and changes nothing.
  ErrorCode = 0;
  ReadHpglFile(BuildLayerFileName(kTargetLayer), "");
  EXPECT_EQ(ErrorCode, 0);
}

// The plotter unit comes from the plotter settings.
TEST(HpglImport, ThePlotterUnitScalesEveryCoordinate) {
  TScreen screen;
  viewtest::TDefaultParamImage params;
  TPlotterSettings settings{};
  LoadPlotterSettings(settings);
  settings.PlotterUnit = 0.1f;
  StorePlotterSettings(settings);
  const auto layers = Import("PU0,0;PD10,20;CI5;");
  const std::vector<TVectorRecord>& got = layers.at(kTargetLayer);
  EXPECT_NEAR(got[1].x, 1, 1e-5);
  EXPECT_NEAR(got[1].y, 2, 1e-5);
  EXPECT_NEAR(got[2].x, 1.5, 1e-5) << "the circle's start at radius 0.5 mm";
}

}  // namespace

}  // namespace hpgl_import_test
