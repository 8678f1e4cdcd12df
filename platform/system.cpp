// Small system services: clock (virtual when headless), sounds, outside
// programs, clipboard, the desktop opener and machine facts.
//
// Contents: clock - sounds - outside programs - clipboard - machine facts.
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>


#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/sdl_library.h"
#include "platform/system.h"
#include "platform/x11_clipboard.h"

// Gives the program its clock, sounds, outside programs and clipboard, with SystemState holding
// what they share between calls. A headless run reads a virtual clock that moves only by reads,
// sleeps and explicit advances, opens no audio device or system clipboard, and writes desktop
// opens to the transcript. Programs started without waiting leave their process ids in
// SystemState, and the next such start collects those that have ended. The clipboard goes through
// SDL while its video system runs and otherwise stays in SystemState; pictures set here are held
// in SystemState in both cases.
extern char** environ;

namespace plat {

// Microseconds from a clock that setting the date does not move, so differences between two
// readings are usable as durations.
int64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

namespace {

int64_t WallUs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Takes both clocks at one moment: the monotonic start is the zero of TickMs, the wall start is
// the base of headless dates. ParseFixedClock leaves the wall start alone when the variable is
// unset or unreadable, so the real time then stands.
TSystemState StartSystemState() {
  TSystemState s;
  s.startMonotonicUs = MonotonicUs();
  s.startWallUs = WallUs();
  // Scripted runs may start at a fixed time, so that dates they write repeat.
  ParseFixedClock(std::getenv("TORV_CLOCK"), s.startWallUs);
  return s;
}

// Every clock read of a headless run moves the virtual clock on a little, so
// a loop that waits for the clock always ends.
constexpr uint64_t kClockReadUs = 5;

}  // namespace

// Accepts decimal digits alone, as seconds since 1970 UTC, and writes microseconds: "90" gives
// 90000000. A sign, a blank or any other character gives false, and wallUs is written only on
// success.
bool ParseFixedClock(const char* text, int64_t& wallUs) {
  constexpr int64_t kLastSecond = 253402300799;  // 9999-12-31 23:59:59 UTC
  if (text == nullptr || *text == '\0') return false;
  int64_t seconds = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    seconds = seconds * 10 + (*c - '0');
    // Checked after each digit, so the value stays small enough that neither the next
    // multiplication by ten nor the final one by 1000000 can overflow 64 bits.
    if (seconds > kLastSecond) return false;
  }
  wallUs = seconds * 1000000;
  return true;
}

// Initialised during program start-up, so TORV_CLOCK is read once and a later change of the
// environment has no effect.
TSystemState SystemState = StartSystemState();

// --- clock ---------------------------------------------------------------------------

void AdvanceVirtualClock(uint64_t microseconds) { SystemState.virtualUs += microseconds; }

// Milliseconds since the start, cut to 32 bits: the count wraps to 0 after about 49.7 days, so
// compare times by unsigned difference. Headless, 200 reads at 5 microseconds each add up to one
// millisecond.
uint32_t TickMs() {
  if (IsHeadless()) {
    SystemState.virtualUs += kClockReadUs;
    return uint32_t(SystemState.virtualUs / 1000);
  }
  return uint32_t((MonotonicUs() - SystemState.startMonotonicUs) / 1000);
}

TLocalTime LocalTimeNow() {
  int64_t us;
  if (IsHeadless()) {
    SystemState.virtualUs += kClockReadUs;
    us = SystemState.startWallUs + int64_t(SystemState.virtualUs);
  } else {
    us = WallUs();
  }
  const int64_t second = us / 1000000;
  TSystemState& s = SystemState;
  // The broken-down time is kept for as long as the second and the C library's zone variables stay
  // the same, which spares localtime_r on repeated reads. The zone names are compared as pointers,
  // not as text.
  if (!s.localSecondKnown || s.localSecond != second || s.localZoneOffset != timezone ||
      s.localZoneDaylight != daylight || s.localZoneNames[0] != tzname[0] || s.localZoneNames[1] != tzname[1]) {
    time_t seconds = time_t(second);
    tm parts{};
    localtime_r(&seconds, &parts);
    TLocalTime& t = s.localParts;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.weekday = parts.tm_wday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    // The zone as localtime_r left it (its first call reads it).
    s.localSecondKnown = true;
    s.localSecond = second;
    s.localZoneOffset = timezone;
    s.localZoneDaylight = daylight;
    s.localZoneNames[0] = tzname[0];
    s.localZoneNames[1] = tzname[1];
  }
  // The milliseconds are set on a copy, outside the kept parts, because they change within the
  // second: 1500000 microseconds is second 1, millisecond 500.
  TLocalTime t = s.localParts;
  t.millisecond = int((us / 1000) % 1000);
  return t;
}

// Headless, the full time passes at once on the virtual clock and nothing blocks.
void SleepMs(uint32_t ms) {
  if (IsHeadless()) {
    AdvanceVirtualClock(uint64_t(ms) * 1000);
    return;
  }
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // nanosleep writes the time still left back into ts, so a sleep broken by a signal goes on with
  // the rest instead of starting over.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// --- sounds --------------------------------------------------------------------------------

namespace {

// Opens the audio device once; false without one (and always when headless).
bool AudioReady() {
  if (IsHeadless()) return false;
  if (SystemState.audioTried) return SystemState.audioDevice != 0;
  // Set before the attempt, so a failure is remembered too and later sounds do not try the device
  // again.
  SystemState.audioTried = true;
  if (!LoadSdl()) return false;
  if (SdlCalls.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  SDL_AudioSpec have{};
  SDL_AudioDeviceID device = SdlCalls.SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    // Balances the SDL_InitSubSystem above when no device could be opened.
    SdlCalls.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SystemState.audioDevice = device;
  SystemState.audioRate = have.freq;
  // SDL opens a device paused; without this call queued samples would never be heard.
  SdlCalls.SDL_PauseAudioDevice(device, 0);
  return true;
}

// Appends a sine tone that fades out, so notes do not click.
void AppendTone(std::vector<int16_t>& samples, double frequency, int ms, double volume) {
  // The rate is known only once AudioReady has opened the device, and the first sound is built
  // before that. The fallback of 44100 is the same rate AudioReady asks for.
  int rate = SystemState.audioRate > 0 ? SystemState.audioRate : 44100;
  int n = rate * ms / 1000;
  for (int i = 0; i < n; ++i) {
    double t = double(i) / rate;
    // The volume climbs from 0 over the first 5 milliseconds (about 220 samples at 44100), while
    // the decay falls from 1 to about 0.018 at the end. Both ends are thus near silence.
    double attack = std::min(1.0, i / (rate * 0.005));
    double decay = std::exp(-4.0 * i / n);
    samples.push_back(int16_t(32767.0 * volume * attack * decay * std::sin(2.0 * M_PI * frequency * t)));
  }
}

bool PlaySamples(const std::vector<int16_t>& samples) {
  if (!AudioReady()) return false;
  // Drops what is still queued, so a new sound replaces the old one instead of waiting behind it.
  SdlCalls.SDL_ClearQueuedAudio(SystemState.audioDevice);
  const uint32_t bytes = uint32_t(samples.size() * sizeof(int16_t));
  return SdlCalls.SDL_QueueAudio(SystemState.audioDevice, samples.data(), bytes) == 0;
}

bool SameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

// Knows two aliases, compared without regard to case. False means an unknown alias or that the
// samples could not be queued, which includes each headless run.
bool PlaySoundAlias(const std::string& alias) {
  std::vector<int16_t> samples;
  if (SameNoCase(alias, "SystemStart")) {
    AppendTone(samples, 523.25, 140, 0.35);
    AppendTone(samples, 659.25, 140, 0.35);
    AppendTone(samples, 783.99, 320, 0.35);
  } else if (SameNoCase(alias, "Ding")) {
    AppendTone(samples, 1046.5, 350, 0.4);
  } else {
    return false;
  }
  return PlaySamples(samples);
}

bool StopSound() {
  // Does not open the device: if none was opened before, there is nothing to stop and the result
  // is false.
  if (IsHeadless() || SystemState.audioDevice == 0) return false;
  SdlCalls.SDL_ClearQueuedAudio(SystemState.audioDevice);
  return true;
}

void MessageBeep(int type) {
  // Counted before the headless return, so BeepCount also tells of beeps nobody could hear.
  ++SystemState.beepCount;
  if (IsHeadless()) return;
  std::vector<int16_t> samples;
  AppendTone(samples, type == -1 ? 750.0 : 880.0, 160, 0.35);
  if (!PlaySamples(samples)) {
    // Without a working audio device the terminal bell stands in; the flush sends it at once.
    std::fputs("\a", stderr);
    std::fflush(stderr);
  }
}

int BeepCount() { return SystemState.beepCount; }

// --- outside programs ------------------------------------------------------------------

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::string current;
  // inArgument is kept apart from current so that a quoted empty argument still counts. Quotes
  // only switch the meaning of blanks and are dropped: a "b c"d "" gives three arguments, a, b cd
  // and an empty one. An unclosed quote runs to the end of the line.
  bool inArgument = false, quoted = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      inArgument = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (inArgument) args.push_back(current);
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) args.push_back(current);
  return args;
}

namespace {

// Collects ended children without blocking, so they do not remain as zombies. An id that is no
// longer our child (ECHILD) is dropped as well.
void ReapStartedPrograms() {
  std::vector<int>& pids = SystemState.startedPrograms;
  for (size_t i = 0; i < pids.size();) {
    int status = 0;
    pid_t r = waitpid(pid_t(pids[i]), &status, WNOHANG);
    // After an erase the next id has moved to position i, so i advances only when nothing was
    // removed.
    if (r == pid_t(pids[i]) || (r < 0 && errno == ECHILD)) pids.erase(pids.begin() + long(i));
    else ++i;
  }
}

// Starts the arguments (Windows code page) without a shell; -1 when the
// program cannot be started.
pid_t SpawnHostArguments(std::vector<std::string> hostArgs) {
  if (hostArgs.empty() || hostArgs[0].empty()) return -1;
  std::vector<char*> argv;
  // argv points into the strings of hostArgs, which is taken by value and lives until the spawn
  // has returned.
  for (std::string& a : hostArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // Looks the program up in PATH when its name has no slash. The error comes back as the return
  // value, not in errno, hence strerror(rc) below.
  int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    std::fprintf(stderr, "torv: cannot start %s: %s\n", argv[0], std::strerror(rc));
    return -1;
  }
  return pid;
}

// Converts each argument separately from the Windows code page to UTF-8, after any splitting has
// been done.
pid_t SpawnArguments(const std::vector<std::string>& winArgs) {
  std::vector<std::string> hostArgs;
  for (const std::string& a : winArgs) hostArgs.push_back(wnd::Utf8FromWin(a));
  return SpawnHostArguments(std::move(hostArgs));
}

}  // namespace

bool RunArgumentList(const std::vector<std::string>& hostArgs) {
  ReapStartedPrograms();
  pid_t pid = SpawnHostArguments(hostArgs);
  if (pid < 0) return false;
  SystemState.startedPrograms.push_back(int(pid));
  return true;
}

bool RunCommandLine(const std::string& commandLine) {
  ReapStartedPrograms();
  pid_t pid = SpawnArguments(SplitCommandLine(commandLine));
  if (pid < 0) return false;
  SystemState.startedPrograms.push_back(int(pid));
  return true;
}

// The id is not put into startedPrograms, because the wait here collects the child itself. The
// result is -1 when the program cannot start, the wait fails or a signal ended it, else its exit
// code.
int RunCommandLineAndWait(const std::string& commandLine) {
  pid_t pid = SpawnArguments(SplitCommandLine(commandLine));
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunArgumentListAndWait(const std::vector<std::string>& hostArgs) {
  pid_t pid = SpawnHostArguments(hostArgs);
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns the process id, or -1 when the start failed. The id stays out of startedPrograms, so
// ReapStartedPrograms cannot take the exit status that ArgumentListEnded is to collect.
int StartArgumentList(const std::vector<std::string>& hostArgs) { return int(SpawnHostArguments(hostArgs)); }

// Polls every 2 milliseconds until the child has ended or about waitMs has passed; with 0 it looks
// once. False means still running. True with exitCode -1 covers a failed start, a child ended by a
// signal and one already collected, so an id gives its exit code only once.
bool ArgumentListEnded(int pid, int& exitCode, int waitMs) {
  exitCode = -1;
  if (pid <= 0) return true;
  int status = 0;
  pid_t done = 0;
  for (int waited = 0;; waited += 2) {
    done = waitpid(pid_t(pid), &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0 || waited >= waitMs) break;
    const timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  if (done == 0) return false;
  if (done == pid_t(pid) && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
  return true;
}

bool OpenWithDesktop(const std::string& target) {
  if (IsHeadless()) {
    TranscriptLine("open|" + wnd::Utf8FromWin(target));
    return true;
  }
  ReapStartedPrograms();
  // The target is one argument, whatever blanks it holds.
  pid_t pid = SpawnArguments({"xdg-open", target});
  if (pid < 0) return false;
  SystemState.startedPrograms.push_back(int(pid));
  return true;
}

// --- clipboard -------------------------------------------------------------------------------

namespace {
// The system clipboard is used when an SDL window system is running.
bool SystemClipboard() { return !IsHeadless() && LoadSdl() && SdlCalls.SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

bool SetClipboardText(const std::string& winText) {
  // Text displaces the program's own picture, as SetClipboardPicture in turn displaces the text.
  SystemState.clipboardHasPicture = false;
  SystemState.clipboardPicture = TPixelBlock();
  if (SystemClipboard()) return SdlCalls.SDL_SetClipboardText(wnd::Utf8FromWin(winText).c_str()) == 0;
  SystemState.clipboardText = winText;
  SystemState.clipboardHasText = true;
  return true;
}

bool GetClipboardText(std::string& winText) {
  winText.clear();
  if (SystemClipboard()) {
    if (!SdlCalls.SDL_HasClipboardText()) return false;
    char* utf8 = SdlCalls.SDL_GetClipboardText();
    if (!utf8) return false;
    winText = wnd::WinFromUtf8(utf8);
    // Read before SDL_free releases the buffer. Empty text from the system clipboard counts as no
    // text.
    bool any = utf8[0] != '\0';
    SdlCalls.SDL_free(utf8);
    return any;
  }
  if (!SystemState.clipboardHasText) return false;
  winText = SystemState.clipboardText;
  return true;
}

namespace {
// The window system's clipboard picture while an SDL window runs under X11.
bool WindowSystemPicture(TPixelBlock& out) {
  if (!SystemClipboard()) return false;
  const char* driver = SdlCalls.SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0 && GetX11ClipboardPicture(out);
}

// A count that changes when the window system's picture does: a hash of its pixels.
uint32_t WindowSystemPictureHash() {
  // Fetches the whole picture on each call, so the cost grows with its size. No picture gives 0,
  // which leaves the program's own count alone in ClipboardPictureStamp.
  TPixelBlock picture;
  if (!WindowSystemPicture(picture)) return 0;
  uint32_t h = 2166136261u ^ uint32_t(picture.width) ^ uint32_t(picture.height) << 16;
  for (uint32_t p : picture.pixels) h = (h ^ p) * 16777619u;
  return h;
}
}  // namespace

bool ClipboardHasPicture() {
  // The program's own picture answers first, which saves fetching the one of the window system.
  if (SystemState.clipboardHasPicture) return true;
  TPixelBlock picture;
  return WindowSystemPicture(picture);
}

// Compare it for equality only: adding a hash means that a newer picture can have a smaller stamp.
uint32_t ClipboardPictureStamp() { return SystemState.clipboardPictureStamp + WindowSystemPictureHash(); }

bool GetClipboardPicture(TPixelBlock& out) {
  // A picture copied in another program comes before the program's own.
  if (WindowSystemPicture(out)) return true;
  if (!SystemState.clipboardHasPicture) {
    out = TPixelBlock();
    return false;
  }
  out = SystemState.clipboardPicture;
  return true;
}

bool SetClipboardPicture(const TPixelBlock& block) {
  // The pixel count must match the size exactly, so a 2 by 3 picture needs 6 pixels. A refused
  // block leaves the clipboard as it was.
  if (block.width <= 0 || block.height <= 0 ||
      block.pixels.size() != size_t(block.width) * size_t(block.height))
    return false;
  SystemState.clipboardPicture = block;
  SystemState.clipboardHasPicture = true;
  ++SystemState.clipboardPictureStamp;
  SystemState.clipboardHasText = false;
  SystemState.clipboardText.clear();
  if (SystemClipboard()) SdlCalls.SDL_SetClipboardText("");
  return true;
}

// --- machine facts ----------------------------------------------------------------------------

uint64_t TotalPhysicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 for a value it cannot tell; the result is then 0.
  if (pages <= 0 || pageSize <= 0) return 0;
  return uint64_t(pages) * uint64_t(pageSize);
}

std::string ExecutableHostPath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return std::string();
    // readlink cuts a long path without an error and adds no terminating zero. Only a result
    // shorter than the buffer is surely complete; one that fills all 4096 bytes is read again with
    // 8192.
    if (size_t(n) < buffer.size()) return std::string(buffer.data(), size_t(n));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace plat
