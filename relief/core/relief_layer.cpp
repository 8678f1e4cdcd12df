// The relief layer and the operation list file.
#include "relief/core/relief_layer.h"

int16_t ReliefLayer = kInitialReliefLayer;
std::string OperationListFile = kInitialOperationListFile;
