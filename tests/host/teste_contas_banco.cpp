/*
 * Tests the login check the host performs when a database is opened. The fixture creates two
 * accounts with the same password, one of them locked, and its helper turns each login attempt
 * into a string that is empty on success and holds the refusal otherwise. One test runs a table of
 * logins and then reads the recorded calls and stored account rows; the other removes the
 * session's verifier and expects a refusal. Both also require that the password never shows up in
 * a refusal.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "host/ContasBanco.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "tests/apoio/HostTeste.h"

namespace {

const QString SENHA = QStringLiteral("c0rreta-Senha");

class ContasBanco : public ::testing::Test {
protected:
    ContasBanco() {
        host::defineConta(*host.Conexao(), QStringLiteral("kavro"), SENHA);
        host::defineConta(*host.Conexao(), QStringLiteral("PARADO"), SENHA, true);
    }

    // The engine's refusal of a login, empty when it connected.
    QString entra(const QString& pasta, const QString& usuario, const QString& senha) {
        bd::TDatabase db;
        db.SetDatabaseName(QStringLiteral("Login_Teste"));
        db.SetParams({QStringLiteral("SERVER NAME=") + pasta, QStringLiteral("USER NAME=") + usuario,
                      QStringLiteral("PASSWORD=") + senha});
        try {
            db.Open();
            // A connection that stays closed without throwing still gives a non-empty text, so it
            // can't pass for a success.
            return db.Connected() ? QString() : QStringLiteral("não conectou");
        } catch (const bd::EDatabaseError& e) {
            return e.Message();
        }
    }

    apoio::HostTeste host;
};

TEST_F(ContasBanco, LoginConfereUsuarioSenhaEBloqueio) {
    const QString semPasta = QDir(host.pasta()).filePath(QStringLiteral("nao-existe"));
    struct Caso {
        const char* nome;
        QString pasta, usuario, senha, erro;  // the start of the refusal; empty: connects
    };
    const QString negado = QStringLiteral("ORA-01017: nome do usuário/senha inválido; logon negado");
    // The wrong password differs from the right one only in the case of one letter. Wrong, empty
    // and unknown-user logins share one text, so the refusal doesn't tell whether the account
    // exists.
    const Caso casos[] = {
        {"par certo, nome em qualquer caixa", host.pasta(), QStringLiteral(" Kavro "), SENHA, {}},
        {"senha errada", host.pasta(), QStringLiteral("KAVRO"), QStringLiteral("c0rreta-senha"), negado},
        {"senha vazia", host.pasta(), QStringLiteral("KAVRO"), QString(), negado},
        {"usuário desconhecido", host.pasta(), QStringLiteral("NINGUEM"), SENHA, negado},
        {"conta bloqueada", host.pasta(), QStringLiteral("PARADO"), SENHA,
         QStringLiteral("ORA-28000: a conta está bloqueada")},
        {"banco inacessível", semPasta, QStringLiteral("KAVRO"), SENHA,
         QStringLiteral("Pasta do banco de dados não encontrada")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString erro = entra(c.pasta, c.usuario, c.senha);
        // Success needs an exact comparison: startsWith with an empty prefix is true for any
        // refusal.
        if (c.erro.isEmpty()) {
            EXPECT_EQ(erro, QString());
        } else {
            EXPECT_TRUE(erro.startsWith(c.erro)) << erro.toStdString();
        }
        // contains with an empty string is always true, so the empty-password case must skip this
        // check.
        if (!c.senha.isEmpty()) {
            EXPECT_FALSE(erro.contains(c.senha));
        }
    }
    // Each check recorded with its user only.
    for (const host::ChamadaHost& ch : host::EstadoHost::instancia().chamadasDe(QStringLiteral("LOGIN")))
        EXPECT_FALSE(ch.argumentos.join(QLatin1Char(' ')).contains(SENHA));
    // Six cases but five records: the missing folder is refused before any account is checked.
    EXPECT_EQ(host::EstadoHost::instancia().chamadasDe(QStringLiteral("LOGIN")).size(), 5u);
    // The server keeps a digest, not the password, and a salt of each account's own.
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM main.CONTA_BANCO WHERE INSTR(RESUMO_SENHA, ?1) > 0 "
                                        "OR INSTR(SAL, ?1) > 0"),
                         {rtl::Variant(SENHA)})
                  .toInt(),
              0);
    // Both accounts have the same password, so a shared salt would count 1 here.
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(DISTINCT SAL) FROM main.CONTA_BANCO")).toInt(), 2);
}

TEST_F(ContasBanco, SemVerificacaoDoServidorLoginERecusado) {
    bd::Sessao::Default().defineVerificacaoLogin(nullptr);
    const QString erro = entra(host.pasta(), QStringLiteral("KAVRO"), SENHA);
    // The default session outlives this fixture, so the verifier is put back before later tests
    // log in.
    bd::Sessao::Default().defineVerificacaoLogin(host::verificaLogin);
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(erro.contains(SENHA));
}

}  // namespace
