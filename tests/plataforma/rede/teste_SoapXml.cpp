/*
 * Checks fields of type xml, which carry a complete foreign element inside a SOAP 1.2 message
 * instead of a value described by a contract. One test writes such an element and refuses text
 * that is not a single well-formed element of the field's name. The other reads one back as text
 * through texto(), with its namespaces intact.
 */
#include <gtest/gtest.h>

#include "plataforma/rede/Soap.h"

using namespace rede::soap;

namespace {

const QString NS_MENSAGEM = QStringLiteral("urn:teste:servico");

// A message of another vocabulary carried whole, on the way out and back.
const DescritorContrato& envio() {
    static const DescritorContrato d(QStringLiteral("dados"), NS_MENSAGEM, nullptr,
                                     {{QStringLiteral("Mensagem"), Tipo::xml}}, nullptr);
    return d;
}
const DescritorContrato& retorno() {
    static const DescritorContrato d(
        QStringLiteral("resultado"), NS_MENSAGEM, nullptr,
        {{QStringLiteral("Codigo"), Tipo::inteiro}, {QStringLiteral("Retorno"), Tipo::xml}}, nullptr);
    return d;
}

const Contrato soap12{Versao::soap12, Estilo::documentoLiteral, {}};

TEST(SoapXml, ElementoEscritoComoEstaComSeusEspacosDeNomes) {
    ObjetoSoap o(envio());
    o.defineXml(0, QStringLiteral("<?xml version=\"1.0\"?><!-- c --><Mensagem xmlns=\"urn:m\" versao=\"2.00\">"
                                  "<a>1 &amp; 2</a><p:b xmlns:p=\"urn:p\" p:x=\"y\">&lt;t&gt;</p:b></Mensagem>"));
    const QByteArray xml = escreveEnvelope(soap12, o);
    EXPECT_NE(xml.indexOf("<Mensagem xmlns=\"urn:m\" versao=\"2.00\"><a>1 &amp; 2</a>"
                          "<p:b xmlns:p=\"urn:p\" p:x=\"y\">&lt;t&gt;</p:b></Mensagem>"),
              -1)
        << xml.toStdString();

    // What is not one well-formed element of that name does not go out.
    const char* recusados[] = {"<Outro/>", "<Mensagem/><Mensagem/>", "<Mensagem>", "texto",
                               "<!DOCTYPE Mensagem [<!ENTITY e \"x\">]><Mensagem>&e;</Mensagem>"};
    // The cases are a wrong name, two roots, an unclosed element, plain text and a DOCTYPE with an
    // entity. The setter takes each one; the exception is expected only from escreveEnvelope.
    for (const char* r : recusados) {
        ObjetoSoap ruim(envio());
        ruim.defineXml(0, QString::fromUtf8(r));
        EXPECT_THROW(escreveEnvelope(soap12, ruim), rtl::Exception) << r;
    }
}

TEST(SoapXml, ElementoLidoComoTexto) {
    const QByteArray resposta =
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<s:resultado xmlns:s=\"urn:teste:servico\"><s:Codigo>7</s:Codigo>"
        "<Retorno xmlns=\"urn:r\" versao=\"2.00\"><x>a &amp; b</x><q:y xmlns:q=\"urn:q\"><z/></q:y></Retorno>"
        "</s:resultado></env:Body></env:Envelope>";
    const auto o = leEnvelope(soap12, retorno(), resposta);
    // Every element keeps its namespace, z the default one it inherited.
    EXPECT_EQ(o->inteiro(0), 7);
    // Prefix q is replaced by a default declaration on y. That would pull the unprefixed z into
    // urn:q, so z must declare urn:r again. The ampersand stays escaped, which keeps the text
    // valid XML.
    EXPECT_EQ(o->texto(1).toStdString(),
              "<Retorno xmlns=\"urn:r\" versao=\"2.00\"><x>a &amp; b</x>"
              "<y xmlns=\"urn:q\"><z xmlns=\"urn:r\"/></y></Retorno>");
}

}  // namespace
