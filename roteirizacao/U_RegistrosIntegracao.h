#pragma once
// The records an export or regeneration run builds from the ticked rows of
// an order list, and the integration rows it writes for them: one
// KAVRO_VEN.PEDIDO_INTEGRACAO row per order handed to a router, one
// KAVRO_VEN.CLIENTE_INTEGRACAO row per client sent to the spreadsheet router.
#include <QSet>
#include <QString>
#include <vector>

#include "plataforma/rtl/TDateTime.h"

namespace bd {
class TQuery;
}

// Orders of the generic and PathFind layouts. Fields hold the text as the
// generic order file writes it; situacaoPedido and situacaoIntegracao are
// only recorded.
class TPedidoRoteirizador {
public:
    QString idCliente;
    QString numeroPedido;  // SEQUENCIAL_PEDIDO padded with blanks to 15
    QString pedidoInativo;
    QString peso;
    QString volume;
    QString situacaoPedido;
    QString situacaoIntegracao;
};

// Clients of the generic layout, as its client file writes them.
class TClienteRoteirizador {
public:
    QString id;
    QString nome;
    QString endereco;
    QString cidade;
    QString estado;
    QString cep;
    QString telefone;
    QString fax;
};

class TPedidoRoadnet {
public:
    QString numeroPedido;  // padded with blanks to 15
    QString codigoCliente;
    QString codigoRepresentante;
    QString nomeRepresentante;
    double peso = 0;
    double quantidade = 0;
    double valor = 0;
    rtl::TDateTime dataEntrega;
    QString situacaoPedido;
    QString situacaoIntegracao;
};

// Orders of the spreadsheet router.
class TPedidoRastreador {
public:
    QString Documento;  // SEQUENCIAL_PEDIDO, unpadded
    QString CNPJCliente;
    QString Nome;
    QString DTRegistro;
    rtl::TDateTime DTPrevistaOperacao;
    double Peso = 0;
    double Volume = 0;
    double Valor = 0;
    double TempoServico = 0;
    double InicioJanela = 0;
    double FimJanela = 0;
    QString Endereco;
    QString Numero;
    QString Bairro;
    QString Cidade;
    QString EstadoUF;
    QString CEP;
    QString Complemento;
    QString Referencia;
    double Longitude = 0;
    double Latitude = 0;
    QString Obs;
    QString TipoTrans;
    QString TipoOperacao;
    QString situacaoPedido;
    QString situacaoIntegracao;
};

// Clients of the spreadsheet router.
class TClienteRastreador {
public:
    QString IDEntrada;  // "I" never sent, "A" sent again
    QString CNPJ;
    QString Nome;
    QString Endereco;
    QString Numero;
    QString Referencia;
    QString Bairro;
    QString Cidade;
    QString EstadoUF;
    QString CEP;
    QString Interfac;
    QString Complemento;
    double Latitude = 0;
    double Longitude = 0;
    QString TipoTransp;
    QString DTRegistro;
    double InicioJanela = 0;
    double FimJanela = 0;
    double TempoServico = 0;
    QString CodSetor;
    QString DescSetor;
    QString CodSubSetor;
    QString DescSubSetor;
    QString CodRegiao;
    QString DescRegiao;
    QString Obs;
    QString EndereTransp;
    QString NumTransp;
    QString CepTransp;
    QString BairroTransp;
    QString CidadeTransp;
    QString EstadoUFTransp;
    QString ComplemTransp;
    QString NomeTransp;
    double LatitudeTransp = 0;
    double LongitudeTransp = 0;
    QString situacaoIntegracao;
};

// What an integration row takes of an order record.
struct PedidoIntegrado {
    QString numeroPedido;
    QString situacaoPedido;
    QString situacaoIntegracao;
};
inline PedidoIntegrado dadosIntegracao(const TPedidoRoteirizador& p) {
    return {p.numeroPedido, p.situacaoPedido, p.situacaoIntegracao};
}
inline PedidoIntegrado dadosIntegracao(const TPedidoRoadnet& p) {
    return {p.numeroPedido, p.situacaoPedido, p.situacaoIntegracao};
}
inline PedidoIntegrado dadosIntegracao(const TPedidoRastreador& p) {
    return {p.Documento, p.situacaoPedido, p.situacaoIntegracao};
}

// The records of one run: orders in the order of the walk, and each client
// once, taken from its first row (keyed by the client code as the record
// stores it).
struct RegistrosRoteirizador {
    std::vector<TPedidoRoteirizador> pedidos;
    std::vector<TClienteRoteirizador> clientes;
    QSet<QString> codigosClientes;

    // The order of the list's current row and, the first time its client
    // appears, the client.
    void adicionaLinha(const bd::TQuery& lista);
};

// The records of the generic layout from a row of the pending or sent list.
TPedidoRoteirizador pedidoRoteirizadorDaLinha(const bd::TQuery& lista);
TClienteRoteirizador clienteRoteirizadorDaLinha(const bd::TQuery& lista);
// The Roadnet record of a row of the pending list.
TPedidoRoadnet pedidoRoadnetDaLinha(const bd::TQuery& lista);

// One row per order, in list order: a new key is drawn from
// KAVRO_VEN.SQ_PEDIDO_INTEGRACAO (also when the row exists), then the order's
// row gets the situation, "E" and the first 100 characters of the file name,
// or is inserted when there was none. All the rows are one transaction: the
// first failure ends the loop and goes on with none of them recorded.
void GravaPedidoIntegracao(const std::vector<PedidoIntegrado>& pedidos, const QString& NomeArquivo);
template <class Registro>
void GravaPedidoIntegracao(const std::vector<Registro>& pedidos, const QString& NomeArquivo) {
    std::vector<PedidoIntegrado> dados;
    dados.reserve(pedidos.size());
    for (const Registro& p : pedidos) dados.push_back(dadosIntegracao(p));
    GravaPedidoIntegracao(dados, NomeArquivo);
}

// One row per client, keyed from KAVRO_VEN.SQ_CLIENTE_INTEGRACAO, updated or
// inserted, with the whole workbook name; all in one transaction.
void GravaClienteIntegracao(const std::vector<TClienteRastreador>& clientes, const QString& NomeArquivo);
