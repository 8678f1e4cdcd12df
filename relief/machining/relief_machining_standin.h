// TEMPORARY STAND-IN for relief machining and relief exchange, to be replaced
// when that subsystem is built: the relief milling commands and the relief
// import and export menus of the relief module each say they are not yet
// available and change nothing. Callers: relief/machining/relief_command_loop.cpp.
#pragma once

// The relief import and export menus, full or short.
void ShowReliefImportMenu(bool full);
void ShowReliefExportMenu(bool full);
void RunToolSimulationWindow();
void ImportVectorLinesAsRelief();
void ImportDinLinesAsRelief();
void ImportMirrorSurface();
void ExportReliefAsDxfFaces();
void ImportThroughOutsideConverter();
