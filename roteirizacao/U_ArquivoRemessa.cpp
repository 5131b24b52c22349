#include "roteirizacao/U_ArquivoRemessa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "base/U_RotinasBD.h"
#include "base/U_RotinasTexto.h"
#include "plataforma/bd/TQuery.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/GravacaoAtomica.h"

namespace {

// FormataCampo's field appended to `destino` in one step: trimmed of blanks
// and control characters at both ends (as the router files want it), line
// breaks and tabs inside it as blanks, then cut or filled to its width.
// These fields are written by the hundred thousand in a run.
void acrescentaCampo(QString& destino, QStringView texto, QChar tipo, int tamanho, bool corta) {
    qsizetype inicio = 0, fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= u' ') ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= u' ') --fim;
    const qsizetype largura = tamanho < 0 ? 0 : tamanho;
    const qsizetype copiados = corta ? std::min(fim - inicio, largura) : fim - inicio;
    const qsizetype falta = std::max<qsizetype>(largura - copiados, 0);
    const bool numerico = tipo == u'N';
    const qsizetype antes = destino.size();
    destino.resize(antes + falta + copiados);
    QChar* d = destino.data() + antes;
    if (numerico) d = std::fill_n(d, falta, QChar(u'0'));
    for (const QChar c : texto.sliced(inicio, copiados))
        *d++ = c == u'\r' || c == u'\n' || c == u'\t' ? QChar(u' ') : c;
    if (!numerico) std::fill_n(d, falta, QChar(u' '));
}

}  // namespace

QString FormataCampo(const QString& Texto, QChar Tipo, int Tamanho, bool Corta) {
    QString campo;
    acrescentaCampo(campo, Texto, Tipo, Tamanho, Corta);
    return campo;
}

namespace roteirizacao {

QString SemQuebras(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    return r;
}

QString CampoDelimitado(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        if (c == u';' || c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    return r;
}

QString LinhaDelimitada(const QStringList& campos) {
    QStringList limpos;
    limpos.reserve(campos.size());
    for (const QString& c : campos) limpos << CampoDelimitado(c);
    return limpos.join(u';');
}

ArquivoRemessa::ArquivoRemessa(const QString& Caminho, const QString& prefixo) : pasta_(Caminho) {
    if (!QDir().mkpath(Caminho))
        throw rtl::Exception(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(Caminho)));
    const QString data = TrocaCaractere(rtl::DateToStr(DataHoraServidor()), u'/', u'-');
    base_ = prefixo + u'-' + data;
    nome_ = escolheNome();
}

QString ArquivoRemessa::candidato(int contador) const {
    QString arquivo = base_;
    if (contador > 0) arquivo += u'_' + QString::number(contador);
    arquivo += QStringLiteral(".txt");
    // The folder as the settings give it; the separator only when it has none.
    if (pasta_.endsWith(u'/') || pasta_.endsWith(QDir::separator())) return pasta_ + arquivo;
    return pasta_ + QDir::separator() + arquivo;
}

QString ArquivoRemessa::escolheNome() const {
    int contador = 0;
    while (QFileInfo::exists(candidato(contador))) ++contador;
    return candidato(contador);
}

void ArquivoRemessa::adiciona(const QString& linha) {
    rtl::acrescentaWindows1252(conteudo_, linha);
    conteudo_ += "\r\n";
}

void ArquivoRemessa::grava() {
    // A file that appeared meanwhile under the chosen name keeps it, and this
    // one takes the next free name.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        if (rtl::GravaAtomico(nome_, conteudo_, rtl::Substituicao::NuncaSubstitui,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::ReadOther))
            return;
        nome_ = escolheNome();
    }
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                             .arg(QDir::toNativeSeparators(nome_), QStringLiteral("o arquivo não pôde ser renomeado.")));
}

ArquivosDaExecucao::~ArquivosDaExecucao() {
    if (mantidos_) return;
    for (const QString& c : caminhos_) QFile::remove(c);
}

const QString& ArquivosDaExecucao::adiciona(const QString& caminho) {
    if (!caminho.isEmpty()) caminhos_ << caminho;
    return caminho;
}

void ExecutaExportacao(const QString& oQue, std::initializer_list<bd::TQuery*> consultas,
                       ProgressoExportacao& progresso, const std::function<void()>& corpo) {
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
    rtl::Abort();
}

void AbreConsultaEmpresa(bd::TQuery& consulta, int CodigoEmpresa, bool comEmpresa) {
    consulta.Close();
    if (comEmpresa) consulta.ParamByName(QStringLiteral("CODIGO_EMPRESA")).SetAsFloat(CodigoEmpresa);
    consulta.Open();
}

ItensDosPedidos::ItensDosPedidos(bd::TQuery& Itens, int CodigoEmpresa) : itens_(Itens) {
    AbreConsultaEmpresa(Itens, CodigoEmpresa);
    const bd::TField& pedido = Itens.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"));
    faixas_.reserve(Itens.RecordCount());
    int linha = 0;
    for (Itens.First(); !Itens.Eof(); Itens.Next(), ++linha) {
        Faixa& f = faixas_[pedido.AsLargeInt()];
        if (f.quantas++ == 0) f.primeira = linha;
    }
}

void ItensDosPedidos::percorre(const bd::TQuery& pedido, const std::function<void(const bd::TQuery&)>& item) {
    const auto f = faixas_.constFind(pedido.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO")).AsLargeInt());
    if (f == faixas_.cend()) return;
    for (int i = 0; i < f->quantas; ++i) {
        itens_.SetRecNo(f->primeira + i + 1);
        item(itens_);
    }
}

void GravaLinhasConsulta(bd::TQuery& consulta, ArquivoRemessa& arquivo, ProgressoExportacao& progresso,
                         const std::function<QString(const bd::TQuery&)>& linha) {
    progresso.rotulo(QStringLiteral("..."));
    progresso.maximo(consulta.RecordCount());
    progresso.rotulo(QStringLiteral("Gerando arquivo ") + arquivo.nome() + QStringLiteral("..."));
    int escritos = 0;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        progresso.posicao(escritos);
        arquivo.adiciona(linha(consulta));
        ++escritos;
    }
    arquivo.grava();
}

QString Campo(const bd::TQuery& consulta, const char* coluna, QChar tipo, int tamanho, bool limpa) {
    const QString texto = consulta.FieldByName(QString::fromLatin1(coluna)).AsString();
    return FormataCampo(limpa ? RemoveAcentos(texto, true) : texto, tipo, tamanho, true);
}

QString Preenchimento(QChar tipo, int tamanho) { return FormataCampo(QString(), tipo, tamanho, true); }

RegistroFixo::RegistroFixo(const bd::TQuery& consulta, qsizetype tamanho) : consulta_(consulta) {
    linha_.reserve(tamanho);
}

RegistroFixo& RegistroFixo::campo(const QString& coluna, QChar tipo, int tamanho) {
    acrescentaCampo(linha_, consulta_.FieldByName(coluna).AsString(), tipo, tamanho, true);
    return *this;
}

RegistroFixo& RegistroFixo::preenchimento(QChar tipo, int tamanho) {
    acrescentaCampo(linha_, QStringView(), tipo, tamanho, true);
    return *this;
}

QString TextoDecimal(const QString& expressao, int casas) {
    return QStringLiteral("CASE WHEN (%1) IS NULL THEN NULL ELSE PRINTF('%.%2f', %1) END").arg(expressao).arg(casas);
}

QString NaClausulaIn(const QString& coluna, int chave) {
    return QStringLiteral("%1 IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = %2)").arg(coluna).arg(chave);
}

}  // namespace roteirizacao
