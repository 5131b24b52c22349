#include "monitoramento/ChamadaPainel.h"

#include "plataforma/rtl/Excecoes.h"

namespace monitoramento {

void chamaServico(rede::ClienteHttp& cliente, const QByteArray& metodo, const QString& endereco,
                  const QByteArray& corpo, RespostaServico& r, const rede::Cabecalhos& cabecalhos) {
    rede::RequisicaoHttp req;
    req.metodo = metodo;
    req.endereco = endereco;
    for (const auto& [nome, valor] : cabecalhos) req.adicionaCabecalho(nome, valor);
    req.defineCorpo(corpo, "application/json");
    try {
        const rede::RespostaHttp resposta = cliente.executa(req);
        r.status = resposta.status;
        r.texto = resposta.texto;
    } catch (const rede::ErroHttp& e) {
        r.status = e.status();
        r.texto = e.texto();
        throw;
    }
    r.json = rede::leJson(r.texto);
    if (!r.json.is_object()) throw rtl::Exception(QStringLiteral("Resposta JSON inválida: não é um objeto"));
}

}  // namespace monitoramento
