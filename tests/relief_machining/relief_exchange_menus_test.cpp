// The relief exchange menus: without a relief with rows both export menus
// give message 42 and open no list; a cancelled import menu runs nothing
// and leaves the scratch relief as it was.
#include <gtest/gtest.h>

#include "relief/core/relief_files.h"
#include "relief/machining/relief_exchange_menus.h"
#include "tests/relief_machining/relief_machining_support.h"

namespace relief_exchange_menus_test {

using reliefmachiningtest::ReliefScreenTest;

TEST_F(ReliefScreenTest, ExportMenusWithoutRowsGiveMessage42) {
  ShowReliefExportMenu(true);
  Put(CurrentReliefName, ReliefBytes(0).substr(0, 128));  // a header without rows
  ShowReliefExportMenu(false);
  EXPECT_EQ(Boxes(GetMessageLine(kMsgNoData)), 2u) << Transcript();
}

TEST_F(ReliefScreenTest, CancelledImportMenuLeavesTheScratchRelief) {
  Put(kMillingReliefName, ReliefBytes(3));
  for (bool full : {true, false}) {
    Answer("key Esc\n");
    ShowReliefImportMenu(full);
    EXPECT_EQ(screen_->ReadFile(kMillingReliefName), ReliefBytes(3)) << full;
  }
  EXPECT_EQ(Transcript().find("noch nicht"), std::string::npos) << Transcript();
}

}  // namespace relief_exchange_menus_test
