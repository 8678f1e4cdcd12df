/*
 * Measures the area enclosed by the closed contours of the current layer. ShowContourArea flushes
 * the vector store so that the layer file is up to date, collects the closed contours from that
 * file into a RAM file, asks for a line spacing and has the contours scanned at it; the sum that
 * comes back times the spacing is the area. ShowContourDirections then redraws the same RAM file
 * coloured by turn, so it is freed only after that.
 */
#include "commands/contour_area_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/vector_store.h"
#include "platform/draw.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/contour_area.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace {

constexpr double kSmallestSpacing = 0.001;
constexpr int32_t kCopyChunk = 500;
constexpr int kMessageEmptyLayer = 42;
constexpr int kMessageSpacingTitle = 1093;
constexpr int kMessageSpacingCaption = 1094;
constexpr int kMessageNoClosedContour = 1812;
constexpr int kMessageAreaHead = 2427;
constexpr int kMessageNotMeasured = 3214;
constexpr int kClosedColour = 14;
constexpr int kOpenColour = 10;
constexpr int kAreaFillColour = 5;
constexpr int kTurnTrueColour = 10;
constexpr int kTurnFalseColour = 9;

bool IsLinePoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

std::string FormatFixed(double v, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, v);
  return text;
}

// Every record of the RAM file, read in chunks.
std::vector<TVectorRecord> ReadAllRecords(TRamFile& ram) {
  // A short read ends the loop; 1000 records take reads of 500, 500 and 0.
  std::vector<TVectorRecord> all;
  std::vector<TVectorRecord> chunk(kCopyChunk);
  SeekRamFile(ram, 0);
  for (;;) {
    int32_t read = 0;
    ReadRamFile(ram, chunk.data(), kCopyChunk, read);
    if (read <= 0) break;
    all.insert(all.end(), chunk.begin(), chunk.begin() + read);
    if (read < kCopyChunk) break;
  }
  return all;
}

}  // namespace

// Cuts the records into contours at each start record and judges the turn at the leftmost point:
// where the outer left edge runs towards smaller y the contour gets colour 10, otherwise 9. A
// group of fewer than four records is not judged and gets 9.
void ShowContourDirections(TRamFile& ramFile) {
  ClearDrawingArea();
  static const char* const kLegend[5] = {"Leer", "DrehPositiv", "Leer", "DrehNegativ", "Leer"};
  for (int i = 0; i < 5; ++i) DrawResourceBitmap(8 + 16 * i, 24, 16, 16, kRopSrcCopy, kLegend[i]);
  const std::vector<TVectorRecord> all = ReadAllRecords(ramFile);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = start + 1;
    while (end < all.size() && all[end].type != kRecContourStart) ++end;
    const TVectorRecord* c = all.data() + start;
    const size_t count = end - start;
    bool turn = false;
    if (count >= 4) {
      size_t i1 = 0;
      bool found = false;
      for (size_t i = 1; i < count; ++i)
        if (IsLinePoint(c[i].type) && (!found || c[i].x < c[i1].x)) {
          i1 = i;
          found = true;
        }
      const TVectorRecord r1 = c[i1];
      const TVectorRecord r0 = c[i1 - 1];
      // After the last record the contour goes on at c[1], because a closed contour ends where its
      // start record c[0] lies.
      const TVectorRecord r2 = i1 + 1 < count ? c[i1 + 1] : c[1];
      // The height halfway along the edge before the leftmost point, or along the edge after it
      // when the first one is level.
      const double m = r0.y == r1.y ? (double(r1.y) + r2.y) / 2 : (double(r1.y) + r0.y) / 2;
      // Gives the x at which an edge crosses height m; 10000 stands for no crossing, so that such
      // an edge loses the comparison below.
      auto crossAt = [m](const TVectorRecord& a, const TVectorRecord& b) {
        if (a.y == b.y) return 10000.0;
        const double t = (m - a.y) / (double(b.y) - a.y);
        if (!(t > 0 && t < 1)) return 10000.0;
        return double(a.x) + t * (double(b.x) - a.x);
      };
      const double x0 = crossAt(r0, r1), x2 = crossAt(r1, r2);
      // The edge further left decides. For (10,0), (0,10), (10,20) m is 5, x0 is 5 and x2 is
      // 10000, so the first edge counts; its y grows, which gives false.
      turn = x0 >= x2 ? r1.y > r2.y : r0.y > r1.y;
    }
    SetDrawColorAndMode(plat::kRopCopy, turn ? kTurnTrueColour : kTurnFalseColour);
    for (size_t i = 0; i < count; ++i) DrawVectorRecord(c[i]);
    FlushDashedContour();
    start = end;
  }
}

void ShowContourArea() {
  const std::string file = GetCurrentLayerFileName();
  FlushVectorStoreToCurrentLayer();
  if (CountVectorRecordsQuiet(file) <= 0) {
    ShowMessageNumber(kMessageEmptyLayer);
    return;
  }
  if (!AskStripToolAnd3DRecords(file, GetCurrentLayerColour(), 7)) {
    ShowTitledMessage(GetMessageText(kMessageNotMeasured, -39));
    return;
  }
  const double pixel = 1.0 / double(ViewScaleY);
  ClearGraphicWindow();
  TRamFile ram;
  InitRamFile(ram);
  uint8_t failed = 0;
  CollectClosedContours(failed, file, ram, kClosedColour, kOpenColour);
  if (ram.recordCount == 0 && !failed) {
    ShowTitledMessage(GetMessageText(kMessageNoClosedContour, -39) + " 0");
    FreeRamFile(ram);
    return;
  }
  if (failed) {
    FreeRamFile(ram);
    return;
  }
  std::string captions[4] = {GetMessageText(kMessageSpacingCaption, -39), "", "", ""};
  float values[4] = {float(pixel), 0, 0, 0};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageText(kMessageSpacingTitle, -39) + " " + FormatFixed(pixel, 8, 3), 1, captions, values,
                 exitCode);
  if (exitCode == 3) {
    FreeRamFile(ram);
    return;
  }
  // Never finer than 0.001 mm, never coarser than one pixel.
  double spacing = values[0];
  // Written as a negated comparison so that a NaN also falls back to the minimum. With a pixel of
  // 0.05, an entry of 0 becomes 0.001 and one of 0.2 becomes 0.05.
  if (!(spacing >= kSmallestSpacing)) spacing = kSmallestSpacing;
  if (spacing > pixel) spacing = pixel;
  double sum = 0;
  ScanFillRamContours(failed, ram, kAreaFillColour, sum, true, spacing);
  if (!failed) {
    ShowContourDirections(ram);
    // Each scan line stands for a strip one spacing high: a sum of 5000 at spacing 0.1 gives 500
    // mm², shown also as 5.0000 cm² and 0.0005 m².
    const double area = sum * spacing;
    const std::string crlf = "\r\n";
    ShowTitledMessage(GetMessageText(kMessageAreaHead, -39) + crlf + "= " + FormatFixed(area, 0, 4) + " mm\xFD" +
                      crlf + "= " + FormatFixed(area / 100, 0, 4) + " cm\xFD" + crlf + "= " +
                      FormatFixed(area / 1000000, 0, 4) + " m\xFD");
  }
  FreeRamFile(ram);
}
