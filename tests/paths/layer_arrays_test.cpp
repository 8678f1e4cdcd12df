// Arrays of whole layer files: the preview's row and serpentine grid of the
// tool layers through the array form (the tool header stays once), the
// drawing layers of the current layer or of every layer, and the text lines
// that travel with them (serial numbers one step on per copy, the other
// layers' lines kept, the 4000-line cap).
#include "paths/vector_clipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <tuple>
#include <string>
#include <vector>

#include "cad/drawing_transforms.h"
#include "cad/selection_arrays.h"
#include "dialog_test_support.h"
#include "frame/text_records.h"
#include "model/drawing_file.h"
#include "model/text_job.h"

namespace layer_arrays_test {

namespace {

using TRecords = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t type, float x, float y, float z = 0.0f) { return TVectorRecord{type, x, y, z}; }

// A tool layer file: the 12-record tool header, then one short path.
TRecords ToolLayer(float x, float y) {
  // The two corners and ten filler records make up the 12-record header, so a layer's path starts
  // at index 12. The corner value 9 shows later whether the header was moved.
  TRecords r = {Rec(kRecMinCorner, 0, 0), Rec(kRecMaxCorner, 9, 9)};
  while (r.size() < 12) r.push_back(Rec(150, 1, 2, 3));
  // One path is three records long, so each further copy lengthens the file by three.
  r.push_back(Rec(kRecContourStart, x, y));
  r.push_back(Rec(kRecLinePoint, x + 2, y));
  r.push_back(Rec(kRecPathEnd, 0, 0));
  return r;
}

// A text line reduced to what the tests compare. WriteTextJob ignores placedRadius and stores its
// own value; ReadTextJob fills it from the file.
struct TLine {
  float x, y;
  uint16_t layer;
  std::string text;
  float placedRadius = 0;  // the placement's first radius as stored
};

class LayerArrays : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    InitUndoSlots();
    StoreHoldsData = 0;
    TransformAllLayersFlag = 0;
    // Emptying the tool layers first means that a run over them finds just the paths the test
    // itself has put there.
    for (int n = 0; n < kToolLayerCount; ++n) Put(BuildWLayerBareName(n), {});
  }
  void TearDown() override {
    // The flag is a global, and the drawing layer test ends with it at 1; without the reset that
    // would reach whatever test runs next.
    TransformAllLayersFlag = 0;
    ReleaseUndoSlots();
    DialogScreenTest::TearDown();
  }
  // Writes the job as raw bytes, the head and then the lines. The step lands in the head's
  // numberField and is what serial numbers advance by. Callers keep each text short enough for its
  // one-byte length and the text field, and the number of lines within int16_t.
  void WriteTextJob(const std::vector<TLine>& lines, int32_t step) const {
    TTextJobHead head{};
    head.lineCount = int16_t(lines.size());
    head.numberField = step;
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    for (const TLine& l : lines) {
      TTextLine line{};
      line.params.x = l.x;
      line.params.y = l.y;
      line.params.height = 5;
      line.params.layer = l.layer;
      // The text is stored with its length in byte 0 and its characters from byte 1 on, without
      // relying on a terminator; ReadTextJob takes it apart the same way.
      line.params.text[0] = uint8_t(l.text.size());
      std::memcpy(line.params.text + 1, l.text.data(), l.text.size());
      line.placement.radius1 = 77;  // a placement the copies must not carry
      bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
    }
    // The stream is a temporary: it replaces the old file and is closed at the end of the
    // statement, so the code under test finds the job complete.
    std::ofstream(screen_->Dir() / Bare(kTextJobFileName), std::ios::binary) << bytes;
  }
  // Returns no lines and leaves *count untouched when the file is shorter than a head, which is
  // why callers start their count at 0.
  std::vector<TLine> ReadTextJob(int16_t* count = nullptr) const {
    const std::string bytes = screen_->ReadFile(Bare(kTextJobFileName));
    std::vector<TLine> out;
    if (bytes.size() < sizeof(TTextJobHead)) return out;
    TTextJobHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    if (count != nullptr) *count = head.lineCount;
    // Walks the file by its size, not by the head's count. The returned lines and *count are
    // therefore independent, and a test can check that head and contents agree. A partial line at
    // the end is dropped.
    for (size_t at = sizeof head; at + sizeof(TTextLine) <= bytes.size(); at += sizeof(TTextLine)) {
      TTextLine line;
      std::memcpy(&line, bytes.data() + at, sizeof line);
      out.push_back({line.params.x, line.params.y, line.params.layer,
                     std::string(reinterpret_cast<const char*>(line.params.text + 1), line.params.text[0]),
                     line.placement.radius1});
    }
    return out;
  }
  // The counts include the original: Grid(3, 1, 10, 0) stands for places at x 0, 10 and 20,
  // turning two records into six.
  static TArrayParameters Grid(int columns, int rows, float dx, float dy) {
    TArrayParameters p;
    p.countX = columns;
    p.countY = rows;
    p.dx = dx;
    p.dy = dy;
    return p;
  }
};

TEST_F(LayerArrays, TheFormsGridOfToolLayersMeandersAndKeepsOneToolHeader) {
  Put(BuildWLayerBareName(1), ToolLayer(1, 2));
  Put(BuildWLayerBareName(3), ToolLayer(5, 6));
  // Columns 3, rows 2, then the distances 10 and 20.
  uitest::Script(*screen_, "text 3\nkey Enter\ntext 2\nkey Enter\ntext 10\nkey Enter\ntext 20\nkey Enter\nwait 10\n");
  // This call takes its grid from the form, so the scripted answers must be in place before it;
  // RepeatLayerFiles is handed the grid instead.
  ArrayLayerFiles(1, kArrayToolLayers);
  // Column and row of each place in path order: the second row runs backwards. Place 3 is {2, 1},
  // so layer 1's path from (1, 2) starts there at (21, 22).
  const int order[6][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
  for (const auto& [layer, x, y] : {std::tuple{1, 1.0f, 2.0f}, std::tuple{3, 5.0f, 6.0f}}) {
    SCOPED_TRACE(layer);
    const TRecords r = Get(BuildWLayerBareName(layer));
    ASSERT_EQ(r.size(), 15u + 5 * 3) << "the header once, the path six times";
    // The unary plus yields a plain float: the check macros take references, which cannot bind to
    // a field of a packed record.
    EXPECT_EQ(+r[1].x, 9.0f) << "the tool header is not moved";
    for (int k = 1; k < 6; ++k) {
      SCOPED_TRACE(k);
      // Place 0 is the original at index 12. Copy k starts at 15 + 3 * (k - 1), so the fifth copy
      // takes records 27 to 29.
      const TVectorRecord* c = &r[15 + 3 * size_t(k - 1)];
      EXPECT_EQ(c[0].type, kRecContourStart);
      EXPECT_FLOAT_EQ(+c[0].x, x + 10.0f * float(order[k][0]));
      EXPECT_FLOAT_EQ(+c[0].y, y + 20.0f * float(order[k][1]));
      EXPECT_FLOAT_EQ(+c[1].x, x + 2 + 10.0f * float(order[k][0]));
      EXPECT_EQ(c[2].type, kRecPathEnd);
    }
  }
  EXPECT_TRUE(Get(BuildWLayerBareName(0)).empty()) << "an empty tool layer stays empty";
}

TEST_F(LayerArrays, DrawingLayersRepeatTheCurrentLayerOrEveryLayer) {
  const TRecords a = {Rec(kRecContourStart, 0, 0, -4), Rec(kRecLinePoint, 1, 0)};
  const TRecords b = {Rec(kRecContourStart, 7, 7), Rec(kRecLinePoint, 8, 8)};
  const TArrayParameters p = Grid(3, 1, 10, 0);
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "every layer" : "current layer");
    // Both layers are written afresh in each round; otherwise the second round would repeat the
    // six records the first one left in layer 0.
    Put(BuildLayerBareName(0), a);
    Put(BuildLayerBareName(2), b);
    TransformAllLayersFlag = all ? 1 : 0;
    RepeatLayerFiles(0, kArrayDrawingLayers, p);
    const TRecords layer0 = Get(BuildLayerBareName(0));
    ASSERT_EQ(layer0.size(), 6u);
    // Record 4 is the third copy's start: two records per copy, two steps of 10.
    EXPECT_FLOAT_EQ(+layer0[4].x, 20.0f);
    EXPECT_FLOAT_EQ(+layer0[4].y, 0.0f) << "a row of one-way steps";
    EXPECT_FLOAT_EQ(+layer0[4].z, -4.0f) << "the start's mark travels";
    // The record count held in memory has to follow the file's new length.
    EXPECT_EQ(LayerRecordCounts[0], 6);
    EXPECT_EQ(Get(BuildLayerBareName(2)).size(), all ? 6u : 2u);
  }
}

// Every position a record holds moves with its copy: an arc about a
// centre, Bezier controls and curve points; radii and angles stay.
TEST_F(LayerArrays, CopiesMoveArcCentresAndCurveControlsWithTheirPoints) {
  // This path carries corner records of its own. Unlike those in the tool header, they belong to
  // the path and must move with it.
  const TRecords path = {Rec(kRecMinCorner, 0, 0),          Rec(kRecMaxCorner, 9, 9),
                         Rec(kRecContourStart, 10, 0, 2),   Rec(kRecArcCentre, 5, 0, 1),
                         Rec(kRecLinePoint, 0, 0, -1),      Rec(kRecArc, 5, 3.14159f, -1.5f),
                         Rec(kRecBezierControl1, 1, 4),     Rec(kRecBezierControl2, 3, 4),
                         Rec(kRecBezierEnd, 4, 0),          Rec(kRecSplineStartEnd, 5, 1),
                         Rec(kRecSplinePoint, 6, 2),        Rec(kRecSplineStartEnd, 7, 1),
                         Rec(kRecEllipseRadii, 2, 1),       Rec(kRecEllipticArc, 0.5f, 1),
                         Rec(kRecPathEnd, 0, 0)};
  TRecords layer = ToolLayer(1, 2);
  // Cuts off ToolLayer's own path and keeps the header, so the records under test start at index
  // 12.
  layer.resize(12);
  layer.insert(layer.end(), path.begin(), path.end());
  Put(BuildWLayerBareName(2), layer);
  RepeatLayerFiles(0, kArrayToolLayers, Grid(2, 1, 100, 0));
  const TRecords r = Get(BuildWLayerBareName(2));
  ASSERT_EQ(r.size(), 12 + 2 * path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    const TVectorRecord& from = path[i];
    const TVectorRecord& copy = r[12 + path.size() + i];
    SCOPED_TRACE(int(from.type));
    // For the types left out here x is no position: the arc's x is its radius 5, and shifting it
    // would make it 105.
    const bool moves = IsPositionRecordType(from.type) || from.type == kRecMinCorner || from.type == kRecMaxCorner ||
                       from.type == kRecSplineStartEnd;
    EXPECT_EQ(copy.type, from.type);
    // Exact comparison works because the shifted values are small whole numbers, which a float
    // holds without rounding.
    EXPECT_EQ(+copy.x, moves ? from.x + 100.0f : from.x);
    EXPECT_EQ(+copy.y, from.y);
    EXPECT_EQ(+copy.z, from.z);
  }
  // The arc about the centre is cut about the moved centre: its start and
  // end keep their distance 5 from it.
  const TVectorRecord* c = &r[12 + path.size() + 2];
  // The copy runs from (110, 0) about (105, 0) to (100, 0). A centre left at (5, 0) would give a
  // distance of 105 from the start.
  EXPECT_FLOAT_EQ(std::hypot(c[0].x - c[1].x, c[0].y - c[1].y), 5.0f);
  EXPECT_FLOAT_EQ(std::hypot(c[2].x - c[1].x, c[2].y - c[1].y), 5.0f);
}

// A copy keeps the shape of every curve: the positions of Bezier points,
// curve points and arc centres move with it; an arc from the current point
// (radius and angles) and ellipse records stay as they are.
TEST_F(LayerArrays, CurvesMoveWholeWithTheirCopy) {
  const TRecords a = {Rec(kRecContourStart, 0, 0),     Rec(kRecBezierControl1, 1, 2), Rec(kRecBezierControl2, 3, 2),
                      Rec(kRecBezierEnd, 4, 0),        Rec(kRecArc, 2, 1.5f, 3.0f),   Rec(kRecArcCentre, 5, 5, 1),
                      Rec(kRecLinePoint, 6, 5),        Rec(kRecSplineStartEnd, 6, 6), Rec(kRecSplinePoint, 7, 8),
                      Rec(kRecSplineStartEnd, 8, 6),   Rec(kRecEllipseRadii, 3, 2),   Rec(kRecEllipticArc, 0.5f, 1)};
  Put(BuildLayerBareName(0), a);
  TransformAllLayersFlag = 0;
  RepeatLayerFiles(0, kArrayDrawingLayers, Grid(2, 1, 10, 0));
  const TRecords layer = Get(BuildLayerBareName(0));
  ASSERT_EQ(layer.size(), 2 * a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    const TVectorRecord& was = a[i];
    // A drawing layer has no tool header, so the copy follows straight after the original's
    // records.
    const TVectorRecord& copy = layer[a.size() + i];
    const bool position = was.type != kRecArc && was.type != kRecEllipseRadii && was.type != kRecEllipticArc;
    EXPECT_EQ(copy.type, was.type) << i;
    EXPECT_FLOAT_EQ(+copy.x, +was.x + (position ? 10.0f : 0.0f)) << i;
    EXPECT_FLOAT_EQ(+copy.y, +was.y) << i;
    EXPECT_FLOAT_EQ(+copy.z, +was.z) << i;
  }
}

TEST_F(LayerArrays, TextLinesTravelWithTheirSerialNumbersAndOtherLayersStay) {
  const char mark = 8;
  Put(BuildLayerBareName(0), {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0)});
  // The digits behind the mark character are the serial number; the step of 2 below makes 007
  // continue as 009.
  WriteTextJob({{1, 2, 0, std::string("Nr") + mark + "007"},
                {3, 4, 1, "fremd"},
                {5, 6, 0, ""},  // an empty line leaves the job
                {7, 8, 0, "fest"}},
               2);
  RepeatLayerFiles(1, kArrayDrawingLayers | kArrayWithTextLines, Grid(2, 2, 10, 20));
  int16_t count = 0;
  const std::vector<TLine> lines = ReadTextJob(&count);
  ASSERT_EQ(lines.size(), 9u) << "two lines at four places, then the other layer's line";
  EXPECT_EQ(count, 9);
  EXPECT_EQ(+TextJobHead.lineCount, 9) << "the new head is the current one";
  // With two columns the second row starts at column 1, so the third place is {1, 1} and its
  // serial line stands at (11, 22).
  const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Numbers follow the order of the places, not row and column, and keep their leading zeros.
  const char* numbers[4] = {"007", "009", "011", "013"};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Each place holds the layer's lines in job order, so the serial line is at 2k and the plain
    // one at 2k + 1. The other layer's line, second in the job, moves behind all copies.
    const TLine& serial = lines[size_t(2 * k)];
    const TLine& plain = lines[size_t(2 * k + 1)];
    EXPECT_FLOAT_EQ(serial.x, 1 + 10.0f * float(order[k][0]));
    EXPECT_FLOAT_EQ(serial.y, 2 + 20.0f * float(order[k][1]));
    EXPECT_EQ(serial.text, std::string("Nr") + mark + numbers[k]);
    EXPECT_EQ(plain.text, "fest");
    EXPECT_FLOAT_EQ(plain.x, 7 + 10.0f * float(order[k][0]));
    EXPECT_EQ(plain.layer, 0);
    // The job was written with 77 here, so 0 shows that the old placement was not copied along.
    EXPECT_EQ(serial.placedRadius, 0.0f) << "a copy's placement is computed anew";
  }
  EXPECT_EQ(lines[8].text, "fremd");
  EXPECT_FLOAT_EQ(lines[8].x, 3.0f) << "a line of another layer stays where it was";
  EXPECT_EQ(lines[8].placedRadius, 77.0f) << "and keeps its placement";
  EXPECT_EQ(Get(BuildLayerBareName(0)).size(), 8u) << "the vectors came along";
}

TEST_F(LayerArrays, TextLinesAloneAreEnoughAndTheJobIsCappedAt4000Lines) {
  std::vector<TLine> job;
  for (int i = 0; i < 1500; ++i) job.push_back({float(i), 0, 0, "x"});
  WriteTextJob(job, 1);
  uitest::Script(*screen_, "key Enter\nwait 10\n");  // the box of the cap
  // The x step is 0, so x still names the source line while y tells the copy: 0, 5 or 10.
  RepeatLayerFiles(0, kArrayDrawingLayers | kArrayWithTextLines, Grid(3, 1, 0, 5));
  int16_t count = 0;
  const std::vector<TLine> lines = ReadTextJob(&count);
  EXPECT_EQ(count, kMaxTextLines);
  ASSERT_EQ(lines.size(), size_t(kMaxTextLines)) << "4500 copies cut to 4000";
  // Index 3999 is 2 * 1500 + 999, the 1000th line of the third copy, hence y = 2 * 5. The last 500
  // lines of that copy are dropped.
  EXPECT_FLOAT_EQ(lines[3999].y, 10.0f) << "the third copy is the one cut short";
  EXPECT_NE(screen_->ReadFile("transcript.txt").find(uitest::TranscriptMessage(6190)), std::string::npos);
}

TEST_F(LayerArrays, NothingToRepeatShowsMessage42AndChangesNothing) {
  // No tool layer holds a path, no drawing layer a record, no text a line: message 42.
  Put(BuildWLayerBareName(2), ToolLayer(0, 0));
  TRecords headerOnly = Get(BuildWLayerBareName(2));
  // The file is not empty but ends with its header, which must still count as nothing to repeat.
  headerOnly.resize(12);
  Put(BuildWLayerBareName(2), headerOnly);
  // One Enter for each of the two calls below, as each shows its own box.
  uitest::Script(*screen_, "key Enter\nwait 10\nkey Enter\nwait 10\n");
  ArrayLayerFiles(0, kArrayToolLayers);
  RepeatLayerFiles(0, kArrayDrawingLayers | kArrayWithTextLines, Grid(2, 1, 5, 0));
  const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen_->ReadFile("transcript.txt"));
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& box : boxes) EXPECT_NE(box.find(uitest::TranscriptMessage(42)), std::string::npos) << box;
  // The refused run must leave the header-only file at its 12 records.
  EXPECT_EQ(Get(BuildWLayerBareName(2)).size(), 12u);
}

}  // namespace

}  // namespace layer_arrays_test
