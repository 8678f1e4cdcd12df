// Text lines turned into glyph outlines: into a slot, into the layer files,
// onto the screen.
#include "text/text_conversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_files.h"
#include "model/text_job.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "text/text_placement.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

constexpr const char* kJobFile = "HS01.TMP";
constexpr const char* kJobSaveTemp = "HS01.$$$";
constexpr int kEscPollLines = 7;       // Esc is polled after every 7th line
constexpr int kCellCountLines = 100;   // longer drawing passes show their progress
constexpr int kCellColumn = 1, kCellRow = 2;
constexpr double kSmallestReadablePixels = 6.0;
constexpr int16_t kPlacementPenMode = 13, kPlacementColour = 3;

// Reads the next line of an open job file; the last line may be cut to its
// parameters, whose placement then counts as zero. False when no whole
// parameter record is left.
bool ReadNextTextLine(TFileRec& f, TTextLine& line) {
  std::memset(&line, 0, sizeof line);
  const uint16_t got = ReadBlockChecked(f, &line, sizeof line);
  if (got < kTextParamsBytes) return false;
  if (got < sizeof line) std::memset(&line.placement, 0, sizeof line.placement);
  return true;
}

// Opens "HS01.TMP" for reading and reads its head; false (file closed) when
// there is no job file or no whole head.
bool OpenJobForReading(TFileRec& f, TTextJobHead& head) {
  if (!TestPlainFileExists(kJobFile)) return false;
  AssignFileChecked(f, kJobFile);
  ResetFileChecked(f, 1, 0);
  if (f.state < plat::kFileInput) return false;
  if (ReadBlockChecked(f, &head, sizeof head) != sizeof head) {
    CloseFileChecked(f);
    return false;
  }
  return true;
}

int16_t LineCountOf(const TTextJobHead& head) {
  return static_cast<int16_t>(std::clamp<int>(head.lineCount, 0, kMaxTextLines));
}

bool IsDrawableLayer(const TTextParams& params) { return params.layer <= kMaxLayerNumber; }

// The layer files a conversion run appends to, kept open from a layer's
// first line to the end of the run (at most kOpenLayerSlots at a time, the
// longest unused closed first, half the disk slots so that a mirrored line
// finds its scratch and spill slots), so that a line costs no open and close.
constexpr int kOpenLayerSlots = 4;

struct TOpenLayer {
  int32_t layer = -1;
  int slot = 0;
  uint64_t lastUse = 0;
};

struct TLayerSlots {
  TOpenLayer open[kOpenLayerSlots];
  uint64_t uses = 0;
};

void CloseLayerSlot(TOpenLayer& o) {
  if (o.slot != 0) {
    LayerRecordCounts[o.layer] = DataFileSlotSize(o.slot);
    CloseDataFileSlot(o.slot);
  }
  o = TOpenLayer{};
}

void CloseLayerSlots(TLayerSlots& slots) {
  for (TOpenLayer& o : slots.open) CloseLayerSlot(o);
}

// The slot of layer's file, positioned at its end; 0 when the file cannot
// be opened.
int LayerSlot(TLayerSlots& slots, int32_t layer) {
  ++slots.uses;
  TOpenLayer* victim = nullptr;  // a free entry, else the longest unused
  for (TOpenLayer& o : slots.open) {
    if (o.slot != 0 && o.layer == layer) {
      o.lastUse = slots.uses;
      return o.slot;
    }
    if (victim == nullptr || (victim->slot != 0 && (o.slot == 0 || o.lastUse < victim->lastUse))) victim = &o;
  }
  CloseLayerSlot(*victim);
  const std::string name = BuildLayerFileName(layer);
  int slot = 0;
  for (int attempt = 0; attempt < 2 && slot == 0; ++attempt) {
    // With every slot taken, the run's other layer files give theirs back.
    if (attempt == 1) CloseLayerSlots(slots);
    slot = OpenVectorSlotAtEnd(name);
  }
  if (slot == 0) return 0;
  victim->layer = layer;
  victim->slot = slot;
  victim->lastUse = slots.uses;
  return slot;
}

// Converts one line into its layer file (appended); a layer file that cannot
// be opened leaves the line drawn only and the layer's count as it was.
void ConvertLineIntoLayer(const TTextJobHead& head, TTextParams& params, TLayerSlots& slots) {
  const int32_t layer = WrapLayerNumber(params.layer);
  const int slot = LayerSlot(slots, layer);
  if (params.widthFactor < 0.0f) {
    // A mirrored line needs slots of its own: the other layer files close.
    for (TOpenLayer& o : slots.open)
      if (o.slot != slot) CloseLayerSlot(o);
  }
  TTextPlacement placement;
  ClearTextPlacement(placement);
  ComputeTextPlacement(head, params, placement, kPlacementPenMode, kPlacementColour, false);
  SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(params.layer));
  ConvertTextLineToVectors(head, params, placement, static_cast<uint16_t>(slot));
}

// The job rewritten with the given lines only, in one piece: the old job
// stays whole when the new one cannot be written.
bool RewriteJobWithLines(TTextJobHead head, const std::vector<TTextLine>& lines) {
  head.lineCount = static_cast<int16_t>(lines.size());
  TWholeFileSave save;
  bool ok = BeginWholeFileSave(save, kJobFile, kJobSaveTemp) && PutWholeFileBytes(save, &head, sizeof head);
  for (size_t i = 0; ok && i < lines.size(); ++i) ok = PutWholeFileBytes(save, &lines[i], sizeof lines[i]);
  ok = ok && FinishWholeFileSave(save, true);
  if (!ok) ShowWholeFileSaveFailure(save);
  return ok;
}

std::string ThreeDigits(int n) { return PadStringLeft(std::to_string(n), 3); }

void ShowLineCell(int line, int count) {
  DrawCellButton(kCellColumn, kCellRow, ThreeDigits(line) + "/" + ThreeDigits(count), false, 274, 261);
}

}  // namespace

void ConvertTextLineToVectors(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                              uint16_t slot) {
  const TTextParams entry = params;
  if (params.kind == 'T') {
    // Placed by its own measured width with the width factor the field left.
    params.kind = 'V';
    ComputeTextPlacement(head, params, placement, kPlacementPenMode, kPlacementColour, false);
  }
  if (params.widthFactor >= 0.0f || slot == 0) {
    LayOutTextLineGlyphs(head, params, placement, slot);
  } else {
    // Mirrored glyphs run the other way round: laid out into a scratch file,
    // then every contour is written to the slot back to front.
    int mirrored = 0;
    OpenDataFileSlot(ScratchFileName(kMirroredLineFile), 2, mirrored, 2);
    if (mirrored != 0) {
      LayOutTextLineGlyphs(head, params, placement, mirrored);
      SeekDataFileSlot(mirrored, 0);
      TContourReversal reversal;
      VisitSlotVectorRecords(mirrored, [&](const TVectorRecord& r) { AddReversedContourRecord(reversal, r, slot); });
      FinishContourReversal(reversal, slot);
      CloseDataFileSlot(mirrored);
    }
  }
  params = entry;
}

int32_t ConvertAllTextLinesToLayers(bool reset) {
  TTextJobHead head;
  ReadOrCreateTextJobHead(head);
  const int16_t count = LineCountOf(head);
  // Lines counted beyond the job's limit are none of its lines: said below.
  const int32_t countAboveLimit = head.lineCount > kMaxTextLines ? head.lineCount : 0;
  std::vector<TTextLine> kept;
  bool allRead = true;
  TFileRec f;
  TLayerSlots slots;
  if (count > 0 && OpenJobForReading(f, head)) {
    // Lines in alternating fonts switch between fonts held in memory.
    BeginFontKeeping();
    BeginGlyphReplay();
    TTextLine line;
    int16_t l = 1;
    for (; l <= count; ++l) {
      if (!ReadNextTextLine(f, line)) {
        allRead = false;
        break;
      }
      // A line that cannot be converted stays in the job as it is.
      if (IsTextLineInvalid(line.params) || !IsDrawableLayer(line.params)) {
        kept.push_back(line);
      } else {
        ConvertLineIntoLayer(head, line.params, slots);
      }
      if (l % kEscPollLines == 0 && ModelUiDoor.checkEscape() != 0) {
        ++l;
        break;
      }
    }
    // Lines an abort left unconverted stay too.
    for (; l <= count && allRead; ++l) {
      if (!ReadNextTextLine(f, line)) break;
      kept.push_back(line);
    }
    CloseFileChecked(f);
    CloseLayerSlots(slots);
    EndGlyphReplay();
    EndFontKeeping();
  }
  const int32_t keptCount = static_cast<int32_t>(kept.size());
  if (reset) {
    if (kept.empty()) {
      ResetTextJobFile();
    } else if (keptCount < count) {
      RewriteJobWithLines(head, kept);
      ReloadTextJobHead();
      if (CurrentTextLineNumber > keptCount) CurrentTextLineNumber = static_cast<int16_t>(keptCount);
    }
  }
  std::string told;
  if (countAboveLimit > 0) told = TextJobLimitText(countAboveLimit, kMsgTextLinesConverted, count - keptCount);
  if (keptCount > 0)
    told += (told.empty() ? "" : "\r\n") + GetMessageText(kTextLinesKeptMessage, -39) + " " + std::to_string(keptCount);
  if (!told.empty()) ShowTitledMessage(told);
  return keptCount;
}

namespace {

// Where the glyph hooks send their strokes while a line is traced.
void (*TraceVisit)(void*, bool, float, float) = nullptr;
void* TraceContext = nullptr;

}  // namespace

bool TraceTextLineGlyphs(const TTextJobHead& head, TTextParams& params,
                         void (*visit)(void* context, bool move, float x, float y), void* context) {
  if (visit == nullptr || IsTextLineInvalid(params)) return false;
  const TTextParams entry = params;
  void (*savedMove)(float, float) = GlyphMoveToHook;
  void (*savedLine)(float, float) = GlyphLineToHook;
  void (*savedMarker)(int, float, float) = GlyphMarkerHook;
  TraceVisit = visit;
  TraceContext = context;
  GlyphMoveToHook = [](float x, float y) { TraceVisit(TraceContext, true, x, y); };
  GlyphLineToHook = [](float x, float y) { TraceVisit(TraceContext, false, x, y); };
  GlyphMarkerHook = nullptr;
  TTextPlacement placement;
  ClearTextPlacement(placement);
  ComputeTextPlacement(head, params, placement, kPlacementPenMode, kPlacementColour, false);
  ConvertTextLineToVectors(head, params, placement, 0);
  GlyphMoveToHook = savedMove;
  GlyphLineToHook = savedLine;
  GlyphMarkerHook = savedMarker;
  TraceVisit = nullptr;
  TraceContext = nullptr;
  params = entry;
  return true;
}

void DrawAllTextLines() {
  TTextJobHead head;
  TFileRec f;
  if (!OpenJobForReading(f, head)) return;
  const int16_t count = LineCountOf(head);
  const bool showCell = count > kCellCountLines;
  if (showCell) {
    DrawPanelBackground();
    ShowLineCell(0, count);
  }
  BeginFontKeeping();
  BeginGlyphReplay();
  TTextLine line;
  for (int16_t l = 1; l <= count; ++l) {
    if (!ReadNextTextLine(f, line)) break;
    TTextParams& params = line.params;
    if (!IsTextLineInvalid(params) && IsDrawableLayer(params) && LayerVisible[params.layer] != 0) {
      TTextPlacement placement;
      ClearTextPlacement(placement);
      ComputeTextPlacement(head, params, placement, kPlacementPenMode, kPlacementColour, true);
      const bool readable = double(params.height) * ViewScaleX >= kSmallestReadablePixels;
      if (TextFrameFlag == 0 || (readable && !IsTextPlacementOutsideView(placement))) {
        if (showCell) ShowLineCell(l, count);
        SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(params.layer));
        ConvertTextLineToVectors(head, params, placement, 0);
      }
    }
    if (l % kEscPollLines == 0 && ModelUiDoor.checkEscape() != 0) break;
  }
  EndGlyphReplay();
  EndFontKeeping();
  CloseFileChecked(f);
}
