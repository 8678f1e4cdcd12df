// The tool, probing and controller option pages and their tab windows.
//
// Sections: the page tables; filling and taking back; the pages; the
// commands.
#include "machine/tool_option_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>

#include "frame/messages.h"
#include "machine/clamp_positions.h"
#include "machine/jog_window.h"
#include "machine/machine_driver.h"
#include "machine/positioning.h"
#include "machine/tool_measuring_setup.h"
#include "machine/tool_places.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/graphic_controls.h"
#include "ui/tab_window.h"

namespace {

// --- the page tables ------------------------------------------------------------------------------

enum TOptionStore : uint8_t { kOptF32, kOptI16, kOptU8, kOptYesNo, kOptNone };

// One line of an option page: where the value lies in the record, how it is stored and how the
// form shows it. The limits are in the record's unit; with scaled set, value and limits are
// divided by the unit factor for display and multiplied back when taken. A line's index in its
// table is also its bit in the page's mask.
struct TOptionField {
  uint16_t offset;  // in TMachineRecord
  TOptionStore store;
  int16_t caption;
  char kind;  // 'S', 'I', 'B', 'A' (the tool length method)
  uint8_t decimals, width;
  float lower, upper;
  bool scaled;
};

// Offsets let one pair of routines read and write every option. They are kept in 16 bits, so a
// listed field must lie within the record's first 65536 bytes.
#define AT(field) uint16_t(offsetof(TMachineRecord, field))

// The order fixes the mask bits: a line inserted in the middle shifts all later bits, and then
// kOptionMasks and the bit constants below must change with it.
const TOptionField kToolFields[] = {
    {AT(toolLengthMethod), kOptU8, 933, 'A', 0, 8, 1, 3, false},
    {AT(openToolChangeFlap), kOptYesNo, 3177, 'B', 0, 4, 0, 1, false},
    {AT(currentTool), kOptI16, 934, 'I', 0, 2, 1, 99, false},
    {AT(probeMaxTravel), kOptF32, 935, 'S', 3, 8, 0, 9999.999f, true},
    {AT(toolPageValue), kOptF32, 936, 'S', 3, 8, 0, 999.999f, true},
    {AT(probeFeed), kOptF32, 937, 'S', 3, 8, 0, 99.999f, true},
    {AT(toolPageOption), kOptYesNo, 832, 'B', 0, 4, 0, 1, false},
    {AT(toolProbeX), kOptF32, 938, 'S', 3, 8, 0, 9999.999f, true},
    {AT(toolProbeY), kOptF32, 939, 'S', 3, 8, 0, 9999.999f, true},
    {AT(toolProbeZ), kOptF32, 940, 'S', 3, 8, 0, 9999.999f, true},
    {AT(toolProbeHeight), kOptF32, 941, 'S', 3, 8, 0, 999.999f, true},
};
// Bits 7, 8 and 9 are the probe's X, Y and Z. They must stay adjacent and in this order, because
// TakeToolPageFields subtracts 7 to turn them into position flags.
constexpr int kFirstProbeBit = 7, kLastProbeBit = 9, kHeightBit = 10;

const TOptionField kCopiesFields[] = {
    {AT(copiesOn), kOptYesNo, 904, 'B', 0, 4, 0, 1, false},
    {AT(copiesStepX), kOptF32, 905, 'S', 3, 8, 0, 9999.999f, true},
    {AT(copiesStepY), kOptF32, 906, 'S', 3, 8, 0, 9999.999f, true},
    {AT(copiesCountX), kOptI16, 907, 'I', 0, 3, 1, 100, false},
    {AT(copiesCountY), kOptI16, 908, 'I', 0, 3, 1, 100, false},
    {AT(copiesMarkMode), kOptU8, 909, 'I', 0, 1, 0, 3, false},
    {AT(copiesMarkTool), kOptI16, 910, 'I', 0, 3, 0, 199, false},
    {AT(copiesPageOption), kOptYesNo, 911, 'B', 0, 4, 0, 1, false},
    {AT(repeatCount), kOptI16, 912, 'I', 0, 3, 0, 999, false},
};
// The repeat count must come after copiesOn, which is bit 0: TakeOptionForm works in bit order and
// needs the new copiesOn when it reaches the count.
constexpr int kRepeatBit = 8;

const TOptionField kPreviewFields[] = {
    {AT(showTrace), kOptYesNo, 916, 'B', 0, 4, 0, 1, false},
    {AT(traceMachineCoords), kOptYesNo, 917, 'B', 0, 4, 0, 1, false},
    {AT(traceOption), kOptYesNo, 918, 'B', 0, 4, 0, 1, false},
    {0, kOptNone, 919, 'B', 0, 4, 0, 1, false},  // the view question, starting at no
};
// This line has no place in the record. Its answer is read from the form after the page and opens
// the view panel.
constexpr int kViewButtonBit = 3;

const TOptionField kControllerFields[] = {
    {AT(suctionAtOpen), kOptYesNo, 921, 'B', 0, 4, 0, 1, false},
    {AT(coolantAtOpen), kOptYesNo, 922, 'B', 0, 4, 0, 1, false},
    {AT(sendSpindleSpeed), kOptYesNo, 923, 'B', 0, 4, 0, 1, false},
    {AT(spindleDelay), kOptF32, 972, 'S', 3, 8, 0, 20, false},
    {AT(toolClampDelay), kOptF32, 2301, 'S', 0, 8, 500, 4000, false},
    {AT(parkWhenOpening), kOptYesNo, 924, 'B', 0, 4, 0, 1, false},
    {AT(parkAtToolChange), kOptYesNo, 925, 'B', 0, 4, 0, 1, false},
    {AT(controllerOption1), kOptYesNo, 926, 'B', 0, 4, 0, 1, false},
    {AT(controllerOption2), kOptYesNo, 927, 'B', 0, 4, 0, 1, false},
    {AT(controllerValue), kOptF32, 928, 'S', 3, 8, 0, 99.999f, true},
    {AT(keepPortOpen), kOptYesNo, 3025, 'B', 0, 4, 0, 1, false},
    {AT(controllerOption3), kOptYesNo, 930, 'B', 0, 4, 0, 1, false},
    {AT(toolChangeShiftX), kOptF32, 2324, 'S', 3, 8, -1000, 1000, true},
};

#undef AT

struct TOptionTable {
  const TOptionField* fields;
  int count;
  int16_t title;
};
// Indexed by TOptionPage, so the order must match that enumeration and the rows of kOptionMasks.
const TOptionTable kTables[4] = {
    {kToolFields, int(std::size(kToolFields)), kMsgToolPageTitle},
    {kCopiesFields, int(std::size(kCopiesFields)), 913},
    {kPreviewFields, int(std::size(kPreviewFields)), 920},
    {kControllerFields, int(std::size(kControllerFields)), 931},
};

// Bits beyond the end of a table do no harm, since ShownOptionBits stops at the table's count.
constexpr uint16_t kOptAll = 0xFFFF;
// Masks by machine type 0..10; a type above 10 has those of type 1.
constexpr uint16_t kOptionMasks[4][kMachineTypeCount] = {
    {2021, 0, 2023, 0, kOptAll, 2029, kOptAll, kOptAll, kOptAll, kOptAll, kOptAll},              // tool
    {383, 383, 65407, 383, 65407, 65407, kOptAll, kOptAll, kOptAll, 65407, 65407},     // copies
    {11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11},                             // preview
    {100, 39, 4223, 34, 1127, 127, kOptAll, kOptAll, 1124, 1124, 1124},             // controller
};

uint8_t OptionMaskType(uint8_t type) { return type < kMachineTypeCount ? type : 1; }

// The factor is used as a divisor, so zero, negative and non-finite values count as 1 and the rest
// is held within 0.001 to 1000. With a factor of 25.4 a stored 254 is shown as 10.
float OptionUnitFactor(const TMachineRecord& r) {
  const float f = r.unitFactor;
  if (!std::isfinite(f) || f <= 0) return 1.0f;
  return std::clamp(f, 0.001f, 1000.0f);
}

using TOptionFields = TInputField[kInputFieldEntries];

// --- filling and taking back ----------------------------------------------------------------------

uint8_t* OptionBytes(TMachineRecord& r, const TOptionField& f) { return reinterpret_cast<uint8_t*>(&r) + f.offset; }
const uint8_t* OptionBytes(const TMachineRecord& r, const TOptionField& f) {
  return reinterpret_cast<const uint8_t*>(&r) + f.offset;
}

double OptionRecordValue(const TMachineRecord& r, const TOptionField& f) {
  const uint8_t* p = OptionBytes(r, f);
  switch (f.store) {
    // Copied bytewise because the packed record gives no alignment for a float or a 16-bit number.
    case kOptF32: { float v; std::memcpy(&v, p, 4); return v; }
    case kOptI16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case kOptU8: return *p;
    // Any byte other than 'J' reads as no, including one that was never set.
    case kOptYesNo: return *p == 'J' ? 1.0 : 0.0;
    default: return 0;
  }
}

// The value is limited in the record's unit first and scaled afterwards. TakeOptionField calls
// this again to see whether a field was edited, so both must get the same result from the same
// record.
float OptionShownValue(const TMachineRecord& r, const TOptionField& f) {
  double v = OptionRecordValue(r, f);
  if (!std::isfinite(v)) v = f.lower;
  v = std::clamp(v, double(f.lower), double(f.upper));
  return float(f.scaled ? v / OptionUnitFactor(r) : v);
}

void FillOptionField(TInputField& field, const TMachineRecord& r, const TOptionField& f) {
  field = TInputField{};
  field.caption = GetMessageText(f.caption, -39);
  field.kind = f.kind;
  field.decimals = f.decimals;
  field.width = f.width;
  const float unit = f.scaled ? OptionUnitFactor(r) : 1.0f;
  // The limits are scaled like the value, so the form checks the input in the unit the operator
  // sees.
  field.lowerLimit = f.lower / unit;
  field.upperLimit = f.upper / unit;
  field.value = OptionShownValue(r, f);
  if (f.kind == 'A') {
    NewFieldChoiceList(field.choiceList);
    // The hex escape ends before the p, which is no hex digit; a letter from a to f there would
    // become part of it.
    const char* const kMethods[3] = {"Me\xDFpunkt", " manuell", " Tabelle"};
    for (int i = 0; i < 3; ++i) SetFieldChoiceOption(*field.choiceList, i + 1, kMethods[i]);
  }
}

// A field left showing the record's value keeps it (no rounding through the unit).
void TakeOptionField(const TInputField& field, TMachineRecord& r, const TOptionField& f) {
  if (f.store == kOptNone) return;
  const double old = OptionRecordValue(r, f);
  // The stored value must also lie within the limits to be kept. A toolPageValue of 1500 is shown
  // as 999.999, and even an untouched field then writes that limited value back.
  if (field.value == OptionShownValue(r, f) && old >= f.lower && old <= f.upper) return;
  uint8_t* p = OptionBytes(r, f);
  // Input that is not finite is replaced by the lower limit, brought to the shown unit so that the
  // next line can scale it like typed input.
  const double typed = std::isfinite(field.value) ? field.value : f.lower / (f.scaled ? OptionUnitFactor(r) : 1.0f);
  const double value = f.scaled ? typed * OptionUnitFactor(r) : typed;
  // Rounding and limiting come before the casts below, so a whole-number store gets a value its
  // type can hold.
  const double whole = std::clamp(std::nearbyint(value), double(f.lower), double(f.upper));
  switch (f.store) {
    case kOptF32: { const float v = float(value); std::memcpy(p, &v, 4); break; }
    case kOptI16: { const int16_t v = int16_t(whole); std::memcpy(p, &v, 2); break; }
    case kOptU8: *p = uint8_t(whole); break;
    case kOptYesNo: *p = field.value == 1.0f ? 'J' : 'N'; break;
    default: break;
  }
}

// Lists the visible table lines in ascending order, so form line i belongs to table line bits[i].
// Tool page, type 0: mask 2021 gives bits 0, 2, 5, 6, 7, 8, 9, 10, that is eight lines with
// toolProbeX as the fifth. The array has room for the 16 bits of a mask.
int ShownOptionBits(TOptionPage page, uint8_t type, int (&bits)[16]) {
  const uint16_t mask = GetOptionFieldMask(page, type);
  int n = 0;
  for (int bit = 0; bit < kTables[page].count; ++bit)
    if (mask & (1u << bit)) bits[n++] = bit;
  return n;
}

// The way back from a table line to its form line, -1 when the type hides it. On the preview page
// mask 11 shows bits 0, 1 and 3, so the view question, bit 3, is at index 2.
int OptionFormIndex(TOptionPage page, uint8_t type, int bit) {
  int bits[16];
  const int n = ShownOptionBits(page, type, bits);
  for (int i = 0; i < n; ++i)
    if (bits[i] == bit) return i;
  return -1;
}

// The form reports an edit through the width of its result entry, so this is meaningful only after
// the form has run.
bool OptionChanged(const TOptionFields& fields) { return fields[kInputResultEntry].width == 1; }

// Fills the form from the record and runs it, with or without a picture. The record is const here:
// taking the fields back is the caller's task, and a result of 3 means it must not.
uint8_t RunOptionPage(TOptionPage page, const TMachineRecord& r, TOptionFields& fields, const char* picture = nullptr) {
  const int n = FillOptionForm(page, r, fields);
  if (picture) return ShowInputForm(GetMessageText(kTables[page].title, -39), fields, uint8_t(n), 0, 79, 208, picture);
  uint8_t exitCode = 3;
  return EditInputForm(GetMessageText(kTables[page].title, -39), fields, uint8_t(n), 0, 0, exitCode);
}

// The types for which the tool pages open the jog window and the tool tables; for the others the
// tool page takes typed values only.
bool PositionsTools(uint8_t type) { return type == 0 || type == 2 || type == 5 || type == 6 || type == 7; }

}  // namespace

// --- tables -----------------------------------------------------------------------------------------

uint16_t GetOptionFieldMask(TOptionPage page, uint8_t type) {
  // The page is a table index, so it is checked first; the type needs no check because
  // OptionMaskType brings it into range.
  if (page > kControllerPage) return 0;
  return kOptionMasks[page][OptionMaskType(type)];
}

int FillOptionForm(TOptionPage page, const TMachineRecord& record, TOptionFields& fields) {
  // All entries are reset, also those beyond the shown lines, so the result entry starts empty for
  // each run.
  for (TInputField& field : fields) field = TInputField{};
  int bits[16];
  const int n = ShownOptionBits(page, record.machineType, bits);
  for (int i = 0; i < n; ++i) FillOptionField(fields[i], record, kTables[page].fields[bits[i]]);
  return n;
}

// Returns true when copies had to be switched off in favour of a repeat count, so that the caller
// can tell the operator.
bool TakeOptionForm(TOptionPage page, TMachineRecord& record, const TOptionFields& fields) {
  int bits[16];
  const int n = ShownOptionBits(page, record.machineType, bits);
  for (int i = 0; i < n; ++i) {
    const TOptionField& f = kTables[page].fields[bits[i]];
    // copiesOn already holds the form's answer here. With copies on, the count restarts at 0, so
    // it is above 0 afterwards only if the field itself shows a count.
    if (page == kCopiesPage && bits[i] == kRepeatBit && record.copiesOn == 'J') record.repeatCount = 0;
    TakeOptionField(fields[i], record, f);
  }
  // Copies and repeats exclude each other, and the repeat count wins: copies on with a count of 5
  // ends as copiesOn 'N' and repeatCount 5.
  if (page == kCopiesPage && record.repeatCount > 0 && record.copiesOn == 'J') {
    record.copiesOn = 'N';
    return true;
  }
  return false;
}

// True means the message has been shown and the caller must stop.
bool RefuseToolMenuForType(uint8_t type) {
  if (type != 4 && type != 8 && type != 9 && type != 10) return false;
  ShowTitledMessage(GetMessageText(kMsgToolMenuRefused, -39) + "\r\n" + GetMessageText(1605, -39));
  return true;
}

void ShowNoToolChangerMessage() {
  ShowTitledMessage(GetMessageText(kMsgNoToolChanger1, -39) + "\r\n" + GetMessageText(kMsgNoToolChanger1 + 1, -39) +
                    "\r\n" + GetMessageText(kMsgNoToolChanger1 + 2, -39));
}

// --- the pages ------------------------------------------------------------------------------------

uint8_t TakeToolPageFields(TMachineRecord& r, const TOptionFields& fields, uint8_t code, int& pickedBit) {
  // The result entry carries the form line on which the form ended, counted from 1.
  const int place = int(fields[kInputResultEntry].lowerLimit) - 1;  // form line of the end
  int bits[16];
  const int n = ShownOptionBits(kToolPage, r.machineType, bits);
  pickedBit = code == 9 && place >= 0 && place < n ? bits[place] : -1;
  uint8_t teach = 0;
  for (int i = 0; i < n; ++i) {
    // The height is left to EditToolPage, which takes it after the probe position has been
    // settled.
    if (bits[i] == kHeightBit) continue;
    TakeOptionField(fields[i], r, kToolFields[bits[i]]);
    // Bits 7, 8 and 9 become 1, 2 and 4, so a page showing all three axes gives 7. They only say
    // which axes are shown; kPositionRequired is added when one of them was picked, and that is
    // what opens the jog window.
    if (bits[i] >= kFirstProbeBit && bits[i] <= kLastProbeBit)
      teach = uint8_t(teach | (1u << (bits[i] - kFirstProbeBit)));
  }
  // Hidden probe axes keep their values: a page that does not show them
  // must not lose the position taught on another type.
  if (pickedBit >= kFirstProbeBit && pickedBit <= kLastProbeBit) teach |= kPositionRequired;
  return teach;
}

// Works in a fixed order: the typed fields, then the probe position by jog window if an axis was
// picked, then the height typed or measured. The height comes last so that its window starts at
// the probe's new X and Y.
void EditToolPage(TMachineRecord& r, TMachineJob* job) {
  TOptionFields fields;
  const uint8_t type = r.machineType;
  const uint8_t code = RunOptionPage(kToolPage, r, fields, "WerkzeugAntast");
  if (code == 3) return;
  int pickedBit = -1;
  const uint8_t teach = TakeToolPageFields(r, fields, code, pickedBit);
  const uint8_t t = OptionMaskType(type);
  if (PositionsTools(t) && (teach & kPositionRequired)) {
    const bool readBack = r.probePresent == 'J' && HasMachineFeature(r, 1);
    float x = r.toolProbeX, y = r.toolProbeY, z = 0, a = r.homeA;
    RunPositioning(GetMessageText(kMsgToolProbePosition, -39), "", uint8_t(teach + kPositionSameToolOnly), true, job, r, a, z, y, x,
                   readBack);
    // X and Y are taken only when the page shows them. Z started at 0 and counts only when the
    // window returned something above it.
    if (teach & kPositionX) r.toolProbeX = x;
    if (teach & kPositionY) r.toolProbeY = y;
    if (z > 0) r.toolProbeZ = z;
    // A cancelled window must not leave the flag set for the height step or for later pages.
    AbortFlag = 0;
  }
  bool heightChanged = false;
  if (const int i = OptionFormIndex(kToolPage, type, kHeightBit); i >= 0) {
    // The typed height is taken first; a measurement below then replaces it.
    TakeOptionField(fields[i], r, kToolFields[kHeightBit]);
    if (pickedBit == kHeightBit && PositionsTools(t)) {
      const uint8_t mode = r.toolLengthMethod == 1 && HasMachineFeature(r, 2) ? kJogModeToolLength : kJogModeNone;
      const float length = r.toolPlaces[UsedCurrentTool(r) - 1].length;
      // The height is worked out from the tool length, so a tool without one needs the operator's
      // consent before the measurement.
      const bool goOn = length > 0 || AskYesNo(GetMessageText(1238, -39) + "\r\n" + GetMessageText(1239, -39) +
                                               "\r\n" + GetMessageText(15, -39)) == 1;
      if (goOn) {
        float x = r.toolProbeX, y = r.toolProbeY, z = 0, a = r.homeA;
        RunPositioning(GetMessageText(932, -39), "", uint8_t(kPositionZ | kPositionRequired | kPositionSameToolOnly),
                       true, job, r, a, z, y, x, false, false, mode);
        AbortFlag = 0;
        if (z > 0) {
          // Z reached plus tool length, as in the guided set-up: 40 and 62.5 give 102.5.
          const float height = z + r.toolPlaces[UsedCurrentTool(r) - 1].length;
          heightChanged = height != r.toolProbeHeight;
          r.toolProbeHeight = height;
        }
      }
    }
  }
  // The form's own change mark knows nothing of values taken with the jog window, so a measured
  // height and a picked probe axis are tested beside it.
  if (OptionChanged(fields) || heightChanged || (teach & kPositionRequired)) StoreMachineRecord(r);
}

void EditCopiesPage(TMachineRecord& r) {
  TOptionFields fields;
  if (RunOptionPage(kCopiesPage, r, fields) == 3) return;
  // TakeOptionForm is called for its effect on the record as well as for its answer; the message
  // only explains that copies went off.
  if (TakeOptionForm(kCopiesPage, r, fields))
    ShowTitledMessage(GetMessageText(kMsgCopiesOffForRepeat, -39) + "\r\n" +
                      GetMessageText(kMsgCopiesOffForRepeat + 1, -39));
  if (OptionChanged(fields)) StoreMachineRecord(r);
}

void EditPreviewPage(TMachineRecord& r) {
  TOptionFields fields;
  if (RunOptionPage(kPreviewPage, r, fields) == 3) return;
  TakeOptionForm(kPreviewPage, r, fields);
  bool stored = OptionChanged(fields);
  // The view question is found by its bit, because its form line depends on which lines the type
  // shows.
  const int button = OptionFormIndex(kPreviewPage, r.machineType, kViewButtonBit);
  if (button >= 0 && fields[button].value == 1.0f) {
    int16_t kind = r.previewLineStyle;
    // The result starts at 3, the value for cancel, and the panel works on copies of the angles
    // and line style, which reach the record only if it ends otherwise.
    uint8_t result = 3, style = 0;
    float a1 = r.previewAngle1, a2 = r.previewAngle2;
    RunViewRotationPanel(a1, a2, kind, 0, result, style);
    if (result == 3) return;
    r.previewAngle1 = a1;
    r.previewAngle2 = a2;
    r.previewLineStyle = uint8_t(kind);
    // The form's change mark does not cover the panel's values, so storing is requested here.
    stored = true;
  }
  if (stored) StoreMachineRecord(r);
}

void EditControllerOptionsPage(TMachineRecord& r) {
  TOptionFields fields;
  if (RunOptionPage(kControllerPage, r, fields) == 3) return;
  TakeOptionForm(kControllerPage, r, fields);
  if (OptionChanged(fields)) StoreMachineRecord(r);
}

// --- the commands ---------------------------------------------------------------------------------

void RunToolSettingsDialog(TMachineRecord& r, TMachineJob& job) {
  if (RefuseToolMenuForType(r.machineType)) return;
  if (r.toolPlaceCount == 0) {
    ShowNoToolChangerMessage();
    return;
  }
  TTabWindow window;
  window.Title = GetMessageText(kMsgToolDialogTitle, -39);
  const int16_t captions[3] = {964, 965, 966};
  for (int i = 0; i < 3; ++i) window.TabCaptions[i] = GetMessageText(captions[i], -kTabCaptionMax);
  OpenTabWindow(window);
  // Types 1 and 3, and any above 10, still get the window, but its second and third tabs do
  // nothing for them.
  const bool places = PositionsTools(OptionMaskType(r.machineType));
  // Each round shows the tabs, runs the page behind the chosen one and returns to the tabs. A
  // negative SelectedTab or a request to close the program ends it.
  for (;;) {
    RunTabWindow(window);
    if (window.SelectedTab < 0 || CloseRequested) break;
    switch (window.SelectedTab) {
      // The page may have opened the driver for a jog window, so it is released before the tabs
      // are shown again.
      case 0: EditToolPage(r, &job); ReleaseMachineDriver(r); break;
      case 1: if (places) RunToolLengthTable(r); break;
      case 2: if (places) { RunToolPlaceDialog(r, &job); ReleaseMachineDriver(r); } break;
      default: break;
    }
  }
  CloseTabWindow(window);
}

void RunProbingSettingsDialog(TMachineRecord& r, TMachineJob& job) {
  TTabWindow window;
  window.Title = GetMessageText(kMsgProbingDialogTitle, -39);
  const int16_t captions[5] = {968, 969, 970, 971, 2147};
  // The fifth tab, the direct position input, exists for type 2 only; without its caption the
  // window has four tabs.
  const int tabs = r.machineType == 2 ? 5 : 4;
  for (int i = 0; i < tabs; ++i) window.TabCaptions[i] = GetMessageText(captions[i], -kTabCaptionMax);
  OpenTabWindow(window);
  for (;;) {
    RunTabWindow(window);
    if (window.SelectedTab < 0 || CloseRequested) break;
    switch (window.SelectedTab) {
      case 0: RunClampDeviceDialog(r, &job); ReleaseMachineDriver(r); break;
      case 1: EditCopiesPage(r); break;
      case 2: EditPreviewPage(r); break;
      case 3: EditControllerOptionsPage(r); break;
      case 4:
        // The direct position input: points taken with the jog window go
        // into a layer of the drawing.
        RunPointDigitising(r, &job);
        // A cancel during the point input ends only that input; the window and later commands go
        // on with the flag clear.
        AbortFlag = 0;
        break;
      default: break;
    }
  }
  CloseTabWindow(window);
}

void RunToolProbingCommand(TMachineRecord& r, TMachineJob&) {
  if (RefuseToolMenuForType(r.machineType)) return;
  if (r.toolPlaceCount == 0) {
    ShowNoToolChangerMessage();
    return;
  }
  // The set-up checks for its own narrower choice of types, stores the record and releases the
  // driver itself, so nothing is left to do here.
  RunToolMeasuringSetup(r);
}
