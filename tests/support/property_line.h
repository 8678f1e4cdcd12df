// One operation's property line read back: object 1's line stands alone in
// the property store of the current folder, and the operation's reader
// (read(1, params)) takes it into fresh settings.
#pragma once

#include <string>

#include "model/property_store.h"
#include "platform/files.h"
#include "support/host_files.h"

namespace torvtest {

template <class TParams, class TRead>
TParams ReadObjectLine(const std::string& line, TRead read) {
  WriteHostFile(plat::HostPathOf(kPropertyStoreName), "#000001\r\n" + line + "\r\n");
  TParams params;
  read(1, params);
  return params;
}

}  // namespace torvtest
