#include "view/layer_distribution.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kToolParamBlock = 15;
constexpr int kToolTableCount = 200;
constexpr uint32_t kDistributeBlock = 5000;

// The layer a layer record names: x rounded (halves to even), wrapped onto
// the existing layers; a value that is no number names layer 0.
int32_t LayerOfRecord(float x) {
  if (!std::isfinite(x) || std::fabs(x) > 1e9f) return 0;
  return WrapLayerNumber(int32_t(std::nearbyint(double(x))));
}

// The 12 value bytes of a name record as a length-prefixed text; a length
// above 11 is cut to the bytes the record holds.
std::string RecordText(const TVectorRecord& r) {
  uint8_t bytes[12];
  memcpy(bytes, &r.x, 4);
  memcpy(bytes + 4, &r.y, 4);
  memcpy(bytes + 8, &r.z, 4);
  const size_t length = std::min<size_t>(bytes[0], 11);
  return std::string(reinterpret_cast<const char*>(bytes + 1), length);
}

struct TDistribution {
  int32_t target = 0;
  std::vector<TVectorRecord> out;
};

void FlushTarget(TDistribution& d) {
  if (d.out.empty()) return;
  TVectorArray array;
  array.records = d.out.data();
  array.count = int32_t(d.out.size());
  array.capacity = array.count;
  // A layer without its file yet gets one: appending would fail and lose the points.
  const std::string name = BuildLayerFileName(d.target);
  if (plat::FileExists(name)) AppendVectorBufferToFile(name, array);
  else WriteVectorBufferToFile(name, array);
  d.out.clear();
}

}  // namespace

void DistributeToLayerFiles(const std::string& fileName) {
  TToolRecord tools[kToolTableCount] = {};
  static_assert(sizeof tools == 28000);
  GetParamBlock(kToolParamBlock, tools, sizeof tools);

  TFileRec f;
  AssignFileChecked(f, fileName);
  ResetFileChecked(f, kVectorRecordSize, 0);
  // The wrapper has already taken the I/O result and set the error code: an
  // unopened file ends the distribution here, before its reads and close
  // would replace that code with their own.
  if (!plat::IsOpen(f)) return;

  TDistribution d;
  d.target = WrapLayerNumber(CurrentLayer);
  d.out.reserve(kDistributeBlock);
  SetPenColor(MapLayerToColorIndex(d.target));
  bool askName = true;
  bool takeNames = false;
  std::string pendingName;
  std::vector<TVectorRecord> block(kDistributeBlock);
  for (;;) {
    const uint16_t got = ReadBlockChecked(f, block.data(), kDistributeBlock);
    for (uint16_t i = 0; i < got; ++i) {
      const TVectorRecord& r = block[i];
      switch (r.type) {
        case kRecLinePoint:
        case kRecContourStart:
        case kRec3DPoint:
          d.out.push_back(r);
          if (d.out.size() >= kDistributeBlock) FlushTarget(d);
          DrawVectorRecord(r);
          break;
        case kRecLayer: {
          const int32_t layer = LayerOfRecord(r.x);
          if (layer != d.target) {
            FlushTarget(d);
            d.target = layer;
            SetPenColor(MapLayerToColorIndex(d.target));
          }
          break;
        }
        case kRecToolName1:
          if (askName) {
            askName = false;
            uint8_t answer = 0;
            AskYesNoTwoLines(GetMessageText(kMsgTakeToolNames, -39), GetMessageText(44, -39), answer);
            takeNames = answer != 0;
          }
          if (takeNames) pendingName = RecordText(r);
          break;
        case kRecToolName2:
          if (takeNames && !pendingName.empty()) {
            pendingName.pop_back();
            pendingName += RecordText(r);
            if (!pendingName.empty() && pendingName.back() == '\0') pendingName.pop_back();
            if (pendingName.size() > size_t(kToolNameMax)) pendingName.resize(kToolNameMax);
            if (d.target < kToolTableCount) {
              TToolRecord& tool = tools[d.target];
              tool.name[0] = uint8_t(pendingName.size());
              memcpy(tool.name + 1, pendingName.data(), pendingName.size());
            }
            pendingName.clear();
          }
          break;
        default:
          break;
      }
    }
    if (got < kDistributeBlock || CheckIoResult() != 0) break;
  }
  FlushTarget(d);
  CloseFileChecked(f);
  PutParamBlock(kToolParamBlock, tools, sizeof tools);
}
