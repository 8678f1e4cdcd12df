// The icon panel: the items a group's pages give (rows, gaps, kinds, the
// 96-item end), the tabs and their commands, dimmed items that come alive
// after a marking, and clicks through the input wait.
#include "commands/icon_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_names.h"
#include "ui/graphic_controls.h"
#include "commands/hints.h"
#include "commands/input_wait.h"
#include "commands/menu_bar.h"
#include "commands/side_menu.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "commands/main_screen.h"
#include "frame/system_services.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "bar_screen.h"
#include "ui/ui_screen.h"
#include "support/param_image.h"

namespace icon_panel_test {

namespace {

using uitest::TScreen;

using bartest::WriteMenuFile;
using TLine = bartest::TMenuLine;

// A whole page of captions, each with its own command.
void AddFullPage(std::vector<TLine>& lines, int page) {
  // Captions are numbered, so a test can tell which line landed in which item. At six items a row,
  // 26 lines fill four rows and two items of a fifth.
  for (int k = 1; k <= 26; ++k) lines.push_back({page, k, "Eintrag " + std::to_string(k), ' ', 3011});
}

// Items are numbered from 1 here: 1-6 are the tab row and the group's commands start at 7, six to
// a row.
class IconPanel : public bartest::MenuScreenTest {
 protected:
  // The base set-up runs first, so the values assigned here are the ones a test starts from. With
  // StoreHoldsData at 0, commands that work on the marking start out dimmed.
  void SetUp() override {
    bartest::MenuScreenTest::SetUp();
    VariantNumber = 0;
    MenuBarMode = 7;
    StoreHoldsData = 0;
    IconPanelState.reliefGuideActive = 0;
    IconPanelState.parameterMarker = 0;
    for (int32_t& count : LayerRecordCounts) count = 0;
  }
  // The assignments in SetUp above do not cover these globals, so a panel left shown or in front
  // would carry over into the next test.
  void TearDown() override {
    bartest::MenuScreenTest::TearDown();
    IconPanelShown = 0;
    IconPanelInFront = 0;
    IconPanelState.page = 0;
    DisplayFlags = 0;
  }
  // Reads block 3 up to the style byte, changes that one byte and writes the same length back, so
  // the settings in front of it survive.
  void SetMenuStyle(uint8_t style) {
    uint8_t block3[kMenuStyleParamByte + 1] = {};
    GetParamBlock(3, block3, sizeof block3);
    block3[kMenuStyleParamByte] = style;
    PutParamBlock(3, block3, sizeof block3);
  }
  // Opens the menu file and lays the screen and the panel out.
  void Start(const std::vector<TLine>& lines) {
    // The order matters: the menu file must exist before it is opened, and the screen is laid out
    // before the panel.
    WriteMenuFile(*screen, lines);
    OpenMenuTextFile();
    IconBarMode = 1;
    ScreenModeWord = 0;
    LayOutScreen();
    // A test may call Start twice. Dropping the old tables here lets the second call begin with
    // blank items instead of those of the first menu file.
    FreeMenuTables();
    LayOutIconPanel();
    EnsureMenuTables();
    // Cleared last, so a command found after FillIconPanel comes from the fill and not from the
    // layout calls.
    CommandWord = 0;
    CommandGiven = 0;
  }
  // Turns the 1-based item number into an array index: Item(7) reads items[6].
  static const TIconPanelItem& Item(int i) { return IconPanelState.items[i - 1]; }
  static int ItemCentreX(int i) { return (IconPanelState.boxes[i - 1].x1 + IconPanelState.boxes[i - 1].x2) / 2; }
  static int ItemCentreY(int i) { return (IconPanelState.boxes[i - 1].y1 + IconPanelState.boxes[i - 1].y2) / 2; }
  // Builds one line of the input script, a left click at the middle of the item's box. The boxes
  // must have been laid out by Start.
  static std::string ClickItem(int i) {
    return "click " + std::to_string(ItemCentreX(i)) + " " + std::to_string(ItemCentreY(i)) + " left\n";
  }

};

TEST_F(IconPanel, AnEmptyLineLeavesOneGapAndKindsStartRows) {
  // Two empty lines in a row give a single gap, so the fourth command moves from position 6 on its
  // page to item 11. The line of kind 0 is skipped although it has a caption and a code.
  Start({{2, 1, "Eins", ' ', 3011}, {2, 2, "Zwei", ' ', 3113}, {2, 3, "Drei", ' ', 20}, {2, 4, "", ' ', 0},
         {2, 5, "", ' ', 0}, {2, 6, "Vier", ' ', 38}, {2, 7, "Fuenf", ' ', 3114},
         {2, 8, "Nie", '0', 9999}, {2, 9, "Sechs", '2', 102}, {2, 10, "Sieben", '3', 105}});
  FillIconPanel(11, 0);  // a group of its own: page 2 alone
  // 7-9 the first three, 10 the gap, 11-12; kind 0 takes nothing; kind 2 at
  // a row's first item changes nothing (13); kind 3 pads to row 4 (19).
  const int16_t expected[] = {3011, 3113, 20, 0, 38, 3114, 102, 0, 0, 0, 0, 0, 105};
  // Thirteen values cover items 7 to 19. The five zeros before 105 are items 14-18, the padding
  // that kind 3 leaves in row 3.
  for (int k = 0; k < int(sizeof expected / sizeof expected[0]); ++k)
    EXPECT_EQ(Item(7 + k).code, expected[k]) << "item " << 7 + k;
  EXPECT_EQ(Item(7).picture, "OEFFNEN");
  EXPECT_EQ(Item(7).caption, "Eins");
  // The gap is an item with neither a code nor a picture, yet it keeps its place in the row.
  EXPECT_EQ(Item(10).picture, "");
  EXPECT_EQ(IconPanelState.rowMarks[4 - 1], 2) << "kind 3 heads row 4 with the coloured line";
  EXPECT_EQ(IconPanelState.rowMarks[3 - 1], 0) << "kind 2 starts a row without a line";
  for (int i = 26; i <= kIconPanelItems; ++i) EXPECT_EQ(Item(i).code, 0) << i;
}

TEST_F(IconPanel, TheDrawingGroupReadsFourPagesWithSeparatorsAndTabs) {
  // The pages are read in the order 4, 9, 5, 6, and each starts a row, so their first items are 7,
  // 13, 19 and 25 although every page here has at most three lines.
  Start({{4, 1, "Linie", ' ', 106}, {4, 2, "Kopieren", ' ', 68}, {4, 3, "Punkt", ' ', 102},
         {9, 1, "Kreis", ' ', 98}, {5, 1, "Drehen", ' ', 62}, {6, 1, "Text", ' ', 9920}});
  FillIconPanel(4, 0);
  EXPECT_EQ(IconPanelState.page, 4);
  EXPECT_EQ(IconPanelState.selectedTab, 2);
  // The selected tab and the unselected file tab are checked as a pair, since the selection also
  // decides the picture.
  EXPECT_EQ(Item(2).picture, "_MenZeichnen3A");
  EXPECT_EQ(Item(1).picture, "MenDatei1");
  EXPECT_EQ(Item(4).code, 45);
  EXPECT_EQ(Item(6).code, 0);
  EXPECT_EQ(IconPanelState.label, "[" + GetMessageText(693, -19) + "]");
  // The sign carries the need for a marking: 68 and 62 are stored negative, while 106, 102 and 98
  // stay positive. Drawing, clicks and hints all have to allow for it.
  EXPECT_EQ(Item(8).code, -68) << "a command on the marking keeps its negative code";
  EXPECT_EQ(Item(8).picture, "KOPIEREN");
  EXPECT_EQ(Item(13).code, 98) << "page 9 starts a new row";
  EXPECT_EQ(Item(19).code, -62);
  EXPECT_EQ(Item(25).code, 9920);
  // A page that starts a row is marked 1 there, unlike the 2 that a line of kind 3 leaves.
  EXPECT_EQ(IconPanelState.rowMarks[3 - 1], 1);
  EXPECT_EQ(IconPanelState.rowMarks[4 - 1], 1);
  EXPECT_EQ(IconPanelState.rowMarks[5 - 1], 1);
  // The mode is put in CommandWord without setting CommandGiven, so a waiting caller gets no
  // command from the fill itself.
  EXPECT_EQ(CommandWord, 41) << "the group ends in the marking mode";
  EXPECT_EQ(CommandGiven, 0);
}

TEST_F(IconPanel, AGroupOfMoreThanNinetyItemsStopsAtTheLastItem) {
  std::vector<TLine> lines;
  // 26 lines from item 7 end at 32. The next page starts at the head of the next row, 37, and ends
  // at 62.
  for (int page : {4, 9}) AddFullPage(lines, page);
  for (int k = 1; k <= 20; ++k) lines.push_back({5, k, "Mehr " + std::to_string(k), ' ', 3011});
  // This page has 26 lines but room for six, which is what drives the fill against the end of the
  // item array.
  for (int k = 1; k <= 26; ++k) lines.push_back({6, k, "Letzte " + std::to_string(k), ' ', 3113});
  Start(lines);
  FillIconPanel(4, 0);
  // Pages 4 and 9 fill items 7-32 and 37-62, page 5 items 67-86; page 6
  // starts at 91 and stops after item 96.
  EXPECT_EQ(Item(86).code, 3011);
  // Page 5 ends at item 86, so 87-90 stay blank to let page 6 begin its own row at 91.
  EXPECT_EQ(Item(87).code, 0);
  EXPECT_EQ(Item(91).code, 3113);
  EXPECT_EQ(Item(96).code, 3113);
  // Item 91 takes the first line of page 6, so item 96 takes the sixth. The caption proves that
  // the fill stopped there and did not wrap or overwrite.
  EXPECT_EQ(Item(96).caption, "Letzte 6");
}

TEST_F(IconPanel, ReliefTabsGiveTheirLoopCommandsAtOnce) {
  // Unlike the drawing group, these groups set CommandGiven as well. Asking for 45 leaves page at
  // 44 with command 9944, and asking for 48 gives 9948.
  Start({{45, 1, "Relief", ' ', 1731}, {48, 1, "Malen", ' ', 9949}});
  FillIconPanel(45, 0);
  EXPECT_EQ(CommandWord, 9944);
  EXPECT_EQ(CommandGiven, 1);
  EXPECT_EQ(IconPanelState.parameterMarker, 2);
  EXPECT_EQ(IconPanelState.page, 44);
  // Taken back by hand, so the second fill does not start with the first one's command still
  // pending.
  CommandGiven = 0;
  FillIconPanel(48, 0);
  EXPECT_EQ(CommandWord, 9948);
  EXPECT_EQ(IconPanelState.selectedTab, 5);
}

TEST_F(IconPanel, NothingIsFilledWithoutThePanelBitOrForVariant23) {
  Start({{2, 1, "Eins", ' ', 3011}});
  FillIconPanel(2, 0);
  // Shows that the fill works with the normal settings; without this the zeros below would prove
  // nothing.
  ASSERT_EQ(Item(7).code, 3011);
  // 7 is 4 + 2 + 1 and 3 is 2 + 1, so the bit taken away is 4, the one the panel needs.
  MenuBarMode = 3;
  Start({{2, 1, "Zwei", ' ', 3113}});
  FillIconPanel(2, 0);
  EXPECT_EQ(Item(7).code, 0) << "the table was built blank and never filled";
  // The panel bit is back, so the variant number alone must now stop the fill. The table is still
  // the blank one from the second Start.
  MenuBarMode = 7;
  VariantNumber = 23;
  FillIconPanel(2, 0);
  EXPECT_EQ(Item(7).code, 0);
  VariantNumber = 0;
}

TEST_F(IconPanel, MenuNumbersMapToTheirGroups) {
  Start({{4, 1, "Linie", ' ', 106}, {7, 1, "Bahn", ' ', 700}, {2, 1, "Datei", ' ', 3011}});
  // Several menu numbers lead to one group: 10 and 3 both give page 3, 9 and 5 both give page 4.
  const struct {
    int16_t menu;
    int16_t page;
  } kCases[] = {{10, 3}, {3, 3}, {9, 4}, {5, 4}, {8, 7}};
  for (const auto& c : kCases) {
    // Reset before each call, since two neighbouring cases expect the same page and a call that
    // did nothing would otherwise pass.
    IconPanelState.page = 0;
    FillIconPanelForMenu(c.menu);
    EXPECT_EQ(IconPanelState.page, c.page) << c.menu;
  }
  // 77 is a page no case above yields, so finding it unchanged shows that -1 left the state alone.
  IconPanelState.page = 77;
  FillIconPanelForMenu(-1);
  EXPECT_EQ(IconPanelState.page, 77) << "-1 changes nothing";
}

class IconPanelShownStyle2 : public IconPanel {
 protected:
  // Style and visibility are set before Start, so layout, filling and drawing all run under them.
  // The panel ends up drawn with the drawing group, and nothing is marked yet.
  void StartShown(const std::vector<TLine>& lines) {
    SetMenuStyle(2);
    IconPanelShown = 1;
    Start(lines);
    FillIconPanel(4, 0);
    DrawIconPanel();
  }
};

TEST_F(IconPanelShownStyle2, DimmedItemsComeAliveAfterAMarkingWithoutAFullRedraw) {
  StartShown({{4, 1, "Linie", ' ', 106}, {4, 2, "Kopieren", ' ', 68}});
  ASSERT_EQ(Item(8).code, -68);
  // Taken while copy is still dimmed; the comparison below covers just the two item boxes.
  const std::vector<uint32_t> before = TScreen::Pixels();
  StoreHoldsData = 1;
  RefreshSelectionItems();
  const std::vector<uint32_t> after = TScreen::Pixels();
  const TButtonRect& copy = IconPanelState.boxes[8 - 1];
  const TButtonRect& line = IconPanelState.boxes[7 - 1];
  EXPECT_GT(TScreen::CountChanged(before, after, copy.x1, copy.y1, copy.x2, copy.y2), 50)
      << "the copy icon is drawn active";
  EXPECT_EQ(TScreen::CountChanged(before, after, line.x1, line.y1, line.x2, line.y2), 0)
      << "a command that needs no marking is not redrawn";
  // The store flag is now 1, but the value noted at the last full draw is still 0, so the refresh
  // redrew items without passing through that draw.
  EXPECT_EQ(IconPanelState.storeFlagAtDraw, 0);
}

TEST_F(IconPanelShownStyle2, ThePointedItemArmsTheDelayedHintWithItsCode) {
  StartShown({{4, 1, "Linie", ' ', 106}, {4, 2, "Kopieren", ' ', 68}});
  // Lets the input wait process one real move first, so no mouse button counts as held when the
  // tracking is called directly.
  Wait("move " + std::to_string(ItemCentreX(7)) + " " + std::to_string(ItemCentreY(7)) + "\n");
  ASSERT_EQ(WaitButtonState(), 0);
  const int16_t keepX = MouseX, keepY = MouseY;
  // The tab case gives 4 + 9900 = 9904. Item 6 has no command, so its topic is 0, yet the area
  // still counts as the icon panel.
  const struct {
    int item;
    int16_t hint;
  } kCases[] = {{8, 68}, {7, 106}, {2, 4 + 9900}, {6, 0}};  // dimmed copy: its absolute code; a tab: + 9900
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.item);
    MouseX = int16_t(ItemCentreX(c.item));
    MouseY = int16_t(ItemCentreY(c.item));
    TrackIconPanel();
    EXPECT_EQ(HintTimer.area, kHintIconPanel);
    EXPECT_EQ(HintTimer.hint, c.hint);
  }
  // MouseY still holds the row of the last case, so the point is inside the panel's height and
  // misses the items by its x alone.
  MouseX = int16_t(IconPanelState.box.x1 + 2);  // the margin left of the first column
  TrackIconPanel();
  EXPECT_EQ(HintTimer.area, 0) << "no item: the hint is closed";
  EXPECT_EQ(HintTimer.hint, 0);
  MouseX = keepX;
  MouseY = keepY;
}

// The topic of each item's hint: a tab its group's (+ 9900), a leave or end
// command in the first row its own (the relief module's variant puts 9998
// and 9999 there), any other item its command's absolute code.
TEST(IconPanelHint, EachItemNamesATopicTheHelpHolds) {
  // The item number matters as well as the code: 2 in item 1 becomes 9902, while 9998 in the same
  // item is a command and stays as it is.
  const struct {
    int item;
    int16_t code, topic;
  } kCases[] = {{1, 2, 9902}, {5, 48, 9948}, {1, 9998, 9998}, {2, 9999, 9999}, {6, 0, 0},
                {7, 106, 106}, {8, -68, 68}, {9, 0, 0}};
  for (const auto& c : kCases) EXPECT_EQ(IconPanelHintTopic(c.item, c.code), c.topic) << c.item << " " << c.code;
}

TEST_F(IconPanelShownStyle2, ADimmedItemTakesNoClickUntilTheStoreHoldsData) {
  StartShown({{4, 1, "Linie", ' ', 106}, {4, 2, "Kopieren", ' ', 68}});
  EXPECT_EQ(Wait(ClickItem(8)), 0) << "copy is dimmed: the click is ignored";
  // The flag is changed without a new fill or draw by the test, so the click has to go by the
  // store's present state.
  StoreHoldsData = 1;
  EXPECT_EQ(Wait(ClickItem(8)), 68) << "the click gives the absolute code";
  EXPECT_EQ(Wait(ClickItem(7)), 106);
}

TEST_F(IconPanelShownStyle2, TabClicksSwitchGroupsOrGiveTheReliefLoop) {
  // Page 2 is there for the file tab, whose group is number 3 but takes its first items from menu
  // page 2.
  StartShown({{4, 1, "Linie", ' ', 106}, {2, 1, "Oeffnen", ' ', 3011}, {45, 1, "Relief", ' ', 1731}});
  EXPECT_EQ(Wait(ClickItem(4)), 9944) << "the relief tab returns at once";
  // Puts the drawing group back, so the next click starts from a known panel whatever the relief
  // click left behind.
  FillIconPanel(4, 0);
  DrawIconPanel();
  EXPECT_EQ(Wait(ClickItem(1)), 0) << "the file tab refills the panel without a command";
  EXPECT_EQ(IconPanelState.page, 3);
  EXPECT_EQ(Item(7).code, 3011);
}

// Who has the mouse over the side panel: with style 2 and the panel shown
// the text list never takes it; with style 3 the one the mouse enters comes
// to the front, and a point both cover goes to the one in front.
TEST_F(IconPanel, TheListYieldsToTheShownPanelInStyle2AndTakesTurnsInStyle3) {
  Start({{4, 1, "Linie", ' ', 106}, {4, 2, "Kopieren", ' ', 68}});
  IconPanelShown = 1;
  FillIconPanel(4, 0);
  const int8_t keepLastItem = LastSideItem;
  // Set before the bottom is asked for, so the list is measured with 20 as its last item.
  LastSideItem = 20;
  const int16_t bottom = SideTextListBottom();
  // The panel over the lower part of the list and below it.
  const TButtonRect keepBox = IconPanelState.box;
  // The panel starts 102 pixels below the top of the side panel and runs 300 past the list's end.
  // That leaves a strip of list alone, an overlap, and a strip of panel alone.
  const int16_t panelTop = int16_t(SidePanelY1() + 17 * 6);
  IconPanelState.box = TButtonRect{1, int16_t(SidePanelX1()), panelTop, int16_t(SidePanelX2()), int16_t(bottom + 300)};
  const auto inList = [&](int x, int y) {
    return x >= SidePanelX1() && x <= SidePanelX2() && y >= SidePanelY1() + 17 && y <= bottom;
  };
  const auto inPanel = [](int x, int y) { return IsPointInButton(IconPanelState.box, int16_t(x), int16_t(y)); };
  // A point of the list outside the panel, one of the panel outside the list.
  int listX = -1, listY = -1, panelX = -1, panelY = -1;
  // Scans row by row for the first point that belongs to just one of the two areas, and stops once
  // both kinds are found.
  for (int y = 0; y < 2000 && (listX < 0 || panelX < 0); ++y)
    for (int x = 0; x < 2000; ++x) {
      if (listX < 0 && inList(x, y) && !inPanel(x, y)) listX = x, listY = y;
      if (panelX < 0 && inPanel(x, y) && !inList(x, y)) panelX = x, panelY = y;
    }
  ASSERT_GE(listX, 0) << "the list reaches beyond the panel";
  ASSERT_GE(panelX, 0) << "the panel reaches beyond the list";
  // The two variables are fresh on each call, so nothing a call might write to them reaches the
  // next one.
  const auto handle = [&](int x, int y) {
    MouseX = int16_t(x);
    MouseY = int16_t(y);
    int16_t listBottom = bottom;
    bool overlap = false;
    return HandleSideMenuArea(listBottom, overlap);
  };

  SetMenuStyle(2);
  // Starts with the list in front, so the refusal below comes from the style and not from the
  // order of the two.
  IconPanelInFront = 0;
  EXPECT_FALSE(handle(listX, listY)) << "style 2: the list does not take the mouse";
  EXPECT_TRUE(handle(panelX, panelY));
  EXPECT_EQ(IconPanelInFront, 1);
  EXPECT_FALSE(handle(listX, listY)) << "style 2: nor with the panel in front";
  EXPECT_EQ(IconPanelInFront, 1);

  // The style changes between two calls with no new layout, so it has to be read when the mouse is
  // handled.
  SetMenuStyle(3);
  EXPECT_TRUE(handle(listX, listY)) << "style 3: the list takes it";
  EXPECT_EQ(IconPanelInFront, 0) << "and comes to the front";
  EXPECT_TRUE(handle(panelX, panelY));
  EXPECT_EQ(IconPanelInFront, 1) << "the panel comes to the front when the mouse enters it";
  EXPECT_TRUE(handle(listX, listY));
  EXPECT_EQ(IconPanelInFront, 0);

  SetMenuStyle(1);
  IconPanelInFront = 1;
  handle(listX, listY);
  EXPECT_EQ(IconPanelInFront, 0) << "style 1 has no panel in front";
  // The base class knows nothing of the altered box and item count, so both go back by hand.
  MouseX = MouseY = 0;
  LastSideItem = keepLastItem;
  IconPanelState.box = keepBox;
}

}  // namespace

}  // namespace icon_panel_test
