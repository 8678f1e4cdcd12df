// Printed pages read back by outside readers (poppler-utils): the page size
// that pdfinfo reports and the page as pdftoppm renders it, in grey.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace torvtest {

// Runs argv (no shell) and gives what it wrote to its standard output; false
// when it could not be started or did not exit with 0.
inline bool CaptureToolOutput(const std::vector<std::string>& argv, std::string& out) {
  out.clear();
  int fds[2];
  if (argv.empty() || pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Whether an executable of that name is in one of the PATH folders.
inline bool ToolOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The first page's size in millimetres as pdfinfo reports it ("Page size:
// 595.276 x 841.89 pts"); false when it cannot be read.
inline bool PdfPageSizeMm(const std::filesystem::path& pdf, double& widthMm, double& heightMm) {
  std::string out;
  if (!CaptureToolOutput({"pdfinfo", pdf.string()}, out)) return false;
  const size_t at = out.find("Page size:");
  if (at == std::string::npos) return false;
  double w = 0, h = 0;
  if (std::sscanf(out.c_str() + at, "Page size: %lf x %lf pts", &w, &h) != 2) return false;
  widthMm = w / 72.0 * 25.4;
  heightMm = h / 72.0 * 25.4;
  return true;
}

// A grey picture, one byte per pixel, rows top-down.
struct TGreyPage {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The first page rendered by pdftoppm at dpi dots per inch; empty on any
// fault. The picture is made in folder.
inline TGreyPage RenderPdfGrey(const std::filesystem::path& pdf, int dpi, const std::filesystem::path& folder) {
  TGreyPage page;
  const std::filesystem::path prefix = folder / "rendered";
  std::string out;
  if (!CaptureToolOutput({"pdftoppm", "-gray", "-r", std::to_string(dpi), "-singlefile", pdf.string(), prefix.string()},
                         out))
    return page;
  const std::string pgm = ReadHostFile(prefix.string() + ".pgm");
  int w = 0, h = 0, maxv = 0, used = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &w, &h, &maxv, &used) != 3 || maxv != 255 || w <= 0 || h <= 0)
    return page;
  const size_t start = size_t(used) + 1;  // one white-space byte after the header
  if (pgm.size() < start + size_t(w) * size_t(h)) return page;
  page.width = w;
  page.height = h;
  page.pixels.assign(pgm.begin() + long(start), pgm.begin() + long(start + size_t(w) * size_t(h)));
  return page;
}

}  // namespace torvtest
