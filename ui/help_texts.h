// Help topics of the help text file "TORVHILF.TXT" in the program folder,
// shown in the scrolling text window or the text editor, and the HTML help
// pages of the "help\" folder.
//
// The help text file (plain text, DOS code page, CR LF):
//   #NNNN TITLE       a topic starts: "#", the number in columns 2-5 (blanks
//                     allowed), one character, the title (columns 7-24 used)
//   LINE ...          up to 100 characters each, up to the next "#" line,
//                     the end of the file or 400 lines; the very last line
//                     of the file belongs to no topic
// The first character of a line marks its kind:
//   "!" emphasised (red), "%" fixed-pitch (the hint popups' larger font),
//   "&" left out of the editor view and of hint popups (a picture in the
//   text window: "&NAME WIDTH HEIGHT"), "|" the end of what a hint shows
//   (blue in the text window), "$NNNN" the lines of topic NNNN go here (one
//   level: an include inside an included topic stays a line).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TPopupFrame;

constexpr int kHelpTopicLinesMax = 400;   // lines read of one topic
constexpr int kHelpBufferLines = 401;     // lines of a topic with its includes
constexpr int kHelpLineChars = 100;
// The temporary file a topic is written to for the editor view.
constexpr const char* kHelpTopicFileName = "HILFTHEM.TXT";
// The folder of the HTML help pages, under the program folder.
constexpr const char* kHelpPageFolder = "help\\";
constexpr const char* kHelpNotFoundText = "Help not found!";
constexpr int16_t kHintMoreMessage = 3111;   // below a hint whose topic goes on
constexpr int16_t kHelpPageMissingFirst = 3900;  // 3900-3902: a help page is missing

// Every help topic number the program asks for by itself (besides the
// command codes of the menus, which have their topics too): the help file
// holds a topic for each.
extern const int16_t kFixedHelpTopics[];
extern const int kFixedHelpTopicCount;

// The HTML pages of the variants: variant 12 has four pages by its second
// variant word, 13, 18 and 20 one each.
struct THelpPage {
  int16_t variant;
  int32_t firstCode, lastCode;  // the second variant word; 0, 0: any
  const char* page;
};
extern const THelpPage kModeHelpPages[];
extern const int kModeHelpPageCount;

// --- reading ------------------------------------------------------------------------------
// The topic number of a "#" line (columns 2-5), -1 when the line is none.
int HelpTopicNumberOf(const std::string& line);
// Reads topic n of the help file: its "#" line and its lines (at most 400);
// false when the file or the topic is missing.
bool ReadHelpTopic(int n, std::string& head, std::vector<std::string>& lines);
// The lines with every "$NNNN" line (0 < NNNN < 9999, a topic that exists)
// replaced by that topic's lines, not expanded again; a "$" line that names
// no topic is dropped; at most 401 lines. Lines without any "$" line come
// back unchanged.
std::vector<std::string> ExpandHelpIncludes(const std::vector<std::string>& lines);
// The topic as shown: its lines with includes, or an empty head and the one
// line "Help not found!" when the file or topic is missing or empty, or
// when its includes leave no line.
void LoadHelpTopicForDisplay(int n, std::string& head, std::vector<std::string>& lines);
// Columns 7-24 of a topic line, trailing blanks removed.
std::string HelpTopicTitle(const std::string& head);
// The editor view's text: the title, then every line with the marker of
// "!", "%" and "|" lines dropped and "&" lines left out.
std::vector<std::string> HelpTopicEditorLines(const std::string& head, const std::vector<std::string>& lines);

// --- showing ------------------------------------------------------------------------------
// Shows topic n: in the text editor when bit 0 of byte 103 of parameter
// block 0 is set, else in the scrolling text window.
void ShowHelpTopic(int n);
// The same, and the mouse-button state is cleared (the click that asked
// for help is not taken by the command again).
void OpenHelpTopic(int n);
void OpenHelpTopicIfFlag(int& n, bool flag);
// The topic of the current command word (the program's help hook).
void OpenCurrentHelpTopic();
void ShowHelpText();

// --- hints ---------------------------------------------------------------------------------
// The lines a hint popup shows of a topic: up to the first empty or "|"
// line ("&" lines skipped, markers of "!" and "%" kept for drawing), at most
// maxLines; leftOut tells that the topic goes on behind them.
std::vector<std::string> HintPopupLines(const std::vector<std::string>& lines, int maxLines, bool& leftOut);

// --- help pages ---------------------------------------------------------------------------
// Opens "help\" + name of the program folder with the desktop's opener, or
// says in an OK box (messages 3900-3902 and the folder) that it is missing.
void OpenHelpPage(const std::string& name);
// The page of the running variant; other variants open nothing.
void OpenModeHelpPage();
// The page name for a variant and its second word; empty when none.
std::string ModeHelpPageName(int16_t variant, int32_t code);
