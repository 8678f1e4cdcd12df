// The doors through which the model reaches the screen and the user, one
// for each folder above that serves it (the toolkit, the view, the texts),
// and two single hooks. The model holds data and files only; the layers
// above set these at program start (InstallModelHooks, app/hook_setup.h).
// The defaults do nothing and answer "go on", so the model works without a
// screen.
#pragma once

#include <cstdint>
#include <string>

struct TVectorRecord;
struct TExtentsPair;
struct TTextJobHead;
struct TTextParams;
struct TTextPlacement;

// --- the toolkit's door: prompts, questions and the Esc check (ui/) --------------------------------
struct TModelUiDoor {
  // The prompt line: line 0 or 1, the text, background and text colour.
  void (*showPrompt)(int16_t line, const std::string& text, int16_t background, int16_t textColor);
  // Not 0 when Esc was pressed and the abort confirmed.
  uint8_t (*checkEscape)();
  // The question with three picture buttons (AskWithPictureButtons); the
  // default leaves the result unchanged.
  void (*askPictureButtons)(const std::string& title, const std::string& message,
                            const std::string& caption1, const std::string& picture1,
                            const std::string& caption2, const std::string& picture2,
                            const std::string& caption3, const std::string& picture3, int16_t f1Result,
                            int16_t f2Result, int16_t& result);
  // Clears the prompt strip above the drawing for a notice.
  void (*clearPromptStrip)();
  // Gives the drawing area back after a notice.
  void (*restoreGraphicArea)();
  // Draws the layer button again with the current layer, where the bar
  // shows it: an undone or redone store makes its own layer current.
  void (*redrawLayerButton)();
};
extern TModelUiDoor ModelUiDoor;

// Flags of DrawVectorFile.
constexpr uint8_t kDrawTravelMoves = 4;      // reach contour starts by grey lines
constexpr uint8_t kDrawIgnoreColours = 8;    // skip colour records (151)
constexpr uint8_t kDrawDotBeforeLine = 16;   // a pixel at each line start
constexpr uint8_t kDrawIgnoreLayers = 64;    // skip layer records (128)

// --- the view's door: drawing into the view and waiting in it (view/) -------------------------------
struct TModelViewDoor {
  // A warning beep of the given code.
  void (*beep)(int32_t code);
  // Waits until no mouse button is down.
  void (*waitMouseRelease)();
  // Draws a vector file into the view: drawing mode, colour and the flags
  // above.
  void (*drawVectorFile)(const std::string& name, int mode, int colour, uint8_t flags);
  // Draws one record in the view with the current pen.
  void (*drawVectorRecord)(const TVectorRecord& record);
  // The view's scale in pixels per millimetre (0: no view), for pick
  // tolerances given in pixels.
  float (*viewScale)();
  // A square mark of size s around the world point, in the current pen.
  void (*drawSquareMark)(int s, float x, float y);
  // Waits the milliseconds or until input arrives.
  void (*waitForInput)(uint32_t ms);
  // Stores the layout area and its details in the parameter file.
  void (*saveLayoutArea)();
  // Ends a run of records drawn through ModelViewDoor.drawVectorRecord: draws a dashed
  // contour still held back.
  void (*flushDrawnRecords)();
  // Draws the file alone in the view over the extent, by view kind
  // (RedrawFileInView).
  void (*redrawFileInView)(const std::string& name, const TExtentsPair& extent, uint8_t viewKind);
};
extern TModelViewDoor ModelViewDoor;

// --- the texts' door: fonts and text lines (text/) ------------------------------------------------
struct TModelTextDoor {
  // The font chooser, showing the sample text: the chosen font file, or an
  // empty name for no choice (the default).
  void (*chooseFontFile)(std::string& fontFileName, const std::string& sampleText);
  // Measures a text line in its font and places it (ComputeTextPlacement,
  // nothing drawn); the parameters get the kind's width values. False: no
  // placement, the line is left out (the default, without fonts).
  bool (*placeTextLine)(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement);
  // Converts a placed text line into vector records appended to the data-file
  // slot (ConvertTextLineToVectors). The default, without fonts, writes
  // nothing.
  void (*convertTextLine)(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                          uint16_t slot);
  // Renders a text line on a circle (placed already) into a scratch vector
  // file in its layer's colour and gives the extent of its glyphs. False: not
  // rendered (the default, without fonts); the line then counts by its band.
  bool (*textLineGlyphExtent)(const TTextJobHead& head, TTextParams& params, TTextPlacement& placement,
                              TExtentsPair& extent);
};
extern TModelTextDoor ModelTextDoor;

// Puts the remembered settings of the selection transform back to their
// start values (ResetTransformSettings).
extern void (*ResetTransformSettingsHook)();
// Tool places 0-49 back to default tools in their layers' colours
// (ResetFirstToolRecords).
extern void (*ResetLayerToolRecordsHook)();
