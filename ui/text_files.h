// Text files in the editor form: a file opened with the program's captions
// and a window beside the side panel, the fixed work text files by number,
// and the program that other code hands text to.
#pragma once

#include <string>

#include "ui/text_editor_form.h"

// The work text files by number: 0 any file and 1 a ".SOR" file's folder
// (both through the file dialog, kind 10), 2-8 fixed names in the program
// folder, created empty when missing.
constexpr int kWorkTextFileCount = 9;
extern const char* const kWorkTextFiles[kWorkTextFileCount];
constexpr int16_t kWorkTextFolderBlock = 11;

// The request EditTextFileInEditor fills: captions and messages from the
// message file, font "Courier New", the window right-aligned to the side
// panel, widthChars columns wide and heightLines lines high (0: down to the
// bottom of the graphic area).
TTextEditorRequest MakeTextEditorRequest(const std::string& fileName, int widthChars, int heightLines);
// True when the user changed the text.
bool EditTextFileInEditor(const std::string& fileName, int widthChars, int heightLines);
bool EditTextFileWide(const std::string& fileName);
bool EditTextFileSized(int widthChars, int lines, const std::string& fileName);
// False when the file does not exist; else it is opened wide.
bool EditTextFileIfExists(const std::string& fileName);
void OpenWorkTextFile(int number);
// The program texts are handed to: the desktop's opener ("xdg-open") when
// there is one; the path is left as it was otherwise.
void FindWriteProgram(std::string& path);
