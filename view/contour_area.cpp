#include "view/contour_area.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/record_checks.h"
#include "model/record_walk.h"
#include "platform/draw.h"
#include "view/view_transform.h"

int ScanErrorCode = 0;
bool ScanDirectionError = false;

namespace {

constexpr double kClosedDistance = 0.001;
constexpr int32_t kReadChunk = 1000;
constexpr int32_t kCollectBlock = 5000;
constexpr int kScanTries = 6;
constexpr int32_t kWholeRangeRecords = 2500;
constexpr int kFirstBandDivisor = 1000;
constexpr int kLastBandDivisor = 250;
constexpr int kMessageWriteFailed = 8;
constexpr int kMessageDirectionError = 4680;
constexpr int kAreaMarkColour = 12;

bool IsLinePoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

// One edge of a contour: from record index - 1 to record index.
struct TScanEdge {
  float x0, y0, x1, y1;
  float ylo, yhi;
  int32_t index;
  uint8_t dir;  // 1 rising, 255 falling
};

struct TCrossing {
  double x;
  int32_t index;
  uint8_t dir;
};

// Appends the edges that end at the line points of records (first is the
// index of records[0] in the whole run; prev the record before it).
void AddEdges(const TVectorRecord* records, int32_t n, int32_t first, TVectorRecord& prev, bool& havePrev,
              std::vector<TScanEdge>& edges, float& lowest, float& highest) {
  for (int32_t i = 0; i < n; ++i) {
    const TVectorRecord r = records[i];
    const float rx = r.x, ry = r.y;
    if (!std::isfinite(rx) || !std::isfinite(ry)) {
      // A point that is no number breaks the contour: no edge to or from it.
      havePrev = false;
      continue;
    }
    if (IsLinePoint(r.type)) {
      const float x0 = prev.x, y0 = prev.y, x1 = rx, y1 = ry;
      lowest = std::min(lowest, y1);
      highest = std::max(highest, y1);
      if (havePrev) edges.push_back({x0, y0, x1, y1, std::min(y0, y1), std::max(y0, y1), first + i, uint8_t(y1 > y0 ? 1 : 255)});
    }
    prev = r;
    havePrev = true;
  }
}

void SortByTop(std::vector<TScanEdge>& edges) {
  std::sort(edges.begin(), edges.end(), [](const TScanEdge& a, const TScanEdge& b) { return a.yhi > b.yhi; });
}

// The scan line state of one run: the edge table of the current band (sorted
// by top y), the next table entry to enter, and the edges that may still
// meet a scan line.
struct TScanLines {
  std::vector<TScanEdge> table;
  size_t next = 0;
  std::vector<TScanEdge> active;
  std::vector<TCrossing> crossings;
  double step = 0;    // retry step
  double margin = 0;  // how far a scan line can be moved up by its retries

  void StartTable() {
    next = 0;
    active.clear();
  }

  // Crossings of the scan line at y, ordered by x (of equal x the later
  // record first). A line through a vertex or with an odd count moves up by
  // the step, at most six tries; y keeps the last try. False when no try
  // gave usable crossings.
  bool Take(double& y) {
    while (next < table.size() && double(table[next].yhi) >= y) active.push_back(table[next++]);
    for (size_t i = 0; i < active.size();) {
      if (double(active[i].ylo) > y + margin) {
        active[i] = active.back();
        active.pop_back();
      } else {
        ++i;
      }
    }
    for (int attempt = 0; attempt < kScanTries; ++attempt) {
      crossings.clear();
      bool vertex = false;
      for (const TScanEdge& e : active) {
        const double lo = e.ylo, hi = e.yhi;
        if (lo == y || hi == y) {
          vertex = true;
          break;
        }
        if (lo < y && y < hi) {
          const double t = (y - double(e.y0)) / (double(e.y1) - double(e.y0));
          if (t > 0 && t < 1) crossings.push_back({double(e.x0) + t * (double(e.x1) - double(e.x0)), e.index, e.dir});
        }
      }
      if (!vertex && crossings.size() % 2 == 0) {
        std::sort(crossings.begin(), crossings.end(), [](const TCrossing& a, const TCrossing& b) {
          return a.x < b.x || (a.x == b.x && a.index > b.index);
        });
        return true;
      }
      y += step;
    }
    crossings.clear();
    return false;
  }
};

// The fill's tables, kept between fills with their memory: a print fills
// page after page and group after group, and taking fresh memory for every
// one cost more than the fill (ReleaseScanFillBuffers gives it back).
struct TScanScratch {
  std::vector<TScanEdge> edges, band, table, active;
  std::vector<TCrossing> crossings;
  std::vector<TVectorRecord> chunk;
};
TScanScratch Scratch;

// Lends a kept vector to one fill, emptied, and takes it back at the end.
template <typename T>
struct TLent {
  std::vector<T>& home;
  std::vector<T>& into;
  TLent(std::vector<T>& kept, std::vector<T>& user) : home(kept), into(user) {
    into.swap(home);
    into.clear();
  }
  ~TLent() {
    into.clear();
    into.swap(home);
  }
  TLent(const TLent&) = delete;
  TLent& operator=(const TLent&) = delete;
};

void DrawWorldSpan(double x1, double x2, double y) {
  MoveToWorldPoint(float(x1), float(y));
  LineToWorldPoint(float(x2), float(y));
}

void MarkCrossings(const TCrossing& a, const TCrossing& b, double y, int colour) {
  SetDrawColorAndMode(plat::kRopCopy, kAreaMarkColour);
  DrawSquareMark(3, float(a.x), float(y));
  DrawSquareMark(3, float(b.x), float(y));
  SetDrawColorAndMode(plat::kRopCopy, colour);
}

// Draws (and with markErrors judges and sums) the spans of one scan line.
void PairSpans(const std::vector<TCrossing>& c, double y, int colour, bool markErrors, double& lengthSum) {
  for (size_t k = 0; k + 1 < c.size(); k += 2) {
    const TCrossing& a = c[k];
    const TCrossing& b = c[k + 1];
    if (!markErrors) {
      DrawWorldSpan(a.x, b.x, y);
      continue;
    }
    if (k > 0 && c[k - 1].dir == a.dir) {
      MarkCrossings(c[k - 1], a, y, colour);
      ScanDirectionError = true;
    }
    if (a.dir != b.dir) {
      DrawWorldSpan(a.x, b.x, y);
      lengthSum += b.x - a.x;
    } else {
      MarkCrossings(a, b, y, colour);
      ScanDirectionError = true;
    }
  }
}

// --- collecting ---------------------------------------------------------------------------------

struct TCollector {
  TRamFile* ram;
  int closedColour, openColour;
  std::vector<TVectorRecord> contour;
  TVectorRecord pendingStart{};
  bool havePendingStart = false;
  bool failed = false;

  void Draw(int colour) {
    SetDrawColorAndMode(plat::kRopCopy, colour);
    MoveToWorldPoint(contour[0].x, contour[0].y);
    for (size_t i = 1; i < contour.size(); ++i) LineToWorldPoint(contour[i].x, contour[i].y);
  }

  void Finish() {
    if (contour.size() >= 2) {
      contour[0].type = kRecContourStart;  // points without a start begin their own contour
      const TVectorRecord& a = contour.front();
      const TVectorRecord& b = contour.back();
      const float ax = a.x, ay = a.y, bx = b.x, by = b.y;
      const double dx = double(bx) - ax, dy = double(by) - ay;
      // 0.001 mm, allowing for the rounding of the 4-byte coordinates.
      const float size = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), 1.0f});
      const double ulp = double(std::nextafter(size, 2 * size) - size);
      const bool closed = std::sqrt(dx * dx + dy * dy) <= kClosedDistance + 2 * ulp;
      if (closed) {
        if (b.x != a.x || b.y != a.y) contour.push_back(TVectorRecord{kRecLinePoint, a.x, a.y, b.z});
        int32_t written = 0;
        const int32_t n = int32_t(contour.size());
        WriteRamFile(*ram, contour.data(), n, written);
        if (written != n) failed = true;
        Draw(closedColour);
      } else {
        Draw(openColour);
      }
    }
    contour.clear();
  }

  // A closed contour may run along arcs and curves: the walk hands on the
  // points along them as line points, every other record as it stands.
  TRecordWalk walk;
  void Walk(const TVectorRecord& r) { WalkRecord(walk, r); }
  void EndWalk() { FinishRecordWalk(walk); }
  static void TakeCurvePoint(void* context, const TVectorRecord& p) {
    static_cast<TCollector*>(context)->Take(TVectorRecord{p.type == kRec3DPoint ? kRec3DPoint : kRecLinePoint,
                                                          p.x, p.y, p.z});
  }
  static void TakeRecord(void* context, const TVectorRecord& r) { static_cast<TCollector*>(context)->Take(r); }

  void Take(const TVectorRecord& r) {
    if (r.type == kRecContourStart) {
      if (!contour.empty()) Finish();
      pendingStart = r;
      havePendingStart = true;
    } else if (IsLinePoint(r.type)) {
      if (havePendingStart) {
        contour.push_back(pendingStart);
        havePendingStart = false;
      }
      contour.push_back(r);
    }
  }
};

// Reads the RAM file's records from the start in chunks.
template <typename F>
void ForEachRamChunk(TRamFile& ram, F f) {
  std::vector<TVectorRecord> chunk;
  const TLent<TVectorRecord> lent(Scratch.chunk, chunk);
  chunk.resize(kReadChunk);
  SeekRamFile(ram, 0);
  int32_t first = 0;
  for (;;) {
    int32_t read = 0;
    ReadRamFile(ram, chunk.data(), kReadChunk, read);
    if (read <= 0) break;
    f(chunk.data(), read, first);
    first += read;
    if (read < kReadChunk) break;
  }
}

}  // namespace

void CollectClosedContours(uint8_t& errorFlag, const std::string& fileName, TRamFile& ramFile, int closedColour,
                           int openColour) {
  errorFlag = 0;
  int slot = 0;
  OpenDataFileSlot(fileName, 1, slot, 0);
  if (slot == 0) {
    errorFlag = 1;
    ShowMessageNumber(kMessageWriteFailed);
    return;
  }
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  TCollector c{&ramFile, closedColour, openColour, {}, {}, false, false, {}};
  c.walk.sink = TRecordWalkSink{&c, TCollector::TakeCurvePoint, TCollector::TakeRecord};
  std::vector<TVectorRecord> records(kCollectBlock);
  for (;;) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kCollectBlock, read);
    if (read <= 0) break;
    std::memcpy(records.data(), buffer.bytes.data(), size_t(read) * sizeof(TVectorRecord));
    for (int32_t i = 0; i < read && !c.failed; ++i) c.Walk(records[size_t(i)]);
    if (c.failed) break;
    if (ModelUiDoor.checkEscape()) {
      errorFlag = 1;
      break;
    }
    if (read < kCollectBlock) break;
  }
  if (!errorFlag && !c.failed) {
    c.EndWalk();
    if (!c.failed) c.Finish();
  }
  if (c.failed || ramFile.status < 0) errorFlag = 1;
  CloseDataFileSlot(slot);
  AllocRecordBuffer(1, buffer, 0);
  if (errorFlag) ShowMessageNumber(kMessageWriteFailed);
}

void ScanFillRamContours(uint8_t& errorFlag, TRamFile& ramFile, int colour, double& lengthSum, bool markErrors,
                         double spacing) {
  lengthSum = 0;
  errorFlag = 0;
  ScanErrorCode = 0;
  ScanDirectionError = false;
  const int32_t n = ramFile.recordCount;
  if (n <= 0 || !(spacing > 0)) return;

  std::vector<TScanEdge> edges;
  const TLent<TScanEdge> lentEdges(Scratch.edges, edges);
  edges.reserve(size_t(n));
  float lowest = 10000, highest = -10000;
  TVectorRecord prev{};
  bool havePrev = false;
  ForEachRamChunk(ramFile, [&](const TVectorRecord* recs, int32_t count, int32_t first) {
    AddEdges(recs, count, first, prev, havePrev, edges, lowest, highest);
  });
  if (edges.empty()) return;
  SortByTop(edges);

  // The area counts the whole y range; a display fill only the visible part.
  double rangeBottom = lowest, rangeTop = highest;
  if (!markErrors) {
    rangeBottom = std::max(double(WorldYMin), rangeBottom);
    rangeTop = std::min(double(WorldYMax), rangeTop);
  }
  SetDrawColorAndMode(plat::kRopCopy, colour);
  if (!(rangeTop > rangeBottom)) return;

  TScanLines lines;
  const TLent<TScanEdge> lentTable(Scratch.table, lines.table), lentActive(Scratch.active, lines.active);
  const TLent<TCrossing> lentCrossings(Scratch.crossings, lines.crossings);
  lines.step = spacing / 20;
  lines.margin = lines.step * (kScanTries + 1);
  const bool banded = n >= kWholeRangeRecords;
  int divisor = kFirstBandDivisor;
  auto bandHeight = [&] { return (double(highest) - double(lowest)) / (double(n) / divisor); };
  double height = bandHeight();
  double bandTop = rangeTop;
  double y = rangeTop;
  size_t taken = 0;  // edges of the sorted list already in a band table
  std::vector<TScanEdge> band;
  const TLent<TScanEdge> lentBand(Scratch.band, band);
  while (ScanErrorCode == 0) {
    double bandBottom = banded ? bandTop - height : rangeBottom;
    // The band's table: the edges of the last band that still reach it, then
    // those of the sorted list whose top lies above its bottom.
    band.clear();
    const double reach = std::max(bandTop, y) + lines.margin;
    for (const TScanEdge& e : lines.table)
      if (double(e.ylo) <= reach && double(e.yhi) >= bandBottom) band.push_back(e);
    size_t end = taken;
    while (end < edges.size() && double(edges[end].yhi) >= bandBottom) {
      if (double(edges[end].ylo) <= reach) band.push_back(edges[end]);
      ++end;
    }
    if (banded && int32_t(band.size()) > kScanBandLimit) {
      if (divisor < kLastBandDivisor) {
        ScanErrorCode = kScanBandOverflow;
        break;
      }
      divisor /= 2;
      height = bandHeight();
      continue;
    }
    taken = end;
    lines.table.swap(band);
    lines.StartTable();
    if (bandBottom < rangeBottom) bandBottom = rangeBottom;
    while (y > bandBottom) {
      if (lines.Take(y)) PairSpans(lines.crossings, y, colour, markErrors, lengthSum);
      if (ModelUiDoor.checkEscape()) {
        ScanErrorCode = kScanEscaped;
        break;
      }
      if (!(y - spacing < y)) break;  // coordinates too large for the spacing to move on
      y -= spacing;
    }
    if (!(y - spacing < y)) break;
    if (bandBottom <= rangeBottom) break;
    bandTop = bandBottom;
  }
  if (ScanDirectionError) ShowErrorText(GetMessageText(kMessageDirectionError, 39));
  errorFlag = ScanErrorCode != 0 ? 1 : 0;
}

void ReleaseScanFillBuffers() { Scratch = TScanScratch(); }

void FillCurrentLayerContours() {
  if (CurrentLayer > kMaxLayerNumber || LayerRecordCounts[CurrentLayer] <= 0) return;
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  if (!(block0[101] & 16)) return;
  const std::string file = GetCurrentLayerFileName();
  if (ScanFileFor3DAndToolRecords(file) != 0) return;
  FillFileContourAreas(file, GetCurrentLayerColour());
}

void FillFileContourAreas(const std::string& fileName, int colour) {
  if (!(ViewScaleY > 0)) return;
  TRamFile ram;
  InitRamFile(ram);
  uint8_t failed = 0;
  CollectClosedContours(failed, fileName, ram, colour, colour);
  if (ram.recordCount > 0 && !failed) {
    double sum = 0;
    ScanFillRamContours(failed, ram, colour, sum, false, 1.0 / double(ViewScaleY));
  }
  FreeRamFile(ram);
}

void HatchBufferContours(const TVectorRecord* buffer, int32_t count, int colour, double spacing) {
  if (buffer == nullptr || count <= 0 || !(spacing > 0)) return;
  TScanLines lines;
  float lowest = 10000, highest = -10000;
  TVectorRecord prev{};
  bool havePrev = false;
  AddEdges(buffer, count, 0, prev, havePrev, lines.table, lowest, highest);
  SetDrawColorAndMode(plat::kRopCopy, colour);
  if (lines.table.empty()) return;
  SortByTop(lines.table);
  lines.StartTable();
  lines.step = spacing / 20;
  lines.margin = lines.step * (kScanTries + 1);
  for (double y = double(highest) - lines.step; y > double(lowest) && y - spacing < y; y -= spacing) {
    if (lines.Take(y)) {
      for (size_t k = 0; k + 1 < lines.crossings.size(); k += 2)
        DrawWorldSpan(lines.crossings[k].x, lines.crossings[k + 1].x, y);
    }
    if (ModelUiDoor.checkEscape()) break;
  }
}
