/*
 * Holds the set-up pieces that do not depend on the engine: reading a compiled-in script, running
 * a statement with text values, the list of added columns and the session tables. Everything that
 * touches the database goes through bd::Conexao, which supplies the cursor and the engine's own
 * DDL, so no SQL dialect is chosen here. The column list is only data: it takes effect when a
 * caller walks it and adds what a table lacks.
 */
#include "host/EsquemaHost.h"

#include <QFile>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"

// The scripts are compiled into the library; a static library must ask for them.
static void carregaScripts() { Q_INIT_RESOURCE(esquema); }

namespace host {

// Returns the whole script as one text. carregaScripts has to come before the open, or the linker
// may have dropped the resource and the file would not be found. It stands outside the namespace
// because Q_INIT_RESOURCE cannot be used inside one.
QString script(const QString& recurso) {
    carregaScripts();
    QFile f(recurso);
    // A missing script throws with its resource name; an empty text returned instead could pass
    // for a script with nothing to do.
    if (!f.open(QIODevice::ReadOnly))
        throw bd::EDatabaseError(QStringLiteral("Script do banco não encontrado: %1").arg(recurso));
    // The scripts must be saved as UTF-8, or accented texts in them would reach the database
    // garbled.
    return QString::fromUtf8(f.readAll());
}

// Each value carries its own parameter number, so the list may be in any order.
void executaComTextos(bd::Conexao& c, const QString& sql, const QList<QPair<int, QString>>& valores) {
    auto cmd = c.abreCursor(sql);
    for (const auto& [i, v] : valores) {
        const QByteArray u = v.toUtf8();
        // The length is in UTF-8 bytes, not characters: "ção" has 3 characters but 5 bytes. The
        // buffer ends with each pass, before executa runs.
        cmd->ligaTexto(i, u.constData(), u.size());
    }
    cmd->executa();
}

// Each entry is schema, table, column and type, and the first three together identify it:
// ID_INTEGRACAO_RAVEX alone appears for several tables. The types are written as Oracle's, where
// NUMBER(15,4) leaves 11 digits before the decimal point and NUMBER(15,2) leaves 13. None has a
// default or NOT NULL, so rows that exist when a column is added hold NULL in it, and code reading
// them must expect that. The list is built during static initialisation, so other static
// initialisers must not read it.
const QList<ColunaAcrescentada> COLUNAS_ACRESCENTADAS = {
    {"KAVRO_VEN", "PEDIDO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_RH", "FUNCIONARIO", "USERNAME", "VARCHAR2(30)"},
    {"KAVRO_RH", "FUNCIONARIO", "LIBERA_PEDIDO_SEM_SINTEGRA", "NUMBER(1)"},
    // The Trafegus trips.
    {"KAVRO_VEN", "ROMANEIO", "SITUACAO", "VARCHAR2(1)"},
    {"KAVRO_VEN", "ROMANEIO", "CODIGO_ENTREGADOR", "NUMBER(10)"},
    {"KAVRO_VEN", "ROMANEIO", "CODIGO_ENTREGADOR2", "NUMBER(10)"},
    {"KAVRO_FIS", "EMPRESA", "ENDERECO", "VARCHAR2(100)"},
    {"KAVRO_FIS", "EMPRESA", "NUMERO", "VARCHAR2(10)"},
    {"KAVRO_FIS", "EMPRESA", "BAIRRO", "VARCHAR2(60)"},
    {"KAVRO_FIS", "EMPRESA", "CEP", "VARCHAR2(10)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_INTEGRACAO_TRAFEGUS", "VARCHAR2(40)"},
    {"KAVRO_FIN", "CLIENTE", "CODIGO_CIDADE", "NUMBER(10)"},
    {"KAVRO_FIN", "LOCAL_ENTREGA", "CODIGO_CIDADE", "NUMBER(10)"},
    // The Ravex billed trips.
    {"KAVRO_VEN", "ROMANEIO", "ID_VIAGEM_MONITORAMENTO", "VARCHAR2(40)"},
    {"KAVRO_VEN", "ROMANEIO", "TRANSBORDO_CARGA", "NUMBER(1)"},
    {"KAVRO_VEN", "PEDIDO", "ID_ENTREGA_MONITORAMENTO", "VARCHAR2(40)"},
    {"KAVRO_VEN", "PRODUTO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FRO", "PROPRIETARIO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_NFE", "NOTA_FISCAL", "ID_INTEGRACAO_MONITORAMENTO", "VARCHAR2(40)"},
    // The risk manager's trip requests.
    {"KAVRO_VEN", "ROMANEIO", "PLACA_CARRETA", "VARCHAR2(10)"},
    {"KAVRO_VEN", "ROMANEIO", "PLACA_CARRETA2", "VARCHAR2(10)"},
    {"KAVRO_VEN", "ROMANEIO", "HORARIO_SAIDA", "DATE"},
    {"KAVRO_VEN", "ROMANEIO", "OBSERVACOES", "VARCHAR2(500)"},
    {"KAVRO_VEN", "ROMANEIO", "ID_TIPO_OPERACAO_TRANSP", "NUMBER(6)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "CODIGO_TIPO", "NUMBER(6)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "RASTREADOR", "VARCHAR2(30)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_FABRICANTE", "NUMBER(10)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_TIPO_COMUNICACAO", "NUMBER(3)"},
    {"KAVRO_MAT", "ESTADO", "FUSO_HORARIO", "VARCHAR2(6)"},
    // The routing service's ids of what the order and vehicle sending send.
    {"KAVRO_FIN", "TIPO_CLIENTE", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "CLIENTE", "ID_UF_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "CLIENTE", "ID_CIDADE_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "LOCAL_ENTREGA", "ID_UF_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FIN", "LOCAL_ENTREGA", "ID_CIDADE_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_VEN", "PRODUTO", "UNIDADE_MEDIDA_INDEA", "VARCHAR2(6)"},
    {"KAVRO_VEN", "PRODUTO", "PRECO_VENDA", "NUMBER(15,4)"},
    {"KAVRO_VEN", "PEDIDO", "VALOR", "NUMBER(15,2)"},
    {"KAVRO_VEN", "ITEM_PEDIDO", "ID_INTEGRACAO_RAVEX", "VARCHAR2(40)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "NUMERO_PATRIMONIO", "VARCHAR2(20)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "TARA_KG", "NUMBER(12,2)"},
    {"KAVRO_FRO", "EQUIPAMENTO", "ID_BEM", "NUMBER(10)"},
};

// Tables each session sees only its own rows of.
void criaTabelasDeSessao(bd::Conexao& c) {
    // ddlTabelaSessao turns the names and Oracle types into the engine's statement, which
    // executaScript then runs. The types carry no lengths here, unlike those in
    // COLUNAS_ACRESCENTADAS. A value has a text and a number column, so either kind keeps its own
    // type.
    c.executaScript(c.ddlTabelaSessao(QStringLiteral("KAVRO"), QStringLiteral("KAVRO_SESSION"),
                                      {{QStringLiteral("name"), QStringLiteral("VARCHAR2")},
                                       {QStringLiteral("c_value"), QStringLiteral("VARCHAR2")},
                                       {QStringLiteral("n_value"), QStringLiteral("NUMBER")}}));
    // Number, date and text have separate columns beside CHAVE, so a value can be compared in its
    // own type without conversion.
    c.executaScript(c.ddlTabelaSessao(QStringLiteral("KAVRO"), QStringLiteral("CLAUSULA_IN"),
                                      {{QStringLiteral("CHAVE"), QStringLiteral("INTEGER")},
                                       {QStringLiteral("NUMERO"), QStringLiteral("NUMBER")},
                                       {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                       {QStringLiteral("CARACTER"), QStringLiteral("VARCHAR2")}}));
    // The one session table here that belongs to KAVRO_FIS; statements that qualify it must use
    // that schema, not KAVRO.
    c.executaScript(c.ddlTabelaSessao(QStringLiteral("KAVRO_FIS"), QStringLiteral("INCONSISTENCIA_CONTABILIZACAO"),
                                      {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("NUMBER")},
                                       {QStringLiteral("DATA"), QStringLiteral("DATE")},
                                       {QStringLiteral("CHAVE"), QStringLiteral("NUMBER")},
                                       {QStringLiteral("ESPECIE"), QStringLiteral("VARCHAR2")},
                                       {QStringLiteral("DOCUMENTO"), QStringLiteral("VARCHAR2")},
                                       {QStringLiteral("DESCRICAO_ERRO"), QStringLiteral("VARCHAR2")}}));
}

}  // namespace host
