// Machine type 2: the LANG MCG controller.
//
// Sections: wire (commands, replies, waits), status panel, open and close,
// moves, feeds, spindle, clamp and outputs, tool change, measuring runs,
// manual mode, input test, the driver object.
#include "machine/mcg_driver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "machine/machine_numbers.h"
#include "machine/serial_driver.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"

// Turns the calls of a machine job, such as opening, moves, feeds and tool changes, into byte
// commands for the controller on the serial line. This one state, made at first use by State(),
// mirrors the controller's place, channel, speed byte and outputs; feed moves are differences from
// the mirrored place, so a wrong place there shifts the moves after it. MachineStatus runs through
// everything: once it is not 0, SendMcg sends nothing until McgOpenMachine clears it.
// McgOpenMachine comes before the other commands and McgCloseMachine ends the run, while the state
// itself lives on until McgFreeDriverState.
TMcgDriverState* McgState = nullptr;
// Why the last McgMeasuringMove found no contact. It is empty after a contact, and also when the
// machine could not be opened or did not become ready.
std::string McgMeasuringMoveNote;

namespace {

constexpr double kMcgFullSpeedStepsPerSecond = 28000.0;  // speed byte 127
constexpr uint8_t kMcgFullSpeedByte = 127;
constexpr int32_t kMcgLongPacketMax = 65535;
constexpr int32_t kMcgShortPacketMax = 255;
constexpr int32_t kMcgSpindleSpeedMax = 50000;
constexpr int32_t kMcgLongestWait = 1000000;  // units; a damaged delay waits no longer
constexpr uint8_t kMcgOutputSpray = 0, kMcgOutputClamp = 1, kMcgOutputFlapA = 2, kMcgOutputFlapB = 7;
constexpr uint8_t kMcgOutputSuction = 8, kMcgOutputSpindleA = 12, kMcgOutputSpindleB = 13;
constexpr uint8_t kMcgLargestPulsedOutput = 7;
constexpr uint8_t kMcgChannelZFeed = 0, kMcgChannelRapid = 1, kMcgChannelXYFeed = 2, kMcgChannelMeasuring = 3;
constexpr uint16_t kMcgStoppedByOperator = 5;
constexpr double kMcgSearchSteps[] = {1.0, 0.2, 0.04, 0.008, 0.001};
constexpr int kMcgSearchLevels = int(sizeof kMcgSearchSteps / sizeof kMcgSearchSteps[0]);

const char* const kMcgPanelCaption = "MCG-\x9a" "bertragung";
const char* const kMcgInputTestLine = "Teste MCG-Schalteing\x84nge E7..E0 - Abbrechen mit <Esc>";
const char* const kMcgTravelExceeded = "Me\xe1weg wurde \x81" "berschritten!";
const char* const kMcgLineFailure = "Schnittstellenfehler!";
const char* const kMcgEscaped = "Abbruch mit <Es>!";

// Panel rows 0..8: the flag of bits 2..10, its texts when set and clear.
struct TMcgPanelRow {
  uint16_t bit;
  const char* on;
  const char* off;
};
constexpr TMcgPanelRow kMcgPanelRows[] = {
    {kMcgConnected, "\x9a" "bertrag. ein", "\x9a" "bertrag. aus"},
    {kMcgSpindleOn, "Spindel ein", "Spindel aus"},
    {kMcgClampReleased, "Entspann. ein", "Entspann. aus"},
    {kMcgFlapOpen, "WW-Klappe auf", "WW-Klappe zu "},
    {kMcgJoystick, "Joy-Stick ein", "Joy-Stick aus"},
    {kMcgSprayOn, "Spr\x81hen ein", "Spr\x81hen aus"},
    {kMcgSuctionOn, "Absaugung ein", "Absaugung aus"},
    {kMcgMeasuring, "Messfahrt akt", "Messfahrt aus"},
    {kMcgWaiting, "Warte auf MCG", "MCG bereit   "},
};
constexpr int kMcgFlagRows = int(sizeof kMcgPanelRows / sizeof kMcgPanelRows[0]);
const char* const kMcgChannelTexts[4] = {"Poti Z ", "Poti A ", "Poti E1", "Poti E2"};

// Makes the state when there is none, so callers need no null test. RedrawMcgPanel, CloseMcgPanel
// and CloseMcgPort look at McgState directly, since without a state they have nothing to do.
TMcgDriverState& State() {
  if (McgState == nullptr) McgState = new TMcgDriverState;
  return *McgState;
}

// --- wire ----------------------------------------------------------------------------------------

// Binary packets, sent whole; the first failure stays the run's.
constexpr TSerialLineRules kMcgLineRules = {TSerialByteWait::kQuiet, 0, 0, true, false, false, true, true};
const TSerialDriverLine kMcgLine = {&kMcgLineRules, std::string()};

void TakeMcgSerialFailure() { TakeDriverSerialFailure(kMcgLineRules); }

// A place of the controller in steps.
struct TMcgPlace {
  int32_t x = 0, y = 0, z = 0;
};

// Writes a 24-bit two's complement count, high byte first: 300 becomes 00 01 2C and -2 becomes FF
// FF FE. The clamp comes before the mask, as a count too large for 24 bits would otherwise lose
// its upper bits and point to another place.
void PutCount24(uint8_t* out, int32_t count) {
  const int32_t c = std::clamp(count, -kMcgLargestCount, kMcgLargestCount);
  const uint32_t v = uint32_t(c) & 0xFFFFFFu;
  out[0] = uint8_t(v >> 16);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v);
}

// What goes out after an operator stop, once the command in hand is whole
// (a command byte without its parameters would take the next bytes as
// them): a rapid to Z 0 at the place, then the spindle outputs off.
std::string McgStopBytes(const TMcgPlace& at) {
  uint8_t lift[9];
  PutCount24(lift, at.x);
  PutCount24(lift + 3, at.y);
  PutCount24(lift + 6, 0);
  // The same commands that SelectMcgChannel, SelectMcgSpeedByte and a rapid McgMoveTo send, put
  // together by hand because these bytes go out from within the serial layer and not through
  // SendMcg. X and Y stay, so the tool rises straight up. Channel 1 goes out as 49, and outputs 12
  // and 13 below as 60 and 61.
  std::string bytes = {char(102), char(48 + kMcgChannelRapid), char(96), char(kMcgFullSpeedByte), char(48)};
  bytes.append(reinterpret_cast<const char*>(lift), sizeof lift);
  for (const uint8_t output : {kMcgOutputSpindleA, kMcgOutputSpindleB}) {
    bytes += char(103);
    bytes += char(48 + output);
  }
  return bytes;
}

// The state after the stop bytes: the controller at `at`, Z 0, on the rapid
// channel at full speed, the spindle off.
void NoteMcgLifted(const TMcgPlace& at) {
  TMcgDriverState& s = State();
  s.positionX = at.x;
  s.positionY = at.y;
  s.positionZ = 0;
  s.lastChannel = kMcgChannelRapid;
  s.lastSpeedByte = kMcgFullSpeedByte;
  // The old channel is cleared before the new one is put in: 1 set on top of channel 2 would read
  // as channel 3.
  s.stateBits = uint16_t((s.stateBits & ~(kMcgChannelMask | kMcgSpindleOn)) | kMcgChannelRapid);
}

// One command: its byte and its parameters, nothing while a failure is
// pending; the one-byte commands with waiting go under the busy wait of
// the port. leadsTo: where a move packet takes the controller. True when
// an operator stop sent the lift and the spindle stop after it: the state
// then holds where that left the controller.
bool SendMcg(std::initializer_list<uint8_t> bytes, bool waiting = false, const TMcgPlace* leadsTo = nullptr) {
  // This refusal lets callers send several commands in a row without testing after each one: after
  // a failure the rest simply do not go out.
  if (MachineStatus != 0) return false;
  assert(!waiting || bytes.size() == 1);
  TMcgDriverState& s = State();
  // Taken before sending; the moves write their target into the state only after this function has
  // returned.
  const TMcgPlace before{s.positionX, s.positionY, s.positionZ};
  bool lifted = false;
  TMcgPlace liftedAt;
  const std::string packet(bytes.begin(), bytes.end());
  SendDriverCommand(kMcgLine, packet, waiting ? TSerialByteWait::kAsked : TSerialByteWait::kQuiet, [&](bool begun) {
    // A move packet that has begun is completed before the lift, so the lift rises above its
    // target. Otherwise the controller still stands where it was, and the lift rises there.
    liftedAt = begun && leadsTo != nullptr ? *leadsTo : before;
    liftedAt.z = 0;
    lifted = true;
    return McgStopBytes(liftedAt);
  });
  if (lifted) NoteMcgLifted(liftedAt);
  return lifted;
}

// The run stopped between two packets: the packet in hand goes out whole,
// then the lift where the controller stands and the spindle off.
bool McgStopAtOperator() {
  if (!DriverLineLive(kMcgLine)) return false;
  TMcgDriverState& s = State();
  // Z is given as 0 only to fill the place: McgStopBytes and NoteMcgLifted both set Z 0
  // themselves.
  const TMcgPlace at{s.positionX, s.positionY, 0};
  BeginSerialPacket();
  StopSerialBetweenCommands(McgStopBytes(at));
  NoteMcgLifted(at);
  return true;
}

// Drops what came from the controller; what was written stays on its way.
void PurgeMcgInput() { ClearSerialInput(); }

// One reply byte; false on a failure. The controller answers a query at
// once: a silent one is "keine Antwort" after the receive's 30 s. Only a
// measuring run's answer waits for the probe, without a time limit but
// with the waiting message, until Esc.
bool ReceiveMcgByte(uint8_t& b, bool measuring = false) {
  if (MachineStatus != 0) return false;
  b = uint8_t(measuring ? ReceiveSerialByteUntilEsc() : ReceiveSerialReplyByte());
  TakeMcgSerialFailure();
  return MachineStatus == 0;
}

// The 16-bit count that ends a measuring run (55).
bool ReceiveMcgMeasuredCount(int32_t& count) {
  uint8_t hi = 0, lo = 0;
  if (!ReceiveMcgByte(hi, true) || !ReceiveMcgByte(lo, true)) return false;
  // High byte first and without a sign: 1 and 44 give 300, and the largest count is 65535.
  count = int32_t(hi) * 256 + lo;
  return true;
}

// A 24-bit two's complement count, each byte within 500 ms.
bool ReceiveMcgCount24(int32_t& count) {
  uint32_t v = 0;
  for (int i = 0; i < 3; ++i) {
    if (MachineStatus != 0) return false;
    const uint8_t b = ReceiveSerialByteShortWait();
    TakeMcgSerialFailure();
    if (MachineStatus != 0) return false;
    v = (v << 8) | b;
  }
  // Bit 23 is the sign. FF FF FE is read as 16777214, and taking away 16777216 leaves -2.
  count = (v & 0x800000u) != 0 ? int32_t(v) - 0x1000000 : int32_t(v);
  return true;
}

int32_t WaitUnits(float value) {
  // Written as a negated test so that NaN gives 0 as well. The limit below is applied before the
  // conversion, since an infinite delay does not fit an integer.
  if (!(value > 0.0f)) return 0;
  return int32_t(std::min(RoundToEven(double(value)), double(kMcgLongestWait)));
}

// Waits of more than 255 units go out as several.
void SendMcgWait(int32_t units) {
  // The count of the wait command is one byte: 600 units go out as 255, 255 and 90. A failure ends
  // the loop early.
  while (units > 0 && MachineStatus == 0) {
    const int32_t n = std::min(units, int32_t(255));
    SendMcg({116, uint8_t(n)});
    units -= n;
  }
}

// 104 switches on and 103 switches off; the output number is sent with 48 added, so output 8 goes
// out as 56.
void SetMcgOutput(uint8_t n, bool on) { SendMcg({uint8_t(on ? 104 : 103), uint8_t(48 + n)}); }

void SendMcgSpindleSpeed(double rpm) {
  // The speed goes out in hundreds, with the rest cut off: 12345 becomes 123, sent as 0 and 123,
  // and the limit of 50000 becomes 500, sent as 1 and 244. A speed that is not finite is sent as
  // 0.
  const int32_t v = int32_t(std::clamp(std::isfinite(rpm) ? rpm : 0.0, 0.0, double(kMcgSpindleSpeedMax))) / 100;
  SendMcg({128, uint8_t(v >> 8), uint8_t(v)});
}

void SelectMcgSpeedByte(uint8_t v) {
  TMcgDriverState& s = State();
  // A byte equal to the last one is not sent again. With a failure pending the state must not
  // change either, as the command would not go out.
  if (v == s.lastSpeedByte || MachineStatus != 0) return;
  SendMcg({96, v});
  s.lastSpeedByte = v;
}

// --- status panel --------------------------------------------------------------------------------

int McgPanelRowY(const TMcgDriverState& s, int row) { return (s.panel.top / 16 + 2) * 16 + 16 * row; }

void DrawMcgPanelRow(const TMcgDriverState& s, int row) {
  const int x1 = s.panel.left;
  const int y = McgPanelRowY(s, row);
  const int column = x1 / 8 + 4, cellRow = s.panel.top / 16 + 2 + row;
  if (row < kMcgFlagRows) {
    const TMcgPanelRow& r = kMcgPanelRows[row];
    const bool set = (s.stateBits & r.bit) != 0;
    DrawResourceBitmap(x1 + 5, y + 2, 25, 25, kRopSrcCopy, set ? "AktionEin" : "AktionAus");
    DrawPlainCellButton(column, cellRow, set ? r.on : r.off, 274, 260);
    return;
  }
  // The row after the flags shows the channel as four small squares, two by two: channel 0 at the
  // upper left, channel 2 below it. The chosen one is filled with another colour.
  const int channel = s.stateBits & kMcgChannelMask;
  for (int c = 0; c < 4; ++c) {
    const int sx = x1 + 8 + 8 * (c % 2), sy = y + 3 + 8 * (c / 2);
    SetFillBrush(1, c == channel ? 12 : 10);
    FillScreenRect(sx, sy, sx + 5, sy + 5);
  }
  SetRopCopy();
  DrawPlainCellButton(column, cellRow, kMcgChannelTexts[channel], 274, 260);
}

void RedrawMcgPanel() {
  if (McgState == nullptr) return;
  TMcgDriverState& s = *McgState;
  // Without an open panel or a changed bit nothing is drawn, so callers may call this after any
  // change of the bits.
  if (s.panel.saved == 0 || s.shownBits == int32_t(s.stateBits)) return;
  // An indicator (25 pixels in 16-pixel rows) reaches into the row below:
  // from the first changed row on every row is drawn again, so that each
  // shows as after a whole redraw.
  bool changed = false;
  for (int row = 0; row <= kMcgFlagRows; ++row) {
    const uint16_t mask = row < kMcgFlagRows ? kMcgPanelRows[row].bit : kMcgChannelMask;
    // A negative shownBits means that nothing has been drawn yet and makes every row count as
    // changed.
    changed = changed || s.shownBits < 0 || ((uint32_t(s.shownBits) ^ s.stateBits) & mask) != 0;
    if (changed) DrawMcgPanelRow(s, row);
  }
  s.shownBits = s.stateBits;
}

void OpenMcgPanel() {
  TMcgDriverState& s = State();
  if (s.panel.saved != 0) return;
  const int width = MaxX + 1, height = MaxY + 1;
  s.panel = TPopupFrame{};
  s.panel.left = int16_t(width - 168);
  s.panel.right = int16_t(width);
  // On a screen 768 pixels high the top is (48 - 12) * 16 - 8 = 568 and the bottom 762.
  // McgPanelRowY then puts row 0 at (35 + 2) * 16 = 592 and the channel row at 736.
  s.panel.top = int16_t((height / 16 - 12) * 16 - 8);
  s.panel.bottom = int16_t(s.panel.top + 194);
  s.panel.lines = int16_t(LinesForHeight(195));
  OpenPopupFrame(s.panel);
  DrawGreyDialogPanel(s.panel.left, s.panel.top, s.panel.right - 1, kMcgPanelCaption, s.panel.bottom);
  // Opening the panel clears the mirrored bits, so it has to happen before McgOpenMachine marks
  // the connection and the outputs.
  s.stateBits = 0;
  s.shownBits = -1;
  RedrawMcgPanel();
}

void CloseMcgPanel() {
  if (McgState == nullptr) return;
  ClosePopupFrame(McgState->panel);
}

// Changes the mirrored bits only: the command goes out separately, and the panel shows the change
// at the next RedrawMcgPanel.
void SetMcgBits(uint16_t bits, bool on) {
  TMcgDriverState& s = State();
  s.stateBits = on ? uint16_t(s.stateBits | bits) : uint16_t(s.stateBits & ~bits);
}

// Sends only a change of channel, and keeps lastChannel and the channel bits of the panel in step.
// Channel 3 goes out as 102 and 51.
void SelectMcgChannel(uint8_t c) {
  assert(c <= kMcgChannelMeasuring);
  TMcgDriverState& s = State();
  if (c == s.lastChannel || MachineStatus != 0) return;
  SendMcg({102, uint8_t(48 + c)});
  s.lastChannel = c;
  s.stateBits = uint16_t((s.stateBits & ~kMcgChannelMask) | c);
  RedrawMcgPanel();
}

void CloseMcgPort() {
  CloseSerialPort();
  // This also drops the connected flag, so the next McgOpenMachine opens the port again. The place
  // and notYetZeroed are kept, which lets that opening go on without zeroing.
  if (McgState != nullptr) McgState->stateBits = 0;
}

bool UsableStep(float step) { return std::isfinite(step) && step != 0.0f; }

}  // namespace

// --- numbers -------------------------------------------------------------------------------------

int32_t McgStepCount(float mm, float step) {
  // 100 mm with a step of 0.0125 mm are 8000 steps.
  const double count = RoundToEven(double(mm) / double(step));
  // Only NaN differs from itself, as from 0 mm divided by a step of 0. An infinite count passes
  // this line and is cut by the clamp.
  if (!(count == count)) return 0;
  return int32_t(std::clamp(count, double(-kMcgLargestCount), double(kMcgLargestCount)));
}

uint8_t McgSpeedByte(float feed, float step) {
  // The share of full speed. With a step of 0.0125 mm, full speed is 350 mm per second; a feed of
  // 35 is a tenth of that, and 127 * 0.1 = 12.7 gives the byte 13.
  const double ratio = double(feed) / (double(step) * kMcgFullSpeedStepsPerSecond);
  // A zero or negative feed and NaN get the slowest byte. The result stays within 1 to 127, so a
  // very small feed does not become 0.
  if (!(ratio > 0.0)) return 1;
  const double v = RoundToEven(kMcgFullSpeedByte * std::min(1.0, ratio));
  return uint8_t(std::max(1.0, v));
}

// --- open and close ------------------------------------------------------------------------------

void McgOpenMachine(TMachineRecord& r, bool suction, bool spray) {
  // A failure left from an earlier run would make SendMcg refuse every command below.
  SerialStatus = 0;
  MachineStatus = 0;
  TMcgDriverState& s = State();
  // A damaged ".PAM" with a step of 0 would send the axis to its end of
  // travel: nothing is opened.
  if (!UsableStep(r.stepX) || !UsableStep(r.stepY) || !UsableStep(r.stepZ)) {
    ShowMessageNumber(kMsgMcgBadSteps);
    MachineStatus = kMachineStatusNotAvailable;
    return;
  }
  // A port that is still connected is used again, but the start commands below go out at every
  // opening.
  if ((s.stateBits & kMcgConnected) == 0) {
    OpenDriverPort(r);
    TakeMcgSerialFailure();
  }
  SerialSendsPackets = true;
  if (s.panel.saved == 0) OpenMcgPanel();
  RedrawMcgPanel();
  if (MachineStatus == 0) SendMcg({85}, true);
  // Covers both a port that did not open and a failed first command: port and panel are closed
  // again, and MachineStatus tells the caller.
  if (MachineStatus != 0) {
    CloseMcgPort();
    CloseMcgPanel();
    return;
  }
  SetMcgBits(kMcgConnected, true);
  SendMcg({97, 1});
  SendMcg({98, uint8_t(r.mcgParameterB & 0xFF)});
  // 255 is neither a speed byte that McgSpeedByte can give nor a channel. Setting both last values
  // to it forces the first speed and channel to be sent, whatever an earlier run left in the
  // state.
  s.lastSpeedByte = 255;
  SelectMcgSpeedByte(kMcgFullSpeedByte);
  s.lastChannel = 255;
  SelectMcgChannel(kMcgChannelRapid);
  // Without the 'J' the controller is zeroed only while notYetZeroed is set. The mirrored place
  // goes to 0 together with the command, because feed moves are worked out from it.
  if (r.reinitAtEveryOpen == 'J' || s.notYetZeroed != 0) {
    SendMcg({65, 48});
    s.positionX = s.positionY = s.positionZ = 0;
    s.notYetZeroed = 0;
    DelayMs(500);
  }
  SendMcg({116, 100});
  if (spray) {
    SetMcgOutput(kMcgOutputSpray, true);
    SetMcgBits(kMcgSprayOn, true);
  }
  if (suction) {
    SetMcgOutput(kMcgOutputSuction, true);
    SetMcgBits(kMcgSuctionOn, true);
  }
  if (r.spindleSpeedOutput > 0 && r.sendSpindleSpeed == 'J') SendMcgSpindleSpeed(0.0);
  SendMcg({116, 255});
  RedrawMcgPanel();
}

void McgCloseMachine(TMachineRecord& r) {
  // After a failure the switch-off commands could not go out, so they are skipped; the port and
  // the panel are closed in either case.
  if (MachineStatus == 0) {
    SetMcgOutput(kMcgOutputSpray, false);
    SetMcgBits(kMcgSprayOn, false);
    SetMcgOutput(kMcgOutputClamp, false);
    SetMcgBits(kMcgClampReleased, false);
    SetMcgOutput(kMcgOutputSuction, false);
    SetMcgBits(kMcgSuctionOn, false);
    SetMcgOutput(kMcgOutputSpindleA, false);
    SetMcgOutput(kMcgOutputSpindleB, false);
    SetMcgBits(kMcgSpindleOn, false);
    if (r.spindleSpeedOutput > 0 && r.sendSpindleSpeed == 'J') SendMcgSpindleSpeed(0.0);
    SendMcg({84}, true);
    SetMcgBits(kMcgConnected, false);
    RedrawMcgPanel();
    TakeMcgSerialFailure();
  }
  CloseMcgPort();
  CloseMcgPanel();
}

// --- moves and feeds -----------------------------------------------------------------------------

void McgMoveTo(TMachineRecord& r, bool rapid, float x, float y, float z) {
  // A rapid sends the target itself as absolute counts and selects its own channel and speed. A
  // feed move sends differences from the mirrored place and selects neither: it runs on what was
  // selected last. After a rapid, McgSetFeedXY or McgSetFeedZ is therefore needed again before a
  // move at feed.
  TMcgDriverState& s = State();
  const int32_t tx = McgStepCount(x, r.stepX), ty = McgStepCount(y, r.stepY), tz = McgStepCount(z, r.stepZ);
  if (rapid) {
    SelectMcgChannel(kMcgChannelRapid);
    SelectMcgSpeedByte(kMcgFullSpeedByte);
    uint8_t b[9];
    PutCount24(b, tx);
    PutCount24(b + 3, ty);
    PutCount24(b + 6, tz);
    const TMcgPlace target{tx, ty, tz};
    // On true the state already holds the lifted place with Z 0. Writing the target over it would
    // make the next feed move start from a place where the controller is not.
    if (SendMcg({48, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]}, false, &target)) return;
    s.positionX = tx;
    s.positionY = ty;
    s.positionZ = tz;
    return;
  }
  if (MachineStatus != 0) return;
  int32_t mx = std::abs(tx - s.positionX), my = std::abs(ty - s.positionY), mz = std::abs(tz - s.positionZ);
  const int32_t sx = tx < s.positionX ? -1 : 1, sy = ty < s.positionY ? -1 : 1, sz = tz < s.positionZ ? -1 : 1;
  // The direction is part of the command byte: 8 is always set, 4 means X backwards, 2 Y and 1 Z.
  // With X and Z backwards this gives 13, so the command is 29 in the short form and 45 in the
  // long one.
  const uint8_t d = uint8_t(8 | (sx < 0 ? 4 : 0) | (sy < 0 ? 2 : 0) | (sz < 0 ? 1 : 0));
  while ((mx > 0 || my > 0 || mz > 0) && MachineStatus == 0) {
    const int32_t u = (std::max({mx, my, mz}) + kMcgLongPacketMax) / (kMcgLongPacketMax + 1);
    const int32_t px = mx / u, py = my / u, pz = mz / u;
    assert(px <= kMcgLongPacketMax && py <= kMcgLongPacketMax && pz <= kMcgLongPacketMax);
    // Each packet is noted as it goes: a stop lifts where the last one ended.
    const TMcgPlace next{s.positionX + sx * px, s.positionY + sy * py, s.positionZ + sz * pz};
    bool lifted;
    // When each count fits one byte, the packet has 4 bytes instead of 7: 200 steps in X and 10 in
    // Z, all forwards, go out as 24, 200, 0, 10.
    if (px <= kMcgShortPacketMax && py <= kMcgShortPacketMax && pz <= kMcgShortPacketMax) {
      lifted = SendMcg({uint8_t(16 + d), uint8_t(px), uint8_t(py), uint8_t(pz)}, false, &next);
    } else {
      lifted = SendMcg({uint8_t(32 + d), uint8_t(px >> 8), uint8_t(px), uint8_t(py >> 8), uint8_t(py),
                        uint8_t(pz >> 8), uint8_t(pz)},
                       false, &next);
    }
    if (lifted) return;
    if (MachineStatus == 0) {
      s.positionX = next.x;
      s.positionY = next.y;
      s.positionZ = next.z;
    }
    mx -= px;
    my -= py;
    mz -= pz;
  }
  s.positionX = tx;
  s.positionY = ty;
  s.positionZ = tz;
}

void McgSetFeedXY(TMachineRecord& r, float feed) {
  // The speed command carries no channel number, so the channel is selected before the speed is
  // sent.
  SelectMcgChannel(kMcgChannelXYFeed);
  SelectMcgSpeedByte(McgSpeedByte(feed, r.stepX));
}

void McgSetFeedZ(TMachineRecord& r, float feed) {
  SelectMcgChannel(kMcgChannelZFeed);
  SelectMcgSpeedByte(McgSpeedByte(feed, r.stepZ));
}

// --- spindle, clamp and outputs ------------------------------------------------------------------

void McgSetSpindleSpeed(TMachineRecord& r, float rpm) {
  // With limits of 5000 and 24000, 30000 becomes 24000 and 1000 becomes 5000. The lower limit is
  // applied last, so it wins if the two are crossed.
  double speed = std::min(double(rpm), double(r.spindleSpeedMax));
  speed = std::max(speed, double(r.spindleSpeedMin));
  // Without the 'J' in sendSpindleSpeed a speed of 0 goes out instead of the wanted one; with
  // spindleSpeedOutput at 0 or below nothing is sent.
  if (r.spindleSpeedOutput > 0) SendMcgSpindleSpeed(r.sendSpindleSpeed == 'J' ? RoundToEven(speed) : 0.0);
  // The delay is multiplied by 1000 to get wait units: 2.5 gives 2500, sent as nine waits of 255
  // and one of 205.
  SendMcgWait(WaitUnits(r.spindleDelay * 1000.0f));
}

void McgStartSpindle(TMachineRecord&) {
  // A released clamp holds no tool: the spindle stays off, and the run
  // stops instead of going on to cut with it standing still.
  if ((State().stateBits & kMcgClampReleased) != 0) {
    ShowMessageNumber(kMsgMcgSpindleClampReleased);
    MachineStatus = kMachineStatusNotAvailable;
    return;
  }
  // The spindle hangs on two outputs that are switched together. McgStopSpindle and McgStopBytes
  // switch the same pair off.
  SetMcgOutput(kMcgOutputSpindleA, true);
  SetMcgOutput(kMcgOutputSpindleB, true);
  SetMcgBits(kMcgSpindleOn, true);
  RedrawMcgPanel();
}

void McgStopSpindle(TMachineRecord& r) {
  SetMcgOutput(kMcgOutputSpindleA, false);
  SetMcgOutput(kMcgOutputSpindleB, false);
  // The wait follows the switch-off, so the commands after it, such as releasing the clamp, come
  // only after the spindle's time to run down.
  SendMcgWait(WaitUnits(r.spindleDelay * 1000.0f));
  SetMcgBits(kMcgSpindleOn, false);
  RedrawMcgPanel();
}

void McgOpenToolClamp(TMachineRecord& r) {
  // The clamp must not be released on a turning spindle, so the spindle is stopped first,
  // including its delay.
  if ((State().stateBits & kMcgSpindleOn) != 0) McgStopSpindle(r);
  SetMcgOutput(kMcgOutputClamp, true);
  SetMcgBits(kMcgClampReleased, true);
  RedrawMcgPanel();
  // toolClampDelay is already in wait units, unlike spindleDelay, which is multiplied by 1000.
  SendMcgWait(WaitUnits(r.toolClampDelay));
}

void McgCloseToolClamp(TMachineRecord& r) {
  SetMcgOutput(kMcgOutputClamp, false);
  SetMcgBits(kMcgClampReleased, false);
  RedrawMcgPanel();
  SendMcgWait(WaitUnits(r.toolClampDelay));
}

// Switches an output by its number in the job: number 0 is output 2 and number 16 is output 18, so
// outputs 0 and 1, the spray and the clamp, cannot be reached from here. Numbers outside 0 to 16,
// values that are not finite and unknown actions do nothing.
void McgSwitchOutput(TMachineRecord&, float number, float action) {
  if (!std::isfinite(number) || !std::isfinite(action)) return;
  const double n = RoundToEven(number);
  if (n < 0.0 || n > 16.0) return;
  const uint8_t output = uint8_t(n + 2);
  switch (int(RoundToEven(action))) {
    case 1: SetMcgOutput(output, true); break;
    case 2: SetMcgOutput(output, false); break;
    case 3:
      // Only outputs up to 7 take this command, which means numbers 0 to 5. The output goes out as
      // it is, without the 48 that SetMcgOutput adds.
      if (output <= kMcgLargestPulsedOutput) SendMcg({123, output});
      break;
    default: break;
  }
}

// --- tool change ---------------------------------------------------------------------------------

bool McgWaitUntilReady() {
  SetMcgBits(kMcgWaiting, true);
  RedrawMcgPanel();
  DelayMs(10);
  // A byte left over from an earlier reply would be taken as the answer to the first query. The
  // input is dropped again after each answer for the same reason.
  PurgeMcgInput();
  if (SerialStatus == 0) {
    for (;;) {
      SendMcg({108});
      uint8_t b = 0;
      const bool got = ReceiveMcgByte(b);
      PurgeMcgInput();
      if (!got || MachineStatus != 0) break;
      // These three answers end the wait as ready; the loop goes on only for 0.
      if (b == 32 || b == 36 || b == 69) break;
      // Busy is 0. Any other byte is line noise, which says nothing of the
      // controller: taken as busy, it would keep the run polling without a
      // word.
      if (b != 0) {
        FailSerialPort(5, TSerialFault::kUnreadable);
        TakeMcgSerialFailure();
        break;
      }
      // A controller that answers busy for ever is left with Esc.
      if (CheckEscapeAbort() != 0) {
        // Setting MachineStatus does more than leave the loop: the commands that follow in the run
        // are refused as well.
        MachineStatus = kMcgStoppedByOperator;
        break;
      }
    }
  }
  // Every way out of the loop leads here, so the waiting row does not stay lit after a failure or
  // Esc.
  SetMcgBits(kMcgWaiting, false);
  RedrawMcgPanel();
  return SerialStatus == 0 && MachineStatus == 0;
}

void McgBeginToolChange(TMachineRecord& r, bool openFlap) {
  McgWaitUntilReady();
  TMcgDriverState& s = State();
  // Taken before anything is switched off: McgEndToolChange restores the outputs from these bits.
  s.savedBits = s.stateBits;
  if ((s.stateBits & kMcgSpindleOn) != 0) McgStopSpindle(r);
  if ((s.stateBits & kMcgSprayOn) != 0) {
    SetMcgOutput(kMcgOutputSpray, false);
    SetMcgBits(kMcgSprayOn, false);
  }
  if (openFlap && (s.savedBits & kMcgFlapOpen) == 0) {
    SetMcgOutput(kMcgOutputFlapA, true);
    SetMcgOutput(kMcgOutputFlapB, true);
    // Gives the flap time to open before the tool change goes on; it goes out as waits of 255 and
    // 245.
    SendMcgWait(500);
    SetMcgBits(kMcgFlapOpen, true);
  }
  if ((s.stateBits & kMcgSuctionOn) != 0) {
    SetMcgOutput(kMcgOutputSuction, false);
    SetMcgBits(kMcgSuctionOn, false);
  }
  RedrawMcgPanel();
  // A warning only: the tool change goes on after the box.
  if ((s.savedBits & (kMcgClampReleased | kMcgJoystick)) != 0) ShowMessageNumber(kMsgMcgToolChangeWarning);
}

// Puts back what McgBeginToolChange noted: spindle, spray and suction are switched on only if they
// were on before, and the flap is closed unless it was already open before the change.
void McgEndToolChange(TMachineRecord& r) {
  TMcgDriverState& s = State();
  const uint16_t saved = s.savedBits;
  // McgStartSpindle refuses while the clamp is released and sets MachineStatus, so the clamp has
  // to be closed before this call.
  if ((saved & kMcgSpindleOn) != 0) McgStartSpindle(r);
  if ((saved & kMcgFlapOpen) == 0) {
    SetMcgOutput(kMcgOutputFlapA, false);
    SetMcgOutput(kMcgOutputFlapB, false);
    SetMcgBits(kMcgFlapOpen, false);
  }
  if ((saved & kMcgSprayOn) != 0) {
    SetMcgOutput(kMcgOutputSpray, true);
    SetMcgBits(kMcgSprayOn, true);
  }
  if ((saved & kMcgSuctionOn) != 0) {
    SetMcgOutput(kMcgOutputSuction, true);
    SetMcgBits(kMcgSuctionOn, true);
  }
  RedrawMcgPanel();
}

// --- measuring runs ------------------------------------------------------------------------------

float McgMeasureToolLength(TMachineRecord& r) {
  // Goes over the probe at Z 0 first and only then down to the start height, so the tool does not
  // cross the table low.
  McgMoveTo(r, true, r.toolProbeX, r.toolProbeY, 0.0f);
  McgMoveTo(r, false, r.toolProbeX, r.toolProbeY, r.toolProbeZ);
  SelectMcgChannel(kMcgChannelMeasuring);
  // The division turns the record's value into the feed per second that McgSpeedByte expects: 0.6
  // becomes 10, which with a Z step of 0.0125 gives the byte 4.
  SelectMcgSpeedByte(McgSpeedByte(r.probeFeed / 0.06f, r.stepZ));
  DelayMs(100);
  PurgeMcgInput();
  McgWaitUntilReady();
  SetMcgBits(kMcgMeasuring, true);
  RedrawMcgPanel();
  DelayMs(100);
  // The answer to 55 is two bytes without any mark, so a byte left in the input would be taken as
  // the high byte of the count.
  PurgeMcgInput();
  SendMcg({55});
  int32_t count = 0;
  const bool got = ReceiveMcgMeasuredCount(count);
  PurgeMcgInput();
  SendMcg({51});
  SetMcgBits(kMcgMeasuring, false);
  RedrawMcgPanel();
  // The tool is lifted off the probe only while the line works; the return value below is 0.0
  // after any failure.
  if (MachineStatus == 0) McgMoveTo(r, true, r.toolProbeX, r.toolProbeY, 0.0f);
  if (!got || MachineStatus != 0) return 0.0f;
  return float(count * double(r.stepZ));
}

// Uses the same exchange of 55, count and 51 as McgMeasureToolLength, but without the ready wait,
// the panel row and the return to Z 0. A failure gives -1.0, since a count of 0 is a possible
// result here.
float McgProbeSurface(TMachineRecord& r, float x, float y, float z) {
  McgMoveTo(r, true, x, y, z);
  SelectMcgChannel(kMcgChannelMeasuring);
  SendMcg({55});
  int32_t count = 0;
  const bool got = ReceiveMcgMeasuredCount(count);
  SendMcg({51});
  if (!got || MachineStatus != 0) return -1.0f;
  return float(count * double(r.stepZ));
}

namespace {

// The inputs; false when they could not be read.
bool ReadMcgInputs(uint8_t& inputs) {
  SendMcg({142});
  return ReceiveMcgByte(inputs);
}

}  // namespace

bool McgMeasuringMove(bool vertical, uint8_t liftMode, TMachineRecord& r, float x0, float y0, float z0,
                      float angle, float maxTravel, float& x, float& y, float& z) {
  // The results start as the starting point, so each return without a contact hands that back.
  x = x0;
  y = y0;
  z = z0;
  McgMeasuringMoveNote.clear();
  McgOpenMachine(r, false, false);
  if (MachineStatus != 0) return false;
  if (!McgWaitUntilReady()) {
    McgCloseMachine(r);
    return false;
  }
  // Mode 0 goes through Z 0 both on the way in and on the way out, mode 2 only on the way in, mode
  // 1 only on the way out. Other values keep to the height z0.
  if (liftMode == 0 || liftMode == 2) McgMoveTo(r, true, x0, y0, 0.0f);
  McgMoveTo(r, true, x0, y0, z0);
  SelectMcgChannel(kMcgChannelMeasuring);
  DelayMs(100);
  PurgeMcgInput();
  ShowPromptLine(1, "", 261, 274);
  const double a = double(angle) * 3.14159265358979323846 / 180.0;
  // No reach is greater than NaN or infinity, so such a travel would never end the search. As 0 it
  // is exceeded at the first step.
  const double travel = std::isfinite(maxTravel) ? double(maxTravel) : 0.0;
  auto target = [&](double reach, float& tx, float& ty, float& tz) {
    tx = x0;
    ty = y0;
    tz = z0;
    if (vertical) {
      tz = float(z0 + reach);
    } else {
      // The angle counts from the X axis towards Y: at 90 degrees a reach of 2 adds 2 to Y.
      tx = float(x0 + reach * std::cos(a));
      ty = float(y0 + reach * std::sin(a));
    }
  };
  int level = 0;
  double reach = 0.0;
  bool exceeded = false, escaped = false, touched = false;
  for (;;) {
    reach += kMcgSearchSteps[level];
    bool contact = false;
    // Tested before the move, so the probe is not sent beyond maxTravel.
    exceeded = reach > travel;
    if (!exceeded) {
      float tx = 0, ty = 0, tz = 0;
      target(reach, tx, ty, tz);
      McgMoveTo(r, false, tx, ty, tz);
      PurgeMcgInput();
      uint8_t inputs = 0xFF;
      // A failed read is never a contact.
      contact = ReadMcgInputs(inputs) && (inputs & kMcgProbeContactBit) == 0;
      escaped = CheckEscapeAbort() != 0;
    }
    if (exceeded || contact || MachineStatus != 0 || escaped) {
      // Steps back to the last reach without contact and goes on with finer steps. With the
      // contact at 12.3456 the levels touch at 13, 12.4, 12.36, 12.352 and 12.346, and step back
      // to 12, 12.2, 12.32, 12.344 and 12.345. The result is thus the last place before the
      // contact. Exceeding the travel refines in the same way, so the remaining distance is still
      // searched.
      reach -= kMcgSearchSteps[level];
      ++level;
      if (level >= kMcgSearchLevels) {
        // Only a contact at the finest level counts; a contact at a coarser one merely starts the
        // next level.
        touched = contact && MachineStatus == 0 && !escaped;
        break;
      }
      if (MachineStatus != 0 || escaped) break;
    }
  }
  if (touched) {
    target(reach, x, y, z);
  } else {
    if (exceeded) McgMeasuringMoveNote = kMcgTravelExceeded;
    // The later tests overwrite the earlier ones: Esc counts before a line failure, and that
    // before an exceeded travel.
    if (MachineStatus != 0) McgMeasuringMoveNote = kMcgLineFailure;
    if (escaped) McgMeasuringMoveNote = kMcgEscaped;
    if (McgMeasuringMoveNote.empty()) McgMeasuringMoveNote = kMcgTravelExceeded;
    ShowPromptLine(1, McgMeasuringMoveNote, 261, 274);
  }
  McgMoveTo(r, true, x0, y0, z0);
  if (liftMode == 0 || liftMode == 1) McgMoveTo(r, true, x0, y0, 0.0f);
  McgCloseMachine(r);
  return touched;
}

// --- manual mode and the input test --------------------------------------------------------------

void McgBeginManualMode(TMachineRecord& r) {
  McgOpenMachine(r, false, false);
  if (MachineStatus != 0 || !McgWaitUntilReady()) return;
  DelayMs(100);
  PurgeMcgInput();
  SendMcg({68});
  DelayMs(100);
  PurgeMcgInput();
  SendMcg({53});
  // The first position reply is thrown away. Two bytes are waited for, and the purges that follow,
  // 50 ms apart, drop the rest of it, so that McgReadManualPosition does not begin in the middle
  // of an old reply.
  uint8_t dropped = 0;
  ReceiveMcgByte(dropped);
  ReceiveMcgByte(dropped);
  for (int i = 0; i < 5; ++i) {
    DelayMs(50);
    PurgeMcgInput();
  }
  PurgeMcgInput();
  SetMcgBits(kMcgJoystick, true);
  RedrawMcgPanel();
}

bool McgReadManualPosition(TMachineRecord& r, float& x, float& y) {
  DelayMs(10);
  PurgeMcgInput();
  SendMcg({53});
  int32_t cx = 0, cy = 0, cz = 0;
  // The reply holds three counts of three bytes. Z is read with the others although only X and Y
  // are returned. After a failure both are 0, so the caller has to go by the result and not by the
  // values.
  if (MachineStatus != 0 || !ReceiveMcgCount24(cx) || !ReceiveMcgCount24(cy) || !ReceiveMcgCount24(cz)) {
    x = y = 0.0f;
    return false;
  }
  x = float(cx * double(r.stepX));
  y = float(cy * double(r.stepY));
  return true;
}

// Sends the counterpart of the 68 in McgBeginManualMode; the port stays open, and closing it is
// left to the caller.
void McgEndManualMode(TMachineRecord&) {
  SendMcg({69});
  SetMcgBits(kMcgJoystick, false);
  RedrawMcgPanel();
}

// Bit 7 comes first, and an input in contact reads 0: 0xFB gives "11111011 Kontakt". The blanks
// make both texts equally long, so the shorter one covers the longer when it is drawn over it.
std::string McgInputText(uint8_t inputs) {
  std::string bits;
  for (int b = 7; b >= 0; --b) bits += ((inputs >> b) & 1) != 0 ? '1' : '0';
  return bits + (inputs == 0xFF ? " kein Kontakt" : " Kontakt     ");
}

void McgTestInputs(TMachineRecord& r) {
  ShowPromptLine(0, kMcgInputTestLine, 261, 274);
  McgOpenMachine(r, false, false);
  if (MachineStatus == 0 && McgWaitUntilReady()) {
    DelayMs(100);
    PurgeMcgInput();
    // Polls and shows the inputs until Esc or a failure; McgCloseMachine runs after either, and
    // also when the opening failed.
    while (SerialStatus == 0 && MachineStatus == 0) {
      uint8_t inputs = 0;
      if (!ReadMcgInputs(inputs)) break;
      DrawPlainCellButton(1, 2, McgInputText(inputs), 274, 260);
      if (CheckEscapeAbort() != 0) break;
    }
  }
  McgCloseMachine(r);
  DrawPanelBackground();
}

void McgReleaseDriver() { CloseMcgPanel(); }

void McgFreeDriverState() {
  // The panel's frame is part of the state, so the panel is closed before the state is deleted. A
  // later call of State() begins with a new one.
  CloseMcgPanel();
  delete McgState;
  McgState = nullptr;
}

// --- the driver ----------------------------------------------------------------------------------

namespace {

// Passes the calls of the driver interface on to the functions above. The 'J' settings for
// suction, spray and flap are read here, so those functions get plain flags. The object holds no
// controller state of its own; that is in McgState.
class TMcgDriver final : public TSerialDriver {
 public:
  TMcgDriver() : TSerialDriver(kMcgLineRules) {}
  void OpenMachine(TMachineRecord& r, TMachineJob*) override {
    McgOpenMachine(r, r.suctionAtOpen == 'J', r.coolantAtOpen == 'J');
  }
  void SwitchOutput(TMachineRecord& r, float number, float action) override { McgSwitchOutput(r, number, action); }
  void BeginToolChange(TMachineRecord& r) override { McgBeginToolChange(r, r.openToolChangeFlap == 'J'); }
  float MeasureToolLength(TMachineRecord& r) override { return McgMeasureToolLength(r); }
  void EndToolChange(TMachineRecord& r) override { McgEndToolChange(r); }
  float ProbeSurface(TMachineRecord& r, float x, float y, float z) override { return McgProbeSurface(r, x, y, z); }
  void MoveTo(TMachineRecord& r, bool rapid, float x, float y, float z) override { McgMoveTo(r, rapid, x, y, z); }
  void SetSpindleSpeed(TMachineRecord& r, float rpm) override { McgSetSpindleSpeed(r, rpm); }
  void OpenToolClamp(TMachineRecord& r) override { McgOpenToolClamp(r); }
  void CloseToolClamp(TMachineRecord& r) override { McgCloseToolClamp(r); }
  void StartSpindle(TMachineRecord& r) override { McgStartSpindle(r); }
  void StopSpindle(TMachineRecord& r) override { McgStopSpindle(r); }
  void SetFeedXY(TMachineRecord& r, float feed) override { McgSetFeedXY(r, feed); }
  void SetFeedZ(TMachineRecord& r, float feed) override { McgSetFeedZ(r, feed); }
  void CloseMachine(TMachineRecord& r, bool) override { McgCloseMachine(r); }
  bool StopAtOperator(TMachineRecord&) override { return McgStopAtOperator(); }
  bool HasMachineFeature(TMachineRecord&, uint16_t feature) override { return feature == 1 || feature == 2; }
  void BeginManualMode(TMachineRecord& r) override { McgBeginManualMode(r); }
  bool ReadManualPosition(TMachineRecord& r, float& x, float& y) override { return McgReadManualPosition(r, x, y); }
  void EndManualMode(TMachineRecord& r) override { McgEndManualMode(r); }
  void ReleaseMachineDriver(TMachineRecord&) override { McgReleaseDriver(); }
};

}  // namespace

// One driver object, made at the first call and kept until the program ends; callers must not
// delete it.
TMachineDriver& McgDriver() {
  static TMcgDriver driver;
  return driver;
}
