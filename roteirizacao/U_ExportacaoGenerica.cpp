/*
 * Turns records already in memory into text files of fixed-width lines. Both GravaArquivoRemessa
 * overloads hand gravaGenerico a file prefix and a function that makes one line of one record. It
 * checks the folder, names the file by the server's clock, collects the lines and writes them in
 * one call. PreencheEsquerda and PreencheDireita fit a text to a field's width.
 */
#include "roteirizacao/U_ExportacaoGenerica.h"

#include <QDir>
#include <QStringList>

#include "base/U_RotinasBD.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "roteirizacao/ProgressoExportacao.h"
#include "roteirizacao/U_RegistrosIntegracao.h"

QString PreencheEsquerda(const QString& Texto, const QString& Preenchimento, int Tamanho) {
    QString r = Texto;
    // An empty fill would never lengthen the text and the loop would not end, so a short text is
    // then left short. With fill "0" and Tamanho 5, "42" becomes "00042" and "1234567" is cut to
    // "12345".
    if (!Preenchimento.isEmpty())
        while (r.size() < Tamanho) r.prepend(Preenchimento);
    return r.left(Tamanho);
}

QString PreencheDireita(const QString& Texto, const QString& Preenchimento, int Tamanho) {
    QString r = Texto;
    if (!Preenchimento.isEmpty())
        while (r.size() < Tamanho) r.append(Preenchimento);
    return r.left(Tamanho);
}

namespace roteirizacao {

const QString MENSAGEM_SEM_CAMINHO = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" nos Parâmetros Venda aba "
    "\"Roteirização\". Por favor verifique.");

void exigeCaminhoExportacao(const QString& Caminho, ProgressoExportacao& progresso) {
    // Trimming serves the test alone; the folder is later used just as it was given.
    if (!Caminho.trimmed().isEmpty()) return;
    progresso.mensagem(TipoMensagem::Erro, MENSAGEM_SEM_CAMINHO);
    progresso.esconde();
    rtl::Abort();
}

QString nomeArquivoGenerico(const QString& prefixo, rtl::TDateTime servidor, const QString& extensao) {
    QString data = rtl::DateTimeToStr(servidor);
    // A slash would be read as a folder separator, and Windows does not allow a colon in a file
    // name.
    data.remove(u'/').remove(u':').replace(u' ', u'_');
    return prefixo + data + extensao;
}

namespace {

template <class Registro, class Linha>
QString gravaGenerico(const std::vector<Registro>& registros, const QString& prefixo, const QString& Caminho,
                      ProgressoExportacao& progresso, Linha linha) {
    // Must come first: the abort then leaves before the server is asked for its time and before a
    // line is built.
    exigeCaminhoExportacao(Caminho, progresso);
    progresso.rotulo(QStringLiteral("..."));
    progresso.maximo(static_cast<int>(registros.size()));
    const QString nome = nomeArquivoGenerico(prefixo, DataHoraServidor());
    progresso.rotulo(QStringLiteral("Gerando Arquivo ") + nome + QStringLiteral("..."));
    QStringList linhas;
    for (size_t i = 0; i < registros.size(); ++i) {
        progresso.posicao(static_cast<int>(i));
        linhas << linha(registros[i]);
    }
    // Written only after the last line is made, so an exception in `linha` leaves the folder
    // untouched.
    rtl::gravaArquivoTexto(QDir(Caminho).filePath(nome), linhas);
    return nome;
}

}  // namespace

}  // namespace roteirizacao

QString GravaArquivoRemessa(const std::vector<TPedidoRoteirizador>& pedidos, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso) {
    return roteirizacao::gravaGenerico(pedidos, QStringLiteral("PED"), Caminho, progresso,
                                       [](const TPedidoRoteirizador& p) {
                                           // Nothing is padded or separated here: the record's
                                           // fields must already have their full widths, or the
                                           // later columns shift.
                                           return p.idCliente + p.numeroPedido + p.pedidoInativo + p.peso + p.volume;
                                       });
}

QString GravaArquivoRemessa(const std::vector<TClienteRoteirizador>& clientes, const QString& Caminho,
                            roteirizacao::ProgressoExportacao& progresso) {
    return roteirizacao::gravaGenerico(
        clientes, QStringLiteral("CLI"), Caminho, progresso, [](const TClienteRoteirizador& c) {
            return c.id + c.nome + c.endereco + c.cidade + c.estado + c.cep + c.telefone + c.fax;
        });
}
