// Stair-step inputs for the smoothing tests: bitmaps made with netpbm
// (pbmmake, pnmpad, pgmramp, pgmtopbm, pnminvert), read back from PBM, their
// black regions traced along the pixel edges into closed contours with a
// point at every turn, and the area potrace (libpotrace) gives the same
// bitmap as the reference.
#pragma once

#include <potracelib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/vector_records.h"

namespace torvtest {

struct TBitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> black;  // row-major from the top row, 1 = black
  bool At(int col, int row) const {
    return col >= 0 && row >= 0 && col < width && row < height && black[size_t(row) * size_t(width) + size_t(col)];
  }
};

// Runs a netpbm pipeline that writes a PBM to hostPath; true on success.
inline bool MakeNetpbmBitmap(const std::string& pipeline, const std::string& hostPath) {
  const std::string command = "(" + pipeline + ") > '" + hostPath + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// Reads a raw (P4) or plain (P1) PBM.
inline bool ReadPbm(const std::string& hostPath, TBitmap& bitmap) {
  std::ifstream in(hostPath, std::ios::binary);
  std::string magic;
  in >> magic;
  auto number = [&in]() {
    int v = -1;
    while (in >> std::ws && in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
    }
    in >> v;
    return v;
  };
  bitmap.width = number();
  bitmap.height = number();
  if (!in || bitmap.width <= 0 || bitmap.height <= 0) return false;
  bitmap.black.assign(size_t(bitmap.width) * size_t(bitmap.height), 0);
  if (magic == "P4") {
    in.get();  // the one white space after the height
    const int rowBytes = (bitmap.width + 7) / 8;
    std::vector<char> row(size_t(rowBytes), 0);
    for (int r = 0; r < bitmap.height; ++r) {
      if (!in.read(row.data(), rowBytes)) return false;
      for (int c = 0; c < bitmap.width; ++c)
        bitmap.black[size_t(r) * size_t(bitmap.width) + size_t(c)] = (uint8_t(row[size_t(c / 8)]) >> (7 - c % 8)) & 1;
    }
    return true;
  }
  if (magic != "P1") return false;
  for (size_t i = 0; i < bitmap.black.size(); ++i) {
    char ch = 0;
    while (in.get(ch) && ch != '0' && ch != '1') {
    }
    if (!in) return false;
    bitmap.black[i] = ch == '1';
  }
  return true;
}

// The outlines of the black regions along the pixel edges, each a closed
// contour (start, line points, back at the start) with a point only where
// the edge turns; black lies on the left (outer outlines counter-clockwise),
// y upwards, pixel size mm per pixel. Where two black pixels touch only at
// a corner the outline turns left, keeping them one region.
inline std::vector<TVectorRecord> TraceBitmapOutlines(const TBitmap& b, double size) {
  using TVertex = std::pair<int, int>;  // (x, y), y upwards
  std::multimap<TVertex, TVertex> edges;
  for (int r = 0; r < b.height; ++r) {
    for (int c = 0; c < b.width; ++c) {
      if (!b.At(c, r)) continue;
      const int y0 = b.height - r - 1, y1 = b.height - r;
      if (!b.At(c, r + 1)) edges.insert({{c, y0}, {c + 1, y0}});
      if (!b.At(c + 1, r)) edges.insert({{c + 1, y0}, {c + 1, y1}});
      if (!b.At(c, r - 1)) edges.insert({{c + 1, y1}, {c, y1}});
      if (!b.At(c - 1, r)) edges.insert({{c, y1}, {c, y0}});
    }
  }
  std::vector<TVectorRecord> out;
  while (!edges.empty()) {
    auto it = edges.begin();
    const TVertex start = it->first;
    std::vector<TVertex> loop = {start};
    TVertex from = start, to = it->second;
    edges.erase(it);
    while (to != start) {
      const int dx = to.first - from.first, dy = to.second - from.second;
      auto range = edges.equal_range(to);
      auto pick = range.first;
      for (auto e = range.first; e != range.second; ++e) {
        const int ex = e->second.first - to.first, ey = e->second.second - to.second;
        if (dx * ey - dy * ex > 0) pick = e;  // the left turn
      }
      if (pick == edges.end() || pick->first != to) break;  // cannot happen on a pixel outline
      loop.push_back(to);
      from = to;
      to = pick->second;
      edges.erase(pick);
    }
    // Keep only the turning points.
    std::vector<TVertex> turns;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
      const TVertex& a = loop[(i + n - 1) % n];
      const TVertex& p = loop[i];
      const TVertex& q = loop[(i + 1) % n];
      if ((p.first - a.first) * (q.second - p.second) - (p.second - a.second) * (q.first - p.first) != 0)
        turns.push_back(p);
    }
    if (turns.empty()) continue;
    for (size_t i = 0; i <= turns.size(); ++i) {
      const TVertex& v = turns[i % turns.size()];
      out.push_back(TVectorRecord{i == 0 ? uint8_t(kRecContourStart) : uint8_t(kRecLinePoint), float(v.first * size),
                                  float(v.second * size), 0.0f});
    }
  }
  return out;
}

// Signed area (counter-clockwise positive) and length of the contours of a
// record list (starts 11, points 10).
inline void MeasureContours(const std::vector<TVectorRecord>& records, double& area, double& length) {
  area = 0;
  length = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].type != kRecLinePoint) continue;
    const TVectorRecord& a = records[i - 1];
    const TVectorRecord& b = records[i];
    area += (double(a.x) * b.y - double(b.x) * a.y) / 2;
    length += std::hypot(double(b.x) - a.x, double(b.y) - a.y);
  }
}

// potrace's trace of the bitmap (default parameters): the bitmap's row 0 is
// potrace's row 0 (its bottom row where bottomUp, y up from the bitmap's
// bottom edge). nullptr when potrace failed; the caller frees the state with
// potrace_state_free.
inline potrace_state_t* PotraceTrace(const TBitmap& bitmap, bool bottomUp = false) {
  const int bits = int(sizeof(potrace_word) * 8);
  potrace_bitmap_t pb;
  pb.w = bitmap.width;
  pb.h = bitmap.height;
  pb.dy = (bitmap.width + bits - 1) / bits;
  std::vector<potrace_word> map(size_t(pb.dy) * size_t(pb.h), 0);
  for (int r = 0; r < bitmap.height; ++r)
    for (int c = 0; c < bitmap.width; ++c)
      if (bitmap.At(c, bottomUp ? bitmap.height - 1 - r : r))
        map[size_t(r) * size_t(pb.dy) + size_t(c / bits)] |= potrace_word(1) << (bits - 1 - c % bits);
  pb.map = map.data();
  potrace_param_t* param = potrace_param_default();
  if (param == nullptr) return nullptr;
  potrace_state_t* st = potrace_trace(param, &pb);
  potrace_param_free(param);
  if (st != nullptr && st->status != POTRACE_STATUS_OK) {
    potrace_state_free(st);
    st = nullptr;
  }
  return st;
}

// The point at t of the Bezier segment from p0 through the control points
// c[0], c[1] to c[2].
inline potrace_dpoint_t BezierAt(potrace_dpoint_t p0, const potrace_dpoint_t (&c)[3], double t) {
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * c[0].x + 3 * u * t * t * c[1].x + t * t * t * c[2].x,
          u * u * u * p0.y + 3 * u * u * t * c[0].y + 3 * u * t * t * c[1].y + t * t * t * c[2].y};
}

// The area of potrace's outlines of the bitmap (default parameters), in
// pixels: outer paths count positive, holes negative; Bezier segments are
// sampled finely. Negative when potrace failed.
inline double PotraceArea(const TBitmap& bitmap) {
  potrace_state_t* st = PotraceTrace(bitmap);
  if (st == nullptr) return -1;
  double total = 0;
  for (potrace_path_t* p = st->plist; p != nullptr; p = p->next) {
    const potrace_curve_t& c = p->curve;
    double area = 0;
    potrace_dpoint_t cur = c.c[c.n - 1][2];
    auto line = [&](potrace_dpoint_t q) {
      area += (cur.x * q.y - q.x * cur.y) / 2;
      cur = q;
    };
    for (int i = 0; i < c.n; ++i) {
      if (c.tag[i] == POTRACE_CORNER) {
        line(c.c[i][1]);
        line(c.c[i][2]);
      } else {
        const potrace_dpoint_t p0 = cur;
        for (int k = 1; k <= 64; ++k) line(BezierAt(p0, c.c[i], k / 64.0));
      }
    }
    total += p->sign == '+' ? std::fabs(area) : -std::fabs(area);
  }
  potrace_state_free(st);
  return total;
}

}  // namespace torvtest
