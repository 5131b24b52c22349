#include "monitoramento/ConsoleIntegracao.h"

#include <QDateTime>
#include <vector>

#include "base/U_RotinasBD.h"
#include "monitoramento/ServicoMonitoramento.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

SaidaLog::~SaidaLog() = default;

const QString VERIFIQUE_CONSOLE = QStringLiteral(", verifique no console de integração");
const QString VERIQUE_CONSOLE = QStringLiteral(", verique no console de integração");

namespace {

const QString FORMATO_DATA_HORA = QStringLiteral("dd/MM/yyyy HH:mm:ss");
// The resource every run logs in with; its pointer is the token's validity.
const QString RECURSO_LOGIN = QStringLiteral("Authenticate");
// The route resource's pointer is the start of the next route window: only a
// completed route retrieval moves it.
const QString RECURSO_ROTAS = QStringLiteral("obterRotas");
const QString TEXTO_ABORT = QStringLiteral("Operation aborted");
const QString FALHA = QStringLiteral("Falha");
const QString SUCESSO = QStringLiteral("Sucesso");

QString agoraLocal() { return rtl::TDateTime::Now().paraQDateTime().toString(FORMATO_DATA_HORA); }

// The words of TipoRegistro, in its order.
const char* const PALAVRAS_OPERACAO[] = {"INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO", "PATCH"};

// A top-level member's value as text, a boolean as "true" or "false".
QString membroTopo(const rede::Json& objeto, const QString& nome) {
    return rede::textoDoMembro(objeto, nome.toStdString(), rede::Booleano::comoTexto);
}

// A returned id the column holds as it came: a positive integer of at most
// `digitos` digits, without leading zeros.
bool codigoInteiro(const QString& id, int digitos) {
    if (id.isEmpty() || id.size() > digitos || id.at(0) == u'0') return false;
    for (const QChar c : id)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString idInvalido(const QString& campo, const QString& id) {
    return QStringLiteral("O campo \"%1\" da resposta não traz um código inteiro válido: '%2'")
        .arg(campo, textoDoServico(id));
}

}  // namespace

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

std::optional<ErroCapturado> capturaErro(const std::function<void()>& corpo) {
    try {
        corpo();
        return std::nullopt;
    } catch (const rtl::EAbort&) {
        return ErroCapturado{true, TEXTO_ABORT, std::current_exception()};
    } catch (const rtl::Exception& e) {
        return ErroCapturado{false, e.Message(), std::current_exception()};
    } catch (const std::exception& e) {
        return ErroCapturado{false, QString::fromUtf8(e.what()), std::current_exception()};
    }
}

// ---------------------------------------------------------------------------

struct ConsoleIntegracao::EntradaLog {
    qint64 idRecurso;
    QString timestamp, identificador, chave, situacao, envio, retorno, mensagem;
    int resolve;
    bool movePonteiro;
};

ConsoleIntegracao::ConsoleIntegracao(SaidaLog& saida) : saida_(saida) {
    bd::consultaNoModulo(
        Q_Parametros,
        QStringLiteral(
            "SELECT LAYOUT_INTEGRACAO, ID_API_CARGA_PATHFIND, ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO, ID_API_RAVEX,\n"
            "       ID_EMPRESA_RAVEX, ID_EMBARCADOR_RAVEX, ID_API_APISUL, CNPJ_EMBARCADOR_APISULLOG\n"
            "FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
    bd::consultaNoModulo(
        Q_Romaneio,
        QStringLiteral(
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
            "       F.ID_MOTORISTA_TRAFEGUS AS id_motorista_trafegus, R.POLYLINE_ROTEIRIZADOR AS "
            "polyline_roteirizador\n"
            "FROM KAVRO_VEN.PEDIDO P\n"
            "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
            "JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
            "LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
            "LEFT JOIN KAVRO_VEN.ENTIDADE EM ON EM.ID_ENTIDADE = F.ID_ENTIDADE\n"
            "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
            "ORDER BY P.SEQUENCIAL_PEDIDO"));
    bd::consultaNoModulo(
        Q_ValidaStatusRomaneio,
        QStringLiteral(
            "SELECT COALESCE(STATUS_MONITORAMENTO, 0) AS STATUS_MONITORAMENTO,\n"
            // Without a "/" the number is null and the year is the whole text.
            "       CASE WHEN INSTR(ID_INTEGRACAO_APISUL, '/') > 0\n"
            "            THEN SUBSTR(ID_INTEGRACAO_APISUL, 1, INSTR(ID_INTEGRACAO_APISUL, '/') - 1) END AS NumeroSMP,\n"
            "       CASE WHEN INSTR(ID_INTEGRACAO_APISUL, '/') > 0\n"
            "            THEN SUBSTR(ID_INTEGRACAO_APISUL, INSTR(ID_INTEGRACAO_APISUL, '/') + 1)\n"
            "            ELSE ID_INTEGRACAO_APISUL END AS AnoSMP\n"
            "FROM KAVRO_VEN.ROMANEIO\n"
            "WHERE CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    bd::consultaNoModulo(
        Q_ValidaRotaIdRomaneio,
        QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO\n"
                       "WHERE CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
                       "  AND ROTA_MONITORAMENTO_ID IS NULL\n"
                       "ORDER BY SEQUENCIAL_PEDIDO"));
    bd::consultaNoModulo(
        Q_ValidaRotaMonitoramentoPOI,
        QStringLiteral("SELECT DISTINCT ROTA_MONITORAMENTO_POI, ROTA_MONITORAMENTO_ID FROM KAVRO_VEN.PEDIDO\n"
                       "WHERE CODIGO_EMPRESA = :codigo_empresa AND SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
                       "  AND ROTA_MONITORAMENTO_POI IS NOT NULL\n"
                       "ORDER BY ROTA_MONITORAMENTO_ID, ROTA_MONITORAMENTO_POI"));
    // Oracle reads an empty text as NULL: so do the checks of the login.
    const QString juncao = QStringLiteral(
        "FROM KAVRO_MAT.INTEGRACAO_API A\n"
        "JOIN KAVRO_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API\n"
        "WHERE A.ID_INTEGRACAO_API = :id_integracao_api AND UPPER(R.NOME_RECURSO) = UPPER(:nome_recurso)");
    bd::consultaNoModulo(
        Q_ParametrosIntegracao,
        QStringLiteral("SELECT A.ID_INTEGRACAO_API AS id_integracao_api, A.NOME AS integracao,\n"
                       "       NULLIF(TRIM(A.DOMINIO), '') AS operador, NULLIF(TRIM(A.USUARIO), '') AS usuario,\n"
                       "       NULLIF(TRIM(A.SENHA), '') AS senha, NULLIF(TRIM(A.TOKEN), '') AS token,\n"
                       "       UPPER(R.NOME_RECURSO) AS nome_recurso,\n"
                       "       COALESCE(A.URL, '') || COALESCE(R.STORED_PROCEDURE, '') AS recurso,\n"
                       "       R.ID_INTEGRACAO_RECURSO AS id_integracao_recurso,\n"
                       "       R.PONTEIRO_INTEGRACAO AS dataInicial,\n"
                       "       STRFTIME('%d/%m/%Y %H:%M:%S', \"SYSDATE\"(), '+1 day') AS dataFinal\n") +
            juncao);
    // The pointer is kept as dd/mm/yyyy hh24:mi:ss text.
    const QString ponteiro = QStringLiteral(
        "SUBSTR(R.PONTEIRO_INTEGRACAO, 7, 4) || '-' || SUBSTR(R.PONTEIRO_INTEGRACAO, 4, 2) || '-' ||\n"
        "SUBSTR(R.PONTEIRO_INTEGRACAO, 1, 2) || ' ' || SUBSTR(R.PONTEIRO_INTEGRACAO, 12, 8)");
    bd::consultaNoModulo(
        Q_ValidaToken,
        QStringLiteral(
            "SELECT A.NOME AS integracao, UPPER(R.NOME_RECURSO) AS nome_recurso, NULLIF(TRIM(A.TOKEN), '') AS token,\n"
            "       R.PONTEIRO_INTEGRACAO AS ponteiro,\n"
            "       STRFTIME('%d/%m/%Y %H:%M:%S', ") +
            ponteiro +
            QStringLiteral(", '+120 minutes') AS validade_token,\n"
                           "       R.FREQUENCIA AS frequencia\n") +
            juncao);
}

ConsoleIntegracao::~ConsoleIntegracao() = default;

rede::ClienteHttp& ConsoleIntegracao::cliente() {
    if (!cliente_) {
        // A console call ends at its 30-second time-out, however the answer
        // trickles in, or sooner when the settings say so.
        rede::ConfiguracaoRede configuracao = rede::ConfiguracaoRede::le();
        configuracao.prazoChamadaMs = qMin(configuracao.prazoChamadaMs, 30000);
        cliente_ = std::make_unique<rede::ClienteHttp>(configuracao);
    }
    return *cliente_;
}

QString ConsoleIntegracao::chaveRomaneio() const { return QString::number(contexto.romaneio); }

QString ConsoleIntegracao::layout() const { return Q_Parametros.campoTexto(QStringLiteral("LAYOUT_INTEGRACAO")); }

QString ConsoleIntegracao::parametro(const QString& coluna) const { return Q_Parametros.campoTexto(coluna); }

QString ConsoleIntegracao::abreParametros() {
    Q_Parametros.Close();
    Q_Parametros.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(contexto.codigoEmpresa);
    Q_Parametros.Open();
    QString legenda;
    if (const DescricaoServico* s = descricaoServico(layout())) {
        contexto.idApi = Q_Parametros.FieldByName(QLatin1String(s->colunaApi)).AsLargeInt();
        legenda = QStringLiteral("Integração Monioramento de Viagem - ") + QLatin1String(s->nome);
    }
    carregaRomaneio();
    return legenda;
}

void ConsoleIntegracao::carregaRomaneio() {
    Q_Romaneio.Close();
    Q_Romaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(contexto.codigoEmpresa);
    Q_Romaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(contexto.romaneio);
    Q_Romaneio.Open();
}

QString ConsoleIntegracao::campoCodTransportador() const {
    const ServicoMonitoramento* s = servico();
    return s ? s->campoMotorista() : QStringLiteral("id_entidade_motorista");
}

void ConsoleIntegracao::registra(ServicoMonitoramento& s) { servicos_.push_back(&s); }

void ConsoleIntegracao::retira(ServicoMonitoramento& s) { std::erase(servicos_, &s); }

ServicoMonitoramento* ConsoleIntegracao::servico(const QString& letra) const {
    for (ServicoMonitoramento* s : servicos_)
        if (letra == QLatin1String(s->descricao().letra)) return s;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The call state

void ConsoleIntegracao::aplica(const MudancaEstado& m) {
    if (m.status) estado_.status = *m.status;
    if (m.recurso) estado_.recurso = *m.recurso;
    if (m.envio) estado_.envio = *m.envio;
    if (m.retorno) estado_.retorno = *m.retorno;
    if (m.identificador) estado_.identificador = *m.identificador;
    if (m.mensagem) estado_.mensagem = *m.mensagem;
}

void ConsoleIntegracao::falha(const MudancaEstado& m) {
    aplica(m);
    if (m.erro) erro_ = true;
}

void ConsoleIntegracao::sucesso(const MudancaEstado& m) { aplica(m); }

void ConsoleIntegracao::limpaEstado() {
    estado_.recurso.clear();
    estado_.envio.clear();
    estado_.retorno.clear();
    estado_.identificador.clear();
}

void ConsoleIntegracao::falhaAntesDaChamada(const QString& rotulo, const QString& identificador, const QString& texto) {
    falha({.status = 999, .recurso = rotulo, .envio = QString(), .identificador = identificador});
    linha(texto, CorLog::vermelho);
}

// ---------------------------------------------------------------------------
// Settings check

bool ConsoleIntegracao::validaParametrizacao(const QString& AIntegracao) {
    Q_ValidaStatusRomaneio.Close();
    Q_ValidaStatusRomaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(contexto.codigoEmpresa);
    Q_ValidaStatusRomaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(contexto.romaneio);
    Q_ValidaStatusRomaneio.Open();
    const int status = Q_ValidaStatusRomaneio.IsEmpty()
                           ? 0
                           : Q_ValidaStatusRomaneio.FieldByName(QStringLiteral("STATUS_MONITORAMENTO")).AsInteger();
    ServicoMonitoramento* s = servico(AIntegracao);
    VerificacaoParametrizacao v(*this, s ? &s->descricao() : nullptr, status);
    if (s)
        s->verificaParametrizacao(v);
    else
        v.verificaSituacao({}, {}, {});
    return v.resultado;
}

VerificacaoParametrizacao::VerificacaoParametrizacao(ConsoleIntegracao& c, const DescricaoServico* s, int st)
    : console(c), status(st), acao(c.contexto.acao), romaneio(c.chaveRomaneio()), servico_(s) {}

void VerificacaoParametrizacao::reprova(const QString& rotulo, const QString& identificador, const QString& texto) {
    console.falha({.status = 999, .recurso = rotulo, .envio = QString(), .identificador = identificador});
    console.linha(texto, CorLog::vermelho);
    console.marcaErro();
    resultado = false;
}

bool VerificacaoParametrizacao::exigeApi() {
    if (servico_ && !console.parametros().campoNuloOuVazio(servico_->colunaApi)) return true;
    reprova(QStringLiteral("Parametrização"), QStringLiteral("API não encontrada"),
            QStringLiteral("Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique "
                           "nos Parâmetros Comerciais, aba Sistema Monitoramento"));
    return false;
}

void VerificacaoParametrizacao::verificaSituacao(const QString& rotulo, const QString& textoEncerrada,
                                                 const QString& textoEmCurso) {
    auto marca = [&]() {
        MudancaEstado m{.status = 999, .envio = QString(), .identificador = romaneio};
        if (!rotulo.isEmpty()) m.recurso = rotulo;
        console.falha(m);
    };
    auto falhaMarcada = [&](const QString& texto) {
        if (texto.isEmpty()) return;
        console.linha(texto, CorLog::vermelho);
        console.marcaErro();
        resultado = false;
    };
    if (status == 0 && acao == QLatin1String("Resolve")) {
        marca();
        falhaMarcada(QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
    }
    if (status == 3 && (acao == QLatin1String("Envia") || acao == QLatin1String("Resolve"))) {
        marca();
        falhaMarcada(textoEncerrada);
    }
    if (status == 2 && acao == QLatin1String("Envia")) {
        marca();
        falhaMarcada(textoEmCurso);
    }
}

qint64 ConsoleIntegracao::sequencia(const QString& nome) {
    // The shared routine checks the name is one before any statement is built.
    return proximaChave(nome);
}

// ---------------------------------------------------------------------------
// Console resources

void ConsoleIntegracao::localizaRecurso(qint64 idApi, const QString& recurso) {
    Q_ParametrosIntegracao.Close();
    Q_ParametrosIntegracao.ParamByName(QStringLiteral("id_integracao_api")).SetAsLargeInt(idApi);
    Q_ParametrosIntegracao.ParamByName(QStringLiteral("nome_recurso")).SetAsString(recurso);
    Q_ParametrosIntegracao.Open();
}

bool ConsoleIntegracao::verificaRecurso(const QString& recurso, qint64 idApi, const QString& rotulo) {
    bool ok = true;
    if (Q_ParametrosIntegracao.campoNuloOuVazio(QStringLiteral("usuario")) ||
        Q_ParametrosIntegracao.campoNuloOuVazio(QStringLiteral("senha"))) {
        falhaAntesDaChamada(rotulo, QStringLiteral("Autenticação Pendente"),
                            QStringLiteral("Atenção, recurso login não parametrizado no Console de Integração"));
        ok = false;
    }
    if (Q_ParametrosIntegracao.campoTexto(QStringLiteral("nome_recurso")) != recurso.toUpper()) {
        falhaAntesDaChamada(rotulo, QStringLiteral("Recurso Pendente"),
                            QStringLiteral("Atenção, recurso ") + recurso +
                                QStringLiteral(" não parametrizado na API ") + QString::number(idApi) +
                                QStringLiteral(", verifique no console de Integração."));
        ok = false;
    }
    return ok;
}

void ConsoleIntegracao::chama(const rede::RequisicaoHttp& req, Resposta& r, bool objeto) {
    try {
        const rede::RespostaHttp h = cliente().executa(req);
        r.status = h.status;
        r.texto = h.texto;
    } catch (const rede::ErroHttp& e) {
        // A status of 500 or more, or no answer: what came is kept for the log.
        r.status = e.status();
        r.texto = e.texto();
        r.erro = e.Message();
        throw;
    }
    if (!objeto) return;
    r.json = rede::leJson(r.texto);
    if (!r.json.is_object()) throw rtl::Exception(QStringLiteral("Resposta JSON inválida: não é um objeto"));
}

// ---------------------------------------------------------------------------
// Authentication

bool ConsoleIntegracao::tokenValido() {
    if (Q_ValidaToken.campoNuloOuVazio(QStringLiteral("token")) ||
        Q_ValidaToken.campoNuloOuVazio(QStringLiteral("validade_token")))
        return false;
    const QDateTime validade =
        QDateTime::fromString(Q_ValidaToken.campoTexto(QStringLiteral("validade_token")), FORMATO_DATA_HORA);
    if (!validade.isValid()) return false;
    return rtl::TDateTime::Now().paraQDateTime() <= validade;
}

bool ConsoleIntegracao::autentica(qint64 idApi, const QString& recurso) {
    recursoLogin_ = recurso;
    linha(QStringLiteral("Executando Autenticação"), CorLog::preto);
    localizaRecurso(idApi, recurso);
    if (!verificaRecurso(recurso, idApi, QStringLiteral("Authenticate"))) marcaErro();
    if (erro_) rtl::Abort();

    const DescricaoServico* servico = descricaoServico(layout());
    const Login login = servico ? servico->login : Login::nenhum;
    if (login == Login::basica) {
        cliente().autenticacaoBasica(Q_ParametrosIntegracao.campoTexto(QStringLiteral("usuario")),
                                     Q_ParametrosIntegracao.campoTexto(QStringLiteral("senha")));
        return true;
    }
    if (login == Login::nenhum) return true;

    bool resultado = true;
    Q_ValidaToken.Close();
    Q_ValidaToken.ParamByName(QStringLiteral("id_integracao_api")).SetAsLargeInt(idApi);
    Q_ValidaToken.ParamByName(QStringLiteral("nome_recurso")).SetAsString(recurso);
    Q_ValidaToken.Open();
    if (tokenValido()) {
        tokenAcesso_ = Q_ValidaToken.campoTexto(QStringLiteral("token"));
    } else {
        solicitaToken(idApi, recurso, *servico);
        resultado = !erro_;
    }
    // Reused, refreshed or failed: the bearer carries the token held now.
    cliente().tokenPortador(tokenAcesso_);
    return resultado;
}

void ConsoleIntegracao::solicitaToken(qint64 AIdAPI, const QString& ARecurso, const DescricaoServico& servico) {
    QString textoLogin;
    Resposta r;
    const auto erro = capturaErro([&] {
        rede::RequisicaoHttp req;
        req.metodo = "POST";
        req.endereco = Q_ParametrosIntegracao.campoTexto("recurso");
        if (servico.login == Login::tokenSenha) {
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
        cliente().semAutenticacao();
        chama(req, r, false);
        const rede::Json corpo = rede::leJson(r.texto);
        const char* campo = servico.campoToken;
        if (!corpo.is_object() || !corpo.contains(campo) || !corpo[campo].is_string() ||
            corpo[campo].get<std::string>().empty())
            throw rtl::Exception(QStringLiteral("Token não recebido"));
        tokenAcesso_ = QString::fromStdString(corpo[campo].get<std::string>());

        UnidadeChamada unidade;
        bd::TQuery atualiza;
        bd::consultaNoModulo(
            atualiza,
            QStringLiteral(
                "UPDATE KAVRO_MAT.INTEGRACAO_API SET TOKEN = :token WHERE ID_INTEGRACAO_API = :id_integracao_api"));
        atualiza.ParamByName(QStringLiteral("token")).SetAsString(tokenAcesso_);
        atualiza.ParamByName(QStringLiteral("id_integracao_api"))
            .SetAsLargeInt(Q_ParametrosIntegracao.FieldByName(QStringLiteral("id_integracao_api")).AsLargeInt());
        atualiza.ExecSQL();
        gravaLogInterno(ARecurso, TipoRegistro::inclusao, AIdAPI, r.status, chaveRomaneio(), textoLogin, r.texto,
                        QStringLiteral("Atualização Token"), true);
        unidade.confirma();
    });
    if (!erro) return;
    if (erro->aborto) erro->repassa();
    // What came, or why nothing did.
    const QString resposta = r.texto.isEmpty() ? r.erro : r.texto;
    MudancaEstado m{.recurso = QStringLiteral("Authenticate"),
                    .envio = mascaraSegredos(textoLogin),
                    .identificador = QStringLiteral("Validação Token Pendente"),
                    .erro = true};
    if (r.status != 0) m.status = r.status;
    falha(m);
    linha(QStringLiteral("Erro ao executar ") +
              (r.texto.isEmpty() ? mascaraSegredos(resposta) : textoDoServico(resposta)),
          CorLog::vermelho);
    gravaLogInterno(ARecurso, TipoRegistro::inclusao, AIdAPI, 999, chaveRomaneio(), textoLogin,
                    resposta.isEmpty() ? erro->texto : resposta, QStringLiteral("Atualização Token Falha"), false);
}

// ---------------------------------------------------------------------------
// Intents of the creating calls

namespace {
void defineChave(bd::TQuery& q, qint64 idApi, const Intencao& i) {
    q.ParamByName(QStringLiteral("id_integracao_api")).SetAsLargeInt(idApi);
    q.ParamByName(QStringLiteral("operacao")).SetAsString(i.operacao);
    q.ParamByName(QStringLiteral("chave")).SetAsString(i.chave);
}
const QString CHAVE_INTENCAO =
    QStringLiteral("WHERE ID_INTEGRACAO_API = :id_integracao_api AND OPERACAO = :operacao AND CHAVE = :chave");
}  // namespace

std::optional<QString> ConsoleIntegracao::intencaoAberta(qint64 idApi, const Intencao& i) {
    bd::ConsultaModulo q(QStringLiteral("SELECT DATA_INTENCAO FROM KAVRO_MAT.INTEGRACAO_INTENCAO\n") + CHAVE_INTENCAO);
    defineChave(q, idApi, i);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    const bd::TField& data = q.FieldByName(QStringLiteral("DATA_INTENCAO"));
    return data.IsNull() ? QString() : data.AsDateTime().paraQDateTime().toString(FORMATO_DATA_HORA);
}

void ConsoleIntegracao::anotaIntencao(qint64 idApi, const Intencao& i) {
    UnidadeChamada unidade;
    encerraIntencao(idApi, i);
    bd::ConsultaModulo q(QStringLiteral(
        "INSERT INTO KAVRO_MAT.INTEGRACAO_INTENCAO (ID_INTEGRACAO_API, OPERACAO, CHAVE, SEQUENCIAL_ROMANEIO,\n"
        "    DATA_INTENCAO, USUARIO)\n"
        "VALUES (:id_integracao_api, :operacao, :chave, :sequencial_romaneio, (SELECT SYSDATE FROM DUAL),\n"
        "    (SELECT USER FROM DUAL))"));
    defineChave(q, idApi, i);
    q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(contexto.romaneio);
    q.ExecSQL();
    unidade.confirma();
}

void ConsoleIntegracao::encerraIntencao(qint64 idApi, const Intencao& i) {
    bd::ConsultaModulo q(QStringLiteral("DELETE FROM KAVRO_MAT.INTEGRACAO_INTENCAO\n") + CHAVE_INTENCAO);
    defineChave(q, idApi, i);
    q.ExecSQL();
}

QString ConsoleIntegracao::pendencia(const QString& oQue, const QString& servico, const QString& quando,
                                     const QString& rotulo, const Intencao& i) {
    falha(
        {.status = 999, .recurso = rotulo, .envio = QString(), .identificador = rotulo + QStringLiteral(" Pendente")});
    marcaErro();
    const QString texto =
        QStringLiteral(
            "Atenção! O envio %1 do romaneio %2 ao %3%4 não teve a resposta registrada. Verifique no %3 "
            "o que há para este romaneio e, conferido, remova a pendência (KAVRO_MAT.INTEGRACAO_INTENCAO, "
            "operação %5, chave %6): README, \"Pendências de envio\".")
            .arg(oQue, chaveRomaneio(), servico, quando.isEmpty() ? QString() : QStringLiteral(" em ") + quando,
                 i.operacao, i.chave);
    linha(texto, CorLog::vermelho);
    return texto;
}

// ---------------------------------------------------------------------------
// The frame of a resource call

ConsoleIntegracao::UnidadeChamada::UnidadeChamada() : banco_(bd::bancoDoModulo()) {
    if (banco_.InTransaction()) return;  // a route retrieval's: its own commit decides
    banco_.StartTransaction();
    iniciou_ = true;
}

ConsoleIntegracao::UnidadeChamada::~UnidadeChamada() {
    if (!iniciou_ || confirmada_ || !banco_.InTransaction()) return;
    try {
        banco_.Rollback();
    } catch (const std::exception& e) {
        qWarning("Falha ao desfazer a chamada: %s", e.what());
    }
}

void ConsoleIntegracao::UnidadeChamada::confirma() {
    if (iniciou_) banco_.Commit();
    confirmada_ = true;
}

bool ConsoleIntegracao::julga(const Operacao& op, const Resposta& r) const {
    // A creating call's answer that names its id's field and leaves it empty
    // is no answer one may judge: it says nothing of what was created.
    if (op.digitosId > 0 && !op.intencao.vazia() && r.json.is_object() &&
        r.json.contains(op.campoRetorno.toStdString()) && membroTopo(r.json, op.campoRetorno).isEmpty())
        throw rtl::Exception(idInvalido(op.campoRetorno, QString()));
    switch (op.sucesso.tipo) {
        case Sucesso::sucessoVerdadeiro:
            return r.status == 200 && campoJson(r.texto, QStringLiteral("success")) == QLatin1String("true");
        case Sucesso::status: return r.status == op.sucesso.status;
        case Sucesso::campo: return !campoJson(r.texto, op.sucesso.campo).isEmpty();
        case Sucesso::membro: {
            const QString valor = membroTopo(r.json, op.sucesso.campo);
            if (valor.isEmpty())
                throw rtl::Exception(QStringLiteral("Campo \"%1\" não encontrado na resposta").arg(op.sucesso.campo));
            return valor == op.sucesso.valor;
        }
    }
    return false;
}

QString ConsoleIntegracao::idRetornado(const Operacao& op, const Resposta& r) const {
    const QString id = op.idNoTopo ? membroTopo(r.json, op.campoRetorno) : campoJson(r.texto, op.campoRetorno);
    if (id.isEmpty() && (op.idNoTopo || op.exigeId))
        throw rtl::Exception(QStringLiteral("Campo \"%1\" não encontrado na resposta").arg(op.campoRetorno));
    if (op.digitosId > 0 && !codigoInteiro(id, op.digitosId)) throw rtl::Exception(idInvalido(op.campoRetorno, id));
    return id;
}

QString ConsoleIntegracao::enviado(const Operacao& op, Operacao::Envio modo, const QString& endereco, bool naFalha) {
    switch (modo) {
        case Operacao::Envio::corpo: return QString::fromUtf8(op.corpo);
        case Operacao::Envio::endereco: return naFalha ? op.textoEnvio + endereco : endereco;
        case Operacao::Envio::texto: return op.textoEnvio;
    }
    return QString();
}

bool ConsoleIntegracao::concluiSucesso(qint64 idApi, const QString& recurso, const Operacao& op, const Resposta& r,
                                       const QString& endereco) {
    if (op.defineStatus) sucesso({.status = r.status});
    if (op.aoSucesso && !op.aoSucesso(r)) return false;
    const QString id = idRetornado(op, r);
    // What the call stored and marked, the intent it ends and its entry, commit together.
    UnidadeChamada unidade;
    if (op.destino.tabela) {
        bd::ConsultaModulo grava(QStringLiteral("UPDATE %1 SET %2 = :id WHERE %3 = :chave")
                                     .arg(QLatin1String(op.destino.tabela), QLatin1String(op.destino.coluna),
                                          QLatin1String(op.destino.chave)));
        grava.ParamByName(QStringLiteral("id")).SetAsString(id);
        grava.ParamByName(QStringLiteral("chave")).SetValue(op.chaveDestino);
        grava.ExecSQL();
    }
    if (op.armazena) op.armazena(id);
    for (const Intencao* i : {&op.intencao, &op.liquida})
        if (!i->vazia()) encerraIntencao(idApi, *i);
    if (op.mensagemSucesso) sucesso({.mensagem = SUCESSO});
    const RegistroSucesso& g = op.registro;
    if (g.grava)
        gravaLog(recurso, g.tipo, idApi, r.status, g.chaveRetornada ? id : op.chave,
                 enviado(op, g.envio, endereco, false), r.texto, g.identificador.isEmpty() ? id : g.identificador);
    unidade.confirma();
    if (!op.textoSucesso.isEmpty()) linha(op.textoSucesso, op.corSucesso);
    return true;
}

bool ConsoleIntegracao::recusa(const Operacao& op, const Resposta& r) {
    if (op.statusNaRecusa) sucesso({.status = r.status});
    if (op.aoRecusar) return op.aoRecusar(r);
    switch (op.recusa) {
        case Recusa::falha: throw rtl::Exception(QStringLiteral("Resposta sem sucesso"));
        case Recusa::aviso: linha(op.textoRecusa, op.corRecusa); break;
        case Recusa::respostaComErro: marcaErro(); [[fallthrough]];
        case Recusa::resposta: linha(textoDoServico(r.texto), CorLog::vermelho); break;
        case Recusa::respostaFalsa:
            if (campoJson(r.texto, QStringLiteral("success")) == QLatin1String("false"))
                linha(textoDoServico(r.texto), CorLog::vermelho);
            break;
        case Recusa::nada: break;
    }
    return true;
}

bool ConsoleIntegracao::executa(qint64 idApi, const QString& recurso, Operacao op) {
    if (!op.passo.isEmpty() && !op.passoAposVerificacao) linha(op.passo, CorLog::preto);
    localizaRecurso(idApi, recurso);
    if (!verificaRecurso(recurso, idApi, op.rotulo)) {
        if (op.abortaSemRecurso) rtl::Abort();
        marcaErro();
        return false;
    }
    if (!op.passo.isEmpty() && op.passoAposVerificacao) linha(op.passo, CorLog::preto);
    if (op.aposVerificacao) op.aposVerificacao(op);

    rede::RequisicaoHttp req;  // the request's defaults: GET, 30 s, redirects, JSON preferred
    req.endereco = Q_ParametrosIntegracao.campoTexto(QStringLiteral("recurso"));
    for (const auto& [marca, valor] : op.substituicoes) req.endereco.replace(marca, rede::codificaComponente(valor));
    for (const QString& valor : op.sufixos) req.endereco += rede::codificaComponente(valor);
    req.endereco += op.complemento;
    for (const auto& [nome, valor] : op.cabecalhos) req.adicionaCabecalho(nome, valor);
    req.metodo = op.metodo;
    req.defineCorpo(op.corpo, "application/json");
    if (op.limpaMensagem) estado_.mensagem.clear();

    Resposta r{.endereco = req.endereco, .enviado = QString::fromUtf8(op.corpo)};
    bool resultado = false;
    bool anotada = false;  // the creating call's intent, committed
    const auto erro = capturaErro([&] {
        if (!op.intencao.vazia()) {
            anotaIntencao(idApi, op.intencao);
            anotada = true;
        }
        try {
            chama(req, r, op.respostaObjeto);
        } catch (const rede::ErroHttp& e) {
            // Where the answer need not be an object, a status of 500 or more is judged as an answer.
            if (op.respostaObjeto || e.status() == 0) throw;
        }
        if (op.aposResposta) op.aposResposta(r);
        if (julga(op, r)) {
            resultado = concluiSucesso(idApi, recurso, op, r, req.endereco);
        } else {
            // The service answered that it did not create, or does not hold
            // what the lookup asked for.
            if (anotada) encerraIntencao(idApi, op.intencao);
            if (!op.liquida.vazia()) encerraIntencao(idApi, op.liquida);
            anotada = false;
            resultado = recusa(op, r);
        }
    });
    if (!erro) return resultado;
    // A service that refused the call (400 to 499) created nothing; any other
    // failure leaves the intent to the next run.
    if (anotada && r.status >= 400 && r.status <= 499) {
        if (const auto e = capturaErro([&] { encerraIntencao(idApi, op.intencao); }))
            qWarning("Falha ao encerrar a intenção: %s", qPrintable(e->texto));
    }

    const NaFalha& f = op.naFalha;
    MudancaEstado m{.erro = f.erro};
    if (f.status == NaFalha::Status::sempre ||
        (r.status != 0 && (f.status == NaFalha::Status::seVeio || !erro->aborto)))
        m.status = r.status;
    if (f.recurso) m.recurso = op.recursoFalha.isEmpty() ? op.rotulo : op.recursoFalha;
    if (f.envio) m.envio = mascaraSegredos(enviado(op, op.envioFalha, req.endereco, true));
    if (f.identificador) m.identificador = op.identificadorPendente;
    if (f.mensagem) m.mensagem = FALHA;
    falha(m);
    // What the service sent, cut; else our own text of why.
    QString detalhe;
    if (op.detalheFalha)
        detalhe = textoDoServico(op.detalheFalha());
    else if (f.detalhe == NaFalha::Detalhe::somenteResposta ||
             (f.detalhe == NaFalha::Detalhe::resposta && erro->aborto))
        detalhe = textoDoServico(r.texto);
    else if (f.detalhe == NaFalha::Detalhe::resposta)
        detalhe =
            !r.texto.isEmpty() ? textoDoServico(r.texto) : mascaraSegredos(!r.erro.isEmpty() ? r.erro : erro->texto);
    linha(op.textoFalha + detalhe + op.conselho, CorLog::vermelho);
    // A silent abort caught on the way goes on as one.
    if (f.fim == NaFalha::Fim::repassa) erro->repassa();
    if (f.fim == NaFalha::Fim::aborta || erro->aborto) rtl::Abort();
    return false;
}

QString ConsoleIntegracao::campoJson(const QString& json, const QString& nome) {
    return rede::campoJson(json, nome, true);
}

// ---------------------------------------------------------------------------
// Call log

void ConsoleIntegracao::gravaLog(const QString& recurso, TipoRegistro tipo, qint64 idApi, int status,
                                 const QString& chave, const QString& envio, const QString& retorno,
                                 const QString& identificador) {
    gravaLogInterno(recurso, tipo, idApi, status, chave, envio, retorno, identificador, false);
}

void ConsoleIntegracao::gravaLogInterno(const QString& Recurso, TipoRegistro Operacao, qint64 IdApi, int StatusCode,
                                        const QString& Chave, const QString& JsonEnvio, const QString& JsonRetorno,
                                        const QString& Identificador, bool tokenArmazenado) {
    const QString palavra = QString::fromUtf8(PALAVRAS_OPERACAO[int(Operacao)]);
    const Situacao situacao = situacaoDoStatus(StatusCode);
    localizaRecurso(IdApi, Recurso);
    if (Q_ParametrosIntegracao.IsEmpty()) return;

    EntradaLog e;
    e.idRecurso = Q_ParametrosIntegracao.FieldByName(QStringLiteral("id_integracao_recurso")).AsLargeInt();
    e.timestamp = agoraLocal();
    // The columns' widths: an identifier or a key may carry what a service sent.
    e.identificador =
        primeirosCaracteres(mascaraSegredos(Identificador.isEmpty() ? palavra : Identificador + u' ' + palavra), 200);
    e.chave = primeirosCaracteres(mascaraSegredos(Chave), 60);
    e.situacao = situacao.texto;
    e.envio = mascaraSegredos(JsonEnvio);
    const QString retorno = mascaraSegredos(JsonRetorno);
    e.retorno = primeirosCaracteres(retorno, 2000);
    const DescricaoServico* servico = descricaoServico(layout());
    e.mensagem = servico && servico->mensagemNoRegistro ? primeirosCaracteres(mascaraSegredos(estado_.mensagem), 2000)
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

void ConsoleIntegracao::escreveLog(const EntradaLog& e) {
    const qint64 id = sequencia(QStringLiteral("KAVRO_MAT.SQ_INTEGRACAO_LOG"));
    bd::TQuery insere;
    bd::consultaNoModulo(
        insere,
        QStringLiteral(
            "INSERT INTO KAVRO_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
            "IDENTIFICADOR,\n"
            "    CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)\n"
            "VALUES (:id_integracao_log, :id_integracao_recurso, :timestamp_log, :identificador, :chave, :situacao,\n"
            "    :json_envio, :json_retorno, :mensagem_retorno, :resolve_integracao)"));
    insere.ParamByName(QStringLiteral("id_integracao_log")).SetAsLargeInt(id);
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
    bd::consultaNoModulo(
        ponteiro, QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro_integracao\n"
                                 "WHERE ID_INTEGRACAO_RECURSO = :id_integracao_recurso"));
    ponteiro.ParamByName(QStringLiteral("ponteiro_integracao")).SetAsString(e.timestamp);
    ponteiro.ParamByName(QStringLiteral("id_integracao_recurso")).SetValue(rtl::Variant(e.idRecurso));
    ponteiro.ExecSQL();
}

ConsoleIntegracao::TransacaoRetorno::TransacaoRetorno(ConsoleIntegracao& console) : console_(console) {
    guarda_.emplace(bd::bancoDoModulo());
    console_.pendentes_.emplace();
}

ConsoleIntegracao::TransacaoRetorno::~TransacaoRetorno() {
    try {
        Rollback();
    } catch (...) {
        // Already leaving through an error: the transaction is gone either way.
    }
}

void ConsoleIntegracao::TransacaoRetorno::Commit(const std::function<void(bd::TransacaoGuard&)>& confirma) {
    if (!guarda_) return;
    // Should any of this fail, the way out rolls back and writes them after.
    for (const EntradaLog& e : *console_.pendentes_) console_.escreveLog(e);
    if (confirma)
        confirma(*guarda_);
    else
        guarda_->Commit();
    guarda_.reset();
    console_.pendentes_.reset();
}

void ConsoleIntegracao::TransacaoRetorno::Rollback() {
    if (!guarda_) return;
    guarda_.reset();  // rolls back
    const std::vector<EntradaLog> pendentes = std::move(*console_.pendentes_);
    console_.pendentes_.reset();
    if (pendentes.empty()) return;
    UnidadeChamada unidade;
    for (const EntradaLog& e : pendentes) console_.escreveLog(e);
    unidade.confirma();
}

// ---------------------------------------------------------------------------
// Handlers

bool ConsoleIntegracao::executaTratador(const Tratador& t, const std::function<void()>& execucao) {
    contexto.acao = t.acao;
    if (t.limpaEstado) limpaEstado();
    const auto erro = capturaErro(execucao);
    if (!erro) return true;
    QString mensagem = mascaraSegredos(erro->texto);
    if (t.textos != Tratador::Textos::nenhum) {
        // By the status of the last call: the call state's, or the client's last answer's.
        const int status = t.textos == Tratador::Textos::doEstado ? estado_.status : cliente().ultimaResposta().status;
        if (status == 400 || (status == 404 && t.textos == Tratador::Textos::daResposta))
            mensagem = QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
        else if (status == 403)
            mensagem = QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet");
        else if (status == 401)
            mensagem = QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
        else if (mensagem.compare(TEXTO_ABORT, Qt::CaseInsensitive) == 0)
            mensagem.clear();
    }
    estado_.retorno = mensagem;
    linha(mensagem, t.textos == Tratador::Textos::nenhum ? CorLog::preto : CorLog::vermelho);
    gravaLog(t.recursoDoEstado ? estado_.recurso : Q_ParametrosIntegracao.campoTexto(QStringLiteral("nome_recurso")),
             TipoRegistro::inclusao, contexto.idApi, estado_.status, chaveRomaneio(), estado_.envio, estado_.retorno,
             estado_.identificador);
    return false;
}

}  // namespace monitoramento
