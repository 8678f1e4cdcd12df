// The positioning dialog and the point digitising on a recording driver,
// with a played operator in place of the jog window (and once the real
// window over a script): which machine types
// may be positioned or digitise, what is sent to the machine and in which
// order, what comes back to the caller and the machine record, which
// questions are asked, and the records a digitised point leaves in its layer.
#include "machine/positioning.h"
#include "machine/serial_port.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "frame/codepage.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "machine/jog_window.h"
#include "machine/machine_driver.h"
#include "machine/tool_option_dialogs.h"
#include "model/layer_files.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "tests/ui/paced_script.h"
#include "tests/ui/ui_screen.h"
#include "ui/common_dialogs.h"

namespace positioning_test {

namespace {

// Everything the machine and the jog window saw, in order.
std::vector<std::string> Calls;

// With %g whole numbers lose their decimals, so 11.0f reads "11" and the expected strings stay
// short. A negative zero would read "-0" and fail a comparison with "0".
std::string Num(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(v));
  return text;
}
std::string Point(float x, float y, float z) { return Num(x) + "," + Num(y) + "," + Num(z); }

// Its overrides that record write to the same list as PlayedJogWindow, so a test can compare the
// order of machine commands and jog windows in one go. One object serves all machine types during
// a test.
class TRecordingDriver final : public TMachineDriver {
 public:
  // Becomes MachineStatus at the open; a value other than 0 plays a failed open.
  uint16_t statusAfterOpen = 0;
  TVectorRecord controllerPosition{10, 11.0f, 12.0f, 13.0f};
  void OpenMachine(TMachineRecord& m, TMachineJob*) override {
    // The three letters are read at the moment of the open: "Open NNN" means all three options
    // were held off by then, "Open NNJ" that only parkWhenOpening was left on.
    Calls.push_back(std::string("Open ") + m.suctionAtOpen + m.coolantAtOpen + m.parkWhenOpening);
    MachineStatus = statusAfterOpen;
  }
  void MoveTo(TMachineRecord&, bool rapid, float x, float y, float z) override {
    Calls.push_back((rapid ? "Rapid " : "Feed ") + Point(x, y, z));
  }
  void BeginToolChange(TMachineRecord&) override { Calls.push_back("BeginToolChange"); }
  void EndToolChange(TMachineRecord&) override { Calls.push_back("EndToolChange"); }
  // The sign keeps the two ways of closing apart: positioning is expected to end with "Close-",
  // FinishProbing with "Close+".
  void CloseMachine(TMachineRecord&, bool flag) override { Calls.push_back(flag ? "Close+" : "Close-"); }
  void ReadMachinePosition(TVectorRecord& position, TMachineRecord&) override {
    Calls.push_back("ReadPosition");
    position = controllerPosition;
  }
  float ProbeSurface(TMachineRecord&, float x, float y, float z) override {
    Calls.push_back("Probe " + Point(x, y, z));
    return 4.5f;
  }
};

// What the operator does in one jog window: OK with the position reached,
// cancel, or close the program.
struct TJogAnswer {
  bool ok;
  float x, y, z, a;
  bool closes = false;  // the program is closed while the window is open
};
std::deque<TJogAnswer> JogAnswers;

// Stands in for RunJogWindow. It records the start values before it changes anything, so the log
// shows what the caller handed over and the references then carry the answer back. In axisFlags X
// is 1, Y 2, Z 4 and A 8, so 3 is XY and 7 is XYZ. Note the order of the last arguments: a, z, y.
void PlayedJogWindow(const std::string& caption, const std::string& axisText, float& x, uint8_t axisFlags,
                     uint8_t mode, TMachineRecord&, float& a, float& z, float& y) {
  Calls.push_back("Jog " + caption + "|" + axisText + "|" + std::to_string(axisFlags) + "|" +
                  std::to_string(mode) + "|" + Point(x, y, z) + "," + Num(a));
  // An unplanned window fails the test but must still cancel, since the digitising opens windows
  // until one is cancelled.
  if (JogAnswers.empty()) {
    ADD_FAILURE() << "a jog window more than the test played";
    AbortFlag = 1;  // ends a digitising that would not end
    return;
  }
  // Taken as a copy, because pop_front destroys the element and a reference to it would dangle.
  const TJogAnswer answer = JogAnswers.front();
  JogAnswers.pop_front();
  if (answer.closes) CloseRequested = true;
  // Without an OK the coordinates stay as they came in. A closed program raises only
  // CloseRequested and leaves AbortFlag alone, so the caller has to look at both to end its loop.
  if (!answer.ok) {
    if (!answer.closes) AbortFlag = 1;
    return;
  }
  x = answer.x;
  y = answer.y;
  z = answer.z;
  a = answer.a;
}

// The home position 100, 200, 30 differs from the coordinates the tests jog to, so a park move can
// be told from others in the log. The three options are on, which makes it visible when an open
// holds them off.
TMachineRecord RecordOfType(uint8_t type) {
  TMachineRecord r;
  SetMachineDefaults(r);
  r.machineType = type;
  r.homeX = 100;
  r.homeY = 200;
  r.homeZ = 30;
  r.suctionAtOpen = 'J';
  r.coolantAtOpen = 'J';
  r.parkWhenOpening = 'J';
  return r;
}

class Positioning : public ::testing::Test {
 protected:
  void SetUp() override {
    // The image is replaced by a zeroed one, which is why a stored machine type of 0 later means
    // that no record was written.
    delete ParamImage;
    ParamImage = new TParameterImage{};
    Calls.clear();
    JogAnswers.clear();
    AbortFlag = 0;
    MachineStatus = 0;
    SerialStopUnsent = false;  // a serial run before may have left its stop unsent
    HighestLayer = 20;
    // The window hook and the drivers are global; both are redirected here so that no test reaches
    // a real machine or waits for an operator.
    previousJog_ = PositioningJogWindow;
    PositioningJogWindow = PlayedJogWindow;
    for (uint8_t t = 0; t < kMachineTypeCount; ++t) previousDrivers_[t] = SetMachineDriver(t, &driver_);
  }
  void TearDown() override {
    // driver_ is a member and dies with the fixture, so the global driver table must let go of it
    // first.
    for (uint8_t t = 0; t < kMachineTypeCount; ++t) SetMachineDriver(t, nullptr);
    PositioningJogWindow = previousJog_;
    delete ParamImage;
    ParamImage = nullptr;
    // Put back here too, in case a test with a limited disk ends early.
    plat::gDiskBytesLeft = -1;
    MachineStatus = 0;
    // Answers left over mean that fewer windows were opened than the test played.
    EXPECT_TRUE(JogAnswers.empty()) << "the operator had more to do";
  }
  void Script(const std::string& script) { uitest::NewScript(screen_, script); }
  // The message boxes of the transcript, one "text|answer" each.
  std::vector<std::string> Boxes() const {
    return uitest::TranscriptBoxes(screen_.ReadFile("transcript.txt"));
  }
  // Message n as the transcript shows it.
  static std::string Message(int16_t n) { return uitest::TranscriptMessage(n); }

  uitest::TScreen screen_;
  TRecordingDriver driver_;
  TJogWindowProc previousJog_ = nullptr;
  TMachineDriver* previousDrivers_[kMachineTypeCount] = {};
};

// --- RunPositioning ----------------------------------------------------------------------------

TEST_F(Positioning, MachinesThatCannotBePositionedAreToldSoAndNothingElse) {
  for (uint8_t type : {uint8_t(1), uint8_t(3), uint8_t(11), uint8_t(200)}) {
    // Neither value has 32, and 7 also lacks 16, without which positioning does nothing (see the
    // next test). The message is expected for both, so the machine type has to be checked before
    // that flag.
    for (uint8_t flags : {uint8_t(23), uint8_t(7)}) {
      SCOPED_TRACE(std::to_string(type) + " flags " + std::to_string(flags));
      Calls.clear();
      Script("key Enter\n");
      TMachineRecord m = RecordOfType(type);
      float x = 1, y = 2, z = 3, a = 4;
      RunPositioning("Cap", "", flags, true, nullptr, m, a, z, y, x, false);
      EXPECT_TRUE(Calls.empty());
      EXPECT_EQ(Point(x, y, z) + "," + Num(a), "1,2,3,4");
      ASSERT_FALSE(Boxes().empty());
      EXPECT_EQ(Boxes().back(), "Error MaschTyp!|OK");
    }
  }
  // Four types times two flag values; the transcript keeps growing across the scripts of one test.
  EXPECT_EQ(Boxes().size(), 8u);
}

// 15 | 32 names all four axes but lacks 16. The call must then return without a message and
// without opening the machine, although type 6 can be positioned.
TEST_F(Positioning, WithoutTheRequiredFlagNothingHappens) {
  TMachineRecord m = RecordOfType(6);
  float x = 1, y = 2, z = 3, a = 4;
  RunPositioning("Cap", "", 15 | 32, false, nullptr, m, a, z, y, x, false);
  EXPECT_TRUE(Calls.empty());
  EXPECT_TRUE(Boxes().empty());
}

// The axes offered are the low four flag bits, cut down to what the machine type has: type 10
// given 15 gets 3. An empty axis text is replaced by one made from the remaining axes, a given one
// is kept. The bit 32 in each case keeps the park question away.
TEST_F(Positioning, TheFlaggedAxesArePositionedAndWrittenBack) {
  struct TCase {
    uint8_t type;
    uint8_t flags;
    const char* axisText;
    const char* jog;       // what the jog window is opened with
    const char* afterwards;  // x, y, z, a at the caller
  };
  const TCase cases[] = {
      {6, 15 | 16 | 32, "", "Jog Cap|Input XYZA|15|0|1,2,3,4", "15,25,35,45"},
      // The Roland 2D has no Z and A: they are neither positioned nor written.
      {10, 15 | 16 | 32, "", "Jog Cap|Input XY|3|0|1,2,3,4", "15,25,3,4"},
      {10, 23 | 32, "Achsen", "Jog Cap|Achsen|3|0|1,2,3,4", "15,25,3,4"},
      {2, 19 | 32, "", "Jog Cap|Input XY|3|0|1,2,3,4", "15,25,3,4"},
      {0, 16 | 32 | 4, "", "Jog Cap|Input Z|4|0|1,2,3,4", "1,2,35,4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.flags));
    Calls.clear();
    // The operator answers with new values for all four axes, so an axis written back without its
    // flag would show at the caller.
    JogAnswers = {{true, 15, 25, 35, 45}};
    TMachineRecord m = RecordOfType(c.type);
    float x = 1, y = 2, z = 3, a = 4;
    // The coordinates are passed in the order a, z, y, x; a swap would still compile, as all four
    // are floats.
    RunPositioning("Cap", c.axisText, c.flags, false, nullptr, m, a, z, y, x, false);
    EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNN", c.jog, "Close-"}));
    EXPECT_EQ(Point(x, y, z) + "," + Num(a), c.afterwards);
    // The last position is where the caller's X and Y now are.
    EXPECT_EQ(m.lastPositionX, x);
    EXPECT_EQ(m.lastPositionY, y);
    // The outputs an open may switch were held off only for the open.
    EXPECT_EQ(std::string() + m.suctionAtOpen + m.coolantAtOpen + m.parkWhenOpening, "JJJ");
  }
  EXPECT_TRUE(Boxes().empty());
}

// The last argument of RunPositioning turns the mode of the window from 0 into 1; 55 is 32 + 16 +
// 7, hence the axes XYZ.
TEST_F(Positioning, ReadBackAsksTheJogWindowForIt) {
  JogAnswers = {{true, 5, 6, 7, 0}};
  TMachineRecord m = RecordOfType(2);
  float x = 0, y = 0, z = 0, a = 0;
  RunPositioning("Cap", "", 55, false, nullptr, m, a, z, y, x, true);
  ASSERT_EQ(Calls.size(), 3u);
  EXPECT_EQ(Calls[1], "Jog Cap|Input XYZ|7|1|0,0,0,0");
}

// Flag 64 asks for the comparison of spindleTool with currentTool. A mismatch, here 4 against 1,
// has to end the call before the open, with one box made of two messages.
TEST_F(Positioning, TheToolInTheSpindleMustBeTheCurrentOneWhenAsked) {
  Script("key Enter\n");
  TMachineRecord m = RecordOfType(2);
  m.spindleTool = 4;
  m.currentTool = 1;
  float x = 1, y = 2, z = 3, a = 0;
  RunPositioning("Cap", "", 55 | 64, false, nullptr, m, a, z, y, x, false);
  EXPECT_TRUE(Calls.empty()) << "the machine is not opened";
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Message(1517) + "\\n" + Message(1518) + "|OK"}));
  // Two empty texts would also compare equal above, so the message must be shown to exist.
  EXPECT_FALSE(Message(1517).empty());

  // The same tool: positioned as usual.
  m.spindleTool = 1;
  JogAnswers = {{true, 5, 6, 7, 0}};
  RunPositioning("Cap", "", 55 | 64, false, nullptr, m, a, z, y, x, false);
  EXPECT_EQ(Point(x, y, z), "5,6,7");
}

// The flags 55 and 23 differ only in 32, which suppresses the question. With 23 it is asked after
// OK and after a cancel alike, so a cancel does not skip the parking.
TEST_F(Positioning, TheParkQuestionAfterOkAndAfterCancel) {
  struct TCase {
    uint8_t flags;
    bool ok;
    const char* answer;  // script line for the park question, "" when none is asked
    std::vector<std::string> calls;
    const char* caller;  // x, y, z at the caller afterwards
    const char* last;    // LastPositionX, LastPositionY
  };
  const std::string jog = "Jog Cap|Input XYZ|7|0|1,2,3,0";
  // Parking goes to the home X and Y at Z 0 first and then to the home Z, so the tool crosses the
  // table lifted. It changes the last position to 100, 200, while the caller keeps the result of
  // the jog window, such as 5, 6, 7.
  const TCase cases[] = {
      {55, true, "", {"Open NNN", jog, "Close-"}, "5,6,7", "5,6"},
      {55, false, "", {"Open NNN", jog, "Close-"}, "1,2,3", "1,2"},
      {23, true, "key y", {"Open NNN", jog, "Rapid 100,200,0", "Rapid 100,200,30", "Close-"}, "5,6,7", "100,200"},
      {23, false, "key y", {"Open NNN", jog, "Rapid 100,200,0", "Rapid 100,200,30", "Close-"}, "1,2,3", "100,200"},
      {23, true, "key n", {"Open NNN", jog, "Close-"}, "5,6,7", "5,6"},
      {23, false, "key n", {"Open NNN", jog, "Close-"}, "1,2,3", "1,2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + (c.ok ? " ok " : " cancel ") + c.answer);
    Calls.clear();
    Script(std::string(c.answer) + "\n");
    // The transcript still holds the boxes of the earlier cases, so only the growth counts.
    const size_t boxesBefore = Boxes().size();
    JogAnswers = {{c.ok, 5, 6, 7, 0}};
    TMachineRecord m = RecordOfType(6);
    m.suctionAtOpen = m.coolantAtOpen = m.parkWhenOpening = 'N';
    AbortFlag = 1;  // a cancel of an earlier window is not taken for this one
    float x = 1, y = 2, z = 3, a = 0;
    RunPositioning("Cap", "", c.flags, false, nullptr, m, a, z, y, x, false);
    EXPECT_EQ(Calls, c.calls);
    EXPECT_EQ(Point(x, y, z), c.caller);
    EXPECT_EQ(Num(m.lastPositionX) + "," + Num(m.lastPositionY), c.last);
    // The flag was 1 before the call, so 0 after an OK proves that it was cleared, and 1 after a
    // cancel that this window set it.
    EXPECT_EQ(AbortFlag, c.ok ? 0 : 1);
    const std::vector<std::string> boxes = Boxes();
    if (*c.answer == 0) {
      EXPECT_EQ(boxes.size(), boxesBefore);
    } else {
      ASSERT_EQ(boxes.size(), boxesBefore + 1);
      EXPECT_EQ(boxes.back(), Message(1209) + (c.answer == std::string("key y") ? "|Yes" : "|No"));
    }
  }
}

// The fourth argument puts the jog window between BeginToolChange and EndToolChange. Flag 128 adds
// a move to the home X and Y at Z 0 before each of the two, without going down to the home Z.
TEST_F(Positioning, TheToolChangeBracketParksWhenAsked) {
  struct TCase {
    uint8_t flags;
    std::vector<std::string> calls;
  };
  const std::string jog = "Jog Cap|Input XY|3|0|1,2,3,0";
  const TCase cases[] = {
      {19 | 32, {"Open NNN", "BeginToolChange", jog, "EndToolChange", "Close-"}},
      {19 | 32 | 128,
       {"Open NNN", "Rapid 100,200,0", "BeginToolChange", jog, "Rapid 100,200,0", "EndToolChange", "Close-"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.flags));
    Calls.clear();
    JogAnswers = {{true, 5, 6, 7, 0}};
    TMachineRecord m = RecordOfType(7);
    float x = 1, y = 2, z = 3, a = 0;
    RunPositioning("Cap", "", c.flags, true, nullptr, m, a, z, y, x, false);
    EXPECT_EQ(Calls, c.calls);
  }
}

TEST_F(Positioning, AFailedOpenEndsAtOnceAndLeavesTheStatusToTheCaller) {
  driver_.statusAfterOpen = 3 + 256 * 8;
  TMachineRecord m = RecordOfType(6);
  // 9 differs from the caller's X of 1, so an update of the last position after the failed open
  // would be noticed.
  m.lastPositionX = 9;
  float x = 1, y = 2, z = 3, a = 0;
  RunPositioning("Cap", "", 23 | 128, true, nullptr, m, a, z, y, x, false);
  // The bracket is begun (the driver sends nothing while the status is set),
  // but no jog window, no park question, no close and no report.
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNN", "Rapid 100,200,0", "BeginToolChange"}));
  EXPECT_EQ(MachineStatus, 3 + 256 * 8);
  EXPECT_EQ(Point(x, y, z), "1,2,3");
  EXPECT_EQ(m.lastPositionX, 9);
  // Flags 23 | 128 lack 32, so the park question would be due after a normal run; here it must not
  // appear.
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Positioning, TheTextControllerOffersItsOwnPosition) {
  // Yes: the controller's position is the result; no jog window.
  Script("key y\n");
  TMachineRecord m = RecordOfType(5);
  float x = 1, y = 2, z = 3, a = 0;
  RunPositioning("Cap", "", 55, false, nullptr, m, a, z, y, x, false);
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNN", "ReadPosition", "Close-"}));
  EXPECT_EQ(Point(x, y, z), "11,12,13");
  // The transcript writes a line break as backslash and n, hence the doubled backslashes. The
  // coordinates are shown with three decimals.
  const std::string question = Message(2715) + "\\nX=     11.000\\nY=     12.000\\nZ=     13.000\\n" + Message(44);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{question + "|Yes"}));

  // No: the jog window starts at the controller's X and Y and the caller's Z.
  Calls.clear();
  Script("key n\n");
  JogAnswers = {{false, 0, 0, 0, 0}};
  x = 1, y = 2, z = 3;
  RunPositioning("Cap", "", 55, false, nullptr, m, a, z, y, x, false);
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNN", "ReadPosition", "Jog Cap|Input XYZ|7|0|11,12,3,0",
                                             "Close-"}));
  // Cancelled: the flagged axes get the jog window's start values back.
  EXPECT_EQ(Point(x, y, z), "11,12,3");
}

// The teach-in has no A to return, so the window starts with 0 there and the 8 of the answer is
// dropped. Mode 1 is the one that ReadBackAsksTheJogWindowForIt gets by its last argument.
TEST_F(Positioning, TheProbeStartTeachIn) {
  JogAnswers = {{true, 5, 6, 7, 8}};
  TMachineRecord m = RecordOfType(2);
  m.probePresent = 'J';
  float x = 1, y = 2, z = 3;
  TeachProbeStart("Start +X", m, x, y, z);
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNN", "Jog Start +X|Input XYZ|7|1|1,2,3,0", "Close-"}));
  EXPECT_EQ(Point(x, y, z), "5,6,7");
  EXPECT_TRUE(Boxes().empty()) << "no park question";
}

TEST_F(Positioning, WithTheRealJogWindow) {
  // TearDown puts the earlier hook back, so the real window serves this test alone.
  PositioningJogWindow = RunJogWindow;
  TMachineRecord m = RecordOfType(6);
  // One step right, X taken, OK; then to the park position.
  Script("key 6\nkey X\nkey E\nkey y\n");
  float x = 10, y = 20, z = 3, a = 0;
  RunPositioning("Klemmposition 1", "", kPositionClampOrPlace, false, nullptr, m, a, z, y, x, false);
  EXPECT_EQ(Point(x, y, z), "12,20,3");
  EXPECT_EQ(AbortFlag, 0);
  // The real window goes to its start at Z 0 before it lowers to Z 3, and lifts to Z 0 again when
  // it ends. Only then does the parking follow, so the log holds the moves of the window and of
  // RunPositioning in one row.
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNN", "Rapid 10,20,0", "Rapid 10,20,3", "Rapid 12,20,3",
                                             "Rapid 12,20,0", "Rapid 100,200,0", "Rapid 100,200,30", "Close-"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Message(1209) + "|Yes"}));

  // Cancelled with the right button: nothing changes and no park question.
  Calls.clear();
  Script("key 6\nclick 300 300 right\nkey y\n");
  RunPositioning("Tastpunkt", "", kPositionProbeStart, false, nullptr, m, a, z, y, x, false);
  // The step to the right moved the machine, but the cancel keeps it from the caller.
  EXPECT_EQ(Point(x, y, z), "12,20,3");
  EXPECT_EQ(AbortFlag, 1);
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls.back(), "Close-");
  // The first of the two boxes is the park question of the earlier run, so the cancelled run adds
  // just one.
  EXPECT_EQ(Boxes().size(), 2u);
}

// --- point digitising ---------------------------------------------------------------------------

class PointDigitising : public Positioning {
 protected:
  std::filesystem::path LayerPath(int layer) const {
    return screen_.Dir() / ("Layer" + std::to_string(layer) + ".TMP");
  }
  // The records of a layer file as "type:x,y,z".
  std::vector<std::string> LayerRecords(int layer) const {
    std::vector<std::string> records;
    std::ifstream in(LayerPath(layer), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // Two records make 26 bytes, so one has 13: a type byte and three floats. Any remainder would
    // be a record written only in part; the loop below leaves it out.
    EXPECT_EQ(bytes.size() % sizeof(TVectorRecord), 0u) << "a torn record";
    for (size_t at = 0; at + sizeof(TVectorRecord) <= bytes.size(); at += sizeof(TVectorRecord)) {
      TVectorRecord r;
      // Copied out of the buffer, since records at steps of 13 bytes are not aligned for floats.
      std::memcpy(&r, bytes.data() + at, sizeof r);
      records.push_back(std::to_string(r.type) + ":" + Point(r.x, r.y, r.z));
    }
    return records;
  }
  void WriteLayer(int layer, const std::vector<TVectorRecord>& records) const {
    std::ofstream out(LayerPath(layer), std::ios::binary);
    out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(TVectorRecord)));
  }
  // Reads back the record that the digitising stored in the parameter image; the caller's own m
  // would not show whether it was stored.
  static TMachineRecord Stored() {
    TMachineRecord m;
    ReadMachineRecord(m);
    return m;
  }
  std::string Jog(const char* axes, int mode, const char* start) const {
    // The window is always expected with axis flags 15, also where the text offers only X and Y.
    return "Jog " + GetMessageText(kMsgDigitiseTitle, -39) + "|" + axes + "|15|" + std::to_string(mode) + "|" + start;
  }
  // Clamping position 1 at (10, 20, 5), X reversed, starting at (15, 20).
  static TMachineRecord ClampedMachine(uint8_t type) {
    // The machine position minus the clamping position gives the point, and a lower-case axis
    // letter then turns its sign: (15, 20, 7) against (10, 20, 5) becomes -5, 0, 2.
    TMachineRecord m = RecordOfType(type);
    m.currentClampPosition = 1;
    m.clampPositions[0].x = 10;
    m.clampPositions[0].y = 20;
    m.clampPositions[0].z = 5;
    m.axisLetterX = 'x';
    m.lastPositionX = 15;
    m.lastPositionY = 20;
    return m;
  }
};

// In XYZ mode a point leaves two records, type 11 at Z 0 and type 12 at its own Z. The second
// answer repeats the first and the third differs only in A, so neither adds anything.
TEST_F(PointDigitising, APointRelativeToTheClampingPositionAndOnlyOnce) {
  // Layer 3, XYZ mode; no park.
  Script("text 3\nkey Enter\ntext j\nkey Enter\nkey n\n");
  TMachineRecord m = ClampedMachine(6);
  JogAnswers = {{true, 15, 20, 7, 0}, {true, 15, 20, 7, 0}, {true, 15, 20, 7, 30}, {false, 0, 0, 0, 0}};
  LayerRecordCounts[3] = 0;
  RunPointDigitising(m, nullptr);
  EXPECT_EQ(LayerRecords(3), (std::vector<std::string>{"11:-5,0,0", "12:-5,0,2"}));
  EXPECT_EQ(LayerRecordCounts[3], 2);
  // The jog window keeps Z and starts where the last one ended; the machine
  // is lifted at the end and stays open.
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNJ", Jog("Input XYZ", 4, "15,20,0,0"),
                                             Jog("Input XYZ", 4, "15,20,7,0"), Jog("Input XYZ", 4, "15,20,7,0"),
                                             Jog("Input XYZ", 4, "15,20,7,30"), "Rapid 15,20,0"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Message(1209) + "|No"}));
  const TMachineRecord stored = Stored();
  EXPECT_EQ(stored.machineType, 6);
  EXPECT_EQ(Num(stored.lastPositionX) + "," + Num(stored.lastPositionY), "15,20");
  EXPECT_EQ(std::string() + m.suctionAtOpen + m.coolantAtOpen, "JJ");
}

// Clamping position 2 is the entry with index 1, and Y is reversed: (4, 6) becomes 4 - 1 = 3 and
// -(6 - 2) = -4. An XY point leaves a type 11 and a type 10 record at the same place, so three
// points add six records to the two there.
TEST_F(PointDigitising, XyPointsAreAppendedAfterWhatTheLayerHolds) {
  // Layer 2, XY mode (the default); park.
  Script("text 2\nkey Enter\nkey Enter\nkey y\n");
  WriteLayer(2, {TVectorRecord{11, 1, 1, 0}, TVectorRecord{10, 2, 2, 0}});
  TMachineRecord m = RecordOfType(2);
  m.probePresent = 'J';
  m.axisLetterY = 'y';
  m.axisLetterZ = 'z';
  m.currentClampPosition = 2;
  m.clampPositions[1].x = 1;
  m.clampPositions[1].y = 2;
  m.clampPositions[1].z = 3;
  // Z alone differs in the second point: it is written again in the plane.
  JogAnswers = {{true, 4, 6, 9, 0}, {true, 4, 6, 1, 0}, {true, 0.5f, 1, 1, 0}, {false, 0, 0, 0, 0}};
  RunPointDigitising(m, nullptr);
  EXPECT_EQ(LayerRecords(2), (std::vector<std::string>{"11:1,1,0", "10:2,2,0", "11:3,-4,0", "10:3,-4,0",
                                                       "11:3,-4,0", "10:3,-4,0", "11:-0.5,1,0", "10:-0.5,1,0"}));
  EXPECT_EQ(LayerRecordCounts[2], 8);
  // This machine of type 2 with probePresent 'J' gets its windows in mode 5, the clamped machines
  // above and below in mode 4.
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNJ", Jog("Input XY", 5, "0,0,0,0"), Jog("Input XY", 5, "4,6,9,0"),
                                             Jog("Input XY", 5, "4,6,1,0"), Jog("Input XY", 5, "0.5,1,1,0"),
                                             "Rapid 0.5,1,0", "Rapid 100,200,0", "Rapid 100,200,30"}));
  // The next digitising starts where this one's last jog window was.
  EXPECT_EQ(Num(Stored().lastPositionX) + "," + Num(Stored().lastPositionY), "0.5,1");
}

// The point lies exactly on the clamping position and all three axes are reversed, so turning the
// sign of 0 would give -0. Its float has the sign bit set, a byte of 0x80, which is why the bytes
// are checked and not the values.
TEST_F(PointDigitising, NoNegativeZeroReachesTheLayer) {
  Script("text 1\nkey Enter\ntext j\nkey Enter\nkey n\n");
  TMachineRecord m = ClampedMachine(7);
  m.axisLetterY = 'y';
  m.axisLetterZ = 'z';
  JogAnswers = {{true, 10, 20, 5, 0}, {false, 0, 0, 0, 0}};
  RunPointDigitising(m, nullptr);
  std::ifstream in(LayerPath(1), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(bytes.size(), 26u);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 13 == 0) continue;  // the type byte
    EXPECT_EQ(bytes[i], 0) << "byte " << i;
  }
}

// Even without a point the machine is lifted at the place where it stood, and its record is stored
// with that position.
TEST_F(PointDigitising, CancellingTheFirstWindowWritesNothing) {
  Script("text 4\nkey Enter\nkey Enter\nkey n\n");
  WriteLayer(4, {TVectorRecord{11, 1, 1, 0}});
  TMachineRecord m = ClampedMachine(10);
  m.lastPositionX = 7;
  m.lastPositionY = 8;
  JogAnswers = {{false, 0, 0, 0, 0}};
  RunPointDigitising(m, nullptr);
  EXPECT_EQ(LayerRecords(4), (std::vector<std::string>{"11:1,1,0"}));
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNJ", Jog("Input XY", 4, "7,8,0,0"), "Rapid 7,8,0"}));
  EXPECT_EQ(Num(Stored().lastPositionX) + "," + Num(Stored().lastPositionY), "7,8");
}

TEST_F(PointDigitising, OnlyMachinesThatFollowAPositionDigitise) {
  for (uint8_t type : {uint8_t(0), uint8_t(1), uint8_t(3), uint8_t(4), uint8_t(8), uint8_t(9), uint8_t(11)}) {
    SCOPED_TRACE(int(type));
    Script("key Enter\n");
    const size_t before = Boxes().size();
    // No form is filled in here: the single Enter answers the message, so the machine type has to
    // be refused before the layer is asked for.
    TMachineRecord m = RecordOfType(type);
    RunPointDigitising(m, nullptr);
    EXPECT_TRUE(Calls.empty());
    ASSERT_EQ(Boxes().size(), before + 1);
    EXPECT_EQ(Boxes().back(), "Error MaschTyp!|OK");
  }
  // The image began zeroed, so any of the other types in the list would have left its number here.
  EXPECT_EQ(Stored().machineType, 0) << "nothing stored";
}

TEST_F(PointDigitising, EscInTheFormEndsBeforeTheMachineIsOpened) {
  Script("key Esc\n");
  TMachineRecord m = RecordOfType(6);
  RunPointDigitising(m, nullptr);
  EXPECT_TRUE(Calls.empty());
  EXPECT_EQ(Stored().machineType, 0);
}

// F1 accepts the form as it stands, so the layer is the preset one: 14, or the highest layer if
// that is lower, as 5 gives 5 and 0 gives 0.
TEST_F(PointDigitising, TheDefaultLayerIsOneThatExists) {
  struct TCase {
    uint8_t highest;
    int layer;
  };
  for (const TCase c : {TCase{20, 14}, TCase{14, 14}, TCase{5, 5}, TCase{0, 0}}) {
    SCOPED_TRACE(int(c.highest));
    Calls.clear();
    HighestLayer = c.highest;
    Script("key F1\nkey n\n");
    TMachineRecord m = RecordOfType(7);
    JogAnswers = {{true, 3, 4, 0, 0}, {false, 0, 0, 0, 0}};
    RunPointDigitising(m, nullptr);
    EXPECT_EQ(LayerRecords(c.layer), (std::vector<std::string>{"11:3,4,0", "10:3,4,0"}));
    // The first two cases both use layer 14; without the removal the second would append to the
    // points of the first.
    std::filesystem::remove(LayerPath(c.layer));
  }
}

TEST_F(PointDigitising, TheProbingDialogsPositionTabDigitises) {
  // The tab "Position eingeben" of the LANG MCG (tab 4, centre 651, 183 on
  // the 1024 x 768 screen): layer 3 in XY mode, one point, no park; Esc
  // closes the dialog.
  Script("click 651 183\ntext 3\nkey Enter\nkey Enter\nkey n\nkey Esc\n");
  TMachineRecord m = RecordOfType(2);
  TMachineJob job{};
  JogAnswers = {{true, 3, 4, 0, 0}, {false, 0, 0, 0, 0}};
  LayerRecordCounts[3] = 0;
  RunProbingSettingsDialog(m, job);
  EXPECT_EQ(LayerRecords(3), (std::vector<std::string>{"11:3,4,0", "10:3,4,0"}));
  EXPECT_EQ(LayerRecordCounts[3], 2);
  ASSERT_GE(Calls.size(), 2u);
  // Only the start of the entry is compared, up to the axis text, so the axis flags, mode and
  // start position are left open. The size check above must come first, as Calls[1] would
  // otherwise be read out of range.
  EXPECT_EQ(Calls[1].rfind("Jog " + GetMessageText(kMsgDigitiseTitle, -39) + "|Input XY|", 0), 0u) << Calls[1];
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Message(1209) + "|No"}));
}

// The layer's count is set to 0 beforehand and must be 3 afterwards, taken from the records in the
// file although no point was digitised.
TEST_F(PointDigitising, AFailedOpenSkipsTheLoopButCountsTheLayer) {
  Script("text 3\nkey Enter\nkey Enter\n");
  WriteLayer(3, {TVectorRecord{11, 1, 1, 0}, TVectorRecord{10, 2, 2, 0}, TVectorRecord{10, 3, 3, 0}});
  LayerRecordCounts[3] = 0;
  driver_.statusAfterOpen = 3 + 256 * 7;
  TMachineRecord m = RecordOfType(6);
  RunPointDigitising(m, nullptr);
  EXPECT_EQ(Calls, (std::vector<std::string>{"Open NNJ"}));
  EXPECT_EQ(MachineStatus, 3 + 256 * 7);
  EXPECT_EQ(Stored().machineType, 0) << "the machine record is not stored";
  EXPECT_EQ(LayerRecordCounts[3], 3);
  EXPECT_TRUE(Boxes().empty());
}

// The test depends on the file mode being enforced, which does not hold for a run as root. The
// failure has to come before the open, and the count is still brought to the one record in the
// file.
TEST_F(PointDigitising, ALayerThatCannotBeWrittenIsNotDigitisedInto) {
  Script("text 3\nkey Enter\nkey Enter\n");
  WriteLayer(3, {TVectorRecord{11, 1, 1, 0}});
  ASSERT_EQ(chmod(LayerPath(3).c_str(), 0444), 0);
  TMachineRecord m = RecordOfType(6);
  RunPointDigitising(m, nullptr);
  // Made writable again before the checks, so a failed one leaves no read-only file behind.
  chmod(LayerPath(3).c_str(), 0644);
  EXPECT_TRUE(Calls.empty()) << "the machine is not opened for points that cannot be kept";
  EXPECT_EQ(LayerRecords(3), (std::vector<std::string>{"11:1,1,0"}));
  EXPECT_EQ(LayerRecordCounts[3], 1);
  EXPECT_NE(ErrorCode, 0);
  // ErrorCode is global and SetUp does not clear it, so the next test would inherit the error.
  ErrorCode = 0;
}

TEST_F(PointDigitising, AMissingLayerFileIsMade) {
  Script("text 3\nkey Enter\nkey Enter\nkey n\n");
  ASSERT_FALSE(std::filesystem::exists(LayerPath(3)));
  TMachineRecord m = RecordOfType(6);
  JogAnswers = {{true, 1, 2, 0, 0}, {false, 0, 0, 0, 0}};
  RunPointDigitising(m, nullptr);
  EXPECT_EQ(LayerRecords(3), (std::vector<std::string>{"11:1,2,0", "10:1,2,0"}));
}

TEST_F(PointDigitising, ClosingTheProgramEndsTheDigitising) {
  Script("text 3\nkey Enter\nkey Enter\n");
  TMachineRecord m = RecordOfType(6);
  // The sixth value closes the program while the second window is open. The first point stays in
  // the layer, and no park question is expected, so the script has no key for it.
  JogAnswers = {{true, 1, 2, 0, 0}, {false, 0, 0, 0, 0, true}};
  RunPointDigitising(m, nullptr);
  // SetUp does not reset this flag, so it is cleared here before the checks.
  CloseRequested = false;
  EXPECT_EQ(LayerRecords(3), (std::vector<std::string>{"11:1,2,0", "10:1,2,0"}));
  EXPECT_EQ(Calls.size(), 4u) << "open, two windows, the lift";
  EXPECT_EQ(Calls.back(), "Rapid 1,2,0");
}

// The first point needs 2 * 13 = 26 bytes, and the remaining 6 hold less than half a record of the
// second. That torn rest must be cut off again, or later records would start at a wrong offset.
TEST_F(PointDigitising, APointCutShortByAFullDiskIsTakenOffAndTheDigitisingEnds) {
  Script("text 3\nkey Enter\nkey Enter\nkey n\n");
  TMachineRecord m = RecordOfType(6);
  JogAnswers = {{true, 1, 2, 0, 0}, {true, 3, 4, 0, 0}};
  plat::gDiskBytesLeft = 26 + 6;  // the first point and six bytes of the second
  RunPointDigitising(m, nullptr);
  // The limit is lifted before the checks, so that it affects only the digitising.
  plat::gDiskBytesLeft = -1;
  EXPECT_EQ(LayerRecords(3), (std::vector<std::string>{"11:1,2,0", "10:1,2,0"}));
  EXPECT_EQ(LayerRecordCounts[3], 2);
  // No further window is opened; the machine is still lifted and parked on request.
  EXPECT_EQ(Calls.back(), "Rapid 3,4,0");
  // The last position is that of the second window, although its point was not kept, because the
  // machine stands there.
  EXPECT_EQ(Num(Stored().lastPositionX), "3");
}

// --- the surface-probing routines --------------------------------------------------------------

TEST_F(Positioning, MachinePositionsMapToTheWorkpieceByTheAxisLetters) {
  // Here the clamping position is added and the length of the tool taken off Z: "xyz" turns Z 3
  // into -3 + 300 - 0.5 = 296.5. Each letter names the source axis, lower case reversed, so "ZzX"
  // gives 3, -3, 1. A letter other than X, Y or Z leaves the axis its own value, not reversed, as
  // the 'a' in "aY-" shows.
  struct TCase {
    const char* letters;  // X, Y, Z
    const char* mapped;   // before the clamping position and the tool length
  };
  const TCase cases[] = {
      {"XYZ", "1,2,3"}, {"xyz", "-1,-2,-3"}, {"YXZ", "2,1,3"}, {"ZzX", "3,-3,1"}, {"AA?", "1,2,3"}, {"aY-", "1,2,3"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.letters);
    TMachineRecord m = RecordOfType(2);
    m.axisLetterX = c.letters[0];
    m.axisLetterY = c.letters[1];
    m.axisLetterZ = c.letters[2];
    m.currentClampPosition = 3;
    m.clampPositions[2].x = 100;
    m.clampPositions[2].y = 200;
    m.clampPositions[2].z = 300;
    m.spindleTool = 5;
    m.toolPlaces[4].length = 0.5f;
    float x = 1, y = 2, z = 3;
    MapProbeToWorkpiece(m, x, y, z);
    // The clamping position and the tool length are taken out again, so the table can list the
    // bare axis mapping. Tool 5 is at index 4 and clamping position 3 at index 2.
    EXPECT_EQ(Point(x - 100, y - 200, z - 300 + 0.5f), c.mapped);
  }
}

// Clamping position 0 and tool 300 fall back to index 0, so Z is 3 + 1 - 2 = 2.
// SetLastProbePosition also adds the clamping position: X 5 becomes 15, and Y stays 6.
TEST_F(Positioning, UnusableIndexesMapWithTheFirstClampAndPlace) {
  TMachineRecord m = RecordOfType(2);
  m.currentClampPosition = 0;
  m.clampPositions[0].x = 10;
  m.clampPositions[0].z = 1;
  m.spindleTool = 300;
  m.toolPlaces[0].length = 2;
  float x = 1, y = 2, z = 3;
  MapProbeToWorkpiece(m, x, y, z);
  EXPECT_EQ(Point(x, y, z), "11,2,2");
  SetLastProbePosition(m, 5, 6);
  EXPECT_EQ(Num(m.lastPositionX) + "," + Num(m.lastPositionY), "15,6");
}

// Only type 2 counts as a probing machine, and for the others OpenMachineForProbing must send
// nothing, not even an open.
TEST_F(Positioning, TheProbingMovesAndTheirMachine) {
  for (uint8_t type = 0; type < kMachineTypeCount; ++type) {
    TMachineRecord m = RecordOfType(type);
    Calls.clear();
    OpenMachineForProbing(m, nullptr);
    EXPECT_EQ(IsProbingMachine(m), type == 2);
    EXPECT_EQ(Calls.size(), type == 2 ? 1u : 0u) << int(type);
  }
  TMachineRecord m = RecordOfType(2);
  Calls.clear();
  // LiftAndPark has to clear an earlier status before it moves. It lifts at the given X and Y and
  // then goes to the home X and Y at Z 0, without the descent to the home Z that RunPositioning
  // makes.
  MachineStatus = 3 + 256 * 5;
  LiftAndPark(m, 7, 8);
  EXPECT_EQ(MachineStatus, 0);
  MoveProbeRapid(m, 1, 2, 3);
  EXPECT_FLOAT_EQ(ProbeSurfaceAt(m, 4, 5, 6), 4.5f);
  MachineStatus = 5;  // stopped by the operator: reported without a box
  FinishProbing(m);
  EXPECT_EQ(MachineStatus, 0);
  EXPECT_EQ(Calls, (std::vector<std::string>{"Rapid 7,8,0", "Rapid 100,200,0", "Rapid 1,2,3", "Probe 4,5,6",
                                             "Close+"}));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace

}  // namespace positioning_test
