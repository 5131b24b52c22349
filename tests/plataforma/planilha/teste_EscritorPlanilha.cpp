/*
 * Writes workbooks through EscritorPlanilha and reads them back with separate readers, comparing
 * each cell as a short text whose prefix gives its type, such as "N:" for a number or "D:" for a
 * date. Tests of the parameterised fixture run once for .xls and once for .xlsx, with the file's
 * extension choosing the writer. A writer is used in one order: create it for a path, add a sheet,
 * fill cells of the sheet added last, save. Other tests check the messages for refused input and
 * what is left on disk when saving fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <functional>

#include "plataforma/planilha/EscritorPlanilha.h"
#include "plataforma/rtl/Excecoes.h"
#include "tests/apoio/LeitorPlanilha.h"

using planilha::EscritorPlanilha;
using rtl::TDateTime;
using ::testing::ElementsAre;

namespace {

using Valores = std::map<Posicao, QString>;

// Keeps the workbook's sheet order, which the tests compare too.
QStringList nomes(const std::vector<PlanilhaLida>& pasta) {
    QStringList n;
    for (const auto& p : pasta) n << p.nome;
    return n;
}

// Turns an action's outcome into a text to compare, with a fixed text when nothing is raised. Only
// rtl::Exception is caught; any other exception goes on and fails the test.
QString mensagemDe(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(nenhum erro)");
}

// Texts of repeatable, scattered lengths, so the string table breaks at many
// different points of its texts and between them. A third need two bytes a
// character, the rest fit in one; every fourth is a few thousand characters
// long, the rest are short.
QString textoDeTeste(int i) {
    // The characters here are all below U+0100 and fit in one byte, accents included, while each
    // piece of largos has at least one character above that.
    static const QString compactos[] = {"Pedido ", "entregue em São Paulo ", "abc", "é"};
    static const QString largos[] = {"ação € ", "日本 "};
    // Unsigned arithmetic wraps on overflow, so the seed is well defined for large i and the same
    // on every run.
    const quint32 semente = quint32(i) * 2654435761u;
    const bool largo = i % 3 == 0;
    // Three in four texts stay under 90 characters. The others stay under 8000, or under 4000 when
    // wide, which at two bytes a character is the same number of bytes. For i = 12, a multiple of
    // both 3 and 4, the bound is 4000.
    const int tamanho = int(semente % (i % 4 ? 90 : largo ? 4000 : 8000));
    // The number in front makes each text different from the others, so they do not collapse into
    // one shared entry.
    QString s = QString::number(i) + ':';
    for (int k = 0; s.size() < tamanho; ++k) {
        // The shift stays between 0 and 23, below the 32 bits of the seed, and picks different
        // pieces as k advances.
        const quint32 escolha = semente >> (k % 24);
        s += largo && k % 5 == 0 ? largos[escolha % 2] : compactos[escolha % 4];
    }
    // The cut never removes the number and its colon, even when the drawn length is shorter. For i
    // = 0 the seed and the length are 0, and the result is "0:".
    return s.left(std::max(tamanho, int(QString::number(i).size()) + 1));
}

// The parameter is the extension with its dot. Each test gets a new temporary directory, removed
// with its files when the test ends.
class EscritorPlanilhaTeste : public ::testing::TestWithParam<const char*> {
protected:
    QString arquivo(const QString& nome) const { return pasta.filePath(nome + GetParam()); }
    QTemporaryDir pasta;
};

// The names of test instances cannot contain a dot, so the first character of the extension is
// skipped: "xls" and "xlsx".
INSTANTIATE_TEST_SUITE_P(Formatos, EscritorPlanilhaTeste, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return std::string(info.param + 1); });

// A grid as the module saves one: a bold header row, text, numbers with
// their format, dates, date-times, booleans and empty cells.
void preencheGrade(EscritorPlanilha& e) {
    // A sheet has to exist before any cell or width is set; the calls that follow go to this one
    // until another is added.
    e.adicionaPlanilha("Pedidos");
    e.larguraColuna(0, 12);
    e.larguraColuna(1, 26);
    e.negritoLinha(0);
    const QStringList cabecalho = {"Documento", "Descrição", "Valor", "Entrega", "Saída", "Ativo"};
    for (int c = 0; c < cabecalho.size(); ++c) e.escreveTexto(0, c, cabecalho[c]);

    // Written as text, so the leading zeros survive; as a number it would read back as 123.
    e.escreveTexto(1, 0, "000123");
    e.escreveTexto(1, 1, "Ação de graças – ç ã € 日本");
    e.escreveNumero(1, 2, 1234.5, "#,##0.00");
    e.escreveData(1, 3, TDateTime::EncodeDate(2024, 3, 15));
    // A date-time is a count of days with the time as a fraction: 13:45:30 is 49530 of 86400
    // seconds, about 0.573 of a day.
    e.escreveData(1, 4, TDateTime::EncodeDate(2024, 3, 15) + TDateTime::EncodeTime(13, 45, 30).dias(),
                  planilha::FormatoDataHora);
    e.escreveLogico(1, 5, true);

    e.escreveTexto(2, 0, "A");
    e.escreveTexto(2, 0, "B");  // the last write to a cell stands
    // An empty text, like the empty date below and escreveVazio, leaves no cell behind: the
    // expected map has no entry for these positions.
    e.escreveTexto(2, 1, "");
    e.escreveNumero(2, 2, -0.1);
    e.escreveData(2, 3, TDateTime());
    // The first day after the 29 February 1900 that spreadsheets count although it never existed;
    // a serial number off by one would show here.
    e.escreveData(2, 4, TDateTime::EncodeDate(1900, 3, 1));
    e.escreveLogico(2, 5, false);
    e.escreveVazio(3, 0);
    e.escreveNumero(3, 2, 42);

    e.adicionaPlanilha("Clientes ç");
    // A lone cell far from the origin: the rows and columns before it must not come back as cells.
    e.escreveNumero(300, 40, 7);
    e.adicionaPlanilha("Vazia");
}

TEST_P(EscritorPlanilhaTeste, CelulasVoltamNosSeusTipos) {
    auto escritor = EscritorPlanilha::paraArquivo(arquivo("grade"));
    preencheGrade(*escritor);
    escritor->salva();

    const auto pasta = lePlanilha(arquivo("grade"));
    EXPECT_THAT(nomes(pasta), ElementsAre("Pedidos", "Clientes ç", "Vazia"));
    // The map lists every cell of the sheet, so comparing it whole also proves that the empty
    // writes at {2, 1}, {2, 3} and {3, 0} left nothing.
    const Valores pedidos = {
        {{0, 0}, "T:Documento"},
        {{0, 1}, "T:Descrição"},
        {{0, 2}, "T:Valor"},
        {{0, 3}, "T:Entrega"},
        {{0, 4}, "T:Saída"},
        {{0, 5}, "T:Ativo"},
        {{1, 0}, "T:000123"},
        {{1, 1}, "T:Ação de graças – ç ã € 日本"},
        {{1, 2}, "N:1234.5"},
        {{1, 3}, "D:2024-03-15"},
        {{1, 4}, "DH:2024-03-15 13:45:30"},
        {{1, 5}, "L:1"},
        {{2, 0}, "T:B"},
        {{2, 2}, "N:-0.1"},
        {{2, 4}, "D:1900-03-01"},
        {{2, 5}, "L:0"},
        {{3, 2}, "N:42"},
    };
    EXPECT_EQ(pasta.at(0).valores, pedidos);
    EXPECT_EQ(pasta.at(1).valores, (Valores{{{300, 40}, "N:7"}}));
    EXPECT_TRUE(pasta.at(2).valores.empty());
}

// freexl does not read formatting; the package's XML shows it.
TEST(EscritorXlsx, FormatosLargurasENegrito) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("grade.xlsx");
    auto escritor = EscritorPlanilha::paraArquivo(caminho);
    preencheGrade(*escritor);
    escritor->salva();

    const PlanilhaLida folha = leXlsx(caminho).at(0);
    EXPECT_EQ(folha.formatos.at({1, 2}), "#,##0.00");
    EXPECT_EQ(folha.formatos.at({1, 3}), "dd/mm/yyyy");
    EXPECT_EQ(folha.formatos.at({1, 4}), "dd/mm/yyyy hh:mm:ss");
    // The number at {2, 2} was written without a format, and the file must not give it one.
    EXPECT_EQ(folha.formatos.count({2, 2}), 0u);
    // Exact equality: bold covers the six title cells and does not spill into the rows below.
    EXPECT_EQ(folha.negrito, (std::set<Posicao>{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}));
    // Excel stores a width with the cell padding added.
    EXPECT_NEAR(folha.larguras.at(0), 12.71, 0.01);
    EXPECT_NEAR(folha.larguras.at(1), 26.71, 0.01);
}

TEST_P(EscritorPlanilhaTeste, MuitosTextosELongos) {
    QStringList textos;
    for (int i = 0; i < 1500; ++i) textos << textoDeTeste(i);
    // libfreexl 1.0 reads only texts that cross one record boundary at most;
    // the longest texts a cell takes are read back from the .xlsx alone.
    if (QString(GetParam()) == ".xlsx") textos << QString(32767, QChar(0x20AC)) << QString(32767, 'x');

    auto escritor = EscritorPlanilha::paraArquivo(arquivo("textos"));
    escritor->adicionaPlanilha("Textos");
    Valores esperado;
    for (int i = 0; i < textos.size(); ++i) {
        // Each text twice: the second cell shares the first one's entry.
        escritor->escreveTexto(i, 0, textos[i]);
        escritor->escreveTexto(i, 1, textos[i]);
        // Both cells must give the full text, whether it was stored anew or shared with the cell
        // beside it.
        esperado[{i, 0}] = esperado[{i, 1}] = "T:" + textos[i];
    }
    escritor->salva();

    const auto lidos = lePlanilha(arquivo("textos")).at(0).valores;
    // The loop below visits only the expected cells, so the count is what catches extra ones. It
    // must hold before at() is called for each position.
    ASSERT_EQ(lidos.size(), esperado.size());
    for (const auto& [posicao, valor] : esperado) ASSERT_EQ(lidos.at(posicao), valor) << posicao.first;
}

TEST_P(EscritorPlanilhaTeste, NomesDePlanilha) {
    // Exactly at the limit of 31 characters, though 62 bytes in UTF-8: the limit counts
    // characters. The same name with one more letter is refused below.
    const QString longo = QString(31, QChar(0xE3));
    struct Caso {
        QString nome;
        QString mensagem;
    };
    const QString regra = QStringLiteral(
        "\". O nome deve ter de 1 a 31 caracteres, sem : \\ / ? * [ ] e sem apóstrofo "
        "no início ou no fim.");
    // The last case differs from the existing sheet in letter case alone, and the message quotes
    // the name already there, not the one asked for.
    const Caso casos[] = {
        {"", "Nome de planilha inválido: \"" + regra},
        {longo + "a", "Nome de planilha inválido: \"" + longo + "a" + regra},
        {"Pedidos/2024", "Nome de planilha inválido: \"Pedidos/2024" + regra},
        {"Resumo[1]", "Nome de planilha inválido: \"Resumo[1]" + regra},
        {"'Resumo", "Nome de planilha inválido: \"'Resumo" + regra},
        {"PEDIDOS", "Já existe uma planilha chamada \"Pedidos\"."},
    };
    auto escritor = EscritorPlanilha::paraArquivo(arquivo("nomes"));
    // Added before the cases run, since the duplicate name needs a sheet to clash with.
    escritor->adicionaPlanilha("Pedidos");
    for (const Caso& caso : casos)
        EXPECT_EQ(mensagemDe([&] { escritor->adicionaPlanilha(caso.nome); }), caso.mensagem) << caso.nome.toStdString();
    // The writer goes on working after the refusals, and the names read back show that none of
    // them left a sheet behind.
    escritor->adicionaPlanilha(longo);
    escritor->salva();
    EXPECT_THAT(nomes(lePlanilha(arquivo("nomes"))), ElementsAre("Pedidos", longo));
}

TEST_P(EscritorPlanilhaTeste, LimitesDaFolha) {
    const bool xls = QString(GetParam()) == ".xls";
    // Indices start at 0, so these counts are also the first row and column that do not exist.
    const int linhas = xls ? 65536 : 1048576;
    const int colunas = xls ? 256 : 16384;
    const QString limites = xls ? "65.536 linhas e 256 colunas." : "1.048.576 linhas e 16.384 colunas.";

    auto escritor = EscritorPlanilha::paraArquivo(arquivo("limites"));
    escritor->adicionaPlanilha("Limites");
    // Messages use the spreadsheet's own numbering, from 1: row index 65536 is reported as A65537.
    EXPECT_EQ(
        mensagemDe([&] { escritor->escreveNumero(linhas, 0, 1); }),
        QString("A célula A%1 está fora dos limites da planilha, que tem no máximo %2").arg(linhas + 1).arg(limites));
    // Column index 256 is IW, the one after IV, and index 16384 is XFE, the one after XFD.
    EXPECT_EQ(mensagemDe([&] { escritor->escreveTexto(0, colunas, "x"); }),
              QString("A célula %1 está fora dos limites da planilha, que tem no máximo %2")
                  .arg(xls ? "IW1" : "XFE1", limites));
    // A width is refused by the same limit, but the message gives the column as a number, 257 or
    // 16385, instead of letters.
    EXPECT_EQ(mensagemDe([&] { escritor->larguraColuna(colunas, 10); }),
              QString("A coluna %1 está fora dos limites da planilha, que tem no máximo %2 colunas.")
                  .arg(colunas + 1)
                  .arg(xls ? "256" : "16.384"));

    // The last cell of the format is still a cell.
    escritor->escreveTexto(0, 0, "canto");
    escritor->escreveNumero(linhas - 1, colunas - 1, 1.5);
    escritor->salva();
    EXPECT_EQ(lePlanilha(arquivo("limites")).at(0).valores,
              (Valores{{{0, 0}, "T:canto"}, {{linhas - 1, colunas - 1}, "N:1.5"}}));
}

// Past 7 MB the compound file needs more FAT sectors than its header lists.
TEST(EscritorXls, FolhaDeTodasAsLinhas) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("cheia.xls");
    auto escritor = EscritorPlanilha::paraArquivo(caminho);
    escritor->adicionaPlanilha("Cheia");
    constexpr int colunas = 8;
    // Each cell has a value of its own, since c stays below 10: row 3, column 2 holds 32. A cell
    // read from the wrong place would therefore show.
    for (int l = 0; l < 65536; ++l)
        for (int c = 0; c < colunas; ++c) escritor->escreveNumero(l, c, l * 10.0 + c);
    // A second sheet after the full one, to show that what follows the large sheet is still found.
    escritor->adicionaPlanilha("Depois");
    escritor->escreveTexto(0, 0, "fim");
    escritor->salva();
    // The header lists 109 FAT sectors, each with 128 entries for sectors of 512 bytes, 7143424
    // bytes in all. A smaller file would not reach the case this test is for.
    ASSERT_GT(QFileInfo(caminho).size(), 109 * 128 * 512);

    const auto lida = leXls(caminho);
    ASSERT_EQ(lida.size(), 2u);
    ASSERT_EQ(lida[0].valores.size(), 65536u * colunas);
    // Every 997th row is enough of a sample. The steps end at row 64805, so the last row is
    // checked separately: 65535 * 10 + 7 = 655357.
    for (int l = 0; l < 65536; l += 997)
        for (int c = 0; c < colunas; ++c) ASSERT_EQ(lida[0].valores.at({l, c}), numeroLido(l * 10.0 + c));
    EXPECT_EQ(lida[0].valores.at({65535, colunas - 1}), numeroLido(655357));
    EXPECT_EQ(lida[1].valores, (Valores{{{0, 0}, "T:fim"}}));
}

TEST(EscritorPlanilha, RecusasAntesDeGravar) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("recusas.xls");
    struct Caso {
        const char* descricao;
        std::function<void(EscritorPlanilha&)> acao;
        QString mensagem;
    };
    // Each limit is passed by the smallest step where there is one: 32768 characters for a maximum
    // of 32767, width 256 for a maximum of 255. The cell in the message comes from the indices,
    // row 4 and column 2 giving C5.
    const Caso casos[] = {
        {"célula sem planilha", [](EscritorPlanilha& e) { e.escreveTexto(0, 0, "x"); },
         "Nenhuma planilha foi adicionada à pasta de trabalho."},
        {"pasta sem planilha", [](EscritorPlanilha& e) { e.salva(); }, "A pasta de trabalho não tem nenhuma planilha."},
        {"texto longo demais",
         [](EscritorPlanilha& e) {
             e.adicionaPlanilha("P");
             e.escreveTexto(4, 2, QString(32768, 'a'));
         },
         "O texto da célula C5 tem 32.768 caracteres; uma célula guarda no máximo 32.767."},
        {"número que não é número",
         [](EscritorPlanilha& e) {
             e.adicionaPlanilha("P");
             e.escreveNumero(0, 1, std::nan(""));
         },
         "Valor numérico inválido na célula B1."},
        {"data antes de 1900",
         [](EscritorPlanilha& e) {
             e.adicionaPlanilha("P");
             e.escreveData(1, 0, TDateTime(-3));
         },
         "A célula A2 recebeu uma data anterior a 01/01/1900, que a planilha não representa."},
        {"coluna larga demais",
         [](EscritorPlanilha& e) {
             e.adicionaPlanilha("P");
             e.larguraColuna(0, 256);
         },
         "Largura de coluna inválida: 256. Use de 0 a 255 caracteres."},
    };
    for (const Caso& caso : casos) {
        // A new writer for each case, so a sheet added by one does not satisfy the next; the first
        // two cases depend on having none.
        auto escritor = EscritorPlanilha::paraArquivo(caminho);
        EXPECT_EQ(mensagemDe([&] { caso.acao(*escritor); }), caso.mensagem) << caso.descricao;
        EXPECT_FALSE(QFile::exists(caminho)) << caso.descricao;
    }
}

TEST(EscritorPlanilha, EscolheOFormatoPelaExtensao) {
    QTemporaryDir pasta;
    // The extension is judged when the writer is created, before there is anything to save; a name
    // without an extension gets the same message.
    EXPECT_EQ(mensagemDe([&] { EscritorPlanilha::paraArquivo(pasta.filePath("grade.csv")); }),
              "Extensão de arquivo não suportada!");
    EXPECT_EQ(mensagemDe([&] { EscritorPlanilha::paraArquivo(pasta.filePath("grade")); }),
              "Extensão de arquivo não suportada!");
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());

    // The case of the extension does not matter; the file's first bytes tell the format.
    const std::pair<const char*, QByteArray> casos[] = {{"GRADE.XLS", QByteArray::fromHex("d0cf11e0a1b11ae1")},
                                                        {"grade.XlSx", "PK\x03\x04"}};
    for (const auto& [nome, assinatura] : casos) {
        auto escritor = EscritorPlanilha::paraArquivo(pasta.filePath(nome));
        escritor->adicionaPlanilha("P");
        escritor->escreveTexto(0, 0, "ok");
        escritor->salva();
        QFile f(pasta.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(assinatura.size()), assinatura) << nome;
        EXPECT_EQ(lePlanilha(pasta.filePath(nome)).at(0).valores, (Valores{{{0, 0}, "T:ok"}})) << nome;
    }
}

TEST_P(EscritorPlanilhaTeste, GravacaoQueFalhaNaoEstragaOArquivo) {
    // The folder in the path does not exist. Saving must report that and not create the folder, as
    // the empty directory shows afterwards.
    auto escritor = EscritorPlanilha::paraArquivo(pasta.filePath(QString("não existe/grade") + GetParam()));
    escritor->adicionaPlanilha("P");
    EXPECT_THAT(mensagemDe([&] { escritor->salva(); }).toStdString(),
                ::testing::StartsWith("Não foi possível gravar o arquivo \""));
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());

    // A disk that fills up mid-save: the old file stays as it was and no
    // temporary file is left beside it.
    const QString caminho = arquivo("grade");
    {
        // The inner block closes the file, so its content is on disk before the writer tries to
        // replace it.
        QFile antigo(caminho);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("conteúdo anterior");
    }
    escritor = EscritorPlanilha::paraArquivo(caminho);
    escritor->adicionaPlanilha("P");
    // Far more text than the 2048 bytes allowed below, so the save has to fail partway through.
    for (int i = 0; i < 2000; ++i) escritor->escreveTexto(i, 0, textoDeTeste(i));

    rlimit limiteAntes{};
    getrlimit(RLIMIT_FSIZE, &limiteAntes);
    // By default this signal ends the process when a file grows past the limit. Ignored, it lets
    // the write return an error, which the writer can report.
    const auto sinalAntes = std::signal(SIGXFSZ, SIG_IGN);
    rlimit pequeno = limiteAntes;
    // Only the soft limit is lowered, so the old value can be set again without special rights.
    pequeno.rlim_cur = 2048;
    setrlimit(RLIMIT_FSIZE, &pequeno);
    // The message is kept and checked later: the limit holds for the whole process, so it is
    // lifted before anything else is written, test output included. The signal is restored last,
    // once no write can raise it.
    const QString mensagem = mensagemDe([&] { escritor->salva(); });
    setrlimit(RLIMIT_FSIZE, &limiteAntes);
    std::signal(SIGXFSZ, sinalAntes);

    EXPECT_NE(mensagem, "(nenhum erro)");
    QFile antigo(caminho);
    ASSERT_TRUE(antigo.open(QIODevice::ReadOnly));
    EXPECT_EQ(antigo.readAll(), QByteArray("conteúdo anterior"));
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be found.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(caminho).fileName()});
}

}  // namespace
