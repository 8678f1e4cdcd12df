// Runs the real torv in a fresh program folder and reads what it leaves:
// files, the transcript and PNG screenshots.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shipped_files.h"
#include "platform/files.h"
#include "support/host_files.h"

namespace torvtest {

namespace fs = std::filesystem;

// Message n as data/messages.tsv holds it (UTF-8, as the transcript shows it).
inline std::string MessageFileText(int n) {
  std::ifstream in(fs::path(TORV_SOURCE_DIR) / "data" / "messages.tsv");
  const std::string key = std::to_string(n) + "\t";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return "(message " + std::to_string(n) + " missing)";
}


// --- running the program ------------------------------------------------------------

struct TRunResult {
  bool finished = false;  // false: ended by the time limits
  int exitCode = -1;      // -1 when it did not exit normally
};

// Starts argv in folder with the environment changes (an empty value removes
// the variable) and lets it use at most limitSeconds of processor time: a
// run that loops is ended by the system (SIGXCPU) as fast on a loaded
// machine as on an idle one, while a run that only waits longer because
// other work holds the processor is not cut short. A run blocked for good
// uses no processor time: kWallFactor times the limit in real time ends it
// (the process group is killed).
constexpr int kWallFactor = 10;
inline TRunResult RunProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                      const fs::path& folder, int limitSeconds) {
  TRunResult result;
  // The child's environment: ours with the changes.
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq != nullptr) vars[std::string(*e, size_t(eq - *e))] = eq + 1;
  }
  for (const auto& [name, value] : env) {
    if (value.empty()) vars.erase(name);
    else vars[name] = value;
  }
  std::vector<std::string> envText;
  for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn, not fork: a fork of a sanitized test program copies its
  // large page tables; glibc's posix_spawn shares the memory until exec.
  // The child leads a process group of its own (killed as a whole).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    // As the forked child did: 126 when the folder is not there, 127 when
    // the program cannot be started.
    result.finished = true;
    result.exitCode = spawned == ENOENT && !fs::is_directory(folder) ? 126 : 127;
    return result;
  }
  // The processor-time limit, set on the child: it counts all the time the
  // child used, so the moment it is set does not matter.
  const rlimit cpu{rlim_t(limitSeconds), rlim_t(limitSeconds) + 1};
  prlimit(pid, RLIMIT_CPU, &cpu, nullptr);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds) * kWallFactor;
  // The child's process file descriptor becomes readable when it ends: the
  // wait sleeps until then or the deadline, where a sleep between looks cost
  // each of the thousand sessions half of the interval after its end.
  const int ended = int(syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (ended >= 0) close(ended);
      return result;
    }
    if (ended >= 0) {
      pollfd child{ended, POLLIN, 0};
      poll(&child, 1, int(std::min<int64_t>(left.count() + 1, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (ended >= 0) close(ended);
  // Ended by the processor-time limit: as killed after the time limit.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return result;
  result.finished = true;
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// What a fresh program folder holds: the message file, or nothing at all.
enum class TFolderStart { kMessageFile, kEmpty };

class TempFolder {
 public:
  explicit TempFolder(TFolderStart start = TFolderStart::kMessageFile) {
    char tmpl[] = "/tmp/torv_runXXXXXX";
    char* made = mkdtemp(tmpl);
    if (!made) return;
    path_ = made;
    if (start == TFolderStart::kEmpty) return;
    // The data files that stand beside an installed program.
    std::error_code ec;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / "TORV.TX0", path_ / "TORV.TX0", ec);
  }
  // TORV_KEEP_SESSION_FOLDERS set: the folder stays, to look at its shots.
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty() && std::getenv("TORV_KEEP_SESSION_FOLDERS") == nullptr) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string ReadFile(const fs::path& p) { return ReadHostFile(p); }

inline void WriteFile(const fs::path& p, const std::string& text) { WriteHostFile(p, text); }

// TORV_TRIAL_SHOTS=folder keeps what the sessions show, for a look.
// The folder a script's shots go to: that folder (made when missing) when it
// is set, otherwise `otherwise`.
inline fs::path TrialShotsFolder(const fs::path& otherwise) {
  const char* keep = std::getenv("TORV_TRIAL_SHOTS");
  if (keep == nullptr || *keep == '\0') return otherwise;
  std::error_code ec;
  fs::create_directories(keep, ec);
  return fs::path(keep);
}

// Copies the files of `from` into the TORV_TRIAL_SHOTS folder, when it is
// set, their names led by prefix: those that end in an entry of `kept` that
// starts with a dot (".png"), and those an entry names.
inline void KeepTrialShots(const fs::path& from, const std::string& prefix = "",
                           const std::vector<std::string>& kept = {".png"}) {
  const char* keep = std::getenv("TORV_TRIAL_SHOTS");
  if (keep == nullptr) return;
  std::error_code ec;
  fs::create_directories(keep, ec);
  for (const auto& entry : fs::directory_iterator(from, ec)) {
    const std::string name = entry.path().filename().string();
    const std::string ending = entry.path().extension().string();
    if (std::any_of(kept.begin(), kept.end(),
                    [&](const std::string& k) { return k == name || (!k.empty() && k.front() == '.' && k == ending); }))
      fs::copy_file(entry.path(), fs::path(keep) / (prefix + name), fs::copy_options::overwrite_existing, ec);
  }
}

// The text of a message number in the built message file, as the transcript
// shows it (UTF-8, the record's trailing blanks cut).
inline std::string BuiltMessageText(int number) {
  constexpr size_t kRecord = 42;  // 40 text bytes, CR LF
  const std::string messages = ReadFile(fs::path(TORV_BINARY_DIR) / "TORV.TX0");
  if (number < 0 || messages.size() < (size_t(number) + 1) * kRecord) return "";
  std::string text = messages.substr(size_t(number) * kRecord, 40);
  text.erase(text.find_last_not_of(' ') + 1);
  return plat::Utf8FromDos(text);
}

inline const std::string kTorv = std::string(TORV_BINARY_DIR) + "/torv";

// A session's machine output goes to the "COM<n>" entries of its program
// folder; a port without one would open this machine's own /dev/ttyS device.
// For the run, every port 1..8 the test did not set up is a plain file (the
// port then opens on no serial device); the files go again after the run, so
// a later link of the test's own is not in their way.
class TSessionSerialPorts {
 public:
  explicit TSessionSerialPorts(const fs::path& folder) {
    for (int n = 1; n <= 8; ++n) {
      const fs::path port = folder / ("COM" + std::to_string(n));
      std::error_code ec;
      if (fs::symlink_status(port, ec).type() != fs::file_type::not_found) continue;
      std::ofstream(port).flush();
      made_.push_back(port);
    }
  }
  ~TSessionSerialPorts() {
    for (const fs::path& port : made_) {
      std::error_code ec;
      fs::remove(port, ec);
    }
  }
  TSessionSerialPorts(const TSessionSerialPorts&) = delete;
  TSessionSerialPorts& operator=(const TSessionSerialPorts&) = delete;

 private:
  std::vector<fs::path> made_;
};

// Every screenshot a run's script takes is checked for a progress bar left
// in the status row (defined below, after the PNG reader).
inline void ExpectNoProgressBarLeft(const std::string& script, const fs::path& folder);

// Runs torv headless in a fresh program folder with the script; extra holds
// further environment variables (TORV_CLOCK and TZ for a fixed clock).
inline TRunResult RunHeadless(const TempFolder& home, const std::string& script,
                              const std::map<std::string, std::string>& extra = {}) {
  WriteFile(home.Path() / "script.txt", script);
  std::map<std::string, std::string> env = {{"TORV_VIDEO", "headless"},
                                            {"TORV_SCREEN", ""},
                                            {"TORV_SCRIPT", (home.Path() / "script.txt").string()},
                                            {"TORV_TRANSCRIPT", (home.Path() / "transcript.txt").string()},
                                            {"TORV_HOME", home.Path().string()}};
  for (const auto& [name, value] : extra) env[name] = value;
  const TSessionSerialPorts ports(home.Path());
  const TRunResult run = RunProgram({kTorv}, env, home.Path(), 60);
  ExpectNoProgressBarLeft(script, home.Path());
  return run;
}

// Runs torv headless in the program folder home with the arguments after the
// program name, started from the folder start (home when empty).
inline TRunResult RunHeadlessWithArguments(const TempFolder& home, const std::string& script,
                                           const std::vector<std::string>& arguments, const fs::path& start = {}) {
  WriteFile(home.Path() / "script.txt", script);
  std::vector<std::string> argv = {kTorv};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const TSessionSerialPorts ports(home.Path());
  const TRunResult run = RunProgram(argv,
                    {{"TORV_VIDEO", "headless"},
                     {"TORV_SCREEN", ""},
                     {"TORV_SCRIPT", (home.Path() / "script.txt").string()},
                     {"TORV_TRANSCRIPT", (home.Path() / "transcript.txt").string()},
                     {"TORV_HOME", home.Path().string()}},
                    start.empty() ? home.Path() : start, 60);
  ExpectNoProgressBarLeft(script, start.empty() ? home.Path() : start);
  return run;
}

// Runs torv headless with a client area of the given size ("1024x768") in the
// program folder, which keeps what earlier runs left; the script is left in
// it as "script.txt", the transcript goes on in "transcript.txt".
inline TRunResult RunHeadlessIn(const fs::path& folder, const std::string& script, const std::string& screen) {
  WriteFile(folder / "script.txt", script);
  const TSessionSerialPorts ports(folder);
  const TRunResult run = RunProgram({kTorv},
                    {{"TORV_VIDEO", "headless"},
                     {"TORV_SCREEN", screen},
                     {"TORV_SCRIPT", (folder / "script.txt").string()},
                     {"TORV_TRANSCRIPT", (folder / "transcript.txt").string()},
                     {"TORV_HOME", folder.string()}},
                    folder, 60);
  ExpectNoProgressBarLeft(script, folder);
  return run;
}

// Runs torv in a real SDL window under Xvfb in the program folder with the
// script (left in the folder as "script.txt"); limitSeconds as RunProgram.
inline TRunResult RunUnderXvfb(const TempFolder& home, const std::string& script, int limitSeconds) {
  WriteFile(home.Path() / "script.txt", script);
  // The desktop bus library that SDL loads keeps a block at exit, which the
  // leak checker of sanitized builds would report; the headless runs keep
  // checking the program's own memory.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  const TSessionSerialPorts ports(home.Path());
  const TRunResult run = RunProgram({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", kTorv},
                    {{"TORV_VIDEO", ""},
                     {"TORV_SCREEN", ""},
                     {"TORV_SCRIPT", (home.Path() / "script.txt").string()},
                     {"TORV_TRANSCRIPT", ""},
                     {"TORV_HOME", home.Path().string()},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"ASAN_OPTIONS", asanOptions}},
                    home.Path(), limitSeconds);
  ExpectNoProgressBarLeft(script, home.Path());
  return run;
}

// --- reading the screenshot -----------------------------------------------------------

// An 8-bit RGB picture read from a PNG file; empty on any fault.
struct TPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  std::string error;
  uint32_t At(int x, int y) const {
    const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

inline uint32_t Be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

// Decodes through the system's zlib, loaded at run time.
inline TPicture ReadPng(const fs::path& file) {
  TPicture pic;
  std::string data = ReadFile(file);
  if (data.size() < 8 || data.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) {
    pic.error = "no PNG signature";
    return pic;
  }
  std::string idat;
  int depth = 0, colourType = -1, interlace = -1;
  for (size_t at = 8; at + 12 <= data.size();) {
    uint32_t len = Be32(data, at);
    if (len > data.size() - at - 12) {
      pic.error = "chunk runs past the end";
      return pic;
    }
    std::string type = data.substr(at + 4, 4);
    if (type == "IHDR" && len >= 13) {
      pic.width = int(Be32(data, at + 8));
      pic.height = int(Be32(data, at + 12));
      depth = uint8_t(data[at + 16]);
      colourType = uint8_t(data[at + 17]);
      interlace = uint8_t(data[at + 20]);
    } else if (type == "IDAT") {
      idat.append(data, at + 8, len);
    }
    at += 12 + size_t(len);
  }
  if (pic.width <= 0 || pic.height <= 0 || pic.width > 16384 || pic.height > 16384 || depth != 8 ||
      colourType != 2 || interlace != 0) {
    pic.error = "not an 8-bit RGB picture";
    return pic;
  }
  using TUncompress = int (*)(uint8_t*, unsigned long*, const uint8_t*, unsigned long);
  void* zlib = dlopen("libz.so.1", RTLD_NOW);
  auto uncompress = zlib ? reinterpret_cast<TUncompress>(dlsym(zlib, "uncompress")) : nullptr;
  if (!uncompress) {
    pic.error = "zlib (libz.so.1) is missing";
    return pic;
  }
  size_t stride = size_t(pic.width) * 3;
  std::vector<uint8_t> raw((stride + 1) * size_t(pic.height));
  unsigned long rawLen = raw.size();
  int rc = uncompress(raw.data(), &rawLen, reinterpret_cast<const uint8_t*>(idat.data()), idat.size());
  dlclose(zlib);
  if (rc != 0 || rawLen != raw.size()) {
    pic.error = "picture data does not inflate to its size";
    return pic;
  }
  pic.rgb.resize(stride * size_t(pic.height));
  for (int y = 0; y < pic.height; ++y) {
    uint8_t filter = raw[size_t(y) * (stride + 1)];
    const uint8_t* in = &raw[size_t(y) * (stride + 1) + 1];
    uint8_t* out = &pic.rgb[size_t(y) * stride];
    if (filter == 0) {  // the program's own shots: rows as they are
      std::memcpy(out, in, stride);
      continue;
    }
    const uint8_t* up = y > 0 ? out - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= 3 ? out[i - 3] : 0, b = up ? up[i] : 0, c = (up && i >= 3) ? up[i - 3] : 0;
      int pred = 0;
      switch (filter) {
        case 0: pred = 0; break;
        case 1: pred = a; break;
        case 2: pred = b; break;
        case 3: pred = (a + b) / 2; break;
        case 4: {
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default:
          pic.error = "unknown row filter";
          pic.rgb.clear();
          return pic;
      }
      out[i] = uint8_t(in[i] + pred);
    }
  }
  return pic;
}

// --- progress bars left behind --------------------------------------------------------

// The progress box of long work: 168 x 17 pixels at the right end of the
// status row (rows 51 to 67), outlined in red. A shot that shows its top and
// bottom edges red holds a bar.
inline bool ShowsProgressBar(const TPicture& pic) {
  constexpr int kTop = 51, kBottom = 67, kWidth = 168;
  if (pic.width < kWidth || pic.height <= kBottom) return false;
  auto red = [](uint32_t c) { return (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) < 90 && (c & 0xFF) < 90; };
  int edges = 0;
  for (int x = pic.width - kWidth; x < pic.width; ++x) edges += red(pic.At(x, kTop)) + red(pic.At(x, kBottom));
  return edges > 2 * kWidth * 9 / 10;
}

// The script line before a shot taken while long work still runs, where a
// bar belongs (script::ShotDuringWork writes both).
inline const std::string kShotDuringWork = "# shot during work";

// Shots are taken after the commands they follow have ended, where no
// progress bar may be left; a shot the script marks as taken during work
// is not judged. A shot that is missing or unreadable is left to the test.
inline void ExpectNoProgressBarLeft(const std::string& script, const fs::path& folder) {
  std::istringstream lines(script);
  std::string line, previous;
  for (; std::getline(lines, line); previous = line) {
    if (line.rfind("shot ", 0) != 0 || previous == kShotDuringWork) continue;
    fs::path file = line.substr(5);
    if (file.is_relative()) file = folder / file;
    if (!fs::exists(file)) continue;
    const TPicture pic = ReadPng(file);
    if (pic.error.empty() && ShowsProgressBar(pic))
      ADD_FAILURE() << "a progress bar is left on the screen in " << file.string();
  }
}

// --- records in files the program writes -----------------------------------------------

// A 13-byte vector record as the layer and drawing files hold it.
struct TFileRecord {
  uint8_t type;
  float x, y, z;
};

// The whole records between the byte offsets from and to (to is cut to the
// bytes there are).
inline std::vector<TFileRecord> ParseRecords(const std::string& bytes, size_t from, size_t to) {
  std::vector<TFileRecord> out;
  to = std::min(to, bytes.size());
  for (size_t i = from; i + 13 <= to; i += 13) {
    TFileRecord r{};
    r.type = uint8_t(bytes[i]);
    std::memcpy(&r.x, bytes.data() + i + 1, 4);
    std::memcpy(&r.y, bytes.data() + i + 5, 4);
    std::memcpy(&r.z, bytes.data() + i + 9, 4);
    out.push_back(r);
  }
  return out;
}

// The message boxes of a transcript, one "msgbox|" line each.
inline std::vector<std::string> MessageBoxLines(const std::string& transcript) {
  std::vector<std::string> boxes;
  for (size_t at = transcript.find("msgbox|"); at != std::string::npos; at = transcript.find("msgbox|", at + 1))
    boxes.push_back(transcript.substr(at, transcript.find('\n', at) - at));
  return boxes;
}

// --- script lines and picture regions -------------------------------------------------

// Lets the program take n polls of its input wait: pacing by the program's
// own waits, not by the clock, so that a slow machine loses no click.
inline std::string Pause(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "wait 1\n";
  return s;
}

// A key for a message box alone, and a line that lets the next come only
// once the program waits for input: work that polls for Esc meanwhile (at
// the pace of a machine on a serial line) takes neither.
inline std::string Answer(const char* key) { return std::string("answer ") + key + "\n"; }
inline std::string Idle() { return "idle\n"; }
// Holds the lines after it until the file (in the run's folder) exists.
inline std::string Await(const std::string& file) { return "await " + file + "\n"; }

// The mouse rests on the point, clicks there and the program acts on it.
inline std::string Click(int x, int y, const char* button = "left") {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\n" + Pause(20) + "click " + at + " " + button + "\n" + Pause(300);
}

// The typed lines of the sessions: a key, a text typed into the field that
// has the focus then Enter, a screenshot into the run's folder. In a
// namespace of their own, so that the lookup by a TempFolder argument does
// not meet them beside a run test's own helper of the same name.
namespace script {

inline std::string Key(const char* name) { return std::string("key ") + name + "\n" + Pause(300); }
inline std::string Typed(const std::string& text) { return "wait 1\ntext " + text + "\n" + Pause(50) + Key("Enter"); }
// Line k (from 1) of the side menu: on 1024 x 768 its lines are 17 pixels
// high from y 76.
inline std::string SideLine(int k) { return Click(920, 76 + 17 * (k - 1)); }
// A drawing command that takes one point per run ("Zeichnen > Linienzug")
// has ended after each point: the program waits for a command again, where
// typed digits are hot keys and a blank starts the handle transform. Enter
// with the mouse in the drawing at (x, y) gives the command again, as a
// click there would; then the point is typed into its prompt.
inline std::string TypedAgain(const std::string& text, int x = 400, int y = 300) {
  return "move " + std::to_string(x) + " " + std::to_string(y) + "\n" + Pause(20) + Key("Enter") + Typed(text);
}
inline std::string Shot(const TempFolder& home, const char* name) {
  return "shot " + (home.Path() / name).string() + "\n";
}
// A shot while long work runs: its progress bar is not a leftover.
inline std::string ShotDuringWork(const TempFolder& home, const char* name) {
  return kShotDuringWork + "\n" + Shot(home, name);
}

}  // namespace script

// Pixels of the rectangle (corners included) darker than the sum of their
// three channels: text, lines, a dialog's title bar.
inline int CountDark(const TPicture& pic, int x1, int y1, int x2, int y2, int darkerThan = 200) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const uint32_t c = pic.At(x, y);
      n += int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF) < darkerThan;
    }
  return n;
}

// Pixels of the rectangle that are not white.
inline int CountInked(const TPicture& pic, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += pic.At(x, y) != 0xFFFFFFu;
  return n;
}

// Pixels of the rectangle that differ between two pictures; -1 when the
// pictures differ in size or the rectangle leaves them.
inline int CountChanged(const TPicture& a, const TPicture& b, int x1, int y1, int x2, int y2) {
  if (a.width != b.width || a.height != b.height || x2 >= a.width || y2 >= a.height) return -1;
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

// The data files of the build that stand beside an installed program (the
// program's own list), copied over older ones.
inline void CopyShippedFiles(const fs::path& folder) {
  for (const std::string& name : ShippedFileNames()) {
    std::error_code ec;
    fs::copy_file(fs::path(TORV_BINARY_DIR) / name, folder / name, fs::copy_options::overwrite_existing, ec);
  }
}
// A fresh program folder holding the shipped files: the home of a suite.
inline std::unique_ptr<TempFolder> ShippedHome() {
  auto home = std::make_unique<TempFolder>();
  CopyShippedFiles(home->Path());
  return home;
}
// The shipped files copied into home and the script run there to its end:
// the run finishes with exit code 0; transcript is the run's.
inline ::testing::AssertionResult RunShippedSession(const TempFolder& home, const std::string& script,
                                                    std::string& transcript) {
  CopyShippedFiles(home.Path());
  const TRunResult run = RunHeadless(home, script);
  transcript = ReadFile(home.Path() / "transcript.txt");
  if (!run.finished) return ::testing::AssertionFailure() << "the run did not finish";
  if (run.exitCode != 0) return ::testing::AssertionFailure() << "exit code " << run.exitCode << "\n" << transcript;
  return ::testing::AssertionSuccess();
}

// The start of a program folder with the shipped fonts. The start sequence
// and its pause take script lines as they poll, so pauses let the start
// finish before whatever the test scripts next (a message box skips the
// pauses left over).
inline std::string StartScript() {
  std::string script;
  for (int i = 0; i < 1500; ++i) script += "wait 1\n";
  // The start panel is offered once after the start: a right click closes it.
  script += "click 4 300 right\nwait 10\n";
  return script;
}

}  // namespace torvtest
