// The position readout on contours and tool paths.
#include "commands/position_readout.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

// Reads out a point on the contour segment nearest to a click. ShowPositionOnPaths first gathers
// either the vector store or the switched-on tool layers into one temporary file, drawing their
// points in grey, and then calls ShowPositionOnContour on it. That function finds the number of
// the nearest segment, reads its two ends from the file, interpolates between them and shows
// markers and coordinates. Without a usable click or segment it leaves without a readout.
constexpr int16_t kPromptMessage = 631;
constexpr const char* kCollectName = "VekAR2.TMP";
// Must stay below 65536, since the block counts in CollectFile are held in uint16_t.
constexpr int kBlockRecords = 5000;
constexpr int kParamBlockTools = 7;
constexpr int kToolLayerSwitches = 54;  // bytes 54..69 of block 7: tool layers 0..15
constexpr int kToolLayers = 16;
constexpr uint8_t kPointGray = 12;

// A coordinate with 3 decimals and no leading blanks.
std::string Coordinate(double v) {
  std::string text = FormatRealText(10, 3, float(v));
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// The records at index and index + 1; false when fewer than two can be read.
bool ReadRecordPair(const std::string& name, int32_t index, TVectorRecord (&pair)[2]) {
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (f.state < plat::kFileInput) return false;
  bool ok = false;
  // index counts from 0, so two records need a size of index + 2; int64_t keeps the sum from
  // overflowing.
  if (GetFileSizeChecked(f) >= int64_t(index) + 2) {
    plat::Seek(f, index);
    ok = CheckIoResult() == 0 && ReadBlockChecked(f, pair, 2) == 2;
  }
  CloseFileChecked(f);
  return ok;
}

bool InsideWorldWindow(const TVectorRecord& r) {
  return r.x >= WorldXMin && r.x <= WorldXMax && r.y >= WorldYMin && r.y <= WorldYMax;
}

// Appends the file to "VekAR2.TMP" block by block, drawing its points that
// lie in the world window as grey pixels.
void CollectFile(const std::string& name, std::vector<TVectorRecord>& buffer) {
  TFileRec out;
  AssignFileChecked(out, kCollectName);
  ResetFileChecked(out, kVectorRecordSize, 2);
  if (out.state < plat::kFileInput) return;
  // Starting at the end keeps the layers gathered before.
  plat::Seek(out, plat::FileSize(out));
  TFileRec in;
  AssignFileChecked(in, name);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (CheckIoResult() == 0 && in.state >= plat::kFileInput) {
    for (;;) {
      const uint16_t got = ReadBlockChecked(in, buffer.data(), kBlockRecords);
      if (got == 0) break;
      for (uint16_t i = 0; i < got; ++i) {
        const TVectorRecord& r = buffer[i];
        if ((r.type != kRecLinePoint && r.type != kRecContourStart && r.type != kRec3DPoint) || !InsideWorldWindow(r))
          continue;
        int16_t sx, sy;
        WorldToScreen(r.x, r.y, sx, sy);
        DrawGrayPixel(sx, sy, kPointGray);
      }
      // A block that is not full is the last one: 12000 records come as 5000, 5000 and 2000.
      // Records that were not drawn are copied as well.
      if (WriteBlockChecked(out, buffer.data(), got) != got || got < kBlockRecords) break;
    }
    CloseFileChecked(in);
  }
  CloseFileChecked(out);
}

}  // namespace

void ShowPositionOnContour(const std::string& fileName) {
  if (CountFileRecords(fileName) <= 0) return;
  TPointRecord p{};
  PromptPoint(GetMessageText(kPromptMessage, -39), p);
  if (p.type == 0) return;  // cancelled
  // The search gets a copy, because the click itself is still needed for the distances below.
  TPointRecord nearest = p;
  int32_t n = 0;
  FindNearestVectorPoint(fileName, nearest, n, kNearestSegment);
  if (n <= 0) return;
  DrawPanelBackground();
  TVectorRecord ab[2];
  // n counts from 1, so the segment's ends are the records at index n - 1 and n.
  if (!ReadRecordPair(fileName, n - 1, ab)) return;
  const TVectorRecord& a = ab[0];
  const TVectorRecord& b = ab[1];
  SetDrawColorAndMode(kCopyMode, 2);
  DrawPointMarker(1, a.x, a.y);
  SetDrawColorAndMode(kCopyMode, 13);
  DrawPointMarker(4, b.x, b.y);
  // Q divides AB in the ratio of the distances of its ends from the click.
  const double d1 = std::hypot(double(a.x) - p.x, double(a.y) - p.y);
  const double d2 = std::hypot(double(b.x) - p.x, double(b.y) - p.y);
  // Distances 3 and 1 give t = 0.75, three quarters of the way from A to B; with both distances 0,
  // Q is A. Q lies on the segment but is in general not its closest point to the click.
  const double t = d1 + d2 > 0.0 ? d1 / (d1 + d2) : 0.0;
  const double qx = a.x + t * (double(b.x) - a.x);
  const double qy = a.y + t * (double(b.y) - a.y);
  const double qz = a.z + t * (double(b.z) - a.z);
  SetDrawColorAndMode(kCopyMode, 12);
  DrawPointMarker(2, float(qx), float(qy));
  std::string text;
  if (a.type == kRecLinePoint && b.type == kRecLinePoint) {
    text = "PosE: X=" + Coordinate(qx) + " Y=" + Coordinate(qy);
  } else {
    text = "Pos3D: X=" + Coordinate(qx) + " Y=" + Coordinate(qy) + " Z=" + Coordinate(qz);
  }
  DrawCellButton(1, 2, text, false, 274, 261);
}

void ShowPositionOnPaths(bool fromStore) {
  EraseMouseCursor();
  // Emptied first, because CollectFile only appends; if nothing gets collected,
  // ShowPositionOnContour ends at its record count.
  CreateEmptyFile(kCollectName);
  std::vector<TVectorRecord> buffer(kBlockRecords);
  if (fromStore) {
    if (TestFileExists(kVectorStoreName)) CollectFile(kVectorStoreName, buffer);
  } else {
    uint8_t block[kToolLayerSwitches + kToolLayers] = {};
    GetParamBlock(kParamBlockTools, block, sizeof block);
    for (int n = 0; n < kToolLayers; ++n) {
      const std::string name = BuildWLayerFileName(n);
      // Tool layer 3, for example, is switched by byte 57.
      if (block[kToolLayerSwitches + n] != 0 && TestFileExists(name)) CollectFile(name, buffer);
    }
  }
  ShowPositionOnContour(kCollectName);
}
