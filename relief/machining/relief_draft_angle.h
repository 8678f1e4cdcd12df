// The draft angle of a raised relief (command 1779), for moulds and stamps:
// the walls drafted by the tool-shape compensation of the relief mirrored in
// Z with a cone of the angle, the base deepened, and a flat border as wide
// as the draft over the depth, and a sloped skirt round the raised part's
// foot.
//
// Settings: parameter block 48 (21 bytes, shared with the correction
// filter): angle (float, 0..45 degrees), depth (float, 0..1000 mm), walls,
// compensation mode (2 or 3), base contour, border (16-bit words at 8..15).
#pragma once

#include <cstdint>
#include <string>

#include "model/relief_header.h"

constexpr int16_t kDraftAngleBlock = 48;
constexpr uint16_t kDraftAngleBlockSize = 21;

#pragma pack(push, 1)
struct TDraftAngleValues {
  float angle;        // degrees
  float depth;        // mm
  int16_t walls;      // 0/1
  int16_t mode;       // 2 or 3
  int16_t baseContour;
  int16_t border;
  uint8_t filterBytes[5];  // the correction filter's
};
#pragma pack(pop)
static_assert(sizeof(TDraftAngleValues) == kDraftAngleBlockSize);

// Five rows at 1/6 .. 5/6 of the height: a row scores 0 when its first or
// last cell reaches a tenth of the height range above the lowest, 1 when
// nothing inside rises above its ends (or it has 2 columns or fewer), else
// 2. True for a total of 6 or more; false too for an unreadable relief.
bool CheckReliefStandsOnBase(const std::string& name);

// source into target: every height below the lowest plus one Z unit lowered
// by depth; heights are compared with the Z origin on both sides. The new Z
// unit suits the new range, the Z origin sits at its middle; cells without
// height stay without. New cells saturate at -32766 .. 32767. False, with
// nothing written, for a missing, float or short relief or one without a
// usable Z unit.
bool DeepenReliefBase(const std::string& source, const std::string& target, float depth);

// The walls of the current relief: mirrored in Z, compensated with a cone
// of the angle (tip 0, shank radius 5; mode 2 the full window, 3 the
// separable one), mirrored back, so that no cell rises. False, the relief of
// this step put back, when the compensation failed (its message shown).
bool DraftReliefWalls(float angle, int16_t mode);

// The raised part's foot on the current relief: its outline one Z unit
// above the lowest cell sliced into the vector store and optimised; with
// border a flat border as wide as the draft over the depth; then a chamfer
// of the depth falling outward at the angle stamped along the outline on
// the lowest height and kept where it rises above the relief. The outline
// stays in the store. False, after the border, when there was no outline
// to stamp along.
bool MakeDraftBaseContour(float angle, float depth, bool border);

void ApplyReliefDemouldingSlope();  // 1779
