// The contour cylinder: its property line, the height by the distance from
// the axis, the 16-bit computation against numpy for every mode row of the
// dialog, the float computation against the 16-bit one, and the generator
// frame driven through the dialog in the headless window: a new operation
// stored in the list with its line and copy, the OK checks (no profile; an
// axis without length asks 5104/699/29), a cancel that hands the contours
// back unjoined, a wrong selection (1289), the edit reached through the edit
// dispatcher (copy dropped, the active row toggled twice restores the mode,
// an inactive operation is skipped by its replay) and the replay that
// combines a kept copy or computes and keeps a new one, or names the
// profile it cannot find.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/contour_cylinder.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/profile_curve_editor.h"
#include "replay_test_support.h"
#include "support/property_line.h"

namespace contour_cylinder_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

// The square the tests fill and the segment inside it the axis lies on.
const TRecs kSquare = replaytest::Square(5, 5, 20);
const TRecs kLine = {Rec(kRecContourStart, 10, 15), Rec(kRecLinePoint, 20, 15)};
const TPointRecord kAxis[2] = {{kRecLinePoint, 10, 15}, {kRecLinePoint, 20, 15}};
constexpr float kLower = 0.5f;

// The axis from a segment takes the straight piece as drawn: the line after
// an arc from the current point starts at the arc's end. A click nearer the
// arc, or a drawing without a straight piece, takes none.
TEST(CylinderAxisPick, TheStraightPieceIsFoundAsItIsDrawn) {
  const double pi = std::acos(-1.0);
  const TRecs arcThenLine = {Rec(kRecContourStart, 0, 0), Rec(kRecLinePoint, 10, 0),
                             Rec(kRecArc, 5, float(-pi / 2), float(pi)), Rec(kRecLinePoint, 0, 10)};
  const TRecs arcOnly = {Rec(kRecContourStart, 10, 0), Rec(kRecArc, 5, float(-pi / 2), float(pi))};
  const struct {
    const char* what;
    const TRecs* records;
    double x, y;
    bool found;
    float ax, ay, bx, by;
  } cases[] = {
      {"the line after the arc", &arcThenLine, 5, 10.3, true, 10, 10, 0, 10},
      {"the line before the arc", &arcThenLine, 5, -0.3, true, 0, 0, 10, 0},
      {"the arc's bulge", &arcThenLine, 15.2, 5, false, 0, 0, 0, 0},
      {"an arc alone", &arcOnly, 10, 5, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDrawnSegment piece;
    ASSERT_EQ(NearestStraightPiece(*c.records, c.x, c.y, piece), c.found);
    if (!c.found) continue;
    EXPECT_NEAR(piece.ax, c.ax, 1e-4);
    EXPECT_NEAR(piece.ay, c.ay, 1e-4);
    EXPECT_NEAR(piece.bx, c.bx, 1e-4);
    EXPECT_NEAR(piece.by, c.by, 1e-4);
  }
}

class ContourCylinder : public replaytest::KeptReliefWindow<> {
 protected:
  // The numpy check of the relief after one cylinder of the store's
  // contours (store: a file with them), profile and axis as given.
  ::testing::AssertionResult CellsMatch(const std::string& store, const std::string& profile, int mode,
                                        const TPointRecord (&axis)[2] = kAxis, float lower = kLower) const {
    return Cylinder({"cells", HostOf("RELAR0.TMR"), HostOf("BEFORE.TMR"), HostOf(store), profile,
                     std::to_string(lower), std::to_string(axis[0].x), std::to_string(axis[0].y),
                     std::to_string(axis[1].x), std::to_string(axis[1].y), std::to_string(mode)});
  }
  // A stored operation 1: its chain in the list, its line, its copy.
  void PutStoredOperation(uint8_t mode) {
    TRecs chain = kSquare;
    chain[0].z = -1001;
    PutRecords(replaytest::kListName, chain);
    PutStore("#000001\r\nKOZYLI \"LIN.PLI\" 0.5 10 15 20 15 " + std::to_string(mode) + "\r\n");
    Put("RO000001.TMR", "a copy");
  }
  void PutStore(const std::string& text) const { Put(kPropertyStoreName, text); }

};

TEST_F(ContourCylinder, PropertyLineRoundTripAndReaderDefaults) {
  PutRecords(kVectorStoreName, kSquare);
  TContourCylinderParams p;
  p.profileName = "MY CURVE.PLI";
  p.lowerLimit = 1.25f;
  p.mode = 133;
  p.axis[0] = {kRecLinePoint, -2.5f, 3};
  p.axis[1] = {kRecLinePoint, 40, 0.125f};
  ASSERT_TRUE(WriteContourCylinderParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "KOZYLI \"MY CURVE.PLI\" 1.25 -2.5 3 40 0.125 133");
  TContourCylinderParams q;
  ReadContourCylinderParams(1, q);
  EXPECT_EQ(q.profileName, p.profileName);
  EXPECT_EQ(q.lowerLimit, p.lowerLimit);
  EXPECT_EQ(q.mode, p.mode);
  EXPECT_EQ(std::memcmp(q.axis, p.axis, sizeof p.axis), 0);

  const struct {
    const char* line;
    float lower, x2;
    int mode;
  } cases[] = {
      {"", 0, 0, 4},                                        // no line: the defaults
      {"KOZYLI \"A.PLI\" 2 1 2 3 4 300", 2, 3, 4},          // a mode beyond a byte
      {"KOZYLI \"A.PLI\" 2 1 2 3 4", 2, 3, 0},              // the mode missing
      {"SPIEGF \"A.PLI\" 2 1 2 3 4 5", 0, 0, 4},            // another kind's line
  };
  for (const auto& c : cases) {
    const TContourCylinderParams r =
        torvtest::ReadObjectLine<TContourCylinderParams>(c.line, ReadContourCylinderParams);
    EXPECT_EQ(r.lowerLimit, c.lower) << c.line;
    const float x2 = r.axis[1].x;  // (a packed field)
    EXPECT_EQ(x2, c.x2) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
  }
}

TEST_F(ContourCylinder, HeightByTheDistanceFromTheAxis) {
  const TPointRecord profile[] = {{kRecContourStart, 0, 5}, {kRecLinePoint, 5, 0}};
  TProfileTable table;
  ResampleProfileTable(profile, 2, table, 1, 1);
  const TPointRecord segment[2] = {{kRecLinePoint, 0, 0}, {kRecLinePoint, 10, 0}};
  const TPointRecord point[2] = {{kRecLinePoint, 2, 2}, {kRecLinePoint, 2, 2}};
  const struct {
    const TPointRecord (&axis)[2];
    double x, y, height;
  } cases[] = {
      {segment, 5, 2, 3},       // foot on the segment
      {segment, 5, -1.5, 3.5},  // either side
      {segment, -3, 0, 2},      // before its start: from the start point
      {segment, 13, 4, 0.001},  // beyond its end, 5 from the end point: the end height
      {segment, 5, 40, 0.001},  // far beyond the profile
      {point, 4, 2, 3},         // a point axis: from the point
      {point, 2, 2, 5},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(ContourCylinderHeightAt(table, c.axis, c.x, c.y), c.height, 0.001) << c.x << " " << c.y;
}

// Every mode row of the dialog (and AND (Clr), the row a kind asking for it
// gets) merges the cylinder by the merge table's mode.
TEST_F(ContourCylinder, ModeRowsMergeByTheMergeTable) {
  // Two contours joined into one chain, as a stored operation holds them.
  TRecs chain = replaytest::Join({kSquare, replaytest::Square(28, 8, 8)});
  chain[kSquare.size()].type = kRecLinePoint;
  chain[kSquare.size()].z = -10000;
  PutRecords(kVectorStoreName, chain);
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  TGeneratorKind withClear = ContourCylinderKind;
  withClear.modeRowFlags |= 0x100;
  const struct {
    int row, mode;
  } rows[] = {{5, 4}, {6, 5}, {7, 0}, {8, 2}, {9, 1}, {10, 8}, {11, 20}};
  for (const auto& r : rows) {
    TGeneratorRun run;
    run.mode = kRelInactive | kRelMax;  // a mode row keeps the activity
    TPopupList list;
    EndGeneratorPopup(withClear, run, list);
    ASSERT_TRUE(ActOnGeneratorModeRow(withClear, run, r.row));
    EXPECT_EQ(run.mode, kRelInactive | r.mode) << r.row;
    Put("RELAR0.TMR", before_);
    ComputeContourCylinderRelief16(kAxis, uint8_t(run.mode & 0x7F), false, kLower);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(CellsMatch(kVectorStoreName, Project("LIN.PLI"), r.mode)) << "row " << r.row << " mode " << r.mode;
  }
}

TEST_F(ContourCylinder, EscStopsTheComputationWithTheReliefAsItWas) {
  PutRecords(kVectorStoreName, kSquare);
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  Script("key Enter\n");  // yes, abort
  PushKeyCode(27);
  ComputeContourCylinderRelief16(kAxis, kRelAdd, true, kLower);
  EXPECT_EQ(ErrorCode, 1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("ROSICH.TMR"));
}

TEST_F(ContourCylinder, FloatComputationMatchesThe16BitOne) {
  PutRecords(kVectorStoreName, replaytest::Join({kSquare, replaytest::Square(28, 8, 8)}));
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
  ComputeContourCylinderRelief16(kAxis, kRelCopy, false, kLower);
  ASSERT_EQ(ErrorCode, 0);
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  Put("SRELAR0.TMR", relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f)));
  ComputeContourCylinderReliefFloat(kAxis, kRelCopy, false, kLower);
  ASSERT_EQ(ErrorCode, 0);
  const std::string cells16 = Get("RELAR0.TMR"), cellsFloat = Get("SRELAR0.TMR");
  ASSERT_EQ(cells16.size(), 128u + 2 * replaytest::kRows * replaytest::kCols);
  ASSERT_EQ(cellsFloat.size(), 128u + 4 * replaytest::kRows * replaytest::kCols);
  int heights = 0;
  for (int i = 0; i < replaytest::kRows * replaytest::kCols; ++i) {
    int16_t c = 0;
    float f = 0;
    std::memcpy(&c, cells16.data() + 128 + 2 * i, 2);
    std::memcpy(&f, cellsFloat.data() + 128 + 4 * i, 4);
    EXPECT_EQ(c != 0, f != 0) << "cell " << i << " has a height in one relief only";
    EXPECT_NEAR(f, c * replaytest::kZUnit, replaytest::kZUnit / 2 + 1e-4) << "cell " << i;
    heights += c != 0;
  }
  EXPECT_GT(heights, 300) << "both squares filled";
}

// More than 99,999 records in the store: both computations say so with
// message 1097, once; the 16-bit one goes on with the first 100,000, the
// float one computes nothing and leaves its relief as it was.
TEST_F(ContourCylinder, AStoreOverTheRecordLimitIsToldWith1097) {
  // The square, then moves to one point inside it: contours without an edge.
  TRecs many = kSquare;
  many.resize(100005, Rec(kRecContourStart, 10, 10));
  PutRecords(kVectorStoreName, many);
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  const std::string floatBefore =
      relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f));
  Put("SRELAR0.TMR", floatBefore);
  const std::string said = plat::Utf8FromDos(GetMessageText(1097, -39));
  for (const bool floatRelief : {false, true}) {
    SCOPED_TRACE(floatRelief ? "float" : "16-bit");
    std::filesystem::remove(HostOf("transcript.txt"));
    Script("key Enter\n");
    if (floatRelief) ComputeContourCylinderReliefFloat(kAxis, kRelCopy, false, kLower);
    else ComputeContourCylinderRelief16(kAxis, kRelCopy, false, kLower);
    const std::string transcript = Transcript();
    const size_t at = transcript.find(said);
    ASSERT_NE(at, std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(said, at + 1), std::string::npos) << "told once\n" << transcript;
  }
  EXPECT_NE(Get("RELAR0.TMR"), before_) << "the 16-bit relief is computed from the first records";
  EXPECT_EQ(Get("SRELAR0.TMR"), floatBefore) << "the float relief is left as it was";
  ErrorCode = 0;
  QuietFileError = 0;
}

TEST_F(ContourCylinder, NewOperationThroughTheDialog) {
  PutRecords(kScratchStoreName, replaytest::Join({kSquare, kLine}));
  Script(ClickWorld(5, 20) + ClickCylinderRow(1) + EditorOk() + ClickCylinderRow(2) + "text 0.5\nkey Enter\n" +
         ClickCylinderRow(4) + "text 15 15\nkey Enter\n" + ClickCylinderRow(kOkRow));
  GenerateContourCylinderRelief(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "KOZYLI \"LINE0001.PLI\" 0.5 10 15 20 15 4");
  EXPECT_TRUE(Exists("RO000001.TMR"));
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kSquare.size());
  EXPECT_EQ(float(list[0].z), -1001.0f) << "the chain starts with its object number";
  EXPECT_EQ(float(list[1].x), float(kSquare[1].x));
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  const TRecs parked = Records(kScratchStoreName);
  ASSERT_EQ(parked.size(), kLine.size()) << "the axis segment stays with the free contours";
  PutRecords("CHAIN.TMP", list);
  EXPECT_TRUE(CellsMatch("CHAIN.TMP", Project("LINE0001.PLI"), kRelAdd));
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

TEST_F(ContourCylinder, OkChecksTheProfileAndTheAxisAndACancelHandsTheContoursBack) {
  const TRecs second = replaytest::Square(28, 8, 8);
  PutRecords(kScratchStoreName, replaytest::Join({kSquare, second}));
  // Both squares marked by a rectangle; OK without a profile; a profile; OK
  // with the axis at one point: No goes on, Yes cancels.
  Script(DragWorld(2, 2, 38, 28) + ClickCylinderRow(kOkRow) + "key Enter\n" + ClickCylinderRow(1) + EditorOk() +
         ClickCylinderRow(kOkRow) + "key n\n" + ClickCylinderRow(kOkRow) + "key y\n");
  GenerateContourCylinderRelief(1);
  EXPECT_TRUE(Shows(2693)) << Transcript();
  // (The transcript writes a line break as "\n".)
  const std::string question = plat::Utf8FromDos(GetMessageText(5104, -39) + "\\n " + GetMessageText(699, -39) +
                                                  "\\n" + GetMessageText(29, -39));
  const std::string t = Transcript();
  const size_t first = t.find(question);
  ASSERT_NE(first, std::string::npos) << t;
  EXPECT_NE(t.find(question, first + 1), std::string::npos) << "asked again after No";
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_EQ(LineOf(1), "");
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  // Back as two contours, each with its own start, as they were.
  const TRecs parked = Records(kScratchStoreName);
  ASSERT_EQ(parked.size(), kSquare.size() + second.size());
  int starts = 0;
  for (const TVectorRecord& r : parked) {
    starts += r.type == kRecContourStart;
    EXPECT_GT(float(r.z), -10000.0f) << "no pen-up marks";
  }
  EXPECT_EQ(starts, 2);
}

TEST_F(ContourCylinder, AnOpenContourIsRefusedWith1289) {
  PutRecords(kScratchStoreName, kLine);
  Script(ClickWorld(15, 15) + "key Enter\n");
  GenerateContourCylinderRelief(1);
  EXPECT_TRUE(Shows(1289)) << Transcript();
  EXPECT_EQ(Records(kScratchStoreName).size(), kLine.size());
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_EQ(Get(replaytest::kListName), "");
}

// With the object numbers used up a new operation is refused before any
// contour is marked or any cell computed.
TEST_F(ContourCylinder, ANewOperationIsRefusedWhenNoNumberIsLeft) {
  PutStore("#031999\r\nKOZYLI \"LIN.PLI\" 0 0 0 0 0 4\r\n");
  PutRecords(kScratchStoreName, kSquare);
  Script("key Enter\n" + ClickWorld(15, 15) + ClickCylinderRow(kOkRow));
  GenerateContourCylinderRelief(1);
  EXPECT_TRUE(Shows(kMsgNoObjectNumberLeft)) << Transcript();
  EXPECT_EQ(MessageBoxes(), 1) << Transcript();
  EXPECT_EQ(Records(kScratchStoreName).size(), kSquare.size());
  EXPECT_TRUE(Records(kVectorStoreName).empty());
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_EQ(Get(replaytest::kListName), "");
  EXPECT_FALSE(Exists("RO032000.TMR"));
}

// The edit reaches the cylinder through the edit dispatcher with a copy of
// the list object in the store, as the list commands put it there.
TEST_F(ContourCylinder, EditThroughTheDispatcher) {
  PutStoredOperation(kRelAdd);
  const std::string list = Get(replaytest::kListName);
  const TContourCylinderDialog stored = [] {
    TContourCylinderDialog d;
    d.axisSet = true;
    return d;
  }();
  struct TCase {
    std::string script;
    std::string line;  // afterwards
    bool copyKept;
  } cases[] = {
      {"key Esc\n", "KOZYLI \"LIN.PLI\" 0.5 10 15 20 15 4", true},
      {ClickCylinderRow(kActiveRow, stored, true) + ClickCylinderRow(kActiveRow, stored, true) +
           ClickCylinderRow(kOkRow, stored, true),
       "KOZYLI \"LIN.PLI\" 0.5 10 15 20 15 4", false},
      {ClickCylinderRow(6, stored, true) + ClickCylinderRow(kOkRow, stored, true),
       "KOZYLI \"LIN.PLI\" 0.5 10 15 20 15 5", false},
      {ClickCylinderRow(kActiveRow, stored, true) + ClickCylinderRow(kOkRow, stored, true),
       "KOZYLI \"LIN.PLI\" 0.5 10 15 20 15 133", false},
  };
  for (const TCase& c : cases) {
    Put("RO000001.TMR", "a copy");
    ASSERT_TRUE(CopyListObjectToStore(0));
    Script(c.script);
    EditSelectedReliefOperation();
    EXPECT_EQ(LineOf(1), c.line);
    EXPECT_EQ(Exists("RO000001.TMR"), c.copyKept) << c.line;
    EXPECT_EQ(Get(replaytest::kListName), list) << "the list stays as it was";
    EXPECT_TRUE(Records(kVectorStoreName).empty());
    EXPECT_EQ(Get("RELAR0.TMR"), before_) << "editing does not compute";
  }
  // The last edit left the operation inactive: its replay changes nothing.
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayContourCylinderOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("RO000001.TMR"));
}

TEST_F(ContourCylinder, ReplayComputesAndKeepsACopyThenCombinesIt) {
  PutStoredOperation(kRelAdd);
  std::remove((dir_ / "RO000001.TMR").c_str());
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayContourCylinderOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  PutRecords("CHAIN.TMP", Records(replaytest::kListName));
  EXPECT_TRUE(CellsMatch("CHAIN.TMP", Project("LIN.PLI"), kRelAdd));
  const std::string computed = Get("RELAR0.TMR"), copy = Get("RO000001.TMR");
  EXPECT_EQ(copy.size(), 128u + 2 * replaytest::kRows * replaytest::kCols) << "the operation's own copy";
  // Computed into another relief, the operation leaves the same copy.
  std::remove((dir_ / "RO000001.TMR").c_str());
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int r, int c) { return int16_t(3000 - r * c); }));
  ReplayContourCylinderOperation(1);
  EXPECT_EQ(Get("RO000001.TMR"), copy);
  // Without its profile the operation is combined from its copy.
  std::remove(Project("LIN.PLI").c_str());
  Put("RELAR0.TMR", before_);
  ReplayContourCylinderOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), computed);
  EXPECT_EQ(Get("RO000001.TMR"), copy);
  // Without copy and profile nothing is computed and no copy is kept, not
  // even from a safety copy an earlier command left; the box that says so
  // names the missing profile, so the operation is not left out unseen.
  std::remove((dir_ / "RO000001.TMR").c_str());
  Put("ROSICH.TMR", copy);
  Put("RELAR0.TMR", before_);
  Script("key Enter\n");
  const size_t told = Transcript().size();
  ReplayContourCylinderOperation(1);
  EXPECT_EQ(Get("RELAR0.TMR"), before_);
  EXPECT_FALSE(Exists("RO000001.TMR"));
  EXPECT_NE(Transcript().find("LIN.PLI", told), std::string::npos) << Transcript();
}

}  // namespace

}  // namespace contour_cylinder_test
