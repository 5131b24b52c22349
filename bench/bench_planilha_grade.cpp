// A grid of 20,000 rows and 10 columns (whole numbers, texts, masked numbers,
// dates) exported to .xlsx, against its floor: the library writing the same
// cells with the same formats and widths straight into a file. The export's
// own work (reading the grid, the cells' types and formats, the widths, the
// save that never leaves half a file) may add at most half of the library's.
#include <benchmark/benchmark.h>

#include <xlsxwriter.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>

#include "bench/ApoioBench.h"
#include "bench/RazaoIntercalada.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/planilha/EscritorPlanilha.h"
#include "plataforma/rtl/FormatSettings.h"
#include "plataforma/ui/ModeloGrade.h"
#include "plataforma/ui/SaidaGrade.h"

namespace {

// Feeds only the item count. The INSERT in Grade has its own literal 20000, so a change of size
// must be made in both places.
constexpr int LINHAS = 20000;
constexpr double ALVO = 1.5;

// The grid's rows in a table of the benchmark database, and the grid over them.
struct Grade {
    // Members are destroyed in reverse order: the view goes before the model it shows, the model
    // before the query it was built on, and the query before the database. Keep this order when
    // adding a member.
    apoio_bench::BancoBench banco;
    bd::TQuery q;
    std::unique_ptr<ui::ModeloGrade> modelo;
    std::unique_ptr<ui::VisaoGrade> visao;

    Grade() {
        // Row I = 1 gets order 100001, client 2, Blumenau, weight 12.75 and 2026-12-02. The day is
        // I % 28 + 1, so it stays within 1 to 28. EMISSAO is at midnight and ENTREGA at 14:30,
        // which gives Piso one column of plain dates and one of dates with time.
        banco.db.conexaoAtual()->executaScript(QStringLiteral(
            "CREATE TABLE GRADE (PEDIDO INTEGER, CLIENTE INTEGER, ITENS INTEGER, NOME VARCHAR2(60),"
            " CIDADE VARCHAR2(40), UF VARCHAR2(2), PESO NUMBER, VALOR NUMBER, EMISSAO DATE, ENTREGA DATE);"
            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20000)"
            " INSERT INTO GRADE SELECT 100000 + I, I % 700 + 1, I % 9 + 1, 'Mercearia São José ' || (I % 700),"
            " CASE I % 3 WHEN 0 THEN 'Campinas' WHEN 1 THEN 'Blumenau' ELSE 'Joinville' END, 'SP',"
            " 12.5 + I * 0.25, 99.9 * (I % 13), '2026-12-' || printf('%02d', I % 28 + 1) || ' 00:00:00',"
            " '2026-12-' || printf('%02d', I % 28 + 1) || ' 14:30:00' FROM N;"));
        q.SetDatabaseName(bd::nomeBancoModulo());
        q.SQL().Add(QStringLiteral("SELECT * FROM GRADE ORDER BY PEDIDO"));
        q.Open();
        modelo = std::make_unique<ui::ModeloGrade>(q);
        // Piso relies on these positions: it reads ten columns by index and gives the number mask
        // to numeric cells from index 6 on, which are PESO (6) and VALOR (7). Moving or adding a
        // column means changing its loops and that test.
        modelo->defineColunas({
            {.campo = QStringLiteral("PEDIDO"), .titulo = QStringLiteral("Pedido")},
            {.campo = QStringLiteral("CLIENTE"), .titulo = QStringLiteral("Cliente")},
            {.campo = QStringLiteral("ITENS"), .titulo = QStringLiteral("Itens")},
            {.campo = QStringLiteral("NOME"), .titulo = QStringLiteral("Razão Social")},
            {.campo = QStringLiteral("CIDADE"), .titulo = QStringLiteral("Cidade")},
            {.campo = QStringLiteral("UF"), .titulo = QStringLiteral("UF")},
            {.campo = QStringLiteral("PESO"), .titulo = QStringLiteral("Peso"), .formato = QStringLiteral("##,##0.00")},
            {.campo = QStringLiteral("VALOR"),
             .titulo = QStringLiteral("Valor"),
             .formato = QStringLiteral("##,##0.00")},
            {.campo = QStringLiteral("EMISSAO"), .titulo = QStringLiteral("Emissão")},
            {.campo = QStringLiteral("ENTREGA"), .titulo = QStringLiteral("Entrega")},
        });
        visao = std::make_unique<ui::VisaoGrade>(*modelo);
    }
};

// The floor: the same workbook written by the library alone, from cells
// prepared before the clock starts. The widths are the export's own.
struct Piso {
    // A date keeps its day count in numero, and texto stays empty unless the cell is text. The
    // text is already UTF-8, so grava passes pointers to the library without converting anything
    // on the clock.
    struct CelulaPronta {
        enum { Numero, Texto, Data, DataHora } tipo;
        double numero;
        QByteArray texto;
    };
    std::vector<std::vector<CelulaPronta>> linhas;
    std::vector<QByteArray> titulos;
    std::vector<double> larguras;

    // Walks the whole model once, turning each value into a ready cell and tracking the longest
    // text of each column, titles included.
    explicit Piso(const Grade& g) {
        const ui::ModeloGrade& m = *g.modelo;
        std::vector<int> largura(10);
        for (int c = 0; c < 10; ++c) {
            titulos.push_back(m.coluna(c).titulo.toUtf8());
            largura[c] = static_cast<int>(m.coluna(c).titulo.size());
        }
        for (int l = 0; l < m.linhas(); ++l) {
            auto& linha = linhas.emplace_back();
            for (int c = 0; c < 10; ++c) {
                const rtl::Variant v = m.valor(l, c);
                // Dates are tested before numbers because the cell's type is what later selects
                // its format in grava.
                if (v.tipo() == rtl::VarType::Date) {
                    const rtl::TDateTime d = v.toDateTime();
                    // A time part of exactly zero makes a plain date. 14:30 leaves a fraction of
                    // about 0.604 of a day, so ENTREGA becomes DataHora.
                    linha.push_back(
                        {d.hora().dias() == 0.0 ? CelulaPronta::Data : CelulaPronta::DataHora, d.dias(), {}});
                } else if (v.isNumero()) {
                    linha.push_back({CelulaPronta::Numero, v.toDouble(), {}});
                } else {
                    linha.push_back({CelulaPronta::Texto, 0, v.toString().toUtf8()});
                }
                // Measured on the text the grid shows, not on the raw value, and in QString
                // characters rather than UTF-8 bytes: "Razão Social" counts 12, not 13.
                largura[c] = std::max(largura[c], static_cast<int>(m.texto(l, c).size()));
            }
        }
        // Two characters of slack, capped at 60: a longest text of 22 gives 24, and anything from
        // 58 up gives 60.
        for (int w : largura) larguras.push_back(std::min(w + 2, 60));
    }

    void grava(const QString& caminho) const {
        const QByteArray nome = QFile::encodeName(caminho);
        lxw_workbook* pasta = workbook_new(nome.constData());
        lxw_worksheet* folha = workbook_add_worksheet(pasta, "Planilha1");
        // The formats belong to the workbook and are freed by workbook_close, so none is released
        // here or kept for the next call.
        lxw_format* negrito = workbook_add_format(pasta);
        format_set_bold(negrito);
        lxw_format* mascara = workbook_add_format(pasta);
        format_set_num_format(mascara, "##,##0.00");
        lxw_format* data = workbook_add_format(pasta);
        // The temporary UTF-8 bytes die at the end of the statement, which is enough because the
        // library copies the format string.
        format_set_num_format(data, planilha::FormatoData.toUtf8().constData());
        lxw_format* dataHora = workbook_add_format(pasta);
        format_set_num_format(dataHora, planilha::FormatoDataHora.toUtf8().constData());
        for (int c = 0; c < 10; ++c) worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), larguras[c], nullptr);
        for (int c = 0; c < 10; ++c) worksheet_write_string(folha, 0, lxw_col_t(c), titulos[c].constData(), negrito);
        for (size_t l = 0; l < linhas.size(); ++l)
            for (int c = 0; c < 10; ++c) {
                const CelulaPronta& x = linhas[l][c];
                // Row 0 holds the titles, so record 0 goes to row 1 and the last of the 20,000 to
                // row 20000.
                const auto linha = lxw_row_t(l + 1);
                switch (x.tipo) {
                    case CelulaPronta::Texto:
                        worksheet_write_string(folha, linha, lxw_col_t(c), x.texto.constData(), nullptr);
                        break;
                    case CelulaPronta::Numero:
                        // Columns 8 and 9 are dates and take the cases below, so the mask reaches
                        // only PESO and VALOR. PEDIDO, CLIENTE and ITENS are written without a
                        // format.
                        worksheet_write_number(folha, linha, lxw_col_t(c), x.numero, c >= 6 ? mascara : nullptr);
                        break;
                    // A spreadsheet date is a number shown through a date format; without one the
                    // cell would display the bare day count.
                    case CelulaPronta::Data: worksheet_write_number(folha, linha, lxw_col_t(c), x.numero, data); break;
                    case CelulaPronta::DataHora:
                        worksheet_write_number(folha, linha, lxw_col_t(c), x.numero, dataHora);
                        break;
                }
            }
        // The library assembles and writes the file here, then frees the workbook, so most of the
        // disk work falls in this call and nothing may use pasta after it.
        workbook_close(pasta);
    }
};

void exportacaoGradeSobreBiblioteca(benchmark::State& estado) {
    // The settings are shared through a reference, so they are set before the grid exists: Piso
    // and the export then read its texts under the same separators.
    auto& fs = rtl::FormatSettings();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    Grade grade;
    const Piso piso(grade);
    QTemporaryDir pasta;
    const QString caso = pasta.filePath(QStringLiteral("grade.xlsx")),
                  chao = pasta.filePath(QStringLiteral("piso.xlsx"));
    // The library prints numbers by the C locale, as the export makes it.
    std::setlocale(LC_NUMERIC, "C");
    apoio_bench::razaoSobrePiso(
        estado, ALVO, [&] { return apoio_bench::segundos([&] { ui::exportaPlanilha(*grade.visao, caso); }); },
        [&] { return apoio_bench::segundos([&] { piso.grava(chao); }); });
    // Counts cells, not rows: 9 iterations give 1,800,000.
    estado.SetItemsProcessed(estado.iterations() * LINHAS * 10);
}
BENCHMARK(exportacaoGradeSobreBiblioteca)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform when constructed. Any value
    // already in the environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
