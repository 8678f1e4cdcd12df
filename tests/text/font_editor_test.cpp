// The font editor's tools on small fonts made here: the chooser's steps,
// glyph extents, arc rounding, storing, moving and deleting characters,
// reversing glyphs and correcting their contour directions, the font-wide
// transformation, naming unnamed fonts, and the text editor's character
// offsets and character table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "font_bytes.h"
#include "font_folder.h"
#include "font_screen.h"
#include "frame/arc_fit_setting.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/font_index.h"
#include "platform/files.h"
#include "support/arc_sampler_settings.h"
#include "support/param_image.h"
#include "support/record_folder.h"
#include "text/character_choice_list.h"
#include "text/character_offsets.h"
#include "text/character_tools.h"
#include "text/font_editor_loop.h"
#include "text/font_file.h"
#include "text/font_transform.h"
#include "text/glyph_direction.h"
#include "text/glyph_view.h"

namespace font_editor_test {

namespace {

namespace fs = std::filesystem;
using torvtest::ReadHostFile;
using torvtest::WriteHostFile;
using texttest::RawBytes;
using texttest::Rec;

const std::string kPairTable = texttest::PatternPairTable(7, 199, 90);

// A font of the given glyphs, each of width 2.00, named name.
std::string MakeFont(const std::map<int, std::vector<TVectorRecord>>& glyphs, bool pairTable,
                     const std::string& name = "KeinName") {
  TFontHeader h;
  BuildDefaultFontHeader(h);
  h.fontName[0] = uint8_t(name.size());
  std::memcpy(h.fontName + 1, name.data(), name.size());
  return texttest::FontBytes(
      h, glyphs, [](int, uint16_t& width) { width = 200; }, pairTable ? kPairTable : "");
}

// A square of side s at (x, y), counter-clockwise (right for an outer
// contour) or clockwise.
std::vector<TVectorRecord> Square(float x, float y, float s, bool ccw) {
  if (ccw) return {Rec(11, x, y), Rec(10, x + s, y), Rec(10, x + s, y + s), Rec(10, x, y + s), Rec(10, x, y)};
  return {Rec(11, x, y), Rec(10, x, y + s), Rec(10, x + s, y + s), Rec(10, x + s, y), Rec(10, x, y)};
}

std::vector<TVectorRecord> Join(std::vector<TVectorRecord> a, const std::vector<TVectorRecord>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void ExpectRecords(const std::vector<TVectorRecord>& want, const std::vector<TVectorRecord>& got, double tolerance,
                   const std::string& what) {
  ASSERT_EQ(want.size(), got.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].type, got[i].type) << what << " " << i;
    EXPECT_NEAR(want[i].x, got[i].x, tolerance) << what << " " << i;
    EXPECT_NEAR(want[i].y, got[i].y, tolerance) << what << " " << i;
    EXPECT_NEAR(want[i].z, got[i].z, tolerance) << what << " " << i;
  }
}

class FontEditorTest : public texttest::FontFolderTest {
 protected:
  void PutFont(const std::string& name, const std::string& bytes) {
    WriteHostFile(Host(name), bytes);
    state_.name = name;
    state_.valid = 1;
    FreeLoadedFont();
    LoadFontFile(name);
  }
  std::vector<TVectorRecord> Glyph(int ch) {
    DecodeGlyphToVectorFile("G.TMP", ch);
    return Read("G.TMP");
  }
  uint16_t Width(int ch) const { return FontHeader.glyphs[ch - 32].width; }
  std::string Transcript() { return ReadHostFile(Host("transcript.txt")); }
  int Count(const std::string& text) {
    const std::string t = Transcript();
    int n = 0;
    for (size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }
  TFontEditorState state_;
};

// --- the chooser -------------------------------------------------------------------------

TEST(CharacterChooser, ClampsAndPages) {
  EXPECT_EQ(ClampChooserCode(1), 32);
  EXPECT_EQ(ClampChooserCode(300), 255);
  EXPECT_EQ(ClampChooserCode(65), 65);
  const struct {
    uint16_t from;
    TChooserStep step;
    uint16_t to;
  } kSteps[] = {
      {200, kStepDown, 255}, {179, kStepDown, 254}, {180, kStepDown, 255}, {100, kStepUp, 32},
      {107, kStepUp, 32},    {181, kStepUp, 106},   {32, kStepLeft, 32},   {255, kStepRight, 255},
      {65, kStepRight, 66},  {65, kStepHome, 32},   {65, kStepEnd, 255},
  };
  for (const auto& s : kSteps) EXPECT_EQ(StepChooserCode(s.from, s.step), s.to) << s.from << " step " << int(s.step);
}

// --- extents, rounding, shifting -------------------------------------------------------------

TEST_F(FontEditorTest, ExtentsCountDrawnGeometryOnly) {
  const uint8_t keptResolution = ArcResolution;
  const uint16_t keptWord = ArcResolutionWord;
  ArcResolution = 5;
  ArcResolutionWord = 100;
  SetArcPointLimits(5);
  TGlyphExtents e;
  Write(kGlyphWorkFile, {});
  ComputeGlyphExtents(e);
  EXPECT_EQ(e.minX, 900);
  EXPECT_EQ(e.maxX, -900);
  // A move that nothing draws from does not count; the half circle of
  // radius 1 from (3, 0) counter-clockwise about (2, 0) reaches up to y = 1.
  Write(kGlyphWorkFile, {Rec(11, -50, -50), Rec(11, 1, 0), Rec(10, 3, 0), Rec(13, 1, 0, float(kPi)), Rec(11, 90, 90)});
  ComputeGlyphExtents(e);
  EXPECT_NEAR(e.minX, 1.0, 1e-3);
  EXPECT_NEAR(e.maxX, 3.0, 1e-3);
  EXPECT_NEAR(e.minY, 0.0, 1e-3);
  EXPECT_NEAR(e.maxY, 1.0, 1e-2);
  ArcResolution = keptResolution;
  ArcResolutionWord = keptWord;
  SetArcPointLimits(keptResolution);
}

TEST_F(FontEditorTest, ArcsAreRoundedToTheFontsResolution) {
  const double sweep = -89.9999 * kDegree;
  // From (0, 0) an arc of radius 5.00 starting at 90 degrees, sweeping -90,
  // ends at (5, -5) on a centre at (0, -5).
  Write("S.TMP", {Rec(11, 0, 0), Rec(13, 5.004f, float(90 * kDegree), float(sweep)), Rec(10, 5.005f, -5.0f),
                  Rec(11, 0, 0), Rec(13, 5.0f, float(90 * kDegree), float(-90 * kDegree)), Rec(10, 5.05f, -5.0f),
                  Rec(11, 1, 1), Rec(13, 1.0f, 0, 1.0f)});
  Write("T.TMP", {Rec(11, 7, 7)});
  RoundGlyphArcs("S.TMP", "T.TMP");
  const std::vector<TVectorRecord> t = Read("T.TMP");
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[0].type, 11);  // appended behind what the target held
  EXPECT_EQ(t[2].type, 13);
  EXPECT_FLOAT_EQ(t[2].x, 5.00f);
  EXPECT_NEAR(t[2].z / kDegree, -90.00, 1e-4);
  EXPECT_NEAR(t[2].y / kDegree, 90.00, 1e-4);
  // The line point within 0.01 of the arc's end is dropped; one 0.05 away is written.
  EXPECT_EQ(t[3].type, 11);
  EXPECT_EQ(t[4].type, 13);
  EXPECT_EQ(t[5].type, 10);
  EXPECT_FLOAT_EQ(t[5].x, 5.05f);
  // The arc at the very end has no line point behind it and is not written.
  EXPECT_EQ(t[6].type, 11);
}

TEST_F(FontEditorTest, ShiftingMovesPointsButNotArcValues) {
  Write(kGlyphWorkFile, {Rec(11, 1, 1), Rec(10, 2, 1), Rec(13, 2, 0.5f, 1), Rec(14, 3, 3), Rec(128, 5, 0)});
  ShiftGlyphLeft(0.5);
  ExpectRecords({Rec(11, 0.5f, 1), Rec(10, 1.5f, 1), Rec(13, 2, 0.5f, 1), Rec(14, 2.5f, 3), Rec(128, 5, 0)},
                Read(kGlyphWorkFile), 1e-6, "shifted");
}

// --- storing and the character tools -----------------------------------------------------------

TEST_F(FontEditorTest, StoringGivesTheRightmostPointAsWidth) {
  PutFont("F.HZE", MakeFont({{'A', Square(0, 0, 1, true)}}, true));
  Write(kGlyphWorkFile, {Rec(11, 0, 0), Rec(10, 7.5f, 0), Rec(10, 3, 9)});
  ASSERT_TRUE(StoreWorkGlyphAs(state_, 200));
  EXPECT_EQ(Width(200), 750);
  EXPECT_TRUE(HasGlyph(200));
  EXPECT_TRUE(HasGlyph('A'));
  EXPECT_EQ(state_.code, 200);
  // The pair table stays behind the glyph code; the old font is the backup.
  const std::string font = ReadHostFile(Host("F.HZE"));
  EXPECT_EQ(font.substr(font.size() - kKerningPairTableSize), kPairTable);
  EXPECT_TRUE(fs::exists(Host("F.BAK")));
}

TEST_F(FontEditorTest, StoringRefusesTooLittleAndTooLarge) {
  PutFont("F.HZE", MakeFont({}, false));
  const std::string before = ReadHostFile(Host("F.HZE"));
  Write(kGlyphWorkFile, {Rec(11, 0, 0)});
  EXPECT_FALSE(StoreWorkGlyphAs(state_, 'A'));
  Write(kGlyphWorkFile, {Rec(11, 0, 0), Rec(10, 300.5f, 0)});
  EXPECT_FALSE(StoreWorkGlyphAs(state_, 'A'));
  EXPECT_EQ(ReadHostFile(Host("F.HZE")), before);
  EXPECT_EQ(Count("Nichts zu bearbeiten"), 1) << Transcript();
  EXPECT_EQ(Count("Zeichen zu gro"), 1) << Transcript();
}

TEST_F(FontEditorTest, MovingCopyingAndDeletingCharacters) {
  PutFont("F.HZE", MakeFont({{'B', Square(0, 0, 3, true)}, {'C', Square(1, 1, 1, true)}}, false));
  SetGlyphWidth('B', 3.5);
  TransferCharacter('B', 201, true);
  EXPECT_FALSE(HasGlyph('B'));
  ASSERT_TRUE(HasGlyph(201));
  EXPECT_EQ(Width(201), 350);
  ExpectRecords(Square(0, 0, 3, true), Glyph(201), 1e-6, "moved");
  TransferCharacter('C', 202, false);
  EXPECT_TRUE(HasGlyph('C'));
  ExpectRecords(Square(1, 1, 1, true), Glyph(202), 1e-6, "copied");
  DeleteCharacter(201);
  EXPECT_FALSE(HasGlyph(201));
  EXPECT_TRUE(HasGlyph(202));
  EXPECT_EQ(NextCodeWithGlyph('A'), 'C');
  EXPECT_EQ(NextCodeWithGlyph(202), 256);
  EXPECT_TRUE(IsGlyphTableSound());
}

TEST_F(FontEditorTest, TheBearingShiftsTheGlyphAndKeepsItsRightSide) {
  PutFont("F.HZE", MakeFont({{'A', {Rec(11, 1, 0), Rec(10, 4, 0), Rec(10, 2.5f, 5)}}}, false));
  SetGlyphWidth('A', 4.0);
  DecodeGlyphToVectorFile(kGlyphWorkFile, 'A');
  // Snapping takes the nearest x of the glyph's points.
  EXPECT_FLOAT_EQ(float(SnapToNearestX(1.2, CollectGlyphSnapXs())), 1.0f);
  EXPECT_EQ(SnapToNearestX(1.2, {}), 1.2);
  ApplyLeftBearing(state_, 'A', 1.0);
  EXPECT_EQ(Width('A'), 300);
  ExpectRecords({Rec(11, 0, 0), Rec(10, 3, 0), Rec(10, 1.5f, 5)}, Glyph('A'), 1e-6, "shifted");
}

TEST(CharacterTools, TheWidthLineRoundsToATenthAndNotBelowZero) {
  EXPECT_DOUBLE_EQ(RoundWidthLineX(7.46), 7.5);
  EXPECT_DOUBLE_EQ(RoundWidthLineX(-2.0), 0.0);
  EXPECT_DOUBLE_EQ(RoundWidthLineX(NAN), 0.0);
}

// --- entering the editor ------------------------------------------------------------------------

TEST_F(FontEditorTest, ReEntryAfterTheFontWasDeletedMeansNoFont) {
  PutFont("F.HZE", MakeFont({}, false));
  state_.code = 90;
  TFontEditorState kept = state_;
  TakeEditorFontOnEntry(kept);
  EXPECT_EQ(kept.valid, 1);
  EXPECT_EQ(kept.code, 90);
  fs::remove(Host("F.HZE"));
  TakeEditorFontOnEntry(state_);
  EXPECT_EQ(state_.name, "");
  EXPECT_EQ(state_.valid, 255);
  EXPECT_EQ(state_.code, 65);
  EXPECT_EQ(state_.width, 0.0f);
}

TEST_F(FontEditorTest, TheBackupGoesWithTheFontsName) {
  state_.name = "F.HZE";
  WriteHostFile(Host("F.BAK"), "old");
  DeleteFontBackup(state_);
  EXPECT_FALSE(fs::exists(Host("F.BAK")));
}

// The intermediate glyph comes in as it is without an arc tolerance, and
// with one its point chains become arcs.
TEST_F(FontEditorTest, TheIntermediateGlyphIsTakenWithArcsFitted) {
  torvtest::TZeroedParamImage params;
  params.Install();
  std::vector<TVectorRecord> circle{Rec(11, 5, 0)};
  for (int i = 1; i <= 72; ++i)
    circle.push_back(Rec(10, float(5 * std::cos(i * 5 * kDegree)), float(5 * std::sin(i * 5 * kDegree))));
  Write(kIntermediateGlyphFile, circle);
  TakeIntermediateGlyph();
  ExpectRecords(circle, Read(kGlyphWorkFile), 0, "copied");
  SetArcFitTolerance(0.02f);
  TakeIntermediateGlyph();
  int arcs = 0;
  for (const TVectorRecord& r : Read(kGlyphWorkFile)) arcs += r.type == 13;
  EXPECT_GT(arcs, 0);
  EXPECT_LT(Read(kGlyphWorkFile).size(), circle.size());
  EXPECT_EQ(Read(kIntermediateGlyphFile).size(), circle.size()) << "the intermediate glyph stays";
  params.Restore();
}

// --- reversing and directions ----------------------------------------------------------------------

TEST_F(FontEditorTest, ReverseRecordOrderAdjustsTheTypes) {
  const struct {
    const char* what;
    std::vector<TVectorRecord> in, out;
  } kCases[] = {
      {"open polyline", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 2, 1)},
       {Rec(11, 2, 1), Rec(10, 1, 0), Rec(10, 0, 0)}},
      {"Bezier", {Rec(11, 0, 0), Rec(14, 1, 1), Rec(15, 2, 1), Rec(16, 3, 0)},
       {Rec(11, 3, 0), Rec(14, 2, 1), Rec(15, 1, 1), Rec(16, 0, 0)}},
      {"two contours", {Rec(11, 0, 0), Rec(10, 1, 0), Rec(11, 5, 5), Rec(10, 6, 5)},
       {Rec(11, 6, 5), Rec(10, 5, 5), Rec(11, 1, 0), Rec(10, 0, 0)}},
      {"curve piece", {Rec(11, 0, 0), Rec(25, 1, 1), Rec(26, 2, 0)},
       {Rec(11, 2, 0), Rec(25, 1, 1), Rec(26, 0, 0)}},
      {"layer record dropped", {Rec(11, 0, 0), Rec(128, 3, 0), Rec(10, 1, 0)},
       {Rec(11, 1, 0), Rec(10, 0, 0)}},
  };
  for (const auto& c : kCases) {
    Write("S.TMP", c.in);
    EXPECT_TRUE(ReverseRecordOrder("S.TMP", "T.TMP")) << c.what;
    ExpectRecords(c.out, Read("T.TMP"), 0, c.what);
  }
  for (int stop : {13, 17, 18}) {
    Write("S.TMP", {Rec(11, 0, 0), Rec(uint8_t(stop), 1, 1), Rec(10, 2, 2)});
    EXPECT_FALSE(ReverseRecordOrder("S.TMP", "T.TMP")) << int(stop);
  }
}

// A glyph of more than 1000 records is reversed as one piece, not block by block.
TEST_F(FontEditorTest, ALargeGlyphIsReversedWhole) {
  std::vector<TVectorRecord> in{Rec(11, 0, 0)};
  for (int i = 1; i < 2500; ++i) in.push_back(Rec(10, float(i), float(i % 7)));
  Write("S.TMP", in);
  ASSERT_TRUE(ReverseRecordOrder("S.TMP", "T.TMP"));
  const std::vector<TVectorRecord> out = Read("T.TMP");
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(out[i].type, i == 0 ? 11 : 10) << i;
    EXPECT_EQ(float{out[i].x}, float{in[in.size() - 1 - i].x}) << i;
  }
}

// A glyph with arcs is reversed through lines and an arc fit back into its
// own file: Esc during that fit, confirmed with yes, leaves the glyph as it
// was (no fit of a part of it takes its place); run through, it is reversed.
TEST_F(FontEditorTest, EscDuringTheArcFitOfAReversalKeepsTheGlyph) {
  torvtest::TZeroedParamImage params;
  params.Install();
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  std::vector<TVectorRecord> glyph{Rec(11, 10, 0), Rec(13, 10, 0, float(kTwoPi))};
  for (int i = 1; i <= 600; ++i) glyph.push_back(Rec(10, float(10 + i * 0.05), float(i % 2 == 0 ? 0 : 0.5)));
  Write("GLYPH.TMP", glyph);
  WriteHostFile(Host("script.txt"), "answer y\n");
  plat::ResetScript();
  PushKeyCode(27);
  EXPECT_FALSE(ReverseGlyphFile("GLYPH.TMP")) << "a stopped fit is no reversal";
  EXPECT_EQ(Count("Vorgang abbrechen?"), 1);
  ExpectRecords(glyph, Read("GLYPH.TMP"), 0, "stopped");
  ErrorCode = 0;
  WriteHostFile(Host("script.txt"), "");
  plat::ResetScript();
  EXPECT_TRUE(ReverseGlyphFile("GLYPH.TMP"));
  params.Restore();
  const std::vector<TVectorRecord> reversed = Read("GLYPH.TMP");
  ASSERT_FALSE(reversed.empty());
  EXPECT_NEAR(float(reversed.front().x), 40.0f, 0.001f) << "starts where the glyph ended";
}

// The arc fit that ends a reversal, and the one that brings the
// intermediate glyph back, on a disk that fills while the fit is written:
// the glyph stays record for record, the road reports failure and the
// write error stays named (ErrorCode) for the editor to say.
TEST_F(FontEditorTest, AnArcFitThatCannotBeWrittenKeepsTheGlyph) {
  torvtest::TZeroedParamImage params;
  params.Install();
  SetArcFitTolerance(0.02f);
  // A circle of radius 5 as arcs, and the same circle as 72 line points.
  const std::vector<TVectorRecord> arcs{Rec(11, 10, 5), Rec(13, 5, 0, float(kPi)), Rec(13, 5, float(kPi), float(kPi))};
  std::vector<TVectorRecord> lines{Rec(11, 10, 5)};
  for (int i = 1; i <= 72; ++i)
    lines.push_back(Rec(10, float(5 + 5 * std::cos(i * kTwoPi / 72)), float(5 + 5 * std::sin(i * kTwoPi / 72))));
  const std::vector<TVectorRecord> square = Square(0, 0, 10, true);
  const struct {
    const char* name;
    std::vector<TVectorRecord> glyph;
    bool (*refit)();
  } cases[] = {
      {"reversal", arcs, [] { return ReverseGlyphFile("GLYPH.TMP"); }},
      {"intermediate glyph", square, [] { return ConvertGlyphWithArcFit("LINES.TMP", "GLYPH.TMP"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes the road writes in all, and those of its fit alone (its last write).
    Write("GLYPH.TMP", c.glyph);
    Write("LINES.TMP", lines);
    constexpr int64_t kPlenty = int64_t(1) << 40;
    plat::gDiskBytesLeft = kPlenty;
    ErrorCode = 0;
    ASSERT_TRUE(c.refit());
    const int64_t used = kPlenty - plat::gDiskBytesLeft;
    const int64_t fit = int64_t(Bytes("GLYPH.TMP").size());
    ASSERT_GT(fit, 0);
    ASSERT_GT(used, fit);
    // Again, with the disk full half way through the fit.
    Write("GLYPH.TMP", c.glyph);
    Write("LINES.TMP", lines);
    plat::gDiskBytesLeft = used - fit / 2;
    const bool done = c.refit();
    plat::gDiskBytesLeft = -1;
    EXPECT_FALSE(done);
    EXPECT_NE(ErrorCode, 0) << "the write error is named";
    ExpectRecords(c.glyph, Read("GLYPH.TMP"), 0, c.name);
    ErrorCode = 0;
  }
  params.Restore();
}

TEST(GlyphDirections, ContoursAreJudgedByTheirDirectionAndNesting) {
  const auto outerRight = Square(0, 0, 10, true), outerWrong = Square(0, 0, 10, false);
  const auto holeRight = Square(3, 3, 4, false), holeWrong = Square(3, 3, 4, true);
  EXPECT_EQ(JudgeGlyphContours(Join(outerWrong, holeWrong)), (std::vector<uint8_t>{1, 1}));
  EXPECT_EQ(JudgeGlyphContours(Join(outerRight, holeRight)), (std::vector<uint8_t>{0, 0}));
  EXPECT_EQ(JudgeGlyphContours(Join(outerRight, holeWrong)), (std::vector<uint8_t>{0, 1}));
  // Ends 0.06 apart: open, never wrong; 0.04 apart: closed.
  std::vector<TVectorRecord> open = outerWrong, nearlyClosed = outerWrong;
  open.back().x = 0.06f;
  nearlyClosed.back().x = 0.04f;
  EXPECT_EQ(JudgeGlyphContours(open), std::vector<uint8_t>{0});
  EXPECT_EQ(JudgeGlyphContours(nearlyClosed), std::vector<uint8_t>{1});
  // Three records or fewer are not judged.
  EXPECT_EQ(JudgeGlyphContours({Rec(11, 0, 0), Rec(10, 1, 0), Rec(10, 0, 0)}), std::vector<uint8_t>{});
}

TEST_F(FontEditorTest, AWrongGlyphIsCorrectedARightOneLeftAlone) {
  PutFont("F.HZE", MakeFont({}, false));
  const auto outerRight = Square(0, 0, 10, true), outerWrong = Square(0, 0, 10, false);
  const auto holeRight = Square(3, 3, 4, false), holeWrong = Square(3, 3, 4, true);
  Write(kGlyphWorkFile, Join(outerRight, holeRight));
  EXPECT_FALSE(CorrectGlyphDirection(state_));
  ExpectRecords(Join(outerRight, holeRight), Read(kGlyphWorkFile), 0, "right O");
  Write(kGlyphWorkFile, Join(outerWrong, holeWrong));
  EXPECT_TRUE(CorrectGlyphDirection(state_));
  EXPECT_EQ(JudgeGlyphContours(Read(kGlyphWorkFile)), (std::vector<uint8_t>{0, 0}));
  // Only the hole wrong: reversing the glyph as a whole would only make the
  // outer contour wrong instead. The hole alone turns; the outer contour
  // stays record for record, and a second test finds nothing to correct.
  Write(kGlyphWorkFile, Join(outerRight, holeWrong));
  EXPECT_TRUE(CorrectGlyphDirection(state_));
  const std::vector<TVectorRecord> corrected = Read(kGlyphWorkFile);
  EXPECT_EQ(JudgeGlyphContours(corrected), (std::vector<uint8_t>{0, 0}));
  ASSERT_EQ(corrected.size(), outerRight.size() + holeWrong.size());
  ExpectRecords(outerRight, std::vector<TVectorRecord>(corrected.begin(), corrected.begin() + long(outerRight.size())),
                0, "outer kept");
  EXPECT_FALSE(CorrectGlyphDirection(state_));
  // Only the outer contour wrong: likewise only it turns.
  Write(kGlyphWorkFile, Join(outerWrong, holeRight));
  EXPECT_TRUE(CorrectGlyphDirection(state_));
  EXPECT_EQ(JudgeGlyphContours(Read(kGlyphWorkFile)), (std::vector<uint8_t>{0, 0}));
}

TEST_F(FontEditorTest, AGlyphWithArcsGoesThroughLinesAndBackToArcs) {
  torvtest::TZeroedParamImage params;
  params.Install();
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  // The arcs come back within the arc tolerance of the settings.
  SetArcFitTolerance(0.02f);
  PutFont("F.HZE", MakeFont({}, false));
  // A full circle of radius 5 about (5, 0), clockwise: wrong for an outer contour.
  Write(kGlyphWorkFile, {Rec(11, 0, 0), Rec(13, 5, float(kPi), float(-kPi)), Rec(13, 5, 0, float(-kPi))});
  EXPECT_TRUE(CorrectGlyphDirection(state_));
  const std::vector<TVectorRecord> out = Read(kGlyphWorkFile);
  int arcs = 0;
  double sweep = 0;
  for (const TVectorRecord& r : out) {
    if (r.type == 13) {
      ++arcs;
      sweep += r.z;
    }
  }
  EXPECT_GT(arcs, 0) << "arcs come back";
  EXPECT_NEAR(sweep, 2 * kPi, 0.05) << "counter-clockwise now";
  EXPECT_FALSE(fs::exists(Host("VekAR3.BAK")));
  // A right outer circle about (5, 5) with a wrong square hole: the hole
  // alone turns, and the outer circle comes back as arcs running as before.
  std::vector<TVectorRecord> ring{Rec(11, 10, 5), Rec(13, 5, 0, float(kPi)), Rec(13, 5, float(kPi), float(kPi))};
  for (const TVectorRecord& r : Square(3, 3, 4, true)) ring.push_back(r);
  Write(kGlyphWorkFile, ring);
  EXPECT_TRUE(CorrectGlyphDirection(state_));
  double ringSweep = 0;
  for (const TVectorRecord& r : Read(kGlyphWorkFile))
    if (r.type == 13) ringSweep += r.z;
  EXPECT_NEAR(ringSweep, 2 * kPi, 0.05) << "the outer circle still counter-clockwise";
  EXPECT_FALSE(CorrectGlyphDirection(state_)) << "nothing left to correct";
  EXPECT_FALSE(fs::exists(Host("VekAR3.BAK")));
  params.Restore();
}

// A right outer square with a wrong hole that has a Bezier side: the hole
// alone turns, record for record, its Bezier controls swapped and its end
// now where it began; nothing is refitted. With a right hole and a wrong
// outer square the outer one alone turns and the Bezier hole stays as it was.
TEST_F(FontEditorTest, AWrongContourWithBezierCurvesTurnsExactly) {
  PutFont("F.HZE", MakeFont({}, false));
  const std::vector<TVectorRecord> holeWrong{Rec(11, 3, 3), Rec(10, 7, 3), Rec(14, 8, 5), Rec(15, 8, 6),
                                             Rec(16, 7, 7), Rec(10, 3, 7), Rec(10, 3, 3)};
  const std::vector<TVectorRecord> holeTurned{Rec(11, 3, 3), Rec(10, 3, 7), Rec(10, 7, 7), Rec(14, 8, 6),
                                              Rec(15, 8, 5), Rec(16, 7, 3), Rec(10, 3, 3)};
  const auto outerRight = Square(0, 0, 10, true), outerWrong = Square(0, 0, 10, false);
  const struct {
    const char* name;
    std::vector<TVectorRecord> glyph, corrected;
  } cases[] = {
      {"hole wrong", Join(outerRight, holeWrong), Join(outerRight, holeTurned)},
      {"outer wrong", Join(outerWrong, holeTurned), Join(outerRight, holeTurned)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kGlyphWorkFile, c.glyph);
    EXPECT_TRUE(CorrectGlyphDirection(state_));
    ExpectRecords(c.corrected, Read(kGlyphWorkFile), 0, c.name);
    EXPECT_FALSE(CorrectGlyphDirection(state_)) << "nothing left to correct";
    EXPECT_FALSE(fs::exists(Host("VekAR3.BAK")));
  }
}

// The correction cannot write its result (a folder stands where its backup
// goes): the write error is named, the glyph stays record for record and
// the correction is not reported done. Lines only, Bezier curves, arcs, and
// a glyph reversed as a whole.
TEST_F(FontEditorTest, ACorrectionThatCannotBeWrittenChangesNothing) {
  torvtest::TZeroedParamImage params;
  params.Install();
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  SetArcFitTolerance(0.02f);
  PutFont("F.HZE", MakeFont({}, false));
  std::vector<TVectorRecord> ring{Rec(11, 10, 5), Rec(13, 5, 0, float(kPi)), Rec(13, 5, float(kPi), float(kPi))};
  const std::vector<TVectorRecord> bezierHole{Rec(11, 3, 3), Rec(10, 7, 3), Rec(14, 8, 5), Rec(15, 8, 6),
                                              Rec(16, 7, 7), Rec(10, 3, 7), Rec(10, 3, 3)};
  const struct {
    const char* name;
    std::vector<TVectorRecord> glyph;
  } cases[] = {
      {"lines", Join(Square(0, 0, 10, true), Square(3, 3, 4, true))},
      {"Bezier", Join(Square(0, 0, 10, true), bezierHole)},
      {"arcs", Join(ring, Square(3, 3, 4, true))},
      {"whole", Join(Square(0, 0, 10, false), Square(3, 3, 4, true))},
  };
  fs::create_directory(Host("VekAR3.BAK"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kGlyphWorkFile, c.glyph);
    ErrorCode = 0;
    EXPECT_FALSE(CorrectGlyphDirection(state_));
    EXPECT_NE(ErrorCode, 0) << "the write error is told";
    ExpectRecords(c.glyph, Read(kGlyphWorkFile), 0, c.name);
  }
  ErrorCode = 0;
  fs::remove(Host("VekAR3.BAK"));
  params.Restore();
}

// --- the font-wide transformation ---------------------------------------------------------------

TEST_F(FontEditorTest, TransformScalesPointsAndRadii) {
  Write("G.TMP", {Rec(11, 3, 4), Rec(13, 1.5f, 0.25f, 1.0f), Rec(128, 7, 7)});
  TransformGlyphRecords("G.TMP", 1.0, 2.0);
  ExpectRecords({Rec(11, 6, 10), Rec(13, 3, 0.25f, 1.0f), Rec(128, 7, 7)}, Read("G.TMP"), 1e-6, "transformed");
}

TEST_F(FontEditorTest, TheTransformedFontKeepsItsPairTableAndBackup) {
  PutFont("F.HZE", MakeFont({{'A', {Rec(11, 3, 4), Rec(10, 5, 4)}}}, true));
  const std::string before = ReadHostFile(Host("F.HZE"));
  ApplyFontTransform(state_, TFontTransform{1.0f, 2.0f, false});
  EXPECT_EQ(ReadHostFile(Host("F.BAK")), before);
  EXPECT_FALSE(fs::exists(Host("F.NEU")));
  ExpectRecords({Rec(11, 6, 10), Rec(10, 10, 10)}, Glyph('A'), 1e-6, "A");
  EXPECT_EQ(Width('A'), 200) << "widths stay without normalising";
  const std::string font = ReadHostFile(Host("F.HZE"));
  ASSERT_GT(font.size(), size_t(kKerningPairTableSize));
  EXPECT_EQ(font.substr(font.size() - kKerningPairTableSize), kPairTable);
  EXPECT_TRUE(IsGlyphTableSound());
}

TEST_F(FontEditorTest, AnIdentityTransformOnlyNormalisesWhenAsked) {
  PutFont("F.HZE", MakeFont({{'A', {Rec(11, 3, 4), Rec(10, 5, 4)}}}, false));
  ApplyFontTransform(state_, TFontTransform{0.0f, 1.0f, false});
  EXPECT_FALSE(fs::exists(Host("F.BAK")));
  EXPECT_FALSE(fs::exists(Host("F.NEU")));
  ApplyFontTransform(state_, TFontTransform{0.0f, 1.0f, true});
  EXPECT_TRUE(fs::exists(Host("F.BAK")));
  EXPECT_FALSE(fs::exists(Host("F.NEU")));
  ExpectRecords({Rec(11, 0, 4), Rec(10, 2, 4)}, Glyph('A'), 1e-6, "normalised");
}

// --- naming unnamed fonts ------------------------------------------------------------------------

TEST_F(FontEditorTest, UnnamedSoundFontsGetTheirFileName) {
  fs::create_directories(Host("fonts"));
  WriteHostFile(Host("fonts/ABC.HZE"), MakeFont({{'A', Square(0, 0, 1, true)}}, false));
  WriteHostFile(Host("fonts/EMPTY.HZE"), MakeFont({}, false, ""));
  WriteHostFile(Host("fonts/OWN.HZE"), MakeFont({}, false, "Eigene"));
  WriteHostFile(Host("fonts/SHORT.HZE"), std::string(1000, '\0'));
  std::string broken = MakeFont({{'A', Square(0, 0, 1, true)}}, false);
  broken[48 + 6 * 40] = 100;  // a start behind the next one
  WriteHostFile(Host("fonts/BROKEN.HZE"), broken);
  const std::string own = ReadHostFile(Host("fonts/OWN.HZE"));
  EXPECT_EQ(NameUnnamedFontsInFolder(plat::DosPathOf(Host("fonts")) + "\\"), 2);
  auto nameOf = [&](const char* file) {
    const std::string f = ReadHostFile(Host(std::string("fonts/") + file));
    return f.substr(16, uint8_t(f[15]));
  };
  EXPECT_EQ(nameOf("ABC.HZE"), "-> ABC");
  EXPECT_EQ(nameOf("EMPTY.HZE"), "-> EMPTY");
  EXPECT_EQ(ReadHostFile(Host("fonts/OWN.HZE")), own);
  EXPECT_EQ(ReadHostFile(Host("fonts/SHORT.HZE")), std::string(1000, '\0'));
  EXPECT_EQ(ReadHostFile(Host("fonts/BROKEN.HZE")), broken);
}

// --- character offsets ------------------------------------------------------------------------------

TEST(CharacterOffsets, NeighboursOfThePosition) {
  const struct {
    const char* text;
    int position;
    char left, character, right;
  } kCases[] = {{"AB", 1, 'X', 'A', 'B'}, {"AB", 2, 'A', 'B', 'X'}, {"AB", 3, 'A', 'B', 'X'},
                {"ABC", 2, 'A', 'B', 'C'}, {"A", 1, 'X', 'A', 'X'},   {"AB", 0, 'X', 'A', 'B'},
                {"ABC", 9, 'B', 'C', 'X'}};
  for (const auto& c : kCases) {
    const TOffsetCharacters o = ChooseOffsetCharacters(c.text, c.position);
    EXPECT_EQ(o.left, c.left) << c.text << " " << c.position;
    EXPECT_EQ(o.character, c.character) << c.text << " " << c.position;
    EXPECT_EQ(o.right, c.right) << c.text << " " << c.position;
  }
}

TEST(CharacterOffsets, PreviewLinesAndTypedValues) {
  const TOffsetPreview p = ComputeOffsetPreview(3.0, 2.0, 0.5, 0.5, 0.25);
  EXPECT_DOUBLE_EQ(p.a, 3.5);
  EXPECT_DOUBLE_EQ(p.characterX, 3.0);
  EXPECT_DOUBLE_EQ(p.b, 2.0 + 3.5 - 0.5 + 0.25);
  EXPECT_DOUBLE_EQ(p.rightX, p.b + 0.5);
  float v = 0;
  ASSERT_TRUE(ReadOffsetText("30", v));
  EXPECT_EQ(v, 20.0f);
  ASSERT_TRUE(ReadOffsetText("-0.5", v));
  EXPECT_EQ(v, -0.5f);
  v = 7;
  EXPECT_FALSE(ReadOffsetText("abc", v));
  EXPECT_EQ(v, 7.0f);
}

TEST_F(FontEditorTest, OffsetsShiftTheGlyphAndChangeItsWidth) {
  PutFont("F.HZE", MakeFont({{'A', {Rec(11, 1, 0), Rec(10, 2, 0)}}, {'B', {Rec(11, 0, 0), Rec(10, 1, 0)}}}, true));
  ApplyCharacterOffsets("F.HZE", 'A', 0.5f, 0.0f);
  EXPECT_EQ(Width('A'), 150);
  ExpectRecords({Rec(11, 0.5f, 0), Rec(10, 1.5f, 0)}, Glyph('A'), 1e-6, "A");
  // A start offset beyond the width and the end offset gives width 0.
  ApplyCharacterOffsets("F.HZE", 'B', 3.0f, 0.5f);
  EXPECT_EQ(Width('B'), 0);
  const std::string font = ReadHostFile(Host("F.HZE"));
  EXPECT_EQ(font.substr(font.size() - kKerningPairTableSize), kPairTable);
}

// On a full disk the offsets save nothing: the font stays byte for byte, and
// the failure is told in one box (not once for the glyph, again for its width).
TEST_F(FontEditorTest, OffsetsOnAFullDiskKeepTheFontAndSayItOnce) {
  PutFont("F.HZE", MakeFont({{'A', {Rec(11, 1, 0), Rec(10, 2, 0)}}}, true));
  const std::string before = ReadHostFile(Host("F.HZE"));
  plat::gDiskBytesLeft = 100;
  ApplyCharacterOffsets("F.HZE", 'A', 0.5f, 0.0f);
  plat::gDiskBytesLeft = -1;
  ErrorCode = 0;
  EXPECT_TRUE(ReadHostFile(Host("F.HZE")) == before);
  EXPECT_EQ(Count("msgbox|"), 1) << Transcript();
  EXPECT_EQ(Count("F.HZE"), 1) << Transcript();
}

// --- the character table ------------------------------------------------------------------------------

TEST(CharacterChoiceList, CellsCodesAndTheCancelButton) {
  const TChoiceLayout l = LayOutChoiceList(100, 60);
  EXPECT_EQ(l.x2 - l.x1, kChoicePanelWidth - 1);
  // Row 1, column 1 is 'A'; row 0, column 0 the blank; the last cell 255.
  EXPECT_EQ(ChoiceAt(l, l.x1 + 8 + 20 + 5, l.y1 + 30 + 31 + 5), 'A');
  EXPECT_EQ(ChoiceAt(l, l.x1 + 8 + 5, l.y1 + 30 + 5), 32);
  EXPECT_EQ(ChoiceAt(l, l.x1 + 8 + 20 * 31 + 5, l.y1 + 30 + 31 * 6 + 5), 255);
  EXPECT_EQ(ChoiceAt(l, l.x2 - 10, l.y1 + 10), kChoiceCancelled);
  EXPECT_EQ(ChoiceAt(l, l.x1 + 2, l.y1 + 2), 0);
  TChoiceLayout off = l;
  off.boxes[1 + 33].flag = 0;  // 'A' without a glyph does not react
  EXPECT_EQ(ChoiceAt(off, l.x1 + 8 + 20 + 5, l.y1 + 30 + 31 + 5), 0);
  EXPECT_TRUE(ChoiceListFits(0, 0, 657, 254));
  EXPECT_FALSE(ChoiceListFits(0, 0, 656, 254));
  EXPECT_FALSE(ChoiceListFits(10, 10, 660, 263));
}

// The table run on the shipped font: a left click on a cell picks its code,
// the cancel button gives 31 (which the text editor ignores), and the right
// button or Esc give 0 whatever lies under the mouse: Esc never inserts a
// character.
TEST(CharacterChoiceList, AClickPicksAndEscOrTheRightButtonPickNothing) {
  const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  const struct {
    const char* what;
    int cell;  // 0 the cancel button, else the code of the cell
    std::string action;
    uint8_t result;
  } cases[] = {
      {"a left click on A", 'A', "left", 'A'},
      {"a left click on z", 'z', "left", 'z'},
      {"the cancel button", 0, "left", 31},
      {"the right button over A", 'A', "right", 0},
      {"Esc over A", 'A', "Esc", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    texttest::TFontScreen screen;
    const TChoiceLayout l = LayOutChoiceList(DrawingArea.x1, DrawingArea.y1);
    const TBox& b = l.boxes[c.cell == 0 ? 0 : c.cell - kFirstGlyphCode + 1];
    const std::string point = at((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    screen.UseScript("move " + point + "\nwait 20\n" +
                     (c.action == "Esc" ? std::string("key Esc\n") : "click " + point + " " + c.action + "\n"));
    uint8_t result = 99;
    RunCharacterChoiceList("G1500010.HZE", result);
    EXPECT_EQ(result, c.result);
  }
}

}  // namespace

}  // namespace font_editor_test
