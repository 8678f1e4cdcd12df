// The relief guide's drawing: the drawing's presence and the menu's row
// states, centring, placing, moving, scaling and distorting it, the refusals
// of each command (no relief, no drawing, no paths, an unusable tool), the
// projection onto a dome relief checked with numpy (check_guide_drawing.py),
// the views and the export, and the menu's drop question and rows.
#include "relief_test_support.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "paths/direct_milling.h"
#include "platform/files.h"
#include "projection/relief_projection.h"
#include "relief/core/current_relief.h"
#include "relief/core/projection_door.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_guide_drawing.h"
#include "support/arc_sampler_settings.h"
#include "support/contour_checker.h"
#include "support/kept_globals.h"
#include "tests/ui/ui_screen.h"
#include "ui/help_texts.h"
#include "ui/popup_list.h"
#include "view/extents.h"
#include "view/view_hooks.h"
#include "support/record_bytes.h"

namespace relief_guide_drawing_test {

namespace {

using TRecs = std::vector<TVectorRecord>;

// The dome relief: 81 x 81 cells at 0.5 x 0.25 mm from (0, 0), so x runs
// 0..40 and y 0..20 with the centre at (20, 10); heights up to 4 mm.
constexpr int kRows = 81, kCols = 81;
// Millimetres per unit of height, so the 400 units at the top of the dome are 4 mm.
constexpr float kZUnit = 0.01f;

// Builds the file bytes of a dome with its top at row 40, column 40. The height falls with the
// squares of the distances: at column 52, x 26, dx is 0.3 and the cell gets 400 * 0.91 = 364
// units, 3.64 mm. The shape is the same on both sides of row 40, so the row order of the file does
// not matter.
std::string DomeRelief() {
  std::vector<int16_t> cells(size_t(kRows * kCols));
  int16_t high = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const double dx = (c - 40) / 40.0, dy = (r - 40) / 40.0;
      // Outside the ellipse the formula turns negative; those cells become flat ground at height
      // 0.
      const double h = 400 * std::max(0.0, 1 - dx * dx - dy * dy);
      cells[size_t(r * kCols + c)] = int16_t(std::lround(h));
      high = std::max(high, cells[size_t(r * kCols + c)]);
    }
  }
  // The highest cell is gathered in the loop because the header has to state the range of the
  // cells.
  return relieftest::Bytes(relieftest::Header16(kRows, kCols, kZUnit, 0, high, 0, 0), cells);
}

std::string RecordBytes(const TRecs& recs) {
  return torvtest::RecordFileBytes(recs);
}

// Turns file bytes into records for comparison. Bytes beyond the last whole record are dropped,
// and an empty or missing file that reads as "" gives an empty list. Copying avoids reading
// records straight out of a character buffer.
TRecs ParseRecords(const std::string& bytes) {
  TRecs recs(bytes.size() / sizeof(TVectorRecord));
  if (!recs.empty()) std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TVectorRecord));
  return recs;
}

// A 12 x 6 rectangle with its lower left corner at the origin.
TRecs Rectangle() {
  // Five records, because the last point repeats the first to close the outline. Tests that
  // shorten the list rely on that number.
  return {{kRecContourStart, 0, 0, 0},
          {kRecLinePoint, 12, 0, 0},
          {kRecLinePoint, 12, 6, 0},
          {kRecLinePoint, 0, 6, 0},
          {kRecLinePoint, 0, 0, 0}};
}

// A path layer file: the tool header of 12 records and two points.
TRecs SomePaths() {
  // The header records alone count as no paths, so the contour start and the point after them are
  // what makes this layer count. Tests compare the size afterwards to see whether a command left
  // the layer alone.
  TRecs recs(12, TVectorRecord{kRecPathFactor, 1, 0, 0});
  recs.push_back({kRecContourStart, 1, 1, 0});
  recs.push_back({kRec3DPoint, 2, 1, 0.5f});
  return recs;
}

// Appends two points to a path file (a draping cut short).
void AppendRecordsHook(const std::string& target) {
  // TVectorArray wants a pointer to non-const records, hence the cast. The points live on the
  // stack, so the array is good for this call only.
  const TVectorRecord points[2] = {{kRecContourStart, 14, 7, 0}, {kRec3DPoint, 15, 7, 1}};
  TVectorArray part{const_cast<TVectorRecord*>(points), 2, 2};
  AppendVectorBufferToFile(target, part);
}

// The hooks set in SetUp capture nothing and leave what they saw in these variables. SetUp empties
// them, otherwise the calls of one test would be counted in the next.
std::vector<uint8_t> ObliqueFlags;
std::vector<std::string> ExportedFiles;
int32_t ExportedRecords = 0;

// Fixture with the dome as the current relief and hooks in place of the view and the export menu,
// so a test can see that they were called without opening them. The projection is the real one
// unless a test swaps it. Commands are driven by scripted keys queued before the call, and results
// are read back from the files in the test folder.
class GuideDrawing : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    // This has to come before the assignments below, since it must take the values from before the
    // test and not the test's own hooks.
    kept_.Keep(ReliefProjectionDoor.projectPathsOntoRelief, ShowObliqueViewHook, ShowExportMenuHook,
               GuideProjectionTool, ReliefZeroFlag);
    // The projection is reached through this entry, so it has to be set for the commands to drape
    // anything.
    ReliefProjectionDoor.projectPathsOntoRelief = ProjectPathsOntoRelief;
    ShowObliqueViewHook = [](uint8_t flags) { ObliqueFlags.push_back(flags); };
    // The exporters use "VekAR2.TMP" as their scratch (arc fitting).
    ShowExportMenuHook = [](const std::string& name) {
      ExportedFiles.push_back(name);
      // Counted at the moment of the call, while the collected file still holds what the export
      // was given.
      ExportedRecords = CountVectorRecordsQuiet(name);
      // Emptying the drawing here stands for that scratch use. A command that did not put the
      // drawing aside first would lose it.
      CreateEmptyFile(kGuideDrawingName);
    };
    ObliqueFlags.clear();
    ExportedFiles.clear();
    ExportedRecords = 0;
    ReliefZeroFlag = 0;
    // Each test starts with a usable relief; those that need none overwrite it with an empty file.
    Put(CurrentReliefName, DomeRelief());
  }
  void PutRecords(const std::string& name, const TRecs& recs) const { Put(name, RecordBytes(recs)); }
  TRecs Drawing() const { return ParseRecords(Get(kGuideDrawingName)); }
  // Path layer file n by its bare name in the folder.
  static std::string Layer(int n) { return "PLayer" + std::to_string(n) + ".TMP"; }
  // The boxes that showed message n.
  int Boxes(int16_t n) const {
    // The transcript grows over the whole test, so a test that provokes the same message
    // repeatedly compares the count before and after. A box counts once, however often the text
    // occurs in it.
    const std::string text = uitest::TranscriptMessage(n);
    int count = 0;
    for (const std::string& box : uitest::TranscriptBoxes(Transcript())) count += box.find(text) != std::string::npos;
    return count;
  }
  static TToolRecord BallTool(float plunge, float clearance) {
    TToolRecord tool{};
    // The defaults come first, as they would otherwise overwrite the values set below.
    SetToolRecordDefaults(tool, 3);
    tool.ballRadius = 0.5f;
    tool.tipRadius = 0.5f;
    tool.plungeDepth = plunge;
    tool.clearanceHeight = clearance;
    // With a change station given, a missing one cannot be the cause when a tool is refused.
    tool.changeStation = 1;
    return tool;
  }

  torvtest::TKeptGlobals kept_;
};

// Types must match exactly, coordinates to 0.0001. The size is asserted first so that the loop
// cannot read past the shorter list; this ends only the helper, and the calling test goes on.
void ExpectRecordsNear(const TRecs& got, const TRecs& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].type, want[i].type) << what << " record " << i;
    EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << what << " record " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << what << " record " << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-4) << what << " record " << i;
  }
}

// --- presence and row states ------------------------------------------------------------------------

TEST_F(GuideDrawing, ADrawingOfTwoRecordsOrLessCountsAsAbsent) {
  // A record takes 13 bytes, so 26 bytes are two records and 39 bytes, three records, are the
  // first that count. -1 stands for no file at all.
  struct TCase {
    int bytes;
    bool present;
  };
  const TCase cases[] = {{-1, false}, {0, false}, {13, false}, {26, false}, {39, true}, {65, true}};
  for (const TCase& c : cases) {
    // The content is all zero bytes, so the answer can only come from the size of the file.
    if (c.bytes < 0) std::filesystem::remove(dir_ / kGuideDrawingName);
    else Put(kGuideDrawingName, std::string(size_t(c.bytes), '\0'));
    EXPECT_EQ(GuideDrawingPresent(), c.present) << c.bytes << " bytes";
  }
}

TEST_F(GuideDrawing, RowStatesFollowTheDrawingAndThePaths) {
  // States that differ by 2 belong together: 17 turns into 19 and 33 into 35 when a row lacks what
  // it needs. Row 1 is the same in every case, rows 2 to 7 follow the drawing, and rows 8 to 10
  // follow the paths alone, as the last case without a drawing shows.
  struct TCase {
    int drawingRecords;
    bool paths;
    uint8_t states[kGuideMenuRows];
  };
  const TCase cases[] = {
      {0, false, {17, 19, 19, 19, 19, 19, 35, 35, 35, 35}},
      {2, false, {17, 19, 19, 19, 19, 19, 35, 35, 35, 35}},
      {5, false, {17, 17, 17, 17, 17, 17, 33, 35, 35, 35}},
      {5, true, {17, 17, 17, 17, 17, 17, 33, 33, 33, 33}},
      {0, true, {17, 19, 19, 19, 19, 19, 35, 33, 33, 33}},
  };
  for (const TCase& c : cases) {
    TRecs drawing = Rectangle();
    // Cuts the five records to 0 or 2. A number above five would append blank records instead.
    drawing.resize(size_t(c.drawingRecords));
    PutRecords(kGuideDrawingName, drawing);
    // A path layer of its header alone holds no paths.
    PutRecords(Layer(3), c.paths ? SomePaths() : TRecs(12, TVectorRecord{kRecPathFactor, 1, 0, 0}));
    // Not initialised on purpose of the check: the call has to fill all kGuideMenuRows entries.
    uint8_t states[kGuideMenuRows];
    GuideDrawingRowStates(states);
    for (int i = 0; i < kGuideMenuRows; ++i)
      EXPECT_EQ(states[i], c.states[i]) << c.drawingRecords << " records, paths " << c.paths << ", row " << i + 1;
  }
}

// --- refusals -------------------------------------------------------------------------------------------

TEST_F(GuideDrawing, CommandsNeedAReliefADrawingAndForViewsAndExportPaths) {
  // Each setup takes away one thing and leaves those before it in place. With kNoDrawing the paths
  // are missing as well, and the fitted view still answers with 3761, so the drawing is asked for
  // before the paths.
  enum TSetup { kNoRelief, kNoDrawing, kNoPaths };
  struct TCase {
    TSetup setup;
    uint16_t code;
    int16_t message;
  };
  const TCase cases[] = {
      {kNoRelief, kGuideCentre, 3178},     {kNoRelief, kGuideScale, 3178},      {kNoRelief, kGuideDrawingMenuCode, 3178},
      {kNoRelief, kGuideProject, 3178},    {kNoDrawing, kGuideCentre, 3761},    {kNoDrawing, kGuidePlaceOrigin, 3761},
      {kNoDrawing, kGuideMove, 3761},      {kNoDrawing, kGuideScale, 3761},     {kNoDrawing, kGuideDistort, 3761},
      {kNoDrawing, kGuideProject, 3761},   {kNoDrawing, kGuideViewFitted, 3761}, {kNoPaths, kGuideViewFitted, 3762},
      {kNoPaths, kGuideViewZoomed, 3762},  {kNoPaths, kGuideExport, 3762},
  };
  for (const TCase& c : cases) {
    // An empty file serves as no relief, and two records serve as no drawing.
    Put(CurrentReliefName, c.setup == kNoRelief ? std::string() : DomeRelief());
    PutRecords(kGuideDrawingName, c.setup == kNoDrawing ? TRecs(2, TVectorRecord{kRecLinePoint, 1, 1, 0}) : Rectangle());
    // Layer 0 is removed so that its presence after the command would show that something was
    // projected in spite of the refusal.
    std::filesystem::remove(dir_ / Layer(0));
    const std::string drawing = Get(kGuideDrawingName);
    const int before = Boxes(c.message);
    // The Enter closes the message box and must be queued before the command opens it.
    Script("key Enter\n");
    RunGuideDrawingCommand(c.code);
    EXPECT_EQ(Boxes(c.message), before + 1) << "code " << c.code << "\n" << Transcript();
    // A refused command must leave the drawing as it was, byte for byte.
    EXPECT_EQ(Get(kGuideDrawingName), drawing) << "code " << c.code;
    EXPECT_FALSE(Exists(Layer(0))) << "code " << c.code;
  }
  EXPECT_TRUE(ObliqueFlags.empty());
  EXPECT_TRUE(ExportedFiles.empty());
}

// --- centring ---------------------------------------------------------------------------------------------

TEST_F(GuideDrawing, CentringPutsTheDrawingsBoxCentreOnTheReliefs) {
  PutRecords(kGuideDrawingName, Rectangle());
  PutRecords(Layer(0), SomePaths());
  PutRecords(Layer(5), SomePaths());
  // The rectangle's centre (6, 3) has to reach the dome's centre (20, 10), a shift of 14 in x and
  // 7 in y.
  RunGuideDrawingCommand(kGuideCentre);
  TExtentsPair e{};
  GetContourFileExtent(kGuideDrawingName, e);
  TVectorRecord low{}, high{};
  // The relief's box is asked from the program instead of written down here, so the test compares
  // the two ways of measuring.
  GetCurrentReliefBox(low, high, false);
  EXPECT_NEAR((e.minCorner.x + e.maxCorner.x) / 2, (low.x + high.x) / 2, 0.001);
  EXPECT_NEAR((e.minCorner.y + e.maxCorner.y) / 2, (low.y + high.y) / 2, 0.001);
  EXPECT_NEAR(e.maxCorner.x - e.minCorner.x, 12, 1e-4) << "moved, not resized";
  EXPECT_EQ(Get(Layer(0)), "") << "the paths of the old place go";
  EXPECT_EQ(Get(Layer(5)), "");

  // Centred already: nothing is written and the new paths stay.
  const std::string centred = Get(kGuideDrawingName);
  PutRecords(Layer(0), SomePaths());
  // The second call finds no distance left to move. The paths still fit the drawing in that case,
  // so emptying them would throw away good work.
  RunGuideDrawingCommand(kGuideCentre);
  EXPECT_EQ(Get(kGuideDrawingName), centred);
  EXPECT_EQ(ParseRecords(Get(Layer(0))).size(), SomePaths().size());
}

// --- the forms -----------------------------------------------------------------------------------------

TEST_F(GuideDrawing, ScalingByFiftyPercentHalvesPointsArcsAndDepths) {
  // One record of each kind that scaling has to tell apart. In the arc record x is the radius
  // while y and z are angles, so only x may change; in the other records all three values are
  // lengths.
  const TRecs drawing = {{kRecContourStart, 2, 4, 0}, {kRec3DPoint, 10, 4, -2}, {kRecArc, 3, 0.5f, 1.5f},
                         {kRecAltContourStart, 6, 8, 1}, {kRecLinePoint, 6, 2, 0}};
  PutRecords(kGuideDrawingName, drawing);
  PutRecords(Layer(0), SomePaths());
  // The cancelled run comes first, while the drawing still has its original size to compare with.
  Script("key Esc\n");
  RunGuideDrawingCommand(kGuideScale);
  EXPECT_EQ(Drawing().size(), drawing.size());
  ExpectRecordsNear(Drawing(), drawing, "cancelled");
  EXPECT_EQ(ParseRecords(Get(Layer(0))).size(), SomePaths().size()) << "a cancelled form changes nothing";

  Script("text 50\nkey Enter\n");
  RunGuideDrawingCommand(kGuideScale);
  // Points move towards the origin, not towards the drawing's centre: (2, 4) becomes (1, 2). The
  // depth -2 becomes -1, and the arc's radius goes from 3 to 1.5 with its angles 0.5 and 1.5 kept.
  const TRecs half = {{kRecContourStart, 1, 2, 0}, {kRec3DPoint, 5, 2, -1}, {kRecArc, 1.5f, 0.5f, 1.5f},
                      {kRecAltContourStart, 3, 4, 0.5f}, {kRecLinePoint, 3, 1, 0}};
  ExpectRecordsNear(Drawing(), half, "50 %");
  EXPECT_EQ(Get(Layer(0)), "");
}

TEST_F(GuideDrawing, MovingByTypedValues) {
  PutRecords(kGuideDrawingName, Rectangle());
  PutRecords(Layer(0), SomePaths());
  // The form has two fields, each typed and confirmed in turn, x before y.
  Script("text 5\nkey Enter\ntext 5\nkey Enter\n");
  RunGuideDrawingCommand(kGuideMove);
  TRecs moved = Rectangle();
  for (TVectorRecord& r : moved) {
    r.x = r.x + 5;
    r.y = r.y + 5;
  }
  ExpectRecordsNear(Drawing(), moved, "moved 5 5");
  EXPECT_EQ(Get(Layer(0)), "");

  // Below 0.001 mm in both axes nothing moves and the paths stay.
  PutRecords(Layer(0), SomePaths());
  // 0.0004 mm is under the limit and the other axis is 0, so the command counts as no change.
  Script("text 0.0004\nkey Enter\ntext 0\nkey Enter\n");
  RunGuideDrawingCommand(kGuideMove);
  ExpectRecordsNear(Drawing(), moved, "a tiny move");
  EXPECT_EQ(ParseRecords(Get(Layer(0))).size(), SomePaths().size());
}

TEST_F(GuideDrawing, DistortFactorsAreHeldBetweenAThousandthAndAThousand) {
  PutRecords(kGuideDrawingName, Rectangle());
  // The typed 0 is raised to 0.001 and the 5000 lowered to 1000. The rectangle thus becomes 0.012
  // wide and 6000 high; a factor of 0 would have folded it into a line that no later factor could
  // open again.
  Script("text 0\nkey Enter\ntext 5000\nkey Enter\n");
  RunGuideDrawingCommand(kGuideDistort);
  TRecs want = Rectangle();
  for (TVectorRecord& r : want) {
    r.x = r.x * 0.001f;
    r.y = r.y * 1000;
  }
  ExpectRecordsNear(Drawing(), want, "factors 0 and 5000");

  struct TCase {
    float typed, taken;
  };
  // Zero and negative values go to the lower limit, too large ones to the upper. A value that is
  // no finite number cannot be held at either end in a useful way and becomes 1, which changes
  // nothing.
  const TCase cases[] = {{0, 0.001f},    {-3, 0.001f}, {0.0005f, 0.001f}, {0.5f, 0.5f},
                         {1000, 1000},   {1e6f, 1000}, {NAN, 1},           {INFINITY, 1}};
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(LimitGuideFactor(c.typed), c.taken) << c.typed;
}

TEST_F(GuideDrawing, ThePathFileHeadKeepsItsCountsWhenScaled) {
  TRecs recs = {{kRecMinCorner, 2, 2, 0}, {kRecMaxCorner, 8, 6, 3}};
  // In a path file the z of the first corner holds an integer in the place of a float. Scaling it
  // as a float would change its bits, so 17 has to come back exactly.
  SetRecordZInt(recs[0], 17);
  recs.push_back({kRecContourStart, 2, 2, 0});
  recs.push_back({kRec3DPoint, 8, 6, 3});
  // The last argument says that the records are a path file. The z of both head records is then
  // left alone, while their x and y and all values of the points after them are doubled.
  ScaleGuideRecords(recs.data(), int32_t(recs.size()), 2, true);
  EXPECT_EQ(GetRecordZInt(recs[0]), 17);
  EXPECT_FLOAT_EQ(recs[1].z, 3);
  EXPECT_FLOAT_EQ(recs[1].x, 16);
  EXPECT_FLOAT_EQ(recs[3].z, 6);
  // A drawing's extent head scales with it.
  ScaleGuideRecords(recs.data(), int32_t(recs.size()), 0.5, false);
  // Without the flag the same z is a height: 3 times 0.5 gives 1.5.
  EXPECT_FLOAT_EQ(recs[1].z, 1.5f);
}

// --- placing the origin -------------------------------------------------------------------------------

TEST_F(GuideDrawing, PlacingTheOriginTakesTypedNumbersAndEscKeepsTheDrawing) {
  PutRecords(kGuideDrawingName, Rectangle());
  PutRecords(Layer(0), SomePaths());
  Script("key Esc\n");
  RunGuideDrawingCommand(kGuidePlaceOrigin);
  ExpectRecordsNear(Drawing(), Rectangle(), "Esc");
  EXPECT_EQ(ParseRecords(Get(Layer(0))).size(), SomePaths().size());

  // Both numbers are typed on one line here, unlike the two fields of the move form. The drawing's
  // origin goes to (10, 3), so every point shifts by that amount.
  Script("text 10 3\nkey Enter\n");
  RunGuideDrawingCommand(kGuidePlaceOrigin);
  TRecs want = Rectangle();
  for (TVectorRecord& r : want) {
    r.x = r.x + 10;
    r.y = r.y + 3;
  }
  ExpectRecordsNear(Drawing(), want, "placed at 10 3");
  EXPECT_EQ(Get(Layer(0)), "");
}

// --- the projection -------------------------------------------------------------------------------------

TEST_F(GuideDrawing, AToolWithoutPlungeDepthOrWithANegativeClearanceIsRefused) {
  struct TCase {
    float plunge, clearance;
  };
  // A plunge depth of zero is refused like a negative one; for the clearance only a value below
  // zero is tried.
  for (const TCase& c : {TCase{0, 1}, TCase{-1, 1}, TCase{0.5f, -0.5f}}) {
    PutRecords(kGuideDrawingName, Rectangle());
    PutRecords(Layer(0), SomePaths());
    GuideProjectionTool = BallTool(c.plunge, c.clearance);
    // The refusal says the tool is unusable, not that a change station is missing.
    const int before = Boxes(4960), stationBefore = Boxes(508);
    // F1 accepts the offered tool, then Enter closes the refusal.
    Script("key F1\nkey Enter\n");
    RunGuideDrawingCommand(kGuideProject);
    EXPECT_EQ(Boxes(4960), before + 1) << c.plunge << " " << c.clearance << "\n" << Transcript();
    EXPECT_EQ(Boxes(508), stationBefore) << Transcript();
    // The layer written above is gone although nothing replaced it: old paths do not survive a
    // projection that is refused because of its tool.
    EXPECT_FALSE(GuidePathsPresent()) << "nothing projected, the old paths gone";
  }
}

TEST_F(GuideDrawing, TheProjectionDrapesTheDrawingOverTheRelief) {
  PutRecords(kGuideDrawingName, Rectangle());
  RunGuideDrawingCommand(kGuideCentre);  // 14..26 x 7..13
  // Two layers left from an earlier projection. The new one writes layer 0 only, and leftovers
  // would be taken for part of it by the views and the export.
  PutRecords(Layer(1), SomePaths());
  PutRecords(Layer(13), SomePaths());
  GuideProjectionTool = BallTool(0.5f, 2);
  Script("key F1\n");
  RunGuideDrawingCommand(kGuideProject);
  ASSERT_TRUE(Exists(Layer(0))) << Transcript();
  EXPECT_FALSE(Exists(Layer(1))) << "path layers 1 and up are deleted";
  EXPECT_EQ(Get(Layer(13)), "");
  const TRecs paths = ParseRecords(Get(Layer(0)));
  ASSERT_GT(paths.size(), 20u);
  // Record 9 of the header carries the kind of path, by which the layer can be known as one from
  // this command.
  EXPECT_FLOAT_EQ(paths[9].x, kGuidePathKind);
  const std::string script = (std::filesystem::path(TORV_SOURCE_DIR) / "tests/program/check_guide_drawing.py").string();
  // The script gets the relief, the path layer, the expected values and the corners of the centred
  // rectangle, and answers with its exit code. It works from the two files, independently of the
  // program's own projection code.
  const torvtest::TContourCheck run =
      torvtest::RunPythonScript(script, {"check", (dir_ / CurrentReliefName).string(), (dir_ / Layer(0)).string(),
                                         "0.5", "0.5", "14", "7", "26", "13"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The check finds depths off by 0.1 mm and a rectangle 0.01 mm away.
  for (const std::vector<std::string>& wrong : {std::vector<std::string>{"0.6", "0.5", "14", "7", "26", "13"},
                                                std::vector<std::string>{"0.5", "0.5", "14.01", "7", "26", "13"}}) {
    std::vector<std::string> args = {"check", (dir_ / CurrentReliefName).string(), (dir_ / Layer(0)).string()};
    args.insert(args.end(), wrong.begin(), wrong.end());
    // Each set differs from the right one in a single value and has to fail. Without this a script
    // that accepts everything would look like a good result.
    EXPECT_NE(torvtest::RunPythonScript(script, args).exitCode, 0) << wrong[0] << " " << wrong[2];
  }

  // The views and the export now find the paths.
  RunGuideDrawingCommand(kGuideViewFitted);
  RunGuideDrawingCommand(kGuideViewZoomed);
  // The two views use the same hook and differ only in the flags, 2 for the fitted and 3 for the
  // zoomed one.
  EXPECT_EQ(ObliqueFlags, (std::vector<uint8_t>{2, 3}));
  // Remembered before the export, because the hook empties the drawing file as the real exporters
  // may do.
  const std::string drawing = Get(kGuideDrawingName);
  RunGuideDrawingCommand(kGuideExport);
  EXPECT_EQ(Get(kGuideDrawingName), drawing) << "the drawing outlives the export's scratch use";
  // The copy put aside during the export must be gone again once the drawing is back.
  EXPECT_FALSE(Exists(kGuideDrawingKeptName));
  EXPECT_TRUE(GuidePathsPresent());
  ASSERT_EQ(ExportedFiles.size(), 1u);
  EXPECT_EQ(ExportedFiles[0], "VekAR1.TMP");
  // The export gets one collected file instead of the single layers, so it holds at least the
  // records of layer 0.
  EXPECT_GE(ExportedRecords, int32_t(paths.size())) << "the collected path layers";
}

// An arc of the drawing is draped along its shape: a half circle of radius
// 6 about the dome's centre from (26, 10) to (14, 10), closed by a line back.
// The path holds no arc record; its points lie on the half circle (through
// y 16 or y 4) or on the closing line, and the top of the arc sits as much
// lower than its start as the dome is there (3.64 against 2.56 mm).
TEST_F(GuideDrawing, AnArcOfTheDrawingIsDrapedAlongItsShape) {
  // How many points an arc turns into depends on the sampling, so the settings are fixed here
  // instead of being taken as they happen to stand.
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = float(M_PI);
  // The arc record names no centre. It follows from the point before it: at angle 0 with radius 6,
  // (26, 10) lies to the right of the centre (20, 10), and angle pi leads to (14, 10).
  PutRecords(kGuideDrawingName, {{kRecContourStart, 26, 10, 0}, {kRecArc, 6, 0, pi}, {kRecLinePoint, 26, 10, 0}});
  GuideProjectionTool = BallTool(0.5f, 2);
  Script("key F1\n");
  RunGuideDrawingCommand(kGuideProject);
  const TRecs paths = ParseRecords(Get(Layer(0)));
  ASSERT_GT(paths.size(), 12u) << Transcript();
  int onArc = 0, onLine = 0;
  float startZ = 0, topZ = 0, top = 0;
  // The first 12 records are the tool header, whose values are no positions.
  for (size_t i = 12; i < paths.size(); ++i) {
    const TVectorRecord& r = paths[i];
    EXPECT_FALSE(r.type >= kRecArc && r.type <= kRecArcCentre) << "a curve record in the path: " << i;
    if (r.type != kRec3DPoint) continue;
    const double off = std::fabs(r.y - 10.0);
    // Points at a distance of 6 from the centre, give or take 0.05, belong to the arc. Its two
    // ends lie on the closing line as well but are counted here.
    if (std::fabs(std::hypot(r.x - 20.0, r.y - 10.0) - 6) < 0.05) {
      ++onArc;
      // Only the very first arc point gives the start height; the path comes back to (26, 10) at
      // its end.
      if (r.x == 26 && r.y == 10 && onArc == 1) startZ = r.z;
      // Keeps the height of the point farthest from the chord, which is the top of the arc on
      // either side of y 10.
      if (off > top) top = float(off), topZ = r.z;
    } else {
      EXPECT_LT(off, 1e-3) << "off the arc and off the closing line: " << i << " " << r.x << " " << r.y;
      EXPECT_TRUE(r.x >= 14 - 1e-3 && r.x <= 26 + 1e-3) << i;
      ++onLine;
    }
  }
  EXPECT_GT(onArc, 8);
  EXPECT_GT(top, 5.95f) << "the arc reaches 6 mm from its chord";
  EXPECT_GT(onLine, 0);
  // Both heights contain the same plunge depth, so it drops out of the difference: 3.64 - 2.56 =
  // 1.08 mm. The tolerance covers the ball's shape on the slope and a sampled top that is not
  // exactly at 6 mm.
  EXPECT_NEAR(std::fabs(startZ - topZ), 1.08f, 0.1f);
}

TEST_F(GuideDrawing, AProjectionStoppedByEscLeavesNoPaths) {
  PutRecords(kGuideDrawingName, Rectangle());
  GuideProjectionTool = BallTool(0.5f, 2);
  // The draping writes a part, then Esc stops it.
  ReliefProjectionDoor.projectPathsOntoRelief = [](TProjectionParams&, const std::string&, const std::string& target,
                                                   bool& stopped, float) {
    // The two records make the target look like a finished layer, so the command has to go by the
    // stopped flag and discard them.
    AppendRecordsHook(target);
    stopped = true;
  };
  Script("key F1\n");
  RunGuideDrawingCommand(kGuideProject);
  EXPECT_EQ(Get(Layer(0)), "");
  EXPECT_FALSE(GuidePathsPresent());
}

TEST_F(GuideDrawing, APathFileDrawingBringsItsToolAndTheFreshToolCommandStartsFromTheDefault) {
  // Command 8728 forgets the tool of the last projection; Esc in the tool
  // choice projects nothing.
  PutRecords(kGuideDrawingName, Rectangle());
  // A tool that differs from the default, otherwise the comparison below would hold even if the
  // command reset nothing.
  GuideProjectionTool = BallTool(0.5f, 2);
  Script("key Esc\n");
  RunGuideDrawingCommand(kGuideProjectFreshTool);
  TToolRecord fresh{};
  SetToolRecordDefaults(fresh, 0);
  // Compares the whole record and not just the values BallTool changes, so a field left over from
  // the last tool is noticed too.
  EXPECT_EQ(std::memcmp(&GuideProjectionTool, &fresh, sizeof fresh), 0);
  EXPECT_FALSE(GuidePathsPresent());

  // A drawing that is a path file: its first tool is the one offered.
  TToolPathHeader header;
  const TToolRecord ball = BallTool(0.75f, 1);
  BuildToolHeaderBlock(0, ball, header, 10);
  // The 12 header records have to stand in front of the points; they are what marks the file as a
  // tool path and carry its tool.
  TRecs path(header.records, header.records + 12);
  // Shifted by 14 and 7, the rectangle lies around the dome's centre without a centring command.
  for (const TVectorRecord& r : Rectangle()) path.push_back({r.type, r.x + 14, r.y + 7, 0});
  PutRecords(kGuideDrawingName, path);
  ASSERT_TRUE(IsToolPathFile(kGuideDrawingName));
  Script("key F1\n");
  RunGuideDrawingCommand(kGuideProject);
  // F1 takes the offered tool unchanged. The tool was at its default before, so 0.75 can only have
  // come from the drawing file.
  EXPECT_FLOAT_EQ(GuideProjectionTool.plungeDepth, 0.75f);
  const TRecs paths = ParseRecords(Get(Layer(0)));
  ASSERT_GT(paths.size(), 24u) << Transcript();
  EXPECT_FLOAT_EQ(paths[10].y, 0.75f) << "the header carries the file's tool";
}

// --- the menu ----------------------------------------------------------------------------------------------

std::string ClickMenuRow(int row) {
  // Builds the same list as the menu and asks for its layout, so the click follows the menu if its
  // place on the screen changes. Rows count from 1.
  TPopupList list;
  BuildGuideDrawingMenuList(list);
  const TPopupLayout layout = LayOutPopupList(list, 21, 2);
  // Rows are 21 pixels high and begin 28 below the top edge; 10 more leads to the middle. Row 2 is
  // therefore hit at top + 59.
  const int x = layout.left + 30, y = layout.top + 28 + (row - 1) * 21 + 10;
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nclick " + at + " left\n";
}

TEST_F(GuideDrawing, TheMenuAsksToDropAnOldDrawingAndRunsItsRows) {
  // No: the drawing and its paths stay; the menu is left with Esc.
  PutRecords(kGuideDrawingName, Rectangle());
  PutRecords(Layer(0), SomePaths());
  // The n answers the question about the old drawing, which comes before the menu; the Esc then
  // belongs to the menu itself.
  Script("key n\nkey Esc\n");
  RunGuideDrawingMenu();
  EXPECT_EQ(Boxes(kMsgGuideDropQuestion1), 1) << Transcript();
  ExpectRecordsNear(Drawing(), Rectangle(), "kept");
  EXPECT_EQ(ParseRecords(Get(Layer(0))).size(), SomePaths().size());

  // No again, then row 2 centres the drawing (and empties the paths).
  Script("key n\n" + ClickMenuRow(2) + "key Esc\n");
  RunGuideDrawingMenu();
  TExtentsPair e{};
  GetContourFileExtent(kGuideDrawingName, e);
  // 20 and 10 are the dome's centre, so the click did reach the centring row.
  EXPECT_NEAR((e.minCorner.x + e.maxCorner.x) / 2, 20, 0.001) << Transcript();
  EXPECT_NEAR((e.minCorner.y + e.maxCorner.y) / 2, 10, 0.001);
  EXPECT_EQ(Get(Layer(0)), "");

  // Yes: the drawing and the paths are emptied.
  PutRecords(Layer(0), SomePaths());
  Script("key y\nkey Esc\n");
  RunGuideDrawingMenu();
  EXPECT_EQ(Get(kGuideDrawingName), "");
  EXPECT_EQ(Get(Layer(0)), "");

  // Without a drawing no question; the paths go.
  PutRecords(Layer(0), SomePaths());
  // The count is taken first because the boxes of the earlier runs are still in the transcript.
  const int asked = Boxes(kMsgGuideDropQuestion1);
  Script("key Esc\n");
  RunGuideDrawingMenu();
  EXPECT_EQ(Boxes(kMsgGuideDropQuestion1), asked);
  EXPECT_EQ(Get(Layer(0)), "");
}

// F9 in the menu, then a row: the row's own help topic, not that of another
// unit's command with the same code (8757, 8759, 8765 and 8766 are a cone's
// preview and projection too), and not the command itself. The topic is
// shown in the editor, which writes it to "HILFTHEM.TXT" (title first, then
// the red line).
TEST_F(GuideDrawing, FNineThenARowShowsThatRowsOwnTopic) {
  // The help texts are copied from the build folder, since the test runs in a folder of its own.
  Put("TORVHILF.TXT", torvtest::ReadHostFile(std::filesystem::path(TORV_BINARY_DIR) / "TORVHILF.TXT"));
  const std::string keptProgram = ProgramFolderName;
  ProgramFolderName = plat::ProgramFolder();
  uint8_t block0[104] = {};
  GetParamBlock(0, block0, sizeof block0);
  // The parameter block and ProgramFolderName are not among the values SetUp hands to kept_, so
  // this test remembers them and puts them back at its end.
  const uint8_t keptFlags = block0[103];
  block0[103] |= 1;  // help in the editor
  PutParamBlock(0, block0, sizeof block0);
  // The title of row 1 is written as two literals because a hex escape takes in every hex digit
  // that follows: without the break the two letters f would become part of \x94.
  const struct {
    int row;
    const char* title;  // DOS code page
  } cases[] = {
      {1, "Zeichnung \x94" "ffnen"}, {2, "Zentrieren"},  {3, "Absolut"},        {4, "Verschieben"},
      {5, "Skalieren"},               {6, "Verzerren"},   {7, "Projizieren"},    {8, "Schr\x84gansicht"},
      {9, "Schr\x84g gezoomt"},       {10, "Bahnen export."},
  };
  std::set<std::string> texts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PutRecords(kGuideDrawingName, Rectangle());
    PutRecords(Layer(0), SomePaths());
    // Emptied in each round, so a topic that was not shown cannot be mistaken for the one of the
    // row before.
    Put("HILFTHEM.TXT", "");
    // In order: keep the old drawing, switch to help, choose the row, leave the help text, leave
    // the menu.
    Script("key n\nkey F9\n" + ClickMenuRow(c.row) + "key Esc\nkey Esc\n");
    RunGuideDrawingMenu();
    const std::string shown = Get("HILFTHEM.TXT");
    // Searching backwards from position 0 finds the title only at the very start of the text.
    EXPECT_EQ(shown.rfind(std::string(c.title) + "\r\n", 0), 0u) << shown;
    std::string head;
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadHelpTopic(GuideDrawingRowHelpTopic(c.row), head, lines));
    ASSERT_FALSE(lines.empty());
    // The first character of the line is left out of the search, as the shown text does not carry
    // it in the same form.
    EXPECT_NE(shown.find(lines[0].substr(1)), std::string::npos) << "the topic's red line\n" << shown;
    texts.insert(shown);
    ExpectRecordsNear(Drawing(), Rectangle(), "the command does not run");
    EXPECT_EQ(ParseRecords(Get(Layer(0))).size(), SomePaths().size());
    EXPECT_TRUE(ObliqueFlags.empty());
    EXPECT_TRUE(ExportedFiles.empty());
  }
  // A set keeps equal texts once, so two rows sharing a topic would make it smaller than the
  // table.
  EXPECT_EQ(texts.size(), std::size(cases)) << "every row has a text of its own";
  block0[103] = keptFlags;
  PutParamBlock(0, block0, sizeof block0);
  ProgramFolderName = keptProgram;
}

TEST_F(GuideDrawing, OpeningCopiesAVectorFileAsTheDrawing) {
  PutRecords("RECHTECK.LG1", Rectangle());
  PutRecords(Layer(0), SomePaths());
  // The name is typed into the file choice. The file lies in the test folder and holds plain
  // vector records without a tool header.
  Script("text RECHTECK.LG1\nkey Enter\n");
  RunGuideDrawingCommand(kGuideOpen);
  ExpectRecordsNear(Drawing(), Rectangle(), "opened");
  EXPECT_EQ(Get(Layer(0)), "") << "a new drawing has no paths yet";
  // The block must be non-empty after a successful opening, so the next choice can begin in the
  // same folder.
  EXPECT_NE(ReadParamNameBlock(kGuideDrawingFolderBlock), "") << "the folder is kept";

  // Cancelled: the drawing stays.
  Script("key Esc\n");
  RunGuideDrawingCommand(kGuideOpen);
  ExpectRecordsNear(Drawing(), Rectangle(), "cancelled");
}

}  // namespace

}  // namespace relief_guide_drawing_test
