// Tool-shape compensation of a relief: the surface on which the tip of a
// real tool (flat, ball, V, torus) runs so that no point of its lower
// surface lies below the relief. A grey-scale dilation of the height field
// by the tool's lower surface, sampled on the relief grid:
//
//   D(i, j) = max(S(i, j), max over samples (dx, dy) of S(i + dy, j + dx) - K(|dx|, |dy|))
//
// K is the tool kernel (height of the tool surface above its tip at a cell
// offset, in Z units for 16-bit cells and mm for float cells); entries
// outside the tool's reach are never used. The methods choose the samples:
// 0 cross, 1 star (cross and diagonals), 2 full window, 3 full window (the
// separable rectangle approximation in the converted variants). Bit 7 of the
// method selects the float variant whatever the input holds.
//
// Variants (each loads the whole input, computes, and writes the output only
// while QuietFileError, the relief error word, is 0):
//   16-bit file, integer kernel, 1-4 passes (CompensateReliefForTool)
//   float file, float kernel, 1-4 passes (CompensateFloatReliefFile; bit 7)
//   float file through 16-bit cells -> 16-bit file (CompensateReliefForTool)
//   float file through 16-bit cells -> float file (CompensateFloatReliefVia16)
// A pure ball of 22.5 X steps or more runs as 2-4 passes of a smaller ball.
//
// The engine works in bands of rows on worker threads; the calling thread
// takes bands too and polls Esc and the progress between them. 16-bit cells
// are compared as biased unsigned values so that a kernel entry of up to
// 65535 fits one 16-bit lane (S - K is a saturating subtraction); larger
// entries can never raise a cell.
//
// Also here: the relief widening (a copy enlarged by a border of cells) and
// the tool comment of a compensated relief's header.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "relief/core/relief_grid.h"

using TCompensationMethod = uint8_t;
constexpr TCompensationMethod kCompensateCross = 0;
constexpr TCompensationMethod kCompensateStar = 1;
constexpr TCompensationMethod kCompensateFull = 2;
constexpr TCompensationMethod kCompensateSeparable = 3;  // full window except in the converted variants
constexpr TCompensationMethod kCompensateFloatBit = 128;

// The four tool values in mm and degrees (tip radius FrS, flank angle FWi,
// ball radius FrK, outer radius Snr).
struct TToolShape {
  float tip = 0;
  float angle = 0;
  float ball = 0;
  float outer = 0;
};

// 0 done, 1 read or write error (1011), 3 method out of range (1105), 4 any
// other error or an abort.
using TCompensationResult = int16_t;

// Error words set here besides the file layer's.
constexpr int16_t kCompensationMethodError = 1105;
// What the operator is told about a method out of range (result 3).
constexpr int16_t kCompensationMethodMessage = 5066;
constexpr int16_t kWidenedTooWideError = 4;
// What the operator is told about a relief too wide to widen for the tool.
constexpr int16_t kWidenedTooWideMessage = 1097;
// The word of an Esc the operator confirmed.
constexpr int16_t kCompensationAborted = 1;
// The error word the last TakeCompensationResult took: result 4 stands for
// several causes, of which only an Esc needs no word to the operator.
extern int16_t LastCompensationWord;

// --- tool surface ------------------------------------------------------------------------
// Height of the tool surface above its tip at distance q (mm) from the axis;
// negative for a distance the tool does not reach.
double ToolProfileHeight(const TToolShape& tool, double q);
// The same for many distances: the tool's angles worked out once.
struct TToolProfile {
  TToolShape tool;
  double flankSlope = 0;    // tan of the flank angle (no ball)
  double ballZoneEdge = 0;  // distance where the ball zone ends
  double coneCos = 1, coneSlope = 0;  // of the ball zone's end angle
};
TToolProfile MakeToolProfile(const TToolShape& tool);
double ToolProfileHeightOf(const TToolProfile& profile, double q);
// Distance from the axis beyond which the surface rises above the height
// range h (mm), capped at the outer radius.
double ToolReachRadius(const TToolShape& tool, double h);

// The kernel: lenX x lenY entries about (cx, cy). Only the quadrant
// |dx| <= quadX, |dy| <= quadY is stored (the kernel is symmetric; entries
// beyond the relief's extent never count). Outside entries are INT32_MAX
// (integer kernels) or +infinity (float kernels).
constexpr int32_t kKernelOutside = std::numeric_limits<int32_t>::max();
constexpr float kKernelOutsideFloat = std::numeric_limits<float>::infinity();
struct TToolKernel {
  bool isFloat = false;
  int lenX = 1, lenY = 1, cx = 0, cy = 0;
  int quadX = 0, quadY = 0;
  std::vector<int32_t> cells;   // integer entries, (quadX + 1) per row
  std::vector<float> heights;   // float entries
  int32_t At(int dx, int dy) const;
  float AtFloat(int dx, int dy) const;
};
// Builds the kernel of radius r for the grid of h; polls Esc after every
// kernel column (abort: QuietFileError 1, false). limitX and limitY cap the
// stored quadrant.
bool BuildToolKernel(TToolKernel& kernel, const TToolShape& tool, double r, const TReliefHeader& h, bool isFloat,
                     int limitX, int limitY);
// Passes of a compensation: a pure ball (tip 0, angle 0) runs
// Round(ball / X step / 15) passes, at least 1 and at most 4; anything else 1.
int CompensationPassCount(const TToolShape& tool, float stepX);

// --- one pass --------------------------------------------------------------------------------
// Dilates the rows of src into dst (same size, rows allocated in the same
// cell type) by method; separable selects the rectangle approximation for
// method 3. Polls Esc on the calling thread (abort: QuietFileError 1) and
// advances the progress display from progressBase.
void DilateByMethod(const TReliefGrid& src, TReliefGrid& dst, const TToolKernel& kernel, TCompensationMethod method,
                    bool separable, int32_t progressBase = 0);
// Worker threads of a pass besides the calling one: 0 takes the processor
// count; tests set it.
extern int CompensationWorkerLimit;

// --- entry points -----------------------------------------------------------------------------
// Input and output may be the same name.
void CompensateReliefForTool(const std::string& inName, const std::string& outName, TCompensationMethod method,
                             float tip, float angle, float ball, float outer);
void CompensateFloatReliefFile(const std::string& inName, const std::string& outName, TCompensationMethod method,
                               float tip, float angle, float ball, float outer);
void CompensateFloatReliefVia16(const std::string& inName, const std::string& outName, TCompensationMethod method,
                                float tip, float angle, float ball, float outer);
// The result of the error word; clears the word.
TCompensationResult TakeCompensationResult();
// Result 1: message 28 (read or write error); 3: message 5066 (the method is
// none of 0-3); 4 by its word (LastCompensationWord): a relief too wide to
// widen message 1097, an Esc nothing, a file that could not be opened,
// created or closed message 28; others nothing.
void ShowCompensationError(TCompensationResult result);

// --- header comment ----------------------------------------------------------------------------
// "WZ: FrS=<tip>mm FrK=<ball>mm FWi=<angle>\xB0 Snr=<outer>mm", two decimals
// each, at most 63 characters.
void WriteToolCommentToHeader(TReliefHeader& h, float tip, float angle, float ball, float outer);
// x with two decimals, no leading blanks (3 -> "3.00", -12.5 -> "-12.50").
std::string FormatTwoDecimals(double x);

// --- widening ------------------------------------------------------------------------------------
// A copy of the relief with c = Round(border / X step) (at least 1) cells of
// border on every side: mode 'J' repeats the edge cells, any other mode
// fills with the fill height (mm). A result wider than 32768 cells or taller
// than the row limit sets the error word to 4 and creates no output.
void WidenRelief16File(const std::string& inName, const std::string& outName, char mode, float border, float fill);
void WidenFloatReliefFile(const std::string& inName, const std::string& outName, float border, float fill,
                          char mode);
