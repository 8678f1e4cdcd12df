// The clamping device dialog over one input form (number, X, Y, Z, the two
// flags, the name; F2 the probing menu), the probing menu and the Z-level
// probe.
#include "machine/clamp_positions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/edge_probing.h"
#include "machine/machine_driver.h"
#include "machine/mcg_driver.h"
#include "machine/positioning.h"
#include "machine/run_tool_change.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/character_cells.h"

namespace {

constexpr int16_t kMsgClampCancelQuestion = 29;
constexpr int16_t kMsgProbeHelpFirst = 3026;  // 3026..3030
constexpr int16_t kMsgAutoProbeOn = 3044, kMsgAutoProbeOff = 3045;
constexpr int16_t kMsgUseClampAsStart1 = 3074;  // 3074..3076
constexpr int16_t kMsgNoZLevelProbe = 2955;     // 2955, 3071..3073
constexpr const char* kProbePicture = "_Taster1_B.BMP";

using TClampFields = TInputField[kInputFieldEntries];

constexpr int kClampFormLines = 8;
// The lines, a click beside the form ends it keeping the edits.
constexpr uint8_t kClampFormCount = uint8_t(kClampFormLines | kFormEndsOnOutsideClick);
constexpr const char* kClampPicture = "_Spannmittel";

// Tool numbers count from 1 and toolPlaces from 0, hence the - 1: tool 3 is read from entry 2.
float ClampToolLength(const TMachineRecord& m) { return m.toolPlaces[UsedCurrentTool(m) - 1].length; }

// The position numbers seen by the operator run from 1 to 20. A number outside that range lands on
// the nearest end, so 0 gives position 1 and 25 gives position 20, never a place beyond the array.
TClampPosition& Clamp(TMachineRecord& m, int n) { return m.clampPositions[std::clamp(n, 1, 20) - 1]; }

// Where the start X of a probe's start position i lies in the record (its
// Y follows); the record is packed, so the values go through memcpy.
size_t StartOffset(int item, int i) {
  // The stride is the size of one start entry: three floats for the rectangle and the three-side
  // probe, four for the circle. Start 2 of the rectangle so lies 24 bytes after start 0, start 2
  // of the circle 32 bytes. The bore has a single start, so i plays no part there.
  if (item == 2 || item == 3) return offsetof(TMachineRecord, rectProbeStart) + size_t(i) * 3 * sizeof(float);
  if (item == 4) return offsetof(TMachineRecord, circleProbeStart) + size_t(i) * 4 * sizeof(float);
  return offsetof(TMachineRecord, boreProbeCentreX);
}

// Offers the clamping position as start where a probe has none.
void OfferClampAsStart(TMachineRecord& m, int item, const TClampPosition& c) {
  const int count = item == 2 ? 4 : item == 5 ? 1 : 3;
  uint8_t* const base = reinterpret_cast<uint8_t*>(&m);
  bool empty = false;
  for (int i = 0; i < count; ++i) {
    float xy[2];
    std::memcpy(xy, base + StartOffset(item, i), sizeof xy);
    // A start counts as missing only when X and Y are both exactly 0; (0, 25) is a set one. One
    // missing start is enough to ask, and a Yes then writes the clamping position into all starts
    // of this probe.
    empty = empty || (xy[0] == 0 && xy[1] == 0);
  }
  if (!empty) return;
  if (AskYesNo(GetMessageText(kMsgUseClampAsStart1, -39) + "\r\n" + GetMessageText(kMsgUseClampAsStart1 + 1, -39) +
               "\r\n" + GetMessageText(kMsgUseClampAsStart1 + 2, -39)) != 1)
    return;
  const float xy[2] = {c.x, c.y};
  for (int i = 0; i < count; ++i) std::memcpy(base + StartOffset(item, i), xy, sizeof xy);
}

// Both results begin as kNotMeasured and an axis is taken over only when it comes back above that,
// so a probe that finds just one axis leaves the other coordinate of the position as it was.
void RunEdgeProbeFor(TMachineRecord& m, int n, int item) {
  TClampPosition& c = Clamp(m, n);
  OfferClampAsStart(m, item, c);
  float cx = kNotMeasured, cy = kNotMeasured;
  switch (item) {
    case 2: RunRectangleEdgeProbe(m, cx, cy); break;
    case 3: RunThreeSideEdgeProbe(m, cx, cy); break;
    case 4: RunCircleEdgeProbe(m, cx, cy); break;
    default: RunBoreEdgeProbe(m, cx, cy); break;
  }
  if (cx > kNotMeasured) c.x = cx;
  if (cy > kNotMeasured) c.y = cy;
}

// Expects n in 1..20, since it indexes the array directly; LayOutClampDeviceDialog limits n before
// the call. The field order is shared with TakeClampForm and the dialog loop: 0 the number, 1 to 3
// the coordinates, 4 and 5 the flags, 6 the name.
void FillClampForm(const TMachineRecord& m, int n, TClampFields& fields) {
  for (TInputField& f : fields) f = TInputField{};
  const TClampPosition& c = m.clampPositions[n - 1];
  SetMessageField(fields[0], kMsgClampNumber, 'I', float(n), 1, 20, 2, 0, "", 0, 0);
  SetMessageField(fields[1], kMsgClampX, 'S', c.x, 0, 9999.999f, 8, 3, "", 0, 0);
  SetMessageField(fields[2], kMsgClampX + 1, 'S', c.y, 0, 9999.999f, 8, 3, "", 0, 0);
  SetMessageField(fields[3], kMsgClampX + 2, 'S', c.z, 0, 9999.999f, 8, 3, "", 0, 0);
  SetMessageField(fields[4], kMsgClampX + 3, 'B', c.centreX == 'J' ? 1.0f : 0.0f, 0, 1, 4, 0, "", 0, 0);
  SetMessageField(fields[5], kMsgClampX + 4, 'B', c.centreY == 'J' ? 1.0f : 0.0f, 0, 1, 4, 0, "", 0, 0);
  fields[6].caption = "";
  fields[6].kind = 'T';
  fields[6].width = kInputTextMax;
  fields[6].valueText = ::FieldText(c.name, sizeof c.name).substr(0, kInputTextMax);
  // The last line says what F2 does; the picture shows the clamping device.
  fields[7].caption = GetMessageText(kMsgTeachStartHint, -39);
  fields[7].kind = 'F';
  fields[7].width = 1;
  for (int i = 0; i < kClampFormLines; ++i) {
    fields[i].pictureName = kClampPicture;
    fields[i].pictureWidth = 100;
    fields[i].pictureHeight = 80;
  }
}

// Field 0, the number, is not taken here: it selects a position instead of belonging to one, and
// RunClampDeviceDialog evaluates it afterwards.
void TakeClampForm(TMachineRecord& m, int n, const TClampFields& fields) {
  TClampPosition& c = m.clampPositions[n - 1];
  c.x = TakenFieldValue(fields[1], c.x);
  c.y = TakenFieldValue(fields[2], c.y);
  c.z = TakenFieldValue(fields[3], c.z);
  c.centreX = char(YesNoFieldValue(fields[4]));
  c.centreY = char(YesNoFieldValue(fields[5]));
  const std::string old = ::FieldText(c.name, sizeof c.name);
  // The form shows the first 16 characters; a name left as shown keeps the rest.
  if (fields[6].valueText != old.substr(0, kInputTextMax)) SetFieldText(c.name, sizeof c.name, fields[6].valueText);
}

}  // namespace

void BuildProbingMenu(TPopupList& list, const TMachineRecord& m, std::string (&help)[kPopupHelpLines]) {
  // The order is fixed by RunProbingMenu, whose switch takes the result as the entry's place
  // counted from 1. Results 2 to 5 are also passed on as the item that picks the edge probe and
  // its start fields.
  static const TPopupEntry kEntries[] = {{3032, "_SpannmPosit"}, {3033, "_REckKantenM"}, {3078, "_RechtSpezMess"},
                                         {3034, "_KrsKantenM"},  {3077, "_KrsInnKante"}, {3035, "_ZLevelTast"},
                                         {kMsgAutoProbeOff, "_TasterAutom"}};
  for (int i = 0; i < 5; ++i) help[i] = GetMessageText(int16_t(kMsgProbeHelpFirst + i), -39);
  InitPopupList(list);
  list.x = MouseX;
  list.y = int16_t(MouseY - kPopupLiftAboveMouse);
  list.title = GetMessageText(kMsgProbingMenuTitle, -39);
  list.helpLines = help;
  SetPopupEntries(list, kEntries);
  // The table holds the "off" caption for the last entry; it is replaced here by the one that
  // matches the record.
  list.captions[6] = GetMessageText(m.autoProbe == 'J' ? kMsgAutoProbeOn : kMsgAutoProbeOff, -39);
  list.states[5] = 1;
  list.states[6] = m.autoProbe == 'J' ? 49 : 33;
  if (FileExistsPlain(ProgramFolderName + kProbePicture)) SetPopupPicture(kProbePicture, 221, 60, list);
}

// Steps n within 1..20 and returns whether the full step was possible. The number may still move
// when the answer is false: from 4, arrow 1 goes to 1.
bool StepClampNumber(int& n, int arrow) {
  const int old = n;
  switch (arrow) {
    case 0: n = std::max(1, n - 1); break;
    case 1: n = n < 7 ? 1 : n - 5; break;
    case 2: n = n > 14 ? 20 : n + 5; break;
    default: n = std::min(20, n + 1); break;
  }
  // The steps of five are judged by the old number: 7 goes to 2 and 14 to 19 as full steps, while
  // 15 goes to 20 and reports the limit.
  return arrow == 1 ? old >= 7 : arrow == 2 ? old <= 14 : n != old;
}

// A result of 0 means "nothing measured", so a contact at Z 0 or below also gives 0. A contact at
// 12.5 with a sensor height of 40 gives 52.5.
float ZLevelResult(bool touched, float z, float sensorHeight) {
  if (!touched || z <= 0) return 0;
  return z + sensorHeight;
}

void TeachClampPosition(TMachineRecord& m, TMachineJob* job, int n, uint8_t& exitCode) {
  TClampPosition& c = Clamp(m, n);
  // The tool in the spindle against the tool probe: a shorter one is
  // offered a change (machine type 5 sends no stop at close meanwhile).
  if (m.machineType == 5) m.sendStopAtClose = 'N';
  // Stands in when the dialog runs without a job, because CheckProbeTool takes a job by reference.
  TMachineJob noJob{};
  const bool longEnough = CheckProbeTool(job != nullptr ? *job : noJob, m, false);
  m.sendStopAtClose = 'J';
  // "Long enough" only tells the operator that the tool in use will do; the
  // same status from a failed tool change still ends the teach-in.
  if (longEnough && MachineStatus == kMachineStatusNotAvailable) MachineStatus = 0;
  if (MachineStatus != 0) {
    exitCode = 3;
    return;
  }
  m.lastPositionX = c.x;
  m.lastPositionY = c.y;
  float x = c.x, y = c.y, z = 0, a = 0;
  AbortFlag = 0;
  // The coordinates go in as a, z, y, x, the reverse of the usual order. x and y start at the
  // stored position; z starts at 0, which below means that no Z was taught.
  RunPositioning(GetMessageText(kMsgTeachClampPosition, -39), "", kPositionClampOrPlace, false, job, m, a, z, y, x,
                 m.probePresent == 'J');
  c.x = x;
  c.y = y;
  // X and Y have already been written at this point; the dialog answers exit code 3 by putting its
  // copy of the record back.
  if (MachineStatus != 0) exitCode = 3;
  if (z > 0) {
    // For types below 8 the tool length is added: Z 30 with a tool of 45 is kept as 75. Types 8
    // and 9 keep the Z as it is, and higher types leave the stored Z unchanged.
    if (m.machineType < 8) c.z = z + ClampToolLength(m);
    else if (m.machineType == 8 || m.machineType == 9) c.z = z;
  }
  AbortFlag = 0;
}

void RunZLevelProbe(TMachineRecord& m, float& result, float startX, float startY, float /*startZ*/) {
  // Set first, so that each early return below reports "nothing measured".
  result = 0;
  if (m.machineType != 2 || m.autoProbe != 'J') {
    ShowTitledMessage(GetMessageText(kMsgNoZLevelProbe, -39) + "\r\n" + GetMessageText(3071, -39) + "\r\n" +
                      GetMessageText(3072, -39) + "\r\n" + GetMessageText(3073, -39));
    return;
  }
  TClampFields fields;
  SetMessageField(fields[0], 3050, 'S', startX, -9999.999f, 9999.999f, 8, 3, "", 0, 0);
  SetMessageField(fields[1], 3051, 'S', startY, -9999.999f, 9999.999f, 8, 3, "", 0, 0);
  SetMessageField(fields[2], 3052, 'S', 0, -9999.999f, 9999.999f, 8, 3, "", 0, 0);
  SetMessageField(fields[3], kMsgSensorHeight, 'S', m.probeSensorHeight, 0, 999, 8, 3, "", 0, 0);
  // The probe's picture is optional in the program folder: without it the
  // form has no empty picture area.
  const std::string title = GetMessageText(kMsgZLevelTitle, -39);
  const uint8_t code = FileExistsPlain(ProgramFolderName + kProbePicture)
                           ? RunInputFormWithPicture(title, fields, 4, 221, 60, kProbePicture)
                           : RunInputForm(title, fields, 4);
  if (code == 3) return;
  const float x = fields[0].value, y = fields[1].value, z0 = fields[2].value;
  m.probeSensorHeight = TakenFieldValue(fields[3], m.probeSensorHeight);
  // This key leads to the input test instead of a measurement. The sensor height just entered is
  // already in the record, but is not stored here.
  if (code == 9) {
    McgTestInputs(m);
    return;
  }
  StoreMachineRecord(m);
  float tx = x, ty = y, tz = z0;
  const bool touched = ProbeMeasuringMove(true, 0, m, x, y, z0, 0, 999, tx, ty, tz);
  result = ZLevelResult(touched, tz, m.probeSensorHeight);
}

void RunProbingMenu(TMachineRecord& m, TMachineJob* job, int n, uint8_t& exitCode) {
  if (m.machineType != 2) {
    TeachClampPosition(m, job, n, exitCode);
    return;
  }
  for (;;) {
    if (CloseRequested) break;
    TPopupList list;
    std::string help[kPopupHelpLines];
    BuildProbingMenu(list, m, help);
    // Preset to the first entry, the teach-in, before the menu is shown.
    list.result = 1;
    ShowPopupMenu(list);
    switch (list.result) {
      case 1: TeachClampPosition(m, job, n, exitCode); return;
      case 2: case 3: case 4: case 5: RunEdgeProbeFor(m, n, list.result); return;
      case 6: {
        TClampPosition& c = Clamp(m, n);
        float z = 0;
        RunZLevelProbe(m, z, c.x, c.y, c.z - ClampToolLength(m));
        // 0 stands for no measurement and must not overwrite the stored Z.
        if (z > 0) c.z = z;
        return;
      }
      // Only this entry comes back to the menu, which is built again with the new caption; the
      // others end it after one action.
      case 7: m.autoProbe = m.autoProbe == 'J' ? 'N' : 'J'; continue;
      default: return;
    }
  }
}

void LayOutClampDeviceDialog(const TMachineRecord& m, int n, TInputFormLayout& layout) {
  TClampFields fields;
  FillClampForm(m, std::clamp(n, 1, 20), fields);
  LayOutInputForm(GetMessageText(kMsgClampDialogTitle, -39), fields, kClampFormCount, 0, layout, kFormScrollArrows);
}

void RunClampDeviceDialog(TMachineRecord& m, TMachineJob* job) {
  // The form's edits go straight into the record, so this copy is the only way back after a cancel
  // or a machine failure.
  const TMachineRecord kept = m;
  int n = UsedClampPosition(m);
  int row = 1;
  for (;;) {
    if (CloseRequested) break;
    // The position on show becomes the current one, so the one shown last is stored at the end.
    m.currentClampPosition = uint8_t(n);
    TClampFields fields;
    FillClampForm(m, n, fields);
    // The result entry works both ways: its lowerLimit carries the current row into the form and
    // back, and its upperLimit returns the arrow. It is set after FillClampForm, which clears all
    // entries.
    fields[kInputResultEntry].lowerLimit = float(row);
    row = 1;
    uint8_t code = 3;
    code = EditInputForm(GetMessageText(kMsgClampDialogTitle, -39), fields, kClampFormCount, 0, kFormScrollArrows,
                         code);
    if (code == 3) {
      if (AskYesNo(GetMessageText(kMsgClampCancelQuestion, -39)) == 1) {
        // The Z-level probe stores the record before it moves: the copy
        // goes back into block 22 too.
        m = kept;
        StoreMachineRecord(m);
        return;
      }
      // After a No the form is filled from the record again, so edits not yet taken by
      // TakeClampForm are lost.
      continue;
    }
    // Must come before n changes, or the edits would land in the position switched to.
    TakeClampForm(m, n, fields);
    if (code == 10) {
      // The arrows step through the positions (a beep where a limit stops
      // them); the field being edited stays current.
      if (!StepClampNumber(n, int(fields[kInputResultEntry].upperLimit))) PlayDingOrBeep();
      row = std::clamp(int(fields[kInputResultEntry].lowerLimit), 1, kClampFormLines - 1);
      continue;
    }
    // A newly typed number takes precedence over the key that ended the form: typing 7 while
    // position 3 is shown stores the edits in 3 and shows 7, even when the key would have closed
    // the dialog or opened the probing menu.
    const int chosen = int(RoundedFieldValue(fields[0], int16_t(n)));
    if (chosen != n && chosen >= 1 && chosen <= 20) {
      n = chosen;
      continue;
    }
    if (code == 9) {
      uint8_t exitCode = 0;
      RunProbingMenu(m, job, n, exitCode);
      if (exitCode == 3) {
        m = kept;
        StoreMachineRecord(m);
        return;
      }
      continue;
    }
    // Other codes show the form again with the edits kept.
    if (code == 8 || code == 2) break;
  }
  // Also reached when the program is closing, so the edits taken so far are stored then too.
  StoreMachineRecord(m);
}
