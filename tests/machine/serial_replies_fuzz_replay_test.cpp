// Replays the seeds of the serial reply target (fuzz/corpus/serial_replies),
// cut and bit-flipped, through RunSerialReplyInput: every driver that talks
// on the serial port, and the plotter port run, keeps its promises whatever
// the machine answers, and each seed ends as the line it stands for must.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fuzz/serial_reply_inputs.h"
#include "support/fuzz_replay.h"

namespace serial_replies_fuzz_replay_test {

namespace {

using SerialRepliesFuzzReplay = torvtest::TFuzzProgramReplayTest;

constexpr uint16_t Failure(int serialStatus) { return uint16_t(3 + 256 * (serialStatus & 127)); }

struct TExpected {
  uint16_t status;  // MachineStatus (the plotter: SerialStatus)
  bool whole;       // the machine received the whole job
};

TEST_F(SerialRepliesFuzzReplay, SeedsEndAsTheirLineAndKeepThePromises) {
  const std::map<std::string, TExpected> expected = {
      {"coordinate_answers.bin", {0, true}},
      {"coordinate_answer_without_end.bin", {Failure(5), false}},
      {"coordinate_silent.bin", {Failure(5), false}},
      // The line passes its queue and hangs up at 3.2 s: a driver keeps one
      // command in the line, so the hang-up finds the job going on.
      {"coordinate_queue_passes_late.bin", {Failure(8), false}},
      {"coordinate_hangs_up_before_the_answer.bin", {Failure(8), false}},
      {"cutter_cts_low_for_a_while.bin", {0, true}},
      {"cutter_dsr_never.bin", {Failure(1000), false}},
      {"gravograph_xoff_then_xon.bin", {0, true}},
      {"roland3d_xoff_held_esc.bin", {Failure(1000), false}},
      {"roland3d_xoff_held_esc_late.bin", {Failure(1000), false}},
      {"cutter_cts_held_stop_question.bin", {Failure(6), false}},
      {"roland2d_line_gone.bin", {Failure(8), false}},
      {"plotter_xoff_esc.bin", {1000, false}},
      {"plotter_line_gone.bin", {8, false}},
      {"text_controller_ready.bin", {0, true}},
      {"text_controller_not_ready_ox.bin", {0, false}},
      {"text_controller_silent.bin", {Failure(5), false}},
      {"text_controller_ox_silent.bin", {Failure(9), false}},
      {"vhf_setup_file.bin", {0, true}},
      {"vhf_line_gone.bin", {Failure(8), false}},
  };
  torvtest::ExpectTracedSeedsSound(
      "serial_replies", 14u,
      torvtest::SeedCuts({0, 3, 6, torvtest::kHalfSeed, torvtest::kAllButLast}),
      {1, 3, 0x12}, fuzzinput::RunSerialReplyInput,
      [&](const std::string& name, const std::vector<uint8_t>&, const auto& run) {
        ASSERT_FALSE(run.clean.empty()) << "the driver sends nothing on a good line";
        if (const auto it = expected.find(name); it != expected.end()) {
          EXPECT_EQ(run.status, it->second.status);
          EXPECT_EQ(run.sent == run.clean, it->second.whole) << run.sent;
        }
      });
  const auto seeds = torvtest::ReadCorpusSeeds("serial_replies");
  for (const auto& [name, want] : expected)
    EXPECT_TRUE(std::any_of(seeds.begin(), seeds.end(), [&](const auto& s) { return s.name == name; })) << name;
}

// Every driver on a line that holds XOFF for ever: the operator's Esc ends
// the run and the machine receives nothing after it.
TEST_F(SerialRepliesFuzzReplay, EveryDriverStopsOnEscUnderAHeldXoff) {
  for (uint8_t driver = 0; driver < fuzzinput::kSerialReplyDrivers; ++driver) {
    SCOPED_TRACE(int(driver));
    std::vector<uint8_t> input = {driver, 3, 16, 0, 0, 0, 0x13};
    if (driver == fuzzinput::kSerialReplyVhf) input.insert(input.begin() + 5, 0);  // an empty set-up file
    const auto run = fuzzinput::RunSerialReplyInput(input.data(), input.size());
    EXPECT_TRUE(run.sound) << run.fault;
    EXPECT_EQ(run.status, driver == fuzzinput::kSerialReplyPlotter ? 1000 : Failure(1000));
    EXPECT_TRUE(run.sent.empty()) << run.sent;
  }
}

// The text-command controller's answers decide what it sends: through "OX "
// the flags line follows, a sensor that never switches measures nothing and
// the run goes on, and the set-up file of vhf goes out without its
// comments and blanks.
TEST_F(SerialRepliesFuzzReplay, TheNewControllersSendWhatTheirAnswersAsk) {
  const auto seeds = torvtest::ReadCorpusSeeds("serial_replies");
  for (const auto& [name, seed] : seeds) {
    const auto run = fuzzinput::RunSerialReplyInput(seed.data(), seed.size());
    if (name == "text_controller_not_ready_ox.bin") {
      EXPECT_NE(run.sent.find("OX 41.00\r\n"), std::string::npos) << run.sent;
    } else if (name == "text_controller_sensor_never.bin") {
      EXPECT_NE(run.sent.find("LI 5 "), std::string::npos) << run.sent;
    } else if (name == "vhf_setup_file.bin") {
      EXPECT_EQ(run.sent.rfind("G1HX2", 0), 0u) << run.sent;
    }
  }
}

}  // namespace

}  // namespace serial_replies_fuzz_replay_test
