#include "host/dados/Demonstracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TextosSistema.h"

namespace host {

namespace {

struct Pedido {
    qint64 numero = 0;
    qint64 cliente = 0;
    QString latitude, longitude;
};

// The orders an answer may route: closed, neither cancelled nor refused, in
// no load record, by number. The coordinates are the delivery place's.
QList<Pedido> pedidosRoteaveis(bd::Conexao& c, int empresa) {
    auto cmd = c.abreCursor(QStringLiteral(
        "SELECT P.SEQUENCIAL_PEDIDO, COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE), "
        "COALESCE(L.LATITUDE, C.LATITUDE), COALESCE(L.LONGITUDE, C.LONGITUDE) FROM KAVRO_VEN.PEDIDO P "
        "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA "
        "LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE) "
        "WHERE P.CODIGO_EMPRESA = ?1 AND P.FECHADO = 1 AND P.SITUACAO NOT IN ('C', 'R') "
        "AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO) "
        "ORDER BY P.SEQUENCIAL_PEDIDO"));
    cmd->ligaInteiro(1, empresa);
    QList<Pedido> r;
    while (cmd->proxima()) r.append({cmd->inteiro(0), cmd->inteiro(1), cmd->texto(2), cmd->texto(3)});
    return r;
}

// A route of an answer: its vehicle, its orders in delivery order, its
// distance and toll as PathFind writes them.
struct Rota {
    QString placa, nome, distancia, pedagio;
    int quantos = 0;  // orders it takes
    QList<Pedido> pedidos;
};

// PathFind's route header, 90 positions: plate at 8, deliveries at 25,
// the route's name, distance at 76 and toll at 84.
QString cabecalhoPathFind(const Rota& r) {
    return QStringLiteral("HEADER ") + r.placa.leftJustified(8, u' ', true) + QString(9, u' ') +
           QString::number(r.pedidos.size()).rightJustified(2, u' ', true) +
           (QStringLiteral("ROTA ") + r.nome).leftJustified(49, u' ', true) +
           r.distancia.rightJustified(8, u' ', true) + r.pedagio.rightJustified(7, u' ', true);
}

QString numero(qint64 n, int largura) { return QString::number(n).rightJustified(largura, u' ', true); }

QString pedidoClassico(const Rota& r, int ordem, const Pedido& p) {
    return QString(7, u' ') + r.placa.leftJustified(8, u' ', true) + u' ' + numero(ordem, 3) + numero(p.cliente, 15) +
           QString(9, u' ') + numero(p.numero, 15) + QString(3, u' ') + p.latitude.leftJustified(10, u' ', true) +
           u' ' + p.longitude.leftJustified(10, u' ', true);
}

// The monitored layout adds the route's code and id before the plate and the
// delivery point after the order.
QString pedidoMonitorado(const Rota& r, int indiceRota, int ordem, const Pedido& p) {
    return QStringLiteral("R%1").arg(indiceRota, 2, 10, QLatin1Char('0')).leftJustified(9, u' ') +
           QStringLiteral("demo-rota-%1").arg(indiceRota, 4, 10, QLatin1Char('0')).leftJustified(25, u' ', true) +
           r.placa.leftJustified(8, u' ', true) + u' ' + numero(ordem, 3) + numero(p.cliente, 15) + QString(9, u' ') +
           numero(p.numero, 15) + u' ' + QStringLiteral("POI-%1").arg(p.cliente).leftJustified(15, u' ', true) +
           QString(3, u' ') + p.latitude.leftJustified(10, u' ', true) + u' ' +
           p.longitude.leftJustified(10, u' ', true);
}

QStringList respostaPathFind(const QList<Rota>& rotas, bool monitorada) {
    QStringList linhas;
    for (int i = 0; i < rotas.size(); ++i) {
        const Rota& r = rotas[i];
        linhas << cabecalhoPathFind(r);
        int ordem = 0;
        for (const Pedido& p : r.pedidos)
            linhas << (monitorada ? pedidoMonitorado(r, i + 1, ++ordem, p) : pedidoClassico(r, ++ordem, p));
    }
    return linhas;
}

// Roadnet: "plate;distance;order;yyyy-mm-dd;order number;route" a line.
QStringList respostaRoadnet(const QList<Rota>& rotas, const QString& dia) {
    QStringList linhas;
    for (int i = 0; i < rotas.size(); ++i) {
        int ordem = 0;
        for (const Pedido& p : rotas[i].pedidos)
            linhas << QStringLiteral("%1;%2;%3;%4;%5;%6")
                          .arg(rotas[i].placa, rotas[i].distancia)
                          .arg(++ordem)
                          .arg(dia)
                          .arg(p.numero)
                          .arg(i + 1);
    }
    return linhas;
}

void grava(const QString& caminho, const QStringList& linhas) {
    QByteArray bytes;
    for (const QString& l : linhas) bytes += rtl::paraWindows1252(l) + "\r\n";
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(caminho), rtl::motivoDoArquivo(f)));
}

void criaPasta(const QString& pasta) {
    if (!QDir().mkpath(pasta))
        throw rtl::Exception(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(pasta)));
}

// The orders still free, taken in turn by the routes.
QList<Rota> distribui(QList<Pedido>& livres, QList<Rota> rotas) {
    for (Rota& r : rotas)
        for (int i = 0; i < r.quantos && !livres.isEmpty(); ++i) r.pedidos << livres.takeFirst();
    rotas.removeIf([](const Rota& r) { return r.pedidos.isEmpty(); });
    return rotas;
}

// Plates as the fleet records them: the import compares them so.
Rota rota(const QString& placa, const QString& nome, const QString& distancia, const QString& pedagio, int quantos) {
    return {placa, nome, distancia, pedagio, quantos, {}};
}

}  // namespace

ArquivosDemonstracao preparaDemonstracao(const QString& enderecoBanco, const QString& raiz) {
    ArquivosDemonstracao a;
    a.pastaExportacao = QDir(raiz).filePath(QStringLiteral("exportacao"));
    a.pastaRetornos = QDir(raiz).filePath(QStringLiteral("retornos"));
    criaPasta(a.pastaExportacao);
    criaPasta(a.pastaRetornos);

    const auto conexao = bd::Conexao::abre(enderecoBanco);
    bd::Conexao& c = *conexao;
    // Every export folder the settings name moves below the demonstration's
    // folder, keeping its own name ("serra-azul").
    {
        auto cmd =
            c.abreCursor(QStringLiteral("SELECT CODIGO_EMPRESA, CAMINHO_GRAVACAO_ARQUIVO_EXP FROM KAVRO_VEN.PARAMETROS "
                                        "WHERE CAMINHO_GRAVACAO_ARQUIVO_EXP IS NOT NULL ORDER BY CODIGO_EMPRESA"));
        QList<std::pair<int, QString>> pastas;
        while (cmd->proxima())
            pastas.append({static_cast<int>(cmd->inteiro(0)),
                           QDir(a.pastaExportacao).filePath(QFileInfo(cmd->texto(1)).fileName())});
        cmd.reset();
        for (const auto& [empresa, pasta] : pastas) {
            criaPasta(pasta);
            bd::executa(c,
                        QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET CAMINHO_GRAVACAO_ARQUIVO_EXP = ?1 "
                                       "WHERE CODIGO_EMPRESA = ?2"),
                        {rtl::Variant(pasta), rtl::Variant(empresa)});
        }
    }

    // The answers, one per built planner layout, of orders no load record
    // holds yet: a new run after an import (or its undoing) routes the
    // orders then free.
    QList<Pedido> serraAzul = pedidosRoteaveis(c, 1);
    QList<Pedido> rotaCerta = pedidosRoteaveis(c, 8);
    QList<Pedido> litoral = pedidosRoteaveis(c, 5);
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);

    const struct {
        QString nome;
        QStringList linhas;
    } respostas[] = {
        {QStringLiteral("pathfind_serra_azul.txt"),
         respostaPathFind(distribui(serraAzul, {rota(QStringLiteral("FKR4E21"), QStringLiteral("Campinas Centro"),
                                                     QStringLiteral("38.6"), QStringLiteral("12.50"), 3),
                                                rota(QStringLiteral("GBT7H90"), QStringLiteral("Campinas Norte"),
                                                     QStringLiteral("21.4"), QStringLiteral("0"), 2)}),
                          false)},
        {QStringLiteral("pathfind_14_6_rota_certa.txt"),
         respostaPathFind(distribui(rotaCerta, {rota(QStringLiteral("RCT3A77"), QStringLiteral("Jundiai Sul"),
                                                     QStringLiteral("64.0"), QStringLiteral("8.90"), 3)}),
                          true)},
        {QStringLiteral("roadnet_litoral_norte.txt"),
         respostaRoadnet(
             distribui(litoral, {rota(QStringLiteral("OVA8D17"), QString(), QStringLiteral("42.5"), QString(), 3)}),
             hoje)},
    };
    for (const auto& r : respostas) {
        const QString caminho = QDir(a.pastaRetornos).filePath(r.nome);
        if (r.linhas.isEmpty()) {  // the company has no free order left: no stale answer either
            QFile::remove(caminho);
            continue;
        }
        grava(caminho, r.linhas);
        a.retornos << caminho;
    }
    return a;
}

}  // namespace host
