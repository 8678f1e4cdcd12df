// The screen scheme: band colours and curve preview points.
#include "view/screen_scheme.h"

int16_t BandColor = 12;
uint8_t CurvePointCount = 40;
