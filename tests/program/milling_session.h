// What the milling run tests share: typed input, screenshots, the tool
// table fixture written field by field, the menu lines of the 2D milling
// road (1024 x 768), the contours of a layer file, the frame of a path
// block, the moves of a program as gcode-toolpath reads them and its cuts.
//
// Sections:
//   a session run once
//   the tool file
//   menus and drawing
//   drawing files
//   layer files
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frame/text_records.h"
#include "machine/nc_gcode_reader.h"
#include "paths/tool_files.h"
#include "support/drawing_file_bytes.h"
#include "support/param_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"

namespace millingrun {

using torvtest::Click;
using torvtest::Pause;
using torvtest::TempFolder;
using torvtest::script::Key;
using torvtest::script::Shot;
using torvtest::script::Typed;

// The session f run with the arguments of its Run: the test stops unless
// the run ended by itself; its exit code is 0.
template <typename TSession, typename... TArgs>
void RunToTheEnd(TSession& f, const TArgs&... args) {
  ASSERT_NO_FATAL_FAILURE(f.Run(args...));
  ASSERT_TRUE(f.run.finished);
  EXPECT_EQ(f.run.exitCode, 0);
}

// --- a session run once ------------------------------------------------------------------------

// The fixture of a suite (TSuite, the fixture itself) whose session runs once
// for all its tests in a fresh program folder with the shipped files, at a
// fixed clock: 11.12.2026 04:30:15 UTC at the start. The suite's
// SetUpTestSuite prepares NewHome() and calls RunSession; a test starts
// only when the run ended normally.
template <typename TSuite>
class TSessionOnce : public ::testing::Test {
 protected:
  static const TempFolder& NewHome() {
    home_ = torvtest::ShippedHome();
    return *home_;
  }
  static void RunSession(const std::string& script) {
    run_ = torvtest::RunHeadless(*home_, script, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  }
  // A new program folder with the tool table "FRAESER.WZB" given, and the
  // session of the script that script(home) writes run in it.
  static void RunWithTools(const std::string& tools, std::string (*script)(const TempFolder&)) {
    NewHome();
    torvtest::WriteFile(home_->Path() / "FRAESER.WZB", tools);
    RunSession(script(*home_));
  }
  static void TearDownTestSuite() { home_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(run_.finished);
    ASSERT_EQ(run_.exitCode, 0);
  }
  // The records of layer n as the session left them.
  static std::vector<torvtest::TFileRecord> Layer(int n) {
    const std::string bytes = torvtest::ReadFile(home_->Path() / ("Layer" + std::to_string(n) + ".TMP"));
    return torvtest::ParseRecords(bytes, 0, bytes.size());
  }
  static inline std::unique_ptr<TempFolder> home_;
  static inline torvtest::TRunResult run_;
};

// --- the tool file ----------------------------------------------------------------------------

// Tool 0 of the fixture: the values the path headers must carry.
constexpr float kTipRadius = 1.5f, kShankRadius = 3.0f, kPlungeDepth = 2.0f;

inline void SetName(TToolRecord& tool, const std::string& name) {
  std::memset(tool.name, 0, sizeof tool.name);
  tool.name[0] = uint8_t(name.size());
  std::memcpy(tool.name + 1, name.data(), name.size());
}

// Every field of one record; usable false leaves radius and plunge depth 0
// and no change station, as an unused place of a table is.
inline TToolRecord MakeTool(const std::string& name, int16_t colour, bool usable) {
  TToolRecord t;
  std::memset(&t, 0, sizeof t);
  t.version = kToolRecordVersion;
  SetName(t, name);
  t.plungeDepth = usable ? kPlungeDepth : 0.0f;
  t.clearanceHeight = 5.0f;
  t.tipRadius = usable ? kTipRadius : 0.0f;
  t.angle = 0.0f;
  t.ballRadius = 0.0f;
  t.shankRadius = usable ? kShankRadius : 2.0f;
  t.feedXY = 10.0f;
  t.feedZ = 5.0f;
  t.spindleSpeed = usable ? 12000.0f : 0.0f;
  t.toolLifePath = 0.0f;
  t.changeStation = usable ? 1 : 0;
  t.colorNumber = colour;
  for (int i = 0; i < 5; ++i) t.series[i] = 0.0f;
  t.seriesChoice = 0;
  t.switch107 = 0;
  for (int i = 0; i < 6; ++i) t.extra[i] = 0.0f;
  t.switch132 = 0;
  t.switch133 = 0;
  t.switch138 = 0;
  t.radiusLimited = 0;
  return t;
}

// A usable tool with its own depth, feeds (m/min), speed and change station.
inline TToolRecord MakeFedTool(const std::string& name, int16_t colour, int16_t station, float depth, float feedZ,
                               float feedXY, float speed) {
  TToolRecord t = MakeTool(name, colour, true);
  t.plungeDepth = depth;
  t.feedZ = feedZ;
  t.feedXY = feedXY;
  t.spindleSpeed = speed;
  t.changeStation = station;
  return t;
}

// Block 15 of the program folder's parameter file: the tools given by
// place, every other of the 200 places an unusable one of colour place % 32.
inline void PutToolTable(const std::filesystem::path& home, const std::map<int, TToolRecord>& tools) {
  std::string table(28000, '\0');
  for (int place = 0; place < 200; ++place) {
    const auto given = tools.find(place);
    const TToolRecord tool = given != tools.end() ? given->second : MakeTool("", int16_t(place % 32), false);
    std::memcpy(&table[size_t(place) * sizeof tool], &tool, sizeof tool);
  }
  torvtest::PutParamBytes(home, 15, 0, table.data(), table.size());
}

// The whole-table layout: the note, then places 0-199; place 0 usable.
inline std::string ToolTableFile() {
  TFileNote note;
  std::memset(&note, 0, sizeof note);
  const std::string line = "Testfraeser";
  note.lines[0][0] = uint8_t(line.size());
  std::memcpy(note.lines[0] + 1, line.data(), line.size());
  std::string bytes(reinterpret_cast<const char*>(&note), sizeof note);
  for (int place = 0; place < 200; ++place) {
    const TToolRecord t = place == 0 ? MakeTool("Schaftfraeser 3 mm", 2, true) : MakeTool("", int16_t(place % 32), false);
    bytes.append(reinterpret_cast<const char*>(&t), sizeof t);
  }
  return bytes;
}

// --- menus and drawing ---------------------------------------------------------------------------

// Line k of a menu popup (1024 x 768: lines of 17 pixels from y 27).
inline int PopupLine(int k) { return 27 + 17 * (k - 1); }
// The menu entries the milling sessions take.
inline const std::string kRectangleDxDy = Click(115, 8) + Click(150, PopupLine(23));  // "Zeichnen > Rechteck dx dy"
inline const std::string kCuttingDepth = Click(331, 8) + Click(360, PopupLine(19));   // "Fräsen > Spantiefen"
inline const std::string kHoldingTabs = Click(331, 8) + Click(360, PopupLine(20));    // "Fräsen > Haltestege"
inline const std::string kLeadMoves = Click(331, 8) + Click(360, PopupLine(21));      // "Fräsen > Anfahrbewegung"
inline const std::string kPathList = Click(372, 8) + Click(410, PopupLine(6));        // "Bahnen > Bahnliste"
// The layer bar's row of a layer; the layer list's output button; the
// dialect list's page-down, rows and OK.
inline std::string LayerBar(int layer) { return Click(10, 51 + 20 * layer + 10); }
inline const std::string kOutput = Click(812, 25);
inline const std::string kDialectPageDown = Click(505, 328);
inline const std::string kDialectOk = Click(690, 312);
inline std::string DialectRow(int row) { return Click(400, 96 + 16 * row + 8); }
// A field's content replaced: its characters erased, then the text typed.
inline std::string Retype(const std::string& text) {
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "key Backspace\n";
  return keys + "text " + text + "\n" + Pause(20);
}
// The export menu's line to all formats and its "DIN/ISO" entry.
inline const std::string kAllFormats = Click(965, 166);
inline const std::string kDinIso = Click(920, 591);

struct TPixel {
  int x, y;
};

// The program's lines without block numbers and line ends.
inline std::vector<std::string> ProgramLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  static const std::regex kNumber(R"(^N\d+ )");
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::regex_replace(line, kNumber, ""));
  }
  return lines;
}

inline const std::string kDrawPolyline = Click(115, 8) + Click(140, 44);  // "Zeichnen > Linienzug"
inline const std::string kLoadTools = Click(372, 8) + Click(410, 44);     // "Bahnen > Werkzeuge laden"
inline const std::string kMillingPath = Click(331, 8) + Click(360, 27);   // "Fräsen > Fräsweg"
inline const std::string kCompensation = Click(331, 8) + Click(380, 78);  // "Fräsen > Radiuskorrektur"
inline const std::string kSideways = Click(331, 8) + Click(380, 95);      // "Fräsen > Seitlich versetzen"
inline const std::string kSelectAll = Click(64, 8) + Click(100, 44);      // "Markieren > Alles markieren"
inline const std::string kDirectMilling = Click(20, 8) + Click(60, 180);  // "Datei > Direkt fräsen"
inline const std::string kPathExport = Click(20, 8) + Click(60, 163);     // "Datei > Bahnen exportieren"

// "Zeichnen > Linienzug" through the points and on the first again: a
// closed polyline (the right click that ends the command is the caller's).
template <size_t N>
std::string DrawClosedPolyline(const TPixel (&points)[N]) {
  std::string s = kDrawPolyline;
  for (const TPixel& p : points) s += Click(p.x, p.y);
  return s + Click(points[0].x + 1, points[0].y + 1);
}

// "Zeichnen > Linienzug" through the points, ended by the right button on
// the last: an open polyline.
template <size_t N>
std::string DrawOpenPolyline(const TPixel (&points)[N]) {
  std::string s = kDrawPolyline;
  for (const TPixel& p : points) s += Click(p.x, p.y);
  return s + Click(points[N - 1].x, points[N - 1].y, "right");
}

inline std::string ShotTo(const std::filesystem::path& dir, const char* name) {
  return "shot " + (dir / name).string() + "\n";
}

// A session of its own: "Datei > Direkt fräsen" with layer 0 unticked and
// layer 20 ticked, DIN/ISO dialect 58 written as "D58".
inline std::string DirectMillingOfLayer20Script(const std::filesystem::path& shots) {
  std::string s = torvtest::StartScript() + "wait 10\n";
  s += kDirectMilling + Click(580, 58) + Click(850, 138) + ShotTo(shots, "7-layers.png");
  s += Click(812, 25) + Click(965, 166) + Click(920, 591);
  s += Click(505, 328) + Click(505, 328) + Click(505, 328) + Click(400, 96 + 16 * 13 + 8) + Click(690, 312);
  s += "text D58\n" + Pause(50) + Key("Enter") + ShotTo(shots, "8-milled.png");
  return s + "close\n" + Pause(300);
}

// A closed polyline through four corners: the fifth click lands beside the
// first corner and closes it; a right click ends the command.
inline std::string DrawClosed(const TPixel (&corners)[4]) {
  std::string s = kDrawPolyline;
  for (const TPixel& p : corners) s += Click(p.x, p.y);
  s += Click(corners[0].x + 1, corners[0].y + 1);
  s += Click(600, 560, "right");
  return s;
}

// The entry `steps` lines below the current one of an open list.
inline std::string ChooseNext(int steps) {
  std::string s;
  for (int i = 0; i < steps; ++i) s += Key("Down");
  return s + Key("Enter");
}

// --- drawing files -------------------------------------------------------------------------------

// The bytes of one tool record, as a drawing holds it.
inline std::string ToolBytes(const TToolRecord& t) { return std::string(reinterpret_cast<const char*>(&t), sizeof t); }

// One layer of a drawing: its mark (type 128) and one contour through the
// points.
inline std::string LayerRecords(float layer, const std::vector<std::pair<float, float>>& points) {
  std::string bytes = torvtest::Records({torvtest::Rec(128, layer, 0)});
  for (size_t i = 0; i < points.size(); ++i)
    bytes += torvtest::Records({torvtest::Rec(i == 0 ? 11 : 10, points[i].first, points[i].second)});
  return bytes;
}

// Drawing bytes (torvtest::DrawingFileBytes) laid out from (0, 0) to
// (width, height) mm: the head begins with the minimum corner (type 1) and
// the maximum corner (type 5).
inline void SetDrawingLayout(std::string& drawing, float width, float height) {
  drawing[0] = 1;
  drawing[9] = 5;
  std::memcpy(&drawing[10], &width, 4);
  std::memcpy(&drawing[14], &height, 4);
}

// A program folder started once, and in it the drawing `name`: one line
// from (20, 20) to (60, 20) on layer 1, cut by the drawing's tool 1, on a
// layout of 100 x 100 mm.
inline void WriteLineDrawing(const TempFolder& home, const char* name) {
  ASSERT_EQ(torvtest::RunHeadless(home, torvtest::StartScript()).exitCode, 0);
  const std::string tools = ToolBytes(MakeTool("", 0, false)) + ToolBytes(MakeTool("Fraeser 1 mm", 1, true));
  std::string bytes = torvtest::DrawingFileBytes(
      home, torvtest::Records({torvtest::Rec(128, 1, 0), torvtest::Rec(11, 20, 20), torvtest::Rec(10, 60, 20)}), tools);
  SetDrawingLayout(bytes, 100, 100);
  torvtest::WriteFile(home.Path() / name, bytes);
}

// A program folder started once, and in it the drawing "ZWEI.SLD" on a
// layout of 100 x 100 mm: layer 1 a closed square (20, 20) to (60, 50) cut
// by tool 1 ("Fraeser 3 mm", station 1, feed 3), layer 2 the zigzag given
// cut by tool 2 ("Fraeser 1 mm", tip radius 0.5, station 2, feed 2).
inline const std::vector<std::pair<float, float>> kTwoToolSquare = {
    {20, 20}, {60, 20}, {60, 50}, {20, 50}, {20, 20}};
inline void WriteTwoToolDrawing(const TempFolder& home, const std::vector<std::pair<float, float>>& zigzag) {
  ASSERT_EQ(torvtest::RunHeadless(home, torvtest::StartScript()).exitCode, 0);
  TToolRecord first = MakeTool("Fraeser 3 mm", 1, true);
  first.changeStation = 1;
  first.feedXY = 3.0f;
  TToolRecord second = MakeTool("Fraeser 1 mm", 2, true);
  second.changeStation = 2;
  second.tipRadius = 0.5f;
  second.shankRadius = 1.5f;
  second.feedXY = 2.0f;
  const std::string tools = ToolBytes(MakeTool("", 0, false)) + ToolBytes(first) + ToolBytes(second);
  std::string bytes =
      torvtest::DrawingFileBytes(home, LayerRecords(1, kTwoToolSquare) + LayerRecords(2, zigzag), tools);
  SetDrawingLayout(bytes, 100, 100);
  torvtest::WriteFile(home.Path() / "ZWEI.SLD", bytes);
}

// --- layer files ---------------------------------------------------------------------------------

struct TPt {
  double x, y;
};
using TContour = std::vector<TPt>;

// The contours of a layer file (type 11 starts one, type 10 continues it).
inline std::vector<TContour> Contours(const std::vector<torvtest::TFileRecord>& records) {
  std::vector<TContour> out;
  for (const torvtest::TFileRecord& r : records) {
    if (r.type != 10 && r.type != 11) continue;
    if (r.type == 11 || out.empty()) out.emplace_back();
    out.back().push_back({r.x, r.y});
  }
  return out;
}

// The bytes of a layer file holding the contours (type 11 starts one, type
// 10 continues it).
inline std::string LayerBytes(const std::vector<TContour>& contours) {
  std::string bytes;
  for (const TContour& c : contours)
    for (size_t i = 0; i < c.size(); ++i)
      bytes += torvtest::Records({torvtest::Rec(i == 0 ? 11 : 10, float(c[i].x), float(c[i].y))});
  return bytes;
}

inline bool IsClosed(const TContour& c) { return c.size() > 2 && c.front().x == c.back().x && c.front().y == c.back().y; }

inline double SegmentDistance(TPt p, TPt a, TPt b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// The least distance of p from the segments of an open or closed line.
inline double Distance(TPt p, const TContour& line) {
  double d = 1e30;
  for (size_t i = 0; i + 1 < line.size(); ++i) d = std::min(d, SegmentDistance(p, line[i], line[i + 1]));
  return d;
}

// The least distance of p from any of the lines.
inline double Distance(TPt p, const std::vector<TContour>& lines) {
  double d = 1e30;
  for (const TContour& line : lines) d = std::min(d, Distance(p, line));
  return d;
}

// The count a block's first record keeps in the bytes of its z.
inline int32_t ZBits(const torvtest::TFileRecord& r) {
  int32_t v = 0;
  std::memcpy(&v, &r.z, 4);
  return v;
}

// The layer holds exactly one path block: the twelve header records, the
// first counting the block's records, and the closing record at the end.
// Fatal when the layer is too short for a header.
inline void ExpectOnePathBlock(const std::vector<torvtest::TFileRecord>& block) {
  ASSERT_GT(block.size(), 13u);
  const int headerTypes[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(block[size_t(i)].type, headerTypes[i]) << "header record " << i;
  EXPECT_EQ(ZBits(block[0]), int32_t(block.size())) << "the first record counts the block";
  EXPECT_EQ(block.back().type, 9);
  EXPECT_EQ(std::count_if(block.begin(), block.end(),
                          [](const torvtest::TFileRecord& r) { return r.type == 1 || r.type == 9; }),
            2)
      << "one block";
}

// A move of a program as gcode-toolpath reads it (moves.js): its motion,
// tool and end point; an arc (G2, G3) also its centre.
struct TToolMove {
  std::string motion;
  int tool = 0;
  double x = 0, y = 0, z = 0;
  bool arc = false;
  double cx = 0, cy = 0;
};

inline std::ostream& operator<<(std::ostream& o, const TToolMove& m) {
  o << m.motion << " T" << m.tool << " X" << m.x << " Y" << m.y << " Z" << m.z;
  if (m.arc) o << " centre " << m.cx << " " << m.cy;
  return o;
}

// A rectangle of a drawing: its lower left and upper right corners.
struct TRect {
  double x1, y1, x2, y2;
};

// Whether the move from a to b runs along an edge of r (within tol).
inline bool OnRectEdge(const TRect& r, const TToolMove& a, const TToolMove& b, double tol) {
  auto onX = [&](double x) { return std::fabs(a.x - x) <= tol && std::fabs(b.x - x) <= tol; };
  auto onY = [&](double y) { return std::fabs(a.y - y) <= tol && std::fabs(b.y - y) <= tol; };
  auto inX = [&](double x) { return x >= r.x1 - tol && x <= r.x2 + tol; };
  auto inY = [&](double y) { return y >= r.y1 - tol && y <= r.y2 + tol; };
  return ((onX(r.x1) || onX(r.x2)) && inY(a.y) && inY(b.y)) || ((onY(r.y1) || onY(r.y2)) && inX(a.x) && inX(b.x));
}

// One run of the reader over a program: its exit code, its whole output and
// the moves in it. The caller judges the exit code.
// The state each move runs in, beside it: the modal F word (0 before the
// first) and the spindle word ("M3", "M5"; empty before the first).
struct TMoveState {
  double feed = 0;
  std::string spindle;
};
struct TToolMoveRead {
  int exitCode = 0;
  std::string out;
  std::vector<TToolMove> moves;
  std::vector<TMoveState> states;
};

inline TToolMoveRead ReadProgramMoves(const std::filesystem::path& program) {
  const nctest::TGcodeScriptRun node = nctest::RunGcodeScript("moves.js", {program.string()});
  static const std::regex kMove(
      R"re(\{"motion":"(G[0-3])","tool":(-?\d+),"x":([-+0-9.eE]+),"y":([-+0-9.eE]+),"z":([-+0-9.eE]+))re"
      R"re((?:,"cx":([-+0-9.eE]+),"cy":([-+0-9.eE]+))?)re"
      R"re((?:,"feed":([-+0-9.eE]+))?(?:,"spindle":"(M[0-9]+)")?)re");
  TToolMoveRead read{node.exitCode, node.out, {}, {}};
  for (auto it = std::sregex_iterator(read.out.begin(), read.out.end(), kMove); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    TToolMove move{m[1], std::stoi(m[2]), std::stod(m[3]), std::stod(m[4]), std::stod(m[5])};
    if (m[6].matched) move.arc = true, move.cx = std::stod(m[6]), move.cy = std::stod(m[7]);
    read.moves.push_back(move);
    TMoveState state;
    if (m[8].matched) state.feed = std::stod(m[8]);
    if (m[9].matched) state.spindle = m[9];
    read.states.push_back(state);
  }
  return read;
}

// The program a session exported under the name stem (whatever extension
// the dialect gave it); empty when there is none.
inline std::filesystem::path ExportedProgram(const std::filesystem::path& folder, const std::string& stem) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().stem() == stem) return entry.path();
  return {};
}

// The moves of the program; out receives the reader's whole output. A
// failed read is a (non-fatal) failure of the test.
inline std::vector<TToolMove> ReadToolMoves(const std::filesystem::path& program, std::string& out) {
  TToolMoveRead read = ReadProgramMoves(program);
  out = read.out;
  EXPECT_EQ(read.exitCode, 0) << out;
  return std::move(read.moves);
}

inline std::vector<TToolMove> ReadToolMoves(const std::filesystem::path& program) {
  std::string out;
  return ReadToolMoves(program, out);
}

// The cuts of a program: moves below the surface from one point to
// another, an arc as chords of at most 0.02 rad.
inline std::vector<std::pair<TPt, TPt>> CutsOf(const std::filesystem::path& program, std::vector<TToolMove>& moves) {
  std::string out;
  moves = ReadToolMoves(program, out);
  std::vector<std::pair<TPt, TPt>> cuts;
  TToolMove last;
  for (const TToolMove& m : moves) {
    if (m.motion != "G0" && m.z < 0 && last.z < 0 && (m.x != last.x || m.y != last.y || m.arc)) {
      if (!m.arc) {
        cuts.push_back({{last.x, last.y}, {m.x, m.y}});
      } else {
        const double pi = std::acos(-1.0);
        const double radius = std::hypot(last.x - m.cx, last.y - m.cy);
        const double from = std::atan2(last.y - m.cy, last.x - m.cx);
        double to = std::atan2(m.y - m.cy, m.x - m.cx);
        if (m.motion == "G2" && to >= from) to -= 2 * pi;
        if (m.motion == "G3" && to <= from) to += 2 * pi;
        const int steps = std::max(1, int(std::ceil(std::fabs(to - from) / 0.02)));
        TPt a{last.x, last.y};
        for (int i = 1; i <= steps; ++i) {
          const double t = from + (to - from) * i / steps;
          const TPt b = i == steps ? TPt{m.x, m.y} : TPt{m.cx + radius * std::cos(t), m.cy + radius * std::sin(t)};
          cuts.push_back({a, b});
          a = b;
        }
      }
    }
    last = m;
  }
  return cuts;
}

using torvtest::MessageBoxLines;

// The drawing opened by name, "Datei > Direkt fräsen" with layers 0 and 1
// ticked, the output button, all export formats and "Direkt an Maschine":
// the machine menu over the drawing.
inline std::string OpenMachineMenuOf(const std::string& drawing) {
  std::string s = torvtest::StartScript() + "wait 10\n";
  s += Click(20, 8) + Click(60, 44) + "text " + drawing + "\n" + Pause(20) + Key("Enter") + Pause(300);
  s += kDirectMilling + Click(580, 78) + Click(580, 98) + Click(812, 25) + Click(965, 166) + Click(950, 633) +
       Pause(300);
  return s;
}

}  // namespace millingrun
