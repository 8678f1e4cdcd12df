// Profile curve files of the profile curve editor; see profile_curve_files.h.
// Sections: block 45, names, parameter records, the curve and its files,
// opening.
#include "relief/operations/profile_curve_files.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/vector_store.h"
#include "model/record_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/profile_tables.h"
#include "ui/file_dialogs.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

namespace {

// Turns the five editor values into curve files and back, and keeps the last values and the last
// opened name in block 45. A written file starts with four parameter records, from which the
// editor restores its values, followed by the points of the curve. Opening goes the other way: the
// chosen file is copied to a fixed file without its parameter records and with arcs drawn out as
// points, then checked, and its name is stored in block 45, from where TakeOpenedProfileCurve
// fetches it later. The record size that ProfileCurveRecordSize gives for a name decides whether
// point or vector records are used.
constexpr const char* kWrongKindMessage = "Falscher Spiegelverlauf!";
constexpr int kProfileFileDialogKind = 5;
constexpr int16_t kMsgCurveExists = 120;  // with 121 and 122: replace the existing curve file?
constexpr int16_t kMsgCurveReplace = 121;
constexpr int16_t kMsgCurveOtherName = 122;
// Types of the leading parameter records. Their x and y hold values, not coordinates, so they must
// be taken out before a file is used as a curve.
constexpr uint8_t kTypeFormat = 135, kTypeSize = 136, kTypeStartRising = 137, kTypeStartFalling = 138,
                  kTypeEndAngle = 139;

// The kind markers (y of the type-135 record).
float KindMarker(int kind) { return kind == kProfileKindFalling ? 2.0f : 1.0f; }

// A negative length gives an empty string; converted directly to size_t it would become huge and
// cut nothing.
std::string Cut(const std::string& s, int maxLength) { return s.substr(0, size_t(std::max(maxLength, 0))); }

std::string UpperText(std::string s) {
  UpperCaseString(s);
  return s;
}

}  // namespace

// --- block 45 -------------------------------------------------------------------------------

void ReadProfileCurveBlock(TProfileCurveBlock& block) {
  // Cleared first, so that whatever the read does not fill is zero: no name and no opened flag.
  std::memset(&block, 0, sizeof block);
  GetParamBlock(kProfileCurveBlock, &block, sizeof block);
}

void WriteProfileCurveBlock(const TProfileCurveBlock& block) { PutParamBlock(kProfileCurveBlock, &block, sizeof block); }

std::string ProfileCurveBlockName(const TProfileCurveBlock& block) {
  // The name is stored with a length and no terminator, and the length byte is limited to the
  // array so that a damaged block cannot read past it.
  return std::string(block.name, std::min<size_t>(block.nameLength, sizeof block.name));
}

void SetProfileCurveBlockName(TProfileCurveBlock& block, const std::string& name) {
  const size_t n = std::min(name.size(), sizeof block.name);
  // The rest of the field is cleared, so a shorter name leaves nothing of a longer one behind. A
  // name longer than the field is cut.
  std::memset(block.name, 0, sizeof block.name);
  std::memcpy(block.name, name.data(), n);
  block.nameLength = uint8_t(n);
}

// The result points into the block, so changes through it are kept only if the caller writes that
// block, and it must not outlive it. An unknown kind gives nullptr.
TProfileEditorValues* ProfileValuesOfKind(TProfileCurveBlock& block, int kind) {
  switch (kind) {
    case kProfileKindRising: return &block.values[0];
    case kProfileKindFallingOwn: return &block.values[1];
    case kProfileKindFalling: return &block.values[2];
    default: return nullptr;
  }
}

// Both falling kinds have the same shape; they differ in their values slot and in their parameter
// marker.
int BezierKindOfProfile(int kind) { return kind == kProfileKindRising ? kBezierRising : kBezierFallingAfterFlat; }

// --- names ----------------------------------------------------------------------------------

void MakeNewProfileCurveName(std::string& name, int maxLength, int prefixKind) {
  MakeNewNumberedCurveName(name, maxLength, prefixKind == 0 ? "SPIE" : "LINE");
}

void MakeNewNumberedCurveName(std::string& name, int maxLength, const char* prefixWord) {
  std::string bare, extension;
  ExtractFileNamePart(name, 'E', extension);
  bare = name.substr(BareNameStart(name));
  // A name of the user's own is kept. Only an empty name, the standard profile (in any letter
  // case) or the extension .000 gets a new number.
  if (!name.empty() && UpperText(bare) != UpperText(kStandardProfileFile) && extension != ".000") return;
  const std::string prefix = ProjectFolder() + prefixWord;
  std::string candidate;
  for (int i = 1; i <= kNewCurveNumberMax; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    candidate = prefix + number + ".PLI";
    // The first free number wins: with LINE0001.PLI and LINE0002.PLI present the result is
    // LINE0003.PLI. If all numbers are taken, the last one tried remains.
    if (TestFileExists(candidate) == 0) break;
  }
  name = Cut(candidate, maxLength);
}

// --- parameter records ----------------------------------------------------------------------

void BuildProfileParamRecords(const TProfileEditorValues& values, int kind,
                              TPointRecord (&records)[kProfileParamRecords]) {
  // Example for a rising curve with end height 5, width 20, start value 0 and angles 45 and 0:
  // (135, format, 1), (136, 5, 20), (137, 0, 45), (139, 0, 0). Only kProfileKindFalling gets
  // marker 2 and type 138; kProfileKindFallingOwn is stored with marker 1 and type 137.
  records[0] = TPointRecord{kTypeFormat, kProfileParamFormat, KindMarker(kind)};
  records[1] = TPointRecord{kTypeSize, values.endHeight, values.width};
  records[2] = TPointRecord{kind == kProfileKindFalling ? kTypeStartFalling : kTypeStartRising, values.startValue,
                            values.startAngle};
  records[3] = TPointRecord{kTypeEndAngle, values.endAngle, 0};
}

TProfileParamCheck ApplyProfileParamRecords(TProfileEditorValues& values, int kind,
                                            const TPointRecord (&records)[kProfileParamRecords]) {
  // Collected in a copy, so a refused header leaves the caller's values untouched even if some
  // records were already read.
  TProfileEditorValues read = values;
  for (const TPointRecord& r : records) {
    switch (r.type) {
      case kTypeFormat:
        // Written as a negation so that a not-a-number format is refused too.
        if (!(r.x >= kProfileParamFormat)) return TProfileParamCheck::kOldFormat;
        if (r.y != KindMarker(kind)) return TProfileParamCheck::kWrongKind;
        break;
      case kTypeSize:
        read.endHeight = r.x;
        read.width = r.y;
        break;
      case kTypeStartRising:
      // The kind is told by the marker in the format record, so both start types are read alike.
      case kTypeStartFalling:
        read.startValue = r.x;
        read.startAngle = r.y;
        break;
      case kTypeEndAngle: read.endAngle = r.x; break;
      // Other types are passed over. Records without any parameter type are therefore accepted and
      // change nothing.
      default: break;
    }
  }
  values = read;
  return TProfileParamCheck::kAccepted;
}

void ReadProfileParamRecords(TProfileEditorValues& values, int kind, bool& ok,
                             const TPointRecord (&records)[kProfileParamRecords]) {
  const TProfileParamCheck check = ApplyProfileParamRecords(values, kind, records);
  // Only a wrong kind is reported to the user; an old format just gives ok = false.
  if (check == TProfileParamCheck::kWrongKind) ShowTitledMessage(kWrongKindMessage);
  ok = check == TProfileParamCheck::kAccepted;
}

// Reads up to n records from the start of the file and returns how many there were; entries beyond
// that stay as the caller set them. recordSize is the step in the file, and only the leading point
// part of each record is copied, which drops the z of vector records.
uint32_t ReadCurveHeadRecords(const std::string& name, uint32_t recordSize, TPointRecord* records, uint32_t n) {
  assert(recordSize >= sizeof(TPointRecord) && recordSize <= sizeof(TVectorRecord));
  std::vector<uint8_t> bytes(size_t(n) * recordSize);
  plat::TPasFile f;
  plat::Assign(f, name);
  // The error state from before is put back afterwards, so this look into the file neither hides
  // an earlier error nor leaves one of its own.
  const int16_t keptError = QuietFileError;
  ResetFileQuiet(f, recordSize, 0);
  uint32_t count = 0;
  if (f.state >= plat::kFileInput) {
    BlockReadQuiet(f, bytes.data(), n, count);
    CloseFileQuiet(f);
  }
  QuietFileError = keptError;
  count = std::min(count, n);
  for (uint32_t i = 0; i < count; ++i)
    std::memcpy(&records[i], bytes.data() + size_t(i) * recordSize, sizeof(TPointRecord));
  return count;
}

void LoadProfileParamsFromFile(TProfileEditorValues& values, int kind, bool& ok, const std::string& name) {
  // No file is not an error: a new curve keeps the values it was given.
  ok = true;
  if (name.empty() || TestFileExists(name) == 0) return;
  // Zeroed, so that a file with fewer than four records, or a name that gives no record size,
  // leaves entries that the check passes over.
  TPointRecord records[kProfileParamRecords] = {};
  const uint32_t recordSize = ProfileCurveRecordSize(name);
  if (recordSize != 0) ReadCurveHeadRecords(name, recordSize, records, kProfileParamRecords);
  ReadProfileParamRecords(values, kind, ok, records);
}

// --- the curve and its files ----------------------------------------------------------------

bool BuildEditorProfileCurve(const TProfileEditorValues& values, int kind, std::vector<TVectorRecord>& points,
                             float* handle, TVectorRecord* controls) {
  TVectorRecord start{}, control1{}, control2{}, end{};
  TVectorRecord built[kBezierMaxPoints];
  int count = 0;
  float length = 0;
  int8_t status = kBezierStatusNone;
  BuildBezierProfileCurve(BezierKindOfProfile(kind), start, control1, values.endHeight, values.startValue,
                          values.width, values.startAngle, values.endAngle, control2, end, built, count, length,
                          status);
  // The count is limited to the array before copying. Points may be filled even when no proper
  // curve was made, so callers must go by the return value.
  points.assign(built, built + std::clamp(count, 0, kBezierMaxPoints));
  if (handle != nullptr) *handle = length;
  if (controls != nullptr) {
    controls[0] = start;
    controls[1] = control1;
    controls[2] = control2;
    controls[3] = end;
  }
  return status == kBezierStatusMade;
}

bool WriteProfileCurveFile(const TProfileEditorValues& values, int curveKind, int paramKind, bool withParams,
                           const std::string& name) {
  std::vector<TVectorRecord> points;
  // The curve is built before anything is written, so values that give no curve leave an existing
  // file as it is.
  if (name.empty() || !BuildEditorProfileCurve(values, curveKind, points)) return false;
  TPointRecord params[kProfileParamRecords];
  BuildProfileParamRecords(values, paramKind, params);
  const bool pointFile = ProfileCurveRecordSize(name) == sizeof(TPointRecord);
  std::vector<uint8_t> bytes;
  auto put = [&](uint8_t type, float x, float y) {
    const TVectorRecord r{type, x, y, 0};
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    // A point record is the leading part of a vector record, so writing fewer bytes of the same
    // record leaves out z.
    bytes.insert(bytes.end(), p, p + (pointFile ? sizeof(TPointRecord) : sizeof(TVectorRecord)));
  };
  // The parameters must come first, since the reader looks only at the first four records.
  if (withParams)
    for (const TPointRecord& r : params) put(r.type, r.x, r.y);
  for (const TVectorRecord& r : points) put(r.type, r.x, r.y);
  return SaveWholeFileBytes(name, bytes.data(), bytes.size());
}

void AskProfileCurveSaveName(std::string& name, int maxLength) {
  // The chosen file is not deleted here: the save replaces it in one step,
  // so a save that fails leaves it whole.
  std::string chosen;
  RunFileDialog(ProjectFolder(), "", kProfileFileDialogKind, chosen, 1);
  // Callers take an empty name as "nothing chosen".
  name = Cut(chosen, maxLength);
}

// The name is passed by reference because the user may answer the question with another file; the
// caller then goes on with that name.
bool SaveProfileCurvePli(const TProfileEditorValues& values, int kind, bool withParams, int maxLength,
                         std::string& name) {
  if (TestFileExists(name) != 0) {
    const std::string question = GetMessageText(kMsgCurveExists, -39) + "\r\n" +
                                 GetMessageText(kMsgCurveReplace, -39) + "\r\n" +
                                 GetMessageText(kMsgCurveOtherName, -39);
    if (AskYesNo(question) == 0) {
      AskProfileCurveSaveName(name, maxLength);
      // Without another name nothing is written, and the caller's name is left empty.
      if (name.empty()) return false;
    }
  }
  // A name chosen in the dialog is written without a second question.
  return WriteProfileCurveFile(values, kind, kind, withParams, name);
}

bool SaveProfileCurveByKind(const TProfileEditorValues& values, int curveKind, bool withParams, int maxLength,
                            const std::string& name) {
  const bool pointFile = ProfileCurveRecordSize(name) == sizeof(TPointRecord);
  // The shape follows curveKind, but the parameters always carry the marker of
  // kProfileKindFallingOwn, so the file loads again under that kind. Point files get their
  // parameters even when withParams is false.
  return WriteProfileCurveFile(values, curveKind, kProfileKindFallingOwn, withParams || pointFile,
                               Cut(name, maxLength));
}

// --- conversion and the profile check ------------------------------------------------------------

namespace {

constexpr int16_t kMsgNoProfile = 300;
constexpr int16_t kMsgProfileCut = 6045;
constexpr int kFaultMarker = 1;
constexpr int kFaultPenMode = 13, kFaultColour = 13;

// Up to limit records of the file as vector records (point records with z
// 0), read through the quiet wrappers; more tells whether the file held
// more than limit. False when the file is no curve file or cannot be read.
bool ReadCurveAsVectors(const std::string& name, int32_t limit, std::vector<TVectorRecord>& records, bool& more) {
  // Cleared at once, so that a failed read leaves an empty list and nothing from an earlier call.
  records.clear();
  more = false;
  const uint32_t size = ProfileCurveRecordSize(name);
  if (size == 0) return false;
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, size, 0);
  if (f.state < plat::kFileInput) {
    QuietFileError = 0;
    return false;
  }
  // One record more than the limit is requested to see whether the file goes on. With a limit of
  // 100, a file of 150 gives 101 and sets more, while a file of exactly 100 does not.
  std::vector<uint8_t> bytes(size_t(limit + 1) * size);
  uint32_t count = 0;
  BlockReadQuiet(f, bytes.data(), uint32_t(limit + 1), count);
  CloseFileQuiet(f);
  QuietFileError = 0;
  more = count > uint32_t(limit);
  count = std::min(count, uint32_t(limit));
  records.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    TVectorRecord r{};
    std::memcpy(&r, bytes.data() + size_t(i) * size, std::min<size_t>(size, sizeof r));
    // Shorter records have no z of their own, so it is set to 0.
    if (size != sizeof(TVectorRecord)) r.z = 0;
    records[i] = r;
  }
  return true;
}

bool IsVectorCurveName(const std::string& name) { return ProfileCurveRecordSize(name) == sizeof(TVectorRecord); }

// A profile drawn with arcs or curves as the points along them, so that
// every reader of the copy follows the curve and not its chords. A type-16
// record with no control point (14, 15) before it is a plain point (a
// guide profile marks its apex so) and stays as it is.
std::vector<TVectorRecord> ProfileRecordsAsLines(const std::vector<TVectorRecord>& records) {
  TRecordWalkRules rules;
  rules.frameEndsWalk = false;
  rules.bareBezierEndIsPoint = true;
  return RecordsWithCurvesAsPoints(records, rules);
}

}  // namespace

// Gives the index of the first record that breaks the profile, or -1. The first record has nothing
// before it and is not tested, so lists of none or one pass. Equal x is allowed, as in a vertical
// step: x values 0, 5, 5 pass, while 0, 5, 4.9 give 2.
int32_t FindProfileFault(const TVectorRecord* records, int32_t count) {
  for (int32_t i = 1; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type != kRecLinePoint && r.type != kRecBezierEnd) return i;
    // A fall of 0.001 or more fails; a not-a-number x fails as well.
    if (!(double(r.x) - double(records[i - 1].x) > -double(kProfileXFallLimit))) return i;
  }
  return -1;
}

bool CheckProfileRisesInX(const std::string& name) {
  std::vector<TVectorRecord> records;
  bool more = false;
  // An unreadable file gives no records and so passes; true does not mean that the file exists.
  ReadCurveAsVectors(name, kProfileCheckRecords, records, more);
  return CheckProfileRecordsRiseInX(records);
}

bool CheckProfileRecordsRiseInX(const std::vector<TVectorRecord>& records) {
  // Only the first kProfileCheckRecords are tested, also when the caller hands over a longer list.
  const int32_t count = int32_t(std::min<size_t>(records.size(), size_t(kProfileCheckRecords)));
  const int32_t fault = FindProfileFault(records.data(), count);
  if (fault < 0) return true;
  SetDrawColorAndMode(kFaultPenMode, kFaultColour);
  // The marker shows the place of the fault in the drawing before the message comes up.
  DrawPointMarker(kFaultMarker, records[size_t(fault)].x, records[size_t(fault)].y);
  ShowMessageNumber(kMsgNoProfile);
  return false;
}

TProfileConversion CopyProfileFileConverting(const std::string& source, const std::string& target) {
  TProfileConversion result;
  if (!IsVectorCurveName(target)) {
    // The target is emptied so that later readers do not find an earlier curve in it.
    EmptyVectorFile(target);
    ShowTitledMessage(kWrongSuffixMessage);
    return result;
  }
  const uint32_t size = ProfileCurveRecordSize(source);
  if (size == 0) return result;
  std::vector<TVectorRecord> records;
  bool more = false;
  // The source is read completely before the target is touched, so a failed read leaves the target
  // as it was.
  if (!ReadCurveAsVectors(source, kProfilePointMax, records, more)) return result;
  std::vector<TVectorRecord> out;
  out.reserve(records.size());
  if (size == sizeof(TVectorRecord)) {
    // In vector files parameter records are dropped only at the start: 4 of them before 30 points
    // leave 30 records. In point files, below, they are dropped wherever they stand.
    size_t lead = 0;
    while (lead < records.size() && IsProfileParamRecordType(records[lead].type)) ++lead;
    out.assign(records.begin() + std::ptrdiff_t(lead), records.end());
    // Files without arcs or curves skip this step, and their records are copied unchanged.
    if (HoldsCurveRecords(out)) {
      out = ProfileRecordsAsLines(out);
      // The points along the curves keep to the record limit of the readers.
      if (out.size() > size_t(kProfilePointMax)) {
        out.resize(size_t(kProfilePointMax));
        more = true;
      }
    }
  } else {
    for (TVectorRecord r : records) {
      if (IsProfileParamRecordType(r.type)) continue;
      // A point file is taken as plain points, so the end of a curve becomes an ordinary line
      // point.
      if (r.type == kRecBezierEnd) r.type = kRecLinePoint;
      r.z = 0;
      out.push_back(r);
    }
  }
  if (!WriteVectorRecords(target, out.data(), out.size(), false)) return result;
  result.written = int32_t(out.size());
  result.cut = more;
  // Reported only after the write succeeded; a failed write returns the default result without
  // this message.
  if (more) ShowMessageNumber(kMsgProfileCut);
  return result;
}

// --- opening ----------------------------------------------------------------------------------

void LoadProfileCurveFromProject(const std::string& target, std::string& name, int maxLength) {
  std::string chosen;
  RunFileDialog(ProjectFolder(), "", kProfileFileDialogKind, chosen, 0);
  name = Cut(chosen, maxLength);
  if (name.empty() || CountFileRecords(name) <= 0) return;
  CopyProfileFileConverting(name, target);
  // The check only informs the user: its result is not used, and the name stays chosen even if the
  // profile falls back in x.
  CheckProfileRisesInX(target);
}

void OpenProfileCurveFile(std::string& name, int maxLength) {
  LoadProfileCurveFromProject(kOpenedCurveFile, name, maxLength);
  // A curve needs at least two records; with fewer, the empty name tells the caller that nothing
  // was opened.
  if (name.empty() || CountFileRecords(kOpenedCurveFile) <= 1) {
    name.clear();
    return;
  }
  TProfileCurveBlock block;
  // The block is read, changed and written back whole, so the stored values of the three kinds
  // survive a new name.
  ReadProfileCurveBlock(block);
  SetProfileCurveBlockName(block, name);
  block.openedFlag = kOpenedCurveFlag;
  WriteProfileCurveBlock(block);
}

bool TakeOpenedProfileCurve(std::string& name, int maxLength) {
  TProfileCurveBlock block;
  ReadProfileCurveBlock(block);
  // Both are needed: the flag says that block 45 names an opened file, and the copy must hold at
  // least two records. If either is missing, the caller's name stays as it is.
  if (block.openedFlag == 0 || CountFileRecords(kOpenedCurveFile) <= 1) return false;
  name = Cut(ProfileCurveBlockName(block), maxLength);
  return true;
}
