// The masonry and the woven grid.
// Sections: profile names; the computation; the value dialogs; the dialog
// rows; entries and replays.
#include "relief/textures/masonry_grid_texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "model/record_files.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/profile_tables.h"
#include "relief/textures/woven_grid_paths.h"
#include "ui/input_form.h"

// --- profile names ------------------------------------------------------------------------------------

namespace {

// Fills the contours of the vector store with masonry or a woven grid. A computation finds the
// profile file, writes the pattern's lines over the contour box to a path file, copies the profile
// to the scratch file, runs it along the lines and clears what lies outside the contours before
// merging; a float relief goes to one generator call instead. ErrorCode tells the callers of a
// failure. The dialog steps and the replay are templates written once, with TPatternKind supplying
// what differs between the two records.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

bool IsStandardPatternProfile(const std::string& name) { return !name.empty() && name[0] == '#'; }

// The two kinds' own standard profiles are standard names.
static_assert(kMasonryDefaultProfile[0] == '#' && kGridDefaultProfile[0] == '#');

}  // namespace

// A name equal to the standard profile file, in any case of letters, becomes the kind's own #
// name. Other file names are resolved in place; # names and empty ones stay as they are.
void TakeStoredPatternProfile(std::string& name, const char* standardName) {
  if (SameTextIgnoringCase(name, kStandardProfileFile)) name = standardName;
  else if (!name.empty() && !IsStandardPatternProfile(name)) ResolveProjectCurveFile(name, kPropertyLineMax);
}

std::string PatternProfileFile(const std::string& name) {
  // Works on a copy, so the record keeps its # name while the computation gets a file that can be
  // opened.
  std::string file = name;
  if (IsStandardPatternProfile(file)) ResolveStandardProfile(file, kPropertyLineMax, kShapeBezierSteps);
  return file;
}

// --- the computation ----------------------------------------------------------------------------------

namespace {

constexpr int16_t kMsgFileNotFound = 49;

// The pattern file stamped into the work buffer with "SPVERL.TMP" as the
// cross-section, the cells outside the contours cleared, merged by mode.
void StampPatternIntoWorkRows(TStorePaths& store, uint8_t ends, float lowerLimit, bool echo, uint8_t mode) {
  TReliefGrid g;
  int rowIndex = 0;
  if (!OpenReliefWorkBuffer(g, rowIndex)) return;
  // The strands run over the whole contour box here; cutting them to the contours is left to the
  // rasterizing below.
  ApplyProfileAlongPathFile(g, rowIndex, kPatternPathFile, ends, echo ? 1 : 0, store.box, 0, lowerLimit);
  if (ErrorCode == 0) {
    TExtentsPair frame = store.box;
    // The count is held to the records really present, so the rasterizer cannot read past the
    // vector.
    const int32_t count = std::clamp<int32_t>(store.count, 0, int32_t(store.records.size()));
    // Must follow the stamping, since it removes what the profile left outside the contours. After
    // an error it is skipped.
    RasterizeContourIntoWorkRows(g, rowIndex, store.records, count, frame, kNoHeightCell, false, echo);
  }
  // Also reached after an error, because the buffer was opened above and has to be closed.
  CloseReliefWorkBuffer(g, std::max(rowIndex, 0), TReliefCombineMode(mode));
}

// The profile file of the line, or ErrorCode 1 when there is none.
bool PatternProfileReady(const std::string& profileName, std::string& file) {
  // Set even when the result is false: ReplayPattern names this file in its message.
  file = PatternProfileFile(profileName);
  if (!file.empty() && TestFileExists(file) != 0) return true;
  ErrorCode = 1;
  return false;
}

// A pattern path file not made: 1097 (too large) or 8 (not written whole), and nothing merged.
void RefusePattern() {
  ShowMessageNumber(PatternFileFailureMessage());
  ErrorCode = 1;
}

}  // namespace

void ComputeMasonry(const std::string& profileName, const TMasonryParams& p, bool echo) {
  std::string file;
  if (!PatternProfileReady(profileName, file)) return;
  TStorePaths store = LoadVectorStorePaths();
  if (FloatReliefMode) {
    auto points = std::make_unique<TProfilePointList>();
    LoadContourPoints(file, *points);
    // The values go in from last to first: angle, course height, stone length. When the generator
    // fails without a code of its own, ErrorCode becomes 1, so the failure is not lost on callers
    // that look only there.
    if (!GenerateMasonryReliefFloat(store.records, store.count, store.box, echo, p.mode, p.endShape, p.lowerLimit,
                                    points->count, points->points, p.values[2], p.values[1], p.values[0]) &&
        ErrorCode == 0)
      ErrorCode = 1;
    return;
  }
  // The path file comes first: if it cannot be made, the scratch profile and the work relief are
  // still untouched.
  if (!WriteMasonryPathFile(kPatternPathFile, store.box, p.values[2], p.values[1], p.values[0])) {
    RefusePattern();
    return;
  }
  // StampPatternIntoWorkRows is not given the profile's name; it relies on the scratch file having
  // been filled here.
  CopyOrAppendRecordFile(file, kProfileScratchName, kCopyNew, 0);
  StampPatternIntoWorkRows(store, p.endShape, p.lowerLimit, echo, p.mode);
}

// Runs like ComputeMasonry with two more inputs. The arguments are value5, gap width, weave
// height, angle and strand spacing, in that order; all but value5 are floats, so a swap would
// compile unnoticed.
void ComputeGrid(const std::string& profileName, const TGridParams& p, bool echo) {
  std::string file;
  if (!PatternProfileReady(profileName, file)) return;
  TStorePaths store = LoadVectorStorePaths();
  if (FloatReliefMode) {
    auto points = std::make_unique<TProfilePointList>();
    LoadContourPoints(file, *points);
    if (!GenerateWovenGridReliefFloat(store.records, store.count, store.box, echo, p.mode, p.endShape, p.lowerLimit,
                                      points->count, points->points, p.value5, p.values[3], p.values[2], p.values[1],
                                      p.values[0]) &&
        ErrorCode == 0)
      ErrorCode = 1;
    return;
  }
  if (!WriteWovenGridPathFile(kPatternPathFile, store.box, p.value5, p.values[3], p.values[2], p.values[1],
                              p.values[0])) {
    RefusePattern();
    return;
  }
  CopyOrAppendRecordFile(file, kProfileScratchName, kCopyNew, 0);
  StampPatternIntoWorkRows(store, p.endShape, p.lowerLimit, echo, p.mode);
}

// --- the value dialogs ----------------------------------------------------------------------------------

namespace {

constexpr const char* kMasonryValuesPicture = "RelMauerBild";
constexpr const char* kGridValuesPicture = "RelGitterEing";
constexpr int kPatternPictureWidth = 120, kPatternPictureHeight = 80;
constexpr float kPatternValueMax = 9999.0f;
constexpr float kPatternAngleLimit = 360.0f;

void PatternField(TInputField& f, int16_t caption, float value, float low, float high, const char* picture) {
  SetMessageField(f, caption, 'S', value, low, high, 8, 3, picture, kPatternPictureWidth, kPatternPictureHeight);
}

// The clamp is applied to whatever value comes back, the previous one included, so a stored angle
// of 400 leaves the dialog as 360.
float TakenPatternValue(const TInputField& f, float previous, float low, float high) {
  return std::clamp(TakenFieldValue(f, previous), low, high);
}

}  // namespace

// The record changes only after the form is accepted. The limits stand twice, at the field and
// when the value is taken, and have to be changed together.
bool EditMasonryParameters(TMasonryParams& p) {
  TInputField f[kInputFieldEntries];
  const char* pic = kMasonryValuesPicture;
  PatternField(f[0], kMsgStoneLength, p.values[0], kPatternLeastSpacing, kPatternValueMax, pic);
  PatternField(f[1], kMsgCourseHeight, p.values[1], kPatternLeastSpacing, kPatternValueMax, pic);
  PatternField(f[2], kMsgWeaveAngle, p.values[2], -kPatternAngleLimit, kPatternAngleLimit, pic);
  // Result 3 ends the form without taking anything, and false tells PatternRow not to rebuild the
  // lines.
  if (RunInputFormWithPicture(GetMessageLine(kMsgMasonryTitle), f, 3, kPatternPictureWidth, kPatternPictureHeight,
                              pic) == 3)
    return false;
  p.values[0] = TakenPatternValue(f[0], p.values[0], kPatternLeastSpacing, kPatternValueMax);
  p.values[1] = TakenPatternValue(f[1], p.values[1], kPatternLeastSpacing, kPatternValueMax);
  p.values[2] = TakenPatternValue(f[2], p.values[2], -kPatternAngleLimit, kPatternAngleLimit);
  return true;
}

bool EditGridParameters(TGridParams& p) {
  TInputField f[kInputFieldEntries];
  const char* pic = kGridValuesPicture;
  PatternField(f[0], kMsgStrandSpacing, p.values[0], kPatternLeastSpacing, kPatternValueMax, pic);
  // The form's order differs from the record's: the second field is values[2], the height, and the
  // third is values[1], the angle. The taking below crosses them the same way.
  PatternField(f[1], kMsgWeaveHeight, p.values[2], 0, kPatternValueMax, pic);
  PatternField(f[2], kMsgWeaveAngle, p.values[1], -kPatternAngleLimit, kPatternAngleLimit, pic);
  PatternField(f[3], kMsgGapWidth, p.values[3], 0, kPatternValueMax, pic);
  // Any stored value but 0 shows as 1.
  SetMessageField(f[4], kMsgExtendStrands, 'B', p.value5 != 0 ? 1 : 0, 0, 1, 5, 0, pic, kPatternPictureWidth,
                  kPatternPictureHeight);
  if (RunInputFormWithPicture(GetMessageLine(kMsgGridValues), f, 5, kPatternPictureWidth, kPatternPictureHeight,
                              pic) == 3)
    return false;
  p.values[0] = TakenPatternValue(f[0], p.values[0], kPatternLeastSpacing, kPatternValueMax);
  p.values[2] = TakenPatternValue(f[1], p.values[2], 0, kPatternValueMax);
  p.values[1] = TakenPatternValue(f[2], p.values[1], -kPatternAngleLimit, kPatternAngleLimit);
  p.values[3] = TakenPatternValue(f[3], p.values[3], 0, kPatternValueMax);
  // Clamped before rounding, so the byte can only be 0 or 1; 0.6 would become 1.
  p.value5 = uint8_t(std::lround(std::clamp(TakenFieldValue(f[4], p.value5), 0.0f, 1.0f)));
  return true;
}

// --- the dialog rows ----------------------------------------------------------------------------------

namespace {

constexpr int kPatternProfileKind = 1;  // line profiles
constexpr int kPatternPromptRow = 6;

// What the two kinds differ in, for the steps they share.
template <typename TRecord>
struct TPatternKind;

// Gives the shared steps the masonry's names, texts and functions. WritePattern has to pass the
// values in the same order as ComputeMasonry, or the lines shown in the dialog would differ from
// those computed.
template <>
struct TPatternKind<TMasonryParams> {
  static constexpr const char* standard = kMasonryDefaultProfile;
  static constexpr int16_t valuesCaption = kMsgMasonryValues;
  static constexpr const char* valuesPicture = "RelMauerWerk";
  static const TGeneratorKind& Kind() { return MasonryKind; }
  static void Read(int32_t n, TMasonryParams& p) { ReadMasonryParams(n, p); }
  static bool Write(const TMasonryParams& p) { return WriteMasonryParams(kVectorStoreName, p); }
  static bool Edit(TMasonryParams& p) { return EditMasonryParameters(p); }
  static bool WritePattern(const TMasonryParams& p, const TExtentsPair& box) {
    return WriteMasonryPathFile(kPatternPathFile, box, p.values[2], p.values[1], p.values[0]);
  }
  static void Compute(const TMasonryParams& p, bool echo) { ComputeMasonry(p.profileName, p, echo); }
  // Used for a new pattern only; a stored one brings its own mode. Masonry starts by subtracting,
  // the grid by adding.
  static uint8_t NewMode() { return kRelSubtract; }
};

// The grid's counterpart. A step that needs something new from the record needs it in both
// specializations, as the templates are instantiated for both.
template <>
struct TPatternKind<TGridParams> {
  static constexpr const char* standard = kGridDefaultProfile;
  static constexpr int16_t valuesCaption = kMsgGridValues;
  static constexpr const char* valuesPicture = "RelGitter";
  static const TGeneratorKind& Kind() { return GridKind; }
  static void Read(int32_t n, TGridParams& p) { ReadGridParams(n, p); }
  static bool Write(const TGridParams& p) { return WriteGridParams(kVectorStoreName, p); }
  static bool Edit(TGridParams& p) { return EditGridParameters(p); }
  static bool WritePattern(const TGridParams& p, const TExtentsPair& box) {
    return WriteWovenGridPathFile(kPatternPathFile, box, p.value5, p.values[3], p.values[2], p.values[1],
                                  p.values[0]);
  }
  static void Compute(const TGridParams& p, bool echo) { ComputeGrid(p.profileName, p, echo); }
  static uint8_t NewMode() { return kRelAdd; }
};

// The pattern lines of the current values, so that they show them.
template <typename TRecord>
void BuildPatternLines(const TRecord& p) {
  // Loaded afresh for its box, which the pattern has to cover. A failure here only shows the
  // message and leaves ErrorCode alone, so the dialog goes on and other values can be tried.
  const TStorePaths store = LoadVectorStorePaths();
  if (!TPatternKind<TRecord>::WritePattern(p, store.box)) ShowMessageNumber(PatternFileFailureMessage());
}

template <typename TRecord>
void PatternInitialValues(TGeneratorRun& run, TRecord& p, bool stored) {
  // Starts from the defaults, so nothing of a previous run stays in the record.
  p = TRecord{};
  if (stored) {
    TPatternKind<TRecord>::Read(run.objectNumber, p);
    // Has to follow the reading, and comes before the file for the run is worked out below, which
    // needs the final name.
    TakeStoredPatternProfile(p.profileName, TPatternKind<TRecord>::standard);
  } else {
    p.mode = TPatternKind<TRecord>::NewMode();
  }
  run.mode = p.mode;
  // Two names are kept from here on: the run holds the file, the record the name to be stored. For
  // a standard profile they differ.
  run.profileName = PatternProfileFile(p.profileName);
}

template <typename TRecord>
void PatternOpenDialog(TGeneratorRun&, TRecord& p, bool) {
  // The path file may still hold the lines of another pattern or of other values, so it is written
  // once before any row is used.
  BuildPatternLines(p);
}

template <typename TRecord>
void PatternRows(const TGeneratorRun&, const TRecord& p, TPopupList& list) {
  SetGeneratorRow(list, kPatternValuesRow, GetMessageText(TPatternKind<TRecord>::valuesCaption, -39),
                  TPatternKind<TRecord>::valuesPicture);
  SetGeneratorRow(list, kPatternProfileRow, GetMessageText(kMsgMasonryProfile, -39), "OEFFNEN");
  SetGeneratorRow(list, kPatternEndsRow, GetMessageText(kMsgMasonryEnds, -39),
                  p.endShape == 1 ? "RELENDRUND" : "RELENDGLATT");
  SetGeneratorRow(list, kPatternLowerRow,
                  GetMessageText(kMsgMasonryLowerLimit, -39) + " " + FormatThreeDecimals(p.lowerLimit),
                  "GrenzeUnten");
}

template <typename TRecord>
void PatternRow(TGeneratorRun& run, TRecord& p, int row) {
  switch (row) {
    case kPatternValuesRow:
      // Only an accepted form rebuilds the lines; after a cancel they still fit the values.
      if (TPatternKind<TRecord>::Edit(p)) BuildPatternLines(p);
      break;
    case kPatternProfileRow: {
      // Remembered because the choice reports its result through run.profileName alone. Without
      // the comparison, opening the list and keeping the profile would replace a # name by its
      // file.
      const std::string before = run.profileName;
      ChooseGeneratorProfile(run, kPatternProfileKind);
      // The line keeps the name chosen; an unchanged choice keeps a standard name.
      if (run.profileName != before) p.profileName = run.profileName;
      break;
    }
    // Anything but 1 turns to 1, so an odd stored value becomes round at the first click.
    case kPatternEndsRow: p.endShape = p.endShape == 1 ? 0 : 1; break;
    case kPatternLowerRow:
      InputValueOrPickHeight(GetMessageText(kMsgMasonryLowerLimit, -39), p.lowerLimit,
                             GeneratorRowTextRow(TPatternKind<TRecord>::Kind(), kPatternPromptRow), 0);
      break;
    default: break;
  }
}

template <typename TRecord>
TGeneratorOk PatternOk(TGeneratorRun& run, TRecord&) {
  // Without a profile the dialog stays open, so the computation is not started from here in vain.
  return RequireGeneratorProfile(run) ? TGeneratorOk::kAccept : TGeneratorOk::kStay;
}

template <typename TRecord>
void PatternCompute(TGeneratorRun& run, TRecord& p) {
  // The dialog's mode lives in the run. PatternRecord takes it over as well, so neither step
  // relies on the other having run.
  p.mode = run.mode;
  TPatternKind<TRecord>::Compute(p, true);
}

template <typename TRecord>
bool PatternRecord(TGeneratorRun& run, TRecord& p) {
  p.mode = run.mode;
  // Shortens the name in the record itself; TakeStoredPatternProfile resolves it again when the
  // line is read.
  StripProjectFolder(p.profileName, kPropertyLineMax);
  return TPatternKind<TRecord>::Write(p);
}

// A stored line whose profile file is gone says so, naming the file (as
// stored where no file was found for it), and computes nothing: ErrorCode
// 1 stops the recompute as any failed operation does.
template <typename TRecord>
void ReplayPattern(int32_t n) {
  TRecord p;
  TPatternKind<TRecord>::Read(n, p);
  // Kept before the name is resolved, since the last lambda changes p.profileName and the message
  // may need the name as it stood in the line.
  const std::string stored = p.profileName;
  ReplayGeneratorOperation(
      n, p.mode,
      [&] {
        std::string file;
        // Asked here, although the computation asks again, because the computation stays silent
        // about a missing profile. Its false has already set ErrorCode.
        if (PatternProfileReady(p.profileName, file)) {
          TPatternKind<TRecord>::Compute(p, false);
          return;
        }
        // An empty file name would leave the message without a name, so the stored one stands in.
        ShowTitledMessage(GetMessageText(kMsgFileNotFound, -39) + "\r\n" + (file.empty() ? stored : file));
      },
      [&] { TakeStoredPatternProfile(p.profileName, TPatternKind<TRecord>::standard); });
}

template <typename TRecord>
constexpr TGeneratorSteps<TRecord> PatternSteps() {
  // Has to stay constexpr: the two constinit tables below are built from it while compiling.
  TGeneratorSteps<TRecord> s{PatternInitialValues<TRecord>, PatternRows<TRecord>,    PatternRow<TRecord>,
                             PatternOk<TRecord>,            PatternCompute<TRecord>, PatternRecord<TRecord>};
  s.openDialog = PatternOpenDialog<TRecord>;
  return s;
}

}  // namespace

const TGeneratorKind MasonryKind = {kMsgMasonryTitle, "RelMauerWerk", kPatternModeRows,         0,
                                    kClassClosed,     true,           kGeneratorPopupBelowPanel};
const TGeneratorKind GridKind = {kMsgGridTitle, "RelGitter", kPatternModeRows,         0,
                                 kClassClosed,  true,        kGeneratorPopupBelowPanel};
// constinit makes the compiler refuse the table if it would need code at program start, so it is
// complete before any other object's constructor can ask for it.
constinit const TGeneratorSteps<TMasonryParams> MasonrySteps = PatternSteps<TMasonryParams>();
constinit const TGeneratorSteps<TGridParams> GridSteps = PatternSteps<TGridParams>();

// --- entries and replays --------------------------------------------------------------------------------

void GenerateMasonryRelief(uint8_t flag) { RunReliefGenerator(MasonryKind, MasonrySteps, flag); }
void GenerateGridRelief(uint8_t flag) { RunReliefGenerator(GridKind, GridSteps, flag); }
// A replay computes with echo off, while the dialog's PatternCompute has it on; otherwise both
// take the same way through ComputeMasonry or ComputeGrid.
void ReplayMasonry(int32_t n) { ReplayPattern<TMasonryParams>(n); }
void ReplayGrid(int32_t n) { ReplayPattern<TGridParams>(n); }
