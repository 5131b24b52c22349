#include "modulo/U_Biblioteca.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>

#include "base/U_DataModuleLibrary.h"
#include "base/U_RotinasBD.h"
#include "base/janelas/C_PesquisaGlobal.h"
#include "base/janelas/C_PesquisaGlobal2.h"
#include "base/janelas/C_PesquisaGlobal5.h"
#include "base/janelas/C_PesquisaGlobal5Report.h"
#include "base/janelas/U_Erro.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/ui/Aplicacao.h"

namespace {
std::unique_ptr<ui::Aplicacao>& aplicacao() {
    static std::unique_ptr<ui::Aplicacao> a;
    return a;
}
}  // namespace

void InicializaBiblioteca() {
    auto& app = aplicacao();
    app = std::make_unique<ui::Aplicacao>();
    auto* janela = app->janelaOculta();
    app->criaInstancia(F_PesquisaGlobal, janela);
    app->criaInstancia(F_PesquisaGlobal2, janela);
    app->criaInstancia(F_PesquisaGlobal5, janela);
    app->criaInstancia(F_PesquisaGlobal5Report, janela);
    app->criaInstancia(F_Erro, janela);
    app->criaInstancia(DataModule_Library);
    rtl::FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void finalizaBiblioteca() {
    // At process exit the application may be gone already: windows cannot be
    // freed without it, and the process takes everything with it anyway.
    if (!qApp) {
        (void)aplicacao().release();
        return;
    }
    liberaBiblioteca();
}

// A library loaded again after LibExit may be the same image the process
// kept (the loader does not always unmap it), so its load step did not run
// again: the first call after a reload runs it.
void garanteInicializada() {
    if (!aplicacao()) InicializaBiblioteca();
}

void sincronizaBanco(int Handle) {
    garanteInicializada();
    ui::Aplicacao& app = *aplicacao();
    app.janelaOculta();
    app.defineTratadorExcecoes([](const std::exception& e) {
        if (F_Erro) F_Erro->Translate(e);
    });

    bd::TDatabase& db = DataModule_Library->Database1;
    db.CloseDataSets();
    db.Close();
    db.adotaHandle(Handle);

    const QString linhas = LeParametrosSessaoBDE();

    db.liberaHandle();
    db.SetParams(linhas.split(u'\n', Qt::SkipEmptyParts));
    db.adotaHandle(Handle);

    int idioma = 1;
    if (!rtl::TryStrToInt(db.Param(QStringLiteral("LANGUAGE")), idioma)) idioma = 1;
    DataModule_Library->siLangDispatcher_Main.defineIdiomaAtivo(idioma);
}

bool relogiosMuitoDiferentes(double servidor, double local) {
    // Whole milliseconds, so that exactly 3 hours is not lost to rounding.
    constexpr int64_t TRES_HORAS_MS = 3LL * 60 * 60 * 1000;
    const int64_t diferenca = std::llround((servidor - local) * 86400000.0);
    return diferenca > TRES_HORAS_MS || diferenca < -TRES_HORAS_MS;
}

void liberaBiblioteca() {
    auto& app = aplicacao();
    if (!app) return;
    // Windows still open would use what is freed next.
    app->fechaJanelasAbertas();
    app->liberaInstancias();
    app.reset();
}
