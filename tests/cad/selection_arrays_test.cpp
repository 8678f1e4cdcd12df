// Arrays of the selection (checks, order, records by meaning, the disk
// check in bytes), mirroring about an edge or a line (a copy left behind,
// the turning kept, checked by shapely), degenerate mirrors, and quarter
// turns about the reference mark.
#include "cad/selection_arrays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "geometry_test_support.h"
#include "layers_screen.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "platform/full_disk.h"
#include "support/contour_checker.h"
#include "support/arc_sampler_settings.h"
#include "view/curves_to_lines.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "ui/paced_script.h"
#include "ui/popup_list.h"
#include "ui/ui_screen.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace selection_arrays_test {

namespace {

using geomtest::ReadRaw;
using geomtest::Rec;
using geomtest::WriteRaw;

class TArrayScreen : public cadtest::TLayersScreen {
 public:
  std::string Path(const std::string& name) const { return (Dir() / name).string(); }
};

// An L shape, counter-clockwise: no mirror or turn maps it onto itself.
const std::vector<TVectorRecord> kShapeL =
    geomtest::Closed({{20, 20}, {30, 20}, {30, 24}, {24, 24}, {24, 32}, {20, 32}});

TEST(SelectionArrays, ParametersAreCheckedBeforeAnythingIsWritten) {
  struct TCase {
    int kind, countX, countY;
    float dx, dy;
    bool valid;
  } cases[] = {
      {kArrayRow, 1, 1, 30, 0, false},      // a row of one
      {kArrayGrid, 1, 1, 30, 30, false},    // a grid of one
      {kArrayRow, 3, 1, 0, 0, false},       // no distance
      {kArrayGrid, 3, 2, 0, 0, false},
      {kArrayRow, 3, 1, 30, 0, true},
      {kArrayRow, 2, 1, 0, -5, true},       // a negative distance is a direction
      {kArrayGrid, 1, 4, 0, 10, true},      // one column, four rows
      {kArrayRow, 2, 1, 4999, 0, true},
      {kArrayRow, 2, 1, 5000, 0, false},    // reaches 10000
      {kArrayGrid, 3, 2, 10, 5000, false},  // the y reach counts the rows
      {kArrayGrid, 3, 1, 10, 5000, true},
  };
  for (const TCase& c : cases) {
    TArrayParameters p;
    p.countX = c.countX;
    p.countY = c.countY;
    p.dx = c.dx;
    p.dy = c.dy;
    EXPECT_EQ(ArrayParametersValid(c.kind, p), c.valid)
        << c.kind << " " << c.countX << "x" << c.countY << " " << c.dx << "," << c.dy;
  }
}

TEST(SelectionArrays, RefusedParametersShowMessage27AndWriteNothing) {
  // The form is answered with a row count of 1 (the distances stay at the extent's size).
  TArrayScreen screen;
  TArrayScreen::Select(kShapeL);
  uitest::NewScript(screen, "text 1\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n");
  RunArray(kArrayRow);
  EXPECT_TRUE(screen.Shows("Eingabe ung"));
  EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
  EXPECT_EQ(ReadRaw(kVectorStoreName).size(), kShapeL.size());
}

TEST(SelectionArrays, GridCopiesMeanderRowByRow) {
  TArrayScreen screen;
  TArrayScreen::Select({Rec(kRecContourStart, 1, 2, -4), Rec(kRecLinePoint, 3, 2)});
  TArrayParameters p;
  p.countX = 3;
  p.countY = 2;
  p.dx = 10;
  p.dy = 20;
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  ASSERT_TRUE(WriteArrayCopies(kArrayGrid, p));
  // Every copy is drawn: the middle of each copy's line, (2 + 10 c, 2 + 20 r), changed.
  const std::vector<uint32_t> after = uitest::TScreen::Pixels();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 2; ++r) {
      int16_t sx = 0, sy = 0;
      WorldToScreen(2.0f + 10 * c, 2.0f + 20 * r, sx, sy);
      EXPECT_GT(uitest::TScreen::CountChanged(before, after, sx - 1, sy - 1, sx + 1, sy + 1), 0) << c << " " << r;
    }
  const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
  const int order[6][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}};
  ASSERT_EQ(layer.size(), 12u);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(layer[2 * k].type, kRecContourStart);
    EXPECT_FLOAT_EQ(layer[2 * k].x, 1 + 10 * order[k][0]);
    EXPECT_FLOAT_EQ(layer[2 * k].y, 2 + 20 * order[k][1]);
    EXPECT_FLOAT_EQ(layer[2 * k].z, -4);  // the contour mark travels unchanged
    EXPECT_FLOAT_EQ(layer[2 * k + 1].x, 3 + 10 * order[k][0]);
  }
  // The selection went into the layer as the first copy.
  EXPECT_TRUE(ReadRaw(kVectorStoreName).empty());
  EXPECT_EQ(StoreHoldsData, 0);
}

TEST(SelectionArrays, RowCopiesMoveEveryPositionAndKeepArcsAndLayerRecords) {
  TArrayScreen screen;
  TArrayScreen::Select({Rec(kRecLayer, 2, 0), Rec(kRecContourStart, 0, 0), Rec(kRecArc, 5, 0, float(kPi)),
                        Rec(kRecBezierControl1, 1, 1), Rec(kRecLinePoint, 4, 0)});
  TArrayParameters p;
  p.countX = 3;
  p.dx = 30;
  p.dy = -5;
  ASSERT_TRUE(WriteArrayCopies(kArrayRow, p));
  const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
  ASSERT_EQ(layer.size(), 15u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const TVectorRecord* c = &layer[size_t(5 * k)];
    EXPECT_EQ(c[0].type, kRecLayer);
    EXPECT_FLOAT_EQ(c[0].x, 2);  // a layer number is no position
    EXPECT_FLOAT_EQ(c[1].x, 30.0f * k);
    EXPECT_FLOAT_EQ(c[1].y, -5.0f * k);
    EXPECT_FLOAT_EQ(c[2].x, 5);  // radius and angles of the arc stay
    EXPECT_FLOAT_EQ(c[2].z, float(kPi));
    EXPECT_FLOAT_EQ(c[3].x, 1 + 30.0f * k);  // a curve's control point goes with its copy
    EXPECT_FLOAT_EQ(c[4].x, 4 + 30.0f * k);
  }
}

TEST(SelectionArrays, TheCopiesAreDrawnAsTheLayerFileShowsThem) {
  // The copies are drawn from the records in memory; the picture must be the
  // one the layer file they were written to draws: solid and dashed lines,
  // an arc (the clipping road) and a colour record left to the layer colour.
  TArrayScreen screen;
  std::vector<TVectorRecord> selection = kShapeL;
  selection.insert(selection.begin(), Rec(kRecToolColour, 0, 0, 65280.0f));
  for (const TVectorRecord& r : {Rec(kRecContourStart, 40, 10, -1), Rec(kRecLinePoint, 52, 10),
                                 Rec(kRecLinePoint, 52, 16), Rec(kRecContourStart, 44, 30), Rec(kRecArc, 4, 0, 4.0f)})
    selection.push_back(r);
  for (int kind : {kArrayRow, kArrayGrid}) {
    SCOPED_TRACE(kind);
    TArrayScreen::Select(selection);
    geomtest::WriteRaw(BuildLayerBareName(0), {});
    TArrayParameters p;
    p.countX = 3;
    p.countY = 2;
    p.dx = 45;
    p.dy = kind == kArrayRow ? -5 : 30;
    ClearGraphicWindow();
    ASSERT_TRUE(WriteArrayCopies(kind, p));
    const std::vector<uint32_t> drawn = uitest::TScreen::Pixels();
    ClearGraphicWindow();
    EXPECT_NE(drawn, uitest::TScreen::Pixels());
    DrawVectorFile(BuildLayerBareName(0), plat::kRopCopy, GetCurrentLayerColour(), kDrawIgnoreColours);
    EXPECT_TRUE(drawn == uitest::TScreen::Pixels());
  }
}

TEST(SelectionArrays, TheDiskCheckCountsTheBytesOfAllCopies) {
  TArrayParameters p;
  p.countX = 10;
  p.countY = 3;
  EXPECT_EQ(ArrayOutputBytes(100000, kArrayGrid, p), int64_t(100000) * 13 * 30);
  EXPECT_EQ(ArrayOutputBytes(100000, kArrayRow, p), int64_t(100000) * 13 * 10);
  // 1000 records in 999 x 999 copies: under 2^31 records, but 13 GB, more
  // than any drive reports (the free space is clamped to 2^31 - 1 bytes).
  TArrayScreen screen;
  std::vector<TVectorRecord> many;
  for (int i = 0; i < 1000; ++i) many.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(i), 0));
  TArrayScreen::Select(many);
  p.countX = 999;
  p.countY = 999;
  p.dx = 1;
  p.dy = 1;
  uitest::NewScript(screen, "key Enter\n");
  EXPECT_FALSE(WriteArrayCopies(kArrayGrid, p));
  EXPECT_TRUE(screen.Shows("Zu wenig Platz"));
  EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
  EXPECT_EQ(ReadRaw(kVectorStoreName).size(), 1000u);
}

TEST(SelectionArrays, AShortWriteShowsMessage8AndLeavesOnlyWholeCopies) {
  // The drive fills up during the copies (the free space checked before was
  // the host's): the copy that did not fit is cut off again, the layer keeps
  // what it held and the copies written whole; the store is emptied only
  // when the first copy (the selection's own place) arrived.
  const TVectorRecord kept = Rec(kRecContourStart, -7, -7, 0);
  std::vector<TVectorRecord> selection;
  for (int i = 0; i < 10; ++i) selection.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(i), 1));
  const int64_t copyBytes = int64_t(selection.size()) * kVectorRecordSize;
  struct TCase {
    int64_t budget;  // bytes the drive takes during the copies
    size_t copies;   // whole copies in the layer afterwards
  } cases[] = {{0, 0}, {copyBytes / 2 + 3, 0}, {copyBytes + 30, 1}, {2 * copyBytes + 1, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.budget);
    TArrayScreen screen;
    TArrayScreen::Select(selection);
    WriteRaw(BuildLayerBareName(0), {kept});
    TArrayParameters p;
    p.countX = 3;
    p.dx = 20;
    uitest::NewScript(screen, "key Enter\n");
    plat::gDiskBytesLeft = c.budget;
    plat::gFreeSpaceIgnoresSimulatedDisk = true;
    const bool written = WriteArrayCopies(kArrayRow, p);
    plat::gFreeSpaceIgnoresSimulatedDisk = false;
    plat::gDiskBytesLeft = -1;
    EXPECT_EQ(written, c.copies > 0);
    EXPECT_TRUE(screen.Shows("Schreibfehler"));
    EXPECT_EQ(std::filesystem::file_size(screen.Path(BuildLayerBareName(0))),
              uintmax_t(kVectorRecordSize * (1 + selection.size() * c.copies)));
    const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
    ASSERT_EQ(layer.size(), 1 + selection.size() * c.copies);
    EXPECT_FLOAT_EQ(layer[0].x, kept.x);
    for (size_t k = 0; k < c.copies; ++k)
      for (size_t i = 0; i < selection.size(); ++i) {
        EXPECT_EQ(layer[1 + k * selection.size() + i].type, selection[i].type);
        EXPECT_FLOAT_EQ(layer[1 + k * selection.size() + i].x, selection[i].x + 20.0f * float(k));
      }
    EXPECT_EQ(ReadRaw(kVectorStoreName).size(), c.copies > 0 ? 0u : selection.size());
  }
}

TEST(SelectionArrays, MirrorAboutTheLeftEdgeLeavesACopyAndKeepsTheTurning) {
  TArrayScreen screen;
  TArrayScreen::Select(kShapeL);
  WriteRaw("original.tmp", kShapeL);
  ASSERT_TRUE(MirrorStoreAboutEdge(1, false));
  // The unmirrored copy stays in the layer; the mirror image touches it at x1 = 20.
  const std::vector<TVectorRecord> layer = ReadRaw(BuildLayerBareName(0));
  ASSERT_EQ(layer.size(), kShapeL.size());
  for (size_t i = 0; i < layer.size(); ++i) EXPECT_FLOAT_EQ(layer[i].x, kShapeL[i].x);
  float minX = 1e9f, maxX = -1e9f;
  for (const TVectorRecord& r : ReadRaw(kVectorStoreName)) {
    const float x = r.x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  EXPECT_FLOAT_EQ(minX, 10);
  EXPECT_FLOAT_EQ(maxX, 20);
  const torvtest::TContourCheck check = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests/support/check_congruent.py").string(),
      {screen.Path("original.tmp"), screen.Path(kVectorStoreName), "--mirror-line", "20", "0", "20", "1"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

TEST(SelectionArrays, MirrorsAboutEdgesAndLinesAreCongruent) {
  struct TCase {
    int item;                 // 1-6 an edge or middle, 0 the line below
    double ax, ay, bx, by;    // the mirror line
  } cases[] = {
      {2, 25, 0, 25, 1},      // vertical middle of x 20..30
      {3, 30, 0, 30, 1},      // right edge
      {4, 0, 20, 1, 20},      // bottom edge
      {6, 0, 32, 1, 32},      // top edge
      {0, 0, 0, 10, 10},      // the diagonal
      {0, 20, 20, 27, 19},    // an oblique line through a corner
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.bx) + "," + std::to_string(c.by));
    TArrayScreen screen;
    TArrayScreen::Select(kShapeL);
    WriteRaw("original.tmp", kShapeL);
    if (c.item != 0) {
      ASSERT_TRUE(MirrorStoreAboutEdge(c.item, true));
    } else {
      ASSERT_TRUE(MirrorStoreAboutLine(c.ax, c.ay, c.bx, c.by, true));
    }
    EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty()) << "a move leaves no copy";
    const torvtest::TContourCheck check = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests/support/check_congruent.py").string(),
        {screen.Path("original.tmp"), screen.Path(kVectorStoreName), "--mirror-line", std::to_string(c.ax),
         std::to_string(c.ay), std::to_string(c.bx), std::to_string(c.by)});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
}

TEST(SelectionArrays, DegenerateMirrorsChangeNothing) {
  TArrayScreen screen;
  // A line through two identical points.
  TArrayScreen::Select(kShapeL);
  EXPECT_FALSE(MirrorStoreAboutLine(5, 5, 5, 5, false));
  // A selection of one point has no edge.
  const std::vector<TVectorRecord> dot = {Rec(kRecContourStart, 7, 7), Rec(kRecLinePoint, 7.005f, 7)};
  TArrayScreen::Select(dot);
  EXPECT_FALSE(MirrorStoreAboutEdge(1, false));
  EXPECT_FALSE(MirrorStoreAboutEdge(7, false));
  EXPECT_TRUE(ReadRaw(BuildLayerBareName(0)).empty());
  const std::vector<TVectorRecord> store = ReadRaw(kVectorStoreName);
  ASSERT_EQ(store.size(), 2u);
  EXPECT_FLOAT_EQ(store[1].x, 7.005f);
}

TEST(SelectionArrays, AQuarterTurnGoesAboutTheReferenceMarkEvenOutsideTheSelection) {
  struct TCase {
    int direction;
    const char* degrees;
  } cases[] = {{1, "90"}, {-1, "-90"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.degrees);
    TArrayScreen screen;
    std::vector<TVectorRecord> store = {Rec(kRecContourStart, -5, 3, kReferenceMarkZ)};
    store.insert(store.end(), kShapeL.begin(), kShapeL.end());
    TArrayScreen::Select(store);
    WriteRaw("original.tmp", kShapeL);
    TPointRecord mark{};
    ASSERT_TRUE(GetMarkedStartPoint(mark));
    TurnSelectionQuarter(c.direction);
    const std::vector<TVectorRecord> turned = ReadRaw(kVectorStoreName);
    ASSERT_EQ(turned.size(), store.size());
    EXPECT_NEAR(turned[0].x, -5, 1e-5);  // the mark stays where it is
    EXPECT_NEAR(turned[0].y, 3, 1e-5);
    EXPECT_FLOAT_EQ(turned[0].z, kReferenceMarkZ);
    const torvtest::TContourCheck check = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests/support/check_congruent.py").string(),
        {screen.Path("original.tmp"), screen.Path(kVectorStoreName), "--rotate", "-5", "3", c.degrees});
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
}

TEST(SelectionArrays, AQuarterTurnWithoutAMarkGoesAboutTheMiddle) {
  TArrayScreen screen;
  TArrayScreen::Select(kShapeL);
  WriteRaw("original.tmp", kShapeL);
  TurnSelectionQuarter(1);
  const torvtest::TContourCheck check = torvtest::RunPythonScript(
      (std::filesystem::path(TORV_SOURCE_DIR) / "tests/support/check_congruent.py").string(),
      {screen.Path("original.tmp"), screen.Path(kVectorStoreName), "--rotate", "25", "26", "90"});
  EXPECT_EQ(check.exitCode, 0) << check.out;
}

// A selection drawn with curves: an arc from the current point (13), an arc
// about a centre (19), a Bezier segment (14-16) and a curve through points
// (17/18). Mirrored or turned it is the same figure mirrored or turned: every
// line point of the result lies on the transformed lines of the original and
// every transformed point on the result's lines.
const std::vector<TVectorRecord> kCurvedSelection = {
    Rec(kRecContourStart, 20, 20), Rec(kRecLinePoint, 40, 20), Rec(kRecArc, 5, float(-kPi / 2), float(kPi)),
    Rec(kRecLinePoint, 20, 30), Rec(kRecLinePoint, 20, 20),
    Rec(kRecContourStart, 50, 20), Rec(kRecLinePoint, 60, 20), Rec(kRecArcCentre, 60, 25, 1),
    Rec(kRecLinePoint, 60, 30), Rec(kRecLinePoint, 50, 30), Rec(kRecLinePoint, 50, 20),
    Rec(kRecContourStart, 70, 20), Rec(kRecBezierControl1, 72, 28), Rec(kRecBezierControl2, 78, 28),
    Rec(kRecBezierEnd, 80, 20), Rec(kRecLinePoint, 70, 20),
    Rec(kRecContourStart, 90, 20), Rec(kRecSplineStartEnd, 90, 20), Rec(kRecSplinePoint, 95, 26),
    Rec(kRecSplinePoint, 100, 22), Rec(kRecSplinePoint, 105, 27), Rec(kRecSplineStartEnd, 105, 27),
};

double DistanceToLines(double x, double y, const std::vector<TVectorRecord>& lines) {
  double best = 1e30;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].type != kRecLinePoint && lines[i].type != kRec3DPoint) continue;
    const double ax = lines[i - 1].x, ay = lines[i - 1].y, bx = lines[i].x, by = lines[i].y;
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
  }
  return best;
}

TEST(SelectionArrays, MirrorsAndTurnsTakeCurvesAlongWithTheirFigure) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  struct TCase {
    const char* name;
    std::function<void()> run;
    std::function<void(double&, double&)> map;  // the expected change of a point
  } cases[] = {
      {"mirror about the left edge", [] { MirrorStoreAboutEdge(1, true); },
       [](double& x, double&) { x = 2 * 20 - x; }},
      {"mirror about the horizontal middle", [] { MirrorStoreAboutEdge(5, true); },
       [](double&, double& y) { y = 2 * 25 - y; }},
      {"mirror about the diagonal", [] { MirrorStoreAboutLine(0, 0, 10, 10, true); },
       [](double& x, double& y) { std::swap(x, y); }},
      {"quarter turn", [] { TurnSelectionQuarter(1); },
       [](double& x, double& y) {  // about the middle of the extent
         const double cx = (20 + 105) / 2.0, cy = (20 + 30) / 2.0;
         const double dx = x - cx, dy = y - cy;
         x = cx - dy;
         y = cy + dx;
       }},
  };
  const std::vector<TVectorRecord> before = ConvertRecordsToLines(kCurvedSelection);
  ASSERT_GT(before.size(), kCurvedSelection.size());
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TArrayScreen screen;
    TArrayScreen::Select(kCurvedSelection);
    c.run();
    const std::vector<TVectorRecord> after = ConvertRecordsToLines(ReadRaw(kVectorStoreName));
    std::vector<TVectorRecord> expected = before;
    for (TVectorRecord& r : expected) {
      double x = r.x, y = r.y;
      c.map(x, y);
      r.x = float(x);
      r.y = float(y);
    }
    double worst = 0;
    for (const TVectorRecord& r : after) worst = std::max(worst, DistanceToLines(r.x, r.y, expected));
    for (const TVectorRecord& r : expected) worst = std::max(worst, DistanceToLines(r.x, r.y, after));
    EXPECT_LT(worst, 0.05);
  }
}

// A click on entry k of a popup the command opens at the mouse (400, 300).
std::string PopupEntry(void (*fill)(TPopupList&), int16_t title, int k) {
  TPopupList list;
  InitPopupList(list);
  list.x = 400;
  list.y = 300 - 32;
  list.title = GetMessageText(title, -39);
  fill(list);
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  return "click " + std::to_string(l.left + 40) + " " + std::to_string(l.top + 28 + (k - 1) * 21 + 10) + " left\n";
}

TEST(SelectionArrays, ThePopupsRunTheirEntries) {
  struct TCase {
    const char* name;
    bool mirror;  // else the rotate popup
    int entry;
    const char* answer;
    const char* check;  // the map for check_congruent.py
    bool copyStays;
  } cases[] = {
      {"+90", false, 1, "", "--rotate 25 26 90", false},
      {"-90", false, 2, "", "--rotate 25 26 -90", false},
      {"left edge, move", true, 1, "key j\n", "--mirror-line 20 0 20 1", false},
      {"vertical middle, copy", true, 2, "key n\n", "--mirror-line 25 0 25 1", true},
      {"top edge, copy", true, 6, "key n\n", "--mirror-line 0 32 1 32", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TArrayScreen screen;
    TArrayScreen::Select(kShapeL);
    WriteRaw("original.tmp", kShapeL);
    const std::string click = c.mirror ? PopupEntry(FillMirrorPopup, 1308, c.entry)
                                       : PopupEntry(FillRotatePopup, 1310, c.entry);
    uitest::NewScript(screen, click + c.answer);
    MouseX = 400;
    MouseY = 300;
    if (c.mirror) MirrorSelectionCommand(); else RotateSelectionCommand();
    EXPECT_EQ(ReadRaw(BuildLayerBareName(0)).size(), c.copyStays ? kShapeL.size() : 0u);
    std::vector<std::string> args = {screen.Path("original.tmp"), screen.Path(kVectorStoreName)};
    std::istringstream words(c.check);
    for (std::string w; words >> w;) args.push_back(w);
    const torvtest::TContourCheck check = torvtest::RunPythonScript(
        (std::filesystem::path(TORV_SOURCE_DIR) / "tests/support/check_congruent.py").string(), args);
    EXPECT_EQ(check.exitCode, 0) << check.out;
  }
}

TEST(SelectionArrays, TheArrayPopupStartsRowCircleAndGrid) {
  struct TCase {
    int entry;
    const char* answers;  // the row or grid form, or the circle's centre and panel
    size_t contours;
  } cases[] = {
      {1, "text 3\nkey Enter\nkey Enter\nkey Enter\n", 3},                     // a row of 3 at the extent's width
      {2, "text 0 0\nkey Enter\nkey Enter\n", 4},                               // the circle's kept 4 copies
      {3, "text 2\nkey Enter\ntext 2\nkey Enter\nkey Enter\nkey Enter\n", 4},  // a grid of 2 x 2
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.entry);
    TArrayScreen screen;
    TArrayScreen::Select(kShapeL);
    uitest::NewScript(screen, PopupEntry(FillArrayPopup, 579, c.entry) + c.answers);
    MouseX = 400;
    MouseY = 300;
    ArrayPopup();
    EXPECT_EQ(geomtest::Contours(ReadRaw(BuildLayerBareName(0))).size(), c.contours);
    EXPECT_TRUE(ReadRaw(kVectorStoreName).empty());
  }
}

}  // namespace

}  // namespace selection_arrays_test
