#include "boleto/cbArquivo.h"

#include <QFileInfo>

#include "boleto/cbRegistro.h"
#include "boleto/cbTexto.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"

namespace boleto {

namespace arquivo {

QString DataDDMMAA(rtl::TDateTime Data) { return rtl::FormatDateTime(QStringLiteral("ddmmyy"), Data); }

QString DataDDMMAAAA(rtl::TDateTime Data) { return rtl::FormatDateTime(QStringLiteral("ddmmyyyy"), Data); }

QString Centavos(rtl::Currency Valor, int Largura) {
    return AjustaTexto(QString::number(Valor.centavos()), Largura, false, u'0');
}

QString TipoInscricao400(TTipoInscricao Tipo) {
    switch (Tipo) {
    case tiPessoaFisica: return QStringLiteral("01");
    case tiPessoaJuridica: return QStringLiteral("02");
    default: return QStringLiteral("03");
    }
}

QString EnderecoSacado(const TcbTitulo& ATitulo) {
    const TcbEndereco& e = ATitulo.Sacado.Endereco;
    return e.Rua + u' ' + e.Numero + u' ' + e.Complemento;
}

QString CEPSacado(const TcbTitulo& ATitulo) { return AjustaTexto(ATitulo.Sacado.Endereco.CEP, 8, true, u'0'); }

QString EstadoSacado(const TcbTitulo& ATitulo) { return AjustaTexto(ATitulo.Sacado.Endereco.Estado, 2, false, u' '); }

QString CodigoBancoTitulo(const TcbTitulo& ATitulo) {
    return AjustaTexto(ATitulo.Cedente.ContaBancaria.Banco.Codigo(), 3, false, u'0');
}

void ErroOcorrenciaRemessa(const TcbTitulo& ATitulo) {
    throw rtl::Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                             .arg(ATitulo.NossoNumero, ATitulo.SeuNumero));
}

void VerificaVencimentoRegistro(const TcbTitulo& ATitulo) {
    if (ATitulo.TipoOcorrencia == toRemessaRegistrar && ATitulo.DataVencimento.vazio())
        throw rtl::Exception(
            QStringLiteral("Data de vencimento não informada em remessa - Nosso número: %1 / Seu número: %2")
                .arg(ATitulo.NossoNumero, ATitulo.SeuNumero));
}

QString Campo(const QString& Linha, int De, int Ate) {
    const int largura = Ate - De + 1;
    QString campo = Linha.mid(De - 1, largura);
    if (campo.size() < largura) campo += QString(largura - campo.size(), u' ');
    return campo;
}

int Inteiro(const QString& Texto) { return rtl::StrToInt(Texto); }

rtl::Currency Valor(const QString& Texto) { return rtl::Currency::deCentavos(rtl::StrToInt64(Texto)); }

namespace {

rtl::TDateTime LeData(const QString& Texto, int larguraAno) {
    const int dia = Inteiro(Texto.mid(0, 2));
    const int mes = Inteiro(Texto.mid(2, 2));
    int ano = Inteiro(Texto.mid(4, larguraAno));
    if (larguraAno == 2) ano += ano > 69 ? 1900 : 2000;
    return rtl::TDateTime::EncodeDate(ano, mes, dia);
}

}  // namespace

rtl::TDateTime LeDataDDMMAA(const QString& Texto) { return LeData(Texto, 2); }

rtl::TDateTime LeDataDDMMAAAA(const QString& Texto) { return LeData(Texto, 4); }

rtl::TDateTime LeDataCredito(const QString& Texto, rtl::TDateTime (*Le)(const QString&)) {
    for (QChar c : Texto)
        if (c != u'0' && c != u' ') return Le(Texto);
    return {};
}

void ErroRetornoVazio() { throw rtl::Exception(QStringLiteral("O retorno está vazio. Não há dados para processar")); }

void ErroRetornoDeOutroBanco(const QString& Codigo, const QString& Nome) {
    throw rtl::Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(Codigo, Nome));
}

}  // namespace arquivo

bool TcbCobranca::GerarRemessa() {
    if (Titulos.Count() == 0)
        throw rtl::Exception(
            QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste) TipoMovimento = tmRemessa;
    const auto gera = OperacaoDoBanco(Titulos[0]->Cedente.ContaBancaria.Banco.Codigo(), &TcbClasseBanco::GerarRemessa,
                                      "Processamento de arquivos remessa / retorno para o banco %1 não está disponível",
                                      "A geração de arquivo remessa para o banco %1 não está disponível");
    QStringList remessa;
    const bool gerou = gera(*this, remessa);
    if (gerou) rtl::GravaArquivoTexto(NomeArquivo, remessa);
    return gerou;
}

bool TcbCobranca::LerRetorno() {
    Titulos.Clear();
    if (!QFileInfo(NomeArquivo).isFile())
        throw rtl::Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(NomeArquivo));
    const QStringList retorno = rtl::LeArquivoTexto(NomeArquivo);
    if (retorno.size() <= 2) return false;

    const QString& primeira = retorno.first();
    QString codigoBanco;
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
        codigoBanco = primeira.mid(76, 3);
    } else {
        LayoutArquivo = laOutro;
        throw rtl::Exception(NomeArquivo +
                             QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
    }
    TipoMovimento = tmRetorno;
    const auto le = OperacaoDoBanco(codigoBanco, &TcbClasseBanco::LerRetorno,
                                    "Processamento de arquivos remessa / retorno para o banco %1 não está disponível",
                                    "O processamento de arquivo retorno do banco %1 não está disponível");
    return le(*this, retorno);
}

}  // namespace boleto
