// Paths draped over the relief: the draping on a small slope (the cut of a
// segment, the plunge, flat runs, points off the relief, header records,
// a relief hole), the Z-correction record of an STL relief comment, the
// step check and a run projecting the path layers again; files read back
// through numpy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/relief_header.h"
#include "projection/projection_sources.h"
#include "projection/relief_projection.h"
#include "projection/unrolling.h"
#include "support/arc_sampler_settings.h"
#include "tests/projection/projection_test_support.h"
#include "tests/ui/ui_screen.h"

namespace relief_projection_test {

namespace {

using projectiontest::TRec;

// 3 rows x 5 columns, cell 1 mm, origin (0, 0): cell value 100 x column at
// a Z unit of 0.01, a 45 degree slope rising along X; highest cell 400, so
// the depth below the top is 4 - x.
TReliefHeader SlopeHeader(const char* comment = "SLOPE") {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 5, 0, 400, 1, 1, 0.01f, 0, 0, 0, comment);
  return h;
}
// Three equal rows make the height depend on x alone, so a path along Y is flat and its expected
// depths need no thought about y.
std::vector<std::vector<int16_t>> SlopeRows() {
  std::vector<int16_t> row = {0, 100, 200, 300, 400};
  return {row, row, row};
}
TReliefDrape SlopeRelief(const char* comment = "SLOPE") {
  TReliefDrape d;
  d.grid.header = SlopeHeader(comment);
  d.grid.rows16 = SlopeRows();
  return d;
}
// The header's bytes as they lie in memory, then the cells row by row at two bytes each. With no
// rows the result is a header that announces cells which do not follow, as the header-only test
// needs.
std::string ReliefBytes(const TReliefHeader& h, const std::vector<std::vector<int16_t>>& rows) {
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (const auto& row : rows) bytes.append(reinterpret_cast<const char*>(row.data()), row.size() * 2);
  return bytes;
}

// Two ways to supply the relief: Drape hands one built in memory straight to DrapeFileOnRelief,
// while WriteRelief puts it on disk for the tests whose calls take no relief argument.
class ReliefProjectionTest : public projectiontest::ProjectionFolderTest {
 protected:
  // Uses one step for both axes and stores it in the caller's p, so p is changed by the call. The
  // result is read back from T.TMP, start record included.
  std::vector<TRec> Drape(const TReliefDrape& relief, const std::vector<TRec>& source, float step, float plunge,
                          TProjectionParams& p) {
    Write("S.TMP", source);
    // Empties the target first, so that no record of an earlier call can turn up in the result.
    Write("T.TMP", {});
    p.StepX = step;
    p.StepY = step;
    bool cancelled = false;
    DrapeFileOnRelief(relief, p, "S.TMP", "T.TMP", cancelled, plunge);
    EXPECT_FALSE(cancelled);
    return Read("T.TMP");
  }
  void WriteRelief(const TReliefHeader& h, const std::vector<std::vector<int16_t>>& rows) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the code under test opens it.
    std::ofstream(screen_->Dir() / "RELAR0.TMR", std::ios::binary) << ReliefBytes(h, rows);
  }
};

TEST_F(ReliefProjectionTest, DrapingTable) {
  struct TCase {
    const char* what;
    float step, plunge;
    std::vector<TRec> in, out;
  } cases[] = {
      {"a line point takes the plunge depth; the slope deepens towards -x", 1, 0.5f,
       {{11, 0, 1, 0}, {10, 2, 1, 0}},
       {{11, 0, 1, 0}, {12, 0, 1, 4.5f}, {12, 1, 1, 3.5f}, {12, 2, 1, 2.5f}}},
      {"a flat segment (across the slope) gives its end points only", 0.25f, 0.5f,
       {{11, 1, 0, 0}, {10, 1, 2, 0}},
       {{11, 1, 0, 0}, {12, 1, 0, 3.5f}, {12, 1, 2, 3.5f}}},
      {"the longer axis cuts the segment by its own step", 0.5f, 0,
       {{11, 0, 0, 0}, {10, 2, 1, 0}},
       {{11, 0, 0, 0}, {12, 0, 0, 4}, {12, 0.5f, 0.25f, 3.5f}, {12, 1, 0.5f, 3}, {12, 1.5f, 0.75f, 2.5f},
        {12, 2, 1, 2}}},
      {"a 3D point at the start is the plunge with its own depth", 1, 0.5f,
       {{11, 1, 0, 0}, {12, 1, 0, 0.75f}},
       {{11, 1, 0, 0}, {12, 1, 0, 3.75f}}},
      {"off the relief the depth is 0 plus the point's own", 1, 0.5f,
       {{11, -2, 1, 0}, {10, 0, 1, 0}},
       {{11, -2, 1, 0}, {12, -2, 1, 0.5f}, {12, -1, 1, 0.5f}, {12, 0, 1, 4.5f}}},
      {"header records: 155 takes the path kind, 156 the plunge of the points after it", 1, 0.5f,
       {{155, 0, 0, 7}, {156, 1, 2, 3}, {11, 4, 0, 0}, {10, 4, 1, 0}},
       {{155, 33, 0, 7}, {156, 1, 2, 3}, {11, 4, 0, 0}, {12, 4, 0, 2}, {12, 4, 1, 2}}},
      {"a contour start without a point writes nothing", 1, 0.5f,
       {{11, 1, 1, 0}, {11, 2, 1, 0}, {10, 3, 1, 0}},
       {{11, 2, 1, 0}, {12, 2, 1, 2.5f}, {12, 3, 1, 1.5f}}},
  };
  // Every case drapes into its own file; numpy reads them all in one run.
  std::string all;
  std::vector<float> zMax;
  for (const TCase& c : cases) {
    // Fresh parameters for each case, so the ZMax collected below belongs to this case alone.
    TProjectionParams p = Params();
    Write("S.TMP", c.in);
    Write("T.TMP", {});
    p.StepX = c.step;
    p.StepY = c.step;
    bool cancelled = false;
    DrapeFileOnRelief(SlopeRelief(), p, "S.TMP", "T.TMP", cancelled, c.plunge);
    EXPECT_FALSE(cancelled);
    // Record files have no header of their own, so their bytes can simply be joined and read as
    // one file.
    all += Bytes("T.TMP");
    zMax.push_back(p.ZMax);
  }
  std::ofstream(screen_->Dir() / "ALL.TMP", std::ios::binary) << all;
  const std::vector<TRec> read = Read("ALL.TMP");
  // Runs on through the joined records over all cases. A case with a record too many or too few
  // shifts those after it, so the first failing case is the one to look at.
  size_t at = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const TCase& c = cases[k];
    // Keeps read[at] within bounds in the loop below.
    ASSERT_LE(at + c.out.size(), read.size()) << c.what;
    float deepest = 0;
    for (size_t i = 0; i < c.out.size(); ++i, ++at) {
      const TRec& r = read[at];
      EXPECT_EQ(r.type, c.out[i].type) << c.what << " #" << i;
      EXPECT_NEAR(r.x, c.out[i].x, 1e-5) << c.what << " #" << i;
      EXPECT_NEAR(r.y, c.out[i].y, 1e-5) << c.what << " #" << i;
      EXPECT_NEAR(r.z, c.out[i].z, 1e-5) << c.what << " #" << i;
      // Only 3D points count towards the deepest value: in the header case the z of 7 and 3 in the
      // 155 and 156 records would otherwise hide the true 2.
      if (r.type == 12) deepest = std::max(deepest, r.z);
    }
    EXPECT_NEAR(zMax[k], deepest, 1e-5) << c.what;
  }
  // Catches surplus records of the last case, which no later comparison would reveal.
  EXPECT_EQ(at, read.size()) << "no record beyond the expected ones";
}

// Arcs are draped along their shape: no arc or centre record reaches the
// path layer (the machine would cut it as it stands, off the relief), and
// every point lies on the arc at the relief's depth there plus the plunge.
TEST_F(ReliefProjectionTest, ArcsAreDrapedAlongTheirShape) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  const struct {
    const char* what;
    // Both inputs describe the same half circle about (2, 1) with radius 0.5, from (2.5, 1) over
    // the top to (1.5, 1), so one set of checks serves both. The type-13 record gives radius 0.5,
    // start angle 0 and sweep pi: the centre lies at 2.5 - 0.5 = 2.
    std::vector<TRec> in;
  } cases[] = {
      {"arc from the current point", {{11, 2.5f, 1, 0}, {13, 0.5f, 0, pi}}},
      {"arc about its centre", {{11, 2.5f, 1, 0}, {19, 2, 1, 1}, {10, 1.5f, 1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProjectionParams p = Params();
    const std::vector<TRec> out = Drape(SlopeRelief(), c.in, 0.1f, 0.5f, p);
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out[0].type, 11);
    double highest = 0;
    for (size_t i = 1; i < out.size(); ++i) {
      EXPECT_EQ(out[i].type, 12) << "#" << i;
      EXPECT_NEAR(std::hypot(out[i].x - 2.0, out[i].y - 1.0), 0.5, 1e-3) << "#" << i;
      // Slope depth 4 - x plus the plunge of 0.5, taken at the sampled point itself: at the top of
      // the arc, x = 2, it is 2.5.
      EXPECT_NEAR(out[i].z, 4 - out[i].x + 0.5, 1e-3) << "#" << i;
      highest = std::max(highest, double(out[i].y));
    }
    // The distance check would also accept the lower half, where y never exceeds 1. The top is at
    // 1.5, and the 0.01 allows for samples that miss it slightly.
    EXPECT_GT(highest, 1.49) << "over the top of the arc, not along its chord";
    // The last sample must be the arc's end, or the contour would stop short of its next point.
    EXPECT_NEAR(out.back().x, 1.5, 1e-3);
    EXPECT_NEAR(out.back().y, 1.0, 1e-3);
  }
}

// A cell without height under the path: at a Z unit of 0.001 read as a
// value it would be 65 mm below the top; every depth stays within the
// relief's own range.
TEST_F(ReliefProjectionTest, HoleUnderThePathKeepsDepthsWithinTheRelief) {
  TReliefDrape relief = SlopeRelief();
  // The slope now spans only 0.4 mm: the depth is 0.4 - 0.1 x, which gives the upper bound checked
  // below.
  relief.grid.header.zUnit = 0.001f;
  // Row 1, column 2 is the cell at (2, 1), and the path runs along y = 1 right over it.
  relief.grid.rows16[1][2] = kNoHeightCell;
  TProjectionParams p = Params();
  // With a plunge of 0 the depths are the relief's own, so its range can serve as the limit.
  const std::vector<TRec> out = Drape(relief, {{11, 0, 1, 0}, {10, 4, 1, 0}}, 0.1f, 0, p);
  // Without this an empty result would pass the loop unnoticed.
  ASSERT_GT(out.size(), 3u);
  for (const TRec& r : out) {
    EXPECT_GE(r.z, 0.0f) << r.x;
    EXPECT_LE(r.z, 0.4f + 1e-5f) << "at x " << r.x;
  }
}

TEST_F(ReliefProjectionTest, ZCorrectionOfAnStlCommentOnlyWithTheZeroFlag) {
  const std::vector<TRec> path = {{11, 1, 1, 0}, {10, 2, 1, 0}};
  TProjectionParams p = Params();
  TReliefDrape relief = SlopeRelief("STL #ZKORR 1.5");
  // The flag does two things here: it lets the correction record through ahead of the contour
  // start, and it moves the zero of the depths from the relief's top to the Z origin.
  relief.zeroFlag = true;
  std::vector<TRec> out = Drape(relief, path, 1, 0, p);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0].type, kRecZCorrection);
  EXPECT_FLOAT_EQ(out[0].z, 1.5f);
  // At x = 2 the height is 200 * 0.01 = 2, so the depth is -2. The correction of 1.5 stands in its
  // record only and is not added to the points.
  EXPECT_EQ(out[1].type, 11);
  // Zero flag on: depths count from the Z origin (0): -(x) at height x.
  EXPECT_NEAR(out.back().z, -2.0f, 1e-5);
  relief.zeroFlag = false;
  out = Drape(relief, path, 1, 0, p);
  for (const TRec& r : out) EXPECT_NE(r.type, kRecZCorrection);

  // The keyword must open the comment in capitals, and a number must follow, with or without a
  // space. Trailing blanks are accepted, other text such as "mm" is not. The long number yields a
  // value of 19 digits, not 21: with the 11 characters before them, these end at the comment's
  // 30th character.
  struct TCommentCase {
    const char* comment;
    bool found;
    float value;
  } comments[] = {{"STL #ZKORR 1.5", true, 1.5f},   {"STL #ZKORR-0.25  ", true, -0.25f},
                  {"STL #ZKORR", false, 0},          {"STL #ZKORR 1.5mm", false, 0},
                  {"stl #zkorr 1.5", false, 0},      {"STL #ZKORR 123456789012345678901", true, 1.23456789e18f},
                  {"X STL #ZKORR 1", false, 0}};
  for (const TCommentCase& c : comments) {
    float v = 0;
    EXPECT_EQ(ReadReliefZCorrection(SlopeHeader(c.comment), v), c.found) << c.comment;
    if (c.found) {
      EXPECT_FLOAT_EQ(v, c.value) << c.comment;
    }
  }
}

// One axis finer than the grid is enough to raise the question, but adopting replaces both steps:
// with 1 and 0.1 against a grid of 0.5 and 0.25, StepX also drops from 1 to 0.5.
TEST_F(ReliefProjectionTest, StepFinerThanTheGridAsksOrAdoptsSilently) {
  TReliefHeader h = SlopeHeader();
  h.stepX = 0.5f;
  h.stepY = 0.25f;
  WriteRelief(h, SlopeRows());
  struct TStepCase {
    const char* what;
    // Non-zero takes the grid's steps without asking, so that case needs no scripted answer.
    uint8_t adopt;
    float stepX, stepY;
    const char* answer;
    bool adopted;
  } cases[] = {{"coarser steps pass unasked", 0, 1, 1, "", false},
               {"no keeps the steps", 0, 0.1f, 1, "key Esc\n", false},
               {"yes takes the grid", 0, 1, 0.1f, "key Enter\n", true},
               {"the main menu adopts without a question", 1, 0.1f, 0.1f, "", true}};
  for (const TStepCase& c : cases) {
    uitest::Script(*screen_, c.answer);
    TProjectionParams p = Params();
    p.AdoptReliefSteps = c.adopt;
    p.StepX = c.stepX;
    p.StepY = c.stepY;
    EXPECT_EQ(CheckProjectionStep(p), c.adopted) << c.what;
    EXPECT_FLOAT_EQ(float{p.StepX}, c.adopted ? 0.5f : c.stepX) << c.what;
    EXPECT_FLOAT_EQ(float{p.StepY}, c.adopted ? 0.25f : c.stepY) << c.what;
    if (c.adopted) {
      // Params() reads the parameter image afresh, so this shows that the steps were stored there
      // and not just changed in p.
      EXPECT_FLOAT_EQ(float{Params().StepX}, 0.5f) << c.what << ": block 5 written";
    }
  }
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("Reliefraster"), std::string::npos) << transcript;
}

// Projecting again works on the path layers, not on the drawing: VekAR2.TMP holds a usable path,
// yet PLayer0.TMP comes out empty because no such layer existed. PLayer1.TMP only serves to pass
// the source check and is gone afterwards.
TEST_F(ReliefProjectionTest, AgainWithoutAPathLayerLeavesItEmpty) {
  WriteRelief(SlopeHeader(), SlopeRows());
  Write("VekAR2.TMP", {{11, 0, 1, 0}, {10, 2, 1, 0}});
  Write("PLayer1.TMP", {{11, 0, 0, 0}, {12, 1, 0, 0}});  // "any PLayer" is a source
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  p.StepX = 1;
  p.StepY = 1;
  uitest::Script(*screen_, "key Enter\n");  // yes, project the path layers again
  EXPECT_TRUE(ProjectOntoRelief(p, 1));
  ASSERT_TRUE(Exists("PLayer0.TMP"));
  EXPECT_EQ(Read("PLayer0.TMP").size(), 0u);
  EXPECT_FALSE(Exists("PLayer1.TMP")) << "the export collects all 16 path layers";
}

// Sources that hold no move (a drawing of a lone contour start, path layers
// of lone starts) are refused with 42 before any question, the relief there.
TEST_F(ReliefProjectionTest, SourcesWithoutAPathAreRefusedWith42) {
  WriteRelief(SlopeHeader(), SlopeRows());
  Write("VekAR2.TMP", {{11, 0, 1, 0}});
  Write("PLayer1.TMP", {{11, 0, 0, 0}});
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  // 0 projects the drawing, 1 the path layers; each holds a start and no move, so both ways must
  // end in the same refusal.
  for (const int again : {0, 1}) {
    SCOPED_TRACE(again);
    uitest::Script(*screen_, "key Enter\nkey Enter\n");  // the refusal; a question would take the other
    EXPECT_FALSE(ProjectOntoRelief(p, again)) << "a refusal is no run";
    EXPECT_FALSE(Exists("PLayer0.TMP"));
  }
  const std::vector<std::string> shown = uitest::TranscriptBoxes(Transcript());
  // Exactly one box for each of the two runs, which also proves that no question was shown.
  ASSERT_EQ(shown.size(), 2u) << Transcript();
  for (const std::string& box : shown) EXPECT_NE(box.find("Nichts zu bearbeiten"), std::string::npos) << box;
}

TEST_F(ReliefProjectionTest, HeaderOnlyReliefIsRefusedWithMessage42) {
  std::ofstream(screen_->Dir() / "RELAR0.TMR", std::ios::binary) << ReliefBytes(SlopeHeader(), {});
  // The drawing holds a real move, so the refusal can only come from the relief without cells.
  Write("VekAR2.TMP", {{11, 0, 1, 0}, {10, 2, 1, 0}});
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  uitest::Script(*screen_, "key Enter\n");
  EXPECT_FALSE(ProjectOntoRelief(p, 0));
  EXPECT_FALSE(Exists("PLayer0.TMP"));
  EXPECT_NE(Transcript().find("Nichts zu bearbeiten"), std::string::npos) << Transcript();
}

// The vector position: the centring lines and the least shift.
TEST_F(ReliefProjectionTest, VectorPositionCentresAndIgnoresShiftsBelowAThousandth) {
  const TExtentsPair e{{1, 2, 4}, {5, 6, 10}};
  struct TCentreCase {
    int line;
    double dx, dy;
  } centres[] = {{5, 10, 5}, {6, 6, -2}, {1, 0, 0}};
  for (const TCentreCase& c : centres) {
    // Starting from -1 shows that a line without centring sets the shift to 0 and does not leave
    // the variables as they were.
    double dx = -1, dy = -1;
    CentringShift(c.line, e, 10, 5, dx, dy);
    EXPECT_DOUBLE_EQ(dx, c.dx) << c.line;
    EXPECT_DOUBLE_EQ(dy, c.dy) << c.line;
  }
  const std::vector<TRec> source = {{11, 1, 2, 0}, {10, 3, 4, 0}};
  TProjectionParams p = Params();
  p.ProjectionMode = kSourceDrawing;
  struct TShiftCase {
    double dx, dy;
    // One axis reaching 0.001 is enough, the limit included. A NaN on one axis refuses the whole
    // shift, even with a valid 1 on the other.
    bool shifted;
  } shifts[] = {{0.0009, -0.0009, false}, {0.001, 0, true}, {0, -2.5, true}, {std::nan(""), 1, false}};
  std::string all;
  for (const TShiftCase& c : shifts) {
    // Written anew for each case, as the shift changes the file in place and would otherwise add
    // up.
    Write("VekAR2.TMP", source);
    EXPECT_EQ(ShiftProjectionFiles(p, c.dx, c.dy), c.shifted) << c.dx << " " << c.dy;
    all += Bytes("VekAR2.TMP");
  }
  std::ofstream(screen_->Dir() / "ALL.TMP", std::ios::binary) << all;
  const std::vector<TRec> read = Read("ALL.TMP");
  // Four cases of two records each; record i of case k is at 2 * k + i.
  ASSERT_EQ(read.size(), 8u);
  for (size_t k = 0; k < std::size(shifts); ++k) {
    // A refused shift must leave the points where they were. Using 0 also keeps the NaN out of the
    // comparison, which could never succeed with it.
    const double dx = shifts[k].shifted ? shifts[k].dx : 0, dy = shifts[k].shifted ? shifts[k].dy : 0;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_NEAR(read[2 * k + i].x, source[i].x + dx, 1e-6) << k;
      EXPECT_NEAR(read[2 * k + i].y, source[i].y + dy, 1e-6) << k;
    }
  }
}

// The unrolling's checks: each refusal names its message; a drawing that
// pokes out of the relief is only warned about.
TEST_F(ReliefProjectionTest, UnrollingChecksRefuseWithTheirMessages) {
  struct TCheckCase {
    const char* what;
    char mode;
    std::vector<TRec> layer;
    bool relief;
    bool goesOn;
    // Text expected in the case's box, or null when no box may appear. The transcript shows a line
    // break inside a box as a backslash and an n, hence the doubled backslash.
    const char* text;
  } cases[] = {
      {"tool layers are refused", 'W', {{11, 0, 0, 0}, {10, 1, 1, 0}}, true, false, "Nur im Grafik-Modus"},
      {"one record is too few", 'H', {{11, 0, 0, 0}}, true, false, "Zu wenige Daten"},
      {"no relief", 'H', {{11, 0, 0, 0}, {10, 1, 1, 0}}, false, false, "Relief\\nNichts zu bearbeiten"},
      {"beyond the relief: a warning only", 'H', {{11, 0, 0, 0}, {10, 30, 1, 0}}, true, true, "ragt"},
      {"inside: no box", 'H', {{11, 0, 0, 0}, {10, 3, 1, 0}}, true, true, nullptr},
  };
  for (const TCheckCase& c : cases) {
    // Removes the relief of the case before, which the "no relief" case would otherwise still
    // find. A file that is not there is no error.
    std::filesystem::remove(screen_->Dir() / "RELAR0.TMR");
    if (c.relief) WriteRelief(SlopeHeader(), SlopeRows());
    Write("Layer0.TMP", c.layer);
    // The transcript grows over all cases; remembering its length limits the search to the boxes
    // of this one.
    const size_t before = Transcript().size();
    uitest::Script(*screen_, "key Enter\n");
    TProjectionParams p = Params();
    p.ProjectionMode = c.mode;
    // The relief ends at x = 4, so the point at x = 30 sticks out: a box appears, but the result
    // is still true.
    EXPECT_EQ(CheckUnrollingInputs(p), c.goesOn) << c.what;
    const std::string shown = Transcript().substr(before);
    if (c.text != nullptr) {
      EXPECT_NE(shown.find(c.text), std::string::npos) << c.what << "\n" << shown;
    } else {
      EXPECT_EQ(shown.find("msgbox"), std::string::npos) << c.what << "\n" << shown;
    }
  }
}

}  // namespace

}  // namespace relief_projection_test
