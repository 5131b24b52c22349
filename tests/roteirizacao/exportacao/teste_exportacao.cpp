/*
 * Runs the routing exports against a test database with a fixed clock and checks the files they
 * write, byte by byte where a golden copy exists. The fixture registers clients, products and
 * orders, puts the chosen numbers in a shared selection list and hands unopened queries to the
 * exporters, which write into a temporary folder. Field formatting is tested first and alone,
 * since the fixed-width records depend on it. The last group covers the table that remembers which
 * orders and clients were sent, where a repeated record must update its row and a failure must
 * leave nothing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>
#include <optional>
#include <string_view>

#include "base/U_RotinasBD.h"
#include "host/FuncoesHost.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/LinhasMemoria.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/U_ArquivoRemessa.h"
#include "roteirizacao/U_ExportacaoGenerica.h"
#include "roteirizacao/U_ExportacaoPathFindClientes.h"
#include "roteirizacao/U_ExportacaoPathFindPedidos.h"
#include "roteirizacao/U_ExportacaoPathFindProdutos.h"
#include "roteirizacao/U_ExportacaoPathFindVeiculos.h"
#include "roteirizacao/U_RegistrosIntegracao.h"
#include "tests/apoio/Arquivos.h"
#include "tests/apoio/BancoTeste.h"
#include "tests/apoio/CadastroRoteirizacao.h"
#include "tests/apoio/DialogosRoteiro.h"
#include "tests/apoio/ModuloSobreHost.h"
#include "tests/apoio/ProgressoTeste.h"
#include "tests/apoio/RelogioTeste.h"

namespace {

using apoio::conteudo;

// The macro has to be a string literal supplied by the build, because it is joined to the folder
// name at compile time.
const QString DADOS = QStringLiteral(KAVRO_DADOS_TESTE "/exportacao/");

// Splits on LF only. A file that ends with a line break gives one empty last piece, which is
// dropped; an empty file therefore gives an empty list and not one blank line.
QList<QByteArray> linhas(const QString& caminho) {
    QList<QByteArray> r = conteudo(caminho).split('\n');
    if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
    return r;  // each still ends with its CR
}

// A file compared byte for byte with its golden copy in tests/dados/exportacao.
void comparaComDourado(const QString& caminho, const QString& dourado) {
    EXPECT_EQ(conteudo(caminho), conteudo(DADOS + dourado)) << caminho.toStdString() << " x " << dourado.toStdString();
}

// The module over the host's session, the server's clock at 14/12/2026 22:15:30.
class Exportacao : public ::testing::Test, protected apoio::ModuloSobreHost {
protected:
    // The engine is a parameter so that derived fixtures can run the same cases on another one;
    // plain TEST_F cases use SQLite.
    explicit Exportacao(bd::Motor motor = bd::Motor::SQLite) : ModuloSobreHost(1, motor) {
        // The clock offset lives in a process-wide object, so it is set back to zero for each
        // test; a value left by another one would change the dates in the file names.
        host::EstadoHost::instancia().defineDeslocamentoRelogio(0);
        // Only the path is made here, not the folder. The PathFind exports create it themselves,
        // while the generic writer needs it to exist.
        pasta = QDir(saida.path()).filePath(QStringLiteral("remessa/exportacao"));
    }

    // Leaves the query closed: the exporters open it themselves. A test that walks the rows on its
    // own must call Open.
    void consulta(bd::TQuery& q, const QString& sql) {
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().SetText(sql);
    }

    // Clients with accents, a long street, a delivery location and a foreign
    // one; products; orders of two companies with their items.
    void cadastra() {
        // Order 1002 is the indirect case: its buyer 999 is not registered here, and it goes to
        // shipping client 456 at delivery location 9. Order 1004 belongs to company 2, and product
        // 3 is the inactive one. The golden files depend on these rows, so a changed value here
        // means new golden copies; tests that need more data add it after this call.
        const rtl::Variant nulo;
        apoio::CadastroRoteirizacao(host.conexaoDono())
            .empresa(1, {{"RAZAO_SOCIAL", "Laticínios Campo Verde"}})
            .empresa(2, {{"RAZAO_SOCIAL", "Outra"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "SP"}, {"NOME", "São Paulo"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "MG"}, {"NOME", "Minas Gerais"}})
            .linha(QStringLiteral("KAVRO_MAT.ESTADO"), {{"UF", "EX"}, {"NOME", "Exterior"}})
            .linha(QStringLiteral("KAVRO_FIN.TIPO_CADASTRO"),
                   {{"CODIGO_TIPO_CADASTRO", 1}, {"CODIGO", "VAREJO01"}, {"DESCRICAO", "Varejo"}})
            .linha(QStringLiteral("KAVRO_FIN.REPRESENTANTE"), {{"CODIGO_REPRESENTANTE", 7},
                                                               {"RAZAO_SOCIAL", "CONCEIÇÃO REPRESENTAÇÕES LTDA"},
                                                               {"NOME_FANTASIA", "Conceição"}})
            .cliente(123, {{"RAZAO_SOCIAL", "JOSÉ DA CONCEIÇÃO & FILHOS COMÉRCIO DE ALIMENTOS"},
                           {"ENDERECO", "AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA"},
                           {"NUMERO", "1500"},
                           {"BAIRRO", "Centro (Sé)"},
                           {"CIDADE", "São Paulo"},
                           {"UF", "SP"},
                           {"CEP", "01310-100"},
                           {"LATITUDE", "-23.550520123"},
                           {"LONGITUDE", "-46.633308"},
                           {"SITUACAO", "A"},
                           {"CGC", "12.345.678/0001-95"},
                           {"CODIGO_TIPO_CADASTRO", 1}})
            .cliente(456, {{"RAZAO_SOCIAL", "Mercado Boa Vista"},
                           {"ENDERECO", "Rua Principal"},
                           {"NUMERO", nulo},
                           {"BAIRRO", "Vila Nova"},
                           {"CIDADE", "Uberlândia"},
                           {"UF", "MG"},
                           {"CEP", "38400-000"},
                           {"LATITUDE", nulo},
                           {"LONGITUDE", nulo},
                           {"SITUACAO", "I"},
                           {"CGC", "98.765.432/0001-10"},
                           {"CODIGO_TIPO_CADASTRO", 1}})
            .cliente(789, {{"RAZAO_SOCIAL", "Importadora Lisboa"},
                           {"ENDERECO", "Rua Augusta"},
                           {"NUMERO", "10"},
                           {"BAIRRO", "Baixa"},
                           {"CIDADE", "Lisboa"},
                           {"UF", "EX"},
                           {"CEP", nulo},
                           {"LATITUDE", nulo},
                           {"LONGITUDE", nulo},
                           {"SITUACAO", "A"},
                           {"CGC", nulo},
                           {"CODIGO_TIPO_CADASTRO", nulo}})
            .localEntrega(9, 456,
                          {{"ENDERECO", "Rua das Flores"},
                           {"NUMERO", "22"},
                           {"BAIRRO", "Jardim\tAmérica"},
                           {"CIDADE", "Belo Horizonte"},
                           {"UF", "MG"},
                           {"CEP", "30140-071"},
                           {"LATITUDE", "-19.9"},
                           {"LONGITUDE", "-43.95"}})
            .produto(1, {{"CODIGO_PRODUTO", "P001"},
                         {"DESCRICAO", "Requeijão Cremoso 200g"},
                         {"SEQUENCIAL_LINHA", 3},
                         {"QUANTIDADE_CAIXA", 24},
                         {"PESO_BRUTO", 5.25},
                         {"PESO_LIQUIDO", 4.8},
                         {"CODIGO_UNIDADE_MEDIDA", "UN"},
                         {"TIPO_UNIDADE_MEDIDA", "U"},
                         {"TIPO_CLASSIFICACAO", "CCO"},
                         {"SITUACAO", 0}})
            .produto(2, {{"CODIGO_PRODUTO", "P002"},
                         {"DESCRICAO", "Queijo Minas Frescal Peça Inteira de Aproximadamente 1kg"},
                         {"SEQUENCIAL_LINHA", 4},
                         {"QUANTIDADE_CAIXA", 6},
                         {"PESO_BRUTO", 7.5},
                         {"PESO_LIQUIDO", 6},
                         {"CODIGO_UNIDADE_MEDIDA", "KG"},
                         {"TIPO_UNIDADE_MEDIDA", "P"},
                         {"TIPO_CLASSIFICACAO", nulo},
                         {"SITUACAO", 0}})
            .produto(3, {{"CODIGO_PRODUTO", "P003"},
                         {"DESCRICAO", "Manteiga Antiga"},
                         {"SEQUENCIAL_LINHA", 4},
                         {"QUANTIDADE_CAIXA", 12},
                         {"PESO_BRUTO", 3},
                         {"PESO_LIQUIDO", 2.5},
                         {"CODIGO_UNIDADE_MEDIDA", "UN"},
                         {"TIPO_UNIDADE_MEDIDA", "U"},
                         {"TIPO_CLASSIFICACAO", nulo},
                         {"SITUACAO", 1}})
            .pedido(1001, 1,
                    {{"CODIGO_CLIENTE", 123},
                     {"CODIGO_CLIENTE_REMESSA", nulo},
                     {"SEQUENCIAL_LOCAL_ENTREGA", nulo},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-10 00:00:00"},
                     {"DATA_ENTREGA", "2026-12-15 00:00:00"}})
            .pedido(1002, 1,
                    {{"CODIGO_CLIENTE", 999},
                     {"CODIGO_CLIENTE_REMESSA", 456},
                     {"SEQUENCIAL_LOCAL_ENTREGA", 9},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-11 00:00:00"},
                     {"DATA_ENTREGA", nulo}})
            .pedido(1003, 1,
                    {{"CODIGO_CLIENTE", 789},
                     {"CODIGO_CLIENTE_REMESSA", nulo},
                     {"SEQUENCIAL_LOCAL_ENTREGA", nulo},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-12 00:00:00"},
                     {"DATA_ENTREGA", "2026-12-16 00:00:00"}})
            .pedido(1004, 2,
                    {{"CODIGO_CLIENTE", 123},
                     {"CODIGO_CLIENTE_REMESSA", nulo},
                     {"SEQUENCIAL_LOCAL_ENTREGA", nulo},
                     {"CODIGO_REPRESENTANTE", 7},
                     {"SITUACAO", "L"},
                     {"DATA_EMISSAO", "2026-12-12 00:00:00"},
                     {"DATA_ENTREGA", nulo}})
            .item(1, 1001,
                  {{"SEQUENCIAL_PRODUTO", 1},
                   {"QUANTIDADE", 10},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 12.5},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(2, 1001,
                  {{"SEQUENCIAL_PRODUTO", 2},
                   {"QUANTIDADE", 12},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 31.9},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(3, 1001,
                  {{"SEQUENCIAL_PRODUTO", 3},
                   {"QUANTIDADE", 2},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 9.99},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(4, 1002,
                  {{"SEQUENCIAL_PRODUTO", 2},
                   {"QUANTIDADE", 3},
                   {"QUANTIDADE_PESO", 3.25},
                   {"VALOR_UNITARIO", 30},
                   {"EXPEDIDO", 1},
                   {"MODO_EMBARQUE", "C"}})
            .item(5, 1003,
                  {{"SEQUENCIAL_PRODUTO", 1},
                   {"QUANTIDADE", 1},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 12.5},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}})
            .item(6, 1004,
                  {{"SEQUENCIAL_PRODUTO", 1},
                   {"QUANTIDADE", 1},
                   {"QUANTIDADE_PESO", nulo},
                   {"VALOR_UNITARIO", 12.5},
                   {"EXPEDIDO", 0},
                   {"MODO_EMBARQUE", nulo}});
        // List 1 holds the selected orders and is shared state outside the fixture, so it is
        // emptied before it is filled. Order 1004 is put in on purpose: it is then the query's
        // company filter that keeps it out, not the selection.
        LimpaClausulaIn(1);
        for (int pedido : {1001, 1002, 1003, 1004}) InsereClausulaIn(1, rtl::Variant(pedido));
    }

    // The three files of an export run, in the run's order.
    struct Nomes {
        QString clientes, pedidos;
    };
    // The clients go first and the orders last, which the last progress label shows. The product
    // file's name is not returned, so tests that need it build it from the date.
    Nomes exportaPathFind() {
        bd::TQuery clientes, produtos, pedidos, itens;
        consulta(clientes, roteirizacao::sqlRemessaCliente());
        consulta(produtos, roteirizacao::sqlRemessaProduto());
        consulta(pedidos, roteirizacao::sqlRemessaPedido());
        consulta(itens, roteirizacao::sqlRemessaItensPedido());
        Nomes n;
        n.clientes = ExportaClientesPathFind(pasta, 1, clientes, progresso);
        ExportaProdutosPathFind(pasta, 1, false, produtos, progresso);
        n.pedidos = ExportaPedidosPathFind(pasta, 1, pedidos, itens, progresso);
        return n;
    }

    QString arquivo(const QString& nome) const { return QDir(pasta).filePath(nome); }

    // Both name styles come from this instant: 14-12-2026 in the PathFind files and
    // 14122026_221530 in the generic ones.
    apoio::RelogioTeste relogio{QDateTime(QDate(2026, 12, 14), QTime(22, 15, 30))};
    QTemporaryDir saida;
    // Not constant, because one test points it at a place where no folder can be made.
    QString pasta;
    // Keeps the labels, the last maximum and whether the progress was hidden, so a test can check
    // that it is hidden after success and after failure alike.
    apoio::ProgressoGravado progresso;
    // Records the messages the exporters show, with text and icon, for the tests to compare.
    apoio::DialogosRoteiro dialogos;
};

// The export run on both engines (Motores/ExportacaoNosMotores.Case/sqlite, .../postgresql).
class ExportacaoNosMotores : public Exportacao, public ::testing::WithParamInterface<bd::Motor> {
protected:
    // GetParam can be used this early because GoogleTest sets the parameter before it constructs
    // the fixture.
    ExportacaoNosMotores() : Exportacao(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Motores, ExportacaoNosMotores, ::testing::ValuesIn(apoio::MOTORES),
                         apoio::NomeDoParametroMotor());

TEST(CamposFixos, FormataCampo) {
    struct Caso {
        const char* texto;
        char tipo;
        int tamanho;
        const char* esperado;
    };
    // The text is trimmed, then filled to the width: 'A' adds blanks on the right and 'N' adds
    // zeros on the left, so "12.50" in 9 places gets four zeros. What is too long loses its right
    // end, whatever the type. In the "Rua A" case the CR and the LF become one blank each, making
    // 13 characters, and one more fills the 14th place.
    const Caso casos[] = {
        {"  abc ", 'A', 5, "abc  "},
        {"12.50", 'N', 9, "000012.50"},
        {"1234567.89", 'N', 9, "1234567.8"},  // the right end goes, numbers too
        {"ABCDEFGHIJKLMNOP", 'A', 15, "ABCDEFGHIJKLMNO"},
        {"", 'A', 3, "   "},
        {"", 'N', 4, "0000"},
        {"   ", 'N', 3, "000"},
        {"\tRua A\r\nfundos\n", 'A', 14, "Rua A  fundos "},  // inner breaks become blanks
        {"\x01 a\x02 b \x7f", 'A', 7, "a\x02 b \x7f "},      // other control characters are trimmed only at the ends
        {"abc", 'N', 0, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(FormataCampo(QString::fromUtf8(c.texto), QChar(c.tipo), c.tamanho), QString::fromUtf8(c.esperado))
            << c.texto;
    // With the last argument false nothing is cut: six characters stay six in a field of three.
    EXPECT_EQ(FormataCampo(QStringLiteral("ABCDEF"), u'A', 3, false), QStringLiteral("ABCDEF"));
}

// A record's bytes against the text path every field takes otherwise: the
// value read by AsString, FormataCampo's rule, then the whole line put into
// the code page at once. Each value stands twice in its record, so a field
// cut inside a character meets the next field as it did within one line.
TEST(CamposFixos, RegistroEmBytesComoOTextoCodificado) {
    using namespace std::literals;
    using rtl::Variant;
    // The expected value is a view with its own length and not a C string, because one case holds
    // a NUL byte that would end a C string early.
    struct Caso {
        const char* coluna;
        Variant valor;
        char tipo;
        int tamanho;
        std::optional<std::string_view> esperado;  // one field; none where the locale writes the value
    };
    // The cases cover text at, below and above the width, empty and NULL values, and characters
    // with their own Windows-1252 byte (ã is E3, € is 80, • is 95). Widths count UTF-16 units
    // before encoding, so "ab😀cd" cut at 3 keeps "ab" and half of the emoji. The smallest 64-bit
    // integer is there because its sign cannot simply be turned round to print the digits.
    const Caso casos[] = {
        {"TEXTO", Variant("  abc "), 'A', 5, "abc  "sv},
        {"TEXTO", Variant("\x01\t abc \r\n"), 'N', 6, "000abc"sv},
        {"TEXTO", Variant("Rua A\r\nfundos\tx"), 'A', 16, "Rua A  fundos x "sv},
        {"TEXTO", Variant("a\x02 b \x7f"), 'A', 8, "a\x02 b \x7f  "sv},
        {"TEXTO", Variant(QString::fromUtf8("a\0b", 3)), 'A', 4, "a\0b "sv},
        {"TEXTO", Variant("ABCDEFGHIJKLMNOP"), 'A', 15, "ABCDEFGHIJKLMNO"sv},
        {"TEXTO", Variant("ABCDEFGHIJKLMNO"), 'A', 15, "ABCDEFGHIJKLMNO"sv},
        {"TEXTO", Variant("12345"), 'N', 3, "123"sv},
        {"TEXTO", Variant("abc"), 'N', 0, ""sv},
        {"TEXTO", Variant(""), 'A', 3, "   "sv},
        {"TEXTO", Variant("   "), 'N', 3, "000"sv},
        {"TEXTO", Variant(), 'N', 4, "0000"sv},
        {"TEXTO", Variant("Requeijão Cremoso"), 'A', 12, "Requeij\xE3o Cr"sv},
        {"TEXTO", Variant("  São\tPaulo "), 'N', 12, "000S\xE3o Paulo"sv},
        {"TEXTO", Variant("Ação"), 'A', 3, "A\xE7\xE3"sv},
        {"TEXTO", Variant("€ 5,00 • ok"), 'A', 12, "\x80 5,00 \x95 ok "sv},
        {"TEXTO", Variant("Ω 1"), 'A', 4, "? 1 "sv},  // outside the code page
        // A character beyond 16 bits takes two places of the width and leaves
        // as one "?"; cut in half, the half is one "?" too.
        {"TEXTO", Variant("ab😀cd"), 'A', 3, "ab?"sv},
        {"TEXTO", Variant("😀x"), 'A', 4, "?x "sv},
        {"INTEIRO", Variant(1002), 'N', 15, "000000000001002"sv},
        {"INTEIRO", Variant(-5), 'N', 4, "00-5"sv},
        {"INTEIRO", Variant(123456789), 'A', 4, "1234"sv},
        {"INTEIRO", Variant(0), 'A', 3, "0  "sv},
        {"INTEIRO", Variant(std::numeric_limits<int64_t>::min()), 'N', 21, "0-9223372036854775808"sv},
        {"INTEIRO", Variant(), 'A', 2, "  "sv},
        {"REAL", Variant(2.5), 'N', 8, std::nullopt},
        {"REAL", Variant(-1234.125), 'A', 6, std::nullopt},
        {"DATA", Variant(rtl::TDateTime::EncodeDateTime(2026, 12, 14, 22, 15, 30)), 'A', 19, std::nullopt},
        {"MOEDA", Variant(rtl::Currency::deCentavos(1250)), 'N', 8, std::nullopt},
        {"LOGICO", Variant(true), 'A', 5, "True "sv},
    };
    // One row in memory is enough: its only column exists so that there is a record to edit, and
    // the declared fields carry the values under test.
    bd::LinhasMemoria uma(1);
    uma.linha().inteiro(0);
    bd::TQuery q;
    q.declaraCampoMemoria(QStringLiteral("TEXTO"), bd::TFieldType::ftString);
    q.declaraCampoMemoria(QStringLiteral("INTEIRO"), bd::TFieldType::ftInteger);
    q.declaraCampoMemoria(QStringLiteral("REAL"), bd::TFieldType::ftFloat);
    q.declaraCampoMemoria(QStringLiteral("DATA"), bd::TFieldType::ftDateTime);
    q.declaraCampoMemoria(QStringLiteral("MOEDA"), bd::TFieldType::ftCurrency);
    q.declaraCampoMemoria(QStringLiteral("LOGICO"), bd::TFieldType::ftBoolean);
    // The fields are declared before this call, as the rows are opened with the field list known
    // by then.
    q.abreLinhas(uma, {QStringLiteral("LINHA")});
    for (const Caso& c : casos) {
        const QString coluna = QString::fromLatin1(c.coluna);
        bd::TField& campo = q.FieldByName(coluna);
        // Every case overwrites the same record. Columns of other cases keep their old values,
        // which does no harm because each record reads only the column of its own case.
        q.Edit();
        campo.SetValue(c.valor);
        q.Post();
        // Built anew for each case, since the column, type and width belong to the record's
        // description and not to the row.
        roteirizacao::RegistroFixo registro(q);
        registro.campo(coluna, QChar(c.tipo), c.tamanho).campo(coluna, QChar(c.tipo), c.tamanho);
        // Starts with a byte of its own to show that the record is added to the end of the buffer
        // and does not replace what is there.
        QByteArray bytes("|");
        registro.acrescenta(bytes);

        // The slower path that serves as reference: read as text, format, then encode. Both copies
        // are joined before encoding, so half an emoji at the end of the first copy meets the
        // first character of the second, just as it would inside one line.
        const QString texto = FormataCampo(campo.AsString(), QChar(c.tipo), c.tamanho);
        const std::string onde = c.coluna + (" " + c.valor.toString().toStdString());
        EXPECT_EQ(bytes, "|" + rtl::paraWindows1252(texto + texto)) << onde;
        // The comparison above would still pass if both paths went wrong in the same way, so a
        // fixed value is checked too. Reals, dates and currency have none, because their text
        // depends on the locale.
        if (c.esperado) {
            EXPECT_EQ(bytes, "|" + QByteArray(c.esperado->data(), c.esperado->size()).repeated(2)) << onde;
        }
    }
}

TEST(CamposFixos, PreencheEsquerdaEDireita) {
    EXPECT_EQ(PreencheEsquerda(QStringLiteral("123"), QStringLiteral(" "), 6), QStringLiteral("   123"));
    EXPECT_EQ(PreencheDireita(QStringLiteral("123"), QStringLiteral(" "), 6), QStringLiteral("123   "));
    // Longer than the field: both keep the left end.
    EXPECT_EQ(PreencheEsquerda(QStringLiteral("1234567"), QStringLiteral(" "), 4), QStringLiteral("1234"));
    EXPECT_EQ(PreencheDireita(QStringLiteral("abcdefg"), QStringLiteral(" "), 4), QStringLiteral("abcd"));
    // An empty text gives a field made only of filling.
    EXPECT_EQ(PreencheEsquerda(QString(), QStringLiteral(" "), 3), QStringLiteral("   "));
}

// Both engines are held to the same golden files, so a difference in sorting, number text or null
// handling between them shows up here.
TEST_P(ExportacaoNosMotores, ArquivosPathFindComoOsDourados) {
    cadastra();
    const Nomes nomes = exportaPathFind();

    EXPECT_EQ(nomes.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026.txt")));
    EXPECT_EQ(nomes.pedidos, arquivo(QStringLiteral("REMESSA_PEDIDO-14-12-2026.txt")));
    comparaComDourado(nomes.clientes, QStringLiteral("REMESSA_CLIENTE.txt"));
    comparaComDourado(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt")), QStringLiteral("REMESSA_PRODUTO.txt"));
    comparaComDourado(nomes.pedidos, QStringLiteral("REMESSA_PEDIDO.txt"));

    // Record lengths (CR included before the LF).
    for (const QByteArray& l : linhas(nomes.clientes)) EXPECT_EQ(l.size(), 237 + 1);
    // The added 1 is the CR, since the split removed only the LF. A fixed length also shows that
    // no accented character took two bytes, as it would in UTF-8.
    for (const QByteArray& l : linhas(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt"))))
        EXPECT_EQ(l.size(), 153 + 1);
    // Four orders were selected and three lines come out.
    const QList<QByteArray> pedidos = linhas(nomes.pedidos);
    ASSERT_EQ(pedidos.size(), 3);  // the other company's order is not there
    // An order line is a head of 118 bytes followed by 68 for each item, so three items give 118 +
    // 204 + 1 = 323. The first line is order 1001, the only one with three items; inactive product
    // 3 still counts as an item there, although it gets no record in the product file.
    EXPECT_EQ(pedidos[0].size(), 118 + 3 * 68 + 1);
    // Accented text leaves as Windows-1252 bytes: the product description is not cleaned.
    EXPECT_TRUE(conteudo(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt"))).contains("Requeij\xE3o"));

    // The whole run of three files shows one message, so the client and product exports must stay
    // silent on success.
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivos gerados com sucesso!")});
    EXPECT_TRUE(progresso.escondido);
    EXPECT_EQ(progresso.rotulos.last(), QStringLiteral("Gerando arquivo ") + nomes.pedidos + QStringLiteral("..."));
    // The last maximum belongs to the order file and equals its three lines.
    EXPECT_EQ(progresso.maximoAtual, 3);
}

// The items of the whole run come from one query, by order number, while the
// file goes by client: each line still carries its own order's items. The
// clients are read once per client and place: a second order of a client
// (here without items) adds no record.
TEST_P(ExportacaoNosMotores, CadaPedidoLevaOsSeusItensECadaClienteVaiUmaVez) {
    cadastra();
    // Order 999 has a lower number than the others but belongs to client 789, so order by number
    // and order by client disagree. Code that pairs items with orders by walking both results side
    // by side would give it the wrong items.
    apoio::CadastroRoteirizacao(host.conexaoDono())
        .pedido(999, 1,
                {{"CODIGO_CLIENTE", 789},
                 {"CODIGO_REPRESENTANTE", 7},
                 {"SITUACAO", "L"},
                 {"DATA_EMISSAO", "2026-12-09 00:00:00"}})
        .item(7, 999, {{"SEQUENCIAL_PRODUTO", 2}, {"QUANTIDADE", 1}, {"VALOR_UNITARIO", 1}, {"EXPEDIDO", 0}})
        .pedido(1005, 1,
                {{"CODIGO_CLIENTE", 123},
                 {"CODIGO_REPRESENTANTE", 7},
                 {"SITUACAO", "L"},
                 {"DATA_EMISSAO", "2026-12-09 00:00:00"}});
    // Added to the four numbers cadastra has already put in the list; clearing it here would lose
    // them.
    for (int pedido : {999, 1005}) InsereClausulaIn(1, rtl::Variant(pedido));
    const QList<QByteArray> dourado = linhas(DADOS + QStringLiteral("REMESSA_PEDIDO.txt"));
    const Nomes nomes = exportaPathFind();
    // Clients 123 and 789 now have two orders each, and the client file must still equal the
    // golden copy made with one each.
    comparaComDourado(nomes.clientes, QStringLiteral("REMESSA_CLIENTE.txt"));
    const QList<QByteArray> escritas = linhas(nomes.pedidos);

    ASSERT_EQ(dourado.size(), 3);
    // Three golden lines plus order 999. Order 1005 has no items and gets no line, so it adds
    // nothing to the count.
    ASSERT_EQ(escritas.size(), 4);
    EXPECT_EQ(escritas[0], dourado[0]);
    EXPECT_EQ(escritas[1], dourado[1]);
    EXPECT_EQ(escritas[3], dourado[2]);
    // Order 999 comes by its client between 1002 and 1003, with its one item.
    EXPECT_EQ(escritas[2].mid(43, 15), QByteArray("000000000000999"));
    // One item: 118 + 68 + 1 = 187 bytes.
    EXPECT_EQ(escritas[2].size(), 118 + 68 + 1);
    // The first item starts right after the head, with the product code in 15 places.
    EXPECT_EQ(escritas[2].mid(118, 15), QByteArray("P002           "));
}

// The product file has one record per distinct item line of an order: two
// items of the same product and quantities are one record, another quantity
// is another, and an inactive product has none.
TEST_P(ExportacaoNosMotores, ProdutosUmRegistroPorLinhaDistintaDeItem) {
    cadastra();
    // Items 8 and 9 are equal and make one record, item 10 differs only in weight (5 against 4.5)
    // and makes a second, item 11 makes the third, and item 12 has the inactive product and makes
    // none.
    apoio::CadastroRoteirizacao(host.conexaoDono())
        .pedido(1005, 1, {{"CODIGO_CLIENTE", 123}, {"SITUACAO", "L"}, {"DATA_EMISSAO", "2026-12-09 00:00:00"}})
        .item(8, 1005, {{"SEQUENCIAL_PRODUTO", 2}, {"QUANTIDADE", 4}, {"QUANTIDADE_PESO", 4.5}})
        .item(9, 1005, {{"SEQUENCIAL_PRODUTO", 2}, {"QUANTIDADE", 4}, {"QUANTIDADE_PESO", 4.5}})
        .item(10, 1005, {{"SEQUENCIAL_PRODUTO", 2}, {"QUANTIDADE", 4}, {"QUANTIDADE_PESO", 5}})
        .item(11, 1005, {{"SEQUENCIAL_PRODUTO", 1}, {"QUANTIDADE", 1}})
        .item(12, 1005, {{"SEQUENCIAL_PRODUTO", 3}, {"QUANTIDADE", 1}});
    // Drops the orders cadastra selected, whose items would add records of their own.
    LimpaClausulaIn(1);
    InsereClausulaIn(1, rtl::Variant(1005));
    exportaPathFind();
    QList<QByteArray> codigos;
    // The product code fills the first 15 bytes of a record; trimming takes its padding away.
    for (const QByteArray& l : linhas(arquivo(QStringLiteral("REMESSA_PRODUTO-14-12-2026.txt"))))
        codigos << l.left(15).trimmed();
    // In description order: "Queijo ..." before "Requeijão ...".
    EXPECT_EQ(codigos, (QList<QByteArray>{"P002", "P002", "P001"}));
}

TEST_P(ExportacaoNosMotores, SegundaExportacaoDoDiaGanhaContadorEPreservaAPrimeira) {
    cadastra();
    const Nomes primeira = exportaPathFind();
    const QByteArray antes = conteudo(primeira.clientes);
    // The rename comes between the runs so that the two client files must differ: the second has
    // to show the new name, and the first has to keep its old bytes.
    host.executa(QStringLiteral("UPDATE KAVRO_FIN.CLIENTE SET RAZAO_SOCIAL = 'Outro Nome'"));
    const Nomes segunda = exportaPathFind();
    // The third run shows that the counter goes on to _2 and does not reuse _1. Three runs of
    // three files make the nine counted at the end.
    const Nomes terceira = exportaPathFind();

    EXPECT_EQ(segunda.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026_1.txt")));
    EXPECT_EQ(segunda.pedidos, arquivo(QStringLiteral("REMESSA_PEDIDO-14-12-2026_1.txt")));
    EXPECT_EQ(terceira.clientes, arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026_2.txt")));
    EXPECT_EQ(conteudo(primeira.clientes), antes);
    EXPECT_TRUE(conteudo(segunda.clientes).contains("Outro Nome"));
    // Nothing left behind under a temporary name.
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files | QDir::Hidden).size(), 9);
}

TEST_F(Exportacao, ArquivoQueSurgeDuranteAGravacaoNaoESobrescrito) {
    // The name is chosen at construction, when it is still free, and the file is written only by
    // grava. The test acts in the gap between the two.
    roteirizacao::ArquivoRemessa remessa(pasta, QStringLiteral("REMESSA_CLIENTE"));
    // Kept before grava, because nome() gives another name once the first choice turns out to be
    // taken.
    const QString escolhido = remessa.nome();
    QFile outro(escolhido);  // another run took the name meanwhile
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("de outra execucao\r\n");
    outro.close();

    remessa.adiciona(QStringLiteral("Conceição"));
    // Must notice that the chosen name now exists and move on to the next counter, leaving the
    // other run's file as it is.
    remessa.grava();
    EXPECT_EQ(remessa.nome(), arquivo(QStringLiteral("REMESSA_CLIENTE-14-12-2026_1.txt")));
    EXPECT_EQ(conteudo(escolhido), QByteArray("de outra execucao\r\n"));
    // The line was added without an ending: the writer supplies CR and LF and encodes the text, so
    // ç and ã leave as one byte each.
    EXPECT_EQ(conteudo(remessa.nome()), QByteArray("Concei\xE7\xE3o\r\n"));
}

TEST_F(Exportacao, PastaQueNaoPodeSerCriadaMostraAMensagemDoEscritor) {
    cadastra();
    // A plain file stands where a parent folder would be needed, so creating the folder fails
    // without depending on the user's permissions.
    QFile bloqueio(QDir(saida.path()).filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    pasta = bloqueio.fileName() + QStringLiteral("/remessa");  // a folder under a file

    bd::TQuery clientes;
    consulta(clientes, roteirizacao::sqlRemessaCliente());
    // The exporter shows its message first and then throws EAbort, so the caller learns that the
    // run stopped. A caller that showed this exception as well would report the failure twice.
    EXPECT_THROW(ExportaClientesPathFind(pasta, 1, clientes, progresso), rtl::EAbort);
    ASSERT_EQ(dialogos.textos().size(), 1);
    EXPECT_TRUE(dialogos.textos()[0].startsWith(
        QStringLiteral("Não foi possível gerar o arquivo de remessa para clientes! \nOcorreu o seguinte erro: ")))
        << dialogos.textos()[0].toStdString();
    EXPECT_EQ(dialogos.mostrados()[0].icone, ui::Icone::Erro);
    EXPECT_TRUE(progresso.escondido);
    // The query must be closed on the failure path too, and the progress hidden, or the next run
    // would start from a half-finished state.
    EXPECT_FALSE(clientes.Active());
}

TEST_F(Exportacao, VeiculosComCapacidadeEmDuasCasasImplicitas) {
    // Vehicle 12 is active and selected, 13 is selected but inactive, and 14 is active but not
    // selected, so each of the two conditions has one vehicle that it alone keeps out.
    apoio::CadastroRoteirizacao(host.conexaoDono())
        .veiculo(12, QStringLiteral("ABC 1D23"),
                 {{"CAPACIDADE_CARGA", 12000}, {"CAPACIDADE_M3", 45.5}, {"ATIVO_INATIVO", "A"}})
        .veiculo(13, QStringLiteral("XYZ9A99"),
                 {{"CAPACIDADE_CARGA", 8000}, {"CAPACIDADE_M3", 30}, {"ATIVO_INATIVO", "I"}})
        .veiculo(14, QStringLiteral("AAA0000"),
                 {{"CAPACIDADE_CARGA", 1}, {"CAPACIDADE_M3", 1}, {"ATIVO_INATIVO", "A"}});
    // Vehicles use list 2, apart from the orders in list 1.
    LimpaClausulaIn(2);
    for (int v : {12, 13}) InsereClausulaIn(2, rtl::Variant(v));
    bd::TQuery veiculos;
    consulta(veiculos, roteirizacao::sqlRemessaVeiculo());
    // The capacities go out with two decimals and no separator: 12000 becomes 001200000 and 45.5
    // becomes 0000004550. The blank inside the plate "ABC 1D23" is removed, and the field is then
    // filled on the right.
    ExportaVeiculosPathFind(pasta, 1, veiculos, progresso);

    // Only the ticked active vehicle.
    EXPECT_EQ(conteudo(arquivo(QStringLiteral("REMESSA_VEICULO-14-12-2026.txt"))),
              QByteArray("ABC1D23             ") + "000000000000012" + "000" + "001200000" + "0000" + "000" +
                  "0000000" + "0000004550" + "\r\n");
    EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Arquivo gerado com sucesso!")});
}

// A list row as the pending list gives it.
const char* const LINHAS_LISTA =
    "SELECT 4567 AS SEQUENCIAL_PEDIDO, 123 AS CODIGO_CLIENTE, NULL AS PEDIDO_INATIVO, 1234.5 AS TOTAL_PESO,"
    " 10 AS TOTAL_QTDE, 'L' AS SITUACAO, 'Laticínios São João de Minas Gerais Indústria e Comércio Ltda ME' AS "
    "RAZAO_SOCIAL,"
    " 'Rua Pará, 10' AS ENDERECO, 'Uberlândia' AS CIDADE, 'Minas Gerais' AS ESTADO, '38400000' AS CEP,"
    " '3432101234' AS TELEFONE, '3432101234' AS FAX\n"
    "UNION ALL SELECT 4568, 123, 'S', 0.25, 1, 'C', 'outro nome', 'outra rua', 'x', 'y', '1', '2', '3'\n"
    "UNION ALL SELECT 4570, 9, NULL, 1000, 2.5, 'L', 'Padaria Pão\r\nQuente', 'Av. Brasil, 5', 'Uberaba', 'Minas "
    "Gerais',"
    " '38010000', NULL, NULL";

TEST_F(Exportacao, ArquivosGenericosComoOsDourados) {
    bd::TQuery lista;
    consulta(lista, QString::fromUtf8(LINHAS_LISTA));
    lista.Open();
    RegistrosRoteirizador registros;
    // adicionaLinha reads the row under the cursor, so the loop does the moving. Each row adds an
    // order, but a client is added only the first time its code comes: rows 4567 and 4568 share
    // client 123, and the name from the first row stays.
    for (lista.First(); !lista.Eof(); lista.Next()) registros.adicionaLinha(lista);
    ASSERT_EQ(registros.pedidos.size(), 3u);
    ASSERT_EQ(registros.clientes.size(), 2u);  // the second order of client 123 adds no client

    // The generic writer does not create the folder, unlike the PathFind exports.
    QDir().mkpath(pasta);
    // The same call serves both kinds of record; the vector's type decides between the CLI and PED
    // names and layouts.
    const QString clientes = GravaArquivoRemessa(registros.clientes, pasta, progresso);
    const QString pedidos = GravaArquivoRemessa(registros.pedidos, pasta, progresso);
    EXPECT_EQ(pedidos, QStringLiteral("PED14122026_221530.txt"));
    EXPECT_EQ(clientes, QStringLiteral("CLI14122026_221530.txt"));
    comparaComDourado(arquivo(pedidos), QStringLiteral("PED.txt"));
    comparaComDourado(arquivo(clientes), QStringLiteral("CLI.txt"));
    // Client and order number are right-aligned in 15 places each, then a blank, then weight and
    // quantity with nine digits, a comma and six decimals: 1234.5 becomes 000001234,500000 and 10
    // becomes 000000010,000000. The two numbers touch, so only their width separates them.
    EXPECT_EQ(linhas(arquivo(pedidos))[0],
              QByteArray("            123           4567 000001234,500000000000010,000000\r"));
    // The third row's client name has a line break inside. Were it written as it is, the split
    // would give two short pieces, so the equal lengths also show that it was replaced.
    for (const QByteArray& l : linhas(arquivo(clientes))) EXPECT_EQ(l.size(), 225 + 1);
    EXPECT_EQ(progresso.rotulos.last(), QStringLiteral("Gerando Arquivo PED14122026_221530.txt..."));

    // At the server's midnight the name has no time part.
    EXPECT_EQ(roteirizacao::nomeArquivoGenerico(QStringLiteral("PED"), rtl::TDateTime::EncodeDate(2026, 12, 14)),
              QStringLiteral("PED14122026.txt"));
}

TEST_F(Exportacao, GenericoSemPastaConfiguradaRecusa) {
    // One blank record, so that it is the folder and not an empty list that decides the outcome.
    std::vector<TPedidoRoteirizador> pedidos(1);
    // A path made only of blanks counts as not configured. The refusal is shown to the user and
    // then thrown as EAbort.
    EXPECT_THROW(GravaArquivoRemessa(pedidos, QStringLiteral("   "), progresso), rtl::EAbort);
    EXPECT_EQ(dialogos.textos(), QStringList{roteirizacao::MENSAGEM_SEM_CAMINHO});
    EXPECT_TRUE(progresso.escondido);

    // A folder that does not exist is the platform's error, not a refusal.
    EXPECT_THROW(GravaArquivoRemessa(pedidos, pasta, progresso), rtl::Exception);
    // The failed write must not leave a new folder behind.
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

// Reuses the export fixture for its database and engine choice, and looks at the integration
// tables instead of the files. These tests build their records by hand, so cadastra is not called.
class Integracao : public Exportacao, public ::testing::WithParamInterface<bd::Motor> {
protected:
    Integracao() : Exportacao(GetParam()) {}

    struct Linha {
        qint64 id;
        QString situacao, integracao, arquivo;
    };
    // Reads one value per query, four in all. That gives a consistent row only while an order has
    // a single one in the table, which the tests check separately with COUNT.
    Linha linha(int pedido) {
        return {
            host.Valor(QStringLiteral(
                           "SELECT ID_PEDIDO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                       {rtl::Variant(pedido)})
                .toInt64(),
            host.Valor(QStringLiteral(
                           "SELECT SITUACAO_PEDIDO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                       {rtl::Variant(pedido)})
                .toString(),
            host.Valor(QStringLiteral(
                           "SELECT SITUACAO_INTEGRACAO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                       {rtl::Variant(pedido)})
                .toString(),
            host.Valor(
                    QStringLiteral("SELECT NOME_ARQUIVO FROM KAVRO_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = ?1"),
                    {rtl::Variant(pedido)})
                .toString()};
    }
    // The number is padded on the left to 15 places, as it stands in the file, while the table is
    // searched by the plain integer. The saving routine therefore has to turn "           1001"
    // back into 1001.
    static TPedidoRoteirizador pedido(const char* numero, const char* situacao) {
        TPedidoRoteirizador p;
        p.numeroPedido = PreencheEsquerda(QString::fromLatin1(numero), QStringLiteral(" "), 15);
        p.situacaoPedido = QString::fromLatin1(situacao);
        p.situacaoIntegracao = QStringLiteral("E");
        return p;
    }
};

INSTANTIATE_TEST_SUITE_P(Motores, Integracao, ::testing::ValuesIn(apoio::MOTORES), apoio::NomeDoParametroMotor());

TEST_P(Integracao, RegravarMantemAChaveETrocaArquivoESituacao) {
    GravaPedidoIntegracao(std::vector{pedido("1001", "L"), pedido("1002", "L")},
                          QStringLiteral("/x/REMESSA_PEDIDO.txt"));
    const Linha antes = linha(1001);
    EXPECT_EQ(antes.arquivo, QStringLiteral("/x/REMESSA_PEDIDO.txt"));
    EXPECT_EQ(antes.integracao, QStringLiteral("E"));

    // 121 characters, longer than what is stored: the expected value is the first 100, the slash
    // and 99 letters. A longer path is cut and does not raise an error.
    const QString longo = QStringLiteral("/") + QString(120, u'a');
    // Only 1001 is sent again, with another status. Its row must be updated in place, and the row
    // of 1002 must remain.
    GravaPedidoIntegracao(std::vector{pedido("1001", "C")}, longo);
    const Linha depois = linha(1001);
    // The key stays the one first given, so anything that refers to the row by its id still finds
    // it.
    EXPECT_EQ(depois.id, antes.id);
    EXPECT_EQ(depois.situacao, QStringLiteral("C"));
    EXPECT_EQ(depois.arquivo, longo.left(100));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt(), 2);
    // A key is drawn for every order recorded, also for the one that had its row.
    EXPECT_EQ(host.ultimoDaSequencia(QStringLiteral("KAVRO_VEN.SQ_PEDIDO_INTEGRACAO")), 3);
}

// An order that comes twice in one run has one row: the key its first
// record drew, the values of its last; every record still draws a key.
TEST_P(Integracao, PedidoRepetidoNaExecucaoTemUmaLinhaComAChaveDoPrimeiro) {
    // The three records draw keys 1, 2 and 3. Order 1001 keeps 1 and takes status "C" from its
    // second record, so key 3 is drawn and never stored.
    GravaPedidoIntegracao(std::vector{pedido("1001", "L"), pedido("1002", "L"), pedido("1001", "C")},
                          QStringLiteral("/x/REMESSA_PEDIDO.txt"));
    const Linha repetido = linha(1001);
    EXPECT_EQ(repetido.id, 1);
    EXPECT_EQ(repetido.situacao, QStringLiteral("C"));
    EXPECT_EQ(linha(1002).id, 2);
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt(), 2);
    EXPECT_EQ(host.ultimoDaSequencia(QStringLiteral("KAVRO_VEN.SQ_PEDIDO_INTEGRACAO")), 3);
}

// The run's records are one commit: a failure leaves none of them (an
// embedded engine's trigger refuses the second).
TEST_P(Integracao, FalhaNoMeioNaoRegistraNenhumEParaOLaco) {
    // PostgreSQL triggers can only call a function, so the function has to exist before the
    // trigger is created. SQLite holds the condition and the refusal in the trigger itself.
    if (GetParam() == bd::Motor::PostgreSQL)
        host.executaComoDono(QStringLiteral(
            "CREATE FUNCTION KAVRO_VEN.RECUSA_1002() RETURNS TRIGGER LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.SEQUENCIAL_PEDIDO = 1002 THEN RAISE EXCEPTION 'recusado'; END IF; RETURN NEW; END $$"));
    host.executaComoDono(
        GetParam() == bd::Motor::PostgreSQL
            ? QStringLiteral("CREATE TRIGGER RECUSA_1002 BEFORE INSERT ON KAVRO_VEN.PEDIDO_INTEGRACAO "
                             "FOR EACH ROW EXECUTE FUNCTION KAVRO_VEN.RECUSA_1002()")
            : QStringLiteral("CREATE TRIGGER KAVRO_VEN.RECUSA_1002 BEFORE INSERT ON PEDIDO_INTEGRACAO "
                             "WHEN NEW.SEQUENCIAL_PEDIDO = 1002 BEGIN SELECT RAISE(ABORT, 'recusado'); END"));
    // The refused order is in the middle: 1001 has gone before it and 1003 comes after. The count
    // of zero below shows that the insert of 1001 was undone as well, and not merely that the run
    // stopped.
    EXPECT_THROW(GravaPedidoIntegracao(std::vector{pedido("1001", "L"), pedido("1002", "L"), pedido("1003", "L")},
                                       QStringLiteral("PED.txt")),
                 rtl::Exception);
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.PEDIDO_INTEGRACAO")).toInt(), 0);
}

TEST_P(Integracao, ClientesGravadosUmaVezEAtualizados) {
    TClienteRastreador c;
    c.CNPJ = QStringLiteral("123");
    c.situacaoIntegracao = QStringLiteral("E");
    // The first save inserts the client; the second, with the same CNPJ, has to find that row and
    // update it.
    GravaClienteIntegracao({c}, QStringLiteral("Clientes_1.xls"));
    // Changes the stored status between the two saves. Without this the row would hold "E" either
    // way, and the test could not tell whether the second save writes the status again.
    host.executa(QStringLiteral("UPDATE KAVRO_VEN.CLIENTE_INTEGRACAO SET SITUACAO_INTEGRACAO = 'P'"));
    GravaClienteIntegracao({c}, QStringLiteral("Clientes_2.xls"));
    EXPECT_EQ(host.Valor(QStringLiteral("SELECT COUNT(*) FROM KAVRO_VEN.CLIENTE_INTEGRACAO")).toInt(), 1);
    // Joins both columns into one text, so a single comparison covers the status set back to "E"
    // and the new file name.
    EXPECT_EQ(host.Valor(QStringLiteral(
                             "SELECT SITUACAO_INTEGRACAO || ' ' || NOME_ARQUIVO FROM KAVRO_VEN.CLIENTE_INTEGRACAO"))
                  .toString(),
              QStringLiteral("E Clientes_2.xls"));
}

}  // namespace
