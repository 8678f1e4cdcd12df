// The serial line under the serial port unit: one open device at a time,
// opened exclusive and raw, bytes written and read one at a time without
// blocking, and the clock the waits of the port run on.
//
// The port unit talks to the line only through TSerialLine, so unit tests put
// a fake line with a test clock behind it. The system line opens "COM" + n:
// the device or link of that name in the program folder when there is one
// (a link whose device is gone is a port that does not open, never another
// device), else /dev/ttyS(n-1); port 0 never opens.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Line settings as the caller gives them; parity ' ' space, 'E' even,
// 'N' none, 'O' odd.
struct TSerialConfig {
  uint32_t baudRate = 9600;
  uint8_t dataBits = 8;
  char parity = 'N';
  uint8_t stopBits = 1;
  bool xonXoff = false;  // XON/XOFF flow control, output and input
};

enum class TSerialWrite { kWritten, kNotTaken, kLineGone };
// Why a port did not open.
enum class TSerialOpenFault : uint8_t {
  kNone,
  kNoPort,     // port 0
  kMissing,    // no such device (a link whose device is gone)
  kBusy,       // another program holds it
  kDenied,     // no right to open it
  kNotSerial,  // not a terminal device
  kFailed,     // any other refusal of the system
};
// What a wait with nothing to do waits on.
enum class TSerialIdle { kForTime, kForInput, kForOutput };

class TSerialLine {
 public:
  virtual ~TSerialLine() = default;
  // Opens port n for reading and writing, exclusive; false when it cannot be
  // opened (nothing held then). A line that is open is closed first.
  virtual bool Open(uint8_t port) = 0;
  virtual bool IsOpen() const = 0;
  // Applies the settings; false when the system refuses them.
  virtual bool Configure(const TSerialConfig& config) = 0;
  // Raises DTR and RTS; a line without modem lines ignores it.
  virtual void RaiseDtrRts() = 0;
  // Drops what was received (input) and what was written but not passed on
  // yet (output: the system's queue towards the machine).
  virtual void Purge(bool output, bool input) = 0;
  // Bytes written that the line has not passed on yet; 0 when it cannot
  // tell (a pty passes every byte on at once).
  virtual int32_t OutputCount() { return 0; }
  // Whether the line can tell that the machine's side has taken what was
  // written (a serial device: its queue and transmitter); a pty cannot, its
  // bytes may still wait unread at the other end.
  virtual bool KnowsOutputTaken() const { return false; }
  // Waits at most ms (real time) until the device has sent what was
  // written, its transmitter and an adapter's own buffer included
  // (tcdrain); true when it has, or when the line cannot tell. A purge or
  // close after a stop sequence comes only after this.
  virtual bool Drain(uint32_t ms) {
    (void)ms;
    return true;
  }
  // Why the last Open failed, and the host path it tried.
  virtual TSerialOpenFault LastOpenFault() const { return TSerialOpenFault::kNone; }
  virtual std::string LastOpenPath() const { return std::string(); }
  virtual void Close() = 0;
  // Bytes received and waiting; -1 when the line is gone (hang-up, I/O error).
  virtual int32_t InputCount() = 0;
  // False while the line takes no byte now (held by XOFF, buffer full).
  virtual bool TakesByteNow() = 0;
  // CTS and DSR; false when the line cannot tell (a pty).
  virtual bool ReadModemLines(bool& cts, bool& dsr) = 0;
  virtual TSerialWrite WriteByte(uint8_t b) = 0;
  // One waiting byte, or -1 when none.
  virtual int ReadByte() = 0;
  // Milliseconds of the clock the waits run on.
  virtual uint32_t TickMs() = 0;
  // Pauses ms milliseconds (the pause before a character).
  virtual void DelayMs(uint32_t ms) = 0;
  // A wait with nothing to do: blocks on the device at most ms milliseconds.
  virtual void Idle(uint32_t ms, TSerialIdle what) = 0;
};

// The line of the system (termios); one for the program.
TSerialLine& SystemSerialLine();

// The host path that port n opens ("" for port 0): "COM" + n of the program
// folder when an entry of that name exists there, also a link to a device
// that is gone (opening it fails and names it), else /dev/ttyS(n-1).
std::string SerialDevicePath(uint8_t port);

}  // namespace plat
