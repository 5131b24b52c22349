#pragma once
// The remittance files of the router file writers: named with the server's
// date and a counter, never written over an existing file, and removed
// again when the export run that wrote them fails.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace roteirizacao {

// A remittance file of the PathFind-style writers. The folder is created
// with its missing parents; the name is Caminho + separator + prefix + "-" +
// the server's date as "dd-mm-yyyy" + ".txt", or with "_1", "_2"... before
// ".txt" when that name is taken. Lines are kept in memory (Windows-1252, CR
// LF) and written at once under a temporary name, then renamed to a name
// still free: an existing file is never replaced and a failed write leaves
// no partial file.
class ArquivoRemessa {
public:
    ArquivoRemessa(const QString& Caminho, const QString& prefixo);
    const QString& nome() const { return nome_; }
    void adiciona(const QString& linha);
    // A line made straight as Windows-1252 bytes: `escreve` appends them to
    // the file's, with no copy of its own.
    void adicionaWindows1252(const std::function<void(QByteArray&)>& escreve);
    // Writes the file; nome() is then the name it got.
    void grava();

private:
    QString candidato(int contador) const;
    QString escolheNome() const;

    QString pasta_;
    QString base_;
    QString nome_;
    QByteArray conteudo_;
};

// The files one export run wrote, by path. Unless the run keeps them (its
// records committed), they are removed when it ends, so a failing run leaves
// the folder with nothing of it.
class ArquivosDaExecucao {
public:
    ArquivosDaExecucao() = default;
    ~ArquivosDaExecucao();
    ArquivosDaExecucao(const ArquivosDaExecucao&) = delete;
    ArquivosDaExecucao& operator=(const ArquivosDaExecucao&) = delete;

    // The path given, noted; an empty one (no file written) is not.
    const QString& adiciona(const QString& caminho);
    void mantem() { mantidos_ = true; }

private:
    QStringList caminhos_;
    bool mantidos_ = false;
};

}  // namespace roteirizacao
