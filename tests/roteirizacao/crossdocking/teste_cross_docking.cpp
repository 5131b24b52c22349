/*
 * Drives the cross-docking flag of load records as the user would, by single ticks and by the mass
 * buttons, and reads the result back from the database. Switching a record on rewrites its orders'
 * loading order from their delivery order; switching it off reverses the loading order. The
 * fixture keeps an open dataset of one return's load records, and a callback notes each requested
 * switch before carrying it out. Tests therefore compare three things: the stored rows, the flag
 * shown in the dataset and the list of switches.
 */
#include <gtest/gtest.h>

#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/CrossDocking.h"
#include "tests/apoio/ApoioImportacao.h"
#include "tests/apoio/CadastroRoteirizacao.h"

namespace {

using roteirizacao::MarcacaoEmMassa;

// An answer (return 1) with four load records: 10 with loading 1, 2, 3 and
// delivery 3, 2, 1; 20 with loading 5, 9, 12; 30 with an order that has no
// delivery order; 40 with one item lot, so its loading has started and it is
// on. Return 2 holds load record 50 only.
class CrossDocking : public apoio::BaseImportacao {
protected:
    // Builds the rows in order of dependence: vehicle data, load records, orders, items and lots,
    // then the links from each return to its orders. The dataset is opened last, on return 1, so a
    // test that changes rows afterwards must reopen it or read the database directly.
    CrossDocking() {
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        cadastro.linha(QStringLiteral("KAVRO_FRO.MODELO"), {{"CODIGO_MODELO", 1}, {"DESCRICAO", "Accelo 1016"}})
            .linha(QStringLiteral("KAVRO_FRO.PROPRIETARIO"),
                   {{"CODIGO_PROPRIETARIO", 5}, {"DESCRICAO", "Frota Própria"}});
        // An UPDATE, so it relies on vehicle 10 already being registered. Vehicle 11 gets no model
        // here, which is why record 30 lists a plate and an empty model.
        host.executa(
            QStringLiteral("UPDATE KAVRO_FRO.EQUIPAMENTO SET CODIGO_MODELO = 1 WHERE CODIGO_EQUIPAMENTO = 10"));
        // Stands for SQL NULL. Record 10 has its flag stored as NULL and not 0, so the tests also
        // cover a record that was never marked; the list must still show it as 0.
        const rtl::Variant nulo;
        cadastro
            .romaneio(10, 1,
                      {{"DATA_SAIDA", "2026-12-16 00:00:00"},
                       {"HORA_SAIDA", "07:30"},
                       {"CODIGO_VEICULO", 10},
                       {"CROSS_DOCKING", nulo},
                       {"ID_INTEGRACAO_RAVEX", "rv-10"}})
            .romaneio(20, 1,
                      {{"DATA_SAIDA", nulo},
                       {"HORA_SAIDA", nulo},
                       {"CODIGO_VEICULO", nulo},
                       {"CROSS_DOCKING", 0},
                       {"ID_INTEGRACAO_RAVEX", nulo}})
            .romaneio(30, 1,
                      {{"DATA_SAIDA", nulo},
                       {"HORA_SAIDA", nulo},
                       {"CODIGO_VEICULO", 11},
                       {"CROSS_DOCKING", 0},
                       {"ID_INTEGRACAO_RAVEX", nulo}})
            .romaneio(40, 1,
                      {{"DATA_SAIDA", nulo},
                       {"HORA_SAIDA", nulo},
                       {"CODIGO_VEICULO", nulo},
                       {"CROSS_DOCKING", 1},
                       {"ID_INTEGRACAO_RAVEX", nulo}})
            .romaneio(50, 1,
                      {{"DATA_SAIDA", nulo},
                       {"HORA_SAIDA", nulo},
                       {"CODIGO_VEICULO", nulo},
                       {"CROSS_DOCKING", 0},
                       {"ID_INTEGRACAO_RAVEX", nulo}});
        // Order, client, load record, loading and delivery order.
        const struct {
            // An empty `entrega` is stored as NULL: the order has no delivery order. Record 20 has
            // none at all and record 30 has it on only one of its two orders, so both must keep a
            // loading order where no delivery order can replace it.
            int pedido, cliente, romaneio, carregamento;
            rtl::Variant entrega;
        } pedidos[] = {{101, 100, 10, 1, 3},  {102, 101, 10, 2, 2},   {103, 102, 10, 3, 1},  {201, 100, 20, 5, {}},
                       {202, 100, 20, 9, {}}, {203, 100, 20, 12, {}}, {301, 103, 30, 4, {}}, {302, 103, 30, 7, 1},
                       {401, 104, 40, 2, 1},  {402, 104, 40, 1, 2},   {501, 105, 50, 1, 1}};
        for (const auto& p : pedidos)
            cadastro.pedido(p.pedido, 1,
                            {{"CODIGO_CLIENTE", p.cliente},
                             {"SITUACAO", "A"},
                             {"SEQUENCIAL_ROMANEIO", p.romaneio},
                             {"ORDEM_CARREGAMENTO", p.carregamento},
                             {"ORDEM_ENTREGA", p.entrega}});
        // Only item 4012 has a lot, which makes record 40 started. Item 1011 gives record 10 an
        // item without a lot, so having items is not by itself enough to count as started.
        cadastro.item(4011, 401, {{"QUANTIDADE", 1}})
            .item(4012, 401, {{"QUANTIDADE", 2}})
            .item(1011, 101, {{"QUANTIDADE", 1}})
            .linha(QStringLiteral("KAVRO_VEN.ITEM_PEDIDO_LOTE"),
                   {{"SEQUENCIAL_ITEM_PEDIDO_LOTE", 1}, {"SEQUENCIAL_ITEM_PEDIDO", 4012}, {"LOTE", "L-77"}})
            .linha(QStringLiteral("KAVRO_VEN.RETORNO_ROTEIRIZADOR"),
                   {{"ID_RETORNO_ROTEIRIZADOR", 1}, {"CODIGO_EMPRESA", 1}, {"DATA_IMPORTACAO", "2026-12-16 08:00:00"}})
            .linha(QStringLiteral("KAVRO_VEN.RETORNO_ROTEIRIZADOR"),
                   {{"ID_RETORNO_ROTEIRIZADOR", 2}, {"CODIGO_EMPRESA", 1}, {"DATA_IMPORTACAO", "2026-12-16 09:00:00"}});
        // Load records have no link of their own to a return; they belong to it through their
        // orders. Orders 101 to 402 bring records 10 to 40 into return 1, and order 501 brings
        // record 50 into return 2.
        for (const auto& [retorno, pedido] : std::vector<std::pair<int, int>>{{1, 101},
                                                                              {1, 102},
                                                                              {1, 103},
                                                                              {1, 201},
                                                                              {1, 202},
                                                                              {1, 203},
                                                                              {1, 301},
                                                                              {1, 302},
                                                                              {1, 401},
                                                                              {1, 402},
                                                                              {2, 501}})
            cadastro.linha(QStringLiteral("KAVRO_VEN.RETORNO_ROTEIRIZADOR_PEDIDO"),
                           {{"ID_RETORNO_ROTEIRIZADOR", retorno}, {"SEQUENCIAL_PEDIDO", pedido}});
        romaneios.SetDatabaseName(QStringLiteral("Data_Base"));
        romaneios.SQL().SetText(roteirizacao::sqlRomaneiosDoRetorno());
        // Declared before the first Open in abre. Posting this field changes the dataset's row and
        // not the stored flag: a refused tick leaves the database as it was even though marca has
        // already posted.
        romaneios.declaraCampoMemoria(QStringLiteral("CROSS_DOCKING"), bd::TFieldType::ftInteger);
        abre(1);
    }

    // Closes first, so that the query runs again with the new parameter. The cursor and any flag
    // posted but not stored are lost.
    void abre(int retorno) {
        romaneios.Close();
        romaneios.ParamByName(QStringLiteral("id_retorno_roteirizador")).SetAsInteger(retorno);
        romaneios.Open();
    }

    // The loading orders of a load record's orders by order number, and its flag.
    QString estado(int romaneio) {
        // The inner SELECT sorts by order number before the values are joined, so positions in the
        // text stand for orders and not for the loading sequence. Empty values show as "-" and
        // "nulo": record 10 starts as "1,2,3 cd=nulo".
        return valor(QStringLiteral("SELECT (SELECT GROUP_CONCAT(COALESCE(ORDEM_CARREGAMENTO, '-'), ',') FROM "
                                    "(SELECT ORDEM_CARREGAMENTO FROM KAVRO_VEN.PEDIDO WHERE SEQUENCIAL_ROMANEIO = ?1 "
                                    "ORDER BY SEQUENCIAL_PEDIDO)) || ' cd=' || COALESCE(CROSS_DOCKING, 'nulo') "
                                    "FROM KAVRO_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = ?1"),
                     {rtl::Variant(romaneio)})
            .toString();
    }
    // Besides reading the flag, this leaves the cursor on the record, and marca relies on that for
    // its Edit. A record that is not in the open return fails the expectation, but the read still
    // goes on.
    int marcacao(int romaneio) {
        EXPECT_TRUE(romaneios.Locate(QStringLiteral("SEQUENCIAL_ROMANEIO"), rtl::Variant(romaneio)));
        return romaneios.FieldByName(QStringLiteral("CROSS_DOCKING")).AsInteger();
    }
    // The user ticks the box of a load record: the grid posts, then the handler runs.
    bool marca(int romaneio, int valorMarcado) {
        // The old value has to be read before the edit, because the handler receives it as an
        // argument and the dataset already holds the new one by then.
        const int anterior = marcacao(romaneio);
        romaneios.Edit();
        romaneios.FieldByName(QStringLiteral("CROSS_DOCKING")).SetAsInteger(valorMarcado);
        romaneios.Post();
        return roteirizacao::aplicaMarcacaoCrossDocking(romaneios, anterior, troca);
    }

    bd::TQuery romaneios;
    // Switches in the order they were asked for. An entry is added before the switch runs, so one
    // that throws is listed too; an empty list means that the handler never called back.
    std::vector<std::pair<qint64, bool>> trocas;
    // Passed to the code under test in place of a direct call, so the tests can see which records
    // were switched and still have the real switch change the database.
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
    // Record 10's NULL flag reads 0, the missing vehicle of 20 and 40 gives empty columns instead
    // of dropping the row, and the blanks around DEF-5678 are kept as stored. Only record 40 has
    // its loading started.
    EXPECT_EQ(linhas, (std::vector<QString>{QStringLiteral("10|07:30|ABC-1234|Accelo 1016|Frota Própria|rv-10|0|0"),
                                            QStringLiteral("20||||||0|0"), QStringLiteral("30|| DEF-5678 ||||0|0"),
                                            QStringLiteral("40||||||1|1")}));
    // The loop left the cursor at the end, on record 40, whose departure date is NULL. First then
    // goes back to record 10, the one with a date.
    EXPECT_EQ(romaneios.FieldByName(QStringLiteral("DATA_SAIDA")).IsNull(), true);
    romaneios.First();
    EXPECT_EQ(romaneios.FieldByName(QStringLiteral("DATA_SAIDA")).AsDateTime().paraQDate(), QDate(2026, 12, 16));

    // Without its loading order, 201 must fall behind 202 and 203 (9 and 12) although its number
    // is lower. Record 40 shows the loading order winning over the order number: 402 loads first
    // and 401 second.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = NULL WHERE SEQUENCIAL_PEDIDO = 201"));
    bd::TQuery pedidos;
    pedidos.SetDatabaseName(QStringLiteral("Data_Base"));
    pedidos.SQL().SetText(roteirizacao::sqlPedidosDoRetorno());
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
    // The steps build on each other, since the database is not reset between them. Record 30
    // starts with 4 and 7: switching on gives order 302 its delivery order 1 and leaves 301 at 4,
    // and switching off then ranks from the highest down, so 4 becomes 1 and 1 becomes 2. Record
    // 20 is already off, yet a single untick still reverses 5, 9, 12.
    const Passo passos[] = {
        {10, 1, "3,2,1 cd=1"},  // loading 1, 2, 3, delivery 3, 2, 1
        {10, 0, "1,2,3 cd=0"},  // the reverse of 3, 2, 1
        {20, 0, "3,2,1 cd=0"},  // 12 becomes 1
        {30, 1, "4,1 cd=1"},    // no delivery order: the loading order stays
        {30, 0, "1,2 cd=0"},    // 4 was loaded last: it goes first
    };
    for (const Passo& p : passos) {
        EXPECT_TRUE(marca(p.romaneio, p.marcado)) << p.romaneio;
        EXPECT_EQ(estado(p.romaneio), QString::fromLatin1(p.depois)) << p.romaneio << " -> " << p.marcado;
        EXPECT_EQ(marcacao(p.romaneio), p.marcado);
    }
    // Record 40 was not ticked, so its orders 401 and 402 must still have their first values.
    EXPECT_EQ(estado(40), QStringLiteral("2,1 cd=1"));
}

TEST_F(CrossDocking, CarregamentoIniciadoRecusaAMarcacao) {
    const QString antes = retrato();
    // Both values are tried because ticking the value the record already has is refused as well:
    // the start of loading decides, not whether the flag would change.
    for (int marcado : {0, 1}) {
        EXPECT_FALSE(marca(40, marcado));
        EXPECT_EQ(marcacao(40), 1) << "the box goes back to the record's stored value";
    }
    EXPECT_TRUE(trocas.empty());
    EXPECT_EQ(retrato(), antes);
}

TEST_F(CrossDocking, BotoesEmMassa) {
    // Clears the list first, so each call returns only its own switches and not those of earlier
    // buttons or ticks.
    auto emMassa = [&](MarcacaoEmMassa acao) {
        trocas.clear();
        roteirizacao::aplicaMarcacaoEmMassa(romaneios, acao, troca);
        return trocas;
    };
    using Trocas = std::vector<std::pair<qint64, bool>>;
    // Puts the cursor on a row other than the first, to show that the mass walk returns it to
    // where the user was.
    romaneios.SetRecNo(2);
    // Every record is off already (40 has started): nothing to switch, nothing reversed.
    const QString antes = retrato();
    EXPECT_EQ(emMassa(MarcacaoEmMassa::DesmarcarTodos), Trocas{});
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(romaneios.RecNo(), 2);

    // Record 40 is passed over because its loading has started. The others are all off at this
    // point, so each is switched once, in dataset order.
    EXPECT_EQ(emMassa(MarcacaoEmMassa::SelecionarTodos), (Trocas{{10, true}, {20, true}, {30, true}}));
    EXPECT_EQ(estado(10), QStringLiteral("3,2,1 cd=1"));
    // Record 20 has no delivery orders to copy, so only its flag changes. The second press finds
    // everything on and asks for nothing.
    EXPECT_EQ(estado(20), QStringLiteral("5,9,12 cd=1"));
    EXPECT_EQ(emMassa(MarcacaoEmMassa::SelecionarTodos), Trocas{});

    // A single untick reverses 5, 9, 12 into 3, 2, 1 and leaves record 20 as the only one off that
    // can still change. The inversion below then has to work in both directions in one walk.
    marca(20, 0);
    EXPECT_EQ(estado(20), QStringLiteral("3,2,1 cd=0"));
    EXPECT_EQ(emMassa(MarcacaoEmMassa::InverterSelecao), (Trocas{{10, false}, {20, true}, {30, false}}));
    EXPECT_EQ(estado(10), QStringLiteral("1,2,3 cd=0"));
    EXPECT_EQ(estado(20), QStringLiteral("3,2,1 cd=1"));
    // Record 30 went from 4,7 to 4,1 when all were selected, and the inversion reverses that into
    // 1,2.
    EXPECT_EQ(estado(30), QStringLiteral("1,2 cd=0"));
    EXPECT_EQ(estado(40), QStringLiteral("2,1 cd=1"));
    EXPECT_EQ(marcacao(40), 1);

    // The first press may reverse loading orders; the second must not. Without the check on the
    // current flag, each press would turn the sequence round again.
    emMassa(MarcacaoEmMassa::DesmarcarTodos);
    const QString desmarcado = retrato();
    EXPECT_EQ(emMassa(MarcacaoEmMassa::DesmarcarTodos), Trocas{});
    EXPECT_EQ(retrato(), desmarcado);
}

// A database error in one record's switch takes that switch back; the ones
// committed before it stay and the walk stops.
TEST_F(CrossDocking, FalhaDesfazSoATrocaDoRomaneio) {
    // The trigger fires when an UPDATE names the loading order column, even if the value stays the
    // same. That is why record 20 fails here although it has no delivery order to copy.
    host.executa(
        QStringLiteral("CREATE TRIGGER KAVRO_VEN.PEDIDO_BLOQUEADO BEFORE UPDATE OF ORDEM_CARREGAMENTO ON PEDIDO "
                       "WHEN OLD.SEQUENCIAL_ROMANEIO = 20 BEGIN SELECT RAISE(ABORT, 'pedido bloqueado'); END"));
    // The walk goes 10, 20, 30: 10 is committed, 20 is refused and 30 is never reached, so 30
    // keeps 4,7.
    EXPECT_THROW(roteirizacao::aplicaMarcacaoEmMassa(romaneios, MarcacaoEmMassa::SelecionarTodos, troca),
                 rtl::Exception);
    EXPECT_EQ(estado(10), QStringLiteral("3,2,1 cd=1"));
    EXPECT_EQ(estado(20), QStringLiteral("5,9,12 cd=0"));
    EXPECT_EQ(estado(30), QStringLiteral("4,7 cd=0"));
    // The dataset has to agree with the database after the failure: only the record whose switch
    // was committed shows as on.
    EXPECT_EQ(marcacao(10), 1);
    EXPECT_EQ(marcacao(20), 0);
    EXPECT_EQ(marcacao(30), 0);

    // The same failure through a single tick. marca has already posted 1 to the dataset, so the
    // handler must put 0 back before the exception leaves it.
    EXPECT_THROW(marca(20, 1), rtl::Exception);
    EXPECT_EQ(marcacao(20), 0);
    EXPECT_EQ(estado(20), QStringLiteral("5,9,12 cd=0"));
}

}  // namespace
