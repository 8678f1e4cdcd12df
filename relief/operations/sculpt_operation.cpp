// Sculpting along paths.
//
// Sections: the record; the computation (16-bit and float); the dialog;
// entry and replay.
#include "relief/operations/sculpt_operation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/messages.h"
#include "model/geometry_2d.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_insertion.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/area_smoothing.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/relief_placement.h"
#include "ui/spin_value.h"
#include "view/relief_view.h"

namespace {

// Computes a sculpt operation, offers its dialog and replays it from its stored property line. A
// run takes the paths in the vector store, turns them into samples, stamps the tool at each sample
// into an empty work relief and combines that with the current relief by the chosen mode. For the
// brush the stamped heights are not the result but set how wide each cell is smoothed from the
// current relief. ErrorCode links the steps: ComputeSculpt clears it, and later steps run only
// while it is 0. The dialog and the replay both go through ComputeSculpt, which picks the 16-bit
// or the float form.
constexpr const char* kSculptFileMissingText = "Reliefdatei nicht gefunden!";
// A spacing below this, including the -1 passed by the dialog and the replay, asks
// TakeSculptSamples to derive the spacing from the grid.
constexpr float kSculptMinSpacing = 0.002f;
// Equal to the dialog's lower bound kSculptSizeMin, so the smallest radius that can be entered is
// still accepted by the computation.
constexpr float kSculptMinSmoothing = 0.01f;
constexpr float kSculptLimitQ = 0.9f;
constexpr float kSculptLimitApex = 0.9f;
constexpr float kSculptLimitAngle = 180;
constexpr uint8_t kSculptSmoothKind = 5;
constexpr float kSculptSmoothLevel = 1;
constexpr int kSculptShowPenMode = 13;  // a shown run draws with the copy pen
constexpr int kSculptModeLimit = 255;

// The property line in memory. The slots refer to these members, so the object must outlive every
// use of them, and their order is the stored format: method, name, then the 13 numbers. Moving one
// changes the meaning of lines already stored.
struct TSculptLine {
  int16_t method = 0;
  std::string name;
  float values[13] = {1, 0, 5, 3, 1, 0, 0, 1, 1, 0, 0, 0, 1};
  std::array<TParamSlot, 15> Slots() {
    std::array<TParamSlot, 15> s{};
    s[0] = IntegerSlot(method);
    s[1] = TextSlot(name);
    for (size_t i = 0; i < 13; ++i) s[i + 2] = RealSlot(values[i]);
    return s;
  }
};

// Rounds a stored real to a whole number. A value out of range is replaced by the given default,
// not clamped: a mode of 300 becomes kRelMax, not 255. NaN fails both comparisons and takes the
// default too, so the cast never sees a value it cannot hold.
int32_t SculptWhole(float v, int32_t outside, int32_t low, int32_t high) {
  const double r = std::nearbyint(double(v));
  return r >= low && r <= high ? int32_t(r) : outside;
}

// Unlike SculptWhole this clamps: a flat run of 1.5 becomes 0.9. Only NaN and the infinities take
// the fallback; std::clamp alone would let NaN through.
float SculptFinite(float v, float fallback, float low, float high) {
  return std::isfinite(v) ? std::clamp(v, low, high) : fallback;
}

}  // namespace

// --- the record ---------------------------------------------------------------------------------

void ReadSculptParams(int32_t n, TSculptParams& params) {
  // Starts from the defaults in TSculptLine, and the fallbacks below repeat them for entries that
  // are not finite.
  TSculptLine line;
  ReadParamSlots(n, kSculptKeyword, line.Slots());
  const float* v = line.values;
  TSculptTool& t = params.tool;
  t.method = line.method;
  params.reliefFile = line.name;
  // The wide bounds only keep the number finite and moderate. Whether the radius is usable is
  // decided later, in TakeSculptSamples, and only for the brush.
  params.smoothingRadius = SculptFinite(v[0], 1, -1e6f, 1e6f);
  t.zUse = SculptWhole(v[1], 0, INT16_MIN, INT16_MAX);
  t.radiusX = SculptFinite(v[2], 5, -1e6f, 1e6f);
  t.radiusY = SculptFinite(v[3], 3, -1e6f, 1e6f);
  t.height = SculptFinite(v[4], 1, -1e6f, 1e6f);
  t.flatRun = SculptFinite(v[5], 0, 0, kSculptLimitQ);
  t.angle = SculptFinite(v[6], 0, -kSculptLimitAngle, kSculptLimitAngle);
  t.turn = SculptWhole(v[7], 1, INT16_MIN, INT16_MAX);
  t.kind = SculptWhole(v[8], 1, INT16_MIN, INT16_MAX);
  t.apexX = SculptFinite(v[9], 0, -kSculptLimitApex, kSculptLimitApex);
  t.apexY = SculptFinite(v[10], 0, -kSculptLimitApex, kSculptLimitApex);
  t.lowerLimit = SculptFinite(v[11], 0, -1e6f, 1e6f);
  params.mode = uint8_t(SculptWhole(v[12], kRelMax, 0, kSculptModeLimit));
}

bool WriteSculptParams(const std::string& vectorFile, const TSculptParams& p) {
  TSculptLine line;
  const TSculptTool& t = p.tool;
  // Clamped before the narrowing cast, which could otherwise wrap an unknown method onto a valid
  // one: 65536 would turn into 0. Clamped, it becomes 32766 and is still refused as unknown when
  // computed.
  line.method = int16_t(std::clamp(t.method, int32_t(INT16_MIN + 1), int32_t(INT16_MAX - 1)));
  line.name = p.reliefFile;
  // The same order as the indexes v[0] to v[12] in ReadSculptParams; change both together. Whole
  // numbers travel as floats and are rounded back on reading.
  const float values[13] = {p.smoothingRadius, float(t.zUse), t.radiusX, t.radiusY, t.height,    t.flatRun,
                            t.angle,           float(t.turn), float(t.kind), t.apexX, t.apexY, t.lowerLimit,
                            float(p.mode)};
  std::copy(std::begin(values), std::end(values), line.values);
  return WriteParamSlots(vectorFile, kSculptKeyword, line.Slots());
}

// Passes at once for methods that need no file and leaves their name alone. For the relief-file
// tool the name is replaced by the resolved path on success and emptied on failure, after the
// message, so a caller that goes on holds no stale name.
bool CheckSculptReliefFile(int32_t method, std::string& name) {
  if (method != kSculptReliefFile) return true;
  if (!name.empty()) {
    // Resolved in a copy, because a failed search is recognised by the name coming back empty.
    std::string resolved = name;
    ResolveProjectReliefFile(resolved, kPropertyLineMax);
    if (!resolved.empty()) {
      name = resolved;
      return true;
    }
  }
  ShowErrorText(kSculptFileMissingText);
  name.clear();
  return false;
}

// --- the computation ---------------------------------------------------------------------------

namespace {

// Method 1: the loaded insert stamped, centred on the sample and turned.
void StampSculptInsert(TReliefGrid& g, int& rowIndex, const TSculptParams& p, const TInsertRelief& insert,
                       const TVectorRecord& low, const TVectorRecord& high, const TSculptSample& s) {
  TSculptInsertPlacement place;
  // A sample for which no placement can be made is skipped without an error; the remaining samples
  // are still stamped.
  if (!PlaceSculptInsert(p.tool, low, high, s, place)) return;
  std::vector<TVectorRecord> outline;
  // Built from the same position, scale and angle as the insertion below, since the outline bounds
  // the area the insert is written to. No level contours are passed, as nothing is drawn here.
  BuildReliefPlacementOutline(place.position, place.scale, low, high, place.angle, g.header.stepX, {}, outline);
  // The insert's lowest cell lands on the lower limit: its own lowest
  // height (a header value) is not added.
  InsertLoadedReliefIntoWorkBuffer(g, rowIndex, place.position, outline.data(), false, false, false, insert, place.scale,
                                   place.angle);
}

}  // namespace

// Expects an open work buffer and leaves closing it to the caller. The relief file is loaded once,
// before the loop, and reused for each sample; if that fails, ErrorCode is 1 and the function
// returns before any progress display has begun.
void StampSculptSamplesIntoWork(TReliefGrid& g, int& rowIndex, TSculptParams params,
                                const std::vector<TSculptSample>& samples) {
  TSculptStamp stamp;
  stamp.tool = params.tool;
  TInsertRelief insert;
  TVectorRecord low{}, high{};
  if (params.tool.method == kSculptReliefFile) {
    if (params.reliefFile.empty() || !LoadInsertRelief(params.reliefFile, insert)) {
      ErrorCode = 1;
      return;
    }
    GetReliefFileSizeBox(params.reliefFile, low, high);
  }
  float progressStart = 0, factor = 1;
  BeginGeneratorProgress(progressStart, factor, 0, float(samples.size()));
  // A positive ErrorCode ends the loop. Samples stamped before that stay in the buffer, so the
  // caller has to look at ErrorCode before using the result.
  for (size_t i = 0; i < samples.size() && ErrorCode <= 0; ++i) {
    if (params.tool.method == kSculptReliefFile)
      StampSculptInsert(g, rowIndex, params, insert, low, high, samples[i]);
    else
      StampSculptSample(g, stamp, samples[i]);
    // Reports i + 1 samples done out of samples.size(), the end value given to
    // BeginGeneratorProgress, so the last sample reaches the full range.
    if (GeneratorScanStopsAt(factor, progressStart, float(i + 1))) break;
  }
  EndGeneratorScan(true);
}

namespace {

// The values the method does not use cleared, Q within its limit.
TSculptParams PrepareSculptParams(const TSculptParams& params) {
  // Works on a copy, so the caller's values survive: in the dialog an angle set for the mirror
  // tool is still there after switching to the point tool and back. Without the clearing, such a
  // leftover angle would act on a method whose row for it is dimmed.
  TSculptParams p = params;
  TSculptTool& t = p.tool;
  t.flatRun = std::min(t.flatRun, kSculptLimitQ);
  switch (t.method) {
    case kSculptPoint:
      t.angle = 0;
      t.turn = 0;
      t.apexX = t.apexY = 0;
      p.reliefFile.clear();
      break;
    case kSculptReliefFile: t.apexX = t.apexY = 0; break;
    default: p.reliefFile.clear(); break;
  }
  return p;
}

// The samples of the store's paths; ErrorCode 1 for too few records, an
// unknown method or a brush without radius.
std::vector<TSculptSample> TakeSculptSamples(const TSculptParams& p, const TReliefHeader& h, float spacing) {
  // Written as a negated comparison so that NaN also selects the grid spacing. With steps of 0.05
  // in X and Y, a spacing of -1 becomes 0.1.
  if (!(spacing >= kSculptMinSpacing)) spacing = h.stepX + h.stepY;
  std::vector<TVectorRecord> records;
  TExtentsPair box{};
  int32_t count = 0;
  LoadVectorStoreWithBounds(records, box, count);
  std::vector<TSculptSample> samples;
  // The checks from here on set ErrorCode but do not return early; the samples come back in any
  // case, and both callers test ErrorCode before stamping them.
  if (!SampleSculptPaths(records.data(), count, spacing, samples)) ErrorCode = 1;
  const int32_t method = p.tool.method;
  if (method < kSculptPoint || method > kSculptSmooth) ErrorCode = 1;
  // A brush radius below 0.01, or NaN, is refused here, since a stored line can hold values the
  // dialog would not accept.
  if (method == kSculptSmooth && !(p.smoothingRadius >= kSculptMinSmoothing)) ErrorCode = 1;
  return samples;
}

// The buffer is opened first because its header supplies the steps for the default spacing. Once
// it is open, every path runs down to CloseReliefWorkBuffer, so an added early return would leave
// it open.
void ComputeSculpt16(const TSculptParams& params, float spacing) {
  const TSculptParams p = PrepareSculptParams(params);
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  const std::vector<TSculptSample> samples = TakeSculptSamples(p, g.header, spacing);
  if (ErrorCode == 0) StampSculptSamplesIntoWork(g, rowIndex, p, samples);
  // Second pass of the brush. The stamps have left heights in g that serve as window sizes: a cell
  // of height 2 with a smoothing radius of 0.5 is averaged over a radius of 1 from the source.
  if (ErrorCode == 0 && p.tool.method == kSculptSmooth) {
    TReliefGrid source;
    // The current relief is read from its file, in reversed row order to match the work buffer.
    // The size comparison guards the smoothing, which walks both grids by the same indexes.
    if (LoadRelief16CheckedReversed(kCurrentReliefName, source) && source.rows16.size() == g.rows16.size())
      SmoothByVariableRadius(g, g.header.zUnit, source, kSculptSmoothKind, p.smoothingRadius, kSculptSmoothLevel,
                             false);
    else
      ErrorCode = 1;
  }
  CloseReliefWorkBuffer(g, 0, p.mode);
}

}  // namespace

// Same course as ComputeSculpt16, but the grid is held in memory and must be either committed or
// freed at the end. A failed creation always leaves ErrorCode set, so the caller cannot mistake it
// for success.
void ComputeFloatSculpt(const TSculptParams& params, float spacing) {
  const TSculptParams p = PrepareSculptParams(params);
  TReliefGrid g;
  if (!CreateBlankReliefFromWork(g)) {
    if (ErrorCode == 0) ErrorCode = 1;
    return;
  }
  const std::vector<TSculptSample> samples = TakeSculptSamples(p, g.header, spacing);
  TFloatInsert insert;
  TVectorRecord low{}, high{};
  const bool file = p.tool.method == kSculptReliefFile;
  // Loaded only when sampling succeeded. The size box is read only after a successful load, and a
  // failure here skips the stamping below.
  if (ErrorCode == 0 && file) {
    if (p.reliefFile.empty() || !LoadFloatInsert(p.reliefFile, insert)) ErrorCode = 1;
    else GetReliefFileSizeBox(p.reliefFile, low, high);
  }
  if (ErrorCode == 0) {
    TSculptStamp stamp;
    stamp.tool = p.tool;
    float progressStart = 0, factor = 1;
    BeginGeneratorProgress(progressStart, factor, 0, float(samples.size()));
    for (size_t i = 0; i < samples.size() && ErrorCode <= 0; ++i) {
      if (file) StampReliefFileToolFloat(g, p.tool, insert, low, high, samples[i]);
      else StampSculptSample(g, stamp, samples[i]);
      if (GeneratorScanStopsAt(factor, progressStart, float(i + 1))) break;
    }
    EndGeneratorScan(true);
  }
  // Tests ErrorCode again because a stopped or failed stamping pass leaves incomplete window sizes
  // in g.
  if (ErrorCode == 0 && p.tool.method == kSculptSmooth) {
    TReliefGrid source;
    if (LoadFloatReliefFileReversed(kFloatWorkReliefName, source) && source.rowsFloat.size() == g.rowsFloat.size())
      SmoothFloatByVariableRadius(g, source, kSculptSmoothKind, p.smoothingRadius, kSculptSmoothLevel);
    else
      ErrorCode = 1;
  }
  // File errors recorded in QuietFileError count as well, even with ErrorCode at 0. In either case
  // the rows are freed and the float work relief is not touched by the commit.
  if (ErrorCode != 0 || QuietFileError != 0) {
    FreeFloatReliefRows(g);
    return;
  }
  CommitFloatReliefToWork(g, 0, p.mode);
}

// Clears ErrorCode, so a caller with an earlier failure to respect must test it before calling.
// The pen mode is set only for a run started from the dialog.
void ComputeSculpt(const TSculptParams& params, bool show, float spacing) {
  ErrorCode = 0;
  if (show) SetRop2Mode(kSculptShowPenMode);
  if (FloatReliefMode) ComputeFloatSculpt(params, spacing);
  else ComputeSculpt16(params, spacing);
}

// --- the dialog ------------------------------------------------------------------------------------

bool SculptRowApplies(int row, int32_t method) {
  // The brush is stamped like the mirror tool and so shares its rows; only the smoothing radius
  // belongs to it alone. Rows not named in the switch, such as the radii, the height and the lower
  // limit, apply to all methods.
  const bool point = method == kSculptPoint, file = method == kSculptReliefFile;
  const bool mirror = method == kSculptMirror || method == kSculptSmooth;
  switch (row) {
    case kSculptFileRow: return file;
    case kSculptSmoothingRow: return method == kSculptSmooth;
    case kSculptFlatRunRow:
    case kSculptKindRow: return point || mirror;
    case kSculptAngleRow:
    case kSculptTurnRow: return file || mirror;
    case kSculptApexXRow:
    case kSculptApexYRow: return mirror;
    default: return true;
  }
}

namespace {

constexpr int16_t kMsgSculptTitle = 9711;  // "Sculpting"
constexpr int16_t kMsgSculptMethod = 3462;
constexpr int16_t kMsgSculptFile = 697;
constexpr int16_t kMsgSculptSmoothing = 3113;
constexpr int16_t kMsgSculptRadiusX = 1982;
constexpr int16_t kMsgSculptRadiusY = 1983;
constexpr int16_t kMsgSculptFlatRun = 9431;  // 703 names an angle
constexpr int16_t kMsgSculptAngle = 1000;
constexpr int16_t kMsgSculptTurn = 3467;
constexpr int16_t kMsgSculptYes = 100;
constexpr int16_t kMsgSculptNo = 101;
constexpr int16_t kMsgSculptApex = 1980;
constexpr int16_t kMsgSculptLower = 1969;
constexpr float kSculptSpinStep = 0.1f;
constexpr float kSculptSizeMin = 0.01f, kSculptSizeMax = 100;
// Mode rows from 15 with invert, scale and minimum with clearing.
constexpr uint16_t kSculptModeFlags = kSculptModeRows | 64 | 128 | 256;

// Indexed by method. The relief-file entry is null because its text comes from the message table,
// so SculptMethodLabel has to handle that method before indexing; building a string from null is
// undefined.
const char* const kSculptMethodLabels[] = {"Punkt", nullptr, "SpiegelS", "Smooth"};
const char* const kSculptZUseLabels[] = {"nichts \x84ndern", "Punktausdehnung", "H\x94he", "Grundh\x94he"};

struct TSculptKindLabel {
  int32_t kind;
  const char* label;
  const char* key;
};
// There is no entry for kind 3. A stored 3 is shown as "Fehler", and the next click moves it on to
// 4.
constexpr TSculptKindLabel kSculptKinds[] = {{0, "Nein", "RelSprung"},   {1, "Linear", "RelLLin"},
                                             {2, "Radius", "_RELLRADIUS"}, {4, "Parabol", "RelLParab"},
                                             {5, "Cubic", "RelLCUBIC"}};

std::string SculptMethodLabel(int32_t method) {
  if (method == kSculptReliefFile) return GetMessageText(kMsgSculptFile, -39);
  if (method >= 0 && method <= kSculptSmooth) return kSculptMethodLabels[method];
  return "Fehler";
}

std::string SculptZUseLabel(int32_t zUse) { return zUse >= 0 && zUse <= 3 ? kSculptZUseLabels[zUse] : "Fehler"; }

// The result points into the constant table and is null for an unknown kind, which SculptRows
// turns into the error label.
const TSculptKindLabel* SculptKindLabel(int32_t kind) {
  for (const TSculptKindLabel& k : kSculptKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

std::string SculptValue(float v) { return FormatParamNumberFixed(v); }

// Resets everything first, so a new operation starts from the defaults. For a stored one a missing
// relief file gives the message and an empty name, but the other values are kept and another file
// can be chosen.
void SculptInitialValues(TGeneratorRun& run, TSculptParams& p, bool stored) {
  p = TSculptParams{};
  if (stored) {
    ReadSculptParams(run.objectNumber, p);
    CheckSculptReliefFile(p.tool.method, p.reliefFile);
  }
  // The mode is handed to the run; the compute and record steps later take their parameters from
  // ParamsOfRun, which is given both.
  run.mode = p.mode;
}

void SculptRows(const TGeneratorRun&, const TSculptParams& p, TPopupList& list) {
  const TSculptTool& t = p.tool;
  auto caption = [](int16_t message) { return GetMessageText(message, -39) + ":"; };
  SetGeneratorRow(list, kSculptMethodRow, caption(kMsgSculptMethod) + SculptMethodLabel(t.method), "Relief");
  std::string namePart;
  GetFileNamePart(p.reliefFile, 'N', namePart);
  SetGeneratorRow(list, kSculptFileRow, caption(kMsgSculptFile) + "\"" + namePart + "\"", "Relief");
  SetGeneratorRow(list, kSculptSmoothingRow, caption(kMsgSculptSmoothing) + SculptValue(p.smoothingRadius), "BAHNGLAE");
  SetGeneratorRow(list, kSculptZUseRow, "3D-Verfahren:" + SculptZUseLabel(t.zUse), "Relief");
  SetGeneratorRow(list, kSculptRadiusXRow, caption(kMsgSculptRadiusX) + SculptValue(t.radiusX), "ProjER");
  SetGeneratorRow(list, kSculptRadiusYRow, caption(kMsgSculptRadiusY) + SculptValue(t.radiusY), "ProjER");
  SetGeneratorRow(list, kSculptHeightRow, "Hoehe:" + SculptValue(t.height), "ProjEZ");
  SetGeneratorRow(list, kSculptFlatRunRow, caption(kMsgSculptFlatRun) + SculptValue(t.flatRun), "RelSpiegFla");
  SetGeneratorRow(list, kSculptAngleRow, caption(kMsgSculptAngle) + SculptValue(t.angle), "DREHEN");
  // Only 1 counts as yes; any other stored value shows as no, and the toggle in SculptRow then
  // sets it to 1.
  SetGeneratorRow(list, kSculptTurnRow,
                  caption(kMsgSculptTurn) + GetMessageText(t.turn == 1 ? kMsgSculptYes : kMsgSculptNo, -39), "DREHEN");
  const TSculptKindLabel* kind = SculptKindLabel(t.kind);
  SetGeneratorRow(list, kSculptKindRow, std::string("Verlauf:") + (kind != nullptr ? kind->label : "Fehler"),
                  kind != nullptr ? kind->key : "Fehler");
  SetGeneratorRow(list, kSculptApexXRow, GetMessageText(kMsgSculptApex, -39) + "X " + SculptValue(t.apexX),
                  "PPosEingabe");
  SetGeneratorRow(list, kSculptApexYRow, GetMessageText(kMsgSculptApex, -39) + "Y " + SculptValue(t.apexY),
                  "PPosEingabe");
  SetGeneratorRow(list, kSculptLowerRow, caption(kMsgSculptLower) + SculptValue(t.lowerLimit), "GrenzeUnten");
  // Rows count from 1 and states from 0, hence row - 1. The loop ends before the mode rows, which
  // do not depend on the method.
  for (int row = kSculptMethodRow; row < kSculptModeRows; ++row)
    if (!SculptRowApplies(row, t.method)) list.states[row - 1] = kGeneratorRowDimmed;
}

// Clamps before and after the input, so the spin field starts within its range and the result
// stays in it. Just opening a row can therefore change a value: a stored radius of 500 comes back
// as 100. The exit code is not evaluated; whatever v holds is taken.
void AskSculptValue(const std::string& prompt, int row, float& value, float low, float high, float step) {
  uint8_t exitCode = 0;
  float v = std::isfinite(value) ? std::clamp(value, low, high) : low;
  AskSpinValue(prompt, GeneratorRowTextRow(SculptKind, row), v, low, high, step, exitCode);
  value = std::isfinite(v) ? std::clamp(v, low, high) : low;
}

void SculptRow(TGeneratorRun&, TSculptParams& p, int row) {
  TSculptTool& t = p.tool;
  switch (row) {
    case kSculptMethodRow: t.method = NextSculptMethod(t.method); break;
    case kSculptFileRow:
      // A row that does not apply is only dimmed, so its click is ignored here.
      if (t.method == kSculptReliefFile) {
        std::string name;
        AskReliefFileName(name);
        // An empty name means the file dialog was cancelled, and the previous file stays.
        if (!name.empty()) p.reliefFile = name;
      }
      break;
    case kSculptSmoothingRow:
      if (t.method == kSculptSmooth)
        AskSculptValue(GetMessageText(kMsgSculptSmoothing, -39), row, p.smoothingRadius, kSculptSizeMin,
                       kSculptSizeMax, kSculptSpinStep);
      break;
    // Steps through the Z uses and returns to 0 after kSculptZBase. A stored value outside the
    // range also restarts at 0.
    case kSculptZUseRow: t.zUse = t.zUse >= kSculptZBase || t.zUse < 0 ? 0 : t.zUse + 1; break;
    case kSculptRadiusXRow:
      AskSculptValue(GetMessageText(kMsgSculptRadiusX, -39), row, t.radiusX, kSculptSizeMin, kSculptSizeMax,
                     kSculptSpinStep);
      break;
    case kSculptRadiusYRow:
      AskSculptValue(GetMessageText(kMsgSculptRadiusY, -39), row, t.radiusY, kSculptSizeMin, kSculptSizeMax,
                     kSculptSpinStep);
      break;
    case kSculptHeightRow:
      AskSculptValue("H\x94he", row, t.height, kSculptSizeMin, kSculptSizeMax, kSculptSpinStep);
      break;
    case kSculptFlatRunRow:
      AskSculptValue(GetMessageText(kMsgSculptFlatRun, -39), row, t.flatRun, 0, kSculptLimitQ, kSculptSpinStep);
      break;
    case kSculptAngleRow:
      AskSculptValue(GetMessageText(kMsgSculptAngle, -39), row, t.angle, -kSculptLimitAngle, kSculptLimitAngle, 1);
      break;
    case kSculptTurnRow: t.turn = t.turn == 1 ? 0 : 1; break;
    case kSculptKindRow: t.kind = NextSculptKind(t.kind); break;
    case kSculptApexXRow:
    case kSculptApexYRow:
      AskSculptValue(GetMessageText(kMsgSculptApex, -39) + (row == kSculptApexXRow ? "X" : "Y"), row,
                     row == kSculptApexXRow ? t.apexX : t.apexY, -kSculptLimitApex, kSculptLimitApex,
                     kSculptSpinStep);
      break;
    case kSculptLowerRow:
      // The limit can be typed or picked as a height, so it has no fixed range as the spin values
      // have; only a result that is not finite is reset to 0.
      InputValueOrPickHeight(GetMessageText(kMsgSculptLower, -39), t.lowerLimit,
                             GeneratorRowTextRow(SculptKind, row), 0);
      if (!std::isfinite(t.lowerLimit)) t.lowerLimit = 0;
      break;
    default: break;
  }
}

// The file is checked again at each computation, since it may have been changed in the dialog or
// have disappeared since. Without it nothing is computed.
void SculptCompute(TGeneratorRun& run, TSculptParams& p) {
  if (!CheckSculptReliefFile(p.tool.method, p.reliefFile)) return;
  ComputeSculpt(ParamsOfRun(run, p), true, -1);
}

// Writes the dialog's own values, including those the method does not use, so they are there again
// when the operation is edited.
bool SculptRecord(TGeneratorRun& run, TSculptParams& p) {
  return WriteSculptParams(kVectorStoreName, ParamsOfRun(run, p));
}

}  // namespace

// Steps through the methods, back to 0 after the brush; an unknown method also goes to 0.
int32_t NextSculptMethod(int32_t method) { return method >= 0 && method < kSculptSmooth ? method + 1 : 0; }

// The order is 0, 1, 2, 4, 5 and back to 0, the kinds listed in kSculptKinds. Any unknown value
// restarts at 0.
int32_t NextSculptKind(int32_t kind) {
  switch (kind) {
    case 0: return 1;
    case 1: return 2;
    case 2:
    case 3: return 4;
    case 4: return 5;
    default: return 0;
  }
}

const TGeneratorKind SculptKind = {kMsgSculptTitle, "_SCULPING", kSculptModeFlags, 0, kAnyContourState, false,
                                   kGeneratorPopupTop};
// The functions are matched by position, so their order must follow TGeneratorSteps.
const TGeneratorSteps<TSculptParams> SculptSteps = {SculptInitialValues, SculptRows,    SculptRow,
                                                    AcceptGeneratorOk,   SculptCompute, SculptRecord};

// --- entry and replay -----------------------------------------------------------------------------------

void GenerateSculptRelief(uint8_t entry) { RunReliefGenerator(SculptKind, SculptSteps, entry); }

// Replays without showing the stamps and with the grid's own spacing. When the relief file is
// missing, the operation is skipped after the message and the relief stays as it was.
void ReplaySculptOperation(int32_t n) {
  TSculptParams params;
  ReadSculptParams(n, params);
  if (!CheckSculptReliefFile(params.tool.method, params.reliefFile)) return;
  ReplayGeneratorOperation(n, params.mode, [&] {
    // The brush smooths the relief reached here, read from its file.
    const bool held = params.tool.method == kSculptSmooth && ReliefHeldInMemory();
    // Must come before ComputeSculpt, whose smoothing pass reads the relief from disk and would
    // otherwise miss what earlier operations left in memory.
    if (held) ReleaseReliefFromMemory();
    // ComputeSculpt clears ErrorCode, so a failure from the release has to be caught here or it
    // would be lost.
    if (ErrorCode != 0) return;
    ComputeSculpt(params, false, -1);
    // Restores the in-memory state for the operations that follow, but only if this replay
    // released it and the computation succeeded.
    if (held && ErrorCode == 0) HoldReliefInMemory();
  });
}
