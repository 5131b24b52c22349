/*
 * Imports a semicolon-separated route answer into load records, all or nothing. Every line is
 * parsed and range-checked before the first route is opened; then the orders are loaded together
 * and a second pass opens a load record at each change of route number and assigns the orders to
 * it. Estado carries the current load record and vehicle from abreRota to lePedido, so a route is
 * opened before its orders are read. One refused order or stored inconsistency rolls the whole
 * import back.
 */
#include "roteirizacao/ImportadorRoadnet.h"

#include <algorithm>
#include <vector>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "roteirizacao/CamposResposta.h"

namespace roteirizacao {

// Dropping the blank lines shifts the positions, so an index here is not a line number of the
// file; importa splits the text itself to keep those numbers.
QStringList linhasRespostaRoadnet(const QByteArray& conteudo) {
    QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(conteudo));
    // Blank lines (a last line break, say) carry no order.
    linhas.removeIf([](const QString& l) { return linhaEmBranco(l); });
    return linhas;
}

// The fields are plate, distance, sequence, date, order and route: "ABC1D23;
// 12,5;3;2024-05-10;987;41" gives distance 12.5, sequence 3, order 987 and route 41. Missing
// fields are read as empty and extra ones ignored.
LinhaRoadnet leLinhaRoadnet(const QString& texto) {
    QStringList campos = texto.split(u';');
    for (QString& c : campos) c = c.trimmed();
    while (campos.size() < 6) campos << QString();
    LinhaRoadnet l;
    l.placa = campos[0];
    l.distancia = realDaResposta(QString(campos[1]).replace(u',', u'.'), QStringLiteral("distância"));
    // ORDEM_CARREGAMENTO and ORDEM_ENTREGA are NUMBER(6).
    l.ordem = static_cast<int>(
        inteiroDaResposta(campos[2], QStringLiteral("sequência"), maximoDigitos(6), NaoNumero::Inteiro));
    // An empty field splits into one part, not three, so a line without a date is refused here.
    const QStringList data = campos[3].split(u'-');
    if (data.size() != 3)
        throw rtl::EConvertError(QStringLiteral("'%1' não é uma data válida").arg(valorCitado(campos[3])));
    // Called only for its check of year, month and day; the date itself is not kept.
    rtl::TDateTime::EncodeDate(rtl::StrToInt(data[0]), rtl::StrToInt(data[1]), rtl::StrToInt(data[2]));
    l.pedido = inteiroDaResposta(campos[4], QStringLiteral("pedido"), maximoDigitos(15));
    l.rota = inteiroDaResposta(campos[5], QStringLiteral("rota"), maximoDigitos(15));
    return l;
}

}  // namespace roteirizacao

using namespace roteirizacao;

// The keys are whole numbers; see ImportadorPathFind's.
struct ImportadorRoadnet::Estado {
    qint64 empresa = 0;
    qint64 idRetorno = 0;
    qint64 romaneio = 0;
    int veiculo = 0;
    int recusados = 0;
    bool primeira = true;
    // Route numbers are limited to 15 digits, which a double holds exactly, so the comparison with
    // the next line's number is exact.
    double rotaAnterior = 0;
    bd::Instrucao* ordem = nullptr;  // the loading and delivery order of an accepted order
};

QString ImportadorRoadnet::normalizaPlaca(const QString& placa) const {
    return ImportacaoRotasBase::normalizaPlaca(placa.trimmed());
}

ResultadoImportacao ImportadorRoadnet::importa(const QString& caminho, qint64 codigoEmpresa) {
    const int empresa = static_cast<int>(codigoEmpresa);
    // Numbers of the answer are read with a point; however the import ends,
    // the module is left with a decimal comma, whatever it had before.
    const rtl::SeparadorDecimalTemporario separador(u'.', u',');
    ProgressoRotas andamento(progresso);
    try {
        iniciaImportacao();

        const QByteArray conteudo = leArquivoResposta(caminho);
        // Blank lines (a last line break, say) carry no order; the others keep
        // their numbers for the messages.
        const QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(conteudo));
        // all_of is true for an empty list too, so a file with no lines is refused like one of
        // blanks, before the transaction opens.
        if (std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return linhaEmBranco(l); }))
            throw rtl::Exception(QStringLiteral("O arquivo selecionado está vazio."));

        bd::TransacaoGuard transacao(bd::bancoDoModulo());
        Estado e;
        e.empresa = empresa;
        // Written first because each accepted order's return row needs this key.
        e.idRetorno = insereRetorno(empresa, nomeArquivoSemPasta(caminho));
        std::vector<LinhaRoadnet> lidas;
        lidas.reserve(linhas.size());
        QList<qint64> pedidos;
        qsizetype rotas = 0;  // as the lines below open them
        for (qsizetype n = 0; n < linhas.size(); ++n) {
            if (linhaEmBranco(linhas[n])) continue;
            const int numero = static_cast<int>(n + 1);
            try {
                lidas.push_back(leLinhaRoadnet(linhas[n]));
            } catch (const ECampoResposta& erro) {
                throw rtl::Exception(erroNaLinha(numero, erro));
            }
            const LinhaRoadnet& l = lidas.back();
            exigeNaoNegativo(numero, QStringLiteral("rota %1 (placa \"%2\")").arg(l.rota).arg(valorCitado(l.placa)),
                             QStringLiteral("distância"), l.distancia);
            exigeNaoNegativo(numero, pedidoCitado(l.pedido), QStringLiteral("sequência"), l.ordem);
            pedidos.append(lidas.back().pedido);
            // Must follow the same rule as the loop that opens the routes, or the progress total
            // would be wrong. Routes 7, 7, 9, 7 count as three, since a number that comes back
            // later opens another load record.
            if (lidas.size() == 1 || l.rota != lidas[lidas.size() - 2].rota) ++rotas;
        }
        andamento.inicia(rotas);
        carregaPedidos(pedidos);
        bd::Instrucao ordem(bd::bancoDoModulo().conexaoAtual(),
                            QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = ?1, ORDEM_ENTREGA = ?1 "
                                           "WHERE SEQUENCIAL_PEDIDO = ?2"));
        e.ordem = &ordem;
        for (const LinhaRoadnet& l : lidas) {
            // The first line always opens a route, whatever its number.
            if (e.primeira || l.rota != e.rotaAnterior) {
                andamento.proximaRota();
                abreRota(e, l);
            }
            e.primeira = false;
            e.rotaAnterior = l.rota;
            lePedido(e, l);
        }
        andamento.conclui();

        // Both are tested because an inconsistency can belong to the route, such as its plate,
        // with no order refused.
        if (e.recusados > 0 || !inconsistencias().empty()) {
            transacao.Rollback();
            mostraInconsistencias();
            return pedidosRecusados();
        }
        return concluiImportacao(transacao, e.idRetorno, conteudo);
    } catch (const rtl::EAbort&) {
        // Placed ahead of the general handler so that an abort reaches the caller instead of
        // becoming a failure result.
        throw;
    } catch (const std::exception& erro) {
        return falhaNaImportacao(erro);
    }
}

// The load-record number is drawn first because the vehicle lookup takes it. Only the line that
// opens the route supplies the distance written; those of its later lines are checked but not
// stored.
void ImportadorRoadnet::abreRota(Estado& e, const LinhaRoadnet& l) {
    iniciaRota();
    e.romaneio = proximaChave(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
    e.veiculo = codigoVeiculo(e.romaneio, e.empresa, l.placa);

    insereRomaneioDoArquivo(e.romaneio, e.empresa, e.veiculo, l.distancia, 0);
}

void ImportadorRoadnet::lePedido(Estado& e, const LinhaRoadnet& l) {
    const double pedido = static_cast<double>(l.pedido);
    if (pedidoRecusado(e.romaneio, pedido, e.empresa, l.placa, e.veiculo)) {
        // Counted without stopping, so the remaining orders are still checked and one run can
        // report several refusals.
        ++e.recusados;
        return;
    }
    inserePedidoRetorno(e.idRetorno, e.empresa, l.placa, rtl::Variant(l.ordem), pedido);
    atribuiPedido(pedido, e.romaneio, RotaMonitoramento{});
    e.ordem->ligaInteiro(1, l.ordem).ligaInteiro(2, l.pedido).executa();
}
