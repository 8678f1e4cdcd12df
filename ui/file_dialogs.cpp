// The file open and save dialogs, the file note and the note editor.
//
// Sections: filters and names; the file note; the note editor; the preview
// and the library; the dialog (layout, drawing, input); RunFileDialog.
#include "ui/file_dialogs.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#include "frame/codepage.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "platform/files.h"
#include "platform/window.h"
#include "model/drawing_file.h"
#include "model/text_job.h"
#include "ui/common_dialogs.h"
#include "ui/file_list.h"
#include "ui/file_previews.h"
#include "ui/panels.h"
#include "view/character_cells.h"

// Points to the caller's request while ExecuteFileDialogLoop runs and is null again afterwards; it
// is borrowed and must not be deleted.
TFileDialogRequest* ActiveFileDialogRequest = nullptr;
// Set by RunFileDialog when a save dialog ends with a name that passed the extension check; a
// cancelled dialog leaves the earlier name.
std::string LastSaveDialogName;

namespace {

std::string Upper(std::string s) {
  UpperCaseString(s);
  return s;
}

std::string Lower(std::string s) {
  // Changes A to Z alone; umlauts and other bytes above 127 stay as they are.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// An empty piece between two bars is kept, so descriptions and patterns stay paired, but nothing
// is added after a closing bar: "LG1|*.lg1|" gives two pieces, not three.
std::vector<std::string> SplitBars(const std::string& filter) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : filter) {
    if (c == '|') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(piece);
  return pieces;
}

std::vector<std::string> SplitLines(const std::string& text) {
  // Starts with one empty line, so the result is never empty; EditFileNote relies on this when it
  // takes size() - 1 as the current line. A line feed at the end adds one more empty line.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') lines.emplace_back();
    else lines.back() += c;
  }
  return lines;
}

// The next key already in the buffer, taken without pumping (a pump here
// would let the next input in before a question this key may raise);
// 0 when the buffer is empty.
uint8_t TakeBufferedKey() {
  // 0 is also the first byte of a function or arrow key, whose scan code follows as the next byte.
  // The loops therefore test KeyCount before the first call and call again when they get 0.
  if (KeyCount <= 0) return 0;
  const uint8_t key = KeyBuffer[0];
  memmove(KeyBuffer, KeyBuffer + 1, sizeof KeyBuffer - 1);
  --KeyCount;
  return key;
}

bool IsAbsolutePath(const std::string& name) {
  // "C:\A", "\A" and also "D:x.sld" count as absolute, so callers do not put the listed folder in
  // front of them.
  return (name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '\\');
}

std::string WithBackslash(const std::string& folder) {
  // An empty folder stays empty; a backslash added to it would turn it into the root.
  return (!folder.empty() && folder.back() != '\\') ? folder + "\\" : folder;
}

std::string FolderForExists(const std::string& folder) {
  // Folder tests get the path without its last backslash, "C:\A\" as "C:\A", but a root such as
  // "C:\" keeps it because its length is not above 3.
  return folder.size() > 3 && folder.back() == '\\' ? folder.substr(0, folder.size() - 1) : folder;
}

}  // namespace

// --- filters and names ---------------------------------------------------------------------------

std::string GetFileDialogTitle(int mode) {
  // Modes 2 and 3 differ from a plain open dialog in their title only; RunFileDialog turns them
  // into request mode 0.
  switch (mode) {
    case 1: return GetMessageText(739, -12);
    case 2: return GetMessageText(3375, -20);
    case 3: return GetMessageText(3373, -20);
    default: return GetMessageText(598, -29);
  }
}

// --- the data kinds --------------------------------------------------------------------------

namespace {

// Where a kind's filter comes from, and whether its open dialog starts with
// the preview on.
enum class TKindFilter : uint8_t { kFixed, kOwnExtension, kOwnExtensionOrAll };
enum class TKindPreview : uint8_t { kNever, kAlways, kByExtension };

struct TFileKindRow {
  // Must equal the row's index in kFileKinds, because FindFileKind takes the row by position and
  // merely asserts the number.
  int kind;
  TKindFilter source;
  const char* filter;    // kFixed: "description|pattern|..." ending with "|"
  // Items start at a dot and are at most five characters long; CheckChosenExtension cuts the text
  // at the dots and drops blanks at the end of an item.
  const char* accepted;  // kFixed: extensions back to back
  TKindPreview preview;
};

// Kind 0 lists the caller's own extension, kind 10 too unless it names none
// (or ".*"); every kind outside the table lists all files.
constexpr TFileKindRow kFileKinds[] = {
    {0, TKindFilter::kOwnExtension, nullptr, nullptr, TKindPreview::kByExtension},
    {1, TKindFilter::kFixed, "Marvek-Data LG1, H2R|*.lg1;*.h2r|LG1|*.lg1|H2R|*.h2r|",
     ".LG1.H2R", TKindPreview::kAlways},
    {2, TKindFilter::kFixed, "LG1|*.lg1|",
     ".LG1", TKindPreview::kAlways},
    {3, TKindFilter::kFixed, "H2R|*.h2r|",
     ".H2R", TKindPreview::kAlways},
    {4, TKindFilter::kFixed, "Marvek-Data SLD, LG1, H2R|*.sld;*.lg1;*.h2r|SLD|*.sld|LG1|*.lg1|H2R|*.h2r|",
     ".SLD.LG1.H2R", TKindPreview::kAlways},
    {5, TKindFilter::kFixed, "PLI|*.pli|",
     ".PLI", TKindPreview::kAlways},
    {6, TKindFilter::kFixed, "HRL|*.hrl|",
     ".HRL", TKindPreview::kAlways},
    {7, TKindFilter::kFixed, "PCX|*.pcx|",
     ".PCX", TKindPreview::kAlways},
    {8, TKindFilter::kFixed, "PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|",
     ".PCX.TIF.BMP", TKindPreview::kAlways},
    {9, TKindFilter::kFixed, "Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|",
     ".EPS.AI ", TKindPreview::kNever},
    {10, TKindFilter::kOwnExtensionOrAll, nullptr, nullptr, TKindPreview::kNever},
    {11, TKindFilter::kFixed, "WZB|*.wzb|",
     ".WZB", TKindPreview::kNever},
    {12, TKindFilter::kFixed, "PFB|*.pfb|",
     ".PFB", TKindPreview::kNever},
    {13, TKindFilter::kFixed, "Marvek Relief HRP(packed), HRL(unpackep)|*.hrp;*.hrl|HRP|*.hrp|HRl|*.hrl|",
     ".HRP.HRL", TKindPreview::kAlways},
    {14, TKindFilter::kFixed, "Marvek Project PRO, SLD, LG1, H2R|*.pro;*.sld;*.lg1;*.h2r|PRO|*.pro|SLD|*.sld|LG1|*.lg1|H2R|*.h2r|",
     ".PRO.SLD.LG1.H2R", TKindPreview::kAlways},
    {15, TKindFilter::kFixed, "PCX, BMP, GIF, JPG|*.pcx;*.bmp;*.gif;*.jpg|PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|",
     ".PCX.BMP.GIF.JPG", TKindPreview::kAlways},
    {16, TKindFilter::kFixed, "HRL, HRP, PCX, BMP, GIF, JPG|*.hrl;*.hrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|HRL|*.hrl|HRP|*.hrp|"
         "PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
     ".HRL.HRP.PCX.BMP.GIF.JPG.JPEG", TKindPreview::kAlways},
    {17, TKindFilter::kFixed, "AKV|*.akv|",
     ".AKV", TKindPreview::kNever},
    {18, TKindFilter::kFixed, "Relief HRL, HRP, HRS, RLF|*.hrl;*.hrp;*.hrs;*.rlf|HRL|*.hrl|HRP|*.hrp|HRS|*.hrs|RLF|*.rlf|",
     ".HRL.HRP.HRS.RLF", TKindPreview::kAlways},
    {19, TKindFilter::kFixed, "HPGL PLT, HPG|*.plt;*.hpg|PLT|*.plt|HPG|*.hpg|",
     ".PLT.HPG", TKindPreview::kNever},
    {20, TKindFilter::kFixed, "Prograv SOR|*.sor|",
     ".SOR", TKindPreview::kAlways},
    {21, TKindFilter::kFixed, "BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|",
     ".PCX.BMP.GIF.JPG", TKindPreview::kNever},
    {22, TKindFilter::kFixed, "BMP, GIF, JPG, PCX, STL, DXF, HRL, HRP, RLF|*.bmp;*.gif;*.jpg;*.pcx;*.stl;*.dxf;*.hrl;*.hrp;*.rlf|"
         "BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg|"
         "PCX - Paintbrush Bitmap|*.pcx|STL - Stereolithographie|*.stl|DXF - AutoCAD 3D-Face|*.dxf|"
         "HRL - Marvek Relief unpackt|*.hrl|HRP - Marvek Relief packt|*.hrp|RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.PCX.STL.DXF.HRL.HRP.HRS.RLF", TKindPreview::kAlways},
    {23, TKindFilter::kFixed, "CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|*.mes|",
     ".CNC.MES", TKindPreview::kNever},
    {24, TKindFilter::kFixed, "NC, DXF|*.nc;*.dxf|NC  - NCGraf ISO-St\x81tzp.|*.nc |DXF - NCGraf DXF-St\x81tzp.|*.dxf|",
     ".NC .DXF", TKindPreview::kNever},
    {25, TKindFilter::kFixed, "ASC DXF IBL MF|*.asc;*.dxf;*.ibl;*.mf|ASC - ASCII-St\x81tzp.|*.asc|DXF - DXF-St\x81tzpkt.|*.dxf|"
         "IBL - St\x81tzpunkte|*.ibl|MF  - Scantech Meta|*.mf |",
     ".ASC.DXF.IBL.MF ", TKindPreview::kNever},
    {26, TKindFilter::kFixed, "JPG AVI mpg MOV|*.jpg;*.avi;*.mpg;*.mov|JPG - JPEG Bitmap|*.jpg|AVI - AVI-Movie|*.avi|"
         "mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|",
     ".JPG.AVI.MPG.MOV", TKindPreview::kNever},
    {27, TKindFilter::kFixed, "BMP, GIF, JPG, PCX, HRL, HRP, RLF|*.bmp;*.gif;*.jpg;*.pcx;*.hrl;*.hrp;*.rlf|BMP - Windows Bitmap|*.bmp|"
         "GIF - CompuServ Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg|PCX - Paintbrush Bitmap|*.pcx|"
         "HRL - Marvek Relief unpackt|*.hrl|HRP - Marvek Relief packt|*.hrp|RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.PCX.HRL.HRP.HRS.RLF", TKindPreview::kAlways},
};
constexpr int kFileKindCount = static_cast<int>(sizeof kFileKinds / sizeof kFileKinds[0]);

constexpr const char* kAllFilesFilter = "*.*|*.*|";
// The item becomes ".*" once its blanks are dropped, and its '*' in second place makes
// CheckChosenExtension accept whatever extension it meets.
constexpr const char* kAllFilesAccepted = ".*  ";

// Extensions whose files the preview of kind 0 can show.
constexpr const char* kKindZeroPreviewExtensions[] = {".SLD", ".LG1", ".H2R", ".HRL", ".HRP", ".HRS", ".RLF", ".SOR", ".STL"};

// The row of a kind, nullptr outside the table.
const TFileKindRow* FindFileKind(int kind) {
  // A kind outside the table is no error: BuildFileFilter then keeps the all-files filter and
  // IsPreviewKind answers false.
  if (kind < 0 || kind >= kFileKindCount) return nullptr;
  const TFileKindRow& row = kFileKinds[kind];
  assert(row.kind == kind && "the kinds stand in order");
  return &row;
}

}  // namespace

bool IsPreviewKind(int kind, const std::string& extension) {
  const TFileKindRow* row = FindFileKind(kind);
  if (row == nullptr) return false;
  switch (row->preview) {
    case TKindPreview::kNever: return false;
    case TKindPreview::kAlways: return true;
    case TKindPreview::kByExtension: {
      // The table holds capitals with the leading dot, so the caller's extension may come in
      // either case but needs its dot.
      const std::string e = Upper(extension);
      for (const char* p : kKindZeroPreviewExtensions)
        if (e == p) return true;
      return false;
    }
  }
  return false;
}

// Starts from the all-files filter and replaces it where the kind has a fixed filter or uses the
// caller's extension e. Kind 10 with an empty e or ".*" therefore keeps all files.
TFileFilter BuildFileFilter(int kind, const std::string& e) {
  TFileFilter f;
  f.filter = kAllFilesFilter;
  f.accepted = kAllFilesAccepted;
  const TFileKindRow* row = FindFileKind(kind);
  const bool own = row != nullptr && (row->source == TKindFilter::kOwnExtension ||
                                      (row->source == TKindFilter::kOwnExtensionOrAll && !e.empty() && e != ".*"));
  if (own) {
    // The description is e without its dot, cut to three characters: ".SLD" gives "SLD|*.SLD|".
    // The min keeps substr from throwing when e is empty.
    f.filter = e.substr(std::min<size_t>(1, e.size()), 3) + "|*" + e + "|";
    f.accepted = e;
  } else if (row != nullptr && row->source == TKindFilter::kFixed) {
    f.filter = row->filter;
    f.accepted = row->accepted;
  }
  f.preview = IsPreviewKind(kind, e);
  return f;
}

// Takes the first extension of a pattern, without its dot: "*.lg1;*.h2r" gives "lg1" and "*.nc "
// gives "nc". "*.*" gives an empty text, since it names no particular extension.
std::string DefaultExtensionOfPattern(const std::string& pattern) {
  std::string ext = pattern.size() > 2 ? pattern.substr(2) : std::string();
  const size_t semi = ext.find(';');
  if (semi != std::string::npos) ext.resize(semi);
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext == "*" ? std::string() : ext;
}

std::string ApplyDefaultExtension(const std::string& name, const std::string& defaultExt) {
  std::string ext;
  // The part comes back with its dot, so there are three cases: with default "sld", "part" and
  // "part." both become "part.sld", while "part.lg1" stays as typed.
  GetFileNamePart(name, 'E', ext);
  std::string out = name;
  if (ext == ".") out = name + defaultExt;
  else if (ext.empty()) out = name + "." + defaultExt;
  if (out.size() > size_t(kFileDialogNameMax)) out.resize(kFileDialogNameMax);
  return out;
}

void CheckChosenExtension(std::string& fileName, const std::string& accepted) {
  // An empty name means the dialog was cancelled; it passes without a message.
  if (fileName.empty()) return;
  std::string folder, ext, name;
  SplitFileName(fileName, folder, 255, ext, 255, name, 255);
  ext = Upper(ext);
  // The name goes back to the caller with its extension in capitals, "part.sld" as "part.SLD",
  // even where it was typed in small letters.
  fileName = folder + name + ext;
  const std::string list = accepted;
  for (size_t at = 0; at < list.size();) {
    // An item ends before the next dot or after five characters. In ".HRP.HRL" the first five are
    // ".HRP.", so the dot at index 4 makes the item ".HRP"; ".JPEG" uses the full five.
    const std::string five = list.substr(at, 5);
    size_t length = five.size();
    for (size_t k = 1; k < five.size(); ++k) {
      if (five[k] == '.') {
        length = k;
        break;
      }
    }
    std::string item = Upper(five.substr(0, length));
    at += std::max<size_t>(length, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (item == ext || (item.size() >= 2 && item[1] == '*') || item == ".???") return;
  }
  ShowTitledMessage(GetMessageText(1091, -39));
  // A refused name is cleared, so callers see the same empty result as after a cancel.
  fileName.clear();
}

// --- the file note ---------------------------------------------------------------------------------

std::string FileNoteToText(const TFileNote& note) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // Byte 0 of a note line is its length and the text follows from byte 1. The length is capped
    // so that a damaged count cannot read past the line.
    const int n = std::min<int>(note.lines[i][0], kFileNoteLineMax);
    if (i > 0) text += "\r\n";
    text.append(reinterpret_cast<const char*>(note.lines[i] + 1), size_t(n));
  }
  return text;
}

void FileNoteFromText(TFileNote& note, const std::string& text) {
  // Zeroing first gives lines missing from the text the length 0 and leaves no old bytes in a note
  // that is written to a file.
  memset(&note, 0, sizeof note);
  const std::vector<std::string> lines = SplitLines(text);
  for (size_t i = 0; i < 4 && i < lines.size(); ++i) {
    // Longer lines, and lines after the fourth, are dropped without a question here; the user is
    // asked earlier, in AcceptNoteLines.
    const size_t n = std::min<size_t>(lines[i].size(), kFileNoteLineMax);
    note.lines[i][0] = uint8_t(n);
    memcpy(note.lines[i] + 1, lines[i].data(), n);
  }
}

std::string ReadFileNoteText(const std::string& fileName, const std::string& lowerCaseExtension) {
  const std::string ext = Lower(lowerCaseExtension);
  if (ext != ".sld" && ext != ".akv" && ext != ".wzb") return std::string();
  if (fileName.empty() || !plat::FileExists(fileName)) return std::string();
  // In a .sld file the note starts 175 bytes in; in .akv and .wzb files it stands at the very
  // start.
  const int64_t offset = ext == ".sld" ? 175 : 0;
  // A file too short to hold the note gives an empty text instead of a failed read.
  if (plat::FileSizeBytes(fileName) < offset + int64_t(sizeof(TFileNote))) return std::string();
  std::vector<uint8_t> bytes(size_t(offset) + sizeof(TFileNote));
  if (!ReadFileBytes(fileName, bytes.data(), int32_t(bytes.size()))) return std::string();
  TFileNote note;
  memcpy(&note, bytes.data() + offset, sizeof note);
  // One length byte above the limit is taken as a sign that these bytes are no note, and the whole
  // text is dropped rather than cut.
  for (const auto& line : note.lines)
    if (line[0] > kFileNoteLineMax) return std::string();
  return FileNoteToText(note);
}

// --- the note editor ---------------------------------------------------------------------------------

bool AcceptNoteLines(std::vector<std::string>& lines, const std::string& messageTitle,
                     const std::string& messageText) {
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Empty lines at the end are gone by now and do not count, but those in between do: "a", "",
  // "b", "" counts as three lines.
  bool tooMuch = lines.size() > 4;
  for (const std::string& line : lines) tooMuch = tooMuch || line.size() > size_t(kFileNoteLineMax);
  if (tooMuch) {
    PlayMessageBeep(0);
    // Answer 0 refuses the cut. The lines may already have lost their empty end by then, which is
    // why EditFileNote passes a copy.
    if (RunMessageBox(messageTitle, messageText, 4) == 0) return false;
  }
  // After a true return there are exactly four lines; EditFileNote indexes 0 to 3 without testing.
  lines.resize(4);
  for (std::string& line : lines)
    if (line.size() > size_t(kFileNoteLineMax)) line.resize(kFileNoteLineMax);
  return true;
}

namespace {

struct TNoteForm {
  int left = 0, top = 0;
  TBox memo{}, ok{}, cancel{};
};

void DrawNoteButton(const TBox& b, const std::string& caption) {
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(260));
  DrawRaisedEdge(b.x1, b.y1, b.x2, b.y2);
  SetPenColor(274);
  // Centres the caption for 8-pixel characters, 4 pixels to the left for each one: "OK" starts 8
  // pixels before the middle of the button.
  DrawScreenText((b.x1 + b.x2) / 2 - 4 * int(caption.size()), b.y1 + 8, caption);
}

void DrawNoteMemo(const TNoteForm& form, const std::vector<std::string>& lines, size_t current) {
  FillColorRect(form.memo.x1, form.memo.y1, form.memo.x2, form.memo.y2, GetColorRef(261));
  DrawBevelFrame(form.memo.x1, form.memo.y1, form.memo.x2, form.memo.y2);
  const size_t first = current >= 6 ? current - 6 : 0;
  for (size_t i = first; i < lines.size() && i < first + 7; ++i) {
    const int y = form.memo.y1 + 4 + int(i - first) * 16;
    SetPenColor(i == current ? 274 : 272);
    DrawScreenText(form.memo.x1 + 4, y + 3, lines[i].substr(0, 52) + (i == current ? "_" : ""));
  }
}

bool HitBox(const TBox& b, int x, int y) { return x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2; }

}  // namespace

// Edits a copy of the text in its own popup, and text changes only when OK is pressed and the
// limits are accepted. Cancel, Esc and a close request return false and leave it as it was. Empty
// captions are replaced by German defaults.
bool EditFileNote(std::string& text, const std::string& okCaption, const std::string& cancelCaption,
                  const std::string& messageTitle, const std::string& formCaption, const std::string& messageText) {
  const std::string ok = okCaption.empty() ? "OK" : okCaption;
  const std::string cancel = cancelCaption.empty() ? "Abbrechen" : cancelCaption;
  const std::string title = messageTitle.empty() ? "Abfrage" : messageTitle;
  // The literal is split after \x9A because a hex escape takes in as many hex digits as follow,
  // and the b of the next word would be one.
  const std::string question = messageText.empty()
      ? "Die Dateinotiz ist auf 4 x 50 Zeichen beschr\x84nkt. \x9A" "bersch\x81ssige Zeichen entfernen?"
      : messageText;
  const std::string caption = formCaption.empty() ? "Dateinotiz-Eingabe - maximal 4 x 50 Zeichen" : formCaption;

  TNoteForm form;
  // MaxX + 1 is the width of the area: at 1024 pixels the form starts at (1024 - 442) / 2 = 291.
  // On a smaller area it starts at 0.
  form.left = std::max(0, (MaxX + 1 - 442) / 2);
  form.top = std::max(0, (MaxY + 1 - 210) / 2);
  const int body = form.top + 26;
  form.memo = TBox{1, int16_t(form.left + 8), int16_t(body + 8), int16_t(form.left + 433), int16_t(body + 121)};
  form.ok = TBox{1, int16_t(form.left + 112), int16_t(body + 136), int16_t(form.left + 193), int16_t(body + 161)};
  form.cancel = TBox{1, int16_t(form.left + 248), int16_t(body + 136), int16_t(form.left + 329), int16_t(body + 161)};

  TPopupFrame frame{};
  frame.left = int16_t(form.left);
  frame.right = int16_t(form.left + 442);
  frame.top = int16_t(form.top);
  frame.bottom = int16_t(body + 178);
  frame.lines = int16_t(LinesForHeight(210) + 1);
  OpenPopupFrame(frame);
  DrawGreyDialogPanel(form.left, form.top, form.left + 442, caption, body + 178);
  DrawNoteButton(form.ok, ok);
  DrawNoteButton(form.cancel, cancel);

  std::vector<std::string> lines = SplitLines(text);
  size_t current = lines.size() - 1;
  DrawNoteMemo(form, lines, current);
  WaitForMouseRelease();
  int result = 0;  // 1 OK, 2 cancelled
  while (result == 0) {
    if (CloseRequested) {
      result = 2;
      break;
    }
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState == 2 && (HitBox(form.ok, x, y) || HitBox(form.cancel, x, y))) {
      const bool okHit = HitBox(form.ok, x, y);
      WaitForMouseRelease();
      if (!okHit) {
        result = 2;
      } else {
        // The check works on a copy, so a user who refuses the cut goes on with the full text.
        std::vector<std::string> checked = lines;
        if (AcceptNoteLines(checked, title, question)) {
          lines = checked;
          result = 1;
        } else {
          DrawNoteMemo(form, lines, current);
        }
      }
      continue;
    }
    if (KeyCount > 0) {
      const uint8_t key = TakeBufferedKey();
      // A 0 byte announces a scan code: 72 is the up arrow and 80 the down arrow. The scan code
      // must be taken here, or the next round would read it as a typed character.
      if (key == 0) {
        const uint8_t scan = TakeBufferedKey();
        if (scan == 72 && current > 0) --current;
        if (scan == 80 && current + 1 < lines.size()) ++current;
      } else if (key == 27) {
        result = 2;
      } else if (key == 13) {
        // Typing happens at the end of a line, so Enter never splits one; it puts an empty line
        // below the current one.
        lines.insert(lines.begin() + long(current) + 1, std::string());
        ++current;
      } else if (key == 8) {
        // On an empty line Backspace removes the line itself and moves up, but the last remaining
        // line stays so that current keeps a valid index.
        if (!lines[current].empty()) {
          lines[current].pop_back();
        } else if (lines.size() > 1) {
          lines.erase(lines.begin() + long(current));
          if (current > 0) --current;
        }
      } else if (key >= 32 && lines[current].size() < 255) {
        // Input may run past the note's limits, up to 255 characters a line and with no limit on
        // lines; the cut is offered when OK is pressed.
        lines[current] += char(key);
      }
      if (result == 0) DrawNoteMemo(form, lines, current);
      continue;
    }
    WaitForWindowMessage();
  }
  ClosePopupFrame(frame);
  WaitForMouseRelease();
  if (result != 1) return false;
  text = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3];
  return true;
}

// --- the preview and the library ----------------------------------------------------------------------

namespace {
// Set while PaintFilePreview draws; a nested call returns at once and draws nothing.
bool PreviewBusy = false;
}

void PaintFilePreview(const plat::TRect& rect, const std::string& fileName) {
  if (fileName.empty() || PreviewBusy) return;
  PreviewBusy = true;
  std::string ext;
  GetFileNamePart(fileName, 'E', ext);
  ext = Upper(ext);
  std::string folder, bare, ignored;
  SplitFileName(fileName, folder, 255, ignored, 255, bare, 255);
  const std::string name = folder + bare + ext;
  // This box starts at 0, 0 and carries only the size; the position on screen goes to
  // SetClipWindow.
  const TBox box{1, 0, 0, int16_t(rect.right - rect.left), int16_t(rect.bottom - rect.top)};
  SetClipWindow(rect.left, rect.top, rect.right, rect.bottom);
  if (ext == ".SLD") DrawDrawingPreview(name, box, 261, false);
  else if (ext == ".H2R" || ext == ".PLI") DrawVectorFilePreview(name, box, 261, false);
  else if (ext == ".HRL") DrawReliefPreview(name, box);
  else if (ext == ".HRS") DrawFloatReliefPreview(name, box);
  else if (ext == ".PCX") DrawPcxPreview(name, box);
  else if (ext == ".BMP") DrawPicturePreview(name, 0, box);
  else if (ext == ".GIF") DrawPicturePreview(name, 1, box);
  else if (ext == ".JPG" || ext == ".JPEG") DrawPicturePreview(name, 2, box);
  else if (ext == ".SOR") DrawSorPreview(name, box);
  else if (ext == ".STL") DrawStlPreview(name, box, 261, false);
  // The clip must be lifted before the .HRP and .PRO previews, which get their box in screen
  // coordinates instead of relative to the clip window.
  ClipToClientArea();
  if (ext == ".HRP") {
    DrawPackedReliefThumbnail(name, TBox{1, int16_t(rect.left - 1), int16_t(rect.top - 1), int16_t(rect.right),
                                         int16_t(rect.bottom)});
  } else if (ext == ".PRO") {
    DrawProjectPreview(name, TBox{1, int16_t(rect.left), int16_t(rect.top), int16_t(rect.right),
                                  int16_t(rect.bottom)});
  }
  // An early return added above would leave the flag set and switch off previews for the rest of
  // the run.
  PreviewBusy = false;
}

// Serves as the request's libraryBrowser. On a cancel the result is emptied and false tells
// ExecuteFileDialogLoop to show the dialog again.
bool BrowseFileLibrary(const std::string& folder, const std::string& pattern, std::string& result) {
  WaitForMouseRelease();
  if (ChooseFileFromList(folder, pattern, result, kFileDialogNameMax)) return true;
  result.clear();
  return false;
}

// --- the dialog ------------------------------------------------------------------------------------------

namespace {

constexpr int kDialogWidth = 600;
constexpr int kDialogHeight = 445;
constexpr int kListRows = 12;

struct TDialogEntry {
  std::string name;
  bool folder = false;
};

// The state of one showing of the dialog. ExecuteFileDialogLoop makes a new one for each showing,
// so whatever must survive, such as file name, filter and preview switch, goes back into the
// request.
struct TDialogRun {
  TFileDialogRequest* req = nullptr;
  std::string folder;  // with a trailing backslash
  std::string name;    // the name field
  bool nameSelected = false;  // the whole name is selected: typing replaces it
  std::vector<TDialogEntry> entries;
  int top = 0;
  // Index into entries, or -1 for none; ListFolder resets it because the old index means nothing
  // in a new list.
  int selected = -1;
  std::vector<std::string> descriptions, patterns, defaultExts;
  // Counts from 1, while patterns, descriptions and defaultExts count from 0.
  int filterIndex = 1;
  bool previewOn = false;
  std::string memo;
  bool closedByProject = false, closedByLibrary = false;
  int result = 0;  // 0 running, 1 OK, 2 cancelled
  // layout
  int left = 0, top0 = 0;
  TBox list{}, nameBox{}, typeBox{}, okBox{}, cancelBox{}, checkBox{}, memoBox{}, paintBox{}, editBox{},
      projectBox{}, libraryBox{};
  bool editEnabled = false, projectEnabled = false, libraryEnabled = false;
};

TBox At(const TDialogRun& run, int x1, int y1, int x2, int y2) {
  return TBox{1, int16_t(run.left + x1), int16_t(run.top0 + y1), int16_t(run.left + x2), int16_t(run.top0 + y2)};
}

// The controls' boxes relative to the dialog's top left corner. Buttons are
// wide enough for their captions in the character-cell font the dialog draws
// with ("Öffnen..", "Bibliothek" whole).
struct TControlBox {
  int x1, y1, x2, y2;
};
// The order must match the box pointers in LayOut, the array in GetFileDialogBox and the control
// numbers up to kDialogLibrary. The assertion below checks the count, not the order.
constexpr TControlBox kControlBoxes[] = {
    {8, 52, 400, 52 + kListRows * 16 + 4},  // list
    {110, 258, 400, 278},                   // name
    {110, 284, 400, 304},                   // type
    {410, 258, 556, 280},                   // OK
    {410, 284, 556, 306},                   // cancel
    {168, 314, 180, 326},                   // preview check box
    {6, 334, 286, 404},                     // memo
    {292, 312, 417, 437},                   // preview
    {6, 409, 96, 429},                      // change
    {101, 409, 191, 429},                   // project
    {196, 409, 286, 429},                   // library
};
static_assert(sizeof kControlBoxes / sizeof kControlBoxes[0] == kDialogLibrary + 1);

void LayOut(TDialogRun& run) {
  // Centred, but never left of 0: at a width of 1024 the dialog starts at 212 and its OK button
  // reaches from 622 to 768.
  run.left = std::max(0, (MaxX + 1 - kDialogWidth) / 2);
  run.top0 = std::max(0, (MaxY + 1 - kDialogHeight) / 2);
  TBox* const boxes[] = {&run.list,     &run.nameBox,  &run.typeBox,  &run.okBox,
                         &run.cancelBox, &run.checkBox, &run.memoBox, &run.paintBox,
                         &run.editBox,  &run.projectBox, &run.libraryBox};
  for (int i = 0; i <= kDialogLibrary; ++i) {
    const TControlBox& c = kControlBoxes[i];
    *boxes[i] = At(run, c.x1, c.y1, c.x2, c.y2);
  }
}

bool MatchesPattern(const std::string& pattern, const std::string& name) {
  std::string one;
  // Runs one step past the end, so that the last pattern is tested like those closed by a
  // semicolon. Blanks at the end of a pattern are dropped first, since the filter table pads some
  // of them.
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i == pattern.size() || pattern[i] == ';') {
      while (!one.empty() && one.back() == ' ') one.pop_back();
      if (!one.empty() && plat::WildcardMatch(one, name)) return true;
      one.clear();
    } else {
      one += pattern[i];
    }
  }
  return false;
}

std::string CurrentPattern(const TDialogRun& run) {
  const size_t i = size_t(run.filterIndex - 1);
  // Index 0 turns into a huge unsigned number here, so one comparison catches values below and
  // above the range; both fall back to all files.
  return i < run.patterns.size() ? run.patterns[i] : "*.*";
}

std::string CurrentDefaultExt(const TDialogRun& run) {
  const size_t i = size_t(run.filterIndex - 1);
  return i < run.defaultExts.size() ? run.defaultExts[i] : std::string();
}

void ListFolder(TDialogRun& run) {
  run.entries.clear();
  run.top = 0;
  run.selected = -1;
  // A path of more than three characters lies below a root such as "C:\" and gets an entry for its
  // parent.
  if (run.folder.size() > 3) run.entries.push_back(TDialogEntry{"..", true});
  plat::TSearchRec rec;
  std::vector<TDialogEntry> files;
  // The search asks for all names and the pattern is applied below to files alone, so folders stay
  // reachable whichever file type is chosen.
  int found = FindFirstEntry(run.folder + "*.*", plat::kAttrDirectory, rec);
  const std::string pattern = CurrentPattern(run);
  while (found == 0) {
    if (rec.attr & plat::kAttrDirectory) run.entries.push_back(TDialogEntry{rec.name, true});
    else if (MatchesPattern(pattern, rec.name)) files.push_back(TDialogEntry{rec.name, false});
    found = FindNextEntry(rec);
  }
  FindCloseEntry(rec);
  // Files were collected apart so that the folders stand first; within both groups the order is
  // that of the search.
  run.entries.insert(run.entries.end(), files.begin(), files.end());
}

std::string CurrentPath(const TDialogRun& run) {
  // Without a name the result is just the folder with its backslash, so callers that need a file
  // test the name as well.
  if (run.name.empty()) return run.folder;
  return IsAbsolutePath(run.name) ? run.name : run.folder + run.name;
}

void DrawButton(const TBox& b, const std::string& caption, bool enabled) {
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(260));
  DrawRaisedEdge(b.x1, b.y1, b.x2, b.y2);
  SetPenColor(enabled ? 274 : 272);
  const int width = MeasureScreenTextWidth(caption);
  DrawScreenText((b.x1 + b.x2 + 1 - width) / 2, (b.y1 + b.y2) / 2 - 5, caption);
}

void DrawField(const TBox& b, const std::string& text, bool caret, bool selected = false) {
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(261));
  DrawBevelFrame(b.x1, b.y1, b.x2, b.y2);
  // Text too wide for the field loses characters at the front, so the end, where typing happens,
  // stays visible. A selected text shows no caret, since the next key replaces it.
  std::string shown = text + (caret && !selected ? "_" : "");
  while (!shown.empty() && MeasureScreenTextWidth(shown) > b.x2 - b.x1 - 8) shown.erase(shown.begin());
  if (selected && !shown.empty())
    FillColorRect(b.x1 + 3, b.y1 + 3, b.x1 + 4 + MeasureScreenTextWidth(shown), b.y2 - 3, GetColorRef(512));
  SetPenColor(selected ? 261 : 274);
  DrawScreenText(b.x1 + 4, b.y1 + 6, shown);
}

void DrawNameField(const TDialogRun& run) { DrawField(run.nameBox, run.name, true, run.nameSelected); }

void DrawList(const TDialogRun& run) {
  const TBox& b = run.list;
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(261));
  DrawBevelFrame(b.x1, b.y1, b.x2, b.y2);
  for (int row = 0; row < kListRows; ++row) {
    const int i = run.top + row;
    // Rows below the last entry stay empty; the background was filled above.
    if (i >= int(run.entries.size())) break;
    const int y = b.y1 + 2 + row * 16;
    if (i == run.selected) FillColorRect(b.x1 + 2, y, b.x2 - 2, y + 15, GetColorRef(512));
    std::string text = run.entries[size_t(i)].folder ? "[" + run.entries[size_t(i)].name + "]"
                                                      : run.entries[size_t(i)].name;
    while (!text.empty() && MeasureScreenTextWidth(text) > b.x2 - b.x1 - 10) text.pop_back();
    SetPenColor(i == run.selected ? 261 : 274);
    DrawScreenText(b.x1 + 4, y + 3, text);
  }
}

void DrawMemo(const TDialogRun& run) {
  const TBox& b = run.memoBox;
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(261));
  DrawBevelFrame(b.x1, b.y1, b.x2, b.y2);
  const std::vector<std::string> lines = SplitLines(run.memo);
  SetPenColor(274);
  for (size_t i = 0; i < lines.size() && i < 4; ++i) DrawTextSized(b.x1 + 3, b.y1 + 4 + int(i) * 16 + 3, lines[i], 12, 5);
}

void PaintPreviewBox(TDialogRun& run) {
  const TBox& b = run.paintBox;
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(261));
  DrawBevelFrame(b.x1, b.y1, b.x2, b.y2);
  // When opening, the note shown belongs to the chosen file, so the old one must go even if no new
  // one is read. When saving, memo holds the user's own note and is kept.
  if (run.req->mode == 0) run.memo.clear();
  const std::string path = CurrentPath(run);
  if (path.size() > 4 && !run.name.empty()) {
    std::string ext;
    GetFileNamePart(path, 'E', ext);
    ext = Lower(ext);
    const plat::TRect inner{b.x1 + 1, b.y1 + 1, b.x2, b.y2};
    if (run.previewOn && !ext.empty()) {
      // The extensions stand back to back, so a match needs the next dot behind it or the end of
      // the list. In ".sld.hrl" the first is found as ".sld." and the second by the comparison at
      // the end; a bare ".hr" matches neither.
      if (run.req->previewExtensions.find(ext + ".") != std::string::npos ||
          (run.req->previewExtensions.size() >= ext.size() &&
           run.req->previewExtensions.compare(run.req->previewExtensions.size() - ext.size(), ext.size(), ext) == 0)) {
        PaintFilePreview(inner, path);
      } else if ((ext == ".lg1" || ext == ".rlf") && plat::FileExists(path)) {
        // These two formats are missing from PaintFilePreview and are drawn straight to the
        // window, so the clip is set and lifted here.
        SetClipWindow(inner.left, inner.top, inner.right, inner.bottom);
        const plat::TRect r{0, 0, inner.right - inner.left, inner.bottom - inner.top};
        if (ext == ".lg1") DrawLg1StreamPreview(plat::WindowDc(), r, path);
        else DrawRlfStreamPreview(plat::WindowDc(), r, path);
        ClipToClientArea();
      }
    }
    if (run.req->mode == 0) {
      std::string text = ReadFileNoteText(path, ext);
      std::string dos;
      // The note is stored in ANSI, while memo holds OEM characters for the screen; PressOk
      // converts back before it fills the note.
      for (char c : text) dos += char(MapAnsiCharToOem(uint8_t(c)));
      run.memo = dos;
    }
  }
  DrawMemo(run);
}

void DrawCheckBox(const TDialogRun& run) {
  const TBox& b = run.checkBox;
  FillColorRect(b.x1, b.y1, b.x2, b.y2, GetColorRef(run.req->previewAllowed ? 261 : 260));
  DrawBevelFrame(b.x1, b.y1, b.x2, b.y2);
  if (run.previewOn) {
    SetPenColor(274);
    DrawScreenLine(b.x1 + 3, b.y1 + 6, b.x1 + 5, b.y2 - 2);
    DrawScreenLine(b.x1 + 5, b.y2 - 2, b.x2 - 2, b.y1 + 2);
  }
  SetPenColor(run.req->previewAllowed ? 274 : 272);
  DrawScreenText(b.x2 + 6, b.y1 + 3, run.req->previewText.empty() ? "Vorschau" : run.req->previewText);
}

void DrawDialog(TDialogRun& run) {
  const TFileDialogRequest& req = *run.req;
  DrawGreyDialogPanel(run.left, run.top0, run.left + kDialogWidth, req.title, run.top0 + kDialogHeight);
  SetPenColor(274);
  const std::string lookIn = req.mode == 1 ? req.lookInSaveText : req.lookInOpenText;
  DrawScreenText(run.left + 8, run.top0 + 36, lookIn);
  std::string folder = run.folder;
  while (!folder.empty() && MeasureScreenTextWidth(folder) > kDialogWidth - 120) folder.erase(folder.begin());
  FillColorRect(run.left + 110, run.top0 + 30, run.left + kDialogWidth - 8, run.top0 + 48, GetColorRef(260));
  SetPenColor(274);
  DrawScreenText(run.left + 110, run.top0 + 36, folder);
  DrawScreenText(run.left + 8, run.top0 + 264, req.nameLabelText);
  DrawScreenText(run.left + 8, run.top0 + 290, req.typeLabelText);
  DrawList(run);
  DrawNameField(run);
  const size_t fi = size_t(run.filterIndex - 1);
  DrawField(run.typeBox, fi < run.descriptions.size() ? run.descriptions[fi] : std::string(), false);
  DrawButton(run.okBox, req.mode == 1 ? req.okSaveText : req.okOpenText, true);
  DrawButton(run.cancelBox, req.cancelText, true);
  DrawEtchedLine(run.left + 4, run.top0 + 309, run.left + kDialogWidth - 4);
  SetPenColor(274);
  DrawScreenText(run.left + 8, run.top0 + 317, req.captionText.empty() ? "Notiz:" : req.captionText);
  DrawCheckBox(run);
  DrawButton(run.editBox, req.changeText.empty() ? "\x8E" "ndern" : req.changeText, run.editEnabled);
  DrawButton(run.projectBox, req.projectText.empty() ? "Projekt" : req.projectText, run.projectEnabled);
  DrawButton(run.libraryBox, req.libraryText.empty() ? "Bibliothek" : req.libraryText, run.libraryEnabled);
  // Comes last because it may read a new note for the file and then draws the memo box itself.
  PaintPreviewBox(run);
}

void ApplyRequest(TDialogRun& run) {
  TFileDialogRequest& req = *run.req;
  // A preview that is not allowed stays off whatever the request's switch says.
  run.previewOn = req.previewAllowed && req.previewOn;
  run.filterIndex = req.filterIndex;
  run.closedByProject = run.closedByLibrary = false;
  const std::vector<std::string> pieces = SplitBars(req.filter);
  run.descriptions.clear();
  run.patterns.clear();
  run.defaultExts.clear();
  // Takes description and pattern in pairs; a last description without a pattern is skipped, so
  // the three lists keep equal length.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    run.descriptions.push_back(pieces[i]);
    run.patterns.push_back(Lower(pieces[i + 1]));
    run.defaultExts.push_back(DefaultExtensionOfPattern(run.patterns.back()));
  }
  // ExecuteFileDialog writes the index back to the request, so a repeated showing keeps the file
  // type; a number outside the list falls back to the first.
  if (run.filterIndex < 1 || run.filterIndex > int(run.patterns.size())) run.filterIndex = 1;

  std::string folder, name;
  const std::string start = req.fileName;
  const size_t slash = start.find_last_of('\\');
  folder = slash == std::string::npos ? std::string() : start.substr(0, slash + 1);
  name = slash == std::string::npos ? start : start.substr(slash + 1);
  // A start path may carry a pattern: "C:\A\*.SLD" opens C:\A with an empty name field.
  if (name.find('*') != std::string::npos) name.clear();
  folder = folder.empty() ? plat::CurrentFolder() : WithBackslash(GetFullPath(folder));
  // If the wanted folder no longer exists, the dialog starts in the current folder instead of an
  // empty list.
  if (!plat::FolderExists(FolderForExists(folder))) folder = plat::CurrentFolder();
  run.folder = WithBackslash(folder);
  run.name = name;
  run.nameSelected = !name.empty();
  run.memo = req.note != nullptr ? FileNoteToText(*req.note) : std::string();
  if (req.note != nullptr) {
    std::string dos;
    for (char c : run.memo) dos += char(MapAnsiCharToOem(uint8_t(c)));
    run.memo = dos;
  }
  // The note can be changed only while saving; in an open dialog it is shown but belongs to the
  // file.
  run.editEnabled = req.mode == 1 && req.note != nullptr;
  run.projectEnabled = !req.projectFolder.empty() && plat::FolderExists(FolderForExists(req.projectFolder));
  run.libraryEnabled = req.libraryBrowser != nullptr;
  ListFolder(run);
}

void EnterEntry(TDialogRun& run, int i) {
  // The reference points into run.entries, which ListFolder clears, so it must not be used after
  // that call.
  const TDialogEntry& e = run.entries[size_t(i)];
  if (e.name == "..") {
    const std::string trimmed = run.folder.substr(0, run.folder.size() - 1);
    // Cuts after the last backslash that remains: "C:\A\B\" becomes "C:\A\". The name field is
    // left alone, so a typed name survives a change of folder.
    run.folder = trimmed.substr(0, trimmed.find_last_of('\\') + 1);
  } else {
    run.folder += e.name + "\\";
  }
  ListFolder(run);
  DrawDialog(run);
}

void SelectEntry(TDialogRun& run, int i) {
  run.selected = i;
  // Moving onto a folder leaves the name field unchanged.
  if (i >= 0 && !run.entries[size_t(i)].folder) {
    run.name = run.entries[size_t(i)].name;
    run.nameSelected = true;
  }
  if (run.selected < run.top) run.top = run.selected;
  // Scrolls just far enough: with top = 0 and 12 rows, entry 12 moves top to 1 and becomes the
  // last visible row.
  if (run.selected >= run.top + kListRows) run.top = run.selected - kListRows + 1;
  DrawList(run);
  DrawNameField(run);
  PaintPreviewBox(run);
}

void NextFilter(TDialogRun& run) {
  if (run.patterns.empty()) return;
  // Steps through the types in a circle: with three patterns, 1 leads to 2 and 3 leads back to 1.
  run.filterIndex = run.filterIndex % int(run.patterns.size()) + 1;
  if (run.req->mode == 1 && !run.name.empty()) {
    std::string ext;
    GetFileNamePart(run.name, 'E', ext);
    // A save name follows the new type: "part.sld" becomes "part.lg1" when the new default
    // extension is lg1.
    if (!ext.empty() && ext != ".") run.name = run.name.substr(0, run.name.size() - ext.size()) + "." + CurrentDefaultExt(run);
  }
  ListFolder(run);
  DrawDialog(run);
}

// OK: the chosen name into the request, or the dialog stays open.
void PressOk(TDialogRun& run) {
  // Blanks at the end of the name are ignored. The tests below run in order, and each one that
  // fails returns with result still 0, which keeps the dialog open.
  std::string name = run.name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) {
    // With an empty name field, OK opens the folder selected in the list, as a click on it would.
    if (run.selected >= 0 && run.entries[size_t(run.selected)].folder) EnterEntry(run, run.selected);
    return;
  }
  std::string path = IsAbsolutePath(name) ? name : run.folder + name;
  // A typed folder is opened in the list, not returned as a file. This comes before the wildcard
  // and extension steps, which apply to file names.
  if (plat::FolderExists(FolderForExists(WithBackslash(path)))) {
    run.folder = WithBackslash(GetFullPath(path));
    run.name.clear();
    run.nameSelected = false;
    ListFolder(run);
    DrawDialog(run);
    return;
  }
  if (name.find_first_of("*?") != std::string::npos) {
    PlayMessageBeep(0);
    return;
  }
  // The extension is added before the tests for existence, so these and the question about
  // overwriting see the final name.
  path = ApplyDefaultExtension(path, CurrentDefaultExt(run));
  const std::string folder = GetFileFolder(path);
  if (!folder.empty() && !plat::FolderExists(FolderForExists(folder))) {
    ShowTitledMessage(GetMessageText(49, -39));
    return;
  }
  if (run.req->mode == 0 && !plat::FileExists(path)) {
    ShowTitledMessage(path + "\r\n" + GetMessageText(49, -39));
    return;
  }
  // An answer other than 1 returns to the dialog, and the existing file's name is not handed out.
  if (run.req->mode == 1 && plat::FileExists(path) && AskYesNo(path + "\r\n" + GetMessageText(4012, -39)) != 1) return;
  // Written after the last test, so a refused name never reaches the request.
  run.req->fileName = path;
  if (run.req->mode == 1 && run.req->note != nullptr) {
    std::string win = run.memo;
    ConvertOemStringToAnsi(win);
    FileNoteFromText(*run.req->note, win);
  }
  run.result = 1;
}

void HandleKey(TDialogRun& run, uint8_t key) {
  if (key == 0) {
    const uint8_t scan = TakeBufferedKey();
    const int n = int(run.entries.size());
    int i = run.selected;
    // With nothing selected i is -1, and both Up and Down then go to the first entry. In an empty
    // list Down gives n - 1 = -1, which the test below stops.
    if (scan == 72) i = std::max(0, i - 1);
    else if (scan == 80) i = std::min(n - 1, i + 1);
    else if (scan == 73) i = std::max(0, i - kListRows);
    else if (scan == 81) i = std::min(n - 1, std::max(i, 0) + kListRows);
    else return;
    if (n > 0 && i >= 0) SelectEntry(run, i);
    return;
  }
  if (key == 27) {
    run.result = 2;
  } else if (key == 13) {
    PressOk(run);
  } else if (key == 8) {
    // Backspace on a selected name clears it whole, as typing does; otherwise it takes one
    // character.
    if (run.nameSelected) run.name.clear();
    else if (!run.name.empty()) run.name.pop_back();
    run.nameSelected = false;
    DrawNameField(run);
  } else if (key >= 32) {
    if (run.nameSelected) run.name.clear();
    run.nameSelected = false;
    if (run.name.size() < 255) run.name += char(key);
    DrawNameField(run);
  }
}

void HandleClick(TDialogRun& run, int x, int y) {
  if (HitBox(run.list, x, y)) {
    // Rows begin 2 pixels below the box's top edge: a click 40 pixels down gives 38 / 16 = row 2,
    // the third. The bottom edge gives row 12, which the next test rejects.
    const int row = (y - run.list.y1 - 2) / 16;
    const int i = run.top + row;
    if (row >= 0 && row < kListRows && i < int(run.entries.size())) {
      // One click opens a folder, while a file is merely selected and still needs OK.
      if (run.entries[size_t(i)].folder) EnterEntry(run, i);
      else SelectEntry(run, i);
    }
  } else if (HitBox(run.typeBox, x, y)) {
    NextFilter(run);
  } else if (HitBox(run.okBox, x, y)) {
    PressOk(run);
  } else if (HitBox(run.cancelBox, x, y)) {
    run.result = 2;
  } else if (HitBox(run.checkBox, x, y) && run.req->previewAllowed) {
    run.previewOn = !run.previewOn;
    DrawCheckBox(run);
    PaintPreviewBox(run);
  } else if (HitBox(run.editBox, x, y) && run.editEnabled) {
    const TFileDialogRequest& req = *run.req;
    std::string text = run.memo;
    if (EditFileNote(text, req.noteOkText, req.cancelText, req.noteMessageTitle, req.noteFormCaption,
                     req.noteMessageText)) {
      run.memo = text;
    }
    DrawMemo(run);
  } else if (HitBox(run.projectBox, x, y) && run.projectEnabled) {
    run.req->fileName = run.req->projectFolder;
    // The dialog closes as if cancelled, but this flag makes ExecuteFileDialogLoop show it again
    // with the project folder as its start.
    run.closedByProject = true;
    run.result = 2;
  } else if (HitBox(run.libraryBox, x, y) && run.libraryEnabled) {
    std::string path = CurrentPath(run);
    // The backslash marks the path as a folder, so that GetFileFolder later returns all of it and
    // does not split off its last part as a file name.
    if (plat::FolderExists(FolderForExists(path))) path = WithBackslash(path);
    run.req->fileName = path;
    run.closedByLibrary = true;
    run.result = 1;
  }
}

// One showing of the dialog: true when it closed with OK or by the Library button.
bool ExecuteFileDialog(TDialogRun& run) {
  ApplyRequest(run);
  LayOut(run);
  // On an area smaller than 600 x 445 the dialog is not shown, and the caller gets the same result
  // as after a cancel.
  if (MaxX + 1 < kDialogWidth || MaxY + 1 < kDialogHeight) return false;
  TPopupFrame frame{};
  frame.left = int16_t(run.left);
  frame.right = int16_t(run.left + kDialogWidth);
  frame.top = int16_t(run.top0);
  frame.bottom = int16_t(run.top0 + kDialogHeight);
  frame.lines = int16_t(LinesForHeight(kDialogHeight) + 1);
  OpenPopupFrame(frame);
  DrawDialog(run);
  // Waits so that the click which called the dialog does not also press one of its controls.
  WaitForMouseRelease();
  run.result = 0;
  while (run.result == 0) {
    if (CloseRequested) {
      run.result = 2;
      break;
    }
    // The mouse first: a press is seen by the pump that brings it.
    int16_t x = 0, y = 0;
    PollMousePosition(x, y);
    if (MouseButtonState == 2) {
      HandleClick(run, x, y);
      WaitForMouseRelease();
      // Starts the next round without waiting for a message, so a result set by the click ends the
      // loop at once.
      continue;
    }
    if (KeyCount > 0) {
      HandleKey(run, TakeBufferedKey());
      continue;
    }
    WaitForWindowMessage();
  }
  // Kept after a cancel too, so a dialog shown again from the library or project button has the
  // same preview switch and file type.
  run.req->previewOn = run.previewOn;
  run.req->filterIndex = run.filterIndex;
  ClosePopupFrame(frame);
  return run.result == 1;
}

}  // namespace

TBox GetFileDialogBox(int control) {
  // Laying out needs no request, only the screen size, so the boxes can be asked for while no
  // dialog is open. A number outside the controls gives a box of zeros.
  TDialogRun run;
  LayOut(run);
  const TBox boxes[] = {run.list, run.nameBox, run.typeBox, run.okBox, run.cancelBox, run.checkBox,
                        run.memoBox, run.paintBox, run.editBox, run.projectBox, run.libraryBox};
  return control >= 0 && control <= kDialogLibrary ? boxes[control] : TBox{0, 0, 0, 0, 0};
}

bool ExecuteFileDialogLoop(TFileDialogRequest& request) {
  ActiveFileDialogRequest = &request;
  bool chosen = false;
  for (;;) {
    TDialogRun run;
    run.req = &request;
    // For the library button the result is true although no file is chosen yet, so the two flags
    // must be looked at before ok is used.
    const bool ok = ExecuteFileDialog(run);
    if (run.closedByLibrary && request.libraryBrowser != nullptr) {
      std::string result;
      if (request.libraryBrowser(GetFileFolder(request.fileName), CurrentPattern(run), result)) {
        request.fileName = result;
        chosen = true;
        break;
      }
      // Nothing was picked in the library: the dialog opens again, starting from the path stored
      // in the request.
      continue;
    }
    // A close request ends the loop here instead of opening the dialog once more.
    if (run.closedByProject && !CloseRequested) continue;
    chosen = ok;
    break;
  }
  ActiveFileDialogRequest = nullptr;
  return chosen;
}

// --- RunFileDialog -------------------------------------------------------------------------------------------

void SetFileDialogTexts(TFileDialogRequest& request) {
  request.okOpenText = GetMessageText(598, -29);
  // One message serves both as the save button's caption and as the label beside the folder.
  request.okSaveText = request.lookInSaveText = GetMessageText(739, -12);
  request.cancelText = GetMessageText(668, -12);
  request.typeLabelText = GetMessageText(3295, -12);
  request.nameLabelText = GetMessageText(3296, -12);
  request.lookInOpenText = GetMessageText(3304, -12);
  request.captionText = GetMessageText(2824, -29);
  request.previewText = GetMessageText(3297, -12);
  request.changeText = GetMessageText(3298, -12);
  request.projectText = GetMessageText(3299, -12);
  request.libraryText = GetMessageText(2044, -20);
  request.noteOkText = GetMessageText(192, -8);
  request.noteMessageTitle = GetMessageText(1170, -39);
  request.noteFormCaption = GetMessageText(3305, -39);
  request.noteMessageText = GetMessageText(3306, -39);
}

void RunFileDialog(const std::string& startPath, const std::string& extension, int kind, std::string& fileName,
                   int mode) {
  // The current folder is noted first and put back after the dialog, so the caller's relative
  // paths keep their meaning.
  const std::string previousFolder = plat::CurrentFolder();
  // A save dialog starts from the name it is given; an open dialog ignores fileName and uses
  // startPath.
  const std::string start = (mode == 1 && !fileName.empty()) ? fileName : startPath;
  const TFileFilter filter = BuildFileFilter(kind, extension);

  TFileDialogRequest request;
  request.title = GetFileDialogTitle(mode);
  request.mode = mode == 1 ? 1 : 0;
  request.fileName = start.substr(0, kFileDialogNameMax);
  request.filter = filter.filter;
  request.filterIndex = 1;
  request.previewOn = mode != 1 && filter.preview;
  // With saving, or a kind without preview, the check box is greyed as well as empty, so the user
  // cannot turn it on.
  request.previewAllowed = request.previewOn;
  request.libraryBrowser = BrowseFileLibrary;
  request.projectFolder = plat::ProgramFolder() + "PROJECT\\";
  TFileNote note{};
  // The filter text is compared in capitals, as BuildFileFilter makes it from ".SLD"; a fixed
  // filter that lists *.sld among others does not match.
  const bool withNote = mode == 1 && (filter.filter == "SLD|*.SLD|" || kind == 11 || kind == 17);
  if (withNote) {
    // Read again first, because the whole head is written back below and would otherwise carry
    // outdated values.
    ReloadTextJobHead();
    note = TextJobHead.note;
    for (auto& line : note.lines)
      if (line[0] > kFileNoteLineMax) line[0] = kFileNoteLineMax;
    // The request borrows this local note, which is enough because both end with this function.
    request.note = &note;
  }
  SetFileDialogTexts(request);

  if (ExecuteFileDialogLoop(request)) {
    fileName = request.fileName.substr(0, 255);
    if (withNote) {
      // The note goes back to the text job head, which the save writes.
      TextJobHead.note = note;
      // Reached only when the dialog ended with a name; after a cancel the head is not written,
      // and an edited note is dropped with the local copy.
      WriteTextJobHeadToFile();
    }
  } else {
    fileName.clear();
  }
  plat::SetCurrentFolder(previousFolder);
  // May still empty the name if its extension is not accepted, so LastSaveDialogName is set after
  // it and not before.
  CheckChosenExtension(fileName, filter.accepted);
  if (mode == 1 && !fileName.empty()) LastSaveDialogName = fileName;
  WaitForMouseRelease();
}

std::string ChooseFileInKeptFolder(int16_t folderBlock, const std::string& extension, int kind, int mode) {
  std::string chosen;
  RunFileDialog(ReadParamNameBlock(folderBlock), extension, kind, chosen, mode);
  // The kept folder changes only with an accepted name; after a cancel or a refused extension the
  // next dialog starts where this one did.
  if (!chosen.empty()) WriteParamNameBlock(folderBlock, GetFileFolder(chosen));
  return chosen;
}
