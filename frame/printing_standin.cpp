// TEMPORARY STAND-IN: see printing_standin.h.
#include "frame/printing_standin.h"

#include "frame/not_yet_available.h"

void PrintVectorDrawing() { ShowNotYetAvailable(); }
