// The routing window's fetch of the Visilog routes.
#include <QDateEdit>

#include "plataforma/rtl/Conversoes.h"
#include "roteirizacao/U_RoterizacaoVisilogWS.h"
#include "roteirizacao/janelas/U_IntegracaoPedidosRoteirizacao.h"
#include "ui_U_IntegracaoPedidosRoteirizacao.h"

// Calls the login on each fetch and passes its result, SeacAut, on to getRotasPer. Rotas is
// assigned last, so an exception on the way leaves the caller's text as it was.
void TF_IntegracaoPedidosRoteirizacao::BuscaRotasVisilog(QString& Rotas) {
    const auto servico = visilog::ObtemServicoRotasVisilog();
    const visilog::ConfiguracaoVisilog configuracao = visilog::ConfiguracaoVisilog::le();
    const QString SeacAut = visilog::loginVisilog(
        configuracao.conta, configuracao.local, Q_Parametros.FieldByName(QStringLiteral("SENHA_WS_VISILOG")).AsString(),
        Q_Parametros.FieldByName(QStringLiteral("USUARIO_WS_VISILOG")).AsString());
    // The period goes out as text in whatever form rtl::DateToStr gives, so a change there alters
    // the request.
    const QString dateI = rtl::DateToStr(rtl::TDateTime::de(ui_->edtDataInicial->date()));
    const QString dateF = rtl::DateToStr(rtl::TDateTime::de(ui_->edtDataFinal->date()));
    Rotas = visilog::rotasDaResposta(servico->getRotasPer(SeacAut, QString(), QString(), QString(), dateI, dateF));
}
