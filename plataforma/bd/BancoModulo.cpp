#include "plataforma/bd/BancoModulo.h"

#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"

namespace bd {

const QString& NomeBancoModulo() {
    static const QString nome = QStringLiteral("Data_Base");
    return nome;
}

TDatabase& BancoDoModulo() {
    TDatabase* banco = Sessao::Default().FindDatabase(NomeBancoModulo());
    if (!banco)
        throw rtl::Exception(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(NomeBancoModulo()));
    return *banco;
}

void ConsultaNoModulo(TQuery& consulta, const QString& sql) {
    consulta.SetDatabaseName(NomeBancoModulo());
    consulta.SQL().SetText(sql);
}

}  // namespace bd
