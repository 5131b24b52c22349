#pragma once
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "plataforma/rtl/TDateTime.h"

namespace planilha {

// Number formats in Excel's own (English) codes.
inline const QString FormatoData = QStringLiteral("dd/mm/yyyy");
inline const QString FormatoDataHora = QStringLiteral("dd/mm/yyyy hh:mm:ss");

enum class TipoCelula : quint8 { Texto, Numero, Logico, Vazio };

// One cell as it goes to the file. A date is a number whose format is a date
// format, as in the workbook itself.
struct Celula {
    int linha = 0;
    int coluna = 0;
    TipoCelula tipo = TipoCelula::Vazio;
    int formato = -1;     // index into the workbook's number formats; -1 is General
    double numero = 0.0;  // the number, the date's serial or the boolean (0/1)
    QString texto;
};

struct Planilha {
    QString nome;
    std::map<int, double> larguras;  // column -> width in characters
    std::set<int> linhasNegrito;
    std::vector<Celula> celulas;  // row by row, each row left to right (see ordena)

    bool negrito(const Celula& c) const { return linhasNegrito.count(c.linha) > 0; }
    // Sorts the cells row by row and keeps the last value written to each one.
    void ordena();
};

// A workbook being filled and then saved in one go. Rows and columns count
// from 0 (row 0 is the sheet's first row, column 0 is column A). Cells go to
// the sheet added last. Every fault (a name Excel refuses, a cell out of the
// format's bounds, a file that cannot be written) raises rtl::Exception with
// the text for the user; saving never leaves a half-written file behind and
// keeps an existing file until the new one is complete.
class EscritorPlanilha {
public:
    virtual ~EscritorPlanilha();

    // The writer for the file's extension, ".xlsx" or ".xls" in any case;
    // any other raises "Extensão de arquivo não suportada!".
    static std::unique_ptr<EscritorPlanilha> paraArquivo(const QString& caminho);

    const QString& caminho() const { return caminho_; }

    void adicionaPlanilha(const QString& nome);
    // Width in Excel's character units (the column width Excel shows).
    void larguraColuna(int coluna, double largura);
    void negritoLinha(int linha);

    // An empty text leaves the cell empty.
    void escreveTexto(int linha, int coluna, const QString& texto);
    void escreveNumero(int linha, int coluna, double valor, const QString& formato = {});
    // A date not set (0) leaves the cell empty.
    void escreveData(int linha, int coluna, rtl::TDateTime data, const QString& formato = FormatoData);
    void escreveLogico(int linha, int coluna, bool valor);
    void escreveVazio(int linha, int coluna);

    void salva();

protected:
    EscritorPlanilha(QString caminho, int maxLinhas, int maxColunas);

    // The file's bytes; formatos holds the number formats the cells index.
    virtual QByteArray gera(const std::vector<Planilha>& planilhas, const QStringList& formatos) const = 0;

private:
    Planilha& atual();
    Celula& novaCelula(int linha, int coluna, TipoCelula tipo);
    void confereColuna(int coluna) const;
    int indiceFormato(const QString& formato);

    QString caminho_;
    int maxLinhas_;
    int maxColunas_;
    std::vector<Planilha> planilhas_;
    QStringList formatos_;
};

}  // namespace planilha
