// Sign sets: records, block 68, the table rules, geometry and the sheet; see
// sign_sets.h.
//
// Sections: the state and the block; derived sizes; the column table; the
// matrix; geometry; the sheet.
#include "text/sign_sets.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/layer_colours.h"
#include "frame/param_file.h"

// Turns the settings of block 68 into positions of text lines on a board and of boards on a sheet.
// ReadSignSetParams fetches and limits a parameter record, the table functions divide the usable
// height or width between signs and gaps, and the geometry functions turn the tables into
// rectangles and text reference points, with y growing upwards. SignSetState owns the two tables,
// which the Ensure functions allocate on demand, while the calculations work on the record and
// table passed in. A table needs its Init function before its entries mean anything, and the
// calculations expect a record that SanitiseSignSetParams has limited.
TSignSetState* SignSetState = nullptr;

namespace {

constexpr const char* kSignDefaultFont = "G1500010.HZE";
constexpr float kSignDefaultSheetSpacing = 5.0f;
constexpr int16_t kSignDefaultBorderLayer = 8;

// value when a number, brought into lo..hi; fallback when not a number.
float SignFieldWithin(float value, float lo, float hi, float fallback) {
  // NaN fails both comparisons in std::clamp and would come out unchanged, so it is caught first.
  // An infinity also takes the fallback rather than the nearer limit.
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, lo, hi);
}

int32_t SignCountWithin(int32_t value, int32_t lo, int32_t hi) { return std::clamp(value, lo, hi); }

bool IsSignAlignment(uint8_t letter) { return letter == 'L' || letter == 'R' || letter == 'Z'; }

// The signs of the column layout (n within the table).
int SignsInUse(const TSignSetParams& p) { return std::clamp<int>(int32_t(p.signCount), 1, kSignMaxSigns); }
// Limited again at the point of use, so a column index stays below 100 and inside the 101 matrix
// entries even when the record was not sanitised.
int MatrixColumnsInUse(const TSignSetParams& p) { return std::clamp<int>(int32_t(p.columns), 1, kSignMaxColumns); }

}  // namespace

// --- the state and the block --------------------------------------------------------------

void InitSignSetState() {
  // A repeated call keeps the existing state and its tables, so LayoutArea is saved once per
  // state, at its creation.
  if (SignSetState != nullptr) return;
  SignSetState = new TSignSetState;
  SignSetState->savedLayoutArea = LayoutArea;
}

// Deleting the state frees both tables with it, so pointers handed out by the Ensure functions are
// dead afterwards. The reset to null lets the next InitSignSetState build a new state.
void DropSignSetState() {
  delete SignSetState;
  SignSetState = nullptr;
}

// The state keeps ownership of the returned pointer. New entries are all zero, weights included,
// hence the stale mark: they need InitSignColumnTable before use. A table that already exists
// keeps its contents and its mark.
TSignColumnEntry* EnsureSignColumnTable() {
  InitSignSetState();
  if (!SignSetState->columnTable) {
    SignSetState->columnTable = std::make_unique<TSignColumnEntry[]>(kSignColumnEntries);
    SignSetState->columnTableStale = true;
  }
  return SignSetState->columnTable.get();
}

TSignMatrixColumn* EnsureSignMatrixTable() {
  InitSignSetState();
  if (!SignSetState->matrixTable) {
    SignSetState->matrixTable = std::make_unique<TSignMatrixColumn[]>(kSignMatrixEntries);
    SignSetState->matrixTableStale = true;
  }
  return SignSetState->matrixTable.get();
}

void SetSignSetDefaults(TSignSetParams& p) {
  // Fields not named below, such as the text ranges, heading and footer, keep this zero.
  std::memset(&p, 0, sizeof p);
  p.width = 100.0f;
  p.height = 100.0f;
  p.left = 10.0f;
  p.bottom = 11.0f;
  p.right = 10.0f;
  p.top = 9.0f;
  // The font name is stored as a length byte followed by the characters, with no terminating zero.
  // The name must not exceed 40 characters, or the copy would run into signCount.
  const size_t n = std::strlen(kSignDefaultFont);
  p.font[0] = uint8_t(n);
  std::memcpy(p.font + 1, kSignDefaultFont, n);
  p.signCount = 4;
  p.percent = 45.0f;
  p.alignment = 'Z';
  p.columns = 3;
  p.rows = 5;
  p.sheetWidth = 100.0f;
  p.sheetHeight = 100.0f;
  p.sheetLeft = p.sheetBottom = p.sheetRight = p.sheetTop = kSignDefaultSheetSpacing;
  p.sheetGapX = p.sheetGapY = kSignDefaultSheetSpacing;
  p.borderStyle = kSignBorderNone;
  p.borderLayer = kSignDefaultBorderLayer;
  p.sheetCount = 1;
  p.numbering = 1;
  p.fitMode = 1;
  p.fitScope = 1;
  p.sheetOrder = kSignOrderAlternating;
}

void WriteSignSetDefaults() {
  TSignSetParams p;
  SetSignSetDefaults(p);
  PutParamBlock(kSignSetBlock, &p, sizeof p);
}

// The order matters: margins are checked against the limited board size, the strips against the
// corrected margins, and the rows last, because their limit depends on the columns, heading and
// footer.
void SanitiseSignSetParams(TSignSetParams& p) {
  TSignSetParams d;
  SetSignSetDefaults(d);
  p.width = SignFieldWithin(p.width, kSignBoardMin, kSignBoardMax, d.width);
  p.height = SignFieldWithin(p.height, kSignBoardMin, kSignBoardMax, d.height);
  p.left = SignFieldWithin(p.left, 0, kSignMarginMax, d.left);
  p.bottom = SignFieldWithin(p.bottom, 0, kSignMarginMax, d.bottom);
  p.right = SignFieldWithin(p.right, 0, kSignMarginMax, d.right);
  p.top = SignFieldWithin(p.top, 0, kSignMarginMax, d.top);
  // Margins that leave no room would make every sign empty or negative.
  if (p.left + p.right >= p.width) p.left = p.right = 0;
  if (p.bottom + p.top >= p.height) p.bottom = p.top = 0;
  // Only the length byte is cut, which keeps a reader of the name inside the 41 bytes of the
  // field.
  if (p.font[0] > kSignFontChars) p.font[0] = kSignFontChars;
  p.signCount = SignCountWithin(p.signCount, 1, kSignMaxSigns);
  p.percent = SignFieldWithin(p.percent, kSignPercentMin, kSignPercentMax, d.percent);
  if (!IsSignAlignment(p.alignment)) p.alignment = d.alignment;
  p.rangeFirst = SignCountWithin(p.rangeFirst, 0, kSignMaxTextLines);
  p.rangeLast = SignCountWithin(p.rangeLast, 0, kSignMaxTextLines);
  p.columns = SignCountWithin(p.columns, 1, kSignMaxColumns);
  const float strip = p.height / 2;
  p.heading = SignFieldWithin(p.heading, 0, strip, 0);
  p.headingGap = SignFieldWithin(p.headingGap, 0, strip, 0);
  p.footerGap = SignFieldWithin(p.footerGap, 0, strip, 0);
  p.footer = SignFieldWithin(p.footer, 0, strip, 0);
  // A heading and footer that leave the grid no height are dropped.
  if (GetMatrixUsableHeight(p) <= 0) p.heading = p.headingGap = p.footerGap = p.footer = 0;
  // Columns and strips are final by now. With 3 columns, a heading and a footer the limit is (4000
  // - 2) / 3 = 1332 rows, which makes 3998 text lines.
  p.rows = SignCountWithin(p.rows, 1, GetMatrixRowLimit(p));
  p.sheetWidth = SignFieldWithin(p.sheetWidth, kSignBoardMin, kSignBoardMax, d.sheetWidth);
  p.sheetHeight = SignFieldWithin(p.sheetHeight, kSignBoardMin, kSignBoardMax, d.sheetHeight);
  // Packed fields: each read and written by value.
  p.sheetLeft = SignFieldWithin(p.sheetLeft, 0, kSignMarginMax, kSignDefaultSheetSpacing);
  p.sheetBottom = SignFieldWithin(p.sheetBottom, 0, kSignMarginMax, kSignDefaultSheetSpacing);
  p.sheetRight = SignFieldWithin(p.sheetRight, 0, kSignMarginMax, kSignDefaultSheetSpacing);
  p.sheetTop = SignFieldWithin(p.sheetTop, 0, kSignMarginMax, kSignDefaultSheetSpacing);
  p.sheetGapX = SignFieldWithin(p.sheetGapX, 0, kSignMarginMax, kSignDefaultSheetSpacing);
  p.sheetGapY = SignFieldWithin(p.sheetGapY, 0, kSignMarginMax, kSignDefaultSheetSpacing);
  if (p.borderStyle > kSignBorderCutLines) p.borderStyle = kSignBorderNone;
  const int16_t border = p.borderLayer;
  p.borderLayer = int16_t(std::clamp<int>(border, 0, kMaxLayerNumber));
  p.sheetCount = SignCountWithin(p.sheetCount, 1, kSignMaxSigns);
  p.sheetRangeFirst = SignCountWithin(p.sheetRangeFirst, 0, kSignMaxTextLines);
  p.sheetRangeLast = SignCountWithin(p.sheetRangeLast, 0, kSignMaxTextLines);
  const int16_t numbering = p.numbering, mode = p.fitMode, scope = p.fitScope, order = p.sheetOrder;
  p.numbering = int16_t(std::clamp<int>(numbering, 0, 1));
  p.fitMode = int16_t(std::clamp<int>(mode, 1, 3));
  p.fitScope = int16_t(std::clamp<int>(scope, 1, 2));
  p.sheetOrder = int16_t(std::clamp<int>(order, kSignOrderAlternating, kSignOrderColumns));
}

void ReadSignSetParams(TSignSetParams& p) {
  GetParamBlock(kSignSetBlock, &p, sizeof p);
  // A block no writer has filled yet (a settings file older than the sign
  // sets) holds zeros: it takes the defaults.
  if (p.width == 0 && p.height == 0 && p.signCount == 0) SetSignSetDefaults(p);
  // The limits are applied to the caller's copy; the corrected values reach the block only when
  // StoreSignSetParams is called.
  SanitiseSignSetParams(p);
}

// Writes the record as it stands, without limiting it; ReadSignSetParams does that on the way back
// in.
void StoreSignSetParams(const TSignSetParams& p) { PutParamBlock(kSignSetBlock, &p, sizeof p); }

// --- derived sizes -------------------------------------------------------------------------

double GetSignUsableWidth(const TSignSetParams& p) { return double(p.width) - p.left - p.right; }
double GetSignUsableHeight(const TSignSetParams& p) { return double(p.height) - p.top - p.bottom; }
// This budget and GetSignGapBudget add up to the usable height. With the defaults the usable
// height is 100 - 9 - 11 = 80, so the signs get 80 * 45 / 100 = 36 and the gaps 44.
double GetSignBudget(const TSignSetParams& p) { return GetSignUsableHeight(p) * p.percent / 100.0; }
double GetSignGapBudget(const TSignSetParams& p) { return GetSignUsableHeight(p) * (100.0 - p.percent) / 100.0; }

// A strip's gap counts only when the strip itself is present. From a usable height of 80, a
// heading of 10 with a gap of 5 leaves 65; a heading gap without a heading takes nothing.
double GetMatrixUsableHeight(const TSignSetParams& p) {
  double m = GetSignUsableHeight(p);
  if (p.heading > 0) m -= double(p.heading) + p.headingGap;
  if (p.footer > 0) m -= double(p.footer) + p.footerGap;
  return m;
}

int32_t CountMatrixLines(const TSignSetParams& p) { return GetMatrixLines(p).count; }

int32_t GetMatrixRowLimit(const TSignSetParams& p) {
  const int32_t strips = (p.heading > 0 ? 1 : 0) + (p.footer > 0 ? 1 : 0);
  return std::max<int32_t>(1, (kSignMaxTextLines - strips) / MatrixColumnsInUse(p));
}

// --- the column table ----------------------------------------------------------------------

void InitSignColumnTable(const TSignSetParams& p, TSignColumnEntry* table) {
  assert(table != nullptr);
  const int n = SignsInUse(p);
  const double h = GetSignUsableHeight(p);
  // The same as h * percent / (100 * n). With the defaults each sign gets 80 / (400 / 45) = 9 and
  // each gap (80 - 4 * 9) / 4 = 11.
  const double c = h / (double(n * 100) / p.percent);
  const double d = (h - n * c) / n;
  // Fills the whole table, not just the n signs in use, so entries that come into use when the
  // count is raised already hold valid values.
  for (int i = 0; i < kSignColumnEntries; ++i) table[i] = TSignColumnEntry{1.0f, float(c), 0, float(d), 0};
}

// Gives each sign a height in proportion to its weight and all signs the same gap, and releases
// every lock. Weights 3, 1, 1, 1 with a budget of 36 give 36 / 6 = 6 per unit, so heights 18, 6,
// 6, 6. If the weights do not add up to more than 0, the table is left untouched.
void SpreadSignHeightsByWeight(const TSignSetParams& p, TSignColumnEntry* table) {
  const int n = SignsInUse(p);
  double s = 0;
  for (int i = 0; i < n; ++i) s += table[i].weight;
  if (!(s > 0)) return;
  const double each = GetSignBudget(p) / s;
  for (int i = 0; i < n; ++i) {
    table[i].height = float(each * table[i].weight);
    table[i].gap = float(GetSignGapBudget(p) / n);
    table[i].heightLock = table[i].gapLock = 0;
  }
}

// Scales all heights by one factor and all gaps by another until each group fills its budget, so
// the ratios inside a group survive a change of percentage. Locked entries are scaled too and then
// released. A group whose sum is 0 has no ratio to keep and stays at 0.
void FitSignColumnsToPercent(const TSignSetParams& p, TSignColumnEntry* table) {
  const int n = SignsInUse(p);
  double t = 0, d = 0;
  for (int i = 0; i < n; ++i) {
    t += table[i].height;
    d += table[i].gap;
  }
  const double k = t > 0 ? GetSignBudget(p) / t : 0;
  const double m = d > 0 ? GetSignGapBudget(p) / d : 0;
  for (int i = 0; i < n; ++i) {
    table[i].height = float(table[i].height * k);
    table[i].gap = float(table[i].gap * m);
    table[i].heightLock = table[i].gapLock = 0;
  }
}

// Gives sign a share times the gap b of every other free sign, with b chosen so that all gaps fill
// the budget. With a budget of 44, four unlocked signs and share 3, b = 44 / (3 + 3) = 7.33 and
// sign a gets 22. A share that is not above 0 returns false and changes nothing; a locked gap of
// sign a counts as success and changes nothing either.
bool SpreadSignGaps(const TSignSetParams& p, TSignColumnEntry* table, int a, double share) {
  const int n = SignsInUse(p);
  assert(a >= 0 && a < n);
  if (!(share > 0)) return false;
  if (table[a].gapLock != 0) return true;
  bool ok = true;
  double locked = 0;
  int free = 0;
  for (int i = 0; i < n; ++i) {
    if (i == a) continue;
    if (table[i].gapLock != 0) locked += table[i].gap;
    else ++free;
  }
  if (free == 0) ok = false;  // sign a takes the whole remaining budget
  double b = (GetSignGapBudget(p) - locked) / (share + free);
  // The locked gaps already use up the budget, so the free gaps shrink to 0 instead of turning
  // negative.
  if (!(b > 0)) {
    ok = false;
    b = 0;
  }
  table[a].gap = float(share * b);
  table[a].gapLock = 0;
  for (int i = 0; i < n; ++i)
    if (i != a && table[i].gapLock == 0) table[i].gap = float(b);
  return ok;
}

// Shares what the locked heights leave of the sign budget among the free signs by weight, sign a
// included, since its lock is released first. With the defaults and weight 3 for the first sign,
// the unit is 36 / 6 = 6 and the heights become 18, 6, 6, 6. Its gap then follows with share 18 /
// 6 = 3.
bool SetSignWeight(const TSignSetParams& p, TSignColumnEntry* table, int a, double weight) {
  const int n = SignsInUse(p);
  assert(a >= 0 && a < n);
  table[a].weight = float(weight);
  table[a].heightLock = 0;
  double w = 0, k = 0;
  for (int i = 0; i < n; ++i) {
    if (table[i].heightLock == 0) w += table[i].weight;
    else k += table[i].height;
  }
  bool ok = true;
  double f = w != 0 ? (GetSignBudget(p) - k) / w : 0;
  // Either the free weights add up to 0 or the locked heights leave nothing to share. The free
  // heights become 0, and the function returns false further down without touching the gaps.
  if (w == 0 || !(f > 0)) {
    ok = false;
    f = 0;
  }
  double last = 0;
  for (int i = 0; i < n; ++i) {
    if (table[i].heightLock != 0) continue;
    table[i].height = float(table[i].weight * f);
    last = table[i].height;
  }
  if (!(last > 0)) return false;
  return SpreadSignGaps(p, table, a, table[a].height / last) && ok;
}

// Fixes and locks the height of sign a and scales the other free heights by one factor to fill the
// rest. With four signs of 9 and a budget of 36, setting the first to 18 gives f = (36 - 18) / 27,
// so the others drop to 6 each.
bool SetSignHeight(const TSignSetParams& p, TSignColumnEntry* table, int a, double height) {
  const int n = SignsInUse(p);
  assert(a >= 0 && a < n);
  const double budget = GetSignBudget(p);
  double q = 0, k = 0;
  for (int i = 0; i < n; ++i) {
    if (i == a) continue;
    if (table[i].heightLock == 0) q += table[i].height;
    else k += table[i].height;
  }
  bool ok = true;
  // The locked heights are not reduced for the edit, so the request is cut to what they leave, and
  // the result reports it.
  if (height + k > budget) {
    height = budget - k;
    ok = false;
  }
  table[a].height = float(height);
  table[a].heightLock = 1;
  double f = q != 0 ? (budget - height - k) / q : 0;
  if (q == 0 || !(f > 0)) {
    ok = false;
    f = 0;
  }
  double last = 0;
  for (int i = 0; i < n; ++i) {
    if (i == a || table[i].heightLock != 0) continue;
    table[i].height = float(table[i].height * f);
    last = table[i].height;
  }
  if (!(last > 0)) {
    SpreadSignGaps(p, table, a, 0);
    return false;
  }
  // Weights are recomputed for all signs, locked ones too, relative to the last free sign, which
  // gets 1. Heights 18, 6, 6, 6 become weights 3, 1, 1, 1, so a later edit by weight starts from
  // the heights now in the table.
  for (int i = 0; i < n; ++i) table[i].weight = float(table[i].height / last);
  return SpreadSignGaps(p, table, a, height / last) && ok;
}

// The gap counterpart of SetSignHeight; heights and weights stay as they are. With four gaps of 11
// and a budget of 44, setting one to 20 scales the others by 24 / 33 to 8 each. The lock set here
// makes SpreadSignGaps leave the gap alone when the same sign is edited later.
bool SetSignGap(const TSignSetParams& p, TSignColumnEntry* table, int a, double gap) {
  const int n = SignsInUse(p);
  assert(a >= 0 && a < n);
  const double budget = GetSignGapBudget(p);
  double q = 0, l = 0;
  for (int i = 0; i < n; ++i) {
    if (i == a) continue;
    if (table[i].gapLock == 0) q += table[i].gap;
    else l += table[i].gap;
  }
  bool ok = true;
  if (gap + l > budget) {
    gap = budget - l;
    ok = false;
  }
  table[a].gap = float(gap);
  table[a].gapLock = 1;
  double f = q != 0 ? (budget - gap - l) / q : 0;
  if (q == 0 || !(f > 0)) {
    ok = false;
    f = 0;
  }
  for (int i = 0; i < n; ++i)
    if (i != a && table[i].gapLock == 0) table[i].gap = float(table[i].gap * f);
  return ok;
}

// --- the matrix ----------------------------------------------------------------------------

double ComputeMatrixRowHeight(const TSignSetParams& p) {
  const double m = GetMatrixUsableHeight(p);
  if (!(m > 0) || p.rows < 1) return 0;
  return m / p.rows * p.percent / 100.0;
}

// R rows have R - 1 gaps between them, so a single row has none and must not reach the division.
// With the defaults the gap is 80 / 4 * 0.55 = 11, and 5 rows of 7.2 plus 4 gaps of 11 fill the
// 80.
double ComputeMatrixRowGap(const TSignSetParams& p) {
  const double m = GetMatrixUsableHeight(p);
  if (!(m > 0) || p.rows <= 1) return 0;
  return m / (p.rows - 1) * (1.0 - p.percent / 100.0);
}

// When the matrix has no usable height, both outputs keep their previous values.
void SetMatrixPercent(const TSignSetParams& p, float& rowHeight, float& rowGap) {
  const double m = GetMatrixUsableHeight(p);
  if (!(m > 0) || p.rows < 1) return;
  rowHeight = float(m * p.percent / 100.0 / p.rows);
  // The gap is taken from the row height already rounded to float, so rows and gaps together still
  // fill the usable height.
  rowGap = p.rows > 1 ? float((m - p.rows * double(rowHeight)) / (p.rows - 1)) : 0.0f;
}

bool SetMatrixRowHeight(TSignSetParams& p, double typed, float& rowHeight, float& rowGap) {
  const double m = GetMatrixUsableHeight(p);
  if (!(m > 0) || p.rows < 1) return false;
  const double percent = p.rows * typed * 100.0 / m;
  bool cut = false;
  if (percent > kSignPercentMax) {
    cut = true;
    p.percent = kSignPercentMax;
    rowHeight = float(ComputeMatrixRowHeight(p));
  } else {
    p.percent = float(percent);
    rowHeight = float(typed);
  }
  rowGap = p.rows > 1 ? float((m - p.rows * double(rowHeight)) / (p.rows - 1)) : 0.0f;
  return cut;
}

void InitSignMatrixTable(double fraction, TSignMatrixColumn* table, TSignSetParams& p) {
  assert(table != nullptr);
  if (p.columns < 1) p.columns = 1;
  const int c = p.columns;
  const double u = GetSignUsableWidth(p);
  // The columns together take the given fraction of the usable width. With a width of 80, 3
  // columns and 0.8, each gets 21.33 and the two gaps share the remaining 16, 8 each.
  const double w = u / (c / fraction);
  const double g = c > 1 ? (u - c * w) / (c - 1) : 0.0;
  for (int i = 0; i < kSignMatrixEntries; ++i) table[i] = TSignMatrixColumn{float(w), 0, float(g), 0, 'Z'};
}

namespace {

// Takes amount from the free widths (widths set) or the free gaps of the
// columns listed, in even shares, but none below floor: an entry that cannot
// give its share gives what it has above the floor and the others share the
// rest. A negative amount is given to them evenly. Returns what none could give.
double TakeEvenly(TSignMatrixColumn* table, std::vector<int> columns, bool widths, double amount, double floor) {
  const auto value = [&](int i) -> double { return widths ? table[i].width : table[i].gap; };
  const auto set = [&](int i, double v) {
    if (widths) table[i].width = float(v);
    else table[i].gap = float(v);
  };
  // When taking, entries at or below the floor have nothing to give and would distort the shares.
  // When giving, every listed column takes part.
  if (amount > 0) {
    columns.erase(std::remove_if(columns.begin(), columns.end(), [&](int i) { return value(i) <= floor; }),
                  columns.end());
  }
  // Each pass either drops at least one column that reached the floor or settles the whole amount,
  // so the loop ends. Taking 9 from gaps 1, 5, 6 with floor 0: the share is 3, the first gives its
  // 1, and the remaining 8 is split anew as 4 and 4, leaving 0, 1, 2.
  while (!columns.empty() && amount != 0) {
    const double share = amount / double(columns.size());
    std::vector<int> rest;
    for (int i : columns) {
      if (value(i) - share < floor) {
        amount -= value(i) - floor;
        set(i, floor);
      } else {
        rest.push_back(i);
      }
    }
    if (rest.size() == columns.size()) {
      for (int i : columns) set(i, value(i) - share);
      return 0;
    }
    columns.swap(rest);
  }
  return amount;
}

// Rounding left over by the shares is no room missing.
constexpr double kSignShareSlack = 1e-4;
// The narrowest a free column becomes when a gap takes its room.
constexpr double kSignNarrowestWidth = 1.0;

}  // namespace

namespace {

// The columns whose gap (of columns 0 .. C-2) or width is free, and the sums
// of those gaps and widths; the gap or the width of column `except` is left
// out (locked for the length of its edit).
struct TFreeMatrixColumns {
  std::vector<int> gaps, widths;
  double gapSum = 0, widthSum = 0;
};

// Pass -1 to leave no column out. The last column's gap is never listed, because nothing follows
// it.
TFreeMatrixColumns FindFreeMatrixColumns(const TSignMatrixColumn* table, int c, int exceptGap, int exceptWidth) {
  TFreeMatrixColumns f;
  for (int i = 0; i < c; ++i) {
    if (i < c - 1 && i != exceptGap && table[i].gapLock == 0) {
      f.gaps.push_back(i);
      f.gapSum += table[i].gap;
    }
    if (i != exceptWidth && table[i].widthLock == 0) {
      f.widths.push_back(i);
      f.widthSum += table[i].width;
    }
  }
  return f;
}

}  // namespace

// Pays for a wider column from the free gaps first and then from the other free widths. With
// widths of 21.33 and two gaps of 8, widening the first column by 20 uses up the 16 of the gaps
// and takes 2 from each other width. A narrower column gives its room to the free gaps only. The
// accepted value comes back in width; table[a].width is not written here.
bool SetMatrixColumnWidth(const TSignSetParams& p, TSignMatrixColumn* table, int a, float& width) {
  const int c = MatrixColumnsInUse(p);
  assert(a >= 0 && a < c);
  const TFreeMatrixColumns free = FindFreeMatrixColumns(table, c, -1, a);
  double delta = double(width) - table[a].width;
  if (!free.gaps.empty()) {
    if (delta < free.gapSum) {
      delta = TakeEvenly(table, free.gaps, false, delta, 0.0);
    } else {
      delta -= free.gapSum;
      for (int i : free.gaps) table[i].gap = 0;
    }
  }
  if (delta > 0) {
    // If the free widths cannot cover the rest, none of them is touched and the whole rest is
    // taken off the requested width.
    if (!free.widths.empty() && delta < free.widthSum) delta = TakeEvenly(table, free.widths, true, delta, 0.0);
    if (delta > kSignShareSlack) {
      width = float(width - delta);
      return true;
    }
  }
  return false;
}

bool SetMatrixColumnGap(const TSignSetParams& p, TSignMatrixColumn* table, int a, float& gap) {
  const int c = MatrixColumnsInUse(p);
  assert(a >= 0 && a < c);
  if (a >= c - 1) return false;  // the last column has no gap: nothing moves
  const TFreeMatrixColumns free = FindFreeMatrixColumns(table, c, a, -1);
  // Every free width keeps at least 1.
  const double widthsAboveOne = free.widthSum - double(free.widths.size()) * kSignNarrowestWidth;
  // The order is the reverse of SetMatrixColumnWidth: free widths pay first, free gaps second.
  // With three free widths of 21.33, raising a gap from 8 to 20 takes 4 from each width. The
  // accepted value comes back in gap, and table[a].gap is not written here.
  double delta = double(gap) - table[a].gap;
  if (!free.widths.empty()) {
    if (widthsAboveOne > delta) {
      delta = TakeEvenly(table, free.widths, true, delta, kSignNarrowestWidth);
    } else {
      delta -= widthsAboveOne;
      for (int i : free.widths) table[i].width = float(kSignNarrowestWidth);
    }
  }
  if (delta > 0) {
    if (!free.gaps.empty() && delta < free.gapSum) delta = TakeEvenly(table, free.gaps, false, delta, 0.0);
    if (delta > kSignShareSlack) {
      gap = float(gap - delta);
      return true;
    }
  }
  return false;
}

// --- geometry ------------------------------------------------------------------------------

namespace {

// The x of the text's reference point: left edge, right edge or, for any other letter, the middle.
double SignAlignedX(uint8_t alignment, double x0, double width) {
  if (alignment == 'L') return x0;
  if (alignment == 'R') return x0 + width;
  return x0 + width / 2;
}

// A height of 9 with a gap of 11 gives 200 / 9 = 22.2 tenths. A height of 0 yields 0 instead of a
// division by zero.
double SignLineSpacing(double gap, double height) { return height > 0 ? (gap + height) * 10.0 / height : 0.0; }

}  // namespace

TSignRect GetColumnSignRect(const TSignSetParams& p, const TSignColumnEntry* table, int i) {
  assert(i >= 0 && i < kSignColumnEntries);
  // Walks down from the top margin, each sign taking its height plus its gap, half of the gap on
  // either side. With the defaults y starts at 91, so the first sign spans 76.5 to 85.5 and the
  // second starts from y = 71.
  double y = double(p.height) - p.top;
  for (int j = 0; j < i; ++j) y -= double(table[j].gap) + table[j].height;
  TSignRect r;
  r.x1 = p.left;
  r.x2 = double(p.width) - p.right;
  r.y2 = y - table[i].gap / 2.0;
  r.y1 = r.y2 - table[i].height;
  return r;
}

TSignLinePosition GetRowLinePosition(const TSignSetParams& p, const TSignColumnEntry* table, int i, double x0,
                                     double y0) {
  const TSignRect r = GetColumnSignRect(p, table, i);
  TSignLinePosition pos;
  pos.textWidth = GetSignUsableWidth(p);
  pos.alignment = p.alignment;
  pos.x = SignAlignedX(p.alignment, x0 + p.left, pos.textWidth);
  pos.y = y0 + r.y1;
  pos.height = table[i].height;
  pos.lineSpacing = SignLineSpacing(table[i].gap, table[i].height);
  return pos;
}

TSignMatrixLines GetMatrixLines(const TSignSetParams& p) {
  TSignMatrixLines lines;
  lines.count = MatrixColumnsInUse(p) * std::max<int32_t>(1, int32_t(p.rows));
  if (p.heading > 0) {
    lines.headerIndex = 0;
    ++lines.count;
  }
  if (p.footer > 0) {
    lines.footerIndex = lines.count;
    ++lines.count;
  }
  return lines;
}

TSignLinePosition GetColumnLinePosition(const TSignSetParams& p, const TSignMatrixColumn* table, float rowGap,
                                        float rowHeight, int i, TSignRect* rect) {
  const TSignMatrixLines lines = GetMatrixLines(p);
  assert(i >= 0 && i < lines.count);
  TSignLinePosition pos;
  TSignRect r;
  pos.lineSpacing = SignLineSpacing(rowGap, rowHeight);
  const double u = GetSignUsableWidth(p);
  // An absent strip has index -1, which i can never equal.
  if (i == lines.headerIndex || i == lines.footerIndex) {
    const bool heading = i == lines.headerIndex;
    pos.height = heading ? p.heading : p.footer;
    pos.y = heading ? double(p.height) - p.top - p.heading : double(p.bottom);
    pos.textWidth = u;
    pos.alignment = 'Z';
    pos.x = p.left + u / 2;
    r = TSignRect{p.left, pos.y, p.left + u, pos.y + pos.height};
  } else {
    const int rows = std::max<int32_t>(1, int32_t(p.rows));
    const int k = i - (lines.headerIndex >= 0 ? 1 : 0);
    const int c = k / rows, row = k % rows;
    assert(c < kSignMatrixEntries);
    const double yStart = p.heading > 0 ? double(p.top) + p.heading + p.headingGap : double(p.top);
    double x0 = p.left;
    for (int j = 0; j < c; ++j) x0 += double(table[j].width) + table[j].gap;
    pos.height = rowHeight;
    // With the defaults the top row lies at 100 - 9 - 7.2 = 83.8 and the fifth at 91 - 36 - 44 =
    // 11, exactly on the bottom margin.
    pos.y = double(p.height) - yStart - (row + 1) * double(rowHeight) - row * double(rowGap);
    pos.textWidth = table[c].width;
    pos.alignment = IsSignAlignment(table[c].alignment) ? table[c].alignment : uint8_t('Z');
    pos.x = SignAlignedX(pos.alignment, x0, pos.textWidth);
    r = TSignRect{x0, pos.y, x0 + pos.textWidth, pos.y + rowHeight};
  }
  if (rect != nullptr) *rect = r;
  return pos;
}

// --- the sheet -----------------------------------------------------------------------------

TSheetFit FitSignMatrix(const TSignSetParams& p) {
  TSheetFit fit;
  // n signs need n widths but only n - 1 gaps, so one gap is added to the room before dividing. On
  // a sheet of 100 with margins and gap of 5, boards 40 wide give 95 / 45 = 2.11, so 2 columns.
  const double across = (double(p.sheetWidth) - p.sheetLeft - p.sheetRight + p.sheetGapX) / (p.sheetGapX + p.width);
  const double down = (double(p.sheetHeight) - p.sheetBottom - p.sheetTop + p.sheetGapY) / (p.sheetGapY + p.height);
  // The minimum is taken before the conversion, so a huge quotient from tiny boards cannot
  // overflow the integer.
  const int32_t columnsFitting = across > 0 ? int32_t(std::min(across, double(kSignMaxSigns))) : 0;
  const int32_t rowsFitting = down > 0 ? int32_t(std::min(down, double(kSignMaxSigns))) : 0;
  const int32_t count = std::max<int32_t>(1, int32_t(p.sheetCount));
  fit.columns = std::min(columnsFitting, count);
  if (fit.columns < 1) {
    fit.columns = 0;
    return fit;
  }
  // Rounds up, so a partly filled last row counts: 7 signs in 3 columns need 3 rows.
  fit.rows = std::min((count + fit.columns - 1) / fit.columns, rowsFitting);
  return fit;
}

// The count never goes below 1, even when nothing fits. In that case the result is true and fit
// holds 0 columns or 0 rows, which the caller has to look at.
bool LimitSignCount(TSignSetParams& p, TSheetFit& fit) {
  fit = FitSignMatrix(p);
  const int32_t room = fit.columns * fit.rows;
  if (room >= p.sheetCount) return false;
  p.sheetCount = std::max<int32_t>(1, room);
  return true;
}

std::vector<TSignCorner> ListSheetSignPositions(const TSignSetParams& p) {
  const TSheetFit fit = FitSignMatrix(p);
  std::vector<TSignCorner> corners;
  if (fit.columns < 1 || fit.rows < 1) return corners;
  const size_t count = size_t(std::max<int32_t>(1, int32_t(p.sheetCount)));
  const double stepX = double(p.width) + p.sheetGapX, stepY = double(p.height) + p.sheetGapY;
  const double top = double(p.sheetHeight) - p.sheetTop - p.height;
  // The fitted grid can have more places than there are signs; the surplus places at the end of
  // the chosen order are dropped here.
  auto add = [&](double x, double y) {
    if (corners.size() < count) corners.push_back(TSignCorner{x, y});
  };
  if (p.sheetOrder == kSignOrderColumns) {
    for (int c = 0; c < fit.columns; ++c)
      for (int r = 0; r < fit.rows; ++r) add(p.sheetLeft + c * stepX, top - r * stepY);
  } else if (p.sheetOrder == kSignOrderAlternating) {
    // The left edge of the last filled column, from which every second row runs back. With board
    // width 40, left margin and gap 5 and 2 columns it is 90 - 40 = 50, so rows alternate between
    // 5, 50 and 50, 5 and share the same columns.
    const double rightmost =
        std::min(double(p.sheetWidth) - p.sheetRight,
                 double(p.sheetLeft) + fit.columns * double(p.width) + (fit.columns - 1) * double(p.sheetGapX)) -
        p.width;
    // Pairs of rows, never beyond the rows that fit.
    for (int r = 0; r < fit.rows; ++r) {
      const double y = top - r * stepY;
      for (int c = 0; c < fit.columns; ++c)
        add((r % 2 == 0) ? p.sheetLeft + c * stepX : rightmost - c * stepX, y);
    }
  } else {
    for (int r = 0; r < fit.rows; ++r)
      for (int c = 0; c < fit.columns; ++c) add(p.sheetLeft + c * stepX, top - r * stepY);
  }
  return corners;
}

// Half a gap on each side makes neighbouring cells touch: with width 40 and gap 5, signs at 5 and
// 50 get cells 2.5 to 47.5 and 47.5 to 92.5. BuildMergedCutLines relies on such shared edges to
// merge them into one line.
TSignRect GetSheetCell(const TSignSetParams& p, const TSignCorner& corner) {
  return TSignRect{corner.x - p.sheetGapX / 2.0, corner.y - p.sheetGapY / 2.0,
                   corner.x + p.width + p.sheetGapX / 2.0, corner.y + p.height + p.sheetGapY / 2.0};
}

namespace {

// The distinct levels of the values, highest first; values within the
// tolerance of a level belong to it.
std::vector<double> DistinctCutLevels(std::vector<double> values) {
  // Once the values are sorted, each needs comparing with the last level only, and a level is the
  // highest value of its group.
  std::sort(values.begin(), values.end(), std::greater<double>());
  std::vector<double> levels;
  for (const double v : values)
    if (levels.empty() || levels.back() - v > kSignCutLevelTolerance) levels.push_back(v);
  return levels;
}

}  // namespace

// Two cells side by side have 8 edges but yield 5 lines: 2 horizontal and 3 vertical. A line runs
// from its lowest to its highest corner without a break, even across places that hold no cell.
std::vector<TSignCutLine> BuildMergedCutLines(const std::vector<TSignRect>& cells) {
  std::vector<TSignCutLine> lines;
  if (cells.empty()) return lines;
  std::vector<double> xs, ys;
  for (const TSignRect& c : cells) {
    xs.push_back(c.x1);
    xs.push_back(c.x2);
    ys.push_back(c.y1);
    ys.push_back(c.y2);
  }
  for (const double level : DistinctCutLevels(ys)) {
    // These start values are always replaced, because every level comes from an edge of at least
    // one cell.
    double lo = 1e300, hi = -1e300;
    for (const TSignRect& c : cells)
      for (const double y : {c.y1, c.y2})
        if (std::fabs(y - level) <= kSignCutLevelTolerance) {
          lo = std::min(lo, c.x1);
          hi = std::max(hi, c.x2);
        }
    lines.push_back(TSignCutLine{lo, level, hi, level});
  }
  for (const double level : DistinctCutLevels(xs)) {
    double lo = 1e300, hi = -1e300;
    for (const TSignRect& c : cells)
      for (const double x : {c.x1, c.x2})
        if (std::fabs(x - level) <= kSignCutLevelTolerance) {
          lo = std::min(lo, c.y1);
          hi = std::max(hi, c.y2);
        }
    lines.push_back(TSignCutLine{level, lo, level, hi});
  }
  return lines;
}
