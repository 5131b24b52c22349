#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>

#include "TituloExemplo.h"
#include "boleto/cbCodigoBarra.h"
#include "boleto/cbRegistro.h"
#include "boleto/cbTitulo.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"

using namespace boleto;

namespace {

// The message of the general error the call raises.
template <typename F>
QString mensagemDe(F&& chamada) {
    try {
        chamada();
    } catch (const rtl::Exception& e) {
        return e.Message();
    }
    return "(nenhum erro)";
}

// A bank class that publishes nothing.
void registraBancoSemOperacoes() {
    static const bool feito = [] {
        TcbClasseBanco vazia;
        vazia.NomeClasse = "TcbBanco990";
        registraClasseBanco(vazia);
        return true;
    }();
    (void)feito;
}

}  // namespace

class TituloDerivado : public TcbTitulo {
    Q_OBJECT
public:
    using TcbTitulo::TcbTitulo;
};

TEST(Titulo, ValoresIniciais) {
    TcbTitulo t;
    EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.TipoOcorrencia, toRemessaRegistrar);
    EXPECT_EQ(t.EspecieDocumento, edRecibo);
    EXPECT_EQ(t.AceiteDocumento, adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, tNao);
    EXPECT_EQ(t.EmissaoBoleto, ebClienteEmite);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.Cedente->TipoInscricao, tiPessoaFisica);
    EXPECT_TRUE(t.Cedente->ContaBancaria->Banco.Codigo().isEmpty());
    EXPECT_TRUE(t.DataVencimento.vazio());
    TcbCobranca cobranca;
    EXPECT_EQ(cobranca.LayoutArquivo, laCNAB400);
    EXPECT_EQ(cobranca.TipoMovimento, tmRetorno);
    EXPECT_EQ(cobranca.Titulos.Count(), 0);
}

TEST(Titulo, CodigoDoBancoEDigito) {
    const std::pair<const char*, const char*> casos[] = {{"1", "001"}, {"0341", "341"}, {"0", ""},
                                                         {"000", ""},  {"", ""},        {" 237 ", "237"}};
    for (auto [entrada, codigo] : casos) {
        TcbBanco b;
        b.setCodigo(entrada);
        EXPECT_EQ(b.Codigo(), codigo) << entrada;
    }
    TcbBanco b;
    EXPECT_EQ(b.Digito(), "");
    b.setCodigo("341");
    EXPECT_EQ(b.Digito(), "7");
    EXPECT_EQ(b.Nome(), "Banco Itaú S.A.");
    TcbEndereco e;
    e.Estado = "SPX";
    e.CEP = "013101000";
    EXPECT_EQ(e.Estado.texto(), "SP");
    EXPECT_EQ(e.CEP.texto(), "01310100");
}

TEST(Titulo, ModuloHsbcSomaComAsConfiguracoesDoModulo) {
    rtl::SeparadorDecimalTemporario virgula(u',');
    TcbTitulo t;
    EXPECT_EQ(t.ModuloHsbc("1,5", "2", "0,25"), "3,75");
    EXPECT_THROW(t.ModuloHsbc("1.5", "2", "0"), rtl::EConvertError);
}

TEST(Titulo, CopiaNaListaDaOMesmoBoleto) {
    // Fields that only some banks read: the Julian date (unregistered HSBC),
    // the correspondent bank (Bradesco/Safra) and the digit on the slip.
    struct Caso {
        const char* banco;
        std::function<void(TcbTitulo&)> ajusta;
    };
    const Caso casos[] = {
        {"399",
         [](TcbTitulo& t) {
             t.CobrancaRegistrada = 0;
             t.NossoNumero = "123456789012";
         }},
        {"237", [](TcbTitulo& t) { t.Cedente->ContaBancaria->BancoCorrespondente = "422"; }},
        {"001", [](TcbTitulo& t) { t.Cedente->ContaBancaria->ImprimirDigitoBoleto = 1; }},
    };
    for (const Caso& c : casos) {
        auto original = std::make_unique<TcbTitulo>();
        preencheTituloExemplo(*original, c.banco);
        original->NossoNumero = "87654321";
        c.ajusta(*original);
        original->EmissaoQrCode->ChavePIX = "pix";
        original->Cedente->ContaBancaria->CIP = "130";
        original->Instrucoes = QStringList{"linha 1", "linha 2"};

        const QString codigo = original->CodigoBarra()->Codigo;
        const QString nossoNumero = original->NossoNumero;
        QString a1, n1, c1, e1, u1;
        localizaClasseBanco(c.banco)->FormatarBoleto(*original, a1, n1, c1, e1, u1);
        original->ChaveASBACE = "chave";

        TcbTituloList lista;
        EXPECT_EQ(lista.Add(*original), 0);
        original->ChaveASBACE = "depois";
        EXPECT_EQ(lista.Add(*original), 1);
        original->NossoNumero = "11111111";
        original.reset();

        TcbTitulo* copia = lista[0];
        EXPECT_NE(copia, lista[1]);
        EXPECT_EQ(copia->ChaveASBACE, "chave");
        EXPECT_EQ(lista[1]->ChaveASBACE, "depois");
        EXPECT_EQ(copia->EmissaoQrCode->ChavePIX, "pix");
        EXPECT_EQ(copia->Cedente->ContaBancaria->CIP, "130");
        EXPECT_EQ(copia->Instrucoes, (QStringList{"linha 1", "linha 2"}));
        EXPECT_EQ(copia->NossoNumero, nossoNumero);
        EXPECT_EQ(copia->CodigoBarra()->Codigo, codigo) << c.banco;
        QString a2, n2, c2, e2, u2;
        localizaClasseBanco(c.banco)->FormatarBoleto(*copia, a2, n2, c2, e2, u2);
        EXPECT_EQ(QStringList({a2, n2, c2, e2, u2}), QStringList({a1, n1, c1, e1, u1})) << c.banco;
    }
}

// Copies share the beneficiary, guarantor, accounts and PIX parts until one
// of them changes its own: the change reaches that title only, whichever
// side (the caller's title or a copy in the list) makes it.
TEST(Titulo, PartePartilhadaMudaSoNoTituloQueAMuda) {
    struct Parte {
        const char* nome;
        std::function<void(TcbTitulo&)> muda;
        std::function<QString(const TcbTitulo&)> le;
    };
    const Parte partes[] = {
        {"beneficiário", [](TcbTitulo& t) { t.Cedente->Nome = "Outro"; },
         [](const TcbTitulo& t) { return t.Cedente->Nome; }},
        {"endereço do beneficiário", [](TcbTitulo& t) { t.Cedente->Endereco.Cidade = "Santos"; },
         [](const TcbTitulo& t) { return t.Cedente->Endereco.Cidade; }},
        {"conta do beneficiário", [](TcbTitulo& t) { t.Cedente->ContaBancaria->NumeroConta = "11111"; },
         [](const TcbTitulo& t) { return t.Cedente->ContaBancaria->NumeroConta; }},
        {"banco", [](TcbTitulo& t) { t.Cedente->ContaBancaria->Banco.setCodigo("237"); },
         [](const TcbTitulo& t) { return t.Cedente->ContaBancaria->Banco.Codigo(); }},
        {"conta do sacado", [](TcbTitulo& t) { t.Sacado.ContaBancaria->NumeroConta = "33333"; },
         [](const TcbTitulo& t) { return t.Sacado.ContaBancaria->NumeroConta; }},
        {"avalista", [](TcbTitulo& t) { t.SacadoAvalista->Nome = "Outro"; },
         [](const TcbTitulo& t) { return t.SacadoAvalista->Nome; }},
        {"conta do avalista", [](TcbTitulo& t) { t.SacadoAvalista->ContaBancaria->NumeroConta = "44444"; },
         [](const TcbTitulo& t) { return t.SacadoAvalista->ContaBancaria->NumeroConta; }},
        {"PIX", [](TcbTitulo& t) { t.EmissaoQrCode->ChavePIX = "outra"; },
         [](const TcbTitulo& t) { return t.EmissaoQrCode->ChavePIX; }},
        {"QR code", [](TcbTitulo& t) { t.QRCodePix->QrCode = "outro"; },
         [](const TcbTitulo& t) { return t.QRCodePix->QrCode; }},
        {"cópia por Assign",
         [](TcbTitulo& t) {
             TcbTitulo outro;
             outro.Cedente->Nome = "Outro";
             t.Assign(outro);
         },
         [](const TcbTitulo& t) { return t.Cedente->Nome; }},
    };
    for (const Parte& p : partes) {
        SCOPED_TRACE(p.nome);
        TcbTitulo original;
        preencheTituloExemplo(original, "341");
        original.Cedente->Nome = "Beneficiário";
        original.Cedente->Endereco.Cidade = "São Paulo";
        original.Sacado.ContaBancaria->NumeroConta = "22222";
        original.SacadoAvalista->Nome = "Avalista";
        original.SacadoAvalista->ContaBancaria->NumeroConta = "55555";
        original.EmissaoQrCode->ChavePIX = "chave";
        original.QRCodePix->QrCode = "qr";
        const QString antes = p.le(original);
        TcbTituloList lista;
        lista.Add(original);
        lista.Add(original);
        ASSERT_TRUE(lista[0]->Cedente.compartilhaCom(original.Cedente));

        p.muda(*lista[1]);
        EXPECT_NE(p.le(*lista[1]), antes);
        EXPECT_EQ(p.le(*lista[0]), antes);
        EXPECT_EQ(p.le(original), antes);
        p.muda(original);
        EXPECT_EQ(p.le(*lista[0]), antes);
        EXPECT_EQ(lista[0]->CodigoBarra()->Codigo.left(3), "341");
    }
}

TEST(Titulo, ListaEDonaDosTitulos) {
    TcbTituloList lista;
    QObject dono;
    auto* comDono = new TcbTitulo(&dono);
    lista.Insert(0, comDono);  // the list takes it from its owner
    EXPECT_EQ(comDono->parent(), nullptr);
    auto* derivado = new TituloDerivado;
    lista.Insert(1, derivado);
    lista.Add(*derivado);  // a copy is a plain title

    EXPECT_EQ(lista.IndexOf(derivado), 1);
    EXPECT_EQ(lista.FindInstanceOf(TituloDerivado::staticMetaObject, true, 0), 1);
    EXPECT_EQ(lista.FindInstanceOf(TcbTitulo::staticMetaObject, true, 1), 2);
    EXPECT_EQ(lista.FindInstanceOf(TcbTitulo::staticMetaObject, false, 1), 1);
    EXPECT_EQ(lista.FindInstanceOf(TituloDerivado::staticMetaObject, false, 2), -1);
    EXPECT_EQ(lista.FindInstanceOf(TcbTitulo::staticMetaObject, false, 3), -1);

    QPointer<TcbTitulo> substituido(lista[0]);
    lista.SetItem(0, new TcbTitulo);
    EXPECT_TRUE(substituido.isNull());  // replacing frees the old title
    QPointer<TcbTitulo> removido(derivado);
    EXPECT_EQ(lista.Remove(derivado), 1);
    EXPECT_TRUE(removido.isNull());
    EXPECT_EQ(lista.Remove(derivado), -1);
    EXPECT_EQ(lista.Count(), 2);

    EXPECT_EQ(mensagemDe([&] { lista.GetItem(2); }), "Índice da lista fora dos limites (2)");
    EXPECT_EQ(mensagemDe([&] { lista.Insert(0, lista[1]); }), "O título já está na lista");
}

TEST(Registro, ClassesNaOrdemDeCarga) {
    const std::vector<QString> nomes = classesBancoRegistradas();
    const QStringList esperado = QString(
                                     "707 237 001 004 275 356 033 341 453 422 399 479 409 347 653 745 748 756 104 "
                                     "246 212 643 224 021 604 329 457 094 274 594 133")
                                     .split(' ');
    ASSERT_GE(nomes.size(), size_t(31));
    for (int i = 0; i < 31; ++i) EXPECT_EQ(nomes[i], "TcbBanco" + esperado[i]);
    EXPECT_EQ(localizaClasseBanco("1"), localizaClasseBanco("001"));
    EXPECT_EQ(localizaClasseBanco("1")->NomeClasse, "TcbBanco001");
    EXPECT_EQ(localizaClasseBanco("229"), nullptr);
    EXPECT_EQ(localizaClasseBanco("abc"), nullptr);
}

TEST(Registro, MensagensDeBancoOuOperacaoAusente) {
    registraBancoSemOperacoes();
    struct Caso {
        const char* banco;
        QString nome, digito, codigoBarra;
    };
    const Caso casos[] = {
        {"999", "O banco 999 não está disponível", "Os boletos para o banco 999 não estão disponíveis",
         "Os boletos para o banco 999 não estão disponíveis"},
        {"229", "O banco 229 não está disponível", "Os boletos para o banco 237 não estão disponíveis",
         "Os boletos para o banco 237 não estão disponíveis"},
        {"990", "O nome do banco 990 não está disponível",
         "O cálculo do dígito do nosso número para o banco 990 não está disponível",
         "A geração de código de barras para títulos do banco 990 não está disponível"},
    };
    for (const Caso& c : casos) {
        TcbTitulo t;
        preencheTituloExemplo(t, c.banco);
        EXPECT_EQ(mensagemDe([&] { t.Cedente->ContaBancaria->Banco.Nome(); }), c.nome);
        EXPECT_EQ(mensagemDe([&] { t.DigitoNossoNumero(); }), c.digito);
        EXPECT_EQ(mensagemDe([&] { t.CodigoBarra(); }), c.codigoBarra);
    }
    TcbClasseBanco repetida;
    repetida.NomeClasse = "TcbBanco341";
    EXPECT_EQ(mensagemDe([&] { registraClasseBanco(repetida); }), "A classe TcbBanco341 já está registrada");
}

TEST(Registro, BancosSemArquivos) {
    TcbCobranca cobranca;
    const QStringList linhas{"fica"};
    QTemporaryDir pasta;
    rtl::GravadorLinhas remessa(pasta.filePath("remessa.rem"));
    for (const char* banco : {"707", "237", "748", "756", "224", "329", "457", "094", "274", "133"}) {
        const TcbClasseBanco* c = localizaClasseBanco(banco);
        EXPECT_FALSE(c->GerarRemessa(cobranca, remessa)) << banco;
        EXPECT_FALSE(c->LerRetorno(cobranca, linhas)) << banco;
    }
    EXPECT_EQ(remessa.size(), 0);
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath("remessa.rem")));
    struct Caso {
        const char* banco;
        QString remessa, retorno;
    };
    const Caso recusas[] = {
        {"275", "Geração de arquivo remessa não está disponível para o banco 275 - Banco Real S.A.",
         "Processamento de arquivo retorno não está disponível para o banco 275 - Banco Real S.A."},
        {"347", "Geração de arquivo remessa não está disponível para o banco 347 - SUDAMERIS",
         "Processamento de arquivo retorno não está disponível para o banco 347 - SUDAMERIS"},
        {"212", "Geração de arquivo remessa não está disponível para o banco 212 -  Banco Original S/A",
         "Processamento de arquivo retorno não está disponível para o banco 212 -  Banco Original S/A"},
    };
    for (const Caso& c : recusas) {
        const TcbClasseBanco* classe = localizaClasseBanco(c.banco);
        EXPECT_EQ(mensagemDe([&] { classe->GerarRemessa(cobranca, remessa); }), c.remessa);
        EXPECT_EQ(mensagemDe([&] { classe->LerRetorno(cobranca, linhas); }), c.retorno);
    }
    int recusam = 0;
    for (const char* banco : {"001", "004", "275", "356", "033", "453", "422", "399", "479", "409", "347", "745", "246",
                              "212", "643", "021", "604", "594"})
        recusam += mensagemDe([&] {
                       localizaClasseBanco(banco)->GerarRemessa(cobranca, remessa);
                   }).startsWith("Geração de arquivo remessa não está disponível para o banco " + QString(banco));
    EXPECT_EQ(recusam, 18);
}

#include "teste_titulo.moc"
