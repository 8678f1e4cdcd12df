// The contour editor of a stored relief operation: the drawing's point
// commands on the operation's contours in the vector store.
#pragma once

// Edits the contours of the vector store "VekAR1.TMP" with the drawing's
// point commands (move, delete and insert a point, a new start point, delete
// a segment), chosen from a popup at the dialog column and offered again
// after each, until Esc or the right button. The commands work on a private
// copy of the store, its starts unmarked; afterwards the copy is the store, every contour start
// carrying the first start's z (the operation's number), so that no piece a
// command cut off becomes an object of its own. A store left empty by the
// commands stays empty: the caller keeps the operation as it was.
void EditContoursInteractively();
