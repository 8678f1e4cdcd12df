// Clipping of a vector file to a rectangle, the removal of empty path blocks
// and the array copies of whole layer files.
//
// The clip copies a file segment by segment (Cohen-Sutherland): what lies
// outside the rectangle is cut off, a path that re-enters starts with a move
// at its entry point, and the kept coordinates are shifted by an offset.
// Header and tool records pass unchanged; a path block left without any
// point afterwards disappears with its header.
//
// The array copy repeats the contents of layer files in a row or a
// serpentine grid (rows alternate direction), each copy appended to the file
// it comes from.
#pragma once

#include <cstdint>
#include <string>

// Layer kinds of ArrayLayerFiles (low two bits).
constexpr uint8_t kArrayDrawingLayers = 0;  // "Layer"+n+".TMP", 0 .. highest layer
constexpr uint8_t kArrayToolLayers = 1;     // "WLayer"+n+".TMP", 0 .. 15
constexpr uint8_t kArrayPathLayers = 2;     // "PLayer"+n+".TMP", 0 .. 15
constexpr uint8_t kArrayLayerZero = 3;      // only layer 0
// With the kind: the text lines of "HS01.TMP" are repeated too.
constexpr uint8_t kArrayWithTextLines = 0x10;

// Copies source into target clipped to [minX, maxX] x [minY, maxY], the kept
// coordinates of points (10, 11, 12) shifted by -(shiftX, shiftY); draw 1
// draws the records. Arcs and curves become the line points along them, a
// type-27 start a move (11); 128 and every type not listed are dropped.
void ClipVectorFileToRectangle(const std::string& source, const std::string& target, uint8_t draw, float shiftY,
                               float shiftX, float maxY, float maxX, float minY, float minX);
// Rewrites the file without the path blocks (type 1 .. type 9) that hold no
// point of types 10-12.
void DropEmptyPathBlocks(const std::string& name);

// Asks the array (mode 0 row, 1 grid) and repeats the files of the kind
// (RepeatLayerFiles). The selection goes back into its layer first.
void ArrayLayerFiles(int mode, uint8_t kind);
// The array without the dialog. Drawing layers repeat the current layer,
// or every layer when all layers are the scope (TransformAllLayers); tool
// and path layer files repeat every file without its 12-record tool
// header. Every copy but the first is appended to the file it comes from,
// in ArrayCopyOrder, each position it holds moved (points, extents corners,
// arc centres and curve control points; radii and angles stay). With kArrayWithTextLines the text lines of the
// current layer (of every layer for that scope) are copied to every
// position, the first included, each copy's serial number one step on;
// more than 4000 lines in all: message 6190 and the rest dropped. Nothing
// to repeat: message 42; copies larger than the free disk less 400 KB:
// message 59 and nothing changes. Esc between copies stops the array
// (the text lines are then left alone).
struct TArrayParameters;
void RepeatLayerFiles(int mode, uint8_t kind, const TArrayParameters& p);
