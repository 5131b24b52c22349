/*
 * Checks the monitoring window as the user meets it: captions, sizes, button visibility, log
 * formatting and a run that fails at authentication. The fixture stores a driver, a vehicle and
 * two romaneios with an order each. mostra() sets company and romaneio on the core before show(),
 * because the panel is filled while the window opens, and filho() then finds widgets by object
 * name. The company decides the outcome: 1 opens as Ravex, 2 as PathFind, and 9 has no settings.
 */
#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <tuple>

#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "tests/apoio/ConsoleMonitoramento.h"
#include "tests/apoio/ImpressaoQt.h"

using apoio::s;
using monitoramento::CorLog;

namespace {

class Janela : public apoio::ConsoleTeste {
protected:
    Janela() {
        using apoio::campo;
        // The entity id 700 differs from the driver's code 7 so that a test can tell which of the
        // two the panel shows: company 1 shows 700, company 2 shows 7.
        cadastro.funcionario(7,
                             {campo("NOME", "João Motorista"), campo("CPF", "12345678901"), campo("ID_ENTIDADE", 700)});
        cadastro.veiculo(5, QStringLiteral("ABC1D23"), {campo("CODIGO_EMPRESA", 1), campo("TIPO_RODADO", "00")});
        // Load records 900 of company 1 and 901 of company 2, an order each.
        const std::tuple<int, int, int> cargas[] = {{900, 1, 42}, {901, 2, 43}};
        // The romaneios are stored before the orders, so the one an order names already exists:
        // order 42 points to 900 and order 43 to 901.
        for (const auto& [romaneio, empresa, pedido] : cargas)
            cadastro.romaneio(romaneio, empresa, {campo("CODIGO_VEICULO", 5), campo("CODIGO_MOTORISTA", 7)});
        for (const auto& [romaneio, empresa, pedido] : cargas)
            cadastro.pedido(pedido, empresa, {campo("CODIGO_CLIENTE", 1), campo("SEQUENCIAL_ROMANEIO", romaneio)});
    }
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> mostra(int empresa, double romaneio) {
        auto janela = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
        janela->nucleo().vCodigoEmpresa = empresa;
        janela->nucleo().vSequencialRomaneio = romaneio;
        janela->show();
        return janela;
    }
    template <class W>
    static W* filho(QWidget& janela, const char* nome) {
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A
        // missing widget is therefore reported by name, and the null pointer still goes back to
        // the caller.
        W* w = janela.findChild<W*>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
};

TEST_F(Janela, AbreComLegendaPaineisEBotoesDoLayout) {
    auto janela = mostra(1, 900);
    EXPECT_EQ(s(janela->windowTitle()), "Integração Monioramento de Viagem - Ravex");
    // The test did not set this id; the core looked it up for company 1 while the window opened.
    EXPECT_EQ(janela->nucleo().vIdApi, 10);
    EXPECT_EQ(janela->size(), QSize(809, 468));
    EXPECT_EQ(s(janela->font().family()), "Tahoma");
    EXPECT_EQ(s(filho<QLabel>(*janela, "dbRomaneio")->text()), "900");
    EXPECT_EQ(s(filho<QLabel>(*janela, "dbCodTransportador")->text()), "700");
    EXPECT_EQ(s(filho<QLabel>(*janela, "dbTransportador")->text()), "João Motorista");
    EXPECT_EQ(s(filho<QLabel>(*janela, "dbPlaca")->text()), "ABC1D23");
    EXPECT_TRUE(filho<QLabel>(*janela, "dbPlaca")->font().bold());
    EXPECT_EQ(s(filho<QGroupBox>(*janela, "gbProgresso")->title()), " Progresso ");
    EXPECT_FALSE(filho<QWidget>(*janela, "mmRequest")->isVisible());
    EXPECT_EQ(filho<QWidget>(*janela, "pnlRomaneio")->height(), 87);
    EXPECT_EQ(filho<QWidget>(*janela, "pnlProgresso")->height(), 306);
    EXPECT_TRUE(filho<QTextEdit>(*janela, "memoRetorno")->isReadOnly());

    // Object name, caption and expected visibility. isVisible() is true only when the parents are
    // visible too, so these checks need the window to have been shown.
    const std::tuple<const char*, const char*, bool> botoes[] = {
        {"btn_Envia", "Envia", true},
        {"btnCorrige", "Resolve", true},
        {"btnCancela", "Cancela", true},
        {"btnEnviaCarga", "Envia Carga", false},
        {"btnProcessaRetorno", "Processa Retorno", false},
        {"btnCancelaRota", "Cancelar Rotas", false},
        {"btnEnviaPedidos", "Envia Pedidos", false},
        {"btnApisulEnvia", "Envia Apisul", false},
        {"btnApisulCancela", "Cancela Apisul", false},
        {"btnApisulBusca", "Busca Apisul", false},
    };
    for (const auto& [nome, legenda, visivel] : botoes) {
        auto* b = filho<QPushButton>(*janela, nome);
        EXPECT_EQ(s(b->text()), legenda);
        EXPECT_EQ(b->isVisible(), visivel) << nome;
    }
    EXPECT_EQ(filho<QPushButton>(*janela, "btnApisulBusca")->palette().color(QPalette::ButtonText), QColor(0, 0, 255));

    // The PathFind API shows the driver's code.
    auto pathfind = mostra(2, 901);
    EXPECT_EQ(s(pathfind->windowTitle()), "Integração Monioramento de Viagem - PathFind");
    EXPECT_EQ(s(filho<QLabel>(*pathfind, "dbCodTransportador")->text()), "7");
    // No settings row: the caption as designed.
    auto semParametros = mostra(9, 0);
    EXPECT_EQ(s(semParametros->windowTitle()), "Integração Monioramento de Viagem");
    EXPECT_TRUE(filho<QLabel>(*semParametros, "dbRomaneio")->text().isEmpty());
}

TEST_F(Janela, LogComCoresNegritoELinhaVazia) {
    auto janela = mostra(1, 900);
    janela->exibirLog(QStringLiteral("Executando Autenticação"), CorLog::preto);
    janela->exibirLog(QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"),
                      CorLog::vermelho);
    janela->exibirLog(QStringLiteral("Pedido enviado"), CorLog::verde);
    janela->exibirLog(QStringLiteral("Rota 12"), CorLog::azul);
    janela->exibirLog(QStringLiteral("Cidade não encontrada"), CorLog::destaque);
    const QTextDocument* doc = filho<QTextEdit>(*janela, "memoRetorno")->document();
    struct Esperado {
        const char* texto;
        QColor cor;
        bool negrito;
    };
    // The rows follow the order of the exibirLog() calls above, and the loop pairs them by
    // position. Black is the one colour written without bold. The last colour is taken from the
    // application palette instead of a fixed value, as CorLog::destaque follows the palette's
    // highlight.
    const Esperado esperados[] = {
        {"Executando Autenticação", QColor(0, 0, 0), false},
        {"Atenção, recurso login não parametrizado no Console de Integração", QColor(255, 0, 0), true},
        {"Pedido enviado", QColor(0, 128, 0), true},
        {"Rota 12", QColor(0, 0, 255), true},
        {"Cidade não encontrada", QApplication::palette().color(QPalette::Active, QPalette::Highlight), true},
    };
    // Five messages give 2 x 5 = 10 blocks, with message k (from 0) in block 2k. The check is an
    // ASSERT because the loop below steps through exactly that many blocks.
    ASSERT_EQ(doc->blockCount(), 10);  // each line and the empty one after it
    QTextBlock bloco = doc->begin();
    for (const Esperado& e : esperados) {
        EXPECT_EQ(s(bloco.text()), e.texto);
        // The first fragment is the first run of text with one format; its format stands for the
        // whole line.
        const QTextCharFormat formato = bloco.begin().fragment().charFormat();
        EXPECT_EQ(formato.foreground().color(), e.cor) << e.texto;
        EXPECT_EQ(formato.fontWeight() == QFont::Bold, e.negrito) << e.texto;
        bloco = bloco.next();
        EXPECT_TRUE(bloco.text().isEmpty());
        bloco = bloco.next();
    }
}

TEST_F(Janela, RodadaMostraNaJanelaSemSegredos) {
    // The refusal repeats the account's password in its body, so the test can tell whether the
    // memo hides it while still showing the rest of the error.
    par.responde("POST", "/ravex/token",
                 apoio::RespostaRoteiro::texto(401, "{\"error\":\"invalid_client\",\"password\":\"S3nh@Ravex!\"}"));
    auto janela = mostra(1, 900);
    // The && lets authentication start only when the settings check has passed. The 401 answer
    // then makes the run report an error.
    janela->nucleo().executaEntrada(monitoramento::Entrada::EnviaPedidos, [&](double idApi, const QString& layout) {
        return janela->nucleo().ValidaParametrizacao(idApi, layout) &&
               janela->nucleo().Autenticacao(idApi, QStringLiteral("Authenticate"));
    });
    const QString texto = filho<QTextEdit>(*janela, "memoRetorno")->toPlainText();
    EXPECT_THAT(s(texto), ::testing::HasSubstr("Erro ao executar {\"error\":\"invalid_client\""));
    EXPECT_THAT(s(texto), ::testing::Not(::testing::HasSubstr(SENHA_RAVEX)));
    // These two lines are there for the picture; the text checked above was copied before them.
    janela->exibirLog(QStringLiteral("Pedido 42 enviado"), CorLog::verde);
    janela->exibirLog(QStringLiteral("Rota 12"), CorLog::azul);

    // The screen as the user sees it, kept for review.
    const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
    // mkpath() also creates missing parent folders and succeeds when the folder already exists, so
    // repeated runs overwrite the same picture.
    QDir().mkpath(pasta);
    EXPECT_TRUE(janela->grab().save(pasta + QStringLiteral("/TF_IntegracaoMonitoramentoViagens.png")));
}

}  // namespace
