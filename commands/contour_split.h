// Splitting a layer into its closed and its open contours.
#pragma once

// The command: the current layer's closed contours are copied to one asked
// layer and its open ones to another; the current layer is not changed.
void SplitClosedAndOpenContours();
// The same, but the contours move: the current layer is emptied once all of
// them are written.
void SeparateClosedAndOpenPaths();
