#pragma once
// The database of the route-import tests: two companies, clients with
// coordinates, a delivery place, vehicles, orders (one of another company,
// one cancelled, one already in a load record) and what the toll expense
// needs. The module's "Data_Base" adopts the host's session.
#include <gtest/gtest.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/Variant.h"
#include "tests/apoio/ImpressaoQt.h"
#include "tests/apoio/ModuloSobreHost.h"

namespace apoio {

// That database's rows, written on the host's session.
void semeiaImportacao(HostTeste& host);

class BaseImportacao : public ::testing::Test, protected ModuloSobreHost {
protected:
    explicit BaseImportacao(bd::Motor motor = bd::Motor::SQLite);
    bool servidor() const { return host.Motor() == bd::Motor::PostgreSQL; }
    ~BaseImportacao() override;

    rtl::Variant valor(const QString& sql, const std::vector<rtl::Variant>& valores = {}) {
        return host.Valor(sql, valores);
    }
    int64_t conta(const QString& sql) { return host.Valor(sql).toInt64(); }
    // Every row of every table of every schema, as text: equal snapshots mean
    // nothing was written.
    QString retrato();

    static QString dados(const QString& nome);
    static QByteArray leArquivo(const QString& caminho);
    // A file of the test's own folder with these bytes; its path.
    QString escreve(const QString& nome, const QByteArray& conteudo);
};

// Fixed-width records of PathFind's classic answer.
QString cabecalho(const QString& placa, int entregas, const QString& distancia, const QString& pedagio);
QString pedidoClassico(const QString& placa, int ordem, int cliente, int pedido, const QString& lat = {},
                       const QString& lon = {});
QByteArray comFinais(const QStringList& linhas, const char* fim = "\r\n");

}  // namespace apoio
