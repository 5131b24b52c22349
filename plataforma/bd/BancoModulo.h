#pragma once
// The module's database: the component the module registers in the default
// session under one alias, on which every query of the module runs.
#include <QString>

#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Exporta.h"

namespace bd {

class TDatabase;

// The alias of the module's database component ("Data_Base").
KAVRO_API const QString& nomeBancoModulo();
// The module's database component; "Banco de dados "Data_Base" não
// encontrado." when none is registered under the alias.
KAVRO_API TDatabase& bancoDoModulo();
// A query on the module's database with this text (closed, its parameters
// those of the text).
KAVRO_API void consultaNoModulo(TQuery& consulta, const QString& sql);

// A query of its own on the module's database, for the statements a routine
// runs once.
class ConsultaModulo : public TQuery {
public:
    explicit ConsultaModulo(const QString& sql) { consultaNoModulo(*this, sql); }
};

}  // namespace bd
