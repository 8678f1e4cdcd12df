// The serial port unit: one port, polled waits, one status word.
//
// Sections: the waits and their stop question; failures and their words;
// open, close and the output queue; sending (bytes, lines, a command kept
// whole, the stop sequence after a stop); receiving.
#include "machine/serial_port.h"

#include <algorithm>
#include <cassert>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"

bool SerialPortOpen = false;
uint8_t SerialHandshake = 0;
uint8_t SerialCharDelay = 0;
int16_t SerialStatus = 0;
bool SerialStopKeepsOutput = false;
bool SerialStopUnsent = false;
int32_t SerialWaitMessageDelay = 2000;
TSerialFailure SerialFailure;
uint8_t SerialPortNumber = 0;
uint32_t SerialBytesSent = 0;
std::string SerialLastSent;
bool SerialSendsPackets = false;
std::string SerialLastPacket;

plat::TSerialLine* SerialLine = &plat::SystemSerialLine();

TSerialOperator SerialOperator = {
    [] { return CheckEscapeAbort() != 0; },
    [] { ClearKeyBuffer(); },
    [](const std::string& text) { ShowPromptLine(-1, text, 261, 12); },
    [] { DrawPanelBackground(); },
    [](const std::string& text) { return AskYesNo(text) != 0; },
    [](const std::string& text) { ShowPromptLine(1, text, 261, 274); },
};

void (*SerialHoldBegins)() = nullptr;

namespace {

// The operator's stop of a wait and what followed it.
struct TSerialStop {
  // What SendSerialAfterStop sent went out whole: the close lets the line
  // pass it on. Cleared at open and at every later failure.
  bool closed = false;
  // The operator stopped the wait that set the status now standing: Esc
  // (1000 in a wait to send, 9 in a wait for a reply) or "Ja" to the stop
  // question (6); a driver then closes its command.
  bool byOperator = false;
  // Bytes were offered after that stop (SendSerialAfterStop): the driver's
  // stop sequence is not due again.
  bool answered = false;
} SerialStop;

// A wait in progress: when it began (or the stop question was last answered)
// and whether its message is on the prompt line.
struct TSerialWait {
  uint32_t start = 0;
  bool shown = false;
};

TSerialWait BeginWait() { return TSerialWait{SerialLine->TickMs(), false}; }

TSerialWait BeginHeldWait() {
  if (SerialHoldBegins != nullptr) SerialHoldBegins();
  return BeginWait();
}

uint32_t WaitedMs(const TSerialWait& wait) { return SerialLine->TickMs() - wait.start; }

bool MessageDue(const TSerialWait& wait) {
  return !wait.shown && int64_t(WaitedMs(wait)) > int64_t(SerialWaitMessageDelay);
}

void ShowWaitingMessage(TSerialWait& wait) {
  SerialOperator.showWaiting(GetMessageText(kSerialWaitingMessage, -39));
  // A key pressed before the message is not an answer to it.
  SerialOperator.clearKeys();
  wait.shown = true;
}

// The stop question after 10 minutes of a wait: true for Yes; No starts
// the next 10 minutes.
bool AskSerialStop(TSerialWait& wait) {
  const std::string text =
      GetMessageText(kSerialWaitingMessage, -39) + "\r\n" + GetMessageText(kSerialStopQuestion, -39);
  if (SerialOperator.askStop(text)) return true;
  wait.start = SerialLine->TickMs();
  return false;
}

// One pass of a wait on a line that takes nothing: the message after the
// wait delay, Esc once it shows, the stop question every 10 minutes. False
// when the wait ends with a status.
bool HeldWaitPass(TSerialWait& wait) {
  if (WaitedMs(wait) > kSerialStopQuestionMs) {
    if (AskSerialStop(wait)) {
      FailSerialPort(6, TSerialFault::kGivenUp);
      return false;
    }
  } else if (MessageDue(wait)) {
    ShowWaitingMessage(wait);
  }
  if (wait.shown && SerialOperator.escConfirmed()) {
    FailSerialPort(1000, TSerialFault::kStopped);
    return false;
  }
  return true;
}

// The prompt line overwrote the output loop's display: it redraws on -1.
void EndHeldWait(const TSerialWait& wait) {
  if (!wait.shown) return;
  SerialOperator.clearWaiting();
  if (ErrorCode == 0) ErrorCode = -1;
}

plat::TSerialIdle HeldIdleKind() {
  return SerialHandshake == 3 ? plat::TSerialIdle::kForOutput : plat::TSerialIdle::kForTime;
}

// The line hung up or failed: nothing more can go through it.
void LineGone() {
  FailSerialPort(8, TSerialFault::kLineClosed);
  CloseSerialPort();
}

// A line that takes nothing is silent only over at least this many waits
// of 1 ms as well as the time limit.
constexpr uint32_t kSerialSilentLinePasses = 500;

// BeginSerialPacket came and no byte of that packet went out yet.
bool SerialPacketBegun = false;

constexpr size_t kLastSentKept = 64;
constexpr size_t kLastSentShown = 30;

void NoteWritten(uint8_t b) {
  ++SerialBytesSent;
  SerialLastSent += char(b);
  if (SerialLastSent.size() > kLastSentKept) SerialLastSent.erase(0, SerialLastSent.size() - kLastSentKept);
  // A packet replaces the one before once its first byte went out.
  if (SerialPacketBegun) SerialLastPacket.clear();
  SerialPacketBegun = false;
  if (SerialLastPacket.size() < kLastSentKept) SerialLastPacket += char(b);
}

// A binary packet as a reader sees it: each byte as its number.
std::string LastPacketText(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < kLastSentShown; ++i) {
    if (!text.empty()) text += ' ';
    text += std::to_string(unsigned(uint8_t(bytes[i])));
  }
  if (bytes.size() > kLastSentShown) text += " ...";
  return text;
}

// The last command sent, as a reader sees it: the text after the last line
// end before it, control bytes as '.'.
std::string LastCommandText(const std::string& bytes) {
  size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\r' || bytes[end - 1] == '\n')) --end;
  size_t begin = end;
  while (begin > 0 && bytes[begin - 1] != '\r' && bytes[begin - 1] != '\n') --begin;
  std::string text = bytes.substr(begin, end - begin);
  if (text.size() > kLastSentShown) text = "..." + text.substr(text.size() - kLastSentShown);
  for (char& c : text)
    if (uint8_t(c) < 32 || uint8_t(c) == 127) c = '.';
  return text;
}

std::string PortName(uint8_t port) { return "COM" + std::to_string(port); }

// The words of a cause by the status alone (a failure not noted here).
int16_t CauseMessageOfStatus(int16_t status) {
  switch (status) {
    case 5:
    case 9: return kMsgSerialNoAnswer;
    case 6: return kMsgSerialGivenUp;
    case 7: return kMsgSerialSettingsRefused;
    case 8: return kMsgSerialNotOpen;
    default: return 0;
  }
}

int16_t CauseMessage(TSerialFault fault) {
  switch (fault) {
    case TSerialFault::kNotOpened: return kMsgSerialNotOpened;
    case TSerialFault::kSettingsRefused: return kMsgSerialSettingsRefused;
    case TSerialFault::kLineClosed: return kMsgSerialLineClosed;
    case TSerialFault::kNoAnswer: return kMsgSerialNoAnswer;
    case TSerialFault::kWrongAnswer: return kMsgSerialWrongAnswer;
    case TSerialFault::kUnreadable: return kMsgSerialUnreadable;
    case TSerialFault::kGivenUp: return kMsgSerialGivenUp;
    case TSerialFault::kStopped: return kMsgSerialStopped;
    default: return 0;
  }
}

// The end of a run that went well: where the line can tell, the machine's
// side has taken every byte (its queue and transmitter empty, within a time
// limit); elsewhere (a pty) the bytes were only handed to the line.
void SayJobHandedOver() {
  if (SerialBytesSent == 0 || SerialOperator.showDone == nullptr) return;
  const bool taken = SerialLine->KnowsOutputTaken() && SerialLine->Drain(kSerialStopSendMs);
  SerialOperator.showDone(GetMessageLine(taken ? kMsgSerialJobTaken : kMsgSerialJobHandedOver));
}

bool IsKnownParity(char parity) { return parity == ' ' || parity == 'E' || parity == 'N' || parity == 'O'; }

}  // namespace

void BeginSerialPacket() { SerialPacketBegun = true; }

void FailSerialPort(int16_t status, TSerialFault fault) {
  assert(status != 0);
  // A stop sequence already sent whole is not taken back by a later failure.
  const bool stopInLine = SerialStop.closed;
  SerialStatus = status;
  SerialStop.byOperator = fault == TSerialFault::kStopped || (status == 6 && fault == TSerialFault::kGivenUp);
  SerialStop.answered = stopInLine;
  // Nothing the operator stopped, nor anything after a failure, may reach
  // a machine that reads on later; a driver that closes its command after
  // a stop (Esc, or "Ja" to the stop question) keeps that command in the
  // line.
  const bool keep = (SerialStopKeepsOutput && SerialStop.byOperator) || stopInLine;
  if (SerialFailure.fault == TSerialFault::kNone) {
    SerialFailure.fault = fault;
    SerialFailure.status = status;
    SerialFailure.port = SerialPortNumber;
    SerialFailure.lastSent = SerialLastSent;
    SerialFailure.packets = SerialSendsPackets;
    SerialFailure.lastPacket = SerialLastPacket;
    SerialFailure.bytesSent = SerialBytesSent;
    if (SerialPortOpen && !keep) SerialFailure.bytesDropped = uint32_t(std::max<int32_t>(SerialLine->OutputCount(), 0));
  }
  if (SerialPortOpen) SerialLine->Purge(!keep, true);
}

std::string SerialFailureText(int16_t status) {
  const TSerialFailure& f = SerialFailure;
  const bool noted = f.fault != TSerialFault::kNone && f.status == status;
  const int16_t cause = noted ? CauseMessage(f.fault) : CauseMessageOfStatus(status);
  if (cause == 0) return "";
  const std::string port = GetMessageLine(kMsgSerialPortWord) + " " + PortName(noted ? f.port : SerialPortNumber);
  // A status of a port never opened: the cause alone.
  if (!noted && SerialPortNumber == 0) return GetMessageLine(cause);
  std::string text;
  if (noted && f.fault == TSerialFault::kNotOpened) {
    text = port + " " + GetMessageLine(kMsgSerialNotOpened);
    if (!f.path.empty()) text += "\r\n" + plat::DosPathOf(f.path);
    const int reason = int(f.openFault);
    if (reason >= int(plat::TSerialOpenFault::kMissing) && reason <= int(plat::TSerialOpenFault::kFailed))
      text += "\r\n" + GetMessageLine(int16_t(kMsgSerialOpenMissing + reason - int(plat::TSerialOpenFault::kMissing)));
    return text + "\r\n" + GetMessageLine(kMsgSerialNothingSent);
  }
  text = GetMessageLine(cause) + "\r\n" + port;
  if (noted && !f.path.empty()) text += " (" + plat::DosPathOf(f.path) + ")";
  if (!noted) return text;
  if (f.bytesSent == 0) return text + "\r\n" + GetMessageLine(kMsgSerialNothingSent);
  text += "\r\n" + GetMessageLine(kMsgSerialLastSent) + " " +
          (f.packets ? LastPacketText(f.lastPacket) : LastCommandText(f.lastSent));
  text += "\r\n" + GetMessageLine(kMsgSerialBytesSent) + " " + std::to_string(f.bytesSent);
  if (f.bytesDropped > 0) text += "\r\n" + GetMessageLine(kMsgSerialBytesDropped) + " " + std::to_string(f.bytesDropped);
  return text + "\r\n" + GetMessageLine(kMsgSerialMachineMayHold);
}

std::string SerialFailureReport(const std::string& heading, int16_t status) {
  const std::string words = SerialFailureText(status);
  return words.empty() ? heading : heading + "\r\n" + words;
}

void ShowSerialFailureBox(int16_t status) {
  if (status <= 0) return;
  std::string text = SerialFailureReport(GetMessageText(kMsgSerialFailed, -39), status);
  // The lift and the stop after the operator's stop did not reach it.
  if (SerialStopUnsent) text += "\r\n" + GetMessageLine(kMsgSerialStopUnsent) + "\r\n" + GetMessageLine(kMsgSerialStopByHand);
  ShowTitledMessage(text);
}

void OpenSerialPort(uint8_t port, uint32_t baudRate, char parity, uint8_t stopBits, uint8_t dataBits,
                    uint8_t handshake, uint8_t charDelay) {
  if (SerialPortOpen) {
    SerialLine->Close();
    SerialPortOpen = false;
  }
  SerialFailure = TSerialFailure{};
  SerialPortNumber = port;
  SerialBytesSent = 0;
  SerialLastSent.clear();
  SerialSendsPackets = false;
  SerialLastPacket.clear();
  SerialPacketBegun = false;
  SerialStopUnsent = false;
  SerialStop.byOperator = false;
  SerialStatus = 8;
  if (!SerialLine->Open(port)) {
    FailSerialPort(8, TSerialFault::kNotOpened);
    SerialFailure.path = SerialLine->LastOpenPath();
    SerialFailure.openFault = SerialLine->LastOpenFault();
    return;
  }
  SerialFailure.path = SerialLine->LastOpenPath();
  SerialPortOpen = true;
  SerialStatus = 7;
  SerialCharDelay = charDelay;
  // An unknown parity or stop-bit count leaves the port held but unset.
  if (!IsKnownParity(parity) || (stopBits != 1 && stopBits != 2)) {
    FailSerialPort(7, TSerialFault::kSettingsRefused);
    return;
  }
  SerialHandshake = handshake;
  plat::TSerialConfig config;
  config.baudRate = baudRate;
  config.dataBits = dataBits;
  config.parity = parity;
  config.stopBits = stopBits;
  config.xonXoff = handshake == 3;
  if (!SerialLine->Configure(config)) {
    FailSerialPort(7, TSerialFault::kSettingsRefused);
    CloseSerialPort();
    return;
  }
  // What came in before is dropped. What an earlier run of a port kept
  // open left for the machine still goes out: that run went well (a stop
  // or a failure dropped its queue when it happened).
  SerialLine->Purge(false, true);
  SerialLine->RaiseDtrRts();
  SerialStatus = 0;
  SerialStop.closed = false;
}

void CloseSerialPort() {
  if (!SerialPortOpen) return;
  // A run that went well lets the line pass on its last bytes; after a
  // failure or a stop they are dropped.
  if (SerialStatus == 0 && WaitSerialOutputSent()) {
    SerialLine->Purge(false, true);
    // A run the operator stopped (the plotter's end sequence after Esc
    // leaves the status clean) was not handed over whole.
    if (!SerialStop.byOperator) SayJobHandedOver();
  } else if (SerialStop.closed) {
    SerialLine->Purge(false, true);
  } else {
    PurgeSerialPort();
  }
  SerialLine->Close();
  SerialPortOpen = false;
}

bool WaitSerialOutputSent() {
  if (!SerialPortOpen || SerialStatus != 0) return SerialStatus == 0;
  if (SerialLine->OutputCount() <= 0) return true;
  TSerialWait wait = BeginWait();
  while (SerialStatus == 0 && SerialPortOpen && SerialLine->OutputCount() > 0) {
    if (!HeldWaitPass(wait)) break;
    SerialLine->Idle(1, plat::TSerialIdle::kForOutput);
  }
  // No output loop redraws after this wait: the panel alone is restored.
  if (wait.shown) SerialOperator.clearWaiting();
  return SerialStatus == 0;
}

void PurgeSerialPort() {
  // A stop sequence that went out whole stays in the line: the machine gets
  // all of it, however a caller ends the run after it.
  if (SerialPortOpen) SerialLine->Purge(!SerialStop.closed, true);
}

void ClearSerialInput() {
  if (SerialPortOpen) SerialLine->Purge(false, true);
}

uint16_t GetSerialInputCount() {
  if (!SerialPortOpen) return 0;
  const int32_t count = SerialLine->InputCount();
  if (count < 0) {
    LineGone();
    return 0;
  }
  return uint16_t(std::min<int32_t>(count, 65535));
}

bool IsSerialPortBusy() {
  if (!SerialPortOpen || SerialHandshake == 4 || SerialHandshake == 255) return false;
  if (SerialHandshake == 3) return !SerialLine->TakesByteNow();
  bool cts = true;
  bool dsr = true;
  // A line that cannot tell its modem lines is never busy.
  if (!SerialLine->ReadModemLines(cts, dsr)) return false;
  return SerialHandshake == 1 ? !cts : !dsr;
}

void WaitWhileSerialBusy() {
  if (!IsSerialPortBusy()) return;
  TSerialWait wait = BeginHeldWait();
  while (IsSerialPortBusy()) {
    if (!HeldWaitPass(wait)) break;
    SerialLine->Idle(1, HeldIdleKind());
  }
  EndHeldWait(wait);
}

bool WaitSerialReady() {
  // After a failure nothing more is sent: no pause, no wait.
  if (SerialStatus != 0) return false;
  if (SerialCharDelay > 0) SerialLine->DelayMs(SerialCharDelay);
  WaitWhileSerialBusy();
  return SerialStatus == 0;
}

void SendSerialByte(uint8_t b) {
  if (WaitSerialReady()) WriteSerialByte(b);
}

void SendSerialLine(const std::string& text, char terminator) {
  // The terminator always goes out, also after a text of 255 characters.
  std::string line = text.substr(0, std::min<size_t>(text.size(), 255));
  line += terminator;
  for (char c : line) SendSerialByte(uint8_t(c));
}

void SendSerialByteQuiet(uint8_t b) {
  if (SerialCharDelay > 0) SerialLine->DelayMs(SerialCharDelay);
  if (IsSerialPortBusy()) {
    TSerialWait wait = BeginHeldWait();
    while (IsSerialPortBusy()) {
      // No time limit and no stop question; a held line is still never silent.
      if (MessageDue(wait)) ShowWaitingMessage(wait);
      if (SerialOperator.escConfirmed()) {
        FailSerialPort(1000, TSerialFault::kStopped);
        break;
      }
      SerialLine->Idle(1, HeldIdleKind());
    }
    EndHeldWait(wait);
    // The operator stopped: the byte stays here.
    if (SerialStatus == 1000) return;
  }
  WriteSerialByte(b);
}

bool SendSerialAfterStop(const std::string& bytes) {
  if (!SerialPortOpen || !SerialStop.byOperator) {
    if (!bytes.empty()) SerialStopUnsent = true;
    return false;
  }
  SerialStop.answered = true;
  TSerialWait wait = BeginWait();
  // The operator has stopped and waits for the machine to be safe: a line
  // that takes none of the closing bytes for kSerialStopSendMs (nor passes
  // them on) is given up, and the report says the stop was not sent. A
  // machine that holds the line by its handshake is there and takes them
  // when it lets go: that wait asks every 10 minutes, as any held wait.
  uint32_t lastTaken = SerialLine->TickMs();
  auto waitPass = [&wait, &lastTaken](plat::TSerialIdle kind, bool held) {
    if (held) {
      if (WaitedMs(wait) > kSerialStopQuestionMs && AskSerialStop(wait)) return false;
      lastTaken = SerialLine->TickMs();
    } else if (SerialLine->TickMs() - lastTaken > kSerialStopSendMs) {
      return false;
    }
    if (MessageDue(wait)) ShowWaitingMessage(wait);
    if (SerialOperator.escConfirmed()) return false;
    SerialLine->Idle(1, kind);
    return true;
  };
  bool whole = true;
  for (size_t i = 0; i < bytes.size() && whole && SerialPortOpen;) {
    if (IsSerialPortBusy()) {
      whole = waitPass(HeldIdleKind(), true);
      continue;
    }
    const plat::TSerialWrite result = SerialLine->WriteByte(uint8_t(bytes[i]));
    if (result == plat::TSerialWrite::kWritten) {
      NoteWritten(uint8_t(bytes[i]));
      lastTaken = SerialLine->TickMs();
      ++i;
    } else if (result == plat::TSerialWrite::kLineGone) {
      LineGone();
      whole = false;
    } else {
      whole = waitPass(plat::TSerialIdle::kForOutput, false);
    }
  }
  for (int32_t queued = INT32_MAX; whole && SerialPortOpen;) {
    const int32_t now = SerialLine->OutputCount();
    if (now <= 0) break;
    if (now < queued) lastTaken = SerialLine->TickMs();
    queued = now;
    whole = waitPass(plat::TSerialIdle::kForOutput, false);
  }
  // The device's own transmitter and buffers (an adapter's) as well: a
  // purge or close after this drops nothing of the stop.
  if (whole && SerialPortOpen && !SerialLine->Drain(kSerialStopSendMs)) whole = false;
  if (!whole) PurgeSerialPort();
  SerialStop.closed = whole && SerialPortOpen;
  if (!SerialStop.closed && !bytes.empty()) SerialStopUnsent = true;
  EndHeldWait(wait);
  return whole && SerialPortOpen;
}

bool SerialStopSequenceDue() { return SerialPortOpen && SerialStop.byOperator && !SerialStop.answered; }

bool StopSerialBetweenCommands(const std::string& stopSequence) {
  if (!SerialPortOpen) {
    if (!stopSequence.empty()) SerialStopUnsent = true;
    return false;
  }
  if (SerialStatus == 0) {
    // The command in hand stays in the line, as at Esc in a wait.
    SerialStopKeepsOutput = true;
    FailSerialPort(1000, TSerialFault::kStopped);
    SerialStopKeepsOutput = false;
  }
  return SendSerialAfterStop(stopSequence);
}

size_t SendSerialCommand(const std::string& command, TSerialByteWait wait, const TSerialStopSequence& stopSequence) {
  if (SerialStatus != 0 || command.empty()) return 0;
  // Also on a line without handshake: the system's queue would otherwise
  // hold several commands, and a stop could only drop them, the one the
  // machine is reading cut in half.
  SerialStopKeepsOutput = true;
  WaitSerialOutputSent();
  const uint32_t sentBefore = SerialBytesSent;
  for (size_t i = 0; i < command.size() && SerialStatus == 0 && SerialPortOpen; ++i) {
    if (wait == TSerialByteWait::kQuiet) {
      SendSerialByteQuiet(uint8_t(command[i]));
    } else {
      SendSerialByte(uint8_t(command[i]));
    }
  }
  const size_t written = SerialBytesSent - sentBefore;
  assert(written <= command.size());
  if (SerialStop.byOperator) {
    const bool begun = written > 0;
    const std::string rest = begun ? command.substr(written) : std::string();
    SendSerialAfterStop(rest + (stopSequence ? stopSequence(begun) : std::string()));
  }
  SerialStopKeepsOutput = false;
  return written;
}

void WriteSerialByte(uint8_t b) {
  if (!SerialPortOpen) return;
  plat::TSerialWrite result = SerialLine->WriteByte(b);
  if (result == plat::TSerialWrite::kWritten) {
    NoteWritten(b);
    return;
  }
  if (result == plat::TSerialWrite::kLineGone) {
    LineGone();
    return;
  }
  // A byte the line does not take waits as a held handshake does. Where
  // the handshake does not hold it (none, or its line says go), the machine
  // has stopped reading: as silent as one that stops answering, it is
  // "keine Antwort" after the same time.
  // The passes count as well: a clock that jumps (a scripted wait in a
  // headless run) is no silence of the line by itself.
  TSerialWait wait = BeginHeldWait();
  uint32_t lastHeld = wait.start;
  uint32_t silentPasses = 0;
  while (SerialStatus == 0 && HeldWaitPass(wait)) {
    if (IsSerialPortBusy()) {
      lastHeld = SerialLine->TickMs();
      silentPasses = 0;
    } else if (++silentPasses > kSerialSilentLinePasses && SerialLine->TickMs() - lastHeld > kSerialInputTimeoutMs) {
      FailSerialPort(5, TSerialFault::kNoAnswer);
      break;
    }
    SerialLine->Idle(1, plat::TSerialIdle::kForOutput);
    result = SerialLine->WriteByte(b);
    if (result == plat::TSerialWrite::kWritten) {
      NoteWritten(b);
      break;
    }
    if (result == plat::TSerialWrite::kLineGone) {
      LineGone();
      break;
    }
  }
  EndHeldWait(wait);
}

void WaitForSerialInput() {
  if (GetSerialInputCount() > 0 || !SerialPortOpen) return;
  TSerialWait wait = BeginWait();
  for (;;) {
    if (GetSerialInputCount() > 0 || !SerialPortOpen) break;
    if (WaitedMs(wait) > kSerialInputTimeoutMs) {
      FailSerialPort(5, TSerialFault::kNoAnswer);
      break;
    }
    if (MessageDue(wait)) ShowWaitingMessage(wait);
    if (wait.shown && SerialOperator.escConfirmed()) {
      FailSerialPort(1000, TSerialFault::kStopped);
      break;
    }
    SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
  if (wait.shown) SerialOperator.clearWaiting();
}

uint8_t ReadSerialByteRaw() {
  const int b = SerialLine->ReadByte();
  return b < 0 ? 0 : uint8_t(b);
}

namespace {

// A receive on a port that is not open: the failure that closed it, or
// the port not being open.
void FailClosedPort() {
  FailSerialPort(8, SerialFailure.fault == TSerialFault::kNone ? TSerialFault::kLineClosed : SerialFailure.fault);
}

}  // namespace

char ReceiveSerialByte() {
  if (!SerialPortOpen) {
    FailClosedPort();
    return ' ';
  }
  if (SerialStatus != 0) return ' ';
  WaitForSerialInput();
  if (SerialStatus != 0) return ' ';
  return char(ReadSerialByteRaw());
}

uint8_t ReceiveSerialByteShortWait() {
  if (!SerialPortOpen) {
    FailClosedPort();
    return 0;
  }
  const uint32_t start = SerialLine->TickMs();
  for (;;) {
    if (GetSerialInputCount() > 0) return ReadSerialByteRaw();
    if (!SerialPortOpen) return 0;
    if (SerialLine->TickMs() - start > kSerialShortWaitMs) {
      FailSerialPort(5, TSerialFault::kNoAnswer);
      return 0;
    }
    SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
}

namespace {

// A byte of a controller's reply: Esc ends the wait at any time (9), the
// message shows after the delay; with limitMs above 0 a silent controller
// is "keine Antwort" (5) after that long.
char ReceiveReplyByte(uint32_t limitMs) {
  TSerialWait wait = BeginWait();
  char got = ' ';
  for (;;) {
    // A closed port never brings a byte.
    if (!SerialPortOpen) {
      FailClosedPort();
      break;
    }
    if (SerialOperator.escConfirmed()) {
      FailSerialPort(9, TSerialFault::kStopped);
      break;
    }
    if (GetSerialInputCount() > 0) {
      got = char(ReadSerialByteRaw());
      break;
    }
    if (limitMs > 0 && WaitedMs(wait) > limitMs) {
      FailSerialPort(5, TSerialFault::kNoAnswer);
      break;
    }
    if (MessageDue(wait)) ShowWaitingMessage(wait);
    if (SerialPortOpen) SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
  if (wait.shown) SerialOperator.clearWaiting();
  return got;
}

}  // namespace

char ReceiveSerialByteUntilEsc() { return ReceiveReplyByte(0); }

char ReceiveSerialReplyByte() { return ReceiveReplyByte(kSerialInputTimeoutMs); }

char ReceiveSerialByteWithin(int32_t limitMs) {
  const bool wasOpen = SerialPortOpen;
  const uint32_t start = SerialLine->TickMs();
  for (;;) {
    if (GetSerialInputCount() > 0) return char(ReadSerialByteRaw());
    if (wasOpen && !SerialPortOpen) return ' ';  // the line is gone (8)
    if (int64_t(SerialLine->TickMs() - start) > int64_t(limitMs)) {
      FailSerialPort(9, TSerialFault::kNoAnswer);
      return ' ';
    }
    SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
}
