// The question whether the text objects take part in a whole-drawing transform.
#include "text/text_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad/drawing_transforms.h"
#include "cad/snapping.h"
#include "frame/data_slots.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "model/text_job.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "ui/common_dialogs.h"
#include "ui/ui_screen.h"

namespace text_objects_test {

namespace {

using uitest::TScreen;

// The centre of the question's button n (1-3), laid out as the question lays itself out.
std::pair<int, int> ButtonCentre(int n) {
  const std::string text = GetMessageText(512, -39) + "\r\n(" + GetMessageText(348, -39) + ")?";
  std::string lines[6];
  const int count = SplitMessageLines(text, lines);
  const std::string captions[3] = {GetMessageText(4005, -16), GetMessageText(4006, -16), GetMessageText(1493, -20)};
  const std::string pictures[3] = {"TextInGrafik", "OK", "Abbruch"};
  TPictureQuestionLayout layout;
  LayOutPictureQuestion(GetMessageText(2885, -19), lines, count, captions, pictures, layout);
  const TBox& b = layout.boxes[n];
  return {(b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2};
}

std::string Click(int n) {
  const auto [x, y] = ButtonCentre(n);
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST(AskIncludeTexts, AnswersByButtonKeysAndCancel) {
  struct TCase {
    std::string script;  // after the screen is up
    bool included;
    bool converted;  // the text job was converted (and emptied)
  };
  const TCase cases[] = {
      {"@1", true, true},  // converted first; lines not converted still go along
      {"@2", true, false},
      {"@3", false, false},
      {"key Esc\n", false, false},
      {"key F1\n", true, false},
      {"key F2\n", false, false},
  };
  for (const TCase& c : cases) {
    TScreen screen;
    std::string script = c.script;
    if (script[0] == '@') script = Click(script[1] - '0') + script.substr(2);
    screen.UseScript(script);
    EXPECT_EQ(AskIncludeTexts(), c.included) << c.script;
    // Converting reads (or makes) the job and leaves it empty: its head alone.
    EXPECT_EQ(c.converted ? size_t(kTextJobHeadBytes) : 0u, screen.ReadFile("HS01.TMP").size()) << c.script;
    EXPECT_EQ(std::string::npos, screen.ReadFile("transcript.txt").find("Diese Funktion ist noch nicht"));
  }
}

// A drawing of three layers with the shipped font, the parameter image and
// the undo slots, for the whole-drawing commands that ask the question.
class TTextDrawingScreen : public TScreen {
 public:
  TTextDrawingScreen() {
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(TORV_BINARY_DIR) / "G1500010.HZE", Dir() / "G1500010.HZE", ec);
    EXPECT_FALSE(ec) << ec.message();
    InitDataFileSlots();
    LoadParamFile();
    uitest::UseTwoPixelWorldView();
    if (UndoSlots == nullptr) InitUndoSlots();
    GridSnapOn = 0;
    SnapRadius = 0;
    HighestLayer = 2;
    CurrentLayer = 0;
    CheckToolRecords = 0;
    Check3DPoints = 0;
    InvalidateSnapPointCache();
    savedAsk_ = AskIncludeTextsHook;
    AskIncludeTextsHook = AskIncludeTexts;
  }
  ~TTextDrawingScreen() {
    AskIncludeTextsHook = savedAsk_;
    ReleaseUndoSlots();
    CloseOpenDataFileSlots();
    OpenParamImage(0);
    HighestLayer = 0;
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Dir() / name, std::ios::binary) << bytes;
  }

 private:
  bool (*savedAsk_)() = nullptr;
};

std::string Records(const std::vector<TVectorRecord>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TVectorRecord));
}

// A job of one line "Torv" in G1500010 at (20, 40) on layer 2.
std::string OneLineJob() {
  TTextJobHead head;
  InitTextJobHead(head);
  head.lineCount = 1;
  TTextLine line{};
  MakeDefaultTextParams(line.params);
  TTextParams& p = line.params;
  const std::string font = "G1500010.HZE", text = "Torv";
  p.fontName[0] = uint8_t(font.size());
  std::memcpy(p.fontName + 1, font.data(), font.size());
  p.x = 20;
  p.y = 40;
  p.height = 10;
  p.kind = 'V';
  p.widthFactor = 1;
  p.alignment = kAlignLeftBottom;
  p.radius = 0;
  p.text[0] = uint8_t(text.size());
  std::memcpy(p.text + 1, text.data(), text.size());
  p.layer = 2;
  return std::string(reinterpret_cast<const char*>(&head), sizeof head) +
         std::string(reinterpret_cast<const char*>(&line), sizeof line);
}

// Converting the texts changes the files of the lines' layers, not only the
// current one: the undo must bring the lines back and take their strokes out
// of every layer, whichever snapshot the command itself takes.
TEST(AskIncludeTexts, ConvertedTextsComeBackByUndoWithoutTheirStrokes) {
  struct TCase {
    const char* what;
    int undos;  // the mirror takes its own step after the question
  };
  const TCase cases[] = {{"distort", 1}, {"mirror", 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTextDrawingScreen screen;
    const std::string layer0 =
        Records({TVectorRecord{kRecContourStart, 10, 10, 0}, TVectorRecord{kRecLinePoint, 60, 30, 0}});
    const std::string layer2 =
        Records({TVectorRecord{kRecContourStart, 100, 5, 0}, TVectorRecord{kRecLinePoint, 120, 5, 0}});
    const std::string job = OneLineJob();
    screen.Write("Layer0.TMP", layer0);
    screen.Write("Layer2.TMP", layer2);
    screen.Write("HS01.TMP", job);
    ReloadTextJobHead();
    if (c.undos == 1) {
      screen.UseScript(Click(1) + "text 1\nkey Enter\ntext 1\nkey Enter\ntext 1\nkey Enter\n");
      DistortDrawingXYZ(false);
    } else {
      screen.UseScript("key F1\nwait 5\n" + Click(1));
      MirrorDrawingCommand(false);
    }
    // Converted: the strokes joined layer 2 and the job holds its head alone.
    ASSERT_GT(screen.ReadFile("Layer2.TMP").size(), layer2.size());
    ASSERT_EQ(size_t(kTextJobHeadBytes), screen.ReadFile("HS01.TMP").size());
    for (int i = 0; i < c.undos; ++i) ASSERT_TRUE(StepUndoRedo(0)) << i;
    // Compared whole; the sizes tell in the message.
    EXPECT_TRUE(screen.ReadFile("Layer2.TMP") == layer2) << "layer 2 holds " << screen.ReadFile("Layer2.TMP").size()
                                                         << " bytes, its own records " << layer2.size();
    EXPECT_TRUE(screen.ReadFile("Layer0.TMP") == layer0);
    // The line is back as it was (its placement was all zero, as the undo leaves it).
    const std::string back = screen.ReadFile("HS01.TMP");
    EXPECT_EQ(job.size(), back.size());
    EXPECT_TRUE(back == job);
    EXPECT_TRUE(AnyTextObjects());
  }
}

}  // namespace

}  // namespace text_objects_test
