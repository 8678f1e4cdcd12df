// The names of the data files the build writes beside the executable and a
// program folder of its own gets copies of (InstallShippedFiles); a header
// of its own, free of the program's globals, so the test runners read the
// same list.
#pragma once

#include <string>
#include <vector>

// Messages, menus, pictures, help texts, fonts, the guides' pictures and
// document (the help pages' folder aside).
std::vector<std::string> ShippedFileNames();
