/*
 * Keeps a report's rows in memory as a table whose columns are the field names, filled by one copy
 * of a query or row by row, and read back by row number and field name.
 */
#include "plataforma/relatorio/FonteDados.h"

#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"

namespace relatorio {

FonteDadosLista::FonteDadosLista(QStringList campos) : campos_(std::move(campos)) {}

FonteDadosLista FonteDadosLista::daConsulta(bd::TQuery& consulta) {
    QStringList campos;
    for (int i = 0; i < consulta.FieldCount(); ++i) campos << consulta.Fields(i).FieldName();
    FonteDadosLista lista(campos);
    const int onde = consulta.RecNo();
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        std::vector<rtl::Variant> linha;
        linha.reserve(size_t(campos.size()));
        for (int i = 0; i < consulta.FieldCount(); ++i) linha.push_back(consulta.Fields(i).AsVariant());
        lista.linhas_.push_back(std::move(linha));
    }
    // The loop left the cursor past the last row; a position of 0 or less is not restored.
    if (onde > 0) consulta.SetRecNo(onde);
    return lista;
}

void FonteDadosLista::adiciona(std::vector<rtl::Variant> valores) {
    // valor indexes a row by the field's column without checking its width, so a row of another
    // width must not get in.
    if (valores.size() != static_cast<size_t>(campos_.size()))
        throw rtl::Exception(
            QStringLiteral("A linha tem %1 valores para %2 campos.").arg(valores.size()).arg(campos_.size()));
    linhas_.push_back(std::move(valores));
}

int FonteDadosLista::quantidade() const { return static_cast<int>(linhas_.size()); }

rtl::Variant FonteDadosLista::valor(int linha, const QString& campo) const {
    // Searched from the last field back, so of two fields with one name the later wins; -1 means
    // none matched.
    qsizetype coluna = campos_.size() - 1;
    while (coluna >= 0 && campos_[coluna].compare(campo, Qt::CaseInsensitive) != 0) --coluna;
    if (coluna < 0) throw rtl::Exception(QStringLiteral("Campo '%1' não encontrado.").arg(campo));
    if (linha < 0 || linha >= quantidade())
        throw rtl::Exception(QStringLiteral("Linha %1 fora da fonte de dados.").arg(linha));
    return linhas_[static_cast<size_t>(linha)][static_cast<size_t>(coluna)];
}

}  // namespace relatorio
