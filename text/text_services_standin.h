// TEMPORARY STAND-IN for the text, sign and plate services, to be replaced
// when that subsystem is built: the commands of the text subsystem and the
// dialog services it lends. Each body does nothing, or the least its callers
// need.
// Callers: app/dispatcher, app/program_start, text/text_sign_entries,
// text/text_line_input and text/text_line_operations.
#pragma once

#include <cstdint>
#include <string>

#include "frame/text_records.h"

