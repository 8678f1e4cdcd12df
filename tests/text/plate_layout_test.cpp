// The plate array's cell walk and cell output, the origin move of the layout
// functions and the stages of the text and sign window.
#include "text/plate_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/drawing_transforms.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "text/layout_functions.h"
#include "text/text_sign_window.h"
#include "ui/ui_screen.h"
#include "support/record_bytes.h"

namespace plate_layout_test {

namespace {

using uitest::TScreen;

// The corners are taken as given, not sorted, so callers pass the smaller x and y first: x1, y1
// become minCorner and x2, y2 become maxCorner.
TExtentsPair Area(float x1, float y1, float x2, float y2) { return TExtentsPair{{1, x1, y1}, {5, x2, y2}}; }

// One visit of the walk as its callback reports it. The expected values below show that n counts
// from 1 and that x, y is the lower left corner of the cell: the top row of a 200 high area with
// 50 high cells has y 150.
struct TCell {
  int32_t n;
  double x, y;
};

std::vector<TCell> Walk(const TPlateArraySettings& s, const TExtentsPair& area) {
  std::vector<TCell> cells;
  // The callback returns true for each cell, so only the walk's own end decides how many cells are
  // collected.
  WalkPlateCells(s, area, [&](int32_t n, double x, double y) {
    cells.push_back({n, x, y});
    return true;
  });
  return cells;
}

// Sets up the global state that the layout code works on: data file slots, parameters, undo slots
// and layer numbers. These globals outlive the object, so the destructor has to clear them or the
// next test would start with leftovers.
class TLayoutScreen : public TScreen {
 public:
  TLayoutScreen() {
    InitDataFileSlots();
    LoadParamFile();
    uitest::UseTwoPixelWorldView();
    if (UndoSlots == nullptr) InitUndoSlots();
    // Layers run from 0 to HighestLayer inclusive, so this gives four layer files, Layer0 to
    // Layer3. Layer 1 is the one a move of the current layer alone may touch.
    HighestLayer = 3;
    CurrentLayer = 1;
  }
  ~TLayoutScreen() {
    ReleaseUndoSlots();
    CloseOpenDataFileSlots();
    OpenParamImage(0);
    HighestLayer = 0;
    TransformAllLayersFlag = 0;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps record bytes that look like line ends unchanged. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    std::ofstream(Dir() / name, std::ios::binary) << bytes;
  }
  std::vector<TVectorRecord> Records(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    return torvtest::RecordsOfFileBytes(bytes);
  }
};

std::string Bytes(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}

}  // namespace

// --- the cell walk ----------------------------------------------------------------------------

TEST(PlateArrayWalk, TwentyCellsFromTheTopLeft) {
  TPlateArraySettings s;  // 100 x 50, no overlaps, corner 1
  // A cell that only touches the area's edge still counts. Columns start at 0, 100, 200 and 300,
  // the last on the right edge; rows go from 200 - 50 = 150 down to -50, whose top touches the
  // lower edge at 0. That makes 4 x 5 = 20 cells.
  const std::vector<TCell> cells = Walk(s, Area(0, 0, 300, 200));
  ASSERT_EQ(20u, cells.size());
  const double xs[4] = {0, 100, 200, 300};
  const double ys[5] = {150, 100, 50, 0, -50};
  // Cells come row by row: i % 4 is the column and i / 4 the row, so cell 6 (i = 5) lies at 100,
  // 100.
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(int32_t(i + 1), cells[i].n);
    EXPECT_DOUBLE_EQ(xs[i % 4], cells[i].x) << i;
    EXPECT_DOUBLE_EQ(ys[i / 4], cells[i].y) << i;
  }
}

// Corners 1 to 4 start at the top left, top right, bottom left and bottom right, and the walk runs
// away from the start. An overlap shortens the step: gx 5 gives 100 - 5 = 95 between columns, gy
// 10 gives 50 - 10 = 40 between rows. From the right, the first x is 300 - 100 = 200.
TEST(PlateArrayWalk, CornersAndOverlaps) {
  struct TCase {
    uint8_t corner;
    float gx, gy;
    std::vector<double> firstRowX;
    double firstY, secondY;
  } const cases[] = {
      {1, 5, 0, {0, 95, 190, 285}, 150, 100},
      {2, 0, 0, {200, 100, 0, -100}, 150, 100},
      {3, 0, 10, {0, 100, 200, 300}, 0, 40},
      {4, 0, 0, {200, 100, 0, -100}, 0, 50},
  };
  for (const TCase& c : cases) {
    TPlateArraySettings s;
    s.corner = c.corner;
    s.gx = c.gx;
    s.gy = c.gy;
    const std::vector<TCell> cells = Walk(s, Area(0, 0, 300, 200));
    // One cell more than the first row is needed, because the check of secondY reads the cell just
    // behind that row. It also fails if a row does not hold exactly the listed number of columns.
    ASSERT_GE(cells.size(), c.firstRowX.size() + 1) << int(c.corner);
    for (size_t i = 0; i < c.firstRowX.size(); ++i) EXPECT_DOUBLE_EQ(c.firstRowX[i], cells[i].x) << int(c.corner);
    EXPECT_DOUBLE_EQ(c.firstY, cells[0].y) << int(c.corner);
    EXPECT_DOUBLE_EQ(c.secondY, cells[c.firstRowX.size()].y) << int(c.corner);
  }
}

TEST(PlateArrayWalk, ACellWiderThanTheAreaIsStillTaken) {
  TPlateArraySettings s;
  s.w = 500;
  s.h = 50;
  // The next column would start at 500, past the right edge at 300, so each row keeps just its
  // first cell.
  const std::vector<TCell> cells = Walk(s, Area(0, 0, 300, 100));
  ASSERT_EQ(3u, cells.size());  // one cell a row: y 50, 0, -50
  EXPECT_DOUBLE_EQ(0, cells[0].x);
  EXPECT_DOUBLE_EQ(0, cells[1].x);
}

TEST(PlateArrayWalk, SettingsOutsideTheLimitsAreBroughtIn) {
  struct TCase {
    TPlateArraySettings s;
  } const cases[] = {
      {{0, 0, 0, 0, 1}},                        // a step of 0 never ended
      {{100, 50, 100, 50, 9}},                  // overlaps as large as the cells
      {{std::nanf(""), -5, std::nanf(""), 1e30f, 0}},
  };
  for (const TCase& c : cases) {
    TPlateArraySettings s = c.s;
    ClampPlateArraySettings(s);
    EXPECT_GE(s.w, 10);
    EXPECT_GE(s.h, 10);
    EXPECT_LE(s.gx, s.w / 2);
    EXPECT_LE(s.gy, s.h / 2);
    EXPECT_GE(s.gx, 0);
    EXPECT_GE(s.corner, 1);
    EXPECT_LE(s.corner, 4);
    // The walk gets the raw settings c.s, not the clamped copy, so it has to bring them within the
    // limits by itself.
    const int32_t n = WalkPlateCells(c.s, Area(0, 0, 300, 200), [](int32_t, double, double) { return true; });
    EXPECT_GT(n, 0);
    EXPECT_LE(n, kPlateArrayMaxCells);
  }
  // An area of a million cells stops at the walk's limit.
  TPlateArraySettings s;
  s.w = 10;
  s.h = 10;
  EXPECT_EQ(kPlateArrayMaxCells,
            WalkPlateCells(s, Area(0, 0, 1e6f, 1e6f), [](int32_t, double, double) { return true; }));
}

TEST(PlateArrayWalk, SettingsLiveInBlockTwentyOne) {
  TLayoutScreen screen;
  uint8_t before[560];
  GetParamBlock(kPlateArrayBlock, before, sizeof before);
  TPlateArraySettings s{98, 48, 2, 3, 4};
  StorePlateArraySettings(s);
  // A new object holds the defaults 100 x 50 and corner 1, so 98, 48 and 4 can only come from the
  // stored block.
  TPlateArraySettings back;
  ReadPlateArraySettings(back);
  EXPECT_FLOAT_EQ(98, back.w);
  EXPECT_FLOAT_EQ(48, back.h);
  EXPECT_FLOAT_EQ(2, back.gx);
  EXPECT_FLOAT_EQ(3, back.gy);
  EXPECT_EQ(4, back.corner);
  uint8_t after[560];
  GetParamBlock(kPlateArrayBlock, after, sizeof after);
  // The settings may change only bytes 8 to 24 of the block, 17 bytes: four floats and the corner
  // byte. Everything before and behind them must survive the store.
  EXPECT_EQ(0, std::memcmp(before, after, 8));
  EXPECT_EQ(0, std::memcmp(before + 25, after + 25, sizeof before - 25));
  // The defaults: 100 x 50, no overlaps, corner 1.
  WritePlateArrayDefaults();
  // back still holds 98 x 48 from the first read, so the values checked next must have been read
  // from the rewritten block.
  ReadPlateArraySettings(back);
  EXPECT_FLOAT_EQ(100, back.w);
  EXPECT_FLOAT_EQ(50, back.h);
  EXPECT_FLOAT_EQ(0, back.gx);
  EXPECT_EQ(1, back.corner);
}

// --- one cell ----------------------------------------------------------------------------------

TEST(PlateArrayCell, AnEmptyCellIsSkippedWithoutAQuestion) {
  TLayoutScreen screen;
  // A contour start alone draws nothing: the file counts as empty until a line point follows, as
  // in the second version below.
  screen.Write("VekAR1.TMP", Bytes({{kRecToolFeed, 1, 1, 1}, {kRecContourStart, 5, 5, 0}}));
  EXPECT_FALSE(FileHoldsDrawingPoint("VekAR1.TMP"));
  bool stop = false;
  OutputPlateCell(TPlateArraySettings{}, 3, stop);
  EXPECT_FALSE(stop);
  EXPECT_EQ("", screen.ReadFile("transcript.txt"));
  screen.Write("VekAR1.TMP", Bytes({{kRecContourStart, 5, 5, 0}, {kRecLinePoint, 6, 6, 0}}));
  EXPECT_TRUE(FileHoldsDrawingPoint("VekAR1.TMP"));
}

// No to the plate leads to the cancel question. Yes there sets stop; no there returns to the same
// plate, so the second case shows its question twice before a yes takes it.
TEST(PlateArrayCell, NoThenNoAsksAgainNoThenYesStops) {
  struct TCase {
    const char* script;
    bool stop;
    std::vector<std::string> boxes;  // the questions in order
  } const cases[] = {
      {"key n\nkey y\n", true, {"Schild Nr. 7", "Vorgang abbrechen?"}},
      {"key n\nkey n\nkey y\nkey y\n", false, {"Schild Nr. 7", "Vorgang abbrechen?", "Schild Nr. 7"}},
      {"key y\n", false, {"Schild Nr. 7"}},
  };
  for (const TCase& c : cases) {
    TLayoutScreen screen;
    screen.Write("VekAR1.TMP", Bytes({{kRecContourStart, 5, 5, 0}, {kRecLinePoint, 6, 6, 0}}));
    SetPathOutputMode(3);  // nothing is output: only the questions count
    bool stop = false;
    screen.UseScript(c.script);
    OutputPlateCell(TPlateArraySettings{}, 7, stop);
    const std::string transcript = screen.ReadFile("transcript.txt");
    EXPECT_EQ(c.stop, stop) << transcript;
    size_t at = 0;
    int boxes = 0;
    for (size_t from = 0; (from = transcript.find("msgbox|", from)) != std::string::npos; ++from) ++boxes;
    EXPECT_EQ(int(c.boxes.size()), boxes) << transcript;
    // Each search begins just behind the previous hit, so the boxes must appear in this order.
    // Without that, the repeated plate question of the second case would be satisfied by its first
    // appearance.
    for (const std::string& box : c.boxes) {
      at = transcript.find("msgbox|TORV|" + box, at);
      ASSERT_NE(std::string::npos, at) << c.script << " " << box;
      ++at;
    }
  }
}

// --- the origin move --------------------------------------------------------------------------------

TEST(LayoutOrigin, AlignmentOfThePointAtTheOrigin) {
  EXPECT_EQ(kAlignLeftBottom, GetLayoutOriginAlignment(Area(0, 0, 210, 297)));
  EXPECT_EQ(kAlignCentreMiddle, GetLayoutOriginAlignment(Area(-105, -148.5f, 105, 148.5f)));
  // The right edge lies at 0.0005 instead of 0 and is still recognised, so the comparison has a
  // small tolerance.
  EXPECT_EQ(kAlignRightTop, GetLayoutOriginAlignment(Area(-210, -297, 0.0005f, 0)));
  EXPECT_EQ(0, GetLayoutOriginAlignment(Area(10, 10, 210, 297)));
  // The left edge matches here, but no y reference does; one matching axis is not enough.
  EXPECT_EQ(0, GetLayoutOriginAlignment(Area(0, 10, 210, 297)));
  double dx = 0, dy = 0;
  // The shift is the negated position of the chosen reference point: the centre of 210 x 297 is
  // 105, 148.5.
  GetLayoutOriginShift(kAlignCentreMiddle, Area(0, 0, 210, 297), dx, dy);
  EXPECT_DOUBLE_EQ(-105, dx);
  EXPECT_DOUBLE_EQ(-148.5, dy);
  GetLayoutOriginShift(kAlignRightTop, Area(0, 0, 210, 297), dx, dy);
  EXPECT_DOUBLE_EQ(-210, dx);
  EXPECT_DOUBLE_EQ(-297, dy);
  // dx and dy still hold -210 and -297 from the call before, so the zeros prove that the function
  // writes both even when it recognises nothing.
  GetLayoutOriginShift(3, Area(5, 5, 210, 297), dx, dy);  // neither part recognised
  EXPECT_DOUBLE_EQ(0, dx);
  EXPECT_DOUBLE_EQ(0, dy);
}

TEST(LayoutOrigin, MovesDrawingTextsAndAreaByScope) {
  for (bool all : {true, false}) {
    SCOPED_TRACE(all);
    TLayoutScreen screen;
    LayoutArea = Area(0, 0, 210, 297);
    const std::vector<TVectorRecord> shape = {{kRecContourStart, 10, 20, 0}, {kRecLinePoint, 30, 40, 0}};
    for (int n = 0; n <= HighestLayer; ++n) screen.Write("Layer" + std::to_string(n) + ".TMP", Bytes(shape));
    // One text line on layer 1 (current) and one on layer 2.
    TTextJobHead head;
    InitTextJobHead(head);
    head.lineCount = 2;
    TTextLine lines[2]{};
    for (int i = 0; i < 2; ++i) {
      MakeDefaultTextParams(lines[i].params);
      lines[i].params.x = 50;
      lines[i].params.y = 60;
      lines[i].params.text[0] = 1;
      lines[i].params.text[1] = 'A';
      lines[i].params.layer = uint16_t(i + 1);
    }
    screen.Write("HS01.TMP", std::string(reinterpret_cast<const char*>(&head), sizeof head) +
                                 std::string(reinterpret_cast<const char*>(lines), sizeof lines));
    double dx = 0, dy = 0;
    GetLayoutOriginShift(kAlignCentreMiddle, LayoutArea, dx, dy);
    // With a shift of -105, -148.5 the shape's first point goes from 10, 20 to -95, -128.5 and a
    // text from x 50 to -55. The area moves in both scopes; all decides only about the other
    // layers and their texts.
    ShiftLayoutAndDrawing(dx, dy, all);
    EXPECT_FLOAT_EQ(-105, LayoutArea.minCorner.x);
    EXPECT_FLOAT_EQ(-148.5f, LayoutArea.minCorner.y);
    EXPECT_FLOAT_EQ(105, LayoutArea.maxCorner.x);
    for (int n = 0; n <= HighestLayer; ++n) {
      const std::vector<TVectorRecord> r = screen.Records("Layer" + std::to_string(n) + ".TMP");
      ASSERT_EQ(2u, r.size());
      const bool moved = all || n == CurrentLayer;
      EXPECT_FLOAT_EQ(moved ? -95.0f : 10.0f, r[0].x) << n;
      EXPECT_FLOAT_EQ(moved ? -128.5f : 20.0f, r[0].y) << n;
    }
    const std::string job = screen.ReadFile("HS01.TMP");
    ASSERT_EQ(size_t(kTextJobHeadBytes + 2 * kTextLineBytes), job.size());
    TTextLine back[2];
    std::memcpy(back, job.data() + kTextJobHeadBytes, sizeof back);
    EXPECT_FLOAT_EQ(-55, back[0].params.x);  // layer 1: the current layer
    EXPECT_FLOAT_EQ(all ? -55.0f : 50.0f, back[1].params.x);
    // The reference now at the origin is the centre: choosing it again is no move.
    EXPECT_EQ(kAlignCentreMiddle, GetLayoutOriginAlignment(LayoutArea));
    // The move is one undo step.
    ASSERT_TRUE(StepUndoRedo(0));
    // Layer 1 is current and so was moved in both scopes; one step back must return its first x
    // from -95 to 10.
    EXPECT_FLOAT_EQ(10, screen.Records("Layer1.TMP")[0].x);
  }
}

// --- the text and sign window's stages -----------------------------------------------------------------

TEST(TextSignStages, StepsMoveTheStage) {
  // Each row applies its entries in order to one set of steps that starts with no flags. The tool
  // (entry 3) alone leaves stage 0 and records flag 2; after entry 1 or 2 the pair ends at stage 1
  // with the flags clear, even if no background was loaded. Going back to the background at stage
  // 2 does not lower the stage; only the end entry returns it to 0.
  struct TCase {
    const char* what;
    uint8_t stage;
    std::vector<std::pair<int, bool>> entries;  // entry, background loaded
    uint8_t stageAfter, flagsAfter;
  } const cases[] = {
      {"limits then tool", 0, {{2, false}, {3, false}}, 1, 0},
      {"background then tool", 0, {{1, true}, {3, false}}, 1, 0},
      {"tool alone", 0, {{3, false}}, 0, 2},
      {"no background loaded, then tool", 0, {{1, false}, {3, false}}, 1, 0},
      {"background at stage 1", 1, {{1, true}}, 1, 0},
      {"background at stage 2", 2, {{1, true}}, 1, 0},
      {"guide lines", 0, {{4, false}}, 1, 0},
      {"text editor", 1, {{5, false}}, 2, 0},
      {"trace and output", 1, {{6, false}, {7, false}}, 2, 0},
      {"help", 2, {{8, false}}, 2, 0},
      {"end", 2, {{9, false}}, 0, 0},
  };
  for (const TCase& c : cases) {
    TTextSignSteps steps{c.stage, 0};
    for (const auto& [entry, loaded] : c.entries) ApplyTextSignEntry(steps, entry, loaded);
    EXPECT_EQ(c.stageAfter, steps.stage) << c.what;
    EXPECT_EQ(c.flagsAfter, steps.flags) << c.what;
  }
  // The arguments are the stage, then the entry.
  EXPECT_EQ(113, TextSignEntryState(0, 1));
  EXPECT_EQ(115, TextSignEntryState(0, 4));
  EXPECT_EQ(113, TextSignEntryState(1, 5));
  EXPECT_EQ(113, TextSignEntryState(2, 7));
  EXPECT_EQ(114, TextSignEntryState(1, 8));
  EXPECT_EQ(114, TextSignEntryState(0, 9));
}

TEST(TextSignStages, BackgroundSmallerThanAMillimetreIsNeverOffered) {
  EXPECT_FALSE(IsBackgroundExtentUsable(0.5, 100));
  // Both sides must be greater than 1: a side of exactly 1 is refused, however long the other is.
  EXPECT_FALSE(IsBackgroundExtentUsable(100, 1));
  EXPECT_TRUE(IsBackgroundExtentUsable(1.01, 1.01));
  // Without the picture loader nothing is loaded and nothing drawn.
  TLayoutScreen screen;
  const std::vector<uint32_t> before = TScreen::Pixels();
  EXPECT_FALSE(LoadBackgroundForTextWindow());
  EXPECT_EQ(0, TScreen::CountChanged(before, TScreen::Pixels(), 0, 0, MaxX, MaxY));
}

TEST(TextSignStages, NavigationFlagIsRestored) {
  TLayoutScreen screen;
  uint8_t block[8] = {};
  GetParamBlock(58, block, sizeof block);
  // 3 differs from the 1 that saving puts into this byte, so the last check can tell a restored
  // value from one left by the save. The block was read first, so writing it back keeps its other
  // bytes.
  block[6] = 3;
  PutParamBlock(58, block, sizeof block);
  SaveNavigationFlag();
  GetParamBlock(58, block, sizeof block);
  EXPECT_EQ(1, block[6]);
  RestoreNavigationFlag();
  GetParamBlock(58, block, sizeof block);
  EXPECT_EQ(3, block[6]);
}

}  // namespace plate_layout_test
