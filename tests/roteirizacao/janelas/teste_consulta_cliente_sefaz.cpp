/*
 * Drives the routing export from the click on "&Gerar" to the closing of the registry check
 * window, then compares the rows shown, the requests sent, the database and the exported orders.
 * The main fixture prepares one company, five clients and a manager on loopback; a test adds
 * orders, queues the manager's answers and calls gera(). That call blocks inside the click while
 * the check window is open, so a polling timer reads the rows and closes the window from the
 * nested event loop, leaving the results in members. A smaller fixture covers releasing orders
 * without the check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <map>
#include <set>

#include "base/janelas/U_ExpedicaoLogin.h"
#include "host/ContasBanco.h"
#include "host/FuncoesHost.h"
#include "host/pares/CadastroSefazTeste.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/GradeDados.h"
#include "roteirizacao/janelas/U_ConsultaClienteSefazMultiSelecao.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/Filhos.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

using apoio::GerenteNFeTeste;
using apoio::RespostaRoteiro;

namespace {

using Pedidos = std::set<int64_t>;

const QString CONSULTA_AUTOMATICA = QStringLiteral("Consulta Automática Sefaz");
// The text speaks of the connection, yet a manager that replies with HTTP 500 leads to it too, as
// the order of client 5 shows below.
const QString SEM_CONEXAO = QStringLiteral(
    "Não foi possível efetuar a consulta na Sefaz no momento da Expedição por "
    "problemas com conexão na Internet.");

// The clients: 1 a person, 2 to 5 companies, each with its own CNPJ.
QString cnpjDoCliente(int cliente) { return QStringLiteral("9988877700%1").arg(cliente * 11, 4, 10, QLatin1Char('0')); }

// One row of the result list, as the window showed it.
struct Linha {
    // The fields follow the grid's columns 0 to 3, and `cor` is the text colour of column 1. The
    // aggregate initialisations in quandoAberta() and in the expected lists depend on this order.
    qint64 pedido;
    QString cliente, situacao, bloqueado;
    QColor cor;
    bool operator==(const Linha&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. An invalid
// QColor prints as #000000 just like black while comparing different from it, so two rows that
// look the same in a message may differ there.
void PrintTo(const Linha& l, std::ostream* os) {
    *os << l.pedido << " [" << l.cliente.toStdString() << "] " << l.situacao.toStdString() << ' '
        << l.bloqueado.toStdString() << ' ' << l.cor.name().toStdString();
}

// "&Gerar" on "Pendentes" of a generic-layout company whose order category
// asks for the check, the registry reached through the NF-e manager on
// loopback; the local clock at 14/12/2026 22:15:30.
class ConsultaSefaz : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    // The steps build on each other: the clock is fixed before data is written, the folder is
    // known before the company that exports to it, and the manager is listening before its port
    // goes into the parameters.
    ConsultaSefaz() {
        // The returned clock is kept for the destructor. The fixed day also ends up in the
        // expected NOME_ARQUIVO, which closes with 14122026.xml.
        relogioAnterior =
            rtl::TDateTime::trocaRelogio([] { return QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30)); });
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        pasta = saida.path();
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        cadastro.empresa(1, QStringLiteral("Alfa"), 1, pasta).cadastrosDosPedidos();
        // No WHERE is needed here or in the next update, since one company is registered and the
        // check should apply to whatever category the orders get.
        host.executa(QStringLiteral("UPDATE KAVRO_FIS.EMPRESA SET CGC = '11222333000181', UF = 'SP'"));
        host.executa(QStringLiteral("UPDATE KAVRO_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 1"));
        for (int c = 1; c <= 5; ++c) {
            cadastro.clienteEmCampinas(c, QStringLiteral("Cliente %1").arg(c));
            // Client 1 becomes a person ("F") and the rest companies ("J"). Client 3, for
            // instance, gets the CNPJ 99888777000033, the one that cadastro(3, ...) puts in its
            // answer.
            host.executa(
                QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET TIPO_PESSOA = ?2, CGC = ?3 WHERE CODIGO_CLIENTE = ?1"),
                {rtl::Variant(c), rtl::Variant(c == 1 ? QStringLiteral("F") : QStringLiteral("J")),
                 rtl::Variant(c == 1 ? QStringLiteral("12345678909") : cnpjDoCliente(c))});
        }
        gerente = std::make_unique<GerenteNFeTeste>();
        parametrosNFe(gerente->porta());
        // The timer is armed here but started in gera(), just before the click that may open the
        // check window.
        olhaJanela.setInterval(5);
        QObject::connect(&olhaJanela, &QTimer::timeout, [this] { quandoAberta(); });
    }
    // The timer stops first so that quandoAberta() cannot run during the teardown. The window goes
    // next, while the fixed clock, the manager and the host it works on still exist; the members
    // and the base are destroyed after this body.
    ~ConsultaSefaz() override {
        olhaJanela.stop();
        janela.reset();
        rtl::TDateTime::trocaRelogio(relogioAnterior);
    }

    // OR REPLACE lets a test call this again after the constructor has done so, which moves
    // company 1 to another port.
    void parametrosNFe(quint16 porta) {
        host.executa(
            QStringLiteral("INSERT OR REPLACE INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, "
                           "EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, MENSAGEIRO) VALUES (1, '127.0.0.1', ?1, "
                           "'G1', 'usuario', 'senha', 'M')"),
            {rtl::Variant(QString::number(porta))});
    }
    // The registry's single registration for a client, enabled when cSit is "1".
    static RespostaRoteiro cadastro(int cliente, const QString& cSit, const QString& cStat = QStringLiteral("111")) {
        // cSit is the state of the registration itself, whereas cStat is the status of the whole
        // reply. A test can therefore return an enabled registration under another status, as with
        // client 4: "1" and "259". For client 3 the IE comes out as 111222333443.
        apoio::BlocoCadastro b;
        b.IE = QStringLiteral("11122233344%1").arg(cliente);
        b.CNPJ = cnpjDoCliente(cliente);
        b.UF = QStringLiteral("SP");
        b.cSit = cSit;
        b.xNome = QStringLiteral("Cliente %1").arg(cliente);
        return RespostaRoteiro::texto(
            200, apoio::retConsCad(cStat, QStringLiteral("Consulta"), QStringLiteral("SP"), b.CNPJ, {b}), "text/xml");
    }
    void pedido(qint64 numero, int cliente) {
        apoio::CadastroRoteirizacao(host.conexaoDono()).pedido(numero, 1, cliente);
    }

    // The pending list is filled by the click on B_Localizar, so orders have to be registered
    // before this call. The returned reference is valid until `janela` is reset or replaced.
    TF_IntegracaoPedidosRoteirizacao& abre() {
        janela = std::make_unique<TF_IntegracaoPedidosRoteirizacao>();
        janela->show();
        QApplication::processEvents();
        apoio::filho<QToolButton>(*janela, "B_Localizar")->click();
        return *janela;
    }
    // Ticks through the dataset rather than the grid, with Edit and Post around the change. Orders
    // in the set that are missing from the list are passed over without an error, and the cursor
    // is left at the end.
    static void marca(bd::TQuery& lista, const Pedidos& pedidos) {
        for (lista.First(); !lista.Eof(); lista.Next())
            if (pedidos.count(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt())) {
                lista.Edit();
                lista.FieldByName(QStringLiteral("SELECIONADO")).SetAsInteger(1);
                lista.Post();
            }
    }
    // With soMarcados the rows whose SELECIONADO is not 1 are left out. The result is a set, so
    // neither the order of the list nor a repeated row shows in a comparison.
    static Pedidos pedidosDe(bd::TQuery& lista, bool soMarcados = false) {
        Pedidos r;
        for (lista.First(); !lista.Eof(); lista.Next())
            if (!soMarcados || lista.FieldByName(QStringLiteral("SELECIONADO")).AsInteger() == 1)
                r.insert(lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
        return r;
    }

    // "&Gerar", confirmed; once the check window holds its `esperadas` rows
    // they are read (and, when asked, its picture taken) and it is closed
    // with "&Sair". A window that never gets them is closed after a while.
    void gera(const Pedidos& marcados, int esperadas = 0, const char* captura = nullptr) {
        auto& j = abre();
        marca(j.Q_Pedidos, marcados);
        captura_ = captura;
        esperadas_ = esperadas;
        // The time limit in quandoAberta() counts from here, so it includes the confirmation and
        // the queries themselves.
        espera_.start();
        // Cleared so that a run in which no window opens cannot be mistaken for the previous one.
        linhas.clear();
        janelaMostrada = false;
        // The event loop depth before the click. A greater depth seen by the timer means that it
        // fired inside a loop started by the click.
        nivel_ = QThread::currentThread()->loopLevel();
        olhaJanela.start();
        // The Yes has to be queued before the click, because the question is asked and answered
        // inside it.
        dialogos.responde(true);
        // Does not return until the export is over. If the check window opens, it is the timer's
        // quandoAberta() that closes it and lets the click go on.
        apoio::filho<QToolButton>(j, "B_Gerar")->click();
        olhaJanela.stop();
        // Once the click returns the check window must be gone both from its global pointer and
        // from the children of the main window.
        EXPECT_EQ(F_ConsultaClienteSefazMultiSelecao, nullptr);
        EXPECT_EQ(j.findChildren<TF_ConsultaClienteSefazMultiSelecao*>().size(), 0);
    }
    // Called by the timer on every tick. It returns early until the window is up and complete,
    // then does its work a single time, since it stops the timer before reading.
    void quandoAberta() {
        TF_ConsultaClienteSefazMultiSelecao* f = F_ConsultaClienteSefazMultiSelecao;
        // Only once the walk is over and the window waits for the user (the
        // walk's requests run local loops of their own).
        if (!f || !f->isVisible() || QThread::currentThread()->loopLevel() <= nivel_) return;
        // Too few rows means that the queries are still running, so the next tick tries again.
        // After 60,000 ms the failure is recorded, but the code goes on to read what there is and
        // close the window; otherwise the click in gera() would stay blocked.
        if (f->memPedidos.RecordCount() < esperadas_) {
            if (espera_.elapsed() < 60000) return;
            ADD_FAILURE() << "a consulta não terminou";
        }
        // Stopped before grab() and the click on B_Sair, so that no further tick can enter here
        // while the window is closing.
        olhaJanela.stop();
        janelaMostrada = true;
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Consulta Cliente Sefaz"));
        const ui::GradeDados* grade = f->cxGridConsulta;
        QAbstractItemModel* m = grade->tabela()->model();
        EXPECT_EQ(m->columnCount(), 4);
        for (int r = 0; r < m->rowCount(); ++r)
            linhas.push_back({m->index(r, 0).data().toLongLong(), m->index(r, 1).data().toString(),
                              m->index(r, 2).data().toString(), m->index(r, 3).data().toString(),
                              m->index(r, 1).data(Qt::ForegroundRole).value<QColor>()});
        // The picture is taken before B_Sair is clicked, while the window is still on screen.
        if (captura_) {
            const QString capturas = QStringLiteral(KAVRO_BINARIOS "/capturas");
            QDir().mkpath(capturas);
            EXPECT_TRUE(f->grab().save(capturas + QLatin1Char('/') + QLatin1String(captura_)));
        }
        // Closing the window is what lets the export continue with the orders that are still
        // ticked.
        apoio::filho<QToolButton>(*f, "B_Sair")->click();
    }

    // The orders recorded as exported, whatever file they went to.
    Pedidos integrados() {
        Pedidos r;
        bd::ConsultaModulo q(QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO_INTEGRACAO"));
        q.Open();
        for (; !q.Eof(); q.Next()) r.insert(q.Fields(0).AsLargeInt());
        return r;
    }
    // SITUACAO_SINTEGRA by order, for the whole table. An order without a situation appears with
    // an empty text, as 707 does below.
    std::map<qint64, QString> situacoes() {
        std::map<qint64, QString> r;
        bd::ConsultaModulo q(QStringLiteral("SELECT SEQUENCIAL_PEDIDO, SITUACAO_SINTEGRA FROM KAVRO_VEN.PEDIDO"));
        q.Open();
        for (; !q.Eof(); q.Next()) r[q.Fields(0).AsLargeInt()] = q.Fields(1).AsString();
        return r;
    }
    int conta(const QString& sql) { return host.Valor(sql).toInt(); }

    apoio::DialogosRoteiro dialogos;
    QTemporaryDir saida;
    QString pasta;
    std::unique_ptr<GerenteNFeTeste> gerente;
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janela;
    std::vector<Linha> linhas;
    // Tells a run without a check window from one whose window had no rows; `linhas` is empty in
    // both.
    bool janelaMostrada = false;

private:
    rtl::TDateTime::Relogio relogioAnterior = nullptr;
    QTimer olhaJanela;
    const char* captura_ = nullptr;
    int nivel_ = 0;
    // The number of rows to wait for. With 0 the window would be read as soon as it is ready for
    // the user.
    int esperadas_ = 0;
    QElapsedTimer espera_;
};

// Built as valid colours, so the comparison with PRETO asks for a black set by the grid; a cell
// without a colour yields an invalid QColor and does not match.
const QColor VERDE(Qt::darkGreen), VERMELHO(Qt::red), PRETO(Qt::black);

// With the category's check switched off the export goes straight from the question to the success
// message: no window, no request to the manager and no occurrence. Order 702 is left unticked to
// show that the selection still counts.
TEST_F(ConsultaSefaz, SemPedidoAConsultarExportaDeImediato) {
    pedido(701, 2);
    pedido(702, 3);
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.CATEGORIA_PEDIDO SET CONSULTA_SIT_CLIENTE_SEFAZ = 0"));
    gera({701});
    EXPECT_FALSE(janelaMostrada);
    EXPECT_TRUE(gerente->recebidas().empty());
    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, apoio::SUCESSO_GERACAO}));
    EXPECT_EQ(integrados(), (Pedidos{701}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE")), 0);
}

TEST_F(ConsultaSefaz, CadaRespostaRegistradaEClientesBloqueadosDesmarcados) {
    pedido(701, 1);  // a person
    pedido(702, 2);  // enabled, with a long answer
    pedido(703, 3);  // not enabled
    pedido(704, 3);  // the same client: the answer comes from the cache
    pedido(705, 4);  // another answer
    pedido(706, 5);  // the manager fails
    pedido(707, 2);  // not ticked
    // A 3,000-character answer with LF line ends.
    QByteArray longa =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + cadastro(2, QStringLiteral("1")).corpo + "\n<!--";
    // The padding fills an XML comment opened just above: 3000 less the current size less the 3
    // characters of "-->" gives the number of x's, so the total is 3000 and the document stays
    // well formed.
    longa += QByteArray(3000 - longa.size() - 3, 'x') + "-->";
    ASSERT_EQ(longa.size(), 3000);
    RespostaRoteiro respostaLonga = RespostaRoteiro::texto(200, longa, "text/xml");
    // The answers are queued in the order of the requests: clients 2, 3, 4 and 5. Client 1 and the
    // second order of client 3 take none, so an extra request would shift every answer after it.
    gerente->responde({respostaLonga, cadastro(3, QStringLiteral("0")),
                       cadastro(4, QStringLiteral("1"), QStringLiteral("259")),
                       RespostaRoteiro::texto(500, "erro", "text/plain")});
    gera({701, 702, 703, 704, 705, 706}, 6, "TF_ConsultaClienteSefazMultiSelecao.png");

    ASSERT_TRUE(janelaMostrada);
    const QString cliente = QStringLiteral("       %1-Carlos");
    EXPECT_EQ(linhas, (std::vector<Linha>{
                          {701, cliente.arg(1), QStringLiteral("HABILITADO"), QStringLiteral("NÃO"), VERDE},
                          {702, cliente.arg(2), QStringLiteral("HABILITADO"), QStringLiteral("NÃO"), VERDE},
                          {703, cliente.arg(3), QStringLiteral("BLOQUEADO"), QStringLiteral("SIM"), VERMELHO},
                          {704, cliente.arg(3), QStringLiteral("BLOQUEADO"), QStringLiteral("SIM"), VERMELHO},
                          {705, cliente.arg(4), QStringLiteral("ISENTO"), QStringLiteral("NÃO"), VERDE},
                          {706, cliente.arg(5), QStringLiteral("NAO CONSULTADO"), QStringLiteral("NÃO"), PRETO},
                      }));
    EXPECT_EQ(gerente->recebidas().size(), 4u);  // neither the person nor the cached client asked again

    const auto s = situacoes();
    // 706 gets "N" because its query failed, while 705 gets "H" even though the window reads
    // ISENTO. 707 was not ticked and keeps no situation.
    EXPECT_EQ(s, (std::map<qint64, QString>{
                     {701, "H"}, {702, "H"}, {703, "B"}, {704, "B"}, {705, "H"}, {706, "N"}, {707, ""}}));
    // One occurrence per company order, none for the person.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 1")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 3 "
                                   "AND HISTORICO = 'Consulta Automática Sefaz'")),
              2);
    // Orders 702 to 706 make five. The cached answer for 704 still writes its own occurrence, and
    // so does the failed query of 706.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE")), 5);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 5 "
                                   "AND HISTORICO = '") +
                    SEM_CONEXAO + QStringLiteral("'")),
              1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE TIPO_CONSULTA = 'Z' AND "
                                   "TIPO_OCORRENCIA = 0 AND USUARIO = 'KAVRO' AND DATA IS NOT NULL AND "
                                   "DATA_CRIACAO IS NOT NULL")),
              5);
    // The long answer whole, its lines ended by CR LF, named after the CGC and the day.
    EXPECT_EQ(
        host.Valor(QStringLiteral("SELECT NOME_ARQUIVO FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 2"))
            .toString(),
        cnpjDoCliente(2) + QStringLiteral("14122026.xml"));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT ARQUIVO FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 2"))
                  .toString(),
              QString::fromUtf8(longa).replace(QStringLiteral("\n"), QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Two blocks of the client not enabled.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_BLOQUEIO_CLIENTE WHERE CODIGO_CLIENTE = 3 "
                                   "AND MOTIVO = 'NEGATIVADO - INATIVO NA SEFAZ' AND TIPO = 'B' AND TIPO_MOTIVO = 7 "
                                   "AND USUARIO = 'KAVRO' AND DATA IS NOT NULL")),
              2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.HISTORICO_BLOQUEIO_CLIENTE")), 2);

    // The export took the orders still ticked; after the refresh the blocked
    // ones are inconsistent, the unticked one still pending.
    EXPECT_EQ(dialogos.textos(), (QStringList{apoio::CONFIRMA_GERACAO, apoio::SUCESSO_GERACAO}));
    // A failed query does not hold an order back: 706 goes out with the enabled ones, and just the
    // two orders of the blocked client stay behind.
    EXPECT_EQ(integrados(), (Pedidos{701, 702, 705, 706}));
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files).size(), 2);  // the client and the order files
    EXPECT_EQ(pedidosDe(janela->Q_Pedidos), (Pedidos{707}));
    apoio::filho<QTabWidget>(*janela, "pgPedidos")
        ->setCurrentWidget(apoio::filho<QWidget>(*janela, "tabPedidosInconsistente"));
    EXPECT_EQ(pedidosDe(janela->Q_PedidosInconsistente), (Pedidos{703, 704}));
}

// With the registry unreachable the check must not stop the export: the rows read NAO CONSULTADO,
// the orders stay ticked and go out, and the occurrences are written without a file.
TEST_F(ConsultaSefaz, RegistroForaDoArNaoConsultaEMantemMarcados) {
    quint16 porta;
    {
        // A second manager lends its port and is destroyed at the end of the block, so the
        // parameters then point to a port it no longer serves. The fixture's own manager is left
        // out of the test.
        GerenteNFeTeste fechado;
        porta = fechado.porta();
    }
    parametrosNFe(porta);
    pedido(701, 2);
    pedido(702, 3);
    gera({701, 702}, 2);
    ASSERT_EQ(linhas.size(), 2u);
    for (const Linha& l : linhas) {
        EXPECT_EQ(l.situacao, QStringLiteral("NAO CONSULTADO"));
        EXPECT_EQ(l.bloqueado, QStringLiteral("NÃO"));
    }
    EXPECT_EQ(situacoes()[701], QStringLiteral("N"));
    EXPECT_EQ(situacoes()[702], QStringLiteral("N"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE NOME_ARQUIVO IS NULL "
                                   "AND ARQUIVO IS NULL")),
              2);
    EXPECT_EQ(integrados(), (Pedidos{701, 702}));
}

TEST_F(ConsultaSefaz, FalhaNoBloqueioDesmarcaEMantemAOcorrencia) {
    // The trigger makes the insert of the block fail, which comes after the occurrence and before
    // the situation is written. That splits the work on order 701 at a known point.
    host.executa(
        QStringLiteral("CREATE TRIGGER KAVRO_FIN.RECUSA_BLOQUEIO BEFORE INSERT ON HISTORICO_BLOQUEIO_CLIENTE "
                       "BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    pedido(701, 3);
    pedido(702, 2);
    // The failing client is consulted first, so the good row of 702 shows that the walk goes on
    // after an error.
    gerente->responde({cadastro(3, QStringLiteral("0")), cadastro(2, QStringLiteral("1"))});
    gera({701, 702}, 2);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0], (Linha{701, QStringLiteral("       3-Carlos"),
                                QStringLiteral("***ERRO NA CONSULTA A SEFAZ***"), QStringLiteral("NÃO"), VERMELHO}));
    EXPECT_EQ(linhas[1].situacao, QStringLiteral("HABILITADO"));
    // What was written before the failure stays; the situation after it was never written.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.OCORRENCIA_CLIENTE WHERE CODIGO_CLIENTE = 3")), 1);
    // QString() compares equal to an empty text, so this holds for a situation that was not
    // written.
    EXPECT_EQ(situacoes()[701], QString());
    // Not exported, and still pending (not marked as blocked).
    EXPECT_EQ(integrados(), (Pedidos{702}));
    EXPECT_EQ(pedidosDe(janela->Q_Pedidos), (Pedidos{701}));
}

// Releasing orders without the check: the permission, then the password.
class LiberacaoSemConsulta : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    // The login window checks the password against this account, so it must exist before the
    // second half of the test.
    LiberacaoSemConsulta() { host::defineConta(*host.Conexao(), QStringLiteral("KAVRO"), QStringLiteral("segredo1")); }

    apoio::DialogosRoteiro dialogos;
};

TEST_F(LiberacaoSemConsulta, SemPermissaoAvisaEAbortaComPermissaoPedeASenha) {
    TF_ConsultaClienteSefazMultiSelecao f;
    // The refusal is a message followed by EAbort, and the login window must not have been opened
    // by then.
    EXPECT_THROW(f.validarPedidosSemConsulta(), rtl::EAbort);
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Usuário sem permissão para Liberar Romaneio")});
    EXPECT_EQ(F_ExpedicaoLogin, nullptr);

    host.executa(
        QStringLiteral("INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, "
                       "LIBERA_PEDIDO_SEM_SINTEGRA) VALUES (1, 'Ana', 'KAVRO', 1)"));
    dialogos.limpa();
    // Queued before the call because validarPedidosSemConsulta() blocks in the login window; the
    // timer fires in that window's event loop, types the password and confirms. A failing
    // ASSERT_NE leaves just this lambda, not the test.
    QTimer::singleShot(0, [] {
        ASSERT_NE(F_ExpedicaoLogin, nullptr);
        F_ExpedicaoLogin->Senha->setText(QStringLiteral("segredo1"));
        apoio::filho<QToolButton>(*F_ExpedicaoLogin, "B_OK")->click();
    });
    EXPECT_TRUE(f.validarPedidosSemConsulta());
    EXPECT_EQ(F_ExpedicaoLogin, nullptr);
    EXPECT_TRUE(dialogos.textos().isEmpty());
}

}  // namespace
