// Tool places and lengths over input forms: the changer settings and one
// place per form beside the arrows of the place number (one or five places
// back or on; F2 on a position teaches it in the jog window), the lengths
// eight places per form beside a scroll bar (one or eight places back or
// on; Up on the first row and Down or Enter on the last step by one).
#include "machine/tool_places.h"

#include <algorithm>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "machine/machine_driver.h"
#include "machine/positioning.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/text_popup.h"

namespace {

constexpr int16_t kMsgChangerCheck = 945;
constexpr int16_t kMsgTravelZ = 1066;
constexpr int16_t kMsgReplacementStep = 980;
constexpr int16_t kMsgPlaceNumber = 1067;
constexpr int16_t kMsgPlaceX = 1068;  // 1068..1072 X, Y, Z, approach X, approach Y
constexpr int16_t kMsgToolLength = 943;
constexpr int kLengthRows = 8;
constexpr int kLastTableStart = kToolPlaceCount - kLengthRows + 1;  // 92

using TPlaceFields = TInputField[kInputFieldEntries];

void PlaceRealField(TInputField& f, int16_t caption, float v) {
  SetMessageField(f, caption, 'S', std::clamp(v, 0.0f, 9999.999f), 0, 9999.999f, 8, 3, "", 0, 0);
}

// The rows of the length table from place n on.
void FillLengthRows(const TMachineRecord& m, int n, TPlaceFields& fields) {
  for (int k = 0; k < kLengthRows; ++k) {
    PlaceRealField(fields[k], kMsgToolLength, m.toolPlaces[n + k - 1].length);
    fields[k].caption = GetMessageText(kMsgToolLength, -25) + " " + FormatIntegerText(int16_t(n + k), 2) + ":";
  }
}

constexpr int kPlaceFields = 9;

// The form of place t: the changer settings, the place number and the
// place's positions.
void FillPlaceFields(const TMachineRecord& m, int t, TPlaceFields& fields) {
  const TToolPlace& p = m.toolPlaces[t - 1];
  SetMessageField(fields[0], kMsgChangerCheck, 'B', m.toolChangerCheck == 'J' ? 1.0f : 0.0f, 0, 1, 4, 0, "", 0, 0);
  PlaceRealField(fields[1], kMsgTravelZ, m.toolChangeTravelZ);
  SetMessageField(fields[2], kMsgReplacementStep, 'I', float(std::clamp<int>(m.replacementToolStep, 0, 1000)), 0,
                  1000, 8, 0, "", 0, 0);
  SetMessageField(fields[3], kMsgPlaceNumber, 'I', float(t), 1, 99, 2, 0, "", 0, 0);
  fields[3].endsOnChange = 1;  // a new place number shows that place before its values are edited
  PlaceRealField(fields[4], kMsgPlaceX, p.x);
  PlaceRealField(fields[5], kMsgPlaceX + 1, p.y);
  PlaceRealField(fields[6], kMsgPlaceX + 2, p.z);
  PlaceRealField(fields[7], kMsgPlaceX + 3, p.approachX);
  PlaceRealField(fields[8], kMsgPlaceX + 4, p.approachY);
}

}  // namespace

int StepToolPlace(int t, int arrow) {
  switch (arrow) {
    case 0: return std::max(1, t - 1);
    case 1: return t < 7 ? 1 : t - 5;
    case 2: return t > 93 ? 99 : t + 5;
    default: return std::min(99, t + 1);
  }
}

int StepLengthTableStart(int n, int arrow) {
  switch (arrow) {
    case 0: return std::max(1, n - 1);
    case 1: return n < 10 ? 1 : n - 8;
    case 2: return n > 83 ? kLastTableStart : n + 8;
    default: return std::min(kLastTableStart, n + 1);
  }
}

void LengthTableDown(int& n, int& row) {
  if (row < kLengthRows) ++row;
  else if (n < kLastTableStart) ++n;
}

void LengthTableUp(int& n, int& row) {
  if (row > 1) --row;
  else if (n > 1) --n;
}

void RunToolPlaceDialog(TMachineRecord& m, TMachineJob* job) {
  int t = 1, row = 1;
  for (;;) {
    if (CloseRequested) break;
    TToolPlace& p = m.toolPlaces[t - 1];
    TPlaceFields fields;
    FillPlaceFields(m, t, fields);
    fields[kInputResultEntry].lowerLimit = float(row);
    row = 1;
    // There is no cancel: Esc and the right button close the dialog with
    // every edit kept.
    uint8_t code = 3;
    code = EditInputForm(GetMessageText(kMsgToolPlaceTitle, -39), fields,
                         uint8_t(kPlaceFields | kFormKeepsEditsOnEsc), 0, kFormScrollArrows, code);
    m.toolChangerCheck = char(YesNoFieldValue(fields[0]));
    m.toolChangeTravelZ = TakenFieldValue(fields[1], m.toolChangeTravelZ);
    m.replacementToolStep = RoundedFieldValue(fields[2], m.replacementToolStep);
    p.x = TakenFieldValue(fields[4], p.x);
    p.y = TakenFieldValue(fields[5], p.y);
    p.z = TakenFieldValue(fields[6], p.z);
    p.approachX = TakenFieldValue(fields[7], p.approachX);
    p.approachY = TakenFieldValue(fields[8], p.approachY);
    if (code == 3) break;
    if (code == 10) {
      // An arrow of the place number: the next place is shown with the
      // field being edited still current.
      t = StepToolPlace(t, int(fields[kInputResultEntry].upperLimit));
      row = std::clamp(int(fields[kInputResultEntry].lowerLimit), 1, kPlaceFields);
      continue;
    }
    const int chosen = RoundedFieldValue(fields[3], int16_t(t));
    if (chosen != t && chosen >= 1 && chosen <= 99) {
      t = chosen;
      continue;
    }
    const int line = int(fields[kInputResultEntry].lowerLimit);
    if (code == 9 && line >= 5 && line <= 9) {
      const bool readBack = m.probePresent == 'J';
      float a = 0;
      // The record is packed: the positions go through locals.
      if (line <= 7) {
        float x = p.x, y = p.y, z = p.z;
        RunPositioning(GetMessageText(kMsgTeachChangePosition, -39), "", kPositionClampOrPlace, true, job, m, a, z,
                       y, x, readBack);
        p.x = x;
        p.y = y;
        p.z = z;
      } else {
        float x = p.approachX, y = p.approachY, z = 0;
        RunPositioning(GetMessageText(kMsgTeachApproachPosition, -39), "", kPositionApproach, true, job, m, a, z,
                       y, x, readBack);
        p.approachX = x;
        p.approachY = y;
      }
      AbortFlag = 0;
      continue;
    }
    if (code == 8 || code == 2) break;
  }
  StoreMachineRecord(m);
}

void RunToolLengthTable(TMachineRecord& m) {
  int n = 1, row = 1;
  for (;;) {
    if (CloseRequested) break;
    TPlaceFields fields;
    FillLengthRows(m, n, fields);
    fields[kInputResultEntry].lowerLimit = float(row);
    // No cancel here either: Esc and the right button keep the edits.
    uint8_t code = 3;
    code = EditInputForm(GetMessageText(kMsgToolLengthTitle, -39), fields, uint8_t(kLengthRows | kFormKeepsEditsOnEsc),
                         0, kFormScrollBar, code);
    for (int k = 0; k < kLengthRows; ++k)
      m.toolPlaces[n + k - 1].length = TakenFieldValue(fields[k], m.toolPlaces[n + k - 1].length);
    if (code == 3) break;
    row = std::clamp(int(fields[kInputResultEntry].lowerLimit), 1, kLengthRows);
    if (code == 10) {
      // An arrow of the scroll bar, Up on row 1 or Down on row 8: the table
      // moves under the row being edited.
      n = StepLengthTableStart(n, int(fields[kInputResultEntry].upperLimit));
    } else if (code == 2) {
      row = kLengthRows;
      LengthTableDown(n, row);  // Enter on the last row scrolls by one
    } else {
      break;
    }
  }
  StoreMachineRecord(m);
}

void LayOutToolPlaceDialog(const TMachineRecord& m, int t, TInputFormLayout& layout) {
  TPlaceFields fields;
  FillPlaceFields(m, std::clamp(t, 1, kToolPlaceCount), fields);
  LayOutInputForm(GetMessageText(kMsgToolPlaceTitle, -39), fields, uint8_t(kPlaceFields | kFormKeepsEditsOnEsc), 0,
                  layout, kFormScrollArrows);
}

void LayOutToolLengthTable(const TMachineRecord& m, int n, TInputFormLayout& layout) {
  TPlaceFields fields;
  FillLengthRows(m, std::clamp(n, 1, kLastTableStart), fields);
  LayOutInputForm(GetMessageText(kMsgToolLengthTitle, -39), fields, uint8_t(kLengthRows | kFormKeepsEditsOnEsc), 0,
                  layout, kFormScrollBar);
}

void EditTextLineDialog(const std::string& title, const std::string& label, std::string& text, int width,
                        int maxLength) {
  std::string edited = text;
  uint8_t exitCode = 3;
  EditTextPopup(title, label, edited, exitCode, width, 0, 0, std::max(maxLength, 0));
  if (exitCode == 8 || exitCode == 2) text = edited.substr(0, size_t(std::max(maxLength, 0)));
}
