/*
 * Samples one block at the start of a file and collects the line-end characters found there as two
 * bits.
 */
#include "paths/line_ends.h"

#include "frame/checked_files.h"

int DetectLineEnds(const std::string& name) {
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, 1, 0);
  if (f.state != plat::kFileInput && f.state != plat::kFileInOut) return 0;
  uint8_t buffer[255];
  const uint16_t got = ReadBlockChecked(f, buffer, sizeof buffer);
  CloseFileChecked(f);
  int kind = 0;
  for (uint16_t i = 0; i < got; ++i) {
    // A block with both characters gives 3.
    if (buffer[i] == '\r') kind |= 1;
    if (buffer[i] == '\n') kind |= 2;
  }
  return kind;
}
