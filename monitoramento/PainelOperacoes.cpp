#include "monitoramento/PainelOperacoes.h"

#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/TField.h"

namespace monitoramento {

PainelOperacoes::PainelOperacoes(IntegracaoMonitoramentoViagens& form)
    : trafegus(form.trafegus()),
      pathfind(form.pathfind()),
      ravex(form.viagemFaturada()),
      apisul(form.apisul()),
      console_(form.console()) {}

void PainelOperacoes::executaBotao(BotaoPainel botao) {
    using Tratador = ConsoleIntegracao::Tratador;
    static const char* const acoes[] = {"Envia", "Resolve", "Cancela"};
    // "Envia" shows its failure in red, by the status of the last answer,
    // under the failing resource; the others in black under the row read last.
    const bool envia = botao == BotaoPainel::Envia;
    const Tratador t{.acao = QString::fromLatin1(acoes[int(botao)]),
                     .textos = envia ? Tratador::Textos::daResposta : Tratador::Textos::nenhum,
                     .recursoDoEstado = envia};
    console_.executaTratador(t, [&] {
        const QString layout = console_.layout();
        const double idApi = console_.contexto.idApi;
        if (botao == BotaoPainel::Envia) OperacaoEnvia(idApi, layout);
        if (botao == BotaoPainel::Resolve) OperacaoResolve(idApi, layout);
        if (botao == BotaoPainel::Cancela) OperacaoCancela(idApi, layout);
    });
}

bool PainelOperacoes::aplicacaoTrafegusConfigurada() {
    if (!IntegracaoTrafegus::codigoAplicacao().isEmpty()) return true;
    console_.linha(QStringLiteral("Atenção, código de aplicação Trafegus não configurado."), CorLog::vermelho);
    console_.marcaErro();
    return false;
}

bool PainelOperacoes::preambulo(double AIdAPI, const QString& AIntegracao, int& status, bool exigeViagemFaturada) {
    // Every run starts clean and on the load record as it is now.
    console_.limpaErro();
    if (AIntegracao == QLatin1String("T")) {
        trafegus.abreRomaneio();
    } else {
        console_.carregaRomaneio();
    }
    const bool smp = AIntegracao == QLatin1String("A");
    if (!smp && !console_.validaParametrizacao(AIntegracao)) return false;
    const bd::TQuery& q = console_.statusRomaneio();
    status = q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("STATUS_MONITORAMENTO")).AsInteger() : 0;
    if (AIntegracao == QLatin1String("T") && !aplicacaoTrafegusConfigurada()) return false;
    // A load record that cannot be a billed trip stops before any call.
    if (exigeViagemFaturada && AIntegracao == QLatin1String("X") && !ravex.viagemDisponivel()) return false;
    if (!console_.autentica(AIdAPI, smp ? QStringLiteral("SMP") : QStringLiteral("Authenticate"))) return false;
    return !console_.erro();
}

QString PainelOperacoes::OperacaoEnvia(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (!preambulo(AIdAPI, AIntegracao, status, true)) return QString();
    switch (AIntegracao.isEmpty() ? u' ' : AIntegracao.at(0).unicode()) {
        case u'P':
            console_.linha(QStringLiteral("Integração Monitoramento de Viagens.."), CorLog::preto);
            if (pathfind.liquidaLiberacao(AIdAPI) &&
                pathfind.ConfirmarCarregamento(AIdAPI, QStringLiteral("confirmarCarregamento")))
                pathfind.LiberarViagem(AIdAPI, QStringLiteral("consultarliberacaoViagem"));
            break;
        case u'X': ravex.enviaViagem(AIdAPI); break;
        case u'T': {
            IntegracaoTrafegus& t = trafegus;
            if (!t.BuscarVeiculoTrafegus(AIdAPI, QStringLiteral("BuscarVeiculo")) || console_.erro()) break;
            if (!t.BuscarMotorista(AIdAPI, QStringLiteral("BuscarMotorista")) || console_.erro()) break;
            if (t.Q_BuscaAjudanteRomaneio.FieldByName(QStringLiteral("possui_entregador")).AsInteger() == 1) {
                // Only the first assistant is searched: without a document
                // there is nothing to search by.
                if (t.Q_BuscaAjudanteRomaneio.FieldByName(QStringLiteral("cpf_cnpj_entregador")).AsString().isEmpty())
                    console_.linha(QStringLiteral("Ajudante sem documento, busca não realizada"), CorLog::destaque);
                else if (!t.BuscarAjudante(AIdAPI, QStringLiteral("BuscarAjudante")) || console_.erro())
                    break;
            }
            if (!t.BuscarTransportador(AIdAPI, QStringLiteral("BuscarTransportador")) || console_.erro()) break;
            if (!t.InserirViagem(AIdAPI, QStringLiteral("InserirViagem")) || console_.erro()) break;
            t.AtualizarViagem(AIdAPI, QStringLiteral("AtualizarViagem"));
            break;
        }
        case u'A': apisul.insere(); break;  // ApisulLog: the trip request
        default: break;
    }
    return QString();
}

QString PainelOperacoes::OperacaoResolve(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (!preambulo(AIdAPI, AIntegracao, status)) return QString();
    switch (AIntegracao.isEmpty() ? u' ' : AIntegracao.at(0).unicode()) {
        case u'P':
            if (status == 1 && pathfind.liquidaLiberacao(AIdAPI))
                pathfind.LiberarViagem(AIdAPI, QStringLiteral("liberarViagem"));
            if (status == 2) pathfind.ConsultarLiberacaoViagem(AIdAPI, QStringLiteral("consultaliberacaoViagem"));
            break;
        case u'T':
            if (status == 1) trafegus.AtualizarViagem(AIdAPI, QStringLiteral("AtualizarViagem"));
            break;
        case u'A': apisul.busca(); break;  // the trip request's state
        default: break;
    }
    return QString();
}

QString PainelOperacoes::OperacaoCancela(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (!preambulo(AIdAPI, AIntegracao, status, true)) return QString();
    switch (AIntegracao.isEmpty() ? u' ' : AIntegracao.at(0).unicode()) {
        case u'P': pathfind.ReverterLiberacaoViagem(AIdAPI, QStringLiteral("reverterliberacaoViagem")); break;
        case u'X': ravex.cancelarViagemFaturada(AIdAPI, QStringLiteral("cancelarViagemFaturada")); break;
        case u'T':
            if (status == 1 || status == 2) trafegus.CancelarViagem(AIdAPI, QStringLiteral("cancelarViagem"));
            break;
        case u'A': apisul.cancela(); break;  // the trip request's cancellation
        default: break;
    }
    return QString();
}

}  // namespace monitoramento
