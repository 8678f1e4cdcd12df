// TEMPORARY STAND-IN: see font_services_standin.h.
#include "text/font_services_standin.h"

#include "frame/not_yet_available.h"
#include "frame/program_state.h"

// Resets nothing, and ends the editor loop at once through the command word.
void ResetGlyphEditorView() {}

void RunFontEditorLoop() {
  ShowNotYetAvailable();
  CommandWord = 9900;
}
