#pragma once
// The routers the module integrates with, by the company's
// LAYOUT_EXPORTACAO_DADOS, and what the routing window shows and does for
// each: one row per router, asked by the window instead of comparing codes.
#include <QString>

#include "roteirizacao/ExportacaoRoteirizadores.h"

namespace roteirizacao {

enum class LayoutRoteirizador { Nenhum = 0, Generico = 1, Visilog = 2, PathFind = 3, Rest = 4, Roadnet = 5 };

// What "&Processar Retorno" runs.
enum class ImportacaoRetorno {
    Nenhum,           // nothing, after the confirmation
    ArquivoPathFind,  // the answer file picked, PathFind's import
    ArquivoRoadnet,   // the answer file picked, Roadnet's import
    Visilog,          // Visilog's own import
    Rest,             // the routes fetched from the REST service
};

struct DescricaoRoteirizador {
    LayoutRoteirizador layout;
    // The window's caption; none keeps the form's.
    const char* titulo = nullptr;
    // "&Processar Retorno" and the "Roteirizados" tab.
    bool retorno = false;
    // The "Carga Inicial" tab.
    bool cargaInicial = false;
    // Sent through the REST service: "Enviar" on "&Gerar" and on the vehicles'
    // load, no products or clients tab, the vehicles' "ID Ravex" column, and
    // "&Gerar" refused before either list is looked at.
    bool envioPorServico = false;
    // The initial loads are clients and products, no vehicles.
    bool cargaSemVeiculos = false;
    // The runs of "&Gerar" (ExportacaoRoteirizadores.h).
    ExecucaoExportacao geraPendentes = nullptr;  // on "Pendentes"
    ExecucaoExportacao geraEnviados = nullptr;   // on "Enviados"
    ImportacaoRetorno processaRetorno = ImportacaoRetorno::Nenhum;
    // Whether an imported route may be undone.
    bool desfazRota = true;
};

// The row of a LAYOUT_EXPORTACAO_DADOS; a code of no router (0 when there is
// no settings row) gets the row of Nenhum.
const DescricaoRoteirizador& descricaoDoLayout(int layout);

// The refusal of a layout's export or return that this version does not do yet.
QString textoLayoutIndisponivel(int layout);

}  // namespace roteirizacao
