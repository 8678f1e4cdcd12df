// Save temporaries left behind by a run that ended mid-save: a drawing's
// "X.$SL", the settings' "TORVBak.PAR" or "X.EXT.$$$" of any other user's
// file (a relief, a tool table, a method file ...; see
// frame/whole_file_save.h). At
// start each one is offered to the user once: Yes keeps it under a free name
// that the open dialog shows, No deletes it; Esc or closing the box (Cancel)
// moves it aside to "X.$SL.$W1" (.$W1 .. .$W9), where no save writes its
// temporary, and the next start offers it again. Nothing is kept or deleted
// without a word, and each outcome goes to the journal.
#pragma once

#include <string>
#include <vector>

// The folders searched: the program folder and the folders of the drawings
// the program knows (the current drawing, parameter block 26; the recent
// drawings) and the last folders of the file dialogs (drawings, exports and
// machine files, reliefs, relief exchange, tool files) and the project
// folder, each once, DOS form with a trailing backslash; missing folders are
// left out.
std::vector<std::string> ListLeftoverSaveFolders();
// The save temporaries in those folders, full names.
std::vector<std::string> FindLeftoverSaves();
// The free name a kept temporary gets: "X.$SL" becomes "X-gerettet.SLD",
// then "X-gerettet2.SLD" ...; "TORVBak.PAR" becomes "TORV-gerettet.PAR";
// "X.HRL.$$$" becomes "X-gerettet.HRL"; a put-off "X.$SL.$W1" as "X.$SL".
// Never the name of an existing file.
std::string MakeRescuedSaveName(const std::string& leftover);
// Asks about every leftover found (a one-line call at start).
void OfferLeftoverSaves();
