// The text job file "HS01.TMP": its head, its lines and their boxes.
#include "model/text_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/model_hooks.h"
#include "model/text_placement_bounds.h"
#include "model/vector_records.h"

uint8_t TextJobHead[kTextJobHeadSize];
int16_t TextLineCount = 0;

void LoadTextJobHead() {
  memset(TextJobHead, 0, sizeof TextJobHead);
  TextLineCount = 0;
  if (!TestPlainFileExists("HS01.TMP")) return;
  TFileRec f;
  AssignFileChecked(f, "HS01.TMP");
  ResetFileChecked(f, 1, 0);
  if (f.state == plat::kFileClosed || f.state == plat::kFileUnassigned) return;
  if (GetFileSizeChecked(f) >= kTextJobHeadSize) {
    ReadBlockChecked(f, TextJobHead, kTextJobHeadSize);
    memcpy(&TextLineCount, TextJobHead + 35, 2);
    if (TextLineCount < 0) TextLineCount = 0;
  }
  CloseFileChecked(f);
}

void ResetTextJobFile() {
  CreateEmptyFile("HS01.TMP");
  TextLineCount = 0;
}

void ResetTextLinesKeepHead() {
  LoadTextJobHead();
  int16_t none = 0;
  memcpy(TextJobHead + 35, &none, 2);
  TFileRec f;
  AssignFileChecked(f, "HS01.TMP");
  RewriteFileChecked(f, 1);
  WriteBlockChecked(f, TextJobHead, kTextJobHeadSize);
  CloseFileChecked(f);
  TextLineCount = 0;
}

void LoadTextLineDefaults() {
  TTextParams params;
  GetParamBlock(38, &params, sizeof params);
  if (params.text[0] > 100 || params.fontName[0] > 12) ResetTextParamBlock();
}

void ClearFileNote() {
  memset(TextJobHead + 175, 0, kTextJobHeadSize - 175);
  TFileRec f;
  AssignFileChecked(f, "HS01.TMP");
  if (TestPlainFileExists("HS01.TMP")) {
    ResetFileChecked(f, 1, 2);
  } else {
    RewriteFileChecked(f, 1);
  }
  if (f.state == plat::kFileClosed || f.state == plat::kFileUnassigned) return;
  WriteBlockChecked(f, TextJobHead, kTextJobHeadSize);
  CloseFileChecked(f);
}

// --- text lines ---------------------------------------------------------------------

bool IsTextLineNonEmpty(uint8_t* textParams) {
  if (textParams[57] > 100) textParams[57] = 100;
  return textParams[57] > 0;
}

bool IsTextLineEmptyOrInvalid(const uint8_t* textParams) {
  TTextParams p;
  memcpy(&p, textParams, sizeof p);
  if (p.text[0] == 0 || p.text[0] > 100) return true;
  auto bad = [](float v, float limit) { return !(std::fabs(v) <= limit); };
  if (bad(p.x, 10000) || bad(p.y, 10000) || bad(p.angle, 360)) return true;
  if (!(p.height >= 0.01f && p.height <= 10000)) return true;
  return p.kind != 'B' && p.kind != 'T' && p.kind != 'V';
}

void ValidateTextNumberField(uint8_t* head) {
  int32_t n;
  memcpy(&n, head + 93, 4);
  if (n == 0 || n > 100000 || n < -100000) {
    n = 1;
    memcpy(head + 93, &n, 4);
  }
}

void ClearTextPlacement(uint8_t* placement) { memset(placement, 0, kTextPlacementSize); }

uint16_t TextLineLayer(const uint8_t* line) {
  uint16_t layer;
  memcpy(&layer, line + 158, 2);
  return layer;
}

void VisitTextLines(const std::function<bool(uint8_t* line)>& visit) {
  LoadTextJobHead();
  if (TextLineCount <= 0) return;
  TFileRec f;
  AssignFileChecked(f, "HS01.TMP");
  ResetFileChecked(f, 1, 0);
  if (f.state < plat::kFileInput) return;
  uint8_t line[kTextLineSize > kTextJobHeadSize ? kTextLineSize : kTextJobHeadSize];
  if (ReadBlockChecked(f, line, kTextJobHeadSize) != kTextJobHeadSize) TextLineCount = 0;
  for (int32_t n = 0; n < TextLineCount; ++n) {
    if (ReadBlockChecked(f, line, kTextLineSize) != kTextLineSize || !visit(line)) break;
  }
  CloseFileChecked(f);
}

// --- text objects of the drawing ------------------------------------------------------

namespace {

constexpr int kEscPollLines = 7;  // Esc is polled after every 7th line

// A corner that a float extent can hold.
bool FitsExtent(double v) { return std::isfinite(v) && std::fabs(v) < 1e30; }

}  // namespace

bool AnyTextObjects() {
  LoadTextJobHead();
  return TextLineCount > 0;
}

void GetTextObjectsExtent(int layer, TExtentsPair& extent) {
  ResetPointExtents(extent);
  TTextPlacementBounds box{extent.minCorner.x, extent.minCorner.y, extent.maxCorner.x, extent.maxCorner.y};
  bool boxUsed = false;
  int32_t visited = 0;
  VisitTextLines([&](uint8_t* line) {
    // A line the check would reject (a position that is no number) is left
    // out rather than placed somewhere else.
    if (IsTextLineNonEmpty(line) && !IsTextLineEmptyOrInvalid(line) && (layer < 0 || TextLineLayer(line) == layer)) {
      TTextJobHead head;
      memcpy(&head, TextJobHead, sizeof head);
      TTextParams params;
      memcpy(&params, line, sizeof params);
      TTextPlacement placement{};
      TTextPlacementBounds lineBox;
      // A line on a circle counts by its band, arcs included.
      if (PlaceTextLineHook(head, params, placement) && GetTextPlacementBounds(placement, lineBox)) {
        box.minX = std::min(box.minX, lineBox.minX);
        box.minY = std::min(box.minY, lineBox.minY);
        box.maxX = std::max(box.maxX, lineBox.maxX);
        box.maxY = std::max(box.maxY, lineBox.maxY);
        boxUsed = true;
      }
    }
    ++visited;
    return visited % kEscPollLines != 0 || CheckEscapeHook() == 0;
  });
  if (boxUsed) {
    extent.minCorner.x = float(box.minX);
    extent.minCorner.y = float(box.minY);
    extent.maxCorner.x = float(box.maxX);
    extent.maxCorner.y = float(box.maxY);
  }
}

void TransformTextObjects(int layer, double px, double py, double vx, double vy, int kind) {
  if (!TestPlainFileExists(kTextJobFileName)) return;
  TFileRec f;
  AssignFileChecked(f, kTextJobFileName);
  ResetFileChecked(f, 1, 2);
  if (f.state < plat::kFileInput) return;
  if (GetFileSizeChecked(f) < kTextJobHeadSize) {
    CloseFileChecked(f);
    return;
  }
  uint8_t head[kTextJobHeadSize];
  int16_t count = 0;
  if (ReadBlockChecked(f, head, kTextJobHeadSize) == kTextJobHeadSize) memcpy(&count, head + 35, 2);
  uint8_t line[kTextLineSize];
  for (int32_t b = 1; b <= count; ++b) {
    const int64_t at = kTextJobHeadSize + int64_t(kTextLineSize) * (b - 1);
    plat::Seek(f, at);
    if (CheckIoResult() != 0) break;
    // A job shorter than its head says ends with the last whole line.
    if (ReadBlockChecked(f, line, kTextLineSize) != kTextLineSize) break;
    if (IsTextLineNonEmpty(line) && (layer < 0 || TextLineLayer(line) == layer)) {
      TTextParams p;
      memcpy(&p, line, sizeof p);
      double x = p.x, y = p.y, h = p.height;
      if (kind == kTextShift) {
        x += vx;
        y += vy;
      } else if (kind == kTextScale) {
        x = px + vx * (x - px);
        y = py + vy * (y - py);
        h *= vx;
      }
      // A value that a float cannot hold leaves the line where it was.
      if (FitsExtent(x) && FitsExtent(y) && FitsExtent(h)) {
        p.x = float(x);
        p.y = float(y);
        p.height = float(h);
        memcpy(line, &p, sizeof p);
        // The placement is computed again from the parameters when the
        // line is next drawn; a cleared placement says so.
        if (kind == kTextShift || kind == kTextScale) ClearTextPlacement(line + kTextParamsSize);
      }
    }
    plat::Seek(f, at);
    if (CheckIoResult() != 0 || WriteBlockChecked(f, line, kTextLineSize) != kTextLineSize) break;
    if (b % kEscPollLines == 0 && CheckEscapeHook() != 0) break;
  }
  CloseFileChecked(f);
}

// --- per-layer statistics -------------------------------------------------------------

void CountTextPerLayer(TTextLayerStats& stats) {
  stats = TTextLayerStats{};
  VisitTextLines([&](uint8_t* line) {
    if (!IsTextLineNonEmpty(line)) return true;
    const uint16_t layer = TextLineLayer(line);
    if (layer >= kTextStatLayers) return true;
    TTextLayerEntry& e = stats.layers[layer];
    ++e.lines;
    for (int i = 1; i <= line[57]; ++i) e.characters += line[57 + i] > 32;
    return true;
  });
}
