// The frame file the view draws around the layout area.
#pragma once

#include <string>

// "RAHMEN.TMP" when the frame is shown (display flag 64) and the file holds
// more than 3 records, else the empty name.
std::string GetFrameFileName();
