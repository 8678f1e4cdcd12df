// The loaded vector font as SOR engraving programs.
// Sections: names; a glyph's block; the glyph records; the two exports.
#include "exchange/charset_sor_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "exchange/sor_export.h"
#include "frame/arc_fit_setting.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/drawing_file.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "text/font_editor_state.h"
#include "text/font_file.h"
#include "text/glyph_render.h"
#include "text/glyph_view.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"
#include "view/curves_to_lines.h"

// --- names -------------------------------------------------------------------------------------

std::string SorGlyphFileName(int code) {
  const char c = char(code);
  // These characters stand in the file name as themselves, so code 65 gives "__A". Every branch
  // returns three characters, which SorGlyphFilePath relies on for its eight-character names.
  if (code == 33 || (code >= 35 && code <= 38) || code == 40 || code == 41 || code == 45 ||
      (code >= 64 && code <= 90) || code == 94 || code == 123 || code == 125 || code == 126)
    return std::string("__") + c;
  if (code >= 48 && code <= 57) return std::string("_Z") + c;
  // The K keeps small letters apart from capitals where file names ignore case: 97 gives "_Ka", 65
  // gives "__A".
  if (code >= 97 && code <= 122) return std::string("_K") + c;
  char text[8];
  // Whatever is left goes by its number: 32 gives "_32", 196 gives "196". The clamps hold the
  // width at three characters for any int.
  if (code < 100) std::snprintf(text, sizeof text, "_%02d", std::clamp(code, 0, 99));
  else std::snprintf(text, sizeof text, "%03d", std::clamp(code, 100, 999));
  return text;
}

// "C:\FONTS\AB.SOR" with code 65 becomes "C:\FONTS\AB_____A.SOR". Only the first five characters
// of the chosen name count, so two names that agree in them lead to the same glyph files.
std::string SorGlyphFilePath(const std::string& chosen, int code) {
  const size_t cut = chosen.find_last_of("\\/:");
  const std::string folder = cut == std::string::npos ? std::string() : chosen.substr(0, cut + 1);
  std::string base = cut == std::string::npos ? chosen : chosen.substr(cut + 1);
  // Cut at the first point, not the last: "MY.OLD.SOR" leaves "MY".
  const size_t point = base.find('.');
  if (point != std::string::npos) base.resize(point);
  base = base.substr(0, 5);
  base.append(5 - base.size(), '_');
  return folder + base + SorGlyphFileName(code) + ".SOR";
}

std::string SorGlyphProgramName(int code) {
  switch (code) {
    case 129: return "$21";
    case 132: return "$19";
    case 142: return "$6";
    case 148: return "$20";
    case 153: return "$7";
    case 154: return "$8";
    case 167: return "$1";
    case 225: return "$3";
    // An unlisted code is written as its single byte, 65 as "A".
    default: return std::string(1, char(code));
  }
}

// --- a glyph's block -------------------------------------------------------------------------

namespace {

std::string SorPointLine(const char* key, double x, double y) {
  return std::string(key) + " " + FormatSorNumber(x) + " " + FormatSorNumber(y) + "\r\n";
}

// The arc from the last point (start angle a seen from the centre, sweep s,
// radius r) as "O" lines: one, or two when it turns more than 270 degrees.
void AppendGlyphArcLines(std::string& text, TVectorRecord& last, double r, double a, double s) {
  // The centre is worked back from the last point, so it must be taken before line() moves that
  // point. With the last point at (5, 0), r 5, a 0 and s a quarter turn, the centre is (0, 0) and
  // the arc ends at (0, 5) with "+".
  const double cx = last.x - r * std::cos(a), cy = last.y - r * std::sin(a);
  // No longer a contour start, so what follows goes on from the arc's end without a new "M".
  last.type = kRecArc;
  const char* direction = s > 0.0 ? "+" : "-";
  const auto line = [&](double angle) {
    last.x = float(cx + r * std::cos(angle));
    last.y = float(cy + r * std::sin(angle));
    text += "O " + FormatSorNumber(cx) + " " + FormatSorNumber(cy) + " " + FormatSorNumber(r) + " " +
            FormatSorNumber(last.x) + " " + FormatSorNumber(last.y) + " " + direction + "\r\n";
  };
  // The extra line ends halfway round. A full circle ends where it began, so its end point alone
  // would not show the way; split, it runs to the opposite side and back.
  if (std::fabs(s) > 1.5 * kPi) line(a + s / 2.0);
  line(a + s);
}

}  // namespace

// Walks the records with last as the pen: its position is where the next element begins, its type
// tells whether the "M" is still owed. A contour start writes nothing by itself, so one without a
// line or arc behind it leaves no trace. A start at (0, 0), a line to (2, 0) and width 4 give M at
// 1.25, D at 3.25 and END 6.5.
std::string BuildGlyphSorBlock(const std::vector<TVectorRecord>& records, int code, double width) {
  std::string text = "PR " + SorGlyphProgramName(code) + " 10.00\r\n";
  TVectorRecord last{kRecContourStart, 0.0f, 0.0f, 0.0f};
  for (TVectorRecord r : records) {
    switch (r.type) {
      case kRecLinePoint:
      case kRec3DPoint:
        r.x = float(r.x + kGlyphBlockShift);
        if (last.type == kRecContourStart) {
          text += SorPointLine("M", last.x, last.y) + SorPointLine("D", r.x, r.y);
        } else if (r.x != last.x || r.y != last.y) {
          text += SorPointLine("D", r.x, r.y);
        }
        // Taking over the type too is what settles the "M" for the rest of the contour.
        last = r;
        break;
      case kRecContourStart:
        r.x = float(r.x + kGlyphBlockShift);
        last = r;
        break;
      case kRecArc:
        // A sweep that rounds to zero thousandths of a radian, such as 0.0004, is dropped before
        // the "M", and the pen stays as it was.
        if (std::nearbyint(double(r.z) * 1000.0) == 0.0) break;
        if (last.type == kRecContourStart) text += SorPointLine("M", last.x, last.y);
        // An arc record holds radius, start angle and sweep in x, y and z, so it gets no shift;
        // its position comes from the last point, which is shifted already.
        AppendGlyphArcLines(text, last, r.x, r.y, r.z);
        break;
      default:
        break;
    }
  }
  return text + "END " + FormatSorNumber(width + 2.0 * kGlyphBlockShift) + "\r\n";
}

// --- the glyph records --------------------------------------------------------------------------

namespace {

constexpr size_t kGlyphRecordLimit = 200000;
constexpr const char* kGlyphFile = "VekAR2.TMP";
// Not "VekAR3.TMP": the font editor keeps its work glyph there.
constexpr const char* kGlyphRenderFile = "VekAR4.TMP";
// The same file as kGlyphRenderFile. That works because each export uses only one of the two
// names; code needing both at once would overwrite its own input.
constexpr const char* kGlyphLineFile = "VekAR4.TMP";

bool FontLoadedForSor(const TFontEditorState& state) {
  if (state.valid == 1 && !state.name.empty()) return true;
  ShowErrorText(GetMessageText(kMsgNoFontLoaded, -39));
  return false;
}

std::vector<TVectorRecord> RenderGlyphRecords(int code) {
  TGlyphPlacement placement;
  placement.code = uint16_t(code);
  placement.height = 1.0f;
  placement.width = 1.0f;
  std::vector<TVectorRecord> records;
  RenderGlyphToRecords(placement, records, kGlyphRecordLimit);
  return records;
}

void WriteGlyphRecordFile(const std::string& name, const std::vector<TVectorRecord>& records) {
  WriteVectorRecords(name, records.data(), records.size(), false);
}

std::vector<TVectorRecord> ReadGlyphRecordFile(const std::string& name) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(name, -1, records);
  return records;
}

// A tolerance that is no finite number counts as 0, which leaves the arc fitting out.
float GlyphArcTolerance() {
  const float tolerance = GetArcFitTolerance();
  return std::isfinite(tolerance) ? tolerance : 0.0f;
}

bool AskCharSetTarget(std::string& name) {
  name = ChooseFileInKeptFolder(kCharSetExportFolderBlock, ".SOR", 0, 1);
  return !name.empty();
}

}  // namespace

// --- the two exports ------------------------------------------------------------------------------

void ExportCharSetSorFiles(TFontEditorState& state) {
  if (!FontLoadedForSor(state)) return;
  std::string chosen;
  if (!AskCharSetTarget(chosen)) return;
  // Has to come before the loop: a glyph file can bear the chosen name itself ("AB_____A.SOR" for
  // code 65) and would be deleted again afterwards.
  DeleteFileQuiet(chosen);
  for (int code = 32; code <= 255; ++code) {
    if (!HasGlyph(code)) continue;
    const std::string path = SorGlyphFilePath(chosen, code);
    ClearGraphicWindow();
    DrawCellButton(1, 2, "Export: " + path, false, 274, 261);
    WriteGlyphRecordFile(kGlyphFile, RenderGlyphRecords(code));
    ConvertCurvesToLines(kGlyphFile, kGlyphLineFile, 12, 0);
    // Set anew for each glyph, since the writer can change it; a 1 found there afterwards ends the
    // loop, and the files written so far stay.
    int mode = kSorMode2D;
    WriteSorProgram(kGlyphLineFile, path, false, mode, 0);
    if (mode == 1) break;
  }
  // The editor's own loop does not close a bar left by the work.
  CloseProgressBox();
  ShowGlyphEditView(state);
}

void ExportCharSetSorProgram(TFontEditorState& state) {
  if (!FontLoadedForSor(state)) return;
  std::string chosen;
  if (!AskCharSetTarget(chosen)) return;
  DrawPanelBackground();
  DrawCellButton(10, 2, "Export: " + chosen, false, 274, 261);
  const float tolerance = GlyphArcTolerance();
  // The 2.5 is twice kGlyphBlockShift, the END a glyph of width 0 would get.
  std::string text = "PR SPACE 10.00\r\nEND 2.5\r\n";
  BeginProgressDisplay(224);
  // Tells the two early ends of the loop apart: a failed fit clears it and nothing is saved, Esc
  // leaves it set.
  bool readWhole = true;
  for (int code = 32; code <= 255; ++code) {
    if (!HasGlyph(code)) continue;
    DrawCellButton(1, 2, std::string(1, char(code)) + " #" + std::to_string(code), false, 274, 261);
    UpdateProgressDisplay(code - 32);
    std::vector<TVectorRecord> records = RenderGlyphRecords(code);
    // Without a tolerance the rendered records go into the block directly, with no detour over the
    // work files.
    if (tolerance > 0.0f) {
      WriteGlyphRecordFile(kGlyphRenderFile, records);
      // A glyph whose fit could not read its file whole is none to write
      // (nor an empty one in its place): the old file stays.
      readWhole = FitArcsToVectorFile(kGlyphRenderFile, kGlyphFile, 128, 2.0 * kPi, tolerance, 10000.0);
      if (!readWhole) break;
      records = ReadGlyphRecordFile(kGlyphFile);
    }
    text += BuildGlyphSorBlock(records, code, GetGlyphWidth(code));
    // Asked only after the glyph's block is appended, so the text always ends with a complete
    // block.
    if (CheckEscapeAbort() != 0) break;
  }
  // What was collected is written, also after Esc.
  if (readWhole) SaveWholeFileBytes(chosen, text.data(), text.size());
  CloseProgressBox();
  ShowGlyphEditView(state);
}
