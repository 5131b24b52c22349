#pragma once
// The export and regeneration runs of "&Gerar", one per router: the records
// built from the ticked rows of a list, the router's files written and the
// orders recorded. The router table (Roteirizadores.h) names the run of each
// list; the routing window hands it the list and what it needs of the window.
#include <QString>
#include <functional>

namespace bd {
class TQuery;
}

namespace roteirizacao {

class ProgressoExportacao;

// The routing window's sources of the PathFind-style writers.
struct ConsultasRemessa {
    bd::TQuery& cliente;
    bd::TQuery& produto;
    bd::TQuery& pedido;
    bd::TQuery& itensPedido;
};

// What a run takes from the window. The list is the pending or the sent
// one, its ticks in SELECIONADO; every ticked row counts, also one a grid
// filter hides.
struct FonteExportacao {
    bd::TQuery& lista;
    QString caminho;  // CAMINHO_GRAVACAO_ARQUIVO_EXP of the settings row
    int codigoEmpresa = 0;
    ConsultasRemessa consultas;
    ProgressoExportacao& progresso;
    // The lists' refresh after the orders are recorded, also when the
    // recording failed.
    std::function<void()> atualizaListas;
};

using ExecucaoExportacao = void (*)(const FonteExportacao&);

// The runs the router table chooses from. The PathFind-style ones (PathFind,
// Roadnet) need the folder first and store the ticked orders for their
// writers' queries, refusing a list with none; the generic and Visilog ones
// write from the records and refuse an empty folder in their writers. The
// folder ends with the whole set of a run and its records, or with nothing
// of it.
void exportaGenerica(const FonteExportacao& fonte);
void exportaPathFind(const FonteExportacao& fonte);
void exportaRoadnet(const FonteExportacao& fonte);
// Clients not sent yet (or marked "P") go with the orders.
void exportaVisilog(const FonteExportacao& fonte);
// Every client of the orders goes again.
void reenviaVisilog(const FonteExportacao& fonte);

// Every ticked row of the list (SELECIONADO = 1) under key 1 of
// KAVRO.CLAUSULA_IN, after clearing the key, in one commit; the number
// stored. The walk leaves the list after its last row.
int gravaPedidosMarcados(bd::TQuery& lista);

}  // namespace roteirizacao
