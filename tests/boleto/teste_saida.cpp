// The slip's output as the core sees it: whatever a program put in place
// receives the laid-out pages; without one, no printer is known and a
// preview or a print is refused, while the PDF file is still written.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "BoletoExemplo.h"
#include "boleto/cbSaida.h"
#include "plataforma/relatorio/Desenho.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/PastaPrivada.h"

using namespace boleto;

namespace {

class SaidaGravada : public SaidaBoleto {
public:
    struct Pedido {
        QString acao, impressora, titulo;
        size_t paginas = 0;
    };
    void visualiza(relatorio::Documento paginas) override {
        pedidos.push_back({QStringLiteral("visualiza"), QString(), paginas.titulo, paginas.paginas.size()});
    }
    void imprime(const relatorio::Documento& paginas, const QString& impressora) override {
        pedidos.push_back({QStringLiteral("imprime"), impressora, paginas.titulo, paginas.paginas.size()});
    }
    QStringList impressoras() const override { return nomes; }

    QStringList nomes;
    std::vector<Pedido> pedidos;
};

class Saida : public ::testing::Test {
protected:
    Saida() {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao_.path()));
        preencheBoletoExemplo(t, "341");
        t.ImprimeComprovanteEntrega = aSim;
        t.ImprimeFichaRegistro = tSim;
    }
    ~Saida() override {
        defineSaidaBoleto(anterior_);
        qputenv("XDG_RUNTIME_DIR", runtimeAnterior_);
    }
    QString erroDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(sem erro)");
    }

    QTemporaryDir execucao_;
    QByteArray runtimeAnterior_ = qgetenv("XDG_RUNTIME_DIR");
    SaidaBoleto* anterior_ = defineSaidaBoleto(nullptr);
    TcbTitulo t;
    QStringList linhas;
};

const QString TITULO = QStringLiteral(" Cobrança - NF 4711  Banco Itaú S.A. - Sacado: Mercearia Conceição");

TEST_F(Saida, AsPaginasVaoParaASaidaPostaNoLugar) {
    SaidaGravada saida;
    saida.nomes = {"Escritorio", "Minha pdf", "Outra PDF"};
    defineSaidaBoleto(&saida);
    t.Visualizar();
    t.Imprimir();
    // "I" prints on the first printer whose name holds "PDF"; origin "A"
    // keeps the report's own, and "V" previews.
    const QString pdf = t.GerarPDF(QStringLiteral("I"), QString(), linhas);
    t.GerarPDF(QStringLiteral("I"), QStringLiteral("A"), linhas);
    t.GerarPDF(QStringLiteral("V"), QStringLiteral("A"), linhas);
    t.GerarPDF(QString(), QString(), linhas);
    ASSERT_EQ(saida.pedidos.size(), 5u);
    const struct {
        const char *acao, *impressora;
    } esperados[] = {{"visualiza", ""}, {"imprime", ""}, {"imprime", "Minha pdf"}, {"imprime", ""}, {"visualiza", ""}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(saida.pedidos[i].acao, esperados[i].acao);
        EXPECT_EQ(saida.pedidos[i].impressora, esperados[i].impressora);
        EXPECT_EQ(saida.pedidos[i].titulo, TITULO);
        EXPECT_EQ(saida.pedidos[i].paginas, 2u);  // all four bands: the compensation slip on the second page
    }
    EXPECT_TRUE(QFileInfo(pdf).isFile());
}

TEST_F(Saida, SemSaidaPreviaEImpressaoRecusadasEOPdfGravado) {
    const QString mensagem = QStringLiteral("Este programa não mostra nem imprime boletos.");
    EXPECT_EQ(erroDe([&] { t.Visualizar(); }), mensagem);
    EXPECT_EQ(erroDe([&] { t.Imprimir(); }), mensagem);
    EXPECT_EQ(erroDe([&] { t.GerarPDF(QStringLiteral("V"), QString(), linhas); }), mensagem);
    const QString pdf = t.GerarPDF(QString(), QString(), linhas);
    EXPECT_EQ(QFileInfo(pdf).path(), rtl::pastaPrivada());
    EXPECT_TRUE(QFileInfo(pdf).isFile());
    EXPECT_EQ(linhas, t.Instrucoes);
}

}  // namespace
