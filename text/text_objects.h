// The text objects of the drawing: the text lines of "HS01.TMP" handled as
// objects rather than as rows of a form. The text object mode (entered from
// the text editor) marks lines by click or box, moves them freely or along
// one axis, lines them up, mirrors, deletes and puts them on a layer, and
// changes their parameters in one step (text/text_object_changes.h). Besides
// it: the question whether the text objects take part in a whole-drawing
// transform.
//
// The object table holds one entry per line of the job (entry n - 1 for
// line n, at most 4000); the marked list holds the marked lines in the
// order they were marked, which the parameter changes and the re-stacking
// follow. Both live from entering the mode to leaving it. Every change is
// written straight into the job file at the line's offset: its 160
// parameter bytes and the entry's first 59 bytes as its placement, so that
// bytes 57 and 58 of a stored placement hold the marked and present flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/text_records.h"

// Asks whether the text lines take part in a whole-drawing transform:
// "convert them into vectors of their layers first", "transform them with
// the drawing" (F1) or cancel (F2). True when they take part.
bool AskIncludeTexts();

// --- the object table ------------------------------------------------------------------------
// One text line as an object: its placement as ComputeTextPlacement leaves
// it (objectFlags[0] marked, objectFlags[1] present) and its reference point.
// Not packed: the placement starts on the entry's 4-byte boundary, so its
// floats are aligned when the drawing reads them.
struct TTextObject {
  TTextPlacement placement;
  float refX;  // the line's position; 0, 0 for an absent line
  float refY;
};
static_assert(alignof(TTextObject) == 4 && offsetof(TTextObject, placement) == 0);
constexpr int kTextObjectMarkedFlag = 0;   // index into placement.objectFlags
constexpr int kTextObjectPresentFlag = 1;

struct TTextObjectTable {
  std::vector<TTextObject> entries;  // entry n - 1 belongs to line n; at most kMaxTextLines
  bool noLines = true;               // no job file, a cut head, or no line
  int32_t countAboveLimit = 0;       // the head's count when above kMaxTextLines, else 0
};
// Marked lines (1-based) in marking order; a line is listed exactly when its
// marked flag is 1.
struct TTextObjectMarks {
  int16_t lines[kMaxTextLines] = {};
  int16_t count = 0;
};

extern TTextObjectTable TextObjects;
extern TTextObjectMarks TextObjectMarks;

inline bool IsTextObjectMarked(const TTextObject& e) { return e.placement.objectFlags[kTextObjectMarkedFlag] == 1; }
inline bool IsTextObjectPresent(const TTextObject& e) { return e.placement.objectFlags[kTextObjectPresentFlag] == 1; }
// Lines in the table (0 .. 4000).
int16_t TextObjectCount();

// Reads "HS01.TMP" into the table and empties the marked list: the head into
// TextJobHead; a head count above 4000 loads the first 4000 lines, a file
// shorter than its count the lines it holds whole (a last record cut behind
// its parameters gets an empty placement). Each line's parameters are
// repaired as every reader repairs them; a line with text is placed afresh
// (with draw set its outline and marker are drawn) and becomes present.
// With draw set, a count above the limit is said in a box: the count, the
// limit and the lines kept (the reloads within the mode say nothing again).
void LoadTextObjectTable(bool draw);
// Line n's repaired parameters from the job file (the defaults when the
// file does not hold it).
void ReadTextObjectParams(int16_t n, TTextParams& params);
// Writes line n's parameters and its entry's 59 bytes as its placement.
void WriteTextObjectLine(int16_t n, const TTextParams& params);
// Recomputes line n's placement from its parameters into the entry (keeping
// its flags) and writes both. With draw set the old outline is erased and the
// new one drawn in xor.
void PlaceAndWriteTextObject(int16_t n, TTextParams& params, bool draw);

// --- marking ---------------------------------------------------------------------------------------
// Marks line n when present and not yet marked: its flag, the list, and its
// outline and marker drawn in the marked colour.
void MarkTextObject(int16_t n);
void UnmarkAllTextObjects();
void MarkAllTextObjects();
// The first present, unmarked line whose reference point lies nearer than
// radius to (x, y), nearer than every line before it; 0 when none.
int16_t FindTextObjectNear(double x, double y, double radius);
// Marks every present, unmarked line whose reference point lies in the box
// (bounds included; the corners in any order).
void MarkTextObjectsInBox(double x1, double y1, double x2, double y2);
// The marking of command 41 given the pressed and released points: a box
// wider or higher than 6 / view scale marks the lines inside it, anything
// smaller is a click that marks the nearest line within 20 / view scale.
// Unless add is set everything is unmarked first.
void MarkTextObjectsByPick(double x1, double y1, double x2, double y2, bool add);
// The markers of every present line: unmarked ones in colour 3, marked ones
// with their outlines in colour 13.
void DrawTextObjectMarkers();

// --- edits of the marked lines -----------------------------------------------------------------------
// Moves every marked entry's corners and reference point by (dx, dy) (the
// arc data stays), redrawing its outline in xor.
void ShiftMarkedTextObjects(double dx, double dy);
// Each marked line's position := its entry's reference point; parameters and
// placement written.
void WriteMarkedTextPositions();
// Gives every marked line the reference x (axis 0) or y (axis 1) value and
// writes the positions.
void AlignMarkedTextObjects(int axis, double value);
// Text emptied, placement cleared, entry absent at (0, 0); the marking ends.
// The emptied records stay in the file until the mode is left.
void DeleteMarkedTextLines();
// Width factor and text width negated on every marked line; marking stays.
void MirrorMarkedTextLines();
// Every marked line on another layer gets this one.
void SetLayerOfMarkedTextLines(uint16_t layer);

// Moves of the marked lines: free, along X only, along Y only.
constexpr int kTextMoveFree = 0, kTextMoveXOnly = 1, kTextMoveYOnly = 2;
// Where a move's start point (sx, sy) goes for the point (px, py): along
// the move's axis; in the free move with Shift held along the axis of the
// larger displacement only.
void RestrictTextObjectMove(int axis, bool shift, double sx, double sy, double& px, double& py);

// --- the mode --------------------------------------------------------------------------------------
// Side menu 21 holds the object commands, 22 the parameter commands.
constexpr int16_t kTextObjectSideMenu = 21;
constexpr int16_t kTextObjectParamSideMenu = 22;
constexpr uint16_t kBackToTextEditor = 9998;
// Runs the text object mode until the command word is 9900 (leave the text
// editor too) or 9998 (back to the editor). line (0 none) starts marked.
void RunTextObjectMode(int16_t line);
inline void RunTextObjectLoop(int16_t line) { RunTextObjectMode(line); }
// One command of the mode's table; every other code does nothing.
void RunTextObjectCommand(uint16_t code);

// Commands 1355 (centre the marked lines on a picked object) and 1367
// (convert the marked lines into layer vectors) on the marked list above
// (text/text_object_centring); the table is read again afterwards.
void CentreMarkedTextLinesOnObject();
void ConvertMarkedTextLinesToLayers();
