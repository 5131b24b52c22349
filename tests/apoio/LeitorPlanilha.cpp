// libgsf (glib) before Qt, whose keyword macros glib's headers would trip on.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include "tests/apoio/LeitorPlanilha.h"

#include <freexl.h>
#include <unzip.h>
#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void falha(const QString& texto) { throw std::runtime_error(texto.toStdString()); }

}  // namespace

// Writes as few digits as still give v back, so 1234.5 becomes "N:1234.5" and a test can compare
// the text without a tolerance.
QString numeroLido(double v) { return "N:" + QString::number(v, 'g', QLocale::FloatingPointShortest); }

namespace {

// The Workbook stream of an .xls file, read from its compound file by libgsf.
QByteArray fluxoWorkbook(const QString& caminho) {
    GError* erro = nullptr;
    GsfInput* arquivo = gsf_input_stdio_new(caminho.toLocal8Bit().constData(), &erro);
    if (!arquivo) {
        if (erro) g_error_free(erro);
        falha("arquivo ilegível: " + caminho);
    }
    GsfInfile* composto = gsf_infile_msole_new(arquivo, &erro);
    // The compound file holds its own reference to the input, so ours is dropped at once, whether
    // or not the opening worked.
    g_object_unref(arquivo);
    if (!composto) {
        if (erro) g_error_free(erro);
        falha("não é um arquivo composto: " + caminho);
    }
    // A file without this stream gives null; dados then stays empty and ends in the failure below.
    GsfInput* fluxo = gsf_infile_child_by_name(composto, "Workbook");
    QByteArray dados;
    if (fluxo) {
        dados.resize(qsizetype(gsf_input_size(fluxo)));
        // A short read returns null. Clearing the buffer turns it into the same case as a missing
        // stream instead of leaving bytes that were never read.
        if (!gsf_input_read(fluxo, gsf_off_t(dados.size()), reinterpret_cast<guint8*>(dados.data()))) dados.clear();
        g_object_unref(fluxo);
    }
    g_object_unref(composto);
    // Checked only after both objects are released, because falha throws.
    if (dados.isEmpty()) falha("sem o fluxo Workbook: " + caminho);
    return dados;
}

// Little-endian: bytes E0 00 give 0x00E0. The quint8 casts matter where char is signed, since a
// byte from 0x80 up would otherwise spread its sign over the high byte. Byte i + 1 must exist.
quint16 u16(const QByteArray& b, qsizetype i) { return quint16(quint8(b[i]) | quint8(b[i + 1]) << 8); }

// What freexl does not tell: the column widths (as Excel shows them, in
// characters of the default font: 7 pixels a digit and 5 of padding) and the
// number formats of our own that the number cells carry.
void leFormatacaoXls(const QString& caminho, std::vector<PlanilhaLida>& pasta) {
    const QByteArray w = fluxoWorkbook(caminho);
    std::map<quint16, QString> formatos;
    std::vector<quint16> formatoDoXf;
    int folha = -1;
    // Each record is a type and a length of two bytes each, then the body. i moves on to the next
    // record before the body is read at d, so record types that no branch knows are stepped over.
    for (qsizetype i = 0; i + 4 <= w.size();) {
        const quint16 tipo = u16(w, i), tamanho = u16(w, i + 2);
        const qsizetype d = i + 4;
        i = d + tamanho;
        if (i > w.size()) falha("registro truncado");
        // Sheets are counted in stream order, the order of pasta. folha stays -1 until the first
        // one opens, which keeps the column and cell branches below from indexing pasta too early.
        if (tipo == 0x0809 && u16(w, d + 2) == 0x0010)
            ++folha;
        else if (tipo == 0x041E) {  // FORMAT: index, length, options, characters
            const quint16 n = u16(w, d + 2);
            // Bit 0 of the options tells two-byte characters from one-byte ones. n counts
            // characters, not bytes, so it suits both conversions.
            const bool largo = w[d + 4] & 1;
            formatos[u16(w, d)] = largo
                                      ? QString::fromUtf16(reinterpret_cast<const char16_t*>(w.constData() + d + 5), n)
                                      : QString::fromLatin1(w.constData() + d + 5, n);
        } else if (tipo == 0x00E0) {
            // These records carry no index: a cell names one by its position, so each must be
            // pushed, also those whose format is not in formatos.
            formatoDoXf.push_back(u16(w, d + 2));
        } else if (folha >= 0 && folha < int(pasta.size()) && tipo == 0x007D) {
            // The stored width is in 1/256 of a character. 3254 gives 88.98, rounded to 89 pixels,
            // and (89 - 5) / 7 = 12 characters.
            const double pixels = std::round(u16(w, d + 4) * 7.0 / 256.0);
            // One record covers a run of columns, both ends included.
            for (int c = u16(w, d); c <= u16(w, d + 2); ++c) pasta[folha].larguras[c] = (pixels - 5.0) / 7.0;
        } else if (folha >= 0 && folha < int(pasta.size()) && tipo == 0x0203) {
            // Cell to XF to format number to code. A format the workbook does not define has no
            // entry, so the cell is left out; the count check also keeps operator[] from adding an
            // empty one.
            const quint16 xf = u16(w, d + 4);
            if (xf < formatoDoXf.size() && formatos.count(formatoDoXf[xf]))
                pasta[folha].formatos[{u16(w, d), u16(w, d + 2)}] = formatos[formatoDoXf[xf]];
        }
    }
}

}  // namespace

std::vector<PlanilhaLida> leXls(const QString& caminho) {
    const void* handle = nullptr;
    const int aberto = freexl_open(caminho.toLocal8Bit().constData(), &handle);
    // Takes the handle before the result is checked, so every later throw closes it; a null handle
    // is not passed to freexl_close.
    std::unique_ptr<const void, int (*)(const void*)> guarda(handle, freexl_close);
    if (aberto != FREEXL_OK) falha(QString("freexl_open: %1").arg(aberto));

    unsigned int folhas = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &folhas);
    std::vector<PlanilhaLida> pasta(folhas);
    // freexl reads dimensions and cells from the active worksheet, so each sheet must be selected
    // before either is asked for.
    for (unsigned short i = 0; i < folhas; ++i) {
        const char* nome = nullptr;
        if (freexl_get_worksheet_name(handle, i, &nome) != FREEXL_OK ||
            freexl_select_active_worksheet(handle, i) != FREEXL_OK)
            falha("planilha ilegível");
        pasta[i].nome = QString::fromUtf8(nome);
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        freexl_worksheet_dimensions(handle, &linhas, &colunas);
        for (unsigned int l = 0; l < linhas; ++l)
            for (unsigned short c = 0; c < colunas; ++c) {
                FreeXL_CellValue v;
                if (const int r = freexl_get_cell_value(handle, l, c, &v); r != FREEXL_OK)
                    falha(QString("freexl_get_cell_value: %1").arg(r));
                QString lido;
                switch (v.type) {
                    // Leaves the switch and the rest of the loop body, so an empty cell gets no
                    // entry in valores.
                    case FREEXL_CELL_NULL: continue;
                    // The writers write no integer (RK) cells: an integer here is a boolean.
                    case FREEXL_CELL_INT: lido = "L:" + QString::number(v.value.int_value); break;
                    case FREEXL_CELL_DOUBLE: lido = numeroLido(v.value.double_value); break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT: lido = "T:" + QString::fromUtf8(v.value.text_value); break;
                    // freexl hands dates and times over as text, so only the type prefix is added;
                    // the .xlsx reader has to build that text in dataExcel.
                    case FREEXL_CELL_DATE: lido = "D:" + QString::fromUtf8(v.value.text_value); break;
                    case FREEXL_CELL_DATETIME: lido = "DH:" + QString::fromUtf8(v.value.text_value); break;
                    case FREEXL_CELL_TIME: lido = "H:" + QString::fromUtf8(v.value.text_value); break;
                    default: falha("tipo de célula desconhecido");
                }
                pasta[i].valores[{int(l), int(c)}] = lido;
            }
    }
    // Comes last because it fills the sheets by index: pasta must already have its full size and
    // the workbook's order.
    leFormatacaoXls(caminho, pasta);
    return pasta;
}

namespace {

QByteArray membro(unzFile zip, const char* nome) {
    // A missing member reads as empty. For shared strings or styles that means none; for a
    // worksheet the parser then reports an error, and leXlsx fails.
    if (unzLocateFile(zip, nome, 1) != UNZ_OK) return {};
    if (unzOpenCurrentFile(zip) != UNZ_OK) falha(QString("membro ilegível: %1").arg(nome));
    QByteArray dados;
    char bloco[65536];
    // Declared outside the loop because its last value tells the ending: 0 for a member read to
    // its end, negative for a failed read, reported once the member is closed.
    int lidos;
    while ((lidos = unzReadCurrentFile(zip, bloco, sizeof bloco)) > 0) dados.append(bloco, lidos);
    unzCloseCurrentFile(zip);
    if (lidos < 0) falha(QString("membro corrompido: %1").arg(nome));
    return dados;
}

// Column letters are base 26 with A as 1 and no zero digit. "AB12": A gives 1, B gives 1 * 26 + 2
// = 28, so the result is row 11, column 27. The letters must be capitals.
Posicao posicaoA1(QStringView ref) {
    int coluna = 0, i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) coluna = coluna * 26 + (ref[i].unicode() - 'A' + 1);
    return {ref.mid(i).toInt() - 1, coluna - 1};
}

// A number format shows a date when, outside quotes and brackets, it has
// day, month or year codes; a time as well when it has hours or seconds.
QString tipoData(const QString& codigo) {
    QString nu = codigo;
    // Without this, "[Red]0.00" would pass for a date because of the d in the colour name.
    nu.remove(QRegularExpression(R"("[^"]*"|\[[^\]]*\])"));
    nu = nu.toLower();
    const bool data = nu.contains('d') || nu.contains('y') || nu.contains('m');
    if (!data) return {};
    return nu.contains('h') || nu.contains('s') ? "DH" : "D";
}

QString dataExcel(double serial, const QString& tipo) {
    const double dias = serial < 61 ? serial + 1 : serial;  // Excel counts a 1900-02-29
    // Rounding to whole seconds absorbs the error of the day fraction. 45366.5 gives 2024-03-15
    // 12:00:00; serial 1 becomes 2 days after 1899-12-30, which is 1900-01-01.
    const qint64 segundos = qRound64(dias * 86400.0);
    const QDateTime dt = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(segundos);
    return tipo + ":" + dt.toString(tipo == "D" ? "yyyy-MM-dd" : "yyyy-MM-dd HH:mm:ss");
}

}  // namespace

// Names, shared strings and styles are read before the sheets, because cells refer to strings and
// styles by index.
std::vector<PlanilhaLida> leXlsx(const QString& caminho) {
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(caminho.toLocal8Bit().constData()), unzClose);
    if (!zip) falha("não é um pacote zip: " + caminho);

    std::vector<PlanilhaLida> pasta;
    for (QXmlStreamReader xml(membro(zip.get(), "xl/workbook.xml")); !xml.atEnd();)
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            pasta.push_back({xml.attributes().value("name").toString(), {}, {}, {}, {}});

    QStringList textos;
    for (QXmlStreamReader xml(membro(zip.get(), "xl/sharedStrings.xml")); !xml.atEnd();) {
        xml.readNext();
        // The entry is made at si, even for an empty string, so that indexes keep matching.
        // Formatted text is split over several t elements, which are joined here.
        if (xml.isStartElement() && xml.name() == u"si") textos.append(QString());
        if (xml.isStartElement() && xml.name() == u"t") textos.last() += xml.readElementText();
    }

    // Built-in formats are used by number without being declared in styles.xml, so the codes of
    // these two date formats are supplied here.
    std::map<int, QString> codigos = {{14, "mm-dd-yy"}, {22, "m/d/yy h:mm"}};
    std::vector<bool> fonteNegrito;
    std::vector<std::pair<int, int>> xfs;  // numFmtId, fontId
    // styles.xml also has xf elements outside cellXfs. A cell's style counts only those inside, so
    // adding the others would shift every index.
    bool emCellXfs = false;
    for (QXmlStreamReader xml(membro(zip.get(), "xl/styles.xml")); !xml.atEnd();) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"cellXfs") emCellXfs = false;
        if (!xml.isStartElement()) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"numFmt") codigos[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
        // A b element belongs to the font opened last, so the flag is pushed at font and changed
        // at b.
        if (xml.name() == u"font") fonteNegrito.push_back(false);
        if (xml.name() == u"b") fonteNegrito.back() = true;
        if (xml.name() == u"cellXfs") emCellXfs = true;
        if (xml.name() == u"xf" && emCellXfs) xfs.push_back({a.value("numFmtId").toInt(), a.value("fontId").toInt()});
    }

    for (std::size_t i = 0; i < pasta.size(); ++i) {
        PlanilhaLida& folha = pasta[i];
        // The sheet's place in the workbook is taken as its file number: the first name goes with
        // sheet1.xml.
        const QByteArray nome = QString("xl/worksheets/sheet%1.xml").arg(i + 1).toUtf8();
        QXmlStreamReader xml(membro(zip.get(), nome.constData()));
        Posicao pos;
        QString tipo, valor;
        int estilo = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            const auto a = xml.attributes();
            if (xml.isStartElement() && xml.name() == u"col")
                for (int c = a.value("min").toInt(); c <= a.value("max").toInt(); ++c)
                    folha.larguras[c - 1] = a.value("width").toDouble();
            // These four hold the cell from its start tag to its end tag. valor must be cleared,
            // or a cell without a value would repeat the previous one's.
            if (xml.isStartElement() && xml.name() == u"c") {
                pos = posicaoA1(a.value("r"));
                tipo = a.value("t").toString();
                estilo = a.value("s").toInt();
                valor.clear();
            }
            if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) valor = xml.readElementText();
            if (!(xml.isEndElement() && xml.name() == u"c")) continue;

            // A cell without a style reads as style 0; an index beyond the table gets no format
            // and font 0.
            const auto [numFmt, fonte] = estilo < int(xfs.size()) ? xfs[estilo] : std::pair{0, 0};
            // A number neither declared nor supplied above gives an empty code, and the cell reads
            // as a plain number.
            const QString codigo = numFmt ? codigos[numFmt] : QString();
            if (!codigo.isEmpty()) folha.formatos[pos] = codigo;
            if (fonte < int(fonteNegrito.size()) && fonteNegrito[fonte]) folha.negrito.insert(pos);
            // Comes after format and bold, so an empty but styled cell is still seen there. An
            // empty text cell is kept, as "T:".
            if (valor.isEmpty() && tipo != "inlineStr" && tipo != "str") continue;
            // Here the value is an index into the shared strings: 3 means the fourth.
            if (tipo == "s")
                folha.valores[pos] = "T:" + textos.value(valor.toInt());
            else if (tipo == "str" || tipo == "inlineStr")
                folha.valores[pos] = "T:" + valor;
            else if (tipo == "b")
                folha.valores[pos] = "L:" + valor;
            else if (const QString d = tipoData(codigo); !d.isEmpty())
                folha.valores[pos] = dataExcel(valor.toDouble(), d);
            else
                folha.valores[pos] = numeroLido(valor.toDouble());
        }
        if (xml.hasError()) falha("XML inválido em " + QString::fromUtf8(nome) + ": " + xml.errorString());
    }
    return pasta;
}

std::vector<PlanilhaLida> lePlanilha(const QString& caminho) {
    // Every other extension goes to the .xls reader.
    return caminho.endsWith(".xlsx", Qt::CaseInsensitive) ? leXlsx(caminho) : leXls(caminho);
}
