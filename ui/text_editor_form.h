// The plain-text editor form: the program's one window for editing a text
// file (the journal, the layer report, the property store, help topics, any
// text file). A modal form drawn into the main window: caption, the menus
// "Datei" and "Bearbeiten", a text area with both scroll bars, caret and
// selection (mouse, Shift + keys), undo, the platform's text clipboard, a
// find and a replace panel, printing on the printer service's pages. The
// text is held in the Windows code page as the file has it; lines end in
// CR LF when saved.
//
// The caller describes everything in a TTextEditorRequest; an empty text
// keeps the form's own German caption or message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTextEditorRequest {
  std::string caption;
  std::string fileName;      // loaded at show, saved by "Ja" on closing
  std::string fontName;      // taken when longer than 2 characters
  int32_t fontSize = 0;      // points, taken when 8..99
  int32_t left = 0, top = 0, width = 0, height = 0;  // applied when plausible; written back at close
  // The 17 menu captions in this order: Datei, Neu, Öffnen, Speichern unter,
  // Druckeinrichtung, Drucken, Beenden, Bearbeiten, Rückgängig, Ausschneiden,
  // Kopieren, Einfügen, Löschen, Suchen, Weitersuchen, Ersetzen, Alles markieren.
  std::string menuCaptions[17];
  std::string askCaption, askText;  // used only when both are given
  std::string errorTitle, loadErrorText, saveErrorText;
  std::string filter;               // "Text|*.txt|Alle|*.*"
  std::string defaultExtension;     // with its dot
  std::string printTitle;
};

constexpr int kEditorMenuCount = 17;
// The form's own menu captions ("&" marks the letter of the access key).
extern const char* const kEditorMenuCaptions[kEditorMenuCount];
enum TEditorMenu : int {
  kMenuFile = 0, kMenuNew, kMenuOpen, kMenuSaveAs, kMenuPrinterSetup, kMenuPrint, kMenuQuit, kMenuEdit,
  kMenuUndo, kMenuCut, kMenuCopy, kMenuPaste, kMenuDelete, kMenuFind, kMenuFindNext, kMenuReplace,
  kMenuSelectAll
};

// --- the text and its operations (no drawing) ---------------------------------------------
struct TEditorText {
  std::string text;        // lines joined by "\n"
  size_t selStart = 0;     // also the caret when nothing is selected
  size_t selLength = 0;
  size_t anchor = 0;       // the fixed end of a selection made with Shift
  size_t caret = 0;        // the moving end
  bool modified = false;
  std::vector<std::string> undoTexts;  // the text before each change
  std::vector<size_t> undoCarets;
};

// -1 when what or text is empty or start lies beyond the end; else the
// first position from start where all of what matches (case-insensitive
// unless matchCase).
int FindTextFrom(const std::string& text, const std::string& what, int start, bool matchCase);
// Find: from the end of the selection, or from 0 when nothing is selected;
// a hit is selected. False: no hit, nothing changed.
bool FindInEditor(TEditorText& t, const std::string& what, bool matchCase);
// Single replace: the next hit from the end of the selection (or 0) is
// replaced and the replacement selected.
bool ReplaceOnceInEditor(TEditorText& t, const std::string& what, const std::string& with, bool matchCase);
// Every hit from 0 is replaced; the search goes on behind the inserted
// text, so a replacement that holds the search text ends. The count.
int ReplaceAllInEditor(TEditorText& t, const std::string& what, const std::string& with, bool matchCase);

void SetEditorText(TEditorText& t, const std::string& text);  // no undo, not modified
void SelectInEditor(TEditorText& t, size_t start, size_t length);
void ReplaceSelection(TEditorText& t, const std::string& with);  // undoable, sets modified
bool UndoInEditor(TEditorText& t);
// Moves the caret; with extend the selection grows from its anchor.
void MoveCaret(TEditorText& t, size_t position, bool extend);
std::string SelectedText(const TEditorText& t);
// Line and column of a position, and back (columns beyond a line's end give its end).
void PositionToLineColumn(const std::string& text, size_t position, int& line, int& column);
size_t LineColumnToPosition(const std::string& text, int line, int column);
int EditorLineCount(const std::string& text);

// The file's bytes as editor text (CR LF, LF or CR ends a line) and back (CR LF).
std::string EditorTextFromFile(const std::string& bytes);
std::string EditorTextToFile(const std::string& text);
// Loads the file's lines; false when it cannot be read.
bool LoadEditorFile(const std::string& name, std::string& text);
// Saves the lines through the whole-file save; false on failure.
bool SaveEditorFile(const std::string& name, const std::string& text);

// The error message text: with the title and the error text given,
// title ":" CR text CR file; else "Fehler:" CR the built-in text CR file.
std::string EditorErrorText(const TTextEditorRequest& request, bool save, const std::string& file);
// The name save-as takes: + the default extension (or ".txt") when it has none.
std::string EditorSaveName(const TTextEditorRequest& request, const std::string& chosen);
// The window bounds at show: the request's when plausible for a window of
// the given size, else the form's own.
void EditorBounds(const TTextEditorRequest& request, int windowWidth, int windowHeight, int& left, int& top,
                  int& width, int& height);
// The lines of the text as a printer lays them on pages of linesPerPage.
std::vector<std::vector<std::string>> EditorPrintPages(const std::string& text, int linesPerPage);

// Prints the text (Windows code page) as text on the printer service's
// pages, 10-point fixed-pitch lines, as many pages as it takes; true when
// the document was delivered.
bool PrintTextPages(const std::string& text, const std::string& title);

// --- the form -------------------------------------------------------------------------------
// Shows the form modally; the modified flag as it stands after closing
// (also after "Nein" to the closing question, and after save as).
bool RunTextEditor(TTextEditorRequest& request);

// The boxes of the running form (window pixels), for scripts and tests.
enum TEditorControl : int {
  kEditorText = 0, kEditorMenuFile, kEditorMenuEdit, kEditorFindField, kEditorReplaceField,
  kEditorFindNextButton, kEditorReplaceButton, kEditorReplaceAllButton, kEditorPanelClose,
  kEditorMatchCase, kEditorControlCount
};
struct TEditorBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
TEditorBox GetTextEditorBox(int control);
// The dropdown line of menu item i while its menu is open.
TEditorBox GetTextEditorMenuItemBox(int item);
