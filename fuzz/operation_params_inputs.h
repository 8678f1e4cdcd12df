// One input of the parameter-line readers of the relief operations, shared
// by the libFuzzer target and the corpus replay test: the bytes follow the
// keyword of each of the ten texture and insertion kinds, the contour relief
// and the insert-layer operation as the property line
// of object 1 in "EIGENSCH.TMP". Each kind's reader takes the line in, the
// record is written back as object 1's line and read and written once more.
// What must hold: a mode the kind checks stays in its range; the second line
// written equals the first (a line the program wrote reads back to itself);
// a record that is not written is refused for a line longer than 255
// characters; nothing reads past the line (the sanitizers see to that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "relief/operations/contour_relief.h"
#include "relief/operations/insert_layer_relief.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/texture_operation_params.h"

namespace fuzzinput {

struct TOperationParamsRun {
  bool reached = false;  // some reader took values of the input
  bool sound = true;
};

// One pass of a kind: its record read from object 1, checked, written back.
// False when the written line was refused.
using TOperationParamsPass = bool (*)(TOperationParamsRun& run);

template <typename TRecord, void (*kRead)(int32_t, TRecord&), bool (*kWrite)(const std::string&, const TRecord&)>
bool PassOperationRecord(TOperationParamsRun&) {
  TRecord p;
  kRead(1, p);
  return kWrite(kVectorStoreName, p);
}

inline bool PassReliefInsert(TOperationParamsRun& run) {
  TReliefInsertParams p;
  ReadReliefInsertParams(1, p);
  if (p.mode > 254) run.sound = false;
  return WriteReliefInsertParams(kVectorStoreName, p);
}

inline bool PassInsertLayer(TOperationParamsRun& run) {
  TInsertLayerParams p;
  ReadInsertLayerParams(1, p);
  if (p.layerNumber <= -32767 || p.layerNumber >= 32767) run.sound = false;
  return WriteInsertLayerParams(kVectorStoreName, p);
}

struct TOperationParamsKind {
  TPropertyKind kind;
  TOperationParamsPass pass;
};

inline const TOperationParamsKind kOperationParamsKinds[] = {
    {kKindReliefInsert, PassReliefInsert},
    {kKindGrid, PassOperationRecord<TGridParams, ReadGridParams, WriteGridParams>},
    {kKindLineEngraving,
     PassOperationRecord<TLineEngravingParams, ReadLineEngravingParams, WriteLineEngravingParams>},
    {kKindMasonry, PassOperationRecord<TMasonryParams, ReadMasonryParams, WriteMasonryParams>},
    {kKindSand, PassOperationRecord<TSandParams, ReadSandParams, WriteSandParams>},
    {kKindOrnamentPoint,
     PassOperationRecord<TOrnamentPointParams, ReadOrnamentPointParams, WriteOrnamentPointParams>},
    {kKindSegmentArea, PassOperationRecord<TSegmentAreaParams, ReadSegmentAreaParams, WriteSegmentAreaParams>},
    {kKindSurfaceEffect,
     PassOperationRecord<TSurfaceEffectParams, ReadSurfaceEffectParams, WriteSurfaceEffectParams>},
    {kKindCord, PassOperationRecord<TCordParams, ReadCordParams, WriteCordParams>},
    {kKindChain, PassOperationRecord<TChainParams, ReadChainParams, WriteChainParams>},
    {kKindContourRelief,
     PassOperationRecord<TContourReliefParams, ReadContourReliefParams, WriteContourReliefParams>},
    {kKindInsertLayer, PassInsertLayer},
};

// Object 1's chain in the vector store, so that the writers keep number 1.
inline void PutObjectOneChain() {
  const TVectorRecord chain[] = {{kRecContourStart, 0, 0, -1001}, {kRecLinePoint, 5, 0, 0}, {kRecLinePoint, 0, 0, 0}};
  WriteVectorRecords(kVectorStoreName, chain, 3, false);
}

inline std::string ObjectOneLine() {
  TPropertyLines lines;
  ReadObjectPropertyLine(1, lines);
  return lines.line;
}

// A refused write must have had a line too long to keep.
inline void CheckRefusal(bool written, TOperationParamsRun& run) {
  if (!written && ErrorCode != kErrorParamLineTooLong) run.sound = false;
  ErrorCode = 0;
}

inline TOperationParamsRun ReadOperationParamLines(const uint8_t* data, size_t size) {
  TOperationParamsRun run;
  const std::string values = TextOf(data, size);
  for (const TOperationParamsKind& k : kOperationParamsKinds) {
    const std::string keyword = PropertyKindKeyword(k.kind);
    const std::string store = "#000001\r\n" + keyword + values + "\r\n#000002\r\nBOHRUN 1\r\n";
    WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
    std::string taken;
    if (ReadOperationParams(1, keyword.c_str(), taken)) run.reached = true;
    PutObjectOneChain();
    ErrorCode = 0;
    const bool first = k.pass(run);
    CheckRefusal(first, run);
    if (!first) continue;
    const std::string once = ObjectOneLine();
    PutObjectOneChain();
    const bool second = k.pass(run);
    CheckRefusal(second, run);
    if (!second || ObjectOneLine() != once) run.sound = false;
  }
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
