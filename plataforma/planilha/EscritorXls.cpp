#include "EscritorXls.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "ArquivoComposto.h"
#include "BytesLE.h"

namespace planilha {

namespace {

// The largest sheet of the format.
constexpr int MaxLinhas = 65536;
constexpr int MaxColunas = 256;

// Longest record body; longer contents go on in CONTINUE records.
constexpr qsizetype MaxDadosRegistro = 8224;

enum Registro : quint16 {
    BOF = 0x0809,
    FIM = 0x000A,  // EOF
    CODEPAGE = 0x0042,
    WINDOW1 = 0x003D,
    DATEMODE = 0x0022,
    FONT = 0x0031,
    FORMAT = 0x041E,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    CONTINUE = 0x003C,
    EXTSST = 0x00FF,
    COLINFO = 0x007D,
    DIMENSIONS = 0x0200,
    NUMBER = 0x0203,
    LABELSST = 0x00FD,
    BOOLERR = 0x0205,
    BLANK = 0x0201,
    WINDOW2 = 0x023E,
};

constexpr quint16 CodepageUtf16 = 1200;
constexpr quint16 AlturaFonte = 200;  // 10 pt, in twips
constexpr quint16 FonteNormal = 0;
constexpr quint16 FonteNegrito = 5;  // index 4 does not exist in the format
constexpr quint16 PrimeiroFormatoProprio = 164;
constexpr quint16 XfCelulaPadrao = 15;
constexpr quint16 PrimeiroXfProprio = 21;

bool compacto(QStringView texto) {
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Names of fonts and sheets: length in one byte, then the option byte.
void textoCurto(BytesLE& b, const QString& texto) {
    const bool c = compacto(texto);
    b.u8(quint8(texto.size())).u8(c ? 0 : 1).caracteres(texto, c);
}

class FluxoBiff {
public:
    void registro(quint16 tipo, const BytesLE& dados) {
        Q_ASSERT(dados.size() <= MaxDadosRegistro);
        bytes_.u16(tipo).u16(quint16(dados.size())).bytes(dados.dados());
    }
    void registro(quint16 tipo) { registro(tipo, BytesLE{}); }
    qsizetype posicao() const { return bytes_.size(); }
    BytesLE& bytes() { return bytes_; }

private:
    BytesLE bytes_;
};

void bof(FluxoBiff& f, quint16 tipoSubfluxo) {
    f.registro(BOF, BytesLE().u16(0x0600).u16(tipoSubfluxo).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006));
}

// The shared string table, split into CONTINUE records as it grows, with the
// index into it (EXTSST) that readers use to find a string fast.
class TabelaTextos {
public:
    explicit TabelaTextos(int unicos) : porGrupo_(std::max(8, (unicos + 127) / 128)) {}

    void escreve(FluxoBiff& fluxo, const QStringList& textos, quint32 referencias) {
        fluxo_ = &fluxo;
        tipo_ = SST;
        atual_.u32(referencias).u32(quint32(textos.size()));
        for (qsizetype i = 0; i < textos.size(); ++i) texto(textos[i], i % porGrupo_ == 0);
        fecha();

        BytesLE indice;
        indice.u16(quint16(porGrupo_));
        for (const auto& [absoluta, noRegistro] : grupos_) indice.u32(absoluta).u16(noRegistro).u16(0);
        fluxo.registro(EXTSST, indice);
    }

private:
    qsizetype livre() const { return MaxDadosRegistro - atual_.size(); }
    void fecha() {
        fluxo_->registro(tipo_, atual_);
        atual_.clear();
        tipo_ = CONTINUE;
    }

    void texto(const QString& s, bool iniciaGrupo) {
        const bool c = compacto(s);
        const int tamanho = c ? 1 : 2;
        const quint8 opcoes = c ? 0 : 1;
        // The length and option byte stay together with the first character.
        if (livre() < 3 + tamanho) fecha();
        if (iniciaGrupo)
            grupos_.push_back({quint32(fluxo_->posicao() + 4 + atual_.size()), quint16(4 + atual_.size())});
        atual_.u16(quint16(s.size())).u8(opcoes);
        for (qsizetype i = 0; i < s.size();) {
            qsizetype cabem = livre() / tamanho;
            if (cabem == 0) {
                fecha();
                atual_.u8(opcoes);  // a continued string repeats its option byte
                continue;
            }
            cabem = std::min(cabem, s.size() - i);
            atual_.caracteres(QStringView(s).mid(i, cabem), c);
            i += cabem;
        }
    }

    int porGrupo_;
    FluxoBiff* fluxo_ = nullptr;
    quint16 tipo_ = SST;
    BytesLE atual_;
    std::vector<std::pair<quint32, quint16>> grupos_;
};

// The cell styles in use: each pair of number format and weight gets one XF.
class Estilos {
public:
    quint16 xf(int formato, bool negrito) {
        if (formato < 0 && !negrito) return XfCelulaPadrao;
        const auto [it, novo] = indices_.try_emplace({formato, negrito}, quint16(PrimeiroXfProprio + ordem_.size()));
        if (novo) ordem_.push_back({formato, negrito});
        return it->second;
    }
    const std::vector<std::pair<int, bool>>& emOrdem() const { return ordem_; }

private:
    std::map<std::pair<int, bool>, quint16> indices_;
    std::vector<std::pair<int, bool>> ordem_;
};

enum UsoAtributos : quint8 { UsaFormato = 0x04, UsaFonte = 0x08 };

void registroXf(FluxoBiff& f, quint16 fonte, quint16 formato, bool deEstilo, quint8 atributos) {
    BytesLE b;
    b.u16(fonte).u16(formato);
    b.u16(deEstilo ? 0xFFF5 : 0x0001);     // locked; a style has no parent, a cell's parent is style 0
    b.u8(0x20).u8(0).u8(0).u8(atributos);  // bottom alignment, no rotation or indent
    b.u32(0).u32(0).u16(0x20C0);           // no borders, no fill, the default pattern colours
    f.registro(XF, b);
}

void globais(FluxoBiff& f, const std::vector<Planilha>& planilhas, const QStringList& formatos, const Estilos& estilos,
             const QStringList& textos, quint32 referencias, std::vector<qsizetype>& posicoesBoundsheet) {
    bof(f, 0x0005);
    f.registro(CODEPAGE, BytesLE().u16(CodepageUtf16));
    f.registro(WINDOW1, BytesLE().u16(0).u16(0).u16(0x4000).u16(0x2000).u16(0x0038).u16(0).u16(0).u16(1).u16(0x0258));
    f.registro(DATEMODE, BytesLE().u16(0));  // days counted from 1900

    for (quint16 i = 0; i < 5; ++i) {
        BytesLE fonte;
        fonte.u16(AlturaFonte).u16(0).u16(0x7FFF).u16(i == 4 ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
        textoCurto(fonte, QStringLiteral("Arial"));
        f.registro(FONT, fonte);
    }

    for (qsizetype i = 0; i < formatos.size(); ++i) {
        BytesLE formato;
        const bool c = compacto(formatos[i]);
        formato.u16(quint16(PrimeiroFormatoProprio + i)).u16(quint16(formatos[i].size())).u8(c ? 0 : 1);
        formato.caracteres(formatos[i], c);
        f.registro(FORMAT, formato);
    }

    // The style XFs every workbook carries (Normal and the built-in ones),
    // the default cell XF, then the styles of the comma, currency and percent
    // styles; our cell XFs follow.
    registroXf(f, 0, 0, true, 0);
    for (int i = 1; i < 15; ++i) registroXf(f, 0, 0, true, 0xF4);
    registroXf(f, 0, 0, false, 0);
    for (quint16 formato : {43, 41, 44, 42, 9}) registroXf(f, 1, formato, true, 0xF8);
    for (const auto& [formato, negrito] : estilos.emOrdem())
        registroXf(f, negrito ? FonteNegrito : FonteNormal, formato < 0 ? 0 : quint16(PrimeiroFormatoProprio + formato),
                   false, quint8((formato >= 0 ? UsaFormato : 0) | (negrito ? UsaFonte : 0)));

    const std::pair<quint16, quint8> estilosProntos[] = {{0x10, 3}, {0x11, 6}, {0x12, 4},
                                                         {0x13, 7}, {0x00, 0}, {0x14, 5}};
    for (const auto& [xf, estilo] : estilosProntos) f.registro(STYLE, BytesLE().u16(0x8000 | xf).u8(estilo).u8(0xFF));

    for (const Planilha& p : planilhas) {
        posicoesBoundsheet.push_back(f.posicao() + 4);
        BytesLE folha;
        folha.u32(0).u8(0).u8(0);  // position filled in later; visible worksheet
        textoCurto(folha, p.nome);
        f.registro(BOUNDSHEET, folha);
    }

    TabelaTextos(int(textos.size())).escreve(f, textos, referencias);
    f.registro(FIM);
}

// Excel's column width unit: 1/256 of a digit's width, with the cell's
// padding (5 pixels of a 7-pixel digit at the default font) included.
quint16 larguraBiff(double caracteres) {
    const double pixels = caracteres > 0 ? std::floor(caracteres * 7.0 + 0.5) + 5.0 : 0.0;
    return quint16(std::lround(pixels * 256.0 / 7.0));
}

void folha(FluxoBiff& f, const Planilha& p, bool ativa, Estilos& estilos, const QHash<QString, quint32>& indiceTexto) {
    bof(f, 0x0010);
    for (const auto& [coluna, largura] : p.larguras)
        f.registro(COLINFO, BytesLE()
                                .u16(quint16(coluna))
                                .u16(quint16(coluna))
                                .u16(larguraBiff(largura))
                                .u16(XfCelulaPadrao)
                                .u16(0)
                                .u16(0));

    BytesLE dimensoes;
    if (p.celulas.empty()) {
        dimensoes.u32(0).u32(0).u16(0).u16(0).u16(0);
    } else {
        const auto [menor, maior] = std::minmax_element(
            p.celulas.begin(), p.celulas.end(), [](const Celula& a, const Celula& b) { return a.coluna < b.coluna; });
        dimensoes.u32(quint32(p.celulas.front().linha)).u32(quint32(p.celulas.back().linha + 1));
        dimensoes.u16(quint16(menor->coluna)).u16(quint16(maior->coluna + 1)).u16(0);
    }
    f.registro(DIMENSIONS, dimensoes);

    for (const Celula& c : p.celulas) {
        BytesLE b;
        b.u16(quint16(c.linha)).u16(quint16(c.coluna)).u16(estilos.xf(c.formato, p.negrito(c)));
        switch (c.tipo) {
            case TipoCelula::Texto: f.registro(LABELSST, b.u32(indiceTexto.value(c.texto))); break;
            case TipoCelula::Numero: f.registro(NUMBER, b.f64(c.numero)); break;
            case TipoCelula::Logico: f.registro(BOOLERR, b.u8(c.numero != 0.0 ? 1 : 0).u8(0)); break;
            case TipoCelula::Vazio: f.registro(BLANK, b); break;
        }
    }

    // Grid lines, headers, zeros and outline shown; the active sheet is
    // selected and displayed.
    f.registro(WINDOW2, BytesLE().u16(ativa ? 0x06B6 : 0x00B6).u16(0).u16(0).u16(0x0040).u16(0).u16(0).u16(0).u32(0));
    f.registro(FIM);
}

}  // namespace

EscritorXls::EscritorXls(QString caminho) : EscritorPlanilha(std::move(caminho), MaxLinhas, MaxColunas) {}

QByteArray EscritorXls::gera(const std::vector<Planilha>& planilhas, const QStringList& formatos) const {
    // The sheets come first, so the globals know every text and style in use.
    QStringList textos;
    QHash<QString, quint32> indiceTexto;
    quint32 referencias = 0;
    Estilos estilos;
    std::vector<FluxoBiff> folhas(planilhas.size());
    for (std::size_t i = 0; i < planilhas.size(); ++i) {
        for (const Celula& c : planilhas[i].celulas) {
            if (c.tipo != TipoCelula::Texto) continue;
            ++referencias;
            if (!indiceTexto.contains(c.texto)) {
                indiceTexto.insert(c.texto, quint32(textos.size()));
                textos.append(c.texto);
            }
        }
        folha(folhas[i], planilhas[i], i == 0, estilos, indiceTexto);
    }

    FluxoBiff fluxo;
    std::vector<qsizetype> posicoesBoundsheet;
    globais(fluxo, planilhas, formatos, estilos, textos, referencias, posicoesBoundsheet);
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        fluxo.bytes().poe32(posicoesBoundsheet[i], quint32(fluxo.posicao()));
        fluxo.bytes().bytes(folhas[i].bytes().dados());
    }
    return arquivoComposto(QStringLiteral("Workbook"), fluxo.bytes().dados());
}

}  // namespace planilha
