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

// Fills the shared table ReliefTextureDoor, one entry per texture kind, so that code holding the
// table can reach a texture without naming its functions. An entry pairs the function that
// generates the relief with the one that replays a stored operation; ellipse and scatteredCaps add
// a third for editing. Nothing is generated here, only function addresses are stored, so this must
// run before an entry is used, and running it again writes the same values.
void InstallReliefTextureKinds() {
  ReliefTextureDoor.sand = {GenerateSandTextureRelief, ReplaySandTexture};
  ReliefTextureDoor.ornamentPoint = {GenerateOrnamentAtPointsRelief, ReplayOrnamentAtPoint};
  ReliefTextureDoor.chain = {GenerateChainRelief, ReplayChain};
  ReliefTextureDoor.cord = {GenerateCordRelief, ReplayCord};
  ReliefTextureDoor.crossSection = {GenerateCrossSectionRelief, ReplayCrossSectionOperation};
  ReliefTextureDoor.weaveStrand = {GenerateWeaveStrandRelief, ReplayWeaveStrandOperation};
  ReliefTextureDoor.spiral = {GenerateSpiralRelief, ReplaySpiralOperation};
  // The generate slot is called with a mode, but the ellipse has two separate functions, so the
  // lambda chooses: any nonzero mode starts a new relief, 0 edits. The edit function therefore
  // appears twice, behind mode 0 and as the third member.
  ReliefTextureDoor.ellipse = {[](uint8_t mode) { mode != 0 ? StartEllipseRelief() : EditEllipseRelief(); },
                               ReplayEllipseOperation, EditEllipseRelief};
  ReliefTextureDoor.hammer = {GenerateHammerRelief, ReplayHammerOperation};
  ReliefTextureDoor.masonry = {GenerateMasonryRelief, ReplayMasonry};
  ReliefTextureDoor.grid = {GenerateGridRelief, ReplayGrid};
  ReliefTextureDoor.lineEngraving = {LineEngravingKindEntry, ReplayLineEngraving};
  ReliefTextureDoor.surfaceEffect = {GenerateSurfaceEffectRelief, ReplaySurfaceEffect};
  ReliefTextureDoor.segmentArea = {GenerateSegmentAreaRelief, ReplaySegmentArea};
  ReliefTextureDoor.areaPattern = {GenerateAreaPatternRelief, ReplayAreaPatternOperation};
  ReliefTextureDoor.linePattern = {GenerateLinePatternRelief, ReplayLinePatternOperation};
  // Editing has its own function here and is given directly, with no lambda in between.
  ReliefTextureDoor.scatteredCaps = {GenerateScatteredShapesRelief, ReplayScatteredCapsOperation,
                                     EditScatteredCapsOperation};
}
