// The trace of what the tools cut, on the frame buffer at 4 pixels per mm:
// a table of layers and settings, each with world points that must be
// inked in the layer's colour (or colour 12) and points that must stay
// paper; then Esc, the store, hidden layers, text lines and the files that
// must stay byte for byte.
#include "text/tool_width_trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/layer_files.h"
#include "model/property_store.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/host_files.h"
#include "support/text_lines.h"
#include "text/font_file.h"
#include "text/text_conversion.h"
#include "ui/ui_screen.h"
#include "model/curve_records.h"
#include "view/view_screen.h"
#include "view/view_transform.h"

namespace tool_width_trace_test {

namespace {

namespace fs = std::filesystem;

constexpr float kScale = 4;   // pixels per mm
constexpr float kTip = 2;     // tip radius of the tools: the trace width
constexpr uint32_t kPaper = 0xFFFFFF;

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0) { return TVectorRecord{type, x, y, z}; }

// The square (20, 20) .. (50, 50), counter-clockwise, its start marked.
std::vector<TVectorRecord> Square(float mark, bool clockwise = false) {
  std::vector<TVectorRecord> s = {Rec(kRecContourStart, 20, 20, mark), Rec(kRecLinePoint, 50, 20),
                                  Rec(kRecLinePoint, 50, 50), Rec(kRecLinePoint, 20, 50),
                                  Rec(kRecLinePoint, 20, 20)};
  if (clockwise) std::swap(s[1], s[3]);
  return s;
}

// The same square with every side cut into `perSide` steps.
std::vector<TVectorRecord> DenseSquare(float mark, int perSide) {
  const float corners[5][2] = {{20, 20}, {50, 20}, {50, 50}, {20, 50}, {20, 20}};
  std::vector<TVectorRecord> s = {Rec(kRecContourStart, 20, 20, mark)};
  for (int side = 0; side < 4; ++side)
    for (int k = 1; k <= perSide; ++k) {
      const float t = float(k) / float(perSide);
      s.push_back(Rec(kRecLinePoint, corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                      corners[side][1] + t * (corners[side + 1][1] - corners[side][1])));
    }
  return s;
}

std::vector<TVectorRecord> Line() { return {Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 60, 20)}; }

// A curve through points as the constructions write it: 17, the points as
// 18, 17, the last point as a line point.
std::vector<TVectorRecord> Curve() {
  return {Rec(kRecContourStart, 20, 30), Rec(kRecSplineStartEnd, 25, 30), Rec(kRecSplinePoint, 30, 40),
          Rec(kRecSplinePoint, 40, 20), Rec(kRecSplinePoint, 50, 40), Rec(kRecSplinePoint, 60, 30),
          Rec(kRecSplineStartEnd, 65, 30), Rec(kRecLinePoint, 60, 30)};
}

// The text job of one line "IL", 30 mm high on layer 1 at (x, y), written
// as "HS01.TMP" in dir; head and line as written.
void WriteIlJob(const std::filesystem::path& dir, float x, float y, TTextJobHead& head, TTextLine& line) {
  InitTextJobHead(head);
  head.lineCount = 1;
  line = TTextLine{};
  line.params = torvtest::DefaultTextLine("IL");
  line.params.x = x;
  line.params.y = y;
  line.params.height = 30;
  line.params.layer = 1;
  torvtest::WriteHostFile(dir / "HS01.TMP", std::string(reinterpret_cast<const char*>(&head), sizeof head) +
                                                std::string(reinterpret_cast<const char*>(&line), sizeof line));
}

struct TProbe {
  float x, y;
  int colour;  // -1: the layer's colour; -2: paper; -3: any ink; else a colour number
};
constexpr int kInk = -1, kClear = -2, kAnyInk = -3;

class ToolWidthTrace : public ::testing::Test {
 protected:
  void SetUp() override { Start(""); }
  void Start(const std::string& script) {
    screen_.reset();
    screen_ = std::make_unique<uitest::TScreen>(script);
    viewtest::LoadTestPalette();
    if (ParamImage == nullptr) ParamImage = new TParameterImage;
    FillParamDefaults();
    InitDataFileSlots();
    HighestLayer = 2;
    CurrentLayer = 0;
    StoreHoldsData = 0;
    PaperColor = 261;
    PointDisplayOn = 0;  // points shown as dots would make the path pieces dots
    for (int n = 0; n <= kMaxLayerNumber; ++n) {
      LayerVisible[n] = 1;
      LayerRecordCounts[n] = 0;
    }
    LayoutArea = TExtentsPair{{kRecMinCorner, -50, -50}, {kRecMaxCorner, 200, 200}};
    WorldXMin = 0;
    WorldYMin = 0;
    ViewScaleX = ViewScaleY = kScale;
    WorldXMax = float(DrawingArea.x2 - DrawingArea.x1) / kScale;
    WorldYMax = float(DrawingArea.y2 - DrawingArea.y1) / kScale;
    FillColorRect(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2, plat::Rgb(255, 255, 255));
    tools_.assign(200, TToolRecord{});
    for (TToolRecord& t : tools_) {
      SetToolRecordDefaults(t, 2);
      t.tipRadius = kTip;
      t.plungeDepth = 2;
      t.shankRadius = 3;
      t.changeStation = 1;
      t.extra[1] = 1;
    }
    PutTools();
    SetSettings(0);
    ErrorCode = 0;
  }
  void TearDown() override {
    CloseOpenDataFileSlots();
    delete ParamImage;
    ParamImage = nullptr;
    screen_.reset();
    StoreHoldsData = 0;
    for (int n = 0; n <= kMaxLayerNumber; ++n) {
      LayerVisible[n] = 1;
      LayerRecordCounts[n] = 0;
    }
    ErrorCode = 0;
  }
  void TracePathPiecesOfThreeBlocks();
  void PutTools() { PutParamBlock(15, tools_.data(), uint16_t(tools_.size() * sizeof(TToolRecord))); }
  static void SetSettings(uint8_t bits) {
    uint8_t block[153] = {};
    GetParamBlock(0, block, sizeof block);
    block[101] = bits;
    PutParamBlock(0, block, sizeof block);
  }
  void Write(const std::string& name, const std::vector<TVectorRecord>& records) const {
    torvtest::WriteHostFile(plat::HostPathOf(name),
                            std::string(reinterpret_cast<const char*>(records.data()),
                                        records.size() * sizeof(TVectorRecord)));
  }
  void WriteLayer(int n, const std::vector<TVectorRecord>& records) {
    Write(BuildLayerFileName(n), records);
    LayerRecordCounts[n] = int32_t(records.size());
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  static std::string ReadProgramFile(const std::string& name) { return torvtest::ReadHostFile(plat::HostPathOf(name)); }
  static uint32_t At(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return viewtest::PixelAt(sx, sy);
  }
  // Every probe as expected; layer is the layer whose colour is the ink.
  static void ExpectProbes(const std::vector<TProbe>& probes, int layer) {
    for (const TProbe& p : probes) {
      const uint32_t got = At(p.x, p.y);
      if (p.colour == kClear)
        EXPECT_EQ(got, kPaper) << "paper at (" << p.x << ", " << p.y << ")";
      else if (p.colour == kAnyInk)
        EXPECT_NE(got, kPaper) << "ink at (" << p.x << ", " << p.y << ")";
      else
        EXPECT_EQ(got, viewtest::ColourOf(p.colour == kInk ? MapLayerToColorIndex(layer) : p.colour))
            << "ink at (" << p.x << ", " << p.y << ")";
    }
  }
  // Pixels of the colour in the drawing area.
  static int CountColour(int colour) {
    const TLayoutRect& g = DrawingArea;
    return viewtest::CountPixels(g.x1, g.y1, g.x2, g.y2, viewtest::ColourOf(colour));
  }

  std::unique_ptr<uitest::TScreen> screen_;
  std::vector<TToolRecord> tools_;
};

// One layer, its tool and settings, and what the trace must ink.
struct TTraceCase {
  const char* what;
  std::vector<TVectorRecord> layer;
  uint8_t settings;
  float tip;
  int16_t station;
  const char* property;  // line of object 1 in the property store, or null
  const char* answers;   // the script: answers of the message boxes
  std::vector<TProbe> probes;
  int boxes;             // message boxes the trace shows
};

TEST_F(ToolWidthTrace, CasesOfTheTrace) {
  const std::vector<TTraceCase> cases = {
      {"a tool of number 0 leaves the thin contour only", Line(), 0, kTip, 0, nullptr, "",
       {{40, 20, kInk}, {40, 21.5f, kClear}, {40, 18.5f, kClear}}, 0},
      {"a line is a stroke as wide as the tool, round at its ends", Line(), 0, kTip, 1, nullptr, "",
       {{40, 21.5f, kInk}, {40, 18.5f, kInk}, {40, 22.7f, kClear}, {40, 17.3f, kClear}, {61.5f, 20, kInk},
        {62.7f, 20, kClear}},
       0},
      {"a width of 0.001 with bit 4 fills the closed contour, no stroke", Square(0), kTraceFillAreas, 0.001f, 1,
       nullptr, "", {{35, 35, kInk}, {35, 51.5f, kClear}, {35, 48.5f, kInk}}, 0},
      {"a width of 0.001 without bit 4 leaves the thin contour", Square(0), 0, 0.001f, 1, nullptr, "",
       {{20, 35, kInk}, {35, 35, kClear}, {35, 48.5f, kClear}}, 0},
      {"-2 on a counter-clockwise square cuts outside", Square(-2), 0, kTip, 1, nullptr, "",
       {{35, 53, kInk}, {35, 48.5f, kClear}, {35, 55, kClear}, {35, 35, kClear}}, 0},
      // The mark, not the direction, says the side, as the machining cuts it.
      {"-2 on the reversed square still cuts outside", Square(-2, true), 0, kTip, 1, nullptr, "",
       {{35, 53, kInk}, {35, 48.5f, kClear}}, 0},
      {"-1 on a counter-clockwise square cuts inside", Square(-1), 0, kTip, 1, nullptr, "",
       {{35, 47, kInk}, {35, 51.5f, kClear}}, 0},
      {"-1 on the reversed square still cuts inside", Square(-1, true), 0, kTip, 1, nullptr, "",
       {{35, 47, kInk}, {35, 51.5f, kClear}}, 0},
      {"-1 with the offset engine cuts inside", Square(-1), kTraceOffsetEngine, kTip, 1, nullptr, "",
       {{35, 47, kInk}, {35, 51.5f, kClear}}, 0},
      {"an open contour with a mark is drawn along itself",
       {Rec(kRecContourStart, 20, 20, -2), Rec(kRecLinePoint, 50, 20), Rec(kRecLinePoint, 50, 50),
        Rec(kRecLinePoint, 20, 50), Rec(kRecLinePoint, 20, 25)},
       0, kTip, 1, nullptr, "", {{35, 48.5f, kInk}, {35, 51.5f, kInk}}, 0},
      {"a marked contour of 5200 points is drawn along itself", DenseSquare(-2, 1300), 0, kTip, 1, nullptr, "",
       {{35, 48.5f, kInk}, {35, 51.5f, kInk}}, 0},
      {"the same mark on 4000 points is offset", DenseSquare(-2, 1000), 0, kTip, 1, nullptr, "",
       {{35, 48.5f, kClear}, {35, 53, kInk}}, 0},
      {"bit 3 clear: the sideways offset's mitred corner", Square(-2), 0, kTip, 1, nullptr, "",
       {{53.2f, 53.2f, kInk}, {35, 53, kInk}}, 0},
      {"bit 3 set: the offset engine's round corner", Square(-2), kTraceOffsetEngine, kTip, 1, nullptr, "",
       {{53.2f, 53.2f, kClear}, {35, 53, kInk}, {35, 48.5f, kClear}}, 0},
      {"a drill hole as wide as its radius", {Rec(kRecContourStart, 40, 40, -1001), Rec(kRecLinePoint, 40, 40)}, 0,
       kTip, 1, "BOHRUN    3.000", "", {{42.5f, 40, kInk}, {40, 37.5f, kInk}, {43.7f, 40, kClear}}, 0},
      {"a drill hole narrower than the tool: message 1425 and no trace",
       {Rec(kRecContourStart, 40, 40, -1001), Rec(kRecLinePoint, 40, 40)}, 0, kTip, 1, "BOHRUN    1.000",
       "key Enter\n", {{41.5f, 40, kClear}, {40, 41.5f, kClear}}, 1},
      {"a pocket cleared inside its contour", Square(-1001), 0, kTip, 1, "TASCHE ", "",
       {{35, 35, kInk}, {22.5f, 35, kInk}, {30, 27, kInk}, {35, 51.5f, kClear}}, 0},
      {"a failed offset is crossed in colour 12 and the next contour traced",
       {Rec(kRecContourStart, 20, 20, -2), Rec(kRecLinePoint, 40, 40), Rec(kRecLinePoint, 20, 20),
        Rec(kRecContourStart, 60, 20), Rec(kRecLinePoint, 80, 20)},
       kTraceOffsetEngine, kTip, 1, nullptr, "key Enter\n", {{25, 35, 12}, {35, 25, 12}, {70, 21.5f, kInk}}, 1},
  };
  for (const TTraceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.answers);
    for (TToolRecord& t : tools_) {
      t.tipRadius = c.tip;
      t.changeStation = c.station;
    }
    PutTools();
    SetSettings(c.settings);
    if (c.property != nullptr) {
      CreateEmptyPropertyStore();
      WriteObjectProperties(1, TPropertyLines{c.property});
    }
    WriteLayer(0, c.layer);
    ShowMillingTrace();
    EXPECT_EQ(ErrorCode, 0);
    ExpectProbes(c.probes, 0);
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(Transcript());
    EXPECT_EQ(int(boxes.size()), c.boxes) << Transcript();
    if (c.property != nullptr && c.boxes == 1) {
      EXPECT_NE(Transcript().find(uitest::TranscriptMessage(kMsgToolLargerThanHole)), std::string::npos)
          << Transcript();
    }
  }
}

// --- the area of each stroke, by shapely ------------------------------------------------------

using TPoints = std::vector<std::pair<double, double>>;

struct TShape {
  std::string kind;  // stroke, band, rounded, disc, thin
  TPoints points;    // the polyline, polygon or the disc's centre
  double radius = 0, offset = 0;
  std::string join = "round";
};

TPoints SquarePoints(double x1, double y1, double x2, double y2) {
  return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
}

std::string PointsJson(const TPoints& points) {
  std::ostringstream out;
  out.precision(9);
  out << "[";
  for (size_t i = 0; i < points.size(); ++i) out << (i ? "," : "") << "[" << points[i].first << "," << points[i].second << "]";
  return out.str() + "]";
}

// The frame buffer's pixels of the colour (any ink for colour -1) as a
// binary PGM.
void WriteMask(const fs::path& file, int colour) {
  const plat::TFrameBuffer& fb = plat::WindowFrameBuffer();
  const uint32_t rgb = colour < 0 ? kPaper : viewtest::ColourOf(colour);
  std::string bytes = "P5\n" + std::to_string(fb.width) + " " + std::to_string(fb.height) + "\n255\n";
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) bytes += char((viewtest::PixelAt(x, y) == rgb) != (colour < 0) ? 255 : 0);
  torvtest::WriteHostFile(file, bytes);
}

// Runs the shapely check on the pixels of the colour (any ink for -1)
// within the world box x1, y1, x2, y2; its output when it fails.
torvtest::TContourCheck CheckInkedArea(const fs::path& dir, const std::string& name, int colour,
                                       const std::vector<TShape>& shapes, const float (&box)[4]) {
  const fs::path mask = dir / (name + ".pgm");
  WriteMask(mask, colour);
  const TLayoutRect& g = DrawingArea;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  WorldToScreen(box[0], box[3], x1, y1);
  WorldToScreen(box[2], box[1], x2, y2);
  x1 = std::max<int16_t>(x1, int16_t(g.x1 + 1));
  y1 = std::max<int16_t>(y1, int16_t(g.y1 + 1));
  x2 = std::min<int16_t>(x2, int16_t(g.x2 - 1));
  y2 = std::min<int16_t>(y2, int16_t(g.y2 - 1));
  std::ostringstream request;
  request.precision(9);
  request << "{\"mask\":\"" << mask.string() << "\",\"scale\":" << kScale << ",\"x0\":" << g.x1 << ",\"y0\":" << g.y2
       << ",\"tolerance\":1.0,\"stray\":1.5,\"box\":[" << x1 << "," << y1 << "," << x2 << "," << y2 << "],\"shapes\":[";
  for (size_t i = 0; i < shapes.size(); ++i) {
    const TShape& t = shapes[i];
    request << (i ? "," : "") << "{\"kind\":\"" << t.kind << "\"";
    if (t.kind == "disc") request << ",\"centre\":[" << t.points[0].first << "," << t.points[0].second << "]";
    else if (t.kind == "band" || t.kind == "rounded") request << ",\"polygon\":" << PointsJson(t.points);
    else request << ",\"points\":" << PointsJson(t.points);
    request << ",\"radius\":" << t.radius << ",\"offset\":" << t.offset << ",\"join\":\"" << t.join << "\"}";
  }
  request << "]}";
  const fs::path requestFile = dir / (name + ".json");
  torvtest::WriteHostFile(requestFile, request.str());
  const std::string checker = (fs::path(TORV_SOURCE_DIR) / "tests" / "text" / "check_trace_pixels.py").string();
  return torvtest::RunPythonScript(checker, {requestFile.string()});
}

std::vector<TVectorRecord> RecordsOf(const TPoints& points, float mark) {
  std::vector<TVectorRecord> r;
  for (size_t i = 0; i < points.size(); ++i)
    r.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(points[i].first), float(points[i].second),
                    i == 0 ? mark : 0.0f));
  return r;
}

// Layer 0: a square marked -2, an open polyline, a drill object (hole radius
// 4) and a pocket object; layer 1: the text line "IL"; layer 2: a path file
// of two tool blocks (tip radius 2, then 1). Every tool cuts 2 mm either side.
// Each layer's inked pixels match the union of its strokes within 1 pixel:
// sideways offset (mitred corners) on the counter-clockwise square, the
// offset engine (round outer corners) on the reversed one: outside both times.
TEST_F(ToolWidthTrace, EachLayerInksTheAreaOfItsStrokesWithinOnePixel) {
  for (const bool engine : {false, true}) {
    SCOPED_TRACE(engine ? "offset engine, clockwise square" : "sideways offset, counter-clockwise square");
    Start("");
    std::error_code ec;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / "G1500010.HZE", screen_->Dir() / "G1500010.HZE", ec);
    ASSERT_FALSE(ec) << ec.message();
    InitFontCache();
    SetSettings(engine ? kTraceOffsetEngine : 0);
    CreateEmptyPropertyStore();
    WriteObjectProperties(1, TPropertyLines{"BOHRUN    4.000"});
    WriteObjectProperties(2, TPropertyLines{"TASCHE "});
    TPoints square = SquarePoints(20, 100, 60, 140);
    if (engine) std::swap(square[1], square[3]);
    const TPoints polyline = {{80, 110}, {100, 140}, {120, 110}};
    const TPoints pocket = SquarePoints(20, 20, 60, 60);
    std::vector<TVectorRecord> layer0 = RecordsOf(square, -2);
    for (const TVectorRecord& r : RecordsOf(polyline, 0)) layer0.push_back(r);
    layer0.push_back(Rec(kRecContourStart, 150, 130, -1001));
    layer0.push_back(Rec(kRecLinePoint, 150, 130));
    for (const TVectorRecord& r : RecordsOf(pocket, -1002)) layer0.push_back(r);
    WriteLayer(0, layer0);
    const TPoints pieceA = {{80, 20}, {110, 20}, {110, 50}}, pieceB = {{80, 75}, {130, 75}};
    std::vector<TVectorRecord> path = {Rec(kRecTool1, 3, 2, 0), Rec(kRecToolColour, 0, 0, 0), Rec(kRecToolFeed, 10, 2, 5),
                                       Rec(kRecTool8, 12000, 0, 1)};
    for (const TVectorRecord& r : RecordsOf(pieceA, 0)) path.push_back(r);
    for (const TVectorRecord& r : {Rec(kRecPathEnd, 0, 0), Rec(kRecTool1, 3, 1, 0), Rec(kRecToolColour, 0, 0, 0),
                                   Rec(kRecToolFeed, 10, 2, 5), Rec(kRecTool8, 12000, 0, 2)})
      path.push_back(r);
    for (const TVectorRecord& r : RecordsOf(pieceB, 0)) path.push_back(r);
    path.push_back(Rec(kRecPathEnd, 0, 0));
    WriteLayer(2, path);
    TTextJobHead head{};
    TTextLine line{};
    WriteIlJob(screen_->Dir(), 170, 20, head, line);
    std::vector<TPoints> glyphs;
    TTextParams params = line.params;
    ASSERT_TRUE(TraceTextLineGlyphs(head, params,
                                    [](void* context, bool move, float x, float y) {
                                      auto& out = *static_cast<std::vector<TPoints>*>(context);
                                      if (move || out.empty()) out.emplace_back();
                                      out.back().emplace_back(x, y);
                                    },
                                    &glyphs));
    ASSERT_FALSE(glyphs.empty());

    ShowMillingTrace();
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(uitest::TranscriptBoxes(Transcript()).empty()) << Transcript();

    const std::vector<TShape> layerShapes = {
        {"band", square, kTip, kTip, "mitre"},
        {"thin", square},
        {"stroke", polyline, kTip},
        {"thin", polyline},
        {"disc", {{150, 130}}, 4},
        {"rounded", pocket, kTip},
        {"thin", pocket}};
    std::vector<TShape> shapes = layerShapes;
    if (engine) shapes[0].join = "round";
    const auto zero = CheckInkedArea(screen_->Dir(), "layer0", MapLayerToColorIndex(0), shapes, {0, 0, 214, 180});
    EXPECT_EQ(zero.exitCode, 0) << zero.out;
    // The path file's own thin lines take its tools' colours: any ink counts
    // there, in a box that holds only the path file.
    const auto two = CheckInkedArea(screen_->Dir(), "layer2", -1,
                                    {{"stroke", pieceA, 2}, {"thin", pieceA}, {"stroke", pieceB, 1}, {"thin", pieceB}},
                                    {70, 10, 140, 85});
    EXPECT_EQ(two.exitCode, 0) << two.out;
    std::vector<TShape> text;
    for (const TPoints& g : glyphs)
      if (g.size() >= 2) text.push_back({"stroke", g, kTip});
    const auto one = CheckInkedArea(screen_->Dir(), "layer1", MapLayerToColorIndex(1), text, {0, 0, 214, 180});
    EXPECT_EQ(one.exitCode, 0) << one.out;
    FreeLoadedFont();
  }
}

// The curve through points (17, 18) is traced along the points the view
// draws for it, not along its chord or its control points.
TEST_F(ToolWidthTrace, ACurveIsTracedAlongTheCurveTheViewDraws) {
  WriteLayer(0, Curve());
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 0);
  std::vector<TVectorRecord> drawn;
  TCurveWalker walker;
  walker.current = Curve()[0];
  const TCurveSink sink{&drawn, nullptr, [](void* context, const TVectorRecord* p, int32_t n, bool) {
                          auto& out = *static_cast<std::vector<TVectorRecord>*>(context);
                          out.insert(out.end(), p, p + n);
                        }};
  for (const TVectorRecord& r : Curve())
    if (r.type == kRecSplineStartEnd || r.type == kRecSplinePoint) {
      WalkCurveRecord(walker, r, sink);
      if (!drawn.empty()) walker.current = drawn.back();
    }
  ASSERT_GT(drawn.size(), 20u);
  double farthest = 0;
  for (const TVectorRecord& p : drawn) {
    // 1.5 mm beside the curve lies within the stroke of 2 mm either side.
    EXPECT_EQ(At(p.x, p.y + 1.5f), viewtest::ColourOf(MapLayerToColorIndex(0))) << p.x << " " << p.y;
    farthest = std::max(farthest, std::fabs(double(p.y) - 30));
  }
  EXPECT_GT(farthest, 6.0) << "the curve leaves its chord far beyond the stroke";
}

// Arcs and the other curve records are traced along the curve the view
// draws, not along their chords: a circle of one arc record has a stroke
// all round and none across its centre.
TEST_F(ToolWidthTrace, ArcsAreTracedAlongTheArcNotTheChord) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float kPi = 3.14159265f;
  const struct {
    const char* what;
    std::vector<TVectorRecord> layer;
    std::vector<TProbe> probes;
  } cases[] = {
      {"full circle of an arc record (13)",
       {Rec(kRecContourStart, 60, 40), Rec(kRecArc, 20, 0, 2 * kPi)},
       {{40, 61.5f, kInk}, {40, 18.5f, kInk}, {18.5f, 40, kInk}, {40, 40, kClear}, {50, 40, kClear}}},
      {"half circle by its centre (19)",
       {Rec(kRecContourStart, 60, 40), Rec(kRecArcCentre, 40, 40, 1), Rec(kRecLinePoint, 20, 40)},
       // The view draws the centre record of a drawing thin as its chord;
       // the stroke beside it is the trace's.
       {{40, 61.5f, kInk}, {40, 41.5f, kClear}, {30, 41.5f, kClear}}},
      {"elliptic arc (20, 21)",
       {Rec(kRecContourStart, 60, 40), Rec(kRecEllipseRadii, 20, 10), Rec(kRecEllipticArc, 0, kPi)},
       {{40, 51.5f, kInk}, {40, 40, kClear}, {30, 40, kClear}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FillColorRect(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2, DrawingArea.y2, plat::Rgb(255, 255, 255));
    WriteLayer(0, c.layer);
    ShowMillingTrace();
    EXPECT_EQ(ErrorCode, 0);
    ExpectProbes(c.probes, 0);
  }
}

TEST_F(ToolWidthTrace, EscStopsTheTraceWithErrorOne) {
  Start("key Esc\nwait 100\nkey Enter\n");
  WriteLayer(0, Line());
  WriteLayer(1, {Rec(kRecContourStart, 20, 60), Rec(kRecLinePoint, 60, 60)});
  // The Esc waits in the key buffer before the first block is read; the
  // abort question is answered yes.
  for (int i = 0; i < 50 && !PollKeyPressed(); ++i) {
  }
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(CountColour(MapLayerToColorIndex(0)), 0) << "nothing of layer 0";
  EXPECT_EQ(CountColour(MapLayerToColorIndex(1)), 0) << "layer 1 not reached";
}

TEST_F(ToolWidthTrace, AHiddenLayerIsLeftOutAndEachLayerTakesItsTool) {
  tools_[1].tipRadius = 0.5f;
  PutTools();
  WriteLayer(0, Line());
  WriteLayer(1, {Rec(kRecContourStart, 20, 60), Rec(kRecLinePoint, 60, 60)});
  WriteLayer(2, {Rec(kRecContourStart, 20, 80), Rec(kRecLinePoint, 60, 80)});
  LayerVisible[2] = 0;
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 0);
  ExpectProbes({{40, 21.5f, kInk}}, 0);
  ExpectProbes({{40, 60.3f, kInk}, {40, 61.5f, kClear}}, 1);
  EXPECT_EQ(CountColour(MapLayerToColorIndex(2)), 0);
}

TEST_F(ToolWidthTrace, MarkedObjectsInTheStoreAloneAreTracedInColourTwelve) {
  WriteLayer(0, Line());
  Write(kVectorStoreName, {Rec(kRecContourStart, 20, 60), Rec(kRecLinePoint, 60, 60)});
  StoreHoldsData = 1;
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 0);
  ExpectProbes({{40, 61.5f, 12}, {40, 58.5f, 12}, {40, 21.5f, kClear}, {40, 20, kClear}}, 0);
  // A hidden current layer hides the store's trace too.
  Start("");
  WriteLayer(0, Line());
  Write(kVectorStoreName, {Rec(kRecContourStart, 20, 60), Rec(kRecLinePoint, 60, 60)});
  StoreHoldsData = 1;
  LayerVisible[0] = 0;
  ShowMillingTrace();
  EXPECT_EQ(CountColour(12), 0);
}

// A path file: each piece with the tool of its own header; a piece of a
// tool without change station draws no width. Points shown as dots (block
// 3) change nothing: a piece is cut along its lines, not at its points.
TEST_F(ToolWidthTrace, PathPiecesTakeTheToolOfTheirBlock) {
  for (const uint8_t pointDisplay : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(pointDisplay);
    Start("");
    PointDisplayOn = pointDisplay;
    TracePathPiecesOfThreeBlocks();
    EXPECT_EQ(PointDisplayOn, pointDisplay) << "the setting comes back";
    PointDisplayOn = 0;
  }
}

void ToolWidthTrace::TracePathPiecesOfThreeBlocks() {
  auto header = [](float tip, float station) {
    return std::vector<TVectorRecord>{Rec(kRecTool1, 3, tip, 0), Rec(kRecToolColour, 0, 0, 0),
                                      Rec(kRecToolFeed, 10, 2, 5), Rec(kRecTool8, 12000, 0, station)};
  };
  std::vector<TVectorRecord> file = header(2, 1);
  for (const TVectorRecord& r : {Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 60, 20), Rec(kRecPathEnd, 0, 0)})
    file.push_back(r);
  for (const TVectorRecord& r : header(0.5f, 2)) file.push_back(r);
  for (const TVectorRecord& r : {Rec(kRecContourStart, 20, 40), Rec(kRecLinePoint, 60, 40), Rec(kRecPathEnd, 0, 0)})
    file.push_back(r);
  for (const TVectorRecord& r : header(2, 0)) file.push_back(r);
  for (const TVectorRecord& r : {Rec(kRecContourStart, 20, 60), Rec(kRecLinePoint, 60, 60), Rec(kRecPathEnd, 0, 0)})
    file.push_back(r);
  WriteLayer(0, file);
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 0);
  ExpectProbes({{40, 21.5f, kInk}, {40, 22.7f, kClear}, {40, 40.3f, kInk}, {40, 41.5f, kClear}, {40, 60, kAnyInk},
                {40, 61, kClear}},
               0);
}

// A text line is traced with the tool of its own layer, not the current
// one; on a hidden layer it is not traced.
TEST_F(ToolWidthTrace, TextLinesTakeTheToolOfTheirLayer) {
  for (const char* font : {"G1500010.HZE"}) {
    std::error_code ec;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / font, screen_->Dir() / font, ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  InitFontCache();
  tools_[0].tipRadius = 0.3f;
  PutTools();
  TTextJobHead head{};
  TTextLine line{};
  WriteIlJob(screen_->Dir(), 60, 40, head, line);
  // The glyph strokes as the conversion places them.
  std::vector<TVectorRecord> strokes;
  TTextParams params = line.params;
  ASSERT_TRUE(TraceTextLineGlyphs(head, params,
                                  [](void* context, bool move, float x, float y) {
                                    static_cast<std::vector<TVectorRecord>*>(context)->push_back(
                                        Rec(move ? kRecContourStart : kRecLinePoint, x, y));
                                  },
                                  &strokes));
  ASSERT_GT(strokes.size(), 4u);
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 0);
  for (const TVectorRecord& p : strokes) ExpectProbes({{p.x + 1.5f, p.y, kInk}}, 1);
  const int traced = CountColour(MapLayerToColorIndex(1));

  Start("");
  InitFontCache();
  tools_[1].tipRadius = 0.3f;
  PutTools();
  WriteIlJob(screen_->Dir(), 60, 40, head, line);
  std::error_code ec;
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "G1500010.HZE", screen_->Dir() / "G1500010.HZE", ec);
  ShowMillingTrace();
  const int narrow = CountColour(MapLayerToColorIndex(1));
  EXPECT_GT(narrow, 0);
  EXPECT_GT(traced, 2 * narrow) << "the wider tool of the line's layer";

  Start("");
  InitFontCache();
  WriteIlJob(screen_->Dir(), 60, 40, head, line);
  fs::copy_file(fs::path(TORV_BINARY_DIR) / "G1500010.HZE", screen_->Dir() / "G1500010.HZE", ec);
  LayerVisible[1] = 0;
  ShowMillingTrace();
  EXPECT_EQ(CountColour(MapLayerToColorIndex(1)), 0);
  FreeLoadedFont();
}

// The trace writes nothing of the drawing: layer files, the store, the
// property store and the settings stay byte for byte.
TEST_F(ToolWidthTrace, LayersAndSettingsStayByteForByte) {
  CreateEmptyPropertyStore();
  WriteObjectProperties(1, TPropertyLines{"TASCHE "});
  WriteLayer(0, Square(-2));
  std::vector<TVectorRecord> pocket = Square(-1001);
  for (TVectorRecord& r : pocket) r.x += 60;
  WriteLayer(1, pocket);
  WriteLayer(2, DenseSquare(-1, 100));
  SetSettings(kTraceOffsetEngine | kTraceFillAreas | kTraceRadiusAtDepth);
  std::vector<std::string> before;
  for (int n = 0; n <= 2; ++n) before.push_back(ReadProgramFile(BuildLayerFileName(n)));
  const std::string properties = ReadProgramFile(kPropertyStoreName);
  const std::vector<uint8_t> image(reinterpret_cast<const uint8_t*>(ParamImage),
                                   reinterpret_cast<const uint8_t*>(ParamImage) + sizeof(TParameterImage));
  ShowMillingTrace();
  EXPECT_EQ(ErrorCode, 0);
  for (int n = 0; n <= 2; ++n) EXPECT_EQ(ReadProgramFile(BuildLayerFileName(n)), before[size_t(n)]) << n;
  EXPECT_EQ(ReadProgramFile(kPropertyStoreName), properties);
  EXPECT_TRUE(std::memcmp(image.data(), ParamImage, image.size()) == 0) << "the settings in memory";
  EXPECT_GT(CountColour(MapLayerToColorIndex(1)), 0);
}

TEST(ToolWidthTraceWidth, WidthOfATool) {
  TToolRecord t{};
  SetToolRecordDefaults(t, 2);
  t.changeStation = 1;
  t.tipRadius = 0.5f;
  t.angle = 30;
  t.shankRadius = 3;
  t.plungeDepth = 2;
  EXPECT_FLOAT_EQ(ComputeTraceWidth(t, 0), 0.5f);
  EXPECT_GT(ComputeTraceWidth(t, kTraceRadiusAtDepth), 0.5f) << "a V flank widens at depth";
  t.changeStation = 0;
  EXPECT_EQ(ComputeTraceWidth(t, 0), 0.0f);
  t.changeStation = 1;
  t.tipRadius = std::nanf("");
  EXPECT_EQ(ComputeTraceWidth(t, 0), 0.0f);
  t.tipRadius = -1;
  EXPECT_EQ(ComputeTraceWidth(t, 0), 0.0f);
}

}  // namespace

}  // namespace tool_width_trace_test
