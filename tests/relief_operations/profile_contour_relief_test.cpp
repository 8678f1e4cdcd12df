// The profile relief in closed contours: its property line (reals with
// three decimals, level and distortion clamped on reading), the method
// captions of stored codes the chooser never offers, the start values (a
// line gone gives the reader's defaults, a new operation parameter block
// 63), a new operation through the dialog whose typed scales are clamped
// as the reader clamps them (its relief equals the contour-distance relief
// of its values, its replay equals it byte for byte), and the refusals:
// OK without a profile (2693, the dialog stays), Esc, open contours (1289).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/record_files.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/profile_contour_relief.h"
#include "replay_test_support.h"
#include "support/property_line.h"

namespace profile_contour_relief_test {

namespace {

using replaytest::Rec;
using replaytest::TRecs;

const TRecs kSquare = replaytest::Square(5, 5, 20);

class ProfileContour : public replaytest::ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    before_ = Get("RELAR0.TMR");
    const uint8_t zero[sizeof(TDistanceReliefParams)] = {};
    PutParamBlock(kDistanceReliefBlock, zero, sizeof zero);
  }
  static std::string ClickRow(int row, const TProfileContourDialog& d = {}, bool editing = false) {
    return ClickKindRow(ProfileContourKind, ProfileContourSteps, row, d, editing);
  }
  std::string before_;
};

TEST_F(ProfileContour, PropertyLineRoundTripAndReaderCases) {
  PutRecords(kVectorStoreName, kSquare);
  TProfileContourParams p;
  p.profileName = "PROFIL 1.PLI";
  p.mode = 5;
  p.gapWidth = 3;
  p.lowerLimit = 0.25f;
  p.passes = 2;
  p.method = 34;
  p.level = 1.5f;
  p.distortion = 2;
  p.around = 1;
  ASSERT_TRUE(WriteProfileContourParams(kVectorStoreName, p));
  EXPECT_EQ(LineOf(1), "SPIEGF \"PROFIL 1.PLI\" 5 3 0.250 2 34 1.500 2.000 1");
  const struct {
    const char* line;
    const char* name;
    int mode, gap;
    float lower;
    int passes, method;
    float level, distortion;
    int around;
  } cases[] = {
      {"", "", 4, 2, 0, 0, 1, 1, 1, 0},                                          // no line: defaults
      {"SPIEGF \"A.PLI\" 4 2 0.000 0 1 0.000 0.000 0", "A.PLI", 4, 2, 0, 0, 1, 1, 1, 0},   // 0 reads 1
      {"SPIEGF \"A.PLI\" 4 2 0.000 0 1 -3.000 0.005 0", "A.PLI", 4, 2, 0, 0, 1, 0.01f, 0.01f, 0},  // 0.01
      {"SPIEGF \"A.PLI\" 4 2 0.000 0 1 250.000 100.5 0", "A.PLI", 4, 2, 0, 0, 1, 100, 100, 0},     // 100
      {"SPIEGF \"A.PLI\" 132 5 -1.500 5 2 1.000 1.000 1", "A.PLI", 132, 5, -1.5f, 5, 2, 1, 1, 1},  // method 2
      {"SPIEGF \"A.PLI\" 4 2 0.000 0 146 1.000 1.000 0", "A.PLI", 4, 2, 0, 0, 146, 1, 1, 0},       // method 146
      {"SPIEGF \"A.PLI\" 4 2 0.000 0 3 1.000", "A.PLI", 4, 2, 0, 0, 3, 1, 1, 0},  // a short line
  };
  for (const auto& c : cases) {
    const TProfileContourParams r = torvtest::ReadObjectLine<TProfileContourParams>(c.line, ReadProfileContourParams);
    EXPECT_EQ(r.profileName, c.name) << c.line;
    EXPECT_EQ(+r.mode, c.mode) << c.line;
    EXPECT_EQ(+r.gapWidth, c.gap) << c.line;
    EXPECT_EQ(r.lowerLimit, c.lower) << c.line;
    EXPECT_EQ(+r.passes, c.passes) << c.line;
    EXPECT_EQ(+r.method, c.method) << c.line;
    EXPECT_FLOAT_EQ(r.level, c.level) << c.line;
    EXPECT_FLOAT_EQ(r.distortion, c.distortion) << c.line;
    EXPECT_EQ(+r.around, c.around) << c.line;
  }
  // The stored codes 2 and 146 keep their ball caption and their value.
  EXPECT_EQ(GetDistanceMethodCaption(2), GetMessageText(2713, -39) + " 0");
  EXPECT_EQ(GetDistanceMethodCaption(146), GetMessageText(2713, -39) + " 9");
  TProfileContourParams r = torvtest::ReadObjectLine<TProfileContourParams>(
      "SPIEGF \"A.PLI\" 4 2 0.000 0 146 1.000 1.000 0", ReadProfileContourParams);
  PutRecords(kVectorStoreName, kSquare);
  ASSERT_TRUE(WriteProfileContourParams(kVectorStoreName, r));
  EXPECT_EQ(LineOf(1), "SPIEGF \"A.PLI\" 4 2 0.000 0 146 1.000 1.000 0");
}

TEST_F(ProfileContour, GapAndPassesCycleWithinTheirRanges) {
  TGeneratorRun run;
  TProfileContourDialog d;
  std::string gaps, passes;
  for (int i = 0; i < 6; ++i) {
    ProfileContourSteps.actOnRow(run, d, kProfileContourGapRow);
    ProfileContourSteps.actOnRow(run, d, kProfileContourPassesRow);
    gaps += std::to_string(d.params.gapWidth);
    passes += std::to_string(d.params.passes);
  }
  EXPECT_EQ(gaps, "345123");
  EXPECT_EQ(passes, "123450");
}

// A new operation starts from block 63, an edited one from its line, and
// an edited one without a line from the reader's defaults, not the block.
TEST_F(ProfileContour, StartValuesFromTheBlockOrTheLine) {
  TDistanceReliefParams block;
  block.heightOffset = 0.5f;
  block.heightScale = 3;
  block.distanceScale = 0;  // kept as the reader keeps it
  block.mode = kRelCopy;
  block.columnStep = 9;     // outside 1..5
  block.method = 50;
  block.smoothing = 4;
  block.frame = 1;
  PutParamBlock(kDistanceReliefBlock, &block, sizeof block);
  TGeneratorRun run;
  TProfileContourDialog d;
  ProfileContourSteps.initialValues(run, d, false);
  EXPECT_EQ(d.params.lowerLimit, 0.5f);
  EXPECT_EQ(d.params.level, 3.0f);
  EXPECT_EQ(d.params.distortion, 1.0f);
  EXPECT_EQ(+run.mode, kRelCopy);
  EXPECT_EQ(+d.params.gapWidth, 2);
  EXPECT_EQ(+d.params.method, 50);
  EXPECT_EQ(+d.params.passes, 4);
  EXPECT_EQ(+d.params.around, 1);
  EXPECT_EQ(run.profileName, "");
  run.editing = true;
  run.objectNumber = 1;
  ProfileContourSteps.initialValues(run, d, true);  // no line
  EXPECT_EQ(d.params.level, 1.0f);
  EXPECT_EQ(+d.params.method, 1);
  EXPECT_EQ(+run.mode, 4);
  // A block never stored: the reader's defaults too.
  const uint8_t zero[sizeof(TDistanceReliefParams)] = {};
  PutParamBlock(kDistanceReliefBlock, zero, sizeof zero);
  run = TGeneratorRun{};
  ProfileContourSteps.initialValues(run, d, false);
  EXPECT_EQ(d.params.level, 1.0f);
  EXPECT_EQ(+d.params.gapWidth, 2);
  EXPECT_EQ(+d.params.method, 1);
}

// Typed scales are kept as the reader keeps them (level 0 gives 1,
// distortion 250 gives 100), so the new operation and its replay build the
// same relief; both are the contour-distance relief of the stored values.
TEST_F(ProfileContour, NewOperationThroughTheDialogAndItsReplay) {
  PutRecords(kScratchStoreName, kSquare);
  Script(ClickWorld(5, 15) + ClickRow(kProfileContourOpenRow) + EditorOk() + ClickRow(kProfileContourLevelRow) +
         "text 0\nkey Enter\n" + ClickRow(kProfileContourDistortionRow) + "text 250\nkey Enter\n" +
         ClickRow(kProfileContourOkRow));
  ReliefOperationEntry(kProfileContourKeyword, 1, 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_EQ(MessageBoxes(), 0) << Transcript();
  EXPECT_EQ(LineOf(1), "SPIEGF \"SPIE0001.PLI\" 4 2 0.000 0 1 1.000 100.000 0");
  ASSERT_TRUE(Exists("RO000001.TMR"));
  const TRecs list = Records(replaytest::kListName);
  ASSERT_EQ(list.size(), kSquare.size());
  EXPECT_EQ(float(list[0].z), -1001.0f);
  TDistanceReliefParams block;
  GetParamBlock(kDistanceReliefBlock, &block, sizeof block);
  EXPECT_EQ(block.distanceScale, 100.0f) << "the confirmed values kept in block 63";
  EXPECT_EQ(block.heightScale, 1.0f);
  const std::string made = Get("RELAR0.TMR");
  EXPECT_NE(made, before_);

  // The same relief by the contour-distance relief of the stored values.
  Put("RELAR0.TMR", before_);
  PutRecords(kVectorStoreName, kSquare);
  CopyOrAppendRecordFile(Project("SPIE0001.PLI"), kDistanceProfileName, kCopyNew, 0);
  TProfileContourParams p;
  p.distortion = 100;
  BuildProfileDistanceRelief(ProfileContourDistanceParams(p), false);
  EXPECT_TRUE(Get("RELAR0.TMR") == made) << "the entry computes the stored values";
  Put(kVectorStoreName, "");

  // The recompute without the copy: byte for byte.
  ExpectReplayRemakes(before_, made);
  EXPECT_TRUE(Exists("RO000001.TMR"));

  // The profile gone: named, nothing built.
  std::filesystem::remove(HostOf("RO000001.TMR"));
  std::filesystem::remove(Project("SPIE0001.PLI"));
  Put("RELAR0.TMR", before_);
  Script("key Enter\n");
  ReplayReliefOperations(false);
  EXPECT_NE(Transcript().find("SPIE0001.PLI"), std::string::npos) << Transcript();
  EXPECT_TRUE(Get("RELAR0.TMR") == before_);
}

TEST_F(ProfileContour, RefusalsLeaveNothingBehind) {
  const TRecs line = {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 25, 5)};
  struct TCase {
    TRecs contours;
    std::string script;
    int16_t message;  // shown; 0: none
  } cases[] = {
      // OK without a profile: 2693 and the dialog stays; then Esc.
      {kSquare, ClickWorld(5, 15) + ClickRow(kProfileContourOkRow) + "key Enter\n" + "key Esc\n", 2693},
      // Esc at once.
      {kSquare, ClickWorld(5, 15) + "key Esc\n", 0},
      // An open line: 1289, no dialog.
      {line, ClickWorld(15, 5) + "key Enter\n", 1289},
  };
  for (const TCase& c : cases) {
    const size_t from = Transcript().size();
    Put("RELAR0.TMR", before_);
    PutRecords(kScratchStoreName, c.contours);
    Script(c.script);
    GenerateProfileContourRelief(1);
    const std::string t = Transcript().substr(from);
    int boxes = 0;
    for (size_t at = t.find("msgbox|"); at != std::string::npos; at = t.find("msgbox|", at + 1)) ++boxes;
    EXPECT_EQ(boxes, c.message != 0 ? 1 : 0) << t;
    if (c.message != 0) {
      EXPECT_NE(t.find(plat::Utf8FromDos(GetMessageText(c.message, -39))), std::string::npos) << t;
    }
    EXPECT_EQ(Get("RELAR0.TMR"), before_);
    EXPECT_EQ(LineOf(1), "");
    EXPECT_EQ(Get(replaytest::kListName), "");
    EXPECT_EQ(Records(kScratchStoreName).size(), c.contours.size()) << "the contours handed back";
    EXPECT_TRUE(Records(kVectorStoreName).empty());
  }
}

}  // namespace

}  // namespace profile_contour_relief_test
