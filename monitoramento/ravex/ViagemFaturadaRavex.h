#pragma once
// Ravex billed trips for the form's load record: the trip, one delivery per
// order, the invoices issued for the orders and their items. Each record is
// sent once: the id Ravex gives is stored at once, and a record with an id
// counts as known, so a stopped run sends only what is still missing. A
// confirmed cancellation forgets every id of the load record.
#include <QString>

#include "monitoramento/ServicoMonitoramento.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rede/Json.h"

namespace monitoramento {

class ViagemFaturadaRavex : public ServicoMonitoramento {
public:
    explicit ViagemFaturadaRavex(ConsoleIntegracao& console);

    // The panel: "Envia" sends the trip (enviaViagem), "Cancela" cancels it;
    // both only for a load record that can be a billed trip.
    void aoEnviar(qint64 idApi) override;
    void aoCancelar(qint64 idApi, int status) override;
    bool prontoParaChamar(bool envioOuCancelamento) override;
    // The API only.
    void verificaParametrizacao(VerificacaoParametrizacao& verificacao) override;

    bd::TQuery Q_ViagemFaturada, Q_Entregas, Q_NotasFiscais, Q_ItensNotasFiscais, qryVerificaRomaneio;
    double sequencialNota = 0, sequencialItemNota = 0;  // the invoice and the item being sent

    // "MonitoramentoRavex": the trip, its deliveries and its invoices, reopened.
    void openQuerys(const QString& AGrupo);
    void abreViagem();
    void abreItens(double idNotaFiscal);
    bool abreNota(double idNotaFiscal);  // Q_NotasFiscais on that one invoice

    bool localizarViagemFaturadaIdentificador(double AIdAPI, const QString& ARecurso);
    bool enviarViagemFaturada(double AIdAPI, const QString& ARecurso);
    bool localizarEntrega(double AIdAPI, const QString& ARecurso);
    bool enviarEntrega(double AIdAPI, const QString& ARecurso);
    bool enviarNotasFiscais(double AIdAPI, const QString& ARecurso);
    bool enviarItensNotasFiscais(double AIdAPI, const QString& ARecurso);
    bool cancelarViagemFaturada(double AIdAPI, const QString& ARecurso);

    // The trip as the panel's "Envia" walks it: lookup and send of the trip,
    // then every delivery, invoice and item that has no id yet.
    void enviaViagem(double AIdAPI);
    // The trip reread; without it (cancelled, cross-docked or with a
    // returned invoice) a red line says so and nothing may be called.
    bool viagemDisponivel();

    // The four documents from the current rows.
    rede::Json documentoViagem() const;
    rede::Json documentoEntrega() const;
    rede::Json documentoNotaFiscal() const;
    rede::Json documentoItem() const;

private:
    QString idViagem() const;
    // The order of the delivery row the walk stands on, as decimal text.
    QString pedidoDaEntrega() const;

    QString sqlNotas_, sqlNota_;
};

}  // namespace monitoramento
