#pragma once
// The postal-code lookup's surroundings in a test: the host's session as
// after DBSync, a company with its CNPJ, a database name, and the service on
// loopback with its settings. The base's identification is then
// "KAVRODB12345678000190".
#include "host/FuncoesHost.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ServicoCepTeste.h"
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/ModuloSobreHost.h"

namespace apoio {

struct AmbienteCep : ModuloSobreHost {
    AmbienteCep() {
        host.executaComoDono(
            QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) "
                           "VALUES (1, 'Empresa', '12.345.678/0001-90')"));
        host::EstadoHost::instancia().defineNomeBanco(QStringLiteral("kavrodb"));
    }
    ~AmbienteCep() { host::EstadoHost::instancia().defineNomeBanco(QStringLiteral("kavro")); }
    AmbienteCep(const AmbienteCep&) = delete;
    AmbienteCep& operator=(const AmbienteCep&) = delete;

    qint64 conta(const char* tabela) {
        return host.Valor(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)).toInt64();
    }

    AutoridadeTeste ca;
    ConfiguracaoTeste configuracao{&ca};
    ServicoCepTeste servico{ca, configuracao, QStringLiteral("KAVRODB12345678000190")};
};

}  // namespace apoio
