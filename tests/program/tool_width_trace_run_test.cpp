// The trace of what the tools cut through the real menus, headless: a
// drawing of a square marked -2 and an open polyline on layer 0 and a line
// on layer 1, both layers cut by tools of 2 mm cutting width, opened with
// "Datei > Öffnen"; "Bahnen > Fräserspur zeigen" inks wide strokes over the
// thin drawing and asks nothing; with layer 0 current and every contour of
// it marked ("Markieren > Alles markieren") only the store is traced, in
// the one colour the marking shows it in. The ink of a trace with tools of
// 2 and 1 mm cutting width against python3-shapely's buffers of its strokes
// (check_trace_ink.py); a layer hidden through the layer panel is not traced.
// A drawing of every kind (drill and pocket objects, a text line, a path
// file of two tool blocks) traced as the program's own generators give
// their paths, each with its own tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "milling_session.h"
#include "paths/circle_paths.h"
#include "paths/tool_table.h"
#include "support/work_folder.h"
#include "text/text_conversion.h"
#include "text/tool_width_trace.h"
#include "model/text_job.h"
#include "text/text_placement.h"
#include "support/contour_checker.h"
#include "support/drawing_file_bytes.h"
#include "support/program_runner.h"
#include "support/record_bytes.h"
#include "text_lines_drawing.h"

namespace tool_width_trace_run_test {

namespace {

using namespace torvtest;
using namespace millingrun;

// The nineteenth line of the "Bahnen" page.
inline const std::string kTraceLine = Click(372, 8) + Click(410, PopupLine(19));
// The layer panel (the parameter button's middle click), its row of layer
// 1 (a click hides a shown layer) and its "OK".
inline const std::string kLayerPanel = Click(915, 37, "middle") + Pause(100);
inline const std::string kLayer1Row = Click(560, 76) + Pause(100);
inline const std::string kPanelOk = Click(830, 22) + Pause(300);

std::string Vectors() {
  std::string v = Records({Rec(128, 0, 0), Rec(11, 20, 20, -2), Rec(10, 60, 20), Rec(10, 60, 60), Rec(10, 20, 60),
                           Rec(10, 20, 20), Rec(11, 80, 20), Rec(10, 100, 60), Rec(10, 120, 20)});
  v += Records({Rec(128, 1, 0), Rec(11, 20, 90), Rec(10, 120, 90)});
  return v;
}

// The pixels of the graphic window (1024 x 768: right of the layer bar and
// the ruler, left of the side menu, below the bars) that differ between two
// shots.
std::vector<std::pair<int, int>> Changed(const TPicture& a, const TPicture& b) {
  std::vector<std::pair<int, int>> changed;
  if (a.width != b.width || a.height != b.height) return changed;
  for (int y = 70; y < std::min(a.height, 760); ++y)
    for (int x = 40; x < std::min(a.width, 850); ++x)
      if (a.At(x, y) != b.At(x, y)) changed.emplace_back(x, y);
  return changed;
}

// How many of the pixels hold each colour in the picture.
std::map<uint32_t, int> Colours(const TPicture& p, const std::vector<std::pair<int, int>>& pixels) {
  std::map<uint32_t, int> count;
  for (const auto& [x, y] : pixels) ++count[p.At(x, y)];
  return count;
}

std::string TraceInkChecker() {
  return (fs::path(TORV_SOURCE_DIR) / "tests" / "program" / "check_trace_ink.py").string();
}

// A fresh folder with the shipped files that the program has started in once.
::testing::AssertionResult StartedFresh(const TempFolder& home) {
  CopyShippedFiles(home.Path());
  const int exitCode = RunHeadless(home, StartScript()).exitCode;
  if (exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the first start ended with " << exitCode;
}

// A flat cutter of the cutting width (mm) at the station.
TToolRecord CutterOfWidth(int16_t station, int width) {
  TToolRecord tool = MakeTool("Fraeser " + std::to_string(width) + " mm", station, true);
  tool.tipRadius = 0.5f * float(width);
  return tool;
}

// "Datei > Öffnen" of the drawing.
std::string OpenDrawing(const char* name) {
  return Click(20, 8) + Click(60, 44) + "text " + name + "\n" + Pause(20) + Key("Enter") + Pause(300);
}

// "SPUR.SLD": the vectors and the tool records in a drawing whose layout
// is 140 x 100 mm.
void WriteTraceDrawing(const TempFolder& home, const std::string& vectors, const std::string& tools) {
  std::string drawing = DrawingFileBytes(home, vectors, tools);
  SetDrawingLayout(drawing, 140, 100);
  WriteFile(home.Path() / "SPUR.SLD", drawing);
}

// The mouse waits on the menu bar, away from the graphic window.
inline const std::string kAway = "move 500 20\n" + Pause(50);

// The run ended by itself, with exit code 0 and no message box asked.
void ExpectQuietRun(const TempFolder& home, const TRunResult& run) {
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(MessageBoxLines(ReadFile(home.Path() / "transcript.txt")).empty())
      << ReadFile(home.Path() / "transcript.txt");
}

TEST(ToolWidthTraceRun, TheBahnenPageTracesTheLayersAndThenTheStoreAlone) {
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home));
  const TToolRecord tool = CutterOfWidth(2, 2);
  WriteTraceDrawing(home, Vectors(), ToolBytes(tool) + ToolBytes(tool));

  const fs::path shots = home.Path();
  std::string s = StartScript() + "wait 10\n" + OpenDrawing("SPUR.SLD");
  s += ShotTo(shots, "before.png");
  s += kTraceLine + Pause(300) + ShotTo(shots, "traced.png");
  s += OpenDrawing("SPUR.SLD");
  s += LayerBar(0) + Pause(100) + kSelectAll + Pause(300) + ShotTo(shots, "marked.png");
  s += kTraceLine + Pause(300) + ShotTo(shots, "store.png");
  s += "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(ExpectQuietRun(home, RunHeadless(home, s)));

  const TPicture before = ReadPng(home.Path() / "before.png");
  const TPicture traced = ReadPng(home.Path() / "traced.png");
  const TPicture marked = ReadPng(home.Path() / "marked.png");
  const TPicture store = ReadPng(home.Path() / "store.png");
  ASSERT_TRUE(before.error.empty() && traced.error.empty() && marked.error.empty() && store.error.empty());

  // The layers' strokes: bands of thousands of pixels in the two layer
  // colours, over what the thin drawing showed.
  const auto inked = Changed(before, traced);
  EXPECT_GT(inked.size(), 5000u) << "wide strokes drawn";
  const std::map<uint32_t, int> layerInk = Colours(traced, inked);
  int strong = 0;
  for (const auto& [colour, n] : layerInk) strong += n > 1000;
  EXPECT_EQ(strong, 2) << "the ink of two layers";

  // The store alone: every new pixel in the colour the marked contours
  // took, and none in a colour of the first trace's layer 1.
  const auto markedPixels = Changed(before, marked);
  ASSERT_FALSE(markedPixels.empty());
  const std::map<uint32_t, int> markColours = Colours(marked, markedPixels);
  uint32_t markColour = 0;
  int most = 0;
  for (const auto& [colour, n] : markColours)
    if (n > most) most = n, markColour = colour;
  const auto storeInk = Changed(marked, store);
  EXPECT_GT(storeInk.size(), 2000u);
  const std::map<uint32_t, int> storeColours = Colours(store, storeInk);
  // (The cursor and the dashes of the marked contours' own drawing leave a
  // few pixels of other colours.)
  const auto own = storeColours.find(markColour);
  ASSERT_NE(own, storeColours.end());
  EXPECT_GE(own->second, int(storeInk.size()) * 98 / 100);
}

// The trace's ink against python3-shapely: layer 0 cut by a tool of 2 mm
// cutting width (the square marked -2 as its outside offset, the open
// polyline along itself), layer 1 by one of 1 mm (its line along itself),
// each stroke the contour buffered by its tool's radius at the view scale,
// within 1 px, each layer in its own colour. Layer 1 hidden through the
// layer panel (the parameter button's middle click, its row, "OK"): the next
// trace inks layer 0 alone and nothing in layer 1's colour.
TEST(ToolWidthTraceRun, TheInkIsEachStrokeBufferedByItsToolsRadius) {
  const std::string checker = TraceInkChecker();
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home));
  const TToolRecord wide = CutterOfWidth(2, 2);
  const TToolRecord narrow = CutterOfWidth(3, 1);
  WriteTraceDrawing(home, Vectors(), ToolBytes(wide) + ToolBytes(narrow));

  const fs::path shots = home.Path();
  std::string s = StartScript() + "wait 10\n" + OpenDrawing("SPUR.SLD");
  s += kAway + ShotTo(shots, "before.png");
  s += kTraceLine + kAway + ShotTo(shots, "traced.png");
  s += kLayerPanel + kLayer1Row + kPanelOk + kAway + ShotTo(shots, "hidden.png");
  s += kTraceLine + kAway + ShotTo(shots, "hidden_traced.png");
  s += "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(ExpectQuietRun(home, RunHeadless(home, s)));

  // The graphic window at 1024 x 768 and the layout fitted into it.
  const std::string common = "window 36 67 852 766\nview 35 66 854 767 0 0 140 100 10\n";
  const std::string layer0 =
      "thin 20 20 60 20 60 60 20 60 20 20\nthin 80 20 100 60 120 20\n"
      "offset square 1 1 20 20 60 20 60 60 20 60 20 20\nstroke polyline 1 80 20 100 60 120 20\n";
  const std::string layer1 = "thin 20 90 120 90\nstroke line 0.5 20 90 120 90\n";
  auto check = [&](const char* before, const char* after, const std::string& items) {
    const fs::path request = home.Path() / (std::string(after) + ".txt");
    WriteFile(request, "before " + (shots / before).string() + "\nafter " + (shots / after).string() + "\n" +
                           common + items);
    return RunPythonScript(checker, {request.string()});
  };
  const TContourCheck all = check("before.png", "traced.png", layer0 + layer1);
  EXPECT_EQ(all.exitCode, 0) << all.out;
  std::map<std::string, std::string> colours;
  for (const std::string& line : all.Lines()) {
    std::istringstream in(line);
    std::string word, name, rgb, part;
    in >> word >> name;
    if (word != "colour") continue;
    while (in >> part) rgb += (rgb.empty() ? "" : " ") + part;
    colours[name] = rgb;
  }
  ASSERT_EQ(colours.size(), 3u) << all.out;
  EXPECT_EQ(colours["square"], colours["polyline"]) << "layer 0 in one colour";
  EXPECT_NE(colours["square"], colours["line"]) << "each layer in its own colour";

  // Hidden: the thin line is gone, and the trace leaves layer 1 out.
  const TPicture before = ReadPng(shots / "before.png");
  const TPicture hidden = ReadPng(shots / "hidden.png");
  ASSERT_TRUE(before.error.empty() && hidden.error.empty());
  EXPECT_GT(CountChanged(before, hidden, 150, 235, 730, 250), 300) << "layer 1's thin line no longer shown";
  const TContourCheck alone = check("hidden.png", "hidden_traced.png", layer0 + "absent " + colours["line"] + "\n");
  EXPECT_EQ(alone.exitCode, 0) << alone.out;
}

// The square of the drawing above reversed (clockwise), still marked -2:
// the mark names the outside whichever way the contour runs, so its trace
// is the outward offset again (every inked pixel on it and all of it
// inked), not the inward one the direction alone would give.
TEST(ToolWidthTraceRun, AReversedSquareMarkedOutsideIsStillTracedOutside) {
  const std::string checker = TraceInkChecker();
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home));
  const TToolRecord wide = CutterOfWidth(2, 2);
  const std::string vectors = Records({Rec(128, 0, 0), Rec(11, 20, 20, -2), Rec(10, 20, 60), Rec(10, 60, 60),
                                       Rec(10, 60, 20), Rec(10, 20, 20), Rec(11, 80, 20), Rec(10, 100, 60),
                                       Rec(10, 120, 20)});
  WriteTraceDrawing(home, vectors, ToolBytes(wide));

  const fs::path shots = home.Path();
  std::string s = StartScript() + "wait 10\n" + OpenDrawing("SPUR.SLD");
  s += kAway + ShotTo(shots, "before.png") + kTraceLine + kAway + ShotTo(shots, "traced.png");
  const TRunResult run = RunHeadless(home, s + "close\n" + Pause(300));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);

  const std::string common = "before " + (shots / "before.png").string() + "\nafter " +
                             (shots / "traced.png").string() +
                             "\nwindow 36 67 852 766\nview 35 66 854 767 0 0 140 100 10\n"
                             "thin 20 20 20 60 60 60 60 20 20 20\nthin 80 20 100 60 120 20\n"
                             "stroke polyline 1 80 20 100 60 120 20\n";
  const fs::path outwards = home.Path() / "outwards.txt";
  WriteFile(outwards, common + "offset square 1 1 20 20 20 60 60 60 60 20 20 20\n");
  const TContourCheck outside = RunPythonScript(checker, {outwards.string()});
  EXPECT_EQ(outside.exitCode, 0) << outside.out;
}


// The drawing of every kind the trace knows: on layer 0 the square marked -2
// and the polyline as above, a drill object (object 1, a hole of radius 4)
// and a pocket (object 2, a 40 x 30 rectangle); on layer 1 the text line
// "TORV"; on layer 2 a path file of two tool blocks, tools of 2 and 1 mm
// cutting width. Layers 0 and 1 are cut by the drawing's 2 and 1 mm tools.
constexpr float kObjWidth = 150, kObjHeight = 110;
const text_lines_drawing::TLineSpec kObjText = {"TORV", 10, 55, 0, 1, kAlignLeftBottom, 1};
constexpr float kObjTextHeight = 15;

std::string ObjectVectors() {
  std::string v = Records({Rec(128, 0, 0), Rec(11, 10, 10, -2), Rec(10, 40, 10), Rec(10, 40, 40), Rec(10, 10, 40),
                           Rec(10, 10, 10), Rec(11, 50, 10), Rec(10, 65, 40), Rec(10, 80, 10)});
  v += Records({Rec(11, 105, 20, -1001), Rec(10, 105, 20)});
  v += Records({Rec(11, 100, 40, -1002), Rec(10, 140, 40), Rec(10, 140, 65), Rec(10, 100, 65), Rec(10, 100, 40)});
  v += Records({Rec(128, 1, 0)});
  // Two blocks: tool data (tip radius, station, feed and depth), one piece each.
  v += Records({Rec(128, 2, 0), Rec(150, 2, 1, 0), Rec(157, 12000, 0, 1), Rec(156, 10, 2, 5), Rec(11, 10, 100),
                Rec(10, 50, 100), Rec(10, 50, 88), Rec(9, 0, 0), Rec(150, 2, 0.5f, 0), Rec(157, 12000, 0, 2),
                Rec(156, 10, 2, 5), Rec(11, 70, 85), Rec(10, 140, 100), Rec(9, 0, 0)});
  return v;
}

std::string ObjectDrawing(const TempFolder& home, const std::string& tools) {
  using namespace text_lines_drawing;
  TTextJobHead head = MakeHead();
  head.layoutArea.maxCorner = TPointRecord{5, kObjWidth, kObjHeight};
  head.lineCount = 1;
  TTextParams line = MakeParams(kObjText);
  line.height = kObjTextHeight;
  const std::string lines = Bytes(&line, sizeof line), vectors = ObjectVectors();
  const std::string properties = "#000001\r\nBOHRUN    4.000\r\n#000002\r\nTASCHE \r\n";
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  std::string block1 = par.substr(size_t(GetParamBlockOffset(1)), 443);
  block1.resize(443, '\0');
  const int32_t vectorStart = kTextJobHeadBytes + int32_t(lines.size());
  const int32_t toolStart = vectorStart + int32_t(vectors.size()) + 443;
  const int32_t end = toolStart + int32_t(tools.size());
  std::string bytes = Bytes(&head, sizeof head);
  auto put = [&](int at, int32_t v) { std::memcpy(&bytes[size_t(at)], &v, 4); };
  put(kHeadVectorOffset, vectorStart);
  put(kHeadParamOffset, vectorStart + int32_t(vectors.size()));
  put(kHeadToolOffset, toolStart);
  put(kHeadFrameOffset, end);
  put(kHeadPropertyOffset, end);
  put(kHeadPropertyEnd, end + int32_t(properties.size()));
  for (int i = 0; i < 16; ++i) put(kHeadReservedOffsets + 4 * i, end);
  bytes[kHeadVersion] = char(kDrawingFormatVersion);
  return bytes + lines + vectors + block1 + tools + properties;
}

// Polylines for the checker: "X Y X Y | X Y ...".
struct TPolylineText {
  std::string text;
  void Move(float x, float y) {
    if (!text.empty()) text += " |";
    Line(x, y);
  }
  void Line(float x, float y) { text += " " + std::to_string(x) + " " + std::to_string(y); }
};

// What the program's own generators give, run here in a folder of their
// own: the drill object's path as the hole generator writes it for the
// tool and trace width, the pocket's as the trace's pocket step writes it
// (with the program folder's trace settings), and the text line's glyphs as the conversion draws
// them (the font from the program folder).
struct TGeneratedPaths {
  std::string drill, pocket, glyphs;
};

// The polylines of a record file: a start begins one, line and 3D points go on.
std::string PolylinesOfFile(const fs::path& file) {
  TPolylineText out;
  for (const TFileRecord& r : ParseRecords(ReadFile(file), 0, SIZE_MAX)) {
    if (r.type == kRecContourStart) out.Move(r.x, r.y);
    else if (r.type == kRecLinePoint || r.type == kRec3DPoint) out.Line(r.x, r.y);
  }
  return out.text;
}

TGeneratedPaths GeneratePathsAsTheProgram(const fs::path& programFolder, const TToolRecord& drillTool,
                                          float drillWidth, TPointRecord centre, float holeRadius,
                                          const std::vector<TVectorRecord>& pocket, const TTextJobHead& head,
                                          TTextParams params) {
  TGeneratedPaths out;
  TWorkFolder work;
  if (!work.Entered()) return out;
  fs::copy_file(programFolder / "G1500010.HZE", fs::path(work.Path()) / "G1500010.HZE");
  setenv("TORV_HOME", work.Path().c_str(), 1);
  OpenMessageFile();
  InitDataFileSlots();
  TParameterImage* saved = ParamImage;
  ParamImage = new TParameterImage;
  FillParamDefaults();
  ErrorCode = 0;
  WriteFile(fs::path(work.Path()) / kHoleFile, "");
  MillDrillHole(centre, drillTool, 1, drillWidth, holeRadius);
  out.drill = PolylinesOfFile(fs::path(work.Path()) / kHoleFile);
  const std::string par = ReadFile(programFolder / "TORV.PAR");
  const size_t settingsAt = size_t(GetParamBlockOffset(0)) + 101;
  const uint8_t settings = par.size() > settingsAt ? uint8_t(par[settingsAt]) : 0;
  TToolRecord pocketTool = drillTool;
  if (GenerateTracePocketPath(pocket, pocketTool, 1, drillWidth, settings))
    out.pocket = PolylinesOfFile(fs::path(work.Path()) / kHoleFile);
  // The glyphs converted into a file as the trace converts them.
  int slot = 0;
  OpenDataFileSlot("GLYPHS.TMP", 2, slot, 2);
  if (slot != 0) {
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(head, params, placement, 13, 1, false);
    ConvertTextLineToVectors(head, params, placement, uint16_t(slot));
    CloseDataFileSlot(slot);
  }
  out.glyphs = PolylinesOfFile(fs::path(work.Path()) / "GLYPHS.TMP");
  CloseOpenDataFileSlots();
  CloseMessageFile();
  delete ParamImage;
  ParamImage = saved;
  unsetenv("TORV_HOME");
  ErrorCode = 0;
  return out;
}

// The drawing of every kind traced: the drill object's ink is its bore as
// the hole generator writes it (the generator's mark at the centre aside),
// the pocket's its clearing passes as the pocket step writes them, the text's the
// converted glyphs cut by layer 1's 1 mm tool, and each path piece is cut by
// the tool of its own block (2 and 1 mm), all within 1 px. (The program
// folder shows points as dots: the pieces must still be strokes.)
TEST(ToolWidthTraceRun, DrillPocketTextAndPathFileAreTracedAsTheirPaths) {
  const std::string checker = TraceInkChecker();
  TempFolder home;
  ASSERT_TRUE(StartedFresh(home));
  const TToolRecord wide = CutterOfWidth(2, 2);
  const TToolRecord narrow = CutterOfWidth(3, 1);
  WriteFile(home.Path() / "ALLES.SLD", ObjectDrawing(home, ToolBytes(wide) + ToolBytes(narrow) + ToolBytes(narrow)));

  // The files as opening the drawing (and closing) leaves them: the trace
  // changes none of them.
  const std::string open = OpenDrawing("ALLES.SLD");
  ASSERT_EQ(RunHeadless(home, StartScript() + "wait 10\n" + open + "close\n" + Pause(300)).exitCode, 0);
  std::map<std::string, std::string> kept;
  for (const char* name : {"Layer0.TMP", "Layer1.TMP", "Layer2.TMP", "HS01.TMP", "EIGENSCH.TMP", "TORV.PAR"})
    kept[name] = ReadFile(home.Path() / name);

  const fs::path shots = home.Path();
  std::string s = StartScript() + "wait 10\n" + open;
  s += kAway + ShotTo(shots, "before.png");
  s += kTraceLine + kAway + ShotTo(shots, "traced.png");
  s += "close\n" + Pause(300);
  ASSERT_NO_FATAL_FAILURE(ExpectQuietRun(home, RunHeadless(home, s)));
  for (const auto& [name, bytes] : kept) {
    EXPECT_TRUE(name == "Layer1.TMP" || !bytes.empty()) << name;  // (layer 1 holds only the text line)
    EXPECT_EQ(ReadFile(home.Path() / name), bytes) << name << " stays byte for byte";
  }

  const text_lines_drawing::TLineSpec textLine = kObjText;
  TTextJobHead head = text_lines_drawing::MakeHead();
  head.layoutArea.maxCorner = TPointRecord{5, kObjWidth, kObjHeight};
  head.lineCount = 1;
  TTextParams line = text_lines_drawing::MakeParams(textLine);
  line.height = kObjTextHeight;
  const TGeneratedPaths generated =
      GeneratePathsAsTheProgram(home.Path(), wide, wide.tipRadius, TPointRecord{kRecLinePoint, 105, 20}, 4,
                                {TVectorRecord{kRecContourStart, 100, 40, -1002}, TVectorRecord{kRecLinePoint, 140, 40, 0},
                                 TVectorRecord{kRecLinePoint, 140, 65, 0}, TVectorRecord{kRecLinePoint, 100, 65, 0},
                                 TVectorRecord{kRecLinePoint, 100, 40, 0}},
                                head, line);
  ASSERT_FALSE(generated.drill.empty()) << "the hole is wider than the tool: it is bored";
  ASSERT_GT(std::count(generated.pocket.begin(), generated.pocket.end(), ' '), 20) << generated.pocket;
  ASSERT_GT(std::count(generated.glyphs.begin(), generated.glyphs.end(), '|'), 3) << generated.glyphs;

  // Layer 0 with its 2 mm tool: the square's outside offset, the polyline,
  // the drill's and the pocket's paths; layer 1's text with its
  // 1 mm tool; layer 2's pieces each with its block's tool.
  const std::string items =
      "window 36 67 852 766\nview 35 66 854 767 0 0 150 110 10\n"
      "thin 10 10 40 10 40 40 10 40 10 10\nthin 50 10 65 40 80 10\n"
      "thin 100 40 140 40 140 65 100 65 100 40\n"
      "offset square 1 1 10 10 40 10 40 40 10 40 10 10\nstroke polyline 1 50 10 65 40 80 10\n"
      "path drill 1" + generated.drill + "\nmark drill 105 20 2\n"
      "path pocket 1" + generated.pocket + "\n"
      "path text 0.5" + generated.glyphs + "\n"
      "thin 10 100 50 100 50 88\nthin 70 85 140 100\n"
      "stroke wide_piece 1 10 100 50 100 50 88\nstroke narrow_piece 0.5 70 85 140 100\n";
  const fs::path request = home.Path() / "all.txt";
  WriteFile(request, "before " + (shots / "before.png").string() + "\nafter " + (shots / "traced.png").string() +
                         "\n" + items);
  const TContourCheck all = RunPythonScript(checker, {request.string()});
  EXPECT_EQ(all.exitCode, 0) << all.out;
}

}  // namespace

}  // namespace tool_width_trace_run_test
