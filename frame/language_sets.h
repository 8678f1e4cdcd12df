// The language and menu sets: swapping the message, menu and help text files
// for those of another language or work set, and the popups that choose them.
//
// Language set "XX": "TORV_XX.TX0" (message file), menu-file prefix + "XX" +
// ".TXT" (menu file) and the help text file with "XX" before its extension.
// A file counts as present when it holds more than 10 bytes. The chosen menu
// set is kept in parameter block 3.
#pragma once

#include <cstdint>
#include <string>

#include "frame/messages.h"

// --- sets ---------------------------------------------------------
struct TLanguageSet {
  const char* code;
  int16_t captionMessage;  // 0: the fixed caption below
  const char* captionSuffix;
  const char* fixedCaption;
  const char* picture;
};
constexpr int kLanguageSetCount = 13;
extern const TLanguageSet LanguageSets[kLanguageSetCount];

struct TMenuSetEntry {
  bool present = false;
  std::string caption;  // at most 40 characters
  std::string picture;  // at most 16 characters
};
constexpr int kMenuSetCount = 8;
// Byte of parameter block 3 holding the chosen menu set (16-bit).
constexpr int kMenuSetParamOffset = 109;

// The caption of language set i (0-based) as the popup shows it.
std::string LanguageSetCaption(int i);
bool IsLanguageSetPresent(const std::string& code);
void ApplyLanguageSet(const std::string& code);
// The popup of the present language sets; applies the one chosen. Without
// a set to offer it says so (message 4600).
void ChooseLanguage();
// Applies language set i (0-based) as chosen in the popup: "00" applies "DE"
// first, then menu set 0 is taken.
void ApplyChosenLanguage(int i);

bool IsMenuSetPresent(const std::string& code);
void ApplyMenuSet(const std::string& code);
void ListMenuSets(TMenuSetEntry (&list)[kMenuSetCount]);
void SetMenuSetNumber(int16_t n);
void ChooseMenuSet();
// Applies menu set n (0-7) as chosen in the popup.
void ApplyChosenMenuSet(int n);
// The six-character prefix of the variant's menu files; empty when none.
void GetMenuFilePrefix(std::string& prefix);
// True when the file exists and holds more than 10 bytes.
bool IsSetFilePresent(const std::string& name);
