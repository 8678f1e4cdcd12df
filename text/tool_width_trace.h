// The trace of the drawing as the tools cut it (command 1306): every visible
// layer drawn as strokes as wide as its tool cuts, compensated contours as
// their offset paths, drill, spiral, countersink and pocket objects as the
// paths their machining generates, path files piece by piece with the tool
// of each piece, the text lines of "HS01.TMP" as their glyphs; each layer's
// own contours thin on top. It only draws: layer files, the text job and
// the settings stay as they are.
//
// Settings: byte 101 of parameter block 0 (153 bytes):
//   bit 2  the tool's cutting radius at its plunge depth (else its tip radius)
//   bit 3  compensated contours through the contour offset engine (else the
//          sideways offset of open paths)
//   bit 4  closed contours also filled (the area fill, one row per pixel)
// Layer n takes tool n of the tool table (block 15); the store, when it
// holds marked objects, the current layer's tool, in colour 12. A tool of
// change station 0 (no tool) cuts no width: its layer shows only its thin
// contours.
//
// Start codes (z of a contour's start): -1 inside and -2 outside
// compensation of a closed contour (end within 0.001 of its start); below
// -999 an object of the property store (drilling, spiral drilling,
// countersink, pocket). A contour of more than kTraceContourPoints points
// is drawn along itself, whatever its code.
//
// Contours are held in memory; plain ones are drawn in batches, and the
// offset engine works on records in memory. Work files: "VekAR2.TMP" the
// contour of an object, a fill or the sideways offset, and the path drawn
// for it (a text line's glyphs too); "VekAR10.TMP" the offset path of a
// pocket, a fill or the sideways offset; "VekAR11.TMP" and "VekAR2" the
// finishing contour of a pocket.
//
// Failures: Esc (confirmed) sets error code 1 and stops the trace; an offset
// that cannot be built is reported at once and marked with a cross in
// colour 12, and the trace goes on; a hole narrower than the tool shows
// message 1425 and no trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/property_store.h"
#include "model/vector_records.h"

constexpr uint8_t kTraceRadiusAtDepth = 4;
constexpr uint8_t kTraceOffsetEngine = 8;
constexpr uint8_t kTraceFillAreas = 16;
// Longest contour traced by its start code.
constexpr int32_t kTraceContourPoints = 5000;
// Widths up to this draw no stroke, only the fill.
constexpr float kTraceThinnestStroke = 0.0011f;
// Widths up to this are not offset (failure cross) and cut no pocket.
constexpr float kTraceThinnestOffset = 0.01f;
// A compensated contour's end lies this close to its start.
constexpr float kTraceClosedGap = 0.001f;
// Records read per block: contour files, path files.
constexpr int32_t kTraceContourBlock = 1000;
constexpr int32_t kTracePathBlock = 5000;
// Hatch spacing of a pocket in trace widths: 2 - 10 / 50.
constexpr float kTracePocketHatchFactor = 1.8f;
// Ramp angle handed to the pocket's depth passes (degrees).
constexpr float kTracePocketRampAngle = 20.0f;
constexpr int16_t kTraceStoreColour = 12;
constexpr int16_t kTraceCrossColour = 12;

// Command 1306 of the main menu, the text editor and the text window.
// ErrorCode is 0 unless Esc stopped the trace (1) or a failure was left.
void ShowMillingTrace();

// The trace width of a tool: 0 without a change station, else its cutting
// radius at the plunge depth (settings bit 2) or its tip radius; 0 for a
// value that is no width.
float ComputeTraceWidth(const TToolRecord& tool, uint8_t settings);

// --- the per-object machining, as the trace calls it ----------------------------------------
// The kind (0, or -999 .. -996) and the four numbers of the property line of
// the object whose number the start z carries.
void LookUpObjectMachiningProperty(TPropertyKind& kind, float (&numbers)[4], float startZ);
// The hole paths, appended to "VekAR2.TMP"; message 1425 and nothing when
// the hole is narrower than the width.
void GenerateDrillPath(const TVectorRecord& position, const TToolRecord& tool, int16_t colour, float width,
                       float first);
void GenerateSpiralDrillPath(const TVectorRecord& position, const TToolRecord& tool, int16_t colour, float width,
                             float third, float second, float first);
void GenerateCountersinkPath(const TVectorRecord& position, const TToolRecord& tool, int16_t colour, float width,
                             float fourth, float third, float second, float first);
// The clearing passes of a pocket over the hatched contours (and, for mode
// 'L', the finishing contours) appended to target.
void GeneratePocketClearing(const std::string& hatched, const std::string& finishing, const std::string& target,
                            char mode, float distance, float rampAngle, float clearingStep, float plungeDepth,
                            float finalDepth);

// The trace's pocket: the contour (written to "VekAR2.TMP") offset inwards
// by the width (and the tool's finishing allowance), hatched and cleared
// in passes into "VekAR2.TMP", which is emptied when the offset fails
// (false). The tool's step per pass defaults to its plunge depth.
bool GenerateTracePocketPath(const std::vector<TVectorRecord>& contour, TToolRecord& tool, int16_t colour,
                             float width, uint8_t settings);

// A piece of a path file drawn as the tool cuts it (the tool-width
// preview): with tipOnly the tip radius, else the radius at each depth, 2D
// points at the tool's plunge depth.
void DrawToolPathPiece(const std::vector<TVectorRecord>& piece, bool tipOnly, int16_t colour,
                       const TToolRecord& tool);
