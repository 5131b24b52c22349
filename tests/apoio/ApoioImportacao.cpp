/*
 * Fills the host's database with one fixed set of rows for the route-import tests and builds the
 * text such an import reads. The fixture's constructor seeds first and then clears the calls and
 * failures the host holds, so seeding leaves no trace in what a test checks. The line builders
 * return text without a line end; comFinais joins such lines into bytes, which escreve can put in
 * the test's folder.
 */
#include "tests/apoio/ApoioImportacao.h"

#include <QDir>
#include <QFile>

#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/ConexaoSqlite.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/RetratoBanco.h"

namespace apoio {

void semeiaImportacao(HostTeste& host) {
    CadastroRoteirizacao cadastro(host.conexaoDono());
    // The ids tie these rows together: company 1 shares its CNPJ with entity 50, which supplier
    // 900 points to, and its toll expense type 30 is the TIPO_DESPESA row below. Vehicle 11 has a
    // plate with a space at each end, and vehicle 13 is the one marked "I".
    cadastro.empresa(1, {{"RAZAO_SOCIAL", "Laticínios Campo Verde"}, {"CNPJ", "11222333000181"}})
        .empresa(2, {{"RAZAO_SOCIAL", "Outra Empresa"}, {"CNPJ", "99888777000100"}})
        .parametros(1, {{"LAYOUT_EXPORTACAO_DADOS", 3},
                        {"ID_TIPO_DESPESA_PEDAGIO", 30},
                        {"FRETE_PADRAO", 2},
                        {"ATUALIZAR_COORDENADAS_CLIENTE", 1},
                        {"ID_CATEGORIA_VIAGEM", 7}})
        .linha(QStringLiteral("KAVRO_VEN.ENTIDADE"),
               {{"ID_ENTIDADE", 50}, {"NOME", "Campo Verde"}, {"CPF_CNPJ", "11222333000181"}})
        .linha(QStringLiteral("KAVRO_MAT.FORNECEDOR"), {{"CODIGO_FORNECEDOR", 900}, {"ID_ENTIDADE", 50}})
        .linha(QStringLiteral("KAVRO_FRO.TIPO_DESPESA"), {{"SEQUENCIAL_TIPO_DESPESA", 30},
                                                          {"DESCRICAO", "Pedágio"},
                                                          {"ID_GRUPO_DESPESA", 4},
                                                          {"NECESSITA_APROVACAO", 1}})
        .veiculo(10, QStringLiteral("ABC-1234"), {{"CODIGO_PROPRIETARIO", 5}, {"ATIVO_INATIVO", "A"}})
        .veiculo(11, QStringLiteral(" DEF-5678 "), {{"CODIGO_PROPRIETARIO", 6}, {"ATIVO_INATIVO", "A"}})
        .veiculo(12, QStringLiteral("GHI-9012"), {{"CODIGO_PROPRIETARIO", 7}, {"ATIVO_INATIVO", "A"}})
        .veiculo(13, QStringLiteral("ZZZ-9999"), {{"CODIGO_PROPRIETARIO", 8}, {"ATIVO_INATIVO", "I"}});
    for (int i = 0; i <= 6; ++i) {
        const QString n = QString::number(i);
        cadastro.cliente(100 + i, {{"RAZAO_SOCIAL", QStringLiteral("C10") + n}, {"LATITUDE", n}, {"LONGITUDE", n}});
    }
    // Client 101 has coordinates 1 and 1 of its own, so the 9s show which of the two places was
    // used for order 1002, the one that names place 500.
    cadastro.localEntrega(500, 101, {{"LATITUDE", "9"}, {"LONGITUDE", "9"}});
    const struct {
        int pedido, empresa, cliente;
        rtl::Variant local;
        const char* situacao;
    } pedidos[] = {{1001, 1, 100, {}, "A"}, {1002, 1, 101, 500, "A"}, {1003, 1, 102, {}, "A"}, {1004, 1, 103, {}, "A"},
                   {1005, 1, 104, {}, "A"}, {1006, 1, 105, {}, "A"},  {1007, 1, 106, {}, "A"}, {1010, 1, 100, {}, "C"},
                   {1012, 1, 100, {}, "R"}, {2001, 2, 100, {}, "A"}};
    for (const auto& p : pedidos)
        cadastro.pedido(
            p.pedido, p.empresa,
            {{"CODIGO_CLIENTE", p.cliente}, {"SEQUENCIAL_LOCAL_ENTREGA", p.local}, {"SITUACAO", p.situacao}});
    // An order already in a load record.
    cadastro.romaneio(77, 1).pedido(1011, 1, {{"CODIGO_CLIENTE", 100}, {"SITUACAO", "A"}, {"SEQUENCIAL_ROMANEIO", 77}});
}

BaseImportacao::BaseImportacao(bd::Motor motor) : ModuloSobreHost(1, motor) {
    semeiaImportacao(host);
    host::EstadoHost::instancia().limpaChamadas();
    host::EstadoHost::instancia().limpaFalhas();
}

// The host state is a single shared instance, so a failure set by one test would otherwise reach
// the next.
BaseImportacao::~BaseImportacao() { host::EstadoHost::instancia().limpaFalhas(); }

QString BaseImportacao::retrato() { return retratoBanco(*host.conexaoDono()); }

QString BaseImportacao::dados(const QString& nome) { return QStringLiteral(KAVRO_RAIZ "/tests/dados/") + nome; }

QByteArray BaseImportacao::leArquivo(const QString& caminho) {
    QFile f(caminho);
    // EXPECT_TRUE does not stop the test: a file that cannot be opened is reported and the caller
    // gets empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll();
}

QString BaseImportacao::escreve(const QString& nome, const QByteArray& conteudo) {
    const QString caminho = host.pastaTrabalho() + u'/' + nome;
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(conteudo);
    return caminho;
}

// The line has 90 characters; counting from 1, the plate is in 8-15, the deliveries in 25-26, the
// distance in 76-83 and the toll in 84-90. Longer values lose their right end so that later
// columns stay in place: 123 deliveries become "12".
QString cabecalho(const QString& placa, int entregas, const QString& distancia, const QString& pedagio) {
    return QStringLiteral("HEADER ") + placa.leftJustified(8, u' ', true) + QString(9, u' ') +
           QString::number(entregas).rightJustified(2, u' ', true) + QString(49, u' ') +
           distancia.rightJustified(8, u' ', true) + pedagio.rightJustified(7, u' ', true);
}

// Counting from 1, the plate is in 8-15, ordem in 17-19, the client in 20-34, the order number in
// 44-58, the latitude in 62-71 and the longitude in 73-82. Coordinates left out become ten spaces
// each, so the length stays 82.
QString pedidoClassico(const QString& placa, int ordem, int cliente, int pedido, const QString& lat,
                       const QString& lon) {
    return QString(7, u' ') + placa.leftJustified(8, u' ', true) + u' ' +
           QString::number(ordem).rightJustified(3, u' ', true) + QString::number(cliente).rightJustified(15, u' ') +
           QString(9, u' ') + QString::number(pedido).rightJustified(15, u' ') + QString(3, u' ') +
           lat.leftJustified(10, u' ', true) + u' ' + lon.leftJustified(10, u' ', true);
}

QByteArray comFinais(const QStringList& linhas, const char* fim) {
    QByteArray b;
    for (const QString& l : linhas) b += rtl::paraWindows1252(l) + fim;
    return b;
}

}  // namespace apoio
