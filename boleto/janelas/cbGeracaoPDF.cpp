// A title's slip saved as a PDF file, printed or previewed in the same call.
#include "boleto/cbLayoutBoleto.h"
#include "boleto/cbTitulo.h"
#include "plataforma/relatorio/Saida.h"
#include "plataforma/ui/Dialogos.h"

namespace boleto {

QString TcbTitulo::GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao) {
    const QString nome = NomeArquivoPDF();
    const std::unique_ptr<LayoutBoleto> boleto = boletoPreenchido();
    MensagemInstrucao = boleto->texto(QStringLiteral("txtInstrucoes")).linhas();
    relatorio::Documento paginas;
    const QString caminho = ExportaPDF(*boleto, nome, OrigemGeracao, paginas);
    if (Operacao.startsWith(u'I')) {
        relatorio::imprime(paginas, boleto->impressora);
    } else if (Operacao.startsWith(u'V')) {
        relatorio::PreviaRelatorio previa(std::move(paginas));
        ui::dialogos().mostraPrevia(previa);
        previa.relancaErro();
    }
    return caminho;
}

}  // namespace boleto
