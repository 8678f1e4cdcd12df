// The previews below the subsystems reach the 3D views, exports and the
// engravings above them through hooks: a hook left unconnected would turn
// its command into one that silently does nothing. The start's hook set-up
// connects each to the routine of its subsystem.
#include <gtest/gtest.h>

#include "app/hook_setup.h"
#include "exchange/format_menus.h"
#include "paths/direct_milling.h"
#include "paths/tool_path_preview.h"
#include "projection/oblique_view.h"
#include "relief/editing/relief_frame_export.h"
#include "relief/machining/relief_command_loop.h"
#include "view/view_hooks.h"

namespace preview_hooks_test {

namespace {

TEST(PreviewHooks, TheStartConnectsEachToItsSubsystem) {
  InstallViewHooks();
  InstallPathHooks();
  InstallReliefHooks();
  EXPECT_EQ(ShowObliqueViewHook, &ShowProjectionView);
  EXPECT_EQ(FrameExportMenuHook, &ShowFrameExportMenu);
  EXPECT_EQ(PreviewEngravingHook, &RunPreviewEngraving);
  EXPECT_EQ(ShowExportMenuHook, &ShowExportFormatMenu);
  EXPECT_NE(DispatchExportHook, nullptr);
}

}  // namespace

}  // namespace preview_hooks_test
