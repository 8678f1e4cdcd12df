// The bytes of a ".SLD" drawing made by a test: the head, the vector records
// given, no text lines, parameter block 1 of a program folder's own
// parameter file (so that opening the drawing changes no setting) and the
// tool records given (140 bytes each, tools 0, 1, ... of the layers).
#pragma once

#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "model/drawing_file.h"
#include "support/program_runner.h"

namespace torvtest {

inline std::string DrawingFileBytes(const TempFolder& home, const std::string& vectors,
                                    const std::string& tools = std::string()) {
  const std::string par = ReadFile(home.Path() / "TORV.PAR");
  std::string block1 = par.size() > size_t(GetParamBlockOffset(1)) ? par.substr(size_t(GetParamBlockOffset(1)), 443) : "";
  block1.resize(443, '\0');
  std::string head(kTextJobHeadBytes, '\0');
  auto put = [&](int at, int32_t v) { memcpy(&head[size_t(at)], &v, 4); };
  const int32_t vectorEnd = kTextJobHeadBytes + int32_t(vectors.size());
  const int32_t toolStart = vectorEnd + 443;
  const int32_t end = toolStart + int32_t(tools.size());
  put(kHeadVectorOffset, kTextJobHeadBytes);
  put(kHeadParamOffset, vectorEnd);
  put(kHeadToolOffset, toolStart);
  put(kHeadFrameOffset, end);
  put(kHeadPropertyOffset, end);
  put(kHeadPropertyEnd, end);
  head[kHeadVersion] = char(kDrawingFormatVersion);
  return head + vectors + block1 + tools;
}

}  // namespace torvtest
