// TEMPORARY STAND-IN bodies; see the header.
#include "relief/core/relief_generator_standin.h"

bool ConvertProfileToVectorFile(const std::string&, const std::string&) { return false; }
