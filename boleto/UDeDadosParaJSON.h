#pragma once
#include <QString>
#include <memory>
#include <utility>
#include <vector>

// Which dataset column of a slip title feeds which field of the
// slip-registration service's JSON, and with which JSON type.
namespace boleto {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : NomeColunaDataSet(ANomeColunaDataSet), NomeColunaAPI(ANomeColunaAPI), TipoDoCampoJSON(ATipoDoCampoJSon) {}

    QString NomeColunaDataSet;
    QString NomeColunaAPI;
    TJSONTipoCampo TipoDoCampoJSON;
};

// Text keys, each with its entry, in the order they were added; a key may
// repeat. Keys are found regardless of case, the first one that matches.
class TListaCamposJSON {
public:
    void Add(const QString& chave, std::unique_ptr<TDeDadosParaJSON> entrada);
    int Count() const { return int(itens_.size()); }
    const QString& Strings(int Index) const { return itens_.at(Index).first; }
    TDeDadosParaJSON* Objects(int Index) const { return itens_.at(Index).second.get(); }
    int IndexOf(const QString& chave) const;
    // The entry of the first key that matches; null when none does.
    TDeDadosParaJSON* localiza(const QString& chave) const;

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> itens_;
};

// The five lists, filled when the module loads and freed when it unloads.
extern TListaCamposJSON* CamposTituloJSON;
extern TListaCamposJSON* CamposImpressaoJSON;
extern TListaCamposJSON* CamposCedenteJSON;
extern TListaCamposJSON* CamposContaJSON;
extern TListaCamposJSON* CamposConvenioJSON;

// Frees the entries of the list, then the list, and clears the reference;
// a list that does not exist is skipped.
void LiberaListaComObjetos(TListaCamposJSON*& lista);

}  // namespace boleto
