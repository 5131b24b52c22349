#pragma once
// The ERP's slips as the demonstration shows them: the day's titles of Serra
// Azul and what the slip component does with them.
#include <QMainWindow>

#include "boleto/cbTitulo.h"

class QListWidget;

namespace host {

class JanelaBoletos : public QMainWindow {
    Q_OBJECT
public:
    // `raiz`: the demonstration's folder (its authority, its export folder,
    // the planners' answers, beside which it writes bank 341's return of its
    // titles).
    explicit JanelaBoletos(const QString& raiz, QWidget* pai = nullptr);

    boleto::TcbTitulo& tituloAtual();
    void visualizar();
    void imprimir();
    QString salvarPdf();
    QString gerarRemessa();
    void lerRetorno();
    // The report of a bank's return file, as "Ler retorno..." shows it.
    QStringList relatorioRetorno(const QString& arquivo);
    void cobrancaPix();
    // The return written at the start; empty when it could not be.
    const QString& arquivoRetorno() const { return arquivoRetorno_; }

private:
    void executa(const std::function<void()>& acao);
    void atualizaLista();

    QString pastaExportacao_;
    QString arquivoRetorno_;
    boleto::TcbTituloList titulos_;
    QListWidget* lista_ = nullptr;
};

}  // namespace host
