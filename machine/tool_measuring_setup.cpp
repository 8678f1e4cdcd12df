// The tool measuring set-up's pages.
#include "machine/tool_measuring_setup.h"

#include <string>

#include "frame/messages.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/positioning.h"
#include "machine/jog_window.h"
#include "ui/common_dialogs.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"

namespace {

constexpr int16_t kMsgSetupToolNumber = 934, kMsgSetupToolLength = 943, kMsgMethod = 933, kMsgProbeHeight = 941;
constexpr int16_t kMsgProbePosition = 1582, kMsgMeasureReference = 932, kMsgClampHeight = 1597;
constexpr const char* kToolPicture = "WERKZEUGANTAST";

using TSetupFields = TInputField[kInputFieldEntries];

// Joins the messages first to last with line breaks between them, so SetupLines(1560, 1565) gives
// six lines. The numbers must be consecutive; a last below first gives an empty text.
std::string SetupLines(int16_t first, int16_t last) {
  std::string text;
  for (int16_t n = first; n <= last; ++n) text += (n == first ? "" : "\r\n") + GetMessageText(n, -39);
  return text;
}

// A page's question: 1 next, 2 back, 0 cancel.
int AskPage(const std::string& title, const std::string& text) {
  int16_t result = 0;
  AskWithPictureButtons(title, text, GetMessageText(kMsgSetupNext, -39), "OK", GetMessageText(kMsgSetupBack, -39),
                        "LOESCHEN", GetMessageText(kMsgSetupCancel, -39), "Abbruch", 1, 0, result);
  // The third button is the cancel and comes back as 3. It is folded into 0 here, so Answer meets
  // only one cancel value.
  return result == 3 ? 0 : result;
}

// Moves the page by the answer; true for next.
bool Answer(TToolSetupState& s, int answer) {
  // The page is left unchanged on next, because the caller still has its own input to take before
  // it moves on. Back from page 1 gives 0, which ends the set-up just as a cancel does.
  if (answer == 1) return true;
  s.page = answer == 2 ? s.page - 1 : 0;
  return false;
}

// The record is packed: its floats are read and written by value.
float CurrentLength(const TMachineRecord& m) { return m.toolPlaces[UsedCurrentTool(m) - 1].length; }
// The tool number counts from 1 and the places from 0, hence the - 1. The number is looked up at
// each call, so a tool change in the record redirects the next read or write.
void SetCurrentLength(TMachineRecord& m, float length) { m.toolPlaces[UsedCurrentTool(m) - 1].length = length; }

// Reading back needs both the probe marked present in the record and machine feature 1; with
// either missing the jog window runs in its plain mode.
uint8_t ProbeJogMode(TMachineRecord& m) {
  return m.probePresent == 'J' && HasMachineFeature(m, 1) ? kJogModeReadBack : kJogModeNone;
}

}  // namespace

// The first button sets the flag and ends the asking for this set-up. The second button lets the
// page go on but leaves the flag at 0, so the next page that positions asks again. With cancel,
// page is already 0 on return and the caller must leave without touching it.
bool ConfirmLowWorkAreaZ(const TMachineRecord& m, TToolSetupState& s) {
  if (s.lowAreaAsked != 0 || !(m.workAreaZ < 150)) return true;
  int16_t result = 0;
  AskWithPictureButtons(GetMessageText(1926, -39), GetMessageText(1927, -39) + "\r\n" + GetMessageText(1928, -39),
                        GetMessageText(100, -39), "OK", GetMessageText(101, -39), "LOESCHEN",
                        GetMessageText(kMsgSetupCancel, -39), "Abbruch", 1, 0, result);
  if (result == 1) s.lowAreaAsked = 128;
  if (result == 0 || result == 3) {
    s.page = 0;
    return false;
  }
  return true;
}

void ShowToolSetupIntroPage(TMachineRecord&, TToolSetupState& s) {
  if (Answer(s, AskPage(GetMessageText(1559, -39), SetupLines(1560, 1565)))) ++s.page;
}

void AskToolNumberAndLength(TMachineRecord& m, TToolSetupState& s) {
  if (!Answer(s, AskPage(GetMessageText(1568, -39), SetupLines(1569, 1572)))) return;
  TSetupFields fields;
  SetMessageField(fields[0], kMsgSetupToolNumber, 'I', float(UsedCurrentTool(m)), 1, 99, 2, 0, "", 0, 0);
  SetMessageField(fields[1], kMsgSetupToolLength, 'S', 0, 0, 9999, 8, 3, "", 0, 0);
  // A form left with 3 goes back one page and leaves the record as it was.
  if (RunInputFormWithPicture(GetMessageText(1568, -39), fields, 2, 79, 208, kToolPicture) == 3) {
    --s.page;
    return;
  }
  const int16_t tool = RoundedFieldValue(fields[0], UsedCurrentTool(m));
  // The number goes into the record before the length, because SetCurrentLength looks the tool up
  // there. It stays set even when the length below is refused.
  m.currentTool = m.spindleTool = tool;
  // The length field starts at 0 and not at the stored length, so going on without typing one ends
  // in the refusal below. The test is written as a negation so that a value that is not a number
  // is refused too.
  const float length = TakenFieldValue(fields[1], 0);
  // A refused length is not stored: the tool keeps the length it had.
  if (!(length > 0.001f)) {
    ShowTitledMessage(GetMessageText(1238, -39) + "\r\n" + GetMessageText(1573, -39));
    --s.page;
    return;
  }
  SetCurrentLength(m, length);
  ++s.page;
}

void AskToolLengthMethod(TMachineRecord& m, TToolSetupState& s) {
  if (!Answer(s, AskPage(GetMessageText(1574, -39), SetupLines(1575, 1578)))) return;
  TSetupFields fields;
  TInputField& f = fields[0];
  f.caption = GetMessageText(kMsgMethod, -39);
  f.kind = 'A';
  // A stored method outside 1 to 3 would match no entry of the choice list, so the form starts at
  // 1 then.
  f.value = float(m.toolLengthMethod >= 1 && m.toolLengthMethod <= 3 ? m.toolLengthMethod : 1);
  f.lowerLimit = 1;
  f.upperLimit = 3;
  f.width = 8;
  NewFieldChoiceList(f.choiceList);
  for (int i = 0; i < 3; ++i) SetFieldChoiceOption(*f.choiceList, i + 1, GetMessageText(int16_t(1579 + i), -8));
  if (RunInputForm(GetMessageText(1574, -39), fields, 1) == 3) {
    --s.page;
    return;
  }
  m.toolLengthMethod = uint8_t(RoundedFieldValue(f, m.toolLengthMethod));
  ++s.page;
}

void TeachToolProbePosition(TMachineRecord& m, TToolSetupState& s) {
  // Method 3 uses no taught position, so this page passes on without a question; the next page
  // then takes the probe height as a typed number.
  if (m.toolLengthMethod == 3) {
    ++s.page;
    return;
  }
  if (!Answer(s, AskPage(GetMessageText(1582, -39), SetupLines(1583, 1587)))) return;
  if (!ConfirmLowWorkAreaZ(m, s)) return;
  // X and Y start at the taught position, while Z starts at 0 and is taken from the window alone.
  float x = m.toolProbeX, y = m.toolProbeY, z = 0, a = 0;
  RunPositioning(GetMessageText(kMsgProbePosition, -39), "", kPositionClampOrPlace, false, nullptr, m, a, z, y, x,
                 false, false, ProbeJogMode(m));
  // A cancelled window or a failed machine took no position: the probe's
  // stays as it was taught (the window's start Z 0 is no position).
  if (AbortFlag == 0 && MachineStatus == 0) {
    m.toolProbeX = x;
    m.toolProbeY = y;
    m.toolProbeZ = z;
  }
  // The flag is cleared so that a cancelled window ends only this positioning and not the pages
  // after it. The page moves on in either case; a failed machine is caught by the loop's
  // MachineStatus test.
  AbortFlag = 0;
  ++s.page;
}

void MeasureToolProbeReference(TMachineRecord& m, TToolSetupState& s) {
  if (m.toolLengthMethod == 3) {
    if (!Answer(s, AskPage(GetMessageText(1592, -39), SetupLines(1593, 1596)))) return;
    TSetupFields fields;
    SetMessageField(fields[0], kMsgProbeHeight, 'S', m.toolProbeHeight, 0, 999, 8, 3, "", 0, 0);
    if (RunInputForm(GetMessageText(1592, -39), fields, 1) == 3) {
      --s.page;
      return;
    }
    m.toolProbeHeight = TakenFieldValue(fields[0], m.toolProbeHeight);
    ++s.page;
    return;
  }
  std::string text = SetupLines(1588, 1590);
  if (m.machineType == 2) text += "\r\n" + GetMessageText(1591, -39);
  if (!Answer(s, AskPage(GetMessageText(1592, -39), text))) return;
  if (!ConfirmLowWorkAreaZ(m, s)) return;
  // The tool length mode is used only for method 1 on a machine with feature 2; otherwise the
  // operator finds the height in the plain window.
  const uint8_t mode = m.toolLengthMethod == 1 && HasMachineFeature(m, 2) ? kJogModeToolLength : kJogModeNone;
  float x = m.toolProbeX, y = m.toolProbeY, z = 0, a = 0;
  RunPositioning(GetMessageText(kMsgMeasureReference, -39), "", uint8_t(kPositionZ | kPositionRequired), false,
                 nullptr, m, a, z, y, x, false, false, mode);
  AbortFlag = 0;
  // The page number stays as it is here, since a MachineStatus other than 0 ends the page loop by
  // itself.
  if (MachineStatus != 0) return;
  // The reference height is the Z reached plus the length of the tool in use: Z 40 with a tool of
  // 62.5 gives 102.5. Z still at 0 means nothing was taken, and the old height stays.
  if (z > 0) m.toolProbeHeight = z + CurrentLength(m);
  ++s.page;
  const std::string result = GetMessageText(2153, -39) + "\r\n" + FormatRealText(0, 3, m.toolProbeHeight) + " " +
                             GetMessageText(2154, -39) + " mm ";
  // The page has already moved from 5 to 6, so back returns to 5 and repeats the measurement. The
  // new height is in the record by then, whatever the answer.
  const int answer = AskPage(GetMessageText(2152, -39), result);
  if (answer == 2) --s.page;
  else if (answer == 0) s.page = 0;
}

void MeasureClampingHeight(TMachineRecord& m, TToolSetupState& s) {
  if (!Answer(s, AskPage(GetMessageText(1597, -39), SetupLines(1598, 1600)))) return;
  // Only the height of this first clamping position is changed; its X and Y merely give the window
  // its start.
  TClampPosition& c = m.clampPositions[0];
  float x = c.x, y = c.y, z = 0, a = 0;
  RunPositioning(GetMessageText(kMsgClampHeight, -39), "", kPositionClampOrPlace, false, nullptr, m, a, z, y, x,
                 false, false, ProbeJogMode(m));
  AbortFlag = 0;
  if (MachineStatus != 0) return;
  if (z > 0) c.z = z + CurrentLength(m);
  ++s.page;
}

void ShowToolSetupEndPage(TMachineRecord&, TToolSetupState& s) {
  ShowTitledMessage(SetupLines(1601, 1603));
  ++s.page;
}

void RunToolMeasuringSetup(TMachineRecord& m) {
  MachineStatus = 0;
  if (m.machineType != 0 && m.machineType != 2) {
    ShowTitledMessage(GetMessageText(kMsgSetupWrongType1, -39) + "\r\n" + GetMessageText(1605, -39));
    return;
  }
  using TPage = void (*)(TMachineRecord&, TToolSetupState&);
  static const TPage kPages[7] = {ShowToolSetupIntroPage, AskToolNumberAndLength, AskToolLengthMethod,
                                  TeachToolProbePosition, MeasureToolProbeReference, MeasureClampingHeight,
                                  ShowToolSetupEndPage};
  // Each page moves s.page itself, and the loop calls whichever page it names, with page n at
  // index n - 1. It ends at 0 after a cancel, at 8 after the last page, or at the first machine
  // failure.
  TToolSetupState s;
  while (s.page >= 1 && s.page <= 7 && MachineStatus == 0) kPages[s.page - 1](m, s);
  StoreMachineRecord(m);
  ReleaseMachineDriver(m);
  // A failure in a position dialog ended the set-up: say what failed.
  ReportMachineError();
}
