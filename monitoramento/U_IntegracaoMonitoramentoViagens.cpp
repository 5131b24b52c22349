#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"

#include <QDateTime>
#include <QRegularExpression>
#include <vector>

#include "base/U_RotinasBD.h"
#include "monitoramento/IntegracaoRavex.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

SaidaLog::~SaidaLog() = default;

const QString MASCARA = QStringLiteral("********");

namespace {

const QString FORMATO_DATA_HORA = QStringLiteral("dd/MM/yyyy HH:mm:ss");
// The resource every run logs in with; its pointer is the token's validity.
const QString RECURSO_LOGIN = QStringLiteral("Authenticate");
// The route resource's pointer is the start of the next route window: only a
// completed route retrieval moves it.
const QString RECURSO_ROTAS = QStringLiteral("obterRotas");
const QString TEXTO_ABORT = QStringLiteral("Operation aborted");

QString agoraLocal() { return rtl::TDateTime::Now().paraQDateTime().toString(FORMATO_DATA_HORA); }

const char* const PALAVRAS_OPERACAO[] = {"INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH"};

}  // namespace

QString mascaraSegredos(const QString& texto) {
    static const QString nomes = QStringLiteral("uuid|password|senha|access_token|token|refresh_token|id_token");
    // A JSON member: a string value (escapes included) or a bare scalar.
    static const QRegularExpression json(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[-+0-9.eE]+|true|false)").arg(nomes),
        QRegularExpression::CaseInsensitiveOption);
    // A form field or a query value.
    static const QRegularExpression formulario(QStringLiteral("((?:^|[&?])(?:%1)=)[^&\\s]*").arg(nomes),
                                               QRegularExpression::CaseInsensitiveOption);
    QString resultado = texto;
    resultado.replace(json, QStringLiteral("\\1\"") + MASCARA + QStringLiteral("\""));
    resultado.replace(formulario, QStringLiteral("\\1") + MASCARA);
    return resultado;
}

Situacao situacaoDoStatus(int s) {
    if (s >= 200 && s <= 299) return {QStringLiteral("Integração Concluida"), 0};
    if (s >= 300 && s <= 414) return {QStringLiteral("Integração Pendente (Cliente)"), 1};
    if (s >= 500 && s <= 511) return {QStringLiteral("Integração Pendente (Servidor)"), 1};
    if (s == 999) return {QStringLiteral("Integração Pendente (Falha)"), 1};
    return {QStringLiteral("ERRO DESCONHECIDO"), 1};
}

QString primeirosCaracteres(const QString& texto, int n) {
    int unidades = 0;
    for (int pontos = 0; unidades < texto.size() && pontos < n; ++pontos)
        unidades += (texto.at(unidades).isHighSurrogate() && unidades + 1 < texto.size()) ? 2 : 1;
    return texto.left(unidades);
}

// ---------------------------------------------------------------------------

struct IntegracaoMonitoramentoViagens::EntradaLog {
    qint64 idRecurso;
    QString timestamp, identificador, chave, situacao, envio, retorno, mensagem;
    int resolve;
    bool movePonteiro;
};

IntegracaoMonitoramentoViagens::IntegracaoMonitoramentoViagens(SaidaLog& saida) : saida_(saida) {
    bd::ConsultaNoModulo(Q_Parametros, QStringLiteral(
        "SELECT LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND, ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO, ID_API_RAVEX,\n"
        "       ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX, ID_API_APISUL, CNPJ_EMBARCADOR_APISULLOG\n"
        "FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
    bd::ConsultaNoModulo(Q_Romaneio, QStringLiteral(
        "SELECT COALESCE(R.ID_VIAGEM_TRAFEGUS, 0) AS id_viagem_trafegus,\n"
        "       COALESCE(P.ROTA_MONITORAMENTO_ID, '0') AS rota_monitoramento_id,\n"
        "       SUBSTR('000000000000000' || P.SEQUENCIAL_PEDIDO, -15, 15) AS sequencial_pedido,\n"
        "       COALESCE(R.STATUS_MONITORAMENTO, 0) AS status_monitoramento,\n"
        "       R.SEQUENCIAL_ROMANEIO AS sequencial_romaneio,\n"
        "       CASE WHEN P.ROTA_MONITORAMENTO_ID IS NULL THEN 1 ELSE 0 END AS rota_monitoramento_pendente,\n"
        "       R.CODIGO_VEICULO AS codigo_veiculo, R.CODIGO_MOTORISTA AS codigo_motorista,\n"
        "       REPLACE(E.NUMERO_PLACA, ' ', '') AS placa_veiculo,\n"
        "       CASE E.TIPO_RODADO WHEN '00' THEN 1 WHEN '03' THEN 2 WHEN '01' THEN 3 WHEN '04' THEN 5\n"
        "                          WHEN '05' THEN 6 WHEN '02' THEN 7 END AS tipo_rodado,\n"
        "       EM.CPF_CNPJ AS cpf_cnpj_motorista, F.NOME AS nome, F.ID_ENTIDADE AS id_entidade_motorista,\n"
        "       F.ID_MOTORISTA_TRAFEGUS AS id_motorista_trafegus, R.POLYLINE_ROTEIRIZADOR AS polyline_roteirizador\n"
        "FROM KAVRO_VEN.PEDIDO P\n"
        "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
        "LEFT JOIN KAVRO_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
        "ORDER BY P.SEQUENCIAL_PEDIDO"));
    preparaConsultasApisul();
    bd::ConsultaNoModulo(Q_ValidaStatusRomaneio, QStringLiteral(
        "SELECT COALESCE(STATUS_MONITORAMENTO, 0) AS STATUS_MONITORAMENTO,\n"
        // Without a "/" the number is null and the year is the whole text.
        "       CASE WHEN INSTR(ID_INTEGRACAO_APISUL, '/') > 0\n"
        "            THEN SUBSTR(ID_INTEGRACAO_APISUL, 1, INSTR(ID_INTEGRACAO_APISUL, '/') - 1) END AS NumeroSMP,\n"
        "       CASE WHEN INSTR(ID_INTEGRACAO_APISUL, '/') > 0\n"
        "            THEN SUBSTR(ID_INTEGRACAO_APISUL, INSTR(ID_INTEGRACAO_APISUL, '/') + 1)\n"
        "            ELSE ID_INTEGRACAO_APISUL END AS AnoSMP\n"
        "FROM KAVRO_VEN.ROMANEIO\n"
        "WHERE CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    bd::ConsultaNoModulo(Q_ValidaRotaIdRomaneio, QStringLiteral(
        "SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO\n"
        "WHERE CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
        "  AND ROTA_MONITORAMENTO_ID IS NULL\n"
        "ORDER BY SEQUENCIAL_PEDIDO"));
    bd::ConsultaNoModulo(Q_ValidaRotaMonitoramentoPOI, QStringLiteral(
        "SELECT DISTINCT ROTA_MONITORAMENTO_POI, ROTA_MONITORAMENTO_ID FROM KAVRO_VEN.PEDIDO\n"
        "WHERE CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
        "  AND ROTA_MONITORAMENTO_POI IS NOT NULL\n"
        "ORDER BY ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI"));
    // Oracle reads an empty text as NULL: so do the checks of the login.
    const QString juncao = QStringLiteral(
        "FROM KAVRO_MAT.INTEGRACAO_API A\n"
        "JOIN KAVRO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API\n"
        "WHERE A.ID_INTEGRACAO_API = :id_integracao_api AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso)");
    bd::ConsultaNoModulo(Q_ParametrosIntegracao, QStringLiteral(
        "SELECT A.ID_INTEGRACAO_API AS id_integracao_api, A.NOME AS integracao,\n"
        "       NULLIF(TRIM(A.DOMINIO), '') AS operador, NULLIF(TRIM(A.USUARIO), '') AS usuario,\n"
        "       NULLIF(TRIM(A.SENHA), '') AS senha, NULLIF(TRIM(A.TOKEN), '') AS token,\n"
        "       UPPER(R.NOME_RECURSO) AS nome_recurso,\n"
        "       COALESCE(A.URL, '') || COALESCE(R.STORED_PROCEDURE, '') AS recurso,\n"
        "       R.ID_INTEGRACAO_RECURSO AS id_integracao_recurso,\n"
        "       R.PONTEIRO_INTEGRACAO AS dataInicial,\n"
        "       STRFTIME('%d/%m/%Y %H:%M:%S', \"SYSDATE\"(), '+1 day') AS dataFinal\n") + juncao);
    // The pointer is kept as dd/mm/yyyy hh24:mi:ss text.
    const QString ponteiro = QStringLiteral(
        "SUBSTR(R.PONTEIRO_INTEGRACAO, 7, 4) || '-' || SUBSTR(R.PONTEIRO_INTEGRACAO, 4, 2) || '-' ||\n"
        "SUBSTR(R.PONTEIRO_INTEGRACAO, 1, 2) || ' ' || SUBSTR(R.PONTEIRO_INTEGRACAO, 12, 8)");
    bd::ConsultaNoModulo(Q_ValidaToken, QStringLiteral(
        "SELECT A.NOME AS integracao, UPPER(R.NOME_RECURSO) AS nome_recurso, NULLIF(TRIM(A.TOKEN), '') AS token,\n"
        "       R.PONTEIRO_INTEGRACAO AS ponteiro,\n"
        "       STRFTIME('%d/%m/%Y %H:%M:%S', ") + ponteiro + QStringLiteral(", '+120 minutes') AS validade_token,\n"
        "       R.FREQUENCIA AS frequencia\n") + juncao);
}

IntegracaoMonitoramentoViagens::~IntegracaoMonitoramentoViagens() = default;

IntegracaoRavex& IntegracaoMonitoramentoViagens::ravex() {
    if (!ravex_) ravex_ = std::make_unique<IntegracaoRavex>(*this);
    return *ravex_;
}

rede::ClienteHttp& IntegracaoMonitoramentoViagens::restClient() {
    if (!cliente_) {
        // A console call ends at its 30-second time-out, however the answer trickles in.
        rede::ConfiguracaoRede configuracao = rede::ConfiguracaoRede::le();
        configuracao.prazoChamadaMs = 30000;
        cliente_ = std::make_unique<rede::ClienteHttp>(configuracao);
    }
    return *cliente_;
}

QString IntegracaoMonitoramentoViagens::chaveRomaneio() const { return rtl::FloatToStr(vSequencialRomaneio); }

QString IntegracaoMonitoramentoViagens::layoutIntegracao() const {
    return Q_Parametros.campoTexto("LAYOUT_INTEGRACAO");
}

QString IntegracaoMonitoramentoViagens::abreParametros() {
    Q_Parametros.Close();
    Q_Parametros.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(vCodigoEmpresa);
    Q_Parametros.Open();
    struct Servico {
        const char* letra;
        const char* coluna;
        const char* nome;
    };
    static const Servico servicos[] = {{"P", "ID_API_CARGA_PATHFIND", "PathFind"},
                                       {"T", "ID_API_CARGA_TRAFEGUS", "Trafegus"},
                                       {"X", "ID_API_RAVEX", "Ravex"},
                                       {"A", "ID_API_APISUL", "ApisulLog"}};
    QString legenda;
    const QString layout = layoutIntegracao();
    for (const Servico& s : servicos) {
        if (layout != QLatin1String(s.letra)) continue;
        vIdApi = Q_Parametros.FieldByName(QLatin1String(s.coluna)).AsInteger();
        legenda = QStringLiteral("Integração Monioramento de Viagem - ") + QLatin1String(s.nome);
    }
    CarregaDadosRomaneio(vCodigoEmpresa, vSequencialRomaneio);
    return legenda;
}

void IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double, double) {
    Q_Romaneio.Close();
    Q_Romaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(vCodigoEmpresa);
    Q_Romaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(vSequencialRomaneio);
    Q_Romaneio.Open();
}

QString IntegracaoMonitoramentoViagens::campoCodTransportador() const {
    return layoutIntegracao() == QLatin1String("P") ? QStringLiteral("codigo_motorista")
                                                     : QStringLiteral("id_entidade_motorista");
}

// ---------------------------------------------------------------------------
// Settings check

void IntegracaoMonitoramentoViagens::falhaValidacao(const QString& rotulo, const QString& identificador,
                                                    const QString& texto) {
    falhaAntesDaChamada(rotulo, identificador, texto);
    vErro = true;
}

bool IntegracaoMonitoramentoViagens::ValidaParametrizacao(double, const QString& AIntegracao) {
    Q_ValidaStatusRomaneio.Close();
    Q_ValidaStatusRomaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(vCodigoEmpresa);
    Q_ValidaStatusRomaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(vSequencialRomaneio);
    Q_ValidaStatusRomaneio.Open();
    const int status =
        Q_ValidaStatusRomaneio.IsEmpty() ? 0 : Q_ValidaStatusRomaneio.FieldByName(QStringLiteral("STATUS_MONITORAMENTO")).AsInteger();
    const QString romaneio = chaveRomaneio();
    const bool pathfind = AIntegracao == QLatin1String("P");
    const bool trafegus = AIntegracao == QLatin1String("T");
    const QString acao = actionButton;
    bool resultado = true;
    auto falha = [&](const QString& rotulo, const QString& identificador, const QString& texto) {
        falhaValidacao(rotulo, identificador, texto);
        resultado = false;
    };
    const QString semApi = QStringLiteral(
        "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros "
        "Comerciais, aba Sistema Monitoramento");
    auto exigeApi = [&](const char* coluna) {
        if (!Q_Parametros.campoNuloOuVazio(coluna)) return true;
        falha(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"), semApi);
        return false;
    };

    if (pathfind) {
        if (exigeApi("ID_API_CARGA_PATHFIND") && status != 3 && acao == QLatin1String("Cancela"))
            falha(QStringLiteral("Validação Romaneio "), QStringLiteral("Viagem não liberada"),
                  QStringLiteral("Atenção viagem não liberada!"));
    } else if (AIntegracao == QLatin1String("X")) {
        exigeApi("ID_API_RAVEX");
    } else if (trafegus) {
        if (exigeApi("ID_API_CARGA_TRAFEGUS") && Q_Parametros.campoNuloOuVazio("CODIGO_PGR_PADRAO"))
            falha(QStringLiteral("Parametrização"), QStringLiteral("Código PGR Padrão não encontrada"),
                  QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não "
                                 "parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
        const QString rotulo = QStringLiteral("Validação Romaneio Trafegus");
        if (status == 1 && acao == QLatin1String("Envia"))
            falha(rotulo, romaneio, QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
        if (status == 3 && acao == QLatin1String("Cancela"))
            falha(rotulo, romaneio, QStringLiteral("Atenção, Viagem Cancelada"));
    }

    if (AIntegracao != QLatin1String("X")) {
        // The state of a matched check is set for every layout; only P and T
        // (and "not sent" for all) make it a failure.
        auto marca = [&]() {
            vStatusCode = 999;
            if (pathfind) vRecurso = QStringLiteral("Validação Romaneio Pathfind");
            if (trafegus) vRecurso = QStringLiteral("Validação Romaneio Trafegus");
            vJsonEnvio.clear();
            vIdentificador = romaneio;
        };
        auto falhaMarcada = [&](const QString& texto) {
            linha(texto, CorLog::vermelho);
            vErro = true;
            resultado = false;
        };
        if (status == 0 && acao == QLatin1String("Resolve")) {
            marca();
            falhaMarcada(QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
        }
        if (status == 3 && (acao == QLatin1String("Envia") || acao == QLatin1String("Resolve"))) {
            marca();
            if (pathfind) falhaMarcada(QStringLiteral("Viagem Liberada"));
            if (trafegus) falhaMarcada(QStringLiteral("Atenção Viagem Cancelada"));
        }
        if (status == 2 && acao == QLatin1String("Envia")) {
            marca();
            if (pathfind) falhaMarcada(QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));
            if (trafegus) falhaMarcada(QStringLiteral("Atenção Viagem Enviada!"));
        }
    }

    if (pathfind) {
        for (bd::TQuery* q : {&Q_ValidaRotaIdRomaneio, &Q_ValidaRotaMonitoramentoPOI}) {
            q->Close();
            q->ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(vCodigoEmpresa);
            q->ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(vSequencialRomaneio);
        }
        Q_ValidaRotaIdRomaneio.Open();
        if (!Q_ValidaRotaIdRomaneio.IsEmpty())
            falha(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem id de monitoramento"),
                  QStringLiteral("Atenção, pedido ") + Q_ValidaRotaIdRomaneio.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString() +
                      QStringLiteral(" não possui id de monitoramento informado "));
        if (!resultado) return false;
        Q_ValidaRotaMonitoramentoPOI.Open();
        if (Q_ValidaRotaMonitoramentoPOI.IsEmpty())
            falha(QStringLiteral("Validação Romaneio"), QStringLiteral("Pedido sem poi de monitoramento"),
                  QStringLiteral("Atenção, pedido ") + QStringLiteral(" não possui poi de monitoramento informado "));
    }
    return resultado;
}

double IntegracaoMonitoramentoViagens::Sequence(const QString& ANome_Sequence) {
    // The shared routine checks the name is one before any statement is built.
    return ProximoSequencial(ANome_Sequence);
}

// ---------------------------------------------------------------------------
// Console resources

void IntegracaoMonitoramentoViagens::localizaRecurso(double AIdAPI, const QString& ARecurso) {
    Q_ParametrosIntegracao.Close();
    Q_ParametrosIntegracao.ParamByName(QStringLiteral("id_integracao_api")).SetAsFloat(AIdAPI);
    Q_ParametrosIntegracao.ParamByName(QStringLiteral("nome_recurso")).SetAsString(ARecurso);
    Q_ParametrosIntegracao.Open();
}

void IntegracaoMonitoramentoViagens::falhaAntesDaChamada(const QString& rotulo, const QString& identificador,
                                                         const QString& texto) {
    vStatusCode = 999;
    vRecurso = rotulo;
    vJsonEnvio.clear();
    vIdentificador = identificador;
    linha(texto, CorLog::vermelho);
}

bool IntegracaoMonitoramentoViagens::verificaRecurso(const QString& ARecurso, double AIdAPI, const QString& rotulo) {
    bool ok = true;
    if (Q_ParametrosIntegracao.campoNuloOuVazio("usuario") || Q_ParametrosIntegracao.campoNuloOuVazio("senha")) {
        falhaAntesDaChamada(rotulo, QStringLiteral("Autenticação Pendente"),
                            QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
        ok = false;
    }
    if (Q_ParametrosIntegracao.campoTexto("nome_recurso") != ARecurso.toUpper()) {
        falhaAntesDaChamada(rotulo, QStringLiteral("Recurso Pendente"),
                            QStringLiteral("Atenção, recurso ") + ARecurso + QStringLiteral(" não parametrizado na API ") +
                                rtl::FloatToStr(AIdAPI) + QStringLiteral(", verifique no console de Integração."));
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Authentication

rede::RespostaHttp IntegracaoMonitoramentoViagens::chama(const rede::RequisicaoHttp& req, int& status,
                                                         QString& resposta) {
    try {
        rede::RespostaHttp r = restClient().executa(req);
        status = r.status;
        resposta = r.texto;
        return r;
    } catch (const rede::ErroHttp& e) {
        // A status of 500 or more, or no answer: what came is kept for the log.
        status = e.status();
        resposta = e.texto().isEmpty() ? e.Message() : e.texto();
        throw;
    }
}

bool IntegracaoMonitoramentoViagens::tokenValido() {
    if (Q_ValidaToken.campoNuloOuVazio("token") || Q_ValidaToken.campoNuloOuVazio("validade_token")) return false;
    const QDateTime validade = QDateTime::fromString(Q_ValidaToken.campoTexto("validade_token"), FORMATO_DATA_HORA);
    if (!validade.isValid()) return false;
    return rtl::TDateTime::Now().paraQDateTime() <= validade;
}

bool IntegracaoMonitoramentoViagens::Autenticacao(double AIdAPI, const QString& ARecurso) {
    const QString rotulo = QStringLiteral("Authenticate");
    recursoLogin_ = ARecurso;
    linha(QStringLiteral("Executando Autenticação"), CorLog::preto);
    localizaRecurso(AIdAPI, ARecurso);
    if (!verificaRecurso(ARecurso, AIdAPI, rotulo)) vErro = true;
    if (vErro) rtl::Abort();

    const QString layout = layoutIntegracao();
    if (layout == QLatin1String("T")) {
        restClient().autenticacaoBasica(Q_ParametrosIntegracao.campoTexto("usuario"),
                                        Q_ParametrosIntegracao.campoTexto("senha"));
        return true;
    }
    if (layout != QLatin1String("P") && layout != QLatin1String("X")) return true;

    bool resultado = true;
    Q_ValidaToken.Close();
    Q_ValidaToken.ParamByName(QStringLiteral("id_integracao_api")).SetAsFloat(AIdAPI);
    Q_ValidaToken.ParamByName(QStringLiteral("nome_recurso")).SetAsString(ARecurso);
    Q_ValidaToken.Open();
    if (tokenValido()) {
        accessToken = Q_ValidaToken.campoTexto("token");
    } else {
        solicitaToken(AIdAPI, ARecurso, layout);
        resultado = !vErro;
    }
    // Reused, refreshed or failed: the bearer carries what accessToken holds.
    restClient().tokenPortador(accessToken);
    return resultado;
}

void IntegracaoMonitoramentoViagens::solicitaToken(double AIdAPI, const QString& ARecurso, const QString& layout) {
    QString textoLogin;
    int status = 0;
    QString resposta;
    try {
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = Q_ParametrosIntegracao.campoTexto("recurso");
        if (layout == QLatin1String("X")) {
            // Password grant, in this order.
            req.adicionaCampo(QStringLiteral("password"), Q_ParametrosIntegracao.campoTexto("senha"));
            req.adicionaCampo(QStringLiteral("username"), Q_ParametrosIntegracao.campoTexto("usuario"));
            req.adicionaCampo(QStringLiteral("grant_type"), QStringLiteral("password"));
            textoLogin = QStringLiteral("{}");
        } else {
            rede::Json login = rede::Json::object();
            login["operationCode"] = Q_ParametrosIntegracao.campoTexto("operador").toStdString();
            login["userCode"] = Q_ParametrosIntegracao.campoTexto("usuario").toStdString();
            login["uuid"] = Q_ParametrosIntegracao.campoTexto("senha").toStdString();
            req.defineCorpoJson(login);
            textoLogin = QString::fromUtf8(rede::textoJson(login));
        }
        // The login carries its credentials in the body: no earlier bearer goes with it.
        restClient().semAutenticacao();
        const rede::RespostaHttp r = chama(req, status, resposta);
        const rede::Json corpo = rede::leJson(r.corpo);
        const char* campo = layout == QLatin1String("X") ? "access_token" : "token";
        if (!corpo.is_object() || !corpo.contains(campo) || !corpo[campo].is_string() ||
            corpo[campo].get<std::string>().empty())
            throw rtl::Exception(QStringLiteral("Token não recebido"));
        accessToken = QString::fromStdString(corpo[campo].get<std::string>());

        bd::TQuery atualiza;
        bd::ConsultaNoModulo(atualiza, QStringLiteral(
            "UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = :token WHERE ID_INTEGRACAO_API = :id_integracao_api"));
        atualiza.ParamByName(QStringLiteral("token")).SetAsString(accessToken);
        atualiza.ParamByName(QStringLiteral("id_integracao_api"))
            .SetAsFloat(Q_ParametrosIntegracao.FieldByName(QStringLiteral("id_integracao_api")).AsFloat());
        atualiza.ExecSQL();
        gravaLog(ARecurso, 0, AIdAPI, status, chaveRomaneio(), textoLogin, resposta, QStringLiteral("Atualização Token"),
                 true);
    } catch (const rtl::Exception& e) {
        if (status != 0) vStatusCode = status;
        vRecurso = QStringLiteral("Authenticate");
        vJsonEnvio = mascaraSegredos(textoLogin);
        vIdentificador = QStringLiteral("Validação Token Pendente");
        const QString retorno = resposta.isEmpty() ? e.Message() : resposta;
        linha(QStringLiteral("Erro ao executar ") + mascaraSegredos(resposta), CorLog::vermelho);
        vErro = true;
        gravaLog(ARecurso, 0, AIdAPI, 999, chaveRomaneio(), textoLogin, retorno,
                 QStringLiteral("Atualização Token Falha"), false);
    }
}

// ---------------------------------------------------------------------------
// Common frame of a resource operation

bool IntegracaoMonitoramentoViagens::executaRecurso(double AIdAPI, const QString& ARecurso,
                                                    const OperacaoRecurso& op) {
    if (!op.passoAposVerificacao) linha(op.passo, CorLog::preto);
    localizaRecurso(AIdAPI, ARecurso);
    if (!verificaRecurso(ARecurso, AIdAPI, op.rotulo)) {
        if (op.abortaSemRecurso) rtl::Abort();
        vErro = true;
        return false;
    }
    if (op.passoAposVerificacao) linha(op.passo, CorLog::preto);

    QString corpo;
    int status = 0;
    QString resposta;
    try {
        QString endereco = Q_ParametrosIntegracao.campoTexto("recurso");
        for (const auto& [marca, valor] : op.substituicoes) endereco.replace(marca, rede::codificaComponente(valor));
        for (const QString& valor : op.sufixos) endereco += rede::codificaComponente(valor);
        if (!op.consulta.isEmpty()) {
            QStringList pares;
            for (const auto& [nome, valor] : op.consulta)
                pares << rede::codificaComponente(nome) + u'=' + rede::codificaComponente(valor);
            endereco += u'?' + pares.join(u'&');
        }
        rede::RequisicaoHttp req;  // the request's defaults: GET, 30 s, redirects, JSON preferred
        req.endereco = endereco;
        for (const auto& [nome, valor] : op.cabecalhos) req.adicionaCabecalho(nome, valor);
        req.metodo = op.metodo;
        req.defineCorpoJson(op.corpo);
        corpo = QString::fromUtf8(rede::textoJson(op.corpo));
        const rede::RespostaHttp r = chama(req, status, resposta);
        if (status == 200 && getCamposJsonString(resposta, QStringLiteral("success")) == QLatin1String("true")) {
            vStatusCode = status;
            const QString id = getCamposJsonString(resposta, op.campoRetorno);
            if (op.armazena) op.armazena(id);
            if (!op.textoSucesso.isEmpty()) linha(op.textoSucesso, CorLog::verde);
            GravaLogIntegracao(ARecurso, 0, AIdAPI, status, op.chaveRetornada ? id : op.chave, corpo, resposta,
                               op.identificador.isEmpty() ? id : op.identificador);
            return true;
        }
        if (op.recusada) {
            vStatusCode = status;
            return op.recusada();
        }
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const rede::ErroHttp& e) {
        // A status of 500 or more is still an answer.
        if (op.recusada && e.status() != 0) {
            vStatusCode = e.status();
            return op.recusada();
        }
        if (resposta.isEmpty()) resposta = e.Message();
    } catch (const rtl::Exception& e) {
        if (resposta.isEmpty()) resposta = e.Message();
    }
    if (status != 0) vStatusCode = status;
    vRecurso = op.rotulo;
    vJsonEnvio = mascaraSegredos(corpo);
    vIdentificador = op.identificadorPendente;
    linha(op.textoFalha + mascaraSegredos(resposta) + op.conselho, CorLog::vermelho);
    if (op.abortaNaFalha) rtl::Abort();
    return false;
}

QString IntegracaoMonitoramentoViagens::getCamposJsonString(const QString& json, const QString& value) {
    return rede::campoJson(json, value, true);
}

// ---------------------------------------------------------------------------
// Call log

void IntegracaoMonitoramentoViagens::GravaLogIntegracao(const QString& Recurso, int Operacao, double IdApi,
                                                        int StatusCode, const QString& Chave, const QString& JsonEnvio,
                                                        const QString& JsonRetorno, const QString& Identificador) {
    gravaLog(Recurso, Operacao, IdApi, StatusCode, Chave, JsonEnvio, JsonRetorno, Identificador, false);
}

void IntegracaoMonitoramentoViagens::gravaLog(const QString& Recurso, int Operacao, double IdApi, int StatusCode,
                                              const QString& Chave, const QString& JsonEnvio,
                                              const QString& JsonRetorno, const QString& Identificador,
                                              bool tokenArmazenado) {
    const QString palavra = QString::fromUtf8(PALAVRAS_OPERACAO[qBound(0, Operacao, 4)]);
    const Situacao situacao = situacaoDoStatus(StatusCode);
    localizaRecurso(IdApi, Recurso);
    if (Q_ParametrosIntegracao.IsEmpty()) return;

    EntradaLog e;
    e.idRecurso = Q_ParametrosIntegracao.FieldByName(QStringLiteral("id_integracao_recurso")).AsLargeInt();
    e.timestamp = agoraLocal();
    e.identificador = Identificador.isEmpty() ? palavra : Identificador + u' ' + palavra;
    e.chave = Chave;
    e.situacao = situacao.texto;
    e.envio = mascaraSegredos(JsonEnvio);
    const QString retorno = mascaraSegredos(JsonRetorno);
    e.retorno = primeirosCaracteres(retorno, 2000);
    e.mensagem = layoutIntegracao() == QLatin1String("T") ? primeirosCaracteres(mascaraSegredos(vMsgRetorno), 2000)
                                                           : e.retorno;
    e.resolve = situacao.resolve;
    // The login's pointer starts the stored token's 120 minutes: only a new
    // token moves it. The route window's start moves with a completed fetch.
    const bool login = Recurso.compare(RECURSO_LOGIN, Qt::CaseInsensitive) == 0 ||
                       (!recursoLogin_.isEmpty() && Recurso.compare(recursoLogin_, Qt::CaseInsensitive) == 0);
    e.movePonteiro = Recurso.compare(RECURSO_ROTAS, Qt::CaseInsensitive) != 0 && (!login || tokenArmazenado);
    if (pendentes_) {
        pendentes_->push_back(e);
        return;
    }
    escreveLog(e);
}

void IntegracaoMonitoramentoViagens::escreveLog(const EntradaLog& e) {
    const double id = Sequence(QStringLiteral("KAVRO_MAT.SQ_INTEGRACAO_LOG"));
    bd::TQuery insere;
    bd::ConsultaNoModulo(insere, QStringLiteral(
        "INSERT INTO KAVRO_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, IDENTIFICADOR,\n"
        "    CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)\n"
        "VALUES (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,\n"
        "    :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao)"));
    insere.ParamByName(QStringLiteral("id_integracao_log")).SetAsFloat(id);
    insere.ParamByName(QStringLiteral("id_integracao_recurso")).SetValue(rtl::Variant(e.idRecurso));
    insere.ParamByName(QStringLiteral("timestamp_log")).SetAsString(e.timestamp);
    insere.ParamByName(QStringLiteral("identificador")).SetAsString(e.identificador);
    insere.ParamByName(QStringLiteral("chave")).SetAsString(e.chave);
    insere.ParamByName(QStringLiteral("situacao")).SetAsString(e.situacao);
    insere.ParamByName(QStringLiteral("json_envio")).SetAsString(e.envio);
    insere.ParamByName(QStringLiteral("json_retorno")).SetAsString(e.retorno);
    insere.ParamByName(QStringLiteral("mensagem_retorno")).SetAsString(e.mensagem);
    insere.ParamByName(QStringLiteral("resolve_integracao")).SetAsInteger(e.resolve);
    insere.ExecSQL();
    if (!e.movePonteiro) return;
    bd::TQuery ponteiro;
    bd::ConsultaNoModulo(ponteiro, QStringLiteral(
        "UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro_integracao\n"
        "WHERE ID_INTEGRACAO_RECURSO = :id_integracao_recurso"));
    ponteiro.ParamByName(QStringLiteral("ponteiro_integracao")).SetAsString(e.timestamp);
    ponteiro.ParamByName(QStringLiteral("id_integracao_recurso")).SetValue(rtl::Variant(e.idRecurso));
    ponteiro.ExecSQL();
}

IntegracaoMonitoramentoViagens::TransacaoRetorno::TransacaoRetorno(IntegracaoMonitoramentoViagens& dono)
    : dono_(dono) {
    bd::BancoDoModulo().StartTransaction();
    dono_.pendentes_ = new std::vector<EntradaLog>();
}

IntegracaoMonitoramentoViagens::TransacaoRetorno::~TransacaoRetorno() {
    if (!aberta_) return;
    try {
        termina(false);
    } catch (...) {
        // Already leaving through an error: the transaction is gone either way.
    }
}

void IntegracaoMonitoramentoViagens::TransacaoRetorno::Commit() { termina(true); }
void IntegracaoMonitoramentoViagens::TransacaoRetorno::Rollback() { termina(false); }

void IntegracaoMonitoramentoViagens::TransacaoRetorno::termina(bool confirma) {
    if (!aberta_) return;
    aberta_ = false;
    std::unique_ptr<std::vector<EntradaLog>> pendentes(dono_.pendentes_);
    dono_.pendentes_ = nullptr;
    if (confirma)
        bd::BancoDoModulo().Commit();
    else
        bd::BancoDoModulo().Rollback();
    for (const EntradaLog& e : *pendentes) dono_.escreveLog(e);
}

// ---------------------------------------------------------------------------
// Entry handlers

void IntegracaoMonitoramentoViagens::executaEntrada(Entrada entrada, const Execucao& execucao) {
    static const char* const acoes[] = {"Envia Pedido", "Processa Retorno", "Envia Carga", "Cancela Rota"};
    actionButton = QString::fromUtf8(acoes[int(entrada)]);
    if (entrada != Entrada::CancelaRota) {
        vRecurso.clear();
        vJsonEnvio.clear();
        vJsonRetorno.clear();
        vIdentificador.clear();
    }
    QString mensagem;
    try {
        execucao(vIdApi, layoutIntegracao());
        return;
    } catch (const rtl::EAbort&) {
        mensagem = TEXTO_ABORT;
    } catch (const rtl::Exception& e) {
        mensagem = e.Message();
    } catch (const std::exception& e) {
        mensagem = QString::fromUtf8(e.what());
    }
    mensagem = mascaraSegredos(mensagem);
    if (entrada == Entrada::EnviaCarga) {
        switch (vStatusCode) {
            case 400: mensagem = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"); break;
            case 403: mensagem = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"); break;
            case 401: mensagem = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"); break;
            default:
                if (mensagem.compare(TEXTO_ABORT, Qt::CaseInsensitive) == 0) mensagem.clear();
        }
        vJsonRetorno = mensagem;
        linha(mensagem, CorLog::vermelho);
    } else {
        vJsonRetorno = mensagem;
        linha(mensagem, CorLog::preto);
    }
    GravaLogIntegracao(Q_ParametrosIntegracao.campoTexto("nome_recurso"), 0, vIdApi, vStatusCode, chaveRomaneio(),
                       vJsonEnvio, vJsonRetorno, vIdentificador);
}

}  // namespace monitoramento
