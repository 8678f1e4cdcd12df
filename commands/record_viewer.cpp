// The record viewer. Sections: list lines and edit texts; the viewer run
// (layout, stepping, picking, editing, keys); the machine record field.
//
// The file is held in memory for the run; an edit writes the whole file
// back through a whole-file save, so a failed write leaves the old file.
#include "commands/record_viewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/record_checks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/line_editor.h"
#include "ui/panels.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "view/view_transform.h"

// --- list lines and edit texts -------------------------------------------------------------------

namespace {

constexpr double kRadToDeg = 57.29577951308232;

// Pascal's Str(v:w:d): right-aligned in w characters, longer when needed.
std::string Str(double v, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", w, d, v);
  return b;
}

// Cuts on the right to keep the columns aligned: 1234.5678 formats as "1234.568" and is listed as
// "1234.56".
std::string XColumn(double v) { return " " + Str(v, 7, 3).substr(0, 7); }

std::string ZColumn(float v) {
  if (v == 0) return "  0";
  return " " + Str(v, 6, 3).substr(0, 6);
}

// Shows the four bytes of the float as a signed integer, without converting the value: 1.0 would
// be listed as 1065353216.
std::string IntColumn(float v) {
  int32_t i;
  std::memcpy(&i, &v, 4);
  char b[32];
  std::snprintf(b, sizeof b, "%8d", i);
  return b;
}

// Whole numbers from -917 to -901 index the 17 codes: -917 gives "AkE", -901 gives "ReP". Other
// values, fractions included, give null, so test the result before using it.
const char* MarkerCode(float z) {
  static const char* const kCodes[] = {"AkE", "AkS", "AkP", "ApE", "ApP", "BeE", "BeP", "PaE", "PaP",
                                       "ElE", "ElP", "KrE", "KrP", "ViE", "ViP", "ReE", "ReP"};
  if (z != std::floor(z) || z < -917 || z > -901) return nullptr;
  return kCodes[int(z) + 917];
}

// Null means the type has no letters of its own; the list line then falls back to digits.
const char* TypeCode(uint8_t type) {
  switch (type) {
    case 0: return "Fe";
    case 1: return "R0";
    case 5: return "R1";
    case 6: return "O2";
    case 7: return "O3";
    case 9: return "OE";
    case 10: return "PE";
    case 11: return "PA";
    case 12: return "P3";
    case 14: return "B1";
    case 15: return "B2";
    case 16: return "BE";
    case 27: return "A3";
    case 128: return "Bl";
    case 131: return "W5";
    case 150: return "T1";
    case 151: return "T2";
    case 152: return "T3";
    case 153: return "T4";
    case 154: return "T5";
    case 155: return "T6";
    case 156: return "T7";
    case 157: return "T8";
    default: return nullptr;
  }
}

}  // namespace

std::string FormatViewerLine(const TVectorRecord& r) {
  std::string code;
  if (const char* c = TypeCode(r.type)) code = c;
  else {
    char b[8];
    // Keeps the code two characters wide, so type 203 is listed as "03", just like type 3.
    std::snprintf(b, sizeof b, "%02d", int(r.type) % 100);
    code = b;
  }
  // These types carry text in the 12 bytes of x, y and z. It ends at the first zero byte or after
  // 12 characters, and its last character is not shown: "ABCD" is listed as "ABC".
  if (r.type == 152 || r.type == 153) {
    char bytes[12];
    std::memcpy(bytes, &r.x, 4);
    std::memcpy(bytes + 4, &r.y, 4);
    std::memcpy(bytes + 8, &r.z, 4);
    std::string text(bytes, 12);
    text = text.substr(0, text.find('\0'));
    if (!text.empty()) text.pop_back();
    return code + "   \"" + text + "\"";
  }
  double x = r.x, y = r.y, z = r.z;
  // This type holds radians; the list shows degrees.
  if (r.type == 131) {
    x *= kRadToDeg, y *= kRadToDeg;
    if (z != 0) z *= kRadToDeg;
  }
  std::string line = code + (r.type == 157 ? Str(x, 8, 0) : XColumn(x)) + XColumn(y);
  // A small integer kept in the bits of a float is a tiny fraction: 5 reads as about 7e-45 and
  // prints as " 0.000". A type 1 record whose z is not zero but prints that way is therefore
  // listed as an integer.
  if (r.type == 7 || (r.type == 1 && r.z != 0 && Str(r.z, 6, 3) == " 0.000")) line += IntColumn(r.z);
  else if (r.type == 151) line += " " + std::to_string(GetRecordColorIndex(r));
  else if (r.type == 10 && MarkerCode(r.z) != nullptr) line += std::string("  ") + MarkerCode(r.z);
  else line += ZColumn(float(z));
  return line;
}

// Types other than 10 and 11 get the "P3" prefix, so the caller lets in just 10, 11 and 12. The
// cut at 40 matches the width of the edit field; a normal P3 text takes 37.
std::string ViewerEditText(const TVectorRecord& r) {
  const char* prefix = r.type == 10 ? "PE = " : r.type == 11 ? "PA = " : "P3 = ";
  std::string t = prefix + Str(r.x, 10, 4) + " " + Str(r.y, 10, 4);
  if (r.type == 12) t += " " + Str(r.z, 10, 4);
  return t.substr(0, 40);
}

// Reads back the form ViewerEditText writes, with the two letters in either case. On false r is
// unchanged.
bool ParseViewerEdit(const std::string& text, TVectorRecord& r) {
  if (text.size() < 2) return false;
  const std::string head = {char(std::toupper(uint8_t(text[0]))), char(std::toupper(uint8_t(text[1])))};
  // The numbers of the text: the digit of "P3" is read as the first.
  std::vector<double> numbers;
  const char* p = text.c_str();
  while (*p) {
    // A sign or point starts a number only when a digit follows directly, so the "=" and stray
    // signs are stepped over.
    if (std::isdigit(uint8_t(*p)) || ((*p == '-' || *p == '+' || *p == '.') && std::isdigit(uint8_t(p[1])))) {
      char* end = nullptr;
      numbers.push_back(std::strtod(p, &end));
      if (end == p) break;
      p = end;
    } else {
      ++p;
    }
  }
  // Refuses values beyond 1e9 and those that overflow to infinity, such as 1e999. It indexes the
  // first n numbers, so the size must be tested before the call, as both uses below do.
  auto finite = [&](size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (!std::isfinite(numbers[i]) || std::fabs(numbers[i]) > 1e9) return false;
    return true;
  };
  if ((head == "PA" || head == "PE") && numbers.size() >= 2 && finite(2)) {
    r = TVectorRecord{uint8_t(head == "PA" ? 11 : 10), float(numbers[0]), float(numbers[1]), 0};
    return true;
  }
  // "P3 = 1 2 3" yields 3, 1, 2, 3: four numbers are required and the coordinates start at index
  // 1.
  if (head == "P3" && numbers.size() >= 4 && finite(4)) {
    r = TVectorRecord{12, float(numbers[1]), float(numbers[2]), float(numbers[3])};
    return true;
  }
  return false;
}

// --- the viewer run --------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgNothing = 42;
constexpr int16_t kMsgGivePoint = 32;
constexpr int16_t kMsgKeys = 482;
constexpr int16_t kMsgBarTitle = 1648;
// A row is 16 pixels high, so row 8 starts at y 128, just below the button bar.
constexpr int kFirstRow = 8;
constexpr int kBarTop = 65, kBarBottom = 126;
constexpr int kHighlight = 13;
constexpr int kListBackground = 261;
constexpr uint8_t kKeyEsc = 27;

// A click on a button yields its key, which runs through the same switch as the keyboard. A hint
// of 0 stands for the bar title.
struct TViewerButton {
  const char* picture;
  char key;
  int16_t hint;
};
constexpr TViewerButton kButtons[8] = {{"Abbruch", 27, 0},      {"TBZeileVor", ' ', 1649}, {"TBSeiteVor", 'S', 1654},
                                       {"TBBisPosA", 'A', 1650}, {"TBBisEnde", 'L', 1652},  {"TBZeileZur", 'Z', 1655},
                                       {"MarkPos", 'M', 1653},   {"TBPosEdit", 'E', 1651}};

// State of one viewer run. The records are a working copy of the file, and current and row move
// together: row is the screen row on which record current is listed.
struct TViewer {
  std::string name;
  std::vector<TVectorRecord> records;
  // -1 until the first step, which brings record 0.
  int32_t current = -1;
  int x0 = 0, rows = 0, row = kFirstRow;
  int colour = 274;
  // Set by the first accepted edit, so a run takes one undo snapshot however many records are
  // edited.
  bool changed = false;
  // Set when a bar button was clicked: the pointer then stays on the button instead of jumping to
  // the record's point, and the button can be clicked again.
  bool keepPointer = false;
  bool angles = false;
  float angleX = 0, angleY = 0;
  // The last trace point passed, where the segment to the next one begins.
  TVectorRecord previous{0, 0, 0, 0};
  // Widest delta line so far; shorter ones are padded to it to cover the old text.
  size_t deltaWidth = 0;
  char pending = 0;
  int listRows = 0;  // rows for records (the angle indicator takes 5 when shown)
};

int32_t Last(const TViewer& v) { return int32_t(v.records.size()) - 1; }

// The minimum of 8 also keeps the division in ButtonAt away from zero.
int ButtonWidth(const TViewer& v) { return std::max(8, (DrawingArea.x2 - v.x0) / 8); }

void DrawButtonBar(const TViewer& v, int16_t hint) {
  const int w = ButtonWidth(v);
  FillColorRect(v.x0, kBarTop, DrawingArea.x2, kBarBottom, GetColorRef(260));
  SetPenAndTextRgb(GetColorRef(274));
  DrawScreenText(v.x0 + 4, kBarTop + 2, GetMessageText(hint != 0 ? hint : kMsgBarTitle, -39));
  for (int i = 0; i < 8; ++i)
    DrawResourceBitmap(v.x0 + i * w + 2, kBarTop + 26, std::min(w - 4, 24), 24, kRopSrcCopy, kButtons[i].picture);
}

int ButtonAt(const TViewer& v, int x, int y) {
  if (y < kBarTop + 20 || y > kBarBottom || x < v.x0) return -1;
  const int i = (x - v.x0) / ButtonWidth(v);
  return i < 8 ? i : -1;
}

void ToggleRowMarker(const TViewer& v) {
  SetDrawColorAndMode(kXorMode, 12);
  for (int y : {v.row * 16 + 4, v.row * 16 + 18}) {
    MoveToScreenPoint(v.x0, y);
    LineToScreenPoint(DrawingArea.x2, y);
  }
  SetRopCopy();
}

void DrawListLine(const TViewer& v, int row, int32_t record) {
  FillColorRect(v.x0, row * 16 + 5, DrawingArea.x2, row * 16 + 17, GetColorRef(kListBackground));
  // The strip is already cleared here, so rows before the first or after the last record come out
  // blank.
  if (record < 0 || record > Last(v)) return;
  SetPenAndTextRgb(GetColorRef(274));
  DrawScreenText(v.x0 + 2, row * 16 + 7, FormatViewerLine(v.records[size_t(record)]));
}

void DrawAngleIndicator(const TViewer& v) {
  if (!v.angles) return;
  const int top = (kFirstRow + v.listRows) * 16 + 8;
  const int cx = (v.x0 + DrawingArea.x2) / 2, cy = top + 36;
  FillColorRect(v.x0 + 2, top, DrawingArea.x2 - 2, top + 74, GetColorRef(7));
  DrawGreyEtchedBox(v.x0 + 2, top, DrawingArea.x2 - 2, top + 74);
  SetDrawColorAndMode(kCopyMode, 274);
  MoveToScreenPoint(cx - 6, cy);
  LineToScreenPoint(cx + 7, cy);
  MoveToScreenPoint(cx, cy - 6);
  LineToScreenPoint(cx, cy + 7);
  FillColorRect(cx - 4, cy - 4, cx + 4, cy + 4, GetColorRef(12));
  // The needle is up to 31 pixels long in each direction; y is subtracted because screen y grows
  // downwards.
  const int nx = cx + int(std::lround(31 * std::sin(v.angleY))), ny = cy - int(std::lround(31 * std::sin(v.angleX)));
  SetDrawColorAndMode(kCopyMode, 9);
  MoveToScreenPoint(cx, cy);
  LineToScreenPoint(nx, ny);
  FillColorRect(nx - 2, ny - 2, nx + 2, ny + 2, GetColorRef(9));
}

// Lists from record first at row 8 on.
void ListRecords(const TViewer& v, int32_t first) {
  // This fill also wipes the row marker, so callers list only while the marker is off; otherwise
  // the next toggle would draw it instead of removing it.
  FillColorRect(v.x0, 127, DrawingArea.x2, DrawingArea.y2, GetColorRef(kListBackground));
  DrawAngleIndicator(v);
  for (int r = 0; r < v.listRows; ++r) DrawListLine(v, kFirstRow + r, first + r);
}

bool IsTracePoint(uint8_t t) { return t == 10 || t == 11 || t == 12 || t == 27; }

// Draws the segment from v.previous to the record, highlighted on the way forward and in the run's
// colour on the way back. Records of type 131 move the angle needle instead; other types leave the
// picture alone.
void ShowRecordPosition(TViewer& v, int32_t index, bool highlighted) {
  const TVectorRecord r = v.records[size_t(index)];
  if (IsTracePoint(r.type)) {
    MoveToWorldPoint(v.previous.x, v.previous.y);
    if (highlighted) {
      SetDrawColorAndMode(kCopyMode, kHighlight);
      DrawVectorRecordPlain(r);
    } else {
      SetDrawColorAndMode(kCopyMode, v.colour);
      TVectorRecord as = r;
      as.type = v.previous.type == 11 || v.previous.type == 27 ? uint8_t(10) : r.type;
      DrawVectorRecordPlain(as);
    }
    // The pointer follows the record only while its point lies inside the visible world window.
    if (!v.keepPointer && r.x >= WorldXMin && r.x <= WorldXMax && r.y >= WorldYMin && r.y <= WorldYMax) {
      int32_t sx, sy;
      WorldToScreenLong(r.x, r.y, sx, sy);
      MoveMouseTo(sx, sy);
    }
  } else if (r.type == 131) {
    v.angleX = r.x, v.angleY = r.y;
    DrawAngleIndicator(v);
  }
  // Updated last, because the drawing above still needs the old point.
  if (IsTracePoint(r.type)) v.previous = r;
}

// Steps at most n records and stops at the last one. Each step draws its record, so a long move
// traces the whole path.
void StepRecordsForward(TViewer& v, int32_t n) {
  ToggleRowMarker(v);
  while (v.current < Last(v) && n-- > 0) {
    ++v.row, ++v.current;
    // Past the bottom row the list starts again with the current record on top: with 20 rows, row
    // 27 is followed by row 8.
    if (v.row >= kFirstRow + v.listRows) {
      v.row = kFirstRow;
      ListRecords(v, v.current);
    }
    ShowRecordPosition(v, v.current, true);
  }
  ToggleRowMarker(v);
}

void RelistAtFirstRow(TViewer& v) {
  ToggleRowMarker(v);
  v.row = kFirstRow;
  ListRecords(v, v.current);
  ToggleRowMarker(v);
}

// The first step turns the page when the marker is on the bottom row; the rest run to the bottom
// of that page or to the last record.
void PageRecordsForward(TViewer& v) {
  StepRecordsForward(v, 1);
  while (v.row < kFirstRow + v.listRows - 1 && v.current < Last(v)) StepRecordsForward(v, 1);
}

void StepToLastRecord(TViewer& v) {
  StepRecordsForward(v, Last(v) - v.current);
  RelistAtFirstRow(v);
}

void StepToNextContour(TViewer& v) {
  // Leaves the contour start the marker may already stand on; without this step the loop would
  // stop there at once.
  StepRecordsForward(v, 1);
  while (v.current < Last(v)) {
    const uint8_t t = v.records[size_t(v.current)].type;
    if (t == 11 || t == 27) break;
    StepRecordsForward(v, 1);
  }
  RelistAtFirstRow(v);
}

// Stops at record 0, so current does not return to -1 once the run has started.
void StepRecordsBack(TViewer& v, int32_t n) {
  ToggleRowMarker(v);
  while (v.current > 0 && n-- > 0) {
    if (v.row == kFirstRow) {
      v.row = kFirstRow + v.listRows - 1;
      // Puts the record before the current one on the bottom row: with 20 rows and current 30,
      // records 10 to 29 are listed. Near the start the first index goes negative and those rows
      // stay blank.
      ListRecords(v, v.current - v.listRows);
    } else {
      --v.row;
    }
    --v.current;
    // The point before the new current one, for redrawing its segment.
    v.previous = TVectorRecord{0, 0, 0, 0};
    // Records that are not trace points are passed over; when none is found the segment starts at
    // the origin.
    for (int32_t i = v.current - 1; i >= 0; --i)
      if (IsTracePoint(v.records[size_t(i)].type)) {
        v.previous = v.records[size_t(i)];
        break;
      }
    ShowRecordPosition(v, v.current, false);
  }
  ToggleRowMarker(v);
}

// Shows how sharply the path turns at the current record. Per axis it takes the difference d of
// the unit directions after and before the point and prints the fourth root of d*d/2. A
// right-angle turn from +x to +y gives dfx=0.84090, dfy=0.84090 and dfz=0.00000.
void ShowDirectionDeltaLine(TViewer& v) {
  std::string line;
  const int32_t i = v.current;
  auto at = [&](int32_t k) {
    // Outside the list a type 11 record at the origin stands in. After the last record it
    // suppresses the line, as it is not point-like; before the first it serves as the starting
    // point.
    return k < 0 || k > Last(v) ? TVectorRecord{11, 0, 0, 0} : v.records[size_t(k)];
  };
  const TVectorRecord a = at(i - 1), b = at(i), c = at(i + 1);
  auto pointLike = [](uint8_t t) { return t == 10 || t == 12; };
  if (i >= 0 && pointLike(b.type) && pointLike(c.type)) {
    double d1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    double d2[3] = {double(c.x) - b.x, double(c.y) - b.y, double(c.z) - b.z};
    const double l1 = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    const double l2 = std::sqrt(d2[0] * d2[0] + d2[1] * d2[1] + d2[2] * d2[2]);
    const char* names[3] = {"dfx=", " dfy=", " dfz="};
    for (int k = 0; k < 3; ++k) {
      // A segment without length gets direction zero instead of a division by zero.
      const double u = l1 > 0 ? d1[k] / l1 : 0, w = l2 > 0 ? d2[k] / l2 : 0;
      const double d = w - u;
      line += names[k] + Str(std::pow(std::fabs(d * d / 2), 0.25), 0, 5);
    }
  }
  const size_t width = std::max(line.size(), v.deltaWidth);
  // An empty line becomes blanks that cover the last values shown; before any were shown it stays
  // empty and nothing is drawn.
  line.resize(width, ' ');
  v.deltaWidth = line.empty() ? v.deltaWidth : std::max(v.deltaWidth, line.size());
  if (!line.empty()) DrawCellButton(1, 1, line, false, 274, 261);
}

bool SaveViewerFile(TViewer& v) {
  // The records go out exactly as they lie in memory, so the layout of TVectorRecord is the file
  // format.
  return SaveWholeFileBytes(v.name, v.records.data(), v.records.size() * sizeof(TVectorRecord));
}

void GoToPickedRecord(TViewer& v) {
  ToggleRowMarker(v);
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgGivePoint, -39), point);
  // The viewer holds the screen again: a press on the menus only ended the
  // wait and is not kept for them.
  PendingMenuClick.pending = false;
  const bool given = point.type == 10;
  int32_t index = -1;
  // The search goes by file name, not through v.records. The index fits both because each accepted
  // edit is written to the file at once.
  if (given) FindNearestVectorPoint(v.name, point, index, kNearestSegment);
  // The marker is put back before stepping, since the step functions begin by toggling it off.
  ToggleRowMarker(v);
  if (index < 0 || index > Last(v)) return;
  // Walks to the record rather than jumping, so the drawing, the previous point and the angles
  // stay in step.
  if (index > v.current) StepRecordsForward(v, index - v.current);
  else StepRecordsBack(v, v.current - index);
  RelistAtFirstRow(v);
}

void EditViewerRecord(TViewer& v) {
  if (v.current < 0) return;
  TVectorRecord& r = v.records[size_t(v.current)];
  if (r.type != 10 && r.type != 11 && r.type != 12) return;
  DrawPanelBackground();
  std::string text = ViewerEditText(r);
  uint8_t exitCode = 0;
  do {
    exitCode = 0;
    // The field is reopened until it ends with code 2, 3 or 8 or the program is closing; code 3
    // discards the text.
    EditTextField(1, 2, 40, 0, text, 261, 274, exitCode);
  } while (exitCode != 2 && exitCode != 3 && exitCode != 8 && !CloseRequested);
  TVectorRecord edited = r;
  if (exitCode != 3 && ParseViewerEdit(text, edited)) {
    if (!v.changed) {
      // Must come before the first write to the file, so that the snapshot holds the unedited
      // state.
      TakeUndoSnapshot(3);
      v.changed = true;
    }
    // At either end of the file the edited point stands in for the missing neighbour, so the new
    // segment there has no length.
    const TVectorRecord before = v.current > 0 ? v.records[size_t(v.current - 1)] : edited;
    const TVectorRecord after = v.current < Last(v) ? v.records[size_t(v.current + 1)] : edited;
    // Erase the old segments, then draw the new ones.
    SetDrawColorAndMode(kCopyMode, PaperColor);
    MoveToWorldPoint(before.x, before.y);
    LineToWorldPoint(r.x, r.y);
    LineToWorldPoint(after.x, after.y);
    // Stored only now: the erasing above still needs the old coordinates.
    r = edited;
    SetDrawColorAndMode(kCopyMode, kHighlight);
    MoveToWorldPoint(before.x, before.y);
    LineToWorldPoint(r.x, r.y);
    SetDrawColorAndMode(kCopyMode, v.colour);
    LineToWorldPoint(after.x, after.y);
    SaveViewerFile(v);
    DrawListLine(v, v.row, v.current);
    ToggleRowMarker(v);
    ToggleRowMarker(v);
  }
  DrawPanelBackground();
  DrawCellButton(1, 2, GetMessageText(kMsgKeys, -39), false, 274, 261);
}

char ReadViewerKey(TViewer& v) {
  // Waits for the last press to be released, so that one click does not count as several steps.
  while (GetMouseButtons() != 0 && !CloseRequested) {
    int16_t mx, my;
    PollMousePosition(mx, my);
  }
  char key = 0;
  int pointed = -1;
  for (;;) {
    int16_t mx, my;
    PollMousePosition(mx, my);
    const int b = ButtonAt(v, mx, my);
    // Redraws the bar only when the pointer reaches another button, not on every poll.
    if (b != pointed) {
      pointed = b;
      if (b >= 0) DrawButtonBar(v, kButtons[b].hint);
    }
    // A close request acts as Esc, which ends the key loop.
    if (CloseRequested) return char(kKeyEsc);
    if (PollKeyPressed()) {
      const uint8_t k = ReadNextKey();
      // A zero announces a two-part key; its second part is read and dropped so that it is not
      // taken for a letter.
      if (k == 0) {
        ReadNextKey();
        continue;
      }
      key = char(std::toupper(k));
      v.keepPointer = false;
      break;
    }
    const uint8_t buttons = GetMouseButtons();
    if (buttons != 0) {
      v.keepPointer = false;
      // Bit 4 wins over bit 1, and both work the same wherever the pointer is. Any other press
      // takes the bar button under the pointer, or pages forward when there is none.
      if (buttons & 4) key = char(kKeyEsc);
      else if (buttons & 1) key = ' ';
      else if (pointed >= 0) {
        key = kButtons[pointed].key;
        v.keepPointer = true;
      } else {
        key = 'S';
      }
      break;
    }
  }
  for (const TViewerButton& b : kButtons)
    if (b.key == key && b.hint != 0) DrawButtonBar(v, b.hint);
  return key;
}

void RunRecordViewerKeys(TViewer& v) {
  // Starting with a space steps onto the first record before any key is read.
  char key = ' ';
  while (key != char(kKeyEsc)) {
    switch (key) {
      case ' ': case 'P': StepRecordsForward(v, 1); break;
      case 'A': StepToNextContour(v); break;
      case 'E': EditViewerRecord(v); break;
      case 'H': case 'I': case 'Z': StepRecordsBack(v, 1); break;
      case 'L': case 'O': StepToLastRecord(v); break;
      case 'M': GoToPickedRecord(v); break;
      case 'Q': case 'S': PageRecordsForward(v); break;
      default: break;
    }
    ShowDirectionDeltaLine(v);
    key = ReadViewerKey(v);
  }
}

}  // namespace

void ViewRecordFile(const std::string& fileName, int colour) {
  TViewer v;
  v.name = fileName;
  v.colour = colour;
  TVectorArray all;
  LoadRecordArray(fileName, all);
  if (all.records == nullptr || all.count <= 0) {
    FreeRecordArray(all);
    return;
  }
  // Copied first, because the loaded array is freed on the next line.
  v.records.assign(all.records, all.records + all.count);
  FreeRecordArray(all);
  if (CursorShown) EraseMouseCursor();
  CursorMode = 4;
  // A typical line sets the width of the list, which sits at the right edge and is kept inside the
  // drawing area.
  const int sample = MeasureScreenTextWidth("PE 999.999 999.999 99.999");
  v.x0 = std::min<int>(DrawingArea.x2 - sample, DrawingArea.x2 + 1);
  v.x0 = std::max(v.x0, int(DrawingArea.x1));
  v.rows = (DrawingArea.y2 - DrawingArea.y1) / 16;
  v.angles = CheckFileHasAngleRecords(fileName);
  // At least one row remains even in a very low window; the stepping relies on that.
  const int available = std::max(1, DrawingArea.y2 / 16 - kFirstRow);
  // The angle indicator takes 5 rows only when more than 10 are available: 29 rows leave 24 for
  // records, while 10 stay 10 and the indicator is dropped.
  v.listRows = v.angles && available > 10 ? available - 5 : available;
  if (!v.angles || available <= 10) v.angles = false;
  uint32_t saved = 0;
  // Saved before the list is first drawn, and put back at the same corner when the run ends.
  SaveScreenBlock(v.x0, DrawingArea.x2, 32, saved, (DrawingArea.y2 - 32) / 16 + 1);
  DrawCellButton(1, 2, GetMessageText(kMsgKeys, -39), false, 274, 261);
  ListRecords(v, 0);
  DrawButtonBar(v, 0);
  // The row above the list goes with current -1, so the first step lands on row 8 and record 0.
  // The marker is drawn here already because that step begins by toggling it off.
  v.row = kFirstRow - 1;
  ToggleRowMarker(v);
  RunRecordViewerKeys(v);
  if (CursorShown) EraseMouseCursor();
  RestoreScreenBlock(v.x0, 32, saved);
}

// Takes the first source that has something to show: the named file, then the vector store, then
// the current layer, which needs at least two records.
void RunRecordViewer(const std::string& fileName) {
  DrawPanelBackground();
  if (!fileName.empty() && TestFileExists(fileName) && CountFileRecords(fileName) > 0) {
    ViewRecordFile(fileName, 274);
  } else if (StoreHoldsData && CountFileRecords(kVectorStoreName) > 0) {
    ViewRecordFile(kVectorStoreName, 12);
  } else if (CountFileRecords(GetCurrentLayerFileName()) >= 2) {
    ViewRecordFile(GetCurrentLayerFileName(), GetCurrentLayerColour());
  } else {
    ShowMessageNumber(kMsgNothing);
    return;
  }
  // The press that ended the viewer is let go here, so it is not still held when the caller goes
  // on.
  WaitForMouseRelease();
}

// --- the machine record field ---------------------------------------------------------------------

bool IsMachineRecordFieldClear() {
  constexpr int kFieldOffset = 1582;
  std::vector<uint8_t> block(kParamBlockSizes[14]);
  GetParamBlock(14, block.data(), uint16_t(block.size()));
  uint16_t value = 0;
  // Copied byte by byte, since the field lies at a byte offset in a plain buffer. Block 14 must
  // hold at least 1584 bytes for this read.
  std::memcpy(&value, block.data() + kFieldOffset, sizeof value);
  return value == 0;
}
