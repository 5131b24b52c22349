#pragma once
// A grid of two levels over two queries: each row of the master query is a
// row of the top level and, expanded, shows under it a table of the detail
// query's rows linked to it by a field (the detail query holds every row of
// every master row, in its own order). The master level is the query's
// current row as in GradeDados; its tick columns are posted at once and
// reported with the value they replaced. The detail level is read-only and
// keeps the query's order.
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "plataforma/ui/ModeloGrade.h"

class QTableView;
class QTreeView;

namespace bd {
class TQuery;
}

namespace ui {

class ModeloMestreDetalhe;
class VisaoDetalhe;

class GradeMestreDetalhe : public QWidget {
    Q_OBJECT
public:
    explicit GradeMestreDetalhe(QWidget* pai = nullptr);
    ~GradeMestreDetalhe() override;

    void defineMestre(bd::TQuery& mestre, std::vector<ColunaGrade> colunas);
    void defineDetalhe(bd::TQuery& detalhe, std::vector<ColunaGrade> colunas, const QString& campoLigacao);

    ModeloGrade& modeloMestre() const { return *mestre_; }
    ModeloGrade& modeloDetalhe() const { return *detalhe_; }
    QTreeView* arvore() const { return arvore_; }

    // After the master (or the detail) query opened or closed.
    void atualizaMestre();
    void atualizaDetalhe();
    // After code changed values of the master rows in memory.
    void redesenha();

    void expande(int linhaMestre);
    void expandeTodos();
    // The details of a master row, once it was expanded; nullptr before.
    QTableView* tabelaDetalhe(int linhaMestre) const;
    // The detail query's rows (from 0) under a master row, in order.
    std::vector<int> linhasDetalhe(int linhaMestre) const;

    void mostraColunaMestre(const QString& campo, bool mostrar);
    void mostraColunaDetalhe(const QString& campo, bool mostrar);
    bool colunaDetalheVisivel(const QString& campo) const { return !detalheOcultas_.count(campo); }

Q_SIGNALS:
    // The user changed the tick of column `coluna` of a master row, which the
    // master query already holds; `anterior` is the tick it replaced.
    void marcacaoAlterada(int linhaMestre, int coluna, int anterior);

private:
    friend class ModeloMestreDetalhe;
    void criaTabelaDetalhe(int linhaMestre);
    void ajustaTabelaDetalhe(QTableView* tabela);
    int alturaDetalhe(int linhaMestre) const;
    void ajustaLarguras();

    QTreeView* arvore_;
    std::unique_ptr<ModeloGrade> mestre_;
    std::unique_ptr<ModeloGrade> detalhe_;
    std::unique_ptr<ModeloMestreDetalhe> modelo_;
    QString campoLigacao_;
    std::map<int, QPointer<QTableView>> tabelas_;
    std::set<QString> detalheOcultas_;
};

}  // namespace ui
