// TEMPORARY STAND-IN for the text, sign and plate services, to be replaced
// when that subsystem is built: the commands of the text subsystem and the
// dialog services it lends. Each body does nothing, or the least its callers
// need.
// Callers: app/dispatcher and app/program_start.
#pragma once

#include <cstdint>
#include <string>

void FreePlateAndSignBuffers();

// --- commands of the main dispatcher: until the text subsystem is built each
// says it is not yet available and changes nothing.
void RunTextSignWindow();
void DispatchTextSignCommand();
void RunLayoutFunctionsWindow();
void RunNewSerialPlateCommand();
void RunNewSignCommand(int mode);
void MarkInCurrentLayer(int mode);
void RunLayerContourPass();
void RunGraphicTextCommand();
void RunInsertTextCommand();
// The text line at the cursor: no text lines can be edited yet, so nothing is picked.
void PickTextLineAtCursor(uint8_t layer);
