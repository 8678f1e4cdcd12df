// The radius compensation settings and their journal lines.
#include "paths/compensation_settings.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include <algorithm>
#include <cmath>

#include "ui/field_choice_list.h"
#include "frame/checked_files.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "ui/input_form.h"

// Keeps parameter block 7, the radius compensation settings, within its limits, lets the user
// change part of it and notes it in the journal. For an edit the block is read and repaired into a
// local record, the record fills an array of form fields, and the fields are taken back into the
// record before the whole block is stored. Filling and taking address the fields by position, so
// both must agree on every index. The journal lines are built from the stored block, not from the
// edited record, so storing has to come first.
static_assert(offsetof(TCompensationSettings, sideFlag) == 20);
// These offsets pin the stored layout: a member added or resized ahead of one of them stops the
// build instead of shifting values already saved.
static_assert(offsetof(TCompensationSettings, engravingSpacing) == 30);
static_assert(offsetof(TCompensationSettings, pathLayerUsed) == 54);
static_assert(offsetof(TCompensationSettings, deepCutTool) == 75);
static_assert(offsetof(TCompensationSettings, deepCutPasses) == 89);
static_assert(offsetof(TCompensationSettings, deepCutClearing) == 103);

namespace {

std::string Flag(uint8_t value) { return value != 0 ? "1" : "0"; }

using TFields = TInputField[kInputFieldEntries];

void SetNumberField(TInputField& f, int message, float value, float lower, float upper, int width) {
  f.caption = GetMessageText(int16_t(message), -39);
  f.kind = 'S';
  f.value = value;
  f.lowerLimit = lower;
  f.upperLimit = upper;
  f.width = uint8_t(width);
  f.decimals = 0;
}

// Only the byte 1 shows as yes; any other value, such as 2, shows as no and comes back from
// YesNoValue as 0 unless the user switches the field.
void SetYesNoField(TInputField& f, int message, uint8_t value) {
  f.caption = GetMessageText(int16_t(message), -39);
  f.kind = 'B';
  f.value = value == 1 ? 1.0f : 0.0f;
  f.lowerLimit = 0;
  f.upperLimit = 1;
  f.width = 1;
}

// Options count from 1, and the stored byte is clamped first so that the form opens on an existing
// one: with n = 3, a 0 becomes 1 and a 9 becomes 3. The list made here stays with the field until
// FreeChoiceLists deletes it.
void SetChoiceField(TInputField& f, int message, uint8_t value, const std::string* options, int n) {
  f.caption = GetMessageText(int16_t(message), -39);
  f.kind = 'A';
  f.value = float(std::clamp<int>(value, 1, n));
  f.lowerLimit = 1;
  f.upperLimit = float(n);
  f.width = 20;
  NewFieldChoiceList(f.choiceList);
  for (int i = 0; i < n; ++i) SetFieldChoiceOption(*f.choiceList, i + 1, options[i].substr(0, 20));
}

// A value that is not finite becomes option 1 before the conversion to int, which is undefined for
// it. Others are rounded, then clamped: with n = 3, 2.6 gives 3 and 0.2 gives 1.
uint8_t ChoiceValue(const TInputField& f, int n) {
  const float v = std::isfinite(f.value) ? std::round(f.value) : 1.0f;
  return uint8_t(std::clamp<int>(int(v), 1, n));
}

uint8_t YesNoValue(const TInputField& f) { return f.value == 1.0f ? 1 : 0; }

void FillCompensationFields(TFields& f, const TCompensationSettings& s) {
  SetNumberField(f[0], 515, s.roundingAngle, 5, 180, 3);
  SetNumberField(f[1], 516, s.secondRoundingAngle, 5, 180, 3);
  SetYesNoField(f[2], 517, s.sideFlag);
  SetNumberField(f[3], 518, s.lineStepover, 0, 90, 2);
  SetNumberField(f[4], 519, s.ringOverlap, 0, 90, 2);
  const std::string reduction[6] = {"      50", "     100", "     200", "     500", GetMessageText(269, 20),
                                    "  999999"};
  SetChoiceField(f[5], 2839, s.reductionMode, reduction, 6);
  SetYesNoField(f[6], 1521, s.checkCrossings);
  const std::string bl[3] = {"   " + GetMessageText(101, 5), GetMessageText(2482, 20), GetMessageText(2483, 20)};
  SetChoiceField(f[7], 2225, s.choiceBL, bl, 3);
  const std::string si[3] = {GetMessageText(2783, 20), GetMessageText(2784, 20), GetMessageText(2785, 20)};
  SetChoiceField(f[8], 2484, s.choiceSI, si, 3);
  SetYesNoField(f[9], 1522, s.layerOrder);
  SetYesNoField(f[10], 1929, s.linkAlways);
  SetYesNoField(f[11], 1866, s.flagAN);
  SetYesNoField(f[12], 2449, s.flag28);
  SetYesNoField(f[13], 2618, s.flag29);
}

// Numbers that are not finite never reach the block.
float NumberValue(const TInputField& f, float previous) { return std::isfinite(f.value) ? f.value : previous; }

// Only these fourteen members are written, so the engraving, path layer and deep cut values in s
// pass through an edit as they were read.
void TakeCompensationFields(const TFields& f, TCompensationSettings& s) {
  s.roundingAngle = NumberValue(f[0], s.roundingAngle);
  s.secondRoundingAngle = NumberValue(f[1], s.secondRoundingAngle);
  s.sideFlag = YesNoValue(f[2]);
  s.lineStepover = NumberValue(f[3], s.lineStepover);
  s.ringOverlap = NumberValue(f[4], s.ringOverlap);
  s.reductionMode = ChoiceValue(f[5], 6);
  s.checkCrossings = YesNoValue(f[6]);
  s.choiceBL = ChoiceValue(f[7], 3);
  s.choiceSI = ChoiceValue(f[8], 3);
  s.layerOrder = YesNoValue(f[9]);
  s.linkAlways = YesNoValue(f[10]);
  s.flagAN = YesNoValue(f[11]);
  s.flag28 = YesNoValue(f[12]);
  s.flag29 = YesNoValue(f[13]);
}

// Walks the whole array, not just the fourteen fields in use, so an entry without a list must hold
// null. Clearing the pointer keeps a second call from deleting a list twice.
void FreeChoiceLists(TFields& f) {
  for (TInputField& field : f) {
    delete field.choiceList;
    field.choiceList = nullptr;
  }
}

}  // namespace

// Checks the two angles and two percentages; flag and choice bytes are left alone, as the form
// helpers bring those into range. Limits are inclusive: a stepover of 90 stays, while 90.5 is
// replaced by the default instead of being pulled back to 90.
bool RepairCompensationSettings(TCompensationSettings& settings) {
  uint8_t defaultBytes[kCompensationSettingsSize];
  SetCompensationDefaults(defaultBytes);
  TCompensationSettings defaults;
  std::memcpy(&defaults, defaultBytes, sizeof defaults);
  bool repaired = false;
  // The settings page's own limits; false for NaN as well.
  const auto hold = [&repaired](float value, float lower, float upper, float fallback) {
    if (value >= lower && value <= upper) return value;
    repaired = true;
    return fallback;
  };
  settings.roundingAngle = hold(settings.roundingAngle, 5.0f, 180.0f, defaults.roundingAngle);
  settings.secondRoundingAngle = hold(settings.secondRoundingAngle, 5.0f, 180.0f, defaults.secondRoundingAngle);
  settings.lineStepover = hold(settings.lineStepover, 0.0f, 90.0f, defaults.lineStepover);
  settings.ringOverlap = hold(settings.ringOverlap, 0.0f, 90.0f, defaults.ringOverlap);
  return repaired;
}

void ReadCompensationSettings(TCompensationSettings& settings) {
  GetParamBlock(kCompensationBlock, &settings, sizeof settings);
  RepairCompensationSettings(settings);
}

void LogCompensationSettings() {
  TCompensationSettings s;
  ReadCompensationSettings(s);
  // \x9A is Ü in the journal's code page.
  const std::string first = "AKor A2=" + FormatThreeDecimals(s.roundingAngle) +
                            " A3=" + FormatThreeDecimals(s.secondRoundingAngle) + " GL=" + Flag(s.sideFlag) +
                            " \x9AZ=" + FormatThreeDecimals(s.lineStepover) +
                            " \x9AO=" + FormatThreeDecimals(s.ringOverlap);
  const std::string second = "AKor DC=" + Flag(s.checkCrossings) + " AZ=" + Flag(s.layerOrder) +
                             " AV=" + Flag(s.linkAlways) + " AN=" + Flag(s.flagAN) +
                             " PN=" + std::to_string(s.reductionMode) + " BL=" + std::to_string(s.choiceBL) +
                             " SI=" + std::to_string(s.choiceSI);
  WriteJournalLine(9803, first.substr(0, 80));
  WriteJournalLine(9804, second.substr(0, 80));
}

void EditCompensationSettings(uint8_t formFlags, int helpValue) {
  TCompensationSettings s;
  ReadCompensationSettings(s);
  // Each round builds the form anew from s, so a refused combination comes back with the user's
  // entries, not the stored ones.
  for (;;) {
    TFields fields;
    FillCompensationFields(fields, s);
    uint8_t exitCode = 0;
    const uint8_t code =
        EditInputForm(GetMessageText(514, -39), fields, uint8_t(formFlags | 14), helpValue, 0, exitCode);
    // Freed ahead of the cancel test so that both ways on release the lists; taking the values
    // below needs only the numbers in the fields.
    FreeChoiceLists(fields);
    if (code == 3) return;
    TakeCompensationFields(fields, s);
    if (s.flagAN == 1 && s.flag28 == 1) {
      std::string question = GetMessageText(4010, -39);
      for (int m = 2450; m <= 2453; ++m) question += "\r\n" + GetMessageText(int16_t(m), -39);
      if (AskYesNo(question) != 1) continue;
      s.flagAN = 0;
    }
    break;
  }
  if (s.flag28 == 1 && s.flag29 == 1) {
    ShowTitledMessage(GetMessageText(3877, -39) + "\r\n" + GetMessageText(3878, -39) + "\r\n" +
                      GetMessageText(2452, -39));
    s.flag29 = 0;
  }
  PutParamBlock(kCompensationBlock, &s, sizeof s);
  LogCompensationSettings();
}
