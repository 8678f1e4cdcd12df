// The relief display dialog, the entry info box, the program options and
// the export of the relief path layers.
#include "relief/machining/relief_module_commands.h"

#include <cmath>
#include <vector>

#include "commands/menu_bar.h"
#include "commands/side_menu.h"
#include "commands/side_panel.h"
#include "commands/start_panel.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/language_sets.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/projection_params.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "model/curve_records.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/direct_milling.h"
#include "paths/path_layer_collection.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_palette_windows.h"
#include "relief/core/relief_pictures.h"
#include "relief/machining/relief_command_loop.h"
#include "ui/common_dialogs.h"
#include "ui/popup_list.h"
#include "ui/spin_value.h"
#include "view/redraw.h"

namespace {

// Popup line styles: text colour in the low nibble, background in the high one.
constexpr uint8_t kStyleOff = 3;
constexpr uint8_t kStyleOverlay1On = 5;
constexpr uint8_t kStyleOverlay2On = 6;
// 33 is 0x21: text colour 1 on background 2.
constexpr uint8_t kStyleOk = 33;
// The last line is OK; the dialog loop treats the lines before it as settings.
constexpr int kDialogLines = 7;
constexpr uint8_t kGreyPainter = 1;
constexpr uint8_t kContrastPainter = 2;
constexpr uint8_t kRenderedPainter = 3;
constexpr float kContrastMin = 1.0f, kContrastMax = 5.0f;
constexpr int kContrastRow = 6;
constexpr uint8_t kSpinCancelled = 3;
constexpr int kPopupLift = 32;
constexpr int kCommentWidth = 272;
// The number of records read is held in a uint16_t, so this must not exceed 65535.
constexpr int kScanBlockRecords = 5000;

constexpr int16_t kMsgDisplayTitle = 2915;
constexpr int16_t kMsgGreyPicture = 2916;
constexpr int16_t kMsgContrast = 2918;
constexpr int16_t kMsgRendered = 1037;
constexpr int16_t kMsgReliefObjects = 2360;
constexpr int16_t kMsgClipboard = 1919;
constexpr int16_t kMsgColours = 1087;
constexpr int16_t kMsgOk = 787;
constexpr int16_t kMsgContrastSpin = 1041;
constexpr int16_t kMsgEmpty = 1409;
constexpr int16_t kMsgReliefSize = 1803;
constexpr int16_t kMsgOpenContours = 5003;
constexpr int16_t kMsgClosedContours = 5004;
constexpr int16_t kMsgRecords = 5005;
constexpr int16_t kMsgClipboardContent = 5006;
constexpr int16_t kMsgZeroCaption = 5001;
constexpr int16_t kMsgTopCaption = 5002;

void JournalDisplayChange(const char* what) {
  std::string time;
  FormatTimeOfDay(time);
  WriteJournalLine(CommandWord, time + " " + what);
}

// For these variants the popup keeps both overlay lines in the off style; their picture still
// follows the flags.
bool OverlayLinesFixed() { return VariantNumber >= 15 && VariantNumber <= 18; }

// Called anew for each round of the dialog, so captions, pictures and styles show what the last
// choice changed.
void FillDisplayPopup(TPopupList& list, const uint8_t (&block)[kReliefDisplayBlockSize]) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLift);
  list.title = GetMessageLine(kMsgDisplayTitle);
  const bool fixed = OverlayLinesFixed();
  // The order is tied to the case numbers in ActOnDisplayLine: entry i here comes back as line i +
  // 1. Moving a line means renumbering the cases.
  const struct {
    std::string caption;
    const char* picture;
    uint8_t style;
  } lines[kDialogLines] = {
      {GetMessageLine(kMsgGreyPicture), "Relief", 1},
      {GetMessageLine(kMsgContrast) + " = " + std::to_string(block[kReliefContrastByte]), "RelDZGraf", 1},
      {GetMessageLine(kMsgRendered), "RenderLicht", 1},
      {GetMessageLine(kMsgReliefObjects), ReliefOverlayFlag ? "Eingabe" : "Abbruch",
       uint8_t(ReliefOverlayFlag && !fixed ? kStyleOverlay1On : kStyleOff)},
      {GetMessageLine(kMsgClipboard), ReliefOverlay2Flag ? "Eingabe" : "Abbruch",
       uint8_t(ReliefOverlay2Flag && !fixed ? kStyleOverlay2On : kStyleOff)},
      {GetMessageLine(kMsgColours), "PaletteAusw", 1},
      {GetMessageLine(kMsgOk), "OK", kStyleOk},
  };
  for (int i = 0; i < kDialogLines; ++i) {
    list.captions[i] = lines[i].caption;
    list.names[i] = lines[i].picture;
    list.states[i] = lines[i].style;
  }
}

// Writes the whole block back, so the bytes that the dialog does not touch keep the values loaded
// at its start.
void PutDisplayBlock(const uint8_t (&block)[kReliefDisplayBlockSize]) {
  PutParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
}

// One chosen line; true when a setting changed.
bool ActOnDisplayLine(int line, uint8_t (&block)[kReliefDisplayBlockSize]) {
  switch (line) {
    case 1:
    case 3:
      block[kReliefPainterByte] = uint8_t(line == 1 ? kGreyPainter : kRenderedPainter);
      PutDisplayBlock(block);
      JournalDisplayChange(line == 1 ? "Standard Graubild" : "Rendern");
      return true;
    case 2: {
      float value = block[kReliefContrastByte];
      uint8_t exitCode = 0;
      const int column = (DrawingArea.x2 - DrawingArea.x1) / 8;
      RunSpinValuePopup(GetMessageLine(kMsgContrastSpin), column, kContrastRow, false, value, kContrastMin, kContrastMax,
                        1.0f, 0, exitCode);
      // Leaves before the block is touched: cancelling the value also keeps the previous painter.
      if (exitCode == kSpinCancelled) return false;
      block[kReliefPainterByte] = kContrastPainter;
      // Limited first, then rounded, so the byte stays within 1 to 5: 3.6 becomes 4 and 7 becomes
      // 5.
      block[kReliefContrastByte] = uint8_t(std::lround(std::fmin(std::fmax(value, kContrastMin), kContrastMax)));
      PutDisplayBlock(block);
      JournalDisplayChange("Kontrast dz-Grafik");
      return true;
    }
    case 4:
      LayerVisible[CurrentLayer] = LayerVisible[CurrentLayer] ? 0 : 1;
      // Copied from the layer instead of being toggled itself, so the two agree afterwards even if
      // they differed before.
      ReliefOverlayFlag = LayerVisible[CurrentLayer];
      JournalDisplayChange("Relief Objekte");
      return true;
    case 5:
      ReliefOverlay2Flag = ReliefOverlay2Flag ? 0 : 1;
      JournalDisplayChange("Zwischenablage");
      return true;
    case 6:
      ChooseReliefPalette(RedrawFileView, kReliefViewKind);
      JournalDisplayChange("Farben");
      return true;
    default: return false;
  }
}

}  // namespace

// Each change takes effect at once, so leaving the popup undoes nothing. The result tells the
// caller whether at least one setting changed while it was open.
bool RunReliefDisplayDialog() {
  uint8_t block[kReliefDisplayBlockSize] = {};
  GetParamBlock(kReliefDisplayBlock, block, kReliefDisplayBlockSize);
  bool changed = false;
  for (;;) {
    TPopupList list;
    FillDisplayPopup(list, block);
    ShowPopupMenu(list);
    const int line = list.result;
    if (line < 1 || line > kDialogLines - 1) break;
    if (ActOnDisplayLine(line, block)) changed = true;
  }
  return changed;
}

// Reads the file in blocks and judges a contour only when the next start record or the end of the
// file shows that it is complete. Start (0,0), then points (10,0) and (0,0), gives one closed
// contour and three records. A file that does not exist or cannot be opened returns the counts
// untouched.
TContourCounts CountFileContours(const std::string& name) {
  TContourCounts counts;
  if (TestFileExists(name) == 0) return counts;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (ErrorCode != 0) return counts;
  std::vector<TVectorRecord> buffer(kScanBlockRecords);
  // Held by value, because a contour may run across a block boundary and the buffer is overwritten
  // by the next read.
  TVectorRecord start{}, last{};
  bool haveStart = false, haveLast = false;
  // A start without any later point counts as neither open nor closed, though its record is still
  // counted.
  auto judge = [&] {
    if (!haveStart || !haveLast) return;
    if (TestPointsCoincide(start, last)) {
      ++counts.closed;
    } else {
      ++counts.open;
    }
  };
  // Arcs and curves end where their last point lies: a circle drawn as one
  // arc record is a closed contour, an arc after a line ends it elsewhere.
  TCurveWalker walker;
  ResetCurveWalker(walker);
  TVectorRecord curveEnd{};
  bool curvePoints = false;
  TCurveSink sink;
  // Captures nothing and works through the context pointer. If one record yields several batches
  // of points, the last point of the last batch remains; an empty batch changes nothing.
  sink.takePoints = [](void* context, const TVectorRecord* points, int32_t n, bool) {
    auto* end = static_cast<std::pair<TVectorRecord*, bool*>*>(context);
    if (n <= 0) return;
    *end->first = points[n - 1];
    *end->second = true;
  };
  std::pair<TVectorRecord*, bool*> endContext{&curveEnd, &curvePoints};
  sink.context = &endContext;
  for (;;) {
    const uint16_t got = ReadBlockChecked(f, buffer.data(), kScanBlockRecords);
    for (uint16_t i = 0; i < got; ++i) {
      const TVectorRecord& r = buffer[i];
      // Cleared for each record, so that a curve yielding no points does not reuse the end of an
      // earlier one.
      curvePoints = false;
      if (WalkRecordAsLines(walker, r, sink, false)) {
        if (curvePoints) {
          // The walker's position is moved on in each branch that has a point, so that the next
          // curve record continues from the right place.
          walker.current = curveEnd;
          last = curveEnd;
          haveLast = true;
        }
      } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
        walker.current = r;
        last = r;
        haveLast = true;
      } else if (r.type == kRecContourStart) {
        // Has to come before start is overwritten, as it closes the account of the previous
        // contour.
        judge();
        walker.current = r;
        start = r;
        haveStart = true;
        // Otherwise a start directly followed by another start would be compared with the end of
        // the contour before it.
        haveLast = false;
      } else {
        // Skips the counter below, so records of other types do not appear in the total.
        continue;
      }
      ++counts.records;
    }
    // A short block marks the end. With exactly 10000 records a third read returns 0 and stops the
    // loop.
    if (got < kScanBlockRecords) break;
  }
  // The last contour has no start record after it, so it is judged here.
  judge();
  CloseFileChecked(f);
  return counts;
}

void BuildReliefInfoPairs(std::string (&pairs)[7][2]) {
  TReliefHeader h;
  ReadCurrentReliefHeader(h);
  // Widened before multiplying: 70000 x 40000 cells would overflow 32 bits and could pass for an
  // empty relief.
  const std::string size = int64_t(h.cellsPerRow) * h.rows > 0
                               ? std::to_string(h.cellsPerRow) + "x" + std::to_string(h.rows)
                               : GetMessageLine(kMsgEmpty);
  const TContourCounts counts = CountFileContours(kScratchStoreName);
  std::string comment = ReliefComment(h);
  // Shortens the string in place, so it works on the local copy before the rows are built.
  CutTextToWidth(comment, kCommentWidth);
  const std::string rows[7][2] = {
      {GetMessageLine(kMsgReliefSize), size},
      {GetMessageLine(kMsgOpenContours), std::to_string(counts.open)},
      {GetMessageLine(kMsgClosedContours), std::to_string(counts.closed)},
      {GetMessageLine(kMsgRecords), std::to_string(counts.records)},
      {GetMessageLine(kMsgClipboardContent), counts.records == 0 ? GetMessageLine(kMsgEmpty) : ""},
      {GetMessageLine(kMsgClipboard), ""},
      {comment, GetMessageLine(ReliefZeroFlag != 0 ? kMsgZeroCaption : kMsgTopCaption)},
  };
  for (int i = 0; i < 7; ++i) {
    pairs[i][0] = rows[i][0];
    pairs[i][1] = rows[i][1];
  }
}

void ShowReliefInfoBox() {
  std::string pairs[7][2];
  BuildReliefInfoPairs(pairs);
  ShowInfoPairsBox(pairs);
}

// Variant 7 offers only the language choice, which reports no result, so the menus are always
// redrawn after it. Elsewhere a result of 0 from the options menu skips the redraw.
void RunProgramOptionsCommand() {
  if (VariantNumber == 7) {
    ChooseLanguage();
  } else if (RunProgramOptionsMenu() == 0) {
    return;
  }
  DrawMenuBar(0);
  ShowSideMenu(2);
}
