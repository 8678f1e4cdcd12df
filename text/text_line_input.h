// The text editor's input field: the current line's text typed at the top
// of the drawing area, every change written and drawn at once; its keys, its
// popup menu and the line editing of one editor pass.
#pragma once

#include <cstdint>
#include <string>

// Editing codes the input field ends with (0: go on).
constexpr uint8_t kEditNext = 2, kEditLeave = 3, kEditUp = 4, kEditDown = 5, kEditPageDown = 6, kEditPageUp = 7;
constexpr uint8_t kEditJoinPrevious = 10, kEditJoinNext = 11, kEditHelp = 16, kEditAsText = 44;
constexpr uint8_t kEditFirstLine = 123, kEditLastLine = 124, kEditKerning = 155;

struct TTextInputField {
  std::string text;
  int cursor = 1;       // 1 before the first character, length + 1 behind the last
  int limit = 100;      // characters the field takes
  int startCursor = 0;  // where the next run starts; 0 behind the text
};
extern TTextInputField TextInput;

// min(window width / 8 - 1, 100).
int TextFieldLimit(int windowWidth);
// Inserts at the cursor while the text is shorter than the limit.
bool InsertTextChar(TTextInputField& field, uint8_t character);

// What a key asks beyond its editing code.
enum TTextFieldAction : uint8_t { kFieldNothing = 0, kFieldPopup = 1, kFieldCharacterList = 2 };
// One key (extended: the code after a 0) on the field; returns the editing
// code. paragraphMode, line and count decide Backspace and Del at the ends.
uint8_t HandleTextFieldKey(TTextInputField& field, uint8_t key, bool extended, bool paragraphMode, int line,
                           int count, TTextFieldAction& action);

// One run of the input field on text (changes are written as they are typed).
uint8_t EditTextLineInput(std::string& text);
// The field's popup; may set the editing code.
void RunTextLinePopup(uint8_t& code);
// The line editing of one editor pass: until Esc, the right button, a
// repaint or a left click.
void RunTextLineEditing();
