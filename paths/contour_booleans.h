// Boolean operations on two sets of closed contours.
//
// Each operand's contours are cut wherever they meet the other operand's
// contours, each piece is kept or dropped by whether it lies inside or
// outside the other operand (even-odd rule, tested at the midpoint of its
// first segment of non-zero length), and the kept pieces are joined into
// contours again: outer contours counter-clockwise, holes clockwise.
//
// Keep modes of one operand: 0 contributes nothing, 1 keeps its pieces
// inside the other operand, 2 those outside. Mode 2 is the inside test with
// a frame around everything added to the other operand, which inverts it.
//
// Crossings and the inside test go through a grid and y-bands over the
// other operand's segments, so the cost grows with the pieces and the
// segments near them, not with their product.
//
// A stretch of edge the operands share is cut at both ends in both
// operands; the piece along it is kept once (from the first operand) when
// the result's inside lies on one side of it only, else dropped.
//
// File errors go to QuietIoError; nothing is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr const char* kFirstOperandFile = "VekAR3.TMP";
constexpr const char* kSecondOperandFile = "VekAR4.TMP";
constexpr const char* kBooleanPiecesFile = "VekAR2.TMP";
constexpr const char* kSpiralFile = "VekAR8.TMP";
constexpr const char* kSpiralContoursFile = "VekAR9.TMP";
constexpr const char* kSpiralClippedFile = "VekAR11.TMP";

constexpr int32_t kMaxOperandRecords = 1000000;
constexpr float kFrameMargin = 0.01f;
// Crossings closer than this to a segment's start add no point.
constexpr double kCrossingStartGap = 0.001;
// A test level this close to a vertex moves down by the same amount.
constexpr double kParityLevelStep = 0.0001;
constexpr int kParityTries = 10;

// Keep modes.
constexpr uint8_t kKeepNothing = 0;
constexpr uint8_t kKeepInside = 1;
constexpr uint8_t kKeepOutside = 2;
// States of ChooseBooleanOperation.
constexpr uint8_t kBooleanChosen = 2;
constexpr uint8_t kBooleanCancelled = 3;

// The other operand's records with a grid (for crossings) and y-bands (for
// the inside test) over its segments. A segment is a point record (10, 12)
// after a start or a point.
struct TOperandIndex {
  std::vector<TVectorRecord> records;
  double minX = 0, minY = 0, cellW = 1, cellH = 1, bandH = 1;
  int32_t columns = 1, rows = 1, bands = 1;
  std::vector<int32_t> cellStart, cellItems;  // segment end indices per cell
  std::vector<int32_t> bandStart, bandItems;  // segment end indices per band
  std::vector<uint32_t> seen;                 // visit stamps per record
  uint32_t stamp = 0;
  // Work storage of the building, kept for a reused index: the segment end
  // indices, each segment's cells in one grid row (the first cell in 20
  // bits, the count after it in 10: the grid has at most 1024 x 1024 cells).
  struct TCellRun {
    uint32_t cells;
    int32_t item;
    static TCellRun Of(int32_t first, int32_t last, int32_t item) {
      return {uint32_t(first) | uint32_t(last - first) << 20, item};
    }
    int32_t First() const { return int32_t(cells & 0xFFFFF); }
    int32_t Last() const { return First() + int32_t(cells >> 20); }
    int32_t Item() const { return item; }
  };
  // Each segment's bands, first to last.
  struct TBandRun {
    int32_t first, last, item;
    int32_t First() const { return first; }
    int32_t Last() const { return last; }
    int32_t Item() const { return item; }
  };
  std::vector<int32_t> segments;
  std::vector<TCellRun> cellRuns;
  std::vector<TBandRun> bandRuns;
};

// Builds the index over the records (taken over; points that are no finite
// numbers are dropped).
void BuildOperandIndex(std::vector<TVectorRecord> records, TOperandIndex& index);
// Even-odd inside test by a ray to the left; a level within 0.0001 of a
// vertex is lowered by 0.0001, at most ten tries.
bool IsPointInsideContours(double x, double y, const TOperandIndex& other);
// The five frame records around the extents widened by kFrameMargin.
void MakeOperandFrame(const TExtentsPair& extents, TVectorRecord (&frame)[5]);

// Writes segment P-C cut at its crossings with the other operand into out:
// a crossing point and a new start record at each, in order along the
// segment, then C. show draws a marker at each crossing.
void SplitSegmentAtCrossings(const TVectorRecord& p, const TVectorRecord& c, TOperandIndex& other, bool show,
                             std::vector<TVectorRecord>& out);
// The file cut at every crossing into the pieces file (points that are no
// finite numbers dropped); false when stopped
// with Esc (QuietIoError 1; the pieces file is then incomplete).
bool SplitFileAtContours(TOperandIndex& other, const std::string& fileToCut, const std::string& piecesFile,
                         bool show);

// How the pieces of one operand are judged.
struct TPieceRule {
  uint8_t mode = kKeepInside;       // of the operand cut
  uint8_t otherMode = kKeepNothing; // of the other operand
  bool cutIsFirst = true;
};
// Appends the kept pieces to the result; path headers go with them, the
// type-1 record of each patched with the count through its type-9 record.
// self indexes the cut operand itself (for pieces along shared edges).
void AppendPiecesByParity(const std::string& piecesFile, const std::string& resultFile, TOperandIndex& other,
                          const TOperandIndex& self, const TPieceRule& rule, int16_t keepColour,
                          int16_t dropColour);
// The kept pieces of one operand appended to the result; message 1097 when
// the other operand has more than 1,000,000 records (frame included).
// False when the operand contributes nothing because of that or of Esc.
bool CollectOperandPieces(const std::string& fileToCut, const std::string& otherFile, const std::string& resultFile,
                          const TPieceRule& rule, const TExtentsPair& extents, bool show);
// The combination written to the result file. With both modes non-zero the
// pieces are joined and oriented; with one alone they stay open. False when
// an operand was left out (Esc or too large).
bool CombineContourFiles(const std::string& first, const std::string& second, const std::string& result,
                         uint8_t firstMode, uint8_t secondMode, bool show);

// The pieces of the result file (those with length) joined by JoinPathEnds
// with tolerance 0, passes from 0.01 on: closed contours come back oriented
// behind any chain left open. Fewer than 4 records leave it empty.
void JoinAndOrientPieces(const std::string& file, bool show);

// Appends to target the spiral clearing path about the layout area clipped
// to the inside of the contours plus the boundary (even-odd).
void ClipSpiralToContours(const std::string& contourFile, const std::string& target, int16_t colour, float pitch);

// --- the command ----------------------------------------------------------------------
// The operation panel: modes of both selections and the state (2 chosen, 3
// cancelled).
void ChooseBooleanOperation(uint8_t& firstMode, uint8_t& secondMode, uint8_t& state);
// Marks contours of the current layer until the right mouse button.
void SelectBooleanOperand(int16_t promptMessage);
// Combines "VekAR3.TMP" and "VekAR4.TMP" (their arcs and curves first made
// the line points along them) into the store and appends the
// result to the layer file in the colour; when the combination stops (Esc,
// an operand too large) both selections go back instead and false is
// returned. The store is empty afterwards.
bool WriteBooleanResultToLayer(const std::string& layer, int16_t colour, uint8_t firstMode, uint8_t secondMode);
// Command 84.
void RunContourBooleanCommand();
