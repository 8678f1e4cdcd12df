// The registry values of "REGISTRY.TXT"; see registry_file.h.
#include "platform/registry_file.h"

#include <fstream>

#include "platform/files.h"

namespace plat {

bool ReadRegistryString(const std::string& hive, const std::string& key, const std::string& value, std::string& text) {
  text.clear();
  std::ifstream in(HostPathOf(ProgramFolder() + kRegistryFileName), std::ios::binary);
  if (!in) return false;
  const std::string wanted = LowerAscii(hive + "\\" + key + "\\" + value);
  // Lines end at CR, LF or CR LF, as in every text file of the program: a
  // value never carries a line end into a path.
  std::string chunk;
  while (std::getline(in, chunk)) {
    size_t start = 0;
    while (start <= chunk.size()) {
      size_t end = chunk.find('\r', start);
      if (end == std::string::npos) end = chunk.size();
      const std::string line = chunk.substr(start, end - start);
      start = end + 1;
      const size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      if (LowerAscii(line.substr(0, eq)) != wanted) continue;
      text = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

}  // namespace plat
