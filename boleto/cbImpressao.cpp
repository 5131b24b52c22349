// Printed slips: which layout serves the title's bank, and how each layout is
// filled from the title, its beneficiary, payer, guarantor and account.
#include <QLocale>

#include "boleto/cbCodigoBarra.h"
#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbQRCode.h"
#include "boleto/cbRegistro.h"
#include "boleto/cbSaida.h"
#include "boleto/cbTexto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace {

using relatorio::Imagem;
using relatorio::Texto;
using rtl::Currency;

// Names the layout being filled. Preenchimento sees the layout through its base class, so this
// value, passed by the PreencheBoleto methods, is what decides which fields and bank exceptions
// apply.
enum class Modelo { Geral, B021, B104, SemRegistro };

QString data(rtl::TDateTime d) { return rtl::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }
QString valor(Currency v) { return rtl::FormatCurr(QStringLiteral("#,##0.00"), v); }
// Zero and negative amounts give an empty text, so the optional cells stay blank where valor would
// print a zero.
QString valorPositivo(Currency v) { return v > Currency() ? valor(v) : QString(); }
QString valorInstrucao(Currency v) { return rtl::FormatCurr(QStringLiteral("R$ #,##0.00"), v); }
QString maiusculas(const QString& s) { return QLocale().toUpper(s); }
QString mascaraCPF(const QString& s) { return AplicaMascara(QStringLiteral("!000\\.000\\.000\\-00;0; "), s); }
QString mascaraCNPJ(const QString& s) { return AplicaMascara(QStringLiteral("!00\\.000\\.000\\/0000\\-00;0; "), s); }
QString mascaraCEP(const QString& s) { return AplicaMascara(QStringLiteral("00000-000;0; "), s); }

// Banks the general layout shows by their logo; 399 and 356 keep their name
// beside it.
bool bancoComLogotipo(const QString& codigo) {
    // These codes are the ones in LogosGerais plus 399, and the two lists have to change together.
    // A code found here without an image keeps its printed name; an image whose code is missing
    // here stays blank, because cabecalho clears the logos before choosing one.
    static const QStringList codigos{QStringLiteral("399"), QStringLiteral("356"), QStringLiteral("748"),
                                     QStringLiteral("341"), QStringLiteral("653"), QStringLiteral("033"),
                                     QStringLiteral("246"), QStringLiteral("212"), QStringLiteral("756"),
                                     QStringLiteral("707"), QStringLiteral("224"), QStringLiteral("643"),
                                     QStringLiteral("329"), QStringLiteral("604"), QStringLiteral("457"),
                                     QStringLiteral("094"), QStringLiteral("274"), QStringLiteral("133")};
    return codigos.contains(codigo);
}

bool inferior(ParteBoleto p) { return p != ParteBoleto::ComprovanteEntrega; }

// One filling: the working texts, computed once, then written into every band.
class Preenchimento {
public:
    // The initialisers build on one another: codigo_ reads conta_, and semRegistro399_ reads
    // codigo_, so the order of the member declarations matters. The title, its account and the
    // layout are held by reference and must outlive the filling.
    Preenchimento(TcbTitulo& titulo, LayoutBoleto& boleto, Modelo modelo)
        : titulo_(titulo),
          t_(titulo),
          b_(boleto),
          m_(modelo),
          conta_(*t_.Cedente->ContaBancaria),
          codigo_(conta_.Banco.Codigo()),
          correspondente_(conta_.BancoCorrespondente),
          semRegistro399_(codigo_ == QLatin1String("399") && titulo.CobrancaRegistrada == 0) {}

    // Runs the filling in a fixed order. The working texts come first because they can throw on a
    // bad number, which leaves the layout untouched. The instruction lines and the bar code
    // follow, then the optional bands are switched on or off, and the bands still active are
    // written one by one.
    void executa() {
        textosDeTrabalho();
        instrucoes();
        const QString nomeBanco = conta_.Banco.Nome();
        b_.titulo = m_ == Modelo::SemRegistro
                        ? QStringLiteral("Cobrança - ") + t_.NumeroDocumento + QStringLiteral(" - ") + nomeBanco +
                              QStringLiteral(" - Sacado: ") + t_.Sacado.Nome
                        : QStringLiteral(" Cobrança - ") + t_.NumeroDocumento + QStringLiteral("  ") + nomeBanco +
                              QStringLiteral(" - Sacado: ") + t_.Sacado.Nome;
        // Read once, so every field shows the key of the bar code printed.
        {
            // This must come before the band loop: preencheFaixa prints the ChaveASBACE that the
            // call sets, and reciboDoPagador prints linhaDigitavel_.
            const auto barras = titulo_.CodigoBarra();
            linhaDigitavel_ = barras->LinhaDigitavel();
            imagemBarras_ = barras->Imagem();
        }
        // The general layout is the one that has ImgQRCode boxes, and 123 by 97 is their size. In
        // any other case qrCode_ stays null, which instrucoesDaFaixa takes as the sign to hide the
        // box and widen the text.
        if (m_ == Modelo::Geral && t_.EmissaoQrCode->Gerar == 1 && !t_.QRCodePix->QrCode.isEmpty())
            qrCode_ = imagemQRCode(t_.QRCodePix->QrCode.toUtf8(), QSize(123, 97));
        b_.QRBandComprovanteEntrega.ativa = t_.ImprimeComprovanteEntrega == aSim;
        b_.QRFichaRegistro.ativa = t_.ImprimeFichaRegistro == tSim;
        for (ParteBoleto p : PartesBoleto)
            if (b_.faixaDaParte(p).ativa) preencheFaixa(p, nomeBanco);
        poe("txtLinhaDigitavel", ParteBoleto::FichaCompensacao, linhaDigitavel_);
        b_.imagem(QStringLiteral("imgCodigoBarras3")).imagem = imagemBarras_;
    }

private:
    // Prepares the texts that several bands repeat. The defaults are set first, then the bank's
    // own FormatarBoleto may replace them, so bank rules win over the defaults. With
    // ImprimirDigitoBoleto at 1, number 123 whose digit is 4 becomes 123-4.
    void textosDeTrabalho() {
        const QString agenciaCodigo = conta_.CodigoAgencia + QLatin1Char('/') + t_.Cedente->CodigoCedente;
        const bool soCodigo =
            (m_ == Modelo::Geral && codigo_ == QLatin1String("399")) || (m_ == Modelo::SemRegistro && semRegistro399_);
        AAgenciaCodigoCedente_ = soCodigo ? t_.Cedente->CodigoCedente : agenciaCodigo;
        if (m_ == Modelo::SemRegistro && semRegistro399_)
            ANossoNumero_ = t_.NossoNumero;
        else
            ANossoNumero_ = conta_.ImprimirDigitoBoleto == 1
                                ? t_.NossoNumero + QLatin1Char('-') + t_.CalcularDigitoNossoNumero()
                                : t_.NossoNumero;
        ACarteira_ = t_.Carteira;
        // The empty test goes first so that StrToFloat gets a text to read. A number of zeros such
        // as 000 is refused like an empty one.
        if (t_.NossoNumero.isEmpty() || rtl::StrToFloat(t_.NossoNumero) == 0)
            throw rtl::Exception(QStringLiteral("Nosso Número em branco ou Inválido (") + t_.NossoNumero +
                                 QStringLiteral(")!"));
        // AEspecieDocumento_ and AUsoBanco_ get their text from this call alone, so for a bank
        // with no class or no FormatarBoleto they stay empty.
        if (const TcbClasseBanco* classe = localizaClasseBanco(codigo_); classe && classe->FormatarBoleto)
            classe->FormatarBoleto(t_, AAgenciaCodigoCedente_, ANossoNumero_, ACarteira_, AEspecieDocumento_,
                                   AUsoBanco_);
    }

    // Builds the instruction lines shared by the three lower bands. The generated sentences appear
    // when GeraObsevacaoPadraoVariaveis is 1; the protest line is left out when its date is empty,
    // the others when their amount is zero.
    void instrucoes() {
        QStringList variaveis;
        if (t_.GeraObsevacaoPadraoVariaveis == 1) {
            if (!t_.DataProtesto.vazio()) variaveis << QStringLiteral("Protestar em ") + data(t_.DataProtesto);
            // An allowance without its own date falls back to the due date, so the sentence names
            // a day in either case. The discount and the interest below drop the date phrase
            // instead.
            if (t_.ValorAbatimento != Currency())
                variaveis << QStringLiteral("Conceder abatimento de ") + valorInstrucao(t_.ValorAbatimento) +
                                 QStringLiteral(" para pagamento até ") +
                                 data(t_.DataAbatimento.vazio() ? t_.DataVencimento : t_.DataAbatimento);
            if (t_.ValorDesconto != Currency())
                variaveis << QStringLiteral("Conceder desconto de ") + valorInstrucao(t_.ValorDesconto) +
                                 (t_.DataDesconto.vazio()
                                      ? QString()
                                      : QStringLiteral(" para pagamento até ") + data(t_.DataDesconto));
            if (t_.ValorMoraJuros != Currency())
                variaveis << QStringLiteral("Cobrar juros de ") + valorInstrucao(t_.ValorMoraJuros) +
                                 QStringLiteral(" por dia de atraso") +
                                 (t_.DataMoraJuros.vazio()
                                      ? QString()
                                      : QStringLiteral(" para pagamento a partir de ") + data(t_.DataMoraJuros));
        }
        linhas_ = (m_ == Modelo::Geral && codigo_ == QLatin1String("329")) ? t_.Instrucoes + variaveis
                                                                           : variaveis + t_.Instrucoes;
        // With correspondent 320 the beneficiary is identified under the instructions, in
        // whichever order those came. The unregistered layout gets the identification without the
        // warning sentence, and the 021 layout gets neither.
        if (correspondente_ == QLatin1String("320") && m_ != Modelo::B021) {
            const TcbCedente& c = *t_.Cedente;
            const TcbEndereco& e = c.Endereco;
            if (m_ != Modelo::SemRegistro)
                linhas_ << QStringLiteral("Titulo cedido fiduciariamente, não pagar diretamente a ") + c.RazaoSocial;
            linhas_ << c.RazaoSocial + QStringLiteral(" CNPJ: ") + c.NumeroCPFCGC;
            linhas_ << e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral(" - ") + e.CEP.texto() +
                           QLatin1Char(' ') + e.Bairro + QLatin1Char(' ') + e.Cidade + QLatin1Char(' ') +
                           e.Estado.texto();
        }
    }

    // Finds a field by its stem plus the band's suffix: txtNossoNumero is txtNossoNumeroEntrega on
    // the delivery receipt, txtNossoNumero on the payer's receipt and txtNossoNumero2 on the
    // registration copy. The result is null when the layout has no such field, and callers have to
    // allow for that.
    template <class T = Texto>
    T* campo(const char* radical, ParteBoleto p) const {
        return b_.procura<T>(QString::fromLatin1(radical) + sufixoParte(p));
    }
    // A missing field is skipped without notice. That lets preencheFaixa send one list of values
    // to bands with different fields, but it also means that a mistyped stem shows up as nothing
    // more than a placeholder left in print.
    void poe(const char* radical, ParteBoleto p, const QString& texto) {
        if (Texto* x = campo(radical, p)) x->texto = texto;
    }

    // Decides between the bank's name and its logo. It has to run before localPagamento, which
    // quotes what is left in txtNomeBanco: for bank 594 on the general layout that is the short
    // name set here, not nomeBanco.
    void cabecalho(ParteBoleto p, const QString& nomeBanco) {
        Texto* rotulo = campo("txtNomeBanco", p);
        if (rotulo) rotulo->texto = nomeBanco;
        const auto tamanho = [&](double pt) {
            if (rotulo) rotulo->fonte.tamanho = pt;
        };
        // Puts a design picture back into its blanked image. It answers false when the band has no
        // logo for the bank, and the general layout then leaves the name in place.
        const auto mostraLogo = [&](const QString& nome, bool aFrente) {
            if (nome.isEmpty()) return false;
            Imagem& img = b_.imagem(nome);
            img.imagem = b_.desenhoDe(nome);
            if (aFrente) img.trazerParaFrente();
            return true;
        };
        if (m_ == Modelo::B021) return;  // the Banestes logo, as designed
        // The logos of a band lie on top of one another, so all are blanked and at most one is
        // restored below.
        for (const QString& nome : b_.logotipos(p)) b_.imagem(nome).imagem = QImage();
        const QString logo = b_.logotipoDoBanco(p, codigo_);
        switch (m_) {
            case Modelo::Geral:
                if (codigo_ == QLatin1String("399") || codigo_ == QLatin1String("356")) {
                    mostraLogo(logo, false);
                } else if (bancoComLogotipo(codigo_)) {
                    // Where the band has no logo for the bank, its name stays.
                    if (mostraLogo(logo, true) && rotulo) rotulo->texto.clear();
                } else if (codigo_ == QLatin1String("594")) {
                    if (rotulo) {
                        rotulo->texto = QStringLiteral("ASA");
                        rotulo->trazerParaFrente();
                        rotulo->fonte.tamanho = 19;
                        rotulo->altura = 30;
                        // The tops are picked by the band's enum value, so a change in the order
                        // of ParteBoleto must be repeated here.
                        static constexpr int Topo[] = {5, 4, 1, 5};
                        rotulo->y = Topo[int(p)];
                    }
                } else {
                    tamanho(codigo_ == QLatin1String("004") ? 8 : 10);
                }
                break;
            case Modelo::B104:
                if (codigo_ == QLatin1String("104")) {
                    mostraLogo(logo, true);
                    if (rotulo) rotulo->texto.clear();
                    if (inferior(p)) tamanho(15);
                } else {
                    tamanho(10);
                }
                break;
            case Modelo::SemRegistro:
                if (codigo_ == QLatin1String("399") || codigo_ == QLatin1String("356"))
                    mostraLogo(logo, false);
                else
                    tamanho(codigo_ == QLatin1String("033") ? 15 : (codigo_ == QLatin1String("004") ? 8 : 10));
                break;
            case Modelo::B021: break;
        }
    }

    // Returns the bank code with its printed digit. On the general and unregistered layouts some
    // banks have a fixed label, and for 237 it depends on the correspondent: 229 gives 237-2 and
    // 707 gives 237-4. A 237 title with another correspondent falls through to the last line,
    // which joins the code and Banco.Digito.
    QString rotuloCodigo(ParteBoleto p) const {
        if (m_ == Modelo::Geral || m_ == Modelo::SemRegistro) {
            if (codigo_ == QLatin1String("237") && correspondente_ == QLatin1String("229"))
                return QStringLiteral("237-2");
            if (codigo_ == QLatin1String("237") && correspondente_ == QLatin1String("707"))
                return QStringLiteral("237-4");
            if (codigo_ == QLatin1String("748")) return QStringLiteral("748-X");
            if (codigo_ == QLatin1String("329")) return QStringLiteral("329-8");
            if (codigo_ == QLatin1String("094"))
                return (m_ == Modelo::Geral && p == ParteBoleto::ComprovanteEntrega) ? QStringLiteral("094-9")
                                                                                     : QStringLiteral("094-1");
        }
        return codigo_ + QLatin1Char('-') + conta_.Banco.Digito();
    }

    // The caption may carry advice on where to pay. On the 021 layout it stays as designed and on
    // the 104 layout it is plain; on the other two the bank code decides, and a code without a
    // case of its own gets a sentence built around the text of txtNomeBanco.
    void localPagamento(ParteBoleto p) {
        if (m_ != Modelo::B021) {
            if (Texto* rotulo = campo("lblLocalPagamento", p)) {
                if (m_ == Modelo::B104) {
                    rotulo->texto = QStringLiteral("Local de Pagamento");
                } else if (codigo_ == QLatin1String("341")) {
                    rotulo->texto =
                        QStringLiteral("Local de Pagamento (ATÉ O VENCIMENTO PAGUE PREFERENCIALMENTE NO ITAU)");
                } else if (codigo_ == QLatin1String("399")) {
                    rotulo->texto = QStringLiteral("Local de Pagamento (Pagar preferencialmente em agência do HSBC)");
                } else if (codigo_ == QLatin1String("409")) {
                    rotulo->texto = QStringLiteral("Local de Pagamento:   Até o vencimento pagável em qualquer Banco.");
                } else if (codigo_ == QLatin1String("001") || codigo_ == QLatin1String("329") ||
                           (codigo_ == QLatin1String("237") &&
                            (correspondente_ == QLatin1String("229") || correspondente_ == QLatin1String("707")))) {
                    rotulo->texto = QStringLiteral("Local de Pagamento");
                } else {
                    const Texto* nome = campo("txtNomeBanco", p);
                    rotulo->texto =
                        QStringLiteral("Local de Pagamento (Pagável preferencialmente em qualquer Agência ") +
                        (nome ? nome->texto : QString()) + QLatin1Char(')');
                }
            }
        }
        if (Texto* local = campo("txtLocalPagamento", p)) {
            local->texto = (m_ != Modelo::B104 && codigo_ == QLatin1String("409")) ? t_.LocalPagamento
                                                                                   : maiusculas(t_.LocalPagamento);
            if (inferior(p) && m_ == Modelo::Geral) local->fonte.tamanho = codigo_ == QLatin1String("001") ? 7 : 8;
            if (inferior(p) && m_ == Modelo::B021) local->fonte.tamanho = 8;
        }
    }

    // Writes the beneficiary and rearranges its cell. With an address the name moves up beside its
    // caption and the address goes below; without one the name takes the lower line from the left
    // edge. Bands that lack the address field keep the designed positions and leave at the first
    // return.
    void cedente(ParteBoleto p) {
        const TcbCedente& c = *t_.Cedente;
        QString nome = maiusculas(c.Nome);
        // The additions to the name are left off the 021 layout except on its registration copy.
        // The CNPJ needs a filled number and a lower band, and outside the unregistered layout
        // also correspondent 637.
        if (!(m_ == Modelo::B021 && p != ParteBoleto::FichaRegistro)) {
            if (correspondente_ == QLatin1String("707")) nome += QStringLiteral(" / BANCO DAYCOVAL S.A");
            const bool comCNPJ = m_ == Modelo::SemRegistro
                                     ? !c.NumeroCPFCGC.isEmpty()
                                     : correspondente_ == QLatin1String("637") && !c.NumeroCPFCGC.isEmpty();
            if (inferior(p) && comCNPJ) nome += QStringLiteral("      CNPJ: ") + c.NumeroCPFCGC;
        }
        Texto* campoNome = campo("txtNomeCedente", p);
        if (campoNome) campoNome->texto = nome;
        Texto* endereco = campo("txtEnderecoCedente", p);
        if (!endereco || !inferior(p) || !campoNome) return;
        const bool comEndereco =
            !c.EnderecoCedente.isEmpty() && !(m_ == Modelo::B021 && p == ParteBoleto::FichaCompensacao);
        const PosicaoCedente pos = posicaoDoCedente(p, comEndereco);
        // The right edge is taken before x changes, so the name widens or narrows to the same
        // edge: from x 8 with width 494 the edge is 502, and a move to 48 leaves 454.
        const double direita = campoNome->x + campoNome->largura;
        campoNome->y = pos.topoNome;
        campoNome->x = pos.esquerdaNome;
        campoNome->largura = direita - pos.esquerdaNome;
        endereco->y = pos.topoEndereco;
        if (Texto* rotulo = campo("lblNomeCedente", p)) rotulo->y = pos.topoRotulo;
        if (comEndereco) {
            endereco->texto = c.EnderecoCedente;
            endereco->visivel = true;
        } else {
            // Without an address its box, at 74 on the payer's receipt, overlaps the name at 71,
            // so it is emptied, hidden and sent behind.
            endereco->texto.clear();
            endereco->visivel = false;
            endereco->enviarParaTras();
        }
    }

    // The kind of registration chooses both the prefix and the mask of the payer's number; with
    // tiOutro it is printed as stored.
    void sacados(ParteBoleto p) {
        const TcbPessoa& s = t_.Sacado;
        poe("txtSacadoNome", p, maiusculas(s.Nome));
        switch (s.TipoInscricao) {
            case tiPessoaFisica: poe("txtSacadoCPFCGC", p, QStringLiteral("CPF: ") + mascaraCPF(s.NumeroCPFCGC)); break;
            case tiPessoaJuridica:
                poe("txtSacadoCPFCGC", p, QStringLiteral("CNPJ: ") + mascaraCNPJ(s.NumeroCPFCGC));
                break;
            case tiOutro: poe("txtSacadoCPFCGC", p, s.NumeroCPFCGC); break;
        }
        const TcbEndereco& e = s.Endereco;
        poe("txtSacadoRuaNumeroComplemento", p,
            maiusculas(e.Rua + QStringLiteral(", ") + e.Numero + QStringLiteral("   ") + e.Complemento));
        poe("txtSacadoCEPBairroCidadeEstado", p,
            maiusculas(mascaraCEP(e.CEP) + QStringLiteral("    ") + e.Bairro + QStringLiteral("    ") + e.Cidade +
                       QStringLiteral("    ") + e.Estado.texto()));
        const TcbPessoa& a = *t_.SacadoAvalista;
        // Without a guarantor the caption is emptied along with the two values, so no label stands
        // alone on the slip. Bands without this row ignore the writes.
        if (a.Nome.isEmpty()) {
            poe("txtSacadoAvalistaNome", p, {});
            poe("txtSacadoAvalistaCPFCGC", p, {});
            poe("lblSacadoAvalista", p, {});
        } else {
            poe("txtSacadoAvalistaNome", p, maiusculas(a.Nome));
            poe("txtSacadoAvalistaCPFCGC", p, QStringLiteral("CNPJ: ") + mascaraCNPJ(a.NumeroCPFCGC));
        }
    }

    // Fills what is peculiar to the payer's receipt, which differs by layout: 104 has a digitable
    // line under its own name, the unregistered one two address lines, the other two a choice of
    // headings.
    void reciboDoPagador() {
        const ParteBoleto p = ParteBoleto::ReciboPagador;
        if (m_ == Modelo::B104) {
            poe("txtLinhaDigitavel4", p, linhaDigitavel_);
            return;
        }
        if (m_ == Modelo::SemRegistro) {
            poe("txtCedenteRuaNumeroComplementoBairro", p, t_.Cedente->Endereco.Rua);
            poe("txtCedenteCEPEstado", p, t_.Cedente->Endereco.Complemento);
            return;
        }
        // These three are used without a null test: the design makes them on this band for the
        // general and 021 layouts, the two that reach this point.
        Texto* linha = campo("txtLinhaDigitavel", p);
        Texto* recibo = campo("lblReciboSacado", p);
        Texto* pagador = campo("lblReciboPagador", p);
        // The digitable line and the large heading share one box, so one is hidden whenever the
        // other is shown. With the line in place, the small heading above it says which part this
        // is.
        if (t_.Cedente->LinhaDigitavelRecibPagador == QLatin1String("1")) {
            linha->texto = linhaDigitavel_;
            linha->visivel = true;
            linha->trazerParaFrente();
            recibo->visivel = false;
            pagador->texto = QStringLiteral("Recibo Pagador");
            pagador->visivel = true;
        } else {
            linha->texto.clear();
            linha->visivel = false;
            recibo->visivel = true;
            recibo->trazerParaFrente();
            pagador->texto.clear();
            pagador->visivel = false;
        }
    }

    // Writes the shared lines and a caption naming who answers for them: the guarantor when
    // BoletoResponsabilidade is S, otherwise the beneficiary. The delivery receipt has no
    // txtInstrucoes and leaves at once.
    void instrucoesDaFaixa(ParteBoleto p) {
        Texto* memo = campo("txtInstrucoes", p);
        if (!memo) return;
        memo->setLinhas(linhas_);
        if (Texto* rotulo = campo("lblInstrucoes", p)) {
            const bool sacador = conta_.BoletoResponsabilidade == QLatin1String("S");
            if (m_ == Modelo::B104)
                rotulo->texto =
                    sacador ? (p == ParteBoleto::FichaRegistro
                                   ? QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista.)")
                                   : QStringLiteral("Instruções (Texto de Responsabilidade do Sacador/Avalista)"))
                            : QStringLiteral("Instruções (Texto de Responsabilidade do Beneficiário)");
            else
                rotulo->texto = sacador ? QStringLiteral(
                                              "Instruções (Todas as informações deste bloqueto são de exclusiva "
                                              "responsabilidade do Sacador/Avalista.)")
                                        : QStringLiteral(
                                              "Instruções (Todas as informações deste bloqueto são de exclusiva "
                                              "responsabilidade do beneficiário.)");
        }
        if (Imagem* qr = campo<Imagem>("ImgQRCode", p)) {
            qr->imagem = qrCode_;
            qr->visivel = !qrCode_.isNull();
            // The text starts at x 8 and the QR code at x 381. A width of 368 ends at 376 and
            // clears it; the full 502 would run underneath.
            memo->largura = qrCode_.isNull() ? 502 : 368;
            memo->fonte.tamanho = qrCode_.isNull() ? 7 : 6;
        }
    }

    // Writes one band from the shared texts. Later writes replace earlier ones, so the blanking
    // for unregistered titles of banks 341 and 399 comes after the general values and has to stay
    // there.
    void preencheFaixa(ParteBoleto p, const QString& nomeBanco) {
        const bool geralOuSemRegistro = m_ == Modelo::Geral || m_ == Modelo::SemRegistro;
        cabecalho(p, nomeBanco);
        poe("txtCodigoBanco", p, rotuloCodigo(p));
        localPagamento(p);
        poe("txtDataVencimento", p, data(t_.DataVencimento));
        cedente(p);
        poe("txtAgenciaCodigoCedente", p, AAgenciaCodigoCedente_);
        poe("txtNumeroDocumento", p, t_.NumeroDocumento);
        poe("txtDataDocumento", p, data(t_.DataDocumento));
        poe("txtDataProcessamento", p, data(rtl::TDateTime::Date()));
        poe("txtNossoNumero", p, ANossoNumero_);
        poe(p == ParteBoleto::FichaRegistro ? "txtCip" : "txtCIP", p, conta_.CIP);
        poe("txtEspecieDocumento", p,
            geralOuSemRegistro && codigo_ == QLatin1String("399") ? QStringLiteral("PD") : AEspecieDocumento_);
        poe("txtAceite", p, t_.AceiteDocumento == adSim ? QStringLiteral("S") : QStringLiteral("N"));
        poe("txtUsoBanco", p, AUsoBanco_);
        poe("txtCarteira", p,
            geralOuSemRegistro && codigo_ == QLatin1String("033") && ACarteira_ == QLatin1String("101")
                ? QStringLiteral("RCR")
                : ACarteira_);
        poe("txtEspecieMoeda", p,
            geralOuSemRegistro && codigo_ == QLatin1String("399") ? QStringLiteral("REAL") : QStringLiteral("R$"));
        // Unused cells are written empty because the design puts placeholder words in them, which
        // would otherwise print.
        poe("txtQuantidadeMoeda", p, {});
        poe("txtValorMoeda", p, {});
        poe("txtValorDocumento", p, valor(t_.ValorDocumento));
        instrucoesDaFaixa(p);
        poe("txtValorDescontoAbatimento", p, valorPositivo(t_.DescontoAbatimento));
        poe("txtValorCobrado", p, valorPositivo(t_.ValorCobrado));
        poe("txtValorMoraMultaB", p, valorPositivo(t_.ValorOutrosCreditos));
        poe("txtValorDescontoAbatimentoB", p, {});
        poe("txtValorMoraMulta", p, {});
        sacados(p);
        poe("txtCodigoBaixa", p, geralOuSemRegistro && semRegistro399_ ? QString() : ANossoNumero_);
        if (m_ == Modelo::Geral && codigo_ == QLatin1String("341") && t_.CobrancaRegistrada == 0 && inferior(p))
            for (const char* radical : {"txtCarteira", "txtValorDescontoAbatimento", "txtValorCobrado",
                                        "txtValorMoraMultaB", "lblOutrasDeducoes", "lblOutrosAcrescimos"})
                poe(radical, p, {});
        if (m_ == Modelo::SemRegistro) {
            if (semRegistro399_)
                for (const char* radical : {"txtEspecieDocumento", "txtAceite", "txtDataProcessamento"})
                    poe(radical, p, {});
            if (inferior(p)) poe("txtParcela", p, t_.Parcela);
        }
        // The receipt's suffix is empty, but its key field ends in 1, so the name is completed by
        // hand.
        if (m_ == Modelo::B021 && inferior(p))
            if (Texto* chave =
                    b_.procura<Texto>(QStringLiteral("txtChaveASBACE") +
                                      (p == ParteBoleto::ReciboPagador ? QStringLiteral("1") : sufixoParte(p))))
                chave->texto = QStringLiteral("CHAVE ASBACE: ") + t_.ChaveASBACE;
        if (p == ParteBoleto::ReciboPagador) reciboDoPagador();
    }

    // The bar code sets ChaveASBACE, so it needs the title itself; every
    // other read goes through t_, which never copies the shared parts.
    TcbTitulo& titulo_;
    const TcbTitulo& t_;
    LayoutBoleto& b_;
    const Modelo m_;
    const TcbContaBancaria& conta_;
    const QString codigo_;
    const QString correspondente_;
    const bool semRegistro399_;
    QString AAgenciaCodigoCedente_, ANossoNumero_, ACarteira_, AEspecieDocumento_, AUsoBanco_;
    QStringList linhas_;
    QString linhaDigitavel_;
    QImage imagemBarras_;
    QImage qrCode_;
};

}  // namespace

void TcbTitulo::PreencheBoleto(TBoleto& ABoleto) { Preenchimento(*this, ABoleto, Modelo::Geral).executa(); }
void TcbTitulo::PreencheBoleto021(TBoleto021& ABoleto) { Preenchimento(*this, ABoleto, Modelo::B021).executa(); }
void TcbTitulo::PreencheBoleto104(TBoleto104& ABoleto) { Preenchimento(*this, ABoleto, Modelo::B104).executa(); }
void TcbTitulo::PreencheBoletoSemRegistro(TBoletoSemRegistro& ABoleto) {
    Preenchimento(*this, ABoleto, Modelo::SemRegistro).executa();
}

// Picks the layout by bank code, fills it and hands ownership to the caller. Bank 399 gets the
// unregistered layout when CobrancaRegistrada is 0 and the general one otherwise. An exception
// from the filling passes through, and the unfinished layout is freed by its unique_ptr.
std::unique_ptr<LayoutBoleto> TcbTitulo::boletoPreenchido() {
    const QString codigo = std::as_const(Cedente)->ContaBancaria->Banco.Codigo();
    if (codigo == QLatin1String("399") && CobrancaRegistrada == 0) {
        auto boleto = std::make_unique<TBoletoSemRegistro>();
        PreencheBoletoSemRegistro(*boleto);
        return boleto;
    }
    if (codigo == QLatin1String("104")) {
        auto boleto = std::make_unique<TBoleto104>();
        PreencheBoleto104(*boleto);
        return boleto;
    }
    if (codigo == QLatin1String("021")) {
        auto boleto = std::make_unique<TBoleto021>();
        PreencheBoleto021(*boleto);
        return boleto;
    }
    auto boleto = std::make_unique<TBoleto>();
    PreencheBoleto(*boleto);
    return boleto;
}

// The layout is freed once its pages are laid out; the preview draws those.
void TcbTitulo::Visualizar() { saidaBoleto().visualiza(boletoPreenchido()->prepara()); }

// Takes the same path as Visualizar, so a title with a bad number throws before imprime is called.
void TcbTitulo::Imprimir() { saidaBoleto().imprime(boletoPreenchido()->prepara(), QString()); }

}  // namespace boleto
