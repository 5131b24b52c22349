#include "tests/apoio/CadastroRoteirizacao.h"

#include <QStringList>

#include "plataforma/bd/Instrucao.h"

namespace apoio {

namespace {

// Values bound as the host's test session binds them: an empty text stays
// an empty text, a date goes as the schema's date text.
void liga(bd::Instrucao& instrucao, int posicao, const rtl::Variant& v) {
    if (v.isNullOrEmpty())
        instrucao.ligaNulo(posicao);
    else if (v.tipo() == rtl::VarType::Date)
        instrucao.ligaTextoUtf8(
            posicao, v.toDateTime().paraQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8());
    else if (v.isTexto())
        instrucao.ligaTextoUtf8(posicao, v.toString().toUtf8());
    else if (v.tipo() == rtl::VarType::Double || v.tipo() == rtl::VarType::Single || v.tipo() == rtl::VarType::Currency)
        instrucao.ligaReal(posicao, v.toDouble());
    else
        instrucao.ligaInteiro(posicao, v.toInt64());
}

void executa(const std::shared_ptr<bd::Conexao>& conexao, const QString& sql,
             const std::vector<rtl::Variant>& valores = {}) {
    bd::Instrucao instrucao(conexao, sql);
    for (size_t i = 0; i < valores.size(); ++i) liga(instrucao, static_cast<int>(i + 1), valores[i]);
    instrucao.executa();
}

CadastroRoteirizacao::Campos comChave(CadastroRoteirizacao::Campos chave, const CadastroRoteirizacao::Campos& campos) {
    chave.insert(chave.end(), campos.begin(), campos.end());
    return chave;
}

}  // namespace

CadastroRoteirizacao& CadastroRoteirizacao::empresa(qint64 codigoEmpresa, const QString& razaoSocial, int layout,
                                                    const QString& pasta) {
    executa(conexao_, QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?1, ?2)"),
            {rtl::Variant(codigoEmpresa), rtl::Variant(razaoSocial)});
    executa(conexao_,
            QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, "
                           "ROTEIRIZAR_PEDIDOS, ROTEIRIZAR_PEDIDOS_FILTRO, CAMINHO_GRAVACAO_ARQUIVO_EXP) "
                           "VALUES (?1, ?2, 'L', 'E', ?3)"),
            {rtl::Variant(codigoEmpresa), rtl::Variant(layout), rtl::Variant(pasta)});
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::cadastrosDosPedidos() {
    executa(conexao_, QStringLiteral("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo')"));
    executa(conexao_,
            QStringLiteral("INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, NOME_FANTASIA)"
                           " VALUES (1, 'Carlos Vendas', 'Carlos')"));
    executa(conexao_, QStringLiteral("INSERT INTO KAVRO_VEN.CATEGORIA_PEDIDO (CODIGO_CATEGORIA_PEDIDO) VALUES (1)"));
    executa(conexao_, QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, "
                                     "PESO_LIQUIDO, TIPO_UNIDADE_MEDIDA)"
                                     " VALUES (1, 'P1', 'Linguiça', 1, 'U')"));
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::clienteEmCampinas(qint64 codigo, const QString& razaoSocial,
                                                              const QString& latitude) {
    executa(
        conexao_,
        QStringLiteral(
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CEP, LATITUDE)"
            " VALUES (?1, ?2, 'Rua Um', '5', 'Campinas', 'SP', '13000-000', ?3)"),
        {rtl::Variant(codigo), rtl::Variant(razaoSocial), rtl::Variant(latitude)});
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::pedido(qint64 pedido, qint64 codigoEmpresa, qint64 cliente) {
    executa(
        conexao_,
        QStringLiteral(
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CATEGORIA_PEDIDO,"
            " CODIGO_REPRESENTANTE, FECHADO, SITUACAO, DATA_EMISSAO) VALUES (?1, ?2, ?3, 1, 1, 1, 'L', "
            "'2026-12-10 09:00:00')"),
        {rtl::Variant(pedido), rtl::Variant(codigoEmpresa), rtl::Variant(cliente)});
    executa(conexao_,
            QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, "
                           "SEQUENCIAL_PRODUTO, QUANTIDADE, VALOR_UNITARIO) VALUES (?1, ?1, 1, 2, 10)"),
            {rtl::Variant(pedido)});
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::linha(const QString& tabela, const Campos& campos) {
    QStringList colunas, marcas;
    std::vector<rtl::Variant> valores;
    for (const auto& [coluna, valor] : campos) {
        colunas << coluna;
        marcas << QStringLiteral("?%1").arg(colunas.size());
        valores.push_back(valor);
    }
    executa(conexao_,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, colunas.join(u','), marcas.join(u',')),
            valores);
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::empresa(qint64 codigoEmpresa, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_FIS.EMPRESA"),
                 comChave({{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}}, campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::parametros(qint64 codigoEmpresa, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_VEN.PARAMETROS"),
                 comChave({{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}}, campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::cliente(qint64 codigo, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_FIN.CLIENTE"), comChave({{QStringLiteral("CODIGO_CLIENTE"), codigo}}, campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::localEntrega(qint64 sequencial, qint64 cliente, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_FIN.LOCAL_ENTREGA"),
                 comChave({{QStringLiteral("SEQUENCIAL_LOCAL_ENTREGA"), sequencial},
                           {QStringLiteral("CODIGO_CLIENTE"), cliente}},
                          campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::pedido(qint64 pedido, qint64 codigoEmpresa, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_VEN.PEDIDO"), comChave({{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                                               {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}},
                                                              campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::item(qint64 sequencial, qint64 pedido, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_VEN.ITEM_PEDIDO"),
                 comChave({{QStringLiteral("SEQUENCIAL_ITEM_PEDIDO"), sequencial},
                           {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}},
                          campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::veiculo(qint64 codigo, const QString& placa, const Campos& campos) {
    return linha(
        QStringLiteral("KAVRO_FRO.EQUIPAMENTO"),
        comChave({{QStringLiteral("CODIGO_EQUIPAMENTO"), codigo}, {QStringLiteral("NUMERO_PLACA"), placa}}, campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::produto(qint64 sequencial, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_VEN.PRODUTO"),
                 comChave({{QStringLiteral("SEQUENCIAL_PRODUTO"), sequencial}}, campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::romaneio(qint64 sequencial, qint64 codigoEmpresa, const Campos& campos) {
    return linha(QStringLiteral("KAVRO_VEN.ROMANEIO"), comChave({{QStringLiteral("SEQUENCIAL_ROMANEIO"), sequencial},
                                                                 {QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa}},
                                                                campos));
}

CadastroRoteirizacao& CadastroRoteirizacao::serie(const QString& tabela, const QString& chave, int n,
                                                  const Expressoes& expressoes) {
    QStringList colunas{chave}, valores{QStringLiteral("i")};
    for (const auto& [coluna, expressao] : expressoes) {
        colunas << coluna;
        valores << expressao;
    }
    executa(conexao_, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                                     " INSERT INTO %2 (%3) SELECT %4 FROM n")
                          .arg(n)
                          .arg(tabela, colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    return *this;
}

CadastroRoteirizacao& CadastroRoteirizacao::clientesEmSerie(int n, const Expressoes& expressoes) {
    return serie(QStringLiteral("KAVRO_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE"), n, expressoes);
}

CadastroRoteirizacao& CadastroRoteirizacao::pedidosEmSerie(int n, const Expressoes& expressoes) {
    return serie(QStringLiteral("KAVRO_VEN.PEDIDO"), QStringLiteral("SEQUENCIAL_PEDIDO"), n, expressoes);
}

CadastroRoteirizacao& CadastroRoteirizacao::veiculosEmSerie(int n, const Expressoes& expressoes) {
    return serie(QStringLiteral("KAVRO_FRO.EQUIPAMENTO"), QStringLiteral("CODIGO_EQUIPAMENTO"), n, expressoes);
}

CadastroRoteirizacao& CadastroRoteirizacao::itensDosPedidos(int porPedido, const Expressoes& expressoes) {
    QStringList colunas{QStringLiteral("SEQUENCIAL_PEDIDO")}, valores{QStringLiteral("SEQUENCIAL_PEDIDO")};
    for (const auto& [coluna, expressao] : expressoes) {
        colunas << coluna;
        valores << expressao;
    }
    QStringList numeros{QStringLiteral("SELECT 0 AS k")};
    for (int k = 1; k < porPedido; ++k) numeros << QStringLiteral("SELECT %1").arg(k);
    executa(conexao_, QStringLiteral("INSERT INTO KAVRO_VEN.ITEM_PEDIDO (%1) SELECT %2 FROM KAVRO_VEN.PEDIDO, (%3)")
                          .arg(colunas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", ")),
                               numeros.join(QStringLiteral(" UNION ALL "))));
    return *this;
}

}  // namespace apoio
