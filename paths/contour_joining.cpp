// Joining imported line pieces into contours (see contour_joining.h).
#include "paths/contour_joining.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "cad/contour_direction.h"

namespace {

using TRecords = std::vector<TVectorRecord>;

struct TChain {
  TRecords records;
  bool closed = false;
};

bool IsPoint(uint8_t type) { return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint; }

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

// The free piece ends of one round, found by grid cells of the tolerance.
struct TEndGrid {
  double cell = 1;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells;  // end ids: piece * 2 + (0 start, 1 end)
};

int64_t CellOf(double v, double cell) {
  const double c = std::floor(v / cell);
  if (!std::isfinite(c)) return 0;
  return int64_t(std::clamp(c, -1e15, 1e15));
}

uint64_t CellKey(int64_t cx, int64_t cy) { return uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy); }

void AddEnd(TEndGrid& grid, const TVectorRecord& p, int32_t id) {
  grid.cells[CellKey(CellOf(p.x, grid.cell), CellOf(p.y, grid.cell))].push_back(id);
}

struct TRound {
  std::vector<TChain>* pieces = nullptr;
  std::vector<uint8_t> used;
  TEndGrid grid;
  double tolerance = 0;
};

// The nearest free piece end within the tolerance of p; -1 when none.
int32_t NearestEnd(const TRound& round, const TVectorRecord& p) {
  const int64_t cx = CellOf(p.x, round.grid.cell), cy = CellOf(p.y, round.grid.cell);
  int32_t best = -1;
  double bestGap = round.tolerance;
  for (int64_t dx = -1; dx <= 1; ++dx) {
    for (int64_t dy = -1; dy <= 1; ++dy) {
      const auto it = round.grid.cells.find(CellKey(cx + dx, cy + dy));
      if (it == round.grid.cells.end()) continue;
      for (int32_t id : it->second) {
        if (round.used[size_t(id / 2)]) continue;
        const TRecords& r = (*round.pieces)[size_t(id / 2)].records;
        const double g = Gap(p, id % 2 == 0 ? r.front() : r.back());
        if (g <= bestGap && (best < 0 || g < bestGap || id < best)) {
          best = id;
          bestGap = g;
        }
      }
    }
  }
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
// chained. onlyClosing keeps a chain only when it closes.
std::vector<TChain> JoinRound(std::vector<TChain>& pieces, double tolerance, bool onlyClosing) {
  TRound round;
  round.pieces = &pieces;
  round.tolerance = tolerance;
  round.grid.cell = std::max(tolerance, 1e-6);
  round.used.assign(pieces.size(), 0);
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].closed || pieces[i].records.size() < 2) continue;
    AddEnd(round.grid, pieces[i].records.front(), int32_t(i * 2));
    AddEnd(round.grid, pieces[i].records.back(), int32_t(i * 2 + 1));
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
      for (int32_t t : taken) round.used[size_t(t)] = 0;
      chain = pieces[i];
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
    if (!IsPoint(r.type)) continue;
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

// Outer contours (even nesting depth) counter-clockwise, holes clockwise.
void OrientClosedChains(std::vector<TChain>& chains) {
  TRecords all;
  for (const TChain& c : chains)
    if (c.closed && c.records.size() >= 4) all.insert(all.end(), c.records.begin(), c.records.end());
  if (all.empty()) return;
  for (TChain& c : chains) {
    if (!c.closed || c.records.size() < 4) continue;
    double low = c.records[0].y, high = c.records[0].y;
    for (const TVectorRecord& r : c.records) {
      low = std::min(low, double(r.y));
      high = std::max(high, double(r.y));
    }
    if (!(high > low)) continue;  // no area, no direction
    double level = (low + high) / 2.0;
    bool descending = false, outer = false;
    IsOuterContour(all.data(), int32_t(all.size()), c.records.data(), int32_t(c.records.size()), true, level,
                   descending, outer);
    if (descending != outer) ReverseRecords(c.records);
  }
}

}  // namespace

void JoinContourPieces(const std::vector<TVectorRecord>& input, double tolerance,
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
