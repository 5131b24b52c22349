// A process killed while it commits leaves the database as it was before
// that commit or as it is after it, in every schema file at once; a Ravex
// order sending killed anywhere keeps every id a call committed, and its
// rerun sends only what had not been committed. A child
// process logs in as the host does and runs an import, or an export run's
// records, through its public routine; a file-system shim kills it (exit
// code 77, before the step) at its Nth write, sync, truncate or journal
// deletion. Its dry run pictures the committed state before each commit it
// makes and at the end; after each kill the folder is opened again (which
// rolls back what was left half-done) and must match one of the two
// pictures around the commit in progress, with the integrity check "ok".
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <tuple>

#include "host/pares/ParLocal.h"
#include "host/pares/RavexTeste.h"
#include "plataforma/bd/Conexao.h"
#include "tests/apoio/CadastroMonitoramento.h"
#include "tests/apoio/CadastroRavex.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/HostTeste.h"
#include "tests/apoio/RetratoBanco.h"

namespace {

constexpr int CODIGO_MORTE = 77;

// The import's clients, vehicles and toll set-up (for the classic PathFind
// answer of tests/dados), and the product of the export run's orders.
const char* const SEMENTE = R"(
BEGIN;
INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CNPJ) VALUES (1, 'Laticínios Campo Verde', '11222333000181');
INSERT INTO KAVRO_VEN.PARAMETROS (CODIGO_EMPRESA, LAYOUT_EXPORTACAO_DADOS, ID_TIPO_DESPESA_PEDAGIO, FRETE_PADRAO,
  ATUALIZAR_COORDENADAS_CLIENTE, ID_CATEGORIA_VIAGEM) VALUES (1, 3, 30, 2, 1, 7);
INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, CPF_CNPJ) VALUES (50, 'Campo Verde', '11222333000181');
INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE) VALUES (900, 50);
INSERT INTO KAVRO_FRO.TIPO_DESPESA (SEQUENCIAL_TIPO_DESPESA, DESCRICAO, ID_GRUPO_DESPESA, NECESSITA_APROVACAO)
  VALUES (30, 'Pedágio', 4, 1);
INSERT INTO KAVRO_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, NUMERO_PLACA, CODIGO_PROPRIETARIO, ATIVO_INATIVO)
  VALUES (10, 'ABC-1234', 5, 'A'), (11, 'DEF-5678', 6, 'A'), (12, 'GHI-9012', 7, 'A');
INSERT INTO KAVRO_MAT.ESTADO (UF, NOME) VALUES ('SP', 'São Paulo');
INSERT INTO KAVRO_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL) VALUES (1, 'Carlos Vendas');
WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 106)
  INSERT INTO KAVRO_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL, LATITUDE, LONGITUDE, ENDERECO, NUMERO, BAIRRO, CIDADE,
    UF, CEP, CGC) SELECT i, 'Cliente ' || i, '0', '0', 'Rua ' || i, i, 'Centro', 'Campinas', 'SP', '13000-' || i,
    '12.345.678/0001-' || i FROM n;
INSERT INTO KAVRO_FIN.LOCAL_ENTREGA (SEQUENCIAL_LOCAL_ENTREGA, CODIGO_CLIENTE, LATITUDE, LONGITUDE) VALUES (500, 101, '9', '9');
INSERT INTO KAVRO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, PESO_LIQUIDO, TIPO_UNIDADE_MEDIDA, SITUACAO)
  VALUES (1, 'P1', 'Produto Um', 2.5, 'U', 0);
COMMIT;
)";

struct Commit {
    long passo, fim;  // the step counts at its start and at its statement's end
    int arquivos;     // schema files it wrote
};

struct Rastro {
    std::vector<Commit> commits;
    long passos = 0;
    QString resultado;
    std::vector<QString> estados;  // the state before the operation, then after each of its commits
};

class CommitAtomico : public ::testing::Test {
protected:
    // The children inherit the usual umask: their files are private anyway.
    CommitAtomico() : umaskAnterior(::umask(022)) {
        host.Conexao()->executaScript(QString::fromUtf8(SEMENTE));
        apoio::CadastroRoteirizacao cadastro(host.conexaoDono());
        // The import's orders, 1002 with a delivery place...
        for (qint64 p = 1001; p <= 1007; ++p)
            cadastro.pedido(p, 1,
                            {{"CODIGO_CLIENTE", p - 901},
                             {"SEQUENCIAL_LOCAL_ENTREGA", p == 1002 ? rtl::Variant(500) : rtl::Variant()},
                             {"SITUACAO", "A"}});
        // ...and three closed orders for the export run, an item each.
        for (qint64 p = 3001; p <= 3003; ++p)
            cadastro
                .pedido(p, 1,
                        {{"CODIGO_CLIENTE", p - 2900},
                         {"CODIGO_REPRESENTANTE", 1},
                         {"FECHADO", 1},
                         {"SITUACAO", "L"},
                         {"DATA_EMISSAO", "2026-12-10 09:00:00"}})
                .item(p, p, {{"SEQUENCIAL_PRODUTO", 1}, {"QUANTIDADE", 3}, {"VALOR_UNITARIO", 9.9}});
        molde = host.pasta();
    }
    ~CommitAtomico() override { ::umask(umaskAnterior); }

    // A fresh copy of the seeded database; every copy has a path of the
    // same length, so the runs write the same steps.
    QString copia() {
        const QString pasta = trabalho.filePath(QStringLiteral("copia-%1").arg(++copias, 3, 10, QLatin1Char('0')));
        EXPECT_TRUE(QDir().mkpath(pasta));
        for (const QString& nome : QDir(molde).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(QFile::copy(QDir(molde).filePath(nome), QDir(pasta).filePath(nome))) << nome.toStdString();
        return pasta;
    }

    // The child on its own copy; its exit code.
    int executa(const QString& operacao, const QString& pasta, long limite, const QString& entrada) {
        QDir(arquivos()).removeRecursively();
        QProcess filho;
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.start(QStringLiteral(KAVRO_FILHO_COMMIT),
                    {operacao, pasta, trabalho.path(), QString::number(limite), entrada});
        EXPECT_TRUE(filho.waitForFinished(120000)) << operacao.toStdString() << " N=" << limite;
        EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
        return filho.exitCode();
    }

    QString arquivos() const { return trabalho.filePath(QStringLiteral("arquivos")); }

    // The dry run: the operation's commits and the states between them.
    Rastro ensaio(const QString& operacao, const QString& entrada) {
        Rastro r;
        EXPECT_EQ(executa(operacao, copia(), 0, entrada), 0);
        QFile f(trabalho.filePath(QStringLiteral("rastro.txt")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const QList<QByteArray> p = linha.split(' ');
            if (p[0] == "commit")
                r.commits.push_back({p[1].toLong(), p[2].toLong(), p[3].toInt()});
            else if (p[0] == "passos")
                r.passos = p[1].toLong();
            else if (p[0] == "resultado")
                r.resultado = QString::fromUtf8(linha.mid(10));
        }
        for (size_t k = 0; k <= r.commits.size(); ++k) {
            QFile e(trabalho.filePath(QStringLiteral("estado%1.txt").arg(k)));
            EXPECT_TRUE(e.open(QIODevice::ReadOnly)) << k;
            r.estados.push_back(QString::fromUtf8(e.readAll()));
        }
        return r;
    }

    // Kills at each N; every state left must be the one before or after the
    // commit in progress. How many kills left each state (by its index).
    std::map<size_t, int> mataEm(const QString& operacao, const QString& entrada, const Rastro& r,
                                 const std::vector<long>& ns) {
        std::map<size_t, int> deixados;
        for (long n : ns) {
            const QString pasta = copia();
            const int codigo = executa(operacao, pasta, n, entrada);
            EXPECT_EQ(codigo, CODIGO_MORTE) << "N=" << n;
            if (codigo != CODIGO_MORTE) continue;
            // What the kill left beside the schema files is as private as they are.
            for (const QString& nome : QDir(pasta).entryList(QDir::Files | QDir::Hidden)) {
                struct stat st {};
                ::stat(QFile::encodeName(QDir(pasta).filePath(nome)).constData(), &st);
                EXPECT_EQ(st.st_mode & 0777, 0600u) << nome.toStdString();
                if (nome.contains(QLatin1String("-mj"))) ++superDiariosDeixados;
            }
            const QString estado = apoio::retratoBanco(pasta, false);
            EXPECT_TRUE(estado.startsWith(QStringLiteral("ok\n")))
                << "N=" << n << ": " << estado.left(300).toStdString();
            // Commits begun before the step: the last of them may or may not have completed.
            const size_t k =
                std::count_if(r.commits.begin(), r.commits.end(), [n](const Commit& c) { return c.passo < n; });
            if (estado == r.estados[k])
                ++deixados[k];
            else if (k > 0 && estado == r.estados[k - 1])
                ++deixados[k - 1];
            else
                ADD_FAILURE() << operacao.toStdString() << " morto no passo " << n << ", no commit " << k
                              << ": o banco não ficou nem antes nem depois dele";
        }
        return deixados;
    }

    // Up to `quantos` steps spread over (de, ate], both ends included.
    static std::vector<long> espalha(long de, long ate, long quantos) {
        std::set<long> ns;
        for (long i = 0; i < quantos; ++i) ns.insert(de + 1 + (ate - de - 1) * i / std::max(1L, quantos - 1));
        return {ns.begin(), ns.end()};
    }

    mode_t umaskAnterior;
    apoio::HostTeste host;
    QString molde;
    int superDiariosDeixados = 0;
    QTemporaryDir trabalho;
    int copias = 0;
};

TEST_F(CommitAtomico, ImportacaoMortaNoCommitFicaAntesOuDepoisEmTodosOsEsquemas) {
    const QString resposta =
        QStringLiteral(KAVRO_DADOS_TESTE "/resposta_pathfind_classico/rotas/pathfind_classico.txt");
    const Rastro r = ensaio(QStringLiteral("importacao"), resposta);
    ASSERT_TRUE(r.resultado.contains(QStringLiteral("Arquivo importado com sucesso!"))) << r.resultado.toStdString();
    // The import's own commit writes the load records, the orders, the tolls,
    // the coordinates and its keys: several schema files.
    const auto principal =
        std::find_if(r.commits.begin(), r.commits.end(), [](const Commit& c) { return c.arquivos > 1; });
    ASSERT_NE(principal, r.commits.end());
    const size_t indice = principal - r.commits.begin();
    const long inicio = principal->passo, fim = principal->fim;
    ASSERT_GT(fim - inicio, 4);
    // Spread over the commit, every one of its last steps (the super-journal
    // deleted, then each file's journal), and one while still journaling.
    std::vector<long> ns = espalha(inicio, fim - 8, 10);
    for (long n = fim - 7; n <= fim; ++n) ns.push_back(n);
    if (inicio > 1) ns.insert(ns.begin(), inicio - 1);
    const auto deixados = mataEm(QStringLiteral("importacao"), resposta, r, ns);
    // Kills on both sides of the commit point.
    EXPECT_EQ(deixados.count(indice), 1u);
    EXPECT_EQ(deixados.count(indice + 1), 1u);
    EXPECT_GT(superDiariosDeixados, 0);
}

TEST_F(CommitAtomico, RegistrosDaExportacaoMortosNoCommitFicamAntesOuDepois) {
    const Rastro r = ensaio(QStringLiteral("exportacao"), arquivos());
    ASSERT_TRUE(r.resultado.startsWith(QStringLiteral("3 "))) << r.resultado.toStdString();
    // The run's records are one commit: every kill leaves them all or none.
    ASSERT_EQ(r.commits.size(), 1u);
    const auto deixados = mataEm(QStringLiteral("exportacao"), arquivos(), r, espalha(0, r.passos, 12));
    EXPECT_EQ(deixados.size(), 2u);
}

// Company 1 on Ravex (API 10) against the stand-in of this process: orders
// 5001 and 5002 of two new clients of one new type, two items each of two
// new products.
class EnvioRavexAtomico : public CommitAtomico {
protected:
    static inline const QString USUARIO_RAVEX = QStringLiteral("usuario.ravex"), SENHA_RAVEX = QStringLiteral("senha");
    EnvioRavexAtomico() {
        host.executa(
            QStringLiteral("UPDATE KAVRO_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'X', ID_API_RAVEX = 10, "
                           "ID_EMPRESA_RAVEX = 'un-1' WHERE CODIGO_EMPRESA = 1"));
        using apoio::campo;
        apoio::CadastroMonitoramento cadastro(host.conexaoDono());
        cadastro.api(10, {campo("NOME", "Ravex"), campo("URL", par.endereco() + QStringLiteral("/ravex/")),
                          campo("USUARIO", USUARIO_RAVEX), campo("SENHA", SENHA_RAVEX)});
        apoio::cadastraConsoleRavex(host, 10, 1);
        cadastro.tipoCliente(1, {campo("DESCRICAO", "Varejo")});
        for (const auto& [sequencial, codigo, descricao, unidade, bruto, liquido, tipo] :
             {std::tuple{11, "P-11", "Arroz", "FD", 5.2, rtl::Variant(5), "K"},
              {12, "P-12", "Feijão", "UN", 1.05, rtl::Variant(1), "U"}})
            cadastro.produto(sequencial, {campo("CODIGO_PRODUTO", codigo), campo("DESCRICAO", descricao),
                                          campo("UNIDADE_MEDIDA_INDEA", unidade), campo("PESO_BRUTO", bruto),
                                          campo("PESO_LIQUIDO", liquido), campo("TIPO_UNIDADE_MEDIDA", tipo)});
        for (int k = 0; k < 2; ++k) {
            apoio::clienteRavex(host, 201 + k);
            apoio::pedidoRavex(host, 1, 5001 + k, 201 + k);
            apoio::itemRavex(host, 6001 + 2 * k, 5001 + k, 11, 2);
            apoio::itemRavex(host, 6002 + 2 * k, 5001 + k, 12, 3);
        }
    }
    // A stand-in that numbers its ids from the start again.
    void servicoNovo() {
        ravex.reset();
        ravex = std::make_unique<apoio::RavexTeste>(par, USUARIO_RAVEX, SENHA_RAVEX);
    }
    std::map<QString, int> chamadas() const {
        std::map<QString, int> r;
        for (const QString& recurso : ravex->recursosChamados()) ++r[recurso];
        return r;
    }
    // The child's result in a folder's run: "<orders sent> <ids missing>".
    QString resultadoDe(const QString& pasta) {
        EXPECT_EQ(executa(QStringLiteral("ravex"), pasta, 0, QStringLiteral("-")), 0);
        QFile f(trabalho.filePath(QStringLiteral("rastro.txt")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& linha : f.readAll().split('\n'))
            if (linha.startsWith("resultado ")) return QString::fromUtf8(linha.mid(10)).section(u'|', 0, 0);
        return QString();
    }

    apoio::ParLocal par{apoio::ParLocal::Opcoes{.comprime = false}};
    std::unique_ptr<apoio::RavexTeste> ravex = std::make_unique<apoio::RavexTeste>(par, USUARIO_RAVEX, SENHA_RAVEX);
};

TEST_F(EnvioRavexAtomico, MortoEmQualquerPassoGuardaCadaChamadaERetomaSemRepetir) {
    servicoNovo();
    const Rastro r = ensaio(QStringLiteral("ravex"), QStringLiteral("-"));
    ASSERT_EQ(r.resultado.section(u'|', 0, 0), QStringLiteral("2 0"));
    const std::map<QString, int> feitas = chamadas();
    int total = 0;
    for (const auto& [recurso, n] : feitas) total += n;
    // The login, then for the first order its client type, state, city,
    // client, two products, the order and two items; the second order needs
    // no type nor products. One commit per call, nothing else commits.
    EXPECT_EQ(total, 16);
    EXPECT_EQ(r.commits.size(), size_t(total));

    // Spread over the run, and the first step of every call's commit, when
    // the answer has come and its writes wait in the transaction.
    std::vector<long> ns = espalha(0, r.passos, 6);
    for (const Commit& c : r.commits) ns.push_back(c.passo + 1);
    std::sort(ns.begin(), ns.end());
    ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
    for (long n : ns) {
        SCOPED_TRACE(n);
        servicoNovo();
        const QString pasta = copia();
        ASSERT_EQ(executa(QStringLiteral("ravex"), pasta, n, QStringLiteral("-")), CODIGO_MORTE);
        // What a killed call committed is whole: its id with its entry.
        const QString estado = apoio::retratoBanco(pasta, false);
        const size_t k =
            std::count_if(r.commits.begin(), r.commits.end(), [n](const Commit& c) { return c.passo < n; });
        EXPECT_TRUE(estado == r.estados[k] || (k > 0 && estado == r.estados[k - 1]));
        const std::map<QString, int> mortas = chamadas();

        ravex->limpa();
        EXPECT_EQ(resultadoDe(pasta), QStringLiteral("2 0"));
        // Only the call the kill caught between its answer and its commit goes twice.
        int repetidas = 0;
        std::map<QString, int> juntas = chamadas();
        for (const auto& [recurso, m] : mortas) juntas[recurso] += m;
        for (const auto& [recurso, m] : juntas) {
            const auto it = feitas.find(recurso);
            const int esperadas = it == feitas.end() ? 0 : it->second;
            EXPECT_GE(m, esperadas) << recurso.toStdString();
            repetidas += m - esperadas;
        }
        EXPECT_LE(repetidas, 1);
    }
}

}  // namespace
