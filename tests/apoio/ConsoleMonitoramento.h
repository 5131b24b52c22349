#pragma once
// The monitoring core over the host's session and a loopback peer that
// plays the three REST services: company 1 on Ravex (API 10), company 2 on
// the PathFind API (API 20), company 3 on Trafegus (API 30), company 4 on an
// API without a login resource (API 40). The local clock is the test's.
#include <gtest/gtest.h>
#include <QDateTime>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "host/pares/ParLocal.h"
#include "host/pares/PathFindApiTeste.h"
#include "monitoramento/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rtl/TDateTime.h"
#include "tests/apoio/CadastroMonitoramento.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/RelogioTeste.h"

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
    // The logins of the console's rows as the module sends them (trimmed).
    static inline const QString USUARIO_RAVEX = QStringLiteral("usuario.ravex");
    static inline const apoio::PathFindApiTeste::Login LOGIN_PATHFIND{
        QStringLiteral("OP01"), QStringLiteral("pf.usuario"), QString::fromLatin1(UUID_PATHFIND)};

    explicit ConsoleTeste(bd::Motor motor = bd::Motor::SQLite);
    ~ConsoleTeste() override;

    // A new form state for a company, shown (settings row read).
    monitoramento::IntegracaoMonitoramentoViagens& abre(int empresa);
    rtl::Variant valor(const QString& sql) { return host.Valor(sql); }
    QString texto(const QString& sql) { return host.Valor(sql).toString(); }
    // Everything that left a run, as one text: log rows, lines, call state.
    QString tudoQueSaiu();
    // What a service's text may reach, checked against its cut: every log
    // line within 200 characters, every call-log column within its width,
    // the call state's texts within the call log's. The call-log rows.
    int tudoNoCorte();

    RelogioTeste relogio{QDateTime(QDate(2026, 12, 16), QTime(10, 0, 0))};
    HostTeste host;
    CadastroMonitoramento cadastro{host.conexaoDono()};
    bd::TDatabase db;
    ParLocal par;
    SaidaGravada saida;
    std::unique_ptr<monitoramento::IntegracaoMonitoramentoViagens> form;
};

inline ConsoleTeste::ConsoleTeste(bd::Motor motor) : host(1, motor) {
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    db.adotaHandle(host.Handle());
    const QString base = par.endereco();
    using V = rtl::Variant;
    const V nulo = V::Null();
    for (const auto& [codigo, nome] : {std::pair{1, "Alfa"}, {2, "Beta"}, {3, "Gama"}, {4, "Delta"}})
        cadastro.empresa(codigo, {campo("RAZAO_SOCIAL", nome)});
    struct Parametros {
        int empresa;
        const char* layout;
        V ravex, pathfind, trafegus, pgr;
    };
    for (const Parametros& p : {Parametros{1, "X", 10, nulo, nulo, nulo}, Parametros{2, "P", nulo, 20, nulo, nulo},
                                Parametros{3, "T", nulo, nulo, 30, 77}, Parametros{4, "X", 40, nulo, nulo, nulo}})
        cadastro.parametros(p.empresa, {campo("LAYOUT_INTEGRACAO", p.layout), campo("ID_API_RAVEX", p.ravex),
                                        campo("ID_API_CARGA_PATHFIND", p.pathfind),
                                        campo("ID_API_CARGA_TRAFEGUS", p.trafegus), campo("CODIGO_PGR_PADRAO", p.pgr)});
    struct Api {
        int id;
        const char* nome;
        QString url;
        V dominio, usuario, senha;
    };
    for (const Api& a :
         {Api{10, "Ravex", base + QStringLiteral("/ravex/"), nulo, " usuario.ravex ", QString::fromUtf8(SENHA_RAVEX)},
          Api{20, "PathFind", base + QStringLiteral("/pf/"), " OP01 ", "pf.usuario", QString::fromUtf8(UUID_PATHFIND)},
          Api{30, "Trafegus", base + QStringLiteral("/tg/"), nulo, "tg.usuario", "tg-senha"},
          Api{40, "Sem login", base + QStringLiteral("/ravex/"), nulo, "u", "s"}})
        cadastro.api(a.id, {campo("NOME", a.nome), campo("URL", a.url), campo("DOMINIO", a.dominio),
                            campo("USUARIO", a.usuario), campo("SENHA", a.senha), campo("TOKEN", nulo)});
    struct Recurso {
        int id, api;
        const char *nome, *caminho;
        V ponteiro;
    };
    for (const Recurso& r :
         {Recurso{1, 10, "Authenticate", "token", nulo}, Recurso{2, 10, "obterRotas", "rotas", "01/12/2026 08:00:00"},
          Recurso{3, 10, "enviarPedido", "pedido/:id_pedido", nulo}, Recurso{21, 20, "Authenticate", "login", nulo},
          Recurso{31, 30, "Authenticate", "login", nulo}, Recurso{41, 40, "enviarPedido", "pedido", nulo}})
        cadastro.recurso(r.id, r.api, QString::fromUtf8(r.nome), r.caminho,
                         {campo("PONTEIRO_INTEGRACAO", r.ponteiro), campo("FREQUENCIA", 0)});
}

inline ConsoleTeste::~ConsoleTeste() {
    form.reset();
    db.liberaHandle();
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
    if (form) partes << form->vJsonEnvio << form->vJsonRetorno << form->vRecurso << form->vIdentificador;
    return partes.join(u'\n');
}

inline int ConsoleTeste::tudoNoCorte() {
    for (const auto& l : saida.linhas) EXPECT_LE(l.texto.size(), 200) << l.texto.left(300).toStdString();
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral(
        "SELECT IDENTIFICADOR, CHAVE, SITUACAO, JSON_RETORNO, MENSAGEM_RETORNO FROM KAVRO_MAT.INTEGRACAO_LOG"));
    q.Open();
    int linhas = 0;
    for (q.First(); !q.Eof(); q.Next(), ++linhas)
        for (const auto& [coluna, largura] : {std::pair{0, 200}, {1, 60}, {2, 60}, {3, 2000}, {4, 2000}})
            EXPECT_LE(q.Fields(coluna).AsString().size(), largura) << coluna;
    if (form) {
        for (const QString& t : {form->vJsonRetorno, form->vIdentificador, form->vMsgRetorno})
            EXPECT_LE(t.size(), 2000);
    }
    return linhas;
}

}  // namespace apoio
