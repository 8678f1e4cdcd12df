// The machine settings dialog: the tab window and its five form pages.
//
// Sections: the page tables; form filling and taking back; the pages; the
// tab window.
#include "machine/machine_settings_dialog.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "frame/byte_values.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/tool_places.h"
#include "machine/machine_driver.h"
#include "machine/machine_settings_file.h"
#include "machine/positioning.h"
#include "ui/popup_list.h"
#include "ui/tab_window.h"

namespace {

// --- the page tables ------------------------------------------------------------------------------

// How a field is kept in the record.
enum TStore : uint8_t { kF32, kI16, kU8, kU32, kYesNo, kChar, kAxis };

// The position of a row in its table is the mask bit of that field, so inserting or moving a row
// shifts the meaning of kMasks and of the bit constants below. The limits are in record units,
// before any division by the unit factor.
struct TPageField {
  uint16_t offset;  // in TMachineRecord
  TStore store;
  int16_t caption;  // message number
  char kind;        // input form kind
  uint8_t decimals;
  float lower, upper;
  bool scaled;  // a length shown in the record's unit
};

// The record is 4075 bytes long, so any field offset fits uint16_t.
#define AT(field) uint16_t(offsetof(TMachineRecord, field))

// Rows 0 to 14, matching bits 0 to 14 of the machine masks. RepairMachineRecordValues tests
// against the same limits, so changing one here also changes which loaded values get replaced.
const TPageField kMachineFields[] = {
    {AT(spindleSpeedOutput), kI16, 857, 'I', 0, 0, 100, false},
    {AT(rapidFeed), kF32, 858, 'S', 3, 0.1f, 999.999f, true},
    {AT(maxFeed), kF32, 859, 'S', 3, 0.1f, 999.999f, true},
    {AT(mcgParameterB), kI16, 860, 'I', 0, 1, 99, false},
    {AT(machinePageValue), kI16, 861, 'I', 0, 200, 32767, false},
    {AT(spindleSpeedMax), kF32, 862, 'S', 0, 100, 999999, false},
    {AT(spindleSpeedMin), kF32, 863, 'S', 0, 0, 999999, false},
    {AT(extraToolChangeCommands), kYesNo, 2595, 'B', 0, 0, 1, false},
    {AT(reinitAtEveryOpen), kYesNo, 864, 'B', 0, 0, 1, false},
    {AT(probePresent), kYesNo, 865, 'B', 0, 0, 1, false},
    {AT(surfaceOffsetOn), kYesNo, 866, 'B', 0, 0, 1, false},
    {AT(surfaceOffset), kF32, 867, 'S', 3, 0.001f, 99.999f, true},
    {AT(jogRepeatInterval), kI16, 2043, 'I', 0, 100, 2000, false},
    {AT(toolPlaceCount), kU8, 1994, 'I', 0, 0, 100, false},
    {AT(minMoveDistance), kF32, 3004, 'S', 3, 0.001f, 0.5f, false},
};

const TPageField kTravelFields[] = {
    {AT(workAreaX), kF32, 869, 'S', 3, 10, 9999.999f, true},
    {AT(workAreaY), kF32, 870, 'S', 3, 10, 9999.999f, true},
    {AT(workAreaZ), kF32, 871, 'S', 3, 10, 9999.999f, true},
    {AT(rangeA), kF32, 872, 'S', 3, 10, 9999.999f, false},
    {AT(stepX), kF32, 873, 'S', 6, 0.000001f, 0.999f, true},
    {AT(stepY), kF32, 874, 'S', 6, 0.000001f, 0.999f, true},
    {AT(stepZ), kF32, 875, 'S', 6, 0.000001f, 0.999f, true},
    {AT(stepA), kF32, 876, 'S', 6, 0.001f, 999.999f, false},
    {AT(workAreaCheck), kYesNo, 2524, 'B', 0, 0, 1, false},
};
// Rows of the four step fields in kTravelFields. EditTravelPage compares the picked bit with them
// and then uses it directly as an index into that table.
constexpr int kFirstStepBit = 4, kLastStepBit = 7;

const TPageField kParkFields[] = {
    {AT(parkAfterRun), kYesNo, 878, 'B', 0, 0, 1, false},
    {AT(homeX), kF32, 879, 'S', 3, 0, 9999.999f, true},
    {AT(homeY), kF32, 880, 'S', 3, 0, 9999.999f, true},
    {AT(homeZ), kF32, 881, 'S', 3, 0, 9999.999f, true},
    {AT(homeA), kF32, 882, 'S', 3, 0, 360.999f, false},
    {AT(parkPageValue), kF32, 883, 'S', 3, 0, 999.999f, true},
};
// Row numbers in kParkFields. The home rows must stay together in the order X, Y, Z, A, because
// EditParkPage subtracts kFirstHomeBit to get axis bits 0 to 3.
constexpr int kFirstHomeBit = 1, kLastHomeBit = 4, kParkValueBit = 5;

const TPageField kAxisFields[] = {
    {AT(axisLetterX), kAxis, 722, 'T', 0, 0, 0, false},
    {AT(axisLetterY), kAxis, 723, 'T', 0, 0, 0, false},
    {AT(axisLetterZ), kAxis, 724, 'T', 0, 0, 0, false},
    {AT(axisLetterA), kAxis, 885, 'T', 0, 0, 0, false},
};

// Two port lines: the types that can write into an export file instead
// have port 0.
const TPageField kSerialFields[] = {
    {AT(comPort), kU8, 143, 'I', 0, 1, 4, false},
    {AT(comPort), kU8, 143, 'I', 0, 0, 4, false},
    {AT(baudRate), kU32, 886, 'I', 0, 1200, 38400, false},
    {AT(parity), kChar, 887, 'T', 0, 0, 0, false},
    {AT(stopBits), kU8, 888, 'I', 0, 1, 2, false},
    {AT(dataBits), kU8, 889, 'I', 0, 7, 8, false},
    {AT(handshake), kU8, 890, 'I', 0, 1, 3, false},
    {AT(charDelay), kU8, 1077, 'I', 0, 0, 255, false},
};
// Among the serial masks only that of type 0 (253) contains this bit, so the other types show no
// parity line.
constexpr int kParityBit = 3;

#undef AT

// Bits beyond the end of a page's table do no harm: ShownBits stops at the row count, so this
// value simply shows every row.
constexpr uint16_t kAll = 0xFFFF;
// Masks by machine type 0..10.
constexpr uint16_t kMasks[5][kMachineTypeCount] = {
    {15367, 3076, 11903, 3076, 27748, 11494, kAll, kAll, 19556, 19556, 100},  // machine
    {375, 263, 375, 263, 375, 375, kAll, kAll, 375, 375, 307},                // travel and steps
    {7, 15, 15, 15, 7, 7, kAll, kAll, 7, 7, 7},                               // park position
    {3, 7, 7, 7, 7, 7, 15, 15, 7, 7, 3},                                      // axes
    {253, 0, 133, 0, 134, 129, 129, 133, 134, 134, 134},                      // serial port
};

struct TPageTable {
  const TPageField* fields;
  int count;
  int16_t title;
};
// Indexed by TMachineSettingsPage, so the order must follow that enum. The settings file page has
// no form and therefore no entry.
const TPageTable kPages[5] = {
    {kMachineFields, int(std::size(kMachineFields)), kMsgMachinePageTitle},
    {kTravelFields, int(std::size(kTravelFields)), kMsgTravelPageTitle},
    {kParkFields, int(std::size(kParkFields)), kMsgParkPageTitle},
    {kAxisFields, int(std::size(kAxisFields)), kMsgAxisPageTitle},
    {kSerialFields, int(std::size(kSerialFields)), kMsgSerialPageTitle},
};

// A step is the travel of one turn divided by the steps of one turn: 5 mm over 6400 steps gives
// 0.00078125 mm.
const TStepChoice kSpindlePitches[] = {
    {"5 mm / 6400 Schr.", 5.0 / 6400},   {"5 mm / 3200 Schr.", 5.0 / 3200},   {"8 mm / 6400 Schr.", 8.0 / 6400},
    {"8 mm / 3200 Schr.", 8.0 / 3200},   {"10 mm / 6400 Schr.", 10.0 / 6400}, {"10 mm / 3200 Schr.", 10.0 / 3200},
    {"25 mm / 6400 Schr.", 25.0 / 6400}, {"25 mm / 3200 Schr.", 25.0 / 3200},
};
// Here the step is the reciprocal of the number in the caption: 200 gives 0.005 mm.
const TStepChoice kMotors[] = {
    {"Schrittmotor (200)", 1.0 / 200},
    {"DCServo (250)", 1.0 / 250},
    {"ACServo (204,8)", 1.0 / 204.8},
    {"DCServo offen(125)", 1.0 / 125},
};

constexpr uint8_t kNoMachineType = 1;
// Keeps the column index into kMasks in range; a loaded type of 255, for instance, is treated as
// type 1.
uint8_t MaskType(uint8_t type) { return type < kMachineTypeCount ? type : kNoMachineType; }

// The unit factor of the shown lengths: a settings file may bring any value.
float UnitFactorOf(const TMachineRecord& r) {
  // The result is used both as divisor and as multiplier, so zero, negative and non-finite factors
  // become 1 and the rest is held between 0.001 and 1000.
  const float f = r.unitFactor;
  if (!std::isfinite(f) || f <= 0) return 1.0f;
  return std::clamp(f, 0.001f, 1000.0f);
}

using TFields = TInputField[kInputFieldEntries];

// --- form filling and taking back -----------------------------------------------------------------

uint8_t* FieldBytes(TMachineRecord& r, const TPageField& f) { return reinterpret_cast<uint8_t*>(&r) + f.offset; }
const uint8_t* FieldBytes(const TMachineRecord& r, const TPageField& f) {
  return reinterpret_cast<const uint8_t*>(&r) + f.offset;
}

// Fields of the packed record may lie at odd offsets (unitFactor is at 5), so values are copied
// bytewise instead of being written through a typed pointer.
template <typename T>
void Put(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// Several letters are read as yes, but TakeField writes only 'J' or 'N'. A loaded 'Y' stays in the
// record as long as the user leaves the field alone.
bool IsYes(char c) { return c == 'J' || c == 'O' || c == 'Y'; }

// "+L" or "-L" for an axis letter; empty for anything else a settings file
// (or a refused entry) left there.
std::string AxisEntryText(char letter) {
  // The case of the stored letter carries the sign: 'X' shows as "+X", 'x' as "-X". ParseAxisEntry
  // is the reverse of this.
  const bool lower = letter >= 'a' && letter <= 'z';
  const char upper = lower ? char(letter - 'a' + 'A') : letter;
  if (upper != 'X' && upper != 'Y' && upper != 'Z' && upper != 'A') return "";
  return std::string(1, lower ? '-' : '+') + upper;
}

// A one-letter text field shows a letter only.
std::string LetterText(char c) {
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return letter ? std::string(1, c) : std::string();
}

// The record value of a number field (yes/no: 1 or 0).
double RecordValue(const TMachineRecord& r, const TPageField& f) {
  // Letter fields have no number and give 0 here; TakeForm leaves them out for that reason.
  const uint8_t* p = FieldBytes(r, f);
  switch (f.store) {
    case kF32: return ValueAt<float>(p);
    case kI16: return ValueAt<int16_t>(p);
    case kU8: return *p;
    case kU32: return ValueAt<uint32_t>(p);
    case kYesNo: return IsYes(char(*p)) ? 1.0 : 0.0;
    default: return 0;
  }
}

// The test is made in record units. Infinities and NaN count as outside, whatever the limits are.
bool IsWithinLimits(double v, const TPageField& f) { return std::isfinite(v) && v >= f.lower && v <= f.upper; }

// The number a field shows: the record value within the limits.
float ShownValue(const TMachineRecord& r, const TPageField& f) {
  double v = RecordValue(r, f);
  if (f.store == kYesNo) return float(v);
  // Clamping would let NaN through, so it is replaced first.
  if (!std::isfinite(v)) v = f.lower;
  v = std::clamp(v, double(f.lower), double(f.upper));
  // Limits are applied before the unit: with a unit factor of 25.4 a travel of 254 shows as 10,
  // and a travel of 0 is first raised to 10 and shows as about 0.394.
  return float(f.scaled ? v / UnitFactorOf(r) : v);
}

void FillField(TInputField& field, const TMachineRecord& r, const TPageField& f) {
  field = TInputField{};
  field.caption = GetMessageText(f.caption, -39);
  field.kind = f.kind;
  field.decimals = f.decimals;
  // Limits and value must go through the same factor, otherwise the form would refuse values it
  // shows itself. With a factor of 10 the travel limits 10 to 9999.999 appear as 1 to 999.9999.
  const float unit = f.scaled ? UnitFactorOf(r) : 1.0f;
  field.lowerLimit = f.lower / unit;
  field.upperLimit = f.upper / unit;
  field.width = 8;
  switch (f.store) {
    case kYesNo: field.width = 4; break;
    case kChar:
      field.width = 1;
      field.valueText = LetterText(char(*FieldBytes(r, f)));
      // Letter fields are complete with their text; the numeric value stays at its initial state.
      return;
    case kAxis:
      field.width = 2;
      field.valueText = AxisEntryText(char(*FieldBytes(r, f)));
      return;
    default: break;
  }
  field.value = ShownValue(r, f);
}

// Takes a number or yes/no field back into the record (text fields are the
// pages' own).
void TakeField(const TInputField& field, TMachineRecord& r, const TPageField& f) {
  uint8_t* p = FieldBytes(r, f);
  // A non-finite entry becomes the lower limit, expressed in the shown unit so that the
  // multiplication below leads back to the record's limit.
  const double typed = std::isfinite(field.value) ? field.value : f.lower / (f.scaled ? UnitFactorOf(r) : 1.0f);
  const double value = f.scaled ? typed * UnitFactorOf(r) : typed;
  // For the integer stores: rounding and clamping come before the narrowing casts, since
  // converting a number outside the target type's range is undefined. A baud rate of 99999 would
  // become 38400.
  const double whole = std::clamp(std::nearbyint(value), double(f.lower), double(f.upper));
  switch (f.store) {
    case kF32: Put<float>(p, float(value)); break;
    case kI16: Put<int16_t>(p, int16_t(whole)); break;
    case kU8: *p = uint8_t(whole); break;
    case kU32: Put<uint32_t>(p, uint32_t(whole)); break;
    case kYesNo: *p = field.value == 1.0f ? 'J' : 'N'; break;
    default: break;
  }
}

// The file page would be cut to the serial table here, but its field mask is 0, so none of those
// rows is shown for it.
const TPageTable& PageOf(TMachineSettingsPage page) { return kPages[std::min<int>(page, kMachineSettingsSerial)]; }

// The bits of the page's shown fields in form order.
int ShownBits(TMachineSettingsPage page, uint8_t type, int (&bits)[16]) {
  // Turns the mask into a list from form line to table row. Travel mask 375 of type 0 has bits 0,
  // 1, 2, 4, 5, 6 and 8, so n is 7 and index 3 holds bit 4, the X step. Sixteen entries suffice
  // because the mask has sixteen bits.
  const uint16_t mask = GetSettingsFieldMask(page, type);
  int n = 0;
  for (int bit = 0; bit < PageOf(page).count; ++bit)
    if (mask & (1u << bit)) bits[n++] = bit;
  return n;
}

// A field left as it showed a value within its limits keeps the record's
// value, so that a length is not rounded through the unit; one that showed a
// loaded value brought within its limits takes the shown value.
void TakeEditedField(const TInputField& field, TMachineRecord& r, const TPageField& f) {
  // The comparison can be exact because ShownValue repeats the calculation that filled the field.
  // This needs the record's value and its unit factor to be unchanged since the form was filled.
  if (field.value == ShownValue(r, f) && IsWithinLimits(RecordValue(r, f), f)) return;
  TakeField(field, r, f);
}

// Takes every shown number and yes/no field back, except those of the skip mask.
void TakeForm(TMachineSettingsPage page, uint8_t type, const TFields& fields, TMachineRecord& r,
              uint16_t skip = 0) {
  int bits[16];
  // The type must be the one the form was filled with, or fields[i] would be paired with the wrong
  // table row.
  const int n = ShownBits(page, type, bits);
  const TPageTable& table = PageOf(page);
  for (int i = 0; i < n; ++i) {
    const TPageField& f = table.fields[bits[i]];
    if (f.store != kChar && f.store != kAxis && !(skip & (1u << bits[i]))) TakeEditedField(fields[i], r, f);
  }
}

// The form line (0-based) of a page's bit; -1 when it is hidden.
int FormIndexOfBit(TMachineSettingsPage page, uint8_t type, int bit) {
  int bits[16];
  const int n = ShownBits(page, type, bits);
  for (int i = 0; i < n; ++i)
    if (bits[i] == bit) return i;
  return -1;
}

// The entry at kInputResultEntry is no form line: the form reports there through ordinary members,
// width 1 for an edit and lowerLimit for the current line.
bool Changed(const TFields& fields) { return fields[kInputResultEntry].width == 1; }
// The line counts from 1, as GetSettingsFieldBit expects.
int CurrentPlace(const TFields& fields) { return int(fields[kInputResultEntry].lowerLimit); }

uint8_t RunPage(TMachineSettingsPage page, const TMachineRecord& r, uint8_t type, TFields& fields) {
  const int n = FillSettingsForm(page, r, type, fields);
  // The callers treat 3 as Esc and 9 as the pick key; other codes count as confirmation.
  uint8_t exitCode = 3;
  // A click beside the form (on another tab) ends it and is left pressed
  // for the tab window.
  return EditInputForm(GetMessageText(PageOf(page).title, -39), fields, uint8_t(n | kFormEndsOnOutsideClick), 0, 0,
                       exitCode);
}

// The step the pick key gives on a step field; false when none was chosen.
bool PickStep(uint8_t type, double& step) {
  switch (type) {
    // These types have one fixed step, which the pick key enters without a popup.
    case 0: case 8: case 9: case 10: step = 0.01; return true;
    case 4: step = 0.001; return true;
    default: break;
  }
  const TStepChoice* list = nullptr;
  const int n = GetStepPickerList(type, list);
  if (n == 0) return false;
  TPopupList popup;
  BuildStepPicker(popup, type);
  ShowPopupMenu(popup);
  // The popup result counts from 1; anything outside the list means nothing was chosen and the
  // step field keeps its value.
  if (popup.result < 1 || popup.result > n) return false;
  step = list[popup.result - 1].step;
  return true;
}

// Copies the serial fields alone, so that whatever else differs in a working copy stays out of the
// target record.
void CopySerialFrame(const TMachineRecord& from, TMachineRecord& to) {
  to.comPort = from.comPort;
  to.baudRate = from.baudRate;
  to.parity = from.parity;
  to.stopBits = from.stopBits;
  to.dataBits = from.dataBits;
  to.handshake = from.handshake;
  to.charDelay = from.charDelay;
}

}  // namespace

std::vector<int16_t> RepairMachineRecordValues(TMachineRecord& record) {
  // The replacements come from a fresh record switched to the same machine type, so a repaired
  // field gets that type's preset and not just the general default.
  TMachineRecord defaults;
  SetMachineDefaults(defaults);
  ChooseMachineType(defaults, record.machineType);
  std::vector<int16_t> replaced;
  // Rows are taken from the tables without looking at the masks, so fields hidden for the type are
  // repaired as well. Axis and serial fields are not covered.
  for (const TMachineSettingsPage page : {kMachineSettingsMachine, kMachineSettingsTravel, kMachineSettingsPark}) {
    const TPageTable& table = PageOf(page);
    for (int i = 0; i < table.count; ++i) {
      const TPageField& f = table.fields[i];
      size_t size = 0;
      switch (f.store) {
        case kF32: size = 4; break;
        case kI16: size = 2; break;
        case kU8: size = 1; break;
        default: continue;  // yes/no and letters are read as they are
      }
      if (IsWithinLimits(RecordValue(record, f), f)) continue;
      // A default outside its own limits would be reported as replaced again at every call; this
      // check catches it when presets or limits are changed.
      assert(IsWithinLimits(RecordValue(defaults, f), f));
      // Both records have the same layout and hold record units, so the bytes can be copied
      // without conversion. A jog repeat interval of 0, below its limit of 100, is replaced this
      // way and reported as caption 2043.
      std::memcpy(FieldBytes(record, f), FieldBytes(defaults, f), size);
      replaced.push_back(f.caption);
    }
  }
  return replaced;
}

uint16_t GetSettingsFieldMask(TMachineSettingsPage page, uint8_t type) {
  // kMasks has rows for the five form pages only.
  if (page > kMachineSettingsSerial) return 0;
  return kMasks[page][MaskType(type)];
}

int FillSettingsForm(TMachineSettingsPage page, const TMachineRecord& record, uint8_t type, TFields& fields) {
  // Clears the result entry too, so that a change flag from an earlier run cannot be taken for a
  // new one.
  for (TInputField& field : fields) field = TInputField{};
  int bits[16];
  const int n = ShownBits(page, type, bits);
  for (int i = 0; i < n; ++i) FillField(fields[i], record, PageOf(page).fields[bits[i]]);
  return n;
}

int GetSettingsFieldBit(TMachineSettingsPage page, uint8_t type, int place) {
  int bits[16];
  const int n = ShownBits(page, type, bits);
  return place >= 1 && place <= n ? bits[place - 1] : -1;
}

bool ParseAxisEntry(const std::string& entry, char& letter) {
  // On refusal the caller's letter is left untouched.
  if (entry.size() != 2 || (entry[0] != '+' && entry[0] != '-')) return false;
  const char upper = entry[1] >= 'a' && entry[1] <= 'z' ? char(entry[1] - 'a' + 'A') : entry[1];
  if (upper != 'X' && upper != 'Y' && upper != 'Z' && upper != 'A') return false;
  letter = entry[0] == '-' ? char(upper - 'A' + 'a') : upper;
  return true;
}

bool IsAxisAssignmentValid(const char* letters, int count) {
  // Room for four letters, so count must not exceed 4. The letters are brought to upper case first
  // so that 'X' and 'x' are found to be the same axis.
  char upper[4];
  for (int i = 0; i < count; ++i)
    upper[i] = letters[i] >= 'a' && letters[i] <= 'z' ? char(letters[i] - 'a' + 'A') : letters[i];
  for (int i = 0; i < count; ++i) {
    // Characters that are no axis letter are not refused here; EditAxisPage parses the entries
    // first and calls this only when all were accepted.
    if (count == 2 && (upper[i] == 'Z' || upper[i] == 'A')) return false;
    if (count == 3 && upper[i] == 'A') return false;
    for (int j = i + 1; j < count; ++j)
      if (upper[i] == upper[j]) return false;
  }
  return true;
}

int GetStepPickerList(uint8_t type, const TStepChoice*& list) {
  // The pointer stays null when the result is 0, so the count must be tested before the list is
  // used.
  list = nullptr;
  if (type == 2) list = kSpindlePitches;
  else if (type == 5) list = kMotors;
  else return 0;
  return type == 2 ? int(std::size(kSpindlePitches)) : int(std::size(kMotors));
}

void BuildStepPicker(TPopupList& list, uint8_t type) {
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = GetMessageText(kMsgStepPickerTitle, -39);
  const TStepChoice* choices = nullptr;
  const int n = GetStepPickerList(type, choices);
  // Captions keep the order of the list, which lets PickStep use the popup result minus 1 as its
  // index.
  for (int i = 0; i < n; ++i) list.captions[i] = choices[i].caption;
}

// --- the pages ------------------------------------------------------------------------------------

void EditMachinePage(TMachineRecord& record, uint8_t type) {
  TFields fields;
  // Read before TakeForm overwrites it; ApplyToolChangerOff needs the old count to notice the
  // change to 0.
  const uint8_t previousPlaces = record.toolPlaceCount;
  if (RunPage(kMachineSettingsMachine, record, type, fields) == 3) return;
  TakeForm(kMachineSettingsMachine, type, fields, record);
  // The form has been taken back by now, so values brought within their limits are already in the
  // caller's record even when nothing is written to block 22.
  if (!Changed(fields)) return;
  // Runs before storing so that the altered tool lengths are part of the stored block.
  ApplyToolChangerOff(record, previousPlaces);
  StoreMachineRecord(record);
}

void EditTravelPage(TMachineRecord& record, uint8_t type) {
  // Leaving with Esc reloads block 22. Storing first keeps changes the caller's record already
  // held from being lost with that reload.
  StoreMachineRecord(record);
  bool changed = false, picked = false;
  uint8_t code = 3;
  // The pick key ends the form, so after a pick it is opened again to show the new step, until it
  // is left in another way.
  for (;;) {
    TFields fields;
    code = RunPage(kMachineSettingsTravel, record, type, fields);
    if (code == 3) break;
    // Collected over the rounds, because the result entry is cleared whenever the form is filled
    // again.
    changed = changed || Changed(fields);
    // Must come before the pick: the next round fills the form from the record, and other values
    // typed so far would vanish otherwise.
    TakeForm(kMachineSettingsTravel, type, fields, record);
    const int bit = code == 9 ? GetSettingsFieldBit(kMachineSettingsTravel, type, CurrentPlace(fields)) : -1;
    // The pick key on a field that is no step ends the page like a confirmation.
    if (bit < kFirstStepBit || bit > kLastStepBit) break;
    double step = 0;
    if (PickStep(MaskType(type), step)) {
      // The offered steps are millimetres, as in the record, so no unit factor is applied; the
      // division happens when the form is filled again.
      Put<float>(FieldBytes(record, kTravelFields[bit]), float(step));
      picked = true;
    }
  }
  // An unchanged confirmation also reloads, which drops values that were merely brought within
  // their limits.
  if (code != 3 && (changed || picked)) StoreMachineRecord(record);
  else ReadMachineRecord(record);
}

void EditParkPage(TMachineRecord& record, uint8_t type) {
  TFields fields;
  const uint8_t code = RunPage(kMachineSettingsPark, record, type, fields);
  const uint16_t mask = GetSettingsFieldMask(kMachineSettingsPark, type);
  const int pickedBit = code == 9 ? GetSettingsFieldBit(kMachineSettingsPark, type, CurrentPlace(fields)) : -1;
  // Every shown park field is taken back, each hidden axis is set to 0.
  TakeForm(kMachineSettingsPark, type, fields, record, uint16_t(1u << kParkValueBit));
  // Bits 0 to 3 stand for the shown home axes X, Y, Z and A, and 16 for a pick on one of them.
  // Type 0 has mask 7, so X and Y give 3, or 19 after a pick, while Z and A are set to 0.
  uint8_t teach = 0;
  for (int bit = kFirstHomeBit; bit <= kLastHomeBit; ++bit) {
    if (mask & (1u << bit)) teach = uint8_t(teach | (1u << (bit - kFirstHomeBit)));
    else Put<float>(FieldBytes(record, kParkFields[bit]), 0.0f);
  }
  if (pickedBit >= kFirstHomeBit && pickedBit <= kLastHomeBit) teach |= 16;
  const uint8_t t = MaskType(type);
  if (t == 0 || t == 2 || t == 5 || t == 6 || t == 7) {
    const bool readBack = record.probePresent == 'J' && HasMachineFeature(record, 1);
    // The positions come back through these arguments. Locals are used because packed fields
    // cannot be bound to plain float references; note that the call takes them in the order A, Z,
    // Y, X.
    float x = record.homeX, y = record.homeY, z = record.homeZ, a = record.homeA;
    RunPositioning(GetMessageText(kMsgParkPageTitle, -39), "", uint8_t(teach + 64), false, nullptr, record, a, z, y,
                   x, readBack, true);
    record.homeX = x;
    record.homeY = y;
    record.homeZ = z;
    record.homeA = a;
  }
  // Skipped by TakeForm above and taken only now, so the record handed to RunPositioning still has
  // the previous value.
  if (const int i = FormIndexOfBit(kMachineSettingsPark, type, kParkValueBit); i >= 0)
    TakeEditedField(fields[i], record, kParkFields[kParkValueBit]);
  if ((code != 3 && Changed(fields)) || (teach & 16)) StoreMachineRecord(record);
}

void EditAxisPage(TMachineRecord& record, uint8_t type) {
  int bits[16];
  const int n = ShownBits(kMachineSettingsAxes, type, bits);
  // Editing works on a copy, so refused or abandoned entries never reach the record. Letters of
  // hidden axes pass through unchanged.
  char letters[4] = {record.axisLetterX, record.axisLetterY, record.axisLetterZ, record.axisLetterA};
  bool changed = false;
  for (;;) {
    TMachineRecord shown = record;
    // Relies on the four axis letters lying next to each other in the record, in the order X, Y,
    // Z, A.
    std::memcpy(&shown.axisLetterX, letters, 4);
    TFields fields;
    if (RunPage(kMachineSettingsAxes, shown, type, fields) == 3) return;  // the record keeps its letters
    changed = changed || Changed(fields);
    bool accepted = true;
    for (int i = 0; i < n; ++i) {
      if (!ParseAxisEntry(fields[i].valueText, letters[bits[i]])) {
        // A blank makes the line come up empty when the form reopens, while the accepted lines
        // keep their entries.
        letters[bits[i]] = ' ';
        accepted = false;
      }
    }
    // The axis masks are 3, 7 and 15, so the shown axes are the first n letters and the check
    // covers just those. "+X" entered twice, for instance, opens the form again.
    if (accepted && IsAxisAssignmentValid(letters, n)) break;
  }
  std::memcpy(&record.axisLetterX, letters, 4);
  if (changed) StoreMachineRecord(record);
}

void EditSerialSettings(TMachineRecord& record, uint8_t type) {
  // Types 1 and 3 have no serial fields, so there is nothing to edit.
  if (GetSettingsFieldMask(kMachineSettingsSerial, type) == 0) return;
  // The frame the type needs; the page shows it and offers what the type
  // allows to change.
  TMachineRecord work = record;
  // SetSerialPresets goes by the type in the record, so the copy takes the menu's type for the
  // call and gets its own back afterwards.
  work.machineType = type;
  SetSerialPresets(work);
  work.machineType = record.machineType;
  const int parity = FormIndexOfBit(kMachineSettingsSerial, type, kParityBit);
  bool changed = false;
  for (;;) {
    TFields fields;
    if (RunPage(kMachineSettingsSerial, work, type, fields) == 3) {
      // Esc: the values the page shows stay as they were; the frame values
      // the type fixes take their presets.
      TFields kept;
      // The form is filled from the untouched record and taken back into the preset copy. Type 5,
      // for example, shows port and character delay: these return to the record's values, brought
      // within limits, and baud rate and the rest keep the presets.
      FillSettingsForm(kMachineSettingsSerial, record, type, kept);
      TakeForm(kMachineSettingsSerial, type, kept, work);
      // TakeForm skips letters, so parity has to be restored separately.
      if (parity >= 0) work.parity = record.parity;
      // This updates the caller's record in memory without writing block 22.
      CopySerialFrame(work, record);
      return;
    }
    changed = changed || Changed(fields);
    TakeForm(kMachineSettingsSerial, type, fields, work);
    // Without a parity line there is nothing left that could be refused, so one round is enough.
    if (parity < 0) break;
    std::string text = fields[parity].valueText;
    UpperCaseString(text);
    // Set even when the entry is refused, so that the reopened form shows a typed letter again. An
    // empty entry becomes a blank, which LetterText shows as empty.
    work.parity = text.empty() ? ' ' : text[0];
    if (text == "E" || text == "N" || text == "O") break;
  }
  CopySerialFrame(work, record);
  if (changed) StoreMachineRecord(record);
}

// --- the tab window -------------------------------------------------------------------------------

void RunMachineSettingsDialog(TMachineRecord& record, uint8_t currentType) {
  TTabWindow window;
  window.Title = GetMessageText(kMsgMachineSettingsTitle, -39);
  // The captions follow the order of TMachineSettingsPage, since the selected tab number is
  // compared with those values below.
  const int16_t captions[kTabCount] = {959, 960, 961, 962, 963, 692};
  for (int i = 0; i < kTabCount; ++i) window.TabCaptions[i] = GetMessageText(captions[i], -kTabCaptionMax);
  OpenTabWindow(window);
  // The selected tab's page runs first (the machine page as the window
  // opens), then the tabs wait for the next choice.
  while (window.SelectedTab >= 0 && !CloseRequested) {
    switch (window.SelectedTab) {
      case kMachineSettingsMachine: EditMachinePage(record, currentType); break;
      case kMachineSettingsTravel: EditTravelPage(record, currentType); break;
      case kMachineSettingsPark: EditParkPage(record, currentType); break;
      case kMachineSettingsAxes: EditAxisPage(record, currentType); break;
      case kMachineSettingsSerial: EditSerialSettings(record, currentType); break;
      case kMachineSettingsFile: RunMachineSettingsFileMenu(record, currentType); break;
      default: break;
    }
    // A page may end because the program is closing; waiting for another tab choice would then
    // hold that up.
    if (CloseRequested) break;
    // Sets the tab for the next round; a negative value ends the loop.
    RunTabWindow(window);
  }
  CloseTabWindow(window);
}
