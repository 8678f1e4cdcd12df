// The text jobs of the text benches: lines of 100 printable characters,
// 10 mm high, 100 mm wide, left-bottom aligned in rows 12 mm apart (500
// rows, then again from the bottom).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "frame/text_records.h"
#include "model/text_job.h"

namespace benchsupport {

// The job of count lines: line l in the font fontOf(l) on the layer
// layerOf(l), its characters 33 + (7 l + shift + i) % 94.
inline std::string MakeBenchTextJob(int count, int shift, const std::function<std::string(int)>& fontOf,
                                    const std::function<uint16_t(int)>& layerOf) {
  TTextJobHead head;
  InitTextJobHead(head);
  head.lineCount = int16_t(count);
  std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
  for (int l = 0; l < count; ++l) {
    TTextLine line{};
    MakeDefaultTextParams(line.params);
    TTextParams& p = line.params;
    const std::string font = fontOf(l);
    p.fontName[0] = static_cast<uint8_t>(font.size());
    std::memcpy(p.fontName + 1, font.data(), font.size());
    p.capitals = 'K';
    p.x = 0;
    p.y = static_cast<float>(l % 500) * 12.0f;
    p.height = 10;
    p.kind = 'V';
    p.widthFactor = 1;
    p.textWidth = 100;
    p.alignment = kAlignLeftBottom;
    p.direction = 'P';
    p.text[0] = 100;
    for (int i = 0; i < 100; ++i) p.text[1 + i] = static_cast<uint8_t>(33 + (l * 7 + i + shift) % 94);
    p.layer = layerOf(l);
    bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
  }
  return bytes;
}

}  // namespace benchsupport
