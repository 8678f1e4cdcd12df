// TEMPORARY STAND-IN for relief machining and relief exchange, to be replaced
// when that subsystem is built: the relief milling commands and the relief
// readers not yet built each say they are not yet available and change
// nothing. Callers: relief/machining/relief_command_loop.cpp,
// relief/machining/relief_exchange_menus.cpp.
#pragma once

void ImportVectorLinesAsRelief();
void ImportDinLinesAsRelief();
void ImportMirrorSurface();
// The point imports of the import menu.
void ImportAsciiPointsRelief();
void ImportDxfSupportPointsRelief();
void ImportWinPcNcMesRelief();
void ImportAcsysPointsRelief();
void ImportMach3PointsRelief();
void ImportNcGrafRelief();
void ImportKuhlmannRelief();
void ImportGaussKruegerRelief();
