// Free space asked by path: the file system a file goes to, whatever drive
// letter its name carries.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Free bytes of the file system that holds dosName (its folder when the
// file does not exist yet); -1 on failure.
int64_t DiskFreeBytesAt(const std::string& dosName);

}  // namespace plat
