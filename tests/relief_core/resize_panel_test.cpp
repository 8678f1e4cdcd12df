// The resize panel's mouse: its "OK" and "Abbruch" pictures end it, a click
// on a row selects that row's field; the keys still walk the fields, and F1
// confirms as in the input forms.
#include <string>

#include "relief/core/new_relief.h"
#include "tests/ui/ui_screen.h"

namespace resize_panel_test {

namespace {

// The panel spans x 0 .. 440 from y 160: "Abbruch" at x 418, "OK" at x 396,
// both from y 164; the switch on text row 12, the values X, Y, Z on rows 13 .. 15.
struct TPanelCase {
  const char* what;
  const char* script;
  bool confirmed;
  float x, y, z;
};

TEST(ResizePanel, PicturesAndRowClicksEndAndSelect) {
  const TPanelCase cases[] = {
      {"a typed X and then OK keeps it, the lock scaling Y and Z", "key Enter\ntext 200\nclick 400 168 left\n", true,
       200, 200, 200},
      {"a typed X and then Abbruch keeps nothing", "key Enter\ntext 200\nclick 422 168 left\n", false, 100, 100, 100},
      {"a click on the Z row edits Z; Enter on it ends", "click 380 244 left\ntext 50\nkey Enter\n", true, 50, 50, 50},
      {"the keys alone walk all four fields", "key Enter\nkey Enter\ntext 300\nkey Enter\nkey Enter\n", true, 300,
       300, 300},
      {"Esc cancels", "key Enter\ntext 200\nkey Esc\n", false, 100, 100, 100},
      {"F1 confirms the panel as it comes", "key F1\n", true, 100, 100, 100},
      {"a typed X and then F1 keeps it", "key Enter\ntext 250\nkey F1\n", true, 250, 250, 250},
  };
  uitest::TScreen screen;
  for (const TPanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    uitest::Script(screen, c.script);
    float values[3] = {100, 100, 100};
    EXPECT_EQ(RunResizeValuesPanel('S', values), c.confirmed);
    if (!c.confirmed) continue;  // a cancelled panel's values are not used
    EXPECT_FLOAT_EQ(values[0], c.x);
    EXPECT_FLOAT_EQ(values[1], c.y);
    EXPECT_FLOAT_EQ(values[2], c.z);
  }
}

}  // namespace

}  // namespace resize_panel_test
