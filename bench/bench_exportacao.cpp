// The PathFind export run without its window: 500 and 2,000 ticked orders of
// a company with 20,000 pending, written to the three files and recorded.
// The cost must follow the orders ticked, not the orders pending.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "base/U_RotinasBD.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/ui/Dialogos.h"
#include "roteirizacao/U_ArquivoRemessa.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_RegistrosIntegracao.h"

#include "bench/ApoioBench.h"

namespace {

constexpr int PENDENTES = 20000;

struct Banco : apoio_bench::BancoBench {
    Banco() {
        db.ConexaoAtual()->ExecutaScript(
            QStringLiteral(
                "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Empresa');"
                "INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo');"
                "INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL) VALUES (1, 'Carlos Vendas');"
                "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_LIQUIDO,"
                "  TIPO_UNIDADE_MEDIDA, SITUACAO) VALUES (1, 'P1', 'Produto Um', 2.5, 'U', 0), (2, 'P2', 'Produto Dois', 1, 'K', 0);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                " INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, CGC)"
                " SELECT i, 'Cliente Ação ' || i, 'Rua ' || i, i, 'Centro', 'Campinas', 'SP', '13000-' || i,"
                "  '12.345.678/0001-' || i FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                " INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_REPRESENTANTE,"
                "  FECHADO, SITUACAO, DATA_EMISSAO) SELECT i, 1, i % 500 + 1, 1, 1, 'L', '2026-12-10 09:00:00' FROM n;"
                "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, QUANTIDADE,"
                "  VALOR_UNITARIO) SELECT SEQUENCIAL_PEDIDO * 2 + k, SEQUENCIAL_PEDIDO, k + 1, 3 + k, 9.9"
                " FROM KAVRO_VEN.PEDIDO, (SELECT 0 AS k UNION ALL SELECT 1);"
                "ANALYZE;")
                .arg(PENDENTES));
    }
};

Banco& banco() {
    static Banco b;
    return b;
}

bd::TQuery& consulta(std::unique_ptr<bd::TQuery>& q, const QString& sql) {
    q = std::make_unique<bd::TQuery>();
    q->SetDatabaseName(bd::NomeBancoModulo());
    q->SQL().SetText(sql);
    return *q;
}

void ExportaERegistra(benchmark::State& estado) {
    Banco& b = banco();
    const int marcados = static_cast<int>(estado.range(0));
    std::unique_ptr<bd::TQuery> clientes, produtos, pedidos, itens;
    consulta(clientes, roteirizacao::SqlRemessaCliente());
    consulta(produtos, roteirizacao::SqlRemessaProduto());
    consulta(pedidos, roteirizacao::SqlRemessaPedido());
    consulta(itens, roteirizacao::SqlRemessaItensPedido());
    apoio_bench::ProgressoMudo progresso;
    for (auto _ : estado) {
        estado.PauseTiming();
        QTemporaryDir saida;
        b.db.ConexaoAtual()->ExecutaScript(QStringLiteral("DELETE FROM KAVRO_VEN.PEDIDO_INTEGRACAO;"));
        estado.ResumeTiming();

        // What the window does: the ticks under key 1, the records, the files, the rows.
        LimpaClausulaIn(1);
        std::vector<TPedidoRoteirizador> registros;
        for (int i = 0; i < marcados; ++i) {
            const int pedido = 1 + i * (PENDENTES / marcados);
            InsereClausulaIn(1, rtl::Variant(pedido));
            TPedidoRoteirizador r;
            r.numeroPedido = QString::number(pedido).rightJustified(15, u' ');
            r.situacaoPedido = QStringLiteral("L");
            r.situacaoIntegracao = QStringLiteral("E");
            registros.push_back(r);
        }
        ExportaClientesPathFind(saida.path(), 1, *clientes, progresso);
        ExportaProdutosPathFind(saida.path(), 1, false, *produtos, progresso);
        const QString nome = ExportaPedidosPathFind(saida.path(), 1, *pedidos, *itens, progresso);
        GravaPedidoIntegracao(registros, nome);
    }
    estado.SetItemsProcessed(estado.iterations() * marcados);
}
BENCHMARK(ExportaERegistra)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
