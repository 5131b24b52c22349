/*
 * Turns each Ravex route into a return row, a load record and its accepted orders. abreRota keeps
 * the route and the return's key in the object and aceitaPedido writes each order against them, so
 * a route has to be opened before its orders are accepted, and the next one opened only after
 * them. The order checks and the row writes themselves come from the base class.
 */
#include "roteirizacao/ImportadorRavex.h"

#include <cmath>

#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"

namespace roteirizacao {

namespace {

std::shared_ptr<bd::Conexao> conexao() { return bd::bancoDoModulo().conexaoAtual(); }

}  // namespace

ImportadorRavex::ImportadorRavex(qint64 codigoEmpresa) : codigoEmpresa_(codigoEmpresa) {
    // The checks read the orders and keep the stored inconsistency rows.
    limpaSoNaRecusa = true;
    gravaInconsistencias = GravacaoInconsistencia::comHora;
}

void ImportadorRavex::inicia() { iniciaImportacao(false); }

bool ImportadorRavex::rotaImportada(const QString& id) {
    bd::Instrucao q(conexao(), QStringLiteral("SELECT 1 FROM KAVRO_VEN.ROMANEIO WHERE CODIGO_EMPRESA = ?1 AND "
                                              "ID_INTEGRACAO_RAVEX = ?2"));
    q.ligaInteiro(1, codigoEmpresa_).ligaTexto(2, id);
    return q.proxima();
}

QString ImportadorRavex::codigoFrete() {
    bd::Instrucao q(conexao(),
                    QStringLiteral("SELECT FRETE_PADRAO FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = ?1"));
    q.ligaInteiro(1, codigoEmpresa_);
    // A missing settings row, a NULL and an empty text all end as "0"; proxima has to come first,
    // since only a found row can be asked for its column.
    const QString codigo = q.proxima() && !q.nulo(0) ? q.texto(0) : QString();
    return codigo.isEmpty() ? QStringLiteral("0") : codigo;
}

int ImportadorRavex::veiculoDaPlaca(double romaneio, const QString& placa) {
    return codigoVeiculo(romaneio, static_cast<double>(codigoEmpresa_), placa);
}

qint64 ImportadorRavex::abreRota(const RotaRavex& rota, const QString& codigoFrete) {
    rota_ = rota;
    idRetorno_ = insereRetorno(static_cast<int>(codigoEmpresa_), QStringLiteral("Retorno Integração RAVEX"));
    DadosRomaneio d;
    d.romaneio = rota.romaneio;
    d.codigoEmpresa = codigoEmpresa_;
    d.tipoTransporte = QStringLiteral("PR");
    d.frete = QStringLiteral("E");
    d.modalidadeFrete = codigoFrete;
    d.veiculo = rota.veiculo;
    d.distancia = rota.km;
    d.pedagio = rtl::Variant(0);
    d.idRetorno = idRetorno_;
    d.idRavex = rota.id;
    insereRomaneio(d);
    return idRetorno_;
}

ImportadorRavex::SituacaoPedido ImportadorRavex::situacao(double pedido) {
    // 1234.5 differs from its floor, 1234, so it gets a default-built state without reaching the
    // base's check; 1234 goes on to it.
    if (pedido != std::floor(pedido)) return {};
    return situacaoPedido(pedido, static_cast<double>(codigoEmpresa_));
}

void ImportadorRavex::aceitaPedido(double pedido, double ordem) {
    // As text, so a loading order with a fraction keeps it: the column
    // stores a whole number as one.
    const rtl::Variant carregamento(QString::number(ordem, 'g', 17));
    inserePedidoRetorno(static_cast<double>(idRetorno_), static_cast<int>(codigoEmpresa_), rota_.placa, carregamento,
                        pedido);
    // The return row and the assignment get the same loading order, so the two agree.
    atribuiPedido(pedido, static_cast<double>(rota_.romaneio), RotaMonitoramento{}, carregamento);
}

}  // namespace roteirizacao
