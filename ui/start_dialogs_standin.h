// TEMPORARY STAND-IN for the text editor and help viewer the program calls,
// to be replaced when they are built. Callers: app/program_start.cpp,
// app/dispatcher.cpp, commands/start_panel.cpp, commands/input_wait.cpp,
// paths/tool_table_editor.cpp, machine/hpgl_writer.cpp, machine/machine_output.cpp,
// machine/run_start_choice.cpp, exchange/export_helper.cpp,
// relief/machining/relief_command_loop.cpp and
// relief/operations/profile_curve_editor.cpp.
#pragma once

#include <string>

// Opens the text file in the editor when it exists (no editor yet).
void EditTextFileIfExists(const std::string& name);

// Help and work text commands of the main dispatcher; no help viewer or text
// editor exists yet, so each says it is not yet available.
void OpenWorkTextFile(int mode);
void OpenHelpTopic(int code);
void OpenModeHelpPage();
// The program's help text window.
void ShowHelpText();
