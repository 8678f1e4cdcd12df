// The orderings of contours: shortest travel, nesting, reversal and moves.
#include "paths/path_ordering.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "paths_test_support.h"
#include "support/escape_answer.h"

#ifdef TORV_HAVE_CLIPPER
#include <clipper.hpp>
#endif

namespace path_ordering_test {

namespace {

using pathstest::PathsTest;
using pathstest::Rec;
using TRecords = std::vector<TVectorRecord>;

TRecords Join(std::initializer_list<TRecords> parts) {
  TRecords all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A closed square, corner (x, y), side s, counter-clockwise from its lower left.
TRecords Square(float x, float y, float s) {
  return {Rec(11, x, y), Rec(10, x + s, y), Rec(10, x + s, y + s), Rec(10, x, y + s), Rec(10, x, y)};
}

TRecords Line(float x1, float y1, float x2, float y2) { return {Rec(11, x1, y1), Rec(10, x2, y2)}; }

// Byte for byte, so that a coordinate that is no number compares too.
bool SameRecords(const TRecords& a, const TRecords& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(TVectorRecord)) == 0);
}

// The start points of the file's contours, in file order.
std::vector<std::pair<float, float>> Starts(const TRecords& records) {
  std::vector<std::pair<float, float>> starts;
  for (const auto& r : records)
    if (r.type == 11) starts.emplace_back(+r.x, +r.y);
  return starts;
}

TContourEntry Entry(float sx, float sy, float ex, float ey) {
  TContourEntry e{};
  e.startX = sx;
  e.startY = sy;
  e.endX = ex;
  e.endY = ey;
  return e;
}

class PathOrderingTest : public PathsTest {
 protected:
  bool Exists(const std::string& name) const { return std::ifstream(Folder() + "/" + name).good(); }
};

// --- shortest travel -------------------------------------------------------------

TEST_F(PathOrderingTest, OwnOrderWithLeastTravelIsKept) {
  // A row of short lines from the right, each starting where the last ended:
  // no travel at all, where every strategy starts from the left. Also behind
  // a head far away or with a layer change between them.
  const TRecords row = Join({Line(40, 8, 30, 0), Line(30, 0, 20, 5), Line(20, 5, 10, 0), Line(10, 0, 0, 0)});
  TRecords layered = row;
  layered.insert(layered.begin() + 4, Rec(128, 3, 0, 0.0f));
  const TRecords files[] = {row, Join({{Rec(1, -900, -900), Rec(2, 900, 900)}, row}), layered};
  for (const TRecords& file : files) {
    WriteVectors("L.TMP", file);
    SortContoursShortestTravel("L.TMP");
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(SameRecords(ReadVectors("L.TMP"), file)) << file.size() << " records";
    for (int s = 1; s <= 5; ++s) EXPECT_FALSE(Exists(BuildSortCandidateName(s))) << "candidate " << s << " left";
  }
}

// The travel from a contour that ends in an arc or a curve through points
// starts where that ends (the start of the next contour here), not at the
// arc record's radius and angle or the curve's closing mark.
TEST_F(PathOrderingTest, TravelStartsWhereTheLastCurveEnds) {
  const pathstest::TProgramArcSampling sampling;
  // From (x, 0) about (x - 5, 0) over the top to (x - 10, 0).
  auto halfCircle = [](float x) { return TRecords{Rec(11, x, 0), Rec(13, 5, 0, 3.1415927f)}; };
  // Through (x - 5, 3) to (x - 10, 0), the marks beside the ends.
  auto curve = [](float x) {
    return TRecords{Rec(11, x, 0), Rec(17, x + 1, -1), Rec(18, x - 5, 3), Rec(18, x - 10, 0), Rec(17, x - 11, -1)};
  };
  const TRecords row = Join({halfCircle(40), curve(30), halfCircle(20), Line(10, 0, 0, 0)});
  EXPECT_NEAR(MeasureFileTravel(row), 0.0, 0.001);
  WriteVectors("L.TMP", row);
  SortContoursShortestTravel("L.TMP");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(SameRecords(ReadVectors("L.TMP"), row)) << "the own order, without travel, is kept";
}

TEST_F(PathOrderingTest, ScatteredContoursGetShorterTravelAndKeepTheHead) {
  // Squares along a line, written in a jumbled order, behind two head records.
  const TRecords head = {Rec(1, -5, -5), Rec(2, 95, 15)};
  const int order[] = {5, 0, 8, 3, 1, 7, 2, 6, 4};
  TRecords file = head;
  for (int k : order) {
    const TRecords s = Square(float(k) * 10.0f, 0, 4);
    file.insert(file.end(), s.begin(), s.end());
  }
  // A start record alone travels with the contour after it.
  const TRecords lone = {Rec(11, 77, 7)};
  file.insert(file.begin() + 2 + 5 * 3, lone.begin(), lone.end());
  WriteVectors("S.TMP", file);
  SortContoursShortestTravel("S.TMP");
  EXPECT_EQ(ErrorCode, 0);
  const TRecords sorted = ReadVectors("S.TMP");
  ASSERT_EQ(sorted.size(), file.size());
  EXPECT_TRUE(SameRecords(TRecords(sorted.begin(), sorted.begin() + 2), head)) << "the head stays in front";
  EXPECT_LT(MeasureFileTravel(TRecords(sorted.begin() + 2, sorted.end())),
            MeasureFileTravel(TRecords(file.begin() + 2, file.end())));
  // Each square comes out whole, every one once, square 3 behind the lone start.
  TRecords squares;
  for (size_t i = 2; i < sorted.size(); ++i)
    if (sorted[i].x == 77.0f) {
      ASSERT_LT(i + 1, sorted.size());
      EXPECT_EQ(+sorted[i + 1].x, 30.0f);
    } else {
      squares.push_back(sorted[i]);
    }
  std::vector<float> xs;
  for (size_t i = 0; i < squares.size(); i += 5) {
    EXPECT_TRUE(SameRecords(TRecords(squares.begin() + long(i), squares.begin() + long(i) + 5),
                            Square(squares[i].x, 0, 4)));
    xs.push_back(+squares[i].x);
  }
  std::sort(xs.begin(), xs.end());
  for (int k = 0; k < 9; ++k) EXPECT_EQ(xs[size_t(k)], float(k) * 10.0f);
}

TEST_F(PathOrderingTest, ShortFileLeavesTheTableErrorAndTheFile) {
  const TRecords file = {Rec(11, 0, 0), Rec(10, 1, 1), Rec(10, 2, 0)};
  WriteVectors("F.TMP", file);
  SortContoursShortestTravel("F.TMP");
  EXPECT_EQ(ErrorCode, 1103);
  EXPECT_TRUE(SameRecords(ReadVectors("F.TMP"), file));
}

TEST_F(PathOrderingTest, EscapeStopsTheOrderingWithoutChange) {
  TRecords file;
  for (int k : {5, 0, 8, 3, 1}) {
    const TRecords s = Square(float(k) * 10.0f, 0, 4);
    file.insert(file.end(), s.begin(), s.end());
  }
  struct {
    const char* what;
    std::function<void()> run;
  } const cases[] = {
      {"shortest travel", [] { SortContoursShortestTravel("E.TMP"); }},
      {"nesting", [] { SortContoursByNesting("E.TMP", "", 0); }},
  };
  for (const auto& c : cases) {
    WriteVectors("E.TMP", file);
    ErrorCode = 0;
    torvtest::AnswerEscapeQuestionYes(Folder());
    PushKeyCode(27);
    c.run();
    ClearKeyBuffer();
    EXPECT_EQ(ErrorCode, 1) << c.what;
    EXPECT_TRUE(SameRecords(ReadVectors("E.TMP"), file)) << c.what;
    // Candidates of the shortest travel are deleted, work files of the nesting emptied.
    for (int s = 1; s <= 5; ++s) EXPECT_TRUE(ReadVectors(BuildSortCandidateName(s)).empty()) << c.what << " " << s;
  }
}

TEST_F(PathOrderingTest, StrategiesTakeTheirKeysWithTiesInTableOrder) {
  // Entries 1 and 3 start at the same y (and 0 and 2 at the same x).
  const std::vector<TContourEntry> entries = {Entry(5, 9, 5, 9), Entry(2, 4, 2, 4), Entry(5, 1, 5, 1),
                                              Entry(8, 4, 8, 4)};
  TExtentsPair extent{};
  extent.minCorner = TPointRecord{1, 0, 0};
  extent.maxCorner = TPointRecord{2, 10, 10};
  struct {
    int strategy;
    std::vector<int32_t> want;
  } const cases[] = {
      {2, {2, 1, 3, 0}},  // ascending start y, 1 before 3
      {3, {1, 0, 2, 3}},  // ascending start x, 0 before 2
      {4, {0, 1, 3, 2}},  // distance from (0, 10)
      {5, {0, 1, 2, 3}},  // chain from (0, 10); from (5, 9) entries 1 and 3 tie, the lower wins
  };
  for (const auto& c : cases)
    for (bool useIndex : {false, true}) {
      std::vector<int32_t> order;
      ASSERT_TRUE(PlanSortStrategy(entries, extent, c.strategy, useIndex, order));
      EXPECT_EQ(order, c.want) << "strategy " << c.strategy << " index " << useIndex;
    }
}

TEST_F(PathOrderingTest, BandWindowsTakeTheTopRowFirst) {
  // Extent 0..100: steps of 5 mm. The window at (0, 100) reaches x <= 5 and
  // y >= 95; at (5, 100) x <= 10.
  const std::vector<TContourEntry> entries = {Entry(50, 10, 50, 10), Entry(8, 97, 8, 97), Entry(3, 96, 3, 96),
                                              Entry(1, 99, 1, 99), Entry(99, 0, 99, 0)};
  TExtentsPair extent{};
  extent.minCorner = TPointRecord{1, 0, 0};
  extent.maxCorner = TPointRecord{2, 100, 100};
  for (bool useIndex : {false, true}) {
    std::vector<int32_t> order;
    ASSERT_TRUE(PlanSortStrategy(entries, extent, 1, useIndex, order));
    EXPECT_EQ(order, (std::vector<int32_t>{3, 2, 1, 0, 4})) << "index " << useIndex;
  }
}

TEST_F(PathOrderingTest, BandWindowsFarFromTheOriginEndAndTakeEveryContour) {
  // A 2 mm step added to 1e17 leaves it unchanged: the band loops end by
  // their counters, and the contours are all taken, nearest first.
  const std::vector<TContourEntry> entries = {Entry(1e17f, 1e17f, 1e17f, 1e17f), Entry(1e17f, 1e17f, 1e17f, 1e17f)};
  TExtentsPair extent{};
  extent.minCorner = TPointRecord{1, 1e17f, 1e17f};
  extent.maxCorner = TPointRecord{2, 1e17f, 1e17f};
  for (bool useIndex : {false, true}) {
    std::vector<int32_t> order;
    ASSERT_TRUE(PlanSortStrategy(entries, extent, 1, useIndex, order));
    EXPECT_EQ(order.size(), 2u) << "index " << useIndex;
  }
}

TEST_F(PathOrderingTest, IndexedStrategiesWriteTheSameCandidatesAsTheSelection) {
  std::mt19937 random(39);
  std::uniform_real_distribution<float> coordinate(-50.0f, 250.0f);
  std::uniform_int_distribution<int> grid(0, 12);
  TRecords file = {Rec(128, 0, 0, 0.0f)};
  for (int k = 0; k < 400; ++k) {
    // Every fourth start on a coarse grid, so that equal keys occur.
    const float x = k % 4 == 0 ? float(grid(random)) * 5.0f : coordinate(random);
    const float y = k % 4 == 0 ? float(grid(random)) * 5.0f : coordinate(random);
    const TRecords c = k % 3 == 0 ? Square(x, y, 2) : Line(x, y, coordinate(random), coordinate(random));
    file.insert(file.end(), c.begin(), c.end());
    if (k == 200) {  // a start that is no point goes last in both
      file.push_back(Rec(11, std::nanf(""), 3));
      file.push_back(Rec(10, 4, 4));
    }
  }
  WriteVectors("R.TMP", file);
  std::vector<TContourEntry> entries;
  TContourTable* table = new TContourTable();
  ResetContourTable(*table);
  plat::TPasFile f;
  plat::Assign(f, "R.TMP");
  plat::Reset(f, 13);
  ASSERT_EQ(plat::IoResult(), 0);
  int32_t last = -1;
  BuildContourTable(f, last, *table, 0.0f);
  plat::Close(f);
  ASSERT_EQ(last, 400);
  for (int32_t i = 0; i <= last; ++i) {
    LoadContour(*table, i);
    entries.push_back(table->entry);
  }
  const TExtentsPair extent = table->extents;
  FreeContourTable(*table);
  delete table;
  for (int s = 1; s <= 5; ++s) {
    double slowTravel = 0, fastTravel = 0;
    ASSERT_TRUE(WriteSortCandidate(file, entries, extent, s, false, slowTravel));
    const TRecords slow = ReadVectors(BuildSortCandidateName(s));
    ASSERT_TRUE(WriteSortCandidate(file, entries, extent, s, true, fastTravel));
    const TRecords fast = ReadVectors(BuildSortCandidateName(s));
    EXPECT_EQ(slow.size(), file.size()) << "strategy " << s;
    EXPECT_TRUE(SameRecords(slow, fast)) << "strategy " << s;
    EXPECT_EQ(slowTravel, fastTravel) << "strategy " << s;
  }
}

// --- nesting -----------------------------------------------------------------------------

TEST_F(PathOrderingTest, NestingMode0PutsInnerContoursFirstAfterTheOpenPaths) {
  const TRecords a = Square(0, 0, 30), b = Square(5, 5, 20), c = Square(10, 10, 10), d = Square(50, 0, 10);
  const TRecords open = Line(0, -10, 60, -10);
  struct {
    TRecords file;
    TRecords want;
  } const cases[] = {
      {Join({a, b, c, d, open}), Join({open, d, c, b, a})},  // the square beside after the group in the table
      {Join({d, c, open, a, b}), Join({open, c, b, a, d})},  // and before it
  };
  for (const auto& k : cases) {
    WriteLayer(k.file);
    SortContoursByNesting(GetCurrentLayerFileName(), GetCurrentLayerFileName(), 0);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(SameRecords(ReadLayer(), k.want)) << "starts of the first: " << Starts(ReadLayer())[0].first;
  }
  for (const char* work : {"VekAR2.TMP", "VekAR3.TMP"}) EXPECT_TRUE(ReadVectors(work).empty()) << work;
}

TEST_F(PathOrderingTest, NestingMode1ChainsEachLevel) {
  const TRecords a = Square(0, 0, 30), b = Square(5, 5, 20), d = Square(50, 0, 10);
  const TRecords open = Line(0, -10, 60, -10);
  WriteLayer(Join({b, open, a, d}));
  SortContoursByNesting(GetCurrentLayerFileName(), "", 1);
  EXPECT_EQ(ErrorCode, 0);
  TRecords pen = d;
  pen[0].type = 10;
  pen[0].z = -10000.0f;
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({a, pen, b, open})));
}

TEST_F(PathOrderingTest, NestingMode1KeepsALevelOfOneShortContour) {
  // The inner level is a single contour of three records (there and back):
  // a level is ended by holding no contour, not by its size.
  const TRecords a = Square(0, 0, 30);
  const TRecords back = {Rec(11, 5, 5), Rec(10, 10, 10), Rec(10, 5, 5)};
  WriteLayer(Join({back, a}));
  SortContoursByNesting(GetCurrentLayerFileName(), "", 1);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({a, back})));
}

TEST_F(PathOrderingTest, NestingKeepsCurvesAndLayerRecords) {
  // A square with a layer change inside, a D closed by a half circle (its
  // last record the arc) holding a small square, and a square beside the D:
  // every record comes back, the D nests like any contour (its box and its
  // crossings along the arc, not its chord) and keeps its arc.
  const pathstest::TProgramArcSampling sampling;
  TRecords square = Square(0, 0, 30);
  square.insert(square.begin() + 2, Rec(128, 2, 0, 0.0f));
  const TRecords d = {Rec(11, 10, 15), Rec(10, 20, 15), Rec(13, 5, 0, 3.14159265f), Rec(10, 10, 15)};
  const TRecords inD = Square(14, 16, 1.5f);
  const TRecords inner = Square(5, 5, 3);
  WriteLayer(Join({square, d, inD, inner}));
  SortContoursByNesting(GetCurrentLayerFileName(), "", 0);
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(SameRecords(ReadLayer(), Join({inner, inD, d, square}))) << Starts(ReadLayer())[0].first;
}

TEST_F(PathOrderingTest, NestingOfOpenPathsOnlyReportsAndKeepsTheFile) {
  const TRecords file = Join({Line(0, 0, 5, 5), Line(9, 9, 1, 1), Line(3, 3, 4, 8)});
  WriteLayer(file);
  SortContoursByNesting(GetCurrentLayerFileName(), "", 0);
  EXPECT_EQ(ErrorCode, 0) << "the too-short table is reported and cleared";
  EXPECT_TRUE(SameRecords(ReadLayer(), file));
}

TEST_F(PathOrderingTest, ContoursEnclosingEachOthersTestPointsAreKept) {
  // The line through the middle of each passes left of the other first:
  // each is the other's parent, and neither is outermost.
  const TRecords tall = {Rec(11, 0, 0), Rec(10, 10, 0), Rec(10, 10, 20), Rec(10, 0, 20), Rec(10, 0, 0)};
  const TRecords hook = {Rec(11, 5, 5), Rec(10, 12, 5), Rec(10, 12, 11), Rec(10, -3, 11),
                         Rec(10, -3, 9), Rec(10, 5, 9), Rec(10, 5, 5)};
  const TRecords beside = Square(40, 0, 5);
  struct {
    int mode;
    TRecords want;
  } const cases[] = {
      {0, Join({hook, tall, beside})},
      {1, [&] {
         TRecords chain = Join({tall, hook});
         chain[5].type = 10;
         chain[5].z = -10000.0f;
         return Join({beside, chain});
       }()},
  };
  for (const auto& k : cases) {
    WriteLayer(Join({tall, hook, beside}));
    SortContoursByNesting(GetCurrentLayerFileName(), "", k.mode);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(SameRecords(ReadLayer(), k.want)) << "mode " << k.mode << ": " << ReadLayer().size() << " records";
  }
}

#ifdef TORV_HAVE_CLIPPER

// Random quadrilaterals nested inside each other: each holds up to four
// children in the quarters of its inner box.
void AddNested(std::mt19937& random, double x0, double y0, double x1, double y1, int depth, TRecords& file,
               std::vector<std::array<double, 4>>& boxes) {
  std::uniform_real_distribution<double> jitter(0.0, 0.2);
  const double w = x1 - x0, h = y1 - y0;
  const double ax = x0 + jitter(random) * w * 0.2, ay = y0 + jitter(random) * h * 0.2;
  const double bx = x1 - jitter(random) * w * 0.2, by = y0 + jitter(random) * h * 0.2;
  const double cx = x1 - jitter(random) * w * 0.2, cy = y1 - jitter(random) * h * 0.2;
  const double dx = x0 + jitter(random) * w * 0.2, dy = y1 - jitter(random) * h * 0.2;
  file.push_back(Rec(11, float(ax), float(ay)));
  for (auto [px, py] : {std::pair{bx, by}, {cx, cy}, {dx, dy}, {ax, ay}}) file.push_back(Rec(10, float(px), float(py)));
  boxes.push_back({std::min(ax, dx), std::min(ay, by), std::max(bx, cx), std::max(cy, dy)});
  if (depth == 0) return;
  std::bernoulli_distribution child(0.7);
  const double ix0 = x0 + 0.1 * w, iy0 = y0 + 0.1 * h, iw = 0.8 * w, ih = 0.8 * h;
  for (int q = 0; q < 4; ++q) {
    if (!child(random)) continue;
    const double qx = ix0 + (q % 2) * iw / 2, qy = iy0 + (q / 2) * ih / 2;
    AddNested(random, qx + 0.05 * iw, qy + 0.05 * ih, qx + 0.45 * iw, qy + 0.45 * ih, depth - 1, file, boxes);
  }
}

TEST_F(PathOrderingTest, NestingParentsAgreeWithClipperPolyTree) {
  std::mt19937 random(7);
  TRecords file;
  std::vector<std::array<double, 4>> boxes;
  for (int k = 0; k < 3; ++k) AddNested(random, k * 200.0, 0.0, k * 200.0 + 180.0, 170.0, 3, file, boxes);
  ASSERT_GT(boxes.size(), 12u);
  // Shuffle the contours so that table order says nothing of the nesting.
  std::vector<size_t> perm(boxes.size());
  for (size_t i = 0; i < perm.size(); ++i) perm[i] = i;
  std::shuffle(perm.begin(), perm.end(), random);
  TRecords shuffled;
  std::vector<std::array<double, 4>> shuffledBoxes;
  for (size_t i : perm) {
    shuffled.insert(shuffled.end(), file.begin() + long(5 * i), file.begin() + long(5 * i + 5));
    shuffledBoxes.push_back(boxes[i]);
  }
  // Clipper's parent of each contour, found by its box.
  constexpr double kScale = 1e4;
  ClipperLib::Clipper clipper;
  for (size_t i = 0; i < shuffledBoxes.size(); ++i) {
    ClipperLib::Path path;
    for (size_t k = 0; k < 4; ++k)
      path.push_back({ClipperLib::cInt(std::llround(shuffled[5 * i + k].x * kScale)),
                      ClipperLib::cInt(std::llround(shuffled[5 * i + k].y * kScale))});
    clipper.AddPath(path, ClipperLib::ptSubject, true);
  }
  ClipperLib::PolyTree tree;
  ASSERT_TRUE(clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd));
  auto boxOf = [&](const ClipperLib::PolyNode* node) {
    double minX = 1e300, minY = 1e300;
    for (const auto& p : node->Contour) {
      minX = std::min(minX, double(p.X) / kScale);
      minY = std::min(minY, double(p.Y) / kScale);
    }
    for (size_t i = 0; i < shuffledBoxes.size(); ++i)
      if (std::abs(shuffledBoxes[i][0] - minX) < 1e-3 && std::abs(shuffledBoxes[i][1] - minY) < 1e-3) return int32_t(i);
    return int32_t(-2);
  };
  std::vector<int32_t> want(shuffledBoxes.size(), -3);
  for (ClipperLib::PolyNode* node = tree.GetFirst(); node != nullptr; node = node->GetNext()) {
    const int32_t self = boxOf(node);
    ASSERT_GE(self, 0);
    want[size_t(self)] = node->Parent == &tree ? -1 : boxOf(node->Parent);
  }
  WriteVectors("N.TMP", shuffled);
  TContourTable* table = new TContourTable();
  ResetContourTable(*table);
  plat::TPasFile f;
  plat::Assign(f, "N.TMP");
  plat::Reset(f, 13);
  int32_t last = -1;
  BuildContourTable(f, last, *table, 0.0f);
  plat::Close(f);
  std::vector<TContourEntry> entries;
  for (int32_t i = 0; i <= last; ++i) {
    LoadContour(*table, i);
    entries.push_back(table->entry);
  }
  FreeContourTable(*table);
  delete table;
  std::vector<int32_t> parents;
  ASSERT_TRUE(FindContourParents(shuffled, entries, parents));
  EXPECT_EQ(parents, want);

  // Mode 0 writes every contour after all the contours it encloses.
  WriteLayer(shuffled);
  SortContoursByNesting(GetCurrentLayerFileName(), "", 0);
  ASSERT_EQ(ErrorCode, 0);
  const TRecords sorted = ReadLayer();
  ASSERT_EQ(sorted.size(), shuffled.size());
  std::map<std::pair<float, float>, size_t> place;
  for (size_t k = 0; k < sorted.size(); k += 5) place[{+sorted[k].x, +sorted[k].y}] = k / 5;
  for (size_t i = 0; i < want.size(); ++i)
    if (want[i] >= 0) {
      const auto& child = shuffled[5 * i];
      const auto& parent = shuffled[5 * size_t(want[i])];
      EXPECT_LT(place.at({+child.x, +child.y}), place.at({+parent.x, +parent.y})) << "contour " << i;
    }
}

#endif

// --- reversal and moves -----------------------------------------------------------------------

TEST_F(PathOrderingTest, ReversalKeepsTheHeadAndLoneStarts) {
  const TRecords head = {Rec(1, 0, 0), Rec(2, 9, 9)};
  const TRecords a = Line(0, 0, 1, 1), b = Square(2, 2, 1), lone = {Rec(11, 7, 7)}, c = Line(5, 5, 6, 4);
  WriteVectors("V.TMP", Join({head, a, b, lone, c}));
  ReverseContourOrder("V.TMP");
  EXPECT_EQ(ErrorCode, 0);
  EXPECT_TRUE(SameRecords(ReadVectors("V.TMP"), Join({head, lone, c, b, a})));
  EXPECT_FALSE(Exists("V.BAK"));
}

TEST_F(PathOrderingTest, ReversalOfTooManyContoursFailsWithoutChange) {
  TRecords file;
  for (int k = 0; k < 65536; ++k) {
    file.push_back(Rec(11, float(k), 0));
    file.push_back(Rec(10, float(k), 1));
  }
  WriteVectors("M.TMP", file);
  ReverseContourOrder("M.TMP");
  EXPECT_EQ(ErrorCode, 101);
  EXPECT_TRUE(SameRecords(ReadVectors("M.TMP"), file));
}

TEST_F(PathOrderingTest, MovesOnePlaceKeepTheHeadInFront) {
  const TRecords head = {Rec(1, 0, 0), Rec(2, 9, 9)};
  const TRecords a = Line(0, 0, 1, 1), b = Square(2, 2, 1), c = Line(5, 5, 6, 4);
  const TRecords file = Join({head, a, b, c});
  // Record indices: head 0-1, a 2-3, b 4-8, c 9-10.
  struct {
    const char* what;
    int32_t picked;
    int later;
    TRecords want;
  } const cases[] = {
      {"last later", 10, 1, file},
      {"last later by its start", 9, 1, file},
      {"second earlier by its start", 4, 0, Join({head, b, a, c})},
      {"second earlier by a point", 7, 0, Join({head, b, a, c})},
      {"first earlier", 3, 0, file},
      {"first later", 2, 1, Join({head, b, a, c})},
      {"second later", 5, 1, Join({head, a, c, b})},
      {"in the head", 1, 1, file},
      {"past the end", 11, 0, file},
  };
  for (const auto& k : cases) {
    WriteVectors("P.TMP", file);
    MoveContourAtRecord("P.TMP", k.picked, k.later);
    EXPECT_TRUE(SameRecords(ReadVectors("P.TMP"), k.want)) << k.what;
  }
}

TEST_F(PathOrderingTest, PathLayerBodyIsOrderedBehindItsHeader) {
  TRecords header;
  for (int k = 0; k < 12; ++k) header.push_back(Rec(k == 0 ? 127 : 10, float(k), 0));
  // Three paths along x in the order 2, 0, 1.
  const TRecords p0 = Line(0, 0, 10, 0), p1 = Line(10, 0, 20, 0), p2 = Line(20, 0, 30, 0);
  WriteVectorRecords(BuildWLayerFileName(10), Join({header, p2, p0, p1}).data(), 18, false);
  WriteVectorRecords(BuildWLayerFileName(3), nullptr, 0, false);
  SortPathLayerFile(3, 12, 0.5f);
  TRecords got;
  ASSERT_TRUE(ReadVectorRecords(BuildWLayerFileName(10), -1, got));
  // The nearest-first pass runs backward from the last path and links the
  // others into it: no path is lost and the header stays.
  const TRecords body = {Rec(11, 20, 0), Rec(10, 30, 0), Rec(10, 10, 0), Rec(10, 20, 0), Rec(10, 0, 0), Rec(10, 10, 0)};
  EXPECT_TRUE(SameRecords(got, Join({header, body})));
  EXPECT_FALSE(Exists("VekAR10.TMP"));
}

}  // namespace

}  // namespace path_ordering_test
