// The machining property dialog: tool, layer and value fields within their
// limits, OK and Esc, the current tool that cannot be changed, and the
// screen given back.
#include "paths/property_dialog.h"

#include <cmath>
#include <memory>
#include <vector>

#include "../ui/paced_script.h"
#include "../ui/ui_screen.h"
#include "dialog_test_support.h"
#include "frame/data_slots.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/layer_files.h"
#include "paths/tool_table.h"
#include "support/transcript_checks.h"

namespace property_dialog_test {

namespace {

using uitest::NewScript;
using uitest::TScreen;

class PropertyDialogTest : public pathstest::DialogScreenTest {
 protected:
  void SetUp() override {
    pathstest::DialogScreenTest::SetUp();
    CurrentLayer = 2;
    fields_[0] = TPropertyField{"Durchmesser", 6.0f, 10.0f, 0.0f};
    fields_[1] = TPropertyField{"Steigung", 2.0f, 5.0f, 1.0f};
    fields_[2] = TPropertyField{"Nicht benutzt", 1.0f, 9.0f, 0.0f};
    // Tools that can cut: each has its change station and a plunge depth
    // (a tool without either is refused where it is chosen).
    for (int32_t place = 0; place < 10; ++place) {
      TToolRecord tool{};
      ReadToolRecord(tool, place);
      tool.changeStation = int16_t(place + 1);
      tool.plungeDepth = 2.0f;
      WriteToolRecord(tool, place);
    }
  }
  uint8_t Run(const std::string& script, int16_t& tool, int16_t& layer, uint8_t count) {
    NewScript(*screen_, script);
    uint8_t result = 0;
    RunPropertyDialog("Bohrung", "BohrungBild", 192, 63, tool, layer, fields_, count, result);
    return result;
  }
  std::string Transcript() const { return screen_->ReadFile("transcript.txt"); }
  TPropertyField fields_[kPropertyFieldsMax];
};

TEST_F(PropertyDialogTest, ToolLayerAndValuesWithinTheirLimits) {
  const auto before = TScreen::Pixels();
  int16_t tool = 5, layer = 1;
  // PgUp raises the tool by one; the layer is asked next; 12 lies above the
  // first field's limit and is asked again; the second field is typed; F1.
  const uint8_t result =
      Run("key PgUp\nkey Enter\ntext 7\nkey Enter\ntext 2\nkey Enter\ntext 12\nkey Enter\ntext 7.5\nkey Enter\n"
          "text 3\nkey Enter\nkey Enter\nkey F1\n",
          tool, layer, 2);
  EXPECT_EQ(result, kPropertyConfirmed);
  EXPECT_EQ(tool, 6);
  EXPECT_EQ(layer, 2) << "7 lies above the highest layer 3 and is asked again";
  EXPECT_FLOAT_EQ(fields_[0].value, 7.5f);
  EXPECT_FLOAT_EQ(fields_[1].value, 3.0f);
  EXPECT_FLOAT_EQ(fields_[2].value, 1.0f) << "only the first count fields are asked";
  EXPECT_EQ(TScreen::Pixels(), before);
}

TEST_F(PropertyDialogTest, EscCancelsKeepingEarlierEditsAndTheFieldsOldValue) {
  int16_t tool = 5, layer = 1;
  // PgDn lowers the tool; Up on the tool field stays there.
  const uint8_t result =
      Run("key PgDn\nkey Up\nkey Enter\nkey Enter\ntext 4\nkey Enter\ntext 20\nkey Esc\n", tool, layer, 2);
  EXPECT_EQ(result, kPropertyCancelled);
  EXPECT_EQ(tool, 4);
  EXPECT_FLOAT_EQ(fields_[0].value, 4.0f) << "a value left with Enter stays changed";
  EXPECT_FLOAT_EQ(fields_[1].value, 2.0f) << "Esc leaves the field with its old value";
}

TEST_F(PropertyDialogTest, WithoutValueFieldsOnlyToolAndLayer) {
  int16_t tool = 0, layer = 0;
  const uint8_t result = Run("key PgDn\nkey Enter\nkey PgUp\nkey Enter\nkey PgUp\nkey F1\n", tool, layer, 0);
  EXPECT_EQ(result, kPropertyConfirmed);
  EXPECT_EQ(tool, 0) << "not below 0";
  EXPECT_EQ(layer, 2) << "Enter on the layer stays there when no value field follows";
}

TEST_F(PropertyDialogTest, TheCurrentToolCannotBeChanged) {
  WriteToolRecord([] {
    TToolRecord t;
    SetToolRecordDefaults(t, 2);
    return t;
  }(), 2);
  TPropertyDialog placed;
  LayOutPropertyDialog(placed);
  const int x = placed.frame.right - 60, y = placed.frame.top + 150;
  int16_t tool = -1, layer = 1;
  // The value field is active first; a click on the tool panel opens the
  // selection, another tool is chosen there and refused with a message.
  const uint8_t result = Run("text 3\nclick " + std::to_string(x) + " " + std::to_string(y) +
                                 "\nkey PgDn\nkey F1\nkey Enter\nkey Up\nkey F1\n",
                             tool, layer, 1);
  EXPECT_EQ(result, kPropertyConfirmed);
  EXPECT_EQ(tool, 2) << "the current tool is the current layer's";
  EXPECT_EQ(layer, 1) << "no layer is asked";
  EXPECT_FLOAT_EQ(fields_[0].value, 3.0f);
  EXPECT_NE(Transcript().find(GetMessageText(3387, -39) + "!"), std::string::npos) << Transcript();
}

// A tool that cannot cut is refused at OK in one box that names it and the
// fault; the dialog stays open with the focus on the tool, so PgUp moves to
// the next tool and F1 then confirms it.
TEST_F(PropertyDialogTest, AToolThatCannotCutIsRefusedAndTheFocusStaysOnIt) {
  struct TCase {
    const char* fault;
    int16_t station;
    float depth;
    int16_t message;
  };
  const TCase cases[] = {
      {"no station", 0, 2.0f, 7651},
      {"depth 0", 3, 0.0f, 7870},
      {"depth below the least", 3, 0.0005f, 7870},
      {"depth not a number", 3, std::nanf(""), 7870},
      {"neither", 0, 0.0f, 7651},
  };
  for (const TCase& c : cases) {
    TToolRecord bad{};
    ReadToolRecord(bad, 4);
    bad.changeStation = c.station;
    bad.plungeDepth = c.depth;
    WriteToolRecord(bad, 4);
    const size_t from = Transcript().size();
    int16_t tool = 4, layer = 1;
    const uint8_t result = Run("key F1\nkey Enter\nkey PgUp\nkey F1\n", tool, layer, 1);
    EXPECT_EQ(result, kPropertyConfirmed) << c.fault;
    EXPECT_EQ(tool, 5) << c.fault << ": the refused tool kept the focus, PgUp moved on";
    const std::string transcript = Transcript().substr(from);
    const std::string box = "Werkzeug 4: " + GetMessageText(c.message, -39);
    EXPECT_NE(transcript.find(box), std::string::npos) << c.fault << "\n" << transcript;
    EXPECT_EQ(torvtest::MessageBoxCount(transcript), 1) << c.fault << "\n" << transcript;
  }
}

TEST_F(PropertyDialogTest, OkAndCancelButtonsAndTheRightButton) {
  TPropertyDialog placed;
  LayOutPropertyDialog(placed);
  const int y = placed.frame.top + 15;
  const int okX = placed.frame.right - 128 - 44 + 11, cancelX = placed.frame.right - 128 - 22 + 11;
  struct TCase {
    std::string script;
    uint8_t expected;
  };
  const std::vector<TCase> cases = {
      {"click " + std::to_string(okX) + " " + std::to_string(y) + "\n", kPropertyConfirmed},
      {"click " + std::to_string(cancelX) + " " + std::to_string(y) + "\n", kPropertyCancelled},
      {"click 100 100 right\n", kPropertyCancelled},
  };
  for (const TCase& c : cases) {
    int16_t tool = 5, layer = 1;
    EXPECT_EQ(Run(c.script, tool, layer, 1), c.expected) << c.script;
    EXPECT_EQ(tool, 5);
  }
}

}  // namespace

}  // namespace property_dialog_test
