// TEMPORARY STAND-IN: see registry_standin.h.
#include "platform/registry_standin.h"

#include <fstream>

#include "platform/files.h"

namespace plat {

// Rescans the file on each call and returns at the first matching line, so later duplicates are
// ignored.
bool ReadRegistryString(const std::string& hive, const std::string& key, const std::string& value, std::string& text) {
  text.clear();
  std::ifstream in(HostPathOf(ProgramFolder() + kRegistryFileName), std::ios::binary);
  if (!in) return false;
  const std::string wanted = LowerAscii(hive + "\\" + key + "\\" + value);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR of a CR LF end, which would otherwise stay in the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splits at the first '=': "K=a=b" gives "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (LowerAscii(line.substr(0, eq)) != wanted) continue;
    text = line.substr(eq + 1);
    return true;
  }
  return false;
}

}  // namespace plat
