/*
 * Calls a SOAP service from descriptors. ClienteSoap::chama has escreveEnvelope turn the request
 * object into XML, posts it, and hands the body and HTTP status to leEnvelope, which finds the
 * Body, throws on a Fault and otherwise fills a response object. Escritor and Leitor are the two
 * mirrored walks over the field tables, recursing through nested contracts and lists while sharing
 * one stream writer or reader, whose position is their common state. Failures in the exchange
 * leave as ErroSoap with the status, whereas a request that cannot be written throws a plain
 * rtl::Exception before anything is sent. The WSDL functions find the HTTPS address that a client
 * needs before it can call.
 */
#include "plataforma/rede/Soap.h"

#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <optional>

#include "plataforma/rede/Endereco.h"
#include "plataforma/rede/TextoServico.h"
#include "plataforma/rtl/Excecoes.h"

namespace rede::soap {

namespace {

const QString nsSoap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString nsSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString nsXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString nsXsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString nsCodificacao = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

// The same choice serves both directions, so a reply whose envelope is in the other version's
// namespace is refused as an unexpected root.
QString nsEnvelope(Versao v) { return v == Versao::soap11 ? nsSoap11 : nsSoap12; }

// Used for xsi:type in encoded requests and for the type named in reading errors. Contracts, lists
// and raw XML have no simple schema name and give an empty text.
QString nomeXsd(Tipo t) {
    switch (t) {
        case Tipo::texto: return QStringLiteral("string");
        case Tipo::curto: return QStringLiteral("short");
        case Tipo::inteiro: return QStringLiteral("int");
        case Tipo::longo: return QStringLiteral("long");
        case Tipo::octeto: return QStringLiteral("unsignedByte");
        case Tipo::booleano: return QStringLiteral("boolean");
        case Tipo::duplo: return QStringLiteral("double");
        case Tipo::dataHora: return QStringLiteral("dateTime");
        case Tipo::decimal: return QStringLiteral("decimal");
        default: return QString();
    }
}

// Written from its parts, digit by digit: a trip request carries one for
// every point, and a formatted toString reads its pattern every time.
QString textoDataHora(const QDateTime& d) {
    const QDate data = d.date();
    const QTime hora = d.time();
    if (data.year() < 0 || data.year() > 9999) return d.toString(Qt::ISODateWithMs);  // outside the schema's range
    QString s;
    // The longest result has 29 characters: "2024-03-05T14:07:09.250-03:00" is 10 for the date, 1
    // for the T, 8 for the time, 4 for the milliseconds and 6 for the offset.
    s.reserve(29);
    // Zero-pads by walking the divisor down: 7 in two digits gives 7/10%10 = 0, then 7/1%10 = 7,
    // so "07". Digits above the requested width are dropped by the % 10.
    const auto digitos = [&s](int valor, int quantos) {
        for (int divisor = quantos == 4 ? 1000 : quantos == 3 ? 100 : 10; divisor > 0; divisor /= 10)
            s += QChar(u'0' + valor / divisor % 10);
    };
    digitos(data.year(), 4);
    s += u'-';
    digitos(data.month(), 2);
    s += u'-';
    digitos(data.day(), 2);
    s += u'T';
    digitos(hora.hour(), 2);
    s += u':';
    digitos(hora.minute(), 2);
    s += u':';
    digitos(hora.second(), 2);
    // A whole second carries no fraction. Otherwise all three digits go out, because 50 ms must
    // read ".050" and not ".50".
    if (hora.msec() != 0) {
        s += u'.';
        digitos(hora.msec(), 3);
    }
    if (d.timeSpec() == Qt::UTC) return s + u'Z';
    // A wall-clock value without a zone goes as it is read back: no offset.
    if (d.timeSpec() == Qt::LocalTime) return s;
    // The sign is written apart from the absolute value, since the hours alone would lose it:
    // -1800 s is -30 minutes, whose hour part is 0, and gives "-00:30". An offset of -10800 s
    // gives "-03:00".
    const int minutos = d.offsetFromUtc() / 60;
    s += minutos < 0 ? u'-' : u'+';
    digitos(std::abs(minutos) / 60, 2);
    s += u':';
    digitos(std::abs(minutos) % 60, 2);
    return s;
}

// Built from its parts: a text with its zone never goes through the local
// time zone (which costs a look at the zone files on every value).
std::optional<QDateTime> leDataHora(const QString& s) {
    // Compiled once and kept, as this runs for every date read. Groups 1 to 6 are the date and
    // time, 7 the fraction digits, 8 the whole zone, and 9 to 11 its sign, hours and minutes.
    static const QRegularExpression forma(QStringLiteral(
        "^(\\d{4})-(\\d\\d)-(\\d\\d)T(\\d\\d):(\\d\\d):(\\d\\d)(?:\\.(\\d+))?(Z|([+-])(\\d\\d):(\\d\\d))?$"));
    const QRegularExpressionMatch m = forma.match(s);
    if (!m.hasMatch()) return std::nullopt;
    auto n = [&](int i) { return m.capturedView(i).toInt(); };
    const QDate data(n(1), n(2), n(3));
    // The fraction is cut or padded to milliseconds, not rounded: "5" becomes 500, "1239" becomes
    // 123, and no fraction becomes 000. The pattern checks digits alone, so a day such as 02-30 or
    // an hour of 24 is caught by the validity test below.
    const QTime hora(n(4), n(5), n(6), m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt());
    if (!data.isValid() || !hora.isValid()) return std::nullopt;
    if (m.capturedView(8) == QLatin1String("Z")) return QDateTime(data, hora, Qt::UTC);
    if (m.capturedView(8).isEmpty()) return QDateTime(data, hora);
    // "-03:30" gives (3 * 60 + 30) * 60 = 12600 seconds, negated by the sign in group 9.
    const int segundos = (n(10) * 60 + n(11)) * 60;
    return QDateTime(data, hora, Qt::OffsetFromUTC, m.capturedView(9) == QLatin1String("-") ? -segundos : segundos);
}

// Infinities and NaN take the XML Schema spellings, which Leitor accepts back. Other values use
// the shortest digits that read back as the same double, so 0.1 goes out as "0.1" without a tail
// of noise.
QString textoDuplo(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Writes an object's fields into an element that the caller has already opened. It keeps
// references, so the writer and the contract must outlive it, and for the encoded style the
// contract's prefix list must also hold the xsd and soapenc namespaces.
class Escritor {
public:
    Escritor(QXmlStreamWriter& w, const Contrato& c) : w_(w), contrato_(c) {}

    void objeto(const ObjetoSoap& o) {
        const auto& campos = o.descritor().todos();
        for (size_t i = 0; i < campos.size(); ++i) campo(campos[i], o.valor(int(i)));
    }

private:
    bool codificado() const { return contrato_.estilo == Estilo::rpcCodificado; }

    // Needed for names inside attribute values such as xsi:type="p:Nome", which the stream writer
    // treats as plain text and so cannot prefix or declare itself. A namespace absent from the
    // list gives an empty prefix, so the contract must list the namespace of each type it sends
    // encoded. The first match wins.
    QString prefixo(const QString& ns) const {
        for (const auto& [p, n] : contrato_.prefixos)
            if (n == ns) return p;
        return QString();
    }

    // Encoded fields go out without a namespace and literal ones in the namespace given.
    // Leitor::confereNamespace follows the same split.
    void abre(const QString& ns, const QString& nome) {
        if (codificado())
            w_.writeStartElement(nome);
        else
            w_.writeStartElement(ns, nome);
    }

    void tipoCodificado(const QString& ns, const QString& nome) {
        if (codificado()) w_.writeAttribute(nsXsi, QStringLiteral("type"), prefixo(ns) + QLatin1Char(':') + nome);
    }

    // Checks the whole text against the characters XML 1.0 admits before writing any of it, so the
    // error can name the field. Tab, line feed and carriage return are the admitted control
    // characters.
    void texto(const QString& s, const QString& campo) {
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s.at(i).unicode();
            bool ok = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) || (c >= 0xE000 && c <= 0xFFFD);
            // A surrogate pair counts as one character and its low half is stepped over, as on its
            // own it would fail. D83D followed by DE00 passes, while a lone D83D is refused with
            // code 55357.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
                ok = true;
                ++i;
            }
            if (!ok)
                throw rtl::Exception(QStringLiteral("O campo %1 tem um caractere que o XML não admite (código %2); "
                                                    "a requisição não foi enviada.")
                                         .arg(campo)
                                         .arg(int(c)));
        }
        w_.writeCharacters(s);
    }

    // An absent value writes nothing, a null one writes an empty element with xsi:nil, and a
    // present one writes its content. The namespace comes from the owner recorded with the field,
    // not from the object being written, so one object's fields may lie in different namespaces.
    void campo(const DescritorContrato::CampoAbsoluto& c, const ValorCampo& v) {
        const DescritorCampo& d = *c.campo;
        const QString& ns = c.dono->espacoNomes;
        if (v.presenca == Presenca::ausente) return;
        if (v.presenca == Presenca::nulo) {
            if (codificado() || d.tipo == Tipo::xml)
                w_.writeEmptyElement(d.nome);
            else
                w_.writeEmptyElement(ns, d.nome);
            // The writer still accepts attributes after writeEmptyElement, up to the next piece of
            // content. It closes such an element itself, hence the return without writeEndElement.
            w_.writeAttribute(nsXsi, QStringLiteral("nil"), QStringLiteral("true"));
            return;
        }
        // The stored text brings its own outer element, so this must return before abre, which
        // would wrap it in a second one.
        if (d.tipo == Tipo::xml) return elementoXml(std::get<QString>(v.valor), d.nome);
        abre(ns, d.nome);
        switch (d.tipo) {
            case Tipo::contrato: {
                const ObjetoSoap& filho = *std::get<std::shared_ptr<ObjetoSoap>>(v.valor);
                // The type announced is that of the child's own descriptor, not the one declared
                // by the field. Like every attribute it has to be written before the child's first
                // element closes the start tag.
                tipoCodificado(filho.descritor().espacoNomes, filho.descritor().nome);
                objeto(filho);
                break;
            }
            case Tipo::lista: {
                const Lista& itens = std::get<Lista>(v.valor);
                const DescritorContrato& item = d.contrato();
                const QString nomeItem = c.dono->nomeItem(d);
                // An encoded list states its item type and length up front, for example
                // arrayType="p:Ponto[3]", and names its elements "item". A literal list has
                // neither attribute and takes the element name from nomeItem.
                if (codificado()) {
                    w_.writeAttribute(nsXsi, QStringLiteral("type"), prefixo(nsCodificacao) + QStringLiteral(":Array"));
                    w_.writeAttribute(
                        nsCodificacao, QStringLiteral("arrayType"),
                        QStringLiteral("%1:%2[%3]").arg(prefixo(item.espacoNomes), item.nome).arg(itens.size()));
                }
                for (const auto& i : itens) {
                    if (codificado()) {
                        w_.writeStartElement(QStringLiteral("item"));
                        tipoCodificado(i->descritor().espacoNomes, i->descritor().nome);
                    } else {
                        w_.writeStartElement(item.espacoNomes, nomeItem);
                    }
                    objeto(*i);
                    w_.writeEndElement();
                }
                break;
            }
            default:
                if (codificado())
                    w_.writeAttribute(nsXsi, QStringLiteral("type"),
                                      prefixo(nsXsd) + QLatin1Char(':') + nomeXsd(d.tipo));
                texto(escalar(d.tipo, v), d.nome);
        }
        w_.writeEndElement();
    }

    // The element is copied token by token, so what goes out is well formed
    // whatever the text held; a DOCTYPE or a second root is refused.
    void elementoXml(const QString& xml, const QString& campo) {
        // The outer element must bear the field's name. A refusal can come after part of the
        // element has been written, which is harmless because the exception leaves escreveEnvelope
        // and its buffer goes with it.
        QXmlStreamReader r(xml);
        int profundidade = 0, raizes = 0;
        auto recusa = [&](const QString& motivo) {
            throw rtl::Exception(QStringLiteral("O campo %1 não traz um elemento XML válido (%2); a requisição não foi "
                                                "enviada.")
                                     .arg(campo, motivo));
        };
        while (!r.atEnd()) {
            switch (r.readNext()) {
                case QXmlStreamReader::DTD: recusa(QStringLiteral("DOCTYPE")); break;
                case QXmlStreamReader::StartElement: {
                    // The short circuit counts elements at depth zero alone, so nested ones may
                    // have any name. The comparison uses the local name: "x:dados" is accepted for
                    // the field "dados".
                    if (profundidade == 0 && (++raizes > 1 || r.name() != campo))
                        recusa(QStringLiteral("elemento %1").arg(r.name()));
                    ++profundidade;
                    // As written, its own declarations on itself (declared before
                    // the start they would go to the enclosing element).
                    w_.writeStartElement(r.qualifiedName().toString());
                    // Declarations go out before the attributes so that the writer finds the
                    // prefix of a namespaced attribute already bound, instead of making up one of
                    // its own.
                    const QXmlStreamNamespaceDeclarations declaracoes = r.namespaceDeclarations();
                    for (const auto& n : declaracoes) {
                        if (n.prefix().isEmpty())
                            w_.writeDefaultNamespace(n.namespaceUri().toString());
                        else
                            w_.writeNamespace(n.namespaceUri().toString(), n.prefix().toString());
                    }
                    for (const QXmlStreamAttribute& a : r.attributes())
                        if (a.namespaceUri().isEmpty())
                            w_.writeAttribute(a.name().toString(), a.value().toString());
                        else
                            w_.writeAttribute(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
                    break;
                }
                case QXmlStreamReader::EndElement:
                    --profundidade;
                    w_.writeEndElement();
                    break;
                case QXmlStreamReader::Characters:
                    // Text outside the outer element, such as a trailing line break, is dropped.
                    // Text inside passes through the same character check as an ordinary field.
                    if (profundidade > 0) texto(r.text().toString(), campo);
                    break;
                default: break;  // declaration, comments, processing instructions
            }
        }
        // A parse error also ends the loop, so it has to be looked for here. Until this point a
        // cut text looks like one that was read to its end.
        if (r.hasError()) recusa(r.errorString());
        if (raizes == 0) recusa(QStringLiteral("vazio"));
    }

    // The default branch serves the four integer types, which share one qint64. Contracts, lists
    // and raw XML do not arrive here, as campo handles them first. A decimal goes out as its
    // stored text, with no passage through a double.
    static QString escalar(Tipo t, const ValorCampo& v) {
        switch (t) {
            case Tipo::texto:
            case Tipo::decimal: return std::get<QString>(v.valor);
            case Tipo::booleano: return std::get<bool>(v.valor) ? QStringLiteral("true") : QStringLiteral("false");
            case Tipo::duplo: return textoDuplo(std::get<double>(v.valor));
            case Tipo::dataHora: return textoDataHora(std::get<QDateTime>(v.valor));
            default: return QString::number(std::get<qint64>(v.valor));
        }
    }

    QXmlStreamWriter& w_;
    const Contrato& contrato_;
};

// Objects nested deeper than this in an answer are refused: no contract comes
// near it, and the reader goes one level down the stack per object.
constexpr int profundidadeMaxima = 256;

// Fills objects from the reply under one positional rule: each step starts with the reader on an
// element's start tag and leaves it on that element's end tag. A step that reads more or less
// would make the enclosing loop skip or misplace the fields that follow.
class Leitor {
public:
    Leitor(QXmlStreamReader& r, const Contrato& c, int status) : r_(r), contrato_(c), status_(status) {}

    [[noreturn]] void erro(const QString& mensagem) const { throw ErroSoap(mensagem, status_); }

    // Fields are matched by name, so their order in the reply does not matter, and those not sent
    // keep the state the object was created with. The loop also ends quietly on malformed XML;
    // leEnvelope tests for that once the walk is over.
    void objeto(ObjetoSoap& o) {
        if (++profundidade_ > profundidadeMaxima)
            erro(QStringLiteral("Resposta SOAP malformada: objetos aninhados em mais de %1 níveis.")
                     .arg(profundidadeMaxima));
        const DescritorContrato& d = o.descritor();
        while (r_.readNextStartElement()) {
            const int i = d.indice(r_.name().toString());
            if (i < 0) {
                r_.skipCurrentElement();  // not in the contract: a newer service's field
                continue;
            }
            const auto& c = d.todos()[size_t(i)];
            // A raw XML field is exempt because copiaElemento records the element's namespace in
            // the copied text.
            if (c.campo->tipo != Tipo::xml) confereNamespace(c.dono->espacoNomes);
            campo(o, i, *c.campo, *c.dono);
        }
        // Paired with the increment above, this makes the count measure nesting and not the number
        // of objects: a thousand items of one list stay at the same level. An exception skips it,
        // but then the Leitor is discarded too.
        --profundidade_;
    }

private:
    bool codificado() const { return contrato_.estilo == Estilo::rpcCodificado; }

    void confereNamespace(const QString& esperado) {
        if (codificado() || r_.namespaceUri() == esperado) return;
        erro(QStringLiteral("O elemento %1 da resposta está no espaço de nomes \"%2\", e não em \"%3\".")
                 .arg(r_.name().toString(), r_.namespaceUri().toString(), esperado));
    }

    // Both spellings that XML Schema allows for a true boolean count as nil.
    bool nilAtributo() const {
        const QStringView nil = r_.attributes().value(nsXsi, QStringLiteral("nil"));
        return nil == QLatin1String("true") || nil == QLatin1String("1");
    }

    void campo(ObjetoSoap& o, int i, const DescritorCampo& d, const DescritorContrato& dono) {
        if (nilAtributo()) {
            // Texts, contracts and lists may come null whatever their descriptor says. The other
            // types, raw XML among them, need anulavel, and a nil without it is an error instead
            // of a silent zero.
            const bool escalar = d.tipo != Tipo::texto && d.tipo != Tipo::contrato && d.tipo != Tipo::lista;
            if (escalar && !d.anulavel)
                erro(QStringLiteral("O elemento %1 da resposta veio nulo e não o admite.").arg(d.nome));
            o.anula(i);
            r_.skipCurrentElement();
            return;
        }
        switch (d.tipo) {
            case Tipo::contrato: {
                // The declared contract decides which object is created; an xsi:type in the reply
                // is not consulted. The child is filled first and then handed over to the parent.
                std::unique_ptr<ObjetoSoap> filho = d.contrato().cria();
                objeto(*filho);
                o.defineObjeto(i, std::move(filho));
                return;
            }
            case Tipo::xml: o.defineXml(i, copiaElemento()); return;
            case Tipo::lista: {
                const DescritorContrato& item = d.contrato();
                const QString nomeItem = dono.nomeItem(d);
                Lista itens;
                // Literal lists skip children with another name, while encoded ones take any
                // child, since item names are not fixed there. An element without items gives an
                // empty list, which stays distinct from a nil one.
                while (r_.readNextStartElement()) {
                    if (!codificado() && r_.name() != nomeItem) {
                        r_.skipCurrentElement();
                        continue;
                    }
                    confereNamespace(item.espacoNomes);
                    std::unique_ptr<ObjetoSoap> novo = item.cria();
                    objeto(*novo);
                    itens.push_back(std::move(novo));
                }
                o.defineLista(i, std::move(itens));
                return;
            }
            default: break;
        }
        const QString t = r_.readElementText(QXmlStreamReader::SkipChildElements);
        // This has to precede the conversions below: a reply cut in the middle of a number would
        // otherwise be reported as an invalid value.
        if (r_.hasError()) return;  // malformed: reported by the caller
        // Throws through erro and does not return, which is what lets the cases below go on to use
        // the converted value. The quoted text is limited to 40 characters.
        auto invalido = [&] {
            erro(QStringLiteral("O valor \"%1\" do elemento %2 da resposta não é um %3 válido.")
                     .arg(t.left(40), d.nome, nomeXsd(d.tipo)));
        };
        bool ok = true;
        switch (d.tipo) {
            case Tipo::texto: o.defineTexto(i, t); break;
            case Tipo::curto:
            case Tipo::inteiro:
            case Tipo::longo:
            case Tipo::octeto: {
                // Everything is parsed as 64 bits first, so empty text or letters fail here. An
                // EConvertError raised by defineInteiro for a value it rejects becomes the same
                // ErroSoap, keeping the status and the element's name.
                const qint64 v = t.trimmed().toLongLong(&ok);
                if (!ok) invalido();
                try {
                    o.defineInteiro(i, v);
                } catch (const rtl::EConvertError&) {
                    invalido();
                }
                break;
            }
            case Tipo::booleano: {
                // Exactly these four spellings are valid, and the comparison respects case: "True"
                // is an error, not false.
                const QString b = t.trimmed();
                if (b == QLatin1String("true") || b == QLatin1String("1"))
                    o.defineBooleano(i, true);
                else if (b == QLatin1String("false") || b == QLatin1String("0"))
                    o.defineBooleano(i, false);
                else
                    invalido();
                break;
            }
            case Tipo::duplo: {
                const QString n = t.trimmed();
                double v = 0;
                // The counterparts of the spellings textoDuplo writes. They leave ok at true, so
                // the test below concerns ordinary numbers alone.
                if (n == QLatin1String("INF"))
                    v = INFINITY;
                else if (n == QLatin1String("-INF"))
                    v = -INFINITY;
                else if (n == QLatin1String("NaN"))
                    v = NAN;
                else
                    v = n.toDouble(&ok);
                if (!ok) invalido();
                o.defineDuplo(i, v);
                break;
            }
            case Tipo::dataHora: {
                const auto lida = leDataHora(t.trimmed());
                if (!lida) invalido();
                o.defineDataHora(i, *lida);
                break;
            }
            case Tipo::decimal: try { o.defineDecimal(i, Decimal(t));
                } catch (const rtl::EConvertError&) {
                    invalido();
                }
                break;
            default: break;
        }
    }

    // The current element as text: each element in its namespace as the
    // default one (no prefixes), attributes and text as received.
    QString copiaElemento() {
        QString xml;
        QXmlStreamWriter w(&xml);
        // A stack of the default namespace in force at each open level, starting with none. A
        // declaration is written where an element differs from its parent: with A holding a child
        // in A and a grandchild in B, the first and third declare and the second does not. An
        // element without a namespace inside A gets xmlns="".
        QStringList padroes{QString()};
        int profundidade = 0;
        do {
            switch (r_.tokenType()) {
                case QXmlStreamReader::StartElement: {
                    const QString ns = r_.namespaceUri().toString();
                    w.writeStartElement(r_.name().toString());
                    if (ns != padroes.back()) w.writeDefaultNamespace(ns);
                    padroes.append(ns);
                    for (const QXmlStreamAttribute& a : r_.attributes())
                        if (a.namespaceUri().isEmpty())
                            w.writeAttribute(a.name().toString(), a.value().toString());
                        else
                            w.writeAttribute(a.namespaceUri().toString(), a.name().toString(), a.value().toString());
                    ++profundidade;
                    break;
                }
                case QXmlStreamReader::EndElement:
                    w.writeEndElement();
                    padroes.removeLast();
                    --profundidade;
                    break;
                case QXmlStreamReader::Characters: w.writeCharacters(r_.text().toString()); break;
                default: break;
            }
            // Leaves before reading on, so the reader rests on the copied element's end tag as
            // objeto expects. If the reply breaks off first, the loop stops with a partial text,
            // which leEnvelope discards when it sees the error.
            if (profundidade == 0) break;
            r_.readNext();
        } while (!r_.atEnd() && !r_.hasError());
        return xml;
    }

    QXmlStreamReader& r_;
    const Contrato& contrato_;
    // The HTTP status of the reply being read, passed on in the errors thrown from here.
    int status_;
    int profundidade_ = 0;
};

// For error messages: runs of white space, line breaks included, become one space, and at most 200
// characters are kept before the ellipsis.
QString inicioDoCorpo(const QByteArray& corpo) {
    const QString t = QString::fromUtf8(corpo).simplified();
    return t.size() > 200 ? t.left(200) + QStringLiteral("…") : t;
}

}  // namespace

ErroSoap::ErroSoap(QString mensagem, int status, QString codigoFalha)
    : rtl::Exception(std::move(mensagem)), status_(status), codigo_(std::move(codigoFalha)) {}
ErroSoap::~ErroSoap() = default;

ErroSoap comFalhaCortada(const ErroSoap& erro) {
    // A fault code marks a message written by the service, which goes through textoDoServico.
    // Without a code the error is returned unchanged, as messages composed here carry none.
    if (erro.codigoFalha().isEmpty()) return erro;
    return ErroSoap(textoDoServico(erro.Message()), erro.status(), erro.codigoFalha());
}

QByteArray escreveEnvelope(const Contrato& contrato, const ObjetoSoap& pedido) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    const QString env = nsEnvelope(contrato.versao);
    w.writeStartDocument();
    // Namespaces declared before the first start element land on Envelope. Their prefixes are then
    // valid throughout the document, also inside attribute values.
    w.writeNamespace(env, QStringLiteral("soap"));
    w.writeNamespace(nsXsi, QStringLiteral("xsi"));
    if (contrato.estilo == Estilo::rpcCodificado) {
        w.writeNamespace(nsXsd, QStringLiteral("xsd"));
        w.writeNamespace(nsCodificacao, QStringLiteral("soapenc"));
    }
    for (const auto& [prefixo, ns] : contrato.prefixos) w.writeNamespace(ns, prefixo);
    w.writeStartElement(env, QStringLiteral("Envelope"));
    w.writeStartElement(env, QStringLiteral("Body"));
    w.writeStartElement(pedido.descritor().espacoNomes, pedido.descritor().nome);
    if (contrato.estilo == Estilo::rpcCodificado) w.writeAttribute(env, QStringLiteral("encodingStyle"), nsCodificacao);
    // The copy gains the two fixed prefixes after the loop above has declared the contract's own,
    // so they are not declared twice. Escritor needs them to find "xsd" and "soapenc" for its type
    // attributes; in the literal style they go unused.
    Contrato comPrefixos = contrato;
    comPrefixos.prefixos.append({QStringLiteral("xsd"), nsXsd});
    comPrefixos.prefixos.append({QStringLiteral("soapenc"), nsCodificacao});
    Escritor(w, comPrefixos).objeto(pedido);
    // Closes the request element, Body and Envelope, which are all still open.
    w.writeEndDocument();
    return xml;
}

// The order of the checks decides what the caller learns: a readable Fault comes first, whatever
// the status, then a bad status, then an unexpected response element. The response object is
// returned only after the XML has been read to its end.
std::unique_ptr<ObjetoSoap> leEnvelope(const Contrato& contrato, const DescritorContrato& resposta,
                                       const QByteArray& xml, int status) {
    const bool statusBom = status == 200 || status == 202;
    auto falhaDeStatus = [&] {
        return ErroSoap(QStringLiteral("O serviço respondeu com o status %1: %2").arg(status).arg(inicioDoCorpo(xml)),
                        status);
    };
    // Does not return. With a bad status the broken XML is a side effect, so an HTML page sent
    // with a 502 is reported as that status and the start of its text, not as a syntax error.
    auto malformada = [&](const QString& motivo) {
        if (!statusBom) throw falhaDeStatus();
        throw ErroSoap(QStringLiteral("Resposta SOAP malformada: %1").arg(motivo), status);
    };
    QXmlStreamReader r(xml);
    auto erroXml = [&] {
        return QStringLiteral("%1 (linha %2, coluna %3)")
            .arg(r.errorString())
            .arg(r.lineNumber())
            .arg(r.columnNumber());
    };
    // A DOCTYPE can stand only before the root element, so watching for it up to the first start
    // tag is enough.
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::DTD) malformada(QStringLiteral("a resposta traz um DOCTYPE, que não é aceito"));
        if (token == QXmlStreamReader::StartElement) break;
    }
    if (r.hasError() || !r.isStartElement()) malformada(r.hasError() ? erroXml() : QStringLiteral("resposta vazia"));
    const QString env = nsEnvelope(contrato.versao);
    if (r.name() != QLatin1String("Envelope") || r.namespaceUri() != env) {
        if (!statusBom) throw falhaDeStatus();
        throw ErroSoap(QStringLiteral("Resposta SOAP inesperada: elemento raiz %1 em vez de Envelope.").arg(r.name()),
                       status);
    }
    // Whatever precedes Body, such as a Header, is skipped whole. The test after the loop also
    // moves on to Body's first child, so an empty Body is an error even with a 200 or 202.
    bool corpo = false;
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("Body") && r.namespaceUri() == env) {
            corpo = true;
            break;
        }
        r.skipCurrentElement();
    }
    if (!corpo || !r.readNextStartElement()) malformada(r.hasError() ? erroXml() : QStringLiteral("sem corpo"));

    // SOAP 1.1 puts faultcode and faultstring directly under Fault, while 1.2 nests them as
    // Code/Value and Reason/Text. The first non-empty text wins in the nested form: with a Value
    // "soap:Sender" followed by a Subcode, the code stays "soap:Sender", and further languages of
    // the reason are ignored.
    if (r.name() == QLatin1String("Fault") && r.namespaceUri() == env) {
        QString codigo, texto;
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("faultcode")) {
                codigo = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (r.name() == QLatin1String("faultstring")) {
                texto = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (r.name() == QLatin1String("Code") || r.name() == QLatin1String("Reason")) {
                const bool razao = r.name() == QLatin1String("Reason");
                while (r.readNextStartElement()) {
                    const QString t = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
                    if (razao && texto.isEmpty()) texto = t;
                    if (!razao && codigo.isEmpty()) codigo = t;
                }
            } else {
                r.skipCurrentElement();
            }
        }
        // Tested before the fault is thrown, so that a reply cut halfway does not pass off a
        // partial description as the service's message.
        if (r.hasError()) malformada(erroXml());
        if (texto.isEmpty()) texto = QStringLiteral("Falha SOAP sem descrição (%1).").arg(codigo);
        throw ErroSoap(texto, status, codigo);
    }
    if (!statusBom) throw falhaDeStatus();
    const bool literal = contrato.estilo == Estilo::documentoLiteral;
    // The element name must match in both styles. The namespace counts in the literal style alone.
    if (r.name() != resposta.nome || (literal && r.namespaceUri() != resposta.espacoNomes))
        throw ErroSoap(
            QStringLiteral("Resposta SOAP inesperada: elemento %1 em vez de %2.").arg(r.name(), resposta.nome), status);
    // A descriptor without a factory gets a plain ObjetoSoap here. This fallback covers the top
    // object only: Leitor calls cria directly, so contracts used in fields and lists must have
    // one.
    std::unique_ptr<ObjetoSoap> objeto = resposta.cria ? resposta.cria() : std::make_unique<ObjetoSoap>(resposta);
    Leitor(r, contrato, status).objeto(*objeto);
    while (!r.atEnd()) r.readNext();  // a cut answer shows only at its end
    // Catches the errors at which Leitor's loops merely stopped. The object filled so far is
    // released by the throw.
    if (r.hasError()) malformada(erroXml());
    return objeto;
}

// Returns the location of the first address met after the named port of the named service.
// Elements are compared by local name, so the prefix of the address element does not matter. No
// match, a DOCTYPE and broken XML all give an empty text.
QString enderecoDoWsdl(const QByteArray& wsdl, const QString& servico, const QString& porta) {
    QXmlStreamReader x(wsdl);
    bool noServico = false, naPorta = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::DTD) break;
        if (t != QXmlStreamReader::StartElement) continue;
        const auto nome = x.attributes().value(QStringLiteral("name"));
        if (x.name() == QLatin1String("service"))
            noServico = nome == servico;
        else if (x.name() == QLatin1String("port"))
            naPorta = noServico && nome == porta;
        else if (x.name() == QLatin1String("address") && naPorta)
            return x.attributes().value(QStringLiteral("location")).toString();
    }
    return QString();
}

QString exigeHttps(const QString& endereco, const QString& nomeServico) {
    const QUrl url(endereco);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
        throw rtl::Exception(
            QStringLiteral("O endereço do serviço %1 deve usar HTTPS: %2.").arg(nomeServico, origemDe(url)));
    return endereco;
}

// Borrows the client's HTTP connection but does not set its address; that is left to the caller.
// An ErroHttp from the download passes through as it is, unlike in chama, which converts it.
QString enderecoDoWsdlRemoto(ClienteSoap& cliente, const QString& wsdl, const QString& servico, const QString& porta,
                             const QString& nomeServico) {
    RequisicaoHttp req;
    req.endereco = wsdl;
    req.aceita = "text/xml";
    const RespostaHttp r = cliente.http().executa(req);
    const QString local = enderecoDoWsdl(r.corpo, servico, porta);
    if (r.status != 200 || local.isEmpty())
        throw ErroSoap(QStringLiteral("O WSDL do serviço %1 não informa o endereço do serviço %2 (status %3).")
                           .arg(nomeServico, servico)
                           .arg(r.status),
                       r.status);
    return exigeHttps(local, nomeServico);
}

// Without an HTTP client given, the object makes its own; passing one lets several SOAP clients
// share it.
ClienteSoap::ClienteSoap(Contrato contrato, std::shared_ptr<ClienteHttp> http)
    : contrato_(std::move(contrato)), http_(http ? std::move(http) : std::make_shared<ClienteHttp>()) {}

std::unique_ptr<ObjetoSoap> ClienteSoap::chama(const QString& acao, const ObjetoSoap& pedido,
                                               const DescritorContrato& resposta) {
    // Status 0 tells the caller that no exchange took place.
    if (endereco_.isEmpty()) throw ErroSoap(QStringLiteral("Endereço do serviço SOAP não definido."), 0);
    RequisicaoHttp req;
    req.metodo = "POST";
    req.endereco = endereco_;
    req.defineTempoLimite(tempoLimiteMs_);
    req.erroStatusServidor = false;  // a fault comes with 500 and is read first
    req.aceitaCharset = "utf-8";
    const QByteArray corpo = escreveEnvelope(contrato_, pedido);
    if (contrato_.versao == Versao::soap11) {
        req.aceita = "text/xml";
        req.defineCorpo(corpo, "text/xml; charset=utf-8");
        // Version 1.1 carries the action in its own header, in quotes, while 1.2 has no such
        // header and puts it in the content type's action parameter.
        req.adicionaCabecalho("SOAPAction", '"' + acao.toUtf8() + '"');
    } else {
        req.aceita = "application/soap+xml";
        req.defineCorpo(corpo, "application/soap+xml; charset=utf-8; action=\"" + acao.toUtf8() + '"');
    }
    // Runs last, when the body and headers are complete, so the hook receives the request as
    // built.
    if (antesDeEnviar) antesDeEnviar(req);
    RespostaHttp r;
    try {
        r = http_->executa(req);
    } catch (const ErroHttp& e) {
        // Transport failures take the same type as SOAP ones, with their status kept, so a caller
        // has one exception to catch for the exchange.
        throw ErroSoap(e.Message(), e.status());
    }
    return leEnvelope(contrato_, resposta, r.corpo, r.status);
}

}  // namespace rede::soap
