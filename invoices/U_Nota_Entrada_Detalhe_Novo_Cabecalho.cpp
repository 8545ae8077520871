// The invoice header's references to other registers: each code edit with its search (F3) and
// its exit check, the access key, the totals and the two dates.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_cabecalho_local {

// A lookup family's search button: focus its edit, search, write the chosen code and run the
// edit's exit check with the button as sender.
template <class Exit>
void escolhe(TDataSet* nota, TControl* edit, const char* campo, const Variant& codigo, Exit saida)
{
    // A null key, as when nothing was chosen, ends here: the invoice is not put into edit state,
    // no field is written and the exit check does not run.
    if (codigo.IsNull())
        return;
    // The invoice must be in edit state before the write. The company, currency, carrier,
    // modality, city, property and reception checks also return at once outside it, so without
    // this Edit their descriptions would not follow the new code.
    if (!emEdicao(nota))
        nota->Edit();
    // The value goes to the dataset field and not to the edit's text, because the exit checks read
    // the field. It must be written before saida runs.
    nota->FieldByName(QString::fromLatin1(campo))->SetValue(codigo);
    // The check is called directly, so names and derived fields are filled at once instead of
    // waiting for the user to leave the edit. An Abort raised in it passes through here and ends
    // the click as well.
    saida();
    (void)edit;
}

// Moves the focus if the control can take it; a control that cannot leaves the focus where it is,
// and the caller goes on either way.
void foca(TControl* c)
{
    if (c->CanFocus())
        c->SetFocus();
}

// Reads one column of the row whose key column equals the value. For example tabela
// "KORVEL_fin.cidade", campo "descricao", chave "id_cidade" and value 10 asks for the name of city
// 10. The result comes back through r, which starts out null. The callers deal with a null code
// themselves and do not pass it here.
Variant generico(const char* tabela, const char* campo, const char* chave, const Variant& valor)
{
    Variant r;
    U_Rotinas_BD::BuscaValorCampo(QString::fromLatin1(tabela), QString::fromLatin1(campo), QString::fromLatin1(chave), r, valor);
    return r;
}

} // namespace nota_entrada_detalhe_novo_cabecalho_local
} // namespace

// --- company ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_empresaClick(QObject*)
{
    // The focus moves to the edit before the list opens, so the control that held it has had its
    // own exit check by then and the edit is where the user returns to.
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit5);
    // The list carries the same permission test as DBEdit5Exit. The 1 after the statement is the
    // position of the column handed back, here codigo_empresa. The currency list has its code in
    // second place and passes 2, so changing the column order means changing that number.
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT codigo_empresa \"Código Empresa\", razao_social \"Razão Social\""),
                                      QStringLiteral("  FROM KORVEL_fis.empresa"),
                                      QStringLiteral(" WHERE KORVEL.permissao_empresa(empresa.codigo_empresa) = 1")},
                                     1, false);
    // The button goes in as sender, while a normal exit passes the edit itself.
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit5, "CODIGO_EMPRESA", r, [&] { DBEdit5Exit(b_empresa); });
}

// Turns the company code into its name, state and country, then has the access key checked again,
// since the key was last looked up for the previous company. An unknown company or one the user
// may not use is refused.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit(QObject*)
{
    TDataSet* nota = MainTable;
    if (!emEdicao(nota))
        return;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    // An empty code is accepted. The three derived fields are emptied so that they do not go on
    // describing the previous company, and the key is not checked again.
    if (f("CODIGO_EMPRESA")->IsNull()) {
        for (const char* d : {"RAZAO_SOCIAL_EMPRESA", "UF_EMPRESA", "CODIGO_PAIS"})
            f(d)->Clear();
        return;
    }
    // The join to the country table is an inner one: a company without a matching country gives no
    // row and gets the same refusal as an unregistered or forbidden one.
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KORVEL_FIS.EMPRESA E, KORVEL_FIS.PAIS P WHERE E.ID_PAIS = P.ID_PAIS AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA AND KORVEL.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1")},
                  {{QStringLiteral("CODIGO_EMPRESA"), f("CODIGO_EMPRESA")->Value()}});
    if (q->IsEmpty()) {
        // The code is emptied before the message and the change of focus, so if the exit check
        // runs again it meets a null code and leaves quietly instead of showing the error twice.
        f("CODIGO_EMPRESA")->Clear();
        for (const char* d : {"RAZAO_SOCIAL_EMPRESA", "UF_EMPRESA", "CODIGO_PAIS"})
            f(d)->Clear();
        MessageDlg(QStringLiteral("Empresa não permitida ou não cadastrada!"), mtError, {mbOK});
        nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit5);
        // Abort has to stop the method here, as the lines below read a row that an empty query
        // does not have.
        Abort();
    }
    f("RAZAO_SOCIAL_EMPRESA")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
    f("UF_EMPRESA")->SetValue(q->FieldByName(QStringLiteral("UF"))->Value());
    f("CODIGO_PAIS")->SetValue(q->FieldByName(QStringLiteral("CODIGO_PAIS"))->Value());
    exibeConsultaSefaz();
    if (!f("CHAVE_ACESSO_NFE")->AsString().isEmpty()) {
        // Forgetting the last key makes the current one count as changed in
        // DBEdit_ChaveAcessoNFeExit. Without this an unchanged key would equal v_ChaveAcessoNfe,
        // and the SEFAZ consultation would not be repeated for the new company.
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        DBEdit_ChaveAcessoNFeExit(DBEdit5);
    }
}

// --- currency -----------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_moedaClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit31);
    // The statement has no :wordsearch placeholder, so the last argument is false. The carrier,
    // modality and requester searches contain the placeholder and pass true; the two have to be
    // changed together.
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT descricao \"Descrição\", codigo_indice \"Código\" FROM KORVEL_FIN.indice")}, 2, false);
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit31, "CODIGO_INDICE", r, [&] { DBEdit31Exit(b_moeda); });
}

// Refreshes the currency description from the code. It is a lookup and not a validation: it shows
// no message and does not abort, whatever the code.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* codigo = MainTable->FieldByName(QStringLiteral("CODIGO_INDICE"));
    // A null code writes a null description, so the name of an earlier currency does not stay
    // behind.
    MainTable->FieldByName(QStringLiteral("DESCRICAO_INDICE"))
        ->SetValue(codigo->IsNull() ? Variant() : nota_entrada_detalhe_novo_cabecalho_local::generico("KORVEL_fin.indice", "descricao", "codigo_indice", codigo->Value()));
}

// --- carrier ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit13);
    // The code is the second column, hence the 2; the search word is matched against the carrier's
    // name.
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT Razao_Social \"Razão Social\", Sequencial_Transportadora \"Código\""),
                                      QStringLiteral("  FROM KORVEL_VEN.Transportadora"),
                                      QStringLiteral(" WHERE razao_social like :wordsearch")},
                                     2, true);
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit13, "SEQUENCIAL_TRANSPORTADORA", r, [&] { DBEdit13Exit(b_transportadora); });
}

// Checks the carrier code, copies its plate, plate state and name into the invoice, and refuses a
// carrier whose entity is inactive.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit(QObject*)
{
    TDataSet* nota = MainTable;
    // The button's state stands for the whole transport block: desabilitaTransporte disables it,
    // and a carrier that cannot be edited is then neither looked up nor refused.
    if (!emEdicao(nota) || !b_transportadora->Enabled())
        return;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    TField* codigo = f("SEQUENCIAL_TRANSPORTADORA");
    // Zero counts as no carrier, the same as null. The name is emptied, while the plate and its
    // state stay as they are.
    if (codigo->IsNull() || codigo->AsFloat() == 0) {
        f("RAZAO_SOCIAL")->Clear();
        return;
    }
    auto q = abre({QStringLiteral(" SELECT * FROM KORVEL_VEN.Transportadora WHERE Sequencial_Transportadora = :Sequencial_Transportadora ")},
                  {{QStringLiteral("Sequencial_Transportadora"), codigo->Value()}});
    if (q->IsEmpty()) {
        // Unlike the company check, this one leaves the typed code in the field and puts the focus
        // back on it, so the user can correct it.
        MessageDlg(QStringLiteral("Tranportadora não encontrada ou não cadastrada!"), mtWarning, {mbOK});
        nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit13);
        Abort();
    }
    // The register's plate and state replace whatever the invoice had, even when the register's
    // own are null. A plate that differs from the register has to be typed after the carrier code.
    f("PLACA_VEICULO")->SetValue(q->FieldByName(QStringLiteral("PLACA_VEICULO"))->Value());
    f("UF_PLACA")->SetValue(q->FieldByName(QStringLiteral("UF_PLACA"))->Value());
    f("RAZAO_SOCIAL")->SetValue(q->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
    // This test comes last, so when it aborts, the carrier's name and plate are already in the
    // invoice and the user sees which carrier the message is about.
    if (U_Rotinas_BD::EntidadeAtiva(q->FieldByName(QStringLiteral("ID_ENTIDADE"))->AsFloat()) == 0) {
        MessageDlg(QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "),
                   mtError, {mbOK});
        Abort();
    }
}

// --- transport modality -------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit17);
    // The code is the first column here, so 1 is passed, where the carrier list passes 2.
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT codigo_modalidade_transporte \"Código\", descricao_modalidade_transp \"Descrição\""),
                                      QStringLiteral("  FROM KORVEL_MAT.MODALIDADE_TRANSPORTE"),
                                      QStringLiteral(" WHERE descricao_modalidade_transp like :wordsearch")},
                                     1, true);
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit17, "CODIGO_MODALIDADE_TRANSPORTE", r, [&] { DBEdit17Exit(b_modalidade); });
}

// Resolves the modality code typed in the edit to its key, description and plate flag.
// configuraAbaTransporte also calls it after writing a code taken from the category, so an unknown
// code can abort from there too.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit(QObject*)
{
    TDataSet* nota = MainTable;
    if (!emEdicao(nota))
        return;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    // The code is text. Surrounding blanks are dropped first, so a field of blanks counts as empty
    // and the lookup gets the bare code.
    const QString codigo = f("CODIGO_MODALIDADE_TRANSPORTE")->AsString().trimmed();
    if (codigo.isEmpty()) {
        f("ID_MODALIDADE_TRANSPORTE")->Clear();
        f("DESCRICAO_MODALIDADE_TRANSP")->Clear();
        // The flag becomes 0 and not null when there is no modality, unlike the key and the
        // description, which are cleared.
        f("UTILIZA_PLACA")->SetAsInteger(0);
        return;
    }
    auto q = abre({QStringLiteral(" SELECT * FROM KORVEL_MAT.modalidade_transporte WHERE codigo_modalidade_transporte = :codigo_modalidade_transporte ")},
                  {{QStringLiteral("codigo_modalidade_transporte"), Variant(codigo)}});
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("Modalidade de Transporte não encontrada!"), mtWarning, {mbOK});
        nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit17);
        Abort();
    }
    // Key and code are both kept on the invoice: the edit shows the code, while the category names
    // its modality by the key.
    f("ID_MODALIDADE_TRANSPORTE")->SetValue(q->FieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE"))->Value());
    f("DESCRICAO_MODALIDADE_TRANSP")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP"))->Value());
    f("UTILIZA_PLACA")->SetValue(q->FieldByName(QStringLiteral("UTILIZA_PLACA"))->Value());
    // The plate is shown for a flag of exactly 1; 0 hides it.
    exibePlacaVeiculo(inteiro(q->FieldByName(QStringLiteral("UTILIZA_PLACA"))) == 1);
}

// --- freight cities -----------------------------------------------------------------------------

namespace {
namespace nota_entrada_detalhe_novo_cabecalho_local {
// Shared by the origin and destination searches. Both ask for column 1 back, so id_cidade has to
// stay the first column.
const QString kCidades = QStringLiteral("SELECT id_cidade \"Código\", Descricao \"Cidade\", UF FROM KORVEL_fin.cidade");
} // namespace nota_entrada_detalhe_novo_cabecalho_local
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit19);
    const Variant r = pesquisaGlobal5(nota_entrada_detalhe_novo_cabecalho_local::kCidades, 1, 1, 2);
    // The chosen id goes to ORIGEM_FRETE, and DBEdit19Exit then reads it from there to fill
    // CID_ORIG_DESC, which the transport panel shows beside the code.
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit19, "ORIGEM_FRETE", r, [&] { DBEdit19Exit(btnCidadeOrigem); });
}

// The destination twin of btnCidadeOrigemClick: same list, but it writes DESTINO_FRETE and runs
// DBEdit22Exit.
void TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit22);
    const Variant r = pesquisaGlobal5(nota_entrada_detalhe_novo_cabecalho_local::kCidades, 1, 1, 2);
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit22, "DESTINO_FRETE", r, [&] { DBEdit22Exit(btnCidadeDestino); });
}

// Fills the origin city's name from its id. An empty id empties the name, and no id is refused
// here.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* c = MainTable->FieldByName(QStringLiteral("ORIGEM_FRETE"));
    MainTable->FieldByName(QStringLiteral("CID_ORIG_DESC"))
        ->SetValue(c->IsNull() ? Variant() : nota_entrada_detalhe_novo_cabecalho_local::generico("KORVEL_fin.cidade", "descricao", "id_cidade", c->Value()));
}

// Same rule as DBEdit19Exit for the destination: CID_DEST_DESC follows DESTINO_FRETE, including
// back to null.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* c = MainTable->FieldByName(QStringLiteral("DESTINO_FRETE"));
    MainTable->FieldByName(QStringLiteral("CID_DEST_DESC"))
        ->SetValue(c->IsNull() ? Variant() : nota_entrada_detalhe_novo_cabecalho_local::generico("KORVEL_fin.cidade", "descricao", "id_cidade", c->Value()));
}

// --- rural property -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_propriedadeClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit32);
    // The field DBEdit1 is bound to tells whether the partner is a client or a supplier;
    // HabilitaFornecedorOuCliente sets that binding from the category. The comparison ignores
    // case.
    const bool cliente = DBEdit1->DataField().compare(QLatin1String("CODIGO_CLIENTE"), Qt::CaseInsensitive) == 0;
    QString sql = QStringLiteral("SELECT p.id_propriedade_rural \"Código\", p.Inscricao_Produtor \"Inscrição\", p.Descricao \"Nome\", p.Endereco \"Endereço\" FROM KORVEL_ven.v_propriedade_rural p, ");
    Valores v;
    if (cliente) {
        // The list holds the properties of the partner's own entity, reached through the client's
        // or the supplier's row. With no partner typed yet the bind is null, equality with null
        // matches no row, and the list is empty.
        sql += QStringLiteral("KORVEL_fin.cliente c WHERE p.id_entidade = c.id_entidade AND c.codigo_cliente = :codigo_participante");
        v = {{QStringLiteral("codigo_participante"), MainTable->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value()}};
    } else {
        sql += QStringLiteral("KORVEL_mat.fornecedor f WHERE p.id_entidade = f.id_entidade AND f.codigo_fornecedor = :codigo_participante");
        v = {{QStringLiteral("codigo_participante"), MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}};
    }
    const Variant r = pesquisaGlobal5(sql, 1, 1, 4, v);
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit32, "ID_PROPRIEDADE_RURAL", r, [&] { DBEdit32Exit(b_propriedade); });
}

// Takes the state and the description from the property row. It writes the partner's state,
// UF_CLIENTE_FORNECEDOR, so choosing a property can change the state the invoice holds for its
// partner.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit32Exit(QObject*)
{
    TDataSet* nota = MainTable;
    if (!emEdicao(nota))
        return;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    if (f("ID_PROPRIEDADE_RURAL")->IsNull()) {
        f("DESC_PROPRIEDADE_RURAL")->Clear();
        return;
    }
    // The outer joins keep a property whose postal code is missing from the cep table or has no
    // city. With inner joins such a property would not be found at all.
    auto q = abre({QStringLiteral("SELECT /*PRG #6753*/ p.*, c.uf from KORVEL_ven.v_propriedade_rural p, KORVEL_fin.cep cep, KORVEL_fin.cidade c WHERE p.CEP = cep.cep (+) AND cep.codigo_cidade = c.id_cidade (+) AND p.id_propriedade_rural = :id_propriedade_rural")},
                  {{QStringLiteral("id_propriedade_rural"), f("ID_PROPRIEDADE_RURAL")->Value()}});
    if (q->IsEmpty())
        return;
    // The first state of the row is the property's own; the city's follows it.
    f("UF_CLIENTE_FORNECEDOR")->SetValue(q->FieldByName(QStringLiteral("UF"))->Value());
    f("DESC_PROPRIEDADE_RURAL")->SetValue(q->FieldByName(QStringLiteral("DESCRICAO"))->Value());
}

// --- purchase requester -------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit11);
    // The join to v_entidade limits the list to employees that have an entity, which is what
    // DBEdit11Exit later tests for being active.
    const Variant r = pesquisaGlobal({QStringLiteral("SELECT f.nome \"Nome\", f.codigo_funcionario \"Código\""),
                                      QStringLiteral("  FROM KORVEL_rh.funcionario f, KORVEL_ven.v_entidade e"),
                                      QStringLiteral(" WHERE f.id_entidade = e.id_entidade"),
                                      QStringLiteral("   and f.nome like :wordsearch")},
                                     2, true);
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit11, "CODIGO_FUNCIONARIO", r, [&] { DBEdit11Exit(b_solicitante); });
}

// There is no early return outside edit state: the name is written only while editing, but an
// inactive requester is reported and aborted in either state.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit(QObject*)
{
    TDataSet* nota = MainTable;
    TField* codigo = nota->FieldByName(QStringLiteral("CODIGO_FUNCIONARIO"));
    const Variant nome = codigo->IsNull() ? Variant() : nota_entrada_detalhe_novo_cabecalho_local::generico("KORVEL_rh.funcionario", "nome", "codigo_funcionario", codigo->Value());
    if (emEdicao(nota))
        nota->FieldByName(QStringLiteral("NOME"))->SetValue(nome);
    // A null name, as for an empty code, leaves nothing further to test, and the method ends
    // without a message.
    if (nome.IsNull())
        return;
    const Variant entidade = nota_entrada_detalhe_novo_cabecalho_local::generico("KORVEL_rh.funcionario", "id_entidade", "codigo_funcionario", codigo->Value());
    // An employee without an entity is passed on as entity 0, so the call gets a number and not a
    // null.
    if (U_Rotinas_BD::EntidadeAtiva(entidade.IsNull() ? 0 : entidade.AsFloat()) == 0) {
        MessageDlg(QStringLiteral("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "),
                   mtError, {mbOK});
        Abort();
    }
}

// --- product reception --------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton7Click(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit16);
    // Offers receptions of the invoice's company and supplier that are still free. The first NOT
    // EXISTS drops a reception whose own number and series are already an invoice; the second
    // drops one that an invoice refers to by its id. Company and supplier therefore have to be
    // filled first: a null in either matches nothing.
    const Variant r = pesquisaGlobal5(
        QStringLiteral("SELECT r.id_recepcao_produto \"Código Recepção\", r.data_recepcao \"Data\", r.numero_romaneio \"Nº Romaneio\" "
                       "FROM KORVEL_ven.recepcao_produto r "
                       "WHERE NOT EXISTS (SELECT 1 FROM KORVEL_mat.nota_entrada n WHERE n.nota_entrada = r.numero_nota_entrada AND n.serie = r.serie) "
                       "AND NOT EXISTS (SELECT 1 FROM KORVEL_mat.nota_entrada ne WHERE ne.id_recepcao_produto = r.id_recepcao_produto) "
                       "AND r.codigo_empresa = :codigo_empresa "
                       "AND r.id_entidade = (SELECT f.id_entidade FROM KORVEL_mat.fornecedor f WHERE f.codigo_fornecedor = :codigo_fornecedor)"),
        1, 1, 1,
        {{QStringLiteral("codigo_empresa"), MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()},
         {QStringLiteral("codigo_fornecedor"), MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    nota_entrada_detalhe_novo_cabecalho_local::escolhe(MainTable, DBEdit16, "ID_RECEPCAO_PRODUTO", r, [&] { DBEdit16Exit(SpeedButton7); });
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit16Exit(QObject*)
{
    TDataSet* nota = MainTable;
    if (!emEdicao(nota))
        return;
    TField* recepcao = nota->FieldByName(QStringLiteral("ID_RECEPCAO_PRODUTO"));
    // A reception is optional: an empty field passes without a check.
    if (recepcao->IsNull())
        return;
    // The typed id has to meet the conditions of the search. The link test is added just for a new
    // invoice or a changed id, because a saved invoice would otherwise find itself: if it holds
    // reception 12 and stays at 12, the test would match its own row and refuse it, while a change
    // to 15 must be tested.
    QStringList sql{QStringLiteral("SELECT r.id_recepcao_produto FROM KORVEL_ven.recepcao_produto r"),
                    QStringLiteral(" WHERE r.id_recepcao_produto = :id_recepcao_produto"),
                    QStringLiteral("   AND r.codigo_empresa = :codigo_empresa"),
                    QStringLiteral("   AND r.id_entidade = (SELECT f.id_entidade FROM KORVEL_mat.fornecedor f WHERE f.codigo_fornecedor = :codigo_fornecedor)"),
                    QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_mat.nota_entrada n WHERE n.nota_entrada = r.numero_nota_entrada AND n.serie = r.serie)")};
    // Linked to an invoice already: refused on a new invoice and on a changed reception.
    if (nota->State() == dsInsert || !(recepcao->Value() == recepcao->OldValue()))
        sql << QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_mat.nota_entrada ne WHERE ne.id_recepcao_produto = r.id_recepcao_produto)");
    auto q = abre(sql, {{QStringLiteral("id_recepcao_produto"), recepcao->Value()},
                        {QStringLiteral("codigo_empresa"), nota->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()},
                        {QStringLiteral("codigo_fornecedor"), nota->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value()}});
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("Recepção do Produto não informada no Sistema!"), mtWarning, {mbOK});
        // Emptying the field lets the next exit pass at the null test above, so the user is not
        // held in the edit by the refused id.
        recepcao->Clear();
        nota_entrada_detalhe_novo_cabecalho_local::foca(DBEdit16);
        Abort();
    }
}

// --- origin invoice -----------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::foca(dbNFOrigem);
    TDataSet* nota = MainTable;
    auto f = [nota](const char* n) { return nota->FieldByName(QString::fromLatin1(n)); };
    const bool cliente = DBEdit1->DataField().compare(QLatin1String("CODIGO_CLIENTE"), Qt::CaseInsensitive) == 0;
    QString sql;
    // The list of binds grows along with the statement: each clause that adds a placeholder also
    // pushes its value, so that the two stay matched.
    Valores v{{QStringLiteral("codigo_empresa"), f("CODIGO_EMPRESA")->Value()}};
    if (!cliente) {
        // Column positions matter in both statements: 1 is the number, 2 the series, 3 the partner
        // and 5 the key. The search returns column 5, and Fields(0) to Fields(2) are read further
        // down. A column inserted before these would put wrong values into the invoice.
        sql = QStringLiteral("SELECT n.nota_entrada \"N° NF\", n.serie \"Série\", NVL(n.codigo_fornecedor,n.codigo_cliente) \"Fornecedor\", "
                             "NVL(f.razao_social,cl.razao_social) \"Razão Social\", n.sequencial_nota_entrada \"Chave NF\", NVL(f.cgc,cl.cgc) \"CGC\" "
                             "FROM KORVEL_mat.nota_entrada n, KORVEL_mat.categoria_nota_entrada c, KORVEL_mat.fornecedor f, KORVEL_fin.cliente cl "
                             "WHERE n.sequencial_categoria_entrada = c.sequencial_categoria_entrada "
                             "AND n.codigo_fornecedor = f.codigo_fornecedor(+) AND n.codigo_cliente = cl.codigo_cliente(+) "
                             "AND n.codigo_empresa = :codigo_empresa");
        // Without a supplier the list covers the whole company, and the partner then comes from
        // the chosen invoice.
        if (!f("CODIGO_FORNECEDOR")->IsNull()) {
            sql += QStringLiteral(" AND NVL(f.CODIGO_FORNECEDOR,cl.CODIGO_CLIENTE) = :codigo_participante");
            v.push_back({QStringLiteral("codigo_participante"), f("CODIGO_FORNECEDOR")->Value()});
        }
    } else {
        sql = QStringLiteral("SELECT n.nota_entrada \"N° NF\", n.serie \"Série\", nvl(n.codigo_cliente,n.codigo_fornecedor) \"Cliente\", "
                             "NVL(cli.razao_social,f.razao_social) \"Razão Social\", n.sequencial_nota_entrada \"Chave NF\" "
                             "FROM KORVEL_mat.nota_entrada n, KORVEL_mat.categoria_nota_entrada c, KORVEL_mat.fornecedor f, KORVEL_fin.cliente cli "
                             "WHERE n.sequencial_categoria_entrada = c.sequencial_categoria_entrada "
                             "AND n.codigo_fornecedor = f.codigo_fornecedor(+) AND n.codigo_cliente = cli.codigo_cliente(+) "
                             "AND n.codigo_empresa = :codigo_empresa");
        // The client form of the same rule: the filter is added once a client is filled in.
        if (!f("CODIGO_CLIENTE")->IsNull()) {
            sql += QStringLiteral(" AND nvl(cli.CODIGO_CLIENTE,f.CODIGO_FORNECEDOR) = :codigo_participante");
            v.push_back({QStringLiteral("codigo_participante"), f("CODIGO_CLIENTE")->Value()});
        }
    }
    // The 5 asks for "Chave NF" back, the one column that identifies the invoice; number and
    // series could repeat between suppliers.
    const Variant chave = pesquisaGlobal5(sql, 5, 1, 1, v);
    if (chave.IsNull())
        return;
    // The same statement again for the chosen key gives its number, series and partner.
    v.push_back({QStringLiteral("chave"), chave});
    // The first statement becomes a subquery so that its quoted alias can be used in the filter.
    // Its own binds are still needed, which is why the key was appended to v and not put in a new
    // list.
    auto q = abre({QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(") WHERE \"Chave NF\" = :chave")}, v);
    if (q->IsEmpty())
        return;
    if (!emEdicao(nota))
        nota->Edit();
    f("NOTA_COMPLEMENTO")->SetValue(q->Fields(0)->Value());
    f("SERIE_COMPLEMENTO")->SetValue(q->Fields(1)->Value());
    // The partner goes into whichever field is in use, and a partner already typed is overwritten
    // by the one on the origin invoice.
    f(cliente ? "CODIGO_CLIENTE" : "CODIGO_FORNECEDOR")->SetValue(q->Fields(2)->Value());
    // The partner's exit is run directly, since the code was written by program and its dependent
    // data have to follow.
    DBEdit1Exit(DBEdit1);
}

// --- access key ---------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::DBEdit_ChaveAcessoNFeExit(QObject*)
{
    const QString chave = MainTable->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->AsString();
    // An empty key or an imported invoice is not consulted, and the error flag returns to "N" so
    // that an earlier key's failure does not remain. v_ChaveAcessoNfe is left as it was.
    if (chave.isEmpty() || inteiro(MainTable->FieldByName(QStringLiteral("IMPORTADA"))) != 0) {
        ErroChaveAcessoSefaz = QStringLiteral("N");
        return;
    }
    SBSinconizaSEFAZ->SetEnabled(true);
    SBConsultaSEFAZ->SetEnabled(true);
    // Has to come before the test of PnConsultaChaveAcesso below, which must see the panel's state
    // for the current invoice.
    exibeConsultaSefaz();
    // The previous key is saved before being overwritten. Leaving the edit twice with the same key
    // consults SEFAZ once; a caller that wants a new consultation clears v_ChaveAcessoNfe first,
    // as DBEdit5Exit and DBEdtModeloDocumentoExit do.
    const QString anterior = v_ChaveAcessoNfe;
    v_ChaveAcessoNfe = chave;
    if (PnConsultaChaveAcesso->Visible() && chave != anterior) {
        vSincronizaSefaz = 0;
        consultaSituacaoSefaz();
    }
}

// --- totals and dates ---------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Enter(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* total = MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"));
    // The amount is remembered before the line that may zero the field. With 150.00 in the field,
    // old_total_produtos holds 150.00 even though the user starts typing from 0; DBEdit7Exit sets
    // the matching new value.
    old_total_produtos = total->IsNull() ? 0 : total->AsFloat();
    if (FsolicitarBoletimOcorrencia == 1) {
        // Active is tested first, so IsEmpty is not asked of a closed query. One linked row is
        // enough to block the change.
        if (Q_BO->Active() && !Q_BO->IsEmpty()) {
            MessageDlg(QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "),
                       mtWarning, {mbOK});
            Abort();
        }
        // In a category that asks for a boletim and has none linked yet, the total restarts at 0
        // on each entry. Passing through the edit without typing leaves it at 0.
        total->SetAsFloat(0);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit7Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* total = MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"));
    // Valor_Total is skipped while there is no positive product total. The recalculation of the
    // items below still runs, so a total set back to 0 reaches them too.
    if (total->AsFloat() > 0)
        Valor_Total(nullptr);
    new_total_produtos = total->IsNull() ? 0 : total->AsFloat();
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Enter(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* d = MainTable->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"));
    // A null expense counts as 0. This is the value before typing; DBEdit9Exit stores the one
    // after it.
    old_despesas_acessorias = d->IsNull() ? 0 : d->AsFloat();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit9Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* d = MainTable->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"));
    // The new value is stored before Valor_Total and RecalculaImpostoItens, so that it is current
    // when they run.
    new_despesas_acessorias = d->IsNull() ? 0 : d->AsFloat();
    if (MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat() > 0)
        Valor_Total(nullptr);
    RecalculaImpostoItens();
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit8Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    TField* d = MainTable->FieldByName(QStringLiteral("DESCONTOS"));
    new_descontos = d->IsNull() ? 0 : d->AsFloat();
    // The item form may not exist, hence the pointer test. It gets "S" while the header has no
    // discount and "N" once it has one: 0 gives "S", 25.50 gives "N".
    if (F_Nota_Entrada_Detalhe_Item_Novo)
        F_Nota_Entrada_Detalhe_Item_Novo->configurarCampoDesconto(new_descontos <= 0 ? QStringLiteral("S") : QStringLiteral("N"), 0, 0);
    if (MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat() > 0)
        Valor_Total(nullptr);
    RecalculaImpostoItens();
}

// Shared exit of the four edits that ligaCabecalho binds in a loop. It recalculates without asking
// for a positive product total and does not touch the items.
void TF_Nota_Entrada_Detalhe_Novo::totalExit(QObject*)
{
    if (emEdicao(MainTable))
        Valor_Total(nullptr);
}

// The total is brought up to date as the user arrives in it. No edit state is tested here, unlike
// in the handlers above.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit10Enter(QObject*) { Valor_Total(nullptr); }

namespace {
namespace nota_entrada_detalhe_novo_cabecalho_local {
// Common to the two date edits, which differ in the control and the message. It acts only for
// categories that ask for a boletim and while the invoice is being edited.
void datasComBoletim(TF_Nota_Entrada_Detalhe_Novo* f, TDBDateEdit* edit, const QString& mensagem)
{
    if (!emEdicao(f->MainTable) || f->FsolicitarBoletimOcorrencia != 1)
        return;
    // Three conditions together lock the date: the query is open, it has a row, and the invoice
    // has IMPRIME_NOTA at 1. With that flag at 0 the date stays open even if a boletim is linked.
    const bool bloqueia = f->Q_BO->Active() && !f->Q_BO->IsEmpty() && inteiro(f->MainTable->FieldByName(QStringLiteral("IMPRIME_NOTA"))) == 1;
    if (bloqueia)
        MessageDlg(mensagem, mtWarning, {mbOK});
    // Set in both directions, so the lock is lifted on the next entry once the boletim is gone.
    edit->SetReadOnly(bloqueia);
}
} // namespace nota_entrada_detalhe_novo_cabecalho_local
} // namespace

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Enter(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::datasComBoletim(this, DBDateEdit1,
                    QStringLiteral("Não é possível alterar a \"Data de Entrada\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "));
}

void TF_Nota_Entrada_Detalhe_Novo::dbDataEmissaoEnter(QObject*)
{
    nota_entrada_detalhe_novo_cabecalho_local::datasComBoletim(this, dbDataEmissao,
                    QStringLiteral("Não é possível alterar a \"Data de Emissão\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "));
}

// usaRegraFinanceiraDevolucao compares this very date with a configured start, so the box has to
// be decided again whenever the date may have changed.
void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit(QObject*) { GRB_RegraFinanceira->SetVisible(usaRegraFinanceiraDevolucao()); }

// --- accounting account of a unified chart of accounts -----------------------------------------

void TF_Nota_Entrada_Detalhe_Novo::validaContaContabilNota()
{
    // Checks the cost object against the invoice's accounting account first, then the account
    // itself. Failures end in a message and Abort. It may clear the cost object, so the caller
    // must have the invoice in edit state; that is not tested here.
    TDataSet* nota = MainTable;
    TField* empenho = nota->FieldByName(QStringLiteral("CODIGO_EMPENHO"));
    TField* objeto = nota->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"));
    auto conta = abre({QStringLiteral("SELECT /*PRG #1754*/ CC.CODIGO_CONTA_CONTABIL, NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,"),
                       QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
                       QStringLiteral("         WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO"),
                       QStringLiteral("  FROM KORVEL_GER.EMPENHO E, KORVEL_FIS.CONTA_CONTABIL CC"),
                       QStringLiteral(" WHERE CC.ID_CONTA_CONTABIL = E.ID_CONTA_CONTABIL AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO")},
                      {{QStringLiteral("CODIGO_EMPENHO"), empenho->Value()}});
    if (!conta->IsEmpty()) {
        // An account with no linked cost objects accepts whatever the invoice has. With three
        // linked, the invoice's object has to be one of them and active. A null object matches no
        // row and is refused too, which makes the object mandatory for such accounts.
        if (inteiro(conta->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))) > 0) {
            auto permitido = abre({QStringLiteral("SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVEL_GER.OBJETO_CUSTO O"),
                                   QStringLiteral(" WHERE CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO"),
                                   QStringLiteral("   AND O.ATIVO = 1 AND O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO")},
                                  {{QStringLiteral("CODIGO_CONTA_CONTABIL"), conta->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value()},
                                   {QStringLiteral("CODIGO_OBJETO_CUSTO"), objeto->Value()}});
            if (permitido->IsEmpty()) {
                MessageDlg(QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! "), mtError, {mbOK});
                Abort();
            }
        }
        // An account that takes no cost centre keeps no cost object: a value that passed the test
        // above is dropped without a message.
        if (inteiro(conta->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))) == 0 && !objeto->IsNull())
            objeto->Clear();
    }
    // The account is optional: without one there is nothing to validate. The query above then gave
    // no row either, as its bind was null.
    if (empenho->IsNull())
        return;
    // An active account for the financial module that takes entries, of the invoice's company or
    // of the company it is a branch of.
    auto valida = abre({QStringLiteral("SELECT 1 FROM KORVEL_GER.EMPENHO E, KORVEL_FIS.CONTA_CONTABIL CC"),
                        QStringLiteral(" WHERE CC.ID_CONTA_CONTABIL = E.ID_CONTA_CONTABIL AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO"),
                        QStringLiteral("   AND NVL(E.ATIVO, 0) = 1 AND NVL(E.TIPO_EMPENHO_FINANCEIRO, 0) = 1"),
                        QStringLiteral("   AND KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.ID_CONTA_CONTABIL) = 0"),
                        QStringLiteral("   AND (CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR EXISTS (SELECT 1 FROM KORVEL_FIS.FILIAL F"),
                        QStringLiteral("        WHERE F.CODIGO_EMPRESA = CC.CODIGO_EMPRESA AND F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))")},
                       {{QStringLiteral("CODIGO_EMPENHO"), empenho->Value()},
                        {QStringLiteral("CODIGO_EMPRESA"), nota->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    // A branch may use its parent's accounts: with an account of company 1 and an invoice of
    // company 5, a FILIAL row pairing 1 with branch 5 is enough. An account that has children in
    // the chart gives no row and is refused.
    if (valida->IsEmpty()) {
        MessageDlg(QStringLiteral("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
                                  "configurá-la no cadastro de Plano de Contas! "),
                   mtError, {mbOK});
        Abort();
    }
}

} // namespace korvel::invoices
