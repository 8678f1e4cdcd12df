// Export from a chosen position.
//
// Sections: the job index and the positions derived from it; the rewrites
// (cut at a record, keep one tool block); the dialogs.
#include "machine/export_position.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/panels.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Vector files are read, and rewritten jobs buffered, in blocks of this many records; the value
// must fit the uint16_t counters of TRecordStream.
constexpr int kBlockRecords = 5000;
// A tool block's header, counted from its type 1 record. CutJobAtRecord copies these twelve
// records unchanged apart from the count, and no cut can begin inside them.
constexpr int kHeaderRecords = 12;

// Reads a vector file record by record in blocks.
class TRecordStream {
 public:
  // A failed open is reported only through Open(); the global ErrorCode is put back so that merely
  // trying to read a file leaves no error behind for other code.
  explicit TRecordStream(const std::string& file) : block_(kBlockRecords) {
    const TErrorCode before = ErrorCode;
    open_ = OpenExistingFileChecked(f_, file, kVectorRecordSize, 0);
    ErrorCode = before;
  }
  ~TRecordStream() {
    if (open_) CloseFileChecked(f_);
  }
  TRecordStream(const TRecordStream&) = delete;
  TRecordStream& operator=(const TRecordStream&) = delete;
  bool Open() const { return open_; }
  // The next record; false at the end.
  bool Next(TVectorRecord& r) {
    // A new block is read once the current one is used up. A short block marks the end, so 5003
    // records take two reads. With exactly 5000 the second read returns 0 records and ends the
    // stream there.
    if (at_ >= got_) {
      if (!open_ || ended_) return false;
      got_ = ReadBlockChecked(f_, block_.data(), kBlockRecords);
      at_ = 0;
      ended_ = got_ < kBlockRecords;
      if (got_ == 0) return false;
    }
    r = block_[at_++];
    return true;
  }

 private:
  TFileRec f_;
  std::vector<TVectorRecord> block_;
  uint16_t got_ = 0, at_ = 0;
  bool open_ = false, ended_ = false;
};

bool PosIsContourStart(uint8_t type) { return type == 11 || type == 13 || type == 27; }
bool PosIsDraw(uint8_t type) { return type == 10 || type == 12; }

// Straight distance between two points, worked out in double. A result that is not finite counts
// as 0, so that one damaged coordinate cannot turn every later sum into infinity or NaN.
double PosSegmentLength(float x0, float y0, float x1, float y1) {
  const double d = std::hypot(double(x1) - double(x0), double(y1) - double(y0));
  return std::isfinite(d) ? d : 0.0;
}

float PosToolLength(const TJobIndex& index, int32_t t) {
  return t >= 0 && t < kJobIndexTools ? index.tools[t].length : 0.0f;
}

// First contour whose last draw record is at or after r.
int32_t PosContourAtRecord(const TJobIndex& index, int32_t r) {
  const TJobContourEntry* begin = index.contours;
  const TJobContourEntry* end = index.contours + index.contourCount;
  // The binary search relies on lastDraw rising from contour to contour, which BuildJobIndex
  // ensures by numbering records in file order. With last draws at 20 and 35, record 21 gives
  // contour 1, and so does record 40, held at the last one. An index without contours gives 0.
  const TJobContourEntry* it =
      std::lower_bound(begin, end, r, [](const TJobContourEntry& c, int32_t v) { return c.lastDraw < v; });
  return std::clamp<int32_t>(int32_t(it - begin), 0, std::max(index.contourCount - 1, 0));
}

// First tool block whose closing record is at or after r.
int32_t PosToolAtRecord(const TJobIndex& index, int32_t r) {
  const int32_t count = std::min(index.toolCount, kJobIndexTools);
  // Records between two blocks belong to the block that follows; records after the last closing
  // one belong to the last block.
  for (int32_t t = 0; t < count; ++t)
    if (index.tools[t].closing >= r) return t;
  return std::max(count - 1, 0);
}

// A length as the index stores it: a sum of huge but finite segments may
// pass the largest float; it is held at that float rather than becoming
// infinite, so that every stored length stays a number.
float PosStoredLength(double length) { return float(std::min(length, double(std::numeric_limits<float>::max()))); }

double PosLengthBeforeContour(const TJobIndex& index, int32_t c) {
  double sum = 0;
  for (int32_t i = 0; i < c && i < index.contourCount; ++i) sum += index.contours[i].length;
  return sum;
}

}  // namespace

std::unique_ptr<TJobIndex> NewJobIndex() { return std::make_unique<TJobIndex>(); }

// One pass over the file collects contours, tool blocks and lengths. False means that the file
// could not be opened or does not fit the index; the index is then only partly filled and must not
// be used.
bool BuildJobIndex(const std::string& file, TJobIndex& index) {
  index.contourCount = 0;
  index.toolBlockCount = 0;
  index.recordCount = 0;
  index.totalLength = 0;
  index.toolCount = 0;
  std::memset(index.contours, 0, sizeof index.contours);
  // Entries that are never reached must read as zero, because the position functions may look at
  // entries beyond the counts.
  std::memset(index.tools, 0, sizeof index.tools);
  TRecordStream in(file);
  if (!in.Open()) return false;
  bool inContour = false;
  double contourLength = 0, total = 0, toolLength = 0;
  float px = 0, py = 0;
  TVectorRecord r{};
  int32_t n = 0;
  // Ends the open contour, if there is one, and adds its length to the job and to the current
  // tool. It writes to tools[toolCount], the block still open, so it has to run before toolCount
  // is raised. False means there is no room for the contour.
  auto PosCloseContour = [&] {
    if (!inContour) return true;
    if (index.contourCount >= kJobIndexContours) return false;
    index.contours[index.contourCount].length = PosStoredLength(contourLength);
    total += contourLength;
    toolLength += contourLength;
    if (index.toolCount < kJobIndexTools) index.tools[index.toolCount].length = PosStoredLength(toolLength);
    ++index.contourCount;
    inContour = false;
    return true;
  };
  while (in.Next(r)) {
    switch (r.type) {
      case 1:
        if (index.toolCount >= kJobIndexTools) return false;
        // The block stays uncounted until its type 9 record arrives; a second type 1 record before
        // that replaces this start.
        index.tools[index.toolCount].start = n;
        break;
      case 9:
        // The block's last contour ends with it and counts for this tool.
        if (!PosCloseContour()) return false;
        if (index.toolCount >= kJobIndexTools) return false;
        index.tools[index.toolCount].closing = n;
        ++index.toolCount;
        toolLength = 0;
        break;
      case 10:
      case 12:
        if (inContour) {
          // Only draws inside a contour add length. A start at (0,0) with draws to (3,4) and
          // (3,10) gives 5 + 6 = 11.
          contourLength += PosSegmentLength(px, py, r.x, r.y);
          index.contours[index.contourCount].lastDraw = n;
        }
        px = r.x;
        py = r.y;
        break;
      case 11:
      case 13:
      case 27:
        if (!PosCloseContour()) return false;
        if (index.contourCount >= kJobIndexContours) return false;
        index.contours[index.contourCount].start = n;
        // Until a draw follows, the contour ends at its own start record. This keeps lastDraw in
        // rising order even for a contour without draws.
        index.contours[index.contourCount].lastDraw = n;
        contourLength = 0;
        inContour = true;
        px = r.x;
        py = r.y;
        break;
      case kRecTool8:
        // Counted apart from toolCount, which rises only at closing records. The dialogs show this
        // number as the total of tools.
        if (++index.toolBlockCount > kJobIndexTools) return false;
        break;
      default:
        break;
    }
    // Record numbers are int32_t, so the job is refused before the counter could overflow.
    if (n == INT32_MAX) return false;
    ++n;
  }
  // A contour still open at the end of the file is counted too, though a tool block without its
  // closing record is not.
  if (!PosCloseContour()) return false;
  index.recordCount = n;
  index.totalLength = PosStoredLength(total);
  return true;
}

TJobPosition JobPositionByTool(const TJobIndex& index, int32_t tool) {
  TJobPosition p;
  p.tool = std::clamp<int32_t>(tool, 0, kJobIndexTools - 1);
  p.record = index.tools[p.tool].start;
  p.contour = PosContourAtRecord(index, p.record);
  // The path length at a tool's start is the sum of all blocks before it.
  for (int32_t t = 0; t < p.tool; ++t) p.length += PosToolLength(index, t);
  return p;
}

TJobPosition JobPositionByContour(const TJobIndex& index, int32_t contour) {
  TJobPosition p;
  p.contour = std::clamp<int32_t>(contour, 0, std::max(index.contourCount - 1, 0));
  p.record = index.contourCount > 0 ? index.contours[p.contour].start : 0;
  p.tool = PosToolAtRecord(index, p.record);
  p.length = PosLengthBeforeContour(index, p.contour);
  return p;
}

// The length is that of all earlier contours plus the segments from the contour's start up to and
// including the record. If the contour starts at record 14 and draws 5 at record 15 and 6 at
// record 16, record 15 adds 5 and record 16 adds 11.
TJobPosition JobPositionByRecord(const TJobIndex& index, const std::string& file, int32_t record) {
  TJobPosition p;
  p.record = std::clamp<int32_t>(record, 0, std::max(index.recordCount - 1, 0));
  p.tool = PosToolAtRecord(index, p.record);
  p.contour = PosContourAtRecord(index, p.record);
  p.length = PosLengthBeforeContour(index, p.contour);
  if (index.contourCount == 0) return p;
  const int32_t from = index.contours[p.contour].start;
  // A record at the contour's start, or in front of it, has no part of that contour behind it, so
  // the file need not be read.
  if (p.record <= from) return p;
  TRecordStream in(file);
  TVectorRecord r{};
  float px = 0, py = 0;
  for (int32_t n = 0; n <= p.record && in.Next(r); ++n) {
    if (n < from) continue;
    // The contour's own start record only sets the point from which the first segment is measured.
    if (n > from && PosIsDraw(r.type)) p.length += PosSegmentLength(px, py, r.x, r.y);
    if (PosIsDraw(r.type) || n == from) {
      px = r.x;
      py = r.y;
    }
  }
  return p;
}

// Finds tool, contour and record for a path length. The length is returned as it was asked for,
// while the record is the last point reached without passing it, so the two may differ by part of
// a segment.
TJobPosition JobPositionByLength(const TJobIndex& index, const std::string& file, double length) {
  TJobPosition p;
  p.length = length;
  const int32_t tools = std::min(index.toolCount, kJobIndexTools);
  if (tools > 0) {
    // The comparison is strict, so a length that ends exactly with a block stays in that block
    // instead of moving on to the next.
    double sum = index.tools[0].length;
    int32_t t = 0;
    while (sum < length && t + 1 < tools) sum += index.tools[++t].length;
    p.tool = t;
  }
  if (index.contourCount == 0) return p;
  double sum = index.contours[0].length;
  int32_t c = 0;
  while (sum < length && c + 1 < index.contourCount) sum += index.contours[++c].length;
  p.contour = c;
  p.record = index.contours[c].start;
  double running = PosLengthBeforeContour(index, c);
  if (length <= running) return p;
  TRecordStream in(file);
  TVectorRecord r{};
  float px = 0, py = 0;
  const int32_t from = index.contours[c].start, last = index.contours[c].lastDraw;
  for (int32_t n = 0; n <= last && in.Next(r); ++n) {
    if (n < from) continue;
    if (n > from && PosIsDraw(r.type)) {
      const double step = PosSegmentLength(px, py, r.x, r.y);
      // With contours of 11 and 8 and a length of 14, the second contour starts at 11. Its
      // segments of 2 and 6 reach 13 and then 19, so the search stops and the record is the end of
      // the first segment.
      if (running + step > length) break;
      running += step;
      p.record = n;
    }
    if (PosIsDraw(r.type) || n == from) {
      px = r.x;
      py = r.y;
    }
  }
  return p;
}

// --- the rewrites --------------------------------------------------------------------------------

namespace {

// A whole-file save of the job fed record by record.
class TJobRewrite {
 public:
  explicit TJobRewrite(const std::string& file) : file_(file) {
    const TErrorCode before = ErrorCode;
    ErrorCode = 0;
    // The outcome is kept in ok_, and the caller's ErrorCode is restored whichever way the start
    // went.
    ok_ = BeginWholeFileSaveOrTell(save_, file);
    ErrorCode = before;
    buffer_.reserve(kBlockRecords);
  }
  bool Ok() const { return ok_; }
  int64_t Written() const { return written_; }
  void Put(const TVectorRecord& r) {
    if (!ok_) return;
    buffer_.push_back(r);
    ++written_;
    if (buffer_.size() >= size_t(kBlockRecords)) Flush();
  }
  void PutAt(int64_t recordOffset, const TVectorRecord* r, int count) {
    // The buffer goes out first: in a job of fewer than 5000 records the header is still waiting
    // there, and a later flush must not come after the bytes written here.
    Flush();
    if (ok_ && !PutWholeFileBytesAt(save_, recordOffset * kVectorRecordSize, r, uint32_t(count) * kVectorRecordSize))
      ok_ = false;
  }
  // Closes and renames over the job; false (the job as it was, told) on a failure.
  bool Finish(bool complete) {
    Flush();
    // Never begun, or abandoned by a failed write (told then).
    if (!ok_) return false;
    // With complete false the save is ended as unsuccessful, without a message, because the caller
    // chose to drop it.
    const bool done = FinishWholeFileSave(save_, ok_ && complete);
    if (!done && complete) ShowWholeFileSaveFailure(save_);
    ErrorCode = 0;
    return done && ok_ && complete;
  }
  ~TJobRewrite() {
    // Covers leaving the scope early: a save that was begun but neither failed nor finished is
    // abandoned here.
    if (ok_ && save_.failedStep == kSaveStepNone && !finished_) AbandonWholeFileSave(save_, kSaveStepWrite, 0);
  }
  TJobRewrite(const TJobRewrite&) = delete;
  TJobRewrite& operator=(const TJobRewrite&) = delete;
  void MarkFinished() { finished_ = true; }

 private:
  void Flush() {
    if (ok_ && !buffer_.empty() &&
        !PutWholeFileBytes(save_, buffer_.data(), uint32_t(buffer_.size() * kVectorRecordSize))) {
      ok_ = false;
      ShowWholeFileSaveFailure(save_);
    }
    buffer_.clear();
  }
  std::string file_;
  TWholeFileSave save_;
  std::vector<TVectorRecord> buffer_;
  int64_t written_ = 0;
  bool ok_ = false;
  bool finished_ = false;
};

// Rewrites are to be ended through this function. It marks the object finished whatever the
// result, so that the destructor does not abandon a save that Finish has already ended.
bool PosFinishRewrite(TJobRewrite& out, bool complete) {
  const bool done = out.Finish(complete);
  out.MarkFinished();
  return done;
}

// The record the cut job starts with for the chosen one. An arc centre
// (19) bends the path from the point before it: the job starts at that
// point, so that the arc is cut whole from where it begins; with no point
// before it in the block its start is unknown and the job starts at the
// arc's end point (the record after the centre).
int32_t PosCutStart(const std::string& file, int32_t headerStart, int32_t chosen) {
  TRecordStream in(file);
  if (!in.Open()) return chosen;
  TVectorRecord r{};
  int32_t lastPoint = -1;
  for (int32_t n = 0; n <= chosen && in.Next(r); ++n) {
    if (n < headerStart + kHeaderRecords) continue;
    if (n == chosen) {
      if (r.type != kRecArcCentre) return chosen;
      // With a point at record 39, the centre at 40 and the arc's end at 41, choosing 40 starts
      // the job at 39. Without a point in the block before it, the job starts at 41.
      return lastPoint >= 0 ? lastPoint : chosen + 1;
    }
    // A closing record forgets the last point, so that an arc is never joined to a point of
    // another block.
    if (r.type == 9) lastPoint = -1;
    else if (PosIsDraw(r.type) || PosIsContourStart(r.type)) lastPoint = n;
  }
  return chosen;
}

}  // namespace

// Writes the chosen block's header, a contour start at the cut, then every following record up to
// the end of the file. Later tool blocks are therefore kept, and everything before the cut except
// the header is dropped.
bool CutJobAtRecord(const std::string& file, int32_t headerStart, int32_t record) {
  if (headerStart < 0 || record < 0) return false;
  // The header is checked before anything is written.
  TVectorRecord header[kHeaderRecords];
  {
    TRecordStream in(file);
    if (!in.Open()) return false;
    TVectorRecord r{};
    int32_t n = 0;
    int got = 0;
    while (got < kHeaderRecords && in.Next(r)) {
      if (n >= headerStart) header[got++] = r;
      ++n;
    }
    if (got < kHeaderRecords || header[0].type != 1) return false;
  }
  // A record in front of the block's data is moved to the first one after the header. The sum is
  // done in 64 bits and held at INT32_MAX so that it cannot overflow.
  const int32_t first = PosCutStart(
      file, headerStart,
      int32_t(std::min<int64_t>(std::max<int64_t>(record, int64_t(headerStart) + kHeaderRecords), INT32_MAX)));
  TJobRewrite out(file);
  if (!out.Ok()) return false;
  for (const TVectorRecord& h : header) out.Put(h);
  TRecordStream in(file);
  TVectorRecord r{};
  int64_t counted = -1;
  for (int32_t n = 0; in.Next(r); ++n) {
    if (n < first) continue;
    if (n == first) {
      // The cut may fall in the middle of a contour, so a draw of type 10 becomes a contour start
      // of type 11 at the same point. Otherwise the path would begin with a draw that has nowhere
      // to start from.
      if (r.type == 10) {
        TVectorRecord move = r;
        move.type = 11;
        out.Put(move);
      } else if (PosIsContourStart(r.type)) {
        out.Put(r);
      } else if (r.type == 12) {
        // A type 12 record is kept behind the new start, which gives a draw of no length at that
        // point.
        TVectorRecord move = r;
        move.type = 11;
        out.Put(move);
        out.Put(r);
      }
      // The first record has been dealt with above, or is left out if it is no point. Only a
      // closing record goes on to be copied and counted, because the block needs its end.
      if (r.type != 9) continue;
    }
    out.Put(r);
    // The count covers the header and everything up to the first closing record. If the cut is at
    // record 40, of type 10, and the block closes at record 100, that is 12 + 1 + 60 = 73.
    if (r.type == 9 && counted < 0) counted = out.Written();
  }
  if (counted >= 0) {
    // The first block's count, written over its header once all is copied.
    TVectorRecord first0 = header[0];
    const int32_t n = int32_t(std::min<int64_t>(counted, INT32_MAX));
    // The count sits in bytes 5 to 8 of the type 1 record; memcpy is used because that offset is
    // not aligned for an int32_t.
    std::memcpy(reinterpret_cast<uint8_t*>(&first0) + 5, &n, 4);
    out.PutAt(0, &first0, 1);
  }
  const bool done = PosFinishRewrite(out, true);
  if (done) RedrawFileView(file, 0);
  return done;
}

// Copies from blockStart up to and including the next closing record, and drops the rest of the
// job.
bool KeepJobRecords(const std::string& file, int32_t blockStart) {
  if (blockStart < 0) return false;
  TJobRewrite out(file);
  if (!out.Ok()) return false;
  TRecordStream in(file);
  TVectorRecord r{};
  bool closed = false;
  for (int32_t n = 0; !closed && in.Next(r); ++n) {
    if (n < blockStart) continue;
    out.Put(r);
    closed = r.type == 9;
  }
  // If blockStart lies beyond the end, nothing was written; the save is then dropped and the job
  // stays as it is.
  const bool done = PosFinishRewrite(out, out.Written() > 0);
  if (done) RedrawFileView(file, 0);
  return done;
}

// --- the dialogs ---------------------------------------------------------------------------------

namespace {

// The state shared by the dialog's steps. The index is owned by ExportFromPosition and must
// outlive this. markRecord holds the point at which the marker was drawn, which is needed to
// remove it again.
struct TPositionDialog {
  std::string file;
  TJobIndex* index = nullptr;
  TJobPosition pos;
  bool marked = false;
  TVectorRecord markRecord{};
};

bool PosReadRecordAt(const std::string& file, int32_t record, TVectorRecord& out) {
  TRecordStream in(file);
  TVectorRecord r{};
  for (int32_t n = 0; in.Next(r); ++n)
    if (n == record) {
      out = r;
      return true;
    }
  return false;
}

bool PosIsPointRecord(uint8_t type) { return (type >= 10 && type <= 13) || type == 27; }

// Drawing in XOR mode twice at the same point restores the picture, so this one function both
// shows and removes the marker. Records that are not points draw nothing either time.
void PosToggleMarker(TPositionDialog& d) {
  if (!PosIsPointRecord(d.markRecord.type)) return;
  SetDrawColorAndMode(kXorMode, 12);
  DrawPointMarker(12, d.markRecord.x, d.markRecord.y);
  SetDrawColorAndMode(kCopyMode, 13);
}

void PosShowMarker(TPositionDialog& d) {
  // Cleared first, so that a failed read leaves a record of type 0, for which no marker is drawn.
  d.markRecord = TVectorRecord{};
  PosReadRecordAt(d.file, d.pos.record, d.markRecord);
  PosToggleMarker(d);
  d.marked = true;
}

void PosHideMarker(TPositionDialog& d) {
  if (d.marked) PosToggleMarker(d);
  d.marked = false;
}

// Moves the marker to a new position; the path between the old and the new
// record is drawn again, forward in colour 13, back in colour 274.
void PosMoveTo(TPositionDialog& d, const TJobPosition& p) {
  // The marker goes before any line is drawn: a copy-mode line across it would keep the second XOR
  // from restoring the picture.
  PosHideMarker(d);
  const int32_t a = std::min(d.pos.record, p.record), b = std::max(d.pos.record, p.record);
  if (a != b) {
    SetDrawColorAndMode(kCopyMode, p.record > d.pos.record ? 13 : 274);
    TRecordStream in(d.file);
    TVectorRecord r{};
    for (int32_t n = 0; n <= b && in.Next(r); ++n) {
      if (n < a) continue;
      // The first record of the range only places the pen, even if it is a draw, since its segment
      // lies before the range.
      if (PosIsDraw(r.type) && n > a) LineToWorldPoint(r.x, r.y);
      else if (PosIsPointRecord(r.type)) MoveToWorldPoint(r.x, r.y);
    }
    SetDrawColorAndMode(kCopyMode, 13);
  }
  d.pos = p;
  PosShowMarker(d);
}

double PosPointSegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
  const double a = std::hypot(px - x0, py - y0), b = std::hypot(px - x1, py - y1);
  const double l = std::hypot(x1 - x0, y1 - y0);
  // If either end is farther away than the segment is long, the distance to the nearer end is
  // used.
  if (a > l || b > l) return std::min(a, b);
  double product = l * a;
  if (product < 0.0001) product = 0.0001;
  const double cross = (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
  // The cross product divided by l * a is the sine of the angle at the first end, and times a it
  // gives the perpendicular distance. For the segment (0,0) to (10,0) and the point (4,3), a = 5
  // and 30 / 50 = 0.6, which gives 3. The lower limit on the product avoids dividing by zero.
  return a * std::fabs(cross / product);
}

// Takes the drawn segment nearest to the click. By object, the position goes to the start of its
// contour; by point, to the record at the segment's end. Arcs are measured along their chord.
void PosPickByClick(TPositionDialog& d, bool object) {
  TPointRecord click{};
  PromptPoint(GetMessageLine(object ? kMsgPositionObject : kMsgPositionPoint), click);
  if (click.type == 0 || click.type == 255) return;
  TRecordStream in(d.file);
  TVectorRecord r{};
  // Also the reach of the search: if no segment is nearer than this, the position stays as it was.
  double best = 9999;
  int32_t bestRecord = -1, bestContour = 0, contour = -1;
  float px = 0, py = 0;
  for (int32_t n = 0; in.Next(r); ++n) {
    if (PosIsContourStart(r.type)) ++contour;
    if (PosIsDraw(r.type)) {
      const double dist = PosPointSegmentDistance(click.x, click.y, px, py, r.x, r.y);
      if (dist < best) {
        best = dist;
        bestRecord = n;
        bestContour = std::max(contour, 0);
      }
    }
    if (PosIsDraw(r.type) || PosIsContourStart(r.type)) {
      px = r.x;
      py = r.y;
    }
  }
  if (bestRecord < 0) return;
  if (object) PosMoveTo(d, JobPositionByContour(*d.index, bestContour));
  else PosMoveTo(d, JobPositionByRecord(*d.index, d.file, bestRecord));
}

// The spin popup of entries 3-6; the position follows every change.
void PosEnterNumber(TPositionDialog& d, int kind) {
  const TJobIndex& ix = *d.index;
  TSpinValue spin;
  std::string caption;
  spin.step = 1;
  spin.decimals = 0;
  switch (kind) {
    case 3:
      caption = GetMessageLine(kMsgPositionSpinTool);
      // Numbers are shown counting from 1 while the index counts from 0; positionOf takes the 1
      // off again.
      spin.value = float(d.pos.tool + 1);
      spin.min = 1;
      spin.max = float(ix.toolBlockCount);
      break;
    case 4:
      caption = GetMessageLine(kMsgPositionSpinContour);
      spin.value = float(d.pos.contour + 1);
      spin.min = 1;
      spin.max = float(ix.contourCount);
      break;
    case 5: {
      caption = GetMessageLine(kMsgPositionSpinRecord);
      spin.value = float(d.pos.record + 1);
      spin.min = float(ix.contours[0].start + 1);
      // With 100 records and at least one tool block the highest number is 98, that is record 97
      // counted from 0.
      spin.max = float(ix.recordCount - 1 - (ix.toolBlockCount > 0 ? 1 : 0));
      break;
    }
    default: {
      caption = GetMessageLine(kMsgPositionSpinLength);
      spin.value = float(d.pos.length);
      spin.min = 0;
      spin.max = ix.totalLength;
      const float t = ix.totalLength;
      // The longer the path, the coarser the step and the fewer the decimals, so that a long job
      // can still be crossed in a reasonable number of steps.
      if (t < 10000) {
        spin.step = 1;
        spin.decimals = 3;
      } else if (t < 100000) {
        spin.step = 10;
        spin.decimals = 2;
      } else if (t < 1000000) {
        spin.step = 100;
        spin.decimals = 1;
      } else {
        spin.step = 500;
      }
      break;
    }
  }
  if (spin.max < spin.min) spin.max = spin.min;
  auto positionOf = [&](float v) {
    switch (kind) {
      case 3: return JobPositionByTool(ix, int32_t(std::lround(v)) - 1);
      case 4: return JobPositionByContour(ix, int32_t(std::lround(v)) - 1);
      case 5: return JobPositionByRecord(ix, d.file, int32_t(std::lround(v)) - 1);
      default: return JobPositionByLength(ix, d.file, v);
    }
  };
  // Kept because the marker follows the number while it is being changed; exit code 3 goes back to
  // this position.
  const TJobPosition entered = d.pos;
  ResetSpinRunState(spin);
  OpenSpinValuePopup(spin, caption, ClientWidth() / 8 / 8, 10, false);
  WaitForMouseRelease();
  float shown = spin.value;
  do {
    HandleSpinValueEvent(spin);
    if (spin.value != shown && std::isfinite(spin.value)) {
      shown = std::clamp(spin.value, spin.min, spin.max);
      PosMoveTo(d, positionOf(shown));
    }
  } while (spin.exitCode == 0);
  ClosePopupFrame(spin.frame);
  if (spin.exitCode == 3) {
    PosMoveTo(d, entered);
    return;
  }
  // Accepting moves the position even if the number was not changed. From the middle of tool 2,
  // accepting 2 leads to the start of that tool.
  PosMoveTo(d, positionOf(shown));
}

std::string PosPositionCaption(int16_t message, double value, double of, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, " %.*f / %.*f", decimals, value, decimals, of);
  return GetMessageLine(message) + text;
}

void PosTellJobTooLarge() {
  ShowTitledMessage(GetMessageLine(kMsgJobTooLarge) + "\r\n" + GetMessageLine(kMsgJobNotChanged));
}

}  // namespace

// Runs the menu until a position is accepted or the menu is left. Each choice changes only d.pos;
// the job file is rewritten only after the final question has been answered with yes.
void ExportFromPosition(const std::string& file) {
  std::unique_ptr<TJobIndex> index = NewJobIndex();
  if (!BuildJobIndex(file, *index)) {
    PosTellJobTooLarge();
    return;
  }
  if (index->contourCount == 0 || index->toolCount == 0) {
    ShowTitledMessage(GetMessageLine(kMsgKeepToolNothing));
    return;
  }
  TPositionDialog d;
  d.file = file;
  d.index = index.get();
  d.pos = JobPositionByContour(*index, 0);
  PosShowMarker(d);
  std::string help[kPopupHelpLines];
  for (int i = 0; i < 3; ++i) help[i] = GetMessageLine(int16_t(kMsgPositionHelp1 + i));
  for (;;) {
    // The list is built anew on every pass, so that its captions show the position reached by the
    // last choice.
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = MouseY;
    list.title = GetMessageLine(kMsgPositionTitle);
    list.pictureName = "MASCHINEHPGL";
    list.pictureWidth = 170;
    list.pictureHeight = 100;
    list.helpLines = help;
    list.captions[0] = GetMessageLine(kMsgPositionByObject);
    list.names[0] = "PaintObjekt";
    list.captions[1] = GetMessageLine(kMsgPositionByPoint);
    list.names[1] = "AbPosition";
    list.captions[2] = PosPositionCaption(kMsgPositionByTool, d.pos.tool + 1, index->toolBlockCount, 0);
    list.names[2] = "Werkzeug";
    list.captions[3] = PosPositionCaption(kMsgPositionByContour, d.pos.contour + 1, index->contourCount, 0);
    list.names[3] = "PaintObjekt";
    list.captions[4] = PosPositionCaption(kMsgPositionByRecord, d.pos.record + 1, index->recordCount, 0);
    list.names[4] = "AbPosition";
    list.captions[5] = PosPositionCaption(kMsgPositionByLength, d.pos.length, index->totalLength, 3);
    list.names[5] = "AbStartweg";
    list.captions[6] = GetMessageLine(kMsgPositionOk);
    list.names[6] = "OK";
    ShowPopupMenu(list);
    const int n = list.result;
    if (n == 1) PosPickByClick(d, true);
    else if (n == 2) PosPickByClick(d, false);
    else if (n == 3) { if (index->toolBlockCount > 1) PosEnterNumber(d, 3); }
    else if (n == 4) { if (index->contourCount > 1) PosEnterNumber(d, 4); }
    else if (n == 5) { if (index->recordCount > 1) PosEnterNumber(d, 5); }
    else if (n == 6) { if (index->totalLength > 0) PosEnterNumber(d, 6); }
    else if (n == 7) {
      // Any answer but yes returns to the menu with the position and its marker kept.
      if (AskYesNo(GetMessageLine(kMsgPositionAsk) + "\r\n" + GetMessageLine(kMsgPositionAsk2)) != 1) continue;
      // The marker is removed while its record still matches the picture; a successful cut redraws
      // the view.
      PosHideMarker(d);
      const int32_t tool = std::clamp<int32_t>(d.pos.tool, 0, kJobIndexTools - 1);
      if (!CutJobAtRecord(file, index->tools[tool].start, d.pos.record))
        ShowTitledMessage(GetMessageLine(kMsgJobNotChanged));
      return;
    } else {
      break;
    }
  }
  PosHideMarker(d);
}

// Lets the user pick one tool from the list and reduces the job to that tool's block.
void KeepToolBlock(const std::string& file) {
  {
    // Every block must fit the tool list: a longer job is refused whole.
    std::unique_ptr<TJobIndex> index = NewJobIndex();
    if (!BuildJobIndex(file, *index)) {
      PosTellJobTooLarge();
      return;
    }
  }
  auto tools = std::make_unique<TToolRecord[]>(kToolCount);
  // The functions below take a reference to a whole array of kToolCount records, so the heap array
  // is viewed as one.
  TToolRecord(&list)[kToolCount] = *reinterpret_cast<TToolRecord(*)[kToolCount]>(tools.get());
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(list[i], MapLayerToColorIndex(i));
  int32_t positions[kToolCount] = {};
  int32_t count = 0;
  int slot = 0;
  OpenDataFileSlot(file, 1, slot, 0);
  if (slot != 0) {
    ReadToolRecordsFromSlot(list, positions, count, slot);
    CloseDataFileSlot(slot);
  }
  if (count <= 0) {
    ShowTitledMessage(GetMessageLine(kMsgKeepToolNothing));
    return;
  }
  int16_t chosen = 0;
  if (!ShowToolListDialog(GetMessageLine(kMsgKeepToolTitle), list, chosen, int16_t(count - 1), TToolEditorGroup{}))
    return;
  // The block starts four records before the position noted for its tool: position 16 means a
  // start at record 12. A position below 4 would give a negative start and is turned away.
  if (chosen < 0 || chosen >= count || positions[chosen] < 4) return;
  if (!KeepJobRecords(file, positions[chosen] - 4)) ShowTitledMessage(GetMessageLine(kMsgJobNotChanged));
}
