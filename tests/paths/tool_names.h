// The name of the tool a place of the table holds.
#pragma once

#include <cstdint>
#include <string>

#include "paths/tool_table.h"

namespace pathstest {

inline std::string ToolNameAt(int32_t place) {
  TToolRecord tool;
  ReadToolRecord(tool, place);
  return ToolNameText(tool);
}

}  // namespace pathstest
