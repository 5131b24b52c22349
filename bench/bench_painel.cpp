// The operations panel's two long runs against loopback peers, each held to
// 12 times its run at a tenth of the size (the two alternate in every
// iteration): the Trafegus trip document of 500 against 50 stops with two
// CT-es each, built from the database and posted; and the Ravex billed trip
// of 500 against 50 invoices of 5 items, every delivery, invoice and item
// sent (each one read by index, none by walking the whole trip again).
#include <chrono>

#include "ApoioBench.h"
#include "RazaoIntercalada.h"
#include "SaidaLogMuda.h"

#include "host/FuncoesHost.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ParLocal.h"
#include "host/pares/RavexTeste.h"
#include "monitoramento/ravex/ViagemFaturadaRavex.h"
#include "monitoramento/trafegus/IntegracaoTrafegus.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rede/ClienteHttp.h"

namespace {

// Measures whether two monitoring integrations grow in proportion to the load record they send.
// Each environment seeds a database with a small and a large load record, points the integration's
// registered URL at a local peer and prepares the form that owns the integration. Its timing
// method then selects one load record, runs the send and returns the seconds, marking the
// benchmark as failed if the send was incomplete. The statements go through the module's database
// name, so the environment's database has to exist before the first of them runs.
constexpr double ALVO = 12.0;

using SemSaida = apoio_bench::SaidaLogMuda;

// Runs one statement on the module's current database, found by name and not passed in, so the
// caller must already have a BancoBench alive.
void executa(const QString& sql) {
    bd::TQuery q;
    q.SetDatabaseName(bd::nomeBancoModulo());
    q.SQL().SetText(sql);
    q.ExecSQL();
}

// Load record `romaneio` with `paradas` stops of their own client, each
// with one outgoing invoice under two CT-es.
void cadastra(int romaneio, int paradas) {
    // Company 3, vehicle 5 and carrier 60 are the keys that Ambiente inserts; change them in both
    // places together.
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, "
                           "CODIGO_MOTORISTA, SEQUENCIAL_TRANSPORTADORA, SITUACAO) VALUES (%1, 3, 5, 7, 60, 'A')")
                .arg(romaneio));
    for (int i = 0; i < paradas; ++i) {
        // One number serves as the key of the client, the order, the fiscal invoice and the
        // outgoing invoice of a stop. Record 950 with 50 stops uses 950000 to 950049 and record
        // 951 starts at 951000, so the ranges stay apart as long as a record has at most 1,000
        // stops.
        const int id = romaneio * 1000 + i;
        executa(
            QStringLiteral(
                "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, "
                "UF, CEP, LATITUDE, LONGITUDE, CODIGO_CIDADE) VALUES (%1, 'Cliente %1', '22.333.444/0001-55', "
                "'Rua das Palmeiras', '%2', 'Centro', 'Campinas', 'SP', '13010-100', '-22.90', '-47.06', 1)")
                .arg(id)
                .arg(i));
        // The loading order starts at 1, so the stops of a record have distinct, consecutive
        // positions.
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                               "SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO) VALUES (%1, 3, %1, %2, %3)")
                    .arg(id)
                    .arg(romaneio)
                    .arg(i + 1));
        executa(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, "
                               "SERIE, SITUACAO, VALOR_TOTAL) VALUES (%1, 3, %1, '1', 'A', 1500.75)")
                    .arg(id));
        executa(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, "
                               "SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, ID_NOTA_FISCAL, UF, UF_DEST, "
                               "VALOR_TOTAL) VALUES (%1, 3, %2, %1, %1, %1, 'SP', 'SP', 1500.75)")
                    .arg(id)
                    .arg(romaneio));
        for (int c = 0; c < 2; ++c) {
            // Doubling the stop's key leaves room for its two CT-es: stop 950000 gets 1900000 and
            // 1900001, and stop 950001 begins at 1900002. A third CT-e per stop would collide with
            // the next stop's first.
            const int cte = id * 2 + c;
            executa(QStringLiteral("INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, "
                                   "VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (%1, 3, %1, 'A', 120.5)")
                        .arg(cte));
            executa(
                QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE) VALUES (%1, %1)").arg(cte));
            // Closes the chain from the CT-e through its trip row to the outgoing invoice, whose
            // key is the stop's id. Both CT-es of a stop point at the same invoice.
            executa(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, "
                                   "SEQUENCIAL_NOTA_SAIDA) VALUES (%1, %1, %2)")
                        .arg(cte)
                        .arg(id));
        }
    }
}

// Members are built in the order they are declared, and that order matters: the database comes
// before the statements of the constructor body, saida before the form that receives it, and the
// form before the trafegus reference taken from it.
struct Ambiente {
    apoio_bench::BancoBench banco;
    apoio::ConfiguracaoTeste configuracao;
    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};  // the client's time, not the peer's
    SemSaida saida;
    monitoramento::IntegracaoMonitoramentoViagens form{saida};
    monitoramento::IntegracaoTrafegus& trafegus = form.trafegus();

    Ambiente() {
        configuracao.define(QStringLiteral("trafegus/codigo_aplicacao"), QStringLiteral("123"));
        // The path is the registered URL's /tg/ followed by the resource's viagem, both inserted
        // below; if one of them changes, this route has to change too. The answer is fixed, so the
        // peer does the same small work for either size.
        par.responde("POST", "/tg/viagem", apoio::RespostaRoteiro::texto(200, R"({"cod_viagem":987})"));
        executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Gama')"));
        // API 30 here must match the key of the INTEGRACAO_API row and the ID_INTEGRACAO_API of
        // its resource, inserted next.
        executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, "
                           "ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO) VALUES (3, 'T', 30, 77)"));
        executa(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                               "VALUES (30, 'Trafegus', '%1/tg/', 'u', 's')")
                    .arg(par.endereco()));
        executa(
            QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                           "NOME_RECURSO, STORED_PROCEDURE) VALUES (1, 30, 'InserirViagem', 'viagem')"));
        executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, CGC, "
                           "RAZAO_SOCIAL) VALUES (60, 600, '12.345.678/0001-90', 'Rápido Cargas')"));
        executa(
            QStringLiteral("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA) "
                           "VALUES (5, 3, 'ABC1D23')"));
        executa(
            QStringLiteral("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) "
                           "VALUES (1, 'Campinas', 'SP', 3509502)"));
        // The two records take 5,502 inserts (ten per stop for 550 stops, and the two load
        // records), so they share one transaction instead of paying for a commit after every
        // statement.
        banco.db.StartTransaction();
        cadastra(950, 50);
        cadastra(951, 500);
        banco.db.Commit();
        // The company is set before the parameters are opened, because the parameters row is
        // stored per company. The credentials given to the client are the same pair as in the API
        // row.
        form.vCodigoEmpresa = 3;
        form.abreParametros();
        form.restClient().autenticacaoBasica(QStringLiteral("u"), QStringLiteral("s"));
    }

    // Seconds for one trip insertion of the load record.
    double insere(int romaneio, benchmark::State& estado) {
        // The load record is chosen and opened before the clock starts, so the time covers
        // InserirViagem and not abreRomaneio.
        form.vSequencialRomaneio = romaneio;
        trafegus.abreRomaneio();
        const auto inicio = std::chrono::steady_clock::now();
        // Either signal counts as failure: a false return or the form's vErro. Without this check
        // a trip that stopped early would pass as a fast one.
        if (!trafegus.InserirViagem(form.vIdApi, QStringLiteral("InserirViagem")) || form.vErro)
            estado.SkipWithError("viagem não inserida");
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    }
};

// The library calls this function again for each repetition, so every repetition seeds a new
// environment, outside the measured time.
void razaoViagemTrafegus(benchmark::State& estado) {
    Ambiente a;
    // Ten times the stops should give a ratio near 10 if the cost is linear, while quadratic work
    // would push it towards 100. The large record goes first and the small one second, as the
    // ratio is large over small.
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return a.insere(951, estado); }, [&] { return a.insere(950, estado); });
}
BENCHMARK(razaoViagemTrafegus)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Load record `romaneio` of company 1 with `notas` orders of one invoice of five items each.
void cadastraFaturada(int romaneio, int notas) {
    // Company 1 and vehicle 6 are the keys that AmbienteRavex inserts for this load record.
    executa(QStringLiteral("INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, "
                           "KM_FINAL, SITUACAO) VALUES (%1, 1, 6, 100, 'A')")
                .arg(romaneio));
    for (int i = 0; i < notas; ++i) {
        const int id = romaneio * 1000 + i;
        // Each client already carries its Ravex identifier, PR-850000 for the first one of record
        // 850, and envia leaves that column alone when it clears the others.
        executa(QStringLiteral("INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, BAIRRO, CIDADE, UF, "
                               "LATITUDE, LONGITUDE, ID_INTEGRACAO_RAVEX) VALUES (%1, 'Cliente', 'Centro', 'Recife', "
                               "'PE', '-8.05', '-34.9', 'PR-%1')")
                    .arg(id));
        executa(QStringLiteral("INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
                               "SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO) VALUES (%1, 1, %1, %2, %3)")
                    .arg(id)
                    .arg(romaneio)
                    .arg(i + 1));
        executa(QStringLiteral("INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, "
                               "SERIE, SITUACAO, VALOR_TOTAL) VALUES (%1, 1, %1, '1', 'A', 100.5)")
                    .arg(id));
        executa(QStringLiteral("INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, "
                               "SEQUENCIAL_ROMANEIO, SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, ID_NOTA_FISCAL, VALOR_TOTAL, "
                               "PESO_BRUTO, PESO_LIQUIDO, QUANTIDADE_VOLUMES) VALUES (%1, 1, %2, %1, %1, %1, 100.5, "
                               "10.5, 9.5, 5)")
                    .arg(id)
                    .arg(romaneio));
        // Item keys are the invoice's id times ten plus j, so invoice 850000 owns 8500000 to
        // 8500004. More than ten items per invoice would run into the next invoice's keys.
        for (int j = 0; j < 5; ++j)
            executa(QStringLiteral("INSERT INTO KAVRO_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, CODIGO_PRODUTO, "
                                   "DESCRICAO, UNIDADE_MEDIDA, VALOR_UNITARIO, QUANTIDADE, QUANTIDADE_VOLUMES) VALUES "
                                   "(%1, %2, 'P-1', 'Farinha', 'UN', 4.5, 2, 1)")
                        .arg(id * 10 + j)
                        .arg(id));
    }
}

// The declaration order carries dependencies here as well: the peer exists before the Ravex
// service that answers through it, and the form before the viagem reference taken from it.
struct AmbienteRavex {
    apoio_bench::BancoBench banco;
    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};  // the client's time, not the peer's
    apoio::RavexTeste servico{par, QStringLiteral("u"), QStringLiteral("s")};
    apoio::RavexFaturadaTeste& ravex = servico.faturadas();
    SemSaida saida;
    monitoramento::IntegracaoMonitoramentoViagens form{saida};
    monitoramento::ViagemFaturadaRavex& viagem = form.viagemFaturada();

    AmbienteRavex() {
        banco.db.StartTransaction();
        executa(QStringLiteral("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Alfa')"));
        executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, "
                           "ID_EMBARCADOR_RAVEX, ID_EMPRESA_RAVEX) VALUES (1, 'X', 10, 'EMB', 'UN')"));
        executa(QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA) "
                               "VALUES (10, 'Ravex', '%1/ravex/', 'u', 's')")
                    .arg(par.endereco()));
        // The paths are nested: an invoice's address holds the trip and delivery ids, and an
        // item's address holds the invoice id too. The sending order therefore has to be trip,
        // deliveries, invoices, items.
        executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
            "STORED_PROCEDURE) VALUES (1, 10, 'Authenticate', 'token'), "
            "(2, 10, 'localizarViagemFaturadaIdentificador', 'viagemfaturada/identificador/'), "
            "(3, 10, 'enviarViagemFaturada', 'viagemfaturada'), "
            "(4, 10, 'localizarEntrega', "
            "'viagemfaturada/:id_viagem_monitoramento/entrega/pontoreferencia/:id_integracao_ravex_pedido'), "
            "(5, 10, 'enviarEntregas', 'viagemfaturada/:id_viagem_monitoramento/entrega'), "
            "(6, 10, 'enviarNotasFiscais', "
            "'viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal'), "
            "(7, 10, 'enviarItensNotasFiscais', "
            "'viagemfaturada/:id_viagem_monitoramento/entrega/:id_entrega_monitoramento/notafiscal/"
            ":id_integracao_monitoramento_nota/item')"));
        executa(
            QStringLiteral("INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA) "
                           "VALUES (6, 1, 'XYZ9A87')"));
        // The five items of every invoice use product P-1, so this single row gives them their
        // Ravex identifier.
        executa(
            QStringLiteral("INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, PESO_BRUTO, "
                           "ID_INTEGRACAO_RAVEX) VALUES (1, 'P-1', 2.5, 'RVX-P1')"));
        cadastraFaturada(850, 50);
        cadastraFaturada(851, 500);
        banco.db.Commit();
        // Runs after the commit, with the company set before its parameters are opened.
        // Authentication is done once here, so this call stays outside the time that envia
        // returns.
        form.vCodigoEmpresa = 1;
        form.abreParametros();
        form.Autenticacao(form.vIdApi, QStringLiteral("Authenticate"));
    }

    // Seconds for the whole walk of a load record none of whose records Ravex has yet.
    double envia(int romaneio, benchmark::State& estado) {
        // The updates have no WHERE and so clear both load records. Identifiers left by an earlier
        // run would mark the trip, deliveries, invoices and items as already registered, and the
        // next run would not repeat the same work.
        for (const char* sql : {"UPDATE KAVRO_VEN.ROMANEIO SET ID_VIAGEM_MONITORAMENTO = NULL",
                                "UPDATE KAVRO_VEN.PEDIDO SET ID_ENTREGA_MONITORAMENTO = NULL",
                                "UPDATE KAVRO_NFE.NOTA_FISCAL SET ID_INTEGRACAO_MONITORAMENTO = NULL",
                                "UPDATE KAVRO_NFE.ITEM_NOTA SET ID_INTEGRACAO_MONITORAMENTO = NULL"})
            executa(QString::fromLatin1(sql));
        form.vSequencialRomaneio = romaneio;
        // The peer's item count keeps growing across runs of both sizes, so the check below uses
        // the difference from this starting value.
        const int itensAntes = ravex.quantos("item");
        const auto inicio = std::chrono::steady_clock::now();
        viagem.enviaViagem(form.vIdApi);
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        // Five items per invoice make 2,500 for record 851 and 250 for record 850. These numbers
        // follow the seeding in the constructor, so a change there must be carried over here. The
        // clock has already stopped when the items are counted.
        if (form.vErro || ravex.quantos("item") - itensAntes != (romaneio == 851 ? 2500 : 250))
            estado.SkipWithError("viagem faturada incompleta");
        return segundos;
    }
};

void razaoViagemFaturadaRavex(benchmark::State& estado) {
    AmbienteRavex a;
    apoio_bench::razaoIntercalada(
        estado, ALVO, [&] { return a.envia(851, estado); }, [&] { return a.envia(850, estado); });
}
// One large and one small run make up each repetition, with a new environment for each of the
// three.
BENCHMARK(razaoViagemFaturadaRavex)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
