#include "roteirizacao/Roteirizadores.h"

namespace roteirizacao {

namespace {

using R = ImportacaoRetorno;
using L = LayoutRoteirizador;

// Without a router the window behaves as for PathFind's files, with no
// return and no initial loads.
constexpr DescricaoRoteirizador ROTEIRIZADORES[] = {
    {.layout = L::Nenhum, .geraPendentes = exportaPathFind, .geraEnviados = exportaPathFind},
    {
        .layout = L::Generico,
        .titulo = "Integração Pedidos Roteirizador",
        .geraPendentes = exportaGenerica,
        .geraEnviados = exportaGenerica,
    },
    {
        .layout = L::Visilog,
        .titulo = "Integração Pedidos - Visilog",
        .retorno = true,
        .geraPendentes = exportaVisilog,
        .geraEnviados = reenviaVisilog,
        .processaRetorno = R::Visilog,
    },
    {
        .layout = L::PathFind,
        .titulo = "Integração Pedidos Pathfind",
        .retorno = true,
        .cargaInicial = true,
        .geraPendentes = exportaPathFind,
        .geraEnviados = exportaPathFind,
        .processaRetorno = R::ArquivoPathFind,
    },
    // Its "&Gerar" exports only for a window opened on another company
    // ("Enviar" otherwise): PathFind's files, as for any other code.
    {
        .layout = L::Rest,
        .titulo = "Integração Pedidos Ravex 2.0",
        .retorno = true,
        .cargaInicial = true,
        .envioPorServico = true,
        .geraPendentes = exportaPathFind,
        .geraEnviados = exportaPathFind,
        .processaRetorno = R::Rest,
        .desfazRota = false,
    },
    // Roadnet's sent orders are regenerated as PathFind's.
    {
        .layout = L::Roadnet,
        .titulo = "Integração Pedidos Roadnet",
        .retorno = true,
        .cargaInicial = true,
        .cargaSemVeiculos = true,
        .geraPendentes = exportaRoadnet,
        .geraEnviados = exportaPathFind,
        .processaRetorno = R::ArquivoRoadnet,
    },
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
