// One input of the sign sets, shared by the libFuzzer target and the corpus
// replay test. Byte 0 chooses the run (bits 0..1: the single-sign edit and
// matrix edit tried after reading; bit 2: the file is read into a state that
// already holds both tables); bytes 1 .. 162 are parameter block 68; the rest
// is an ".SLA" file. Each run reads block 68 and the file as the sign window
// does, applies the editors' rules to the tables, and lays out the sheet.
// What must hold: the block's values lie within the dialogs' limits; a file
// is taken exactly when its magic word is known, its count lies in 1..4000,
// it is as long as its body and its table entries hold numbers within the
// board, and a refused file changes nothing; the
// tables' values stay numbers after the edits; the sheet never places more
// signs than asked nor outside the sheet's fitted grid, and never more text
// lines than the job holds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "text/sign_layout_files.h"
#include "text/sign_sets.h"
#include "text/sign_texts.h"
#include "text/text_job_lines.h"
#include "model/text_job.h"
#include "frame/file_helpers.h"

namespace fuzzinput {

struct TSignLayoutsRun {
  bool taken = false;    // the file's layout reached the state
  bool refused = false;  // a known kind refused as damaged
  int signs = 0;         // signs placed on the sheet
  bool sound = true;
  std::string fault;
};

inline bool SignSetParamsWithinLimits(const TSignSetParams& p) {
  auto within = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  auto alignment = [](uint8_t a) { return a == 'L' || a == 'R' || a == 'Z'; };
  if (!within(p.width, kSignBoardMin, kSignBoardMax) || !within(p.height, kSignBoardMin, kSignBoardMax)) return false;
  for (float m : {p.left, p.bottom, p.right, p.top})
    if (!within(m, 0, kSignMarginMax)) return false;
  if (GetSignUsableWidth(p) <= 0 || GetSignUsableHeight(p) <= 0) return false;
  if (p.font[0] > kSignFontChars) return false;
  if (p.signCount < 1 || p.signCount > kSignMaxSigns || !within(p.percent, kSignPercentMin, kSignPercentMax)) return false;
  if (!alignment(p.alignment) || p.columns < 1 || p.columns > kSignMaxColumns || p.rows < 1) return false;
  for (float s : {p.heading, p.headingGap, p.footerGap, p.footer})
    if (!within(s, 0, p.height / 2)) return false;
  if (!(GetMatrixUsableHeight(p) > 0) || CountMatrixLines(p) > kSignMaxTextLines) return false;
  if (!within(p.sheetWidth, kSignBoardMin, kSignBoardMax) || !within(p.sheetHeight, kSignBoardMin, kSignBoardMax))
    return false;
  for (float m : {p.sheetLeft, p.sheetBottom, p.sheetRight, p.sheetTop, p.sheetGapX, p.sheetGapY})
    if (!within(m, 0, kSignMarginMax)) return false;
  return p.borderStyle <= kSignBorderCutLines && p.sheetCount >= 1 && p.sheetCount <= kSignMaxSigns &&
         p.fitMode >= 1 && p.fitMode <= 3 && p.fitScope >= 1 && p.fitScope <= 2 && p.sheetOrder >= 1 &&
         p.sheetOrder <= 3;
}

// Whether a file must be taken, worked out from its bytes alone.
inline bool SignFileAcceptable(const std::string& f, bool& known) {
  known = false;
  if (f.size() < 9 || uint8_t(f[0]) != 8) return false;
  const std::string magic = f.substr(1, 8);
  size_t at = 9;
  bool columns = magic == "MARVEK_S";
  const bool sheet = magic == "MARVEK_M";
  if (!columns && !sheet && magic != "MARVEK_K") return false;
  known = true;
  if (sheet) {
    if (f.size() < 11) return false;
    int16_t kind = 0;
    std::memcpy(&kind, f.data() + 9, 2);
    columns = kind == 0;
    at = 11;
  }
  const size_t record = columns ? 74 : 97, entry = columns ? 14 : 11, countAt = columns ? 24 : 28;
  if (f.size() < at + record) return false;
  int32_t count = 0;
  std::memcpy(&count, f.data() + at + countAt, 4);
  if (count < 1 || count > 4000) return false;
  const size_t end = at + record + size_t(count) * entry + (sheet ? 40 : 0);
  if (f.size() < end) return false;
  // Every entry the table takes holds numbers within the board (a weight
  // within kSignWeightMax).
  auto sound = [](float v, float limit) { return std::isfinite(v) && std::fabs(v) <= limit; };
  const int taken = columns ? count : std::min(count, kSignMatrixEntries);
  for (int i = 0; i < taken; ++i) {
    const char* e = f.data() + at + record + size_t(i) * entry;
    float a = 0, b = 0, c = 0;
    std::memcpy(&a, e, 4);
    std::memcpy(&b, e + (columns ? 4 : 5), 4);
    if (columns) std::memcpy(&c, e + 9, 4);
    if (columns ? !sound(a, kSignWeightMax) || !sound(b, kSignBoardMax) || !sound(c, kSignBoardMax)
                : !sound(a, kSignBoardMax) || !sound(b, kSignBoardMax))
      return false;
  }
  return true;
}

inline bool SignTablesAreNumbers(const TSignSetState& s) {
  if (s.columnTable)
    for (int i = 0; i < kSignColumnEntries; ++i) {
      const TSignColumnEntry& e = s.columnTable[i];
      if (!std::isfinite(e.weight) || !std::isfinite(e.height) || !std::isfinite(e.gap)) return false;
    }
  if (s.matrixTable)
    for (int i = 0; i < kSignMatrixEntries; ++i)
      if (!std::isfinite(s.matrixTable[i].width) || !std::isfinite(s.matrixTable[i].gap)) return false;
  return std::isfinite(s.rowHeight) && std::isfinite(s.rowGap);
}

// One pass of the sign window: block 68 read, the file opened into the state
// as it stands, and one edit of each editor applied.
inline void RunSignLayoutPass(uint8_t choice, const std::string& file, int pass, TSignSetParams& p,
                              TSignLayoutsRun& run) {
  ReadSignSetParams(p);
  if (!SignSetParamsWithinLimits(p)) run.fault = "block 68 outside the dialogs' limits";

  InitSignSetState();
  TSignSetState& s = *SignSetState;
  if ((choice & 4) != 0 && pass == 0) {
    InitSignColumnTable(p, EnsureSignColumnTable());
    InitSignMatrixTable(s.widthFraction, EnsureSignMatrixTable(), p);
    SetMatrixPercent(p, s.rowHeight, s.rowGap);
  }
  const TSignSetParams before = p;
  const bool hadColumns = bool(s.columnTable), hadMatrix = bool(s.matrixTable);
  int32_t flags = 0;
  const TSignFileRead read = ParseSignLayoutFile(file, p, s, flags);
  bool known = false;
  const bool acceptable = SignFileAcceptable(file, known);
  run.taken = read.kind != TSignFileKind::kNone;
  run.refused = read.refused;
  if (run.taken != acceptable) run.fault = "a layout file taken against its count and length";
  if (run.refused != (known && !acceptable)) run.fault = "a damaged layout file not refused";
  if (!run.taken && (std::memcmp(&before, &p, sizeof p) != 0 || flags != 0 || bool(s.columnTable) != hadColumns ||
                     bool(s.matrixTable) != hadMatrix))
    run.fault = "a file not taken changed the layout";
  if (!SignSetParamsWithinLimits(p)) run.fault = "the file's values outside the limits";

  // The editors' rules on whatever the tables hold.
  TSignColumnEntry* columns = EnsureSignColumnTable();
  if (s.columnTableStale) InitSignColumnTable(p, columns);
  const int n = p.signCount;
  const int a = int(choice >> 3) % n;
  const double value = 0.05 + (choice % 7) * 3.3;
  switch (choice & 3) {
    case 0: SetSignWeight(p, columns, a, value); break;
    case 1: SetSignHeight(p, columns, a, value); break;
    case 2: SetSignGap(p, columns, a, value); break;
    default: SpreadSignHeightsByWeight(p, columns); FitSignColumnsToPercent(p, columns); break;
  }
  TSignMatrixColumn* matrix = EnsureSignMatrixTable();
  if (s.matrixTableStale) InitSignMatrixTable(s.widthFraction, matrix, p);
  float width = float(value), gap = float(value / 2);
  SetMatrixColumnWidth(p, matrix, a % p.columns, width);
  SetMatrixColumnGap(p, matrix, a % p.columns, gap);
  SetMatrixRowHeight(p, value, s.rowHeight, s.rowGap);
  if (!SignTablesAreNumbers(s)) run.fault = "a table value is no number after the edits";
  if (!(GetMatrixUsableHeight(p) > 0)) run.fault = "no matrix height left";
  StoreSignSetParams(p);
}

inline TSignLayoutsRun RunSignLayouts(const uint8_t* data, size_t size) {
  TSignLayoutsRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  uint8_t block[kSignSetBlockBytes] = {};
  const size_t blockBytes = std::min<size_t>(sizeof block, size - 1);
  if (blockBytes > 0) std::memcpy(block, data + 1, blockBytes);
  PutParamBlock(kSignSetBlock, block, sizeof block);
  const std::string file(reinterpret_cast<const char*>(data + 1 + blockBytes), size - 1 - blockBytes);

  // Two passes: the user opens the file and edits, then opens it again and
  // repeats the edit on the state the first left (the window keeps the
  // tables and stores block 68 after each edit).
  DropSignSetState();  // the program's start: no sign set yet
  TSignSetParams p;
  for (int pass = 0; pass < 2; ++pass) RunSignLayoutPass(choice, file, pass, p, run);
  TSignSetState& s = *SignSetState;

  // The sheet.
  const TSheetFit fit = FitSignMatrix(p);
  const auto corners = ListSheetSignPositions(p);
  run.signs = int(corners.size());
  if (corners.size() > size_t(p.sheetCount) || corners.size() > size_t(fit.columns) * size_t(fit.rows))
    run.fault = "more signs than asked or than fit";
  std::vector<TSignRect> cells;
  for (const TSignCorner& c : corners) {
    if (c.x < p.sheetLeft - 1e-3 || c.x + p.width > p.sheetWidth - p.sheetRight + 1e-3 ||
        c.y < p.sheetBottom - 1e-3 || c.y + p.height > p.sheetHeight - p.sheetTop + 1e-3)
      run.fault = "a sign off the sheet";
    cells.push_back(GetSheetCell(p, c));
  }
  const auto cuts = BuildMergedCutLines(cells);
  if (cuts.size() > 4 * cells.size()) run.fault = "more cut lines than cell edges";

  // The sheet's texts: never past line 4000, the job as long as its count.
  if ((choice & 32) != 0) {
    ResetTextJobFile();
    TTextJobHead head{};
    ReadOrCreateTextJobHead(head);
    TTextLine line{};
    MakeDefaultTextParams(line.params);
    WriteTextJobHead(head, 1);
    WriteTextJobLine(1, line);
    const TSignSheetResult sheet = BuildSignSheet(p, s, s.lastLayoutKind);
    const int64_t bytes = GetFileByteSize("HS01.TMP");
    if (sheet.lines > kSignMaxTextLines || bytes != kTextJobHeadBytes + int64_t(sheet.lines) * kTextLineBytes)
      run.fault = "the sheet's text job passes 4000 lines or its length";
  }
  run.sound = run.fault.empty();
  DropSignSetState();
  return run;
}

}  // namespace fuzzinput
