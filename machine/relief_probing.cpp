// Relief probing: the menu, the limits form, the zigzag run and the
// conversion of the raw points into the current relief.
#include "machine/relief_probing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/positioning.h"
#include "machine/serial_port.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/info_window.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/view_transform.h"

namespace {

// The menu loads the probing settings, opens the machine and lets the operator edit the limits,
// teach two corners and start the run. The run touches the field in a zigzag and collects one
// height per point; the raw file holds the settings as its header and the heights behind them. The
// conversion relies on that file alone, checks it and writes the current relief with its rows
// turned over and each second row reversed. One TProbingSettings passes through all steps and is
// stored when the menu ends.
constexpr const char* kFieldMenuTitle = "Punkte im Rechteck";
constexpr const char* kFieldMenuEntries[] = {"Daten - Eingabe", "MCG-Pos links-unten", "MCG-Pos rechts-oben",
                                             "Start"};
constexpr const char* kLimitsTitle = "Tast-Grenzen";
constexpr const char* kLimitCaptions[8] = {
    "Feld links  (X) [mm]:", "Feld unten  (Y) [mm]:", "Feld rechts (X) [mm]:", "Feld oben   (Y) [mm]:",
    "Tastaufl\x94sung X [mm]", "Tastaufl\x94sung Y [mm]", "min Abtastweg Z [mm]", "max Abtastweg Z [mm]"};
// Runs parallel to kLimitCaptions. EditProbingLimits picks its limits by position: 0 to 3 field
// edges, 4 and 5 resolutions, 6 and 7 travels.
constexpr int kLimitIndices[8] = {kProbeLeftX, kProbeBottomY, kProbeRightX, kProbeTopY,
                                  kProbeResolutionX, kProbeResolutionY, kProbeMinTravel, kProbeMaxTravel};
constexpr int16_t kProbeColour = 12;
// The header is the settings array itself, so the first height is the float with index
// kProbingValues.
constexpr int kRawHeaderBytes = kProbingValues * 4;

// Also keeps zero, negative and non-finite steps away from the division in ComputeProbeCount.
bool UsableResolution(float r) { return std::isfinite(r) && r >= 0.001f; }

std::string Amount(float v) { return FormatRealText(0, 3, v); }

// The edges are sorted first, since the left one may be entered greater than the right one.
void DrawProbingField(const TProbingSettings& s) {
  TExtentsPair e{};
  e.minCorner = TPointRecord{1, std::min(s.v[kProbeLeftX], s.v[kProbeRightX]),
                             std::min(s.v[kProbeBottomY], s.v[kProbeTopY])};
  e.maxCorner = TPointRecord{5, std::max(s.v[kProbeLeftX], s.v[kProbeRightX]),
                             std::max(s.v[kProbeBottomY], s.v[kProbeTopY])};
  FitViewToExtent(e);
  DrawExtentFrame(e);
}

void ShowProbedPoint(float x, float y, float h) {
  DrawPointMarker(6, x, y);
  DrawPlainCellButton(1, 2,
                      "Me\xE1punkt px=" + FormatRealText(8, 3, x) + "  py=" + FormatRealText(8, 3, y) +
                          "  pz=" + FormatRealText(8, 3, h),
                      0, kProbeColour);
}

// Teaches into local copies, so that a cancel or a machine failure leaves the corner as it was.
void TeachCorner(TMachineRecord& m, TProbingSettings& s, bool second) {
  int ix = 0, iy = 0, iz = 0;
  CornerValueIndices(m, second, ix, iy, iz);
  float x = s.v[ix], y = s.v[iy], z = 0;
  // Cleared first, so that an earlier cancel is not taken for one of this jog window.
  AbortFlag = 0;
  TeachProbeStart(kFieldMenuEntries[second ? 2 : 1], m, x, y, z);
  if (AbortFlag != 0 || MachineStatus != 0) {
    // Both flags are reset after the report, or the next menu choice would meet the old failure.
    AbortFlag = 0;
    ReportMachineError();
    MachineStatus = 0;
    return;
  }
  s.v[ix] = x;
  s.v[iy] = y;
  s.v[iz] = z;
}

void WriteRawFile(const TProbingSettings& s, const std::vector<float>& heights) {
  std::vector<uint8_t> bytes(size_t(kRawHeaderBytes) + heights.size() * 4);
  std::memcpy(bytes.data(), s.v, kRawHeaderBytes);
  // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
  if (!heights.empty()) std::memcpy(bytes.data() + kRawHeaderBytes, heights.data(), heights.size() * 4);
  SaveWholeFileBytes(kProbedPointsFile, bytes.data(), bytes.size());
}

// The index counts floats from the start of the file, header included. There is no range check:
// the caller must have compared the size. Copying avoids a misaligned read.
float RawValue(const std::vector<uint8_t>& raw, size_t index) {
  float v = 0;
  std::memcpy(&v, raw.data() + index * 4, 4);
  return v;
}

// Height as a whole number of units above low, rounded to the nearest: 1.5 over a low of 1 with
// unit 0.25 gives 2.
int16_t CellOf(float h, float low, float unit) {
  const double c = std::nearbyint((double(h) - low) / unit);
  // The limits are tested before the cast, because a value outside int16_t must not be converted.
  // The negated form sends a NaN to -32768.
  if (!(c > -32768.0)) return -32768;
  if (!(c < 32767.0)) return 32767;
  return int16_t(c);
}

}  // namespace

void LoadProbingSettings(TProbingSettings& s) { GetParamBlock(kProbingBlock, s.v, sizeof s.v); }
void StoreProbingSettings(const TProbingSettings& s) { PutParamBlock(kProbingBlock, s.v, sizeof s.v); }

// Clears everything, then sets a field of 100 by 100 at a step of 1, which ComputeProbeCount turns
// into 100 points each way.
void SetProbingDefaults(TProbingSettings& s) {
  s = TProbingSettings{};
  s.v[kProbeRightX] = 100;
  s.v[kProbeTopY] = 100;
  s.v[kProbeResolutionX] = 1;
  s.v[kProbeResolutionY] = 1;
  s.v[kProbeMinTravel] = 0.5f;
  s.v[kProbeMaxTravel] = 5;
}

// Points along one side, beginning at the smaller edge. A side of 10 with step 3 gives 4 points at
// 0, 3, 6 and 9; with step 1 it gives 10, the last at 9. Unusable input or too many points returns
// before the count is set; the count is not cut down to the limit.
TProbeCount ComputeProbeCount(float a, float b, float resolution, int32_t limit) {
  TProbeCount c;
  c.step = resolution;
  c.start = std::min(a, b);
  if (!UsableResolution(resolution) || !std::isfinite(a) || !std::isfinite(b)) return c;
  // A length that is a whole number of steps but for the float's last bits
  // counts as whole.
  const double q = std::fabs(double(a) - double(b)) / resolution;
  // For a side of 0.3 and a step of 0.1 the floats give about 3.00000007, which would round up to
  // 4 without the small deduction.
  const double n = std::ceil(q - 1e-5);
  // Compared as double, before the cast, since a huge quotient would not fit int32_t.
  if (n > double(limit)) return c;
  c.count = int32_t(std::max(0.0, n));
  return c;
}

// Keeps the next travel within its limits if the surface stays level. With limits 0.5 and 5 and z
// 20, a travel of 0.2 gives 19.7, and a travel of 6 gives 21. The contact at z plus travel is
// unchanged: 19.7 + 0.5 is still 20.2, and 21 + 5 is still 26.
float NextProbeStartZ(float z, float travel, float minTravel, float maxTravel) {
  if (travel < minTravel) return z - (minTravel - travel);
  if (travel > maxTravel) return z + (travel - maxTravel);
  return z;
}

// A lower-case letter means a reversed axis, where the operator's right-hand corner has the
// smaller coordinate. The comparison swaps the edge just for that axis: the second corner with 'x'
// and 'Y' fills left and top. Z goes by the corner, not by the height.
void CornerValueIndices(const TMachineRecord& m, bool second, int& ix, int& iy, int& iz) {
  const bool reversedX = m.axisLetterX == 'x', reversedY = m.axisLetterY == 'y';
  ix = (second != reversedX) ? kProbeRightX : kProbeLeftX;
  iy = (second != reversedY) ? kProbeTopY : kProbeBottomY;
  iz = second ? kProbeHighZ : kProbeLowZ;
}

// False after a cancel, with s unchanged. The Z values and the point counts are not on the form
// and stay as they are.
bool EditProbingLimits(TProbingSettings& s) {
  TInputField fields[kInputFieldEntries];
  for (int i = 0; i < 8; ++i) {
    const float lower = i < 4 ? -10000.0f : i < 6 ? 0.01f : 0.1f;
    const float upper = i < 4 ? 10000.0f : 99.999f;
    TInputField& f = fields[i];
    f.caption = kLimitCaptions[i];
    f.kind = 'S';
    f.value = std::clamp(std::isfinite(s.v[kLimitIndices[i]]) ? s.v[kLimitIndices[i]] : lower, lower, upper);
    f.lowerLimit = lower;
    f.upperLimit = upper;
    f.width = 8;
    f.decimals = 3;
  }
  uint8_t code = 0;
  if (EditInputForm(kLimitsTitle, fields, 8, 0, 0, code) == 3) return false;
  for (int i = 0; i < 8; ++i) s.v[kLimitIndices[i]] = fields[i].value;
  // Applied after the form, as its limits check each travel only by itself: 3 and 3 become 3 and
  // 3.01.
  if (!(s.v[kProbeMaxTravel] > s.v[kProbeMinTravel] + 0.01f)) s.v[kProbeMaxTravel] = s.v[kProbeMinTravel] + 0.01f;
  return true;
}

// True only when all points were touched and the way back succeeded too. The run also writes to s:
// point counts and Z range. The refusals before OpenMachine leave the raw file alone.
bool ProbeReliefField(TMachineRecord& m, TProbingSettings& s, bool* stopped) {
  if (stopped != nullptr) *stopped = false;
  ClearDrawingArea();
  ShowPromptLine(0,
                 "Me\xE1"
                 "bereich x0=" + Amount(s.v[kProbeLeftX]) + "  y0=" + Amount(s.v[kProbeBottomY]) +
                     "  x1=" + Amount(s.v[kProbeRightX]) + "  y1=" + Amount(s.v[kProbeTopY]),
                 260, 12);
  if (!UsableResolution(s.v[kProbeResolutionX]) || !UsableResolution(s.v[kProbeResolutionY])) {
    ShowMessageNumber(kMsgProbeBadResolution);
    return false;
  }
  // The probe starts at the field's Z range: a damaged one would send the
  // machine to no height at all.
  if (!std::isfinite(s.v[kProbeLowZ]) || !std::isfinite(s.v[kProbeHighZ])) {
    ShowMessageNumber(kMsgProbeDataShort);
    return false;
  }
  const TProbeCount cx = ComputeProbeCount(s.v[kProbeLeftX], s.v[kProbeRightX], s.v[kProbeResolutionX],
                                           kMaxReliefCellsPerRow);
  const TProbeCount cy = ComputeProbeCount(s.v[kProbeBottomY], s.v[kProbeTopY], s.v[kProbeResolutionY],
                                           kMaxReliefRows);
  const bool empty = s.v[kProbeLeftX] == s.v[kProbeRightX] || s.v[kProbeBottomY] == s.v[kProbeTopY];
  if (cx.count <= 0 || cy.count <= 0) {
    // A field without width or height is left without a message; the other cases that reach this
    // point are sides with too many points.
    if (!empty) ShowMessageNumber(kMsgProbeTooManyPoints);
    return false;
  }
  // The counts travel in the raw file's header, where BuildProbedRelief finds the shape of the
  // field.
  s.v[kProbePointsPerRow] = float(cx.count);
  s.v[kProbeRows] = float(cy.count);
  MachineStatus = 0;
  OpenMachine(m, nullptr);
  if (MachineStatus != 0) return false;
  DrawProbingField(s);
  // The corners may be taught in either order of height. Heights are counted from this fixed z0
  // while z follows the surface.
  const float z0 = std::min(s.v[kProbeLowZ], s.v[kProbeHighZ]);
  float z = z0;
  std::vector<float> heights;  // grows with the run: a field may be large
  // The raw file's header stands from the start: a run that ends early
  // still leaves it whole.
  WriteRawFile(s, heights);
  float x = cx.start, y = cy.start;
  MoveTo(m, true, x, y, 0);
  bool complete = true;
  bool escaped = false;
  for (int32_t row = 0; row < cy.count && complete; ++row) {
    const bool forward = row % 2 == 0;
    for (int32_t i = 0; i < cx.count; ++i) {
      // A forward row steps after each touch and ends one step past its last point; a backward row
      // therefore steps before it touches. With 3 points from 0 and step 1, x goes 0, 1, 2, stands
      // at 3, then 2, 1, 0.
      if (!forward) x -= cx.step;
      const float t = ProbeSurface(m, x, y, z);
      if (MachineStatus != 0) {
        complete = false;
        break;
      }
      // Adding the present start height makes the result independent of it: with z0 20, both z 20
      // with travel 0.2 and z 19.7 with travel 0.5 give 0.2.
      const float h = t + z - z0;
      ShowProbedPoint(x, y, h);
      z = NextProbeStartZ(z, t, s.v[kProbeMinTravel], s.v[kProbeMaxTravel]);
      heights.push_back(h);
      s.v[kProbeLowZ] = std::min(s.v[kProbeLowZ], h);
      s.v[kProbeHighZ] = std::max(s.v[kProbeHighZ], h);
      if (forward) x += cx.step;
      if (CheckEscapeAbort() != 0) {
        complete = false;
        escaped = true;
        break;
      }
    }
    y += cy.step;
  }
  // Kept aside because the status is cleared for the way back and the cause of the stop would be
  // lost.
  const uint16_t status = MachineStatus;
  // Esc between two touches, or in a wait of the line: the operator ended
  // the run. A part of the field makes no relief, and its points left in the
  // raw file would pass for a whole field later: they are dropped.
  const bool byOperator = escaped || (status != 0 && (SerialFailure.fault == TSerialFault::kStopped ||
                                                      SerialFailure.fault == TSerialFault::kGivenUp));
  if (byOperator) {
    // An empty file is shorter than the header, so BuildProbedRelief refuses it.
    SaveWholeFileBytes(kProbedPointsFile, nullptr, 0);
    if (stopped != nullptr) *stopped = true;
  } else {
    // After a machine failure the touched points are kept, but the header still names the full
    // counts, so BuildProbedRelief finds too few heights.
    WriteRawFile(s, heights);
  }
  MachineStatus = 0;
  // Goes to Z 0 first and then across to the park position at that height.
  MoveTo(m, true, x, y, 0);
  MoveTo(m, true, m.homeX, m.homeY, 0);
  // An error on the way back takes precedence; otherwise the status of the probing is passed on.
  if (MachineStatus == 0) MachineStatus = status;
  return complete && MachineStatus == 0;
}

// Returns 0 or the number of the message for the refusal; relief is empty after a refusal. The
// header comes from a file, so its values are checked before they become sizes or divisors.
int16_t BuildProbedRelief(const std::vector<uint8_t>& raw, std::vector<uint8_t>& relief) {
  relief.clear();
  if (raw.size() < size_t(kRawHeaderBytes)) return kMsgProbeDataShort;
  TProbingSettings s;
  for (int i = 0; i < kProbingValues; ++i) s.v[i] = RawValue(raw, size_t(i));
  const float cells = s.v[kProbePointsPerRow], rows = s.v[kProbeRows];
  for (int i : {kProbeLeftX, kProbeBottomY, kProbeRightX, kProbeTopY, kProbeLowZ, kProbeHighZ})
    if (!std::isfinite(s.v[i])) return kMsgProbeDataShort;
  if (!UsableResolution(s.v[kProbeResolutionX]) || !UsableResolution(s.v[kProbeResolutionY]))
    return kMsgProbeBadResolution;
  // The negated comparison refuses a NaN, and fractions and counts above the limits are refused
  // before the casts to size_t and uint16_t.
  if (!(cells >= 1 && rows >= 1) || cells != std::floor(cells) || rows != std::floor(rows) ||
      cells > float(kMaxReliefCellsPerRow) || rows > float(kMaxReliefRows))
    return kMsgProbeTooManyPoints;
  const size_t n = size_t(cells), r = size_t(rows);
  // Surplus heights are ignored, and an incomplete float at the end does not count.
  if ((raw.size() - size_t(kRawHeaderBytes)) / 4 < n * r) return kMsgProbeDataShort;
  const float low = s.v[kProbeLowZ], high = s.v[kProbeHighZ];
  if (!(high >= low)) return kMsgProbeDataShort;
  const float unit = ChooseZUnitForRange(high - low);
  TReliefHeader h;
  // The cells start at 0 for low, so the greatest cell is the one for high.
  BuildReliefHeader(h, uint16_t(r), uint16_t(n), 0, CellOf(high, low, unit), s.v[kProbeResolutionX],
                    s.v[kProbeResolutionY], unit, std::min(s.v[kProbeLeftX], s.v[kProbeRightX]),
                    std::min(s.v[kProbeBottomY], s.v[kProbeTopY]), low, kProbedReliefComment);
  relief.resize(size_t(kReliefHeaderBytes) + n * r * 2);
  std::memcpy(relief.data(), &h, sizeof h);
  // The relief file holds its top row first: probing row k (Y rising from
  // the field's bottom) is file row rows - 1 - k, always in rising X.
  for (size_t k = 0; k < r; ++k) {
    // With 3 rows, probing row 0 goes to file row 2 and row 2 to file row 0.
    uint8_t* out = relief.data() + kReliefHeaderBytes + (r - 1 - k) * n * 2;
    for (size_t i = 0; i < n; ++i) {
      // Odd rows were touched from right to left: with 4 points, cell 0 takes the fourth height of
      // its row.
      const size_t from = k % 2 == 0 ? i : n - 1 - i;
      const int16_t c = CellOf(RawValue(raw, size_t(kProbingValues) + k * n + from), low, unit);
      std::memcpy(out + i * 2, &c, 2);
    }
  }
  return 0;
}

// Each refusal is told here and comes before the save, so that the current relief stays as it was.
bool ConvertProbedPointsToRelief() {
  std::vector<uint8_t> raw;
  // The largest relief the limits allow, and its header.
  const uint64_t most = uint64_t(kRawHeaderBytes) + uint64_t(kMaxReliefCellsPerRow) * kMaxReliefRows * 4;
  if (!plat::ReadWholeFile(kProbedPointsFile, raw, most)) {
    ShowMessageNumber(kMsgProbeDataShort);
    return false;
  }
  std::vector<uint8_t> relief;
  const int16_t refusal = BuildProbedRelief(raw, relief);
  if (refusal != 0) {
    ShowMessageNumber(refusal);
    return false;
  }
  return SaveWholeFileBytes(kReliefFileName, relief.data(), relief.size());
}

void RunReliefProbingMenu(TMachineRecord& m) {
  TProbingSettings s;
  LoadProbingSettings(s);
  // The machine is opened before the menu offers anything: a line that
  // cannot be opened is said at once, and the settings stay as they were.
  MachineStatus = 0;
  OpenMachine(m, nullptr);
  if (MachineStatus != 0) {
    ReportMachineError();
    MachineStatus = 0;
    return;
  }
  // Tells whether the run has already closed the machine, so that the end of the menu does not do
  // it twice.
  bool finished = false;
  for (;;) {
    if (CloseRequested) break;
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - kPopupLiftAboveMouse);
    list.title = kFieldMenuTitle;
    for (int i = 0; i < 4; ++i) list.captions[i] = kFieldMenuEntries[i];
    ShowPopupMenu(list);
    if (list.result == 1) {
      // The result can be ignored, because a cancel leaves s unchanged.
      EditProbingLimits(s);
    } else if (list.result == 2 || list.result == 3) {
      TeachCorner(m, s, list.result == 3);
    } else if (list.result == 4) {
      bool stopped = false;
      const bool done = ProbeReliefField(m, s, &stopped);
      // The machine is finished before messages or the conversion can hold things up; done keeps
      // the result, since the status is cleared next.
      FinishMachineRun(m);
      ReportMachineError();
      MachineStatus = 0;
      finished = true;
      if (stopped) ShowTitledMessage(GetMessageText(kMsgProbingStopped, -39) + "\r\n" +
                                     GetMessageText(kMsgProbingStopped + 1, -39));
      // Only a whole field is converted. A failed conversion leaves the drawing on the screen.
      if (done && ConvertProbedPointsToRelief()) ClearDrawingArea();
      break;
    } else {
      break;
    }
  }
  if (!finished) {
    FinishMachineRun(m);
    ReportMachineError();
    MachineStatus = 0;
  }
  // Reached by each way out after the machine was opened, so that limits and corners are kept even
  // when no run was started.
  StoreProbingSettings(s);
}

void RunReliefProbing(uint8_t type) {
  if (type != 2) {
    ShowErrorText(kOnlyMcgText);
    return;
  }
  TMachineRecord m;
  ReadMachineRecord(m);
  // Set in this local copy of the record, so that the machine functions see the type the caller
  // named, whatever the stored record says.
  m.machineType = 2;
  RunReliefProbingMenu(m);
}
