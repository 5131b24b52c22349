#include <gtest/gtest.h>

#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/CrossDocking.h"
#include "tests/apoio/ApoioImportacao.h"

namespace {

using roteirizacao::MarcacaoEmMassa;

// An answer (return 1) with four load records: 10 with loading 1, 2, 3 and
// delivery 3, 2, 1; 20 with loading 5, 9, 12; 30 with an order that has no
// delivery order; 40 with one item lot, so its loading has started and it is
// on. Return 2 holds load record 50 only.
class CrossDocking : public apoio::BaseImportacao {
protected:
    CrossDocking() {
        const char* semente[] = {
            "INSERT INTO KAVRO_FRO.MODELO (CODIGO_MODELO, DESCRICAO) VALUES (1, 'Accelo 1016')",
            "INSERT INTO KAVRO_FRO.PROPRIETARIO (CODIGO_PROPRIETARIO, DESCRICAO) VALUES (5, 'Frota Própria')",
            "UPDATE KAVRO_FRO.EQUIPAMENTO SET CODIGO_MODELO = 1 WHERE CODIGO_EQUIPAMENTO = 10",
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_SAIDA, HORA_SAIDA, CODIGO_VEICULO, "
            "CROSS_DOCKING, ID_INTEGRACAO_RAVEX) VALUES (10, 1, '2026-12-16 00:00:00', '07:30', 10, NULL, 'rv-10'), "
            "(20, 1, NULL, NULL, NULL, 0, NULL), (30, 1, NULL, NULL, 11, 0, NULL), (40, 1, NULL, NULL, NULL, 1, NULL), "
            "(50, 1, NULL, NULL, NULL, 0, NULL)",
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SITUACAO, SEQUENCIAL_ROMANEIO, "
            "ORDEM_CARREGAMENTO, ORDEM_ENTREGA) VALUES "
            "(101, 1, 100, 'A', 10, 1, 3), (102, 1, 101, 'A', 10, 2, 2), (103, 1, 102, 'A', 10, 3, 1), "
            "(201, 1, 100, 'A', 20, 5, NULL), (202, 1, 100, 'A', 20, 9, NULL), (203, 1, 100, 'A', 20, 12, NULL), "
            "(301, 1, 103, 'A', 30, 4, NULL), (302, 1, 103, 'A', 30, 7, 1), "
            "(401, 1, 104, 'A', 40, 2, 1), (402, 1, 104, 'A', 40, 1, 2), (501, 1, 105, 'A', 50, 1, 1)",
            "INSERT INTO KAVRO_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, QUANTIDADE) VALUES "
            "(4011, 401, 1), (4012, 401, 2), (1011, 101, 1)",
            "INSERT INTO KAVRO_VEN.ITEM_PEDIDO_LOTE (SEQUENCIAL_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, LOTE) "
            "VALUES (1, 4012, 'L-77')",
            "INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR (ID_RETORNO_ROTEIRIZADOR, CODIGO_EMPRESA, DATA_IMPORTACAO) VALUES "
            "(1, 1, '2026-12-16 08:00:00'), (2, 1, '2026-12-16 09:00:00')",
            "INSERT INTO KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO (ID_RETORNO_ROTEIRIZADOR, SEQUENCIAL_PEDIDO) VALUES "
            "(1, 101), (1, 102), (1, 103), (1, 201), (1, 202), (1, 203), (1, 301), (1, 302), (1, 401), (1, 402), "
            "(2, 501)",
        };
        for (const char* sql : semente) host.Executa(QString::fromUtf8(sql));
        romaneios.SetDatabaseName(QStringLiteral("Data_Base"));
        romaneios.SQL().SetText(roteirizacao::SqlRomaneiosDoRetorno());
        romaneios.DeclaraCampoMemoria(QStringLiteral("CROSS_DOCKING"), bd::TFieldType::ftInteger);
        abre(1);
    }

    void abre(int retorno) {
        romaneios.Close();
        romaneios.ParamByName(QStringLiteral("id_retorno_roteirizador")).SetAsInteger(retorno);
        romaneios.Open();
    }

    // The loading orders of a load record's orders by order number, and its flag.
    QString estado(int romaneio) {
        return valor(QStringLiteral("SELECT (SELECT GROUP_CONCAT(COALESCE(ORDEM_CARREGAMENTO, '-'), ',') FROM "
                                    "(SELECT ORDEM_CARREGAMENTO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = ?1 "
                                    "ORDER BY SEQUENCIAL_PEDIDO)) || ' cd=' || COALESCE(CROSS_DOCKING, 'nulo') "
                                    "FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = ?1"),
                     {rtl::Variant(romaneio)})
            .toString();
    }
    int marcacao(int romaneio) {
        EXPECT_TRUE(romaneios.Locate(QStringLiteral("SEQUENCIAL_ROMANEIO"), rtl::Variant(romaneio)));
        return romaneios.FieldByName(QStringLiteral("CROSS_DOCKING")).AsInteger();
    }
    // The user ticks the box of a load record: the grid posts, then the handler runs.
    bool marca(int romaneio, int valorMarcado) {
        const int anterior = marcacao(romaneio);
        romaneios.Edit();
        romaneios.FieldByName(QStringLiteral("CROSS_DOCKING")).SetAsInteger(valorMarcado);
        romaneios.Post();
        return roteirizacao::AplicaMarcacaoCrossDocking(romaneios, anterior, troca);
    }

    bd::TQuery romaneios;
    std::vector<std::pair<qint64, bool>> trocas;
    roteirizacao::TrocaCrossDocking troca = [this](qint64 romaneio, bool ligar) {
        trocas.emplace_back(romaneio, ligar);
        ligar ? roteirizacao::LigaCrossDocking(romaneio) : roteirizacao::DesligaCrossDocking(romaneio);
    };
};

TEST_F(CrossDocking, RomaneiosEPedidosDoRetorno) {
    std::vector<QString> linhas;
    for (romaneios.First(); !romaneios.Eof(); romaneios.Next()) {
        QStringList campos;
        for (const char* c : {"SEQUENCIAL_ROMANEIO", "HORA_SAIDA", "NUMERO_PLACA", "MODELO", "PROPRIETARIO",
                              "ID_INTEGRACAO_RAVEX", "CROSS_DOCKING", "CARREGAMENTO_INICIADO"})
            campos << romaneios.FieldByName(QString::fromLatin1(c)).AsString();
        linhas.push_back(campos.join(u'|'));
    }
    EXPECT_EQ(linhas, (std::vector<QString>{QStringLiteral("10|07:30|ABC-1234|Accelo 1016|Frota Própria|rv-10|0|0"),
                                            QStringLiteral("20||||||0|0"), QStringLiteral("30|| DEF-5678 ||||0|0"),
                                            QStringLiteral("40||||||1|1")}));
    EXPECT_EQ(romaneios.FieldByName(QStringLiteral("DATA_SAIDA")).IsNull(), true);
    romaneios.First();
    EXPECT_EQ(romaneios.FieldByName(QStringLiteral("DATA_SAIDA")).AsDateTime().paraQDate(), QDate(2026, 12, 16));

    host.Executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = NULL WHERE SEQUENCIAL_PEDIDO = 201"));
    bd::TQuery pedidos;
    pedidos.SetDatabaseName(QStringLiteral("Data_Base"));
    pedidos.SQL().SetText(roteirizacao::SqlPedidosDoRetorno());
    pedidos.ParamByName(QStringLiteral("id_retorno_roteirizador")).SetAsInteger(1);
    pedidos.Open();
    QStringList ordem;
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next())
        ordem << pedidos.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsString();
    // By load record, loading order (an empty one last) and order number.
    EXPECT_EQ(ordem.join(u','), QStringLiteral("101,102,103,202,203,201,301,302,402,401"));
    ASSERT_TRUE(pedidos.Locate(QStringLiteral("SEQUENCIAL_PEDIDO"), rtl::Variant(102)));
    EXPECT_EQ(pedidos.FieldByName(QStringLiteral("RAZAO_SOCIAL")).AsString(), QStringLiteral("C101"));

    // Another return, its own record.
    abre(2);
    ASSERT_EQ(romaneios.RecordCount(), 1);
    EXPECT_EQ(romaneios.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsInteger(), 50);
}

// Each step is the user's tick on one record, the database read after it.
TEST_F(CrossDocking, MarcacaoReescreveAOrdemDeCarregamento) {
    struct Passo {
        int romaneio;
        int marcado;
        const char* depois;
    };
    const Passo passos[] = {
        {10, 1, "3,2,1 cd=1"},     // loading 1, 2, 3, delivery 3, 2, 1
        {10, 0, "1,2,3 cd=0"},     // the reverse of 3, 2, 1
        {20, 0, "3,2,1 cd=0"},     // 12 becomes 1
        {30, 1, "4,1 cd=1"},       // no delivery order: the loading order stays
        {30, 0, "1,2 cd=0"},     // 4 was loaded last: it goes first
    };
    for (const Passo& p : passos) {
        EXPECT_TRUE(marca(p.romaneio, p.marcado)) << p.romaneio;
        EXPECT_EQ(estado(p.romaneio), QString::fromLatin1(p.depois)) << p.romaneio << " -> " << p.marcado;
        EXPECT_EQ(marcacao(p.romaneio), p.marcado);
    }
    EXPECT_EQ(estado(40), QStringLiteral("2,1 cd=1"));
}

TEST_F(CrossDocking, CarregamentoIniciadoRecusaAMarcacao) {
    const QString antes = retrato();
    for (int marcado : {0, 1}) {
        EXPECT_FALSE(marca(40, marcado));
        EXPECT_EQ(marcacao(40), 1) << "the box goes back to the record's stored value";
    }
    EXPECT_TRUE(trocas.empty());
    EXPECT_EQ(retrato(), antes);
}

TEST_F(CrossDocking, BotoesEmMassa) {
    auto emMassa = [&](MarcacaoEmMassa acao) {
        trocas.clear();
        roteirizacao::AplicaMarcacaoEmMassa(romaneios, acao, troca);
        return trocas;
    };
    using Trocas = std::vector<std::pair<qint64, bool>>;
    romaneios.SetRecNo(2);
    // Every record is off already (40 has started): nothing to switch, nothing reversed.
    const QString antes = retrato();
    EXPECT_EQ(emMassa(MarcacaoEmMassa::DesmarcarTodos), Trocas{});
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(romaneios.RecNo(), 2);

    EXPECT_EQ(emMassa(MarcacaoEmMassa::SelecionarTodos), (Trocas{{10, true}, {20, true}, {30, true}}));
    EXPECT_EQ(estado(10), QStringLiteral("3,2,1 cd=1"));
    EXPECT_EQ(estado(20), QStringLiteral("5,9,12 cd=1"));
    EXPECT_EQ(emMassa(MarcacaoEmMassa::SelecionarTodos), Trocas{});

    marca(20, 0);
    EXPECT_EQ(estado(20), QStringLiteral("3,2,1 cd=0"));
    EXPECT_EQ(emMassa(MarcacaoEmMassa::InverterSelecao), (Trocas{{10, false}, {20, true}, {30, false}}));
    EXPECT_EQ(estado(10), QStringLiteral("1,2,3 cd=0"));
    EXPECT_EQ(estado(20), QStringLiteral("3,2,1 cd=1"));
    EXPECT_EQ(estado(30), QStringLiteral("1,2 cd=0"));
    EXPECT_EQ(estado(40), QStringLiteral("2,1 cd=1"));
    EXPECT_EQ(marcacao(40), 1);

    emMassa(MarcacaoEmMassa::DesmarcarTodos);
    const QString desmarcado = retrato();
    EXPECT_EQ(emMassa(MarcacaoEmMassa::DesmarcarTodos), Trocas{});
    EXPECT_EQ(retrato(), desmarcado);
}

// A database error in one record's switch takes that switch back; the ones
// committed before it stay and the walk stops.
TEST_F(CrossDocking, FalhaDesfazSoATrocaDoRomaneio) {
    host.Executa(QStringLiteral(
        "CREATE TRIGGER KAVRO_VEN.PEDIDO_BLOQUEADO BEFORE UPDATE OF ORDEM_CARREGAMENTO ON PEDIDO "
        "WHEN OLD.SEQUENCIAL_ROMANEIO = 20 BEGIN SELECT RAISE(ABORT, 'pedido bloqueado'); END"));
    EXPECT_THROW(roteirizacao::AplicaMarcacaoEmMassa(romaneios, MarcacaoEmMassa::SelecionarTodos, troca),
                 rtl::Exception);
    EXPECT_EQ(estado(10), QStringLiteral("3,2,1 cd=1"));
    EXPECT_EQ(estado(20), QStringLiteral("5,9,12 cd=0"));
    EXPECT_EQ(estado(30), QStringLiteral("4,7 cd=0"));
    EXPECT_EQ(marcacao(10), 1);
    EXPECT_EQ(marcacao(20), 0);
    EXPECT_EQ(marcacao(30), 0);

    EXPECT_THROW(marca(20, 1), rtl::Exception);
    EXPECT_EQ(marcacao(20), 0);
    EXPECT_EQ(estado(20), QStringLiteral("5,9,12 cd=0"));
}

}  // namespace
