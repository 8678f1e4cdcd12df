// The texture kinds handed to the kind table.
#include "relief/textures/texture_kinds.h"

#include "relief/operations/operation_dispatch.h"
#include "relief/textures/area_pattern.h"
#include "relief/textures/line_pattern.h"
#include "relief/textures/chain_texture.h"
#include "relief/textures/cord_texture.h"
#include "relief/textures/cross_section_relief.h"
#include "relief/textures/sand_texture.h"
#include "relief/textures/spiral_relief.h"
#include "relief/textures/weave_strand_relief.h"

void InstallReliefTextureKinds() {
  SandTextureKindHook = {GenerateSandTextureRelief, ReplaySandTexture};
  ChainKindHook = {GenerateChainRelief, ReplayChain};
  CordKindHook = {GenerateCordRelief, ReplayCord};
  CrossSectionKindHook = {GenerateCrossSectionRelief, ReplayCrossSectionOperation};
  WeaveStrandKindHook = {GenerateWeaveStrandRelief, ReplayWeaveStrandOperation};
  SpiralKindHook = {GenerateSpiralRelief, ReplaySpiralOperation};
  AreaPatternKindHook = {GenerateAreaPatternRelief, ReplayAreaPatternOperation};
  LinePatternKindHook = {GenerateLinePatternRelief, ReplayLinePatternOperation};
}
