#pragma once
#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <utility>
#include <vector>

// A workbook read back by a reader that shares nothing with our writers.
// Values are typed texts: "T:text", "N:1234.5", "D:2024-03-15",
// "DH:2024-03-15 13:45:30", "L:1" (boolean); empty cells are absent.
using Posicao = std::pair<int, int>;  // row, column, from 0

struct PlanilhaLida {
    QString nome;
    std::map<Posicao, QString> valores;
    // Number formats: the .xlsx reader sees every one, the .xls reader the
    // workbook's own formats of its number cells. Only .xlsx sees bold.
    std::map<Posicao, QString> formatos;
    std::set<Posicao> negrito;
    // Column widths, as Excel shows them: .xlsx with the cell padding
    // (12.71 for 12), .xls without it.
    std::map<int, double> larguras;
};

std::vector<PlanilhaLida> leXls(const QString& caminho);       // through libfreexl
std::vector<PlanilhaLida> leXlsx(const QString& caminho);      // the package's XML, unzipped with minizip
std::vector<PlanilhaLida> lePlanilha(const QString& caminho);  // by extension

QString numeroLido(double v);  // "N:" and the shortest text that reads back as v
