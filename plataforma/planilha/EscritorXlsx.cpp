#include "EscritorXlsx.h"

#include <xlsxwriter.h>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>

#include "plataforma/rtl/Excecoes.h"

namespace planilha {

namespace {

// The largest sheet of the format.
constexpr int MaxLinhas = 1048576;
constexpr int MaxColunas = 16384;

[[noreturn]] void falhaGeracao(const QString& caminho, lxw_error erro) {
    throw rtl::Exception(
        QStringLiteral("Erro ao gerar a planilha \"%1\": %2").arg(caminho, QString::fromUtf8(lxw_strerror(erro))));
}

// The library's formats, one per number format and weight in use; the
// workbook owns them.
class Formatos {
public:
    Formatos(lxw_workbook* pasta, const QStringList& codigos) : pasta_(pasta), codigos_(codigos) {}

    lxw_format* para(int formato, bool negrito) {
        if (formato < 0 && !negrito) return nullptr;
        lxw_format*& f = criados_[{formato, negrito}];
        if (!f) {
            f = workbook_add_format(pasta_);
            if (formato >= 0) format_set_num_format(f, codigos_.at(formato).toUtf8().constData());
            if (negrito) format_set_bold(f);
        }
        return f;
    }

private:
    lxw_workbook* pasta_;
    const QStringList& codigos_;
    std::map<std::pair<int, bool>, lxw_format*> criados_;
};

// The library prints numbers with the C library, which follows the locale:
// under pt_BR a 1234.5 would reach the XML as "1234,5". While it works, this
// thread prints numbers by the C rules.
class NumerosComPonto {
public:
    NumerosComPonto() : c_(newlocale(LC_NUMERIC_MASK, "C", duplocale(uselocale(locale_t(nullptr))))) {
        if (!c_) throw rtl::Exception(QStringLiteral("Não foi possível preparar a gravação da planilha."));
        anterior_ = uselocale(c_);
    }
    ~NumerosComPonto() {
        uselocale(anterior_);
        freelocale(c_);
    }
    NumerosComPonto(const NumerosComPonto&) = delete;
    NumerosComPonto& operator=(const NumerosComPonto&) = delete;

private:
    locale_t c_;
    locale_t anterior_ = nullptr;
};

lxw_error escreveCelula(lxw_worksheet* folha, const Celula& c, lxw_format* formato) {
    const auto linha = lxw_row_t(c.linha);
    const auto coluna = lxw_col_t(c.coluna);
    switch (c.tipo) {
        case TipoCelula::Texto:
            return worksheet_write_string(folha, linha, coluna, c.texto.toUtf8().constData(), formato);
        case TipoCelula::Numero: return worksheet_write_number(folha, linha, coluna, c.numero, formato);
        case TipoCelula::Logico: return worksheet_write_boolean(folha, linha, coluna, c.numero != 0.0, formato);
        case TipoCelula::Vazio: return worksheet_write_blank(folha, linha, coluna, formato);
    }
    return LXW_NO_ERROR;
}

}  // namespace

EscritorXlsx::EscritorXlsx(QString caminho) : EscritorPlanilha(std::move(caminho), MaxLinhas, MaxColunas) {}

QByteArray EscritorXlsx::gera(const std::vector<Planilha>& planilhas, const QStringList& formatos) const {
    // The library writes to a file of its own naming: a private folder holds
    // it (and the library's scratch files) until the bytes are read back.
    QTemporaryDir pastaTemporaria;
    if (!pastaTemporaria.isValid())
        throw rtl::Exception(QStringLiteral("Não foi possível criar a pasta temporária da planilha: %1")
                                 .arg(pastaTemporaria.errorString()));
    const QString temporario = pastaTemporaria.filePath(QStringLiteral("planilha.xlsx"));
    const QByteArray nomeTemporario = QFile::encodeName(temporario);
    QByteArray pastaLocal = QFile::encodeName(pastaTemporaria.path());

    const NumerosComPonto numerosComPonto;
    lxw_workbook_options opcoes{};
    opcoes.tmpdir = pastaLocal.data();
    std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> pasta(workbook_new_opt(nomeTemporario.constData(), &opcoes),
                                                                 lxw_workbook_free);
    if (!pasta) falhaGeracao(caminho(), LXW_ERROR_MEMORY_MALLOC_FAILED);

    Formatos estilos(pasta.get(), formatos);
    for (const Planilha& planilha : planilhas) {
        lxw_worksheet* folha = workbook_add_worksheet(pasta.get(), planilha.nome.toUtf8().constData());
        if (!folha)
            falhaGeracao(caminho(), workbook_validate_sheet_name(pasta.get(), planilha.nome.toUtf8().constData()));
        for (const auto& [coluna, largura] : planilha.larguras)
            if (lxw_error e = worksheet_set_column(folha, lxw_col_t(coluna), lxw_col_t(coluna), largura, nullptr))
                falhaGeracao(caminho(), e);
        for (const Celula& c : planilha.celulas)
            if (lxw_error e = escreveCelula(folha, c, estilos.para(c.formato, planilha.negrito(c))))
                falhaGeracao(caminho(), e);
    }
    // Closing writes the file and frees the workbook, whatever the outcome.
    const lxw_error erro = workbook_close(pasta.release());
    if (erro != LXW_NO_ERROR) falhaGeracao(caminho(), erro);

    QFile gerado(temporario);
    if (!gerado.open(QIODevice::ReadOnly))
        throw rtl::Exception(
            QStringLiteral("Erro ao gerar a planilha \"%1\": %2").arg(caminho(), gerado.errorString()));
    return gerado.readAll();
}

}  // namespace planilha
