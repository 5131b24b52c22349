#include "roteirizacao/janelas/U_ImportacaoRoadnetRotas.h"

#include <QStyle>
#include <QToolButton>
#include <vector>

#include "base/U_ExportaGrade.h"
#include "base/U_RotinasBD.h"
#include "plataforma/bd/BancoModulo.h"
#include "plataforma/bd/Instrucao.h"
#include "plataforma/bd/TDatabase.h"
#include "plataforma/bd/Transacao.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/FormatSettings.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/Guarda.h"
#include "roteirizacao/janelas/U_RetornoRoteirizacao.h"
#include "ui_U_ImportacaoRoadnetRotas.h"

TF_ImportacaoRoadnetRotas* F_ImportacaoRoadnetRotas = nullptr;

struct TF_ImportacaoRoadnetRotas::Linha {
    QString placa;
    double distancia = 0;
    int ordem = 0;
    double pedido = 0;
    double rota = 0;
};

struct TF_ImportacaoRoadnetRotas::Estado {
    int empresa = 0;
    double idRetorno = 0;
    double romaneio = 0;
    int veiculo = 0;
    int recusados = 0;
    bool primeira = true;
    double rotaAnterior = 0;
    bd::Instrucao* ordem = nullptr;  // the loading and delivery order of an accepted order
};

TF_ImportacaoRoadnetRotas::TF_ImportacaoRoadnetRotas(QWidget* dono)
    : TF_Single_Form5(dono), ui_(std::make_unique<Ui::TF_ImportacaoRoadnetRotas>()) {
    ui_->setupUi(this);
    cxGridPendentes = ui_->cxGridPendentes;
    btnExportarExcel = ui_->btnExportarExcel;
    colocaNoConteudo(ui_->pnlConteudo);

    montaGradeInconsistencias(*cxGridPendentes, *btnExportarExcel);
    ui::conecta(btnExportarExcel, &QToolButton::clicked, this, &TF_ImportacaoRoadnetRotas::btnExportarExcelClick);
}

TF_ImportacaoRoadnetRotas::~TF_ImportacaoRoadnetRotas() = default;

void TF_ImportacaoRoadnetRotas::btnExportarExcelClick() { ExportaGridExcel(*cxGridPendentes); }

QString TF_ImportacaoRoadnetRotas::normalizaPlaca(const QString& placa) const {
    QString r = placa.trimmed();
    r.remove(u'-').remove(u' ');
    return r;
}

// The six fields of a line; a field that does not convert ends the import
// with the conversion's error.
TF_ImportacaoRoadnetRotas::Linha TF_ImportacaoRoadnetRotas::leLinha(const QString& texto) {
    QStringList campos = texto.split(u';');
    for (QString& c : campos) c = c.trimmed();
    while (campos.size() < 6) campos << QString();
    Linha l;
    l.placa = campos[0];
    l.distancia = rtl::StrToFloat(QString(campos[1]).replace(u',', u'.'));
    l.ordem = rtl::StrToInt(campos[2]);
    const QStringList data = campos[3].split(u'-');
    if (data.size() != 3)
        throw rtl::EConvertError(QStringLiteral("'%1' não é uma data válida").arg(campos[3]));
    rtl::TDateTime::EncodeDate(rtl::StrToInt(data[0]), rtl::StrToInt(data[1]), rtl::StrToInt(data[2]));
    l.pedido = rtl::StrToFloat(campos[4]);
    l.rota = rtl::StrToFloat(campos[5]);
    return l;
}

double TF_ImportacaoRoadnetRotas::processaRetorno(const QString& caminho, int codigo_empresa) {
    // Numbers of the answer are read with a point, whatever the module uses.
    const rtl::SeparadorDecimalTemporario separador(u'.');
    try {
        iniciaImportacao();

        const QByteArray conteudo = leArquivoResposta(caminho);
        QStringList linhas = rtl::divideLinhas(rtl::deWindows1252(conteudo));
        // Blank lines (a last line break, say) carry no order.
        linhas.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
        if (linhas.isEmpty()) throw rtl::Exception(QStringLiteral("O arquivo selecionado está vazio."));

        bd::TransacaoGuard transacao(bd::BancoDoModulo());
        Estado e;
        e.empresa = codigo_empresa;
        e.idRetorno = insereRetorno(codigo_empresa, NomeArquivoSemPasta(caminho));
        std::vector<Linha> lidas;
        lidas.reserve(linhas.size());
        QList<qint64> pedidos;
        for (const QString& texto : linhas) {
            lidas.push_back(leLinha(texto));
            pedidos.append(static_cast<qint64>(lidas.back().pedido));
        }
        carregaPedidos(pedidos);
        bd::Instrucao ordem(bd::BancoDoModulo().ConexaoAtual(),
                            QStringLiteral("UPDATE KAVRO_VEN.PEDIDO SET ORDEM_CARREGAMENTO = ?1, ORDEM_ENTREGA = ?1 "
                                           "WHERE SEQUENCIAL_PEDIDO = ?2"));
        e.ordem = &ordem;
        for (const Linha& l : lidas) {
            // The first line always opens a route, whatever its number.
            if (e.primeira || l.rota != e.rotaAnterior) iniciaRota(e, l);
            e.primeira = false;
            e.rotaAnterior = l.rota;
            lePedido(e, l);
        }

        if (e.recusados > 0 || !inconsistencias().empty()) {
            transacao.Rollback();
            mostraInconsistencias();
            ui::dialogos().erro(QStringLiteral("Os pedidos listados não foram importados, existe(m) "
                                               "inconsistência(s) nos dados! Favor verique."));
            return 0;
        }
        confirmaImportacao(transacao);
        concluiImportacao(e.idRetorno, conteudo);
        return e.idRetorno;
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& erro) {
        return falhaNaImportacao(erro);
    }
}

void TF_ImportacaoRoadnetRotas::iniciaRota(Estado& e, const Linha& l) {
    ImportacaoRotasBase::iniciaRota();
    e.romaneio = ProximoSequencial(QStringLiteral("KAVRO_VEN.SQ_ROMANEIO"));
    e.veiculo = codigoVeiculo(e.romaneio, e.empresa, l.placa);

    DadosRomaneio r;
    r.romaneio = e.romaneio;
    r.empresa = e.empresa;
    r.tipoTransporte = QStringLiteral("PR");
    r.frete = QStringLiteral("E");
    r.modalidadeFrete = fretePadrao.isEmpty() ? QStringLiteral("0") : fretePadrao;
    r.veiculo = e.veiculo;
    r.distancia = l.distancia;
    r.pedagio = rtl::Variant(0);
    insereRomaneio(r);
    guardaRomaneioNovo(e.romaneio);
}

void TF_ImportacaoRoadnetRotas::lePedido(Estado& e, const Linha& l) {
    if (pedidoNaoEhEmpresaCorrente(e.romaneio, l.pedido, e.empresa, l.placa) ||
        pedidoTemRomaneio(e.romaneio, l.pedido, e.empresa, l.placa) ||
        pedidoCancelado(e.romaneio, l.pedido, e.empresa, l.placa)) {
        ++e.recusados;
        return;
    }
    // The route's "Veículo não cadastrado." stands for its orders.
    if (e.veiculo == 0) {
        ++e.recusados;
        return;
    }
    inserePedidoRetorno(e.idRetorno, e.empresa, l.placa, rtl::Variant(l.ordem), l.pedido);
    atribuiPedido(l.pedido, e.romaneio, RotaMonitoramento{});
    e.ordem->ligaInteiro(1, l.ordem).ligaInteiro(2, static_cast<qint64>(l.pedido)).executa();
}

void ImportaRetornoRoadnet(const ContextoRetorno& c, const QString& arquivo) {
    // Released on every way out, the unit's reference with it.
    struct Libera {
        ~Libera() { F_ImportacaoRoadnetRotas = nullptr; }
    } libera;
    auto form = std::make_unique<TF_ImportacaoRoadnetRotas>(c.dono);
    F_ImportacaoRoadnetRotas = form.get();
    form->idTipoDespesaPedagio = c.idTipoDespesaPedagio;  // received, not used: Roadnet has no toll
    form->fretePadrao = c.fretePadrao;
    if (form->processaRetorno(arquivo, c.codigoEmpresa) == 0) form->exec();
    if (c.reabreRetornos) c.reabreRetornos();
}
