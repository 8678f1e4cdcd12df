// The shape every interactive contour-editing command shares: the prompt,
// telling a click from a window drag, picking the contour out of the current
// layer into the vector store (curve records turned into line points first),
// XOR rubber bands in the highlight colour, rebuilding the changed contour
// in the scratch file "VekAR2.TMP" and putting it back into the layer where
// the contour stood, putting the store back on a cancel, and the repetition
// of a command.
//
// Also the record helpers the editing commands share: contour ranges of a
// record run, the start-height pair (a type-12 record right after the start
// at its XY carries the start's height; the start's own z keeps its mark),
// and closedness.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr const char* kEditScratchName = "VekAR2.TMP";
constexpr const char* kEditSecondScratchName = "VekAR3.TMP";
constexpr int kEditHighlightColour = 12;
// A window no wider or no taller than this many pixels is a click.
constexpr double kPickWindowClickPixels = 6.0;

// One contour of a record run: records first .. first + count - 1.
struct TContourRange {
  int32_t first = 0;
  int32_t count = 0;
};

// --- record helpers (pure) -------------------------------------------------------------
// XY distance below 0.001.
bool EditPointsCoincide(const TVectorRecord& a, const TVectorRecord& b);
// Point records of a contour: 10, 11, 12.
bool IsEditPointType(uint8_t type);
// Splits a run into ranges that cover it in order: each contour from its
// start to its ContourRangeEnd; the records between contours (those before
// the first start, a path block's frame) form ranges of their own, which
// begin with no start.
std::vector<TContourRange> SplitContourRanges(const std::vector<TVectorRecord>& records);
// The contour's last point lies within 0.001 of its start (at least 2 records).
bool IsContourClosed(const TVectorRecord* records, int32_t count);
// Record 1 is a type-12 record at the start's XY: the start's height.
bool HasStartHeightPair(const TVectorRecord* records, int32_t count);
// Index of the nearest vertex (types 10, 11, 12) of the contour; a start
// counts 0.0002 farther, so a closing record wins over its start. -1 when none.
int32_t FindNearestVertexIndex(const TVectorRecord* records, int32_t count, double x, double y);
// Index of the end record of the nearest segment (1 .. count-1); -1 when none.
int32_t FindNearestSegmentIndex(const TVectorRecord* records, int32_t count, double x, double y);
// Orders the corners (first = minimum x and y) and tells a window (true) from
// a click: wider and taller than 6 pixels at the given view scale.
bool NormalisePickWindow(TPointRecord (&window)[2], double pixelsPerMm);
// Bounds included.
bool PointInPickWindow(const TPointRecord (&window)[2], double x, double y);
// Contained records as a TExtentsPair (minimum corner type 1, maximum type 5).
TExtentsPair PickWindowExtents(const TPointRecord (&window)[2]);

// --- files ------------------------------------------------------------------------------
// The store "VekAR1.TMP" as records; false when it cannot be read.
bool LoadEditStore(std::vector<TVectorRecord>& records);
// Puts the records (empty ones dropped) into the layer file before its record
// place (negative or past the end: at its end), the file rewritten whole;
// drawn in the layer colour when draw is set. False when they could not be
// written: the layer then stays as it was.
bool InsertRecordsIntoLayer(const std::string& layer, const std::vector<TVectorRecord>& records, int64_t place,
                            bool draw);
// The records put into the current layer where the contour of the shared
// pick stood (else at its end), drawn in the layer colour when draw is set;
// the next put-back follows them. After a window took several contours,
// records of as many contours go back each where its contour stood (as
// PutContoursToLayer), others where the first stood. False, told by message
// 8 (once in an edit), when they could not be written.
bool AppendRecordsToLayer(const std::vector<TVectorRecord>& records, bool draw);
// The results of the contours a window took, one entry each in their
// order (empty: the contour is gone), each put where its contour stood;
// the layer is rewritten once, whole. Otherwise as AppendRecordsToLayer.
bool PutContoursToLayer(const std::vector<std::vector<TVectorRecord>>& contours, bool draw);
// True when the store holds records a conversion to line points turns into
// points (HoldsCurveRecords).
bool StoreHasCurveRecords();
// Turns the curve records of the store into line points: written beside the
// store and put in its place whole, so that a disk that cannot take them
// leaves the store as it was (told by message 8). True when the store holds
// line points only (also when it held no curves).
bool ConvertStoreCurvesToLines();
// The records with their curves as line points, converted as the store's
// are (through "VekAR3.TMP" and "VekAR2.TMP", emptied again). False when
// they could not be converted.
bool RecordsAsLines(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& lines);

// --- interaction --------------------------------------------------------------------------
// Shows the message (39 characters) and asks a point. With watchMenu the
// prompt also ends when the cursor reaches the menu (a cursor that still
// stands on the menu when the prompt opens does not end it). True only when the point
// was taken with a left click or Enter (typed coordinates replace the cursor).
bool PromptEditPoint(int16_t message, TPointRecord& point, bool watchMenu);
// Called right after an accepted click at window[0]: a held left button drags
// an XOR rectangle (colour 12) until it is released. Returns true for a window
// (ordered corners), false for a click.
bool DragPickWindow(TPointRecord (&window)[2]);
// The contour range (of SplitContourRanges over records) nearest to (x, y),
// strictly nearer than limit: by its nearest point (line, 3D point or start,
// a start counting kStartPenalty farther) or the drawn line of its arcs and
// curves, or, with bySegment, by its nearest segment as drawn (arcs and
// curves along their shape, model/drawn_segments.h). Its index in
// ranges; -1 when none is that near.
int64_t FindNearestContourRange(const std::vector<TVectorRecord>& records, const std::vector<TContourRange>& ranges,
                                double x, double y, double limit, bool bySegment);
// Moves the contour nearest to the point (within 20 pixels) from the current
// layer into the empty store (kPickBySegment: by its nearest segment;
// kPickDraw: drawn in colour 12). A contour runs from a start (11, 27) to its
// ContourRangeEnd, curve records included; they become line points in the
// store. The layer index it stood at is kept for the put-backs. False when
// nothing is found, or when a selection in the store could not be put back
// first (it stays the selection). With kPickAppend the contour goes after
// what the store holds (an edit's first contour stays there with it).
bool PickContourForEdit(const TPointRecord& point, int flags);
// Moves the contours with any point in the window from the current layer
// into the empty store, whole (curves turned into line points); the place of
// each is kept for the put-backs. False when none (or as PickContourForEdit).
bool TakeContoursForEdit(const TPointRecord (&window)[2]);
// XOR polyline in colour 12 (drawing twice erases).
void ToggleEditBand(const TVectorRecord* points, int count);
// XOR rectangle in colour 12.
void ToggleEditWindow(const TPointRecord& a, const TPointRecord& b);
// Erases the store from the screen (copy mode, background colour).
void EraseEditStore();
// Erases the store and puts the scratch file into the current layer as
// AppendRecordsToLayer does, drawn in the layer colour.
void AppendScratchToLayer();
// Puts the store unchanged back into the current layer as
// AppendRecordsToLayer does (drawn). When the layer cannot take it the
// store, whole, stays the selection (as KeepStoreAsSelection). False then.
// The one way back for a contour an edit took: every command that gives
// up or whose result could not be written ends here.
bool ReturnStoreToLayer();
// A put-back that failed: message 8 (once in an edit), the store stays the
// selection as it stands (StoreHoldsData set, drawn in colour 12) and
// EndEditCommand keeps it.
void KeepStoreAsSelection();
// An edit whose contour the command took out of the layer itself (not by
// the shared pick): the put-backs go before record place of layer
// (negative: to its end); nothing of an earlier edit is kept or told.
void BeginEditAt(const std::string& layer, int64_t place);
// Puts a selection the store holds back into the current layer before an
// edit takes a contour. False when it could not be put back: it stays the
// selection and EndEditCommand keeps it.
bool FlushSelectionBeforeEdit();
// The end of an edit that wrote its result to "VekAR2.TMP": when written,
// the store is erased from the screen and the result put into the layer
// where the picked contour stood, else the store goes back there unchanged
// (drawn in the layer colour either way); the result file and the store are
// emptied. A store that cannot go back stays the selection (message 8).
void PutEditResultToLayer(bool written, const std::string& layer);
// Empties the store, clears its flag and forgets the pick's place; a store
// that could not go back into the layer is kept as the selection instead.
// With repeat the mouse-button state is set to 2 so that the input wait
// runs the command again.
void EndEditCommand(bool repeat);

// --- nearest searches by their data-model names -------------------------------------------
// The nearest record of one file (flags of FindNearestVectorPoint), whole with its z.
void FindNearestVectorRecord(const std::string& file, TVectorRecord& record, int32_t& index, int flags);
// Moves the contour whose start or last point is nearest to the point by
// |dx| + |dy| (strictly below the limit) from the source to the target
// (created new); endType 11 when its start won, else the type of its last
// record, 0 when none lies within the limit. place (when given) gets the
// source index it stood at. With append it goes after what the target
// holds. failed (when given) tells a contour found that could not be moved.
void MoveContourByNearestEndManhattan(const std::string& source, const std::string& target,
                                      const TPointRecord& point, uint8_t& endType, double limit,
                                      int64_t* place = nullptr, bool append = false, bool* failed = nullptr);
