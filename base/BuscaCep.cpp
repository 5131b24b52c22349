/*
 * Looks up postal codes and addresses through a SOAP service and records a found code, with its
 * municipality, in the KAVRO_FIN tables. Both kinds of call send an access proof, hashed from the
 * database name, the current company's CGC and the configured values, together with a description
 * of the session. Consulta fills Dados from the first row returned and then runs
 * SincronizaTabelas, which takes its input from Dados, so Dados must be complete by then.
 * localizaEnderecos leaves Dados alone and hands back rows. Consulta turns errors into a result
 * code, while localizaEnderecos lets them reach its caller.
 */
#include "base/BuscaCep.h"

#include <QCryptographicHash>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/Sessao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rede/Soap.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Excecoes.h"

namespace {

// The agreed values must be there as agreed: a digest over missing parts
// would only be refused by the service.
cep::ConfiguracaoCep configuracaoDoAcesso() {
    cep::ConfiguracaoCep c = cep::ConfiguracaoCep::le();
    // Raised inside Consulta this ends as result 9; raised inside localizaEnderecos it reaches the
    // caller with this text.
    if (c.prefixoHash.size() != 2 || c.sufixoHash.size() != 7 || c.codigoServico.size() != 1)
        throw rtl::Exception(QStringLiteral("Acesso ao serviço de CEP não configurado."));
    return c;
}

QString contexto(const char* parametro) {
    // The USERENV name is bound as a value, so one statement serves all the callers. Without a row
    // the text is empty and the label in InfoSessao stands alone.
    bd::Instrucao q(bd::nomeBancoModulo(), QStringLiteral("SELECT SYS_CONTEXT('USERENV', ?1) FROM DUAL"));
    q.ligaTexto(1, QLatin1String(parametro));
    return q.proxima() ? q.texto(0) : QString();
}

}  // namespace

QString HashAutenticacao(const QString& Texto) {
    const cep::ConfiguracaoCep c = configuracaoDoAcesso();
    return QString::fromLatin1(
        QCryptographicHash::hash(rtl::paraWindows1252(c.prefixoHash + Texto + c.sufixoHash), QCryptographicHash::Md5)
            .toHex()
            .toUpper());
}

QString IdentificacaoBase() {
    // COALESCE turns a missing CGC into an empty text, so the result is then still the database
    // name.
    bd::Instrucao q(bd::nomeBancoModulo(),
                    QStringLiteral("SELECT UPPER(SUBSTR(SYS_CONTEXT('USERENV', 'DB_NAME'), 1, 100)) || "
                                   "COALESCE(SUBSTR(\"KAVRO.SO_NUMERO\"(E.CGC), 1, 100), '') "
                                   "FROM KAVRO_FIS.EMPRESA E "
                                   "WHERE E.CODIGO_EMPRESA = \"KAVRO.PKG_KAVRO.GET_EMPRESA\"()"));
    return q.proxima() ? q.texto(0) : QString();
}

QString InfoSessao() {
    return QStringLiteral("SR:") + contexto("SERVER_HOST") + QStringLiteral(" CL:") + contexto("HOST") +
           QStringLiteral(" DB:") + contexto("DB_NAME") + QStringLiteral(" U:") + contexto("OS_USER") +
           QStringLiteral(" UC:") + contexto("SESSION_USER");
}

// The order is part of the proof: for database X, digits 12 and service code 3, the hashed text is
// the prefix, X123 and the suffix.
QString provaAcessoCep() { return HashAutenticacao(IdentificacaoBase() + configuracaoDoAcesso().codigoServico); }

QString cepComTraco(const QString& digitos) {
    QString s = digitos;
    // Exactly five characters gain a trailing dash ("12345" becomes "12345-") and shorter text
    // comes back unchanged. The text must not hold a dash yet, because a second one would be
    // inserted.
    if (s.size() >= 5) s.insert(5, QLatin1Char('-'));
    return s;
}

void BuscaCep::Inicializa() { Dados = TDadosCEP{}; }

int BuscaCep::Consulta(const QString& pCEP) {
    // A refusal here comes before Inicializa, so Dados still holds the previous look-up.
    if (pCEP.size() != 9 || pCEP.at(5) != QLatin1Char('-')) return -1;
    try {
        Inicializa();
        QString digitos = pCEP;
        // The service gets the bare digits: "01310-100" is sent as "01310100".
        digitos.remove(5, 1);
        const cep::CepStructArray r = cep::GetIQVBCep()->ConsultaCep(provaAcessoCep(), digitos, InfoSessao());
        if (r.empty()) return -1;
        const cep::CepStruct& primeiro = *r.front();
        Dados.CodigoMunicipio = primeiro.cod_munic();
        Dados.CEP = cepComTraco(primeiro.cep());
        Dados.Endereco = primeiro.endereco();
        Dados.UF = primeiro.uf();
        Dados.Municipio = primeiro.nome_munic();
        Dados.Bairro = primeiro.bairro();
        // Part of the look-up's success: if the tables cannot be written the result is 9, although
        // Dados is already filled.
        SincronizaTabelas();
        return 0;
    } catch (const std::exception&) {
        return 9;
    }
}

void BuscaCep::SincronizaTabelas() {
    // Opened before the first read, so that the search for the municipality and both inserts
    // belong to one transaction, which counts only once Commit is reached at the end.
    bd::TransacaoGuard transacao(bd::Sessao::Default().bancoParaComando(bd::nomeBancoModulo()));
    bd::Instrucao cidade(bd::nomeBancoModulo(),
                         QStringLiteral("SELECT ID_CIDADE FROM KAVRO_FIN.CIDADE WHERE UF = ?1 AND DESCRICAO = ?2"));
    cidade.ligaTexto(1, Dados.UF).ligaTexto(2, Dados.Municipio);
    if (cidade.proxima()) {
        // The id already in the table is reused, as the CEP row below refers to the municipality
        // through it.
        Dados.IDCidade = cidade.real(0);
        cidade.reinicia();
    } else {
        Dados.IDCidade = ProximoSequencial(QStringLiteral("KAVRO_FIN.SQ_CIDADE"));
        bool numero = false;
        // The IBGE code is stored as a number: " 3550308 " gives 3550308, while an empty or
        // non-numeric text clears the flag and the column becomes null.
        const qint64 ibge = Dados.CodigoMunicipio.trimmed().toLongLong(&numero);
        // Parameter 1 appears twice, so ID_CIDADE and CODIGO receive the same sequence number.
        bd::Instrucao nova(bd::nomeBancoModulo(),
                           QStringLiteral("INSERT INTO KAVRO_FIN.CIDADE (ID_CIDADE, CODIGO, DESCRICAO, UF, "
                                          "CODIGO_MUNICIPIO_IBGE) VALUES (?1, ?1, ?2, ?3, ?4)"));
        nova.ligaReal(1, Dados.IDCidade).ligaTexto(2, Dados.Municipio).ligaTexto(3, Dados.UF);
        if (numero)
            nova.ligaInteiro(4, ibge);
        else
            nova.ligaNulo(4);
        nova.executa();
    }
    bd::Instrucao existe(bd::nomeBancoModulo(), QStringLiteral("SELECT 1 FROM KAVRO_FIN.CEP WHERE CEP = ?1"));
    // Dados.CEP carries the dash by now, so the table is searched and filled in the "12345-678"
    // form.
    existe.ligaTexto(1, Dados.CEP);
    if (!existe.proxima()) {
        bd::Instrucao novo(bd::nomeBancoModulo(),
                           QStringLiteral("INSERT INTO KAVRO_FIN.CEP (CEP, LOGRADOURO, CODIGO_CIDADE, BAIRRO) "
                                          "VALUES (?1, ?2, ?3, ?4)"));
        novo.ligaTexto(1, Dados.CEP)
            .ligaTexto(2, Dados.Endereco)
            .ligaReal(3, Dados.IDCidade)
            .ligaTexto(4, Dados.Bairro);
        novo.executa();
    } else {
        existe.reinicia();
    }
    transacao.Commit();
}

std::vector<LinhaCep> BuscaCep::localizaEnderecos(const QString& endereco, const QString& bairro,
                                                  const QString& municipio, const QString& uf, int limite) {
    cep::CepStructArray r;
    try {
        // Only SOAP errors are reworded below; others, such as a missing configuration, pass
        // through as they are.
        r = cep::GetIQVBCep()->ConsultaEndereco(provaAcessoCep(), endereco, bairro, municipio, uf, limite,
                                                InfoSessao());
    } catch (const rede::soap::ErroSoap& e) {
        throw rede::soap::comFalhaCortada(e);  // on to the window's message
    }
    std::vector<LinhaCep> linhas;
    linhas.reserve(r.size());
    for (const auto& e : r)
        linhas.push_back({cepComTraco(e->cep()), e->endereco(), e->bairro(), e->nome_munic(), e->uf()});
    return linhas;
}
