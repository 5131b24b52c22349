/*
 * Sends a load record to the Trafegus trip service over HTTP: vehicle, driver, helper and carrier
 * are searched and registered if the service lacks them, then the trip goes out and is later put
 * into effect or cancelled. The constructor ties the SQL texts to the query members; the public
 * methods fill a small description and hand it to busca, registra or atualiza, which do the call,
 * the storing and the logging. Ids from the answers go back to the ERP rows, and the trip id
 * stored by InserirViagem is what AtualizarViagem and CancelarViagem put in their address. Outcome
 * and failure details travel through the form's fields (vMsgRetorno, vErro, vStatusCode, vRecurso,
 * vJsonEnvio, vIdentificador). The load record has to be loaded before the methods that read it
 * through romaneio(), ajudante() or viagem().
 */
#include "monitoramento/IntegracaoTrafegus.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <functional>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/ClienteHttp.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

// The two outcome words written to the form's vMsgRetorno. They are data for whoever reads that
// field, so changing the wording changes the result a caller sees.
const QString SUCESSO = QStringLiteral("Sucesso");
const QString FALHA = QStringLiteral("Falha");
// Body of the GET searches, and also the sent text noted in the log or in vJsonEnvio where the
// real body is not reported.
const QByteArray VAZIO = "{}";
// The putting into effect and the cancellation: the bodies as the service
// has always received them, a blank first.
const QByteArray EFETIVA = " {\"status_viagem\": {\"id_novo_status\": 1}}";
// The service's status numbers are not the ERP's: a cancellation sends 2 here but stores
// STATUS_MONITORAMENTO 3, while the putting into effect sends 1 and stores 2.
const QByteArray CANCELA = " {\"status_viagem\": {\"id_novo_status\": 2}}";

// The JSON library takes std::string as UTF-8, which is what toStdString gives, so accented names
// survive.
std::string u8(const QString& t) { return t.toStdString(); }

// A decimal value as the service reads it: with a point.
QString comPonto(const bd::TQuery& q, const char* nome) {
    // Works on the field's text, which may carry the workstation's decimal comma: "1234,56"
    // becomes "1234.56", and a text without a comma passes unchanged.
    QString t = q.campoTexto(nome);
    const qsizetype virgula = t.indexOf(u',');
    if (virgula >= 0) t[virgula] = u'.';
    return t;
}

// Local date and time in ISO 8601 with milliseconds and the local offset.
QString isoComFuso(const QDateTime& local) {
    // The sign is written apart and the minutes are taken from the absolute value, because
    // division and remainder of a negative offset would both carry a minus. For -12600 seconds:
    // 210 minutes, 3 hours and 30, giving "-03:30"; -10800 gives "-03:00".
    const int segundos = local.offsetFromUtc();
    const int minutos = qAbs(segundos) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (segundos < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QLatin1Char('0')).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

// The stop's address: the order's delivery place when it has one, else the
// client's; the 'EX' (abroad) places are left out.
const QString LOCAIS = QStringLiteral(
    "SELECT P.ORDEM_CARREGAMENTO AS ORDEM, C.CODIGO_CLIENTE AS CODIGO_CLIENTE,\n"
    "       REPLACE(REPLACE(REPLACE(C.NOME_FANTAZIA, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O') AS NOME,\n"
    "       TRIM(REPLACE(REPLACE(REPLACE(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.ENDERECO ELSE C.ENDERECO END,\n"
    "            'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')) AS RUA,\n"
    "       TRIM(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.NUMERO ELSE C.NUMERO END) AS NUMERO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CIDADE ELSE C.CIDADE END AS MUNICIPIO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.BAIRRO ELSE C.BAIRRO END AS BAIRRO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.UF ELSE C.UF END AS ESTADO,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CEP ELSE C.CEP END AS CEP,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LATITUDE ELSE C.LATITUDE END AS LATITUDE,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.LONGITUDE ELSE C.LONGITUDE END AS LONGITUDE,\n"
    "       C.CGC AS CGC,\n"
    "       CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.CODIGO_CIDADE ELSE C.CODIGO_CIDADE END AS ID_CIDADE\n"
    "FROM KAVRO_VEN.PEDIDO P\n"
    "JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, P.CODIGO_CLIENTE)\n"
    "LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
    "WHERE P.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "  AND P.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN P.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END");
// Column list shared by the stop query and the destination query. It relies on their aliases, X
// for the rows of LOCAIS and CI for the city table, and leaves out ENDERECO because the two build
// the street differently. The lengths are cut in SQL, and the CGC loses its punctuation before the
// cut, so "12.345.678/0001-90" gives the full 14 digits.
const QString COLUNAS_LOCAL = QStringLiteral(
    "X.CODIGO_CLIENTE, SUBSTR(X.NOME, 1, 30) AS NOME_FANTASIA, X.NUMERO,\n"
    "SUBSTR(X.MUNICIPIO, 1, 30) AS MUNICIPIO, SUBSTR(X.BAIRRO, 1, 30) AS BAIRRO, X.ESTADO,\n"
    "\"KAVRO.SO_NUMERO\"(X.CEP) AS CEP, SUBSTR(X.LATITUDE, 1, 10) AS LATITUDE, SUBSTR(X.LONGITUDE, 1, 10) AS LONGITUDE,\n"
    "SUBSTR(REPLACE(REPLACE(REPLACE(X.CGC, '.', ''), '/', ''), '-', ''), 1, 14) AS CNPJ,\n"
    "CI.CODIGO_MUNICIPIO_IBGE AS CODIGO_MUNICIPIO_IBGE");

// The CT-es of the load record's outgoing invoices.
const QString CONHECIMENTOS = QStringLiteral(
    "FROM KAVRO_FIS.CTE CT\n"
    "JOIN KAVRO_FIS.CTE_VIAGEM CV ON CV.ID_CTE = CT.ID_CTE\n"
    "JOIN KAVRO_FIS.CTE_VIAGEM_PEDIDO CP ON CP.ID_CTE_VIAGEM = CV.ID_CTE_VIAGEM\n"
    "JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = CP.SEQUENCIAL_NOTA_SAIDA\n"
    "WHERE CT.SITUACAO = 'A' AND NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
    "  AND NS.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN NS.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END\n");

}  // namespace

// ---------------------------------------------------------------------------

IntegracaoTrafegus::IntegracaoTrafegus(IntegracaoMonitoramentoViagens& form, SaidaLog& saida)
    : f_(form), saida_(saida) {
    // Left joins keep the row when the load record has no helper, so possui_entregador can answer
    // 0 instead of the query coming back empty. The flag looks at both helper columns; name,
    // document and entity are joined through CODIGO_ENTREGADOR.
    bd::ConsultaNoModulo(Q_BuscaAjudanteRomaneio, QStringLiteral(
        "SELECT CASE WHEN R.CODIGO_ENTREGADOR IS NULL AND R.CODIGO_ENTREGADOR2 IS NULL THEN 0 ELSE 1 END\n"
        "           AS possui_entregador,\n"
        "       EN.CPF_CNPJ AS cpf_cnpj_entregador, F.NOME AS entregador_nome, F.ID_ENTIDADE AS id_entidade_entregador\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_ENTREGADOR\n"
        "LEFT JOIN KAVRO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    // One row sums up the load record's invoices. viag_ttra_codigo is '1' when no invoice leaves
    // its own state and '2' as soon as one does: of three invoices with one going to another UF
    // the sum is 1, hence '2'; a null UF counts as no difference. The inner join means a load
    // record without invoices, or a cancelled one, gives no row. CODIGO_EMPRESA 0 switches the
    // company filter off, here and in the other trip queries.
    bd::ConsultaNoModulo(Q_InserirViagemTrafegus, QStringLiteral(
        "SELECT R.SEQUENCIAL_ROMANEIO AS viag_codigo_externo,\n"
        "       CASE WHEN SUM(CASE WHEN NS.UF_DEST <> NS.UF THEN 1 ELSE 0 END) = 0 THEN '1' ELSE '2' END\n"
        "           AS viag_ttra_codigo,\n"
        "       PA.CODIGO_PGR_PADRAO AS viag_pgpg_codigo, T.CGC AS DOCUMENTO_TRANSPORTADOR, T.RAZAO_SOCIAL AS RAZAO_SOCIAL,\n"
        "       T.ID_ENTIDADE AS id_entidade, ROUND(SUM(COALESCE(NS.VALOR_TOTAL, 0)), 2) AS viag_valor_carga\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
        "LEFT JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END\n"
        "GROUP BY R.SEQUENCIAL_ROMANEIO, PA.CODIGO_PGR_PADRAO, T.ID_ENTIDADE, T.CGC, T.RAZAO_SOCIAL"));
    // A load record without a vehicle gives no row, and documentoViagem then sends an empty
    // "veiculos" list.
    bd::ConsultaNoModulo(Q_VeiculoTrafegus, QStringLiteral(
        "SELECT E.NUMERO_PLACA AS placa, E.UF_PLACA AS UF_PLACA\n"
        "FROM KAVRO_VEN.ROMANEIO R JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END"));
    // Inner joins down to the entity, because the document number is kept there: a driver without
    // an entity row is not listed.
    bd::ConsultaNoModulo(Q_MotoristaTrafegus, QStringLiteral(
        "SELECT F.NOME AS motorista_nome, EN.CPF_CNPJ AS cpf_moto\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
        "JOIN KAVRO_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END"));
    // The company row has no coordinates, so they come from the client registered with the same
    // CGC; without such a client the left join still delivers the address. Several clients may
    // share the CGC, so the ordering and LIMIT 1 settle on the lowest client code and keep the
    // result to one row.
    bd::ConsultaNoModulo(Q_OrigemEmpresaTrafegus, QStringLiteral(
        "SELECT EM.NOME_FANTASIA AS NOME_FANTASIA, EM.ENDERECO AS ENDERECO, EM.CEP AS CEP, EM.NUMERO AS NUMERO,\n"
        "       EM.BAIRRO AS BAIRRO, EM.CIDADE AS CIDADE, EM.UF AS UF,\n"
        "       C.LATITUDE AS refe_latitude, C.LONGITUDE AS refe_longitude, C.CODIGO_CLIENTE AS codigo_cliente\n"
        "FROM KAVRO_VEN.ROMANEIO R\n"
        "JOIN KAVRO_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
        "LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CGC = EM.CGC\n"
        "WHERE R.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO\n"
        "  AND R.CODIGO_EMPRESA = CASE WHEN :CODIGO_EMPRESA = 0 THEN R.CODIGO_EMPRESA ELSE :CODIGO_EMPRESA END\n"
        "ORDER BY C.CODIGO_CLIENTE LIMIT 1"));
    // Street, comma and number in 50 characters: the street gives way.
    bd::ConsultaNoModulo(Q_LocalEntregaTrafegus, QStringLiteral(
        "SELECT ") + COLUNAS_LOCAL + QStringLiteral(",\n"
        "       CASE WHEN LENGTH(X.RUA) + 1 + COALESCE(LENGTH(X.NUMERO), 0) > 50\n"
        "            THEN SUBSTR(X.RUA, 1, MIN(LENGTH(X.RUA), 49) - COALESCE(LENGTH(X.NUMERO), 0))\n"
        "            ELSE X.RUA END || ',' || COALESCE(X.NUMERO, '') AS ENDERECO\n"
        "FROM (SELECT DISTINCT * FROM (") + LOCAIS + QStringLiteral(")) X\n"
        "LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = X.ID_CIDADE\n"
        "WHERE UPPER(COALESCE(X.ESTADO, ' ')) <> 'EX'\n"
        "ORDER BY X.ORDEM NULLS LAST, X.CODIGO_CLIENTE"));
    // The trip's destination: one row, the lowest ORDEM_CARREGAMENTO, with orders that have none
    // placed last and the client code breaking a tie. The street goes out as stored, without the
    // number being appended as the stop query does.
    bd::ConsultaNoModulo(Q_ClienteUltimaEntregaTrafegus, QStringLiteral(
        "SELECT ") + COLUNAS_LOCAL + QStringLiteral(", X.RUA AS ENDERECO\n"
        "FROM (") + LOCAIS + QStringLiteral(") X\n"
        "LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = X.ID_CIDADE\n"
        "WHERE UPPER(COALESCE(X.ESTADO, ' ')) <> 'EX'\n"
        "ORDER BY X.ORDEM NULLS LAST, X.CODIGO_CLIENTE LIMIT 1"));
    // The joins repeat a CT-e for every invoice it covers, so DISTINCT brings a CT-e with three
    // invoices back to one row. The client condition narrows the load record's CT-es to those of
    // one stop.
    bd::ConsultaNoModulo(Q_ConhecimentosTrafegus, QStringLiteral(
        "SELECT DISTINCT CT.NUMERO_DOCUMENTO AS NUMERO_DOCUMENTO,\n"
        "       CT.VALOR_PRESTACAO_SERVICO_TOTAL AS VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE AS ID_CTE\n") +
        CONHECIMENTOS + QStringLiteral("  AND NS.CODIGO_CLIENTE = :CODIGO_CLIENTE\nORDER BY CT.NUMERO_DOCUMENTO, CT.ID_CTE"));
    // One CT-e's invoices are reached from the CT-e: the load record's
    // condition must not lead the search (the unary plus keeps it off its
    // index), else every CT-e would walk all the load record's invoices.
    bd::ConsultaNoModulo(Q_NFeConhecimentosTrafegus, QStringLiteral(
        "SELECT NF.NUMERO_DOCUMENTO AS vnfi_numero, NS.SEQUENCIAL_PEDIDO AS vnfi_pedido, NF.VALOR_TOTAL AS vnfi_valor\n") +
        QString(CONHECIMENTOS).replace(QStringLiteral("NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO"),
                                       QStringLiteral("+NS.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO")).replace(QStringLiteral("WHERE CT.SITUACAO"),
                                       QStringLiteral("JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
                                                      "WHERE CT.SITUACAO")) +
        QStringLiteral("  AND CT.ID_CTE = :ID_CTE\nORDER BY NS.SEQUENCIAL_NOTA_SAIDA"));
    // The extra join is spliced in by replacing the text "WHERE CT.SITUACAO", as in the invoice
    // query above. Rewording that part of CONHECIMENTOS would make the replacement find nothing,
    // and the alias P in the ordering would then be unknown to the database.
    bd::ConsultaNoModulo(Q_ConhecimentoUltimaEntregaTrafegus, QStringLiteral(
        "SELECT CT.NUMERO_DOCUMENTO AS NUMERO_DOCUMENTO,\n"
        "       CT.VALOR_PRESTACAO_SERVICO_TOTAL AS VALOR_PRESTACAO_SERVICO_TOTAL, CT.ID_CTE AS ID_CTE\n") +
        QString(CONHECIMENTOS).replace(QStringLiteral("WHERE CT.SITUACAO"),
                              QStringLiteral("JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO\n"
                                             "WHERE CT.SITUACAO")) +
        QStringLiteral("ORDER BY P.ORDEM_CARREGAMENTO NULLS LAST, CT.ID_CTE LIMIT 1"));
}

// Reads the key codigo_aplicacao in section trafegus of the configuration file. A missing file, a
// missing key and a malformed value give the same empty text, so callers have one case to deal
// with.
QString IntegracaoTrafegus::codigoAplicacao() {
    const QString arquivo = bd::Configuracao::caminhoArquivo();
    if (arquivo.isEmpty() || !QFileInfo::exists(arquivo)) return QString();
    const QString codigo =
        QSettings(arquivo, QSettings::IniFormat).value(QStringLiteral("trafegus/codigo_aplicacao")).toString().trimmed();
    // The value stays text so that leading zeros count: "007" is accepted as it stands, while "7"
    // and "0071" give an empty code. Being static, the pattern is compiled once.
    static const QRegularExpression tresDigitos(QStringLiteral("^[0-9]{3}$"));
    return tresDigitos.match(codigo).hasMatch() ? codigo : QString();
}

void IntegracaoTrafegus::linha(const QString& texto, CorLog cor) { saida_.exibirLog(texto, cor); }

// Prepares the rows the later steps read: the form's load record, the helper and the trip. It has
// to run again when the form moves to another load record, since the queries keep the rows of
// their last opening.
void IntegracaoTrafegus::abreRomaneio() {
    f_.CarregaDadosRomaneio(f_.vCodigoEmpresa, f_.vSequencialRomaneio);
    Q_BuscaAjudanteRomaneio.Close();
    Q_BuscaAjudanteRomaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
    Q_BuscaAjudanteRomaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
    Q_BuscaAjudanteRomaneio.Open();
    abreViagem();
}

// Kept apart from abreRomaneio because BuscarTransportador needs this query alone. Closing first
// lets the new parameter values take effect at the next Open.
void IntegracaoTrafegus::abreViagem() {
    Q_InserirViagemTrafegus.Close();
    Q_InserirViagemTrafegus.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsFloat(f_.vSequencialRomaneio);
    Q_InserirViagemTrafegus.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(f_.vCodigoEmpresa);
    Q_InserirViagemTrafegus.Open();
}

// This and the next two read the current row of an already open query; they open nothing
// themselves, so an earlier load decides what they return.
QString IntegracaoTrafegus::romaneio(const char* nome) const { return f_.Q_Romaneio.campoTexto(nome); }
QString IntegracaoTrafegus::ajudante(const char* nome) const { return Q_BuscaAjudanteRomaneio.campoTexto(nome); }
QString IntegracaoTrafegus::viagem(const char* nome) const { return Q_InserirViagemTrafegus.campoTexto(nome); }

// Turns the whole range 400 to 499 into exceptions whose text tells the user where to look. Other
// values, 500 and above included, pass, and the caller then judges by the content of the answer.
// busca and InserirViagem use it; registra and atualiza look at the answer or the status
// themselves.
void IntegracaoTrafegus::ValidaStatusRetorno(int StatusCode) {
    if (StatusCode == 400 || StatusCode == 404)
        throw rtl::Exception(QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API"));
    if (StatusCode == 401)
        throw rtl::Exception(QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API"));
    if (StatusCode == 403)
        throw rtl::Exception(QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet"));
    if (StatusCode == 402 || (StatusCode >= 405 && StatusCode <= 499))
        throw rtl::Exception(QStringLiteral("Falha de Comunicação"));
}

// The lookup must come first: it leaves Q_ParametrosIntegracao on the resource row that is read at
// the end. Callers invoke this before their try block, so the abort for a resource that fails the
// check does not pass through their catch and write failure details.
QString IntegracaoTrafegus::enderecoDoRecurso(double AIdAPI, const QString& ARecurso, const QString& rotulo) {
    f_.localizaRecurso(AIdAPI, ARecurso);
    if (!f_.verificaRecurso(ARecurso, AIdAPI, rotulo)) rtl::Abort();
    return f_.Q_ParametrosIntegracao.campoTexto("recurso");
}

void IntegracaoTrafegus::executa(const QByteArray& metodo, const QString& endereco, const QByteArray& corpo,
                                 Resposta& r) {
    chamaServico(f_.restClient(), metodo, endereco, corpo, r, {{"X-App-Trafegus", codigoAplicacao().toLatin1()}});
}

// The row is chosen by the load record's codigo_veiculo at the moment of storing, so the form must
// still be on the same load record as when the call went out.
void IntegracaoTrafegus::guardaVeiculo(const QString& codigo) {
    bd::TQuery q;
    bd::ConsultaNoModulo(q, QStringLiteral("UPDATE KAVRO_FRO.EQUIPAMENTO SET ID_INTEGRACAO_TRAFEGUS = :id_integracao_trafegus\n"
                              "WHERE CODIGO_EQUIPAMENTO = :codigo_equipamento"));
    q.ParamByName(QStringLiteral("id_integracao_trafegus")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("codigo_equipamento")).SetAsString(romaneio("codigo_veiculo"));
    q.ExecSQL();
}

// Drivers and helpers are both rows of FUNCIONARIO, so ids of either kind land in
// ID_MOTORISTA_TRAFEGUS. The row is found by entity, handed in by the caller, and not by employee
// code.
void IntegracaoTrafegus::guardaFuncionario(const QString& codigo, const QString& idEntidade) {
    bd::TQuery q;
    bd::ConsultaNoModulo(q, QStringLiteral("UPDATE KAVRO_RH.FUNCIONARIO SET ID_MOTORISTA_TRAFEGUS = :id_motorista_trafegus\n"
                              "WHERE ID_ENTIDADE = :id_entidade"));
    q.ParamByName(QStringLiteral("id_motorista_trafegus")).SetAsString(codigo);
    q.ParamByName(QStringLiteral("id_entidade")).SetAsString(idEntidade);
    q.ExecSQL();
}

// ---------------------------------------------------------------------------
// Searches

enum class Limpeza { antesDaChamada, depoisDaChamada, depoisDoStatus, nunca };
// Where the id is taken from: through the form's text lookup, strictly from the top level of the
// parsed answer, or not at all when there is no ERP column to fill.
enum class Codigo { qualquerNivel, topo, nenhum };

// Describes one search, so that busca holds the common sequence and the four callers just their
// differences. The callers fill it by position: a field added or moved here shifts the values in
// all of them.
struct IntegracaoTrafegus::Busca {
    // rotulo names the step for the resource check and the failure details; valor is the key being
    // searched and ends the address.
    QString rotulo, primeiraLinha, valor;
    // When the previous step's message is wiped. antesDaChamada clears it even if the call fails;
    // depoisDoStatus keeps the old text until an acceptable status has come; nunca leaves it
    // alone. busca does not act on depoisDaChamada, which belongs to registra.
    Limpeza limpeza;
    bool logSempre;  // right after the status check, found or not
    QString identificador, chave;
    QString linhaAchou;
    CorLog corAchou;
    bool sucesso;  // "Sucesso" and the entry when found
    Codigo codigo;
    // May be left empty only together with Codigo::nenhum: calling an empty std::function throws.
    std::function<void(const QString&)> guarda;
    QString linhaNaoAchou;
    CorLog corNaoAchou;
    // The registration to run when the service knows no such code. Its return value is not read;
    // it reports through the form's fields or by aborting.
    std::function<bool()> registra;
    QString linhaFalha;
    // What vJsonEnvio shows after a failed search: empty for vehicle and driver, "{}" for helper
    // and carrier.
    QString envioNaFalha;
    bool falhaNaFalha;
};

// Runs one search from first line to log entry. A code in the answer means the item exists, and
// its id is stored; no code means it must be registered, which happens right here. The result is
// true or an exception, so true does not tell found from registered, nor whether the registration
// was accepted: for that the callers have vErro and vMsgRetorno.
bool IntegracaoTrafegus::busca(double AIdAPI, const QString& ARecurso, const Busca& b) {
    linha(b.primeiraLinha, CorLog::preto);
    // The value is encoded as one component so that a character such as the slash in a formatted
    // document cannot split the address.
    const QString endereco = enderecoDoRecurso(AIdAPI, ARecurso, b.rotulo) + rede::codificaComponente(b.valor);
    if (b.limpeza == Limpeza::antesDaChamada) f_.vMsgRetorno.clear();
    Resposta r;
    try {
        executa("GET", endereco, VAZIO, r);
        ValidaStatusRetorno(r.status);
        if (b.limpeza == Limpeza::depoisDoStatus) f_.vMsgRetorno.clear();
        // Entered before the answer is examined, so the entry exists even if storing the id fails
        // afterwards. The second argument tells the kind of call: 2 for searches, 1 for updates, 0
        // for registrations and trip calls.
        if (b.logSempre)
            f_.GravaLogIntegracao(ARecurso, 2, AIdAPI, r.status, b.chave, endereco, r.texto, b.identificador);
        // An empty "codigo" counts the same as a missing one: both lead to the registration.
        const QString achado = f_.getCamposJsonString(r.texto, QStringLiteral("codigo"));
        if (!achado.isEmpty()) {
            linha(b.linhaAchou, b.corAchou);
            if (b.sucesso) f_.vMsgRetorno = SUCESSO;
            if (!b.logSempre)
                f_.GravaLogIntegracao(ARecurso, 2, AIdAPI, r.status, b.chave, endereco, r.texto, b.identificador);
            if (b.codigo == Codigo::qualquerNivel) {
                b.guarda(achado);
            } else if (b.codigo == Codigo::topo) {
                // The lookup above may have met a "codigo" that is not at the top level. Here only
                // the top level counts, and a null, an object or a list is refused rather than
                // stored as an id.
                const auto it = r.json.find("codigo");
                if (it == r.json.end() || it->is_null() || it->is_structured())
                    throw rtl::Exception(QStringLiteral("Campo \"codigo\" não encontrado na resposta"));
                // dump() would keep the quotes of a JSON string, so strings are taken by value:
                // both 4711 and "4711" are stored as 4711.
                b.guarda(it->is_string() ? QString::fromStdString(it->get<std::string>())
                                         : QString::fromStdString(it->dump()));
            }
        } else {
            linha(b.linhaNaoAchou, b.corNaoAchou);
            // Runs inside the try, so an abort in the registration also passes the catch below,
            // which then fills the form's failure fields with the values of the search.
            b.registra();
        }
    } catch (...) {
        // The failure details must be on the form before the exception goes on, since r and b end
        // with this call. The answer is masked before it is shown, because it may repeat
        // credentials.
        f_.vStatusCode = r.status;
        f_.vRecurso = b.rotulo;
        f_.vJsonEnvio = b.envioNaFalha;
        f_.vIdentificador = b.identificador;
        if (b.falhaNaFalha) f_.vMsgRetorno = FALHA;
        linha(b.linhaFalha + mascaraSegredos(r.texto), CorLog::vermelho);
        // Rethrown as it came, so the texts of ValidaStatusRetorno reach the caller; registra and
        // atualiza abort instead.
        throw;
    }
    return true;
}

// Searches by plate, and stores the code found on the vehicle's row. The update announced in the
// log line is a separate call, AtualizarVeiculo, and does not start from here.
bool IntegracaoTrafegus::BuscarVeiculoTrafegus(double AIdAPI, const QString& ARecurso) {
    const QString placa = romaneio("placa_veiculo");
    Busca b{QStringLiteral("BuscarVeiculo"), QStringLiteral("Buscando veículo"), placa, Limpeza::depoisDoStatus, false,
            QStringLiteral("BuscarVeiculo Placa: ") + placa, f_.chaveRomaneio(),
            QStringLiteral("Veículo encontrado, iniciando atualização do veículo"), CorLog::verde, true,
            Codigo::qualquerNivel, [this](const QString& c) { guardaVeiculo(c); },
            QStringLiteral("Veículo não encontrado, iniciando inclusão do veículo"), CorLog::preto,
            [this, AIdAPI] { return EnviarVeiculoTrafegus(AIdAPI, QStringLiteral("EnviarVeiculo")); },
            QStringLiteral("Atenção! Falha na Busca de Veículo - "), QString(), true};
    return busca(AIdAPI, ARecurso, b);
}

// The entity is copied into the lambda before the call, so the id goes to the driver this search
// was made for, whatever the query shows later.
bool IntegracaoTrafegus::BuscarMotorista(double AIdAPI, const QString& ARecurso) {
    const QString entidade = romaneio("id_entidade_motorista");
    Busca b{QStringLiteral("BuscarMotorista"), QStringLiteral("Buscando motorista"), romaneio("cpf_cnpj_motorista"),
            Limpeza::antesDaChamada, false, QStringLiteral("BuscarMotorista Romaneio: ") + f_.chaveRomaneio(), entidade,
            QStringLiteral("Motorista encontrado, iniciando atualização do motorista"), CorLog::verde, true,
            Codigo::qualquerNivel, [this, entidade](const QString& c) { guardaFuncionario(c, entidade); },
            QStringLiteral("Motorista não encontrado, iniciando inclusão do motorista"), CorLog::preto,
            [this, AIdAPI] { return EnviarMotorista(AIdAPI, QStringLiteral("EnviarMotorista")); },
            QStringLiteral("Atenção! Falha na Busca de Motorista - "), QString(), true};
    return busca(AIdAPI, ARecurso, b);
}

// Differs from the other searches on purpose of its fields: vMsgRetorno is neither cleared nor
// set, so the word left by the step before stands, and an entry is logged whether or not the
// helper is found. The data come from Q_BuscaAjudanteRomaneio, which abreRomaneio has to have
// opened.
bool IntegracaoTrafegus::BuscarAjudante(double AIdAPI, const QString& ARecurso) {
    const QString entidade = ajudante("id_entidade_entregador");
    Busca b{QStringLiteral("BuscarAjudante"), QStringLiteral("Buscando Ajudante"), ajudante("cpf_cnpj_entregador"),
            Limpeza::nunca, true, QStringLiteral("BuscarAjudante Romaneio:") + f_.chaveRomaneio(), entidade,
            QStringLiteral("Ajudante encontrado, iniciando atualização do ajudante"), CorLog::preto, false,
            Codigo::topo, [this, entidade](const QString& c) { guardaFuncionario(c, entidade); },
            QStringLiteral("Ajudante não encontrado, iniciando inclusão do ajudante"), CorLog::verde,
            [this, AIdAPI] { return EnviarAjudante(AIdAPI, QStringLiteral("EnviarAjudante")); },
            QStringLiteral("Atenção! Falha na Busca do Ajudante - "), QString::fromLatin1(VAZIO), false};
    return busca(AIdAPI, ARecurso, b);
}

// Opens the trip query itself, and must do so before reading the document, which is a column of
// that query. No ERP column takes the carrier's id, so nothing is stored when it is found; the
// service identifies it by document in the trip.
bool IntegracaoTrafegus::BuscarTransportador(double AIdAPI, const QString& ARecurso) {
    abreViagem();
    const QString documento = viagem("DOCUMENTO_TRANSPORTADOR");
    Busca b{QStringLiteral("BuscarTransportador"), QStringLiteral("Buscando Transportador"), documento,
            Limpeza::antesDaChamada, false, QStringLiteral("BuscarTransportador Romaneio: ") + f_.chaveRomaneio(),
            documento, QStringLiteral("Transportador encontrado"), CorLog::verde, true, Codigo::nenhum, {},
            QStringLiteral("Transportador não encontrado, iniciando inclusão do transportador"), CorLog::verde,
            [this, AIdAPI] { return EnviarTransportador(AIdAPI, QStringLiteral("EnviarTransportador")); },
            QStringLiteral("Atenção! Falha na Busca do Transportador - "), QString::fromLatin1(VAZIO), true};
    return busca(AIdAPI, ARecurso, b);
}

// ---------------------------------------------------------------------------
// Registrations

enum class Erro { qualquer, lista, texto };

// Describes one registration for registra, filled by position like Busca. The const char* fields
// hold pointers, not copies; the callers pass string literals, which outlive the call.
struct IntegracaoTrafegus::Registro {
    QString rotulo, primeiraLinha;
    // Name of the list that wraps the object in the body, as the service takes registrations in
    // lists even for a single item.
    const char* envoltorio;
    rede::Json objeto;
    Limpeza limpeza;
    const char* campoId;
    // How "error" is read: qualquer accepts a value of any JSON type, lista throws unless it is a
    // list, texto goes through the form's text lookup.
    Erro erro;
    std::function<void(const QString&)> guarda;
    QString linhaSucesso;
    bool completo;   // "Sucesso"/"Falha", the entry of a success, a soft failure stops the run
    bool logSuave;   // an entry with status 999 on a soft failure
    // An entry with the real status before the outcome is known. Together with logSuave, as for
    // the helper, a refusal leaves two entries: that one and another with 999.
    bool logAposChamada;
    QString identificador, chave, linhaFalha;
};

// Posts one item and stores the id that comes back. There are three ends: an id, which is a
// success; an answer without one, a soft failure that shows the service's error and still returns
// true; and an exception, which fills the failure details and aborts. The HTTP status is not
// tested, so a 400 with a readable answer takes the soft path and its error text is shown.
bool IntegracaoTrafegus::registra(double AIdAPI, const QString& ARecurso, const Registro& g) {
    linha(g.primeiraLinha, CorLog::preto);
    const QString endereco = enderecoDoRecurso(AIdAPI, ARecurso, g.rotulo);
    // The body has the shape {"veiculo":[{"placa":"...","tipo_veiculo":"..."}]}. envoltorio is
    // inserted without escaping, so it has to be a plain name.
    const QByteArray corpo =
        QByteArray("{\"") + g.envoltorio + "\":[" + rede::textoJson(g.objeto) + "]}";
    const QString envio = QString::fromUtf8(corpo);
    if (g.limpeza == Limpeza::antesDaChamada) f_.vMsgRetorno.clear();
    Resposta r;
    QString erro;
    try {
        // The inner try exists so that depoisDaChamada clears the old message whether the call
        // returned or threw; the outer catch then writes "Falha" over the cleared text.
        try {
            executa("POST", endereco, corpo, r);
        } catch (...) {
            if (g.limpeza == Limpeza::depoisDaChamada) f_.vMsgRetorno.clear();
            throw;
        }
        if (g.limpeza == Limpeza::depoisDaChamada) f_.vMsgRetorno.clear();
        // The error is collected before the id is looked for, so that both the soft failure and
        // the catch can quote it. If the call itself threw, it is still empty and the red line
        // ends after its dash.
        if (g.erro == Erro::texto) {
            erro = f_.getCamposJsonString(r.texto, QStringLiteral("error"));
        } else if (const auto it = r.json.find("error"); it != r.json.end()) {
            if (g.erro == Erro::lista && !it->is_array())
                throw rtl::Exception(QStringLiteral("Campo \"error\" da resposta não é uma lista"));
            erro = QString::fromStdString(it->dump());
        }
        if (g.logAposChamada)
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, g.chave, envio, r.texto, g.identificador);
        const QString codigo = f_.getCamposJsonString(r.texto, QLatin1String(g.campoId));
        if (!codigo.isEmpty()) {
            // The id is stored before success is announced, so a database error ends in the catch
            // and not after a green line. The test is needed because EnviarTransportador has
            // nothing to store.
            if (g.guarda) g.guarda(codigo);
            linha(g.linhaSucesso, CorLog::verde);
            if (g.completo) {
                f_.vMsgRetorno = SUCESSO;
                f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, g.chave, envio, r.texto, g.identificador);
            }
        } else {
            linha(QStringLiteral("Falha! ") + mascaraSegredos(erro), CorLog::vermelho);
            if (g.completo) {
                f_.vErro = true;
                f_.vMsgRetorno = FALHA;
            }
            if (g.logSuave) f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, 999, g.chave, envio, r.texto, g.identificador);
        }
    } catch (...) {
        f_.vStatusCode = r.status;
        f_.vRecurso = g.rotulo;
        f_.vJsonEnvio = envio;
        f_.vIdentificador = g.identificador;
        f_.vMsgRetorno = FALHA;
        linha(g.linhaFalha + mascaraSegredos(erro), CorLog::vermelho);
        // Replaces the original exception, whose text is lost here; what remains is the red line
        // and the fields set above.
        rtl::Abort();
    }
    return true;
}

// The answer to a registration names the id "codigo_veiculo", while a search names it "codigo";
// both are stored in the same column by guardaVeiculo. A refusal shows a line and sets vErro but
// makes no log entry.
bool IntegracaoTrafegus::EnviarVeiculoTrafegus(double AIdAPI, const QString& ARecurso) {
    const QString placa = romaneio("placa_veiculo");
    rede::Json objeto = rede::Json::object();
    objeto["placa"] = u8(placa);
    objeto["tipo_veiculo"] = u8(romaneio("tipo_rodado"));
    Registro g{QStringLiteral("EnviarVeiculo"), QStringLiteral("Enviando veículo"), "veiculo", objeto,
               Limpeza::depoisDaChamada, "codigo_veiculo", Erro::qualquer,
               [this](const QString& c) { guardaVeiculo(c); }, QStringLiteral("Veículo enviado com sucesso!"), true,
               false, false, QStringLiteral("EnviarVeiculo Placa: ") + placa, f_.chaveRomaneio(),
               QStringLiteral("Atenção! Falha no Envio de Veículo - ")};
    return registra(AIdAPI, ARecurso, g);
}

// For a driver the service's "error" has to be a list; any other type is treated as a failed call
// and aborts the run, even if an id came with it.
bool IntegracaoTrafegus::EnviarMotorista(double AIdAPI, const QString& ARecurso) {
    const QString entidade = romaneio("id_entidade_motorista");
    rede::Json objeto = rede::Json::object();
    objeto["cpf_motorista"] = u8(romaneio("cpf_cnpj_motorista"));
    objeto["nome"] = u8(romaneio("nome"));
    Registro g{QStringLiteral("EnviarMotorista"), QStringLiteral("Enviando Motorista"), "motorista", objeto,
               Limpeza::antesDaChamada, "codigo_motorista", Erro::lista,
               [this, entidade](const QString& c) { guardaFuncionario(c, entidade); },
               QStringLiteral("Motorista enviado com sucesso!"), true, true, false,
               QStringLiteral("EnviarMotorista Romaneio: ") + f_.chaveRomaneio(), entidade,
               QStringLiteral("Atenção! Falha no Envio do Motorista - ")};
    return registra(AIdAPI, ARecurso, g);
}

// The one registration that is not "completo": a refusal is shown and logged but leaves vErro and
// vMsgRetorno alone, so a helper the service rejects does not mark the run as failed. An exception
// still aborts.
bool IntegracaoTrafegus::EnviarAjudante(double AIdAPI, const QString& ARecurso) {
    const QString entidade = ajudante("id_entidade_entregador");
    rede::Json objeto = rede::Json::object();
    objeto["cpf_ajudante"] = u8(ajudante("cpf_cnpj_entregador"));
    objeto["nome"] = u8(ajudante("entregador_nome"));
    Registro g{QStringLiteral("EnviarAjudante"), QStringLiteral("Enviando ajudante"), "ajudante", objeto,
               Limpeza::nunca, "codigo_embarcador", Erro::texto,
               [this, entidade](const QString& c) { guardaFuncionario(c, entidade); },
               QStringLiteral("Ajudante enviado com sucesso!"), false, true, true,
               QStringLiteral("EnviarAjudante Romaneio: ") + f_.chaveRomaneio(), entidade,
               QStringLiteral("Atenção! Falha no Envio do Ajudante - ")};
    return registra(AIdAPI, ARecurso, g);
}

// Reads the trip query that BuscarTransportador has just opened; called on its own it needs
// abreViagem first. The carrier goes out as "pjur" in every case, with its RAZAO_SOCIAL filling
// both name fields.
bool IntegracaoTrafegus::EnviarTransportador(double AIdAPI, const QString& ARecurso) {
    const QString documento = viagem("DOCUMENTO_TRANSPORTADOR");
    rede::Json objeto = rede::Json::object();
    objeto["documento_transportador"] = u8(documento);
    objeto["tipo_pessoa"] = "pjur";
    objeto["nome"] = u8(viagem("RAZAO_SOCIAL"));
    objeto["razao_social"] = u8(viagem("RAZAO_SOCIAL"));
    Registro g{QStringLiteral("EnviarTransportador"), QStringLiteral("Enviando Transportador"), "transportador",
               objeto, Limpeza::antesDaChamada, "codigo_transportador", Erro::texto, {},
               QStringLiteral("Transportador enviado com sucesso!"), true, true, false,
               QStringLiteral("EnviarTransportador Romaneio: ") + f_.chaveRomaneio(), documento,
               QStringLiteral("Atenção! Falha no Envio do Transportador - ")};
    return registra(AIdAPI, ARecurso, g);
}

// ---------------------------------------------------------------------------
// Updates

struct IntegracaoTrafegus::Atualizacao {
    QString rotulo, primeiraLinha, valor;
    rede::Json objeto;
    // qualquerNivel uses the form's lookup; with another value atualiza reads campoCodigo at the
    // top level.
    Codigo codigo;
    const char* campoCodigo;
    std::function<void(const QString&)> guarda;
    QString identificador, chave, linhaFalha;
};

// Puts the current data to the address of an existing item. A 200 must bring the id back, which is
// stored again and logged; with another status nothing is stored or logged, and the method still
// returns true. So true means that no exception occurred, not that the service took the update.
bool IntegracaoTrafegus::atualiza(double AIdAPI, const QString& ARecurso, const Atualizacao& a) {
    linha(a.primeiraLinha, CorLog::preto);
    const QString endereco = enderecoDoRecurso(AIdAPI, ARecurso, a.rotulo) + rede::codificaComponente(a.valor);
    // The object goes out bare, without the list that registra wraps around it.
    const QByteArray corpo = rede::textoJson(a.objeto);
    Resposta r;
    try {
        executa("PUT", endereco, corpo, r);
        if (r.status == 200) {
            linha(a.primeiraLinha, CorLog::preto);
            QString codigo;
            if (a.codigo == Codigo::qualquerNivel) {
                codigo = f_.getCamposJsonString(r.texto, QLatin1String(a.campoCodigo));
            } else if (const auto it = r.json.find(a.campoCodigo); it != r.json.end() && it->is_primitive()) {
                codigo = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                         : QString::fromStdString(it->dump());
            }
            // An accepted update without an id counts as a failure: the throw leads to the catch,
            // so an empty id cannot overwrite the one already on the ERP row.
            if (codigo.isEmpty())
                throw rtl::Exception(QStringLiteral("Campo \"%1\" não encontrado na resposta").arg(QLatin1String(a.campoCodigo)));
            // Stored first, so an entry for the update implies that the ERP row was written too.
            a.guarda(codigo);
            f_.GravaLogIntegracao(ARecurso, 1, AIdAPI, r.status, a.chave, QString::fromUtf8(corpo), r.texto,
                                  a.identificador);
        }
    } catch (...) {
        // Unlike registra, this path leaves vMsgRetorno as it was; the caller learns of the
        // failure from the abort and these fields.
        f_.vStatusCode = r.status;
        f_.vRecurso = a.rotulo;
        f_.vJsonEnvio = QString::fromUtf8(corpo);
        f_.vIdentificador = a.identificador;
        linha(a.linhaFalha + mascaraSegredos(r.texto), CorLog::vermelho);
        rtl::Abort();
    }
    return true;
}

// The plate is both the key in the address and a field of the body, so this updates the vehicle
// under its present plate.
bool IntegracaoTrafegus::AtualizarVeiculo(double AIdAPI, const QString& ARecurso) {
    const QString placa = romaneio("placa_veiculo");
    rede::Json objeto = rede::Json::object();
    objeto["placa"] = u8(placa);
    objeto["tipo_veiculo"] = u8(romaneio("tipo_rodado"));
    Atualizacao a{QStringLiteral("AtualizarVeiculo"), QStringLiteral("Atualizando veículo"), placa, objeto,
                  Codigo::qualquerNivel, "codigo", [this](const QString& c) { guardaVeiculo(c); }, placa,
                  f_.chaveRomaneio(), QStringLiteral("Atenção! Falha na Busca de Veículo - ")};
    return atualiza(AIdAPI, ARecurso, a);
}

// Addressed by the id stored on the ERP side and not by document. It is read from the load record
// as loaded, so an id stored after that loading is seen here only once the record is loaded again.
bool IntegracaoTrafegus::AtualizarMotorista(double AIdAPI, const QString& ARecurso) {
    const QString entidade = romaneio("id_entidade_motorista");
    rede::Json objeto = rede::Json::object();
    objeto["cpf_motorista"] = u8(romaneio("cpf_cnpj_motorista"));
    objeto["nome"] = u8(romaneio("nome"));
    Atualizacao a{QStringLiteral("AtualizarMotorista"), QStringLiteral("Atualizando motorista"),
                  romaneio("id_motorista_trafegus"), objeto, Codigo::topo, "codigo",
                  [this, entidade](const QString& c) { guardaFuncionario(c, entidade); }, f_.chaveRomaneio(), entidade,
                  QStringLiteral("Atenção! Falha na Atualização do Motorista - ")};
    return atualiza(AIdAPI, ARecurso, a);
}

// Addressed by the document, unlike the driver, and the id comes back as "codigo_embarcador", the
// same name the registration of a helper uses.
bool IntegracaoTrafegus::AtualizarAjudante(double AIdAPI, const QString& ARecurso) {
    const QString entidade = ajudante("id_entidade_entregador");
    rede::Json objeto = rede::Json::object();
    objeto["cpf_ajudante"] = u8(ajudante("cpf_cnpj_entregador"));
    objeto["nome"] = u8(ajudante("entregador_nome"));
    Atualizacao a{QStringLiteral("AtualizarAjudante"), QStringLiteral("Atualizando judante"),
                  ajudante("cpf_cnpj_entregador"), objeto, Codigo::topo, "codigo_embarcador",
                  [this, entidade](const QString& c) { guardaFuncionario(c, entidade); }, f_.chaveRomaneio(), entidade,
                  QStringLiteral("Atenção! Falha na Atualização do Ajudante - ")};
    return atualiza(AIdAPI, ARecurso, a);
}

// ---------------------------------------------------------------------------
// Trips

QByteArray IntegracaoTrafegus::documentoViagem() {
    // The trip queries share these two parameter names, which is why one lambda serves them all.
    // Reopening also puts the cursor back on the first row.
    auto abre = [this](bd::TQuery& q) {
        q.Close();
        q.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsFloat(f_.vSequencialRomaneio);
        q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(f_.vCodigoEmpresa);
        q.Open();
    };
    // All are opened before the document is begun, because the loops and lugar below read from the
    // current row without calling First().
    for (bd::TQuery* q : {&Q_InserirViagemTrafegus, &Q_VeiculoTrafegus, &Q_MotoristaTrafegus, &Q_OrigemEmpresaTrafegus,
                          &Q_ClienteUltimaEntregaTrafegus})
        abre(*q);

    // Builds a place from two different row shapes. The company's row has CIDADE and UF, the
    // stops' rows have the IBGE code and ESTADO, so "cida_descricao_ibge" carries a city name for
    // the origin and a code for stops and destination.
    auto lugar = [](const bd::TQuery& q, bool origem) {
        rede::Json o = rede::Json::object();
        o["vloc_descricao"] = u8(q.campoTexto("NOME_FANTASIA"));
        o["logradouro"] = u8(q.campoTexto("ENDERECO"));
        o["complemento"] = "";
        o["cep"] = u8(q.campoTexto("CEP"));
        o["numero"] = u8(q.campoTexto("NUMERO"));
        o["bairro"] = u8(q.campoTexto("BAIRRO"));
        o["cida_descricao_ibge"] = u8(q.campoTexto(origem ? "CIDADE" : "CODIGO_MUNICIPIO_IBGE"));
        o["sigla_estado"] = u8(q.campoTexto(origem ? "UF" : "ESTADO"));
        o["pais"] = "";
        o["refe_latitude"] = u8(q.campoTexto(origem ? "refe_latitude" : "LATITUDE"));
        o["refe_longitude"] = u8(q.campoTexto(origem ? "refe_longitude" : "LONGITUDE"));
        return o;
    };

    rede::Json trip = rede::Json::object();
    // The grouping normally leaves one row, and a further one would write over the same keys, not
    // add a trip. With no row at all the object stays empty and the document is {"viagem":[{}]}.
    for (Q_InserirViagemTrafegus.First(); !Q_InserirViagemTrafegus.Eof(); Q_InserirViagemTrafegus.Next()) {
        trip["viag_codigo_externo"] = u8(viagem("viag_codigo_externo"));
        trip["viag_ttra_codigo"] = u8(viagem("viag_ttra_codigo"));
        trip["viag_pgpg_codigo"] = u8(viagem("viag_pgpg_codigo"));
        trip["documento_transportador"] = u8(viagem("DOCUMENTO_TRANSPORTADOR"));
        const double carga = Q_InserirViagemTrafegus.FieldByName(QStringLiteral("viag_valor_carga")).AsFloat();
        // Fixed notation with a point, independent of the workstation's format: 1234.5 becomes
        // "1234.50", and a large sum does not turn into an exponent.
        trip["viag_valor_carga"] = u8(QString::number(carga, 'f', 2));
        rede::Json veiculos = rede::Json::array();
        // Uses up the cursor opened above, so the vehicles can be listed once per opening.
        for (; !Q_VeiculoTrafegus.Eof(); Q_VeiculoTrafegus.Next())
            veiculos.push_back({{"placa", u8(Q_VeiculoTrafegus.campoTexto("placa"))}});
        trip["veiculos"] = veiculos;
        rede::Json motoristas = rede::Json::array();
        for (; !Q_MotoristaTrafegus.Eof(); Q_MotoristaTrafegus.Next())
            motoristas.push_back({{"cpf_moto", u8(Q_MotoristaTrafegus.campoTexto("cpf_moto"))}});
        trip["motoristas"] = motoristas;
        // Taken once, so both forecasts count from the same moment: a document built at 08:00
        // announces a start at 08:10 (600 seconds) and an end at 08:00 the next day.
        const QDateTime agora = rtl::TDateTime::Now().paraQDateTime();
        trip["viag_previsao_inicio"] = u8(isoComFuso(agora.addSecs(600)));
        trip["viag_previsao_fim"] = u8(isoComFuso(agora.addSecs(24 * 3600)));
        // The router's line comes from the form's load record, not from the trip query, so the
        // form has to have loaded the record already.
        trip["coordenadas"] = u8(romaneio("polyline_roteirizador"));
        trip["origem"] = lugar(Q_OrigemEmpresaTrafegus, true);

        rede::Json locais = rede::Json::array();
        abre(Q_LocalEntregaTrafegus);
        for (; !Q_LocalEntregaTrafegus.Eof(); Q_LocalEntregaTrafegus.Next()) {
            rede::Json local = lugar(Q_LocalEntregaTrafegus, false);
            // CT-es are matched to the stop by client and not by place, so two delivery places of
            // one client list the same CT-es. The query is reopened for every stop with that
            // stop's client code.
            Q_ConhecimentosTrafegus.Close();
            Q_ConhecimentosTrafegus.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).SetAsFloat(f_.vSequencialRomaneio);
            Q_ConhecimentosTrafegus.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(f_.vCodigoEmpresa);
            Q_ConhecimentosTrafegus.ParamByName(QStringLiteral("CODIGO_CLIENTE"))
                .SetAsString(Q_LocalEntregaTrafegus.campoTexto("CODIGO_CLIENTE"));
            Q_ConhecimentosTrafegus.Open();
            // A stop without CT-es goes out without the "conhecimentos" key instead of with an
            // empty list.
            if (!Q_ConhecimentosTrafegus.IsEmpty()) {
                rede::Json conhecimentos = rede::Json::array();
                for (; !Q_ConhecimentosTrafegus.Eof(); Q_ConhecimentosTrafegus.Next()) {
                    // Third level of the nesting: stop, CT-e, invoice. The CT-e cursor must stay
                    // on its row until the inner loop ends, since its number and value are read
                    // afterwards.
                    Q_NFeConhecimentosTrafegus.Close();
                    Q_NFeConhecimentosTrafegus.ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
                        .SetAsFloat(f_.vSequencialRomaneio);
                    Q_NFeConhecimentosTrafegus.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsInteger(f_.vCodigoEmpresa);
                    Q_NFeConhecimentosTrafegus.ParamByName(QStringLiteral("ID_CTE"))
                        .SetAsString(Q_ConhecimentosTrafegus.campoTexto("ID_CTE"));
                    Q_NFeConhecimentosTrafegus.Open();
                    rede::Json notas = rede::Json::array();
                    for (; !Q_NFeConhecimentosTrafegus.Eof(); Q_NFeConhecimentosTrafegus.Next())
                        notas.push_back({{"vnfi_numero", u8(Q_NFeConhecimentosTrafegus.campoTexto("vnfi_numero"))},
                                         {"vnfi_pedido", u8(Q_NFeConhecimentosTrafegus.campoTexto("vnfi_pedido"))},
                                         {"vnfi_valor", u8(comPonto(Q_NFeConhecimentosTrafegus, "vnfi_valor"))}});
                    rede::Json cte = rede::Json::object();
                    cte["vlco_numero"] = u8(Q_ConhecimentosTrafegus.campoTexto("NUMERO_DOCUMENTO"));
                    cte["vlco_valor"] = u8(comPonto(Q_ConhecimentosTrafegus, "VALOR_PRESTACAO_SERVICO_TOTAL"));
                    cte["notas_fiscais"] = notas;
                    conhecimentos.push_back(cte);
                }
                local["conhecimentos"] = conhecimentos;
            }
            locais.push_back(local);
        }
        trip["locais"] = locais;
        // Read from the single row opened at the start; the loop over the stops does not move it.
        trip["destino"] = lugar(Q_ClienteUltimaEntregaTrafegus, false);
    }
    rede::Json documento = rede::Json::object();
    // Json::array is spelled out because a brace list with one JSON value can be taken as a copy
    // of that value, which would lose the list around the trip.
    documento["viagem"] = rede::Json::array({trip});
    return QByteArray::fromStdString(documento.dump(2));
}

// Sends the trip and, when the answer brings cod_viagem, ties it to the load record. As in
// registra, an answer without an id is a soft failure that returns true with vErro set; an
// exception is passed on with its own text.
bool IntegracaoTrafegus::InserirViagem(double AIdAPI, const QString& ARecurso) {
    linha(QStringLiteral("Enviando Viagem"), CorLog::preto);
    const QString endereco = enderecoDoRecurso(AIdAPI, ARecurso, QStringLiteral("InserirViagem"));
    // Built before the try, so a database error while collecting the data leaves as it is and is
    // not reported as a failed sending.
    const QByteArray corpo = documentoViagem();
    const QString envio = QString::fromUtf8(corpo);
    const QString identificador = QStringLiteral("InserirViagem Romaneio: ") + f_.chaveRomaneio();
    f_.vMsgRetorno.clear();
    Resposta r;
    QString mensagens;
    try {
        executa("POST", endereco, corpo, r);
        ValidaStatusRetorno(r.status);
        // "mensagem" is preferred and "error" is the fallback. Whichever is used has to be a list,
        // otherwise the answer is treated as a failure even if it holds a trip id.
        const char* nomeLista = r.json.contains("mensagem") ? "mensagem" : "error";
        if (const auto it = r.json.find(nomeLista); it != r.json.end()) {
            if (!it->is_array())
                throw rtl::Exception(QStringLiteral("Campo \"%1\" da resposta não é uma lista").arg(QLatin1String(nomeLista)));
            mensagens = QString::fromStdString(it->dump());
        }
        const QString codigo = f_.getCamposJsonString(r.texto, QStringLiteral("cod_viagem"));
        if (!codigo.isEmpty()) {
            f_.vStatusCode = r.status;
            bd::TQuery q;
            // Status and trip id are written in one statement, so a load record cannot stand at 1
            // without the id that the later status changes need in their address. The column goes
            // on to 2 when the trip is put into effect and to 3 when it is cancelled.
            bd::ConsultaNoModulo(q, QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 1, ID_VIAGEM_TRAFEGUS = :id_viagem_trafegus\n"
                                      "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
            q.ParamByName(QStringLiteral("id_viagem_trafegus")).SetAsString(codigo);
            q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
            q.ExecSQL();
            linha(QStringLiteral("Viagem enviado com sucesso!"), CorLog::verde);
            f_.vMsgRetorno = SUCESSO;
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, f_.chaveRomaneio(), envio, r.texto, identificador);
        } else {
            // Without a list of messages the answer itself says what went wrong.
            linha(mascaraSegredos(mensagens.isEmpty() ? r.texto : mensagens), CorLog::vermelho);
            f_.vErro = true;
            f_.vMsgRetorno = FALHA;
            // 999 takes the place of the HTTP status, which may well be a 200: it marks an
            // answered call that the service refused by its content.
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, 999, f_.chaveRomaneio(), envio, r.texto, identificador);
        }
    } catch (...) {
        f_.vStatusCode = r.status;
        f_.vRecurso = QStringLiteral("InserirViagem");
        f_.vJsonEnvio = envio;
        f_.vIdentificador = identificador;
        f_.vMsgRetorno = FALHA;
        linha(QStringLiteral("Atenção! Falha no Envio de Viagem - ") + mascaraSegredos(mensagens), CorLog::vermelho);
        throw;
    }
    return true;
}

// Common path of putting a trip into effect and cancelling it. They differ in the body, the stored
// status and above all in what a failure does: the first logs a refusal and aborts on an
// exception, while the cancellation shows a line and returns false on an exception, so its caller
// can go on.
bool IntegracaoTrafegus::mudaStatusViagem(double AIdAPI, const QString& ARecurso, bool cancela) {
    const QString rotulo = cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("AtualizarViagem");
    linha(cancela ? QStringLiteral("CancelarViagem") : QStringLiteral("Efetivando Viagem"), CorLog::preto);
    f_.localizaRecurso(AIdAPI, ARecurso);
    // Loaded again so that id_viagem_trafegus is the one InserirViagem may have written a moment
    // ago, after the form last read the record.
    f_.CarregaDadosRomaneio(f_.vCodigoEmpresa, f_.vSequencialRomaneio);
    if (!f_.verificaRecurso(ARecurso, AIdAPI, rotulo)) rtl::Abort();
    // The trip id belongs inside the address, so it replaces the marker ":id_viagem" of the
    // registered resource instead of being appended as the searches do.
    const QString endereco = f_.Q_ParametrosIntegracao.campoTexto("recurso").replace(
        QStringLiteral(":id_viagem"), rede::codificaComponente(romaneio("id_viagem_trafegus")));
    const QString identificador = cancela ? QStringLiteral("Cancelamento viagem") : QStringLiteral("Efetivando viagem");
    Resposta r;
    try {
        executa("PUT", endereco, cancela ? CANCELA : EFETIVA, r);
        // This call counts as done with 201 and no other status; a 200 takes the refusal branch
        // and leaves STATUS_MONITORAMENTO unchanged.
        if (r.status == 201) {
            f_.vStatusCode = 201;
            bd::TQuery q;
            bd::ConsultaNoModulo(q, QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = %1\n"
                                      "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio")
                           .arg(cancela ? 3 : 2));
            q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
            q.ExecSQL();
            linha(cancela ? QStringLiteral("Viagem Cancelada com sucesso!") : QStringLiteral("Viagem Efetivada com sucesso!"),
                  CorLog::verde);
            // A cancellation leaves vMsgRetorno as it found it, on success as well as on refusal.
            if (!cancela) f_.vMsgRetorno = SUCESSO;
            f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, 201, f_.chaveRomaneio(), QString::fromLatin1(VAZIO), r.texto,
                                  identificador);
        } else {
            linha(mascaraSegredos(r.texto), CorLog::vermelho);
            if (!cancela) {
                f_.vMsgRetorno = FALHA;
                f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, r.status, f_.chaveRomaneio(), QString::fromLatin1(VAZIO),
                                      r.texto, identificador);
            }
        }
    } catch (...) {
        // Also reached when the service accepted the change but the UPDATE of the load record
        // failed: r.status is then 201 although the ERP row keeps its old status.
        f_.vStatusCode = r.status;
        if (cancela) {
            linha(QStringLiteral("Atenção! Falha no cancelamento da viagem - ") + mascaraSegredos(r.texto) +
                      QStringLiteral(", verique no console de integração"),
                  CorLog::vermelho);
            return false;
        }
        f_.vRecurso = rotulo;
        f_.vJsonEnvio = QString::fromLatin1(VAZIO);
        f_.vIdentificador = QStringLiteral("Efetivando viagem Pendente");
        f_.vMsgRetorno = FALHA;
        linha(QStringLiteral("Atenção! Falha na efetivação da viagem - ") + mascaraSegredos(r.texto), CorLog::vermelho);
        rtl::Abort();
    }
    return true;
}

bool IntegracaoTrafegus::AtualizarViagem(double AIdAPI, const QString& ARecurso) {
    return mudaStatusViagem(AIdAPI, ARecurso, false);
}

bool IntegracaoTrafegus::CancelarViagem(double AIdAPI, const QString& ARecurso) {
    return mudaStatusViagem(AIdAPI, ARecurso, true);
}

}  // namespace monitoramento
