// Contour chaining and point thinning (see contour_chaining.h).
//
// Sections: file helpers; chaining; thinning of one contour; thinning a file.
#include "paths/contour_chaining.h"
#include "frame/file_copy.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "model/geometry_2d.h"
#include "model/record_stream.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "view/curves_to_lines.h"
#include "view/world_lines.h"

namespace {

// --- file helpers ------------------------------------------------------------------

// Whole file of vector records; a trailing part record is ignored. False when
// the file cannot be opened or memory is short.
bool ReadVectorRecords(const std::string& name, std::vector<TVectorRecord>& records) {
  records.clear();
  plat::TPasFile file;
  plat::Assign(file, name);
  // The flag is zeroed so that the test after the reset sees this open's own error. A failed open
  // leaves that error set for the caller; a successful one puts the earlier value back, so an
  // older error is not lost.
  const uint16_t before = QuietIoError;
  QuietIoError = 0;
  ResetFileQuiet(file, kVectorRecordSize, 0);
  if (QuietIoError != 0) return false;
  QuietIoError = before;
  const int64_t count = plat::FileSize(file);
  plat::IoResult();
  bool ok = true;
  if (count > 0) {
    try {
      records.resize(size_t(count));
    } catch (const std::bad_alloc&) {
      records.clear();
      // Short memory only sets the flag instead of returning, because the file is open by now and
      // still has to be closed below.
      ok = false;
    }
    uint32_t read = 0;
    if (ok) BlockReadQuiet(file, records.data(), uint32_t(records.size()), read);
    // Shrinks the list to the records that were really read. After a short read the tail would
    // otherwise hold empty records, and when reading was skipped the list ends up empty.
    records.resize(read);
  }
  CloseFileQuiet(file);
  return ok;
}

struct TRecordSink {
  plat::TPasFile file;
  TRecordFileWriter out;  // every block is tried
};

constexpr uint32_t kSinkBlock = 5000;

// The file may still hold old bytes behind what is written, so CloseSink must follow: it writes
// the last block and cuts the rest off.
void OpenSink(TRecordSink& sink, const std::string& name) {
  plat::Assign(sink.file, name);
  RewriteReusingFileQuiet(sink.file, kVectorRecordSize);
  StartRecordFileWriter(sink.out, sink.file, kVectorRecordSize, kSinkBlock, BlockWriteQuiet, false);
}

void PutRecord(TRecordSink& sink, const TVectorRecord& record) { PutRecord(sink.out, &record); }

void CloseSink(TRecordSink& sink) {
  // The flush comes first because it can itself fail, and the choice of cut below depends on the
  // failed flag.
  FlushRecordFileWriter(sink.out);
  // Written from the start: only a file longer than that needs a cut.
  if (sink.out.failed)
    CutFileQuiet(sink.file);
  else
    CutFileQuietAt(sink.file, sink.out.put * int64_t(kVectorRecordSize));
  CloseFileQuiet(sink.file);
}

// --- chaining ----------------------------------------------------------------------

struct TChainRun {
  std::vector<TVectorRecord> records;
  // The table holds index ranges into records, so records must not be changed or reordered while
  // the table is in use.
  std::vector<TChainContour> contours;
  TRecordSink sink;
};

// Cuts the records into index ranges, each from a start record up to the one before the next
// start; anything ahead of the first start is skipped. With starts at 0, 3 and 4 in six records,
// the table gets 0 to 2 and 4 to 5, and the lone start at 3 is dropped.
void SplitFileIntoContourTable(TChainRun& run) {
  run.contours.clear();
  const int32_t n = int32_t(run.records.size());
  int32_t i = 0;
  while (i < n && run.records[size_t(i)].type != kRecContourStart) ++i;
  while (i < n) {
    int32_t j = i + 1;
    while (j < n && run.records[size_t(j)].type != kRecContourStart) ++j;
    if (j - 1 > i) {  // a start record alone is dropped
      if (int32_t(run.contours.size()) >= kMaxChainContours) {
        // The table is incomplete at this point. ChainRunIntoFile looks for 101 right after the
        // call and stops before chaining.
        ErrorCode = 101;
        return;
      }
      TChainContour c;
      c.first = i;
      c.last = j - 1;
      c.startX = run.records[size_t(i)].x;
      c.startY = run.records[size_t(i)].y;
      c.endX = run.records[size_t(j - 1)].x;
      c.endY = run.records[size_t(j - 1)].y;
      run.contours.push_back(c);
    }
    i = j;
  }
}

// Without its start record a contour continues the chain being written: the chain's last point
// then leads straight to the contour's second point. The state tells how far a contour has got: 0
// free, 1 taken by a running trial, 255 written.
void CopyContourToOutput(TChainRun& run, int32_t index, bool withStart) {
  TChainContour& c = run.contours[size_t(index)];
  for (int32_t r = withStart ? c.first : c.first + 1; r <= c.last; ++r) {
    // Works on a copy, since JoinPieceRecordsIntoContours hands the same records back to its
    // caller, who must find their z unchanged.
    TVectorRecord record = run.records[size_t(r)];
    record.z = 0.0f;
    PutRecord(run.sink, record);
  }
  c.state = 255;
}

// Builds the chain that begins with contour i. Returns true when it closed.
// A trial (write false) only marks; an unfinished trial leaves nothing.
bool BuildContourChain(TChainRun& run, int32_t i, bool write, bool limited, double maxJoin) {
  const int32_t count = int32_t(run.contours.size());
  // The chain's start stays fixed while its end moves on with each contour added. Each round
  // either ends the chain or uses up one more free contour, so the loop comes to an end.
  const float sx = run.contours[size_t(i)].startX;
  const float sy = run.contours[size_t(i)].startY;
  float ex = run.contours[size_t(i)].endX;
  float ey = run.contours[size_t(i)].endY;
  std::vector<int32_t> marked;
  if (write) CopyContourToOutput(run, i, true);
  bool closed = false;
  for (;;) {
    const double d = ComputeDistanceXY(ex, ey, sx, sy);
    // Closing back to the chain's own start is the first candidate. Another contour wins only when
    // its start is strictly nearer, so on a tie the chain closes, and between two equal contours
    // the earlier one is taken.
    int32_t best = i;
    double bestDistance = d;
    // Looks only behind contour i, as those before it have had their turn in this pass. A distance
    // of 0 cannot be beaten and ends the search.
    for (int32_t j = i + 1; j < count && bestDistance > 0.0; ++j) {
      const TChainContour& c = run.contours[size_t(j)];
      if (c.state != 0) continue;
      const double dj = ComputeDistanceXY(ex, ey, c.startX, c.startY);
      if (dj < bestDistance) {
        bestDistance = dj;
        best = j;
      }
    }
    // A gap equal to maxJoin already fails the trial, so with maxJoin 0 no trial closes. This test
    // also covers the closing gap, because best may still be i.
    if (limited && bestDistance >= maxJoin) break;
    if (best == i) {
      // At distance 0 the last point already repeats the start; otherwise a line point at the
      // start is added to close the contour.
      if (write && d > 0.0) PutRecord(run.sink, TVectorRecord{kRecLinePoint, sx, sy, 0.0f});
      closed = true;
      break;
    }
    ex = run.contours[size_t(best)].endX;
    ey = run.contours[size_t(best)].endY;
    if (write) {
      CopyContourToOutput(run, best, false);
    } else {
      run.contours[size_t(best)].state = 1;
      marked.push_back(best);
    }
  }
  // Frees what a trial marked, whether it closed or not. The writing run that may follow must find
  // the same contours free to build the same chain.
  for (int32_t m : marked) run.contours[size_t(m)].state = 0;
  return closed;
}

// The limited pass writes only chains whose gaps all stay below maxJoin, each proved by a trial
// first. The unlimited pass writes whatever is still free and closes it across gaps of any length,
// so it has to run last.
void ChainContoursPass(TChainRun& run, bool unlimited, double maxJoin) {
  for (int32_t i = 0; i < int32_t(run.contours.size()); ++i) {
    if (run.contours[size_t(i)].state != 0) continue;
    if (unlimited) {
      BuildContourChain(run, i, true, false, maxJoin);
    } else if (BuildContourChain(run, i, false, true, maxJoin)) {
      // Needs no limit: the nearest-start choices repeat those of the trial just passed, and each
      // of those gaps was below maxJoin.
      BuildContourChain(run, i, true, false, maxJoin);
    }
  }
}

}  // namespace

namespace {

// The chaining of the records in run (read or given) into outputName.
void ChainRunIntoFile(TChainRun& run, const std::string& outputName, float maxJoin) {
  // Opened before the record count is tested, so that too little input leaves an empty output and
  // not an old result.
  OpenSink(run.sink, outputName);
  if (run.records.size() < 4) {
    CloseSink(run.sink);
    ErrorCode = 100;
    return;
  }
  SplitFileIntoContourTable(run);
  if (ErrorCode == 101) {
    CloseSink(run.sink);
    return;
  }
  // Contours that already end at their start, within the tolerance on both axes, are written
  // first. That takes them out of the search, so no chain can run into them.
  for (int32_t i = 0; i < int32_t(run.contours.size()); ++i) {
    const TChainContour& c = run.contours[size_t(i)];
    if (std::fabs(double(c.startX) - c.endX) <= kChainClosedTolerance &&
        std::fabs(double(c.startY) - c.endY) <= kChainClosedTolerance) {
      CopyContourToOutput(run, i, true);
    }
  }
  ChainContoursPass(run, false, maxJoin);
  ChainContoursPass(run, true, maxJoin);
  CloseSink(run.sink);
  if (ErrorCode > 0) return;
  if (run.sink.out.put < 4) {
    ErrorCode = 100;
    return;
  }
  for (const TChainContour& c : run.contours) {
    if (c.state != 255) {
      ErrorCode = 102;
      return;
    }
  }
}

}  // namespace

void ChainContoursIntoFile(const std::string& inputName, const std::string& outputName, float maxJoin) {
  TChainRun run;
  // Unreadable input leaves the list empty and so ends in error 100. The input is read and closed
  // before the output is opened, so both names may be the same file.
  ReadVectorRecords(inputName, run.records);
  ChainRunIntoFile(run, outputName, maxJoin);
}

void JoinPiecesIntoContours(const std::string& inputName, const std::string& outputName, float gap, uint8_t) {
  ChainContoursIntoFile(inputName, outputName, gap);
}

void JoinPieceRecordsIntoContours(std::vector<TVectorRecord>& records, const std::string& outputName, float gap,
                                  uint8_t) {
  TChainRun run;
  run.records.swap(records);  // only read by the chaining; given back below
  ChainRunIntoFile(run, outputName, gap);
  run.records.swap(records);
}

// --- thinning of one contour ----------------------------------------------------------

void GrowThinningTolerance(double& tolerance, double factor) {
  // Small tolerances grow by 3.333 whatever the factor: 0.001 becomes 0.0033, then 0.0111, and
  // from there the factor applies. The tolerance must be above 0, since 0 would never grow and the
  // loops that rely on it would have nothing to end them.
  if (tolerance < 0.0045)
    tolerance *= 3.333;
  else
    tolerance *= factor;
}

namespace {

// Twice the triangle's area, from the cross product and not halved, so tolerances are compared
// with the doubled value. For (0,0), (5,1), (10,0) it gives 10, while the area is 5.
double DoubledArea(const TVectorRecord& l, const TVectorRecord& p, const TVectorRecord& n) {
  return std::fabs((double(l.x) - p.x) * (double(l.y) - n.y) - (double(l.x) - n.x) * (double(l.y) - p.y));
}

// Keeps the points whose triangle with the last kept point and the next
// point is larger than the tolerance; the last point is always kept.
void AreaPass(const std::vector<TVectorRecord>& p, int32_t n, double t, std::vector<TVectorRecord>& kept) {
  kept.clear();
  kept.push_back(p[0]);
  int32_t l = 0;
  for (int32_t i = 1; i <= n - 1; ++i) {
    if (DoubledArea(p[size_t(l)], p[size_t(i)], p[size_t(i + 1)]) > t) {
      kept.push_back(p[size_t(i)]);
      l = i;
    } else if (i - l - 1 > 2) {
      // On a gentle bend the triangle with two neighbouring points stays thin however far the
      // curve has turned. Once three or more points lie between l and i, the middle one is tried
      // instead: with l = 0 and i = 4, m is 2 and the triangle is 0, 2, 5.
      const int32_t m = i - (i - l) / 2;
      if (DoubledArea(p[size_t(l)], p[size_t(m)], p[size_t(i + 1)]) > t) {
        kept.push_back(p[size_t(m)]);
        l = m;
      }
    }
  }
  if (n >= 1) kept.push_back(p[size_t(n)]);
}

// Deviation of q from the line through b and a, along the line's minor axis.
double MinorAxisDeviation(const TVectorRecord& b, const TVectorRecord& a, const TVectorRecord& q) {
  const double dx = double(a.x) - b.x;
  const double dy = double(a.y) - b.y;
  // Dividing by the larger difference keeps the quotient well defined. For b (0,0), a (10,5) and q
  // (20,12) the line has y 10 at x 20, so the deviation is 2.
  if (std::fabs(dx) > std::fabs(dy)) return std::fabs(double(b.y) + dy * ((double(q.x) - b.x) / dx) - q.y);
  // Reached with dy 0 only when b and a coincide. There is no line then, and the larger coordinate
  // distance from b is used.
  if (dy == 0.0) return std::max(std::fabs(double(q.x) - b.x), std::fabs(double(q.y) - b.y));
  return std::fabs(double(b.x) + dx * ((double(q.y) - b.y) / dy) - q.x);
}

// Drops the points that lie near the line from the last output point to
// the current anchor; closes the result back to its start.
void DistancePass(const std::vector<TVectorRecord>& k, double t, double eps, std::vector<TVectorRecord>& out) {
  out.clear();
  out.push_back(k[0]);
  if (k.size() >= 2) {
    // b is the last point written, a the anchor giving the line's direction, c the latest point
    // found near that line. When q leaves the line, c becomes a corner and a new line runs from c
    // through q.
    TVectorRecord b = k[0];
    TVectorRecord a = k[1];
    TVectorRecord c = k[1];
    for (size_t j = 2; j < k.size(); ++j) {
      const TVectorRecord& q = k[j];
      if (std::fabs(double(q.x) - a.x) <= eps && std::fabs(double(q.y) - a.y) <= eps) continue;
      if (MinorAxisDeviation(b, a, q) > t) {
        out.push_back(c);
        b = c;
        a = q;
      }
      c = q;
    }
  }
  // The last c is not written. The contour is taken to end where it starts, and the closing point
  // stands for that end.
  const TVectorRecord& first = k[0];
  TVectorRecord closing{kRecLinePoint, first.x, first.y, 0.0f};
  const TVectorRecord& lastOut = out.back();
  if (out.size() > 1 && lastOut.x == first.x && lastOut.y == first.y) return;
  // With only the start written, the closing point must be added, since replacing would turn the
  // start record into a line point. Otherwise a last point within eps of the start is replaced, so
  // the contour closes exactly.
  if (out.size() == 1 || std::fabs(double(lastOut.x) - first.x) > eps ||
      std::fabs(double(lastOut.y) - first.y) > eps) {
    out.push_back(closing);
  } else {
    out.back() = closing;
  }
}

}  // namespace

void ThinContourPoints(const std::vector<TVectorRecord>& points, std::vector<TVectorRecord>& out, int32_t lastIndex,
                       double step, double& tolerance) {
  out.clear();
  if (points.empty() || lastIndex < 0) return;
  lastIndex = std::min<int32_t>(lastIndex, int32_t(points.size()) - 1);
  // The points are expected to be divided by step already, as ThinRecords does, so eps is 0.005 in
  // undivided units. For step 2 it is 0.0025.
  const double eps = 0.005 / step;
  std::vector<TVectorRecord> work(points.begin(), points.begin() + lastIndex + 1);
  std::vector<TVectorRecord> kept;
  for (;;) {
    AreaPass(work, int32_t(work.size()) - 1, tolerance, kept);
    DistancePass(kept, tolerance, eps, out);
    if (int32_t(out.size()) <= kMaxThinnedPoints) return;
    const int32_t excess = int32_t(out.size()) - kMaxThinnedPoints;
    GrowThinningTolerance(tolerance, excess > 500 ? 2.0 : 1.5);
    // The next round thins the thinned points further with the larger tolerance; points once
    // dropped do not come back. The grown tolerance also reaches the caller through the reference.
    work = out;
  }
}

void ThinPointList(const std::vector<TVectorRecord>& input, std::vector<TVectorRecord>& output, int32_t count,
                   double tolerance, double step, int32_t& resultCount) {
  // count is passed on as the index of the last point, not as a number of points; too large a
  // value is cut back to the list's end.
  ThinContourPoints(input, output, count, step, tolerance);
  resultCount = int32_t(output.size());
}

// --- thinning a file ---------------------------------------------------------------------

double ComputeThinningStep(const std::string& inputName, float mode, float factor) {
  std::vector<TVectorRecord> records;
  if (mode == -1.0f || mode == -2.0f || mode == -3.0f || mode == -4.0f) ReadVectorRecords(inputName, records);
  return ComputeThinningStepOf(records, mode, factor);
}

// Modes -1 to -4 divide the larger extent by 50, 100, 200 or 500, and a factor above 1 enlarges
// the result. Extents of 300 by 120 in mode -2 give 3, and 4.5 with factor 1.5. Mode -5 gives 1
// and ignores the factor.
double ComputeThinningStepOf(const std::vector<TVectorRecord>& records, float mode, float factor) {
  if (mode == -5.0f) return 1.0;
  double divisor = 0.0;
  if (mode == -1.0f) divisor = 50.0;
  if (mode == -2.0f) divisor = 100.0;
  if (mode == -3.0f) divisor = 200.0;
  if (mode == -4.0f) divisor = 500.0;
  double step = 1.0;
  if (divisor > 0.0) {
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const TVectorRecord& r : records) {
      if (r.type < kRecLinePoint || r.type > kRec3DPoint) continue;
      if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
      x1 = std::min(x1, double(r.x));
      x2 = std::max(x2, double(r.x));
      y1 = std::min(y1, double(r.y));
      y2 = std::max(y2, double(r.y));
    }
    const double w = std::max(x2 - x1, y2 - y1);
    // Without a usable point the extents stay reversed and w is negative, so the step remains 1.
    if (w > 0.0) step = w / divisor;
  }
  if (factor > 1.0f) step *= factor;
  return step;
}

namespace {

struct TThinRun {
  TRecordSink sink;
  std::vector<TVectorRecord>* memory = nullptr;  // the target when the run stays in memory
  double step = 1.0;
  double tolerance = kLeastThinTolerance;
  int16_t colour = 0;
};

// Coarse pre-pass for a contour too long for the in-memory buffer: area
// passes with a growing tolerance until at most 9999 points remain. The
// points stay in memory (the streamed scratch file is not needed here).
void ThinLongContour(TThinRun& run, std::vector<TVectorRecord>& points) {
  std::vector<TVectorRecord> kept;
  for (;;) {
    AreaPass(points, int32_t(points.size()) - 1, run.tolerance, kept);
    points.swap(kept);
    if (int32_t(points.size()) - 1 <= kThinPrePassPoints) return;
    // Raises the tolerance of the whole run, so contours after this one start from the raised
    // value.
    GrowThinningTolerance(run.tolerance, 2.0);
  }
}

void WriteThinnedContour(TThinRun& run, const std::vector<TVectorRecord>& points) {
  std::vector<TVectorRecord> out;
  // A local copy, so growth needed for this contour does not carry over to the next.
  double tolerance = run.tolerance;
  ThinContourPoints(points, out, int32_t(points.size()) - 1, run.step, tolerance);
  // A start, two corners and the closing point are the least that can enclose an area; anything
  // shorter is dropped.
  if (out.size() < 4) return;
  if (run.colour > 0) SetLinePenMode(13, run.colour);
  for (TVectorRecord r : out) {
    r.x = float(double(r.x) * run.step);
    r.y = float(double(r.y) * run.step);
    if (run.memory != nullptr)
      run.memory->push_back(r);
    else
      PutRecord(run.sink, r);
    if (run.colour > 0) {
      if (r.type == kRecContourStart)
        MovePenToWorldPoint(r.x, r.y);
      else
        DrawLineToWorldPoint(r.x, r.y);
    }
  }
}

void ProcessThinContour(TThinRun& run, std::vector<TVectorRecord>& points) {
  if (int32_t(points.size()) - 1 > kThinInMemoryPoints) ThinLongContour(run, points);
  WriteThinnedContour(run, points);
}

// Thins every contour of records into the run's target.
void ThinRecords(TThinRun& run, const std::vector<TVectorRecord>& records, float mode, float factor, float tolerance) {
  run.tolerance = std::isfinite(tolerance) ? std::max(tolerance, kLeastThinTolerance) : kLeastThinTolerance;
  run.step = ComputeThinningStepOf(records, mode, factor);
  // The coordinates are divided by the step, so 0, a negative value or no number is replaced by 1.
  // The negated comparison catches NaN as well.
  if (!(run.step > 0.0) || !std::isfinite(run.step)) run.step = 1.0;
  std::vector<TVectorRecord> contour;
  bool inContour = false;
  for (const TVectorRecord& r : records) {
    const double sx = double(r.x) / run.step;
    const double sy = double(r.y) / run.step;
    // Tests the divided values, because a small step can enlarge a coordinate. The bound of 1e30
    // keeps them well within the range of float for the conversion below.
    const bool usable = std::isfinite(sx) && std::isfinite(sy) && std::fabs(sx) < 1e30 && std::fabs(sy) < 1e30;
    if (r.type == kRecContourStart) {
      if (inContour && contour.size() > 2) ProcessThinContour(run, contour);
      contour.clear();
      inContour = usable;  // a start without a usable point begins no contour
    } else if (r.type != kRecLinePoint || !inContour) {
      continue;
    }
    // An unusable line point is left out and the contour goes on with the next one.
    if (!usable) continue;
    TVectorRecord scaled = r;
    scaled.x = float(sx);
    scaled.y = float(sy);
    contour.push_back(scaled);
  }
  // No start record follows the last contour, so it has to be processed here.
  if (inContour && contour.size() > 2) ProcessThinContour(run, contour);
}

}  // namespace

void ThinContoursInFile(const std::string& inputName, const std::string& outputName, int16_t colour, float mode,
                        float factor, float tolerance) {
  if (!FileExistsPlain(inputName)) return;
  // Arcs and curves are thinned (or, without reduction, copied) as the line
  // points along them; read as they stand, a circle drawn as arcs would be
  // lost and an arc given by its centre cut as its chord.
  if (mode == -6.0f && !FileHoldsCurveRecords(inputName)) {
    CopyFileBytes(inputName, outputName, false);
    return;
  }
  TThinRun run;
  run.colour = colour;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(inputName, records);
  if (HoldsCurveRecords(records)) records = ConvertRecordsToLines(records);
  if (mode == -6.0f) {
    WriteVectorRecords(outputName, records.data(), records.size(), false);
    return;
  }
  OpenSink(run.sink, outputName);
  ThinRecords(run, records, mode, factor, tolerance);
  CloseSink(run.sink);
}

void ThinContourRecords(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& out, int16_t colour,
                        float mode, float factor, float tolerance) {
  // records and out must be different lists, or the input would be emptied here before it is read.
  out.clear();
  // As in the file: arcs and curves as the line points along them.
  const bool curves = HoldsCurveRecords(records);
  const std::vector<TVectorRecord> lines = curves ? ConvertRecordsToLines(records) : std::vector<TVectorRecord>();
  const std::vector<TVectorRecord>& source = curves ? lines : records;
  if (mode == -6.0f) {
    out = source;
    return;
  }
  TThinRun run;
  run.colour = colour;
  run.memory = &out;
  ThinRecords(run, source, mode, factor, tolerance);
}

void ThinContourPointsInFile(const std::string& sourceName, const std::string& targetName, int16_t colour,
                             float tolerance, float mode, float stepFactor, float) {
  // The argument order differs: tolerance stands before mode here but comes last in the function
  // called.
  ThinContoursInFile(sourceName, targetName, colour, mode, stepFactor, tolerance);
}
