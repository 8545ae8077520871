// The cost distribution of a direct-application item as the clerk edits it: rows added and
// deleted, each account and cost object checked and described, a row with an account and no
// value refused; the table shows the rows of the current item's material only.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"

#include "platform/data/memtable.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using comum::inteiroDistribuicao;

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ligaDistribuicao()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    d->FieldByName(QStringLiteral("CodigoContaContabil"))->OnChange = [this](TField* f) { RxMDistribuicaoCustoCodigoContaContabilChange(f); };
    d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->OnChange = [this](TField* f) { RxMDistribuicaoCustoCodigoObjetoCustoChange(f); };
    d->BeforePost = [this](TDataSet* s) { RxMDistribuicaoCustoBeforePost(s); };
    d->AfterOpen = [this](TDataSet* s) { RxMDistribuicaoCustoAfterOpen(s); };
    RxMDistribuicaoCustoAfterOpen(d);
    // Rows of the same material, whatever the text of its code.
    d->SetOnFilterRecord([this](TDataSet* s, bool& aceita) {
        aceita = inteiroDistribuicao(s->FieldByName(QStringLiteral("ProdutoPara"))->AsString())
                 == inteiroDistribuicao(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString());
    });
    RxMDistribuicaoCustoAux->SetOnFilterRecord([this](TDataSet* s, bool& aceita) {
        aceita = double(inteiroDistribuicao(s->FieldByName(QStringLiteral("ProdutoPara"))->AsString())) == CodigoProdutoAux;
    });
    BIncluirDistribuicao->OnClick = [this](QObject* s) { BIncluirDistribuicaoClick(s); };
    BExcluirDistribuicao->OnClick = [this](QObject* s) { BExcluirDistribuicaoClick(s); };
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::BIncluirDistribuicaoClick(QObject*)
{
    comum::incluiDistribuicao(RxMDistribuicaoCusto, RxMemoryData);
    cxGrid5DBTableView1->SetFocusedColumn(cxGrid5DBTableView1->GetColumnByFieldName(QStringLiteral("CodigoContaContabil")));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::BExcluirDistribuicaoClick(QObject*)
{
    comum::excluiLinha(RxMDistribuicaoCusto);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMDistribuicaoCustoCodigoContaContabilChange(TField* Sender)
{
    if (Sender->AsString().isEmpty())
        return;
    const Variant descricao = comum::descricaoContaContabil(Sender->AsString(), CodigoEmpresa);
    if (descricao.IsNull()) {
        MessageBox(prefixoMensagem() + QStringLiteral("Conta Contábil não existe!"), QStringLiteral("Distribuição de Custo"), MB_ICONINFORMATION);
        Abort();
    }
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("ContaContabil"))->SetValue(descricao);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMDistribuicaoCustoCodigoObjetoCustoChange(TField* Sender)
{
    if (Sender->AsString().isEmpty())
        return;
    const Variant descricao = comum::descricaoObjetoCusto(Sender->AsString());
    if (descricao.IsNull()) {
        MessageBox(prefixoMensagem() + QStringLiteral("Objeto de Custo não existe!"), QStringLiteral("Distribuição de Custo"), MB_ICONINFORMATION);
        Abort();
    }
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("ObjetoCusto"))->SetValue(descricao);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMDistribuicaoCustoBeforePost(TDataSet* DataSet)
{
    if (DataSet->FieldByName(QStringLiteral("Valor"))->AsFloat() != 0 || !(DataSet->FieldByName(QStringLiteral("CodigoContaContabil"))->AsFloat() > 0))
        return;
    MessageDlg(QStringLiteral("É necessário informar o Valor! "), mtError, {mbOK});
    Abort();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMDistribuicaoCustoAfterOpen(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("Valor"))->SetDisplayFormat(QStringLiteral(",0.00"));
}

} // namespace korvel::xml_import
