/*
 * Gathers a workbook's sheets, cells, widths and bold rows in memory, checking each value against
 * the format's limits as it arrives. A sheet must be added before anything is written, since every
 * write goes to the last one. Number formats are kept once for the whole workbook and cells refer
 * to them by index. Saving sorts each sheet, has the derived writer turn everything into bytes,
 * and then replaces the target file.
 */
#include "EscritorPlanilha.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "EscritorXls.h"
#include "EscritorXlsx.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/GravacaoAtomica.h"

namespace planilha {

namespace {

// The longest text a cell holds, in both formats.
constexpr int MaxCaracteresCelula = 32767;
constexpr int MaxCaracteresNomePlanilha = 31;
// Widest column Excel accepts, in characters.
constexpr double MaxLarguraColuna = 255.0;

// Groups digits the Brazilian way for the messages: 65536 becomes "65.536".
QString milhares(int n) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(n); }

// "B3" for row 2, column 1: how the user finds the cell in Excel.
QString referencia(int linha, int coluna) {
    QString letras;
    // Letters are base 26 without a zero digit, hence the c - 1. Column 27 starts as c = 28, gives
    // B, then c = 1 gives A: "AB".
    for (int c = coluna + 1; c > 0; c = (c - 1) / 26) letras.prepend(QChar('A' + (c - 1) % 26));
    return letras + QString::number(linha + 1);
}

// Excel's day numbers count 1900-02-29, a day that never was: from 1900-03-01
// on they equal the TDateTime's days, before it they are one less.
double serialExcel(rtl::TDateTime data) {
    const double dias = data.dias();
    // 1900-02-28 is day 60 and becomes 59, while 1900-03-01 is day 61 and stays 61; serial 60 is
    // left to the day that never was.
    return dias < 61.0 ? dias - 1.0 : dias;
}

}  // namespace

void Planilha::ordena() {
    const auto mesmaCelula = [](const Celula& a, const Celula& b) {
        return a.linha == b.linha && a.coluna == b.coluna;
    };
    // The sort must be stable: writes to the same cell keep their order, which is how the loop
    // below knows the latest.
    std::stable_sort(celulas.begin(), celulas.end(), [](const Celula& a, const Celula& b) {
        return a.linha != b.linha ? a.linha < b.linha : a.coluna < b.coluna;
    });
    // Of repeated writes to one cell the last one stands.
    std::size_t destino = 0;
    for (std::size_t i = 0; i < celulas.size(); ++i) {
        // A cell followed by another at the same place is dropped: A1=x, A1=y, B1=z leaves y and
        // z.
        if (i + 1 < celulas.size() && mesmaCelula(celulas[i], celulas[i + 1])) continue;
        // Skips moving a cell onto itself, which could lose its text.
        if (destino != i) celulas[destino] = std::move(celulas[i]);
        ++destino;
    }
    celulas.resize(destino);
}

EscritorPlanilha::EscritorPlanilha(QString caminho, int maxLinhas, int maxColunas)
    : caminho_(std::move(caminho)), maxLinhas_(maxLinhas), maxColunas_(maxColunas) {}

EscritorPlanilha::~EscritorPlanilha() = default;

std::unique_ptr<EscritorPlanilha> EscritorPlanilha::paraArquivo(const QString& caminho) {
    // The suffix is what follows the last dot, so "vendas.2.xlsx" gives XLSX.
    const QString extensao = QFileInfo(caminho).suffix().toUpper();
    if (extensao == QLatin1String("XLSX")) return std::make_unique<EscritorXlsx>(caminho);
    if (extensao == QLatin1String("XLS")) return std::make_unique<EscritorXls>(caminho);
    throw rtl::Exception(QStringLiteral("Extensão de arquivo não suportada!"));
}

void EscritorPlanilha::adicionaPlanilha(const QString& nome) {
    static const QString proibidos = QStringLiteral(":\\/?*[]");
    const bool caracterProibido = std::any_of(nome.begin(), nome.end(), [](QChar c) { return proibidos.contains(c); });
    if (nome.isEmpty() || nome.size() > MaxCaracteresNomePlanilha || caracterProibido || nome.startsWith('\'') ||
        nome.endsWith('\''))
        throw rtl::Exception(QStringLiteral("Nome de planilha inválido: \"%1\". O nome deve ter de 1 a 31 caracteres, "
                                            "sem : \\ / ? * [ ] e sem apóstrofo no início ou no fim.")
                                 .arg(nome));
    // Names differing only in case count as duplicates, as they do in Excel.
    for (const Planilha& p : planilhas_)
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0)
            throw rtl::Exception(QStringLiteral("Já existe uma planilha chamada \"%1\".").arg(p.nome));
    planilhas_.push_back(Planilha{nome, {}, {}, {}});
}

Planilha& EscritorPlanilha::atual() {
    if (planilhas_.empty())
        throw rtl::Exception(QStringLiteral("Nenhuma planilha foi adicionada à pasta de trabalho."));
    return planilhas_.back();
}

void EscritorPlanilha::confereColuna(int coluna) const {
    if (coluna < 0 || coluna >= maxColunas_)
        throw rtl::Exception(
            QStringLiteral("A coluna %1 está fora dos limites da planilha, que tem no máximo %2 colunas.")
                .arg(coluna + 1)
                .arg(milhares(maxColunas_)));
}

// Adds a cell without looking for an earlier one at the same place; ordena settles repeats. The
// reference returned holds only until the next cell is added, because the vector may move.
Celula& EscritorPlanilha::novaCelula(int linha, int coluna, TipoCelula tipo) {
    Planilha& planilha = atual();
    if (linha < 0 || linha >= maxLinhas_ || coluna < 0 || coluna >= maxColunas_)
        throw rtl::Exception(
            QStringLiteral("A célula %1 está fora dos limites da planilha, que tem no máximo %2 linhas e "
                           "%3 colunas.")
                .arg(referencia(std::max(linha, 0), std::max(coluna, 0)), milhares(maxLinhas_), milhares(maxColunas_)));
    Celula& c = planilha.celulas.emplace_back();
    c.linha = linha;
    c.coluna = coluna;
    c.tipo = tipo;
    return c;
}

// Equal format texts share one index, and entries are not removed, so indexes already stored in
// cells stay valid. An empty text gives -1, General.
int EscritorPlanilha::indiceFormato(const QString& formato) {
    if (formato.isEmpty()) return -1;
    const auto i = formatos_.indexOf(formato);
    if (i >= 0) return int(i);
    formatos_.append(formato);
    return int(formatos_.size() - 1);
}

void EscritorPlanilha::larguraColuna(int coluna, double largura) {
    Planilha& planilha = atual();
    confereColuna(coluna);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(largura >= 0.0 && largura <= MaxLarguraColuna))
        throw rtl::Exception(QStringLiteral("Largura de coluna inválida: %1. Use de 0 a 255 caracteres.").arg(largura));
    planilha.larguras[coluna] = largura;
}

void EscritorPlanilha::negritoLinha(int linha) {
    Planilha& planilha = atual();
    if (linha < 0 || linha >= maxLinhas_)
        throw rtl::Exception(
            QStringLiteral("A linha %1 está fora dos limites da planilha, que tem no máximo %2 linhas.")
                .arg(linha + 1)
                .arg(milhares(maxLinhas_)));
    // Bold belongs to the row and is looked up when the file is generated, so this may be called
    // before or after the row's cells are written.
    planilha.linhasNegrito.insert(linha);
}

void EscritorPlanilha::escreveTexto(int linha, int coluna, const QString& texto) {
    // Still adds a blank cell, so an empty text replaces a value written earlier to the same
    // place.
    if (texto.isEmpty()) return escreveVazio(linha, coluna);
    if (texto.size() > MaxCaracteresCelula)
        throw rtl::Exception(
            QStringLiteral("O texto da célula %1 tem %2 caracteres; uma célula guarda no máximo %3.")
                .arg(referencia(linha, coluna), milhares(int(texto.size())), milhares(MaxCaracteresCelula)));
    novaCelula(linha, coluna, TipoCelula::Texto).texto = texto;
}

void EscritorPlanilha::escreveNumero(int linha, int coluna, double valor, const QString& formato) {
    // Checked before the cell is added, so a refused value leaves nothing behind in the sheet.
    if (!std::isfinite(valor))
        throw rtl::Exception(QStringLiteral("Valor numérico inválido na célula %1.").arg(referencia(linha, coluna)));
    Celula& c = novaCelula(linha, coluna, TipoCelula::Numero);
    c.numero = valor;
    c.formato = indiceFormato(formato);
}

void EscritorPlanilha::escreveData(int linha, int coluna, rtl::TDateTime data, const QString& formato) {
    // Must come before the range check, which would refuse an unset date's 0.
    if (data.vazio()) return escreveVazio(linha, coluna);
    if (!std::isfinite(data.dias()) || data.dias() < 1.0)
        throw rtl::Exception(QStringLiteral("A célula %1 recebeu uma data anterior a 01/01/1900, que a planilha não "
                                            "representa.")
                                 .arg(referencia(linha, coluna)));
    // With an empty format the cell is General and shows the plain serial number.
    escreveNumero(linha, coluna, serialExcel(data), formato);
}

void EscritorPlanilha::escreveLogico(int linha, int coluna, bool valor) {
    novaCelula(linha, coluna, TipoCelula::Logico).numero = valor ? 1.0 : 0.0;
}

void EscritorPlanilha::escreveVazio(int linha, int coluna) { novaCelula(linha, coluna, TipoCelula::Vazio); }

void EscritorPlanilha::salva() {
    if (planilhas_.empty()) throw rtl::Exception(QStringLiteral("A pasta de trabalho não tem nenhuma planilha."));
    // The writers count on this order: the XLS one takes a sheet's first and last rows from its
    // first and last cells.
    for (Planilha& p : planilhas_) p.ordena();
    // The whole content is built before the disk is touched, so a failure here leaves an existing
    // file as it was.
    const QByteArray conteudo = gera(planilhas_, formatos_);

    rtl::gravaAtomico(caminho_, conteudo, rtl::Substituicao::Substitui);
}

}  // namespace planilha
