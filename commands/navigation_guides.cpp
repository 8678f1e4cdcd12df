// The navigation guides.
//
// Sections: the guide tables; the panel; the guide screen; the step actions;
// the guide loop; the chooser.
#include "commands/navigation_guides.h"

#include <algorithm>
#include <span>
#include <vector>

#include "commands/drawing_file_commands.h"
#include "commands/icon_panel.h"
#include "commands/main_screen.h"
#include "commands/menu_bar.h"
#include "commands/project_commands.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/start_panel.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "ui/graphic_controls.h"
#include "ui/grey_bmp_file.h"
#include "ui/help_texts.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"

// Leads a user through one of five fixed jobs, each a table of steps shown as a popup list beside
// a help panel. RunNavigation checks the switch in parameter block 0, lets the chooser set
// CurrentGuide when it is 0, and runs that guide in RunGuide. There each round marks the step in
// GuideStep, shows panel and list, closes the panel, runs the picked entry through RunStep and
// then calls AdvanceGuideStep. Both variables outlive the loop, so leaving it by anything but the
// end entry keeps the place for the next call. Commands of higher subsystems go through
// GuideServiceHook.
uint8_t CurrentGuide = 0;
int8_t GuideStep = 0;
int (*GuideServiceHook)(TGuideService service, int code) = nullptr;

namespace {
namespace guide_parts {

// --- the guide tables -----------------------------------------------------------------------------

enum TAction : uint8_t {
  // The values up to kRelief belong to steps and run only when their step is current. kNext, kBack
  // and kEnd are handled by RunStep before it compares steps, so they work at any step.
  kLimits, kOpen, kTools, kGuideLines, kTextWindow, kSideMenu, kSave, kDirectMill, kDrilling, kMilling709,
  kScanner, kPreview, kProjection, kProjectOpen, kProjectSave, kRelief, kNext, kBack, kEnd,
};

// One line of a guide's list. AdvanceGuideStep compares the 1-based list position with GuideStep +
// 1, so a step entry must stand at position step + 1, and the three entries with step -1 must come
// after all steps.
struct TGuideEntry {
  int16_t caption;     // message number; 0: the text below
  const char* text;
  uint8_t length;      // caption length
  const char* picture;
  int8_t step;         // -1: next, back, end
  int16_t topic;
  TAction action;
  int16_t argument;    // side menu or command code
};

// A guide's table with the data of its panel. lastStep limits the next entry and the range check
// in RunGuide; bound limits the automatic advance, and in all five guides the two are equal.
struct TGuide {
  int16_t title;
  const char* pictureFile;
  int16_t pictureWidth, pictureHeight;
  // With bound 7, finishing the entries at positions 1 to 6 can move the guide on, while the save
  // at position 7 stays current until the user picks next. The next entry at position 9 is above
  // bound too, so AdvanceGuideStep does not count it a second time.
  int bound;
  int8_t lastStep;
  std::span<const TGuideEntry> entries;
};

constexpr TGuideEntry Limits{1682, "", 20, "Grenzen", 0, 6011, kLimits, 0};
constexpr TGuideEntry Open{1681, "", 20, "oeffnen", 1, 6012, kOpen, 0};
constexpr TGuideEntry Next{1566, "", 10, "weiterv", -1, 0, kNext, 0};
constexpr TGuideEntry Back{1567, "", 10, "zurueckv", -1, 0, kBack, 0};
constexpr TGuideEntry End{1687, "", 20, "EndNavig", -1, 0, kEnd, 0};
constexpr TGuideEntry Entry(int16_t caption, const char* picture, int8_t step, int16_t topic, TAction action,
                            int16_t argument = 0, uint8_t length = 20) {
  return {caption, "", length, picture, step, topic, action, argument};
}
constexpr TGuideEntry Named(const char* text, const char* picture, int8_t step, int16_t topic, TAction action,
                            int16_t argument = 0) {
  return {0, text, 20, picture, step, topic, action, argument};
}

constexpr TGuideEntry kSchild[] = {
    Limits,
    Open,
    Entry(1683, "Werkzeug", 2, 6013, kTools),
    Entry(1138, "HIFangen", 3, 6014, kGuideLines, 0, 29),
    Entry(1684, "Text", 4, 6015, kTextWindow),
    Named("CAD", "zeichnen", 5, 6016, kSideMenu, 4),
    Entry(739, "Speiche", 6, 6017, kSave, 0, 12),
    Named("direct mill", "ExportFr", 7, 6018, kDirectMill),
    Next, Back, End,
};
constexpr TGuideEntry kFrontplatte[] = {
    Limits,
    Open,
    Entry(1683, "Werkzeug", 2, 6013, kTools),
    Entry(1138, "HIFangen", 3, 6014, kGuideLines, 0, 29),
    Named("CAD", "zeichnen", 4, 6016, kSideMenu, 4),
    Entry(1431, "Bohrung", 5, 6019, kDrilling),
    Entry(1684, "Text", 6, 6015, kTextWindow),
    Entry(739, "Speiche", 7, 6017, kSave, 0, 12),
    Named("direct mill", "ExportFr", 8, 6018, kDirectMill),
    Next, Back, End,
};
constexpr TGuideEntry kSign[] = {
    Limits,
    Open,
    Entry(1683, "Werkzeug", 2, 6013, kTools),
    Entry(1684, "Text", 3, 6015, kTextWindow),
    Named("CAD", "zeichnen", 4, 6016, kSideMenu, 4),
    Entry(1690, "EckeImRa", 5, 6020, kSideMenu, 6),
    Entry(1691, "SignFr", 6, 6021, kMilling709, 709),
    Entry(739, "Speiche", 7, 6017, kSave, 0, 12),
    Named("direct mill", "ExportFr", 8, 6018, kDirectMill),
    Next, Back, End,
};
// With 11 steps and 3 control entries this is the longest list, 14 entries; the popup list's
// caption, name and state arrays must hold at least that many.
constexpr TGuideEntry kStempel[] = {
    Limits,
    Open,
    Entry(1693, "Scanner", 2, 6022, kScanner, 17),
    Named("Layout", "Grenzen", 3, 6023, kSideMenu, 3),
    Named("CAD (Grafik)", "zeichnen", 4, 6016, kSideMenu, 4),
    Entry(1690, "EckeImRa", 5, 6020, kSideMenu, 6),
    Entry(1684, "Text", 6, 6015, kTextWindow),
    Entry(1694, "BahnChec", 7, 6024, kSideMenu, 7),
    Entry(1695, "Stempel", 8, 6025, kPreview),
    Entry(1696, "Projektionen", 9, 6026, kProjection, 31),
    Entry(1697, "Speiche", 10, 6017, kSave),
    Next, Back, End,
};
constexpr TGuideEntry kPaintObjekt[] = {
    Limits,
    Entry(2718, "PROJECTOEFFNEN", 1, 6030, kProjectOpen),
    Named("CAD (Grafik)", "zeichnen", 2, 6016, kSideMenu, 4),
    Entry(696, "PaintObjekt", 3, 6032, kRelief, 44, 19),
    Entry(2719, "PROJECTSPEICHERN", 4, 6031, kProjectSave),
    Entry(686, "RelFrKorr", 5, 6033, kRelief, 47, 39),
    Next, Back, End,
};

// Indexed by guide number less 1. The order must match the guide codes in the chooser's kChoices,
// the five functions that run one guide each, and the numbers given at CurrentGuide in the header.
// A further guide also needs the limit 5 raised in RunGuideNumber and RunNavigation.
const TGuide kGuides[5] = {
    {1680, "NavSchild.BMP", 150, 113, 7, 7, kSchild},
    {1688, "NavFront.BMP", 380, 88, 8, 8, kFrontplatte},
    {1689, "NavSign.BMP", 114, 200, 8, 8, kSign},
    {1692, "NavMarvek.BMP", 226, 150, 10, 10, kStempel},
    {2717, "NavRelV.BMP", 137, 200, 5, 5, kPaintObjekt},
};

constexpr int16_t kMsgChooserTitle = 1252;
constexpr int16_t kChooserTopic = 6001;
constexpr int16_t kMsgNothingToWork = 42;
constexpr int kTextColumn = 27;
constexpr int kChooserTextColumn = 38;
constexpr int kPanelLeft = 20, kPanelRight = 676;
constexpr int kHelpLinesMax = 401;
constexpr int kTopicPictureLines = 6;
constexpr uint8_t kStateOther = 3, kStateCurrent = 1, kStateControl = 2;
constexpr uint8_t kNavigationOnBit = 4;  // block 0 byte 103

// Falls back to 52 while no drawing area is in use. Panel and popup list both take their top from
// here, so they stay aligned.
int GraphicAreaTop() { return DrawingArea.used ? DrawingArea.y1 : 52; }

int Service(TGuideService service, int code = 0) { return GuideServiceHook ? GuideServiceHook(service, code) : 0; }

bool DrawingHasContent() {
  bool layers = false, texts = false;
  TestDrawingHasContent(layers, texts);
  return layers || texts;
}

// --- the guide screen -----------------------------------------------------------------------------

struct TKeptGrid {
  float x = 0, y = 0;
  uint8_t snapping = 0;
} keptGrid;

}  // namespace guide_parts
}  // namespace

void EnterGuideScreen() {
  using namespace guide_parts;
  IconBarMode = 2;
  // The main screen is laid aside first: its kept view holds the grid in force.
  SuspendMainScreen();
  // There is one slot only: a second EnterGuideScreen before LeaveGuideScreen would save the
  // zeroed grid over the real one.
  keptGrid = {TrackGridX, TrackGridY, GridSnapOn};
  TrackGridX = 0;
  TrackGridY = 0;
  GridSnapOn = 0;
  IconPanelState.menuGroup = SideMenuNumber;
  IconPanelShown = 0;
}

void LeaveGuideScreen(uint8_t redrawMode) {
  using namespace guide_parts;
  IconBarMode = 1;
  IconPanelShown = 1;
  KeptSideMenu = IconPanelState.menuGroup;
  RestoreMainScreen(0);
  // The grid steps must be back before the redraw so that the view is drawn with them. The steps
  // in RunStep pass redrawMode 0 and so redraw the layout area.
  TrackGridX = keptGrid.x;
  TrackGridY = keptGrid.y;
  CommandSubMode = 0;
  if (redrawMode & 1) RedrawCurrentView(2);
  else RedrawWithExtent(LayoutArea, 2);
  // The snapping as the guide found it (the redraw judges it by the grid
  // points it can show).
  GridSnapOn = keptGrid.snapping;
}

void ForgetCurrentGuide() { CurrentGuide = 0; }

void AdvanceGuideStep(int entry, int bound) {
  using namespace guide_parts;
  // Entry 3 with GuideStep 2 and bound 7 gives step 3. An entry of another step, which RunStep
  // ignored, fails the second test and leaves the step alone.
  if (entry < bound && entry == GuideStep + 1) ++GuideStep;
}

// --- the panel ------------------------------------------------------------------------------------

void ShowNavigationPanel(int16_t titleMessage, int textColumn, int16_t helpTopic, int pictureHeight,
                         int pictureWidth, const std::string& pictureFile, TPopupFrame& frame) {
  using namespace guide_parts;
  EraseMouseCursor();
  const int top = GraphicAreaTop();
  frame = TPopupFrame{};
  frame.left = kPanelLeft;
  frame.right = kPanelRight;
  frame.top = int16_t(top - 34);
  frame.bottom = int16_t(top + 365);
  frame.lines = 25;
  const int x1 = frame.left, y1 = frame.top, x2 = frame.right, y2 = frame.bottom;
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(x1, y1, x2, GetMessageText(titleMessage, -29), y2);
  DrawColourGradientBar(x1 + 8, y1 + 32, x2 - 8, y2 - 8);
  ApplyReliefPalette(1006);
  DrawInsetFrame(x1 + 8, y1 + 32, x2 - 8, 4, y2 - 8);
  if (!pictureFile.empty())
    DrawGreyBmpFile(plat::ShippedFile(pictureFile), x2 - pictureWidth - 8, y2 - pictureHeight - 8, pictureHeight, pictureWidth);
  std::string head;
  std::vector<std::string> lines;
  // The frame is open by now, so the caller must close it also when the topic cannot be read.
  if (!ReadHelpTopic(helpTopic, head, lines)) return;  // the panel without text
  lines = ExpandHelpIncludes(lines);
  if (int(lines.size()) > kHelpLinesMax) lines.resize(kHelpLinesMax);
  const int x = x1 + textColumn * 8 + 16;
  int k = 3;
  for (const std::string& line : lines) {
    const int y = y1 + 8 + 14 * k;
    if (y + 14 > y2 - 8) break;
    // The first character chooses the kind of line: & names a picture, ! and | select pen colours
    // 12 and 274, and the marker itself is not drawn. An empty line still takes up a row.
    if (!line.empty() && line[0] == '&') {
      DrawResourcePictureFitted(x, y, 256, 80, line.substr(1, 32));
      k += kTopicPictureLines;
      continue;
    }
    SetRopCopy();
    if (!line.empty() && line[0] == '!') {
      SetPenColor(12);
      DrawTextInSetFont(x, y, line.substr(1));
    } else if (!line.empty() && line[0] == '|') {
      SetPenColor(274);
      DrawTextInSetFont(x, y, line.substr(1));
    } else {
      SetPenColor(1);
      DrawTextInSetFont(x, y, line);
    }
    ++k;
  }
}

namespace {
namespace guide_parts {

// --- the step actions -----------------------------------------------------------------------------

void RunLimitsStep() {
  const int answer = Service(TGuideService::kConfirmClearWork);
  if (answer == 0 || answer == 3) return;
  Service(TGuideService::kLayoutLimits);
}

void RunOpenStep() {
  if (DrawingHasContent()) {
    uint8_t answer = 0;
    AskYesNoTwoLines(GetMessageLine(40), GetMessageLine(605), answer);
    if (answer == 1) {
      WriteCellText(1, 2, GetMessageText(597, 29), false, 274, 261);
      SaveDrawing(1);
      DrawPanelBackground();
    }
  }
  OpenDrawingWithDialog(0);
}

void RunGuideLineStep(bool& guideLinesDone) {
  // guideLinesDone lives in RunGuide, so the switches are forced on once per run of the guide; a
  // later visit to the step leaves alone what the user has changed since and only runs the
  // service.
  if (!guideLinesDone) {
    guideLinesDone = true;
    uint8_t block1[443] = {};
    GetParamBlock(1, block1, sizeof block1);
    const bool wasOff = block1[440] == 0;
    block1[440] = 1;
    block1[441] = 1;
    PutParamBlock(1, block1, sizeof block1);
    SaveParamFileSafely();
    GuideSnapOn = 1;
    if (wasOff) RedrawCurrentView(2);
  }
  Service(TGuideService::kGuideLines);
}

void RunTextWindowStep() {
  IconPanelShown = 0;
  CommandWord = 9920;
  Service(TGuideService::kTextSignWindow);
  IconPanelShown = 1;
}

void RunReliefStep(int code) {
  // The store is laid aside for the whole relief command and must be loaded back before the redraw
  // at the end.
  MoveStoreToScratchFile();
  SetMenuBarMode(4);
  Service(TGuideService::kFreeLoadedFont);
  Service(TGuideService::kFreePointMarkers);
  IconPanelState.menuGroup = SideMenuNumber;
  Service(TGuideService::kRelief, code);
  LoadStoreFromScratchFile();
  SetMenuBarMode(7);
  CommandSubMode = 0;
  // The relief command may leave another side menu open; the number noted above brings the old one
  // back.
  if (SideMenuNumber != IconPanelState.menuGroup) ShowSideMenu(IconPanelState.menuGroup);
  RedrawCurrentView(2);
}

// Runs the entry's action; false when the guide is to be left.
bool RunStep(const TGuide& guide, const TGuideEntry& entry, bool& guideLinesDone) {
  switch (entry.action) {
    case kNext:
      if (GuideStep >= guide.lastStep) PlayDingOrBeep();
      else ++GuideStep;
      return true;
    case kBack:
      if (GuideStep <= 0) PlayDingOrBeep();
      else --GuideStep;
      return true;
    case kEnd:
      // Both values are cleared, so the next RunNavigation shows the chooser and a new guide
      // starts at step 0.
      CurrentGuide = 0;
      GuideStep = 0;
      return false;
    default: break;
  }
  if (entry.step != GuideStep) return true;
  switch (entry.action) {
    case kLimits: RunLimitsStep(); break;
    case kOpen: RunOpenStep(); break;
    case kTools: Service(TGuideService::kToolSelection); break;
    case kGuideLines: RunGuideLineStep(guideLinesDone); break;
    case kTextWindow: RunTextWindowStep(); break;
    case kSideMenu:
      // Returning false leaves RunGuide before AdvanceGuideStep, so the user can work in the side
      // menu and finds the same step current on coming back; the next entry then moves on.
      ShowSideMenu(entry.argument);
      return false;
    case kSave:
      if (DrawingHasContent()) SaveDrawing(1);
      else ShowMessageNumber(kMsgNothingToWork);
      break;
    case kDirectMill:
      if (DrawingHasContent()) Service(TGuideService::kDirectMilling);
      else ShowMessageNumber(kMsgNothingToWork);
      break;
    case kDrilling: Service(TGuideService::kObjectMilling); break;
    case kMilling709:
      CommandWord = uint16_t(entry.argument);
      Service(TGuideService::kMilling2D, entry.argument);
      break;
    case kScanner:
      EnterGuideScreen();
      Service(TGuideService::kFreeLoadedFont);
      Service(TGuideService::kFreePointMarkers);
      Service(TGuideService::kRaster, entry.argument);
      LeaveGuideScreen(0);
      break;
    case kPreview:
      EnterGuideScreen();
      Service(TGuideService::kFreePointMarkers);
      Service(TGuideService::kToolPathPreview);
      LeaveGuideScreen(0);
      break;
    case kProjection:
      EnterGuideScreen();
      Service(TGuideService::kProjection, entry.argument);
      LeaveGuideScreen(0);
      break;
    case kProjectOpen: OpenProjectFile(); break;
    case kProjectSave: SaveProjectFile(); break;
    case kRelief: RunReliefStep(entry.argument); break;
    default: break;
  }
  return true;
}

// --- the guide loop -------------------------------------------------------------------------------

void RunGuide(const TGuide& guide) {
  // A step from another guide (a module window may have reset the guide
  // alone) starts this one at its first step.
  if (GuideStep < 0 || GuideStep > guide.lastStep) GuideStep = 0;
  // Step 9 left over from the Stempel guide lies beyond Schild's last step 7 and has become 0 by
  // now; past this point each value of GuideStep has an entry in the table.
  TPopupList list;
  InitPopupList(list);
  const int n = int(guide.entries.size());
  bool guideLinesDone = false;
  for (;;) {
    list.x = 30;
    list.y = int16_t(GraphicAreaTop());
    SetPopupItemStates(list, kStateOther);
    const TGuideEntry* current = nullptr;
    for (int i = 0; i < n; ++i) {
      const TGuideEntry& e = guide.entries[size_t(i)];
      list.captions[i] = e.caption != 0 ? GetMessageText(e.caption, int16_t(-e.length)) : std::string(e.text);
      list.names[i] = e.picture;
      if (e.step < 0) list.states[i] = kStateControl;
      if (e.step >= 0 && e.step == GuideStep) {
        current = &e;
        list.states[i] = kStateCurrent;
      }
    }
    TPopupFrame frame{};
    if (current)
      ShowNavigationPanel(guide.title, kTextColumn, current->topic, guide.pictureHeight, guide.pictureWidth,
                          guide.pictureFile, frame);
    // Preset to a value outside 1 to n, so that a menu closed without a pick counts as none.
    list.result = -1;
    ShowPopupMenu(list);
    // Closed before the action runs, so that the action finds the screen without the panel.
    if (current) ClosePopupFrame(frame);
    int chosen = list.result >= 1 && list.result <= n ? list.result : 0;
    // Leaving here keeps CurrentGuide and GuideStep, so the next RunNavigation returns to this
    // step.
    if (chosen == 0 || CloseRequested) break;
    if (!RunStep(guide, guide.entries[size_t(chosen - 1)], guideLinesDone)) break;
    AdvanceGuideStep(chosen, guide.bound);
  }
}

void RunGuideNumber(int number) {
  if (number >= 1 && number <= 5) RunGuide(kGuides[number - 1]);
}

void SetNavigationSwitch(bool on) {
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  block0[103] = on ? uint8_t(block0[103] | kNavigationOnBit) : uint8_t(block0[103] & ~kNavigationOnBit);
  PutParamBlock(0, block0, sizeof block0);
  SaveParamFileSafely();
}

// --- the chooser ----------------------------------------------------------------------------------

void RunGuideChooser(uint8_t offered) {
  TPopupFrame frame{};
  ShowNavigationPanel(kMsgChooserTitle, kChooserTextColumn, kChooserTopic, 0, 0, "", frame);
  DrawBmp8File(plat::ShippedFile("_MarvekG.BMP"), 256, frame.left + 17, 60, 97, frame.bottom - 77, 1.2f);
  TPopupList list;
  InitPopupList(list);
  list.x = 30;
  list.y = int16_t(GraphicAreaTop());
  list.pictureName = "BUCHREGAL";
  list.pictureWidth = 60;
  list.pictureHeight = 60;
  std::string help[kPopupHelpLines];
  help[0] = GetMessageText(2190, -20);
  help[1] = GetMessageText(2191, -20);
  // The array must outlive ShowPopupMenu, as the list holds only a pointer to it.
  list.helpLines = help;
  struct TChoice { uint8_t flag; int16_t caption; int length; const char* picture; uint8_t guide; };
  static constexpr TChoice kChoices[] = {
      {kOfferSchild, 1700, 20, "Schild", 1},        {kOfferFrontplatte, 1701, 20, "Frontplatte", 2},
      {kOfferSign, 1702, 20, "Sign", 3},            {kOfferStempel, 1703, 20, "Stempel", 4},
      {kOfferPaintObjekt, 696, 19, "PaintObjekt", 5},
  };
  // Turns a list position into a guide number, since guides not offered take no position. With
  // offered 9 the list is Schild, Stempel and end; picking position 2 gives codes[1], which is 4.
  uint8_t codes[kPopupEntries] = {};
  int n = 0;
  for (const TChoice& c : kChoices) {
    if (!(offered & c.flag)) continue;
    list.captions[n] = GetMessageText(c.caption, int16_t(-c.length));
    list.names[n] = c.picture;
    codes[n++] = c.guide;
  }
  list.captions[n] = GetMessageText(1687, -20);
  list.names[n] = "EndNavig";
  list.states[n] = kStateControl;
  // 99 lies outside the guide numbers 1 to 5 and tells RunNavigation to switch the navigation off.
  codes[n++] = 99;
  list.result = -1;
  ShowPopupMenu(list);
  CurrentGuide = list.result >= 1 && list.result <= n ? codes[list.result - 1] : 0;
  ClosePopupFrame(frame);
}

}  // namespace guide_parts
}  // namespace

// The three control entries of each guide carry topic 0 and are left out by the step test. The
// result holds the chooser's topic and 43 step topics, from 8, 9, 9, 11 and 6 steps.
std::vector<int16_t> NavigationHelpTopics() {
  using namespace guide_parts;
  std::vector<int16_t> topics = {kChooserTopic};
  for (const TGuide& guide : kGuides)
    for (const TGuideEntry& e : guide.entries)
      if (e.step >= 0) topics.push_back(e.topic);
  return topics;
}

// These five run a guide directly, without looking at the switch and without setting CurrentGuide.
// GuideStep is shared with RunNavigation, so the guide starts at the step held there if it is
// within range.
void RunSchildGuide() { guide_parts::RunGuide(guide_parts::kGuides[0]); }
void RunFrontplatteGuide() { guide_parts::RunGuide(guide_parts::kGuides[1]); }
void RunSignGuide() { guide_parts::RunGuide(guide_parts::kGuides[2]); }
void RunStempelGuide() { guide_parts::RunGuide(guide_parts::kGuides[3]); }
void RunPaintObjektGuide() { guide_parts::RunGuide(guide_parts::kGuides[4]); }

void RunNavigation(bool force, uint8_t offeredGuides) {
  using namespace guide_parts;
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  if (!(block0[103] & kNavigationOnBit)) {
    if (!force) return;
    SetNavigationSwitch(true);
  }
  if (CurrentGuide == 0) RunGuideChooser(offeredGuides);
  if (CurrentGuide >= 1 && CurrentGuide <= 5) {
    RunGuideNumber(CurrentGuide);
  } else if (CurrentGuide == 99) {
    // Cleared so that a later forced call shows the chooser instead of taking 99 for a guide
    // already chosen.
    CurrentGuide = 0;
    SetNavigationSwitch(false);
  }
}
