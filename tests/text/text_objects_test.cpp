// The question whether the text objects take part in a whole-drawing transform.
#include "text/text_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cad/drawing_transforms.h"
#include "cad/snapping.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "paths/tool_table_editor.h"
#include "support/record_bytes.h"
#include "text/font_screen.h"
#include "text/text_object_changes.h"
#include "text/text_paragraphs.h"
#include "ui/common_dialogs.h"
#include "ui/ui_screen.h"

namespace text_objects_test {

namespace {

using uitest::TScreen;

// The centre of the question's button n (1-3), laid out as the question lays itself out.
std::pair<int, int> ButtonCentre(int n) {
  const std::string text = GetMessageText(512, -39) + "\r\n(" + GetMessageText(348, -39) + ")?";
  std::string lines[6];
  const int count = SplitMessageLines(text, lines);
  const std::string captions[3] = {GetMessageText(4005, -16), GetMessageText(4006, -16), GetMessageText(1493, -20)};
  const std::string pictures[3] = {"TextInGrafik", "OK", "Abbruch"};
  TPictureQuestionLayout layout;
  LayOutPictureQuestion(GetMessageText(2885, -19), lines, count, captions, pictures, layout);
  const TBox& b = layout.boxes[n];
  return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
}

std::string Click(int n) {
  const auto [x, y] = ButtonCentre(n);
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(AskIncludeTexts, AnswersByButtonKeysAndCancel) {
  struct TCase {
    std::string script;  // after the screen is up
    bool included;
    bool converted;  // the text job was converted (and emptied)
  };
  const TCase cases[] = {
      {"@1", true, true},  // converted first; lines not converted still go along
      {"@2", true, false},
      {"@3", false, false},
      {"key Esc\n", false, false},
      {"key F1\n", true, false},
      {"key F2\n", false, false},
  };
  for (const TCase& c : cases) {
    TScreen screen;
    std::string script = c.script;
    if (script[0] == '@') script = Click(script[1] - '0') + script.substr(2);
    screen.UseScript(script);
    EXPECT_EQ(AskIncludeTexts(), c.included) << c.script;
    // Converting reads (or makes) the job and leaves it empty: its head alone.
    EXPECT_EQ(c.converted ? size_t(kTextJobHeadBytes) : 0u, screen.ReadFile("HS01.TMP").size()) << c.script;
    EXPECT_EQ(std::string::npos, screen.ReadFile("transcript.txt").find("Diese Funktion ist noch nicht"));
  }
}

// A drawing of three layers with the shipped font, the parameter image and
// the undo slots, for the whole-drawing commands that ask the question.
class TTextDrawingScreen : public texttest::TFontScreen {
 public:
  TTextDrawingScreen() {
    GridSnapOn = 0;
    SnapRadius = 0;
    HighestLayer = 2;
    CurrentLayer = 0;
    CheckToolRecords = 0;
    Check3DPoints = 0;
    InvalidateSnapPointCache();
    savedAsk_ = AskIncludeTextsHook;
    AskIncludeTextsHook = AskIncludeTexts;
  }
  ~TTextDrawingScreen() {
    AskIncludeTextsHook = savedAsk_;
    HighestLayer = 0;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir() / name, std::ios::binary) << bytes;
  }

 private:
  bool (*savedAsk_)() = nullptr;
};

std::string Records(const std::vector<TVectorRecord>& records) {
  return torvtest::RecordFileBytes(records);
}

// A job of one line "Torv" in G1500010 at (20, 40) on layer 2.
std::string OneLineJob() {
  TTextJobHead head;
  InitTextJobHead(head);
  head.lineCount = 1;
  TTextLine line{};
  MakeDefaultTextParams(line.params);
  TTextParams& p = line.params;
  const std::string font = "G1500010.HZE", text = "Torv";
  p.fontName[0] = uint8_t(font.size());
  std::memcpy(p.fontName + 1, font.data(), font.size());
  p.x = 20;
  p.y = 40;
  p.height = 10;
  p.kind = 'V';
  p.widthFactor = 1;
  p.alignment = kAlignLeftBottom;
  p.radius = 0;
  p.text[0] = uint8_t(text.size());
  std::memcpy(p.text + 1, text.data(), text.size());
  p.layer = 2;
  return std::string(reinterpret_cast<const char*>(&head), sizeof head) +
         std::string(reinterpret_cast<const char*>(&line), sizeof line);
}

// Converting the texts changes the files of the lines' layers, not only the
// current one: the undo must bring the lines back and take their strokes out
// of every layer, whichever snapshot the command itself takes.
TEST(AskIncludeTexts, ConvertedTextsComeBackByUndoWithoutTheirStrokes) {
  struct TCase {
    const char* what;
    int undos;  // the mirror takes its own step after the question
  };
  const TCase cases[] = {{"distort", 1}, {"mirror", 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextDrawingScreen screen;
    const std::string layer0 =
        Records({TVectorRecord{kRecContourStart, 10, 10, 0}, TVectorRecord{kRecLinePoint, 60, 30, 0}});
    const std::string layer2 =
        Records({TVectorRecord{kRecContourStart, 100, 5, 0}, TVectorRecord{kRecLinePoint, 120, 5, 0}});
    const std::string job = OneLineJob();
    screen.Write("Layer0.TMP", layer0);
    screen.Write("Layer2.TMP", layer2);
    screen.Write("HS01.TMP", job);
    ReloadTextJobHead();
    if (c.undos == 1) {
      screen.UseScript(Click(1) + "text 1\nkey Enter\ntext 1\nkey Enter\ntext 1\nkey Enter\n");
      DistortDrawingXYZ(false);
    } else {
      screen.UseScript("key F1\nwait 5\n" + Click(1));
      MirrorDrawingCommand(false);
    }
    // Converted: the strokes joined layer 2 and the job holds its head alone.
    ASSERT_GT(screen.ReadFile("Layer2.TMP").size(), layer2.size());
    ASSERT_EQ(size_t(kTextJobHeadBytes), screen.ReadFile("HS01.TMP").size());
    for (int i = 0; i < c.undos; ++i) ASSERT_TRUE(StepUndoRedo(0)) << i;
    // Compared whole; the sizes tell in the message.
    EXPECT_TRUE(screen.ReadFile("Layer2.TMP") == layer2) << "layer 2 holds " << screen.ReadFile("Layer2.TMP").size()
                                                         << " bytes, its own records " << layer2.size();
    EXPECT_TRUE(screen.ReadFile("Layer0.TMP") == layer0);
    // The line is back as it was (its placement was all zero, as the undo leaves it).
    const std::string back = screen.ReadFile("HS01.TMP");
    EXPECT_EQ(job.size(), back.size());
    EXPECT_TRUE(back == job);
    EXPECT_TRUE(AnyTextObjects());
  }
}

// --- the object table and its marking -----------------------------------------------------

// A job of lines "L1", "L2", ... at the given points (height 10, shipped font,
// left at the bottom), the head counting `count` (the lines' number when
// not given).
constexpr int kCountOfLines = 100000;
std::string JobOfLines(const std::vector<std::pair<float, float>>& points, int count = kCountOfLines) {
  TTextJobHead head;
  InitTextJobHead(head);
  head.lineCount = int16_t(count == kCountOfLines ? int(points.size()) : count);
  std::string job(reinterpret_cast<const char*>(&head), sizeof head);
  const std::string one = OneLineJob().substr(kTextJobHeadBytes);
  for (size_t i = 0; i < points.size(); ++i) {
    TTextLine line;
    std::memcpy(&line, one.data(), sizeof line);
    line.params.x = points[i].first;
    line.params.y = points[i].second;
    const std::string text = "L" + std::to_string(i + 1);
    line.params.text[0] = uint8_t(text.size());
    std::memcpy(line.params.text + 1, text.data(), text.size());
    job += std::string(reinterpret_cast<const char*>(&line), sizeof line);
  }
  return job;
}

std::vector<int16_t> Marked() { return std::vector<int16_t>(TextObjectMarks.lines, TextObjectMarks.lines + TextObjectMarks.count); }

TEST(TextObjectTable, HostileJobsLoadOnlyWholeLinesAndNeverMoreThan4000) {
  struct TCase {
    const char* what;
    std::string job;
    int entries;
    bool noLines;
  };
  std::string cutRecord = JobOfLines({{1, 1}, {2, 2}, {3, 3}});
  cutRecord.resize(cutRecord.size() - kTextPlacementBytes);  // the last line's parameters only
  std::string cutParams = JobOfLines({{1, 1}, {2, 2}});
  cutParams.resize(cutParams.size() - kTextLineBytes + 50);
  std::string nan = JobOfLines({{1, 1}});
  const float bad = std::nanf("");
  std::memcpy(nan.data() + kTextJobHeadBytes, &bad, 4);       // x
  std::memcpy(nan.data() + kTextJobHeadBytes + 22, &bad, 4);  // height
  std::vector<std::pair<float, float>> many(4001, {5, 5});
  const TCase cases[] = {
      {"count above 4000", JobOfLines(many, 4100), 4000, false},
      {"count above the lines held", JobOfLines({{1, 1}, {2, 2}}, 7), 2, false},
      {"last record cut behind its parameters", cutRecord, 3, false},
      {"last record cut inside its parameters", cutParams, 1, false},
      {"NaN position and height", nan, 1, false},
      {"count 0", JobOfLines({{1, 1}}, 0), 0, true},
      {"negative count", JobOfLines({{1, 1}}, -3), 0, true},
      {"head cut", JobOfLines({{1, 1}}).substr(0, 300), 0, true},
      {"no file", "", 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextDrawingScreen screen;
    if (!c.job.empty()) screen.Write("HS01.TMP", c.job);
    LoadTextObjectTable(false);
    EXPECT_EQ(TextObjectCount(), c.entries);
    EXPECT_EQ(TextObjects.noLines, c.noLines);
    for (const TTextObject& e : TextObjects.entries) {
      EXPECT_TRUE(IsTextObjectPresent(e));
      EXPECT_TRUE(std::isfinite(e.refX) && std::isfinite(e.refY));
    }
    MarkAllTextObjects();
    EXPECT_EQ(TextObjectMarks.count, c.entries);
    // Marking twice adds nothing.
    MarkAllTextObjects();
    EXPECT_EQ(TextObjectMarks.count, c.entries);
  }
}

// A job counting more lines than a job may hold: entering the mode (the
// load that draws) says so once, with the count, the limit and the lines
// kept; the reloads within the mode say nothing; a job within the limit
// brings no box.
TEST(TextObjectTable, AJobBeyondTheLimitIsSaidOnceWithWhatWasKept) {
  struct TCase {
    const char* what;
    int held;   // lines in the file
    int count;  // the head's count
    const char* says;  // empty: no box
  };
  const TCase cases[] = {{"4100 counted, 4001 held", 4001, 4100, " 4100\\n"},
                         {"5000 counted, 3 held", 3, 5000, " 5000\\n"},
                         {"4000 counted and held", 4000, 4000, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextDrawingScreen screen;
    screen.Write("HS01.TMP", JobOfLines(std::vector<std::pair<float, float>>(size_t(c.held), {5, 5}), c.count));
    LoadTextObjectTable(true);
    LoadTextObjectTable(false);
    const int kept = std::min(c.held, 4000);
    EXPECT_EQ(TextObjectCount(), kept);
    const std::string transcript = screen.ReadFile("transcript.txt");
    const std::string count = GetMessageLine(kMsgTextJobCount);
    if (*c.says == '\0') {
      EXPECT_EQ(transcript.find(count), std::string::npos) << transcript;
      EXPECT_EQ(TextObjects.countAboveLimit, 0);
      continue;
    }
    EXPECT_EQ(TextObjects.countAboveLimit, c.count);
    const size_t box = transcript.find(count + c.says);
    ASSERT_NE(box, std::string::npos) << transcript;
    EXPECT_EQ(transcript.find(count, box + 1), std::string::npos) << "said once: " << transcript;
    // The limit's sentence, then the lines kept.
    EXPECT_NE(transcript.find("4000.\\n" + GetMessageLine(kMsgTextLinesKept) + " " + std::to_string(kept) + "|", box),
              std::string::npos)
        << transcript;
  }
}

// The view of the screen shows 2 pixels to the mm: a click picks within
// 10 mm, a box of 3 mm or less is a click.
TEST(TextObjectTable, ClickRadiusBoxAsClickTiesAndShift) {
  TTextDrawingScreen screen;
  screen.Write("HS01.TMP", JobOfLines({{20, 20}, {34, 20}, {30, 40}}));
  LoadTextObjectTable(false);
  ASSERT_EQ(TextObjectCount(), 3);
  struct TCase {
    const char* what;
    double x1, y1, x2, y2;
    bool add;
    std::vector<int16_t> marked;
  };
  const TCase cases[] = {
      {"just inside the radius", 20, 29.99, 20, 29.99, false, {1}},
      {"on the radius", 20, 30, 20, 30, false, {}},
      {"equally near two: the earlier wins", 27, 20, 27, 20, false, {1}},
      {"a box of 3 mm is a click", 29, 38, 32, 41, false, {3}},
      {"a box just wider marks what it holds", 19.9, 19, 23, 21, false, {1}},
      {"a wide box, bounds included", 20, 20, 40, 40, false, {1, 2, 3}},
      {"nothing near: all unmarked", 80, 80, 80, 80, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    MarkTextObject(2);
    MarkTextObjectsByPick(c.x1, c.y1, c.x2, c.y2, c.add);
    std::vector<int16_t> expected = c.marked;
    EXPECT_EQ(Marked(), expected);
    UnmarkAllTextObjects();
  }
  // Shift adds in the order of marking; a marked line is not taken again.
  MarkTextObjectsByPick(30, 41, 30, 41, false);
  MarkTextObjectsByPick(21, 20, 21, 20, true);
  MarkTextObjectsByPick(30, 40, 30, 40, true);
  MarkTextObjectsByPick(39, 21, 39, 21, true);
  EXPECT_EQ(Marked(), (std::vector<int16_t>{3, 1, 2}));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(IsTextObjectMarked(TextObjects.entries[size_t(n - 1)])) << n;
}

TEST(TextObjectMove, ShiftKeepsTheLargerDisplacementInTheFreeMoveOnly) {
  struct TCase {
    const char* what;
    int axis;
    bool shift;
    double px, py, ex, ey;
  };
  const TCase cases[] = {
      {"free", kTextMoveFree, false, 17, 12, 17, 12},
      {"free, Shift, x larger", kTextMoveFree, true, 17, 12, 17, 10},
      {"free, Shift, y larger", kTextMoveFree, true, 11, 18, 10, 18},
      {"free, Shift, equal: along y", kTextMoveFree, true, 13, 13, 10, 13},
      {"X only", kTextMoveXOnly, false, 11, 18, 11, 10},
      {"X only, Shift changes nothing", kTextMoveXOnly, true, 11, 18, 11, 10},
      {"Y only, Shift changes nothing", kTextMoveYOnly, true, 17, 12, 10, 12},
  };
  for (const TCase& c : cases) {
    double x = c.px, y = c.py;
    RestrictTextObjectMove(c.axis, c.shift, 10, 10, x, y);
    EXPECT_DOUBLE_EQ(x, c.ex) << c.what;
    EXPECT_DOUBLE_EQ(y, c.ey) << c.what;
  }
}

TEST(TextObjectEdits, MoveWritesPositionsAndPlacementsOfTheMarkedLinesOnly) {
  TTextDrawingScreen screen;
  const std::string job = JobOfLines({{20, 20}, {40, 20}, {30, 40}});
  screen.Write("HS01.TMP", job);
  LoadTextObjectTable(false);
  MarkTextObject(3);
  MarkTextObject(1);
  const TTextPlacement before = TextObjects.entries[0].placement;
  ShiftMarkedTextObjects(5, -2.5);
  WriteMarkedTextPositions();
  const std::string after = screen.ReadFile("HS01.TMP");
  ASSERT_EQ(after.size(), job.size());
  const float expected[3][2] = {{25, 17.5f}, {40, 20}, {35, 37.5f}};
  for (int n = 1; n <= 3; ++n) {
    TTextLine line;
    std::memcpy(&line, after.data() + kTextJobHeadBytes + (n - 1) * kTextLineBytes, sizeof line);
    EXPECT_FLOAT_EQ(line.params.x, expected[n - 1][0]) << n;
    EXPECT_FLOAT_EQ(line.params.y, expected[n - 1][1]) << n;
  }
  // Line 2 untouched, byte for byte; line 1's placement moved with it.
  EXPECT_EQ(after.substr(kTextJobHeadBytes + kTextLineBytes, kTextLineBytes),
            job.substr(kTextJobHeadBytes + kTextLineBytes, kTextLineBytes));
  TTextPlacement moved;
  std::memcpy(&moved, after.data() + kTextJobHeadBytes + kTextParamsBytes, sizeof moved);
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(moved.corners[k][0], before.corners[k][0] + 5) << k;
    EXPECT_FLOAT_EQ(moved.corners[k][1], before.corners[k][1] - 2.5f) << k;
  }
  EXPECT_EQ(int(moved.objectFlags[0]), 1);
  EXPECT_EQ(int(moved.objectFlags[1]), 1);
}

// --- the changes in one step -----------------------------------------------------------------

TEST(TextObjectChanges, CopiedValuesAndTheSizeFactorKeepHeightsValid) {
  TTextDrawingScreen screen;
  TTextParams templ{}, line{};
  MakeDefaultTextParams(templ);
  line = templ;
  templ.kind = 'V';
  templ.widthFactor = 0.7f;
  line.kind = 'B';
  line.widthFactor = 1.3f;
  line.height = 5;
  line.text[0] = 1;
  line.text[1] = 'A';
  line.textWidth = 30;
  ASSERT_FALSE(IsTextLineInvalid(line));
  struct TCase {
    const char* what;
    std::vector<int> flags;
    float factor, height, kind, widthFactor;
    float lineHeight = 5;
  };
  const TCase cases[] = {
      {"nothing", {}, 1, 5, 'B', 1.3f},
      {"the kind alone: the factor stays", {kChangeKindLetter}, 1, 5, 'V', 1.3f},
      {"kind and factor", {kChangeKindLetter, kChangeTextWidthFactor}, 1, 5, 'V', 0.7f},
      {"size factor 2", {}, 2, 10, 'B', 1.3f},
      {"size factor beyond the largest height", {}, 1000, 9999.99f, 'B', 1.3f, 5000},
      {"size factor below the least height", {}, 0.001f, 0.01f, 'B', 1.3f, 0.05f},
      {"a factor that is no number", {}, std::nanf(""), 5, 'B', 1.3f},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextParamChanges changes;
    changes.sizeFactor = c.factor;
    for (int f : c.flags) changes.flags[f] = 1;
    TTextParams p = line;
    p.height = c.lineHeight;
    CopyTemplateChanges(templ, changes, p);
    EXPECT_FLOAT_EQ(p.height, c.height);
    EXPECT_EQ(int(p.kind), int(c.kind));
    EXPECT_FLOAT_EQ(p.widthFactor, c.widthFactor);
    EXPECT_FALSE(IsTextLineInvalid(p));
  }
  TTextParamChanges none;
  EXPECT_FALSE(IsTextChangePending(none));
  none.sizeFactor = 1.5f;
  EXPECT_TRUE(IsTextChangePending(none));
}

TEST(TextObjectChanges, LineSpacingStacksInMarkingOrderAndNothingPendingWritesNothing) {
  TTextDrawingScreen screen;
  std::string job = JobOfLines({{20, 80}, {20, 60}, {30, 40}});
  // Line 3 20 mm high above lines of 10: the step below it is 13 (10 + 0.3 x 10).
  float twenty = 20;
  std::memcpy(job.data() + kTextJobHeadBytes + 2 * kTextLineBytes + 22, &twenty, 4);
  screen.Write("HS01.TMP", job);
  LoadTextObjectTable(false);
  for (int16_t n : {3, 1, 2}) MarkTextObject(n);
  TTextParams templ;
  ReadTextObjectParams(3, templ);
  TTextParamChanges changes;
  EXPECT_FALSE(ApplyParameterChanges(templ, changes));
  EXPECT_EQ(screen.ReadFile("HS01.TMP"), job) << "no change pending";
  templ.lineSpacing = 10;
  changes.flags[kChangeLineSpacingStack] = 1;
  ASSERT_TRUE(ApplyParameterChanges(templ, changes));
  TTextParams p[4];
  for (int n = 1; n <= 3; ++n) ReadTextObjectParams(int16_t(n), p[n]);
  EXPECT_FLOAT_EQ(p[3].x, 30);
  EXPECT_FLOAT_EQ(p[3].y, 40);
  EXPECT_FLOAT_EQ(p[1].x, 30);
  EXPECT_NEAR(p[1].y, 27, 1e-4) << "13 below line 3";
  EXPECT_NEAR(p[2].y, 17, 1e-4) << "10 below line 1";
  for (int n = 1; n <= 3; ++n) EXPECT_FLOAT_EQ(p[n].lineSpacing, 10) << n;
  EXPECT_FLOAT_EQ(TextObjects.entries[0].refY, p[1].y);
}

// Esc in the width factor or width keeps the kind chosen with the command
// (the value itself unchanged); the spacing panel has no undo: Esc keeps the
// value last edited and stacks the lines as F1 does.
TEST(TextObjectChanges, EscKeepsTheKindAndTheSpacingPanelStacksAlways) {
  TTextDrawingScreen screen;
  const float factor = 1.25f;
  const struct {
    uint16_t code;
    const char* script;
    char from, kind;
    float spacing;  // 0: the lines stay where they are
  } cases[] = {
      {1324, "key Esc\n", 'B', 'V', 0},                       // width factor
      {1325, "key Esc\n", 'V', 'B', 0},                       // width
      {1332, "text 250\nkey Enter\nkey Esc\n", 'V', 'V', 25},  // line spacing, Esc
      {1332, "text 150\nkey Enter\nkey F1\n", 'V', 'V', 15},   // line spacing, F1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.script);
    std::string job = JobOfLines({{20, 80}, {20, 60}});
    for (int i = 0; i < 2; ++i) {
      char* at = job.data() + kTextJobHeadBytes + i * kTextLineBytes;
      at[26] = c.from;
      std::memcpy(at + 27, &factor, 4);
    }
    screen.Write("HS01.TMP", job);
    LoadTextObjectTable(false);
    MarkTextObject(1);
    MarkTextObject(2);
    uitest::Script(screen, c.script);
    EXPECT_TRUE(RunChangeMarkedTextParameters(c.code));
    TTextParams p[3];
    for (int n = 1; n <= 2; ++n) ReadTextObjectParams(int16_t(n), p[n]);
    for (int n = 1; n <= 2; ++n) {
      EXPECT_EQ(int(p[n].kind), int(c.kind)) << n;
      if (c.kind == 'V') {
        EXPECT_FLOAT_EQ(p[n].widthFactor, factor) << n;
      }
    }
    EXPECT_FLOAT_EQ(p[1].y, 80);
    if (c.spacing == 0) {
      EXPECT_FLOAT_EQ(p[2].y, 60);
    } else {
      EXPECT_FLOAT_EQ(p[2].lineSpacing, c.spacing);
      EXPECT_LT(p[2].y, 80);
      EXPECT_NE(p[2].y, 60) << "stacked below line 1";
    }
  }
}

// "Werkzeug" opens the tool editor for the current layer with the
// pass-depth group, where the text's passes are set: its picture is the
// pass-depth editor's, not the plain one's.
TEST(TextObjectChanges, TheToolChoiceShowsThePassDepths) {
  TTextDrawingScreen screen;
  screen.Write("HS01.TMP", JobOfLines({{20, 80}}));
  LoadTextObjectTable(false);
  const auto shotOf = [&screen](const std::string& name, const std::function<void()>& open) {
    const std::string path = (screen.Dir() / name).string();
    uitest::Script(screen, "wait 20\nkey Enter\nwait 20\nshot " + path + "\nkey Esc\nwait 20\nkey Esc\n");
    open();
    return screen.ReadFile(name);
  };
  const std::string chosen = shotOf("chosen.png", [] { RunTextObjectCommand(944); });
  const std::string passes = shotOf("passes.png", [] { SelectTool(int16_t(CurrentLayer), kToolGroupPassDepths); });
  const std::string plain = shotOf("plain.png", [] { SelectTool(int16_t(CurrentLayer), 0); });
  ASSERT_FALSE(chosen.empty());
  EXPECT_NE(passes, plain);
  EXPECT_TRUE(chosen == passes);
}

// The parameter commands without a marked line say so, as the other
// commands of the mode do.
TEST(TextObjectChanges, WithoutAMarkedLineTheCommandsSaySo) {
  TTextDrawingScreen screen;
  const std::string job = JobOfLines({{20, 80}});
  screen.Write("HS01.TMP", job);
  LoadTextObjectTable(false);
  ASSERT_EQ(TextObjectMarks.count, 0);
  for (uint16_t code : {1320, 1324, 1332}) {
    SCOPED_TRACE(code);
    uitest::Script(screen, "key Enter\n");
    const size_t before = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt")).size();
    RunTextObjectCommand(code);
    const std::vector<std::string> boxes = uitest::TranscriptBoxes(screen.ReadFile("transcript.txt"));
    ASSERT_EQ(boxes.size(), before + 1);
    EXPECT_NE(boxes.back().find(uitest::TranscriptMessage(1249)), std::string::npos) << boxes.back();
    EXPECT_EQ(screen.ReadFile("HS01.TMP"), job);
  }
}

TEST(FontsByHeight, LimitsBelongToTheLowerFontAndTheDefaultsAreTheShippedFont) {
  TTextDrawingScreen screen;
  FillParamDefaults();
  TFontByHeight fonts;
  ReadFontByHeight(fonts);
  EXPECT_FLOAT_EQ(fonts.lowerLimit, 5);
  EXPECT_FLOAT_EQ(fonts.upperLimit, 20);
  for (const uint8_t* f : {fonts.font1, fonts.font2, fonts.font3})
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f + 1), f[0]), "G1500010.HZE");
  uint8_t block[9] = {};
  GetParamBlock(kTextObjectParamBlock, block, sizeof block);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 4), 5), "AAAMz");
  fonts.font1[1] = 'A';
  fonts.font2[1] = 'B';
  fonts.font3[1] = 'C';
  const struct {
    float height;
    char font;
  } cases[] = {{0.5f, 'A'}, {5, 'A'}, {5.001f, 'B'}, {20, 'B'}, {20.001f, 'C'}, {9000, 'C'}};
  for (const auto& c : cases) EXPECT_EQ(char(FontForTextHeight(fonts, c.height)[1]), c.font) << c.height;
}

TEST(FontsByHeight, EachMarkedLineGetsTheFontOfItsHeight) {
  TTextDrawingScreen screen;
  std::string job = JobOfLines({{20, 80}, {20, 60}, {30, 40}});
  const float heights[3] = {5, 20, 30};
  for (int i = 0; i < 3; ++i) std::memcpy(job.data() + kTextJobHeadBytes + i * kTextLineBytes + 22, &heights[i], 4);
  screen.Write("HS01.TMP", job);
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "SCRIPTS.HZE", screen.Dir() / "SCRIPTS.HZE");
  std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "FUTURAL.HZE", screen.Dir() / "FUTURAL.HZE");
  LoadTextObjectTable(false);
  MarkTextObject(1);
  MarkTextObject(2);
  MarkTextObject(3);
  TFontByHeight fonts{};
  fonts.lowerLimit = 5;
  fonts.upperLimit = 20;
  auto set = [](uint8_t* f, const std::string& name) {
    f[0] = uint8_t(name.size());
    std::memcpy(f + 1, name.data(), name.size());
  };
  set(fonts.font1, "SCRIPTS.HZE");
  set(fonts.font2, "FUTURAL.HZE");
  set(fonts.font3, "G1500010.HZE");
  ApplyFontsByHeight(fonts);
  const char* const expected[3] = {"SCRIPTS.HZE", "FUTURAL.HZE", "G1500010.HZE"};
  for (int n = 1; n <= 3; ++n) {
    TTextParams p;
    ReadTextObjectParams(int16_t(n), p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.fontName + 1), p.fontName[0]), expected[n - 1]) << n;
  }
}

}  // namespace

}  // namespace text_objects_test
