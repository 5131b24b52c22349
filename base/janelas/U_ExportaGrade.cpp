#include "base/janelas/U_ExportaGrade.h"

#include <QFileInfo>

#include "plataforma/rtl/Excecoes.h"
#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "plataforma/ui/SaidaGrade.h"

void ExportaGridExcel(ui::GradeDados& Grid) {
    const QString arquivo = EscolheArquivoExportacao();
    if (arquivo.isEmpty()) return;
    const QString extensao = QFileInfo(arquivo).suffix().toUpper();
    if (extensao != QLatin1String("XLS") && extensao != QLatin1String("XLSX"))
        throw rtl::Exception(QStringLiteral("Extensão de arquivo não suportada!"));
    ui::exportaPlanilha(Grid.visao(), arquivo);
    ui::dialogos().informacao(QStringLiteral("Exportação do grid concluída."));
}

QString EscolheArquivoExportacao() {
    // Any default extension makes a name typed without one take the selected
    // filter's extension.
    const QString arquivo = ui::dialogos().arquivoParaSalvar(
        QStringLiteral("Exportar dados do grid"), QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"),
        QStringLiteral("Null"));
    if (arquivo.isEmpty()) return {};
    if (QFileInfo::exists(arquivo) &&
        !ui::dialogos().confirma(QStringLiteral("Arquivo já existe. Deseja substituí-lo?")))
        return {};
    return arquivo;
}
