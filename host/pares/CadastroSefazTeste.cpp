/*
 * Builds registration answers as XML and serves them from two local HTTP(S) peers. For the
 * manager, the first registration or group given installs a handler on `par_`, and the handlers
 * then read the maps at each request: group and login are checked before the body, then the CNPJ
 * is looked up and passed to `retConsCad`. The SOAP peer computes nothing itself: its static
 * builders wrap a ready answer or a reason in an envelope, which the caller queues through
 * `responde`.
 */
#include "CadastroSefazTeste.h"

#include <QUrlQuery>
#include <QXmlStreamWriter>

#include "AutoridadeTeste.h"

namespace apoio {

namespace {
const QString nsNfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString nsServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4");

// Applied both to the key stored and to the CNPJ asked about, so "12.345.678/0001-95" and
// "12345678000195" reach the same entry.
QString soDigitos(QString s) {
    s.removeIf([](QChar c) { return !c.isDigit(); });
    return s;
}

// A null `c` makes `ParLocal` present the authority's own `servidor()` certificate; `exige` makes
// it demand a client certificate that chains to this CA.
ParLocal::Opcoes opcoesHttps(const AutoridadeTeste& a, const ParChaves* c, bool exige) {
    ParLocal::Opcoes o;
    o.autoridade = &a;
    o.certificado = c;
    o.exigeCertificadoCliente = exige;
    return o;
}
}  // namespace

QByteArray retConsCad(const QString& cStat, const QString& xMotivo, const QString& uf, const QString& cnpj,
                      const std::vector<BlocoCadastro>& blocos) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    // A null string leaves its element out, while an empty but non-null one still writes an empty
    // element. Tests choose between "absent" and "blank" this way.
    auto elemento = [&](const char* nome, const QString& valor) {
        if (!valor.isNull()) w.writeTextElement(QString::fromLatin1(nome), valor);
    };
    // No XML declaration comes first, because `resposta` places these bytes inside an envelope,
    // where a declaration would be malformed.
    w.writeStartElement(QStringLiteral("retConsCad"));
    // The start tag is still open, so the namespace and `versao` land on retConsCad; the first
    // child closes it, and the children inherit the namespace.
    w.writeDefaultNamespace(nsNfe);
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("2.00"));
    w.writeStartElement(QStringLiteral("infCons"));
    elemento("verAplic", QStringLiteral("SP_NFE_PL_008i2"));
    elemento("cStat", cStat);
    elemento("xMotivo", xMotivo);
    elemento("UF", uf);
    elemento("CNPJ", cnpj);
    elemento("dhCons", QStringLiteral("2026-12-16T10:00:00-03:00"));
    elemento("cUF", QStringLiteral("35"));
    for (const BlocoCadastro& b : blocos) {
        w.writeStartElement(QStringLiteral("infCad"));
        elemento("IE", b.IE);
        elemento("CNPJ", b.CNPJ);
        elemento("UF", b.UF);
        elemento("cSit", b.cSit);
        elemento("indCredNFe", QStringLiteral("1"));
        elemento("indCredCTe", QStringLiteral("4"));
        elemento("xNome", b.xNome);
        elemento("xFant", b.xFant);
        elemento("xRegApur", b.xRegApur);
        elemento("CNAE", b.CNAE);
        elemento("dIniAtiv", QStringLiteral("2001-05-10"));
        // Without an address the whole group is absent; an address whose fields are all null gives
        // an empty ender.
        if (b.ender) {
            w.writeStartElement(QStringLiteral("ender"));
            elemento("xLgr", b.ender->xLgr);
            elemento("nro", b.ender->nro);
            elemento("xCpl", b.ender->xCpl);
            elemento("xBairro", b.ender->xBairro);
            elemento("cMun", b.ender->cMun);
            elemento("xMun", b.ender->xMun);
            elemento("CEP", b.ender->CEP);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    return xml;
}

GerenteNFeTeste::GerenteNFeTeste() { par_.limitaCorpo(LIMITE_CORPO); }
GerenteNFeTeste::GerenteNFeTeste(const AutoridadeTeste& autoridade) : par_(opcoesHttps(autoridade, nullptr, false)) {
    par_.limitaCorpo(LIMITE_CORPO);
}

// A second call with the same digits replaces the earlier registration.
void GerenteNFeTeste::conhece(const QString& cnpj, const BlocoCadastro& bloco) {
    cadastros_[soDigitos(cnpj)] = bloco;
    atendePorCnpj();
}

void GerenteNFeTeste::conheceGrupo(const QString& grupo) {
    // Empty bytes mark a group that needs no login; calling this after `exigeCredenciais` for the
    // same group drops its login.
    credenciais_[grupo] = QByteArray();
    verificaGrupos();
}

void GerenteNFeTeste::exigeCredenciais(const QString& grupo, const QString& usuario, const QString& senha) {
    // Stored ready to compare with the whole header value: user "u" and password "p" give "Basic
    // dTpw".
    credenciais_[grupo] = "Basic " + (usuario + u':' + senha).toUtf8().toBase64();
    verificaGrupos();
}

// The group and its login are in the address and the headers: checked before any body.
void GerenteNFeTeste::verificaGrupos() {
    if (verifica_) return;
    verifica_ = true;
    par_.trata(
        [this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
            // Other paths pass on to the later steps, but the method is not looked at, so a POST
            // to this path is checked too.
            if (r.caminho != caminho) return std::nullopt;
            const QUrlQuery consulta(QString::fromLatin1(r.consulta));
            const QString grupo = consulta.queryItemValue(QStringLiteral("grupo"), QUrl::FullyDecoded);
            // A query without grupo gives an empty name, refused like any unknown group.
            const auto exigida = credenciais_.find(grupo);
            if (exigida == credenciais_.end())
                return RespostaRoteiro::texto(400, "EspdManNFeException|Grupo não configurado no gerenciador.",
                                              "text/plain");
            // A missing header reads as empty, which differs from the stored value and so gets the
            // 401.
            if (!exigida->second.isEmpty() && r.cabecalho("Authorization") != exigida->second)
                return RespostaRoteiro::texto(401, "EspdManNFeException|Usuário ou senha inválidos.", "text/plain");
            return std::nullopt;
        },
        ParLocal::Vez::antesDoCorpo);
}

void GerenteNFeTeste::atendePorCnpj() {
    // Installed once: the handler searches `cadastros_` at each request, so registrations added
    // later need no new handler.
    if (atende_) return;
    atende_ = true;
    par_.trata([this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
        if (r.metodo != "GET" || r.caminho != caminho) return std::nullopt;
        const QUrlQuery consulta(QString::fromLatin1(r.consulta));
        const QString cnpj = consulta.queryItemValue(QStringLiteral("CNPJConsCad"), QUrl::FullyDecoded);
        const QString uf = consulta.queryItemValue(QStringLiteral("UF"), QUrl::FullyDecoded);
        // Only the CNPJ selects the registration; the UF asked for is echoed in the answer, not
        // compared with the block's.
        const auto achado = cadastros_.find(soDigitos(cnpj));
        // The rejection is a normal HTTP 200 carrying cStat 259 and no infCad, so the caller has
        // to read the XML to notice it.
        if (achado == cadastros_.end())
            return RespostaRoteiro::texto(
                200,
                retConsCad(QStringLiteral("259"),
                           QStringLiteral("Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF"), uf,
                           cnpj, {}),
                "text/xml; charset=utf-8");
        return RespostaRoteiro::texto(
            200,
            retConsCad(QStringLiteral("111"), QStringLiteral("Consulta cadastro com uma ocorrência"), uf, cnpj,
                       {achado->second}),
            "text/xml; charset=utf-8");
    });
}

// Must stay in the same file as `nsServico` and below it: statics of one file are initialised in
// order, across files they are not.
const QString CadastroEstadualTeste::acao = nsServico + QStringLiteral("/consultaCadastro");

CadastroEstadualTeste::CadastroEstadualTeste(const AutoridadeTeste& autoridade, const ParChaves* certificado,
                                             bool exigeCertificadoCliente)
    : par_(opcoesHttps(autoridade, certificado, exigeCertificadoCliente)) {
    par_.limitaCorpo(LIMITE_CORPO);
}

// `ret` goes in as markup, unescaped, so it must be a well-formed element; its own default
// namespace overrides the one of nfeResultMsg.
RespostaRoteiro CadastroEstadualTeste::resposta(const QByteArray& ret) {
    return RespostaRoteiro::texto(200,
                                  "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                  "<nfeResultMsg xmlns=\"" +
                                      nsServico.toUtf8() + "\">" + ret + "</nfeResultMsg></soap:Body></soap:Envelope>",
                                  "application/soap+xml; charset=utf-8");
}

// Unlike `ret` above, the reason is plain text and is escaped: "A & B" travels as "A &amp; B".
RespostaRoteiro CadastroEstadualTeste::falha(const QString& motivo) {
    return RespostaRoteiro::texto(500,
                                  "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                  "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                                  "<soap:Reason><soap:Text xml:lang=\"pt-BR\">" +
                                      motivo.toHtmlEscaped().toUtf8() +
                                      "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
                                  "application/soap+xml; charset=utf-8");
}

}  // namespace apoio
