// The insert-layer operation ("EINF\x9AG", kind -974): the relief of another
// layer's operation list, combined into the current relief like a generated
// one. Its contour is only a frame rectangle around the drawing; its work is
// a nested recompute of the other layer's list into a fresh relief of the
// same geometry, kept as the operation's relief copy.
//
// Property line (numbers as operation_params.h writes them):
//   EINF\x9AG layer mode
// Without a line: layer ReliefLayer - 1 (1 when the relief layer is 0),
// mode 4; a layer of magnitude 32767 or more reads as 0, a mode outside
// 0..255 as 0.
//
// The nested computation parks the current relief as "RelLay<d>.TMR" (d the
// relief layer), makes layer a's list the operation list, recomputes it into
// a relief of every cell 0, keeps that as "RO<n>.TMR" with its rows in the
// order of relief copies, and puts layer d and its relief back whatever the
// recompute did. An Esc in it keeps no copy and combines nothing (a partial
// relief would be trusted by every later recompute). InsertLayerBusy refuses
// an insert-layer operation inside the inserted list (the message, and the
// outer computation goes on). A new operation's frame rectangle waits in a
// file of its own while the nested recompute fills the vector store.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"
#include "model/property_store.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kInsertLayerKeyword = "EINF\x9AG";
constexpr TPropertyKind kKindInsertLayer = -974;
// Where the frame rectangle of a new operation waits.
constexpr const char* kInsertLayerFrameFile = "VekARLay.TMP";
constexpr int16_t kMsgInsertLayerNoCopy = 8800;    // the computation left no copy
constexpr int16_t kMsgInsertLayerNested1 = 8801;   // nested insertion, two lines
constexpr int16_t kMsgInsertLayerNested2 = 8802;
constexpr int16_t kMsgInsertLayerIsRelief1 = 2275;  // the chosen layer is the relief layer
constexpr int16_t kMsgInsertLayerIsRelief2 = 2276;
constexpr int16_t kMsgInsertLayerEmpty1 = 2277;     // the chosen layer holds no operations
constexpr int16_t kMsgInsertLayerEmpty2 = 2278;

struct TInsertLayerParams {
  int16_t layerNumber = 1;
  uint8_t mode = 4;
};

extern bool InsertLayerBusy;  // set while an insert-layer computation runs

// --- the record ------------------------------------------------------------------------------
void ReadInsertLayerParams(int32_t n, TInsertLayerParams& params);
bool WriteInsertLayerParams(const std::string& vectorFile, const TInsertLayerParams& params);

// --- entry and replay ------------------------------------------------------------------------
// The generator entry: mode 0 edits the operation in the vector store
// (whatever its contours), any other value makes a new one (command 1804).
void GenerateInsertLayerRelief(uint8_t mode);
void ReplayInsertLayerOperation(int32_t n);

// --- the computation -------------------------------------------------------------------------
// Layer a's list computed into the copy of operation c and combined by mode
// (nothing when a is the relief layer or c is 0).
void ComputeInsertLayerRelief(int16_t a, uint8_t mode, bool redraw, int32_t c);
// True when "RO<n>.TMR" exists and its header has the current relief's
// kind, cell format, rows, columns, steps, Z unit and origins.
bool IsOperationReliefCopyCurrent(int32_t n);
// True when the vector file holds an operation of a relief kind.
bool LayerHoldsReliefOperations(const std::string& fileName);
// The relief file source as target with its rows in reverse order; false
// (target deleted) when source is no whole relief file or cannot be copied.
bool CopyReliefReversed(const std::string& source, const std::string& target);

// --- the dialog ------------------------------------------------------------------------------
// The two tests of a chosen layer, each with its message: not the relief
// layer, and a list that holds relief operations.
bool ValidateInsertLayerNumber(int16_t layer);
// The layer list from layer on; a valid choice becomes layer.
void ChooseInsertLayerNumber(int16_t& layer);
// A closed rectangle over the extents into the vector store.
void CreateReliefFrameObject(const TExtentsPair& extents);
// The name of the tool record whose number is the layer (clamped to the layers).
std::string GetLayerToolName(int16_t layer);
extern const TGeneratorKind InsertLayerKind;
// The popup as the dialog shows it for these values.
void BuildInsertLayerPopup(TGeneratorRun& run, const TInsertLayerParams& params, TPopupList& list);
// Rows: 1 the layer, 2 its tool's name, the mode rows 3-11 (4, 5, 0, 2, 1,
// 8, 6, 7, 20), active 12, OK 13.
constexpr int kInsertLayerNumberRow = 1;
constexpr int kInsertLayerToolRow = 2;
