// Per-object milling: the marked objects of the vector store turned into a
// finished path block in one step. A cut-out along the outside or the
// inside of one closed contour, a pocket, milling along the line, and the
// drilling operations (drilling_operations.h). Each asks tool and target
// layer in the machining property dialog, compensates the contour, cuts it
// in depth passes with ramps, holding tabs (cut-outs) and an optional
// finishing pass, and appends the path block (kind 70) to the target
// layer's file. The drawn objects stay in the current layer.
//
// Work files: "VekAR1.TMP" (the store, then the compensated contour),
// "VekAR10.TMP" (offset result, rough contour), "VekAR2.TMP" (the path
// before it goes into the layer file), "VekAR4.TMP" (one contour).
#pragma once

#include <cstdint>
#include <string>

#include <functional>

#include "frame/defaults.h"
#include "paths/machining_values.h"
#include "paths/property_dialog.h"

constexpr float kObjectPathBlockKind = 70.0f;
constexpr int16_t kMsgNoStation = 508;
constexpr int16_t kMsgNoStationSecond = 5733;
constexpr int16_t kMsgDepthRaisedFirst = 5731;
constexpr int16_t kMsgDepthRaisedSecond = 978;

// What the store holds: the contour bits (1 closed, 2 point object, 4
// open), the single-object kind (1 one contour of at least 4 records, 2 one
// point object, 0 several objects) and the single-object flag.
struct TObjectSelection {
  int bits = 0;
  int single = 0;
  bool singleFlag = false;
};
TObjectSelection ClassifyObjectSelection();

// The values every operation takes from its tool.
struct TObjectOperation {
  int16_t tool = 0;
  int16_t layer = 0;
  TToolRecord record{};
  float depth = 0;
  float perPass = 0;
  float r = 0;  // tip radius
  float allowance = 0;
};
// Steps shared by every operation: the dialog (no value fields, or the
// given ones), block 35 written back, the tool checks, the undo snapshot,
// "VekAR2.TMP" emptied and the store appended to the current layer. False
// when cancelled or refused.
// With fields: the dialog edits them, apply puts them into the block before
// it is written back, and check (after the tool checks) may still refuse.
bool PrepareObjectOperation(int16_t title, const char* picture, TObjectOperation& op);
bool PrepareObjectOperation(int16_t title, const char* picture, TObjectOperation& op,
                            TPropertyField (&fields)[kPropertyFieldsMax], uint8_t count,
                            const std::function<void(TMachiningValues&)>& apply,
                            const std::function<bool(TObjectOperation&)>& check);
// The tool checks alone: the depth raised to 0.001 (with a note) and a tool
// without change station refused (false).
bool CheckOperationTool(TObjectOperation& op);

// 4 to 32765 records, a start first and a line point last within 0.001 of
// it; otherwise message 1289 and false.
bool IsSingleClosedContour(const std::string& file);
// Offsets the single closed contour of file by x (negative: to the left)
// into "VekAR10.TMP", emptied first. False, with nothing in "VekAR10.TMP",
// when the file is no single closed contour or the offset failed (message
// 5730 and the code, which stays set).
bool OffsetStoreContour(const std::string& file, float x);
bool IsStoreCounterClockwise(const std::string& file);

struct TObjectPathBlock {
  int32_t start = -1;
  int32_t start2 = -1;
  TToolPathHeader header{};
};
void OpenObjectPathBlock(int16_t layer, int16_t tool, TObjectPathBlock& block);
void CloseObjectPathBlock(int16_t layer, TObjectPathBlock& block);
// Appends "VekAR2.TMP" as one path block to the layer's file.
void WriteOperationPathBlock(const TObjectOperation& op);
// Copies the contour at position into target (created anew): its first
// record and the line and 3D points after it up to the next start (11, 13,
// 27). position then points at that start, or is -1 at the end.
void CopyNextContour(const std::string& source, const std::string& target, int32_t& position, int32_t& count);

void RunOutsideCutOut();
void RunInsideCutOut();
void RunPocketMilling();
void RunLineMachining();
// The values dialog of parameter block 35.
void EditMachiningValues();
// The object milling menu of the work guide.
void RunObjectMachiningMenu();
