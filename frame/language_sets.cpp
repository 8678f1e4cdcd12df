// The language and menu sets and their popups.
#include "frame/language_sets.h"

#include <cstring>
#include <vector>

#include "frame/file_copy.h"
#include "frame/main_window.h"
#include "frame/param_file.h"
#include "frame/system_services.h"
#include "platform/files.h"

// --- language and menu sets ------------------------------------------------------------------

const TLanguageSet LanguageSets[kLanguageSetCount] = {
    {"DE", 2819, "", "", "NatDeutsch"},
    {"D1", 2819, " 1", "", "NatDeutsch"},
    {"EN", 2820, "", "", "NatEnglisch"},
    {"E1", 2820, " 1", "", "NatEnglisch"},
    {"IT", 2823, "", "", "NatItalien"},
    {"FR", 2821, "", "", "NatFrankr"},
    {"NL", 2822, "", "", "NatNetherland"},
    {"TY", 0, "", "t\x81rkisch", "NatTurkey"},
    {"RU", 0, "", "russisch", "_NatRussland"},
    {"PL", 0, "", "polnisch", "_NatPoland"},
    {"Pt", 0, "", "portugis.", "_NATPORTUGAL"},
    {"ES", 0, "", "spanisch", "_NATSPANIEN"},
    {"00", 0, "", "Neu", "NEUGRAF"},
};

namespace {

// Set files are named without a folder and looked up beside the program, whatever the current
// folder is.
std::string SetFileInProgramFolder(const std::string& name) { return plat::ProgramFolder() + name; }

// Menu sets: the "-" code first, the "_" code second (set 0 has one code).
struct TMenuSet {
  // The first code is preferred. The second may be null, so it needs a test before it is made into
  // a string.
  const char* codes[2];
  const char* picture;
};
// The position in this table is the set number that SetMenuSetNumber stores, and also the offset
// from the first caption message. A new order would change what a stored number means.
constexpr TMenuSet kMenuSets[kMenuSetCount] = {
    {{"DE", nullptr}, "NatDeutsch"}, {{"-S", "_S"}, "_NeuSchild"}, {{"-E", "_E"}, "_NeuSchild"},
    {{"-M", "_M"}, "SchErzeug"},     {{"-F", "_F"}, "AUTOSATZ"},   {{"-2", "_2"}, "SCHRAUSS"},
    {{"-3", "_3"}, "Stempel"},       {{"-R", "_R"}, "Relief"},
};
constexpr int16_t kMenuSetCaptionFirst = 3531;
constexpr int16_t kMsgNoLanguageSets = 4600;

// Menu-file prefixes by variant number; variants not listed have none.
struct TMenuPrefix {
  int16_t variant;
  const char* prefix;
};
constexpr TMenuPrefix kMenuPrefixes[] = {{0, "TORVME"}, {1, "TORVME"}, {12, "TORVME"}};

// The code goes in before the last point, so that a name like "A.B" with code "EN" becomes
// "AEN.B".
std::string HelpFileForCode(const std::string& code) {
  std::string name = kHelpTextFileName;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + code;
  return name.substr(0, dot) + code + name.substr(dot);
}

// For variant 0 and code "DE" this gives "TORVMEDE.TXT". A variant without a prefix gives an empty
// name, which IsSetFilePresent takes as absent.
std::string MenuFileForCode(const std::string& code) {
  std::string prefix;
  GetMenuFilePrefix(prefix);
  if (prefix.empty()) return "";
  return prefix + code + ".TXT";
}

void RebuildScreenAfterSwap() {
  if (RepaintHook) RepaintHook();
  // Cleared only after the repaint, so the hook still sees a value set by the caller, such as the
  // 201 of ApplyMenuSet.
  RedrawState = 0;
  WaitForButtonsUp();
}

// The menu text file is closed while it is overwritten. It is opened again even when the set's
// file is absent and nothing was copied, so the old text stays in use.
void ReplaceMenuTextFile(const std::string& menuFile) {
  CloseMenuTextFile();
  if (IsSetFilePresent(menuFile)) CopyFileBlockwise(SetFileInProgramFolder(menuFile), SetFileInProgramFolder(kMenuTextFileName));
  OpenMenuTextFile();
}

// Without a popup hook the answer is 0, which the callers take as no choice because their first
// real line is 2.
int ShowChoicePopup(int dy, int16_t t1, int16_t t2, int16_t t3, const std::vector<TChoiceLine>& lines) {
  if (!ChoicePopupHook) return 0;
  const std::string titles[3] = {GetMessageText(t1, -kMessageTextMax), GetMessageText(t2, -kMessageTextMax),
                                 GetMessageText(t3, -kMessageTextMax)};
  return ChoicePopupHook(MouseX, MouseY - dy, titles, lines);
}

}  // namespace

bool IsSetFilePresent(const std::string& name) {
  if (name.empty()) return false;
  // A file of 10 bytes or fewer counts as absent.
  return plat::FileSizeBytes(SetFileInProgramFolder(name)) > 10;
}

std::string LanguageSetCaption(int i) {
  if (i < 0 || i >= kLanguageSetCount) return "";
  const TLanguageSet& set = LanguageSets[i];
  if (set.captionMessage == 0) return set.fixedCaption;
  // Two sets may share a message and differ by the suffix alone, as DE and D1 do with message
  // 2819.
  return GetMessageText(set.captionMessage, -kMessageTextMax) + set.captionSuffix;
}

// One of the three files is enough, so a set offered to the user may be incomplete.
bool IsLanguageSetPresent(const std::string& code) {
  return IsSetFilePresent("TORV_" + code + ".TX0") || IsSetFilePresent(MenuFileForCode(code)) ||
         IsSetFilePresent(HelpFileForCode(code));
}

// Menu, message and help texts are swapped independently: where the set lacks a file, the text now
// in use stays. The screen is rebuilt once, after all three.
void ApplyLanguageSet(const std::string& code) {
  std::string menuFile = MenuFileForCode(code);
  if (!menuFile.empty()) ReplaceMenuTextFile(menuFile);
  std::string messageFile = "TORV_" + code + ".TX0";
  if (IsSetFilePresent(messageFile)) {
    // The message file is closed around the copy because the copy overwrites that very file.
    CloseMessageFile();
    CopyFileBlockwise(SetFileInProgramFolder(messageFile), SetFileInProgramFolder(kMessageFileName));
    OpenMessageFile();
  }
  std::string helpFile = HelpFileForCode(code);
  if (IsSetFilePresent(helpFile)) CopyFileBlockwise(SetFileInProgramFolder(helpFile), SetFileInProgramFolder(kHelpTextFileName));
  RebuildScreenAfterSwap();
}

void ApplyChosenLanguage(int i) {
  if (i < 0 || i >= kLanguageSetCount) return;
  std::string code = LanguageSets[i].code;
  // DE is laid down first, so that texts the "00" set lacks come from DE where it has them, not
  // from the language used before.
  if (code == "00") ApplyLanguageSet("DE");
  ApplyLanguageSet(code);
  // The language may have brought its own menu text, so a work menu set chosen earlier no longer
  // counts as current.
  SetMenuSetNumber(0);
}

void ChooseLanguage() {
  std::vector<int> present;
  bool anyOffered = false;
  for (int i = 0; i < kLanguageSetCount; ++i) {
    if (!IsLanguageSetPresent(LanguageSets[i].code)) continue;
    present.push_back(i);
    std::string code = LanguageSets[i].code;
    // These three do not open the popup by themselves: with ES alone the message appears instead.
    // Once another set is present they are listed too.
    if (code != "E1" && code != "Pt" && code != "ES") anyOffered = true;
  }
  if (!anyOffered) {
    ShowTitledMessage(GetMessageText(kMsgNoLanguageSets, -kMessageTextMax));
    return;
  }
  std::vector<TChoiceLine> lines;
  lines.push_back({GetMessageText(1716, -kMessageTextMax), ""});
  for (int i : present) lines.push_back({LanguageSetCaption(i), LanguageSets[i].picture});
  int chosen = ShowChoicePopup(32, 2188, 3185, 3186, lines);
  if (chosen >= 2 && chosen - 2 < static_cast<int>(present.size())) ApplyChosenLanguage(present[chosen - 2]);
}

bool IsMenuSetPresent(const std::string& code) { return IsSetFilePresent(MenuFileForCode(code)); }

void ApplyMenuSet(const std::string& code) {
  std::string menuFile = MenuFileForCode(code);
  if (menuFile.empty()) return;
  ReplaceMenuTextFile(menuFile);
  // Set before the rebuild, since the repaint hook runs there and the state is cleared right after
  // it.
  RedrawState = 201;
  RebuildScreenAfterSwap();
}

void ListMenuSets(TMenuSetEntry (&list)[kMenuSetCount]) {
  for (int n = 0; n < kMenuSetCount; ++n) {
    TMenuSetEntry& entry = list[n];
    entry.present = false;
    // Either code is enough to make the set present; the caption and picture are filled in even
    // for an absent set.
    for (const char* code : kMenuSets[n].codes)
      if (code && IsMenuSetPresent(code)) entry.present = true;
    entry.caption = GetMessageText(static_cast<int16_t>(kMenuSetCaptionFirst + n), -40);
    entry.picture = kMenuSets[n].picture;
  }
}

// The block is read, changed in the bytes of the number alone and written back whole, so its other
// settings survive. The title hook runs after the store and can already read the new number.
void SetMenuSetNumber(int16_t n) {
  uint8_t block[121] = {};
  GetParamBlock(3, block, sizeof block);
  std::memcpy(block + kMenuSetParamOffset, &n, sizeof n);
  PutParamBlock(3, block, sizeof block);
  if (WindowTitleHook) WindowTitleHook();
}

void ApplyChosenMenuSet(int n) {
  if (n < 0 || n >= kMenuSetCount) return;
  if (n == 0) {
    ApplyMenuSet("DE");
  } else {
    const TMenuSet& set = kMenuSets[n];
    // The dash code wins when both files exist.
    ApplyMenuSet(IsMenuSetPresent(set.codes[0]) ? set.codes[0] : set.codes[1]);
  }
  SetMenuSetNumber(static_cast<int16_t>(n));
}

void ChooseMenuSet() {
  TMenuSetEntry list[kMenuSetCount];
  ListMenuSets(list);
  bool anyWork = false;
  // Counting starts at 1: set 0 alone leaves nothing to choose between.
  for (int n = 1; n < kMenuSetCount; ++n) anyWork = anyWork || list[n].present;
  if (!anyWork) {
    ShowTitledMessage(GetMessageText(3542, -kMessageTextMax));
    return;
  }
  std::vector<TChoiceLine> lines;
  std::vector<int> setOfLine;
  lines.push_back({GetMessageText(3530, -kMessageTextMax), ""});
  for (int n = 0; n < kMenuSetCount; ++n) {
    if (!list[n].present) continue;
    lines.push_back({list[n].caption, list[n].picture});
    setOfLine.push_back(n);
  }
  lines.push_back({GetMessageText(1154, -kMessageTextMax), "HILFE_W"});
  int chosen = ShowChoicePopup(48, 3539, 3540, 3541, lines);
  if (chosen >= 2 && chosen - 2 < static_cast<int>(setOfLine.size())) {
    ApplyChosenMenuSet(setOfLine[chosen - 2]);
  } else if (chosen == static_cast<int>(lines.size()) && HelpTopicHook) {
    HelpTopicHook(7913);
  }
}

void GetMenuFilePrefix(std::string& prefix) {
  // Emptied first, so that a variant missing from the table does not keep the caller's old text.
  prefix.clear();
  for (const TMenuPrefix& p : kMenuPrefixes)
    if (p.variant == VariantNumber) prefix = p.prefix;
}

