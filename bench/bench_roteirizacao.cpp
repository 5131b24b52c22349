// Opening the routing window's pending list: with the same 1,000 orders in
// the period, a table of 10,000 orders against one of 200,000. The cost must
// follow what the period holds.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <map>
#include <memory>

#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/ConsultasRoteirizacao.h"

namespace {

constexpr int NO_PERIODO = 1000;
const QString SENHA = QStringLiteral("bench-papel");

// A host database with `total` orders of company 1: NO_PERIODO of them in the
// last 30 days, the others years older; two items each.
struct Banco {
    QTemporaryDir dir;
    bd::TDatabase db;

    explicit Banco(int total) {
        const QString pasta = dir.filePath(QStringLiteral("banco"));
        host::criaBanco(pasta);
        host::EstadoHost::instancia().defineSenhaPapel(SENHA);
        db.SetDatabaseName(QStringLiteral("Data_Base_%1").arg(total));
        db.AdotaHandle(host::abreSessaoHost(pasta, 1, SENHA).handle);
        auto c = db.ConexaoAtual();
        c->ExecutaScript(QStringLiteral(
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa');"
            "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ROTEIRIZAR_PEDIDOS,"
            "  ROTEIRIZAR_PEDIDOS_FILTRO) VALUES (1, 3, 'L', 'E');"
            "INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo');"
            "INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, NOME_FANTASIA) VALUES (1, 'Carlos');"
            "INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (CODIGO_CATEGORIA_PEDIDO) VALUES (1);"
            "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, PESO_LIQUIDO, TIPO_UNIDADE_MEDIDA) VALUES (1, 2.5, 'U');"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
            " INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP)"
            " SELECT i, 'Cliente ' || i, 'Rua ' || i, i, 'Centro', 'Campinas', 'SP', '13000-' || i FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CATEGORIA_PEDIDO,"
            "  CODIGO_REPRESENTANTE, FECHADO, SITUACAO, DATA_EMISSAO, DATA_ENTREGA, DATA_FATURAMENTO)"
            " SELECT i, 1, i % 500 + 1, 1, 1, 1, 'L',"
            "  CASE WHEN i <= %2 THEN DATETIME('now', 'localtime', '-' || (i % 20) || ' days')"
            "       ELSE DATETIME('now', 'localtime', '-' || (400 + i % 1500) || ' days') END,"
            "  DATETIME('now', 'localtime', '-' || (400 + i % 1500) || ' days'),"
            "  DATETIME('now', 'localtime', '-' || (400 + i % 1500) || ' days')"
            " FROM n;"
            "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
            "  VALOR_UNITARIO) SELECT SEQUENCIAL_PEDIDO * 2 + k, SEQUENCIAL_PEDIDO, 1, 3 + k, 9.9"
            " FROM KAVRO_VEN.PEDIDO, (SELECT 0 AS k UNION ALL SELECT 1);"
            "ANALYZE;")
                             .arg(total)
                             .arg(NO_PERIODO));
    }
};

Banco& banco(int total) {
    static std::map<int, std::unique_ptr<Banco>> bancos;
    auto& b = bancos[total];
    if (!b) b = std::make_unique<Banco>(total);
    return *b;
}

void AbrePendentes(benchmark::State& estado) {
    Banco& b = banco(static_cast<int>(estado.range(0)));
    bd::TQuery q;
    q.SetDatabaseName(b.db.DatabaseName());
    q.SQL().SetText(roteirizacao::SqlListaPedidos(roteirizacao::ListaPedidos::Pendentes));
    q.DeclaraCampoMemoria(QStringLiteral("SELECIONADO"), bd::TFieldType::ftInteger, rtl::Variant(0));
    const rtl::TDateTime hoje = rtl::TDateTime::Date();
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("DATA_INICIAL")).SetAsDateTime(hoje - 30);
    q.ParamByName(QStringLiteral("DATA_FINAL")).SetAsDateTime(roteirizacao::FimDoDia(hoje));
    q.ParamByName(QStringLiteral("ID_JANELA_ENTREGA")).SetAsInteger(0);
    for (auto _ : estado) {
        q.Close();
        q.Open();
        if (q.RecordCount() != NO_PERIODO) estado.SkipWithError("a lista não tem os pedidos do período");
    }
    estado.counters["linhas"] = q.RecordCount();
}

}  // namespace

BENCHMARK(AbrePendentes)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
