#pragma once
// The clients' tax-registration check of the export run, without its window:
// what each answer of the registry query means for the order, the three
// statements that record it, and the permission to release orders without
// the check.
#include <QString>
#include <QtGlobal>

namespace roteirizacao {

// The answer of the registry query (0 enabled, 1 not enabled, -1 another
// answer, 9 not consulted) as the check records and shows it.
struct DesfechoConsultaSefaz {
    QString historico;         // the occurrence's HISTORICO
    bool bloqueia;             // block history written, order unticked
    QString situacaoSintegra;  // KAVRO_VEN.PEDIDO.SITUACAO_SINTEGRA
    QString situacao;          // "Situação Sefaz"
    QString cor;               // the row's colour
};
// rtl::Exception for any other result.
const DesfechoConsultaSefaz& desfechoDaConsulta(int resultado);

// A person needs no query: enabled at once, with no occurrence.
const DesfechoConsultaSefaz& desfechoPessoaFisica();

// The result list's "Cliente": the code right-aligned in 8, "-", the representative.
QString textoClienteConsulta(qint64 codigoCliente, const QString& representante);

// One occurrence of the automatic check in the client's history, committed.
// The answer is kept as ARQUIVO, its lines ended by CR LF, and named after the
// client's CGC and today's local date ("DDMMYYYY" + ".xml"); both stay null
// for an empty answer.
void GravaOcorrenciaCliente(qint64 codigoCliente, const QString& historico, const QString& cgc,
                            const QString& resposta);
// The client blocked as not enabled with the registry, committed.
void GravaBloqueioCliente(qint64 codigoCliente);
// The order's registration situation ("H", "B" or "N"), committed.
void AtualizaSituacaoSintegra(qint64 sequencialPedido, const QString& situacao);

// Whether the session user's employee row lets orders go without the check
// (libera_pedido_sem_sintegra 1); no row is no.
bool liberaPedidoSemSintegra();

}  // namespace roteirizacao
