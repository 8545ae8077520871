// The freight-apportionment tab of the detail form (the goods invoices a freight invoice paid
// the transport of) and the parameters of the header's transport lookups.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Frete_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

// Links goods invoices to the freight invoice in the header and feeds the transport lookups from
// that header. Adding saves the header first, then hands the link dataset to
// F_Nota_Entrada_Frete_Novo. A new link row takes its key and the freight invoice's key on insert,
// and its entry date is checked before the post. The lookup handlers copy header values into
// parameters just before each open, so a lookup must be reopened to follow a changed header.
// MainTable has to stand on the invoice throughout.
void TF_Nota_Entrada_Detalhe_Novo::ligaFrete()
{
    Q_Frete_Nota->AfterOpen = [this](TDataSet* d) { Q_Frete_NotaAfterOpen(d); };
    Q_Frete_Nota->AfterInsert = [this](TDataSet* d) { Q_Frete_NotaAfterInsert(d); };
    Q_Frete_Nota->BeforePost = [this](TDataSet* d) { Q_Frete_NotaBeforePost(d); };
    Q_ModalidadeFrete->BeforeOpen = [this](TDataSet* d) { Q_ModalidadeFreteBeforeOpen(d); };
    Q_ModalidadeTransporte->BeforeOpen = [this](TDataSet* d) { Q_ModalidadeTransporteBeforeOpen(d); };
    Q_EspecieSerie->BeforeOpen = [this](TDataSet* d) { Q_EspecieSerieBeforeOpen(d); };
    b_add_frete->OnClick = [this](QObject* s) { B_Adiciona_NotaClick(s); };
    b_exclui_frete->OnClick = [this](QObject* s) { B_Exclui_NotaClick(s); };
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Frete_NotaAfterOpen(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Frete_NotaAfterInsert(TDataSet* DataSet)
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ KORVEL_MAT.SQ_FRETE_NOTA_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL ")});
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_FRETE_NOTA_ENTRADA"))->SetValue(q->Fields(0)->Value());
    // On a link row SEQUENCIAL_NOTA_FRETE is the freight invoice, taken from the header, while
    // SEQUENCIAL_NOTA_ENTRADA is the goods invoice, which the check before the post looks up.
    DataSet->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_FRETE"))->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Frete_NotaBeforePost(TDataSet* DataSet)
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ nota_entrada, data_entrada from KORVEL_MAT.nota_entrada where sequencial_nota_entrada = :sequencial_nota_entrada")},
                  {{QStringLiteral("sequencial_nota_entrada"), DataSet->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    // A goods invoice that is not found is let through without a question.
    if (q->IsEmpty())
        return;
    TField* entrada = q->FieldByName(QStringLiteral("DATA_ENTRADA"));
    TField* frete = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
    // The whole part of a date is its day, so 45000.25 and 45000.75 count as equal. A missing date
    // on either side also skips the question.
    if (entrada->IsNull() || frete->IsNull() || std::floor(entrada->AsDateTime()) == std::floor(frete->AsDateTime()))
        return;
    // The question names the freight invoice's entry date, the date it compares.
    const QString pergunta = QStringLiteral("A nota entrada ") + q->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString()
                             + QStringLiteral(" a qual irá fazer o rateio possui data entrada ") + entrada->AsString()
                             + QStringLiteral(" diferente da nota do frete ") + frete->AsString() + QStringLiteral(", deseja prosseguir ?");
    if (MessageDlg(pergunta, mtConfirmation, {mbYes, mbNo}) != mrYes)
        Abort();
}

void TF_Nota_Entrada_Detalhe_Novo::B_Adiciona_NotaClick(QObject*)
{
    if (!b_add_frete->Enabled())
        return;
    // The header is saved before its key is read, so the links hang on the key that holds after
    // the save.
    gravaCabecalho();
    Q_Frete_Nota->Close();
    Q_Frete_Nota->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value());
    Q_Frete_Nota->Open();
    F_Nota_Entrada_Frete_Novo->Empresa = MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    F_Nota_Entrada_Frete_Novo->Fonte = DS_Frete_Nota;
    TQuery* links = Q_Frete_Nota;
    F_Nota_Entrada_Frete_Novo->NovoRegistro(links);
    reabre(Q_Frete_Nota);
}

void TF_Nota_Entrada_Detalhe_Novo::B_Exclui_NotaClick(QObject*)
{
    // Active is tested before IsEmpty, so a closed dataset ends the handler without being asked
    // for rows.
    if (!b_exclui_frete->Enabled() || !Q_Frete_Nota->Active() || Q_Frete_Nota->IsEmpty())
        return;
    // The source is set here again because a deletion may come before any addition has set it.
    F_Nota_Entrada_Frete_Novo->Fonte = DS_Frete_Nota;
    TQuery* links = Q_Frete_Nota;
    F_Nota_Entrada_Frete_Novo->ExcluiRegistro(links);
}

void TF_Nota_Entrada_Detalhe_Novo::Q_ModalidadeFreteBeforeOpen(TDataSet*)
{
    // An open Q_Parametros is kept with the company it was opened for; only a closed one is given
    // the header's company.
    if (!Q_Parametros->Active()) {
        Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
        Q_Parametros->Open();
    }
    // The version 3.10 stands in only when the company has no parameter row; a row with an empty
    // version passes that empty value on.
    Q_ModalidadeFrete->ParamByName(QStringLiteral("VERSAO_XML_NFE"))
        ->SetValue(Q_Parametros->IsEmpty() ? Variant(QStringLiteral("3.10")) : Q_Parametros->FieldByName(QStringLiteral("VERSAO_XML_NFE"))->Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_ModalidadeTransporteBeforeOpen(TDataSet*)
{
    Q_ModalidadeTransporte->ParamByName(QStringLiteral("sequencial_categoria_entrada"))
        ->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value());
}

void TF_Nota_Entrada_Detalhe_Novo::Q_EspecieSerieBeforeOpen(TDataSet*)
{
    Q_EspecieSerie->ParamByName(QStringLiteral("CODIGO"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->Value());
}

} // namespace korvel::invoices
