#pragma once
// The initial loads of a router: the master data it needs before it routes
// the first orders. The product groups and the vehicles the user ticks, the
// clients of a billing period, and the products of the ticked groups.
#include <QString>

namespace bd {
class TQuery;
}

namespace roteirizacao {

// qryProdutos: the active product groups with their family, by family and
// group code. Columns SELECIONADO (0), CODIGO_GRUPO, GRUPO, CODIGO_FAMILIA,
// FAMILIA.
QString sqlProdutos();

// Q_CargaIinicialCliente (parameters DATA_FATURAMENTO_INICIAL,
// DATA_FATURAMENTO_FINAL, CODIGO_EMPRESA): the delivery clients of the
// company's orders that are not cancelled and whose billing date (settings
// filter "F") or issue date lies in the period; one row per delivery
// location of the client, or its own address when it has none. The columns
// of the client file.
QString sqlCargaInicialCliente();

// qryCargaInicialProduto: the active products whose material's family and
// group are one of the pairs stored by GravaFamiliasGruposSelecionados, by
// description. The columns of the product file.
QString sqlCargaInicialProduto();

// Clears keys 3 and 4 of KAVRO.CLAUSULA_IN and stores, for each ticked row of
// the product list, its CODIGO_FAMILIA under key 3 and its CODIGO_GRUPO under
// key 4. The key 3 row also carries the group (CARACTER), so the product
// query takes the pairs as ticked and not every family with every group.
// The number of ticked rows; 0 for a closed or empty list.
int GravaFamiliasGruposSelecionados(bd::TQuery& lista);

// Clears key 2 and stores the CODIGO of each ticked vehicle of the list under
// it; the count, 0 for a closed or empty list.
int GravaVeiculosSelecionados(bd::TQuery& lista);

}  // namespace roteirizacao
