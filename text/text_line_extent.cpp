// The extent of a text line's glyphs.
#include "text/text_line_extent.h"

#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/window_draw.h"
#include "text/text_conversion.h"
#include "view/extents.h"

bool GetTextLineGlyphExtent(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                            TExtentsPair& extent) {
  ClearPointExtents(extent);
  int slot = 0;
  OpenDataFileSlot(kTextExtentWorkFile, 2, slot, 2);
  if (slot == 0) return false;
  SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(params.layer));
  ConvertTextLineToVectors(head, params, placement, static_cast<uint16_t>(slot));
  CloseDataFileSlot(slot);
  // The file has no extent head: every record counts.
  GetVectorFileExtentOwnBuffer(kTextExtentWorkFile, true, extent);
  return true;
}
