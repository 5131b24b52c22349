/*
 * Drives the TF_SEFAZ dialog as a user would, against a registry service and a postal-code service
 * that both run on loopback. Each query test scripts the replies, schedules its clicks with depois
 * and then calls ConsultaNovoCNPJ, which blocks in the modal loop until the dialog closes and
 * returns the outcome. The registry answers first, and the postal code in its reply is what the
 * second service is asked for. Tests then check the return code, the labels, the requests received
 * and the XMLCadastro record left in the form.
 */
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
#include "host/pares/ServicoCepTeste.h"
#include "tests/apoio/BancoCadastro.h"
#include "tests/apoio/DialogosRoteiro.h"

using apoio::GerenteNFeTeste;
using apoio::RegistroCep;
using apoio::RespostaRoteiro;

namespace {

// Finds a control at any depth by its object name. A wrong name is recorded as a failure together
// with that name, and null is returned, so a caller that uses the result directly depends on the
// name being right.
template <class W>
W* widget(QWidget& janela, const char* nome) {
    W* w = janela.findChild<W*>(QString::fromLatin1(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// With the postal-code service on loopback; the base's identification is
// the database name and the asking company's CNPJ.
class JanelaSefaz : public ::testing::Test, protected apoio::BancoCadastro {
protected:
    // The host state is one instance for the whole process, so the destructor puts the name
    // "kavrodb" back to "kavro" for the tests that follow.
    JanelaSefaz() { host::EstadoHost::instancia().defineNomeBanco(QStringLiteral("kavrodb")); }
    ~JanelaSefaz() override { host::EstadoHost::instancia().defineNomeBanco(QStringLiteral("kavro")); }

    // The client's single registration, enabled when cSit is "1".
    static RespostaRoteiro respostaCadastro(const QString& cSit) {
        apoio::BlocoCadastro bloco = apoio::blocoCliente(QStringLiteral("111222333444"), cSit);
        // The tags and the "&" show that the name is displayed as received: the label must read
        // "<b>Mercado</b>" and not turn it bold.
        bloco.xNome = QStringLiteral("<b>Mercado</b> Bom Preço A&B Ltda");
        return RespostaRoteiro::texto(
            200,
            apoio::retConsCad(QStringLiteral("111"), QStringLiteral("Consulta cadastro com uma ocorrência"),
                              QStringLiteral("SP"), apoio::CNPJ_CLIENTE, {bloco}),
            "text/xml");
    }

    // Members are built in declaration order and each takes the ones before it: the authority,
    // then the configuration, then the service. The last argument is the identification the
    // service expects, with the database name in capitals.
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
    apoio::ServicoCepTeste cep{ca, configuracao, QStringLiteral("KAVRODB") + apoio::CNPJ_EMPRESA};

    // Runs `passo` on the dialog's next turn of its modal loop.
    static void depois(std::function<void()> passo) { QTimer::singleShot(0, std::move(passo)); }
};

TEST_F(JanelaSefaz, EstadosEDigitacao) {
    TF_SEFAZ f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta Cadastro"));
    auto* uf = widget<QComboBox>(f, "cmbUF");
    QStringList estados;
    // Twenty-six states and the Federal District in alphabetical order, which makes AC the first
    // choice shown.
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
    // These labels can carry text from outside the program; in plain format any markup in it stays
    // visible as text.
    for (const char* nome : {"L_nome", "L_cep", "LProgresso", "LTipoDocumento"})
        EXPECT_EQ(widget<QLabel>(f, nome)->textFormat(), Qt::PlainText) << nome;
}

TEST_F(JanelaSefaz, SemRespostaPerguntaNovaConsulta) {
    GerenteNFeTeste gerente;
    // One reply for each click: first an HTTP 500, then a well-formed reply with code 259 and no
    // registration in it.
    gerente.responde({RespostaRoteiro::texto(500, "erro", "text/plain"),
                      RespostaRoteiro::texto(200,
                                             apoio::retConsCad(QStringLiteral("259"), QStringLiteral("Rejeição"),
                                                               QStringLiteral("SP"), apoio::CNPJ_CLIENTE, {}),
                                             "text/xml")});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    apoio::DialogosRoteiro dialogos;
    // Answers are used in the order they are queued: yes to the first question, no to the second.
    dialogos.responde(true).responde(false);
    TF_SEFAZ f;
    bool visivelDepoisDoSim = false;
    QString progresso;
    depois([&] {
        auto* prosseguir = widget<QPushButton>(f, "cxButton1");
        QTest::mouseClick(prosseguir, Qt::LeftButton);  // 9: "Sim" keeps the dialog
        // Read between the two clicks, since the second query closes the dialog and may replace
        // the progress text.
        visivelDepoisDoSim = f.isVisible();
        progresso = widget<QLabel>(f, "LProgresso")->text();
        QTest::mouseClick(prosseguir, Qt::LeftButton);  // -1: "Não" cancels it
    });
    // The value returned is that of the last query: -1 from the rejection, not the 9 of the failed
    // call before it.
    EXPECT_EQ(f.ConsultaNovoCNPJ(1, apoio::CNPJ_CLIENTE), -1);
    EXPECT_TRUE(visivelDepoisDoSim);
    EXPECT_EQ(progresso,
              QStringLiteral("Retorno:  - O serviço %1 respondeu com o status 500.").arg(gerente.endereco()));
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(dialogos.textos(), QStringList({QStringLiteral("Deseja efetuar nova consulta?"),
                                              QStringLiteral("Deseja efetuar nova consulta?")}));
    // The record holds the code from the second reply, the only one that could be read as a
    // registry answer.
    EXPECT_EQ(f.XMLCadastro.SituacaoRetorno, QStringLiteral("259"));
}

// The registry's address and the postal-code service's side by side: the
// user confirms one, or is told the code was not found or the service failed.
TEST_F(JanelaSefaz, EnderecoDoCadastroOuDoCep) {
    const RegistroCep registroCep{
        QStringLiteral("3509502"), QStringLiteral("13010100"), QStringLiteral("Avenida Dr. Campos Sales & Cia"),
        QStringLiteral("SP"),      QStringLiteral("CAMPINAS"), QStringLiteral("Centro")};
    enum class Cep { encontrado, ausente, falha };
    struct Caso {
        const char* nome;
        QString cSit;
        Cep cep;
        bool escolheCep;  // R_endereco2 before "C&onfirmar"
        // 0 when the postal code was found and 3 when it was not; neither the address chosen nor
        // cSit changes it.
        int resultado;
        QString progresso, opcaoCep;
        bool opcaoCepHabilitada;
        QString endereco, numero, cidade;  // XMLCadastro after the dialog
        const char* captura;
    };
    const QString enderecoCadastro = QStringLiteral("Rua das Flores, Sala 2");
    const QString escolha = QStringLiteral("Escolha o endereço e clique em \"Confirmar\".");
    const QString opcaoEncontrada = QStringLiteral("Avenida Dr. Campos Sales & Cia Centro CAMPINAS-SP");
    // Choosing the postal-code address also empties the number, as that service's record has none:
    // "Rua das Flores, Sala 2" with 100 becomes "Avenida Dr. Campos Sales & Cia" with an empty
    // number.
    const Caso casos[] = {
        {"o do cadastro", "1", Cep::encontrado, false, 0, escolha, opcaoEncontrada, true, enderecoCadastro, "100",
         "CAMPINAS", "TF_SEFAZ.png"},
        {"o do CEP", "1", Cep::encontrado, true, 0, escolha, opcaoEncontrada, true, registroCep.endereco, "",
         "CAMPINAS", "TF_SEFAZ_cep.png"},
        // Not enabled, but its code found: the dialog answers 0, the record keeps the registry's situation.
        {"não habilitado, o do CEP", "0", Cep::encontrado, true, 0, escolha, opcaoEncontrada, true,
         registroCep.endereco, "", "CAMPINAS", nullptr},
        {"CEP não encontrado", "1", Cep::ausente, false, 3, "CEP não encontrado!", "CEP não encontrado!", false,
         enderecoCadastro, "100", "CAMPINAS", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both tables keep results of earlier queries. Left filled, they could spare a later case
        // its request, and the last case would not find KAVRO_FIN.CEP empty.
        host.executa(QStringLiteral("DELETE FROM KAVRO.CACHE_CADASTRO"));
        host.executa(QStringLiteral("DELETE FROM KAVRO_FIN.CEP"));
        // The postal-code service lives through all the cases, so its record of requests is
        // cleared for the count of one below; the registry service is new in each round.
        cep.par.limpa();
        if (c.cep == Cep::encontrado)
            cep.respondeCom({registroCep});
        else
            cep.respondeCom({});
        GerenteNFeTeste gerente;
        gerente.responde({respostaCadastro(c.cSit)});
        parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
        apoio::DialogosRoteiro dialogos;
        TF_SEFAZ f;
        // These start with values that fail the checks after the dialog (0 is not greater than 0,
        // and the panel counts as visible), so a step that never ran cannot pass.
        int alturaInicial = 0, alturaFinal = 0;
        bool painelAntes = true;
        depois([&] {
            EXPECT_EQ(widget<QLabel>(f, "LTipoDocumento")->text(), QStringLiteral("CNPJ"));
            EXPECT_EQ(widget<QLineEdit>(f, "edDocumento")->text(), apoio::CNPJ_CLIENTE);
            EXPECT_TRUE(widget<QLineEdit>(f, "edDocumento")->isReadOnly());
            // Panel1 and the height are read before the query: the panel appears only with a
            // result, and the window grows to hold it.
            painelAntes = widget<QFrame>(f, "Panel1")->isVisible();
            alturaInicial = f.height();
            auto* uf = widget<QComboBox>(f, "cmbUF");
            uf->setCurrentIndex(uf->findText(QStringLiteral("SP")));
            QTest::mouseClick(widget<QPushButton>(f, "cxButton1"), Qt::LeftButton);
            alturaFinal = f.height();
            EXPECT_TRUE(widget<QFrame>(f, "Panel1")->isVisible());
            EXPECT_TRUE(widget<QPushButton>(f, "b_confirmar")->isEnabled());
            EXPECT_EQ(widget<QLabel>(f, "L_nome")->text(), QStringLiteral("<b>Mercado</b> Bom Preço A&B Ltda"));
            // A radio button's "&" is a mnemonic unless doubled: the texts show as they came.
            EXPECT_EQ(widget<QRadioButton>(f, "R_endereco1")->text(),
                      QStringLiteral("Rua das Flores, Sala 2 100 Centro CAMPINAS-SP"));
            EXPECT_TRUE(widget<QRadioButton>(f, "R_endereco1")->isChecked());
            auto* opcaoCep = widget<QRadioButton>(f, "R_endereco2");
            // Undoes the doubling before comparing: "Sales && Cia" on the button stands for "Sales
            // & Cia".
            EXPECT_EQ(opcaoCep->text().replace(QStringLiteral("&&"), QStringLiteral("&")), c.opcaoCep);
            EXPECT_EQ(opcaoCep->isEnabled(), c.opcaoCepHabilitada);
            EXPECT_EQ(widget<QLabel>(f, "L_cep")->text(), QStringLiteral("13010-100"));
            EXPECT_EQ(widget<QLabel>(f, "LProgresso")->text(), c.progresso);
            // The registry's address is already checked, so the other cases confirm without
            // touching the options.
            if (c.escolheCep) QTest::mouseClick(opcaoCep, Qt::LeftButton);
            // Taken after the choice and before the confirmation, so the image shows the selected
            // address.
            if (c.captura) {
                const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
                QDir().mkpath(pasta);
                EXPECT_TRUE(f.grab().save(pasta + QLatin1Char('/') + QLatin1String(c.captura)));
            }
            QTest::mouseClick(widget<QPushButton>(f, "b_confirmar"), Qt::LeftButton);
        });
        EXPECT_EQ(f.ConsultaNovoCNPJ(1, apoio::CNPJ_CLIENTE), c.resultado);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_FALSE(painelAntes);
        EXPECT_GT(alturaFinal, alturaInicial);
        EXPECT_TRUE(dialogos.textos().isEmpty());
        EXPECT_EQ(gerente.recebidas().size(), 1u);
        // The registry's code, without its dash, went to the postal-code service.
        const auto pedidos = cep.par.recebidas();
        ASSERT_EQ(pedidos.size(), 1u);
        EXPECT_TRUE(pedidos[0].corpo.contains("<cep xsi:type=\"xsd:string\">13010100</cep>"));
        // A code that was found is stored in the module's own table; one that was not found leaves
        // no row.
        EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_FIN.CEP")).toInt64(),
                  c.cep == Cep::encontrado ? 1 : 0);
        const TXMLCadastro& x = f.XMLCadastro;
        EXPECT_EQ(x.Endereco, c.endereco);
        EXPECT_EQ(x.Numero, c.numero);
        EXPECT_EQ(x.Bairro, QStringLiteral("Centro"));
        EXPECT_EQ(x.Cidade, c.cidade);
        EXPECT_EQ(x.UF, QStringLiteral("SP"));
        // The record keeps the dash even though the request to the service went without it.
        EXPECT_EQ(x.CEP, QStringLiteral("13010-100"));
        EXPECT_EQ(x.SituacaoCadastro, c.cSit);
    }
}

// The registry answers well here, but the fault from the postal-code service decides the outcome:
// the call returns 9 and the addresses are never offered.
TEST_F(JanelaSefaz, FalhaDoServicoCepPerguntaNovaConsulta) {
    cep.respondeFalha(QStringLiteral("Serviço em manutenção"));
    GerenteNFeTeste gerente;
    gerente.responde({respostaCadastro(QStringLiteral("1"))});
    parametros(QStringLiteral("127.0.0.1"), gerente.porta(), QStringLiteral("M"));
    apoio::DialogosRoteiro dialogos;
    // Refusing the new query is what closes the dialog, hence Rejected below.
    dialogos.responde(false);
    TF_SEFAZ f;
    QString progresso;
    // Starts as true, so only a step that really ran and found the panel hidden can pass.
    bool painel = true;
    depois([&] {
        QTest::mouseClick(widget<QPushButton>(f, "cxButton1"), Qt::LeftButton);
        progresso = widget<QLabel>(f, "LProgresso")->text();
        painel = widget<QFrame>(f, "Panel1")->isVisible();
    });
    EXPECT_EQ(f.ConsultaNovoCNPJ(1, apoio::CNPJ_CLIENTE), 9);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(painel);
    EXPECT_EQ(progresso, QStringLiteral("Problema de comunicação com WebService CEP. Verifique sua conexão com a "
                                        "Internet e tente consultar novamente."));
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Deseja efetuar nova consulta?")});
    // The fault is not followed by a second attempt on its own.
    EXPECT_EQ(cep.par.recebidas().size(), 1u);
}

}  // namespace
