// Freight letters of the selected CT-e: first prints recorded as emissions, reprints only as an
// unvalued copy unless the user may print second copies, the texts and header each letter prints
// with, and the incoming invoice of each letter, created once; and the commitment term of the
// selected romaneios, printed by the parameterised document printer.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/templates/U_ImprimeDocumento.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using report::TQRBand;
using report::TQRDBText;
using report::TQRLabel;
using report::TQRMemo;

namespace {

// Returns the letters whose CT-e is in list 1 of clausula_in, the selection, and also in list
// chave, which imprimeCartaFrete fills. The join is by CT-e, so a CT-e with two letters gives two
// rows. The printed number glues a three-digit series to a ten-digit number: series 1 and number
// 42 become 0010000000042, read as 10000000042. Each amount in saldo_receber goes through NVL,
// since one null would make the whole balance null: 1000 less 50, 30 and 110 gives 810. The outer
// join keeps letters without a company row, with empty header fields.
QString sqlCartaFrete(int chave)
{
    return QStringLiteral(
               "SELECT f.sequencial_carta_frete, c.id_cte, c.serie, c.numero_documento, c.chave_acesso,\n"
               "       TO_NUMBER(LPAD(NVL(f.serie_carta_frete, '0'), 3, '0') || LPAD(TO_CHAR(f.numero_carta_frete), 10, '0')) numero_carta_frete,\n"
               "       f.data_emissao, f.registro_ciot, f.valor_subcontratacao total_subcontratacao, f.valor_seguro, f.valor_pedagio,\n"
               "       f.valor_inss, f.valor_sest_senat valor_SistSenat, f.valor_irrf, f.outros_descontos,\n"
               "       f.nome_motorista, f.placa_veiculo, c.emitente_id_entidade,\n"
               "       e.razao_social nome_emitente, e.cgc cnpj_emitente, e.inscricao_estadual ie_emitente,\n"
               "       e.endereco || ', ' || e.numero || ' - ' || e.cidade || '/' || e.uf endereco_emitente, e.cep cep_emitente,\n"
               "       NVL(f.valor_subcontratacao, 0) - NVL(f.valor_seguro, 0) - NVL(f.valor_pedagio, 0) - NVL(f.valor_inss, 0)\n"
               "         - NVL(f.valor_sest_senat, 0) - NVL(f.valor_irrf, 0) - NVL(f.outros_descontos, 0) saldo_receber\n"
               "  FROM KORVEL_FIS.cte_carta_frete f, KORVEL_FIS.cte c, KORVEL_FIS.empresa e\n"
               " WHERE c.id_cte = f.id_cte\n"
               "   AND e.codigo_empresa (+) = c.codigo_empresa\n"
               "   AND c.id_cte IN (SELECT k.numero FROM KORVEL.clausula_in k WHERE k.chave = 1)\n"
               "   AND c.id_cte IN (SELECT k.numero FROM KORVEL.clausula_in k WHERE k.chave = ")
           + QString::number(chave) + QStringLiteral(")\n ORDER BY f.sequencial_carta_frete");
}

// The query comes back closed, and dono owns it, so callers that pass the form never free it
// themselves.
TQuery* nova(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

TDatabase* banco() { return U_Datamodule_Library::DataModule_Library->Database1; }

// Creates the element inside the band, which keeps ownership; the returned pointer is only
// borrowed. The name matters because acha later finds elements by it.
template <class P>
P* elemento(TQRBand* banda, const QString& nome, int x, int y, int w, int h)
{
    P* p = banda->Add<P>();
    p->Name = nome;
    p->Left = x;
    p->Top = y;
    p->Width = w;
    p->Height = h;
    // With automatic sizing off, the width and height given here hold whatever the text length,
    // which keeps the columns of the three copies aligned.
    p->AutoSize = false;
    return p;
}

TQRLabel* rotulo(TQRBand* b, const QString& nome, const QString& texto, int x, int y, int w, bool negrito = false)
{
    auto* l = elemento<TQRLabel>(b, nome, x, y, w, 16);
    l->Caption = texto;
    l->Font.setBold(negrito);
    return l;
}

// The text is bound to its own dataset, apart from the one that drives the report. Switching the
// report between the two letter queries therefore means rebinding each of these as well.
TQRDBText* campo(TQRBand* b, const QString& nome, TDataSet* ds, const QString& f, int x, int y, int w, const QString& mascara = QString())
{
    auto* t = elemento<TQRDBText>(b, nome, x, y, w, 16);
    t->DataSet = ds;
    t->DataField = f;
    t->Mask = mascara;
    return t;
}

// The header of the company that issues the letter, in each of the three copies.
QStringList elementosCabecalho()
{
    // The logos are listed by hand because the first copy's logo has no number, so the loop's
    // suffixes 1 to 3 would not match them. The three labels are hidden and shown together with
    // the header. The loop adds thirty names, such as ppEmitente2 for the second copy.
    QStringList r{QStringLiteral("ppLogoEmpresa"), QStringLiteral("ppLogoEmpresa1"), QStringLiteral("ppLogoEmpresa2"),
                  QStringLiteral("ppLabel153"), QStringLiteral("ppLabel218"), QStringLiteral("ppLabel278")};
    for (int i = 1; i <= 3; ++i)
        for (const char* n : {"ppEmitente", "ppLblEmitente", "ppCnpj", "ppLblCnpj", "ppIE", "ppLblIE", "ppEndereco", "ppLblEndereco", "ppCep", "ppLblCep"})
            r << QString::fromLatin1(n) + QString::number(i);
    return r;
}

// Searches band by band and returns the first match, or null. Several callers use the result
// without a null check, so renaming an element in montaCartaFrete means changing the names used
// there too.
report::TQRPrintable* acha(report::TppReport* r, const QString& nome)
{
    for (const auto& b : r->Bands())
        if (auto* p = b->Find(nome))
            return p;
    return nullptr;
}

// The reprint question with its draft box.
class TF_ReimpressaoCartaFrete : public TForm {
public:
    // The caller reads two answers from this form: the modal result of the buttons and the state
    // of the draft box.
    TF_ReimpressaoCartaFrete(QWidget* dono, const QString& texto) : TForm(dono)
    {
        setObjectName(QStringLiteral("F_ReimpressaoCartaFrete"));
        SetCaption(QStringLiteral("Reimpressão de Carta frete"));
        SetClientSize(420, 150);
        auto* l = new TLabel(this);
        l->SetCaption(texto);
        l->setWordWrap(true);
        l->SetBounds(8, 8, 404, 60);
        Rascunho = new TCheckBox(this);
        Rascunho->setObjectName(QStringLiteral("chkRascunho"));
        Rascunho->SetCaption(QStringLiteral("Modo Rascunho."));
        Rascunho->SetBounds(8, 100, 300, 20);
        // Draft is the starting choice, so answering Sim without touching the box gives an
        // unvalued copy and records no emission.
        Rascunho->SetChecked(true);
        Sim = new TButton(this);
        Sim->setObjectName(QStringLiteral("btnSim"));
        Sim->SetCaption(QStringLiteral("&Sim"));
        // A button with a modal result closes the dialog by itself, and reimprimirCartaFrete
        // compares that value with mrYes.
        Sim->SetModalResult(mrYes);
        Sim->SetBounds(250, 118, 76, 26);
        Nao = new TButton(this);
        Nao->setObjectName(QStringLiteral("btnNao"));
        Nao->SetCaption(QStringLiteral("&Não"));
        Nao->SetModalResult(mrNo);
        Nao->SetBounds(334, 118, 76, 26);
    }
    // Belongs to the form, so its state has to be read before the form is freed.
    TCheckBox* Rascunho;
    TButton* Sim;
    TButton* Nao;
};

} // namespace

// Builds the queries, the update object and the report that the other methods reach through
// members, so it has to run before any letter is printed. Nothing is opened here.
void TF_eDoc::montaCartaFrete()
{
    // SQL text already present is kept; this statement is only the default. Its impressa column is
    // 1 as soon as any letter of the CT-e has an emission row, so the split into first prints and
    // reprints is made per CT-e, not per letter.
    if (Q_CTeSelecionado->SQL().Text().trimmed().isEmpty())
        Q_CTeSelecionado->SQL().SetText(QStringLiteral(
            "SELECT c.ID_CTE, c.SITUACAO, c.NUMERO_DOCUMENTO, c.especie, c.forma_emissao, c.emitente_id_entidade,\n"
            "       CASE WHEN EXISTS (SELECT 1 FROM KORVEL_FIS.cte_carta_frete f, KORVEL_FIS.cte_carta_frete_emissao m\n"
            "                          WHERE f.id_cte = c.id_cte AND m.id_cte_carta_frete = f.sequencial_carta_frete)\n"
            "            THEN 1 ELSE 0 END impressa\n"
            "  FROM KORVEL_FIS.cte c\n"
            " WHERE c.id_cte IN (SELECT k.numero FROM KORVEL.clausula_in k WHERE k.chave = 1)\n"
            " ORDER BY c.id_cte"));
    // Both queries share one statement and differ only in the list they read: 6 holds CT-e not
    // printed before, 5 those already printed.
    Q_CartaFrete = nova(this, QStringLiteral("Q_CartaFrete"), sqlCartaFrete(6));
    Q_CartaFreteImpressa = nova(this, QStringLiteral("Q_CartaFreteImpressa"), sqlCartaFrete(5));
    DS_CartaFrete = new TDataSource(this);
    DS_CartaFrete->setObjectName(QStringLiteral("DS_CartaFrete"));
    DS_CartaFrete->SetDataSet(Q_CartaFrete);
    dsCartaFreteImpressa = new TDataSource(this);
    dsCartaFreteImpressa->setObjectName(QStringLiteral("dsCartaFreteImpressa"));
    dsCartaFreteImpressa->SetDataSet(Q_CartaFreteImpressa);
    // Its parameter is the letter's key, set by registrarEmissaoCartaFrete before each opening.
    qryImpressaocartaFrete = nova(this, QStringLiteral("qryImpressaocartaFrete"),
                                  QStringLiteral("SELECT e.id_cte_carta_frete_emissao, e.id_cte_carta_frete, e.usuario, e.data"
                                                 " FROM KORVEL_FIS.cte_carta_frete_emissao e WHERE e.id_cte_carta_frete = :sequencial_carta_frete"));
    // With cached updates, Post keeps the row in memory only. It reaches the table when
    // ApplyUpdates runs the statements of the update object below.
    qryImpressaocartaFrete->SetCachedUpdates(true);
    auto* upd = new TUpdateSQL(this);
    upd->setObjectName(QStringLiteral("updImpressaocartaFrete"));
    upd->InsertSQL().SetText(QStringLiteral("INSERT INTO KORVEL_FIS.cte_carta_frete_emissao (id_cte_carta_frete_emissao, id_cte_carta_frete, usuario, data)"
                                            " VALUES (:id_cte_carta_frete_emissao, :id_cte_carta_frete, :usuario, :data)"));
    // The OLD_ prefix binds the key as it was read, so the right row is found even if the field
    // was edited.
    upd->ModifySQL().SetText(QStringLiteral("UPDATE KORVEL_FIS.cte_carta_frete_emissao SET usuario = :usuario, data = :data"
                                            " WHERE id_cte_carta_frete_emissao = :OLD_id_cte_carta_frete_emissao"));
    upd->DeleteSQL().SetText(QStringLiteral("DELETE FROM KORVEL_FIS.cte_carta_frete_emissao WHERE id_cte_carta_frete_emissao = :OLD_id_cte_carta_frete_emissao"));
    qryImpressaocartaFrete->SetUpdateObject(upd);
    // These two handlers complete the insert: the first fills in user and date, the second sends
    // the posted row to the database. Without them registrarEmissaoCartaFrete would leave nothing
    // in the table.
    qryImpressaocartaFrete->AfterInsert = [this](TDataSet* d) { qryImpressaocartaFreteAfterInsert(d); };
    qryImpressaocartaFrete->AfterPost = [this](TDataSet* d) { qryImpressaocartaFreteAfterPost(d); };

    // Three copies of the letter on one A4 page.
    ppCartaFrete = new report::TppReport(this);
    ppCartaFrete->setObjectName(QStringLiteral("ppCartaFrete"));
    ppCartaFrete->ReportTitle = QStringLiteral("CartaFrete");
    ppCartaFrete->Page.TopMargin = ppCartaFrete->Page.BottomMargin = 8;
    ppCartaFrete->DataSet = Q_CartaFrete;
    TQRBand* detalhe = ppCartaFrete->CreateBand(report::rbDetail);
    detalhe->Name = QStringLiteral("ppDetailBand1");
    // Has to hold all three copies: the last frame starts at 712 and is 326 high, so it ends at
    // 1038, inside the 1050.
    detalhe->Height = 1050;
    auto* titulo = rotulo(detalhe, QStringLiteral("pplblcontrato"), QStringLiteral("CARTA FRETE"), 250, 0, 300, true);
    titulo->Font.setPointSize(12);
    titulo->Alignment = report::taCenter;
    rotulo(detalhe, QStringLiteral("ppLabel278"), QStringLiteral("RODOVIARIO DE BENS"), 250, 18, 300)->Alignment = report::taCenter;
    for (int i = 1; i <= 3; ++i) {
        // Copies start at 40, 376 and 712. The step of 336 is the frame height of 326 plus a gap
        // of 10, so a taller frame needs a larger step and a taller band.
        const int y = 40 + (i - 1) * 336;
        const QString n = QString::number(i);
        auto* quadro = elemento<report::TQRShape>(detalhe, QStringLiteral("ppQuadro") + n, 0, y, 718, 326);
        quadro->Shape = report::qrsRectangle;
        // Copy 1 gets ppLogoEmpresa, copy 2 ppLogoEmpresa1 and copy 3 ppLogoEmpresa2.
        // elementosCabecalho relies on exactly these names.
        elemento<report::TQRImage>(detalhe, i == 1 ? QStringLiteral("ppLogoEmpresa") : QStringLiteral("ppLogoEmpresa") + QString::number(i - 1), 6, y + 6, 60, 40);
        rotulo(detalhe, QStringLiteral("ppLblEmitente") + n, QStringLiteral("Emitente:"), 72, y + 6, 70);
        campo(detalhe, QStringLiteral("ppEmitente") + n, Q_CartaFrete, QStringLiteral("NOME_EMITENTE"), 144, y + 6, 330)->Font.setBold(true);
        rotulo(detalhe, QStringLiteral("ppLblCnpj") + n, QStringLiteral("CNPJ:"), 72, y + 22, 70);
        campo(detalhe, QStringLiteral("ppCnpj") + n, Q_CartaFrete, QStringLiteral("CNPJ_EMITENTE"), 144, y + 22, 140);
        rotulo(detalhe, QStringLiteral("ppLblIE") + n, QStringLiteral("I.E.:"), 290, y + 22, 40);
        campo(detalhe, QStringLiteral("ppIE") + n, Q_CartaFrete, QStringLiteral("IE_EMITENTE"), 330, y + 22, 140);
        rotulo(detalhe, QStringLiteral("ppLblEndereco") + n, QStringLiteral("Endereço:"), 72, y + 38, 70);
        campo(detalhe, QStringLiteral("ppEndereco") + n, Q_CartaFrete, QStringLiteral("ENDERECO_EMITENTE"), 144, y + 38, 330);
        rotulo(detalhe, QStringLiteral("ppLblCep") + n, QStringLiteral("CEP:"), 480, y + 38, 40);
        campo(detalhe, QStringLiteral("ppCep") + n, Q_CartaFrete, QStringLiteral("CEP_EMITENTE"), 520, y + 38, 90);
        rotulo(detalhe, QStringLiteral("ppLblNumero") + n, QStringLiteral("Carta Frete Nº"), 500, y + 6, 100, true);
        campo(detalhe, QStringLiteral("ppNumero") + n, Q_CartaFrete, QStringLiteral("NUMERO_CARTA_FRETE"), 604, y + 6, 100)->Font.setBold(true);
        rotulo(detalhe, QStringLiteral("ppLblCte") + n, QStringLiteral("CT-e:"), 500, y + 22, 50);
        campo(detalhe, QStringLiteral("ppCte") + n, Q_CartaFrete, QStringLiteral("NUMERO_DOCUMENTO"), 550, y + 22, 100);
        rotulo(detalhe, QStringLiteral("ppLblMotorista") + n, QStringLiteral("Motorista:"), 6, y + 66, 70);
        campo(detalhe, QStringLiteral("ppMotorista") + n, Q_CartaFrete, QStringLiteral("NOME_MOTORISTA"), 78, y + 66, 300);
        rotulo(detalhe, QStringLiteral("ppLblPlaca") + n, QStringLiteral("Placa:"), 390, y + 66, 50);
        campo(detalhe, QStringLiteral("ppPlaca") + n, Q_CartaFrete, QStringLiteral("PLACA_VEICULO"), 440, y + 66, 100);
        // Caption and field for each amount line, in print order. The balance has to stay last,
        // because the loop below prints the final caption in bold. The field names must match the
        // column aliases in sqlCartaFrete.
        const QList<QPair<QString, QString>> valores = {{QStringLiteral("Valor do frete"), QStringLiteral("TOTAL_SUBCONTRATACAO")},
                                                        {QStringLiteral("(-) INSS"), QStringLiteral("VALOR_INSS")},
                                                        {QStringLiteral("(-) SEST/SENAT"), QStringLiteral("VALOR_SISTSENAT")},
                                                        {QStringLiteral("(-) Imp Renda na Fonte"), QStringLiteral("VALOR_IRRF")},
                                                        {QStringLiteral("(-) Pedagio"), QStringLiteral("VALOR_PEDAGIO")},
                                                        {QStringLiteral("(-) Seguro"), QStringLiteral("VALOR_SEGURO")},
                                                        {QStringLiteral("(-) Outros"), QStringLiteral("OUTROS_DESCONTOS")},
                                                        {QStringLiteral("Saldo a receber"), QStringLiteral("SALDO_RECEBER")}};
        // Lines are 17 apart, so the eighth starts at y + 211 and ends at y + 227, still within
        // the frame. A new amount takes up another 17.
        for (int k = 0; k < valores.size(); ++k) {
            rotulo(detalhe, QStringLiteral("ppLblValor%1_%2").arg(i).arg(k), valores[k].first, 6, y + 92 + k * 17, 170, k == valores.size() - 1);
            auto* v = campo(detalhe, QStringLiteral("ppValor%1_%2").arg(i).arg(k), Q_CartaFrete, valores[k].second, 180, y + 92 + k * 17, 110,
                            QStringLiteral("#,##0.00"));
            v->Alignment = report::taRightJustify;
        }
        // Left empty here; ppCartaFreteBeforePrint writes its lines for each letter.
        auto* memo = elemento<TQRMemo>(detalhe, QStringLiteral("ppMemo") + n, 320, y + 92, 390, 70);
        memo->Font.setBold(true);
        auto* semValor = rotulo(detalhe, QStringLiteral("pplblSemValor") + n, QStringLiteral("Sem Valor"), 320, y + 200, 390, true);
        semValor->Font.setPointSize(28);
        semValor->FontColor = Qt::red;
        semValor->Height = 50;
        // Off by default and switched on only for unvalued reprints.
        semValor->Enabled = false;
    }
    // Sits in the second copy: 676 is 300 below that frame's top of 376. The label after it does
    // the same for the third copy, at 1012.
    rotulo(detalhe, QStringLiteral("ppLabel153"), QStringLiteral("ADIANTAMENTO DE FRETE"), 500, 40 + 336 + 300, 200, true);
    rotulo(detalhe, QStringLiteral("ppLabel218"), QStringLiteral("MOTORISTA"), 500, 40 + 2 * 336 + 300, 200, true);
    // Runs before each detail band, so texts and header follow the letter being printed. The flag
    // that could suppress the band is ignored.
    detalhe->BeforePrint = [this](TQRBand*, bool&) { ppCartaFreteBeforePrint(); };
    auto* pipe = new report::TppDBPipeline(this);
    // imprimirCartaFreteImpressa looks the pipeline up by this object name, as no member keeps it.
    pipe->setObjectName(QStringLiteral("ppBDECartaFrete"));
    pipe->UserName = QStringLiteral("ppBDECartaFrete");
    pipe->DataSource = DS_CartaFrete;

    btnTermoCompromisso->OnClick = [this](QObject* s) { btnTermoCompromissoClick(s); };
}

// Splits the selected CT-e into first prints and reprints, outputs the first group and records it,
// then hands the second to reimprimirCartaFrete. One call can do both. With p_imprimir the report
// goes to the print manager, otherwise to the preview.
void TF_eDoc::imprimeCartaFrete(bool p_imprimir)
{
    // Reopening rereads list 1 and recomputes impressa, so emissions recorded by an earlier call
    // are taken into account.
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
    if (Q_CTeSelecionado->IsEmpty()) {
        MessageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), mtWarning, {mbOK});
        Abort();
    }
    // Both lists are emptied first, or CT-e from an earlier call that are selected again could
    // appear in the wrong group.
    U_Rotinas_BD::LimpaClausulaIn(5);
    U_Rotinas_BD::LimpaClausulaIn(6);
    for (Q_CTeSelecionado->First(); !Q_CTeSelecionado->Eof(); Q_CTeSelecionado->Next()) {
        // Only emission form 1 needs status A; other forms pass with any status. A refused CT-e
        // enters neither list, so it is not printed, while the loop goes on with the rest.
        if (Q_CTeSelecionado->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("A")
            && Q_CTeSelecionado->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 1) {
            MessageDlg(QStringLiteral("O CT-e ") + Q_CTeSelecionado->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                           + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."),
                       mtWarning, {mbOK});
            continue;
        }
        const Variant id = Q_CTeSelecionado->FieldByName(QStringLiteral("ID_CTE"))->Value();
        U_Rotinas_BD::InsereClausulaIn(Q_CTeSelecionado->FieldByName(QStringLiteral("impressa"))->AsInteger() == 1 ? 5 : 6, id);
    }
    // Back to the first CT-e, because configurarCabecalhoCartaFrete reads the issuer from this
    // query's current record. That one issuer decides the header for all letters of the run.
    Q_CTeSelecionado->First();
    Q_CartaFrete->Close();
    Q_CartaFrete->Open();
    if (!Q_CartaFrete->IsEmpty()) {
        // An earlier reprint may have left the report and its texts bound to Q_CartaFreteImpressa,
        // so both are pointed back to the first-print query.
        ppCartaFrete->DataSet = Q_CartaFrete;
        for (const auto& b : ppCartaFrete->Bands())
            for (const auto& p : b->Printables())
                if (auto* t = dynamic_cast<TQRDBText*>(p.get()))
                    t->DataSet = Q_CartaFrete;
        // Undoes the unvalued mark that an earlier reprint may have left switched on.
        for (int i = 1; i <= 3; ++i)
            acha(ppCartaFrete, QStringLiteral("pplblSemValor") + QString::number(i))->Enabled = false;
        if (p_imprimir)
            imprimirNoGerenciador(ppCartaFrete, QString(), {});
        else
            framework::TF_Print_Form5(this).Preview(this, ppCartaFrete);
        // Keys are gathered in one pass and recorded afterwards, so the inserts and commits do not
        // run while this query is being walked.
        QList<double> cartas;
        for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
            cartas << Q_CartaFrete->FieldByName(QStringLiteral("sequencial_carta_frete"))->AsFloat();
        // Recorded after the output call returns, for printing and preview alike. If that call
        // throws, no emission is written and the letters still count as not printed.
        for (double c : cartas)
            registrarEmissaoCartaFrete(c);
    }
    // List 5 was filled before any emission was recorded, so the letters just printed do not come
    // up again here as reprints.
    Q_CartaFreteImpressa->Close();
    Q_CartaFreteImpressa->Open();
    if (!Q_CartaFreteImpressa->IsEmpty())
        reimprimirCartaFrete(p_imprimir);
}

// Decides what kind of copy an already printed letter gets. Without the second-copy right it is
// unvalued and no question is asked; with it, the user chooses between draft, valued copy and
// nothing.
void TF_eDoc::reimprimirCartaFrete(bool p_imprimir)
{
    auto semValor = [this](bool visivel) {
        for (int i = 1; i <= 3; ++i)
            acha(ppCartaFrete, QStringLiteral("pplblSemValor") + QString::number(i))->Enabled = visivel;
    };
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    // The right is a row for the database session's user, not for a name held by the program.
    q->SQL().SetText(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.Parametros_Usuario_2via WHERE usuario = TRIM(USER)"));
    q->Open();
    if (q->Fields(0)->AsInteger() == 0) {
        semValor(true);
        imprimirCartaFreteImpressa(p_imprimir);
        return;
    }
    QStringList numeros;
    for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next())
        numeros << QString::number(qint64(Q_CartaFreteImpressa->FieldByName(QStringLiteral("numero_carta_frete"))->AsFloat()));
    auto* pergunta = CreateForm<TF_ReimpressaoCartaFrete>(
        this, QStringLiteral("Carta Frete  Nº [") + numeros.join(QStringLiteral(", ")) + QStringLiteral("] já impressa.") + QLatin1Char('\r')
                  + QStringLiteral("Deseja reimprimir?"));
    const int resposta = pergunta->ShowModal();
    // Read before Free, since the check box goes away with the form.
    const bool rascunho = pergunta->Rascunho->Checked();
    pergunta->Free();
    // Closing the window counts as a refusal too, as only mrYes goes on.
    if (resposta != mrYes)
        return;
    if (rascunho) {
        semValor(true);
    } else {
        semValor(false);
        // A valued second copy adds one more emission row per letter, here written before the
        // output starts. A draft adds none.
        QList<double> cartas;
        for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next())
            cartas << Q_CartaFreteImpressa->FieldByName(QStringLiteral("sequencial_carta_frete"))->AsFloat();
        for (double c : cartas)
            registrarEmissaoCartaFrete(c);
    }
    imprimirCartaFreteImpressa(p_imprimir);
}

// Shared ending of all reprints. The caller must already have set the unvalued mark, because this
// method does not touch it.
void TF_eDoc::imprimirCartaFreteImpressa(bool p_imprimir)
{
    findChild<report::TppDBPipeline*>(QStringLiteral("ppBDECartaFrete"))->DataSource = dsCartaFreteImpressa;
    ppCartaFrete->DataSet = Q_CartaFreteImpressa;
    // Changing the report's dataset alone is not enough: each text reads its own, and would go on
    // showing values from Q_CartaFrete.
    for (const auto& b : ppCartaFrete->Bands())
        for (const auto& p : b->Printables())
            if (auto* t = dynamic_cast<TQRDBText*>(p.get()))
                t->DataSet = Q_CartaFreteImpressa;
    if (p_imprimir) {
        ppCartaFrete->DeviceType = QStringLiteral("Printer");
        imprimirNoGerenciador(ppCartaFrete, QString(), {});
    } else {
        framework::TF_Print_Form5(this).Preview(this, ppCartaFrete);
    }
}

// Adds one emission row for the letter. The insert relies on both event handlers: one fills user
// and date, the other applies the cached row during Post.
void TF_eDoc::registrarEmissaoCartaFrete(double sequencial_carta_frete)
{
    TDatabase* db = banco();
    // A transaction is started, committed or rolled back here only if none was open. Otherwise the
    // row joins the caller's transaction and the caller decides its fate.
    const bool propria = !db->InTransaction();
    if (propria)
        db->StartTransaction();
    try {
        qryImpressaocartaFrete->Close();
        qryImpressaocartaFrete->ParamByName(QStringLiteral("sequencial_carta_frete"))->SetAsFloat(sequencial_carta_frete);
        qryImpressaocartaFrete->Open();
        qryImpressaocartaFrete->Insert();
        // The key comes from the sequence before Post, because Post already triggers the insert in
        // the database.
        qryImpressaocartaFrete->FieldByName(QStringLiteral("id_cte_carta_frete_emissao"))
            ->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIS.SQ_CTE_CARTA_FRETE_EMISSAO")));
        qryImpressaocartaFrete->FieldByName(QStringLiteral("id_cte_carta_frete"))->SetAsFloat(sequencial_carta_frete);
        qryImpressaocartaFrete->Post();
        if (propria)
            db->Commit();
    } catch (...) {
        // The transaction may already have ended when the error arrives, hence the second test.
        // The error is passed on, so a loop over several letters stops there; letters committed in
        // their own transactions stay recorded.
        if (propria && db->InTransaction())
            db->Rollback();
        throw;
    }
}

void TF_eDoc::qryImpressaocartaFreteAfterInsert(TDataSet* DataSet)
{
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    DataSet->FieldByName(QStringLiteral("usuario"))->SetAsString(usuario);
    // The date comes from the server, so a wrong workstation clock does not affect the emission
    // record.
    DataSet->FieldByName(QStringLiteral("data"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
}

// Runs inside Post, therefore still within the transaction of registrarEmissaoCartaFrete, and a
// failing insert surfaces there.
void TF_eDoc::qryImpressaocartaFreteAfterPost(TDataSet*) { qryImpressaocartaFrete->ApplyUpdates(); }

void TF_eDoc::ppCartaFreteBeforePrint()
{
    // The casts are unchecked and depend on montaCartaFrete creating these names with exactly
    // these types.
    auto* m1 = static_cast<TQRMemo*>(acha(ppCartaFrete, QStringLiteral("ppMemo1")));
    auto* m2 = static_cast<TQRMemo*>(acha(ppCartaFrete, QStringLiteral("ppMemo2")));
    auto* m3 = static_cast<TQRMemo*>(acha(ppCartaFrete, QStringLiteral("ppMemo3")));
    auto* titulo = static_cast<TQRLabel*>(acha(ppCartaFrete, QStringLiteral("pplblcontrato")));
    auto* rodoviario = static_cast<TQRLabel*>(acha(ppCartaFrete, QStringLiteral("ppLabel278")));
    for (TQRMemo* m : {m1, m2, m3})
        m->Lines.clear();
    // Taken from the report's current dataset, not from a fixed query, so it works for first
    // prints and reprints alike.
    const QString ciot = ppCartaFrete->DataSet->FieldByName(QStringLiteral("REGISTRO_CIOT"))->AsString();
    // A letter with a CIOT prints as a transport contract with the same notice on all copies;
    // without one, each copy carries its own notice. Both branches set every text, because the
    // same elements serve the next letter, which may be of the other kind.
    if (!ciot.isEmpty()) {
        for (TQRMemo* m : {m3, m1, m2})
            m->Lines = {QStringLiteral("A T E N Ç Ã O"), QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"),
                        QStringLiteral("REGISTRO NO CIOT: ") + ciot};
        titulo->Caption = QStringLiteral("CONTRATO DE TRANSPORTES");
        rodoviario->Caption = QStringLiteral("RODOVIÁRIO DE BENS");
    } else {
        m3->Lines = {QStringLiteral("A T E N Ç Ã O"), QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"),
                     QStringLiteral("EM ATÉ 10 DIAS DA EMISSÃO")};
        titulo->Caption = QStringLiteral("CARTA FRETE");
        m1->Lines = {QStringLiteral("A T E N Ç Ã O"), QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"),
                     QStringLiteral("PLACA E DADOS DO MOTORISTA")};
        rodoviario->Caption.clear();
        m2->Lines = {QStringLiteral("A T E N Ç Ã O"), QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")};
    }
    configurarCabecalhoCartaFrete();
}

// Applies the issuer's setting for leaving out the header. Without a matching parameter row, the
// elements stay as they are.
void TF_eDoc::configurarCabecalhoCartaFrete()
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(QStringLiteral("SELECT p.retirar_cabecalho_carta_frete FROM KORVEL_VEN.Parametros p"
                                    " WHERE p.sequencial_transportadora = :sequencial_transportadora AND p.retirar_cabecalho_carta_frete = 1"));
    // If the selection query is closed the parameter is null, which matches no row in SQL, so the
    // header is left alone.
    q->ParamByName(QStringLiteral("sequencial_transportadora"))
        ->SetValue(Q_CTeSelecionado->Active() ? Q_CTeSelecionado->FieldByName(QStringLiteral("emitente_id_entidade"))->Value() : Variant());
    q->Open();
    if (q->IsEmpty() || q->Fields(0)->AsInteger() != 1)
        return;
    // With the setting on, the header prints only for letters that have a CIOT. It is assigned
    // both ways, so a letter with a CIOT gets its header back after one without.
    const bool comCiot = !ppCartaFrete->DataSet->FieldByName(QStringLiteral("REGISTRO_CIOT"))->AsString().isEmpty();
    for (const QString& nome : elementosCabecalho())
        if (auto* p = acha(ppCartaFrete, nome))
            p->Enabled = comCiot;
    // With the setting on, the title is hidden with or without a CIOT.
    acha(ppCartaFrete, QStringLiteral("pplblcontrato"))->Enabled = false;
}

// Works on the rows of the two letter queries as the last print left them open, so it belongs
// after imprimeCartaFrete. A query that is not open is skipped.
void TF_eDoc::geraNotaEntradaCartaFrete()
{
    auto bloco = std::make_unique<TQuery>(nullptr);
    bloco->SetDatabaseName(QStringLiteral("Data_Base"));
    bloco->SQL().SetText(QStringLiteral("BEGIN KORVEL_FIS.PKG_CTE.gerar_nota_entrada_carta_frete(:id_cte); END;"));
    // One block object serves all calls; only the CT-e key changes between executions.
    auto gera = [&](const Variant& idCte) {
        bloco->ParamByName(QStringLiteral("id_cte"))->SetValue(idCte);
        bloco->ExecSQL();
    };
    if (Q_CartaFrete->Active())
        for (Q_CartaFrete->First(); !Q_CartaFrete->Eof(); Q_CartaFrete->Next())
            gera(Q_CartaFrete->FieldByName(QStringLiteral("ID_CTE"))->Value());
    if (Q_CartaFreteImpressa->Active())
        for (Q_CartaFreteImpressa->First(); !Q_CartaFreteImpressa->Eof(); Q_CartaFreteImpressa->Next()) {
            // Reprinted letters may have their invoice from an earlier run, so it is looked up by
            // the letter's key, and the procedure is called only if none is found. First prints
            // above skip this lookup.
            Variant existente;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.nota_entrada"), QStringLiteral("sequencial_nota_entrada"),
                                          QStringLiteral("sequencial_carta_frete"), existente,
                                          Q_CartaFreteImpressa->FieldByName(QStringLiteral("sequencial_carta_frete"))->Value());
            if (existente.IsNull())
                gera(Q_CartaFreteImpressa->FieldByName(QStringLiteral("ID_CTE"))->Value());
        }
}

void TF_eDoc::btnTermoCompromissoClick(QObject*)
{
    // The parameters are read on the first click and stay open, so later clicks reuse the same
    // row.
    if (!Q_ParametrosVendas->Active()) {
        Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(vCodigoEmpresa);
        Q_ParametrosVendas->Open();
    }
    // A company without a parameter row and one with an empty document field both end up as null
    // and get the same warning.
    const Variant modelo = Q_ParametrosVendas->IsEmpty() ? Variant()
                                                          : Q_ParametrosVendas->FieldByName(QStringLiteral("ID_DOCUMENTO_TERMO_COMPROMISSO"))->Value();
    if (modelo.IsNull()) {
        MessageDlg(QStringLiteral("É necessário parametrizar o documento referente ao Termo de Compromisso nos Parâmetros Comerciais aba "
                                  "Faturamento. Verifique!"),
                   mtWarning, {mbOK});
        Abort();
    }
    // The marked romaneio invoices (the romaneio grid says itself when it is not available).
    selecionarNFe();
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    // Reads list 1, so selecionarNFe has to come first. Several invoices can share a romaneio, and
    // DISTINCT makes each appear once; invoices without one are left out.
    q->SQL().SetText(QStringLiteral("SELECT DISTINCT NS.SEQUENCIAL_ROMANEIO SEQUENCIAL_ROMANEIO FROM KORVEL_MAT.NOTA_SAIDA NS"
                                    " WHERE NS.ID_NOTA_FISCAL IN (SELECT k.numero FROM KORVEL.clausula_in k WHERE k.chave = 1)"
                                    " AND NS.SEQUENCIAL_ROMANEIO IS NOT NULL ORDER BY 1"));
    q->Open();
    QStringList romaneios;
    for (q->First(); !q->Eof(); q->Next())
        romaneios << q->Fields(0)->AsString();
    // No romaneio means nothing to print, and the method ends without a message.
    if (romaneios.isEmpty())
        return;
    // Created without an owner, so nobody else frees it: both the normal path and the catch block
    // have to.
    auto* impressao = CreateForm<TF_ImprimeDocumento>(nullptr);
    try {
        // All romaneios travel in a single parameter, one per line: 12 and 15 become 12, a line
        // break, then 15. The document is therefore requested once, not once per romaneio.
        impressao->ImprimeDocumentoSemTela(modelo.AsFloat(), {{QStringLiteral("SEQUENCIAL_ROMANEIO"), Variant(romaneios.join(QStringLiteral("\r\n")))}},
                                           impressao->B_Visualiza);
    } catch (...) {
        impressao->Free();
        throw;
    }
    impressao->Free();
}

} // namespace korvel::edoc
