// The routers' answers read without a database or a window, against the
// golden case folders tests/dados/resposta_<format>/<case>/: the answer file
// as the router writes it, and esperado.txt, what the reader makes of it,
// one line per record read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/ImportadorRoadnet.h"
#include "roteirizacao/RespostaPathFind.h"

namespace {

using namespace roteirizacao;

QString numero(double n) { return QString::number(n, 'g', 15); }

// A reader's reading of an answer; a record that does not read ends it with
// the error's text, as it ends an import.
using Leitor = std::function<void(const QByteArray& resposta, QStringList& lido)>;

void lePathFind(const QByteArray& resposta, QStringList& lido, bool monitorada) {
    const QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(resposta));
    if (const auto recusa = recusaRespostaPathFind(linhas)) {
        lido << QStringLiteral("RECUSA ") + QString(*recusa).replace(u'\n', QStringLiteral("\\n"));
        return;
    }
    for (const QString& linha : linhas) {
        if (ehCabecalhoPathFind(linha)) {
            const CabecalhoPathFind c = leCabecalhoPathFind(linha);
            lido << QStringLiteral("ROTA placa=%1 entregas=%2 distancia=%3 pedagio=%4")
                        .arg(c.placa, numero(c.entregas), numero(c.distancia), numero(c.pedagio));
        }
        if (ehPolylinePathFind(linha)) {
            lido << QStringLiteral("POLYLINE ") + polylinePathFind(linha);
        } else if (!ehCabecalhoPathFind(linha)) {
            const PedidoPathFind p = lePedidoPathFind(linha, monitorada);
            QString texto = QStringLiteral("PEDIDO pedido=%1 cliente=%2 ordem=%3 placa=%4 latitude=%5 longitude=%6")
                                .arg(numero(p.pedido), numero(p.cliente), p.ordem.toString(), p.placa.toString(),
                                     p.latitude.toString(), p.longitude.toString());
            if (monitorada) texto += QStringLiteral(" rota=%1|%2|%3").arg(p.codigoRota, p.idRota, p.poiRota);
            lido << texto;
        }
    }
}

void leRoadnet(const QByteArray& resposta, QStringList& lido) {
    const QStringList linhas = linhasRespostaRoadnet(resposta);
    if (linhas.isEmpty()) lido << QStringLiteral("VAZIO");
    for (const QString& linha : linhas) {
        const LinhaRoadnet l = leLinhaRoadnet(linha);
        lido << QStringLiteral("PEDIDO placa=%1 distancia=%2 ordem=%3 pedido=%4 rota=%5")
                    .arg(l.placa, numero(l.distancia), QString::number(l.ordem), numero(l.pedido), numero(l.rota));
    }
}

QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RespostasDosRoteirizadores, ComoOsCasosDourados) {
    struct Formato {
        const char* pasta;
        Leitor leitor;
    };
    const Formato formatos[] = {
        {"resposta_pathfind_classico", [](const QByteArray& r, QStringList& l) { lePathFind(r, l, false); }},
        {"resposta_pathfind_14_6", [](const QByteArray& r, QStringList& l) { lePathFind(r, l, true); }},
        {"resposta_roadnet", leRoadnet},
    };
    // Numbers of the answers are read with a point, as the imports read them.
    const rtl::SeparadorDecimalTemporario separador(u'.');
    for (const Formato& formato : formatos) {
        const QDir pasta(QStringLiteral(KAVRO_DADOS_TESTE "/") + QString::fromLatin1(formato.pasta));
        const QStringList casos = pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_GE(casos.size(), 3) << formato.pasta;
        for (const QString& caso : casos) {
            SCOPED_TRACE((QString::fromLatin1(formato.pasta) + u'/' + caso).toStdString());
            const QDir dir(pasta.filePath(caso));
            QStringList entradas = dir.entryList(QDir::Files, QDir::Name);
            entradas.removeAll(QStringLiteral("esperado.txt"));
            ASSERT_EQ(entradas.size(), 1) << "uma resposta por caso";
            QStringList lido;
            try {
                formato.leitor(conteudo(dir.filePath(entradas.first())), lido);
            } catch (const rtl::Exception& e) {
                lido << QStringLiteral("ERRO ") + e.Message();
            }
            const QString obtido = lido.join(u'\n') + u'\n';
            const QString esperado = QString::fromUtf8(conteudo(dir.filePath(QStringLiteral("esperado.txt"))));
            EXPECT_EQ(obtido.toStdString(), esperado.toStdString());
        }
    }
}

}  // namespace
