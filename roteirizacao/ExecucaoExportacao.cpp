/*
 * Gives the router file writers their common steps: opening queries for a company, finding the
 * items of each order, and writing one record per row with progress. A writer runs its whole body
 * inside executaExportacao, which closes its queries at the end and turns an error into a message
 * followed by an abort. Items are indexed once by order key and then reached by row number.
 */
#include "roteirizacao/ExecucaoExportacao.h"

#include <exception>

#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/U_ArquivoRemessa.h"

namespace roteirizacao {

void executaExportacao(const QString& oQue, std::initializer_list<bd::TQuery*> consultas,
                       ProgressoExportacao& progresso, const std::function<void()>& corpo) {
    // Declared outside the try, so the queries are closed after the error message is shown, as the
    // abort unwinds the function.
    struct Fecha {
        std::initializer_list<bd::TQuery*> consultas;
        ~Fecha() {
            for (bd::TQuery* q : consultas) q->Close();
        }
    } fecha{consultas};
    QString erro;
    try {
        corpo();
        return;
    } catch (const rtl::Exception& e) {
        erro = e.Message();
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
    }
    progresso.mensagem(TipoMensagem::Erro, QStringLiteral("Não foi possível gerar o arquivo de remessa para %1! \n"
                                                          "Ocorreu o seguinte erro: %2")
                                               .arg(oQue, erro));
    progresso.esconde();
    // The abort leaves by exception, so a normal return to the caller means the body finished.
    rtl::Abort();
}

void abreConsultaEmpresa(bd::TQuery& consulta, int CodigoEmpresa, bool comEmpresa) {
    consulta.Close();
    if (comEmpresa) consulta.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    consulta.Open();
}

ItensDosPedidos::ItensDosPedidos(bd::TQuery& Itens, int CodigoEmpresa) : itens_(Itens) {
    abreConsultaEmpresa(Itens, CodigoEmpresa);
    const bd::TField& pedido = Itens.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"));
    faixas_.reserve(Itens.RecordCount());
    int linha = 0;
    for (Itens.First(); !Itens.Eof(); Itens.Next(), ++linha) {
        // A new key starts at zero, and only its first row sets primeira. Rows of orders 7, 7, 9
        // give 7 = (0, 2) and 9 = (2, 1). This works only while the rows of an order are adjacent.
        Faixa& f = faixas_[pedido.AsLargeInt()];
        if (f.quantas++ == 0) f.primeira = linha;
    }
}

void ItensDosPedidos::percorre(const bd::TQuery& pedido, const std::function<void(const bd::TQuery&)>& item) {
    const auto f = faixas_.constFind(pedido.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
    // An order without items is passed over and the callback is not called.
    if (f == faixas_.cend()) return;
    for (int i = 0; i < f->quantas; ++i) {
        // Record numbers start at 1 while primeira counts from 0, hence the added 1.
        itens_.SetRecNo(f->primeira + i + 1);
        item(itens_);
    }
}

namespace {

template <class Linha>
void gravaLinhas(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso, const Linha& adiciona) {
    progresso.rotulo(QStringLiteral("..."));
    progresso.maximo(consulta.RecordCount());
    progresso.rotulo(QStringLiteral("Gerando arquivo ") + arquivo.nome() + QStringLiteral("..."));
    int escritos = 0;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        progresso.posicao(escritos);
        adiciona();
        ++escritos;
    }
    // Reached only after the last row: an error in a row skips this write.
    arquivo.grava();
}

}  // namespace

void gravaLinhasConsulta(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso,
                         const std::function<QString(const bd::TQuery&)>& linha) {
    gravaLinhas(consulta, arquivo, progresso, [&] { arquivo.adiciona(linha(consulta)); });
}

void gravaLinhasConsulta(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso,
                         const std::function<void(const bd::TQuery&, QByteArray&)>& linha) {
    gravaLinhas(consulta, arquivo, progresso,
                [&] { arquivo.adicionaWindows1252([&](QByteArray& bytes) { linha(consulta, bytes); }); });
}

}  // namespace roteirizacao
