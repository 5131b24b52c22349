/*
 * Plays a user at the CEP search form against a scripted service and a test database, both
 * supplied by the AmbienteCep base. What is typed goes out as one request and the answer fills the
 * grid; confirming a row sends a second request for its code, whose answer lands in `Dados` and in
 * a table. Some tests run the form modally through `pesquisa`, the others show it and act on it
 * directly.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "base/janelas/U_CEP.h"
#include "tests/apoio/AmbienteCep.h"
#include "tests/apoio/DialogosRoteiro.h"

using apoio::RegistroCep;

namespace {

// First in the usual answer, so grid row 0. The markup in the street name must reach the grid as
// plain text, with the accents intact.
const RegistroCep PRACA{QStringLiteral("3549904"),
                        QStringLiteral("12345678"),
                        QStringLiteral("Praça <b>Central</b>"),
                        QStringLiteral("SP"),
                        QStringLiteral("São José dos Campos"),
                        QStringLiteral("Centro")};
// Grid row 1; its code differs from PRACA's, so the second request shows which row was picked.
const RegistroCep RUA{QStringLiteral("3549904"),
                      QStringLiteral("12345999"),
                      QStringLiteral("Rua Sete"),
                      QStringLiteral("SP"),
                      QStringLiteral("São José dos Campos"),
                      QStringLiteral("Vila Ema")};
const RegistroCep AVENIDA{QStringLiteral("3550308"), QStringLiteral("01310100"),  QStringLiteral("Avenida Paulista"),
                          QStringLiteral("SP"),      QStringLiteral("São Paulo"), QStringLiteral("Bela Vista")};

// The AmbienteCep base is built before the `form` member and destroyed after it, so the service
// and the database are there for the form's whole life.
class FormCep : public ::testing::Test, protected apoio::AmbienteCep {
protected:
    FormCep() { servico.respondeCom({PRACA, RUA, AVENIDA}); }

    template <class W>
    W* filho(const char* nome) {
        W* w = form.findChild<W*>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }

    // The user at the modal form: types the search, presses "&Localizar"
    // and picks the row; then `confirma` closes it. A form left open is
    // cancelled, so no test hangs.
    int pesquisa(int linha, const std::function<void()>& confirma) {
        // Queued until Pesquisa() runs its event loop, so it acts on the form already shown.
        // Capturing by reference holds because this method does not return before the form closes.
        QTimer::singleShot(0, &form, [&] {
            // The form is reused from one round to the next, so the old texts are cleared before
            // typing.
            for (QLineEdit* campo : form.findChildren<QLineEdit*>()) campo->clear();
            QTest::keyClicks(filho<QLineEdit>("edtEnd"), QStringLiteral("rua sete"));
            QTest::keyClicks(filho<QLineEdit>("edtUf"), QStringLiteral("sp"));
            filho<QSpinBox>("spnLimite")->setValue(12);
            filho<QToolButton>("B_Localiza")->click();
            auto* grade = filho<QTableView>("cxGrid1DBTableView1");
            grade->setCurrentIndex(grade->model()->index(linha, 0));
            confirma();
            if (form.isVisible()) {
                ADD_FAILURE() << "o formulário não fechou";
                form.reject();
            }
        });
        return form.Pesquisa();
    }

    QByteArray ultimoCorpo() {
        const auto r = servico.par.recebidas();
        return r.empty() ? QByteArray() : r.back().corpo;
    }

    TF_CEP form;
};

TEST_F(FormCep, PesquisaConfirmadaPorEnterDuploCliqueEOk) {
    struct Caso {
        const char* nome;
        std::function<void(TF_CEP&)> confirma;
    };
    const Caso casos[] = {
        {"Enter na grade", [](TF_CEP& f) { QTest::keyClick(f.cxGrid1DBTableView1, Qt::Key_Return); }},
        {"duplo clique",
         [](TF_CEP& f) {
             QTableView* g = f.cxGrid1DBTableView1;
             // visualRect is in viewport coordinates, so the clicks go to the viewport and not to
             // the table.
             const QPoint ponto = g->visualRect(g->currentIndex()).center();
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
         }},
        {"&OK", [](TF_CEP& f) { f.B_OK->click(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each round starts from an empty table and an empty list of requests, so the counts of 1
        // and 2 below belong to this round alone.
        host.executa(QStringLiteral("DELETE FROM KAVRO_FIN.CEP"));
        servico.par.limpa();
        servico.respondeCom({PRACA, RUA, AVENIDA});
        EXPECT_EQ(pesquisa(1, [&] { c.confirma(form); }), 0);
        const auto recebidas = servico.par.recebidas();
        // Fatal, because the next checks index both entries.
        ASSERT_EQ(recebidas.size(), 2u);
        // The search as typed, upper-cased, with the limit.
        const QByteArray busca = recebidas[0].corpo;
        EXPECT_TRUE(busca.contains("<endereco xsi:type=\"xsd:string\">RUA SETE</endereco>")) << busca.constData();
        EXPECT_TRUE(busca.contains("<uf xsi:type=\"xsd:string\">SP</uf>"));
        EXPECT_TRUE(busca.contains("<limit xsi:type=\"xsd:int\">12</limit>"));
        // Then the chosen row's code is looked up.
        EXPECT_TRUE(recebidas[1].corpo.contains("<cep xsi:type=\"xsd:string\">12345999</cep>"));
        // RUA was asked for, but the script replies with the same three records and the first,
        // PRACA, is taken; its code gains the dash.
        EXPECT_EQ(form.Dados.CEP, QStringLiteral("12345-678"));  // the service's first answer
        EXPECT_EQ(conta("KAVRO_FIN.CEP"), 1);
    }
}

TEST_F(FormCep, EscCancela) {
    // -2 is the cancel code, against 0 for a confirmed row.
    EXPECT_EQ(pesquisa(0, [&] { QTest::keyClick(&form, Qt::Key_Escape); }), -2);
    EXPECT_EQ(servico.par.recebidas().size(), 1u);  // the search only
    EXPECT_EQ(conta("KAVRO_FIN.CEP"), 0);
}

TEST_F(FormCep, GradeMostraOsEnderecosComoTextoEAImagem) {
    // Shown without a modal loop, so the steps run straight on with no timer.
    form.show();
    QTest::keyClicks(form.edtMunic, QStringLiteral("sao jose dos campos"));
    EXPECT_EQ(form.edtMunic->text(), QStringLiteral("SAO JOSE DOS CAMPOS"));
    form.Pesquisar1->trigger();
    ASSERT_EQ(form.CDS->rowCount(), 3);
    const QStringList titulos{"CEP", "Endereco", "Bairro", "Municipio", "UF"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(form.CDS->headerData(i, Qt::Horizontal).toString(), titulos[i]);
    EXPECT_EQ(form.CDS->index(0, 0).data().toString(), QStringLiteral("12345-678"));
    EXPECT_EQ(form.CDS->index(0, 1).data().toString(), QStringLiteral("Praça <b>Central</b>"));
    EXPECT_EQ(form.CDS->index(2, 3).data().toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(form.CDS->index(2, 4).data().toString(), QStringLiteral("SP"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pesquisa CEP"));
    EXPECT_TRUE(form.cxGrid1DBTableView1->hasFocus());
    // A new search replaces the rows.
    servico.respondeCom({AVENIDA});
    form.B_Localiza->click();
    EXPECT_EQ(form.CDS->rowCount(), 1);
    // Back to three records, so the saved picture shows more than the single row left above.
    servico.respondeCom({PRACA, RUA, AVENIDA});
    form.B_Localiza->click();
    const QString pasta = QStringLiteral(KAVRO_BINARIOS "/capturas");
    QDir().mkpath(pasta);
    EXPECT_TRUE(form.grab().save(pasta + QStringLiteral("/U_CEP.png")));
    form.close();
}

TEST_F(FormCep, ErroDaPesquisaVaiAoDialogoDeErro) {
    // Created before the click, so that it is in place when the error dialog comes up and can
    // record its text.
    apoio::DialogosRoteiro dialogos;
    servico.respondeFalha(QStringLiteral("Serviço em manutenção"));
    form.show();
    form.B_Localiza->click();
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Serviço em manutenção")});
    EXPECT_EQ(form.CDS->rowCount(), 0);
    form.close();
}

}  // namespace
