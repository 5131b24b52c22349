#include "roteirizacao/janelas/FormImportacao.h"

#include <QStyle>
#include <QToolButton>

#include "plataforma/ui/Dialogos.h"
#include "plataforma/ui/GradeDados.h"
#include "roteirizacao/U_ImportacaoRotasBase.h"
#include "roteirizacao/janelas/Mensagens.h"

void montaGradeInconsistencias(ImportacaoRotasBase& importacao, ui::GradeDados& grade, QToolButton& exportar) {
    exportar.setIcon(exportar.style()->standardIcon(QStyle::SP_DialogSaveButton));
    bd::TQuery& lista = importacao.qryInconsistencias;
    lista.AfterOpen = [&grade](bd::TQuery&) { grade.atualiza(); };
    lista.AfterClose = [&grade](bd::TQuery&) { grade.atualiza(); };
    grade.defineConsulta(
        lista,
        {{.campo = QStringLiteral("SEQUENCIAL_PEDIDO"), .titulo = QStringLiteral("Pedido"), .largura = 90},
         {.campo = QStringLiteral("PLACA"), .titulo = QStringLiteral("Placa"), .largura = 90},
         {.campo = QStringLiteral("DESCRICAO_INCONSISTENCIA"), .titulo = QStringLiteral("Mensagem"), .largura = 520}});
}

double mostraResultadoImportacao(const ResultadoImportacao& r) {
    if (r.desfecho != DesfechoImportacao::Importada) {
        roteirizacao::mostraMensagem(r.mensagem);
    } else if (r.naoConcluidas.empty()) {
        ui::dialogos().informacao(QStringLiteral("Arquivo importado com sucesso!"));
    } else {
        for (const EtapaNaoConcluida& etapa : r.naoConcluidas) ui::dialogos().aviso(etapa.texto);
    }
    return r.valorDaRotina();
}
