/*
 * Collects a remittance file in memory and writes it in one step under a name not yet taken. The
 * constructor creates the folder and picks the name, the adiciona methods append lines ended by CR
 * LF, and nothing reaches the disk until grava. ArquivosDaExecucao keeps the paths of one run and
 * deletes those files when it is destroyed, unless they were marked as kept.
 */
#include "roteirizacao/U_ArquivoRemessa.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/U_RotinasBD.h"
#include "base/U_RotinasTexto.h"
#include "plataforma/rtl/ArquivoTexto.h"
#include "plataforma/rtl/Conversoes.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/GravacaoAtomica.h"

namespace roteirizacao {

ArquivoRemessa::ArquivoRemessa(const QString& Caminho, const QString& prefixo) : pasta_(Caminho) {
    if (!QDir().mkpath(Caminho))
        throw rtl::Exception(
            QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(QDir::toNativeSeparators(Caminho)));
    const QString data = TrocaCaractere(rtl::DateToStr(DataHoraServidor()), u'/', u'-');
    base_ = prefixo + u'-' + data;
    nome_ = escolheNome();
}

// For a base of A, counters 0, 1 and 2 give A.txt, A_1.txt and A_2.txt.
QString ArquivoRemessa::candidato(int contador) const {
    QString arquivo = base_;
    if (contador > 0) arquivo += u'_' + QString::number(contador);
    arquivo += QStringLiteral(".txt");
    // The folder as the settings give it; the separator only when it has none.
    if (pasta_.endsWith(u'/') || pasta_.endsWith(QDir::separator())) return pasta_ + arquivo;
    return pasta_ + QDir::separator() + arquivo;
}

// Counting starts at 0 on each call, so the lowest free number is taken, gaps included.
QString ArquivoRemessa::escolheNome() const {
    int contador = 0;
    while (QFileInfo::exists(candidato(contador))) ++contador;
    return candidato(contador);
}

void ArquivoRemessa::adiciona(const QString& linha) {
    rtl::acrescentaWindows1252(conteudo_, linha);
    conteudo_ += "\r\n";
}

void ArquivoRemessa::adicionaWindows1252(const std::function<void(QByteArray&)>& escreve) {
    escreve(conteudo_);
    conteudo_ += "\r\n";
}

void ArquivoRemessa::grava() {
    // A file that appeared meanwhile under the chosen name keeps it, and this
    // one takes the next free name.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        if (rtl::gravaAtomico(
                nome_, conteudo_, rtl::Substituicao::NuncaSubstitui,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
            return;
        // The content stays in memory, so the next attempt writes the same bytes; nome_ may
        // therefore differ after grava.
        nome_ = escolheNome();
    }
    throw rtl::Exception(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
            .arg(QDir::toNativeSeparators(nome_), QStringLiteral("o arquivo não pôde ser renomeado.")));
}

ArquivosDaExecucao::~ArquivosDaExecucao() {
    if (mantidos_) return;
    for (const QString& c : caminhos_) QFile::remove(c);
}

const QString& ArquivosDaExecucao::adiciona(const QString& caminho) {
    // An empty path is not recorded, yet it is still returned to the caller.
    if (!caminho.isEmpty()) caminhos_ << caminho;
    return caminho;
}

}  // namespace roteirizacao
