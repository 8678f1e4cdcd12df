// The texture kinds handed to the kind table.
#include "relief/textures/area_pattern.h"

#include "relief/operations/operation_dispatch.h"
#include "relief/textures/chain_texture.h"
#include "relief/textures/cord_texture.h"
#include "relief/textures/cross_section_relief.h"
#include "relief/textures/ellipse_relief.h"
#include "relief/textures/hammer_texture.h"
#include "relief/textures/line_engraving.h"
#include "relief/textures/line_pattern.h"
#include "relief/textures/masonry_grid_texture.h"
#include "relief/textures/ornament_points.h"
#include "relief/textures/sand_texture.h"
#include "relief/textures/scattered_caps.h"
#include "relief/textures/segment_area.h"
#include "relief/textures/spiral_relief.h"
#include "relief/textures/surface_effect.h"
#include "relief/textures/symbol_shapes.h"
#include "relief/textures/texture_kinds.h"
#include "relief/textures/weave_strand_relief.h"

void InstallReliefTextureKinds() {
  // The solid cap of the pattern elements is the ellipse relief's cap; it
  // selects its own rows, so the caller's row is selected anew after it.
  EllipsoidCapStampHook = [](bool draw, TReliefGrid& g, int& rowIndex, float zOffset, float r2, float r1, float z,
                             float y, float x) {
    StampEllipsoidCap(draw, g, zOffset, r2, r1, z, y, x);
    rowIndex = -1;
  };
  SandTextureKindHook = {GenerateSandTextureRelief, ReplaySandTexture};
  OrnamentPointKindHook = {GenerateOrnamentAtPointsRelief, ReplayOrnamentAtPoint};
  ChainKindHook = {GenerateChainRelief, ReplayChain};
  CordKindHook = {GenerateCordRelief, ReplayCord};
  CrossSectionKindHook = {GenerateCrossSectionRelief, ReplayCrossSectionOperation};
  WeaveStrandKindHook = {GenerateWeaveStrandRelief, ReplayWeaveStrandOperation};
  SpiralKindHook = {GenerateSpiralRelief, ReplaySpiralOperation};
  EllipseKindHook = {[](uint8_t mode) { mode != 0 ? StartEllipseRelief() : EditEllipseRelief(); },
                     ReplayEllipseOperation, EditEllipseRelief};
  HammerKindHook = {GenerateHammerRelief, ReplayHammerOperation};
  MasonryKindHook = {GenerateMasonryRelief, ReplayMasonry};
  GridKindHook = {GenerateGridRelief, ReplayGrid};
  LineEngravingKindHook = {LineEngravingKindEntry, ReplayLineEngraving};
  SurfaceEffectKindHook = {GenerateSurfaceEffectRelief, ReplaySurfaceEffect};
  SegmentAreaKindHook = {GenerateSegmentAreaRelief, ReplaySegmentArea};
  AreaPatternKindHook = {GenerateAreaPatternRelief, ReplayAreaPatternOperation};
  LinePatternKindHook = {GenerateLinePatternRelief, ReplayLinePatternOperation};
  ScatteredCapsKindHook = {GenerateScatteredShapesRelief, ReplayScatteredCapsOperation, EditScatteredCapsOperation};
}
