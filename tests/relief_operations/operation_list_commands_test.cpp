// The operation list commands driven by scripted mouse input in the headless
// window, on a small list of three operations and a plain contour: every
// command refuses a list of 25 bytes or less with message 42; delete keeps
// an operation's property block, convert removes it and its relief copy,
// cancel puts the list back; copy out leaves the list and adds plain
// contours (open paths stay open); the exchange keeps the number and the
// parameters, drops the relief copy and stops at a position that holds no
// start; editing contours checks the kind against the contour state (a
// contour cylinder is refused with 2123) and writes the whole picked
// operation back; a pick that finds nothing does nothing; the texture menu,
// the overlay switches and the scroll list panel.
#include "relief/operations/operation_list_commands.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "relief/core/relief_pictures.h"
#include "relief/operations/operation_list.h"
#include "relief_operations/operation_test_support.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "view/view_transform.h"

namespace operation_list_commands_test {

namespace {

using optest::Rec;
using optest::TRecs;
using storetest::Join;
using storetest::SameRecords;
using storetest::Square;

// A closed square whose start carries z (an operation's number, or 0).
TRecs NumberedSquare(float x, float y, float side, float z) {
  TRecs r = Square(x, y, side);
  r[0].z = z;
  return r;
}

// The records of a vector file as text, so a failed comparison shows them.
std::string Text(const TRecs& records) {
  std::string out;
  for (const TVectorRecord& r : records)
    out += std::to_string(r.type) + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
           std::to_string(r.z) + "; ";
  return out;
}

constexpr const char* kList = "LIST.TMP";
constexpr const char* kProperties = "#000001\r\nKOZYLI 4 a\r\n#000002\r\nSPIEGF 4 b\r\n#000003\r\nSTRECK 4 c\r\n";

class ListCommands : public optest::OperationTest {
 protected:
  void SetUp() override {
    optest::OperationTest::SetUp();
    kept_.Keep(DrawingArea, ViewScaleX, ViewScaleY, WorldXMin, WorldYMin, WorldXMax, WorldYMax, GridSnapOn);
    kept_.Keep(LayerVisible, ReliefOverlayFlag, ReliefOverlay2Flag, MouseX, MouseY);
    GetClientMaxXY(MaxX, MaxY);
    DrawingArea = TLayoutRect{1, 20, 60, int16_t(MaxX - 200), int16_t(MaxY - 20)};
    GridSnapOn = 0;
    FitViewToExtent(TExtentsPair{{1, -10, -10}, {5, 200, 150}});
    OperationListFile = kList;
    ReliefLayer = 3;
    // Operation 1, a contour cylinder; operation 2 of two contours joined
    // into one chain; a plain contour; operation 3 an open path.
    op1_ = NumberedSquare(0, 0, 20, -1001);
    op2_ = Join({NumberedSquare(50, 0, 20, -1002), Square(80, 0, 10)});
    op2_[5].type = kRecLinePoint;
    op2_[5].z = -10000;
    plain_ = {Rec(kRecContourStart, 0, 60), Rec(kRecLinePoint, 30, 60)};
    op3_ = {Rec(kRecContourStart, 50, 50, -1003), Rec(kRecLinePoint, 70, 60), Rec(kRecLinePoint, 90, 50)};
    Put(kList, Join({op1_, op2_, plain_, op3_}));
    PutStore(kProperties);
    for (const char* copy : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"}) WriteFile(copy, "copy");
    triangle_ = {Rec(kRecContourStart, 120, 100), Rec(kRecLinePoint, 140, 100), Rec(kRecLinePoint, 130, 120),
                 Rec(kRecContourStart, 120, 100)};
    triangle_[3].type = kRecLinePoint;
    Put(kScratchStoreName, triangle_);
  }
  std::string At(float x, float y) const {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return std::to_string(sx) + " " + std::to_string(sy);
  }
  // A left click at a world point, as the marking and the point prompt take it.
  std::string Click(float x, float y, const char* button = "left") const {
    return "move " + At(x, y) + "\npress " + At(x, y) + " " + button + "\nrelease " + At(x, y) + " " + button + "\n";
  }
  // A left click on button n (1-3) of the delete question.
  static std::string DeleteAnswer(int n) {
    std::string lines[6];
    const int count = SplitMessageLines(GetMessageText(1019, -39), lines);
    const std::string captions[3] = {GetMessageText(2368, -16), GetMessageText(2369, -16), GetMessageText(609, -16)};
    const std::string pictures[3] = {"", "", "LOESCHEN"};
    TPictureQuestionLayout layout;
    LayOutPictureQuestion(GetMessageText(2014, -39).substr(0, 29), lines, count, captions, pictures, layout);
    const TBox& b = layout.boxes[n];
    const std::string at = std::to_string((b.x1 + b.x2) / 2) + " " + std::to_string((b.y1 + b.y2) / 2);
    return "move " + at + "\nclick " + at + " left\n";
  }
  // Runs the command on the script; the window is ready for the next one.
  void Run(const std::function<void()>& command, const std::string& script) {
    for (int i = 0; i < 8; ++i) PumpWindowMessages();
    CloseRequested = false;
    ClearKeyBuffer();
    MouseButtonState = 0;
    MouseKeyFlags = 0;
    Answer(uitest::Paced(script));
    command();
    ClearVectorStore();  // as the relief loop does not: a store left over would show
  }
  int Boxes(int16_t message) const {
    const std::string text = uitest::TranscriptMessage(message);
    int n = 0;
    for (const std::string& box : uitest::TranscriptBoxes(Transcript())) n += box.rfind(text, 0) == 0;
    return n;
  }
  int AllBoxes() const { return int(uitest::TranscriptBoxes(Transcript()).size()); }

  torvtest::TKeptGlobals kept_;
  TRecs op1_, op2_, plain_, op3_, triangle_;
};

struct TCommand {
  const char* name;
  void (*run)();
};
const TCommand kListCommands[] = {
    {"1730", PickAndEditReliefOperation}, {"1732", DeleteReliefOperations},
    {"1737", EditOperationContours},      {"1772", CopyOperationsAsContours},
    {"1775", PickOperationToExchangeContours},
};

TEST_F(ListCommands, EveryCommandWantsAListOfTwoRecords) {
  const TRecs two = {Rec(kRecContourStart, 0, 0, -1001), Rec(kRecLinePoint, 10, 0)};
  const std::string shortLists[] = {std::string(), drawtest::Bytes({two[0]}), drawtest::Bytes(two).substr(0, 25)};
  for (const TCommand& c : kListCommands) {
    for (const std::string& bytes : shortLists) {
      WriteFile(kList, bytes);
      const int before = Boxes(42);
      Run(c.run, "key Enter\n" + Click(5, 0));
      EXPECT_EQ(Boxes(42), before + 1) << c.name << " on " << bytes.size() << " bytes";
      EXPECT_EQ(ReadFile(kList), bytes) << c.name;
      EXPECT_TRUE(SameRecords(Get(kScratchStoreName), triangle_)) << c.name;
    }
    // 26 bytes pass the test: the command goes on to the pick (a right click ends it).
    WriteFile(kList, drawtest::Bytes(two));
    const int before = Boxes(42);
    Run(c.run, Click(5, 0, "right") + "key Esc\n");
    EXPECT_EQ(Boxes(42), before) << c.name;
  }
  std::remove((work_->Path() + "/" + kList).c_str());
  const int before = Boxes(42);
  Run(DeleteReliefOperations, "key Enter\n");
  EXPECT_EQ(Boxes(42), before + 1) << "a missing list";
}

TEST_F(ListCommands, DeleteKeepsThePropertyBlockConvertRemovesIt) {
  // Deleted: gone from the list and the screen, its parameters stay behind.
  Run(DeleteReliefOperations, Click(0, 10) + DeleteAnswer(3));
  EXPECT_EQ(Text(Get(kList)), Text(Join({op2_, plain_, op3_})));
  EXPECT_EQ(Store(), kProperties);
  EXPECT_TRUE(SameRecords(Get(kScratchStoreName), triangle_));
  EXPECT_FALSE(Exists("LIST.BAK"));

  // Turned into contours: its block goes, its two contours join the free ones as plain contours.
  Run(DeleteReliefOperations, Click(50, 10) + DeleteAnswer(2));
  EXPECT_EQ(Text(Get(kList)), Text(Join({plain_, op3_})));
  EXPECT_EQ(Store(), "#000001\r\nKOZYLI 4 a\r\n#000003\r\nSTRECK 4 c\r\n");
  TRecs contours = Join({Square(50, 0, 20), Square(80, 0, 10)});
  EXPECT_EQ(Text(Get(kScratchStoreName)), Text(Join({triangle_, contours})));
  EXPECT_FALSE(Exists("LIST.BAK"));
  EXPECT_TRUE(Get(kVectorStoreName).empty());
  EXPECT_FALSE(Exists("RO000002.TMR")) << "the converted operation's relief copy goes with its block";
  EXPECT_TRUE(Exists("RO000001.TMR")) << "a deleted operation keeps its block and its copy";
  EXPECT_TRUE(Exists("RO000003.TMR"));

  // Kept (button 1) or cancelled: the list comes back whole from its backup.
  const std::string list = ReadFile(kList);
  for (const std::string& answer : {DeleteAnswer(1), std::string("key Esc\n")}) {
    Run(DeleteReliefOperations, Click(70, 58) + answer);
    EXPECT_EQ(ReadFile(kList), list);
    EXPECT_FALSE(Exists("LIST.BAK"));
  }
  // Nothing marked: nothing asked, the list as it was.
  const int boxes = AllBoxes();
  Run(DeleteReliefOperations, Click(190, 140));
  EXPECT_EQ(ReadFile(kList), list);
  EXPECT_EQ(AllBoxes(), boxes);
}

// The list editor's delete on a position: the whole object goes, also a
// second start of the same number that was never joined into its chain.
TEST_F(ListCommands, DeleteByPositionTakesTheWholeObject) {
  const TRecs unjoined = Join({NumberedSquare(50, 0, 20, -1002), NumberedSquare(80, 0, 10, -1002)});
  Put(kList, Join({op1_, unjoined, plain_, op3_}));
  Run([] { AskDeleteListOperation(5); }, DeleteAnswer(2));
  EXPECT_EQ(Text(Get(kList)), Text(Join({op1_, plain_, op3_})));
  EXPECT_EQ(Text(Get(kScratchStoreName)), Text(Join({triangle_, Square(50, 0, 20), Square(80, 0, 10)})));
  EXPECT_EQ(Store(), "#000001\r\nKOZYLI 4 a\r\n#000003\r\nSTRECK 4 c\r\n");

  Run([] { AskDeleteListOperation(0); }, DeleteAnswer(3));
  EXPECT_EQ(Text(Get(kList)), Text(Join({plain_, op3_})));
  EXPECT_EQ(Store(), "#000001\r\nKOZYLI 4 a\r\n#000003\r\nSTRECK 4 c\r\n") << "deleted: the block stays";

  const std::string list = ReadFile(kList);
  Run([] { AskDeleteListOperation(2); }, "key Esc\n");
  EXPECT_EQ(ReadFile(kList), list);
}

// The relief undo snapshot holds the list (the relief layer's file), its
// property lines and the free contours; no other layer comes back.
TEST_F(ListCommands, UndoGivesTheListBackWithItsLines) {
  OperationListFile = BuildLayerFileName(ReliefLayer);
  Put(OperationListFile, Join({op1_, op2_}));
  Put(Layer(0), plain_);
  Run([] { AskDeleteListOperation(0); }, DeleteAnswer(2));
  EXPECT_EQ(Text(Get(OperationListFile)), Text(op2_));
  Put(Layer(0), op3_);  // a later change of another layer
  ASSERT_TRUE(StepUndoRedo(0));
  EXPECT_EQ(Text(Get(OperationListFile)), Text(Join({op1_, op2_})));
  EXPECT_EQ(Store(), kProperties);
  EXPECT_TRUE(SameRecords(Get(kScratchStoreName), triangle_));
  EXPECT_TRUE(SameRecords(Get(Layer(0)), op3_)) << "layer 0 is no part of the snapshot";
}

TEST_F(ListCommands, CopyOutLeavesTheListAndAddsPlainContours) {
  const std::string list = ReadFile(kList);
  // A band over operation 2 and the open path of operation 3.
  const std::string band = "move " + At(45, -5) + "\npress " + At(45, -5) + " left\nmove " + At(95, 65) +
                           "\nrelease " + At(95, 65) + " left\n";
  Run(CopyOperationsAsContours, band);
  EXPECT_EQ(ReadFile(kList), list);
  EXPECT_EQ(Store(), kProperties);
  const TRecs open = {Rec(kRecContourStart, 50, 50), Rec(kRecLinePoint, 70, 60), Rec(kRecLinePoint, 90, 50)};
  EXPECT_EQ(Text(Get(kScratchStoreName)), Text(Join({triangle_, Square(50, 0, 20), Square(80, 0, 10), open})))
      << "plain contours, the open path still open";
  for (const char* copy : {"RO000002.TMR", "RO000003.TMR"}) EXPECT_TRUE(Exists(copy));
}

TEST_F(ListCommands, ExchangeKeepsNumberAndParametersAndDropsTheCopy) {
  Run(PickOperationToExchangeContours, Click(51, 10) + Click(130, 100));
  TRecs chain = triangle_;
  chain[0].z = -1002;
  EXPECT_EQ(Text(Get(kList)), Text(Join({op1_, chain, plain_, op3_})));
  EXPECT_EQ(Store(), kProperties);
  EXPECT_FALSE(Exists("RO000002.TMR"));
  EXPECT_TRUE(Exists("RO000001.TMR"));
  EXPECT_TRUE(Get(kScratchStoreName).empty()) << "the new contours left the free ones";

  // Two new contours become one chain with a pen-up start.
  const TRecs a = Square(120, 100, 10), b = Square(150, 100, 10);
  Put(kScratchStoreName, Join({a, b}));
  const std::string band = "move " + At(115, 95) + "\npress " + At(115, 95) + " left\nmove " + At(165, 115) +
                           "\nrelease " + At(165, 115) + " left\n";
  Run(PickOperationToExchangeContours, Click(0, 10) + band);
  TRecs joined = Join({a, b});
  joined[0].z = -1001;
  joined[5].type = kRecLinePoint;
  joined[5].z = -10000;
  EXPECT_EQ(Text(Get(kList)), Text(Join({joined, chain, plain_, op3_})));
  EXPECT_FALSE(Exists("RO000001.TMR"));
  EXPECT_EQ(Store(), kProperties);
}

TEST_F(ListCommands, ExchangeStopsWhereNoStartStands) {
  const std::string list = ReadFile(kList);
  Run([] { ExchangeOperationContours(2); }, Click(130, 100) + "key Enter\n");
  EXPECT_NE(Transcript().find("|Fehler|"), std::string::npos) << Transcript();
  EXPECT_EQ(ReadFile(kList), list);
  EXPECT_TRUE(SameRecords(Get(kScratchStoreName), triangle_)) << "the marked contours went back";
  EXPECT_TRUE(Exists("RO000001.TMR"));

  // Nothing marked: nothing changes.
  Run([] { ExchangeOperationContours(0); }, Click(190, 140));
  EXPECT_EQ(ReadFile(kList), list);
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

// Before a relief layer is chosen the list is the free-contour file itself:
// new contours marked in front of the operation move it, and the exchange
// then stops instead of replacing whatever stands at the old position.
TEST_F(ListCommands, ExchangeWhileTheListIsTheFreeContourFile) {
  OperationListFile = kScratchStoreName;
  Put(kScratchStoreName, Join({op1_, op2_, triangle_}));
  Run([] { ExchangeOperationContours(5); }, Click(130, 100));
  TRecs chain = triangle_;
  chain[0].z = -1002;
  EXPECT_EQ(Text(Get(kScratchStoreName)), Text(Join({op1_, chain}))) << "marked behind it: exchanged";

  // The plain square b at position 10; once the five records of a are
  // marked, operation 2 stands there.
  const TRecs a = Square(120, 100, 10), b = Square(0, 60, 10);
  Put(kScratchStoreName, Join({a, op1_, b, op2_}));
  WriteFile("RO000002.TMR", "copy");
  Run([] { ExchangeOperationContours(10); }, Click(125, 100) + "key Enter\n");
  EXPECT_NE(Transcript().find("|Fehler|"), std::string::npos);
  EXPECT_EQ(Text(Get(kScratchStoreName)), Text(Join({op1_, b, op2_, a}))) << "marked in front: nothing replaced";
  EXPECT_TRUE(Exists("RO000002.TMR"));
}

// A pick that finds no object acts on none (not on the first).
TEST_F(ListCommands, APickThatFindsNothingDoesNothing) {
  // The list lies more than 10000 mm away from every click.
  TRecs far = NumberedSquare(20000, 0, 20, -1001);
  Put(kList, far);
  const int boxes = AllBoxes();
  Run(PickOperationToExchangeContours, Click(5, 5) + Click(130, 100));
  EXPECT_TRUE(SameRecords(Get(kList), far));
  EXPECT_TRUE(SameRecords(Get(kScratchStoreName), triangle_));
  EXPECT_TRUE(Exists("RO000001.TMR"));
  // Nothing under the cursor: no edit and no refusal.
  Put(kList, Join({op1_, op2_}));
  Run(PickAndEditReliefOperation, Click(190, 140));
  Run(EditOperationContours, Click(190, 140));
  EXPECT_EQ(AllBoxes(), boxes) << Transcript();
  EXPECT_TRUE(Exists("RO000001.TMR"));
}

TEST_F(ListCommands, ContourStateMustFitTheKind) {
  const struct {
    const char* keyword;
    int state;
    bool fits;
  } cases[] = {
      {"SCHR\x8EG", kClassClosed, true}, {"SCHR\x8EG", kClassOpen, false},  {"SCHR\x8EG", 3, false},
      {"HAMMER", kClassClosed, true},    {"SPIEGF", kClassSinglePoint, false},
      {"STRECK", kClassOpen, true},      {"STRECK", 0, true},                {"SCULPT", 7, true},
      {"ELLIPS", kClassSinglePoint, true}, {"ELLIPS", kClassClosed, false},  {"RSCHNE", 6, false},
      {"LINVER", kClassOpen, true},      {"POLYRA", kClassClosed, false},
      {"FLAE3D", 5, true},               {"FLAE3D", 0, false},
      {"KOZYLI", kClassClosed, false},   {"LINIEA", kClassOpen, false},      {"RELIEF", kClassClosed, false},
      {"EINF\x9AG", kClassClosed, false}, {"SURFAR", kClassClosed, false},  {"POLYLA", kClassOpen, false},
      {"BOHRUN", kClassClosed, false},
  };
  for (const auto& c : cases) {
    const TPropertyKind kind = PropertyKindOfLine(std::string(c.keyword) + " 1");
    ASSERT_NE(kind, 0) << c.keyword;
    EXPECT_EQ(OperationContoursFitKind(kind, c.state), c.fits) << c.keyword << " state " << c.state;
  }
  EXPECT_FALSE(OperationContoursFitKind(0, kClassClosed)) << "an object without kind";
}

TEST_F(ListCommands, EditingContoursOfAContourCylinderIsRefused) {
  const std::string list = ReadFile(kList);
  Run(EditOperationContours, Click(0, 10) + "key Enter\n");
  EXPECT_EQ(Boxes(2123), 1);
  EXPECT_EQ(ReadFile(kList), list);
  EXPECT_TRUE(Exists("RO000001.TMR"));
  EXPECT_TRUE(Get(kVectorStoreName).empty());
  // A plain contour has no kind: refused too.
  Run(EditOperationContours, Click(15, 60) + "key Enter\n");
  EXPECT_EQ(Boxes(2123), 2);
  EXPECT_EQ(ReadFile(kList), list);
}

// An operation whose second contour was never joined: a click on that
// contour picks the whole operation, and writing it back loses nothing.
TEST_F(ListCommands, EditedContoursGoBackWhole) {
  const TRecs unjoined = Join({NumberedSquare(50, 0, 20, -1002), NumberedSquare(80, 0, 10, -1002)});
  Put(kList, Join({op1_, unjoined, plain_, op3_}));
  const std::string list = ReadFile(kList);
  Run(EditOperationContours, Click(90, 5) + "key Enter\n");
  EXPECT_EQ(Boxes(2123), 0) << Transcript();
  EXPECT_EQ(Text(Get(kList)), Text(Join({op1_, unjoined, plain_, op3_})));
  EXPECT_FALSE(Exists("RO000002.TMR")) << "edited contours: the copy is computed again";
  EXPECT_TRUE(Exists("RO000001.TMR"));
  // The open path of a STRECK operation fits any state.
  Run(EditOperationContours, Click(60, 55) + "key Enter\n");
  EXPECT_EQ(Boxes(2123), 0);
  EXPECT_FALSE(Exists("RO000003.TMR"));
  EXPECT_EQ(ReadFile(kList), list);
}

TEST_F(ListCommands, PickKeepsTheFirstObjectOnly) {
  const std::string list = ReadFile(kList);
  const std::string band = "move " + At(-5, -5) + "\npress " + At(-5, -5) + " left\nmove " + At(95, 65) +
                           "\nrelease " + At(95, 65) + " left\n";
  Answer(band);
  ASSERT_TRUE(PickOperationIntoStore());
  EXPECT_EQ(Text(Get(kVectorStoreName)), Text(op1_));
  EXPECT_EQ(ReadFile(kList), list) << "copied, not moved";
  ClearVectorStore();
  CloseRequested = false;
  MouseButtonState = 0;
  Answer(Click(190, 140));
  EXPECT_FALSE(PickOperationIntoStore());
  EXPECT_TRUE(Get(kVectorStoreName).empty());
}

// The popups stand 32 pixels above the mouse: the centre of row i.
std::string PopupRow(int left, int mouseY, int row) {
  const int y = mouseY - kPopupLiftAboveMouse + 4 + 24 + (row - 1) * 21 + 10;
  return "move " + std::to_string(left) + " " + std::to_string(y) + "\nclick " + std::to_string(left) + " " +
         std::to_string(y) + " left\n";
}

TEST_F(ListCommands, OverlaySwitches) {
  LayerVisible[3] = 1;
  LayerVisible[0] = 0;
  ReliefOverlayFlag = 0;
  ReliefOverlay2Flag = 0;
  // The popup opens at the mouse position the command finds.
  const auto choose = [this](const std::string& answer) {
    MouseX = 300;
    MouseY = 300;
    Run(SetReliefOverlayOptions, answer);
  };
  choose(PopupRow(320, 300, 1));
  EXPECT_EQ(LayerVisible[3], 0) << "the relief layer's flag, not the current layer's";
  EXPECT_EQ(ReliefOverlayFlag, 0);
  EXPECT_EQ(LayerVisible[0], 0);
  choose(PopupRow(320, 300, 1));
  EXPECT_EQ(LayerVisible[3], 1);
  EXPECT_EQ(ReliefOverlayFlag, 1);
  choose(PopupRow(320, 300, 2));
  EXPECT_EQ(ReliefOverlay2Flag, 1);
  choose("key Esc\n");
  EXPECT_EQ(LayerVisible[3], 1);
  EXPECT_EQ(ReliefOverlayFlag, 1);
  EXPECT_EQ(ReliefOverlay2Flag, 1);
  // The shown flag follows the relief layer before the popup opens.
  LayerVisible[3] = 0;
  ReliefOverlayFlag = 1;
  choose("key Esc\n");
  EXPECT_EQ(ReliefOverlayFlag, 0);
}

TEST_F(ListCommands, TextureMenuStartsTheChosenKind) {
  // Esc chooses nothing; the grid (row 1), the pattern in an area (row 3)
  // and the spiral (row 10) start and ask for the current relief first.
  MouseX = 300;
  MouseY = 300;
  Run(ChooseNewReliefOperation, "key Esc\n");
  EXPECT_EQ(AllBoxes(), 0);
  int asked = 0;
  for (int row : {1, 3, 10}) {
    MouseX = 300;
    MouseY = 300;
    Run(ChooseNewReliefOperation, PopupRow(DrawingArea.x2 - 20, 300, row) + "key Enter\n");
    EXPECT_EQ(Boxes(3178), ++asked) << row << Transcript();
    EXPECT_EQ(Boxes(4110), 0) << row << Transcript();
  }
}

TEST_F(ListCommands, ScrollListPanel) {
  const std::vector<uint32_t> before = uitest::TScreen::Pixels();
  for (const bool bar : {false, true}) {
    TPopupFrame panel{};
    TScrollListButtons buttons;
    buttons.scroll[1] = TButtonRect{1, 1, 1, 2, 2};
    DrawScrollListPanel(panel, 10, 20, buttons, bar, "Liste", 6, 5);
    const int x1 = 80, y1 = 80, x2 = x1 + 8 * 20 + 32 + (bar ? 17 : 0), y2 = y1 + 16 * 11;
    const std::vector<uint32_t> shown = uitest::TScreen::Pixels();
    EXPECT_EQ(uitest::TScreen::CountChanged(before, shown, 0, 0, x1 - 2, MaxY), 0) << bar;
    EXPECT_EQ(uitest::TScreen::CountChanged(before, shown, x2 + 2, 0, MaxX, MaxY), 0) << bar;
    EXPECT_EQ(uitest::TScreen::CountChanged(before, shown, 0, y2 + 2, MaxX, MaxY), 0) << bar;
    EXPECT_GT(uitest::TScreen::CountChanged(before, shown, x2 - 2, y2 - 2, x2, y2), 0) << "the corner is the panel's";
    const uint32_t white = 0xFFFFFF;
    EXPECT_EQ(uitest::TScreen::PixelAt(x1 + 12, y1 + 40) & 0xFFFFFF, white);
    EXPECT_EQ(uitest::TScreen::PixelAt(x1 + 12, y2 - 12) & 0xFFFFFF, white);
    // The buttons: cancel 4 pixels in from the right, OK 22 pixels left of it.
    EXPECT_EQ(int(buttons.cancel.x2), x2 - 4);
    EXPECT_EQ(int(buttons.cancel.y1), y1 + 4);
    EXPECT_EQ(int(buttons.ok.x2), int(buttons.cancel.x1));
    EXPECT_EQ(buttons.ok.x2 - buttons.ok.x1, 22);
    if (bar) {
      // The bar fills the field's right 17 pixels; its arrows stand there.
      EXPECT_EQ(uitest::TScreen::PixelAt(x2 - 16, (y1 + y2) / 2) & 0xFFFFFF, 0xD0D0D0u);
      EXPECT_EQ(uitest::TScreen::PixelAt(x2 - 30, (y1 + y2) / 2) & 0xFFFFFF, white);
      for (const TButtonRect& b : buttons.scroll) {
        EXPECT_EQ(b.flag, 1);
        EXPECT_GE(int(b.x1), x2 - 8 - 17);
        EXPECT_LE(int(b.x2), x2 - 8);
      }
    } else {
      EXPECT_EQ(uitest::TScreen::PixelAt(x2 - 12, (y1 + y2) / 2) & 0xFFFFFF, white);
      for (const TButtonRect& b : buttons.scroll) EXPECT_EQ(b.flag, 0);
    }
    ClosePopupFrame(panel);
    EXPECT_EQ(uitest::TScreen::CountChanged(before, uitest::TScreen::Pixels(), 0, 0, MaxX, MaxY), 0)
        << "the screen under it comes back";
  }
}

}  // namespace

}  // namespace operation_list_commands_test
