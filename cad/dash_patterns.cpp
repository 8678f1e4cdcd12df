#include "cad/dash_patterns.h"

#include <cmath>

#include "model/geometry_tolerances.h"
#include "frame/layer_colours.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

constexpr int kDashColour = 12;

struct TDashState {
  TDashPattern base{};
  double lengths[kMaxDashElements] = {};  // the working copy, fitted per contour
  int count = 1;
  int index = 1;  // next element, 1 .. count
  double remaining = 0.0;
  bool drawn = true;
  TVectorRecord last{};
  std::vector<TVectorRecord>* output = nullptr;
  bool overflow = false;
};

void NextDashElement(TDashState& s) {
  if (s.index > s.count) s.index = 1;
  const double length = s.lengths[s.index - 1];
  s.remaining = std::fabs(length);
  s.drawn = length >= 0.0;
  ++s.index;
}

void EmitDashRecord(TDashState& s, const TVectorRecord& r) {
  if (static_cast<int64_t>(s.output->size()) >= kMaxDashOutputRecords) {
    s.overflow = true;
    return;
  }
  s.output->push_back(r);
}

void FitDashPatternToContour(TDashState& s, double contourLength, bool fit) {
  for (int i = 0; i < kMaxDashElements; ++i) s.lengths[i] = s.base.lengths[i];
  if (!fit || s.count < 2 || !(s.base.total > 0.0f)) return;
  const double n = std::nearbyint(contourLength / s.base.total);
  if (n < 2.0) return;
  const double scale = contourLength / n / s.base.total;
  for (int i = 0; i < s.count; ++i) s.lengths[i] *= scale;
}

// The rest of the segment after the splits: drawn records are emitted and
// the element's remaining length shrinks.
void FinishDashRecord(TDashState& s, const TVectorRecord& r, double rest) {
  if (rest == 0.0) return;
  if (s.drawn) EmitDashRecord(s, r);
  s.remaining -= rest;
}

// True when the contour's dashes cannot fit the room the output has left:
// every element that ends along it gives a record, except where the end
// falls on one of the contour's own records. Known before the walk, so that
// a contour millions of periods long is refused at once.
bool DashesExceedRoom(const TDashState& s, const std::vector<TVectorRecord>& contour, double contourLength) {
  if (s.count < 2) return false;
  double period = 0.0;
  for (int i = 0; i < s.count; ++i) period += std::fabs(s.lengths[i]);
  if (!(period > 0.0)) return false;
  const double ends = (std::floor(contourLength / period) - 1.0) * s.count - double(contour.size());
  const double room = double(kMaxDashOutputRecords) - double(s.output->size());
  return ends > room;
}

void DashContour(TDashState& s, const std::vector<TVectorRecord>& contour, bool fit, double contourLength) {
  FitDashPatternToContour(s, contourLength, fit);
  if (DashesExceedRoom(s, contour, contourLength)) {
    s.overflow = true;
    return;
  }
  for (const TVectorRecord& r : contour) {
    if (r.type == kRecContourStart) {
      s.index = 1;
      NextDashElement(s);
      EmitDashRecord(s, r);
    } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      if (s.count == 1) {
        EmitDashRecord(s, r);
      } else {
        const double dx = double(r.x) - s.last.x, dy = double(r.y) - s.last.y;
        const double length = std::hypot(dx, dy);
        double rest = length;
        double along = 0.0;
        // Zero-length elements still count: a piece of no length is a point.
        while (rest > s.remaining + kDashTolerance || (rest > 0.0 && s.remaining == 0.0)) {
          along += s.remaining;
          TVectorRecord cut{};
          const double t = length > 0.0 ? along / length : 0.0;
          cut.x = static_cast<float>(s.last.x + dx * t);
          cut.y = static_cast<float>(s.last.y + dy * t);
          if (s.drawn) {
            cut.type = r.type;
            cut.z = r.z;
          } else {
            cut.type = kRecContourStart;
            cut.z = 0.0f;
          }
          EmitDashRecord(s, cut);
          rest -= s.remaining;
          NextDashElement(s);
          if (s.overflow) return;
        }
        if (rest < 0.0) rest = 0.0;
        // Within the tolerance the element ends on the record itself.
        if (rest > s.remaining) rest = s.remaining;
        FinishDashRecord(s, r, rest);
      }
    }
    s.last = r;
    if (s.overflow) return;
  }
}

}  // namespace

bool ApplyDashPattern(const TVectorRecord* input, int32_t count, std::vector<TVectorRecord>& output, bool fit,
                      TDashPattern pattern, int32_t& outputCount) {
  output.clear();
  outputCount = 0;
  if (pattern.count < 1 || pattern.count > kMaxDashElements) return false;
  // Repeating elements that are all of no length would never get along a
  // segment.
  double sum = 0.0;
  for (int i = 0; i < pattern.count; ++i) sum += std::fabs(double(pattern.lengths[i]));
  if (pattern.count >= 2 && !(sum > 0.0)) return false;
  if (!std::isfinite(sum)) return false;
  TDashState s;
  s.base = pattern;
  s.count = pattern.count;
  s.output = &output;
  s.index = 1;
  for (int i = 0; i < kMaxDashElements; ++i) s.lengths[i] = pattern.lengths[i];
  NextDashElement(s);
  std::vector<TVectorRecord> contour;
  double contourLength = 0.0;
  for (int32_t i = 0; i < count && input != nullptr; ++i) {
    TVectorRecord r = input[i];
    if (r.type != kRecContourStart && r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (r.type == kRecContourStart && !contour.empty()) {
      DashContour(s, contour, fit, contourLength);
      contour.clear();
      contourLength = 0.0;
    }
    // Points before any start: the first of them starts their contour.
    if (contour.empty()) r.type = kRecContourStart;
    else contourLength += std::hypot(double(r.x) - contour.back().x, double(r.y) - contour.back().y);
    contour.push_back(r);
    if (s.overflow) break;
  }
  if (!contour.empty() && !s.overflow) DashContour(s, contour, fit, contourLength);
  if (s.overflow) {
    output.clear();
    return false;
  }
  outputCount = static_cast<int32_t>(output.size());
  return true;
}

void DashVectorFile(const std::string& source, const std::string& target, const TDashPattern& pattern, bool fit) {
  QuietFileError = 0;
  TVectorArray array;
  // Arcs and curves are dashed along their shape, as line points: the
  // dashes would otherwise take a chord across each of them.
  if (!LoadRecordsAsLines(source, array)) {
    if (QuietFileError == 0) QuietFileError = 1011;
    return;
  }
  std::vector<TVectorRecord> output;
  int32_t outputCount = 0;
  const bool ok = ApplyDashPattern(array.records, array.count, output, fit, pattern, outputCount);
  // The solid contours on the screen give way to their dashes.
  if (ok) DrawVectorRecords(array.records, size_t(array.count), kCopyMode, PaperColor, 0);
  FreeRecordArray(array);
  if (!ok) {
    QuietFileError = 1101;
    return;
  }
  DrawVectorRecords(output.data(), output.size(), kCopyMode, kDashColour, 0);
  TVectorArray result;
  result.records = output.data();
  result.count = outputCount;
  result.capacity = outputCount;
  WriteRecordArrayToFile(target, result);
}
