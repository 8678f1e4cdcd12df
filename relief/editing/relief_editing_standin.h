// TEMPORARY STAND-IN for the relief editing services, to be replaced when
// relief editing is built: the menu that saves the work frame or the limits
// as a bitmap and the relief editing commands of the relief module each say
// they are not yet available and change nothing; the value rows of the
// relief generators ask their value only (no height picked on the relief).
// Callers: exchange/export_helper.cpp, relief/machining/relief_command_loop.cpp,
// relief/machining/relief_view_menus.cpp,
// relief/operations/contour_cylinder.cpp and relief/operations/relief_along_path.cpp.
#pragma once

#include <string>

// A generator's value (lower limit, height) in the spin popup beside text
// row row: step 0.1, -9999 .. 9999, 3 decimals; a cancel keeps the value.
// Picking the height on the relief instead (the popup's pick request, flag:
// with the Z origin) comes with relief editing.
void InputValueOrPickHeight(const std::string& prompt, float& value, int row, int flag);

void ShowFrameExportMenu();
void ShowReliefVolumeReport();
void ShowReliefRowProfile();
void ShowReliefPointEditMenu();
void EditReliefBetweenTwoPoints();
void ShowReliefFourPointMenu();
void InterpolateReliefArea();
void ShowReliefPointMenu();
void ShowReliefRasterMenu();
void ShowReliefMirrorRotateMenu();
void ShowReliefLayoutMenu();
void ShowReliefScaleMenu();
void ShowReliefFilterMenu();
void ShowReliefZCorrectionMenu();
void ImportPcxAsRelief();
void EditReliefLimits();
void ExportReliefAsPicture();
void ExtractReliefPart();
void SaveReliefInsideContours();
void ApplyReliefDemouldingSlope();
void RunReliefDifference();
void EditReliefBorder();
void EditReliefHeightRange();
void RunReliefTiltScaleDialog();
void ImportPictureAsRelief();
void MakeColourTableFromBitmap();
