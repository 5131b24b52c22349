/*
 * Turns the rows and columns a grid view shows into a workbook or a printed report. Both paths
 * walk linhasVisiveis(), read the model by its own row numbers and take group titles from
 * textoDoGrupo. The workbook receives typed values and finds the group breaks itself, while the
 * report receives finished texts and is given a GRUPO field to break on. The preview builds the
 * whole document first and then shows it.
 */
#include "plataforma/ui/SaidaGrade.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "plataforma/bd/TQuery.h"
#include "plataforma/planilha/EscritorPlanilha.h"
#include "plataforma/relatorio/FonteDados.h"
#include "plataforma/relatorio/Relatorio.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Impressao.h"
#include "plataforma/ui/ModeloGrade.h"

namespace ui {

namespace {

// A display mask Excel reads the same way ("##,##0.00", "0.000;-0.000"); any
// other mask leaves the number in the General format.
QString formatoNumeroExcel(const QString& mascara) {
    // The anchors make the whole mask qualify: "Total:,0" fails on its letters, and an empty mask
    // fails on the plus, so both give an empty string.
    static const QRegularExpression numerico(QStringLiteral("^[#0,.;\\-]+$"));
    return numerico.match(mascara).hasMatch() ? mascara : QString();
}

// A date mask of the grid ("dd/mm/yyyy", "dd/mm/yyyy hh:nn") as Excel
// writes it (minutes are "mm" after the hour there); empty for a mask Excel
// would read otherwise.
QString formatoDataExcel(const QString& mascara) {
    static const QRegularExpression data(QStringLiteral("^[dmyhns/:.\\- ]+$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // A single character outside the class rejects the mask: "dd/mm/yyyy hh:nn" passes, while a
    // number mask such as "#,0" comes back empty.
    if (!data.match(mascara).hasMatch()) return {};
    return QString(mascara).replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
}

QString mascaraDaColuna(const ModeloGrade& modelo, int coluna) {
    const ColunaGrade& col = modelo.coluna(coluna);
    // The column's own mask wins over the field's DisplayFormat. The field is looked up only while
    // the query is active, and an empty result makes both Excel converters return empty too.
    if (!col.formato.isEmpty()) return col.formato;
    const bd::TQuery& q = modelo.consulta();
    if (const bd::TField* f = q.Active() ? q.FindField(col.campo) : nullptr) return f->DisplayFormat;
    return {};
}

// The text of a group's row, as the grid shows it.
QString textoDoGrupo(const ModeloGrade& modelo, int linha) {
    const rtl::Variant v = modelo.valor(linha, modelo.campoGrupo());
    // A grouping field need not be a column of the grid; then there is no column mask to apply and
    // the value's plain text is used.
    const int coluna = modelo.colunaDoCampo(modelo.campoGrupo());
    const QString valor = coluna >= 0 ? modelo.textoDoValor(v, coluna) : v.toString();
    return modelo.tituloGrupo() + QStringLiteral(": ") + valor;
}

QString textoImpresso(const ModeloGrade& modelo, int linha, int coluna) {
    if (modelo.coluna(coluna).marcacao)
        return modelo.valor(linha, coluna).toInt() == 1 ? QStringLiteral("X") : QString();
    return modelo.texto(linha, coluna);
}

}  // namespace

std::vector<double> largurasDasColunas(const std::vector<double>& naturais, double larguraPagina) {
    double soma = 0;
    for (double n : naturais) soma += n;
    std::vector<double> r = naturais;
    // No columns, or only zero widths: returning here keeps the stretch below from dividing by
    // zero.
    if (soma <= 0) return r;
    if (soma <= larguraPagina) {
        // Room left: every column grows with its share.
        for (double& l : r) l *= larguraPagina / soma;
        return r;
    }
    // Too wide: the narrow columns keep their width, the widest share what is
    // left equally, down to the same cap.
    std::vector<double> ordenadas = naturais;
    // Ascending order lets each narrow column hand its unused share to the wider ones. With 10, 20
    // and 70 on a page of 80, the shares are 26.7, 35 and 50: the first two fit, the third does
    // not, so the cap is 50 and the result 10, 20, 50.
    std::sort(ordenadas.begin(), ordenadas.end());
    double teto = 0, restante = larguraPagina;
    for (size_t i = 0; i < ordenadas.size(); ++i) {
        const double igual = restante / static_cast<double>(ordenadas.size() - i);
        if (ordenadas[i] > igual) {
            teto = igual;
            break;
        }
        restante -= ordenadas[i];
        // Keeps the cap at the widest column accepted so far, so if rounding lets every column
        // pass, the final min cuts nothing.
        teto = ordenadas[i];
    }
    for (double& l : r) l = std::min(l, teto);
    return r;
}

void exportaPlanilha(const VisaoGrade& visao, const QString& caminho) {
    auto escritor = planilha::EscritorPlanilha::paraArquivo(caminho);
    const ModeloGrade& modelo = visao.modelo();
    const bool agrupada = !modelo.campoGrupo().isEmpty();
    escritor->adicionaPlanilha(QStringLiteral("Planilha1"));

    // The tick column is the user's choice on screen, not data: it stays out.
    std::vector<int> origem;
    // origem maps sheet columns to model columns. With the tick in model column 0, sheet column 0
    // reads model column 1, so the two indexes must not be mixed.
    for (int c = 0; c < modelo.columnCount(); ++c)
        if (!modelo.coluna(c).marcacao) origem.push_back(c);
    const int colunas = static_cast<int>(origem.size());

    std::vector<int> largura(static_cast<size_t>(colunas));
    std::vector<QString> mascaras, formatosData;
    for (int c = 0; c < colunas; ++c) {
        const ColunaGrade& col = modelo.coluna(origem[static_cast<size_t>(c)]);
        escritor->escreveTexto(0, c, col.titulo);
        largura[static_cast<size_t>(c)] = static_cast<int>(col.titulo.size());
        // Both number and date formats are prepared for every column, because the type is only
        // known cell by cell.
        const QString mascara = mascaraDaColuna(modelo, origem[static_cast<size_t>(c)]);
        mascaras.push_back(formatoNumeroExcel(mascara));
        formatosData.push_back(formatoDataExcel(mascara));
    }
    escritor->negritoLinha(0);

    int linhaPlanilha = 1;
    rtl::Variant grupoAtual;
    // grupoAtual starts as a default Variant, which a null first group could equal; this flag
    // guarantees that group its heading.
    bool primeira = true;
    for (int linha : visao.linhasVisiveis()) {
        if (agrupada) {
            const rtl::Variant grupo = modelo.valor(linha, modelo.campoGrupo());
            // Comparing with the previous row alone is enough because the view lists rows group by
            // group.
            if (primeira || comparaValores(grupo, grupoAtual) != 0) {
                escritor->escreveTexto(linhaPlanilha, 0, textoDoGrupo(modelo, linha));
                escritor->negritoLinha(linhaPlanilha);
                ++linhaPlanilha;
                grupoAtual = grupo;
            }
        }
        primeira = false;
        for (int c = 0; c < colunas; ++c) {
            const int coluna = origem[static_cast<size_t>(c)];
            const rtl::Variant v = modelo.valor(linha, coluna);
            // The cell stays unwritten and does not count towards the column's width.
            if (v.isNullOrEmpty()) continue;
            if (v.tipo() == rtl::VarType::Date) {
                const rtl::TDateTime d = v.toDateTime();
                // A usable mask decides first; without one, a value whose time part is zero gets
                // the date format and any other, such as noon, the date-time format.
                const QString& formato = formatosData[static_cast<size_t>(c)];
                escritor->escreveData(linhaPlanilha, c, d,
                                      !formato.isEmpty()       ? formato
                                      : d.hora().dias() == 0.0 ? planilha::FormatoData
                                                               : planilha::FormatoDataHora);
            } else if (v.isNumero() && v.tipo() != rtl::VarType::Boolean) {
                escritor->escreveNumero(linhaPlanilha, c, v.toDouble(), mascaras[static_cast<size_t>(c)]);
            } else {
                escritor->escreveTexto(linhaPlanilha, c, v.toString());
            }
            // Widths are counted in characters of the text the grid shows, not of the raw value
            // written to the cell.
            auto& l = largura[static_cast<size_t>(c)];
            l = std::max(l, static_cast<int>(modelo.texto(linha, coluna).size()));
        }
        ++linhaPlanilha;
    }
    // Two spare characters, at most 60 in all: 12 becomes 14, 75 becomes 60.
    for (int c = 0; c < colunas; ++c) escritor->larguraColuna(c, std::min(largura[static_cast<size_t>(c)] + 2, 60));
    escritor->salva();
}

relatorio::Documento documentoDaGrade(const VisaoGrade& visao, const ImpressaoGrade& impressao) {
    using namespace relatorio;
    const ModeloGrade& modelo = visao.modelo();
    const int colunas = modelo.columnCount();
    const bool agrupada = !modelo.campoGrupo().isEmpty();

    QStringList campos;
    // Fields are C0, C1 and so on by model column, with GRUPO last; each row's values must be
    // pushed in this same order.
    for (int c = 0; c < colunas; ++c) campos << QStringLiteral("C%1").arg(c);
    campos << QStringLiteral("GRUPO");
    FonteDadosLista fonte(campos);
    Fonte titulo;
    titulo.negrito = true;
    // Each column as wide as its widest text in the printed font, title
    // included, and a margin on each side so neighbours never touch.
    constexpr double Margem = 0.8;
    std::vector<double> natural(static_cast<size_t>(colunas));
    std::vector<QSet<QString>> medidos(static_cast<size_t>(colunas));
    for (int c = 0; c < colunas; ++c) natural[static_cast<size_t>(c)] = larguraTextoMm(modelo.coluna(c).titulo, titulo);
    for (int linha : visao.linhasVisiveis()) {
        std::vector<rtl::Variant> valores;
        for (int c = 0; c < colunas; ++c) {
            const QString t = textoImpresso(modelo, linha, c);
            auto& n = natural[static_cast<size_t>(c)];
            // Each distinct text is measured once per column, which spares repeated font measuring
            // in long grids.
            if (!medidos[static_cast<size_t>(c)].contains(t)) {
                medidos[static_cast<size_t>(c)].insert(t);
                n = std::max(n, larguraTextoMm(t, Fonte{}));
            }
            valores.emplace_back(t);
        }
        // Pushed even without groups, so every row has as many values as there are fields.
        valores.emplace_back(agrupada ? textoDoGrupo(modelo, linha) : QString());
        fonte.adiciona(std::move(valores));
    }
    // Must come before the fitting and match the 2 * Margem taken off each text box below: a 20 mm
    // text asks for a 21.6 mm column.
    for (double& n : natural) n += 2 * Margem;

    Relatorio r;
    r.titulo = impressao.titulo;
    r.orientacao = impressao.orientacao;
    r.margensMm = impressao.margensMm;
    // The report holds a pointer to this local list, so prepara() has to run before the function
    // returns.
    r.fonteDados = &fonte;
    if (agrupada) r.campoGrupo = QStringLiteral("GRUPO");

    // The size is read as portrait, hence the swap: a 210 x 297 page in landscape with 12.7
    // margins leaves 271.6 mm.
    const QSizeF pagina = r.tamanhoPagina.size(QPageSize::Millimeter);
    const double larguraPagina = (r.orientacao == QPageLayout::Landscape ? pagina.height() : pagina.width()) -
                                 r.margensMm.left() - r.margensMm.right();
    const std::vector<double> largura = largurasDasColunas(natural, larguraPagina);
    // Narrowed columns break their texts into lines and their rows grow.
    const auto estreitada = [&](int c) {
        // The tolerance keeps rounding from marking a column that kept its width as narrowed.
        return largura[static_cast<size_t>(c)] + 1e-6 < natural[static_cast<size_t>(c)];
    };

    const QColor cinza(0xD9, 0xD9, 0xD9);
    r.adicionaFaixa(TipoFaixa::CabecalhoPagina, impressao.cabecalhoMm);
    // This reference and detalhe are used after the group band is added, so adding a band must
    // leave earlier ones in place.
    Faixa& cabecalho = r.adicionaFaixa(TipoFaixa::CabecalhoColunas, 6);
    Faixa& detalhe = r.adicionaFaixa(TipoFaixa::Detalhe, 4.5);
    if (agrupada) {
        Faixa& grupo = r.adicionaFaixa(TipoFaixa::CabecalhoGrupo, 5.5);
        auto& g = grupo.adicionaCampo({}, QRectF(0, 0.5, larguraPagina, 4.5), QStringLiteral("GRUPO"), titulo);
        if (impressao.sombreado) g.fundo = cinza.lighter(110);
    }
    if (impressao.sombreado) {
        auto& fundo = cabecalho.adiciona<Retangulo>({}, QRectF(0, 0.5, larguraPagina, 5));
        fundo.borda = 0;
        fundo.preenchimento = cinza;
    }
    double x = 0;
    for (int c = 0; c < colunas; ++c) {
        const double w = largura[static_cast<size_t>(c)];
        // A 30 mm column gives its text 28.4 mm; one narrower than both margins gets zero instead
        // of a negative width.
        const QRectF texto(x + Margem, 0.5, std::max(0.0, w - 2 * Margem), 4);
        const Qt::Alignment a = modelo.coluna(c).alinhamentoTitulo;
        const Alinhamento alTitulo = a & Qt::AlignHCenter ? Alinhamento::Centro
                                     : a & Qt::AlignRight ? Alinhamento::Direita
                                                          : Alinhamento::Esquerda;
        auto& t = cabecalho.adicionaTexto({}, texto.adjusted(0, 0, 0, 1), modelo.coluna(c).titulo, titulo, alTitulo);
        // The report's values are already texts, so the type comes from the model's first row,
        // whatever the filter shows; that one value sets the alignment of the whole column.
        const rtl::Variant exemplo = modelo.linhas() > 0 ? modelo.valor(0, c) : rtl::Variant();
        const Alinhamento alValor = modelo.coluna(c).marcacao
                                        ? Alinhamento::Centro
                                        : (exemplo.isNumero() ? Alinhamento::Direita : Alinhamento::Esquerda);
        auto& v = detalhe.adicionaCampo({}, texto, campos[c], Fonte{}, alValor);
        if (estreitada(c)) {
            t.quebraLinha = t.cresce = true;
            v.quebraLinha = v.cresce = true;
        }
        x += w;
    }
    r.adicionaFaixa(TipoFaixa::RodapePagina, impressao.rodapeMm);
    return r.prepara();
}

void visualizaGrade(const VisaoGrade& visao, const ImpressaoGrade& impressao, QWidget* pai) {
    // If building the document throws, no preview is opened.
    PreviaRelatorio previa(documentoDaGrade(visao, impressao), pai);
    dialogos().mostraPrevia(previa);
    previa.relancaErro();
}

}  // namespace ui
