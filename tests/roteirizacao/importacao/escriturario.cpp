// A second clerk: a process of its own with its own session on the server,
// as a kavro-host of another workstation, running one of the module's
// routines on the database the test prepared. The configuration comes from
// KAVRO_CONFIG, as the test wrote it.
//
//   escriturario importa  ENDERECO ARQUIVO       PathFind answer for company 1
//   escriturario exporta  ENDERECO PEDIDO...     PathFind export run into $PASTA_EXPORTACAO
//   escriturario sequencia ENDERECO NOME N       N values of a sequence, one a line
//   escriturario clausula ENDERECO VALOR...      IN-list rows of key 1; waits for a line
//
// Each prints what it did; "pronto" when the session is open.
#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#include "base/U_RotinasBD.h"
#include "host/BancoHost.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "roteirizacao/ImportadorPathFind.h"
#include "roteirizacao/U_ExportacaoGenerica.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_RegistrosIntegracao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/ProgressoTeste.h"

namespace {

void diz(const QString& texto) {
    std::printf("%s\n", texto.toUtf8().constData());
    std::fflush(stdout);
}

int importa(const QString& arquivo) {
    ImportadorPathFind importador;
    importador.idTipoDespesaPedagio = rtl::Variant(30);
    importador.fretePadrao = QStringLiteral("2");
    const ResultadoImportacao r = importador.importa(arquivo, 1, false);
    static const char* desfechos[] = {"importada", "recusados", "recusada", "falhou"};
    diz(QStringLiteral("desfecho=%1 retorno=%2")
            .arg(QLatin1String(desfechos[static_cast<int>(r.desfecho)]))
            .arg(r.idRetorno));
    for (const InconsistenciaRota& i : r.recusados)
        diz(QStringLiteral("recusado=%1 %2").arg(i.pedido).arg(i.descricao));
    if (!r.mensagem.texto.isEmpty()) diz(QStringLiteral("mensagem=") + r.mensagem.texto);
    return 0;
}

void consulta(bd::TQuery& q, const QString& sql) {
    q.SetDatabaseName(bd::nomeBancoModulo());
    q.SQL().SetText(sql);
}

int exporta(const QStringList& pedidos) {
    QList<qint64> numeros;
    std::vector<TPedidoRoteirizador> registros;
    for (const QString& p : pedidos) {
        numeros << p.toLongLong();
        TPedidoRoteirizador r;
        r.numeroPedido = PreencheEsquerda(p, QStringLiteral(" "), 15);
        r.situacaoPedido = QStringLiteral("L");
        r.situacaoIntegracao = QStringLiteral("E");
        registros.push_back(r);
    }
    substituiClausulaInNumeros(1, numeros);
    apoio::ProgressoGravado progresso;
    const QString pasta = qEnvironmentVariable("PASTA_EXPORTACAO");
    bd::TQuery clientes, produtos, lista, itens;
    consulta(clientes, roteirizacao::sqlRemessaCliente());
    consulta(produtos, roteirizacao::sqlRemessaProduto());
    consulta(lista, roteirizacao::sqlRemessaPedido());
    consulta(itens, roteirizacao::sqlRemessaItensPedido());
    ExportaClientesPathFind(pasta, 1, clientes, progresso);
    ExportaProdutosPathFind(pasta, 1, false, produtos, progresso);
    const QString nome = ExportaPedidosPathFind(pasta, 1, lista, itens, progresso);
    GravaPedidoIntegracao(registros, nome);
    diz(QStringLiteral("exportado=") + QDir(nome).dirName());
    return 0;
}

int sequencia(const QString& nome, int n) {
    for (int i = 0; i < n; ++i) diz(QString::number(static_cast<qint64>(ProximoSequencial(nome))));
    return 0;
}

int clausula(const QStringList& valores) {
    LimpaClausulaIn(1);
    QList<qint64> numeros;
    for (const QString& v : valores) numeros << v.toLongLong();
    insereClausulaInNumeros(1, numeros);
    const auto vistos = [] {
        bd::TQuery q;
        consulta(q, QStringLiteral("SELECT NUMERO FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"));
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next()) r << q.Fields(0).AsString();
        return r.join(u',');
    };
    diz(QStringLiteral("vistos=") + vistos());
    std::string linha;
    std::getline(std::cin, linha);  // the other clerk has written its rows meanwhile
    diz(QStringLiteral("vistos=") + vistos());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "uso: escriturario importa|exporta|sequencia|clausula ENDERECO ...\n");
        return 2;
    }
    try {
        apoio::DialogosRoteiro dialogos;
        const QString endereco = args[2];
        const int handle = host::abreSessaoHost(endereco, 1, apoio::HostTeste::SENHA_PAPEL).handle;
        bd::TDatabase db;
        db.SetDatabaseName(bd::nomeBancoModulo());
        db.adotaHandle(handle);
        diz(QStringLiteral("pronto"));
        const QString comando = args[1];
        int r = 2;
        if (comando == QLatin1String("importa") && args.size() == 4)
            r = importa(args[3]);
        else if (comando == QLatin1String("exporta"))
            r = exporta(args.mid(3));
        else if (comando == QLatin1String("sequencia") && args.size() == 5)
            r = sequencia(args[3], args[4].toInt());
        else if (comando == QLatin1String("clausula"))
            r = clausula(args.mid(3));
        db.liberaHandle();
        bd::Sessao::Default().fechaConexao(handle);
        return r;
    } catch (const std::exception& e) {
        diz(QStringLiteral("erro=") + QString::fromUtf8(e.what()));
        return 1;
    }
}
