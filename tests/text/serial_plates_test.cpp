// Plates and serial plates: the plate grid, borders and block heights, the
// plate form's exclusive width rows, its row clicks and its cancel, the
// reading, numbering and placeholders of "SERTXT.TXT", the generation into
// the text job and the border layer with its undo step, and the retry after
// too-wide lines.
#include "text/serial_plates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "support/record_bytes.h"
#include "support/text_job_lines.h"
#include "text/font_screen.h"
#include "tests/ui/paced_script.h"
#include "ui/common_dialogs.h"
#include "ui/ui_screen.h"

namespace serial_plates_test {

namespace {

using uitest::TScreen;

TExtentsPair Area(float x1, float y1, float x2, float y2) {
  return TExtentsPair{{1, x1, y1}, {5, x2, y2}};
}

TPlateParams RoomPlates() {
  TPlateParams p;
  SetPlateParamsDefaults(p, Area(0, 0, 200, 100));
  p.width = 45;
  p.height = 20;
  p.gapX = 5;
  p.gapY = 5;
  return p;
}

// The room plates with a border on layer 3 and the text on layer 2: the
// layer rows of the form hold values of their own.
TPlateParams BorderedPlates() {
  TPlateParams p = RoomPlates();
  p.borderStyle = 1;
  p.borderLayer = 3;
  p.text.layer = 2;
  return p;
}

// A headless screen with the parameter image, the font, the undo slots and
// the layout area 0..200 x 0..100.
class TPlateScreen : public texttest::TFontScreen {
 public:
  TPlateScreen() {
    HighestLayer = 10;
    CurrentLayer = 0;
    LayoutArea = Area(0, 0, 200, 100);
  }
  ~TPlateScreen() { HighestLayer = 0; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir() / name, std::ios::binary) << bytes;
  }
  std::vector<TTextLine> Lines() const { return torvtest::TextJobLines(ReadFile("HS01.TMP")); }
  std::vector<TVectorRecord> Records(const std::string& name) const {
    const std::string bytes = ReadFile(name);
    return torvtest::RecordsOfFileBytes(bytes);
  }
};

std::string TextOf(const TTextLine& line) {
  return std::string(reinterpret_cast<const char*>(line.params.text + 1), line.params.text[0]);
}

std::vector<std::string> Texts(const std::vector<TTextLine>& lines) {
  std::vector<std::string> texts;
  for (const TTextLine& l : lines) texts.push_back(TextOf(l));
  return texts;
}

TSerialText Text(const std::string& bytes) {
  TSerialText t;
  t.bytes = bytes;
  return t;
}

}  // namespace

// --- the grid -------------------------------------------------------------------------------

TEST(PlateGrid, SixteenOfTwentyFitAndTheFormWarns) {
  TPlateScreen screen;
  TPlateParams p = RoomPlates();
  int32_t columns = 0, rows = 0;
  CountPlateGrid(p, LayoutArea, columns, rows);
  EXPECT_EQ(4, columns);
  EXPECT_EQ(4, rows);
  p.count = 16;
  EXPECT_EQ(16, DrawPlateGrid(p));
  EXPECT_EQ(std::string::npos, screen.ReadFile("transcript.txt").find(GetMessageText(kMsgPlatesDoNotFit, -79)));
  p.count = 20;
  screen.UseScript("key Enter\n");
  EXPECT_EQ(16, DrawPlateGrid(p));
  EXPECT_NE(std::string::npos, screen.ReadFile("transcript.txt").find(GetMessageText(kMsgPlatesDoNotFit, -79)));
}

TEST(PlateGrid, RowOrderPlacesTheFirstRow) {
  TPlateParams p = RoomPlates();
  const TExtentsPair area = Area(0, 0, 200, 100);
  struct TCase {
    uint8_t order;
    int32_t row, column;
    TPlateRect rect;
  } const cases[] = {
      {0, 0, 0, {0, 80, 45, 100}},   // upper edge on the top edge
      {0, 1, 2, {100, 55, 145, 75}},
      {1, 0, 0, {0, 5, 45, 25}},     // lower edge one gap above the bottom
      {1, 3, 3, {150, 80, 195, 100}},
  };
  for (const TCase& c : cases) {
    p.order = c.order;
    const TPlateRect r = GetPlateRect(p, area, c.row, c.column);
    EXPECT_DOUBLE_EQ(c.rect.x1, r.x1) << int(c.order) << " " << c.row;
    EXPECT_DOUBLE_EQ(c.rect.y1, r.y1) << int(c.order) << " " << c.row;
    EXPECT_DOUBLE_EQ(c.rect.x2, r.x2) << int(c.order) << " " << c.row;
    EXPECT_DOUBLE_EQ(c.rect.y2, r.y2) << int(c.order) << " " << c.row;
  }
}

TEST(PlateGrid, BordersOfEveryStyle) {
  TVectorRecord r[12];
  EXPECT_EQ(0, BuildPlateBorderRecords(0, {0, 0, 40, 30}, r));
  ASSERT_EQ(5, BuildPlateBorderRecords(1, {0, 0, 40, 30}, r));
  EXPECT_EQ(kRecContourStart, r[0].type);
  EXPECT_FLOAT_EQ(40, r[2].x);
  EXPECT_FLOAT_EQ(30, r[2].y);
  EXPECT_FLOAT_EQ(0, r[4].x);
  EXPECT_FLOAT_EQ(0, r[4].y);
  // Corner legs: 0.45 of the shorter side, at most 5 mm, pointing inwards.
  struct TCase {
    TPlateRect rect;
    float leg;
  } const legs[] = {{{0, 0, 8, 30}, 3.6f}, {{0, 0, 40, 30}, 5.0f}};
  for (const TCase& c : legs) {
    ASSERT_EQ(12, BuildPlateBorderRecords(2, c.rect, r));
    EXPECT_NEAR(c.leg, r[0].x - c.rect.x1, 1e-5);           // along the bottom from (x1, y1)
    EXPECT_NEAR(c.leg, r[2].y - c.rect.y1, 1e-5);           // up the left side
    EXPECT_NEAR(c.rect.x2 - c.leg, r[3].x, 1e-5);           // bottom right corner, leg to the left
    EXPECT_NEAR(c.rect.y2 - c.leg, r[8].y, 1e-5);           // top right corner, leg downwards
    EXPECT_NEAR(c.rect.x1 + c.leg, r[9].x, 1e-5);           // top left corner, leg to the right
    for (int i = 0; i < 12; ++i) EXPECT_EQ(i % 3 == 0 ? kRecContourStart : kRecLinePoint, r[i].type);
  }
  ASSERT_EQ(8, BuildPlateBorderRecords(3, {1, 2, 3, 4}, r));
  for (int i = 0; i < 8; i += 2) {
    EXPECT_EQ(r[i].x, r[i + 1].x);
    EXPECT_EQ(r[i].y, r[i + 1].y);
  }
  EXPECT_EQ(0, BuildPlateBorderRecords(4, {0, 0, 1, 1}, r));
}

TEST(PlateGrid, BlockHeightAndPitch) {
  TPlateParams p = RoomPlates();
  p.text.height = 4;
  for (float spacing : {15.0f, -2.0f}) {
    p.text.lineSpacing = spacing;
    EXPECT_DOUBLE_EQ(6, GetPlateLinePitch(p)) << spacing;
    EXPECT_DOUBLE_EQ(16, GetTextBlockHeight(p, 3)) << spacing;
    EXPECT_DOUBLE_EQ(4, GetTextBlockHeight(p, 1)) << spacing;
  }
}

TEST(PlateGrid, WidthRowsAreExclusive) {
  TPlateParams p = RoomPlates();
  p.text.textWidth = 30;
  p.text.kind = 'B';
  ASSERT_TRUE(SetPlateWidthFactor(p, 0.8f));
  EXPECT_EQ('V', p.text.kind);
  EXPECT_FLOAT_EQ(0, p.text.textWidth);
  EXPECT_FALSE(SetPlateWidthFactor(p, 0.005f));
  EXPECT_FLOAT_EQ(0.8f, p.text.widthFactor);
  EXPECT_EQ('V', p.text.kind);
  ASSERT_TRUE(SetPlateTextWidth(p, 25));
  EXPECT_EQ('B', p.text.kind);
  EXPECT_FLOAT_EQ(0, p.text.widthFactor);
  EXPECT_FALSE(SetPlateTextWidth(p, -0.05f));
  EXPECT_FLOAT_EQ(25, p.text.textWidth);
  // 45 mm less 10 % on either side: 36 mm of room.
  EXPECT_FALSE(IsPlateTextWidthTooLarge(p));
  ASSERT_TRUE(SetPlateTextWidth(p, 36.5f));
  EXPECT_TRUE(IsPlateTextWidthTooLarge(p));
}

TEST(PlateForm, CancelPutsEveryByteBack) {
  TPlateScreen screen;
  TPlateParams p = RoomPlates();
  p.numberMarker = '#';
  p.placeholder = '%';
  p.borderLayer = 77;  // outside the form's limits: the form's clamp must not stay
  p.text.widthFactor = 0;
  uint8_t before[sizeof p];
  std::memcpy(before, &p, sizeof p);
  screen.UseScript("text 60\nkey Enter\nkey Esc\n");
  EXPECT_FALSE(EditPlateParams(p));
  EXPECT_EQ(0, std::memcmp(before, &p, sizeof p));
}

TEST(PlateForm, EnteredValuesAreKeptOnOk) {
  TPlateScreen screen;
  TPlateParams p = RoomPlates();
  // Width, then Enter through the rows to the end of the form.
  std::string script = "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
                       "key Backspace\nkey Backspace\ntext 60\nkey Enter\nkey F1\n";
  screen.UseScript(script);
  EXPECT_TRUE(EditPlateParams(p));
  EXPECT_FLOAT_EQ(60, p.width);
}

// A click on a row selects it, also from a layer row (18, 28); only a click
// on the layer row itself opens the layer list, whose cancel cancels the
// form. Rows lie from y = 32 in steps of 16; x 40 is a caption.
TEST(PlateForm, AClickFromALayerRowSelectsTheClickedRow) {
  struct TCase {
    const char* what;
    const char* script;
    bool accepted;
    float height;
  };
  const TCase cases[] = {
      {"row 18, then row 22: the text height", "click 40 296 left\nclick 40 360 left\ntext 7\nkey F1\n", true, 7},
      {"row 28, then row 22: the text height", "click 40 456 left\nclick 40 360 left\ntext 7\nkey F1\n", true, 7},
      {"row 18, then row 18 again: the layer list, left with Esc", "click 40 296 left\nclick 40 296 left\nkey Esc\n",
       false, 4},
  };
  for (const TCase& c : cases) {
    TPlateScreen screen;
    TPlateParams p = BorderedPlates();
    screen.UseScript(uitest::Paced(c.script));
    EXPECT_EQ(EditPlateParams(p), c.accepted) << c.what;
    EXPECT_FLOAT_EQ(p.text.height, c.height) << c.what;
    EXPECT_EQ(p.borderLayer, 3) << c.what;
    EXPECT_EQ(p.text.layer, 2) << c.what;
  }
}

// The text layer (row 28) takes 0 .. the highest layer: 30 with layers up
// to 10 is refused and asked again; the border layer (row 18) is typed up
// to 199.
TEST(PlateForm, TheTextLayerStaysWithinTheLayers) {
  struct TCase {
    const char* what;
    const char* script;
    int16_t border;
    uint16_t text;
  };
  const TCase cases[] = {
      {"text layer 30, then 5", "click 40 456 left\ntext 30\nkey Enter\ntext 5\nkey Enter\n", 3, 5},
      {"text layer 10", "click 40 456 left\ntext 10\nkey Enter\n", 3, 10},
      {"border layer 30", "click 40 296 left\ntext 30\nkey F1\n", 30, 2},
  };
  for (const TCase& c : cases) {
    TPlateScreen screen;  // layers 0 .. 10
    TPlateParams p = BorderedPlates();
    screen.UseScript(uitest::Paced(c.script));
    EXPECT_TRUE(EditPlateParams(p)) << c.what;
    EXPECT_EQ(p.borderLayer, c.border) << c.what;
    EXPECT_EQ(p.text.layer, c.text) << c.what;
  }
}

// --- reading SERTXT.TXT ----------------------------------------------------------------------

TEST(SerialText, PlatesOfModeOne) {
  TSerialText text = Text("A\r\nB\r\n.p\r\nC\r\n.x skipped\r\nD\r\nE\r\nF\r\n");
  std::string slots[kPlateMaxLines];
  const std::vector<std::vector<std::string>> expected = {{"A", "B", ""}, {"C", "D", "E"}, {"F", "", ""}};
  for (const auto& plate : expected) {
    ReadPlateLines(text, 3, slots);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plate[size_t(i)], slots[i]);
  }
  EXPECT_TRUE(IsSerialTextAtEnd(text));
}

TEST(SerialText, LinesAreCutAndConverted) {
  TSerialText text = Text(std::string(130, 'x') + "\n" + "\xb0\xfc\xe4\xdf" + "\nlast without end");
  std::string slots[kPlateMaxLines];
  ReadPlateLines(text, 3, slots);
  EXPECT_EQ(std::string(100, 'x'), slots[0]);
  EXPECT_EQ("\xf8\x81\x84\xe1", slots[1]);  // 176 -> 248, 252 -> 129, 228 -> 132, 223 -> 225
  EXPECT_EQ("last without end", slots[2]);
  TSerialText fill = Text(".. skipped\n" + std::string(300, 'y') + "\n.x\n");
  EXPECT_EQ(std::string(255, 'y'), ReadNextSerialText(fill));
  EXPECT_EQ("", ReadNextSerialText(fill));  // a control line
  EXPECT_EQ("", ReadNextSerialText(fill));  // the end
}

TEST(SerialText, RunningNumbers) {
  const uint8_t m = 179;
  const std::string M(1, char(m));
  struct TCase {
    std::string line;
    std::vector<std::string> plates;  // the template numbered for plates 1, 2, 3 (mode 2)
  } const cases[] = {
      {"Nr. " + M + "007 x", {"Nr. " + M + "007 x", "Nr. " + M + "008 x", "Nr. " + M + "009 x"}},
      {M, {M + "1", M + "2", M + "3"}},
      {M + "-5", {M + "-5", M + "-4", M + "-3"}},
      {M + "+05", {M + "05", M + "06", M + "07"}},
      {M + "099", {M + "099", M + "100", M + "101"}},
      {"no marker", {"no marker", "no marker", "no marker"}},
  };
  for (const TCase& c : cases) {
    TSerialNumber state;
    std::string line = c.line;
    for (size_t plate = 0; plate < c.plates.size(); ++plate) {
      NumberPlateLine(line, m, state, 1, plate > 0);
      EXPECT_EQ(c.plates[plate], line) << c.line << " plate " << plate + 1;
    }
  }
  // Mode 1: 12 on the first plate, a bare marker on the second gives 13.
  TSerialNumber state;
  std::string first = M + "12", second = "Raum " + M;
  NumberPlateLine(first, m, state, 1, false);
  NumberPlateLine(second, m, state, 1, false);
  EXPECT_EQ(M + "12", first);
  EXPECT_EQ("Raum " + M + "13", second);
  // A step from the job head.
  TSerialNumber stepped;
  std::string tens = M + "10";
  NumberPlateLine(tens, m, stepped, 10, true);
  EXPECT_EQ(M + "20", tens);
}

TEST(SerialText, NumberingNeverLeavesAPlateLineLongerThan100) {
  const uint8_t m = 179;
  std::string line = std::string(98, 'a') + char(m) + "9";
  TSerialNumber state;
  NumberPlateLine(line, m, state, 1, true);  // 9 + 1 = 10: one character more
  EXPECT_EQ(100u, line.size());
  TSerialText text = Text(std::string(250, 'z') + "\n");
  std::string filled = "~ and more";
  FillPlaceholders(filled, '~', text);
  EXPECT_EQ(std::string(100, 'z'), filled);
}

TEST(SerialText, Placeholders) {
  TSerialText text = Text("Büro\nLager\n..skip\nKeller\n");
  ConvertSerialTextChars(text.bytes);  // not needed for the test's bytes; the reader converts
  text.bytes = "B\xfcro\nLager\n..skip\nKeller\n";
  std::string line = "~ / ~";
  FillPlaceholders(line, '~', text);
  EXPECT_EQ("B\x81ro / Lager", line);
  line = "~ / ~";
  FillPlaceholders(line, '~', text);
  EXPECT_EQ("Keller / ", line);  // the file ends: nothing
  std::string marked = "\xb3" "12 ~x~";
  StripSerialMarkers(marked, 179, '~');
  EXPECT_EQ("12 x", marked);
}

TEST(SerialText, LinesOfAPlateByAlignment) {
  // Three lines of height 4 and pitch 6 between the margins 10 and 40.
  const double u = GetPlateLinesStart(kAlignCentreMiddle, 10, 40, 16, 4);
  EXPECT_DOUBLE_EQ(31, u - 4);
  EXPECT_DOUBLE_EQ(25, u - 4 - 6);
  EXPECT_DOUBLE_EQ(19, u - 4 - 12);
  EXPECT_DOUBLE_EQ(26, GetPlateLinesStart(kAlignLeftBottom, 10, 40, 16, 4));
  EXPECT_DOUBLE_EQ(44, GetPlateLinesStart(kAlignRightTop, 10, 40, 16, 4));
  EXPECT_DOUBLE_EQ(0, GetPlateLinesStart(12, 10, 40, 16, 4));
  EXPECT_DOUBLE_EQ(5, GetPlateLineX(kAlignLeftTop, 5, 45, 99));
  EXPECT_DOUBLE_EQ(45, GetPlateLineX(kAlignRightBottom, 5, 45, 99));
  EXPECT_DOUBLE_EQ(25, GetPlateLineX(kAlignCentreMiddle, 5, 45, 99));
  EXPECT_DOUBLE_EQ(99, GetPlateLineX(64, 5, 45, 99));
}

// --- generation -------------------------------------------------------------------------------------

TEST(SerialGeneration, ModeOneFillsPlatesFromTheFile) {
  TPlateScreen screen;
  screen.Write(kSerialTextFileName, "A\r\nB\r\n.p\r\nC\r\nD\r\nE\r\nF\r\n");
  TPlateParams p = RoomPlates();
  p.linesPerPlate = 3;
  p.text.height = 4;
  p.text.layer = 1;
  TSerialPlateRun run;
  BuildSerialPlates(p, 1, run);
  EXPECT_EQ(3, run.plates);
  const std::vector<TTextLine> lines = screen.Lines();
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D", "E", "F"}), Texts(lines));
  // Plate 2 (second column of the top row): its margin box is 50 + 4.5 .. 95 - 4.5 wide.
  ASSERT_EQ(6u, lines.size());
  EXPECT_FLOAT_EQ(72.5f, lines[2].params.x);
  EXPECT_EQ(1, lines[2].params.layer);
  for (const TTextLine& l : lines) EXPECT_NE(l.placement.corners[0][0], l.placement.corners[1][0]);
}

TEST(SerialGeneration, TemplateWithNumbersAndPlaceholders) {
  TPlateScreen screen;
  screen.Write(kSerialTextFileName, "Nr. \xb3" "007\r\nRaum ~\r\nB\xfcro\r\nLager\r\nKeller\r\n");
  TPlateParams p = RoomPlates();
  p.linesPerPlate = 2;
  p.count = 4;
  p.text.height = 4;
  TSerialPlateRun run;
  BuildSerialPlates(p, 2, run);
  EXPECT_EQ(4, run.plates);
  EXPECT_EQ((std::vector<std::string>{"Nr. 007", "Raum B\x81ro", "Nr. 008", "Raum Lager", "Nr. 009",
                                      "Raum Keller", "Nr. 010", "Raum "}),
            Texts(screen.Lines()));
}

TEST(SerialGeneration, CentreMiddleLinesStandAt31_25_19) {
  TPlateScreen screen;
  screen.Write(kSerialTextFileName, "A\nB\nC\n");
  TPlateParams p = RoomPlates();
  // One plate 0..50 high at the bottom of the area: margins 10 and 40.
  LayoutArea = Area(0, 0, 60, 50);
  p.width = 60;
  p.height = 50;
  p.gapX = p.gapY = 0;
  p.marginBottom = 20;
  p.marginTop = 20;
  p.linesPerPlate = 3;
  p.count = 1;
  p.text.height = 4;
  p.text.lineSpacing = 15;
  p.text.alignment = kAlignCentreMiddle;
  TSerialPlateRun run;
  BuildSerialPlates(p, 1, run);
  const std::vector<TTextLine> lines = screen.Lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_FLOAT_EQ(31, lines[0].params.y);
  EXPECT_FLOAT_EQ(25, lines[1].params.y);
  EXPECT_FLOAT_EQ(19, lines[2].params.y);
}

TEST(SerialGeneration, RefusalsChangeNothing) {
  TPlateScreen screen;
  TPlateParams p = RoomPlates();
  TSerialPlateRun run;
  // No file: it is made empty and the user told.
  screen.UseScript("key Enter\n");
  BuildSerialPlates(p, 1, run);
  EXPECT_FALSE(run.generated);
  EXPECT_TRUE(std::filesystem::exists(screen.Dir() / kSerialTextFileName));
  EXPECT_NE(std::string::npos, screen.ReadFile("transcript.txt").find(GetMessageText(kMsgSerialTextCreated, -79)));
  // A block taller than the room between the margins.
  screen.Write(kSerialTextFileName, "A\n");
  p.linesPerPlate = 10;
  p.text.height = 10;
  screen.UseScript("key Enter\n");
  BuildSerialPlates(p, 1, run);
  EXPECT_FALSE(run.generated);
  EXPECT_FALSE(std::filesystem::exists(screen.Dir() / "HS01.TMP"));
}

TEST(SerialGeneration, UndoBringsBackTheJobAndTheBorderLayer) {
  for (int16_t style : {0, 1, 2, 3}) {
    SCOPED_TRACE(style);
    TPlateScreen screen;
    screen.Write(kSerialTextFileName, "A\nB\nC\nD\n");
    // The job and the border layer as the user had them.
    TTextJobHead head;
    InitTextJobHead(head);
    TTextLine old{};
    MakeDefaultTextParams(old.params);
    old.params.text[0] = 3;
    std::memcpy(old.params.text + 1, "old", 3);
    head.lineCount = 1;
    const std::string job = std::string(reinterpret_cast<const char*>(&head), sizeof head) +
                            std::string(reinterpret_cast<const char*>(&old), sizeof old);
    screen.Write("HS01.TMP", job);
    const TVectorRecord drawn[2] = {{kRecContourStart, 1, 1, 0}, {kRecLinePoint, 9, 9, 0}};
    const std::string layer8(reinterpret_cast<const char*>(drawn), sizeof drawn);
    screen.Write("Layer8.TMP", layer8);
    CurrentLayer = 2;
    TPlateParams p = RoomPlates();
    p.linesPerPlate = 1;
    p.count = 4;
    p.borderStyle = style;
    p.borderLayer = 8;
    TSerialPlateRun run;
    BuildSerialPlates(p, 1, run);
    ASSERT_TRUE(run.generated);
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "D"}), Texts(screen.Lines()));
    const int perPlate[4] = {0, 5, 12, 8};
    if (style != 0) {
      EXPECT_EQ(size_t(4 * perPlate[style]), screen.Records("Layer8.TMP").size());
    }
    EXPECT_EQ(2, CurrentLayer);
    ASSERT_TRUE(StepUndoRedo(0));
    EXPECT_EQ(job, screen.ReadFile("HS01.TMP"));
    EXPECT_EQ(layer8, screen.ReadFile("Layer8.TMP"));
  }
}

// The undo slot cannot take the border layer and the job (no memory for its
// blocks): before anything is replaced the user is asked. No leaves the
// layer and the job as they were; Yes makes the plates; with nothing to
// lose (an empty border layer, no job) nothing is asked.
TEST(SerialGeneration, WithoutAnUndoStepTheUserIsAskedBeforeTheBorderLayerIsEmptied) {
  const struct {
    const char* name;
    int16_t style;
    bool held;  // the border layer and the job hold the user's work
    const char* answer;
    bool made;
    int16_t asked;  // 0: no question
  } cases[] = {
      // The slot's own failure is told first (a box), then the question.
      {"border, no", 1, true, "key Enter\nkey n\n", false, kMsgBorderLayerWithoutUndo},
      {"border, yes", 1, true, "key Enter\nkey y\n", true, kMsgBorderLayerWithoutUndo},
      {"no border, no", 0, true, "key Enter\nkey n\n", false, kMsgTextsWithoutUndo},
      {"border, nothing to lose", 1, false, "", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlateScreen screen;
    screen.Write(kSerialTextFileName, "A\nB\nC\nD\n");
    std::string job, layer8;
    if (c.held) {
      TTextJobHead head;
      InitTextJobHead(head);
      TTextLine old{};
      MakeDefaultTextParams(old.params);
      old.params.text[0] = 3;
      std::memcpy(old.params.text + 1, "old", 3);
      head.lineCount = 1;
      job = std::string(reinterpret_cast<const char*>(&head), sizeof head) +
            std::string(reinterpret_cast<const char*>(&old), sizeof old);
      screen.Write("HS01.TMP", job);
      std::vector<TVectorRecord> drawn = {{kRecContourStart, 1, 1, 0}};
      for (int i = 0; i < 6000; ++i) drawn.push_back({kRecLinePoint, float(i % 50), float(i % 70), 0});
      layer8.assign(reinterpret_cast<const char*>(drawn.data()), drawn.size() * sizeof(TVectorRecord));
      screen.Write("Layer8.TMP", layer8);
    }
    TPlateParams p = RoomPlates();
    p.linesPerPlate = 1;
    p.count = 4;
    p.borderStyle = c.style;
    p.borderLayer = 8;
    screen.UseScript(c.answer);
    const auto kept = AllocUndoBlockMemory;
    AllocUndoBlockMemory = [](uint32_t) -> uint8_t* { return nullptr; };
    TSerialPlateRun run;
    BuildSerialPlates(p, 1, run);
    AllocUndoBlockMemory = kept;
    EXPECT_EQ(run.generated, c.made);
    const std::string transcript = screen.ReadFile("transcript.txt");
    const bool asked = transcript.find(GetMessageText(kMsgPlatesAnyway, -39)) != std::string::npos;
    EXPECT_EQ(asked, c.asked != 0) << transcript;
    if (c.asked != 0) {
      const std::string what = GetMessageText(c.asked, -39);  // after "Kein Rückgängig: "
      EXPECT_NE(transcript.find(what.substr(what.find(':') + 2)), std::string::npos) << transcript;
    }
    if (!c.made) {
      EXPECT_TRUE(screen.ReadFile("Layer8.TMP") == layer8) << "the user's drawing on the border layer is gone";
      EXPECT_TRUE(screen.ReadFile("HS01.TMP") == job) << "the user's text lines are gone";
    } else if (c.style != 0) {
      EXPECT_EQ(size_t(4 * 5), screen.Records("Layer8.TMP").size());
    }
  }
}

// A border layer above the highest layer (the drawing has fewer layers
// since it was set) takes the borders on the highest, and the generation
// says so once, with that layer's number; a border layer within the layers,
// or no border, is not spoken of.
TEST(SerialGeneration, ABorderLayerAboveTheHighestIsToldWhereTheBordersGo) {
  const struct {
    const char* name;
    int16_t style, layer;
    bool told;
  } cases[] = {
      {"frame on layer 30 of 0..10", 1, 30, true},
      {"corner points on layer 199 of 0..10", 3, 199, true},
      {"frame on the highest layer", 1, 10, false},
      {"no border, layer 30", 0, 30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPlateScreen screen;
    screen.Write(kSerialTextFileName, "A\nB\nC\nD\n");
    TPlateParams p = RoomPlates();
    p.linesPerPlate = 1;
    p.count = 4;
    p.borderStyle = c.style;
    p.borderLayer = c.layer;
    screen.UseScript(c.told ? "key Enter\n" : "");
    TSerialPlateRun run;
    BuildSerialPlates(p, 1, run);
    ASSERT_TRUE(run.generated);
    const std::string transcript = screen.ReadFile("transcript.txt");
    const std::string said = GetMessageText(kMsgBorderLayerMoved, -39) + " 10";
    const size_t at = transcript.find(said);
    EXPECT_EQ(at != std::string::npos, c.told) << transcript;
    if (at != std::string::npos) {
      EXPECT_EQ(transcript.find(said, at + 1), std::string::npos) << "said once";
    }
    if (c.style != 0) {
      EXPECT_EQ(10, p.borderLayer);
      EXPECT_EQ(size_t(4 * (c.style == 1 ? 5 : 8)), screen.Records("Layer10.TMP").size());
    }
  }
}

TEST(SerialGeneration, BordersGoToTheGridPositions) {
  TPlateScreen screen;
  screen.Write(kSerialTextFileName, "x\n");
  TPlateParams p = RoomPlates();
  p.linesPerPlate = 1;
  p.count = 16;
  p.borderStyle = 1;
  p.borderLayer = 8;
  TSerialPlateRun run;
  BuildSerialPlates(p, 2, run);
  EXPECT_EQ(16, run.plates);
  const std::vector<TVectorRecord> records = screen.Records("Layer8.TMP");
  ASSERT_EQ(80u, records.size());
  for (int plate = 0; plate < 16; ++plate) {
    const TPlateRect r = GetPlateRect(p, LayoutArea, plate / 4, plate % 4);
    EXPECT_FLOAT_EQ(float(r.x1), records[size_t(plate) * 5].x) << plate;
    EXPECT_FLOAT_EQ(float(r.y1), records[size_t(plate) * 5].y) << plate;
    EXPECT_FLOAT_EQ(float(r.x2), records[size_t(plate) * 5 + 2].x) << plate;
    EXPECT_FLOAT_EQ(float(r.y2), records[size_t(plate) * 5 + 2].y) << plate;
  }
  EXPECT_EQ(80, LayerRecordCounts[8]);
}

TEST(SerialGeneration, TooWideLinesShrinkTheFactorOnRequest) {
  TPlateScreen screen;
  // Two of three lines wider than the 36 mm between the side margins.
  screen.Write(kSerialTextFileName, "WWWWWWWWWWWW\nii\nWWWWWWWWWWWWWWW\n");
  TPlateParams p = RoomPlates();
  p.linesPerPlate = 3;
  p.count = 1;
  p.text.height = 4;
  p.text.widthFactor = 1;
  TSerialPlateRun run;
  BuildSerialPlates(p, 1, run);
  ASSERT_EQ(2, run.tooWide);
  ASSERT_GT(run.ratio, 1.0);
  // The retry question: button 1 divides the factor by the largest ratio,
  // and the next run has no line too wide.
  std::string text = std::to_string(run.tooWide) + " " + GetMessageText(8458, -79);
  for (int16_t n = 3145; n <= 3148; ++n) text += "\r\n" + GetMessageText(n, -79);
  std::string lines[6];
  const int count = SplitMessageLines(text, lines);
  const std::string captions[3] = {GetMessageText(8460, -30), GetMessageText(2830, -30), GetMessageText(3150, -30)};
  const std::string pictures[3] = {"", "", ""};
  TPictureQuestionLayout layout;
  LayOutPictureQuestion(GetMessageText(8459, -39), lines, count, captions, pictures, layout);
  const TBox& b = layout.boxes[1];
  screen.UseScript("click " + std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n");
  TPlateParams q = p;
  q.text.widthFactor = 1;
  EXPECT_TRUE(GenerateSerialPlates(q, 1));
  EXPECT_NEAR(1.0 / run.ratio, q.text.widthFactor, 1e-6);
  TSerialPlateRun again;
  BuildSerialPlates(q, 1, again);
  EXPECT_EQ(0, again.tooWide);
  // Stored after every run.
  TPlateParams stored;
  ReadPlateParams(stored);
  EXPECT_FLOAT_EQ(q.text.widthFactor, stored.text.widthFactor);
}

TEST(SerialGeneration, HostileBlockIsBroughtIntoLimits) {
  TPlateScreen screen;
  screen.Write(kSerialTextFileName, "A\nB\n");
  TPlateParams p;
  std::memset(&p, 0xFF, sizeof p);
  p.width = std::nanf("");
  p.gapX = -1e30f;
  p.height = 1e30f;
  TSerialPlateRun run;
  BuildSerialPlates(p, 1, run);  // must end, whatever it makes
  EXPECT_LE(run.plates, int32_t(kPlateMaxCount));
  EXPECT_GE(p.width, 0.1f);
  EXPECT_LE(p.height, 1000.0f);
  EXPECT_GE(p.linesPerPlate, 1);
  EXPECT_LE(p.linesPerPlate, kPlateMaxLines);
}

TEST(PlateDefaults, BlockThirtyThreeFollowsTheLayout) {
  TPlateParams p;
  SetPlateParamsDefaults(p, Area(0, 0, 200, 100));
  EXPECT_FLOAT_EQ(50, p.width);
  EXPECT_FLOAT_EQ(20, p.height);
  EXPECT_FLOAT_EQ(10, p.marginLeft);
  EXPECT_FLOAT_EQ(11, p.marginBottom);
  EXPECT_FLOAT_EQ(10, p.marginRight);
  EXPECT_FLOAT_EQ(9, p.marginTop);
  EXPECT_EQ(20, p.count);
  EXPECT_EQ(3, p.linesPerPlate);
  EXPECT_EQ(kAlignCentreMiddle, p.text.alignment);
  EXPECT_FLOAT_EQ(100, p.text.y);
  EXPECT_EQ(179, p.numberMarker);
  EXPECT_EQ('~', p.placeholder);
  EXPECT_EQ(0, std::memcmp(p.text.fontName, "\x0cG1500010.HZE", 13));
}

}  // namespace serial_plates_test
