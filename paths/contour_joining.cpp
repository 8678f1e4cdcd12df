// Joining imported line pieces into contours (see contour_joining.h).
#include "paths/contour_joining.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cad/contour_direction.h"
#include "paths/end_grid.h"

namespace {

using TRecords = std::vector<TVectorRecord>;

// Chains one after the other in one record array: chain i is
// records[start[i], start[i + 1]). A round reads one set and writes the
// next, so that a drawing of a million pieces costs two arrays, not a
// million small ones.
struct TChainSet {
  TRecords records;
  std::vector<size_t> start{0};
  std::vector<uint8_t> closed;

  size_t Count() const { return closed.size(); }
  size_t Size(size_t i) const { return start[i + 1] - start[i]; }
  const TVectorRecord* Begin(size_t i) const { return records.data() + start[i]; }
  // Ends the chain begun behind the last one.
  void EndChain(bool isClosed) {
    closed.push_back(isClosed ? 1 : 0);
    start.push_back(records.size());
  }
  void Clear() {
    records.clear();
    start.assign(1, 0);
    closed.clear();
  }
};

double Gap(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

bool EndsMeet(const TVectorRecord* r, size_t n, double tolerance) {
  return n >= 3 && Gap(r[0], r[n - 1]) <= tolerance;
}

// The records [from, to) the other way round, in place: the segment types
// stay with their segments, the first record becomes the start.
void ReverseRange(TRecords& r, size_t from, size_t to) {
  if (to - from < 2) return;
  std::reverse(r.begin() + std::ptrdiff_t(from), r.begin() + std::ptrdiff_t(to));
  for (size_t k = to - 1; k > from; --k) r[k].type = r[k - 1].type;
  r[from].type = kRecContourStart;
}

// Appends chain i of set without its first record, reversed when asked.
void AppendPieceTail(const TChainSet& set, size_t i, bool reversed, TRecords& out) {
  const TVectorRecord* r = set.Begin(i);
  const size_t n = set.Size(i);
  if (!reversed) {
    out.insert(out.end(), r + 1, r + n);
    return;
  }
  for (size_t k = 1; k < n; ++k) {
    TVectorRecord p = r[n - 1 - k];
    p.type = r[n - k].type;
    out.push_back(p);
  }
}

// A free piece end: its grid cell, id (piece * 2 + (0 start, 1 end)) and
// point.
struct TEndEntry {
  int64_t cy = 0, cx = 0;
  int32_t id = 0;
  float x = 0, y = 0;
};

bool CellBefore(const TEndEntry& e, int64_t cy, int64_t cx) { return e.cy < cy || (e.cy == cy && e.cx < cx); }

struct TRound {
  const TChainSet* pieces = nullptr;
  std::vector<uint8_t> used;
  // The free piece ends in grid cells of the tolerance, sorted by row and
  // column: a search reads three runs of the 3 x 3 cells round a point.
  std::vector<TEndEntry> ends;
  double tolerance = 0, cell = 1;
};

void AddEnd(TRound& round, const TVectorRecord& p, int32_t id) {
  TEndEntry e;
  e.cx = EndGridCellOf(p.x, round.cell);
  e.cy = EndGridCellOf(p.y, round.cell);
  e.id = id;
  e.x = p.x;
  e.y = p.y;
  round.ends.push_back(e);
}

// The nearest free piece end within the tolerance of p, the lower id of
// equally near ones; -1 when none.
int32_t NearestEnd(const TRound& round, const TVectorRecord& p) {
  int32_t best = -1;
  double bestGap = round.tolerance;
  const int64_t cx = EndGridCellOf(p.x, round.cell), cy = EndGridCellOf(p.y, round.cell);
  for (int64_t dy = -1; dy <= 1; ++dy) {
    auto it = std::lower_bound(round.ends.begin(), round.ends.end(), 0,
                               [&](const TEndEntry& e, int) { return CellBefore(e, cy + dy, cx - 1); });
    for (; it != round.ends.end() && it->cy == cy + dy && it->cx <= cx + 1; ++it) {
      const int32_t id = it->id;
      if (round.used[size_t(id / 2)]) continue;
      const double g = std::hypot(double(p.x) - double(it->x), double(p.y) - double(it->y));
      if (g <= bestGap && (best < 0 || g < bestGap || id < best)) {
        best = id;
        bestGap = g;
      }
    }
  }
  return best;
}

// Extends the chain that begins at records[from] (the last one of out) at
// its end until it closes or no free end is near; the pieces taken are
// listed in taken. True when the chain closed.
bool ExtendChain(TRound& round, TRecords& out, size_t from, std::vector<int32_t>& taken) {
  for (;;) {
    if (EndsMeet(out.data() + from, out.size() - from, round.tolerance)) {
      out.back().x = out[from].x;
      out.back().y = out[from].y;
      return true;
    }
    const int32_t id = NearestEnd(round, out.back());
    if (id < 0) return false;
    round.used[size_t(id / 2)] = 1;
    taken.push_back(id / 2);
    AppendPieceTail(*round.pieces, size_t(id / 2), id % 2 == 1, out);
  }
}

// A loop closed by a retry must span more than kRetryLeastSpan times the
// tolerance both ways: two neighbouring open lines bridged at both ends are
// no contour.
bool IsWideEnough(const TVectorRecord* r, size_t n, double tolerance) {
  double x1 = r[0].x, x2 = r[0].x, y1 = r[0].y, y2 = r[0].y;
  for (size_t k = 0; k < n; ++k) {
    x1 = std::min(x1, double(r[k].x));
    x2 = std::max(x2, double(r[k].x));
    y1 = std::min(y1, double(r[k].y));
    y2 = std::max(y2, double(r[k].y));
  }
  return x2 - x1 > kRetryLeastSpan * tolerance && y2 - y1 > kRetryLeastSpan * tolerance;
}

void AppendChain(const TChainSet& from, size_t i, TChainSet& to) {
  to.records.insert(to.records.end(), from.Begin(i), from.Begin(i) + from.Size(i));
  to.EndChain(from.closed[i] != 0);
}

// One round over the pieces into out: closed pieces stay as they are; open
// ones are chained. onlyClosing keeps a chain only when it closes; each
// piece is walked at most once a round.
void JoinRound(const TChainSet& pieces, double tolerance, bool onlyClosing, TRound& round, TChainSet& out) {
  const size_t count = pieces.Count();
  round.pieces = &pieces;
  round.tolerance = tolerance;
  round.cell = std::max(tolerance, 1e-6);
  round.used.assign(count, 0);
  round.ends.clear();
  for (size_t i = 0; i < count; ++i) {
    if (pieces.closed[i] || pieces.Size(i) < 2) continue;
    AddEnd(round, pieces.Begin(i)[0], int32_t(i * 2));
    AddEnd(round, pieces.Begin(i)[pieces.Size(i) - 1], int32_t(i * 2 + 1));
  }
  std::sort(round.ends.begin(), round.ends.end(), [](const TEndEntry& a, const TEndEntry& b) {
    return CellBefore(a, b.cy, b.cx) || (a.cy == b.cy && a.cx == b.cx && a.id < b.id);
  });
  out.Clear();
  out.records.reserve(pieces.records.size());
  std::vector<int32_t> taken;
  for (size_t i = 0; i < count; ++i) {
    if (round.used[i]) continue;
    round.used[i] = 1;
    if (pieces.closed[i] || pieces.Size(i) < 2) {
      AppendChain(pieces, i, out);
      continue;
    }
    const size_t from = out.records.size();
    out.records.insert(out.records.end(), pieces.Begin(i), pieces.Begin(i) + pieces.Size(i));
    taken.clear();
    bool closed = ExtendChain(round, out.records, from, taken);
    if (onlyClosing && !(closed && IsWideEnough(out.records.data() + from, out.records.size() - from, tolerance))) {
      // The pieces of a walk that did not close stay as they were; they are
      // not walked again in this round, which keeps a round linear where
      // long runs of near ends would otherwise be walked from every piece.
      out.records.resize(from);
      AppendChain(pieces, i, out);
      for (int32_t t : taken) AppendChain(pieces, size_t(t), out);
      continue;
    } else if (!closed) {
      ReverseRange(out.records, from, out.records.size());
      closed = ExtendChain(round, out.records, from, taken);
      ReverseRange(out.records, from, out.records.size());
    }
    out.EndChain(closed);
  }
}

void SplitIntoPieces(const TRecords& input, double tolerance, TChainSet& pieces) {
  pieces.Clear();
  pieces.records.reserve(input.size());
  bool any = false;
  for (const TVectorRecord& r : input) {
    if (!IsContourPointType(r.type)) continue;
    if (r.type == kRecContourStart || !any) {
      if (any) pieces.EndChain(false);
      any = true;
      TVectorRecord start = r;
      start.type = kRecContourStart;
      pieces.records.push_back(start);
    } else {
      pieces.records.push_back(r);
    }
  }
  if (any) pieces.EndChain(false);
  for (size_t i = 0; i < pieces.Count(); ++i) pieces.closed[i] = EndsMeet(pieces.Begin(i), pieces.Size(i), tolerance);
}

// The closed chains by the rows of y they span, so that the nesting test of
// one chain reads only the chains its level line can cross instead of the
// whole drawing. A chain spanning more than kTallRows rows is listed apart
// and read by every query.
constexpr int32_t kMaxRows = 4096;
constexpr int32_t kTallRows = 64;
// The band above a chain's level that its candidates must cover; a test
// whose level was raised beyond it is repeated over every closed chain.
constexpr double kLevelBand = 0.01;

struct TRowIndex {
  double low = 0, height = 1;
  int32_t rows = 1;
  std::vector<std::vector<int32_t>> members;
  std::vector<int32_t> tall;
};

struct TClosedChain {
  int32_t chain = 0;
  double low = 0, high = 0;
};

int32_t RowOf(const TRowIndex& index, double y) {
  const double r = std::floor((y - index.low) / index.height);
  if (!(r > 0)) return 0;
  return r >= index.rows - 1 ? index.rows - 1 : int32_t(r);
}

TRowIndex BuildRowIndex(const std::vector<TClosedChain>& closed) {
  TRowIndex index;
  double low = closed[0].low, high = closed[0].high;
  for (const TClosedChain& c : closed) {
    low = std::min(low, c.low);
    high = std::max(high, c.high);
  }
  index.low = low;
  index.rows = int32_t(std::clamp<size_t>(closed.size(), 1, size_t(kMaxRows)));
  index.height = high > low ? (high - low) / index.rows : 1.0;
  index.members.resize(size_t(index.rows));
  for (int32_t i = 0; i < int32_t(closed.size()); ++i) {
    const int32_t first = RowOf(index, closed[size_t(i)].low), last = RowOf(index, closed[size_t(i)].high);
    if (last - first >= kTallRows) {
      index.tall.push_back(i);
      continue;
    }
    for (int32_t r = first; r <= last; ++r) index.members[size_t(r)].push_back(i);
  }
  return index;
}

// The records of the closed chains that span part of [from, to], in chain
// order.
void GatherCandidates(const TChainSet& chains, const std::vector<TClosedChain>& closed, const TRowIndex& index,
                      double from, double to, std::vector<int32_t>& picked, std::vector<uint32_t>& stamp,
                      uint32_t mark, TRecords& out) {
  picked.clear();
  auto consider = [&](int32_t i) {
    const TClosedChain& c = closed[size_t(i)];
    if (stamp[size_t(i)] == mark || c.high < from || c.low > to) return;
    stamp[size_t(i)] = mark;
    picked.push_back(i);
  };
  for (int32_t r = RowOf(index, from); r <= RowOf(index, to); ++r)
    for (int32_t i : index.members[size_t(r)]) consider(i);
  for (int32_t i : index.tall) consider(i);
  std::sort(picked.begin(), picked.end());
  out.clear();
  for (int32_t i : picked) {
    const size_t c = size_t(closed[size_t(i)].chain);
    out.insert(out.end(), chains.Begin(c), chains.Begin(c) + chains.Size(c));
  }
}

// Outer contours (even nesting depth) counter-clockwise, holes clockwise.
void OrientClosedChains(TChainSet& chains) {
  std::vector<TClosedChain> closed;
  for (int32_t i = 0; i < int32_t(chains.Count()); ++i) {
    const size_t n = chains.Size(size_t(i));
    if (!chains.closed[size_t(i)] || n < 4) continue;
    const TVectorRecord* r = chains.Begin(size_t(i));
    TClosedChain entry;
    entry.chain = i;
    entry.low = entry.high = r[0].y;
    for (size_t k = 0; k < n; ++k) {
      entry.low = std::min(entry.low, double(r[k].y));
      entry.high = std::max(entry.high, double(r[k].y));
    }
    if (!(entry.high > entry.low)) continue;  // no area, no direction
    closed.push_back(entry);
  }
  if (closed.empty()) return;
  const TRowIndex index = BuildRowIndex(closed);
  std::vector<int32_t> picked;
  std::vector<uint32_t> stamp(closed.size(), 0);
  uint32_t mark = 0;
  TRecords candidates, everything;
  for (const TClosedChain& entry : closed) {
    const size_t c = size_t(entry.chain);
    const int32_t n = int32_t(chains.Size(c));
    const double start = (entry.low + entry.high) / 2.0;
    double level = start;
    bool descending = false, outer = false;
    GatherCandidates(chains, closed, index, start, start + kLevelBand, picked, stamp, ++mark, candidates);
    IsOuterContour(candidates.data(), int32_t(candidates.size()), chains.Begin(c), n, true, level, descending, outer);
    if (level > start + kLevelBand) {
      // Every closed chain as it stands at the first such test.
      if (everything.empty())
        for (const TClosedChain& e : closed)
          everything.insert(everything.end(), chains.Begin(size_t(e.chain)),
                            chains.Begin(size_t(e.chain)) + chains.Size(size_t(e.chain)));
      level = start;
      IsOuterContour(everything.data(), int32_t(everything.size()), chains.Begin(c), n, true, level, descending,
                     outer);
    }
    if (descending != outer) ReverseRange(chains.records, chains.start[c], chains.start[c + 1]);
  }
}

}  // namespace

void JoinContourPieces(const std::vector<TVectorRecord>& input, double tolerance,
                             std::vector<TVectorRecord>& output) {
  TChainSet chains, next;
  TRound round;
  SplitIntoPieces(input, tolerance, chains);
  JoinRound(chains, tolerance, false, round, next);
  std::swap(chains, next);
  double t = tolerance;
  for (int retry = 0; retry < kJoinRetries; ++retry) {
    const bool anyOpen = std::any_of(chains.closed.begin(), chains.closed.end(), [](uint8_t c) { return c == 0; });
    if (!anyOpen) break;
    t *= kJoinRetryFactor;
    JoinRound(chains, t, true, round, next);
    std::swap(chains, next);
  }
  OrientClosedChains(chains);
  output.insert(output.end(), chains.records.begin(), chains.records.end());
}
