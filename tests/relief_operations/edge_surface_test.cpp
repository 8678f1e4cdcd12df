// The edge surface: its property line (".PLI" for none, fields beyond a
// byte), the flat fill inside and around the contours against numpy
// (check_surfaces.py flat) for several modes with invert and scale among
// them, the edge profile stamped along the contours only, the float form
// against the 16-bit one, a replay whose profile has gone (no stale
// "SPVERL.TMP", the file named), and a new operation finished with the
// edge profile on but none chosen.
#include <gtest/gtest.h>

#include <cstring>

#include "frame/messages.h"
#include "model/record_files.h"
#include "platform/script.h"
#include "relief/operations/edge_surface.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/path_stamping.h"
#include "replay_test_support.h"
#include "support/property_line.h"

namespace edge_surface_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kSquare = replaytest::Square(10, 8, 16);

class EdgeSurface : public replaytest::KeptReliefWindow<> {
 protected:
  ::testing::AssertionResult FlatMatches(const std::string& store, int mode, float height, bool around) const {
    const std::vector<std::string> args = {"flat",       HostOf("RELAR0.TMR"),      HostOf("BEFORE.TMR"),
                                           HostOf(store), std::to_string(mode), std::to_string(height),
                                           around ? "1" : "0"};
    return replaytest::CheckerPasses("check_surfaces.py", args);
  }
  // The 16-bit cell at world (x, y) of the fixture grid.
  void PutStoredOperation(const std::string& values) {
    TRecs chain = kSquare;
    chain[0].z = -1001;
    PutRecords(replaytest::kListName, chain);
    Put(kPropertyStoreName, "#000001\r\nRANDFL " + values + "\r\n");
  }

};

TEST_F(EdgeSurface, PropertyLineRoundTripAndReaderCases) {
  PutRecords(kVectorStoreName, kSquare);
  TEdgeSurfaceParams p;
  p.profileName = "RAND 1.PLI";
  p.height = 1.5f;
  p.edgeProfile = 1;
  p.mode = 6;
  p.around = 1;
  ASSERT_TRUE(WriteEdgeSurfaceParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "RANDFL \"RAND 1.PLI\" 1.5 1 6 1");
  p.profileName.clear();
  ASSERT_TRUE(WriteEdgeSurfaceParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "RANDFL \".PLI\" 1.5 1 6 1") << "no profile is written as .PLI";
  const struct {
    const char* line;
    const char* name;
    float height;
    int edge, mode, around;
  } cases[] = {
      {"", "", 0, 1, 4, 0},                                  // no line: the reader's defaults
      {"RANDFL \".PLI\" 2 1 5 0", "", 2, 1, 5, 0},           // .PLI: no profile
      {"RANDFL \"A.PLI\" 2 300 5 1", "A.PLI", 2, 4, 5, 1},   // a third field of 300 reads 4
      {"RANDFL \"A.PLI\" 2 0 300 1", "A.PLI", 2, 0, 4, 1},   // a fourth field of 300 reads 4
      {"RANDFL \"A.PLI\" 2 0 7", "A.PLI", 2, 0, 7, 0},       // scale, the around flag missing
  };
  for (const auto& c : cases) {
    const TEdgeSurfaceParams r = torvtest::ReadObjectLine<TEdgeSurfaceParams>(c.line, ReadEdgeSurfaceParams);
    EXPECT_EQ(r.profileName, c.name) << c.line;
    EXPECT_EQ(r.height, c.height) << c.line;
    EXPECT_EQ(+r.edgeProfile, c.edge) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
    EXPECT_EQ(+r.around, c.around) << c.line;
  }
}

TEST_F(EdgeSurface, FlatFillInsideAndAroundMatchesNumpy) {
  const struct {
    int mode;
    float height;
    bool around;
  } cases[] = {
      {kRelCopy, 1, false}, {kRelAdd, 0.37f, false}, {kRelInvertZ, 1, false}, {kRelMultiply, 2, false},
      {kRelCopy, 1, true},  {kRelMax, 0.2f, true},
  };
  PutRecords(kVectorStoreName, kSquare);
  for (const auto& c : cases) {
    Put("RELAR0.TMR", before_);
    ComputeEdgeSurfaceRelief(false, uint8_t(c.mode), c.around, false, c.height);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(FlatMatches(kVectorStoreName, c.mode, c.height, c.around)) << c.mode << " " << c.around;
  }
}

// The falling profile (5 at the path, 0 at 5 mm) stamped along the square
// only: near its sides the profile, in the middle the flat height; around
// the square the relief's frame gets no profile.
TEST_F(EdgeSurface, TheEdgeProfileIsStampedAlongTheContoursOnly) {
  PutRecords(kVectorStoreName, kSquare);
  const std::string zero = replaytest::ReliefBytes([](int, int) { return int16_t(0); });
  for (const bool around : {false, true}) {
    Put("RELAR0.TMR", zero);
    CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
    ComputeEdgeSurfaceRelief(true, kRelCopy, around, false, 1);
    ASSERT_EQ(ErrorCode, 0);
    EXPECT_NEAR(CellAt(10, 16), 500, 2) << "on the contour: the profile's top";
    EXPECT_NEAR(CellAt(12, 16), 300, 2) << "2 mm from it";
    if (!around) EXPECT_EQ(CellAt(18, 16), 100) << "the middle: the flat height";
    else EXPECT_EQ(CellAt(18, 16), 0) << "the middle stays empty";
    if (around) EXPECT_EQ(CellAt(1, 1), 100) << "the frame: flat, no profile";
    else EXPECT_EQ(CellAt(1, 1), 0);
    EXPECT_NEAR(CellAt(5, 16), around ? 100 : 0, 0) << "beyond the profile";
  }
}

TEST_F(EdgeSurface, FloatFormMatchesThe16BitOne) {
  PutRecords(kVectorStoreName, kSquare);
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  Put("RELAR0.TMR", replaytest::ReliefBytes([](int, int) { return int16_t(0); }));
  ComputeEdgeSurfaceRelief(true, kRelCopy, false, false, 1);
  ASSERT_EQ(ErrorCode, 0);
  TReliefHeader fh;
  BuildFloatReliefHeader(fh, replaytest::kRows, replaytest::kCols, 1, 1, 0, 0, "FLOAT");
  Put("SRELAR0.TMR", relieftest::Bytes(fh, std::vector<float>(replaytest::kRows * replaytest::kCols, 0.0f)));
  ComputeEdgeSurfaceReliefFloat(true, kRelCopy, false, false, 1);
  ASSERT_EQ(ErrorCode, 0);
  const std::string cells16 = Get("RELAR0.TMR"), cellsFloat = Get("SRELAR0.TMR");
  ASSERT_EQ(cellsFloat.size(), 128u + 4 * replaytest::kRows * replaytest::kCols);
  int differing = 0, heights = 0;
  for (int i = 0; i < replaytest::kRows * replaytest::kCols; ++i) {
    int16_t c = 0;
    float f = 0;
    std::memcpy(&c, cells16.data() + 128 + 2 * i, 2);
    std::memcpy(&f, cellsFloat.data() + 128 + 4 * i, 4);
    differing += std::fabs(f - c * replaytest::kZUnit) > 0.3f;  // the forms' own scan margins
    heights += c != 0;
  }
  EXPECT_GT(heights, 200);
  EXPECT_LT(differing, heights / 10) << "the same surface, edge cells aside";
}

TEST_F(EdgeSurface, AReplayWhoseProfileHasGoneStampsNoStaleProfile) {
  PutStoredOperation("\"GONE.PLI\" 1 1 0 0");
  // An earlier operation's profile is still in the scratch file.
  CopyOrAppendRecordFile(Project("LIN.PLI"), kProfileScratchName, kCopyNew, 0);
  Put("RELAR0.TMR", before_);
  Script("key Enter\n");
  ASSERT_TRUE(CopyListObjectToStore(0));
  ReplayEdgeSurfaceOperation(1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_NE(Transcript().find("GONE.PLI"), std::string::npos) << Transcript();
  EXPECT_EQ(Get(kProfileScratchName), "");
  PutRecords("CHAIN.TMP", kSquare);
  EXPECT_TRUE(FlatMatches("CHAIN.TMP", kRelCopy, 1, false)) << "the flat surface only";
}

TEST_F(EdgeSurface, EdgeProfileOnWithoutAProfileIsStoredOff) {
  PutRecords(kScratchStoreName, kSquare);
  TEdgeSurfaceDialog fresh;
  fresh.params.height = 1;
  fresh.params.edgeProfile = 0;
  const TEdgeSurfaceDialog on = [&] {
    TEdgeSurfaceDialog d = fresh;
    d.params.edgeProfile = 1;
    return d;
  }();
  Script(ClickWorld(10, 12) + ClickKindRow(EdgeSurfaceKind, EdgeSurfaceSteps, kEdgeFlagRow, fresh) +
         ClickKindRow(EdgeSurfaceKind, EdgeSurfaceSteps, 14, on));
  ReliefOperationEntry(kEdgeSurfaceKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(LineOf(1), "RANDFL \".PLI\" 1 0 4 0") << Transcript();
  PutRecords("CHAIN.TMP", kSquare);
  EXPECT_TRUE(FlatMatches("CHAIN.TMP", kRelAdd, 1, false));
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
}

}  // namespace

}  // namespace edge_surface_test
