#pragma once
// The export of any grid of the module to a workbook the user chooses.
#include <QString>

namespace ui {
class GradeDados;
}

// Asks for a file and writes the grid there: ".xlsx" as an Office Open XML
// workbook, ".xls" as an Excel 97 one (compared without regard to case),
// all rows with groups expanded, every cell in its own type. Any other
// extension raises "Extensão de arquivo não suportada!" and writes nothing.
// A cancelled choice ends without a word.
void ExportaGridExcel(ui::GradeDados& Grid);

// The save dialog of the export; empty when cancelled or when the user
// would not replace an existing file.
QString EscolheArquivoExportacao();
