// One input of the trace of what the tools cut, shared by the libFuzzer
// target and the corpus replay test. Byte 0 chooses: bits 0-2 the trace
// settings (bit 2, 3 and 4 of byte 101 of block 0: radius at depth, offset
// engine, fill), bit 3 the store "VekAR1.TMP" (the first piece) instead of
// the layers, bit 4 a V cutter (tip 0, 30 degrees) for layer 0, bit 5 no
// change station for layer 1's tool. Then three pieces, each a 16-bit
// little-endian length and that many bytes: "Layer0.TMP", "Layer1.TMP" and
// the property store "EIGENSCH.TMP"; the rest is the text job "HS01.TMP"
// (the shipped "G1500010.HZE" beside it).
// What must hold: the trace reads and draws only: the layer files, the
// property store, the text job and the parameter image stay byte for byte;
// no Esc is given, so the trace never ends as aborted (error code 1).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "fuzz_inputs.h"
#include "layer_output_inputs.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "platform/draw.h"
#include "platform/files.h"
#include "scratch_file.h"
#include "platform/window.h"
#include "text/font_file.h"
#include "text/tool_width_trace.h"
#include "text_lines_inputs.h"
#include "view/view_transform.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

struct TMillingTraceRun {
  int32_t errorCode = 0;
  int64_t inked = 0;  // pixels of the drawing area the trace drew
  bool sound = true;
  const char* fault = "";
};

inline TMillingTraceRun TraceMillingInput(const uint8_t* data, size_t size) {
  TMillingTraceRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  size_t at = 1;
  auto take = [&](const std::string& name) { TakeInputFile(data, size, at, name); };
  const bool store = (choice & 8) != 0;
  take(store ? kVectorStoreName : BuildLayerFileName(0));
  if (store) plat::DeleteFileByName(BuildLayerFileName(0));
  take(BuildLayerFileName(1));
  take(kPropertyStoreName);
  plat::DeleteFileByName("HS01.TMP");
  if (at < size) WriteInput("HS01.TMP", data + at, size - at);
  CopyShippedFont();
  FreeLoadedFont();
  InitFontCache();

  // The tools of layers 0 and 1 and the settings.
  std::vector<TToolRecord> tools(200);
  for (TToolRecord& t : tools) {
    SetToolRecordDefaults(t, 2);
    t.tipRadius = 1.0f;
    t.shankRadius = 3.0f;
    t.plungeDepth = 2.0f;
    t.changeStation = 1;
    t.extra[1] = 1.0f;
    t.extra[3] = 10.0f;
  }
  if ((choice & 16) != 0) {
    tools[0].tipRadius = 0;
    tools[0].angle = 30;
  }
  if ((choice & 32) != 0) tools[1].changeStation = 0;
  PutParamBlock(15, tools.data(), uint16_t(tools.size() * sizeof(TToolRecord)));
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  block0[101] = uint8_t((choice & 7) << 2);
  PutParamBlock(0, block0, sizeof block0);

  // The view: the lower left at the origin, 4 pixels per mm.
  GetClientMaxXY(MaxX, MaxY);
  DrawingArea = TLayoutRect{1, 0, 51, int16_t(std::max(MaxX - 169, 100)), int16_t(std::max<int>(MaxY, 100))};
  WorldXMin = -20;
  WorldYMin = -20;
  ViewScaleX = ViewScaleY = 4;
  WorldXMax = WorldXMin + float(DrawingArea.x2 - DrawingArea.x1) / 4;
  WorldYMax = WorldYMin + float(DrawingArea.y2 - DrawingArea.y1) / 4;
  LayoutArea = TExtentsPair{{kRecMinCorner, 0, 0}, {kRecMaxCorner, 100, 100}};
  const uint8_t savedHighest = HighestLayer;
  const uint8_t savedCurrent = CurrentLayer;
  HighestLayer = 1;
  CurrentLayer = 0;
  for (int n = 0; n <= kMaxLayerNumber; ++n) {
    LayerVisible[n] = 1;
    LayerRecordCounts[n] = n <= 1 ? CountVectorRecordsQuiet(BuildLayerFileName(n)) : 0;
  }
  StoreHoldsData = store ? 1 : 0;
  const auto savedEsc = ModelUiDoor.checkEscape;
  ModelUiDoor.checkEscape = [] { return uint8_t(0); };

  const std::vector<std::string> names = {BuildLayerFileName(0), BuildLayerFileName(1), kVectorStoreName,
                                          kPropertyStoreName, "HS01.TMP"};
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(ReadScratchFile(name));
  const std::vector<uint8_t> image(reinterpret_cast<const uint8_t*>(ParamImage),
                                   reinterpret_cast<const uint8_t*>(ParamImage) + sizeof(TParameterImage));
  const TLayoutRect area = DrawingArea;
  FillColorRect(area.x1, area.y1, area.x2, area.y2, plat::Rgb(255, 255, 255));
  ErrorCode = 0;
  ShowMillingTrace();
  const plat::TFrameBuffer& frame = plat::WindowFrameBuffer();
  for (int y = std::max(0, int(area.y1)); y <= area.y2 && y < frame.height; ++y)
    for (int x = std::max(0, int(area.x1)); x <= area.x2 && x < frame.width; ++x)
      run.inked += (frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] & 0xFFFFFF) != 0xFFFFFF;
  run.errorCode = ErrorCode;
  if (ErrorCode == 1) BreakRun(run, "the trace ended as aborted without an Esc");
  for (size_t i = 0; i < names.size(); ++i)
    if (ReadScratchFile(names[i]) != before[i]) BreakRun(run, "the trace changed a file of the drawing");
  if (std::memcmp(image.data(), ParamImage, image.size()) != 0) BreakRun(run, "the trace changed the settings");

  ErrorCode = 0;
  ModelUiDoor.checkEscape = savedEsc;
  StoreHoldsData = 0;
  HighestLayer = savedHighest;
  CurrentLayer = savedCurrent;
  for (int n = 0; n <= kMaxLayerNumber; ++n) LayerRecordCounts[n] = 0;
  FreeLoadedFont();
  return run;
}

}  // namespace fuzzinput
