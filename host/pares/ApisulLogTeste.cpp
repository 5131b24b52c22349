/*
 * Plays a SOAP trip-request service from memory, for tests. The constructor hooks two handlers
 * onto the peer: verifica can end a call early over its action or token, and atende carries out
 * the insertion, query or cancellation. Each parses the body by itself through le, which flattens
 * the XML into paths and texts, so the operations look fields up by path. Answers are put together
 * as text, with values escaped by elemento and wrapped by resposta. The requests kept in
 * solicitacoes_ are shared with the test's own accessors, and trava_ guards them.
 */
#include "ApisulLogTeste.h"

#include <QDate>
#include <QXmlStreamReader>
#include <algorithm>

namespace apoio {

namespace {

// Elements are matched by namespace address and local name, so a client may use whatever prefixes
// it likes.
const QString NS_ENVELOPE = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString NS_SERVICO = QStringLiteral("http://tempuri.org/");

// One request as the service reads it: the operation in the body and the
// text of every leaf below it, by its path of local names
// ("smp/Veiculos/VeiculoModeloIntegracao/Placa"), in document order.
struct Pedido {
    QString operacao;
    QList<QPair<QString, QString>> campos;

    // Gives the first match. An absent field and an empty one both come back as an empty text.
    QString valor(const QString& caminho) const {
        for (const auto& [c, v] : campos)
            if (c == caminho) return v;
        return {};
    }
    // Repeated siblings share one path, so two vehicles with a plate each give two entries, in
    // document order.
    QStringList valores(const QString& caminho) const {
        QStringList r;
        for (const auto& [c, v] : campos)
            if (c == caminho) r << v;
        return r;
    }
};

// Walks the document with two parallel stacks, the names of the open elements and whether each has
// had a child. In Envelope/Body/InsereSMP/smp/Observacao the Body is at depth 2, the operation at
// depth 3, and the path kept for the leaf is what follows the first three names: smp/Observacao.
// Returns nothing for malformed XML or when no operation was found.
std::optional<Pedido> le(const QByteArray& corpo) {
    QXmlStreamReader x(corpo);
    Pedido p;
    QStringList pilha;
    std::vector<bool> temFilho;
    qsizetype nivelCorpo = -1;  // depth of the Body element
    QString texto;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // Marks the parent before the new element goes on the stack; only elements never
            // marked count as leaves.
            if (!temFilho.empty()) temFilho.back() = true;
            pilha << x.name().toString();
            temFilho.push_back(false);
            // Drops the text gathered so far, which is usually the indentation before a child
            // element.
            texto.clear();
            if (nivelCorpo < 0 && x.name() == QLatin1String("Body") && x.namespaceUri() == NS_ENVELOPE)
                nivelCorpo = pilha.size();
            else if (nivelCorpo >= 0 && pilha.size() == nivelCorpo + 1 && p.operacao.isEmpty() &&
                     x.namespaceUri() == NS_SERVICO)
                p.operacao = x.name().toString();
        } else if (x.isCharacters()) {
            // The reader may deliver one text in several pieces, so they are added up.
            texto += x.text();
        } else if (x.isEndElement()) {
            // The depth test leaves out the operation element itself, so an operation without
            // parameters gives no fields. An empty leaf is still recorded, with an empty text.
            if (nivelCorpo >= 0 && pilha.size() > nivelCorpo + 1 && !temFilho.back())
                p.campos.append({pilha.mid(nivelCorpo + 1).join(u'/'), texto});
            pilha.removeLast();
            temFilho.pop_back();
            texto.clear();
        }
    }
    if (x.hasError() || p.operacao.isEmpty()) return std::nullopt;
    return p;
}

// The value is escaped, so a name holding an ampersand or an angle bracket keeps the answer well
// formed. The prefix must be one that resposta declares: a, b or m.
QByteArray elemento(const char* prefixo, const char* nome, const QString& valor) {
    const QByteArray n = QByteArray(prefixo) + ':' + nome;
    return '<' + n + '>' + valor.toHtmlEscaped().toUtf8() + "</" + n + '>';
}

// The dispatcher's fault for a call no operation of the contract takes.
RespostaRoteiro naoAtendida(const QString& texto) {
    return RespostaRoteiro::soap(500,
                                 "<s:Fault><faultcode xmlns:a=\"http://schemas.microsoft.com/ws/2005/05/addressing/"
                                 "none\">a:ActionNotSupported</faultcode><faultstring xml:lang=\"pt-BR\">" +
                                     texto.toHtmlEscaped().toUtf8() + "</faultstring></s:Fault>");
}

}  // namespace

// Both handlers capture this object, so it must outlive the peer's use of them. A handler that
// returns nothing leaves the request to the next one.
ApisulLogTeste::ApisulLogTeste(ParLocal& par, int token) : token_(token) {
    par.limitaCorpo(LIMITE_CORPO);
    par.trata([this](const RequisicaoRecebida& r) { return verifica(r); });
    par.trata(
        [this](const RequisicaoRecebida& r) -> std::optional<RespostaRoteiro> {
            if (r.caminho != CAMINHO || r.metodo != "POST") return std::nullopt;
            return atende(r);
        },
        ParLocal::Vez::depoisDosRoteiros);
}

// Declares the prefixes that the content uses, so pieces made by elemento or mensagens are valid
// only inside it. The content goes in as it stands and must already be escaped.
QByteArray ApisulLogTeste::resposta(const char* operacao, const QByteArray& conteudo) {
    const QByteArray op(operacao);
    return "<" + op + "Response xmlns=\"http://tempuri.org/\"><" + op + "Result" +
           " xmlns:a=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno\""
           " xmlns:b=\"http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno\""
           " xmlns:m=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo\""
           " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" +
           conteudo + "</" + op + "Result></" + op + "Response>";
}

QByteArray ApisulLogTeste::mensagens(const char* lista, std::initializer_list<std::pair<int, const char*>> itens) {
    QByteArray x = "<b:" + QByteArray(lista) + ">";
    for (const auto& [codigo, texto] : itens)
        x += "<b:RetornoMensagem>" + elemento("b", "Codigo", QString::number(codigo)) +
             elemento("b", "Mensagem", QString::fromUtf8(texto)) + "</b:RetornoMensagem>";
    return x + "</b:" + lista + ">";
}

QByteArray ApisulLogTeste::transacaoOk(bool valor) {
    return valor ? "<b:TransacaoOk>true</b:TransacaoOk>" : "<b:TransacaoOk>false</b:TransacaoOk>";
}

// What the real service refuses before it looks at the request.
std::optional<RespostaRoteiro> ApisulLogTeste::verifica(const RequisicaoRecebida& r) const {
    if (r.caminho != CAMINHO || r.metodo != "POST") return std::nullopt;
    QByteArray acao = r.cabecalho("SOAPAction");
    // SOAP 1.1 clients usually send the action in quotes, and one pair is removed. The size test
    // keeps a lone quote from counting as both the opening and the closing one.
    if (acao.size() >= 2 && acao.startsWith('"') && acao.endsWith('"')) acao = acao.mid(1, acao.size() - 2);
    const std::optional<Pedido> p = le(r.corpo);
    // The parse is tested first, since the operation can be read only when it succeeded. A body
    // with InsereSMP needs an action that is exactly ACAO followed by InsereSMP, case included.
    if (!p || QString::fromUtf8(acao) != QLatin1String(ACAO) + p->operacao)
        return naoAtendida(QStringLiteral("A mensagem com a ação '%1' não pode ser processada pelo serviço: a ação "
                                          "não corresponde a uma operação do contrato no corpo.")
                               .arg(QString::fromUtf8(acao)));
    // The comparison is between texts: for the account token 123, " 123 " passes but "0123" does
    // not. A missing token reads as empty and is refused.
    if (p->valor(QStringLiteral("token")).trimmed() != QString::number(token_))
        return RespostaRoteiro::soap(
            200, resposta(p->operacao.toUtf8().constData(),
                          mensagens("MensagensErro", {{1, "Token de acesso inválido."}}) + transacaoOk(false)));
    return std::nullopt;
}

RespostaRoteiro ApisulLogTeste::atende(const RequisicaoRecebida& r) {
    const std::optional<Pedido> p = le(r.corpo);
    if (!p) return RespostaRoteiro::texto(400, "pedido SOAP ilegível", "text/plain");
    const QByteArray op = p->operacao.toUtf8();
    // A refusal by the service is an ordinary 200 answer with TransacaoOk false and a coded
    // reason, unlike the 500 fault for a call it cannot dispatch.
    auto recusa = [&](int codigo, const char* texto) {
        return RespostaRoteiro::soap(
            200, resposta(op.constData(), mensagens("MensagensErro", {{codigo, texto}}) + transacaoOk(false)));
    };
    // Held until the answer is built, because the query below reads the stored request through an
    // iterator that an insertion could invalidate.
    std::lock_guard trava(trava_);

    if (op == "InsereSMP") {
        Solicitacao s;
        // The counter goes up before it is used, so the first request is 1001. It moves before the
        // checks below, so a refused insertion uses up its number, and it does not restart with a
        // new year.
        s.numero = ++proximo_;
        s.ano = qint16(QDate::currentDate().year());
        s.status = QString::fromUtf8(EM_ANALISE);
        s.cnpjEmbarcador = p->valor(QStringLiteral("smp/CNPJEmbarcador"));
        s.cnpjTransportadora = p->valor(QStringLiteral("smp/CNPJTransportadora"));
        s.dataInicioViagem = p->valor(QStringLiteral("smp/DataInicioViagem"));
        s.observacao = p->valor(QStringLiteral("smp/Observacao"));
        s.placas = p->valores(QStringLiteral("smp/Veiculos/VeiculoModeloIntegracao/Placa"));
        s.motoristas = p->valores(QStringLiteral("smp/Motoristas/MotoristaModeloIntegracao/Nome"));
        s.pontos = p->valores(QStringLiteral("smp/Pontos/SMPPontoModeloIntegracao/Identificador"));
        if (s.cnpjEmbarcador.isEmpty()) return recusa(10, "CNPJ do embarcador não informado.");
        // Counts Placa elements, not their content: a vehicle with an empty plate passes, while an
        // empty Veiculos element is refused.
        if (s.placas.isEmpty()) return recusa(11, "Nenhum veículo informado.");
        solicitacoes_.push_back(s);
        // Kept in a named variable because the message list holds only a pointer to its bytes.
        const QByteArray sucesso = QStringLiteral("SMP %1/%2 recebida para análise").arg(s.numero).arg(s.ano).toUtf8();
        return RespostaRoteiro::soap(
            200, resposta("InsereSMP", transacaoOk(true) + mensagens("MensagensSucesso", {{1, sucesso.constData()}}) +
                                           elemento("a", "AnoSMP", QString::number(s.ano)) +
                                           elemento("a", "IdSMP", QString::number(70000 + s.numero)) +
                                           elemento("a", "NumeroSMP", QString::number(s.numero))));
    }

    if (op == "BuscaSMP" || op == "CancelaSMP") {
        // The two operations wrap the same two fields in differently named elements, so the prefix
        // of the path depends on the operation.
        const QString parametro = op == "BuscaSMP" ? QStringLiteral("buscaSMPModeloIntegracao/")
                                                   : QStringLiteral("cancelaSMPModeloIntegracao/");
        // A missing or non-numeric field becomes 0, which matches no stored request, and so ends
        // in refusal 20.
        const qint32 numero = p->valor(parametro + QStringLiteral("NumeroSMP")).toInt();
        const qint16 ano = qint16(p->valor(parametro + QStringLiteral("AnoSMP")).toInt());
        auto it = std::find_if(solicitacoes_.begin(), solicitacoes_.end(),
                               [&](const Solicitacao& s) { return s.numero == numero && s.ano == ano; });
        if (it == solicitacoes_.end()) return recusa(20, "SMP não encontrada.");
        if (op == "CancelaSMP") {
            if (it->status == QLatin1String("Cancelada")) return recusa(21, "SMP já está cancelada.");
            // The request stays in the list, so a later query still finds it and shows this state,
            // while a second cancellation gets refusal 21.
            it->status = QStringLiteral("Cancelada");
            return RespostaRoteiro::soap(
                200, resposta("CancelaSMP", transacaoOk(true) + "<a:SMPCancelada>true</a:SMPCancelada>"));
        }
        // Members go out in alphabetical order, the default of .NET data contracts, which is why
        // the drivers come between IdSMP and NumeroSMP. A new member should keep to that order.
        QByteArray smp = elemento("m", "AnoSMP", QString::number(it->ano)) +
                         elemento("m", "CNPJEmbarcador", it->cnpjEmbarcador) +
                         elemento("m", "CNPJTransportadora", it->cnpjTransportadora) +
                         elemento("m", "DataInicioViagem", it->dataInicioViagem) +
                         elemento("m", "IdSMP", QString::number(70000 + it->numero));
        // The drivers' element is left out when there are none. The vehicles' element needs no
        // such test, since an insertion without a plate is never stored.
        if (!it->motoristas.isEmpty()) {
            smp += "<m:Motoristas>";
            for (const QString& nome : it->motoristas)
                smp += "<m:MotoristaModeloIntegracao>" + elemento("m", "Nome", nome) + "</m:MotoristaModeloIntegracao>";
            smp += "</m:Motoristas>";
        }
        smp += elemento("m", "NumeroSMP", QString::number(it->numero)) + elemento("m", "Observacao", it->observacao) +
               elemento("m", "Status", it->status) + "<m:Veiculos>";
        for (const QString& placa : it->placas)
            smp += "<m:VeiculoModeloIntegracao>" + elemento("m", "Placa", placa) + "</m:VeiculoModeloIntegracao>";
        smp += "</m:Veiculos>";
        return RespostaRoteiro::soap(200, resposta("BuscaSMP", transacaoOk(true) + "<a:SMP>" + smp + "</a:SMP>"));
    }
    // Reached by a call whose action and body agree on an operation other than the three handled
    // above.
    return naoAtendida(QStringLiteral("A operação %1 não é atendida por este serviço.").arg(p->operacao));
}

// Returns a copy made under the lock, so a test can go through it while further requests arrive.
std::vector<ApisulLogTeste::Solicitacao> ApisulLogTeste::solicitacoes() const {
    std::lock_guard trava(trava_);
    return solicitacoes_;
}

std::optional<ApisulLogTeste::Solicitacao> ApisulLogTeste::solicitacao(qint32 numero, qint16 ano) const {
    std::lock_guard trava(trava_);
    for (const Solicitacao& s : solicitacoes_)
        if (s.numero == numero && s.ano == ano) return s;
    return std::nullopt;
}

// An unknown number and year change nothing. Setting "Cancelada" here has the same effect as a
// cancellation: a later CancelaSMP is refused.
void ApisulLogTeste::defineStatus(qint32 numero, qint16 ano, const QString& status) {
    std::lock_guard trava(trava_);
    for (Solicitacao& s : solicitacoes_)
        if (s.numero == numero && s.ano == ano) s.status = status;
}

}  // namespace apoio
