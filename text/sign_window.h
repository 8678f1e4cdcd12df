// The sign window (command 1319): a popup list that leads through a sign
// set — the board's limits, a column or matrix layout, the sheet, the texts
// and the layout files — opening again after every entry until it is
// cancelled. Entries that need a layout are greyed and do nothing until one
// exists. Also here: the limits and text settings forms, the text entries
// through the plain-text editor and the file menu.
#pragma once

#include <cstdint>
#include <string>

#include "text/sign_sets.h"

// Entry states of the window's popup.
constexpr uint8_t kSignEntryAvailable = 129, kSignEntryGreyed = 131;
constexpr uint8_t kSignEntryFiles = 49, kSignEntrySettings = 33;
constexpr int kSignWindowEntries = 11;

// The state of entry 1..11 for the layout flags of the run.
uint8_t SignWindowEntryState(int entry, int32_t flags);
// True when a picked entry acts under these flags.
bool SignWindowEntryActs(int entry, int32_t flags);

// runTextEditor is the text editor of the text windows (entry 5).
void RunSignWindow(void (*runTextEditor)());
// The automatic (sheet) step: the sheet dialog; when it changed the texts,
// the frames are drawn, all texts offered for editing and bit 2 set.
void RunAutoSignLayoutStep(int32_t& flags);

// Forms.
bool RunSignLimitsDialog();
bool RunSignTextSettingsDialog();
// The texts through the plain-text editor.
void EditAllSignTexts();
// The range form: first and last clamped into 1..count; false on Esc.
bool AskTextLineRange(int32_t& first, int32_t& last);
void EditSignTextRange(bool sheet);

// The file menu and the reader behind its first entry.
void RunSignLayoutFileMenu(int32_t& flags);
// Reads the named file into block, state and flags, rewrites the texts of a
// column or matrix file and draws its preview; message 8761 for a damaged
// file. True when taken.
bool ReadSignLayoutFileNamed(const std::string& name, int32_t& flags);

