#pragma once
// What the route import forms share: their refused-orders grid and how they
// show an import's result.
class ImportacaoRotasBase;
class QToolButton;
struct ResultadoImportacao;

namespace ui {
class GradeDados;
}

// The refused-orders grid of an import form: its columns over the import's
// list, kept current with it while the form lives, and the icon of its Excel
// button.
void montaGradeInconsistencias(ImportacaoRotasBase& importacao, ui::GradeDados& grade, QToolButton& exportar);

// The result in the dialog service's boxes: "Arquivo importado com
// sucesso!", or each step that did not complete, or why nothing was written.
// The value of the import's routine (the key, 0 or -1).
double mostraResultadoImportacao(const ResultadoImportacao& resultado);
