/*
 * Checks that an exception thrown by a user interface handler ends at the guard and does not
 * unwind into Qt's event loop. executaHandler runs one function directly, while conecta puts the
 * same guard around a slot or lambda attached to a signal. An error goes to the handler installed
 * in ui::Aplicacao, or to an error box when there is none; an Abort is dropped silently.
 * DialogosRoteiro stands in for the boxes in each test, so an unexpected one is recorded instead
 * of blocking.
 */
#include <gmock/gmock.h>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>
#include "tests/apoio/ImpressaoQt.h"

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Aplicacao.h"
#include "plataforma/ui/Guarda.h"
#include "tests/apoio/DialogosRoteiro.h"

using apoio::DialogosRoteiro;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A receiver with handlers named as the forms name theirs.
class Receptor : public QObject {
public:
    QStringList recebidos;
    void B_GerarClick() { throw rtl::Exception(QStringLiteral("Falha ao gerar")); }
    void Word_SearchChange(const QString& texto) { recebidos << texto; }
    void B_CancelaClick() { rtl::Abort(); }
};

// Q_OBJECT in a source file needs the moc output included at the end of this same file; without it
// the signals would have no definition.
class Emissor : public QObject {
    Q_OBJECT
public:
Q_SIGNALS:
    void clicked(bool marcado);
    void textChanged(const QString& texto);
};

}  // namespace

TEST(guardaImagem, AbortoSilenciosoNaoMostraNadaNemChamaOTratador) {
    DialogosRoteiro dialogos;
    ui::Aplicacao app;
    int chamadas = 0;
    app.defineTratadorExcecoes([&](const std::exception&) { ++chamadas; });
    ui::executaHandler([] { rtl::Abort(); });
    EXPECT_EQ(chamadas, 0);
    EXPECT_THAT(dialogos.mostrados(), IsEmpty());
}

TEST(guardaImagem, ErroVaiAoTratadorInstaladoESemEleParaUmaCaixaDeErro) {
    struct Caso {
        std::function<void()> handler;
        QString texto;
    };
    // One error is the rtl type and the other a plain standard exception, so the guard cannot
    // depend on rtl::Exception alone. Both texts have accents, which must survive the conversion
    // to QString.
    const Caso casos[] = {
        {[] { throw rtl::Exception(QStringLiteral("ORA-00001: restrição exclusiva violada")); },
         QStringLiteral("ORA-00001: restrição exclusiva violada")},
        {[] { throw std::runtime_error("falhou à toa"); }, QStringLiteral("falhou à toa")},
    };
    for (const Caso& caso : casos) {
        {
            // The script is declared before the application object, so it is still in place while
            // that object is being destroyed.
            DialogosRoteiro dialogos;
            ui::Aplicacao app;
            QStringList tratados;
            app.defineTratadorExcecoes([&](const std::exception& e) { tratados << ui::textoDaExcecao(e); });
            ui::executaHandler(caso.handler);
            EXPECT_THAT(tratados, ElementsAre(caso.texto));
            EXPECT_THAT(dialogos.mostrados(), IsEmpty());
        }
        {
            DialogosRoteiro dialogos;
            ui::Aplicacao app;  // attached to nothing yet: no handler
            ui::executaHandler(caso.handler);
            ASSERT_EQ(dialogos.mostrados().size(), 1u);
            EXPECT_EQ(dialogos.mostrados()[0].tipo, apoio::TipoDialogo::Mensagem);
            EXPECT_EQ(dialogos.mostrados()[0].icone, ui::Icone::Erro);
            EXPECT_EQ(dialogos.mostrados()[0].texto, caso.texto);
        }
    }
}

TEST(guardaImagem, TratadorQueFalhaCaiNumaCaixaDeErroSimples) {
    DialogosRoteiro dialogos;
    ui::Aplicacao app;
    app.defineTratadorExcecoes([](const std::exception&) { throw rtl::Exception(QStringLiteral("Conexão perdida")); });
    ui::executaHandler([] { throw rtl::Exception(QStringLiteral("original")); });
    // Only the second error is shown, the one thrown by the failing handler. The text "original"
    // does not appear, and the handler is not called again for its own failure.
    EXPECT_THAT(dialogos.textos(), ElementsAre(QStringLiteral("Conexão perdida")));
}

TEST(guardaImagem, NenhumErroDeHandlerConectadoAtravessaOLacoDeEventos) {
    DialogosRoteiro dialogos;
    ui::Aplicacao app;
    QStringList tratados;
    app.defineTratadorExcecoes([&](const std::exception& e) { tratados << ui::textoDaExcecao(e); });

    Emissor emissor;
    Receptor receptor;
    // Handlers that take fewer arguments than the signal, or the leading one.
    ui::conecta(&emissor, &Emissor::clicked, &receptor, &Receptor::B_GerarClick);
    // Two slots hang on the same signal. The first throws and this one aborts, yet the click adds
    // a single entry to tratados, since an abort is not reported.
    ui::conecta(&emissor, &Emissor::clicked, &receptor, &Receptor::B_CancelaClick);
    ui::conecta(&emissor, &Emissor::textChanged, &receptor, &Receptor::Word_SearchChange);
    int lambdas = 0;
    // The lambda throws after the slot above has received the same text, and its error carries the
    // signal's argument, which proves that the argument arrived.
    ui::conecta(&emissor, &Emissor::textChanged, &receptor, [&](const QString& t) {
        ++lambdas;
        throw rtl::Exception(QStringLiteral("lambda: ") + t);
    });

    // The signals fire from inside a running event loop, as a click would.
    QEventLoop laco;
    QTimer::singleShot(0, &emissor, [&] { Q_EMIT emissor.clicked(true); });
    QTimer::singleShot(0, &emissor, [&] { Q_EMIT emissor.textChanged(QStringLiteral("abc")); });
    // The quit is queued last, so both signals have been emitted by the time it ends exec(). An
    // exception escaping from either of them would pass through this loop and never reach the
    // checks below.
    QTimer::singleShot(0, &laco, &QEventLoop::quit);
    laco.exec();

    EXPECT_THAT(tratados, ElementsAre(QStringLiteral("Falha ao gerar"), QStringLiteral("lambda: abc")));
    EXPECT_THAT(receptor.recebidos, ElementsAre(QStringLiteral("abc")));
    EXPECT_EQ(lambdas, 1);
    EXPECT_THAT(dialogos.mostrados(), IsEmpty());
}

#include "teste_Guarda.moc"
