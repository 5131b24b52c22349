#pragma once
// What the router file writers share: the field rule of the fixed-width
// records, the progress and messages they report to the routing window, and
// the remittance
// files themselves (named with the server's date and a counter, never written
// over an existing file).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

#include "roteirizacao/Mensagem.h"

namespace bd {
class TQuery;
}

// One field of a fixed-width record: the text trimmed, kind 'A' padded with
// blanks on the right, kind 'N' with zeros on the left, up to Tamanho; with
// Corta the result keeps its first Tamanho characters. Line breaks and tabs
// inside the text become blanks first, so they never break a record.
QString FormataCampo(const QString& Texto, QChar Tipo, int Tamanho, bool Corta = true);

namespace roteirizacao {

// Carriage returns, line feeds and tabs as blanks.
QString SemQuebras(const QString& texto);

// A field of the ";"-separated router files, which know no quoting: a ";"
// or a control character inside it becomes a blank, so the fields after it
// keep their place.
QString CampoDelimitado(const QString& texto);
// The fields joined by ";", each through CampoDelimitado.
QString LinhaDelimitada(const QStringList& campos);

// Where a writer reports how far it got and what the user is told (a file
// written, the error that stopped it): the routing window's progress panel,
// which shows the messages in its boxes, or whatever a test puts in its
// place. No writer opens a box of its own.
class ProgressoExportacao {
public:
    virtual ~ProgressoExportacao() = default;
    // The bar's maximum and its position back at 0.
    virtual void maximo(int valor) = 0;
    virtual void rotulo(const QString& texto) = 0;
    // The position; the windows repaint.
    virtual void posicao(int valor) = 0;
    virtual void esconde() = 0;
    virtual void mensagem(TipoMensagem tipo, const QString& texto) = 0;
    // A question with "Sim" and "Não" and the kind's icon; true for "Sim".
    // With no one to ask the answer is "Não", which keeps what exists.
    virtual bool pergunta(TipoMensagem, const QString&) { return false; }
};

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

// The frame of a writer: runs `corpo`, closes the queries whatever happens,
// and turns any error into the error message "Não foi possível gerar o
// arquivo de remessa para <oQue>! " + line break + "Ocorreu o seguinte erro:
// " + the error's text, after which the panel is hidden and the silent abort
// ends the operation, so that no caller records orders without a complete
// file.
void ExecutaExportacao(const QString& oQue, std::initializer_list<bd::TQuery*> consultas,
                       ProgressoExportacao& progresso, const std::function<void()>& corpo);

// Closes the query, sets CODIGO_EMPRESA (as a number) when asked, opens it.
void AbreConsultaEmpresa(bd::TQuery& consulta, int CodigoEmpresa, bool comEmpresa = true);

// The items of every order of a run, read by one run of the item query
// (closed, its CODIGO_EMPRESA set, opened), whose rows come by order: one
// query per order would cost a statement and its rows' set-up each time.
class ItensDosPedidos {
public:
    ItensDosPedidos(bd::TQuery& Itens, int CodigoEmpresa);
    // The item rows of the order query's current row, in the item query's
    // order: the item query stands on each in turn while `item` runs.
    void percorre(const bd::TQuery& pedido, const std::function<void(const bd::TQuery&)>& item);

private:
    struct Faixa {
        int primeira = 0, quantas = 0;
    };
    bd::TQuery& itens_;
    QHash<qint64, Faixa> faixas_;
};

// The rows of an open query, each written as a record by `linha`, with the
// progress of the frame: label "...", maximum the record count, then
// "Gerando arquivo <name>..." and the position before each row.
void GravaLinhasConsulta(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso,
                         const std::function<QString(const bd::TQuery&)>& linha);

// A column of the query's current row through FormataCampo; with `limpa`
// the text first loses its accents and symbols (RemoveAcentos).
QString Campo(const bd::TQuery& consulta, const char* coluna, QChar tipo, int tamanho, bool limpa = false);
// A fixed run of the layout: blanks (kind 'A') or zeros (kind 'N').
QString Preenchimento(QChar tipo, int tamanho);

// A fixed-width record written field after field into one text, each by
// FormataCampo's rule, without a text of its own per field: the writers
// build hundreds of thousands of fields in a run.
class RegistroFixo {
public:
    explicit RegistroFixo(const bd::TQuery& consulta, qsizetype tamanho = 0);
    // A column of the query's current row, as Campo gives it.
    RegistroFixo& campo(const QString& coluna, QChar tipo, int tamanho);
    // As Preenchimento gives it.
    RegistroFixo& preenchimento(QChar tipo, int tamanho);
    QString& texto() { return linha_; }

private:
    const bd::TQuery& consulta_;
    QString linha_;
};

// SQL: the number `expressao` as text with `casas` decimals and a decimal
// point (Oracle's "FM9999999999999D00"); null stays null.
QString TextoDecimal(const QString& expressao, int casas);

// The condition every remittance query puts on its rows: the value is one of
// the keys stored under `chave` of the IN-list table.
QString NaClausulaIn(const QString& coluna, int chave);

}  // namespace roteirizacao
