// TEMPORARY STAND-IN for printing, to be replaced when the printer output is
// built: printing "VekAR1.TMP" with printer set-up and page query says it is
// not yet available and changes nothing. Caller: exchange/export_helper.cpp.
#pragma once

void PrintVectorDrawing();
