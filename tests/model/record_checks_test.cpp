// Record checks and the edit question.
#include "model/record_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "frame/whole_file_save.h"
#include "model/model_hooks.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/save_kill.h"
#include "support/store_test_support.h"

namespace record_checks_test {

namespace {
using namespace storetest;

class RecordChecksTest : public StoreTest {};

// Puts the record under test at index before, behind that many plain line points at 1,1, so a case
// can place it on either side of a scan limit: Padded(499, r) makes r the 500th record. The count
// must not be negative, since the cast to size_t would turn it into a huge length.
TRecs Padded(int before, TVectorRecord record) {
  TRecs r(static_cast<size_t>(before), Rec(kRecLinePoint, 1, 1));
  r.push_back(record);
  return r;
}

TEST_F(RecordChecksTest, ToolRecordScanLooksAtTheFirst500RecordsOnly) {
  // The scan answer is a sum: 1 for a 3D point or a 27, 2 for a tool record, 3 for both. It has no
  // 500-record limit and also counts 152, so the two checks part on purpose: a tool record at
  // index 600 gives false but 2, and one at index 499 is the last that gives true. In the joined
  // case the tool record lies at index 706, which the scan still adds to the 3D point's 1.
  const struct { TRecs records; bool tools; int scan; } cases[] = {
      {Padded(3, Rec(kRecToolFeed, 0, 0)), true, 2},
      {Padded(3, Rec(kRecToolName1, 0, 0)), false, 2},  // 152 is not one of the looked-for types
      {Padded(499, Rec(kRecTool8, 0, 0)), true, 2},
      {Padded(600, Rec(kRecToolFeed, 0, 0)), false, 2},
      {Padded(5, Rec(kRec3DPoint, 0, 0, 4)), false, 1},
      {Padded(5, Rec(kRecAltContourStart, 0, 0)), false, 1},
      {Join({Padded(5, Rec(kRec3DPoint, 0, 0)), Padded(700, Rec(kRecTool1, 0, 0))}), false, 3},
      {{}, false, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Put("T.TMP", cases[i].records);
    EXPECT_EQ(CheckFileHasToolRecords("T.TMP"), cases[i].tools) << i;
    EXPECT_EQ(ScanFileFor3DAndToolRecords("T.TMP"), cases[i].scan) << i;
  }
  // A file that is not there answers like the empty one in the table, with no separate error
  // value.
  EXPECT_FALSE(CheckFileHasToolRecords("MISSING.TMP"));
  EXPECT_EQ(ScanFileFor3DAndToolRecords("MISSING.TMP"), 0);
}

TEST_F(RecordChecksTest, ObjectNumbersAndAngleRecords) {
  // The object number is read from the z of a contour start. A start at -1005 counts and one at
  // exactly -1000 does not, so the limit itself lies outside the range.
  Put("T.TMP", Padded(10, Rec(kRecContourStart, 0, 0, -1005)));
  EXPECT_TRUE(CheckFileHasObjectNumbers("T.TMP"));
  Put("T.TMP", Padded(10, Rec(kRecContourStart, 0, 0, -1000)));
  EXPECT_FALSE(CheckFileHasObjectNumbers("T.TMP"));
  // This scan reaches further than the tool check: index 4999, the 5000th record, is still found,
  // and index 5000 is one too far.
  Put("T.TMP", Padded(4999, Rec(kRecAngles, 0, 0)));
  EXPECT_TRUE(CheckFileHasAngleRecords("T.TMP"));
  Put("T.TMP", Padded(5000, Rec(kRecAngles, 0, 0)));
  EXPECT_FALSE(CheckFileHasAngleRecords("T.TMP"));
}

TEST_F(RecordChecksTest, CheckedRecordKindFollowsTheSwitches) {
  // One file holds all three kinds, at indexes 2, 5 and 8, so that only the flags and the two
  // switches decide the answer.
  Put("T.TMP", Join({Padded(2, Rec(kRecPathFactor, 1, 0)), Padded(2, Rec(kRec3DPoint, 0, 0)),
                     Padded(2, Rec(kRecTool1, 0, 0))}));
  // The flags are bits and the answer is a single kind, never a sum: 11 is 8 + 2 + 1 and gives 8
  // with both switches on. Without the tool switch 8 and 1 both drop out, which leaves 2 for {0,
  // 1, 11}. Without the 3D switch 2 drops out, which leaves 1 for {1, 0, 3}. A kind whose bit is
  // not in the flags is not reported, so flags 0 give 0.
  const struct { uint8_t tools, points3d; int flags, kind; } cases[] = {
      {1, 1, 11, 8}, {1, 1, 3, 2}, {1, 0, 3, 1}, {0, 1, 11, 2}, {0, 0, 11, 0}, {1, 1, 1, 1}, {1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    CheckToolRecords = c.tools;
    Check3DPoints = c.points3d;
    EXPECT_EQ(FindCheckedRecordKind("T.TMP", c.flags), c.kind) << int(c.tools) << int(c.points3d) << c.flags;
  }
  // The file stays the same for both calls below; the 3D switch alone turns the answer from true
  // to false.
  CheckToolRecords = 0;
  Check3DPoints = 1;
  EXPECT_TRUE(CheckFileHas3DPoints("T.TMP"));
  Check3DPoints = 0;
  EXPECT_FALSE(CheckFileHas3DPoints("T.TMP"));
}

TEST_F(RecordChecksTest, LowestHeightAndPathDepth) {
  double height = 1;
  // Only 3D points count: the lowest is -7.5, less the 1.0 passed in gives -8.5. The line point's
  // -20 would give -21 if it were read.
  Put("T.TMP", {Rec(kRec3DPoint, 0, 0, -2), Rec(kRec3DPoint, 0, 0, -7.5f), Rec(kRecLinePoint, 0, 0, -20)});
  GetLowest3DHeight("T.TMP", 1.0, height);
  EXPECT_DOUBLE_EQ(height, -8.5);
  // Without a 3D point the search starts from 0, so the result is 0 - 1.0 = -1.0. The -8.5 left in
  // height by the call before must be overwritten, not kept as a lower value.
  Put("T.TMP", {Rec(kRecLinePoint, 0, 0)});
  GetLowest3DHeight("T.TMP", 1.0, height);
  EXPECT_DOUBLE_EQ(height, -1.0);

  // Two tool blocks: plunge depths 2 and 3.5 (y of the type-156 records).
  Put("P.TMP", {Rec(kRecToolFeed, 100, 2, 5), Rec(kRecTool8, 0, 0), Rec(kRecContourStart, 0, 0),
                Rec(kRecLinePoint, 1, 0), Rec(kRecPathEnd, 0, 0), Rec(kRecToolFeed, 100, 3.5f, 5),
                Rec(kRecTool8, 0, 0), Rec(kRecLinePoint, 2, 0), Rec(kRecPathEnd, 0, 0)});
  // Both blocks count although only the first has a contour start, and the depth is one value for
  // the whole file, 3.5, not the sum 5.5.
  double depth = 0;
  EXPECT_EQ(GetPathDepthAndToolCount("P.TMP", depth), 2);
  EXPECT_DOUBLE_EQ(depth, 3.5);
}

TEST_F(RecordChecksTest, ClosedContours) {
  // The last point misses the start by 0.0005 and still closes the contour: the check allows a
  // small tolerance, as float coordinates seldom meet exactly.
  const TRecs triangle = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5),
                          Rec(kRecLinePoint, 0.0005f, 0)};
  // Ends exactly on its start, yet is not closed: one line point after the start encloses nothing.
  const TRecs twoPoints = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 0, 0)};
  const TRecs open = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5)};
  // One open contour makes the answer false for the whole file, while a file with no contour at
  // all answers true, since nothing in it is open.
  const struct { TRecs records; bool closed; } cases[] = {
      {triangle, true}, {twoPoints, false}, {open, false}, {Join({triangle, open}), false},
      {Join({triangle, triangle}), true}, {{}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Put("T.TMP", cases[i].records);
    EXPECT_EQ(CheckAllContoursClosed("T.TMP"), cases[i].closed) << i;
  }
}

// A contour that closes along an arc or a curve is closed: the commands that
// need closed contours (radius compensation, leads) must not refuse a circle
// or a slot with round ends.
TEST_F(RecordChecksTest, ContoursClosingAlongTheirCurvesAreClosed) {
  // The object is named so that it lives until the test ends; an unnamed temporary would be
  // destroyed before the first check.
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  // An arc record holds radius, start angle and sweep, and its centre follows from the current
  // point. In the slot below, radius 5 from 10,0 at -pi/2 puts the centre at 10,5, and the sweep
  // of pi ends at 10,10. The line goes to 0,10, and the second arc, about 0,5, ends at 0,0, where
  // the slot began.
  const TRecs circle = {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, 2 * pi)};
  // Ends at -10,0, a full diameter of 20 away from its start.
  const TRecs halfCircle = {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, pi)};
  // A slot with round ends: two lines and two half circles from the current point.
  const TRecs slot = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecArc, 5, -pi / 2, pi),
                      Rec(kRecLinePoint, 0, 10), Rec(kRecArc, 5, pi / 2, pi)};
  // The same slot with arcs about their centres.
  const TRecs centreSlot = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecArcCentre, 10, 5, 1),
                            Rec(kRecLinePoint, 10, 10), Rec(kRecLinePoint, 0, 10), Rec(kRecArcCentre, 0, 5, 1),
                            Rec(kRecLinePoint, 0, 0)};
  // The line point after a centre record is the end of the arc. Here it equals the start, which is
  // read as a full turn, not as an arc of no length; the points along the turn are what set this
  // apart from a start with one line point back to it.
  const TRecs centreCircle = {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 0), Rec(kRecLinePoint, 10, 0)};
  // A Bezier segment back to the start after one line.
  const TRecs bezier = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecBezierControl1, 10, 10),
                        Rec(kRecBezierControl2, 0, 10), Rec(kRecBezierEnd, 0, 0)};
  // Differs from the closed curve in its end point alone, 5 away from the start, so the control
  // points cannot be what closes it.
  const TRecs bezierOpen = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecBezierControl1, 10, 10),
                            Rec(kRecBezierControl2, 0, 10), Rec(kRecBezierEnd, 0, 5)};
  const TRecs triangle = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5),
                          Rec(kRecLinePoint, 0, 0)};
  const struct { TRecs records; bool closed; } cases[] = {
      {circle, true}, {halfCircle, false}, {slot, true}, {centreSlot, true}, {centreCircle, true},
      {bezier, true}, {bezierOpen, false}, {Join({circle, triangle, slot}), true}, {Join({slot, halfCircle}), false},
      // The line after a half circle brings it back: closed on its last point.
      {Join({halfCircle, {Rec(kRecLinePoint, 10, 0)}}), true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Put("T.TMP", cases[i].records);
    EXPECT_EQ(CheckAllContoursClosed("T.TMP"), cases[i].closed) << i;
  }
}

// Every record kind a contour may hold, as the check reads it: line and 3D
// points and the points along curves count; only 11 begins a contour (27
// and the frame records of a path block are passed over, but still end an
// arc centre's wait); control points alone reach nothing.
TEST_F(RecordChecksTest, ClosingReadsEveryRecordKind) {
  TArcSamplerSettings sampler(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = std::numbers::pi_v<float>;
  const TRecs triangle = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5),
                          Rec(kRecLinePoint, 0, 0)};
  // Lies at 50,50, far from the triangle's 0,0, so that a contour running on from one into the
  // other ends away from its start and shows as open.
  const TRecs hexagon = {Rec(kRecContourStart, 50, 50), Rec(kRecLinePoint, 60, 50), Rec(kRecLinePoint, 60, 60),
                         Rec(kRecLinePoint, 50, 50)};
  // Several of these carry coordinates, such as 9,9 or 100,2, that would shift the contour's last
  // point if the check took them for points.
  const TVectorRecord frame[] = {Rec(kRecMinCorner, 0, 0),  Rec(kRecMaxCorner, 9, 9), Rec(kRecPathFactor, 1, 0),
                                 Rec(kRecPathLayer, 1, 0),  Rec(kRecPathEnd, 0, 0),   Rec(kRecPathLead, 0, 0),
                                 Rec(kRecTool1, 1, 1, 90),  Rec(kRecToolFeed, 100, 2, 5), Rec(kRecTool8, 0, 0),
                                 Rec(kRecZCorrection, 0, 0, 1)};
  // The numbers in the names are record types. Several cases turn on which point opens the
  // contour: after a leading 27 it opens at 5,0, so ending at 0,0 leaves it open. When a 27 or a
  // path end comes between a centre and its line point, the point is a plain one: the contour is
  // then a start and one point back, which is not closed. The triangle followed by a 27 keeps its
  // start at 0,0 and ends at 50,50.
  const struct { const char* what; TRecs records; bool closed; } cases[] = {
      {"12 points", {Rec(kRecContourStart, 0, 0), Rec(kRec3DPoint, 5, 0, -1), Rec(kRec3DPoint, 0, 5, -1),
                     Rec(kRec3DPoint, 0, 0, -1)}, true},
      {"points before any start open a contour at the first",
       {Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5), Rec(kRecLinePoint, 5, 0)}, true},
      {"13 full turn", {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 10, 0, 2 * pi)}, true},
      {"13 before any point reaches nothing", Join({{Rec(kRecArc, 10, 0, 2 * pi)}, triangle}), true},
      {"14 and 15 alone reach nothing",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecBezierControl1, 9, 9),
        Rec(kRecBezierControl2, 8, 8), Rec(kRecLinePoint, 0, 5), Rec(kRecLinePoint, 0, 0)}, true},
      {"16 without controls ends on its point",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5), Rec(kRecBezierEnd, 0, 0)},
       true},
      {"17 and 18 end on the last 18",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecSplineStartEnd, 20, 0),
        Rec(kRecSplinePoint, 10, 10), Rec(kRecSplinePoint, 0, 0), Rec(kRecSplineStartEnd, -5, -5)}, true},
      {"17 left open ends at the file's end",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecSplineStartEnd, 20, 0),
        Rec(kRecSplinePoint, 10, 10), Rec(kRecSplinePoint, 0, 0)}, true},
      {"17 and 18 away from the start",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecSplineStartEnd, 20, 0),
        Rec(kRecSplinePoint, 10, 10), Rec(kRecSplinePoint, 0, 3), Rec(kRecSplineStartEnd, -5, -5)}, false},
      {"19 full circle", {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 0), Rec(kRecLinePoint, 10, 0)}, true},
      {"20 and 21 full ellipse",
       {Rec(kRecContourStart, 10, 0), Rec(kRecEllipseRadii, 10, 5), Rec(kRecEllipticArc, 0, 2 * pi)}, true},
      {"21 without radii reaches nothing",
       {Rec(kRecContourStart, 10, 0), Rec(kRecLinePoint, 0, 0), Rec(kRecEllipticArc, 0, 2 * pi)}, false},
      {"25 and 26 end on the 26",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecCurveListPoint, 10, 10),
        Rec(kRecCurvePieceEnd, 0, 0)}, true},
      {"25 and 26 away from the start",
       {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0), Rec(kRecCurveListPoint, 10, 10),
        Rec(kRecCurvePieceEnd, 0, 4)}, false},
      {"27 begins no contour: the triangle runs on to the hexagon",
       Join({triangle, {Rec(kRecAltContourStart, 50, 50), Rec(kRecLinePoint, 60, 50), Rec(kRecLinePoint, 60, 60),
                        Rec(kRecLinePoint, 50, 50)}}), false},
      {"27 first: the contour opens at the next point",
       {Rec(kRecAltContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), Rec(kRecLinePoint, 0, 5),
        Rec(kRecLinePoint, 0, 0)}, false},
      {"27 ends a centre's wait",
       {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 0), Rec(kRecAltContourStart, 99, 99),
        Rec(kRecLinePoint, 10, 0)}, false},
      {"a frame record ends a centre's wait",
       {Rec(kRecContourStart, 10, 0), Rec(kRecArcCentre, 0, 0, 0), Rec(kRecPathEnd, 0, 0),
        Rec(kRecLinePoint, 10, 0)}, false},
      {"a frame record ends no contour: an arc after it leaves the last point",
       {Rec(kRecContourStart, 10, 0), Rec(kRecPathEnd, 0, 0), Rec(kRecArc, 10, 0, 2 * pi)}, true},
  };
  for (const auto& c : cases) {
    Put("T.TMP", c.records);
    EXPECT_EQ(CheckAllContoursClosed("T.TMP"), c.closed) << c.what;
  }
  // Every frame record between two closed contours and inside one.
  for (const TVectorRecord& f : frame) {
    // Between two closed contours the frame record must neither join them nor open a contour of
    // its own.
    Put("T.TMP", Join({triangle, {f}, hexagon}));
    EXPECT_TRUE(CheckAllContoursClosed("T.TMP")) << int(f.type);
    // Inside a contour it must not cut the contour in two: the points after it still belong to the
    // start at 0,0.
    Put("T.TMP", {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), f, Rec(kRecLinePoint, 0, 5),
                  Rec(kRecLinePoint, 0, 0)});
    EXPECT_TRUE(CheckAllContoursClosed("T.TMP")) << int(f.type);
    // The first contour stops at 5,0 and the next start ends it there. The answer must be false; a
    // frame record that made the check forget the open contour would turn it to true.
    Put("T.TMP", Join({{Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 5, 0), f}, hexagon}));
    EXPECT_FALSE(CheckAllContoursClosed("T.TMP")) << int(f.type);
  }
}

TEST_F(RecordChecksTest, PenUpMarksAreFoundAndTurnedIntoStarts) {
  // A pen-up mark is a line point with z -10000; the pen is lifted on the way to it, so a new
  // contour should begin there.
  const TRecs file = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 1, 0), Rec(kRecLinePoint, 5, 5, -10000),
                      Rec(kRecLinePoint, 6, 5)};
  Put("T.TMP", file);
  // Mode 0 only looks: it reports the mark and leaves the records unchanged.
  EXPECT_TRUE(ScanPenUpMarks("T.TMP", 0));
  EXPECT_TRUE(SameRecords(Get("T.TMP"), file));
  // Mode 2 also returns true for a mark it found, although the mark is gone afterwards; the last
  // call, which finds none, shows that.
  EXPECT_TRUE(ScanPenUpMarks("T.TMP", 2));
  TRecs expected = file;
  expected[2] = Rec(kRecContourStart, 5, 5, 0);
  EXPECT_TRUE(SameRecords(Get("T.TMP"), expected));
  EXPECT_FALSE(ScanPenUpMarks("T.TMP", 0));
}

TEST_F(RecordChecksTest, StripAndFlattenWorkInPlaceWithAnUndoStepForTheLayer) {
  // Holds records both clean-ups must leave alone next to those they change: a start with a mark
  // in z and an arc whose z is its sweep, not a height.
  const TRecs file = {Rec(kRecMinCorner, 0, 0), Rec(kRecTool1, 1, 1), Rec(kRecContourStart, 0, 0, -3),
                      Rec(kRec3DPoint, 1, 1, -2), Rec(kRecLinePoint, 2, 2, 4), Rec(kRecPathEnd, 0, 0),
                      Rec(kRecArc, 3, 0, 1)};
  Put(Layer(0), file);
  StripToolRecords(Layer(0));
  // Stripping takes out the corner and path end records as well as the tool record; the contour
  // records keep their order and values.
  const TRecs stripped = {file[2], file[3], file[4], file[6]};
  EXPECT_TRUE(SameRecords(Get(Layer(0)), stripped));
  Flatten3DPoints(Layer(0));
  // Flattening turns the 3D point into a line point and also sets the line point's z of 4 to 0.
  // The start keeps -3 and the arc keeps 1, since clearing an arc's sweep would destroy its shape.
  const TRecs flat = {file[2], Rec(kRecLinePoint, 1, 1, 0), Rec(kRecLinePoint, 2, 2, 0), file[6]};
  EXPECT_TRUE(SameRecords(Get(Layer(0)), flat));
  // Each clean-up made an undo step of its own, so the first step back restores the 3D points and
  // the second the tool records.
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), stripped));
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), file));
}

// Known marks are cleared silently; the question comes once, at the first
// other negative start, and a yes clears it and every later one.
TEST_F(RecordChecksTest, ContourMarksAskOnceForUnknownMarks) {
  // The order matters: -3 is cleared before any question, -1 brings the question up, and -1005
  // falls under the answer already given.
  const TRecs file = {Rec(kRecContourStart, 0, 0, -3), Rec(kRecLinePoint, 1, 0), Rec(kRecContourStart, 0, 0, -1),
                      Rec(kRecLinePoint, 1, 0), Rec(kRecContourStart, 0, 0, -1005), Rec(kRecLinePoint, 1, 0)};
  Answer("key y\n");
  Put("T.TMP", file);
  EXPECT_TRUE(ClearContourStartMarks("T.TMP", 7));
  for (const TVectorRecord& r : Get("T.TMP")) {
    if (r.type == kRecContourStart) {
      EXPECT_EQ(float(r.z), 0.0f);
    }
  }
  EXPECT_EQ(Transcript().find("msgbox"), Transcript().rfind("msgbox"));  // one question

  Answer("key n\n");
  Put("T.TMP", file);
  // A no returns false but does not take back what was done before the question: the -3 is already
  // 0 in the file, while -1 and -1005 stay.
  EXPECT_FALSE(ClearContourStartMarks("T.TMP", 7));
  const TRecs after = Get("T.TMP");
  ASSERT_EQ(after.size(), file.size());
  EXPECT_EQ(float(after[0].z), 0.0f);
  EXPECT_EQ(float(after[2].z), -1.0f);
  EXPECT_EQ(float(after[4].z), -1005.0f);
}

// The clean-ups rewrite a work file: a kill at any step of the rewrite, or a
// disk that fills up during it, leaves the old file or the new one, whole;
// a failed rewrite says false (told in a box) and the file is as it was.
struct TCleanUpCase {
  const char* name;
  // Works on T.TMP, so old must be written there first. It returns the clean-up's own answer, true
  // when the rewrite was saved.
  std::function<bool()> run;
  // The records before the clean-up and those a successful run must leave.
  TRecs old, cleaned;
};

std::vector<TCleanUpCase> CleanUpCases() {
  // More than one block of the writer, so that a part can be on the disk.
  TRecs body;
  // None of these points is changed by a clean-up, so old and cleaned differ only in their first
  // records. The count must keep the rewritten file above the largest limit of the full-disk test,
  // 70000 bytes, or that save would succeed.
  for (int i = 0; i < 6000; ++i) body.push_back(Rec(kRecLinePoint, float(i % 97), float(i)));
  // Takes head by value and appends the body to that copy. It refers to the local body, so it may
  // only be used inside this function; the run functions below capture nothing and may outlive it.
  const auto with = [&](TRecs head) {
    head.insert(head.end(), body.begin(), body.end());
    return head;
  };
  const TVectorRecord start = Rec(kRecContourStart, 0, 0), marked = Rec(kRecContourStart, 0, 0, -3);
  const TVectorRecord tool = Rec(kRecTool1, 1, 1), point3d = Rec(kRec3DPoint, 1, 1, -2);
  const TVectorRecord penUp = Rec(kRecLinePoint, 5, 5, -10000);
  TRecs flatBody = body;
  return {
      {"strip", [] { return StripToolRecords("T.TMP"); }, with({tool, start}), with({start})},
      {"flatten", [] { return Flatten3DPoints("T.TMP"); }, with({start, point3d}),
       with({start, Rec(kRecLinePoint, 1, 1, 0)})},
      {"marks", [] { return ClearContourStartMarks("T.TMP", 7); }, with({marked}), with({start})},
      {"pen-up", [] { return ScanPenUpMarks("T.TMP", 2); }, with({start, penUp}),
       with({start, Rec(kRecContourStart, 5, 5, 0)})},
  };
}

TEST_F(RecordChecksTest, AKilledCleanUpLeavesTheOldOrTheNewFile) {
  for (const TCleanUpCase& c : CleanUpCases()) {
    SCOPED_TRACE(c.name);
    // Writes the expected records once to get their bytes, because the file left by a kill is
    // compared byte for byte.
    Put("T.TMP", c.cleaned);
    const std::string cleaned = ReadFile("T.TMP");
    for (const TSavePoint point : {kSavePartWritten, kSaveFlushed, kSaveBeforeRename, kSaveAfterRename}) {
      // Written anew for each point, as the kill after the rename leaves the cleaned file behind.
      Put("T.TMP", c.old);
      const std::string old = ReadFile("T.TMP");
      ASSERT_TRUE(torvtest::RunSaveKilledAt(point, [&] { c.run(); })) << int(point) << ": no whole-file save";
      const std::string now = ReadFile("T.TMP");
      EXPECT_TRUE(now == old || now == cleaned) << int(point) << ": neither file, " << now.size() << " bytes";
      // The rename is the moment of the change: a kill at the three points before it must leave
      // the old file, and only the last one the new file.
      EXPECT_EQ(now == cleaned, point == kSaveAfterRename) << int(point);
    }
  }
}

TEST_F(RecordChecksTest, AFullDiskLeavesTheFileAsItWas) {
  for (const TCleanUpCase& c : CleanUpCases()) {
    SCOPED_TRACE(c.name);
    // The limits stop the save at different depths: before the first byte, after a few bytes, and
    // after a large part of the file is written.
    for (const int64_t limit : {int64_t(0), int64_t(13), int64_t(70000)}) {
      SCOPED_TRACE(limit);
      Put("T.TMP", c.old);
      const std::string old = ReadFile("T.TMP");
      // The failed save shows a box, and this key closes it.
      Answer("key Enter\n");
      // Set only after the old file is written and lifted right after the run, since the limit
      // would also hit the test's own writes. -1 means no limit.
      plat::gDiskBytesLeft = limit;
      const bool done = c.run();
      plat::gDiskBytesLeft = -1;
      EXPECT_EQ(ReadFile("T.TMP"), old) << "the records were cut";
      EXPECT_FALSE(done) << "a failed rewrite said done";
    }
    // The same clean-up succeeds without a limit, which shows that the failures above came from
    // the disk alone.
    Put("T.TMP", c.old);
    EXPECT_TRUE(c.run());
    EXPECT_TRUE(SameRecords(Get("T.TMP"), c.cleaned));
  }
  // A question answered "delete" whose clean-up could not be saved answers
  // as a cancel: the command must not go on with the records still there.
  CheckToolRecords = 1;
  // The question is replaced by one that answers at once, and put back below. Only EXPECT checks
  // stand in between; they do not leave the test on failure, so the restore is reached.
  const auto kept = ModelUiDoor.askPictureButtons;
  ModelUiDoor.askPictureButtons = [](const std::string&, const std::string&, const std::string&, const std::string&,
                             const std::string&, const std::string&, const std::string&, const std::string&, int16_t,
                             int16_t, int16_t& result) { result = 3; };
  const TRecs tools = CleanUpCases()[0].old;
  Put("T.TMP", tools);
  Answer("key Enter\n");
  // Cleared first, so that the 4 found afterwards can only come from the call.
  MouseButtonState = 0;
  plat::gDiskBytesLeft = 13;
  // The answer is 1, not the 4 given when there is nothing to ask about, so a caller can tell that
  // it must stop.
  EXPECT_EQ(AskStripToolRecords("T.TMP"), 1);
  plat::gDiskBytesLeft = -1;
  ModelUiDoor.askPictureButtons = kept;
  EXPECT_EQ(MouseButtonState, 4);
  EXPECT_TRUE(SameRecords(Get("T.TMP"), tools));
  MouseButtonState = 0;
  CheckToolRecords = 0;
}

TEST_F(RecordChecksTest, QuestionsStayQuietWhenTheChecksAreOff) {
  const TRecs file = {Rec(kRecTool1, 0, 0), Rec(kRecContourStart, 0, 0), Rec(kRec3DPoint, 1, 1, 3)};
  Put("T.TMP", file);
  // The file holds both tool and 3D records, so only the switches, which this test expects to be
  // off on entry, keep the questions away. The answers tell the caller to go on with the records
  // in place.
  EXPECT_TRUE(AskStripToolAnd3DRecords("T.TMP", 7, 3));
  EXPECT_EQ(AskStripToolRecords("T.TMP"), 4);
  EXPECT_EQ(AskDelete3DPoints("T.TMP"), 3);
  EXPECT_TRUE(SameRecords(Get("T.TMP"), file));
  EXPECT_EQ(MouseButtonState, 0);
  // With the checks on but nothing to ask about, no question either.
  CheckToolRecords = 1;
  Check3DPoints = 1;
  // A plain square has neither kind of record, so the answers are the same as with the switches
  // off.
  Put("T.TMP", Square(0, 0, 1));
  EXPECT_TRUE(AskStripToolAnd3DRecords("T.TMP", 7, 3));
  EXPECT_EQ(AskStripToolRecords("T.TMP"), 4);
  EXPECT_EQ(AskDelete3DPoints("T.TMP"), 3);
}

}  // namespace

}  // namespace record_checks_test
