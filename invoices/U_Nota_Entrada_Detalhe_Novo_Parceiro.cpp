// The partner of the invoice (supplier, or client for returns): found by code, by tax number or
// in a search; its rural properties; the carrier of a CT-e from its partner; the commission
// closings attached to the invoice; and the warehouse check of the item editor.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_parceiro_local {

// The two conditions are joined by OR, so one query serves both ways of searching: buscaFornecedor
// fills the key being searched and passes 0 or an empty string for the other. Suppliers that share
// a tax number come back as several rows.
const QString kFornecedor = QStringLiteral(
    " SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, CGC, UF, ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR  WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR     OR CGC = :CGC_FORNECEDOR ");
const QString kCliente = QStringLiteral(
    " SELECT /*PRG #1754*/ codigo_cliente, Razao_Social, UF, cgc, id_entidade FROM KORVEL_FIN.CLIENTE   WHERE CODIGO_CLIENTE = :codigo_cliente     OR CGC = :CGC_CLIENTE ");

// A number written as plain decimal text, as the warehouse messages show it.
QString numero(double v) { return QString::number(v, 'f', std::floor(v) == v ? 0 : 2); }

} // namespace nota_entrada_detalhe_novo_parceiro_local
} // namespace

// Connects the events of the partner, current-account and commission controls. The code and tax
// number edits get the same handlers, so DBEdit1Exit has to look at its Sender to learn which of
// the two was left.
void TF_Nota_Entrada_Detalhe_Novo::ligaParceiro()
{
    for (TDBEdit* e : {DBEdit1, DBEdtCNPJPessoa}) {
        e->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
        e->OnEnter = [this](QObject* s) { DBEdit1Enter(s); };
        e->OnChange = [this](QObject* s) { DBEdit1Change(s); };
        // F3 works as the search button, and the Enabled test keeps the key from opening a search
        // while the button is switched off.
        e->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
            if (key == VK_F3 && b_fornecedor->Enabled())
                b_fornecedor->Click();
        };
    }
    b_fornecedor->OnClick = [this](QObject* s) { b_fornecedorClick(s); };
    edtCodTransparente->OnEnter = [this](QObject* s) { edtCodTransparenteEnter(s); };
    edtCNPJTransparente->OnEnter = [this](QObject* s) { edtCNPJTransparenteEnter(s); };
    edtCodTransparente->OnExit = [this](QObject* s) { edtCodTransparenteExit(s); };
    // Both placeholders share one exit handler, since all it does is decide again whether the pair
    // should be shown.
    edtCNPJTransparente->OnExit = [this](QObject* s) { edtCodTransparenteExit(s); };
    SbtContaCorrente->OnClick = [this](QObject* s) { SbtContaCorrenteClick(s); };
    edtContaCorrenteAgente->OnExit = [this](QObject* s) { DBContaCorrenteExit(s); };
    edtContaCorrenteAgente->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && SbtContaCorrente->Enabled())
            SbtContaCorrente->Click();
    };
    b_comissaoentidade->OnClick = [this](QObject* s) { b_comissaoentidadeClick(s); };
    DBE_ComissaoEntidade->OnExit = [this](QObject* s) { DBE_ComissaoEntidadeExit(s); };
    DBE_ComissaoEntidade->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && b_comissaoentidade->Enabled())
            b_comissaoentidade->Click();
    };
}

// --- partner exit -------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Enter(QObject*)
{
    // Remembers the supplier code as the field gains focus. buscaFornecedor compares against it on
    // exit, so passing through the field without changing the code costs no lookup.
    vCGCFornecedorold = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsString();
    exibeCamposTransparentes();
}

// Runs the whole partner change in a fixed order: empty the sibling field if this one was emptied,
// look the partner up, take the state from the rural property, suggest the carrier, and last store
// the values that the next exit will compare with.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Exit(QObject* Sender)
{
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    // When the invoice is just being viewed nothing is looked up or written. The remembered code
    // and the placeholders are still brought in line with the current record.
    if (!emEdicao(nota)) {
        vCGCFornecedorold = f("CODIGO_FORNECEDOR")->AsString();
        codigo_fornecedor_pesquisa_lupa = 0;
        exibeCamposTransparentes();
        return;
    }
    // A sender that is not a TDBEdit, or a null one, counts as the code field, so the lookup then
    // goes by code.
    auto* saido = dynamic_cast<TDBEdit*>(Sender);
    if (!saido)
        saido = DBEdit1;
    try {
        // 1.
        if (saido->Text().trimmed().isEmpty()) {
            // Code and tax number describe one partner, so emptying one empties the field behind
            // the other. If the user erases the tax number of supplier 15, the code becomes null
            // too, and buscaFornecedor goes on to clear the name and state instead of stopping at
            // its unchanged-code test.
            TDBEdit* outro = saido == DBEdit1 ? DBEdtCNPJPessoa : DBEdit1;
            nota->FieldByName(outro->DataField())->Clear();
        }
        // 2.
        ctrl = saido;
        // 3.
        if (DBEdit1->DataField().compare(QLatin1String("CODIGO_FORNECEDOR"), Qt::CaseInsensitive) == 0)
            buscaFornecedor();
        else
            buscaCliente();
        // 4.
        if (!f("ID_PROPRIEDADE_RURAL")->IsNull()) {
            // The state of the property's city takes precedence over the partner's own state, so
            // this must come after the partner lookup, which writes the same
            // UF_CLIENTE_FORNECEDOR. The outer joins keep the property's row when its postal code
            // or city has no match.
            auto p = abre({QStringLiteral("SELECT /*PRG #6753*/ p.*, c.uf from KORVEL_ven.v_propriedade_rural p, KORVEL_fin.cep cep, KORVEL_fin.cidade c WHERE p.CEP = cep.cep (+) AND cep.codigo_cidade = c.id_cidade (+) AND p.id_propriedade_rural = :id_propriedade_rural")},
                          {{QStringLiteral("id_propriedade_rural"), f("ID_PROPRIEDADE_RURAL")->Value()}});
            if (!p->IsEmpty())
                f("UF_CLIENTE_FORNECEDOR")->SetValue(p->FieldByName(QStringLiteral("UF"))->Value());
        }
        // 5.
        if (f("CODIGO_CLIENTE")->AsFloat() != v_codigo_cliente_old || f("CODIGO_FORNECEDOR")->AsFloat() != v_codigo_fornecedor_old)
            sugereTransportadoraCTe();
        // 6.
        v_codigo_cliente_old = f("CODIGO_CLIENTE")->AsFloat();
        // The old client and supplier codes are stored after sugereTransportadoraCTe has run. That
        // method compares the same pair itself and would return at once if they had already been
        // updated.
        v_codigo_fornecedor_old = f("CODIGO_FORNECEDOR")->AsFloat();
        vCGCFornecedorold = f("CODIGO_FORNECEDOR")->AsString();
        // 7.
        exibeCamposTransparentes();
    } catch (...) {
        // An exception, such as the one Abort raises for an inactive partner, may leave the fields
        // half changed. The remembered code and the placeholders are matched to what is there now
        // before it travels on. The two old numeric codes are left alone unless step 6 was
        // reached, so the next exit can still notice the change.
        vCGCFornecedorold = f("CODIGO_FORNECEDOR")->AsString();
        exibeCamposTransparentes();
        throw;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit1Change(QObject*)
{
    // The focus test lets through changes made while the user is in the code field and ignores
    // those that come from loading or moving between records. Without it, showing another invoice
    // in edit state could wipe its commission closing.
    if (!DBEdit1->Focused() || !emEdicao(MainTable))
        return;
    // A closing belongs to one supplier, and DBContaCorrenteExit rejects it for another, so a
    // change of partner code drops the link.
    TField* agente = MainTable->FieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"));
    if (valida_comissao && !agente->IsNull())
        agente->Clear();
    // The entity closing serves both purchase commission and purchase freight, so either flag is
    // enough to clear it.
    TField* entidade = MainTable->FieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"));
    if ((valida_comissao_compra || valida_fechamento_frete_compra) && !entidade->IsNull())
        entidade->Clear();
}

// Looks up the supplier by the key of the control in ctrl, which DBEdit1Exit sets first, and
// rewrites the partner fields from the result. All client fields, and the contract and title data
// listed in step 1, are dropped on the way.
void TF_Nota_Entrada_Detalhe_Novo::buscaFornecedor()
{
    TDataSet* nota = MainTable;
    if (!emEdicao(nota))
        return;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    TField* codigo = f("CODIGO_FORNECEDOR");
    // An unchanged code ends the search before any field is touched: 15 remembered on entry and
    // still 15 on exit returns here. A null or zero code goes on, which is what lets a tax number
    // typed on a new invoice be looked up.
    if (codigo->AsString() == vCGCFornecedorold && !(codigo->IsNull() || codigo->AsFloat() == 0))
        return;
    // 1.
    for (const char* c : {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR",
                          "UF_CLIENTE_FORNECEDOR", "ID_CONTRATO", "DESCRICAO_CONTRATO", "VALOR_TITULO", "NUMERO_TITULO", "VENCIMENTO_PARCELA"})
        f(c)->Clear();
    // 2.
    const bool porCnpj = ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente;
    // Step 1 spares CODIGO_FORNECEDOR and CGC_FORNECEDOR because they are the keys read here. They
    // are cleared in step 3, once the query has run with the copied values.
    const Variant cnpj = porCnpj ? f("CGC_FORNECEDOR")->Value() : Variant(QString());
    const Variant cod = porCnpj ? Variant(0) : codigo->Value();
    auto q = abre({nota_entrada_detalhe_novo_parceiro_local::kFornecedor}, {{QStringLiteral("CODIGO_FORNECEDOR"), cod}, {QStringLiteral("CGC_FORNECEDOR"), cnpj}});
    // 3.
    for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                          "UF_CLIENTE_FORNECEDOR", "CGC_FORNECEDOR"})
        f(c)->Clear();
    // With no match the supplier fields stay blank and the masks keep their earlier setting. The
    // rural property panel is still refreshed when DBEdit1Exit calls exibeCamposTransparentes.
    if (q->IsEmpty())
        return;   // 7.
    // The number of rows decides between taking the supplier directly and asking the user, so the
    // result is walked once just to count it.
    int linhas = 0;
    for (q->First(); !q->Eof(); q->Next())
        ++linhas;
    // The counting loop leaves the cursor at the end, and both branches below read from the first
    // row.
    q->First();
    if (linhas == 1) {
        // 4.
        if (U_Rotinas_BD::EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE"))->AsFloat()) == 0) {
            MessageDlg(QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
                       mtError, {mbOK});
            // Step 3 has already cleared the supplier fields, so stopping here leaves the invoice
            // without a supplier rather than with an inactive one.
            Abort();
        }
        f("CODIGO_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
        // CODIGO_CLIENTE_FORNECEDOR, NOME_CLIENTE_FORNECEDOR and UF_CLIENTE_FORNECEDOR are also
        // written by buscaCliente. They hold the partner whichever kind it is, so they must be
        // filled along with the supplier's own fields.
        f("CODIGO_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value());
        f("RAZAO_SOCIAL_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
        f("NOME_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
        f("UF_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("UF"))->Value());
        f("CGC_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("CGC"))->Value());
    } else {
        // 5.
        const QString cgc = q->FieldByName(QStringLiteral("CGC"))->AsString();
        Variant escolhido, uf, nome;
        // Several suppliers share the key, so the user chooses one. If the choice is cancelled all
        // three values come back null, and the assignments below leave the supplier blank.
        escolheFornecedorPorCNPJ(cgc, escolhido, uf, nome);
        f("CODIGO_FORNECEDOR")->SetValue(escolhido);
        f("CODIGO_CLIENTE_FORNECEDOR")->SetValue(escolhido);
        f("RAZAO_SOCIAL_FORNECEDOR")->SetValue(nome);
        f("NOME_CLIENTE_FORNECEDOR")->SetValue(nome);
        f("UF_CLIENTE_FORNECEDOR")->SetValue(uf);
        // The tax number is kept when a supplier was chosen and cleared otherwise, so that it does
        // not remain on the invoice without its supplier.
        f("CGC_FORNECEDOR")->SetValue(escolhido.IsNull() ? Variant() : Variant(cgc));
    }
    // 6.
    auto p = abre({QStringLiteral("SELECT P.CODIGO_PAIS, E.TIPO_ENTIDADE, MAX(PR.ID_PROPRIEDADE_RURAL) PROPRIEDADE_RURAL FROM KORVEL_MAT.FORNECEDOR F LEFT OUTER JOIN KORVEL_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_ENTIDADE = F.ID_ENTIDADE INNER JOIN KORVEL_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE LEFT OUTER JOIN KORVEL_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR GROUP BY P.CODIGO_PAIS, E.TIPO_ENTIDADE")},
                  {{QStringLiteral("CODIGO_FORNECEDOR"), f("CODIGO_FORNECEDOR")->Value()}});
    // The outer join keeps a supplier that has no rural property, and its MAX is then null. An
    // empty result and a null property therefore both hide the panel.
    exibePropriedadeRural(!p->IsEmpty() && !p->FieldByName(QStringLiteral("PROPRIEDADE_RURAL"))->IsNull());
    if (!p->IsEmpty()) {
        TField* placa = f("PLACA_VEICULO");
        // The mask asks for three letters, a space, a digit, a letter or digit, and two digits, so
        // both ABC 1234 and ABC 1D23 fit. When paisNacional does not accept the country the mask
        // is removed, because foreign plates follow other patterns.
        placa->SetEditMask(paisNacional(p->FieldByName(QStringLiteral("CODIGO_PAIS"))->Value()) ? QStringLiteral("LLL 0A00") : QString());
        // The edit control has a mask of its own, copied from the field so that typing and storage
        // follow the same pattern.
        edtPlacaVeiculo->SetEditMask(placa->EditMask());
        TField* numeroNota = nota->FieldByName(QStringLiteral("nota_entrada"));
        if (p->FieldByName(QStringLiteral("TIPO_ENTIDADE"))->AsString() != QLatin1String("E")) {
            // The document number mask is a parameter held by the list form. If that form is
            // absent, or its parameter query is closed or empty, the mask becomes empty and the
            // number is typed freely.
            TF_Nota_Entrada_Novo* browse = lista();
            TQuery* par = browse ? browse->Q_NotaEntradaParametro : nullptr;
            const QString mascara = par && par->Active() && !par->IsEmpty()
                                        ? par->FieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO"))->AsString()
                                        : QString();
            numeroNota->SetDisplayFormat(mascara);
            numeroNota->SetEditMask(mascara);
        } else {
            // The masks are emptied explicitly because the field keeps whatever an earlier
            // supplier set on it.
            numeroNota->SetDisplayFormat(QString());
            numeroNota->SetEditMask(QString());
        }
    }
}

// Returns its result through the three references. They are nulled first, so a caller that sees a
// null code knows the user chose nothing.
void TF_Nota_Entrada_Detalhe_Novo::escolheFornecedorPorCNPJ(const QString& cnpj, Variant& codigo, Variant& uf, Variant& nome)
{
    codigo = uf = nome = Variant();
    const Variant r = pesquisaGlobal5(QStringLiteral("SELECT f.codigo_fornecedor \"Código\", f.razao_social \"Razão Social\", f.endereco \"Endereço\", f.uf \"UF\" FROM KORVEL_mat.fornecedor f WHERE f.cgc = :cgc_fornecedor"),
                                      1, 3, 2, {{QStringLiteral("cgc_fornecedor"), Variant(cnpj)}});
    if (r.IsNull())
        return;
    codigo = r;
    // The search hands back a single value, the code, so the name and state are read again with
    // it. If that second read finds no row, the code is still returned while the name and state
    // stay null.
    auto q = abre({QStringLiteral("select f.codigo_fornecedor, f.razao_social, f.uf from KORVEL_mat.fornecedor f where f.codigo_fornecedor = :codigo_fornecedor")},
                  {{QStringLiteral("codigo_fornecedor"), r}});
    if (!q->IsEmpty()) {
        nome = q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value();
        uf = q->FieldByName(QStringLiteral("UF"))->Value();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::buscaCliente()
{
    // With this flag off, leaving the field changes none of the client data and does not check the
    // client's rural properties from here.
    if (!V_Carrega_CPF_CNPJ)
        return;
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    // 1.
    for (const char* c : {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "NOME_CLIENTE_FORNECEDOR", "CODIGO_CLIENTE_FORNECEDOR",
                          "UF_CLIENTE_FORNECEDOR"})
        f(c)->Clear();
    // 2.
    const bool porCnpj = ctrl == DBEdtCNPJPessoa || ctrl == edtCNPJTransparente;
    // As in the supplier search, one key is real and the other neutral, chosen by ctrl. Step 1
    // does not clear CODIGO_CLIENTE or CGC_CLIENTE, since they are still needed here.
    const Variant cnpj = porCnpj ? f("CGC_CLIENTE")->Value() : Variant(QString());
    const Variant cod = porCnpj ? Variant(0) : f("CODIGO_CLIENTE")->Value();
    auto q = abre({nota_entrada_detalhe_novo_parceiro_local::kCliente}, {{QStringLiteral("codigo_cliente"), cod}, {QStringLiteral("CGC_CLIENTE"), cnpj}});
    // 3. The first client when several share the tax number.
    if (!q->IsEmpty()) {
        if (U_Rotinas_BD::EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE"))->AsFloat()) == 0) {
            MessageDlg(QStringLiteral("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
                       mtError, {mbOK});
            Abort();
        }
        f("CODIGO_CLIENTE")->SetValue(q->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
        f("CODIGO_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value());
        f("RAZAO_SOCIAL_CLIENTE")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
        f("NOME_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
        f("UF_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("UF"))->Value());
        f("CGC_CLIENTE")->SetValue(q->FieldByName(QStringLiteral("CGC"))->Value());
    } else {
        // A key that matches no client is wiped with everything else, so an unknown code or tax
        // number does not stay on the invoice.
        for (const char* c : {"CODIGO_CLIENTE", "CODIGO_CLIENTE_FORNECEDOR", "RAZAO_SOCIAL_CLIENTE", "NOME_CLIENTE_FORNECEDOR",
                              "UF_CLIENTE_FORNECEDOR", "CGC_CLIENTE"})
            f(c)->Clear();
    }
    // 4.
    verificaPropriedadeCliente();
}

// Opens the partner search and feeds the chosen code through DBEdit1Exit, so a picked partner goes
// through the same lookup, property and carrier steps as a typed one.
void TF_Nota_Entrada_Detalhe_Novo::b_fornecedorClick(QObject*)
{
    if (DBEdit1->CanFocus()) {
        DBEdit1->SetFocus();
        // SetFocus can fire DBEdit1Enter, which stores the current code in this variable, so the
        // reset has to come after it. With "0" remembered, picking the supplier already on the
        // invoice still gets past the unchanged-code test and reloads its data.
        vCGCFornecedorold = QStringLiteral("0");
        // The column bound to DBEdit1 tells whether the invoice is for a client or a supplier, and
        // that one answer selects the search, the table and the key column below.
        const bool cliente = DBEdit1->DataField().compare(QLatin1String("CODIGO_CLIENTE"), Qt::CaseInsensitive) == 0;
        const QString sql = cliente
            ? QStringLiteral("SELECT C.RAZAO_SOCIAL \"Razão Social\", C.CODIGO_CLIENTE \"Código\", C.CGC \"CGC\", C.NOME_FANTAZIA \"Fantasia\" FROM KORVEL_FIN.CLIENTE C, KORVEL_VEN.V_ENTIDADE E WHERE C.ID_ENTIDADE = E.ID_ENTIDADE ORDER BY C.RAZAO_SOCIAL")
            : QStringLiteral("SELECT F.RAZAO_SOCIAL \"Razão Social\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CGC\", F.NOME_FANTASIA \"Fantasia\" FROM KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.V_ENTIDADE E WHERE F.ID_ENTIDADE = E.ID_ENTIDADE ORDER BY F.RAZAO_SOCIAL");
        const Variant r = pesquisaGlobal5(sql, 2, 1, 1);
        if (!r.IsNull()) {
            codigo_fornecedor_pesquisa_lupa = r.AsFloat();
            Variant entidade;
            U_Rotinas_BD::BuscaValorCampo(cliente ? QStringLiteral("KORVEL_FIN.CLIENTE") : QStringLiteral("KORVEL_MAT.FORNECEDOR"),
                                          QStringLiteral("ID_ENTIDADE"),
                                          cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"), entidade, r);
            // The dataset must be in edit state before the values are set, and DBEdit1Exit would
            // otherwise return without looking anything up.
            if (!emEdicao(MainTable))
                MainTable->Edit();
            MainTable->FieldByName(DBEdit1->DataField())->SetValue(r);
            MainTable->FieldByName(QStringLiteral("ID_ENTIDADE"))->SetValue(entidade);
            DBEdit1Exit(DBEdit1);
        }
    }
    // Runs even when the search was cancelled or the field could not take focus: 320 while
    // grbContratoDespesas is visible, 220 otherwise.
    Panel1->SetHeight(grbContratoDespesas->Visible() ? 320 : 220);
}

// --- placeholders and rural property ------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::exibeCamposTransparentes()
{
    // The placeholders stand for the pair, not for one edit: a filled tax number with an empty
    // code hides both, and so does focus in either real field.
    const bool vazios = DBEdit1->Text().trimmed().isEmpty() && DBEdtCNPJPessoa->Text().trimmed().isEmpty();
    const bool placeholders = vazios && !DBEdit1->Focused() && !DBEdtCNPJPessoa->Focused();
    edtCodTransparente->SetVisible(placeholders);
    edtCNPJTransparente->SetVisible(placeholders);
    if (placeholders) {
        edtCodTransparente->raise();
        edtCNPJTransparente->raise();
    } else {
        DBEdit1->raise();
        DBEdtCNPJPessoa->raise();
    }
    // Every refresh of the placeholders also checks the rural property, which means a database
    // query per call.
    verificaPropriedadeRural();
}

// Hands the focus on to the real code field. Both placeholders are hidden and the real edits
// raised first, so nothing covers the field the user is about to type in.
void TF_Nota_Entrada_Detalhe_Novo::edtCodTransparenteEnter(QObject*)
{
    edtCodTransparente->SetVisible(false);
    edtCNPJTransparente->SetVisible(false);
    DBEdit1->raise();
    DBEdtCNPJPessoa->raise();
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::edtCNPJTransparenteEnter(QObject*)
{
    edtCodTransparente->SetVisible(false);
    edtCNPJTransparente->SetVisible(false);
    DBEdit1->raise();
    DBEdtCNPJPessoa->raise();
    if (DBEdtCNPJPessoa->CanFocus())
        DBEdtCNPJPessoa->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::edtCodTransparenteExit(QObject*) { exibeCamposTransparentes(); }

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeRural()
{
    // The kind of partner is read from the column bound to DBEdit1, the same test that
    // b_fornecedorClick uses.
    if (DBEdit1->DataField().compare(QLatin1String("CODIGO_CLIENTE"), Qt::CaseInsensitive) == 0)
        verificaPropriedadeCliente();
    else
        verificaPropriedadeFornecedor();
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeFornecedor()
{
    // Same query as the last step of buscaFornecedor, but here just the property column is used;
    // the plate and document number masks are left as they are.
    auto p = abre({QStringLiteral("SELECT P.CODIGO_PAIS, E.TIPO_ENTIDADE, MAX(PR.ID_PROPRIEDADE_RURAL) PROPRIEDADE_RURAL FROM KORVEL_MAT.FORNECEDOR F LEFT OUTER JOIN KORVEL_VEN.V_PROPRIEDADE_RURAL PR ON PR.ID_ENTIDADE = F.ID_ENTIDADE INNER JOIN KORVEL_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE LEFT OUTER JOIN KORVEL_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR GROUP BY P.CODIGO_PAIS, E.TIPO_ENTIDADE")},
                  {{QStringLiteral("CODIGO_FORNECEDOR"), MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    exibePropriedadeRural(!p->IsEmpty() && !p->FieldByName(QStringLiteral("PROPRIEDADE_RURAL"))->IsNull());
}

void TF_Nota_Entrada_Detalhe_Novo::verificaPropriedadeCliente()
{
    auto p = abre({QStringLiteral(" SELECT /*PRG #6753*/ p.* from KORVEL_ven.v_propriedade_rural p, KORVEL_fin.cliente c WHERE p.id_entidade = c.id_entidade AND c.codigo_cliente = :codigo_cliente ")},
                  {{QStringLiteral("codigo_cliente"), MainTable->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value()}});
    // This query has no outer join, so a returned row already means the client has a rural
    // property.
    exibePropriedadeRural(!p->IsEmpty());
}

void TF_Nota_Entrada_Detalhe_Novo::exibePropriedadeRural(bool exibe)
{
    // A partner without rural properties must not keep the one chosen for the previous partner, so
    // hiding the panel also empties the fields. That in turn makes DBEdit1Exit skip its property
    // step and keep the partner's own state. Outside edit state only the controls change.
    if (!exibe && emEdicao(MainTable)) {
        limpa(MainTable->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")));
        limpa(MainTable->FieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")));
    }
    panel_propriedade->SetVisible(exibe);
    DBEdit32->SetEnabled(exibe);
    DBEdit32->SetReadOnly(!exibe);
    b_propriedade->SetEnabled(exibe);
}

// --- carrier of a CT-e --------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::sugereTransportadoraCTe()
{
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    // The suggestion is limited to document model 57, the CT-e, and to invoices whose transport
    // tab is shown.
    if (f("CODIGO_MODELO_DOCUMENTO")->AsString() != QLatin1String("57") || !tbsTransporte->TabVisible())
        return;
    // Relies on the old codes still being those of the previous partner, which is why DBEdit1Exit
    // updates them after this call.
    if (f("CODIGO_FORNECEDOR")->AsFloat() == v_codigo_fornecedor_old && f("CODIGO_CLIENTE")->AsFloat() == v_codigo_cliente_old)
        return;
    if (!emEdicao(nota))
        return;
    // 1.
    const bool cliente = !f("CODIGO_CLIENTE")->AsString().isEmpty();
    // The client code wins whenever it is filled; the supplier code is used when it is empty.
    const double participante = cliente ? f("CODIGO_CLIENTE")->AsFloat() : f("CODIGO_FORNECEDOR")->AsFloat();
    TField* transportadora = f("SEQUENCIAL_TRANSPORTADORA");
    // 2.
    if (participante <= 0) {
        // With no partner left, a new invoice loses its suggested carrier, while an existing one
        // being edited keeps the carrier it has.
        if (nota->State() == dsInsert && !transportadora->IsNull()) {
            transportadora->Clear();
            f("RAZAO_SOCIAL")->Clear();
        }
        return;
    }
    // 3. The carrier registered for the participant's own entity.
    Variant entidade;
    U_Rotinas_BD::BuscaValorCampo(cliente ? QStringLiteral("KORVEL_FIN.CLIENTE") : QStringLiteral("KORVEL_MAT.FORNECEDOR"),
                                  QStringLiteral("ID_ENTIDADE"), cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"),
                                  entidade, Variant(participante));
    // A partner is its own carrier when both records point to the same entity. There is no ORDER
    // BY, so if an entity has several carriers the first row returned is taken.
    auto q = abre({QStringLiteral(" select t.sequencial_transportadora , t.razao_social , t.id_entidade from KORVEL_ven.entidade e , KORVEL_ven.transportadora t where t.id_entidade = e.id_entidade and e.id_entidade = :id_entidade ")},
                  {{QStringLiteral("id_entidade"), entidade}});
    if (!q->IsEmpty()) {
        // 4.
        const Variant achada = q->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->Value();
        if (!(achada == transportadora->Value())) {
            bool troca = true;
            // The question is asked when an existing invoice already has a different carrier: with
            // 12 stored and 30 found, answering no keeps 12. A new invoice, or one with no
            // carrier, takes the found one without asking.
            if (nota->State() == dsEdit && !transportadora->IsNull())
                troca = MessageDlg(QStringLiteral("Deseja alterar a Transportadora da aba de Transporte ?"), mtConfirmation, {mbYes, mbNo}) == mrYes;
            if (troca)
                transportadora->SetValue(achada);
        }
        DBEdit13Exit(this);
    } else {
        // 5.
        transportadora->Clear();
        DBEdit13Exit(this);
    }
}

// --- commission closings ------------------------------------------------------------------------

namespace {
namespace nota_entrada_detalhe_novo_parceiro_local {

// Builds the condition that leaves out closings already used by another invoice. The column name
// also selects the alias, cca or cce, so the text must be appended to the matching base query and
// :sequencial_nota_entrada must be bound. Closing 80 on invoice 5 still passes for invoice 5,
// because its own row is excluded by the <>, but not for invoice 6.
QString condicaoOutraNota(const char* coluna)
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM KORVEL_mat.nota_entrada n WHERE n.") + QString::fromLatin1(coluna)
           + QStringLiteral(" = ") + (QString::fromLatin1(coluna) == QLatin1String("id_conta_corrente_agente")
                                          ? QStringLiteral("cca.id_conta_corrente_agente")
                                          : QStringLiteral("cce.id_conta_corrente_entidade"))
           + QStringLiteral(" AND n.sequencial_nota_entrada <> :sequencial_nota_entrada)");
}

// The text ends inside its WHERE, so callers extend it with further AND conditions. config_korvel
// has no join condition: it is there for the start date those conditions compare with, and a
// closing would repeat for each row it held. Supplier and representative are matched through their
// common entity.
const QString kAgente = QStringLiteral(
    "SELECT cca.codigo_representante \"Código Representante\", r.nome_fantasia \"Nome Fantasia\", cca.valor \"Valor\", "
    "cca.id_conta_corrente_agente \"Código Fechamento Comissão\", f.codigo_fornecedor "
    "FROM KORVEL_fin.conta_corrente_agente cca, KORVEL_fin.representante r, KORVEL_mat.fornecedor f, KORVEL.config_korvel c "
    "WHERE cca.codigo_representante = r.codigo_representante AND f.id_entidade = r.id_entidade "
    "AND cca.id_historico_calculo_comissao IS NOT NULL");

// Leaves out closings whose commission kind generates a title or that already have a title to pay.
// The parentheses around the final OR are needed because callers append AND conditions, which
// would otherwise bind to its last part alone. :tipo must be bound by every caller.
const QString kEntidade = QStringLiteral(
    "SELECT e.codigo_entidade \"Código Entidade\", e.fantasia \"Nome Fantasia\", cce.valor \"Valor\", "
    "cce.id_conta_corrente_entidade \"Código Fechamento Comissão\", f.codigo_fornecedor "
    "FROM KORVEL_ven.conta_corrente_entidade cce, KORVEL_ven.entidade e, KORVEL_mat.fornecedor f, KORVEL_fin.especie_comissao ec, KORVEL.config_korvel c "
    "WHERE cce.id_entidade          = e.id_entidade AND f.id_entidade            = e.id_entidade "
    "AND ec.sequencial_especie_comissao = cce.sequencial_especie_comissao AND ec.gerar_titulo = 0 "
    "AND cce.sequencial_titulo_pagar IS NULL AND cce.tipo = :tipo "
    "AND ((cce.id_historico_comissao_entidade IS NOT NULL) OR (cce.origem = 'E'))");

} // namespace nota_entrada_detalhe_novo_parceiro_local
} // namespace

void TF_Nota_Entrada_Detalhe_Novo::SbtContaCorrenteClick(QObject*)
{
    TField* fornecedor = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    // The search is filtered by supplier, so without one the user is sent back to the partner
    // field instead of seeing an empty list.
    if (fornecedor->IsNull()) {
        MessageDlg(QStringLiteral("Informe o Fornecedor!"), mtWarning, {mbOK});
        if (DBEdit1->Enabled() && DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        return;
    }
    const Variant r = pesquisaGlobal5(
        nota_entrada_detalhe_novo_parceiro_local::kAgente + QStringLiteral(" AND f.codigo_fornecedor = :codigo_fornecedor AND cca.data_criacao  >= trunc(c.inicio_fechamento_comissao)")
            + nota_entrada_detalhe_novo_parceiro_local::condicaoOutraNota("id_conta_corrente_agente"),
        4, 1, 1,
        {{QStringLiteral("codigo_fornecedor"), fornecedor->Value()},
         {QStringLiteral("sequencial_nota_entrada"), MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    if (r.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"))->SetValue(r);
    // The picked closing passes the same check as a typed one. It must follow Edit, since that
    // check returns at once outside edit state.
    DBContaCorrenteExit(SbtContaCorrente);
}

void TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit(QObject*)
{
    TField* fechamento = MainTable->FieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"));
    // An empty closing is acceptable, so leaving the field blank shows no warning.
    if (fechamento->IsNull() || !emEdicao(MainTable))
        return;
    // The supplier is deliberately not part of the filter. No row then means the closing is
    // invalid or not available, while a row with another supplier is a mismatch, and each gets its
    // own message.
    auto q = abre({nota_entrada_detalhe_novo_parceiro_local::kAgente + QStringLiteral(" AND cca.data_criacao  >= c.inicio_fechamento_comissao AND cca.id_conta_corrente_agente = :id_conta_corrente_Agente")
                   + nota_entrada_detalhe_novo_parceiro_local::condicaoOutraNota("id_conta_corrente_agente")},
                  {{QStringLiteral("id_conta_corrente_Agente"), fechamento->Value()},
                   {QStringLiteral("sequencial_nota_entrada"), MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    QString aviso;
    if (q->IsEmpty())
        aviso = QStringLiteral("Comissão de Fechamento inválida ou não foi fechada a comissão!");
    else if (!(q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value() == MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()))
        aviso = QStringLiteral("Fornecedor informado na nota diferente do representante informado no fechamento da comissão!");
    if (aviso.isEmpty())
        return;
    MessageDlg(aviso, mtWarning, {mbOK});
    // A refused number is removed before the focus returns, so the user can leave the field empty
    // afterwards without meeting the warning again.
    fechamento->Clear();
    if (edtContaCorrenteAgente->CanFocus())
        edtContaCorrenteAgente->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick(QObject*)
{
    TField* fornecedor = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    if (fornecedor->IsNull()) {
        MessageDlg(QStringLiteral("Informe o Fornecedor!"), mtWarning, {mbOK});
        if (DBEdit1->Enabled() && DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        return;
    }
    // Purchase commission takes priority over purchase freight if both flags are on.
    // DBE_ComissaoEntidadeExit makes the same choice, and the two must agree or a closing picked
    // here would be refused there.
    const QString tipo = valida_comissao_compra ? QStringLiteral("CG") : QStringLiteral("FG");
    const Variant r = pesquisaGlobal5(
        nota_entrada_detalhe_novo_parceiro_local::kEntidade + QStringLiteral(" AND f.codigo_fornecedor = :codigo_fornecedor AND cce.data_criacao  >= trunc(c.ini_fechamento_comissao_compra)")
            + nota_entrada_detalhe_novo_parceiro_local::condicaoOutraNota("id_conta_corrente_entidade"),
        4, 1, 1,
        {{QStringLiteral("tipo"), Variant(tipo)},
         {QStringLiteral("codigo_fornecedor"), fornecedor->Value()},
         {QStringLiteral("sequencial_nota_entrada"), MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    if (r.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"))->SetValue(r);
    DBE_ComissaoEntidadeExit(b_comissaoentidade);
}

void TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit(QObject*)
{
    TField* fechamento = MainTable->FieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"));
    // At least one of the two flags must be on for the number to be checked, because they decide
    // which type of closing is looked for.
    if (fechamento->IsNull() || !emEdicao(MainTable) || !(valida_comissao_compra || valida_fechamento_frete_compra))
        return;
    const bool compra = valida_comissao_compra;
    // As with the agent closing, the supplier is compared afterwards rather than filtered, so a
    // missing closing and another entity's closing can be told apart.
    auto q = abre({nota_entrada_detalhe_novo_parceiro_local::kEntidade + QStringLiteral(" AND cce.data_criacao  >= c.ini_fechamento_comissao_compra AND cce.id_conta_corrente_entidade = :id_conta_corrente_entidade")
                   + nota_entrada_detalhe_novo_parceiro_local::condicaoOutraNota("id_conta_corrente_entidade")},
                  {{QStringLiteral("tipo"), Variant(compra ? QStringLiteral("CG") : QStringLiteral("FG"))},
                   {QStringLiteral("id_conta_corrente_entidade"), fechamento->Value()},
                   {QStringLiteral("sequencial_nota_entrada"), MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    QString aviso;
    if (q->IsEmpty()) {
        // The causes listed follow the conditions of the query: not closed, linked to another
        // invoice, outside the configured start date, or of a kind that generates a title. A new
        // condition in kEntidade should be reflected in this text.
        aviso = QStringLiteral("Código de Fechamento não Localizado!") + QLatin1Char('\n') + QStringLiteral("Verifique se ")
                + (compra ? QStringLiteral("a Comissão Compra foi fechada ou ") : QStringLiteral("o Frete Compra foi fechado ou "))
                + QLatin1Char('\n') + QStringLiteral("Se este fechamento já foi relacionado a um outra Nota Entrada ou ") + QLatin1Char('\n')
                + QStringLiteral("Se está setado a Data de Início do Processo de Fechamento de ")
                + (compra ? QStringLiteral("Comissão de Compra") : QStringLiteral("Frete Compra")) + QStringLiteral(" no Config do Sistema ou ")
                + QLatin1Char('\n') + QStringLiteral("Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!");
    } else if (!(q->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value() == MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value())) {
        aviso = QStringLiteral("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!");
    }
    if (aviso.isEmpty())
        return;
    MessageDlg(aviso, mtWarning, {mbOK});
    fechamento->Clear();
    if (DBE_ComissaoEntidade->CanFocus())
        DBE_ComissaoEntidade->SetFocus();
}

// --- warehouse ----------------------------------------------------------------------------------

QString TF_Nota_Entrada_Detalhe_Novo::ValidaAlmoxarifado(double Material, double Empresa, double Almoxarifado)
{
    // Gives back the warehouse name, or an empty string after showing the reason, so the result
    // serves as both the answer and the description to display. The query object comes from
    // consultasItem and is not released here.
    TQuery* q = consultasItem().abre({QStringLiteral("SELECT /*PRG# 1707*/ A.Nome, A.Codigo_Almoxarifado, E.ativo FROM KORVEL_MAT.v_Almoxarifado A, KORVEL_mat.estoque E WHERE codigo_empresa = :codigo_empresa AND A.codigo_almoxarifado = E.codigo_almoxarifado AND E.codigo_material = :codigo_material AND A.codigo_almoxarifado = :codigo_almoxarifado")},
                  {{QStringLiteral("codigo_empresa"), Variant(Empresa)},
                   {QStringLiteral("codigo_material"), Variant(Material)},
                   {QStringLiteral("codigo_almoxarifado"), Variant(Almoxarifado)}});
    // Company, material and warehouse are tested in one query, so an empty result cannot tell
    // which of them failed and the message names both possibilities. numero writes a code of 3 as
    // "3" rather than "3.00".
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("ATENÇÃO: O almoxarifado ") + nota_entrada_detalhe_novo_parceiro_local::numero(Almoxarifado) + QStringLiteral(" não pertence a empresa ") + nota_entrada_detalhe_novo_parceiro_local::numero(Empresa)
                       + QStringLiteral(", ou não pertence ao material ") + nota_entrada_detalhe_novo_parceiro_local::numero(Material) + QStringLiteral("! Por favor, verifique! "),
                   mtError, {mbOK});
        return QString();
    }
    // Here the warehouse does hold a stock record for the material, but that record is switched
    // off, so it gets a different message from the missing one.
    if (inteiro(q->FieldByName(QStringLiteral("ATIVO"))) == 0) {
        MessageDlg(QStringLiteral("Operação não permitida! Almoxarifado ") + nota_entrada_detalhe_novo_parceiro_local::numero(Almoxarifado) + QStringLiteral(" desativado para o Material ")
                       + nota_entrada_detalhe_novo_parceiro_local::numero(Material) + QStringLiteral("! Verifique o cadastro de Materiais!"),
                   mtError, {mbOK});
        return QString();
    }
    return q->FieldByName(QStringLiteral("NOME"))->AsString();
}

} // namespace korvel::invoices
