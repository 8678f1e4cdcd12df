// One input of the automatic layer machining and the property section
// merge, shared by the libFuzzer target and the corpus replay test.
// Byte 0 chooses the tool: bit 0 a change station, bit 1 a finishing
// allowance of 10 %, bit 2 the radius at the plunge depth (V cutter), bit 3
// no depth per pass. Then a 16-bit little-endian length and that many bytes
// as "Layer0.TMP", another as the property store "EIGENSCH.TMP"; the rest is
// a drawing's property section, merged into the store.
// What must hold: the output holds whole records; no 3D point lies deeper
// than the tool's plunge depth or above the surface; no record of the
// output is a NaN or infinite position (a countersink's cone may go
// below the tool's depth, as deep as its own values ask); the layer file stays as it was; the
// merge maps every object to a number from 1 to 31999, at most 5000 of them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "layer_output_inputs.h"
#include "model/property_exchange.h"
#include "model/property_store.h"
#include "model/vector_records.h"
#include "paths/layer_machining.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "fuzz_verdict.h"

namespace fuzzinput {

struct TLayerMachiningRun {
  size_t outputRecords = 0;
  int32_t merged = 0;
  bool sound = true;
  const char* fault = "";
};

inline TLayerMachiningRun MachineLayerInput(const uint8_t* data, size_t size) {
  TLayerMachiningRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  size_t at = 1;
  auto take = [&](const std::string& name) { TakeInputFile(data, size, at, name); };
  take("Layer0.TMP");
  take(kPropertyStoreName);
  const std::string layer = ReadScratchFile("Layer0.TMP");
  const bool countersink = ReadScratchFile(kPropertyStoreName).find("SENKUN") != std::string::npos;

  TToolRecord tool;
  SetToolRecordDefaults(tool, 2);
  tool.changeStation = (choice & 1) != 0 ? 1 : 0;
  tool.tipRadius = (choice & 4) != 0 ? 0.0f : 1.5f;
  tool.angle = (choice & 4) != 0 ? 30.0f : 0.0f;
  tool.shankRadius = 3.0f;
  tool.plungeDepth = 2.0f;
  tool.extra[1] = (choice & 8) != 0 ? 0.0f : 1.0f;
  tool.extra[2] = 0.5f;
  tool.extra[3] = (choice & 2) != 0 ? 10.0f : 0.0f;
  std::vector<TToolRecord> tools(kToolCount, tool);

  const uint8_t savedHighest = HighestLayer;
  HighestLayer = 3;
  plat::DeleteFileByName("OUT.TMP");
  CreateEmptyFile("OUT.TMP");
  int slot = 0;
  OpenDataFileSlot("OUT.TMP", 1, slot, 2);
  if (slot != 0) {
    TExtentsPair extents{};
    ErrorCode = 0;
    MachineDrawingLayer(0, slot, extents, (choice & 4) != 0 ? 4 : 0, tools.data());
    CloseDataFileSlot(slot);
  }
  ErrorCode = 0;
  const std::string out = ReadScratchFile("OUT.TMP");
  run.outputRecords = out.size() / sizeof(TVectorRecord);
  if (out.size() % sizeof(TVectorRecord) != 0) BreakRun(run, "output holds a part record");
  for (size_t i = 0; i + sizeof(TVectorRecord) <= out.size(); i += sizeof(TVectorRecord)) {
    TVectorRecord r;
    std::memcpy(&r, out.data() + i, sizeof r);
    // Holes and cut-outs stay within the tool's depth; a countersink's cone
    // goes as deep as its own values ask, never above the surface.
    const float deepest = countersink ? 1000.0f : tool.plungeDepth + 0.0001f;
    if (r.type == kRec3DPoint && !(r.z >= -0.0001f && r.z <= deepest))
      BreakRun(run, "a 3D point above the surface or below the depth");
    if (r.type == kRec3DPoint && (!std::isfinite(r.x) || !std::isfinite(r.y)))
      BreakRun(run, "a 3D point that is no position");
  }
  if (ReadScratchFile("Layer0.TMP") != layer) BreakRun(run, "the layer file changed");

  // The rest: a drawing's property section merged into the store.
  const std::string section = at < size ? std::string(reinterpret_cast<const char*>(data + at), size - at) : "";
  WriteInput("FUZZ.SLD", reinterpret_cast<const uint8_t*>(section.data()), section.size());
  AllocObjectNumberTable();
  TFileRec f;
  AssignFileChecked(f, "FUZZ.SLD");
  ResetFileChecked(f, 1, 0);
  if (IsOpen(f)) {
    ReadPropertySection(f, 0, int32_t(section.size()), true);
    CloseFileChecked(f);
  }
  ErrorCode = 0;
  if (ObjectNumberTable != nullptr) {
    run.merged = ObjectNumberTable->count;
    if (run.merged < 0 || run.merged > kObjectNumberTableMax) BreakRun(run, "table count");
    for (int32_t i = 0; i < std::min(run.merged, kObjectNumberTableMax); ++i) {
      const int32_t a = ObjectNumberTable->numbers[i];
      if (a < 1 || a > kHighestObjectNumber) {
        BreakRun(run, "an object number out of range");
        continue;
      }
      const int32_t b = ObjectNumberTable->replacementOf[a];
      if (b < 1 || b > kHighestObjectNumber) BreakRun(run, "a replacement number out of range");
    }
  }
  FreeObjectNumberTable();
  HighestLayer = savedHighest;
  return run;
}

}  // namespace fuzzinput
