// Two clerks on one PostgreSQL server: the test's own session and a second
// process (escriturario) with a session of its own, as two workstations
// running the module against the company's database.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <memory>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/ServidorTeste.h"

namespace {

using apoio::cabecalho;
using apoio::pedidoClassico;

// A clerk's process, its output read line by line.
class Escriturario {
public:
    Escriturario(const QString& endereco, const QStringList& argumentos, const QString& pastaExportacao = {}) {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (!pastaExportacao.isEmpty()) ambiente.insert(QStringLiteral("PASTA_EXPORTACAO"), pastaExportacao);
        processo_.setProcessEnvironment(ambiente);
        processo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processo_.start(QStringLiteral(KAVRO_ESCRITURARIO), QStringList{argumentos[0], endereco} + argumentos.mid(1));
    }
    ~Escriturario() {
        if (processo_.state() != QProcess::NotRunning) {
            processo_.kill();
            processo_.waitForFinished(5000);
        }
    }
    // The next line it printed ("" after its end).
    QString linha(int prazoMs = 60000) {
        while (!processo_.canReadLine())
            if (!processo_.waitForReadyRead(prazoMs)) return {};
        return QString::fromUtf8(processo_.readLine()).trimmed();
    }
    void esperaPronto() { ASSERT_EQ(linha(), QStringLiteral("pronto")); }
    void escreve(const QByteArray& texto) {
        processo_.write(texto);
        processo_.waitForBytesWritten();
    }
    // Everything else it prints until it ends.
    QStringList fim() {
        processo_.waitForFinished(60000);
        QStringList r;
        for (QString l; !(l = linha(1000)).isEmpty();) r << l;
        return r;
    }
    void mata() {
        processo_.kill();  // SIGKILL: no destructor, no rollback of its own
        processo_.waitForFinished(5000);
    }

private:
    QProcess processo_;
};

class DoisEscriturarios : public apoio::BaseImportacao {
protected:
    DoisEscriturarios() : BaseImportacao(bd::Motor::PostgreSQL) {}

    // An answer routing these orders of company 1 on ABC-1234, one route.
    QString resposta(const QString& nome, const QList<int>& pedidos) {
        QStringList linhas{cabecalho(QStringLiteral("ABC-1234"), static_cast<int>(pedidos.size()),
                                     QStringLiteral("10.5"), QStringLiteral("0"))};
        int ordem = 0;
        for (int p : pedidos) linhas << pedidoClassico(QStringLiteral("ABC-1234"), ++ordem, 100, p);
        return escreve(nome, apoio::comFinais(linhas));
    }

    // The second clerk's address: a login of its own in the clerks' group.
    QString outroEscriturario() const {
        return host.enderecoDe(QString::fromLatin1(apoio::ServidorTeste::OUTRO_USUARIO));
    }
    // A session of the test besides the host's, for holding locks: the
    // owner's, which sees every row whatever a clerk's session may.
    std::shared_ptr<bd::Conexao> outraSessao() { return bd::Conexao::abre(host.enderecoDono()); }
    // Rows of every session in a session table's base table.
    int64_t contaComoDono(const QString& sql) { return bd::Valor(*host.conexaoDono(), sql).toInt64(); }
    std::shared_ptr<bd::Conexao> dba_ = host.conexaoAdministrador();

    // The other sessions of the database that wait for a lock, as the DBA
    // sees them (a clerk sees only its own sessions' waits).
    int esperandoBloqueio() {
        return bd::Valor(*dba_,
                         QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                        "AND wait_event_type = 'Lock'"))
            .toInt();
    }
    int sessoes() {
        return bd::Valor(*dba_,
                         QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"))
            .toInt();
    }
    // Waits until the sessions of the database are back to `n` (a killed
    // clerk's server session ends a moment after it).
    void esperaSessoes(int n) {
        QElapsedTimer t;
        t.start();
        while (sessoes() > n && t.elapsed() < 10000) QThread::msleep(20);
        ASSERT_EQ(sessoes(), n);
    }

    // Orders 3001 onwards of company 1, free, for answers of their own.
    void maisPedidos(int quantos) {
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        for (int i = 0; i < quantos; ++i) cadastro.pedido(3001 + i, 1, {{"CODIGO_CLIENTE", 100}, {"SITUACAO", "A"}});
    }
};

// Each session sees only the IN-list rows it wrote, though they are rows of
// one table of the server.
TEST_F(DoisEscriturarios, ListaInDeCadaSessao) {
    Escriturario outro(outroEscriturario(), {QStringLiteral("clausula"), QStringLiteral("10"), QStringLiteral("11")});
    outro.esperaPronto();
    EXPECT_EQ(outro.linha(), QStringLiteral("vistos=10,11"));
    LimpaClausulaIn(1);
    insereClausulaInNumeros(1, {20});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1")), 1);
    EXPECT_EQ(contaComoDono(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN_SESSAO")), 3);
    outro.escreve("\n");
    EXPECT_EQ(outro.linha(), QStringLiteral("vistos=10,11"));
    outro.fim();
    // Its rows went with its session.
    EXPECT_EQ(contaComoDono(QStringLiteral("SELECT COUNT(*) FROM KAVRO.CLAUSULA_IN_SESSAO")), 1);
}

// The same answer imported by two clerks at once: one stores it, the other
// waits for it and is refused with its orders listed; nothing of the second
// is stored.
TEST_F(DoisEscriturarios, MesmaRespostaImportadaUmaVez) {
    const QString arquivo = resposta(QStringLiteral("duas.txt"), {1001, 1002, 1003});
    // The first order held by the test: both clerks stop at it, then race.
    auto trava = outraSessao();
    trava->StartTransaction();
    bd::executa(*trava, QStringLiteral("SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1001 FOR UPDATE"));
    Escriturario a(outroEscriturario(), {QStringLiteral("importa"), arquivo});
    Escriturario b(host.Endereco(), {QStringLiteral("importa"), arquivo});
    a.esperaPronto();
    b.esperaPronto();
    QElapsedTimer t;
    t.start();
    while (esperandoBloqueio() < 2 && t.elapsed() < 3000) QThread::msleep(20);
    EXPECT_EQ(esperandoBloqueio(), 2);
    trava->Rollback();

    const QStringList saidas[] = {a.fim(), b.fim()};
    int importadas = 0, recusadas = 0;
    for (const QStringList& s : saidas) {
        ASSERT_FALSE(s.isEmpty());
        if (s[0].startsWith(QLatin1String("desfecho=importada"))) {
            ++importadas;
        } else {
            ++recusadas;
            EXPECT_EQ(s[0], QStringLiteral("desfecho=recusados retorno=0"));
            for (int p : {1001, 1002, 1003})
                EXPECT_TRUE(
                    s.filter(QStringLiteral("recusado=%1 O pedido já está vinculado ao romaneio ").arg(p)).size() == 1)
                    << s.join(u'\n').toStdString();
        }
    }
    EXPECT_EQ(importadas, 1);
    EXPECT_EQ(recusadas, 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO <> 77")), 1);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.ROMANEIO R "
                             "ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO WHERE R.SEQUENCIAL_ROMANEIO <> 77")),
        3);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO")), 3);
}

// A clerk waiting longer than the limit for another session's lock gives up
// with a clear message, stores nothing and leaves the lock to its holder.
TEST_F(DoisEscriturarios, EsperaPorBloqueioTerminaComMensagem) {
    const QString arquivo = resposta(QStringLiteral("espera.txt"), {1001, 1002});
    auto trava = outraSessao();
    trava->StartTransaction();
    bd::executa(*trava, QStringLiteral("SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = 1002 FOR UPDATE"));
    const QString antes = retrato();
    Escriturario outro(outroEscriturario(), {QStringLiteral("importa"), arquivo});
    outro.esperaPronto();
    QElapsedTimer t;
    t.start();
    const QStringList s = outro.fim();
    const qint64 esperou = t.elapsed();
    trava->Rollback();
    ASSERT_FALSE(s.isEmpty());
    EXPECT_EQ(s[0], QStringLiteral("desfecho=falhou retorno=0"));
    EXPECT_TRUE(s.contains(QStringLiteral("mensagem=Não foi possível importar o arquivo. Ocorreu o seguinte erro: ") +
                           bd::EDatabaseError::registrosEmUso()))
        << s.join(u'\n').toStdString();
    EXPECT_GE(esperou, bd::Conexao::ESPERA_BLOQUEIO_MS - 500);
    EXPECT_LT(esperou, bd::Conexao::ESPERA_BLOQUEIO_MS + 5000);
    EXPECT_EQ(retrato(), antes);
}

// Two clerks drawing keys of one sequence at once never get the same one.
TEST_F(DoisEscriturarios, SequenciaNuncaRepete) {
    constexpr int N = 300;
    Escriturario a(outroEscriturario(),
                   {QStringLiteral("sequencia"), QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"), QString::number(N)});
    Escriturario b(host.Endereco(),
                   {QStringLiteral("sequencia"), QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"), QString::number(N)});
    a.esperaPronto();
    b.esperaPronto();
    QSet<qint64> valores;
    int lidos = 0;
    for (Escriturario* e : {&a, &b})
        for (const QString& l : e->fim()) {
            valores.insert(l.toLongLong());
            ++lidos;
        }
    EXPECT_EQ(lidos, 2 * N);
    EXPECT_EQ(valores.size(), 2 * N);
    EXPECT_FALSE(valores.contains(static_cast<qint64>(ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO")))));
}

// An export run and an import of the same company's orders, each by its
// clerk at the same time, both end, without either waiting on the other for
// good.
TEST_F(DoisEscriturarios, ExportacaoEImportacaoAoMesmoTempo) {
    maisPedidos(40);
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        QList<int> pedidos;
        QStringList numeros;
        for (int i = 0; i < 10; ++i) {
            pedidos << 3001 + vez * 10 + i;
            numeros << QString::number(pedidos.last());
        }
        const QString arquivo = resposta(QStringLiteral("junto_%1.txt").arg(vez), pedidos);
        Escriturario exporta(outroEscriturario(), QStringList{QStringLiteral("exporta")} + numeros,
                             host.pastaTrabalho());
        Escriturario importa(host.Endereco(), {QStringLiteral("importa"), arquivo});
        exporta.esperaPronto();
        importa.esperaPronto();
        const QStringList e = exporta.fim(), i = importa.fim();
        ASSERT_FALSE(e.isEmpty());
        ASSERT_FALSE(i.isEmpty());
        EXPECT_TRUE(e[0].startsWith(QLatin1String("exportado=REMESSA_PEDIDO-"))) << e.join(u'\n').toStdString();
        EXPECT_TRUE(i[0].startsWith(QLatin1String("desfecho=importada"))) << i.join(u'\n').toStdString();
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO >= 3001")),
              30);
    EXPECT_EQ(
        conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO BETWEEN 3001 AND 3030 "
                             "AND SEQUENCIAL_ROMANEIO IS NOT NULL")),
        30);
}

// A clerk killed at any moment of an import, its commit included, leaves
// the import whole or absent: its return with every order in its load
// record, or nothing of it.
TEST_F(DoisEscriturarios, MortoDuranteAImportacaoDeixaTudoOuNada) {
    constexpr int POR_RESPOSTA = 60, TENTATIVAS = 9;
    maisPedidos(POR_RESPOSTA * (TENTATIVAS + 1));
    const int sessoesDoTeste = sessoes();
    const auto pedidosDe = [&](int tentativa) {
        QList<int> r;
        for (int i = 0; i < POR_RESPOSTA; ++i) r << 3001 + tentativa * POR_RESPOSTA + i;
        return r;
    };
    // How long a whole import takes from the clerk's "pronto".
    qint64 duracao;
    {
        Escriturario inteiro(outroEscriturario(), {QStringLiteral("importa"),
                                                   resposta(QStringLiteral("inteira.txt"), pedidosDe(TENTATIVAS))});
        inteiro.esperaPronto();
        QElapsedTimer t;
        t.start();
        ASSERT_TRUE(inteiro.linha().startsWith(QLatin1String("desfecho=importada")));
        duracao = t.elapsed();
        inteiro.fim();
    }
    esperaSessoes(sessoesDoTeste);
    int inteiras = 0, ausentes = 0;
    for (int tentativa = 0; tentativa < TENTATIVAS; ++tentativa) {
        SCOPED_TRACE(tentativa);
        const QList<int> pedidos = pedidosDe(tentativa);
        const qint64 retornosAntes = conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR"));
        {
            Escriturario morto(outroEscriturario(), {QStringLiteral("importa"),
                                                     resposta(QStringLiteral("morta_%1.txt").arg(tentativa), pedidos)});
            morto.esperaPronto();
            // From the start of the import to twice its length.
            QThread::msleep(static_cast<unsigned long>(duracao * 2 * tentativa / (TENTATIVAS - 1)));
            morto.mata();
        }
        esperaSessoes(sessoesDoTeste);
        const QString lista =
            QStringLiteral("SEQUENCIAL_PEDIDO BETWEEN %1 AND %2").arg(pedidos.first()).arg(pedidos.last());
        const qint64 atribuidos =
            conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE %1 AND SEQUENCIAL_ROMANEIO IS NOT NULL")
                      .arg(lista));
        const qint64 retornos =
            conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR")) - retornosAntes;
        const qint64 linhas =
            conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO WHERE %1").arg(lista));
        if (retornos == 0) {
            ++ausentes;
            EXPECT_EQ(atribuidos, 0);
            EXPECT_EQ(linhas, 0);
        } else {
            ++inteiras;
            EXPECT_EQ(retornos, 1);
            EXPECT_EQ(atribuidos, POR_RESPOSTA);
            EXPECT_EQ(linhas, POR_RESPOSTA);
            EXPECT_EQ(
                conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ARQUIVO IS NULL")), 0);
        }
    }
    // The kills fell before and after the commit.
    EXPECT_GT(ausentes, 0);
    EXPECT_GT(inteiras, 0);
}

}  // namespace
