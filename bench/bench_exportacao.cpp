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
#include "tests/apoio/CadastroRoteirizacao.h"

namespace {

constexpr int PENDENTES = 20000;

struct Banco : apoio_bench::BancoBench {
    Banco() {
        apoio::CadastroRoteirizacao cadastro(db.ConexaoAtual());
        cadastro.empresa(1, {{"RAZAO_SOCIAL", "Empresa"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"),
                   {{"CODIGO_REPRESENTANTE", 1}, {"RAZAO_SOCIAL", "Carlos Vendas"}})
            .produto(1, {{"CODIGO_PRODUTO", "P1"}, {"DESCRICAO", "Produto Um"}, {"PESO_LIQUIDO", 2.5},
                         {"TIPO_UNIDADE_MEDIDA", "U"}, {"SITUACAO", 0}})
            .produto(2, {{"CODIGO_PRODUTO", "P2"}, {"DESCRICAO", "Produto Dois"}, {"PESO_LIQUIDO", 1},
                         {"TIPO_UNIDADE_MEDIDA", "K"}, {"SITUACAO", 0}})
            .clientesEmSerie(500, {{"RAZAO_SOCIAL", "'Cliente Ação ' || i"}, {"ENDERECO", "'Rua ' || i"},
                                   {"NUMERO", "i"}, {"BAIRRO", "'Centro'"}, {"CIDADE", "'Campinas'"}, {"UF", "'SP'"},
                                   {"CEP", "'13000-' || i"}, {"CGC", "'12.345.678/0001-' || i"}})
            .pedidosEmSerie(PENDENTES, {{"CODIGO_EMPRESA", "1"}, {"CODIGO_CLIENTE", "i % 500 + 1"},
                                        {"CODIGO_REPRESENTANTE", "1"}, {"FECHADO", "1"}, {"SITUACAO", "'L'"},
                                        {"DATA_EMISSAO", "'2026-12-10 09:00:00'"}})
            .itensDosPedidos(2, {{"SEQUENCIAL_ITEM_PEDIDO", "SEQUENCIAL_PEDIDO * 2 + k"},
                                 {"SEQUENCIAL_PRODUTO", "k + 1"}, {"QUANTIDADE", "3 + k"}, {"VALOR_UNITARIO", "9.9"}});
        db.ConexaoAtual()->ExecutaScript(QStringLiteral("ANALYZE;"));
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
