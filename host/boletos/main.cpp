// kavro-boletos: the ERP's slips in the demonstration, beside kavro-host,
// which starts it and the PSP stand-in its PIX charges go to.
#include <QApplication>
#include <QCommandLineParser>

#include "host/PosicaoJanela.h"
#include "host/boletos/JanelaBoletos.h"
#include "plataforma/rtl/TextosSistema.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavro-boletos"));
    rtl::carregaTraducoesQt();
    QCommandLineParser opcoes;
    opcoes.addHelpOption();
    opcoes.addOption({QStringLiteral("pasta"), QStringLiteral("Pasta da demonstração."), QStringLiteral("pasta")});
    opcoes.addOption({QStringLiteral("ao-lado-de"),
                      QStringLiteral("Lugar da janela do host (x,y,largura,altura e as margens da moldura)."),
                      QStringLiteral("lugar")});
    opcoes.process(app);
    host::JanelaBoletos janela(opcoes.value(QStringLiteral("pasta")));
    host::posicionaAoLado(janela, host::lugarDoTexto(opcoes.value(QStringLiteral("ao-lado-de"))));
    janela.show();
    return app.exec();
}
