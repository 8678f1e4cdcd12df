// TEMPORARY STAND-IN for the relief editing services, to be replaced when
// relief editing is built: the menu that saves the work frame or the limits
// as a bitmap says it is not yet available and changes nothing.
// Caller: exchange/export_helper.cpp.
#pragma once

void ShowFrameExportMenu();
