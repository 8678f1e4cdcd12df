// Small Type 1 fonts built for the tests of the Type 1 import: charstrings
// written as numbers and commands, encrypted as the published format does,
// in a ".PFB" file of three segments; the ".afm" metrics as text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace importtest {

// A charstring: numbers and commands in the format's byte code.
struct TCharstring {
  std::string bytes;
  TCharstring& N(int v) {
    // One byte for small values: -107 gives 32, 0 gives 139 and 107 gives 246.
    if (v >= -107 && v <= 107) {
      bytes += char(v + 139);
    } else if (v >= 108 && v <= 1131) {
      // Two bytes with the value counted from 108: 500 leaves 392, written as 248 and 136. In the
      // branch below, -500 becomes 252 and 136.
      v -= 108;
      bytes += char(247 + v / 256);
      bytes += char(v % 256);
    } else if (v >= -1131 && v <= -108) {
      v = -v - 108;
      bytes += char(251 + v / 256);
      bytes += char(v % 256);
    } else {
      Long(v);
    }
    return *this;
  }
  // The five-byte form, whatever the value.
  TCharstring& Long(int v) {
    bytes += char(255);
    // The cast to unsigned makes the shifts give the two's complement bytes of a negative number,
    // highest first.
    for (int s = 24; s >= 0; s -= 8) bytes += char((uint32_t(v) >> s) & 0xFF);
    return *this;
  }
  TCharstring& Op(int op) {
    if (op >= 100) {
      // Byte 12 announces a second command byte: kT1Div = 112 is written as 12 12.
      bytes += char(12);
      bytes += char(op - 100);
    } else {
      bytes += char(op);
    }
    return *this;
  }
};

// Command bytes (escape commands as 100 + second byte).
enum : int {
  kT1Vmoveto = 4, kT1Rlineto = 5, kT1Hlineto = 6, kT1Vlineto = 7, kT1Rrcurveto = 8, kT1Closepath = 9,
  kT1Callsubr = 10, kT1Return = 11, kT1Hsbw = 13, kT1Endchar = 14, kT1Rmoveto = 21, kT1Hmoveto = 22,
  kT1Vhcurveto = 30, kT1Hvcurveto = 31, kT1Seac = 106, kT1Div = 112, kT1Callothersubr = 116, kT1Pop = 117,
};

// With lead set, four zero bytes are encrypted ahead of the text; a Type 1 reader throws them away
// after decrypting.
inline std::string EncryptType1(const std::string& plain, uint16_t key, bool lead) {
  std::string out;
  std::string text = lead ? std::string(4, '\0') + plain : plain;
  for (char ch : text) {
    const uint8_t c = uint8_t(uint8_t(ch) ^ (key >> 8));
    // The next key depends on the encrypted byte, not the plain one, so a reader can follow the
    // same keys. The cast keeps the key to 16 bits.
    key = uint16_t((c + key) * 52845u + 22719u);
    out += char(c);
  }
  return out;
}

struct TType1Font {
  std::vector<std::string> subrs;                                // charstring bytes
  std::vector<std::pair<std::string, std::string>> charstrings;  // name, bytes
  std::string subrCount;                                         // empty: the number of subrs
  int subrIndexShift = 0;                                        // added to each subroutine's index
  bool eexec = true;

  // Builds the private part as plain text with each charstring already encrypted under key 4330.
  // Pfb() then encrypts the whole under 55665, so charstrings are wrapped twice.
  std::string Private() const {
    std::string p = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n";
    p += "/Subrs " + (subrCount.empty() ? std::to_string(subrs.size()) : subrCount) + " array\n";
    for (size_t i = 0; i < subrs.size(); ++i) {
      // The length written before RD is that of the encrypted bytes, the four lead bytes included.
      // The one space after RD is not counted.
      const std::string e = EncryptType1(subrs[i], 4330, true);
      p += "dup " + std::to_string(int(i) + subrIndexShift) + " " + std::to_string(e.size()) + " RD " + e + " NP\n";
    }
    p += "ND\n2 index /CharStrings " + std::to_string(charstrings.size()) + " dict dup begin\n";
    for (const auto& [name, bytes] : charstrings) {
      const std::string e = EncryptType1(bytes, 4330, true);
      p += "/" + name + " " + std::to_string(e.size()) + " RD " + e + " ND\n";
    }
    p += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n";
    return p;
  }
  std::string Segment(int type, const std::string& data) const {
    std::string s;
    s += char(0x80);
    s += char(type);
    // The segment length is four bytes, lowest first, unlike the numbers in a TrueType file.
    for (int k = 0; k < 4; ++k) s += char((data.size() >> (8 * k)) & 0xFF);
    return s + data;
  }
  // Clearing eexec swaps only the word in the clear text; the encrypted segment stays the same.
  std::string Pfb() const {
    const std::string clear = "%!PS-AdobeFont-1.0: Fixture 001\n/FontName /Fixture def\ncurrentfile " +
                              std::string(eexec ? "eexec" : "closefile") + "\r\n";
    std::string trailer(512, '0');
    trailer += "\ncleartomark\n";
    // Segment type 1 is text and 2 is binary. The file ends with the marker 80 03, which has no
    // length.
    return Segment(1, clear) + Segment(2, EncryptType1(Private(), 55665, true)) + Segment(1, trailer) +
           std::string("\x80\x03", 2);
  }
};

struct TAfmGlyph {
  int code;
  std::string name;
  int llx, lly, urx, ury;
};

inline std::string Afm(const std::vector<TAfmGlyph>& glyphs, int capHeight = 1000, const std::string& fullName = "Fixture Sans") {
  std::string a = "StartFontMetrics 2.0\nComment a FullName in a comment is not the name\nFullName " + fullName +
                  "\nCapHeight " + std::to_string(capHeight) + "\nStartCharMetrics " + std::to_string(glyphs.size()) + "\n";
  for (const TAfmGlyph& g : glyphs) {
    // WX repeats the right edge of the box. For a box 50 .. 650 that is 650 while the tests expect
    // a width of 600, so a width taken from WX would show.
    a += "C " + std::to_string(g.code) + " ; WX " + std::to_string(g.urx) + " ; N " + g.name + " ; B " +
         std::to_string(g.llx) + " " + std::to_string(g.lly) + " " + std::to_string(g.urx) + " " +
         std::to_string(g.ury) + " ;\n";
  }
  return a + "EndCharMetrics\nEndFontMetrics\n";
}

}  // namespace importtest
