/*
 * Turns rows of an order list into order and client records, then writes either kind of record to
 * its own workbook. RegistrosRastreador collects the records row by row, asking the database about
 * a client the first time its code appears. One template writes both workbooks, guided by a column
 * table that ties each header to a field of the record. Collecting and writing are separate steps,
 * so the records must be complete before a GravaArquivoRemessa overload receives them. A workbook
 * that cannot be written ends in an abort instead of a return value.
 */
#include "roteirizacao/U_ExportacaoVisilog.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <variant>

#include "base/U_RotinasBD.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/planilha/EscritorPlanilha.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/CamposRemessa.h"
#include "roteirizacao/ProgressoExportacao.h"
#include "roteirizacao/U_ExportacaoGenerica.h"

namespace roteirizacao {

namespace {

// A column of a sheet: its header, its width in Excel's character units and
// the record's field it shows; the field's type gives the cell's.
template <class Registro>
struct ColunaPlanilha {
    const char* titulo;
    double largura;
    // Holds a pointer to a member, not a value, so one table serves every record. A field of a
    // further type needs an alternative here and a branch of its own in escreveLinha, whose last
    // branch takes anything that is neither text nor number as a date.
    std::variant<QString Registro::*, double Registro::*, rtl::TDateTime Registro::*> campo;
};

using P = TPedidoRastreador;
// A column's place in this list is its number in the sheet, for the header, the width and the
// cells alike. Moving or inserting an entry shifts the columns after it.
const std::vector<ColunaPlanilha<P>> COLUNAS_PEDIDOS = {
    {"Documento", 12, &P::Documento},
    {"CNPJ Cliente", 15, &P::CNPJCliente},
    {"Nome", 7, &P::Nome},
    {"Dt. Registro", 15, &P::DTRegistro},
    {"Dt Prevista de Operacao", 26, &P::DTPrevistaOperacao},
    {"Peso", 7, &P::Peso},
    {"Volume", 9, &P::Volume},
    {"Valor", 8, &P::Valor},
    {"Tempo Servico", 16, &P::TempoServico},
    {"Inicio Janela", 16, &P::InicioJanela},
    {"Fim Janela", 13, &P::FimJanela},
    {"Endereco", 11, &P::Endereco},
    {"Numero", 9, &P::Numero},
    {"Bairro", 9, &P::Bairro},
    {"Cidade", 9, &P::Cidade},
    {"Estado (UF)", 14, &P::EstadoUF},
    {"CEP", 6, &P::CEP},
    {"Complemento", 14, &P::Complemento},
    {"Referencia", 13, &P::Referencia},
    {"Longitude", 12, &P::Longitude},
    {"Latitude", 11, &P::Latitude},
    {"Obs.", 7, &P::Obs},
    {"Tipo Trans (D,I)", 19, &P::TipoTrans},
    {"Tipo Operacao", 16, &P::TipoOperacao},
};

using C = TClienteRastreador;
// Read in the same way as the order columns, by position, but several fields that both sheets have
// stand at different places: "Latitude" comes before "Longitude" here and after it in the order
// sheet.
const std::vector<ColunaPlanilha<C>> COLUNAS_CLIENTES = {
    {"ID_Entrada", 13, &C::IDEntrada},
    {"CNPJ", 7, &C::CNPJ},
    {"Nome", 7, &C::Nome},
    {"Endereco", 11, &C::Endereco},
    {"Numero", 9, &C::Numero},
    {"Referencia", 13, &C::Referencia},
    {"Bairro", 9, &C::Bairro},
    {"Cidade", 9, &C::Cidade},
    {"Estado (UF)", 14, &C::EstadoUF},
    {"CEP", 6, &C::CEP},
    {"Interface", 12, &C::Interfac},
    {"Complemento", 14, &C::Complemento},
    {"Latitude", 11, &C::Latitude},
    {"Longitude", 12, &C::Longitude},
    {"Tipo Transp (D,I)", 20, &C::TipoTransp},
    {"Dt. Registro", 15, &C::DTRegistro},
    {"Inicio Janela", 16, &C::InicioJanela},
    {"Fim Janela", 13, &C::FimJanela},
    {"Tempo Servico", 16, &C::TempoServico},
    {"Cod. Setor", 13, &C::CodSetor},
    {"Descr. Setor", 15, &C::DescSetor},
    {"Cod. SubSetor", 16, &C::CodSubSetor},
    {"Descr. SubSetor", 18, &C::DescSubSetor},
    {"Cod Regiao", 13, &C::CodRegiao},
    {"Descr. Regiao", 16, &C::DescRegiao},
    {"Obs.", 7, &C::Obs},
    {"Endere. Transp", 17, &C::EndereTransp},
    {"Num. Transp", 14, &C::NumTransp},
    {"CEP Transp", 13, &C::CepTransp},
    {"Bairro Transp", 16, &C::BairroTransp},
    {"Cidade Transp", 16, &C::CidadeTransp},
    {"Estado (UF) Transp", 21, &C::EstadoUFTransp},
    {"Complemento Transp", 21, &C::ComplemTransp},
    {"Nome Transp", 14, &C::NomeTransp},
    {"Latitude Transp", 18, &C::LatitudeTransp},
    {"Longitude Transp", 19, &C::LongitudeTransp},
};

const QString SOBRESCREVE =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

// Hides the panel before the abort, because nothing after the call runs in the caller. Without a
// warning text it ends silently, as after the user's refusal to overwrite.
[[noreturn]] void semPlanilha(ProgressoExportacao& progresso, const QString& aviso = {}) {
    if (!aviso.isEmpty()) progresso.mensagem(TipoMensagem::Aviso, aviso);
    progresso.esconde();
    rtl::Abort();
}

template <class Registro>
void escreveLinha(planilha::EscritorPlanilha& escritor, int linha, const Registro& r,
                  const std::vector<ColunaPlanilha<Registro>>& colunas) {
    for (int c = 0; c < int(colunas.size()); ++c) {
        std::visit(
            [&](auto campo) {
                const auto& valor = r.*campo;
                using Tipo = std::decay_t<decltype(valor)>;
                // The branch is picked at compile time for each field type, so each cell is
                // written through the call that suits its type and numbers and dates do not turn
                // into text.
                if constexpr (std::is_same_v<Tipo, QString>)
                    escritor.escreveTexto(linha, c, valor);
                else if constexpr (std::is_same_v<Tipo, double>)
                    escritor.escreveNumero(linha, c, valor);
                else
                    escritor.escreveData(linha, c, valor, planilha::FormatoData);
            },
            colunas[c].campo);
    }
}

template <class Registro>
QString gravaPlanilha(const std::vector<Registro>& registros, const QString& prefixo, const QString& nomePlanilha,
                      const std::vector<ColunaPlanilha<Registro>>& colunas, const QString& Caminho,
                      ProgressoExportacao& progresso) {
    // The folder is checked before the server's clock is read and a name is built, so an empty
    // setting stops the export before any file is touched.
    exigeCaminhoExportacao(Caminho, progresso);
    progresso.rotulo(QStringLiteral("..."));
    progresso.maximo(static_cast<int>(registros.size()));
    const QString nome = nomeArquivoGenerico(prefixo, DataHoraServidor(), QStringLiteral(".xls"));
    progresso.rotulo(QStringLiteral("Gerando Arquivo ") + nome + QStringLiteral("..."));
    const QString caminho = QDir(Caminho).filePath(nome);
    // Only a "no" to an existing file stops here; the question is not asked when the name is free,
    // as the left side of the test decides first.
    if (QFileInfo::exists(caminho) && !progresso.pergunta(TipoMensagem::Aviso, SOBRESCREVE)) semPlanilha(progresso);

    std::unique_ptr<planilha::EscritorPlanilha> escritor;
    try {
        escritor = planilha::EscritorPlanilha::paraArquivo(caminho);
        escritor->adicionaPlanilha(nomePlanilha);
    } catch (const rtl::Exception&) {
        // Thrown from inside the handler, the abort leaves the function and is not caught by this
        // same try.
        semPlanilha(progresso, QStringLiteral("Erro ao abrir o Excel"));
    }
    for (int i = 0; i < int(registros.size()); ++i) {
        // Headers and widths are set along with the first record, in row 0, and record i goes to
        // row i + 1. An empty list therefore skips this block and still saves a workbook, with the
        // named sheet but no header row.
        if (i == 0) {
            progresso.posicao(0);
            for (int c = 0; c < int(colunas.size()); ++c) {
                escritor->larguraColuna(c, colunas[c].largura);
                escritor->escreveTexto(0, c, QString::fromLatin1(colunas[c].titulo));
            }
        }
        escreveLinha(*escritor, i + 1, registros[i], colunas);
        progresso.posicao(i + 1);
    }
    try {
        escritor->salva();
    } catch (const rtl::Exception&) {
        semPlanilha(progresso, QStringLiteral("Erro ao Salvar o arquivo no caminho ") + caminho);
    }
    return nome;
}

QString texto(const bd::TQuery& lista, const char* coluna, int tamanho = -1) {
    // Line breaks are treated before the cut, so the limit counts the characters that reach the
    // cell. A negative size, the default, keeps the whole text; with 50, a text of 60 characters
    // keeps its first 50.
    const QString t = semQuebras(lista.FieldByName(QString::fromLatin1(coluna)).AsString());
    return tamanho < 0 ? t : t.left(tamanho);
}

double numero(const bd::TQuery& lista, const char* coluna) {
    return lista.FieldByName(QString::fromLatin1(coluna)).AsFloat();
}

}  // namespace

TPedidoRastreador pedidoRastreadorDaLinha(const bd::TQuery& lista) {
    TPedidoRastreador p;
    p.Documento = texto(lista, "SEQUENCIAL_PEDIDO");
    p.CNPJCliente = texto(lista, "CODIGO_CLIENTE");
    p.Nome = texto(lista, "NOME_FANTAZIA", 50);
    const bd::TField& entrega = lista.FieldByName(QStringLiteral("DATA_ENTREGA"));
    // A null delivery date becomes a default TDateTime instead of being converted.
    p.DTPrevistaOperacao = entrega.IsNull() ? rtl::TDateTime() : entrega.AsDateTime();
    p.Peso = numero(lista, "TOTAL_PESO");
    p.Volume = numero(lista, "TOTAL_QTDE");
    p.Valor = numero(lista, "VALOR_TOTAL");
    p.TempoServico = numero(lista, "TEMPO_SERVICO");
    p.Endereco = texto(lista, "ENDERECO", 50);
    p.Numero = texto(lista, "NUMERO");
    p.Bairro = texto(lista, "BAIRRO", 30);
    p.Cidade = texto(lista, "CIDADE", 30);
    p.EstadoUF = texto(lista, "UF");
    p.CEP = texto(lista, "CEP");
    p.situacaoPedido = texto(lista, "SITUACAO");
    p.situacaoIntegracao = QStringLiteral("E");
    return p;
}

// The caller decides IDEntrada, because the row alone does not tell whether the client is new to
// the integration. NOME, the sales region's description, goes to DescRegiao, while the client's
// own name comes from RAZAO_SOCIAL.
TClienteRastreador clienteRastreadorDaLinha(const bd::TQuery& lista, const QString& IDEntrada) {
    TClienteRastreador c;
    c.IDEntrada = IDEntrada;
    c.CNPJ = texto(lista, "CODIGO_CLIENTE");
    c.Nome = texto(lista, "RAZAO_SOCIAL", 50);
    c.Endereco = texto(lista, "ENDERECO", 50);
    c.Numero = texto(lista, "NUMERO");
    c.Bairro = texto(lista, "BAIRRO", 30);
    c.Cidade = texto(lista, "CIDADE", 30);
    c.EstadoUF = texto(lista, "UF");
    c.CEP = texto(lista, "CEP");
    c.CodRegiao = texto(lista, "SEQUENCIAL_REGIAO_VENDA");
    c.DescRegiao = texto(lista, "NOME", 30);
    c.situacaoIntegracao = QStringLiteral("E");
    return c;
}

RegistrosRastreador::RegistrosRastreador(bool reenvio)
    : reenvio_(reenvio),
      Q_VerificaClienteIntegrado(QStringLiteral("SELECT SITUACAO_INTEGRACAO FROM KAVRO_VEN.CLIENTE_INTEGRACAO\n"
                                                " WHERE CODIGO_CLIENTE = :CODIGO_CLIENTE")) {}

// temLinha keeps two cases apart that the returned text cannot: no integration row, and a row
// whose status is empty. The query is closed before the parameter changes, and the status is
// copied out before it is closed again.
QString RegistrosRastreador::situacaoIntegrada(qint64 cliente, bool& temLinha) {
    Q_VerificaClienteIntegrado.Close();
    Q_VerificaClienteIntegrado.ParamByName(QStringLiteral("CODIGO_CLIENTE")).SetAsLargeInt(cliente);
    Q_VerificaClienteIntegrado.Open();
    temLinha = !Q_VerificaClienteIntegrado.IsEmpty();
    const QString situacao = temLinha ? Q_VerificaClienteIntegrado.Fields(0).AsString() : QString();
    Q_VerificaClienteIntegrado.Close();
    return situacao;
}

// Adds the order first, so a repeated client never costs an order. On the pending list, rows for
// clients 10, 10 and 20, where 10 has no integration row and 20 reads "E", give three orders and a
// single client record, 10 with "I".
void RegistrosRastreador::adicionaLinha(const bd::TQuery& lista) {
    pedidos.push_back(pedidoRastreadorDaLinha(lista));
    const QString codigo = pedidos.back().CNPJCliente;
    if (codigos_.contains(codigo)) return;
    // Marked before the status is known, so a client that is left out is not looked up again on
    // its next order.
    codigos_.insert(codigo);
    QString entrada = QStringLiteral("A");
    if (!reenvio_) {
        bool temLinha = false;
        const QString situacao =
            situacaoIntegrada(lista.FieldByName(QStringLiteral("CODIGO_CLIENTE")).AsLargeInt(), temLinha);
        // Without a row the client is new and enters with "I". With one, "P" keeps the "A" set
        // above, and another status, an empty one included, leaves the client out while its order
        // stays.
        if (!temLinha)
            entrada = QStringLiteral("I");
        else if (situacao != QLatin1String("P"))
            return;
    }
    clientes.push_back(clienteRastreadorDaLinha(lista, entrada));
}

}  // namespace roteirizacao

// The overloads differ in the file prefix, the sheet name and the column table; the type of the
// record list chooses between them.
QString GravaArquivoRemessa(const std::vector<TPedidoRastreador>& pedidos, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso) {
    return roteirizacao::gravaPlanilha(pedidos, QStringLiteral("PED"), QStringLiteral("Pedidos_xls"),
                                       roteirizacao::COLUNAS_PEDIDOS, Caminho, progresso);
}

QString GravaArquivoRemessa(const std::vector<TClienteRastreador>& clientes, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso) {
    return roteirizacao::gravaPlanilha(clientes, QStringLiteral("CLI"), QStringLiteral("Clientes_xls"),
                                       roteirizacao::COLUNAS_CLIENTES, Caminho, progresso);
}
