// Glyph normalisation of a whole font.
#include "text/glyph_normalisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "text/font_file.h"
#include "text/font_pass_hooks.h"
#include "text/glyph_spline.h"
#include "text/lz1_reader.h"

namespace {

// Moves each glyph of a font so that its outline begins at x = 0 and records its width in the font
// header. NormalizeFontGlyphs decodes the glyphs one by one into a work file;
// NormalizeAndAppendGlyph measures and shifts that file and appends its code to the new font. The
// width travels back through state.width, which the caller must read before the next glyph
// overwrites it. Start offsets and widths gather in a copy of the header, written first to hold
// its place and again when complete.
constexpr int kNormalisingResolution = 5;
// A blank no wider than this takes the width of 'E' instead.
constexpr double kNarrowestBlank = 1.0;
constexpr int16_t kStatusColour = 274;
constexpr int16_t kBlankColour = 12;

std::string FormatWidth(double w) {
  char text[32];
  std::snprintf(text, sizeof text, "%8.2f", w);
  return text;
}

// The header keeps widths in hundredths: 7.5 becomes 750. Clamping stops a width above 655.35 from
// wrapping round in the 16 bits.
uint16_t WidthField(double w) { return static_cast<uint16_t>(std::clamp(std::nearbyint(100.0 * w), 0.0, 65535.0)); }

// Without a hook the pass runs with no display.
void ShowCellText(int col, int row, const std::string& text, int16_t colour) {
  if (FontPassCellTextHook != nullptr) FontPassCellTextHook(col, row, text, colour);
}

// Gives an empty list when the file cannot be opened, which the caller treats like a glyph with
// nothing to draw.
std::vector<TVectorRecord> ReadWorkGlyph() {
  std::vector<TVectorRecord> records;
  plat::TPasFile in;
  AssignFileChecked(in, kWorkGlyphFile);
  ResetFileChecked(in, sizeof(TVectorRecord), 0);
  if (in.state != plat::kFileInput && in.state != plat::kFileInOut) return records;
  TVectorRecord block[1000];
  for (;;) {
    const uint16_t got = ReadBlockChecked(in, block, 1000);
    records.insert(records.end(), block, block + got);
    // A short block marks the end: 2300 records arrive as 1000, 1000 and 300, while exactly 1000
    // need a second, empty read.
    if (got < 1000) break;
  }
  CloseFileChecked(in);
  return records;
}

bool WriteWorkGlyph(const std::vector<TVectorRecord>& records) {
  plat::TPasFile out;
  AssignFileChecked(out, kWorkGlyphFile);
  RewriteFileChecked(out, sizeof(TVectorRecord));
  bool ok = out.state == plat::kFileOutput || out.state == plat::kFileInOut;
  for (size_t at = 0; ok && at < records.size(); at += 1000) {
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(1000, records.size() - at));
    ok = WriteBlockChecked(out, records.data() + at, n) == n;
  }
  CloseFileChecked(out);
  return ok;
}

// The limits start the wrong way round so that the first point sets both: a single x of 7 gives 7
// and 7. Infinite values are skipped because one would make the width infinite.
struct TExtents {
  double minX = 100.0, maxX = -100.0;
  void Count(double x) {
    if (!std::isfinite(x)) return;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
};

// Follows the outline with current as the end of the last piece, from which the next arc or Bezier
// curve starts. Curves are measured by their sampled points, since control points may lie outside
// the drawn shape.
TExtents MeasureOutline(const std::vector<TVectorRecord>& records) {
  TExtents e;
  TVectorRecord current{kRecContourStart, 0.0f, 0.0f, 0.0f};
  TVectorRecord control1 = current, control2 = current;
  // A contour start counts only when something is drawn from it, so a move followed by another
  // move, or by nothing, does not widen the glyph.
  bool pendingMove = false;
  auto countPending = [&]() {
    if (pendingMove) e.Count(current.x);
    pendingMove = false;
  };
  std::vector<TVectorRecord> points(kMaxSampledPoints);
  TGlyphSpline spline;
  InitGlyphSpline(spline, kNormalisingResolution, true);
  for (const TVectorRecord& r : records) {
    switch (r.type) {
      case kRecLinePoint: case kRecCurveListPoint: case kRecCurvePieceEnd:
        countPending();
        e.Count(r.x);
        current = r;
        break;
      case kRecContourStart:
        current = r;
        pendingMove = true;
        break;
      case kRecArc: {
        countPending();
        uint16_t count = 0;
        ApproximateArcToPoints(points.data(), count, current.x, current.y, 0.0f, r.x, r.x, r.y, r.z);
        for (uint16_t i = 0; i < count; ++i) e.Count(points[i].x);
        // The arc record holds no end point, so the last sampled point becomes the start of the
        // next piece.
        if (count > 0) current = points[count - 1];
        break;
      }
      case kRecBezierControl1:
        countPending();
        control1 = r;
        break;
      case kRecBezierControl2:
        control2 = r;
        break;
      case kRecBezierEnd: {
        const TVectorRecord control[4] = {current, control1, control2, r};
        uint16_t count = 0;
        SampleBezierPoints(control, points.data(), count, kNormalisingResolution);
        for (uint16_t i = 0; i < count; ++i) e.Count(points[i].x);
        current = r;
        break;
      }
      case kRecSplineStartEnd: case kRecSplinePoint:
        countPending();
        AddGlyphSplineRecord(spline, r, current);
        // Points counted again after a later record do no harm, as they cannot change the extents.
        for (int32_t i = 0; i < spline.pointCount; ++i) e.Count(spline.points[i].x);
        if (r.type == kRecSplinePoint && FontPassPointMarkerHook != nullptr) FontPassPointMarkerHook(r.x, r.y);
        break;
      default:
        break;
    }
  }
  return e;
}

}  // namespace

void NormalizeAndAppendGlyph(plat::TPasFile& target, int32_t& written, TFontEditorState& state) {
  // The arc settings are shared globals, so they are saved here and put back at the end, whatever
  // becomes of the glyph.
  const uint8_t savedResolution = ArcResolution;
  const float savedPerRadian = ArcPointsPerRadian, savedStep = ArcStepAngle;
  ArcResolution = kNormalisingResolution;
  SetArcPointLimits(kNormalisingResolution);

  std::vector<TVectorRecord> records = ReadWorkGlyph();
  state.width = 0.0f;
  // Fewer than two records draw nothing: the width stays 0 and no code is appended.
  if (records.size() >= 2) {
    const TExtents e = MeasureOutline(records);
    // A minimum still at its starting value means that no point was counted; the shift is then 0,
    // and the width is held at 0 below.
    const double minX = e.minX == 100.0 ? 0.0 : e.minX;
    state.width = static_cast<float>(std::max(e.maxX - minX, 0.0));
    for (TVectorRecord& r : records) {
      // Arc records stay untouched, because their x is a radius. An outline from 2 to 9.5 moves to
      // 0 to 7.5 and gets width 7.5.
      if (MovesWithGlyph(r.type)) r.x = static_cast<float>(r.x - minX);
    }
    if (WriteWorkGlyph(records)) AppendGlyphCode(kWorkGlyphFile, target, kFirstGlyphCode, written);
  }

  ArcResolution = savedResolution;
  ArcPointsPerRadian = savedPerRadian;
  ArcStepAngle = savedStep;
}

void NormalizeFontGlyphs(int16_t row, TFontEditorState& state) {
  if (state.name.empty() || state.valid != 1) {
    ShowErrorText(MessageNumberText(kMsgNoFontChosen));
    return;
  }
  LoadFontFile(state.name);
  if (CachedFontName.empty()) return;
  const std::string fontName = CachedFontName;
  ShowCellText(1, row, fontName, kStatusColour);

  // The normalised font is written aside and put in the font's place whole:
  // a fault on the way leaves the old font.
  TFontHeader header = FontHeader;
  TWholeFileSave save;
  if (!BeginWholeFileSaveOrTell(save, fontName)) return;
  plat::TPasFile& out = save.file;
  // Cleared so that a failure found after the loop belongs to this run.
  LastIoFailure = 0;
  bool ok = PutWholeFileBytes(save, &header, kFontHeaderSize);
  int32_t written = 0;

  // Read before the loop, while the loaded font still gives the old width.
  const double blank = GetGlyphWidth(32);
  const bool blankFromE = !(blank > kNarrowestBlank);
  if (!blankFromE) ShowCellText(35, row + 1, "  SpaceBr:" + FormatWidth(blank), kBlankColour);
  for (int c = kFirstGlyphCode; c <= 255 && ok; ++c) {
    if (HasGlyph(c)) {
      DecodeGlyphToVectorFile(kWorkGlyphFile, c);
      NormalizeAndAppendGlyph(out, written, state);
      // A write that fell short leaves the copy behind the counter.
      ok = plat::FileSize(out) == int64_t{kFontHeaderSize} + written;
      char number[16];
      std::snprintf(number, sizeof number, "%3d", c);
      ShowCellText(1, row + 1,
                   std::string("Zeichen: #") + number + "  " + std::string(1, static_cast<char>(c)) +
                       "  ZBreite:" + FormatWidth(state.width) + " ",
                   kStatusColour);
      if (blankFromE && c == 'E') {
        // 'E' comes after code 32 in the loop, so this replaces any width the blank was given
        // there. A font without 'E' never gets here.
        header.glyphs[0].width = WidthField(state.width);
        ShowCellText(35, row + 1, "SpaceBr:" + FormatWidth(state.width), kBlankColour);
      }
      header.glyphs[c - kFirstGlyphCode].width = WidthField(state.width);
    }
    // Missing codes get a start too, equal to the next one's, and so have length zero.
    header.glyphs[c + 1 - kFirstGlyphCode].start = written;
  }
  // The pair table follows the glyph code.
  if (ok && KerningTables && KerningTables->inUse == 1) {
    ok = WriteBlockChecked(out, KerningTables->pairs, kKerningPairTableSize) == kKerningPairTableSize;
  }
  // Overwrites the provisional header at position 0, now that all starts and widths are known.
  ok = ok && PutWholeFileBytesAt(save, 0, &header, kFontHeaderSize);
  // A write of the glyphs that fell short without an I/O result found the
  // disk full.
  if (!ok && save.failedStep == kSaveStepNone) WholeFileWriteResult = LastIoFailure != 0 ? LastIoFailure : 101;
  if (!FinishWholeFileSave(save, ok)) {
    ShowWholeFileSaveFailure(save);
    return;
  }
  // Reached only when the new file is in place, so a failed save leaves the header in memory
  // matching the old font.
  FontHeader = header;
  // The cache still holds the old glyph code: read the new font.
  ReloadCurrentFont();
}
