// TEMPORARY STAND-IN for the centring of the marked text lines on an object
// and their conversion into layer vectors (commands 1355 and 1367 of the
// text object mode), to be replaced when they are built: each says it is
// not yet available and changes nothing.
// Callers: text/text_object_mode.
#include "frame/not_yet_available.h"
#include "text/text_objects.h"

void CentreMarkedTextLinesOnObject() { ShowNotYetAvailable(1355); }

void ConvertMarkedTextLinesToLayers() { ShowNotYetAvailable(1367); }
