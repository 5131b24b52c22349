/*
 * Sends a load record to the ApisulLog service as an SMP request, looks up the request's status
 * and cancels it, reporting to the console and the call log. The handlers aoEnviar, aoResolver and
 * aoCancelar lead to insere, busca and cancela, which take the record from console_.contexto. Each
 * reads the token with leTokenSmp before calling the service. insere builds the request from the
 * queries prepared in the constructor and marks the record with the number received; busca and
 * cancela get that number through numeroSmp and clear the mark with liberaRomaneio when the
 * request no longer stands.
 */
#include "monitoramento/apisul/SolicitacaoSmp.h"

#include <QRegularExpression>

#include "monitoramento/ConsoleIntegracao.h"
#include "monitoramento/apisul/ApisulLogProd.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Soap.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

// Serves both as the key under which the token's resource is looked up and as the resource name
// written in the call-log rows.
const QString RECURSO_SMP = QStringLiteral("SMP");
const QString SEM_SMP = QStringLiteral("Romaneio não possui SMP, necessita ser enviado");
const QString TOKEN_INVALIDO = QStringLiteral("Atenção! Token do recurso SMP inválido no Console de Integração.");

// The query is closed first, so a second run reads the record afresh with the new parameters. Any
// query given here must have both parameters, codigo_empresa and sequencial_romaneio; the
// console's own statusRomaneio() is opened this way too.
void abreDoRomaneio(bd::TQuery& q, int empresa, qint64 romaneio) {
    q.Close();
    q.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(romaneio);
    q.Open();
}

// Letters, digits, blanks and the few signs of a plate: blanks and "-" go.
const QString PLACA_LIMPA = QStringLiteral("NULLIF(REPLACE(REPLACE(%1, ' ', ''), '-', ''), '')");

// "Código: 12 - Mensagem: texto" (errors) or "Código: 12 - texto".
void linhasDe(const std::vector<smp::RetornoMensagem2*>& mensagens, bool rotulada, CorLog cor, SaidaLog& saida) {
    for (const smp::RetornoMensagem2* m : mensagens)
        saida.exibirLog(QStringLiteral("Código: ") + QString::number(m->Codigo()) +
                            (rotulada ? QStringLiteral(" - Mensagem: ") : QStringLiteral(" - ")) +
                            textoDoServico(m->Mensagem()),
                        cor);
}

// The request ended: the load record can be sent again.
void liberaRomaneio(qint64 romaneio) {
    // Undoes both halves of the mark insere makes: the status it set to 7 goes back to 0 and the
    // stored number/year is cleared. Clearing only one would leave the record half marked.
    bd::TQuery libera;
    bd::consultaNoModulo(
        libera, QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 0, ID_INTEGRACAO_APISUL = NULL\n"
                               "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    libera.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(romaneio);
    libera.ExecSQL();
}

// Where the query and the cancellation say what came of their call.
struct RegistroSmp {
    // A reference, not a copy: the console's output must outlive this object, which busca and
    // cancela keep only as a local.
    SaidaLog& saida;
    std::function<void(int status, const QString& mensagem)> grava;  // one call-log row
};

// The service's answer when it took the call. A raise ends the run after its
// red line and row (with `statusDaFalha`); a refusal gives the service's
// reasons in red and their row, and no answer.
template <class R>
std::shared_ptr<R> aceita(const std::function<std::shared_ptr<R>()>& chamada, int statusDaFalha,
                          const RegistroSmp& registro) {
    // Filled inside the lambda and read after it. A null answer is turned into an exception there,
    // so it takes the same path as a failed call and the code below can use the pointer without
    // testing it.
    std::shared_ptr<R> retorno;
    if (const auto erro = capturaErro([&] {
            retorno = chamada();
            if (!retorno) throw rtl::Exception(QStringLiteral("Resposta do serviço ApisulLog sem retorno."));
        })) {
        // An abort is passed on before anything is written, so it gets no red line and no row
        // here.
        if (erro->aborto) erro->repassa();
        const QString texto = QStringLiteral("Erro: ") + textoDoServico(erro->texto);
        registro.saida.exibirLog(texto, CorLog::vermelho);
        registro.grava(statusDaFalha, texto);
        // The abort carries no message of its own, since the line and the row have just been
        // written; callers see either an answer, a null for a refusal, or this raise.
        rtl::Abort();
    }
    if (retorno->TransacaoOk()) return retorno;
    // The reasons are shown before the row is written because the row takes its message from
    // textoLog().
    linhasDe(retorno->MensagensErro(), true, CorLog::vermelho, registro.saida);
    registro.grava(400, registro.saida.textoLog());
    return nullptr;
}

// Whether the service answered the call with a fault: then it created nothing.
bool respondeuComFalha(const ErroCapturado& erro) {
    // The captured error is raised again only to recover its type. A SOAP error with a fault code
    // means the service itself answered; one without a code, or any other exception, leaves the
    // outcome unknown and gives false.
    try {
        erro.repassa();
    } catch (const rede::soap::ErroSoap& e) {
        return !e.codigoFalha().isEmpty();
    } catch (...) {
    }
    return false;
}

// Wraps one item in the vector the list setters take. A braced list would not compile, because it
// copies its elements and a unique_ptr can only be moved. Callers name T explicitly, since they
// hold a pointer to the plain class while the setter wants the "2" class.
template <class T>
std::vector<std::unique_ptr<T>> umSo(std::unique_ptr<T> item) {
    std::vector<std::unique_ptr<T>> itens;
    itens.push_back(std::move(item));
    return itens;
}

// The request's header from the load record's row.
void cabecalhoDe(smp::SMPModeloIntegracao& pedido, const bd::TQuery& Q_RomaneioApisul, const QString& cnpjEmbarcador) {
    // DATA_SAIDA must not be null here; insere checks it before calling.
    const bd::TField& saida = Q_RomaneioApisul.FieldByName(QStringLiteral("DATA_SAIDA"));
    // The state's zone is read with the header and left out: the start
    // goes as the wall-clock date and time of the departure.
    const QDateTime inicio(
        saida.AsDateTime().paraQDate(),
        Q_RomaneioApisul.FieldByName(QStringLiteral("HORARIO_SAIDA")).IsNull()
            ? QTime(0, 0)
            : Q_RomaneioApisul.FieldByName(QStringLiteral("HORARIO_SAIDA")).AsDateTime().paraQDateTime().time());
    // Rebuilding the time from hour, minute and second drops the milliseconds: 14:30:15.250 goes
    // as 14:30:15.
    pedido.setDataInicioViagem(
        QDateTime(inicio.date(), QTime(inicio.time().hour(), inicio.time().minute(), inicio.time().second())));
    // The query gives 0 when the operation type is missing or has no code, so the field is
    // assigned in every case. The cast expects a code that fits 16 bits.
    pedido.setIdTipoOperacao(
        qint16(Q_RomaneioApisul.FieldByName(QStringLiteral("codigo_integracao_apisullog")).AsInteger()));
    pedido.setCNPJEmbarcador(cnpjEmbarcador);
    pedido.setCNPJTransportadora(Q_RomaneioApisul.campoTexto("TRANSPORTADORA_CNPJ"));
    pedido.setObservacao(Q_RomaneioApisul.campoTexto("OBSERVACOES"));
}

// The request's vehicles, one a row: the tractor with its tracker.
std::vector<std::unique_ptr<smp::VeiculoModeloIntegracao2>> veiculosDe(bd::TQuery& Q_VeiculoApisul) {
    std::vector<std::unique_ptr<smp::VeiculoModeloIntegracao2>> veiculos;
    for (Q_VeiculoApisul.First(); !Q_VeiculoApisul.Eof(); Q_VeiculoApisul.Next()) {
        // TIPO is the literal the query puts in each of its three branches, so the tractor is
        // known by its column of origin and not by its position.
        const bool cavalo = Q_VeiculoApisul.campoTexto("TIPO") == QLatin1String("PLACA_VEICULO");
        auto v = std::make_unique<smp::VeiculoModeloIntegracao>();
        v->setEmitenteCNPJ(Q_VeiculoApisul.campoTexto("TRANSPORTADORA_CNPJ"));
        v->setIdTipoClassificacao(cavalo ? 1 : 2);
        v->setTipoVeiculo(Q_VeiculoApisul.campoTexto("TIPOFROTA"));
        v->setIdPerfil(1);
        v->setIdTipoFaturamento(2);
        v->setPlaca(Q_VeiculoApisul.campoTexto("PLACA"));
        v->setAutonomo(true);
        // The query joins the equipment of the record's vehicle to every plate, so the tracker
        // columns repeat on the trailers' rows. This test keeps the tracker from being sent once
        // per plate.
        if (cavalo) {
            auto r = std::make_unique<smp::RastreadorModeloIntegracao>();
            r->setIdFabricante(Q_VeiculoApisul.FieldByName(QStringLiteral("ID_FABRICANTE")).AsInteger());
            r->setEmitenteCNPJ(Q_VeiculoApisul.campoTexto("TRANSPORTADORA_CNPJ"));
            r->setNumero(Q_VeiculoApisul.campoTexto("RASTREADOR"));
            r->setIdTipoComunicacao(
                quint8(Q_VeiculoApisul.FieldByName(QStringLiteral("ID_TIPO_COMUNICACAO")).AsInteger()));
            v->setRastreadores(umSo<smp::RastreadorModeloIntegracao2>(std::move(r)));
        }
        veiculos.push_back(std::move(v));
    }
    return veiculos;
}

// The request's drivers, one a row.
std::vector<std::unique_ptr<smp::MotoristaModeloIntegracao2>> motoristasDe(bd::TQuery& Q_MotoristaApisul) {
    std::vector<std::unique_ptr<smp::MotoristaModeloIntegracao2>> motoristas;
    for (Q_MotoristaApisul.First(); !Q_MotoristaApisul.Eof(); Q_MotoristaApisul.Next()) {
        auto m = std::make_unique<smp::MotoristaModeloIntegracao>();
        m->setNome(Q_MotoristaApisul.campoTexto("NOME"));
        m->setIdTipoMotorista(1);
        m->setNumeroDocumento(Q_MotoristaApisul.campoTexto("CPF_CNPJ"));
        // "J" gives document type 2; any other entity type, an empty one included, gives 1.
        m->setIdTipoDocumento(Q_MotoristaApisul.campoTexto("TIPO_ENTIDADE") == QLatin1String("J") ? 2 : 1);
        motoristas.push_back(std::move(m));
    }
    return motoristas;
}

// The request's points, one a row: the first the origin, the others deliveries with their cargo.
std::vector<std::unique_ptr<smp::SMPPontoModeloIntegracao2>> pontosDe(bd::TQuery& Q_LocalEntregaApisul) {
    std::vector<std::unique_ptr<smp::SMPPontoModeloIntegracao2>> pontos;
    for (Q_LocalEntregaApisul.First(); !Q_LocalEntregaApisul.Eof(); Q_LocalEntregaApisul.Next()) {
        // The origin is known by position alone: the first row gets it, whatever it holds. The
        // ORDER BY of the query is therefore part of this rule and cannot be changed separately.
        const bool origem = pontos.empty();
        const QString nome = Q_LocalEntregaApisul.campoTexto("NOME_FANTASIA");
        auto p = std::make_unique<smp::SMPPontoModeloIntegracao>();
        p->setIdentificador(Q_LocalEntregaApisul.campoTexto("CODIGO_CLIENTE") + QStringLiteral(" - ") + nome);
        p->setApelido(nome);
        // The company's row brings street and number in separate columns, joined here as
        // "street,number". Delivery rows already come joined by the query, with NUMERO null, so
        // joining again would leave a stray comma.
        p->setEndereco(origem ? Q_LocalEntregaApisul.campoTexto("ENDERECO") + u',' +
                                    Q_LocalEntregaApisul.campoTexto("NUMERO")
                              : Q_LocalEntregaApisul.campoTexto("ENDERECO"));
        p->setCidade(Q_LocalEntregaApisul.campoTexto("MUNICIPIO"));
        p->setEstado(Q_LocalEntregaApisul.campoTexto("ESTADO"));
        p->setPais(QStringLiteral("BR"));
        p->setCEP(Q_LocalEntregaApisul.campoTexto("CEP"));
        p->setTempoPermanencia(1);
        p->setIdTipoPontoSMP(origem ? 1 : 2);
        if (!origem) {
            auto c = std::make_unique<smp::SMPPontoCargaModeloIntegracao>();
            c->setProjeto(Q_LocalEntregaApisul.campoTexto("PROJETO"));
            c->setTipoCarga(Q_LocalEntregaApisul.campoTexto("TIPO_CARGA"));
            // FloatToStr may write the decimal mark as a comma while the service's decimal takes a
            // dot, so "1234,5" becomes "1234.5" before the Decimal is built.
            c->setValorCarga(
                rede::soap::Decimal(rtl::FloatToStr(Q_LocalEntregaApisul.FieldByName(QStringLiteral("VALOR")).AsFloat())
                                        .replace(u',', u'.')));
            p->setCargas(umSo<smp::SMPPontoCargaModeloIntegracao2>(std::move(c)));
        }
        pontos.push_back(std::move(p));
    }
    return pontos;
}

}  // namespace

// Prepares the four queries; insere opens them later through abreDoRomaneio. In the first, only
// the company is an inner join, so a record without carrier or operation type still gives a row,
// with null or 0 in those columns.
SolicitacaoSmp::SolicitacaoSmp(ConsoleIntegracao& console) : ServicoMonitoramento(console, "A") {
    bd::consultaNoModulo(
        Q_RomaneioApisul,
        QStringLiteral(
            "SELECT R.DATA_SAIDA, R.HORARIO_SAIDA, R.OBSERVACOES, R.ID_TIPO_OPERACAO_TRANSP,\n"
            "       COALESCE(O.CODIGO_INTEGRACAO_APISULLOG, 0) AS codigo_integracao_apisullog,\n"
            "       E.UF, UF.FUSO_HORARIO, T.CGC AS TRANSPORTADORA_CNPJ\n"
            "FROM KAVRO_VEN.ROMANEIO R\n"
            "JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
            "LEFT JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
            "LEFT JOIN KAVRO_VEN.TIPO_OPERACAO_TRANSP O ON O.ID_TIPO_OPERACAO_TRANSP = R.ID_TIPO_OPERACAO_TRANSP\n"
            "LEFT JOIN KAVRO_MAT.ESTADO UF ON UF.UF = E.UF\n"
            "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    // One row per plate the load record has, tractor first.
    bd::consultaNoModulo(
        Q_VeiculoApisul,
        QStringLiteral(
            "SELECT P.TIPO, P.PLACA, F.DESCRICAO AS TIPOFROTA, T.CGC AS TRANSPORTADORA_CNPJ,\n"
            "       E.RASTREADOR, E.ID_FABRICANTE, E.ID_TIPO_COMUNICACAO\n"
            "FROM (SELECT 1 AS ORDEM, 'PLACA_VEICULO' AS TIPO, %1 AS PLACA, SEQUENCIAL_ROMANEIO FROM "
            "KAVRO_VEN.ROMANEIO\n"
            "      UNION ALL SELECT 2, 'PLACA_CARRETA', %2, SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO\n"
            "      UNION ALL SELECT 3, 'PLACA_CARRETA2', %3, SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.ROMANEIO) P\n"
            "JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
            "JOIN KAVRO_FRO.EQUIPAMENTO E ON E.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
            "JOIN KAVRO_FRO.TIPO_FROTA F ON F.CODIGO_TIPO = E.CODIGO_TIPO\n"
            "JOIN KAVRO_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
            "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
            "  AND P.PLACA IS NOT NULL\n"
            "ORDER BY P.ORDEM")
            .arg(PLACA_LIMPA.arg(QStringLiteral("PLACA_VEICULO")), PLACA_LIMPA.arg(QStringLiteral("PLACA_CARRETA")),
                 PLACA_LIMPA.arg(QStringLiteral("PLACA_CARRETA2"))));
    // Both joins are inner, so a record without a driver, or a driver without an entity, gives no
    // row and the request goes without drivers.
    bd::consultaNoModulo(
        Q_MotoristaApisul,
        QStringLiteral("SELECT F.NOME, N.CPF_CNPJ, N.TIPO_ENTIDADE\n"
                       "FROM KAVRO_VEN.ROMANEIO R\n"
                       "JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
                       "JOIN KAVRO_VEN.ENTIDADE N ON N.ID_ENTIDADE = F.ID_ENTIDADE\n"
                       "WHERE R.CODIGO_EMPRESA = :codigo_empresa AND R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
    // The company first (no loading order), then each delivery client and
    // loading order, the last loaded first. Names and streets lose the
    // letters the service refuses; a street is cut so its number stays whole.
    const QString semAcento = QStringLiteral("REPLACE(REPLACE(REPLACE(%1, 'Ç', 'C'), 'Ã', 'A'), 'Õ', 'O')");
    // The delivery place's street is used when it has one, otherwise the client's. Number, city,
    // state and postal code instead follow the existence of a delivery place, even where its
    // column is null.
    const QString rua = QStringLiteral("COALESCE(L.ENDERECO, C.ENDERECO)");
    const QString numero =
        QStringLiteral("TRIM(CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.NUMERO ELSE C.NUMERO END)");
    const QString de = QStringLiteral("CASE WHEN L.SEQUENCIAL_LOCAL_ENTREGA IS NOT NULL THEN L.%1 ELSE C.%1 END");
    // Orders of the same client, address and loading order become one stop with their invoice
    // totals added: 100 and 250 give one stop of 350. The street is cut to 49 less the number's
    // length, so with number "1234" it keeps 45 characters and street, comma and number total 50.
    // Orders whose state is "EX" stay out. Loading orders 1, 2 and 3 are visited as 3, 2, 1. The
    // six texts go in through a single arg call, so a placeholder used twice is filled in both
    // places.
    bd::consultaNoModulo(
        Q_LocalEntregaApisul,
        QStringLiteral(
            "SELECT * FROM (\n"
            "  SELECT E.CODIGO_EMPRESA AS CODIGO_CLIENTE, E.RAZAO_SOCIAL AS NOME_FANTASIA, E.ENDERECO, E.NUMERO,\n"
            "         E.CIDADE AS MUNICIPIO, E.UF AS ESTADO, E.CEP, NULL AS VALOR, NULL AS ORDEM_CARREGAMENTO,\n"
            "         'DEMAIS PERCURSOS' AS PROJETO, 'DIVERSOS' AS TIPO_CARGA\n"
            "  FROM KAVRO_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :codigo_empresa\n"
            "  UNION ALL\n"
            "  SELECT CODIGO_CLIENTE, NOME_FANTASIA, ENDERECO, NULL, MUNICIPIO, ESTADO, CEP,\n"
            "         SUM(VALOR) AS VALOR, ORDEM_CARREGAMENTO, 'DEMAIS PERCURSOS', 'DIVERSOS'\n"
            "  FROM (SELECT C.CODIGO_CLIENTE,\n"
            "               SUBSTR(%1, 1, 60) AS NOME_FANTASIA,\n"
            "               SUBSTR(TRIM(%2), 1, 49 - COALESCE(LENGTH(%3), 0)) || ',' || COALESCE(%3, '') AS ENDERECO,\n"
            "               SUBSTR(%4, 1, 30) AS MUNICIPIO, %5 AS ESTADO, \"KAVRO.SO_NUMERO\"(%6) AS CEP,\n"
            "               P.ORDEM_CARREGAMENTO,\n"
            "               COALESCE((SELECT SUM(N.VALOR_TOTAL) FROM KAVRO_MAT.NOTA_SAIDA N\n"
            "                         WHERE N.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO), 0) AS VALOR\n"
            "        FROM KAVRO_VEN.PEDIDO P\n"
            "        JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = COALESCE(P.CODIGO_CLIENTE_REMESSA, "
            "P.CODIGO_CLIENTE)\n"
            "        LEFT JOIN KAVRO_FIN.LOCAL_ENTREGA L ON L.SEQUENCIAL_LOCAL_ENTREGA = P.SEQUENCIAL_LOCAL_ENTREGA\n"
            "        WHERE P.CODIGO_EMPRESA = :codigo_empresa AND P.SEQUENCIAL_ROMANEIO = :sequencial_romaneio\n"
            "          AND COALESCE(TRIM(%5), '') NOT IN ('', 'EX')) V\n"
            "  GROUP BY CODIGO_CLIENTE, NOME_FANTASIA, ENDERECO, MUNICIPIO, ESTADO, CEP, ORDEM_CARREGAMENTO) U\n"
            "ORDER BY CASE WHEN ORDEM_CARREGAMENTO IS NULL THEN 0 ELSE 1 END, ORDEM_CARREGAMENTO DESC, CODIGO_CLIENTE")
            .arg(semAcento.arg(QStringLiteral("C.RAZAO_SOCIAL")), semAcento.arg(rua), numero,
                 de.arg(QStringLiteral("CIDADE")), de.arg(QStringLiteral("UF")), de.arg(QStringLiteral("CEP"))));
}

// Reads the token for the calls that follow; a caller must stop when this returns false.
// Surrounding blanks are accepted, so " 123 " gives 123, while a missing resource or a text that
// is no integer gives the red line, a 500 row and false. The member keeps its old value in that
// case.
bool SolicitacaoSmp::leTokenSmp(const QString& identificador, const QString& envio) {
    console_.localizaRecurso(console_.contexto.idApi, RECURSO_SMP);
    const QString texto = console_.recursoAtual().IsEmpty() ? QString() : console_.recursoAtual().campoTexto("token");
    int valor = 0;
    if (rtl::TryStrToInt(texto.trimmed(), valor)) {
        token = valor;
        return true;
    }
    console_.linha(TOKEN_INVALIDO, CorLog::vermelho);
    console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi, 500, console_.chaveRomaneio(),
                      envio, TOKEN_INVALIDO, identificador);
    return false;
}

// Keeps the outgoing XML for the call log with the token's value masked. insere installs it as the
// client's hook, so requisicao is already filled when the call fails.
void SolicitacaoSmp::copiaRequisicao(const QString&, const QByteArray& requisicaoSoap) {
    // Matches the token element with or without a namespace prefix or attributes. The two groups
    // hold the opening and closing tags, so only the text between them is replaced by MASCARA. The
    // pattern is compiled once, on first use.
    static const QRegularExpression elemento(
        QStringLiteral("(<(?:[\\w.-]+:)?token(?:\\s[^>]*)?>)[^<]*(</(?:[\\w.-]+:)?token>)"));
    requisicao = QString::fromUtf8(requisicaoSoap);
    requisicao.replace(elemento, QStringLiteral("\\1") + MASCARA + QStringLiteral("\\2"));
}

// The handlers ignore their arguments and work on the load record in console_.contexto, which has
// to be set before they run.
void SolicitacaoSmp::aoEnviar(qint64) { insere(); }

void SolicitacaoSmp::aoResolver(qint64, int) { busca(); }

void SolicitacaoSmp::aoCancelar(qint64, int) { cancela(); }

// Inserts the record's request once. Two checks come before sending: the number already stored in
// the record, and an open intent from an earlier run. The steps run inside one captured lambda, so
// an ordinary error ends in a red line and a 500 row, while an abort goes on to the caller.
void SolicitacaoSmp::insere() {
    const QString rotulo = QStringLiteral("InsereSMP");
    const QString romaneio = console_.chaveRomaneio();
    // Empties the copy of the previous request, so a failure before sending does not log XML that
    // belongs to another call.
    requisicao.clear();
    QString numeroInserido;  // "number/year" once the service accepted it
    // Writes the red line and the 500 row for both kinds of failure, in the call and in the
    // database. If the service had already accepted the request, the text also gives its number,
    // which would otherwise be lost because the record was not marked.
    auto falha = [&](const QString& mensagem) {
        QString texto = QStringLiteral("Erro: ") + mascaraSegredos(mensagem);
        if (!numeroInserido.isEmpty())
            texto += QStringLiteral(" (SMP ") + numeroInserido +
                     QStringLiteral(" inserido no serviço e não gravado no romaneio)");
        console_.linha(texto, CorLog::vermelho);
        console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi, 500, romaneio, requisicao,
                          texto, rotulo);
    };
    std::shared_ptr<smp::RetornoInsereSMP2> retorno;
    const auto erro = capturaErro([&] {
        abreDoRomaneio(console_.statusRomaneio(), console_.contexto.codigoEmpresa, console_.contexto.romaneio);
        if (!console_.statusRomaneio().IsEmpty() &&
            !console_.statusRomaneio().FieldByName(QStringLiteral("AnoSMP")).IsNull()) {
            // The year's presence is what marks a record as sent. This path makes no call and
            // writes no log row.
            console_.linha(QStringLiteral("Romaneio já possui SMP"), CorLog::verde);
            return;
        }
        // A request of an earlier run whose answer was not stored: only its
        // number and year find it at the service, and they went with the run.
        const Intencao intencao{rotulo, romaneio};
        // An open intent means an earlier call may have reached the service. Sending again could
        // create a second request, so the run stops here with a 999 row until someone settles it.
        if (const auto quando = console_.intencaoAberta(console_.contexto.idApi, intencao)) {
            const QString texto =
                console_.pendencia(QStringLiteral("da SMP"), QStringLiteral("ApisulLog"), *quando, rotulo, intencao);
            console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi, 999, romaneio, QString(),
                              texto, rotulo);
            return;
        }
        console_.linha(QStringLiteral("Enviando Romaneio:") + romaneio, CorLog::preto);
        if (!leTokenSmp(rotulo, QString())) return;

        abreDoRomaneio(Q_RomaneioApisul, console_.contexto.codigoEmpresa, console_.contexto.romaneio);
        // Raised inside the captured lambda, so a missing record or departure date becomes a red
        // line and a 500 row through falha. No intent has been noted yet, so the record can be
        // sent again once corrected.
        if (Q_RomaneioApisul.IsEmpty())
            throw rtl::Exception(QStringLiteral("Romaneio ") + romaneio + QStringLiteral(" não encontrado."));
        const bd::TField& saida = Q_RomaneioApisul.FieldByName(QStringLiteral("DATA_SAIDA"));
        if (saida.IsNull())
            throw rtl::Exception(QStringLiteral("Romaneio ") + romaneio + QStringLiteral(" sem data de saída."));
        smp::SMPModeloIntegracao pedido;
        cabecalhoDe(pedido, Q_RomaneioApisul, console_.parametro(QStringLiteral("CNPJ_EMBARCADOR_APISULLOG")));

        abreDoRomaneio(Q_VeiculoApisul, console_.contexto.codigoEmpresa, console_.contexto.romaneio);
        // An empty list is not assigned at all, so the field stays unspecified instead of being
        // sent as an empty list. Drivers and stops follow the same rule.
        if (auto veiculos = veiculosDe(Q_VeiculoApisul); !veiculos.empty()) pedido.setVeiculos(std::move(veiculos));

        abreDoRomaneio(Q_MotoristaApisul, console_.contexto.codigoEmpresa, console_.contexto.romaneio);
        if (auto motoristas = motoristasDe(Q_MotoristaApisul); !motoristas.empty())
            pedido.setMotoristas(std::move(motoristas));

        abreDoRomaneio(Q_LocalEntregaApisul, console_.contexto.codigoEmpresa, console_.contexto.romaneio);
        if (auto pontos = pontosDe(Q_LocalEntregaApisul); !pontos.empty()) pedido.setPontos(std::move(pontos));

        // The client is made on the first insertion and kept for the next ones. The search and the
        // cancellation pass none and so do not go through the hook, which is why their rows have
        // no request text.
        if (!clienteSoap) clienteSoap = std::make_shared<rede::soap::ClienteSoap>(smp::contratoSMP());
        clienteSoap->antesDeEnviar = [this](rede::RequisicaoHttp& r) {
            copiaRequisicao(QStringLiteral("InsereSMP"), r.corpo);
        };
        // Noted only after the request is built and just before the call. Earlier, a mere data
        // error would leave it open; later, a run cut off during the call would leave no trace.
        console_.anotaIntencao(console_.contexto.idApi, intencao);
        if (const auto erroServico = capturaErro([&] {
                retorno = smp::ObterServicoSMP(false, QString(), clienteSoap)->InsereSMP(token, &pedido);
                if (!retorno) throw rtl::Exception(QStringLiteral("Resposta do serviço ApisulLog sem retorno."));
            })) {
            // A fault says the service took nothing; without an answer the
            // intent stays for a person to check.
            if (respondeuComFalha(*erroServico)) console_.encerraIntencao(console_.contexto.idApi, intencao);
            if (erroServico->aborto) erroServico->repassa();
            // The service's call failed: the run ends here.
            falha(textoDoServico(erroServico->texto));
            // The outer capture sees this as an abort and passes it on, so the failure is not
            // logged a second time below.
            rtl::Abort();
        }

        // A refusal is a definite answer: nothing was created, so the intent is closed and the
        // record, still unmarked, can be sent again after correction. The row gets 400 and the
        // handler ends normally.
        if (!retorno->TransacaoOk()) {
            console_.encerraIntencao(console_.contexto.idApi, intencao);
            linhasDe(retorno->MensagensErro(), true, CorLog::vermelho, console_.saida());
            console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi, 400, romaneio, requisicao,
                              console_.saida().textoLog(), rotulo);
            return;
        }
        const QString numero = QString::number(retorno->NumeroSMP()), ano = QString::number(retorno->AnoSMP());
        // Set as soon as the service has accepted, before any database work, so an error from here
        // on is reported with the number. Number 4521 and year 2024 give "4521/2024", the same
        // text the record stores.
        numeroInserido = numero + u'/' + ano;
        linhasDe(retorno->MensagensSucesso(), false, CorLog::verde, console_.saida());
        // An accepted request always marks the load record, with or without
        // success messages, so the next "Envia" does not insert it twice; the
        // mark, the intent's end and the entry commit together.
        ConsoleIntegracao::UnidadeChamada unidade;
        bd::TQuery marca;
        bd::consultaNoModulo(
            marca,
            QStringLiteral(
                "UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 7, ID_INTEGRACAO_APISUL = :id_integracao_apisul\n"
                "WHERE SEQUENCIAL_ROMANEIO = :sequencial_romaneio"));
        marca.ParamByName(QStringLiteral("id_integracao_apisul")).SetAsString(numeroInserido);
        marca.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsLargeInt(console_.contexto.romaneio);
        marca.ExecSQL();
        console_.encerraIntencao(console_.contexto.idApi, intencao);
        linhasDe(retorno->MensagensAviso(), false, CorLog::azul, console_.saida());
        console_.linha(QStringLiteral("SMP Inserido"), CorLog::verde);
        console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi, 200, romaneio, requisicao,
                          console_.saida().textoLog(), rotulo);
        unidade.confirma();
        // Cleared only after the commit; any earlier error still finds the number here and reports
        // the request as inserted but not stored.
        numeroInserido.clear();
    });
    if (!erro) return;
    // Aborts come from the failed call, already reported above, and must not be turned into a
    // second message.
    if (erro->aborto) erro->repassa();
    // A database error while reading or marking: said and logged, the
    // handler ends normally.
    falha(erro->texto);
}

// Reads the stored number and year into its arguments. They are set only when it returns true;
// without a number it shows the blue notice and the caller has nothing to ask the service about.
bool SolicitacaoSmp::numeroSmp(qint32& numero, qint16& ano) {
    abreDoRomaneio(console_.statusRomaneio(), console_.contexto.codigoEmpresa, console_.contexto.romaneio);
    if (console_.statusRomaneio().IsEmpty() ||
        console_.statusRomaneio().FieldByName(QStringLiteral("NumeroSMP")).IsNull()) {
        console_.linha(SEM_SMP, CorLog::azul);
        return false;
    }
    numero = rtl::StrToInt(console_.statusRomaneio().campoTexto("NumeroSMP"));
    ano = qint16(rtl::StrToInt(console_.statusRomaneio().campoTexto("AnoSMP")));
    return true;
}

// Shows the request's status and frees the load record when the service no longer holds a usable
// request. Errors outside aceita, such as a failed query or update, are not captured here and
// reach the caller.
void SolicitacaoSmp::busca() {
    const QString rotulo = QStringLiteral("BuscaSMP");
    const QString romaneio = console_.chaveRomaneio();
    qint32 numero = 0;
    qint16 ano = 0;
    if (!numeroSmp(numero, ano)) return;
    console_.linha(QStringLiteral("Iniciando Busca Romaneio:") + romaneio, CorLog::preto);
    if (!leTokenSmp(rotulo, QString())) return;
    smp::BuscaSMPModeloIntegracao busca;
    busca.setNumeroSMP(numero);
    busca.setAnoSMP(ano);
    // The lambda refers to this method's locals, so the object may only be used while busca runs.
    // The row's status and message vary; the resource, record and label are fixed here.
    const RegistroSmp registro{console_.saida(), [&](int status, const QString& mensagem) {
                                   console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi,
                                                     status, romaneio, QString(), mensagem, rotulo);
                               }};
    const auto retorno = aceita<smp::RetornoBuscaSMP2>(
        [&] { return smp::ObterServicoSMP(false, QString())->BuscaSMP(token, &busca); }, 500, registro);
    if (!retorno) return;
    // The service can accept the search and still return no SMP. That is logged as 400 and the
    // record keeps its mark, since nothing shows that the request ended.
    if (!retorno->SMP()) {
        console_.linha(QStringLiteral("Atenção! Resposta da busca sem SMP."), CorLog::vermelho);
        registro.grava(400, console_.saida().textoLog());
        return;
    }
    const QString status = retorno->SMP()->Status();
    console_.linha(textoDoServico(status), CorLog::verde);
    // These three statuses end the request without a trip, so the record is freed for a new one;
    // with any other the mark stays. The comparison uses the raw text, not the form prepared for
    // display, and must match it letter by letter. The accented text is a QStringLiteral because
    // QLatin1String would misread its UTF-8 bytes.
    if (status == QLatin1String("Cancelada") || status == QStringLiteral("Não aprovada") ||
        status == QLatin1String("Recusada")) {
        console_.linha(QStringLiteral("Executando update para reutilização do SMP"), CorLog::azul);
        liberaRomaneio(console_.contexto.romaneio);
        console_.linha(QStringLiteral("Update concluído"), CorLog::verde);
    }
    // Written last, so the row's text also includes the lines about freeing the record when that
    // happened.
    registro.grava(200, console_.saida().textoLog());
}

// Cancels the request at the service first and frees the load record only after a confirmed
// cancellation. The other order could leave the record free to be sent again while the old request
// still stands.
void SolicitacaoSmp::cancela() {
    const QString rotulo = QStringLiteral("CancelamentoSMP");
    const QString romaneio = console_.chaveRomaneio();
    if (!leTokenSmp(rotulo, QString())) return;
    qint32 numero = 0;
    qint16 ano = 0;
    if (!numeroSmp(numero, ano)) return;
    console_.linha(QStringLiteral("Cancelando Romaneio:") + romaneio, CorLog::preto);
    smp::CancelaSMPModeloIntegracao cancela;
    cancela.setNumeroSMP(numero);
    cancela.setAnoSMP(ano);
    const RegistroSmp registro{console_.saida(), [&](int status, const QString& mensagem) {
                                   console_.gravaLog(RECURSO_SMP, TipoRegistro::inclusao, console_.contexto.idApi,
                                                     status, romaneio, QString(), mensagem, rotulo);
                               }};
    // A raise is logged with 400 here, where the search uses 500; in both cases aceita then aborts
    // and nothing below runs.
    const auto retorno = aceita<smp::RetornoCancelaSMP2>(
        [&] { return smp::ObterServicoSMP(false, QString())->CancelaSMP(token, &cancela); }, 400, registro);
    if (!retorno) return;
    // An accepted call is not yet a cancellation. Without this flag the record keeps its number
    // and status, so the cancellation can be tried again.
    if (!retorno->SMPCancelada()) {
        console_.linha(QStringLiteral("Cancelamento SMP não confirmado pelo serviço"), CorLog::azul);
        registro.grava(400, console_.saida().textoLog());
        return;
    }
    liberaRomaneio(console_.contexto.romaneio);
    registro.grava(200, console_.saida().textoLog());
    console_.linha(QStringLiteral("Cancelamento SMP Concluído"), CorLog::verde);
}

}  // namespace monitoramento
