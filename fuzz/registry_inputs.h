// One input of the registry file "REGISTRY.TXT", shared by the
// libFuzzer target and the replay test: the bytes are the file of the
// program folder; the WinPC-NC install path and two other values are looked
// up. What must hold: a value found is the text after the first "=" of a
// line whose name matches (hive, key and value without regard to case),
// holds no line end, and the install path is at most 255 characters; a
// value the file does not name is not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_inputs.h"
#include "machine/nc_handover_settings.h"
#include "platform/registry_file.h"

namespace fuzzinput {

struct TRegistryRun {
  bool found = false;  // the install path came from the input
  bool sound = true;
};

inline std::string LowerRegistryText(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

inline TRegistryRun ReadRegistryInput(const uint8_t* data, size_t size) {
  TRegistryRun run;
  WriteProgramFile(plat::kRegistryFileName, data, size);
  const std::string bytes = TextOf(data, size);
  struct TLookup {
    const char* key;
    const char* value;
  } lookups[] = {{kWinPcNcRegistryKey, kWinPcNcRegistryValue}, {"Software\\TORV", "Pfad"}, {"", ""}};
  for (const TLookup& l : lookups) {
    std::string text;
    const bool found = plat::ReadRegistryString(plat::kCurrentUserHive, l.key, l.value, text);
    const std::string name = LowerRegistryText(std::string(plat::kCurrentUserHive) + "\\" + l.key + "\\" + l.value);
    if (!found) {
      if (!text.empty()) run.sound = false;
      continue;
    }
    if (text.find_first_of("\r\n") != std::string::npos) run.sound = false;
    // The line the value came from: its name, "=", the value.
    const std::string lower = LowerRegistryText(bytes);
    if (lower.find(name + "=" + LowerRegistryText(text)) == std::string::npos) run.sound = false;
  }
  const std::string path = ReadWinPcNcInstallPath();
  if (path.size() > 255) run.sound = false;
  std::string whole;
  run.found = plat::ReadRegistryString(plat::kCurrentUserHive, kWinPcNcRegistryKey, kWinPcNcRegistryValue, whole);
  if (run.found && path != whole.substr(0, 255)) run.sound = false;
  return run;
}

}  // namespace fuzzinput
