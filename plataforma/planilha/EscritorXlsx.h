#pragma once
#include "EscritorPlanilha.h"

namespace planilha {

// Office Open XML workbook (.xlsx), through libxlsxwriter.
class EscritorXlsx : public EscritorPlanilha {
public:
    explicit EscritorXlsx(QString caminho);

protected:
    QByteArray gera(const std::vector<Planilha>& planilhas, const QStringList& formatos) const override;
};

}  // namespace planilha
