// The layers in use, the colours of the layers and of the paper.
#include "frame/layer_colours.h"

#include "frame/text_contrast.h"
#include "frame/window_draw.h"


uint8_t HighestLayer = 0;
uint8_t CurrentLayer = 0;

int16_t PaperColor = 261;

int16_t MapLayerToColorIndex(int32_t n) {
  static const int16_t kLowLayerColours[11] = {8, 6, 2, 3, 1, 5, 14, 10, 11, 9, 13};
  const int32_t r = n % 27;
  if (r < 0) return 6;
  if (r == 0) return PaperColor == 274 ? 7 : 8;
  if (r <= 10) return kLowLayerColours[r];
  return int16_t(r + 5);
}

// Black (274) on the light layer colours, white (15) on the others; where
// the palette makes that pair too alike, black (274) or white (261),
// whichever stands out more from the layer's colour.
int16_t ContrastTextColor(int32_t n) {
  const int16_t ground = MapLayerToColorIndex(n);
  int16_t ink = 15;
  switch (ground) {
    case 7: case 9: case 10: case 11: case 13: case 14: ink = 274; break;
    default: break;
  }
  // The table assumes the standard palette; a palette that makes the pair
  // unreadable gets black or white, whichever reads better.
  const plat::TColorRef groundRgb = GetColorRef(ground);
  if (ColourContrast(GetColorRef(ink), groundRgb) >= kLeastTextContrast) return ink;
  return ColourContrast(GetColorRef(274), groundRgb) >= ColourContrast(GetColorRef(261), groundRgb) ? 274 : 261;
}
