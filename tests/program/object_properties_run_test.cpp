// Machining properties kept with the drawing, through the real menus,
// headless: a 60 x 40 rectangle and three circles of diameter 6 typed in
// layer 0; "Bahnen > Fräseigenschaften" gives the rectangle "Ausbruch außen"
// and the circles (marked with a rubber band) "Bohrung" 6; a 20 x 10
// rectangle typed inside gets "Tasche". The drawing is saved as
// "OBJEKTE.SLD", cleared with "Neue Zeichnung" and opened again; "Direkt
// fräsen" with tool 0 (tip radius 1.5, depth 2, 1 per pass) writes dialect
// 58. gcode-toolpath reads the program back: the outer cut runs 1.5 outside
// the rectangle (Clipper's round offset within 0.002 along the sides; round
// the corners the engine's tangent polygon of 20-degree steps) at depths 1 and 2 with two tabs 0.2 high, the pocket's
// lines stand 2.1 apart inside the inner rectangle shrunk by 1.5, a bore of
// radius 1.5 runs round each circle's centre, and nothing is cut elsewhere.
// A second session drills a bolt circle of four holes as wide as the tool
// from "Fräsen > Bohrbild" and mills it the same way: pecks with the tool's
// retract at the four points.
#include <gtest/gtest.h>

#ifdef TORV_HAVE_CLIPPER
#include <clipper.hpp>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "paths/machining_values.h"
#include "milling_session.h"
#include "support/program_runner.h"

namespace object_properties_run_test {

namespace {

using namespace torvtest;
using script::SideLine;
using namespace millingrun;

// The view of a fresh drawing on 1024 x 768: 0.1445 mm per pixel, world
// (37.572, 66.763) at pixel (300, 300).
constexpr double kMmPerPixel = 0.14450867652893065, kX300 = 37.5722541809082, kY300 = 66.76300811767578;
TPixel At(double x, double y) {
  return {int(std::lround(300 + (x - kX300) / kMmPerPixel)), int(std::lround(300 - (y - kY300) / kMmPerPixel))};
}

std::string Prompted(const std::string& numbers) { return Typed(numbers); }
constexpr int kCircleCentre = 18, kRectangleDxDy = 23;

const std::string kMarkContours = Click(64, 8) + Click(100, 27);   // "Markieren > Markieren"
const std::string kProperties = Click(372, 8) + Click(410, 95);    // "Bahnen > Fräseigenschaften"
const std::string kSaveAs = Click(20, 8) + Click(70, 95);          // "Datei > Speichern unter"
const std::string kNewDrawing = Click(20, 8) + Click(70, 27);      // "Datei > Neue Zeichnung"
const std::string kOpen = Click(20, 8) + Click(70, 44);            // "Datei > Öffnen"
// The property menu opens at the menu line: entry i at y 100 + 21 (i - 1).
std::string PropertyEntry(int i) { return Click(680, 100 + 21 * (i - 1) + 8); }

std::string MarkAt(double x, double y) {
  const TPixel p = At(x, y);
  return kMarkContours + Click(p.x, p.y) + Click(p.x, p.y, "right") + Key("Esc");
}

std::string SessionScript(const TempFolder& home) {
  std::string s = StartScript() + "wait 10\n" + millingrun::LayerBar(0) + Click(115, 8) + Key("Esc");
  s += SideLine(kRectangleDxDy) + Prompted("20 30") + Prompted("60 40");
  for (const char* centre : {"28 38", "72 38", "72 62"}) s += SideLine(kCircleCentre) + Prompted(centre) + Prompted("3");
  s += MarkAt(20, 50) + kProperties + PropertyEntry(2) + Shot(home, "outside.png");
  // The circles by a rubber band round them.
  const TPixel a = At(24, 66), b = At(76, 34);
  s += kMarkContours + "move " + std::to_string(a.x) + " " + std::to_string(a.y) + "\n" + Pause(20) + "press " +
       std::to_string(a.x) + " " + std::to_string(a.y) + " left\n" + Pause(50) + "move " + std::to_string(b.x) + " " +
       std::to_string(b.y) + "\n" + Pause(50) + "release " + std::to_string(b.x) + " " + std::to_string(b.y) +
       " left\n" + Pause(300) + Click(b.x, b.y, "right") + Key("Esc");
  s += kProperties + PropertyEntry(5) + Typed("6") + Key("F1") + Shot(home, "drilled.png");
  s += Click(115, 8) + Key("Esc") + SideLine(kRectangleDxDy) + Prompted("40 45") + Prompted("20 10");
  s += MarkAt(40, 50) + kProperties + PropertyEntry(3) + Shot(home, "pocket.png");
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  s += kSaveAs + "text OBJEKTE\n" + Pause(50) + Key("Enter");
  s += kNewDrawing + Click(467, 62) + Shot(home, "cleared.png");
  s += kOpen + "text OBJEKTE.SLD\n" + Pause(50) + Key("Enter") + Shot(home, "opened.png");
  // "Direkt fräsen", the export menu's DIN/ISO, dialect 58 and the name.
  s += kDirectMilling + Click(812, 25) + Click(965, 166) + Click(920, 591);
  s += Click(505, 328) + Click(505, 328) + Click(505, 328) + Click(400, 96 + 16 * 13 + 8) + Click(690, 312);
  s += "text OBJ58\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

// The tool table: place 0 cuts 1 mm per pass.
std::string ToolTable() {
  std::string bytes = ToolTableFile();
  TToolRecord t;
  const size_t at = sizeof(TFileNote);
  std::memcpy(&t, bytes.data() + at, sizeof t);
  t.extra[1] = 1.0f;
  t.extra[2] = 0.5f;
  std::memcpy(bytes.data() + at, &t, sizeof t);
  return bytes;
}

// Signed distance from the outline of the rectangle (negative inside).
double FromRectangle(double x, double y, double x0, double y0, double x1, double y1) {
  const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({y0 - y, 0.0, y - y1});
  if (dx > 0 || dy > 0) return std::hypot(dx, dy);
  return -std::min({x - x0, x1 - x, y - y0, y1 - y});
}

// The outline of the outer cut as Clipper offsets the 60 x 40 rectangle by
// 1.5 with round joins (chord error 0.0001), as a dense polygon in mm.
std::vector<TPt> ClipperOuterCut() {
#ifdef TORV_HAVE_CLIPPER
  constexpr double kScale = 1e6;
  ClipperLib::Path rectangle;
  for (const TPt& p : {TPt{20, 30}, TPt{80, 30}, TPt{80, 70}, TPt{20, 70}})
    rectangle.emplace_back(ClipperLib::cInt(p.x * kScale), ClipperLib::cInt(p.y * kScale));
  ClipperLib::ClipperOffset offset;
  offset.ArcTolerance = 0.0001 * kScale;
  offset.AddPath(rectangle, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths solution;
  offset.Execute(solution, 1.5 * kScale);
  std::vector<TPt> outline;
  if (solution.size() == 1)
    for (const ClipperLib::IntPoint& p : solution[0]) outline.push_back({double(p.X) / kScale, double(p.Y) / kScale});
  return outline;
#else
  ADD_FAILURE() << "built without Clipper (libpolyclipping-dev)";
  return {};
#endif
}

double PolygonDistance(TPt p, const std::vector<TPt>& polygon) {
  double best = 1e300;
  for (size_t i = 0; i < polygon.size(); ++i)
    best = std::min(best, SegmentDistance(p, polygon[i], polygon[(i + 1) % polygon.size()]));
  return best;
}

// Each move of the outer cut as points every 0.05 mm: lines and arcs
// (G2 clockwise, G3 counter-clockwise about their centre) whose start and
// end both lie 1.5 outside the rectangle give or take 0.03.
std::vector<std::vector<TPt>> SampleOuterCut(const std::vector<TToolMove>& moves) {
  std::vector<std::vector<TPt>> pieces;
  auto onBand = [](double x, double y) { return std::fabs(FromRectangle(x, y, 20, 30, 80, 70) - 1.5) <= 0.03; };
  for (size_t i = 1; i < moves.size(); ++i) {
    const TToolMove &a = moves[i - 1], &b = moves[i];
    if (b.motion == "G0" || b.z >= 0 || !onBand(a.x, a.y) || !onBand(b.x, b.y)) continue;
    std::vector<TPt>& samples = pieces.emplace_back();
    if (!b.arc) {
      const int n = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 0.05));
      for (int k = 0; k <= n; ++k) samples.push_back({a.x + (b.x - a.x) * k / n, a.y + (b.y - a.y) * k / n});
      continue;
    }
    const double r = std::hypot(a.x - b.cx, a.y - b.cy), a0 = std::atan2(a.y - b.cy, a.x - b.cx);
    double a1 = std::atan2(b.y - b.cy, b.x - b.cx);
    if (b.motion == "G3" && a1 <= a0) a1 += 2 * M_PI;
    if (b.motion == "G2" && a1 >= a0) a1 -= 2 * M_PI;
    const int n = std::max(1, int(std::fabs(a1 - a0) * r / 0.05));
    for (int k = 0; k <= n; ++k) {
      const double t = a0 + (a1 - a0) * k / n;
      samples.push_back({b.cx + r * std::cos(t), b.cy + r * std::sin(t)});
    }
  }
  return pieces;
}

const TPt kCentres[3] = {{28, 38}, {72, 38}, {72, 62}};

class ObjectPropertiesRun : public TSessionOnce<ObjectPropertiesRun> {
 protected:
  static void SetUpTestSuite() {
    RunWithTools(ToolTable(), SessionScript);
  }
};

TEST_F(ObjectPropertiesRun, ThePropertiesAreKeptInTheDrawingAndComeBackWithIt) {
  const std::string store = ReadFile(home_->Path() / "EIGENSCH.TMP");
  EXPECT_EQ(store, "#000001\r\nBOHRUN    3.000\r\n#000002\r\nBOHRUN    3.000\r\n#000003\r\nBOHRUN    3.000\r\n"
                   "#000004\r\nTASCHE \r\n");
  const std::string sld = ReadFile(home_->Path() / "OBJEKTE.SLD");
  EXPECT_NE(sld.find("#000004\r\nTASCHE \r\n"), std::string::npos) << "the property section of the drawing";
  // The layer as it came back: the outer rectangle marked -2, three point
  // objects and the pocket with their object numbers.
  const std::string bytes = ReadFile(home_->Path() / "Layer0.TMP");
  std::vector<float> marks;
  for (const TFileRecord& r : ParseRecords(bytes, 0, bytes.size()))
    if (r.type == 11) marks.push_back(r.z);
  EXPECT_EQ(marks, (std::vector<float>{-2, -1001, -1002, -1003, -1004}));
}

TEST_F(ObjectPropertiesRun, TheProgramCutsTheOutlineThePocketAndTheBoresAndNothingElse) {
  const std::vector<TToolMove> moves = ReadToolMoves(home_->Path() / "OBJ58.NC");
  ASSERT_GT(moves.size(), 50u);
  std::set<double> outerDepths, pocketRows;
  int tabPoints = 0, pocketPoints = 0;
  int boreArcs[3] = {0, 0, 0};
  for (const TToolMove& m : moves) {
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "no rapid into the work at " << m.x << " " << m.y;
      continue;
    }
    if (m.z >= 0) continue;
    EXPECT_GE(m.z, -2.0001) << "never below the tool's depth";
    const double outer = FromRectangle(m.x, m.y, 20, 30, 80, 70);
    const bool inPocket = m.x >= 41.5 - 0.002 && m.x <= 58.5 + 0.002 && m.y >= 46.5 - 0.002 && m.y <= 53.5 + 0.002;
    int bore = -1;
    for (int i = 0; i < 3; ++i)
      if (std::hypot(m.x - kCentres[i].x, m.y - kCentres[i].y) <= 1.5 + 0.01) bore = i;
    if (std::fabs(outer - 1.5) <= 0.03) {
      EXPECT_GE(outer, 1.5 - 0.002) << "the outer cut runs 1.5 outside at " << m.x << " " << m.y;
      outerDepths.insert(std::round(m.z * 1000) / 1000);
      tabPoints += std::fabs(m.z + 1.8) < 0.001;
    } else if (inPocket) {
      ++pocketPoints;
      if (std::fabs(m.z + 2) < 0.001) pocketRows.insert(std::round(m.y * 1000) / 1000);
    } else if (bore >= 0) {
      if (m.arc && std::fabs(m.z + 2) < 0.001) {
        EXPECT_NEAR(std::hypot(m.x - m.cx, m.y - m.cy), 1.5, 0.01);
        EXPECT_NEAR(m.cx, kCentres[bore].x, 0.01);
        EXPECT_NEAR(m.cy, kCentres[bore].y, 0.01);
        ++boreArcs[bore];
      }
    } else {
      ADD_FAILURE() << m.motion << " cuts at " << m.x << " " << m.y << " " << m.z;
    }
  }
  EXPECT_TRUE(outerDepths.count(-1.0) && outerDepths.count(-2.0)) << "the outer cut in two passes";
  EXPECT_GE(tabPoints, 4) << "two tabs 0.2 high";
  EXPECT_GT(pocketPoints, 10);
  // The hatch lines at full depth stand 2.1 apart (the outline of the
  // shrunk rectangle adds its own two rows at 46.5 and 53.5).
  std::vector<double> rows(pocketRows.begin(), pocketRows.end());
  ASSERT_GE(rows.size(), 4u);
  int spaced = 0;
  for (size_t i = 1; i < rows.size(); ++i) spaced += std::fabs(rows[i] - rows[i - 1] - 2.1) < 0.002;
  EXPECT_GE(spaced, 2);
  for (int i = 0; i < 3; ++i) EXPECT_GT(boreArcs[i], 0) << "a bore round circle " << i;
}

TEST_F(ObjectPropertiesRun, TheOuterCutAgreesWithClippersOffsetOfTheRectangle) {
  const std::vector<TPt> reference = ClipperOuterCut();
  ASSERT_GT(reference.size(), 8u);
  const std::vector<std::vector<TPt>> cut = SampleOuterCut(ReadToolMoves(home_->Path() / "OBJ58.NC"));
  ASSERT_GT(cut.size(), 8u);
  // The engine rounds a corner by a polygon whose sides touch the arc, in
  // steps of at most 20 degrees: its corners stand at most this far outside
  // the true arc, and never inside it.
  const double kCornerAllowance = 1.5 * (1 / std::cos(0.34906584 / 2) - 1);
  auto inside = [&](TPt p) {
    bool in = false;
    for (size_t i = 0, j = reference.size() - 1; i < reference.size(); j = i++)
      if ((reference[i].y > p.y) != (reference[j].y > p.y) &&
          p.x < reference[j].x + (reference[i].x - reference[j].x) * (p.y - reference[j].y) / (reference[i].y - reference[j].y))
        in = !in;
    return in;
  };
  // Every point of the cut lies on Clipper's outline: within 0.002 along the
  // sides, within the allowance and never inside it round the corners ...
  double worstSide = 0, worstCorner = 0, deepest = 0;
  for (const std::vector<TPt>& piece : cut)
    for (const TPt& p : piece) {
      const double d = PolygonDistance(p, reference);
      const bool alongSide = (p.x >= 20 && p.x <= 80) || (p.y >= 30 && p.y <= 70);
      (alongSide ? worstSide : worstCorner) = std::max(alongSide ? worstSide : worstCorner, d);
      if (inside(p)) deepest = std::max(deepest, d);
    }
  EXPECT_LE(worstSide, 0.002) << "the sides of the cut";
  EXPECT_LE(worstCorner, kCornerAllowance + 0.002) << "the corners of the cut";
  EXPECT_GT(worstCorner, 0.0) << "the corners were cut";
  EXPECT_LE(deepest, 0.002) << "the cut runs inside Clipper's outline, into the part";
  // ... and every point of Clipper's outline is cut: its sides within 0.002,
  // its round corners within the allowance.
  double worstReferenceSide = 0, worstReferenceCorner = 0;
  for (size_t k = 0; k < reference.size(); ++k)
    for (int step = 0; step < 10; ++step) {
      const TPt a = reference[k], b = reference[(k + 1) % reference.size()];
      const TPt p{a.x + (b.x - a.x) * step / 10, a.y + (b.y - a.y) * step / 10};
      double d = 1e300;
      for (const std::vector<TPt>& piece : cut)
        for (size_t i = 1; i < piece.size(); ++i) d = std::min(d, SegmentDistance(p, piece[i - 1], piece[i]));
      const bool alongSide = (p.x >= 20 && p.x <= 80) || (p.y >= 30 && p.y <= 70);
      double& worst = alongSide ? worstReferenceSide : worstReferenceCorner;
      worst = std::max(worst, d);
    }
  EXPECT_LE(worstReferenceSide, 0.002) << "Clipper's sides are cut";
  EXPECT_LE(worstReferenceCorner, kCornerAllowance + 0.002) << "Clipper's corners are cut";
}

// --- the bolt circle -------------------------------------------------------------------------------

std::string BoltCircleScript() {
  std::string s = StartScript() + "wait 10\n" + millingrun::LayerBar(0);
  s += kLoadTools + "text FRAESER.WZB\n" + Pause(50) + Key("Enter");
  // "Fräsen > Bohrbild", "Lochkreis"; centre 50 50; tool and layer kept,
  // hole 3, four holes from 0 degrees on diameter 20.
  s += Click(331, 8) + Click(360, 316) + Click(620, 342) + Typed("50 50") + Key("Enter") + Key("Enter");
  s += Typed("3") + Typed("4") + Typed("0") + Typed("20") + Key("F1");
  s += kDirectMilling + Click(812, 25) + Click(965, 166) + Click(920, 591);
  s += Click(505, 328) + Click(505, 328) + Click(505, 328) + Click(400, 96 + 16 * 13 + 8) + Click(690, 312);
  s += "text BOLT58\n" + Pause(50) + Key("Enter") + Key("Enter") + Key("Esc") + Key("Esc");
  s += "close\n" + Pause(300);
  return s;
}

TEST(BoltCircleRun, FourHolesAsWideAsTheToolArePeckedWithItsRetract) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  WriteFile(home.Path() / "FRAESER.WZB", ToolTable());
  const TRunResult run = RunHeadless(home, BoltCircleScript(), {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::vector<TToolMove> moves = ReadToolMoves(home.Path() / "BOLT58.NC");
  const TPt holes[4] = {{60, 50}, {50, 60}, {40, 50}, {50, 40}};
  std::vector<double> depths[4];
  for (const TToolMove& m : moves) {
    if (m.motion == "G0") {
      EXPECT_GE(m.z, 0.0) << "no rapid into the work";
      continue;
    }
    if (m.z >= 0) continue;
    int hole = -1;
    for (int i = 0; i < 4; ++i)
      if (std::hypot(m.x - holes[i].x, m.y - holes[i].y) < 0.001) hole = i;
    if (hole < 0) {
      ADD_FAILURE() << "a cut away from the holes at " << m.x << " " << m.y;
      continue;
    }
    depths[hole].push_back(m.z);
  }
  // 1 mm pecks, 0.5 back between them, down to the depth of 2.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(depths[i], (std::vector<double>{-1, -0.5, -2})) << "hole " << i;
}

// --- multi-head drilling --------------------------------------------------------------------

// "Fräsen > Bohrbild", its last entry: the multi-head dialog placed about the
// window's centre cell; a click on head 2 and F1 keep the heads in the
// machining values of the parameter file.
TEST(MultiHeadRun, TheDrillPatternMenuSetsUpTheHeads) {
  TempFolder home;
  CopyShippedFiles(home.Path());
  // The dialog about the centre cell of the drawing window (MaxX 1023, MaxY 746).
  const int left = (504 - 520 / 2) / 8 * 8, top = (368 - 207 / 2) / 16 * 16;
  const std::string script = StartScript() + "wait 10\n" + millingrun::LayerBar(0) + Click(331, 8) + Click(360, 316) +
                             Click(620, 342 + 8 * 21) + Shot(home, "heads.png") + Click(left + 374 + 3, top + 53 + 3) +
                             Key("F1") + "close\n" + Pause(300);
  const TRunResult run = RunHeadless(home, script, {{"TORV_CLOCK", "1796963415"}, {"TZ", "UTC0"}});
  ASSERT_TRUE(run.finished);
  ASSERT_EQ(run.exitCode, 0);
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  const size_t block = size_t(GetParamBlockOffset(kMachiningValuesBlock));
  ASSERT_GE(par.size(), block + sizeof(TMachiningValues));
  TMachiningValues v;
  std::memcpy(&v, &par[block], sizeof v);
  EXPECT_EQ(int(v.headBits), 0x3) << "head 1 as it stood and head 2 clicked on";
}

}  // namespace

}  // namespace object_properties_run_test
