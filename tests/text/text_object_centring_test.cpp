// Centring marked text lines on a picked contour and converting them into
// layer contours, on a real "HS01.TMP" in a headless window: the glyph
// extent of two lines centred on a circle, a single picked line centred
// one-sided by the 1.5 ratio with its alignment, the strokes of the
// converted lines in the target layer at the lines' placements, the
// question before a conversion that doubles contours, and the layer code's
// round trip between own layers and a target layer.
#include "text/text_object_centring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/align_to_contour.h"
#include "frame/data_slots.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "support/text_job_lines.h"
#include "support/text_lines.h"
#include "tests/cad/geometry_test_support.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"
#include "text/font_file.h"
#include "text/text_conversion.h"
#include "text/text_placement.h"
#include "text/text_place_at_object.h"
#include "ui/popup_list.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

namespace text_object_centring_test {

namespace {

using geomtest::ReadRaw;
using geomtest::Rec;
using geomtest::WriteRaw;

constexpr double kPi = 3.14159265358979323846;
// The circle of layer 0: centre (100, 60), radius 20.
constexpr double kCircleX = 100, kCircleY = 60, kCircleR = 20;

TTextParams Line(const std::string& text, float x, float y, uint16_t layer = 1) {
  TTextParams p = torvtest::DefaultTextLine(text);
  p.x = x;
  p.y = y;
  p.height = 8;
  p.alignment = kAlignLeftBottom;
  p.layer = layer;
  return p;
}

// World (0, 0) at the lower left of the graphic area, 2 pixels per mm; the
// circle in layer 0 (current), the shipped font, undo slots.
class TCentringScreen : public uitest::TScreen {
 public:
  TCentringScreen() {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE", Dir() / "G1500010.HZE", ec);
    InitDataFileSlots();
    LoadParamFile();
    // The fonts of this folder, as at the program's start: a font an earlier
    // test held under the same name is not this folder's.
    FreeLoadedFont();
    InitFontCache();
    uitest::UseTwoPixelWorldView();
    // The picks measure their reach in pixels of the view, as under the program.
    savedScale_ = ModelViewDoor.viewScale;
    ModelViewDoor.viewScale = [] { return ViewScaleX; };
    GridSnapOn = 0;
    SnapRadius = 0;
    HighestLayer = 6;
    CurrentLayer = 0;
    for (int n = 0; n <= HighestLayer; ++n) LayerVisible[n] = 1;
    std::vector<TVectorRecord> circle;
    for (int k = 0; k <= 72; ++k) {
      const double a = k * 5 * kPi / 180;
      circle.push_back(Rec(k == 0 ? kRecContourStart : kRecLinePoint, float(kCircleX + kCircleR * std::cos(a)),
                           float(kCircleY + kCircleR * std::sin(a))));
    }
    WriteRaw(BuildLayerBareName(0), circle);
    if (UndoSlots != nullptr) ReleaseUndoSlots();
    InitUndoSlots();
    StoreHoldsData = 0;
    InitTextJobHead(head_);
  }
  ~TCentringScreen() {
    ModelViewDoor.viewScale = savedScale_;
    ReleaseUndoSlots();
    CloseOpenDataFileSlots();
    OpenParamImage(0);
    StoreHoldsData = 0;
    HighestLayer = 0;
  }
  static std::string At(double x, double y) {
    return std::to_string(DrawingArea.x1 + int(x * 2 + 0.5)) + " " + std::to_string(DrawingArea.y2 - int(y * 2 + 0.5));
  }
  void WriteJob(const std::vector<TTextParams>& lines) {
    std::ofstream(Dir() / "HS01.TMP", std::ios::binary) << torvtest::TextJobBytes(head_, lines);
    ReloadTextJobHead();
  }
  std::vector<TTextLine> JobLines() const { return torvtest::TextJobLines(ReadFile("HS01.TMP")); }
  // The strokes of a line as the conversion writes them at its placement.
  std::vector<TVectorRecord> Strokes(TTextParams p) {
    TTextPlacement placement;
    ClearTextPlacement(placement);
    ComputeTextPlacement(head_, p, placement, 13, 3, false);
    std::filesystem::remove(Dir() / "OUT.TMP");
    int slot = 0;
    OpenDataFileSlot("OUT.TMP", 2, slot, 2);
    EXPECT_NE(slot, 0);
    ConvertTextLineToVectors(head_, p, placement, uint16_t(slot));
    CloseDataFileSlot(slot);
    return ReadRaw("OUT.TMP");
  }
  TTextJobHead head_{};
  float (*savedScale_)() = nullptr;
};

// A click on entry k of the conversion popup opened at the mouse (x, y).
std::string ConversionEntry(const TTextToLayerChoice& choice, int mouseX, int mouseY, int k) {
  MouseX = int16_t(mouseX);
  MouseY = int16_t(mouseY);
  TPopupList list;
  std::string info[kPopupHelpLines];
  FillTextToLayerList(list, choice, info);
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  // The information lines stand left of the entries; the mouse rests on the
  // entry before the click.
  const std::string at = std::to_string(l.right - 40) + " " + std::to_string(l.top + 28 + (k - 1) * 21 + 10);
  return "move " + at + "\nclick " + at + " left\n";
}

// A click on entry k of the axes popup ("X + Y", "X", "Y").
std::string AxesEntry(int k) {
  TPopupList list;
  FillAlignAxesList(list);
  const TPopupLayout l = LayOutPopupList(list, 21, 2);
  return "click " + std::to_string(l.left + 40) + " " + std::to_string(l.top + 28 + (k - 1) * 21 + 10) + " left\n";
}

// A script of its own after an earlier one in the same window: the close
// that ended the earlier one is taken first.
void NextScript(uitest::TScreen& screen, const std::string& script) {
  for (int i = 0; i < 8; ++i) PumpWindowMessages();
  ClearKeyBuffer();
  MouseButtonState = 0;
  MouseKeyFlags = 0;
  uitest::NewScript(screen, script);
}

// --- centring ----------------------------------------------------------------------------------

TEST(CentringAxes, OneSidedFromTheRatioOneAndAHalf) {
  const struct {
    double dx, dy;
    TCentringAxes axes;
  } cases[] = {
      {30, 2, kCentreYOnly},  {-3, 2, kCentreYOnly},  {3, -2, kCentreYOnly}, {2, 3, kCentreXOnly},
      {0.1, -40, kCentreXOnly}, {2.9, 2, kCentreNone}, {2, 2.9, kCentreNone}, {0, 0, kCentreYOnly},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseSingleLineAxes(c.dx, c.dy), c.axes) << c.dx << " " << c.dy;
}

// Two marked lines, centred on the circle in both directions: the middle of
// their glyph extent lands on the circle's centre; they keep their
// alignment and move together.
TEST(TextObjectCentring, TwoMarkedLinesCentreTheirGlyphExtent) {
  TCentringScreen screen;
  screen.WriteJob({Line("Oben", 20, 120), Line("Unten", 25, 105), Line("Fern", 150, 10)});
  std::vector<int16_t> marked = {2, 1};
  double tx = 0, ty = 0;
  ASSERT_TRUE(ComputeMarkedTextCentre(marked, tx, ty));
  // The circle's top point picked, then "X + Y" of the axes popup.
  uitest::NewScript(screen, "click " + TCentringScreen::At(kCircleX, kCircleY + kCircleR) + " left\n" + AxesEntry(1));
  const std::vector<TTextLine> before = screen.JobLines();
  ASSERT_TRUE(CentreMarkedTextOnObject(marked));
  double cx = 0, cy = 0;
  ASSERT_TRUE(ComputeMarkedTextCentre(marked, cx, cy));
  EXPECT_NEAR(cx, kCircleX, 1e-3);
  EXPECT_NEAR(cy, kCircleY, 1e-3);
  const std::vector<TTextLine> after = screen.JobLines();
  ASSERT_EQ(after.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(after[size_t(i)].params.x - before[size_t(i)].params.x, kCircleX - tx, 1e-3);
    EXPECT_NEAR(after[size_t(i)].params.y - before[size_t(i)].params.y, kCircleY - ty, 1e-3);
    EXPECT_EQ(int(after[size_t(i)].params.alignment), int(kAlignLeftBottom));
  }
  EXPECT_EQ(std::memcmp(&after[2], &before[2], sizeof(TTextLine)), 0) << "an unmarked line stays";
  EXPECT_EQ(marked, (std::vector<int16_t>{2, 1})) << "the marking stays";
  EXPECT_EQ(ReadRaw(BuildLayerBareName(0)).size(), 73u) << "the circle stays in its layer";
  EXPECT_EQ(StoreHoldsData, 0);
}

// With nothing marked a line is picked near its point and centred alone:
// right of the circle only vertically (its y on the centre, middle
// alignment), above it only horizontally (its x on the centre, centred);
// it is unmarked again afterwards.
TEST(TextObjectCentring, ASinglePickedLineIsCentredOneSided) {
  const struct {
    const char* what;
    float x, y;
    float wantX, wantY;
    uint8_t alignment;
  } cases[] = {
      {"right of the circle", 160, 66, 160, float(kCircleY), kAlignLeftMiddle},
      {"above the circle", 90, 110, float(kCircleX), 110, kAlignCentreBottom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCentringScreen screen;
    screen.WriteJob({Line("Seite", c.x, c.y)});
    std::vector<int16_t> marked;
    uitest::NewScript(screen, "click " + TCentringScreen::At(c.x + 3, c.y + 2) + " left\nclick " +
                                  TCentringScreen::At(kCircleX - kCircleR, kCircleY) + " left\n");
    ASSERT_TRUE(CentreMarkedTextOnObject(marked));
    const std::vector<TTextLine> lines = screen.JobLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0].params.x, c.wantX);
    EXPECT_FLOAT_EQ(lines[0].params.y, c.wantY);
    EXPECT_EQ(int(lines[0].params.alignment), int(c.alignment));
    EXPECT_TRUE(marked.empty());
  }
}

TEST(TextObjectCentring, NoLineNearTheClickOrNoObjectMovesNothing) {
  TCentringScreen screen;
  screen.WriteJob({Line("Seite", 160, 66)});
  const std::string job = screen.ReadFile("HS01.TMP");
  std::vector<int16_t> marked;
  uitest::NewScript(screen, "click " + TCentringScreen::At(100, 150) + " left\n");
  EXPECT_FALSE(CentreMarkedTextOnObject(marked));
  // The line picked, but a click beside every contour: message 1854.
  NextScript(screen, "click " + TCentringScreen::At(162, 67) + " left\nclick " +
                                TCentringScreen::At(30, 130) + " left\nkey Enter\n");
  EXPECT_FALSE(CentreMarkedTextOnObject(marked));
  EXPECT_TRUE(marked.empty());
  EXPECT_EQ(screen.ReadFile("HS01.TMP"), job);
  EXPECT_NE(screen.ReadFile("transcript.txt").find(uitest::TranscriptMessage(1854)), std::string::npos)
      << screen.ReadFile("transcript.txt");
}

// A selection the store held is parked while the object is picked, and
// comes back whole.
TEST(TextObjectCentring, TheStoreKeepsItsSelectionThroughThePick) {
  TCentringScreen screen;
  screen.WriteJob({Line("Seite", 160, 66)});
  const std::vector<TVectorRecord> selection = {Rec(kRecContourStart, 5, 5), Rec(kRecLinePoint, 15, 5)};
  WriteRaw(kVectorStoreName, selection);
  StoreHoldsData = 1;
  TExtentsPair extent{};
  uitest::NewScript(screen, "click " + TCentringScreen::At(kCircleX + kCircleR, kCircleY) + " left\n");
  ASSERT_TRUE(PickObjectExtent(extent, true));
  EXPECT_NEAR(extent.minCorner.x, kCircleX - kCircleR, 1e-4);
  EXPECT_NEAR(extent.maxCorner.y, kCircleY + kCircleR, 1e-4);
  EXPECT_EQ(StoreHoldsData, 1);
  const std::vector<TVectorRecord> back = ReadRaw(kVectorStoreName);
  ASSERT_EQ(back.size(), selection.size());
  EXPECT_EQ(std::memcmp(back.data(), selection.data(), sizeof(TVectorRecord) * back.size()), 0);
}

// --- placing a line at an object ------------------------------------------------------------

// The six guides round the circle's extent (80, 40)-(120, 80) at distance
// 5, and the alignment each guide crossing gives: right-aligned on the left
// guide, centred on the middle one, left-aligned elsewhere; standing on the
// top guide (and off every horizontal one), middle on the middle, hanging
// from the bottom one. Within 0.001 mm is on a guide.
TEST(TextAtObjectGuides, SixGuidesAndTheAlignmentOfEachCrossing) {
  TExtentsPair circle{};
  circle.minCorner = {kRecLinePoint, 80, 40};
  circle.maxCorner = {kRecLinePoint, 120, 80};
  const TObjectGuides g = MakeObjectGuides(circle, 5);
  EXPECT_FLOAT_EQ(g.vertical[0], 75);
  EXPECT_FLOAT_EQ(g.vertical[1], 100);
  EXPECT_FLOAT_EQ(g.vertical[2], 125);
  EXPECT_FLOAT_EQ(g.horizontal[0], 85);
  EXPECT_FLOAT_EQ(g.horizontal[1], 60);
  EXPECT_FLOAT_EQ(g.horizontal[2], 35);
  const struct {
    double x, y;
    int code;
  } cases[] = {
      {75, 85, 82},  {100, 85, 90},  {125, 85, 76},  {75, 60, 146}, {100, 60, 154},
      {125, 60, 140}, {75, 35, 210}, {100, 35, 218}, {125, 35, 204}, {10, 10, 76},
      {75.0009, 60.0009, 146},  // within the tolerance
      {75.002, 60.002, 76},     // beyond it
  };
  for (const auto& c : cases) EXPECT_EQ(AlignmentAtGuides(g, c.x, c.y), c.code) << c.x << " " << c.y;
}

// The guides go into the first free slots of block 1's lists, guides shown
// and caught; a list without a free slot among its first 50 refuses.
TEST(TextAtObjectGuides, TheGuidesTakeFreeSlotsAndAFullListRefuses) {
  TGuideLineBlock block;
  ClearGuideLines(block);
  block.xLines[0] = 33;
  const TObjectGuides g{{1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(StoreObjectGuides(block, g));
  EXPECT_EQ(block.shown, 1);
  EXPECT_EQ(block.catching, 1);
  EXPECT_FLOAT_EQ(block.xLines[0], 33);
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(block.xLines[k + 1], g.vertical[k]);
    EXPECT_FLOAT_EQ(block.yLines[k], g.horizontal[k]);
  }
  for (int filled : {50, 48}) {
    ClearGuideLines(block);
    for (int k = 0; k < filled; ++k) block.xLines[k] = float(k);
    EXPECT_EQ(StoreObjectGuides(block, g), filled < 48) << filled;
  }
}

// The whole command on the edited line: distance 5 in the spin popup, the
// circle picked, the point typed. A straight line moves there and takes the
// crossing's alignment, a line on a circle keeps its own; the distance is
// kept in the job head and block 1 is as before. With 50 vertical guides
// already in block 1 the command says 1137, the line stays and block 1 too.
TEST(TextAtObjectGuides, ThePlacedLineTakesThePointAndItsAlignment) {
  const struct {
    const char* what;
    float radius;
    int fullList;  // vertical guides already in block 1
    const char* point;
    bool moved;
    float x, y;
    uint8_t alignment;
  } cases[] = {
      {"left of it, standing on the top guide", 0, 0, "75 85", true, 75, 85, 82},
      {"centred on it", 0, 0, "100 60", true, 100, 60, 154},
      {"below it", 0, 0, "125 35", true, 125, 35, 204},
      {"on a circle", 30, 0, "75 85", true, 75, 85, kAlignLeftBottom},
      {"50 guides already", 0, 50, "75 85", false, 160, 66, kAlignLeftBottom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TCentringScreen screen;
    TGuideLineBlock before;
    ClearGuideLines(before);
    for (int k = 0; k < c.fullList; ++k) before.xLines[k] = float(200 + k);
    WriteGuideLineBlock(before);
    screen.WriteJob({Line("Seite", 160, 66)});
    TTextParams p = Line("Seite", 160, 66);
    p.radius = c.radius;
    // The refusal's box takes the Enter the point would have taken.
    const std::string point = c.fullList > 0 ? "key Enter\n" : "text " + std::string(c.point) + "\nkey Enter\n";
    uitest::NewScript(screen, "text 5\nkey Enter\nclick " + TCentringScreen::At(kCircleX + kCircleR, kCircleY) +
                                  " left\n" + point);
    EXPECT_EQ(PlaceTextAtObjectGuides(p), c.moved);
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_EQ(p.alignment, c.alignment);
    TGuideLineBlock after;
    ReadGuideLineBlock(after);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0) << "block 1 as before";
    const std::string transcript = screen.ReadFile("transcript.txt");
    EXPECT_EQ(transcript.find(uitest::TranscriptMessage(1137)) != std::string::npos, c.fullList > 0) << transcript;
    if (c.moved) {
      ReloadTextJobHead();
      EXPECT_FLOAT_EQ(TextJobHead.objectDistance, 5);
    }
  }
}

// --- conversion into layers ------------------------------------------------------------------

TEST(TextToLayerChoice, OwnLayersThenATargetLayerRestoresTheTarget) {
  TTextToLayerChoice c;
  c.layerCode = 5;
  ChooseOwnLayers(c);
  EXPECT_LT(c.layerCode, 0);
  EXPECT_EQ(TargetLayerOfChoice(c), 5);
  ChooseOwnLayers(c);
  EXPECT_EQ(TargetLayerOfChoice(c), 5) << "twice is once";
  ChooseTargetLayer(c);
  EXPECT_EQ(c.layerCode, 5);
  ChooseTargetLayer(c);
  EXPECT_EQ(c.layerCode, 5);
  c.layerCode = 0;
  ChooseOwnLayers(c);
  ChooseTargetLayer(c);
  EXPECT_EQ(c.layerCode, 0) << "layer 0 comes back as well";
}

// Lines 1 and 2 into target layer 5, deleted: their strokes are in
// "Layer5.TMP" at the lines' placements; line 3 stays; the emptied records
// go with the compaction, which leaves a count of 1.
TEST(TextObjectConversion, MarkedLinesIntoTheTargetLayerDeleted) {
  TCentringScreen screen;
  const std::vector<TTextParams> lines = {Line("Eins", 10, 10, 1), Line("Zwei", 10, 30, 2), Line("Drei", 10, 50, 1)};
  screen.WriteJob(lines);
  std::vector<int16_t> marked = {1, 2};
  TextToLayerChoice = TTextToLayerChoice{};
  TextToLayerChoice.layerCode = 5;
  // "LOESCHEN", then OK (the popup opens again at the click).
  MouseX = 300;
  MouseY = 300;
  const std::string first = ConversionEntry(TextToLayerChoice, 300, 300, 2);
  const size_t at = first.find("click ") + 6;
  const int clickX = std::stoi(first.substr(at)), clickY = std::stoi(first.substr(first.find(' ', at)));
  TTextToLayerChoice deleting = TextToLayerChoice;
  deleting.deleteLines = 1;
  const std::string ok = ConversionEntry(deleting, clickX, clickY, 5);
  MouseX = 300;
  MouseY = 300;
  uitest::NewScript(screen, "move 300 300\n" + first + ok);
  ASSERT_TRUE(ConvertMarkedTextLinesToLayer(marked));
  EXPECT_TRUE(marked.empty());

  std::vector<TVectorRecord> expected = screen.Strokes(lines[0]);
  const std::vector<TVectorRecord> second = screen.Strokes(lines[1]);
  expected.insert(expected.end(), second.begin(), second.end());
  const std::vector<TVectorRecord> layer5 = ReadRaw("Layer5.TMP");
  ASSERT_EQ(layer5.size(), expected.size());
  ASSERT_GT(layer5.size(), 20u);
  for (size_t i = 0; i < layer5.size(); ++i) {
    EXPECT_EQ(layer5[i].type, expected[i].type) << i;
    EXPECT_NEAR(layer5[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(layer5[i].y, expected[i].y, 1e-4) << i;
  }
  EXPECT_EQ(LayerRecordCounts[5], int32_t(layer5.size()));
  EXPECT_TRUE(ReadRaw("Layer1.TMP").empty()) << "nothing into the lines' own layers";

  std::vector<TTextLine> job = screen.JobLines();
  ASSERT_EQ(job.size(), 3u);
  EXPECT_EQ(job[0].params.text[0], 0);
  EXPECT_EQ(job[1].params.text[0], 0);
  EXPECT_EQ(torvtest::ReadHostFile(screen.Dir() / "HS01.TMP").size(), size_t(kTextJobHeadBytes + 3 * kTextLineBytes));
  CompactTextJobFile();
  job = screen.JobLines();
  ASSERT_EQ(job.size(), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(job[0].params.text + 1), job[0].params.text[0]), "Drei");
  ReloadTextJobHead();
  EXPECT_EQ(TextJobHead.lineCount, 1);
}

// Keeping the lines and converting into their own layers doubles every
// line: the question comes; No goes back to the popup, whose cancel
// converts nothing. Into a target layer no marked line lies on, no question.
TEST(TextObjectConversion, KeptLinesAskBeforeDoublingContours) {
  TCentringScreen screen;
  screen.WriteJob({Line("Eins", 10, 10, 1), Line("Zwei", 10, 30, 2)});
  const std::string job = screen.ReadFile("HS01.TMP");
  std::vector<int16_t> marked = {1, 2};
  TextToLayerChoice = TTextToLayerChoice{};
  TextToLayerChoice.layerCode = 3;
  ChooseOwnLayers(TextToLayerChoice);
  const std::string ok = ConversionEntry(TextToLayerChoice, 300, 300, 5);
  const size_t at = ok.find("click ") + 6;
  const int x = std::stoi(ok.substr(at)), y = std::stoi(ok.substr(ok.find(' ', at)));
  uitest::NewScript(screen, "move 300 300\n" + ok + "key n\nmove " + std::to_string(x) + " " + std::to_string(y) +
                                "\nkey Esc\n");
  MouseX = 300;
  MouseY = 300;
  EXPECT_FALSE(ConvertMarkedTextLinesToLayer(marked));
  const std::string transcript = screen.ReadFile("transcript.txt");
  EXPECT_NE(transcript.find(uitest::TranscriptMessage(2306)), std::string::npos) << transcript;
  EXPECT_EQ(screen.ReadFile("HS01.TMP"), job);
  EXPECT_TRUE(ReadRaw("Layer1.TMP").empty());
  EXPECT_EQ(marked.size(), 2u);

  // Into target layer 3 (no marked line lies there): converted at once.
  ChooseTargetLayer(TextToLayerChoice);
  const std::string direct = ConversionEntry(TextToLayerChoice, 300, 300, 5);
  NextScript(screen, "move 300 300\n" + direct);
  MouseX = 300;
  MouseY = 300;
  EXPECT_TRUE(ConvertMarkedTextLinesToLayer(marked));
  EXPECT_GT(ReadRaw("Layer3.TMP").size(), 20u);
  EXPECT_EQ(screen.ReadFile("HS01.TMP").size(), job.size());
  EXPECT_EQ(screen.JobLines()[0].params.text[0], 4) << "the lines are kept";
  size_t questions = 0;
  const std::string after = screen.ReadFile("transcript.txt");
  for (size_t at = after.find(uitest::TranscriptMessage(2306)); at != std::string::npos;
       at = after.find(uitest::TranscriptMessage(2306), at + 1))
    ++questions;
  EXPECT_EQ(questions, 1u);
}

// A marked line that cannot be converted (a height no line may have) is
// not emptied when the converted lines are deleted: nothing is lost.
TEST(TextObjectConversion, ALineThatCannotBeConvertedIsNotDeleted) {
  TCentringScreen screen;
  TTextParams broken = Line("Kaputt", 10, 30, 2);
  broken.height = std::nanf("");
  screen.WriteJob({Line("Eins", 10, 10, 1), broken});
  const std::vector<TTextLine> before = screen.JobLines();
  TTextToLayerChoice choice;
  choice.deleteLines = 1;
  choice.layerCode = 5;
  EXPECT_EQ(ConvertTextLinesToLayers({2, 1}, choice), 1);
  const std::vector<TTextLine> after = screen.JobLines();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].params.text[0], 0);
  EXPECT_EQ(std::memcmp(&after[1], &before[1], sizeof(TTextLine)), 0);
  EXPECT_EQ(ReadRaw("Layer5.TMP").size(), screen.Strokes(Line("Eins", 10, 10, 1)).size());
}

TEST(TextObjectConversion, NoMarkedLineIsRefused) {
  TCentringScreen screen;
  screen.WriteJob({Line("Eins", 10, 10)});
  std::vector<int16_t> marked;
  uitest::NewScript(screen, "key Enter\n");
  EXPECT_FALSE(ConvertMarkedTextLinesToLayer(marked));
  EXPECT_NE(screen.ReadFile("transcript.txt").find(uitest::TranscriptMessage(1249)), std::string::npos);
}

}  // namespace

}  // namespace text_object_centring_test
