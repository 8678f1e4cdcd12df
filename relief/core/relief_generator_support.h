// The small services around every relief operation: progress over the scan
// lines, marking the contours an operation works on, loading them from the
// store with their box, the rectangle around them, the records an
// operation keeps in the operation list file, splitting and joining vector
// files at contour markers, profile and relief names against the project
// folder, the profile preview panel, Bezier cross-profiles, and a few
// one-line helpers.
//
// Contour markers in z: a type-10 record whose z is -10000 or less starts a
// new contour (it becomes a type-11 move before use); z exactly -10001
// starts the second part of a file (SplitVectorFileAtMarker).
//
// Record arrays hold at most 100000 records (kReliefRecordLimit); the
// loaders take vectors and size them to kReliefRecordCapacity, which also
// leaves room for the five records of an outline.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"

struct TPopupFrame;

constexpr int32_t kReliefRecordLimit = 100000;
constexpr int32_t kReliefRecordCapacity = kReliefRecordLimit + 1;
constexpr float kContourStartMarkZ = -10000.0f;   // at or below: a new contour
constexpr float kSecondPartMarkZ = -10001.0f;     // the start of a file's second part
constexpr float kBoxStartValue = 100000.0f;       // the empty box: (1e5, 1e5)-(-1e5, -1e5)
// Error word and message of an array that would pass kReliefRecordLimit.
constexpr int16_t kRecordLimitError = 1101;
constexpr int kRecordLimitMessage = 1097;
constexpr const char* kProjectFolderName = "PROJECT\\";

// --- progress over a value range ----------------------------------------------------------------
// factor := 100 / (end - start), 1 for a difference below 0.001; starts a
// display of 100 steps (the forwarders, or the progress bar directly).
void InitScanProgress(float& start, float& factor, float startValue, float endValue);
void BeginGeneratorProgress(float& start, float& factor, float startValue, float endValue);
// Shows round((value - start) x factor), at most 100; returns what it showed.
int32_t UpdateScanProgress(float factor, float start, float value);
int32_t StepGeneratorProgress(float factor, float start, float value);
// The end of one scan line at value: its progress step shown; true when Esc
// stops the scan (error code 1).
bool GeneratorScanStopsAt(float factor, float start, float value);
// Its twin over a float relief, whose failures go to the quiet file error.
bool FloatScanStopsAt(float factor, float start, float value);
// A scan refused for too many crossings (scanned false): message 5101 and
// error 1101 into ErrorCode, or for float cells into the quiet file error.
void RefuseCrossedScan(bool scanned, bool floatCells);
// After a scan of the work relief: the progress box cleared, then a refused
// scan said (RefuseCrossedScan).
void EndGeneratorScan(bool scanned);

// One operation's scan of the rows of a box over either kind of relief: a
// 16-bit work relief by the generator's margin and progress bar, Esc into
// ErrorCode; a float relief by the box margin and the progress display,
// Esc into the quiet file error.
struct TReliefScan {
  bool floatCells = false;
  float start = 0, end = 0;  // the rows' Y range
  float progressStart = 0, factor = 1;
  // The end of one scan line at y: its progress step shown; true when Esc
  // stops the scan (error 1).
  bool StopsAt(float y) const;
};
// The range of the box's rows for the kind of cells, its progress begun.
TReliefScan BeginReliefScan(const TReliefHeader& h, const TExtentsPair& box, bool floatCells);

// The generators' scan of the work relief g over the contours of records:
// the rows the box covers (GetGeneratorScanRange, the generator's progress
// bar), each selected into the row buffer (rowIndex follows) before row(y),
// then span(y, left, right, screenRow) for each span on it; Esc stops (error
// code 1); EndGeneratorScan after. Returns whether the scan ran to its end.
bool ScanGeneratorRows(TReliefGrid& g, int& rowIndex, const std::vector<TVectorRecord>& records, int32_t count,
                       const TExtentsPair& box,
                       const std::function<void(float y, int left, int right, int screenRow)>& span,
                       const std::function<void(float y)>& row = nullptr);
// The same scan over the rows start .. end the caller chose, without
// EndGeneratorScan: the caller says a refused scan itself.
bool ScanGeneratorSpans(TReliefGrid& g, int& rowIndex, const std::vector<TVectorRecord>& records, int32_t count,
                        float start, float end,
                        const std::function<void(float y, int left, int right, int screenRow)>& span,
                        const std::function<void(float y)>& row = nullptr);

// The cells of the work relief inside the contours of records (every
// step-th column of a span besides its two first and last; step 1 every
// cell) raised to height(x, y) in mm by the maximum; a height that is no
// number leaves its cell. The scan shows its progress, stops on Esc and,
// with showRows, draws each span; a scan refused for too many crossings
// is said as EndGeneratorScan says it.
void RaiseContourCellsToHeights(TReliefGrid& g, int& rowIndex, const std::vector<TVectorRecord>& records,
                                int32_t count, const TExtentsPair& box, int step, bool showRows,
                                const std::function<double(double x, double y)>& height);

// --- marking --------------------------------------------------------------------------------------
// Empties the store and lets the user pick: mode 1 from "VekArZw.TMP"
// (flags 24), 2 from the operation list file (20), 3 from it (16); the
// prompt is message 82 unless another is given.
constexpr int16_t kMarkPromptMessage = 82;
void PromptMarkContours(int mode, int16_t prompt = kMarkPromptMessage);
inline void MarkContoursForRelief() { PromptMarkContours(1); }
inline void PickListFileObjects() { PromptMarkContours(2); }
inline void PickListFileObjectsPlain() { PromptMarkContours(3); }

// --- loading the store -----------------------------------------------------------------------------
// Up to limit records (-1: all) of a vector file with its arcs and curves
// as the line points the view draws of them (the scans, boxes and
// distances know only points); a file without curves is read as it is.
// False when the file cannot be read.
bool ReadRecordsAsLines(const std::string& name, int64_t limit, std::vector<TVectorRecord>& records);
// Up to 100000 records of "VekAR1.TMP"; reaching the limit shows message
// 1097 and keeps the first 100000.
void LoadVectorStoreRecords(std::vector<TVectorRecord>& records, int32_t& count);
// The same with the box and the contour markers converted.
void LoadVectorStoreWithBounds(std::vector<TVectorRecord>& records, TExtentsPair& box, int32_t& count);
// The records of LoadVectorStoreWithBounds held together.
// Its records' memory (kReliefRecordCapacity records) is kept when it
// goes, for the next load: fresh memory costs the system a page fault
// and a cleared page for every 4 kB, more than a relief operation's own
// loading of the store.
struct TStorePaths {
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  TStorePaths() = default;
  TStorePaths(const TStorePaths&) = default;
  TStorePaths(TStorePaths&&) = default;
  TStorePaths& operator=(const TStorePaths&) = default;
  TStorePaths& operator=(TStorePaths&&) = default;
  ~TStorePaths();
};
TStorePaths LoadVectorStorePaths();
// The file holding the store's paths for a stamping that streams a file:
// the store itself, or when it holds arcs or curves the work file
// kStorePathLinesFile with them as the line points the view draws (the
// stamping knows only points); empty when that cannot be written. The
// caller deletes the work file when done.
constexpr const char* kStorePathLinesFile = "VekPaLn.TMP";
std::string StorePathsFile();
// The opening of a generator over the store's contours: the work relief
// opened (OpenReliefWorkBuffer; false: nothing to do) and then the store's
// records with their box (LoadVectorStoreWithBounds).
struct TGeneratorStart {
  TReliefGrid g;
  int rowIndex = 0;
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
};
bool OpenGeneratorOverStore(TGeneratorStart& s);
// The relief a generator computes into: in float mode a blank relief of the
// work relief's size (after a quiet file error, or where it cannot be made,
// ErrorCode takes the program state word), otherwise the work relief opened
// (OpenReliefWorkBuffer). False when neither is open.
bool OpenGeneratorRelief(TReliefGrid& g, int& rowIndex);

// --- boxes and rectangles ----------------------------------------------------------------------------
// The box of the records' x and y (any type), and every type-10 record with
// z <= -10000 turned into type 11; fewer than two records leave the empty
// box. Above 99999 records: error word 1101 and nothing (ComputeRecords...),
// or message 1097 and the first 100000 (...Warn).
void ComputeRecordsBoundingBox(TVectorRecord* records, int32_t n, TExtentsPair& box);
void ComputeBoundingBoxWarn(TVectorRecord* records, int32_t n, TExtentsPair& box);
// Appends at n the rectangle around B (widened by 0.01) and A (its top
// raised by one step Y) and makes B that rectangle; index = n + 5. Past
// 100000 records: error word 1101, message 1097, nothing appended.
void AppendReliefRectangleRecords(std::vector<TVectorRecord>& records, int32_t n, int32_t& index,
                                  const TReliefHeader& h, TExtentsPair& b, const TExtentsPair& a);
// The same with the drawing's working area (LayoutArea) as A.
void AppendFrameRectangleRecords(std::vector<TVectorRecord>& records, TExtentsPair& b, const TReliefHeader& h,
                                 int32_t n, int32_t& index);

// --- record editing -------------------------------------------------------------------------------------
void ConvertType12ToType10(TVectorRecord* records, int32_t n);
void ZeroFirstRecordZ();
// B's first record joins A as a line point with the second-part mark (z
// -10001), the rest follows; the store's contour starts after its first
// become pen-up points. SplitVectorFileAtMarker takes B off again.
void AppendVectorFileAsContour(const std::string& a, const std::string& b);
// From the first record with z = -10001 on, A's records move to B (marks
// become contour starts); B is empty when A has no such record.
void SplitVectorFileAtMarker(const std::string& a, const std::string& b);

// --- project folder names ----------------------------------------------------------------------------
// The program folder + "PROJECT\".
std::string ProjectFolder();
// A profile curve name: without extension the not-found message and an
// empty name; with a folder the project's file or the name itself when it
// holds more than 17 bytes; a bare name always the project's path.
void ResolveProjectCurveFile(std::string& name, int maxLength);
// A relief name: the project's file, else the named one, when it holds
// more than 128 bytes; otherwise empty.
void ResolveProjectReliefFile(std::string& name, int maxLength);
// The project folder taken off again; a name without extension gives
// ".PLI" (".HRL" for reliefs).
void StripProjectFolder(std::string& name, int maxLength);
void StripProjectReliefFolder(std::string& name, int maxLength);

// --- the side panel -------------------------------------------------------------------------------------
// (The profile previews are relief/operations/profile_previews.)
// A shaded panel at the right edge, 208 pixels wide, at text row n.
void OpenSidePanelAtRow(int n, TPopupFrame& frame);
inline void OpenSidePanel(TPopupFrame& frame) { OpenSidePanelAtRow(2, frame); }

// Kinds of BuildBezierProfileCurve.
constexpr int kBezierRising = 0;
constexpr int kBezierFallingAfterFlat = 1;
constexpr int kBezierFallingToStep = 2;
constexpr int kBezierSamples = 20;
// Room for the points of every kind.
constexpr int kBezierMaxPoints = 2 + kBezierSamples + 1;
constexpr int8_t kBezierStatusNone = 3;
constexpr int8_t kBezierStatusMade = 2;
// A cross-profile of width w from step height s to height H with edge
// angles a1 and a2 (degrees): the straight start, 20 points of the cubic
// Bezier P0..P3 and, for kind 2 with s > 0, the drop to (w, 0).
void BuildBezierProfileCurve(int kind, TVectorRecord& start, TVectorRecord& control1, float height,
                             float stepHeight, float width, float angle1, float angle2, TVectorRecord& control2,
                             TVectorRecord& end, TVectorRecord (&points)[kBezierMaxPoints], int& count,
                             float& handle, int8_t& status);

// --- a point's height by the scroll bar and the wheel ----------------------------------------------------
// Pumps and takes the steps since the last look: the bar's move since bar
// (up, to a smaller position, raises; bar follows it) and the wheel's
// notches of notch units (a turn of less than a notch counts one).
int32_t TakeHeightScrollSteps(int32_t& bar, int notch);
// Whether the scrolling ends: a mouse button, the window's close, Enter,
// Esc or F1.
bool HeightScrollEnds();
// The text cell for a popup beside the screen point of (x, y).
void PopupCellBesidePoint(float x, float y, int& column, int& row);

// --- others -------------------------------------------------------------------------------------------
// Undo snapshot of the operation list file (the relief layer's file; before
// a relief layer is chosen the free-contour file) and of the property store
// with the operations' lines, with withDrawing also of the free-contour file
// "VekArZw.TMP".
void TakeReliefUndoSnapshot(bool withDrawing);
// The current 16-bit relief becomes "RELAR0.BAK"; a failed rename sets ErrorCode 1006.
void MoveRelief16ToBackup();
// Two picked points with a rubber line; their distance, 0 when cancelled.
double MeasurePickedDistance();
void ShowFileNameMessage(const std::string& name);
// 0 the no text, 1 the yes text (leading blanks removed), else empty.
void GetBooleanChoiceLabel(int value, std::string& text);
