#pragma once
#include <QString>

#include "plataforma/rtl/Exporta.h"
#include "plataforma/rtl/TDateTime.h"

namespace bd {

// Dates travel to and from the database as "YYYY-MM-DD HH:MM:SS" text in the
// server's local time (whole seconds, as the server's DATE keeps them).
KAVRO_API QString textoDataSql(rtl::TDateTime valor);
// Reads exactly "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD"; false for anything else.
KAVRO_API bool leDataSql(const char* texto, int tamanho, rtl::TDateTime& resultado);
KAVRO_API bool leDataSql(const QString& texto, rtl::TDateTime& resultado);

}  // namespace bd
