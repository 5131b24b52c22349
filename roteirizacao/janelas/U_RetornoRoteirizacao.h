#pragma once
// The routing window's work on router answers: "&Processar Retorno" and the
// buttons of the "Roteirizados" list (undo a return, view its stored answer).
// The window's handlers call these with what they read from the window, so
// the work runs, and is tested, without the window.
#include <QString>
#include <functional>

#include "plataforma/rtl/Variant.h"

class QWidget;

namespace bd {
class TQuery;
}

namespace roteirizacao {
class ProgressoExportacao;
}

// What "&Processar Retorno" needs from the routing window.
struct ContextoRetorno {
    QWidget* dono = nullptr;   // owner of the import form
    QString titulo;            // the window's caption
    int layout = 0;            // LAYOUT_EXPORTACAO_DADOS of the settings row
    qint64 codigoEmpresa = 0;  // CODIGO_EMPRESA of Q_Empresa's current row
    // UTILIZA_MONITORAMENTO_VIAGEM = 1 and LAYOUT_INTEGRACAO = "P": PathFind's 14.6 answer.
    bool monitoramentoViagem = false;
    rtl::Variant idTipoDespesaPedagio = rtl::Variant(0);  // ID_TIPO_DESPESA_PEDAGIO, 0 when empty
    QString fretePadrao = QStringLiteral("0");            // FRETE_PADRAO as text, "0" when empty
    QString fretePadraoInformado;                         // the same, empty when empty (Visilog)

    // The window's progress panel, for the imports that report to it and
    // hide it before their result, and how it comes up: for the answer
    // files, once the file is picked.
    roteirizacao::ProgressoExportacao* progresso = nullptr;
    std::function<void()> mostraProgresso;

    std::function<void()> focaEmpresa;     // the company combo takes the focus
    std::function<void()> reabreRetornos;  // qryRetorno closed and opened

    // The other routers' returns, set by the window once they exist: Roadnet
    // (layout 5) gets the picked file; Visilog (2) and the REST layout (4) run
    // on their own.
    std::function<void(const QString& arquivo)> importaRoadnet;
    std::function<void()> importaVisilog;
    std::function<void()> buscaRotasRest;
};

// The settings row's part of the context (layout, 14.6 choice, toll expense
// type, default freight); the window adds the rest.
ContextoRetorno contextoDosParametros(const bd::TQuery& Q_Parametros);

// B_ProcessarRetornoClick.
void processaRetornoRotas(const ContextoRetorno& contexto);
// btnExcluirRotaClick over the routed list's current row.
void desfazRotaImportada(bd::TQuery& qryRetorno, int layout, const QString& titulo);
// btnVisualizarArqClick over the routed list's current row. The work of
// these is in roteirizacao/RetornoRoteirizador.h.
void visualizaArquivoRetorno(const bd::TQuery& qryRetorno);
