#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "plataforma/bd/Linhas.h"
#include "plataforma/bd/TField.h"
#include "plataforma/bd/TParam.h"
#include "plataforma/rtl/Exporta.h"
#include "plataforma/rtl/Variant.h"

namespace bd {

class LinhasMemoria;
class TDatabase;
class TQuery;

namespace detalhe {
class Cursor;
struct ColunaCursor;
}  // namespace detalhe

// The statement text of a query, kept line by line as code builds it. Any
// change closes the query and reparses its parameters.
class KAVRO_API TLinhasSQL {
public:
    explicit TLinhasSQL(TQuery& dono) : dono_(&dono) {}
    void Clear();
    void Add(const QString& linha);
    QString Text() const;  // every line ended by a line break
    void SetText(const QString& texto);
    int Count() const { return static_cast<int>(linhas_.size()); }
    const QString& operator[](int i) const { return linhas_.at(i); }

private:
    TQuery* dono_;
    QStringList linhas_;
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
enum class TDataSetState { dsInactive, dsBrowse, dsEdit };

// A query over a database named in the default session. Open runs a SELECT
// and keeps every row in memory with the cursor on the first; ExecSQL runs
// anything else. Columns declared with declaraCampoMemoria before opening
// (the tick SELECIONADO) are edited per row and never written to the
// database; every opening starts them afresh. A closed query keeps the memory
// of its rows for its next opening (lists are reopened often); destroying it
// gives the memory back.
class KAVRO_API TQuery {
public:
    TQuery();
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    const QString& DatabaseName() const { return nomeBanco_; }
    void SetDatabaseName(const QString& nome);  // closes the query

    TLinhasSQL& SQL() { return sql_; }
    const TLinhasSQL& SQL() const { return sql_; }

    TParams& Params() { return params_; }
    TParam& ParamByName(const QString& nome) { return params_.ParamByName(nome); }
    int ParamCount() const { return params_.Count(); }

    // A column kept in memory only. When the statement returns a column of
    // that name, its values are the starting ones; otherwise every row starts
    // with `inicial`.
    void declaraCampoMemoria(const QString& nome, TFieldType tipo, const rtl::Variant& inicial = rtl::Variant::Null());
    // Forgets every column declared above (closes the query).
    void limpaCamposMemoria();

    void Open();
    // Opens over rows the program holds, one name per column, with no
    // statement and no database: a list the program built (the refused
    // orders of an import, the answers of a service) shown and walked as any
    // other. Values read as a statement's columns without a declared type
    // read (a text shaped like a date is a date); the columns kept in memory
    // are added as on Open. The rows are copied: after changing them, open
    // again.
    void abreLinhas(const LinhasMemoria& linhas, const QStringList& nomes);
    void ExecSQL();
    void Close();
    bool Active() const { return ativa_; }
    void SetActive(bool ativar) { ativar ? Open() : Close(); }
    int RowsAffected() const { return linhasAfetadas_; }
    TDataSetState State() const { return estado_; }

    bool IsEmpty() const { return linhas_.Contagem() == 0; }
    int FieldCount() const { return static_cast<int>(campos_.size()); }
    TField& Fields(int i) const { return *campos_.at(i); }
    TField* FindField(const QString& nome) const;
    TField& FieldByName(const QString& nome) const;  // EDatabaseError "Campo 'X' não encontrado"
    // The current row's column as text; empty for a closed or empty query.
    QString campoTexto(const QString& nome) const;
    // Null or empty text (as Oracle reads an empty text); true for a closed or empty query.
    bool campoNuloOuVazio(const QString& nome) const;

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distancia);  // rows actually moved
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const { return IsEmpty() ? 0 : atual_ + 1; }
    // The value of field `campo` in row `linha` (both from 0) without moving
    // the cursor: what a grid reads to paint its rows. Out of range reads Null.
    rtl::Variant valorEm(int linha, int campo) const;
    void SetRecNo(int recNo);
    int RecordCount() const { return linhas_.Contagem(); }

    // Moves to the first row whose fields ("A;B") equal the values; false
    // leaves the cursor where it was. loPartialKey and loCaseInsensitive
    // apply to text.
    bool Locate(const QString& campos, const rtl::Variant& valor, int opcoes = 0);
    bool Locate(const QString& campos, const std::vector<rtl::Variant>& valores, int opcoes = 0);

    // Changes of the columns kept in memory: Post keeps them, Cancel takes
    // them back; moving to another row posts.
    void Edit();
    void Post();
    void Cancel();

    std::function<void(TQuery&)> BeforeOpen;
    std::function<void(TQuery&)> AfterOpen;
    std::function<void(TQuery&)> AfterScroll;
    std::function<void(TQuery&)> AfterClose;

private:
    friend class TField;
    friend class TLinhasSQL;
    struct CampoMemoria {
        QString nome;
        TFieldType tipo;
        rtl::Variant inicial;
    };

    void textoMudou();
    TDatabase& resolveBanco();
    void leLinhas(detalhe::Cursor& cursor, const std::vector<detalhe::ColunaCursor>& colunas);
    void limpaCampos();
    // What reading rows shares, from a statement or from memory: the columns
    // kept in memory matched by name (the others appended with their starting
    // cells), then the fields, a column of unknown type taking its first
    // value's.
    void preparaColunas(const std::vector<QString>& nomes, std::vector<int>& memoriaDaColuna,
                        std::vector<int>& acrescentadas, std::vector<detalhe::Celula>& iniciais);
    void criaCampos(const std::vector<QString>& nomes, const std::vector<TFieldType>& tipos,
                    const std::vector<int>& memoriaDaColuna, const std::vector<int>& acrescentadas);
    void exigeAtiva() const;
    void exigeValores() const;
    void vaiPara(int linha);
    void rolou();
    // The cell of a field at the current row; none when closed or empty.
    const detalhe::Celula* celula(int campo) const {
        return ativa_ && linhas_.Contagem() ? &linhas_.em(atual_, campo) : nullptr;
    }
    void alteraCelula(int campo, const rtl::Variant& valor);

    QString nomeBanco_;
    TLinhasSQL sql_{*this};
    QString sqlTexto_;  // sql_.Text(), kept for the error messages of every run
    QString sqlPosicional_;
    TParams params_;
    std::vector<CampoMemoria> camposMemoria_;

    TDatabase* banco_ = nullptr;  // while open
    bool ativa_ = false;
    TDataSetState estado_ = TDataSetState::dsInactive;
    int linhasAfetadas_ = 0;
    std::vector<std::unique_ptr<TField>> campos_;
    mutable QHash<QString, size_t> camposPorNome_;  // the names FindField has found, cleared with campos_
    detalhe::Linhas linhas_;
    int atual_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<detalhe::Celula> antesDaEdicao_;  // the row's cells when Edit began
};

}  // namespace bd
