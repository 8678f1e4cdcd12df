// The text object mode in the real torv: "Bemaßen > Text und Schild", three
// lines typed and side item "Textobjekte"; a dragged box marks lines 1 and
// 2 and a move with "10 5" typed moves exactly those, Shift+click adds line
// 3, a cancelled move writes nothing, mirroring twice restores, the lines
// line up on one x and undo takes that back. On lines of heights 5, 8 and
// 12 marked in the order 3, 1, 2: the size factor, the height and the line
// spacing with the re-stacking in marking order; deleting and its undo;
// centring on a circle and the conversion into a target layer.
// Every item of side menus 21 and 22 and the marking popup answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "support/program_runner.h"
#include "support/text_job_lines.h"
#include "support/record_bytes.h"

namespace text_objects_run_test {

namespace {

using namespace torvtest;

// Screen points of the 1024 x 768 window: the side menu items (item i at
// y 76 + 17 i), and the drawing at its start-up view (6.93 pixels to the mm).
constexpr int kSideX = 900;
int ItemY(int item) { return 76 + 17 * item; }
constexpr int kTextObjectsItem = 17;  // side menu 20
constexpr int kLeaveEditorItem = 18;
// Side menu 21.
constexpr int kMarkAll = 0, kUnmarkAll = 1, kMarkPopup = 2, kMove = 3, kMoveX = 4, kPositionX = 6, kMirror = 8,
              kDelete = 9, kUndo = 19, kParameters = 21, kBack = 23, kLeave = 24;
// Side menu 22.
constexpr int kHeight = 2, kSizeFactor = 3, kLineSpacing = 12, kObjects = 20;
int PixelX(double x) { return int(std::lround(39.5 + 6.93 * x)); }
int PixelY(double y) { return int(std::lround(762.5 - 6.93 * y)); }

std::string Key(const char* key) { return std::string("key ") + key + "\n" + Pause(20); }
std::string Type(const std::string& text) { return "text " + text + "\n" + Pause(100); }
std::string Side(int item) { return Click(kSideX, ItemY(item)) + Pause(50); }
std::string ShiftClick(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + " shift\n" + Pause(20) + "click " + at + " left shift\n" + Pause(300);
}
std::string Drag(int x1, int y1, int x2, int y2) {
  const std::string from = std::to_string(x1) + " " + std::to_string(y1);
  const std::string to = std::to_string(x2) + " " + std::to_string(y2);
  return "move " + from + "\n" + Pause(20) + "press " + from + " left\n" + Pause(50) + "move " + to + "\n" +
         Pause(20) + "release " + to + " left\n" + Pause(300);
}
std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }
// "Bemaßen > Text und Schild", then the text objects.
std::string EnterObjects() { return StartScript() + Click(165, 8) + Click(200, 180) + Pause(100) + Side(kTextObjectsItem); }
// Back to the editor and out of it.
std::string LeaveAll() { return Side(kBack) + Pause(100) + Side(kLeaveEditorItem) + Pause(100); }

using TLine = TTextLine;

int16_t CountOf(const std::string& job) {
  int16_t n = 0;
  if (job.size() >= size_t(kTextJobHeadBytes)) std::memcpy(&n, job.data() + 35, 2);
  return n;
}

std::vector<TLine> LinesOf(const std::string& job) { return torvtest::TextJobRecords(job); }

std::string Text(const TTextParams& p) { return std::string(reinterpret_cast<const char*>(p.text + 1), p.text[0]); }

void PrepareHome(const TempFolder& home) {
  ASSERT_FALSE(home.Path().empty());
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
}

std::string RunSession(const TempFolder& home, const std::string& script) {
  EXPECT_EQ(RunHeadless(home, script + "close\n" + Pause(300)).exitCode, 0);
  return ReadFile(home.Path() / "HS01.TMP");
}

// The placement of a line centred at the bottom of its point, height h;
// a line the mode moved is flagged present.
void ExpectPlacedAt(const TLine& line, float h, bool flagged = true) {
  const auto& c = line.placement.corners;
  EXPECT_NEAR((c[0][0] + c[1][0]) / 2, line.params.x, 1e-3) << Text(line.params);
  EXPECT_NEAR(c[0][1], line.params.y, 1e-3) << Text(line.params);
  EXPECT_NEAR(c[3][1], line.params.y + h, 1e-3) << Text(line.params);
  if (flagged) {
    EXPECT_EQ(int(line.placement.objectFlags[1]), 1) << "present";
  }
}

TEST(TextObjectsRun, MarkMoveCancelMirrorLineUpAndUndo) {
  TempFolder home;
  PrepareHome(home);
  // Three lines typed at (50, 79), (50, 64), (50, 49); the box round lines
  // 1 and 2 marks them alone (line 3, the editor's current line, started
  // marked); the move's start point is line 1, nearest the cursor.
  std::string s = StartScript() + Click(165, 8) + Click(200, 180) + Pause(100) + Type("Eins") + Key("Enter") +
                  Type("Zwei") + Key("Enter") + Type("Drei") + Side(kTextObjectsItem) + Shot(home, "entered.png");
  s += Drag(PixelX(30), PixelY(85), PixelX(70), PixelY(60)) + Shot(home, "box.png");
  s += Side(kMove) + Type("10 5") + Key("Enter") + Pause(100) + Shot(home, "moved.png");
  s += ShiftClick(PixelX(50), PixelY(49)) + Shot(home, "added.png") + LeaveAll();
  const std::string moved = RunSession(home, s);
  std::vector<TLine> lines = LinesOf(moved);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(CountOf(moved), 3);
  const float after[3][2] = {{10, 5}, {10, -10}, {50, 49}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_FLOAT_EQ(lines[size_t(i)].params.x, after[i][0]);
    EXPECT_FLOAT_EQ(lines[size_t(i)].params.y, after[i][1]);
  }
  // The moved lines carry their new placements; line 3 was not touched.
  ExpectPlacedAt(lines[0], 10);
  ExpectPlacedAt(lines[1], 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&lines[2].placement), kTextPlacementBytes),
            std::string(kTextPlacementBytes, '\0'));
  // The pictures: the box marked two outlines, the move took them away.
  const TPicture entered = ReadPng(home.Path() / "entered.png"), box = ReadPng(home.Path() / "box.png");
  const TPicture movedShot = ReadPng(home.Path() / "moved.png"), added = ReadPng(home.Path() / "added.png");
  ASSERT_TRUE(entered.error.empty() && box.error.empty() && movedShot.error.empty() && added.error.empty());
  EXPECT_GT(CountChanged(entered, box, PixelX(35), PixelY(92), PixelX(65), PixelY(78)), 100) << "line 1 outlined";
  EXPECT_GT(CountChanged(box, movedShot, PixelX(35), PixelY(92), PixelX(65), PixelY(62)), 500) << "lines 1, 2 gone";
  EXPECT_GT(CountChanged(movedShot, added, PixelX(35), PixelY(60), PixelX(65), PixelY(48)), 100) << "line 3 outlined";

  // A second move of all three, the mouse moved, then Esc: the file stays
  // byte for byte, and so does the drawing on the screen.
  const std::string cancel = EnterObjects() + Side(kMarkAll) + Shot(home, "unmoved.png") + Side(kMove) +
                             "move 300 300\n" + Pause(50) + "move 420 380\n" + Pause(50) + Shot(home, "hanging.png") +
                             Key("Esc") + Pause(50) + Shot(home, "cancelled.png") + LeaveAll();
  EXPECT_EQ(RunSession(home, cancel), moved) << "the cancelled move";
  const TPicture unmoved = ReadPng(home.Path() / "unmoved.png"), hanging = ReadPng(home.Path() / "hanging.png");
  const TPicture cancelled = ReadPng(home.Path() / "cancelled.png");
  ASSERT_TRUE(unmoved.error.empty() && hanging.error.empty() && cancelled.error.empty());
  // The drawing area inside its frame (the rulers show the cursor).
  EXPECT_GT(CountChanged(unmoved, hanging, 45, 75, 730, 755), 100) << "the lines hung at the cursor";
  EXPECT_EQ(CountChanged(unmoved, cancelled, 45, 75, 730, 755), 0) << "back where they were";

  // Mirror: factor and width negated on every marked line, twice restored.
  const std::string mirrored = RunSession(home, EnterObjects() + Side(kMarkAll) + Side(kMirror) + LeaveAll());
  const std::vector<TLine> once = LinesOf(mirrored);
  ASSERT_EQ(once.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(once[i].params.widthFactor, -lines[i].params.widthFactor) << i;
    EXPECT_FLOAT_EQ(once[i].params.textWidth, -lines[i].params.textWidth) << i;
  }
  const std::vector<TLine> twice = LinesOf(RunSession(home, EnterObjects() + Side(kMarkAll) + Side(kMirror) + LeaveAll()));
  ASSERT_EQ(twice.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::memcmp(&twice[i].params, &lines[i].params, sizeof(TTextParams)), 0) << "line " << i + 1;
  }

  // Position X 30: one x for all, y kept. Then position X 70 and undo
  // within the mode: back at 30.
  const std::string lined = RunSession(home, EnterObjects() + Side(kMarkAll) + Side(kPositionX) + Type("30") +
                                          Key("Enter") + Pause(100) + LeaveAll());
  lines = LinesOf(lined);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(lines[size_t(i)].params.x, 30) << i + 1;
    EXPECT_FLOAT_EQ(lines[size_t(i)].params.y, after[i][1]) << i + 1;
  }
  const std::string undone = RunSession(home, EnterObjects() + Side(kMarkAll) + Side(kPositionX) + Type("70") +
                                           Key("Enter") + Pause(100) + Side(kUndo) + Pause(100) + LeaveAll());
  const std::vector<TLine> back = LinesOf(undone);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(back[i].params.x, 30) << i + 1;
    EXPECT_EQ(Text(back[i].params), Text(lines[i].params));
  }
}

// A job of three lines at (50, 79), (50, 64), (50, 49) of heights 5, 8, 12,
// made from lines the editor typed.
std::string ThreeHeights(const TempFolder& home) {
  std::string s = StartScript() + Click(165, 8) + Click(200, 180) + Pause(100) + Type("Eins") + Key("Enter") +
                  Type("Zwei") + Key("Enter") + Type("Drei") + Click(kSideX, ItemY(kLeaveEditorItem)) + Pause(100);
  std::string job = RunSession(home, s);
  const float heights[3] = {5, 8, 12}, ys[3] = {79, 64, 49};
  for (size_t i = 0; i < 3 && kTextJobHeadBytes + (i + 1) * kTextLineBytes <= job.size(); ++i) {
    TTextParams p;
    char* at = job.data() + kTextJobHeadBytes + i * kTextLineBytes;
    std::memcpy(&p, at, sizeof p);
    p.height = heights[i];
    p.x = 50;
    p.y = ys[i];
    std::memcpy(at, &p, sizeof p);
  }
  WriteFile(home.Path() / "HS01.TMP", job);
  return job;
}

// Lines 3, 1, 2 marked in that order (everything unmarked first).
std::string MarkThreeOneTwo() {
  return Side(kUnmarkAll) + Click(PixelX(50), PixelY(49)) + ShiftClick(PixelX(50), PixelY(79)) +
         ShiftClick(PixelX(50), PixelY(64));
}

TEST(TextObjectsRun, SizeFactorHeightAndLineSpacingInMarkingOrder) {
  TempFolder home;
  PrepareHome(home);
  const std::string original = ThreeHeights(home);
  ASSERT_EQ(LinesOf(original).size(), 3u);

  std::string factor = EnterObjects() + MarkThreeOneTwo() + Side(kParameters) + Shot(home, "parameters.png");
  factor += Side(kSizeFactor) + Shot(home, "factor.png") + Type("2") + Key("Enter") + Pause(100) + Side(kObjects);
  std::vector<TLine> lines = LinesOf(RunSession(home, factor + LeaveAll()));
  ASSERT_EQ(lines.size(), 3u);
  const float doubled[3] = {10, 16, 24};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(lines[i].params.height, doubled[i]) << i + 1;
    EXPECT_FLOAT_EQ(lines[i].params.y, LinesOf(original)[i].params.y) << "no re-stacking";
  }

  const std::string height = EnterObjects() + MarkThreeOneTwo() + Side(kParameters) + Side(kHeight) + Type("10") +
                             Key("Enter") + Pause(100) + Side(kObjects) + LeaveAll();
  lines = LinesOf(RunSession(home, height));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(lines[i].params.height, 10) << i + 1;

  // Line spacing 150 % (15 tenths): line 3 stays, line 1 one step of 15 mm
  // below it, line 2 below line 1.
  const std::string spacing = EnterObjects() + MarkThreeOneTwo() + Side(kParameters) + Side(kLineSpacing) +
                              Shot(home, "spacing.png") + Type("150") + Key("Enter") + Key("F1") + Pause(100) +
                              Side(kObjects) + LeaveAll();
  lines = LinesOf(RunSession(home, spacing));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(lines[i].params.lineSpacing, 15) << i + 1;
    EXPECT_FLOAT_EQ(lines[i].params.x, 50) << i + 1;
  }
  EXPECT_FLOAT_EQ(lines[2].params.y, 49);
  EXPECT_NEAR(lines[0].params.y, 34, 1e-4);
  EXPECT_NEAR(lines[1].params.y, 19, 1e-4);

  // "Verzerrung" left with Esc on lines of fixed width: every marked line
  // takes the kind 'V', its width factor unchanged.
  std::string job = ReadFile(home.Path() / "HS01.TMP");
  const float factors[3] = {0.8f, 1.2f, 1.5f};
  for (size_t i = 0; i < 3; ++i) {
    char* at = job.data() + kTextJobHeadBytes + i * kTextLineBytes;
    at[26] = 'B';
    std::memcpy(at + 27, &factors[i], 4);
  }
  WriteFile(home.Path() / "HS01.TMP", job);
  const std::string ratio = EnterObjects() + Side(kMarkAll) + Side(kParameters) + Side(4) + Key("Esc") +
                            Pause(100) + Side(kObjects) + LeaveAll();
  lines = LinesOf(RunSession(home, ratio));
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(int(lines[i].params.kind), int('V')) << i + 1;
    EXPECT_FLOAT_EQ(lines[i].params.widthFactor, factors[i]) << i + 1;
  }

  // The pictures: side menu 22 and the size factor's popup were shown.
  const TPicture parameters = ReadPng(home.Path() / "parameters.png"), popup = ReadPng(home.Path() / "factor.png");
  ASSERT_TRUE(parameters.error.empty() && popup.error.empty());
  EXPECT_GT(CountChanged(parameters, popup, 0, 0, parameters.width - 1, parameters.height - 1), 200);
}

TEST(TextObjectsRun, DeletedLinesLeaveWithTheModeAndUndoBringsThemBack) {
  TempFolder home;
  PrepareHome(home);
  const std::string original = ThreeHeights(home);
  ASSERT_EQ(CountOf(original), 3);
  // Deleted and undone within the mode: the three lines stay.
  const std::string undone = RunSession(home, EnterObjects() + Side(kUnmarkAll) + Click(PixelX(50), PixelY(64)) +
                                           Side(kDelete) + Side(kUndo) + Pause(100) + LeaveAll());
  std::vector<TLine> lines = LinesOf(undone);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(CountOf(undone), 3);
  EXPECT_EQ(Text(lines[1].params), "Zwei");
  // Deleted: after leaving, the job holds the other two with count 2.
  const std::string deleted = RunSession(home, EnterObjects() + Side(kUnmarkAll) + Click(PixelX(50), PixelY(64)) +
                                            Side(kDelete) + LeaveAll());
  lines = LinesOf(deleted);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(CountOf(deleted), 2);
  EXPECT_EQ(Text(lines[0].params), "Eins");
  EXPECT_EQ(Text(lines[1].params), "Drei");
}

// A circle of radius 15 round (90, 35) as 72 segments in the lines' layer.
// Lines 1 and 2 centred on it keep their glyphs' extent round its centre;
// converted into layer 5 with "LOESCHEN" their strokes are the glyphs the
// uncentred lines give, moved with the lines; after leaving the job holds
// line 3 alone, and undo within the mode brings the two back.
constexpr double kCircleX = 90, kCircleY = 35, kCircleR = 15;
constexpr int kCentre = 11, kConvert = 12;

void WriteCircle(const TempFolder& home, const std::string& name) {
  std::string circle;
  for (int k = 0; k <= 72; ++k) {
    const double a = k * 2 * M_PI / 72;
    circle += Records({Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(kCircleX + kCircleR * std::cos(a)),
                           float(kCircleY + kCircleR * std::sin(a)))});
  }
  WriteFile(home.Path() / name, circle);
}

std::vector<TVectorRecord> StrokesOf(const std::string& bytes) {
  std::vector<TVectorRecord> strokes;
  for (size_t at = 0; at + sizeof(TVectorRecord) <= bytes.size(); at += sizeof(TVectorRecord)) {
    TVectorRecord r;
    std::memcpy(&r, bytes.data() + at, sizeof r);
    strokes.push_back(r);
  }
  return strokes;
}

// Lines 1 and 2 marked where they stand.
std::string MarkOneTwo(const std::string& job) {
  const std::vector<TLine> lines = LinesOf(job);
  if (lines.size() < 2) return "";
  return Side(kUnmarkAll) + Click(PixelX(lines[0].params.x), PixelY(lines[0].params.y)) +
         ShiftClick(PixelX(lines[1].params.x), PixelY(lines[1].params.y));
}

// "In Grafik" on lines 1 and 2: "LOESCHEN", "ZielLayer", row 5 of the layer
// list, OK. The popup opens with its first entry 5 pixels below the cursor,
// its entries 21 apart.
std::string ConvertOneTwoToLayerFive(const TempFolder& home, const std::string& job) {
  std::string s = EnterObjects() + MarkOneTwo(job) + Side(kConvert) + Pause(100) + Shot(home, "convert.png");
  const int deleteY = ItemY(kConvert) + 5 + 21;
  s += Click(930, deleteY) + Pause(100);
  s += Click(930, deleteY + 5 + 3 * 21) + Pause(100) + Shot(home, "layers.png");
  const int rowY = 1 + 48 + 20 * 5 + 9;
  s += Click(580, rowY) + Pause(100) + Shot(home, "target.png");
  s += Click(840, rowY + 5 + 4 * 21) + Pause(200) + Shot(home, "converted.png");
  return s;
}

TEST(TextObjectsRun, CentredOnACircleThenConvertedIntoLayerFiveAndDeleted) {
  TempFolder home;
  PrepareHome(home);
  const std::string original = ThreeHeights(home);
  ASSERT_EQ(LinesOf(original).size(), 3u);
  const std::string circleFile = "Layer" + std::to_string(LinesOf(original)[0].params.layer) + ".TMP";
  WriteCircle(home, circleFile);
  const std::string circle = ReadFile(home.Path() / circleFile);
  const fs::path layer5 = home.Path() / "Layer5.TMP";

  // The uncentred lines' glyphs, for comparison.
  RunSession(home, ConvertOneTwoToLayerFive(home, original) + LeaveAll());
  const std::vector<TVectorRecord> before = StrokesOf(ReadFile(layer5));
  ASSERT_GT(before.size(), 10u) << ReadFile(home.Path() / "transcript.txt");
  WriteFile(home.Path() / "HS01.TMP", original);
  fs::remove(layer5);

  // Centring picks the circle by its rightmost point; the axes popup's
  // first entry is X and Y.
  const std::string centred =
      RunSession(home, EnterObjects() + MarkOneTwo(original) + Side(kCentre) + Type("105 35") + Key("Enter") +
                           Pause(100) + Shot(home, "axes.png") + Click(40, 53) + Pause(100) +
                           Shot(home, "centred.png") + LeaveAll());
  std::vector<TLine> lines = LinesOf(centred);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FLOAT_EQ(lines[2].params.x, 50) << "line 3 not marked";
  EXPECT_FLOAT_EQ(lines[2].params.y, 49);
  EXPECT_EQ(ReadFile(home.Path() / circleFile), circle) << "the circle stays in its layer";
  const double dx = lines[0].params.x - 50, dy = lines[0].params.y - 79;
  EXPECT_NEAR(lines[1].params.x - 50, dx, 1e-4) << "both lines moved alike";
  EXPECT_NEAR(lines[1].params.y - 64, dy, 1e-4);
  ExpectPlacedAt(lines[0], 5, false);
  ExpectPlacedAt(lines[1], 8, false);

  const std::string left = RunSession(home, ConvertOneTwoToLayerFive(home, centred) + LeaveAll());
  const std::vector<TVectorRecord> after = StrokesOf(ReadFile(layer5));
  ASSERT_EQ(after.size(), before.size()) << ReadFile(home.Path() / "transcript.txt");
  double x1 = 1e30, y1 = 1e30, x2 = -1e30, y2 = -1e30;
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(int(after[i].type), int(before[i].type));
    if (after[i].type != kRecLinePoint && after[i].type != kRecContourStart) continue;
    EXPECT_NEAR(after[i].x, before[i].x + dx, 1e-4);
    EXPECT_NEAR(after[i].y, before[i].y + dy, 1e-4);
    x1 = std::min<double>(x1, after[i].x), x2 = std::max<double>(x2, after[i].x);
    y1 = std::min<double>(y1, after[i].y), y2 = std::max<double>(y2, after[i].y);
  }
  // The glyphs' extent is centred on the circle.
  EXPECT_NEAR((x1 + x2) / 2, kCircleX, 1e-3);
  EXPECT_NEAR((y1 + y2) / 2, kCircleY, 1e-3);
  lines = LinesOf(left);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(CountOf(left), 1);
  EXPECT_EQ(Text(lines[0].params), "Drei");

  // Undo within the mode brings the lines back and takes the strokes away.
  WriteFile(home.Path() / "HS01.TMP", centred);
  fs::remove(layer5);
  const std::string undone = RunSession(home, ConvertOneTwoToLayerFive(home, centred) + Side(kUndo) + Pause(100) +
                                                  LeaveAll());
  lines = LinesOf(undone);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(Text(lines[0].params), "Eins");
  EXPECT_EQ(Text(lines[1].params), "Zwei");
  EXPECT_EQ(ReadFile(layer5).size(), 0u);

  for (const char* shot : {"axes.png", "centred.png", "convert.png", "layers.png", "target.png", "converted.png"})
    EXPECT_EQ(ReadPng(home.Path() / shot).error, "") << shot;
}

// Every item of side menus 21 and 22 on a job of three lines, all marked:
// each answers (the dialogs, popups, prompts and moves opened are left with
// Esc), none says it is not yet available, and the session ends through the leave item with the job
// whole. The marking popup's entries unmark and mark all; the fonts by
// height keep the limit typed.
TEST(TextObjectsRun, EverySideMenuItemAndPopupEntryAnswers) {
  TempFolder home;
  PrepareHome(home);
  ThreeHeights(home);
  struct TItem {
    int page;  // 21 or 22
    int item;
    const char* name;
    bool shows;  // the screen changes while it runs
  };
  const TItem kItems[] = {
      {21, 1, "unmark", true},     {21, 0, "markall", true},    {21, 2, "popup", true},
      {21, 3, "move", true},       {21, 4, "movex", true},      {21, 5, "movey", true},
      {21, 6, "posx", true},       {21, 7, "posy", true},       {21, 10, "layer", true},
      {21, 13, "fonts", true},     {21, 14, "trace", false},    {21, 15, "guides", true},
      {21, 16, "directions", false}, {21, 17, "tool", true},    {21, 18, "settings", true},
      {21, 19, "undo", false},     {21, 20, "redo", false},     {21, 21, "parameters", true},
      {22, 0, "font", true},       {22, 1, "case", true},       {22, 2, "height", true},
      {22, 3, "factor", true},     {22, 4, "ratio", true},      {22, 5, "width", true},
      {22, 6, "slant", true},      {22, 7, "spacing", true},    {22, 8, "align", true},
      {22, 9, "radius", true},     {22, 10, "angle", true},     {22, 11, "direction", true},
      {22, 12, "linespacing", true}, {22, 20, "objects", true},
  };
  // The view items last: they change where the lines stand on the screen.
  const TItem kViewItems[] = {
      {21, 21, "parameters2", true}, {22, 14, "redraw", false},     {22, 15, "layout", false},
      {22, 16, "zoomout", false},    {22, 17, "zoomwindow", false}, {22, 18, "zoomall", false},
      {22, 20, "objects2", true},
  };
  std::string script = EnterObjects() + Side(kMarkAll);
  // Each item's screen before and while it runs; an object command is
  // followed by marking all again (Esc may have unmarked).
  auto walk = [&](const auto& items) {
    for (const TItem& item : items) {
      const std::string name = item.name;
      script += Shot(home, (name + "-before.png").c_str()) + Side(item.item) + Pause(50);
      script += Shot(home, (name + ".png").c_str()) + Key("Esc") + Pause(100);
      if (item.page == 21 && item.item != kParameters) script += Side(kMarkAll);
    }
  };
  walk(kItems);
  // Centring waits for the object's click and conversion shows its popup:
  // both left with Esc; mirror twice, delete and undo.
  script += Side(kMarkAll) + Side(11) + Pause(100) + Key("Esc") + Pause(100) + Side(kMarkAll) + Side(12) +
            Pause(100) + Key("Esc") + Pause(100) + Side(kMarkAll);
  // (The line spacing panel re-stacked lines 2 and 3 below line 1; line 1 stays.)
  script += Side(kMirror) + Side(kMirror) + Side(kUnmarkAll) + Click(PixelX(50), PixelY(79)) + Side(kDelete) +
            Side(kUndo) + Pause(100);
  // The popup: entry 1 unmarks all (mirror then finds nothing marked),
  // entry 2 marks all (mirror then turns every line).
  script += Side(kMarkPopup) + Click(930, 115) + Side(kMirror) + Key("Enter");
  script += Side(kMarkPopup) + Click(930, 136) + Side(kMirror);
  // Fonts by height: the lower limit 6, OK.
  script += Side(13) + Type("6") + Key("Tab") + Click(810, 62) + Pause(100);
  walk(kViewItems);
  script += Shot(home, "walked.png") + Side(kLeave) + Pause(100);
  const std::string job = RunSession(home, script);

  std::vector<TItem> all(std::begin(kItems), std::end(kItems));
  all.insert(all.end(), std::begin(kViewItems), std::end(kViewItems));
  for (const TItem& item : all) {
    const std::string name = item.name;
    const TPicture before = ReadPng(home.Path() / (name + "-before.png"));
    const TPicture shot = ReadPng(home.Path() / (name + ".png"));
    ASSERT_TRUE(before.error.empty() && shot.error.empty()) << name;
    if (item.shows) {
      EXPECT_GT(CountChanged(before, shot, 0, 0, shot.width - 1, shot.height - 1), 30) << name;
    }
  }
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  size_t boxes = 0;
  for (size_t at = transcript.find("noch nicht verf"); at != std::string::npos;
       at = transcript.find("noch nicht verf", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 0u) << transcript;
  EXPECT_NE(transcript.find("Keine Textzeile markiert"), std::string::npos) << "mirror after entry 1";
  // The job whole, its three lines mirrored once (by the mirror after entry 2).
  ASSERT_EQ((job.size() - kTextJobHeadBytes) % kTextLineBytes, 0u);
  const std::vector<TLine> lines = LinesOf(job);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(CountOf(job), 3);
  for (const TLine& line : lines) EXPECT_LT(line.params.widthFactor, 0) << Text(line.params);
  // The limit typed into the fonts-by-height dialog is stored in block 4.
  const std::string params = ReadFile(home.Path() / "TORV.PAR");
  const int32_t at = GetParamBlockOffset(4) + 130;
  ASSERT_GE(params.size(), size_t(at + 4));
  float lower = 0;
  std::memcpy(&lower, params.data() + at, 4);
  EXPECT_FLOAT_EQ(lower, 6);
  const TPicture walked = ReadPng(home.Path() / "walked.png");
  ASSERT_EQ(walked.error, "");
}

// Moves with Shift held to the end: the free move keeps only the larger
// displacement (here along x, y stays), the X-only move is along x whatever
// Shift says.
TEST(TextObjectsRun, ShiftHeldInFreeAndXOnlyMoves) {
  TempFolder home;
  PrepareHome(home);
  ThreeHeights(home);
  struct TCase {
    const char* what;
    int item;
    int toX, toY;  // pixels; line 1 starts at (50, 79)
  };
  const TCase cases[] = {{"free, x larger", kMove, PixelX(70), PixelY(84)},
                         {"X only, y larger", kMoveX, PixelX(55), PixelY(30)}};
  float x = 50;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string at = std::to_string(c.toX) + " " + std::to_string(c.toY);
    const std::string script = EnterObjects() + Side(kUnmarkAll) + Click(PixelX(x), PixelY(79)) + Side(c.item) +
                               "move " + at + " shift\n" + Pause(50) + "click " + at + " left shift\n" + Pause(300) +
                               LeaveAll();
    const std::vector<TLine> lines = LinesOf(RunSession(home, script));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].params.y, 79) << "y kept";
    EXPECT_GT(std::fabs(lines[0].params.x - x), 4.0f) << "moved along x";
    EXPECT_NEAR(lines[0].params.x, (c.toX - 39.5) / 6.93, 0.5);
    EXPECT_FLOAT_EQ(lines[1].params.y, 64) << "line 2 not marked";
    x = lines[0].params.x;
  }
}

}  // namespace

}  // namespace text_objects_run_test
