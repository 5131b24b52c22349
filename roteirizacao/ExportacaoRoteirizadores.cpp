/*
 * Runs the export of each router from the ticked rows of a list. The generic and Visilog runs
 * write their files straight from collected records, while PathFind and Roadnet first store the
 * ticked order keys that their writers' queries read. In each run the orders are recorded under
 * the name of the orders' file once it is written, then the lists are refreshed. Files are
 * registered as they are written and kept only after the recording succeeds.
 */
#include "roteirizacao/ExportacaoRoteirizadores.h"

#include <QDir>
#include <QList>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/ProgressoExportacao.h"
#include "roteirizacao/U_ArquivoRemessa.h"
#include "roteirizacao/U_ExportacaoGenerica.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_ExportacaoRoadnetClientes.h"
#include "roteirizacao/U_ExportacaoRoadnetPedidos.h"
#include "roteirizacao/U_ExportacaoVisilog.h"
#include "roteirizacao/U_RegistrosIntegracao.h"

namespace roteirizacao {

namespace {

const QString SELECIONADO = QStringLiteral("SELECIONADO");
const QString SEM_PEDIDO =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É necessário selecionar ao menos um pedido. Por favor verifique.");

// Each ticked row of the list, in its order.
template <class Linha>
void percorreMarcadas(bd::TQuery& lista, Linha linha) {
    // A closed list counts as one with nothing ticked.
    if (!lista.Active()) return;
    const bd::TField& marca = lista.FieldByName(SELECIONADO);
    for (lista.First(); !lista.Eof(); lista.Next())
        if (marca.AsInteger() == 1) linha();
}

// The recording, then the lists' refresh, also when the recording failed.
template <class Registro>
void gravaEAtualiza(const FonteExportacao& fonte, const std::vector<Registro>& pedidos, const QString& nome) {
    try {
        GravaPedidoIntegracao(pedidos, nome);
    } catch (...) {
        fonte.atualizaListas();
        throw;
    }
    fonte.atualizaListas();
}

// The PathFind-style start: the folder, the records of the ticked rows, the
// ticks under key 1 for the writers' queries; none ticked is refused.
template <class Registro, class DaLinha>
std::vector<Registro> registrosComChaves(const FonteExportacao& fonte, DaLinha daLinha) {
    // The folder is checked before the stored keys are touched, so a missing folder stops the run
    // early.
    exigeCaminhoExportacao(fonte.caminho, fonte.progresso);
    std::vector<Registro> registros;
    percorreMarcadas(fonte.lista, [&] { registros.push_back(daLinha(fonte.lista)); });
    // This walks the list a second time and replaces the keys of key 1 even when nothing is
    // ticked, so a refused run leaves no earlier selection there.
    if (gravaPedidosMarcados(fonte.lista) == 0) {
        fonte.progresso.mensagem(TipoMensagem::Erro, SEM_PEDIDO);
        fonte.progresso.esconde();
        rtl::Abort();
    }
    return registros;
}

// The generic and Visilog writers hand back the bare name.
QString naPasta(const FonteExportacao& fonte, const QString& nome) { return QDir(fonte.caminho).filePath(nome); }

void exportaVisilog(const FonteExportacao& fonte, bool reenvio) {
    RegistrosRastreador rastreador(reenvio);
    percorreMarcadas(fonte.lista, [&] { rastreador.adicionaLinha(fonte.lista); });
    // Nothing ticked ends the run silently, unlike the PathFind-style runs, which show an error.
    if (rastreador.pedidos.empty()) return;
    // The clients recorded stay with their workbook, whatever becomes of the
    // orders' one.
    if (!rastreador.clientes.empty()) {
        // The clients get a file set of their own, kept as soon as they are recorded. If the
        // orders' workbook then fails, the clients already recorded still have their file.
        ArquivosDaExecucao doCliente;
        const QString nome = GravaArquivoRemessa(rastreador.clientes, fonte.caminho, fonte.progresso);
        doCliente.adiciona(naPasta(fonte, nome));
        GravaClienteIntegracao(rastreador.clientes, nome);
        doCliente.mantem();
    }
    ArquivosDaExecucao arquivos;
    const QString nome = GravaArquivoRemessa(rastreador.pedidos, fonte.caminho, fonte.progresso);
    arquivos.adiciona(naPasta(fonte, nome));
    // If the recording throws, mantem below is not reached and the orders' file is not kept.
    gravaEAtualiza(fonte, rastreador.pedidos, nome);
    arquivos.mantem();
    fonte.progresso.mensagem(TipoMensagem::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
}

}  // namespace

int gravaPedidosMarcados(bd::TQuery& lista) {
    // All in one statement and one commit: an insert of its own per ticked
    // order would be a commit, with its disk syncs, each.
    QList<qint64> pedidos;
    percorreMarcadas(lista, [&] { pedidos << lista.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt(); });
    // Also called with an empty list, which still replaces what key 1 held.
    substituiClausulaInNumeros(1, pedidos);
    return static_cast<int>(pedidos.size());
}

void exportaGenerica(const FonteExportacao& fonte) {
    RegistrosRoteirizador registros;
    percorreMarcadas(fonte.lista, [&] { registros.adicionaLinha(fonte.lista); });
    if (registros.pedidos.empty()) return;
    ArquivosDaExecucao arquivos;
    // The clients' file is optional here, and its name is not recorded; the orders are recorded
    // under their own file's name.
    if (!registros.clientes.empty())
        arquivos.adiciona(naPasta(fonte, GravaArquivoRemessa(registros.clientes, fonte.caminho, fonte.progresso)));
    const QString nome = GravaArquivoRemessa(registros.pedidos, fonte.caminho, fonte.progresso);
    arquivos.adiciona(naPasta(fonte, nome));
    gravaEAtualiza(fonte, registros.pedidos, nome);
    arquivos.mantem();
    fonte.progresso.mensagem(TipoMensagem::Informacao, QStringLiteral("Arquivo gerado com sucesso!"));
}

void exportaPathFind(const FonteExportacao& fonte) {
    // Must come before the writers below, whose queries read the order keys it stores.
    const auto pedidos = registrosComChaves<TPedidoRoteirizador>(fonte, pedidoRoteirizadorDaLinha);
    const ConsultasRemessa& q = fonte.consultas;
    ArquivosDaExecucao arquivos;
    arquivos.adiciona(ExportaClientesPathFind(fonte.caminho, fonte.codigoEmpresa, q.cliente, fonte.progresso));
    arquivos.adiciona(ExportaProdutosPathFind(fonte.caminho, fonte.codigoEmpresa, false, q.produto, fonte.progresso));
    // The orders' file is an argument, so it is written before gravaEAtualiza starts. If writing
    // it fails, nothing is recorded and the lists are not refreshed; if the recording fails, they
    // are.
    gravaEAtualiza(fonte, pedidos,
                   arquivos.adiciona(ExportaPedidosPathFind(fonte.caminho, fonte.codigoEmpresa, q.pedido, q.itensPedido,
                                                            fonte.progresso)));
    arquivos.mantem();
}

void exportaRoadnet(const FonteExportacao& fonte) {
    const auto pedidos = registrosComChaves<TPedidoRoadnet>(fonte, pedidoRoadnetDaLinha);
    const ConsultasRemessa& q = fonte.consultas;
    ArquivosDaExecucao arquivos;
    // No product file.
    arquivos.adiciona(ExportaClientesRoadnet(fonte.caminho, fonte.codigoEmpresa, q.cliente, fonte.progresso));
    // As in the PathFind run, the orders' file is written while the arguments are evaluated,
    // before any order is recorded.
    gravaEAtualiza(fonte, pedidos,
                   arquivos.adiciona(ExportaPedidosRoadnet(fonte.caminho, fonte.codigoEmpresa, q.pedido, q.itensPedido,
                                                           fonte.progresso)));
    arquivos.mantem();
}

// The flag decides which clients go along: false takes those not yet sent or marked "P", true
// takes every client of the ticked orders.
void exportaVisilog(const FonteExportacao& fonte) { exportaVisilog(fonte, false); }
void reenviaVisilog(const FonteExportacao& fonte) { exportaVisilog(fonte, true); }

}  // namespace roteirizacao
