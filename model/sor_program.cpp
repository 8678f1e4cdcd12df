// The SOR engraving program interpreter.
// Sections: lines, keywords and fields; the label pass; output and moves;
// corners and arcs; statements and calls; the run.
#include "model/sor_program.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/import_report.h"
#include "frame/system_services.h"
#include "model/arcs_to_points.h"
#include "model/model_hooks.h"

namespace {

constexpr int16_t kMsgSorTooDeep = 8120;
constexpr int16_t kMsgSorTooLarge = 8121;
constexpr int16_t kMsgSorNoDirection = 5042;
constexpr double kSorDegree = kPi / 180.0;
constexpr double kSorCornerGap = 0.05;        // a corner's sides must be longer in x or y
constexpr double kSorCornerStraight = 0.01;   // no rounding of a turn within this of pi
constexpr int kSorRaiseSteps = 1000;          // "OP": at most this many raises of y1 by 0.001
constexpr double kSorLargestNumber = 1.0e9;
constexpr int kSorEscapePollStatements = 256;

// --- lines, keywords and fields --------------------------------------------------------------

bool IsSorNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == '.'; }

// The upper-cased text up to the first space, at most 9 characters. Leading spaces are not
// skipped, so an indented line gives an empty keyword and Execute passes over it.
std::string SorKeyword(const std::string& line) {
  std::string key;
  for (size_t i = 0; i < line.size() && line[i] != ' ' && key.size() < 9; ++i)
    key += char(std::toupper(static_cast<unsigned char>(line[i])));
  return key;
}

// Moves at past the name and returns an empty string when something else stands there. Case is
// kept: keywords match in either case, names only exactly.
std::string ReadSorName(const std::string& line, size_t& at) {
  while (at < line.size() && line[at] == ' ') ++at;
  std::string name;
  while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_'))
    name += line[at++];
  return name;
}

// A Pascal Val of a real: sign, digits, an optional point with digits; the whole text.
bool ConvertSorNumberText(const std::string& text, double& value) {
  return ParsePlainDecimal(text, kSorLargestNumber, value);
}

}  // namespace

// Skips to the next number character and leaves at behind the number, so successive calls read
// successive fields. A ';' ends the line for numbers. On a missing or bad number value is 0.
int ReadSorNumber(const std::string& line, size_t& at, double& value) {
  value = 0.0;
  while (at < line.size() && !IsSorNumberChar(line[at])) {
    if (line[at] == ';') at = line.size();
    else ++at;
  }
  std::string text;
  while (at < line.size() && IsSorNumberChar(line[at])) text += line[at++];
  if (text.empty()) return kSorNoNumber;
  // A comma is a decimal mark, not a separator: "10,20" is the one number 10.20, and fields have
  // to be parted by other characters such as spaces.
  const size_t comma = text.find(',');
  if (comma != std::string::npos) text[comma] = '.';
  double v = 0.0;
  if (!ConvertSorNumberText(text, v)) return kSorBadNumber;
  value = v;
  return kSorOk;
}

// Codes without a case, kSorOk and kSorStopped among them, give an empty text.
std::string SorResultText(uint8_t result) {
  switch (result) {
    case kSorNestedPr: return "Schleifenfehler im SOR-Format";
    case kSorTooManyLabels: return "zu viele Unterprogramme";
    case kSorNoMain: return "Schl\x81sselwort MAIN nicht gefunden";
    case kSorWriteError: return "Datei Schreibfehler";
    case kSorNoNumber: return "keine Zahl";
    case kSorBadNumber: return GetMessageText(kMsgSorBadNumber, -39);
    case kSorCornerError: return "Verrundungsfehler";
    case kSorTooDeep: return GetMessageText(kMsgSorTooDeep, -39);
    case kSorTooLarge: return GetMessageText(kMsgSorTooLarge, -39);
    case kSorNoDirection: return GetMessageText(kMsgSorNoDirection, -39);
    default: return std::string();
  }
}

namespace {

struct TSorLabel {
  std::string name;
  // Index into lines_ of the label's PR line.
  int line = 0;
};

struct TSorPoint {
  double x = 0, y = 0;
};

// Interprets a program in two passes: IndexLines stores the lines and finds the labels, then
// RunStatements executes from MAIN and recurses through Call. Output goes straight into
// run_.records, and a call transforms the records its label added once they are there. Any result
// other than kSorOk ends the statement loops, so code that sets one usually checks first that no
// earlier code is overwritten.
class TSorInterpreter {
 public:
  explicit TSorInterpreter(TSorRun& run) : run_(run) {}

  void Run(const std::string& text) {
    IndexLines(text);
    // A missing MAIN is told whatever the first pass found.
    if (labels_[0].name != "MAIN") {
      run_.result = kSorNoMain;
      return;
    }
    if (run_.result != kSorOk) return;
    RunStatements(0, 0);
  }

 private:
  // --- the label pass ---------------------------------------------------------------------------
  void IndexLines(const std::string& text) {
    // Slot 0 is kept for MAIN wherever it stands in the text, which lets Call use 0 for "not
    // found".
    labels_.assign(1, TSorLabel{});
    size_t start = 0;
    bool inBlock = false;
    while (start < text.size() && run_.result == kSorOk) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > size_t(kSorLineChars)) line.resize(kSorLineChars);
      start = end + 1;
      lines_.push_back(line);
      const std::string key = SorKeyword(line);
      if (key == "PR") {
        if (inBlock) {
          run_.result = kSorNestedPr;
        } else if (labels_.size() >= size_t(kSorMaxLabels)) {
          // The limit counts the slot kept for MAIN as well.
          run_.result = kSorTooManyLabels;
        } else {
          inBlock = true;
          size_t at = 2;
          // Names are cut to 8 characters here and in Call alike, so longer names match by their
          // first 8.
          std::string name = ReadSorName(line, at).substr(0, 8);
          if (name == "MAIN") labels_[0] = TSorLabel{name, int(lines_.size()) - 1};
          else labels_.push_back(TSorLabel{name, int(lines_.size()) - 1});
        }
      } else if (key == "END") {
        inBlock = false;
      }
      if (EscapePressed()) run_.result = kSorStopped;
    }
    // Set when the last block has no END. This is no error: the program still runs, and
    // RunStatements stops at the last line.
    run_.cut = inBlock && run_.result == kSorOk;
  }

  bool EscapePressed() {
    // Without a hook, or with polling off, the run cannot be stopped by the key.
    return run_.pollEscape && ModelUiDoor.checkEscape != nullptr && ModelUiDoor.checkEscape() != 0;
  }

  // --- output and moves ---------------------------------------------------------------------
  void Put(uint8_t type, double x, double y, double z) {
    // A point beyond any drawing (a scale compounded through nested calls)
    // ends the run as one too large: its record would hold no number.
    const bool inRange =
        std::fabs(x) <= kSorLargestNumber && std::fabs(y) <= kSorLargestNumber && std::fabs(z) <= kSorLargestNumber;
    // NaN fails the range comparisons and so also counts as out of range.
    if (run_.records.size() >= kSorMaxRecords || !inRange) {
      if (run_.result == kSorOk) run_.result = kSorTooLarge;
      return;
    }
    bool startsContour = false;
    // A point the tally turns down leaves no record; one it reports as starting a contour is
    // written as a start although it was drawn as a line.
    if (!KeepImportPoint(run_.tally, x, y, z, startsContour)) return;
    if (startsContour && type == kRecLinePoint) type = kRecContourStart;
    run_.records.push_back(TVectorRecord{type, float(x), float(y), float(z)});
  }

  void WritePendingMove() {
    // Moves are written late, so of several in a row only the last leaves a record: M 0 0, M 5 5,
    // D 10 5 gives a start at (5, 5) and a line to (10, 5).
    if (!movePending_) return;
    Put(kRecContourStart, lastMove_.x, lastMove_.y, 0.0);
    movePending_ = false;
  }

  void Move(double x, double y) {
    if (hasMove_ && lastMove_.x == x && lastMove_.y == y) return;
    hasMove_ = true;
    lastMove_ = TSorPoint{x, y};
    movePending_ = true;
    previous_ = current_;
    current_ = lastMove_;
    // A radius set before a move does not carry over to the contour after it.
    radius_ = 0.0;
  }

  void Draw(double x, double y) {
    if (radius_ > 0.0) {
      // A radius right after a move has no corner to round.
      if (!movePending_ && !run_.records.empty() && run_.records.back().type == kRecLinePoint) RoundCorner(x, y);
      // A radius serves one corner only, whether or not it could be rounded.
      radius_ = 0.0;
    }
    // Has to come before the line point, which needs its contour start in front of it.
    WritePendingMove();
    Put(kRecLinePoint, x, y, 0.0);
    previous_ = current_;
    current_ = TSorPoint{x, y};
  }

  // --- corners and arcs ----------------------------------------------------------------------
  void RoundCorner(double nx, double ny) {
    // Rounds the corner c between the sides p-c and c-n. With p (0, 0), c (10, 0), n (10, 10) and
    // radius 2, the turn is 90 degrees and t is 2, so the fillet runs from (8, 0) about centre (8,
    // 2) to (10, 2).
    const TSorPoint p = previous_, c = current_;
    const double ax = c.x - p.x, ay = c.y - p.y, bx = nx - c.x, by = ny - c.y;
    const auto tiny = [](double dx, double dy) { return std::fabs(dx) < kSorCornerGap && std::fabs(dy) < kSorCornerGap; };
    if (tiny(ax, ay) || tiny(bx, by) || tiny(nx - p.x, ny - p.y)) {
      run_.result = kSorCornerError;
      return;
    }
    // The signed turn between the sides: 0 straight on, positive to the left, near pi either way
    // for a reversal, where the tangent below would grow without limit.
    const double theta = std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    if (std::fabs(theta) > kPi - kSorCornerStraight) {
      run_.result = kSorCornerError;
      return;
    }
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    // Distance from the corner to each tangent point. If it exceeds either side, the fillet would
    // begin or end beyond that side.
    const double t = std::fabs(radius_ * std::tan(theta / 2.0));
    if (t > la || t > lb) {
      run_.result = kSorCornerError;
      return;
    }
    // The corner point is taken back: the fillet replaces it.
    run_.records.pop_back();
    const double tx = p.x + (1.0 - t / la) * ax, ty = p.y + (1.0 - t / la) * ay;
    Put(kRecLinePoint, tx, ty, 0.0);
    // The fillet's centre lies inside the turn, radius_ from the tangent point.
    const double side = theta > 0.0 ? 1.0 : -1.0;
    // The left normal of the incoming side, turned over for a right turn so that it points into
    // the corner.
    const double ux = -ay / la * side, uy = ax / la * side;
    const double cx = tx + ux * radius_, cy = ty + uy * radius_;
    const double a0 = std::atan2(ty - cy, tx - cx);
    TVectorRecord points[kMaxSampledPoints];
    uint16_t count = 0;
    ApproximateArcToPoints(points, count, float(tx), float(ty), 0.0f, float(radius_), float(radius_), float(a0),
                           float(theta));
    // Caps the count at the size of the array before the loop reads it.
    count = std::min<uint16_t>(count, uint16_t(kMaxSampledPoints));
    TSorPoint last{tx, ty};
    for (uint16_t i = 0; i < count; ++i) {
      Put(kRecLinePoint, points[i].x, points[i].y, 0.0);
      last = TSorPoint{points[i].x, points[i].y};
    }
    // Draw copies this into previous_, so the next corner is measured from the fillet's end and
    // not from the corner that was taken back.
    current_ = last;
  }

  // An arc about (cx, cy) from a0 over s (radians), every point drawn.
  void DrawArc(double a0, double s, double r, double cx, double cy) {
    if (!std::isfinite(a0) || !std::isfinite(s) || !std::isfinite(r)) return;
    // A full circle starts a contour at its own first point. For a part arc the point at a0 is not
    // drawn, so the line to the first arc point leaves from the current position.
    if (std::fabs(s) == 2.0 * kPi) Move(cx + r * std::cos(a0), cy + r * std::sin(a0));
    // Points per radian, growing with the radius. The upper limit is applied after the lower one
    // and wins if the two conflict.
    double n = r / 8.0 * double(ArcResolution);
    if (n < ArcPointsPerRadian) n = ArcPointsPerRadian;
    if (n > ArcStepAngle) n = ArcStepAngle;
    if (!(n > 0.0)) n = 1.0;
    const double k = s * n;
    // With n negative, i / n steps backwards from a0, in the direction of the sweep.
    if (k < 0.0) n = -n;
    if (std::fabs(k) > 2.0) {
      // One step fewer than the rounded count, because the end is drawn separately at exactly a0 +
      // s. For k = 4.3 that is 3 inner points and then the end.
      const int64_t steps = int64_t(std::nearbyint(std::fabs(k))) - 1;
      for (int64_t i = 1; i <= steps; ++i) {
        const double a = a0 + double(i) / n;
        Draw(cx + r * std::cos(a), cy + r * std::sin(a));
      }
    } else {
      // An arc too short for steps gets its middle point and its end.
      Draw(cx + r * std::cos(a0 + s / 2.0), cy + r * std::sin(a0 + s / 2.0));
    }
    Draw(cx + r * std::cos(a0 + s), cy + r * std::sin(a0 + s));
  }

  static double AngleOnCircle(double px, double py, double cx, double cy, double r) {
    const double q = (px - cx) / r;
    // The arc cosine of q written through atan, giving 0 to pi; points below the centre are then
    // mirrored into pi to 2 pi. The 1.00001 keeps the root off zero at q = 1 or -1, so a point at
    // angle 0 reads as about 0.003.
    double a = kPi / 2.0 - std::atan(q / std::sqrt(std::fabs(1.00001 - q * q)));
    if (py < cy) a = 2.0 * kPi - a;
    return a;
  }

  static double SweepBetween(double a0, double a1, bool counterClockwise) {
    // Expects both angles within 0 to 2 pi. Counterclockwise from 350 to 10 degrees gives -340 +
    // 360 = 20; from 10 to 350 gives 700, brought back to 340. Equal angles give a full turn,
    // which DrawArc treats as a closed circle.
    double s = counterClockwise ? a1 - a0 + 2.0 * kPi : a1 - a0 - 2.0 * kPi;
    if (s > 2.0 * kPi) s -= 2.0 * kPi;
    else if (s < -2.0 * kPi) s += 2.0 * kPi;
    return s;
  }

  void ArcThroughPoints(const double (&f)[6]) {
    double y1 = f[1];
    const double x1 = f[0], x2 = f[2], y2 = f[3], x3 = f[4], y3 = f[5];
    // y1 raised in double, a bounded number of times: far out a step of
    // 0.001 changes nothing and the chords stay level.
    for (int i = 0; i < kSorRaiseSteps && (y2 - y1 == 0.0 || y3 - y1 == 0.0); ++i) y1 += 0.001;
    // The slopes below divide by both differences, so chords that are still level give no arc.
    if (y2 - y1 == 0.0 || y3 - y1 == 0.0) return;
    const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
    if (ax / ay == bx / by) return;  // equal slopes: no circle
    const double det = 2.0 * (ax * by - ay * bx);
    if (det == 0.0 || !std::isfinite(det)) return;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
    // The centre of the circle through the three points, worked out relative to the first. For (0,
    // 0), (2, 4), (8, 4), det is -48 and the centre is (5, 0) with radius 5.
    const double ux = x1 + (by * a2 - ay * b2) / det, uy = y1 + (ax * b2 - bx * a2) / det;
    const double r = std::hypot(x1 - ux, y1 - uy);
    if (!(r > 0.0) || !std::isfinite(r)) return;
    const double a0 = AngleOnCircle(x1, y1, ux, uy, r), a1 = AngleOnCircle(x3, y3, ux, uy, r);
    if (current_.x != x1 || current_.y != y1) Move(x1, y1);
    // The middle point serves only to choose the direction: a positive cross product means the
    // three points turn counterclockwise.
    DrawArc(a0, SweepBetween(a0, a1, ax * by - ay * bx > 0.0), r, ux, uy);
  }

  // --- statements and calls ------------------------------------------------------------------
  // Reads count numbers; the first code other than 0 becomes the result
  // (the statement still runs with 0 for the bad number).
  void Numbers(const std::string& line, size_t& at, double* f, int count) {
    for (int i = 0; i < count; ++i) {
      const int code = ReadSorNumber(line, at, f[i]);
      if (code != kSorOk && run_.result == kSorOk) run_.result = uint8_t(code);
    }
  }

  // Fields in order: name, scale, scale factor per repeat, angle, angle added per repeat, mirror
  // axes, repeat count. "CALL SUB 2" is complete: the missing factor becomes 1, the rest 0, and
  // the label runs once at double size.
  void Call(const std::string& line, size_t at, int depth) {
    const std::string name = ReadSorName(line, at).substr(0, 8);
    double v[4] = {};
    uint8_t code = kSorOk;
    for (double& value : v) {
      const int c = ReadSorNumber(line, at, value);
      if (c != kSorOk && code == kSorOk) code = uint8_t(c);
    }
    const std::string axes = ReadSorName(line, at).substr(0, 3);
    double count = 0.0;
    const int c = ReadSorNumber(line, at, count);
    if (c != kSorOk && code == kSorOk) code = uint8_t(c);
    // A missing number: the trailing fields may be left out.
    if (code == kSorNoNumber) code = kSorOk;
    if (code != kSorOk) {
      run_.result = code;
      return;
    }
    // Values outside 0.0001 to 10000 become 1, which also covers the 0 of a field left out.
    double scale = (v[0] < 0.0001 || v[0] > 10000.0) ? 1.0 : v[0];
    const double factor = (v[1] < 0.0001 || v[1] > 10000.0) ? 1.0 : v[1];
    double angle = v[2];
    int label = 0;
    for (size_t i = 1; i < labels_.size(); ++i) {
      if (labels_[i].name == name) {
        label = int(i);
        break;
      }
    }
    // An unknown name is passed over without an error. The search starts at 1, so MAIN cannot be
    // called either.
    if (label == 0) return;
    if (depth >= kSorMaxCallDepth) {
      run_.result = kSorTooDeep;
      return;
    }
    // A move pending from the caller is the caller's: written before the
    // call's output, which is placed at the call position.
    WritePendingMove();
    const bool mirrorX = axes.find('X') != std::string::npos, mirrorY = axes.find('Y') != std::string::npos;
    TSorPoint state = current_;
    const int64_t repeats = int64_t(std::nearbyint(count));
    // The count is of repeats after the first run: 2 gives three runs, and a negative count gives
    // none.
    for (int64_t i = 0; i <= repeats && run_.result == kSorOk; ++i) {
      // Marks where this run's output begins. Records of nested calls lie behind it too and are
      // placed again, so their scales and angles compound.
      const size_t first = run_.records.size();
      // Each run draws about its own origin, placed at the call state.
      current_ = previous_ = TSorPoint{};
      RunStatements(label, depth + 1);
      // A move left pending belongs to this run's output.
      WritePendingMove();
      const double a = angle * kSorDegree, ca = std::cos(a), sa = std::sin(a);
      const auto place = [&](double& x, double& y) {
        const double sx = x * scale, sy = y * scale;
        // The order is scale, turn, mirror, shift. The point (10, 0) at scale 2, angle 0, mirrored
        // in X and called from (5, 5), goes to (20, 0), then (-20, 0), then (-15, 5).
        double rx = sx * ca - sy * sa, ry = sx * sa + sy * ca;
        if (mirrorX) rx = -rx;
        if (mirrorY) ry = -ry;
        x = rx + state.x;
        y = ry + state.y;
      };
      for (size_t r = first; r < run_.records.size(); ++r) {
        TVectorRecord& record = run_.records[r];
        // A record such as kRecLayer holds a number in x, not a position, and must not be scaled
        // or turned.
        if (!IsContourPointType(record.type)) continue;
        double x = record.x, y = record.y;
        place(x, y);
        // A scale compounded through nested calls can carry a point beyond
        // any drawing: the run ends as one too large, without this output.
        if (!(std::fabs(x) <= kSorLargestNumber && std::fabs(y) <= kSorLargestNumber)) {
          if (run_.result == kSorOk) run_.result = kSorTooLarge;
          run_.records.resize(first);
          break;
        }
        record.x = float(x);
        record.y = float(y);
      }
      // The end of one run is the origin of the next. A label ending at (10, 0), called from (0,
      // 0) with factor 0.5 and 2 repeats, ends its runs at x = 10, 15 and 17.5.
      place(current_.x, current_.y);
      state = current_;
      // Applied after the run, so the first run has the scale and angle as given.
      scale *= factor;
      angle += v[3];
    }
    current_ = state;
  }

  void Execute(const std::string& key, const std::string& line, int depth, bool& ended) {
    size_t at = key.size();
    double f[6] = {};
    // A copy, because the branches below move current_ while they still need the position the
    // statement began at.
    const TSorPoint c = current_;
    if (key == "END") {
      ended = true;
    } else if (key == "PR" || key == "RE" || key == "RA") {
    } else if (key == "M" || key == "MR" || key == "D" || key == "DR" || key == "PIK") {
      Numbers(line, at, f, 2);
      const bool relative = key == "MR" || key == "DR";
      const double x = relative ? c.x + f[0] : f[0], y = relative ? c.y + f[1] : f[1];
      // PIK does both, a move and then a line to the same point.
      if (key[0] == 'M' || key == "PIK") Move(x, y);
      if (key[0] == 'D' || key == "PIK") Draw(x, y);
    } else if (key == "D3A") {
      Numbers(line, at, f, 3);
      // Keeps a pending radius from rounding a later corner after this 3D point.
      radius_ = 0.0;
      WritePendingMove();
      previous_ = current_;
      current_ = TSorPoint{f[0], f[1]};
      // The third field is a depth counted downwards: 2 is stored as z = -2.
      Put(kRec3DPoint, f[0], f[1], -f[2]);
    } else if (key == "R") {
      Numbers(line, at, f, 1);
      // Only noted here. The next Draw rounds the corner at the current position, since that needs
      // the following point.
      radius_ = f[0];
    } else if (key == "RQ" || key == "RQA") {
      Numbers(line, at, f, 4);
      // RQ gives width and height, RQA the opposite corner: RQ 10 10 5 5 and RQA 10 10 15 15 draw
      // the same rectangle.
      const double x2 = key == "RQ" ? f[0] + f[2] : f[2], y2 = key == "RQ" ? f[1] + f[3] : f[3];
      Move(f[0], f[1]);
      Draw(x2, f[1]);
      Draw(x2, y2);
      Draw(f[0], y2);
      Draw(f[0], f[1]);
    } else if (key == "OBM") {
      Numbers(line, at, f, 5);
      DrawArc(f[0] * kSorDegree, f[1] * kSorDegree, f[2], f[3], f[4]);
    } else if (key == "OB") {
      Numbers(line, at, f, 3);
      const double a0 = f[0] * kSorDegree;
      // The current position is taken as the arc's start, so the centre lies back along the start
      // angle: from (10, 0) with angle 0 and radius 5 it is (5, 0).
      DrawArc(a0, f[1] * kSorDegree, f[2], c.x - f[2] * std::cos(a0), c.y - f[2] * std::sin(a0));
    } else if (key == "OK") {
      Numbers(line, at, f, 1);
      // The same start point DrawArc moves to for a full circle; Move ignores the repetition.
      Move(c.x + f[0], c.y);
      DrawArc(0.0, 2.0 * kPi, f[0], c.x, c.y);
    } else if (key == "O") {
      Numbers(line, at, f, 5);
      while (at < line.size() && line[at] == ' ') ++at;
      // The sign must stand apart from the last number, because '+' is itself a number character.
      // Any other character there means clockwise; with none the arc is still drawn clockwise, and
      // then the run ends with kSorNoDirection.
      const bool directionGiven = at < line.size();
      const bool ccw = directionGiven && line[at] == '+';
      // AngleOnCircle divides by the radius.
      if (f[2] > 0.0) {
        const double a0 = AngleOnCircle(c.x, c.y, f[0], f[1], f[2]);
        const double a1 = AngleOnCircle(f[3], f[4], f[0], f[1], f[2]);
        DrawArc(a0, SweepBetween(a0, a1, ccw), f[2], f[0], f[1]);
      }
      if (!directionGiven && run_.result == kSorOk) run_.result = kSorNoDirection;
    } else if (key == "OP") {
      Numbers(line, at, f, 6);
      ArcThroughPoints(f);
    } else if (key == "WZ") {
      Numbers(line, at, f, 1);
      // Written first so that the pending start stays in front of the layer record.
      WritePendingMove();
      Put(kRecLayer, std::nearbyint(f[0]), 0.0, 0.0);
    } else if (key == "CALL") {
      Call(line, at, depth);
    } else if (!key.empty() && key[0] != ';') {
      // Unknown words are gathered for the caller and do not stop the run.
      if (run_.unknownWords.size() < 255) run_.unknownWords += key + " ";
    }
  }

  // Runs the program of a label from its PR line to its END.
  void RunStatements(int label, int depth) {
    assert(label >= 0 && size_t(label) < labels_.size());
    // The caller's pending radius is set aside, so it neither rounds a corner inside the label nor
    // is lost by the call.
    const double keptRadius = radius_;
    radius_ = 0.0;
    // Starts on the PR line itself, which Execute recognises and passes over.
    size_t number = size_t(labels_[size_t(label)].line);
    bool ended = false;
    while (!ended && run_.result == kSorOk && number < lines_.size()) {
      const std::string& line = lines_[number++];
      Execute(SorKeyword(line), line, depth, ended);
      // Counted over the whole run, not per call, so nested repeats share one limit.
      if (++statements_ > kSorMaxStatements && run_.result == kSorOk) run_.result = kSorTooLarge;
      if (statements_ % kSorEscapePollStatements == 0 && EscapePressed() && run_.result == kSorOk)
        run_.result = kSorStopped;
    }
    radius_ = keptRadius;
  }

  TSorRun& run_;
  std::vector<std::string> lines_;
  std::vector<TSorLabel> labels_;
  TSorPoint current_, previous_, lastMove_;
  bool hasMove_ = false, movePending_ = false;
  double radius_ = 0.0;
  int64_t statements_ = 0;
};

}  // namespace

// Clears every result field first, so a run can be used again; pollEscape stays as the caller set
// it.
void InterpretSorProgram(const std::string& text, TSorRun& run) {
  run.records.clear();
  run.result = kSorOk;
  run.unknownWords.clear();
  run.tally = TImportTally{};
  run.cut = false;
  TSorInterpreter interpreter(run);
  interpreter.Run(text);
  // Execute tests the length before adding a word, so the last one may run past 255.
  if (run.unknownWords.size() > 255) run.unknownWords.resize(255);
}
