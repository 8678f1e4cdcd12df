// The DXF import through the menus in the program sessions, and the work
// files an import writes, to compare before and after.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "support/program_runner.h"

namespace dxfsession {

using torvtest::Click;
using torvtest::Pause;
using torvtest::ReadFile;

// "Datei" -> "Importieren ..." -> "Alle ..." -> "DXF *.DXF", then the file
// dialog takes what follows.
inline std::string OpenDxfDialog() { return Click(20, 8) + Click(70, 146) + Click(185, 214) + Click(315, 345); }

// The name typed into the file dialog, no joining, the layer names as tool names.
inline std::string ImportScript(const char* name) {
  return OpenDxfDialog() + "text " + name + "\nkey Enter\n" + Pause(50) + "key n\n" + Pause(50) + "key y\n" + Pause(300);
}

// A python3 script (ezdxf) that writes the drawing to the file its argument
// names: two lines apart on "KONTUR" and a circle on "LOCH", with a text on
// "KONTUR" when asked.
inline std::string DrawingScript(bool withText) {
  std::string s = R"(
import sys
import ezdxf
doc = ezdxf.new("R12")
doc.layers.add("KONTUR")
doc.layers.add("LOCH")
msp = doc.modelspace()
msp.add_line((512.5, 310.25), (587.75, 310.25), dxfattribs={"layer": "KONTUR"})
msp.add_line((587.75, 320.5), (587.75, 360.5), dxfattribs={"layer": "KONTUR"})
msp.add_circle((550, 335), 10, dxfattribs={"layer": "LOCH"})
)";
  if (withText)
    s += "msp.add_text(\"Hallo\", dxfattribs={\"layer\": \"KONTUR\", \"height\": 5}).set_placement((520, 370))\n";
  return s + "doc.saveas(sys.argv[1])\n";
}

// The layer files and the text job, by name.
inline std::map<std::string, std::string> WorkFiles(const std::filesystem::path& home) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(home)) {
    const std::string name = entry.path().filename().string();
    if ((name.rfind("Layer", 0) == 0 && name.size() > 9 && name.substr(name.size() - 4) == ".TMP") || name == "HS01.TMP")
      files[name] = ReadFile(entry.path());
  }
  return files;
}

}  // namespace dxfsession
