#include "monitoramento/LiberacaoPathFind.h"

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rtl/Excecoes.h"

namespace monitoramento {

namespace {
const QByteArray VAZIO = "{}";
const QString APENAS_URL = QStringLiteral("Apenas url: ");
}  // namespace

LiberacaoPathFind::LiberacaoPathFind(IntegracaoMonitoramentoViagens& form, SaidaLog& saida)
    : f_(form), saida_(saida) {}

QString LiberacaoPathFind::rota() const {
    const bd::TQuery& q = f_.Q_ValidaRotaMonitoramentoPOI;
    if (!q.Active() || q.IsEmpty()) return QStringLiteral("0");
    return q.ValorEm(0, q.FieldByName(QStringLiteral("ROTA_MONITORAMENTO_ID")).Index()).toString();
}

QString LiberacaoPathFind::endereco(double AIdAPI, const QString& ARecurso, const QString& rotulo,
                                    const QString& linhaInicial) {
    linha(linhaInicial, CorLog::preto);
    f_.localizaRecurso(AIdAPI, ARecurso);
    if (!f_.verificaRecurso(ARecurso, AIdAPI, rotulo)) rtl::Abort();
    return f_.Q_ParametrosIntegracao.campoTexto("recurso").replace(QStringLiteral(":idRoute"),
                                                                   rede::codificaComponente(rota()));
}

void LiberacaoPathFind::defineStatus(int status) {
    bd::TQuery q;
    bd::ConsultaNoModulo(q, QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = :status\n"
                                           "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    q.ParamByName(QStringLiteral("status")).SetAsInteger(status);
    q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
    q.ExecSQL();
}

QString LiberacaoPathFind::statusDaResposta(const Resposta& r) const {
    const auto it = r.json.find("status");
    if (it == r.json.end() || it->is_structured() || it->is_null())
        throw rtl::Exception(QStringLiteral("Campo \"status\" não encontrado na resposta"));
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

bool LiberacaoPathFind::ConfirmarCarregamento(double AIdAPI, const QString& ARecurso) {
    const QString destino = endereco(AIdAPI, ARecurso, QStringLiteral("confirmarCarregamento"),
                                     QStringLiteral("Enviando Carregamento dos Pedidos"));
    rede::Json pois = rede::Json::array();
    const bd::TQuery& q = f_.Q_ValidaRotaMonitoramentoPOI;
    if (q.Active()) {
        const int coluna = q.FieldByName(QStringLiteral("ROTA_MONITORAMENTO_POI")).Index();
        for (int i = 0; i < q.RecordCount(); ++i) pois.push_back(q.ValorEm(i, coluna).toString().toStdString());
    }
    rede::Json confirmacao = rede::Json::object();
    confirmacao["idRoute"] = rota().toStdString();
    confirmacao["pois"] = pois;
    const QByteArray corpo = '[' + rede::textoJson(confirmacao) + ']';
    Resposta r;
    try {
        chamaServico(f_.restClient(), "POST", destino, corpo, r);
        if (r.status == 200) {
            f_.vStatusCode = 200;
            defineStatus(1);
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, 200, f_.chaveRomaneio(), QString::fromUtf8(corpo), r.texto,
                                  QStringLiteral("Confirmação de Careregamento Concluído"));
            linha(QStringLiteral("Carregamento de Pedidos confirmado"), CorLog::verde);
            return true;
        }
    } catch (const rtl::Exception&) {
    }
    f_.vStatusCode = r.status;
    f_.vRecurso = QStringLiteral("confirmarCarregamento");
    f_.vJsonEnvio = QString::fromUtf8(corpo);
    f_.vIdentificador = QStringLiteral("Confirmação de Careregamento Pendente");
    linha(QStringLiteral("Atenção! Falha na Confirmação do Carregamento de Pedidos - ") + mascaraSegredos(r.texto) +
              QStringLiteral(", verique no console de integração"),
          CorLog::vermelho);
    rtl::Abort();
}

bool LiberacaoPathFind::LiberarViagem(double AIdAPI, const QString& ARecurso) {
    const QString destino = endereco(AIdAPI, ARecurso, QStringLiteral("liberarViagem"),
                                     QStringLiteral("Enviando Liberação de Viagem"));
    Resposta r;
    try {
        chamaServico(f_.restClient(), "POST", destino, VAZIO, r);
        if (r.status == 202) {
            f_.vStatusCode = 202;
            defineStatus(2);
            linha(QStringLiteral("Liberação de Viagem enviada, utilize o botão Resolve para verificar se a Viagem foi "
                                 "Liberada pelo sistema de monitoramento"),
                  CorLog::destaque);
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, 202, f_.chaveRomaneio(), destino, r.texto,
                                  QStringLiteral("Liberação de Viagem Concluído"));
            return true;
        }
    } catch (const rtl::Exception&) {
    }
    f_.vStatusCode = r.status;
    f_.vRecurso = QStringLiteral("liberarViagem");
    f_.vJsonEnvio = APENAS_URL + destino;
    f_.vIdentificador = QStringLiteral("Liberação de Viagem Pendente");
    linha(QStringLiteral("Atenção! Falha na Liberação da Viagem - ") + mascaraSegredos(r.texto), CorLog::vermelho);
    rtl::Abort();
}

bool LiberacaoPathFind::ConsultarLiberacaoViagem(double AIdAPI, const QString& ARecurso) {
    const QString destino = endereco(AIdAPI, ARecurso, QStringLiteral("ConsultarLiberacaoViagem"),
                                     QStringLiteral("Consultando Liberação de Viagem"));
    Resposta r;
    try {
        chamaServico(f_.restClient(), "GET", destino, VAZIO, r);
        if (statusDaResposta(r) == QLatin1String("DONE")) {
            f_.vStatusCode = r.status;
            defineStatus(3);
            linha(QStringLiteral("Processo de Liberação de Viagem Concluído"), CorLog::verde);
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, f_.chaveRomaneio(), destino, r.texto,
                                  QStringLiteral("Processo de Liberação de Viagem Concluído"));
        } else {
            linha(QStringLiteral("Processo de Liberação Viagem pendente no Pathfind"), CorLog::destaque);
        }
        return true;
    } catch (const rtl::Exception&) {
    }
    f_.vStatusCode = r.status;
    f_.vJsonEnvio = APENAS_URL + destino;
    f_.vIdentificador = QStringLiteral("Processo de Liberação de Viagem Pendente");
    linha(QStringLiteral("Atenção! Falha na Liberação da Viagem - ") + mascaraSegredos(r.texto), CorLog::vermelho);
    rtl::Abort();
}

bool LiberacaoPathFind::ReverterLiberacaoViagem(double AIdAPI, const QString& ARecurso) {
    const QString destino = endereco(AIdAPI, ARecurso, QStringLiteral("ReverterLiberacaoViagem"),
                                     QStringLiteral("Cancelando Liberação de Viagem"));
    Resposta r;
    try {
        chamaServico(f_.restClient(), "POST", destino, VAZIO, r);
        if (statusDaResposta(r) == QLatin1String("REVERTED")) {
            f_.vStatusCode = r.status;
            defineStatus(0);
            linha(QStringLiteral("Liberação de Viagem Cancelada"), CorLog::verde);
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, f_.chaveRomaneio(), destino, r.texto,
                                  QStringLiteral("Processo de Cancelamento da Liberação de Viagem Concluído"));
        } else {
            linha(QStringLiteral("statuscode: ") + QString::number(r.status) + QStringLiteral(" error: ") +
                      mascaraSegredos(r.texto),
                  CorLog::vermelho);
        }
        return true;
    } catch (const rtl::Exception&) {
    }
    f_.vStatusCode = r.status;
    linha(QStringLiteral("Atenção! Falha no Cancelamento da Liberação da Viagem - ") + mascaraSegredos(r.texto),
          CorLog::vermelho);
    return false;
}

}  // namespace monitoramento
