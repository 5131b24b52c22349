#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "plataforma/rtl/Variant.h"

namespace bd {
class TQuery;
}

namespace relatorio {

// The rows a report prints: named values, read by row number. A query's rows
// or a list built in memory both come through here.
class FonteDados {
public:
    virtual ~FonteDados() = default;
    virtual int quantidade() const = 0;
    // The value of one field of one row; an unknown field is an error.
    virtual rtl::Variant valor(int linha, const QString& campo) const = 0;
};

// Rows kept in memory, the values of each row in the order of the fields.
// Field names are compared without regard to case, as the datasets do.
class FonteDadosLista : public FonteDados {
public:
    explicit FonteDadosLista(QStringList campos);
    // A copy of every row of an open query, all its fields; the query's
    // cursor goes back to the row it was on.
    static FonteDadosLista daConsulta(bd::TQuery& consulta);

    void adiciona(std::vector<rtl::Variant> valores);  // one value per field

    int quantidade() const override;
    rtl::Variant valor(int linha, const QString& campo) const override;
    const QStringList& campos() const { return campos_; }

private:
    QStringList campos_;
    std::vector<std::vector<rtl::Variant>> linhas_;
};

}  // namespace relatorio
