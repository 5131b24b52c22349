// Opening the initial client load's list for a period with 1,000 orders: a
// table of 200,000 orders against one of 10,000, side by side in the same
// run. The list must cost what the period holds, not what the table holds:
// the large table is held to 2 times the small one.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "RazaoIntercalada.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/CargaInicial.h"
#include "roteirizacao/ConsultasRoteirizacao.h"

namespace {

constexpr int NO_PERIODO = 1000;
constexpr int CLIENTES = 500;
constexpr double ALVO = 2.0;
const QString SENHA = QStringLiteral("bench-papel");

// A host database with `total` orders of company 1 billed and issued over
// years, NO_PERIODO of them in the last 30 days; 500 clients, every fifth
// with two delivery locations.
struct Banco {
    QTemporaryDir dir;
    bd::TDatabase db;

    explicit Banco(int total) {
        const QString pasta = dir.filePath(QStringLiteral("banco"));
        host::criaBanco(pasta);
        host::EstadoHost::instancia().defineSenhaPapel(SENHA);
        db.SetDatabaseName(QStringLiteral("Carga_%1").arg(total));
        db.adotaHandle(host::abreSessaoHost(pasta, 1, SENHA).handle);
        db.conexaoAtual()->executaScript(
            QStringLiteral(
                "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa');"
                "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ROTEIRIZAR_PEDIDOS,"
                "  ROTEIRIZAR_PEDIDOS_FILTRO) VALUES (1, 3, 'L', 'F');"
                "INSERT INTO KAVRO_FIN.TIPO_CADASTRO (CODIGO_TIPO_CADASTRO, CODIGO) VALUES (1, 'VAREJO');"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %3)"
                " INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, "
                "UF,"
                "  CEP, LATITUDE, LONGITUDE, CODIGO_TIPO_CADASTRO)"
                " SELECT i, 'Cliente Comércio ' || i, '12.345.678/0001-' || i, 'Rua ' || i, i, 'Centro', 'Campinas',"
                "  'SP', '13000-' || i, '-22.9', '-47.0', 1 FROM n;"
                "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, "
                "CIDADE, UF)"
                " SELECT CODIGO_CLIENTE * 2 + k, CODIGO_CLIENTE, 'Doca ' || k, k, 'Sumaré', 'SP'"
                " FROM KAVRO_FIN.CLIENTE, (SELECT 0 AS k UNION ALL SELECT 1) WHERE CODIGO_CLIENTE % 5 = 0;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                " INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, FECHADO, SITUACAO,"
                "  DATA_EMISSAO, DATA_FATURAMENTO)"
                " SELECT i, 1, i % %3 + 1, 1, CASE WHEN i % 10 = 0 AND i > %2 THEN 'C' ELSE 'L' END,"
                "  DATETIME('now', 'localtime', '-' || (CASE WHEN i <= %2 THEN i % 20 ELSE 400 + i % 1500 END) || ' "
                "days'),"
                "  DATETIME('now', 'localtime', '-' || (CASE WHEN i <= %2 THEN i % 20 ELSE 400 + i % 1500 END) || ' "
                "days')"
                " FROM n;"
                "ANALYZE;")
                .arg(total)
                .arg(NO_PERIODO)
                .arg(CLIENTES));
    }
};

// Q_CargaIinicialCliente as "&Localizar" opens it, for the last 30 days.
double abreClientes(Banco& banco, bd::TQuery& q, benchmark::State& estado) {
    q.SetDatabaseName(banco.db.DatabaseName());
    q.SQL().SetText(roteirizacao::sqlCargaInicialCliente());
    const rtl::TDateTime hoje = rtl::TDateTime::Date();
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("DATA_FATURAMENTO_INICIAL")).SetAsDateTime(hoje - 30);
    q.ParamByName(QStringLiteral("DATA_FATURAMENTO_FINAL")).SetAsDateTime(roteirizacao::fimDoDia(hoje));
    QElapsedTimer relogio;
    relogio.start();
    q.Open();
    const double segundos = relogio.nsecsElapsed() / 1e9;
    // Every client has orders in the period; every fifth gives two rows.
    if (q.RecordCount() != CLIENTES + CLIENTES / 5) estado.SkipWithError("a lista não tem os clientes do período");
    q.Close();
    return segundos;
}

void clientesDaCarga200MilContra10Mil(benchmark::State& estado) {
    Banco grande(200000), pequeno(10000);
    bd::TQuery qGrande, qPequeno;
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return abreClientes(grande, qGrande, estado); },
        [&] { return abreClientes(pequeno, qPequeno, estado); });
}
BENCHMARK(clientesDaCarga200MilContra10Mil)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
