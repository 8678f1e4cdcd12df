// The system registry, read-only: there is no registry on this system, so
// its values come from the key=value file "REGISTRY.TXT" in the program
// folder (missing or empty by default: every value is missing). A line reads
// HIVE\KEY\VALUE=TEXT, e.g.
// "HKEY_CURRENT_USER\Software\BLSoft\WinPC-NC\EXEPath=C:\WinPCNC\WINPCNC.EXE";
// hive, key and value names compare without regard to case. Lines end at
// CR, LF or CR LF.
#pragma once

#include <string>

namespace plat {

constexpr const char* kRegistryFileName = "REGISTRY.TXT";
constexpr const char* kCurrentUserHive = "HKEY_CURRENT_USER";

// The string value; false (text empty) when the key or the value is missing
// or cannot be read. Texts are in the DOS code page, as the file holds them.
bool ReadRegistryString(const std::string& hive, const std::string& key, const std::string& value, std::string& text);

}  // namespace plat
