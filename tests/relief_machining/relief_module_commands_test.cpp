// The relief display dialog, the entry info box and its contour counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "model/vector_store.h"
#include "relief/core/relief_pictures.h"
#include "relief/machining/relief_module_commands.h"
#include "relief_machining_support.h"
#include "support/arc_sampler_settings.h"
#include "ui/popup_list.h"

namespace relief_module_commands_test {

namespace {

using reliefmachiningtest::RecordBytes;
using reliefmachiningtest::ReliefScreenTest;

std::string Msg(int16_t n) { return GetMessageText(n, -39); }

// The dialog's popup at the mouse, 32 pixels higher: the click on an entry
// as the dialog lays it out, and the mouse position it leaves for the next
// round.
struct TDialogClicks {
  int x, y;  // mouse position before the popup opens
  std::string Entry(int entry, int contrast) {
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(x);
    list.y = int16_t(y - 32);
    list.title = Msg(2915);
    const std::string captions[7] = {Msg(2916), Msg(2918) + " = " + std::to_string(contrast), Msg(1037), Msg(2360),
                                     Msg(1919), Msg(1087), Msg(787)};
    const char* names[7] = {"Relief", "RelDZGraf", "RenderLicht", "Abbruch", "Abbruch", "PaletteAusw", "OK"};
    for (int i = 0; i < 7; ++i) {
      list.captions[i] = captions[i];
      list.names[i] = names[i];
    }
    const TPopupLayout l = LayOutPopupList(list, 21, 2);
    x = l.right - 12;
    y = l.top + 4 + 24 + (entry - 1) * 21 + 10;
    return "wait 20\nclick " + std::to_string(x) + " " + std::to_string(y) + "\nwait 20\n";
  }
};

class ReliefDisplayDialogTest : public ReliefScreenTest {
 protected:
  void SetBlock58(uint8_t painter, uint8_t contrast) {
    uint8_t block[kReliefDisplayBlockSize] = {};
    block[kReliefPainterByte] = painter;
    block[kReliefContrastByte] = contrast;
    PutParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  }
  std::vector<uint8_t> Block58() const {
    std::vector<uint8_t> block(kReliefDisplayBlockSize);
    GetParamBlock(kReliefDisplayBlock, block.data(), kReliefDisplayBlockSize);
    return block;
  }
  std::string Journal() const { return screen_->ReadFile("MENUREC.TXT"); }
};

TEST_F(ReliefDisplayDialogTest, ContrastSpinLeftWithEscChangesNothing) {
  SetBlock58(1, 3);
  MouseX = 400;
  MouseY = 300;
  TDialogClicks at{400, 300};
  std::string script = at.Entry(2, 3) + "key Esc\nwait 20\n";  // the spin popup, left with Esc
  script += "key Esc\nwait 20\n";                                  // the dialog shown again: cancel
  Answer(script);
  CommandWord = 1115;
  EXPECT_FALSE(RunReliefDisplayDialog());
  EXPECT_EQ(Block58(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 1, 3}));
  EXPECT_EQ(Journal().find("Kontrast"), std::string::npos) << Journal();
}

TEST_F(ReliefDisplayDialogTest, EachLineWritesBlock58OrItsSwitchAndAJournalLine) {
  SetBlock58(2, 4);
  ReliefOverlay2Flag = 0;
  MouseX = 400;
  MouseY = 300;
  TDialogClicks at{400, 300};
  std::string script = at.Entry(3, 4);  // rendered picture
  script += at.Entry(5, 4);             // the parked selection switched on
  script += at.Entry(1, 4);             // grey picture
  script += at.Entry(7, 4);             // OK: leave
  Answer(script);
  CommandWord = 1115;
  EXPECT_TRUE(RunReliefDisplayDialog());
  EXPECT_EQ(Block58()[kReliefPainterByte], 1);
  EXPECT_EQ(Block58()[kReliefContrastByte], 4);
  EXPECT_EQ(ReliefOverlay2Flag, 1);
  const std::string journal = Journal();
  const size_t rendered = journal.find("#1115 : "), grey = journal.find(" Standard Graubild");
  EXPECT_NE(rendered, std::string::npos) << journal;
  EXPECT_NE(journal.find(" Rendern\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find(" Zwischenablage\r\n"), std::string::npos) << journal;
  EXPECT_LT(journal.find(" Rendern"), grey) << "in the order chosen";
  ReliefOverlay2Flag = 0;
}

TEST_F(ReliefDisplayDialogTest, OkAloneLeavesWithoutAChange) {
  SetBlock58(3, 2);
  MouseX = 400;
  MouseY = 300;
  TDialogClicks at{400, 300};
  Answer(at.Entry(7, 2));
  EXPECT_FALSE(RunReliefDisplayDialog());
  EXPECT_EQ(Block58()[kReliefPainterByte], 3);
}

TEST_F(ReliefScreenTest, ContoursOfTheParkedSelectionAreCountedOpenAndClosed) {
  const std::vector<TVectorRecord> records = {
      {11, 0, 0, 0},   {10, 10, 0, 0}, {10, 10, 10, 0}, {10, 0.0005f, 0, 0},  // closed within 0.001
      {11, 20, 20, 0}, {10, 30, 20, 0},                                       // open
      {11, 50, 50, 0},                                                        // a start without points
      {11, 5, 5, 0},   {12, 6, 5, 1},  {151, 0, 0, 0},  {12, 5, 5, 2},        // closed, 3D points
  };
  Put(kScratchStoreName, RecordBytes(records));
  const TContourCounts counts = CountFileContours(kScratchStoreName);
  EXPECT_EQ(counts.open, 1);
  EXPECT_EQ(counts.closed, 2);
  EXPECT_EQ(counts.records, 10) << "records of types 10, 11 and 12";
  const TContourCounts none = CountFileContours("MISSING.TMP");
  EXPECT_EQ(none.open + none.closed + none.records, 0);
}

// Contours ending in an arc or curve are judged by where the curve ends,
// and a contour drawn as one arc counts; their curve records count as records.
TEST_F(ReliefScreenTest, ContoursEndingInArcsAreJudgedByTheArcsEnd) {
  const TArcSamplerSettings sampling(20, kStartArcPointsPerRadian, 80.0f);
  const float pi = 3.14159265f;
  const std::vector<TVectorRecord> records = {
      {11, 0, 0, 0},   {13, 5, pi, 2 * pi},                          // a whole circle: closed
      {11, 15, 6, 0},  {10, 15, 24, 0},   {13, 9, pi / 2, -pi},     // a D whose bow closes it
      {11, 30, 0, 0},  {13, 5, pi, pi / 2},                         // a quarter arc: open
      {11, 40, 0, 0},  {19, 45, 0, 1},    {10, 40, 0, 0},           // a circle about its centre
  };
  Put(kScratchStoreName, RecordBytes(records));
  const TContourCounts counts = CountFileContours(kScratchStoreName);
  EXPECT_EQ(counts.closed, 3);
  EXPECT_EQ(counts.open, 1);
  EXPECT_EQ(counts.records, 10) << "the arcs and the centre belong to their contours";
}

TEST_F(ReliefScreenTest, TheInfoBoxShowsSizeCountsCommentAndZeroFlag) {
  TReliefHeader h;
  BuildReliefHeader(h, 3, 4, 0, 10, 0.5f, 0.5f, 0.01f, 0, 0, 0, "Rosette");
  std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
  relief += std::string(3 * 4 * 2, '\0');
  Put("RELAR0.TMR", relief);
  Put(kScratchStoreName, RecordBytes({{11, 0, 0, 0}, {10, 1, 0, 0}}));
  ReliefZeroFlag = 1;
  std::string pairs[7][2];
  BuildReliefInfoPairs(pairs);
  EXPECT_EQ(pairs[0][1], "4x3");
  EXPECT_EQ(pairs[1][1], "1");
  EXPECT_EQ(pairs[2][1], "0");
  EXPECT_EQ(pairs[3][1], "2");
  EXPECT_EQ(pairs[4][1], "");
  EXPECT_EQ(pairs[6][0], "Rosette");
  EXPECT_EQ(pairs[6][1], Msg(5001));
  ReliefZeroFlag = 0;
  Put("RELAR0.TMR", "");
  Put(kScratchStoreName, "");
  BuildReliefInfoPairs(pairs);
  EXPECT_EQ(pairs[0][1], Msg(1409)) << "no relief";
  EXPECT_EQ(pairs[4][1], Msg(1409)) << "nothing parked";
  EXPECT_EQ(pairs[6][1], Msg(5002));
}

}  // namespace

}  // namespace relief_module_commands_test
