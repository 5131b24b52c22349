#include "tests/apoio/DialogosRoteiro.h"

#include <gtest/gtest.h>
#include <QDialog>

namespace apoio {

namespace {

const char* nomeDoTipo(TipoDialogo tipo) {
    switch (tipo) {
        case TipoDialogo::Mensagem: return "mensagem";
        case TipoDialogo::SimNao: return "pergunta Sim/Não";
        case TipoDialogo::OkCancela: return "pergunta OK/Cancelar";
        case TipoDialogo::SalvarArquivo: return "diálogo de salvar arquivo";
        case TipoDialogo::AbrirArquivo: return "diálogo de abrir arquivo";
        case TipoDialogo::Previa: return "prévia";
        case TipoDialogo::ProgramaAssociado: return "abrir com o programa associado";
    }
    return "?";
}

}  // namespace

DialogosRoteiro::DialogosRoteiro() : anterior_(ui::defineDialogos(this)) {}

DialogosRoteiro::~DialogosRoteiro() {
    ui::defineDialogos(anterior_);
    if (!roteiro_.empty()) ADD_FAILURE() << roteiro_.size() << " resposta(s) do roteiro sem diálogo que as usasse";
}

DialogosRoteiro& DialogosRoteiro::responde(bool sim) {
    roteiro_.emplace_back(sim);
    return *this;
}

DialogosRoteiro& DialogosRoteiro::respondeArquivo(const QString& nome, int filtro) {
    roteiro_.emplace_back(EscolhaArquivo{nome, filtro});
    return *this;
}

QStringList DialogosRoteiro::textos() const {
    QStringList r;
    for (const DialogoMostrado& d : mostrados_) r << d.texto;
    return r;
}

template <class T>
bool DialogosRoteiro::proxima(const DialogoMostrado& dialogo, T& resposta) {
    mostrados_.push_back(dialogo);
    if (roteiro_.empty() || !std::holds_alternative<T>(roteiro_.front())) {
        ADD_FAILURE() << nomeDoTipo(dialogo.tipo) << " sem resposta no roteiro: \"" << dialogo.titulo.toStdString()
                      << "\" / \"" << dialogo.texto.toStdString() << "\"";
        return false;
    }
    resposta = std::get<T>(roteiro_.front());
    roteiro_.pop_front();
    return true;
}

void DialogosRoteiro::mostraMensagem(ui::Icone icone, const QString& texto, const QString& titulo) {
    mostrados_.push_back({TipoDialogo::Mensagem, icone, titulo, texto});
}

bool DialogosRoteiro::perguntaSimNao(ui::Icone icone, const QString& texto, const QString& titulo) {
    bool sim = false;
    return proxima({TipoDialogo::SimNao, icone, titulo, texto}, sim) && sim;
}

bool DialogosRoteiro::perguntaOkCancela(ui::Icone icone, const QString& texto, const QString& titulo) {
    bool ok = false;
    return proxima({TipoDialogo::OkCancela, icone, titulo, texto}, ok) && ok;
}

ui::Dialogos::EscolhaArquivo DialogosRoteiro::escolheArquivo(ModoArquivo modo, const QString& titulo,
                                                             const QList<ui::FiltroArquivo>& filtros, const QString&) {
    QStringList partes;
    for (const ui::FiltroArquivo& f : filtros) partes << f.descricao << f.padroes.join(u';');
    const TipoDialogo tipo = modo == ModoArquivo::Salvar ? TipoDialogo::SalvarArquivo : TipoDialogo::AbrirArquivo;
    EscolhaArquivo escolha;
    if (!proxima({tipo, ui::Icone::Informacao, titulo, partes.join(u'|')}, escolha)) return {};
    return escolha;
}

void DialogosRoteiro::mostraPrevia(QDialog& previa) {
    mostrados_.push_back({TipoDialogo::Previa, ui::Icone::Informacao, previa.windowTitle(), {}});
    if (inspecionaPrevia_) inspecionaPrevia_(previa);
}

bool DialogosRoteiro::abreComProgramaAssociado(const QString& caminho) {
    mostrados_.push_back({TipoDialogo::ProgramaAssociado, ui::Icone::Informacao, {}, caminho});
    return temProgramaAssociado_;
}

}  // namespace apoio
