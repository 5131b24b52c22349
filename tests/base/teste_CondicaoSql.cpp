#include <gtest/gtest.h>

#include "base/U_RotinasBD.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

// The condition goes into "... WHERE KEY = :CHAVE AND (" condition ")": it
// passes only when it stays one condition inside those parentheses.
TEST(CondicaoSql, UmaCondicaoSoPassa) {
    struct Caso {
        const char* condicao;
        bool aceita;
    };
    const Caso casos[] = {
        {"COALESCE(ATIVO, 0) = 1", true},
        {" NVL(ATIVO,0) = 1 ", true},
        {"(A = 1 OR B = 2) AND (C <> 3)", true},
        {"NOME = 'União (filial)' OR NOME = 'x'", true},  // words and parentheses in a literal are text
        {"NOME = 'it''s'", true},
        {"ID IN (SELECT ID FROM KAVRO.T WHERE (X = 1))", true},
        {"SITUACAO_EXCEPTION = 1 AND UNIONS > 0", true},  // only whole words count
        {"1=1) OR (1=1", false},
        {"1=1 UNION SELECT SENHA FROM KAVRO.USUARIO", false},
        {"1=1 union all select 1", false},
        {"ID IN (SELECT 1 INTERSECT SELECT 2)", false},
        {"ID IN (SELECT 1 EXCEPT SELECT 2)", false},
        {"A = 1)", false},
        {"(A = 1", false},
        {")(", false},
        {"A = 1) --", false},
        {"A = 'aberto", false},
        {"A = 1; DELETE FROM KAVRO_FIS.EMPRESA", false},
    };
    for (const Caso& c : casos) {
        const QString condicao = QString::fromUtf8(c.condicao);
        if (c.aceita) {
            EXPECT_NO_THROW(exigeCondicaoSql(condicao)) << c.condicao;
            continue;
        }
        try {
            exigeCondicaoSql(condicao);
            ADD_FAILURE() << "aceita: " << c.condicao;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Condição de pesquisa inválida: \"%1\".").arg(condicao))
                << c.condicao;
        }
    }
}

}  // namespace
