#pragma once
// The monitoring core of an ApisulLog company (5, API 50, resource "SMP",
// token 4321) over the host's session, with a load record (9001) of a
// tractor, two trailers, a driver, the company and three delivery clients
// (one abroad), and the risk manager's stand-in on loopback HTTPS. A test
// scripts an operation's next answer over the stand-in's own.
#include <gtest/gtest.h>
#include <QFile>
#include <array>
#include <tuple>
#include <utility>

#include "host/pares/ApisulLogTeste.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "monitoramento/apisul/ApisulLogProd.h"
#include "plataforma/rede/Soap.h"
#include "tests/apoio/CadastroMonitoramento.h"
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
        db.adotaHandle(host.Handle());
        using V = rtl::Variant;
        const V nulo = V::Null();
        cadastro.empresa(
            5, {campo("RAZAO_SOCIAL", "Omega Distribuidora Ltda"), campo("UF", "SP"), campo("CIDADE", "Campinas"),
                campo("ENDERECO", "Av. das Indústrias"), campo("NUMERO", "100"), campo("CEP", "13000-000")});
        for (const auto& [uf, nome] : {std::pair{"SP", "São Paulo"}, {"RJ", "Rio de Janeiro"}})
            cadastro.linha(QStringLiteral("KAVRO_MAT.ESTADO"),
                           {campo("UF", uf), campo("NOME", nome), campo("FUSO_HORARIO", "-03:00")});
        cadastro.parametros(5, {campo("LAYOUT_INTEGRACAO", "A"), campo("ID_API_APISUL", 50),
                                campo("CNPJ_EMBARCADOR_APISULLOG", "11222333000181")});
        cadastro.api(50, {campo("NOME", "ApisulLog"), campo("URL", nulo), campo("USUARIO", "omega"),
                          campo("SENHA", "senha-omega"), campo("TOKEN", QString::fromLatin1(TOKEN_SMP))});
        cadastro.recurso(51, 50, QStringLiteral("SMP"), nulo,
                         {campo("PONTEIRO_INTEGRACAO", nulo), campo("FREQUENCIA", 0)});
        cadastro.transportadora(9, {campo("RAZAO_SOCIAL", "Trans Rápido"), campo("CGC", "44555666000177")});
        cadastro.tipoFrota(3, {campo("DESCRICAO", "CAVALO MECANICO")});
        cadastro.veiculo(700, QStringLiteral("ABC1D23"),
                         {campo("CODIGO_EMPRESA", 5), campo("CODIGO_TIPO", 3), campo("RASTREADOR", "R-998877"),
                          campo("ID_FABRICANTE", 12), campo("ID_TIPO_COMUNICACAO", 2)});
        cadastro.entidade(800, {campo("NOME", "José da Silva Transportes"), campo("CPF_CNPJ", "12345678000199"),
                                campo("TIPO_ENTIDADE", "J")});
        cadastro.funcionario(80, {campo("NOME", "JOSÉ DA SILVA"), campo("CPF", nulo), campo("ID_ENTIDADE", 800)});
        cadastro.linha(QStringLiteral("KAVRO_VEN.TIPO_OPERACAO_TRANSP"),
                       {campo("ID_TIPO_OPERACAO_TRANSP", 4), campo("DESCRICAO", "Distribuição"),
                        campo("CODIGO_INTEGRACAO_APISULLOG", 15)});
        // A tractor and two trailers, their plates as typed; a driver with a CNPJ.
        cadastro.romaneio(
            9001, 5,
            {campo("DATA_SAIDA", "2026-12-17"), campo("HORARIO_SAIDA", "2026-12-17 07:45:30"),
             campo("OBSERVACOES", "Entrega agendada"), campo("ID_TIPO_OPERACAO_TRANSP", 4),
             campo("CODIGO_VEICULO", 700), campo("PLACA_VEICULO", "ABC-1D23"), campo("PLACA_CARRETA", " CRT 0001"),
             campo("PLACA_CARRETA2", "CRT-0002"), campo("SEQUENCIAL_TRANSPORTADORA", 9), campo("CODIGO_MOTORISTA", 80),
             campo("STATUS_MONITORAMENTO", nulo)});
        // Two clients and one abroad; one client twice at the same loading
        // order, the other at its delivery place with a long street.
        for (const auto& [codigo, razao, endereco, numero, cidade, uf, cep] :
             {std::tuple{1001, "PADARIA SÃO JOÃO AÇÕES LTDA", "  Rua da Conceição ", " 45 ", "Campinas", "SP",
                         V("13010-100")},
              {1002, "MERCADO BOA VISTA", "Rua X", "1", "Sumaré", "SP", V("13170-000")},
              {1003, "IMPORTADORA DEL SUR", "Calle 1", "2", "Montevideo", "EX", nulo}})
            cadastro.cliente(codigo,
                             {campo("RAZAO_SOCIAL", razao), campo("ENDERECO", endereco), campo("NUMERO", numero),
                              campo("CIDADE", cidade), campo("UF", uf), campo("CEP", cep)});
        cadastro.localEntrega(61, 1002,
                              {campo("ENDERECO", "Avenida Presidente Juscelino Kubitschek de Oliveira Sul"),
                               campo("NUMERO", "1234"), campo("CIDADE", "Rio de Janeiro - Barra da Tijuca Zona Oeste"),
                               campo("UF", "RJ"), campo("CEP", "22.640-100")});
        for (const auto& [pedido, cliente, remessa, local, ordem] : {std::tuple{1, 1001, nulo, nulo, 1},
                                                                     {2, 1001, nulo, nulo, 1},
                                                                     {3, 1003, V(1002), V(61), 2},
                                                                     {4, 1003, nulo, nulo, 3}})
            cadastro.pedido(pedido, 5,
                            {campo("CODIGO_CLIENTE", cliente), campo("CODIGO_CLIENTE_REMESSA", remessa),
                             campo("SEQUENCIAL_LOCAL_ENTREGA", local), campo("SEQUENCIAL_ROMANEIO", 9001),
                             campo("ORDEM_CARREGAMENTO", ordem)});
        for (const auto& [sequencial, pedido, valor] :
             {std::tuple{1, 1, V(1000.50)}, {2, 2, V(200)}, {3, 3, V(0.75)}, {4, 3, V(10)}, {5, 4, V(999)}})
            cadastro.notaSaida(sequencial, {campo("SEQUENCIAL_PEDIDO", pedido), campo("VALOR_TOTAL", valor)});
        form = std::make_unique<monitoramento::IntegracaoMonitoramentoViagens>(saida);
        form->vCodigoEmpresa = 5;
        form->vSequencialRomaneio = 9001;
        form->abreParametros();
    }
    ~ConsoleApisul() override {
        form.reset();
        db.liberaHandle();
    }

    void responde(const char* operacao, const RespostaRoteiro& r) {
        par.respondeSoap(ApisulLogTeste::CAMINHO, QLatin1String(ApisulLogTeste::ACAO) + QLatin1String(operacao), {r});
    }
    void responde(const char* operacao, const QByteArray& conteudo) {
        responde(operacao, RespostaRoteiro::soap(200, ApisulLogTeste::resposta(operacao, conteudo)));
    }
    QString estado() {
        return host
            .Valor(QStringLiteral("SELECT COALESCE(STATUS_MONITORAMENTO, 0) || ':' || "
                                  "COALESCE(ID_INTEGRACAO_APISUL, '-') FROM KAVRO_VEN.ROMANEIO "
                                  "WHERE SEQUENCIAL_ROMANEIO = 9001"))
            .toString();
    }
    void marca(const char* id) {
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.ROMANEIO SET STATUS_MONITORAMENTO = 7, ID_INTEGRACAO_APISUL = ?1"),
            {rtl::Variant(QString::fromLatin1(id))});
    }
    // Each call-log row: identifier, situation, message, sent text.
    std::vector<std::array<QString, 4>> log() {
        std::vector<std::array<QString, 4>> r;
        bd::TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(
            QStringLiteral("SELECT IDENTIFICADOR, SITUACAO, MENSAGEM_RETORNO, JSON_ENVIO FROM "
                           "KAVRO_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r.push_back(
                {q.Fields(0).AsString(), q.Fields(1).AsString(), q.Fields(2).AsString(), q.Fields(3).AsString()});
        return r;
    }
    QStringList linhas(monitoramento::CorLog cor) const { return saida.textos(cor); }

    // The host's session first: the settings file named last is the one read.
    apoio::HostTeste host;
    apoio::CadastroMonitoramento cadastro{host.conexaoDono()};
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
    apoio::ParLocal par{apoio::ParLocal::Opcoes{&ca}};
    apoio::ApisulLogTeste servico{par, 4321};
    bd::TDatabase db;
    apoio::SaidaGravada saida;
    std::unique_ptr<monitoramento::IntegracaoMonitoramentoViagens> form;
};

}  // namespace apoio
