// The real torv started in an empty program folder writes the machine
// settings defaults into block 22 of the parameter file it creates, so a
// machine run finds a usable record from the first start on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/param_file.h"
#include "machine/machine_settings.h"
#include "support/program_runner.h"

namespace machine_settings_run_test {

namespace {

using namespace torvtest;

// Waits out the start screen's pause, closes the start panel, then "Datei" >
// "Programmende" in the menu bar and "Yes".
const char* const kQuitThroughTheMenu =
    "wait 10000\nclick 4 300 right\nwait 500\n"
    "click 20 8\nwait 500\nclick 70 341\nwait 500\nkey Enter\n";

TEST(MachineSettingsRun, AFirstStartStoresTheMachineDefaults) {
  TempFolder home(TFolderStart::kEmpty);
  ASSERT_FALSE(home.Path().empty());
  TRunResult run = RunHeadless(home, kQuitThroughTheMenu);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0);
  const std::string params = ReadFile(home.Path() / "TORV.PAR");
  ASSERT_EQ(params.size(), size_t(kParamImageSize));
  TMachineRecord stored;
  std::memcpy(&stored, params.data() + GetParamBlockOffset(kMachineBlock), sizeof stored);
  TMachineRecord expected;
  SetMachineDefaults(expected);
  EXPECT_EQ(0, std::memcmp(&stored, &expected, sizeof stored));
  // A few fields by their bytes, as another program reading the file sees them.
  const char* block = params.data() + GetParamBlockOffset(kMachineBlock);
  EXPECT_EQ(block[0], 2);                                 // LANG MCG
  EXPECT_EQ(std::string(block + 11, 12), "\x0b" "AUSGABE.TXT");
  EXPECT_EQ(block[369], 1);                               // COM1
  EXPECT_EQ(block[374], 'E');
  EXPECT_EQ(block[376], 7);
}

}  // namespace

}  // namespace machine_settings_run_test
