// The tool table editor; see tool_table_editor.h.
//
// Sections: formatting - layout and drawing - list and tool moves - the copy
// popup - editing a field - the run.
#include "paths/tool_table_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ui/buttons_controls.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/number_lists.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/help_texts.h"
#include "ui/text_files.h"
#include "ui/text_popup.h"
#include "ui/tool_presets.h"
#include "ui/ui_hooks.h"
#include "ui/tool_profile_box.h"
#include "view/character_cells.h"

namespace {

constexpr int kListLines = 5;
constexpr int kFirstListLine = 3;
constexpr int kEditorValueColumn = 40;
constexpr int kNameWidth = kToolNameMax;  // the whole name is editable: nothing is cut
constexpr int16_t kInk = 274;
constexpr int16_t kPaper = 261;
constexpr int kHelpTopic = 944;
// The editor needs this many pixels across: the list line from column 1 and
// the paging buttons right of it (column 82 plus two 44-pixel buttons).
constexpr int kEditorWidth = 8 * 82 + 52 + 44 + 8;

// --- formatting ---------------------------------------------------------------------------

std::string Fixed(int width, int decimals, double v) {
  // "nan" or "inf" would otherwise stand in a number column. The width is a minimum: a number with
  // more digits makes the text longer and pushes what follows to the right.
  if (!std::isfinite(v)) v = 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, v);
  return text;
}

// Cuts as well as fills: a text longer than n loses its end, so the result has exactly n
// characters and overwrites whatever stood in those cells.
std::string Padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Text line of each field code, its label message and its picture.
struct TFieldInfo {
  // Counted from the top of the frame; Row turns it into a cell row of the screen.
  int line;
  int16_t label;
  const char* picture;
  int16_t nameMessage;  // the field's name in the copy popup's title
};

const TFieldInfo& FieldInfo(int code) {
  static const TFieldInfo kFields[15] = {
      {10, 4050, "WerkzNam", 4050}, {11, 543, "WERKZSNR", 2901}, {12, 544, "WerkzFrS", 2902},
      {13, 545, "WerkzFWi", 2904},  {14, 546, "WerkzFrK", 2903}, {16, 547, "WerkzFEt", 2906},
      {17, 548, "WerkzOff", 2905},  {18, 549, "WerkzVXY", 2907}, {19, 550, "WerkzEVZ", 2908},
      {20, 551, "WerkzSpd", 2909},  {21, 552, "WerkzStZ", 2910}, {22, 553, "WerkzWSt", 1608},
      {24, 1286, "WerkzSMX", 3630}, {25, 1287, "WerkzSbh", 3631}, {26, 1288, "WerkzSof", 3632},
  };
  return kFields[std::clamp(code, kToolFieldName, kToolFieldLastWithGroup) - kToolFieldName];
}

// Real fields are shown and edited with three decimals. That leaves the name, which is text, and
// codes 18 to 20 (spindle speed, tool life, change station), which are handled as whole numbers.
bool IsRealField(int code) { return (code >= 10 && code <= 17) || code >= 21; }

// The value of a number field (the records are packed: no references into them).
float GetFieldValue(const TToolRecord& t, int code) {
  // The name and code 20 (change station, an integer) have no case and would end in the default,
  // giving extra[3]. Callers therefore have to deal with those two before they come here.
  switch (code) {
    case 10: return t.shankRadius;
    case 11: return t.tipRadius;
    case 12: return t.angle;
    case 13: return t.ballRadius;
    case 14: return t.plungeDepth;
    case 15: return t.clearanceHeight;
    case 16: return t.feedXY;
    case 17: return t.feedZ;
    case 18: return t.spindleSpeed;
    case 19: return t.toolLifePath;
    case 21: return t.extra[1];
    case 22: return t.extra[2];
    default: return t.extra[3];
  }
}

// Must keep the same code order as GetFieldValue, since CopyToolField reads with one and writes
// with the other. No limit is applied here; EditField passes the limits to the input field
// instead.
void SetFieldValue(TToolRecord& t, int code, float v) {
  switch (code) {
    case 10: t.shankRadius = v; break;
    case 11: t.tipRadius = v; break;
    case 12: t.angle = v; break;
    case 13: t.ballRadius = v; break;
    case 14: t.plungeDepth = v; break;
    case 15: t.clearanceHeight = v; break;
    case 16: t.feedXY = v; break;
    case 17: t.feedZ = v; break;
    case 18: t.spindleSpeed = v; break;
    case 19: t.toolLifePath = v; break;
    case 21: t.extra[1] = v; break;
    case 22: t.extra[2] = v; break;
    default: t.extra[3] = v; break;
  }
}

// The tip radius may not exceed the shank radius of the same tool: with a shank of 3.0 the tip
// field takes 0 to 3.0. The limit is worked out anew for each edit, so a changed shank counts from
// the next edit of the tip on. Codes 14, 15, 21 and 22 use the default of 999.999.
void FieldLimits(const TToolRecord& t, int code, float& low, float& high) {
  low = 0.0f;
  switch (code) {
    case 10: low = 0.1f; high = 99.999f; break;
    case 11: high = t.shankRadius; break;
    case 12: high = 89.999f; break;
    case 13: high = 99.999f; break;
    case 16: case 17: high = 99.999f; break;
    case 18: case 19: high = 99999.0f; break;
    case 20: high = 9999.0f; break;
    case 23: high = 99.0f; break;
    default: high = 999.999f; break;
  }
}

// The name and the station are taken out first because GetFieldValue does not cover them. The
// station is read as unsigned, so a stored -1 shows as 65535.
std::string FieldText(const TToolRecord& t, int code) {
  if (code == kToolFieldName) return ToolNameText(t);
  if (code == 20) return Fixed(8, 0, uint16_t(t.changeStation));
  const float v = GetFieldValue(t, code);
  return IsRealField(code) ? Fixed(8, 3, v) : Fixed(8, 0, std::round(v));
}

}  // namespace

// Builds one list line of 3 + 6 + 15 + 5 + 6 + 5 + 6 + 6 + 6 + 6 + 6 + 5 + 4 = 79 cells, the width
// DrawListLine blanks for an unused line. The six blanks after the place number leave room for the
// colour swatch. The column pictures in DrawLabels are placed to match, so a changed width here
// needs new columns there.
std::string FormatToolEditorLine(int place, const TToolRecord& t) {
  std::string name = ToolNameText(t).substr(0, 15);
  double tip = t.tipRadius;
  std::string tipText;
  // The tip column has five cells and directly follows the name, so the decimals shrink to keep a
  // leading blank: 9.5 gives " 9.50" and 12.34 gives " 12.3". Anything larger, or no number at
  // all, shows as " 99.9".
  if (std::isfinite(tip) && tip <= 9.99) tipText = Fixed(5, 2, tip);
  else if (std::isfinite(tip) && tip <= 99.9) tipText = Fixed(5, 1, tip);
  else tipText = Fixed(5, 1, 99.9);
  return Fixed(3, 0, place) + "      " + Padded(name, 15) + tipText + Fixed(6, 2, t.angle) +
         Fixed(5, 2, t.ballRadius) + Fixed(6, 2, t.plungeDepth) + Fixed(6, 2, t.clearanceHeight) +
         Fixed(6, 2, t.feedXY) + Fixed(6, 2, t.feedZ) + Fixed(6, 0, t.spindleSpeed) +
         Fixed(5, 0, t.toolLifePath) + Fixed(4, 0, uint16_t(t.changeStation));
}

void CopyToolField(const TToolRecord& source, TToolRecord& target, int code) {
  // Code 0 stands for the whole tool. The colour belongs to the place and not to the tool, so it
  // is saved before the assignment overwrites it and then put back.
  if (code == 0) {
    const int16_t colour = target.colorNumber;
    target = source;
    target.colorNumber = colour;
    return;
  }
  if (code == kToolFieldName) {
    SetToolNameText(target, ToolNameText(source));
  } else if (code == 20) {
    // Copied as an integer, because the number field functions do not know the station. A code
    // outside the known range falls through this chain and changes nothing.
    target.changeStation = source.changeStation;
  } else if (code > kToolFieldName && code <= kToolFieldLastWithGroup) {
    SetFieldValue(target, code, GetFieldValue(source, code));
  }
}

namespace {

// --- layout and drawing ---------------------------------------------------------------------

struct TEditor {
  std::string title;
  // The caller's records, edited in place. Cancelling does not restore them, so a caller that
  // wants to drop the edits has to pass a copy.
  TToolRecord* tools = nullptr;
  // The last place that can be reached, itself included; the tools array must hold at least
  // highest + 1 records.
  int highest = 0;
  bool passGroup = false;
  bool table = false;
  int lastField = kToolFieldLast;
  TPopupFrame frame{};
  int baseRow = 0;  // cell row of text line 0
  int baseCol = 0;  // cell column of text column 0
  int current = 0;
  int first = 0;
  int field = kToolFieldName;
  TBox ok{}, cancel{}, help{}, open{}, save{};
  TBox previous{}, next{}, pageUp{}, pageDown{}, preset{};
  TToolEditorLayout layout;
  // Holds a complete record even when a single field was copied; bufferCode tells which part of it
  // a paste takes. As it is a copy, later edits of the source tool do not change it.
  TToolRecord buffer{};
  int bufferCode = 0;
  bool bufferFull = false;
  // The -1 in these marks matches no place. The run loop compares them with the present state to
  // decide which parts need drawing again.
  int listShown = -1;   // first visible place the list was drawn for
  int placeShown = -1;  // place the values were drawn for
  int sketchPlace = -1;
  // The tool as it was last sketched, kept to notice edits that change the picture or the shank
  // warning.
  TToolRecord sketchTool{};
};

// A cell is 8 pixels wide and 16 high: rows count cells from the top of the screen, and LineY
// gives the pixel position of the same line.
int Row(const TEditor& e, int line) { return e.baseRow + line; }
int LineY(const TEditor& e, int line) { return Row(e, line) * 16; }
TToolRecord& Current(TEditor& e) { return e.tools[e.current]; }

void PlaceCaptionButton(TBox& box, int x, int y, int width, const std::string& caption, const std::string& picture) {
  box = TBox{1, int16_t(x), int16_t(y), int16_t(x + width), int16_t(y + 22)};
  DrawIconButton(caption, picture, box, 0, kInk, 260);
}

std::string TitleText(const TEditor& e) { return e.title + "  (" + std::to_string(e.highest) + ")"; }

// A tool without angle that plunges deeper than twice its tip radius cuts
// with its shank: the title turns into a warning.
bool NeedsShankWarning(const TToolRecord& t) { return t.angle < 0.01f && t.plungeDepth > 2.0f * t.tipRadius; }

void DrawTitle(TEditor& e) {
  if (CursorShown) EraseMouseCursor();
  const TToolRecord& t = Current(e);
  // The bar ends left of the title buttons. With the file buttons the leftmost one starts 118
  // pixels from the right edge, without them the OK button starts at 48.
  const int x2 = e.frame.right - (e.table ? 124 : 54);
  if (NeedsShankWarning(t)) {
    DrawTitleBar(e.frame.left + 4, e.frame.top + 4, x2,
                 GetMessageLine(4010) + " " + GetMessageLine(2887) + " " + GetMessageLine(2888), 3, e.frame.top + 25);
    // Sounds on every draw of the warning, so the run loop redraws the title only when the place,
    // the list or the warning state has changed.
    PlayDingOrBeep();
  } else {
    DrawTitleBar(e.frame.left + 4, e.frame.top + 4, x2, TitleText(e), 1, e.frame.top + 25);
  }
  SetRopCopy();
}

void DrawListLine(TEditor& e, int k) {
  if (k < 0 || k >= kListLines) return;
  const int place = e.first + k;
  const int row = Row(e, kFirstListLine + k);
  // With fewer than five places the remaining lines are blanked, and no record beyond highest is
  // read.
  if (place > e.highest) {
    DrawCellButton(e.baseCol + 1, row, std::string(79, ' '), false, kInk, kPaper);
    return;
  }
  const TToolRecord& t = e.tools[place];
  DrawCellButton(e.baseCol + 1, row, FormatToolEditorLine(place, t), place == e.current, kInk, kPaper);
  const int y = row * 16;
  // Has to follow the text, whose blanks would otherwise paint over the swatch. Pixels 40 to 72
  // are cell columns 5 to 8 of the frame, inside the gap after the place number.
  FillColorRect(e.frame.left + 40, y + 4, e.frame.left + 72, y + 14, GetColorNumberRgb(t.colorNumber));
}

void DrawList(TEditor& e) {
  if (CursorShown) EraseMouseCursor();
  for (int k = 0; k < kListLines; ++k) DrawListLine(e, k);
  SetRopCopy();
  e.listShown = e.first;
}

void DrawFieldValue(TEditor& e, int code) {
  const int row = Row(e, FieldInfo(code).line);
  // The text is padded to the full width so that a shorter value wipes out the rest of a longer
  // one.
  const int width = code == kToolFieldName ? kNameWidth : 8;
  DrawCellButton(e.baseCol + kEditorValueColumn, row, Padded(FieldText(Current(e), code), size_t(width)), false, kInk,
                 kPaper);
}

void DrawValues(TEditor& e) {
  if (CursorShown) EraseMouseCursor();
  const TToolRecord& t = Current(e);
  const int row = Row(e, 9);
  DrawCellButton(e.baseCol + kEditorValueColumn, row, Fixed(3, 0, e.current), false, kInk, kPaper);
  FillColorRect(e.frame.left + 8 * (kEditorValueColumn + 4), row * 16 + 3, e.frame.left + 8 * (kEditorValueColumn + 8),
                row * 16 + 14, GetColorNumberRgb(t.colorNumber));
  for (int code = kToolFieldName; code <= e.lastField; ++code) DrawFieldValue(e, code);
  SetRopCopy();
  // Marks the values as drawn for this place; the run loop calls DrawValues again once current
  // differs.
  e.placeShown = e.current;
}

// The sketch shows the profile and, as labels, the name, the clearance and
// the pass values: a change of any of them draws it again.
bool SketchValuesChanged(const TToolRecord& a, const TToolRecord& b) {
  // The name is compared over its length byte and the text that follows, so a name of 5 characters
  // compares 6 bytes and leftovers behind it do not count. The length is capped at kToolNameMax to
  // stay inside the field. Feeds, speed, tool life and station are left out, so editing them does
  // not redraw the sketch.
  return a.shankRadius != b.shankRadius || a.tipRadius != b.tipRadius || a.angle != b.angle ||
         a.ballRadius != b.ballRadius || a.plungeDepth != b.plungeDepth || a.extra[1] != b.extra[1] ||
         a.extra[2] != b.extra[2] || a.extra[3] != b.extra[3] || a.clearanceHeight != b.clearanceHeight ||
         std::memcmp(a.name, b.name, size_t(std::min<int>(a.name[0], kToolNameMax)) + 1) != 0;
}

void DrawSketch(TEditor& e) {
  if (CursorShown) EraseMouseCursor();
  // With the pass group the sketch shows the step-down levels and values edited there.
  DrawToolProfileHook(e.frame.right - 300, LineY(e, 9), e.frame.right - 12, e.frame.bottom - 12,
                      e.passGroup ? kToolProfileModeSteps : 0, Current(e));
  SetRopCopy();
  e.sketchPlace = e.current;
  // Later edits are compared with this copy; without it they would go unnoticed as long as the
  // place stays the same.
  e.sketchTool = Current(e);
}

void DrawTypePicture(TEditor& e) {
  std::string key;
  GetToolTypePicture(Current(e).switch132, key);
  DrawResourceBitmap(e.frame.left + 464, e.frame.top + 320, 16, 16, kRopSrcCopy, key);
}

void DrawLabels(TEditor& e) {
  const int x = e.frame.left + 8;
  DrawResourceBitmap(x, LineY(e, 2), 16, 16, kRopSrcCopy, "Werkzeug");
  static const char* const kHeads[13] = {"Werkzeug", "WerkzFar", "WerkzNam", "WerkzFrS", "WerkzFWi",
                                         "WerkzFrK", "WerkzFEt", "WerkzOff", "WerkzVXY", "WerkzEVZ",
                                         "WerkzSpd", "WerkzStZ", "WerkzWSt"};
  // Over the columns of the list line: place, swatch, name, then the values.
  static const int kHeadColumns[13] = {1, 5, 12, 26, 31, 37, 42, 48, 54, 60, 66, 71, 76};
  // Names and columns are two lists read with one index, so a new column needs an entry in both
  // and a higher count here.
  for (int k = 0; k < 13; ++k)
    DrawResourceBitmap(e.frame.left + 8 * kHeadColumns[k], LineY(e, 2), 16, 16, kRopSrcCopy, kHeads[k]);
  WriteCellText(e.baseCol + 4, Row(e, 9), GetMessageLine(541), false, kInk, kInk);
  DrawResourceBitmap(x, LineY(e, 9), 16, 16, kRopSrcCopy, "WerkzFar");
  for (int code = kToolFieldName; code <= e.lastField; ++code) {
    const TFieldInfo& f = FieldInfo(code);
    WriteCellText(e.baseCol + 4, Row(e, f.line), GetMessageLine(f.label), false, kInk, kInk);
    DrawResourceBitmap(x, LineY(e, f.line), 16, 16, kRopSrcCopy, f.picture);
  }
  // The etched lines run through the middle of text lines that hold no field, and end 10 pixels
  // short of the sketch.
  DrawEtchedLine(e.frame.left + 6, LineY(e, 8) + 8, e.frame.right - 310);
  DrawEtchedLine(e.frame.left + 6, LineY(e, 15) + 8, e.frame.right - 310);
  if (e.passGroup) DrawEtchedLine(e.frame.left + 6, LineY(e, 23) + 8, e.frame.right - 310);
}

void DrawButtons(TEditor& e) {
  const TBox* b = e.layout.buttons;
  PlaceCancelButton(b[kToolButtonCancel].x1, b[kToolButtonCancel].y1, e.cancel);
  PlaceOkButton(b[kToolButtonOk].x1, b[kToolButtonOk].y1, e.ok);
  if (e.table) {
    // Only here do these three boxes get flag 1. Without the file buttons they stay zero from the
    // start, and Hit then ignores clicks on them.
    e.help.flag = e.open.flag = e.save.flag = 1;
    PlacePictureButton(e.help, b[kToolButtonHelp].x1, b[kToolButtonHelp].y1, "KHilfe");
    PlacePictureButton(e.open, b[kToolButtonOpen].x1, b[kToolButtonOpen].y1, "OEFFNEN");
    PlacePictureButton(e.save, b[kToolButtonSave].x1, b[kToolButtonSave].y1, "SpeichUnter");
  }
  auto place = [&](TBox& box, int n, const char* caption, const char* picture) {
    PlaceCaptionButton(box, b[n].x1, b[n].y1, b[n].x2 - b[n].x1, caption, picture);
  };
  place(e.previous, kToolButtonPrevious, "-", "PfeilAuf");
  place(e.next, kToolButtonNext, "+", "PfeilAb");
  place(e.pageUp, kToolButtonPageUp, "-", "DPfeilAuf");
  place(e.pageDown, kToolButtonPageDown, "+", "DPfeilAb");
  place(e.preset, kToolButtonPreset, "Typ", "_WZTYPAUSW");
}

// Paints everything from the back to the front, so a part drawn later may cover an earlier one. It
// also brings the marks listShown, placeShown and sketchPlace up to date, which keeps the run loop
// from drawing the same parts twice.
void DrawEditor(TEditor& e) {
  if (CursorShown) EraseMouseCursor();
  DrawGreyDialogPanel(e.frame.left, e.frame.top, e.frame.right, "", e.frame.bottom);
  DrawWhiteField(e.frame.left + 4, e.frame.top + 28, e.frame.right - 4, e.frame.bottom - 4, 0);
  // The maker's logo goes left of the tool sketch, which covers the box's lower right corner.
  if (e.passGroup) DrawMakerLogo(e.frame.left, e.frame.top, e.frame.right - 300, 1.4f, e.frame.bottom);
  DrawTitle(e);
  DrawButtons(e);
  DrawLabels(e);
  DrawList(e);
  DrawValues(e);
  DrawSketch(e);
  DrawTypePicture(e);
  SetRopCopy();
  ShowArrowCursor();
}

void LayOutEditor(TEditor& e) {
  LayOutToolTableEditor(e.passGroup, e.table, e.layout);
  e.frame = e.layout.frame;
  e.baseRow = e.frame.top / 16;
  e.baseCol = e.frame.left / 8;
}

}  // namespace

void LayOutToolTableEditor(bool passGroup, bool table, TToolEditorLayout& layout) {
  TPopupFrame& f = layout.frame;
  f = TPopupFrame{};
  f.lines = int16_t(passGroup ? 28 : 24);
  // Cell columns and rows count from the frame's corner: it moves in whole cells.
  const int height = 16 * f.lines;
  // The editor starts at the drawing area's left edge unless fewer than kEditorWidth pixels would
  // remain. With MaxX 805 and a drawing area starting at 100, left becomes 806 - 760 = 46 and is
  // then rounded down to 40, a whole cell.
  int left = std::min<int>(DrawingArea.x1, MaxX + 1 - kEditorWidth);
  int top = DrawingArea.y1 + 16;
  // Moves the frame up when it would pass the bottom of the screen. With MaxY 599 and 28 lines
  // that gives (600 - 448) / 16 = 9 rows, so top is 144 and bottom 591.
  if (top + height > MaxY + 1) top = (MaxY + 1 - height) / 16 * 16;
  if (left < DrawingArea.x1) left = left / 8 * 8;
  f.left = int16_t(std::max(0, left));
  f.right = int16_t(MaxX);
  f.top = int16_t(std::max(0, top));
  f.bottom = int16_t(f.top + height - 1);
  const int baseRow = f.top / 16;
  auto lineY = [&](int line) { return (baseRow + line) * 16; };
  auto at = [&](int x, int y, int width) {
    return TBox{1, int16_t(x), int16_t(y), int16_t(x + width), int16_t(y + 22)};
  };
  TBox* b = layout.buttons;
  b[kToolButtonCancel] = at(f.right - 26, f.top + 4, 22);
  b[kToolButtonOk] = at(f.right - 48, f.top + 4, 22);
  b[kToolButtonHelp] = at(f.right - 74, f.top + 4, 22);
  b[kToolButtonOpen] = at(f.right - 96, f.top + 4, 22);
  b[kToolButtonSave] = at(f.right - 118, f.top + 4, 22);
  // The positions are filled in either way; flag 0 marks the buttons as absent.
  if (!table) b[kToolButtonHelp].flag = b[kToolButtonOpen].flag = b[kToolButtonSave].flag = 0;
  // The list line ends at cell column 79, so the paging buttons at column 82 stay clear of it.
  const int x = f.left + 8 * 82;
  b[kToolButtonPrevious] = at(x, lineY(kFirstListLine), 44);
  b[kToolButtonNext] = at(x, lineY(kFirstListLine + 3) - 4, 44);
  b[kToolButtonPageUp] = at(x + 52, lineY(kFirstListLine), 44);
  b[kToolButtonPageDown] = at(x + 52, lineY(kFirstListLine + 3) - 4, 44);
  b[kToolButtonPreset] = at(f.left + 500, f.top + 317, 52);
}

namespace {

// --- list and tool moves ---------------------------------------------------------------------

void FollowCurrent(TEditor& e) {
  // Scrolls by as little as possible: with first 0, moving to place 5 makes first 1, and the new
  // place is the bottom line.
  if (e.current < e.first) e.first = e.current;
  if (e.current > e.first + kListLines - 1) e.first = e.current - (kListLines - 1);
}

bool StepTool(TEditor& e, int step) {
  // The result tells the caller whether the tool changed. At either end it beeps and returns
  // false, and the run loop then leaves the field where it is.
  const int target = e.current + step;
  if (target < 0 || target > e.highest) {
    BeepSignal();
    return false;
  }
  e.current = target;
  FollowCurrent(e);
  return true;
}

void PageUp(TEditor& e) {
  // Goes to the start of the present group of five, or to the group before when already at a
  // start: 13 goes to 10, 10 to 5, 3 to 0. It beeps only when place 0 was already the current one.
  if (e.current < kListLines) {
    if (e.current == 0) BeepSignal();
    e.current = 0;
  } else {
    e.current = e.current % kListLines == 0 ? e.current - kListLines : e.current / kListLines * kListLines;
  }
  e.first = e.current;
}

void PageDown(TEditor& e) {
  // Goes to the start of the next group of five, so 13 becomes 15. Within the last five places it
  // beeps and takes the highest one.
  if (e.current < e.highest - (kListLines - 1)) {
    e.current = (e.current / kListLines + 1) * kListLines;
  } else {
    BeepSignal();
    e.current = e.highest;
  }
  // Keeps the last page full: with highest 12, going from place 7 to 10 sets first to 8, so places
  // 8 to 12 are shown. The lower bound of 0 serves tables with fewer than five places.
  e.first = std::max(0, std::min(e.current, e.highest - (kListLines - 1)));
}

// --- the copy popup ---------------------------------------------------------------------------

void CopyToListedPlaces(TEditor& e, int place, int code) {
  std::string text;
  uint8_t exitCode = 0;
  EditTextFromCharSet(GetMessageLine(3639) + " #", "(" + GetMessageLine(816) + ": 1,3,7-11 15)", text, exitCode, 30, 0,
                      kNumberListCharacters, 5, 80);
  if (exitCode != 2) return;  // cancelled: nothing copied, nothing to tell
  // One flag per place, cleared first. The copy loop reads it up to highest, so kNumberListSize
  // must be larger than that.
  uint8_t flags[kNumberListSize] = {};
  if (!ReadNumberList(text, flags)) {
    ShowTitledMessage(GetMessageLine(3640) + "!");
    return;
  }
  // Listed places above highest are passed over without a message, and the source is not copied
  // onto itself.
  for (int k = 0; k <= e.highest; ++k)
    if (flags[k] && k != place) CopyToolField(e.tools[place], e.tools[k], code);
}

void RunCopyPopup(TEditor& e, int place, int code) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  if (code == 0)
    list.title = GetMessageLine(3635) + " #" + std::to_string(place);
  else
    list.title = GetMessageLine(3633) + " " + GetMessageLine(FieldInfo(code).nameMessage) + " " + GetMessageLine(3634) +
                 " #" + std::to_string(place);
  list.captions[0] = GetMessageLine(3636);
  list.captions[1] = GetMessageLine(3637);
  list.captions[2] = GetMessageLine(3638);
  list.captions[3] = GetMessageLine(3639) + " #";
  list.names[0] = "Kopieren_W";
  list.names[1] = "Einfuegen";
  list.names[2] = "Werkzeug";
  list.names[3] = "WerkzWSt";
  if (!e.bufferFull) list.states[1] = 7;  // grey: nothing to paste
  WaitForMouseRelease();
  ShowPopupMenu(list);
  switch (list.result) {
    case 1:
      e.buffer = e.tools[place];
      e.bufferCode = code;
      e.bufferFull = true;
      break;
    case 2:
      // What is pasted follows from the copy, not from the line clicked now: a copied plunge depth
      // goes into the plunge depth of this tool even when the popup was opened over another field.
      if (e.bufferFull) CopyToolField(e.buffer, e.tools[place], e.bufferCode);
      break;
    case 3:
      for (int k = 0; k <= e.highest; ++k)
        if (k != place) CopyToolField(e.tools[place], e.tools[k], code);
      break;
    case 4:
      CopyToListedPlaces(e, place, code);
      break;
    default:
      break;
  }
}

// --- editing a field --------------------------------------------------------------------------

void EditField(TEditor& e, uint8_t& exitCode) {
  TToolRecord& t = Current(e);
  const int code = e.field;
  const int row = Row(e, FieldInfo(code).line);
  const int column = e.baseCol + kEditorValueColumn;
  exitCode = 0;
  if (code == kToolFieldName) {
    std::string text = ToolNameText(t);
    EditTextField(column, row, kNameWidth, 5, text, kPaper, kInk, exitCode);
    // Exit code 3 is the cancel, which leaves the stored name as it was.
    if (exitCode != 3) SetToolNameText(t, text);
  } else if (IsRealField(code)) {
    float low = 0, high = 0;
    FieldLimits(t, code, low, high);
    float v = GetFieldValue(t, code);
    EditRealField(v, column, row, high, low, 3, exitCode);
    SetFieldValue(t, code, v);
  } else {
    float low = 0, high = 0;
    FieldLimits(t, code, low, high);
    // The whole-number fields are edited as an integer. A stored speed of 18000.6 is offered as
    // 18001, and a value that is no number as 0.
    const float f = code == 20 ? 0.0f : GetFieldValue(t, code);
    int32_t v = code == 20 ? int32_t(uint16_t(t.changeStation)) : int32_t(std::isfinite(f) ? std::lround(f) : 0);
    // Brings the stored number within the limits before the edit starts, so a station read as
    // 65535 is offered as 9999.
    v = std::clamp<int32_t>(v, int32_t(low), int32_t(high));
    EditLongField(v, int32_t(high), int32_t(low), column, row, exitCode);
    if (code == 20) t.changeStation = int16_t(uint16_t(v));
    else SetFieldValue(t, code, float(v));
  }
  // The edited value appears twice, in the field and in the list line, so both are drawn again.
  DrawFieldValue(e, code);
  DrawListLine(e, e.current - e.first);
  SetRopCopy();
}

// The list line (0-4) or field code under the mouse; -1 none.
int ListLineAtMouse(const TEditor& e) {
  // Turns the mouse row into a list line: with baseRow 2 and MouseY 100 it is 6 - 2 - 3 = 1, the
  // second line. Lines beyond the highest place do not count.
  const int line = MouseY / 16 - e.baseRow - kFirstListLine;
  if (MouseX <= e.frame.left + 4 || MouseX >= e.frame.left + 8 * 80) return -1;
  if (line < 0 || line >= kListLines || e.first + line > e.highest) return -1;
  return line;
}

int FieldAtMouse(const TEditor& e) {
  if (MouseX <= e.frame.left + 4 || MouseX >= e.frame.right - 310) return -1;
  const int line = MouseY / 16 - e.baseRow;
  for (int code = kToolFieldName; code <= e.lastField; ++code)
    if (FieldInfo(code).line == line) return code;
  return -1;
}

bool Hit(const TBox& box) { return box.flag == 1 && IsMouseInBox(box); }

// Acts on a click that ended the edit; exitCode becomes 0 when the click was
// handled here and the loop goes on.
void HandleMouse(TEditor& e, uint8_t& exitCode) {
  // Without a button the edit was ended from the keyboard, and its exit code goes on to the run
  // loop unchanged, apart from code 9.
  const uint8_t buttons = MouseButtonState;
  if (buttons == 0) {
    if (exitCode == 9) exitCode = 0;  // F2 without a click: nothing to copy
    return;
  }
  if (buttons & 2) {
    WaitForMouseRelease();
    if (Hit(e.ok)) {
      exitCode = 8;
    } else if (Hit(e.cancel)) {
      exitCode = 3;
    } else {
      // Set before the buttons are tested, so a click that hits nothing also just resumes the
      // edit.
      exitCode = 0;
      if (Hit(e.previous)) {
        StepTool(e, -1);
      } else if (Hit(e.next)) {
        StepTool(e, 1);
      } else if (Hit(e.pageUp)) {
        PageUp(e);
      } else if (Hit(e.pageDown)) {
        PageDown(e);
      } else if (Hit(e.preset)) {
        TToolRecord& t = Current(e);
        // The preset may overwrite the whole record, but the colour has to stay with the place.
        const int16_t colour = t.colorNumber;
        ShowToolPresetGrid(e.frame.left + 200, e.frame.top + 40, t);
        t.colorNumber = colour;
        DrawEditor(e);
      } else if (Hit(e.help)) {
        OpenHelpTopic(kHelpTopic);
      } else if (Hit(e.open)) {
        // Only a file read replaces the tools: a cancel keeps the edits.
        if (ChooseAndReadToolTableFile()) GetParamBlock(kToolTableBlock, e.tools, uint16_t(kToolTableBytes));
        DrawEditor(e);
      } else if (Hit(e.save)) {
        // SaveToolTableFile is handed no records, so the edited ones are put into the parameter
        // block first.
        PutParamBlock(kToolTableBlock, e.tools, uint16_t(kToolTableBytes));
        SaveToolTableFile();
        DrawEditor(e);
      } else if (const int line = ListLineAtMouse(e); line >= 0) {
        // Only the place is set here; the run loop sees that placeShown differs and redraws the
        // list, the title and the values.
        e.current = e.first + line;
      } else if (const int code = FieldAtMouse(e); code >= 0) {
        e.field = code;
      }
    }
    WaitForMouseRelease();
    return;
  }
  // Middle or right button: the copy popup over a list or field line.
  const int line = ListLineAtMouse(e);
  const int code = line >= 0 ? -1 : FieldAtMouse(e);
  if (line >= 0 || code >= 0) {
    // A list line offers the whole tool of that line (code 0), a field line just that field of the
    // current tool.
    RunCopyPopup(e, line >= 0 ? e.first + line : e.current, line >= 0 ? 0 : code);
    DrawEditor(e);
    exitCode = 0;
  } else if (buttons & 4) {
    exitCode = 3;
  } else {
    exitCode = 0;
  }
  WaitForMouseRelease();
}

}  // namespace

// --- the run ------------------------------------------------------------------------------------

bool RunToolTableEditor(const std::string& title, TToolRecord* tools, int16_t& index, int16_t highest,
                        TToolEditorGroup group, uint8_t tableFlag) {
  if (tools == nullptr) return false;
  TEditor e;
  e.title = title;
  e.tools = tools;
  // Kept within the table of 200 places, whatever the caller passes.
  e.highest = std::clamp<int>(highest, 0, kToolCount - 1);
  e.passGroup = (group & 0x7F) == kToolGroupPassDepths;
  e.table = tableFlag == 1;
  e.lastField = e.passGroup ? kToolFieldLastWithGroup : kToolFieldLast;
  index = int16_t(std::clamp<int>(index, 0, e.highest));
  // Taken after the clamping, so a cancelled run returns an index that is within range.
  const int16_t startIndex = index;
  e.current = index;
  e.first = std::max(0, std::min(e.current, e.highest - (kListLines - 1)));
  e.field = (group & kToolGroupStartAtPlunge) ? 14 : kToolFieldName;

  if (CursorShown) EraseMouseCursor();
  LayOutEditor(e);
  OpenPopupFrame(e.frame);
  DrawEditor(e);
  uint8_t exitCode = 0;
  for (;;) {
    // The list also depends on placeShown, because it marks the current tool. It must come before
    // DrawValues, which updates placeShown and would hide a change of place from this test.
    if (e.first != e.listShown || e.placeShown != e.current) {
      DrawList(e);
      DrawTitle(e);
    }
    if (e.placeShown != e.current) DrawValues(e);
    if (e.sketchPlace != e.current || SketchValuesChanged(e.sketchTool, Current(e))) {
      // Has to be read before DrawSketch, which replaces sketchTool with the present values.
      const bool warnBefore = NeedsShankWarning(e.sketchTool);
      DrawSketch(e);
      if (warnBefore != NeedsShankWarning(Current(e))) DrawTitle(e);
    }
    DrawTypePicture(e);
    EditField(e, exitCode);
    // A request to close the program ends the editor as a cancel does, whatever the edit returned.
    if (CloseRequested) exitCode = 3;
    if (RedrawRequested()) {
      RedrawState = 0;
      DrawEditor(e);
      if (exitCode == 3 && !CloseRequested) exitCode = 0;  // the repaint ended the edit, not the user
    }
    HandleMouse(e, exitCode);
    switch (exitCode) {
      case 2:
        // Enter moves on by one field and, after the last, to the next tool. The bits are weighed
        // by size: 1 (no plunge depth) or 2 (no radius) alone passes, while 3 is both, and any
        // value from 4 up includes a missing feed or station. A tool with bits 1 + 4 = 5 is
        // refused and stays current.
        if (e.field < e.lastField) {
          ++e.field;
        } else if (const uint8_t failed = CheckToolValues(Current(e), kToolCheckAll); failed >= 3) {
          // Said here, where the tool can still be mended, not only when
          // a program is written with it.
          BeepSignal();
          ShowTitledMessage(DescribeRefusedTool(e.current, failed));
        } else if (StepTool(e, 1)) {
          e.field = kToolFieldName;
        }
        break;
      case 5:
        // The same way forward as Enter, but without checking the tool.
        if (e.field < e.lastField) ++e.field;
        else if (StepTool(e, 1)) e.field = kToolFieldName;
        break;
      case 4:
        // Going back from the name leads to the last field of the tool before, the mirror of the
        // way forward.
        if (e.field > kToolFieldName) --e.field;
        else if (StepTool(e, -1)) e.field = e.lastField;
        break;
      // Codes 6 and 7 change the tool and keep the field, so one value can be edited down the
      // whole table.
      case 6: StepTool(e, 1); break;
      case 7: StepTool(e, -1); break;
      default: break;
    }
    if (exitCode == 3 || exitCode == 8) break;
  }
  ClosePopupFrame(e.frame);
  if (exitCode == 8) {
    // The tools already hold the edits, so only the chosen place has to be passed back.
    index = int16_t(e.current);
    return true;
  }
  index = startIndex;
  return false;
}
