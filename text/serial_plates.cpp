/*
 * Turns a text file into a grid of numbered plates, each with its text lines and an optional
 * border. The menu edits a working copy of the plate parameters and hands it to the generation,
 * which repeats while the user asks for narrower or changed text. One run loads the file, secures
 * the old data for undo, empties the targets, and then reads, numbers, fills, strips and places
 * the lines plate by plate. Text records and borders gather in one work structure and reach their
 * files after the last plate. The reading position and the running number in it carry over between
 * plates.
 */
#include "text/serial_plates.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/text_records.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "platform/files.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/panels.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/view_transform.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "text/text_conversion.h"
#include "text/text_placement.h"

// --- reading the text file -----------------------------------------------------------------

bool IsSerialTextAtEnd(const TSerialText& text) { return text.position >= text.bytes.size(); }

// The position moves past the whole line even when the text is cut, so the rest of a long line is
// dropped, not returned next time. For "AB", CR, LF the line feed is at 3, the position becomes 4
// and the CR is taken off, leaving "AB". A line feed at the very end of the file yields no extra
// empty line.
bool ReadSerialLine(TSerialText& text, std::string& line, size_t maxChars) {
  line.clear();
  if (IsSerialTextAtEnd(text)) return false;
  const size_t start = text.position;
  size_t end = text.bytes.find('\n', start);
  if (end == std::string::npos) end = text.bytes.size();
  text.position = std::min(end + 1, text.bytes.size());
  size_t last = end;
  if (last > start && text.bytes[last - 1] == '\r') --last;
  line.assign(text.bytes, start, std::min(last - start, maxChars));
  return true;
}

void ConvertSerialTextChars(std::string& line) {
  for (char& c : line) c = char(MapAnsiCharToOem(uint8_t(c)));
}

// Slots beyond the lines read stay empty, whether the plate ended early by ".p" or by the end of
// the file. An empty line in the file does use up a slot; a control line does not.
void ReadPlateLines(TSerialText& text, int lines, std::string (&slots)[kPlateMaxLines]) {
  for (std::string& s : slots) s.clear();
  lines = std::clamp(lines, 0, kPlateMaxLines);
  std::string line;
  int i = 0;
  while (i < lines && ReadSerialLine(text, line, kSerialPlateLineMax)) {
    if (!line.empty() && line[0] == '.') {
      if (line.size() >= 2 && line[1] == 'p') {
        slots[i].clear();
        return;
      }
      continue;  // a control line: the same slot is read again
    }
    ConvertSerialTextChars(line);
    slots[i++] = line;
  }
}

// Consumes one line per text, plus any ".." lines before it. An empty line counts as a text, so a
// caller can't tell it from the end of the file; both simply remove the placeholder.
std::string ReadNextSerialText(TSerialText& text) {
  std::string line;
  while (ReadSerialLine(text, line, kSerialFillTextMax)) {
    if (line.size() >= 2 && line[0] == '.' && line[1] == '.') continue;
    if (!line.empty() && line[0] == '.') return std::string();
    ConvertSerialTextChars(line);
    return line;
  }
  return std::string();
}

// --- numbers and placeholders ----------------------------------------------------------------

namespace {

// The sum is formed unsigned because signed overflow is undefined; 2147483647 plus 1 becomes
// -2147483648.
int32_t SerialWrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Pascal's Val of a whole run: an optional sign and digits, within 32 bits.
bool SerialParseNumber(const std::string& run, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < run.size() && (run[i] == '+' || run[i] == '-')) negative = run[i++] == '-';
  if (i >= run.size()) return false;
  int64_t v = 0;
  for (; i < run.size(); ++i) {
    if (run[i] < '0' || run[i] > '9') return false;
    v = v * 10 + (run[i] - '0');
    // One more than INT32_MAX is let through here so that "-2147483648" can be read; without the
    // minus sign the range test below rejects it. Leaving early also keeps a long run of digits
    // from overflowing v.
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

void SerialCutLine(std::string& line) {
  if (line.size() > size_t(kSerialPlateLineMax)) line.resize(kSerialPlateLineMax);
}

}  // namespace

// The number is written back behind its marker, which stays in the line. In mode 2 the slot
// therefore carries the last number to the next plate: with step 1, "#007" is printed as 007
// first, then found again and raised to 008. A marker without digits continues the shared state
// instead, so after 008 a bare marker on a following line gives 009.
void NumberPlateLine(std::string& line, uint8_t marker, TSerialNumber& state, int32_t step, bool increment) {
  const size_t at = line.find(char(marker));
  if (at == std::string::npos) return;
  size_t end = at + 1;
  while (end < line.size()) {
    const char c = line[end];
    // A second marker closes the run, which allows digits to follow the number directly: in
    // "#01#5" the run is "01" and the 5 is plain text.
    if (uint8_t(c) == marker) break;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-') ++end;
    else break;
  }
  const std::string run = line.substr(at + 1, end - at - 1);
  const bool signedRun = !run.empty() && (run[0] == '+' || run[0] == '-');
  if (!run.empty()) {
    int32_t value = 0;
    // A run that isn't a number, such as "5-3" or one beyond 32 bits, counts as 0.
    if (!SerialParseNumber(run, value)) value = 0;
    state.number = value;
    state.digits = uint8_t(std::min<size_t>(signedRun ? run.size() - 1 : run.size(), 255));
    if (value <= 0) state.digits = 1;
    if (increment) state.number = SerialWrapAdd(state.number, step);
  } else {
    // The step is added here even when increment is false, so in mode 1 bare markers count on from
    // plate to plate. The state starts at 0, and the first one gives the step itself.
    state.number = SerialWrapAdd(state.number, step);
  }
  std::string number = std::to_string(state.number);
  if (number.size() < state.digits) {
    // Right-aligned in its field; a positive number fills it with zeros.
    number.insert(0, state.digits - number.size(), state.number > 0 ? '0' : ' ');
  }
  const size_t runDigits = signedRun ? run.size() - 1 : run.size();
  // A run of value 0 has set digits to 1, so its written width is restored from the run: "000"
  // stays 000, and raised by 1 it becomes 001.
  if (number.size() < runDigits) number.insert(0, runDigits - number.size(), '0');
  line = line.substr(0, at + 1) + number + line.substr(end);
  SerialCutLine(line);
}

// The search restarts at the front after each replacement, so a placeholder character inside an
// inserted text is replaced too. The loop ends even when the file is used up, because each
// placeholder then gives way to an empty text and the line shrinks.
void FillPlaceholders(std::string& line, uint8_t placeholder, TSerialText& text) {
  size_t at = 0;
  while (line.size() < size_t(kSerialPlateLineMax) && (at = line.find(char(placeholder))) != std::string::npos)
    line.replace(at, 1, ReadNextSerialText(text));
  SerialCutLine(line);
}

// Runs after numbering and filling, which need these characters to find their places. Marker
// characters that came in with a filled text go as well.
void StripSerialMarkers(std::string& line, uint8_t marker, uint8_t placeholder) {
  std::erase_if(line, [&](char c) { return uint8_t(c) == marker || uint8_t(c) == placeholder; });
}

// The caller subtracts the text height from this value to get the first line's y. With a box from
// 0 to 100, a block height of 25 and a text height of 10, the start is 25 at the bottom, 67.5 in
// the middle and 110 at the top, which puts the first line at 15, 57.5 and 100.
double GetPlateLinesStart(uint8_t alignment, double bottom, double top, double blockHeight, double height) {
  if (alignment >= 64 && alignment <= 127) return bottom + blockHeight;
  if (alignment >= 128 && alignment <= 191) return (bottom + top + blockHeight + height) / 2;
  if (alignment >= 192) return top + height;
  return 0;
}

double GetPlateLineX(uint8_t alignment, double left, double right, double templateX) {
  // The low six bits choose the side, the bits above them the vertical part: 82 is 64 + 18, so the
  // line sits at the right and in the bottom group.
  switch (alignment & 63) {
    case 12: return left;
    case 18: return right;
    case 26: return (left + right) / 2;
    default: return templateX;
  }
}

// --- one generation run -----------------------------------------------------------------------

namespace {

// The state of one run. The params and run pointers refer to the caller's objects, aren't owned,
// and must be set before any plate is placed.
struct TSerialPlateWork {
  TPlateParams* params = nullptr;
  int mode = 1;
  TSerialText text;
  TSerialNumber number;
  int32_t step = 1;
  std::string slots[kPlateMaxLines];
  std::vector<TTextLine> records;
  std::vector<TVectorRecord> borders;  // appended to the border layer at the end
  TSerialPlateRun* run = nullptr;
};

bool LoadSerialTextFile(TSerialText& text) {
  const int64_t size = GetFileByteSize(kSerialTextFileName);
  if (size < 0) return false;
  // Checked before the buffer is allocated; the limit also keeps the size within the int32_t
  // passed to the read.
  if (size > kSerialTextMaxBytes) {
    ShowMessageNumber(kMsgSerialTextTooLarge);
    return false;
  }
  text.bytes.assign(size_t(size), '\0');
  text.position = 0;
  // An empty file is a success without a read: the text is then at its end from the start.
  return size == 0 || ReadFileBytes(kSerialTextFileName, text.bytes.data(), int32_t(size));
}

void SerialFillScreenRect(const TExtentsPair& area, int fill, int outline) {
  int left = 0, top = 0, right = 0, bottom = 0;
  WorldBoxToScreen(area.minCorner.x, area.minCorner.y, area.maxCorner.x, area.maxCorner.y, left, top, right, bottom);
  SetFillBrush(0, fill);
  FillScreenRect(left, top, right, bottom);
  SetPenColor(outline);
  DrawFrameRect(left, top, right, bottom);
}

// Places the non-empty slots in the margin box of the plate; false when the
// text job is full.
bool PlaceSerialPlateLines(TSerialPlateWork& w, const TPlateRect& plate) {
  const TPlateParams& p = *w.params;
  const TPlateRect box = GetPlateMarginBox(p, plate);
  const int lines = std::clamp<int>(p.linesPerPlate, 1, kPlateMaxLines);
  int k = 0;
  // The block height follows the slots in use, so empty ones close up instead of leaving a gap.
  for (int j = 0; j < lines; ++j)
    if (!w.slots[j].empty()) ++k;
  if (k == 0) return true;
  const double h = p.text.height;
  const double pitch = GetPlateLinePitch(p);
  double u = GetPlateLinesStart(p.text.alignment, box.y1, box.y2, GetTextBlockHeight(p, k), h);
  for (int j = 0; j < lines; ++j) {
    if (w.slots[j].empty()) continue;
    if (w.records.size() >= size_t(kMaxTextLines)) {
      w.run->jobFull = true;
      return false;
    }
    // Works on a copy because in mode 2 the slot is the template: its placeholders and markers
    // must still be there for the next plate.
    std::string text = w.slots[j];
    SerialCutLine(text);
    if (w.mode == 2) FillPlaceholders(text, p.placeholder, w.text);
    StripSerialMarkers(text, p.numberMarker, p.placeholder);
    TTextLine line{};
    line.params = p.text;
    // The text is stored with its length in byte 0; the cut to 100 characters keeps that length
    // within one byte.
    line.params.text[0] = uint8_t(text.size());
    std::memcpy(line.params.text + 1, text.data(), text.size());
    line.params.x = float(GetPlateLineX(p.text.alignment, box.x1, box.x2, p.text.x));
    u -= j == 0 ? h : pitch;
    line.params.y = float(u);
    ClearTextPlacement(line.placement);
    if (!text.empty()) {
      ComputeTextPlacement(TextJobHead, line.params, line.placement, 13, 3, true);
      SetDrawColorAndMode(kCopyMode, MapLayerToColorIndex(line.params.layer));
      ConvertTextLineToVectors(TextJobHead, line.params, line.placement, 0);
      const double width = std::fabs(double(line.placement.corners[1][0]) - line.placement.corners[0][0]);
      const double room = box.x2 - box.x1;
      // A width of 120 in a room of 100 gives a ratio of 1.20001; the added 0.001 makes the text
      // shrunk by it end just below the room. A box without room is counted but gives no ratio,
      // which avoids a division by zero.
      if (width > room) {
        ++w.run->tooWide;
        if (room > 0) w.run->ratio = std::max(w.run->ratio, (width + 0.001) / room);
      }
    }
    // A line holding a single space has moved u down but gets no record, so it works as a blank
    // line between texts, unlike an empty line.
    if (text != " ") w.records.push_back(line);
  }
  return true;
}

void WriteSerialPlateJob(TSerialPlateWork& w) {
  TFileRec f;
  OpenOrCreateFileChecked(f, kTextJobFileName, 1, 2);
  if (IsOpen(f)) {
    // Skips the head, which is written after the lines because it carries their count.
    plat::Seek(f, kTextJobHeadBytes);
    // In pieces of at most 256 lines: a block write takes at most 64 KB.
    for (size_t at = 0; CheckIoResult() == 0 && at < w.records.size(); at += 256) {
      const size_t n = std::min<size_t>(256, w.records.size() - at);
      WriteBlockChecked(f, w.records.data() + at, uint32_t(n * sizeof(TTextLine)));
    }
    CloseFileChecked(f);
  }
  WriteTextJobHead(TextJobHead, int16_t(w.records.size()));
  w.run->lines = int32_t(w.records.size());
}

// Without an undo step: true when nothing would be lost (an empty border
// layer, a job without lines) or the user says yes to replacing it.
bool ConfirmPlatesWithoutUndo(bool bordered, const std::string& borderFile) {
  // When both would be lost, the question names the border layer, not the texts.
  const bool borderHeld = bordered && GetFileByteSizeQuiet(borderFile) > 0;
  const bool linesHeld = GetFileByteSizeQuiet(kTextJobFileName) > kTextJobHeadBytes;
  if (!borderHeld && !linesHeld) return true;
  const int16_t what = borderHeld ? kMsgBorderLayerWithoutUndo : kMsgTextsWithoutUndo;
  return AskYesNo(GetMessageText(what, -39) + "\r\n" + GetMessageText(kMsgPlatesAnyway, -39)) == 1;
}

}  // namespace

// Everything that can refuse the run comes before the first file is emptied, so an early return
// leaves the old texts and borders in place and run.generated false.
void BuildSerialPlates(TPlateParams& params, int mode, TSerialPlateRun& run) {
  run = TSerialPlateRun{};
  // A border layer the drawing no longer has (its layers were fewer since)
  // goes to the highest: the user is told where the borders land.
  const int16_t borderLayer = params.borderLayer;
  // Changes the caller's record, so the corrected values are also what GenerateSerialPlates stores
  // afterwards.
  ClampPlateParams(params, HighestLayer);
  if (params.borderStyle != kPlateBorderNone && params.borderLayer < borderLayer)
    ShowTitledMessage(GetMessageText(kMsgBorderLayerMoved, -39) + " " + std::to_string(params.borderLayer));
  if (!FileExistsPlain(kSerialTextFileName)) {
    CreateEmptyFile(kSerialTextFileName);
    ShowMessageNumber(kMsgSerialTextCreated);
    return;
  }
  // Tests the full number of lines per plate, even if the file later fills fewer of them.
  if (GetTextBlockHeight(params, params.linesPerPlate) > GetPlateTextRoom(params)) {
    ShowMessageNumber(kMsgBlockTooTall);
    return;
  }
  TSerialPlateWork w;
  w.params = &params;
  w.mode = mode == 2 ? 2 : 1;
  w.run = &run;
  if (!LoadSerialTextFile(w.text)) return;

  // The text job and, with a border, the border layer go to the undo slot
  // before either is emptied. A slot that cannot take them (told) leaves no
  // way back: they are replaced only when the user says so.
  const std::string borderFile = BuildLayerFileName(params.borderLayer);
  const bool bordered = params.borderStyle != kPlateBorderNone;
  bool undoable = false;
  if (bordered) {
    const uint8_t current = CurrentLayer;
    // The snapshot call takes no layer, so the border layer is made the current one around it and
    // the user's layer is put back straight after.
    CurrentLayer = uint8_t(params.borderLayer);
    undoable = TakeUndoSnapshot(kUndoLayerAndTexts);
    CurrentLayer = current;
  } else {
    undoable = TakeUndoSnapshot(kUndoTextJob);
  }
  if (!undoable && !ConfirmPlatesWithoutUndo(bordered, borderFile)) return;
  // The borders are appended at the end of the run, so the layer has to start empty; otherwise a
  // repeated run would add a second set to the first.
  if (bordered) CreateEmptyFile(borderFile);
  ResetTextJobFile();
  ValidateTextNumberField(TextJobHead);
  // Read after the validation, so that the numbering steps by the checked value.
  w.step = TextJobHead.numberField;
  run.generated = true;

  FitViewToExtent(LayoutArea);
  SerialFillScreenRect(LayoutArea, 7, 13);
  int32_t columns = 0, rows = 0;
  CountPlateGrid(params, LayoutArea, columns, rows);
  const std::string& borderName = borderFile;
  const int16_t borderColour = MapLayerToColorIndex(params.borderLayer);

  // Both are ended after the loops, which is why the loops leave by done and break and not by
  // return.
  BeginFontKeeping();
  BeginGlyphReplay();
  // The template is read once; the reading position then stands on the first line meant for the
  // placeholders.
  if (w.mode == 2) ReadPlateLines(w.text, params.linesPerPlate, w.slots);
  bool done = false;
  for (int32_t r = 0; r < rows && !done; ++r) {
    for (int32_t c = 0; c < columns && !done; ++c) {
      if (run.plates >= params.count) {
        done = true;
        break;
      }
      if (w.mode == 1) ReadPlateLines(w.text, params.linesPerPlate, w.slots);
      ++run.plates;
      // The first plate shows the template's number as written; raising starts with the second. In
      // mode 1 the lines are new for each plate, so a written number is taken as it stands.
      const bool increment = w.mode == 2 && run.plates > 1;
      for (int j = 0; j < params.linesPerPlate; ++j)
        NumberPlateLine(w.slots[j], params.numberMarker, w.number, w.step, increment);
      const TPlateRect plate = GetPlateRect(params, LayoutArea, r, c);
      SetDrawColorAndMode(kCopyMode, 15);
      DrawPlateOutline(plate, params);
      if (!PlaceSerialPlateLines(w, plate)) {
        // The job cannot take the plate's lines: it is not made.
        --run.plates;
        done = true;
        break;
      }
      TVectorRecord border[12];
      // Borders are collected once the plate's lines have been placed, so a plate given up above
      // leaves none. The array holds 12 records, which the builder must not exceed.
      const int n = BuildPlateBorderRecords(params.borderStyle, plate, border);
      w.borders.insert(w.borders.end(), border, border + n);
      DrawPlateBorder(params.borderStyle, std::string(), borderColour, plate);
      // Mode 1 stops with the file's last line. Mode 2 runs on to the wanted count or the end of
      // the grid, since missing texts just leave placeholders empty. The test comes after the
      // plate, so an empty file still makes one plate in mode 1.
      if (run.plates >= params.count || (w.mode == 1 && IsSerialTextAtEnd(w.text))) done = true;
    }
  }
  EndGlyphReplay();
  EndFontKeeping();

  ResetDrawingArea();
  DrawCellButton(1, 2,
                 std::to_string(run.plates) + "/" + std::to_string(params.count) + " " +
                     GetMessageText(kMsgPlatesMade, -39),
                 false, 0, 7);
  WriteSerialPlateJob(w);
  if (!w.borders.empty()) {
    // The array points into w.borders without a copy, so the vector must not change until the
    // append is done.
    TVectorArray array{w.borders.data(), int32_t(w.borders.size()), int32_t(w.borders.size())};
    AppendRecordArrayToFile(borderName, array);
  }
  // The count is taken anew from the file, because the layer was emptied and refilled here; the
  // range test guards the index.
  if (params.borderStyle != kPlateBorderNone && params.borderLayer <= kMaxLayerNumber)
    LayerRecordCounts[params.borderLayer] = CountVectorRecordsQuiet(borderFile);
  // Told after the write: the lines that did fit are in the job.
  if (run.jobFull) ShowMessageNumber(kMsgSerialJobFull);
}

// Each turn makes the plates again from the start with the changed parameters, and a fresh run
// record clears the old count and ratio. A run refused early has no wide lines and so returns true
// as well, which closes the menu.
bool GenerateSerialPlates(TPlateParams& params, int mode) {
  for (;;) {
    TSerialPlateRun run;
    BuildSerialPlates(params, mode, run);
    StorePlateParams(params);
    if (run.tooWide == 0) return true;
    std::string text = std::to_string(run.tooWide) + " " + GetMessageText(8458, -79);
    for (int16_t n = 3145; n <= 3148; ++n) text += "\r\n" + GetMessageText(n, -79);
    int16_t answer = 0;
    AskWithPictureButtons(GetMessageText(8459, -39), text, GetMessageText(8460, -30), "", GetMessageText(2830, -30), "",
                          GetMessageText(3150, -30), "", 0, 0, answer);
    switch (answer) {
      // Divides by the worst ratio so that the widest line sets the size: at 1.25 a width factor
      // of 1 becomes 0.8 and a text width of 150 becomes 120.
      case 1:
        // The kind that lays the text out by its width shrinks the width.
        if (params.text.kind == 'B') params.text.textWidth = float(params.text.textWidth / run.ratio);
        else params.text.widthFactor = float(params.text.widthFactor / run.ratio);
        break;
      case 2: EditPlateParams(params); break;
      case 3: return true;
      // Other answers go back to the open menu; the plates just made stay as they are.
      default: return false;
    }
  }
}

// --- the menu ----------------------------------------------------------------------------------

void EditSerialMarkers(TPlateParams& params) {
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(2446, -39);
  fields[0].kind = 'T';
  fields[0].width = 1;
  fields[0].valueText = std::string(1, char(params.numberMarker));
  fields[1].caption = GetMessageText(2447, -39);
  fields[1].kind = 'T';
  fields[1].width = 1;
  fields[1].valueText = std::string(1, char(params.placeholder));
  if (RunInputForm(GetMessageText(2448, -39), fields, 2) == 3) return;
  // A field left empty keeps the old character.
  if (!fields[0].valueText.empty()) params.numberMarker = uint8_t(fields[0].valueText[0]);
  if (!fields[1].valueText.empty()) params.placeholder = uint8_t(fields[1].valueText[0]);
  // Only the two characters go into a freshly read record, so unsaved changes from the plate form
  // aren't stored along with them and stay open for the question at the end of the menu.
  TPlateParams stored;
  ReadPlateParams(stored);
  stored.numberMarker = params.numberMarker;
  stored.placeholder = params.placeholder;
  StorePlateParams(stored);
}

// Reads its own copy of the file, so the listing always starts at the first line.
void ShowSerialTextPanel(int x1, int y1, int x2, int y2) {
  TSerialText text;
  if (!FileExistsPlain(kSerialTextFileName) || !LoadSerialTextFile(text)) return;
  DrawDialogPanel(x1, y1, x2, 1, GetMessageText(2428, -39), y2);
  const int width = x2 - x1;
  const int height = y2 - y1;
  const TDrawClip clip = SaveDrawClip();
  IntersectClip(x1 + 1, y1 + 1, x2, y2);
  SetPenColor(12);
  std::string line;
  // The cut by character count is a rough one, refined below by the measured width. In the menu's
  // panel, 220 wide and 159 high, it allows 35 characters, and y runs from 28 to 138, which makes
  // 11 lines. The lower bound of 1 keeps a narrow panel from turning a negative count into a huge
  // size_t.
  for (int y = 28; y <= height - 20 && ReadSerialLine(text, line, size_t(std::max(width / 6 - 1, 1))); y += 11) {
    ConvertSerialTextChars(line);
    while (!line.empty() && MeasureScreenTextWidth(line) > width - 8) line.pop_back();
    DrawScreenText(x1 + 4, y1 + y, line);
  }
  RestoreDrawClip(clip);
}

void RunSerialPlateMenu() {
  TPlateParams params;
  ReadPlateParams(params);
  // Kept for the restore at the end. The loop is left by break alone, so that restore and the
  // closing of the frame are reached on each way out.
  const TExtentsPair savedMargins = LayoutDetails;
  // The margins are left out while the plates are laid out (the switch byte stays).
  std::memset(reinterpret_cast<uint8_t*>(&LayoutDetails) + 1, 0, 16);
  const int right = ClientWidth();
  TPopupFrame frame{};
  frame.left = int16_t(right - 220);
  frame.right = int16_t(right);
  frame.top = 0;
  frame.bottom = 159;
  frame.lines = 10;
  OpenPopupFrame(frame);
  const std::string help[kPopupHelpLines] = {GetMessageText(2198, -39), GetMessageText(2199, -39),
                                             GetMessageText(2200, -39)};
  bool changed = false;
  for (;;) {
    // Drawn again on each turn, so changes made in the text editor show up in the listing.
    ShowSerialTextPanel(frame.left, frame.top, frame.right, frame.bottom);
    TPopupList list;
    InitPopupList(list);
    list.x = int16_t(right);
    list.y = 160;
    list.title = GetMessageText(1202, -39);
    list.pictureName = "SerienSchild";
    list.pictureWidth = 150;
    list.pictureHeight = 100;
    list.helpLines = help;
    const TPopupEntry entries[] = {
        {1203, "Schild"}, {2448, "AKTNAVIG"}, {1204, "TEXEDIT"}, {1205, "SchErzeug"}, {1206, "SchMulti"}};
    SetPopupEntries(list, entries);
    list.result = 1;
    ShowPopupMenu(list);
    if (list.result <= 0 || CloseRequested) break;
    bool close = false;
    switch (list.result) {
      case 1:
        EditPlateParams(params);
        // Set whenever the plate form was opened, even if nothing was altered there; the question
        // at the end then asks before storing.
        changed = true;
        break;
      case 2: EditSerialMarkers(params); break;
      case 3: OpenWorkTextFile(4); break;
      case 4:
      case 5:
        // Entry 4 makes plates line by line from the file, entry 5 from the template. A result of
        // false keeps the menu open.
        close = GenerateSerialPlates(params, list.result == 4 ? 1 : 2);
        changed = false;  // each run stores the copy
        break;
      default: break;
    }
    if (close) break;
  }
  if (changed && AskYesNo(GetMessageText(1203, -39) + "\r\n" + GetMessageText(40, -39)) == 1) StorePlateParams(params);
  ClosePopupFrame(frame);
  LayoutDetails = savedMargins;
}
