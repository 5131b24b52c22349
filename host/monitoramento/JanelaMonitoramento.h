#pragma once
// The ERP's trip monitoring as the demonstration shows it: the load records
// of the companies that follow their trips with an outside service, and the
// trip-monitoring window with its operations panel on the one chosen.
#include <QList>
#include <QMainWindow>
#include <QString>

class QTableWidget;
class TF_IntegracaoMonitoramentoViagens;

namespace host {

class JanelaMonitoramento : public QMainWindow {
    Q_OBJECT
public:
    // Reads the database "Data_Base" of the session that opened it.
    explicit JanelaMonitoramento(QWidget* pai = nullptr);

    struct Romaneio {
        int empresa = 0;
        qint64 romaneio = 0;
    };
    QList<Romaneio> romaneios() const;  // as listed
    void atualizaLista();

    // The trip-monitoring window on a load record, shown with its load-record
    // and operations panels; it is released when closed.
    TF_IntegracaoMonitoramentoViagens* abreMonitoramento(int empresa, qint64 romaneio);

private:
    void abreSelecionado();

    QTableWidget* lista_ = nullptr;
    QList<Romaneio> romaneios_;
};

}  // namespace host
