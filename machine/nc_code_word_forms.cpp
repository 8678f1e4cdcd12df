// The full and the reduced code-word form of a dialect.
#include "machine/nc_code_word_forms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "frame/messages.h"
#include "frame/program_state.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"

namespace {

constexpr int kCaptionLength = 39;
constexpr int kOptionLength = 20;

// The further settings some dialects edit after the three common fields.
enum class TCodeSetting {
  // A new setting needs a case in both FillSetting and StoreSetting; neither switch has a default
  // branch to catch a missing one.
  CommentHeader,
  StartBlockText,
  ArcFormat,
  ProgramStartChar,
  UserExtension,
  DwellTime,
  FdinZOffset,
  RadiusCompSide,
  CoolantTwo,    // M8 / M7
  CoolantThree,  // M8 / M7 / M50
  CycleFeed,
  MacroVariables,
  Dialect55Count,
  Dialect55Mode,
  ApproachBeforeRapid,
  CoolantM50,
  CoolantM52,
  ToolMeasuring,
  ZeroOffsetG59,
  ProgramEndCode,
};

using S = TCodeSetting;

// The further settings of a dialect, in form order (empty: only the common fields).
std::vector<TCodeSetting> FurtherSettingsOf(int dialect) {
  // The place in a list is the place in the form: entry 0 becomes fields[3], and
  // EditDialectCodeWords walks the same list to fill and to store. Dialect 0 has the longest list,
  // five entries, which makes eight fields; a longer one must still fit kInputFieldEntries.
  switch (dialect) {
    case 0: return {S::CommentHeader, S::StartBlockText, S::ArcFormat, S::ProgramStartChar, S::UserExtension};
    case 5: return {S::DwellTime, S::FdinZOffset, S::RadiusCompSide};
    case 7: return {S::CoolantTwo, S::CycleFeed};
    case 25: return {S::CommentHeader};
    case 37: return {S::MacroVariables};
    case 41:
    case 58: return {S::ArcFormat};
    case 55: return {S::Dialect55Count, S::CoolantTwo, S::Dialect55Mode, S::ApproachBeforeRapid};
    case 57: return {S::CoolantM50, S::CoolantM52};
    case 77: return {S::ToolMeasuring, S::CoolantTwo, S::ZeroOffsetG59, S::ProgramEndCode};
    case 81: return {S::CommentHeader, S::RadiusCompSide};
    case 88: return {S::CoolantThree};
    case 97: return {S::Dialect55Count};
    default: return {};
  }
}

std::string Text(int16_t number) { return GetMessageText(number, -kCaptionLength); }
// The three blanks of the indent come off the 20 of kOptionLength, which leaves 17 for the
// message.
std::string Padded(int16_t number) { return "   " + GetMessageText(number, -(kOptionLength - 3)); }

// A choice field over the options; a stored value outside them shows the nearest one.
void SetChoice(TInputField& field, const std::string& caption, std::initializer_list<std::string> options,
               int stored) {
  // The value is the 1-based position of the option, which is also what the records store. With
  // three options a stored 0 becomes 1 and a stored 7 becomes 3. ChoiceOf later takes the option
  // count from upperLimit.
  field.caption = caption;
  field.kind = 'A';
  field.width = 8;
  field.decimals = 0;
  field.lowerLimit = 1;
  field.upperLimit = float(options.size());
  field.value = float(std::clamp<int>(stored, 1, int(options.size())));
  // The list belongs to the field until the form or FreeChoiceLists frees it.
  NewFieldChoiceList(field.choiceList);
  int i = 1;
  for (const std::string& option : options) SetFieldChoiceOption(*field.choiceList, i++, option);
}

void SetReal(TInputField& field, const std::string& caption, float stored, float min, float max, int decimals) {
  field.caption = caption;
  field.kind = 'S';
  field.width = 8;
  field.decimals = uint8_t(decimals);
  field.lowerLimit = min;
  field.upperLimit = max;
  // std::clamp does not turn a NaN into a number, so non-finite values are replaced first. That 0
  // bypasses the limits, so a caller's range has to contain 0, as 0 to 60 and -1 to 1 do.
  field.value = std::isfinite(stored) ? std::clamp(stored, min, max) : 0.0f;
}

void SetInteger(TInputField& field, const std::string& caption, int stored, int min, int max, int width) {
  field.caption = caption;
  field.kind = 'I';
  field.width = uint8_t(width);
  field.decimals = 0;
  field.lowerLimit = float(min);
  field.upperLimit = float(max);
  field.value = float(std::clamp(stored, min, max));
}

void SetYesNo(TInputField& field, const std::string& caption, int stored) {
  field.caption = caption;
  field.kind = 'B';
  field.width = 5;
  field.decimals = 0;
  field.lowerLimit = 0;
  field.upperLimit = 1;
  // Any non-zero number counts as yes, so a stored 2 comes back as 1 after OK.
  field.value = stored != 0 ? 1.0f : 0.0f;
}

void SetText(TInputField& field, const std::string& caption, const std::string& stored, int length) {
  field.caption = caption;
  field.kind = 'T';
  field.width = uint8_t(std::max(length, 2));  // width 1 would force capitals
  field.valueText = stored.substr(0, size_t(length));
}

// The chosen position of a choice field (1..options).
int ChoiceOf(const TInputField& field) {
  // Rounds before clamping, because the form holds the position as a float; with three options 7
  // gives 3. A non-finite value counts as 1, since std::lround has no usable result for it. The
  // inner max keeps the upper bound from falling below 1, which std::clamp does not allow.
  const long v = std::isfinite(field.value) ? std::lround(field.value) : 1;
  return int(std::clamp<long>(v, 1, std::max<long>(1, std::lround(field.upperLimit))));
}
// Also reads the yes/no fields, whose limits 0 and 1 bound the result. The limits keep the number
// small enough for the narrow types StoreSetting casts to.
int IntegerOf(const TInputField& field) {
  const long v = std::isfinite(field.value) ? std::lround(field.value) : 0;
  return int(std::clamp<long>(v, std::lround(field.lowerLimit), std::lround(field.upperLimit)));
}

// The stored number comes from the dialect's record r or from the common settings n. The order of
// options is part of the stored format: RadiusCompSide counts none, G41, G42 as 1, 2, 3, while
// ToolMeasuring has none last, as 3. Reordering them would change what existing records mean.
void FillSetting(TCodeSetting s, TInputField& f, const TNcDialectRecord& r, const TNcSettings& n) {
  const std::string none = GetMessageText(kMsgCodeWordNone, -kOptionLength);
  switch (s) {
    case S::CommentHeader: SetChoice(f, Text(3292), {Padded(100), Padded(101)}, r.CommentHeaderOn); break;
    case S::StartBlockText: SetText(f, Text(3746), ReadNcString(n.StartBlockText, 16), 16); break;
    case S::ArcFormat: SetChoice(f, Text(3139), {Text(336), Text(337)}, n.ArcFormat); break;
    case S::ProgramStartChar: SetText(f, Text(3747), ReadNcString(n.ProgramStartChar, 16), 16); break;
    case S::UserExtension: SetText(f, Text(600), ReadNcString(n.UserExtension, 3), 3); break;
    case S::DwellTime: SetReal(f, Text(3023), r.DwellTime, 0, 60, 1); break;
    case S::FdinZOffset: SetReal(f, Text(1807), n.FdinZOffset, -1000, 1000, 3); break;
    case S::RadiusCompSide: SetChoice(f, Text(3024), {none, "     G41", "     G42"}, r.RadiusCompSide); break;
    // Both coolant choices share CoolantKind, with M8 and M7 at the same positions. A stored 3
    // (M50) shows as M7 here, because SetChoice clamps it to 2.
    case S::CoolantTwo: SetChoice(f, Text(3118), {"      M8", "      M7"}, n.CoolantKind); break;
    case S::CoolantThree: SetChoice(f, Text(3118), {"      M8", "      M7", "     M50"}, n.CoolantKind); break;
    case S::CycleFeed: SetReal(f, Text(3879), n.CycleFeed, 0, 99.999f, 3); break;
    case S::MacroVariables: SetChoice(f, Text(3340), {Padded(100), Padded(101)}, r.MacroVariables); break;
    case S::Dialect55Count: SetInteger(f, Text(2528), n.Dialect55Count, 1, 999, 3); break;
    case S::Dialect55Mode: SetYesNo(f, Text(3275), n.Dialect55Mode); break;
    case S::ApproachBeforeRapid: SetYesNo(f, Text(3483), n.ApproachBeforeRapid); break;
    case S::CoolantM50: SetYesNo(f, Text(921), r.CoolantM50); break;
    case S::CoolantM52: SetYesNo(f, Text(922), r.CoolantM52); break;
    case S::ToolMeasuring: SetChoice(f, "Werkzeugvermessung", {"   Laser", "Messdose", none}, n.ToolMeasuring); break;
    case S::ZeroOffsetG59:
      SetChoice(f, "Nullpunktversch G59", {Padded(100), Padded(101)}, n.ZeroOffsetG59);
      break;
    case S::ProgramEndCode: SetChoice(f, "Programmende M30/M99", {"     M30", "     M99"}, n.ProgramEndCode); break;
  }
}

// Each case must read its field by the kind FillSetting gave it. Choices and integers are rounded
// and clamped before the narrowing cast; reals and texts are taken as the form leaves them.
void StoreSetting(TCodeSetting s, const TInputField& f, TNcDialectRecord& r, TNcSettings& n) {
  switch (s) {
    case S::CommentHeader: r.CommentHeaderOn = uint8_t(ChoiceOf(f)); break;
    case S::StartBlockText: WriteNcString(n.StartBlockText, 16, f.valueText); break;
    case S::ArcFormat: n.ArcFormat = uint8_t(ChoiceOf(f)); break;
    case S::ProgramStartChar: WriteNcString(n.ProgramStartChar, 16, f.valueText); break;
    case S::UserExtension: WriteNcString(n.UserExtension, 3, f.valueText); break;
    case S::DwellTime: r.DwellTime = f.value; break;
    case S::FdinZOffset: n.FdinZOffset = f.value; break;
    case S::RadiusCompSide: r.RadiusCompSide = uint8_t(ChoiceOf(f)); break;
    case S::CoolantTwo:
    case S::CoolantThree: n.CoolantKind = uint8_t(ChoiceOf(f)); break;
    case S::CycleFeed: n.CycleFeed = f.value; break;
    case S::MacroVariables: r.MacroVariables = uint8_t(ChoiceOf(f)); break;
    case S::Dialect55Count: n.Dialect55Count = int16_t(IntegerOf(f)); break;
    case S::Dialect55Mode: n.Dialect55Mode = int16_t(IntegerOf(f)); break;
    case S::ApproachBeforeRapid: n.ApproachBeforeRapid = uint8_t(IntegerOf(f)); break;
    case S::CoolantM50: r.CoolantM50 = uint8_t(IntegerOf(f)); break;
    case S::CoolantM52: r.CoolantM52 = uint8_t(IntegerOf(f)); break;
    case S::ToolMeasuring: n.ToolMeasuring = int16_t(ChoiceOf(f)); break;
    case S::ZeroOffsetG59: n.ZeroOffsetG59 = uint8_t(ChoiceOf(f)); break;
    case S::ProgramEndCode: n.ProgramEndCode = uint8_t(ChoiceOf(f)); break;
  }
}

// The same number stands for different words by dialect: 2 is M66 in the four-option list, but the
// second message for dialects 25 and 81, where a stored 4 also shows as 2.
void SetToolChangeChoice(TInputField& field, int dialect, int stored) {
  if (dialect == 25 || dialect == 81)
    SetChoice(field, Text(946), {Text(3475), Text(1580)}, stored);
  else
    SetChoice(field, Text(946), {"      M6", "     M66", GetMessageText(1862, -kOptionLength), "     M00"}, stored);
}

// The choice lists a form did not get to free (it frees those it ran).
void FreeChoiceLists(TInputField (&fields)[kInputFieldEntries]) {
  // Entries without a list must hold null, on which delete does nothing.
  for (TInputField& f : fields) {
    delete f.choiceList;
    f.choiceList = nullptr;
  }
}

// Runs the form under its help topic and gives the exit code.
uint8_t RunCodeWordForm(TInputField (&fields)[kInputFieldEntries], int count, uint16_t help) {
  // CommandWord carries the help topic only while the form runs and is put back whatever the exit
  // code. The lists can be freed before the callers read the fields, since ChoiceOf needs only
  // value and upperLimit.
  const TCommandCode previous = CommandWord;
  CommandWord = help;
  const uint8_t code = RunInputFormWithPicture(Text(kMsgCodeWordTitle), fields, uint8_t(count), 0, 0, "");
  CommandWord = previous;
  FreeChoiceLists(fields);
  return code;
}

}  // namespace

void EditDialectCodeWords(TNcDialectRecord& record, TNcSettings& settings) {
  const int dialect = settings.CurrentDialect;
  const auto further = FurtherSettingsOf(dialect);
  TInputField fields[kInputFieldEntries];
  SetToolChangeChoice(fields[0], dialect, record.ToolChangeCode);
  const std::string none = GetMessageText(kMsgCodeWordNone, -kOptionLength);
  SetChoice(fields[1], Text(1863), {"       A", "       B", "       C", none}, record.RotaryLetter);
  // A stored 0 is shown as Y; without this case SetChoice would clamp it to 1 and show X. Pressing
  // OK then stores 2.
  SetChoice(fields[2], Text(2015), {"       X", "       Y", none},
            record.RotaryParallel == 0 ? 2 : record.RotaryParallel);
  int count = 3;
  for (TCodeSetting s : further) FillSetting(s, fields[count++], record, settings);

  if (RunCodeWordForm(fields, count, kHelpCodeWordForm) == 3) return;
  record.ToolChangeCode = uint8_t(ChoiceOf(fields[0]));
  record.RotaryLetter = uint8_t(ChoiceOf(fields[1]));
  record.RotaryParallel = uint8_t(ChoiceOf(fields[2]));
  // Without further fields the copy is changed but not yet written to the block; that is left to
  // the caller, and ChooseNcDialect does it when it ends.
  if (further.empty()) return;
  int i = 3;
  for (TCodeSetting s : further) StoreSetting(s, fields[i++], record, settings);
  StoreNcSettings(settings);
}

void EditDialectSigns(TNcDialectRecord& record) {
  TInputField fields[kInputFieldEntries];
  SetChoice(fields[0], Text(946), {"      M6", "     M66", GetMessageText(1862, -kOptionLength), "     M00"},
            record.ToolChangeCode);
  SetReal(fields[1], Text(2835), record.SignB, -1, 1, 3);
  SetReal(fields[2], Text(2836), record.SignC, -1, 1, 3);
  if (RunCodeWordForm(fields, 3, kHelpCodeSignForm) == 3) return;
  record.ToolChangeCode = uint8_t(ChoiceOf(fields[0]));
  // The field takes values between -1 and 1, but only the sign is kept: 0.2 gives +1 and -0.3
  // gives -1.
  record.SignB = fields[1].value >= 0 ? 1.0f : -1.0f;
  record.SignC = fields[2].value >= 0 ? 1.0f : -1.0f;
}
