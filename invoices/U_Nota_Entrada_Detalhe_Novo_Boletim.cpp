// The occurrence bulletins of a client return on the invoice header: linking and unlinking them,
// the client, date and totals they give the invoice, the financial rule they may lock, and the
// payment protocol of the invoice's payable titles.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"
#include "printing/itens_relatorio.h"

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace korvel::report;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_boletim_local {

namespace txt {
const QString SemItens = QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. ");
// The two "Problemas" texts end in a space because the click handlers append the exception's own
// message to them.
const QString ProblemaAdicionar = QStringLiteral("Problemas ao adicionar o B.O.! ");
const QString ProblemaExcluir = QStringLiteral("Problemas ao excluir o B.O.! ");
const QString ConfirmaExclusao = QStringLiteral("Deseja excluir o registro selecionado?");
const QString SemProtocolo = QStringLiteral("Não existe Protocolo a ser impresso!");
} // namespace txt

// One name serves as both the column of MainTable and the parameter of the SQL texts, so it is
// used with FieldByName, ParamByName and as a bound value. The SQL texts spell it out themselves
// and must change with it.
const QString kChaveNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

// The link of one bulletin to the invoice (or its removal), run at once on the shared connection.
void vinculaBoletim(double idBoletim, const Variant& nota, bool vincula, bool atualizaBoletim)
{
    // The statement grows piece by piece: the link column, then optionally the flag, then the
    // condition. Unlinking writes a literal NULL, so that form of the text has no invoice
    // parameter to bind.
    QStringList sql = {QStringLiteral("UPDATE KORVEL_VEN.BOLETIM_OCORRENCIA_DEV"),
                       vincula ? QStringLiteral("SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                               : QStringLiteral("SET SEQUENCIAL_NOTA_ENTRADA = NULL")};
    // NOTA_ENTRADA is the flag that the search in SpeedButton8Click filters on (nota_entrada = 0).
    // With atualizaBoletim on, a linked bulletin drops out of that search and an unlinked one
    // returns to it; with it off, the flag keeps whatever value it had.
    if (atualizaBoletim)
        sql << (vincula ? QStringLiteral(",NOTA_ENTRADA = 1") : QStringLiteral(",NOTA_ENTRADA = 0"));
    // Bulletins with operation 'R' are left out here, as they are in the search, the item count
    // and the linked list. For such an id the update matches no row and raises no error.
    sql << QStringLiteral("WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV")
        << QStringLiteral("  AND BOLETIM_OCORRENCIA_DEV.OPERACAO  <> 'R' ");
    Valores valores = {{QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), Variant(idBoletim)}};
    // The invoice key is bound only when linking, to match the parameter that the text holds in
    // that case.
    if (vincula)
        valores.push_back({QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), nota});
    auto q = consulta(sql, valores);
    q->ExecSQL();
    // The link is the bulletin's own state: it is kept whatever the invoice's save does next.
    auto c = consulta({QStringLiteral("BEGIN COMMIT; END;")});
    // The COMMIT ends the whole transaction of the session, not just this update. Keep calls to
    // this function outside the span between StartTransaction and the end of a save: it would
    // commit half of that save and release the row lock taken by releCabecalhoTravado.
    c->ExecSQL();
}

QString mensagemDe(const std::exception& e)
{
    // An EAbort is a silent stop, not an error with a text for the user, so the message box then
    // shows just its fixed prefix.
    if (dynamic_cast<const EAbort*>(&e))
        return QString();
    return QString::fromUtf8(e.what());
}

// A number laid into a picture of digit places ('0' always shown, '#' when significant) and
// literal characters, from the right, as the protocol's dashed numbers print.
QString numeroComMascara(const QString& mascara, const QString& texto)
{
    // Digits are collected apart from the text so that the test below can tell a pure number from
    // anything else.
    QString digitos;
    for (QChar c : texto)
        if (c.isDigit())
            digitos += c;
    // Text that is empty or holds anything but digits, apart from spaces around it, goes back
    // unchanged. "12A" has two digits in three characters, so it is printed as "12A" and not
    // forced into the picture.
    if (digitos.isEmpty() || digitos.size() != texto.trimmed().size())
        return texto;
    // Only the part before the first ';' is the picture; "000-###-#######;0;_" gives
    // "000-###-#######". The sections after it are ignored here.
    const QString figura = mascara.section(QLatin1Char(';'), 0, 0);
    QString out;
    int d = int(digitos.size()) - 1;
    // Filling runs from the last place to the first, with d pointing at the next digit to use.
    // With "000-###-#######" and "1234567890", the seven right places take 4567890, the middle
    // three take 123, and the fixed places are padded with zeros: "000-123-4567890".
    for (int i = int(figura.size()) - 1; i >= 0; --i) {
        const QChar m = figura.at(i);
        if (m == QLatin1Char('0') || m == QLatin1Char('#')) {
            if (d >= 0)
                out.prepend(digitos.at(d--));
            else if (m == QLatin1Char('0'))
                out.prepend(QLatin1Char('0'));
        } else {
            // A literal shows while digits or fixed places remain to its left.
            const QString resto = figura.left(i);
            // In the example above the digits run out after 123, yet the first dash is still
            // printed because "000" stands to its left. Where neither digits nor a '0' place
            // remain, the literal is dropped, so the result does not open with a stray dash.
            if (d >= 0 || resto.contains(QLatin1Char('0')))
                out.prepend(m);
        }
    }
    // Digits that exceed the places are put in front rather than lost. This is what makes the
    // picture "#" work for a number of any length: "12345" puts 5 in its one place and then gets
    // 1234 in front.
    if (d >= 0)
        out.prepend(digitos.left(d + 1));
    return out;
}

// The name given here is how the print handlers find a control again through Find, so renaming one
// in montaDetalheProtocolo means renaming it in the handlers too. Controls that are not looked up
// later may pass an empty name.
template <class P>
P* item(TQRBand* band, const char* name, int left, int top, int width, bool bold = false)
{
    return printing::ItemRelatorio<P>(band, name, left, top, width, 8, taLeftJustify, bold);
}

TQRLabel* rotulo(TQRBand* band, const char* name, const QString& caption, int left, int top, int width)
{
    return printing::RotuloRelatorio(band, name, caption, left, top, width, 8);
}

// Data controls take no separate name: ppDetailBand1BeforePrint looks them up by their column
// name, such as BANCO_FAV. A column renamed in the protocol query must therefore change here and
// in that handler as well.
TQRDBText* campo(TQRBand* band, TDataSet* ds, const char* field, int left, int top, int width, const char* mask = "")
{
    return printing::CampoRelatorio(band, ds, field, left, top, width, 8, taLeftJustify, mask);
}

// The bulletins linked to the invoice, through the return order or its outgoing invoice.
void preencheConsultaBoletins(TQuery* q)
{
    // The first half finds the outgoing invoice through the bulletin's order, the second through
    // the outgoing invoice stored on the bulletin, for options 'C' and 'N'. UNION without ALL
    // merges a bulletin that both halves find with the same invoice into one row; an order with
    // two outgoing invoices gives two rows, as NF differs. ORDER BY 1 sorts by bulletin number.
    q->SQL().Clear();
    for (const char* l : {
             "SELECT /*PRG #1754*/ B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,",
             "       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') DESC_RECEPCAO_FISICA, NS.NOTA_SAIDA NF,",
             "       DECODE(B.OPERACAO, 'I', 'Integral', 'Parcial') TIPO_DEVOLUCAO",
             "  FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_MAT.NOTA_SAIDA NS",
             " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND B.OPERACAO <> 'R'",
             "   AND NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO",
             "UNION",
             "SELECT B.ID_BOLETIM_OCORRENCIA_DEV, B.DATA, B.SEQUENCIAL_PEDIDO,",
             "       DECODE(B.GERA_RECEPCAO_FISICA, 1, 'Sim', 'Não') DESC_RECEPCAO_FISICA, NS.NOTA_SAIDA NF,",
             "       DECODE(B.OPERACAO, 'I', 'Integral', 'Parcial') TIPO_DEVOLUCAO",
             "  FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_MAT.NOTA_SAIDA NS",
             " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND B.OPERACAO <> 'R'",
             "   AND NS.SEQUENCIAL_NOTA_SAIDA = B.SEQUENCIAL_NOTA_SAIDA",
             "   AND B.OPCAO_DEVOLUCAO IN ('C', 'N')",
             " ORDER BY 1"})
        q->SQL().Add(QString::fromUtf8(l));
}

// The text is built from one column list and one join list used by both halves, because UNION ALL
// needs the same columns in the same order on each side. The report's controls and the handlers'
// lookups depend on the aliases given here.
void preencheConsultaProtocolo(TQuery* q)
{
    // The invoice's payable titles, direct ones without due-date rows and those reached through
    // them, with the payee's bank account.
    static const char* const colunas[] = {
        "SELECT V.SEQUENCIAL_TITULO_PAGAR CHAVE, ET.CODIGO_ESPECIE, V.NUMERO_TITULO TITULO, V.DATA_VENCIMENTO, V.DATA_EMISSAO,",
        "       V.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, T.CODIGO_BANCO, T.NUMERO_TITULO_BANCO,",
        "       KORVEL.FORMATA_CNPJ(F.CGC) CNPJ_FORNECEDOR, F.CODIGO_FORNECEDOR || ' - ' || F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,",
        "       F.NOME_FANTASIA FANTASIA_FORNECEDOR, F.ENDERECO || ', ' || F.NUMERO ENDERECO_FORNECEDOR1,",
        "       'CEP ' || F.CEP || ' - ' || F.BAIRRO || ' - ' || F.CIDADE || ' - ' || F.UF ENDERECO_FORNECEDOR2,",
        "       N.ESPECIE, N.NOTA_ENTRADA, N.DATA_ENTRADA DATA_ENTRADA_NOTA,",
        "       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO CATEGORIA_NOTA, V.VALOR_TITULO, N.VALOR_TOTAL VALOR_NOTA,",
        "       T.OBSERVACAO, FV.NOME_VENDEDOR NOME_VENDEDOR_FAV,",
        "       CASE WHEN NVL(FV.CODIGO_BANCO, 0) = 0 THEN NULL ELSE FV.CODIGO_BANCO || ' - ' || BF.NOME END BANCO_FAV,",
        "       FV.CODIGO_AGENCIA CODIGO_AGENCIA_FAV, FV.DIGITO_AGENCIA DIGITO_AGENCIA_FAV,",
        "       FV.CONTA_CORRENTE CONTA_CORRENTE_FORNECEDOR_FAV, FV.DIGITO_CONTA_CORRENTE DIGITO_CONTA_CORRENTE_FAV",
    };
    // The invoice N is joined on the parameter and not on a column of the title, so both halves
    // show the same invoice whichever way the title was reached. The outer joins keep a title
    // whose kind, category, supplier or bank is absent. FV is the payee: the title's
    // CODIGO_FAVORECIDO, or its supplier when that is null.
    static const char* const juncoes[] = {
        "  JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR",
        "  JOIN KORVEL_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "  CROSS JOIN KORVEL.CONFIG_KORVEL K",
        "  LEFT JOIN KORVEL_FIN.ESPECIE_TITULO ET ON ET.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO",
        "  LEFT JOIN KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
        "  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = V.CODIGO_FORNECEDOR",
        "  LEFT JOIN KORVEL_MAT.FORNECEDOR FV ON FV.CODIGO_FORNECEDOR = NVL(T.CODIGO_FAVORECIDO, V.CODIGO_FORNECEDOR)",
        "  LEFT JOIN KORVEL_FIN.BANCO BF ON BF.CODIGO_BANCO = FV.CODIGO_BANCO",
    };
    q->SQL().Clear();
    // Adds one half of the query in the order SQL needs: columns, origin, joins, conditions. The
    // origin must bring in the alias V, since the shared columns and joins refer to it.
    auto parte = [q](const char* inicio, const char* origem, std::initializer_list<const char*> condicoes) {
        bool primeira = true;
        for (const char* c : colunas) {
            QString l = QString::fromUtf8(c);
            if (primeira)
                l.replace(0, 6, QString::fromLatin1(inicio));
            primeira = false;
            q->SQL().Add(l);
        }
        q->SQL().Add(QString::fromLatin1(origem));
        for (const char* j : juncoes)
            q->SQL().Add(QString::fromLatin1(j));
        for (const char* c : condicoes)
            q->SQL().Add(QString::fromLatin1(c));
    };
    // Titles that have a row in VENCIMENTOS_NOTA are excluded here because the second half brings
    // them in. UNION ALL does not remove duplicates, so without NOT EXISTS a title tied to the
    // invoice both ways would print twice.
    parte("SELECT /*PRG #1754*/", "  FROM KORVEL_FIN.V_TITULO_PAGAR V",
          {" WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA", "   AND T.ORIGEM <> 'A'",
           "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA VN",
           "                    WHERE VN.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR)"});
    q->SQL().Add(QStringLiteral("UNION ALL"));
    parte("SELECT", "  FROM KORVEL_MAT.VENCIMENTOS_NOTA VN JOIN KORVEL_FIN.V_TITULO_PAGAR V ON V.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR",
          {" WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA", "   AND T.ORIGEM <> 'A'"});
    // The sort goes by position: 4 is DATA_VENCIMENTO and 1 is CHAVE, so titles come by due date
    // and then by key. Inserting a column ahead of the due date would silently change the order.
    q->SQL().Add(QStringLiteral(" ORDER BY 4, 1"));

}

// One block per title: the title, its invoice, the payee's bank and three signatures.
void montaDetalheProtocolo(TQRBand* d, TDataSet* p)
{
    auto* linha = item<TQRShape>(d, "ppLine1", 0, 2, 718);
    linha->Shape = qrsHorLine;
    linha->Height = 2;
    rotulo(d, "lVencimento", QStringLiteral("Vencimento:"), 0, 10, 80);
    campo(d, p, "DATA_VENCIMENTO", 82, 10, 90, "dd/mm/yyyy");
    rotulo(d, "lChave", QStringLiteral("Chave:"), 200, 10, 44);
    campo(d, p, "CHAVE", 246, 10, 80);
    rotulo(d, "lCnpj", QStringLiteral("CNPJ:"), 400, 10, 40);
    campo(d, p, "CNPJ_FORNECEDOR", 442, 10, 150);
    rotulo(d, "lFornecedor", QStringLiteral("Fornecedor:"), 0, 30, 80);
    campo(d, p, "RAZAO_SOCIAL_FORNECEDOR", 82, 30, 400);
    campo(d, p, "FANTASIA_FORNECEDOR", 82, 46, 400);
    campo(d, p, "ENDERECO_FORNECEDOR1", 82, 62, 400);
    campo(d, p, "ENDERECO_FORNECEDOR2", 82, 78, 500);
    rotulo(d, "lEmissao", QStringLiteral("Emissão:"), 0, 100, 80);
    campo(d, p, "DATA_EMISSAO", 82, 100, 90, "dd/mm/yyyy");
    rotulo(d, "lEmpresa", QStringLiteral("Empresa:"), 200, 100, 60);
    campo(d, p, "CODIGO_EMPRESA", 262, 100, 40);
    rotulo(d, "lEmpresaLocal", QStringLiteral("Empresa Local"), 320, 100, 90);
    campo(d, p, "CODIGO_EMPRESA_LOCAL", 412, 100, 40);
    rotulo(d, "lBanco", QStringLiteral("Banco:"), 470, 100, 44);
    campo(d, p, "CODIGO_BANCO", 516, 100, 40);
    rotulo(d, "lTitulo", QStringLiteral("Título:"), 0, 120, 80);
    // A plain label and not a data field, because ppDetailBand1BeforePrint works out its caption
    // for each title, with or without dashes. ppNotaEntrada below is filled the same way.
    item<TQRLabel>(d, "ppTitulo", 82, 120, 170);
    campo(d, p, "CODIGO_ESPECIE", 256, 120, 50);
    rotulo(d, "lValor", QStringLiteral("Valor:"), 400, 120, 44);
    // The second section of the picture is for negative amounts, which print in parentheses
    // instead of with a minus sign.
    campo(d, p, "VALOR_TITULO", 446, 120, 120, "#,0.00;(#,0.00)")->Alignment = taRightJustify;
    rotulo(d, "lNota", QStringLiteral("Nota Entrada:"), 0, 140, 80);
    item<TQRLabel>(d, "ppNotaEntrada", 82, 140, 120);
    campo(d, p, "ESPECIE", 206, 140, 50);
    rotulo(d, "lDataEntrada", QStringLiteral("Data Entrada:"), 270, 140, 84);
    campo(d, p, "DATA_ENTRADA_NOTA", 356, 140, 90, "dd/mm/yyyy");
    rotulo(d, "lCategoria", QStringLiteral("Categoria:"), 0, 160, 80);
    campo(d, p, "CATEGORIA_NOTA", 82, 160, 320);
    rotulo(d, "lValorNota", QStringLiteral("Valor Nota:"), 400, 160, 70);
    campo(d, p, "VALOR_NOTA", 472, 160, 94, "#,0.00;(#,0.00)")->Alignment = taRightJustify;
    rotulo(d, "lBoleto", QStringLiteral("Número Boleto:"), 0, 180, 90);
    campo(d, p, "NUMERO_TITULO_BANCO", 92, 180, 300);
    rotulo(d, "lObservacoes", QStringLiteral("Observações"), 0, 200, 90);
    campo(d, p, "OBSERVACAO", 92, 200, 620);
    rotulo(d, "lVendedor", QStringLiteral("Vendedor:"), 0, 220, 80);
    campo(d, p, "NOME_VENDEDOR_FAV", 82, 220, 300);
    // The payee's bank account.
    rotulo(d, "lBancoFav", QStringLiteral("Banco:"), 0, 240, 44);
    campo(d, p, "BANCO_FAV", 46, 240, 200);
    rotulo(d, "lAgenciaFav", QStringLiteral("Agência:"), 250, 240, 56);
    campo(d, p, "CODIGO_AGENCIA_FAV", 308, 240, 60);
    rotulo(d, "lDigitoAgFav", QStringLiteral("Dígito:"), 372, 240, 44);
    campo(d, p, "DIGITO_AGENCIA_FAV", 418, 240, 20);
    rotulo(d, "lContaFav", QStringLiteral("Conta:"), 446, 240, 44);
    campo(d, p, "CONTA_CORRENTE_FORNECEDOR_FAV", 492, 240, 120);
    rotulo(d, "lDigitoContaFav", QStringLiteral("Dígito:"), 616, 240, 44);
    campo(d, p, "DIGITO_CONTA_CORRENTE_FAV", 662, 240, 40);
    // The three signature blocks start 240 apart and are 210 wide: 10, 250 and 490, the last
    // ending at 700, inside the 718 of the separator line. A fourth block would not fit in this
    // row.
    int x = 0;
    for (const char* assinatura : {"Recepção", "Conferência", "Autorização"}) {
        auto* traco = item<TQRShape>(d, "", x + 10, 272, 210);
        traco->Shape = qrsHorLine;
        traco->Height = 2;
        auto* l = rotulo(d, "", QString::fromUtf8(assinatura), x + 10, 276, 210);
        l->Alignment = taCenter;
        x += 240;
    }
}

} // namespace nota_entrada_detalhe_novo_boletim_local
} // namespace

// Each call creates a new report owned by the form, so this belongs to the form's one-time setup.
// The query texts are set here, while their parameter is filled and the protocol query opened only
// when needed.
void TF_Nota_Entrada_Detalhe_Novo::configuraBoletins()
{
    nota_entrada_detalhe_novo_boletim_local::preencheConsultaBoletins(Q_BO);
    // The column is looked up by field name and may be absent from the grid, hence the test; when
    // it is there it is hidden, although the query still returns it.
    if (TcxGridColumn* c = view_BO->GetColumnByFieldName(QStringLiteral("DESC_RECEPCAO_FISICA")))
        c->SetVisible(false);

    nota_entrada_detalhe_novo_boletim_local::preencheConsultaProtocolo(Q_Protocolo);

    // The payment protocol of the invoice's payable titles.
    ppProtocolo = new TppReport(this);
    ppProtocolo->setObjectName(QStringLiteral("ppProtocolo"));
    ppProtocolo->ReportTitle = QStringLiteral("Protocolo de Pagamento");
    ppProtocolo->DataSet = Q_Protocolo;
    // An empty result prints nothing; btnProtocoloClick also checks for it beforehand, so that the
    // user gets a message instead of an empty preview.
    ppProtocolo->PrintIfEmpty = false;
    TQRBand* cabecalho = ppProtocolo->CreateBand(rbPageHeader);
    cabecalho->Name = QStringLiteral("ppHeaderBand1");
    cabecalho->Height = 40;
    auto* titulo = nota_entrada_detalhe_novo_boletim_local::rotulo(cabecalho, "ppLabelTitulo", QStringLiteral("Protocolo de Pagamento"), 0, 8, 718);
    titulo->Alignment = taCenter;
    titulo->AlignToBand = true;
    titulo->Font.setPointSize(14);
    titulo->Height = 26;
    TQRBand* d = ppProtocolo->CreateBand(rbDetail);
    // ppProtocoloBeforePrint finds the band by this name, so the two must agree.
    d->Name = QStringLiteral("ppDetailBand1");
    d->Height = 300;
    nota_entrada_detalhe_novo_boletim_local::montaDetalheProtocolo(d, Q_Protocolo);
    // The two events work as a pair: the report's one runs before printing and leaves the number
    // format in the Tag of two labels, and the band's one reads those tags for each title.
    ppProtocolo->BeforePrint = [this](TQuickRep* s, bool& r) { ppProtocoloBeforePrint(s, r); };
    d->BeforePrint = [this](TQRBand* s, bool& b) { ppDetailBand1BeforePrint(s, b); };

    SpeedButton8->SetHint(QStringLiteral("Adiciona registro"));
    SpeedButton9->SetHint(QStringLiteral("Exclui registro"));
    SpeedButton8->OnClick = [this](QObject* s) { SpeedButton8Click(s); };
    SpeedButton9->OnClick = [this](QObject* s) { SpeedButton9Click(s); };
    btnProtocolo->OnClick = [this](QObject* s) { btnProtocoloClick(s); };
}

// The invoice's row as it is now, read under its row lock in the transaction the save then joins:
// a column this form left as it read it takes what another workstation committed since (its close,
// its status), so that writing the whole row back never undoes it; what the clerk changed is hers.
void TF_Nota_Entrada_Detalhe_Novo::releCabecalhoTravado()
{
    // Only a row in edit has a stored version to compare with. For an invoice still being inserted
    // there is nothing to lock, and the method leaves without touching it.
    if (!MainTable || MainTable->State() != dsEdit || !MainTable->FindField(nota_entrada_detalhe_novo_boletim_local::kChaveNota))
        return;
    // FOR UPDATE holds the row until the transaction ends, so no other workstation can change it
    // between this reading and the save's write. The key is taken from OldValue, the value the
    // stored row was read with.
    auto atual = abre({QStringLiteral("SELECT * FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA FOR UPDATE")},
                      {{nota_entrada_detalhe_novo_boletim_local::kChaveNota, MainTable->FieldByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->OldValue()}});
    // No row means the invoice is no longer stored, so there is nothing to merge and the save goes
    // on with the form's values.
    if (atual->IsEmpty())
        return;
    for (int i = 0; i < atual->FieldCount(); ++i) {
        TField* agora = atual->Fields(i);
        TField* f = MainTable->FindField(agora->FieldName());
        // Columns the form's dataset does not have, calculated or lookup fields and read-only
        // fields are skipped, since they are not data this form can write back.
        if (!f || f->FieldKind() != fkData || f->ReadOnly())
            continue;
        const Variant lido = f->OldValue();
        // Three values are compared: as read, as on the form, and as stored now. Read 1, form 1,
        // stored 2 takes the 2; read 1, form 3, stored 2 keeps the 3, because the clerk changed
        // it. The second test avoids writing a field that has not changed.
        if (f->Value() == lido && !(agora->Value() == lido))
            f->SetValue(agora->Value());
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Grava()
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // The transaction is opened here only for a row in edit and when none is running. One started
    // by a caller is left for that caller to end, which is why the flag is also checked before the
    // rollback.
    const bool propria = db && !db->InTransaction() && MainTable && MainTable->State() == dsEdit;
    if (propria)
        db->StartTransaction();
    try {
        releCabecalhoTravado();
        TF_DetailGrid2::Grava();
    } catch (...) {
        // The state is asked again because the inherited save may already have ended the
        // transaction; a rollback with none open would hide the original exception, which is
        // passed on below.
        if (propria && db->InTransaction())
            db->Rollback();
        throw;
    }
    // Reached only after a successful save: the links now belong to a stored invoice and must not
    // be undone on leaving the form. After an exception the list stays, so desfazVinculosBoletim
    // can still reverse them.
    vinculosBoletim_.clear();
}

void TF_Nota_Entrada_Detalhe_Novo::desfazVinculosBoletim()
{
    // Links of an invoice that was left without saving go back, newest first.
    const QList<QPair<double, bool>> pendentes = vinculosBoletim_;
    // The list is emptied before the loop and the work is done on the copy, so a failure halfway
    // or a second call does not replay the same links.
    vinculosBoletim_.clear();
    const Variant nota = MainTable && MainTable->Active() ? MainTable->FieldByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->Value() : Variant();
    // Each pair holds the bulletin and whether it was linked, so the inverse of that flag undoes
    // it. The order matters: for bulletin 10 unlinked and then linked again, going backwards
    // unlinks and then links it, ending linked as it began; going forwards would leave it
    // unlinked.
    for (auto it = pendentes.crbegin(); it != pendentes.crend(); ++it)
        nota_entrada_detalhe_novo_boletim_local::vinculaBoletim(it->first, nota, !it->second, v_atualiza_boletim);
}

void TF_Nota_Entrada_Detalhe_Novo::PreencherDados(bool Adiciona, double IdBoletim)
{
    // Rounding is done per product and unit price, not per item row: two rows of 1.1 KG at 1.13
    // add up to 2.486 and give 2.49, where rounding each row would give 2.48. A blank unit counts
    // as KG and uses the weight; other units use the quantity. The outer grouping is by columns of
    // the one bulletin, so it yields at most one row.
    auto total = abre({QStringLiteral("SELECT T.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_PEDIDO, T.CODIGO_CLIENTE, SUM(T.TOTAL) TOTAL_PRODUTOS"),
                       QStringLiteral("  FROM (SELECT B.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE, I.SEQUENCIAL_PRODUTO, I.VALOR_UNITARIO,"),
                       QStringLiteral("               ROUND(SUM(DECODE(NVL(TRIM(I.CODIGO_UNIDADE_MEDIDA), 'KG'), 'KG', I.PESO, I.QUANTIDADE) * I.VALOR_UNITARIO), 2) TOTAL"),
                       QStringLiteral("          FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I"),
                       QStringLiteral("         WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV"),
                       QStringLiteral("           AND I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"),
                       QStringLiteral("         GROUP BY B.SEQUENCIAL_NOTA_SAIDA, B.SEQUENCIAL_PEDIDO, B.CODIGO_CLIENTE, I.SEQUENCIAL_PRODUTO, I.VALOR_UNITARIO) T"),
                       QStringLiteral(" GROUP BY T.SEQUENCIAL_NOTA_SAIDA, T.SEQUENCIAL_PEDIDO, T.CODIGO_CLIENTE")},
                      {{QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), Variant(IdBoletim)}});
    // A bulletin without items gives no row at all because of the inner join, and then counts as
    // zero.
    const double valor = total->IsEmpty() ? 0 : total->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
    if (!emEdicao(MainTable))
        MainTable->Edit();
    TField* produtos = MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"));
    TField* nota = MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"));
    // Sums of amounts stay amounts: two places, so no residue of the binary arithmetic is stored.
    if (!Adiciona) {
        // On removal just the amounts change; the client and the date set by the first bulletin
        // stay on the invoice.
        produtos->SetAsFloat(U_Utilitarios_Texto::ArredondaValor(2, produtos->AsFloat() - valor));
        nota->SetAsFloat(produtos->AsFloat());
        return;
    }
    // Q_BO still shows the list as it was before this link, as the caller reopens it later. Rows
    // in it mean this is a further bulletin, whose value is added while the client and date
    // already on the invoice are kept.
    if (Q_BO->Active() && !Q_BO->IsEmpty()) {
        produtos->SetAsFloat(U_Utilitarios_Texto::ArredondaValor(2, produtos->AsFloat() + valor));
        nota->SetAsFloat(produtos->AsFloat());
        return;
    }
    auto boletim = abre({QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV WHERE ID_BOLETIM_OCORRENCIA_DEV = :ID")},
                        {{QStringLiteral("ID"), Variant(IdBoletim)}});
    MainTable->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(boletim->IsEmpty() ? Variant() : boletim->Fields(0)->Value());
    // Setting the field in code does not make the user leave the edit, so its exit handler is
    // called by hand to react to the new client.
    DBEdit1Exit(DBEdit1);
    TField* emissao = MainTable->FieldByName(QStringLiteral("DATA_EMISSAO"));
    // A date already typed is kept. Otherwise the server's date is used, and floor cuts off the
    // time of day: 45000.75 becomes 45000.
    if (emissao->IsNull())
        emissao->SetAsDateTime(std::floor(U_Rotinas_BD::RetornaDataServidor()));
    // The first bulletin replaces the amounts instead of adding to them, so anything held there
    // before does not count.
    produtos->SetAsFloat(valor);
    nota->SetAsFloat(valor);
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton8Click(QObject* Sender)
{
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->Value();
    // Offers bulletins of the invoice's company not yet flagged as entered, for the same client
    // code or for clients whose cgc_matriz equals the invoice's CGC_CLIENTE. The first column is
    // the bulletin number, which is used as the id below. A null result means nothing was chosen.
    const Variant escolhido = pesquisaGlobal5(
        QStringLiteral("SELECT o.id_boletim_ocorrencia_dev \"Número\", o.data \"Data\", o.sequencial_pedido \"Pedido\", "
                       "DECODE(o.gera_recepcao_fisica, 1, 'Sim', 'Não') \"Efetuar Devolução Física\", c.codigo_cliente \"Código\", "
                       "c.razao_social \"Cliente\" FROM KORVEL_VEN.boletim_ocorrencia_dev o, KORVEL_FIN.cliente c "
                       "WHERE c.codigo_cliente = o.codigo_cliente AND o.nota_entrada = 0 AND o.operacao <> 'R' "
                       "AND o.codigo_empresa = :codigo_empresa "
                       "AND (o.codigo_cliente = :codigo_cliente OR c.cgc_matriz = :cgc_cliente)"),
        1, Variant(1), Variant(1),
        {{QStringLiteral("codigo_empresa"), MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()},
         {QStringLiteral("codigo_cliente"), MainTable->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->Value()},
         {QStringLiteral("cgc_cliente"), MainTable->FieldByName(QStringLiteral("CGC_CLIENTE"))->Value()}});
    if (!escolhido.IsNull()) {
        const double id = escolhido.AsFloat();
        if (DBEdit7->Focused())
            DBEdit29->SetFocus();
        auto itens = abre({QStringLiteral("SELECT COUNT(*) FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B"),
                           QStringLiteral(" WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :ID AND I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"),
                           QStringLiteral("   AND B.OPERACAO <> 'R'")},
                          {{QStringLiteral("ID"), Variant(id)}});
        // This check stands before the try on purpose: Abort leaves the handler with nothing
        // linked or changed in the amounts, and the catch below neither restores anything nor
        // shows a second message.
        if (itens->Fields(0)->AsInteger() == 0) {
            MessageDlg(nota_entrada_detalhe_novo_boletim_local::txt::SemItens, mtWarning, {mbOK});
            Abort();
        }
        // Kept so that the catch can put the amounts back after PreencherDados has changed them.
        const double produtosAntes = MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
        const double totalAntes = MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
        bool vinculado = false;
        try {
            // Must be decided before the link and before Q_BO is reopened, since afterwards the
            // list would already include this bulletin.
            const bool primeiro = !Q_BO->Active() || Q_BO->IsEmpty();
            PreencherDados(true, id);
            // The amounts are computed first because the link is committed at once: if
            // PreencherDados fails, vinculado is still false and there is no link to take back.
            nota_entrada_detalhe_novo_boletim_local::vinculaBoletim(id, nota, true, v_atualiza_boletim);
            vinculado = true;
            vinculosBoletim_.append({id, true});
            // The first bulletin is saved with the invoice at once: the link is part of that save.
            if (primeiro) {
                if (!emEdicao(MainTable))
                    MainTable->Edit();
                // A successful Grava also empties vinculosBoletim_, so the first bulletin is no
                // longer undone on leaving. Further ones stay in the list until the next save. The
                // row is put back in edit afterwards so that the clerk can go on working.
                Grava();
                if (!emEdicao(MainTable))
                    MainTable->Edit();
            }
            reabre(Q_BO);
        } catch (const std::exception& e) {
            // The link was committed on its own, so a rollback inside Grava does not reach it; it
            // needs this opposite update. Its entry is then taken off the list, or it would be
            // undone a second time on leaving the form.
            if (vinculado) {
                nota_entrada_detalhe_novo_boletim_local::vinculaBoletim(id, nota, false, v_atualiza_boletim);
                vinculosBoletim_.removeAll(QPair<double, bool>(id, true));
            }
            if (!emEdicao(MainTable))
                MainTable->Edit();
            MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->SetAsFloat(produtosAntes);
            MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->SetAsFloat(totalAntes);
            MessageDlg(nota_entrada_detalhe_novo_boletim_local::txt::ProblemaAdicionar + nota_entrada_detalhe_novo_boletim_local::mensagemDe(e), mtError, {mbOK});
            reabre(Q_BO);
        }
    }
    // Chosen or not, the invoice's value and weight follow its items again (the value is saved).
    AtualizaValorNota();
    Valor_Total(this);
    PesoNota();
    {
        // The destructor lowers vSelecao even when reabre throws, so the flag cannot stay raised
        // after the items are reopened.
        struct Selecao {
            bool& flag;
            ~Selecao() { flag = false; }
        } selecao{vSelecao};
        vSelecao = true;
        reabre(Q_Item_Entrada);
    }
    Q_UNUSED(Sender);
    // The rule is unlocked first, so that a lock from an earlier check does not linger, and is
    // then decided anew. When verificaBOPedidoCartao answers true, the field gets 'R', the control
    // shows its first item and is disabled so the clerk cannot choose another.
    if (GRB_RegraFinanceira->Visible()) {
        cxDB_RegraFinanceira->SetEnabled(true);
        if (verificaBOPedidoCartao(MainTable->FieldByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->AsFloat())) {
            if (!emEdicao(MainTable))
                MainTable->Edit();
            MainTable->FieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO"))->SetAsString(QStringLiteral("R"));
            cxDB_RegraFinanceira->SetItemIndex(0);
            cxDB_RegraFinanceira->SetEnabled(false);
        }
    }
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton9Click(QObject*)
{
    if (!SpeedButton9->Enabled() || !Q_BO->Active() || Q_BO->IsEmpty())
        return;
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->Value();
    // Read before the query is reopened, because Q_BO's current row may then be a different one
    // and the catch still needs this id.
    const double id = Q_BO->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->AsFloat();
    bool desvinculado = false;
    try {
        if (MessageDlg(nota_entrada_detalhe_novo_boletim_local::txt::ConfirmaExclusao, mtConfirmation, {mbYes, mbNo}) == mrYes) {
            // Here the link goes first and the amounts follow. PreencherDados reads the bulletin
            // by its own id and not through the invoice, so it still finds the value to subtract
            // after the unlinking.
            nota_entrada_detalhe_novo_boletim_local::vinculaBoletim(id, nota, false, v_atualiza_boletim);
            desvinculado = true;
            // Recorded as an unlinking, so that leaving the invoice without saving links the
            // bulletin again.
            vinculosBoletim_.append({id, false});
            PreencherDados(false, id);
        }
        reabre(Q_BO);
        // Checked again after the removal, since the bulletin taken out may have been the one that
        // kept the rule locked.
        if (GRB_RegraFinanceira->Visible()) {
            cxDB_RegraFinanceira->SetEnabled(true);
            if (verificaBOPedidoCartao(nota.AsFloat())) {
                cxDB_RegraFinanceira->SetItemIndex(0);
                cxDB_RegraFinanceira->SetEnabled(false);
            }
        }
    } catch (const std::exception& e) {
        // Restores the link if the failure came after it was removed, and drops the entry so that
        // it is not reversed twice.
        if (desvinculado) {
            nota_entrada_detalhe_novo_boletim_local::vinculaBoletim(id, nota, true, v_atualiza_boletim);
            vinculosBoletim_.removeAll(QPair<double, bool>(id, false));
        }
        MessageDlg(nota_entrada_detalhe_novo_boletim_local::txt::ProblemaExcluir + nota_entrada_detalhe_novo_boletim_local::mensagemDe(e), mtError, {mbOK});
        reabre(Q_BO);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::btnProtocoloClick(QObject*)
{
    // Closed first so that the new invoice key takes effect when the query opens.
    Q_Protocolo->Close();
    Q_Protocolo->ParamByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_boletim_local::kChaveNota)->Value());
    Q_Protocolo->Open();
    // Closes the query on each way out: the early return, an exception or the end of the preview.
    // Being declared before the preview, it is destroyed after it, so the report's data stays open
    // as long as the preview exists.
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{Q_Protocolo};
    // Going to the last row fetches the whole result before the report starts; First then puts the
    // cursor back where printing begins.
    Q_Protocolo->Last();
    Q_Protocolo->First();
    if (Q_Protocolo->IsEmpty()) {
        MessageDlg(nota_entrada_detalhe_novo_boletim_local::txt::SemProtocolo, mtWarning, {mbOK});
        return;
    }
    ppProtocolo->DeviceType = QStringLiteral("Screen");
    std::unique_ptr<framework::TF_Preview> preview(CreateForm<framework::TF_Preview>(this));
    framework::F_Preview = preview.get();
    // Declared after preview and so destroyed before it: the global pointer is cleared while the
    // form still exists and does not point to a deleted one.
    struct Solta {
        ~Solta() { framework::F_Preview = nullptr; }
    } solta;
    preview->Execute(ppProtocolo);
}

void TF_Nota_Entrada_Detalhe_Novo::ppProtocoloBeforePrint(TQuickRep*, bool&)
{
    // Both labels come from montaDetalheProtocolo under these names and as TQRLabel; the cast and
    // the use of the results rely on that without a check.
    auto* numeroNota = static_cast<TQRLabel*>(ppProtocolo->FindBand(QStringLiteral("ppDetailBand1"))->Find(QStringLiteral("ppNotaEntrada")));
    auto* numeroTitulo = static_cast<TQRLabel*>(ppProtocolo->FindBand(QStringLiteral("ppDetailBand1"))->Find(QStringLiteral("ppTitulo")));
    // Tag 1: dashed numbers; 0: the title number as a plain number.
    numeroNota->Tag = 0;
    numeroTitulo->Tag = 0;
    // The list form may be absent, and its configuration query closed or empty. The query is
    // opened when needed, and in the other cases both tags keep 0, the format without dashes.
    TF_Nota_Entrada_Novo* l = lista();
    TQuery* config = l ? l->Q_ConfigKorvel : nullptr;
    if (config && !config->Active())
        config->Open();
    if (config && !config->IsEmpty() && config->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->AsInteger() == 5860) {
        numeroNota->Tag = 1;
        numeroTitulo->Tag = 1;
    }
}

void TF_Nota_Entrada_Detalhe_Novo::ppDetailBand1BeforePrint(TQRBand* Sender, bool&)
{
    auto texto = [this](const char* f) { return Q_Protocolo->FieldByName(QString::fromLatin1(f))->AsString(); };
    auto* numeroNota = static_cast<TQRLabel*>(Sender->Find(QStringLiteral("ppNotaEntrada")));
    auto* numeroTitulo = static_cast<TQRLabel*>(Sender->Find(QStringLiteral("ppTitulo")));
    // Without the tag the invoice number prints exactly as stored.
    numeroNota->Caption = numeroNota->Tag == 1 ? nota_entrada_detalhe_novo_boletim_local::numeroComMascara(QStringLiteral("000-###-#######;0;_"), texto("NOTA_ENTRADA"))
                                               : texto("NOTA_ENTRADA");
    // With the tag, "12345678901" prints as "000-123-4567890-1". Without it, the picture "#" gives
    // back all the digits without spaces around them, and a title number that contains letters is
    // printed as it is.
    numeroTitulo->Caption = numeroTitulo->Tag == 1 ? nota_entrada_detalhe_novo_boletim_local::numeroComMascara(QStringLiteral("000-###-#######-#;0;"), texto("TITULO"))
                                                   : nota_entrada_detalhe_novo_boletim_local::numeroComMascara(QStringLiteral("#;0;"), texto("TITULO"));
    Sender->Find(QStringLiteral("ppLine1"))->Enabled = ppProtocolo->RecordNumber() != 2;
    // The same controls serve all the titles, so Enabled is set both ways for each one; setting it
    // only to false would keep the seller hidden for the titles that follow.
    const bool vendedor = !texto("NOME_VENDEDOR_FAV").trimmed().isEmpty();
    Sender->Find(QStringLiteral("lVendedor"))->Enabled = vendedor;
    Sender->Find(QStringLiteral("NOME_VENDEDOR_FAV"))->Enabled = vendedor;
    // The query leaves BANCO_FAV null when the payee's bank code is null or zero. The whole
    // account row, captions included, then disappears together instead of printing captions with
    // nothing beside them.
    const bool banco = !texto("BANCO_FAV").trimmed().isEmpty();
    for (const char* n : {"lBancoFav", "BANCO_FAV", "lAgenciaFav", "CODIGO_AGENCIA_FAV", "lDigitoAgFav", "DIGITO_AGENCIA_FAV", "lContaFav",
                          "CONTA_CORRENTE_FORNECEDOR_FAV", "lDigitoContaFav", "DIGITO_CONTA_CORRENTE_FAV"})
        Sender->Find(QString::fromLatin1(n))->Enabled = banco;
}

} // namespace korvel::invoices
