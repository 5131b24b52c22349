// A title's slip saved as a PDF file, printed or previewed in the same call.
#include <QFile>
#include <QPrinterInfo>
#include <sys/stat.h>
#include <unistd.h>

#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/rtl/Excecoes.h"
#include "plataforma/rtl/PastaPrivada.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/Impressao.h"

namespace boleto {

namespace {

// The one place a slip's PDF meets the user's private folder. The file is
// complete or absent (gravaPdf writes a temporary name and renames it), 0600,
// and a link or anything else planted under its name is refused: the save
// would write through a link to its target.
QString gravaPdfPrivado(const relatorio::Documento& paginas, const QString& nome) {
    const QString caminho = rtl::PastaPrivada() + u'/' + nome;
    struct stat st;
    if (::lstat(QFile::encodeName(caminho).constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()))
        throw rtl::Exception(
            QStringLiteral("O arquivo \"%1\" não é um arquivo comum do usuário e não será substituído.").arg(caminho));
    relatorio::gravaPdf(paginas, caminho);
    return caminho;
}

}  // namespace

void TcbTitulo::SelecionaImpressoraPDF(relatorio::Relatorio& ARelatorio) {
    for (const QString& nome : QPrinterInfo::availablePrinterNames())
        if (nome.toUpper().contains(QLatin1String("PDF"))) {
            ARelatorio.impressora = nome;
            return;
        }
}

QString TcbTitulo::ExportaPDF(relatorio::Relatorio& ARelatorio, const QString& NomeArquivo,
                              const QString& OrigemGeracao, relatorio::Documento& paginas) {
    if (OrigemGeracao != QLatin1String("A")) SelecionaImpressoraPDF(ARelatorio);
    paginas = ARelatorio.prepara();
    return gravaPdfPrivado(paginas, NomeArquivo);
}

QString TcbTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao) {
    const QString nome = NomeArquivoPDF();
    const std::unique_ptr<LayoutBoleto> boleto = boletoPreenchido();
    MensagemInstrucao = boleto->texto(QStringLiteral("txtInstrucoes")).linhas();
    relatorio::Documento paginas;
    const QString caminho = ExportaPDF(*boleto, nome, OrigemGeracao, paginas);
    if (Operacao.startsWith(u'I')) {
        ui::imprime(paginas, boleto->impressora);
    } else if (Operacao.startsWith(u'V')) {
        ui::PreviaRelatorio previa(std::move(paginas));
        ui::dialogos().mostraPrevia(previa);
        previa.relancaErro();
    }
    return caminho;
}

}  // namespace boleto
