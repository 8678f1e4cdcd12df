// Contour-parallel offset rings and corner rounding.
//
// Clearing an area along rings parallel to its boundary needs many offsets of
// the same contours at growing distances. One offset computation at the full
// width W of a set of rings serves the whole set: the result writer takes the
// rings at s, 2s, ... ns out of it, and the innermost ring becomes the source
// of the next set until nothing is left.
//
// Work files: "VekAR9.TMP" (reduced source of each offset), "VekAR8.TMP" and
// "VekAR11.TMP" (alternating ring files), "VekAR2.TMP" (joiner scratch),
// "VekAR10.TMP", "VekAR12.TMP" (corner rounding and boundary scratch).
//
// Codes in ErrorCode: 100 nothing left to offset (the pass runners clear it:
// the normal end), 103 a ring that cannot be built, 106 a ring step, ring
// width or rounding distance below kMinRingStep (a tool with tip radius 0
// gives one), 1 an open contour in RoundCornersByOffsets (message 1641), and
// the offset engine's and joiner's codes.
#pragma once
#include <cstdint>
#include <string>

#include "model/vector_records.h"
#include "paths/compensation_settings.h"

// Least ring step, ring width or rounding distance (mm).
constexpr float kMinRingStep = 0.001f;
// Error code of a refused step or width.
constexpr int32_t kRingStepTooSmall = 106;
// Most rings of one set.
constexpr int kMaxRingsPerSet = 100;
// Byte of the caller's options record that holds the option letter.
constexpr int kRingOptionLetterByte = 8;

// Point-reduction tolerance for ring step s.
float GetRingTolerance(float s);

// The ring at distance b out of the engine's last result (computed at width
// c) into target, which it replaces; b grows while the joiner reports 102,
// at most six tries, the sixth passing lastTry; a 102 then becomes 103.
void AssembleOffsetRing(const std::string& target, uint8_t side, int16_t colour, bool lastTry, float b, float c);

// Up to n rings of step s from source appended to output; ringFile keeps the
// innermost. option 'V' grows the check extents by 0.01, any other letter by
// the offset width. settings keeps the rounding angle lowered by retries.
void OffsetRingSet(const std::string& source, const std::string& output, const std::string& ringFile,
                   TCompensationSettings& settings, char option, int16_t colour, int n, float s);

// As OffsetRingSet with the option letter at byte 8 of the caller's options
// record (at least 9 bytes; null counts as 'E').
void OffsetRingSetWithOptions(const std::string& source, const std::string& output, const std::string& ringFile,
                              const uint8_t* options, TCompensationSettings& settings, int16_t colour, int n,
                              float s);

// Clipped rings: as OffsetRingSet, but each ring reaches on into passages too
// narrow for it, as far as half its distance from the contour: the ring at
// i s is written again with the whole traced chain and its stretches at least
// halfway out (CopyPointsAboveLevel) are appended to output in place of the
// joined ring. Offsets with the inner limit pi / 5, checks against the
// extents grown by 0.01; a retry lowers the angle by 2, makes the set again
// from ring 1 (the failed try's stretches are cut off the output) and the
// third try runs at W = 1.01 s.
void OffsetRingSetClipped(const std::string& source, const std::string& output, const std::string& ringFile,
                          TCompensationSettings& settings, int16_t colour, int n, float s);

// Ring sets of n rings at step s from "VekAR11.TMP" into output until nothing
// is left; error 100 cleared, any other stays.
void RunOffsetRingPasses(const std::string& output, int n, int16_t colour, TCompensationSettings& settings, float s);
// The same with clipped sets.
void RunOffsetRingPassesClipped(const std::string& output, int n, int16_t colour, TCompensationSettings& settings,
                                float s);
// One set only (angle clamped to 10..30, "VekAR8.TMP" emptied, 100 cleared).
void RunOffsetRingPassOnce(const std::string& output, int n, int16_t colour, TCompensationSettings& settings,
                           float s);
// The first ring at d out of the caller's last offset (width w1) into
// "VekAR11.TMP", then one set of n rings at step s from it (option letter
// from the options record); 100 cleared.
void RunFirstRingAndSet(const std::string& output, const uint8_t* options, TCompensationSettings& settings,
                        int16_t colour, int n, float s, float d, float w1);

// Clearing inside: level marker 2d, the first ring at d out of the caller's
// last offset (width w1), flag 0 adds the boundary (frame file or the
// rectangle of extents), then the passes of round(W / s) rings (1..100).
void ClearInsideByOffsetRings(const std::string& target, const std::string& frameName, int flag, int16_t colour,
                              const TExtentsPair& extents, TCompensationSettings settings, float W, float s,
                              float d, float w1);

// As ClearInsideByOffsetRings with clipped passes of one ring at step 2 s
// (W is not used).
void ClearInsideByOffsetRingsClipped(const std::string& target, const std::string& frameName, int flag,
                                     int16_t colour, const TExtentsPair& extents, TCompensationSettings settings,
                                     float W, float s, float d, float w1);

// Engraving inside the store ("VekAR1.TMP"): nothing for c < 0.01; level
// marker 2c, the first ring at c (offset at the second rounding angle, copied
// to "VekAR3.TMP") and then passes of 4 rings at step b into output. The
// progress display is silent meanwhile.
void EngraveRingsInside(const std::string& output, TCompensationSettings settings, int16_t colour, float b, float c);
// As EngraveRingsInside from source with clipped passes of one ring at step
// b (only for b > 0.01); for c <= 0.01 source itself is the first ring.
void EngraveRingsInsideClipped(const std::string& source, const std::string& output,
                               TCompensationSettings settings, int16_t colour, float b, float c);

// Rounds the corners of every closed contour of file by offsets x, -2x, x
// with the given rounding angle; appends the result to the current layer.
void RoundCornersByOffsets(const std::string& file, float angle, float x);

// Rounds the corners of the store ("VekAR1.TMP") by offsets x and -2x and
// appends the result to the current layer.
void RoundStoreCorners(float x);

// Appends to target the stretches of each path of source whose per-point
// value (z) is at least 0.49, cut at interpolated crossings; written points
// get z 0.
void CopyPointsAboveLevel(const std::string& source, const std::string& target, int16_t colour);

// Appends a type-128 record (x 0, y 0, z level) to file.
void AppendLevelMarker(const std::string& file, float level);

// Rings around source S into target T (the milling path command): n :=
// round(B / c) clamped 1..100 rings of step c; S is copied to T first
// (reversed when the side flag is 0) and appended to "VekAR8.TMP" at the end.
void OffsetRingsAroundFile(const std::string& source, const std::string& target, TCompensationSettings settings,
                           int16_t colour, float B, float c);
