#pragma once
// The monitoring core of an ApisulLog company (5, API 50, resource "SMP",
// token 4321) over the host's session, with a load record (9001) of a
// tractor, two trailers, a driver, the company and three delivery clients
// (one abroad), and the risk manager's stand-in on loopback HTTPS. A test
// scripts an operation's next answer over the stand-in's own.
#include <QFile>
#include <array>
#include <gtest/gtest.h>

#include "host/pares/ApisulLogTeste.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "monitoramento/apisul/ApisulLogProd.h"
#include "plataforma/rede/Soap.h"
#include "tests/apoio/ConsoleMonitoramento.h"

namespace apoio {

inline constexpr const char* TOKEN_SMP = "4321";

inline QByteArray goldenApisul(const char* nome) {
    QFile f(QStringLiteral(KAVRO_DADOS_TESTE "/apisullog/") + QLatin1String(nome));
    if (!f.open(QIODevice::ReadOnly)) return "sem arquivo " + QByteArray(nome);
    return f.readAll();
}

class ConsoleApisul : public ::testing::Test {
protected:
    ConsoleApisul() {
        configuracao.define(QStringLiteral("apisullog/servidor"), par.endereco());
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.AdotaHandle(host.Handle());
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF, CIDADE, ENDERECO, NUMERO, CEP) VALUES "
            "(5, 'Omega Distribuidora Ltda', 'SP', 'Campinas', 'Av. das Indústrias', '100', '13000-000')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_MAT.ESTADO (UF, NOME, FUSO_HORARIO) VALUES "
                                    "('SP', 'São Paulo', '-03:00'), ('RJ', 'Rio de Janeiro', '-03:00')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_APISUL, "
            "CNPJ_EMBARCADOR_APISULLOG) VALUES (5, 'A', 50, '11222333000181')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, USUARIO, SENHA, TOKEN) VALUES "
            "(50, 'ApisulLog', NULL, 'omega', 'senha-omega', ?1)"),
                     {rtl::Variant(QString::fromLatin1(TOKEN_SMP))});
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
            "STORED_PROCEDURE, PONTEIRO_INTEGRACAO, FREQUENCIA) VALUES (51, 50, 'SMP', NULL, NULL, 0)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, CGC) VALUES "
            "(9, 'Trans Rápido', '44555666000177')"));
        host.Executa(QStringLiteral("INSERT INTO KAVRO_FRO.TIPO_FROTA (CODIGO_TIPO, DESCRICAO) VALUES (3, 'CAVALO MECANICO')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO, "
            "RASTREADOR, ID_FABRICANTE, ID_TIPO_COMUNICACAO) VALUES (700, 5, 'ABC1D23', 3, 'R-998877', 12, 2)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ, TIPO_ENTIDADE) VALUES "
            "(800, 'José da Silva Transportes', '12345678000199', 'J')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, CPF, ID_ENTIDADE) VALUES "
            "(80, 'JOSÉ DA SILVA', NULL, 800)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.TIPO_OPERACAO_TRANSP (ID_TIPO_OPERACAO_TRANSP, DESCRICAO, "
            "CODIGO_INTEGRACAO_APISULLOG) VALUES (4, 'Distribuição', 15)"));
        // A tractor and two trailers, their plates as typed; a driver with a CNPJ.
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_SAIDA, HORARIO_SAIDA, "
            "OBSERVACOES, ID_TIPO_OPERACAO_TRANSP, CODIGO_VEICULO, PLACA_VEICULO, PLACA_CARRETA, PLACA_CARRETA2, "
            "SEQUENCIAL_TRANSPORTADORA, CODIGO_MOTORISTA, STATUS_MONITORAMENTO) VALUES "
            "(9001, 5, '2026-12-17', '2026-12-17 07:45:30', 'Entrega agendada', 4, 700, 'ABC-1D23', ' CRT 0001', "
            "'CRT-0002', 9, 80, NULL)"));
        // Two clients and one abroad; one client twice at the same loading
        // order, the other at its delivery place with a long street.
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, ENDERECO, NUMERO, CIDADE, UF, CEP) VALUES "
            "(1001, 'PADARIA SÃO JOÃO AÇÕES LTDA', '  Rua da Conceição ', ' 45 ', 'Campinas', 'SP', '13010-100'), "
            "(1002, 'MERCADO BOA VISTA', 'Rua X', '1', 'Sumaré', 'SP', '13170-000'), "
            "(1003, 'IMPORTADORA DEL SUR', 'Calle 1', '2', 'Montevideo', 'EX', NULL)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, ENDERECO, NUMERO, CIDADE, "
            "UF, CEP) VALUES (61, 1002, 'Avenida Presidente Juscelino Kubitschek de Oliveira Sul', '1234', "
            "'Rio de Janeiro - Barra da Tijuca Zona Oeste', 'RJ', '22.640-100')"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, CODIGO_CLIENTE_REMESSA, "
            "SEQUENCIAL_LOCAL_ENTREGA, SEQUENCIAL_ROMANEIO, ORDEM_CARREGAMENTO) VALUES "
            "(1, 5, 1001, NULL, NULL, 9001, 1), (2, 5, 1001, NULL, NULL, 9001, 1), (3, 5, 1003, 1002, 61, 9001, 2), "
            "(4, 5, 1003, NULL, NULL, 9001, 3)"));
        host.Executa(QStringLiteral(
            "INSERT INTO KAVRO_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PEDIDO, VALOR_TOTAL) VALUES "
            "(1, 1, 1000.50), (2, 2, 200), (3, 3, 0.75), (4, 3, 10), (5, 4, 999)"));
        form = std::make_unique<monitoramento::IntegracaoMonitoramentoViagens>(saida);
        form->vCodigoEmpresa = 5;
        form->vSequencialRomaneio = 9001;
        form->abreParametros();
    }
    ~ConsoleApisul() override {
        form.reset();
        db.LiberaHandle();
    }

    void responde(const char* operacao, const RespostaRoteiro& r) {
        par.respondeSoap(ApisulLogTeste::CAMINHO, QLatin1String(ApisulLogTeste::ACAO) + QLatin1String(operacao), {r});
    }
    void responde(const char* operacao, const QByteArray& conteudo) {
        responde(operacao, RespostaRoteiro::soap(200, ApisulLogTeste::resposta(operacao, conteudo)));
    }
    QString estado() {
        return host.Valor(QStringLiteral("SELECT COALESCE(STATUS_MONITORAMENTO, 0) || ':' || "
                                         "COALESCE(ID_INTEGRACAO_APISUL, '-') FROM KAVRO_VEN.ROMANEIO "
                                         "WHERE SEQUENCIAL_ROMANEIO = 9001"))
            .toString();
    }
    void marca(const char* id) {
        host.Executa(QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 7, ID_INTEGRACAO_APISUL = ?1"),
                     {rtl::Variant(QString::fromLatin1(id))});
    }
    // Each call-log row: identifier, situation, message, sent text.
    std::vector<std::array<QString, 4>> log() {
        std::vector<std::array<QString, 4>> r;
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT IDENTIFICADOR, SITUACAO, MENSAGEM_RETORNO, JSON_ENVIO FROM "
                                   "KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.push_back({q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()});
        return r;
    }
    QStringList linhas(monitoramento::CorLog cor) const { return saida.textos(cor); }

    // The host's session first: the settings file named last is the one read.
    apoio::HostTeste host;
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
    apoio::ParLocal par{apoio::ParLocal::Opcoes{&ca}};
    apoio::ApisulLogTeste servico{par, 4321};
    bd::TDatabase db;
    apoio::SaidaGravada saida;
    std::unique_ptr<monitoramento::IntegracaoMonitoramentoViagens> form;
};

}  // namespace apoio
