#pragma once
#include <gtest/gtest.h>

#include <QString>

#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "tests/apoio/BancoTeste.h"

// The message of the EDatabaseError that `acao` raises; fails the test when
// it raises none.
template <class Acao>
QString erroDe(Acao acao) {
    try {
        acao();
    } catch (const bd::EDatabaseError& e) {
        return e.Message();
    }
    ADD_FAILURE() << "nenhum EDatabaseError";
    return {};
}

// A database on the engine of the test's parameter and "Data_Base" attached
// to one of its connections.
class BancoAdotado : public ::testing::TestWithParam<bd::Motor> {
protected:
    BancoAdotado() : banco(GetParam()) {}
    bool servidor() const { return GetParam() == bd::Motor::PostgreSQL; }

    void SetUp() override {
        handle = banco.abreConexao();
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.adotaHandle(handle);
    }

    // Runs a statement on "Data_Base".
    void executa(const QString& sql) {
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        q.ExecSQL();
    }

    // The first column of the first row of a statement on "Data_Base".
    rtl::Variant valor(const QString& sql) {
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        q.Open();
        return q.Fields(0).AsVariant();
    }

    apoio::BancoTeste banco;
    int handle = 0;
    bd::TDatabase db;
};

// The suite on both engines: Motores/Suite.Case/sqlite and .../postgresql.
#define KAVRO_NOS_DOIS_MOTORES(suite) \
    INSTANTIATE_TEST_SUITE_P(Motores, suite, ::testing::ValuesIn(apoio::MOTORES), apoio::NomeDoParametroMotor())
