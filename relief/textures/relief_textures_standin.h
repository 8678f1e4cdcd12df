// TEMPORARY STAND-IN for the relief textures and patterns, to be replaced
// when they are built: the texture commands of the relief module each say
// they are not yet available and change nothing.
// Callers: relief/machining/relief_command_loop.cpp.
#pragma once

void PlaceDefaultEllipseRelief();
void SetUpLineEngraving();
void CreateLineEngraving();
void GenerateHammerRelief();
