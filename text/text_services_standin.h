// TEMPORARY STAND-IN for the text, sign and plate services, to be replaced
// when that subsystem is built: the commands of the text subsystem and the
// dialog services it lends. Each body does nothing, or the least its callers
// need.
// Callers: app/dispatcher, app/program_start, text/text_sign_entries,
// text/text_line_input and text/text_line_operations.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

void FreePlateAndSignBuffers();

// --- commands of the main dispatcher: until the text subsystem is built each
// says it is not yet available and changes nothing.
void RunTextSignWindow();
void RunLayoutFunctionsWindow();
void RunNewSerialPlateCommand();
void RunNewSignCommand(int mode);
void RunInsertTextCommand();

// --- the windows the text and sign dispatcher opens.
void RunSignWindow();
void RunSerialPlateWindow();
