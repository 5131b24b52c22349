#include "tests/apoio/CadastroRoteirizacao.h"

#include "tests/apoio/HostTeste.h"

namespace apoio {

CadastroRoteirizacao& CadastroRoteirizacao::empresa(qint64 codigoEmpresa, const QString& razaoSocial, int layout,
                                                    const QString& pasta) {
    host_.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?1, ?2)"),
                  {rtl::Variant(codigoEmpresa), rtl::Variant(razaoSocial)});
    host_.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, "
                                 "ROTEIRIZAR_PEDIDOS, ROTEIRIZAR_PEDIDOS_FILTRO, CAMINHO_GRAVACAO_ARQUIVO_EXP) "
                                 "VALUES (?1, ?2, 'L', 'E', ?3)"),
                  {rtl::Variant(codigoEmpresa), rtl::Variant(layout), rtl::Variant(pasta)});
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::cadastrosDosPedidos() {
    host_.Executa(QStringLiteral("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo')"));
    host_.Executa(QStringLiteral("INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA)"
                                 " VALUES (1, 'Carlos Vendas', 'Carlos')"));
    host_.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (CODIGO_CATEGORIA_PEDIDO) VALUES (1)"));
    host_.Executa(QStringLiteral(
        "INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_LIQUIDO, TIPO_UNIDADE_MEDIDA)"
        " VALUES (1, 'P1', 'Linguiça', 1, 'U')"));
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::cliente(qint64 codigo, const QString& razaoSocial,
                                                    const QString& latitude) {
    host_.Executa(QStringLiteral(
                      "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CEP, LATITUDE)"
                      " VALUES (?1, ?2, 'Rua Um', '5', 'Campinas', 'SP', '13000-000', ?3)"),
                  {rtl::Variant(codigo), rtl::Variant(razaoSocial), rtl::Variant(latitude)});
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::pedido(qint64 pedido, qint64 codigoEmpresa, qint64 cliente) {
    host_.Executa(QStringLiteral(
                      "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CATEGORIA_PEDIDO,"
                      " CODIGO_REPRESENTANTE, FECHADO, SITUACAO, DATA_EMISSAO) VALUES (?1, ?2, ?3, 1, 1, 1, 'L', "
                      "'2026-12-10 09:00:00')"),
                  {rtl::Variant(pedido), rtl::Variant(codigoEmpresa), rtl::Variant(cliente)});
    host_.Executa(QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, "
                                 "SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO) VALUES (?1, ?1, 1, 2, 10)"),
                  {rtl::Variant(pedido)});
    return *this;
}

}  // namespace apoio
