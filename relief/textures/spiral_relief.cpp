// The spiral relief.
// Sections: the record; the path; the computation; the dialog; entry and
// replay.
#include "relief/textures/spiral_relief.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>

#include "cad/point_markers.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "paths/path_ordering.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_list.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/relief_along_path.h"
#include "ui/input_form.h"

// --- the record ------------------------------------------------------------------------------------------

namespace {

// Lays a spiral of points round a centre, sweeps a height profile along it into the current
// relief, and stores the values as the property line of an operation object. The parameter record
// is the shared state: one slot table maps it to and from that line, the dialog edits it, and the
// computation reads it. BuildSpiralPathOf turns the record into turns and a height step,
// BuildSpiralPath lays or refuses the points, and ComputeSpiralRelief stamps them by a float or a
// 16-bit route. A new operation is computed before it is stored; a replay reads the line back and
// goes through the same computation.
std::array<TParamSlot, 13> SpiralSlots(TSpiralParams& p) {
  // The slot order is the word order of the property line. WriteSpiralParams splits this array by
  // position (0 to 9, the circles letter at 10, then 11 and 12), so a slot added or moved here has
  // to be matched there, and lines already stored follow this order too.
  return {TextSlot(p.profileName), RealSlot(p.centreX),    RealSlot(p.centreY),   RealSlot(p.startRadius),
          RealSlot(p.endRadius),   RealSlot(p.radialStep), RealSlot(p.startAngle), RealSlot(p.angleStep),
          RealSlot(p.startHeight), RealSlot(p.endHeight),  TextSlot(p.circles, 1), RealSlot(p.lowerLimit),
          ModeSlot(p.mode)};
}

}  // namespace

// The circles letter stands as a bare word between the numbers.
bool WriteSpiralParams(const std::string& vectorFile, const TSpiralParams& p) {
  // The slots refer to the fields of a record that can be changed, because reading fills them;
  // writing therefore works on a copy.
  TSpiralParams copy = p;
  const std::array<TParamSlot, 13> slots = SpiralSlots(copy);
  char letter = SpiralCircles(p);
  // A blank, a control character or a quote would not survive as a bare word between numbers and
  // would shift the words after it, so such a letter is written as 'N'.
  if (letter <= ' ' || letter == '"') letter = 'N';
  // Slots 0 to 9 run from the profile name to the end height; the letter takes the place of slot
  // 10, and the last two slots are the lower limit and the mode.
  const std::string text = BuildParamText(std::span<const TParamSlot>(slots.data(), 10)) + " " + letter + " " +
                           BuildParamText(std::span<const TParamSlot>(slots.data() + 11, 2));
  return WriteOperationParams(vectorFile, PropertyKindKeyword(kKindSpiral), text);
}

void ReadSpiralParams(int32_t n, TSpiralParams& p) {
  // The reset comes first, so nothing from an earlier use of p is left over when the line is read.
  p = TSpiralParams{};
  ReadParamSlots(n, PropertyKindKeyword(kKindSpiral), SpiralSlots(p));
}

char SpiralCircles(const TSpiralParams& p) { return p.circles.empty() ? 'N' : p.circles[0]; }

// --- the path --------------------------------------------------------------------------------------------

namespace {

// State of one path under construction. A previousType of 0 means that nothing has been written
// yet; tooLong stays set once the limit is met, and the loops that lay points watch it.
struct TSpiralWriter {
  std::vector<TVectorRecord>* path = nullptr;
  uint8_t previousType = 0;
  bool tooLong = false;
};

// A point of the previous type, or of type 10, within 0.001 of the
// previous point (x, y and z together) is left out.
void AppendSpiralPoint(TSpiralWriter& w, uint8_t type, double x, double y, double z) {
  if (w.tooLong) return;
  // The test for 0 keeps back() away from an empty path. A 3D point straight after a contour start
  // has a different type, so it is kept even when it lies on the start.
  if (w.previousType != 0 && (type == w.previousType || type == kRecLinePoint)) {
    const TVectorRecord& p = w.path->back();
    if (std::sqrt((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) + (z - p.z) * (z - p.z)) <= kSpiralSamePoint) return;
  }
  // Checked before the push, so the path never grows beyond kSpiralPathLimit records.
  if (int64_t(w.path->size()) >= kSpiralPathLimit) {
    w.tooLong = true;
    return;
  }
  w.path->push_back({type, float(x), float(y), float(z)});
  w.previousType = type;
}

// Corrects by one full turn at most, which is enough for an angle less than a turn outside the
// range: -358 degrees becomes 2. Exactly 2 pi is left as it is.
double WrapSpiralAngle(double a) {
  if (a < 0) a += 2 * M_PI;
  else if (a > 2 * M_PI) a -= 2 * M_PI;
  return a;
}

// Lays one full circle at a fixed height. The angle is passed by reference, so whatever is laid
// next goes on from where the circle ended. The step must not be 0, or the sum would never reach a
// full turn; BuildSpiralPath refuses such steps beforehand.
void AddSpiralCircle(TSpiralWriter& w, uint8_t type, double cx, double cy, double radius, double& angle,
                     double angleStep, double z) {
  // Written as a negated comparison so that a NaN radius is refused along with one that is too
  // small or negative.
  if (!(radius >= kSpiralLeastCircleRadius)) return;
  double sum = 0;
  while (!w.tooLong) {
    angle = WrapSpiralAngle(angle + angleStep);
    AppendSpiralPoint(w, type, cx + radius * std::cos(angle), cy + radius * std::sin(angle), z);
    sum += angleStep;
    // The sum has to pass the full turn, so the circle overlaps its own beginning and leaves no
    // gap: with a step of 7 degrees it ends after 52 points, at 364 degrees.
    if (std::fabs(sum) > 2 * M_PI) break;
  }
}

}  // namespace

int BuildSpiralPath(std::vector<TVectorRecord>& path, char circles, double cx, double cy, double startRadius,
                    double endRadius, double startAngle, double angleStep, double radialStep, double heightStep,
                    double startHeight, double endHeight) {
  path.clear();
  // Signs of the steps are dropped here; whether the radius grows or shrinks follows from the two
  // radii alone, further down.
  radialStep = std::fabs(radialStep);
  heightStep = std::fabs(heightStep);
  startRadius = std::max(startRadius, 0.0);
  endRadius = std::max(endRadius, 0.0);
  // The clamps above do not hide a NaN: std::max hands back its first argument when the comparison
  // fails, so the value still arrives here and is refused.
  for (const double v : {cx, cy, startRadius, endRadius, startAngle, angleStep, radialStep, heightStep, startHeight,
                         endHeight})
    if (!std::isfinite(v)) return kSpiralNoPath;
  // Equal radii make a path only as a helix, with a rising height and a radius above 0.009. The
  // angle step must exceed about 0.09 degrees, and at least one of the radial and height steps
  // must exceed 0.009.
  if ((startRadius == endRadius && (!(heightStep > 0) || startRadius <= kSpiralLeastStep)) ||
      std::fabs(angleStep) <= kSpiralLeastAngleStep || (radialStep <= kSpiralLeastStep && heightStep <= kSpiralLeastStep))
    return kSpiralNoPath;
  TSpiralWriter w;
  w.path = &path;
  // A path without a height step is made of plain line points; one that rises needs records that
  // carry their own height.
  const uint8_t type = heightStep > 0 ? kRec3DPoint : kRecLinePoint;
  double angle = startAngle;
  const double x0 = cx + startRadius * std::cos(angle), y0 = cy + startRadius * std::sin(angle);
  // A contour start is written for height 0 only; any other start height goes into a 3D point.
  if (startHeight != 0) AppendSpiralPoint(w, kRec3DPoint, x0, y0, startHeight);
  else AppendSpiralPoint(w, kRecContourStart, x0, y0, 0);
  const bool decreasing = endRadius < startRadius;
  if (decreasing) radialStep = -radialStep;
  // The share of one turn that a single point covers: a radial step of 1 with 2 degrees per point
  // gives 1 * 2 / 360, about 0.0056. The absolute angle step keeps a reversed winding from
  // reversing the growth.
  const double radialIncrement = std::fabs(angleStep) * radialStep / (2 * M_PI);
  const double heightIncrement = std::fabs(angleStep) * heightStep / (2 * M_PI);
  // A spiral that could not be held is refused before it is built.
  const double byRadius = radialIncrement != 0 ? std::fabs(endRadius - startRadius) / std::fabs(radialIncrement) : 1e300;
  // Points until the end height is passed; 1e300 stands for no limit from this side. The loop
  // below stops at whichever limit comes first, hence the minimum in the test that follows.
  const double byHeight = heightIncrement > 0 ? (endHeight - startHeight) / heightIncrement : 1e300;
  // Room for two circles is added whether or not they are wanted. Radii 10 to 0 with step 1, 2
  // degrees and height 0.1 to 4 give 1800 points by either count, plus 2 * (180 + 2), so 2164.
  if (std::min(byRadius, byHeight) + 2 * (2 * M_PI / std::fabs(angleStep) + 2) >= double(kSpiralPathLimit)) {
    path.clear();
    return kSpiralTooLong;
  }
  // The inner end is the start of a growing spiral and the outer end is the start of a shrinking
  // one, so 'E' and 'J' swap ends with the direction.
  if ((circles == 'E' && !decreasing) || (circles == 'J' && decreasing) || circles == 'K')
    AddSpiralCircle(w, type, cx, cy, startRadius, angle, angleStep, startHeight);
  // The first point after the start is already one increment further in radius but still at the
  // start height.
  double radius = startRadius + radialIncrement, z = startHeight;
  while (!w.tooLong && z <= endHeight && (decreasing ? radius >= endRadius : radius <= endRadius)) {
    angle = WrapSpiralAngle(angle + angleStep);
    AppendSpiralPoint(w, type, cx + radius * std::cos(angle), cy + radius * std::sin(angle), z);
    radius += radialIncrement;
    z += heightIncrement;
  }
  // Radius and z were advanced after the last point, so this circle lies one increment beyond it.
  // A spiral shrinking to 0 arrives here with a radius below 0.1 and gets no inner circle.
  if ((circles == 'E' && decreasing) || (circles == 'J' && !decreasing) || circles == 'K')
    AddSpiralCircle(w, type, cx, cy, radius, angle, angleStep, z);
  if (w.tooLong) {
    path.clear();
    return kSpiralTooLong;
  }
  return kSpiralBuilt;
}

int BuildSpiralPathOf(const TSpiralParams& p, std::vector<TVectorRecord>& path) {
  path.clear();
  if (!(std::fabs(p.radialStep) > 0)) return kSpiralNoPath;
  // Equal radii count as one turn.
  double turns = std::fabs(double(p.startRadius) - p.endRadius) / std::fabs(double(p.radialStep));
  // With equal radii the whole height is climbed in a single turn.
  if (!(turns > 0)) turns = 1;
  // For example radii 10 to 0 with a radial step of 1 make 10 turns, and heights 0.1 to 4 then
  // rise by 0.39 per turn.
  const double heightStep = std::fabs(double(p.endHeight) - p.startHeight) / turns;
  return BuildSpiralPath(path, SpiralCircles(p), p.centreX, p.centreY, p.startRadius, p.endRadius,
                         p.startAngle * M_PI / 180, p.angleStep * M_PI / 180, p.radialStep, heightStep,
                         p.startHeight, p.endHeight);
}

// --- the computation -------------------------------------------------------------------------------------

namespace {

// The box of the whole path (however long: the record limit of the box
// services would leave a long spiral's outer turns out).
TExtentsPair SpiralPathBox(const std::vector<TVectorRecord>& path) {
  // Starts from the first record, so the path must not be empty; ComputeSpiralRelief returns on
  // fewer than two records before it calls this.
  TExtentsPair box{{kRecMinCorner, path[0].x, path[0].y}, {kRecMaxCorner, path[0].x, path[0].y}};
  for (const TVectorRecord& r : path) {
    box.minCorner.x = std::min(float(box.minCorner.x), float(r.x));
    box.minCorner.y = std::min(float(box.minCorner.y), float(r.y));
    box.maxCorner.x = std::max(float(box.maxCorner.x), float(r.x));
    box.maxCorner.y = std::max(float(box.maxCorner.y), float(r.y));
  }
  return box;
}

}  // namespace

bool ComputeSpiralRelief(const TSpiralParams& p) {
  const std::string& name = p.profileName;
  // A file of fewer than 2 bytes is treated like a missing name: the message is shown and nothing
  // is computed.
  if (name.empty() || plat::FileSizeBytes(name) < 2) {
    ShowFileNameMessage(name);
    return false;
  }
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(name, *points);
  std::vector<TVectorRecord> path;
  const int built = BuildSpiralPathOf(p, path);
  if (built == kSpiralTooLong) ShowMessageNumber(kMsgSpiralTooLong);
  if (built == kSpiralNoPath) ShowMessageNumber(kMsgSpiralNoPath);
  // A path of one record has no stretch to sweep, so it ends here without a message.
  if (built != kSpiralBuilt || path.size() < 2) return false;
  auto table = std::make_unique<TProfileTable>();
  ResampleProfileTable(points->points, points->count, *table, 1, 1);
  // Taken once from the resampled profile and handed to both routes below, so float and 16-bit
  // reliefs are stamped by the same rule.
  const uint8_t byMin = uint8_t(ProfileRisesAboveStart(*table));
  const TReliefCombineMode mode = TReliefCombineMode(p.mode);
  const int32_t count = int32_t(path.size());
  if (FloatReliefMode) {
    QuietFileError = 0;
    auto c = std::make_unique<THeightStampContext>();
    InitHeightContext(*c);
    c->pathBox = SpiralPathBox(path);
    if (!CreateBlankReliefFromWork(c->grid)) return false;
    c->hangFromTop = 0;
    c->showSpans = 1;
    c->showProgress = 1;
    c->combineByMin = byMin;
    c->baseHeight = p.lowerLimit;
    c->widthScale = c->heightScale = 1;
    c->profile = *table;
    StampContextAlongPaths(*c, path.data(), count, 1);
    // The operation's mode comes in here, not during stamping: the stamps gather in a relief of
    // their own and are combined with the work relief in this one step.
    CommitFloatReliefToWork(c->grid, 1, mode);
    // ErrorCode is replaced by the program state, and a value other than 0 makes the result false.
    ErrorCode = int16_t(GetProgramStateWord());
    return ErrorCode == 0;
  }
  const TExtentsPair box = SpiralPathBox(path);
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return false;
  ApplyToolShapeAlongPaths(g, rowIndex, path.data(), count, box, *table, 0, 1, p.lowerLimit, 1, 0, 0, byMin);
  // In the 16-bit route the mode is applied on the close of the work buffer.
  CloseReliefWorkBuffer(g, 0, mode);
  return ErrorCode == 0;
}

// --- the dialog --------------------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgSpiralProfile = 1951, kMsgSpiralCentre = 1134, kMsgSpiralValues = 9490,
                  kMsgSpiralCircles = 9491, kMsgSpiralLower = 1969, kMsgSpiralFormTitle = 215;
constexpr int16_t kMsgSpiralInner = 3472, kMsgSpiralOuter = 3473, kMsgSpiralBoth = 3474, kMsgSpiralNone = 101;
constexpr int kSpiralMarkerColour = 12;
constexpr int16_t kSpiralCatchMode = -3;
constexpr int kSpiralProfileKind = 1;
constexpr uint8_t kSpiralFormKept = 3;

std::string SpiralText(int16_t message) { return GetMessageText(message, -39); }

// A letter outside the four known ones shows an empty caption.
std::string SpiralCirclesText(char c) {
  switch (c) {
    case 'E': return SpiralText(kMsgSpiralInner);
    case 'J': return SpiralText(kMsgSpiralOuter);
    case 'K': return SpiralText(kMsgSpiralBoth);
    case 'N': return SpiralText(kMsgSpiralNone);
    default: return "";
  }
}

// The row steps through N, J, E, K and back to N; an unknown letter also goes to N, so one click
// repairs it.
char NextSpiralCircles(char c) {
  switch (c) {
    case 'N': return 'J';
    case 'J': return 'E';
    case 'E': return 'K';
    default: return 'N';
  }
}

void DrawSpiralCentreMarker(const TSpiralParams& p) {
  const TPointRecord at{kRecLinePoint, p.centreX, p.centreY};
  // The picture under the old marker goes back before the new place is saved; in the other order
  // the saved background could contain the old marker.
  RestorePointMarkerBackground(0);
  SavePointMarkerBackground(at, 0);
  DrawNumberedPointMarker(at, kSpiralMarkerColour, 0, kPointMarkerNoHeight);
}

// The centre of the relief area: the mean of its frame's corners.
void CentreOfReliefArea(TSpiralParams& p) {
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  // Cell centres span one step less than the cell count: 101 cells of 0.5 put the middle 25 from
  // the origin. Counts of 0 are raised to 1, which gives the origin itself.
  p.centreX = float(h.originX + (std::max<int>(h.cellsPerRow, 1) - 1) * double(h.stepX) / 2);
  p.centreY = float(h.originY + (std::max<int>(h.rows, 1) - 1) * double(h.stepY) / 2);
}

}  // namespace

const TGeneratorKind SpiralKind = {kMsgSpiralTitle, "AbrSpirale", kSpiralModeRows, 0, kClassSinglePoint, true,
                                   kGeneratorPopupBelowPanel};

void BuildSpiralPopup(TGeneratorRun& run, const TSpiralParams& p, TPopupList& list) {
  BeginGeneratorPopup(SpiralKind, list);
  SetGeneratorRow(list, kSpiralProfileRow, SpiralText(kMsgSpiralProfile), "OEFFNEN");
  SetGeneratorRow(list, kSpiralCentreRow, SpiralText(kMsgSpiralCentre), "PPosEingabe");
  SetGeneratorRow(list, kSpiralValuesRow, SpiralText(kMsgSpiralValues), "AbrSpirale");
  SetGeneratorRow(list, kSpiralCirclesRow,
                  SpiralText(kMsgSpiralCircles) + ":" + SpiralCirclesText(SpiralCircles(p)), "AbrKreise");
  SetGeneratorRow(list, kSpiralLowerRow, SpiralText(kMsgSpiralLower) + ":" + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
  EndGeneratorPopup(SpiralKind, run, list);
}

void AskSpiralValues(TSpiralParams& p) {
  struct TSpiralField {
    int16_t caption;
    float* value;
    float low, high;
  };
  // Each row ties a caption and its limits to a field of the record. The form edits the copies in
  // fields, so leaving it with the keeping exit code changes nothing in p.
  const TSpiralField rows[7] = {{208, &p.startRadius, 0, 10000}, {209, &p.endRadius, 0, 10000},
                                {210, &p.radialStep, 0.1f, 100},  {211, &p.startAngle, -360, 360},
                                {2372, &p.angleStep, 0.1f, 30},   {3470, &p.startHeight, 0, 100},
                                {3471, &p.endHeight, 0, 100}};
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < 7; ++i) {
    fields[i].caption = GetMessageText(rows[i].caption, -39);
    fields[i].value = *rows[i].value;
    fields[i].lowerLimit = rows[i].low;
    fields[i].upperLimit = rows[i].high;
    fields[i].decimals = 3;
  }
  if (RunInputForm(SpiralText(kMsgSpiralFormTitle), fields, 7) == kSpiralFormKept) return;
  // A value that is not a number or is infinite is passed over, and the record keeps its old one.
  for (int i = 0; i < 7; ++i)
    if (std::isfinite(fields[i].value)) *rows[i].value = fields[i].value;
}

// --- entry and replay ----------------------------------------------------------------------------------------

namespace {

void SpiralRow(TGeneratorRun& run, TSpiralParams& p, int row) {
  switch (row) {
    case kSpiralProfileRow: ChooseGeneratorProfile(run, kSpiralProfileKind); break;
    case kSpiralCentreRow: {
      TPointRecord at{kRecLinePoint, p.centreX, p.centreY};
      bool changed = false;
      // The marker comes off before the point editor works with its own, and the redraw at the end
      // of this function puts it back at the centre then valid.
      RestorePointMarkerBackground(0);
      EditPointWithMarker(at, 0, kSpiralCatchMode, kPointMarkerNoHeight, changed);
      if (changed && std::isfinite(at.x) && std::isfinite(at.y)) {
        p.centreX = at.x;
        p.centreY = at.y;
      }
      break;
    }
    case kSpiralValuesRow: AskSpiralValues(p); break;
    case kSpiralCirclesRow: p.circles = std::string(1, NextSpiralCircles(SpiralCircles(p))); break;
    case kSpiralLowerRow:
      InputValueOrPickHeight(SpiralText(kMsgSpiralLower), p.lowerLimit, GeneratorRowTextRow(SpiralKind, row), 0);
      break;
    default: break;
  }
  DrawSpiralCentreMarker(p);
}

}  // namespace

// Runs the dialog for a new operation or a stored one. While it is open the mode and profile name
// live in run, the other values in p; the two are joined again after acceptance.
void GenerateSpiralRelief(uint8_t flag) {
  TGeneratorRun run;
  run.editing = flag == 0;
  TSpiralParams p;
  if (run.editing) {
    // Editing needs the store to hold a single point object; otherwise the generator is finished
    // with nothing kept.
    if (ClassifyContoursInFile(kVectorStoreName, 0, run.objectNumber) != kClassSinglePoint) {
      FinishReliefGenerator(run, false);
      return;
    }
    if (run.objectNumber > 0) {
      ReadSpiralParams(run.objectNumber, p);
      // The stored name has lost its project folder (see the strip before writing), so the full
      // name is worked out again here.
      if (!p.profileName.empty()) ResolveProjectCurveFile(p.profileName, kPropertyLineMax);
    }
  } else {
    if (!RequireCurrentRelief() || !RequireFreeObjectNumber()) return;
    ClearVectorStore();
    CentreOfReliefArea(p);
  }
  run.mode = p.mode;
  run.profileName = p.profileName;
  OpenGeneratorPanel(SpiralKind, run);
  DrawSpiralCentreMarker(p);
  const bool accepted = RunGeneratorRows(
      SpiralKind, run, [&](TPopupList& list) { BuildSpiralPopup(run, p, list); },
      [&](int row) { SpiralRow(run, p, row); }, [&] { return RequireGeneratorProfile(run); });
  CloseGeneratorPanel(run);
  RestorePointMarkerBackground(0);
  FreePointMarkerTable();
  bool kept = false;
  if (accepted) {
    DeleteFileIfExists(kReliefSafetyCopyName);
    p.mode = run.mode;
    p.profileName = run.profileName;
    // An edited operation is stored without being computed here, and so is a new one whose mode
    // carries the inactive flag.
    if (!run.editing && (run.mode & kRelInactive) == 0) {
      ComputeSpiralRelief(p);
      AfterGeneratorCompute();
    }
    // The folder is stripped from a copy, so p keeps the name the computation used.
    TSpiralParams record = p;
    StripProjectFolder(record.profileName, kPropertyLineMax);
    // The property line is written only once the centre object is in the store; if either fails,
    // kept is false.
    kept = StoreGeneratorCentreObject(record.centreX, record.centreY) && WriteSpiralParams(kVectorStoreName, record);
    KeepEditedGeneratorObject(run, kept);
  }
  FinishReliefGenerator(run, kept);
}

void ReplaySpiralOperation(int32_t n) {
  TSpiralParams p;
  ReadSpiralParams(n, p);
  // Both steps hold p by reference, so a profile name resolved by the second is the one the
  // computation reads.
  ReplayGeneratorOperation(
      n, p.mode, [&] { ComputeSpiralRelief(p); },
      [&] { ResolveStreckProfileName(p.profileName, kPropertyLineMax); });
}
