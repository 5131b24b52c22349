/*
 * Brings a router's answer into the system, undoes an imported return and opens its stored file.
 * contextoDosParametros fills the settings part of a ContextoRetorno, the caller adds company and
 * callbacks, and processaRetornoRotas chooses the import by layout: PathFind runs through a form
 * created here, the other kinds through the callbacks. Undoing and viewing work on the current row
 * of the query passed in and leave the data work to the roteirizacao functions. The global
 * F_ImportacaoPathFindRotas is set for the length of a PathFind import and then reset.
 */
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"

#include <QDir>
#include <memory>

#include "base/U_RotinasTexto.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "roteirizacao/RetornoRoteirizador.h"
#include "roteirizacao/Roteirizadores.h"
#include "roteirizacao/U_ImportacaoRotasBase.h"
#include "roteirizacao/janelas/U_ImportacaoPathFindRotas.h"

namespace {

using roteirizacao::ImportacaoRetorno;

// Lenient read: a closed query, an empty one or a missing column all give Null instead of an
// exception.
rtl::Variant campo(const bd::TQuery& q, const QString& nome) {
    const bd::TField* f = q.Active() && !q.IsEmpty() ? q.FindField(nome) : nullptr;
    return f ? f->AsVariant() : rtl::Variant::Null();
}

QString escolheArquivoRetorno() {
    return ui::dialogos().arquivoParaAbrir(QStringLiteral("Abrir"), QStringLiteral("Arquivos de Texto (*.txt)|*.TXT"));
}

// Whether the window set the import of the layout's return.
bool temImportacao(const ContextoRetorno& c, ImportacaoRetorno retorno) {
    // PathFind needs no callback, as its import is built in here; the others count as present only
    // when their function is set.
    switch (retorno) {
        case ImportacaoRetorno::ArquivoPathFind: return true;
        case ImportacaoRetorno::ArquivoRoadnet: return bool(c.importaRoadnet);
        case ImportacaoRetorno::Visilog: return bool(c.importaVisilog);
        case ImportacaoRetorno::Rest: return bool(c.buscaRotasRest);
        case ImportacaoRetorno::Nenhum: break;
    }
    return false;
}

void importaPathFind(const ContextoRetorno& c, const QString& arquivo) {
    // Released on every way out, the unit's reference with it.
    struct Libera {
        // Declared before the form and so destroyed after it: the global still points at the form
        // while the form's own destructor runs.
        ~Libera() { F_ImportacaoPathFindRotas = nullptr; }
    } libera;
    auto form = std::make_unique<TF_ImportacaoPathFindRotas>(c.dono);
    F_ImportacaoPathFindRotas = form.get();
    // Set before the processing call below, which works on the form at once.
    form->idTipoDespesaPedagio = c.idTipoDespesaPedagio;
    form->fretePadrao = c.fretePadrao;
    form->progresso = c.progresso;
    const double resultado = c.monitoramentoViagem
                                 ? form->processaRetorno14_6(arquivo, static_cast<int>(c.codigoEmpresa))
                                 : form->processaRetorno(arquivo, static_cast<int>(c.codigoEmpresa));
    // Only a result of 0 brings the form up. exec blocks until it is closed, so the list is
    // reopened after the user is done.
    if (resultado == 0) form->exec();
    if (c.reabreRetornos) c.reabreRetornos();
}

}  // namespace

ContextoRetorno contextoDosParametros(const bd::TQuery& Q_Parametros) {
    ContextoRetorno c;
    c.layout = campo(Q_Parametros, QStringLiteral("LAYOUT_EXPORTACAO_DADOS")).toInt();
    c.monitoramentoViagem = campo(Q_Parametros, QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM")).toInt() == 1 &&
                            campo(Q_Parametros, QStringLiteral("LAYOUT_INTEGRACAO")).toString() == QLatin1String("P");
    c.idTipoDespesaPedagio = Nvl(campo(Q_Parametros, QStringLiteral("ID_TIPO_DESPESA_PEDAGIO")), rtl::Variant(0));
    const QString frete = campo(Q_Parametros, QStringLiteral("FRETE_PADRAO")).toString();
    c.fretePadrao = frete.isEmpty() ? QStringLiteral("0") : frete;
    // Kept beside fretePadrao because that one hides the difference: an empty setting reads "0"
    // there and stays empty here.
    c.fretePadraoInformado = frete;
    return c;
}

void processaRetornoRotas(const ContextoRetorno& c) {
    if (!ui::dialogos().confirma(QStringLiteral("Deseja Confirmar o Processo de Retorno?"))) return;
    const ImportacaoRetorno retorno = roteirizacao::descricaoDoLayout(c.layout).processaRetorno;
    if (retorno == ImportacaoRetorno::Nenhum) return;
    // Checked before the company, so nobody is asked to choose one for a return that cannot run.
    if (!temImportacao(c, retorno)) {
        ui::dialogos().erro(roteirizacao::textoLayoutIndisponivel(c.layout));
        return;
    }
    if (c.codigoEmpresa == 0) {
        ui::dialogos().informacao(QStringLiteral("Atenção! Selecione a empresa que deseja fazer a importação."));
        if (c.focaEmpresa) c.focaEmpresa();
        return;
    }
    switch (retorno) {
        case ImportacaoRetorno::ArquivoPathFind:
        case ImportacaoRetorno::ArquivoRoadnet: {
            const QString arquivo = escolheArquivoRetorno();
            // An empty path means no file was picked; leaving here comes before the progress panel
            // is shown, so there is nothing to hide.
            if (arquivo.isEmpty()) return;
            if (c.mostraProgresso) c.mostraProgresso();
            if (retorno == ImportacaoRetorno::ArquivoPathFind)
                importaPathFind(c, arquivo);
            else if (c.importaRoadnet)
                c.importaRoadnet(arquivo);
            break;
        }
        case ImportacaoRetorno::Visilog:
            if (c.importaVisilog) c.importaVisilog();
            break;
        case ImportacaoRetorno::Rest:
            if (c.buscaRotasRest) c.buscaRotasRest();
            break;
        case ImportacaoRetorno::Nenhum: break;
    }
}

void desfazRotaImportada(bd::TQuery& qryRetorno, int layout, const QString& titulo) {
    if (!qryRetorno.Active() || qryRetorno.IsEmpty()) return;
    if (!ui::dialogos().simNao(ui::Icone::Pergunta, QStringLiteral("Deseja desfazer a rota importada pelo sistema?"),
                               titulo))
        return;
    if (!roteirizacao::descricaoDoLayout(layout).desfazRota) {
        ui::dialogos().informacao(QStringLiteral("Processo desfazer rota Ravex não permitido."), titulo);
        rtl::Abort();
    }
    // Taken before the Close, since the id is needed both for the undo and to look for the row
    // afterwards.
    const rtl::Variant id = qryRetorno.FieldByName(QStringLiteral("ID_RETORNO_ROTEIRIZADOR")).AsVariant();
    roteirizacao::desfazRetornoImportado(id);
    qryRetorno.Close();
    qryRetorno.Open();
    // The reopened list tells the outcome: an id still present means the return was kept, an
    // absent one that it was undone.
    if (qryRetorno.Locate(QStringLiteral("ID_RETORNO_ROTEIRIZADOR"), id))
        ui::dialogos().informacao(
            QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências."), titulo);
    else
        ui::dialogos().informacao(QStringLiteral("Processo desfazer rota concluído."), titulo);
}

void visualizaArquivoRetorno(const bd::TQuery& qryRetorno) {
    const rtl::Variant id = campo(qryRetorno, QStringLiteral("ID_RETORNO_ROTEIRIZADOR"));
    if (id.isNullOrEmpty()) return;
    const std::optional<QString> caminho = roteirizacao::gravaArquivoVisualizado(
        id.toInt64(), campo(qryRetorno, QStringLiteral("NOME_ARQUIVO")).toString());
    // Without a path there is nothing to open and no message. If the file was written but no
    // program opens it, the warning gives its path.
    if (caminho && !ui::dialogos().abreComProgramaAssociado(*caminho))
        ui::dialogos().aviso(QStringLiteral("Não foi encontrado um programa para abrir arquivos de texto. O arquivo de "
                                            "retorno foi gravado em \"%1\".")
                                 .arg(QDir::toNativeSeparators(*caminho)));
}
