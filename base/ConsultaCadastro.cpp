/*
 * Finds out whether a company is enabled as a taxpayer, using a recent cached answer or else
 * asking the NF-e manager or the state registry. ConsultaCNPJ is the entry: it calls
 * ConsultaCadastroSefaz, which reads the parameters, picks the source, stores a usable answer and
 * splits the XML into a TXMLCadastro. ConsultaCNPJ then turns the returned status into its result
 * code and reports to the Aviso. Failures of the query travel as an empty SituacaoRetorno with the
 * reason in MotivoRetorno. The XML is read by plain text search, so leBloco is given one infCad
 * block at a time to keep fields of different registrations apart.
 */
#include "base/ConsultaCadastro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "base/ComponenteNFe.h"
#include "base/U_RotinasTexto.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/EDatabaseError.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rede/Endereco.h"
#include "plataforma/rede/Soap.h"
#include "plataforma/rede/TextoServico.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

// Looked for in pastaPrograma_, or in the host program's folder when that is empty.
const QString arquivoConfiguracaoNFe = QStringLiteral("nfeConfig.ini");
// The longest answer the cache column holds.
constexpr int tamanhoMaximoCache = 4000;

// Removes every occurrence of each text in turn, in any case.
QString removeTextos(QString texto, const QStringList& retirar) {
    // The order of the list matters: taking out "EXCEPTION" first would also cut the end of
    // "EspdManNFeException" and leave "EspdManNFe" in the message.
    for (const QString& r : retirar) texto.remove(r, Qt::CaseInsensitive);
    return texto;
}

// The table is built once, on first use. Lookups are case-sensitive, as they must be: "Eacute" and
// "eacute" are different letters.
const QHash<QString, char32_t>& entidadesNomeadas() {
    static const QHash<QString, char32_t> tabela = [] {
        // HTML 4's Latin-1 names, from U+00A0 on, then the others an answer may carry.
        static const char* const latin1[] = {
            "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
            "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
            "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
            "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
            "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
            "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
            "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
            "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
            "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
            "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};
        // One name for each code from U+00A0 to U+00FF; a name left out or added would shift all
        // those after it.
        static_assert(std::size(latin1) == 96);
        QHash<QString, char32_t> t;
        // The position gives the character: "eacute" is at index 73, and 0xA0 + 73 is 0xE9.
        for (size_t i = 0; i < std::size(latin1); ++i) t.insert(QString::fromLatin1(latin1[i]), char32_t(0xA0 + i));
        // These codes are not consecutive, so each name is paired with its own.
        const std::pair<const char*, char32_t> outras[] = {
            {"amp", U'&'},     {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},     {"apos", U'\''},
            {"OElig", 0x152},  {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
            {"circ", 0x2C6},   {"tilde", 0x2DC},   {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009},
            {"ndash", 0x2013}, {"mdash", 0x2014},  {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
            {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021},
            {"bull", 0x2022},  {"hellip", 0x2026}, {"permil", 0x2030}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
            {"euro", 0x20AC},  {"trade", 0x2122},  {"fnof", 0x192}};
        for (const auto& [nome, c] : outras) t.insert(QString::fromLatin1(nome), c);
        return t;
    }();
    return tabela;
}

}  // namespace

QStringList TXMLCadastro::textos() const {
    // The order follows the fields of TXMLCadastro; a field added there has to be added here at
    // the same place.
    return {XML,      SituacaoRetorno, MotivoRetorno, SituacaoCadastro, Nome, Fantasia, CNPJ,           IE,
            Endereco, Numero,          Bairro,        Cidade,           CEP,  UF,       RegimeApuracao, CNAE};
}

bool FindString(const QString& sSubString, const QString& sString) {
    return sString.contains(sSubString, Qt::CaseSensitive);
}

// With cStat holding "111" at the start of the text, the opening tag takes 7 characters and the
// closing one is found at 10, so the 3 characters from 7 on are returned. An absent tag and an
// empty element both give an empty text, and callers cannot tell them apart.
QString GetValueTag(const QString& sTag, const QString& sXML) {
    const QString abre = QLatin1Char('<') + sTag + QLatin1Char('>');
    const QString fecha = QStringLiteral("</") + sTag + QLatin1Char('>');
    const qsizetype inicio = sXML.indexOf(abre);
    const qsizetype fim = sXML.indexOf(fecha);
    if (inicio < 0 || fim < 0) return QString();
    const qsizetype de = inicio + abre.size();
    // The closing tag is searched from the start of the text, so it may lie before the opening
    // one; that also gives an empty text.
    return fim > de ? sXML.mid(de, fim - de) : QString();
}

// Goes through the text once and never reads its own output again, so a doubly encoded entity
// loses just one level. An ampersand that starts no known reference is copied like any other
// character.
QString decodificaEntidadesHtml(const QString& texto) {
    if (!texto.contains(QLatin1Char('&'))) return texto;
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype fim = texto.at(i) == QLatin1Char('&') ? texto.indexOf(QLatin1Char(';'), i + 1) : -1;
        // The name must have 1 to 11 characters. The limit keeps a lone ampersand, as in a company
        // name, from being paired with a semicolon much further on.
        if (fim > i + 1 && fim - i <= 12) {
            const QString nome = texto.mid(i + 1, fim - i - 1);
            char32_t c = 0;
            bool ok = false;
            if (nome.startsWith(QLatin1Char('#'))) {
                // "#233" is read as decimal and "#xE9" as hexadecimal; both give U+00E9.
                const bool hexa = nome.size() > 1 && (nome.at(1) == QLatin1Char('x') || nome.at(1) == QLatin1Char('X'));
                const uint v = nome.mid(hexa ? 2 : 1).toUInt(&ok, hexa ? 16 : 10);
                // Zero, the surrogate range and values above the last Unicode code point are not
                // characters; such references stay as written.
                ok = ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
                c = char32_t(v);
            } else if (auto it = entidadesNomeadas().constFind(nome); it != entidadesNomeadas().cend()) {
                c = *it;
                ok = true;
            }
            if (ok) {
                // Converted from UCS-4 because a code above U+FFFF takes two QChars.
                saida += QString::fromUcs4(&c, 1);
                i = fim + 1;
                continue;
            }
        }
        saida += texto.at(i);
        ++i;
    }
    return saida;
}

QString formataCep(const QString& cep) {
    // Separators already present are dropped first, so "01310-100" and "01310100" both give
    // "01310-100". With any other number of digits the bare digits are returned, without a dash.
    const QString digitos = SomenteNumeros(cep);
    return digitos.size() == 8 ? digitos.left(5) + QLatin1Char('-') + digitos.mid(5) : digitos;
}

ConsultaCadastro::Aviso::~Aviso() = default;

// The current company's NF-e settings for one query. mensageiro selects the route: "N" goes
// straight to the registry, "M" to the manager with authentication, and any other value to the
// manager without it.
struct ConsultaCadastro::Parametros {
    QString cnpjEmpresa, ufEmpresa;
    QString host, porta, grupo, usuario, senha, mensageiro;
    QString caminhoCertificado, senhaCertificado;
};

// The Aviso is not owned: it may be null, and otherwise must outlive this object.
ConsultaCadastro::ConsultaCadastro(Aviso* aviso) : aviso_(aviso) {}
ConsultaCadastro::~ConsultaCadastro() = default;

void ConsultaCadastro::avisa(const QString& texto) {
    if (aviso_) aviso_->progresso(texto);
}

void ConsultaCadastro::Inicializa() { XMLCadastro = TXMLCadastro(); }

void ConsultaCadastro::ConfiguraComponenteNFe(ComponenteNFe& componente, const Parametros& p) {
    const QString pasta = pastaPrograma_.isEmpty() ? QCoreApplication::applicationDirPath() : pastaPrograma_;
    const QString arquivo = QDir(pasta).filePath(arquivoConfiguracaoNFe);
    // Without the file the component is left with no endpoint, so its query raises an error that
    // ends up in MotivoRetorno.
    if (!QFileInfo::exists(arquivo)) return;
    componente.carregarConfiguracao(arquivo);
    componente.CNPJ = p.cnpjEmpresa;
    componente.UF = p.ufEmpresa;
    componente.defineCertificado(p.caminhoCertificado, p.senhaCertificado);
}

QString ConsultaCadastro::consultaGerente(const Parametros& p, const QString& CNPJ, const QString& UF) {
    const QString host = p.host.trimmed();
    const QString base = (host.startsWith(QLatin1String("http")) ? host : QStringLiteral("http://") + host) +
                         QLatin1Char(':') + p.porta.trimmed();
    rede::RequisicaoHttp req;
    // "cnpj" is the company that asks and "CNPJConsCad" the one asked about. Each value is encoded
    // separately so that its characters cannot be taken for separators of the query.
    req.endereco = base + QStringLiteral("/ManagerAPIWeb/nfe/conscad?grupo=") + rede::codificaComponente(p.grupo) +
                   QStringLiteral("&cnpj=") + rede::codificaComponente(p.cnpjEmpresa) +
                   QStringLiteral("&CNPJConsCad=") + rede::codificaComponente(CNPJ) + QStringLiteral("&UF=") +
                   rede::codificaComponente(UF);
    req.aceita = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    req.aceitaCharset.clear();
    // Every route waits at most this long, with or without authentication.
    req.defineTempoLimite(tempoLimiteMs_);
    if (p.mensageiro == QLatin1String("M")) {
        req.adicionaCabecalho("encode", "true");
        req.adicionaCabecalho("cnpj", p.cnpjEmpresa.toUtf8());
        req.adicionaCabecalho("grupo", p.grupo.toUtf8());
        http_.autenticacaoBasica(p.usuario, p.senha);
    } else {
        // http_ lives on between questions, so credentials set for an earlier one have to be
        // withdrawn explicitly.
        http_.semAutenticacao();
    }
    const rede::RespostaHttp r = http_.executa(req);  // 500 and above raise
    // Statuses from 400 to 499 come back as ordinary answers and are turned into an error here, so
    // that their body is not parsed as a registry answer.
    if (r.status >= 400) {
        QUrl url(req.endereco);
        throw rede::ErroHttp(
            QStringLiteral("O serviço %1 respondeu com o status %2.").arg(rede::origemDe(url)).arg(r.status), r.status,
            r.texto);
    }
    return r.texto;
}

void ConsultaCadastro::gravaCache(const QString& CNPJ, const QString& UF, const QString& xml) {
    // The deletions and the insertion take effect together, so a failed insertion does not cost
    // the answer already stored.
    bd::TransacaoGuard transacao(bd::bancoDoModulo());
    // The limit is midnight two days back: on the 10th at 15:00, rows dated up to the 8th at 00:00
    // go. Reading looks back only one day, so no row still usable is deleted.
    bd::ConsultaModulo antigas(
        QStringLiteral("DELETE FROM KAVRO.CACHE_CADASTRO WHERE DATA <= DATETIME((SELECT SYSDATE FROM DUAL), 'start of "
                       "day', '-2 days')"));
    antigas.ExecSQL();
    // Clears the pair's earlier answers, so that the new one replaces them.
    bd::ConsultaModulo esta(QStringLiteral("DELETE FROM KAVRO.CACHE_CADASTRO WHERE CNPJ = :CNPJ AND UF = :UF"));
    esta.ParamByName(QStringLiteral("CNPJ")).SetAsString(CNPJ);
    esta.ParamByName(QStringLiteral("UF")).SetAsString(UF);
    esta.ExecSQL();
    // DATA is not supplied here and is left to the table; the cache search and the clean-up above
    // both depend on it.
    bd::ConsultaModulo insere(
        QStringLiteral("INSERT INTO KAVRO.CACHE_CADASTRO (CNPJ, UF, XML) VALUES (:CNPJ, :UF, :XML)"));
    insere.ParamByName(QStringLiteral("CNPJ")).SetAsString(CNPJ);
    insere.ParamByName(QStringLiteral("UF")).SetAsString(UF);
    insere.ParamByName(QStringLiteral("XML")).SetAsString(xml);
    insere.ExecSQL();
    transacao.Commit();
}

// Overwrites the registration fields with what the block holds, so a tag it lacks empties its
// field. The entity decoding is applied to the free-text fields, not to codes and numbers.
void ConsultaCadastro::leBloco(const QString& bloco, TXMLCadastro& c, bool endereco, bool cidadeTolerante) {
    c.SituacaoCadastro = GetValueTag(QStringLiteral("cSit"), bloco);
    c.Nome = decodificaEntidadesHtml(GetValueTag(QStringLiteral("xNome"), bloco));
    c.Fantasia = decodificaEntidadesHtml(GetValueTag(QStringLiteral("xFant"), bloco));
    c.CNPJ = GetValueTag(QStringLiteral("CNPJ"), bloco);
    c.IE = GetValueTag(QStringLiteral("IE"), bloco);
    c.UF = GetValueTag(QStringLiteral("UF"), bloco);
    c.RegimeApuracao = GetValueTag(QStringLiteral("xRegApur"), bloco);
    c.CNAE = GetValueTag(QStringLiteral("CNAE"), bloco);
    // The address fields of c keep what they held, so a block without an address does not erase
    // one read earlier.
    if (!endereco) return;
    c.Endereco = decodificaEntidadesHtml(GetValueTag(QStringLiteral("xLgr"), bloco));
    const QString complemento = decodificaEntidadesHtml(GetValueTag(QStringLiteral("xCpl"), bloco));
    // The complement has no field of its own: "RUA A" with "SALA 2" becomes "RUA A, SALA 2".
    if (!complemento.isEmpty()) c.Endereco += QStringLiteral(", ") + complemento;
    c.Numero = GetValueTag(QStringLiteral("nro"), bloco);
    c.Bairro = decodificaEntidadesHtml(GetValueTag(QStringLiteral("xBairro"), bloco));
    c.Cidade = FindString(QStringLiteral("<xMun>"), bloco)
                   ? decodificaEntidadesHtml(GetValueTag(QStringLiteral("xMun"), bloco))
                   : QString();
    // A missing, empty or "-" city name is replaced through its IBGE code. The search also uses
    // c.UF, which therefore has to be read before this point. The lowest ID_CIDADE wins when
    // several rows match.
    if ((c.Cidade.isEmpty() || c.Cidade == QLatin1String("-")) && FindString(QStringLiteral("<cMun>"), bloco)) {
        try {
            bd::ConsultaModulo q(
                QStringLiteral("SELECT DESCRICAO FROM KAVRO_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE = :CMUN "
                               "AND UF = :UF ORDER BY ID_CIDADE"));
            q.ParamByName(QStringLiteral("CMUN")).SetAsString(GetValueTag(QStringLiteral("cMun"), bloco));
            q.ParamByName(QStringLiteral("UF")).SetAsString(c.UF);
            q.Open();
            c.Cidade = q.IsEmpty() ? QString() : q.Fields(0).AsString();
        } catch (const bd::EDatabaseError&) {
            // While going through several blocks a database error only leaves the city empty; for
            // a single block it goes on to ConsultaCadastroSefaz, which reports it in
            // MotivoRetorno.
            if (!cidadeTolerante) throw;
            c.Cidade.clear();
        }
    }
    // Only digits are kept here; ConsultaCNPJ adds the dash before the code is shown.
    c.CEP = SomenteNumeros(GetValueTag(QStringLiteral("CEP"), bloco));
}

TXMLCadastro ConsultaCadastro::ConsultaCadastroSefaz(const QString& CNPJ, const QString& UF) {
    TXMLCadastro c;
    bd::ConsultaModulo q(QStringLiteral(
        "SELECT E.CGC, E.UF, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_USUARIO, P.EDOC_SENHA, P.MENSAGEIRO, "
        "P.CAMINHO_CERTIFICADO, P.SENHA_CERTIFICADO "
        "FROM KAVRO_NFE.PARAMETROS P JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA "
        "WHERE P.CODIGO_EMPRESA = \"KAVRO.PKG_KAVRO.GET_EMPRESA\"()"));
    q.Open();
    // Returned with an empty status, which ConsultaCNPJ turns into 9.
    if (q.IsEmpty()) {
        c.MotivoRetorno = QStringLiteral("Parametros NFE não configurado para a empresa");
        return c;
    }
    Parametros p;
    // The targets stand in the order of the SELECT's columns, as the loop pairs them by position;
    // a change to one list needs the same change in the other.
    QString* const destinos[] = {
        &p.cnpjEmpresa,        &p.ufEmpresa,       &p.host, &p.porta, &p.grupo, &p.usuario, &p.senha, &p.mensageiro,
        &p.caminhoCertificado, &p.senhaCertificado};
    for (int i = 0; i < int(std::size(destinos)); ++i) *destinos[i] = q.Fields(i).AsString();

    // These reads stay outside the try below, so their database errors reach the caller instead of
    // becoming a MotivoRetorno.
    bd::ConsultaModulo cache(
        QStringLiteral("SELECT XML FROM KAVRO.CACHE_CADASTRO WHERE CNPJ = :CNPJ AND UF = :UF "
                       "AND DATA >= DATETIME((SELECT SYSDATE FROM DUAL), '-1 day') ORDER BY DATA DESC"));
    cache.ParamByName(QStringLiteral("CNPJ")).SetAsString(CNPJ);
    cache.ParamByName(QStringLiteral("UF")).SetAsString(UF);
    cache.Open();
    QString emCache;
    for (; !cache.Eof(); cache.Next()) {
        const QString xml = cache.Fields(0).AsString();
        // A stored text without a cStat value is no usable answer; the search goes on to the next
        // older row.
        if (!GetValueTag(QStringLiteral("cStat"), xml).isEmpty()) {
            emCache = xml;
            break;
        }
    }

    try {
        if (!emCache.isEmpty()) {
            c.XML = emCache;
        } else {
            // Only "N" bypasses the manager; an empty setting uses it too.
            if (p.mensageiro != QLatin1String("N")) {
                c.XML = consultaGerente(p, CNPJ, UF);
            } else {
                ComponenteNFe componente;
                componente.defineTempoLimite(tempoLimiteMs_);
                ConfiguraComponenteNFe(componente, p);
                c.XML = componente.ConsultarCadastro(CNPJ, QStringLiteral("CNPJ"), UF);
            }
            // Error texts carry no cStat and are not kept, so the next question asks again. An
            // answer of 4000 characters is stored, one of 4001 is used but not stored.
            if (c.XML.size() <= tamanhoMaximoCache && !GetValueTag(QStringLiteral("cStat"), c.XML).isEmpty())
                gravaCache(CNPJ, UF, c.XML);
        }
        // The manager can report its own failure as plain text in a normal answer; these words are
        // what tells it from registry XML.
        const bool erroGerente =
            FindString(QStringLiteral("EXCEPTION"), c.XML) || FindString(QStringLiteral("EspdManNFeException"), c.XML);
        if (!erroGerente) {
            // Only the first infCad block is read here; ConsultaCNPJ goes through the others when
            // the status is 112. Without a block the fields stay empty, but status and reason are
            // still taken from the whole answer.
            leBloco(GetValueTag(QStringLiteral("infCad"), c.XML), c, true, false);
            c.SituacaoRetorno = GetValueTag(QStringLiteral("cStat"), c.XML);
            c.MotivoRetorno = GetValueTag(QStringLiteral("xMotivo"), c.XML);
        } else {
            c.SituacaoCadastro.clear();
            c.SituacaoRetorno.clear();
            // The manager's own error text, of any length: cut as a service's.
            c.MotivoRetorno = rede::textoDoServico(
                removeTextos(c.XML, {QStringLiteral("EspdManNFeException"), QStringLiteral("EXCEPTION"),
                                     QStringLiteral("|"), QStringLiteral(";")}));
        }
    } catch (const std::exception& e) {
        // The error may have come halfway through reading the block. The XML is kept and all else
        // is reset, so no partial registration or status is returned.
        const QString xml = c.XML;
        c = TXMLCadastro();
        c.XML = xml;
        const auto* r = dynamic_cast<const rtl::Exception*>(&e);
        const auto* soap = dynamic_cast<const rede::soap::ErroSoap*>(&e);
        // The SOAP error is tested first, so that its fault text is shortened even if it is also
        // an rtl::Exception. Other exceptions give their what() text.
        c.MotivoRetorno = soap ? rede::soap::comFalhaCortada(*soap).Message()
                          : r  ? r->Message()
                               : QString::fromUtf8(e.what());
    }
    return c;
}

// Shows the address as one line, for example "RUA A 10 CENTRO CAMPINAS-SP"; missing parts leave
// their separators behind.
void ConsultaCadastro::mostraRotulos() {
    if (!aviso_) return;
    const TXMLCadastro& c = XMLCadastro;
    aviso_->mostraCadastro(c.Nome,
                           c.Endereco + QLatin1Char(' ') + c.Numero + QLatin1Char(' ') + c.Bairro + QLatin1Char(' ') +
                               c.Cidade + QLatin1Char('-') + c.UF,
                           c.CEP);
}

int ConsultaCadastro::ConsultaCNPJ(double CodigoEmpresa, const QString& CNPJ, const QString& UF) {
    Q_UNUSED(CodigoEmpresa);  // the parameters are always the session company's
    avisa(QStringLiteral("Incializando variáveis de ambiente"));
    Inicializa();
    avisa(QStringLiteral("Manager eDoc Consultando Sefaz"));
    // Kept apart from XMLCadastro: at first only the XML, the status and the reason are copied,
    // and the registration fields follow only for status 111.
    TXMLCadastro local;
    try {
        local = ConsultaCadastroSefaz(CNPJ, UF);
        XMLCadastro.XML = local.XML;
        XMLCadastro.SituacaoRetorno = local.SituacaoRetorno;
        XMLCadastro.MotivoRetorno = local.MotivoRetorno;
        avisa(QStringLiteral("Analisando retorno"));
        avisa(QStringLiteral("Retorno: ") + XMLCadastro.SituacaoRetorno + QStringLiteral(" - ") +
              XMLCadastro.MotivoRetorno);
    } catch (const std::exception&) {
        // Reached when the parameter or cache reads raise. The empty status leads to result 9
        // below.
        XMLCadastro.SituacaoRetorno.clear();
        XMLCadastro.MotivoRetorno.clear();
        avisa(QStringLiteral("Conexão com eDoc falhou"));
    }

    const QString status = XMLCadastro.SituacaoRetorno;
    // The single block was already split by ConsultaCadastroSefaz, so its result is taken over
    // whole and only the CEP is reformatted.
    if (status == QLatin1String("111")) {
        XMLCadastro = local;
        XMLCadastro.CEP = formataCep(local.CEP);
        mostraRotulos();
        return XMLCadastro.SituacaoCadastro == QLatin1String("1") ? 0 : 1;
    }
    if (status == QLatin1String("112")) {
        // A database error here is the one that reaches the caller.
        bd::ConsultaModulo q(
            QStringLiteral("SELECT \"KAVRO.SO_NUMERO\"(INSCRICAO_ESTADUAL) FROM KAVRO_FIN.CLIENTE "
                           "WHERE \"KAVRO.SO_NUMERO\"(CGC) = \"KAVRO.SO_NUMERO\"(:CNPJ) ORDER BY CODIGO_CLIENTE"));
        q.ParamByName(QStringLiteral("CNPJ")).SetAsString(CNPJ);
        q.Open();
        // The state registration of the customer with this CNPJ, the one with the lowest code if
        // there are several; it serves to recognise the matching block below.
        const QString ieCliente = q.IsEmpty() ? QString() : q.Fields(0).AsString();

        // Without any block nothing says enabled: an unknown answer.
        int resultado = -1;
        const QString abre = QStringLiteral("<infCad>"), fecha = QStringLiteral("</infCad>");
        // Each turn reads one block and moves past its closing tag, so the next search starts
        // behind it.
        for (qsizetype de = XMLCadastro.XML.indexOf(abre); de >= 0; de = XMLCadastro.XML.indexOf(abre, de)) {
            const qsizetype inicio = de + abre.size();
            const qsizetype fim = XMLCadastro.XML.indexOf(fecha, inicio);
            // A block that is never closed ends the search; the result of the block before it
            // stands, or -1 if there was none.
            if (fim < 0) break;
            const QString bloco = XMLCadastro.XML.mid(inicio, fim - inicio);
            de = fim + fecha.size();
            const bool temEndereco = FindString(QStringLiteral("<ender>"), bloco);
            // Written straight into XMLCadastro, which therefore ends up holding the last block
            // read, the one that gave the result.
            leBloco(bloco, XMLCadastro, temEndereco, true);
            if (temEndereco) {
                XMLCadastro.CEP = formataCep(XMLCadastro.CEP);
                mostraRotulos();
            }
            resultado = XMLCadastro.SituacaoCadastro == QLatin1String("1") ? 0 : 1;
            // The first enabled block settles the answer, and so does the customer's own
            // registration even when not enabled. With cSit 0, 0 and 1, the third block gives 0;
            // but if the second has the customer's IE, the loop stops there with 1.
            if (resultado == 0 || XMLCadastro.IE == ieCliente) break;
        }
        return resultado;
    }
    // An empty status means that no registry answer was obtained; any status other than 111 and
    // 112 is an answer that settles nothing.
    if (status.isEmpty()) return 9;
    return -1;
}
