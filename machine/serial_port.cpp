// The serial port unit: one port, polled waits, one status word.
#include "machine/serial_port.h"

#include <algorithm>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"

bool SerialPortOpen = false;
uint8_t SerialHandshake = 0;
uint8_t SerialCharDelay = 0;
int16_t SerialStatus = 0;
int32_t SerialWaitMessageDelay = 2000;

plat::TSerialLine* SerialLine = &plat::SystemSerialLine();

TSerialOperator SerialOperator = {
    [] { return CheckEscapeAbort() != 0; },
    [] { ClearKeyBuffer(); },
    [](const std::string& text) { ShowPromptLine(-1, text, 261, 12); },
    [] { DrawPanelBackground(); },
    [](const std::string& text) { return AskYesNo(text) != 0; },
};

namespace {

// A wait in progress: when it began (or the stop question was last answered)
// and whether its message is on the prompt line.
struct TSerialWait {
  uint32_t start = 0;
  bool shown = false;
};

TSerialWait BeginWait() { return TSerialWait{SerialLine->TickMs(), false}; }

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

// One pass of a wait on a line that takes nothing: the message after the
// wait delay, Esc once it shows, the stop question every 10 minutes. False
// when the wait ends with a status.
bool HeldWaitPass(TSerialWait& wait) {
  if (WaitedMs(wait) > kSerialStopQuestionMs) {
    const std::string text =
        GetMessageText(kSerialWaitingMessage, -39) + "\r\n" + GetMessageText(kSerialStopQuestion, -39);
    if (SerialOperator.askStop(text)) {
      SerialStatus = 6;
      return false;
    }
    wait.start = SerialLine->TickMs();
  } else if (MessageDue(wait)) {
    ShowWaitingMessage(wait);
  }
  if (wait.shown && SerialOperator.escConfirmed()) {
    SerialStatus = 1000;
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
  SerialStatus = 8;
  CloseSerialPort();
}

bool IsKnownParity(char parity) { return parity == ' ' || parity == 'E' || parity == 'N' || parity == 'O'; }

}  // namespace

void OpenSerialPort(uint8_t port, uint32_t baudRate, char parity, uint8_t stopBits, uint8_t dataBits,
                    uint8_t handshake, uint8_t charDelay) {
  if (SerialPortOpen) {
    SerialLine->Close();
    SerialPortOpen = false;
  }
  SerialStatus = 8;
  if (!SerialLine->Open(port)) return;
  SerialPortOpen = true;
  SerialStatus = 7;
  SerialCharDelay = charDelay;
  // An unknown parity or stop-bit count leaves the port held but unset.
  if (!IsKnownParity(parity)) return;
  if (stopBits != 1 && stopBits != 2) return;
  SerialHandshake = handshake;
  plat::TSerialConfig config;
  config.baudRate = baudRate;
  config.dataBits = dataBits;
  config.parity = parity;
  config.stopBits = stopBits;
  config.xonXoff = handshake == 3;
  if (!SerialLine->Configure(config)) {
    CloseSerialPort();
    return;
  }
  SerialLine->Purge(true, true);
  SerialLine->RaiseDtrRts();
  SerialStatus = 0;
}

void CloseSerialPort() {
  if (!SerialPortOpen) return;
  PurgeSerialPort();
  SerialLine->Close();
  SerialPortOpen = false;
}

void PurgeSerialPort() {
  if (SerialPortOpen) SerialLine->Purge(true, true);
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
  TSerialWait wait = BeginWait();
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
    TSerialWait wait = BeginWait();
    while (IsSerialPortBusy()) {
      // No time limit and no stop question; a held line is still never silent.
      if (MessageDue(wait)) ShowWaitingMessage(wait);
      if (SerialOperator.escConfirmed()) {
        SerialStatus = 1000;
        break;
      }
      SerialLine->Idle(1, HeldIdleKind());
    }
    EndHeldWait(wait);
  }
  WriteSerialByte(b);
}

void WriteSerialByte(uint8_t b) {
  if (!SerialPortOpen) return;
  plat::TSerialWrite result = SerialLine->WriteByte(b);
  if (result == plat::TSerialWrite::kWritten) return;
  if (result == plat::TSerialWrite::kLineGone) {
    LineGone();
    return;
  }
  // A byte the line does not take waits as a held handshake does.
  TSerialWait wait = BeginWait();
  while (SerialStatus == 0 && HeldWaitPass(wait)) {
    SerialLine->Idle(1, plat::TSerialIdle::kForOutput);
    result = SerialLine->WriteByte(b);
    if (result == plat::TSerialWrite::kWritten) break;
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
      SerialStatus = 5;
      break;
    }
    if (MessageDue(wait)) ShowWaitingMessage(wait);
    if (wait.shown && SerialOperator.escConfirmed()) {
      SerialStatus = 1000;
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

char ReceiveSerialByte() {
  if (!SerialPortOpen) {
    SerialStatus = 8;
    return ' ';
  }
  if (SerialStatus != 0) return ' ';
  WaitForSerialInput();
  if (SerialStatus != 0) return ' ';
  return char(ReadSerialByteRaw());
}

uint8_t ReceiveSerialByteShortWait() {
  if (!SerialPortOpen) {
    SerialStatus = 8;
    return 0;
  }
  const uint32_t start = SerialLine->TickMs();
  for (;;) {
    if (GetSerialInputCount() > 0) return ReadSerialByteRaw();
    if (!SerialPortOpen) return 0;
    if (SerialLine->TickMs() - start > kSerialShortWaitMs) {
      SerialStatus = 5;
      return 0;
    }
    SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
}

char ReceiveSerialByteUntilEsc() {
  for (;;) {
    // A closed port never brings a byte.
    if (!SerialPortOpen) {
      SerialStatus = 8;
      return ' ';
    }
    if (SerialOperator.escConfirmed()) {
      SerialStatus = 9;
      return ' ';
    }
    if (GetSerialInputCount() > 0) return char(ReadSerialByteRaw());
    if (SerialPortOpen) SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
}

char ReceiveSerialByteWithin(int32_t limitMs) {
  const bool wasOpen = SerialPortOpen;
  const uint32_t start = SerialLine->TickMs();
  for (;;) {
    if (GetSerialInputCount() > 0) return char(ReadSerialByteRaw());
    if (wasOpen && !SerialPortOpen) return ' ';  // the line is gone (8)
    if (int64_t(SerialLine->TickMs() - start) > int64_t(limitMs)) {
      SerialStatus = 9;
      return ' ';
    }
    SerialLine->Idle(1, plat::TSerialIdle::kForInput);
  }
}
