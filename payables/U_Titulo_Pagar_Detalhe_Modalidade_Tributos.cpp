// Tax payments of the modality: the social-security payment parameter typed or searched on the
// tax sub-pages, and the Unibanco GPS codes with their identification types.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/bases/consultas_formulario.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;

namespace {
TControl* irmao(TF_Titulo_Pagar_Detalhe_Modalidade* w, QObject* o, const char* propriedade)
{
    const QString nome = o ? o->property(propriedade).toString() : QString();
    return nome.isEmpty() ? nullptr : w->Ctl<TControl>(nome);
}
} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoClick(QObject* Sender)
{
    TControl* codigo = irmao(this, Sender, "codigo");
    if (!codigo)
        return;
    codigo->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal(
        {QStringLiteral("SELECT /*PRG #6018 */ CODIGO \"Código\", SUBSTR(DESCRICAO, 1, 250) \"Descrição\""),
         QStringLiteral("  FROM KORVEL_RH.PARAMETRO_PAGAMENTO_INSS"), QStringLiteral(" WHERE DESCRICAO LIKE :wordsearch ")},
        1, true);
    if (r.IsNull())
        return;
    TQuery* m = MainTable;
    if (!comum::emEdicao(m))
        return;
    m->FieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"))->SetValue(r);
    // The code edit's own exit: the tax sheets' or HSBC's.
    if (codigo->OnExit)
        codigo->OnExit(dynamic_cast<QObject*>(codigo));
}

// The parameter's id and description follow the code typed; a code not found leaves them empty.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoExit(QObject*)
{
    TQuery* m = MainTable;
    if (!m || !comum::emEdicao(m))
        return;
    TField* codigo = m->FieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS"));
    bool numero = false;
    const qint64 valor = codigo->AsString().trimmed().toLongLong(&numero);
    if (codigo->IsNull() || (numero && valor == 0))
        return;
    std::unique_ptr<TQuery> q;
    try {
        q = comum::abreConsulta({QStringLiteral("SELECT /*PRG #6018 */ ID_PARAMETRO_PAGAMENTO_INSS, DESCRICAO"),
                                 QStringLiteral("  FROM KORVEL_RH.PARAMETRO_PAGAMENTO_INSS WHERE CODIGO = :codigo")},
                                {{QStringLiteral("codigo"), numero ? Variant(valor) : Variant(codigo->AsString())}});
    } catch (const std::exception&) {
        return;
    }
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! \rCódigo de Pagamento não localizado!"), mtError, {mbOK});
        m->FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"))->Clear();
        m->FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"))->Clear();
        return;
    }
    m->FieldByName(QStringLiteral("ID_PARAMETRO_PAGAMENTO_INSS"))->SetValue(q->Fields(0)->Value());
    m->FieldByName(QStringLiteral("DESCRICAO_PARAMETRO_PAG_INSS"))->SetValue(q->Fields(1)->Value());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CodigoPagamentoKeyDown(QObject* Sender, TKey& Key, int)
{
    TControl* botao = irmao(this, Sender, "pesquisa");
    if (Key == ui::VK_F3 && botao && botao->Enabled() && botao->Visible())
        botao->Click();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqCodPagGPSUnbClick(QObject*)
{
    Ctl<TControl>(QStringLiteral("dbeCodReceitaUnb"))->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal({SQL_TipoDocUnb}, 1, false);
    if (!r.IsNull() && comum::emEdicao(MainTable))
        MainTable->FieldByName(QStringLiteral("CODIGO_RECEITA_TRIBUTO"))->SetAsString(r.AsString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqTipoDocUnbClick(QObject*)
{
    Ctl<TControl>(QStringLiteral("dbeTipoDocUnb"))->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal({SQL_TipoDocUnb}, 3, false);
    if (!r.IsNull() && comum::emEdicao(MainTable))
        MainTable->FieldByName(QStringLiteral("TIPO_DOCUMENTO"))->SetAsString(r.AsString());
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbeGpsUnbKeyDown(QObject* Sender, TKey& Key, int)
{
    if (Key != ui::VK_F3)
        return;
    const bool codigo = dynamic_cast<QObject*>(Ctl<TControl>(QStringLiteral("dbeCodReceitaUnb"))) == Sender;
    TControl* botao = Ctl<TControl>(codigo ? QStringLiteral("psqCodPagGPSUnb") : QStringLiteral("psqTipoDocUnb"));
    if (botao->Visible())
        botao->Click();
}

} // namespace korvel::payables
