#pragma once
// A Trafegus company on the monitoring console (company 3, API 30) with its
// resources, the application code in the settings file, the stand-in
// service, and load record 900: vehicle, driver, first delivery assistant,
// carrier, three clients' stops (one of them abroad), outgoing invoices with
// a CT-e. Stops and invoices come from `cadastraViagem`.
#include <QString>
#include <tuple>
#include <utility>

#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/TrafegusTeste.h"
#include "tests/apoio/PainelTeste.h"

namespace apoio {

class CadastroTrafegus : public PainelTeste {
protected:
    CadastroTrafegus() {
        using V = rtl::Variant;
        const V nulo = V::Null();
        configuracao.define(QStringLiteral("trafegus/codigo_aplicacao"), QStringLiteral("123"));
        for (const auto& [id, nome, caminho] : {std::tuple{132, "BuscarVeiculo", "veiculo/"},
                                                {133, "EnviarVeiculo", "veiculo"},
                                                {134, "BuscarMotorista", "motorista/"},
                                                {135, "EnviarMotorista", "motorista"},
                                                {136, "BuscarAjudante", "ajudante/"},
                                                {137, "EnviarAjudante", "ajudante"},
                                                {138, "BuscarTransportador", "transportador/"},
                                                {139, "EnviarTransportador", "transportador"},
                                                {140, "InserirViagem", "viagem"},
                                                {141, "AtualizarViagem", "viagem/:id_viagem/status"},
                                                {142, "cancelarViagem", "viagem/:id_viagem/status"},
                                                {143, "AtualizarMotorista", "motorista/"},
                                                {144, "AtualizarAjudante", "ajudante/"},
                                                {145, "AtualizarVeiculo", "veiculo/"},
                                                {146, "ConsultarViagem", "viagem/externo/"}})
            cadastro.recurso(id, 30, QString::fromUtf8(nome), caminho);
        host.executaComoDono(QStringLiteral(
            "UPDATE KAVRO_FIS.EMPRESA SET NOME_FANTASIA = 'Gama Matriz', CGC = '11.222.333/0001-44', "
            "ENDERECO = 'Rua da Fabrica', NUMERO = '100', BAIRRO = 'Distrito Industrial', CIDADE = 'Campinas', "
            "UF = 'SP', CEP = '13000-000' WHERE CODIGO_EMPRESA = 3"));
        for (const auto& [id, nome, documento] : {std::tuple{700, "João Motorista", "12345678901"},
                                                  {800, "Pedro Ajudante", "98765432100"},
                                                  {810, "Paulo Ajudante", "11122233344"},
                                                  {600, "Rápido Cargas", "12345678000190"}})
            cadastro.entidade(id, {campo("NOME", nome), campo("CPF_CNPJ", documento)});
        for (const auto& [codigo, nome, entidade] : {std::tuple{7, "João Motorista", 700},
                                                     {8, "Pedro Ajudante", 800},
                                                     {9, "Paulo Ajudante", 810},
                                                     {10, "Pedro Ajudante (outra admissão)", 800}})
            cadastro.funcionario(codigo, {campo("NOME", nome), campo("CPF", nulo), campo("ID_ENTIDADE", entidade)});
        cadastro.veiculo(5, QStringLiteral("ABC 1D23"),
                         {campo("CODIGO_EMPRESA", 3), campo("UF_PLACA", "SP"), campo("TIPO_RODADO", "01")});
        cadastro.transportadora(60, {campo("ID_ENTIDADE", 600), campo("CGC", "12.345.678/0001-90"),
                                     campo("RAZAO_SOCIAL", "Rápido Cargas Ltda")});
        cadastro.romaneio(900, 3,
                          {campo("CODIGO_VEICULO", 5), campo("CODIGO_MOTORISTA", 7), campo("CODIGO_ENTREGADOR", 8),
                           campo("SEQUENCIAL_TRANSPORTADORA", 60), campo("SITUACAO", "A"),
                           campo("POLYLINE_ROTEIRIZADOR", "fp~uBn|wqG@@")});
        cadastro.cidade(1, {campo("DESCRICAO", "Campinas"), campo("UF", "SP"), campo("CODIGO_MUNICIPIO_IBGE", 3509502)})
            .cidade(2,
                    {campo("DESCRICAO", "Belo Horizonte"), campo("UF", "MG"), campo("CODIGO_MUNICIPIO_IBGE", 3106200)});
        struct Cliente {
            int codigo;
            const char* nome;
            V cgc;
            const char *endereco, *numero, *bairro, *cidade, *uf;
            V cep, latitude, longitude, codigoCidade;
        };
        for (const Cliente& k :
             {Cliente{20, "AÇOUGUE SÃO JOÃO E FILHOS DO INTERIOR LTDA", "22.333.444/0001-55", " Av. Brasil ", " 55 ",
                      "Centro", "Campinas", "SP", "13010-100", "-22.9056789012", "-47.0608123456", 1},
              Cliente{21, "Mercado Minas", "33.444.555/0001-66", "Rua Bahia", "10", "Savassi", "Belo Horizonte", "MG",
                      "30160-011", "-19.93", "-43.93", 2},
              Cliente{22, "Importadora Lisboa", nulo, "Rua Augusta", "1", "Baixa", "Lisboa", "EX", nulo, nulo, nulo,
                      nulo},
              Cliente{30, "Gama Matriz", "11.222.333/0001-44", "Rua da Fabrica", "100", "Distrito Industrial",
                      "Campinas", "SP", "13000-000", "-22.80", "-47.10", 1}})
            cadastro.cliente(k.codigo,
                             {campo("NOME_FANTAZIA", k.nome), campo("CGC", k.cgc), campo("ENDERECO", k.endereco),
                              campo("NUMERO", k.numero), campo("BAIRRO", k.bairro), campo("CIDADE", k.cidade),
                              campo("UF", k.uf), campo("CEP", k.cep), campo("LATITUDE", k.latitude),
                              campo("LONGITUDE", k.longitude), campo("CODIGO_CIDADE", k.codigoCidade)});
        // The first stop's place: a street of 48 characters and the number 1234.
        cadastro.localEntrega(70, 20,
                              {campo("ENDERECO", "RUA PROFESSOR DOUTOR JOÃO DA SILVA GONÇALVES NET"),
                               campo("NUMERO", "1234"), campo("BAIRRO", "JARDIM DAS FLORES DO CAMPO VERDE ALTO"),
                               campo("CIDADE", "Campinas"), campo("UF", "SP"), campo("CEP", "13020-200"),
                               campo("LATITUDE", "-22.91"), campo("LONGITUDE", "-47.07"), campo("CODIGO_CIDADE", 1)});
        for (const auto& [pedido, cliente, local, ordem] :
             {std::tuple{101, 20, V(70), 1}, {102, 22, nulo, 2}, {103, 20, nulo, 3}, {104, 21, nulo, 4}})
            cadastro.pedido(pedido, 3,
                            {campo("CODIGO_CLIENTE", cliente), campo("SEQUENCIAL_LOCAL_ENTREGA", local),
                             campo("SEQUENCIAL_ROMANEIO", 900), campo("ORDEM_CARREGAMENTO", ordem)});
        for (const auto& [id, numero, valor] :
             {std::tuple{1, 5001, V(1000.25)}, {2, 5002, V(234.25)}, {3, 5003, V(500)}})
            cadastro.notaFiscal(id, {campo("CODIGO_EMPRESA", 3), campo("NUMERO_DOCUMENTO", numero), campo("SERIE", "1"),
                                     campo("SITUACAO", "A"), campo("VALOR_TOTAL", valor)});
        for (const auto& [sequencial, pedido, cliente, nota, destino, valor] :
             {std::tuple{1, 101, 20, 1, "SP", V(1000.25)},
              {2, 103, 20, 2, "SP", V(234.25)},
              {3, 104, 21, 3, "MG", V(500)}})
            cadastro.notaSaida(sequencial, {campo("CODIGO_EMPRESA", 3), campo("SEQUENCIAL_ROMANEIO", 900),
                                            campo("SEQUENCIAL_PEDIDO", pedido), campo("CODIGO_CLIENTE", cliente),
                                            campo("ID_NOTA_FISCAL", nota), campo("UF", "SP"), campo("UF_DEST", destino),
                                            campo("VALOR_TOTAL", valor)});
        // One active CT-e over the first client's two invoices; a cancelled one is left out.
        cadastro
            .cte(11, {campo("CODIGO_EMPRESA", 3), campo("NUMERO_DOCUMENTO", 7001), campo("SITUACAO", "A"),
                      campo("VALOR_PRESTACAO_SERVICO_TOTAL", 1234.5)})
            .cte(12, {campo("CODIGO_EMPRESA", 3), campo("NUMERO_DOCUMENTO", 7002), campo("SITUACAO", "C"),
                      campo("VALOR_PRESTACAO_SERVICO_TOTAL", 99)});
        cadastro.cteViagem(21, 11).cteViagem(22, 12);
        cadastro.cteViagemPedido(31, 21, 1).cteViagemPedido(32, 21, 2).cteViagemPedido(33, 22, 1);
    }

    monitoramento::PainelOperacoes& painel() { return PainelTeste::painel(3, 900); }

    ConfiguracaoTeste configuracao;
    TrafegusTeste servico{par, "/tg/", QStringLiteral("tg.usuario"), QStringLiteral("tg-senha"), "123"};
};

}  // namespace apoio
