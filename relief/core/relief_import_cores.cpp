// The relief import cores. Sections: vector files into reliefs; point
// lists; the float relief header and grey BMPs; triangle files.
#include "relief/core/relief_import_cores.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "ui/common_dialogs.h"

namespace {

// --- vector files into reliefs -------------------------------------------------------------
struct TLineCell {
  // The defaults matter: ConvertVectorFileToRelief starts its previous cell as column 0, row 0,
  // height 0.
  int column = 0, row = 0;
  float height = 0;
};

// Draws lines into the grid one cell at a time. RaiseCellToHeight and LowerCellToHeight are given
// a column but no row: they work on the row last picked with SelectWorkRowIndex. selectedRow
// remembers that choice so a run along one row picks it once; code that selects another row
// between two lines must bring selectedRow up to date, or cells land in the wrong row.
struct TCoreLineWriter {
  TReliefGrid* grid = nullptr;
  int selectedRow = -1;
  uint8_t mode = 1;
  void Cell(int column, int row, float height) {
    assert(column >= 0 && column < grid->header.cellsPerRow && row >= 0 && row < grid->header.rows);
    if (row != selectedRow) {
      SelectWorkRowIndex(*grid, row);
      selectedRow = row;
    }
    // Mode 1 keeps the higher surface where lines cross; any other mode cuts down to the lower
    // one.
    if (mode == 1) RaiseCellToHeight(height, column, grid->header.zUnit);
    else LowerCellToHeight(height, column, grid->header.zUnit);
  }
  // From the previous point to the end, the end cell last.
  void Line(const TLineCell& from, const TLineCell& to) {
    const int dc = to.column - from.column, dr = to.row - from.row;
    // k is the longer of the two spans, so each step moves one cell along that axis and the line
    // has no holes. From (0,0) at height 0 to (4,2) at height 8, k is 4 and the second step has t
    // = 0.5: column 2, row 1, height 4.
    const int k = std::max(std::abs(dc), std::abs(dr));
    // Starts at 1, so the from cell is not written. When both ends fall in one cell k is 0, the
    // loop does not run and the end cell alone is set; a move followed by a point at the same
    // place relies on this.
    for (int i = 1; i < k; ++i) {
      const double t = double(i) / k;
      Cell(from.column + int(std::nearbyint(t * dc)), from.row + int(std::nearbyint(t * dr)),
           float(from.height + t * (double(to.height) - from.height)));
    }
    // Written outside the loop so the end gets its exact height, free of interpolation rounding.
    Cell(to.column, to.row, to.height);
  }
};

// --- point lists ----------------------------------------------------------------------------
bool IsPointNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E'; }

// The next number from at: false at the line's end or for a run that is no
// number.
bool NextPointNumber(const std::string& s, size_t& at, double& v) {
  while (at < s.size() && !IsPointNumberChar(s[at])) ++at;
  if (at >= s.size()) return false;
  size_t end = at;
  while (end < s.size() && IsPointNumberChar(s[end])) ++end;
  const char* first = s.data() + at;
  const char* last = s.data() + end;
  // Moved past the run before it is checked, so a refused run is not read again by the next call.
  at = end;
  // from_chars takes a leading minus but no leading plus, so one plus is dropped; a second one, as
  // in "++5", is refused below.
  if (first < last && *first == '+') ++first;
  if (first == last || *first == '+') return false;
  const auto [stop, ec] = std::from_chars(first, last, v);
  // The whole run must be one number: "5-3" or "1.2.3" stops early and is refused rather than read
  // as 5 or 1.2.
  return ec == std::errc() && stop == last && std::isfinite(v);
}

// The vector file a point list writes: blocks of 5000 records.
struct TPointListOut {
  plat::TPasFile file{};
  std::vector<TVectorRecord> block;
  int32_t written = 0;
  // False means a short write. It can show up late, since records wait in block until the one that
  // fills it triggers the flush; the caller must still call Flush at the end for the remainder.
  bool Put(uint8_t type, float x, float y, float z) {
    block.push_back(TVectorRecord{type, x, y, z});
    return block.size() < size_t(kCoreVectorBlock) || Flush();
  }
  bool Flush() {
    if (block.empty()) return true;
    uint32_t moved = 0;
    BlockWriteQuiet(file, block.data(), uint32_t(block.size()), moved);
    // Counts what reached the file, even on a short write, so written can be less than the number
    // of records put.
    written += int32_t(moved);
    const bool whole = moved == block.size();
    // Dropped after a short write too, so a later Flush does not write the same records twice.
    block.clear();
    return whole;
  }
};

// Text lines through a 64 kB block buffer, as ReadTextLineQuiet reads them:
// LF ends a line, CR is dropped, a line stops after 255 characters and the
// next one goes on from there.
struct TPointTextReader {
  plat::TPasFile* file = nullptr;
  std::vector<char> block = std::vector<char>(65536);
  uint32_t filled = 0, at = 0;
  // Set by the first empty read and never cleared, so Fill does not touch the file again after the
  // end.
  bool ended = false;
  bool Fill() {
    if (ended) return false;
    BlockReadQuiet(*file, block.data(), uint32_t(block.size()), filled);
    at = 0;
    if (filled == 0) ended = true;
    return filled > 0;
  }
  // Not a pure test: when the buffer is used up it loads the next block.
  bool AtEnd() { return at >= filled && !Fill(); }
  // Runs between CRs are copied whole; the line's limit counts what is kept.
  void ReadLine(std::string& line) {
    line.clear();
    const size_t limit = size_t(kPointLineMax);
    for (;;) {
      // The text may end without an LF; what was gathered so far is then the last line. The loop
      // also comes back here when a line runs over the end of a block, and goes on appending to
      // it.
      if (at >= filled && !Fill()) return;
      const char* p = block.data() + at;
      const char* e = block.data() + filled;
      const char* lf = static_cast<const char*>(std::memchr(p, 10, size_t(e - p)));
      const char* stop = lf != nullptr ? lf : e;
      while (p < stop && line.size() < limit) {
        const char* cr = static_cast<const char*>(std::memchr(p, 13, size_t(stop - p)));
        const char* runEnd = cr != nullptr ? cr : stop;
        // Cuts the run at the line's limit. CRs are never appended, so they do not use up any of
        // it.
        const size_t n = std::min(size_t(runEnd - p), limit - line.size());
        line.append(p, n);
        p += n;
        if (p == cr) ++p;
      }
      at = uint32_t(p - block.data());
      // Tested before the LF is consumed: a line of exactly the limit leaves its LF behind, and
      // the next call returns an empty line. Visitors must therefore put up with empty lines in
      // the middle of a text.
      if (line.size() >= limit) return;
      if (p == lf) {
        ++at;
        return;
      }
    }
  }
};

// The common frame of the text readers: the vector file made anew, the
// text read line by line with the progress bar following the bytes and
// Esc polled after each line. visit(out, line) handles one line and sets
// QuietFileError on a fault; false from it is a short write.
template <typename TVisit>
void ReadTextIntoVectorFile(const std::string& textFile, const std::string& vectorFile, int32_t& count,
                            TVisit visit) {
  QuietFileError = 0;
  count = 0;
  // Checked before the vector file is created, so a text that is too small, or that cannot be
  // opened just below, leaves an existing vector file as it was.
  if (GetFileByteSizeQuiet(textFile) < 2) {
    QuietFileError = kCoreErrorTooSmall;
    return;
  }
  plat::TPasFile in{};
  plat::Assign(in, textFile);
  int64_t textBytes = 0;
  if (!OpenExistingToReadQuiet(in, 1, textBytes)) {
    QuietFileError = kCoreErrorTextOpen;
    return;
  }
  TPointTextReader reader;
  reader.file = &in;
  auto out = std::make_unique<TPointListOut>();
  out->block.reserve(kCoreVectorBlock);
  plat::Assign(out->file, vectorFile);
  RewriteFileQuiet(out->file, sizeof(TVectorRecord));
  if (QuietFileError != 0) {
    CloseFileQuiet(in);
    return;
  }
  BeginProgressDisplay(int32_t(std::min<int64_t>(GetFileByteSizeQuiet(textFile), INT32_MAX)));
  int64_t progress = 0;
  std::string line;
  // The progress bar and the Esc check every 256 lines: per line they
  // cost more than the reading.
  for (uint32_t lines = 1; QuietFileError == 0 && !reader.AtEnd(); ++lines) {
    reader.ReadLine(line);
    if (QuietFileError != 0) break;
    // The 2 stands for CR and LF. With bare LF ends the sum runs ahead of the true position, which
    // affects the bar and nothing else.
    progress += int64_t(line.size()) + 2;
    // A fault the visitor has set itself is kept; the short write code is used when there is none.
    if (!visit(*out, line) && QuietFileError == 0) QuietFileError = 1011;
    if (lines % 256 != 0) continue;
    UpdateProgressDisplay(int32_t(std::min<int64_t>(progress, INT32_MAX)));
    // Esc is not polled after an earlier fault, so it cannot replace that fault's code. Texts
    // shorter than 256 lines run through without a poll.
    if (QuietFileError == 0 && PollEscapeAbort()) QuietFileError = kCoreErrorEscape;
  }
  // Flush stands first in the condition so the waiting records are written even after a fault.
  if (!out->Flush() && QuietFileError == 0) QuietFileError = 1011;
  // Kept over the two closes so the caller sees the fault that ended the reading.
  const int16_t kept = QuietFileError;
  CloseFileQuiet(out->file);
  CloseFileQuiet(in);
  QuietFileError = kept;
  // After a positive error the count is 0, though the vector file may already hold flushed
  // records; callers must go by the count and QuietFileError, not by the file being there.
  count = QuietFileError > 0 ? 0 : out->written;
}

// The common reading of both point list readers; write(point, first) puts
// the point's records (first: a new contour starts).
template <typename TWrite>
void ReadPointListText(const std::string& textFile, const std::string& vectorFile, const float (&factor)[3],
                       int32_t& count, TWrite write) {
  // True at the start, so the first point opens a contour without a marker.
  bool newContour = true;
  ReadTextIntoVectorFile(textFile, vectorFile, count, [&](TPointListOut& out, const std::string& line) {
    if (line.find_first_not_of(' ') == std::string::npos) return true;
    float xyz[3];
    if (ParsePointLine(line, factor, xyz, newContour)) {
      const bool ok = write(out, xyz, newContour);
      // Cleared after write has used it; the next marker line sets it again through
      // ParsePointLine.
      newContour = false;
      return ok;
    }
    // While a contour is waiting for its first point, lines without a point are passed over:
    // headings, or a marker standing alone on its line. Once a point has followed, such a line
    // ends the reading as unreadable.
    if (!newContour) QuietFileError = kCoreErrorUnreadable;
    return true;
  });
}

// Tested per axis, so the tolerance is a square around the last point and not a circle.
bool SamePoint(float x, float y, float lx, float ly) {
  return std::fabs(x - lx) < kPointListSamePoint && std::fabs(y - ly) < kPointListSamePoint;
}

// The points of a point list as contours: a line that starts a contour puts
// a move at height 0 and the point; a point on the last one is passed over;
// of every other point step(x, y, lx, ly) says whether it starts a contour
// (1), continues the last (0) or is passed over (-1). Gives the contours.
template <typename TStep>
int32_t ReadPointContours(const std::string& textFile, const std::string& vectorFile, const float (&factor)[3],
                          int32_t& count, TStep step) {
  float lx = 0, ly = 0;
  int32_t contours = 0;
  ReadPointListText(textFile, vectorFile, factor, count, [&](TPointListOut& out, const float (&p)[3], bool first) {
    const float x = p[0], y = p[1], z = p[2];
    bool ok = true;
    // A point after a marker is written even if it lies on the last one, because neither SamePoint
    // nor step is asked.
    if (first) {
      ok = out.Put(kVectorMove, x, y, 0) && out.Put(kVectorPoint, x, y, z);
      ++contours;
    } else {
      const int kind = SamePoint(x, y, lx, ly) ? -1 : step(x, y, lx, ly);
      // Returns before lx and ly change. Distances count from the last point written, so many tiny
      // steps add up and are not all lost.
      if (kind < 0) return true;
      if (kind > 0) {
        // Here the move carries the point's own height, while a contour opened by a marker has its
        // move at 0. ConvertVectorFileToRelief treats both alike, as it takes the start height
        // from the line that follows.
        ok = out.Put(kVectorMove, x, y, z);
        ++contours;
      }
      ok = ok && out.Put(kVectorPoint, x, y, z);
    }
    lx = x;
    ly = y;
    return ok;
  });
  return contours;
}

// --- grey BMPs ------------------------------------------------------------------------------
int32_t CoreLe32(const uint8_t* p) {
  // Put together from single bytes, so neither alignment nor the machine's byte order matters: 36
  // 04 00 00 gives 1078. The shifts are done unsigned because the top byte may reach the sign bit.
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
uint16_t CoreLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// --- triangles ------------------------------------------------------------------------------
constexpr int kTriangleScanTries = 11;

// The two crossings of the scan line with the closed outline (0 <= t < 1
// along each edge); false for a line through a corner or an odd count.
bool CrossTriangle(const float (&x)[4], const float (&y)[4], const float (&z)[4], double at, double (&cx)[2],
                   double (&cz)[2]) {
  int n = 0;
  for (int j = 0; j < 3; ++j) {
    // At a corner two edges meet and the crossing count would be ambiguous. The caller tries again
    // with a slightly lower line.
    if (at == y[j]) return false;  // through a corner
    // A level edge has no single crossing, and the division below would be by zero.
    if (y[j] == y[j + 1]) continue;
    // The share of the edge passed when the line is met. For an edge from x 0, y 0, z 0 to x 4, y
    // 10, z 20 and a line at 2.5, t is 0.25, so cx is 1 and cz is 5.
    const double t = (at - y[j]) / (double(y[j + 1]) - y[j]);
    if (!(t >= 0 && t < 1)) continue;
    if (n == 2) return false;
    cx[n] = x[j] + t * (double(x[j + 1]) - x[j]);
    cz[n] = z[j] + t * (double(z[j + 1]) - z[j]);
    ++n;
  }
  return n == 2;
}

}  // namespace

// --- vector files into reliefs -------------------------------------------------------------
void ConvertVectorFileToRelief(const std::string& vectorFile, const TVectorRecord& boxMin,
                               const TVectorRecord& boxMax, const std::string& reliefFile,
                               const std::string& comment, float fill, int rowGapLimit, int columnGapLimit,
                               uint8_t mode) {
  QuietFileError = 0;
  TReliefGrid g;
  // The relief file must already exist: its header gives the grid size and units, and the cells
  // are built anew in memory.
  ReadReliefFileHeader(reliefFile, g.header);
  if (QuietFileError != 0) return;
  const TReliefHeader& h = g.header;
  // The box edges fall on the first and last cell, hence one less than the count: a box 100 wide
  // over 101 cells gives dx = 1. With a single cell the division yields no finite positive size,
  // which the check below turns away.
  const double dx = (double(boxMax.x) - boxMin.x) / (int(h.cellsPerRow) - 1);
  const double dy = (double(boxMax.y) - boxMin.y) / (int(h.rows) - 1);
  // A box or grid without extent has no cell size; a float grid has no
  // 16-bit rows for the cell writers.
  if (h.cellsPerRow < 2 || h.rows < 2 || !(dx > 0) || !(dy > 0) || !std::isfinite(dx) || !std::isfinite(dy) ||
      IsFloatRelief(h) != FloatReliefMode) {
    QuietFileError = kCoreErrorUnreadable;
    return;
  }
  if (!AllocateReliefRows(g)) return;
  FillReliefCells(g, fill);
  SetReliefComment(g.header, comment);
  // The header goes to disk before the vectors are read, the cells not until SaveReliefFile at the
  // end. A fault or Esc in between leaves the new comment in the relief file.
  WriteReliefFileHeader(reliefFile, g.header);
  if (QuietFileError != 0) {
    FreeReliefRows(g);
    return;
  }
  plat::TPasFile f{};
  plat::Assign(f, vectorFile);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, sizeof(TVectorRecord), bytes)) {
    if (QuietFileError == 0) QuietFileError = 1001;
    FreeReliefRows(g);
    return;
  }
  // A vector record takes 13 bytes, so the bar runs in records, the same unit as done.
  BeginProgressDisplay(int32_t(std::min<int64_t>(bytes / 13, INT32_MAX)));
  std::vector<TVectorRecord> block(kCoreVectorBlock);
  TCoreLineWriter writer{&g, -1, mode};
  TLineCell previous;
  bool penUp = false;
  float depth = 0;
  int64_t done = 0;
  SelectWorkRowIndex(g, 0);
  // Tells the writer about the row just selected; the two must agree.
  writer.selectedRow = 0;
  const double topZ = boxMax.z;
  const float heightLimit = FloatReliefMode ? 1e30f : 32767.0f;
  for (;;) {
    uint32_t count = 0;
    BlockReadQuiet(f, block.data(), kCoreVectorBlock, count);
    if (QuietFileError != 0 || count == 0) break;
    for (uint32_t k = 0; k < count && QuietFileError == 0; ++k) {
      const TVectorRecord& r = block[k];
      double height = 0;
      // Record z values count downwards from the top of the box, so height is topZ minus depth.
      // With topZ 5, a depth record of 2 puts the following draws at 3, while a point with z 1.5
      // lies at 3.5 whatever that depth is.
      switch (r.type) {
        case kVectorDraw: height = topZ - depth; break;
        case kVectorMove:
        // A move with a negative z gets height 0. The value has little weight, since the next
        // drawn line sets its start height itself.
        case kVectorMoveAlt: height = r.z >= 0 ? topZ - r.z : 0; break;
        case kVectorPoint: height = topZ - r.z; break;
        // The depth sits in the record's y and holds for all later draws until the next depth
        // record, across moves and blocks.
        case kVectorDepth: depth = r.y; break;
        default: break;
      }
      if (r.type == kVectorDraw || r.type == kVectorMove || r.type == kVectorMoveAlt || r.type == kVectorPoint) {
        TLineCell to;
        // Positions outside the box are held to the border cells, which also keeps the writer's
        // assert true.
        to.column = std::clamp(RoundCellIndex((double(r.x) - boxMin.x) / dx), 0, int(h.cellsPerRow) - 1);
        to.row = std::clamp(RoundCellIndex((double(r.y) - boxMin.y) / dy), 0, int(h.rows) - 1);
        // A height that is not finite becomes 0, as clamp would let a NaN through.
        to.height = std::isfinite(height) ? float(std::clamp<double>(height, -heightLimit, heightLimit)) : 0.0f;
        // A move lifts the pen: nothing is drawn to it, and the next line
        // starts there at its own height (a line start at depth 0 would
        // otherwise stand as a spike above every point of the file).
        if (r.type == kVectorMove || r.type == kVectorMoveAlt) {
          penUp = true;
        } else {
          // The first line after a move runs level at its end height instead of sloping from the
          // move's own.
          if (penUp) previous.height = to.height;
          penUp = false;
          writer.Line(previous, to);
        }
        previous = to;
      }
      if (++done % 16 == 0) {
        UpdateProgressDisplay(int32_t(std::min<int64_t>(done, INT32_MAX)));
        if (PollEscapeAbort()) QuietFileError = kCoreErrorEscape;
      }
    }
    // A short block is the end of the file. If the record count is an exact multiple of the block,
    // one more read returns 0 and ends the loop above.
    if (count < uint32_t(kCoreVectorBlock)) break;
  }
  const int16_t kept = QuietFileError;
  CloseFileQuiet(f);
  QuietFileError = kept;
  // Nothing of the cells is saved after a fault or Esc.
  if (QuietFileError != 0) {
    FreeReliefRows(g);
    return;
  }
  // One limit above 2 is enough to run both passes with the limits given; otherwise a single row
  // pass with limit 2 closes the smallest gaps.
  if (rowGapLimit > 2 || columnGapLimit > 2) {
    FillReliefRowGaps(g, rowGapLimit);
    FillReliefColumnGaps(g, columnGapLimit);
  } else {
    FillReliefRowGaps(g, 2);
  }
  // Must come after the gap passes: once the empty cells have the floor height, there are no gaps
  // left to bridge between drawn lines.
  FillEmptyReliefCells(g, boxMin.z - g.header.originZ);
  // The range is taken after all filling, so the saved header covers the filled cells as well.
  RecomputeReliefRange(g);
  SaveReliefFile(g, reliefFile, true);
  FreeReliefRows(g);
}

// --- point lists ----------------------------------------------------------------------------
bool ParsePointLine(const std::string& line, const float (&factor)[3], float (&xyz)[3], bool& newContour) {
  size_t at = line.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  if (line[at] == 'M') {
    newContour = true;
    // Skips the M and the two characters after it, so digits there are not taken for X: "M01 5 6
    // 7" gives 5, 6, 7. Past the line's end, NextPointNumber simply finds nothing.
    at += 3;
  } else if (line[at] == 'N') {
    if (line.compare(at, 6, "NEWROW") == 0) {
      newContour = true;
      // The whole word must be skipped: its E counts as a number character and would be refused as
      // a broken number.
      at += 6;
    } else {
      at += 1;
    }
  }
  for (int i = 0; i < 3; ++i) {
    double v = 0;
    // On false, xyz may be partly filled, but newContour keeps what the marker set. Letters
    // between numbers merely separate them, so "X1.5Y2Z-3" reads as 1.5, 2, -3.
    if (!NextPointNumber(line, at, v)) return false;
    xyz[i] = float(v * factor[i]);
  }
  return true;
}

void ImportPointListText(const std::string& textFile, const std::string& vectorFile, int rule, float factorX,
                         float factorY, float factorZ, int32_t& count) {
  const float factor[3] = {factorX, factorY, factorZ};
  // Rules 2 to 5 split the list where one coordinate turns back or advances against the last point
  // written. With rule 2 the x values 0, 1, 2, 0 start a second contour at the last 0; with rule 1
  // only markers start new ones.
  ReadPointContours(textFile, vectorFile, factor, count, [&](float x, float y, float lx, float ly) {
    switch (rule) {
      case 1: return 0;
      case 2: return int(x < lx);
      case 3: return int(x > lx);
      case 4: return int(y < ly);
      case 5: return int(y > ly);
      // Points that open a contour do not come through here, so they are written under any rule.
      default: return -1;  // writes nothing
    }
  });
}

void ImportPointListTextUniform(const std::string& textFile, const std::string& vectorFile, float factor, int rule,
                                int32_t& count) {
  ImportPointListText(textFile, vectorFile, rule, factor, factor, factor, count);
}

void ImportRowPointListText(const std::string& textFile, const std::string& vectorFile, int rule, float factor,
                            int32_t& count, int32_t& contours) {
  const float factors[3] = {factor, factor, factor};
  contours = ReadPointContours(textFile, vectorFile, factors, count, [&](float x, float y, float lx, float ly) {
    if (rule != 1 && rule != 2) return -1;
    // Rule 1 takes points of equal y as one row, rule 2 points of equal x; a change beyond the
    // tolerance starts a new contour.
    const bool sameRow = rule == 1 ? std::fabs(y - ly) < kPointListSamePoint : std::fabs(x - lx) < kPointListSamePoint;
    return sameRow ? 0 : 1;
  });
  if (QuietFileError > 0) contours = 0;
}

// --- measured point files -------------------------------------------------------------------
namespace {

// A MES integer: skip to the first digit or sign, take the run of digits
// and signs, consume the character after it. False when the line has no
// run left or the run is no number (a lone sign, "5-3", beyond 64 bits).
bool NextMesInteger(const std::string& s, size_t& at, int64_t& v) {
  auto part = [](char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; };
  while (at < s.size() && !part(s[at])) ++at;
  if (at >= s.size()) return false;
  size_t end = at;
  while (end < s.size() && part(s[end])) ++end;
  const char* first = s.data() + at;
  const char* last = s.data() + end;
  // Steps over the character after the run as well, so the next search starts behind the
  // separator.
  at = end < s.size() ? end + 1 : end;
  if (*first == '+') ++first;
  const auto [stop, ec] = std::from_chars(first, last, v);
  // A lone sign fails in from_chars, and "5-3" stops at the second sign, short of last.
  return ec == std::errc() && stop == last;
}

// Blank-separated plain numbers of an IBL or MF line; false unless n were
// read.
bool ReadPlainNumbers(const std::string& s, size_t at, double* v, int n) {
  for (int i = 0; i < n; ++i) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
    size_t end = at;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    const char* first = s.data() + at;
    const char* last = s.data() + end;
    if (first < last && *first == '+') ++first;
    const auto [stop, ec] = std::from_chars(first, last, v[i]);
    // from_chars also reads "inf" and "nan", which the finite check refuses. An empty run means
    // the line ended before n numbers; text after the nth is not looked at.
    if (first == last || ec != std::errc() || stop != last || !std::isfinite(v[i])) return false;
    at = end;
  }
  return true;
}

bool FarApart(float x, float y, float lx, float ly, float limit) {
  return std::fabs(x - lx) > limit || std::fabs(y - ly) > limit;
}

// Numbers far beyond any relief would be infinities as floats.
constexpr double kPointFileLimit = 1.0e9;

// A NaN fails these comparisons too.
bool PointFits(double x, double y, double z) {
  return std::fabs(x) < kPointFileLimit && std::fabs(y) < kPointFileLimit && std::fabs(z) < kPointFileLimit;
}

}  // namespace

void ReadWinPcNcMesFile(const std::string& textFile, const std::string& vectorFile, float& stepX, float& stepY,
                        int32_t& count) {
  stepX = stepY = 0;
  bool header = true, started = false;
  double reference = 0, spacingX = 0, spacingY = 0;
  // These live outside the visitor, so a coordinate missing from a line keeps its value from the
  // lines before.
  double x = 0, y = 0, z = 0;
  float lx = 0, ly = 0;
  ReadTextIntoVectorFile(textFile, vectorFile, count, [&](TPointListOut& out, const std::string& line) {
    if (header) {
      header = false;
      int64_t v[9] = {};
      size_t at = 0;
      // The first line must hold nine integers, or the reading ends as unreadable. Those used are
      // the seventh to ninth, in thousandths: 250 means 0.25.
      for (int64_t& n : v)
        if (!NextMesInteger(line, at, n) || std::llabs(n) > int64_t(kPointFileLimit)) {
          QuietFileError = kCoreErrorUnreadable;
          return true;
        }
      spacingX = double(v[6]) * 0.001;
      spacingY = double(v[7]) * 0.001;
      // Z words count down from this: with a reference of 10, Z4000 gives z = 10 - 4 = 6.
      reference = double(v[8]) * 0.001;
      // The spacing may be negative, the step handed to the caller is not.
      stepX = float(std::fabs(spacingX));
      stepY = float(std::fabs(spacingY));
      return true;
    }
    if (line.find_first_not_of(' ') == std::string::npos) return true;
    for (size_t at = 0; at < line.size();) {
      const char c = line[at];
      double* target = c == 'X' ? &x : c == 'Y' ? &y : c == 'Z' ? &z : nullptr;
      ++at;
      // Anything but a word letter is skipped alone.
      if (target == nullptr) continue;
      int64_t n = 0;
      if (!NextMesInteger(line, at, n) || std::llabs(n) > int64_t(kPointFileLimit)) {
        QuietFileError = kCoreErrorUnreadable;
        return true;
      }
      *target = c == 'Z' ? reference - double(n) * 0.001 : double(n) * 0.001;
    }
    const float fx = float(x), fy = float(y), fz = float(z);
    // The first point skips the distance tests, as lx and ly hold no point yet.
    if (!started) {
      started = true;
    } else if (!FarApart(fx, fy, lx, ly, kPointListSamePoint)) {
      return true;
    } else if (std::fabs(fx - lx) <= 1.9 * std::fabs(spacingX) && std::fabs(fy - ly) <= 1.9 * std::fabs(spacingY)) {
      // Still the same contour: the step is at most 1.9 spacings on both axes. With a spacing of
      // 0.5 a step of 0.5 continues the line, while 1.0, one missing point, falls through and
      // starts a new one.
      lx = fx;
      ly = fy;
      return out.Put(kVectorPoint, fx, fy, fz);
    }
    lx = fx;
    ly = fy;
    return out.Put(kVectorMove, fx, fy, 0) && out.Put(kVectorPoint, fx, fy, fz);
  });
}

void ReadKuhlmannIblFile(const std::string& textFile, const std::string& vectorFile, int32_t& count) {
  bool newLine = true;
  float lx = 0, ly = 0;
  ReadTextIntoVectorFile(textFile, vectorFile, count, [&](TPointListOut& out, const std::string& line) {
    if (line.empty()) return true;
    const char c = line[0];
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
      // Any text line separates contours; a line of blanks alone does not. Several in a row still
      // start one contour, since the flag is used up by the next point.
      if (line.find_first_not_of(' ') != std::string::npos) newLine = true;
      return true;
    }
    double v[3];
    if (!ReadPlainNumbers(line, 0, v, 3) || !PointFits(v[0], v[1], v[2])) {
      QuietFileError = kCoreErrorUnreadable;
      return true;
    }
    // The sign of z is turned, so a point at -3 in the text is written as 3, a depth below the top
    // for ConvertVectorFileToRelief.
    const float x = float(v[0]), y = float(v[1]), z = float(-v[2]);
    if (newLine) {
      newLine = false;
      lx = x;
      ly = y;
      return out.Put(kVectorMove, x, y, 0) && out.Put(kVectorPoint, x, y, z);
    }
    // A point within 0.0005 on both axes is dropped, and lx and ly stay at the last one written.
    if (!FarApart(x, y, lx, ly, 0.0005f)) return true;
    lx = x;
    ly = y;
    return out.Put(kVectorPoint, x, y, z);
  });
}

void ReadKuhlmannMfFile(const std::string& textFile, const std::string& vectorFile, int32_t& count) {
  bool any = false;
  float lx = 0, ly = 0;
  ReadTextIntoVectorFile(textFile, vectorFile, count, [&](TPointListOut& out, const std::string& line) {
    // Lines starting with anything but m or d are ignored, so comments and other commands cannot
    // cause a fault.
    if (line.empty() || (line[0] != 'm' && line[0] != 'd')) return true;
    double v[3];
    if (!ReadPlainNumbers(line, 1, v, 3) || !PointFits(v[0], v[1], v[2])) {
      QuietFileError = kCoreErrorUnreadable;
      return true;
    }
    const float x = float(v[0]), y = float(v[1]), z = float(-v[2]);
    // A file may begin with a d line. Without this, a first point near (0, 0) would be taken for a
    // repeat of the starting lx and ly.
    const bool first = !any;
    any = true;
    if (line[0] == 'm') {
      lx = x;
      ly = y;
      return out.Put(kVectorMove, x, y, 0) && out.Put(kVectorPoint, x, y, z);
    }
    if (!first && !FarApart(x, y, lx, ly, 0.0005f)) return true;
    lx = x;
    ly = y;
    return out.Put(kVectorPoint, x, y, z);
  });
}

void ReadGaussKruegerPoints(const std::string& textFile, const std::string& vectorFile, int choice, float factor,
                            int32_t& lines, int32_t& count) {
  lines = 0;
  // Eastings and northings of millions of metres: kept as doubles until
  // their minima are taken off, a float would lose the decimetres.
  std::vector<std::array<double, 3>> points;
  // ReadTextIntoVectorFile insists on an output file. This visitor puts no records into it, so it
  // stays empty and is erased, and the real vector file is not touched until all points have been
  // read.
  const std::string scratch = vectorFile + ".GK";
  ReadTextIntoVectorFile(textFile, scratch, count, [&](TPointListOut&, const std::string& line) {
    size_t at = 0;
    std::array<double, 3> p{};
    for (double& v : p)
      if (!NextPointNumber(line, at, v)) return true;  // not a point line
    if (!PointFits(p[0], p[1], p[2])) {
      QuietFileError = kCoreErrorUnreadable;
      return true;
    }
    points.push_back(p);
    return true;
  });
  EraseFileQuiet(scratch);
  if (QuietFileError != 0) return;
  if (points.empty()) {
    QuietFileError = kCoreErrorTooSmall;
    return;
  }
  // The least value of each axis on its own, so low need not be one of the points.
  std::array<double, 3> low = points[0];
  for (const auto& p : points)
    for (int i = 0; i < 3; ++i) low[i] = std::min(low[i], p[i]);
  // With a factor of 0.001 the scale is 1; with a factor of 1, a point 2.5 above the minimum comes
  // out at 2500.
  const double scale = 1000.0 * double(factor);
  auto out = std::make_unique<TPointListOut>();
  plat::Assign(out->file, vectorFile);
  RewriteFileQuiet(out->file, sizeof(TVectorRecord));
  if (QuietFileError != 0) return;
  const int key = choice == 1 ? 1 : 0;  // choice 1 follows the northing, 2 the easting
  bool ok = true;
  float lx = 0, ly = 0;
  for (size_t i = 0; i < points.size() && ok; ++i) {
    // Subtracted as doubles and then narrowed: near 5.4 million a float moves in steps of 0.5,
    // while the small difference keeps its decimals.
    const float x = float((points[i][0] - low[0]) * scale), y = float((points[i][1] - low[1]) * scale),
                z = float((points[i][2] - low[2]) * scale);
    // An exact comparison with the point read before, not the one last written: equal text gives
    // equal doubles, and any change of the key coordinate starts a new line.
    if (i == 0 || points[i][key] != points[i - 1][key]) {
      ++lines;
      ok = out->Put(kVectorMove, x, y, 0) && out->Put(kVectorPoint, x, y, z);
    } else if (FarApart(x, y, lx, ly, kPointListSamePoint)) {
      ok = out->Put(kVectorPoint, x, y, z);
    } else {
      continue;
    }
    lx = x;
    ly = y;
  }
  // Flush comes first so the rest is written even when an earlier Put failed.
  ok = out->Flush() && ok;
  CloseFileQuiet(out->file);
  if (!ok && QuietFileError == 0) QuietFileError = 1011;
  count = QuietFileError > 0 ? 0 : out->written;
  if (QuietFileError > 0) lines = 0;
}

// --- the float relief header and grey BMPs ---------------------------------------------------
void InitFloatReliefHeader(TReliefHeader& h, uint16_t rows, int32_t cellsPerRow, int16_t lowestCell,
                           int16_t highestCell, float stepX, float stepY, float zUnit, float originX, float originY,
                           float originZ, const std::string& comment) {
  BuildFloatReliefHeader(h, rows, cellsPerRow, stepX, stepY, originX, originY, comment);
  // Set after BuildFloatReliefHeader, so these values stand. Heights are cell times unit: cells 0
  // to 255 with a unit of 0.01 give 0 to 2.55.
  h.lowestCell = lowestCell;
  h.highestCell = highestCell;
  h.zUnit = zUnit;
  h.originZ = originZ;
  h.lowestHeight = zUnit * float(lowestCell);
  h.highestHeight = zUnit * float(highestCell);
}

void ConvertBmpToFloatRelief(const std::string& pictureFile, const std::string& reliefFile) {
  QuietFileError = 0;
  plat::TPasFile in{};
  plat::Assign(in, pictureFile);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(in, 1, bytes)) {
    if (QuietFileError == 0) QuietFileError = 1001;
    return;
  }
  // 14 bytes of file header, 40 of picture header and 256 palette entries of 4 bytes make 1078.
  // The palette is not used: the pixel's index itself serves as the grey value.
  std::vector<uint8_t> head(1078, 0);
  uint32_t got = 0;
  BlockReadQuiet(in, head.data(), 1078, got);
  const int32_t width = CoreLe32(&head[18]), height = CoreLe32(&head[22]), offset = CoreLe32(&head[10]);
  // BMP rows are padded to a multiple of 4 bytes, so a width of 5 takes 8. Kept in 64 bits because
  // width is still unchecked here.
  const int64_t rowBytes = (int64_t(width) + 3) / 4 * 4;
  // Every row read must lie in the file; sides within a float relief.
  const bool fits = got == 1078 && head[0] == 'B' && head[1] == 'M' && CoreLe16(&head[26]) == 1 &&
                    CoreLe16(&head[28]) == 8 && CoreLe32(&head[30]) == 0 && width >= 1 && width <= 8191 &&
                    height >= 1 && height <= kMaxReliefRows && offset >= 54 &&
                    int64_t(offset) + rowBytes * height <= bytes;
  // A negative height, which BMP uses for pictures stored top row first, is refused here too, so
  // the row order below can be taken for granted.
  if (!fits) {
    CloseFileQuiet(in);
    QuietFileError = kCoreErrorUnreadable;
    return;
  }
  // Pixels per metre; 1000 divided by it gives the cell step in millimetres. A picture that states
  // 0 counts as 1, which keeps the division valid and gives a step of 1000.
  const int32_t ppmX = std::max(1, CoreLe32(&head[38])), ppmY = std::max(1, CoreLe32(&head[42]));
  TReliefHeader h;
  InitFloatReliefHeader(h, uint16_t(height), width, 0, 255, float(1000.0 / ppmX), float(1000.0 / ppmY), 0.01f, 0,
                        0, 0, pictureFile);
  plat::TPasFile out{};
  plat::Assign(out, reliefFile);
  RewriteFileQuiet(out, 4);
  if (QuietFileError != 0) {
    CloseFileQuiet(in);
    return;
  }
  uint32_t moved = 0;
  // The file's unit is 4 bytes, so 32 units are 128 bytes of header. It holds the place for now
  // and is written again at the end, when the rows and the range are known.
  BlockWriteQuiet(out, &h, 32, moved);
  std::vector<uint8_t> line(size_t(rowBytes), 0);
  std::vector<float> row(static_cast<size_t>(width));
  int32_t rowsWritten = 0;
  // Started the wrong way round so the first pixel sets both.
  uint8_t smallest = 255, largest = 0;
  for (int32_t k = 0; moved == 32 && QuietFileError == 0 && k < height; ++k) {
    // BMP stores the bottom row first. For a height of 100 the first pass reads stored row 99, so
    // relief row 0 is the top of the picture.
    plat::Seek(in, offset + int64_t(height - 1 - k) * rowBytes);
    if (plat::IoResult() != 0) break;
    BlockReadQuiet(in, line.data(), uint32_t(rowBytes), got);
    if (got != uint32_t(rowBytes)) break;
    for (int32_t i = 0; i < width; ++i) {
      const uint8_t p = line[size_t(i)];
      row[size_t(i)] = float(p) * 0.01f;
      smallest = std::min(smallest, p);
      largest = std::max(largest, p);
    }
    BlockWriteQuiet(out, row.data(), uint32_t(width), got);
    if (got != uint32_t(width)) break;
    ++rowsWritten;
    // Polled after the row has been counted, so the header rewritten below matches the rows in the
    // file after Esc as well.
    if (PollEscapeAbort()) QuietFileError = kCoreErrorEscape;
  }
  const int16_t kept = QuietFileError;
  // Without a finished row the full range 0 to 255 set at the start stays; smallest and largest
  // would be the wrong way round.
  if (rowsWritten > 0) {
    h.lowestCell = smallest;
    h.highestCell = largest;
    h.lowestHeight = float(smallest) * 0.01f;
    h.highestHeight = float(largest) * 0.01f;
  }
  h.rows = uint16_t(rowsWritten);  // a relief cut short states the rows it holds
  plat::Seek(out, 0);
  (void)plat::IoResult();
  BlockWriteQuiet(out, &h, 32, moved);
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  // A fault from the loop wins; without one, whatever the header write and the closes reported
  // stands.
  if (kept != 0) QuietFileError = kept;
}

// --- triangles ------------------------------------------------------------------------------
void RasterizeTriangleFile(const std::string& triangleFile, TReliefGrid& grid, const TVectorRecord& centre,
                           double angleXY, double angleYZ, double angleXZ, bool progress) {
  const TReliefHeader& h = grid.header;
  if (!grid.HasRows() || !(h.stepY > 0) || h.rows == 0) return;
  plat::TPasFile f{};
  plat::Assign(f, triangleFile);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, sizeof(TTriangleRecord), bytes)) return;
  // A triangle record is 39 bytes, three corners of 13.
  if (progress) BeginProgressDisplay(int32_t(std::min<int64_t>(bytes / 39, INT32_MAX)));
  std::vector<TTriangleRecord> block(kCoreTriangleBlock + 1);
  // A twentieth of the row step. The 11 tries run from the row's own line down to 10/20, half a
  // step below it, so a retry stays nearer to this row than to the next.
  const double shift = h.stepY / 20.0;
  int32_t counted = 0;
  bool stopped = false;
  for (;;) {
    uint32_t count = 0;
    BlockReadQuiet(f, block.data(), kCoreTriangleBlock, count);
    for (uint32_t k = 0; k < count; ++k) {
      float x[4], y[4], z[4];
      for (int j = 0; j < 3; ++j) {
        x[j] = block[k].corner[j].x;
        y[j] = block[k].corner[j].y;
        z[j] = block[k].corner[j].z;
        RotatePointByThreeAngles(x[j], y[j], z[j], centre, angleXY, angleYZ, angleXZ);
      }
      // The first corner is repeated at the end so CrossTriangle can take edge j as j to j + 1,
      // the closing edge included.
      x[3] = x[0];
      y[3] = y[0];
      z[3] = z[0];
      ++counted;
      if (progress) UpdateProgressDisplay(counted);
      if (!std::isfinite(y[0]) || !std::isfinite(y[1]) || !std::isfinite(y[2])) continue;
      TExtentsPair box{};
      box.minCorner.y = std::min({y[0], y[1], y[2]});
      box.maxCorner.y = std::max({y[0], y[1], y[2]});
      box.minCorner.x = std::min({x[0], x[1], x[2]});
      box.maxCorner.x = std::max({x[0], x[1], x[2]});
      float start = 0, end = 0;
      GetBoxScanRange(start, end, h, box);
      const int64_t lines = CountScanLines(h, start, end);
      for (int64_t n = 0; n < lines; ++n) {
        // Worked out from n each time instead of subtracting step by step, so rounding does not
        // build up over many rows.
        const double at = double(start) - double(n) * h.stepY;
        if (at < end) break;
        double cx[2], cz[2];
        double tried = at;
        bool crossed = false;
        for (int t = 0; t < kTriangleScanTries && !crossed; ++t, tried -= shift) crossed = CrossTriangle(x, y, z, tried, cx, cz);
        if (!crossed) continue;
        // The row is that of the original line, even when the crossings come from a lowered one.
        SelectWorkRowAtY(grid, float(at));
        // CrossTriangle gives the crossings in edge order; the span is passed on from the smaller
        // x to the larger, each with its own height.
        const int left = cx[0] <= cx[1] ? 0 : 1;
        // With the progress shown, each span is drawn on its screen row as it is laid.
        const int screenRow = progress ? WorldYToScreenRow(float(at)) : -1;
        WriteRowSpanHeights(grid, screenRow, float(cx[left]), float(cx[1 - left]), float(cz[left]), float(cz[1 - left]));
      }
    }
    if (count <= uint32_t(kCoreTriangleBlock - 1)) break;
    // Esc is looked at between full blocks, so the triangles of a block are all laid before a
    // stop, and what was laid stays in the grid.
    if (PollEscapeAbort()) {
      QuietFileError = kCoreErrorEscape;
      stopped = true;
      break;
    }
  }
  const int16_t kept = QuietFileError;
  CloseFileQuiet(f);
  if (stopped) QuietFileError = kept;
}
