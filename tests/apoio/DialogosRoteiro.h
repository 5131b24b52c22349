#pragma once
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <variant>
#include <vector>

#include "plataforma/ui/Dialogos.h"

namespace apoio {

// What a dialog was: a box with OK, a Yes/No or OK/Cancel question, a file
// dialog, a preview, a file opened with its program.
enum class TipoDialogo { Mensagem, SimNao, OkCancela, SalvarArquivo, AbrirArquivo, Previa, ProgramaAssociado };

struct DialogoMostrado {
    TipoDialogo tipo;
    ui::Icone icone;  // for boxes and questions
    QString titulo;   // the caption (the default one when the caller gave none)
    QString texto;    // the message; the filter of a file dialog; the path of a file opened
};

// The dialog service of the tests. It stands in for the user: questions and
// file dialogs take their answers, in order, from the script; boxes with a
// single OK and previews need none. Every dialog is recorded, so a test
// asserts the exact texts. A dialog that needs an answer the script does not
// have, or has of another kind, fails the test and is cancelled; answers left
// unused when the object goes fail the test too.
// While it lives it is the module's dialog service.
class DialogosRoteiro : public ui::Dialogos {
public:
    DialogosRoteiro();
    ~DialogosRoteiro() override;
    DialogosRoteiro(const DialogosRoteiro&) = delete;
    DialogosRoteiro& operator=(const DialogosRoteiro&) = delete;

    // The next Yes/No or OK/Cancel question answers "Sim"/"OK" (true) or not.
    DialogosRoteiro& responde(bool sim);
    // The next file dialog: the name as the user typed it and the filter
    // (0-based) selected; an empty name cancels.
    DialogosRoteiro& respondeArquivo(const QString& nome, int filtro = 0);
    // From now on no program opens the files handed to the desktop.
    void semProgramaAssociado() { temProgramaAssociado_ = false; }
    // Runs on every preview shown (to look at it); the preview then closes.
    void aoMostrarPrevia(std::function<void(QDialog&)> inspeciona) { inspecionaPrevia_ = std::move(inspeciona); }

    const std::vector<DialogoMostrado>& mostrados() const { return mostrados_; }
    // The texts shown, in order.
    QStringList textos() const;
    void limpa() { mostrados_.clear(); }

    void mostraPrevia(QDialog& previa) override;
    bool abreComProgramaAssociado(const QString& caminho) override;

protected:
    void mostraMensagem(ui::Icone icone, const QString& texto, const QString& titulo) override;
    bool perguntaSimNao(ui::Icone icone, const QString& texto, const QString& titulo) override;
    bool perguntaOkCancela(ui::Icone icone, const QString& texto, const QString& titulo) override;
    EscolhaArquivo escolheArquivo(ModoArquivo modo, const QString& titulo, const QList<ui::FiltroArquivo>& filtros,
                                  const QString& nomeInicial) override;

private:
    using Resposta = std::variant<bool, EscolhaArquivo>;
    template <class T>
    bool proxima(const DialogoMostrado& dialogo, T& resposta);

    ui::Dialogos* anterior_;
    std::deque<Resposta> roteiro_;
    std::vector<DialogoMostrado> mostrados_;
    std::function<void(QDialog&)> inspecionaPrevia_;
    bool temProgramaAssociado_ = true;
};

}  // namespace apoio
