// TEMPORARY STAND-IN: see text_services_standin.h.
#include "text/text_services_standin.h"

#include "frame/not_yet_available.h"

void FreePlateAndSignBuffers() {}

void RunTextSignWindow() { ShowNotYetAvailable(); }
void RunLayoutFunctionsWindow() { ShowNotYetAvailable(); }
void RunNewSerialPlateCommand() { ShowNotYetAvailable(); }
void RunNewSignCommand(int) { ShowNotYetAvailable(); }
void RunInsertTextCommand() { ShowNotYetAvailable(); }

void RunSignWindow() { ShowNotYetAvailable(1319); }
void RunSerialPlateWindow() { ShowNotYetAvailable(1381); }
