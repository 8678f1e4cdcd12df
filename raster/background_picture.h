// The background picture: a grey picture held as the relief file
// "Hintergr.TMH" (its cells the grey values) that the display draws under
// the drawing, loaded from one of seven kinds of file; and the background
// menu (command 1113) that switches between the three things that can lie
// under the drawing: the background picture, the current relief and the
// raster picture ("Scan0.TMP").
//
// Display switches: DisplayFlags (block 3 byte 10) bit value 2 the relief,
// 4 the raster, 8 the background picture, at most one set by the menu; the
// ramp value BackgroundDisplayWord (block 3 bytes 11-12): magnitude 1-10,
// negative for the alternative ramp. Block 10 keeps the folder of the last
// picture.
//
// Loading parks the current relief as "RELAR1.BAK", converts the picture
// into the current relief file, renames the result to "Hintergr.TMH" and
// brings the parked relief back. A result of 128 bytes or fewer (the reader
// failed) keeps the old background picture; the parked relief comes back in
// every case.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr const char* kParkedReliefName = "RELAR1.BAK";
constexpr int16_t kBackgroundFolderBlock = 10;
constexpr uint8_t kShowRelief = 2, kShowRaster = 4, kShowBackground = 8;

// Picture kinds by the upper-case extension: ".BMP" 1, ".PCX" 2, ".HRL" 3,
// ".HRP" 4, ".GIF" 5, ".JPG" and ".JPEG" 6; anything else 0.
int GetBackgroundPictureKind(const std::string& fileName);
// Steps after the file dialog: the named picture into "Hintergr.TMH". True
// when a picture was loaded.
bool LoadBackgroundPictureFile(const std::string& fileName);
// The file dialog (block 10's folder, stored back) and the load.
bool LoadBackgroundPicture();
// The ramp form: 1 confirmed, 0 on Esc.
int EditBackgroundSettings();
// The picture loaded for the text and sign window, then its display form;
// a confirmed ramp value is kept in block 3. False when none was loaded.
bool LoadBackgroundWithItsForm();
// Loads and, on success, shows the background picture (the others off).
bool LoadAndShowBackground();
// The background menu; the switches and the ramp are stored in block 3 when
// anything changed.
void ShowBackgroundMenu();
// The states of the menu's three switch rows (picture, relief, raster): 1
// switched on, 2 available to switch on, 3 greyed (nothing to show).
std::array<uint8_t, 3> BackgroundMenuStates();
void RunBackgroundPictureCommand();
