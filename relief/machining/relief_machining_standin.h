// TEMPORARY STAND-IN for relief machining and relief exchange, to be replaced
// when that subsystem is built: the relief milling commands and the relief
// readers not yet built each say they are not yet available and change
// nothing. Callers: relief/machining/relief_command_loop.cpp,
// relief/machining/relief_exchange_menus.cpp.
#pragma once

#include <string>

void RunReliefVertexLines();
void RunReliefAreaClosing();
void RunToolSimulationWindow();
void ImportVectorLinesAsRelief();
void ImportDinLinesAsRelief();
void ImportMirrorSurface();
void ImportThroughOutsideConverter();
// The readers of the import menu: STL meshes (true when a relief was made;
// an empty name asks for the file), the question that puts the relief's
// top at Z = 0, DXF faces and the point imports.
bool ImportStlRelief(const std::string& name);
void AskShiftReliefToZeroPlane();
void ImportDxfFacesRelief();
void ImportAsciiPointsRelief();
void ImportDxfSupportPointsRelief();
void ImportWinPcNcMesRelief();
void ImportAcsysPointsRelief();
void ImportMach3PointsRelief();
void ImportNcGrafRelief();
void ImportKuhlmannRelief();
void ImportGaussKruegerRelief();
