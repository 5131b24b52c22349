#pragma once
// What the routing tests and benchmarks seed: companies with their settings
// row and router, the cadastre an order of the lists needs, clients with
// their delivery places, orders with their items, vehicles. Each call writes
// its rows at once, on the connection it was given (a test's host session, a
// benchmark's database); no GoogleTest and no widgets, so the benchmarks
// link it too.
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "plataforma/rtl/Variant.h"

namespace bd {
class Conexao;
}

namespace apoio {

class CadastroRoteirizacao {
public:
    // Columns of a row besides its key, with their values as the test gives
    // them: a column left out keeps the schema's default.
    using Campos = std::vector<std::pair<QString, rtl::Variant>>;

    explicit CadastroRoteirizacao(std::shared_ptr<bd::Conexao> conexao) : conexao_(std::move(conexao)) {}

    // The company and its settings row: the router's LAYOUT_EXPORTACAO_DADOS,
    // the export folder, orders routed in situation "L", the list filter "E".
    CadastroRoteirizacao& empresa(qint64 codigoEmpresa, const QString& razaoSocial, int layout, const QString& pasta);
    // What every order of the lists names: the state SP, representative 1,
    // order category 1 and product 1 ("Linguiça", 1 kg a unit).
    CadastroRoteirizacao& cadastrosDosPedidos();
    // A client in Campinas/SP; an empty latitude stays null.
    CadastroRoteirizacao& clienteEmCampinas(qint64 codigo, const QString& razaoSocial, const QString& latitude = {});
    // A closed order in situation "L" issued on 10/12/2026 09:00, by
    // representative 1, with one item of product 1 (2 at 10), the item keyed
    // as the order.
    CadastroRoteirizacao& pedido(qint64 pedido, qint64 codigoEmpresa, qint64 cliente = 1);

    // The same concepts with exactly the columns a test names.
    CadastroRoteirizacao& empresa(qint64 codigoEmpresa, const Campos& campos);
    CadastroRoteirizacao& parametros(qint64 codigoEmpresa, const Campos& campos);  // KAVRO_VEN.PARAMETROS
    CadastroRoteirizacao& cliente(qint64 codigo, const Campos& campos);
    CadastroRoteirizacao& localEntrega(qint64 sequencial, qint64 cliente, const Campos& campos);
    CadastroRoteirizacao& pedido(qint64 pedido, qint64 codigoEmpresa, const Campos& campos);
    CadastroRoteirizacao& item(qint64 sequencial, qint64 pedido, const Campos& campos);
    CadastroRoteirizacao& veiculo(qint64 codigo, const QString& placa, const Campos& campos = {});
    CadastroRoteirizacao& produto(qint64 sequencial, const Campos& campos);
    // A load record.
    CadastroRoteirizacao& romaneio(qint64 sequencial, qint64 codigoEmpresa, const Campos& campos = {});

    // The benchmarks' thousands of rows, each in one statement: i runs from 1
    // to n, and every column's value is an SQL expression of i.
    using Expressoes = std::vector<std::pair<QString, QString>>;
    CadastroRoteirizacao& clientesEmSerie(int n, const Expressoes& expressoes);  // CODIGO_CLIENTE = i
    CadastroRoteirizacao& pedidosEmSerie(int n, const Expressoes& expressoes);   // SEQUENCIAL_PEDIDO = i
    CadastroRoteirizacao& veiculosEmSerie(int n, const Expressoes& expressoes);  // CODIGO_EQUIPAMENTO = i
    // Items 0 to porPedido - 1 of every order, k their number: expressions of
    // SEQUENCIAL_PEDIDO and k.
    CadastroRoteirizacao& itensDosPedidos(int porPedido, const Expressoes& expressoes);

    // A row of any table, for what has no builder of its own.
    CadastroRoteirizacao& linha(const QString& tabela, const Campos& campos);

private:
    CadastroRoteirizacao& serie(const QString& tabela, const QString& chave, int n, const Expressoes& expressoes);

    std::shared_ptr<bd::Conexao> conexao_;
};

}  // namespace apoio
