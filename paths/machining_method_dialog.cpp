// The machining method dialog; see machining_method_dialog.h.
//
// Sections: rows and the check - layout and drawing - the fields - the run -
// library pages and method files.
#include "paths/machining_method_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "paths/compensation_settings.h"
#include "paths/tool_files.h"
#include "paths/tool_table.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

namespace {

constexpr int16_t kMsgOpenFile = 598;  // "Öffnen.."
// In pixels, 82 character cells of 8. The dialog's height follows from kDialogLines at 16 pixels a
// line, so 26 lines make 416.
constexpr int kDialogWidth = 656;
constexpr int kDialogLines = 26;
constexpr int kPictureWidth = 152;
constexpr int kHeadRow = 2;
constexpr int kMethodFirstRow = 3;      // method row 1
constexpr int kFirstLineRow = 14;  // the clearing method line
constexpr int kButtonRow = 21;
constexpr int kHintRow = 22;
// Columns count from the frame's left edge. HandleLeftClick tests the same constants that the
// drawing uses, so a moved column stays clickable.
constexpr int kNumberColumn = 6;
constexpr int kMethodColumn = 10;
constexpr int kNameColumn = 33;
constexpr int kMethodValueColumn = 30;
constexpr int kMethodWidth = 22;
constexpr int kNameWidth = 24;

// Field positions: method row k (from 0) has its tool number at 3k + 1 and its method letter at 3k
// + 2, which takes up 1 to 30. From 31 on come the value lines, while 35, 36, 38 and 39 name the
// picture and the buttons for RunButton and are not part of the field order.
constexpr int kPosClearing = 31, kPosWidth = 32, kPosGround = 33, kPosDirection = 34, kPosPicture = 35,
              kPosParameter = 36, kPosAngle = 37, kPosLibrary = 38, kPosMethodFiles = 39, kPosTipOffset = 40;

const char* const kRowPictures[kMethodRows] = {"WerkzeugF0", "WerkzeugF0", "WerkzeugF1", "WerkzeugF2", "WerkzeugF2",
                                               "WerkzeugF3", "WerkzeugF4", "WerkzeugF5", "WerkzeugF5", "WerkzeugF6"};

bool IsToolIndex(int16_t n) { return n >= 0 && n <= kHighestTool; }

// An unknown letter gives 0, which LetterText turns into an empty text, so the cell is drawn
// blank.
int16_t RowMethodMessage(uint8_t letter) {
  switch (letter) {
    case '2': return 1540;
    case '3': return 1541;
    case 'A': return 1543;
    case 'E': return 1542;
    default: return 0;
  }
}

// Knows 'A' in addition to the letters that OfferedLetters puts up for this line, so a setting
// that holds it is still shown with its text.
int16_t ClearingMessage(uint8_t letter) {
  switch (letter) {
    case 'Z': return 1545;
    case 'Y': return 1477;
    case 'C': return 1546;
    case 'D': return 1548;
    case 'B': return 1723;
    case 'K': return 1547;
    case 'A': return 1544;
    default: return 0;
  }
}

std::string LetterText(int16_t message) { return message > 0 ? GetMessageLine(message) : std::string(); }

// The tool comes in as a copy because radiusLimited is read after the radius computation; the
// table's record stays untouched. The flag capped is set here and not cleared, so one variable can
// collect the answer over several rows.
float CuttingRadius(TToolRecord tool, uint8_t ground, bool& capped) {
  if (ground == 'G') return tool.tipRadius;
  const float r = ComputeToolRadiusAtDepth(tool);
  if (tool.radiusLimited != 0) capped = true;
  return r;
}

}  // namespace

// --- rows and the check ------------------------------------------------------------------

void BuildMethodToolRows(const TMethodSettings& settings, const TToolRecord* tools,
                         TMethodToolRow (&rows)[kMethodRows], bool& capped) {
  // Cleared once before the loop, since CuttingRadius just sets it: true afterwards means that at
  // least one row's radius was limited.
  capped = false;
  for (int i = 0; i < kMethodRows; ++i) {
    rows[i] = TMethodToolRow{};
    const int16_t n = settings.rows[i].toolIndex;
    if (!IsToolIndex(n)) continue;
    const TToolRecord& t = tools[n];
    // A chosen tool without a plunge depth, or with neither a ball nor a tip radius, leaves its
    // row in the reset state and so counts as no tool. The negated comparisons drop NaN values
    // too.
    if (!(t.plungeDepth > 0.0f) || !(t.ballRadius > 0.0f || t.tipRadius > 0.0f)) continue;
    TMethodToolRow& r = rows[i];
    r.tool = n;
    r.colorNumber = t.colorNumber;
    r.plungeDepth = t.plungeDepth;
    r.clearanceHeight = t.clearanceHeight;
    r.tipRadius = t.tipRadius;
    r.angle = t.angle;
    r.ballRadius = t.ballRadius;
    r.cuttingRadius = CuttingRadius(t, settings.groundLetter, capped);
    r.method = uint8_t(settings.rows[i].method);
  }
}

// Judges the rows in three steps: the run of growing radii, then the method letters, then the tip
// offset. A later step overwrites the result of an earlier one, so their order decides which
// message the user sees. With two or more growing rows the result is the number of growing pairs:
// radii 1, 2, 3 give 2, while a single tool gives 1.
int EvaluateMachiningMethod(TMethodSettings& settings, const TMethodToolRow (&rows)[kMethodRows]) {
  auto isTool = [&](int row) { return row >= 1 && row <= kMethodRows && rows[row - 1].tool >= 0; };
  auto cut = [&](int row) { return rows[row - 1].cuttingRadius; };
  int result;
  if (!isTool(1)) {
    result = kMethodNoFirstTool;
  } else if (!isTool(2)) {
    result = 1;
  } else {
    // The cutting radii of the consecutive tool rows must grow strictly; an
    // equal pair anywhere in the run stops the walk and is refused.
    int k = 1;
    while (k < 9 && cut(k) < cut(k + 1) && isTool(k + 2)) ++k;
    // The walk ends either at a pair that does not grow or at the last pair there is. Comparing
    // pair k once more tells the two apart. Row k + 1 holds a tool here, because the loop steps on
    // only when row k + 2 does.
    result = cut(k) >= cut(k + 1) ? kMethodRadiiNotGrowing : k;
  }
  if (result >= 0) {
    // Counts the tool rows without a gap from row 1; a tool below an empty row takes no part in
    // the letter tests.
    int last = 1;
    while (last < kMethodRows && isTool(last + 1)) ++last;
    for (int row = 2; row <= last; ++row) {
      // An 'E' row needs a following tool whose tip radius is at least twice its own: after a tip
      // radius of 1, a next one of 2 passes and 1.5 is refused. Tip radii are compared here, not
      // the cutting radii of the walk above.
      const TMethodToolRow& before = rows[row - 2];
      if (before.method == 'E' && 2.0f * before.tipRadius > rows[row - 1].tipRadius) result = kMethodEdgeRowRefused;
    }
    // The last row has no follower, so 'E' is refused there outright, and 'A' passes only together
    // with the clearing method 'K'.
    const uint8_t lastMethod = rows[last - 1].method;
    if (lastMethod == 'E') result = kMethodEdgeRowRefused;
    else if (lastMethod == 'A' && settings.clearingMethod != 'K') result = kMethodLastRowA;
  }
  // A negative offset may reach the first tool's tip radius but not go beyond it: with a tip
  // radius of 0.5, -0.8 becomes -0.5. The settings are changed in place, and the result tells the
  // caller that this happened.
  if (settings.tipOffset < 0.0f && -settings.tipOffset > rows[0].tipRadius) {
    settings.tipOffset = -rows[0].tipRadius;
    result = kMethodTipOffsetCut;
  }
  return result;
}

// Rebuilds the caller's rows from the current settings before judging them, so the rows match what
// stood in the dialog at OK. RunFields keeps the dialog open when the value returned is negative.
int CheckMachiningMethod(TMethodDialog& d) {
  bool capped = false;
  BuildMethodToolRows(*d.settings, d.tools, *d.rows, capped);
  int result = EvaluateMachiningMethod(*d.settings, *d.rows);
  switch (result) {
    case kMethodNoFirstTool: ShowErrorText(GetMessageLine(510)); break;
    case kMethodRadiiNotGrowing:
      // The one refusal the user can overrule: answer 1 turns it into 0, which RunFields accepts.
      if (RunMessageBox(GetMessageLine(15), GetMessageLine(511), 52) == 1) result = 0;
      break;
    case kMethodEdgeRowRefused: ShowErrorText(GetMessageLine(1553)); break;
    case kMethodLastRowA: ShowErrorText(GetMessageLine(1554)); break;
    case kMethodTipOffsetCut: ShowErrorText(GetMessageLine(3126) + "\r\n" + GetMessageLine(3127)); break;
    default:
      // Told just when none of the coded results above applied, so a refused method does not bring
      // a second message about limited radii.
      if (capped) ShowTitledMessage(GetMessageLine(3128));
      break;
  }
  return result;
}

// Takes the lowest row on the screen that has a tool index, even one below a gap, and without the
// plunge depth test of BuildMethodToolRows. A ground letter other than 'S' counts as 'G', and 0
// comes back when no row has a tool.
float ComputeMethodReferenceRadius(const TMethodSettings& settings, const TToolRecord* tools) {
  for (int i = kMethodRows - 1; i >= 0; --i) {
    const int16_t n = settings.rows[i].toolIndex;
    if (!IsToolIndex(n)) continue;
    bool capped = false;
    return CuttingRadius(tools[n], settings.groundLetter == 'S' ? 'S' : 'G', capped);
  }
  return 0.0f;
}

// For 'C' and 'D' keeps valueA between the reference radius and a hundred times it: with r = 2, a
// value of 1 becomes 2 and 500 becomes 200. NaN fails the first comparison and becomes r. Without
// a tool r is 0 and so is the value, so this has to run again after a tool or the clearing letter
// changes.
void HoldMethodValueA(TMethodSettings& settings, const TToolRecord* tools) {
  if (settings.clearingMethod != 'C' && settings.clearingMethod != 'D') return;
  const float r = ComputeMethodReferenceRadius(settings, tools);
  if (!(settings.valueA >= r)) settings.valueA = r;
  if (settings.valueA > 100.0f * r) settings.valueA = 100.0f * r;
}

// --- layout and drawing ----------------------------------------------------------------

namespace {

// The layout rounds the frame to multiples of 8 and 16 pixels, so these divisions lose nothing and
// cell drawing lines up with the frame.
int BaseColumn(const TMethodDialog& d) { return d.frame.left / 8; }
int BaseRow(const TMethodDialog& d) { return d.frame.top / 16; }

bool IsRowPosition(int pos) { return pos >= 1 && pos <= 30; }
int MethodRowOf(int pos) { return (pos - 1) / 3; }

// The one place that ties a value line to its row; drawing, editing and clicks all go through it.
int LineRow(int pos) {
  switch (pos) {
    case kPosClearing: return kFirstLineRow;
    case kPosAngle: return kFirstLineRow + 1;
    case kPosWidth: return kFirstLineRow + 2;
    case kPosGround: return kFirstLineRow + 3;
    case kPosDirection: return kFirstLineRow + 4;
    case kPosTipOffset: return kFirstLineRow + 5;
    default: return kFirstLineRow;
  }
}

// Screen cell of a position's value.
void CellOf(const TMethodDialog& d, int pos, int& column, int& row) {
  // Position 14 gives (14 - 1) / 3 = 4, the fifth method row, and 13 % 3 = 1, so the method
  // column; position 13 leaves remainder 0 and gets the number column.
  if (IsRowPosition(pos)) {
    row = BaseRow(d) + kMethodFirstRow + MethodRowOf(pos);
    column = BaseColumn(d) + ((pos - 1) % 3 == 0 ? kNumberColumn : kMethodColumn);
  } else {
    row = BaseRow(d) + LineRow(pos);
    column = BaseColumn(d) + kMethodValueColumn;
  }
}

// The angle can be edited for 'Z', 'Y' and 'B', the width for 'B' alone. A greyed line is drawn in
// other colours, left out of the field order and deaf to clicks.
bool IsAngleGreyed(uint8_t m) { return m == 'A' || m == 'C' || m == 'D' || m == 'K'; }
bool IsWidthGreyed(uint8_t m) { return m != 'B'; }

bool IsGreyed(const TMethodDialog& d, int pos) {
  if (pos == kPosAngle) return IsAngleGreyed(d.settings->clearingMethod);
  if (pos == kPosWidth) return IsWidthGreyed(d.settings->clearingMethod);
  return false;
}

// Built anew on each call because the clearing letter decides which of the value lines belong to
// it.
std::vector<int> FieldOrder(const TMethodDialog& d) {
  std::vector<int> order;
  for (int k = 0; k < kMethodRows; ++k) {
    order.push_back(3 * k + 1);
    order.push_back(3 * k + 2);
  }
  for (int pos : {kPosClearing, kPosAngle, kPosWidth, kPosGround, kPosDirection, kPosTipOffset})
    if (!IsGreyed(d, pos)) order.push_back(pos);
  return order;
}

// Steps without wrapping: beyond either end the position stays on the first or last field. A
// position missing from the order, such as a line that has just been greyed, leads to the first
// field whatever the step is.
int StepPosition(const TMethodDialog& d, int pos, int step) {
  const std::vector<int> order = FieldOrder(d);
  auto it = std::find(order.begin(), order.end(), pos);
  if (it == order.end()) return order.front();
  const int i = std::clamp(int(it - order.begin()) + step, 0, int(order.size()) - 1);
  return order[size_t(i)];
}

// From a method row to the tool number of the next one, so 5 goes to 7. In the last row it moves
// field by field instead: 28 to 29, then 29 to the clearing line.
int PageDown(const TMethodDialog& d, int pos) {
  if (IsRowPosition(pos) && MethodRowOf(pos) < kMethodRows - 1) return 3 * (MethodRowOf(pos) + 1) + 1;
  return StepPosition(d, pos, 1);
}

// The first two method rows both lead to position 1. The clearing line jumps to 28, the tool
// number of the last method row, and skips that row's letter.
int PageUp(const TMethodDialog& d, int pos) {
  if (IsRowPosition(pos)) return MethodRowOf(pos) <= 1 ? 1 : 3 * (MethodRowOf(pos) - 1) + 1;
  if (pos == kPosClearing) return 28;
  return StepPosition(d, pos, -1);
}

std::string ToolNumberText(int16_t n) {
  if (n < 0) return "   ";
  char text[8];
  std::snprintf(text, sizeof text, "%3d", int(n));
  return text;
}

void DrawRow(TMethodDialog& d, int k, bool active = false) {
  if (CursorShown) EraseMouseCursor();
  const int row = BaseRow(d) + kMethodFirstRow + k;
  const TMethodRowEntry& e = d.settings->rows[k];
  DrawCellButton(BaseColumn(d) + kNumberColumn, row, ToolNumberText(e.toolIndex), active && false, 274, 261);
  DrawCellButton(BaseColumn(d) + kMethodColumn, row, PadStringRight(LetterText(RowMethodMessage(e.method)), kMethodWidth),
                 false, 274, 261);
  std::string name = IsToolIndex(e.toolIndex) ? ToolNameText(d.tools[e.toolIndex]) : std::string();
  // Cut and padded to a fixed width, so a long name stays in its column and a shorter one wipes
  // out the name drawn before it.
  WriteCellText(BaseColumn(d) + kNameColumn, row, PadStringRight(name.substr(0, kNameWidth), kNameWidth), false, 274,
                274);
  SetRopCopy();
}

// Anything but 'G' reads as the other ground, and anything but 'E' as the other direction, so
// these two lines are not blank for an unknown letter.
std::string LineValueText(const TMethodDialog& d, int pos) {
  const TMethodSettings& s = *d.settings;
  switch (pos) {
    case kPosClearing: return LetterText(ClearingMessage(s.clearingMethod));
    case kPosAngle: return FormatRealText(8, 3, s.clearingAngle);
    case kPosWidth: return FormatRealText(8, 3, s.clearingWidth);
    case kPosGround: return GetMessageLine(s.groundLetter == 'G' ? 1538 : 1539);
    case kPosDirection: return GetMessageLine(s.directionLetter == 'E' ? 1549 : 1550);
    case kPosTipOffset: return FormatRealText(8, 3, s.tipOffset);
    default: return {};
  }
}

void DrawLine(TMethodDialog& d, int pos) {
  if (CursorShown) EraseMouseCursor();
  int column = 0, row = 0;
  CellOf(d, pos, column, row);
  const std::string text = PadStringRight(LineValueText(d, pos), kMethodWidth);
  // The colours are chosen at drawing time, so a change of the clearing letter calls for all the
  // lines to be drawn again, not just its own.
  if (IsGreyed(d, pos)) DrawCellButton(column, row, text, false, 7, 260);
  else DrawCellButton(column, row, text, false, 274, 261);
  SetRopCopy();
}

void DrawLines(TMethodDialog& d) {
  for (int pos : {kPosClearing, kPosAngle, kPosWidth, kPosGround, kPosDirection, kPosTipOffset}) DrawLine(d, pos);
}

void DrawToolBox(TMethodDialog& d) {
  if (CursorShown) EraseMouseCursor();
  // The picture follows currentRow, which stays on the last method row visited while a value line
  // is being edited. A row without a tool shows the default record.
  const int16_t n = d.settings->rows[d.currentRow].toolIndex;
  TToolRecord tool;
  if (IsToolIndex(n)) tool = d.tools[n];
  else SetToolRecordDefaults(tool, 0);
  DrawToolPicture(d.picture.x1, d.picture.y1, d.picture.x2, d.picture.y2, 0, tool);
  SetRopCopy();
}

// The hint lines of a position.
std::vector<int16_t> HintMessages(int pos) {
  if (IsRowPosition(pos)) {
    if ((pos - 1) % 3 == 0) return {1523, 1524};
    return {1525, 1526, 1527, 1528};
  }
  switch (pos) {
    case kPosClearing: return {1529, 1530, 1531};
    case kPosWidth: return {3119, 3120};
    case kPosGround: return {1534, 1535};
    case kPosDirection: return {1536, 1537};
    case kPosAngle: return {3121, 3122};
    case kPosTipOffset: return {3123, 3124, 3125};
    default: return {};
  }
}

void DrawHint(TMethodDialog& d, int pos) {
  if (CursorShown) EraseMouseCursor();
  const TPopupFrame& f = d.frame;
  const int top = (BaseRow(d) + kHintRow) * 16;
  DrawHintField(f.left + 6, top, f.right - 6, f.bottom - 6);
  int row = BaseRow(d) + kHintRow;
  for (int16_t n : HintMessages(pos)) {
    // Stops before the text would touch the frame. With the frame's top at 0 the limit is 416 - 6
    // = 410: row 24 ends at 400 and fits, row 25 would end at 416, so there is room for three hint
    // lines.
    if (row * 16 + 16 > f.bottom - 6) break;
    WriteCellText(BaseColumn(d) + 1, row++, GetMessageLine(n), false, 274, 274);
  }
  SetRopCopy();
}

// The button band of row kButtonRow from column over the text.
TBox TextButtonBox(const TMethodDialog& d, int column, const std::string& text) {
  // The box is built from whole cells, one per character, because DrawTextButton divides its
  // corner by 8 and 16 to get back to the cell.
  const int row = BaseRow(d) + kButtonRow;
  return TBox{1, int16_t(column * 8), int16_t(row * 16), int16_t((column + int(text.size())) * 8), int16_t(row * 16 + 15)};
}

std::string ButtonText(int16_t message) { return " " + GetMessageLine(message) + " "; }

void DrawTextButton(const TBox& box, const std::string& text) { DrawCellButton(box.x1 / 8, box.y1 / 16, text, false, 274, 260); }

}  // namespace

// Sets absolute screen coordinates, so it has to run before drawing and before clicks are tested,
// and again for each new frame. The lower bound of 0 keeps the title bar reachable in a small
// window.
void LayOutMachiningMethodDialog(TMethodDialog& d) {
  int16_t cx = 0, cy = 0;
  GetWindowCentreCell(cx, cy);
  const int height = kDialogLines * 16;
  d.frame = TPopupFrame{};
  // Integer division followed by multiplication rounds down to a cell edge: a centre of 645 gives
  // 645 - 328 = 317 and then 312.
  d.frame.left = int16_t(std::max(0, cx - kDialogWidth / 2) / 8 * 8);
  d.frame.top = int16_t(std::max(0, cy - height / 2) / 16 * 16);
  d.frame.right = int16_t(d.frame.left + kDialogWidth);
  d.frame.bottom = int16_t(d.frame.top + height);
  d.frame.lines = int16_t(kDialogLines + 1);
  d.frame.grid = 1;
  const TPopupFrame& f = d.frame;
  const int base = BaseColumn(d);
  // The buttons start 15 cells apart and ButtonText adds two blanks, so a caption of more than 13
  // characters would run into its neighbour or, for the third, into the picture at base + 46.
  d.parameter = TextButtonBox(d, base + 1, ButtonText(1456));
  d.library = TextButtonBox(d, base + 16, ButtonText(1867));
  d.methodFiles = TextButtonBox(d, base + 31, ButtonText(687));
  d.picture = TBox{1, int16_t(f.right - kPictureWidth - 4), int16_t(f.top + 31), int16_t(f.right - 6),
                   int16_t(f.top + 31 + 220)};
}

void DrawMachiningMethodDialog(TMethodDialog& d) {
  if (CursorShown) EraseMouseCursor();
  const TPopupFrame& f = d.frame;
  DrawShadedDialogPanel(f.left, f.top, f.right, "", f.bottom);
  DrawTitleBar(f.left + 4, f.top + 4, f.right - 52, GetMessageLine(507), 1, f.top + 25);
  // The layout does not set d.cancel and d.ok; they are handed over here, and HandleLeftClick
  // tests them, so the panel has to be drawn before the fields run.
  PlaceCancelButton(f.right - 26, f.top + 4, d.cancel);
  PlaceOkButton(f.right - 48, f.top + 4, d.ok);
  const int base = BaseColumn(d), head = BaseRow(d) + kHeadRow;
  DrawNamedPicture("Werkzeug", (base + kNumberColumn) * 8, head * 16, 16, 16, 0);
  DrawNamedPicture("AKorrVerfa", (base + kMethodColumn) * 8, head * 16, 16, 16, 0);
  DrawNamedPicture("TexEdit", (base + kNameColumn) * 8, head * 16, 16, 16, 0);
  for (int k = 0; k < kMethodRows; ++k) {
    const int row = BaseRow(d) + kMethodFirstRow + k;
    DrawNamedPicture(kRowPictures[k], (base + 1) * 8, row * 16, 16, 16, 0);
    char number[16];
    std::snprintf(number, sizeof number, "%2d", k + 1);
    WriteCellText(base + 3, row, number, false, 274, 274);
    DrawRow(d, k);
  }
  DrawEtchedLine(f.left + 6, (BaseRow(d) + kFirstLineRow) * 16 - 4, f.right - kPictureWidth - 8);
  // The place on the screen comes from LineRow, so the order of these entries has no effect on it.
  const struct {
    int pos;
    const char* picture;
  } lines[] = {{kPosClearing, "AbraeumVerf"}, {kPosAngle, "AbraeumWinkel"}, {kPosWidth, "AbrauemBreit"},
               {kPosGround, "SpiegelGrund"},  {kPosDirection, "AKorRichtung"}, {kPosTipOffset, "_SPITZENOFFSET"}};
  for (const auto& line : lines) {
    const int row = BaseRow(d) + LineRow(line.pos);
    DrawNamedPicture(line.picture, (base + 1) * 8, row * 16, 16, 16, 0);
  }
  DrawLines(d);
  DrawTextButton(d.parameter, ButtonText(1456));
  DrawTextButton(d.library, ButtonText(1867));
  DrawTextButton(d.methodFiles, ButtonText(687));
  DrawNamedPicture("_MarvekG.BMP", (base + 46) * 8, (BaseRow(d) + kButtonRow) * 16, 16, 16, 0);
  DrawToolBox(d);
  DrawHint(d, d.position);
  SetRopCopy();
  ShowArrowCursor();
}

// --- the fields -------------------------------------------------------------------------

namespace {

// Common end of a tool change: the reference radius may differ now, so valueA is held to its range
// again before the row and the picture are redrawn.
void AfterToolChange(TMethodDialog& d, int k) {
  d.currentRow = k;
  HoldMethodValueA(*d.settings, d.tools);
  DrawRow(d, k);
  DrawToolBox(d);
  d.changed = true;
}

// The dialog works on its own copy of the tool table. It has to be fetched again after an editor
// or a page file may have changed the block, or else rows, names and radii would come from old
// tools.
void ReloadToolTable(TMethodDialog& d) {
  GetParamBlock(kToolTableBlock, d.tools, uint16_t(sizeof d.tools));
}

// The tool table editor at row k's tool; its chosen place becomes the row's tool.
void OpenToolEditorAt(TMethodDialog& d, int k) {
  // An empty row (-1) opens the editor at place 0. Whatever chosen holds afterwards goes into the
  // row.
  int16_t chosen = std::max<int16_t>(d.settings->rows[k].toolIndex, 0);
  RunToolSelectionDialog(chosen, kHighestTool, 0);
  ReloadToolTable(d);
  d.settings->rows[k].toolIndex = chosen;
  AfterToolChange(d, k);
}

// A tool number: blank keeps the index, -1 clears it.
void EditToolNumber(TMethodDialog& d, int k, uint8_t& exitCode) {
  int column = 0, row = 0;
  CellOf(d, 3 * k + 1, column, row);
  auto setIndex = [&](int16_t n) {
    d.settings->rows[k].toolIndex = n;
    AfterToolChange(d, k);
  };
  // One round per visit to the text field; continue opens it again with the index now stored,
  // break leaves it with exitCode telling RunFields where to go.
  for (;;) {
    const int16_t index = d.settings->rows[k].toolIndex;
    std::string text = index < 0 ? std::string() : std::to_string(index);
    exitCode = 0;
    EditTextField(column, row, 3, 3, text, 0, 15, exitCode);
    // Typed text is dropped here and the row keeps its index.
    if (exitCode == 3 || CloseRequested || RedrawRequested()) break;
    if (exitCode == 9) {
      OpenToolEditorAt(d, k);
      continue;
    }
    if (exitCode == 45 || exitCode == 46) {
      // Steps the index by one within -1 and kHighestTool, so going down from place 0 empties the
      // row.
      setIndex(exitCode == 45 ? std::max<int16_t>(index - 1, -1) : std::min<int16_t>(index + 1, kHighestTool));
      continue;
    }
    if (exitCode == 47) {
      // Clears the row and hands on 7, which RunFields treats as page up.
      setIndex(-1);
      exitCode = 7;
      break;
    }
    TrimLeadingBlanks(text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) break;
    char* end = nullptr;
    // The end pointer refuses text with anything after the number, such as "12a". A number too
    // large for long comes back as the largest one and fails the range test. After the beep the
    // field starts again from the stored index.
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || n < -1 || n > kHighestTool) {
      BeepSignal();
      continue;
    }
    if (n != index) setIndex(int16_t(n));
    break;
  }
  // Puts the button with the final number back where the text field was.
  DrawRow(d, k);
}

struct TLetterChoice {
  char letter;
  int16_t message;
};

// The order matters: EditLetter fills the popup from this list and turns the popup's result back
// into an index into it. Typed keys are checked against the same list, so a restricted dialog
// refuses '3' and 'A' both ways.
std::vector<TLetterChoice> OfferedLetters(const TMethodDialog& d, int pos) {
  if (IsRowPosition(pos)) {
    if (d.restrictMethods) return {{'2', 1540}, {'E', 1542}};
    return {{'2', 1540}, {'3', 1541}, {'A', 1543}, {'E', 1542}};
  }
  switch (pos) {
    case kPosClearing:
      return {{'Z', 1545}, {'Y', 1477}, {'C', 1546}, {'D', 1548}, {'B', 1723}, {'K', 1547}};
    case kPosGround: return {{'S', 1539}, {'G', 1538}};
    case kPosDirection: return {{'E', 1549}, {'V', 1550}};
    default: return {};
  }
}

// Returns a reference into the settings, so an assignment in EditLetter changes them at once.
// Positions not tested here end up at the direction letter, so callers should pass letter fields
// alone.
uint8_t& LetterOf(TMethodDialog& d, int pos) {
  if (IsRowPosition(pos)) return d.settings->rows[MethodRowOf(pos)].method;
  if (pos == kPosClearing) return d.settings->clearingMethod;
  if (pos == kPosGround) return d.settings->groundLetter;
  return d.settings->directionLetter;
}

// A new clearing letter can change which values apply: valueA is held to its range for 'C' and
// 'D', and all lines are redrawn because the greying may differ.
void AfterLetterChange(TMethodDialog& d, int pos) {
  d.changed = true;
  if (IsRowPosition(pos)) {
    DrawRow(d, MethodRowOf(pos));
  } else {
    if (pos == kPosClearing) HoldMethodValueA(*d.settings, d.tools);
    DrawLines(d);
  }
}

// A letter field: a typed offered letter is taken; Enter opens the popup.
void EditLetter(TMethodDialog& d, int pos, uint8_t& exitCode) {
  const std::vector<TLetterChoice> offered = OfferedLetters(d, pos);
  uint8_t& value = LetterOf(d, pos);
  int column = 0, row = 0;
  CellOf(d, pos, column, row);
  // Without this wait the click that activated the field could still be down and be taken for a
  // new one.
  WaitForMouseRelease();
  exitCode = 0;
  while (exitCode == 0) {
    const uint8_t key = PollChoiceKey(exitCode, true);
    if (key != 0) {
      // The comparison is exact, so a key outside the list, or a letter in the wrong case, leaves
      // the field waiting. A match sets exitCode to 2, which ends the loop and moves on to the
      // next field.
      for (const TLetterChoice& c : offered)
        if (c.letter == char(key)) {
          value = uint8_t(c.letter);
          AfterLetterChange(d, pos);
          exitCode = 2;
        }
      continue;
    }
    // Code 2 without the left button opens the popup. With the button down the loop simply ends
    // and RunFields handles the click.
    if (exitCode == 2 && !(MouseButtonState & 2)) {
      TPopupList list;
      InitPopupList(list);
      list.x = int16_t(column * 8);
      list.y = int16_t(row * 16 + 16);
      for (size_t i = 0; i < offered.size(); ++i) {
        list.captions[i] = GetMessageLine(offered[i].message);
        // Results count from 1, so the current letter's entry is index + 1; a letter that is not
        // offered leaves the popup's initial result.
        if (uint8_t(offered[i].letter) == value) list.result = int16_t(i + 1);
      }
      ShowPopupMenu(list);
      if (list.result >= 1 && size_t(list.result) <= offered.size()) {
        value = uint8_t(offered[size_t(list.result) - 1].letter);
        AfterLetterChange(d, pos);
      } else {
        exitCode = 0;  // cancelled: stay on the field
        // On a redraw or close request the loop has to end. RunFields tests both before it looks
        // at the exit code, so this 3 does not count as the user's cancel.
        if (RedrawRequested() || CloseRequested) exitCode = 3;
      }
    }
  }
}

void EditLineValue(TMethodDialog& d, int pos, uint8_t& exitCode) {
  int column = 0, row = 0;
  CellOf(d, pos, column, row);
  TMethodSettings& s = *d.settings;
  const float before[3] = {s.clearingAngle, s.clearingWidth, s.tipOffset};
  if (pos == kPosAngle) {
    EditRealField(s.clearingAngle, column, row, 360.0f, -360.0f, 3, exitCode);
  } else if (pos == kPosWidth) {
    EditRealField(s.clearingWidth, column, row, 100.0f, 0.0f, 3, exitCode);
  } else {
    // The lower limit is the first row's tip radius, negated, the same bound that
    // EvaluateMachiningMethod applies. Without a first tool it is 0. A later change of that tool
    // can still leave the offset out of range, which the check at OK catches.
    const int16_t first = s.rows[0].toolIndex;
    const float tip = IsToolIndex(first) ? d.tools[first].tipRadius : 0.0f;
    EditRealField(s.tipOffset, column, row, 10.0f, -tip, 3, exitCode);
  }
  // Compared with the values from before the edit, so passing through a field does not mark the
  // settings as changed.
  if (s.clearingAngle != before[0] || s.clearingWidth != before[1] || s.tipOffset != before[2]) d.changed = true;
  DrawLine(d, pos);
}

// Makes a position current. The picture is redrawn just when the method row changes, and a value
// line leaves currentRow alone, so the picture button still opens the tool last looked at.
void Activate(TMethodDialog& d, int pos) {
  d.position = pos;
  if (IsRowPosition(pos) && MethodRowOf(pos) != d.currentRow) {
    d.currentRow = MethodRowOf(pos);
    DrawToolBox(d);
  }
  DrawHint(d, pos);
}

void RunButton(TMethodDialog& d, int pos) {
  WaitForMouseRelease();
  if (pos == kPosPicture) {
    OpenToolEditorAt(d, d.currentRow);
  } else if (pos == kPosParameter) {
    EditCompensationSettings(128, 0);
  } else if (pos == kPosLibrary) {
    RunToolLibraryMenu(d);
  } else if (pos == kPosMethodFiles) {
    RunMethodFileMenu(d);
  }
}

// A left click: frame buttons, the three buttons, the tool picture or a cell.
void HandleLeftClick(TMethodDialog& d) {
  // OK merely asks for result 8 here; RunFields still runs the check and may set it back to 0.
  if (IsMouseInBox(d.ok)) {
    d.result = 8;
  } else if (IsMouseInBox(d.cancel)) {
    d.result = 3;
  } else if (IsMouseInBox(d.picture)) {
    RunButton(d, kPosPicture);
  } else if (IsMouseInBox(d.parameter)) {
    RunButton(d, kPosParameter);
  } else if (IsMouseInBox(d.library)) {
    RunButton(d, kPosLibrary);
  } else if (IsMouseInBox(d.methodFiles)) {
    RunButton(d, kPosMethodFiles);
  } else {
    // The click is turned into cells relative to the frame. Clicks between the columns, on a tool
    // name or on a greyed line match nothing and leave the current field as it is.
    const int row = MouseY / 16 - BaseRow(d), column = MouseX / 8 - BaseColumn(d);
    if (row >= kMethodFirstRow && row < kMethodFirstRow + kMethodRows) {
      const int k = row - kMethodFirstRow;
      if (column >= kNumberColumn && column < kNumberColumn + 3) Activate(d, 3 * k + 1);
      else if (column >= kMethodColumn && column < kMethodColumn + kMethodWidth) Activate(d, 3 * k + 2);
    } else if (column >= kMethodValueColumn && column < kMethodValueColumn + kMethodWidth) {
      for (int pos : {kPosClearing, kPosAngle, kPosWidth, kPosGround, kPosDirection, kPosTipOffset})
        if (row == LineRow(pos) && !IsGreyed(d, pos)) Activate(d, pos);
    }
  }
  WaitForMouseRelease();
}

// Runs one field after another until a result stands: 8 for OK, 3 for cancel. It returns with 0
// just for a redraw, and the caller then builds the dialog anew.
void RunFields(TMethodDialog& d) {
  d.result = 0;
  while (d.result == 0) {
    const int pos = d.position;
    uint8_t exitCode = 0;
    if (IsRowPosition(pos) && (pos - 1) % 3 == 0) EditToolNumber(d, MethodRowOf(pos), exitCode);
    else if (IsRowPosition(pos) || pos == kPosClearing || pos == kPosGround || pos == kPosDirection)
      EditLetter(d, pos, exitCode);
    else EditLineValue(d, pos, exitCode);
    if (CloseRequested) {
      d.result = 3;
      break;
    }
    if (RedrawRequested()) break;
    int16_t mx = 0, my = 0;
    PollMousePosition(mx, my);
    // The mouse buttons go before the exit code, since a click also ends the field that was being
    // edited: the left one picks a target, the right one cancels.
    if (MouseButtonState & 2) {
      HandleLeftClick(d);
    } else if (MouseButtonState & 4) {
      d.result = 3;
      WaitForMouseRelease();
    } else {
      switch (exitCode) {
        case 2:
        case 5: Activate(d, StepPosition(d, pos, 1)); break;
        case 4: Activate(d, StepPosition(d, pos, -1)); break;
        case 6: Activate(d, PageDown(d, pos)); break;
        case 7: Activate(d, PageUp(d, pos)); break;
        case 3: d.result = 3; break;
        default: break;
      }
      if (exitCode == 8) d.result = 8;
    }
    // Greyed fields may have become current through a letter change.
    if (IsGreyed(d, d.position)) Activate(d, StepPosition(d, d.position, 1));
    // Both ways to OK, the button and exit code 8, pass this check. After a refusal the loop goes
    // on, and the lines are redrawn because the check may have changed the tip offset.
    if (d.result == 8 && CheckMachiningMethod(d) < 0) {
      d.result = 0;
      DrawLines(d);
    }
  }
}

}  // namespace

// --- the run ------------------------------------------------------------------------------

void RunMachiningMethodDialog(TMethodSettings& settings, TMethodToolRow (&rows)[kMethodRows], bool restrictMethods,
                              uint8_t& exitCode) {
  auto d = std::make_unique<TMethodDialog>();
  d->settings = &settings;
  d->rows = &rows;
  d->restrictMethods = restrictMethods;
  ReloadToolTable(*d);
  // Stored settings may hold indices outside the table, or letters this call does not allow. They
  // are put right before the first drawing, as the later code expects -1 for an empty row.
  for (TMethodRowEntry& e : settings.rows) {
    if (!IsToolIndex(e.toolIndex)) e.toolIndex = -1;
    if (restrictMethods && (e.method == '3' || e.method == 'A')) e.method = '2';
  }
  if (CursorShown) EraseMouseCursor();
  // Each round lays out, opens, draws, runs and closes the frame. Result 0 means a redraw was
  // asked for; settings, position and currentRow live on in d, so the user goes on at the same
  // field.
  do {
    RedrawState = 0;
    LayOutMachiningMethodDialog(*d);
    OpenPopupFrame(d->frame);
    DrawMachiningMethodDialog(*d);
    RunFields(*d);
    ClosePopupFrame(d->frame);
  } while (d->result == 0);
  exitCode = d->result;
  WaitForMouseRelease();
}

bool EditMachiningMethod(TMethodToolRow (&rows)[kMethodRows], bool restrictMethods, TMachiningMethodValues& values) {
  // The dialog edits this local copy, and the block is written after exit code 8 alone, so a
  // cancel leaves the stored method as it was.
  TMethodSettings s{};
  GetParamBlock(kMethodBlock, &s, sizeof s);
  for (TMethodToolRow& r : rows) r = TMethodToolRow{};
  uint8_t exitCode = 0;
  RunMachiningMethodDialog(s, rows, restrictMethods, exitCode);
  if (exitCode != 8) return false;
  PutParamBlock(kMethodBlock, &s, sizeof s);
  // The block keeps the angle as entered; just the value handed to the caller is scaled by
  // kDegree.
  values.clearingAngle = float(double(s.clearingAngle) * kDegree);
  values.valueA = s.valueA;
  values.clearingWidth = s.clearingWidth;
  values.tipOffset = s.tipOffset;
  values.clearingMethod = s.clearingMethod;
  values.ground = s.groundLetter;
  values.direction = s.directionLetter;
  return true;
}

// --- library pages and method files -----------------------------------------------------

void FillMethodRowsFromPage(TMethodDialog& d, int page) {
  // Replaces the tools of all rows and keeps their method letters. Places with a change station
  // are packed from row 1 without gaps, since the check stops at an empty row: for page 50 with
  // stations at 51 and 54, rows 1 and 2 get those two. A page without stations puts its first
  // place into row 1.
  for (TMethodRowEntry& e : d.settings->rows) e.toolIndex = -1;
  int next = 0;
  for (int place = page; place < page + 10 && place <= kHighestTool; ++place)
    if (place >= 0 && d.tools[place].changeStation != 0 && next < kMethodRows) d.settings->rows[next++].toolIndex = int16_t(place);
  if (next == 0) d.settings->rows[0].toolIndex = int16_t(page);
  d.changed = true;
}

namespace {

// Shows the tool of the given place, not that of the current row; DrawMachiningMethodDialog puts
// the row's own picture back when the menu closes.
void RedrawRowsAndTool(TMethodDialog& d, int16_t toolIndex) {
  for (int k = 0; k < kMethodRows; ++k) DrawRow(d, k);
  if (CursorShown) EraseMouseCursor();
  TToolRecord tool;
  if (IsToolIndex(toolIndex)) tool = d.tools[toolIndex];
  else SetToolRecordDefaults(tool, 0);
  DrawToolPicture(d.picture.x1, d.picture.y1, d.picture.x2, d.picture.y2, 0, tool);
  SetRopCopy();
}

std::string PageText(const char* sign, int page) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%3d", sign, page);
  return text;
}

}  // namespace

void RunToolLibraryMenu(TMethodDialog& d) {
  // Starts on the page of row 1's tool, held between 50 and 190: tool 73 gives 70, while tool 12
  // or an empty row gives 50.
  int page = std::max(d.settings->rows[0].toolIndex / 10, 5) * 10;
  page = std::min(page, 190);
  auto refresh = [&] {
    FillMethodRowsFromPage(d, page);
    HoldMethodValueA(*d.settings, d.tools);
    RedrawRowsAndTool(d, int16_t(page));
  };
  // The rows are filled from the page before the menu appears, so opening it already replaces the
  // chosen tools, even if it is closed at once.
  refresh();
  for (;;) {
    // Built anew in each round because two captions show the page number, which the last choice
    // may have changed.
    TPopupList list;
    InitPopupList(list);
    list.title = GetMessageLine(1868);
    list.x = d.library.x1;
    list.y = int16_t(std::max(0, d.library.y1 - 7 * 16));
    list.captions[0] = GetMessageLine(1690);
    list.captions[1] = PageText("- ", page);
    list.captions[2] = PageText("+ ", page);
    list.captions[3] = GetMessageLine(kMsgOpenFile);
    list.captions[4] = GetMessageLine(739);
    list.captions[5] = GetMessageLine(787);
    const char* keys[6] = {"Werkzeug", "DPfeilAuf", "DPfeilAb", "OEFFNEN", "SPEICHE", "OK"};
    for (int i = 0; i < 6; ++i) list.names[i] = keys[i];
    list.result = 1;
    ShowPopupMenu(list);
    // The last entry, a cancelled popup and a close request all leave the loop; the rows stay as
    // the last refresh filled them.
    if (list.result < 1 || list.result >= 6 || CloseRequested) break;
    switch (list.result) {
      case 1: {
        // The place chosen in the editor is not used. The visit serves to edit the tools, after
        // which the page is read again, as its change stations may differ.
        int16_t index = int16_t(page);
        RunToolSelectionDialog(index, kHighestTool, 0);
        ReloadToolTable(d);
        refresh();
        break;
      }
      case 2:
        page = std::max(page - 10, 50);
        refresh();
        break;
      case 3:
        page = std::min(page + 10, 190);
        refresh();
        break;
      case 4:
        // The order counts: load the page file, fetch the table into the dialog's copy, then fill
        // the rows from that copy.
        LoadToolPageFile(page);
        ReloadToolTable(d);
        refresh();
        break;
      case 5: SaveToolPageFile(page); break;
      default: break;
    }
  }
  HoldMethodValueA(*d.settings, d.tools);
  DrawMachiningMethodDialog(d);
}

void RunMethodFileMenu(TMethodDialog& d) {
  TPopupList list;
  InitPopupList(list);
  list.title = GetMessageLine(818);
  list.x = d.methodFiles.x1;
  list.y = int16_t(std::max(0, d.methodFiles.y1 - 4 * 16));
  list.captions[0] = GetMessageLine(kMsgOpenFile);
  list.captions[1] = GetMessageLine(739);
  list.names[0] = "OEFFNEN";
  list.names[1] = "SPEICHE";
  list.result = 1;
  ShowPopupMenu(list);
  if (list.result == 1) {
    LoadMethodFile(*d.settings);
    // A loaded method gets the same treatment as the settings at the start of the dialog, so a
    // file cannot bring in an index outside the table or a letter that restrictMethods rules out.
    for (TMethodRowEntry& e : d.settings->rows) {
      if (!IsToolIndex(e.toolIndex)) e.toolIndex = -1;
      if (d.restrictMethods && (e.method == '3' || e.method == 'A')) e.method = '2';
    }
    ReloadToolTable(d);
    d.changed = true;
    DrawMachiningMethodDialog(d);
  } else if (list.result == 2) {
    SaveMethodFile(*d.settings);
  }
}
