/*
 * Composes the caption of the main window, shows the info window with its running times, and marks
 * an entry at the end of the journal file as aborted. The caption is put together from parameter
 * blocks and the current view extent, or from the head of the relief file when ScreenModeWord is
 * 1. For the info window the layout and the texts are worked out first; ShowInfoWindow then draws
 * them and keeps a picture strip moving until a key, a click, or a redraw or close request ends
 * it.
 */
#include "ui/info_window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/language_sets.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/panels.h"
#include "ui/pictures.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

// Width or height in mm with 3 decimals, at most 10 characters.
std::string SizeText(double value) {
  std::string text = FormatRealText(3, 3, float(value));
  if (text.size() > 10) text.resize(10);
  return text;
}

// The first byte is the length and the text follows it. A stored length above maxLength is cut, so
// a damaged length byte of 200 with a limit of 8 still reads 8 characters.
std::string PascalString(const uint8_t* bytes, int maxLength) {
  const int length = std::min<int>(bytes[0], maxLength);
  return std::string(reinterpret_cast<const char*>(bytes + 1), size_t(length));
}

// The sizes stay "0.0" and the name stays out when the relief file is missing, cannot be opened or
// is shorter than its 128-byte head.
std::string ReliefTitle(const std::string& programTitle, const std::string& version) {
  std::string name;
  std::string width = "0.0", height = "0.0";
  if (TestPlainFileExists(kReliefFileName)) {
    uint8_t header[128] = {};
    TFileRec f;
    AssignFileChecked(f, kReliefFileName);
    ResetFileChecked(f, 2, 0);
    if (f.fd >= 0) {
      // The file is opened with 2-byte records, so 64 records fill the 128 bytes of header.
      const uint16_t got = ReadBlockChecked(f, header, 64);
      CloseFileChecked(f);
      if (got == 64) {
        // Two length-prefixed strings close the head: bytes 55 to 63 and bytes 64 to 127. The
        // limits 8 and 63 keep both inside the buffer.
        name = PascalString(header + 55, 8);
        if (!name.empty()) name += " : ";
        name += PascalString(header + 64, 63);
        int16_t columns, rows;
        float stepX, stepY;
        std::memcpy(&rows, header + 2, 2);
        std::memcpy(&columns, header + 4, 2);
        std::memcpy(&stepX, header + 10, 4);
        std::memcpy(&stepY, header + 14, 4);
        // The size spans the steps between grid points, one fewer than the points: 101 columns
        // with a step of 0.5 give 50 mm. A count of 0 is not lowered to -1.
        if (columns > 0) --columns;
        if (rows > 0) --rows;
        width = SizeText(double(columns) * stepX);
        height = SizeText(double(rows) * stepY);
      }
    }
  }
  std::string title = programTitle + version + " - {" + width + "mm x " + height + "mm}";
  if (!name.empty()) title += " - \"" + name + "\"";
  return title;
}

int16_t MenuSetNumber() {
  uint8_t block[121] = {};
  GetParamBlock(3, block, sizeof block);
  int16_t n;
  std::memcpy(&n, block + kMenuSetParamOffset, 2);
  return n;
}

}  // namespace

std::string JobKindSuffix(int16_t menuSet) {
  switch (menuSet) {
    case 1: return " (label)";
    case 2: return " (plate)";
    case 3: return " (serial plate)";
    case 4: return " (panel)";
    case 5: return " (2D-mill)";
    case 6: return " (3D-stamp)";
    case 7: return " (relief)";
    default: return "";
  }
}

std::string ToolCaptionPart(int tool) {
  if (tool < 0 || tool >= 200) return "";
  TToolRecord record{};
  // The 28000 bytes leave 140 for each of the 200 tools, so TToolRecord must not grow beyond that.
  // Being static, the table stays off the stack and is filled again on each call.
  static uint8_t table[28000];
  GetParamBlock(15, table, sizeof table);
  std::memcpy(&record, table + size_t(tool) * sizeof(TToolRecord), sizeof record);
  std::string name = PascalString(record.name, 30);
  TrimTrailingBlanks(name);
  // Tested after the name is read, so a record with both values zero shows this text even when it
  // has a name.
  if (record.changeStation == 0 && record.plungeDepth == 0.0f) name = "NO TOOL!";
  if (name.empty()) return "";
  // The lead-in has 4 characters, the name up to 30 and the closing quote 1, which makes exactly
  // 35; a full-length name keeps its quote.
  return (" - \"" + name + "\"").substr(0, 30 + 5);
}

std::string BuildWindowTitle(int32_t versionThousandths) {
  const std::string version = FormatThousandths(float(versionThousandths));
  if (ScreenModeWord == 1) return ReliefTitle(GetProgramTitle(), version);
  uint8_t drawing[256] = {};
  GetParamBlock(26, drawing, sizeof drawing);
  const TExtentsPair& extent = CurrentViewExtent;
  // CurrentLayer serves as the tool number here; outside 0 to 199 the tool part is simply empty.
  return GetProgramTitle() + JobKindSuffix(MenuSetNumber()) + version + " - [" + PascalString(drawing, 255) +
         "] - {" + SizeText(double(extent.maxCorner.x) - extent.minCorner.x) + "mm x " +
         SizeText(double(extent.maxCorner.y) - extent.minCorner.y) + "mm}" + ToolCaptionPart(CurrentLayer);
}

void UpdateWindowTitle(int32_t versionThousandths) { SetMainWindowCaption(BuildWindowTitle(versionThousandths)); }

void SetWindowCaptionText(const std::string& text) { SetMainWindowCaption(text); }

std::string FormatProgramTitleLine() {
  return GetProgramTitle() + " - " + (VariantNumber == 5 || VariantNumber == 19 ? kProductLineTextCam : kProductLineText);
}

std::string GetVersionText() { return kVersionText; }

std::string FormatVersionLine() { return GetVersionText() + " BC" + FormatSystemClassText(); }

// Hours are not wrapped into days: 90061 seconds give "25h : 01min : 01sec". A negative time
// counts as 0.
std::string FormatRunningTime(int32_t seconds) {
  if (seconds < 0) seconds = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%ldh : %02ldmin : %02ldsec", long(seconds / 3600), long(seconds / 60 % 60),
                long(seconds % 60));
  return buffer;
}

// Byte 49 holds milliseconds and byte 53 a total in seconds. With 90500 and 3600 the first line
// shows 90 seconds and the second their sum, 3690 seconds, as "1h : 01min : 30sec".
void FormatRunningTimeLines(std::string& first, std::string& second) {
  uint8_t block[153] = {};
  GetParamBlock(0, block, sizeof block);
  int32_t ms, total;
  std::memcpy(&ms, block + 49, 4);
  std::memcpy(&total, block + 53, 4);
  first = GetMessageText(3019, -29) + ": " + FormatRunningTime(ms / 1000);
  // A damaged parameter file must not overflow the sum.
  const int64_t all = std::min<int64_t>(int64_t(ms / 1000) + total, INT32_MAX);
  second = GetMessageText(3020, -29) + ": " + FormatRunningTime(int32_t(all));
}

// Centres the window on the screen; the height follows from L, giving 334 pixels for the small
// form and 510 for the large one.
void LayOutInfoWindow(bool small, TInfoWindowLayout& layout) {
  const int L = small ? 21 : 32;
  layout.left = MaxX / 2 - 204;
  layout.top = (MaxY - 16 * L + 1) / 2;
  layout.right = layout.left + 406;
  layout.bottom = layout.top + 16 * L - 2;
  layout.lines = L;
  layout.textLeft = layout.left + 16;
  layout.textRight = layout.right - 8;
  layout.pictureBottom = small ? layout.top + 91 : layout.top + 104;
  layout.lineTop = layout.top + 4 + 16 * (small ? L - 13 : L - 25);
  layout.etchedLineY = small ? 0 : layout.lineTop + 296;
}

int InfoWindowLineY(const TInfoWindowLayout& layout, int line) { return layout.lineTop + 14 * line; }

// Fills four entries for the small form and nine for the large one, so kInfoWindowTextMax must be
// at least 9. The result is the number filled.
int GetInfoWindowTexts(bool small, TInfoWindowText (&texts)[kInfoWindowTextMax]) {
  int n = 0;
  auto add = [&](const std::string& text, int line, bool sized) { texts[n++] = {text, line, sized}; };
  add(FormatProgramTitleLine(), 1, false);
  add(FormatVersionLine(), 2, false);
  std::string first, second;
  FormatRunningTimeLines(first, second);
  add(first, 12, true);
  add(second, 13, true);
  if (!small) {
    add(GetMessageText(2675, -39) + " " + GetMessageText(2676, -39), 16, false);
    for (int i = 0; i < 4; ++i) add(GetMessageText(int16_t(2677 + i), -39), 17 + i, false);
  }
  return n;
}

// Blocks until the user ends it. The popup frame opened here is closed on both ways out, including
// the early one.
void ShowInfoWindow() {
  if (CursorShown) EraseMouseCursor();
  const bool small = VariantNumber == 13;
  TInfoWindowLayout layout;
  LayOutInfoWindow(small, layout);
  TPopupFrame frame{};
  frame.left = int16_t(layout.left);
  frame.top = int16_t(layout.top);
  frame.right = int16_t(layout.right);
  frame.bottom = int16_t(layout.bottom);
  frame.lines = int16_t(layout.lines);
  OpenPopupFrame(frame);
  const int x1 = frame.left, y1 = frame.top, x2 = frame.right, y2 = frame.bottom;
  DrawGreyDialogPanel(x1, y1, x2, "", y2);
  DrawLightBlueGradient(x1 + 4, y1 + 4, x2 - 4, y2 - 4);
  DrawBevelFrame(x1 + 4, y1 + 4, x2 - 4, y2 - 4);
  if (RedrawRequested()) {
    ClosePopupFrame(frame);
    return;
  }
  const std::string table = plat::ShippedFile(kProgramPictureTableName);
  DrawTablePictureInFrame(table, small ? "_Info-Marvek-S.gif" : "_Info-Marvek.gif", x1 + 7, y1 + 5, x1 + 400,
                          layout.pictureBottom, 0);
  const int stripHeight = small ? 85 : 98;
  TScrollStrip strip;
  // Saved after the picture is drawn, since the strip is taken from the screen; the same x, width
  // and y must go to the step and restore calls.
  SaveScrollStrip(x1 + 7, 392, y1 + 5, strip, stripHeight);

  SetRopCopy();
  SetPenColor(274);
  static const int kPausing[] = {0, 2, 3, 5, 12, 13, 14, 19, 20, 255};
  if (std::find(std::begin(kPausing), std::end(kPausing), VariantNumber) != std::end(kPausing)) DelayMs(100);
  TInfoWindowText texts[kInfoWindowTextMax];
  const int n = GetInfoWindowTexts(small, texts);
  for (int i = 0; i < n; ++i) {
    const TInfoWindowText& t = texts[i];
    const int y = InfoWindowLineY(layout, t.line);
    if (t.sized) {
      DrawTextSized(layout.textLeft, y, t.text, kInfoWindowSizedHeight, kInfoWindowSizedWidth);
    } else {
      DrawTextInSetFont(layout.textLeft, y, t.text);
    }
  }
  if (layout.etchedLineY > 0) DrawEtchedLine(x1 + 8, layout.etchedLineY, x2 - 8);
  // Sound 99 is tried only when sound 10 reports false, and the beep comes only when both do.
  if (!PlayEventSound(10) && !PlayEventSound(99)) BeepSignal(1000);

  // Without this wait the click that opened the window could end the loop below at once.
  WaitForMouseRelease();
  for (;;) {
    StepScrollStrip(x1 + 7, 392, y1 + 5, strip, 40);
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (PollKeyPressed()) {
      // Takes the key out of the queue, so that it only closes the window.
      ReadNextKey();
      break;
    }
    if (MouseButtonState != 0 || RedrawRequested() || CloseRequested) break;
    WaitForWindowMessage();
  }
  // The strip is put back while the window is still open. The key buffer and the mouse button are
  // cleared last, so the input that closed the window does not act on what lies behind it.
  RestoreScrollStrip(x1 + 7, 392, y1 + 5, strip);
  ClosePopupFrame(frame);
  ClearKeyBuffer();
  WaitForMouseRelease();
}

void MarkLastJournalLineAborted(uint16_t code) {
  char key[8];
  // The key is "#" and four digits: code 41 gives "#0041", and 12345 is reduced to "#2345".
  std::snprintf(key, sizeof key, "#%04u", unsigned(code % 10000));
  TFileRec f;
  plat::Assign(f, kJournalFileName);
  plat::gFileMode = 2;
  plat::Reset(f, 1);
  if (plat::IoResult() != 0) return;
  const int64_t size = plat::FileSize(f);
  // Only the last 80 bytes are searched; an entry whose key lies further back stays unmarked.
  const int64_t start = std::max<int64_t>(0, size - 80);
  std::string tail(size_t(size - start), '\0');
  plat::Seek(f, start);
  uint32_t done = 0;
  if (!tail.empty()) plat::BlockRead(f, tail.data(), uint32_t(tail.size()), &done);
  tail.resize(done);
  // The last match counts when the same code stands in the tail more than once.
  const size_t at = tail.rfind(key);
  if (at != std::string::npos) {
    std::string line = tail.substr(at);
    // The line runs from the key to the end of the file. One that already holds the mark is left
    // alone, so a second call does not add it again.
    if (line.find(kAbortMark) == std::string::npos && line.size() >= 2) {
      // The last two bytes, the line end, make way for the mark and are added again after it.
      // Writing starts at the key's own place in the file, so the file grows only by a blank and
      // the mark.
      line.resize(line.size() - 2);
      line += std::string(" ") + kAbortMark + "\r\n";
      plat::Seek(f, start + int64_t(at));
      plat::BlockWrite(f, line.data(), uint32_t(line.size()), &done);
    }
  }
  plat::Close(f);
  plat::IoResult();
}
