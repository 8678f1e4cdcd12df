// Point and line data into the relief: NC programs, vector files, measured
// point lists (ASCII, Mach3, ACSYS, WinPC-NC MES, Kuhlmann ASC/IBL/MF,
// Gauss-Krueger) and DXF support points. Every source becomes one vector
// file of lines (a type-11 start, then type-12 points with heights); the
// common build proposes a grid step from the spacing of the data, shows the
// file in an oblique preview, asks the grid in the new-relief form and
// draws the lines into the new relief.
//
// The current relief goes to "RELAR0.BAK" before the form; a cancel or Esc
// anywhere, or a failed build, brings it back with the view as it was. A
// point box beyond what a relief can hold is refused (message 9790) before
// the relief is touched.
//
// Blocks: 9 the folder of ".LG1" files, 50 the folder of relief imports,
// 55 (8 bytes) the ASCII import settings: 16-bit build mode at bytes 0-1,
// 16-bit line rule at bytes 2-3.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int16_t kPointImportSettingsBlock = 55;
constexpr int kPointImportSettingsSize = 8;
constexpr int kPointGapDefault = 4;  // cells filled between lines, both ways

// The per-table limit of the spacing analysis.
constexpr int kSpacingTableMax = 100;

// The most frequent distance in X and in Y between consecutive points and
// line starts (types 10, 11, 12; rounded to 0.001 mm for the analysis);
// 0 for a direction without any.
void AnalysePointSpacing(const std::string& vectorFile, float& spacingX, float& spacingY);

// X and Y over the records of types 10, 11 and 27 and the points (type 12,
// also Z); a type-156 record raises the Z maximum to its Y. An empty file
// keeps the start values (X and Y from +100000 down and -100000 up, Z from
// 9999 down and -9999 up).
TVectorExtentsPair ComputePointFileExtents(const std::string& vectorFile);

// The step proposals as the build takes them: below 0.0005 mm becomes
// 0.0005; a larger proposal less than 1.1 times the smaller takes its value.
void EvenStepProposals(float& stepX, float& stepY);

// DXF support points: the first point after each line start of source.
// Points closer than threshold (XY) to the previous one are chained into a
// line of target (types 11 and 12, z negated); a farther one breaks the
// chain. False on a file fault.
bool ChainDxfSupportPoints(const std::string& source, const std::string& target, float threshold);

// The file in a fixed oblique view (turned 20 degrees, tilted 60 degrees)
// with its box and the corner labels "lu" and "ro"; abort when Esc ended
// the drawing.
void PreviewPointFile3D(const std::string& vectorFile, const TVectorExtentsPair& extents, bool& abort);

// The common build. dialog: true shows the two gap widths in the form.
// Arcs and curves of the file are built along the points on them. True
// when the new relief stands.
bool BuildReliefFromPointFile(const std::string& vectorFile, const std::string& title, int16_t gapX, int16_t gapY,
                              uint8_t buildMode, bool dialog, float stepY, float stepX);

// The sources (commands 3303, 3304, 3307 and the lines of the import menu).
void ImportLg1LinesRelief();
void ImportDinIsoLinesRelief();
void ImportMirrorSurfaceRelief();
void ImportAsciiPointsRelief();
void ImportMach3PointsRelief();
void ImportAcsysPointsRelief();
void ImportGaussKruegerRelief();
void ImportWinPcNcMesRelief();
void ImportDxfSupportPointsRelief();
void ImportNcGrafRelief();
void ImportKuhlmannRelief();

