#include <gmock/gmock.h>

#include <QFile>
#include <set>

#include "host/pares/AutoridadeTeste.h"
#include "host/pares/ConfiguracaoTeste.h"
#include "host/pares/ParLocal.h"
#include "monitoramento/apisul/ApisulLogProd.h"
#include "tests/apoio/ImpressaoQt.h"

using apoio::RespostaRoteiro;
using apoio::s;
using rede::soap::ObjetoSoap;
using rede::soap::Tipo;
using ::testing::HasSubstr;
using namespace smp;

namespace {

const QByteArray CAMINHO = "/ApisulLog.Integracao.SMP.svc";
// Ends in a slash because the operation's name is appended as it stands to form the SOAPAction.
const QString ACAO = QStringLiteral("http://tempuri.org/ISMP/");

// A missing file yields a text naming it instead of stopping the test, so the comparison with the
// request fails and prints which file was not found.
QByteArray golden(const char* nome) {
    QFile f(QStringLiteral(KAVRO_DADOS_TESTE "/apisullog/") + QLatin1String(nome));
    if (!f.open(QIODevice::ReadOnly)) return "sem arquivo " + QByteArray(nome);
    return f.readAll();
}

// The stand-in on HTTPS with the run's CA, the service host in the settings.
struct Servico {
    apoio::AutoridadeTeste ca;
    apoio::ConfiguracaoTeste configuracao{&ca};
    apoio::ParLocal par{apoio::ParLocal::Opcoes{&ca}};
    Servico() { configuracao.define(QStringLiteral("apisullog/servidor"), par.endereco()); }

    void responde(const char* operacao, const QByteArray& corpoDaResposta, int status = 200) {
        par.respondeSoap(CAMINHO, ACAO + QLatin1String(operacao), {RespostaRoteiro::soap(status, corpoDaResposta)});
    }
    // Takes a ready answer, for what the other overload cannot express: SOAP faults, truncated
    // text or an HTML page.
    void responde(const char* operacao, const RespostaRoteiro& r) {
        par.respondeSoap(CAMINHO, ACAO + QLatin1String(operacao), {r});
    }
};

// The offset is fixed at -3 hours, so the result does not depend on the machine's time zone. The
// minutes are always 30: brasilia(2, 14) is 14:30 on 2 May 2024.
QDateTime brasilia(int dia, int hora) {
    return QDateTime(QDate(2024, 5, dia), QTime(hora, 30), Qt::OffsetFromUTC, -3 * 3600);
}

// Builds the same trip as either class of the pair, so that a test can compare the bytes each one
// gives. The setters take ownership of what is moved into them, and the returned object holds the
// whole tree.
template <class Smp>
std::unique_ptr<Smp> pedidoDeViagem() {
    auto smp = std::make_unique<Smp>();
    // Assigned out of the contract's order.
    auto veiculo = std::make_unique<VeiculoModeloIntegracao>();
    veiculo->setPlaca(QStringLiteral("ABC1D23"));
    auto rastreador = std::make_unique<RastreadorModeloIntegracao>();
    rastreador->setNumero(QStringLiteral("R-77"));
    rastreador->setIdTipoComunicacao(3);
    // The list is declared with the class ending in 2, yet takes a plain object, because a pointer
    // to the plain class converts to it. The other lists here rely on the same conversion.
    std::vector<std::unique_ptr<RastreadorModeloIntegracao2>> rastreadores;
    rastreadores.push_back(std::move(rastreador));
    veiculo->setRastreadores(std::move(rastreadores));
    // Marks the field as explicitly nil, which is a different state from never having been
    // assigned.
    veiculo->setAltura_Nil();
    std::vector<std::unique_ptr<VeiculoModeloIntegracao2>> veiculos;
    veiculos.push_back(std::move(veiculo));
    smp->setVeiculos(std::move(veiculos));

    auto carga = std::make_unique<SMPPontoCargaModeloIntegracao>();
    // Built from text, so the amount does not pass through a binary floating-point number on its
    // way in.
    carga->setValorCarga(rede::soap::Decimal(QStringLiteral("1234.50")));
    // The ampersand and the accented letter make the request depend on correct XML escaping and
    // encoding.
    carga->setTipoCarga(QStringLiteral("Eletrônicos & cia"));
    auto ponto = std::make_unique<SMPPontoModeloIntegracao>();
    ponto->setPrevisaoChegada(brasilia(2, 14));
    ponto->setJanelaInicial_Nil();
    std::vector<std::unique_ptr<SMPPontoCargaModeloIntegracao2>> cargas;
    cargas.push_back(std::move(carga));
    ponto->setCargas(std::move(cargas));
    ponto->setCidade(QStringLiteral("São Paulo"));
    std::vector<std::unique_ptr<SMPPontoModeloIntegracao2>> pontos;
    pontos.push_back(std::move(ponto));
    smp->setPontos(std::move(pontos));

    smp->setNomeRota(QStringLiteral("Rota 1"));
    smp->setIdRota_Nil();
    smp->setDataInicioViagem(brasilia(1, 8));
    smp->setCNPJEmbarcador(QStringLiteral("12345678000199"));
    smp->setAnoSMP(2024);
    return smp;
}

// The order of the setters and the class used must not show in the request: both sends have to
// give the bytes of the golden file. The single scripted answer serves both calls.
TEST(ISMP, pedidoNaOrdemDoContratoDeQualquerClasseDoPar) {
    Servico sv;
    sv.responde("InsereSMP", "<InsereSMPResponse xmlns=\"http://tempuri.org/\"><InsereSMPResult/></InsereSMPResponse>");
    const auto servico = ObterServicoSMP(false, QString(), {});
    const auto plano = pedidoDeViagem<SMPModeloIntegracao>();
    const auto declarado = pedidoDeViagem<SMPModeloIntegracao2>();
    servico->InsereSMP(321, plano.get());
    servico->InsereSMP(321, declarado.get());
    const auto r = sv.par.recebidas();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].caminho, CAMINHO);
    EXPECT_EQ(r[0].cabecalho("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
    EXPECT_EQ(r[0].cabecalho("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r[0].corpo, golden("InsereSMP.xml"));
    EXPECT_EQ(r[1].corpo, r[0].corpo);
}

TEST(ISMP, inserePontoComAListaAntesDoIdEAcaoDeCadaOperacao) {
    Servico sv;
    // Each operation is answered with its own empty result; BuscaSMP, for example, gets a
    // BuscaSMPResponse holding an empty BuscaSMPResult. Empty is not nil, so each call below has
    // to return an object.
    for (const OperacaoSMP& op : operacoesSMP())
        sv.responde(op.nome.toLatin1().constData(), "<" + op.nome.toUtf8() +
                                                        "Response xmlns=\"http://tempuri.org/\"><" + op.nome.toUtf8() +
                                                        "Result/></" + op.nome.toUtf8() + "Response>");
    const auto servico = ObterServicoSMP();
    SMPPontoModeloIntegracao a, b;
    a.setIdSMPPonto(1);
    b.setIdSMPPonto(2);
    b.setRaio_Nil();
    // The points are passed as borrowed pointers to local objects, which outlive the call. The
    // list comes before the id 99, and the golden file checks the same order in the envelope.
    EXPECT_NE(servico->InserePontoSMP(5, {&a, &b}, 99), nullptr);
    BuscaSMPModeloIntegracao busca;
    busca.setNumeroSMP(10);
    EXPECT_NE(servico->BuscaSMP(5, &busca), nullptr);
    EXPECT_NE(servico->BuscaListaSMP(5), nullptr);
    EXPECT_NE(servico->CancelaSMP(5, nullptr), nullptr);  // a parameter not given goes as nil
    FinalizaSMPModeloIntegracao finaliza;
    EXPECT_NE(servico->FinalizaSMP(5, &finaliza), nullptr);
    BuscaTiposCargaModeloIntegracao tipos;
    EXPECT_NE(servico->BuscaTiposCarga(5, &tipos), nullptr);
    BuscaTipoCargaModeloIntegracao tipo;
    EXPECT_NE(servico->BuscaTipoCarga(5, &tipo), nullptr);
    BuscaSMPPlanoViagemModeloIntegracao plano;
    EXPECT_NE(servico->BuscaSMPPlanoViagem(5, &plano), nullptr);
    PreSMPCarregamentoModeloIntegracao carregamento;
    EXPECT_NE(servico->AtualizaPreSMPCarregamento(5, &carregamento), nullptr);
    ReprogramaSMPModeloIntegracao reprograma;
    EXPECT_NE(servico->ReprogramaSMP(5, &reprograma), nullptr);
    PreSMPModeloIntegracao pre;
    EXPECT_NE(servico->InserePreSMP(5, &pre), nullptr);

    const auto r = sv.par.recebidas();
    // Ties the calls above to the contract's table: an operation added there without a call here
    // breaks the count. It also guards the indexing of r in the loop below.
    ASSERT_EQ(r.size(), operacoesSMP().size() - 1);  // all but InsereSMP
    EXPECT_EQ(r[0].corpo, golden("InserePontoSMP.xml"));
    // Must follow the order of the calls above, since request i is compared with name i.
    const char* const ordem[] = {"InserePontoSMP",
                                 "BuscaSMP",
                                 "BuscaListaSMP",
                                 "CancelaSMP",
                                 "FinalizaSMP",
                                 "BuscaTiposCarga",
                                 "BuscaTipoCarga",
                                 "BuscaSMPPlanoViagem",
                                 "AtualizaPreSMPCarregamento",
                                 "ReprogramaSMP",
                                 "InserePreSMP"};
    for (size_t i = 0; i < std::size(ordem); ++i) {
        SCOPED_TRACE(ordem[i]);
        EXPECT_EQ(r[i].cabecalho("SOAPAction"), "\"http://tempuri.org/ISMP/" + QByteArray(ordem[i]) + '"');
        EXPECT_THAT(r[i].corpo.toStdString(), HasSubstr("<tem:" + std::string(ordem[i]) + "><tem:token>5</tem:token>"));
    }
    // Request 3 is CancelaSMP, called with a null pointer, so its parameter is present as nil.
    // Request 2 is BuscaListaSMP, which has no parameter besides the token and must not write one.
    EXPECT_THAT(r[3].corpo.toStdString(), HasSubstr("<tem:cancelaSMPModeloIntegracao xsi:nil=\"true\"/>"));
    EXPECT_THAT(r[2].corpo.toStdString(), HasSubstr("<tem:BuscaListaSMP><tem:token>5</tem:token></tem:BuscaListaSMP>"));
}

// A fragment, not a whole document: it begins inside the opening tag of the response and leaves
// BuscaSMPResult open for buscaSMPResposta() to close. The prefixes a and b stand for different
// namespaces, and the difference counts: TransacaoOk is read under b and refused under a.
const QByteArray NS_RESPOSTA =
    " xmlns=\"http://tempuri.org/\"><BuscaSMPResult xmlns:a=\"http://schemas.datacontract.org/2004/07/"
    "ApisulLog.Integracao.Modelo.Retorno\" "
    "xmlns:b=\"http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno\" "
    "xmlns:m=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo\" "
    "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">";

QByteArray buscaSMPResposta(const QByteArray& conteudo) {
    return "<BuscaSMPResponse" + NS_RESPOSTA + conteudo + "</BuscaSMPResult></BuscaSMPResponse>";
}

TEST(ISMP, leituraDaResposta) {
    Servico sv;
    const auto servico = ObterServicoSMP();
    BuscaSMPModeloIntegracao busca;

    // Omitted TransacaoOk and lists: false and unset, empty.
    sv.responde("BuscaSMP", buscaSMPResposta(""));
    auto r = servico->BuscaSMP(1, &busca);
    ASSERT_NE(r, nullptr);
    // The value alone cannot tell a refusal from an answer that left the element out;
    // TransacaoOk_Specified() makes that difference.
    EXPECT_FALSE(r->TransacaoOk());
    EXPECT_FALSE(r->TransacaoOk_Specified());
    EXPECT_TRUE(r->MensagensErro().empty());
    EXPECT_FALSE(r->MensagensErro_Specified());
    EXPECT_EQ(r->SMP(), nullptr);

    // A nil list, a nested SMP, an element the contract does not know.
    sv.responde("BuscaSMP",
                buscaSMPResposta("<b:MensagensErro i:nil=\"true\"/><b:TransacaoOk>true</b:TransacaoOk>"
                                 "<a:Novidade><a:X>1</a:X></a:Novidade>"
                                 "<a:SMP><m:AnoSMP>2024</m:AnoSMP><m:NumeroSMP>77</m:NumeroSMP><m:Veiculos>"
                                 "<m:VeiculoModeloIntegracao><m:IdTipoFaturamento>255</m:IdTipoFaturamento>"
                                 "<m:Placa>XYZ9A87</m:Placa></m:VeiculoModeloIntegracao></m:Veiculos></a:SMP>"));
    // The unknown element is skipped without an error and the fields after it are still read. The
    // nil list reads as empty, like an omitted one, but MensagensErro_Nil() tells them apart. 255
    // is the highest value an unsigned byte can take.
    r = servico->BuscaSMP(1, &busca);
    EXPECT_TRUE(r->TransacaoOk());
    EXPECT_TRUE(r->MensagensErro_Nil());
    EXPECT_TRUE(r->MensagensErro().empty());
    ASSERT_NE(r->SMP(), nullptr);
    EXPECT_EQ(r->SMP()->NumeroSMP(), 77);
    EXPECT_FALSE(r->SMP()->IdSMP_Specified());
    ASSERT_EQ(r->SMP()->Veiculos().size(), 1u);
    EXPECT_EQ(r->SMP()->Veiculos()[0]->Placa(), "XYZ9A87");
    EXPECT_EQ(r->SMP()->Veiculos()[0]->IdTipoFaturamento(), 255);

    // A nil result.
    sv.responde("BuscaSMP",
                "<BuscaSMPResponse xmlns=\"http://tempuri.org/\"><BuscaSMPResult "
                "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\" i:nil=\"true\"/></BuscaSMPResponse>");
    // A nil result gives a null pointer, whereas the empty result at the start of this test gave
    // an object with nothing set.
    EXPECT_EQ(servico->BuscaSMP(1, &busca), nullptr);

    // Each case pairs a bad answer with a part of the message its ErroSoap must carry. The
    // truncated one keeps the first 200 bytes, which end inside the envelope. The value 300 is
    // past the limit of 255. The answer with status 500 and no SOAP fault has to show both the
    // status and the body.
    struct Caso {
        const char* nome;
        RespostaRoteiro resposta;
        const char* mensagem;
    } casos[] = {
        {"falha com 500", RespostaRoteiro::falhaSoap(QStringLiteral("Token inválido para o cliente")),
         "Token inválido para o cliente"},
        {"DOCTYPE",
         RespostaRoteiro::texto(200,
                                "<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
                                    RespostaRoteiro::soap(200, buscaSMPResposta("&x;")).corpo,
                                "text/xml"),
         "a resposta traz um DOCTYPE"},
        {"cortada",
         RespostaRoteiro::texto(200, RespostaRoteiro::soap(200, buscaSMPResposta("")).corpo.left(200), "text/xml"),
         "Resposta SOAP malformada"},
        {"byte 300",
         RespostaRoteiro::soap(200, buscaSMPResposta("<a:SMP><m:Veiculos><m:VeiculoModeloIntegracao>"
                                                     "<m:IdTipoFaturamento>300</m:IdTipoFaturamento>"
                                                     "</m:VeiculoModeloIntegracao></m:Veiculos></a:SMP>")),
         "O valor \"300\" do elemento IdTipoFaturamento da resposta não é um unsignedByte válido."},
        {"espaço de nomes errado", RespostaRoteiro::soap(200, buscaSMPResposta("<a:TransacaoOk>true</a:TransacaoOk>")),
         "O elemento TransacaoOk da resposta está no espaço de nomes"},
        {"500 sem falha", RespostaRoteiro::texto(500, "<html>Service Unavailable</html>", "text/html"),
         "O serviço respondeu com o status 500: <html>Service Unavailable</html>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Scripting the same operation again replaces its earlier answer, so each case meets its
        // own.
        sv.responde("BuscaSMP", c.resposta);
        try {
            servico->BuscaSMP(1, &busca);
            // Records the failure and lets the remaining cases run. An exception of another type
            // is not caught here and ends the test as failed.
            ADD_FAILURE() << "devia levantar";
        } catch (const rede::soap::ErroSoap& e) {
            EXPECT_THAT(s(e.Message()), HasSubstr(c.mensagem));
        }
    }
}

// The point's documents nest in themselves: a document list n levels deep.
QByteArray documentosAninhados(int n) {
    // Opening and closing texts are repeated equally often, so the XML stays well formed at
    // whatever depth. With n = 2 the outer document "raiz" holds a list whose document holds
    // another list, and "fundo" sits in that last one.
    const QByteArray abre = "<m:ListDocumentoSMP><m:SMPPontoDocumentoSMPModeloIntegracao>";
    const QByteArray fecha = "</m:SMPPontoDocumentoSMPModeloIntegracao></m:ListDocumentoSMP>";
    return "<a:SMP><m:Pontos><m:SMPPontoModeloIntegracao><m:Documentos><m:SMPPontoDocumentoSMPModeloIntegracao>"
           "<m:Documento>raiz</m:Documento>" +
           abre.repeated(n) + "<m:Documento>fundo</m:Documento>" + fecha.repeated(n) +
           "</m:SMPPontoDocumentoSMPModeloIntegracao></m:Documentos></m:SMPPontoModeloIntegracao></m:Pontos></a:SMP>";
}

TEST(ISMP, aninhamentoProfundoRecusadoSemEstourarAPilha) {
    Servico sv;
    const auto servico = ObterServicoSMP();
    BuscaSMPModeloIntegracao busca;

    sv.responde("BuscaSMP", buscaSMPResposta(documentosAninhados(20)));
    const auto r = servico->BuscaSMP(1, &busca);
    // Each term of the condition allows the next to be evaluated, so an absent SMP or an empty
    // list fails the test instead of being dereferenced.
    ASSERT_TRUE(r && r->SMP() && r->SMP()->Pontos().size() == 1 && r->SMP()->Pontos()[0]->Documentos().size() == 1);
    // Borrowed from the tree that r owns, so it is valid as long as r is.
    const SMPPontoDocumentoSMPModeloIntegracao2* documento = r->SMP()->Pontos()[0]->Documentos()[0];
    EXPECT_EQ(documento->Documento(), "raiz");
    // Goes down one list per step. After 20 steps it must stand on the document that holds
    // "fundo"; the size check keeps [0] within the list.
    for (int nivel = 0; nivel < 20; ++nivel) {
        ASSERT_EQ(documento->ListDocumentoSMP().size(), 1u) << nivel;
        documento = documento->ListDocumentoSMP()[0];
    }
    EXPECT_EQ(documento->Documento(), "fundo");

    // Far past the limit, yet small enough that the peer's compressed answer
    // stays under the transport's decompression checks.
    sv.responde("BuscaSMP", buscaSMPResposta(documentosAninhados(5000)));
    try {
        servico->BuscaSMP(1, &busca);
        ADD_FAILURE() << "devia levantar";
    } catch (const rede::soap::ErroSoap& e) {
        EXPECT_EQ(s(e.Message()), "Resposta SOAP malformada: objetos aninhados em mais de 256 níveis.");
    }
}

// Every field of a contract assigned, nested contracts and lists a few levels
// down, some nillable fields nil; records which contracts it went through.
void preenche(ObjetoSoap& o, int nivel, std::set<QString>& vistos, int& n) {
    // Records the base contracts along with the object's own, so a contract that serves only as a
    // base still counts as visited.
    for (const auto* d = &o.descritor(); d; d = d->base ? &d->base() : nullptr) vistos.insert(d->nome);
    // dono is the contract that goes with the field in the descriptor's list. Setters work by
    // position, so each field's index is looked up by its name.
    for (const auto& [campo, dono] : o.descritor().todos()) {
        vistos.insert(dono->nome);
        const int i = o.descritor().indice(campo->nome);
        ++n;
        // n is shared by the whole recursion and grows by one per field, so a nillable field
        // becomes nil when the count reaches a multiple of 7, such as 14. A nil at level 0 could
        // remove the token or the result that the round-trip test needs.
        const bool nulo = nivel > 0 && campo->anulavel && n % 7 == 0;  // the top level as a caller sends it
        if (nulo) {
            o.anula(i);
            continue;
        }
        switch (campo->tipo) {
            // Angle brackets, an ampersand and a non-ASCII sign have to survive escaping and
            // encoding, and the number makes the texts differ from each other.
            case Tipo::texto: o.defineTexto(i, QStringLiteral("%1 nº %2 <&>").arg(campo->nome).arg(n)); break;
            // Stays within a signed 16-bit number while n is at most 31768.
            case Tipo::curto: o.defineInteiro(i, -1000 - n); break;
            case Tipo::inteiro: o.defineInteiro(i, 2000000000 + n); break;
            // The base is 2^53 + 1, the first whole number a double cannot hold. If the value went
            // through a double on its way, the odd sums would come back changed.
            case Tipo::longo: o.defineInteiro(i, 9007199254740993LL + n); break;
            // Gives 200 to 249, above the signed range of a byte but below the limit of 255.
            case Tipo::octeto: o.defineInteiro(i, 200 + n % 50); break;
            case Tipo::booleano: o.defineBooleano(i, n % 2 == 0); break;
            // Eighths are exact in binary, so the comparison needs no tolerance: n = 4 gives
            // -23.0.
            case Tipo::duplo: o.defineDuplo(i, -23.5 + n / 8.0); break;
            // Days run from 1 to 28 and hours from 0 to 23, so each combination is a valid date.
            case Tipo::dataHora: o.defineDataHora(i, brasilia(1 + n % 28, n % 24)); break;
            case Tipo::decimal: o.defineDecimal(i, rede::soap::Decimal(QStringLiteral("%1.50").arg(n))); break;
            case Tipo::contrato: {
                std::shared_ptr<ObjetoSoap> filho = campo->contrato().cria();
                vistos.insert(filho->descritor().nome);
                // Contracts can contain themselves, so the depth has to be bounded. From level 4
                // on, a nested object is still created and recorded, but its fields stay unset.
                if (nivel < 4) preenche(*filho, nivel + 1, vistos, n);
                o.defineObjeto(i, filho);
                break;
            }
            case Tipo::lista: {
                rede::soap::Lista itens;
                // Two items show that order and repetition survive. From level 4 on the list is
                // set but empty, which ends the recursion on this side too.
                for (int k = 0; k < (nivel < 4 ? 2 : 0); ++k) {
                    std::shared_ptr<ObjetoSoap> item = campo->contrato().cria();
                    vistos.insert(item->descritor().nome);
                    preenche(*item, nivel + 1, vistos, n);
                    itens.push_back(item);
                }
                o.defineLista(i, std::move(itens));
                break;
            }
            case Tipo::xml: break;  // this contract carries no whole elements
        }
    }
}

// For each operation, fills a request and an answer, makes the call through the typed method, and
// compares both directions: the object returned with the answer scripted, and the request received
// with the one built. vistos and n carry over from one operation to the next, so coverage adds up
// and the values keep changing.
TEST(ISMP, idaEVoltaDeCadaContratoPeloServico) {
    Servico sv;
    const auto servico = ObterServicoSMP();
    std::set<QString> vistos;
    int n = 0;
    for (const OperacaoSMP& op : operacoesSMP()) {
        SCOPED_TRACE(s(op.nome));
        // The request as the caller would build it.
        ObjetoSoap pedido(*op.pedido);
        preenche(pedido, 0, vistos, n);
        // The answer the stand-in gives: a result with every field.
        ObjetoSoap resposta(*op.resposta);
        preenche(resposta, 0, vistos, n);
        sv.par.respondeSoap(
            CAMINHO, op.acao,
            {RespostaRoteiro::texto(200, rede::soap::escreveEnvelope(contratoSMP(), resposta), "text/xml")});
        // Clears the recorded requests, so that exactly one is expected below; the answer scripted
        // just before stays in force.
        sv.par.limpa();

        std::shared_ptr<ObjetoSoap> resultado;
        // Field 0 of a request is the token and field 1 the operation's parameter. BuscaListaSMP
        // has the token alone, hence the size check before field 1 is read.
        const qint32 token = qint32(pedido.inteiro(0));
        const ObjetoSoap* parametro = pedido.descritor().todos().size() > 1 ? pedido.objeto(1) : nullptr;
        const QString& nome = op.nome;
        // The methods are typed, so the operation's name selects the call and the cast restores
        // the class that preenche() created from the field's contract. A name without a branch
        // leaves resultado null, and the ASSERT after the chain reports it.
        if (nome == QLatin1String("InsereSMP"))
            resultado = servico->InsereSMP(token, static_cast<const SMPModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("BuscaSMP"))
            resultado = servico->BuscaSMP(token, static_cast<const BuscaSMPModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("BuscaListaSMP"))
            resultado = servico->BuscaListaSMP(token);
        else if (nome == QLatin1String("CancelaSMP"))
            resultado = servico->CancelaSMP(token, static_cast<const CancelaSMPModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("InserePontoSMP")) {
            // Holds borrowed pointers; the items remain owned by pedido, which lives until the end
            // of this pass.
            std::vector<const SMPPontoModeloIntegracao2*> pontos;
            for (const auto& p : pedido.lista(1))
                pontos.push_back(static_cast<const SMPPontoModeloIntegracao2*>(p.get()));
            resultado = servico->InserePontoSMP(token, pontos, pedido.inteiro(2));
        } else if (nome == QLatin1String("FinalizaSMP"))
            resultado = servico->FinalizaSMP(token, static_cast<const FinalizaSMPModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("BuscaTiposCarga"))
            resultado =
                servico->BuscaTiposCarga(token, static_cast<const BuscaTiposCargaModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("BuscaTipoCarga"))
            resultado = servico->BuscaTipoCarga(token, static_cast<const BuscaTipoCargaModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("BuscaSMPPlanoViagem"))
            resultado = servico->BuscaSMPPlanoViagem(
                token, static_cast<const BuscaSMPPlanoViagemModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("AtualizaPreSMPCarregamento"))
            resultado = servico->AtualizaPreSMPCarregamento(
                token, static_cast<const PreSMPCarregamentoModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("ReprogramaSMP"))
            resultado = servico->ReprogramaSMP(token, static_cast<const ReprogramaSMPModeloIntegracao2*>(parametro));
        else if (nome == QLatin1String("InserePreSMP"))
            resultado = servico->InserePreSMP(token, static_cast<const PreSMPModeloIntegracao2*>(parametro));

        ASSERT_NE(resultado, nullptr);
        // The methods return the inner result and not the response around it, so the comparison is
        // with field 0 of the answer.
        EXPECT_TRUE(resultado->igual(*resposta.objeto(0)));
        // What the stand-in received reads back as the request sent.
        const auto recebidas = sv.par.recebidas();
        ASSERT_EQ(recebidas.size(), 1u);
        // The same reader takes requests as well as answers; the contract it is given decides what
        // it expects.
        const auto lido = rede::soap::leEnvelope(contratoSMP(), *op.pedido, recebidas[0].corpo);
        EXPECT_TRUE(lido->igual(pedido));
    }
#define SMP_NOME(Nome, Ns, Base) QStringLiteral(#Nome),
    // The macro turns each contract in the list into its name followed by a comma, so a contract
    // added to SMP_CONTRATOS joins this set without a change here.
    const std::set<QString> todos{SMP_CONTRATOS(SMP_NOME)};
#undef SMP_NOME
    std::vector<QString> faltam;
    // set_difference needs both ranges in the same sorted order, which the two sets provide. What
    // remains are contracts that no request or answer reached; the message names the first.
    std::set_difference(todos.begin(), todos.end(), vistos.begin(), vistos.end(), std::back_inserter(faltam));
    EXPECT_TRUE(faltam.empty()) << (faltam.empty() ? std::string() : s(faltam.front()));
}

TEST(ISMP, enderecoDoServicoGanchoEWsdl) {
    {
        // Lives in a block of its own, so that these settings are gone before Servico installs
        // others.
        apoio::ConfiguracaoTeste semServidor;
        try {
            ObterServicoSMP();
            FAIL();
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(s(e.Message()), "Endereço do serviço ApisulLog não configurado.");
        }
        EXPECT_THROW(ObterServicoSMP(false, QStringLiteral("http://127.0.0.1:1/ApisulLog.Integracao.SMP.svc")),
                     rtl::Exception);
    }
    Servico sv;
    // Two services offer a port of the same name, and the first points to a wrong address.
    // Choosing by port name alone would go there, so the client has to match the service name SMP
    // as well.
    const QByteArray wsdl =
        "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"><wsdl:service name=\"Outro\"><wsdl:port "
        "name=\"BasicHttpBinding_ISMP\"><soap:address location=\"https://127.0.0.1:1/errado\"/></wsdl:port>"
        "</wsdl:service><wsdl:service name=\"SMP\"><wsdl:port name=\"BasicHttpBinding_ISMP\"><soap:address "
        "location=\"" +
        sv.par.endereco().toUtf8() + "/ponto-final\"/></wsdl:port></wsdl:service></wsdl:definitions>";
    sv.par.responde("GET", CAMINHO, RespostaRoteiro::texto(200, wsdl, "text/xml"));
    // This answer has no result element at all, which is why both calls below return null.
    sv.par.respondeSoap("/ponto-final", ACAO + QStringLiteral("BuscaListaSMP"),
                        {RespostaRoteiro::soap(200, "<BuscaListaSMPResponse xmlns=\"http://tempuri.org/\"/>")});

    auto cliente = std::make_shared<rede::soap::ClienteSoap>(rede::soap::Contrato{});
    // The hook marks each request it is run for, which lets the checks at the end tell the
    // operation calls from the reading of the WSDL.
    cliente->antesDeEnviar = [](rede::RequisicaoHttp& req) { req.adicionaCabecalho("X-Chamada", "risco"); };
    const auto servico = ObterServicoSMP(true, QString(), cliente);
    EXPECT_EQ(servico->BuscaListaSMP(1), nullptr);
    EXPECT_EQ(servico->BuscaListaSMP(1), nullptr);  // the WSDL is read once

    const auto r = sv.par.recebidas();
    // One GET for the WSDL and one request for each of the two calls. The header is on the
    // operation call and absent from the GET, so the hook does not run for the WSDL.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].metodo, "GET");
    EXPECT_EQ(r[0].caminho, CAMINHO);
    EXPECT_EQ(r[0].consulta, "singleWsdl");
    EXPECT_EQ(r[1].caminho, "/ponto-final");
    EXPECT_EQ(r[1].cabecalho("X-Chamada"), "risco");
    EXPECT_FALSE(r[0].temCabecalho("X-Chamada"));
}

}  // namespace
