/*
 * Fills a table with the load records of companies that use a monitoring service, and opens the
 * trip-monitoring form on the chosen one. atualizaLista builds the table and romaneios_ in one
 * pass over a query, so row n and element n describe the same record. abreSelecionado depends on
 * that pairing to turn the current row into a company and a record number. The form does not
 * block, so its finished signal brings control back to atualizaLista. The constructor already runs
 * the query, so the "Data_Base" connection has to exist before a window is created.
 */
#include "host/monitoramento/JanelaMonitoramento.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "monitoramento/ServicoMonitoramento.h"
#include "monitoramento/janelas/U_IntegracaoMonitoramentoViagens.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/ui/Guarda.h"

namespace host {

JanelaMonitoramento::JanelaMonitoramento(QWidget* pai) : QMainWindow(pai) {
    setWindowTitle(QStringLiteral("Kavro ERP - Monitoramento de viagens"));
    resize(860, 320);
    auto* central = new QWidget(this);
    auto* caixa = new QVBoxLayout(central);
    lista_ = new QTableWidget(0, 6);
    lista_->setObjectName(QStringLiteral("lstRomaneios"));
    lista_->setHorizontalHeaderLabels({QStringLiteral("Empresa"), QStringLiteral("Romaneio"), QStringLiteral("Serviço"),
                                       QStringLiteral("Placa"), QStringLiteral("Motorista"),
                                       QStringLiteral("Monitoramento")});
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->verticalHeader()->hide();
    lista_->horizontalHeader()->setStretchLastSection(true);
    caixa->addWidget(lista_);
    auto* botoes = new QHBoxLayout;
    auto* abre = new QPushButton(QStringLiteral("&Monitoramento..."));
    abre->setObjectName(QStringLiteral("btnMonitoramento"));
    auto* atualiza = new QPushButton(QStringLiteral("&Atualizar"));
    atualiza->setObjectName(QStringLiteral("btnAtualizar"));
    botoes->addStretch();
    botoes->addWidget(atualiza);
    botoes->addWidget(abre);
    caixa->addLayout(botoes);
    setCentralWidget(central);
    ui::conecta(abre, &QPushButton::clicked, this, [this] { abreSelecionado(); });
    // The row and column the signal carries are dropped; abreSelecionado reads the table's current
    // row, which the double click has already set.
    ui::conecta(lista_, &QTableWidget::cellDoubleClicked, this, [this] { abreSelecionado(); });
    ui::conecta(atualiza, &QPushButton::clicked, this, [this] { atualizaLista(); });
    atualizaLista();
    // atualizaLista restores only an earlier selection, and the first fill has none, so the first
    // row is chosen here. On an empty table this does nothing.
    lista_->selectRow(0);
}

QList<JanelaMonitoramento::Romaneio> JanelaMonitoramento::romaneios() const { return romaneios_; }

void JanelaMonitoramento::atualizaLista() {
    // The services' letters and the load-record columns where they keep their ids.
    QStringList letras, colunasId;
    // Each letter is quoted for the IN list, and each id column brings its own leading comma so
    // that it can follow STATUS directly. With letters A and B, where only B has a column X, the
    // lists become 'A', 'B' and ", R.X".
    for (const monitoramento::DescricaoServico& s : monitoramento::servicosMonitoramento()) {
        letras << QStringLiteral("'%1'").arg(QLatin1String(s.letra));
        if (s.colunaId) colunasId << QStringLiteral(", R.") + QLatin1String(s.colunaId);
    }
    bd::TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The SUBSTR pads the company code to two digits, so company 7 shows as 07. The left joins
    // keep records that have no vehicle or driver yet, with those cells blank. The COALESCE on
    // SITUACAO lets a null through, since comparing null with 'C' would drop the row.
    q.SQL().Add(
        QStringLiteral(
            "SELECT R.CODIGO_EMPRESA, ' ' || SUBSTR('00' || R.CODIGO_EMPRESA, -2) || ' - ' || E.RAZAO_SOCIAL AS "
            "EMPRESA,\n"
            "       R.SEQUENCIAL_ROMANEIO, PA.LAYOUT_INTEGRACAO, EQ.NUMERO_PLACA, F.NOME,\n"
            "       COALESCE(R.STATUS_MONITORAMENTO, 0) AS STATUS%1\n"
            "FROM KAVRO_VEN.ROMANEIO R\n"
            "JOIN KAVRO_VEN.PARAMETROS PA ON PA.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
            "JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
            "LEFT JOIN KAVRO_FRO.EQUIPAMENTO EQ ON EQ.CODIGO_EQUIPAMENTO = R.CODIGO_VEICULO\n"
            "LEFT JOIN KAVRO_RH.FUNCIONARIO F ON F.CODIGO_FUNCIONARIO = R.CODIGO_MOTORISTA\n"
            "WHERE PA.LAYOUT_INTEGRACAO IN (%2) AND \"KAVRO.PERMISSAO_EMPRESA\"(R.CODIGO_EMPRESA) = 1\n"
            "  AND COALESCE(R.SITUACAO, ' ') <> 'C'\n"
            "ORDER BY R.CODIGO_EMPRESA, R.SEQUENCIAL_ROMANEIO")
            .arg(colunasId.join(QString()), letras.join(QStringLiteral(", "))));
    q.Open();
    // The current row has to be read before the table is emptied, which resets it to -1. Opening
    // the query first also means that an exception there leaves the old list whole.
    const int atual = lista_->currentRow();
    romaneios_.clear();
    lista_->setRowCount(0);
    for (q.First(); !q.Eof(); q.Next()) {
        auto texto = [&q](const char* campo) { return q.FieldByName(QLatin1String(campo)).AsString(); };
        // The query reads only the services' letters.
        const monitoramento::DescricaoServico& servico = *monitoramento::descricaoServico(texto("LAYOUT_INTEGRACAO"));
        // This append and the insertRow below must stay in step, one of each per record, or a row
        // would open another record.
        romaneios_ << Romaneio{q.FieldByName(QStringLiteral("CODIGO_EMPRESA")).AsInteger(),
                               q.FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).AsLargeInt()};
        const int linha = lista_->rowCount();
        lista_->insertRow(linha);
        // The order follows the six column headers set in the constructor. A service without an id
        // column hands an empty text to situacaoRomaneio, because the query did not select one for
        // it.
        const QStringList celulas = {
            texto("EMPRESA"),
            texto("SEQUENCIAL_ROMANEIO"),
            QLatin1String(servico.nome),
            texto("NUMERO_PLACA"),
            texto("NOME"),
            monitoramento::situacaoRomaneio(servico, q.FieldByName(QStringLiteral("STATUS")).AsInteger(),
                                            servico.colunaId ? texto(servico.colunaId) : QString())};
        // The table takes ownership of each item, and setRowCount(0) deletes them at the next
        // refresh.
        for (int c = 0; c < celulas.size(); ++c) lista_->setItem(linha, c, new QTableWidgetItem(celulas[c]));
    }
    lista_->resizeColumnsToContents();
    // The selection comes back by position, not by key. If row 4 was current and only three rows
    // remain, nothing is selected.
    if (atual >= 0 && atual < lista_->rowCount()) lista_->selectRow(atual);
}

void JanelaMonitoramento::abreSelecionado() {
    const int linha = lista_->currentRow();
    // The current row is -1 when nothing is selected, as on an empty list.
    if (linha < 0 || linha >= romaneios_.size()) return;
    abreMonitoramento(romaneios_[linha].empresa, romaneios_[linha].romaneio);
}

TF_IntegracaoMonitoramentoViagens* JanelaMonitoramento::abreMonitoramento(int empresa, qint64 romaneio) {
    auto* form = new TF_IntegracaoMonitoramentoViagens(this);
    // The pointer returned to the caller is good only until the form is closed; after that Qt
    // deletes the form.
    form->setAttribute(Qt::WA_DeleteOnClose);
    // What its creator sets before showing it: the company and the load record.
    form->nucleo().vCodigoEmpresa = empresa;
    // The form keeps the number as a double, which holds whole numbers exactly up to 2^53.
    form->nucleo().vSequencialRomaneio = double(romaneio);
    // Closed, it leaves the load record's new state to the list.
    connect(form, &QDialog::finished, this, [this] { ui::executaHandler([this] { atualizaLista(); }); });
    form->show();
    return form;
}

}  // namespace host
