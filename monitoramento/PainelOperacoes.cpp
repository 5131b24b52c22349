#include "monitoramento/PainelOperacoes.h"

#include "plataforma/bd/TField.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rtl/Excecoes.h"

namespace monitoramento {

namespace {
const QString TEXTO_ABORT = QStringLiteral("Operation aborted");
}

PainelOperacoes::PainelOperacoes(IntegracaoMonitoramentoViagens& form, SaidaLog& saida)
    : trafegus(form, saida), pathfind(form, saida), ravex(form, saida), f_(form), saida_(saida) {}

void PainelOperacoes::executaBotao(BotaoPainel botao) {
    static const char* const acoes[] = {"Envia", "Resolve", "Cancela"};
    f_.actionButton = QString::fromLatin1(acoes[int(botao)]);
    f_.vRecurso.clear();
    f_.vJsonEnvio.clear();
    f_.vJsonRetorno.clear();
    f_.vIdentificador.clear();
    QString mensagem;
    try {
        const QString layout = f_.layoutIntegracao();
        if (botao == BotaoPainel::Envia) OperacaoEnvia(f_.vIdApi, layout);
        if (botao == BotaoPainel::Resolve) OperacaoResolve(f_.vIdApi, layout);
        if (botao == BotaoPainel::Cancela) OperacaoCancela(f_.vIdApi, layout);
        return;
    } catch (const rtl::EAbort&) {
        mensagem = TEXTO_ABORT;
    } catch (const rtl::Exception& e) {
        mensagem = e.Message();
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    }
    mensagem = mascaraSegredos(mensagem);
    if (botao != BotaoPainel::Envia) {
        f_.vJsonRetorno = mensagem;
        linha(mensagem, CorLog::preto);
        f_.GravaLogIntegracao(f_.Q_ParametrosIntegracao.Active() && !f_.Q_ParametrosIntegracao.IsEmpty()
                                  ? f_.Q_ParametrosIntegracao.FieldByName(QStringLiteral("nome_recurso")).AsString()
                                  : QString(),
                              0, f_.vIdApi, f_.vStatusCode, f_.chaveRomaneio(), f_.vJsonEnvio, f_.vJsonRetorno,
                              f_.vIdentificador);
        return;
    }
    // By the status of the last answer that came, whatever was raised.
    switch (f_.restClient().ultimaResposta().status) {
        case 400:
        case 404: mensagem = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"); break;
        case 403: mensagem = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"); break;
        case 401: mensagem = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"); break;
        default:
            if (mensagem.compare(TEXTO_ABORT, Qt::CaseInsensitive) == 0) mensagem.clear();
    }
    f_.vJsonRetorno = mensagem;
    linha(mensagem, CorLog::vermelho);
    f_.GravaLogIntegracao(f_.vRecurso, 0, f_.vIdApi, f_.vStatusCode, f_.chaveRomaneio(), f_.vJsonEnvio,
                          f_.vJsonRetorno, f_.vIdentificador);
}

bool PainelOperacoes::aplicacaoTrafegusConfigurada() {
    if (!IntegracaoTrafegus::codigoAplicacao().isEmpty()) return true;
    linha(QStringLiteral("Atenção, código de aplicação Trafegus não configurado."), CorLog::vermelho);
    f_.vErro = true;
    return false;
}

bool PainelOperacoes::preambulo(double AIdAPI, const QString& AIntegracao, int& status, bool exigeViagemFaturada) {
    // Every run starts clean and on the load record as it is now.
    f_.vErro = false;
    if (AIntegracao == QLatin1String("T")) {
        trafegus.abreRomaneio();
    } else {
        f_.CarregaDadosRomaneio(f_.vCodigoEmpresa, f_.vSequencialRomaneio);
    }
    const bool apisul = AIntegracao == QLatin1String("A");
    if (!apisul && !f_.ValidaParametrizacao(AIdAPI, AIntegracao)) return false;
    const bd::TQuery& q = f_.Q_ValidaStatusRomaneio;
    status = q.Active() && !q.IsEmpty() ? q.FieldByName(QStringLiteral("STATUS_MONITORAMENTO")).AsInteger() : 0;
    if (AIntegracao == QLatin1String("T") && !aplicacaoTrafegusConfigurada()) return false;
    // A load record that cannot be a billed trip stops before any call.
    if (exigeViagemFaturada && AIntegracao == QLatin1String("X") && !ravex.viagemDisponivel()) return false;
    if (!f_.Autenticacao(AIdAPI, apisul ? QStringLiteral("SMP") : QStringLiteral("Authenticate"))) return false;
    return !f_.vErro;
}

QString PainelOperacoes::OperacaoEnvia(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (!preambulo(AIdAPI, AIntegracao, status, true)) return QString();
    switch (AIntegracao.isEmpty() ? u' ' : AIntegracao.at(0).unicode()) {
        case u'P':
            linha(QStringLiteral("Integração Monitoramento de Viagens.."), CorLog::preto);
            if (pathfind.ConfirmarCarregamento(AIdAPI, QStringLiteral("confirmarCarregamento")))
                pathfind.LiberarViagem(AIdAPI, QStringLiteral("consultarliberacaoViagem"));
            break;
        case u'X': ravex.enviaViagem(AIdAPI); break;
        case u'T': {
            IntegracaoTrafegus& t = trafegus;
            if (!t.BuscarVeiculoTrafegus(AIdAPI, QStringLiteral("BuscarVeiculo")) || f_.vErro) break;
            if (!t.BuscarMotorista(AIdAPI, QStringLiteral("BuscarMotorista")) || f_.vErro) break;
            if (t.Q_BuscaAjudanteRomaneio.FieldByName(QStringLiteral("possui_entregador")).AsInteger() == 1) {
                // Only the first assistant is searched: without a document
                // there is nothing to search by.
                if (t.Q_BuscaAjudanteRomaneio.FieldByName(QStringLiteral("cpf_cnpj_entregador")).AsString().isEmpty())
                    linha(QStringLiteral("Ajudante sem documento, busca não realizada"), CorLog::destaque);
                else if (!t.BuscarAjudante(AIdAPI, QStringLiteral("BuscarAjudante")) || f_.vErro)
                    break;
            }
            if (!t.BuscarTransportador(AIdAPI, QStringLiteral("BuscarTransportador")) || f_.vErro) break;
            if (!t.InserirViagem(AIdAPI, QStringLiteral("InserirViagem")) || f_.vErro) break;
            t.AtualizarViagem(AIdAPI, QStringLiteral("AtualizarViagem"));
            break;
        }
        case u'A': f_.btnApisulEnviaClick(); break;  // ApisulLog: the trip request
        default: break;
    }
    return QString();
}

QString PainelOperacoes::OperacaoResolve(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (!preambulo(AIdAPI, AIntegracao, status)) return QString();
    switch (AIntegracao.isEmpty() ? u' ' : AIntegracao.at(0).unicode()) {
        case u'P':
            if (status == 1) pathfind.LiberarViagem(AIdAPI, QStringLiteral("liberarViagem"));
            if (status == 2) pathfind.ConsultarLiberacaoViagem(AIdAPI, QStringLiteral("consultaliberacaoViagem"));
            break;
        case u'T':
            if (status == 1) trafegus.AtualizarViagem(AIdAPI, QStringLiteral("AtualizarViagem"));
            break;
        case u'A': f_.btnApisulBuscaClick(); break;  // the trip request's state
        default: break;
    }
    return QString();
}

QString PainelOperacoes::OperacaoCancela(double AIdAPI, const QString& AIntegracao) {
    int status = 0;
    if (!preambulo(AIdAPI, AIntegracao, status, true)) return QString();
    switch (AIntegracao.isEmpty() ? u' ' : AIntegracao.at(0).unicode()) {
        case u'P':
            pathfind.ReverterLiberacaoViagem(AIdAPI, QStringLiteral("reverterliberacaoViagem"));
            break;
        case u'X':
            ravex.cancelarViagemFaturada(AIdAPI, QStringLiteral("cancelarViagemFaturada"));
            break;
        case u'T':
            if (status == 1 || status == 2) trafegus.CancelarViagem(AIdAPI, QStringLiteral("cancelarViagem"));
            break;
        case u'A': f_.btnApisulCancelaClick(); break;  // the trip request's cancellation
        default: break;
    }
    return QString();
}

}  // namespace monitoramento
