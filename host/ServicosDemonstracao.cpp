/*
 * Brings up the local HTTPS peers that play the outside services, seeds most of them from the
 * host's database and points the settings file or the database at their addresses. The constructor
 * creates the certificate authority first, because every peer is built with it, then lends one
 * connection to the start methods in turn. Each of them builds its peer, publishes its address and
 * returns the text listed in servicos. They run through tenta, which turns an exception into a
 * line of falhas, so one failure does not stop the next service. Impl owns the peers and their
 * endpoints for as long as the object lives.
 */
#include "host/ServicosDemonstracao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <functional>
#include <nlohmann/json.hpp>

#include "host/FuncoesHost.h"
#include "host/boletos/DemonstracaoPix.h"
#include "host/pares/ApisulLogTeste.h"
#include "host/pares/AutoridadeTeste.h"
#include "host/pares/CadastroSefazTeste.h"
#include "host/pares/ParLocal.h"
#include "host/pares/PathFindApiTeste.h"
#include "host/pares/PspPixTeste.h"
#include "host/pares/RavexTeste.h"
#include "host/pares/ServicoCepTeste.h"
#include "host/pares/ServicoRotasVisilogTeste.h"
#include "host/pares/TrafegusTeste.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/Configuracao.h"
#include "plataforma/bd/Cursor.h"
#include "plataforma/bd/TParam.h"
#include "plataforma/rtl/Excecoes.h"

namespace host {

namespace {

using Linha = QStringList;

// Runs one statement and returns its rows as text, one list per row in the order of the selected
// columns, so callers index a row by the position in their SELECT. Parameters are bound as text by
// position: parametros[0] goes to ?1, parametros[1] to ?2.
QList<Linha> consulta(bd::Conexao& c, const QString& sql, const QStringList& parametros = {}) {
    auto cmd = c.abreCursor(sql);
    for (int i = 0; i < parametros.size(); ++i) bd::detalhe::ligaTextoNoCursor(*cmd, i + 1, parametros[i]);
    const int colunas = static_cast<int>(cmd->colunas().size());
    QList<Linha> r;
    // A statement without result columns (INSERT, UPDATE) is executed once and gives an empty
    // list, which lets the same function serve reads and writes.
    if (colunas == 0) {
        cmd->executa();
        return r;
    }
    while (cmd->proxima()) {
        Linha l;
        for (int i = 0; i < colunas; ++i) l << cmd->texto(i);
        r << l;
    }
    return r;
}

// For writes: the work is done by consulta's branch for statements without columns, and its empty
// result is dropped.
void executa(bd::Conexao& c, const QString& sql, const QStringList& parametros = {}) { consulta(c, sql, parametros); }

// Works on its own copy, so the caller's text keeps its punctuation: "13010-000" gives "13010000".
QString digitos(QString s) {
    s.removeIf([](QChar ch) { return !ch.isDigit(); });
    return s;
}

// The registry's answers per client: every company enabled but the
// greengrocer (not enabled by the state) and the Santos distributor (unknown
// to the registry); a person is no taxpayer the check asks about.
const QString CNPJ_BLOQUEADO = QStringLiteral("67890123000140");
const QString CNPJ_DESCONHECIDO = QStringLiteral("90123456000113");

// Plates the Visilog planner routes company 03's orders on, the last one not
// registered in the fleet.
const QStringList PLACAS_VISILOG = {QStringLiteral("HMV-4B12"), QStringLiteral("HNT 7C45"), QStringLiteral("MVL-0A00")};

// The console's stand-in credentials.
const QString TRAFEGUS_APLICACAO = QStringLiteral("773");
const QByteArray PATHFIND_TOKEN = "tok-pathfind-demo";
// How long the PathFind monitoring takes to release a trip.
constexpr int LIBERACAO_PATHFIND_MS = 5000;

// The console rows of an API for the resources a stand-in answers, by name:
// the paths are the stand-in's; a new row's refresh time is the login's.
struct RecursoConsole {
    // caminho ends up in the STORED_PROCEDURE column of the console's row, and nome in
    // NOME_RECURSO.
    QString nome, caminho;
};
template <class Recursos>
QList<RecursoConsole> recursosDe(const Recursos& recursos) {
    QList<RecursoConsole> r;
    for (const auto& rec : recursos)
        r << RecursoConsole{QString::fromLatin1(rec.nome), QString::fromLatin1(rec.caminho)};
    return r;
}

// Leaves the console with a row for each of these resources and can be repeated at every start: a
// known name gets its path renewed, an unknown one is inserted. Rows of other names stay as they
// are.
void cadastraRecursos(bd::Conexao& c, int idApi, const QList<RecursoConsole>& recursos) {
    for (const RecursoConsole& r : recursos) {
        // The order matches ?1 to ?4 of the INSERT; the shorter statements take a prefix of it,
        // mid(0, 2) being the API and the name. Only "Authenticate" gets 120 as its FREQUENCIA,
        // the others 0.
        const QStringList valores = {QString::number(idApi), r.nome, r.caminho,
                                     QString::number(r.nome == QLatin1String("Authenticate") ? 120 : 0)};
        // On a resource not registered yet this changes no row, and the SELECT below then lets the
        // INSERT run. A row already there keeps its FREQUENCIA and PONTEIRO_INTEGRACAO, since only
        // the path is set.
        executa(c,
                QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = ?3 "
                               "WHERE ID_INTEGRACAO_API = ?1 AND NOME_RECURSO = ?2"),
                valores.mid(0, 3));
        // Each value once per statement: the server types every use of a
        // parameter apart (an integer's column, a name's) and refuses one
        // parameter of two types.
        if (!consulta(c,
                      QStringLiteral("SELECT 1 FROM KAVRO_MAT.INTEGRACAO_RECURSO "
                                     "WHERE ID_INTEGRACAO_API = ?1 AND NOME_RECURSO = ?2"),
                      valores.mid(0, 2))
                 .isEmpty())
            continue;
        // The new id is one above the highest: 41 in the table gives 42. MAX without a GROUP BY
        // yields one row even on an empty table, where COALESCE makes the first id 1, so the
        // INSERT adds exactly one row.
        executa(c,
                QStringLiteral("INSERT INTO KAVRO_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, "
                               "NOME_RECURSO, STORED_PROCEDURE, PONTEIRO_INTEGRACAO, FREQUENCIA) "
                               "SELECT COALESCE(MAX(ID_INTEGRACAO_RECURSO), 0) + 1, ?1, ?2, ?3, NULL, ?4 "
                               "FROM KAVRO_MAT.INTEGRACAO_RECURSO"),
                valores);
    }
}

}  // namespace

// The order of the members matters: they are destroyed from the last to the first, so a peer goes
// before the ParLocal it was built on, and the authority goes after everything that uses it. The
// object sits behind a unique_ptr and keeps its address, which the callbacks capturing this depend
// on.
struct ServicosDemonstracao::Impl {
    // pastaBanco is kept beyond the constructor because the Visilog answer opens the database
    // again from it.
    QString pastaBanco, raiz;
    // The session's company; its CGC becomes part of the identification given to the postal-code
    // service.
    int empresa = 1;
    // Null when the authority could not be created, in which case no service was tried.
    std::unique_ptr<apoio::AutoridadeTeste> autoridade;
    std::unique_ptr<apoio::GerenteNFeTeste> gerente;
    std::unique_ptr<apoio::ServicoRotasVisilogTeste> visilog;
    std::unique_ptr<apoio::ServicoCepTeste> cep;
    std::unique_ptr<apoio::ParLocal> parRavex, parTrafegus, parPathFind, parApisul;
    std::unique_ptr<apoio::RavexTeste> ravex;
    std::unique_ptr<apoio::TrafegusTeste> trafegus;
    std::unique_ptr<apoio::PathFindApiTeste> pathFind;
    std::unique_ptr<apoio::PspPixTeste> psp;
    std::unique_ptr<apoio::ApisulLogTeste> apisul;
    // In the order in which tenta started them; a service is either here or in falhas.
    QList<Servico> servicos;
    QStringList falhas;

    // Writes one value to the settings file at once. A key such as "trafegus/codigo_aplicacao"
    // becomes codigo_aplicacao in the section trafegus.
    void define(const QString& chave, const QVariant& valor) {
        const QString arquivo = bd::Configuracao::caminhoArquivo();
        {
            // The inner block ends the QSettings before the permissions are set, so its writing is
            // over by then and cannot affect the mode given to the file afterwards.
            QSettings ini(arquivo, QSettings::IniFormat);
            ini.setValue(chave, valor);
            ini.sync();
        }
        // The file holds the role's password: it stays the user's alone.
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // Runs inicia immediately, before returning, so the lambdas given to it may capture the
    // constructor's locals by reference.
    void tenta(const QString& nome, const std::function<QString()>& inicia) {
        try {
            // The entry is built before it is appended: when inicia throws, the list stays
            // unchanged and only falhas grows.
            servicos << Servico{nome, inicia()};
        } catch (const rtl::Exception& e) {
            // Caught apart for its Message(), which is already a QString; the handler below
            // converts what() from UTF-8 into the same sentence.
            falhas << QStringLiteral("%1: o serviço não foi iniciado (%2).").arg(nome, e.Message());
        } catch (const std::exception& e) {
            falhas << QStringLiteral("%1: o serviço não foi iniciado (%2).").arg(nome, QString::fromUtf8(e.what()));
        }
    }

    // The options of a ParLocal that speaks HTTPS under this run's authority. The pointer is only
    // lent: Impl keeps the ownership, so such a ParLocal must not outlive it.
    apoio::ParLocal::Opcoes https() const {
        apoio::ParLocal::Opcoes o;
        o.autoridade = autoridade.get();
        return o;
    }

    // The start methods share one contract, which tenta relies on: return the address to list, or
    // throw when the service cannot run. The connection is the constructor's and may not be kept
    // for later requests.
    QString iniciaGerente(bd::Conexao& c);
    QString iniciaVisilog(bd::Conexao& c);
    QString iniciaCep(bd::Conexao& c);
    QString iniciaRavex(bd::Conexao& c);
    QString iniciaTrafegus(bd::Conexao& c);
    QString iniciaPathFind(bd::Conexao& c);
    QString iniciaApisul(bd::Conexao& c);
    // Takes no connection, as its addresses go to the settings alone and no database row changes.
    QString iniciaPsp();
};

// The PSP of bank 341's PIX charges, as the settings' environment the
// demonstration's slips use.
QString ServicosDemonstracao::Impl::iniciaPsp() {
    // The same client id and secret constants are meant for the slips' side, so both ends of the
    // token request have to come from DemonstracaoPix.h.
    psp = std::make_unique<apoio::PspPixTeste>(*autoridade, QString::fromLatin1(CLIENTE_PIX),
                                               QString::fromLatin1(SEGREDO_PIX));
    psp->defineRecebedor(QString::fromUtf8(NOME_RECEBEDOR_PIX), QString::fromUtf8(CIDADE_RECEBEDOR_PIX));
    // The environment number is part of the key: with AMBIENTE_PIX at 1 the two keys are
    // pix341/api_1 and pix341/token_1.
    define(QStringLiteral("pix341/api_%1").arg(AMBIENTE_PIX), psp->enderecoApi());
    define(QStringLiteral("pix341/token_%1").arg(AMBIENTE_PIX), psp->enderecoToken());
    return psp->enderecoApi();
}

// The NF-e manager every company's parameters name: it knows the clients'
// registrations and the companies' groups, and those with a user configured
// must log in; it answers no other group.
QString ServicosDemonstracao::Impl::iniciaGerente(bd::Conexao& c) {
    // The steps below run in a fixed order: the clients are taught first, then the parameter rows
    // are completed and pointed here, and last the groups are read back from those rows.
    gerente = std::make_unique<apoio::GerenteNFeTeste>(*autoridade);
    // The column order is what the indexes below rest on: l[0] is CGC, l[3] RAZAO_SOCIAL and l[9]
    // CEP. Adding a column anywhere but at the end shifts them.
    for (const Linha& l : consulta(c, QStringLiteral("SELECT CGC, INSCRICAO_ESTADUAL, UF, RAZAO_SOCIAL, NOME_FANTAZIA, "
                                                     "ENDERECO, NUMERO, BAIRRO, CIDADE, CEP FROM KAVRO_FIN.CLIENTE "
                                                     "WHERE TIPO_PESSOA = 'J' AND CGC IS NOT NULL"))) {
        const QString cnpj = digitos(l[0]);
        // Skipped rather than registered with some status, so the manager has no record of this
        // client from here.
        if (cnpj == CNPJ_DESCONHECIDO) continue;
        apoio::BlocoCadastro b;
        b.IE = l[1];
        b.CNPJ = cnpj;
        b.UF = l[2];
        // cSit is "0" for the client the state has not enabled and "1" for every other one.
        b.cSit = cnpj == CNPJ_BLOQUEADO ? QStringLiteral("0") : QStringLiteral("1");
        b.xNome = l[3];
        b.xFant = l[4];
        // The regime here and the CNAE below are the same for every client; the query reads
        // neither from the database.
        b.xRegApur = QStringLiteral("NORMAL - REGIME PERIÓDICO DE APURAÇÃO");
        b.CNAE = QStringLiteral("4711302");
        // Filled by position, in the order of EnderecoCadastro's members; the two empty texts hold
        // the places of members that no selected column feeds.
        b.ender = apoio::EnderecoCadastro{l[5], l[6], QString(), l[7], QString(), l[8], digitos(l[9])};
        gerente->conhece(cnpj, b);
    }
    // Every company asks this manager; a company without parameters gets
    // the manager without authentication.
    executa(c, QStringLiteral("INSERT OR IGNORE INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_GRUPO, MENSAGEIRO) "
                              "SELECT CODIGO_EMPRESA, 'EMPRESA' || CODIGO_EMPRESA, 'S' FROM KAVRO_FIS.EMPRESA"));
    // Rows with 'M' are left alone, so the companies that log in keep their mode and their user.
    executa(c, QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET MENSAGEIRO = 'S' WHERE MENSAGEIRO = 'N'"));
    // There is no WHERE, so every company is pointed here, including the rows just inserted. It
    // has to be repeated at each start, because the port belongs to this run's manager.
    executa(c, QStringLiteral("UPDATE KAVRO_NFE.PARAMETROS SET EDOC_HOST = 'https://127.0.0.1', EDOC_PORTA = ?1"),
            {QString::number(gerente->porta())});
    // Read after the INSERT, so the new rows count too: a company 5 without parameters was given
    // the group EMPRESA5 with 'S' and is now known without a login. Only 'M' together with a user
    // demands credentials; 'M' with an empty user is treated as an open group.
    for (const Linha& l : consulta(c, QStringLiteral("SELECT EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, MENSAGEIRO "
                                                     "FROM KAVRO_NFE.PARAMETROS WHERE EDOC_GRUPO IS NOT NULL")))
        if (l[3] == QLatin1String("M") && !l[1].isEmpty())
            gerente->exigeCredenciais(l[0], l[1], l[2]);
        else
            gerente->conheceGrupo(l[0]);
    return gerente->endereco() + QLatin1String(apoio::GerenteNFeTeste::caminho);
}

// Visilog plans company 03's orders that its integration records say were
// exported and that no load record holds, three to a route.
QString ServicosDemonstracao::Impl::iniciaVisilog(bd::Conexao& c) {
    const QList<Linha> login = consulta(
        c, QStringLiteral(
               "SELECT USUARIO_WS_VISILOG, SENHA_WS_VISILOG FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = 3"));
    // Without a row or a user there is no login to expect; tenta turns this text into the
    // service's line in falhas.
    if (login.isEmpty() || login[0][0].isEmpty())
        throw rtl::Exception(QStringLiteral("a empresa 3 não tem usuário do serviço de rotas"));
    // The peer receives define as a callback and can write settings of its own through it. The
    // captured Impl owns the peer, so the pointer stays valid for the peer's whole life.
    visilog = std::make_unique<apoio::ServicoRotasVisilogTeste>(
        *autoridade, [this](const QString& k, const QVariant& v) { define(k, v); }, login[0][0], login[0][1]);
    // A copy of the folder for the function below, which then needs neither this object nor the
    // connection c.
    const QString pasta = pastaBanco;
    // The routes are worked out when the peer calls this function, from the orders as they are at
    // that moment. It opens its own connection because c is only lent for the duration of the
    // start.
    visilog->respondeCom([pasta] {
        const auto leitura = bd::Conexao::abre(pasta);
        const QList<Linha> pedidos = consulta(
            *leitura, QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO FROM KAVRO_VEN.PEDIDO P "
                                     "WHERE P.CODIGO_EMPRESA = 3 AND P.FECHADO = 1 AND P.SITUACAO NOT IN ('C', 'R') "
                                     "AND EXISTS (SELECT 1 FROM KAVRO_VEN.PEDIDO_INTEGRACAO I "
                                     "WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND I.SITUACAO_INTEGRACAO = 'E') "
                                     "AND NOT EXISTS (SELECT 1 FROM KAVRO_VEN.ROMANEIO R "
                                     "WHERE R.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO) "
                                     "ORDER BY P.SEQUENCIAL_PEDIDO"));
        // ordered_json keeps the fields in the order they are added. With no order waiting, the
        // answer is an empty array.
        nlohmann::ordered_json rotas = nlohmann::ordered_json::array();
        // Seven orders give starts 0, 3 and 6, that is routes 3100, 3101 and 3102 with three,
        // three and one order. The plates repeat from the first after the last: a fourth route, n
        // = 3, takes plate 3 % 3 = 0.
        for (int inicio = 0, n = 0; inicio < pedidos.size(); inicio += 3, ++n) {
            nlohmann::ordered_json rota;
            const int codigo = 3100 + n;
            rota["ROT_PLACA"] = PLACAS_VISILOG.at(n % PLACAS_VISILOG.size()).toStdString();
            // The code goes out as text here and as a number in each order's PED_ROTA.
            rota["ROT_CODROTA"] = std::to_string(codigo);
            nlohmann::ordered_json lista = nlohmann::ordered_json::array();
            // The minimum stops a short last route at the end of the list. PED_ROTA_SEQ starts
            // again at 1 in every route, since it counts from inicio.
            for (int i = inicio; i < std::min<int>(inicio + 3, pedidos.size()); ++i)
                lista.push_back(
                    {{"PED_DOC", pedidos[i][0].toStdString()}, {"PED_ROTA_SEQ", i - inicio + 1}, {"PED_ROTA", codigo}});
            rota["ROT_LISTPED"] = lista;
            rotas.push_back(rota);
        }
        return QString::fromStdString(rotas.dump());
    });
    return visilog->par.endereco() + QString::fromLatin1(apoio::ServicoRotasVisilogTeste::CAMINHO);
}

// The postal-code service knows the clients' and the delivery places' codes.
QString ServicosDemonstracao::Impl::iniciaCep(bd::Conexao& c) {
    const QList<Linha> base = consulta(c, QStringLiteral("SELECT CGC FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = ?1"),
                                       {QString::number(empresa)});
    // The bank's name in capitals followed by the digits of the company's CGC, each cut to 100
    // characters: "kavro" with 12.345.678/0001-90 gives KAVRO12345678000190. An unknown company
    // leaves the name alone.
    const QString identificacao = EstadoHost::instancia().nomeBanco().left(100).toUpper() +
                                  (base.isEmpty() ? QString() : digitos(base[0][0]).left(100));
    cep = std::make_unique<apoio::ServicoCepTeste>(
        *autoridade, [this](const QString& k, const QVariant& v) { define(k, v); }, identificacao);
    QList<apoio::RegistroCep> registros;
    // UNION merges an address that a client and a delivery place share. The LEFT JOIN keeps
    // addresses whose city is not in the city table; they just lack the IBGE code. Cities are
    // matched by name, ignoring case, and by state, as the same name can exist in two states.
    for (const Linha& l : consulta(
             c, QStringLiteral("SELECT DISTINCT M.CODIGO_MUNICIPIO_IBGE, E.CEP, E.ENDERECO, E.UF, E.CIDADE, "
                               "E.BAIRRO FROM (SELECT CEP, ENDERECO, UF, CIDADE, BAIRRO FROM KAVRO_FIN.CLIENTE "
                               "UNION SELECT CEP, ENDERECO, UF, CIDADE, BAIRRO FROM KAVRO_FIN.LOCAL_ENTREGA) E "
                               "LEFT JOIN KAVRO_FIN.CIDADE M ON UPPER(M.DESCRICAO) = UPPER(E.CIDADE) AND M.UF = E.UF "
                               "WHERE E.CEP IS NOT NULL ORDER BY E.CEP")))
        registros << apoio::RegistroCep{l[0], digitos(l[1]), l[2], l[3], l[4], l[5]};
    cep->conhece(registros);
    return cep->par.endereco() + QString::fromLatin1(apoio::ServicoCepTeste::CAMINHO);
}

// Ravex, the REST router of company 04 and the monitoring of company 01: the
// console's Ravex API with every resource the operations call, planning
// routes on company 04's active vehicles.
QString ServicosDemonstracao::Impl::iniciaRavex(bd::Conexao& c) {
    const QList<Linha> api = consulta(
        c,
        QStringLiteral("SELECT TRIM(USUARIO), TRIM(SENHA) FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1"));
    if (api.isEmpty()) throw rtl::Exception(QStringLiteral("o console não tem a API 1"));
    parRavex = std::make_unique<apoio::ParLocal>(https());
    ravex = std::make_unique<apoio::RavexTeste>(*parRavex, api[0][0], api[0][1]);
    QStringList placas;
    for (const Linha& l : consulta(c, QStringLiteral("SELECT NUMERO_PLACA FROM KAVRO_FRO.EQUIPAMENTO "
                                                     "WHERE CODIGO_EMPRESA = 4 AND ATIVO_INATIVO = 'A' "
                                                     "ORDER BY CODIGO_EQUIPAMENTO")))
        placas << l[0];
    // The plates come in the order of the equipment codes, so the same fleet gives the same list
    // at every start.
    ravex->planeja(placas);
    // What an earlier run sent stays at Ravex: the orders with an id and no load record yet.
    for (const Linha& l : consulta(c, QStringLiteral("SELECT P.ID_INTEGRACAO_RAVEX, P.SEQUENCIAL_PEDIDO "
                                                     "FROM KAVRO_VEN.PEDIDO P WHERE P.CODIGO_EMPRESA = 4 "
                                                     "AND P.ID_INTEGRACAO_RAVEX IS NOT NULL "
                                                     "AND P.SITUACAO NOT IN ('C', 'R') AND NOT EXISTS (SELECT 1 "
                                                     "FROM KAVRO_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = "
                                                     "P.SEQUENCIAL_ROMANEIO) ORDER BY P.SEQUENCIAL_PEDIDO")))
        ravex->conhecePedido(l[0], l[1].toLongLong());
    // Needed at every start, since the row would otherwise keep an earlier run's address. The
    // resources registered next belong to this same API 1.
    executa(c, QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = ?1 WHERE ID_INTEGRACAO_API = 1"),
            {parRavex->endereco() + QStringLiteral("/ravex/")});
    // Each resource once, on the paths the service answers.
    cadastraRecursos(c, 1, recursosDe(apoio::RavexTeste::recursos()));
    // The route window starts a week back when no fetch has set it yet.
    executa(
        c,
        QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = ?1 WHERE ID_INTEGRACAO_API = 1 "
                       "AND NOME_RECURSO = 'obterRotas' AND PONTEIRO_INTEGRACAO IS NULL"),
        {QDateTime::currentDateTime().addDays(-7).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))});
    // Company 04 routes through Ravex.
    executa(c, QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'X' WHERE CODIGO_EMPRESA = 4"));
    return parRavex->endereco() + QStringLiteral("/ravex/");
}

QString ServicosDemonstracao::Impl::iniciaTrafegus(bd::Conexao& c) {
    const QList<Linha> api =
        consulta(c, QStringLiteral("SELECT USUARIO, SENHA FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 3"));
    if (api.isEmpty()) throw rtl::Exception(QStringLiteral("o console não tem a API 3"));
    parTrafegus = std::make_unique<apoio::ParLocal>(https());
    trafegus = std::make_unique<apoio::TrafegusTeste>(*parTrafegus, "/ws_rest/public/api/", api[0][0], api[0][1],
                                                      TRAFEGUS_APLICACAO.toUtf8());
    define(QStringLiteral("trafegus/codigo_aplicacao"), TRAFEGUS_APLICACAO);
    const QString url = parTrafegus->endereco() + QStringLiteral("/ws_rest/public/api/");
    executa(c, QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = ?1 WHERE ID_INTEGRACAO_API = 3"), {url});
    cadastraRecursos(c, 3, recursosDe(apoio::TrafegusTeste::recursos()));
    return url;
}

// The PathFind API, number 2 of the console: its login has a domain besides the user and the
// password, all three read trimmed from the console's row.
QString ServicosDemonstracao::Impl::iniciaPathFind(bd::Conexao& c) {
    const QList<Linha> api = consulta(c, QStringLiteral("SELECT TRIM(DOMINIO), TRIM(USUARIO), TRIM(SENHA) FROM "
                                                        "KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 2"));
    if (api.isEmpty()) throw rtl::Exception(QStringLiteral("o console não tem a API 2"));
    parPathFind = std::make_unique<apoio::ParLocal>(https());
    pathFind = std::make_unique<apoio::PathFindApiTeste>(
        *parPathFind, "/pathfind/", PATHFIND_TOKEN, apoio::PathFindApiTeste::Login{api[0][0], api[0][1], api[0][2]});
    // 5000 ms, so a trip stays unreleased for five seconds and the monitoring has a waiting state
    // to show.
    pathFind->concluiApos(LIBERACAO_PATHFIND_MS);
    const QString url = parPathFind->endereco() + QStringLiteral("/pathfind/");
    executa(c, QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_API SET URL = ?1 WHERE ID_INTEGRACAO_API = 2"), {url});
    cadastraRecursos(c, 2, recursosDe(apoio::PathFindApiTeste::recursos()));
    return url;
}

// ApisulLog, the risk manager of the trip requests: the token it accepts is
// the console's (API 4, resource "SMP"); its address is the settings'.
QString ServicosDemonstracao::Impl::iniciaApisul(bd::Conexao& c) {
    const QList<Linha> api =
        consulta(c, QStringLiteral("SELECT TOKEN FROM KAVRO_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 4"));
    // Stays false both when the console has no API 4 and when its token is not an integer, so the
    // single test below covers the two cases: " 4711 " passes after trimming, "47a" does not.
    bool numero = false;
    const int token = api.isEmpty() ? 0 : api[0][0].trimmed().toInt(&numero);
    if (!numero) throw rtl::Exception(QStringLiteral("o console não tem o token numérico da API 4"));
    parApisul = std::make_unique<apoio::ParLocal>(https());
    apisul = std::make_unique<apoio::ApisulLogTeste>(*parApisul, token);
    // The settings get the bare address, without the path that is added to the text returned for
    // the list.
    define(QStringLiteral("apisullog/servidor"), parApisul->endereco());
    return parApisul->endereco() + QLatin1String(apoio::ApisulLogTeste::CAMINHO);
}

// Starts everything before it returns. An authority that cannot be created is reported in falhas
// and leaves a usable object without services.
ServicosDemonstracao::ServicosDemonstracao(const QString& pastaBanco, const QString& raiz, int empresa)
    : d(std::make_unique<Impl>()) {
    d->pastaBanco = pastaBanco;
    d->raiz = raiz;
    d->empresa = empresa;
    try {
        // Kept in the folder "autoridade" under raiz, the one JanelaBoletos also passes on when it
        // fills its titles.
        d->autoridade = std::make_unique<apoio::AutoridadeTeste>(QDir(raiz).filePath(QStringLiteral("autoridade")),
                                                                 QStringLiteral("Autoridade da demonstração Kavro"));
    } catch (const std::exception& e) {
        d->falhas << QStringLiteral(
                         "Autoridade certificadora da demonstração não criada (%1): nenhum serviço externo "
                         "foi iniciado.")
                         .arg(QString::fromUtf8(e.what()));
        // Every start method dereferences or lends the authority, so none may run without it.
        return;
    }
    // Published before any service's address, so the settings name the authority by the time they
    // name a peer that depends on it.
    d->define(QStringLiteral("rede/autoridade_extra"), d->autoridade->arquivoCa());

    // Opened outside tenta: an exception here leaves the constructor instead of becoming a line of
    // falhas. The start methods share this one connection.
    const auto conexao = bd::Conexao::abre(pastaBanco);
    bd::Conexao& c = *conexao;
    d->tenta(QStringLiteral("Cadastro SEFAZ (gerenciador NF-e)"), [&] { return d->iniciaGerente(c); });
    d->tenta(QStringLiteral("Rotas Visilog"), [&] { return d->iniciaVisilog(c); });
    d->tenta(QStringLiteral("CEP"), [&] { return d->iniciaCep(c); });
    d->tenta(QStringLiteral("Ravex"), [&] { return d->iniciaRavex(c); });
    d->tenta(QStringLiteral("Trafegus"), [&] { return d->iniciaTrafegus(c); });
    d->tenta(QStringLiteral("PathFind API"), [&] { return d->iniciaPathFind(c); });
    d->tenta(QStringLiteral("ApisulLog"), [&] { return d->iniciaApisul(c); });
    d->tenta(QStringLiteral("PSP PIX (banco 341)"), [&] { return d->iniciaPsp(); });
}

// Defined here because the unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
ServicosDemonstracao::~ServicosDemonstracao() = default;

// A copy, so the caller may keep it after this object is gone.
QList<ServicosDemonstracao::Servico> ServicosDemonstracao::servicos() const { return d->servicos; }
QStringList ServicosDemonstracao::falhas() const { return d->falhas; }
// This pointer and those returned below are lent: they are valid while this object lives and must
// not be deleted.
apoio::RavexTeste* ServicosDemonstracao::ravex() const { return d->ravex.get(); }
apoio::GerenteNFeTeste* ServicosDemonstracao::gerenteNFe() const { return d->gerente.get(); }
apoio::TrafegusTeste* ServicosDemonstracao::trafegus() const { return d->trafegus.get(); }
apoio::PathFindApiTeste* ServicosDemonstracao::pathFind() const { return d->pathFind.get(); }
apoio::PspPixTeste* ServicosDemonstracao::psp() const { return d->psp.get(); }
apoio::ApisulLogTeste* ServicosDemonstracao::apisulLog() const { return d->apisul.get(); }
// Empty when the authority was not created, so callers can test the text instead of a pointer.
QString ServicosDemonstracao::arquivoAutoridade() const {
    return d->autoridade ? d->autoridade->arquivoCa() : QString();
}

}  // namespace host
