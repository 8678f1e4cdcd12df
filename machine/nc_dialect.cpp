// The one place the NC dialect tables are read: a dialect number becomes
// the resolved record of its rows.
#include "machine/nc_dialect.h"

TNcDialect ResolveNcDialect(int dialect) {
  TNcDialect d;
  d.Number = dialect;
  d.Words = &NcWordsRow(dialect);
  d.Moves = &NcMovesRow(dialect);
  d.Rapids = &NcRapidsRow(dialect);
  d.ToolChange = &NcToolChangeRow(dialect);
  d.Setup = &NcSetupRow(dialect);
  d.End = &NcEndRow(dialect);
  d.Header = &NcHeaderRow(dialect);
  d.Steps = NcNumberSteps(d.Words->Number);
  return d;
}
