#include "plataforma/bd/BancoModulo.h"

#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Excecoes.h"

namespace bd {

const QString& nomeBancoModulo() {
    static const QString nome = QStringLiteral("Data_Base");
    return nome;
}

TDatabase& bancoDoModulo() {
    TDatabase* banco = Sessao::Default().FindDatabase(nomeBancoModulo());
    if (!banco) throw rtl::Exception(QStringLiteral("Banco de dados \"%1\" não encontrado.").arg(nomeBancoModulo()));
    return *banco;
}

void consultaNoModulo(TQuery& consulta, const QString& sql) {
    consulta.SetDatabaseName(nomeBancoModulo());
    consulta.SQL().SetText(sql);
}

}  // namespace bd
