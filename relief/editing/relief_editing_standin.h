// TEMPORARY STAND-IN for the relief editing services, to be replaced when
// relief editing is built: the menu that saves the work frame or the limits
// as a bitmap and the relief editing commands of the relief module not built yet each say
// they are not yet available and change nothing.
// Callers: exchange/export_helper.cpp, relief/machining/relief_command_loop.cpp,
// relief/machining/relief_view_menus.cpp and
// app/hook_setup.cpp.
#pragma once

#include <string>


void ShowFrameExportMenu();
void ShowReliefMirrorRotateMenu();
void ShowReliefScaleMenu();
void ShowReliefFilterMenu();
void ImportPcxAsRelief();
void ExportReliefAsPicture();
void RunReliefDifference();
void RunReliefTiltScaleDialog();
void ImportPictureAsRelief();
void MakeColourTableFromBitmap();
