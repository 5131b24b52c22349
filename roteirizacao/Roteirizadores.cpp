#include "roteirizacao/Roteirizadores.h"

namespace roteirizacao {

namespace {

using R = ImportacaoRetorno;
using L = LayoutRoteirizador;

// Without a router the window behaves as for PathFind's files, with no
// return and no initial loads.
constexpr DescricaoRoteirizador ROTEIRIZADORES[] = {
    {L::Nenhum, nullptr, false, false, false, false, exportaPathFind, exportaPathFind, R::Nenhum, true},
    {L::Generico, "Integração Pedidos Roteirizador", false, false, false, false, exportaGenerica, exportaGenerica,
     R::Nenhum, true},
    {L::Visilog, "Integração Pedidos - Visilog", true, false, false, false, exportaVisilog, reenviaVisilog, R::Visilog,
     true},
    {L::PathFind, "Integração Pedidos Pathfind", true, true, false, false, exportaPathFind, exportaPathFind,
     R::ArquivoPathFind, true},
    // Its "&Gerar" exports only for a window opened on another company
    // ("Enviar" otherwise): PathFind's files, as for any other code.
    {L::Rest, "Integração Pedidos Ravex 2.0", true, true, true, false, exportaPathFind, exportaPathFind, R::Rest,
     false},
    // Roadnet's sent orders are regenerated as PathFind's.
    {L::Roadnet, "Integração Pedidos Roadnet", true, true, false, true, exportaRoadnet, exportaPathFind,
     R::ArquivoRoadnet, true},
};

}  // namespace

const DescricaoRoteirizador& descricaoDoLayout(int layout) {
    for (const DescricaoRoteirizador& d : ROTEIRIZADORES)
        if (static_cast<int>(d.layout) == layout) return d;
    return ROTEIRIZADORES[0];
}

QString textoLayoutIndisponivel(int layout) {
    return QStringLiteral(
               "OPERAÇÃO NÃO PERMITIDA! A integração do layout %1 ainda não está disponível nesta versão "
               "do módulo.")
        .arg(layout);
}

}  // namespace roteirizacao
