// Inside the file layer: the path mapping together with what it learnt of
// the entry on the way, so that opening or sizing a file needs no second
// look at a name just found.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/files.h"

namespace plat {

struct THostLook {
  bool known = false;   // the look below tells whether the entry exists
  bool exists = false;  // entry holds lstat(2) of the path (known only)
  struct stat entry{};
};
// HostPathOf; look.known when the whole path was found as spelled (entry
// filled), or its last name is missing from a folder that was read.
std::string HostPathOf(const std::string& dosPath, THostLook& look);
// The host path of a name taken as spelled in every part (no look at the
// disk); false for a path with ".." or without a name.
bool SpelledHostPathOf(const std::string& dosPath, std::string& spelled);
// A TFileStamp from stat(2) data.
void StampFromStat(const struct stat& st, TFileStamp& stamp);

}  // namespace plat
