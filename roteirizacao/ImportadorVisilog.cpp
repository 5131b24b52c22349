/*
 * Turns the routes service's JSON text into load records for one company. leRotasVisilog converts
 * and checks the whole answer first, so a malformed one raises before the transaction is opened.
 * importa then works inside a single transaction: it hands over the listed orders, creates a load
 * record for each route that has a plate, and links the accepted orders to it with their loading
 * order. Refusals do not stop the run; they are counted, and after the confirmation that count
 * decides between a success result and the list of stored inconsistencies.
 */
#include "roteirizacao/ImportadorVisilog.h"

#include <cmath>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Conexao.h"
#include "plataforma/bd/DataSql.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rede/Json.h"
#include "plataforma/rtl/Excecoes.h"

namespace roteirizacao {

namespace {

using rede::Json;

// Largest size of a six-digit loading order; the sequence check in leRotasVisilog applies it on
// both sides of zero.
constexpr qint64 maximoOrdem = 999999;

[[noreturn]] void formatoInvalido(const QString& onde, const char* membro) {
    throw rtl::Exception(QStringLiteral("A resposta do serviço de rotas não está no formato esperado: %1, campo %2.")
                             .arg(onde, QLatin1String(membro)));
}

// A member read as text: absent or null is empty, a number as the service
// wrote it; anything else is no answer of the service.
QString texto(const Json& objeto, const char* membro, const QString& onde) {
    const Json& valor = rede::membroJson(objeto, membro);
    if (valor.is_null()) return {};
    if (const auto t = rede::textoDe(valor)) return *t;
    formatoInvalido(onde, membro);
}

// A whole number, written as a number or as digits.
qint64 numero(const Json& objeto, const char* membro, const QString& onde) {
    // Unlike texto, this accepts neither an absent nor a null member: both fall through to the
    // refusal at the end.
    const auto it = objeto.find(membro);
    if (it != objeto.end()) {
        if (it->is_number_integer()) return it->get<qint64>();
        // A float must be finite, whole and below 1e15 in size, a range where a double holds
        // integers exactly: 12.0 gives 12, 12.5 is refused.
        if (it->is_number_float() && std::isfinite(it->get<double>()) &&
            it->get<double>() == std::floor(it->get<double>()) && std::fabs(it->get<double>()) < 1e15)
            return static_cast<qint64>(it->get<double>());
        if (it->is_string()) {
            bool ok = false;
            // Blanks around the digits are dropped, but the rest must convert as a whole: " 7 "
            // gives 7, while "7.0" or an empty text ends in the refusal.
            const qint64 v = QString::fromStdString(it->get<std::string>()).trimmed().toLongLong(&ok);
            if (ok) return v;
        }
    }
    formatoInvalido(onde, membro);
}

}  // namespace

std::vector<RotaVisilog> leRotasVisilog(const QString& texto_) {
    const Json rotas = rede::leJson(texto_);
    if (!rotas.is_array())
        throw rtl::Exception(QStringLiteral("A resposta do serviço de rotas não é uma lista de rotas."));
    std::vector<RotaVisilog> r;
    r.reserve(rotas.size());
    for (std::size_t i = 0; i < rotas.size(); ++i) {
        // Messages count from 1, so the array's element 0 is reported as "rota 1".
        const QString onde = QStringLiteral("rota %1").arg(i + 1);
        const Json& rota = rotas[i];
        if (!rota.is_object()) formatoInvalido(onde, "ROT_PLACA");
        RotaVisilog& v = r.emplace_back();
        v.placa = texto(rota, "ROT_PLACA", onde);
        v.codigo = texto(rota, "ROT_CODROTA", onde);
        const auto lista = rota.find("ROT_LISTPED");
        // A route without a list stays in the result with no orders, and importa deals with it
        // there.
        if (lista == rota.end() || lista->is_null()) continue;
        if (!lista->is_array()) formatoInvalido(onde, "ROT_LISTPED");
        v.pedidos.reserve(lista->size());
        for (std::size_t p = 0; p < lista->size(); ++p) {
            const QString ondePedido = QStringLiteral("%1, pedido %2").arg(onde).arg(p + 1);
            const Json& pedido = (*lista)[p];
            if (!pedido.is_object()) formatoInvalido(ondePedido, "PED_DOC");
            const qint64 numeroPedido = numero(pedido, "PED_DOC", ondePedido);
            const qint64 sequencia = numero(pedido, "PED_ROTA_SEQ", ondePedido);
            // The loading order (orders of the route - sequence + 1) goes into a
            // NUMBER(6): a sequence that takes it past six digits is no sequence
            // of this route.
            const qint64 quantos = static_cast<qint64>(lista->size());
            // With 3 orders the accepted sequences run from -999995 (loading order 999999) to
            // 1000003 (loading order -999999). The bounds are built from quantos, not from the
            // sequence, so an extreme sequence cannot overflow the check.
            if (sequencia < quantos + 1 - maximoOrdem || sequencia > quantos + 1 + maximoOrdem)
                formatoInvalido(ondePedido, "PED_ROTA_SEQ");
            v.pedidos.push_back({numeroPedido, sequencia, texto(pedido, "PED_ROTA", ondePedido)});
        }
    }
    return r;
}

}  // namespace roteirizacao

using roteirizacao::PedidoVisilog;
using roteirizacao::RotaVisilog;

namespace {

std::shared_ptr<bd::Conexao> conexao() { return bd::bancoDoModulo().conexaoAtual(); }

}  // namespace

// Both settings are inherited from ImportacaoRotasBase and are fixed here so that they hold before
// importa can be called.
ImportadorVisilog::ImportadorVisilog() {
    limpaSoNaRecusa = true;
    gravaInconsistencias = GravacaoInconsistencia::semHora;
}

// Goes from the vehicle to its owner, to the entity with the owner's tax number, and to that
// entity's carrier. When several carriers match, the ascending order makes the lowest key win, so
// repeated imports choose the same one.
qint64 ImportadorVisilog::transportadoraDoVeiculo(qint64 veiculo) {
    bd::Instrucao q(conexao(),
                    QStringLiteral("SELECT T.SEQUENCIAL_TRANSPORTADORA FROM KAVRO_FRO.EQUIPAMENTO E "
                                   "JOIN KAVRO_FRO.PROPRIETARIO P ON P.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO "
                                   "JOIN KAVRO_VEN.ENTIDADE EN ON EN.CPF_CNPJ = P.CNPJ_CPF "
                                   "JOIN KAVRO_VEN.TRANSPORTADORA T ON T.ID_ENTIDADE = EN.ID_ENTIDADE "
                                   "WHERE E.CODIGO_EQUIPAMENTO = ?1 ORDER BY T.SEQUENCIAL_TRANSPORTADORA"));
    q.ligaInteiro(1, veiculo);
    return q.proxima() && !q.nulo(0) ? q.inteiro(0) : 0;
}

void ImportadorVisilog::listaInconsistenciasGravadas() {
    bd::Instrucao q(conexao(),
                    QStringLiteral("SELECT I.ID_INCONSISTENCIA, I.SEQUENCIAL_ROMANEIO, I.SEQUENCIAL_PEDIDO, "
                                   "SUBSTR(I.DESCRICAO_INCONSISTENCIA, 1, 250), I.CODIGO_EMPRESA, "
                                   "I.DATA_IMPORTACAO, I.PLACA FROM KAVRO_VEN.RETORNO_ROTEIRIZADOR_INCONSIS I "
                                   "WHERE I.ID_INCONSISTENCIA IN (SELECT NUMERO FROM KAVRO.CLAUSULA_IN "
                                   "WHERE CHAVE = 1) ORDER BY I.SEQUENCIAL_PEDIDO, I.ID_INCONSISTENCIA"));
    bd::LinhasMemoria linhas(7);
    while (q.proxima()) {
        linhas.linha();
        for (int c = 0; c < 7; ++c) {
            // Columns 3, 5 and 6 (description, import date, plate) are copied as text, the other
            // four as integers. The indexes follow the SELECT list, and the names given to
            // abreLinhas must keep that order too.
            if (q.nulo(c))
                linhas.nulo();
            else if (c == 3 || c >= 5)
                linhas.texto(q.texto(c));
            else
                linhas.inteiro(q.inteiro(c));
        }
    }
    qryInconsistencias.abreLinhas(
        linhas, {QStringLiteral("ID_INCONSISTENCIA"), QStringLiteral("SEQUENCIAL_ROMANEIO"),
                 QStringLiteral("SEQUENCIAL_PEDIDO"), QStringLiteral("DESCRICAO_INCONSISTENCIA"),
                 QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA_IMPORTACAO"), QStringLiteral("PLACA")});
}

ResultadoImportacao ImportadorVisilog::importa(const QString& arquivoJSon, qint64 codigoEmpresa) {
    const int empresa = static_cast<int>(codigoEmpresa);
    ProgressoRotas andamento(progresso);
    try {
        iniciaImportacao(false);
        const std::vector<RotaVisilog> rotas = roteirizacao::leRotasVisilog(arquivoJSon);
        andamento.inicia(static_cast<qsizetype>(rotas.size()));

        // Declared inside the try block, so on an error the guard is already destroyed when the
        // handlers below run.
        bd::TransacaoGuard transacao(bd::bancoDoModulo());
        const double idRetorno = insereRetorno(empresa, QStringLiteral("WSVisilog.txt"));
        QList<qint64> todos;
        for (const RotaVisilog& r : rotas)
            for (const PedidoVisilog& p : r.pedidos) todos.append(p.pedido);
        // The orders of all routes go over in one call before the first check, including those of
        // routes refused below for having no plate.
        carregaPedidos(todos);
        // Prepared once and bound again for each accepted order.
        bd::Instrucao ordem(conexao(), QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = ?1 "
                                                      "WHERE SEQUENCIAL_PEDIDO = ?2"));
        int recusados = 0;
        for (const RotaVisilog& r : rotas) {
            andamento.proximaRota();
            // Drawn before the plate is looked at, because a route without a plate has its
            // inconsistency registered under this number. Such a route uses up a sequence value
            // without getting a load record.
            const qint64 romaneio = static_cast<qint64>(ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO")));
            const double chave = static_cast<double>(romaneio);
            if (r.placa.isEmpty()) {
                registraInconsistencia(chave, 0, QStringLiteral("Placa não Cadastrada para a Rota: ") + r.codigo,
                                       empresa, r.placa);
                // The route counts as one refusal however many orders it lists; the orders
                // themselves are not examined.
                ++recusados;
                continue;
            }
            DadosRomaneio d;
            d.romaneio = romaneio;
            d.codigoEmpresa = empresa;
            d.tipoTransporte = QStringLiteral("TE");
            d.modalidadeFrete = fretePadrao;
            d.veiculo = codigoVeiculo(chave, empresa, r.placa);
            d.veiculoZero = true;
            d.pedagio = rtl::Variant::Null();
            d.placaVeiculo = r.placa;
            // Without a vehicle code above 0 no carrier is looked up, but the load record is still
            // inserted and the orders are still processed.
            if (d.veiculo > 0) d.transportadora = transportadoraDoVeiculo(d.veiculo);
            insereRomaneio(d);

            bool algumAceito = false;
            const qint64 quantos = static_cast<qint64>(r.pedidos.size());
            for (const PedidoVisilog& p : r.pedidos) {
                // Reverses the delivery sequence, so the last delivery is loaded first: with 3
                // orders, sequence 1 gives 3 and sequence 3 gives 1.
                const qint64 carregamento = quantos - p.sequencia + 1;
                const double pedido = static_cast<double>(p.pedido);
                // The checks stop at the first one that holds, so an order adds one to recusados
                // even if several would apply.
                if (pedidoNaoEhEmpresaCorrente(chave, pedido, empresa, r.placa) ||
                    pedidoTemRomaneio(chave, pedido, empresa, r.placa) ||
                    pedidoCancelado(chave, pedido, empresa, r.placa)) {
                    ++recusados;
                    continue;
                }
                algumAceito = true;
                inserePedidoRetorno(idRetorno, empresa, r.placa, rtl::Variant(carregamento), pedido, p.rota);
                atribuiPedido(pedido, chave, RotaMonitoramento{});
                ordem.ligaInteiro(1, carregamento).ligaInteiro(2, p.pedido).executa();
            }
            // The load record was inserted before its orders were judged, so it is taken back when
            // none was accepted, which includes a route with an empty list.
            if (!algumAceito) descartaRomaneio(romaneio);
        }
        andamento.conclui();
        confirmaImportacao(transacao);

        if (recusados == 0) {
            ResultadoImportacao r;
            r.desfecho = DesfechoImportacao::Importada;
            r.idRetorno = static_cast<qint64>(idRetorno);
            return r;
        }
        // Read only after the confirmation.
        listaInconsistenciasGravadas();
        return pedidosRecusados();
    } catch (const rtl::EAbort&) {
        // An abort goes on to the caller as it is instead of becoming a failure result.
        throw;
    } catch (const std::exception& erro) {
        return falhaNaImportacao(erro);
    }
}
