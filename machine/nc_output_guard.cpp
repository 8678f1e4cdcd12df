// What every NC program must satisfy: the block guard and the job check.
// Sections: words of a block; the block guard; feeds; contours kept beside
// their compensated twin; the job check.
#include "machine/nc_output_guard.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "frame/checked_files.h"
#include "machine/nc_dialect.h"
#include "machine/nc_numbers.h"
#include "machine/nc_preview.h"
#include "machine/nc_settings.h"
#include "machine/nc_words.h"
#include "model/tool_header_records.h"
#include "model/vector_store.h"

const char* const kNcGuardedJobName = "VekAR16.TMP";

// --- words of a block --------------------------------------------------------------------

namespace {

bool IsWordLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNameChar(char c) { return IsWordLetter(c) || c == '$' || c == '_' || (c >= '0' && c <= '9'); }
// A letter after one of these continues a name; after a digit it starts a
// word of its own ("G30Z0").
bool ContinuesName(char c) { return IsWordLetter(c) || c == '$' || c == '_'; }
bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }

// The number of a word as the C library reads it (call with a text of digits,
// points and signs): plain digits, most numbers of a block, are worked out
// at once; the others go through a copy. parse: strtod or atoi's reading.
template <typename TValue, typename TParse>
TValue WordNumber(std::string_view number, TParse parse) {
  constexpr size_t kExactDigits = 9;  // below 2^31, exact in both
  if (!number.empty() && number.size() <= kExactDigits &&
      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    int32_t v = 0;
    for (const char c : number) v = v * 10 + (c - '0');
    return TValue(v);
  }
  char copy[32];
  if (number.size() < sizeof copy) {
    std::memcpy(copy, number.data(), number.size());
    copy[number.size()] = '\0';
    return parse(copy);
  }
  return parse(std::string(number).c_str());
}

}  // namespace

TNcBlockWords ReadNcBlockWords(std::string_view text) {
  TNcBlockWords w;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '(' || c == '[') {  // a comment to its closing mark
      const size_t close = text.find(c == '(' ? ')' : ']', i + 1);
      if (close == std::string_view::npos) break;
      i = close + 1;
      continue;
    }
    if (c == ';' || (c == '/' && i + 1 < n && text[i + 1] == '/')) break;  // a comment to the line end
    // A word: a letter that does not continue a name, then its number.
    const bool startsName = IsWordLetter(c) && (i == 0 || !ContinuesName(text[i - 1]));
    if (startsName && i + 1 < n && IsWordLetter(text[i + 1])) {
      // A name ("TRANS", "DIAMON", "Xcall"): an instruction of the control's
      // language, whose axis words are its arguments, not a move.
      w.NoModalMotion = true;
      while (i < n && IsNameChar(text[i])) ++i;
      continue;
    }
    const bool word = startsName && i + 1 < n && StartsNumber(text[i + 1]);
    if (!word) {
      ++i;
      continue;
    }
    const char letter = static_cast<char>(c & ~0x20);
    size_t j = i + 1;
    while (j < n && StartsNumber(text[j])) ++j;
    if (j < n && (text[j] == '=' || text[j] == '[')) {  // "M2=3", "X1[": an assignment, not a word
      i = j;
      continue;
    }
    // Only the numbers of G and M words are read.
    const std::string_view number = text.substr(i + 1, j - i - 1);
    if (letter == 'X' || letter == 'Y' || letter == 'Z') {
      w.Axis = true;
    } else if (letter == 'G') {
      const double v = WordNumber<double>(number, [](const char* t) { return std::strtod(t, nullptr); });
      if (v == 0.0 || v == 1.0 || v == 2.0 || v == 3.0) w.Motion = true;
      if (v == 4.0 || v == 10.0 || v == 28.0 || v == 29.0 || v == 30.0 || v == 31.0 || v == 52.0 || v == 60.0 ||
          v == 65.0 || v == 92.0 || v == 98.0)
        w.NoModalMotion = true;
    } else if (letter == 'M' && number.find('.') == std::string_view::npos) {
      const int m = WordNumber<int>(number, [](const char* t) { return std::atoi(t); });
      if (m == 3 || m == 4 || m == 13 || m == 14) {
        w.SpindleOn = true;
        w.TwoDigitStart = number.size() >= 2 && number[0] == '0';
      } else if (m == 5 || m == 6) {
        w.SpindleOff = true;
      } else if (m == 2 || m == 30 || m == 99 || m == 17) {
        w.EndWord = true;
      }
    }
    i = j;
  }
  return w;
}

// --- the block guard ------------------------------------------------------------------------

void StartNcOutputGuard(TNcOutputGuard& g, const char* rapidForm) {
  g = TNcOutputGuard{};
  // A dialect whose rapid moves are G0 blocks speaks G-code.
  g.Active = rapidForm != nullptr && std::string_view(rapidForm).find("G0") != std::string_view::npos;
}

namespace {

std::string_view StopNcGuardSpindle(TNcOutputGuard& g) {
  g.SpindleRuns = false;
  return g.TwoDigitM ? "M05" : "M5";
}

}  // namespace

std::string_view GuardNcBlock(TNcOutputGuard& g, std::string_view head, std::string_view rest,
                              std::string_view& stopFirst) {
  stopFirst = {};
  if (!g.Active) return {};
  TNcBlockWords w = ReadNcBlockWords(head);
  if (!rest.empty()) {
    const TNcBlockWords r = ReadNcBlockWords(rest);
    w.Axis |= r.Axis;
    w.Motion |= r.Motion;
    w.NoModalMotion |= r.NoModalMotion;
    w.SpindleOn |= r.SpindleOn;
    w.SpindleOff |= r.SpindleOff;
    w.TwoDigitStart |= r.TwoDigitStart;
    w.EndWord |= r.EndWord;
  }
  if (w.EndWord && g.InEnd) {
    g.EndWordSeen = true;
    if (g.SpindleRuns && !w.SpindleOff) stopFirst = StopNcGuardSpindle(g);
  }
  std::string_view front;
  // Blocks before the first motion word position the tool: at rapid.
  if (!g.MotionModeSet && w.Axis && !w.Motion && !w.NoModalMotion) front = "G0 ";
  if (w.Motion || !front.empty()) g.MotionModeSet = true;
  if (w.SpindleOff) g.SpindleRuns = false;
  if (w.SpindleOn) {
    g.SpindleRuns = true;
    g.TwoDigitM = w.TwoDigitStart;
  }
  return front;
}

void BeginNcProgramEndGuard(TNcOutputGuard& g) {
  g.InEnd = true;
  g.EndWordSeen = false;
}

std::string_view FinishNcProgramEndGuard(TNcOutputGuard& g, bool writeFailed) {
  std::string_view stop;
  if (g.Active && g.SpindleRuns && !g.EndWordSeen && !writeFailed) stop = StopNcGuardSpindle(g);
  g.InEnd = false;
  return stop;
}

// --- feeds ------------------------------------------------------------------------------------

bool GoesBelowSurface(float plungeDepth, float deepestPoint) { return !(plungeDepth <= 0.0f) || !(deepestPoint <= 0.0f); }

bool IsNcFeedWritable(const TNcWordsRow& row, const TNcSettings& machine, float feed) {
  // Endless or beyond any machine: a broken job, whatever the dialect writes.
  if (std::isinf(feed) || feed > kMostNcFeed) return false;
  if (row.Feed == kNcFeedNone) return true;
  if (row.MacroWords && GetDialectRecord(machine, machine.CurrentDialect).MacroVariables == 1) return true;
  // A feed of 0, below it or no number gets no feed word at all: the
  // control keeps the last, faster feed (or cuts at none).
  if (!(feed > 0.01f) || !std::isfinite(feed)) return false;
  // The feed the word says, in the word's unit, against the feed set: a
  // word of 0 is no feed, a word off by more than its share is another feed.
  const double v = NcFeedInWordUnit(row, feed);
  const double written =
      row.FeedWhole ? static_cast<double>(RoundHalfEven(v))
                    : std::strtod(FormatNcNumber(row, static_cast<float>(v)).c_str(), nullptr) / NcNumberScale(row);
  if (!(written > 0.0)) return false;
  // A word is off by at most half a unit: only a feed below this can be
  // off by more than the tolerance.
  if (v >= 0.5 / kNcFeedWordTolerance) return true;
  return std::fabs(written - v) <= kNcFeedWordTolerance * v;
}

// --- contours kept beside their compensated twin ----------------------------------------------

namespace {

// Distances of a twin test, mm: the least tolerance, and its share of the
// radius (the offset's round corners are chords: their vertices lie on the
// radius, a corner of the original is up to the chord height nearer).
constexpr double kTwinTolerance = 0.01;
constexpr double kTwinToleranceShare = 0.05;
// A sharp corner of the offset lies farther than the radius from the
// original: up to this many radii.
constexpr double kTwinCornerReach = 4.0;
// Points an arc of the job is sampled with.
constexpr int kArcSamples = 16;
// Grid of the extent lookup, mm, and the largest coordinate a contour of a
// machine job may have (points beyond it, or not finite, take no part).
constexpr double kExtentGrid = 0.05;
constexpr double kCoordinateLimit = 1.0e6;

double DistanceToPolyline(double px, double py, const std::vector<float>& xy) {
  double best = 1e300;
  for (size_t k = 2; k + 1 < xy.size(); k += 2)
    best = std::min(best, DistancePointToSegment(px, py, xy[k - 2], xy[k - 1], xy[k], xy[k + 1]));
  return best;
}

// The least and greatest distance of a's points to b.
std::pair<double, double> DistanceRange(const std::vector<float>& a, const std::vector<float>& b) {
  double lo = 1e300, hi = 0.0;
  for (size_t k = 0; k + 1 < a.size(); k += 2) {
    const double d = DistanceToPolyline(a[k], a[k + 1], b);
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  return {lo, hi};
}

// b lies at the tool radius all along a (or a along b), and neither comes
// nearer anywhere: b is a's offset by the radius.
bool AreTwins(const TNcJobContour& a, const TNcJobContour& b, double r) {
  const double tol = std::max(kTwinTolerance, kTwinToleranceShare * r);
  const auto [aLo, aHi] = DistanceRange(a.Xy, b.Xy);
  const auto [bLo, bHi] = DistanceRange(b.Xy, a.Xy);
  if (aLo < r - tol || bLo < r - tol) return false;
  if (aHi > kTwinCornerReach * r + tol || bHi > kTwinCornerReach * r + tol) return false;
  return aHi <= r + tol || bHi <= r + tol;
}

struct TExtent {
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
};

TExtent ExtentOf(const TNcJobContour& c) {
  TExtent e;
  for (size_t k = 0; k + 1 < c.Xy.size(); k += 2) {
    e.minX = std::min<double>(e.minX, c.Xy[k]);
    e.maxX = std::max<double>(e.maxX, c.Xy[k]);
    e.minY = std::min<double>(e.minY, c.Xy[k + 1]);
    e.maxY = std::max<double>(e.maxY, c.Xy[k + 1]);
  }
  return e;
}

int64_t GridKey(double x, double y) {
  const int64_t gx = std::llround(x / kExtentGrid), gy = std::llround(y / kExtentGrid);
  return gx * 4000003 + gy;
}

// The closed 2D contours of the records (line points and arcs; a contour
// with 3D points is left alone), each with the radius of its tool: the
// records are given one by one with their index (Add), then their count
// (EndContour), so that a job is scanned as it is read, never held whole.
struct TClosedContourScan {
  std::vector<TNcJobContour> contours;
  TNcJobContour current;
  bool open = false, flat = true;
  int32_t toolBlock = 0;
  float radii[2] = {0.0f, 0.0f};
  bool arcPending = false;
  TVectorRecord centre{};

  void Add(int32_t i, const TVectorRecord& r);
  // Ends the open contour at record index at (exclusive).
  void EndContour(int32_t at) {
    if (!open) return;
    open = false;
    current.Last = at;
    const size_t n = current.Xy.size();
    for (const float v : current.Xy) flat = flat && std::fabs(v) < kCoordinateLimit;  // NaN fails too
    if (flat && n >= 8 && std::fabs(current.Xy[0] - current.Xy[n - 2]) <= kTwinTolerance &&
        std::fabs(current.Xy[1] - current.Xy[n - 1]) <= kTwinTolerance &&
        (current.Radii[0] > 0.0f || current.Radii[1] > 0.0f))
      contours.push_back(std::move(current));
    // The points' memory is kept for the next contour (a moved one has none).
    std::vector<float> xy = std::move(current.Xy);
    xy.clear();
    current = TNcJobContour{};
    current.Xy = std::move(xy);
  }
};

void TClosedContourScan::Add(int32_t i, const TVectorRecord& r) {
  switch (r.type) {
    case kRecTool1:
      EndContour(i);
      radii[0] = r.y;  // tip
      radii[1] = r.x;  // shank
      for (float& radius : radii)
        if (!(radius > 0.0f && radius < 1000.0f)) radius = 0.0f;
      break;
    case kRecTool8:
      EndContour(i);
      ++toolBlock;
      break;
    case 11:
      EndContour(i);
      open = true;
      flat = true;
      arcPending = false;
      current.First = i;
      current.ToolBlock = toolBlock;
      current.Radii[0] = radii[0];
      current.Radii[1] = radii[1];
      current.Xy = {r.x, r.y};
      break;
    case 19:
      centre = r;
      arcPending = open;
      break;
    case 10:
      if (!open) break;
      if (arcPending && current.Xy.size() >= 2) {
        const double sx = current.Xy[current.Xy.size() - 2], sy = current.Xy.back();
        const double a0 = std::atan2(sy - centre.y, sx - centre.x);
        double sweep = std::atan2(r.y - centre.y, r.x - centre.x) - a0;
        const bool ccw = IsArcCentreCounterClockwise(centre);
        if (ccw && sweep <= 1e-9) sweep += 2.0 * M_PI;
        if (!ccw && sweep >= -1e-9) sweep -= 2.0 * M_PI;
        const double rad = std::hypot(sx - centre.x, sy - centre.y);
        for (int k = 1; k < kArcSamples; ++k) {
          const double a = a0 + sweep * k / kArcSamples;
          current.Xy.push_back(static_cast<float>(centre.x + rad * std::cos(a)));
          current.Xy.push_back(static_cast<float>(centre.y + rad * std::sin(a)));
        }
      }
      arcPending = false;
      {
        const float x = r.x, y = r.y;  // the packed record's fields, by value
        current.Xy.push_back(x);
        current.Xy.push_back(y);
      }
      break;
    case kRecArc:
      // An arc from the current point (radius, start angle, sweep), as the
      // arc fitting writes it.
      if (!open || current.Xy.size() < 2) break;
      if (!(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z))) {
        flat = false;
        break;
      }
      {
        const double sx = current.Xy[current.Xy.size() - 2], sy = current.Xy.back();
        const double cx = sx - r.x * std::cos(double(r.y)), cy = sy - r.x * std::sin(double(r.y));
        for (int k = 1; k <= kArcSamples; ++k) {
          const double a = double(r.y) + double(r.z) * k / kArcSamples;
          current.Xy.push_back(static_cast<float>(cx + r.x * std::cos(a)));
          current.Xy.push_back(static_cast<float>(cy + r.x * std::sin(a)));
        }
      }
      break;
    case kRecToolFeed:
      // A feed change inside a contour (graded feeds) keeps it whole.
      break;
    case 12:
    case 27:
      flat = false;
      break;
    default:
      if (r.type >= 128) EndContour(i);
      break;
  }
}

std::vector<TNcJobContour> ReadClosedContours(const std::vector<TVectorRecord>& records) {
  TClosedContourScan scan;
  for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) scan.Add(i, records[static_cast<size_t>(i)]);
  scan.EndContour(static_cast<int32_t>(records.size()));
  return std::move(scan.contours);
}

std::vector<TNcJobContour> KeptOriginalsAmong(std::vector<TNcJobContour> contours);

}  // namespace

std::vector<TNcJobContour> FindKeptOriginals(const std::string& jobFile) {
  return FindKeptOriginals(ReadAllVectorRecords(jobFile));
}

std::vector<TNcJobContour> FindKeptOriginals(const std::vector<TVectorRecord>& records) {
  return KeptOriginalsAmong(ReadClosedContours(records));
}

namespace {

// The contours among the closed ones that a compensation kept beside their
// twin, in order.
std::vector<TNcJobContour> KeptOriginalsAmong(std::vector<TNcJobContour> contours) {
  std::vector<TNcJobContour> kept;
  if (contours.size() < 2) return kept;
  // An offset by r outwards widens the extent by r on every side, inwards
  // narrows it: the twin is looked up by its extent's corner.
  std::multimap<int64_t, size_t> byCorner;
  std::vector<TExtent> extents;
  for (size_t i = 0; i < contours.size(); ++i) {
    extents.push_back(ExtentOf(contours[i]));
    byCorner.emplace(GridKey(extents[i].minX, extents[i].minY), i);
  }
  // The contours of the same tool block that are i's twins at one of its
  // tool's radii (later ones only, or all).
  const auto twinsOf = [&](size_t i, bool later) {
    std::vector<size_t> found;
    const auto visit = [&](double x, double y, double r) {
      const auto range = byCorner.equal_range(GridKey(x, y));
      for (auto it = range.first; it != range.second; ++it) {
        const size_t j = it->second;
        if (j == i || (later && j < i) || contours[j].ToolBlock != contours[i].ToolBlock) continue;
        if (std::find(found.begin(), found.end(), j) != found.end()) continue;
        if (AreTwins(contours[i], contours[j], r)) found.push_back(j);
      }
    };
    for (const float radius : contours[i].Radii) {
      if (!(radius > 0.0f)) continue;
      for (const double grow : {double(radius), -double(radius)})
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy)
            visit(extents[i].minX - grow + dx * kExtentGrid, extents[i].minY - grow + dy * kExtentGrid, radius);
    }
    return found;
  };
  // Copies of one contour (a drawing may hold the same outline twice) are
  // one shape: a twin is counted once whatever its copies.
  std::vector<size_t> shape(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    shape[i] = i;
    for (size_t j = 0; j < i; ++j)
      if (contours[j].ToolBlock == contours[i].ToolBlock && contours[j].Xy == contours[i].Xy) {
        shape[i] = shape[j];
        break;
      }
  }
  const auto shapesOf = [&](const std::vector<size_t>& found) {
    std::vector<size_t> shapes;
    for (const size_t j : found)
      if (std::find(shapes.begin(), shapes.end(), shape[j]) == shapes.end()) shapes.push_back(shape[j]);
    return shapes;
  };
  for (size_t i = 0; i < contours.size(); ++i) {
    // The original comes first, its compensated twin after it; a twin that
    // is itself offset again (rings of a clearing) is no compensation.
    const std::vector<size_t> twins = twinsOf(i, true);
    if (twins.empty()) continue;
    bool single = true;
    for (const size_t j : twins)
      if (shapesOf(twinsOf(j, false)).size() != 1) single = false;
    if (single) kept.push_back(contours[i]);
  }
  return kept;
}

// The message that refuses a job for this feed, or 0 when it is written as
// asked.
int16_t FeedRefusal(const TNcWordsRow& row, const TNcSettings& machine, float feed) {
  if (IsNcFeedWritable(row, machine, feed)) return 0;
  return feed > 0.0f && feed <= kMostNcFeed ? kMsgNcFeedTooSmall : kMsgNcFeedZero;
}

// The feeds of a job as the writer uses them. Every XY feed is used. A Z
// feed only by a tool block that goes below the surface (its plunge depth,
// a 3D point or a start with its own depth below it): a 2D job whose tool
// has no Z feed goes out as the machine run sends it. A block runs from its
// tool's first record (150) to the next tool's; records ahead of the first
// tool cut with its values and belong to its block. A Z feed record below 0
// (or no number) is no change: a block without a Z feed of its own before
// its first path record uses the one in force.
class TJobFeedScan {
 public:
  TJobFeedScan(const TNcWordsRow& row, const TNcSettings& machine) : row_(row), machine_(machine) {}
  void Add(const TVectorRecord& r) {
    switch (r.type) {
      case kRecTool1:
        if (toolSeen_) EndBlock();
        toolSeen_ = true;
        break;
      case kRecTool6:
        if (r.z >= 0.0f) {
          inForce_ = RefusalOf(r.z);
          if (blockZ_ == 0) blockZ_ = inForce_;
          ownZ_ = true;
        }
        break;
      case kRecToolFeed:
        Refuse(RefusalOf(r.x));
        if (GoesBelowSurface(r.y, 0.0f)) goesDown_ = true;
        break;
      case kRecLinePoint:
      case kRecContourStart:
      case kRecArc:
      case kRecArcCentre:
        if (!ownZ_) carriedUsed_ = true;
        break;
      case kRec3DPoint:
      case kRecAltContourStart:
        if (!ownZ_) carriedUsed_ = true;
        if (GoesBelowSurface(0.0f, r.z)) goesDown_ = true;
        break;
      default:
        break;
    }
  }
  // Ends the block open (at the job's end).
  void EndBlock() {
    if (goesDown_) Refuse(carriedUsed_ && carried_ != 0 ? carried_ : blockZ_);
    carried_ = inForce_;
    blockZ_ = 0;
    goesDown_ = ownZ_ = carriedUsed_ = false;
  }
  // The refusing message of the first feed used that cannot be written, else 0.
  int16_t Refusal() const { return refusal_; }

 private:
  int16_t RefusalOf(float feed) const { return FeedRefusal(row_, machine_, feed); }
  void Refuse(int16_t message) {
    if (refusal_ == 0) refusal_ = message;
  }
  const TNcWordsRow& row_;
  const TNcSettings& machine_;
  int16_t refusal_ = 0;
  int16_t inForce_ = 0;   // the refusal of the Z feed in force (0: it is written as asked)
  int16_t carried_ = 0;   // that of the Z feed in force when the block began
  int16_t blockZ_ = 0;    // the first refusal among the block's own Z feeds
  bool toolSeen_ = false;
  bool ownZ_ = false;        // the block set a Z feed
  bool carriedUsed_ = false; // a path record came before it
  bool goesDown_ = false;
};

// One pass over the job file in blocks: the feeds checked (the refusing
// message of the first used that cannot be written in feedRefusal, else 0)
// and the closed contours collected. False when the file could not be read
// whole; a missing file holds no records.
bool ScanJobFileInBlocks(const TNcWordsRow& row, const TNcSettings& machine, const std::string& name,
                         int16_t& feedRefusal, TClosedContourScan& scan) {
  feedRefusal = 0;
  if (name.empty() || !plat::FileExists(name)) return true;
  TFileRec file;
  AssignFileChecked(file, name);
  ResetFileChecked(file, kVectorRecordSize, 0);
  if (file.state < plat::kFileInput) return false;
  const int64_t count =
      std::clamp<int64_t>(plat::FileSize(file), 0, INT32_MAX / int64_t(kVectorRecordSize));  // whole records
  // A block as large as the job needs (most jobs are a few hundred records):
  // clearing 65536 records for each export was most of a short export's time.
  constexpr int32_t kBlock = 65536;
  std::vector<TVectorRecord> block(static_cast<size_t>(std::clamp<int64_t>(count, 1, kBlock)));
  bool whole = true;
  TJobFeedScan feeds(row, machine);
  for (int64_t at = 0; at < count && whole;) {
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(kBlock, count - at));
    const int32_t got = ReadBlockLongChecked(file, block.data(), want);
    whole = got == want;
    for (int32_t k = 0; k < std::max(got, 0) && feeds.Refusal() == 0; ++k) {
      const TVectorRecord& r = block[static_cast<size_t>(k)];
      feeds.Add(r);
      scan.Add(static_cast<int32_t>(at + k), r);
    }
    at += std::max(got, 0);
  }
  CloseFileChecked(file);
  feeds.EndBlock();
  feedRefusal = feeds.Refusal();
  scan.EndContour(static_cast<int32_t>(count));
  return whole;
}

}  // namespace

// --- the job check ------------------------------------------------------------------------------

bool CheckNcJobBeforeOutput(const TNcWordsRow& row, const TNcSettings& machine, std::string& inputFileName) {
  // A job that cannot be read whole counts as empty here: the writer's own
  // reading tells the failure.
  int16_t feedRefusal = 0;
  TClosedContourScan scan;
  if (!ScanJobFileInBlocks(row, machine, inputFileName, feedRefusal, scan)) return true;
  if (feedRefusal != 0) {
    NcPreview.JobCheck(feedRefusal);
    return false;
  }
  const std::vector<TNcJobContour> kept = KeptOriginalsAmong(std::move(scan.contours));
  if (kept.empty()) return true;
  NcPreview.JobCheck(kMsgNcOriginalLeftOut);
  // Rare: the job is read again whole to leave the kept originals out.
  const std::vector<TVectorRecord> records = ReadAllVectorRecords(inputFileName);
  std::vector<TVectorRecord> cut;
  cut.reserve(records.size());
  size_t next = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(records.size()); ++i) {
    if (next < kept.size() && i >= kept[next].First) {
      // The feed changes inside a left-out contour still hold for what follows.
      for (; i < kept[next].Last; ++i)
        if (records[static_cast<size_t>(i)].type == kRecToolFeed) cut.push_back(records[static_cast<size_t>(i)]);
      --i;
      ++next;
      continue;
    }
    cut.push_back(records[static_cast<size_t>(i)]);
  }
  assert(next == kept.size());
  if (!WriteVectorRecords(kNcGuardedJobName, cut.data(), cut.size(), false)) return false;
  inputFileName = kNcGuardedJobName;
  return true;
}
