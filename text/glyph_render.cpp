// Glyph rendering and text line layout.
//
// Sections: output and scratch; the glyph replay of a run; rendering one
// glyph; text line layout; contours written back to front.
#include "text/glyph_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "text/font_file.h"
#include "text/glyph_spline.h"
#include "text/kerning.h"

void (*GlyphMoveToHook)(float x, float y) = nullptr;
void (*GlyphLineToHook)(float x, float y) = nullptr;
void (*GlyphMarkerHook)(int kind, float x, float y) = nullptr;

namespace {

constexpr int kPointBufferRecords = kMaxSampledPoints + 1;
// An arc ending this close to its contour's start closes the contour exactly.
constexpr double kArcCloseDistance = 0.02;
constexpr uint8_t kMarkerMove = 11;

// A double as a float field: numbers beyond a float's range are cut to it, no number becomes 0.
float ToFloat(double v) {
  if (!std::isfinite(v)) return 0.0f;
  return static_cast<float>(std::clamp(v, -3.0e38, 3.0e38));
}

// Where rendered records go: gathered and written to the slot in blocks.
struct TGlyphOutput {
  TRecordBuffer buffer;
  int32_t count = 0;
  int slot = 0;
  // Set: records go only into this list, at most memoryLimit of them.
  std::vector<TVectorRecord>* memory = nullptr;
  size_t memoryLimit = 0;
  bool stopAtLayer = false;  // a layer change ends the glyph
};

void FlushOutput(TGlyphOutput& out) {
  if (out.count > 0 && out.slot != 0) {
    int32_t written = 0;
    WriteDataFileSlot(out.slot, out.buffer, out.count, written);
  }
  out.count = 0;
}

// The renderer's buffers, made once for the run: the output block, the
// sampled points and the curve builder. A line's glyphs gather in the one
// block and reach the slot when it is full or the line is done, not in a
// write and a freshly zeroed block per glyph.
struct TGlyphScratch {
  TGlyphOutput out;
  std::vector<TVectorRecord> points;
  std::unique_ptr<TCurveBuilder> builder;
  std::unique_ptr<TGlyphSpline> spline;
  bool inLine = false;  // a line is being laid out: its end flushes the block
};

TGlyphScratch& Scratch() {
  static TGlyphScratch scratch;
  if (scratch.points.empty()) {
    AllocRecordBuffer(2, scratch.out.buffer, 1);
    scratch.points.resize(kPointBufferRecords);
    scratch.builder = std::make_unique<TCurveBuilder>();
    scratch.spline = std::make_unique<TGlyphSpline>();
  }
  return scratch;
}

void PutRecord(TGlyphOutput& out, uint8_t type, float x, float y, float z) {
  if (out.memory != nullptr) {
    if (out.memory->size() < out.memoryLimit) out.memory->push_back(TVectorRecord{type, x, y, z});
    return;
  }
  // Field by field into the block: a packed record built on the stack and
  // copied whole was read back before its field stores had landed.
  uint8_t* to = out.buffer.bytes.data() + size_t(out.count) * sizeof(TVectorRecord);
  to[0] = type;
  std::memcpy(to + 1, &x, sizeof x);
  std::memcpy(to + 5, &y, sizeof y);
  std::memcpy(to + 9, &z, sizeof z);
  if (++out.count >= kSlotBlockRecords) FlushOutput(out);
}

// A glyph's strokes in glyph units as the glyph loop gave them to the
// renderer (a layer record put as it is), so that a run that lays out the
// same glyph again replays them instead of decoding the glyph code and
// sampling its curves anew.
struct TGlyphStep {
  uint8_t type = 0;
  bool layer = false;
  double x = 0, y = 0;
};
struct TRecordedGlyph {
  bool known = false;   // steps hold the glyph
  bool exists = false;  // the font has the glyph
  std::vector<TGlyphStep> steps;
};
// The curve settings the sampled strokes depend on.
struct TCurveSettings {
  uint8_t resolution = 0;
  uint16_t resolutionWord = 0, largeArcPoints = 0;
  float pointsPerRadian = 0, stepAngle = 0;
  bool operator==(const TCurveSettings&) const = default;
};
TCurveSettings CurrentCurveSettings() {
  return TCurveSettings{ArcResolution, ArcResolutionWord, LargeArcPointsPerRadian, ArcPointsPerRadian, ArcStepAngle};
}
struct TRecordedFont {
  std::string name;
  TCurveSettings curves;
  TRecordedGlyph glyphs[kGlyphTableEntries];  // codes 32 .. 256
};
// The strokes a run holds at most (24 bytes each): a glyph that would pass
// the budget is rendered anew each time instead.
constexpr size_t kReplayStepBudget = 1 << 20;
struct TGlyphReplay {
  bool on = false;
  std::vector<std::unique_ptr<TRecordedFont>> fonts;
  size_t steps = 0;  // held by all recorded glyphs
};
TGlyphReplay& Replay() {
  static TGlyphReplay replay;
  return replay;
}

// The recorded glyph of code in the loaded font; null outside a replaying
// run or without a loaded font.
TRecordedGlyph* RecordedGlyph(int code) {
  TGlyphReplay& r = Replay();
  if (!r.on || code < kFirstGlyphCode || code > 256 || CachedFontName.empty()) return nullptr;
  const TCurveSettings curves = CurrentCurveSettings();
  for (auto& f : r.fonts)
    if (f->name == CachedFontName && f->curves == curves) return &f->glyphs[code - kFirstGlyphCode];
  r.fonts.push_back(std::make_unique<TRecordedFont>());
  r.fonts.back()->name = CachedFontName;
  r.fonts.back()->curves = curves;
  return &r.fonts.back()->glyphs[code - kFirstGlyphCode];
}

struct TGlyphRenderer {
  TGlyphPlacement* p = nullptr;
  TGlyphOutput* out = nullptr;
  std::vector<TGlyphStep>* record = nullptr;  // set: the steps are recorded too
  size_t recordLimit = 0;
  bool recordOverflow = false;  // the glyph passed the budget: not kept

  void Record(const TGlyphStep& step) {
    if (record == nullptr || recordOverflow) return;
    if (record->size() >= recordLimit) recordOverflow = true;
    else record->push_back(step);
  }
  double pivot = 0.0;
  bool screenAtMove = false;
  float screenMoveX = 0, screenMoveY = 0;

  void Transform(double gx, double gy, double& x, double& y) const {
    const double h = p->height, w = p->width;
    x = gx * h * w;
    y = gy * h;
    x += y * p->slant;
    y += (x - pivot) * p->shear;
    if (p->angle != 0.0f) {
      const double dx = x - pivot, c = std::cos(p->angle), s = std::sin(p->angle);
      x = pivot + dx * c - y * s;
      y = dx * s + y * c;
    }
    x += p->x;
    y += p->y;
  }

  void Emit(uint8_t type, double gx, double gy) {
    Record(TGlyphStep{type, false, gx, gy});
    double x = 0, y = 0;
    Transform(gx, gy, x, y);
    // A point no float can hold is left out rather than written.
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 3e38 || std::fabs(y) > 3e38) return;
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    PutRecord(*out, type, fx, fy, 0.0f);
    if (p->draw != 1) return;
    if (type == kRecLinePoint) {
      if (screenAtMove && GlyphMarkerHook != nullptr) GlyphMarkerHook(kMarkerMove, screenMoveX, screenMoveY);
      screenAtMove = false;
      if (GlyphLineToHook != nullptr) GlyphLineToHook(fx, fy);
    } else {
      if (GlyphMoveToHook != nullptr) GlyphMoveToHook(fx, fy);
      screenAtMove = true;
      screenMoveX = fx;
      screenMoveY = fy;
    }
  }
};

TVectorRecord Point(uint8_t type, double x, double y) {
  return TVectorRecord{type, ToFloat(x), ToFloat(y), 0.0f};
}

// Copies a record field by field. A packed record is copied whole in
// overlapping 8-byte moves that cannot take their bytes from the field
// stores just made, and the glyph loop stalled on every point.
void CopyRecord(TVectorRecord& to, const TVectorRecord& from) {
  to.type = from.type;
  to.x = from.x;
  to.y = from.y;
  to.z = from.z;
}

// The type a float operation stands for (119 .. 127 are 26, 25, 18, 17, 16, 15, 14, 11, 10).
uint8_t PlainOperation(uint8_t code) {
  constexpr uint8_t kTwins[9] = {26, 25, 18, 17, 16, 15, 14, 11, 10};
  return (code >= 119 && code <= 127) ? kTwins[code - 119] : code;
}

// A stored real; one that is no number counts as 0.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// A percentage of the job head; one that is no positive number leaves sizes,
// widths and spacing as they are (as the measure of the line counts it).
double Percent(float v) {
  const double p = Finite(v);
  return p > 0.0 ? p : 100.0;
}

}  // namespace

double TanDegrees(double degrees) { return std::tan(degrees * kPi / 180.0); }

bool IsTextLayoutCode(uint8_t c) {
  switch (c) {
    case 4: case 15: case 19: case 24: case 25: case 26: case 27: case 29: case 30: case 31:
      return true;
    default:
      return false;
  }
}

void RotatePointAbout(float& x, float& y, double angle, double cy, double cx) {
  const double dx = x - cx, dy = y - cy, c = std::cos(angle), s = std::sin(angle);
  x = ToFloat(cx + dx * c - dy * s);
  y = ToFloat(cy + dx * s + dy * c);
}

uint8_t ToUpperCaseOem(uint8_t ch, uint8_t& changed) {
  changed = 1;
  if (ch >= 'a' && ch <= 'z') return static_cast<uint8_t>(ch - 32);
  switch (ch) {
    case 129: return 154;
    case 130: return 144;
    case 132: return 142;
    case 134: return 143;
    case 145: return 146;
    case 148: return 153;
    default: break;
  }
  changed = 0;
  return ch;
}

namespace {

// A centred glyph turns about the middle of its advance at its size; the
// start point stays at the origin.
void PlaceGlyphPivot(TGlyphPlacement& placement, TGlyphRenderer& g) {
  if (placement.centred != 1) return;
  g.pivot = GetGlyphWidth(placement.code) / 2.0 * placement.height * placement.width;
  if (placement.angle != 0.0f) {
    const double c = std::cos(placement.angle), s = std::sin(placement.angle);
    placement.x = ToFloat(placement.x - (g.pivot - g.pivot * c));
    placement.y = ToFloat(placement.y + g.pivot * s);
  }
}

// The walk through a glyph's code records: where the pen stands, the
// contour's start, the Bezier controls, the curve builders.
struct TGlyphCodeWalk {
  TGlyphRenderer& g;
  TGlyphOutput& out;
  int n;  // points per curve piece
  std::vector<TVectorRecord>& points;
  TCurveBuilder* builder;
  // The spline state is set up by the glyph's first spline record.
  TGlyphSpline& spline;
  bool splineReady = false;
  TVectorRecord current = Point(kRecContourStart, 0, 0);
  TVectorRecord contourStart = current;
  bool contourKnown = false, pendingMove = false;
  TVectorRecord control1 = current, control2 = current;

  void EmitPending() {
    if (!pendingMove) return;
    g.Emit(current.type, current.x, current.y);
    pendingMove = false;
  }

  void MoveTo(const TGlyphOp& op) {
    CopyRecord(current, Point(kRecContourStart, op.x, op.y));
    CopyRecord(contourStart, current);
    contourKnown = true;
    pendingMove = true;
    builder->listLength = 1;
  }

  // An arc as points; one that ends next to its contour's start closes it.
  void Arc(const TGlyphOp& op) {
    EmitPending();
    uint16_t count = 0;
    ApproximateArcToPoints(points.data(), count, current.x, current.y, 0.0f, op.x, op.x, op.y, op.z);
    if (count == 0) return;
    for (int i = 0; i + 1 < count; ++i) g.Emit(kRecLinePoint, points[i].x, points[i].y);
    TVectorRecord last = points[count - 1];
    last.type = kRecLinePoint;
    last.z = 0.0f;
    if (count > 1 && contourKnown) {
      const double d = std::hypot(double(last.x) - contourStart.x, double(last.y) - contourStart.y);
      if (d < kArcCloseDistance && d > 0.0) last = Point(kRecLinePoint, contourStart.x, contourStart.y);
    }
    g.Emit(kRecLinePoint, last.x, last.y);
    CopyRecord(current, last);
  }

  void Bezier(const TVectorRecord& pt) {
    const TVectorRecord control[4] = {current, control1, control2, pt};
    uint16_t count = 0;
    SampleBezierPoints(control, points.data(), count, static_cast<int16_t>(std::min(n, kMaxSampledPoints)));
    for (int i = 0; i < count; ++i) g.Emit(kRecLinePoint, points[i].x, points[i].y);
    CopyRecord(current, pt);
  }

  void Spline(uint8_t code, const TGlyphOp& op) {
    if (!splineReady) {
      InitGlyphSpline(spline, n, true);
      splineReady = true;
    }
    if (code == 17 && !GlyphSplineOpen(spline)) EmitPending();
    const TVectorRecord rec{code, op.x, op.y, 0.0f};
    AddGlyphSplineRecord(spline, rec, current);
    for (int32_t i = 0; i < spline.pointCount; ++i) g.Emit(kRecLinePoint, spline.points[i].x, spline.points[i].y);
  }

  void CurveEnd(const TVectorRecord& pt) {
    FinishCurvePiece(*builder, current, pt);
    for (int i = 0; i < builder->pieceCount; ++i) {
      const TVectorRecord& r = builder->pieceOutput[i];
      g.Emit(r.type, r.x, r.y);
    }
    if (builder->pieceCount > 0) CopyRecord(current, builder->pieceOutput[builder->pieceCount - 1]);
    builder->listLength = 1;
  }

  // One record by its kind; false where the glyph ends (a layer record
  // when the output stops at layers).
  bool Step(const TGlyphOp& op) {
    const uint8_t code = PlainOperation(op.code);
    const TVectorRecord pt = Point(kRecLinePoint, op.x, op.y);
    switch (code) {
      case 11: MoveTo(op); break;
      case 10:
        EmitPending();
        g.Emit(kRecLinePoint, pt.x, pt.y);
        CopyRecord(current, pt);
        break;
      case 8: case 9: case 13: Arc(op); break;
      case 14:
        EmitPending();
        CopyRecord(control1, pt);
        break;
      case 15: CopyRecord(control2, pt); break;
      case 16: Bezier(pt); break;
      case 17: case 18: Spline(code, op); break;
      case 25:
        EmitPending();
        AddCurveListPoint(*builder, pt);
        break;
      case 26: CurveEnd(pt); break;
      case 128:
        if (out.stopAtLayer) return false;
        PutRecord(out, kRecLayer, op.x, op.y, 0.0f);
        g.Record(TGlyphStep{kRecLayer, true, op.x, op.y});
        break;
      default: break;
    }
    return true;
  }
};

// The glyph drawn again from its recorded steps.
void ReplayRecordedGlyph(const TRecordedGlyph& recorded, TGlyphRenderer& g, TGlyphOutput& out) {
  for (const TGlyphStep& step : recorded.steps) {
    if (step.layer) PutRecord(out, kRecLayer, float(step.x), float(step.y), 0.0f);
    else g.Emit(step.type, step.x, step.y);
  }
}

// The recorded steps kept for the run, unless the glyph passed the budget.
void KeepRecordedGlyph(TRecordedGlyph& recorded, const TGlyphRenderer& g) {
  if (g.recordOverflow) {
    recorded.steps.clear();
    recorded.steps.shrink_to_fit();
    return;
  }
  recorded.known = recorded.exists = true;
  Replay().steps += recorded.steps.size();
}

void RenderGlyphInto(TGlyphPlacement& placement, TGlyphOutput& out) {
  TRecordedGlyph* recorded = out.memory == nullptr ? RecordedGlyph(placement.code) : nullptr;
  const bool replay = recorded != nullptr && recorded->known;
  if (replay && !recorded->exists) return;
  TGlyphCodeStream stream;
  if (!replay && (placement.code < kFirstGlyphCode || !OpenGlyphCodeStream(stream, placement.code))) {
    if (recorded != nullptr) recorded->known = true;
    return;
  }

  TGlyphScratch& scratch = Scratch();
  TGlyphRenderer g;
  g.p = &placement;
  g.out = &out;
  PlaceGlyphPivot(placement, g);
  if (placement.draw == 1 && GlyphMoveToHook != nullptr) GlyphMoveToHook(placement.x, placement.y);
  if (replay) {
    ReplayRecordedGlyph(*recorded, g, out);
    return;
  }
  if (recorded != nullptr) {
    recorded->steps.clear();
    g.record = &recorded->steps;
    g.recordLimit = kReplayStepBudget - std::min(kReplayStepBudget, Replay().steps);
  }

  const int n = std::max<int>(1, ArcResolution);
  InitSplineBuilder(*scratch.builder, 3, n);
  TGlyphCodeWalk walk{g, out, n, scratch.points, scratch.builder.get(), *scratch.spline};
  TGlyphOp op;
  while (ReadGlyphOp(stream, op))
    if (!walk.Step(op)) break;
  CloseGlyphCodeStream(stream);
  if (recorded != nullptr) KeepRecordedGlyph(*recorded, g);
}

}  // namespace

void BeginGlyphReplay() {
  Replay().fonts.clear();
  Replay().steps = 0;
  Replay().on = true;
}

void EndGlyphReplay() {
  Replay().on = false;
  Replay().fonts.clear();
  Replay().steps = 0;
}

void RenderGlyphToVectors(TGlyphPlacement& placement) {
  if (placement.code < kFirstGlyphCode) return;
  TGlyphScratch& scratch = Scratch();
  TGlyphOutput& out = scratch.out;
  if (out.slot != placement.slot) FlushOutput(out);
  out.slot = placement.slot;
  RenderGlyphInto(placement, out);
  if (!scratch.inLine) FlushOutput(out);
}

size_t RenderGlyphToRecords(TGlyphPlacement& placement, std::vector<TVectorRecord>& records, size_t limit) {
  records.clear();
  if (placement.code < kFirstGlyphCode || limit == 0) return 0;
  TGlyphOutput out;
  out.memory = &records;
  out.memoryLimit = limit;
  out.stopAtLayer = true;
  RenderGlyphInto(placement, out);
  return records.size();
}

void LayOutTextLineGlyphs(const TTextJobHead& jobHead, const TTextParams& params, const TTextPlacement& placementOfLine,
                          int slot) {
  const int length = params.text[0];
  const float textWidth = Finite(params.textWidth);
  if (length == 0 || length > 100 || textWidth == 0.0f) return;
  const uint8_t* text = params.text + 1;

  const float heightReal = Finite(params.height);
  double h = heightReal / 10.0, lastH = h;
  double w = Finite(params.widthFactor);
  const double slantDegrees = Finite(params.slant);
  double slant = TanDegrees(slantDegrees), shear = 0.0;
  double spacing = Finite(params.spacing);
  const bool reverse = params.direction == 'N';
  const double angle = Finite(params.angle) * kPi / 180.0 + (reverse ? kPi : 0.0);
  double ox = Finite(placementOfLine.corners[0][0]), oy = Finite(placementOfLine.corners[0][1]);
  const uint8_t onArc = placementOfLine.onCircle;
  const double k = Finite(placementOfLine.sweep1) / textWidth;
  const double radius = Finite(placementOfLine.radius1), a0 = Finite(placementOfLine.start1);
  const double p1x = ox, p1y = oy;
  double s = 0.0, radialOffset = 0.0;

  const int nameLength = std::min<int>(params.fontName[0], 12);
  LoadFontFile(std::string(reinterpret_cast<const char*>(params.fontName + 1), size_t(nameLength)));
  TGlyphScratch& scratch = Scratch();
  scratch.inLine = true;

  bool shearOn = false, slantOn = false, spacingOn = false, bigOn = false, smallOn = false, wideOn = false,
       raiseOn = false, lowerOn = false;
  const double dirX = std::cos(angle), dirY = std::sin(angle);
  auto advance = [&](double amount) {
    if (onArc) {
      s += amount;
    } else {
      ox += amount * dirX;
      oy += amount * dirY;
    }
  };
  auto shiftBase = [&](double amount) {
    if (onArc) {
      radialOffset += amount;
    } else {
      ox += -dirY * amount;
      oy += dirX * amount;
    }
  };

  for (int i = 0; i < length; ++i) {
    const uint8_t b = text[i];
    switch (b) {
      case 4:
        shearOn = !shearOn;
        shear = shearOn ? TanDegrees(Finite(jobHead.verticalSlant)) : 0.0;
        continue;
      case 15:
        slantOn = !slantOn;
        slant = TanDegrees(slantDegrees + (slantOn ? Finite(jobHead.italicSlant) : 0.0));
        continue;
      case 19:
        spacingOn = !spacingOn;
        spacing = spacingOn ? Finite(params.spacing) * Percent(jobHead.widenPercent) / 100.0 : Finite(params.spacing);
        continue;
      case 24:
      case 25: {
        bool& on = b == 24 ? bigOn : smallOn;
        const double percent = Percent(b == 24 ? jobHead.largerPercent : jobHead.smallerPercent);
        on = !on;
        h = on ? h * percent / 100.0 : h / percent * 100.0;
        continue;
      }
      case 26:
      case 27:
        advance((b == 26 ? 0.5 : -0.5) * lastH * w);
        continue;
      case 29:
        wideOn = !wideOn;
        w = wideOn ? Finite(params.widthFactor) * Percent(jobHead.widenPercent) / 100.0 : Finite(params.widthFactor);
        continue;
      case 30:
        raiseOn = !raiseOn;
        shiftBase((raiseOn ? 1.0 : -1.0) * heightReal * Finite(jobHead.raisePercent) / 100.0);
        continue;
      case 31:
        lowerOn = !lowerOn;
        shiftBase((lowerOn ? -1.0 : 1.0) * heightReal * Finite(jobHead.lowerPercent) / 100.0);
        continue;
      default:
        if (b < 32) continue;
        break;
    }
    uint8_t changed = 0;
    const uint8_t mapped = params.capitals == 'G' ? ToUpperCaseOem(b, changed) : b;
    const double glyphH = changed ? h * Percent(jobHead.smallerPercent) / 100.0 : h;
    lastH = glyphH;
    double a = GetGlyphWidth(mapped) * glyphH * w;
    if (mapped == ' ') a *= std::isfinite(jobHead.wordSpaceFactor) ? double(jobHead.wordSpaceFactor) : 1.0;

    TGlyphPlacement placement;
    placement.slot = static_cast<uint16_t>(slot);
    placement.code = mapped;
    placement.height = ToFloat(glyphH);
    placement.width = ToFloat(w);
    placement.slant = ToFloat(slant);
    placement.shear = ToFloat(shear);
    placement.centred = onArc;
    placement.draw = 1;
    if (onArc) {
      const double e = (a / 2.0 + s) * k + a0;
      const double bx = p1x + radius * (std::cos(e) - std::cos(a0));
      const double by = p1y + radius * (std::sin(e) - std::sin(a0));
      const double glyphAngle = reverse ? e - kPi / 2.0 : e + kPi / 2.0;
      const double gc = std::cos(glyphAngle), gs = std::sin(glyphAngle);
      placement.x = ToFloat(bx - a / 2.0 * gc - radialOffset * gs);
      placement.y = ToFloat(by - a / 2.0 * gs + radialOffset * gc);
      placement.angle = ToFloat(glyphAngle);
    } else {
      placement.x = ToFloat(ox);
      placement.y = ToFloat(oy);
      placement.angle = ToFloat(angle);
    }
    RenderGlyphToVectors(placement);

    double kern = 0.0;
    // As the measure counts it: past the formatting codes to the next character.
    int next = i + 1;
    while (next < length && IsTextLayoutCode(text[next])) ++next;
    if (next < length) kern = (GetKerningValue(mapped, text[next]) / 10.0 + spacing) * glyphH * w;
    advance(a + kern);
  }
  scratch.inLine = false;
  FlushOutput(scratch.out);
}

// --- contours written back to front ----------------------------------------------------

namespace {

constexpr const char* kReversalSpillFile = "VekAR3.TMP";

void WriteRecordsToSlot(int slot, const TVectorRecord* records, int32_t count) {
  if (count <= 0 || slot == 0) return;
  TRecordBuffer block;
  AllocRecordBuffer(2, block, 1);
  std::memcpy(block.bytes.data(), records, size_t(count) * sizeof(TVectorRecord));
  int32_t written = 0;
  WriteDataFileSlot(slot, block, count, written);
}

void WriteReversed(int slot, std::vector<TVectorRecord>& records) {
  std::reverse(records.begin(), records.end());
  WriteRecordsToSlot(slot, records.data(), static_cast<int32_t>(records.size()));
}

}  // namespace

void AddReversedContourRecord(TContourReversal& reversal, const TVectorRecord& record, int targetSlot) {
  TVectorRecord r = record;
  if (r.type == kRecContourStart) {
    if (reversal.started) FlushReversedContour(reversal, targetSlot);
    reversal.started = true;
    r.type = kRecLinePoint;
  } else if (r.type != kRecLinePoint && r.type != kRec3DPoint) {
    return;
  }
  r.z = 0.0f;
  reversal.buffer.push_back(r);
  if (static_cast<int32_t>(reversal.buffer.size()) >= kSlotBlockRecords) {
    if (reversal.spillSlot == 0) OpenDataFileSlot(ScratchFileName(kReversalSpillFile), 2, reversal.spillSlot, 2);
    WriteRecordsToSlot(reversal.spillSlot, reversal.buffer.data(), static_cast<int32_t>(reversal.buffer.size()));
    ++reversal.spilledBlocks;
    reversal.buffer.clear();
  }
}

void FlushReversedContour(TContourReversal& reversal, int targetSlot) {
  std::vector<TVectorRecord> block;
  TRecordBuffer read;
  auto readBlock = [&](int32_t index) {
    block.assign(size_t(kSlotBlockRecords), TVectorRecord{});
    if (read.bytes.empty()) AllocRecordBuffer(1, read, 1);
    SeekDataFileSlot(reversal.spillSlot, index * kSlotBlockRecords);
    int32_t got = 0;
    ReadDataFileSlot(reversal.spillSlot, read, kSlotBlockRecords, got);
    block.resize(size_t(std::max(0, got)));
    if (got > 0) std::memcpy(block.data(), read.bytes.data(), size_t(got) * sizeof(TVectorRecord));
  };
  int32_t blocks = reversal.spilledBlocks;
  // The contour's last record opens it now; after a spill it may lie in the spill file.
  if (reversal.buffer.empty() && blocks > 0) {
    readBlock(--blocks);
    reversal.buffer = block;
  }
  if (!reversal.buffer.empty()) {
    reversal.buffer.back().type = kRecContourStart;
    WriteReversed(targetSlot, reversal.buffer);
  }
  while (blocks > 0) {
    readBlock(--blocks);
    WriteReversed(targetSlot, block);
  }
  if (reversal.spillSlot != 0) SeekDataFileSlot(reversal.spillSlot, 0);
  reversal.spilledBlocks = 0;
  reversal.buffer.clear();
}

void FinishContourReversal(TContourReversal& reversal, int targetSlot) {
  FlushReversedContour(reversal, targetSlot);
  if (reversal.spillSlot != 0) CloseDataFileSlot(reversal.spillSlot);
  reversal.spillSlot = 0;
  reversal.started = false;
}
