// The plain-text editor form.
// Sections: texts and captions; the text operations (find, replace, undo,
// positions); files and messages; bounds and print pages; the form (layout,
// drawing, input, menus, panels, the modal loop).
#include "ui/text_editor_form.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "frame/codepage.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/print_jobs.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "platform/system.h"
#include "platform/window.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/panels.h"
#include "view/character_cells.h"

// DOS code page, as every text of the program.
const char* const kEditorMenuCaptions[kEditorMenuCount] = {
    "&Datei", "&Neu", "\x99&ffnen...", "Speichern &unter...", "Druck&einrichtung...", "&Drucken...",
    "&Beenden", "&Bearbeiten", "&R\x81" "ckg\x84ngig", "&Ausschneiden", "&Kopieren", "&Einf\x81gen",
    "&L\x94schen", "&Suchen", "&Weitersuchen", "Erset&zen", "Alles &markieren"};

namespace {

constexpr const char* kEditorOwnCaption = "Texteditor - []";
constexpr const char* kEditorAskCaption = "Abfrage";
constexpr const char* kEditorAskText = "Ge\x84nderten Text \x81" "bernehmen?";
constexpr const char* kEditorLoadError = "Die Textdaten konnten nicht geladen werden!";
constexpr const char* kEditorSaveError = "Die Textdaten konnten nicht geschrieben werden!";
constexpr const char* kEditorDefaultFilter = "Textdateien (*.txt)|*.txt|Alle Dateien|*.*";
constexpr const char* kEditorDefaultPrintTitle = "TextEditor";
constexpr int kEditorDefaultLeft = 308, kEditorDefaultTop = 194, kEditorDefaultWidth = 536, kEditorDefaultHeight = 351;
// Indexed by menu item in the same order as kEditorMenuCaptions, so an inserted item has to be
// added to both. These are display texts; the keys themselves are bound in HandleEditorKey.
constexpr const char* kEditorMenuShortcuts[kEditorMenuCount] = {
    "", "Strg+N", "Strg+O", "Strg+S", "", "Strg+P", "", "", "Strg+Z", "Strg+X", "Strg+C", "Strg+V",
    "Strg+Entf", "Strg+F", "F3", "Strg+R", "Strg+A"};

// Works byte for byte and keeps the length, so a position found in the lowered copy is valid in
// the original text.
std::string EditorLower(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Captions and messages are held in the DOS code page, while the raw drawing calls and message
// boxes here are given Windows characters. One byte stays one byte.
std::string EditorWinText(const std::string& dos) {
  std::string r = dos;
  for (char& c : r) c = char(MapOemCharToAnsi(uint8_t(c)));
  return r;
}

// The letter after "&" in a caption, in capitals; 0 when it has none.
uint8_t EditorAccessLetter(const std::string& caption) {
  // A mark at the very end has no letter behind it and gives 0, which HandleEditorAccessLetter
  // does not accept for a menu title.
  const size_t at = caption.find('&');
  if (at == std::string::npos || at + 1 >= caption.size()) return 0;
  return uint8_t(std::toupper(static_cast<unsigned char>(caption[at + 1])));
}

std::string WithoutAccessMark(const std::string& caption) {
  std::string r;
  for (char c : caption)
    if (c != '&') r += c;
  return r;
}

}  // namespace

// --- the text operations ------------------------------------------------------------------

int FindTextFrom(const std::string& text, const std::string& what, int start, bool matchCase) {
  // An empty search text finds nothing. ReplaceAllInEditor depends on that: a hit of length 0 with
  // an empty replacement would not move it forward. A start equal to the text's size is allowed
  // and finds nothing either.
  if (what.empty() || text.empty() || start < 0 || size_t(start) > text.size()) return -1;
  const size_t hit = matchCase ? text.find(what, size_t(start)) : EditorLower(text).find(EditorLower(what), size_t(start));
  return hit == std::string::npos ? -1 : int(hit);
}

// Starts a fresh document, with nothing to undo and no change recorded. The menu's New and Open do
// not come here; they replace the text as an edit that can be undone.
void SetEditorText(TEditorText& t, const std::string& text) {
  t.text = text;
  t.selStart = t.selLength = t.anchor = t.caret = 0;
  t.modified = false;
  t.undoTexts.clear();
  t.undoCarets.clear();
}

void SelectInEditor(TEditorText& t, size_t start, size_t length) {
  // The start is limited first, so the subtraction for the length cannot wrap below zero.
  start = std::min(start, t.text.size());
  length = std::min(length, t.text.size() - start);
  t.selStart = start;
  t.selLength = length;
  t.anchor = start;
  t.caret = start + length;
}

// The one path by which typing, deleting, pasting and replacing change the text, so that each
// change can be undone. The selection must lie inside the text. An empty selection makes it an
// insertion at selStart.
void ReplaceSelection(TEditorText& t, const std::string& with) {
  t.undoTexts.push_back(t.text);
  t.undoCarets.push_back(t.selStart);
  // Each undo state is a full copy of the text, hence the limit of 200. Texts and carets are
  // parallel lists and must lose their oldest entry together.
  if (t.undoTexts.size() > 200) {
    t.undoTexts.erase(t.undoTexts.begin());
    t.undoCarets.erase(t.undoCarets.begin());
  }
  t.text.replace(t.selStart, t.selLength, with);
  const size_t end = t.selStart + with.size();
  t.selStart = t.anchor = t.caret = end;
  t.selLength = 0;
  t.modified = true;
}

bool UndoInEditor(TEditorText& t) {
  if (t.undoTexts.empty()) return false;
  t.text = t.undoTexts.back();
  // Read before the entry is removed. The caret returns to where the replaced selection began.
  const size_t at = std::min(t.undoCarets.back(), t.text.size());
  t.undoTexts.pop_back();
  t.undoCarets.pop_back();
  SelectInEditor(t, at, 0);
  // Stays set even when the undo leads back to the first text; there is no comparison with the
  // loaded state.
  t.modified = true;
  return true;
}

// The anchor is the end that stays put while a selection grows. With the anchor at 10, extending
// to 4 gives selStart 4 and selLength 6; without extend both ends move and the selection is empty.
void MoveCaret(TEditorText& t, size_t position, bool extend) {
  position = std::min(position, t.text.size());
  if (!extend) t.anchor = position;
  t.caret = position;
  t.selStart = std::min(t.anchor, t.caret);
  t.selLength = std::max(t.anchor, t.caret) - t.selStart;
}

std::string SelectedText(const TEditorText& t) { return t.text.substr(t.selStart, t.selLength); }

bool FindInEditor(TEditorText& t, const std::string& what, bool matchCase) {
  // Continues behind the current selection, which after a hit is the hit itself, so repeated calls
  // walk through the text. With nothing selected the search begins at the top, not at the caret,
  // and it does not wrap around at the end.
  const int start = t.selLength > 0 ? int(t.selStart + t.selLength) : 0;
  const int hit = FindTextFrom(t.text, what, start, matchCase);
  if (hit < 0) return false;
  SelectInEditor(t, size_t(hit), what.size());
  return true;
}

// Replaces the next hit behind the selection, not the selected text itself, and leaves the
// replacement selected so that the next call goes on after it. Replacing X by YY in aXbX gives
// aYYbX with positions 1 to 3 selected; the next search starts at 3 and finds the X at 4.
bool ReplaceOnceInEditor(TEditorText& t, const std::string& what, const std::string& with, bool matchCase) {
  const int start = t.selLength > 0 ? int(t.selStart + t.selLength) : 0;
  const int hit = FindTextFrom(t.text, what, start, matchCase);
  if (hit < 0) return false;
  SelectInEditor(t, size_t(hit), what.size());
  ReplaceSelection(t, with);
  SelectInEditor(t, size_t(hit), with.size());
  return true;
}

int ReplaceAllInEditor(TEditorText& t, const std::string& what, const std::string& with, bool matchCase) {
  // A selection does not limit the range: it is dropped and the search runs from the start of the
  // text.
  SelectInEditor(t, t.selStart, 0);
  int count = 0;
  int from = 0;
  for (;;) {
    const int hit = FindTextFrom(t.text, what, from, matchCase);
    if (hit < 0) break;
    SelectInEditor(t, size_t(hit), what.size());
    ReplaceSelection(t, with);
    // Goes on behind the inserted text, so replacing a by aa ends instead of finding its own
    // output again. Each replacement is its own undo step.
    from = hit + int(with.size());
    ++count;
  }
  return count;
}

void PositionToLineColumn(const std::string& text, size_t position, int& line, int& column) {
  position = std::min(position, text.size());
  line = 0;
  size_t lineStart = 0;
  for (size_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = int(position - lineStart);
}

// The reverse of PositionToLineColumn. A column past the line's end gives the end of that line, a
// line past the last gives the end of the text; the caret keys rely on both.
size_t LineColumnToPosition(const std::string& text, int line, int column) {
  size_t pos = 0;
  for (int l = 0; l < line; ++l) {
    const size_t next = text.find('\n', pos);
    if (next == std::string::npos) return text.size();
    pos = next + 1;
  }
  size_t end = text.find('\n', pos);
  if (end == std::string::npos) end = text.size();
  return std::min(pos + size_t(std::max(column, 0)), end);
}

// Line breaks separate lines, so an empty text has one line and a final break opens another.
int EditorLineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')) + 1; }

// --- files and messages ----------------------------------------------------------------------

std::string EditorTextFromFile(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // CR LF and a lone CR both become one line feed, and a lone LF is copied as it is, so the
    // editor has just one kind of line break to deal with.
    if (c == '\r') {
      text += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += c;
    }
  }
  // A file's last line end ends its last line; it opens no empty line.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The counterpart of EditorTextFromFile: it adds the final line end that loading takes off, so a
// load and a save do not make the text grow. An empty text gives an empty file.
std::string EditorTextToFile(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 20 + 2);
  for (char c : text) {
    if (c == '\n') bytes += "\r\n";
    else bytes += c;
  }
  if (!text.empty()) bytes += "\r\n";
  return bytes;
}

// Fails for a missing file, one above 64 MB, or an error in opening or reading. The caller's text
// is assigned only at the end, so after a failure it is unchanged.
bool LoadEditorFile(const std::string& name, std::string& text) {
  if (name.empty() || !plat::FileExists(name)) return false;
  const int64_t size = plat::FileSizeBytes(name);
  if (size < 0 || size > 64 * 1024 * 1024) return false;
  plat::TPasFile f;
  plat::Assign(f, name);
  // The file mode is global, as in Pascal: 0 opens for reading only, and the former mode is put
  // back at once so that later opens are not affected.
  const uint8_t keptMode = plat::gFileMode;
  plat::gFileMode = 0;
  plat::Reset(f, 1);
  plat::gFileMode = keptMode;
  if (plat::IoResult() != 0) return false;
  std::string bytes(size_t(size), '\0');
  uint32_t done = 0;
  if (size > 0) plat::BlockRead(f, bytes.data(), uint32_t(size), &done);
  // Asking for the I/O result also clears it, so the read's result is kept before the file is
  // closed. The call after Close discards that status, which a later check would otherwise find.
  const int result = plat::IoResult();
  plat::Close(f);
  plat::IoResult();
  // A short read counts as a failure too; the rest of the buffer would be zero bytes.
  if (result != 0 || done != uint32_t(size)) return false;
  text = EditorTextFromFile(bytes);
  return true;
}

bool SaveEditorFile(const std::string& name, const std::string& text) {
  if (name.empty()) return false;
  const std::string bytes = EditorTextToFile(text);
  return SaveWholeFileBytes(name, bytes.data(), bytes.size());
}

std::string EditorErrorText(const TTextEditorRequest& request, bool save, const std::string& file) {
  const std::string& given = save ? request.saveErrorText : request.loadErrorText;
  // The caller's wording is used just when both its title and its text are given; a single one
  // falls back to the built-in message.
  if (!request.errorTitle.empty() && !given.empty()) return request.errorTitle + ":\r" + given + "\r" + file;
  return std::string("Fehler:\r") + (save ? kEditorSaveError : kEditorLoadError) + "\r" + file;
}

std::string EditorSaveName(const TTextEditorRequest& request, const std::string& chosen) {
  const size_t slash = chosen.find_last_of("\\/");
  const size_t dot = chosen.find_last_of('.');
  // A dot counts as an extension only behind the last folder separator: a file notes in a folder
  // a.b still gets one, while notes.dat stays as it is.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return chosen;
  return chosen + (request.defaultExtension.empty() ? ".txt" : request.defaultExtension);
}

// The caller's bounds are taken as a whole or not at all, so one bad number brings in all four
// defaults. Afterwards the form is shrunk and shifted into the window: the default left 308 and
// width 536 in a window 800 wide give left 264.
void EditorBounds(const TTextEditorRequest& request, int windowWidth, int windowHeight, int& left, int& top,
                  int& width, int& height) {
  left = kEditorDefaultLeft;
  top = kEditorDefaultTop;
  width = kEditorDefaultWidth;
  height = kEditorDefaultHeight;
  const bool plausible = request.left >= 0 && request.left < windowWidth - 50 && request.top >= 0 &&
                         request.top < windowHeight - 50 && request.width > 50 && request.width <= windowWidth &&
                         request.height > 50 && request.height <= windowHeight;
  if (plausible) {
    left = request.left;
    top = request.top;
    width = request.width;
    height = request.height;
  }
  // The form's own bounds are for a large window: a smaller one keeps it inside.
  width = std::min(width, windowWidth);
  height = std::min(height, windowHeight);
  // The inner maximum keeps the upper bound from going below 0, which std::clamp does not allow.
  left = std::clamp(left, 0, std::max(0, windowWidth - width));
  top = std::clamp(top, 0, std::max(0, windowHeight - height));
}

// Five lines at two per page give pages of 2, 2 and 1. An empty text still gives one page holding
// one empty line.
std::vector<std::vector<std::string>> EditorPrintPages(const std::string& text, int linesPerPage) {
  std::vector<std::vector<std::string>> pages;
  linesPerPage = std::max(linesPerPage, 1);
  std::vector<std::string> page;
  size_t pos = 0;
  for (;;) {
    size_t end = text.find('\n', pos);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    page.push_back(text.substr(pos, end - pos));
    if (int(page.size()) == linesPerPage) {
      pages.push_back(page);
      page.clear();
    }
    if (last) break;
    pos = end + 1;
  }
  // Full pages were added in the loop, so a line count that is an exact multiple leaves no empty
  // last page.
  if (!page.empty() || pages.empty()) pages.push_back(page);
  return pages;
}

bool PrintTextPages(const std::string& text, const std::string& title) {
  TPrinterDocument doc;
  doc.name = title;
  const TPrinterDc dc = BeginPrinterDocument(doc);
  if (!dc) return false;
  plat::TFontSpec font;
  font.face = "Courier New";
  // Ten points in device pixels: at 600 dpi the height is 83, the width 49 and the line height 99.
  // The lower limits keep the text legible on a coarse device.
  font.height = std::max(8, doc.dpiY * 10 / 72);
  font.width = std::max(4, font.height * 6 / 10);
  font.fixedPitch = true;
  const int margin = doc.dpiY * 2 / 3;  // 17 mm
  const int lineHeight = font.height + font.height / 5;
  // With the margin of 400 at 600 dpi, a page 6600 pixels high takes 5800 / 99 = 58 lines.
  const int perPage = std::max(1, (doc.pageHeightPx - 2 * margin) / lineHeight);
  const std::vector<std::vector<std::string>> pages = EditorPrintPages(text, perPage);
  bool ok = true;
  for (size_t p = 0; p < pages.size() && ok; ++p) {
    if (p > 0) ok = StartNextPrinterPage(dc, doc);
    int y = margin;
    for (const std::string& line : pages[p]) {
      std::string shown = line;
      for (char& c : shown)
        if (c == '\t') c = ' ';
      if (ok && !shown.empty()) plat::PrintTextOut(dc, doc.dpiX * 2 / 3, y, shown, font);
      // Moves on for an empty line as well, although nothing is printed for it.
      y += lineHeight;
    }
  }
  // The document is ended first, even when a page failed; with the operands swapped a failure
  // would skip the call and leave the print job open.
  return EndPrinterDocument(dc) && ok;
}

// --- the form -------------------------------------------------------------------------------

namespace {

constexpr int kEditorCaptionBarHeight = 20, kEditorMenuBarHeight = 18, kEditorScrollBarSize = 16;
// The text is placed on a fixed grid of 8 by 16 pixels. Drawing, caret, selection band and mouse
// positions all compute with it, so these sizes have to match the screen font.
constexpr int kEditorRowHeight = 16, kEditorColumnWidth = 8;
constexpr int kEditorPanelWidth = 330, kEditorPanelHeight = 104;
constexpr int kEditorMenuItemHeight = 18, kEditorMenuListWidth = 240;

// EditorMessage queues these and the loop of RunTextEditor handles them one by one. alt stands
// last with a default, so the entries built from four values leave it false.
struct TEditorKeyEvent {
  uint32_t virtualKey = 0;  // 0: a typed character
  uint8_t character = 0;
  bool ctrl = false, shift = false;
  bool alt = false;  // a character typed with Alt held (the menus' access letters)
};

// The whole state of one editor run. It lives on the stack of RunTextEditor and just borrows the
// request through req, so the request has to outlive the run.
struct TEditorForm {
  TTextEditorRequest* req = nullptr;
  TEditorText t;
  int left = 0, top = 0, width = 0, height = 0;
  TEditorBox area;         // the text area without the scroll bars
  TEditorBox menuTitles[2];
  TEditorBox closeBox;
  // The text's line and column at the top left of the area, both counted from 0.
  int firstLine = 0, firstColumn = 0;
  int openMenu = -1;       // 0 Datei, 1 Bearbeiten
  int panel = 0;           // 0 none, 1 find, 2 replace
  int field = 0;           // 0 the search text, 1 the replacement
  std::string findText, replaceText;
  bool matchCase = false;
  bool done = false;
  // Asks the main loop for a redraw; DrawEditorForm clears it.
  bool dirty = true;
  std::vector<TEditorKeyEvent> keys;
};
// The message filter is a plain function without a context argument, so it finds its form here.
// Null while no editor runs.
TEditorForm* ActiveEditor = nullptr;

std::string EditorMarkedCaptionOf(const TEditorForm& f, int item) {
  const std::string& given = f.req->menuCaptions[item];
  return given.empty() ? kEditorMenuCaptions[item] : given;
}

std::string EditorCaptionOf(const TEditorForm& f, int item) { return WithoutAccessMark(EditorMarkedCaptionOf(f, item)); }

// Counts whole rows, and at least one so that paging moves. The default form has an area 296
// pixels high, which gives 18 rows, and 514 / 8 = 64 columns.
int EditorRows(const TEditorForm& f) { return std::max(1, (f.area.y2 - f.area.y1 + 1) / kEditorRowHeight); }
int EditorColumns(const TEditorForm& f) { return std::max(1, (f.area.x2 - f.area.x1 - 3) / kEditorColumnWidth); }

// Called once, before anything is drawn or hit, as the form neither moves nor changes size while
// it runs. For the default bounds the menu bar covers y 214 to 231 and the text area x 309 to 826,
// y 232 to 527. The widths of the menu titles follow their captions.
void LayOutEditor(TEditorForm& f) {
  const int x1 = f.left, y1 = f.top, x2 = f.left + f.width - 1, y2 = f.top + f.height - 1;
  f.closeBox = {x2 - 18, y1 + 3, x2 - 4, y1 + kEditorCaptionBarHeight - 4};
  const int menuY1 = y1 + kEditorCaptionBarHeight, menuY2 = menuY1 + kEditorMenuBarHeight - 1;
  const int fileWidth = MeasureScreenTextWidth(EditorCaptionOf(f, kMenuFile)) + 16;
  const int editWidth = MeasureScreenTextWidth(EditorCaptionOf(f, kMenuEdit)) + 16;
  f.menuTitles[0] = {x1 + 2, menuY1, x1 + 2 + fileWidth, menuY2};
  f.menuTitles[1] = {x1 + 3 + fileWidth, menuY1, x1 + 3 + fileWidth + editWidth, menuY2};
  f.area = {x1 + 1, menuY2 + 1, x2 - 1 - kEditorScrollBarSize, y2 - 1 - kEditorScrollBarSize};
}

TEditorBox EditorPanelBox(const TEditorForm& f) {
  // Lies at the right of the text area, and is narrowed instead of reaching over the area's left
  // edge.
  const int x2 = f.area.x2 - 4, x1 = std::max(f.area.x1, x2 - kEditorPanelWidth);
  return {x1, f.area.y1 + 4, x2, f.area.y1 + 4 + kEditorPanelHeight};
}

// Drawing and click tests both take their boxes from here, so they cannot drift apart. The replace
// controls get a box in the find panel too; callers have to check that panel is 2 before they use
// it.
TEditorBox EditorPanelControl(const TEditorForm& f, int control) {
  const TEditorBox p = EditorPanelBox(f);
  const int fx1 = p.x1 + 112, fx2 = p.x2 - 8;
  switch (control) {
    case kEditorFindField: return {fx1, p.y1 + 22, fx2, p.y1 + 39};
    case kEditorReplaceField: return {fx1, p.y1 + 44, fx2, p.y1 + 61};
    case kEditorMatchCase: return {p.x1 + 8, p.y1 + 66, p.x1 + 20, p.y1 + 78};
    case kEditorFindNextButton: return {p.x1 + 8, p.y1 + 82, p.x1 + 107, p.y1 + 99};
    case kEditorReplaceButton: return {p.x1 + 112, p.y1 + 82, p.x1 + 201, p.y1 + 99};
    case kEditorReplaceAllButton: return {p.x1 + 206, p.y1 + 82, p.x2 - 8, p.y1 + 99};
    case kEditorPanelClose: return {p.x2 - 16, p.y1 + 3, p.x2 - 4, p.y1 + 15};
    default: return {};
  }
}

bool InsideEditorBox(const TEditorBox& b, int x, int y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

// Used for graying the list and again in RunEditorMenuItem, so shortcuts and access letters obey
// the same conditions. Cut, copy and delete need a selection, paste a clipboard with text.
bool EditorMenuItemEnabled(const TEditorForm& f, int item) {
  std::string clip;
  switch (item) {
    case kMenuUndo: return !f.t.undoTexts.empty();
    case kMenuCut:
    case kMenuCopy:
    case kMenuDelete: return f.t.selLength > 0;
    case kMenuPaste: return plat::GetClipboardText(clip) && !clip.empty();
    case kMenuSelectAll: return !f.t.text.empty();
    default: return true;
  }
}

// The two lists are taken as unbroken runs of item numbers, New to Quit and Undo to Select all. A
// new item has to be numbered inside its run.
int EditorFirstItemOf(int menu) { return menu == 0 ? kMenuNew : kMenuUndo; }
int EditorLastItemOf(int menu) { return menu == 0 ? kMenuQuit : kMenuSelectAll; }

TEditorBox EditorMenuItemBox(const TEditorForm& f, int item) {
  const int menu = item <= kMenuQuit ? 0 : 1;
  const TEditorBox& title = f.menuTitles[menu];
  const int row = item - EditorFirstItemOf(menu);
  // Rows follow each other without gap or overlap: below a title ending at y 231 the first item
  // covers 233 to 250, the second 251 to 268.
  return {title.x1, title.y2 + 2 + row * kEditorMenuItemHeight, title.x1 + kEditorMenuListWidth,
          title.y2 + 1 + (row + 1) * kEditorMenuItemHeight};
}

void DrawEditorButton(const TEditorBox& b, const std::string& text) {
  FillColorRect(b.x1, b.y1, b.x2, b.y2, plat::Rgb(212, 208, 200));
  SetPenColor(274);
  DrawFrameRect(b.x1, b.y1, b.x2 + 1, b.y2 + 1);
  const int w = MeasureScreenTextWidth(text);
  DrawScreenTextRaw((b.x1 + b.x2 - w) / 2, b.y1 + 1, EditorWinText(text));
}

void DrawEditorField(const TEditorBox& b, const std::string& winText, bool focused) {
  FillColorRect(b.x1, b.y1, b.x2, b.y2, plat::Rgb(255, 255, 255));
  SetPenColor(274);
  DrawFrameRect(b.x1, b.y1, b.x2 + 1, b.y2 + 1);
  const int room = std::max(1, (b.x2 - b.x1 - 6) / kEditorColumnWidth);
  // A long text shows its end, where typing goes on. A field 210 pixels wide has room for 204 / 8
  // = 25 characters, so of 30 the last 25 are seen.
  const std::string shown = winText.size() > size_t(room) ? winText.substr(winText.size() - size_t(room)) : winText;
  DrawScreenTextRaw(b.x1 + 3, b.y1 + 1, shown);
  if (focused) {
    const int cx = b.x1 + 3 + int(shown.size()) * kEditorColumnWidth;
    DrawScreenLine(cx, b.y1 + 2, cx, b.y2 - 1);
  }
}

void DrawEditorPanel(const TEditorForm& f) {
  const TEditorBox p = EditorPanelBox(f);
  FillColorRect(p.x1, p.y1, p.x2, p.y2, plat::Rgb(212, 208, 200));
  SetPenColor(274);
  DrawFrameRect(p.x1, p.y1, p.x2 + 1, p.y2 + 1);
  DrawScreenText(p.x1 + 8, p.y1 + 2, WithoutAccessMark(EditorCaptionOf(f, f.panel == 1 ? kMenuFind : kMenuReplace)));
  DrawEditorButton(EditorPanelControl(f, kEditorPanelClose), "x");
  DrawScreenText(p.x1 + 8, p.y1 + 23, "Suchen nach:");
  DrawEditorField(EditorPanelControl(f, kEditorFindField), f.findText, f.field == 0);
  if (f.panel == 2) {
    DrawScreenText(p.x1 + 8, p.y1 + 45, "Ersetzen:");
    DrawEditorField(EditorPanelControl(f, kEditorReplaceField), f.replaceText, f.field == 1);
  }
  const TEditorBox box = EditorPanelControl(f, kEditorMatchCase);
  FillColorRect(box.x1, box.y1, box.x2, box.y2, plat::Rgb(255, 255, 255));
  SetPenColor(274);
  DrawFrameRect(box.x1, box.y1, box.x2 + 1, box.y2 + 1);
  if (f.matchCase) {
    DrawScreenLine(box.x1 + 2, box.y1 + 6, box.x1 + 5, box.y2 - 2);
    DrawScreenLine(box.x1 + 5, box.y2 - 2, box.x2 - 1, box.y1 + 2);
  }
  DrawScreenText(box.x2 + 6, box.y1 - 2, "Gro\xE1-/Kleinschreibung");
  DrawEditorButton(EditorPanelControl(f, kEditorFindNextButton), "Weitersuchen");
  if (f.panel == 2) {
    DrawEditorButton(EditorPanelControl(f, kEditorReplaceButton), "Ersetzen");
    DrawEditorButton(EditorPanelControl(f, kEditorReplaceAllButton), "Alle ersetzen");
  }
}

// A caption at (x, y) with its access letter underlined, as the system's
// menus show it.
void DrawEditorMenuCaption(const TEditorForm& f, int item, int x, int y) {
  const std::string marked = EditorMarkedCaptionOf(f, item);
  DrawScreenTextRaw(x, y, EditorWinText(WithoutAccessMark(marked)));
  // The underline is measured, not counted: it starts after the width of the text before the mark
  // and is as wide as the marked letter.
  const size_t at = marked.find('&');
  if (at == std::string::npos || at + 1 >= marked.size()) return;
  const int from = x + MeasureScreenTextWidth(EditorWinText(WithoutAccessMark(marked.substr(0, at))));
  const int width = MeasureScreenTextWidth(EditorWinText(marked.substr(at + 1, 1)));
  DrawScreenLine(from, y + kEditorRowHeight - 4, from + width, y + kEditorRowHeight - 4);
}

void DrawEditorMenuList(const TEditorForm& f) {
  if (f.openMenu < 0) return;
  const int first = EditorFirstItemOf(f.openMenu), last = EditorLastItemOf(f.openMenu);
  const TEditorBox top = EditorMenuItemBox(f, first), bottom = EditorMenuItemBox(f, last);
  // One fill from the first item's box to the last one's covers the whole list. DrawEditorForm
  // draws it after the text and the panel, so it lies on top of both.
  FillColorRect(top.x1, top.y1, bottom.x2, bottom.y2, plat::Rgb(240, 240, 240));
  SetPenColor(274);
  DrawFrameRect(top.x1, top.y1, bottom.x2 + 1, bottom.y2 + 1);
  for (int item = first; item <= last; ++item) {
    const TEditorBox b = EditorMenuItemBox(f, item);
    SetPenColor(EditorMenuItemEnabled(f, item) ? 274 : 8);
    DrawEditorMenuCaption(f, item, b.x1 + 8, b.y1 + 1);
    DrawScreenTextRaw(b.x2 - 8 - MeasureScreenTextWidth(kEditorMenuShortcuts[item]), b.y1 + 1, kEditorMenuShortcuts[item]);
  }
  SetPenColor(274);
}

void DrawEditorTextArea(TEditorForm& f) {
  const TEditorBox& a = f.area;
  FillColorRect(a.x1, a.y1, a.x2, a.y2, plat::Rgb(255, 255, 255));
  // Letters and bands may reach past the area's right edge, and the clip cuts them there. It has
  // to be lifted again at the end, or the scroll bars would not be drawn.
  IntersectClip(a.x1, a.y1, a.x2 + 1, a.y2 + 1);
  const int rows = EditorRows(f), columns = EditorColumns(f);
  size_t pos = LineColumnToPosition(f.t.text, f.firstLine, 0);
  const size_t selEnd = f.t.selStart + f.t.selLength;
  for (int r = 0; r < rows && pos <= f.t.text.size(); ++r) {
    size_t end = f.t.text.find('\n', pos);
    if (end == std::string::npos) end = f.t.text.size();
    const int y = a.y1 + r * kEditorRowHeight;
    const size_t from = std::min(end, pos + size_t(f.firstColumn));
    // One column more than fits, so that a letter cut by the right edge is still partly seen.
    const size_t to = std::min(end, from + size_t(columns + 1));
    // The selection's part of this row, as a light band under the letters.
    if (f.t.selLength > 0 && f.t.selStart <= to && selEnd >= from) {
      const size_t s = std::max(f.t.selStart, from), e = std::min(selEnd, to);
      // The second condition catches a row where just the line break is selected, such as an empty
      // line inside a selection. It has no letters to mark but still gets a band half a cell wide.
      if (e > s || (selEnd > end && f.t.selStart <= end)) {
        const int sx = a.x1 + 2 + int(s - from) * kEditorColumnWidth;
        const int ex = a.x1 + 2 + int(e - from) * kEditorColumnWidth + (selEnd > end ? kEditorColumnWidth / 2 : 0);
        FillColorRect(sx, y, std::max(sx, ex - 1), y + kEditorRowHeight - 1, plat::Rgb(153, 201, 255));
      }
    }
    SetPenColor(274);
    std::string shown = f.t.text.substr(from, to - from);
    for (char& c : shown)
      if (c == '\t') c = ' ';
    DrawScreenTextRaw(a.x1 + 2, y, shown);
    // The row's end is the position of its line break and the next row begins one behind it, so
    // the caret belongs to a single row. Left of the first visible column it is not drawn.
    if (f.t.caret >= pos && f.t.caret <= end && f.t.caret >= from) {
      const int cx = a.x1 + 2 + int(f.t.caret - from) * kEditorColumnWidth;
      DrawScreenLine(cx, y + 1, cx, y + kEditorRowHeight - 1);
    }
    if (end >= f.t.text.size()) break;
    pos = end + 1;
  }
  ClipToClientArea();
}

void DrawEditorScrollBars(const TEditorForm& f) {
  const TEditorBox& a = f.area;
  const int vx1 = a.x2 + 1, vx2 = vx1 + kEditorScrollBarSize - 1;
  FillColorRect(vx1, a.y1, vx2, a.y2, plat::Rgb(224, 224, 224));
  const int lines = EditorLineCount(f.t.text);
  const int trackV = a.y2 - a.y1 - 2 * kEditorScrollBarSize;
  const int thumbY = a.y1 + kEditorScrollBarSize + (lines > 1 ? trackV * f.firstLine / lines : 0);
  FillColorRect(vx1 + 2, thumbY, vx2 - 2, std::min(a.y2 - kEditorScrollBarSize, thumbY + 12), plat::Rgb(160, 160, 160));
  const int hy1 = a.y2 + 1, hy2 = hy1 + kEditorScrollBarSize - 1;
  FillColorRect(a.x1, hy1, a.x2, hy2, plat::Rgb(224, 224, 224));
  const int trackH = a.x2 - a.x1 - 2 * kEditorScrollBarSize;
  // The longest line is not measured; the thumb moves two pixels per column until it reaches the
  // end of its track.
  const int thumbX = a.x1 + kEditorScrollBarSize + std::min(trackH - 12, f.firstColumn * 2);
  FillColorRect(thumbX, hy1 + 2, thumbX + 12, hy2 - 2, plat::Rgb(160, 160, 160));
  FillColorRect(vx1, hy1, vx2, hy2, plat::Rgb(212, 208, 200));
  SetPenColor(274);
  DrawFrameRect(vx1, a.y1, vx2 + 1, a.y2 + 1);
  DrawFrameRect(a.x1, hy1, a.x2 + 1, hy2 + 1);
}

// Paints from back to front: form, menu titles, text, scroll bars, panel, open menu list.
// HandleEditorClick tests in the opposite sense, topmost first, and the two orders have to agree.
void DrawEditorForm(TEditorForm& f) {
  const int x1 = f.left, y1 = f.top, x2 = f.left + f.width - 1, y2 = f.top + f.height - 1;
  FillColorRect(x1, y1, x2, y2, plat::Rgb(212, 208, 200));
  const std::string caption = f.req->caption.empty() ? kEditorOwnCaption : f.req->caption;
  DrawTitleBar(x1, y1, x2, caption, 1, y1 + kEditorCaptionBarHeight - 1);
  DrawEditorButton(f.closeBox, "x");
  for (int m = 0; m < 2; ++m) {
    const TEditorBox& b = f.menuTitles[m];
    if (f.openMenu == m) FillColorRect(b.x1, b.y1, b.x2, b.y2, plat::Rgb(153, 201, 255));
    SetPenColor(274);
    DrawEditorMenuCaption(f, m == 0 ? kMenuFile : kMenuEdit, b.x1 + 8, b.y1 + 1);
  }
  DrawEditorTextArea(f);
  DrawEditorScrollBars(f);
  if (f.panel != 0) DrawEditorPanel(f);
  DrawEditorMenuList(f);
  SetPenColor(274);
  DrawFrameRect(x1, y1, x2 + 1, y2 + 1);
  f.dirty = false;
}

void KeepCaretVisible(TEditorForm& f) {
  int line = 0, column = 0;
  PositionToLineColumn(f.t.text, f.t.caret, line, column);
  const int rows = EditorRows(f), columns = EditorColumns(f);
  if (line < f.firstLine) f.firstLine = line;
  if (line >= f.firstLine + rows) f.firstLine = line - rows + 1;
  if (column < f.firstColumn) f.firstColumn = column;
  if (column >= f.firstColumn + columns) f.firstColumn = column - columns + 1;
}

void ShowEditorError(TEditorForm& f, bool save, const std::string& file) {
  const std::string title = f.req->errorTitle.empty() ? std::string("Fehler") : f.req->errorTitle;
  plat::MessageBox(EditorWinText(title), EditorWinText(EditorErrorText(*f.req, save, file)), 0x10);
  f.dirty = true;
}

std::string EditorFilter(const TEditorForm& f) {
  std::string filter = f.req->filter.empty() ? kEditorDefaultFilter : f.req->filter;
  // The filter list is closed with a bar if it lacks one. It cannot be empty here, as the default
  // stands in for an empty one.
  if (filter.back() != '|') filter += '|';
  return filter;
}

bool AskEditorFileName(TEditorForm& f, int mode, std::string& name) {
  TFileDialogRequest dialog;
  SetFileDialogTexts(dialog);
  dialog.mode = mode;
  dialog.title = GetFileDialogTitle(mode);
  // The dialog starts in the folder of the edited file, or in the program's folder when the
  // request names no file.
  dialog.fileName = GetFileFolder(f.req->fileName.empty() ? ProgramFolderName : f.req->fileName);
  dialog.filter = EditorFilter(f);
  dialog.projectFolder = ProgramFolderName + "PROJECT\\";
  const TMessageFilter kept = ModalMessageFilter;
  // The dialog runs its own message loop. With the filter left in place, EditorMessage would take
  // its keys and queue them for the form behind it. The filter is put back whether or not a name
  // was chosen.
  ModalMessageFilter = nullptr;
  const bool chosen = ExecuteFileDialogLoop(dialog);
  ModalMessageFilter = kept;
  f.dirty = true;
  if (!chosen || dialog.fileName.empty()) return false;
  name = dialog.fileName;
  return true;
}

void PrintEditorText(TEditorForm& f) {
  PrintTextPages(f.t.text, f.req->printTitle.empty() ? kEditorDefaultPrintTitle : f.req->printTitle);
  f.dirty = true;
}

// The closing question; false keeps the form open.
bool CanCloseEditor(TEditorForm& f) {
  if (!f.t.modified) return true;
  // As with the error texts, the caller's caption and question count only as a pair.
  const bool given = !f.req->askCaption.empty() && !f.req->askText.empty();
  const std::string caption = given ? f.req->askCaption : kEditorAskCaption;
  const std::string text = given ? f.req->askText : kEditorAskText;
  const int answer = plat::MessageBox(EditorWinText(caption), EditorWinText(text), 3 | 0x20);
  f.dirty = true;
  if (answer == plat::kIdCancel) return false;
  // The form closes without saving. The changed mark stays set, so RunTextEditor still returns
  // true.
  if (answer == plat::kIdNo) return true;
  if (SaveEditorFile(f.req->fileName, f.t.text)) return true;
  ShowEditorError(f, true, f.req->fileName);
  // A failed save keeps the form open, so that the text is not lost with it.
  return false;
}

// A panel opens with the cursor in the search text, which keeps its last content, and replaces an
// open menu.
void OpenEditorPanel(TEditorForm& f, int panel) {
  f.panel = panel;
  f.field = 0;
  f.openMenu = -1;
  f.dirty = true;
}

void FindNextInEditor(TEditorForm& f) {
  // Without a hit, selection and view stay as they are and nothing is reported.
  if (FindInEditor(f.t, f.findText, f.matchCase)) KeepCaretVisible(f);
  f.dirty = true;
}

// Clicks, shortcuts and access letters all end here. The menu is closed first, even when the item
// turns out to be disabled, and the caret is brought into view at the end.
void RunEditorMenuItem(TEditorForm& f, int item) {
  f.openMenu = -1;
  f.dirty = true;
  if (!EditorMenuItemEnabled(f, item)) return;
  std::string name, text, clip;
  switch (item) {
    case kMenuNew:
      // Selecting everything and replacing it, instead of SetEditorText, makes New and Open edits
      // that can be undone and that count as a change.
      SelectInEditor(f.t, 0, f.t.text.size());
      ReplaceSelection(f.t, "");
      break;
    case kMenuOpen:
      if (!AskEditorFileName(f, 0, name)) break;
      // Loaded into a local first, so the present text survives a failure. The request's file name
      // is not touched: the question on closing still saves to the original file.
      if (!LoadEditorFile(name, text)) {
        ShowEditorError(f, false, name);
        break;
      }
      SelectInEditor(f.t, 0, f.t.text.size());
      ReplaceSelection(f.t, text);
      SelectInEditor(f.t, 0, 0);
      break;
    case kMenuSaveAs:
      if (!AskEditorFileName(f, 1, name)) break;
      // Saving under a name changes neither the request's file name nor the changed mark, so
      // closing still asks.
      name = EditorSaveName(*f.req, name);
      if (!SaveEditorFile(name, f.t.text)) ShowEditorError(f, true, name);
      break;
    case kMenuPrinterSetup: {
      TPrinterSetupRequest setup;
      setup.noSelection = 1;
      setup.setUp = 1;
      RunPrinterSetupDialog(setup);
      break;
    }
    case kMenuPrint: {
      TPrinterSetupRequest setup;
      setup.noSelection = 1;
      if (RunPrinterSetupDialog(setup)) PrintEditorText(f);
      break;
    }
    case kMenuQuit:
      if (CanCloseEditor(f)) f.done = true;
      break;
    case kMenuUndo: UndoInEditor(f.t); break;
    case kMenuCut:
      plat::SetClipboardText(SelectedText(f.t));
      ReplaceSelection(f.t, "");
      break;
    case kMenuCopy: plat::SetClipboardText(SelectedText(f.t)); break;
    case kMenuPaste:
      // EditorTextFromFile drops one final line break, so one is added for it to take. Copied text
      // that ends in a line break thus keeps its own, and text without one gains none.
      if (plat::GetClipboardText(clip)) ReplaceSelection(f.t, EditorTextFromFile(clip + "\n"));
      break;
    case kMenuDelete: ReplaceSelection(f.t, ""); break;
    case kMenuFind: OpenEditorPanel(f, 1); break;
    case kMenuFindNext:
      if (f.findText.empty()) OpenEditorPanel(f, 1);
      else FindNextInEditor(f);
      break;
    case kMenuReplace: OpenEditorPanel(f, 2); break;
    case kMenuSelectAll: SelectInEditor(f.t, 0, f.t.text.size()); break;
    default: break;
  }
  KeepCaretVisible(f);
}

// Moves start from the caret, not from the selection's ends. With Shift the anchor stays and the
// selection grows; without it the selection is dropped.
void MoveEditorCaretByKey(TEditorForm& f, uint32_t key, bool shift, bool ctrl) {
  int line = 0, column = 0;
  PositionToLineColumn(f.t.text, f.t.caret, line, column);
  size_t to = f.t.caret;
  const int rows = EditorRows(f);
  switch (key) {
    case plat::kVkLeft: to = to > 0 ? to - 1 : 0; break;
    case plat::kVkRight: to = std::min(f.t.text.size(), to + 1); break;
    // On the first line the caret stays where it is, as the line is held at 0; the key for down
    // does the same on the last line. In a shorter line the column is cut to its end.
    case plat::kVkUp: to = LineColumnToPosition(f.t.text, std::max(0, line - 1), column); break;
    case plat::kVkDown:
      to = line + 1 < EditorLineCount(f.t.text) ? LineColumnToPosition(f.t.text, line + 1, column) : to;
      break;
    case plat::kVkPrior: to = LineColumnToPosition(f.t.text, std::max(0, line - rows), column); break;
    case plat::kVkNext:
      to = LineColumnToPosition(f.t.text, std::min(EditorLineCount(f.t.text) - 1, line + rows), column);
      break;
    case plat::kVkHome: to = ctrl ? 0 : LineColumnToPosition(f.t.text, line, 0); break;
    // The huge column is cut to the line's length by LineColumnToPosition, which gives its end.
    case plat::kVkEnd: to = ctrl ? f.t.text.size() : LineColumnToPosition(f.t.text, line, 1 << 30); break;
    // A key with no meaning here leaves the selection alone and causes no redraw.
    default: return;
  }
  MoveCaret(f.t, to, shift);
  KeepCaretVisible(f);
  f.dirty = true;
}

// Typing goes to the field with the cursor instead of the text. Enter searches on, Tab changes
// fields where there are two, Esc closes the panel. Characters are added and removed at the end,
// up to 255.
void HandleEditorPanelCharacter(TEditorForm& f, uint8_t c) {
  std::string& field = f.field == 0 ? f.findText : f.replaceText;
  if (c == 8) {
    if (!field.empty()) field.pop_back();
  } else if (c == 13) {
    FindNextInEditor(f);
  } else if (c == 9) {
    if (f.panel == 2) f.field = 1 - f.field;
  } else if (c == 27) {
    f.panel = 0;
  } else if (c >= 32 && c != 127 && field.size() < 255) {
    field += char(c);
  }
  f.dirty = true;
}

// Alt and a title's access letter opens that menu; in an open menu an
// item's access letter runs it (when it is enabled).
void HandleEditorAccessLetter(TEditorForm& f, uint8_t c, bool alt) {
  // Without alt a menu has to be open, which HandleEditorKey ensures, since the item loop starts
  // from openMenu.
  const uint8_t letter = uint8_t(std::toupper(c));
  if (alt) {
    for (int m = 0; m < 2; ++m)
      if (letter != 0 && EditorAccessLetter(EditorMarkedCaptionOf(f, m == 0 ? kMenuFile : kMenuEdit)) == letter) {
        f.openMenu = m;
        f.dirty = true;
      }
    return;
  }
  // Esc closes the menu and leaves the text untouched.
  if (c == 27) {
    f.openMenu = -1;
    f.dirty = true;
    return;
  }
  for (int item = EditorFirstItemOf(f.openMenu); item <= EditorLastItemOf(f.openMenu); ++item)
    if (EditorAccessLetter(EditorMarkedCaptionOf(f, item)) == letter) {
      RunEditorMenuItem(f, item);
      return;
    }
}

void HandleEditorKey(TEditorForm& f, const TEditorKeyEvent& k) {
  // Windows reports a press as a key and, where it has one, also as a character. Text, Backspace,
  // Enter, Tab and Esc are taken from the character; shortcuts, Delete, F3 and the caret keys from
  // the key code. Handling one in both places would run it twice.
  if (k.virtualKey == 0) {
    const uint8_t c = k.character;
    if (k.alt || f.openMenu >= 0) {
      HandleEditorAccessLetter(f, c, k.alt);
      return;
    }
    if (k.ctrl && c < 32 && c != 8 && c != 9 && c != 13 && c != 27) return;  // the shortcuts' control codes
    if (f.panel != 0) {
      HandleEditorPanelCharacter(f, c);
      return;
    }
    if (c == 8) {
      // With nothing selected, the character before the caret is selected first; the deletion then
      // takes the usual path with its undo state. Delete does the same with the character behind
      // the caret.
      if (f.t.selLength == 0 && f.t.caret > 0) SelectInEditor(f.t, f.t.caret - 1, 1);
      if (f.t.selLength > 0) ReplaceSelection(f.t, "");
    } else if (c == 13) {
      ReplaceSelection(f.t, "\n");
    } else if (c == 9 || (c >= 32 && c != 127)) {
      ReplaceSelection(f.t, std::string(1, char(c)));
    } else {
      return;
    }
    KeepCaretVisible(f);
    f.dirty = true;
    return;
  }
  if (k.ctrl) {
    struct TEditorShortcut {
      uint32_t key;
      int item;
    };
    // The key codes of letters equal their capital characters, so the table can name them
    // directly. An entry found here runs with a panel open too.
    static constexpr TEditorShortcut kEditorShortcuts[] = {
        {'N', kMenuNew},   {'O', kMenuOpen},  {'S', kMenuSaveAs}, {'P', kMenuPrint},  {'Z', kMenuUndo},
        {'X', kMenuCut},   {'C', kMenuCopy},  {'V', kMenuPaste},  {'F', kMenuFind},   {'R', kMenuReplace},
        {'A', kMenuSelectAll}, {uint32_t(plat::kVkDelete), kMenuDelete}};
    for (const TEditorShortcut& s : kEditorShortcuts) {
      if (s.key == k.virtualKey) {
        RunEditorMenuItem(f, s.item);
        return;
      }
    }
  }
  // Function key codes are consecutive, so F1 plus 2 is F3.
  if (k.virtualKey == uint32_t(plat::kVkF1) + 2) {
    RunEditorMenuItem(f, kMenuFindNext);
    return;
  }
  // With a panel open, Delete and the caret keys have no effect on the text.
  if (f.panel != 0) return;
  if (k.virtualKey == uint32_t(plat::kVkDelete)) {
    if (f.t.selLength == 0 && f.t.caret < f.t.text.size()) SelectInEditor(f.t, f.t.caret, 1);
    if (f.t.selLength > 0) ReplaceSelection(f.t, "");
    KeepCaretVisible(f);
    f.dirty = true;
    return;
  }
  MoveEditorCaretByKey(f, k.virtualKey, k.shift, k.ctrl);
}

size_t EditorPositionAt(const TEditorForm& f, int x, int y) {
  const int line = f.firstLine + std::max(0, (y - f.area.y1) / kEditorRowHeight);
  // Half a cell is added so that the nearer gap between two letters is taken: 5 pixels into a
  // letter gives (5 + 4) / 8 = 1, behind it, and 3 pixels give 0, before it.
  const int column = f.firstColumn + std::max(0, (x - f.area.x1 - 2 + kEditorColumnWidth / 2) / kEditorColumnWidth);
  // A click below the last line counts as one on the last line, in the clicked column.
  return LineColumnToPosition(f.t.text, std::min(line, EditorLineCount(f.t.text) - 1), column);
}

// Tests what lies on top first: menu list, menu titles, close box, panel, scroll bars, then the
// text.
void HandleEditorClick(TEditorForm& f, int x, int y) {
  f.dirty = true;
  if (f.openMenu >= 0) {
    for (int item = EditorFirstItemOf(f.openMenu); item <= EditorLastItemOf(f.openMenu); ++item) {
      if (InsideEditorBox(EditorMenuItemBox(f, item), x, y)) {
        // The press is waited out before the command runs; otherwise the main loop, or a dialog
        // the command opens, would see the same press again.
        WaitForMouseRelease();
        RunEditorMenuItem(f, item);
        return;
      }
    }
  }
  for (int m = 0; m < 2; ++m) {
    if (InsideEditorBox(f.menuTitles[m], x, y)) {
      f.openMenu = f.openMenu == m ? -1 : m;
      WaitForMouseRelease();
      return;
    }
  }
  // A click beside an open menu closes it and still acts on whatever it hit.
  f.openMenu = -1;
  if (InsideEditorBox(f.closeBox, x, y)) {
    WaitForMouseRelease();
    if (CanCloseEditor(f)) f.done = true;
    return;
  }
  if (f.panel != 0 && InsideEditorBox(EditorPanelBox(f), x, y)) {
    // Any click on the panel ends here, also one between its controls, so it cannot move the caret
    // in the text underneath.
    WaitForMouseRelease();
    if (InsideEditorBox(EditorPanelControl(f, kEditorPanelClose), x, y)) f.panel = 0;
    else if (InsideEditorBox(EditorPanelControl(f, kEditorFindField), x, y)) f.field = 0;
    else if (f.panel == 2 && InsideEditorBox(EditorPanelControl(f, kEditorReplaceField), x, y)) f.field = 1;
    else if (InsideEditorBox(EditorPanelControl(f, kEditorMatchCase), x, y)) f.matchCase = !f.matchCase;
    else if (InsideEditorBox(EditorPanelControl(f, kEditorFindNextButton), x, y)) FindNextInEditor(f);
    else if (f.panel == 2 && InsideEditorBox(EditorPanelControl(f, kEditorReplaceButton), x, y))
      ReplaceOnceInEditor(f.t, f.findText, f.replaceText, f.matchCase);
    else if (f.panel == 2 && InsideEditorBox(EditorPanelControl(f, kEditorReplaceAllButton), x, y))
      ReplaceAllInEditor(f.t, f.findText, f.replaceText, f.matchCase);
    KeepCaretVisible(f);
    return;
  }
  const TEditorBox& a = f.area;
  if (x > a.x2 && x <= a.x2 + kEditorScrollBarSize && y >= a.y1 && y <= a.y2) {
    const int lines = EditorLineCount(f.t.text);
    // The bar pages by a full view, up in its upper half and down in its lower. The caret is not
    // moved and may go out of sight; the next key brings it back into view.
    const int step = y < (a.y1 + a.y2) / 2 ? -EditorRows(f) : EditorRows(f);
    f.firstLine = std::clamp(f.firstLine + step, 0, std::max(0, lines - 1));
    WaitForMouseRelease();
    return;
  }
  if (y > a.y2 && y <= a.y2 + kEditorScrollBarSize && x >= a.x1 && x <= a.x2) {
    f.firstColumn = std::max(0, f.firstColumn + (x < (a.x1 + a.x2) / 2 ? -8 : 8));
    WaitForMouseRelease();
    return;
  }
  if (!InsideEditorBox(a, x, y)) {
    WaitForMouseRelease();
    return;
  }
  // A press places the caret (Shift: extends the selection); dragging selects.
  const bool shift = plat::GetKeyState(plat::kVkShift) < 0;
  MoveCaret(f.t, EditorPositionAt(f, x, y), shift);
  // Drawn here because the drag loop below does not return to the main loop until the button is
  // up.
  DrawEditorForm(f);
  int16_t mx = 0, my = 0;
  for (;;) {
    PollMousePosition(mx, my);
    if (MouseButtonState != 2 || CloseRequested) break;
    // A pointer dragged outside is pulled back to the edge of the area, so the selection keeps
    // following it.
    const size_t at = EditorPositionAt(f, std::clamp<int>(mx, a.x1, a.x2), std::clamp<int>(my, a.y1, a.y2));
    // Redrawn just when the caret's position changes; mouse movement within one cell would
    // otherwise repaint the form again and again.
    if (at != f.t.caret) {
      MoveCaret(f.t, at, true);
      KeepCaretVisible(f);
      DrawEditorForm(f);
    }
    WaitForWindowMessage();
  }
}

// Called while messages are being dispatched, so it does no editing or drawing itself: it queues
// keys, scrolls for the wheel and marks the form dirty, and the main loop does the rest. True
// means that the message has been dealt with.
bool EditorMessage(uint32_t message, uint32_t wParam, int32_t lParam) {
  TEditorForm* f = ActiveEditor;
  if (f == nullptr) return false;
  (void)lParam;
  const bool ctrl = plat::GetKeyState(plat::kVkControl) < 0;
  const bool shift = plat::GetKeyState(plat::kVkShift) < 0;
  switch (message) {
    case plat::kMsgKeyDown:
      // Ctrl and Shift are not queued on their own; their state is stored with each key, as it may
      // have changed by the time the key is handled.
      if (wParam != uint32_t(plat::kVkControl) && wParam != uint32_t(plat::kVkShift))
        f->keys.push_back({wParam, 0, ctrl, shift});
      return true;
    case plat::kMsgChar:
      f->keys.push_back({0, uint8_t(wParam & 0xFF), ctrl, shift});
      return true;
    case plat::kMsgSysChar:
      // Characters typed with Alt arrive as a message of their own and open the menus by access
      // letter.
      f->keys.push_back({0, uint8_t(wParam & 0xFF), ctrl, shift, true});
      return true;
    case plat::kMsgKeyUp:
    case plat::kMsgSysKeyDown:
    case plat::kMsgSysKeyUp:
      return true;
    case plat::kMsgMouseWheel: {
      // The upper half of the parameter is a signed delta, positive when the wheel turns away from
      // the user. The cast to 16 bits restores its sign.
      const int16_t delta = int16_t((wParam >> 16) & 0xFFFF);
      f->firstLine = std::clamp(f->firstLine + (delta > 0 ? -3 : 3), 0,
                                std::max(0, EditorLineCount(f->t.text) - 1));
      f->dirty = true;
      return true;
    }
    default:
      return false;
  }
}

// Puts the form's place into the caller's request, cut to the window, so that a later run with the
// same request opens where this one stood.
void WriteBackEditorBounds(TEditorForm& f) {
  f.req->left = std::max(0, f.left);
  f.req->top = std::max(0, f.top);
  f.req->width = std::min(f.width, int(MaxX) + 1);
  f.req->height = std::min(f.height, int(MaxY) + 1);
}

}  // namespace

// Gives the places of the running form's controls to code outside; without a running editor the
// box is all zero.
TEditorBox GetTextEditorBox(int control) {
  if (ActiveEditor == nullptr) return {};
  const TEditorForm& f = *ActiveEditor;
  switch (control) {
    case kEditorText: return f.area;
    case kEditorMenuFile: return f.menuTitles[0];
    case kEditorMenuEdit: return f.menuTitles[1];
    default: return EditorPanelControl(f, control);
  }
}

TEditorBox GetTextEditorMenuItemBox(int item) {
  // Item 0 and kMenuEdit are the two menu titles and have no row in a list. The box is computed
  // whether or not the menu is open.
  if (ActiveEditor == nullptr || item <= 0 || item >= kEditorMenuCount || item == kMenuEdit) return {};
  return EditorMenuItemBox(*ActiveEditor, item);
}

// Opens over the present screen, runs its own loop until the form is done or the program closes,
// then restores screen and message filter. Returns whether the text was changed, not whether it
// was saved.
bool RunTextEditor(TTextEditorRequest& request) {
  TEditorForm form;
  form.req = &request;
  EditorBounds(request, MaxX + 1, MaxY + 1, form.left, form.top, form.width, form.height);
  LayOutEditor(form);
  std::string text;
  const bool loaded = LoadEditorFile(request.fileName, text);
  // A file that could not be loaded leaves an empty text; the error is shown further down, once
  // the form is on the screen behind the message.
  SetEditorText(form.t, loaded ? text : std::string());

  TPopupFrame frame{};
  frame.left = int16_t(form.left);
  frame.top = int16_t(form.top);
  frame.right = int16_t(form.left + form.width);
  frame.bottom = int16_t(form.top + form.height);
  frame.lines = int16_t(LinesForHeight(form.height + 1) + 1);
  OpenPopupFrame(frame);
  // Form and filter of an outer run are kept and put back at the end, so one editor may be started
  // from within another.
  TEditorForm* keptForm = ActiveEditor;
  const TMessageFilter keptFilter = ModalMessageFilter;
  ActiveEditor = &form;
  ModalMessageFilter = EditorMessage;
  ClearKeyBuffer();
  // The click that started the editor must be over before the loop polls the button, or it would
  // be taken as a click in the form.
  WaitForMouseRelease();
  DrawEditorForm(form);
  if (!loaded) ShowEditorError(form, false, request.fileName);
  while (!form.done) {
    if (CloseRequested) {
      // The program is closing: a changed text is still offered for saving.
      CanCloseEditor(form);
      // Leaves whatever the answer was: a cancel or a failed save does not hold up the program's
      // closing.
      break;
    }
    if (form.dirty) DrawEditorForm(form);
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState == 2) {
      HandleEditorClick(form, x, y);
      continue;
    }
    if (MouseButtonState == 4) {
      WaitForMouseRelease();
      continue;
    }
    if (!form.keys.empty()) {
      // Copied out and removed before it is handled, because the handler can open dialogs or
      // messages, and new keys may be queued meanwhile.
      const TEditorKeyEvent k = form.keys.front();
      form.keys.erase(form.keys.begin());
      HandleEditorKey(form, k);
      continue;
    }
    // Sleeps only when nothing is left to draw; a redraw that is still due would otherwise wait
    // for the next message.
    if (!form.dirty) WaitForWindowMessage();
  }
  // Filter and form pointer are put back before the local form goes out of scope, so no message
  // can reach a form that is gone.
  ModalMessageFilter = keptFilter;
  ActiveEditor = keptForm;
  WriteBackEditorBounds(form);
  ClosePopupFrame(frame);
  ClearKeyBuffer();
  WaitForMouseRelease();
  return form.t.modified;
}
