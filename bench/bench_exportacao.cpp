// The PathFind export run without its window, over a company with 20,000
// or 200,000 pending orders: the ticked orders stored under key 1, the
// client, product and order files written, the orders recorded. Its cost must
// follow the orders ticked, not the orders pending.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "base/U_RotinasBD.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/GravacaoAtomica.h"
#include "plataforma/ui/Dialogos.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_RegistrosIntegracao.h"

#include "bench/ApoioBench.h"
#include "bench/ComandosGravados.h"
#include "bench/RazaoIntercalada.h"
#include "tests/apoio/CadastroRoteirizacao.h"

namespace {

constexpr int PENDENTES = 20000, MUITOS_PENDENTES = 200000;

// A head office's CNPJ as a client's record holds it ("12.345.678/0001-95"):
// the company's eight digits, branch 0001 and the two check digits.
QString cnpjMatriz(int empresa) {
    QString digitos = QString::number(empresa).rightJustified(8, u'0') + QStringLiteral("0001");
    for (int dv = 0; dv < 2; ++dv) {
        int soma = 0;
        for (qsizetype k = 0; k < digitos.size(); ++k)
            soma += digitos[digitos.size() - 1 - k].digitValue() * static_cast<int>(2 + k % 8);
        digitos += QChar(u'0' + (soma % 11 < 2 ? 0 : 11 - soma % 11));
    }
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(digitos.mid(0, 2), digitos.mid(2, 3), digitos.mid(5, 3), digitos.mid(8, 4), digitos.mid(12, 2));
}

struct Banco : apoio_bench::BancoBench {
    explicit Banco(int pendentes) {
        apoio::CadastroRoteirizacao cadastro(db.conexaoAtual());
        cadastro.empresa(1, {{"RAZAO_SOCIAL", "Empresa"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"),
                   {{"CODIGO_REPRESENTANTE", 1}, {"RAZAO_SOCIAL", "Carlos Vendas"}})
            .produto(1, {{"CODIGO_PRODUTO", "P1"},
                         {"DESCRICAO", "Produto Um"},
                         {"PESO_LIQUIDO", 2.5},
                         {"TIPO_UNIDADE_MEDIDA", "U"},
                         {"SITUACAO", 0}})
            .produto(2, {{"CODIGO_PRODUTO", "P2"},
                         {"DESCRICAO", "Produto Dois"},
                         {"PESO_LIQUIDO", 1},
                         {"TIPO_UNIDADE_MEDIDA", "K"},
                         {"SITUACAO", 0}})
            .clientesEmSerie(500, {{"RAZAO_SOCIAL", "'Cliente Ação ' || i"},
                                   {"ENDERECO", "'Rua ' || i"},
                                   {"NUMERO", "i"},
                                   {"BAIRRO", "'Centro'"},
                                   {"CIDADE", "'Campinas'"},
                                   {"UF", "'SP'"},
                                   {"CEP", "PRINTF('13%03d-000', i)"}})
            .pedidosEmSerie(pendentes, {{"CODIGO_EMPRESA", "1"},
                                        {"CODIGO_CLIENTE", "i % 500 + 1"},
                                        {"CODIGO_REPRESENTANTE", "1"},
                                        {"FECHADO", "1"},
                                        {"SITUACAO", "'L'"},
                                        {"DATA_EMISSAO", "'2026-12-10 09:00:00'"}})
            .itensDosPedidos(2, {{"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO * 2 + k"},
                                 {"SEQUENCIAL_PRODUTO", "k + 1"},
                                 {"QUANTIDADE", "3 + k"},
                                 {"VALOR_UNITARIO", "9.9"}});
        // Each client a company of its own, with its head office's CNPJ.
        bd::LinhasMemoria cnpjs({bd::LinhasMemoria::Coluna::Inteiro, bd::LinhasMemoria::Coluna::Texto});
        for (int cliente = 1; cliente <= 500; ++cliente)
            cnpjs.linha().inteiro(cliente).texto(cnpjMatriz(12345000 + cliente));
        bd::Instrucao(db.conexaoAtual(),
                      QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET CGC = L.C1 FROM kavro_linhas(?1) AS L"
                                     " WHERE CLIENTE.CODIGO_CLIENTE = L.C0"))
            .ligaLinhas(1, cnpjs)
            .executa();
        db.conexaoAtual()->executaScript(QStringLiteral("ANALYZE;"));
    }

    // Every order recorded so far, gone: each run inserts its rows anew.
    void limpaIntegracao() {
        db.conexaoAtual()->executaScript(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO_INTEGRACAO;"));
    }
    qsizetype integrados() {
        bd::Instrucao conta(db.conexaoAtual(), QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO"));
        return conta.proxima() ? conta.inteiro(0) : 0;
    }
};

apoio_bench::BancoPorTamanho<Banco> banco;

void consulta(std::unique_ptr<bd::TQuery>& q, const QString& sql) {
    q = std::make_unique<bd::TQuery>();
    q->SetDatabaseName(bd::nomeBancoModulo());
    q->SQL().SetText(sql);
}

// The run of `marcados` orders spread over the pending ones, as the routing
// window's PathFind run does it: the ticks under key 1, the records, the
// three files, the integration rows.
struct Execucao {
    // `marcados` orders spread evenly over the `pendentes` of the database.
    Execucao(int marcados, int pendentes) {
        consulta(clientes, roteirizacao::sqlRemessaCliente());
        consulta(produtos, roteirizacao::sqlRemessaProduto());
        consulta(pedidos, roteirizacao::sqlRemessaPedido());
        consulta(itens, roteirizacao::sqlRemessaItensPedido());
        for (int i = 0; i < marcados; ++i) chaves << 1 + i * (pendentes / marcados);
    }

    // The seconds one run takes, the folder and the earlier rows cleared
    // before the clock starts, every order's row checked after it stops.
    // The folder stays until the next run.
    double executa(benchmark::State& estado) {
        limpa();
        saida = std::make_unique<QTemporaryDir>();
        const double tempo = apoio_bench::segundos([&] {
            substituiClausulaInNumeros(1, chaves);
            std::vector<TPedidoRoteirizador> registros;
            registros.reserve(chaves.size());
            for (qint64 pedido : chaves) {
                TPedidoRoteirizador r;
                r.numeroPedido = QString::number(pedido).rightJustified(15, u' ');
                r.situacaoPedido = QStringLiteral("L");
                r.situacaoIntegracao = QStringLiteral("E");
                registros.push_back(std::move(r));
            }
            const QString pasta = saida->path();
            arquivos.clear();
            arquivos << ExportaClientesPathFind(pasta, 1, *clientes, progresso);
            arquivos << ExportaProdutosPathFind(pasta, 1, false, *produtos, progresso);
            arquivos << ExportaPedidosPathFind(pasta, 1, *pedidos, *itens, progresso);
            GravaPedidoIntegracao(registros, arquivos.last());
        });
        if (banco->integrados() != chaves.size()) estado.SkipWithError("a execução não registrou todos os pedidos");
        return tempo;
    }

    // What clears the earlier rows: on a server, the owner's to delete.
    std::function<void()> limpa = [] { banco->limpaIntegracao(); };
    QList<qint64> chaves;
    std::unique_ptr<bd::TQuery> clientes, produtos, pedidos, itens;
    apoio_bench::ProgressoMudo progresso;
    std::unique_ptr<QTemporaryDir> saida;
    QStringList arquivos;
};

// The floor of a run: the engine's and the disk's share of it. The run's
// own statements, recorded as it ran and run again bare on the same
// connection with the same values (ComandosGravados), and the bytes of its
// three files written as the run must write them (a save file: fsync, then
// rename). The ratio is what the layer, the records and the writers add.
// The bytes with only the integration rows inserted (one prepared statement
// in one transaction) are the floor of a run with no queries at all: the
// distance from it, reported without a target, is the queries' work.
struct Piso {
    Piso(Execucao& execucao, benchmark::State& estado) : pedidos(execucao.chaves) {
        comandos = std::make_unique<apoio_bench::ComandosGravados>(bd::comoSqlite(*banco->db.conexaoAtual()));
        execucao.executa(estado);
        comandos->para();
        nome = execucao.arquivos.last().left(100).toUtf8();
        for (const QString& arquivo : execucao.arquivos) {
            QFile f(arquivo);
            f.open(QIODevice::ReadOnly);
            bytes << f.readAll();
        }
    }

    // The run's statements and its bytes.
    double executa(benchmark::State& estado) {
        banco->limpaIntegracao();
        QTemporaryDir pasta;
        return apoio_bench::segundos([&] {
            grava(pasta, estado);
            if (!comandos->repete()) estado.SkipWithError("o piso não repetiu os comandos da execução");
        });
    }

    // The bytes, and only the integration rows.
    double executaGravacao(benchmark::State& estado) {
        banco->limpaIntegracao();
        QTemporaryDir pasta;
        sqlite3* nativo = bd::comoSqlite(*banco->db.conexaoAtual()).nativo();
        return apoio_bench::segundos([&] {
            grava(pasta, estado);
            sqlite3_exec(nativo, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(nativo,
                               "INSERT INTO KAVRO_VEN.PEDIDO_INTEGRACAO (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO,"
                               " SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO) VALUES (?1, ?2, 'L', 'E', ?3)",
                               -1, &st, nullptr);
            qint64 chave = 0;
            for (qint64 pedido : pedidos) {
                sqlite3_bind_int64(st, 1, ++chave);
                sqlite3_bind_int64(st, 2, pedido);
                sqlite3_bind_text(st, 3, nome.constData(), nome.size(), SQLITE_STATIC);
                if (sqlite3_step(st) != SQLITE_DONE) estado.SkipWithError("o piso não inseriu");
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            if (sqlite3_exec(nativo, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                estado.SkipWithError("o piso não confirmou");
        });
    }

    void grava(const QTemporaryDir& pasta, benchmark::State& estado) const {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (!rtl::gravaAtomico(pasta.filePath(QStringLiteral("piso_%1.txt").arg(i)), bytes[i],
                                   rtl::Substituicao::Substitui))
                estado.SkipWithError("o piso não gravou");
    }

    std::unique_ptr<apoio_bench::ComandosGravados> comandos;
    QList<qint64> pedidos;
    QList<QByteArray> bytes;
    QByteArray nome;
};

// `marcados` ticked orders of `pendentes` against their floor, side by side
// in every iteration.
void sobrePiso(benchmark::State& estado, int marcados, int pendentes, double alvo) {
    banco(pendentes);
    Execucao execucao(marcados, pendentes);
    Piso piso(execucao, estado);
    apoio_bench::razaoSobrePiso(
        estado, alvo, [&] { return execucao.executa(estado); }, [&] { return piso.executa(estado); }, "razaoGravacao",
        [&] { return piso.executaGravacao(estado); });
    estado.counters["comandos"] = double(piso.comandos->execucoes());
    estado.SetItemsProcessed(estado.iterations() * marcados);
}

void exportacaoSobrePiso(benchmark::State& estado) { sobrePiso(estado, 2000, PENDENTES, 1.3); }
BENCHMARK(exportacaoSobrePiso)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// 20,000 ticked orders (every pending one) against 2,000, side by side: the
// cost is linear in the orders ticked when the ratio stays near 10.
void exportacaoDezVezes(benchmark::State& estado) {
    banco(PENDENTES);
    Execucao grande(PENDENTES, PENDENTES), pequena(2000, PENDENTES);
    apoio_bench::razaoIntercalada(
        estado, 10.5, [&] { return grande.executa(estado); }, [&] { return pequena.executa(estado); });
    estado.SetItemsProcessed(estado.iterations() * PENDENTES);
}
BENCHMARK(exportacaoDezVezes)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// Ten times both: 20,000 ticked of 200,000 pending against their floor.
void exportacaoGrandeSobrePiso(benchmark::State& estado) { sobrePiso(estado, 20000, MUITOS_PENDENTES, 1.3); }
BENCHMARK(exportacaoGrandeSobrePiso)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// The run of 2,000 ticked orders of 20,000 on a PostgreSQL server (the same
// database copied there) against the same run on SQLite, side by side: what
// the server's round trips add to the run, held to 3.
void exportacaoNoServidorSobreSqlite(benchmark::State& estado) {
    banco(PENDENTES);
    static apoio_bench::ServidorBench servidor(banco->pasta());
    Execucao execucao(2000, PENDENTES);
    const int local = banco->handle;
    const auto dono = servidor.conexaoDono();
    const auto em = [&](int handle) {
        banco->db.adotaHandle(handle);
        if (handle == local)
            execucao.limpa = [] { banco->limpaIntegracao(); };
        else
            execucao.limpa = [&] { dono->executaScript(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO_INTEGRACAO;")); };
        return execucao.executa(estado);
    };
    apoio_bench::razaoSobrePiso(
        estado, 3.0, [&] { return em(servidor.handle); }, [&] { return em(local); });
    banco->db.adotaHandle(local);
    estado.SetItemsProcessed(estado.iterations() * 2000);
}
BENCHMARK(exportacaoNoServidorSobreSqlite)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    banco.fecha();
    return 0;
}
