#pragma once
// What the Ravex runs read, for the tests and benchmarks that drive them:
// the console rows of an API for every resource of the stand-in, and small
// builders of clients, orders, items and vehicles with no Ravex id yet. The
// database is anything with the test host's Executa(sql, values), values
// bound to ?1, ?2...
#include <QString>
#include <vector>

#include "host/pares/RavexTeste.h"
#include "plataforma/rtl/Variant.h"

namespace apoio {

// The console rows of API `idApi` (its URL the stand-in's + "/ravex/"), ids from `primeiroId`;
// rows of the same name already there only get the stand-in's path.
template <class Host>
void cadastraConsoleRavex(Host& host, int idApi, int primeiroId) {
    int id = primeiroId;
    for (const RavexTeste::Recurso& r : RavexTeste::recursos()) {
        const std::vector<rtl::Variant> v{rtl::Variant(idApi), rtl::Variant(QString::fromLatin1(r.nome)),
                                          rtl::Variant(QString::fromLatin1(r.caminho))};
        host.executaComoDono(QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = ?3 "
                                            "WHERE ID_INTEGRACAO_API = ?1 AND UPPER(NOME_RECURSO) = UPPER(?2)"),
                             v);
        host.executaComoDono(
            QStringLiteral(
                "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
                "STORED_PROCEDURE, PONTEIRO_INTEGRACAO, FREQUENCIA) "
                "SELECT ?4, ?1, ?2, ?3, NULL, 0 WHERE NOT EXISTS (SELECT 1 FROM KAVRO_MAT.INTEGRACAO_RECURSO "
                "WHERE ID_INTEGRACAO_API = ?1 AND UPPER(NOME_RECURSO) = UPPER(?2))"),
            {v[0], v[1], v[2], rtl::Variant(id++)});
    }
}

// A client of type 1 ("Supermercado") in São Paulo, without Ravex ids.
template <class Host>
void clienteRavex(Host& host, int codigo) {
    host.executaComoDono(
        QStringLiteral(
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, "
            "E_MAIL, CONTATO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, LATITUDE, LONGITUDE, CODIGO_TIPO_CLIENTE) "
            "VALUES (?1, ?1, 'Mercado São Jorge Ltda', '12345678000190', 'ISENTO', 'compras@saojorge.com.br', "
            "'Ana', 'Av. Paulista', '1000', 'Bela Vista', 'São Paulo', 'SP', '01310-100', '-23,5614', "
            "'-46.6559', 1)"),
        {rtl::Variant(codigo)});
    host.executaComoDono(
        QStringLiteral("INSERT INTO KAVRO_VEN.ENTIDADE_TELEFONE (ID_ENTIDADE, ORDEM, TIPO_TELEFONE, TELEFONE) "
                       "VALUES (?1, 1, 'C', '(11) 3232-1000')"),
        {rtl::Variant(codigo)});
}

// Products 1 (counted by quantity) and 2 (by unit, 5 kg each), client type 1.
template <class Host>
void cadastroBaseRavex(Host& host) {
    host.executaComoDono(QStringLiteral(
        "INSERT INTO KAVRO_FIN.TIPO_CLIENTE (CODIGO_TIPO_CLIENTE, DESCRICAO) VALUES (1, 'Supermercado')"));
    host.executaComoDono(
        QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                       "UNIDADE_MEDIDA_INDEA, PESO_BRUTO, "
                       "PESO_LIQUIDO, TIPO_UNIDADE_MEDIDA) VALUES (1, 'P-001', 'Arroz 5kg', 'FD', 5.2, 5, 'K'), "
                       "(2, 'P-002', 'Feijão 1kg', 'UN', 1.05, 5, 'U')"));
}

template <class Host>
void pedidoRavex(Host& host, int empresa, int numero, int cliente) {
    host.executaComoDono(
        QStringLiteral(
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, FECHADO, SITUACAO, "
            "DATA_EMISSAO, DATA_ENTREGA, VALOR, OBSERVACAO_PEDIDO) VALUES (?1, ?2, ?3, 1, 'L', "
            "'2025-01-20 14:30:00', '2025-01-31 00:00:00', 1234.56, 'Entregar pela manhã')"),
        {rtl::Variant(numero), rtl::Variant(empresa), rtl::Variant(cliente)});
}

template <class Host>
void itemRavex(Host& host, int item, int pedido, int produto, double quantidade) {
    host.executaComoDono(
        QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, "
                       "SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO) VALUES (?1, ?2, ?3, ?4, 10.25)"),
        {rtl::Variant(item), rtl::Variant(pedido), rtl::Variant(produto), rtl::Variant(quantidade)});
}

// Fleet type 7 and owner 3; vehicle `codigo` of that type and owner.
template <class Host>
void frotaRavex(Host& host) {
    host.executaComoDono(
        QStringLiteral("INSERT INTO KAVRO_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO, CAPACIDADE_KG, CAPACIDADE_M3) "
                       "VALUES (7, 'Truck Baú', 30000.5, 42.75)"));
    host.executaComoDono(
        QStringLiteral("INSERT INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO, CNPJ_CPF) "
                       "VALUES (3, 'Transportes Rápido Ltda', '98765432000110')"));
}

template <class Host>
void veiculoRavex(Host& host, int codigo, const QString& placa, double tara, const char* rodado = "02") {
    host.executaComoDono(
        QStringLiteral(
            "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_PROPRIETARIO, "
            "ATIVO_INATIVO, TIPO_RODADO, CODIGO_TIPO, NUMERO_PATRIMONIO, TARA_KG) VALUES (?1, 1, ?2, 3, 'A', ?3, 7, "
            "'F-' || ?1, ?4)"),
        {rtl::Variant(codigo), rtl::Variant(placa), rtl::Variant(QString::fromLatin1(rodado)), rtl::Variant(tara)});
}

}  // namespace apoio
