// The texts of a sign set; see sign_texts.h.
//
// Sections: line positions; writing a layout; the sheet; width fitting; the
// numbered edit file.
#include "text/sign_texts.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "view/view_transform.h"
#include "text/plate_grid.h"
#include "text/text_exchange.h"
#include "text/text_job_lines.h"
#include "text/text_placement.h"

namespace {

constexpr float kSignTextLeastHeight = 0.01f;  // below it the job refuses a line
constexpr int kSignFontNameChars = 12;         // a text line's font field
constexpr int kSignWidthKeys = 1000;           // height keys of fitting mode 3
constexpr int kSignLayerLimit = 50;            // lines above it are not signs

// The job's lines as written: head and lines, the file cut behind them.
bool WriteSignJob(TTextJobHead& head, const std::vector<TTextLine>& lines) {
  // The count goes into a 16-bit field of the head, so callers must have cut the lines to
  // kMaxTextLines before. The file is built in memory and handed over in one save.
  assert(lines.size() <= size_t(kMaxTextLines));
  head.lineCount = int16_t(lines.size());
  std::string bytes(size_t(kTextJobHeadBytes) + lines.size() * kTextLineBytes, '\0');
  std::memcpy(bytes.data(), &head, kTextJobHeadBytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    // The repair works on a copy: the file gets the repaired parameters while the caller's lines
    // stay as they were.
    TTextLine line = lines[i];
    RepairTextParams(line.params);
    std::memcpy(bytes.data() + kTextJobHeadBytes + i * kTextLineBytes, &line, kTextLineBytes);
  }
  const bool written = SaveWholeFileBytes(kTextJobFileName, bytes.data(), bytes.size());
  // The shared TextJobHead takes over the new count after a successful save; after a failed one it
  // keeps its old contents.
  if (written) TextJobHead = head;
  return written;
}

// With layerLimit a valid line on layer 51 or higher counts as unusable too; without it the layer
// is not looked at.
bool IsUsableSignLine(const TTextLine& line, bool layerLimit) {
  return !IsTextLineInvalid(line.params) && (!layerLimit || line.params.layer <= kSignLayerLimit);
}

// Places the positions on the job's lines from k on: existing usable lines
// are repositioned (on `layer` unless keepLayer), the job is cut at the
// first unusable one, new lines follow. False when the job is full.
struct TSignLinePlacer {
  // Borrowed, not owned: the parameters must outlive the placer.
  const TSignSetParams* p = nullptr;
  TTextParams templ{};
  uint16_t layer = 0;        // of repositioned lines (unless kept) and new ones
  bool keepLayer = false;
  // Layer of the lines that are appended; `layer` is applied to reused lines, so a caller that
  // wants one layer for both sets both.
  uint16_t newLayer = 0;
  bool layerLimit = false;   // lines above layer 50 end the existing lines
  std::vector<TTextLine> lines;
  size_t existing = 0;       // lines that may still be reused

  // k is the index of the next line to fill and grows by one per line placed. When the job is full
  // k stays put, so callers may ignore the result and cut the job at k afterwards.
  bool Place(const TSignLinePosition& pos, size_t& k) {
    if (k >= size_t(kSignMaxTextLines)) return false;
    if (k < existing && IsUsableSignLine(lines[k], layerLimit)) {
      TTextParams& params = lines[k].params;
      PlaceSignTextLine(*p, pos, params);
      if (!keepLayer) params.layer = layer;
      // The stored placement was made for the line's former position and height, so it must not
      // survive the move.
      ClearTextPlacement(lines[k].placement);
    } else {
      existing = std::min(existing, k);
      lines.resize(k);
      TTextLine line{};
      line.params = MakeNewSignTextLine(*p, pos, templ, newLayer);
      ClearTextPlacement(line.placement);
      lines.push_back(line);
    }
    ++k;
    return true;
  }
};

TSignLinePlacer StartSignPlacer(const TSignSetParams& p, TTextJobHead& head) {
  TSignLinePlacer placer;
  placer.p = &p;
  MakeDefaultTextParams(placer.templ);
  // This call supplies a head even if the lines cannot be read below; a successful full read then
  // replaces it, so head and lines come from the same read.
  ReadOrCreateTextJobHead(head);
  TTextJobHead read{};
  if (ReadTextJobLines(read, placer.lines)) head = read;
  placer.existing = placer.lines.size();
  return placer;
}

}  // namespace

// --- line positions ------------------------------------------------------------------------

std::vector<TSignLinePosition> GetSignLinePositions(const TSignSetParams& p, const TSignSetState& state,
                                                    int16_t kind, double x0, double y0) {
  // A kind whose table has not been built yields an empty list, not an error. Any kind other than
  // kSignKindColumns is treated as the matrix.
  std::vector<TSignLinePosition> out;
  if (kind == kSignKindColumns) {
    if (!state.columnTable) return out;
    for (int i = 0; i < p.signCount; ++i) out.push_back(GetRowLinePosition(p, state.columnTable.get(), i, x0, y0));
    return out;
  }
  if (!state.matrixTable) return out;
  const int32_t count = CountMatrixLines(p);
  for (int i = 0; i < count; ++i) {
    // The matrix position is computed without an offset, so the board's corner is added here; the
    // column branch passes the corner down instead. Gap and row height come from the state and
    // must belong to its current table.
    TSignLinePosition pos = GetColumnLinePosition(p, state.matrixTable.get(), state.rowGap, state.rowHeight, i);
    pos.x += x0;
    pos.y += y0;
    out.push_back(pos);
  }
  return out;
}

void PlaceSignTextLine(const TSignSetParams& p, const TSignLinePosition& pos, TTextParams& params) {
  params.x = float(pos.x);
  params.y = float(pos.y);
  // Heights under the least are raised, since the job refuses such lines: 0.004 becomes 0.01.
  params.height = std::max(float(pos.height), kSignTextLeastHeight);
  params.lineSpacing = float(pos.lineSpacing);
  params.kind = 'T';
  params.textWidth = float(pos.textWidth);
  params.alignment = pos.alignment;
  params.direction = 'P';
  params.radius = 0;
  params.angle = 0;
  // Font names and texts carry their length in byte 0. A name of 15 characters is cut to 12, and
  // the field is zeroed first so that no rest of a longer old name stays behind.
  const int n = std::min<int>(p.font[0], kSignFontNameChars);
  std::memset(params.fontName, 0, sizeof params.fontName);
  params.fontName[0] = uint8_t(n);
  std::memcpy(params.fontName + 1, p.font + 1, size_t(n));
  // A length byte of 0 would leave the line without any text, so it gets one placeholder
  // character; a text that exists is not touched.
  const int chars = std::min<int>(params.text[0], kTextMaxChars);
  if (chars == 0) {
    params.text[0] = 1;
    params.text[1] = kSignPlaceholderCode;
  }
}

TTextParams MakeNewSignTextLine(const TSignSetParams& p, const TSignLinePosition& pos, const TTextParams& templ,
                                uint16_t layer) {
  TTextParams params = templ;
  params.capitals = 'K';
  params.widthFactor = 1.0f;
  params.slant = 0;
  params.spacing = 2.5f;
  // The text is emptied before placing because PlaceSignTextLine puts the placeholder into an
  // empty text; text left in the template would otherwise be kept.
  std::memset(params.text, 0, sizeof params.text);
  PlaceSignTextLine(p, pos, params);
  params.layer = layer;
  return params;
}

// --- writing a layout ----------------------------------------------------------------------

bool WriteColumnSignTexts(const TSignSetParams& p, const TSignColumnEntry* table) {
  assert(table != nullptr);
  TTextJobHead head{};
  TSignLinePlacer placer = StartSignPlacer(p, head);
  // Reused lines move to the current layer as well, because keepLayer stays false here.
  placer.layer = placer.newLayer = CurrentLayer;
  size_t k = 0;
  for (int i = 0; i < p.signCount; ++i) placer.Place(GetRowLinePosition(p, table, i, 0, 0), k);
  // Cuts what the layout does not need: 12 old lines and 8 signs leave the first 8 texts, moved to
  // their new places.
  placer.lines.resize(k);
  return WriteSignJob(head, placer.lines);
}

bool WriteMatrixSignTexts(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap, float rowHeight) {
  assert(table != nullptr);
  TTextJobHead head{};
  TSignLinePlacer placer = StartSignPlacer(p, head);
  // Reused lines keep their own layers, so headings and cells that were put on different layers
  // stay there when the matrix is laid out again.
  placer.keepLayer = true;
  placer.newLayer = 0;
  size_t k = 0;
  const int32_t count = CountMatrixLines(p);
  assert(count <= kSignMaxTextLines);
  for (int i = 0; i < count; ++i) placer.Place(GetColumnLinePosition(p, table, rowGap, rowHeight, i), k);
  placer.lines.resize(k);
  return WriteSignJob(head, placer.lines);
}

// --- the sheet -----------------------------------------------------------------------------

std::vector<TSignCutLine> GetSheetCutLines(const TSignSetParams& p) {
  // Covers every sign position of the sheet, whereas BuildSignSheet merges the cells of the signs
  // it could place.
  std::vector<TSignRect> cells;
  for (const TSignCorner& c : ListSheetSignPositions(p)) cells.push_back(GetSheetCell(p, c));
  return BuildMergedCutLines(cells);
}

TSignSheetResult BuildSignSheet(const TSignSetParams& p, const TSignSetState& state, int16_t kind) {
  TSignSheetResult result;
  TTextJobHead head{};
  TSignLinePlacer placer = StartSignPlacer(p, head);
  placer.layer = placer.newLayer = CurrentLayer;
  // Lines above layer 50 are no sign texts; the first one met ends the reuse, and it is cut off
  // with all lines behind it.
  placer.layerLimit = true;
  const std::string borderFile = BuildLayerFileName(p.borderLayer);
  const int16_t borderColour = MapLayerToColorIndex(p.borderLayer);
  std::vector<TSignRect> cells;
  size_t k = 0;
  // With no lines in the job nothing is placed, so the result reports 0 signs.
  if (!placer.lines.empty()) {
    for (const TSignCorner& corner : ListSheetSignPositions(p)) {
      const auto positions = GetSignLinePositions(p, state, kind, corner.x, corner.y);
      // Tested for the whole sign before its first line is placed, so no sign ends up with part of
      // its texts. With 14 lines per sign and a limit of 4000, 285 signs use 3990 lines and the
      // next one would need 4004, so the loop stops there.
      if (k + positions.size() > size_t(kSignMaxTextLines)) {
        result.tooManyLines = true;
        break;
      }
      for (const TSignLinePosition& pos : positions) placer.Place(pos, k);
      ++result.signs;
      const TSignRect cell = GetSheetCell(p, corner);
      // Cut lines are shared by neighbouring cells, so the cells are collected and merged after
      // the loop; the other styles are drawn sign by sign.
      if (p.borderStyle == kSignBorderCutLines) cells.push_back(cell);
      else if (p.borderStyle != kSignBorderNone)
        DrawPlateBorder(int16_t(p.borderStyle), borderFile, borderColour, TPlateRect{cell.x1, cell.y1, cell.x2, cell.y2});
    }
  }
  if (p.borderStyle == kSignBorderCutLines) {
    std::vector<TVectorRecord> records;
    SetDrawColorAndMode(kCopyMode, borderColour);
    for (const TSignCutLine& line : BuildMergedCutLines(cells)) {
      // Each cut line becomes two records, code 11 at its start and code 10 at its end, and is
      // drawn on screen in the same pass. Five lines give ten records.
      records.push_back(TVectorRecord{11, float(line.x1), float(line.y1), 0});
      records.push_back(TVectorRecord{10, float(line.x2), float(line.y2), 0});
      MoveToWorldPoint(float(line.x1), float(line.y1));
      LineToWorldPoint(float(line.x2), float(line.y2));
      ++result.cutLines;
    }
    // The file is emptied even when there are no records, so cut lines of an earlier sheet do not
    // remain in it.
    CreateEmptyFile(borderFile);
    if (!records.empty()) {
      TVectorArray array{records.data(), int32_t(records.size()), int32_t(records.size())};
      AppendRecordArrayToFile(borderFile, array);
    }
  }
  // Also applies after an early stop: the signs placed so far are kept and written, and the
  // message follows once the job is saved.
  placer.lines.resize(k);
  WriteSignJob(head, placer.lines);
  result.lines = int32_t(k);
  if (result.tooManyLines) ShowTitledMessage(GetMessageLine(kMsgSignTooManyLines));
  return result;
}

// --- width fitting -------------------------------------------------------------------------

namespace {

struct TSignFitRange {
  int32_t first = 0, last = -1;  // 0-based, inclusive
};

// The natural width of a line at factor 1 (kind 'V').
double NaturalSignTextWidth(const TTextJobHead& head, const TTextLine& line) {
  // Measures on copies. The placement call leaves the computed width in textWidth for kind 'V',
  // and the job's own line must keep its 'T' and its text width.
  TTextParams params = line.params;
  TTextPlacement placement = line.placement;
  params.kind = 'V';
  params.widthFactor = 1.0f;
  ClearTextPlacement(placement);
  ComputeTextPlacement(head, params, placement, kCopyMode, 0, false);
  return params.textWidth;
}

// Rounds to thousandths so that heights differing by float noise share a key: 5.0004 gives 5.0,
// while 5.0006 gives 5.001. Storing and looking up must both go through here.
float SignHeightKey(float height) { return float(std::round(double(height) * 1000.0) / 1000.0); }

}  // namespace

int32_t FitSignTextLines(const TSignSetParams& p, int16_t linesPerSign, bool afterColumnLayout,
                         const TTextJobHead& head, std::vector<TTextLine>& lines, std::vector<bool>& changed) {
  // The marks are reset before the first return, so they match the lines in size even when nothing
  // is fitted.
  changed.assign(lines.size(), false);
  const double available = GetSignUsableWidth(p);
  // Written as a negated comparison so that a width that is not a number stops here too.
  if (!(available > 0)) return 0;
  const int32_t count = int32_t(lines.size());
  const int32_t n = std::max<int16_t>(1, linesPerSign);
  std::vector<TSignFitRange> ranges;
  if (afterColumnLayout) {
    ranges.push_back({0, p.signCount - 1});
  } else if (p.fitScope == 1 && p.fitMode != 1) {
    for (int32_t g = 0; g < p.sheetCount; ++g) ranges.push_back({g * n, (g + 1) * n - 1});
  } else {
    ranges.push_back({0, count - 1});
  }
  int32_t written = 0;
  for (const TSignFitRange& r : ranges) {
    // Ranges may reach past the job when it holds fewer lines than the layout asks for; they are
    // clipped, and one that lies wholly outside is skipped.
    const int32_t first = std::max(0, r.first), last = std::min(r.last, count - 1);
    if (first > last) continue;
    if (p.fitMode == 1) {
      for (int32_t i = first; i <= last; ++i) {
        TTextLine& line = lines[size_t(i)];
        // Only validity counts in this mode; lines above layer 50 are fitted as well, unlike in
        // the measuring of modes 2 and 3.
        if (IsTextLineInvalid(line.params)) continue;
        line.params.kind = 'T';
        line.params.widthFactor = 1.0f;
        ClearTextPlacement(line.placement);
        ComputeTextPlacement(head, line.params, line.placement, kCopyMode, 0, false);
        changed[size_t(i)] = true;
      }
    } else if (p.fitMode == 2) {
      double widest = 0;
      for (int32_t i = first; i <= last; ++i)
        if (IsUsableSignLine(lines[size_t(i)], true))
          widest = std::max(widest, NaturalSignTextWidth(head, lines[size_t(i)]));
      // Mode 2 narrows but does not stretch. A range without usable lines has a widest of 0 and
      // leaves here too, which keeps the division below away from zero.
      if (!(widest > available)) continue;
      // A usable width of 180 and a widest text of 240 give 0.75 for every line of the range,
      // including lines that were not measured.
      const float factor = float(available / widest);
      for (int32_t i = first; i <= last; ++i) {
        lines[size_t(i)].params.widthFactor = factor;
        changed[size_t(i)] = true;
      }
    } else if (p.fitMode == 3) {
      // Widest text per height key. Once 1000 keys exist, further heights get no entry and fall
      // back to factor 1 below.
      std::map<float, double> widest;
      for (int32_t i = first; i <= last; ++i) {
        const TTextLine& line = lines[size_t(i)];
        if (!IsUsableSignLine(line, true)) continue;
        const float key = SignHeightKey(line.params.height);
        const double w = NaturalSignTextWidth(head, line);
        const auto at = widest.find(key);
        if (at != widest.end()) at->second = std::max(at->second, w);
        else if (widest.size() < size_t(kSignWidthKeys)) widest[key] = w;
      }
      for (int32_t i = first; i <= last; ++i) {
        TTextParams& params = lines[size_t(i)].params;
        const auto at = widest.find(SignHeightKey(params.height));
        // Works in both directions: with 180 available, a widest of 240 gives 0.75 and one of 120
        // gives 1.5. Heights without a measured width get 1.
        params.widthFactor = at != widest.end() && at->second > 0 ? float(available / at->second) : 1.0f;
        changed[size_t(i)] = true;
      }
    }
  }
  for (const bool c : changed) written += c ? 1 : 0;
  return written;
}

int32_t FitSignTextWidths(bool afterColumnLayout) {
  TSignSetParams p;
  ReadSignSetParams(p);
  TTextJobHead head{};
  std::vector<TTextLine> lines;
  if (!ReadTextJobLines(head, lines)) return 0;
  // Without a state no layout has been made in this run, and the column layout is assumed.
  const int16_t kind = SignSetState != nullptr ? SignSetState->lastLayoutKind : kSignKindColumns;
  const int32_t perSign = kind == kSignKindColumns ? p.signCount : CountMatrixLines(p);
  std::vector<bool> changed;
  const int32_t n = FitSignTextLines(p, int16_t(std::min(perSign, kSignMaxTextLines)), afterColumnLayout, head,
                                     lines, changed);
  // The marked lines are written back one at a time, numbered from 1 in the file and from 0 in
  // memory.
  for (size_t i = 0; i < lines.size(); ++i)
    if (changed[i]) WriteTextJobLine(int16_t(i + 1), lines[i]);
  return n;
}

// --- the numbered edit file ----------------------------------------------------------------

bool WriteNumberedEditFile(int32_t first, int32_t last) {
  std::string text;
  char number[16];
  for (int32_t i = std::max(1, first); i <= last && i <= kSignMaxTextLines; ++i) {
    std::snprintf(number, sizeof number, "%03d:\r\n", int(i));
    text += number;
  }
  return SaveWholeFileBytes(kTextExchangeFileName, text.data(), text.size());
}
