// The settings window ("Einstellungen"): six tab pages over the program-wide
// settings of parameter blocks 0 (153 bytes), 3 (121 bytes) and 71 (6 bytes),
// the compensation block 7 and the text job head, and the layer panel. Each
// page is an input form built afresh from the blocks every time it is shown;
// a page cancelled with Esc stores nothing. After the window the whole
// screen is rebuilt.
//
// Block bytes the pages own (offset: meaning):
//   block 0   27 float  arc tolerance ("KT")          96 int32 fast-draw limit
//            100 bit 2  switch 5; bit 3 "LF"          101 bit 2 "FS", bit 3 "FK", bit 4 "KF"
//            103 bit 0  layout switch (bit 2 the navigation, not ours)   104 layout switch
//   block 3    0, 4 float grid steps x, y ("EX", "EY")  8 arc resolution ("KA")
//              9 curve points per span ("SA")   10 display switches   13 signal level
//             52 screen scheme 1-4    53 float cursor circle, mm ("CK")   57 snap radius ("FR")
//             58 int16 snap layer ("FL")   60 int16 number of layers (16-51)   62 line pattern 0-2
//             63 menu style 1-3   82-84 checks and handles   85 rulers   86 layer bar   88 switch
//             89 int16 current layer   101 int16 0-100   103 point display 0-2
//             104 int16 switch   106 animations 0-2   107 int16 switch
//   block 71   5 switch
#pragma once

#include <cstdint>

constexpr int16_t kSettingsBlock0Size = 153;
constexpr int16_t kSettingsBlock3Size = 121;
constexpr int16_t kSettingsBlock71Size = 6;

// The largest fast-draw limit the signed 32-bit field holds.
constexpr int32_t kFastDrawLimitMax = 2147483647;

// Runs the window: tab 0 first, then the tab the user picks, until the
// close button, the right button or Esc on the tabs. Afterwards the screen
// is rebuilt (RepaintHook) and the command word is 0.
void RunSettingsDialog();

// Page 0, screen and drawing aids. linePattern gets the stored line pattern
// (0-2) of field 10; screenChanged is set when the screen scheme or a grid
// step changed. pageFlag 128: the form ends on a click outside it.
void EditScreenSettings(uint8_t& linePattern, uint8_t pageFlag, bool& screenChanged);
// Page 1, the switches; stores blocks 0 and 3 unless cancelled; true when the
// point display (field 7) differs from what was in force.
bool EditSwitchSettings(uint8_t pageFlag);
// Page 2, layout; true when the screen must be laid out or drawn anew.
bool EditLayoutSettings();
// Page 4, the text defaults of the text job head; changed set when stored.
void EditTextDefaults(bool& changed);
// The five-field form of the relief work guide and the photo milling window.
void EditDisplayOptions();

// Applies a new number of drawing layers to the layer files: more layers get
// empty files (and the count is stored at once); fewer are refused while a
// layer from the new count up holds records, else the files above are
// deleted. True when accepted.
bool CheckLayerCountChange(int newCount);

// The pattern word of a stored line pattern: 0 solid, 1 0x3333, 2 0x7070;
// any other value keeps current.
uint16_t LinePatternWord(uint8_t stored, uint16_t current);
// The fast-draw limit field's value as the block stores it: rounded, at
// least 1000 and never beyond the signed 32-bit field.
int32_t StoredFastDrawLimit(double value);

// Settings journal lines 9800 and 9801 (screen page) and 9802 (switches),
// written at start and after a stored change.
void LogScreenSettings();
void LogSwitchSettings();

// The compensation settings page (block 7) of the milling subsystem, set by
// app/ at start; the default shows nothing.
extern void (*CompensationSettingsPageHook)(uint8_t pageFlag, int mode);
