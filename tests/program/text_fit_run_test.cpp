// The text editor's block fitting ("Autosatz", 1301) and placing a line
// beside an object ("An Objekt", 1302) in the real torv, from side menu 20:
// the fit by height and width and by spacing fills the layout area, a line
// on a circle stops the fit with nothing written; a line clicked onto the
// crossing of the left and the top guide of a rectangle stands on the top
// guide, right-aligned, with the guide lines of block 1 as before, and a
// full guide list refuses the placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/param_file.h"
#include "frame/text_records.h"
#include "support/program_runner.h"
#include "support/text_job_lines.h"
#include "support/text_lines.h"
#include "text/text_fitting.h"

namespace text_fit_run_test {

namespace {

using namespace torvtest;

constexpr int kSideX = 900;
constexpr int kFitItemY = 76 + 17 * 15, kObjectItemY = 76 + 17 * 16, kLeaveItemY = 382;
// The fit dialog (1024 x 768): its OK button and the three mode buttons.
constexpr int kFitOkX = 816, kFitOkY = 370;
constexpr int kFitButtonsY = 406, kHeightButtonX = 60, kSpacingButtonX = 445, kDistortionButtonX = 829;

std::string Key(const char* key) { return std::string("key ") + key + "\n" + Pause(20); }
std::string Type(const std::string& text) { return "text " + text + "\n" + Pause(100); }
std::string Shot(const TempFolder& home, const char* name) { return "shot " + (home.Path() / name).string() + "\n"; }
// "Bemaßen > Text und Schild".
std::string OpenEditor() { return Click(165, 8) + Click(200, 180) + Pause(100); }
std::string LeaveEditor() { return Click(kSideX, kLeaveItemY) + Pause(100) + "close\n" + Pause(300); }

std::string Raw(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string ParamsBytes(const TTextParams& p) { return Raw(&p, sizeof p); }

TTextParams Line(const std::string& text, float x, float y, float height = 10, float spacing = 15) {
  TTextParams p = DefaultTextLine(text);
  p.x = x;
  p.y = y;
  p.height = height;
  p.lineSpacing = spacing;
  p.alignment = kAlignLeftBottom;
  p.layer = 15;
  return p;
}

// A program folder after one start; the job head it made.
void PrepareHome(const TempFolder& home) {
  CopyShippedFiles(home.Path());
  ASSERT_EQ(RunHeadless(home, StartScript()).exitCode, 0);
}

void WriteJob(const TempFolder& home, const std::vector<TTextParams>& lines) {
  std::string job = ReadFile(home.Path() / "HS01.TMP");
  ASSERT_GE(job.size(), size_t(kTextJobHeadBytes));
  job.resize(kTextJobHeadBytes);
  TTextJobHead head;
  std::memcpy(&head, job.data(), sizeof head);
  head.lineCount = int16_t(lines.size());
  std::memcpy(job.data(), &head, sizeof head);
  for (const TTextParams& p : lines) {
    TTextLine line{};
    line.params = p;
    job += Raw(&line, sizeof line);
  }
  WriteFile(home.Path() / "HS01.TMP", job);
}

std::vector<TTextLine> JobLines(const TempFolder& home) {
  return torvtest::TextJobRecords(ReadFile(home.Path() / "HS01.TMP"));
}

// Bytes of a parameter block in the folder's "TORV.PAR".
std::string ParamBytes(const TempFolder& home, int16_t block, int at, size_t n) {
  return ReadFile(home.Path() / "TORV.PAR").substr(size_t(GetParamBlockOffset(block) + at), n);
}
void PutParamBytes(const TempFolder& home, int16_t block, int at, const std::string& bytes) {
  std::string par = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_EQ(par.size(), size_t(kParamImageSize));
  par.replace(size_t(GetParamBlockOffset(block) + at), bytes.size(), bytes);
  WriteFile(home.Path() / "TORV.PAR", par);
}

// The layout area (0, 0) .. (width, height) without margins, and the fit
// modes stored in block 4.
void SetLayout(const TempFolder& home, float width, float height) {
  const TExtentsPair area{{0, 0.0f, 0.0f}, {0, width, height}};
  PutParamBytes(home, 3, 14, Raw(&area, sizeof area));
  PutParamBytes(home, 3, 33, std::string(16, '\0'));
}
void SetFitModes(const TempFolder& home, char height, char spacing, char distortion) {
  const TTextFitSettings s{0.0f, uint8_t(height), uint8_t(spacing), uint8_t(distortion), 'M', 'l'};
  PutParamBytes(home, kTextFitBlock, 0, Raw(&s, sizeof s));
}

// Height and distortion fitted: three lines in a layout area 40 mm high
// get heights 10 with gaps of 5 (spacing 15), the first standing 10 below
// the top, the last on the bottom; the widest line fills the 100 mm.
TEST(TextFitRun, HeightAndDistortionFillTheLayoutArea) {
  TempFolder home;
  PrepareHome(home);
  WriteJob(home, {Line("Erste Zeile", 5, 60, 3, 12), Line("Zwei", 5, 50, 6, 30), Line("Dritte", 5, 40, 4, -2)});
  SetLayout(home, 100, 40);
  SetFitModes(home, 'E', 'A', 'E');
  std::string s = StartScript() + OpenEditor() + Shot(home, "before.png");
  s += Click(kSideX, kFitItemY) + Pause(50) + Shot(home, "dialog.png") + Click(kFitOkX, kFitOkY) + Pause(100);
  s += Shot(home, "fitted.png") + LeaveEditor();
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::vector<TTextLine> lines = JobLines(home);
  ASSERT_EQ(lines.size(), 3u);
  const float ys[3] = {30, 15, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TTextParams& p = lines[size_t(i)].params;
    EXPECT_NEAR(p.height, 10, 1e-5);
    EXPECT_NEAR(p.lineSpacing, 15, 1e-5);
    EXPECT_NEAR(p.y, ys[i], 1e-4);
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_EQ(int(p.alignment), int(kAlignLeftBottom));
    EXPECT_NEAR(p.widthFactor, lines[0].params.widthFactor, 1e-6);
  }
  EXPECT_GT(lines[0].params.widthFactor, 1.0f) << "the line is drawn wider to fill the width";
  // The dialog's buttons: the height button pressed, the description of
  // the height fit below them.
  const TPicture before = ReadPng(home.Path() / "before.png"), dialog = ReadPng(home.Path() / "dialog.png");
  const TPicture fitted = ReadPng(home.Path() / "fitted.png");
  ASSERT_EQ(before.error + dialog.error + fitted.error, "");
  EXPECT_GT(CountChanged(before, dialog, 40, 356, 850, 480), 20000) << "the dialog";
  EXPECT_GT(CountDark(dialog, 40, 430, 400, 470), 100) << "its description lines";
  EXPECT_GT(CountChanged(before, fitted, 40, 60, 850, 760), 1000) << "the lines redrawn in their new places";
}

// Spacing fitted from the dialog's buttons (distortion stored on, switched
// off; spacing switched on): three lines of 10 in a layout area 50 mm high
// get gaps of 10 (spacing 20); the lines of other heights take the first
// line's; block 4 keeps the modes.
TEST(TextFitRun, SpacingChosenInTheDialogFillsTheHeight) {
  TempFolder home;
  PrepareHome(home);
  WriteJob(home, {Line("A", 5, 60, 10, 15), Line("B", 5, 45, 10, 15), Line("C", 5, 30, 10, 15)});
  SetLayout(home, 100, 50);
  SetFitModes(home, 'A', 'A', 'E');
  std::string s = StartScript() + OpenEditor() + Click(kSideX, kFitItemY) + Pause(50);
  s += Click(kSpacingButtonX, kFitButtonsY) + Click(kDistortionButtonX, kFitButtonsY) + Shot(home, "spacing.png");
  s += Click(kFitOkX, kFitOkY) + Pause(100) + LeaveEditor();
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::vector<TTextLine> lines = JobLines(home);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(lines[size_t(i)].params.lineSpacing, 20, 1e-4);
    EXPECT_NEAR(lines[size_t(i)].params.y, 40 - 20 * i, 1e-4);
    EXPECT_FLOAT_EQ(lines[size_t(i)].params.widthFactor, Line("A", 0, 0).widthFactor);
  }
  const std::string modes = ParamBytes(home, kTextFitBlock, 4, 3);
  EXPECT_EQ(modes, "AEA");
}

// A line on a circle anywhere in the job stops the fit with message 333;
// no line of the job changes.
TEST(TextFitRun, ALineOnACircleStopsTheFitWithNothingWritten) {
  TempFolder home;
  PrepareHome(home);
  TTextParams circle = Line("Rund", 50, 20);
  circle.radius = -30;
  WriteJob(home, {Line("Gerade", 5, 60, 4), Line("Auch", 5, 50, 7), circle});
  SetLayout(home, 100, 50);
  SetFitModes(home, 'A', 'E', 'A');
  const std::vector<TTextLine> before = JobLines(home);
  std::string s = StartScript() + OpenEditor() + Click(kSideX, kFitItemY) + Pause(50) + Click(kFitOkX, kFitOkY);
  s += Key("Enter") + Pause(100) + LeaveEditor();
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::vector<TTextLine> after = JobLines(home);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(Raw(&after[i].params, kTextParamsBytes), Raw(&before[i].params, kTextParamsBytes)) << i;
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Text auf Kreis oder gedreht: kein Satz"), std::string::npos) << transcript;
}

// --- placing a line beside an object -------------------------------------------------------------

// A rectangle (20, 30) .. (80, 50) in layer 15, one line on it.
void PrepareRectangle(const TempFolder& home) {
  std::string rectangle;
  const float corners[5][2] = {{20, 30}, {80, 30}, {80, 50}, {20, 50}, {20, 30}};
  for (int i = 0; i < 5; ++i) {
    const uint8_t type = i == 0 ? 11 : 10;
    const float xyz[3] = {corners[i][0], corners[i][1], 0};
    rectangle += Raw(&type, 1) + Raw(xyz, sizeof xyz);
  }
  WriteFile(home.Path() / "Layer15.TMP", rectangle);
  WriteJob(home, {Line("Schild", 10, 10, 5, 15)});
}

// 1302 up to the point prompt: distance 2, the rectangle picked by a typed
// point on its left edge.
std::string UpToThePoint(const TempFolder& home) {
  std::string s = StartScript() + OpenEditor() + Shot(home, "editor.png");
  s += Click(kSideX, kObjectItemY) + Pause(50) + Type("2") + Key("Enter") + Pause(50);
  s += Type("20 40") + Key("Enter") + Pause(50);
  return s;
}

// The pixel columns (vertical) or rows of the guide lines: where most
// pixels of the drawing area changed.
std::vector<int> GuidePixels(const TPicture& a, const TPicture& b, bool vertical) {
  std::vector<int> found;
  const int from = vertical ? 45 : 65, to = vertical ? 845 : 755;
  for (int k = from; k <= to; ++k) {
    const int n = vertical ? CountChanged(a, b, k, 65, k, 755) : CountChanged(a, b, 45, k, 845, k);
    if (n > 150) found.push_back(k);
  }
  return found;
}

TEST(TextFitRun, ALineClickedOntoTheGuideCrossingStandsOnTheTopGuide) {
  TempFolder home;
  PrepareHome(home);
  PrepareRectangle(home);
  // The guides shown, the point prompt cancelled: where the guides lie.
  std::string look = UpToThePoint(home) + Shot(home, "guides.png") + Key("Esc") + Pause(50) + LeaveEditor();
  ASSERT_EQ(RunHeadless(home, look).exitCode, 0);
  const TPicture editor = ReadPng(home.Path() / "editor.png"), guides = ReadPng(home.Path() / "guides.png");
  ASSERT_EQ(editor.error + guides.error, "");
  const std::vector<int> columns = GuidePixels(editor, guides, true), rows = GuidePixels(editor, guides, false);
  ASSERT_GE(columns.size(), 3u) << "three vertical guides";
  ASSERT_GE(rows.size(), 3u) << "three horizontal guides";
  EXPECT_EQ(Raw(&JobLines(home)[0].params, kTextParamsBytes), ParamsBytes(Line("Schild", 10, 10, 5, 15)))
      << "a cancelled point moves nothing";

  // The click a few pixels off the crossing of the left guide (x 18) and
  // the top guide (y 52) snaps onto it.
  const std::string block1 = ParamBytes(home, 1, 0, 443);
  std::string place = UpToThePoint(home) + Click(columns.front() + 3, rows.front() - 2) + Pause(100);
  place += Shot(home, "placed.png") + Key("Esc") + LeaveEditor();
  ASSERT_EQ(RunHeadless(home, place).exitCode, 0);
  const std::vector<TTextLine> lines = JobLines(home);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0].params.x, 18);
  EXPECT_FLOAT_EQ(lines[0].params.y, 52);
  EXPECT_EQ(int(lines[0].params.alignment), int(kAlignRightBottom)) << "left of the object, standing on the guide";
  TTextJobHead head;
  std::memcpy(&head, ReadFile(home.Path() / "HS01.TMP").data(), sizeof head);
  EXPECT_FLOAT_EQ(head.objectDistance, 2) << "the distance stays with the job";
  EXPECT_EQ(ParamBytes(home, 1, 0, 443), block1) << "the guide lines are as before";
  // The guide right of the object is gone from the screen again, and the
  // click was not taken for a pick of the line: the input field is back in
  // the prompt strip, no positioning asks for a point there (the Esc after
  // the shot would end it).
  const TPicture placed = ReadPng(home.Path() / "placed.png");
  ASSERT_EQ(placed.error, "");
  EXPECT_LT(CountChanged(editor, placed, columns.back(), 65, columns.back(), 755), 20);
  EXPECT_LT(CountChanged(editor, placed, 0, 18, 600, 48), 50);
}

// With 50 vertical guides stored, the six guides find no room: message
// 1137, the line stays, block 1 is as before.
TEST(TextFitRun, AFullGuideListLeavesTheLineWhereItIs) {
  TempFolder home;
  PrepareHome(home);
  PrepareRectangle(home);
  std::string block1 = ParamBytes(home, 1, 0, 443);
  for (int i = 0; i < 50; ++i) {
    const float x = float(-400 + i);
    std::memcpy(&block1[size_t(4 * i)], &x, 4);
  }
  PutParamBytes(home, 1, 0, block1);
  std::string s = UpToThePoint(home) + Key("Enter") + Pause(50) + LeaveEditor();
  ASSERT_EQ(RunHeadless(home, s).exitCode, 0);
  const std::string transcript = ReadFile(home.Path() / "transcript.txt");
  EXPECT_NE(transcript.find("Keine weitere Hilfslinie m"), std::string::npos) << transcript;
  EXPECT_EQ(Raw(&JobLines(home)[0].params, kTextParamsBytes), ParamsBytes(Line("Schild", 10, 10, 5, 15)));
  EXPECT_EQ(ParamBytes(home, 1, 0, 443), block1);
}

}  // namespace

}  // namespace text_fit_run_test
