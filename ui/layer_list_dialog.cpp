// The layer list panel and its export settings table.
#include "ui/layer_list_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/vector_store.h"
#include "ui/buttons_controls.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/line_editor.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"

namespace {

// The tool table: 200 tool records of 140 bytes; the tool of layer n is record n.
constexpr int kToolBlock = 15;
constexpr int kToolTableSize = 28000;
constexpr int kToolRecordBytes = 140;
constexpr int kToolRecords = kToolTableSize / kToolRecordBytes;
constexpr int16_t kGreyFace = 260;
constexpr int16_t kGreyText = 8;

// Modes 0-12 fall into two groups. In these, a click on a row chooses that layer and closes the
// panel; in the modes of IsFlagMode it flips the layer's flag and the panel stays open. Mode 1
// belongs here, though its check boxes flip flags as well.
bool IsPickMode(uint8_t mode) { return mode <= 1 || (mode >= 3 && mode <= 5) || mode == 10; }
bool IsFlagMode(uint8_t mode) { return mode == 2 || (mode >= 6 && mode <= 9) || mode == 11 || mode == 12; }

// Indexed by mode, so a new mode needs an entry here and a wider bound. Above 12 the result is 0,
// for which DrawPanel leaves the title empty.
int16_t TitleMessage(uint8_t mode) {
  static constexpr int16_t kTitles[13] = {189, 189, 188, 644, 190, 191, 194, 740, 741, 524, 188, 2354, 188};
  return mode <= 12 ? kTitles[mode] : 0;
}

// Record counts include the store's records for the current layer while
// objects are marked in these modes.
bool CountsStore(uint8_t mode) { return mode == 0 || mode == 1 || mode == 4 || mode == 6; }
// Where this is false, DrawLayerRow passes -1 as the line count, and the row shows the record
// count alone.
bool ShowsTextLines(uint8_t mode) {
  return mode == 0 || mode == 1 || mode == 2 || mode == 5 || mode == 7 || mode == 8 || mode == 12;
}

// Everything the panel draws from while it is open.
struct TListState {
  uint8_t mode = 0;
  // The caller's array, one byte per layer, changed in place as the user clicks. Null is allowed:
  // rows then show as unflagged and clicks flip nothing.
  uint8_t* flags = nullptr;
  int16_t extraRows = 0;
  std::vector<uint8_t> tools;  // private copy of the tool table
  TTextLayerStats texts{};
  // Stays 0 unless the store holds data and the mode counts it. Read once when the panel opens.
  int32_t storeRecords = 0;
  TLayerListLayout layout;
};

// A record keeps the name's length in byte 1 and its characters from byte 2: for layer 3 the
// record starts at 420 and the name at 422. The length is capped at kToolNameMax, so a bad length
// byte cannot pull in the rest of the record.
std::string ToolNameOf(const TListState& s, int layer) {
  if (layer < 0 || layer >= kToolRecords) return "";
  const uint8_t* record = s.tools.data() + size_t(layer) * kToolRecordBytes;
  const int n = std::min<int>(record[1], kToolNameMax);
  return std::string(reinterpret_cast<const char*>(record + 2), size_t(n));
}

void DrawCross(const TBox& b, int16_t colour) {
  SetRopCopy();
  SetPenColor(colour);
  DrawScreenLine(b.x1 + 2, b.y1 + 2, b.x2 - 1, b.y2 - 1);
  DrawScreenLine(b.x1 + 2, b.y2 - 2, b.x2 - 1, b.y1 + 1);
  DrawScreenLine(b.x1 + 2, (b.y1 + b.y2) / 2, b.x2 - 1, (b.y1 + b.y2) / 2);
}

// Draws one row whole from the list state, so it can be called again after a flag flips or to show
// the row pressed. Flagged rows take their layer's colour and others are grey, except in mode 6,
// where all rows are coloured and a cross marks the flagged ones.
void DrawLayerRow(const TListState& s, int layer, bool highlighted) {
  const TBox& b = s.layout.rows[layer];
  const bool flagged = s.flags != nullptr && s.flags[layer] != 0;
  const bool coloured = flagged || s.mode == 6;
  int32_t records = LayerRecordCounts[layer];
  if (layer == CurrentLayer && StoreHoldsData != 0 && CountsStore(s.mode)) records += s.storeRecords;
  const int32_t lines = ShowsTextLines(s.mode) ? s.texts.layers[layer].lines : -1;
  const std::string text = FormatLayerRowText(layer, ToolNameOf(s, layer), records, lines);
  const int16_t face = coloured ? MapLayerToColorIndex(layer) : kGreyFace;
  const int16_t ink = coloured ? ContrastTextColor(layer) : kGreyText;
  TButtonRect rect = b;
  // The pressed frame reaches pixels the raised one leaves alone.
  FillColorRect(b.x1, b.y1, b.x2, b.y2, plat::Rgb(192, 192, 192));
  DrawCaptionButton("", rect, face, highlighted ? 1 : 0, ink);
  SetRopCopy();
  SetPenColor(ink);
  // Inside the box's edges: the last character is not cut by its frame.
  DrawSymbolText(b.x1 + (kLayerRowChars - kLayerRowTextChars) * 4, b.y1 + 5, text);
  if (s.mode == 6 && flagged) DrawCross(b, ink);
  if (s.mode == 1) {
    const TBox& c = s.layout.checks[layer];
    FillColorRect(c.x1, c.y1, c.x2, c.y2, plat::Rgb(255, 255, 255));
    SetPenColor(274);
    DrawFrameRect(c.x1, c.y1, c.x2 + 1, c.y2 + 1);
    if (flagged) {
      DrawScreenLine(c.x1 + 4, c.y1 + 4, c.x2 - 3, c.y2 - 3);
      DrawScreenLine(c.x1 + 4, c.y2 - 4, c.x2 - 3, c.y1 + 3);
    }
  }
}

// Reads the settings block afresh on each call, so the caption is right after EditExportSettings
// has stored a change. Byte 116 is onOff in TExportSettings: 4 bytes for first, then 56 each for
// labels and percents.
void DrawSettingsCaption(const TListState& s) {
  uint8_t block[kExportSettingsSize];
  GetParamBlock(kExportSettingsBlock, block, kExportSettingsSize);
  const std::string text = GetMessageText(1677, -30) + ": " + GetMessageText(block[116] == 'J' ? 363 : 364, -10);
  TButtonRect rect = s.layout.caption;
  DrawCaptionButton(text, rect, kGreyFace, 0, 274);
}

void DrawTextField(const TListState& s, const std::string& text) {
  const TBox& b = s.layout.textField;
  FillColorRect(b.x1, b.y1, b.x2, b.y2, plat::Rgb(255, 255, 255));
  SetRopCopy();
  SetPenColor(274);
  // Whole characters of 8 pixels between margins of 4 on each side. In the 600 pixel panel the
  // field is 568 wide, which gives (568 - 8) / 8 = 70, the caption included.
  const int room = (b.x2 - b.x1 - 8) / 8;
  std::string line = GetMessageText(2086, -30) + " " + text;
  if (int(line.size()) > room) line.resize(size_t(std::max(room, 0)));
  DrawSymbolText(b.x1 + 4, b.y1 + 5, line);
}

// The chosen layers whose tool has no change station, said while they can
// still be left out or their tools set, not first when the program is written.
void DrawStationNotice(const TListState& s) {
  const TBox& b = s.layout.notice;
  // Only mode 7 with at least five extra rows has a notice box.
  if (b.flag == 0) return;
  // Cleared before the search, so an old notice disappears once no chosen layer lacks a station.
  FillColorRect(b.x1, b.y1, b.x2, b.y2, plat::Rgb(192, 192, 192));
  int32_t records[kMaxLayerNumber + 1], lines[kMaxLayerNumber + 1];
  for (int n = 0; n <= kMaxLayerNumber; ++n) {
    records[n] = LayerRecordCounts[n];
    if (n == CurrentLayer && StoreHoldsData != 0) records[n] += s.storeRecords;
    lines[n] = s.texts.layers[n].lines;
  }
  const TStationNotice notice =
      FindLayersWithoutStation(s.tools.data(), s.tools.size(), s.flags, records, lines, HighestLayer);
  if (notice.layers.empty()) return;
  SetRopCopy();
  SetPenColor(4);
  const size_t room = size_t(std::max(0, (b.x2 - b.x1 - 8) / 8));
  for (const auto& [text, y] : {std::pair{notice.line1, b.y1 + 2}, std::pair{notice.line2, b.y1 + 18}}) {
    std::string line = text;
    if (line.size() > room) {
      // A line that is too long is reported as a layout fault as well as cut, before the resize so
      // that the report has the whole text.
      NoteLayoutFault("cut", line);
      line.resize(room);
    }
    DrawSymbolText(b.x1 + 4, y, line);
  }
}

// In flag modes this is the command button that accepts the marks. In pick modes it shows the
// current layer's number in that layer's colour, and a click keeps that layer.
void DrawActionButton(const TListState& s, bool pressed) {
  TButtonRect rect = s.layout.action;
  if (IsFlagMode(s.mode)) {
    const int16_t message = s.mode == 6 ? 4230 : ((s.mode == 7 || s.mode == 8) ? 193 : 192);
    const char* picture = s.mode == 6 ? "Loeschen" : (s.mode == 7 ? "ExportFr" : (s.mode == 8 ? "ExpGrafi" : "OK"));
    DrawIconButton(GetMessageText(message, -14), picture, rect, pressed ? 1 : 0, 274, kGreyFace);
  } else {
    DrawIconButton(std::to_string(CurrentLayer), "", rect, pressed ? 1 : 0, ContrastTextColor(CurrentLayer),
                   MapLayerToColorIndex(CurrentLayer));
  }
}

// Used for the first drawing and again after a redraw request. The grey panel comes first because
// it covers the whole area; the rest is drawn on top of it.
void DrawPanel(const TListState& s, const std::string& text) {
  const TLayerListLayout& l = s.layout;
  const int16_t title = TitleMessage(s.mode);
  DrawGreyDialogPanel(l.left, l.top, l.right, title != 0 ? GetMessageText(title, -39) : std::string(), l.bottom);
  TButtonRect close = l.close;
  DrawIconButton("Esc", "Abbruch", close, 0, 274, kGreyFace);
  if (l.action.flag != 0) DrawActionButton(s, false);
  for (int n = 0; n <= HighestLayer; ++n) DrawLayerRow(s, n, false);
  if (s.mode == 7 && s.extraRows > 0) DrawSettingsCaption(s);
  if (s.mode == 7 && s.extraRows >= 2) DrawTextField(s, text);
  DrawStationNotice(s);
}

// Flag 0 marks a box that the layout left out, so such a box never takes a click. The edges belong
// to the box.
bool InBox(const TBox& b) { return b.flag != 0 && MouseX >= b.x1 && MouseX <= b.x2 && MouseY >= b.y1 && MouseY <= b.y2; }

}  // namespace

// Works out every box of the panel in pixels and draws nothing. Boxes the mode or the number of
// extra rows does not call for keep flag 0, which both drawing and InBox respect.
void LayOutLayerList(uint8_t mode, int16_t extraRows, TLayerListLayout& l) {
  l = TLayerListLayout{};
  const int highest = std::min<int>(HighestLayer, kMaxLayerNumber);
  // Layers 0 to highest are highest + 1 rows, and the left column takes the odd one. With highest
  // 20 there are 21 rows: 11 at the left, 10 at the right.
  l.rowsLeft = (highest + 2) / 2;
  // Two columns of rows with a blank cell between them, so that a row's
  // last character never touches the next column's first.
  const int width = mode == 1 ? 648 : 600;
  // The 63 pixels are 48 above the first row, for title and buttons, and 15 below the last.
  const int height = (l.rowsLeft + std::max<int>(extraRows, 0)) * kLayerRowHeight + 63;
  // Mode 2 is centred, the others sit at the upper right. The lower bound of 0 keeps the left and
  // top edges on a screen smaller than the panel.
  if (mode == 2) {
    l.left = std::max(0, (MaxX + 1 - width) / 2);
    l.top = std::max(0, (MaxY + 1 - height) / 2);
  } else {
    l.left = std::max(0, MaxX - width);
    l.top = 1;
  }
  l.right = l.left + width;
  l.bottom = l.top + height;

  l.close = TBox{1, int16_t(l.right - 16 - 128), int16_t(l.top + 6), int16_t(l.right - 16), int16_t(l.top + 42)};
  if (mode <= 12) l.action = TBox{1, int16_t(l.close.x1 - 129), l.close.y1, int16_t(l.close.x1 - 1), l.close.y2};

  // Mode 1 uses a wider step because each row has its check box at its right, before the next
  // column starts.
  const int columnStep = (mode == 1 ? 39 : kLayerRowChars + 1) * 8;
  for (int n = 0; n <= highest; ++n) {
    // With 11 rows at the left, layer 12 comes to column 1, row 12 - 11 = 1, the second from the
    // top.
    const int column = n < l.rowsLeft ? 0 : 1;
    const int k = n - column * l.rowsLeft;
    const int x1 = l.left + 16 + column * columnStep, y1 = l.top + 48 + kLayerRowHeight * k;
    l.rows[n] = TBox{1, int16_t(x1), int16_t(y1), int16_t(x1 + kLayerRowChars * 8 - 1), int16_t(y1 + kLayerRowHeight - 2)};
    if (mode == 1)
      l.checks[n] = TBox{1, int16_t(x1 + kLayerRowChars * 8 + 2), int16_t(y1 + 1), int16_t(x1 + kLayerRowChars * 8 + 21),
                         int16_t(y1 + kLayerRowHeight - 3)};
  }
  const int rowsBottom = l.top + 48 + kLayerRowHeight * l.rowsLeft;
  // The extra rows add parts in steps: one brings the settings caption, two the text field, five
  // the station notice. Caption and notice are placed from the end of the rows, the text field
  // from the panel's bottom edge.
  if (mode == 7 && extraRows > 0)
    l.caption = TBox{1, int16_t(l.left + 320), int16_t(rowsBottom + 12), int16_t(l.left + 576), int16_t(rowsBottom + 32)};
  if (mode == 7 && extraRows >= 2)
    l.textField = TBox{1, int16_t(l.left + 16), int16_t(l.bottom - 28), int16_t(l.right - 16), int16_t(l.bottom - 8)};
  // Two text lines between the settings caption and the order text.
  if (mode == 7 && extraRows >= 5)
    l.notice = TBox{1, int16_t(l.left + 16), int16_t(rowsBottom + 40), int16_t(l.right - 16), int16_t(rowsBottom + 74)};
}

// When set and returning true, the stations it fills in decide for the layer. When null or
// returning false, the layer's tool record decides.
bool (*PathLayerStationsHook)(int layer, std::vector<int>& stations) = nullptr;

// Lists the layers that are flagged, hold records or text lines, and have no station above 0. The
// arrays are indexed by layer up to highest. A null array gives an empty notice, as does finding
// no such layer.
TStationNotice FindLayersWithoutStation(const uint8_t* tools, size_t toolBytes, const uint8_t* flags,
                                        const int32_t* records, const int32_t* textLines, int highest) {
  constexpr int16_t kLayersWithout = 5480, kRule = 5481, kWhere = 5482;
  constexpr size_t kMaxListed = 30;  // characters of the layer list before it ends in "..."
  TStationNotice notice;
  if (tools == nullptr || flags == nullptr || records == nullptr || textLines == nullptr) return notice;
  std::string list;
  for (int n = 0; n <= std::min(highest, kMaxLayerNumber); ++n) {
    if (flags[n] == 0 || (records[n] <= 0 && textLines[n] <= 0)) continue;
    std::vector<int> stations;
    if (PathLayerStationsHook != nullptr && PathLayerStationsHook(n, stations)) {
      // One station that is not above 0 is enough to list the layer. An empty list passes, since
      // all_of is true for it.
      if (std::all_of(stations.begin(), stations.end(), [](int station) { return station > 0; })) continue;
    } else {
      const size_t at = size_t(n) * sizeof(TToolRecord);
      if (at + sizeof(TToolRecord) > toolBytes) break;
      TToolRecord tool;
      // The table is a plain byte buffer, so the record is copied out rather than read through a
      // cast pointer, which could be misaligned.
      std::memcpy(&tool, tools + at, sizeof tool);
      // The output asks for a tool whose station is not above 0: the same rule.
      if (tool.changeStation > 0) continue;
    }
    // Holds every layer found, also those that the text below shortens to "...".
    notice.layers.push_back(n);
    // The length is tested before adding, so the list may pass 30 by one entry. For layers 0 to 12
    // it has 29 characters after 9, still takes ", 10", then ends in ", ..." and takes no more;
    // the final dot is the sign that it is closed.
    if (list.size() < kMaxListed) list += (list.empty() ? " " : ", ") + std::to_string(n);
    else if (list.back() != '.') list += ", ...";
  }
  if (notice.layers.empty()) return notice;
  notice.line1 = GetMessageText(kLayersWithout, -39) + list;
  notice.line2 = GetMessageText(kRule, -39) + " " + GetMessageText(kWhere, -39);
  return notice;
}

// Builds a row of fixed width: number, name, then the counts flush right. The name gives way when
// space is short. A negative textLines means that no line count is shown.
std::string FormatLayerRowText(int layer, const std::string& toolName, int32_t records, int32_t textLines) {
  std::string counts = std::to_string(records);
  if (textLines >= 0) {
    const std::string both = counts + " / " + std::to_string(textLines);
    // If both counts do not fit, the line count is dropped whole rather than cut to a misleading
    // number.
    if (int(both.size()) <= kLayerCountChars) counts = both;
  }
  if (int(counts.size()) < kLayerCountChars) counts.insert(0, size_t(kLayerCountChars) - counts.size(), ' ');
  std::string number = std::to_string(layer);
  // Pads "7" to " 7" so that names start in the same cell. A longer number takes its extra cell
  // from the name's room.
  if (number.size() < 2) number.insert(0, 1, ' ');
  // One blank stays between the name and the counts.
  const int room = kLayerRowTextChars - kLayerCountChars - int(number.size()) - 2;
  std::string name = toolName;
  while (int(name.size()) > std::max(room, 0)) name.pop_back();
  std::string left = number + " " + name;
  const int pad = kLayerRowTextChars - int(left.size()) - int(counts.size());
  if (pad > 0) left.append(size_t(pad), ' ');
  return left + counts;
}

// Runs the panel until a choice, a cancel or a close request. A picked layer is left in
// CurrentLayer, and flags are changed in place, so leaving by "Esc" does not undo them. True means
// that the marks were accepted, a layer was picked, or a check box was clicked in mode 1.
bool RunLayerListDialog(uint8_t mode, uint8_t* flags, int16_t extraRows, std::string& text, uint8_t textLength) {
  // Both globals are changed for good, not just for this call: rows, flags and text counts are
  // indexed up to HighestLayer and must stay inside their arrays.
  if (HighestLayer > kMaxLayerNumber) HighestLayer = kMaxLayerNumber;
  if (CurrentLayer > HighestLayer) CurrentLayer = HighestLayer;
  TListState s;
  s.mode = mode;
  s.flags = flags;
  s.extraRows = std::max<int16_t>(extraRows, 0);
  s.tools.assign(kToolTableSize, 0);
  GetParamBlock(kToolBlock, s.tools.data(), kToolTableSize);
  CountTextPerLayer(s.texts);
  if (StoreHoldsData != 0 && CountsStore(mode)) s.storeRecords = CountFileRecords(kVectorStoreName);
  LayOutLayerList(mode, s.extraRows, s.layout);
  const TLayerListLayout& l = s.layout;

  if (CursorShown) EraseMouseCursor();
  TPopupFrame frame{};
  frame.left = int16_t(l.left);
  frame.top = int16_t(l.top);
  frame.right = int16_t(l.right);
  frame.bottom = int16_t(l.bottom);
  frame.lines = int16_t(LinesForHeight(l.bottom - l.top + 2));
  OpenPopupFrame(frame);
  DrawPanel(s, text);

  // Lets go of the click that opened the panel, which would otherwise act on whatever lies under
  // the pointer.
  WaitForMouseRelease();
  ShowArrowCursor();
  // An error raised while the panel is open ends the loop, and the earlier code is put back on
  // leaving, so the caller has to go by the return value.
  const TErrorCode errorBefore = ErrorCode;
  bool done = false, flipped = false;
  for (bool end = false; !end;) {
    // Cleared before each poll, so that a click already handled is not seen again.
    ButtonResult = 0;
    PollMouseCursor();
    if (CloseRequested || ErrorCode != errorBefore) break;
    if (ExtendedKeyFlag != 0 && CursorKeyCode == 59) {
      done = true;
      break;
    }
    if (RedrawRequested()) {
      // The screen was rebuilt under the panel: draw it again.
      DrawPanel(s, text);
      RedrawState = 0;
    }
    const uint8_t buttons = ButtonResult != 0 ? ButtonResult : MouseButtonState;
    if (buttons == 4) break;
    // With no button to handle, sleeps until the next window message instead of spinning.
    if (buttons != 2) {
      WaitForWindowMessage();
      continue;
    }
    if (InBox(l.textField)) {
      if (mode == 7 && s.extraRows > 4) {
        const TBox& b = l.textField;
        // The editor works in cells of 8 pixels, so the start is rounded up to a whole cell: text
        // drawn from pixel 60 gives cell 8, at 64. The caption's length and one blank follow.
        const int column = (b.x1 + 4 + 7) / 8 + int(GetMessageText(2086, -30).size()) + 1;
        const int room = std::max(1, (b.x2 - 4) / 8 - column);
        std::string edited = text;
        uint8_t exitCode = 0;
        EditTextField(column, (b.y1 + 2) / 16, std::min(room, std::max(1, int(textLength))), 5, edited, 261, 274,
                      exitCode);
        // The editor is given room for at least one character, so a textLength of 0 needs this cut
        // to keep the text empty.
        if (edited.size() > textLength) edited.resize(textLength);
        if (exitCode != 3) text = edited;  // Esc keeps the text as it was
        DrawTextField(s, text);
      }
    } else if (InBox(l.caption)) {
      if (mode == 7 && s.extraRows > 0) {
        // The result is not needed: the settings window stores the block itself, and the caption
        // reads it again.
        EditExportSettings();
        DrawSettingsCaption(s);
      }
    } else if (InBox(l.close)) {
      end = true;
    } else if (InBox(l.action)) {
      if (IsFlagMode(mode)) {
        DrawActionButton(s, true);
        done = true;
        end = true;
      } else if (IsPickMode(mode) && mode != 10) {
        // The button stands for the layer that is already current, so done stays false and the
        // caller sees no change. In mode 10 the click does nothing.
        end = true;
      }
    } else {
      int hit = -1;
      bool check = false;
      for (int n = 0; n <= HighestLayer && hit < 0; ++n) {
        if (InBox(l.rows[n])) hit = n;
        else if (mode == 1 && InBox(l.checks[n])) hit = n, check = true;
      }
      if (hit >= 0 && check) {
        if (flags != nullptr) flags[hit] = flags[hit] != 0 ? 0 : 1;
        // Records that a box was clicked, not that the flags differ from before: two clicks on one
        // box still return true.
        flipped = true;
        DrawLayerRow(s, hit, false);
      } else if (hit >= 0 && mode <= 12) {
        DrawLayerRow(s, hit, true);
        if (IsFlagMode(mode)) {
          if (flags != nullptr) flags[hit] = flags[hit] != 0 ? 0 : 1;
          DrawLayerRow(s, hit, false);
          // The notice covers flagged layers only, so each flip can change it.
          DrawStationNotice(s);
        } else if (hit == CurrentLayer && mode != 4 && mode != 10) {
          // Picking the layer that is already current returns false. Modes 4 and 10 go on to the
          // next branch and return true, because there the caller must tell a choice from a
          // cancel.
          end = true;
        } else {
          CurrentLayer = uint8_t(hit);
          done = true;
          end = true;
        }
      } else if (hit < 0 && mode == 2 &&
                 (MouseX < l.left || MouseX > l.right || MouseY < l.top || MouseY > l.bottom)) {
        // In mode 2 a click beside the panel closes it like "Esc", with done still false.
        end = true;
      }
    }
    // One press acts once: without the wait, a held button would flip the same flag on every turn.
    WaitForMouseRelease();
  }
  ErrorCode = errorBefore;
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  return done || (mode == 1 && flipped);
}

// Lends CurrentLayer to the dialog as start value and result, then restores it, so the program's
// current layer does not move. The start is clamped to the existing layers, and layer is written
// only after a choice. Mode 4 shows LayerVisible as the rows' colours without changing it.
bool ChooseLayerNumber(int16_t& layer) {
  const uint8_t previous = CurrentLayer;
  CurrentLayer = uint8_t(std::clamp<int>(layer, 0, std::min<int>(HighestLayer, kMaxLayerNumber)));
  std::string text;
  const bool chosen = RunLayerListDialog(4, LayerVisible, 0, text, 0);
  if (chosen) layer = CurrentLayer;
  CurrentLayer = previous;
  return chosen;
}

// --- export settings ---------------------------------------------------------------------

namespace {

#pragma pack(push, 1)
// Laid over the stored block byte for byte, hence the packing: 4 + 56 + 56 + 1 = 117 bytes.
// Reordering or resizing a field would misread settings already stored and move the byte that
// DrawSettingsCaption tests.
struct TExportSettings {
  float first;
  // Shown beside the percentages but not editable here.
  float labels[14];
  float percents[14];
  char onOff;
};
static_assert(sizeof(TExportSettings) == kExportSettingsSize);
#pragma pack(pop)

// Positions are character cells. The editors in EditExportSettings open on the same cells, so a
// line moved here must be moved there too.
void DrawSettingsTable(const TExportSettings& e, int column, int row) {
  WriteCellText(column, row + 1, GetMessageText(146, -20), false, 274, 260);
  DrawCellButton(column + 24, row + 1, FormatRealText(8, 3, e.first), false, 274, 260);
  WriteCellText(column + 1, row + 2, GetMessageText(1678, -14), false, 274, 260);
  WriteCellText(column + 16, row + 2, GetMessageText(1677, -14) + " [%]", false, 274, 260);
  for (int i = 0; i < 14; ++i) {
    WriteCellText(column + 4, row + 3 + i, FormatRealText(8, 1, e.labels[i]), false, 274, 260);
    DrawCellButton(column + 24, row + 3 + i, FormatRealText(8, 1, e.percents[i]), false, 274, 260);
  }
  WriteCellText(column, row + 17, GetMessageText(1677, -20), false, 274, 260);
  DrawCellButton(column + 24, row + 17, GetMessageText(e.onOff == 'J' ? 363 : 364, -8), false, 274, 260);
}

}  // namespace

// Edits a copy of the block, field by field: 1 is first, 2 to 15 are the percentages, 16 is the
// yes/no value. Returns true only when the edits were accepted.
bool EditExportSettings() {
  TExportSettings e{};
  GetParamBlock(kExportSettingsBlock, &e, kExportSettingsSize);
  // Taken before the values are corrected, so that a cancel writes back exactly what was read.
  TExportSettings original = e;
  // A value that is not finite becomes the lower limit, since clamp would let NaN through. For a
  // percentage, 150 becomes 100 and NaN becomes 1.
  auto fix = [](float& v, float lo, float hi) { v = std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
  fix(e.first, 0.1f, 20.0f);
  for (float& p : e.percents) fix(p, 1.0f, 100.0f);

  const int width = 344, height = 335;
  TPopupFrame frame{};
  // Rounded down to a multiple of 8 so that the cell columns line up with the frame: with MaxX
  // 1023, 679 becomes 672 and the first column is 85.
  frame.left = int16_t(std::max(0, (MaxX - width) / 8 * 8));
  frame.top = 48;
  frame.right = int16_t(frame.left + width);
  frame.bottom = int16_t(frame.top + height);
  frame.lines = int16_t(LinesForHeight(height + 2));
  if (CursorShown) EraseMouseCursor();
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(frame.left, frame.top, frame.right, GetMessageText(1677, -40), frame.bottom);
  const int column = frame.left / 8 + 1, row = frame.top / 16 + 1;
  DrawSettingsTable(e, column, row);

  const TChoicePair pairs[2] = {{'J', GetMessageText(363, -8)}, {'N', GetMessageText(364, -8)}};
  bool keep = false;
  for (int field = 1;;) {
    uint8_t exitCode = 0;
    if (field == 1) {
      EditRealField(e.first, column + 24, row + 1, 20.0f, 0.1f, 3, exitCode);
    } else if (field <= 15) {
      float& p = e.percents[field - 2];
      EditRealField(p, column + 24, row + field + 1, 100.0f, 1.0f, 1, exitCode);
      // Raises the later percentages to at least the one just entered: 60 in field 4, which is
      // percents[2], lifts any smaller value from percents[3] on to 60. Earlier ones stay as they
      // are.
      for (int i = field - 1; i < 14; ++i) e.percents[i] = std::max(e.percents[i], p);
      // The whole table is drawn again because rows below the edited one may have changed.
      DrawSettingsTable(e, column, row);
    } else {
      // Anything but 'J' counts as 'N', so the editor starts from one of its two choices; the same
      // is done to what it returns.
      if (e.onOff != 'J') e.onOff = 'N';
      EditYesNoField(e.onOff, pairs, 2, column + 24, row + 17, exitCode);
      if (e.onOff != 'J') e.onOff = 'N';
    }
    // Tested before the close request, so an accepted entry is kept even when the program is
    // closing.
    if (exitCode == 8) {
      keep = true;
      break;
    }
    if (exitCode == 3 || CloseRequested) break;
    // Codes 2 and 5 go forward and 4 goes back, stopping at fields 1 and 16. Going on from the
    // last field stays there, so only code 8 accepts the table. Any other code edits the same
    // field again.
    if (exitCode == 2 || exitCode == 5) field = std::min(field + 1, 16);
    else if (exitCode == 4) field = std::max(field - 1, 1);
  }
  PutParamBlock(kExportSettingsBlock, keep ? static_cast<const void*>(&e) : &original, kExportSettingsSize);
  ClosePopupFrame(frame);
  return keep;
}
