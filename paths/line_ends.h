// Which line ends a text file uses, judged from its start.
#pragma once

#include <string>

// Reads the first 255 bytes of the file (checked wrappers): bit 0 set when a
// CR occurs among them, bit 1 when an LF occurs; 0 when the file cannot be
// read. Readers take kind 1 as CR-only, 2 as LF-only, others as CR LF.
int DetectLineEnds(const std::string& name);
