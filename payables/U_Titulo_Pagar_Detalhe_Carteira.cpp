// The payable detail form's portfolio value: what the modality rows leave to launch of the net
// value, and the title's VALOR_CARTEIRA kept in step with it whenever the rows are read.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"

#include <algorithm>
#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;

void TF_Titulo_Pagar_Detalhe::criaListaModalidades()
{
    DBGridModalidade = comum::controle<TDBGrid>(TabSheet3, QStringLiteral("DBGridModalidade"), 0, 40, 880, 230);
    DBGridModalidade->SetReadOnly(true);
    struct Coluna { const char* campo; const char* legenda; int largura; };
    const Coluna colunas[] = {
        {"VALOR", "Valor", 90}, {"CODIGO_BANCO_MODALIDADE", "Banco", 50}, {"BANCO_MODALIDADE", "Banco Modalidade", 120},
        {"MODALIDADE_PAGAMENTO", "Modalidade", 75}, {"DESCRICAO_MODALIDADE", "Descrição", 150}, {"RAZAO_SOCIAL_FAVORECIDO", "Favorecido", 150},
        {"CODIGO_BANCO_FORNECEDOR", "Banco Crédito", 90}, {"CODIGO_AGENCIA_FORNECEDOR", "Agência", 60}, {"CONTA_CORRENTE_FORNECEDOR", "Conta", 80},
        {"LINHA_DIGITAVEL_BOLETO", "Linha Digitável", 300}};
    for (const Coluna& c : colunas)
        DBGridModalidade->AddColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.legenda), c.largura);
    DBGridModalidade->SetDataSource(DS_Titulo_Modalidade);
    DBGridModalidade->OnDblClick = [this](QObject*) {
        if (SpeedButton2->Enabled())
            SpeedButton2Click(SpeedButton2);
    };
    int x = 8;
    for (const auto& [legenda, campo] : {std::pair{"Total Lançado", "VALOR_TOTAL_LANCADO"}, std::pair{"Liquidado", "VALOR_TOTAL_LIQUIDADO"},
                                         std::pair{"Rejeitado", "VALOR_TOTAL_REJEITADO"}}) {
        comum::rotulo(TabSheet3, QString::fromUtf8(legenda), x, 280, 90);
        auto* t = comum::controle<TDBText>(TabSheet3, QStringLiteral("DBText") + QString::fromLatin1(campo), x + 92, 283, 110, 16);
        t->SetDataField(QString::fromLatin1(campo));
        t->SetDataSource(DS_Titulo_Modalidade);
        x += 220;
    }
}

void TF_Titulo_Pagar_Detalhe::AplicaModalidadesNoTitulo(TDataSet* DataSet)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (!t->Active() || t->IsEmpty())
        return;
    if (sql_baixa.isEmpty())
        sql_baixa = Q_Baixa->SQL().Text();
    const bool semLinhas = DataSet->IsEmpty();
    const double base = CalculaValorLiquidoDia() - TotalPagoSemModalidade();
    double lancado = 0;
    if (!semLinhas)
        lancado = DataSet->FieldByName(QStringLiteral("VALOR_TOTAL_LANCADO"))->AsFloat() -
                  DataSet->FieldByName(QStringLiteral("VALOR_TOTAL_REJEITADO"))->AsFloat();
    const double restante = base - lancado;

    // The filtered history gives way to the full one again.
    Q_Baixa->Close();
    Q_Baixa->SQL().SetText(sql_baixa);
    Q_Baixa->ParamByName(QStringLiteral("sequencial"))->SetValue(t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_Baixa->ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(std::floor(U_Rotinas_BD::RetornaDataServidor()));
    Q_Baixa->Open();

    SpeedButton1->SetEnabled(std::round(restante * 100) > 0 && !v_nota_entrada_fechado);

    // A title opened only to be seen is left alone, one whose value is already in step is not
    // written again, and the form's own opening only shows: showing a title writes nothing.
    TField* carteira = t->FieldByName(QStringLiteral("VALOR_CARTEIRA"));
    const double nova = std::max(std::round((semLinhas ? base : restante) * 100) / 100, 0.0);
    const bool emDia = !carteira->IsNull() && std::round(carteira->AsFloat() * 100) == std::round(nova * 100);
    if (!lendoNaAbertura_ && AtivaOuDesativa && t->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull() && (semLinhas || base > 0) && !emDia) {
        if (!comum::emEdicao(t))
            t->Edit();
        carteira->SetAsFloat(nova);
        Calcula_Valor_Liquido();
        if (t->State() != dsInsert) {
            Grava();
            t->Edit();
        }
    }

    // The payee goes with the modality rows once there are any.
    edtFavorecido->SetEnabled(semLinhas);
    btnFavorecido->SetEnabled(semLinhas);
}

} // namespace korvel::payables
