// The report of the global error code.
#include "paths/path_errors.h"

#include <string>

#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "ui/info_window.h"

namespace {

// Texts in the DOS code page: \x81 ü, \x84 ä, \x94 ö, \x9A Ü, \xE1 ß.
constexpr const char* kUnknownError = "wei\xE1-nicht-Fehler";
// Together with kRaiseAngle this ends the boxes of codes 7 and 12, which are put together in
// ReportGlobalError and so have no entry in ErrorBoxText.
constexpr const char* kReduceData = "Reduzieren Sie die Datenmenge und/oder";
constexpr const char* kRaiseAngle = "erh\x94hen Sie den Abrundungswinkel!";

// Gives null for a code without an entry, such as 5; ReportGlobalError then shows kUnknownError
// instead.
const char* ErrorBoxText(int32_t code) {
  switch (code) {
    case 2: return "HRKORRD : zuviele Vektoren pro Bahn";
    case 3: return "HRKORRD : zuviele Konturen (>20000)";
    case 4: return "HRKORRD : Disketten/Plattenfehler";
    // The literal is split after \x9A because a hex escape takes in all hex digits that follow:
    // the "be" of the next word would become part of the character. Code 9 needs the same split.
    case 6: case 8: case 11: return "HRKORRD : \x9A" "berschneidung in Bahn(en)?";
    case 9: return "HRKORRD : Rechentiefe \x81" "berschritten";
    case 10: return "HRKORRD :\r\nZu viele 3D-Vektoren aus einem Konturvektor!";
    case 13: return "HRKORRD : Fehler in der Kontur!";
    case 14: return "HRKORRD : Zu wenig Speicher!";
    case 40: return "HSCHRAFF : falsche Abr\x84umgrenze";
    case 41: return "HSCHRAFF : keine Daten - leeres Feld";
    case 42: return "HSCHRAFF : falsche Abr\x84umdaten";
    case 43: return "HSCHRAFF : Fehler 23";
    case 44: return "HSCHRAFF : zuviele Abr\x84umbahnen";
    case 45: return "HSCHRAFF : falscher Abr\x84umwinkel";
    case 52: return "Kein Werkzeugwinkel!";
    case 100: return "KONTBILD : keine Daten";
    case 101: return "KONTBILD : zuviele Teilbahnen";
    case 103: case 104: return "KONTBILD : Bahnerzeugung unm\x94glich";
    default: return nullptr;
  }
}

}  // namespace

void ReportGlobalError() {
  const int32_t code = ErrorCode;
  if (code <= 0) return;
  if (code >= 1000 && code <= 1100) {
    // The message number is the code plus 10000, so code 1005 shows message 11005.
    ShowMessageNumber(code + 10000);
    // The prefix has 9 characters and the number is cut at 10, so the line stays within 19.
    WriteJournalLine(0, ("IOFehler " + std::to_string(code).substr(0, 10)).substr(0, 19));
    ErrorCode = 0;
    return;
  }
  switch (code) {
    case 1:
      // A failure of the marking itself is not kept.
      ErrorCode = 0;
      MarkLastJournalLineAborted(CommandWord);
      // Puts the code back that was cleared for the marking, so that the caller still sees the
      // abort.
      ErrorCode = 1;
      return;
    case 7:
      ShowTitledMessage(std::string("HRKORRD : zuviele Kontrollvektoren!\r\n") + kReduceData + "\r\n" + kRaiseAngle);
      return;
    case 12:
      ShowTitledMessage(std::string("HRKORRD Zu viele Punkte.\r\n") + kReduceData + "\r\n" + kRaiseAngle);
      return;
    // Nothing is shown for these two, but the code stays set for the caller.
    case 23:
    case 53:
      return;
    case 50:
    case 102:
      ShowMessageNumber(8);
      return;
    case 51:
      ShowErrorText(GetMessageText(1106, -39));
      return;
    case 54:
      ShowErrorText(GetMessageText(685, -39));
      return;
    case 60:
      ShowMessageNumber(59);
      return;
    case 105:
      ShowTitledMessage(GetMessageText(2330, -39));
      return;
    case 106:
      // A ring step or width too small to make progress.
      ShowTitledMessage(GetMessageText(4480, -39));
      return;
    default:
      break;
  }
  const char* text = ErrorBoxText(code);
  ShowErrorText(text != nullptr ? text : kUnknownError);
}
