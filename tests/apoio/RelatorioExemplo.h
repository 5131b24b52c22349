/*
 * Builds a report together with the rows it prints, and reads a finished PDF back as text. The
 * constructor fills the rows, points the report at them and then adds the bands, from page header
 * to page footer. The report holds the address of the rows and a hook holds that of the whole
 * object, so a Lista must stay where it was built: a copy would still refer to the first one.
 */
#pragma once
// A report like the accounting-inconsistency list, for the tests of the report
// engine and of its printing: a page header, column heads, one row per record
// with a growing description, the total in the summary, the print date and
// page numbers in the page footer.
#include <gtest/gtest.h>
#include <QProcess>
#include <QString>

#include "plataforma/relatorio/FonteDados.h"
#include "plataforma/relatorio/Relatorio.h"
#include "plataforma/rtl/TDateTime.h"

namespace relatorio::exemplo {

// Needs pdftotext on the path. -layout keeps the columns side by side as on the page, and the last
// "-" sends the text to standard output. A failed expectation marks the test but does not stop it,
// so the caller still gets whatever text came out.
inline QString textoDoPdf(const QString& caminho) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Lista {
    FonteDadosLista dados{{QStringLiteral("CHAVE"), QStringLiteral("DOCUMENTO"), QStringLiteral("VALOR"),
                           QStringLiteral("DESCRICAO_ERRO")}};
    // Declared after dados, so it is destroyed first and its pointer to the rows does not outlive
    // them.
    Relatorio r;

    explicit Lista(int linhas) {
        // Keys are padded to two digits ("Linha 07"). VALOR is the row number, so the values of 30
        // rows add up to 465. Only row 30 has the long description, so a test of the growing row
        // needs at least 30 rows; its last word shows whether the text was printed to its end.
        for (int i = 1; i <= linhas; ++i)
            dados.adiciona({QStringLiteral("Linha %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("DOC-%1").arg(i),
                            i,
                            i == 30 ? QStringLiteral("Conta contábil sem centro de custo definido para o lançamento "
                                                     "de estorno da nota fiscal de devolução; verifique o plano "
                                                     "de contas antes de contabilizar novamente fimdamensagem")
                                    : QStringLiteral("Sem conta")});
        r.titulo = QStringLiteral("Inconsistências");
        r.fonteDados = &dados;
        // A fixed instant, so the printed date does not depend on the day the test runs.
        r.dataHoraImpressao = rtl::TDateTime::EncodeDate(2026, 12, 14) + rtl::TDateTime::EncodeTime(22, 15, 30).dias();
        Fonte titulo;
        titulo.tamanho = 12;
        titulo.negrito = true;
        auto& cab = r.adicionaFaixa(TipoFaixa::CabecalhoPagina, 16);
        cab.adicionaTexto({}, {0, 0, 190, 7}, QStringLiteral("Relação Inconsistências Contabilização"), titulo,
                          Alinhamento::Centro);
        cab.adicionaTexto({}, {0, 9, 20, 5}, QStringLiteral("Empresa:"));
        // Left empty but named, because the hook at the end looks it up by that name.
        cab.adicionaTexto(QStringLiteral("pplbEmpresa"), {20, 9, 100, 5}, {});
        auto& colunas = r.adicionaFaixa(TipoFaixa::CabecalhoColunas, 6);
        Fonte negrito;
        negrito.negrito = true;
        colunas.adicionaTexto({}, {0, 0, 30, 5}, QStringLiteral("Chave"), negrito);
        colunas.adicionaTexto({}, {32, 0, 30, 5}, QStringLiteral("Documento"), negrito);
        colunas.adicionaTexto({}, {64, 0, 20, 5}, QStringLiteral("Valor"), negrito, Alinhamento::Direita);
        colunas.adicionaTexto({}, {90, 0, 100, 5}, QStringLiteral("Descrição"), negrito);
        auto& det = r.adicionaFaixa(TipoFaixa::Detalhe, 4.5);
        det.adicionaCampo({}, {0, 0, 30, 4}, QStringLiteral("CHAVE"));
        det.adicionaCampo({}, {32, 0, 30, 4}, QStringLiteral("DOCUMENTO"));
        det.adicionaCampo({}, {64, 0, 20, 4}, QStringLiteral("VALOR"), {}, Alinhamento::Direita);
        auto& memo = det.adicionaCampo(QStringLiteral("memo"), {90, 0, 100, 4}, QStringLiteral("DESCRICAO_ERRO"));
        memo.quebraLinha = true;
        memo.cresce = true;
        auto& sumario = r.adicionaFaixa(TipoFaixa::Sumario, 8);
        auto& total = sumario.adiciona<Total>(QStringLiteral("total"), {40, 2, 44, 5});
        total.campo = QStringLiteral("VALOR");
        total.prefixo = QStringLiteral("Total: ");
        total.alinhamento = Alinhamento::Direita;
        auto& rod = r.adicionaFaixa(TipoFaixa::RodapePagina, 8);
        auto& emissao = rod.adiciona<ValorSistema>({}, {0, 2, 60, 5});
        emissao.tipo = ValorSistema::Tipo::Data;
        emissao.prefixo = QStringLiteral("Emissão: ");
        rod.adiciona<ValorSistema>({}, {140, 2, 50, 5}).tipo = ValorSistema::Tipo::PaginaDeTotal;
        // Filled the way a form fills it, from the hook, while printing.
        cab.antesDeImprimir = [this](Faixa&) {
            r.texto(QStringLiteral("pplbEmpresa")).texto = QStringLiteral("1 - EMPRESA MODELO");
            return true;
        };
    }
};

}  // namespace relatorio::exemplo
