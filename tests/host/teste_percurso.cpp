// The demonstration walked as a newcomer walks it, through the built host
// stand-in and plug-in: for each company, "Localizar", tick everything,
// "Gerar"; then each planner's answer through "Processar Retorno"; then
// "Excluir" of one import. The user's answers come from the scripted dialogs;
// the window's widgets are reached by their names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QAbstractItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "host/BancoHost.h"
#include "host/ModuloCarregado.h"
#include "host/dados/Demonstracao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/HostTeste.h"

namespace {

const QString SUCESSO = QStringLiteral("Arquivo importado com sucesso!");

template <class T>
T* filho(QWidget& janela, const char* nome) {
    T* w = janela.findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// The plug-in keeps its own copy of the grid classes, so a grid is reached
// through its Qt table ("tabela").
QTableView* tabelaDe(QWidget& janela, const char* grade) {
    QWidget* g = janela.findChild<QWidget*>(QString::fromLatin1(grade));
    QTableView* t = g ? g->findChild<QTableView*>(QStringLiteral("tabela")) : nullptr;
    EXPECT_NE(t, nullptr) << grade;
    return t;
}

class Percurso : public ::testing::Test {
protected:
    Percurso() {
        host::semeiaDemonstracao(host.Pasta());
        arquivos = host::preparaDemonstracao(host.Pasta(), raiz.path());
        host.EscreveParametros({{QStringLiteral("SERVER NAME"), host.Pasta()},
                                {QStringLiteral("LANGUAGE"), QStringLiteral("1")},
                                {QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}});
        modulo.DBSync(host.Handle());
        modulo.AbreRoteirizacao(false);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (QLatin1String(w->metaObject()->className()) == QLatin1String("TF_IntegracaoPedidosRoteirizacao") &&
                w->isVisible())
                janela = w;
    }
    ~Percurso() override { modulo.LibExit(); }

    void escolheEmpresa(int codigo) {
        auto* empresa = filho<QComboBox>(*janela, "cmbEmpresa");
        const int i = empresa->findData(codigo);
        ASSERT_GE(i, 0) << codigo;
        empresa->setCurrentIndex(i);
        Q_EMIT empresa->activated(i);
        filho<QToolButton>(*janela, "B_Localizar")->click();
    }
    // Texts of error and warning boxes shown since the last look.
    QStringList queixas() {
        QStringList r;
        for (const auto& d : dialogos.mostrados())
            if (d.tipo == apoio::TipoDialogo::Mensagem && (d.icone == ui::Icone::Erro || d.icone == ui::Icone::Aviso))
                r << d.texto;
        dialogos.limpa();
        return r;
    }
    QString pastaExportacao(int empresa) {
        return host.Valor(QStringLiteral("SELECT CAMINHO_GRAVACAO_ARQUIVO_EXP FROM KAVRO_VEN.PARAMETROS "
                                         "WHERE CODIGO_EMPRESA = ?1"),
                          {rtl::Variant(empresa)})
            .toString();
    }
    qint64 conta(const QString& sql) { return host.Valor(sql).toInt64(); }

    apoio::HostTeste host;
    apoio::DialogosRoteiro dialogos;
    QTemporaryDir raiz;
    host::ArquivosDemonstracao arquivos;
    host::ModuloCarregado modulo{QStringLiteral(KAVRO_MODULO)};
    QWidget* janela = nullptr;
};

TEST_F(Percurso, GerarImportarEDesfazerNosDadosDaDemonstracao) {
    ASSERT_NE(janela, nullptr);
    auto* abas = filho<QTabWidget>(*janela, "pgPedidos");
    ASSERT_NE(abas, nullptr);

    // "Gerar" of the pending orders, for each built layout.
    for (int empresa : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(empresa);
        escolheEmpresa(empresa);
        abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoPendente"));
        QTableView* pendentes = tabelaDe(*janela, "cxGridPendentes");
        ASSERT_NE(pendentes, nullptr);
        ASSERT_GT(pendentes->model()->rowCount(), 0);
        filho<QToolButton>(*janela, "b_SelecionarTodos")->click();
        dialogos.responde(true);
        // The clients' registration check shows its results first: the user closes it.
        QTimer fechaConsulta;
        QObject::connect(&fechaConsulta, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (QLatin1String(w->metaObject()->className()) ==
                        QLatin1String("TF_ConsultaClienteSefazMultiSelecao") &&
                    w->isVisible())
                    w->close();
        });
        fechaConsulta.start(20);
        filho<QToolButton>(*janela, "B_Gerar")->click();
        fechaConsulta.stop();
        EXPECT_EQ(queixas(), QStringList{});
        const QString pasta = pastaExportacao(empresa);
        EXPECT_TRUE(pasta.startsWith(raiz.path())) << pasta.toStdString();
        EXPECT_FALSE(QDir(pasta).entryList(QDir::Files).isEmpty()) << pasta.toStdString();
    }

    // Each planner's answer, as "Processar Retorno" picks it.
    const struct {
        int empresa;
        const char* arquivo;
    } respostas[] = {{1, "pathfind_serra_azul.txt"}, {8, "pathfind_14_6_rota_certa.txt"}, {5, "roadnet_litoral_norte.txt"}};
    for (const auto& r : respostas) {
        SCOPED_TRACE(r.arquivo);
        escolheEmpresa(r.empresa);
        dialogos.limpa();
        dialogos.responde(true).respondeArquivo(QDir(arquivos.pastaRetornos).filePath(QString::fromLatin1(r.arquivo)));
        filho<QToolButton>(*janela, "B_ProcessarRetorno")->click();
        ASSERT_FALSE(dialogos.textos().isEmpty());
        EXPECT_EQ(dialogos.textos().last(), SUCESSO) << dialogos.textos().join(u'\n').toStdString();
        EXPECT_GT(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = %1").arg(r.empresa)), 0);
    }

    // "Excluir" of the Roadnet import frees its orders again.
    const qint64 retorno = conta(QStringLiteral(
        "SELECT MAX(ID_RETORNO_ROTEIRIZADOR) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE CODIGO_EMPRESA = 5"));
    const qint64 roteados = conta(QStringLiteral(
        "SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 5 AND SEQUENCIAL_ROMANEIO IN "
        "(SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO)"));
    ASSERT_GT(roteados, 0);
    abas->setCurrentWidget(filho<QWidget>(*janela, "tabPedidoRoteirizado"));
    // The return's row ("Código" is the first column) becomes the current one.
    QTableView* rotas = tabelaDe(*janela, "cxGridRota");
    ASSERT_NE(rotas, nullptr);
    QAbstractItemModel* m = rotas->model();
    int linha = -1;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString().remove(u'.') == QString::number(retorno)) linha = r;
    ASSERT_GE(linha, 0);
    rotas->setCurrentIndex(m->index(linha, 0));
    dialogos.limpa();
    dialogos.responde(true);
    filho<QToolButton>(*janela, "btnExcluirRota")->click();
    EXPECT_EQ(queixas(), QStringList{});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = %1")
                        .arg(retorno)),
              0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO WHERE CODIGO_EMPRESA = 5 AND SEQUENCIAL_ROMANEIO IN "
                                   "(SELECT SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO)")),
              0);
}

}  // namespace
