#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "base/janelas/U_SEFAZ.h"
#include "tests/apoio/BancoCadastro.h"
#include "tests/apoio/DialogosRoteiro.h"

using apoio::GerenteNFeTeste;
using apoio::RespostaRoteiro;

namespace {

template <class W>
W* widget(QWidget& janela, const char* nome) {
    W* w = janela.findChild<W*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

class JanelaSefaz : public ::testing::Test, protected apoio::BancoCadastro {
protected:
    // Runs `passo` on the dialog's next turn of its modal loop.
    static void depois(std::function<void()> passo) { QTimer::singleShot(0, std::move(passo)); }
};

TEST_F(JanelaSefaz, EstadosEDigitacao) {
    TF_SEFAZ f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta Cadastro"));
    auto* uf = widget<QComboBox>(f, "cmbUF");
    QStringList estados;
    for (int i = 0; i < uf->count(); ++i) estados << uf->itemText(i);
    EXPECT_EQ(estados.join(QLatin1Char(' ')),
              QStringLiteral("AC AL AM AP BA CE DF ES GO MA MG MS MT PA PB PE PI PR RJ RN RO RR RS SC SE SP TO"));
    QTest::keyClicks(uf, QStringLiteral("SP"));
    EXPECT_EQ(uf->currentText(), QStringLiteral("AC"));  // typed keys are swallowed
    QTest::keyClick(uf, Qt::Key_Down);
    EXPECT_EQ(uf->currentText(), QStringLiteral("AL"));  // the list still moves
    EXPECT_EQ(widget<QPushButton>(f, "cxButton1")->text(), QStringLiteral("&Prosseguir"));
    EXPECT_EQ(widget<QPushButton>(f, "b_confirmar")->text(), QStringLiteral("C&onfirmar"));
    EXPECT_EQ(widget<QLabel>(f, "LProgresso")->text(),
              QStringLiteral("Selecione a UF do cadastro que deseja consultar e clique em \"Prosseguir\"."));
    for (const char* nome : {"L_nome", "L_cep", "LProgresso", "LTipoDocumento"})
        EXPECT_EQ(widget<QLabel>(f, nome)->textFormat(), Qt::PlainText) << nome;
}

TEST_F(JanelaSefaz, SemRespostaPerguntaNovaConsulta) {
    GerenteNFeTeste gerente;
    gerente.responde({RespostaRoteiro::texto(500, "erro", "text/plain"),
                      RespostaRoteiro::texto(200, apoio::retConsCad(QStringLiteral("259"), QStringLiteral("Rejeição"),
                                                                    QStringLiteral("SP"), apoio::CNPJ_CLIENTE, {}),
                                             "text/xml")});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    apoio::DialogosRoteiro dialogos;
    dialogos.responde(true).responde(false);
    TF_SEFAZ f;
    bool visivelDepoisDoSim = false;
    QString progresso;
    depois([&] {
        auto* prosseguir = widget<QPushButton>(f, "cxButton1");
        QTest::mouseClick(prosseguir, Qt::LeftButton);  // 9: "Sim" keeps the dialog
        visivelDepoisDoSim = f.isVisible();
        progresso = widget<QLabel>(f, "LProgresso")->text();
        QTest::mouseClick(prosseguir, Qt::LeftButton);  // -1: "Não" cancels it
    });
    EXPECT_EQ(f.ConsultaNovoCNPJ(1, apoio::CNPJ_CLIENTE), -1);
    EXPECT_TRUE(visivelDepoisDoSim);
    EXPECT_EQ(progresso, QStringLiteral("Retorno:  - O serviço %1 respondeu com o status 500.").arg(gerente.endereco()));
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(dialogos.textos(),
              QStringList({QStringLiteral("Deseja efetuar nova consulta?"), QStringLiteral("Deseja efetuar nova consulta?")}));
    EXPECT_EQ(f.XMLCadastro.SituacaoRetorno, QStringLiteral("259"));
}

TEST_F(JanelaSefaz, HabilitadoMostraOCadastroETela) {
    apoio::BlocoCadastro bloco = apoio::blocoCliente(QStringLiteral("111222333444"), QStringLiteral("1"));
    bloco.xNome = QStringLiteral("<b>Mercado</b> Bom Preço A&B Ltda");
    GerenteNFeTeste gerente;
    gerente.responde({RespostaRoteiro::texto(200, apoio::retConsCad(QStringLiteral("111"), QStringLiteral("Consulta "
                                                                    "cadastro com uma ocorrência"), QStringLiteral("SP"),
                                                                    apoio::CNPJ_CLIENTE, {bloco}),
                                             "text/xml")});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    apoio::DialogosRoteiro dialogos;
    TF_SEFAZ f;
    int alturaInicial = 0, alturaFinal = 0;
    bool painelAntes = true;
    depois([&] {
        EXPECT_EQ(widget<QLabel>(f, "LTipoDocumento")->text(), QStringLiteral("CNPJ"));
        EXPECT_EQ(widget<QLineEdit>(f, "edDocumento")->text(), apoio::CNPJ_CLIENTE);
        EXPECT_TRUE(widget<QLineEdit>(f, "edDocumento")->isReadOnly());
        painelAntes = widget<QFrame>(f, "Panel1")->isVisible();
        alturaInicial = f.height();
        auto* uf = widget<QComboBox>(f, "cmbUF");
        uf->setCurrentIndex(uf->findText(QStringLiteral("SP")));
        QTest::mouseClick(widget<QPushButton>(f, "cxButton1"), Qt::LeftButton);
        alturaFinal = f.height();
        EXPECT_TRUE(widget<QFrame>(f, "Panel1")->isVisible());
        EXPECT_TRUE(widget<QPushButton>(f, "b_confirmar")->isEnabled());
        EXPECT_EQ(widget<QLabel>(f, "L_nome")->text(), QStringLiteral("<b>Mercado</b> Bom Preço A&B Ltda"));
        EXPECT_EQ(widget<QRadioButton>(f, "R_endereco1")->text(),
                  QStringLiteral("Rua das Flores, Sala 2 100 Centro CAMPINAS-SP"));
        EXPECT_TRUE(widget<QRadioButton>(f, "R_endereco1")->isChecked());
        EXPECT_FALSE(widget<QRadioButton>(f, "R_endereco2")->isEnabled());
        EXPECT_EQ(widget<QLabel>(f, "L_cep")->text(), QStringLiteral("13010-100"));
        EXPECT_EQ(widget<QLabel>(f, "LProgresso")->text(), QStringLiteral("Validando CEP..."));
        const QString png = QDir(QStringLiteral(KAVRO_BINARIOS)).filePath(QStringLiteral("TF_SEFAZ.png"));
        EXPECT_TRUE(f.grab().save(png));
        QTest::mouseClick(widget<QPushButton>(f, "b_confirmar"), Qt::LeftButton);
    });
    EXPECT_EQ(f.ConsultaNovoCNPJ(1, apoio::CNPJ_CLIENTE), 0);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(painelAntes);
    EXPECT_GT(alturaFinal, alturaInicial);
    EXPECT_TRUE(dialogos.textos().isEmpty());
    EXPECT_EQ(gerente.recebidas().size(), 1u);
}

}  // namespace
