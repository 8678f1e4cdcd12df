// The multi-axis machine set-ups.
//
// Sections: the conversions; the set-up dialogs; the copy into a layer;
// the menu.
#include "projection/multi_axis_setups.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "machine/nc_settings.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "paths/path_layer_collection.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/layer_list_dialog.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "ui/text_files.h"

// Stays null until another module installs the export menu. The set-up menu tests it before
// calling, so without a hook the export converts the paths and then closes the menu.
void (*ShowMultiAxisExportMenuHook)(const std::string& fileName) = nullptr;

namespace {

constexpr int kSetupPathLayerKind = 2;
constexpr int kSetupPromptChars = 8;
constexpr float kTableRotationMostDegrees = 180.0f;
// Bounds the swivel and the second-axis fields alike. The upper limits run from 0 to 90 and the
// lower ones from -90 to 0, so limits confirmed in the dialogs always enclose zero.
constexpr float kSwivelMostDegrees = 90.0f;
constexpr float kAxisDistanceMost = 10000.0f;
constexpr float kClearanceMost = 1000.0f;
constexpr uint8_t kSetupLineCurrent = 49, kSetupLineOther = 19, kSetupLineOn = 33, kSetupLineOff = 3;
// The warning after a conversion whose rapid moves reach the cutting depth
// (DOS code page).
constexpr const char kCollisionLine1[] = "Leerbewegungen k\x94nnen zur Kollision";
constexpr const char kCollisionLine2[] = "f\x81hren. Erh\x94hen Sie die Flugh\x94he!";

// The lower limit is tested last and so wins if the two limits ever cross: with upper -1 and lower
// 0, an angle of 5 becomes -1 and then 0.
double LimitAngleUpperFirst(double angle, double upper, double lower) {
  if (angle > upper) angle = upper;
  if (angle < lower) angle = lower;
  return angle;
}

// --- the conversions ---------------------------------------------------------------------------

// The packed record's fields go through plain floats.
void TurnRecordXY(TVectorRecord& r, const TVectorRecord& centre, double angle) {
  float x = r.x, y = r.y;
  RotatePointAroundCentre(x, y, centre, angle);
  r.x = x;
  r.y = y;
}

// The three-axis case. The order and the content of the remaining records stay as they were,
// type-27 starts included.
std::vector<TVectorRecord> DropAngleRecords(const std::vector<TVectorRecord>& in) {
  std::vector<TVectorRecord> out;
  out.reserve(in.size());
  for (const TVectorRecord& r : in)
    if (r.type != kRecAngles) out.push_back(r);
  return out;
}

// Writes one record for each input record. The table stands at the fixed angle phi for the whole
// job, so points and starts are turned by phi in the plane and each tilt pair is reduced to one
// swivel angle. Records of other types pass through unchanged.
void ConvertToLyingMould(const std::vector<TVectorRecord>& in, const TProjectionParams& p, TMultiAxisResult& res) {
  const double phi = p.TableRotation, d = p.MultiAxisClearance;
  res.origin.set = true;
  res.origin.safeZSet = true;
  // The clearance also becomes the safe height in the NC settings. The start and end positions are
  // not assigned here, so they are stored with the defaults of TMachineOrigin.
  res.origin.safeZ = float(d);
  const TVectorRecord centre{kRecContourStart, 0, 0, 0};
  res.records.reserve(in.size());
  for (TVectorRecord r : in) {
    switch (r.type) {
      case kRecLinePoint:
      case kRec3DPoint:
        TurnRecordXY(r, centre, phi);
        break;
      case kRecAltContourStart:
      case kRecContourStart:
        // A type-27 start is a move like 11 and becomes one.
        r.type = kRecContourStart;
        TurnRecordXY(r, centre, phi);
        // Depth counts positive into the work, so a rapid move must lie at -d or further out. With
        // d = 5, a start at z -2 is moved to -5, while one at -8 stays.
        if (r.z > -d) r.z = float(-d);
        break;
      case kRecAngles: {
        // The swivel gets its size from the root and its sign from c + e, since the root alone
        // would lose the direction. With phi = 0 and angles (0.2, -0.3), c is 0 and e is -0.3, so
        // the root 0.3 becomes -0.3. The limits are applied after the sign, because they differ
        // for the two directions.
        const double c = -std::sin(phi) * r.x, e = std::cos(phi) * r.y;
        double s = std::sqrt(c * c + e * e);
        if (c + e < 0) s = -s;
        s = LimitAngleUpperFirst(s, p.SwivelUpper, p.SwivelLower);
        r = TVectorRecord{kRecAngles, 0, float(s), float(phi)};
        break;
      }
      default:
        break;
    }
    res.records.push_back(r);
  }
}

// The constants of one mould side plus the running state of a conversion. f1 to f3 are the signs
// for the exchanged axes (depth to X, x to Y, y to Z); f4 and a0 are the sign and the zero offset
// of the swivel.
struct TStandingMould {
  double f1, f2, f3, f4, a0, originX;
  const TProjectionParams* p;
  TMultiAxisResult* res;
  // The collision check along the depth: u = f1 x machine X (the input's
  // depth, positive into the work).
  bool anyMove = false, anyCut = false;
  // The deepest rapid move and the shallowest cut, both as u. They mean something only once
  // anyMove or anyCut is set, so the first value is taken over rather than compared with 0.
  double highestMove = 0, lowestCut = 0;
  TVectorRecord lastWrittenAngles{kRecAngles, 0, 0, 0};
};

// Multiplying by f1 again undoes the sign of the side: depth 3 is written as X 3 on the left and X
// -3 on the right, and u is 3 for both. That lets one comparison serve both sides.
void TrackStandingPoint(TStandingMould& m, const TVectorRecord& written) {
  const double u = m.f1 * written.x;
  if (written.type == kRecContourStart) {
    m.highestMove = m.anyMove ? std::max(m.highestMove, u) : u;
    m.anyMove = true;
  } else {
    m.lowestCut = m.anyCut ? std::min(m.lowestCut, u) : u;
    m.anyCut = true;
  }
}

// Writes an angle record followed by its point, with the axes exchanged. On the right side, the
// point (20, 30, 2) with a first angle of -10 degrees gives swivel -10 + 90 = 80 degrees and X -2,
// Y 20, Z -30; the left side gives -80 degrees and X 2, Y -20, Z -30. The swivel is limited after
// sign and offset, so the limits refer to the machine's axis.
void WriteMachinePoint(TStandingMould& m, const TVectorRecord& point, const TVectorRecord& angles) {
  const double swivel = LimitAngleUpperFirst(m.f4 * angles.x + m.a0, m.p->SwivelUpper, m.p->SwivelLower);
  const TVectorRecord a{kRecAngles, 0, float(swivel), angles.y};
  const TVectorRecord q{point.type, float(m.f1 * point.z), float(m.f2 * point.x), float(m.f3 * point.y)};
  m.res->records.push_back(a);
  m.res->records.push_back(q);
  // Kept as passed in, before sign, offset and limit. The retreat at a path end sends them through
  // this function again, and converted angles would then be converted twice.
  m.lastWrittenAngles = angles;
  TrackStandingPoint(m, q);
}

// Both angles go back to zero before the move to the origin. That move counts in the collision
// check as well; its u is -distance on either side.
void WriteMachineOrigin(TStandingMould& m) {
  const TVectorRecord zero{kRecAngles, 0, 0, 0};
  const TVectorRecord origin{kRecContourStart, float(m.originX), 0, 0};
  m.res->records.push_back(zero);
  m.res->records.push_back(origin);
  TrackStandingPoint(m, origin);
}

// Walks the records as a small state machine. A contour start is held back until its first cutting
// point is known, because its position is taken from that point after turning. A path end sends
// the tool back to the origin, and the next contour start writes the origin again before its own
// approach.
void ConvertToXyzbcMachine(const std::vector<TVectorRecord>& in, const TProjectionParams& p, int16_t side,
                           TMultiAxisResult& res) {
  TStandingMould m;
  const double distance = p.AxisDistance;
  if (side == kMouldSideRight) m = TStandingMould{-1, 1, -1, 1, kPi / 2, distance, &p, &res};
  else m = TStandingMould{1, -1, -1, -1, -kPi / 2, -distance, &p, &res};
  res.origin.set = true;
  res.origin.startX = res.origin.endX = float(m.originX);
  res.origin.startY = res.origin.endY = 0;
  const double clearance = p.MultiAxisClearance;
  const TVectorRecord origin{kRecContourStart, 0, 0, 0};
  TVectorRecord last{kRecAngles, 0, 0, 0};  // L
  TVectorRecord startAngles = last;         // A0, the angles before the pending start
  TVectorRecord pendingStart{};             // M
  bool startPending = false, originPending = false;
  bool anyPoint = false;
  TVectorRecord lastPoint{};  // the last point written, before the axis exchange
  res.records.reserve(in.size() * 2 + 16);
  for (const TVectorRecord& r : in) {
    switch (r.type) {
      case kRecAngles:
        last = r;
        // Limited on reading, because this angle both turns the points and goes out as an axis
        // position; the two must agree. The first angle is limited later, in WriteMachinePoint.
        last.y = float(LimitAngleUpperFirst(r.y, p.SecondAxisUpper, p.SecondAxisLower));
        break;
      // The order matters: first out to the clearance above the last point with the tilt
      // unchanged, then to the origin with zero angles, then the end record itself.
      case kRecPathEnd:
        // No point written yet: no rapid move to make.
        if (anyPoint)
          WriteMachinePoint(m, TVectorRecord{kRecContourStart, lastPoint.x, lastPoint.y, float(-clearance)},
                            m.lastWrittenAngles);
        WriteMachineOrigin(m);
        res.records.push_back(r);
        originPending = true;
        break;
      case kRecContourStart:
      case kRecAltContourStart:
        if (originPending) {
          WriteMachineOrigin(m);
          originPending = false;
        }
        // A second start before any cutting point replaces the first, so contours without points
        // leave no rapid moves in the output. The angles valid at this moment are saved for the
        // approach.
        pendingStart = r;
        pendingStart.type = kRecContourStart;
        startAngles = last;
        startPending = true;
        break;
      case kRecLinePoint:
      case kRec3DPoint: {
        TVectorRecord q = r;
        float x = q.x, z = q.z;
        // Turns the point in the x, z plane about the origin by the negated second angle, matching
        // the axis position written with it. y is unaffected.
        RotatePointAroundCentre(x, z, origin, -double(last.y));
        q.x = x;
        q.z = z;
        // The approach is written twice at the same place, first with the angles from before the
        // contour and then with those of its first point. The tool thus changes its tilt at the
        // clearance and not on the way into the work. The start keeps its own depth unless that is
        // nearer to the work than the clearance.
        if (startPending) {
          pendingStart.x = q.x;
          pendingStart.y = q.y;
          if (pendingStart.z > -clearance) pendingStart.z = float(-clearance);
          WriteMachinePoint(m, pendingStart, startAngles);
          WriteMachinePoint(m, pendingStart, last);
          startPending = false;
        }
        WriteMachinePoint(m, q, last);
        lastPoint = q;
        anyPoint = true;
        break;
      }
      default:
        res.records.push_back(r);
        break;
    }
  }
  // Compares the deepest rapid move of the whole output with its shallowest cut, even if they
  // belong to different contours. Moves at -5 with cuts from 0 pass; with clearance 0 both are 0,
  // and equality already counts as a collision.
  res.collision = m.anyMove && m.anyCut && !(m.highestMove < m.lowestCut);
}

}  // namespace

// Works purely in memory; files and NC settings are left to ConvertMultiAxisPaths. An unknown
// machine kind is treated as three axes, as MachineKindCaption does for the text.
TMultiAxisResult ConvertMultiAxisRecords(const std::vector<TVectorRecord>& in, const TProjectionParams& p) {
  TMultiAxisResult res;
  switch (p.MachineKind) {
    case kMachineLyingMould:
      ConvertToLyingMould(in, p, res);
      break;
    case kMachineStandingLeft:
      ConvertToXyzbcMachine(in, p, kMouldSideLeft, res);
      break;
    case kMachineStandingRight:
      ConvertToXyzbcMachine(in, p, kMouldSideRight, res);
      break;
    default:
      res.records = DropAngleRecords(in);
      break;
  }
  return res;
}

namespace {

int16_t MachineKindCaption(int16_t kind) {
  switch (kind) {
    case kMachineLyingMould:
      return kMsgSetupLying;
    case kMachineStandingLeft:
      return kMsgSetupStandingLeft;
    case kMachineStandingRight:
      return kMsgSetupStandingRight;
    default:
      return kMsgSetupThreeAxes;
  }
}

}  // namespace

// Returns false after a read error, a write error or a collision. In the collision case the target
// file and the machine origin have already been written when the warning appears.
bool ConvertMultiAxisPaths(const std::string& source, const std::string& target, const TProjectionParams& p) {
  ShowPromptLine(1, GetMessageText(kMsgSetupOutput, kSetupPromptChars) + " " +
                        GetMessageText(MachineKindCaption(p.MachineKind), -39),
                 261, 0);
  TVectorArray read;
  LoadVectorFileToBuffer(source, read);
  if (ErrorCode != 0) {
    FreeVectorBuffer(read);
    return false;
  }
  const std::vector<TVectorRecord> in(read.records, read.records + read.count);
  FreeVectorBuffer(read);
  TMultiAxisResult res = ConvertMultiAxisRecords(in, p);
  // Only borrows the storage of res.records, so it must not be given to FreeVectorBuffer, and res
  // must live until the file is written.
  TVectorArray out{res.records.data(), int32_t(res.records.size()), int32_t(res.records.size())};
  WriteVectorBufferToFile(target, out);
  if (res.origin.set) StoreMachineOriginInNcSettings(res.origin);
  if (res.collision) ShowTitledMessage(std::string(kCollisionLine1) + "\r\n" + kCollisionLine2);
  return !res.collision && ErrorCode == 0;
}

// Loads the whole settings block first so that the fields not touched here survive the store. The
// safe height is replaced only by set-ups that supply one.
void StoreMachineOriginInNcSettings(const TMachineOrigin& origin) {
  TNcSettings nc;
  LoadNcSettings(nc);
  nc.StartX = origin.startX;
  nc.StartY = origin.startY;
  nc.EndX = origin.endX;
  nc.EndY = origin.endY;
  if (origin.safeZSet) nc.SafeZ = origin.safeZ;
  StoreNcSettings(nc);
}

// --- the set-up dialogs ----------------------------------------------------------------------------

namespace {

// The dialogs show degrees while the parameters hold radians, as the conversions need them: 90
// degrees is stored as about 1.5708.
float SetupDegrees(float radians) { return float(double(radians) / kDegree); }
float SetupRadians(float degrees) { return float(double(degrees) * kDegree); }

}  // namespace

// All values are checked into p after the form is confirmed; result 3 leaves p as it was.
bool AskLyingMouldSettings(TProjectionParams& p) {
  TInputField f[kInputFieldEntries];
  f[0] = MessageRealField(kMsgSwivelUpper, SetupDegrees(p.SwivelUpper), 0, kSwivelMostDegrees);
  f[1] = MessageRealField(kMsgSwivelUpper + 1, SetupDegrees(p.SwivelLower), -kSwivelMostDegrees, 0);
  f[2] = MessageRealField(kMsgTableRotation, SetupDegrees(p.TableRotation), -kTableRotationMostDegrees,
                          kTableRotationMostDegrees);
  f[3] = MessageRealField(kMsgClearanceHeight, p.MultiAxisClearance, 0, kClearanceMost);
  if (RunInputFormWithPicture(GetMessageText(kMsgSetupLying, -39), f, 4, 180, 200, "_MFORMLIEGEND") == 3)
    return false;
  p.SwivelUpper = SetupRadians(f[0].value);
  p.SwivelLower = SetupRadians(f[1].value);
  p.TableRotation = SetupRadians(f[2].value);
  p.MultiAxisClearance = f[3].value;
  return true;
}

// Serves both standing set-ups. The side is stored along with the values, so it too stays
// unchanged when the form is left with result 3.
bool AskStandingMouldSettings(TProjectionParams& p, int16_t side) {
  TInputField f[kInputFieldEntries];
  f[0] = MessageRealField(kMsgSwivelUpper, SetupDegrees(p.SwivelUpper), 0, kSwivelMostDegrees);
  f[1] = MessageRealField(kMsgSwivelUpper + 1, SetupDegrees(p.SwivelLower), -kSwivelMostDegrees, 0);
  f[2] = MessageRealField(kMsgSwivelUpper + 2, SetupDegrees(p.SecondAxisUpper), 0, kSwivelMostDegrees);
  f[3] = MessageRealField(kMsgSwivelUpper + 3, SetupDegrees(p.SecondAxisLower), -kSwivelMostDegrees, 0);
  f[4] = MessageRealField(kMsgAxisDistance, p.AxisDistance, 0, kAxisDistanceMost);
  f[5] = MessageRealField(kMsgClearanceHeight, p.MultiAxisClearance, 0, kClearanceMost);
  if (RunInputFormWithPicture(GetMessageText(kMsgSetupStanding, -39), f, 6, 180, 160, "_MFORMSTEHEND") == 3)
    return false;
  p.SwivelUpper = SetupRadians(f[0].value);
  p.SwivelLower = SetupRadians(f[1].value);
  p.SecondAxisUpper = SetupRadians(f[2].value);
  p.SecondAxisLower = SetupRadians(f[3].value);
  p.AxisDistance = f[4].value;
  p.MultiAxisClearance = f[5].value;
  p.MouldSide = side;
  return true;
}

// --- the copy into a layer ----------------------------------------------------------------------------

void CopyMultiAxisResultToLayer() {
  int16_t layer = int16_t(CurrentLayer);
  if (!ChooseLayerNumber(layer)) return;
  const std::string target = BuildLayerFileName(layer);
  // An empty or missing layer file needs no question and takes the append path.
  bool append = true;
  if (CountVectorRecordsQuiet(target) > 0) {
    int16_t answer = 0;
    AskWithPictureButtons(GetMessageText(kMsgLayerHasData, -39),
                          GetMessageText(kMsgLayerHasData + 1, -39) + "\r\n" +
                              GetMessageText(kMsgLayerHasData + 2, -39) + "\r\n" +
                              GetMessageText(kMsgLayerHasData + 3, -39),
                          GetMessageText(kMsgLayerAppend, -39), "OK", GetMessageText(kMsgLayerReplace, -39),
                          "LOESCHEN", "Abbruch", "Abbruch", 0, 0, answer);
    // Answer 2 replaces the layer and 1 appends; any other answer leaves before the layer is
    // touched.
    if (answer == 2) append = false;
    else if (answer != 1) return;
  }
  // Must come before the copy, or undo would restore the changed layer. It stands after the last
  // way out, so a cancelled copy takes no snapshot.
  TakeLayerUndoSnapshot(layer);
  CopyOrAppendRecordFile(kMultiAxisOutputName, target, append ? 0 : kCopyNew, MapLayerToColorIndex(layer));
  assert(layer >= 0 && layer <= kMaxLayerNumber);
  // The cached count has to follow the file, which has just grown or been replaced.
  LayerRecordCounts[layer] = CountVectorRecordsQuiet(target);
}

// --- the menu --------------------------------------------------------------------------------------------

namespace {

bool HelpDocumentPresent() { return TestFileExists(kMultiAxisHelpDocument) != 0; }

// Does nothing, without a message, when the document or a viewer for it cannot be found.
void OpenHelpDocument() {
  if (!HelpDocumentPresent()) return;
  std::string viewer;
  FindWriteProgram(viewer);
  if (viewer.empty()) return;
  RunProgramPumping(viewer, {HostFileArgument(plat::ProgramFolder() + kMultiAxisHelpDocument)});
}

}  // namespace

// Collects the path layers into the input file once, before the menu opens; both export and copy
// convert from that file. The menu returns after each setting or help call and closes after an
// export or a copy.
void RunMultiAxisSetupMenu(TProjectionParams& p) {
  if (CheckAnyLayerFileFilled(kSetupPathLayerKind))
    AppendLayerPathFiles(kMultiAxisInputName, kCollectPathLayers | GetPathOrderFlag());
  else CreateEmptyFile(kMultiAxisInputName);
  std::string help[kPopupHelpLines];
  help[0] = GetMessageText(kMsgSetupHelpFirst, -39);
  help[1] = GetMessageText(kMsgSetupHelpFirst + 1, -39);
  static const TPopupEntry kLines[] = {{kMsgSetupThreeAxes, "_MACHSXYZ"},        {kMsgSetupLying, "_MACHS_XYZB_OBEN"},
                                       {kMsgSetupStandingLeft, "_MACHS_XYZBC_LI"}, {kMsgSetupStandingRight, "_MACHS_XYZBC_RE"},
                                       {kMsgSetupExport, "ExportFr"},           {kMsgSetupCopyToLayer, "KopAusLayer"},
                                       {kMsgSetupHelp, "KHilfe"}};
  // The list is built anew on each pass, since the marked machine kind may have changed and the
  // popup returns its choice in the same structure.
  for (;;) {
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = MouseY;
    list.title = GetMessageText(kMsgSetupTitle, -39);
    list.helpLines = help;
    SetPopupEntries(list, kLines);
    // Relies on the machine kinds being numbered 1 to 4 in the order of the first four menu lines.
    for (int16_t kind = kMachineThreeAxes; kind <= kMachineStandingRight; ++kind)
      list.states[kind - 1] = kind == p.MachineKind ? kSetupLineCurrent : kSetupLineOther;
    list.states[6] = HelpDocumentPresent() ? kSetupLineOn : kSetupLineOff;
    list.result = 1;
    list.keyboardChoice = 1;
    ShowPopupMenu(list);
    const int choice = list.result;
    if (choice < 1 || CloseRequested) break;
    if (choice == 1) {
      p.MachineKind = kMachineThreeAxes;
    } else if (choice == 2) {
      // The kind is switched before the dialog and its answer is not tested: leaving the form
      // keeps the old values but still selects this machine.
      p.MachineKind = kMachineLyingMould;
      AskLyingMouldSettings(p);
    } else if (choice == 3 || choice == 4) {
      p.MachineKind = choice == 3 ? kMachineStandingLeft : kMachineStandingRight;
      AskStandingMouldSettings(p, choice == 3 ? kMouldSideLeft : kMouldSideRight);
    } else if (choice == 5 || choice == 6) {
      // Less than one whole record means there is nothing to convert, which is also how the empty
      // file created above is recognised.
      if (GetFileByteSize(kMultiAxisInputName) < int64_t(sizeof(TVectorRecord))) {
        ShowMessageNumber(kMsgNoData);
        continue;
      }
      // Rapid moves that would run into the work are not handed to the
      // machine: the menu stays, so that the clearance can be raised.
      if (!ConvertMultiAxisPaths(kMultiAxisInputName, kMultiAxisOutputName, p) && choice == 5) continue;
      if (choice == 5) {
        if (ShowMultiAxisExportMenuHook != nullptr) ShowMultiAxisExportMenuHook(kMultiAxisOutputName);
      } else {
        // Reached even after a collision warning, unlike the export: the result can still be
        // looked at in a layer.
        CopyMultiAxisResultToLayer();
      }
      ResetDrawingArea();
      break;
    } else if (choice == 7) {
      OpenHelpDocument();
    }
    // Only the first four choices change the parameters, so they are stored at once and do not
    // depend on how the menu is left later.
    if (choice >= 1 && choice <= 4) PutProjectionParams(p);
  }
}
