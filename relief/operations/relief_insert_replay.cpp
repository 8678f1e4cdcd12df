// The replay of a placed relief file.
#include "relief/operations/relief_insert_replay.h"

#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "model/property_store.h"
#include "relief/core/float_relief_insertion.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_insertion.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/relief_placement.h"
#include "relief/operations/texture_operation_params.h"
#include "ui/prompt_strip.h"

// Replays a stored placement by reading its parameters and handing ReplayGeneratorOperation a
// callback that does the insertion. The callback settles the file name first, asking the user when
// it cannot be resolved, and then takes one of two routes: the float relief works from the named
// file directly, the other loads an insert file and deletes it afterwards. Both build their
// outline from the file's size box just before inserting.
void ReplayReliefInsertOperation(int32_t n) {
  TReliefInsertParams p;
  ReadReliefInsertParams(n, p);
  ReplayGeneratorOperation(n, p.mode, [&] {
    // ResolveProjectReliefFile changes the name in place and may empty it, so the notice needs
    // this untouched copy.
    const std::string stored = p.fileName;
    std::string name = stored;
    ResolveProjectReliefFile(name, kPropertyLineMax);
    if (name.empty()) {
      ShowMissingReliefNotice(stored);
      AskReliefFileName(name);
      if (name.empty()) return;  // nothing inserted; the line stays, the next recompute asks again
      RewriteInsertReliefProperties(name, p.position, p.scale, p.mode, p.angle, n);
      ClearDrawingArea();
    }
    if (FloatReliefMode) {
      // A float relief takes the file's heights as they are, never rounded.
      TVectorRecord low{}, high{};
      GetReliefFileSizeBox(name, low, high);
      std::vector<TVectorRecord> outline;
      BuildInsertOutline(p.position, p.scale, low, high, p.angle, outline);
      InsertFloatReliefPlacement(p.position, p.scale, TReliefCombineMode(p.mode), outline, true, name, p.angle);
      return;
    }
    LoadReliefIntoInsertFile(name);
    TVectorRecord low{}, high{};
    GetReliefFileSizeBox(name, low, high);
    std::vector<TVectorRecord> outline;
    BuildReliefPlacementOutline(p.position, p.scale, low, high, p.angle, 0, {}, outline);
    InsertReliefIntoCurrentRelief(p.position, p.scale, p.mode, outline.data(), false, true, name, p.angle);
    DeleteFileIfExists(kInsertCopyName);
  });
}
