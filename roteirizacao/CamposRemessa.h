#pragma once
// The fields of the router files' records: fixed-width fields, padded or cut
// to their width, and the fields of the ";"-separated files.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <vector>

namespace bd {
class TField;
class TQuery;
}  // namespace bd

// One field of a fixed-width record: the text trimmed, kind 'A' padded with
// blanks on the right, kind 'N' with zeros on the left, up to Tamanho; with
// Corta the result keeps its first Tamanho characters. Line breaks and tabs
// inside the text become blanks first, so they never break a record.
QString FormataCampo(const QString& Texto, QChar Tipo, int Tamanho, bool Corta = true);

namespace roteirizacao {

// Carriage returns, line feeds and tabs as blanks.
QString semQuebras(const QString& texto);

// A field of the ";"-separated router files, which know no quoting: a ";"
// or a control character inside it becomes a blank, so the fields after it
// keep their place.
QString campoDelimitado(const QString& texto);
// The fields joined by ";", each through campoDelimitado.
QString linhaDelimitada(const QStringList& campos);

// A column of the query's current row through FormataCampo; with `limpa`
// the text first loses its accents and symbols (RemoveAcentos).
QString Campo(const bd::TQuery& consulta, const char* coluna, QChar tipo, int tamanho, bool limpa = false);
// A fixed run of the layout: blanks (kind 'A') or zeros (kind 'N').
QString Preenchimento(QChar tipo, int tamanho);

// A fixed-width record over an open query, its columns found once when it
// has opened: then each row's record is written straight as the file's
// Windows-1252 bytes, field after field by FormataCampo's rule. The writers
// build hundreds of thousands of fields in a run: plain ASCII text and
// integers are copied from the cell's bytes; any other value goes AsString,
// FormataCampo, then the code page, as every text field does.
class RegistroFixo {
public:
    explicit RegistroFixo(const bd::TQuery& consulta);
    // A column of the query, as Campo gives it.
    RegistroFixo& campo(const QString& coluna, QChar tipo, int tamanho);
    // As Preenchimento gives it.
    RegistroFixo& preenchimento(QChar tipo, int tamanho);
    // The record of the query's current row appended to `destino`.
    void acrescenta(QByteArray& destino) const;

private:
    struct Parte {
        const bd::TField* campo;  // none for a fixed run
        QChar tipo;
        int tamanho;
    };
    const bd::TQuery* consulta_;
    std::vector<Parte> partes_;
};

}  // namespace roteirizacao
