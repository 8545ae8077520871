// The payment-modality window when shown and saved: the bank of the modality and its page, the
// Banco do Brasil entries, the lookup views of the newer banks, the save with the Banrisul PIX
// checks, and the copy of the row's account or PIX key into the supplier's record.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Banco.h"
#include "payables/campos_codigo_barras.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;
using comum::recusa;


TQuery* TF_Titulo_Pagar_Detalhe_Modalidade::modalidade() const { return Detalhe->Q_Titulo_Modalidade; }
TQuery* TF_Titulo_Pagar_Detalhe_Modalidade::titulo() const { return Detalhe->Browse->Q_TituloPagar; }

void TF_Titulo_Pagar_Detalhe_Modalidade::LigaDetalhe(TF_Titulo_Pagar_Detalhe* Form)
{
    Detalhe = Form;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w); ligado && ligado->DataSource() != DS_Grid)
            ligado->SetDataSource(Form->DS_Titulo_Modalidade);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormShow(QObject* Sender)
{
    TQuery* m = modalidade();
    // 1-3.
    FirstTabField = DBEdit2;
    MainTable = m;
    B_Novo->SetEnabled(Detalhe->Browse->utiliza_devolucao == 0);
    if (m->State() == dsEdit)
        leiaute_pagfor = m->FieldByName(QStringLiteral("LEIAUTE_PAGFOR"))->AsString();
    pnlPagadorItau->SetVisible(false);
    // 4.
    MostraTabBanco();
    TF_DetailGrid2::FormShow(Sender);
    // 5.
    Q_Grid->Close();
    const QString forma = m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString();
    if (forma != QLatin1String("45") && forma != QLatin1String("47")) {
        auto* bancoPagfor = Ctl<TDBEdit>(QStringLiteral("DBEdit19"));
        if (!m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->AsString().isEmpty())
            SaiBancoFornecedorCredito(bancoPagfor);
    }
    // 6.
    LimpaEntradasCodBar();
    // 7-8. The Bradesco PAGFOR and HSBC pages follow the row's payment form.
    if (TabBradesco->TabVisible())
        ArrumaPaginaPagfor(forma, false);
    if (TabHSBC->TabVisible())
        ArrumaPaginaHsbc(forma, false);
    // 9.
    TabPix->SetTabVisible(false);
    DefineModalidadeBancoBrasil();
    ConfiguraPaginaBanco();
    // 10. A new row proposes the supplier's account.
    if (m->State() == dsInsert) {
        const Variant fornecedor = titulo()->FieldByName(QStringLiteral("Codigo_Fornecedor"))->Value();
        const char* pares[][2] = {{"codigo_banco_fornecedor", "codigo_banco"}, {"conta_corrente_fornecedor", "conta_corrente_fornecedor"},
                                  {"digito_conta_fornecedor", "digito_conta_corrente"}, {"codigo_agencia_fornecedor", "codigo_agencia"},
                                  {"digito_agencia_fornecedor", "digito_agencia"}};
        for (const auto& par : pares) {
            TField* f = m->FieldByName(QString::fromLatin1(par[0]));
            if (!f->AsString().isEmpty())
                continue;
            try {
                Variant v;
                U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Fornecedor"), QString::fromLatin1(par[1]), QStringLiteral("Codigo_Fornecedor"),
                                              v, fornecedor, QString());
                if (!v.IsNull())
                    f->SetValue(v);
            } catch (const std::exception&) {
                // The next column is still worth proposing.
            }
        }
    }
    // 11. A PIX row pays the key or the QR code, not an account.
    if (forma == QLatin1String("45") || (forma == QLatin1String("47") && m->State() == dsEdit)) {
        for (const char* n : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                              "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            m->FieldByName(QString::fromLatin1(n))->Clear();
        if (forma == QLatin1String("45"))
            m->FieldByName(QStringLiteral("PIX_QRCODE"))->Clear();
        else {
            m->FieldByName(QStringLiteral("TIPO_CHAVE"))->Clear();
            m->FieldByName(QStringLiteral("CHAVE_PIX"))->Clear();
        }
    }
    // 12.
    const int favorecido = comum::inteiro(titulo()->FieldByName(QStringLiteral("CODIGO_FAVORECIDO"))->Value());
    B_AtualizaCadForn->SetEnabled(favorecido == 0);
    ConfiguraLeitorCodBar();
    // 13. A closed invoice leaves the modality to be looked at only.
    if (Detalhe->v_nota_entrada_fechado) {
        framework::HabilitaControles(PageControl1, false);
        for (TControl* c : std::initializer_list<TControl*>{DBEdit2, SpeedButton6, SpeedButton7, B_Novo, B_Grava, B_AtualizaCadForn, B_Leitor})
            c->SetEnabled(false);
    }
    // 14. A title with a payee of its own pays that payee's account.
    if (favorecido > 0) {
        static const QStringList contas = {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR",
                                           "RAZAO_SOCIAL_FAVORECIDO", "CONTA_CORRENTE_FORNECEDOR", "CNPJ_CPF_FAVORECIDO"};
        for (TDBEdit* e : findChildren<TDBEdit*>())
            if (contas.contains(e->DataField(), Qt::CaseInsensitive))
                e->SetReadOnly(true);
        for (TDBEdit* e : findChildren<TDBEdit*>())
            if (e->ReadOnly())
                e->SetColor(clBtnFace());
        for (TDBRadioGroup* g : findChildren<TDBRadioGroup*>())
            if (g->DataField().compare(QLatin1String("TIPO_PESSOA_FAVORECIDO"), Qt::CaseInsensitive) == 0)
                g->SetReadOnly(true);
        for (TControl* b : PesquisasBancoFavorecido)
            b->SetEnabled(false);
    }
    // 15.
    NovoCodBanco = m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"))->Value();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::MostraTabBanco()
{
    TQuery* m = MainTable;
    const bool aberta = m && m->Active();
    const int banco = aberta ? comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value()) : 0;
    const bool cnab240 = leiaute_pagfor == QLatin1String("CNAB 240");
    const std::pair<TTabSheet*, bool> paginas[] = {
        {TabBrasil, banco == 1}, {TabSantander, banco == 33}, {tabBanrisul, banco == 41}, {TabBradesco, banco == 237 && !cnab240},
        {TabBradescoCNAB240, banco == 237 && cnab240}, {TabItau, banco == 341}, {TabReal, banco == 356}, {TabHSBC, banco == 399},
        {TabUnibanco, banco == 409}, {tabSafra, banco == 422}, {tabSofisa, banco == 637}, {TabCitibank, banco == 745}, {TbSSicoob, banco == 756}};
    for (const auto& [tab, visivel] : paginas) {
        tab->SetTabVisible(visivel);
        if (visivel)
            PageControl1->SetActivePage(tab);
    }
    V_ModalidadePagamento.clear();
    if (banco == 41 || banco == 422 || banco == 637 || banco == 756)
        AbreConsultasModalidadeBanco();
    ConfiguraPaginaBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AbreConsultasModalidadeBanco()
{
    const Variant banco = MainTable->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value();
    for (TQuery* q : {Q_ModalidadePagFor, Q_FinalidadeDocPagto, Q_CompTipoServicoPagto, Q_FinalidadeTedPagto}) {
        q->Close();
        q->ParamByName(QStringLiteral("codigo_banco"))->SetValue(banco);
        q->Open();
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::PageControl1Change(QObject*) { ConfiguraPaginaBanco(); }

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2Exit(QObject*)
{
    TQuery* m = modalidade();
    const Variant banco = m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value();
    if (!banco.IsNull() && banco.AsInteger() != 0) {
        // 1. The payee's bank: the row's, the supplier's, or its entity account's.
        if (comum::emEdicao(m)) {
            auto q = comum::abreConsulta(
                {QStringLiteral("SELECT NVL(NVL((SELECT M.CODIGO_BANCO_FORNECEDOR FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.ID_TITULO_PAGAR_MODALIDADE = :titulo_modalidade AND ROWNUM = 1 ),F.CODIGO_BANCO), CCE.CODIGO_BANCO) CODIGO_BANCO_FORNECEDOR"),
                 QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR T"),
                 QStringLiteral("  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"),
                 QStringLiteral("  LEFT JOIN KORVEL_FIN.CONTA_CORRENTE_ENTIDADE CCE ON CCE.ID_CONTA_CORRENTE_ENTIDADE ="),
                 QStringLiteral("       (SELECT MIN(C2.ID_CONTA_CORRENTE_ENTIDADE) FROM KORVEL_FIN.CONTA_CORRENTE_ENTIDADE C2 WHERE C2.ID_ENTIDADE = F.ID_ENTIDADE AND C2.ATIVA = 1)"),
                 QStringLiteral(" WHERE T.SEQUENCIAL_TITULO_PAGAR = :titulo")},
                {{QStringLiteral("titulo_modalidade"), m->FieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE"))->Value()},
                 {QStringLiteral("titulo"), m->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value()}});
            if (!q->IsEmpty()) {
                TField* f = m->FieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
                const bool somenteLeitura = [&] {
                    for (TDBEdit* e : findChildren<TDBEdit*>())
                        if (e->DataField().compare(QLatin1String("CODIGO_BANCO_FORNECEDOR"), Qt::CaseInsensitive) == 0 && e->ReadOnly())
                            return true;
                    return false;
                }();
                if (((m->State() == dsInsert && f->IsNull()) || m->State() == dsEdit) && !somenteLeitura)
                    f->SetValue(q->Fields(0)->Value());
                Variant nome;
                U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), nome, f->Value(), QString());
                m->FieldByName(QStringLiteral("BANCO_CREDITO"))->SetValue(nome);
            }
        }
        // 2-3. Only a bank that sends electronic payment files can pay.
        Variant nome, leiaute;
        const QString remessa = QStringLiteral(" REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL ");
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), nome, banco, remessa);
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.BANCO"), QStringLiteral("LEIAUTE_PAGFOR"), QStringLiteral("CODIGO_BANCO"), leiaute, banco, remessa);
        if (comum::emEdicao(m)) {
            m->FieldByName(QStringLiteral("BANCO_MODALIDADE"))->SetValue(nome);
            // The row's layout follows its bank, for the checks made when it is posted.
            m->FieldByName(QStringLiteral("LEIAUTE_PAGFOR"))->SetValue(leiaute);
        }
        leiaute_pagfor = leiaute.IsNull() ? QString() : leiaute.AsString();
        if (leiaute_pagfor.trimmed().isEmpty()) {
            MessageDlg(QStringLiteral("Banco não Localizado! Por favor, verifique!"), mtError, {mbOK});
            for (int i = 0; i < PageControl1->PageCount(); ++i)
                PageControl1->Pages(i)->SetTabVisible(false);
            Abort();
        }
    }
    MostraTabBanco();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit2KeyDown(QObject*, TKey& Key, int)
{
    if (Key == ui::VK_F3)
        SpeedButton6->Click();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton6Click(QObject*)
{
    DBEdit2->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal(
        {QStringLiteral("SELECT /*PRG #6018 */ Nome \"Nome\", Codigo_Banco \"Código\""), QStringLiteral("  FROM Korvel_Fin.Banco"),
         QStringLiteral(" WHERE REMESSA_PAGAMENTO_ELETRONICO is not null and Nome like :wordsearch ")},
        2, true);
    if (r.IsNull())
        return;
    TQuery* m = modalidade();
    if (!comum::emEdicao(m))
        m->Edit();
    m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->SetValue(r);
    DBEdit2Exit(DBEdit2);
}

// The bank register, opened for the clerk to add a missing bank; it lives only while shown.
void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton7Click(QObject*)
{
    auto* bancos = ui::CreateForm<TF_Banco>(this);
    F_Banco = bancos;
    struct Libera {
        TF_Banco* f;
        ~Libera()
        {
            if (F_Banco == f)
                F_Banco = nullptr;
            f->Free();
        }
    } libera{bancos};
    bancos->ShowModal();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DefineModalidadeBancoBrasil()
{
    TQuery* m = modalidade();
    if (!m || !m->Active() || comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value()) != 1 || !comum::emEdicao(m))
        return;
    auto f = [m](const char* n) { return m->FieldByName(QString::fromLatin1(n)); };
    const bool novo = m->State() == dsInsert;
    f("CODIGO_PARAMETRO_PAG_INSS")->Clear();
    f("ID_PARAMETRO_PAGAMENTO_INSS")->Clear();
    if (novo) {
        // A natural person only where the row names no person type: the supplier's stays.
        if (f("TIPO_PESSOA_FAVORECIDO")->AsString().trimmed().isEmpty())
            f("TIPO_PESSOA_FAVORECIDO")->SetAsString(QStringLiteral("F"));
        f("Finalidade_Doc")->SetAsString(QStringLiteral("20"));
    }
    static const char* codigos[] = {"01", "02", "03", "04", "05", "10", "30", "31", "11", "16", "17", "18", "21", "22", "23", "24"};
    // The entry picked in the list, or at show time the one the row's description names.
    int entrada = dbFormaLancamento->ItemIndex();
    if (entrada < 0)
        entrada = dbFormaLancamento->Items().indexOf(f("DESCRICAO_MODALIDADE")->AsString());
    if (entrada < 0)
        return;
    if (f("DESCRICAO_MODALIDADE")->AsString() != dbFormaLancamento->Items().at(entrada))
        f("DESCRICAO_MODALIDADE")->SetAsString(dbFormaLancamento->Items().at(entrada));
    f("MODALIDADE_PAGAMENTO")->SetAsString(QString::fromLatin1(codigos[entrada]));
    auto semContribuinte = [&] {
        f("TIPO_CONTRIBUINTE")->Clear();
        f("ID_CONTRIBUINTE")->Clear();
    };
    switch (entrada) {
    case 0: {
        f("codigo_banco_fornecedor")->SetAsInteger(1);
        // The bank's name beside it follows the bank now paid into.
        Variant nome;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.BANCO"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), nome, 1, QString());
        f("BANCO_CREDITO")->SetValue(nome);
        semContribuinte();
        break;
    }
    case 1:
        f("Conta_Corrente_Fornecedor")->Clear();
        f("Digito_Conta_fornecedor")->Clear();
        semContribuinte();
        break;
    case 2:
        semContribuinte();
        break;
    case 3:
        f("Finalidade_Doc")->SetAsString(QStringLiteral("30"));
        semContribuinte();
        break;
    case 4:
        if (novo)
            f("Finalidade_Doc")->SetAsString(QStringLiteral("20"));
        break;
    case 5:
        for (const char* n : {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                              "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"})
            f(n)->Clear();
        break;
    case 11:
        if (novo) {
            f("Finalidade_Doc")->SetAsString(QStringLiteral("98"));
            f("codigo_receita_tributo")->SetAsString(QStringLiteral("6106"));
            f("valor_receita_bruta_acumulada")->SetAsFloat(0);
        }
        break;
    default:
        if (novo)
            f("Finalidade_Doc")->SetAsString(QStringLiteral("98"));
        break;
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_GravaClick(QObject* Sender)
{
    TQuery* m = modalidade();
    if (m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString() == QLatin1String("45"))
        DBM_chave_pixExit(DBM_chave_pix);
    if (Detalhe->Browse->utiliza_devolucao == 1) {
        DBM_chave_pixExit(DBM_chave_pix);
        ExecutaOnExit();
        comum::gravaSemTransacao(m);
        Close();
        return;
    }
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Grava()
{
    TQuery* m = modalidade();
    if (comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value()) == 41) {
        const QString caption = QStringLiteral(".:: Opção Não Disponível ::.");
        auto recusaBanrisul = [&](const QString& texto) {
            MessageBox(texto, caption, MB_OK | MB_ICONINFORMATION);
            Abort();
        };
        const QString forma = m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString();
        if (rgpBanrisulCamaraCompensacao->ItemIndex() == 2 && forma != QLatin1String("45"))
            recusaBanrisul(QStringLiteral("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\""));
        if (forma == QLatin1String("45")) {
            const int tipo = ckb_Banrisul_tipo_chave_pix->ItemIndex();
            if (tipo < 0)
                recusaBanrisul(QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"Tipo PIX\" prenchido! Por favor verifique"));
            if (tipo <= 3 && edt_Banrisul_chave_pix->Text().trimmed().isEmpty())
                recusaBanrisul(QStringLiteral("Atenção: para Forma de Lançamento = \"Transferências via PIX\" é obrigatório o campo \"CHAVE PIX\" prenchido! Por favor verifique"));
        }
    }
    TF_DetailGrid2::Grava();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_AtualizaCadFornClick(QObject*)
{
    if (MessageDlg(QStringLiteral("Confirma a atualização dos dados referente \r a banco, agência e conta-corrente no cadastro do fornecedor?"),
                   mtInformation, {mbYes, mbNo}) != mrYes)
        return;
    TQuery* m = modalidade();
    const int banco = comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value());
    const QString forma = m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString();
    const bool bancoPix = banco == 341 || banco == 237 || banco == 41 || banco == 637;
    const bool pix = forma == QLatin1String("45") || forma == QLatin1String("47");
    try {
        if (!bancoPix || !pix) {
            AtualizaContaFornecedor();
        } else {
            DBM_chave_pixExit(DBM_chave_pix);
            // The supplier's register is written at once, whatever becomes of the title's own save.
            comum::executaAParte({{{QStringLiteral("UPDATE /*PRG #6018*/ korvel_mat.fornecedor "), QStringLiteral("   SET tipo_chave = :tipo_chave, "),
                                    QStringLiteral("       chave_pix  = :chave_pix "), QStringLiteral(" WHERE codigo_fornecedor = :fornecedor ")},
                                   {{QStringLiteral("tipo_chave"), m->FieldByName(QStringLiteral("tipo_chave"))->AsString()},
                                    {QStringLiteral("chave_pix"), m->FieldByName(QStringLiteral("chave_pix"))->AsString()},
                                    {QStringLiteral("fornecedor"), titulo()->FieldByName(QStringLiteral("codigo_fornecedor"))->AsFloat()}}}});
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        recusa(QStringLiteral("Não foi possível atualizar os dados no cad. do forncedor!"), mtWarning);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AtualizaContaFornecedor()
{
    TQuery* m = modalidade();
    auto numero = [m](const char* n) {
        TField* f = m->FieldByName(QString::fromLatin1(n));
        return f->IsNull() ? Variant() : Variant(f->AsFloat());
    };
    // Written and committed on its own, before the row is saved, and only then reported.
    comum::executaAParte({{{QStringLiteral("UPDATE /*PRG #6018*/ korvel_mat.fornecedor "), QStringLiteral("   SET codigo_banco = :banco, "),
                    QStringLiteral("       codigo_agencia = :agencia, "), QStringLiteral("       digito_agencia = :digito_agencia, "),
                    QStringLiteral("       conta_corrente_fornecedor = :conta, "), QStringLiteral("       digito_conta_corrente = :digito_conta "),
                    QStringLiteral(" WHERE codigo_fornecedor = :fornecedor ")},
                   {{QStringLiteral("fornecedor"), titulo()->FieldByName(QStringLiteral("codigo_fornecedor"))->AsFloat()},
                    {QStringLiteral("banco"), numero("codigo_banco_fornecedor")},
                    {QStringLiteral("agencia"), numero("codigo_agencia_fornecedor")},
                    {QStringLiteral("conta"), numero("conta_corrente_fornecedor")},
                    {QStringLiteral("digito_agencia"), m->FieldByName(QStringLiteral("digito_agencia_fornecedor"))->AsString()},
                    {QStringLiteral("digito_conta"), m->FieldByName(QStringLiteral("digito_conta_fornecedor"))->AsString()}}}});
    MessageDlg(QStringLiteral("Dados atualizados!"), mtWarning, {mbOK});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::Q_GridBeforeInsert(TDataSet*) { Abort(); }
void TF_Titulo_Pagar_Detalhe_Modalidade::Q_GridBeforeScroll(TDataSet*) { SetaValorCampoBoleto(false); }
void TF_Titulo_Pagar_Detalhe_Modalidade::Q_GridAfterScroll(TDataSet*) { SetaValorCampoBoleto(false); }

void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos)
{
    TQuery* m = Detalhe ? modalidade() : nullptr;
    if (!m || !comum::emEdicao(m) || !Q_Grid->Active() || Q_Grid->IsEmpty())
        return;
    auto escreve = [&] {
        const QString nome = Q_Grid->FieldByName(QStringLiteral("NOME_CAMPO"))->AsString();
        // Only the boleto's own columns come from the list; a blank is the list's way of showing
        // an empty column and goes back as one.
        if (nome.isEmpty() || !CampoCodBarPermitido(nome))
            return;
        const QString valor = Q_Grid->FieldByName(QStringLiteral("VALOR_CAMPO"))->AsString();
        if (valor.trimmed().isEmpty())
            m->FieldByName(nome)->Clear();
        else
            m->FieldByName(nome)->SetAsString(valor);
    };
    if (!todosCampos) {
        escreve();
        return;
    }
    // Walking the list must not write each row again through the scroll events.
    const auto antes = Q_Grid->BeforeScroll;
    const auto depois = Q_Grid->AfterScroll;
    Q_Grid->BeforeScroll = nullptr;
    Q_Grid->AfterScroll = nullptr;
    for (Q_Grid->First(); !Q_Grid->Eof(); Q_Grid->Next())
        escreve();
    Q_Grid->BeforeScroll = antes;
    Q_Grid->AfterScroll = depois;
}

} // namespace korvel::payables
