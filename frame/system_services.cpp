// Small system services.
//
// Sections: state; sounds; message boxes; outside programs and help; title,
// mouse capture and resource pictures; system information; files and
// folders by name; strings and numbers; clipboard picture.
#include "frame/system_services.h"

#include "platform/picture_codecs.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/real_value_text.h"
#include "frame/main_window.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "platform/window.h"

// --- state ----------------------------------------------------------------------

int16_t VariantNumber = 0;
float AngleInputDiameter = 0.0f;
// Both sizes are stored together at the end of PasteClipboardToRaster. A paste that gives up
// before the work file is open leaves the earlier values standing.
int32_t ScanRasterWidth = 0;
int32_t ScanRasterHeight = 0;


// --- sounds -----------------------------------------------------------------------

uint8_t PlayEventSound(int16_t code) {
  switch (code) {
    case 0:
      return plat::PlaySoundAlias("SystemStart") ? 1 : 0;
    case 99:
      return plat::PlaySoundAlias("Ding") ? 1 : 0;
    case -1:
      return plat::StopSound() ? 1 : 0;
    default:
      // 10, 20, 21 and 22 name sound files of their own; nothing is played
      // for them, so callers fall back to the system sound.
      return 0;
  }
}

void PlayMessageBeep(int type) { plat::MessageBeep(type); }

// --- message boxes ------------------------------------------------------------------

namespace {

constexpr uint32_t kBoxSystemModalExclamation = 0x1030;

// Folds the button into a yes or no for RunMessageBox and RunMessageBoxPChar. Retry lands on 0
// together with Cancel and No, so a question that must tell these apart needs RunMessageBoxButton.
uint8_t BoxAnswer(int result) {
  return (result == plat::kIdOk || result == plat::kIdAbort || result == plat::kIdIgnore || result == plat::kIdYes)
             ? 1
             : 0;
}

}  // namespace

uint8_t RunMessageBox(const std::string& caption, const std::string& text, uint32_t style) {
  // MakeWinText changes the string it is given, so it works on copies and the caller's caption and
  // text stay in the DOS code page.
  std::string winCaption = caption;
  std::string winText = text;
  MakeWinText(winCaption, 255);
  MakeWinText(winText, 255);
  return BoxAnswer(plat::MessageBox(winCaption, winText, style | kBoxSystemModalExclamation));
}

int RunMessageBoxButton(const std::string& caption, const std::string& text, uint32_t style) {
  std::string winCaption = caption;
  std::string winText = text;
  MakeWinText(winCaption, 255);
  MakeWinText(winText, 255);
  return plat::MessageBox(winCaption, winText, style | kBoxSystemModalExclamation);
}

uint8_t RunMessageBoxPChar(const std::string& caption, const char* text, uint32_t style) {
  std::string winCaption = caption;
  MakeWinText(winCaption, 255);
  return BoxAnswer(plat::MessageBox(winCaption, text ? text : "", style | kBoxSystemModalExclamation));
}

// --- outside programs and help --------------------------------------------------------

void RunProgram(const std::string& commandLine) {
  std::string winCommand = commandLine;
  MakeWinText(winCommand, 255);
  plat::RunCommandLine(winCommand);
}

namespace {

// The program as the host starts it: a name with a folder, or a bare name
// of a file in the current folder, becomes its host path; any other bare
// name ("xdg-open") is left to the host's search path.
std::string HostProgramOf(const std::string& program) {
  if (program.find_first_of("\\:/") == std::string::npos && !plat::FileExists(program)) return program;
  return plat::HostPathOf(program);
}

}  // namespace

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return false;
  // The list starts with the program itself, followed by the arguments, which are turned from the
  // DOS code page into UTF-8 one by one. No joining or quoting takes place, so a blank inside an
  // argument cannot split it.
  std::vector<std::string> hostArgs{HostProgramOf(program)};
  for (const std::string& a : arguments) hostArgs.push_back(plat::Utf8FromDos(a));
  return plat::RunArgumentList(hostArgs);
}

int RunProgramPumping(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return kProgramNotStarted;
  std::vector<std::string> hostArgs{HostProgramOf(program)};
  for (const std::string& a : arguments) hostArgs.push_back(plat::Utf8FromDos(a));
  const int pid = plat::StartArgumentList(hostArgs);
  if (pid < 0) return kProgramNotStarted;
  // The loop below takes turns between asking for the end of the program and pumping messages.
  // Window messages are therefore handled inside this call, and the state a caller holds can
  // change before it returns.
  int exitCode = -1;
  while (!plat::ArgumentListEnded(pid, exitCode, 20)) PumpWindowMessages();
  return exitCode;
}

std::string HostFileArgument(const std::string& name) {
  if (name.find_first_of("\\:/") == std::string::npos) return name;
  // The host path goes back into the DOS code page because RunProgram and RunProgramPumping
  // convert each argument with Utf8FromDos. Handing out UTF-8 here would convert it twice.
  return plat::DosFromUtf8(plat::HostPathOf(name));
}

// Waits until the user is back in the program's window: 6 polls in a row,
// 20 ms apart, with no mouse button down after the window was repainted or
// the mouse moved inside it. (A window that was never covered is not
// repainted on every desktop, so the mouse counts as well.)
void RunProgramAndWait(const std::string& commandLine, int16_t wait) {
  // The mouse is let go before the start so that the outside program can use it; the last line of
  // the function takes it back, whatever wait is.
  ReleaseMouseCapture();
  RunProgram(commandLine);
  PumpWindowMessages();
  // Cleared after the pump, so that a repaint already due before the program started is not taken
  // for the user's return.
  RedrawState = 0;
  // The data folder; before the start sequence has stored it, the program folder.
  ChangeDirectory(DataFolderName.empty() ? plat::ProgramFolder() : DataFolderName);
  if (wait > 0) {
    const int16_t startX = MouseX;
    const int16_t startY = MouseY;
    int goodPolls = 0;
    while (goodPolls < 6) {
      DelayMs(20);
      PollMouseButtons();
      bool back = RedrawState != 0 || MouseX != startX || MouseY != startY;
      // One poll with a button down, or with no sign of return, sets the count back to 0: five
      // good polls and then a click need six new ones. The shortest wait is thus about 120 ms.
      goodPolls = (back && GetMouseButtonState() == 0) ? goodPolls + 1 : 0;
    }
  }
  RedrawState = 0;
  CaptureMouse();
}

void ShowWinHelp(uint8_t openFlag) {
  if (openFlag == 0) return;  // no viewer window is kept open
  const std::string folder = plat::ProgramFolder() + "help\\";
  std::vector<std::string> pages;
  std::string title = GetProgramTitle();
  if (!title.empty()) pages.push_back(title + ".htm");
  pages.push_back("index.htm");
  // The first page that exists is opened and ends the search. Variant 12 tries "TORV.htm" and then
  // "index.htm"; a variant without a title has just the second.
  for (const std::string& page : pages) {
    if (plat::FileExists(folder + page)) {
      plat::OpenWithDesktop(plat::HostPathOf(folder + page));
      return;
    }
  }
}

// --- title, mouse capture and resource pictures ----------------------------------------

std::string GetProgramTitle() {
  switch (VariantNumber) {
    case 0:
    case 1:
    case 12:
      return "TORV";
    default:
      return "";
  }
}

void CaptureMouse() { plat::SetMouseCapture(true); }

void ReleaseMouseCapture() { plat::SetMouseCapture(false); }

namespace {

// Raster operations of picture copies as the drawing layer's pixel modes.
int PixelModeOfRop(uint32_t rop) {
  switch (rop) {
    case kRopSrcInvert:
      return plat::kRopXor;
    case kRopSrcAnd:
      return 9;  // source and destination
    case kRopSrcPaint:
      return 15;  // source or destination
    case kRopNotSrcCopy:
      return 4;  // inverted source
    default:
      return plat::kRopCopy;
  }
}

}  // namespace

uint8_t DrawResourceBitmap(int x, int y, int width, int height, uint32_t rop, const std::string& name) {
  plat::TPixelBlock picture;
  if (!plat::LoadResourcePicture(name, picture)) return 0;
  // The picture is cut, not scaled: a 64 x 64 picture asked for at 100 x 40 is drawn as its top 40
  // rows, 64 pixels wide.
  const int w = std::min(width, picture.width);
  const int h = std::min(height, picture.height);
  // The picture is loaded before this test, so 0 keeps its one meaning, a missing picture. With an
  // empty size or no active drawing context the answer is 1 although nothing is drawn.
  if (w <= 0 || h <= 0 || DcState != kDcActive) return 1;
  plat::TPixelBlock part;
  part.width = w;
  part.height = h;
  part.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int row = 0; row < h; ++row) {
    // Rows lie picture.width apart in the source but w apart in the cut block, so they are copied
    // one at a time. With a picture 64 wide cut to 40, row 2 is read from pixel 128 and stored at
    // pixel 80.
    const uint32_t* source = picture.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(picture.width);
    std::copy(source, source + w, part.pixels.begin() + static_cast<ptrdiff_t>(row) * w);
  }
  plat::DcDrawBlock(plat::WindowDc(), x, y, part, PixelModeOfRop(rop));
  return 1;
}

// --- system information -------------------------------------------------------------

uint32_t GetTickMs() { return plat::TickMs(); }

uint64_t GetTotalPhysMemory() { return plat::TotalPhysicalMemory(); }

uint64_t ReadPhysicalMemorySize() { return GetTotalPhysMemory(); }

void GetWindowsVersion(uint32_t& major, uint32_t& minor, uint32_t& platformId) {
  major = 6;
  minor = 1;
  platformId = 2;
}

std::string GetWindowsFolder() { return "C:\\WINDOWS"; }

void GetProgramFileName(std::string& name, int maxLength) {
  name = plat::DosPathOf(plat::ExecutableHostPath());
  // A negative maxLength means no limit; 0 gives an empty name.
  if (maxLength >= 0 && name.size() > static_cast<size_t>(maxLength)) name.resize(static_cast<size_t>(maxLength));
}

bool ChangeDirectory(const std::string& path) { return plat::SetCurrentFolder(path); }

void FreeLibraryHandle(uintptr_t handle) {}

// --- files and folders by name -------------------------------------------------------

bool TestPlainFileExists(const std::string& name) { return !name.empty() && plat::FileExists(name); }

int FindFirstEntry(const std::string& pattern, uint32_t attrMask, plat::TSearchRec& rec) {
  rec.time = -1;
  int result = plat::FindFirst(pattern, attrMask, rec);
  // Marked again because plat::FindFirst has had the record in its hands. The mark is what keeps
  // FindNextEntry and FindCloseEntry from passing on a search that did not start.
  if (result != 0) rec.time = -1;
  return result;
}

int FindNextEntry(plat::TSearchRec& rec) {
  if (rec.time == -1) return -1;
  return plat::FindNext(rec);
}

void FindCloseEntry(plat::TSearchRec& rec) {
  if (rec.time == -1) return;
  plat::FindClose(rec);
}

bool TestFolderExists(const std::string& path) { return !path.empty() && plat::FolderExists(path); }

namespace {

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

// Splits the name into a drive and a rest that starts with a backslash, filling what is missing
// from the current folder, then resolves the rest as text without looking at the disk. In
// "C:\WORK" the name "..\A.TXT" becomes the rest "\WORK\..\A.TXT" and the result "C:\A.TXT".
std::string GetFullPath(const std::string& name) {
  std::string current = plat::CurrentFolder();
  // The joins further down append a name straight to current, so it has to end in a backslash.
  if (current.empty() || current.back() != '\\') current += '\\';
  if (name.empty()) return current;
  std::string path = name;
  std::replace(path.begin(), path.end(), '/', '\\');
  // Returned before the components are resolved: "." and ".." stay in a network name, though its
  // slashes are already backslashes.
  if (path.compare(0, 2, "\\\\") == 0) return path;  // network name: as given
  std::string drive;
  std::string rest;
  if (HasDrive(path)) {
    drive = path.substr(0, 2);
    rest = path.substr(2);
    // A drive without a backslash is a relative name. With "C:\WORK" current, "C:A.TXT" gives
    // "C:\WORK\A.TXT", while "D:A.TXT" starts at the root and gives "D:\A.TXT".
    if (rest.empty() || rest[0] != '\\') {
      // Relative to the current folder when that is on the same drive.
      bool sameDrive = HasDrive(current) && std::toupper(static_cast<unsigned char>(current[0])) ==
                                                std::toupper(static_cast<unsigned char>(drive[0]));
      rest = (sameDrive ? current.substr(2) : std::string("\\")) + rest;
    }
  } else if (path[0] == '\\') {
    drive = current.substr(0, 2);
    rest = path;
  } else {
    drive = current.substr(0, 2);
    rest = current.substr(2) + path;
  }
  // Resolve "." and ".." components.
  std::vector<std::string> parts;
  bool folderName = false;  // the name ends in "\", "." or ".."
  size_t start = 0;
  // The "<=" lets the empty part behind a closing backslash be visited, which is what sets
  // folderName for "\WORK\". Without a closing backslash, start ends one past the size and the
  // loop stops after the last name.
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    folderName = part.empty() || part == "." || part == "..";
    if (part == "..") {
      // A ".." at the root is dropped, so "C:\..\X" gives "C:\X".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full = drive + "\\";
  for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
  // With no parts left, full is already "C:\"; the test on its last character prevents a second
  // backslash.
  if (folderName && full.back() != '\\') full += '\\';
  return full;
}

bool CreateFolderPath(const std::string& path) {
  if (path.empty()) return false;
  // The walk below begins at position 3, just behind "C:\", so it needs the full path. Trailing
  // backslashes go, except the one of the root itself, as they would add an empty last step.
  std::string full = GetFullPath(path);
  while (full.size() > 3 && full.back() == '\\') full.pop_back();
  // Create every missing folder from the drive root down.
  size_t pos = 3;
  while (pos <= full.size()) {
    size_t end = full.find('\\', pos);
    if (end == std::string::npos) end = full.size();
    std::string prefix = full.substr(0, end);
    // For "C:\A\B" the prefixes are "C:\A" and then "C:\A\B". The first folder that cannot be made
    // ends the walk, and those made before it remain.
    if (!plat::FolderExists(prefix) && plat::CreateFolder(prefix) != 0) return false;
    pos = end + 1;
  }
  return plat::FolderExists(full);
}

int FindLastChar(char ch, const std::string& s) {
  if (s.empty()) return 0;
  // The loop stops at position 2, so a match on the first character and no match both give 1: 'A'
  // gives 3 in "ABA" and 1 in "AB", and 'Z' in "AB" gives 1 as well.
  for (size_t i = s.size(); i >= 2; --i)
    if (s[i - 1] == ch) return static_cast<int>(i);
  return 1;
}

std::string GetNameWithoutExt(const std::string& path) {
  std::string name = path.substr(BareNameStart(path));
  // The dot is looked for after the folder has been cut off, so a dot in a folder name does not
  // count. The last dot decides: "A.B.C" gives "A.B".
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace {

std::string CutTo(const std::string& s, int maxLength) {
  // Tested before the cast to size_t, which would turn a negative maximum into a huge one.
  if (maxLength < 0) return "";
  return s.size() > static_cast<size_t>(maxLength) ? s.substr(0, static_cast<size_t>(maxLength)) : s;
}

}  // namespace

void SplitFileName(const std::string& path, std::string& folder, int folderMax, std::string& extension,
                   int extensionMax, std::string& name, int nameMax) {
  // path is read again after folder and extension have been stored, so the caller must not pass
  // the same string as path and as either of these two.
  folder = CutTo(FolderPart(path), folderMax);
  extension = CutTo(ExtensionPart(path), extensionMax);
  name = CutTo(GetNameWithoutExt(path), nameMax);
}

void GetFileNamePart(const std::string& path, char letter, std::string& out) {
  // The letters are capitals; a small "d" falls to the default and leaves out as it was.
  switch (letter) {
    case 'D':
      out = FolderPart(path);
      break;
    case 'E':
      out = ExtensionPart(path);
      break;
    case 'N':
      out = GetNameWithoutExt(path);
      break;
    default:
      break;
  }
}

// --- strings and numbers ----------------------------------------------------------------

void SetShortStringLength(std::string& s, int n) { s.resize(static_cast<size_t>(std::clamp(n, 0, 255)), ' '); }

std::string CopySubString(const std::string& s, int start, int count) {
  // Moving start up to 1 does not shorten count: start -2 with count 3 gives the first three
  // characters of "ABCDE", "ABC".
  if (start < 1) start = 1;
  if (count <= 0 || static_cast<size_t>(start) > s.size()) return "";
  return s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(std::min(count, 255)));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ParseIntegerValue(const std::string& text, int16_t& code) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // 64 bits wide, so the digit that passes the 32-bit limit can be added first and tested
  // afterwards without overflow.
  int64_t value = 0;
  size_t firstDigit = i;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) break;
    value = value * 10 + (text[i] - '0');
    // The limit is 2147483647, or one more after a minus. "2147483648" stops at its tenth digit
    // and gives code 10, while "-2147483648" is valid.
    if (value > static_cast<int64_t>(INT32_MAX) + (negative ? 1 : 0)) break;  // too large: this digit is bad
  }
  // No digit at all or anything left over is an error at i: "" gives code 1, "-" code 2, and "12A"
  // code 3. Trailing blanks are bad characters too.
  if (i == firstDigit || i < text.size()) {
    code = static_cast<int16_t>(std::min<size_t>(i + 1, INT16_MAX));
    return 0;
  }
  code = 0;
  return static_cast<int32_t>(negative ? -value : value);
}

// Stricter than ParseRealValue: leading blanks and exponents are refused, and value is left
// untouched on failure. "5." and ".5" pass, "." does not.
bool ParsePlainDecimal(const std::string& text, double largest, double& value) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != text.size()) return false;
  const double v = std::strtod(text.c_str(), nullptr);
  // A long enough run of digits passes the scan but becomes infinite in strtod, hence the test for
  // a finite value.
  if (!std::isfinite(v) || std::fabs(v) > largest) return false;
  value = v;
  return true;
}

// One scan checks the whole text and gathers its digits. Short decimals are then finished from
// those digits, and everything else that passed the scan goes to from_chars.
float ParseRealValueText(std::string_view text, int16_t& code) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t numberStart = i;
  auto fail = [&](size_t at) {
    code = static_cast<int16_t>(std::min<size_t>(at + 1, INT16_MAX));
    return 0.0f;
  };
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = 0, fractionDigits = 0;
  uint64_t mantissa = 0;
  // digits counts every digit, leading zeros included, but mantissa stops taking them after 15 and
  // so cannot overflow. A mantissa cut short this way is not used: the digit count sends such a
  // text to from_chars.
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits)
    if (digits < kRealValueExactDigits) mantissa = mantissa * 10 + uint64_t(text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits, ++fractionDigits)
      if (digits < kRealValueExactDigits) mantissa = mantissa * 10 + uint64_t(text[i] - '0');
  }
  if (digits == 0) return fail(i);
  bool exponent = false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    exponent = true;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    // An exponent letter needs a digit after its optional sign: "1E+" fails at its end with code
    // 4.
    if (exponentDigits == 0) return fail(i);
  }
  if (i < text.size()) return fail(i);
  code = 0;
  // "12.50" is 1250 divided by 100. fractionDigits cannot exceed digits, so the table index stays
  // within 15, and 15 digits are far below the largest float, so no range test is needed here.
  if (!exponent && digits <= kRealValueExactDigits) {
    const double value = static_cast<double>(mantissa) / kRealValuePowersOfTen[fractionDigits];
    return static_cast<float>(negative ? -value : value);
  }
  // from_chars takes no leading "+".
  size_t from = numberStart + (text[numberStart] == '+' ? 1 : 0);
  double value = 0.0;
  auto result = std::from_chars(text.data() + from, text.data() + text.size(), value);
  // The characters are all valid by now, so a value out of range is reported one past the end:
  // "1E99" gives code 5.
  if (result.ec != std::errc() || !std::isfinite(value) || std::fabs(value) > FLT_MAX) return fail(text.size());
  return static_cast<float>(value);
}

float ParseRealValue(const std::string& text, int16_t& code) { return ParseRealValueText(text, code); }

// An operator first applies the waiting one to the number collected before it, then waits itself
// for the next number. "10+5*2" runs 10, then 15, then 30, with no precedence for the product.
float ParseNumberExpression(const std::string& text, int16_t& code) {
  enum TOperator { kPlus, kMinus, kTimes, kDivide };
  double accumulator = 0.0;
  TOperator pending = kPlus;
  bool angle = false;
  bool seen = false;
  bool stopped = false;
  int16_t lastCode = 255;
  std::string number;
  // The length of arc that one degree covers on a circle of this diameter. With a diameter of 100
  // it is about 0.8727, so "W90" gives about 78.54.
  const double angleFactor = std::numbers::pi / 360.0 * std::fabs(static_cast<double>(AngleInputDiameter));

  auto evaluate = [&]() {
    // No number is waiting after a leading sign or between two operators; the accumulator stays
    // and the later operator replaces the earlier. This is how "-5" works: nothing is evaluated at
    // the minus, then 0 - 5.
    if (number.empty() || stopped) {
      number.clear();
      return;
    }
    int16_t c = 0;
    double value = ParseRealValue(number, c);
    number.clear();
    lastCode = c;
    // A bad number leaves the accumulator alone, and its code counts from the start of that
    // number, not of the text: "10+1.2.3" returns 10 with code 4.
    if (c != 0) return;
    double result = accumulator;
    switch (pending) {
      case kPlus:
        result = accumulator + value;
        break;
      case kMinus:
        result = accumulator - value;
        break;
      case kTimes:
        // With no value accepted yet, a leading "*" or "/" just takes the number, so "*5" gives 5
        // and not 0.
        result = seen ? accumulator * value : value;
        break;
      case kDivide:
        if (!seen) {
          result = value;
        } else if (value == 0.0) {
          stopped = true;  // a division by zero gives no number
          return;
        } else {
          result = accumulator / value;
        }
        break;
    }
    if (angle) result *= angleFactor;
    // The test comes before the accumulator is changed, so the value returned always fits a float.
    // After a stop it is the last good one: "6/0" returns 6 with code 255.
    if (!std::isfinite(result) || std::fabs(result) > FLT_MAX) {
      stopped = true;
      return;
    }
    accumulator = result;
    seen = true;
  };

  for (char c : text) {
    switch (c) {
      case '+':
        evaluate();
        pending = kPlus;
        break;
      case '-':
        evaluate();
        pending = kMinus;
        break;
      case '*':
      case 'x':
        evaluate();
        pending = kTimes;
        break;
      case '/':
      case ':':
        evaluate();
        pending = kDivide;
        break;
      case 'W':
      case 'w':
        // The number in front of the "W" is taken first, without the factor.
        evaluate();
        angle = true;
        break;
      case ',':
        number += '.';
        break;
      default:
        if (IsDigit(c) || c == '.' || c == 'E' || c == 'e') number += c;
        // Any other character is skipped; the number collected so far stays.
        break;
    }
  }
  // The last number has no operator behind it to trigger its evaluation.
  evaluate();
  code = stopped ? 255 : lastCode;
  return static_cast<float>(accumulator);
}

// --- clipboard picture -----------------------------------------------------------------

bool ClipboardHasBitmap() { return plat::ClipboardHasPicture(); }

uint8_t PasteClipboardToRaster() {
  if (!plat::ClipboardHasPicture()) return 0;
  plat::TPixelBlock picture;
  // The pixel count is checked against the size because the rows below are read by plain pointer.
  if (!plat::GetClipboardPicture(picture) || picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
    return 0;
  // A width of 10 takes 2 bytes a row and is stored as a raster width of 16; the 6 added pixels
  // keep their 0 bits, the same as any colour but black.
  const int32_t rowBytes = (picture.width + 7) / 8;
  TFileRec raster;
  AssignFileChecked(raster, "Scan0.TMP");
  RewriteFileChecked(raster, 1);
  if (raster.state < plat::kFileOutput) return 0;
  std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
  int32_t rowsWritten = 0;
  for (int y = 0; y < picture.height; ++y) {
    // Bits are only ever set in the loop below, so black pixels of the row before would remain
    // without this.
    std::fill(row.begin(), row.end(), 0);
    // The mask in the test drops the top byte of a pixel, and nothing but pure black sets a bit.
    // Pixel 10 goes to byte 1 as 0x80 >> 2, that is 0x20.
    const uint32_t* pixels = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    for (int x = 0; x < picture.width; ++x)
      if ((pixels[x] & 0x00FFFFFF) == 0) row[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
    // A short write ends the copy without counting the row. The height stored afterwards then
    // covers just the complete rows, and the result is 0.
    if (WriteBlockLongChecked(raster, row.data(), rowBytes) < rowBytes) break;
    ++rowsWritten;
  }
  CloseFileChecked(raster);
  ScanRasterWidth = rowBytes * 8;
  ScanRasterHeight = rowsWritten;
  return rowsWritten == picture.height ? 1 : 0;
}
