#pragma once
// Which dataset column each member of the collection API's JSON comes from and how it is written:
// the maps of a receivable title and of a print request, the renderers that apply them to a row,
// and the text helpers used around the API's requests and replies.
#include <QString>
#include <vector>

class QJsonObject;
namespace korvel {
class TDataSet;
}

namespace PlugBoleto {

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon);

    const QString& NomeColunaDataSet() const { return FNomeColunaDataSet; }
    const QString& NomeColunaAPI() const { return FNomeColunaAPI; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void SetNomeColunaDataSet(const QString& v) { FNomeColunaDataSet = v; }
    void SetNomeColunaAPI(const QString& v) { FNomeColunaAPI = v; }
    void SetTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
    QString FNomeColunaDataSet;  // empty: the member always goes with its type's default
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

using TMapaColunas = std::vector<TDeDadosParaJSON>;

// Built when the module loads and never changed afterwards.
const TMapaColunas& MapaTitulo();
const TMapaColunas& MapaImpressao();

// One member per entry, in map order, from the row the dataset stands on: the inclusion batch's
// rules and the print request's rules.
void RenderizaLote(const korvel::TDataSet& dados, const TMapaColunas& mapa, QJsonObject& json);
void RenderizaImpressao(const korvel::TDataSet& dados, const TMapaColunas& mapa, QJsonObject& json);

class TFMXUtils {
public:
    static QString StringToHex(const QString& S);
    static QString HexToString(const QString& H);
    // Every "\uXXXX" escape replaced by its character; a malformed escape raises.
    static QString ReplaceHexToString(const QString& H);
    static QString ReplaceCommaText(const QString& ALista);
    static QString RemoveAcento(const QString& AInputString);
};

} // namespace PlugBoleto
