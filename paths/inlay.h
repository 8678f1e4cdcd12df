// Inlay: the inlay menu of the 2D milling menu (code 709) and the two-tool
// inlay.
//
// An inlay path is not a plain radius compensation: every contour is offset
// by a signed distance c and then by twice the cutter radius b to the
// cutting side, so that the corners a cutter of radius |c| cannot make are
// rounded and inlay and pocket fit; the net distance on the cutting side is
// c + 2b. The cutting side follows raised / sunken alone, the direction of
// travel climb / conventional alone.
//
// The two-tool inlay cuts the contour with the first tool into the first
// layer; with a shoulder width and a second depth the second tool cuts a
// shoulder at the second depth into the second layer and the band between
// the two paths is cleared in the same block. Both commands share the
// settings of parameter block 32 (milling_path_settings.h: allowance at
// byte 2, shoulder, second tool and layer at 47-63) and leave the user's
// contours in the current layer as they came.
//
// Work files: "VekAR1.TMP" (store, the prepared contours during a command),
// "VekArZw.TMP" (the untouched contours), "VekAR15.TMP" (the contours
// oriented by nesting), "VekAR10.TMP" and "VekAR11.TMP"
// (first and second offset; "VekAR11.TMP" holds the last double offset's
// path), "VekAR12.TMP" (the first tool's block), "VekAR4.TMP" (both tools'
// paths for the band clearing), "VekAR9.TMP" (reduced input of an offset).
//
// Codes in ErrorCode: 51 tip radius plus allowance 0.001 or less (reported,
// no paths), the offset engine's codes, 100 and 103 of an offset; every
// command clears the code when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "model/vector_records.h"
#include "paths/compensation_settings.h"
#include "paths/milling_path_settings.h"

constexpr int32_t kErrorNoInlayRadius = 51;
// The popup of the inlay menu: its two entries.
constexpr int16_t kInlayTwoTools = 1;
constexpr int16_t kInlayWithClearing = 2;
// Exit codes of the dialogs.
constexpr uint8_t kInlayCancelled = 3;
constexpr uint8_t kInlayConfirmed = 8;

// Work files shared by both inlay commands.
extern const char* const kInlayFirstOffsetFile;   // "VekAR10.TMP"
extern const char* const kInlaySecondOffsetFile;  // "VekAR11.TMP"
extern const char* const kInlayFirstBlockFile;    // "VekAR12.TMP"
extern const char* const kInlayBandFile;          // "VekAR4.TMP"
extern const char* const kInlayOrientedFile;      // "VekAR15.TMP"

// 709: the popup of the two inlay commands at the mouse, 32 pixels higher.
void RunInlayMenu();
// The two-tool inlay on the selection (see above).
void RunTwoToolInlay();
// The two-tool dialog over block 32 (edited in place, stored when
// confirmed); both tool records filled. Exit code 3 cancelled, 8 confirmed.
void EditTwoToolInlayParameters(TMillingPathSettings& settings, TToolRecord& first, TToolRecord& second,
                                uint8_t& exitCode);

// --- the steps (both commands and their tests) -----------------------------------------------
// The compensation settings of an inlay offset: block 7 with both rounding
// angles set to the inlay's, the side flag 1 for conventional milling.
void ReadInlayCompensation(const TMillingPathSettings& s, TCompensationSettings& comp);
// The double offset of the store ("VekAR1.TMP"): by c (c < 0 toward the
// material, c > 0 to the cutting side, 0 none), then by 2b to the cutting
// side. The path is left in "VekAR11.TMP" (emptied first, so it never holds
// an older path) and appended to target (drawn in colour) unless target is
// empty; |b| <= 0.01 takes the store unchanged. comp is the settings copy
// the offsets ran with, its side flag left on the cutting side. A positive
// code is reported and stays set.
void MakeDoubleOffsetPath(const TMillingPathSettings& s, TCompensationSettings& comp, const std::string& target,
                          int16_t colour, float b, float c);
// One offset of source by distance into target with up to three runs
// (computing distance from the layout area, the settings' rounding angle
// lowered on a retry). ErrorCode 0 on success, 100 nothing to offset, 103,
// or the engine's code.
void OffsetContoursWithRetry(const std::string& source, const std::string& target, TCompensationSettings& settings,
                             float distance, int16_t colour);
// Clears the band between the paths in "VekAR4.TMP" by an offset of
// distance and hatch lines distance apart, ordered into the layer file of
// layer. Nothing for distance 0.01 or less; error 100 is not reported.
void ClearBetweenInlayPaths(const TMillingPathSettings& s, int32_t layer, float distance);

// A path block in a layer or work file: opened at its end for the tool
// when s asks for headers and toolNumber is not negative; the block start
// (-1 none) is kept in start.
struct TInlayBlock {
  int32_t start = -1, start2 = -1;
  TToolPathHeader header{};
};
void WriteInlayPathHeader(const std::string& file, const TMillingPathSettings& s, const TToolRecord& tool,
                          int16_t toolNumber, TInlayBlock& block);
// Closes the block with the extents; the file's record count goes into
// the count table at the current layer.
void PatchInlayPathHeader(const std::string& file, const TMillingPathSettings& s, int16_t toolNumber,
                          const TExtentsPair& extents, TInlayBlock& block);

// The preparation both commands share after their dialog: undo snapshot,
// the untouched contours parked in "VekArZw.TMP", the store emptied and
// refilled with the oriented, reduced contours (reversed by the direction
// rule),
// ErrorCode cleared, the warnings of ball radius and flank angle, and
// error 51 (reported) when the first tool's tip radius plus the allowance
// is 0.001 or less. tolerance is the reduction's; second may be null;
// sortByNesting sorts the store's contours by their nesting first.
void PrepareInlayContours(const TMillingPathSettings& s, const TToolRecord& first, const TToolRecord* second,
                          float tolerance, bool sortByNesting);
// The end both commands share after a confirmed dialog: the untouched
// contours back in the current layer.
void RestoreInlayContours();
