// The relief as VDA-FS 2.0 bicubic surface patches (format 2 of the surface
// export). The grid is cut into start blocks of a sixth of each side (at
// most 200 cells); each block becomes one bicubic Bezier patch whose inner
// control heights are corrected (at most 20 times) until the patch, sampled
// curve by curve, stays within the tolerance at the block's grid points;
// otherwise the block is split into halves or quarters and fitted again,
// down to blocks of at most 4 cells each way, written as fitted.
//
// The file: 82-byte lines, the content padded to 71 characters, a blank,
// the line number times ten in eight digits, CR LF.
//   "VDADAT    = HEADER / n"  n lines follow: the short header (3 lines:
//                             stars, "VDAFS Version      : 2.0", stars) or,
//                             with the sender texts of "VDAKOPF.TXT" in the
//                             program folder (company, four address lines),
//                             the long one (12 lines)
//   "S0000001  = SURF / 1,1,0.,1.,0.,1.,4,4,"  then 48 numbers, 4 a line:
//                             the power-basis coefficients A = M P M^T of x,
//                             then y, then z (p, the power of s along the net
//                             rows, varying fastest), each " d.dddddddE+dddd"
//   "VDADAT    = END"
// Blocks that start on the last grid column or row are empty and write no
// patch; cells without height enter at the relief's lowest height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/machining/relief_surface_export.h"

constexpr const char* kVdaSenderFileName = "VDAKOPF.TXT";
constexpr int kVdaLineContent = 71;
constexpr int kVdaLineBytes = 82;
constexpr int kVdaMaxBlockCells = 200;

// The sender texts of the long header; an empty company gives the short one.
struct TVdaSender {
  std::string company;
  std::string address[4];
};
// The five lines of "VDAKOPF.TXT" (company, then the address lines); empty
// texts when the file is missing.
TVdaSender ReadVdaSender();

// The whole file in memory; returns the patch count. A confirmed Esc ends
// the fit early and sets *stopped (when given): the bytes are then no whole
// surface.
uint32_t BuildVdaPatchBytes(const TReliefExportGrid& g, const TVdaSender& sender, const std::string& title,
                            const std::string& date, float tolerance, std::string& out,
                            TFaceCountCallback progress, bool* stopped = nullptr);
// The number text: 16 characters, " 1.2345678E+0002" or "-…", zero " 0.0000000E+0000".
std::string FormatVdaNumber(double x);

// The export run of a relief file (message 42 without rows); true when the
// file was written. Stopped by Esc it writes nothing and says so.
bool ExportReliefPatches(const std::string& reliefName, const std::string& outName, float tolerance);
