/*
 * Writes and reads the fixed-width fields of bank remittance and return files, and runs the
 * generation or reading of a whole file. The entry points at the end find the bank's operation by
 * its code and hand it the file's lines or a writer. For output, small field objects hold a value
 * and its width and put their characters straight into a string of known size; for input, columns
 * are cut from a line and turned into numbers, amounts or dates. Missing titles, a missing file or
 * a foreign layout raise, whereas a return file of two lines or fewer merely gives false.
 */
#include "boleto/cbArquivo.h"

#include <QFileInfo>

#include "boleto/cbRegistro.h"
#include "boleto/cbTexto.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace arquivo {

namespace campos {

// The string is allocated uninitialised at its final length, so size and appendTo must agree to
// the character. appendTo moves the pointer it is given, hence the local copy.
Texto::operator QString() const {
    QString r(QConcatenable<Texto>::size(*this), Qt::Uninitialized);
    QChar* c = r.data();
    QConcatenable<Texto>::appendTo(*this, c);
    return r;
}

Numero::operator QString() const {
    QString r(QConcatenable<Numero>::size(*this), Qt::Uninitialized);
    QChar* c = r.data();
    QConcatenable<Numero>::appendTo(*this, c);
    return r;
}

// Splits the date once and keeps its digits, so that writing it later is a plain copy. 5 March
// 2024 becomes "050324", or "05032024" with the four-digit year.
Data::Data(rtl::TDateTime data, bool anoComQuatro) {
    int ano, mes, dia;
    data.DecodeDate(ano, mes, dia);
    if (ano < 0 || ano > 9999) {  // only the general routine knows how it writes these
        outro_ = rtl::FormatDateTime(anoComQuatro ? QStringLiteral("ddmmyyyy") : QStringLiteral("ddmmyy"), data);
        return;
    }
    // Writes exactly two digits, 7 as "07", so v must lie between 0 and 99; the year test above
    // ensures that for both halves of the year.
    auto dois = [this](int v) {
        digitos_[tamanho_++] = char16_t(u'0' + v / 10);
        digitos_[tamanho_++] = char16_t(u'0' + v % 10);
    };
    dois(dia);
    dois(mes);
    if (anoComQuatro) dois(ano / 100);
    dois(ano % 100);
}

void Data::escreve(QChar*& destino) const {
    // A non-null outro_ marks a date written by the general routine; the digit buffer is then
    // unused.
    if (!outro_.isNull()) {
        destino = std::copy_n(outro_.constData(), outro_.size(), destino);
        return;
    }
    // The cast relies on QChar being a single 16-bit unit like char16_t. copy_n returns the end of
    // what it wrote, which leaves destino ready for the next field.
    destino = std::copy_n(reinterpret_cast<const QChar*>(digitos_), tamanho_, destino);
}

Data::operator QString() const {
    return outro_.isNull() ? QString(reinterpret_cast<const QChar*>(digitos_), tamanho_) : outro_;
}

}  // namespace campos

campos::Data dataDDMMAA(rtl::TDateTime Data) { return {Data, false}; }

campos::Data dataDDMMAAAA(rtl::TDateTime Data) { return {Data, true}; }

// The amount goes out as whole cents without a decimal separator: 12.34 is written as 1234, filled
// with zeros to the width.
campos::Numero campoCentavos(rtl::Currency Valor, int Largura) { return {Valor.centavos(), Largura}; }

QString tipoInscricao400(TTipoInscricao Tipo) {
    switch (Tipo) {
        case tiPessoaFisica: return QStringLiteral("01");
        case tiPessoaJuridica: return QStringLiteral("02");
        default: return QStringLiteral("03");
    }
}

// The separators are there even when a part is empty, so an address without Complemento ends in a
// space.
QString enderecoSacado(const TcbTitulo& ATitulo) {
    const TcbEndereco& e = ATitulo.Sacado.Endereco;
    return e.Rua + u' ' + e.Numero + u' ' + e.Complemento;
}

campos::Texto cepSacado(const TcbTitulo& ATitulo) { return {ATitulo.Sacado.Endereco.CEP.texto(), 8, true, u'0'}; }

campos::Texto estadoSacado(const TcbTitulo& ATitulo) {
    return {ATitulo.Sacado.Endereco.Estado.texto(), 2, false, u' '};
}

// The title needs its Cedente, and that one its ContaBancaria, before this is called.
campos::Texto codigoBancoTitulo(const TcbTitulo& ATitulo) {
    return campos::N(ATitulo.Cedente->ContaBancaria->Banco.Codigo(), 3);
}

void erroOcorrenciaRemessa(const TcbTitulo& ATitulo) {
    throw rtl::Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                             .arg(ATitulo.NossoNumero, ATitulo.SeuNumero));
}

// Only a registration demands a due date; titles with another occurrence pass without one.
void verificaVencimentoRegistro(const TcbTitulo& ATitulo) {
    if (ATitulo.TipoOcorrencia == toRemessaRegistrar && ATitulo.DataVencimento.vazio())
        throw rtl::Exception(
            QStringLiteral("Data de vencimento não informada em remessa - Nosso número: %1 / Seu número: %2")
                .arg(ATitulo.NossoNumero, ATitulo.SeuNumero));
}

// Columns count from 1 and both ends are included, as in the layout tables: 77 to 79 reads mid(76,
// 3). A line that ends early is filled with blanks, so the result keeps the full width even when
// the field lies wholly beyond the end.
QString Campo(const QString& Linha, int De, int Ate) {
    const int largura = Ate - De + 1;
    QString campo = Linha.mid(De - 1, largura);
    if (campo.size() < largura) campo += QString(largura - campo.size(), u' ');
    return campo;
}

int inteiroDoCampo(const QString& Texto) { return rtl::StrToInt(Texto); }

// The last two digits are the cents: "0000001234" reads as 12.34.
rtl::Currency Valor(const QString& Texto) { return rtl::Currency::deCentavos(rtl::StrToInt64(Texto)); }

namespace {

rtl::TDateTime leData(const QString& Texto, int larguraAno) {
    const int dia = inteiroDoCampo(Texto.mid(0, 2));
    const int mes = inteiroDoCampo(Texto.mid(2, 2));
    int ano = inteiroDoCampo(Texto.mid(4, larguraAno));
    // Two-digit years from 70 to 99 fall in the 1900s and those from 00 to 69 in the 2000s: 70
    // gives 1970, 69 gives 2069.
    if (larguraAno == 2) ano += ano > 69 ? 1900 : 2000;
    return rtl::TDateTime::EncodeDate(ano, mes, dia);
}

}  // namespace

rtl::TDateTime leDataDDMMAA(const QString& Texto) { return leData(Texto, 2); }

rtl::TDateTime leDataDDMMAAAA(const QString& Texto) { return leData(Texto, 4); }

// A field of zeros and blanks means that no credit date was given and yields a default date
// without being parsed. Any other character sends the text to Le, which fixes the width of the
// year.
rtl::TDateTime leDataCredito(const QString& Texto, rtl::TDateTime (*Le)(const QString&)) {
    for (QChar c : Texto)
        if (c != u'0' && c != u' ') return Le(Texto);
    return {};
}

void erroRetornoVazio() { throw rtl::Exception(QStringLiteral("O retorno está vazio. Não há dados para processar")); }

void erroRetornoDeOutroBanco(const QString& Codigo, const QString& Nome) {
    throw rtl::Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(Codigo, Nome));
}

}  // namespace arquivo

}  // namespace boleto

void QConcatenable<boleto::arquivo::campos::Numero>::appendTo(const type& c, QChar*& out) {
    // The digits as QString::number writes them, then the field's rule.
    char16_t texto[24];
    // Digits are produced from the last to the first, so they fill the buffer backwards from its
    // end. A 64-bit value takes at most 19 digits and a sign, which fits in 24.
    char16_t* fim = texto + std::size(texto);
    char16_t* p = fim;
    const bool negativo = c.valor < 0;
    // The negation is done unsigned, because the most negative 64-bit value has no positive
    // counterpart in the signed type.
    quint64 v = negativo ? 0 - quint64(c.valor) : quint64(c.valor);
    // The body runs at least once, so zero is written as "0".
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v);
    if (negativo) *--p = u'-';
    boleto::ajustaTextoEm(QStringView(p, fim - p), c.largura, false, u'0', out);
    out += size(c);
}

namespace boleto {

bool TcbCobranca::GerarRemessa() {
    if (Titulos.Count() == 0)
        throw rtl::Exception(
            QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
    // A test remittance keeps its type; whatever else was set, such as the type left by
    // LerRetorno, becomes a normal remittance.
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
    // The first title's bank decides the operation for the whole collection.
    const TcbTitulo& primeiro = *Titulos[0];
    // The lookup comes before the writer is created, so an error about the bank arises before the
    // output is begun.
    const auto gera = operacaoDoBanco(primeiro.Cedente->ContaBancaria->Banco.Codigo(), &TcbClasseBanco::GerarRemessa,
                                      "Processamento de arquivos remessa / retorno para o banco %1 não está disponível",
                                      "A geração de arquivo remessa para o banco %1 não está disponível");
    rtl::GravadorLinhas remessa(NomeArquivo);
    const bool gerou = gera(*this, remessa);
    // The writer is confirmed only when the bank's routine reports success; after false or an
    // exception it is destroyed unconfirmed.
    if (gerou) remessa.confirma();
    return gerou;
}

bool TcbCobranca::LerRetorno() {
    // Cleared before any check, so titles of an earlier reading do not remain when this one fails.
    Titulos.Clear();
    if (!QFileInfo(NomeArquivo).isFile())
        throw rtl::Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(NomeArquivo));
    const QStringList retorno = rtl::leArquivoTexto(NomeArquivo);
    // The first and last lines frame the file, so up to two lines hold no titles. This returns
    // before LayoutArquivo and TipoMovimento are changed.
    if (retorno.size() <= 2) return false;

    const QString& primeira = retorno.first();
    QString codigoBanco;
    // The length of the first line alone selects the layout; its content must then confirm a
    // return file. In the 240 layout column 143 has to be "2" and the bank code is in columns 1 to
    // 3.
    if (primeira.size() == 240) {
        LayoutArquivo = laCNAB240;
        if (primeira.mid(142, 1) != u'2')
            throw rtl::Exception(NomeArquivo +
                                 QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
        codigoBanco = primeira.left(3);
    } else if (primeira.size() == 400) {
        LayoutArquivo = laCNAB400;
        if (!primeira.startsWith(QLatin1String("02RETORNO01COBRANCA")))
            throw rtl::Exception(NomeArquivo +
                                 QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
        // Columns 77 to 79 hold the bank code in the 400 layout.
        codigoBanco = primeira.mid(76, 3);
    } else {
        LayoutArquivo = laOutro;
        throw rtl::Exception(NomeArquivo +
                             QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
    }
    TipoMovimento = tmRetorno;
    const auto le = operacaoDoBanco(codigoBanco, &TcbClasseBanco::LerRetorno,
                                    "Processamento de arquivos remessa / retorno para o banco %1 não está disponível",
                                    "O processamento de arquivo retorno do banco %1 não está disponível");
    // The bank's routine receives the complete file, first and last lines included, and its result
    // is the result of the reading.
    return le(*this, retorno);
}

}  // namespace boleto
