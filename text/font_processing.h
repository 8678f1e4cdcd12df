// Font processing: every glyph of a font turned into the milling paths of
// one engraving tool, stored in a copy of the font under a new name.
//
// Each glyph of the codes 32 .. 255 is rendered into "VekAR3.TMP", thinned
// into "VekAR1.TMP", oriented by nesting, checked for self-intersections,
// offset by the tool's cutting radius and cleared by the chosen strategy
// into "VekAR10.TMP", ordered nearest-first into "VekAR11.TMP", then either
// fitted with arcs or snapped to the 0.001 mm grid into "VekAR2.TMP", which
// becomes the glyph of the copy. A glyph that fails keeps the code it had.
//
// Parameter block 36 (12 bytes) keeps the dialog's values:
//   OFFSET SIZE DESCRIPTION
//        0    4 offset width, float32 mm (0.01 .. 10)
//        4    4 path spacing, float32 mm (0.01 .. 10)
//        8    1 corner style: 0 sharp, 1 round
//        9    1 strategy letter 'C', 'D' or 'E'
//       10    1 preview: 0 none, 1 each result drawn as a wide stroke
//       11    1 pacing: 0 run through, 1 a second per glyph, 2 a key per glyph
#pragma once

#include <cstdint>
#include <string>

#include "paths/compensation_settings.h"
#include "text/font_editor_state.h"

constexpr int16_t kFontProcessingBlock = 36;
constexpr int kFontProcessingBlockBytes = 12;
constexpr float kFontProcessingMinWidth = 0.01f, kFontProcessingMaxWidth = 10.0f;
// The failure list ends the run once it is longer than this.
constexpr size_t kFontFailureListLimit = 60;

struct TFontProcessingParams {
  std::string target;         // name of the processed font file
  float offsetWidth = 0.15f;  // the tool's cutting radius at its depth, mm
  float pathSpacing = 0.1f;   // step between clearing paths (the tool's tip radius), mm
  uint8_t cornerStyle = 1;    // 0 sharp, 1 round
  char strategy = 'D';        // 'C', 'D' or 'E'
  uint8_t preview = 0;        // 1: draw each result wide
  int16_t pacing = 0;         // 0 run through, 1 pause a second, 2 wait for a key or click
  uint8_t result = 0;         // 2 start, 3 cancelled
};

// Per-glyph results of ProcessGlyphOutline.
enum TGlyphProcessResult : uint8_t { kGlyphFailed = 0, kGlyphEmpty = 1, kGlyphProcessed = 2, kGlyphAborted = 3 };

struct TFontProcessingRun {
  uint16_t processed = 0;
  std::string failures;  // the failed characters, separated by ","
  uint8_t aborted = 0;
  bool storeFailed = false;  // a glyph could not be written into the copy
  TCompensationSettings block7{};
  double arcTolerance = 0;
};

// The default target: an empty name gives "KeinName.HZE"; otherwise a
// leading capital 'G' becomes 'Z' and any other first character 'G'.
std::string MakeProcessedFontName(const std::string& name);

// The font name stored in the processed font's header: the source's font
// name and the offset width ("DejaVu Sans Fräsbahnen 0.15"), the source's
// name cut so that the whole fits the header's 32 characters. The chooser
// lists it beside its source.
std::string MakeProcessedFontTitle(const std::string& sourceTitle, float offsetWidth);

// True when the target, or the program-folder file it is processed in,
// names the source font's file (the program finds names whatever their
// case, so "G1.HZE" is the file "g1.HZE").
bool IsProcessingTargetSource(const std::string& target, const std::string& source);
// The program-folder file in which the glyphs of target are processed (its
// name and extension); a target elsewhere receives a copy at the end.
std::string ProcessedFontWorkName(const std::string& target);

// The initial values overwritten by parameter block 36 (values outside the
// field limits or unknown letters keep the initial ones).
void LoadFontProcessingParams(TFontProcessingParams& p);
void SaveFontProcessingParams(const TFontProcessingParams& p);

// The local copy of block 7 with the corner angles of the corner style
// (0: 150 degrees, 1: 20 degrees) and the arc tolerance of block 0.
void PrepareFontProcessingRun(const TFontProcessingParams& p, TFontProcessingRun& run);

// Shows and runs the dialog; leaves 2 (start) or 3 (cancel) in p.result.
void RunFontProcessingDialog(TFontProcessingParams& p);

// Fills the offset width (selector 1: tip radius + tan(angle) x depth) or the
// path spacing (selector 2: tip radius) from a tool chosen in the tool list;
// nothing unless the depth is above 0 and the tip radius or the angle is.
// toolIndex is the list's place, kept for the rest of the dialog.
void TakeRadiusFromTool(int selector, TFontProcessingParams& p, int16_t& toolIndex);
// The values of one tool applied as TakeRadiusFromTool does; false when the
// tool changes nothing.
bool ApplyToolRadius(int selector, float depth, float tipRadius, float angleDegrees, TFontProcessingParams& p);

// Processes one rendered glyph (source) into target.
TGlyphProcessResult ProcessGlyphOutline(const std::string& source, const std::string& target,
                                        const TFontProcessingParams& p, const TFontProcessingRun& run);

// Appends a failed character to the list.
void AddFontFailure(TFontProcessingRun& run, uint8_t ch);
// The closing report's three lines.
std::string FormatFontProcessingReport(const TFontProcessingRun& run);
void ReportFontProcessing(const TFontProcessingRun& run);

// Every glyph of the target font processed (the target is the font loaded
// when it is called); stops on Esc, error code 1, a long failure list or a
// glyph that cannot be stored.
void ProcessFontGlyphs(TFontEditorState& state, const TFontProcessingParams& p, TFontProcessingRun& run);

// Command 8978 of the font editor.
void RunFontProcessing(TFontEditorState& state);
// The run after an accepted dialog: copy, process, report.
void RunFontProcessingWith(TFontEditorState& state, const TFontProcessingParams& p);
