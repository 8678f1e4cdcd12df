// The profile relief in closed contours.
// Sections: the record; the dialog; entry and replay.
#include "relief/operations/profile_contour_relief.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_tables.h"
#include "ui/spin_value.h"

namespace {

// Collects the parameters of a profile relief in closed contours and hands them to the distance
// relief, which does the computing. ProfileContourDistanceParams is where the paths meet: the
// dialog's computation, the remembered block and the replay all go through it, so its limits apply
// to each of them. The profile name travels apart from these parameters; the dialog copies the
// chosen file to a fixed name before computing, while the replay passes the name on. As elsewhere,
// the run holds the mode and profile name during the dialog, and the dialog record the other
// values.
constexpr int16_t kMsgProfileContourTitle = 1371;
constexpr int16_t kMsgProfileContourOpen = 1951;
constexpr int16_t kMsgProfileContourLower = 1969;
constexpr int16_t kMsgProfileContourGap = 1974;
constexpr int16_t kMsgProfileContourPasses = 9432;  // 2163 is the smoothing row elsewhere
constexpr int16_t kMsgProfileContourMethod = 1030;
constexpr int16_t kMsgProfileContourScale = 712;
constexpr int16_t kMsgProfileContourAround = 2752;
// Row at which the value popups for the lower limit and both scales are placed.
constexpr int kProfileContourValueRow = 6;
constexpr uint8_t kProfileContourGapMax = 5;
constexpr uint8_t kProfileContourPassesMax = 5;
constexpr float kProfileContourScaleMin = 0.01f, kProfileContourScaleMax = 100;
// The spin popup's range is wider than the allowed scales; ClampProfileContourScale narrows the
// answer afterwards.
constexpr float kProfileContourSpinStep = 0.1f, kProfileContourSpinLimit = 9999;
// Mode rows ADD, SUB, COPY, AND, OR, -OR, SKAL (128), AND (Clr) (256) from row 9.
constexpr uint16_t kProfileContourModeFlags = kProfileContourModeRows | 0x80 | 0x100;

}  // namespace

// --- the record ---------------------------------------------------------------------------------

namespace {

// A parameter record together with its slot list. The slots point into this object's params, so
// the object must outlive their use, and a copy needs its own call of Slots. The order in the
// array is the field order of the property line for reading and writing alike.
struct TProfileContourLine {
  TProfileContourParams params;
  std::array<TParamSlot, 9> Slots() {
    auto real = [](float& v) { return TParamSlot{kParamReal, &v, 0, true}; };
    return {TextSlot(params.profileName), ModeSlot(params.mode),       ByteSlot(params.gapWidth),
            real(params.lowerLimit),      ByteSlot(params.passes),     ByteSlot(params.method),
            real(params.level),           real(params.distortion),     ByteSlot(params.around)};
  }
};

}  // namespace

// Brings a scale into 0.01 to 100, with 1 standing for a missing or unusable value. So 0 gives 1,
// -5 gives 0.01 and 250 gives 100. NaN has to be tested first, since it would pass both
// comparisons and be returned.
float ClampProfileContourScale(float value) {
  if (value == 0 || std::isnan(value)) return 1;
  if (value < kProfileContourScaleMin) return kProfileContourScaleMin;
  if (value > kProfileContourScaleMax) return kProfileContourScaleMax;
  return value;
}

// Only the two scales are limited here. Gap width and passes keep the bytes that were read and are
// limited in ProfileContourDistanceParams when they are used.
void ReadProfileContourParams(int32_t n, TProfileContourParams& params) {
  TProfileContourLine line;
  ReadParamSlots(n, kProfileContourKeyword, line.Slots());
  line.params.level = ClampProfileContourScale(line.params.level);
  line.params.distortion = ClampProfileContourScale(line.params.distortion);
  params = line.params;
}

bool WriteProfileContourParams(const std::string& vectorFile, const TProfileContourParams& params) {
  TProfileContourLine line;
  // Slots needs a record it may point into for writing, so the const parameters are copied.
  line.params = params;
  return WriteParamSlots(vectorFile, kProfileContourKeyword, line.Slots());
}

// Translates the record into the distance relief's terms: level becomes the scale of the heights,
// distortion the scale of the distances. The profile name has no counterpart there and must be
// passed on by the caller.
TDistanceReliefParams ProfileContourDistanceParams(const TProfileContourParams& params) {
  TDistanceReliefParams p;
  p.heightOffset = params.lowerLimit;
  p.heightScale = params.level;
  p.distanceScale = params.distortion;
  p.mode = params.mode;
  // A line from elsewhere may hold any byte: the computation keeps the
  // dialog's ranges (the filter knows levels up to its window).
  p.columnStep = std::clamp<uint8_t>(params.gapWidth, 1, kProfileContourGapMax);
  p.method = params.method;
  p.smoothing = std::min<uint8_t>(params.passes, kProfileContourPassesMax);
  p.frame = params.around;
  return p;
}

namespace {

// Block 63 as a new operation starts from it; a block never stored gives
// the line reader's defaults, and stored values are kept within the
// dialog's ranges.
TProfileContourParams LoadProfileContourDefaults() {
  TProfileContourParams p;
  // Zeroed beforehand, so that a fetch that fills nothing in looks like a block never stored.
  uint8_t bytes[sizeof(TDistanceReliefParams)] = {};
  GetParamBlock(kDistanceReliefBlock, bytes, sizeof bytes);
  if (std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b == 0; })) return p;
  TDistanceReliefParams block;
  // Copied rather than cast, because a plain byte array need not have the alignment of the struct.
  std::memcpy(&block, bytes, sizeof block);
  p.lowerLimit = std::isfinite(block.heightOffset) ? block.heightOffset : 0;
  p.level = ClampProfileContourScale(block.heightScale);
  p.distortion = ClampProfileContourScale(block.distanceScale);
  p.mode = block.mode;
  // A gap width out of range falls back to 2 here, not to the nearest limit: 9 gives 2, whereas
  // ProfileContourDistanceParams would make it 5.
  p.gapWidth = block.columnStep >= 1 && block.columnStep <= kProfileContourGapMax ? block.columnStep : 2;
  p.method = block.method;
  // Likewise too many passes mean none, instead of the maximum.
  p.passes = block.smoothing <= kProfileContourPassesMax ? block.smoothing : 0;
  // Reduced to 0 or 1, whatever nonzero byte the block holds.
  p.around = block.frame != 0 ? 1 : 0;
  return p;
}

// Saves the values in the form the computation uses, already limited. The profile name is not
// among them, so it is not remembered from one operation to the next.
void StoreProfileContourDefaults(const TProfileContourParams& p) {
  StoreDistanceReliefParams(ProfileContourDistanceParams(p));
}

}  // namespace

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

void ProfileContourInitialValues(TGeneratorRun& run, TProfileContourDialog& d, bool stored) {
  d = TProfileContourDialog{};
  if (stored) {
    ReadProfileContourParams(run.objectNumber, d.params);
    if (!d.params.profileName.empty()) ResolveProjectCurveFile(d.params.profileName, kPropertyLineMax);
  } else {
    d.params = LoadProfileContourDefaults();
    // A new operation starts without a profile, so one has to be chosen before OK is accepted.
    d.params.profileName.clear();
  }
  // The run takes over mode and name; choosing a profile later changes the run and not d.params.
  run.mode = d.params.mode;
  run.profileName = d.params.profileName;
}

void ProfileContourRows(const TGeneratorRun&, const TProfileContourDialog& d, TPopupList& list) {
  const TProfileContourParams& p = d.params;
  std::string around;
  GetBooleanChoiceLabel(p.around, around);
  // One text serves both scale rows, told apart by the axis: Z shows the level, X the distortion.
  const std::string scale = GetMessageText(kMsgProfileContourScale, -39);
  SetGeneratorRow(list, kProfileContourOpenRow, GetMessageText(kMsgProfileContourOpen, -39), "OEFFNEN");
  SetGeneratorRow(list, kProfileContourLowerRow,
                  GetMessageText(kMsgProfileContourLower, -39) + ":" + FormatParamNumberFixed(p.lowerLimit),
                  "GrenzeUnten");
  SetGeneratorRow(list, kProfileContourGapRow,
                  GetMessageText(kMsgProfileContourGap, -39) + ":" + std::to_string(p.gapWidth), "LinieFreihand");
  SetGeneratorRow(list, kProfileContourPassesRow,
                  GetMessageText(kMsgProfileContourPasses, -39) + ":" + std::to_string(p.passes), "BAHNGLAE");
  SetGeneratorRow(list, kProfileContourMethodRow,
                  GetMessageText(kMsgProfileContourMethod, -39) + ":" + GetDistanceMethodCaption(p.method),
                  "PStuetzpkt");
  SetGeneratorRow(list, kProfileContourLevelRow, scale + " Z:" + FormatParamNumberFixed(p.level), "RelLLevel");
  SetGeneratorRow(list, kProfileContourDistortionRow, scale + " X:" + FormatParamNumberFixed(p.distortion),
                  "VerzerrX");
  SetGeneratorRow(list, kProfileContourAroundRow, GetMessageText(kMsgProfileContourAround, -39) + ":" + around,
                  "_UmKontur");
}

// A scale asked in the spin popup and kept as the line reader keeps it.
void AskProfileContourScale(const char* axis, float& value) {
  uint8_t exitCode = 0;
  // The popup works directly on value, within plus or minus 9999.
  AskSpinValue(GetMessageText(kMsgProfileContourScale, -39) + axis,
               GeneratorRowTextRow(ProfileContourKind, kProfileContourValueRow), value, -kProfileContourSpinLimit,
               kProfileContourSpinLimit, kProfileContourSpinStep, exitCode);
  // Applied however the popup ended. An entry of 150 becomes 100, -2 becomes 0.01 and 0 becomes 1,
  // so the row shows the value that will be computed with.
  value = ClampProfileContourScale(value);
}

void ProfileContourRow(TGeneratorRun& run, TProfileContourDialog& d, int row) {
  TProfileContourParams& p = d.params;
  switch (row) {
    case kProfileContourOpenRow: ChooseGeneratorProfile(run, kProfileKindRising); break;
    case kProfileContourLowerRow:
      InputValueOrPickHeight(GetMessageText(kMsgProfileContourLower, -39), p.lowerLimit,
                             GeneratorRowTextRow(ProfileContourKind, kProfileContourValueRow), 0);
      break;
    // Each click steps through 1 to 5 and back to 1: 2 % 5 + 1 = 3, and 5 % 5 + 1 = 1. A larger
    // byte from a property line also lands in this range.
    case kProfileContourGapRow: p.gapWidth = uint8_t(p.gapWidth % kProfileContourGapMax + 1); break;
    // Counts from 0 to 5 and then starts again at 0. Comparing with >= sends a larger byte from a
    // property line to 0 too.
    case kProfileContourPassesRow: p.passes = uint8_t(p.passes >= kProfileContourPassesMax ? 0 : p.passes + 1); break;
    case kProfileContourMethodRow: ChooseDistanceMethod(p.method); break;
    case kProfileContourLevelRow: AskProfileContourScale(" Z", p.level); break;
    case kProfileContourDistortionRow: AskProfileContourScale(" X", p.distortion); break;
    // Any nonzero value counts as on and switches to 0.
    case kProfileContourAroundRow: p.around = p.around != 0 ? 0 : 1; break;
    default: break;
  }
}

// Without a profile the answer is to stay in the dialog instead of going on to the computation.
TGeneratorOk ProfileContourOk(TGeneratorRun& run, TProfileContourDialog&) {
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

// The operation on the current relief from the profile file named: copied
// to "SPVERL.TMP" and computed; false when the file is missing or empty.
bool ComputeProfileContourFromFile(const std::string& name, const TProfileContourParams& p, bool draw) {
  // A file of a single byte counts as empty too.
  if (name.empty() || GetFileByteSize(name) <= 1) return false;
  // Must come before the build: the parameters passed there carry no file name, so the profile has
  // to be in place under the fixed name.
  CopyOrAppendRecordFile(name, kDistanceProfileName, kCopyNew, 0);
  BuildProfileDistanceRelief(ProfileContourDistanceParams(p), draw);
  return true;
}

void ProfileContourCompute(TGeneratorRun& run, TProfileContourDialog& d) {
  // The parameters are joined with the run first, because d.params alone may hold an outdated
  // mode.
  TProfileContourParams p = ParamsOfRun(run, d.params);
  ComputeProfileContourFromFile(run.profileName, p, true);
}

bool ProfileContourRecord(TGeneratorRun& run, TProfileContourDialog& d) {
  TProfileContourParams p = ParamsOfRun(run, d.params);
  // The block is stored from the same joined values that go into the property line, so the next
  // new operation starts from them.
  StoreProfileContourDefaults(p);
  p.profileName = run.profileName;
  // The line gets the name without the project folder; ProfileContourInitialValues resolves it
  // again when the operation is edited.
  StripProjectFolder(p.profileName, kPropertyLineMax);
  return WriteProfileContourParams(kVectorStoreName, p);
}

}  // namespace

const TGeneratorKind ProfileContourKind = {kMsgProfileContourTitle, "PStuetzpkt", kProfileContourModeFlags, 0,
                                           kClassClosed, true, kGeneratorPopupBelowPanel};
// The steps are given by position, so their order must follow the members of TGeneratorSteps. The
// last step, acceptsSelection, is not given: this operation adds no selection check of its own.
const TGeneratorSteps<TProfileContourDialog> ProfileContourSteps = {
    ProfileContourInitialValues, ProfileContourRows,    ProfileContourRow,
    ProfileContourOk,            ProfileContourCompute, ProfileContourRecord};

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateProfileContourRelief(uint8_t entry) {
  RunReliefGenerator(ProfileContourKind, ProfileContourSteps, entry);
}

// Mode, limits and scales go through the same translation as in the dialog, so a replay uses the
// same ranges. The name is passed on as the line holds it, without being resolved here.
void ReplayProfileContourOperation(int32_t n) {
  TProfileContourParams params;
  ReadProfileContourParams(n, params);
  ReplayProfileDistanceOperation(n, params.profileName, ProfileContourDistanceParams(params));
}
