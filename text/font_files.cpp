// The font files of the text subsystem.
#include "text/font_files.h"

#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/system_services.h"

void CheckFontFilesPresent() {
  plat::TSearchRec rec;
  int found = FindFirstEntry("*.HZE", plat::kAttrArchive, rec);
  FindCloseEntry(rec);
  // In a read-only program folder the start's one box said it already.
  if (found != 0 && !ProgramFolderReadOnly) ShowMessageNumber(289);
}
