#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class QDialog;

namespace ui {

// The icon of a message or question; a box without its own title takes the
// icon's name as the title.
enum class Icone { Informacao, Aviso, Erro, Pergunta };

// One entry of a file filter written as the module writes it:
// "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS".
struct FiltroArquivo {
    QString descricao;
    QStringList padroes;  // "*.XLSX"; several were separated by ";"
};

QList<FiltroArquivo> interpretaFiltro(const QString& filtro);
// Qt's form of one entry: "Excel XLSX (*.XLSX)".
QString filtroQt(const FiltroArquivo& filtro);
// A name typed without extension gets the selected filter's extension in
// lower case, or
// `extensaoPadrao` when that filter names none; with no default extension
// the name stays as typed.
QString completaExtensao(const QString& nome, const QList<FiltroArquivo>& filtros, int filtroEscolhido,
                         const QString& extensaoPadrao);

// Every message box, question, file dialog, preview and "open with the
// associated program" of the module goes through here, so that tests can
// answer them from a script (tests/apoio/DialogosRoteiro).
class Dialogos {
public:
    virtual ~Dialogos();

    void informacao(const QString& texto, const QString& titulo = {});
    void aviso(const QString& texto, const QString& titulo = {});
    void erro(const QString& texto, const QString& titulo = {});
    // A box with a single OK button.
    void mensagem(Icone icone, const QString& texto, const QString& titulo = {});
    // Buttons "Sim" and "Não": true for "Sim".
    bool simNao(Icone icone, const QString& texto, const QString& titulo = {});
    // The usual confirmation: question icon, "Sim" and "Não".
    bool confirma(const QString& texto, const QString& titulo = {});
    // Buttons "OK" and "Cancelar": true for "OK".
    bool okCancela(Icone icone, const QString& texto, const QString& titulo = {});

    // The chosen file's path, or empty when cancelled. The filter is in the
    // module's form above.
    QString arquivoParaSalvar(const QString& titulo, const QString& filtro, const QString& extensaoPadrao,
                              const QString& nomeInicial = {});
    QString arquivoParaAbrir(const QString& titulo, const QString& filtro, const QString& nomeInicial = {});

    // Shows a report's preview window and returns when it is closed.
    virtual void mostraPrevia(QDialog& previa) = 0;
    // Opens a file with the program the desktop associates with it.
    virtual bool abreComProgramaAssociado(const QString& caminho) = 0;

    // What the user did in a file dialog: the name as typed and the filter
    // (0-based) selected when it was accepted.
    struct EscolhaArquivo {
        QString nome;
        int filtro = 0;
    };
    enum class ModoArquivo { Salvar, Abrir };

protected:
    virtual void mostraMensagem(Icone icone, const QString& texto, const QString& titulo) = 0;
    virtual bool perguntaSimNao(Icone icone, const QString& texto, const QString& titulo) = 0;
    virtual bool perguntaOkCancela(Icone icone, const QString& texto, const QString& titulo) = 0;
    virtual EscolhaArquivo escolheArquivo(ModoArquivo modo, const QString& titulo, const QList<FiltroArquivo>& filtros,
                                          const QString& nomeInicial) = 0;

    static QString tituloPadrao(Icone icone);
};

// The module's dialog service: the Qt one unless a test put its own.
Dialogos& dialogos();
// Puts a service in place (null puts the Qt one back); returns the previous.
Dialogos* defineDialogos(Dialogos* servico);

// A print preview's print button asks for a printer only when one is
// installed; without, it says "Nenhuma impressora instalada." through the
// service. The real service does it to every preview it shows.
void preparaImpressaoDaPrevia(QDialog& previa);

// The service that shows real Qt dialogs with Portuguese buttons.
class DialogosQt : public Dialogos {
public:
    void mostraPrevia(QDialog& previa) override;
    bool abreComProgramaAssociado(const QString& caminho) override;

protected:
    void mostraMensagem(Icone icone, const QString& texto, const QString& titulo) override;
    bool perguntaSimNao(Icone icone, const QString& texto, const QString& titulo) override;
    bool perguntaOkCancela(Icone icone, const QString& texto, const QString& titulo) override;
    EscolhaArquivo escolheArquivo(ModoArquivo modo, const QString& titulo, const QList<FiltroArquivo>& filtros,
                                  const QString& nomeInicial) override;
};

}  // namespace ui
