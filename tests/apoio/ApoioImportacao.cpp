#include "tests/apoio/ApoioImportacao.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/rtl/ArquivoTexto.h"

namespace apoio {

void semeiaImportacao(HostTeste& host) {
    const QStringList semente = {
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'Laticínios Campo Verde', '11222333000181')",
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (2, 'Outra Empresa', '99888777000100')",
        "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ID_TIPO_DESPESA_PEDAGIO, "
        "FRETE_PADRAO, ATUALIZAR_COORDENADAS_CLIENTE, ID_CATEGORIA_VIAGEM) VALUES (1, 3, 30, 2, 1, 7)",
        "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (50, 'Campo Verde', '11222333000181')",
        "INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE) VALUES (900, 50)",
        "INSERT INTO KAVRO_FRO.TIPO_DESPESA (SEQUENCIAL_TIPO_DESPESA, DESCRICAO, ID_GRUPO_DESPESA, NECESSITA_APROVACAO) "
        "VALUES (30, 'Pedágio', 4, 1)",
        "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, CODIGO_PROPRIETARIO, ATIVO_INATIVO) VALUES "
        "(10, 'ABC-1234', 5, 'A'), (11, ' DEF-5678 ', 6, 'A'), (12, 'GHI-9012', 7, 'A'), (13, 'ZZZ-9999', 8, 'I')",
        "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, LATITUDE, LONGITUDE) VALUES "
        "(100, 'C100', '0', '0'), (101, 'C101', '1', '1'), (102, 'C102', '2', '2'), (103, 'C103', '3', '3'), "
        "(104, 'C104', '4', '4'), (105, 'C105', '5', '5'), (106, 'C106', '6', '6')",
        "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, LATITUDE, LONGITUDE) "
        "VALUES (500, 101, '9', '9')",
        "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA, "
        "SITUACAO) VALUES (1001, 1, 100, NULL, 'A'), (1002, 1, 101, 500, 'A'), (1003, 1, 102, NULL, 'A'), "
        "(1004, 1, 103, NULL, 'A'), (1005, 1, 104, NULL, 'A'), (1006, 1, 105, NULL, 'A'), (1007, 1, 106, NULL, 'A'), "
        "(1010, 1, 100, NULL, 'C'), (1012, 1, 100, NULL, 'R'), (2001, 2, 100, NULL, 'A')",
        "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA) VALUES (77, 1)",
        "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO, SEQUENCIAL_ROMANEIO) "
        "VALUES (1011, 1, 100, 'A', 77)",
    };
    for (const QString& sql : semente) host.Executa(sql);
}

BaseImportacao::BaseImportacao() {
    db.SetDatabaseName(bd::NomeBancoModulo());
    db.AdotaHandle(host.Handle());
    semeiaImportacao(host);
    host::EstadoHost::instancia().limpaChamadas();
    host::EstadoHost::instancia().limpaFalhas();
}

BaseImportacao::~BaseImportacao() {
    host::EstadoHost::instancia().limpaFalhas();
    db.LiberaHandle();
}

QString BaseImportacao::retrato() {
    sqlite3* nativo = host.Conexao()->Nativo();
    QStringList esquemas = bd::Conexao::Esquemas();
    esquemas.prepend(QStringLiteral("main"));
    QString texto;
    for (const QString& esquema : esquemas) {
        QStringList tabelas;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table' ORDER BY name")
                                   .arg(esquema).toUtf8();
        sqlite3_prepare_v2(nativo, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tabelas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& tabela : tabelas) {
            texto += QStringLiteral("== %1.%2\n").arg(esquema, tabela);
            const QByteArray consulta = QStringLiteral("SELECT * FROM \"%1\".\"%2\" ORDER BY 1").arg(esquema, tabela).toUtf8();
            sqlite3_prepare_v2(nativo, consulta.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const auto* v = sqlite3_column_blob(st, i);
                    texto += QString::fromUtf8(QByteArray(static_cast<const char*>(v), sqlite3_column_bytes(st, i)).toHex()) + u'|';
                }
                texto += u'\n';
            }
            sqlite3_finalize(st);
        }
    }
    return texto;
}

QString BaseImportacao::dados(const QString& nome) {
    return QStringLiteral(KAVRO_RAIZ "/tests/dados/") + nome;
}

QByteArray BaseImportacao::leArquivo(const QString& caminho) {
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

QString BaseImportacao::escreve(const QString& nome, const QByteArray& conteudo) {
    const QString caminho = host.Pasta() + u'/' + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
    return caminho;
}

QString cabecalho(const QString& placa, int entregas, const QString& distancia, const QString& pedagio) {
    return QStringLiteral("HEADER ") + placa.leftJustified(8, u' ', true) + QString(9, u' ') +
           QString::number(entregas).rightJustified(2, u' ', true) + QString(49, u' ') +
           distancia.rightJustified(8, u' ', true) + pedagio.rightJustified(7, u' ', true);
}

QString pedidoClassico(const QString& placa, int ordem, int cliente, int pedido, const QString& lat,
                       const QString& lon) {
    return QString(7, u' ') + placa.leftJustified(8, u' ', true) + u' ' +
           QString::number(ordem).rightJustified(3, u' ', true) + QString::number(cliente).rightJustified(15, u' ') +
           QString(9, u' ') + QString::number(pedido).rightJustified(15, u' ') + QString(3, u' ') +
           lat.leftJustified(10, u' ', true) + u' ' + lon.leftJustified(10, u' ', true);
}

QByteArray comFinais(const QStringList& linhas, const char* fim) {
    QByteArray b;
    for (const QString& l : linhas) b += rtl::paraWindows1252(l) + fim;
    return b;
}

}  // namespace apoio
