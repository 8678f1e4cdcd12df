// Wide lines and the tool-width preview of paths.
//
// A wide line is drawn segment by segment: a filled quadrilateral between the
// half widths (pixels) at its two ends, a filled circle at its end as a round
// cap, and where the width changes by more than a pixel, circles along the
// segment that taper from one width to the other. Segments are clipped to a
// world box 100 pixels larger than the view on every side; a segment whose
// start was cut gets a cap at the cut.
//
// The tool-width preview draws a path as wide as its tool cuts at each
// point's depth (positive z: depth; the tool's radius at that depth).
//
// Preview flags: bits 0-1 = 1: 3D points at or below the current plunge
// level draw as line points; non-zero: widths are the tip radius. Bit 3: all
// in colour 12. Bit 4: the tool of the current layer's number from the tool
// table (else the default tool). Bit 5: tool records in the file are ignored.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "model/vector_records.h"
#include "platform/draw.h"

constexpr int kMaxCircleRadius = 1000;

// The state of one wide drawing run.
struct TWidePen {
  float targetX = 0, targetY = 0;                        // world end of the segment being drawn
  float clipYMin = 0, clipXMin = 0, clipYMax = 0, clipXMax = 0;  // world clip box
  int16_t startWidth = 0;  // half width in pixels at the segment start
  int16_t endWidth = 0;    // half width in pixels at the segment end
  int16_t screenX = 0, screenY = 0;  // current screen point
  uint16_t screenBottom = 0;         // pixel row of the world y min
  int16_t screenLeft = 0;            // pixel column of the world x min
};
extern TWidePen WidePen;
// Set when the last clipping cut the segment's start.
extern uint8_t WideStartClipped;

// DrawPolygon for the small shapes of wide lines (up to 32 points): the same
// pixels, written straight into the frame buffer in copy mode with a solid
// one-pixel pen (or none) and a solid brush (or none).
void FillSmallPolygon(const plat::TPoint* points, int n);
// A filled circle of radius r pixels (at most 1000) at the current screen
// point; nothing for r <= 0.
void DrawFilledCircle(int r);
// The wide segment from the current screen point to (x, y); (x, y) becomes
// the current screen point.
void WideSegmentTo(int x, int y);
// Cuts the world segment to the clip box; false when nothing of it is left.
// Moving the start sets WideStartClipped and carries the start width along.
bool ClipWideSegment(double& x1, double& y1, double& x2, double& y2);
// The wide segment from the pen's world point to (x, y), which becomes the
// pen's world point.
void WideLineToWorldPoint(float x, float y);
// Moves the pen and the screen point to the world point.
void WideMoveToWorldPoint(float x, float y);

// Draws the file's segments as lines of twice the world half width (mm).
void DrawVectorFileWide(const std::string& fileName, int colour, bool clipToWindow, float halfWidth);
// The same for records in memory: the pixels DrawVectorFileWide draws for a
// file of these records (no Esc poll: the caller holds the records).
void DrawRecordsWide(const TVectorRecord* records, size_t count, int colour, bool clipToWindow, float halfWidth);
// Draws a path file with the width of its tool at each depth.
void PreviewToolWidth(const std::string& fileName, uint8_t flags, int colour);
// The same on records in memory with the given tool. A colour below 0 is a
// fixed colour |colour| that layer and colour records do not change.
void DrawBufferWithToolWidth(const TVectorRecord* records, int32_t count, uint8_t flags, int drawMode,
                             const TToolRecord& tool, int colour);
// The default tool of the preview.
// One band of halfWidthPx pixels either side from (x1, y1) to (x2, y2) in
// the colour, clipped to the graphic window (copy mode).
void DrawWideSegmentPx(float x1, float y1, float x2, float y2, int halfWidthPx, int colour);
TToolRecord DefaultPreviewTool();

// Fills the extent's rectangle in xor mode, only when it lies wholly inside
// the world window.
void FillWorldExtentXor(const TExtentsPair& extent, int colour);
// One horizontal line per row y1..y2, each from x1 to x2 + 1.
void FillScreenRectByLines(int x1, int y1, int x2, int y2);
