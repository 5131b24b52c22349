#pragma once
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "CobrancaExemplo.h"
#include "boleto/cbLayoutBoleto.h"
#include "plataforma/relatorio/Saida.h"

// A title with what a slip prints: beneficiary, a company as payer, two
// lines of its own instructions, nosso número 123 (digit on).
inline void preencheBoletoExemplo(boleto::TcbTitulo& t, const QString& banco) {
    preencheCedente(t, banco);
    t.Cedente->Nome = "Transportes São João Ltda";
    // HSBC's registered free field carries a two-digit account digit.
    if (banco == "399") t.Cedente->ContaBancaria->DigitoConta = "12";
    t.NossoNumero = "123";
    t.NumeroDocumento = "NF 4711";
    t.Sacado.Nome = "Mercearia Conceição";
    t.Sacado.TipoInscricao = boleto::tiPessoaJuridica;
    t.Sacado.NumeroCPFCGC = "98765432000110";
    t.Sacado.Endereco.Rua = "Avenida Brasil";
    t.Sacado.Endereco.Numero = "2500";
    t.Sacado.Endereco.Complemento = "loja 3";
    t.Sacado.Endereco.CEP = "30140071";
    t.Sacado.Endereco.Bairro = "Funcionários";
    t.Sacado.Endereco.Cidade = "Belo Horizonte";
    t.Sacado.Endereco.Estado = "MG";
    t.Instrucoes = QStringList{"Não receber após 30 dias do vencimento", "Multa de 2% após o vencimento"};
}

// The element's text in the filled layout.
inline QString textoDe(const boleto::LayoutBoleto& b, const QString& nome) { return b.texto(nome).texto; }

// What zbarimg reads in a picture: one symbol per line, as its raw bytes.
inline QByteArray lidoPeloZbar(const QImage& imagem, const QStringList& opcoes = {}) {
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath(QStringLiteral("pagina.png"));
    imagem.save(arquivo);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               QStringList{QStringLiteral("--quiet"), QStringLiteral("--raw")} + opcoes + QStringList{arquivo});
    zbar.waitForFinished(60000);
    return zbar.readAllStandardOutput();
}
