#pragma once
// The spreadsheet router's export: the order workbook "PED….xls" (sheet
// "Pedidos_xls") and the client workbook "CLI….xls" (sheet "Clientes_xls"),
// Excel 97 files, and the records the export and regeneration runs build
// for them from the ticked rows of an order list.
#include <QSet>
#include <QString>
#include <vector>

#include "plataforma/bd/BancoModulo.h"
#include "roteirizacao/U_RegistrosIntegracao.h"

namespace roteirizacao {
class ProgressoExportacao;
}

// Both write into CAMINHO_GRAVACAO_ARQUIVO_EXP (Caminho) and return the
// workbook's bare name. A workbook that is not written ends the operation
// with the silent abort, so no caller records orders or clients without it:
// an empty folder setting after its refusal, "Não" to the overwrite question,
// a writer that cannot start ("Erro ao abrir o Excel") or a failed save
// ("Erro ao Salvar o arquivo no caminho " + path). The save goes through a
// temporary name: an existing file stays until the new one is complete.
QString GravaArquivoRemessa(const std::vector<TPedidoRastreador>& pedidos, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso);
QString GravaArquivoRemessa(const std::vector<TClienteRastreador>& clientes, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso);

namespace roteirizacao {

TPedidoRastreador pedidoRastreadorDaLinha(const bd::TQuery& lista);
TClienteRastreador clienteRastreadorDaLinha(const bd::TQuery& lista, const QString& IDEntrada);

// The records of one run: an order per ticked row in the walk's order, and
// each client code once. On the pending list a client goes only when it has
// no CLIENTE_INTEGRACAO row ("I") or its row reads "P" ("A"); on the sent
// list (reenvio) every client goes again with "A".
class RegistrosRastreador {
public:
    explicit RegistrosRastreador(bool reenvio);

    void adicionaLinha(const bd::TQuery& lista);

    std::vector<TPedidoRastreador> pedidos;
    std::vector<TClienteRastreador> clientes;

private:
    // The client's integration row, when it has one: "E", "P"... or empty.
    QString situacaoIntegrada(qint64 cliente, bool& temLinha);

    bool reenvio_;
    QSet<QString> codigos_;
    bd::ConsultaModulo Q_VerificaClienteIntegrado;
};

}  // namespace roteirizacao
