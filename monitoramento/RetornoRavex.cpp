// The Ravex route retrieval into load records and the router cancellations,
// operations of IntegracaoRavex.
//
// Units of work of a retrieval: each route (its return row, load record and
// accepted orders) commits once its items are walked; each item runs under a
// savepoint, so a refused or cancelled order undoes only its own statements.
// A route already on a load record is skipped, so a run after a stop goes on
// where it stopped without duplicating load records. Call-log rows are held
// while a route is open and always written.
#include <QDateTime>
#include <QLocale>

#include "base/U_RotinasBD.h"
#include "monitoramento/IntegracaoRavex.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Endereco.h"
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

}  // namespace

bool IntegracaoRavex::chamaRecurso(const QString& endereco, const QByteArray& metodo, int& status, QString& resposta) {
    rede::RequisicaoHttp req;
    req.endereco = endereco;
    req.metodo = metodo;
    req.defineCorpoJson(rede::Json::object());
    f_.chama(req, status, resposta);
    return status == 200 &&
           IntegracaoMonitoramentoViagens::getCamposJsonString(resposta, QStringLiteral("success")) ==
               QLatin1String("true");
}

void IntegracaoRavex::falhaChamada(int status, const QString& rotulo, const QString& identificador, const QString& texto) {
    if (status != 0) f_.vStatusCode = status;
    f_.vRecurso = rotulo;
    f_.vJsonEnvio = SEM_CORPO;
    f_.vIdentificador = identificador;
    f_.linha(mascaraSegredos(texto) + QStringLiteral(", verifique no console de integração"), CorLog::vermelho);
    rtl::Abort();
}

// ---------------------------------------------------------------------------
// Route retrieval

void IntegracaoRavex::btnProcessaRetornoClick() {
    f_.executaEntrada(Entrada::ProcessaRetorno, [this](double AIdAPI, const QString& AIntegracao) {
        OperacaoRoteirizadorRetorno(AIdAPI, AIntegracao);
        return true;
    });
}

QString IntegracaoRavex::OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao) {
    if (!f_.ValidaParametrizacao(AIdAPI, AIntegracao)) return {};
    if (!f_.Autenticacao(AIdAPI, QStringLiteral("Authenticate"))) return {};
    obterRotas(AIdAPI, RECURSO_ROTAS);
    return {};
}

void IntegracaoRavex::falhaRotas(int status) {
    if (status != 0) f_.vStatusCode = status;
    f_.vRecurso = RECURSO_ROTAS;
    f_.vJsonEnvio = SEM_CORPO;
    f_.vIdentificador = QStringLiteral("Atualização de Rotas Pendente");
    f_.linha(QStringLiteral("Atenção! Falha na Atualização de Rotas"), CorLog::vermelho);
    rtl::Abort();
}

bool IntegracaoRavex::obterRotas(double AIdAPI, const QString& ARecurso) {
    f_.linha(QStringLiteral("Localizando Rotas"), CorLog::preto);
    f_.localizaRecurso(AIdAPI, ARecurso);
    if (!f_.verificaRecurso(ARecurso, AIdAPI, QStringLiteral("obterRotas"))) rtl::Abort();
    const bd::TQuery& recurso = f_.Q_ParametrosIntegracao;
    const rtl::Variant idRecurso = recurso.FieldByName(QStringLiteral("id_integracao_recurso")).AsVariant();
    const QString endereco = recurso.campoTexto("recurso");

    // The window starts where the last completed retrieval ended.
    const QDateTime inicio = QDateTime::fromString(recurso.campoTexto("dataInicial"), FORMATO_PONTEIRO);
    const QDateTime fim = QDateTime::fromString(recurso.campoTexto("dataFinal"), FORMATO_PONTEIRO);
    if (!inicio.isValid() || !fim.isValid()) {
        f_.vStatusCode = 999;
        f_.vRecurso = RECURSO_ROTAS;
        f_.vJsonEnvio.clear();
        f_.vIdentificador = QStringLiteral("Atualização de Rotas Pendente");
        f_.linha(QStringLiteral("Atenção! Ponteiro de integração do recurso obterRotas não informado, verifique no "
                                "console de integração."),
                 CorLog::vermelho);
        rtl::Abort();
    }

    int status = 0;
    QString resposta;
    try {
        const QString consulta = QStringLiteral("pDataInicial=") + isoDoPonteiro(inicio) + QStringLiteral("&pDataFinal=") +
                                 isoDoPonteiro(fim);
        if (!chamaRecurso(endereco + consulta, "GET", status, resposta)) throw rtl::Exception(resposta);
        f_.vStatusCode = status;
        const rede::Json corpo = rede::leJson(resposta);
        const rede::Json& rotas = membro(corpo, "data");
        if (!rotas.is_array()) throw rtl::Exception(QStringLiteral("\"data\" não é uma lista"));

        QString resumo = QStringLiteral("Roteirização id: ") + f_.vIdRota + QStringLiteral(" concluída...");
        // The entry is keyed by the first "id" of the text, wherever it is nested.
        const QString chave = IntegracaoMonitoramentoViagens::getCamposJsonString(resposta, QStringLiteral("id"));
        if (rotas.empty()) {
            f_.linha(QStringLiteral("Nenhuma Roteirização Disponível..."), CorLog::destaque);
        } else {
            f_.linha(QStringLiteral("Rotas Localizadas"), CorLog::preto);
            bd::ConsultaModulo frete(QStringLiteral(
                "SELECT FRETE_PADRAO FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
            bd::ConsultaModulo importada(QStringLiteral(
                "SELECT 1 FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = :codigo_empresa AND ID_INTEGRACAO_RAVEX = :id"));
            for (const rede::Json& rota : rotas) {
                const QString id = textoDe(membro(rota, "id"));  // the route's own, never a nested one
                importada.Close();
                importada.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
                importada.ParamByName(QStringLiteral("id")).SetAsString(id);
                importada.Open();
                if (!importada.IsEmpty()) {
                    f_.linha(QStringLiteral("Rota ") + id + QStringLiteral(" já importada"), CorLog::destaque);
                    continue;
                }
                f_.linha(QStringLiteral("Iniciando Roteirização"), CorLog::preto);
                frete.Close();
                frete.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
                frete.Open();
                QString codigoFrete = frete.campoTexto("FRETE_PADRAO");
                if (codigoFrete.isEmpty()) codigoFrete = QStringLiteral("0");
                // Drawn before the vehicle lookup: an unregistered plate's
                // inconsistency names it.
                f_.vSequencialRomaneio = f_.Sequence(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
                const QString placa = textoDe(membro(membro(rota, "veiculo"), "Placa"));
                const double km = numeroDe(rota, "distanciaAjustadaemMetros") / 1000;
                const int veiculo = CodigoVeiculoPorPlaca(placa, f_.vCodigoEmpresa, f_.vSequencialRomaneio);
                f_.vIdRota = id;
                f_.linha(QStringLiteral("Rota ") + f_.vIdRota, CorLog::azul);

                IntegracaoMonitoramentoViagens::TransacaoRetorno transacao(f_);
                const double idRetorno = f_.Sequence(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR"));
                bd::ConsultaModulo retorno(QStringLiteral(
                    "INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO,\n"
                    "    NOME_ARQUIVO, SITUACAO)\n"
                    "VALUES (:id, :codigo_empresa, :data, 'Retorno Integração RAVEX', 'F')"));
                retorno.ParamByName(QStringLiteral("id")).SetAsFloat(idRetorno);
                retorno.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
                retorno.ParamByName(QStringLiteral("data")).SetAsDateTime(DataHoraServidor());
                retorno.ExecSQL();
                bd::ConsultaModulo romaneio(QStringLiteral(
                    "INSERT INTO KAVRO_VEN.ROMANEIO (ID_INTEGRACAO_RAVEX, ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_ROMANEIO,\n"
                    "    CODIGO_EMPRESA, EXPORTACAO, EXPEDIDO, VALOR_FRETE, POSSUI_ROMANEIO_TRANSBORDO, KM_INICIAL, VALE,\n"
                    "    SOBRA, EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE,\n"
                    "    PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, VALOR_PEDAGIO,\n"
                    "    TIPO_TRANSPORTE, LIBERADO, LOCAL_EXPEDICAO, CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA,\n"
                    "    KM_FINAL, KM_TOTAL_VIAGEM_ROTEIRIZACAO, USUARIO_VISTO, CODIGO_VEICULO)\n"
                    "VALUES (:id_rota, :id_retorno, :sequencial_romaneio, :codigo_empresa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
                    "    0, 0, 0, 0, 0, 0, 0, 'PR', 1, 'L', :frete, 'E', :data, :data_saida, :km, :km, :usuario, :veiculo)"));
                romaneio.ParamByName(QStringLiteral("id_rota")).SetAsString(id);
                romaneio.ParamByName(QStringLiteral("id_retorno")).SetAsFloat(idRetorno);
                romaneio.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(f_.vSequencialRomaneio);
                romaneio.ParamByName(QStringLiteral("codigo_empresa")).SetAsInteger(f_.vCodigoEmpresa);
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
                resumo = QStringLiteral("Roteirização id: ") + f_.vIdRota + QStringLiteral(" concluída...");
                f_.linha(resumo, CorLog::verde);
            }
            bd::ConsultaModulo ponteiro(QStringLiteral(
                "UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro_integracao\n"
                "WHERE ID_INTEGRACAO_RECURSO = :id_integracao_recurso"));
            ponteiro.ParamByName(QStringLiteral("ponteiro_integracao"))
                .SetAsString(rtl::TDateTime::Now().paraQDateTime().toString(FORMATO_PONTEIRO));
            ponteiro.ParamByName(QStringLiteral("id_integracao_recurso")).SetValue(idRecurso);
            ponteiro.ExecSQL();
        }
        f_.GravaLogIntegracao(RECURSO_ROTAS, 0, AIdAPI, f_.vStatusCode, chave, SEM_CORPO, resposta, resumo);
        return true;
    } catch (const rtl::EAbort&) {
        // The item fetch or the vehicle lookup said why; the retrieval's own line follows.
        falhaRotas(0);
    } catch (const rtl::Exception&) {
        falhaRotas(status);
    }
}

int IntegracaoRavex::CodigoVeiculoPorPlaca(const QString& Placa, double CodigoEmpresa, double SequencialRomaneio) {
    bd::ConsultaModulo q(QStringLiteral(
        "SELECT E.CODIGO_EQUIPAMENTO FROM KAVRO_FRO.EQUIPAMENTO E\n"
        "LEFT JOIN KAVRO_FIS.BEM B ON B.ID_BEM = E.ID_BEM\n"
        "LEFT JOIN KAVRO_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO\n"
        "WHERE E.ATIVO_INATIVO = 'A'\n"
        "  AND REPLACE(TRIM(REPLACE(E.NUMERO_PLACA, '-', ' ')), ' ', '') = REPLACE(TRIM(REPLACE(:placa, '-', ' ')), ' ', '')\n"
        "ORDER BY E.CODIGO_EQUIPAMENTO"));
    q.ParamByName(QStringLiteral("placa")).SetAsString(Placa);
    q.Open();
    if (!q.IsEmpty()) return q.Fields(0).AsInteger();

    // Kept on its own, before the retrieval fails.
    bd::ConsultaModulo inconsistencia(QStringLiteral(
        "INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO,\n"
        "    DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)\n"
        "VALUES (:id, :sequencial_romaneio, 'Veículo não cadastrado.', :codigo_empresa, :data, 0, :placa)"));
    inconsistencia.ParamByName(QStringLiteral("id")).SetAsFloat(f_.Sequence(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON")));
    inconsistencia.ParamByName(QStringLiteral("sequencial_romaneio")).SetAsFloat(SequencialRomaneio);
    inconsistencia.ParamByName(QStringLiteral("codigo_empresa")).SetAsFloat(CodigoEmpresa);
    inconsistencia.ParamByName(QStringLiteral("data")).SetAsDateTime(DataHoraServidor());
    inconsistencia.ParamByName(QStringLiteral("placa")).SetAsString(Placa);
    inconsistencia.ExecSQL();
    f_.linha(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), CorLog::vermelho);
    rtl::Abort();
}

bool IntegracaoRavex::ValidaPedidoEmpresa(const QString&, double CodigoEmpresa, double SequencialPedido, double) {
    bd::ConsultaModulo q(QStringLiteral(
        "SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(SequencialPedido);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    q.Open();
    if (!q.IsEmpty()) return false;
    f_.linha(QStringLiteral("Pedido não é da empresa corrente"), CorLog::vermelho);
    return true;
}

bool IntegracaoRavex::ValidaPedidoRomaneio(const QString&, double CodigoEmpresa, double SequencialPedido, double) {
    bd::ConsultaModulo q(QStringLiteral(
        "SELECT 1 FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(SequencialPedido);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    q.Open();
    if (q.IsEmpty()) return false;
    f_.linha(QStringLiteral("Pedido já está vinculado a um romaneio"), CorLog::vermelho);
    return true;
}

bool IntegracaoRavex::ValidaPedidoCancelado(const QString&, double CodigoEmpresa, double SequencialPedido,
                                            double SequencialRomaneio) {
    bd::ConsultaModulo q(QStringLiteral(
        "SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "  AND SITUACAO IN ('C', 'R')"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsFloat(SequencialPedido);
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    q.Open();
    if (q.IsEmpty()) return false;
    f_.linha(QStringLiteral("O Pedido ") + rtl::FloatToStr(SequencialPedido) +
                 QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") + rtl::FloatToStr(SequencialRomaneio),
             CorLog::vermelho);
    return true;
}

bool IntegracaoRavex::obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca,
                                     double idRetornoRoterizador) {
    f_.linha(QStringLiteral("Localizando Ítens Rotas..."), CorLog::preto);
    f_.localizaRecurso(AIdAPI, ARecurso);
    if (!f_.verificaRecurso(ARecurso, AIdAPI, QStringLiteral("obterItensRotas"))) rtl::Abort();
    QString endereco = f_.Q_ParametrosIntegracao.campoTexto("recurso");
    endereco.replace(QStringLiteral(":id_rota"), rede::codificaComponente(f_.vIdRota));

    int status = 0;
    QString resposta;
    bool resultado = true;
    try {
        const bool aceita = chamaRecurso(endereco, "GET", status, resposta);
        if (aceita) {
            f_.vStatusCode = status;
            const rede::Json corpo = rede::leJson(resposta);
            const rede::Json& itens = membro(corpo, "data");
            if (!itens.is_array()) throw rtl::Exception(QStringLiteral("\"data\" não é uma lista"));
            const QString chave = IntegracaoMonitoramentoViagens::getCamposJsonString(resposta, QStringLiteral("id"));
            auto registra = [&](const QString& identificador) {
                f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, status, chave, SEM_CORPO, resposta, identificador);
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
                const double empresa = f_.vCodigoEmpresa, romaneio = f_.vSequencialRomaneio;
                executa(QStringLiteral("SAVEPOINT item_rota"));
                if (ValidaPedidoEmpresa(APlaca, empresa, pedido, romaneio) ||
                    ValidaPedidoRomaneio(APlaca, empresa, pedido, romaneio)) {
                    resultado = false;
                    registra(QStringLiteral("Atualização de Ítens Rotas Pendente"));
                    executa(QStringLiteral("ROLLBACK TO item_rota"));
                } else if (ValidaPedidoCancelado(APlaca, empresa, pedido, romaneio)) {
                    registra(QStringLiteral("O Pedido ") + rtl::FloatToStr(pedido) +
                             QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") + rtl::FloatToStr(romaneio));
                    executa(QStringLiteral("ROLLBACK TO item_rota"));
                } else {
                    insere.ParamByName(QStringLiteral("id"))
                        .SetAsFloat(f_.Sequence(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO")));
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
        }
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const rtl::Exception& e) {
        if (resposta.isEmpty()) resposta = e.Message();
    }
    falhaChamada(status, RECURSO_ROTAS, QStringLiteral("Atualização de Ítens Rotas Pendente"),
                 QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ") + resposta);
}

// ---------------------------------------------------------------------------
// Router cancellations

void IntegracaoRavex::btnCancelaRotaClick() {
    f_.executaEntrada(Entrada::CancelaRota, [this](double AIdAPI, const QString& AIntegracao) {
        OperacaoRoteirizadorCancelaRotas(AIdAPI, AIntegracao);
        return true;
    });
}

QString IntegracaoRavex::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao) {
    if (!f_.ValidaParametrizacao(AIdAPI, AIntegracao)) return {};
    if (!f_.Autenticacao(AIdAPI, QStringLiteral("Authenticate"))) return {};
    cancelarRota(AIdAPI, QStringLiteral("cancelarRota"));
    return {};
}

QString IntegracaoRavex::OperacaoRoteirizadorCancelaPedidos(double, const QString&) { return {}; }

bool IntegracaoRavex::cancela(double AIdAPI, const QString& ARecurso, const QString& passo,
                              const std::function<bool()>& aoCancelar) {
    const QString rota = rtl::FloatToStr(f_.vidRetornoRoteirizador);
    f_.linha(passo, CorLog::preto);
    f_.localizaRecurso(AIdAPI, ARecurso);
    if (!f_.verificaRecurso(ARecurso, AIdAPI, ARecurso)) rtl::Abort();
    QString endereco = f_.Q_ParametrosIntegracao.campoTexto("recurso");
    endereco.replace(QStringLiteral(":roteiro_integracao_ravex"), rede::codificaComponente(rota));
    int status = 0;
    QString resposta;
    try {
        if (chamaRecurso(endereco, "PUT", status, resposta)) {
            f_.vStatusCode = status;
            if (aoCancelar()) {
                f_.GravaLogIntegracao(ARecurso, 0, AIdAPI, status, rota, SEM_CORPO, resposta,
                                      IntegracaoMonitoramentoViagens::getCamposJsonString(resposta, QStringLiteral("data")));
                return true;
            }
        }
    } catch (const rtl::EAbort&) {
        // The orders' failure fails the route too, with the route's answer.
    } catch (const rtl::Exception& e) {
        if (resposta.isEmpty()) resposta = e.Message();
    }
    falhaChamada(status, ARecurso, QStringLiteral("Cancelamento da Roteirização Pendente"),
                 QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - ") + resposta);
}

bool IntegracaoRavex::cancelarRota(double AIdAPI, const QString& ARecurso) {
    if (f_.vidRetornoRoteirizador == 0) {
        f_.linha(QStringLiteral("Atenção! Nenhuma rota informada para cancelamento."), CorLog::vermelho);
        return false;
    }
    return cancela(AIdAPI, ARecurso, QStringLiteral("Cancelando Rota..."),
                   [&] { return cancelarPedido(AIdAPI, QStringLiteral("cancelarPedido")); });
}

bool IntegracaoRavex::cancelarPedido(double AIdAPI, const QString& ARecurso) {
    return cancela(AIdAPI, ARecurso, QStringLiteral("Cancelando Pedidos..."), [this] {
        f_.linha(QStringLiteral("Roteirização Cancelada com sucesso..."), CorLog::verde);
        return true;
    });
}

}  // namespace monitoramento
