// The Ravex route retrieval into load records and the router cancellations.
//
// Units of work of a retrieval: each route (its return row, load record and
// accepted orders) commits once its items are walked; each item runs under a
// savepoint, so a refused or cancelled order undoes only its own statements.
// A route already on a load record is skipped, so a run after a stop goes on
// where it stopped without duplicating load records. Call-log rows are held
// while a route is open and always written.
#include "monitoramento/ravex/RetornoRavex.h"

#include <QDateTime>
#include <QLocale>

#include "base/U_RotinasBD.h"
#include "monitoramento/ConsoleIntegracao.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace monitoramento {

namespace {

const QString RECURSO_ROTAS = QStringLiteral("obterRotas");
const QString RECURSO_ITENS = QStringLiteral("obterItensRota");
const QString SEM_CORPO = QStringLiteral("{}");
const QString FORMATO_PONTEIRO = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// A value of the answer as text: a string as it is, a number as digits.
QString textoDe(const rede::Json& v) {
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<qint64>());
    if (v.is_number()) return QLocale::c().toString(v.get<double>(), 'f', QLocale::FloatingPointShortest);
    return QString();
}

// A number of the answer: a JSON number, or a text with "." as decimal
// separator whatever the workstation's format.
double numeroDe(const rede::Json& objeto, const char* campo) {
    if (objeto.is_object() && objeto.contains(campo)) {
        const rede::Json& v = objeto[campo];
        if (v.is_number()) return v.get<double>();
        if (v.is_string()) {
            bool ok = false;
            const double n = QLocale::c().toDouble(QString::fromStdString(v.get<std::string>()).trimmed(), &ok);
            if (ok) return n;
        }
    }
    throw rtl::Exception(QStringLiteral("Valor inválido em \"%1\"").arg(QLatin1String(campo)));
}

const rede::Json& membro(const rede::Json& objeto, const char* campo) {
    if (!objeto.is_object() || !objeto.contains(campo))
        throw rtl::Exception(QStringLiteral("Campo \"%1\" ausente na resposta").arg(QLatin1String(campo)));
    return objeto[campo];
}

QString isoDoPonteiro(const QDateTime& instante) {
    return instante.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

void executa(const QString& sql) {
    bd::ConsultaModulo q(sql);
    q.ExecSQL();
}

// The route retrieval's and the cancellations' calls, one row each.
struct Tabela {
    // A failure anywhere in the retrieval ends in its own red line; the
    // vehicle lookup and the item fetch have said why.
    Operacao rotas{
        .passo = QStringLiteral("Localizando Rotas"),
        .rotulo = RECURSO_ROTAS,
        .metodo = "GET",
        .registra = false,
        .identificadorPendente = QStringLiteral("Atualização de Rotas Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização de Rotas"),
        .naFalha = {.status = NaFalha::Status::mantidoNoAborto, .detalhe = NaFalha::Detalhe::nenhum},
    };
    Operacao itens{
        .passo = QStringLiteral("Localizando Ítens Rotas..."),
        .rotulo = QStringLiteral("obterItensRotas"),
        .recursoFalha = RECURSO_ROTAS,
        .metodo = "GET",
        .registra = false,
        .identificadorPendente = QStringLiteral("Atualização de Ítens Rotas Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // The orders' failure fails the route too, with the route's answer.
    Operacao cancelaRota{
        .passo = QStringLiteral("Cancelando Rota..."),
        .rotulo = QStringLiteral("cancelarRota"),
        .metodo = "PUT",
        .campoRetorno = QStringLiteral("data"),
        .identificadorPendente = QStringLiteral("Cancelamento da Roteirização Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    Operacao cancelaPedidos{
        .passo = QStringLiteral("Cancelando Pedidos..."),
        .rotulo = QStringLiteral("cancelarPedido"),
        .metodo = "PUT",
        .campoRetorno = QStringLiteral("data"),
        .textoSucesso = QStringLiteral("Roteirização Cancelada com sucesso..."),
        .identificadorPendente = QStringLiteral("Cancelamento da Roteirização Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
};

const Tabela& tabela() {
    static const Tabela t;
    return t;
}

}  // namespace

RetornoRavex::RetornoRavex(ConsoleIntegracao& console) : console_(console) {}

// ---------------------------------------------------------------------------
// Route retrieval

QString RetornoRavex::OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao) {
    if (!console_.validaParametrizacao(AIntegracao)) return {};
    if (!console_.autentica(AIdAPI, QStringLiteral("Authenticate"))) return {};
    obterRotas(AIdAPI, RECURSO_ROTAS);
    return {};
}

bool RetornoRavex::obterRotas(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().rotas;
    rtl::Variant idRecurso;
    op.aposVerificacao = [&](Operacao& o) {
        const bd::TQuery& recurso = console_.recursoAtual();
        idRecurso = recurso.FieldByName(QStringLiteral("id_integracao_recurso")).AsVariant();
        // The window starts where the last completed retrieval ended.
        const QDateTime inicio = QDateTime::fromString(recurso.campoTexto("dataInicial"), FORMATO_PONTEIRO);
        const QDateTime fim = QDateTime::fromString(recurso.campoTexto("dataFinal"), FORMATO_PONTEIRO);
        if (!inicio.isValid() || !fim.isValid()) {
            console_.falha({.status = 999,
                            .recurso = RECURSO_ROTAS,
                            .envio = QString(),
                            .identificador = o.identificadorPendente});
            console_.linha(QStringLiteral("Atenção! Ponteiro de integração do recurso obterRotas não informado, "
                                          "verifique no console de integração."),
                           CorLog::vermelho);
            rtl::Abort();
        }
        o.complemento = QStringLiteral("pDataInicial=") + isoDoPonteiro(inicio) + QStringLiteral("&pDataFinal=") +
                        isoDoPonteiro(fim);
    };
    op.aoSucesso = [&](const Resposta& r) {
        const rede::Json corpo = rede::leJson(r.texto);
        const rede::Json& rotas = membro(corpo, "data");
        if (!rotas.is_array()) throw rtl::Exception(QStringLiteral("\"data\" não é uma lista"));

        QString resumo = QStringLiteral("Roteirização id: ") + idRota + QStringLiteral(" concluída...");
        // The entry is keyed by the first "id" of the text, wherever it is nested.
        const QString chave = ConsoleIntegracao::campoJson(r.texto, QStringLiteral("id"));
        if (rotas.empty()) {
            console_.linha(QStringLiteral("Nenhuma Roteirização Disponível..."), CorLog::destaque);
        } else {
            console_.linha(QStringLiteral("Rotas Localizadas"), CorLog::preto);
            bd::ConsultaModulo frete(
                QStringLiteral("SELECT FRETE_PADRAO FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
            bd::ConsultaModulo importada(
                QStringLiteral("SELECT 1 FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = :codigo_empresa AND "
                               "ID_INTEGRACAO_RAVEX = :id"));
            for (const rede::Json& rota : rotas) {
                const QString id = textoDe(membro(rota, "id"));  // the route's own, never a nested one
                importada.Close();
                importada.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
                importada.ParamByName(QStringLiteral("id")).SetAsString(id);
                importada.Open();
                if (!importada.IsEmpty()) {
                    console_.linha(QStringLiteral("Rota ") + id + QStringLiteral(" já importada"), CorLog::destaque);
                    continue;
                }
                console_.linha(QStringLiteral("Iniciando Roteirização"), CorLog::preto);
                frete.Close();
                frete.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
                frete.Open();
                QString codigoFrete = frete.campoTexto("FRETE_PADRAO");
                if (codigoFrete.isEmpty()) codigoFrete = QStringLiteral("0");
                // Drawn before the vehicle lookup: an unregistered plate's
                // inconsistency names it.
                console_.contexto.romaneio = console_.sequencia(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
                const QString placa = textoDe(membro(membro(rota, "veiculo"), "Placa"));
                const double km = numeroDe(rota, "distanciaAjustadaemMetros") / 1000;
                const int veiculo =
                    CodigoVeiculoPorPlaca(placa, console_.contexto.codigoEmpresa, console_.contexto.romaneio);
                idRota = id;
                console_.linha(QStringLiteral("Rota ") + idRota, CorLog::azul);

                ConsoleIntegracao::TransacaoRetorno transacao(console_);
                const double idRetorno = console_.sequencia(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR"));
                bd::ConsultaModulo retorno(
                    QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, "
                                   "CODIGO_EMPRESA, DATA_IMPORTACAO,\n"
                                   "    NOME_ARQUIVO, SITUACAO)\n"
                                   "VALUES (:id, :codigo_empresa, :data, 'Retorno Integração RAVEX', 'F')"));
                retorno.ParamByName(QStringLiteral("id")).SetAsFloat(idRetorno);
                retorno.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
                retorno.ParamByName(QStringLiteral("data")).SetAsDateTime(DataHoraServidor());
                retorno.ExecSQL();
                bd::ConsultaModulo romaneio(QStringLiteral(
                    "INSERT INTO KAVRO_VEN.ROMANEIO (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, "
                    "SEQUENCIAL_ROMANEIO,\n"
                    "    CODIGO_EMPRESA, EXPORTACAO, EXPEDIDO, VALOR_FRETE, POSSUI_ROMANEIO_TRANSBORDO, KM_INICIAL, "
                    "VALE,\n"
                    "    SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO, "
                    "NAO_POSSUI_CHEQUE,\n"
                    "    PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, VALOR_PEDAGIO,\n"
                    "    TIPO_TRANSPORTE, LIBERADO, LOCAL_EXPEDICAO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, "
                    "DATA_SAIDA,\n"
                    "    KM_FINAL, KM_TOTAL_VIAGEM_ROTEIRIZACAO, USUARIO_VISTO, CODIGO_VEICULO)\n"
                    "VALUES (:id_rota, :id_retorno, :sequencial_romaneio, :codigo_empresa, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                    "0,\n"
                    "    0, 0, 0, 0, 0, 0, 0, 'PR', 1, 'L', :frete, 'E', :data, :data_saida, :km, :km, :usuario, "
                    ":veiculo)"));
                romaneio.ParamByName(QStringLiteral("id_rota")).SetAsString(id);
                romaneio.ParamByName(QStringLiteral("id_retorno")).SetAsFloat(idRetorno);
                romaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(console_.contexto.romaneio);
                romaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(console_.contexto.codigoEmpresa);
                romaneio.ParamByName(QStringLiteral("frete")).SetAsString(codigoFrete);
                romaneio.ParamByName(QStringLiteral("data")).SetAsDateTime(DataHoraServidor());
                romaneio.ParamByName(QStringLiteral("data_saida")).SetAsDateTime(DataHoraServidor());
                romaneio.ParamByName(QStringLiteral("km")).SetAsFloat(km);
                romaneio.ParamByName(QStringLiteral("usuario")).SetAsString(UsuarioBanco());
                romaneio.ParamByName(QStringLiteral("veiculo")).SetAsInteger(veiculo);
                romaneio.ExecSQL();

                const bool aceitos = obterItensRota(AIdAPI, RECURSO_ITENS, placa, idRetorno);
                transacao.Commit();
                // A refused order ends the retrieval after its route: the
                // window stays, and the next run skips this route.
                if (!aceitos) return false;
                resumo = QStringLiteral("Roteirização id: ") + idRota + QStringLiteral(" concluída...");
                console_.linha(resumo, CorLog::verde);
            }
            bd::ConsultaModulo ponteiro(
                QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro_integracao\n"
                               "WHERE ID_INTEGRACAO_RECURSO = :id_integracao_recurso"));
            ponteiro.ParamByName(QStringLiteral("ponteiro_integracao"))
                .SetAsString(rtl::TDateTime::Now().paraQDateTime().toString(FORMATO_PONTEIRO));
            ponteiro.ParamByName(QStringLiteral("id_integracao_recurso")).SetValue(idRecurso);
            ponteiro.ExecSQL();
        }
        console_.gravaLog(RECURSO_ROTAS, 0, AIdAPI, console_.estado().status, chave, SEM_CORPO, r.texto, resumo);
        return true;
    };
    return console_.executa(AIdAPI, ARecurso, op);
}

int RetornoRavex::CodigoVeiculoPorPlaca(const QString& Placa, double CodigoEmpresa, double SequencialRomaneio) {
    bd::ConsultaModulo q(
        QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO FROM KAVRO_FRO.EQUIPAMENTO E\n"
                       "LEFT JOIN KAVRO_FIS.BEM B ON B.ID_BEM = E.ID_BEM\n"
                       "LEFT JOIN KAVRO_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
                       "WHERE E.ATIVO_INATIVO = 'A'\n"
                       "  AND REPLACE(TRIM(REPLACE(E.NUMERO_PLACA, '-', ' ')), ' ', '') = REPLACE(TRIM(REPLACE(:placa, "
                       "'-', ' ')), ' ', '')\n"
                       "ORDER BY E.CODIGO_EQUIPAMENTO"));
    q.ParamByName(QStringLiteral("placa")).SetAsString(Placa);
    q.Open();
    if (!q.IsEmpty()) return q.Fields(0).AsInteger();

    // Kept on its own, before the retrieval fails.
    bd::ConsultaModulo inconsistencia(QStringLiteral(
        "INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO,\n"
        "    DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)\n"
        "VALUES (:id, :sequencial_romaneio, 'Veículo não cadastrado.', :codigo_empresa, :data, 0, :placa)"));
    inconsistencia.ParamByName(QStringLiteral("id"))
        .SetAsFloat(console_.sequencia(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON")));
    inconsistencia.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(SequencialRomaneio);
    inconsistencia.ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(CodigoEmpresa);
    inconsistencia.ParamByName(QStringLiteral("data")).SetAsDateTime(DataHoraServidor());
    inconsistencia.ParamByName(QStringLiteral("placa")).SetAsString(Placa);
    inconsistencia.ExecSQL();
    console_.linha(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"),
                   CorLog::vermelho);
    rtl::Abort();
}

bool RetornoRavex::ValidaPedidoEmpresa(const QString&, double CodigoEmpresa, double SequencialPedido, double) {
    bd::ConsultaModulo q(
        QStringLiteral("SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND CODIGO_EMPRESA "
                       "= :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(SequencialPedido);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    q.Open();
    if (!q.IsEmpty()) return false;
    console_.linha(QStringLiteral("Pedido não é da empresa corrente"), CorLog::vermelho);
    return true;
}

bool RetornoRavex::ValidaPedidoRomaneio(const QString&, double CodigoEmpresa, double SequencialPedido, double) {
    bd::ConsultaModulo q(QStringLiteral(
        "SELECT 1 FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(SequencialPedido);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    q.Open();
    if (q.IsEmpty()) return false;
    console_.linha(QStringLiteral("Pedido já está vinculado a um romaneio"), CorLog::vermelho);
    return true;
}

bool RetornoRavex::ValidaPedidoCancelado(const QString&, double CodigoEmpresa, double SequencialPedido,
                                         double SequencialRomaneio) {
    bd::ConsultaModulo q(
        QStringLiteral("SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND CODIGO_EMPRESA "
                       "= :CODIGO_EMPRESA\n"
                       "  AND SITUACAO IN ('C', 'R')"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(SequencialPedido);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    q.Open();
    if (q.IsEmpty()) return false;
    console_.linha(QStringLiteral("O Pedido ") + rtl::FloatToStr(SequencialPedido) +
                       QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") +
                       rtl::FloatToStr(SequencialRomaneio),
                   CorLog::vermelho);
    return true;
}

bool RetornoRavex::obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca,
                                  double idRetornoRoterizador) {
    Operacao op = tabela().itens;
    op.substituicoes = {{QStringLiteral(":id_rota"), idRota}};
    op.aoSucesso = [&](const Resposta& r) {
        bool resultado = true;
        const rede::Json corpo = rede::leJson(r.texto);
        const rede::Json& itens = membro(corpo, "data");
        if (!itens.is_array()) throw rtl::Exception(QStringLiteral("\"data\" não é uma lista"));
        const QString chave = ConsoleIntegracao::campoJson(r.texto, QStringLiteral("id"));
        auto registra = [&](const QString& identificador) {
            console_.gravaLog(ARecurso, 0, AIdAPI, r.status, chave, SEM_CORPO, r.texto, identificador);
        };
        bd::ConsultaModulo insere(QStringLiteral(
            "INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO,\n"
            "    ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO)\n"
            "VALUES (:id, :id_retorno, :codigo_empresa, :placa, :ordem, :pedido)"));
        bd::ConsultaModulo atualiza(QStringLiteral(
            "UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :romaneio, USUARIO_INCLUSAO_ROMANEIO = :usuario,\n"
            "    DATA_INCLUSAO_ROMANEIO = :data, ORDEM_CARREGAMENTO = :ordem\n"
            "WHERE SEQUENCIAL_PEDIDO = :pedido"));
        for (const rede::Json& item : itens) {
            const double pedido = numeroDe(membro(item, "pedido"), "numero");
            const double ordem = numeroDe(item, "sequencia");
            const double empresa = console_.contexto.codigoEmpresa, romaneio = console_.contexto.romaneio;
            executa(QStringLiteral("SAVEPOINT item_rota"));
            if (ValidaPedidoEmpresa(APlaca, empresa, pedido, romaneio) ||
                ValidaPedidoRomaneio(APlaca, empresa, pedido, romaneio)) {
                resultado = false;
                registra(QStringLiteral("Atualização de Ítens Rotas Pendente"));
                executa(QStringLiteral("ROLLBACK TO item_rota"));
            } else if (ValidaPedidoCancelado(APlaca, empresa, pedido, romaneio)) {
                registra(QStringLiteral("O Pedido ") + rtl::FloatToStr(pedido) +
                         QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") +
                         rtl::FloatToStr(romaneio));
                executa(QStringLiteral("ROLLBACK TO item_rota"));
            } else {
                insere.ParamByName(QStringLiteral("id"))
                    .SetAsFloat(console_.sequencia(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO")));
                insere.ParamByName(QStringLiteral("id_retorno")).SetAsFloat(idRetornoRoterizador);
                insere.ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(empresa);
                insere.ParamByName(QStringLiteral("placa")).SetAsString(APlaca);
                insere.ParamByName(QStringLiteral("ordem")).SetAsFloat(ordem);
                insere.ParamByName(QStringLiteral("pedido")).SetAsFloat(pedido);
                insere.ExecSQL();
                atualiza.ParamByName(QStringLiteral("romaneio")).SetAsFloat(romaneio);
                atualiza.ParamByName(QStringLiteral("usuario")).SetAsString(UsuarioBanco());
                atualiza.ParamByName(QStringLiteral("data")).SetAsDateTime(DataHoraServidor());
                atualiza.ParamByName(QStringLiteral("ordem")).SetAsFloat(ordem);
                atualiza.ParamByName(QStringLiteral("pedido")).SetAsFloat(pedido);
                atualiza.ExecSQL();
                registra(QStringLiteral("Atualização de Ítens Rotas Concluído"));
            }
            executa(QStringLiteral("RELEASE item_rota"));
        }
        return resultado;
    };
    return console_.executa(AIdAPI, ARecurso, op);
}

// ---------------------------------------------------------------------------
// Router cancellations

QString RetornoRavex::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao) {
    if (!console_.validaParametrizacao(AIntegracao)) return {};
    if (!console_.autentica(AIdAPI, QStringLiteral("Authenticate"))) return {};
    cancelarRota(AIdAPI, QStringLiteral("cancelarRota"));
    return {};
}

QString RetornoRavex::OperacaoRoteirizadorCancelaPedidos(double, const QString&) { return {}; }

bool RetornoRavex::cancelarRota(double AIdAPI, const QString& ARecurso) {
    if (idRetornoRoteirizador == 0) {
        console_.linha(QStringLiteral("Atenção! Nenhuma rota informada para cancelamento."), CorLog::vermelho);
        return false;
    }
    Operacao op = tabela().cancelaRota;
    op.aoSucesso = [&](const Resposta&) { return cancelarPedido(AIdAPI, QStringLiteral("cancelarPedido")); };
    return cancela(AIdAPI, ARecurso, op);
}

bool RetornoRavex::cancelarPedido(double AIdAPI, const QString& ARecurso) {
    return cancela(AIdAPI, ARecurso, tabela().cancelaPedidos);
}

// A cancellation at Ravex of the route idRetornoRoteirizador.
bool RetornoRavex::cancela(double AIdAPI, const QString& ARecurso, Operacao op) {
    const QString rota = rtl::FloatToStr(idRetornoRoteirizador);
    op.rotulo = ARecurso;
    op.substituicoes = {{QStringLiteral(":roteiro_integracao_ravex"), rota}};
    op.chave = rota;
    return console_.executa(AIdAPI, ARecurso, op);
}

}  // namespace monitoramento
