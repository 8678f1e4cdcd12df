// The joining of line pieces, one record vector per piece (see
// contour_joining_reference.h).
#include "contour_joining_reference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "cad/contour_direction.h"
#include "paths/contour_joining.h"
#include "paths/end_grid.h"

namespace joiningref {

namespace {

using TRecords = std::vector<TVectorRecord>;

struct TChain {
  TRecords records;
  bool closed = false;
};

double Gap(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

bool EndsMeet(const TRecords& r, double tolerance) {
  return r.size() >= 3 && Gap(r.front(), r.back()) <= tolerance;
}

// The piece the other way round: the segment types stay with their segments.
void ReverseRecords(TRecords& r) {
  if (r.size() < 2) return;
  TRecords out;
  out.reserve(r.size());
  const size_t n = r.size();
  for (size_t k = 0; k < n; ++k) {
    TVectorRecord p = r[n - 1 - k];
    p.type = k == 0 ? uint8_t(kRecContourStart) : r[n - k].type;
    out.push_back(p);
  }
  r.swap(out);
}

struct TRound {
  std::vector<TChain>* pieces = nullptr;
  std::vector<uint8_t> used;
  TEndGrid grid;  // the free piece ends, ids piece * 2 + (0 start, 1 end)
  double tolerance = 0;
};

// The nearest free piece end within the tolerance of p; -1 when none.
int32_t NearestEnd(const TRound& round, const TVectorRecord& p) {
  int32_t best = -1;
  double bestGap = round.tolerance;
  VisitEndsNear(round.grid, p.x, p.y, [&](int32_t id) {
    if (round.used[size_t(id / 2)]) return;
    const TRecords& r = (*round.pieces)[size_t(id / 2)].records;
    const double g = Gap(p, id % 2 == 0 ? r.front() : r.back());
    if (g <= bestGap && (best < 0 || g < bestGap || id < best)) {
      best = id;
      bestGap = g;
    }
  });
  return best;
}

// Extends the chain at its end until it closes or no free end is near;
// the pieces taken are listed in taken. True when the chain closed.
bool ExtendChain(TRound& round, TRecords& chain, std::vector<int32_t>& taken) {
  for (;;) {
    if (EndsMeet(chain, round.tolerance)) {
      chain.back().x = chain.front().x;
      chain.back().y = chain.front().y;
      return true;
    }
    const int32_t id = NearestEnd(round, chain.back());
    if (id < 0) return false;
    round.used[size_t(id / 2)] = 1;
    taken.push_back(id / 2);
    TRecords piece = (*round.pieces)[size_t(id / 2)].records;
    if (id % 2 == 1) ReverseRecords(piece);
    chain.insert(chain.end(), piece.begin() + 1, piece.end());
  }
}

// A loop closed by a retry must span more than kRetryLeastSpan times the
// tolerance both ways: two neighbouring open lines bridged at both ends are
// no contour.
bool IsWideEnough(const TRecords& r, double tolerance) {
  double x1 = r[0].x, x2 = r[0].x, y1 = r[0].y, y2 = r[0].y;
  for (const TVectorRecord& p : r) {
    x1 = std::min(x1, double(p.x));
    x2 = std::max(x2, double(p.x));
    y1 = std::min(y1, double(p.y));
    y2 = std::max(y2, double(p.y));
  }
  return x2 - x1 > kRetryLeastSpan * tolerance && y2 - y1 > kRetryLeastSpan * tolerance;
}

// One round over the pieces: closed pieces stay as they are; open ones are
// chained. onlyClosing keeps a chain only when it closes; each piece is
// walked at most once a round.
std::vector<TChain> JoinRound(std::vector<TChain>& pieces, double tolerance, bool onlyClosing) {
  TRound round;
  round.pieces = &pieces;
  round.tolerance = tolerance;
  round.grid.cell = std::max(tolerance, 1e-6);
  round.used.assign(pieces.size(), 0);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].closed || pieces[i].records.size() < 2) continue;
    AddEndToGrid(round.grid, pieces[i].records.front().x, pieces[i].records.front().y, int32_t(i * 2));
    AddEndToGrid(round.grid, pieces[i].records.back().x, pieces[i].records.back().y, int32_t(i * 2 + 1));
  }
  std::vector<TChain> out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (round.used[i]) continue;
    round.used[i] = 1;
    TChain chain;
    chain.records = pieces[i].records;
    chain.closed = pieces[i].closed;
    if (chain.closed || chain.records.size() < 2) {
      out.push_back(std::move(chain));
      continue;
    }
    std::vector<int32_t> taken;
    chain.closed = ExtendChain(round, chain.records, taken);
    if (onlyClosing && !(chain.closed && IsWideEnough(chain.records, tolerance))) {
      // The pieces of a walk that did not close stay as they were; they are
      // not walked again in this round, which keeps a round linear where
      // long runs of near ends would otherwise be walked from every piece.
      out.push_back(pieces[i]);
      for (int32_t t : taken) out.push_back(pieces[size_t(t)]);
      continue;
    } else if (!chain.closed) {
      ReverseRecords(chain.records);
      chain.closed = ExtendChain(round, chain.records, taken);
      ReverseRecords(chain.records);
    }
    out.push_back(std::move(chain));
  }
  return out;
}

void SplitIntoPieces(const TRecords& input, double tolerance, std::vector<TChain>& pieces) {
  for (const TVectorRecord& r : input) {
    if (!IsContourPointType(r.type)) continue;
    if (r.type == kRecContourStart || pieces.empty()) {
      pieces.emplace_back();
      TVectorRecord start = r;
      start.type = kRecContourStart;
      pieces.back().records.push_back(start);
    } else {
      pieces.back().records.push_back(r);
    }
  }
  for (TChain& p : pieces) p.closed = EndsMeet(p.records, tolerance);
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
void GatherCandidates(const std::vector<TChain>& chains, const std::vector<TClosedChain>& closed,
                      const TRowIndex& index, double from, double to, std::vector<int32_t>& picked,
                      std::vector<uint32_t>& stamp, uint32_t mark, TRecords& out) {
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
    const TRecords& r = chains[size_t(closed[size_t(i)].chain)].records;
    out.insert(out.end(), r.begin(), r.end());
  }
}

// Outer contours (even nesting depth) counter-clockwise, holes clockwise.
void OrientClosedChains(std::vector<TChain>& chains) {
  std::vector<TClosedChain> closed;
  for (int32_t i = 0; i < int32_t(chains.size()); ++i) {
    const TChain& c = chains[size_t(i)];
    if (!c.closed || c.records.size() < 4) continue;
    TClosedChain entry;
    entry.chain = i;
    entry.low = entry.high = c.records[0].y;
    for (const TVectorRecord& r : c.records) {
      entry.low = std::min(entry.low, double(r.y));
      entry.high = std::max(entry.high, double(r.y));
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
    TChain& c = chains[size_t(entry.chain)];
    const double start = (entry.low + entry.high) / 2.0;
    double level = start;
    bool descending = false, outer = false;
    GatherCandidates(chains, closed, index, start, start + kLevelBand, picked, stamp, ++mark, candidates);
    IsOuterContour(candidates.data(), int32_t(candidates.size()), c.records.data(), int32_t(c.records.size()),
                   true, level, descending, outer);
    if (level > start + kLevelBand) {
      if (everything.empty())
        for (const TClosedChain& e : closed)
          everything.insert(everything.end(), chains[size_t(e.chain)].records.begin(),
                            chains[size_t(e.chain)].records.end());
      level = start;
      IsOuterContour(everything.data(), int32_t(everything.size()), c.records.data(),
                     int32_t(c.records.size()), true, level, descending, outer);
    }
    if (descending != outer) ReverseRecords(c.records);
  }
}

}  // namespace

void JoinContourPiecesByPieceVectors(const std::vector<TVectorRecord>& input, double tolerance,
                                      std::vector<TVectorRecord>& output) {
  std::vector<TChain> chains;
  SplitIntoPieces(input, tolerance, chains);
  chains = JoinRound(chains, tolerance, false);
  double t = tolerance;
  for (int retry = 0; retry < kJoinRetries; ++retry) {
    const bool anyOpen = std::any_of(chains.begin(), chains.end(), [](const TChain& c) { return !c.closed; });
    if (!anyOpen) break;
    t *= kJoinRetryFactor;
    chains = JoinRound(chains, t, true);
  }
  OrientClosedChains(chains);
  for (const TChain& c : chains) output.insert(output.end(), c.records.begin(), c.records.end());
}

}  // namespace joiningref
