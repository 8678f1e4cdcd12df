// The input wait in a headless main window: scripted clicks and keys become
// the commands of the button map, the graphic window and the menus; the key
// map's help mode swallows one command; the journal names what was returned.
#include "commands/input_wait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_names.h"
#include "ui/graphic_controls.h"
#include "commands/hints.h"
#include "commands/icon_panel.h"
#include "commands/menu_bar.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/start_panel.h"
#include "commands/state_icons.h"
#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "commands/main_screen.h"
#include "frame/system_services.h"
#include "frame/main_window.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "model/vector_records.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "bar_screen.h"
#include "ui/ui_screen.h"
#include "view/cursor_tracking.h"
#include "support/param_image.h"
#include "support/program_runner.h"

namespace input_wait_test {

namespace {

using uitest::TScreen;

using bartest::WriteMenuFile;
using TMenuSpec = bartest::TMenuLine;

// Page 0 holds the titles, and their codes point to the pages: 9902 opens page 2 and 9903 page 3.
// The last letter of a line is its hot key, so the same letter may stand for a title and for an
// item.
const std::vector<TMenuSpec> kMenu = {
    {0, 1, "Datei", ' ', 9902, 'D'},      {0, 2, "Markieren", ' ', 9903, 'M'},
    {2, 1, "Neue Zeichnung", ' ', 38, 'N'}, {2, 2, "Oeffnen", ' ', 3011, 'F'},
    {2, 3, "Speichern", ' ', 3113, 'S'},  {2, 4, "Speichern unter", ' ', 3114, 'U'},
    {3, 1, "Markieren", ' ', 41, 'M'},    {3, 2, "Kopieren", ' ', 68, 'K'},
};

// Wait feeds a script to the input wait and returns the command it ended with, or 0 if the script
// gave none. Tests then look at the globals the wait left behind.
class InputWait : public bartest::MenuScreenTest {
 protected:
  // The menu file comes first, then the layout, then the drawing of bar and side menu. Sub mode 0
  // stands for the main drawing window and MenuBarMode 7 for a fully active bar; single tests
  // lower one of them.
  void SetUp() override {
    bartest::MenuScreenTest::SetUp();
    WriteMenuFile(*screen, kMenu);
    OpenMenuTextFile();
    VariantNumber = 0;
    CommandSubMode = 0;
    StoreHoldsData = 0;
    for (int32_t& count : LayerRecordCounts) count = 0;
    DisplayFlags = 0;
    ClickTracking = 0;
    LeaveWaitFlag = 0;
    MenuBarMode = 7;
    IconBarMode = 1;
    ScreenModeWord = 0;
    LayOutScreen();
    FreeMenuTables();
    LayOutIconPanel();
    DrawMenuBar(0);
    // Page 2 is the side menu the hot key tests rely on. Showing it here means that S and U have
    // items to click from the start.
    ShowSideMenu(2);
    EnsureMenuTables();
    // Cleared after the drawing calls, because a command left standing changes what a left click
    // in the drawing does.
    CommandWord = 0;
    CommandGiven = 0;
  }
  // The wait changes these globals while it runs, so they are put back here and not left to the
  // next test.
  void TearDown() override {
    bartest::MenuScreenTest::TearDown();
    DisplayFlags = 0;
    ClickTracking = 0;
    CommandSubMode = 0;
    CursorMode = 4;
    MenuBarMode = 7;
    LeaveWaitFlag = 0;
    AnimationsOn = 0;
  }

  static int Centre(const TButtonRect& b) { return (b.x1 + b.x2) / 2; }
  // One script line; the button is left unless named. Coordinates are window pixels, so the layout
  // must be done before they are worked out.
  static std::string Click(int x, int y, const char* button = "left") {
    return "click " + std::to_string(x) + " " + std::to_string(y) + " " + button + "\n";
  }
  // Reads the whole journal from the test's own folder, so entries of several waits in one test
  // appear together.
  std::string Journal() const { return screen->ReadFile(kJournalFileName); }

};

TEST_F(InputWait, TheSaveIconGivesSaveAndAMiddleClickSaveAs) {
  // The height 38 lies within the icon bar's buttons and is used for them throughout; the x comes
  // from the laid-out button.
  EXPECT_EQ(Wait(Click(Centre(IconBarButtons.save), 38)), 3113);
  EXPECT_EQ(CommandGiven, 1);
  EXPECT_EQ(Wait(Click(Centre(IconBarButtons.save), 38, "middle")), 3114);
}

TEST_F(InputWait, ARightClickInTheDrawingMarksOnlyWhenThereIsSomethingToMark) {
  const int x = (DrawingArea.x1 + DrawingArea.x2) / 2, y = (DrawingArea.y1 + DrawingArea.y2) / 2;
  EXPECT_EQ(Wait(Click(x, y, "right")), 0) << "an empty drawing gives no command";
  // A marking in the store or records in a layer are each enough for 45, so the two are tried one
  // at a time.
  StoreHoldsData = 1;
  EXPECT_EQ(Wait(Click(x, y, "right")), 45);
  StoreHoldsData = 0;
  LayerRecordCounts[0] = 12;
  EXPECT_EQ(Wait(Click(x, y, "right")), 45) << "records in a layer count as well";
  // The twelve records are still there, so the changed sub mode alone turns the answer from 45 to
  // 0.
  CommandSubMode = 1;
  EXPECT_EQ(Wait(Click(x, y, "right")), 0) << "only the main drawing window marks on a right click";
}

TEST_F(InputWait, ALeftClickInTheDrawingMarksOrRepeatsTheDragCommand) {
  const int x = (DrawingArea.x1 + DrawingArea.x2) / 2, y = (DrawingArea.y1 + DrawingArea.y2) / 2;
  // With no command standing, the click falls back to 41, the marking mode, and bit 1 of
  // ClickTracking stays clear.
  CommandWord = 0;
  EXPECT_EQ(Wait(Click(x, y)), 41);
  EXPECT_EQ(ClickTracking & 1, 0);
  EXPECT_EQ(DisplayFlags & 16, 16) << "the marking-mode button shows pressed";

  CommandWord = 116;  // a line, still standing from the last pass
  // 116 is one of the codes IsDragCommand accepts, so the click hands it back and sets bit 1 of
  // ClickTracking, which the marking click left clear.
  EXPECT_EQ(Wait(Click(x, y)), 116);
  EXPECT_EQ(ClickTracking & 1, 1);
  EXPECT_EQ(DisplayFlags & 16, 0) << "a command other than 41 raises the marking button";
}

TEST_F(InputWait, AMiddleClickInTheDrawingGivesTheGuideLineCommand) {
  const int x = (DrawingArea.x1 + DrawingArea.x2) / 2, y = (DrawingArea.y1 + DrawingArea.y2) / 2;
  EXPECT_EQ(Wait(Click(x, y, "middle")), 1698);
}

TEST_F(InputWait, HotKeysClickTheSideItemAndAltOpensTheTitle) {
  // The hot keys below are looked up on the page shown, so the test is pointless with another page
  // open.
  ASSERT_EQ(SideMenuNumber, 2);
  // Side items count from 0: Speichern is the third line of page 2 and therefore item 2.
  EXPECT_EQ(Wait("key s\n"), 3113) << "S is the hot key of side item 2";
  EXPECT_EQ(Wait("key u\n"), 3114);

  // M exists as a title and as an item of page 3. With Alt it opens the title's page, and
  // SideMenuNumber is the sole trace, since the wait returns 0.
  EXPECT_EQ(Wait("key alt+m\n"), 0) << "a title opens its page, no command";
  EXPECT_EQ(SideMenuNumber, 3);
  EXPECT_EQ(Wait("key alt+d\n"), 0);
  EXPECT_EQ(SideMenuNumber, 2);
  EXPECT_EQ(Wait("key q\n"), 0) << "a letter without an item is dropped";
}

// Enter clicks where the pointer is: after a hot key that is not the item
// the key clicked, but the drawing under the pointer (marking, 41).
TEST_F(InputWait, EnterAfterAHotKeyClicksWhereThePointerIsNotTheItemAgain) {
  const int x = (DrawingArea.x1 + DrawingArea.x2) / 2, y = (DrawingArea.y1 + DrawingArea.y2) / 2;
  const std::string there = "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
  // The pointer is put into the drawing before the hot key, and the key must leave it there for
  // Enter to find.
  EXPECT_EQ(Wait(there + "key s\n"), 3113);
  // Cleared so that the 41 below has to come from the Enter click.
  CommandWord = 0;
  EXPECT_EQ(Wait("key Enter\n"), 41);
  EXPECT_EQ(Wait("key u\n"), 3114);
  CommandWord = 0;
  EXPECT_EQ(Wait("key Enter\n"), 41);
}

TEST_F(InputWait, EscWithTheMouseOnAnIconStartsNothing) {
  // Holds addresses, not copies, so each case reads the button as SetUp laid it out.
  struct TCase {
    const char* name;
    const TButtonRect* button;
  } const kCases[] = {
      {"save", &IconBarButtons.save},        {"undo", &IconBarButtons.undo},
      {"zoom all", &IconBarButtons.zoomAll}, {"new graphic", &IconBarButtons.newGraphic},
      {"normal view", &ViewBarButtons[2]},   {"parameters", &IconBarButtons.parameter},
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const TButtonRect b = *c.button;  // a packed record: read it whole
    // A button that was not laid out has no width. The pointer would then rest on nothing and the
    // case would pass without testing an icon.
    ASSERT_GT(int(b.x2), int(b.x1));
    const std::string on = "move " + std::to_string(Centre(b)) + " " + std::to_string((b.y1 + b.y2) / 2) + "\n";
    CommandWord = 0;
    EXPECT_EQ(Wait(on + "key Esc\n"), 0);
    EXPECT_EQ(CommandGiven, 0);
  }
}

TEST_F(InputWait, F9ShowsTheHelpOfTheNextCommandInsteadOfRunningIt) {
  // The steps are: F9 turns help mode on, the undo click is taken as a question, the right click
  // closes the help text, and the save click is an ordinary command again. Had undo run, the wait
  // would have ended there with 632.
  const std::string script = "key F9\n" + Click(Centre(IconBarButtons.undo), 38) + "wait 5\n" +
                             Click(500, 400, "right") + Click(Centre(IconBarButtons.save), 38);
  // The help of undo comes up in the text window, which the right button closes.
  EXPECT_EQ(Wait(script), 3113) << "undo was swallowed by help mode, the wait went on";
  // The return value shows the last command only, so the journal is searched for undo as well.
  const std::string journal = Journal();
  EXPECT_EQ(journal.find("0632 : "), std::string::npos) << journal;
  // CursorMode 254 marks help mode; if it stayed, the next command would be swallowed too.
  EXPECT_EQ(CursorMode == 254, false) << "help mode ends with the swallowed command";
}

TEST_F(InputWait, TheStartPointButtonTogglesAndTheSecondClickRedraws) {
  // Both clicks go to the same button, and bit 32 of DisplayFlags decides between them: clear
  // gives 40 and sets it, set gives 1102 and clears it.
  const int x = Centre(ViewBarButtons[5]);
  EXPECT_EQ(Wait(Click(x, 38)), 40);
  EXPECT_EQ(DisplayFlags & 32, 32);
  EXPECT_EQ(ViewBarButtons[5].flag, 1);
  EXPECT_EQ(Wait(Click(x, 38)), 1102);
  EXPECT_EQ(DisplayFlags & 32, 0);
}

TEST_F(InputWait, PlusZoomsAndLeavesAnInteractiveWaitWithoutACommand) {
  // Mode 0 stands for a running interactive operation, with 116 as its command.
  MenuBarMode = 0;
  CommandWord = 116;
  EXPECT_EQ(Wait("key +\n"), 0);
  // The return value 0 also means a wait without any result, so LeaveWaitFlag is what tells the
  // caller that the wait was left on purpose.
  EXPECT_EQ(LeaveWaitFlag, 1);
  LeaveWaitFlag = 0;
}

TEST_F(InputWait, TheJournalNamesEachReturnedCommand) {
  // The three waits write to one journal. Codes are padded to four digits, so undo, 632, is
  // searched for as 0632, and an entry ends with the command's name and CR LF.
  Wait(Click(Centre(IconBarButtons.save), 38));
  Wait(Click(Centre(IconBarButtons.undo), 38));
  Wait(Click(Centre(ViewBarButtons[0]), 38));  // the layer button: 7926, not journalled
  const std::string journal = Journal();
  EXPECT_NE(journal.find("3113 : "), std::string::npos) << journal;
  EXPECT_NE(journal.find(" Speichern\r\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("0632 : "), std::string::npos) << journal;
  EXPECT_NE(journal.find(" UnDo\r\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.find("7926 : "), std::string::npos) << journal;
}

// --- the editing keys of the key map --------------------------------------------------

class InputWaitKeys : public InputWait {
 protected:
  // Gives the current layer three records on disk and the same count in memory, with store and
  // clipboard empty, so a key's effect shows up as a change in the number of records per file.
  void SetUp() override {
    InputWait::SetUp();
    CurrentLayer = 0;
    PutRecords(BuildLayerFileName(0), 3);
    LayerRecordCounts[0] = 3;
    ClearVectorStore();
    ClearClipboardFile();
  }
  // Writes n points, (0,0), (1,2), (2,4) and so on, the first with kind 11 and the rest with kind
  // 10. Only the file changes; counts and StoreHoldsData are the caller's job. A failed ASSERT
  // leaves just this helper, not the test.
  void PutRecords(const std::string& name, int n) {
    std::vector<TVectorRecord> records;
    for (int i = 0; i < n; ++i) records.push_back(TVectorRecord{uint8_t(i == 0 ? 11 : 10), float(i), float(2 * i), 0});
    ASSERT_TRUE(WriteVectorRecords(name, records.data(), records.size(), false));
  }
  // Derives the count from the file size, so it shows what was really written and not what the
  // globals claim. A size of zero or below counts as no records.
  static size_t Records(const std::string& name) {
    const int64_t bytes = plat::FileSizeBytes(name);
    return bytes > 0 ? size_t(bytes) / sizeof(TVectorRecord) : 0;
  }
  // The mouse rests in the drawing, away from every button.
  static std::string Rest() {
    return "move " + std::to_string((DrawingArea.x1 + DrawingArea.x2) / 2) + " " +
           std::to_string((DrawingArea.y1 + DrawingArea.y2) / 2) + "\n";
  }
};

TEST_F(InputWaitKeys, EachEditingKeyDoesWhatTheKeyMapSays) {
  struct TCase {
    const char* key;
    int16_t context;
    uint8_t menuBarMode;
    int store, clipboard;             // records before the key (the layer holds 3)
    size_t layerAfter, storeAfter, clipboardAfter;
  } const kCases[] = {
      {"ctrl+a", 0, 7, 0, 0, 0, 3, 0},  // the whole current layer is marked
      {"ctrl+a", 1, 7, 0, 0, 3, 0, 0},  // only in the main drawing window
      {"Esc", 0, 7, 2, 0, 5, 0, 0},     // the marking goes back into the layer
      {"Esc", 1, 7, 2, 0, 3, 2, 0},
      {"ctrl+c", 0, 7, 2, 0, 3, 2, 2},  // copy keeps the marking
      {"ctrl+x", 0, 7, 2, 0, 3, 0, 2},  // cut takes it away
      {"ctrl+v", 0, 7, 0, 4, 3, 4, 4},  // paste appends the clipboard to the store
      {"Del", 0, 7, 2, 0, 3, 0, 0},     // delete drops the marking
      {"Del", 0, 0, 2, 0, 3, 2, 0},     // not inside an interactive operation
      {"Del", 0, 5, 0, 0, 3, 0, 0},     // titles inactive: deleting an empty store
  };
  // Each case rebuilds layer, store and clipboard, because the key before it may have moved
  // records between them. Esc with 2 marked records, for instance, leaves 3 + 2 = 5 in the layer
  // and an empty store.
  for (const TCase& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + " context " + std::to_string(c.context) + " bar mode " +
                 std::to_string(c.menuBarMode));
    PutRecords(BuildLayerFileName(0), 3);
    LayerRecordCounts[0] = 3;
    ClearVectorStore();
    if (c.store > 0) {
      // Writing the file does not announce the marking; without the flag the program would treat
      // the store as empty.
      PutRecords(kVectorStoreName, c.store);
      StoreHoldsData = 1;
    }
    ClearClipboardFile();
    if (c.clipboard > 0) PutRecords(kClipboardFileName, c.clipboard);
    CommandSubMode = c.context;
    MenuBarMode = c.menuBarMode;
    EXPECT_EQ(Wait(Rest() + "key " + c.key + "\n"), 0) << "an editing key gives no command";
    EXPECT_EQ(Records(BuildLayerFileName(0)), c.layerAfter);
    EXPECT_EQ(Records(kVectorStoreName), c.storeAfter);
    // File and flag describe the same marking and must agree after every key, whichever of the two
    // the key changed first.
    EXPECT_EQ(StoreHoldsData != 0, c.storeAfter > 0);
    EXPECT_EQ(Records(kClipboardFileName), c.clipboardAfter);
  }
}

TEST_F(InputWaitKeys, DelInTextObjectModeGivesTheDeleteCommand) {
  // In this sub mode Del hands command 1356 back to the caller, whereas the table above has it
  // return 0.
  CommandSubMode = 261;
  EXPECT_EQ(Wait(Rest() + "key Del\n"), 1356);
}

TEST_F(InputWaitKeys, CtrlSSavesUnderTheCurrentNameOnlyWithAMenuBar) {
  // The block holds a string with its length in front: 7 goes into name[0] and the seven
  // characters of the path into name[1] to name[7].
  uint8_t name[256] = {};
  const std::string drawing = ".\\K.SLD";
  name[0] = uint8_t(drawing.size());
  std::memcpy(name + 1, drawing.data(), drawing.size());
  PutParamBlock(26, name, sizeof name);
  // The refused save is tried first, while K.SLD does not exist yet, so an empty read proves that
  // nothing was written.
  MenuBarMode = 0;
  Wait(Rest() + "key ctrl+s\n");
  EXPECT_TRUE(screen->ReadFile("K.SLD").empty()) << "no save inside an interactive operation";
  MenuBarMode = 7;
  Wait(Rest() + "key ctrl+s\n");
  EXPECT_GT(screen->ReadFile("K.SLD").size(), 379u) << "the drawing was saved without asking";
}

TEST_F(InputWaitKeys, TabRunsTheHandleTransformAndTheWaitGoesOn) {
  // The mouse rests on the bar right of the titles, where nothing happens.
  const std::string onBar = "move " + std::to_string(MenuBarTitles[24].startPixel + 4) + " 8\n";
  // (The space bar does the same; the script's named Space key types no
  // character, so only Tab is scripted here.)
  for (const char* key : {"Tab"}) {
    SCOPED_TRACE(key);
    Wait(onBar);  // the mouse is on the bar from the first pass on
    // Cleared after the pointer has settled, so bit 16 can only come from the wait that follows.
    DisplayFlags = 0;
    MenuBarMode = 0;
    Wait(onBar + "key " + key + "\n");
    EXPECT_EQ(DisplayFlags & 16, 0) << "not inside an interactive operation";
    MenuBarMode = 7;
    DisplayFlags = 0;
    Wait(onBar + "key " + key + "\n");
    EXPECT_EQ(DisplayFlags & 16, 16) << "the transform ends in the marking mode";
    // One script holds both the key and the save click. Getting 3113 shows that the key did not
    // end the wait, which would have returned before the click.
    EXPECT_EQ(Wait(onBar + "key " + key + "\n" + Click(Centre(IconBarButtons.save), 38)), 3113)
        << "the wait continues after the transform";
    EXPECT_EQ(DisplayFlags & 16, 0) << "the saved command raised the marking button again";
    EXPECT_EQ(Journal().find("0643 : "), std::string::npos) << "the transform is not journalled";
  }
}

TEST_F(InputWaitKeys, ArrowKeysAreNoHotKeys) {
  // Up, Left, Right and Down carry the scan codes of H, K, M and P.
  ASSERT_EQ(SideMenuNumber, 2);
  // Puts the four risky letters on the first four items. A key event read by its scan code alone,
  // for example 0x48 for Up, would match H and click an item.
  SideItems[0].hotKey = 'H';
  SideItems[1].hotKey = 'K';
  SideItems[2].hotKey = 'M';
  SideItems[3].hotKey = 'P';
  for (const char* key : {"Up", "Left", "Right", "Down"}) EXPECT_EQ(Wait(Rest() + "key " + key + "\n"), 0) << key;
  // The counter-check: M now belongs to the third item, 3113, so the changed table is in use and
  // the arrows were really told apart from letters.
  EXPECT_EQ(Wait(Rest() + "key m\n"), 3113) << "the letter itself still clicks its item";
}

// --- the command cursor -----------------------------------------------------------

TEST_F(InputWait, TheCommandCursorComesBackAfterTheMenus) {
  // Mode 1 is set as both the saved and the present cursor, so a wait that loses it over the menus
  // is noticed by the checks below.
  SavedCursorMode = 1;
  CursorMode = 1;
  const int x = (DrawingArea.x1 + DrawingArea.x2) / 2, y = (DrawingArea.y1 + DrawingArea.y2) / 2;
  const std::string overMenus = "move " + std::to_string(SidePanelX1() + 30) + " " + std::to_string(SideItemTop(1) + 4) + "\n";
  CommandWord = 116;
  // The pointer crosses a side item and returns to the drawing before the click, so the cursor has
  // to change back within the wait.
  EXPECT_EQ(Wait(overMenus + "move " + std::to_string(x) + " " + std::to_string(y) + "\n" + Click(x, y)), 116);
  EXPECT_EQ(CursorMode, 1) << "the graphic window shows the command's cursor";
  // Here the pointer goes from the side menu to the save icon without entering the drawing, which
  // leaves the end of the wait to restore the cursor.
  EXPECT_EQ(Wait(overMenus + Click(Centre(IconBarButtons.save), 38)), 3113);
  EXPECT_EQ(CursorMode, 1) << "the end of the wait restores it as well";
  SavedCursorMode = 0;
}

// --- delayed hints ---------------------------------------------------------------------

// What the input hook saw during a wait: the hint drawn near (x, y), and
// the screen whole again once the mouse rested at (farX, farY).
struct THintWatch {
  // Borrowed from the running test case, which must keep the picture alive for as long as the hook
  // is installed.
  const std::vector<uint32_t>* before;
  int x, y, farX, farY;
  int16_t topic;
  // Set in this order: closing counts once the hint has been seen, so a hint that never opened
  // cannot pass as closed.
  bool drawn, closedAtFar;
  // A copy of the frame, needed because closing the hint empties the one in HintTimer while the
  // area still has to be compared.
  TPopupFrame box;
};
// The hook's lambda captures nothing, so it reaches the expectations and results of the running
// case through this global.
THintWatch hintWatch{};

class InputWaitHints : public InputWait {
 protected:
  // Writes a help file with the topics 7907 and 3113. The stream is a temporary and closes at the
  // end of the statement, so the text is on disk before a hint looks for it.
  void SetUp() override {
    InputWait::SetUp();
    std::ofstream(screen->Dir() / kHelpTextFileName, std::ios::binary)
        << "#7907 Menueleiste\r\nDie Titel oeffnen die Seiten des Seitenmenues.\r\nZweite Zeile\r\n\r\n"
        << "#3113 Speichern\r\nSpeichert die Zeichnung.\r\n|\r\n";
    SetHintDelay(5);  // half a second
  }
  // The hint is closed while the screen and its files still exist; the base class clears up after
  // that.
  void TearDown() override {
    CloseHint();
    InputWait::TearDown();
  }
  // The delay is kept in tenths of a second, low byte first: 5 is stored as 5 and 0, and 300 would
  // be 44 and 1. Reading the block first keeps bytes 0 to 100.
  void SetHintDelay(int tenths) {
    uint8_t block[103] = {};
    GetParamBlock(3, block, sizeof block);
    block[101] = uint8_t(tenths & 255);
    block[102] = uint8_t(tenths >> 8);
    PutParamBlock(3, block, sizeof block);
  }
  static std::string Move(int x, int y) { return "move " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
  // Pixels of the hint's box that changed, left of the side panel (the
  // side items under it change their highlight on their own).
  static int ChangedInHintBox(const std::vector<uint32_t>& before, const TPopupFrame& box) {
    int changed = 0;
    const std::vector<uint32_t> now = TScreen::Pixels();
    const int w = int(plat::WindowFrameBuffer().width), h = int(now.size()) / w;
    const int right = std::min<int>(box.right, SidePanelX1() - 1);
    for (int py = std::max<int>(box.top, 0); py <= std::min<int>(box.bottom, h - 1); ++py)
      for (int px = std::max<int>(box.left, 0); px <= std::min(right, w - 1); ++px)
        changed += (before[size_t(py * w + px)] & 0xFFFFFF) != (now[size_t(py * w + px)] & 0xFFFFFF);
    return changed;
  }
};

TEST_F(InputWaitHints, TheTimerShowsOnlyTheSameItemAfterTheDelay) {
  MouseX = 300;
  MouseY = 100;
  // Time passes on a virtual clock counted in microseconds, and the timer is looked at when
  // ShowDelayedHint is called again. With a delay of 500 ms, the call at 400 ms shows nothing and
  // the one at 600 ms does.
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);  // a new item starts the timer
  plat::AdvanceVirtualClock(400 * 1000);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  EXPECT_EQ(HintTimer.shown, 0) << "400 ms are less than the delay";
  plat::AdvanceVirtualClock(200 * 1000);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  EXPECT_EQ(HintTimer.shown, 1);
  EXPECT_GT(HintTimer.frame.lines, 0) << "the popup is open";
  // A change of area and topic has to close the popup at once and not after another delay.
  ShowDelayedHint(kHintSideItem, 3113);
  EXPECT_EQ(HintTimer.shown, 0) << "another item closes it and starts again";
  EXPECT_EQ(HintTimer.frame.lines, 0);

  plat::AdvanceVirtualClock(600 * 1000);
  // This call is the first for the new topic and merely starts its timer, so the clock is moved on
  // once more before the check.
  ShowDelayedHint(kHintSideItem, 4711);  // a topic the help file lacks
  plat::AdvanceVirtualClock(600 * 1000);
  ShowDelayedHint(kHintSideItem, 4711);
  EXPECT_EQ(HintTimer.frame.lines, 0) << "nothing is drawn for a missing topic";

  // Switches the delay off while the timer state of the previous topic is still around; even five
  // seconds must then show nothing.
  SetHintDelay(0);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  plat::AdvanceVirtualClock(5000 * 1000);
  ShowDelayedHint(kHintMenuBar, kMenuBarHintTopic);
  EXPECT_EQ(HintTimer.shown, 0) << "a delay of 0 switches the hints off";
}

TEST_F(InputWaitHints, AHintOpensAfterTheDelayAndClosesWhenTheMouseLeavesTheMenus) {
  struct TCase {
    const char* where;
    int x, y;
    int16_t topic;
  } const kCases[] = {
      {"menu bar", MenuBarTitles[0].startPixel + 12, 8, kMenuBarHintTopic},
      {"side item 2 (Speichern)", SidePanelX1() + 40, SideItemTop(2) + 6, 3113},
  };
  // Makes sure the chosen point lies on the titles, ahead of where the free part of the bar
  // begins.
  ASSERT_LT(kCases[0].x, MenuBarTitles[24].startPixel);
  const int farX = (DrawingArea.x1 + DrawingArea.x2) / 2, farY = (DrawingArea.y1 + DrawingArea.y2) / 2;
  TInputHook hook;
  // Runs inside the wait and sees states that are gone when Wait returns. It asks for changed
  // pixels besides the timer's fields, so a hint that was noted but not painted does not count.
  hook.poll = [](TInputHook&) {
    THintWatch& w = hintWatch;
    if (HintTimer.shown && HintTimer.hint == w.topic && HintTimer.frame.lines > 0 &&
        ChangedInHintBox(*w.before, HintTimer.frame) > 200) {
      w.drawn = true;
      w.box = HintTimer.frame;
    }
    // Zero changed pixels means that the background under the popup was put back completely, not
    // just that the timer was reset.
    if (w.drawn && MouseX == w.farX && MouseY == w.farY && !HintTimer.shown && ChangedInHintBox(*w.before, w.box) == 0)
      w.closedAtFar = true;
  };
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.where);
    // Parks the pointer in the drawing first, so the reference picture holds neither a hint nor a
    // highlighted item.
    Wait(Move(farX, farY));
    const std::vector<uint32_t> before = TScreen::Pixels();
    InputHook = &hook;
    hintWatch = THintWatch{&before, c.x, c.y, farX, farY, c.topic, false, false, {}};
    // 200 ms is less than the delay of 500 ms. The repeated move makes the wait look again after
    // the pause, and the pointer then leaves before the delay is up.
    Wait(Move(c.x, c.y) + "wait 200\n" + Move(c.x, c.y) + Move(c.x, c.y + 1) + Move(farX, farY) + "wait 50\n" +
         Move(farX, farY));
    EXPECT_FALSE(hintWatch.drawn) << "no hint before the delay";

    hintWatch = THintWatch{&before, c.x, c.y, farX, farY, c.topic, false, false, {}};
    // The same path with 700 ms, more than the delay. The save click at the end shows that opening
    // and closing both took place within one wait, which then still took commands.
    EXPECT_EQ(Wait(Move(c.x, c.y) + "wait 700\n" + Move(c.x, c.y) + Move(c.x, c.y + 1) + Move(farX, farY) +
                   "wait 50\n" + Move(farX, farY) + "wait 50\n" + Click(Centre(IconBarButtons.save), 38)),
              3113);
    // Removed before the next case replaces the picture, and before the hook itself goes out of
    // scope.
    InputHook = nullptr;
    EXPECT_TRUE(hintWatch.drawn) << "the hint box was drawn after the delay";
    EXPECT_TRUE(hintWatch.closedAtFar) << "the hint closed when the mouse left the menus, inside the wait";
  }
}

// --- the variant logo ------------------------------------------------------------------

// The logo strip, column by column (120 columns of 26 pixels).
std::vector<uint32_t> LogoColumns() {
  // Stores the strip column after column, 120 x 26 = 3120 values, so the pixel in column j and row
  // y sits at j * 26 + y. ScrollPhase depends on this order.
  std::vector<uint32_t> columns;
  for (int x = VariantLogoX; x < VariantLogoX + 120; ++x)
    for (int y = 0; y < 26; ++y) columns.push_back(TScreen::PixelAt(x, y) & 0xFFFFFF);
  return columns;
}

// The phase p (1..119) by which the strip is the drawn one scrolled, 0 none.
int ScrollPhase(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& now) {
  // Tries each shift and compares column j of the present strip with column (j + p) % 120 of the
  // drawn one. For p = 1, column 0 must equal the old column 1, and column 119 the old column 0.
  // The smallest match wins.
  for (int p = 1; p < 120; ++p) {
    bool same = true;
    for (int j = 0; j < 120 && same; ++j)
      for (int y = 0; y < 26 && same; ++y) same = now[size_t(j * 26 + y)] == drawn[size_t(((j + p) % 120) * 26 + y)];
    if (same) return p;
  }
  return 0;
}

// Low byte first, as BMP headers need it: 1078 becomes 36 04 00 00 in hex. The braces build the
// string from four characters, so zero bytes are kept.
std::string Put32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// An 8-bit BMP of w x h pixels whose columns run through the grey levels.
std::string ColumnStripeBmp(int w, int h) {
  // BMP rows are padded to a multiple of four bytes: a width of 102 takes 104, and 104 needs no
  // padding.
  const int row = (w + 3) / 4 * 4;
  // The pixels begin at 1078 = 14 bytes of file header + 40 of info header + 256 x 4 of palette.
  // For 104 x 24 the whole file has 1078 + 2496 = 3574 bytes.
  std::string b = "BM" + Put32(uint32_t(1078 + row * h)) + Put32(0) + Put32(1078) + Put32(40) + Put32(uint32_t(w)) +
                  Put32(uint32_t(h));
  // One plane and 8 bits per pixel. The length 4 is required, because the text holds zero bytes
  // and would otherwise end at the first of them.
  b += std::string("\x01\x00\x08\x00", 4) + Put32(0) + Put32(uint32_t(row * h)) + Put32(0) + Put32(0) + Put32(256) +
       Put32(0);
  for (int i = 0; i < 256; ++i) b += std::string{char(i), char(i), char(i), 0};
  // Neighbouring columns differ by 37 modulo 256; since 37 is odd, no value comes back within a
  // row of 104 pixels. That makes a shifted strip recognisable.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b += char((x * 37 + y) % 256);
    b += std::string(size_t(row - w), '\0');
  }
  return b;
}

TEST_F(InputWait, TheVariantLogoScrollsOnlyWhileTheAnimationSettingIsOn) {
  ASSERT_GT(VariantLogoX, 0) << "the short bar leaves room for the logo";
  const std::string keepFolder = ProgramFolderName;
  // Points the program folder at the test's own folder, closing backslash included, so the logo is
  // loaded from the bitmap written next.
  ProgramFolderName = plat::DosPathOf(screen->Dir().string()) + "\\";
  std::ofstream(screen->Dir() / "_TORV.BMP", std::ios::binary) << ColumnStripeBmp(104, 24);
  AnimationsOn = 0;
  DrawVariantLogo();
  // The strip as first drawn, with the setting off, is the reference for every phase measured
  // below.
  const std::vector<uint32_t> drawn = LogoColumns();
  // If some shift mapped the strip onto itself, a scroll by that amount would look like standing
  // still. A result of 0 rules this out.
  ASSERT_EQ(ScrollPhase(drawn, drawn), 0) << "a logo whose scroll could not be seen";
  // n passes 50 ms apart.
  const auto idle = [](int n) {
    // The x alternates between 300 and 301, so each pause is followed by a real move that gives
    // the wait another pass.
    std::string script;
    for (int i = 0; i < n; ++i) script += "wait 50\nmove " + std::to_string(300 + i % 2) + " 300\n";
    return script;
  };
  Wait(idle(3));
  EXPECT_EQ(LogoColumns(), drawn) << "the setting is off: the logo stands";

  AnimationsOn = 1;
  Wait(idle(3));
  const std::vector<uint32_t> first = LogoColumns();
  const int phase = ScrollPhase(drawn, first);
  EXPECT_GT(phase, 0) << "the logo scrolled cyclically";
  // Each wait starts the logo afresh; a longer wait scrolls it farther.
  Wait(idle(8));
  EXPECT_NE(LogoColumns(), first) << "the columns differ from those of the first wait";
  // The comparison holds as long as the longer scroll stays below a full turn of 120 columns,
  // after which the phase would start again from small values.
  EXPECT_GT(ScrollPhase(drawn, LogoColumns()), phase);
  AnimationsOn = 0;
  ProgramFolderName = keepFolder;
}

// The layer bar: the mouse resting on a layer's row shows beside it the
// layer, the name of its tool and its record count (the current layer's
// with the selection's records); leaving the bar for the graphic window
// closes it, and a row beyond the highest layer shows none.
TEST_F(InputWait, TheLayerBarTellsTheLayerItsToolAndItsRecords) {
  uint8_t block3[kParamBlockSizes[3]] = {};
  GetParamBlock(3, block3, kParamBlockSizes[3]);
  block3[86] = 1;  // the layer bar on
  PutParamBlock(3, block3, kParamBlockSizes[3]);
  // SetUp laid the screen out before the bar was switched on, so the layout has to run again to
  // give the bar its place.
  LayOutScreen();
  ASSERT_TRUE(LayerBar.used);
  const uint8_t keptHighest = HighestLayer, keptCurrent = CurrentLayer;
  HighestLayer = 3;
  CurrentLayer = 1;
  LayerRecordCounts[1] = 5;
  LayerRecordCounts[2] = 7;
  // The whole tool block is read, two names are changed and all of it is written back, which
  // leaves the other tool data alone.
  std::vector<TToolRecord> tools(200);
  GetParamBlock(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  // Names carry their length in the first byte: "Kugel 2 mm" stores 10 and then its ten
  // characters.
  const auto name = [&](int n, const std::string& text) {
    tools[size_t(n)].name[0] = uint8_t(text.size());
    std::memcpy(tools[size_t(n)].name + 1, text.data(), text.size());
  };
  name(1, "Kugel 2 mm");
  name(2, "Stichel 60");
  PutParamBlock(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  const TVectorRecord selection[3] = {{kRecContourStart, 1, 1, 0}, {kRecLinePoint, 2, 2, 0}, {kRecLinePoint, 3, 1, 0}};
  // The store file and its flag are set together; the three records are what the current layer's
  // count has to include.
  ASSERT_TRUE(WriteVectorRecords(kVectorStoreName, selection, 3, false));
  StoreHoldsData = 1;
  EXPECT_EQ(LayerTooltipText(2), GetMessageText(1511, -10) + " 2, Stichel 60, 7");
  // Layer 1 is the current one: its 5 records and the 3 selected ones make 8. Layer 2 shows its
  // plain 7.
  EXPECT_EQ(LayerTooltipText(1), "AktLayer, Kugel 2 mm, 8");

  const std::string dir = screen->Dir().string();
  const auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  // Rows are 20 pixels high and the 10 aims at the middle, so row 2 is met at y1 + 50 and row 5 at
  // y1 + 110. Row 5 lies beyond the highest layer, 3.
  const int x = LayerBar.x1 + 5, row2 = LayerBar.y1 + 2 * 20 + 10, row5 = LayerBar.y1 + 5 * 20 + 10;
  const int gx = (DrawingArea.x1 + DrawingArea.x2) / 2, gy = (DrawingArea.y1 + DrawingArea.y2) / 2;
  // The three states follow one another within a single wait, so each is saved as a picture. The
  // move is repeated after the pause to let the wait act on the resting pointer before the shot.
  const std::string script = "move " + at(x, row2) + "\nwait 5\nmove " + at(x, row2) + "\nshot " + dir +
                             "/row2.png\nmove " + at(gx, gy) + "\nwait 5\nmove " + at(gx, gy) + "\nshot " + dir +
                             "/away.png\nmove " + at(x, row5) + "\nwait 5\nmove " + at(x, row5) + "\nshot " + dir +
                             "/row5.png\n" + Click(x, row2);
  // The final click on row 2 ends the wait with 7927, so the tooltips before it did not block the
  // bar.
  EXPECT_EQ(Wait(script), 7927);
  // The tooltip's face beside the bar, at the row's height.
  const auto face = [&](const char* shot, int rowTop) {
    const torvtest::TPicture p = torvtest::ReadPng(screen->Dir() / shot);
    int n = 0;
    // Counts pixels of the tooltip's background colour in a band around the row, up to 200 pixels
    // to the right of the bar and no farther than the picture reaches.
    for (int py = rowTop - 1; py <= rowTop + 21 && py < p.height; ++py)
      for (int px = LayerBar.x2 + 1; px < LayerBar.x2 + 200 && px < p.width; ++px) n += p.At(px, py) == 0xFFFFE1u;
    return n;
  };
  EXPECT_GT(face("row2.png", LayerBar.y1 + 40), 200) << "the tooltip of layer 2";
  EXPECT_EQ(face("away.png", LayerBar.y1 + 40), 0) << "closed in the graphic window";
  EXPECT_EQ(face("row5.png", LayerBar.y1 + 100), 0) << "no layer 5";
  // Layer numbers are not among the globals the fixture resets, so the values kept at the start go
  // back here.
  HighestLayer = keptHighest;
  CurrentLayer = keptCurrent;
}

TEST(InputWaitNames, FixedNamesMenuTextsAndSilentCodes) {
  std::string name;
  // Names are compared byte for byte. The \x84 is a single byte, the a-umlaut of DOS code pages
  // 437 and 850, and the escape ends there because s is no hex digit.
  const struct {
    uint16_t code;
    const char* name;
  } kFixed[] = {{40, "MarkPos"},          {41, "markieren"},   {45, "markieren-SecMenu"},
                {1093, "CAD-Parameter"},  {1306, "Fr\x84serSpur"}, {7927, "SetAktLayer"},
                {9948, "Relief VTR:"}};
  for (const auto& f : kFixed) {
    EXPECT_TRUE(CommandJournalName(f.code, name));
    EXPECT_EQ(name, f.name) << f.code;
  }
  // A false result means that the code has no journal name, which fits the layer button's 7926
  // being absent from the journal above.
  EXPECT_FALSE(CommandJournalName(0, name));
  EXPECT_FALSE(CommandJournalName(7926, name));
}

TEST(InputWaitNames, DragCommands) {
  // The codes are single values, not ranges: 114 and 116 are drag commands, 115 between them is
  // not. A left click in the drawing repeats a standing command of this kind.
  for (uint16_t code : {44, 69, 93, 101, 105, 107, 114, 116, 121, 611, 613, 618, 633, 635, 651, 653, 1112})
    EXPECT_TRUE(IsDragCommand(code)) << code;
  // Mostly direct neighbours of accepted codes, such as 612 between 611 and 613, so a test widened
  // to a range would fail here.
  for (uint16_t code : {0, 41, 92, 102, 108, 115, 122, 612, 619, 632, 636, 650, 654, 1111, 1113})
    EXPECT_FALSE(IsDragCommand(code)) << code;
}

}  // namespace

}  // namespace input_wait_test
