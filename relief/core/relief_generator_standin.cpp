// TEMPORARY STAND-IN bodies; see the header.
#include "relief/core/relief_generator_standin.h"

#include "model/vector_store.h"

std::string ReliefOperationListFile() { return kScratchStoreName; }
bool ConvertProfileToVectorFile(const std::string&, const std::string&) { return false; }
