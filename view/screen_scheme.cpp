// The screen scheme: band colours.
#include "view/screen_scheme.h"

int16_t BandColor = 12;
