/*
 * Gives the meaning of a registry answer and writes its consequences to the database.
 * desfechoDaConsulta maps the numeric result to a fixed outcome, whose fields supply the arguments
 * and the decision for the statements below: historico for the occurrence, bloqueia for the block,
 * situacaoSintegra for the order. Each statement is a separate function and calls none of the
 * others, so the caller picks which to run and in what order.
 */
#include "roteirizacao/ConsultaClienteSefaz.h"

#include <QRegularExpression>
#include <QStringList>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"

namespace roteirizacao {

namespace {

const QString CONSULTA_AUTOMATICA = QStringLiteral("Consulta Automática Sefaz");

// Each line ended by CR LF, the last one too, as a text list writes it.
QString comFinaisCrLf(const QString& texto) {
    // The pair comes first in the pattern, so CR LF counts as one break; tried singly it would add
    // an empty line.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = texto.split(quebra);
    // A final break leaves an empty last piece, dropped so that the ending is not doubled:
    // "a\nb\n" splits into "a", "b" and "" and comes out as two lines.
    if (linhas.size() > 1 && linhas.last().isEmpty()) linhas.removeLast();
    return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace

const DesfechoConsultaSefaz& desfechoDaConsulta(int resultado) {
    // The outcomes are static, so the references returned stay valid after the call. Only
    // bloqueado has bloqueia set; isento differs from habilitado just in the text shown.
    static const DesfechoConsultaSefaz habilitado{CONSULTA_AUTOMATICA, false, QStringLiteral("H"),
                                                  QStringLiteral("HABILITADO"), QStringLiteral("Green")};
    static const DesfechoConsultaSefaz bloqueado{CONSULTA_AUTOMATICA, true, QStringLiteral("B"),
                                                 QStringLiteral("BLOQUEADO"), QStringLiteral("Red")};
    static const DesfechoConsultaSefaz isento{CONSULTA_AUTOMATICA, false, QStringLiteral("H"), QStringLiteral("ISENTO"),
                                              QStringLiteral("Green")};
    static const DesfechoConsultaSefaz naoConsultado{
        QStringLiteral("Não foi possível efetuar a consulta na Sefaz no momento da Expedição por problemas com "
                       "conexão na Internet."),
        false, QStringLiteral("N"), QStringLiteral("NAO CONSULTADO"), QStringLiteral("clBlack")};
    switch (resultado) {
        case 0: return habilitado;
        case 1: return bloqueado;
        case -1: return isento;
        case 9: return naoConsultado;
        // An unknown result stops here instead of passing as enabled or blocked.
        default: throw rtl::Exception(QStringLiteral("Resultado inesperado da consulta à Sefaz: %1").arg(resultado));
    }
}

const DesfechoConsultaSefaz& desfechoPessoaFisica() {
    // Same situation, text and colour as an enabled client, but with an empty historico.
    static const DesfechoConsultaSefaz pessoa{QString(), false, QStringLiteral("H"), QStringLiteral("HABILITADO"),
                                              QStringLiteral("Green")};
    return pessoa;
}

QString textoClienteConsulta(qint64 codigoCliente, const QString& representante) {
    // Code 123 gets five blanks before it; a code longer than 8 digits is kept whole and pushes
    // the rest to the right.
    return QString::number(codigoCliente).rightJustified(8, QLatin1Char(' ')) + QLatin1Char('-') + representante;
}

void GravaOcorrenciaCliente(qint64 codigoCliente, const QString& historico, const QString& cgc,
                            const QString& resposta) {
    // The key, both dates and the user come from the database through the SELECT. Each call adds a
    // row, so a repeated call records the occurrence twice.
    bd::ConsultaModulo q(QStringLiteral(
        "INSERT INTO KAVRO_FIN.OCORRENCIA_CLIENTE (SEQUENCIAL_OCORRENCIA_CLIENTE, CODIGO_CLIENTE, DATA, "
        "TIPO_CONSULTA, TIPO_OCORRENCIA, HISTORICO, DATA_CRIACAO, USUARIO, NOME_ARQUIVO, ARQUIVO) "
        "SELECT NEXTVAL('KAVRO_FIN.SQ_OCORRENCIA_CLIENTE'), :CODIGO_CLIENTE, SYSDATE, 'Z', 0, :HISTORICO, SYSDATE, "
        "USER, :NOME_ARQUIVO, :ARQUIVO FROM DUAL"));
    q.ParamByName(QStringLiteral("CODIGO_CLIENTE")).SetAsLargeInt(codigoCliente);
    q.ParamByName(QStringLiteral("HISTORICO")).SetAsString(historico);
    if (resposta.isEmpty()) {
        q.ParamByName(QStringLiteral("NOME_ARQUIVO")).Clear();
        q.ParamByName(QStringLiteral("ARQUIVO")).Clear();
    } else {
        // The name's date is from this program's clock, unlike DATA. It holds no time of day, so
        // two answers for one CGC on the same day share a name.
        q.ParamByName(QStringLiteral("NOME_ARQUIVO"))
            .SetAsString(cgc + rtl::FormatDateTime(QStringLiteral("ddmmyyyy"), rtl::TDateTime::Now()) +
                         QStringLiteral(".xml"));
        q.ParamByName(QStringLiteral("ARQUIVO")).SetAsString(comFinaisCrLf(resposta));
    }
    q.ExecSQL();
}

void GravaBloqueioCliente(qint64 codigoCliente) {
    // Adds only the history row; the order's own situation is changed by AtualizaSituacaoSintegra.
    bd::ConsultaModulo q(QStringLiteral(
        "INSERT INTO KAVRO_FIN.HISTORICO_BLOQUEIO_CLIENTE (ID_HISTORICO_BLOQUEIO, DATA, MOTIVO, TIPO, "
        "CODIGO_CLIENTE, USUARIO, TIPO_MOTIVO) "
        "SELECT NEXTVAL('KAVRO_FIN.SQ_HISTORICO_BLOQUEIO_CLIENTE'), SYSDATE, 'NEGATIVADO - INATIVO NA SEFAZ', 'B', "
        ":CODIGO_CLIENTE, USER, 7 FROM DUAL"));
    q.ParamByName(QStringLiteral("CODIGO_CLIENTE")).SetAsLargeInt(codigoCliente);
    q.ExecSQL();
}

void AtualizaSituacaoSintegra(qint64 sequencialPedido, const QString& situacao) {
    // Overwrites the earlier situation. Writing 'B' moves an order from the Pendentes list of
    // sqlListaPedidos to Inconsistentes, while a null there is read as 'N'.
    bd::ConsultaModulo q(QStringLiteral(
        "UPDATE KAVRO_VEN.PEDIDO SET SITUACAO_SINTEGRA = :SITUACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"));
    q.ParamByName(QStringLiteral("SITUACAO")).SetAsString(situacao);
    q.ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO")).SetAsLargeInt(sequencialPedido);
    q.ExecSQL();
}

bool liberaPedidoSemSintegra() {
    bd::ConsultaModulo q(
        QStringLiteral("SELECT F.LIBERA_PEDIDO_SEM_SINTEGRA FROM KAVRO_RH.FUNCIONARIO F "
                       "WHERE F.USERNAME = (SELECT TRIM(USER) FROM DUAL)"));
    q.Open();
    // IsEmpty is tested before the field is read, so a user with no employee row gets no
    // permission. Only the first row is looked at.
    return !q.IsEmpty() && q.Fields(0).AsInteger() == 1;
}

}  // namespace roteirizacao
