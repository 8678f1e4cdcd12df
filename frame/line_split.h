// The lines of a text as the readers of text files take them.
#pragma once

#include <string>
#include <vector>

// Lines ending in CR LF or LF, without their ends; a last line without an
// end counts, an empty text has none.
std::vector<std::string> SplitTextLines(const std::string& text);
