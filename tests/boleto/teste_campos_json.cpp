/*
 * Checks the lists that tie JSON keys to column names and field types, and how such a list is
 * released. The shared lists are read here without being built first, so they must already be
 * filled when the tests start. Counts and positions are pinned, so adding or moving an entry means
 * updating the numbers here.
 */
#include <gtest/gtest.h>

#include "boleto/UDeDadosParaJSON.h"

using namespace boleto;

TEST(CamposJSON, ListasPreenchidasNaCarga) {
    ASSERT_NE(CamposTituloJSON, nullptr);
    EXPECT_EQ(CamposTituloJSON->Count(), 59);
    EXPECT_EQ(CamposImpressaoJSON->Count(), 1);
    EXPECT_EQ(CamposCedenteJSON->Count(), 11);
    EXPECT_EQ(CamposContaJSON->Count(), 10);
    EXPECT_EQ(CamposConvenioJSON->Count(), 15);

    const TDeDadosParaJSON* valor = CamposTituloJSON->localiza("VALOR");
    ASSERT_NE(valor, nullptr);
    EXPECT_EQ(valor->NomeColunaAPI, "TituloValor");
    EXPECT_EQ(valor->TipoDoCampoJSON, tpMoney);
    // The empty key finds the first entry without a column.
    EXPECT_EQ(CamposTituloJSON->localiza("")->NomeColunaAPI, "TituloCodDesconto");
    EXPECT_EQ(CamposTituloJSON->Objects(0)->NomeColunaAPI, "TituloLocalPagamento");
    // Key and object at one position belong to the same entry, so 37 must give both this key and
    // its column.
    EXPECT_EQ(CamposTituloJSON->Strings(37), "CODIGO_PROTESTO");
    EXPECT_EQ(CamposTituloJSON->Objects(37)->NomeColunaAPI, "titulocodprotesto");
    EXPECT_EQ(CamposTituloJSON->Objects(58)->TipoDoCampoJSON, tpBoolean);
    EXPECT_EQ(CamposImpressaoJSON->localiza("TIPO_IMPRESSAO_PLUGBOLETO")->TipoDoCampoJSON, tpInteger);

    const TDeDadosParaJSON* conta = CamposConvenioJSON->localiza("Conta");
    ASSERT_NE(conta, nullptr);
    EXPECT_EQ(conta->TipoDoCampoJSON, tpInteger);
    // An entry may have a type and no column at all.
    EXPECT_TRUE(conta->NomeColunaDataSet.isEmpty() && conta->NomeColunaAPI.isEmpty());
    EXPECT_EQ(CamposConvenioJSON->IndexOf("Conta"), 8);
    EXPECT_EQ(CamposContaJSON->localiza("ContaImpressaoAtualizada")->TipoDoCampoJSON, tpBoolean);
    EXPECT_EQ(CamposCedenteJSON->Strings(10), "CedenteEmail");
}

TEST(CamposJSON, LiberaListaComObjetos) {
    auto* lista = new TListaCamposJSON;
    lista->Add("A", std::make_unique<TDeDadosParaJSON>("A", "a", tpString));
    lista->Add("A", std::make_unique<TDeDadosParaJSON>("A", "b", tpDate));  // duplicates kept, in order
    // The key is found whatever its case, and of two equal keys the first one added wins: column
    // a, not b.
    EXPECT_EQ(lista->localiza("a")->NomeColunaAPI, "a");
    EXPECT_EQ(lista->Objects(1)->TipoDoCampoJSON, tpDate);
    // The call also sets the caller's own pointer to null, so it can be repeated.
    LiberaListaComObjetos(lista);
    EXPECT_EQ(lista, nullptr);
    LiberaListaComObjetos(lista);  // a list that does not exist is skipped
}
