// The child of the kill-at-commit tests: logs in as the host does, then runs
// one operation through its public routine while the file-system shim counts
// the steps that change the disk.
//
//   filho_commit importacao|exportacao|ravex <database folder> <output folder> <N> <answer file | export folder | ->
//
// N > 0: the process dies (exit code 77) at the Nth step, before doing it.
// N = 0: a dry run. The committed state is pictured (through a read-only
// connection of its own) before the operation, estado0.txt, and after each
// commit it makes, estado<k>.txt, once the statement that committed has
// ended (during the commit the files are locked); rastro.txt lists each
// commit with the step counts it began and ended at and how many schema
// files it wrote, the total count and the operation's result.
#include <sqlite3.h>
#include <unistd.h>
#include <QApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/U_RotinasBD.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/ProgressoExportacao.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_RegistrosIntegracao.h"
#include "roteirizacao/janelas/U_ImportacaoPathFindRotas.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/RelogioTeste.h"
#include "tests/apoio/RetratoBanco.h"
#include "tests/host/VfsContador.h"

namespace {

struct Commit {
    long passo, fim = 0;             // the step count at its start and when its statement ended
    std::set<std::string> arquivos;  // schema files it wrote
};

struct Rastro {
    QString pasta, saida;
    std::vector<Commit> commits;
    size_t retratados = 0;  // states pictured after a commit
};

void grava(const QString& caminho, const QString& texto) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0) _exit(3);
}

void retrata(Rastro& r, size_t indice) {
    const bool armado = vfs_contador::armado();
    vfs_contador::desarma();
    try {
        grava(QStringLiteral("%1/estado%2.txt").arg(r.saida).arg(indice), apoio::retratoBanco(r.pasta, true));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "retrato %zu: %s\n", indice, e.what());
        _exit(4);
    }
    if (armado) vfs_contador::retoma();
}

int aoConfirmar(void* dados) {
    auto& r = *static_cast<Rastro*>(dados);
    if (vfs_contador::armado()) r.commits.push_back({vfs_contador::passos(), 0, {}});
    return 0;
}

// A statement has ended: the one that committed, when a commit waits for its picture.
int aoTerminar(unsigned, void* dados, void* stmt, void*) {
    auto& r = *static_cast<Rastro*>(dados);
    if (r.retratados < r.commits.size() &&
        sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(stmt)))) {
        r.commits.back().fim = vfs_contador::passos();
        retrata(r, ++r.retratados);
    }
    return 0;
}

class SemProgresso : public roteirizacao::ProgressoExportacao {
public:
    void maximo(int) override {}
    void rotulo(const QString&) override {}
    void posicao(int) override {}
    void esconde() override {}
    void mensagem(roteirizacao::TipoMensagem, const QString&) override {}
};

// Pictures the state the operation starts from, in a dry run.
std::function<void()> antes;

QString importa(const QString& resposta, long limite) {
    TF_ImportacaoPathFindRotas form;
    form.idTipoDespesaPedagio = rtl::Variant(30);
    form.fretePadrao = QStringLiteral("2");
    rtl::FormatSettings().DecimalSeparator = u',';
    antes();
    vfs_contador::arma(limite);
    const double id = form.processaRetorno(resposta, 1);
    vfs_contador::desarma();
    return QString::number(id);
}

// The run without its window, as the routing window makes it: the ticked
// orders under key 1, the three files, then the integration records.
QString exporta(const QString& pastaArquivos, long limite) {
    auto consulta = [](const QString& sql) {
        auto q = std::make_unique<bd::TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        return q;
    };
    auto clientes = consulta(roteirizacao::sqlRemessaCliente());
    auto produtos = consulta(roteirizacao::sqlRemessaProduto());
    auto pedidos = consulta(roteirizacao::sqlRemessaPedido());
    auto itens = consulta(roteirizacao::sqlRemessaItensPedido());
    SemProgresso progresso;
    LimpaClausulaIn(1);
    std::vector<TPedidoRoteirizador> registros;
    bd::TQuery marcados;
    marcados.SetDatabaseName(QStringLiteral("Data_Base"));
    marcados.SQL().SetText(
        QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO WHERE SITUACAO = 'L' "
                       "ORDER BY SEQUENCIAL_PEDIDO"));
    for (marcados.Open(); !marcados.Eof(); marcados.Next()) {
        const qint64 pedido = marcados.Fields(0).AsLargeInt();
        insereChaveClausulaIn(1, pedido);
        TPedidoRoteirizador r;
        r.numeroPedido = QString::number(pedido).rightJustified(15, u' ');
        r.situacaoPedido = QStringLiteral("L");
        r.situacaoIntegracao = QStringLiteral("E");
        registros.push_back(r);
    }
    marcados.Close();
    ExportaClientesPathFind(pastaArquivos, 1, *clientes, progresso);
    ExportaProdutosPathFind(pastaArquivos, 1, false, *produtos, progresso);
    const QString nome = ExportaPedidosPathFind(pastaArquivos, 1, *pedidos, *itens, progresso);
    antes();
    vfs_contador::arma(limite);
    GravaPedidoIntegracao(registros, nome);
    vfs_contador::desarma();
    return QString::number(registros.size()) + u' ' + nome;
}

class SemLinhas : public monitoramento::SaidaLog {
public:
    void exibirLog(const QString&, monitoramento::CorLog) override {}
    QString textoLog() const override { return {}; }
};

QString conta(const QString& sql) {
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(sql);
    q.Open();
    return q.Fields(0).AsString();
}

// The Ravex order sending of company 1's orders 5001 and 5002, as the
// routing window hands it over, against the stand-in the parent runs, on
// the parent's clock: the orders sent, then how many ids are still missing.
QString enviaRavex(long limite) {
    apoio::RelogioTeste relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
    SemLinhas saida;
    monitoramento::IntegracaoMonitoramentoViagens form(saida);
    form.vCodigoEmpresa = 1;
    form.abreParametros();
    LimpaClausulaIn(1);
    insereClausulaInNumeros(1, {5001, 5002});
    antes();
    vfs_contador::arma(limite);
    form.btnEnviaPedidosClick();
    vfs_contador::desarma();
    return conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SITUACAO_INTEGRACAO = 'E'")) +
           u' ' +
           conta(QStringLiteral(
               "SELECT (SELECT COUNT(*) FROM KAVRO_FIN.TIPO_CLIENTE WHERE ID_INTEGRACAO_RAVEX IS NULL) +\n"
               "  (SELECT COUNT(*) FROM KAVRO_FIN.CLIENTE WHERE CODIGO_CLIENTE IN (201, 202) AND\n"
               "   (ID_INTEGRACAO_RAVEX IS NULL OR ID_UF_RAVEX IS NULL OR ID_CIDADE_RAVEX IS NULL)) +\n"
               "  (SELECT COUNT(*) FROM KAVRO_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO IN (11, 12) AND ID_INTEGRACAO_RAVEX "
               "IS NULL) +\n"
               "  (SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO IN (5001, 5002) AND "
               "ID_INTEGRACAO_RAVEX IS NULL) +\n"
               "  (SELECT COUNT(*) FROM KAVRO_VEN.ITEM_PEDIDO WHERE SEQUENCIAL_PEDIDO IN (5001, 5002) AND\n"
               "   ID_INTEGRACAO_RAVEX IS NULL)"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 6) return 2;
    const QString operacao = a[1];
    Rastro rastro{a[2], a[3], {}};
    const long limite = a[4].toLong();

    vfs_contador::instala();
    const bd::Configuracao config = bd::Configuracao::le();
    host::EstadoHost::instancia().defineSenhaPapel(config.senhaPapel);
    apoio::DialogosRoteiro dialogos;
    bd::TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(host::abreSessaoHost(rastro.pasta, 1, config.senhaPapel).handle);
    if (limite == 0) {
        sqlite3_commit_hook(bd::comoSqlite(*db.conexaoAtual()).nativo(), aoConfirmar, &rastro);
        sqlite3_trace_v2(bd::comoSqlite(*db.conexaoAtual()).nativo(), SQLITE_TRACE_PROFILE, aoTerminar, &rastro);
        vfs_contador::aoEscrever([&rastro](const std::string& arquivo) {
            if (rastro.retratados < rastro.commits.size()) rastro.commits.back().arquivos.insert(arquivo);
        });
    }

    antes = [&rastro, limite] {
        if (limite == 0) retrata(rastro, 0);
    };
    QString resultado;
    try {
        resultado = operacao == QLatin1String("importacao") ? importa(a[5], limite)
                    : operacao == QLatin1String("ravex")    ? enviaRavex(limite)
                                                            : exporta(a[5], limite);
    } catch (const std::exception& e) {
        resultado = QStringLiteral("erro: ") + QString::fromUtf8(e.what());
    }
    resultado += u'|' + dialogos.textos().join(u'|');

    if (limite == 0) {
        if (rastro.retratados < rastro.commits.size()) {
            rastro.commits.back().fim = vfs_contador::passos();
            retrata(rastro, ++rastro.retratados);
        }
        QString texto;
        QTextStream s(&texto);
        for (const Commit& c : rastro.commits)
            s << "commit " << c.passo << ' ' << c.fim << ' ' << c.arquivos.size() << '\n';
        s << "passos " << vfs_contador::passos() << '\n';
        s << "resultado " << resultado << '\n';
        s.flush();
        grava(rastro.saida + QStringLiteral("/rastro.txt"), texto);
    }
    // As the kill would: nothing closed, nothing cleaned up.
    _exit(0);
}
