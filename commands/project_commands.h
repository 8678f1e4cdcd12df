// The project commands: a whole job kept as one ".PRO" file (format in
// model/project_file.h). The project folder "PROJECT\" below the work folder
// holds the drawing as "_Project.SLD" and whatever else the user put there.
//
//   SaveProjectFile        (3195) saves the drawing into the folder and packs
//                          the folder into a ".PRO" chosen outside it
//   AskSaveAndClearProject (3192) asks first (save, delete, cancel), then
//                          empties the work files and the folder
//   OpenProjectFile        (3194) unpacks a ".PRO" into the folder and loads
//                          its drawing, or opens a plain drawing
//
// A ".PRO" is judged whole (its head, every archive header and checksum)
// before the folder is touched: a damaged or foreign file leaves the folder
// as it was. Archive entries whose names would leave the folder are skipped
// and named.
#pragma once

#include <cstdint>
#include <string>

// True when a ".PRO" was written.
bool SaveProjectFile();
void AskSaveAndClearProject();
void OpenProjectFile();

// --- steps, also for tests ------------------------------------------------------------------------------
// Runs an archive command; a failure is shown as "Error UNLHA32.DLL n!".
int32_t RunArchiveCommandChecked(const std::string& command);
// Saves the drawing as the project's "_Project.SLD" when there is something
// to save (a drawing already named as a ".SLD" of the folder keeps its name).
void SaveProjectDrawing();
// Checks the ".PRO" whole, then empties the folder and extracts it there.
// False (the folder untouched, the refusal shown) when the file is not a
// good project file.
bool UnpackProjectFile(const std::string& name);
// Loads the drawing, names it the current drawing and zooms to all.
void LoadProjectDrawing(const std::string& name);
