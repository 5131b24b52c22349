// The risk manager's trip request of 1,000 points written as its SOAP
// request, against a bare QXmlStreamWriter writing the same document: the
// same elements, namespaces, attributes and texts, token by token, from a
// list made once before the clock starts. The writer checks its bytes equal
// the request's. The ratio is what the contract layer adds to the XML
// writer: walking the contract and turning the values into texts, held to
// 1.5.
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <variant>

#include "RazaoIntercalada.h"

#include "monitoramento/apisul/ApisulLogProd.h"

namespace {

constexpr int PONTOS = 1000;
constexpr double ALVO = 1.5;

// A trip request with n points, each with its load, window and contact.
std::unique_ptr<smp::SMPModeloIntegracao> pedido(int n) {
    auto s = std::make_unique<smp::SMPModeloIntegracao>();
    s->setAnoSMP(2024);
    s->setCNPJEmbarcador(QStringLiteral("12345678000199"));
    s->setDataInicioViagem(QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::OffsetFromUTC, -3 * 3600));
    std::vector<std::unique_ptr<smp::SMPPontoModeloIntegracao2>> pontos;
    for (int i = 0; i < n; ++i) {
        auto p = std::make_unique<smp::SMPPontoModeloIntegracao>();
        p->setIdentificador(QStringLiteral("Entrega %1").arg(i));
        p->setEndereco(QStringLiteral("Rua das Acácias, %1").arg(i));
        p->setCidade(QStringLiteral("São Paulo"));
        p->setCEP(QStringLiteral("01001-000"));
        p->setIdTipoPontoSMP(2);
        p->setJanelaInicial(QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::OffsetFromUTC, -3 * 3600));
        p->setRaio_Nil();
        auto c = std::make_unique<smp::SMPPontoCargaModeloIntegracao>();
        c->setValorCarga(rede::soap::Decimal(QStringLiteral("%1.50").arg(1000 + i)));
        c->setTipoCarga(QStringLiteral("Diversos"));
        std::vector<std::unique_ptr<smp::SMPPontoCargaModeloIntegracao2>> cargas;
        cargas.push_back(std::move(c));
        p->setCargas(std::move(cargas));
        pontos.push_back(std::move(p));
    }
    s->setPontos(std::move(pontos));
    return s;
}

// The request's document as the writer's calls that make it.
struct Abre {
    QList<QPair<QString, QString>> declaracoes;  // namespace, prefix
    QString espaco, nome;
    QList<QXmlStreamAttribute> atributos;
};
struct Fecha {};
struct Texto {
    QString texto;
};
using Passo = std::variant<Abre, Fecha, Texto>;

std::vector<Passo> passosDe(const QByteArray& xml) {
    std::vector<Passo> passos;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        switch (r.readNext()) {
            case QXmlStreamReader::StartElement: {
                Abre a{{}, r.namespaceUri().toString(), r.name().toString(), {}};
                for (const auto& n : r.namespaceDeclarations())
                    a.declaracoes.append({n.namespaceUri().toString(), n.prefix().toString()});
                for (const auto& at : r.attributes()) a.atributos.append(at);
                passos.emplace_back(std::move(a));
                break;
            }
            case QXmlStreamReader::EndElement: passos.emplace_back(Fecha{}); break;
            case QXmlStreamReader::Characters: passos.emplace_back(Texto{r.text().toString()}); break;
            default: break;
        }
    }
    return passos;
}

QByteArray escreve(const std::vector<Passo>& passos) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    for (const Passo& p : passos) {
        if (const auto* a = std::get_if<Abre>(&p)) {
            for (const auto& [espaco, prefixo] : a->declaracoes) w.writeNamespace(espaco, prefixo);
            w.writeStartElement(a->espaco, a->nome);
            for (const auto& at : a->atributos)
                w.writeAttribute(at.namespaceUri().toString(), at.name().toString(), at.value().toString());
        } else if (const auto* t = std::get_if<Texto>(&p)) {
            w.writeCharacters(t->texto);
        } else {
            w.writeEndElement();
        }
    }
    w.writeEndDocument();
    return xml;
}

// The operation's request around the trip.
void preenche(rede::soap::ObjetoSoap& envio, const smp::SMPModeloIntegracao& s) {
    envio.defineInteiro(0, 1);
    envio.defineObjeto(1, rede::soap::semPosse(s));
}

QByteArray envelope(const smp::SMPModeloIntegracao& s) {
    rede::soap::ObjetoSoap envio(*smp::operacaoSMP(QStringLiteral("InsereSMP")).pedido);
    preenche(envio, s);
    return rede::soap::escreveEnvelope(smp::contratoSMP(), envio);
}

void escritaSMPSobreXml(benchmark::State& estado) {
    smp::registraContratoSMP();
    const auto s = pedido(PONTOS);
    const QByteArray esperado = envelope(*s);
    const smp::OperacaoSMP& op = smp::operacaoSMP(QStringLiteral("InsereSMP"));
    rede::soap::ObjetoSoap envio(*op.pedido);
    preenche(envio, *s);
    if (!rede::soap::leEnvelope(smp::contratoSMP(), *op.pedido, esperado)->igual(envio))
        estado.SkipWithError("o pedido lido difere do escrito");
    const std::vector<Passo> passos = passosDe(esperado);
    if (escreve(passos) != esperado) estado.SkipWithError("o piso não escreve o mesmo documento");
    QByteArray xml;
    apoio_bench::razaoSobrePiso(
        estado, ALVO, [&] { return apoio_bench::segundos([&] { xml = envelope(*s); }); },
        [&] { return apoio_bench::segundos([&] { xml = escreve(passos); }); });
    if (xml != esperado) estado.SkipWithError("o documento mudou");
    estado.counters["pontos/s"] = benchmark::Counter(double(PONTOS), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(escritaSMPSobreXml)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(51);

}  // namespace

int main(int argc, char** argv) { return apoio_bench::executaBenchmarks(argc, argv); }
