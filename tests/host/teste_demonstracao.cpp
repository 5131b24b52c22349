#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "host/BancoHost.h"
#include "host/dados/Demonstracao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "roteirizacao/janelas/U_ImportacaoRoadnetRotas.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/TextosRoteirizacao.h"

namespace {

class Demonstracao : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    Demonstracao() {
        host::semeiaDemonstracao(host.Pasta());
        arquivos = host::preparaDemonstracao(host.Pasta(), raiz.path());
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
        ContextoRetorno c = ContextoDosParametros(parametros);
        c.codigoEmpresa = empresa;
        c.importaRoadnet = [&c](const QString& a) { ImportaRetornoRoadnet(c, a); };
        dialogos.limpa();
        dialogos.responde(true).respondeArquivo(arquivo);
        ProcessaRetorno(c);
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
    const host::ArquivosDemonstracao outra = host::preparaDemonstracao(host.Pasta(), raiz.path());
    EXPECT_NE(rtl::LeArquivoTexto(outra.retornos.first()), QStringList{});
    EXPECT_EQ(importa(1, outra.retornos.first()).last(), apoio::SUCESSO_IMPORTACAO);
}

}  // namespace
