// The relief Z-zero flag, its choice dialog and the positive-depth warning.
#include "relief/core/relief_zero_flag.h"

#include "frame/messages.h"
#include "frame/param_file.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_raster_window.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"

namespace {

// Keeps the choice of the level relief heights count from, lets the user change it and holds back
// machining that would rise above zero. SetReliefZeroFlag changes the global and the stored
// parameter block together, and the dialog goes through it, so both get the same value.
// WarnPositiveDepth decides by the global and leaves it to its caller to stop.
constexpr int16_t kMsgZeroFlagCaption = 2045;
constexpr int16_t kMsgZeroFlagTitle = 2046;
// "Oben" (depths from the relief's top) and "Nullpkt." (from its Z origin).
constexpr int16_t kMsgZeroFlagOff = 5002;
constexpr int16_t kMsgZeroFlagOn = 5001;
constexpr int16_t kMsgPositiveDepthFirst = 2047;
constexpr int kPositiveDepthLines = 4;
constexpr int kOptionWidth = 8;
constexpr uint16_t kBlock3Size = kParamBlockSizes[3];

}  // namespace

void SetReliefZeroFlag(uint8_t value) {
  ReliefZeroFlag = value;
  uint8_t block3[kBlock3Size] = {};
  // The block is written back whole, so it is read first and one byte replaced; otherwise its
  // other settings would be lost.
  GetParamBlock(3, block3, kBlock3Size);
  block3[kReliefZeroFlagByte] = value;
  PutParamBlock(3, block3, kBlock3Size);
}

std::string ZeroFlagOptionText(const std::string& message) {
  // "Oben" followed by blanks comes out as four blanks and "Oben"; a text of blanks shrinks to
  // nothing and comes out as eight blanks.
  std::string text = message.substr(0, kOptionWidth);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return PadStringLeft(text, kOptionWidth);
}

std::string ZeroFlagOptionOff() { return ZeroFlagOptionText(GetMessageText(kMsgZeroFlagOff, 39)); }
std::string ZeroFlagOptionOn() { return ZeroFlagOptionText(GetMessageText(kMsgZeroFlagOn, 39)); }

void RunReliefZeroFlagDialog() {
  // The current relief's raster panel beside the dialog, when there is one.
  TPopupFrame raster{};
  const bool panel = CurrentReliefExists();
  if (panel) ShowCurrentReliefRasterWindow(raster, false);
  TInputField fields[kInputFieldEntries];
  TInputField& f = fields[0];
  f.caption = GetMessageText(kMsgZeroFlagCaption, -39);
  f.kind = 'A';
  f.width = kOptionWidth;
  f.decimals = 0;
  // The form edits the option number as a float: flag 0 is option 1, other values are option 2,
  // which is stored again as 1.
  f.value = ReliefZeroFlag != 0 ? 2.0f : 1.0f;
  f.lowerLimit = 1.0f;
  f.upperLimit = 2.0f;
  NewFieldChoiceList(f.choiceList);
  SetFieldChoiceOption(*f.choiceList, 1, ZeroFlagOptionOff());
  SetFieldChoiceOption(*f.choiceList, 2, ZeroFlagOptionOn());
  const uint8_t code = RunInputFormWithPicture(GetMessageText(kMsgZeroFlagTitle, -39), fields, 1, 0, 0, "");
  if (code != 3) SetReliefZeroFlag(f.value == 2.0f ? 1 : 0);
  if (panel) ClosePopupFrame(raster);
}

bool WarnPositiveDepth(const TVectorExtentsPair& extents) {
  if (ReliefZeroFlag == 0) return true;
  // Both corners are tested, so z from -5 to 0.5 warns, while a z of exactly 0 passes.
  if (!(extents.minCorner.z > 0.0f) && !(extents.maxCorner.z > 0.0f)) return true;
  std::string text;
  for (int i = 0; i < kPositiveDepthLines; ++i) {
    if (i > 0) text += "\r\n";
    text += GetMessageText(int16_t(kMsgPositiveDepthFirst + i), -39);
  }
  ShowTitledMessage(text);
  return false;
}
