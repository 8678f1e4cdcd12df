// The frame file is named only when it is shown and holds a frame.
#include "view/frame_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/param_file.h"
#include "support/work_folder.h"
#include "view/view_screen.h"

namespace frame_file_test {

namespace {

// Each row of the table gets a work folder and, unless its count is -1, a frame file of that many
// records, then sets the global DisplayFlags and asks for the name. Bit 64 and at least four
// records are both needed; otherwise the name is empty.
TEST(FrameFile, NamedOnlyWhenShownAndHoldingMoreThanThreeRecords) {
  const struct {
    int records;  // -1: no file
    uint8_t flags;
    const char* name;
  } cases[] = {
      {5, 64, "RAHMEN.TMP"}, {4, 64 | 2, "RAHMEN.TMP"}, {3, 64, ""}, {0, 64, ""}, {-1, 64, ""}, {5, 0, ""}, {5, 32, ""},
  };
  const uint8_t kept = DisplayFlags;
  for (const auto& c : cases) {
    torvtest::TWorkFolder folder;
    if (c.records >= 0) {
      std::vector<TVectorRecord> frame;
      for (int i = 0; i < c.records; ++i) frame.push_back(viewtest::Rec(i == 0 ? 11 : 10, float(i), float(i * i)));
      viewtest::WriteRecordFile("RAHMEN.TMP", frame);
    }
    DisplayFlags = c.flags;
    EXPECT_EQ(GetFrameFileName(), c.name) << c.records << " records, flags " << int(c.flags);
  }
  // The flags are global, so later tests must find the value they had.
  DisplayFlags = kept;
}

}  // namespace

}  // namespace frame_file_test
