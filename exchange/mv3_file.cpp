// Baublys ".MV3" files: the export around the record conversion, and the
// import.
#include "exchange/mv3_file.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "exchange/import_records.h"
#include "exchange/mv3_records.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "platform/files.h"
#include "ui/file_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Reads and writes MV3 files, whose records have the same size and layout as the program's vector
// records but their own type numbers. Export writes three head records, lets the record conversion
// append the body, then goes back to fill in the extents, which are known only afterwards. Import
// reads blocks, translates each record into none, one or two vector records, draws the results and
// then appends them to the target. The layer counter runs through the whole import, since the
// layer numbers are assigned here and not taken from the file.
constexpr int16_t kMv3ImportFolderBlock = 50;
constexpr int16_t kMv3ExportFolderBlock = 11;
constexpr int16_t kMsgMv3WriteFailed = 8;
constexpr int kMv3DrawMode = 13;
constexpr uint8_t kMv3HeadFlag = 0, kMv3HeadMin = 1, kMv3HeadMax = 2;
constexpr uint8_t kMv3FileMove = 10, kMv3FileLine = 11, kMv3FilePoint3D = 20;
constexpr uint8_t kMv3FileDepths = 3, kMv3FileStation = 4, kMv3FileTip = 5;

// An extent never widened by a point is written as 0.
float Mv3ExtentOrZero(float value, float empty) { return value == empty ? 0.0f : value; }

// A float's bits: all exponent bits set for an infinity or no number.
bool Mv3FloatIsFinite(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits & 0x7F800000u) != 0x7F800000u;
}

}  // namespace

// Translates one file record and returns how many entries of out were filled; out needs room for
// two. The head records have types of their own that match no case, so they give 0. A record with
// any value that is not finite is dropped whole, before the layer counter can move.
int ConvertMv3ImportRecord(const TVectorRecord& in, int32_t& layerCounter, int32_t highestLayer, TVectorRecord out[2]) {
  if (!std::isfinite(in.x) || !std::isfinite(in.y) || !std::isfinite(in.z)) return 0;
  switch (in.type) {
    case kMv3FileMove: out[0] = {kRecContourStart, in.x, in.y, 0}; return 1;
    case kMv3FileLine: out[0] = {kRecLinePoint, in.x, in.y, 0}; return 1;
    case kMv3FilePoint3D: out[0] = {kRec3DPoint, in.x, in.y, in.z}; return 1;
    case kMv3FileDepths:
      // Each depths record opens the next layer, and the counter wraps to 0 past the highest: with
      // highestLayer 2 the layers run 0, 1, 2, 0. The layer record has to come first so that the
      // feed record belongs to it.
      out[0] = {kRecLayer, float(layerCounter), 0, 0};
      ++layerCounter;
      if (layerCounter > highestLayer) layerCounter = 0;
      out[1] = {kRecToolFeed, kMv3ImportXyFeed, in.x, in.y};
      return 2;
    case kMv3FileStation: out[0] = {kRecTool8, 0, 0, in.x}; return 1;
    case kMv3FileTip: out[0] = {kRecTool1, 0, in.x, in.y}; return 1;
    default: return 0;
  }
}

bool WriteMv3File(const std::string& target, const std::string& vectorFile, bool threeD) {
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, target)) return false;
  EraseMouseCursor();
  // The minimum and maximum are placeholders that reserve their space until the body has been
  // converted.
  const TVectorRecord head[3] = {{kMv3HeadFlag, threeD ? 1.0f : 0.0f, 0, 0}, {kMv3HeadMin, 0, 0, 0}, {kMv3HeadMax, 0, 0, 0}};
  bool written = PutWholeFileBytes(save, head, sizeof head);
  if (written) {
    StartProgressBar(CountFileRecords(vectorFile));
    TMv3Conversion state;
    int32_t count = 0;
    const TErrorCode before = ErrorCode;
    // Cleared so that a code found after the conversion can only come from it. On success the
    // earlier code is put back; on failure the new one stays.
    ErrorCode = 0;
    // The conversion writes whole records; the save's own writes count bytes.
    const uint32_t byteRecords = save.file.recSize;
    // The conversion and PutWholeFileBytesAt share one file record but count in different units,
    // so the byte size must be back before the extents are written.
    save.file.recSize = kVectorRecordSize;
    ConvertRecordsForMv3(vectorFile, save.file, state, count);
    save.file.recSize = byteRecords;
    // A short or failed write of the body shows in the error code.
    written = ErrorCode == 0;
    if (ErrorCode == 0) ErrorCode = before;
    const TMv3Extents& e = state.extents;
    const TVectorRecord extents[2] = {
        {kMv3HeadMin, Mv3ExtentOrZero(e.minX, kEmptyExtentsMin), Mv3ExtentOrZero(e.minY, kEmptyExtentsMin),
         Mv3ExtentOrZero(e.minZ, kEmptyExtentsMin)},
        {kMv3HeadMax, Mv3ExtentOrZero(e.maxX, kEmptyExtentsMax), Mv3ExtentOrZero(e.maxY, kEmptyExtentsMax),
         Mv3ExtentOrZero(e.maxZ, kEmptyExtentsMax)}};
    // Starts one record into the file, behind the flag, and overwrites the two placeholders in one
    // piece.
    if (written) written = PutWholeFileBytesAt(save, kVectorRecordSize, extents, sizeof extents);
  }
  const bool saved = FinishWholeFileSave(save, written);
  if (!saved) ShowWholeFileSaveFailure(save);
  return saved;
}

void ExportMv3File(const std::string& vectorFile, int dimensionMode) {
  if (!ExportSourceHoldsRecords(vectorFile, 2)) return;
  const int32_t count = CountFileRecords(vectorFile);
  // Mode 1 forces 3D, mode 2 lets the content of the drawing decide, and any other value gives 2D.
  const bool threeD = dimensionMode == 1 || (dimensionMode == 2 && NeedsMv3ToolForm(vectorFile));
  ShowInputPrompt(GetMessageText(threeD ? kMsgMv3Prompt3D : kMsgMv3Prompt2D, 29));
  const std::string target = ChooseFileInKeptFolder(kMv3ExportFolderBlock, ".MV3", 0, 1);
  if (!target.empty()) {
    const int64_t free = plat::DiskFreeBytesAt(target);
    // An estimate from the source's record count, made in 64 bits so that the product cannot
    // overflow. A negative free count skips the test, and the save itself has to report a full
    // disk.
    if (free >= 0 && free < int64_t(kVectorRecordSize) * count) {
      ShowDiskFullForSave(target);  // the old file stays
    } else {
      WriteMv3File(target, vectorFile, threeD);
    }
  }
  // Runs after a cancelled dialog too, since the prompt has been shown by then.
  DrawPanelBackground();
}

void ReadMv3File(const std::string& source, const std::string& target) {
  TFileRec in;
  if (!OpenExistingFileChecked(in, source, kVectorRecordSize, 0)) {
    ShowMessageNumber(kMsgMv3WriteFailed);
  } else {
    EraseMouseCursor();
    TImportRecords out;
    if (!OpenImportTarget(out, target)) {
      ShowMessageNumber(kMsgMv3WriteFailed);
    } else {
      SetDrawColorAndMode(kMv3DrawMode, GetCurrentLayerColour());
      // One file record makes at most two, so the output buffer is twice the input block and needs
      // no bounds check in the loop.
      std::vector<TVectorRecord> block(kMv3ImportBlockRecords), made(2 * size_t(kMv3ImportBlockRecords));
      int32_t layerCounter = 0;
      const int32_t highest = std::clamp<int32_t>(HighestLayer, 0, kMaxLayerNumber);
      StartProgressBar(GetFileSizeChecked(in));
      // Drawing is turned off in the import target because the loop below draws the records
      // itself, in runs.
      int32_t done = 0;
      // A block at a time: converted, drawn, then kept.
      out.draw = false;
      for (;;) {
        const uint16_t got = ReadBlockChecked(in, block.data(), uint16_t(kMv3ImportBlockRecords));
        done += got;
        AdvanceProgressBar(done);
        size_t count = 0;
        bool layers = false;
        for (uint16_t i = 0; i < got; ++i) {
          const TVectorRecord& r = block[i];
          // Moves and lines, nearly every record, the short way.
          const bool line = r.type == kMv3FileLine;
          // Gives the same result as ConvertMv3ImportRecord for these two types, z set to 0
          // included; a change there belongs here too. The single & tests all three values without
          // branching.
          if ((line || r.type == kMv3FileMove) &&
              (Mv3FloatIsFinite(r.x) & Mv3FloatIsFinite(r.y) & Mv3FloatIsFinite(r.z))) {
            made[count++] = {line ? kRecLinePoint : kRecContourStart, r.x, r.y, 0};
          } else {
            // Remembers that this block may hold layer records, so that a block without any is
            // drawn in one run.
            layers = layers || r.type == kMv3FileDepths;
            count += size_t(ConvertMv3ImportRecord(r, layerCounter, highest, made.data() + count));
          }
        }
        // Drawn in runs between the layer changes, which choose the pen.
        if (!layers) DrawVectorRecordRun(made.data(), count);
        // Splits the block at its layer records. For move, line, layer 3, feed, line it draws the
        // first two, sets the pen for layer 3, draws the layer record, then draws the last two as
        // the next run.
        for (size_t k = 0; layers && k < count;) {
          size_t end = k;
          while (end < count && made[end].type != kRecLayer) ++end;
          DrawVectorRecordRun(made.data() + k, end - k);
          if (end < count) {
            SetPenColor(MapLayerToColorIndex(int32_t(made[end].x)));
            DrawVectorRecord(made[end]);
            ++end;
          }
          k = end;
        }
        // The whole block goes to the target in one call; a failure shows in out.failed and ends
        // the loop.
        AddImportRecords(out, made.data(), count);
        if (got < kMv3ImportBlockRecords || out.failed) break;
      }
      CloseImportTarget(out);
      if (out.failed) ShowMessageNumber(kMsgMv3WriteFailed);
    }
    CloseFileChecked(in);
  }
  // Done on the failure paths as well, since part of the records may already be in the target.
  RecountAllLayerRecords();
  ZoomToAll("", 2);
}

void ImportMv3File(const std::string& target) {
  const std::string source = ChooseFileInKeptFolder(kMv3ImportFolderBlock, ".MV3", 0, 0);
  if (source.empty()) return;
  ReadMv3File(source, target);
}
