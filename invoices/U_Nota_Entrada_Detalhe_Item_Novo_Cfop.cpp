// The item's CFOP: its search, and its exit, which checks the CFOP against the operation's
// geography and proposes the PIS/COFINS credit base and type; and the six cost-credit boxes that
// say which taxes the item's cost leaves out or takes in, set again when a tax code changes.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "invoices/tributacao_item_entrada.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

// Keeps the CFOP as it stands on entry, so that DBEdit18Exit can tell a real change from a mere
// pass through the field.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Enter(QObject*) { Cfop_Old = texto(MainTable, "CODIGO_NATUREZA_OPERACAO"); }

// Lists entry CFOPs under the same geography that DBEdit18Exit checks, so a company in SP with a
// partner in RJ sees only FE codes. With EH_FRETE at 1 neither side looks at the states. The exit
// is called by hand because the choice is written through the dataset and not typed.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_cfopClick(QObject*)
{
    if (DBEdit18->CanFocus())
        DBEdit18->SetFocus();
    TDataSet* nota = notaAberta();
    QString sql = QStringLiteral("SELECT NOME \"Descrição\", CODIGO_NATUREZA_OPERACAO \"Código\" FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE "
                                 "OPERACAO = 'E'");
    if (inteiro(nota, "EH_FRETE") != 1) {
        const QString ufEmpresa = texto(nota, "UF_EMPRESA"), ufParceiro = texto(nota, "UF_CLIENTE_FORNECEDOR");
        if (ufEmpresa == ufParceiro)
            sql += QStringLiteral(" AND TIPO_NATUREZA = 'DE'");
        else if (ufParceiro != QLatin1String("EX"))
            sql += QStringLiteral(" AND TIPO_NATUREZA = 'FE'");
        else
            sql += QStringLiteral(" AND TIPO_NATUREZA = 'EI'");
    }
    sql += QStringLiteral(" ORDER BY NOME");
    const Variant r = detalhe::pesquisaGlobal2(sql, 2, 1, 1);
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "CODIGO_NATUREZA_OPERACAO", r);
    DBEdit18Exit(b_cfop);
}

// Reads the code, checks it and proposes the credit codes, checks its kind against the states,
// then recalculates the cost. Each refusal ends in Abort, which must not return: the later steps
// take for granted that the earlier ones passed.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit18Exit(QObject*)
{
    // Whatever way the exit ends, the DIFAL page follows the CFOP.
    struct Fim {
        TF_Nota_Entrada_Detalhe_Item_Novo* f;
        // Runs on Abort's exception as well as on a normal return. A destructor is noexcept by
        // default, so an exception leaving HabilitaAbaDifal here would end the program.
        ~Fim() { f->HabilitaAbaDifal(); }
    } fim{this};
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    // Hides item::recusa inside this method and adds the return of the focus; an empty text
    // refuses without a dialog.
    auto recusa = [this](const QString& mensagem) {
        if (!mensagem.isEmpty())
            MessageDlg(mensagem, mtError, {mbOK});
        if (DBEdit18->CanFocus())
            DBEdit18->SetFocus();
        Abort();
    };
    // 1.
    CFOP_new = texto(item, "CODIGO_NATUREZA_OPERACAO");
    if (DBEdit18->Text().trimmed().isEmpty()) {
        if (emEdicao(item))
            grava(item, "CODIGO_NATUREZA_OPERACAO", Variant());
        Abort();
    }
    const Variant cfop = bruto(item, "CODIGO_NATUREZA_OPERACAO");
    // 2.
    if (!paisIva()) {
        if (!ValidaCFOPEntrada(cfop, consultasDoDetalhe()))
            recusa(QString());
        Q_BaseCreditoCFOP->Close();
        Q_BaseCreditoCFOP->ParamByName(QStringLiteral("CFOP"))->SetValue(cfop);
        Q_BaseCreditoCFOP->Open();
        if (Q_BaseCreditoCFOP->IsEmpty() || texto(Q_BaseCreditoCFOP, "CODIGO_BASE_CREDITO").isEmpty()
            || texto(Q_BaseCreditoCFOP, "CODIGO_TIPO_CREDITO").isEmpty()) {
            // Codes left by an earlier CFOP are cleared before refusing, or the item would keep a
            // credit base that does not belong to its CFOP.
            if (emEdicao(item))
                for (const char* c : {"CODIGO_BASE_CREDITO", "DESCRICAO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "DESCRICAO_TIPO_CREDITO"})
                    grava(item, c, Variant());
            recusa(QStringLiteral("É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de Operação, para o "
                                  "CFOP ")
                   + VarToStr(cfop) + QStringLiteral("! Por favor, verifique!"));
        }
        if (!emEdicao(item))
            item->Edit();
        // A changed CFOP overwrites both codes; an unchanged one fills only the empty ones, so a
        // base chosen by hand survives. Going from 1102 to 2102 replaces base and type, while 1102
        // left as it was with only the type empty writes the type alone.
        const bool mudou = Cfop_Old != CFOP_new;
        if (mudou || texto(item, "CODIGO_BASE_CREDITO").isEmpty()) {
            grava(item, "CODIGO_BASE_CREDITO", bruto(Q_BaseCreditoCFOP, "CODIGO_BASE_CREDITO"));
            grava(item, "DESCRICAO_BASE_CREDITO", bruto(Q_BaseCreditoCFOP, "DESCRICAO_BASE_CREDITO"));
        }
        if (mudou || texto(item, "CODIGO_TIPO_CREDITO").isEmpty()) {
            grava(item, "CODIGO_TIPO_CREDITO", bruto(Q_BaseCreditoCFOP, "CODIGO_TIPO_CREDITO"));
            grava(item, "DESCRICAO_TIPO_CREDITO", bruto(Q_BaseCreditoCFOP, "DESCRICAO_TIPO_CREDITO"));
        }
    }
    // 3.
    auto natureza = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ TIPO_NATUREZA, NOME FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE "
                                                  "CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO")},
                                  {{QStringLiteral("CODIGO_NATUREZA_OPERACAO"), cfop}});
    if (natureza->IsEmpty())
        recusa(QStringLiteral("CFOP inexistente !"));
    if (inteiro(nota, "EH_FRETE") == 0) {
        if (!paisIva()) {
            const QString tipo = texto(natureza.get(), "TIPO_NATUREZA");
            const QString ufEmpresa = texto(nota, "UF_EMPRESA"), ufParceiro = texto(nota, "UF_CLIENTE_FORNECEDOR");
            // The first test that fails ends the exit. A company in SP needs DE with a partner in
            // SP, FE with one in RJ and EI with one in EX; the last test leaves EX out, or a right
            // EI code would be refused as not FE.
            if (ufEmpresa == ufParceiro && tipo != QLatin1String("DE"))
                recusa(QStringLiteral("Não pode utilizar este CFOP, pois não é de Dentro do Estado!"));
            if (ufParceiro == QLatin1String("EX") && tipo != QLatin1String("EI"))
                recusa(QStringLiteral("Não pode utilizar esta CFOP, pois não é Exportação/Importação !"));
            if (ufEmpresa != ufParceiro && tipo != QLatin1String("FE") && ufParceiro != QLatin1String("EX"))
                recusa(QStringLiteral("Não pode utilizar este CFOP, pois não é Fora do Estado!"));
        }
        if (emEdicao(item))
            grava(item, "DESCRICAO_NATUREZA_OPERACAO", bruto(natureza.get(), "NOME"));
    }
    // 4.
    Valor_Unitario(DBEdit18);
    // Reached only when no step refused, so a refused CFOP does not become the old value here.
    Cfop_Old = CFOP_new;
}

// A cost-credit box writes its flag and the cost follows at once.
void TF_Nota_Entrada_Detalhe_Item_Novo::CaixaCreditoClick(QObject* Sender)
{
    auto* caixa = dynamic_cast<TDBCheckBox*>(Sender);
    if (!caixa || !emEdicao(MainTable))
        return;
    // The field name comes from the box itself, so one handler serves them all. The flag must be
    // in the row before the cost is worked out from it.
    grava(MainTable, caixa->DataField().toLatin1().constData(), Variant(caixa->Checked() ? 1 : 0));
    Valor_Unitario(Sender);
}

// ICMS and IPI need both the category's flag, read by BuscaCreditoCategoria, and a tax code of
// type 1; PIS and COFINS share one condition. cbCreditaDIF is left as it is. Under
// vImpostoEntradaAutomatico no box is touched, yet sit_trib_Old still advances.
void TF_Nota_Entrada_Detalhe_Item_Novo::MarcaCreditosImpostos(int tipoTributacaoIcms, int substituicao, int incideCustoMedio,
                                                              int tipoTributacaoPisCofins, int tipoTributacaoIpi)
{
    if (!vImpostoEntradaAutomatico) {
        auto marca = [this](TDBCheckBox* caixa, bool on) {
            // Setting a box to the state it already has would not run its click, so the handler is
            // called directly: a box already unchecked still gets 0 stored.
            if (caixa->Checked() != on)
                caixa->SetChecked(on);  // runs the click handler
            else
                CaixaCreditoClick(caixa);
        };
        marca(cbCreditaICMS, V_Categoria_CreditaICMS == 1 && tipoTributacaoIcms == 1);
        marca(cbCreditaICMSST, substituicao == 1);
        marca(cbCreditaIPI, V_Categoria_CreditaIPI == 1 && tipoTributacaoIpi == 1);
        const bool pisCofins = tipoTributacaoPisCofins == 1 && incideCustoMedio == 1;
        marca(cbCreditaPIS, pisCofins);
        marca(cbCreditaCOFINS, pisCofins);
    }
    sit_trib_Old = sit_trib_New;
}

} // namespace korvel::invoices
