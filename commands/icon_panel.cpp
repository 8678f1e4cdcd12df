// The icon panel: its table, the group filling from the menu pages, drawing
// and the mouse.
//
// Sections:
//   the item table and its layout
//   filling a group from the menu pages
//   drawing
//   the mouse in the panel and the side list
//   the menu tables
#include "commands/icon_panel.h"

#include <cstdlib>

#include "ui/buttons_controls.h"
#include "commands/command_names.h"
#include "ui/graphic_controls.h"
#include "commands/hints.h"
#include "commands/wait_state.h"
#include "commands/menu_bar.h"
#include "commands/menu_pages.h"
#include "commands/side_menu.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "ui/panels.h"
#include "view/character_cells.h"

// Holds the icon panel's item table, fills it for a group of menu pages, draws it and turns mouse
// clicks into commands. EnsureMenuTables must have allocated the items before a fill has an
// effect; FillIconPanel then writes row 1 and appends the pages through the shared running index
// fillIndex. In each pass of the input wait HandleSideMenuArea decides whether the text list or
// the panel has the mouse, and TrackIconPanel raises an item or passes a click to ClickIconItem. A
// click either refills the panel for another group or leaves its command in CommandWord and
// CommandGiven. Drawing and mouse code share IconPanelState.
TIconPanelState IconPanelState;

namespace {

constexpr plat::TColorRef kPanelGrey = plat::Rgb(192, 192, 192);
constexpr plat::TColorRef kPanelOff = plat::Rgb(220, 220, 220);

// The next item a page fills (1..97).
int fillIndex = 7;

std::string Cut(const std::string& text, size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// A blank item takes the panel label as its caption, so pointing at a gap shows the group's name
// in the label strip. The label must therefore be set before blanks are written.
void BlankItem(int i) { SetIconPanelItem(i, 0, IconPanelState.label, ""); }

int RowOf(int i) { return (i - 1) / kIconPanelColumns + 1; }
bool AtRowStart(int i) { return (i - 1) % kIconPanelColumns == 0; }

// Rows outside 1..16 are ignored: a full table leaves the index at 97, whose row is 17.
void MarkRow(int row, uint8_t mark) {
  if (row >= 1 && row <= kIconPanelRows) IconPanelState.rowMarks[row - 1] = mark;
}

// Blank items up to and including the first item of the next row; the index
// stops on that item. At a row's first item nothing changes, but index 1
// pads to 7. mark (1 or 2) goes to the row the index then stands in.
void FillToNextRow(uint8_t mark) {
  // Example: index 9 is in row 2, so the target is 13; items 9 to 13 are blanked and the next
  // caption overwrites 13.
  if (fillIndex == 1 || !AtRowStart(fillIndex)) {
    const int target = (RowOf(fillIndex)) * kIconPanelColumns + 1;
    // In row 16 the target is 97, so the loop also stops at item 96, while the index still moves
    // to 97, the sign that the table is full.
    for (int i = fillIndex; i <= target && i <= kIconPanelItems; ++i) BlankItem(i);
    fillIndex = target;
  }
  if (mark != 0) MarkRow(RowOf(fillIndex), mark);
}

// Pages one after the other; between two a new row (with the separator mark
// when marked).
void ReadPages(const int32_t* pages, int count, uint8_t boundaryMark) {
  for (int k = 0; k < count; ++k) {
    ReadIconPanelPage(pages[k]);
    // No boundary follows the last page. When a page ends exactly at a row's end, no blank row is
    // added and only the mark is set.
    if (k + 1 < count && fillIndex <= kIconPanelItems) FillToNextRow(boundaryMark);
  }
}

// The page is kept because EnsureMenuTables passes it back as the group when it rebuilds the
// tables, so each page set here must lie in the group being filled, as 3 does for group 2. The
// layer button is redrawn only once it has a width.
void SetPanelPage(int16_t page) {
  IconPanelState.page = page;
  if (ViewBarButtons[0].x2 > ViewBarButtons[0].x1) DrawLayerButton(CurrentLayer, 0);
}

// The side menu of menu-bar title k, when it is not the current one.
void ShowSideMenuOfTitle(int k) {
  if (k < 1 || k > kMenuBarTitles) return;
  // A title that opens no page (no menu bar drawn yet) leaves the side menu.
  if (MenuBarTitles[k - 1].code < 9900) return;
  // Title codes are 9900 plus the side menu number, so 9907 opens side menu 7.
  const int16_t menu = int16_t(MenuBarTitles[k - 1].code - 9900);
  if (SideMenuNumber == menu) return;
  LoadSideMenu(menu);
  DrawSideTextList();
  if (ViewBarButtons[0].x2 > ViewBarButtons[0].x1) DrawLayerButton(CurrentLayer, 0);
  // Only the grey ground and the label are painted here. The items are still being filled at this
  // point, so drawing them is left to the caller, as ClickIconItem does after the fill.
  if (IconPanelState.box.x2 > IconPanelState.box.x1) {
    EraseMouseCursor();
    FillColorRect(IconPanelState.box.x1, IconPanelState.box.y1, IconPanelState.box.x2, IconPanelState.box.y2,
                  kPanelGrey);
    DrawIconPanelLabel(IconPanelState.label, false, false);
  }
  IconPanelInFront = 1;
  DrawMenuBarTitles();
  IconPanelState.menuGroup = menu;
}

// Runs last in a fill because it decides what command state the fill leaves behind: with the
// relief guide active the fill itself gives command 9998, otherwise mark mode is entered.
void FinishIconGroup() {
  if (IconPanelState.reliefGuideActive) {
    CommandWord = 9998;
    CommandGiven = 1;
  } else {
    EnterMarkMode();
  }
}

// Gives the relief group's own command as if it had been chosen. Marker value 2 differs from 1,
// the only value for which ResetBarButtons puts the corner marker on the parameter icon.
void GiveReliefGroup(uint16_t code) {
  CommandWord = code;
  CommandGiven = 1;
  IconPanelState.parameterMarker = 2;
}

// The table is reused between groups, so the items behind the last page must be cleared, or
// commands of the previous group would stay clickable there.
void BlankRest() {
  for (int i = fillIndex; i <= kIconPanelItems; ++i) BlankItem(i);
  fillIndex = kIconPanelItems + 1;
}

// One tab of row 1: the group it opens, the message with its caption, and its picture names when
// unselected and selected. While a tab is selected the row is drawn as one bitmap, and these names
// then only tell DrawTabPicture that the cell is in use.
struct TTab {
  int16_t code;
  int16_t message;
  const char* picture;
  const char* selected;
};
constexpr TTab kTabs[5] = {{kIconPanelTabGroups[0], 692, "MenDatei1", "_MenDatei1A"},
                           {kIconPanelTabGroups[1], 693, "MenZeichnen3", "_MenZeichnen3A"},
                           {kIconPanelTabGroups[2], 695, "MenWBahn1", "_MenWBahn1A"},
                           {kIconPanelTabGroups[3], 697, "MenRelief", "_MenReliefA"},
                           {kIconPanelTabGroups[4], 696, "MenRelVTR", "_MenRelVTRA"}};

// Several side menus share a tab: 46 gives tab 4 and 0 gives tab 1. Numbers such as 9 and 10 give
// 0, no tab, which is why FillIconPanelForMenu first maps them to 4 and 2.
int TabOfGroup(int16_t group) {
  if (group == 0 || group == 2 || group == 3) return 1;
  if (group == 1 || group == 4) return 2;
  if (group == 7 || group == 8) return 3;
  if (group >= 44 && group <= 47) return 4;
  if (group >= 48 && group <= 50) return 5;
  return 0;
}

void FillTabs(int16_t group) {
  const int selected = TabOfGroup(group);
  for (int t = 1; t <= 5; ++t) {
    const TTab& tab = kTabs[t - 1];
    const std::string caption = GetMessageText(tab.message, -19);
    SetIconPanelItem(t, tab.code, caption, t == selected ? tab.selected : tab.picture);
    if (t == selected) {
      IconPanelState.label = Cut(caption, kIconLabelMax);
      IconPanelState.selectedTab = uint8_t(t);
    }
  }
  SetIconPanelItem(6, 0, "", "");
  // The brackets count towards the 19 characters, so a caption of up to 17 keeps both. Blanks
  // written after this point take over the bracketed label.
  IconPanelState.label = Cut("[" + IconPanelState.label + "]", kIconLabelMax);
}

// The panel sets of some variants; true when the variant has one.
bool FillVariantSet(uint8_t selectTitle) {
  const int16_t v = VariantNumber;
  const bool keepWhileLeaving = (v == 7 || (v >= 15 && v <= 18) || v == 20) && CommandWord >= 9998;
  if (v == 5 || v == 19 || v == 21) {
    IconPanelState.label = Cut("[" + GetProgramTitle() + "]", kIconLabelMax);
  } else if (v == 7 || (v >= 15 && v <= 18) || v == 20) {
    IconPanelState.label = Cut("[" + GetProgramTitle() + "]", kIconLabelMax);
  } else {
    return false;
  }
  // With a leave or end command (9998 and up) pending, only the label is renewed. Going on would
  // reach GiveReliefGroup, which would replace that command with 9948.
  if (keepWhileLeaving) return true;
  fillIndex = 1;
  // These variants have no tabs. selectedTab stays 0, so no tab bitmap is drawn and the items of
  // row 1 are drawn one by one like the others.
  for (int i = 1; i <= 6; ++i) BlankItem(i);
  fillIndex = 7;
  if (v == 5 || v == 19) {
    if (selectTitle == 1) ShowSideMenuOfTitle(1);
    SetPanelPage(3);
    static const int32_t kPages5[] = {2, 5, 6, 7, 10};
    static const int32_t kPages19[] = {1, 2, 3, 4};
    if (v == 5) ReadPages(kPages5, 5, 1);
    else ReadPages(kPages19, 4, 1);
    BlankRest();
    FinishIconGroup();
  } else if (v == 7) {
    // Codes from 9998 on in row 1 are run as commands by ClickIconItem; smaller ones there would
    // be taken for groups to open.
    SetIconPanelItem(1, 9998, "STL + Programend", "STL3DSystems");
    SetIconPanelItem(2, 9999, "Programend", "ProgEnde");
    SetPanelPage(48);
    static const int32_t kPages7[] = {48, 49, 45, 46, 47, 10};
    ReadPages(kPages7, 6, 1);
    BlankRest();
    GiveReliefGroup(9948);
  } else if (v == 21) {
    BlankRest();
  } else {
    SetPanelPage(45);
    static const int32_t kPages15[] = {45, 43, 10};
    ReadPages(kPages15, 3, 1);
    BlankRest();
    GiveReliefGroup(9948);
  }
  return true;
}

// LayOutIconPanel leaves an all-zero box when the side menu has no icon area, and this test then
// keeps the panel from being drawn.
bool PanelHasWidth() {
  return IconPanelState.box.x2 > IconPanelState.box.x1 && IconPanelState.box.y2 > IconPanelState.box.y1;
}
bool PanelDrawable() { return VariantNumber != 23 && CurrentMenuStyle() != 1 && PanelHasWidth(); }

void DrawRowLines() {
  for (int r = 1; r <= kIconPanelRows - 1; ++r) {
    // The line lies in the 6-pixel gap between two rows: row 1 items end at y1 + 55, the line
    // above row 2 is at y1 + 58 and the row 2 items start at y1 + 61.
    const int y = IconPanelState.box.y1 + 26 + 32 * (r - 1);
    if (IconPanelState.rowMarks[r - 1] == 1) {
      DrawEtchedLine(IconPanelState.box.x1 + 4, y, IconPanelState.box.x2 - 4);
    } else if (IconPanelState.rowMarks[r - 1] == 2) {
      SetPenColor(7);
      DrawScreenLine(IconPanelState.box.x1 + 4, y, IconPanelState.box.x2 - 4, y);
    }
  }
  SetRopCopy();
}

void DrawTabPicture() {
  if (IconPanelState.selectedTab < 1 || IconPanelState.selectedTab > 5) return;
  const std::string picture = "_KReiter" + std::to_string(IconPanelState.selectedTab) + "_7";
  // One bitmap shows all tabs with the selected one in front. Cells whose item has no picture,
  // such as item 6, are painted over in grey afterwards.
  DrawResourceBitmap(IconPanelState.box.x1 + 2, IconPanelState.box.y1 + 28, 166, 30, kRopSrcCopy, picture);
  for (int i = 1; i <= 6; ++i) {
    if (IconPanelState.items == nullptr || !IconPanelState.items[i - 1].picture.empty()) continue;
    const TButtonRect& b = IconPanelState.boxes[i - 1];
    FillColorRect(b.x1 + 2, b.y1 + 4, b.x2 - 4, b.y2 - 3, kPanelGrey);
  }
}

bool StoreEmpty() { return StoreHoldsData == 0; }

// A click on item i (active): the command, the middle-click variants, the
// tab switch.
void ClickIconItem(int i, uint8_t buttons) {
  EraseMouseCursor();
  DrawIconPanelItem(i, 1, false);
  const int16_t code = IconPanelState.items[i - 1].code;
  // The sign only says that the command needs data in the store; the command itself is the
  // absolute value.
  uint16_t command = uint16_t(std::abs(int(code)));
  // The middle button gives a neighbouring command for these four codes; for the others it acts
  // like the left button.
  if (buttons == 1) {
    switch (command) {
      case 38: command = 39; break;
      case 618: command = 627; break;
      case 3187: command = 3188; break;
      case 8992: command = 8993; break;
      default: break;
    }
  }
  CommandWord = command;
  WaitForMouseRelease();
  DrawIconPanelItem(i, 0, false);
  // In row 1 a code below 9998 is a group: the panel is refilled and redrawn, and CommandGiven is
  // not set here. What the fill itself gives, such as 9944 for the relief group, still counts.
  if (i < 7 && command < 9998) {
    FillIconPanel(int16_t(command), 1);
    // ShowSideMenuOfTitle returns early when the side menu is already the right one and then
    // leaves menuGroup alone, so it is set here as well.
    if (IconPanelState.reliefGuideActive && command <= 10) IconPanelState.menuGroup = int16_t(command);
    EraseMouseCursor();
    // The wipe starts at y1 + 26 and so spares the label strip, which ends at y1 + 24.
    FillColorRect(IconPanelState.box.x1 + 2, IconPanelState.box.y1 + 26, IconPanelState.box.x2 - 2,
                  IconPanelState.box.y2 - 2, kPanelGrey);
    DrawTabPicture();
    for (int k = 1; k <= kIconPanelItems; ++k) DrawIconPanelItem(k, 0, !IsIconItemActive(k));
    DrawRowLines();
    IconPanelState.storeFlagAtDraw = StoreEmpty() ? 1 : 0;
    // All items have just been drawn flat, so there is no raised one left to put back.
    IconPanelState.raisedItem = 0;
  } else {
    CommandGiven = 1;
  }
}

}  // namespace

// --- the item table and its layout ----------------------------------------------------

int16_t IconPanelHintTopic(int item, int16_t code) {
  if (code == 0) return 0;
  // A tab's group has its topic at the group + 9900; the leave and end
  // commands some variants put into the first row have their own.
  if (item <= 6) return code < 9900 ? int16_t(code + 9900) : code;
  return code < 0 ? int16_t(-code) : code;
}

// The result tells EnsureMenuTables whether the table is new and still has to be filled. The
// members' default initialisers make the new items blank.
bool AllocateIconPanelItems() {
  if (IconPanelState.items != nullptr) return false;
  IconPanelState.items = new TIconPanelItem[kIconPanelItems];
  return true;
}

// The null pointer makes the next EnsureMenuTables build the tables again, and makes a second call
// harmless.
void FreeIconPanelItems() {
  delete[] IconPanelState.items;
  IconPanelState.items = nullptr;
}

void LayOutIconPanel() {
  IconPanelState.box =
      TButtonRect{1, SideMenuIconArea.x1, SideMenuIconArea.y1, SideMenuIconArea.x2, SideMenuIconArea.y2};
  if (!SideMenuIconArea.used) IconPanelState.box = TButtonRect{};
  for (int i = 1; i <= kIconPanelItems; ++i) {
    const int r = RowOf(i), c = (i - 1) % kIconPanelColumns + 1;
    // Example: item 9 is row 2, column 3, so its left edge is x1 + 57 and its top y1 + 61.
    const int left = IconPanelState.box.x1 + 5 + 26 * (c - 1), top = IconPanelState.box.y1 + 29 + 32 * (r - 1);
    IconPanelState.boxes[i - 1] = TButtonRect{1, int16_t(left), int16_t(top), int16_t(left + 26), int16_t(top + 26)};
  }
  IconPanelInFront = 0;
  IconPanelState.storeFlagAtDraw = 0;
}

// An index outside 1..96 or a missing table is ignored, so fill loops need no check of their own.
void SetIconPanelItem(int i, int16_t code, const std::string& caption, const std::string& picture) {
  if (i < 1 || i > kIconPanelItems || IconPanelState.items == nullptr) return;
  TIconPanelItem& item = IconPanelState.items[i - 1];
  item.code = code;
  item.caption = Cut(caption, kIconCaptionMax);
  item.picture = Cut(picture, kCommandNameMax);
}

// Lines in order: kind "0" skipped; "2" and "3" start a new row ("3" marks
// it as a group head); a caption takes the next item with its command's
// picture; one empty line at the start or right after a caption leaves one
// blank item unless the index stands at a row's first column.
// --- filling a group from the menu pages ----------------------------------------------

void ReadIconPanelPage(int32_t page) {
  bool afterCaption = true;
  for (int k = 1; k <= kMenuPageLines && fillIndex <= kIconPanelItems; ++k) {
    TMenuLine line;
    ReadMenuLine(page, k, line);
    const char kind = MenuLineIconKind(line);
    if (kind == '0') continue;
    // The new row starts before the caption of the same line is read, so that caption becomes the
    // row's first item.
    if (kind == '2') FillToNextRow(0);
    else if (kind == '3') FillToNextRow(2);
    // Moving to the next row from row 16 sets the index to 97, beyond the table.
    if (fillIndex > kIconPanelItems) break;
    const std::string caption = MenuLineCaption(line);
    if (!caption.empty()) {
      const int32_t number = DecodeMenuLineNumber(line);
      // Item codes have 16 bits; a larger number is held at the limit instead of wrapping to
      // another command, so 40000 becomes 32767.
      int16_t code = int16_t(number < -32768 ? -32768 : number > 32767 ? 32767 : number);
      std::string picture;
      LookupCommandName(code, picture);
      SetIconPanelItem(fillIndex, code, caption, picture);
      ++fillIndex;
      afterCaption = true;
    } else {
      // Only the first of several empty lines leaves a gap. With captions in items 7 and 8
      // followed by two empty lines, item 9 is blank and the next caption goes to item 10.
      if (afterCaption && !AtRowStart(fillIndex)) {
        BlankItem(fillIndex);
        ++fillIndex;
      }
      afterCaption = false;
    }
  }
}

void FillIconPanel(int16_t group, uint8_t selectTitle) {
  if ((MenuBarMode & 4) == 0) return;
  if (IconPanelState.items == nullptr) return;
  IconPanelState.label.clear();
  for (uint8_t& mark : IconPanelState.rowMarks) mark = 0;
  IconPanelState.selectedTab = 0;
  if (VariantNumber == 23) return;
  // A variant with its own set is complete here; the tabs and groups below are for the others.
  if (FillVariantSet(selectTitle)) return;

  // The tabs come first because they set the label that the blank items copy. The index then
  // starts at 7, the first item below row 1.
  FillTabs(group);
  fillIndex = 7;
  if (group == 0 || group == 2 || group == 3) {
    if (selectTitle == 1) ShowSideMenuOfTitle(1);
    SetPanelPage(3);
    static const int32_t kPages[] = {2, 3, 10};
    ReadPages(kPages, 3, 1);
    BlankRest();
    FinishIconGroup();
  } else if (group == 1 || group == 4) {
    if (selectTitle == 1) ShowSideMenuOfTitle(3);
    SetPanelPage(4);
    static const int32_t kPages[] = {4, 9, 5, 6};
    ReadPages(kPages, 4, 1);
    BlankRest();
    FinishIconGroup();
  } else if (group == 7 || group == 8) {
    if (selectTitle == 1) ShowSideMenuOfTitle(8);
    SetPanelPage(7);
    static const int32_t kPages[] = {7, 8};
    ReadPages(kPages, 2, 1);
    BlankRest();
    FinishIconGroup();
  } else if (group >= 44 && group <= 47) {
    SetPanelPage(44);
    static const int32_t kPages[] = {45, 46, 47};
    ReadPages(kPages, 3, 1);
    BlankRest();
    GiveReliefGroup(9944);
  } else if (group >= 48 && group <= 50) {
    SetPanelPage(48);
    static const int32_t kPages[] = {48, 49, 50};
    // Mark 0: the pages still start on new rows but without a separator; lines appear only where a
    // page marks a group head itself.
    ReadPages(kPages, 3, 0);
    BlankRest();
    GiveReliefGroup(9948);
  } else {
    // A group no tab covers, such as 5, shows page 2; the stored page stays as it was and no
    // command is given.
    ReadIconPanelPage(2);
    BlankRest();
  }
}

void FillIconPanelForMenu(int16_t n) {
  if (n == -1) return;
  int16_t group = n;
  // Numbers not listed pass unchanged, so 46 stays 46 and is sorted out by FillIconPanel. The fill
  // runs with selectTitle 0 and leaves the side menu as it is.
  if (n == 2 || n == 3 || n == 10) group = 2;
  else if (n == 4 || n == 5 || n == 6 || n == 9) group = 4;
  else if (n == 7 || n == 8) group = 7;
  FillIconPanel(group, 0);
}

// --- drawing --------------------------------------------------------------------------

bool IsIconItemActive(int i) {
  if (i < 1 || i > kIconPanelItems || IconPanelState.items == nullptr) return false;
  return IconPanelState.items[i - 1].code > 0 || StoreHoldsData != 0;
}

// Points in the gap between two rows or in the label strip belong to no item and give 0.
int IconPanelItemAt(int x, int y) {
  for (int i = 1; i <= kIconPanelItems; ++i)
    if (IsPointInButton(IconPanelState.boxes[i - 1], x, y)) return i;
  return 0;
}

void DrawIconPanelItem(int i, uint8_t look, bool dimmed) {
  if (i < 1 || i > kIconPanelItems || IconPanelState.items == nullptr) return;
  // With a tab selected, row 1 is a single bitmap from DrawTabPicture, which drawing single items
  // would damage.
  if (i <= 6 && IconPanelState.selectedTab >= 1 && IconPanelState.selectedTab <= 5) return;
  const TButtonRect& b = IconPanelState.boxes[i - 1];
  const TIconPanelItem& item = IconPanelState.items[i - 1];
  if (look == 0) {
    FillColorRect(b.x1, b.y1, b.x2, b.y2, kPanelGrey);
  } else {
    DrawCaptionButton("", b, 260, look == 1 ? 1 : 0, 274);
  }
  if (item.picture.empty()) {
    FillColorRect(b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1, kPanelGrey);
    return;
  }
  // The 16 x 16 picture is centred in the 26 x 26 box by the inset of 5. Dimming copies it with
  // inverted colours, so no second picture is needed.
  DrawResourceBitmap(b.x1 + 5, b.y1 + 5, 16, 16, dimmed ? kRopNotSrcCopy : kRopSrcCopy, item.picture);
}

void DrawIconPanelLabel(const std::string& text, bool active, bool bright) {
  if (CurrentMenuStyle() == 1 || IconPanelShown == 0 || !PanelHasWidth()) return;
  const int x1 = IconPanelState.box.x1 + 4, y1 = IconPanelState.box.y1 + 4, x2 = IconPanelState.box.x2 - 4,
            y2 = IconPanelState.box.y1 + 24;
  if (active) {
    DrawRaisedEdge(x1, y1, x2, y2);
    DrawTitleGradient(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  } else {
    DrawBevelFrame(x1, y1, x2, y2);
    FillColorRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, kPanelGrey);
  }
  SetPenColor(bright ? 261 : 260);
  const int w = MeasureTextWidth(text);
  DrawScreenText((IconPanelState.box.x1 + IconPanelState.box.x2) / 2 - w / 2, IconPanelState.box.y1 + 12 - 4, text);
  SetRopCopy();
}

void DrawIconPanel() {
  if (!PanelDrawable()) return;
  // A hidden panel only gets its ground colour; neither the items nor IconPanelInFront are
  // touched.
  if (IconPanelShown == 0) {
    FillColorRect(IconPanelState.box.x1, IconPanelState.box.y1, IconPanelState.box.x2, IconPanelState.box.y2,
                  kPanelOff);
    IconPanelState.storeFlagAtDraw = 0;
    return;
  }
  EraseMouseCursor();
  IconPanelInFront = 1;
  FillColorRect(IconPanelState.box.x1, IconPanelState.box.y1, IconPanelState.box.x2, IconPanelState.box.y2, kPanelGrey);
  DrawIconPanelLabel(IconPanelState.label, false, false);
  EnsureMenuTables();
  DrawTabPicture();
  int lastTop = IconPanelState.box.y1;
  for (int i = 1; i <= kIconPanelItems; ++i) {
    DrawIconPanelItem(i, 0, !IsIconItemActive(i));
    if (IconPanelState.items != nullptr && IconPanelState.items[i - 1].code > 0)
      lastTop = IconPanelState.boxes[i - 1].y1;
  }
  // The maker's logo in the free room below the last item.
  DrawMakerLogo(IconPanelState.box.x1, lastTop + 16, IconPanelState.box.x2, 3.0f, IconPanelState.box.y2);
  // The lines come after the items and the logo, so that neither paints over them.
  DrawRowLines();
  IconPanelState.storeFlagAtDraw = StoreEmpty() ? 1 : 0;
}

void RefreshSelectionItems() {
  const uint8_t style = CurrentMenuStyle();
  // The panel must be in front, since the side text list may cover the same area and would be
  // painted over.
  if ((style != 2 && style != 3) || IconPanelShown == 0 || IconPanelInFront == 0 || !PanelHasWidth()) return;
  EraseMouseCursor();
  EnsureMenuTables();
  DrawTabPicture();
  for (int i = 1; i <= kIconPanelItems; ++i)
    if (IconPanelState.items[i - 1].code < 0) DrawIconPanelItem(i, 0, !IsIconItemActive(i));
  DrawRowLines();
  IconPanelState.storeFlagAtDraw = StoreEmpty() ? 1 : 0;
}

// --- the mouse in the panel and the side list -----------------------------------------

void EndIconPanelHighlight() {
  // Only active items are ever drawn raised, so an inactive one needs no redraw; its caption in
  // the label strip is still replaced by the group label.
  if (IconPanelState.raisedItem > 0 && IsIconItemActive(IconPanelState.raisedItem))
    DrawIconPanelItem(IconPanelState.raisedItem, 0, false);
  if (IconPanelState.raisedItem > 0) DrawIconPanelLabel(IconPanelState.label, false, false);
  IconPanelState.raisedItem = 0;
}

void TrackIconPanel() {
  const int item = IconPanelItemAt(MouseX, MouseY);
  if (item == 0) {
    CloseHint();
    EndIconPanelHighlight();
    return;
  }
  EnsureMenuTables();
  const int16_t code = IconPanelState.items[item - 1].code;
  // Called in every pass, also over an unchanged item, because the hint's delay is only checked by
  // these calls. It therefore has to stand before the early returns below.
  ShowDelayedHint(kHintIconPanel, IconPanelHintTopic(item, code));
  const uint8_t buttons = WaitButtonState();
  const bool active = IsIconItemActive(item);
  if (buttons != 0) {
    // A click on an inactive item is swallowed: no command is given and the highlight stays.
    if (active) ClickIconItem(item, buttons);
    return;
  }
  if (item == IconPanelState.raisedItem) return;
  if (active) DrawIconPanelItem(item, 2, false);
  if (IconPanelState.raisedItem > 0 && IsIconItemActive(IconPanelState.raisedItem))
    DrawIconPanelItem(IconPanelState.raisedItem, 0, false);
  // An inactive item is not raised, but its caption is shown in the darker text form. It is
  // recorded as raisedItem all the same, so that leaving it restores the label.
  DrawIconPanelLabel(IconPanelState.items[item - 1].caption, true, active);
  IconPanelState.raisedItem = int16_t(item);
}

// Each row is 17 pixels high: one heading row plus items 0 to LastSideItem. With LastSideItem 9
// that is 11 rows, so the bottom lies 189 pixels below the panel's top.
int16_t SideTextListBottom() { return int16_t(SidePanelY1() + 17 * (LastSideItem + 2) + 2); }

namespace {
bool MouseInPanel() { return IsPointInButton(IconPanelState.box, MouseX, MouseY); }
bool MouseInList(int16_t listBottom) {
  return MouseX >= SidePanelX1() && MouseX <= SidePanelX2() && MouseY >= SidePanelY1() + 17 &&
         MouseY <= listBottom && LastSideItem >= 0;
}
// The click rule of the side text list: a command on a left or middle
// click, then the buttons are released.
void ClickSideList() {
  TrackSideTextList(MouseX, MouseY);
  const uint8_t buttons = WaitButtonState();
  if (buttons != 2 && buttons != 1) return;
  const int item = SideItemAt(MouseY);
  const uint16_t code = SideItemClickCode(item, buttons);
  if (code == 0) return;
  CommandWord = code;
  CommandGiven = 1;
  // Waiting for the release keeps one press from being read as a second click in a later pass.
  WaitForMouseRelease();
}
}  // namespace

bool HandleSideMenuArea(int16_t& listBottom, bool& overlap) {
  const uint8_t style = CurrentMenuStyle();
  if (style == 1 || style < 1 || style > 3) IconPanelInFront = 0;
  if (IconPanelInFront) {
    if (MouseInPanel() && IconPanelShown) {
      TrackIconPanel();
      return true;
    }
    // The mouse has left the panel while it is in front: hint and highlight go first, whatever
    // area takes the pass next.
    CloseHint();
    EndIconPanelHighlight();
    if (!MouseInList(listBottom)) return false;
    // In style 2 the list does not take the mouse from the panel, so the pass goes on to the
    // caller's other areas.
    if (style == 2) return false;
    IconPanelInFront = 0;
    DrawIconPanelLabel(IconPanelState.label, false, false);
    // The list needs repainting only where the panel could have covered it, which is when the two
    // overlap.
    if (overlap) DrawSideTextList();
    ClickSideList();
    return true;
  }
  EndIconPanelHighlight();
  // The side menu may have changed since the last pass, so the caller's copies are worked out anew
  // before the hit test.
  listBottom = SideTextListBottom();
  overlap = listBottom >= IconPanelState.box.y1;
  if (MouseInList(listBottom)) {
    if (style == 2 && IconPanelShown) return false;
    ClickSideList();
    return true;
  }
  CloseHint();
  if (MouseInPanel() && IconPanelShown && style != 1 && PanelHasWidth()) {
    // Must be set before RefreshSelectionItems, which does nothing while the panel is not in
    // front.
    IconPanelInFront = 1;
    // A full redraw is needed when the list may have painted over the panel or one was requested.
    // Otherwise only items that depend on the store are renewed, if its state changed: drawn with
    // an empty store the flag is 1, and it equals the current state once the store holds data.
    if (overlap || IconPanelState.redrawRequest)
      DrawIconPanel();
    else if (IconPanelState.storeFlagAtDraw == (StoreHoldsData ? 1 : 0))
      RefreshSelectionItems();
    IconPanelState.redrawRequest = 0;
    DrawIconPanelLabel(IconPanelState.label, false, false);
    TrackIconPanel();
    return true;
  }
  return false;
}

// --- the menu tables ------------------------------------------------------------------

void EnsureMenuTables() {
  // An existing item table means everything is built, so calling this before each use costs almost
  // nothing.
  if (!AllocateIconPanelItems()) return;
  // The names must be there before the fill, because ReadIconPanelPage looks up each item's
  // picture in them.
  EnsureCommandNameTable();
  FillIconPanel(IconPanelState.page, 1);
}

// Releases the memory too, not just the pointers; it does exactly what FreeMenuTables does.
void ClearMenuTablePointers() { FreeMenuTables(); }

// Both tables go together: EnsureMenuTables tests only the item table, so names freed alone would
// not be built again.
void FreeMenuTables() {
  FreeCommandNameTable();
  FreeIconPanelItems();
}
