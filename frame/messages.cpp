// Message texts, message boxes, text helpers, language and menu sets.
//
// Sections: files; texts; message boxes; text helpers; language and menu
// sets; system class digits.
#include "frame/messages.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/main_window.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "platform/system.h"

plat::TPasFile MessageFile;
plat::TPasFile MenuTextFile;

TChoicePopupProc ChoicePopupHook = nullptr;
void (*WindowTitleHook)() = nullptr;
void (*HelpTopicHook)(int16_t topic) = nullptr;

namespace {

constexpr size_t kShortStringMax = 255;


void TrimTrailing(std::string& text) {
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
}

void CutToShortString(std::string& text) {
  if (text.size() > kShortStringMax) text.resize(kShortStringMax);
}

void OpenReadOnly(plat::TPasFile& f, const char* name) {
  AssignFileChecked(f, plat::ShippedFile(name));
  ResetFileChecked(f, 1, 0);
}

}  // namespace

// In 1 ms steps until no mouse button is down.
void WaitForButtonsUp() {
  PollMouseButtons();
  while (GetMouseButtonState() != 0) {
    DelayMs(1);
    PollMouseButtons();
  }
}

// --- files -----------------------------------------------------------------------

void OpenMessageFile() { OpenReadOnly(MessageFile, kMessageFileName); }

void CloseMessageFile() {
  if (IsOpen(MessageFile)) CloseFileChecked(MessageFile);
}

void OpenMenuTextFile() { OpenReadOnly(MenuTextFile, kMenuTextFileName); }

void CloseMenuTextFile() {
  if (IsOpen(MenuTextFile)) CloseFileChecked(MenuTextFile);
}

// --- texts -------------------------------------------------------------------------

namespace {

// Reads count characters of record number into text (blanks where nothing
// was read). A position past the end reads nothing and reports nothing; any
// other failure is reported by the checked read.
void ReadMessageRecord(int64_t number, size_t count, std::string& text) {
  text.assign(count, ' ');
  if (count == 0 || number < 0) return;
  const int64_t position = number * kMessageRecordSize;
  const int64_t size = plat::FileSize(MessageFile);
  const int sizeResult = plat::IoResult();
  if (sizeResult == 0) {
    if (position > size) return;  // short read: nothing to report
    plat::Seek(MessageFile, position);
  }
  ReadBlockChecked(MessageFile, text.data(), static_cast<uint16_t>(count));
}

}  // namespace

void GetMessageText(int16_t number, int16_t length, std::string& text) {
  size_t count = static_cast<size_t>(length < 0 ? -static_cast<int32_t>(length) : length);
  count = std::min(count, kShortStringMax);
  // Never the record's line end or the next record: blanks beyond the text.
  ReadMessageRecord(number, std::min<size_t>(count, kMessageRecordText), text);
  text.resize(count, ' ');
  if (length < 0) TrimTrailing(text);
}

std::string GetMessageText(int16_t number, int16_t length) {
  std::string text;
  GetMessageText(number, length, text);
  return text;
}

std::string GetMessageLine(int16_t number) { return GetMessageText(number, -kMessageTextMax); }

void GetMessageTextRaw(uint16_t number, std::string& text) { ReadMessageRecord(number, kMessageTextMax, text); }

void GetMessageTextSpaced(int16_t number, int16_t length, std::string& text) {
  GetMessageText(number, length, text);
  text.insert(text.begin(), ' ');
  CutToShortString(text);
}

// --- message boxes -------------------------------------------------------------------

void ShowTitledMessage(const std::string& text) {
  WaitForButtonsUp();
  RunMessageBox(GetProgramTitle(), text, 48);
}

void ShowTitledMessagePChar(const char* text) {
  WaitForButtonsUp();
  RunMessageBoxPChar(GetProgramTitle(), text, 48);
}

uint8_t AskYesNo(const std::string& text) {
  WaitForButtonsUp();
  return RunMessageBox(GetProgramTitle(), text, 52) == 1 ? 1 : 0;
}

uint8_t AskYesNoPChar(const char* text) {
  WaitForButtonsUp();
  return RunMessageBoxPChar(GetProgramTitle(), text, 52) == 1 ? 1 : 0;
}

TYesNoCancel AskYesNoCancel(const std::string& text) {
  WaitForButtonsUp();
  const int button = RunMessageBoxButton(GetProgramTitle(), text, 35);
  if (button == plat::kIdYes) return kBoxAnsweredYes;
  if (button == plat::kIdNo) return kBoxAnsweredNo;
  return kBoxAnsweredCancel;
}

uint8_t AskYesNoMessage(int16_t number, uint8_t& answer) {
  answer = AskYesNo(GetMessageText(number, -kMessageTextMax));
  return answer;
}

uint8_t AskYesNoMessage(int16_t number) {
  uint8_t answer = 0;
  return AskYesNoMessage(number, answer);
}

uint8_t AskYesNoTwoLines(const std::string& first, const std::string& second, uint8_t& answer) {
  std::string text = first + "\r\n" + second;
  CutToShortString(text);
  answer = AskYesNo(text);
  return answer;
}

namespace {

struct TIoWording {
  int32_t code;
  int16_t message;
};
// What failed, by the code of the checked wrapper.
constexpr TIoWording kIoFailureActions[] = {
    {1001, 5330}, {1003, 5330}, {1002, 5331}, {1008, 5331}, {1004, 5332}, {1005, 5333},
    {1006, 5334}, {1007, 5335}, {1009, 5336}, {1010, 5337}, {1011, 5338},
};
constexpr int16_t kMsgFileAccessFailed = 5339;
constexpr size_t kShownIoFileMax = 120;  // characters of a failed file's name in a box
// Why, by the platform's I/O result.
constexpr TIoWording kIoFailureCauses[] = {
    {2, 5340}, {3, 5341}, {4, 5452}, {5, 5342}, {17, 5453}, {100, 5343}, {101, 5344}, {103, 5345},
};
constexpr int16_t kMsgOtherIoCause = 5346;
// Why, by the host's error where the result number cannot tell it.
constexpr TIoWording kHostErrorCauses[] = {
    {ENOSPC, 5344}, {EDQUOT, 5344}, {EFBIG, 5344},  {EACCES, 5342},       {EPERM, 5342},  {EROFS, 5450},
    {EIO, 5346},    {ENAMETOOLONG, 5451},            {ENOTDIR, 5341},      {ELOOP, 5341},  {EMFILE, 5452},
    {ENFILE, 5452}, {EXDEV, 5453},  {EBUSY, 5454},  {ETXTBSY, 5454},
};
// The caller's own data did not arrive whole (no I/O result).
constexpr int16_t kMsgDataIncomplete = 5455;

const TIoWording* FindIoWording(const TIoWording* first, const TIoWording* last, int32_t code) {
  const TIoWording* found = std::find_if(first, last, [code](const TIoWording& w) { return w.code == code; });
  return found == last ? nullptr : found;
}

}  // namespace

std::string IoCauseText(int cause, int hostError) {
  if (!plat::IsOpen(MessageFile)) return "";
  if (cause == 0) return GetMessageLine(kMsgDataIncomplete);
  if (hostError != 0) {
    const TIoWording* why = FindIoWording(std::begin(kHostErrorCauses), std::end(kHostErrorCauses), hostError);
    if (why != nullptr) return GetMessageLine(why->message);
  }
  const TIoWording* why = FindIoWording(std::begin(kIoFailureCauses), std::end(kIoFailureCauses), cause);
  return GetMessageLine(why != nullptr ? why->message : kMsgOtherIoCause);
}

std::string IoFailureText(int32_t failure, int cause) {
  // A failure report never fails itself: without the message file there are
  // no texts to read (and no read failure to report in turn).
  if (!plat::IsOpen(MessageFile)) return "";
  const TIoWording* action = FindIoWording(std::begin(kIoFailureActions), std::end(kIoFailureActions), failure);
  if (action == nullptr && FindIoWording(std::begin(kIoFailureCauses), std::end(kIoFailureCauses), failure) != nullptr)
    cause = failure;  // a bare I/O result: the cause is all there is to say
  std::string text = GetMessageLine(action != nullptr ? action->message : kMsgFileAccessFailed);
  if (cause != 0) text += "\r\n" + IoCauseText(cause, 0);
  return text;
}

std::string MessageNumberText(int32_t n) {
  if (n <= 10000) {
    if (n < INT16_MIN) return "";
    return GetMessageText(static_cast<int16_t>(n), -kMessageTextMax);
  }
  std::string text = IoFailureText(n - 10000, LastIoFailure);
  // A wrapper's failure names the file it failed on, between what failed
  // and why; a long name keeps its end, where the file's own name stands.
  const bool wrapper = FindIoWording(std::begin(kIoFailureActions), std::end(kIoFailureActions), n - 10000) != nullptr;
  if (wrapper && !text.empty() && !LastIoFailureFile.empty()) {
    std::string name = GetFullPath(LastIoFailureFile);
    if (name.size() > kShownIoFileMax) name = "..." + name.substr(name.size() - (kShownIoFileMax - 3));
    const size_t lineEnd = text.find("\r\n");
    text.insert(lineEnd == std::string::npos ? text.size() : lineEnd, "\r\n" + name);
  }
  return text;
}

namespace {

// Messages that tell the user there is nothing to work on, or what to
// choose first (390, 401: no character set chosen yet): notices, not failures.
constexpr int16_t kNoticeMessages[] = {42, 82, 390, 401};
constexpr int16_t kMsgNoticeCaption = 7300;

bool IsNoticeMessage(int32_t n) {
  return std::find(std::begin(kNoticeMessages), std::end(kNoticeMessages), n) != std::end(kNoticeMessages);
}

}  // namespace

std::string MessageNumberCaption(int32_t n) {
  if (!IsNoticeMessage(n)) return "Error";
  const std::string caption = plat::IsOpen(MessageFile) ? GetMessageLine(kMsgNoticeCaption) : "";
  return caption.empty() ? GetProgramTitle() : caption;
}

void ShowMessageNumber(int32_t n) { RunMessageBox(MessageNumberCaption(n), MessageNumberText(n), 48); }

void ShowErrorText(const std::string& text) { RunMessageBox("Error", text, 48); }

// --- text helpers ------------------------------------------------------------------------

std::string MakeBlankString(int n) {
  return std::string(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(kShortStringMax))), ' ');
}

std::string PadStringRight(const std::string& text, int n) {
  size_t target = static_cast<size_t>(std::clamp(n, 0, static_cast<int>(kShortStringMax)));
  if (text.size() >= target) return text;
  return text + std::string(target - text.size(), ' ');
}

std::string PadStringLeft(const std::string& text, int n) {
  size_t target = static_cast<size_t>(std::clamp(n, 0, static_cast<int>(kShortStringMax)));
  if (text.size() >= target) return text;
  return std::string(target - text.size(), ' ') + text;
}

void TrimLeadingBlanks(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
}

void UpperCaseString(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string FormatThreeDecimals(double v) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.3f", v);
  return buffer;
}

void CutTextToWidth(std::string& text, int width) {
  while (!text.empty() && MeasureTextWidth(text) > width) text.pop_back();
}

void CutTextToWidthFromLeft(std::string& text, int width) {
  while (!text.empty() && MeasureTextWidth(text) > width) text.erase(text.begin());
}

void CutAndTrimString(std::string& text, int position) {
  size_t keep = position <= 1 ? 0 : static_cast<size_t>(position - 1);
  if (keep < text.size()) text.resize(keep);
  TrimTrailing(text);
}

void AppendToTextBuffer(char (&buffer)[kTextBufferSize], uint16_t& length, const std::string& text) {
  constexpr uint16_t kKept = kTextBufferSize - 1;
  if (length > kKept) length = kKept;
  size_t room = kKept - length;
  size_t n = std::min(room, text.size());
  std::memcpy(buffer + length, text.data(), n);
  length = static_cast<uint16_t>(length + n);
  buffer[length] = '\0';
}

// --- system class digits ----------------------------------------------------------------------

uint8_t WindowsVersionClassOf(uint32_t platformId, uint32_t major, uint32_t minor) {
  switch (platformId) {
    case 0:
      return 0;
    case 1:
      if (major != 4) return 4;
      if (minor < 9) return 1;
      if (minor > 89) return 3;
      return 2;
    case 2:
      if (major < 4) return 5;
      if (major == 4) return 6;
      if (major == 5 && minor == 0) return 7;
      if (major == 5 && minor == 1) return 8;
      return 9;
    default:
      return 9;
  }
}

uint8_t GetWindowsVersionClass() {
  uint32_t major = 0, minor = 0, platformId = 0;
  GetWindowsVersion(major, minor, platformId);
  return WindowsVersionClassOf(platformId, major, minor);
}

uint8_t DriveSizeClassOf(int64_t sizeMb) {
  const int64_t s = sizeMb / 1024;
  constexpr int64_t kLimits[] = {1, 2, 5, 11, 21, 51, 110, 210, 510};
  for (uint8_t i = 0; i < 9; ++i)
    if (s <= kLimits[i]) return i;
  return 9;
}

uint8_t GetDriveSizeClass() { return DriveSizeClassOf(GetDriveCSizeMb()); }

std::string FormatSystemClassText() {
  std::string text = "1";
  text += static_cast<char>('0' + GetWindowsVersionClass());
  text += static_cast<char>('0' + GetDriveSizeClass());
  return text;
}
