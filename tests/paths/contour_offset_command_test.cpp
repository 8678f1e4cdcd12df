// The contour offset path (2D, depth path, clearing), its errors, and the
// contour offset and contour path commands with their sources.
#include "paths/contour_offset_command.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "../ui/paced_script.h"
#include "dialog_test_support.h"
#include "offset_reference.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/milling_path_settings.h"
#include "paths/tool_table.h"
#include "paths_test_support.h"
#include "platform/backend.h"
#include "support/arc_sampler_settings.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace contour_offset_command_test {

namespace {

using pathstest::Rec;

// Layer 2 current, target layer 16, tool 5 a V-cutter (30 degrees, tip
// 0.1, 1 mm deep) and tool 6 a flat cutter of radius 0.5.
class ContourOffsetPathTest : public pathstest::DialogScreenTest {
 protected:
  // The base fixture is set up first, then both tools are written from one record. The second
  // write changes only the tip radius and the angle, so tool 6 keeps the plunge depth of 1 and the
  // shank radius of 3 given to tool 5.
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    UseLayerTwoOfTwenty();
    TToolRecord tool;
    SetToolRecordDefaults(tool, 4);
    tool.plungeDepth = 1.0f;
    tool.tipRadius = 0.1f;
    tool.angle = 30.0f;
    tool.shankRadius = 3.0f;
    tool.changeStation = 1;
    WriteToolRecord(tool, 5);
    tool.tipRadius = 0.5f;
    tool.angle = 0.0f;
    WriteToolRecord(tool, 6);
    settings_ = MakeDefaultMillingPathSettings();
    settings_.tool = 5;
    settings_.layer = 16;
    settings_.clearingMethod = 4;
    view_ = pathstest::KeepView();
  }
  void TearDown() override {
    // The redraw after a path refits the view; later tests start from the
    // view they had.
    pathstest::RestoreView(view_);
    // RunCommand sets this global to 1 for marked contours. It outlives the fixture, so without
    // the reset a later test would start with a store that claims to hold data.
    StoreHoldsData = 0;
    pathstest::DialogScreenTest::TearDown();
  }
  static void Write(const std::string& name, const std::vector<TVectorRecord>& r) {
    WriteVectorRecords(name, r.data(), r.size(), false);
  }
  static std::vector<TVectorRecord> Read(const std::string& name) { return ReadAllVectorRecords(name); }
  // A 20 mm square, counter-clockwise (as the orientation writes outer contours).
  static std::vector<TVectorRecord> Square(float x0 = 10, float size = 20, bool clockwise = false) {
    // One start value serves for both x and y, so the default square runs from (10, 10) to (30,
    // 30). It takes five records, because the last repeats the first to close the contour; the
    // command tests count on those five.
    const float x1 = x0 + size;
    if (clockwise) return {Rec(11, x0, x0), Rec(10, x0, x1), Rec(10, x1, x1), Rec(10, x1, x0), Rec(10, x0, x0)};
    return {Rec(11, x0, x0), Rec(10, x1, x0), Rec(10, x1, x1), Rec(10, x0, x1), Rec(10, x0, x0)};
  }
  // The offset path of the oriented square into layer 16 (made current).
  std::vector<TVectorRecord> RunPath(const std::string& script = "",
                                     const std::vector<TVectorRecord>& contour = Square()) {
    // RunContourOffsetPath gets no contour as an argument; the contour reaches it through this
    // file. Layer 16 is emptied first, so what is read back at the end comes from this run alone.
    Write("VekArZw.TMP", contour);
    Write(BuildLayerFileName(16), {});
    CurrentLayer = 16;
    TToolRecord tool;
    // The tool is read anew for every run because the tests change settings_.tool between runs.
    ReadToolRecord(tool, settings_.tool);
    uitest::NewScript(*screen_, script);
    TExtentsPair extent{};
    // Cleared here and not after the run, so a test can read the code that this run left.
    ErrorCode = 0;
    RunContourOffsetPath(settings_, tool, extent);
    CurrentLayer = 2;
    return Read(BuildLayerFileName(16));
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  // The start position must be a transcript length taken earlier in the same test: substr throws
  // if it lies past the end. The message text is converted to UTF-8 before it is searched for in
  // the transcript.
  bool Told(int16_t message, size_t from) const {
    return Transcript().substr(from).find(plat::wnd::Utf8FromWin(GetMessageText(message, -39))) !=
           std::string::npos;
  }
  TMillingPathSettings settings_;
  pathstest::TKeptView view_;
};

// The limits start inverted so that the first record replaces them. Depth limits come from type 12
// records only; without any, minZ stays at 1e30 and maxZ at -1e30, so a test must check type12
// before it trusts them.
struct TBounds {
  double minX = 1e30, maxX = -1e30, minZ = 1e30, maxZ = -1e30;
  int type12 = 0, other = 0;
};

// Each x is taken as a position, which holds for types 10, 11 and 12. Records of another type are
// counted in other, so that a test can rule them out.
TBounds BoundsOf(const std::vector<TVectorRecord>& r) {
  TBounds b;
  for (const TVectorRecord& v : r) {
    b.minX = std::min(b.minX, double(v.x));
    b.maxX = std::max(b.maxX, double(v.x));
    if (v.type == 12) {
      ++b.type12;
      b.minZ = std::min(b.minZ, double(v.z));
      b.maxZ = std::max(b.maxZ, double(v.z));
    } else if (v.type != 10 && v.type != 11) {
      ++b.other;
    }
  }
  return b;
}

// Each row changes tool, correction mode and clearing method together and states whether depths
// and the clearing note are expected. The milling side depends on the row as well: depth rows mill
// inside the slot, the others outside the square.
TEST_F(ContourOffsetPathTest, OffsetPathCases) {
  struct TCase {
    const char* name;
    int16_t tool, mode, method;
    bool depth;        // type-12 records with depths
    bool clearingNote; // message 2899
  };
  const TCase cases[] = {
      {"2D with a flat cutter", 6, 1, 4, false, false},
      {"2D+3D without flank angle gives the 2D path", 6, 2, 4, false, false},
      {"2D with a V-cutter in the slot", 5, 1, 4, false, false},
      {"2D+3D with a V-cutter", 5, 2, 4, true, false},
      {"3D with method 4: no note, only the flanks", 5, 3, 4, true, false},
      {"3D with method 1: the note and no clearing", 5, 3, 1, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.tool = c.tool;
    settings_.correctionMode = c.mode;
    settings_.clearingMethod = c.method;
    // The transcript is measured before each case, so that a note shown by an earlier row is not
    // taken for one of this row.
    const size_t before = Transcript().size();
    // The depth path is tried in a slot 1 mm wide, milled inside, where the
    // V-cutter cannot reach its full width.
    settings_.raisedOrSunken = c.depth ? 2 : 1;
    const std::vector<TVectorRecord> slot = {Rec(11, 10, 10), Rec(10, 30, 10), Rec(10, 30, 11), Rec(10, 10, 11),
                                             Rec(10, 10, 10)};
    // Only the row that expects the note gets a key press to close it; the other rows run with an
    // empty script.
    const auto out = RunPath(c.clearingNote ? "key Enter\n" : "", c.depth ? slot : Square());
    EXPECT_EQ(ErrorCode, 0);
    ASSERT_GT(out.size(), 4u);
    const TBounds b = BoundsOf(out);
    EXPECT_EQ(b.other, 0);
    EXPECT_EQ(b.type12 > 0, c.depth);
    EXPECT_EQ(Told(2899, before), c.clearingNote);
    if (c.depth) {
      // Depths are positive numbers here: 0 is the surface and 1.0 is the plunge depth that SetUp
      // gave the tool.
      EXPECT_GE(b.minZ, -0.001);
      EXPECT_LE(b.maxZ, 1.0 + 0.001);
    }
    if (!c.depth && c.tool == 6) {
      // A flat cutter of radius 0.5 runs 0.5 outside the square.
      EXPECT_NEAR(b.minX, 9.5, 0.01);
      EXPECT_NEAR(b.maxX, 30.5, 0.01);
    }
    // Mode 3 must leave out the path at full depth, so the deepest record has to stay above 0.99.
    // A result without type 12 records would pass this line too; the comparison with c.depth above
    // catches that.
    if (c.mode == 3) {
      EXPECT_LT(b.maxZ, 1.0 - 0.01) << "nothing at full depth";
    }
  }
}

// The allowance is added to the cutter's radius: 0.5 - 0.5 for the flat cutter and 0.1 - 0.1 for
// the V-cutter both leave 0, which already counts as no cutting radius. The first row fails for
// another reason, since tool 6 has an angle of 0 and mode 3 needs a flank.
TEST_F(ContourOffsetPathTest, OffsetErrorsAppendNothing) {
  struct TCase {
    int16_t tool, mode;
    float allowance;
    int16_t error;
  };
  const TCase cases[] = {{6, 3, 0.0f, kErrorNoFlankAngle}, {6, 1, -0.5f, kErrorNoCuttingRadius},
                         {5, 1, -0.1f, kErrorNoCuttingRadius}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.error);
    settings_.tool = c.tool;
    settings_.correctionMode = c.mode;
    settings_.width = c.allowance;
    const auto out = RunPath("key Enter\n");
    EXPECT_EQ(ErrorCode, c.error);
    EXPECT_TRUE(out.empty());
  }
}

TEST_F(ContourOffsetPathTest, DirectionEqualToRaisedOrSunkenReversesTheContours) {
  // Raised contours are milled outside, sunken ones inside, in either
  // direction: the contours are turned when the direction equals the choice.
  settings_.tool = 6;
  struct TCase {
    int16_t direction, raised;
    bool outside;
  };
  for (const TCase& c : {TCase{2, 1, true}, TCase{2, 2, false}, TCase{1, 1, true}, TCase{1, 2, false}}) {
    // The trace number joins both choices: 21 is direction 2 with raised contours.
    SCOPED_TRACE(c.direction * 10 + c.raised);
    settings_.millingDirection = c.direction;
    settings_.raisedOrSunken = c.raised;
    const TBounds b = BoundsOf(RunPath());
    // The square ends at x = 30 and the cutter radius is 0.5, so the path reaches 30.5 outside and
    // 29.5 inside. The direction must not change the side.
    EXPECT_NEAR(b.maxX, c.outside ? 30.5 : 29.5, 0.01);
  }
}

TEST_F(ContourOffsetPathTest, ClearingDistances) {
  struct TCase {
    float overlap, tip, line, ring;
  };
  // The rows follow ring = tip * (1 - overlap / 100) and line = ring + tip. With 50 percent and a
  // tip of 0.4 the ring step is 0.2 and the line distance 0.6; with no overlap, lines lie a full
  // cutter diameter apart.
  for (const TCase& c : {TCase{50, 1, 1.5f, 0.5f}, TCase{50, 0.4f, 0.6f, 0.2f}, TCase{0, 1, 2, 1},
                         TCase{90, 1, 1.1f, 0.1f}}) {
    EXPECT_FLOAT_EQ(ClearingLineDistance(c.overlap, c.tip), c.line);
    EXPECT_FLOAT_EQ(ClearingRingStep(c.overlap, c.tip), c.ring);
  }
}

TEST_F(ContourOffsetPathTest, RingClearingComesBeforeTheFinishingPath) {
  settings_.tool = 6;
  settings_.clearingMethod = 3;
  settings_.raisedOrSunken = 2;
  settings_.millingDirection = 1;
  settings_.clearingOverlap = 50;
  const auto out = RunPath();
  ASSERT_GT(out.size(), 10u);
  // The finishing path is the last contour; it lies inside the square at 0.5.
  size_t lastStart = 0;
  // Every contour opens with a type 11 record, so the last one found marks where the finishing
  // path begins. An index of 0 would mean a single contour and therefore no clearing before it.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i].type == 11) lastStart = i;
  }
  ASSERT_GT(lastStart, 0u) << "clearing paths before the finishing path";
  const TBounds finishing = BoundsOf({out.begin() + std::ptrdiff_t(lastStart), out.end()});
  EXPECT_NEAR(finishing.minX, 10.5, 0.01);
  EXPECT_NEAR(finishing.maxX, 29.5, 0.01);
  const TBounds clearing = BoundsOf({out.begin(), out.begin() + std::ptrdiff_t(lastStart)});
  // The comparison is strict: clearing rings must lie further inside than the finishing path, or
  // they would already cut to the final edge.
  EXPECT_GT(clearing.minX, 10.5);
  EXPECT_LT(clearing.maxX, 29.5);
}

// The 2D finishing path at b agrees with Clipper's offset of the same
// reduced contours, outside (raised) and inside (sunken) a square with a
// round hole.
TEST_F(ContourOffsetPathTest, FinishingPathAgreesWithClipper) {
  using namespace offsetref;
  constexpr double kTwentyDegrees = 0.3490658;
  settings_.tool = 6;
  settings_.width = 1.5f;  // b = 0.5 + 1.5
  settings_.millingDirection = 2;
  TShape shape = MakeSquareWithHole(1000);
  OrientByNesting(shape);
  LayoutArea.minCorner.x = -50;
  LayoutArea.minCorner.y = -50;
  LayoutArea.maxCorner.x = 200;
  LayoutArea.maxCorner.y = 200;
  for (int16_t raised : {1, 2}) {
    SCOPED_TRACE(raised);
    settings_.raisedOrSunken = raised;
    WriteShapeFile("Shape.TMP", shape);
    const auto out = RunPath("", Read("Shape.TMP"));
    EXPECT_EQ(ErrorCode, 0);
    Write("Ours.TMP", out);
    // The reduced contours are read after the run and given to Clipper too, so that points dropped
    // by the reduction do not count as a difference between the two offsets. They are oriented
    // again because the sign of the distance means outward or inward only for properly nested
    // contours.
    TShape reduced = ReadShapeFile(kReducedContoursFile);
    OrientByNesting(reduced);
    const TShape reference = ClipperOffsetShape(reduced, raised == 1 ? 2.0 : -2.0, kTwentyDegrees);
    const TOffsetComparison c = CompareOffsets(ReadShapeFile("Ours.TMP"), reference, reduced, 0.5);
    EXPECT_EQ(c.contoursOurs, c.contoursReference) << DescribeComparison(c);
    EXPECT_EQ(c.holesOurs, c.holesReference) << DescribeComparison(c);
    EXPECT_LE(c.relativeXor, 2e-3) << DescribeComparison(c);
    // Both paths replace the round corners by chords, so two chord errors are allowed, plus 0.004
    // for rounding of the coordinates.
    EXPECT_LE(c.hausdorff, 2 * ArcChordError(2.0, kTwentyDegrees) + 0.004) << DescribeComparison(c);
    EXPECT_GE(c.leastInputDistance, 2.0 - 0.004) << DescribeComparison(c);
  }
}

// --- the commands ----------------------------------------------------------------------------

class ContourOffsetCommandTest : public ContourOffsetPathTest {
 protected:
  // The commands take no arguments, so settings, contours and key presses are all put in place
  // beforehand. Marked contours go into the store with layer 2 empty; otherwise they go into layer
  // 2 with the store empty, and its record count must agree with the file. ErrorCode is not
  // cleared here.
  void RunCommand(bool offset, const std::vector<TVectorRecord>& store, bool marked, const std::string& script) {
    WriteMillingPathSettings(settings_);
    Write(kVectorStoreName, marked ? store : std::vector<TVectorRecord>{});
    StoreHoldsData = marked ? 1 : 0;
    Write(BuildLayerFileName(2), marked ? std::vector<TVectorRecord>{} : store);
    LayerRecordCounts[2] = marked ? 0 : int32_t(store.size());
    Write(BuildLayerFileName(16), {});
    uitest::NewScript(*screen_, script);
    if (offset) RunContourOffsetPathCommand();
    else RunContourPathCommand();
  }
};

// A block is 12 header records, the path, and one end record, hence at least 14. The first header
// record carries the length of the whole block as an integer in its z field, header and end record
// included.
void ExpectOneBlock(const std::vector<TVectorRecord>& layer) {
  ASSERT_GE(layer.size(), 14u);
  EXPECT_EQ(layer[0].type, kRecMinCorner);
  EXPECT_EQ(GetRecordZInt(layer[0]), int32_t(layer.size()));
  EXPECT_EQ(layer.back().type, kRecPathEnd);
  for (size_t i = 12; i + 1 < layer.size(); ++i) {
    EXPECT_TRUE(layer[i].type >= 10 && layer[i].type <= 12) << i;
  }
}

TEST_F(ContourOffsetCommandTest, KeptSourcesComeBackAsTheyWere) {
  // A clockwise square with a point in the middle of a side: the reduction
  // and the orientation must not reach the user's contour.
  settings_.tool = 6;
  settings_.contourOffsetForm = 2;
  settings_.deleteSources = 'N';
  // The point (10, 20) lies on the straight side from (10, 10) to (10, 30), so a reduction would
  // drop it, and the clockwise order is one that the orientation would turn. Either change would
  // show in the comparison below.
  const std::vector<TVectorRecord> source = {Rec(11, 10, 10), Rec(10, 10, 20), Rec(10, 10, 30), Rec(10, 30, 30),
                                             Rec(10, 30, 10), Rec(10, 10, 10)};
  RunCommand(true, source, true, "key F1\n");
  const auto layer = Read(BuildLayerFileName(16));
  ExpectOneBlock(layer);
  EXPECT_NEAR(layer[0].x, 10, 0.01) << "the header holds the extent of the contours";
  // The sources were handed over in the store while layer 2 was empty; kept sources are expected
  // back in the layer, with every record in its old place.
  const auto back = Read(BuildLayerFileName(2));
  ASSERT_EQ(back.size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    EXPECT_EQ(back[i].type, source[i].type);
    EXPECT_EQ(float(back[i].x), float(source[i].x));
    EXPECT_EQ(float(back[i].y), float(source[i].y));
  }
  EXPECT_EQ(CurrentLayer, 2);
  EXPECT_EQ(ErrorCode, 0);
}

// Deletion is requested in every row, but it may take effect only when a path was made. In the
// failing marked row the five records therefore end up in layer 2, although they started in the
// store.
TEST_F(ContourOffsetCommandTest, DeletingSources) {
  struct TCase {
    const char* name;
    bool marked;
    int16_t tool;
    float allowance;
    size_t layer2;  // records left in the source layer
    bool path;
  };
  const TCase cases[] = {
      {"marked: the store is emptied", true, 6, 0.0f, 0, true},
      {"assembled: the layer is emptied", false, 6, 0.0f, 0, true},
      // No path made (error 51): the sources stay and no header is left.
      {"nothing made, marked", true, 6, -0.5f, 5, false},
      {"nothing made, assembled", false, 6, -0.5f, 5, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.tool = c.tool;
    settings_.width = c.allowance;
    settings_.deleteSources = 'J';
    // F1 accepts the form. The failing rows need a further Enter to close the error message.
    RunCommand(true, Square(), c.marked, c.path ? "key F1\n" : "key F1\nkey Enter\n");
    const auto layer = Read(BuildLayerFileName(16));
    if (c.path) {
      ExpectOneBlock(layer);
    } else {
      EXPECT_TRUE(layer.empty());
    }
    // The count kept in memory must follow the file, also when nothing was appended.
    EXPECT_EQ(LayerRecordCounts[16], int32_t(layer.size()));
    EXPECT_EQ(Read(BuildLayerFileName(2)).size(), c.layer2);
    if (c.marked && c.path) {
      EXPECT_TRUE(Read(kVectorStoreName).empty());
    }
    // The command reports the failure itself and leaves no code behind, unlike
    // RunContourOffsetPath, whose code stays set for its caller.
    EXPECT_EQ(ErrorCode, 0);
  }
}

TEST_F(ContourOffsetCommandTest, TargetLayerAboveTheHighestIsCorrectedAndTheFormStays) {
  // Block 32 holds layer 30 of a drawing whose highest layer is 20: OK tells
  // so and sets layer 20 in the form, which opens again; cancelled there,
  // block 32 is not written.
  settings_.layer = 30;
  settings_.tool = 6;
  WriteMillingPathSettings(settings_);
  const size_t before = Transcript().size();
  uitest::NewScript(*screen_, "key F1\nkey Enter\nkey Esc\n");
  TMillingPathSettings s;
  TToolRecord tool;
  uint8_t exitCode = 0;
  EditContourOffsetSettings(s, tool, exitCode);
  EXPECT_TRUE(Told(4703, before));
  // The corrected layer is handed back in s even though the form was cancelled; only the stored
  // settings keep 30.
  EXPECT_EQ(s.layer, 20);
  EXPECT_EQ(exitCode, 3);
  TMillingPathSettings stored;
  ReadMillingPathSettings(stored);
  EXPECT_EQ(stored.layer, 30);
}

TEST_F(ContourOffsetCommandTest, CancelledFormStoresNothing) {
  settings_.tool = 6;
  WriteMillingPathSettings(settings_);
  // The typed 5 would replace tool 6 if the form were stored; Esc must discard it.
  uitest::NewScript(*screen_, "text 5\nkey Enter\nkey Esc\n");
  TMillingPathSettings s;
  TToolRecord tool;
  uint8_t exitCode = 0;
  EditContourOffsetSettings(s, tool, exitCode);
  EXPECT_EQ(exitCode, 3);
  TMillingPathSettings stored;
  ReadMillingPathSettings(stored);
  EXPECT_EQ(stored.tool, 6);
}

TEST_F(ContourOffsetCommandTest, CancelChangesNothing) {
  // Deletion is switched on so that a cancel which still touched the sources would show up as an
  // emptied store.
  settings_.deleteSources = 'J';
  RunCommand(true, Square(), true, "key Esc\n");
  EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
  EXPECT_EQ(Read(kVectorStoreName).size(), 5u);
}

TEST_F(ContourOffsetCommandTest, ContourPathTakesTheContoursAsTheyAre) {
  settings_.deleteSources = 'N';
  RunCommand(false, Square(), true, "key F1\n");
  const auto layer = Read(BuildLayerFileName(16));
  // The 12 header records, the square's 5 and the end record make 18, so no point was added or
  // dropped.
  ASSERT_EQ(layer.size(), 12u + 5u + 1u);
  ExpectOneBlock(layer);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(float(layer[12 + i].x), float(Square()[i].x));
  EXPECT_EQ(Read(BuildLayerFileName(2)).size(), 5u);
}

TEST_F(ContourOffsetCommandTest, ContourPathHeaderHoldsTheExtentOfItsArcs) {
  const TArcSamplerSettings arcs(20, kStartArcPointsPerRadian, 80.0f);
  settings_.deleteSources = 'N';
  // A circle of radius 10 about (30, 20) by an arc record, and one about
  // (60, 20) by its centre: the header spans both rims, not their start points.
  const std::vector<TVectorRecord> circles = {Rec(11, 40, 20), Rec(13, 10, 0, 6.2831855f),
                                              Rec(11, 70, 20), Rec(19, 60, 20, 1), Rec(10, 70, 20)};
  RunCommand(false, circles, true, "key F1\n");
  const auto layer = Read(BuildLayerFileName(16));
  ASSERT_GE(layer.size(), 12u + circles.size());
  ASSERT_EQ(layer[0].type, kRecMinCorner);
  ASSERT_EQ(layer[1].type, kRecMaxCorner);
  EXPECT_NEAR(layer[0].x, 20, 0.05);
  EXPECT_NEAR(layer[0].y, 10, 0.05);
  EXPECT_NEAR(layer[1].x, 70, 0.05);
  EXPECT_NEAR(layer[1].y, 30, 0.05);
  // Index 13 is the second path record, after the 12 header records and the start record.
  EXPECT_EQ(layer[13].type, 13) << "the arc goes into the path as it is";
}

TEST_F(ContourOffsetCommandTest, ContourPathWithNothingLeavesErrorOne) {
  const size_t before = Transcript().size();
  RunCommand(false, {}, false, "key Enter\n");
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_TRUE(Told(42, before));
  EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
  // The first run leaves code 1 and RunCommand does not clear it, so it must be reset before the
  // offset command can be seen to end with 0.
  ErrorCode = 0;
  // The offset command ends silently after the same message.
  RunCommand(true, {}, false, "key Enter\n");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(Read(BuildLayerFileName(16)).empty());
}

}  // namespace

}  // namespace contour_offset_command_test
