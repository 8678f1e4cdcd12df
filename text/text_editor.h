// The text editor: the module loop in which the user types and arranges the
// text lines of "HS01.TMP". One line is current; its text is typed into the
// input field, its parameters show in side menu 20, and the commands of the
// side menu, the view bar and the drawing are dispatched until the command
// word reaches 9900.
#pragma once

#include <cstdint>

constexpr int16_t kTextEditorSideMenu = 20;
constexpr uint16_t kLeaveTextEditor = 9900;

// 0 prepares line 1 of an empty job; any other value enters as the job stands.
void RunTextEditorLoop(int start);
// The current line's values into the side menu items.
void ShowTextLineParams();
// The view commands and the other commands of the loop besides the line
// parameters; every other code does nothing.
void RunTextEditorCommand(uint16_t code);
// Command 41: a click on a line makes it current, a click beside every line
// makes a new one there.
void PickTextLine();
// Command 1349.
void ZoomToCurrentTextLine();
// Command 1301: the block of all lines fitted into the layout area.
void FitTextBlockFromEditor();
// Command 1302: the current line placed beside a picked object, paragraph
// mode off.
void PlaceTextLineAtObject();
