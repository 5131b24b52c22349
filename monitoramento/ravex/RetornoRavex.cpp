// The Ravex route retrieval into load records and the router cancellations.
//
// Units of work of a retrieval: each route (its return row, load record and
// accepted orders, written by the route import, with the call-log entries
// of its items) commits once its items are walked; a refused or cancelled
// order is left out of it. A route already on a load record is skipped, so
// a run after a stop goes on where it stopped without duplicating load
// records. Call-log entries of a route that fails are written after its
// rollback.
#include "monitoramento/ravex/RetornoRavex.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

#include "base/U_RotinasBD.h"
#include "monitoramento/ConsoleIntegracao.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/TField.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/TDateTime.h"
#include "roteirizacao/ImportadorRavex.h"

namespace monitoramento {

namespace {

// Used as the row's label, as the resource handed to executa and as the resource of the log
// entries, so a change to this text reaches them together.
const QString RECURSO_ROTAS = QStringLiteral("obterRotas");
const QString RECURSO_ITENS = QStringLiteral("obterItensRota");
// Fills the request-text place of the log entries written by the two GET calls below, whose
// operations set no body.
const QString SEM_CORPO = QStringLiteral("{}");
// The window's bounds are parsed and the pointer is written back with this one pattern, so both
// uses must change together. It keeps whole seconds; the milliseconds of the stored moment are
// dropped.
const QString FORMATO_PONTEIRO = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// A number of the answer: a JSON number, or a text with "." as decimal
// separator whatever the workstation's format; none when it is neither.
std::optional<double> leNumero(const rede::Json& objeto, const char* campo) {
    // The subscript of a const object cannot insert a missing member, so presence is tested before
    // the field is read.
    if (objeto.is_object() && objeto.contains(campo)) {
        const rede::Json& v = objeto[campo];
        if (v.is_number()) return v.get<double>();
        if (v.is_string()) {
            bool ok = false;
            // Surrounding blanks are allowed: " 12.5 " gives 12.5 on a workstation with any
            // regional setting.
            const double n = QLocale::c().toDouble(QString::fromStdString(v.get<std::string>()).trimmed(), &ok);
            // A text that does not parse comes back as 0 with ok false. Returning that zero would
            // make it look like a real number, so it falls through to none.
            if (ok) return n;
        }
    }
    return std::nullopt;
}

// For fields the import cannot do without: an absent field and an unreadable one end in the same
// exception, which names the field.
double numeroDe(const rede::Json& objeto, const char* campo) {
    if (const auto n = leNumero(objeto, campo)) return *n;
    throw rtl::Exception(QStringLiteral("Valor inválido em \"%1\"").arg(QLatin1String(campo)));
}

// Returns a reference into the given object, so that object must outlive the result. Calls can be
// nested: if "veiculo" is present but null, the outer call for "Placa" throws, because null is not
// an object.
const rede::Json& membro(const rede::Json& objeto, const char* campo) {
    if (!objeto.is_object() || !objeto.contains(campo))
        throw rtl::Exception(QStringLiteral("Campo \"%1\" ausente na resposta").arg(QLatin1String(campo)));
    return objeto[campo];
}

// The pointer holds whole seconds, so the milliseconds come out as 000.
QString isoDoPonteiro(const QDateTime& instante) {
    return instante.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

// The route retrieval's and the cancellations' calls, one row each.
struct Tabela {
    // A failure anywhere in the retrieval ends in its own red line; the
    // vehicle lookup and the item fetch have said why.
    Operacao rotas{
        .passo = QStringLiteral("Localizando Rotas"),
        .rotulo = RECURSO_ROTAS,
        .metodo = "GET",
        .registro = {.grava = false},
        .identificadorPendente = QStringLiteral("Atualização de Rotas Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização de Rotas"),
        .naFalha = {.status = NaFalha::Status::mantidoNoAborto, .detalhe = NaFalha::Detalhe::nenhum},
    };
    // The frame's own log entry is switched off because obterItensRota writes one entry for each
    // item it walks. The label and the resource passed to executa differ by a final "s", so they
    // are not interchangeable.
    Operacao itens{
        .passo = QStringLiteral("Localizando Ítens Rotas..."),
        .rotulo = QStringLiteral("obterItensRotas"),
        .recursoFalha = RECURSO_ROTAS,
        .metodo = "GET",
        .registro = {.grava = false},
        .identificadorPendente = QStringLiteral("Atualização de Ítens Rotas Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // The orders' failure fails the route too, with the route's answer.
    Operacao cancelaRota{
        .passo = QStringLiteral("Cancelando Rota..."),
        .rotulo = QStringLiteral("cancelarRota"),
        .metodo = "PUT",
        .campoRetorno = QStringLiteral("data"),
        .identificadorPendente = QStringLiteral("Cancelamento da Roteirização Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
    // The success text sits on this row and not on cancelaRota, since the orders are the last
    // step: cancelarRota's success callback goes on to this call.
    Operacao cancelaPedidos{
        .passo = QStringLiteral("Cancelando Pedidos..."),
        .rotulo = QStringLiteral("cancelarPedido"),
        .metodo = "PUT",
        .campoRetorno = QStringLiteral("data"),
        .textoSucesso = QStringLiteral("Roteirização Cancelada com sucesso..."),
        .identificadorPendente = QStringLiteral("Cancelamento da Roteirização Pendente"),
        .textoFalha = QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - "),
        .conselho = VERIFIQUE_CONSOLE,
    };
};

// The rows are built at the first call and shared as const. Methods copy a row before adding
// addresses, keys or callbacks, so nothing of one call stays in the table for the next.
const Tabela& tabela() {
    static const Tabela t;
    return t;
}

}  // namespace

// Keeps a reference, so the console must outlive this object.
RetornoRavex::RetornoRavex(ConsoleIntegracao& console) : console_(console) {}
// Defined here because the header only forward-declares ImportadorRavex, and the unique_ptr needs
// the complete type to delete it.
RetornoRavex::~RetornoRavex() = default;

// ---------------------------------------------------------------------------
// Route retrieval

QString RetornoRavex::OperacaoRoteirizadorRetorno(double AIdAPI, const QString& AIntegracao) {
    // The returned text is empty on each path and obterRotas' result is dropped, so a caller
    // learns the outcome from the console and the log, not from the return value.
    if (!console_.validaParametrizacao(AIntegracao)) return {};
    if (!console_.autentica(AIdAPI, QStringLiteral("Authenticate"))) return {};
    obterRotas(AIdAPI, RECURSO_ROTAS);
    return {};
}

// Copies the table row, hangs two callbacks on it and lets executa run the call. The first
// callback builds the date window, the second stores the routes. Both capture locals of this
// method by reference, so they are valid only while executa is running.
bool RetornoRavex::obterRotas(double AIdAPI, const QString& ARecurso) {
    Operacao op = tabela().rotas;
    rtl::Variant idRecurso;
    op.aposVerificacao = [&](Operacao& o) {
        const bd::TQuery& recurso = console_.recursoAtual();
        // Taken now and kept for the pointer update at the end, because the item calls run through
        // the same console in between.
        idRecurso = recurso.FieldByName(QStringLiteral("id_integracao_recurso")).AsVariant();
        // The window starts where the last completed retrieval ended.
        const QDateTime inicio = QDateTime::fromString(recurso.campoTexto("dataInicial"), FORMATO_PONTEIRO);
        const QDateTime fim = QDateTime::fromString(recurso.campoTexto("dataFinal"), FORMATO_PONTEIRO);
        // An empty text or one in another pattern gives an invalid date. Either bound missing is
        // enough to stop, as half a window cannot be asked for.
        if (!inicio.isValid() || !fim.isValid()) {
            console_.falha({.status = 999,
                            .recurso = RECURSO_ROTAS,
                            .envio = QString(),
                            .identificador = o.identificadorPendente});
            console_.linha(QStringLiteral("Atenção! Ponteiro de integração do recurso obterRotas não informado, "
                                          "verifique no console de integração."),
                           CorLog::vermelho);
            // Leaves before the query string below is built from an invalid date.
            rtl::Abort();
        }
        o.complemento = QStringLiteral("pDataInicial=") + isoDoPonteiro(inicio) + QStringLiteral("&pDataFinal=") +
                        isoDoPonteiro(fim);
    };
    op.aoSucesso = [&](const Resposta& r) {
        const rede::Json corpo = rede::leJson(r.texto);
        const rede::Json& rotas = membro(corpo, "data");
        // Iterating an object would walk its member values as if they were routes, so anything but
        // a list is refused here.
        if (!rotas.is_array()) throw rtl::Exception(QStringLiteral("\"data\" não é uma lista"));

        // Replaced after each stored route: with new routes 71 and 72 both stored, the log entry
        // at the end names 72.
        QString resumo = QStringLiteral("Roteirização id: ") + textoDoServico(idRota) + QStringLiteral(" concluída...");
        // The entry is keyed by the first "id" of the text, wherever it is nested.
        const QString chave = ConsoleIntegracao::campoJson(r.texto, QStringLiteral("id"));
        // With no routes the pointer is not touched, so the next run asks again from the same
        // start. The call is still logged below.
        if (rotas.empty()) {
            console_.linha(QStringLiteral("Nenhuma Roteirização Disponível..."), CorLog::destaque);
        } else {
            console_.linha(QStringLiteral("Rotas Localizadas"), CorLog::preto);
            // A new importer for each retrieval that found routes, replacing one left by an
            // earlier run. The vehicle lookup and the order checks reach this same instance
            // through importador().
            importador_ = std::make_unique<roteirizacao::ImportadorRavex>(console_.contexto.codigoEmpresa);
            importador_->inicia();
            for (const rede::Json& rota : rotas) {
                const QString id =
                    rede::textoDe(membro(rota, "id")).value_or(QString());  // the route's own, never a nested one
                // Checked before the load record number is drawn and the transaction opened, so a
                // route already stored uses up neither.
                if (importador_->rotaImportada(id)) {
                    console_.linha(QStringLiteral("Rota ") + id + QStringLiteral(" já importada"), CorLog::destaque);
                    continue;
                }
                console_.linha(QStringLiteral("Iniciando Roteirização"), CorLog::preto);
                const QString codigoFrete = importador_->codigoFrete();
                // Drawn before the vehicle lookup: an unregistered plate's
                // inconsistency names it.
                console_.contexto.romaneio = console_.sequencia(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
                roteirizacao::RotaRavex r;
                r.romaneio = console_.contexto.romaneio;
                r.placa = rede::textoDe(membro(membro(rota, "veiculo"), "Placa")).value_or(QString());
                // The answer gives metres and the load record takes kilometres: 12500 becomes
                // 12.5.
                r.km = numeroDe(rota, "distanciaAjustadaemMetros") / 1000;
                // An unregistered plate aborts here, before this route's transaction opens. Routes
                // committed earlier in the loop stay, and the pointer is not moved.
                r.veiculo = CodigoVeiculoPorPlaca(r.placa, console_.contexto.codigoEmpresa, console_.contexto.romaneio);
                r.id = id;
                // obterItensRota puts this member into its address, so it must be set before that
                // call.
                idRota = id;
                console_.linha(QStringLiteral("Rota ") + textoDoServico(idRota), CorLog::azul);

                // An exception between here and Commit leaves this scope with the route
                // uncommitted, whether it comes from the return row, the item call or an item that
                // does not read.
                ConsoleIntegracao::TransacaoRetorno transacao(console_);
                const qint64 idRetorno = importador_->abreRota(r, codigoFrete);
                const bool aceitos = obterItensRota(AIdAPI, RECURSO_ITENS, r.placa, static_cast<double>(idRetorno));
                // Runs also when aceitos is false: the refused orders did not reach aceitaPedido,
                // and the accepted ones are kept with the route.
                transacao.Commit([&](bd::TransacaoGuard& g) { importador_->concluiRota(g); });
                // A refused order ends the retrieval after its route: the
                // window stays, and the next run skips this route.
                if (!aceitos) return false;
                resumo = QStringLiteral("Roteirização id: ") + textoDoServico(idRota) + QStringLiteral(" concluída...");
                console_.linha(resumo, CorLog::verde);
            }
            // Reached when every route of the list was stored or skipped as already imported. A
            // refusal returns earlier and an exception leaves the loop, so in both cases the old
            // pointer remains and the same window start is asked again.
            bd::ConsultaModulo ponteiro(
                QStringLiteral("UPDATE KAVRO_MAT.INTEGRACAO_RECURSO SET PONTEIRO_INTEGRACAO = :ponteiro_integracao\n"
                               "WHERE ID_INTEGRACAO_RECURSO = :id_integracao_recurso"));
            ponteiro.ParamByName(QStringLiteral("ponteiro_integracao"))
                .SetAsString(rtl::TDateTime::Now().paraQDateTime().toString(FORMATO_PONTEIRO));
            ponteiro.ParamByName(QStringLiteral("id_integracao_recurso")).SetValue(idRecurso);
            ponteiro.ExecSQL();
        }
        // The row turns the frame's entry off, so this line writes it, once for the whole list.
        // After a refused order the callback has already returned and writes none.
        console_.gravaLog(RECURSO_ROTAS, TipoRegistro::inclusao, AIdAPI, console_.estado().status, chave, SEM_CORPO,
                          r.texto, resumo);
        return true;
    };
    return console_.executa(AIdAPI, ARecurso, op);
}

// Lets the lookup and the checks be called without a running retrieval. The company is read when
// the importer is made; a later change of the console's company does not rebuild an existing one.
roteirizacao::ImportadorRavex& RetornoRavex::importador() {
    if (!importador_) {
        importador_ = std::make_unique<roteirizacao::ImportadorRavex>(console_.contexto.codigoEmpresa);
        importador_->inicia();
    }
    return *importador_;
}

// The company is the route import's, the form's.
int RetornoRavex::CodigoVeiculoPorPlaca(const QString& Placa, double, double SequencialRomaneio) {
    // Zero stands for a plate that was not found, so no real vehicle may have that code.
    if (const int veiculo = importador().veiculoDaPlaca(SequencialRomaneio, Placa)) return veiculo;
    // Its inconsistency row is stored, on its own, before the retrieval fails.
    console_.linha(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"),
                   CorLog::vermelho);
    rtl::Abort();
}

// True means the order is refused, here and in the two checks below; false lets the caller go on.
// The unnamed parameters are not read.
bool RetornoRavex::ValidaPedidoEmpresa(const QString&, double, double SequencialPedido, double) {
    if (importador().situacao(SequencialPedido).daEmpresa) return false;
    console_.linha(QStringLiteral("Pedido não é da empresa corrente"), CorLog::vermelho);
    return true;
}

bool RetornoRavex::ValidaPedidoRomaneio(const QString&, double, double SequencialPedido, double) {
    const auto s = importador().situacao(SequencialPedido);
    // An order of another company is not reported here, since ValidaPedidoEmpresa already does so.
    // Load record 0 means the order is on none.
    if (!s.daEmpresa || s.romaneio == 0) return false;
    console_.linha(QStringLiteral("Pedido já está vinculado a um romaneio"), CorLog::vermelho);
    return true;
}

bool RetornoRavex::ValidaPedidoCancelado(const QString&, double, double SequencialPedido, double SequencialRomaneio) {
    const auto s = importador().situacao(SequencialPedido);
    // As above, an order of another company is left to the company check, so it does not get a
    // second red line as cancelled.
    if (!s.daEmpresa || !s.canceladoOuReprovado) return false;
    console_.linha(QStringLiteral("O Pedido ") + rtl::FloatToStr(SequencialPedido) +
                       QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") +
                       rtl::FloatToStr(SequencialRomaneio),
                   CorLog::vermelho);
    return true;
}

// The route's return is the route import's, opened with the route.
bool RetornoRavex::obterItensRota(double AIdAPI, const QString& ARecurso, const QString& APlaca, double) {
    // Fetches the items of the route in idRota and sorts its orders into accepted, refused and
    // cancelled. It writes inside the transaction obterRotas has opened. An empty list gives true,
    // and the route is then committed without orders.
    Operacao op = tabela().itens;
    op.substituicoes = {{QStringLiteral(":id_rota"), idRota}};
    op.aoSucesso = [&](const Resposta& r) {
        bool resultado = true;
        const rede::Json corpo = rede::leJson(r.texto);
        const rede::Json& itens = membro(corpo, "data");
        if (!itens.is_array()) throw rtl::Exception(QStringLiteral("\"data\" não é uma lista"));
        const QString chave = ConsoleIntegracao::campoJson(r.texto, QStringLiteral("id"));
        // Each item gets its own entry, but all of them carry the same key and the full answer;
        // the identifier text tells them apart.
        auto registra = [&](const QString& identificador) {
            console_.gravaLog(ARecurso, TipoRegistro::inclusao, AIdAPI, r.status, chave, SEM_CORPO, r.texto,
                              identificador);
        };
        // The orders named, read at once; an item that does not read fails
        // when its turn comes.
        QList<qint64> numeros;
        for (const rede::Json& item : itens) {
            const auto pedido =
                item.is_object() && item.contains("pedido") ? leNumero(item["pedido"], "numero") : std::nullopt;
            // Takes whole numbers below 1e15, a range where a double is exact and fits qint64:
            // 1234.0 goes in as 1234, 12.5 is left out. Infinity fails the size test and NaN the
            // equality.
            if (pedido && *pedido == std::floor(*pedido) && std::fabs(*pedido) < 1e15) numeros.append(qint64(*pedido));
        }
        // Must precede the loop, whose checks ask the importer for the situation of each order.
        importador().leiaPedidos(numeros);
        for (const rede::Json& item : itens) {
            const double pedido = numeroDe(membro(item, "pedido"), "numero");
            const double ordem = numeroDe(item, "sequencia");
            const double empresa = console_.contexto.codigoEmpresa, romaneio = double(console_.contexto.romaneio);
            // The order of the checks decides the outcome. An order that is both on a load record
            // and cancelled counts as refused and ends the retrieval after this route, while one
            // that is just cancelled is logged and leaves resultado true. The short circuit also
            // limits a refused order to one red line.
            if (ValidaPedidoEmpresa(APlaca, empresa, pedido, romaneio) ||
                ValidaPedidoRomaneio(APlaca, empresa, pedido, romaneio)) {
                resultado = false;
                registra(QStringLiteral("Atualização de Ítens Rotas Pendente"));
            } else if (ValidaPedidoCancelado(APlaca, empresa, pedido, romaneio)) {
                registra(QStringLiteral("O Pedido ") + rtl::FloatToStr(pedido) +
                         QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") +
                         rtl::FloatToStr(romaneio));
            } else {
                importador().aceitaPedido(pedido, ordem);
                registra(QStringLiteral("Atualização de Ítens Rotas Concluído"));
            }
        }
        return resultado;
    };
    return console_.executa(AIdAPI, ARecurso, op);
}

// ---------------------------------------------------------------------------
// Router cancellations

QString RetornoRavex::OperacaoRoteirizadorCancelaRotas(double AIdAPI, const QString& AIntegracao) {
    // Passes the same two gates as the retrieval and likewise drops the result of the call behind
    // them.
    if (!console_.validaParametrizacao(AIntegracao)) return {};
    if (!console_.autentica(AIdAPI, QStringLiteral("Authenticate"))) return {};
    cancelarRota(AIdAPI, QStringLiteral("cancelarRota"));
    return {};
}

// Does nothing: the orders are cancelled through cancelarRota, whose success callback calls
// cancelarPedido.
QString RetornoRavex::OperacaoRoteirizadorCancelaPedidos(double, const QString&) { return {}; }

bool RetornoRavex::cancelarRota(double AIdAPI, const QString& ARecurso) {
    // Zero is the member's initial value and means that no route was named, so no call is made for
    // it.
    if (idRetornoRoteirizador == 0) {
        console_.linha(QStringLiteral("Atenção! Nenhuma rota informada para cancelamento."), CorLog::vermelho);
        return false;
    }
    Operacao op = tabela().cancelaRota;
    // The orders' result becomes the result of the route's callback, so the route call succeeds
    // when both do.
    op.aoSucesso = [&](const Resposta&) { return cancelarPedido(AIdAPI, QStringLiteral("cancelarPedido")); };
    return cancela(AIdAPI, ARecurso, op);
}

bool RetornoRavex::cancelarPedido(double AIdAPI, const QString& ARecurso) {
    return cancela(AIdAPI, ARecurso, tabela().cancelaPedidos);
}

// A cancellation at Ravex of the route idRetornoRoteirizador.
bool RetornoRavex::cancela(double AIdAPI, const QString& ARecurso, Operacao op) {
    // The same text fills the address and keys the call, for the route and the orders alike:
    // 1234.0 gives "1234".
    const QString rota = rtl::FloatToStr(idRetornoRoteirizador);
    op.rotulo = ARecurso;
    op.substituicoes = {{QStringLiteral(":roteiro_integracao_ravex"), rota}};
    op.chave = rota;
    return console_.executa(AIdAPI, ARecurso, op);
}

}  // namespace monitoramento
