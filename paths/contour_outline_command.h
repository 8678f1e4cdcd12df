// The outline command of the 2D milling menu (code 56): the marked contours
// become the outline of a band of a chosen width round them.
#pragma once

#include <string>

// The band of width w round the paths of source (w / 2 to each side) into
// target; a failed split leaves the target as it was.
void OutlineContourFile(const std::string& source, const std::string& target, float w);
// Asks the width (parameter block 0, float at byte 106; the offset method
// 'J' at byte 105 and 100 at byte 110 are stored with it); false on Esc.
bool AskOutlineWidth(float& w);
// The store's outline at width w appended to the current layer; the store
// is emptied (undo snapshot of the store first). False when no outline came
// out: then nothing changed.
bool OutlineContours(float w);
// Needs more than one record in the store; ends in the marking mode.
void RunContourOutlineCommand();
