#pragma once
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include "plataforma/relatorio/Relatorio.h"

// The four stored slip layouts: A4 portrait, four bands a payer tears apart
// (delivery receipt, payer's receipt, registration copy, compensation slip),
// every caption, field, rule and picture at its place in pixels at 96 dpi.
// The titles fill them (cbImpressao.cpp); a layout itself knows no title.
namespace boleto {

// The bands, top to bottom.
enum class ParteBoleto { ComprovanteEntrega, ReciboPagador, FichaRegistro, FichaCompensacao };
inline constexpr ParteBoleto PartesBoleto[] = {ParteBoleto::ComprovanteEntrega, ParteBoleto::ReciboPagador,
                                               ParteBoleto::FichaRegistro, ParteBoleto::FichaCompensacao};

// What a field's stem takes in the band: "Entrega", "", "2" or "3".
QString sufixoParte(ParteBoleto parte);

// Where the beneficiary's name, address and caption go in a lower band, with
// or without the address line (tops and left edge in band pixels).
struct PosicaoCedente {
    int topoNome, topoEndereco, esquerdaNome, topoRotulo;
};
PosicaoCedente posicaoDoCedente(ParteBoleto parte, bool comEndereco);

// What the four layouts share: page, bands, look-up of elements by name and
// the logo pictures of the design.
class LayoutBoleto : public relatorio::Relatorio {
public:
    virtual ~LayoutBoleto();

    relatorio::Faixa& QRBandComprovanteEntrega;
    relatorio::Faixa& QRSubDetail1;
    relatorio::Faixa& QRFichaRegistro;
    relatorio::Faixa& bandDetalhe;

    relatorio::Faixa& faixaDaParte(ParteBoleto parte) const;

    // The element of that name, or null when this layout has none.
    template <class T = relatorio::Elemento>
    T* procura(const QString& nome) const {
        auto it = nomes_.constFind(nome);
        return it == nomes_.cend() ? nullptr : dynamic_cast<T*>(*it);
    }

    // The logo images of a band, and the one that shows the bank of that
    // code (empty when the band has none for it).
    const QStringList& logotipos(ParteBoleto parte) const { return logotipos_[int(parte)]; }
    QString logotipoDoBanco(ParteBoleto parte, const QString& codigo) const;
    // The picture an image holds in the design.
    QImage desenhoDe(const QString& nomeImagem) const { return desenhos_.value(nomeImagem); }

protected:
    LayoutBoleto(int alturaRecibo, int alturaCompensacao);

    // The compensation band's before-print handler of the layouts that have
    // one: repaints the bar code image; the band always prints.
    bool bandDetalheBeforePrint(relatorio::Faixa& faixa);
    void ligaBandDetalheBeforePrint();

    friend class Desenhista;
    QHash<QString, relatorio::Elemento*> nomes_;
    QStringList logotipos_[4];
    QHash<QString, QString> logotipoPorBanco_[4];  // code -> image name
    QHash<QString, QImage> desenhos_;
};

// The general layout, for every bank without a layout of its own.
class TBoleto : public LayoutBoleto {
public:
    TBoleto();
    using LayoutBoleto::bandDetalheBeforePrint;
};

// Bank 021: the Banestes logo and the ASBACE key.
class TBoleto021 : public LayoutBoleto {
public:
    TBoleto021();
    using LayoutBoleto::bandDetalheBeforePrint;
};

// Bank 104: its own captions, the customer-service lines, no CIP cell.
class TBoleto104 : public LayoutBoleto {
public:
    TBoleto104();
    using LayoutBoleto::bandDetalheBeforePrint;
};

// Bank 399 without registration: the older vocabulary, the instalment cell
// and the beneficiary's address lines in the payer's receipt.
class TBoletoSemRegistro : public LayoutBoleto {
public:
    TBoletoSemRegistro();
};

// The bar code picture redrawn to fill its box's height, its bars at their
// own widths from the left edge, so that every narrow bar stays one whole
// pixel at 96 dpi.
void redesenhaCodigoBarras(relatorio::Imagem& imagem);

}  // namespace boleto
