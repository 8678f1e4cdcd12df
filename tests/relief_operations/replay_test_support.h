// Shared set-up of the generator, dispatch and recompute tests: the relief
// window folder with an empty property store, the operation list in
// "Layer1.TMP", a view of 8 pixels per millimetre from (-5, -5), a 16-bit
// relief fixture, a linear profile curve in the project folder, and the
// numpy checker of the contour cylinder and the recompute
// (check_cylinder.py). Clicks on the rows of a generator popup are found
// the way the popup lays itself out.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/messages.h"
#include "frame/point_records.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_layer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/contour_cylinder.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_dispatch.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/profile_curve_editor.h"
#include "ui/popup_list.h"
#include "relief_core/relief_test_support.h"
#include "support/contour_checker.h"
#include "support/kept_globals.h"
#include "support/param_image.h"
#include "support/record_bytes.h"
#include "view/view_transform.h"

namespace replaytest {

using torvtest::Rec;
using TRecs = std::vector<TVectorRecord>;

constexpr const char* kListName = "Layer1.TMP";
constexpr float kViewScale = 8;
constexpr float kViewOrigin = -5;

// The relief fixture: 31 x 41 cells of 1 mm from (0, 0), Z unit 0.01.
constexpr int kRows = 31, kCols = 41;
constexpr float kZUnit = 0.01f;

// The checker tests/relief_operations/<name> (a Python script) run with the
// arguments: success on exit code 0, else its name, exit code and output.
inline ::testing::AssertionResult CheckerPasses(const std::string& name, const std::vector<std::string>& args) {
  const std::string script = (std::filesystem::path(TORV_SOURCE_DIR) / "tests" / "relief_operations" / name).string();
  const torvtest::TContourCheck run = torvtest::RunPythonScript(script, args);
  if (run.exitCode == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << name << " exit " << run.exitCode << ": " << run.out;
}

// The rectangle (4, 4) .. (36, 26) that the distance operations' tests
// fill, and how far above its cell a row's scan line lies.
namespace scanrect {
constexpr float kX0 = 4, kY0 = 4, kX1 = 36, kY1 = 26;
const TRecs kRect = {Rec(kRecContourStart, kX0, kY0), Rec(kRecLinePoint, kX1, kY0), Rec(kRecLinePoint, kX1, kY1),
                     Rec(kRecLinePoint, kX0, kY1), Rec(kRecLinePoint, kX0, kY0)};
constexpr float kScanAbove = 0.1f;
}  // namespace scanrect

// A closed square with its lower left corner at (x, y); z is its start's.
inline TRecs Square(float x, float y, float side, float z = 0) {
  return {Rec(kRecContourStart, x, y, z), Rec(kRecLinePoint, x + side, y), Rec(kRecLinePoint, x + side, y + side),
          Rec(kRecLinePoint, x, y + side), Rec(kRecLinePoint, x, y)};
}

// A star of 14 corners (radii 14 and 7 about (20, 15)) with a square
// island: edge points hide behind its corners and the island.
inline TRecs StarWithIsland() {
  TRecs contours;
  const int corners = 14;
  for (int i = 0; i <= corners; ++i) {
    const double t = 2 * M_PI * (i % corners) / corners;
    const double r = i % 2 == 0 ? 14 : 7;
    contours.push_back(Rec(i == 0 ? kRecContourStart : kRecLinePoint, float(20 + r * std::cos(t)),
                           float(15 + r * std::sin(t))));
  }
  const TRecs island = Square(22, 12, 3);
  contours.insert(contours.end(), island.begin(), island.end());
  return contours;
}

// count points drawn from random over the star's area (x 2 .. 38, y 0 .. 30).
inline std::vector<TPointRecord> PointsOverStar(std::mt19937& random, int count) {
  std::uniform_real_distribution<double> x(2, 38), y(0, 30);
  std::vector<TPointRecord> points;
  for (int n = 0; n < count; ++n) points.push_back({kRecLinePoint, float(x(random)), float(y(random))});
  return points;
}

// A circle about (cx, cy) of radius r from its right-hand point: as two arc
// records (half circles, as the drawing keeps a circle) and as 72 line points.
inline TRecs ArcCircle(float cx, float cy, float r) {
  const float pi = float(M_PI);
  return {Rec(kRecContourStart, cx + r, cy), Rec(kRecArc, r, 0, pi), Rec(kRecArc, r, pi, pi)};
}
inline TRecs PointCircle(float cx, float cy, float r) {
  TRecs points;
  for (int k = 0; k <= 72; ++k) {
    const double t = 2 * M_PI * (k % 72) / 72;
    points.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(cx + r * std::cos(t)),
                         float(cy + r * std::sin(t))));
  }
  return points;
}

// The 16-bit cells of two reliefs of one size (header of 128 bytes) that
// differ by more than tolerance; -1 when the sizes differ.
inline int CellsApart(const std::string& a, const std::string& b, int tolerance) {
  if (a.size() != b.size() || a.size() < 128) return -1;
  int apart = 0;
  for (size_t at = 128; at + 1 < a.size(); at += 2) {
    int16_t u = 0, v = 0;
    std::memcpy(&u, a.data() + at, 2);
    std::memcpy(&v, b.data() + at, 2);
    if (std::abs(u - v) > tolerance) ++apart;
  }
  return apart;
}

inline TRecs Join(std::initializer_list<TRecs> parts) {
  TRecs all;
  for (const TRecs& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

inline std::string RecordBytes(const TRecs& records) {
  return torvtest::RecordFileBytes(records);
}

inline TRecs RecordsOf(const std::string& bytes) {
  TRecs records(bytes.size() / sizeof(TVectorRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TVectorRecord));
  return records;
}

// The 16-bit cell at world (x, y) of a fixture relief file.
inline int16_t CellOf(const std::string& relief, int x, int y) {
  int16_t v = 0;
  std::memcpy(&v, relief.data() + 128 + 2 * ((kRows - 1 - y) * kCols + x), 2);
  return v;
}

// A relief computed with a cell step against the same computed at every
// cell, over the cells (5 .. 35, 6 .. 24) inside the fixture's operations:
// every step-th column and the two at each span's ends computed alike, the
// columns between filled (and more than 100 of them), the files not equal.
inline void ExpectStepColumnsComputedAndGapsFilled(const std::string& stepped, const std::string& full, int step) {
  int filled = 0;
  for (int y = 6; y <= 24; ++y)
    for (int x = 5; x <= 35; ++x) {
      if (x % step == 0 || x <= 5 || x >= 35) {
        EXPECT_EQ(CellOf(stepped, x, y), CellOf(full, x, y)) << "a computed cell at " << x << " " << y;
      } else {
        EXPECT_GT(CellOf(stepped, x, y), 0) << "a gap filled at " << x << " " << y;
        ++filled;
      }
    }
  EXPECT_GT(filled, 100);
  EXPECT_NE(stepped, full) << "the gaps are interpolated, not computed";
}

// A 16-bit relief of the fixture grid, every cell the value given by its
// file row and column.
template <typename F>
std::string ReliefBytes(F cell, float zUnit = kZUnit, int rows = kRows, int cols = kCols) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), 0, 0, 1, 1, zUnit, 0, 0, 0, "FIXTURE");
  std::vector<int16_t> cells;
  int16_t low = 32767, high = -32767;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      cells.push_back(cell(r, c));
      low = std::min(low, cells.back());
      high = std::max(high, cells.back());
    }
  h.lowestCell = low;
  h.highestCell = high;
  return relieftest::Bytes(h, cells);
}

// A 16-bit fixture relief file as a float relief file of the same grid,
// every cell's height cell x Z unit (mm).
inline std::string FloatReliefOf(const std::string& relief16, float zUnit = kZUnit, int rows = kRows,
                                 int cols = kCols) {
  const size_t cells = size_t(rows) * size_t(cols);
  std::vector<float> heights(cells, kNoHeightFloat);
  float low = -kNoHeightFloat, high = kNoHeightFloat;
  for (size_t i = 0; i < cells && 128 + 2 * i + 2 <= relief16.size(); ++i) {
    int16_t v = 0;
    std::memcpy(&v, relief16.data() + 128 + 2 * i, 2);
    heights[i] = float(v) * zUnit;
    low = std::min(low, heights[i]);
    high = std::max(high, heights[i]);
  }
  TReliefHeader h;
  BuildFloatReliefHeader(h, uint16_t(rows), cols, 1, 1, 0, 0, "FLOAT");
  h.lowestHeight = low;
  h.highestHeight = high;
  return relieftest::Bytes(h, heights);
}

// Compares a float relief file with a 16-bit one of the same grid: the
// cells whose heights lie farther apart than the tolerance, and the float
// cells that differ from those of before.
struct TFloatComparison {
  int apart = 0, changed = 0;
};
inline TFloatComparison CompareFloatWith16(const std::string& relief16, const std::string& reliefFloat,
                                           const std::string& floatBefore, float tolerance, float zUnit = kZUnit) {
  TFloatComparison result;
  const size_t cells = (reliefFloat.size() - std::min<size_t>(reliefFloat.size(), 128)) / 4;
  for (size_t i = 0; i < cells && 128 + 2 * i + 2 <= relief16.size(); ++i) {
    int16_t v = 0;
    float f = 0, was = 0;
    std::memcpy(&v, relief16.data() + 128 + 2 * i, 2);
    std::memcpy(&f, reliefFloat.data() + 128 + 4 * i, 4);
    if (128 + 4 * i + 4 <= floatBefore.size()) std::memcpy(&was, floatBefore.data() + 128 + 4 * i, 4);
    if (!(std::fabs(double(f) - double(v) * zUnit) <= tolerance)) ++result.apart;
    result.changed += f != was;
  }
  return result;
}

class ReliefOperationWindow : public relieftest::ReliefWindowTest {
 protected:
  void SetUp() override {
    ReliefWindowTest::SetUp();
    kept_.Keep(ViewScaleX, ViewScaleY, WorldXMin, WorldYMin, WorldXMax, WorldYMax, ReliefCopyFreeSpaceGuard,
               StoreHoldsData, ReliefLayer, CodePageConversion);
    CodePageConversion = 1;  // as the program runs: message boxes show their umlauts
    keptList_ = OperationListFile;
    OperationListFile = kListName;
    ViewScaleX = ViewScaleY = kViewScale;
    WorldXMin = WorldYMin = kViewOrigin;
    WorldXMax = kViewOrigin + float(DrawingArea.x2 - DrawingArea.x1) / kViewScale;
    WorldYMax = kViewOrigin + float(DrawingArea.y2 - DrawingArea.y1) / kViewScale;
    ReliefCopyFreeSpaceGuard = 0;
    CreateEmptyPropertyStore();
    std::filesystem::create_directory(dir_ / "PROJECT");
    // Falling from 5 mm at the axis to 0 at 5 mm from it.
    Put("PROJECT/LIN.PLI", PointBytes({{11, 0, 5}, {10, 5, 0}}));
    Put("RELAR0.TMR", ReliefBytes([](int r, int c) { return int16_t((r * 7 + c * 3) % 50); }));
    for (const char* name : {kVectorStoreName, kScratchStoreName, kListName}) Put(name, "");
  }
  void TearDown() override {
    OperationListFile = keptList_;
    ReliefWindowTest::TearDown();
  }

  static std::string PointBytes(const std::vector<TPointRecord>& points) {
    return std::string(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(TPointRecord));
  }
  void PutRecords(const std::string& name, const TRecs& records) const { Put(name, RecordBytes(records)); }
  TRecs Records(const std::string& name) const { return RecordsOf(Get(name)); }
  // A computed operation stored for its replay: the contours (the first z 1)
  // in the store with secondFile (written by putSecond) appended behind its
  // marker, that chain as object 1 of the list with the property line given;
  // the work files emptied and the relief put back; then the object copied
  // into the store again. False when the copy failed.
  bool StoreOperationForReplay(const TRecs& contours, const std::string& secondFile,
                               const std::function<void()>& putSecond, const std::string& line,
                               const std::string& relief) {
    TRecs chain = contours;
    chain[0].z = 1;
    PutRecords(kVectorStoreName, chain);
    putSecond();
    AppendVectorFileAsContour(kVectorStoreName, secondFile);
    TRecs stored = Records(kVectorStoreName);
    stored[0].z = -1001;
    PutRecords(kListName, stored);
    Put(kPropertyStoreName, "#000001\r\n" + line + "\r\n");
    Put(secondFile, "");
    Put(kVectorStoreName, "");
    Put("RELAR0.TMR", relief);
    return CopyListObjectToStore(0);
  }
  std::string Project(const std::string& bare) const { return (dir_ / "PROJECT" / bare).string(); }
  // The property line of object n ("" when it has none).
  static std::string LineOf(int32_t n) {
    TPropertyLines lines;
    ReadObjectPropertyLine(n, lines);
    return lines.line;
  }

  // A left click at the screen point of a world point.
  static std::string ClickWorld(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    const std::string at = std::to_string(sx) + " " + std::to_string(sy);
    return "move " + at + "\nclick " + at + " left\n";
  }
  // A rectangle dragged from one world point to another.
  static std::string DragWorld(float x1, float y1, float x2, float y2) {
    int16_t ax = 0, ay = 0, bx = 0, by = 0;
    WorldToScreen(x1, y1, ax, ay);
    WorldToScreen(x2, y2, bx, by);
    const std::string a = std::to_string(ax) + " " + std::to_string(ay);
    const std::string b = std::to_string(bx) + " " + std::to_string(by);
    return "move " + a + "\npress " + a + " left\nmove " + b + "\nwait 20\nrelease " + b + " left\n";
  }
  // The 16-bit cell at world (x, y) of the current relief "RELAR0.TMR"; a
  // file too short to hold it fails the test.
  int16_t CellAt(int x, int y) const {
    const std::string bytes = Get("RELAR0.TMR");
    const size_t at = 128 + 2 * (size_t(kRows - 1 - y) * kCols + size_t(x));
    int16_t v = 0;
    if (bytes.size() < at + 2) {
      ADD_FAILURE() << "the relief holds no cell at " << x << " " << y;
      return 0;
    }
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
  }
  // A click on row (1-based) of a popup laid out as the generators lay
  // theirs out.
  static std::string ClickPopupRow(TPopupList& list, int row) {
    const TPopupLayout layout = LayOutPopupList(list, 21, 2);
    const int x = layout.left + 40, y = layout.top + 4 + 24 + (row - 1) * 21 + 10;
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "move " + at + "\nclick " + at + " left\n";
  }
  // A click on row (1-based) of a kind's popup as it shows the record given.
  template <typename TRecord>
  static std::string ClickKindRow(const TGeneratorKind& kind, const TGeneratorSteps<TRecord>& steps, int row,
                                  const TRecord& record = {}, bool editing = false) {
    TGeneratorRun run;
    run.editing = editing;
    TPopupList list;
    BuildGeneratorPopup(kind, steps, run, record, list);
    return ClickPopupRow(list, row);
  }
  // The click on the OK button of the profile curve editor.
  static std::string EditorOk() {
    TProfileEditorLayout layout;
    LayOutProfileEditor(layout);
    const TBox& b = layout.boxes[2];
    const std::string at = std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
    return "move " + at + "\nclick " + at + " left\n";
  }
  // Whether a message box showed the message's text.
  bool Shows(int16_t message) const {
    const std::string text = plat::Utf8FromDos(GetMessageText(message, -39));
    return !text.empty() && Transcript().find(text) != std::string::npos;
  }
  // A click on row (1-based) of the contour cylinder's popup as it shows
  // the dialog given.
  static std::string ClickCylinderRow(int row, const TContourCylinderDialog& dialog = {}, bool editing = false) {
    TGeneratorRun run;
    run.editing = editing;
    run.mode = dialog.params.mode;
    TPopupList list;
    BuildGeneratorPopup(ContourCylinderKind, ContourCylinderSteps, run, dialog, list);
    return ClickPopupRow(list, row);
  }
  // The rows of the contour cylinder's popup: mode rows from 5, active 11, OK 12.
  static constexpr int kActiveRow = 11, kOkRow = 12;

  // Runs check_cylinder.py with the arguments after the mode.
  ::testing::AssertionResult Cylinder(std::vector<std::string> args) const {
    return CheckerPasses("check_cylinder.py", args);
  }
  std::string HostOf(const std::string& name) const { return (dir_ / name).string(); }
  // The stored operation replayed without its copy (RO000001.TMR) from the
  // relief start makes the relief made again, byte for byte.
  void ExpectReplayRemakes(const std::string& start, const std::string& made, bool reset = false,
                           const char* differs = "the replay differs") {
    std::filesystem::remove(HostOf("RO000001.TMR"));
    Put("RELAR0.TMR", start);
    ReplayReliefOperations(reset);
    EXPECT_EQ(ErrorCode, 0);
    EXPECT_TRUE(Get("RELAR0.TMR") == made) << differs;
  }

  torvtest::TKeptGlobals kept_;
  std::string keptList_;
};

// The distance operations' tests on the scan rectangle: the relief starts
// zeroed (kept as BEFORE.TMR for the numpy checks) and every computation
// starts again from it with the rectangle in the store.
class ScanRectWindow : public ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    Put("RELAR0.TMR", ReliefBytes([](int, int) { return int16_t(0); }));
    before_ = Get("RELAR0.TMR");
    Put("BEFORE.TMR", before_);
  }
  static int16_t CellOf(const std::string& bytes, int x, int y) { return replaytest::CellOf(bytes, x, y); }
  void StartAgainOnTheRect() {
    Put("RELAR0.TMR", before_);
    PutRecords(kVectorStoreName, scanrect::kRect);
  }
  // The relief just computed kept as OUT<i>.TMR, and its numpy check's
  // arguments appended ("--" before all but the first): the relief,
  // BEFORE.TMR, the rectangle, the operation's own, the scan line's offset.
  void AddRectCheck(std::vector<std::string>& args, int i, const std::vector<std::string>& own) const {
    const std::string out = "OUT" + std::to_string(i) + ".TMR";
    Put(out, Get("RELAR0.TMR"));
    if (!args.empty()) args.push_back("--");
    for (const std::string& a : {HostOf(out), HostOf("BEFORE.TMR"), std::to_string(scanrect::kX0),
                                 std::to_string(scanrect::kY0), std::to_string(scanrect::kX1),
                                 std::to_string(scanrect::kY1)})
      args.push_back(a);
    args.insert(args.end(), own.begin(), own.end());
    args.push_back(std::to_string(scanrect::kScanAbove));
  }
  std::string before_;
};

// TBase's window with the relief as its set-up leaves it kept as before_
// and as BEFORE.TMR for the numpy checks.
template <typename TBase = ReliefOperationWindow>
class KeptReliefWindow : public TBase {
 protected:
  void SetUp() override {
    TBase::SetUp();
    before_ = this->Get("RELAR0.TMR");
    this->Put("BEFORE.TMR", before_);
  }
  std::string before_;
};

// The same with a zeroed settings image in place of the program's for each
// test, the previous one put back afterwards.
class ZeroedImageOperationWindow : public ReliefOperationWindow {
 protected:
  void SetUp() override {
    ReliefOperationWindow::SetUp();
    image_.Install();
  }
  void TearDown() override {
    image_.Restore();
    ReliefOperationWindow::TearDown();
  }

  torvtest::TZeroedParamImage image_;
};

}  // namespace replaytest
