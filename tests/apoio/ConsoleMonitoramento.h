#pragma once
// The monitoring core over the host's session and a loopback peer that
// plays the three REST services: company 1 on Ravex (API 10), company 2 on
// the PathFind API (API 20), company 3 on Trafegus (API 30), company 4 on an
// API without a login resource (API 40). The local clock is the test's.
#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/rtl/TDateTime.h"
#include "plataforma/bd/TField.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/RelogioTeste.h"
#include "host/pares/ParLocal.h"

namespace apoio {

struct LinhaLog {
    QString texto;
    monitoramento::CorLog cor;
};

class SaidaGravada : public monitoramento::SaidaLog {
public:
    void exibirLog(const QString& texto, monitoramento::CorLog cor) override { linhas.push_back({texto, cor}); }
    // As the window holds it: each line followed by an empty one.
    QString textoLog() const override {
        QString t;
        for (const auto& l : linhas) t += l.texto + QStringLiteral("\n\n");
        return t;
    }
    std::vector<LinhaLog> linhas;
    QStringList textos(monitoramento::CorLog cor) const {
        QStringList r;
        for (const auto& l : linhas)
            if (l.cor == cor) r << l.texto;
        return r;
    }
};

class ConsoleTeste : public ::testing::Test {
protected:
    static constexpr const char* SENHA_RAVEX = "S3nh@Ravex!";
    static constexpr const char* UUID_PATHFIND = "uuid-8f2c-secreto";

    explicit ConsoleTeste(bd::Motor motor = bd::Motor::SQLite);
    ~ConsoleTeste() override;

    // A new form state for a company, shown (settings row read).
    monitoramento::IntegracaoMonitoramentoViagens& abre(int empresa);
    rtl::Variant valor(const QString& sql) { return host.Valor(sql); }
    QString texto(const QString& sql) { return host.Valor(sql).toString(); }
    // Everything that left a run, as one text: log rows, lines, call state.
    QString tudoQueSaiu();

    RelogioTeste relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
    HostTeste host;
    bd::TDatabase db;
    ParLocal par;
    SaidaGravada saida;
    std::unique_ptr<monitoramento::IntegracaoMonitoramentoViagens> form;
};

inline ConsoleTeste::ConsoleTeste(bd::Motor motor) : host(1, motor) {
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.AdotaHandle(host.Handle());
    const QString base = par.endereco();
    host.Executa(QStringLiteral(
        "INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES "
        "(1, 'Alfa'), (2, 'Beta'), (3, 'Gama'), (4, 'Delta')"));
    host.Executa(QStringLiteral(
        "INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_INTEGRACAO, ID_API_RAVEX, ID_API_CARGA_PATHFIND, "
        "ID_API_CARGA_TRAFEGUS, CODIGO_PGR_PADRAO) VALUES "
        "(1, 'X', 10, NULL, NULL, NULL), (2, 'P', NULL, 20, NULL, NULL), (3, 'T', NULL, NULL, 30, 77), "
        "(4, 'X', 40, NULL, NULL, NULL)"));
    host.Executa(QStringLiteral(
        "INSERT INTO KAVRO_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL, DOMINIO, USUARIO, SENHA, TOKEN) VALUES "
        "(10, 'Ravex', ?1, NULL, ' usuario.ravex ', ?2, NULL), "
        "(20, 'PathFind', ?3, ' OP01 ', 'pf.usuario', ?4, NULL), "
        "(30, 'Trafegus', ?5, NULL, 'tg.usuario', 'tg-senha', NULL), "
        "(40, 'Sem login', ?1, NULL, 'u', 's', NULL)"),
                 {rtl::Variant(base + QStringLiteral("/ravex/")), rtl::Variant(QString::fromUtf8(SENHA_RAVEX)),
                  rtl::Variant(base + QStringLiteral("/pf/")), rtl::Variant(QString::fromUtf8(UUID_PATHFIND)),
                  rtl::Variant(base + QStringLiteral("/tg/"))});
    host.Executa(QStringLiteral(
        "INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "STORED_PROCEDURE, PONTEIRO_INTEGRACAO, FREQUENCIA) VALUES "
        "(1, 10, 'Authenticate', 'token', NULL, 0), (2, 10, 'obterRotas', 'rotas', '01/12/2026 08:00:00', 0), "
        "(3, 10, 'enviarPedido', 'pedido/:id_pedido', NULL, 0), "
        "(21, 20, 'Authenticate', 'login', NULL, 0), (31, 30, 'Authenticate', 'login', NULL, 0), "
        "(41, 40, 'enviarPedido', 'pedido', NULL, 0)"));
}

inline ConsoleTeste::~ConsoleTeste() {
    form.reset();
    db.LiberaHandle();
}

inline monitoramento::IntegracaoMonitoramentoViagens& ConsoleTeste::abre(int empresa) {
    form = std::make_unique<monitoramento::IntegracaoMonitoramentoViagens>(saida);
    form->vCodigoEmpresa = empresa;
    form->abreParametros();
    return *form;
}

inline QString ConsoleTeste::tudoQueSaiu() {
    QStringList partes;
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT * FROM KAVRO_MAT.INTEGRACAO_LOG"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        for (int i = 0; i < q.FieldCount(); ++i) partes << q.Fields(i).AsString();
    for (const auto& l : saida.linhas) partes << l.texto;
    if (form)
        partes << form->vJsonEnvio << form->vJsonRetorno << form->vRecurso << form->vIdentificador;
    return partes.join(u'\n');
}

}  // namespace apoio
