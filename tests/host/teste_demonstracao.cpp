#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "host/BancoHost.h"
#include "host/ServicosDemonstracao.h"
#include "host/dados/Demonstracao.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "roteirizacao/janelas/U_ImportacaoRoadnetRotas.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

class Demonstracao : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    Demonstracao() {
        host::semeiaDemonstracao(host.pasta());
        arquivos = host::preparaDemonstracao(host.pasta(), raiz.path());
    }

    QString resposta(const QString& nome) const { return QDir(arquivos.pastaRetornos).filePath(nome); }
    qint64 conta(const QString& sql) { return host.Valor(sql).toInt64(); }

    // "Processar Retorno" of the company on the file, as the routing window runs it.
    QStringList importa(int empresa, const QString& arquivo) {
        bd::TQuery parametros;
        parametros.SetDatabaseName(QStringLiteral("Data_Base"));
        parametros.SQL().SetText(
            QStringLiteral("SELECT * FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        parametros.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(empresa);
        parametros.Open();
        ContextoRetorno c = contextoDosParametros(parametros);
        c.codigoEmpresa = empresa;
        c.importaRoadnet = [&c](const QString& a) { importaRetornoRoadnet(c, a); };
        dialogos.limpa();
        dialogos.responde(true).respondeArquivo(arquivo);
        processaRetornoRotas(c);
        return dialogos.textos();
    }

    apoio::DialogosRoteiro dialogos;
    QTemporaryDir raiz;
    host::ArquivosDemonstracao arquivos;
};

TEST_F(Demonstracao, PastasDeExportacaoExistemSobAPastaDaDemonstracao) {
    const QString pastas = host.Valor(QStringLiteral("SELECT GROUP_CONCAT(CAMINHO_GRAVACAO_ARQUIVO_EXP, '|') FROM "
                                                     "(SELECT * FROM KAVRO_VEN.PARAMETROS ORDER BY CODIGO_EMPRESA)"))
                               .toString();
    ASSERT_FALSE(pastas.isEmpty());
    for (const QString& pasta : pastas.split(u'|')) {
        EXPECT_TRUE(pasta.startsWith(raiz.path() + QStringLiteral("/exportacao/"))) << pasta.toStdString();
        EXPECT_TRUE(QFileInfo(pasta).isDir()) << pasta.toStdString();
    }
    EXPECT_EQ(arquivos.retornos.size(), 3);
}

// Each planner's answer imports whole: its routes become load records, and
// the classic one's toll a trip expense of the company's own supplier.
TEST_F(Demonstracao, CadaRespostaImportaSemInconsistencias) {
    const struct {
        int empresa;
        const char* arquivo;
        qint64 romaneios;
    } casos[] = {
        {1, "pathfind_serra_azul.txt", 2},
        {8, "pathfind_14_6_rota_certa.txt", 1},
        {5, "roadnet_litoral_norte.txt", 1},
    };
    for (const auto& caso : casos) {
        const QString romaneios =
            QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = %1").arg(caso.empresa);
        const qint64 antes = conta(romaneios);  // the seeded load records of trip monitoring
        const QString arquivo = resposta(QString::fromLatin1(caso.arquivo));
        const QStringList textos = importa(caso.empresa, arquivo);
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.last(), apoio::SUCESSO_IMPORTACAO) << caso.arquivo << ": " << textos.join(u'\n').toStdString();
        EXPECT_EQ(conta(romaneios), antes + caso.romaneios) << caso.arquivo;
    }
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT VALOR_DESPESA || ':' || CODIGO_FORNECEDOR || ':' || SITUACAO_APROVACAO "
                                        "FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA ORDER BY SEQUENCIAL_ITEM"))
                  .toString(),
              QStringLiteral("12.5:1:A"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FRO.ITEM_LANCAMENTO_DESPESA")), 2);

    // Started again, the host writes answers of the orders still free: they import too.
    const host::ArquivosDemonstracao outra = host::preparaDemonstracao(host.pasta(), raiz.path());
    EXPECT_NE(rtl::leArquivoTexto(outra.retornos.first()), QStringList{});
    EXPECT_EQ(importa(1, outra.retornos.first()).last(), apoio::SUCESSO_IMPORTACAO);
}

}  // namespace

// The demonstration seeded on a server from the same script holds the same
// rows, table by table, as in the embedded engine's files.
TEST(DemonstracaoNoServidor, MesmasLinhasQueNosArquivos) {
    apoio::HostTeste arquivos;
    apoio::HostTeste servidor(1, bd::Motor::PostgreSQL);
    host::semeiaDemonstracao(arquivos.pasta());
    host::semeiaDemonstracao(servidor.enderecoDono());
    int tabelas = 0;
    // The files keep their sequences as rows of SEQUENCIA, the server as
    // sequences: the last check below compares them.
    for (const QString& esquema : bd::Conexao::esquemas()) {
        auto lista = bd::comoSqlite(*arquivos.Conexao())
                         .abreCursor(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                                    "AND name NOT LIKE '%\\_SESSAO' ESCAPE '\\' "
                                                    "AND name <> 'SEQUENCIA' ORDER BY name")
                                         .arg(esquema));
        while (lista->proxima()) {
            const QString tabela = esquema + u'.' + lista->texto(0);
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela);
            EXPECT_EQ(servidor.Valor(sql).toInt64(), arquivos.Valor(sql).toInt64()) << tabela.toStdString();
            ++tabelas;
        }
    }
    EXPECT_GT(tabelas, 50);
    for (const char* soma : {"SELECT SUM(CODIGO_CLIENTE) FROM KAVRO_VEN.PEDIDO",
                             "SELECT ROUND(SUM(QUANTIDADE * VALOR_UNITARIO), 2) FROM KAVRO_VEN.ITEM_PEDIDO",
                             "SELECT MIN(DATA_EMISSAO) FROM KAVRO_VEN.PEDIDO"})
        EXPECT_EQ(servidor.Valor(QString::fromLatin1(soma)).toString(),
                  arquivos.Valor(QString::fromLatin1(soma)).toString())
            << soma;
    // A sequence goes on where the seeded rows left it.
    const QString proximo = QStringLiteral("SELECT NEXTVAL('KAVRO_VEN.SQ_ROMANEIO') FROM DUAL");
    EXPECT_EQ(servidor.Valor(proximo).toInt64(), arquivos.Valor(proximo).toInt64());
}

// The host's own files (exports, answers, slips) go beside an embedded
// database, and under the user's data folder for a server: never into a
// folder named after the server's address.
TEST(PastaDosArquivos, AoLadoDoBancoOuNaPastaDoUsuario) {
    QTemporaryDir dir;
    const QString antes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(host::pastaDosArquivos(QStringLiteral("dados/banco")), dir.filePath(QStringLiteral("dados/banco")));
    QDir::setCurrent(antes);
    for (const char* endereco : {"postgresql:///kavro?host=/var/run/postgresql", "postgresql://clerk@erp/kavro"}) {
        const QString pasta = host::pastaDosArquivos(QString::fromLatin1(endereco));
        EXPECT_TRUE(QDir::isAbsolutePath(pasta)) << endereco;
        EXPECT_FALSE(pasta.contains(QLatin1String("postgresql")) || pasta.contains(QLatin1String("kavro?")))
            << pasta.toStdString();
        EXPECT_TRUE(pasta.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    }
}

namespace {

// The demonstration's services on a database of either engine, set up by
// its owner as the demonstration is.
class ServicosNosMotores : public ::testing::TestWithParam<bd::Motor> {
protected:
    ServicosNosMotores() { host::semeiaDemonstracao(host.enderecoDono()); }
    QStringList falhasDaPartida() { return host::ServicosDemonstracao(host.enderecoDono(), raiz.path(), 1).falhas(); }
    apoio::HostTeste host{1, GetParam()};
    QTemporaryDir raiz;
};

INSTANTIATE_TEST_SUITE_P(Motores, ServicosNosMotores, ::testing::ValuesIn(apoio::MOTORES),
                         apoio::NomeDoParametroMotor());

// Every service's console rows written once, with nothing refused; a row the
// database refuses stops that service's start with the database's words.
TEST_P(ServicosNosMotores, CadastroRecusadoParaOServicoComAMensagem) {
    EXPECT_EQ(falhasDaPartida(), QStringList{});
    EXPECT_TRUE(host.Valor(QStringLiteral("SELECT GROUP_CONCAT(ID_INTEGRACAO_API || '/' || NOME_RECURSO, ' ') FROM "
                                          "(SELECT ID_INTEGRACAO_API, NOME_RECURSO FROM KAVRO_MAT.INTEGRACAO_RECURSO "
                                          "GROUP BY ID_INTEGRACAO_API, NOME_RECURSO HAVING COUNT(*) > 1) D"))
                    .isNullOrEmpty());

    if (GetParam() == bd::Motor::PostgreSQL)
        host.executaComoDono(
            QStringLiteral("CREATE FUNCTION KAVRO_MAT.RECUSA() RETURNS TRIGGER LANGUAGE plpgsql AS $$ BEGIN "
                           "IF NEW.ID_INTEGRACAO_API = 1 THEN RAISE EXCEPTION 'recurso recusado'; END IF; "
                           "RETURN NEW; END $$"));
    host.executaComoDono(GetParam() == bd::Motor::PostgreSQL
                             ? QStringLiteral("CREATE TRIGGER RECUSA BEFORE UPDATE ON KAVRO_MAT.INTEGRACAO_RECURSO "
                                              "FOR EACH ROW EXECUTE FUNCTION KAVRO_MAT.RECUSA()")
                             : QStringLiteral("CREATE TRIGGER KAVRO_MAT.RECUSA BEFORE UPDATE ON INTEGRACAO_RECURSO "
                                              "WHEN NEW.ID_INTEGRACAO_API = 1 BEGIN "
                                              "SELECT RAISE(ABORT, 'recurso recusado'); END"));
    const QStringList falhas = falhasDaPartida();
    ASSERT_EQ(falhas.size(), 1) << falhas.join(u'\n').toStdString();
    EXPECT_TRUE(falhas[0].startsWith(QStringLiteral("Ravex: o serviço não foi iniciado ("))) << falhas[0].toStdString();
    EXPECT_TRUE(falhas[0].contains(QLatin1String("recurso recusado"))) << falhas[0].toStdString();
}

}  // namespace
