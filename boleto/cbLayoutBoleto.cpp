/*
 * Draws the four slip layouts as named elements at fixed pixel positions, holding placeholders
 * until a title fills them. A layout's constructor creates four bands, then monta places the
 * delivery receipt and the three lower bands, which share one grid. A Desenhista does the placing
 * and records the named texts and pictures in the layout, mostly under names that end in the
 * band's suffix; the filling finds them by those names. Before printing, three of the layouts
 * redraw the bar code to the size of its box.
 */
#include "boleto/cbLayoutBoleto.h"

#include <QPainter>

#include "boleto/cbLogotipos.h"

namespace boleto {

using relatorio::Alinhamento;
using relatorio::Faixa;
using relatorio::Fonte;

// The layout and the filling both build names from these endings, so they agree by construction.
// Names written out in full, such as imgCodigoBarras3, do not follow a change made here.
QString sufixoParte(ParteBoleto parte) {
    switch (parte) {
        case ParteBoleto::ComprovanteEntrega: return QStringLiteral("Entrega");
        case ParteBoleto::ReciboPagador: return {};
        case ParteBoleto::FichaRegistro: return QStringLiteral("2");
        case ParteBoleto::FichaCompensacao: return QStringLiteral("3");
    }
    return {};
}

// The numbers are in each band's own pixels, with no further shift to add. On the payer's receipt
// an address puts the name at 61, beside its caption, with the address at 74; without one the name
// drops to 71 and starts at 8 instead of 48.
PosicaoCedente posicaoDoCedente(ParteBoleto parte, bool comEndereco) {
    switch (parte) {
        case ParteBoleto::ReciboPagador:
            return comEndereco ? PosicaoCedente{61, 74, 48, 63} : PosicaoCedente{71, 74, 8, 61};
        case ParteBoleto::FichaRegistro:
            return comEndereco ? PosicaoCedente{59, 72, 48, 61} : PosicaoCedente{68, 72, 8, 59};
        default: return comEndereco ? PosicaoCedente{63, 76, 48, 65} : PosicaoCedente{72, 76, 8, 61};
    }
}

namespace {

// At 96 pixels an inch 718 pixels are about 190 mm, which is the 210 mm of an A4 sheet less the
// two 10 mm side margins set in LayoutBoleto.
constexpr int LarguraFaixa = 718;

Fonte fonte(double tamanho, bool negrito = false) {
    Fonte f;
    f.tamanho = tamanho;
    f.negrito = negrito;
    return f;
}

// Logo banks of the general layout: the stem of their images and their code.
struct LogoGeral {
    const char* parte;
    const char* codigo;
};
// The first text goes into the image names and is also what logotiposGerais compares for its
// exceptions, so a renamed stem can lose its special name. Bank 399 is not listed because its
// image names have no stem, and it is added apart.
constexpr LogoGeral LogosGerais[] = {
    {"Real", "356"},     {"Sicredi", "748"}, {"Itau", "341"},       {"Santander", "033"}, {"Original", "212"},
    {"Voiter", "653"},   {"Finaxis", "094"}, {"Industrial", "604"}, {"QI", "329"},        {"Pine", "643"},
    {"ABC", "246"},      {"Sicoob", "756"},  {"BMP", "274"},        {"Cresol", "133"},    {"UY3", "457"},
    {"Daycoval", "707"}, {"Fibra", "224"},
};

}  // namespace

// Puts the elements of one band at their places; rows of the lower bands are
// given as on the compensation slip and shifted by the band's offset.
class Desenhista {
public:
    Desenhista(LayoutBoleto& layout, Faixa& faixa, ParteBoleto parte)
        : l_(layout), f_(faixa), parte_(parte), suf_(sufixoParte(parte)) {}

    QString nome(const char* radical) const { return QString::fromLatin1(radical) + suf_; }

    relatorio::Texto& texto(const QString& n, QRectF caixa, const QString& t, const Fonte& fo,
                            Alinhamento a = Alinhamento::Esquerda) {
        auto& e = f_.adicionaTexto(n, caixa, t, fo, a);
        // The layout keeps the element's address, so the band must not move its elements when more
        // are added. Texts without a name are fixed captions that the filling cannot reach.
        if (!n.isEmpty()) l_.nomes_.insert(n, &e);
        return e;
    }
    // A caption: size 6 at the top left of its cell.
    relatorio::Texto& rotulo(const QString& n, double x, double y, double w, const QString& t) {
        return texto(n, QRectF(x, y, w, 9), t, fonte(6));
    }
    relatorio::Texto& rotulo(double x, double y, double w, const QString& t) { return rotulo({}, x, y, w, t); }
    // A value field with its design placeholder.
    relatorio::Texto& valor(const char* radical, double x, double y, double w, const QString& marcador,
                            Alinhamento a = Alinhamento::Esquerda, double tamanho = 8, bool negrito = false,
                            double h = 0) {
        // Without a given height the box follows the font: size 8 gives 12.6 pixels and size 9
        // gives 14.05.
        if (h <= 0) h = tamanho * 1.45 + 1;
        return texto(nome(radical), QRectF(x, y, w, h), marcador, fonte(tamanho, negrito), a);
    }
    void horizontal(double y, double x0 = 0, double x1 = LarguraFaixa - 1) {
        f_.adicionaLinha({}, QRectF(x0, y, x1 - x0, 2));
    }
    void vertical(double x, double y0, double y1) { f_.adicionaLinha({}, QRectF(x, y0, 1, y1 - y0)); }
    void pontilhada(double y) { f_.adicionaLinha({}, QRectF(0, y, LarguraFaixa, 1)).pontilhada = true; }
    relatorio::Imagem& imagem(const QString& n, QRectF caixa, const QImage& desenho = {}) {
        auto& e = f_.adicionaImagem(n, caixa, desenho);
        l_.nomes_.insert(n, &e);
        // The drawing is kept apart because the filling blanks the logos and later asks for one
        // back. Pictures that start empty, such as the bar code, have nothing to keep.
        if (!desenho.isNull()) l_.desenhos_.insert(n, desenho);
        return e;
    }
    // A logo at the band's top left, under the bank-name label.
    void logotipo(const QString& n, const char* codigo, double x = 2) {
        imagem(n, QRectF(x, 2, LarguraLogotipo, AlturaLogotipo), logotipoBanco(QString::fromLatin1(codigo)));
        // The list serves to blank the band's logos and the map to find the one for a bank; both
        // are indexed by the band's enum value.
        l_.logotipos_[int(parte_)] << n;
        l_.logotipoPorBanco_[int(parte_)].insert(QString::fromLatin1(codigo), n);
    }

    LayoutBoleto& l_;
    Faixa& f_;
    ParteBoleto parte_;
    QString suf_;
};

namespace {

// The filling has its own enum of the same names in its own unnamed namespace. A new layout needs
// a value in both.
enum class Modelo { Geral, B021, B104, SemRegistro };

// Images of the general layout's logo banks in one band, with the names the
// design gives them.
void logotiposGerais(Desenhista& d) {
    const ParteBoleto p = d.parte_;
    const bool entrega = p == ParteBoleto::ComprovanteEntrega;
    d.logotipo(p == ParteBoleto::FichaCompensacao
                   ? QStringLiteral("imgNomeBanco03")
                   : (entrega ? QStringLiteral("imgNomeBancoEntrega") : d.nome("imgNomeBanco")),
               "399");
    for (const LogoGeral& g : LogosGerais) {
        const QString parte = QString::fromLatin1(g.parte);
        // These two have no logo on the delivery receipt, so the filling finds no image there and
        // leaves the bank's name.
        if (entrega && (parte == "Daycoval" || parte == "Fibra")) continue;
        QString n;
        if (entrega)
            n = QStringLiteral("imgNomeBancoEntrega") + parte;
        else if (p == ParteBoleto::ReciboPagador && (parte == "Fibra" || parte == "Pine" || parte == "Daycoval"))
            n = QStringLiteral("imgNomeBanco") + parte + QStringLiteral("1");
        else if (p == ParteBoleto::FichaRegistro && parte == "Fibra")
            n = QStringLiteral("imgNomebancoFibra2");
        else
            n = QStringLiteral("imgNomeBanco") + parte + d.suf_;
        d.logotipo(n, g.codigo);
    }
}

void logotiposDoModelo(Desenhista& d, Modelo m) {
    const ParteBoleto p = d.parte_;
    const bool entrega = p == ParteBoleto::ComprovanteEntrega;
    const double x = entrega ? 3 : 2;
    switch (m) {
        case Modelo::Geral: logotiposGerais(d); break;
        case Modelo::B021: {
            const QString n =
                entrega ? QStringLiteral("imgNomeBancoEntregaBanestes")
                        : QStringLiteral("imgNomeBancoBanestes") + (d.suf_.isEmpty() ? QStringLiteral("1") : d.suf_);
            d.logotipo(n, "021", x);
            break;
        }
        case Modelo::B104: d.logotipo(d.nome("imgNomeBanco"), "104", x); break;
        case Modelo::SemRegistro:
            d.logotipo(p == ParteBoleto::FichaCompensacao ? QStringLiteral("imgNomeBanco03") : d.nome("imgNomeBanco"),
                       "399", x);
            d.logotipo(
                entrega ? QStringLiteral("imgNomeBancoEntregaReal") : QStringLiteral("imgNomeBancoReal") + d.suf_,
                "356", x);
            break;
    }
}

// Draws the top band in absolute pixels. Rows are closed by rules at 36, 61, 85, 110, 135 and 160,
// with a caption just under the rule and its value ten pixels lower: the rule at 61 has captions
// at 63 and values at 73.
void comprovanteEntrega(LayoutBoleto& l, Modelo m) {
    Desenhista d(l, l.QRBandComprovanteEntrega, ParteBoleto::ComprovanteEntrega);
    const auto e = Alinhamento::Esquerda;
    logotiposDoModelo(d, m);
    // The 021 layout has a logo and no bank-name field, so code that looks for txtNomeBanco there
    // gets null.
    if (m != Modelo::B021) {
        const double tamanho = (m == Modelo::B104 || m == Modelo::SemRegistro) ? 9 : 10;
        d.valor("txtNomeBanco", 3, 10, 137, QStringLiteral("Nome do Banco"), Alinhamento::Centro, tamanho, true);
    }
    d.vertical(140, 0, 36);
    d.valor("txtCodigoBanco", 141, 6, 84, QStringLiteral("000-0"), Alinhamento::Centro, 16, true, 26);
    d.vertical(226, 0, 36);
    d.texto({}, QRectF(229, 14, 481, 18), QStringLiteral("Comprovante de Entrega"), fonte(11), Alinhamento::Direita);
    d.horizontal(36);
    d.vertical(0, 37, 160);
    d.vertical(716, 37, 160);

    d.rotulo(3, 39, 290, QStringLiteral("Beneficiário"));
    d.valor("txtNomeCedente", 3, 49, 294, QStringLiteral("Nome do Beneficiário"), e, 7);
    d.vertical(300, 37, 110);
    d.rotulo(304, 39, 135, QStringLiteral("Agência/Código Beneficiário"));
    d.valor("txtAgenciaCodigoCedente", 304, 49, 135, QStringLiteral("Agência/Código"), e, 7);
    d.vertical(441, 37, 110);
    d.texto({}, QRectF(443, 39, 270, 9), QStringLiteral("Motivos de não entrega(para uso da empresa entregadora)"),
            fonte(6), Alinhamento::Centro);
    d.horizontal(61, 0, 441);

    d.rotulo(3, 63, 290, QStringLiteral("Pagador"));
    d.valor("txtSacadoNome", 3, 73, 294, QStringLiteral("Nome do Pagador"), e, 7);
    d.rotulo(304, 63, 135, QStringLiteral("Nosso Número"));
    d.valor("txtNossoNumero", 304, 73, 135, QStringLiteral("Nosso Número"), e, 7);
    // The first index is the column and the second the row, at 66, 79 and 92. The last column
    // starts at 616 and is 100 wide, so it ends at the border, 716.
    const char* motivos[3][3] = {{"(  ) Mudou-se", "(  ) Recusado", "(  ) Desconhecido"},
                                 {"(  ) Ausente", "(  ) Não Procurado", "(  ) Endereço insuficiente"},
                                 {"(  ) Não existe n. indicado", "(  ) Falecido", "(  ) Outros(anotar no verso)"}};
    const double colunas[3] = {445, 521, 616};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i)
            d.rotulo(colunas[c], 66 + 13 * i, c == 2 ? 100 : 95, QString::fromUtf8(motivos[c][i]));
    d.horizontal(85, 0, 441);

    d.rotulo(3, 87, 80, QStringLiteral("Vencimento"));
    d.valor("txtDataVencimento", 3, 97, 80, QStringLiteral("Vencimento"), e, 7);
    d.vertical(85, 85, 110);
    d.rotulo(87, 87, 115, QStringLiteral("N. do Documento"));
    d.valor("txtNumeroDocumento", 87, 97, 115, QStringLiteral("Número do Documento"), e, 7);
    d.vertical(204, 85, 110);
    d.rotulo(206, 87, 94, QStringLiteral("Espécie Moeda"));
    d.valor("txtEspecieMoeda", 206, 97, 94, QStringLiteral("Espécie"), e, 7);
    d.rotulo(304, 87, 135, QStringLiteral("Valor do Documento"));
    d.valor("txtValorDocumento", 304, 97, 135, QStringLiteral("Valor do Documento"), e, 7);
    d.horizontal(110);

    d.rotulo(3, 112, 138, QStringLiteral("Recebi(emos) o bloqueto"));
    d.vertical(143, 110, 135);
    d.rotulo(145, 112, 85, QStringLiteral("Data"));
    d.vertical(232, 110, 135);
    d.rotulo(234, 112, 200, QStringLiteral("Assinatura"));
    d.vertical(440, 110, 135);
    d.rotulo(442, 112, 85, QStringLiteral("Data"));
    d.vertical(530, 110, 135);
    d.rotulo(532, 112, 180, QStringLiteral("Entregador"));
    d.horizontal(135);

    d.rotulo(QStringLiteral("lblLocalPagamentoEntrega"), 3, 137, 613, QStringLiteral("Local de Pagamento"));
    d.valor("txtLocalPagamento", 3, 147, 613, QStringLiteral("Local de Pagamento"), e, 7);
    d.vertical(617, 135, 160);
    d.rotulo(619, 137, 95, QStringLiteral("Data Processamento"));
    d.valor("txtDataProcessamento", 619, 147, 95, QStringLiteral("Data Processamento"), e, 7);
    d.horizontal(160);
    d.pontilhada(173);
}

// The grid that the payer's receipt, the registration copy and the
// compensation slip share.
void gradeInferior(LayoutBoleto& l, Modelo m, ParteBoleto parte) {
    Desenhista d(l, l.faixaDaParte(parte), parte);
    const auto e = Alinhamento::Esquerda;
    const auto dir = Alinhamento::Direita;
    const auto c = Alinhamento::Centro;
    const bool recibo = parte == ParteBoleto::ReciboPagador;
    const bool registro = parte == ParteBoleto::FichaRegistro;
    const bool compensacao = parte == ParteBoleto::FichaCompensacao;
    const bool antigo = m == Modelo::SemRegistro;
    const bool caixa = m == Modelo::B104;
    const bool cip = m == Modelo::Geral || m == Modelo::B021;
    const double dy = recibo ? -2 : (registro ? -4 : 0);
    // The two address lines of the unregistered receipt push the rows below down.
    const double desce = (antigo && recibo) ? 30 : 0;
    // Row 108 of the slip lands at 106 on the receipt, 104 on the registration copy and 136 on the
    // unregistered receipt, which adds 30. Rows from the bottom of the beneficiary cell downwards
    // must use yb and those above it y, or the two parts drift apart.
    const auto y = [&](double v) { return v + dy; };
    const auto yb = [&](double v) { return v + dy + desce; };

    // Header: logos and bank name, bank code, then what the band is.
    logotiposDoModelo(d, m);
    if (m != Modelo::B021) d.valor("txtNomeBanco", 0, 10, 136, QStringLiteral("Nome do Banco"), c, 10, true);
    d.vertical(136, 4, 36);
    d.valor("txtCodigoBanco", 136, 4, 84, QStringLiteral("000-0"), c, 18, true, 28);
    d.vertical(220, 4, 36);
    // What stands right of the bank code has names that the filling expects: the slip gets
    // txtLinhaDigitavel3, the 104 receipt txtLinhaDigitavel4, and the general and 021 receipts the
    // three elements of the last branch.
    if (compensacao) {
        d.valor("txtLinhaDigitavel", 225, 12, 481, QStringLiteral("Linha Digitável"), c, 12);
    } else if (registro) {
        d.texto(QStringLiteral("lblFichaCaixa"), QRectF(224, 12, 481, 18), QStringLiteral("Ficha de Registro"),
                fonte(12), dir);
    } else if (caixa) {
        d.texto(QStringLiteral("txtLinhaDigitavel4"), QRectF(224, 12, 481, 17), QStringLiteral("Linha Digitável"),
                fonte(11), dir);
    } else if (antigo) {
        d.texto({}, QRectF(224, 14, 300, 18), QStringLiteral("CNR - COBRANÇA NÃO REGISTRADA"), fonte(12));
        d.texto(QStringLiteral("lblReciboSacado"), QRectF(224, 14, 481, 17), QStringLiteral("Recibo do Sacado"),
                fonte(11), dir);
    } else {
        d.valor("txtLinhaDigitavel", 224, 12, 481, QStringLiteral("Linha Digitável"), dir, 11);
        // This heading shares the box of the digitable line, and the filling shows one of the two.
        // The small heading made next starts at -6 and is 16 high, so it ends at 10, above both.
        d.texto(QStringLiteral("lblReciboSacado"), QRectF(224, 12, 481, 17), QStringLiteral("Recibo do Pagador"),
                fonte(11), dir);
        d.texto(QStringLiteral("lblReciboPagador"), QRectF(224, -6, 481, 16), QStringLiteral("Recibo do Pagador"),
                fonte(10), dir);
    }
    d.horizontal(y(36));
    // The registration copy ends earlier because it has no guarantor row: its borders stop at 302,
    // against 310 on the slip and 308 on a receipt whose rows are not pushed down.
    const double fim = registro ? y(306) : y(310) + desce;
    d.vertical(0, y(37), fim);
    d.vertical(716, y(37), fim);
    d.vertical(512, y(37), yb(253));

    // Payment place and due date.
    const double larguraLocal = antigo ? 430 : 510;
    d.rotulo(
        d.nome("lblLocalPagamento"), 2, y(37), larguraLocal,
        caixa ? QStringLiteral("Local de Pagamento")
              : QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer agência até o vencimento)"));
    d.valor("txtLocalPagamento", 2, y(47), larguraLocal, QStringLiteral("Local de Pagamento"));
    if (antigo) {
        d.vertical(434, y(37), y(59));
        d.rotulo(436, y(37), 74, QStringLiteral("Parcela"));
        d.valor("txtParcela", 436, y(46), 74, QStringLiteral("Parcela"), c, 9, true);
    }
    d.rotulo(516, y(37), 198, QStringLiteral("Vencimento"));
    d.valor("txtDataVencimento", 516, y(46), 198, QStringLiteral("Vencimento"), dir, 9, true);
    d.horizontal(y(59));

    // Beneficiary, placed as without an address until the filling says.
    const PosicaoCedente pos = posicaoDoCedente(parte, false);
    d.rotulo(d.nome("lblNomeCedente"), 2, pos.topoRotulo, 44,
             antigo ? QStringLiteral("Cedente") : QStringLiteral("Beneficiário"));
    d.valor("txtNomeCedente", pos.esquerdaNome, pos.topoNome, 502 - pos.esquerdaNome,
            QStringLiteral("Nome do Beneficiário"));
    // On the unregistered layout txtEnderecoCedente is not made, and by that absence the filling
    // knows not to move the beneficiary's fields.
    if (!antigo) {
        auto& end =
            d.valor("txtEnderecoCedente", 2, pos.topoEndereco, 508, QStringLiteral("Endereço do Beneficiário"), e, 5);
        // Size 5 would give a height of 8.25. Eight pixels end exactly on the rule below: 76 + 8 =
        // 84 on the slip, 74 + 8 = 82 on the receipt.
        if (compensacao || recibo || registro) end.altura = 8;
    } else if (recibo) {
        d.valor("txtCedenteRuaNumeroComplementoBairro", 8, y(86), 500, QStringLiteral("Endereço do Cedente"));
        d.valor("txtCedenteCEPEstado", 8, y(99), 500, QStringLiteral("CEP/Estado do Cedente"));
    }
    d.rotulo(516, y(61), 198,
             antigo ? QStringLiteral("Agência/Código Cedente")
                    : (recibo ? QStringLiteral("Agência/Código Beneficiario")
                              : QStringLiteral("Agência/Código Beneficiário")));
    d.valor("txtAgenciaCodigoCedente", 516, y(71), 198, QStringLiteral("Agência/Código"), dir);
    // The 30 pixels gained on the unregistered receipt hold one more cell on the right, so the
    // short rule at y(84) is drawn from 512 and the full one comes at yb(84).
    if (antigo && recibo) {
        d.horizontal(y(84), 512);
        d.rotulo(516, y(86), 198, QStringLiteral("Para Uso do Banco"));
    }
    d.horizontal(yb(84));

    // Document row.
    struct Celula {
        const char* radical;
        double x, w;
        const char* rotulo;
    };
    const Celula documento[] = {
        {"txtDataDocumento", 2, 128, antigo ? "Data de Emissão" : "Data do Documento"},
        {"txtNumeroDocumento", 132, 100, "Número do Documento"},
        {"txtEspecieDocumento", 234, 78, "Espécie Doc."},
        {"txtAceite", 314, 70, "Aceite"},
        {"txtDataProcessamento", 386, 124, "Data do Processamento"},
    };
    for (const Celula& k : documento) {
        // The first cell needs no rule on its left, since the band's border stands at 0. The
        // caption doubles as placeholder, which the filling must overwrite or empty.
        if (k.x > 2) d.vertical(k.x - 2, yb(85), yb(108));
        d.rotulo(k.x, yb(85), k.w, QString::fromUtf8(k.rotulo));
        d.valor(k.radical, k.x, yb(95), k.w, QString::fromUtf8(k.rotulo), c);
    }
    d.rotulo(516, yb(85), 198, QStringLiteral("Nosso Número"));
    d.valor("txtNossoNumero", 516, yb(95), 198, QStringLiteral("Nosso Número"), dir);
    d.horizontal(yb(108));

    // Bank use, currency and amount.
    std::vector<Celula> uso;
    // The CIP cell is cut out of the bank-use cell: 95 wide from 2 it ends at 97, where the CIP
    // rule stands. Without it the cell takes 128 and reaches the rule at 130.
    uso.push_back({"txtUsoBanco", 2, cip ? 95.0 : 128.0, "Uso do Banco"});
    if (cip) uso.push_back({registro ? "txtCip" : "txtCIP", 99, 31, "CIP"});
    uso.push_back({"txtCarteira", 132, 50, "Carteira"});
    uso.push_back({"txtEspecieMoeda", 184, 48, caixa ? "Espécie Moeda" : "Espécie"});
    uso.push_back({"txtQuantidadeMoeda", 234, 150, caixa ? "Quantidade Moeda " : "Quantidade"});
    uso.push_back({"txtValorMoeda", 386, 124, caixa ? "xValor" : "Valor"});
    for (const Celula& k : uso) {
        if (k.x > 2) d.vertical(k.x - 2, yb(109), yb(132));
        d.rotulo(k.x, yb(109), k.w, QString::fromUtf8(k.rotulo));
        d.valor(k.radical, k.x, yb(119), k.w, QString::fromUtf8(k.rotulo), c);
    }
    d.rotulo(516, yb(109), 198, QStringLiteral("(=) Valor do Documento"));
    d.valor("txtValorDocumento", 516, yb(118), 198, QStringLiteral("Valor do Documento"), dir, 9, true);
    d.horizontal(yb(132));

    // Instructions on the left, deductions and additions on the right.
    d.rotulo(d.nome("lblInstrucoes"), 2, yb(134), 510,
             antigo
                 ? QStringLiteral(
                       "Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade do cedente.)")
                 : QStringLiteral("Instruções (Todas as informações deste bloqueto são de exclusiva responsabilidade "
                                  "do beneficiário.)"));
    // On the 021 layout the box is shorter to leave room for the key line: on the slip it ends at
    // 145 + 92 = 237 and the key starts at 239, while 105 would reach 250.
    d.valor("txtInstrucoes", 8, yb(145), 502,
            QStringLiteral("Linha 1\nLinha 2\nLinha 3\nLinha 4\nLinha 5\nLinha 6\nLinha 7\nLinha 8\nLinha 9"), e, 7,
            false, m == Modelo::B021 ? 92 : 105);
    if (m == Modelo::Geral) {
        auto& qr = d.imagem(d.nome("ImgQRCode"), QRectF(381, yb(140), 123, 97));
        qr.visivel = false;
    }
    if (m == Modelo::B021) {
        // These tops are already per band, so yb is not applied. The receipt's name ends in 1
        // although its suffix is empty, and the filling looks for it that way.
        const double topo = recibo ? 240 : (registro ? 236 : 239);
        d.texto(QStringLiteral("txtChaveASBACE") + (d.suf_.isEmpty() ? QStringLiteral("1") : d.suf_),
                QRectF(5, topo, 504, 11), QStringLiteral("CHAVE ASBACE"), fonte(8));
    }
    struct Direita {
        const char* radical;
        const char* rotulo;
        const char* nomeRotulo;
        double topo;
    };
    // Two captions have names because the filling empties them for unregistered titles of bank
    // 341; the other three are fixed.
    const Direita direita[] = {
        {"txtValorDescontoAbatimento", caixa ? "(-) Desconto" : "(-) Desconto/Abatimento", nullptr, 133},
        {"txtValorDescontoAbatimentoB", caixa ? "(-) Outras Deduções/Abatimentos" : "(-) Outras Deduções",
         "lblOutrasDeducoes", 159},
        {"txtValorMoraMulta", caixa ? "(+) Mora/Multa/Juros" : "(+) Mora/Multa", nullptr, 181},
        {"txtValorMoraMultaB", "(+) Outros Acréscimos", "lblOutrosAcrescimos", 206},
        {"txtValorCobrado", "(=) Valor Cobrado", nullptr, 229},
    };
    for (double regra : {156, 180, 204, 228}) d.horizontal(yb(regra), 512);
    for (const Direita& k : direita) {
        d.rotulo(k.nomeRotulo ? d.nome(k.nomeRotulo) : QString(), 516, yb(k.topo), 198, QString::fromUtf8(k.rotulo));
        d.valor(k.radical, 516, yb(k.topo + 9), 198, QString::fromUtf8(k.rotulo), dir);
    }
    d.horizontal(yb(252));

    // Payer, and the guarantor where the band has the row.
    d.rotulo(1, yb(254), 30, antigo ? QStringLiteral("Sacado") : QStringLiteral("Pagador"));
    d.valor("txtSacadoNome", 32, yb(256), 476, QStringLiteral("Nome do Pagador"));
    d.valor("txtSacadoRuaNumeroComplemento", 32, yb(270), 476, QStringLiteral("Endereço do Pagador"));
    d.valor("txtSacadoCEPBairroCidadeEstado", 32, yb(284), 476, QStringLiteral("CEP/Bairro/Cidade/Estado"));
    d.rotulo(516, yb(254), 198, antigo ? QStringLiteral("CPF/CNPJ do Sacado") : QStringLiteral("CPF/CNPJ do Pagador"));
    auto& doc = d.valor("txtSacadoCPFCGC", 516, yb(262), 198, QStringLiteral("CPF/CNPJ"), e, 8, false, 20);
    doc.quebraLinha = true;
    d.rotulo(516, yb(282), 198, QStringLiteral("Código de Baixa"));
    d.valor("txtCodigoBaixa", 516, yb(290), 198, QStringLiteral("Código de Baixa"), e, 7);
    if (!registro) {
        d.rotulo(d.nome("lblSacadoAvalista"), 2, yb(298), 66, QStringLiteral("Sacador / Avalista "));
        d.valor("txtSacadoAvalistaNome", 70, yb(298), 306, QStringLiteral("Nome do Sacador/Avalista"), e, 6, true, 10);
        d.valor("txtSacadoAvalistaCPFCGC", 381, yb(298), 121, QStringLiteral("CNPJ do Sacador/Avalista"), e, 6, true,
                10);
    }
    d.horizontal(registro ? y(305) : yb(309));

    // Below the grid.
    if (compensacao) {
        d.rotulo(516, 311, 198, QStringLiteral("Autenticação mecânica - Ficha de Compensação"));
        // The picture of 44 digits is 405 pixels wide: 9 a digit makes 396, plus 4 for the start
        // and 5 for the stop. It fits the boxes of 413 and 415 but is wider than the one of 389.
        const QRectF barras = caixa ? QRectF(21, 316, 413, 50) : QRectF(0, 316, antigo ? 389 : 415, 49);
        auto& img = d.imagem(QStringLiteral("imgCodigoBarras3"), barras);
        // Without a redraw before print the picture keeps its own size, so
        // the narrow bars stay whole pixels in the narrower box.
        if (antigo) img.esticar = false;
    } else if (recibo) {
        const double t = 310 + desce;
        d.rotulo(8, t, 500, QStringLiteral("Recebimento através do cheque núm.                             do banco"));
        d.rotulo(8, t + 9, 500, QStringLiteral("Esta quitação só terá validade após o pagamento do cheque pelo"));
        d.rotulo(8, t + 18, 500, antigo ? QStringLiteral("banco sacado.") : QStringLiteral("banco pagador."));
        d.rotulo(516, t, 198, QStringLiteral("Autenticação mecânica"));
        if (caixa)
            d.texto(
                {}, QRectF(43, 343, 633, 36),
                QStringLiteral("SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)\n"
                               "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492\n"
                               "Ouvidoria: 0800 725 7474 (reclamações não solucionadas e denúncias) - caixa.gov.br"),
                fonte(7), c);
    } else {
        d.rotulo(516, 307, 198, QStringLiteral("Autenticação mecânica"));
    }
}

// Places the lower bands in page order and closes the first two with a dotted line. Its height on
// the receipt depends on what is printed below the grid, so the constructor passes it in.
void montaFaixasInferiores(LayoutBoleto& l, Modelo m, int pontilhadaRecibo) {
    gradeInferior(l, m, ParteBoleto::ReciboPagador);
    Desenhista(l, l.QRSubDetail1, ParteBoleto::ReciboPagador).pontilhada(pontilhadaRecibo);
    gradeInferior(l, m, ParteBoleto::FichaRegistro);
    Desenhista(l, l.QRFichaRegistro, ParteBoleto::FichaRegistro).pontilhada(333);
    gradeInferior(l, m, ParteBoleto::FichaCompensacao);
}

void monta(LayoutBoleto& l, Modelo m, int pontilhadaRecibo) {
    comprovanteEntrega(l, m);
    montaFaixasInferiores(l, m, pontilhadaRecibo);
}

}  // namespace

// The delivery and registration bands have the same height in all layouts; the receipt and slip
// heights come from the derived class. The members are initialised in the order of their
// declaration, which is therefore the order in which the bands are added.
LayoutBoleto::LayoutBoleto(int alturaRecibo, int alturaCompensacao)
    : QRBandComprovanteEntrega(
          adicionaFaixa(relatorio::TipoFaixa::Titulo, 187, QStringLiteral("QRBandComprovanteEntrega"))),
      QRSubDetail1(adicionaFaixa(relatorio::TipoFaixa::Detalhe, alturaRecibo, QStringLiteral("QRSubDetail1"))),
      QRFichaRegistro(adicionaFaixa(relatorio::TipoFaixa::Detalhe, 339, QStringLiteral("QRFichaRegistro"))),
      bandDetalhe(adicionaFaixa(relatorio::TipoFaixa::Sumario, alturaCompensacao, QStringLiteral("bandDetalhe"))) {
    unidade = relatorio::Unidade::Pixel96;
    margensMm = QMarginsF(10, 5, 10, 0);
}

LayoutBoleto::~LayoutBoleto() = default;

relatorio::Faixa& LayoutBoleto::faixaDaParte(ParteBoleto parte) const {
    switch (parte) {
        case ParteBoleto::ComprovanteEntrega: return QRBandComprovanteEntrega;
        case ParteBoleto::ReciboPagador: return QRSubDetail1;
        case ParteBoleto::FichaRegistro: return QRFichaRegistro;
        case ParteBoleto::FichaCompensacao: break;
    }
    return bandDetalhe;
}

// An empty text means that the band has no logo for the bank; cabecalho tests for that.
QString LayoutBoleto::logotipoDoBanco(ParteBoleto parte, const QString& codigo) const {
    return logotipoPorBanco_[int(parte)].value(codigo);
}

// Waits until the band is about to print, because the filling replaces the picture after
// construction. A second run changes nothing, as the sizes then agree.
bool LayoutBoleto::bandDetalheBeforePrint(relatorio::Faixa&) {
    redesenhaCodigoBarras(imagem(QStringLiteral("imgCodigoBarras3")));
    return true;
}

// The callback keeps a pointer to this layout, so the object must stay where it is for as long as
// the callback can run.
void LayoutBoleto::ligaBandDetalheBeforePrint() {
    bandDetalhe.antesDeImprimir = [this](relatorio::Faixa& f) { return bandDetalheBeforePrint(f); };
}

// The receipt's last cheque line ends at 337, so the dotted line at 343 is clear of it and inside
// the 367 pixels of the band.
TBoleto::TBoleto() : LayoutBoleto(367, 378) {
    monta(*this, Modelo::Geral, 343);
    ligaBandDetalheBeforePrint();
}

TBoleto021::TBoleto021() : LayoutBoleto(367, 378) {
    monta(*this, Modelo::B021, 343);
    ligaBandDetalheBeforePrint();
}

// This receipt is taller for the service text, whose box ends at 343 + 36 = 379; the dotted line
// follows at 380.
TBoleto104::TBoleto104() : LayoutBoleto(390, 380) {
    monta(*this, Modelo::B104, 380);
    ligaBandDetalheBeforePrint();
}

// No redraw is linked here: the slip's picture is left unstretched at its own size instead.
TBoletoSemRegistro::TBoletoSemRegistro() : LayoutBoleto(388, 378) { monta(*this, Modelo::SemRegistro, 383); }

// Makes the picture match its box without scaling it across. Bars of 1 and 3 pixels would lose
// their ratio if 405 columns were spread over 415; here they are copied one to one from the left,
// the other 10 stay white, and the height alone goes from 50 to 49.
void redesenhaCodigoBarras(relatorio::Imagem& imagem) {
    const QImage& barras = imagem.imagem;
    const QSize caixa(int(std::lround(imagem.largura)), int(std::lround(imagem.altura)));
    if (barras.isNull() || caixa.isEmpty() || barras.size() == caixa) return;
    QImage nova(caixa, QImage::Format_RGB32);
    nova.fill(Qt::white);
    QPainter p(&nova);
    p.drawImage(QRect(0, 0, std::min(barras.width(), caixa.width()), caixa.height()), barras,
                QRect(0, 0, std::min(barras.width(), caixa.width()), barras.height()));
    p.end();
    // barras refers to the picture being replaced, so the assignment waits until the painter has
    // finished reading it.
    imagem.imagem = nova;
}

}  // namespace boleto
