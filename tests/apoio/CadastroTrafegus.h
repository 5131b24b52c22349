#pragma once
// A Trafegus company on the monitoring console (company 3, API 30) with its
// resources, the application code in the settings file, the stand-in
// service, and load record 900: vehicle, driver, first delivery assistant,
// carrier, three clients' stops (one of them abroad), outgoing invoices with
// a CT-e. Stops and invoices come from `cadastraViagem`.
#include <QString>

#include "tests/apoio/PainelTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/TrafegusTeste.h"

namespace apoio {

class CadastroTrafegus : public PainelTeste {
protected:
    CadastroTrafegus() {
        configuracao.define(QStringLiteral("trafegus/codigo_aplicacao"), QStringLiteral("123"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
            "STORED_PROCEDURE) VALUES "
            "(132, 30, 'BuscarVeiculo', 'veiculo/'), (133, 30, 'EnviarVeiculo', 'veiculo'), "
            "(134, 30, 'BuscarMotorista', 'motorista/'), (135, 30, 'EnviarMotorista', 'motorista'), "
            "(136, 30, 'BuscarAjudante', 'ajudante/'), (137, 30, 'EnviarAjudante', 'ajudante'), "
            "(138, 30, 'BuscarTransportador', 'transportador/'), (139, 30, 'EnviarTransportador', 'transportador'), "
            "(140, 30, 'InserirViagem', 'viagem'), (141, 30, 'AtualizarViagem', 'viagem/:id_viagem/status'), "
            "(142, 30, 'cancelarViagem', 'viagem/:id_viagem/status'), "
            "(143, 30, 'AtualizarMotorista', 'motorista/'), (144, 30, 'AtualizarAjudante', 'ajudante/'), "
            "(145, 30, 'AtualizarVeiculo', 'veiculo/')"));
        host.Executa(QStringLiteral(
            "UPDATE KAVRO_FIS.EMPRESA SET NOME_FANTASIA = 'Gama Matriz', CGC = '11.222.333/0001-44', "
            "ENDERECO = 'Rua da Fabrica', NUMERO = '100', BAIRRO = 'Distrito Industrial', CIDADE = 'Campinas', "
            "UF = 'SP', CEP = '13000-000' WHERE CODIGO_EMPRESA = 3"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES "
            "(700, 'João Motorista', '12345678901'), (800, 'Pedro Ajudante', '98765432100'), "
            "(810, 'Paulo Ajudante', '11122233344'), (600, 'Rápido Cargas', '12345678000190')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CPF, ID_ENTIDADE) VALUES "
            "(7, 'João Motorista', NULL, 700), (8, 'Pedro Ajudante', NULL, 800), (9, 'Paulo Ajudante', NULL, 810), "
            "(10, 'Pedro Ajudante (outra admissão)', NULL, 800)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, UF_PLACA, TIPO_RODADO) "
            "VALUES (5, 3, 'ABC 1D23', 'SP', '01')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, CGC, RAZAO_SOCIAL) "
            "VALUES (60, 600, '12.345.678/0001-90', 'Rápido Cargas Ltda')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, CODIGO_VEICULO, CODIGO_MOTORISTA, "
            "CODIGO_ENTREGADOR, SEQUENCIAL_TRANSPORTADORA, SITUACAO, POLYLINE_ROTEIRIZADOR) "
            "VALUES (900, 3, 5, 7, 8, 60, 'A', 'fp~uBn|wqG@@')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, DESCRICAO, UF, CODIGO_MUNICIPIO_IBGE) VALUES "
            "(1, 'Campinas', 'SP', 3509502), (2, 'Belo Horizonte', 'MG', 3106200)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, NOME_FANTAZIA, CGC, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, "
            "CEP, LATITUDE, LONGITUDE, CODIGO_CIDADE) VALUES "
            "(20, 'AÇOUGUE SÃO JOÃO E FILHOS DO INTERIOR LTDA', '22.333.444/0001-55', ' Av. Brasil ', ' 55 ', 'Centro', "
            "'Campinas', 'SP', '13010-100', '-22.9056789012', '-47.0608123456', 1), "
            "(21, 'Mercado Minas', '33.444.555/0001-66', 'Rua Bahia', '10', 'Savassi', 'Belo Horizonte', 'MG', "
            "'30160-011', '-19.93', '-43.93', 2), "
            "(22, 'Importadora Lisboa', NULL, 'Rua Augusta', '1', 'Baixa', 'Lisboa', 'EX', NULL, NULL, NULL, NULL), "
            "(30, 'Gama Matriz', '11.222.333/0001-44', 'Rua da Fabrica', '100', 'Distrito Industrial', 'Campinas', "
            "'SP', '13000-000', '-22.80', '-47.10', 1)"));
        // The first stop's place: a street of 48 characters and the number 1234.
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, BAIRRO, "
            "CIDADE, UF, CEP, LATITUDE, LONGITUDE, CODIGO_CIDADE) VALUES "
            "(70, 20, 'RUA PROFESSOR DOUTOR JOÃO DA SILVA GONÇALVES NET', '1234', 'JARDIM DAS FLORES DO CAMPO VERDE "
            "ALTO', 'Campinas', 'SP', '13020-200', '-22.91', '-47.07', 1)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_LOCAL_ENTREGA, "
            "SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO) VALUES "
            "(101, 3, 20, 70, 900, 1), (102, 3, 22, NULL, 900, 2), (103, 3, 20, NULL, 900, 3), (104, 3, 21, NULL, 900, 4)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SERIE, SITUACAO, "
            "VALOR_TOTAL) VALUES (1, 3, 5001, '1', 'A', 1000.25), (2, 3, 5002, '1', 'A', 234.25), "
            "(3, 3, 5003, '1', 'A', 500)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, SEQUENCIAL_ROMANEIO, "
            "SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, ID_NOTA_FISCAL, UF, UF_DEST, VALOR_TOTAL) VALUES "
            "(1, 3, 900, 101, 20, 1, 'SP', 'SP', 1000.25), (2, 3, 900, 103, 20, 2, 'SP', 'SP', 234.25), "
            "(3, 3, 900, 104, 21, 3, 'SP', 'MG', 500)"));
        // One active CT-e over the first client's two invoices; a cancelled one is left out.
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIS.CTE (ID_CTE, CODIGO_EMPRESA, NUMERO_DOCUMENTO, SITUACAO, "
            "VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (11, 3, 7001, 'A', 1234.5), (12, 3, 7002, 'C', 99)"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, ID_CTE) VALUES (21, 11), (22, 12)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, SEQUENCIAL_NOTA_SAIDA) VALUES "
            "(31, 21, 1), (32, 21, 2), (33, 22, 1)"));
    }

    monitoramento::PainelOperacoes& painel() { return PainelTeste::painel(3, 900); }

    ConfiguracaoTeste configuracao;
    TrafegusTeste servico{par, "/tg/", QStringLiteral("tg.usuario"), QStringLiteral("tg-senha"), "123"};
};

}  // namespace apoio
