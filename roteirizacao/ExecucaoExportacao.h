#pragma once
// The frame of a router file writer over its queries: errors turned into the
// user's message, the queries opened for the company, the items read once
// for every order, the records written row by row with the progress.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>

#include "roteirizacao/ProgressoExportacao.h"

namespace bd {
class TQuery;
}

namespace roteirizacao {

class ArquivoRemessa;

// Runs `corpo`, closes the queries whatever happens, and turns any error
// into the error message "Não foi possível gerar o arquivo de remessa para
// <oQue>! " + line break + "Ocorreu o seguinte erro: " + the error's text,
// after which the panel is hidden and the silent abort ends the operation,
// so that no caller records orders without a complete file.
void executaExportacao(const QString& oQue, std::initializer_list<bd::TQuery*> consultas,
                       ProgressoExportacao& progresso, const std::function<void()>& corpo);

// Closes the query, sets CODIGO_EMPRESA (as a number) when asked, opens it.
void abreConsultaEmpresa(bd::TQuery& consulta, int CodigoEmpresa, bool comEmpresa = true);

// The items of every order of a run, read by one run of the item query
// (closed, its CODIGO_EMPRESA set, opened), whose rows come by order: one
// query per order would cost a statement and its rows' set-up each time.
class ItensDosPedidos {
public:
    ItensDosPedidos(bd::TQuery& Itens, int CodigoEmpresa);
    // The item rows of the order query's current row, in the item query's
    // order: the item query stands on each in turn while `item` runs.
    void percorre(const bd::TQuery& pedido, const std::function<void(const bd::TQuery&)>& item);

private:
    struct Faixa {
        int primeira = 0, quantas = 0;
    };
    bd::TQuery& itens_;
    QHash<qint64, Faixa> faixas_;
};

// The rows of an open query, each written as a record by `linha`, with the
// progress of the frame: label "...", maximum the record count, then
// "Gerando arquivo <name>..." and the position before each row.
void gravaLinhasConsulta(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso,
                         const std::function<QString(const bd::TQuery&)>& linha);
// The same, each record's Windows-1252 bytes appended by `linha` to the
// file's bytes it is handed.
void gravaLinhasConsulta(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso,
                         const std::function<void(const bd::TQuery&, QByteArray&)>& linha);

}  // namespace roteirizacao
