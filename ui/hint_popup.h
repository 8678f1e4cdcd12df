// The hint popup of the help system: help topic n of the help text file
// (ui/help_texts) near the mouse, its title in quotes and the lines up to
// the first empty or "|" line ("&" lines left out, "!" lines red, "%" lines
// in the larger font), with the maker's picture in its corner when there is
// room and message 3111 below when the topic goes on.
#pragma once

struct TPopupFrame;
// False (nothing drawn) when the file or topic is missing or the popup would
// show no line.
bool ShowHintPopup(int n, TPopupFrame& frame);
