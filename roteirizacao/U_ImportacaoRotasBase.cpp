#include "roteirizacao/U_ImportacaoRotasBase.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStyle>
#include <QToolButton>
#include <sqlite3.h>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"

namespace {

const QString BANCO = QStringLiteral("Data_Base");

void prepara(bd::TQuery& q, const QString& sql) {
    q.SetDatabaseName(BANCO);
    q.SQL().SetText(sql);
}

std::shared_ptr<bd::Conexao> conexaoDoModulo() { return BancoDoModulo().ConexaoAtual(); }

// An order number as the database keeps it.
rtl::Variant chavePedido(double pedido) { return rtl::Variant(static_cast<int64_t>(pedido)); }

}  // namespace

bd::TDatabase& BancoDoModulo() {
    bd::TDatabase* banco = bd::Sessao::Default().FindDatabase(BANCO);
    if (!banco) throw rtl::Exception(QStringLiteral("Banco de dados \"Data_Base\" não encontrado."));
    return *banco;
}

QString NomeArquivoSemPasta(const QString& caminho) { return QFileInfo(caminho).fileName(); }

std::optional<QByteArray> ArquivoDoRetorno(double idRetorno) {
    const auto conexao = conexaoDoModulo();
    const QString sql =
        QStringLiteral("SELECT ARQUIVO FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR WHERE ID_RETORNO_ROTEIRIZADOR = ?1");
    bd::Comando cmd = conexao->Prepara(sql);
    sqlite3_bind_int64(cmd.stmt(), 1, static_cast<sqlite3_int64>(idRetorno));
    const int rc = sqlite3_step(cmd.stmt());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) conexao->Falha(sql);
    if (sqlite3_column_type(cmd.stmt(), 0) == SQLITE_NULL) return std::nullopt;
    const auto* dados = static_cast<const char*>(sqlite3_column_blob(cmd.stmt(), 0));
    return QByteArray(dados, sqlite3_column_bytes(cmd.stmt(), 0));
}

ImportacaoRotasBase::ImportacaoRotasBase() { preparaConsultas(); }

ImportacaoRotasBase::~ImportacaoRotasBase() {
    // The grid goes with the form; the list must not refresh it on its way out.
    qryInconsistencias.AfterOpen = nullptr;
    qryInconsistencias.AfterClose = nullptr;
}

// The statements are set once: an import runs them for every order.
void ImportacaoRotasBase::preparaConsultas() {
    prepara(qryPedidoEmpresa_, QStringLiteral("SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO "
                                              "AND CODIGO_EMPRESA = :EMPRESA"));
    prepara(qryPedidoRomaneio_,
            QStringLiteral("SELECT R.SEQUENCIAL_ROMANEIO FROM KAVRO_VEN.PEDIDO P JOIN KAVRO_VEN.ROMANEIO R "
                           "ON R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO "
                           "WHERE P.SEQUENCIAL_PEDIDO = :PEDIDO AND P.CODIGO_EMPRESA = :EMPRESA"));
    prepara(qryPedidoSituacao_, QStringLiteral("SELECT 1 FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :PEDIDO "
                                               "AND CODIGO_EMPRESA = :EMPRESA AND SITUACAO IN ('C', 'R')"));
    prepara(qryVeiculo_,
            QStringLiteral("SELECT E.CODIGO_EQUIPAMENTO, E.NUMERO_PLACA FROM KAVRO_FRO.EQUIPAMENTO E "
                           "LEFT JOIN KAVRO_FRO.MODELO M ON M.CODIGO_MODELO = E.CODIGO_MODELO "
                           "WHERE E.ATIVO_INATIVO = 'A' ORDER BY E.CODIGO_EQUIPAMENTO"));
    prepara(qryLimpaInconsistencia_,
            QStringLiteral("DELETE FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS WHERE SEQUENCIAL_PEDIDO = :PEDIDO"));
    prepara(qryRetorno_, QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, "
                                        "CODIGO_EMPRESA, DATA_IMPORTACAO, NOME_ARQUIVO, SITUACAO) "
                                        "VALUES (:ID, :EMPRESA, (SELECT SYSDATE FROM DUAL), :NOME, 'F')"));
    prepara(qryRomaneio_,
            QStringLiteral(
                "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, EXPORTACAO, TIPO_TRANSPORTE, "
                "EXPEDIDO, LIBERADO, VALOR_FRETE, LOCAL_EXPEDICAO, POSSUI_ROMANEIO_TRANSBORDO, "
                "CODIGO_MODALIDADE_FRETE, FRETE, DATA, DATA_SAIDA, KM_FINAL, KM_INICIAL, VALE, SOBRA, "
                "EM_EXPEDICAO, IMPRESSO_FATURAMENTO, IMPRESSO_ESTOQUE, NAO_POSSUI_BO, NAO_POSSUI_CHEQUE, "
                "PAGAR_DESCARGA, PAGAR_ENTREGA, DESPESA_ADICIONAL_FRETE, EXPEDICAO_PALM, USUARIO_VISTO, "
                "CODIGO_VEICULO, VALOR_PEDAGIO, KM_TOTAL_VIAGEM_ROTEIRIZACAO) "
                "VALUES (:ROMANEIO, :EMPRESA, 0, :TIPO_TRANSPORTE, 0, 1, 0, 'L', 0, :MODALIDADE, :FRETE, "
                "(SELECT SYSDATE FROM DUAL), (SELECT SYSDATE FROM DUAL), :DISTANCIA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :USUARIO, :VEICULO, "
                ":PEDAGIO, :DISTANCIA)"));
    prepara(qryPedidoRetorno_,
            QStringLiteral("INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR_PEDIDO, "
                           "ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, PLACA, ORDEM_CARREGAMENTO, SEQUENCIAL_PEDIDO, "
                           "CODIGO_ROTA_VISILOG) VALUES (:ID, :RETORNO, :EMPRESA, :PLACA, :ORDEM, :PEDIDO, :ROTA)"));
    prepara(qryPedidoLocal_, QStringLiteral("SELECT SEQUENCIAL_LOCAL_ENTREGA FROM KAVRO_VEN.PEDIDO "
                                            "WHERE SEQUENCIAL_PEDIDO = :PEDIDO"));
    prepara(qryAtualizaPedido_,
            QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET SEQUENCIAL_ROMANEIO = :ROMANEIO, "
                           "USUARIO_INCLUSAO_ROMANEIO = :USUARIO, DATA_INCLUSAO_ROMANEIO = (SELECT SYSDATE FROM DUAL), "
                           "ROTA_MONITORAMENTO_ID = CASE WHEN :GRAVA_ROTA = 1 THEN :ROTA_ID ELSE ROTA_MONITORAMENTO_ID END, "
                           "ROTA_MONITORAMENTO_CODIGO = CASE WHEN :GRAVA_ROTA = 1 THEN :ROTA_CODIGO "
                           "ELSE ROTA_MONITORAMENTO_CODIGO END, "
                           "ROTA_MONITORAMENTO_POI = CASE WHEN :GRAVA_ROTA = 1 THEN :ROTA_POI "
                           "ELSE ROTA_MONITORAMENTO_POI END "
                           "WHERE SEQUENCIAL_PEDIDO = :PEDIDO"));
    // The list lives only in the form: its rows come from memory, one bound
    // text, never from a table.
    prepara(qryInconsistencias,
            QStringLiteral("SELECT json_extract(value, '$.id') AS ID_INCONSISTENCIA, "
                           "json_extract(value, '$.romaneio') AS SEQUENCIAL_ROMANEIO, "
                           "json_extract(value, '$.pedido') AS SEQUENCIAL_PEDIDO, "
                           "json_extract(value, '$.descricao') AS DESCRICAO_INCONSISTENCIA, "
                           "json_extract(value, '$.empresa') AS CODIGO_EMPRESA, "
                           "json_extract(value, '$.data') AS DATA_IMPORTACAO, "
                           "json_extract(value, '$.placa') AS PLACA "
                           "FROM json_each(:LINHAS) ORDER BY CAST(key AS INTEGER)"));
}

void ImportacaoRotasBase::iniciaImportacao() {
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    inconsistencias_.clear();
    veiculos_.clear();
    veiculosLidos_ = false;
    usuario_ = UsuarioBanco();
    mostraInconsistencias();
}

void ImportacaoRotasBase::registraInconsistencia(double romaneio, double pedido, const QString& descricao,
                                                 int empresa, const QString& placa) {
    InconsistenciaRota i;
    i.id = ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON"));
    i.romaneio = romaneio;
    i.pedido = pedido;
    i.descricao = descricao;
    i.empresa = empresa;
    i.data = DataHoraServidor();
    i.placa = placa;
    inconsistencias_.push_back(i);
    InsereClausulaIn(1, rtl::Variant(i.id));
}

void ImportacaoRotasBase::mostraInconsistencias() {
    QJsonArray linhas;
    for (const auto& i : inconsistencias_)
        linhas.append(QJsonObject{{QStringLiteral("id"), static_cast<qint64>(i.id)},
                                  {QStringLiteral("romaneio"), static_cast<qint64>(i.romaneio)},
                                  {QStringLiteral("pedido"), static_cast<qint64>(i.pedido)},
                                  {QStringLiteral("descricao"), i.descricao.left(250)},
                                  {QStringLiteral("empresa"), i.empresa},
                                  {QStringLiteral("data"), i.data.paraQDateTime().toString(
                                                               QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                                  {QStringLiteral("placa"), i.placa}});
    qryInconsistencias.Close();
    qryInconsistencias.ParamByName(QStringLiteral("LINHAS"))
        .SetAsString(QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact)));
    qryInconsistencias.Open();
}

void ImportacaoRotasBase::montaGradeInconsistencias(ui::GradeDados& grade, QToolButton& exportar) {
    exportar.setIcon(exportar.style()->standardIcon(QStyle::SP_DialogSaveButton));
    qryInconsistencias.AfterOpen = [&grade](bd::TQuery&) { grade.atualiza(); };
    qryInconsistencias.AfterClose = [&grade](bd::TQuery&) { grade.atualiza(); };
    grade.defineConsulta(qryInconsistencias,
                         {{.campo = QStringLiteral("SEQUENCIAL_PEDIDO"), .titulo = QStringLiteral("Pedido"), .largura = 90},
                          {.campo = QStringLiteral("PLACA"), .titulo = QStringLiteral("Placa"), .largura = 90},
                          {.campo = QStringLiteral("DESCRICAO_INCONSISTENCIA"), .titulo = QStringLiteral("Mensagem"),
                           .largura = 520}});
}

void ImportacaoRotasBase::limpaInconsistenciaPedido(double /*romaneio*/, double pedido) {
    qryLimpaInconsistencia_.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    qryLimpaInconsistencia_.ExecSQL();
}

bool ImportacaoRotasBase::pedidoNaoEhEmpresaCorrente(double romaneio, double pedido, double codigo_empresa,
                                                     const QString& placa) {
    limpaInconsistenciaPedido(romaneio, pedido);
    qryPedidoEmpresa_.Close();
    qryPedidoEmpresa_.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    qryPedidoEmpresa_.ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(codigo_empresa);
    qryPedidoEmpresa_.Open();
    const bool falha = qryPedidoEmpresa_.IsEmpty();
    qryPedidoEmpresa_.Close();
    if (falha)
        registraInconsistencia(romaneio, pedido, QStringLiteral("O pedido não é da empresa selecionada."),
                               static_cast<int>(codigo_empresa), placa);
    return falha;
}

bool ImportacaoRotasBase::pedidoTemRomaneio(double romaneio, double pedido, double codigo_empresa,
                                            const QString& placa) {
    limpaInconsistenciaPedido(romaneio, pedido);
    qryPedidoRomaneio_.Close();
    qryPedidoRomaneio_.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    qryPedidoRomaneio_.ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(codigo_empresa);
    qryPedidoRomaneio_.Open();
    const bool falha = !qryPedidoRomaneio_.IsEmpty();
    const QString numero = falha ? qryPedidoRomaneio_.Fields(0).AsString() : QString();
    qryPedidoRomaneio_.Close();
    if (falha)
        registraInconsistencia(romaneio, pedido,
                               QStringLiteral("O pedido já está vinculado ao romaneio ") + numero + u'.',
                               static_cast<int>(codigo_empresa), placa);
    return falha;
}

bool ImportacaoRotasBase::pedidoCancelado(double romaneio, double pedido, double codigo_empresa,
                                          const QString& placa) {
    limpaInconsistenciaPedido(romaneio, pedido);
    qryPedidoSituacao_.Close();
    qryPedidoSituacao_.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    qryPedidoSituacao_.ParamByName(QStringLiteral("EMPRESA")).SetAsFloat(codigo_empresa);
    qryPedidoSituacao_.Open();
    const bool falha = !qryPedidoSituacao_.IsEmpty();
    qryPedidoSituacao_.Close();
    if (falha)
        registraInconsistencia(romaneio, pedido, QStringLiteral("O pedido está cancelado ou reprovado."),
                               static_cast<int>(codigo_empresa), placa);
    return falha;
}

int ImportacaoRotasBase::codigoVeiculo(double romaneio, double codigo_empresa, const QString& placa) {
    // The comparison is the import's own (see normalizaPlaca), so the active
    // vehicles are read once, in key order, and the first of a plate kept.
    if (!veiculosLidos_) {
        qryVeiculo_.Open();
        for (; !qryVeiculo_.Eof(); qryVeiculo_.Next()) {
            const QString chave = normalizaPlaca(qryVeiculo_.Fields(1).AsString());
            if (!chave.isEmpty() && !veiculos_.contains(chave)) veiculos_.insert(chave, qryVeiculo_.Fields(0).AsInteger());
        }
        qryVeiculo_.Close();
        veiculosLidos_ = true;
    }
    const int codigo = veiculos_.value(normalizaPlaca(placa), 0);
    if (codigo == 0)
        registraInconsistencia(romaneio, 0, QStringLiteral("Veículo não cadastrado."),
                               static_cast<int>(codigo_empresa), placa);
    return codigo;
}

double ImportacaoRotasBase::insereRetorno(int empresa, const QString& nomeArquivo) {
    const double id = ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR"));
    qryRetorno_.ParamByName(QStringLiteral("ID")).SetValue(chavePedido(id));
    qryRetorno_.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
    qryRetorno_.ParamByName(QStringLiteral("NOME")).SetAsString(nomeArquivo);
    qryRetorno_.ExecSQL();
    return id;
}

void ImportacaoRotasBase::insereRomaneio(const DadosRomaneio& d) {
    auto& q = qryRomaneio_;
    q.ParamByName(QStringLiteral("ROMANEIO")).SetValue(chavePedido(d.romaneio));
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(d.empresa);
    q.ParamByName(QStringLiteral("TIPO_TRANSPORTE")).SetAsString(d.tipoTransporte);
    q.ParamByName(QStringLiteral("MODALIDADE")).SetAsString(d.modalidadeFrete);
    q.ParamByName(QStringLiteral("FRETE")).SetAsString(d.frete);
    q.ParamByName(QStringLiteral("DISTANCIA")).SetAsFloat(d.distancia);
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario_);
    if (d.veiculo > 0) q.ParamByName(QStringLiteral("VEICULO")).SetAsInteger(d.veiculo);
    else q.ParamByName(QStringLiteral("VEICULO")).Clear();
    q.ParamByName(QStringLiteral("PEDAGIO")).SetValue(d.pedagio);
    q.ExecSQL();
}

void ImportacaoRotasBase::inserePedidoRetorno(double idRetorno, int empresa, const QString& placa,
                                              const rtl::Variant& ordem, double pedido,
                                              const QString& codigoRotaVisilog) {
    auto& q = qryPedidoRetorno_;
    q.ParamByName(QStringLiteral("ID"))
        .SetValue(chavePedido(ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO"))));
    q.ParamByName(QStringLiteral("RETORNO")).SetValue(chavePedido(idRetorno));
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(empresa);
    q.ParamByName(QStringLiteral("PLACA")).SetAsString(placa);
    q.ParamByName(QStringLiteral("ORDEM")).SetValue(ordem);
    q.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    q.ParamByName(QStringLiteral("ROTA")).SetAsString(codigoRotaVisilog);
    q.ExecSQL();
}

int ImportacaoRotasBase::atribuiPedido(double pedido, double romaneio, const RotaMonitoramento& rota) {
    qryPedidoLocal_.Close();
    qryPedidoLocal_.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    qryPedidoLocal_.Open();
    const int local = qryPedidoLocal_.IsEmpty() ? 0 : qryPedidoLocal_.Fields(0).AsInteger();
    qryPedidoLocal_.Close();
    InsereClausulaIn(3, rtl::Variant(pedido));

    auto& q = qryAtualizaPedido_;
    q.ParamByName(QStringLiteral("ROMANEIO")).SetValue(chavePedido(romaneio));
    q.ParamByName(QStringLiteral("USUARIO")).SetAsString(usuario_);
    q.ParamByName(QStringLiteral("GRAVA_ROTA")).SetAsInteger(rota.grava ? 1 : 0);
    q.ParamByName(QStringLiteral("ROTA_ID")).SetAsString(rota.id);
    q.ParamByName(QStringLiteral("ROTA_CODIGO")).SetAsString(rota.codigo);
    q.ParamByName(QStringLiteral("ROTA_POI")).SetAsString(rota.poi);
    q.ParamByName(QStringLiteral("PEDIDO")).SetValue(chavePedido(pedido));
    q.ExecSQL();
    return local;
}

void ImportacaoRotasBase::gravaArquivoRetorno(double idRetorno, const QByteArray& conteudo) {
    // Binary as it is on disk: bound as a blob, which the query layer's
    // values cannot carry.
    const auto conexao = conexaoDoModulo();
    const QString sql =
        QStringLiteral("UPDATE KAVRO_VEN.RETORNO_ROTEIRIZADOR SET ARQUIVO = ?1 WHERE ID_RETORNO_ROTEIRIZADOR = ?2");
    bd::Comando cmd = conexao->Prepara(sql);
    sqlite3_bind_blob(cmd.stmt(), 1, conteudo.constData(), static_cast<int>(conteudo.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(cmd.stmt(), 2, static_cast<sqlite3_int64>(idRetorno));
    if (sqlite3_step(cmd.stmt()) != SQLITE_DONE) conexao->Falha(sql);
}

void ImportacaoRotasBase::AjustaOrdemPedidos() {
    bd::TQuery q;
    prepara(q, QStringLiteral("SELECT \"KAVRO_VEN.PKG_ROMANEIO.AJUSTA_SEQUENCIA_PEDIDOS\"(NUMERO) "
                              "FROM KAVRO.CLAUSULA_IN WHERE CHAVE = 2 ORDER BY NUMERO"));
    q.ExecSQL();
}

void ImportacaoRotasBase::concluiImportacao(double idRetorno, const QByteArray& conteudo) {
    QStringList pendentes;
    try {
        gravaArquivoRetorno(idRetorno, conteudo);
    } catch (const rtl::Exception& e) {
        pendentes << QStringLiteral("O arquivo foi importado, mas não foi possível gravar o seu conteúdo no "
                                    "retorno. Ocorreu o seguinte erro: ") + e.Message();
    }
    try {
        AjustaOrdemPedidos();
    } catch (const rtl::Exception& e) {
        pendentes << QStringLiteral("O arquivo foi importado, mas não foi possível ajustar a sequência dos "
                                    "pedidos nos romaneios. Ocorreu o seguinte erro: ") + e.Message();
    }
    if (pendentes.isEmpty()) ui::dialogos().informacao(QStringLiteral("Arquivo importado com sucesso!"));
    for (const QString& texto : pendentes) ui::dialogos().aviso(texto);
}
