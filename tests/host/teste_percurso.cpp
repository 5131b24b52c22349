// The demonstration walked as a newcomer walks it, through the built host
// stand-in and plug-in: for each company, "Localizar", tick everything,
// "Gerar"; then each planner's answer through "Processar Retorno"; then
// "Excluir" of one import. The user's answers come from the scripted dialogs;
// the window's widgets are reached by their names.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "host/BancoHost.h"
#include "host/ModuloCarregado.h"
#include "host/ServicosDemonstracao.h"
#include "host/dados/Demonstracao.h"
#include "host/pares/RavexTeste.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/TelaTeste.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

using apoio::retrata;

template <class T>
T* filho(QWidget& janela, const char* nome) {
    T* w = janela.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// The plug-in keeps its own copy of the grid classes, so a grid is reached
// through its Qt table ("tabela").
QTableView* tabelaDe(QWidget& janela, const char* grade) {
    QWidget* g = janela.findChild<QWidget*>(QString::fromLatin1(grade));
    QTableView* t = g ? g->findChild<QTableView*>(QStringLiteral("tabela")) : nullptr;
    EXPECT_NE(t, nullptr) << grade;
    return t;
}

// While it lives, each visible top-level window of the class is handed to
// `olha` (once) and closed, once `pronta` says it is done: the registry's
// results, the monitoring log.
class FechaJanelas {
public:
    FechaJanelas(const char* classe, std::function<void(QWidget&)> olha = {},
                 std::function<bool(QWidget&)> pronta = {}) {
        QObject::connect(&relogio_, &QTimer::timeout, [this, classe, olha, pronta] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (QLatin1String(w->metaObject()->className()) == QLatin1String(classe) && w->isVisible() &&
                    (!pronta || pronta(*w))) {
                    if (olha) olha(*w);
                    ++fechadas;
                    w->close();
                }
        });
        relogio_.start(20);
    }
    int fechadas = 0;

private:
    QTimer relogio_;
};

// The texts of a grid's column, by its title.
QStringList coluna(QTableView& t, const QString& titulo) {
    QAbstractItemModel* m = t.model();
    int c = -1;
    for (int i = 0; i < m->columnCount(); ++i)
        if (m->headerData(i, Qt::Horizontal).toString() == titulo) c = i;
    QStringList r;
    for (int l = 0; c >= 0 && l < m->rowCount(); ++l) r << m->index(l, c).data().toString();
    return r;
}

// The monitoring form once it waits as the run's log.
bool ehOLog(QWidget& w) { return QApplication::activeModalWidget() == &w; }

class Percurso : public ::testing::Test {
protected:
    // The window opens on `empresa`: its captions, and so what "Gerar" does,
    // follow the company it opened with.
    // On a server the database's owner seeds it, as the demonstration does,
    // and the window runs on a clerk's session.
    explicit Percurso(bool comServicos = false, int empresa = 1, bd::Motor motor = bd::Motor::SQLite)
        : host(empresa, motor) {
        host::semeiaDemonstracao(host.enderecoDono());
        arquivos = host::preparaDemonstracao(host.enderecoDono(), raiz.path());
        if (comServicos) servicos = std::make_unique<host::ServicosDemonstracao>(host.enderecoDono(), raiz.path(), 1);
        host.escreveParametros({{QStringLiteral("SERVER NAME"), host.pasta()},
                                {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                {QStringLiteral("DEFAULT COMPANY"), QString::number(empresa)}});
        modulo.DBSync(host.Handle());
        modulo.abreRoteirizacao(false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("TF_IntegracaoPedidosRoteirizacao") &&
                w->isVisible())
                janela = w;
    }
    ~Percurso() override { modulo.LibExit(); }

    void escolheEmpresa(int codigo) {
        auto* empresa = filho<QComboBox>(*janela, "cmbEmpresa");
        const int i = empresa->findData(codigo);
        ASSERT_GE(i, 0) << codigo;
        empresa->setCurrentIndex(i);
        Q_EMIT empresa->activated(i);
        filho<QToolButton>(*janela, "B_Localizar")->click();
    }
    // Texts of error and warning boxes shown since the last look.
    QStringList queixas() {
        QStringList r;
        for (const auto& d : dialogos.mostrados())
            if (d.tipo == apoio::TipoDialogo::Mensagem && (d.icone == ui::Icone::Erro || d.icone == ui::Icone::Aviso))
                r << d.texto;
        dialogos.limpa();
        return r;
    }
    QString pastaExportacao(int empresa) {
        return host
            .Valor(QStringLiteral("SELECT CAMINHO_GRAVACAO_ARQUIVO_EXP FROM KAVRO_VEN.PARAMETROS "
                                  "WHERE CODIGO_EMPRESA = ?1"),
                   {rtl::Variant(empresa)})
            .toString();
    }
    qint64 conta(const QString& sql) { return host.Valor(sql).toInt64(); }

    // The orders of a company now in load records.
    qint64 roteados(int empresa) {
        return conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.ROMANEIO R "
                                    "ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO WHERE P.CODIGO_EMPRESA = %1")
                         .arg(empresa));
    }
    // "Selecionar Todos" of the pending orders.
    void marcaPendentes() {
        auto* abas = filho<QTabWidget>(*janela, "pgPedidos");
        abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoPendente"));
        QTableView* pendentes = tabelaDe(*janela, "cxGridPendentes");
        ASSERT_GT(pendentes->model()->rowCount(), 0);
        filho<QToolButton>(*janela, "b_SelecionarTodos")->click();
    }

    apoio::HostTeste host;
    apoio::DialogosRoteiro dialogos;
    QTemporaryDir raiz;
    host::ArquivosDemonstracao arquivos;
    std::unique_ptr<host::ServicosDemonstracao> servicos;
    host::ModuloCarregado modulo{QStringLiteral(KAVRO_MODULO)};
    QWidget* janela = nullptr;

    // "Gerar" for each built layout, each planner's answer imported, and
    // "Excluir" of one import.
    void geraImportaEDesfaz();
};

void Percurso::geraImportaEDesfaz() {
    ASSERT_NE(janela, nullptr);
    auto* abas = filho<QTabWidget>(*janela, "pgPedidos");
    ASSERT_NE(abas, nullptr);

    // "Gerar" of the pending orders, for each built layout.
    for (int empresa : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(empresa);
        escolheEmpresa(empresa);
        abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoPendente"));
        QTableView* pendentes = tabelaDe(*janela, "cxGridPendentes");
        ASSERT_NE(pendentes, nullptr);
        ASSERT_GT(pendentes->model()->rowCount(), 0);
        filho<QToolButton>(*janela, "b_SelecionarTodos")->click();
        dialogos.responde(true);
        // The clients' registration check shows its results first: the user closes it.
        QTimer fechaConsulta;
        QObject::connect(&fechaConsulta, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (QLatin1String(w->metaObject()->className()) ==
                        QLatin1String("TF_ConsultaClienteSefazMultiSelecao") &&
                    w->isVisible())
                    w->close();
        });
        fechaConsulta.start(20);
        filho<QToolButton>(*janela, "B_Gerar")->click();
        fechaConsulta.stop();
        EXPECT_EQ(queixas(), QStringList{});
        const QString pasta = pastaExportacao(empresa);
        EXPECT_TRUE(pasta.startsWith(raiz.path())) << pasta.toStdString();
        EXPECT_FALSE(QDir(pasta).entryList(QDir::Files).isEmpty()) << pasta.toStdString();
    }

    // Each planner's answer, as "Processar Retorno" picks it.
    const struct {
        int empresa;
        const char* arquivo;
    } respostas[] = {
        {1, "pathfind_serra_azul.txt"}, {8, "pathfind_14_6_rota_certa.txt"}, {5, "roadnet_litoral_norte.txt"}};
    for (const auto& r : respostas) {
        SCOPED_TRACE(r.arquivo);
        escolheEmpresa(r.empresa);
        dialogos.limpa();
        dialogos.responde(true).respondeArquivo(QDir(arquivos.pastaRetornos).filePath(QString::fromLatin1(r.arquivo)));
        filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();
        ASSERT_FALSE(dialogos.textos().isEmpty());
        EXPECT_EQ(dialogos.textos().last(), apoio::SUCESSO_IMPORTACAO) << dialogos.textos().join(u'\n').toStdString();
        EXPECT_GT(
            conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = %1").arg(r.empresa)),
            0);
    }

    // "Excluir" of the Roadnet import frees its orders again.
    const qint64 retorno = conta(QStringLiteral(
        "SELECT MAX(ID_RETORNO_ROTEIRIZADOR) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE CODIGO_EMPRESA = 5"));
    const qint64 roteados = conta(
        QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 5 AND SEQUENCIAL_ROMANEIO IN "
                       "(SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO)"));
    ASSERT_GT(roteados, 0);
    abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoRoteirizado"));
    // The return's row ("Código" is the first column) becomes the current one.
    QTableView* rotas = tabelaDe(*janela, "cxGridRota");
    ASSERT_NE(rotas, nullptr);
    QAbstractItemModel* m = rotas->model();
    int linha = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString().remove(u'.') == QString::number(retorno)) linha = r;
    ASSERT_GE(linha, 0);
    rotas->setCurrentIndex(m->index(linha, 0));
    dialogos.limpa();
    dialogos.responde(true);
    filho<QToolButton>(*janela, "btnExcluirRota")->click();
    EXPECT_EQ(queixas(), QStringList{});
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = %1")
                  .arg(retorno)),
        0);
    EXPECT_EQ(conta(QStringLiteral(
                  "SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 5 AND SEQUENCIAL_ROMANEIO IN "
                  "(SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO)")),
              0);
}

TEST_F(Percurso, GerarImportarEDesfazerNosDadosDaDemonstracao) { geraImportaEDesfaz(); }

// The same walk on a company's server, the window on a clerk's own login
// (a member of the clerks' group and nothing else): what the module's
// statements need is all the group is granted.
class PercursoNoServidor : public Percurso {
protected:
    PercursoNoServidor() : Percurso(false, 1, bd::Motor::PostgreSQL) {}
};

TEST_F(PercursoNoServidor, EscriturarioGeraImportaEDesfaz) {
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(host.Usuario(), QStringLiteral("KAVRO"));
    EXPECT_EQ(filho<QComboBox>(*janela, "cmbEmpresa")->currentText(),
              QStringLiteral(" 01 - Distribuidora Serra Azul Ltda"));
    escolheEmpresa(1);
    retrata(*janela, "roteirizacao_escriturario_no_servidor");
    geraImportaEDesfaz();
}

class PercursoComServicos : public Percurso {
protected:
    PercursoComServicos() : Percurso(true) {}
};

// Company 04 sends through the REST service: its window opens on it.
class PercursoRavex : public Percurso {
protected:
    PercursoRavex() : Percurso(true, 4) {}
};

TEST_F(PercursoComServicos, OsServicosDaDemonstracaoSobemEmHttps) {
    EXPECT_EQ(servicos->falhas().join(u'\n').toStdString(), "");
    ASSERT_GE(servicos->servicos().size(), 6);
    for (const auto& s : servicos->servicos()) EXPECT_TRUE(s.endereco.startsWith(QStringLiteral("https://127.0.0.1:")));
    // The authority stays in the private folder, its keys the user's alone.
    const QFileInfo ca(servicos->arquivoAutoridade());
    const auto soDoDono = [](const QString& caminho) {
        const QFileDevice::Permissions p = QFileInfo(caminho).permissions();
        return p.testFlag(QFileDevice::ReadOwner) && (p & 0x0077) == 0;
    };
    EXPECT_TRUE(soDoDono(ca.path()));
    for (const QString& chave : QDir(ca.path()).entryList({QStringLiteral("*-chave.pem")}, QDir::Files))
        EXPECT_TRUE(soDoDono(QDir(ca.path()).filePath(chave))) << chave.toStdString();
    // A second start reads the same authority back and points the rows at its own ports.
    const QByteArray antes = [&] {
        QFile f(ca.filePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString url =
        host.Valor(QStringLiteral("SELECT URL FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1")).toString();
    servicos.reset();
    servicos = std::make_unique<host::ServicosDemonstracao>(host.pasta(), raiz.path(), 1);
    QFile f(ca.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_NE(
        host.Valor(QStringLiteral("SELECT URL FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1")).toString(),
        url);
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_API = 1 "
                                        "AND NOME_RECURSO = 'obterRotas'"))
                  .toInt64(),
              1);
}

// The registry answers per client: the grocery is blocked, its orders
// unticked and listed as inconsistent; the others go on to the export.
TEST_F(PercursoComServicos, ConsultaSefazBloqueiaOClienteInativo) {
    ASSERT_NE(janela, nullptr);
    escolheEmpresa(1);
    marcaPendentes();
    // The orders the check asks about: those of the pending list whose category wants it.
    QStringList pedidos = coluna(*tabelaDe(*janela, "cxGridPendentes"), QStringLiteral("Pedido"));
    pedidos.replaceInStrings(QStringLiteral("."), QString());
    const qint64 aConsultar =
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO P JOIN "
                             "KAVRO_VEN.CATEGORIA_PEDIDO C USING (CODIGO_CATEGORIA_PEDIDO) "
                             "WHERE C.CONSULTA_SIT_CLIENTE_SEFAZ > 0 AND P.SEQUENCIAL_PEDIDO IN (%1)")
                  .arg(pedidos.join(u',')));
    ASSERT_GT(aConsultar, 0);
    const qint64 bloqueadosAntes =
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SITUACAO_SINTEGRA = 'B'"));
    dialogos.responde(true);
    QStringList situacoes, bloqueados;
    {
        FechaJanelas consulta(
            "TF_ConsultaClienteSefazMultiSelecao",
            [&](QWidget& w) {
                QTableView* t = tabelaDe(w, "cxGridConsulta");
                situacoes = coluna(*t, QString::fromUtf8("Situação Sefaz"));
                bloqueados = coluna(*t, QStringLiteral("Bloqueado"));
                retrata(w, "consulta_sefaz_bloqueado");
            },
            [&](QWidget& w) { return tabelaDe(w, "cxGridConsulta")->model()->rowCount() == aConsultar; });
        filho<QToolButton>(*janela, "B_Gerar")->click();
        EXPECT_EQ(consulta.fechadas, 1);
    }
    EXPECT_EQ(queixas(), QStringList{});
    EXPECT_TRUE(situacoes.contains(QStringLiteral("BLOQUEADO"))) << situacoes.join(u',').toStdString();
    EXPECT_TRUE(situacoes.contains(QStringLiteral("HABILITADO")));
    EXPECT_FALSE(situacoes.contains(QStringLiteral("NAO CONSULTADO"))) << situacoes.join(u',').toStdString();
    EXPECT_EQ(situacoes.count(QStringLiteral("BLOQUEADO")), bloqueados.count(QString::fromUtf8("SIM")));
    // Client 6 (CNPJ 67.890.123/0001-40) is the one the state does not enable.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SITUACAO_SINTEGRA = 'B' "
                                   "AND SEQUENCIAL_PEDIDO = 100006")),
              1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SITUACAO_SINTEGRA = 'B'")),
              bloqueadosAntes + 1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = 6")), 1);
    // Its order was not sent, and now shows as inconsistent; the others went.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = 100006")), 0);
    auto* abas = filho<QTabWidget>(*janela, "pgPedidos");
    abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidosInconsistente"));
    retrata(*janela, "inconsistentes_bloqueado");
    EXPECT_TRUE(coluna(*tabelaDe(*janela, "cxGridInconsistentes"), QStringLiteral("Pedido"))
                    .replaceInStrings(QStringLiteral("."), QString())
                    .contains(QStringLiteral("100006")));
}

// Company 03: the export marks its orders sent; "Processar Retorno" fetches
// the routes the planner made of them, one on a plate the fleet lacks.
TEST_F(PercursoComServicos, VisilogImportaAsRotasDosPedidosExportados) {
    ASSERT_NE(janela, nullptr);
    escolheEmpresa(3);
    marcaPendentes();
    dialogos.responde(true);
    {
        FechaJanelas consulta("TF_ConsultaClienteSefazMultiSelecao");
        filho<QToolButton>(*janela, "B_Gerar")->click();
    }
    ASSERT_EQ(queixas(), QStringList{});
    const qint64 antes = roteados(3);
    dialogos.limpa();
    dialogos.responde(true);
    filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();
    ASSERT_FALSE(dialogos.textos().isEmpty());
    EXPECT_EQ(dialogos.textos().last(), apoio::SUCESSO_IMPORTACAO) << dialogos.textos().join(u'\n').toStdString();
    EXPECT_GT(roteados(3), antes);
    EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 3 "
                                   "AND PLACA_VEICULO = 'MVL-0A00' AND CODIGO_VEICULO = 0")),
              0);
    EXPECT_GT(
        conta(QString::fromUtf8("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS "
                                "WHERE CODIGO_EMPRESA = 3 AND DESCRICAO_INCONSISTENCIA = 'Veículo não cadastrado.'")),
        0);
    // Every exported order of the company is routed now: a second fetch finds nothing new.
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO P WHERE P.CODIGO_EMPRESA = 3 "
                             "AND P.FECHADO = 1 AND P.SITUACAO NOT IN ('C', 'R') AND P.SEQUENCIAL_ROMANEIO IS NULL "
                             "AND EXISTS (SELECT 1 FROM KAVRO_VEN.PEDIDO_INTEGRACAO I WHERE I.SEQUENCIAL_PEDIDO = "
                             "P.SEQUENCIAL_PEDIDO AND I.SITUACAO_INTEGRACAO = 'E')")),
        0);
    auto* abas = filho<QTabWidget>(*janela, "pgPedidos");
    abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoRoteirizado"));
    retrata(*janela, "visilog_rotas_importadas");
}

// Company 04: "Enviar" hands the orders to Ravex, which keeps them and plans
// routes on the company's plates; "Processar Retorno" brings them back as
// load records.
TEST_F(PercursoRavex, RavexRecebeOsPedidosEDevolveRotas) {
    ASSERT_NE(janela, nullptr);
    escolheEmpresa(4);
    marcaPendentes();
    // Ravex gets every ticked order: those of the seeded load records were
    // sent before and are no longer pending.
    QStringList pedidos = coluna(*tabelaDe(*janela, "cxGridPendentes"), QStringLiteral("Pedido"));
    pedidos.replaceInStrings(QStringLiteral("."), QString());
    ASSERT_FALSE(pedidos.isEmpty());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (%1) "
                                   "AND (SEQUENCIAL_ROMANEIO IS NOT NULL OR ID_INTEGRACAO_RAVEX IS NOT NULL)")
                        .arg(pedidos.join(u','))),
              0);
    const qint64 marcados = pedidos.size();
    {
        FechaJanelas log(
            "TF_IntegracaoMonitoramentoViagens", [](QWidget& w) { retrata(w, "ravex_log_enviar"); }, ehOLog);
        filho<QToolButton>(*janela, "B_Gerar")->click();
        EXPECT_GE(log.fechadas, 1);
    }
    EXPECT_EQ(queixas(), QStringList{});
    EXPECT_EQ(servicos->ravex()->pedidosRecebidos(), marcados);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 4 "
                                   "AND ID_INTEGRACAO_RAVEX LIKE 'ped-%' AND SEQUENCIAL_ROMANEIO IS NULL")),
              marcados);

    const qint64 antes = roteados(4);
    dialogos.limpa();
    dialogos.responde(true);
    {
        FechaJanelas log(
            "TF_IntegracaoMonitoramentoViagens", [](QWidget& w) { retrata(w, "ravex_log_retorno"); }, ehOLog);
        filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();
        EXPECT_GE(log.fechadas, 1);
    }
    EXPECT_EQ(queixas(), QStringList{});
    EXPECT_EQ(roteados(4), antes + marcados);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = 4 "
                                   "AND ID_INTEGRACAO_RAVEX LIKE 'rota-%'")),
              static_cast<qint64>(servicos->ravex()->rotas().size()));
    // A second fetch finds no new route.
    dialogos.limpa();
    dialogos.responde(true);
    {
        FechaJanelas log("TF_IntegracaoMonitoramentoViagens", {}, ehOLog);
        filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();
    }
    EXPECT_EQ(roteados(4), antes + marcados);
}

}  // namespace
