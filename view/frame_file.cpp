// The frame file the view draws around the layout area.
#include "view/frame_file.h"

#include "frame/param_file.h"
#include "model/vector_records.h"
#include "view/graphic_window.h"

namespace {
constexpr uint8_t kShowFrame = 64;  // display flag: the frame file is drawn
}  // namespace

std::string GetFrameFileName() {
  if ((DisplayFlags & kShowFrame) != 0 && CountVectorRecordsQuiet(kFrameFileName) > 3) return kFrameFileName;
  return "";
}
