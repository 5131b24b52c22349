#pragma once
// Where a grid goes besides the screen: a workbook and the printed page.
// Both take the rows the view shows, every group expanded, and the columns
// the grid shows, in its order.
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <vector>

#include "plataforma/relatorio/Desenho.h"

class QWidget;

namespace ui {

class VisaoGrade;

// Writes the grid to a workbook chosen by the file's extension (".xlsx" or
// ".xls", any case; any other raises "Extensão de arquivo não suportada!"
// before anything is written). A title row in bold, one row per group
// ("Título: valor") before its rows, then the rows with every cell in its
// own type: numbers as numbers in the column's number format, dates as
// dates in the column's display format, texts as texts. The tick column is
// left out.
void exportaPlanilha(const VisaoGrade& visao, const QString& caminho);

// The page setup of a printed grid.
struct ImpressaoGrade {
    QString titulo;  // the print job's name
    QPageLayout::Orientation orientacao = QPageLayout::Landscape;
    QMarginsF margensMm{12.7, 12.7, 12.7, 12.7};
    double cabecalhoMm = 6.35;  // room kept for the page header and footer
    double rodapeMm = 6.35;
    bool sombreado = true;  // grey behind the column titles and the group rows
};

// The widths of the printed columns from the widths their texts need:
// stretched by the same factor when they fit the page; otherwise the columns
// wider than an equal share of what the narrower ones leave are cut down to
// that share (their texts then break into lines).
std::vector<double> largurasDasColunas(const std::vector<double>& naturais, double larguraPagina);
// The grid as printed pages, each column as wide as its widest text in the
// printed font (title included), fitted to the page's width; nothing is cut.
relatorio::Documento documentoDaGrade(const VisaoGrade& visao, const ImpressaoGrade& impressao);
// The print preview of the grid, through the dialog service.
void visualizaGrade(const VisaoGrade& visao, const ImpressaoGrade& impressao, QWidget* pai = nullptr);

}  // namespace ui
