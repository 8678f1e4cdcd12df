// The texts of a text job as a plain text file: "HS05.TMP" in the program
// folder, one text per line in the Windows code page, CR LF line ends,
// optionally each line behind its three-digit line number and ":". The job
// keeps its texts in the DOS code page; eleven characters differ (the table
// of frame/codepage, used both ways), every other code passes unchanged. A
// text of the single code 1 or a single blank stands for an empty line.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kTextExchangeFileName = "HS05.TMP";
// Its temporary while it is written (no user's file: not offered at start).
constexpr const char* kTextExchangeTempName = "HS05.$$$";
// Lines read back into the job at most.
constexpr int32_t kTextExchangeLinesMax = 4000;

// The eleven characters of the table, every character of the text.
void ConvertDosTextToWin(std::string& text);
void ConvertWinTextToDos(std::string& text);

// Writes the texts of the job file into "HS05.TMP", numbered as "001:" when
// asked; count is the number of lines written (0, with an empty
// "HS05.TMP", when the job file is missing or holds only its head). The
// file is written whole or not at all: false (count 0, the old file kept)
// when it could not be, told once in words.
bool ExportTextLinesToText(const std::string& jobFile, bool numbered, int32_t& count);

// Reads the lines of "HS05.TMP" into the texts of the records with the
// 0-based indexes first .. last of the job file (created with a fresh head
// when missing). Existing records keep their parameters and get the new
// text; records beyond the job's count are appended with the parameters of
// the line before, one line spacing lower. Without stripNumbers an empty
// line of the file is skipped; with it a "NNN:" prefix is dropped and an
// empty line keeps its record (text code 1). With cut the job ends after the
// last line of the file, else the remaining lines of the range get a blank
// text. At most 4000 lines (indexes up to 3999) are written; nothing happens
// without "HS05.TMP".
void ImportTextLinesFromText(const std::string& jobFile, bool cut, bool stripNumbers, int32_t first,
                             int32_t last);

// The texts of the job "HS01.TMP" edited as plain text: written to
// "HS05.TMP" (numbered when asked), opened in the text editor, and read
// back into the job (cut after the file's last line, at most 4000 lines)
// only when the editor reports a change; an unchanged edit leaves the job
// byte for byte. True when the text was changed.
bool EditTextLinesAsText(bool numbered);
